// What TEM hears of the static LSPs it has bound to its tunnels: the answer to a binding, a report whenever
// an LSP's state changes, and after a switchover the state of them all and the alarms of the egress OAM
// records in its smoothing data. A report holds only the LSP's name: its state is read when it is packed. A
// binding gone by then sends nothing; an LSP deleted by then is reported down, with no MTU and no interface, so
// that TEM does not keep sending traffic into a tunnel whose LSP is no more.
//
// The binding outlives the LSP that it names, so TNQ still knows of a deleted LSP while TEM binds it. A report of
// its delete may be lost, with a message, a registration of TEM, a switchover or a soft reset, or never sent, while
// the tunnel of a bidirectional LSP is shut down; TEM would then keep its last word of the LSP until it is
// configured again. So a binding of an LSP that is not configured, TEM's smoothing of it, and the smoothing of
// static LSP data tell TEM again that the LSP is down. The bindings bound what is remembered: nothing else is kept.
#include "client/encode.h"
#include "client/feature_codec.h"
#include "client/queue.h"
#include "client/send.h"
#include "slspm/slsp_data.h"
#include "store/interface.h"
#include "tnq/log.h"

namespace {

// How many static LSPs a smoothing message holds at most, and egress OAM records.
constexpr uint32_t kSmoothedSlspsPerMessage = 500;
constexpr uint32_t kSmoothedEgressOamPerMessage = 15;

// A static LSP's status in a report.
enum class SlspStatus : uint8_t { Up = 1, Down = 2 };

struct SlspInfo {
    be32 mtu;
    be32 outIfIndex;
    SlspStatus status;
    std::array<uint8_t, 3> reserved;
    be32 downIfAddress;  // of a down out-interface
};
static_assert(sizeof(SlspInfo) == 16);

constexpr TnqiSendTexts kAnswerTexts{"Alloc user data failed for slsp request rsp msg.",
                                     "Qwixt failed to send tem slsp request ack msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kReportTexts{"Alloc user data failed for slsp report msg.",
                                     "Qwixt failed to send tem slsp report msg, [uiRet = 0x%x]"};

// The direction that leaves this node: the forward one at an ingress, the backward one at an egress.
const TNQ_SLSPM_UNISTATICLSP_S* LeavingSide(const TNQ_SLSPM_BISTATICLSP_S& entry) {
    if (entry.LsrRole == NodeRole::Ingress) return &entry.forward;
    if (entry.LsrRole == NodeRole::Egress) return &entry.backward;
    return nullptr;
}

Ipv4Addr DownInterfaceAddress(uint32_t outIfIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(outIfIndex, ctx);
    return ifCb && ifCb->IfState != TNQ_IF_STATE_UP ? ifCb->IP4Addr : 0;
}

void EncodeInfo(TlvWriter& out, uint32_t mtu, uint32_t outIfIndex, bool up, TNQ_LOCAL_S& ctx) {
    auto& info = out.AddTlv<SlspInfo>(TLV_TNQI_SLSP_INFO_REPORT);
    info.mtu = mtu;
    info.outIfIndex = outIfIndex;
    info.status = up ? SlspStatus::Up : SlspStatus::Down;
    info.downIfAddress = up ? 0 : DownInterfaceAddress(outIfIndex, ctx);
}

// Whether TEM still binds the LSP of a report; the report's writers write nothing otherwise.
bool ReportHasBinding(const TNQ_SLSP_REPORT_ENTRY_S& report, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_GetSlspReqNode(report.lspNameId, ctx)) return true;
    TNQ_ERROR(ctx, "Not find the slsp request node.");
    return false;
}

LspKeyType ConfiguredKind(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) return LspKeyType::BiStatic;
    return TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx) ? LspKeyType::StaticCr : LspKeyType::None;
}

// The report of a bound LSP that is not configured: down, with neither MTU nor out-interface.
void EncodeUnconfiguredReport(TlvWriter& out, const TNQ_SLSPM_REQ_NODE_S& binding) {
    auto tlv = out.Open(TLV_TNQI_SLSP_REPORT);
    TNQ_SLSPM_EncTnqiSlspReqKeyTlv(out, binding.TnlNameId, binding.LspNameId);
    auto& info = out.AddTlv<SlspInfo>(TLV_TNQI_SLSP_INFO_REPORT);
    info.mtu = 0;
    info.outIfIndex = 0;
    info.status = SlspStatus::Down;
    info.downIfAddress = 0;
}

// The report of a bound LSP, or of one that is not configured: one deleted after the report was sent, or one
// that was not configured when it was (key type none), unless it has been configured since.
void EncodeReport(TlvWriter& out, TNQ_SLSP_REPORT_ENTRY_S report, const TNQ_SLSPM_REQ_NODE_S& binding,
                  TNQ_LOCAL_S& ctx) {
    const size_t start = out.Length();
    if (report.keyType == LspKeyType::None) report.keyType = ConfiguredKind(report.lspNameId, ctx);
    if (report.keyType != LspKeyType::None && TNQ_SLSPM_EncTnqiSlspReportTlv(out, report, binding, ctx) == TNQ_OK) {
        return;
    }
    out.Rewind(start);
    EncodeUnconfiguredReport(out, binding);
}

}  // namespace

// ---- Senders ----

Result TNQ_SLSPM_SendSlspReqNodeRspMsg(const TNQ_SLSPM_REQ_NODE_IMAGE_S& request, TNQ_LOCAL_S& ctx) {
    const TnqiSend send{MakeAnswerOper(MSG_TNQI_ADD, TLV_TNQI_ADD_SLSP_REQ_NODE_RSP), TnqiGroup::Answer, kAnswerTexts};
    TNQ_QueueTnqiEntry<TNQ_SLSP_REQ_ANSWER_ENTRY_S>(
        ctx.peers.tem.channel, send,
        [&](TNQ_SLSP_REQ_ANSWER_ENTRY_S& answer) {
            answer.uiTransNum = request.requestNumber;
            answer.tnlNameId = request.tnlNameId;
            answer.lspNameId = request.lspNameId;
        },
        ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_SendTemSlspReportMsg(uint32_t lspNameId, LspKeyType keyType, NodeRole role, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || role == NodeRole::Transit) return TNQ_OK;
    const TNQ_SLSPM_BISTATICLSP_S* entry = nullptr;
    if (keyType == LspKeyType::BiStatic) {
        entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!entry || entry->bShutdownState == 1) {
            TNQ_INFO(ctx, "Send TEM Slsp[uiLspNameId:%d] Report Msg,but tunnel is shutdown state.", lspNameId);
            return TNQ_OK;
        }
    }
    if (!TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx)) {
        TNQ_INFO(ctx, "Not find the slsp request node.");
        return TNQ_OK;
    }
    const TnqiSend send{MakeOper(MSG_TNQI_SLSP_REPORT, TLV_TNQI_SLSP_REPORT), TnqiGroup::SlspReport, kReportTexts};
    TNQ_QueueTnqiEntry<TNQ_SLSP_REPORT_ENTRY_S>(
        ctx.peers.tem.channel, send,
        [&](TNQ_SLSP_REPORT_ENTRY_S& report) {
            report.lspNameId = lspNameId;
            report.keyType = keyType;
            const TNQ_SLSPM_UNISTATICLSP_S* leaving = entry ? LeavingSide(*entry) : nullptr;
            if (!leaving) return;
            report.status = entry->ucLspState;
            report.mtu = leaving->Mtu;
        },
        ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_SendTemUnconfiguredSlspReportMsg(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || ConfiguredKind(lspNameId, ctx) != LspKeyType::None) return TNQ_OK;
    // As for a bidirectional LSP, nothing is told while the tunnel is shut down.
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!binding || binding->tunnelShutdown == 1) return TNQ_OK;
    TNQ_INFO(ctx, "Report the unconfigured slsp down to TEM.[uiLspNameId:%u,uiTnlNameId:%u]", lspNameId,
             binding->TnlNameId);
    const TnqiSend send{MakeOper(MSG_TNQI_SLSP_REPORT, TLV_TNQI_SLSP_REPORT), TnqiGroup::SlspReport, kReportTexts};
    TNQ_QueueTnqiEntry<TNQ_SLSP_REPORT_ENTRY_S>(
        ctx.peers.tem.channel, send,
        [&](TNQ_SLSP_REPORT_ENTRY_S& report) {
            report.lspNameId = lspNameId;
            report.keyType = LspKeyType::None;
        },
        ctx);
    return TNQ_OK;
}

// ---- TLVs ----

Result TNQ_SLSPM_EncTnqiSlspReqKeyTlv(TlvWriter& out, uint32_t tnlNameId, uint32_t lspNameId) {
    out.AddTlv(TLV_TNQI_SLSP_REQ_KEY, tnqi::SlspReqKey{tnlNameId, lspNameId});
    return TNQ_OK;
}

Result TNQ_SLSPM_EncTnqiSlspReqAddRspTlv(TlvWriter& out, const TNQ_SLSP_REQ_ANSWER_ENTRY_S& answer, uint32_t transNum) {
    auto tlv = out.Open(TLV_TNQI_ADD_SLSP_REQ_NODE_RSP);
    out.Add<be32>(transNum);
    return TNQ_SLSPM_EncTnqiSlspReqKeyTlv(out, answer.tnlNameId, answer.lspNameId);
}

Result TNQ_SLSPM_EncTnqiBiSlspInfoTlv(TlvWriter& out, const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_UNISTATICLSP_S* leaving = LeavingSide(entry);
    const uint32_t outIfIndex = leaving ? leaving->OutIfIndex : 0;
    EncodeInfo(out, leaving ? leaving->Mtu : 0, outIfIndex, entry.ucLspState == 1, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_EncTnqiStaticCrLspInfoTlv(TlvWriter& out, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    EncodeInfo(out, crLsp.uiMtu, crLsp.uiOutIfIndex, crLsp.ucLspState == 1, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_EncTnqiSlspReportTlv(TlvWriter& out, const TNQ_SLSP_REPORT_ENTRY_S& report,
                                      const TNQ_SLSPM_REQ_NODE_S& binding, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_SLSP_REPORT);
    TNQ_SLSPM_EncTnqiSlspReqKeyTlv(out, binding.TnlNameId, binding.LspNameId);
    if (report.keyType == LspKeyType::StaticCr) {
        const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(report.lspNameId, ctx);
        if (!crLsp) {
            TNQ_ERROR(ctx, "Not find the static cr-lsp,SlspNameId:%u.", report.lspNameId);
            return TNQ_ERR_FAILED;
        }
        return TNQ_SLSPM_EncTnqiStaticCrLspInfoTlv(out, *crLsp, ctx);
    }
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(report.lspNameId, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Not find the bislsp.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_SLSPM_EncTnqiBiSlspInfoTlv(out, *entry, ctx);
}

// ---- Pack-time writers ----

Result TNQ_SLSPM_PackAddSlspReqNodeAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                          TNQ_LOCAL_S& ctx) {
    const OpenTnqiMessage message(out, MSG_TNQI_ADD, pack.uiMsgSn, true);
    TNQ_SLSPM_EncTnqiSlspReqAddRspTlv(out, entry.As<TNQ_SLSP_REQ_ANSWER_ENTRY_S>(), pack.uiMsgSn);
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the add slsp req rsp msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackTlvAddSlspReqNodeAck(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_EncTnqiSlspReqAddRspTlv(out, entry.As<TNQ_SLSP_REQ_ANSWER_ENTRY_S>(), pack.uiMsgSn);
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the add slsp req rsp tlv [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_SLSPM_PackTlvTnqiSlspReport(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& report = entry.As<TNQ_SLSP_REPORT_ENTRY_S>();
    if (!ReportHasBinding(report, ctx)) return TNQ_ERR_CANNOT_PACK;
    const size_t start = out.Length();
    EncodeReport(out, report, *TNQ_SLSPM_GetSlspReqNode(report.lspNameId, ctx), ctx);
    return TNQI_CHECK_ROOM(
        ctx, out.Length() - start, out,
        "The buffer is not enough to pack the slsp report tlv[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_SLSPM_PackTnqiSlspReportMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    const auto& report = entry.As<TNQ_SLSP_REPORT_ENTRY_S>();
    if (!ReportHasBinding(report, ctx)) return TNQ_ERR_CANNOT_PACK;
    const OpenTnqiMessage message(out, MSG_TNQI_SLSP_REPORT, pack.uiMsgSn, false);
    EncodeReport(out, report, *TNQ_SLSPM_GetSlspReqNode(report.lspNameId, ctx), ctx);
    return TNQI_CHECK_ROOM(
        ctx, out.Length(), out,
        "The buffer is not enough to pack the slsp report msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// ---- Smoothing ----

size_t TNQ_EncTnqiSmoothTlvSlspInfo(TlvWriter& out, uint32_t lspNameId, LspKeyType keyType, TNQ_LOCAL_S& ctx) {
    if (keyType != LspKeyType::StaticCr && keyType != LspKeyType::BiStatic) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "lsptype %u invalid.", Raw(keyType));
        return 0;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Enc Tnqi smooth slsp info tlv, SlspNameId:%u, SlspType:%u.", lspNameId,
              Raw(keyType));
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!binding) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Not find the slsp request node, SlspNameId %u.", lspNameId);
        return 0;
    }
    TNQ_SLSP_REPORT_ENTRY_S report{};
    report.lspNameId = lspNameId;
    report.keyType = keyType;
    const size_t start = out.Length();
    if (TNQ_SLSPM_EncTnqiSlspReportTlv(out, report, *binding, ctx) != TNQ_OK) {
        out.Rewind(start);
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Enc slsp report tlv failed, SlspNameId %u.", lspNameId);
        return 0;
    }
    return out.Length() - start;
}

namespace {

constexpr size_t kSmoothedSlspSize = sizeof(TlvHeader) * 3 + sizeof(tnqi::SlspReqKey) + sizeof(SlspInfo);

// One stage over a tree of static LSPs by name: gives whether it reached the tree's end.
template <class Next>
bool SmoothStage(TNQI_SMOOTH_DATA_ENTRY_S& pass, LspKeyType keyType, TlvWriter& out, Next next, TNQ_LOCAL_S& ctx) {
    std::optional<uint32_t> at = next(pass.nameIdCursor, true);
    for (uint32_t visited = 0; at; at = next(*at, false)) {
        if (visited == kSmoothedSlspsPerMessage || out.Room() < kSmoothedSlspSize) {
            pass.nameIdCursor = *at;
            return false;
        }
        ++visited;
        TNQ_EncTnqiSmoothTlvSlspInfo(out, *at, keyType, ctx);
    }
    return true;
}

}  // namespace

void TNQ_PackTnqiMsgSmoothBiSLsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto next = [&](uint32_t from, bool orEqual) -> std::optional<uint32_t> {
        const TNQ_SLSPM_BISTATICLSP_S* entry =
            orEqual ? ctx.slspm.biSlsps.FindOrNext(from) : ctx.slspm.biSlsps.FindNext(from);
        return entry ? std::optional(entry->LspNameId) : std::nullopt;
    };
    if (!SmoothStage(pass, LspKeyType::BiStatic, out, next, ctx)) return;
    pass.stage = TEM_STAGE_SLSP;
    const TNQ_SLSPM_STATIC_CRLSP_S* first = ctx.slspm.crLsps.First();
    pass.nameIdCursor = first ? first->uiLspNameId : 0;
}

void TNQ_PackTnqiMsgSmoothSLsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto next = [&](uint32_t from, bool orEqual) -> std::optional<uint32_t> {
        const TNQ_SLSPM_STATIC_CRLSP_S* crLsp =
            orEqual ? ctx.slspm.crLsps.FindOrNext(from) : ctx.slspm.crLsps.FindNext(from);
        return crLsp ? std::optional(crLsp->uiLspNameId) : std::nullopt;
    };
    if (!SmoothStage(pass, LspKeyType::StaticCr, out, next, ctx)) return;
    pass.stage = TEM_STAGE_UNCONFIGURED_SLSP;
    const TNQ_SLSPM_REQ_NODE_S* first = ctx.slspm.reqNodes.First();
    pass.nameIdCursor = first ? first->LspNameId : 0;
}

// The bound LSPs that are not configured, which the stages before have not told of: each is down.
void TNQ_PackTnqiMsgSmoothUnconfiguredSlsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint32_t visited = 0;
    for (const TNQ_SLSPM_REQ_NODE_S* binding = ctx.slspm.reqNodes.FindOrNext(pass.nameIdCursor); binding;
         binding = ctx.slspm.reqNodes.Next(*binding)) {
        if (visited == kSmoothedSlspsPerMessage || out.Room() < kSmoothedSlspSize) {
            pass.nameIdCursor = binding->LspNameId;
            return;
        }
        ++visited;
        if (binding->tunnelShutdown == 1 || ConfiguredKind(binding->LspNameId, ctx) != LspKeyType::None) continue;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Enc Tnqi smooth unconfigured slsp, SlspNameId:%u.", binding->LspNameId);
        EncodeUnconfiguredReport(out, *binding);
    }
    pass.stage = TEM_STAGE_EGRESS_OAM;
    pass.nameIdCursor = 0;
    const TNQ_EGRESS_OAM_NODE_S* first = ctx.lsps.egressOam.First();
    if (!first) TNQ_DEBUG(ctx, DebugLevel::Lsp, "Egress oam tree is empty.");
    pass.egressOamCursor = first ? first->key : TNQ_LSP_KEY_S{};
}

// An OAM record's TLV is written whole or taken back, so a record that does not fit starts the next message.
void TNQ_PackTnqiMsgSmoothEgressOamAlarm(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint32_t appended = 0;
    for (const TNQ_EGRESS_OAM_NODE_S& node : ctx.lsps.egressOam.From(pass.egressOamCursor)) {
        const size_t start = out.Length();
        if (appended < kSmoothedEgressOamPerMessage) TNQ_EncodeTlvTnqiNotifyEgressOam(node.key, out, ctx);
        if (appended == kSmoothedEgressOamPerMessage || out.Overflowed()) {
            if (out.Overflowed()) {
                TNQ_DEBUG(ctx, DebugLevel::Lsp, "Smooth EncLen=%zu, buffLen=%zu.", out.Length() - start,
                          out.Capacity() - start);
            }
            out.Rewind(start);
            pass.egressOamCursor = node.key;
            return;
        }
        ++appended;
    }
    pass.stage = TEM_STAGE_DONE;
    pass.nameIdCursor = 0;
    pass.egressOamCursor = {};
}
