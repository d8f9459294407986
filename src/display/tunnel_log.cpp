// A tunnel's own logs. The black box is shared by all tunnels and turns over in moments on a busy
// router; these keep the last few exchanges about one tunnel however long ago they were.
#include "display/tunnel_log.h"

#include "liveness/bfd.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kLivenessRecordsKept = 10;
constexpr uint32_t kTnlmRecordsKept = 5;

// What every BFD message says.
constexpr uint16_t kBfdDelete = 3;
constexpr uint32_t kProtocolTe = 3;
constexpr uint32_t kExp = 7;
constexpr uint8_t kHostMask = 32;
enum XcType : uint8_t { kXcTe = 3, kXcSrTe = 17 };
enum SessionTypeBit : uint8_t { kOneArm = 0x04, kBfdOption = 0x08, kSeamless = 0x10 };
constexpr uint8_t kNeitherSlot = 0xFF;

template <class Log>
typename Log::Element* AppendRecord(Log& log, uint32_t kept, const ReportPoint& at, const char* failure,
                                    TNQ_LOCAL_S& ctx) {
    using Record = typename Log::Element;
    Record* record = log.Size() < kept ? TNQ_New<Record>(MemClass::Diagnostics, ctx) : log.PopFirst();
    if (!record) {
        TNQ_ReportKeptError(ctx, at, ErrorType::AllocBlock, "%s", failure);
        return nullptr;
    }
    *record = {.timeMs = ZOK_SystimeMs()};
    log.PushBack(*record);
    return record;
}

template <class Log>
void DeleteRecords(Log& log) {
    while (auto* record = log.PopFirst()) TNQ_Delete(record);
}

TNQ_TUNNEL_CB_S* TNQ_Log_TryGetTnlCbByLspCb(TNQ_TUNNEL_CB_S* tunnel, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    return tunnel ? tunnel : TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
}

// Both null for an LSP that is in none of its tunnel's slots.
struct LspLogs {
    BfdLog* bfd = nullptr;
    GfdLog* gfd = nullptr;
};

LspLogs LogsOf(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* known, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_Log_TryGetTnlCbByLspCb(known, lsp, ctx);
    if (!tunnel) return {};
    const uint32_t xcIndex = lsp.LspXcIndex;
    if (xcIndex == tunnel->PriLspXcIndex || xcIndex == tunnel->PriMbbLspXcIndex)
        return {&tunnel->PriLspBfdLogList, &tunnel->PriLspGfdLogList};
    if (xcIndex == tunnel->SecLspXcIndex || xcIndex == tunnel->SecMbbLspXcIndex)
        return {&tunnel->SecLspBfdLogList, &tunnel->SecLspGfdLogList};
    TNQ_INFO(ctx, "No log for lsp xc %u: it is in no slot of tunnel %u.", xcIndex, tunnel->FTunnelId);
    return {};
}

uint8_t BitIf(uint8_t flag, SessionTypeBit bit) { return flag == 1 ? bit : 0; }

void TNQ_Log_FillBfdBaseInfo(TNQ_LOG_BFD_INFO_S& record, const BfdParameters& bfd, const TNQ_TUNNEL_CB_S& tunnel,
                             const TNQ_LOCAL_S& ctx) {
    record.direction = LogDirection::Sent;
    record.tx = bfd.uiTx;
    record.rx = bfd.uiRx;
    record.mult = bfd.uiDetectMulti;
    record.mode = bfd.uiDetectMode;
    record.exp = kExp;
    record.pst = 1;
    record.sessType = BitIf(bfd.OneArm, kOneArm) | BitIf(bfd.Sem, kSeamless);
    record.prtlType = kProtocolTe;
    record.stId = tunnel.StId;
    record.ftId = tunnel.FTunnelId;
    record.vrId = ctx.self.VrIndex;
}

void FillAnswer(TNQ_LOG_BFD_INFO_S& record, const BfdLogSession& answer) {
    record.direction = LogDirection::Received;
    record.retCode = answer.retCode;
    record.stId = answer.stId;
    record.ftId = answer.ftId;
    record.prtlType = answer.prtlType;
    record.reserved = answer.vrfIndex;
    record.vrId = answer.vrId;
}

void FillDelete(TNQ_LOG_BFD_INFO_S& record, const BfdLogSession& session, const TNQ_LOCAL_S& ctx) {
    record.msgType = kBfdDelete;
    record.direction = LogDirection::Sent;
    record.stId = session.stId;
    record.ftId = session.ftId;
    record.prtlType = kProtocolTe;
    record.vrId = ctx.self.VrIndex;
}

TNQ_LOG_BFD_INFO_S* NewLspSessionRecord(const BfdLogSession& session, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(session.xcIndex, ctx);
    TNQ_LOG_BFD_INFO_S* record = lsp ? TNQ_Log_CreateLspBfdInfo(*lsp, nullptr, ctx) : nullptr;
    if (!record) return nullptr;
    record->xcId = session.xcIndex;
    record->primaryFlag = session.primaryFlag;
    return record;
}

// Unlike the records themselves, an answer's type is not stamped on those of a make-before-break LSP.
BfdLog* AnsweredLog(const BfdLogSession& answer, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(answer.stId, ctx);
    if (!tunnel) return nullptr;
    if (answer.subject == BfdLogSubject::Tunnel) return &tunnel->TnlBfdLogList;
    if (answer.subject != BfdLogSubject::Lsp) return nullptr;
    if (answer.xcIndex == tunnel->PriLspXcIndex) return &tunnel->PriLspBfdLogList;
    if (answer.xcIndex == tunnel->SecLspXcIndex) return &tunnel->SecLspBfdLogList;
    TNQ_INFO(ctx, "bfd log lsp xc %u, no equal tunnel xc %u %u", answer.xcIndex, tunnel->PriLspXcIndex,
             tunnel->SecLspXcIndex);
    return nullptr;
}

TNQ_LOG_GFD_INFO_S* NewTunnelGfdRecord(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    return tunnel ? TNQ_Log_CreateGfdInfo(tunnel->TnlGfdLogList, ctx) : nullptr;
}

void FillAnswer(TNQ_LOG_GFD_INFO_S& record, const GfdLogAnswer& answer) {
    record.direction = LogDirection::Received;
    record.retCode = answer.retCode;
    record.state = answer.state;
    record.subState = answer.subState;
}

void StampLspGfdType(const TNQ_LSP_CB_S* lsp, TNQ_TUNNEL_CB_S* tunnel, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    if (TNQ_LOG_GFD_INFO_S* record = lsp ? TNQ_Log_GetLastLspGfdInfo(*lsp, tunnel, ctx) : nullptr)
        record->msgType = msgType;
}

}  // namespace

TNQ_LOG_BFD_INFO_S* TNQ_Log_CreateBfdInfo(BfdLog& log, TNQ_LOCAL_S& ctx) {
    return AppendRecord(log, kLivenessRecordsKept, TNQ_HERE, "Alloc bfd log info memory failed", ctx);
}

TNQ_LOG_GFD_INFO_S* TNQ_Log_CreateGfdInfo(GfdLog& log, TNQ_LOCAL_S& ctx) {
    return AppendRecord(log, kLivenessRecordsKept, TNQ_HERE, "Alloc bfd log info memory failed", ctx);
}

TNQ_LOG_TNLM_INFO_S* TNQ_Log_CreateTnlmInfo(TnlmLog& log, TNQ_LOCAL_S& ctx) {
    return AppendRecord(log, kTnlmRecordsKept, TNQ_HERE, "Alloc tnlm log info memory failed", ctx);
}

void TNQ_Log_DeleteBfdInfo(BfdLog& log) { DeleteRecords(log); }
void TNQ_Log_DeleteGfdInfo(GfdLog& log) { DeleteRecords(log); }
void TNQ_Log_DeleteTnlmInfo(TnlmLog& log) { DeleteRecords(log); }

TNQ_LOG_BFD_INFO_S* TNQ_Log_CreateLspBfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    BfdLog* log = LogsOf(lsp, tunnel, ctx).bfd;
    return log ? TNQ_Log_CreateBfdInfo(*log, ctx) : nullptr;
}

TNQ_LOG_GFD_INFO_S* TNQ_Log_CreateLspGfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    GfdLog* log = LogsOf(lsp, tunnel, ctx).gfd;
    return log ? TNQ_Log_CreateGfdInfo(*log, ctx) : nullptr;
}

TNQ_LOG_BFD_INFO_S* TNQ_Log_GetLastLspBfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    const BfdLog* log = LogsOf(lsp, tunnel, ctx).bfd;
    return log ? log->Last() : nullptr;
}

TNQ_LOG_GFD_INFO_S* TNQ_Log_GetLastLspGfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    const GfdLog* log = LogsOf(lsp, tunnel, ctx).gfd;
    return log ? log->Last() : nullptr;
}

void TNQ_Log_FillAddBfdTnlInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_LOG_BFD_INFO_S* record = tunnel.TnlBfdLogList.Last();
    if (!record) return;
    TNQ_Log_FillBfdBaseInfo(*record, tunnel.TnlBfdPara, tunnel, ctx);
    record->dstAddr = tunnel.TunnelKey.Ipv4().egress;
    record->srcAddr = tunnel.TunnelKey.Ipv4().extTunnelId;
    record->maskLen = kHostMask;
    record->revBsid = (record->sessType & kOneArm) && tunnel.Is(TNQ_TNNL_TYPE_SRTE) ? tunnel.ReverseBindingSid : 0;
}

void TNQ_Log_FillAddBfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_Log_TryGetTnlCbByLspCb(nullptr, lsp, ctx);
    TNQ_LOG_BFD_INFO_S* record = tunnel ? TNQ_Log_GetLastLspBfdInfo(lsp, tunnel, ctx) : nullptr;
    if (!record) return;
    TNQ_Log_FillBfdBaseInfo(*record, tunnel->LspBfdPara, *tunnel, ctx);
    record->sessType |= BitIf(tunnel->LspBfdPara.BFDOption, kBfdOption);
    record->retCode = 0;
    record->xcId = record->rcvXcId = lsp.LspXcIndex;
    record->revBsid = TNQ_GetReverseBsid(lsp, *tunnel, ctx);
    record->xcType = lsp.Is(TNQ_LSP_TYPE_SRTE) ? kXcSrTe : kXcTe;
    record->extTnlId = lsp.key.Ipv4().extTunnelId;
    record->lspId = lsp.key.lspId;

    record->primaryFlag = kNeitherSlot;
    if (lsp.LspXcIndex == tunnel->SecLspXcIndex) record->primaryFlag = IF_TNQI_LSP_ROLE_SECONDARY;
    if (lsp.LspXcIndex == tunnel->PriLspXcIndex) record->primaryFlag = IF_TNQI_LSP_ROLE_PRIMARY;
    record->receivedPrimaryFlag = record->primaryFlag;

    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.Is(TNQ_LSP_TYPE_P2P) ? lsp.outSegs.First() : nullptr) {
        record->nextHop = outSeg->key.NextHopAddr;
        record->outIndex = outSeg->key.OutIfIndex;
    }
}

void TNQ_Log_FillAddBfdTnlInfoAck(const BfdLogSession& answer, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(answer.stId, ctx);
    if (auto* record = tunnel ? TNQ_Log_CreateBfdInfo(tunnel->TnlBfdLogList, ctx) : nullptr)
        FillAnswer(*record, answer);
}

void TNQ_Log_FillAddBfdInfoAck(const BfdLogSession& answer, TNQ_LOCAL_S& ctx) {
    if (auto* record = NewLspSessionRecord(answer, ctx)) FillAnswer(*record, answer);
}

void TNQ_Log_FillDelBfdTnlInfo(const BfdLogSession& session, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(session.ftId, ctx);
    TNQ_LOG_BFD_INFO_S* record = tunnel ? TNQ_Log_CreateBfdInfo(tunnel->TnlBfdLogList, ctx) : nullptr;
    if (!record) return;
    FillDelete(*record, session, ctx);
    record->dstAddr = session.egress;
    record->maskLen = kHostMask;
}

void TNQ_Log_FillDelBfdInfo(const BfdLogSession& session, TNQ_LOCAL_S& ctx) {
    if (auto* record = NewLspSessionRecord(session, ctx)) FillDelete(*record, session, ctx);
}

void TNQ_LOG_FillBfdAckMsgType(const BfdLogSession& answer, uint16_t msgType, TNQ_LOCAL_S& ctx) {
    const BfdLog* log = AnsweredLog(answer, ctx);
    if (log && !log->Empty()) log->Last()->msgType = msgType;
}

void TNQ_Log_FillGfdSubLspInfoByXCID(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    TNQ_LOG_GFD_INFO_S* record = lsp ? TNQ_Log_CreateLspGfdInfo(*lsp, nullptr, ctx) : nullptr;
    if (!record) return;
    record->direction = LogDirection::Sent;
    record->xcId = xcIndex;
}

void TNQ_Log_FillGfdSubTnlInfoByFTID(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (auto* record = NewTunnelGfdRecord(ftId, ctx)) record->direction = LogDirection::Sent;
}

void TNQ_Log_FillGfdSubLspInfoAck(const TNQ_LSP_CB_S* lsp, const GfdLogAnswer& answer, TNQ_LOCAL_S& ctx) {
    TNQ_LOG_GFD_INFO_S* record = lsp ? TNQ_Log_CreateLspGfdInfo(*lsp, nullptr, ctx) : nullptr;
    if (!record) return;
    FillAnswer(*record, answer);
    record->xcId = answer.xcIndex;
}

void TNQ_Log_FillGfdSubTnlInfoAck(const GfdLogAnswer& answer, TNQ_LOCAL_S& ctx) {
    if (auto* record = NewTunnelGfdRecord(answer.ftId, ctx)) FillAnswer(*record, answer);
}

void TNQ_LOG_FillGfdLspNotifyType(const TNQ_LSP_CB_S* lsp, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    StampLspGfdType(lsp, nullptr, msgType, ctx);
}

void TNQ_LOG_FillGfdLspMsgType(uint32_t stId, uint32_t xcIndex, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    StampLspGfdType(TNQ_GetLspCbByXcIndex(xcIndex, ctx), TNQ_GetTunnelCBByStid(stId, ctx), msgType, ctx);
}

void TNQ_LOG_FillGfdTnlMsgType(uint32_t ftId, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (tunnel && !tunnel->TnlGfdLogList.Empty()) tunnel->TnlGfdLogList.Last()->msgType = msgType;
}
