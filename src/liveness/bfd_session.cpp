// What the BFD agent's answers about TE LSP and tunnel sessions come to, and its notices: an accepted add of an
// LSP's session is followed by the subscription of the LSP's state over GFDI, an accepted delete by its
// unsubscription, and an answer for an object that has gone by the delete of the stray session.
//
// An answer is acted on only once it has been matched with what is outstanding. A tunnel's slot is one session
// whatever LSP holds it, so the LSP is found by the XC index that the answer names, not by the slot.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"
#include "lspc/oam.h"
#include "store/crc.h"
#include "store/in_segment.h"
#include "store/tunnel.h"
#include "tnlc/group.h"

using namespace bfdi;

namespace {

constexpr uint32_t kLastAcceptedCode = 1;  // 0 and 1 are taken alike

BlackBoxEvent EventOfMsgType(uint8_t msgType) {
    switch (msgType) {
        case MSG_BFDI_TYPE_ADD: return BlackBoxEvent::Create;
        case MSG_BFDI_TYPE_DELETE: return BlackBoxEvent::Delete;
        case MSG_BFDI_TYPE_NOTIFY: return BlackBoxEvent::Notify;
        default: return BlackBoxEvent::Invalid;
    }
}

void Record(BlackBoxEvent event, const BlackBoxText& text, TNQ_LOCAL_S& ctx) {
    TNQ_RecordBfdBlackBox(BlackBoxDirection::Receive, event, text, ctx);
}

#define TNQ_LSP_KEY_WORDS(key)                                                          \
    (key).StId.value(), (key).FTID.value(), (key).VrId.value(), (key).SendXCID.value(), \
        static_cast<uint8_t>((key).PrimaryFlag)
#define TNQ_TUNNEL_KEY_WORDS(key) \
    (key).StId.value(), (key).FTID.value(), (key).ProtocolType.value(), (key).VrfIndex.value(), (key).VrId.value()

void RecordLspVerifyFail(const TeLspSessionKey& key, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    BlackBoxText text;
    text.Append("LspAck verify fail,[StId:%u,ftId:%u,vrId:%u,xcId:%u,PriFlag:%u]", TNQ_LSP_KEY_WORDS(key));
    Record(event, text, ctx);
}

void RecordTunnelVerifyFail(const TunnelSessionKey& key, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    BlackBoxText text;
    text.Append("TnlAck verify fail,[StId:%u,ftId:%u,prtlType:%u,vrfIndex:%u,vrId:%u]", TNQ_TUNNEL_KEY_WORDS(key));
    Record(event, text, ctx);
}

// Type and length, each recorded when wrong.
bool CheckTunnelKey(const TNQ_BFD_ANSWER_S& answer, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    bool good = true;
    if (answer.tlvType != TLV_BFDI_TYPE_TUNNEL_KEY) {
        BlackBoxText text;
        text.Append("TnlAck tlv type is wrong, expect:%u,act:%u,[StId:%u,ftId:%u,prtlType:%u,vrfIndex:%u,vrId:%u]",
                    TLV_BFDI_TYPE_TUNNEL_KEY, answer.tlvType, TNQ_TUNNEL_KEY_WORDS(answer.tunnel));
        Record(event, text, ctx);
        good = false;
    }
    if (answer.tlvLength != sizeof(TunnelSessionKey)) {
        BlackBoxText text;
        text.Append("TnlAck tlv len is wrong, expect:%u,act:%u,[StId:%u,ftId:%u,prtlType:%u,vrfIndex:%u,vrId:%u]",
                    unsigned{sizeof(TunnelSessionKey)}, answer.tlvLength, TNQ_TUNNEL_KEY_WORDS(answer.tunnel));
        Record(event, text, ctx);
        good = false;
    }
    return good;
}

}  // namespace

TNQ_BFD_SESSION_REQ_S TNQ_BfdRequestOfKey(const TeLspSessionKey& key) {
    return {.ReturnCode = key.ReturnCode,
            .StId = key.StId,
            .FTID = key.FTID,
            .ProtocolType = key.ProtocolType,
            .VrfIndex = key.VrfIndex,
            .VrId = key.VrId,
            .SendXCID = key.SendXCID,
            .PrimaryFlag = key.PrimaryFlag,
            .ReverseBsid = 0};
}

Result TNQ_CheckBfdiAddAckMsg(const TNQ_BFD_ANSWER_S& answer, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    BlackBoxText text;
    if (answer.tlvType != TLV_BFDI_TYPE_TE_LSP_KEY) {
        text.Append("LspAck tlv type is wrong, expect:%u,act:%u,[StId:%u,ftId:%u,vrId:%u,xcId:%u,PriFlag:%u]",
                    TLV_BFDI_TYPE_TE_LSP_KEY, answer.tlvType, TNQ_LSP_KEY_WORDS(answer.teLsp));
    } else if (answer.tlvLength != sizeof(TeLspSessionKey)) {
        text.Append("LspAck tlv len is wrong, expect:%u,act:%u,[StId:%u,ftId:%u,vrId:%u,xcId:%u,PriFlag:%u]",
                    unsigned{sizeof(TeLspSessionKey)}, answer.tlvLength, TNQ_LSP_KEY_WORDS(answer.teLsp));
    } else {
        return TNQ_OK;
    }
    Record(EventOfMsgType(msgType), text, ctx);
    return TNQ_ERR;
}

Result TNQ_CheckMsgForBfdNotifyBatchUpdTunnelFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    return CheckTunnelKey(answer, BlackBoxEvent::Notify, ctx) ? TNQ_OK : TNQ_ERR;
}

void TNQ_RecordDelBfdBlackBox(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    RecordLspVerifyFail(answer.teLsp, BlackBoxEvent::Delete, ctx);
}

bool TNQ_CheckIsLspSubscribeBfd(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, TNQ_LOCAL_S&) {
    if (xcIndex == 0) return false;
    const std::pair<uint32_t, uint8_t> slots[] = {{tunnel.PriLspXcIndex, tunnel.PriLspBfdMode},
                                                  {tunnel.SecLspXcIndex, tunnel.SecLspBfdMode},
                                                  {tunnel.PriMbbLspXcIndex, tunnel.PriMbbLspBfdMode},
                                                  {tunnel.SecMbbLspXcIndex, tunnel.SecMbbLspBfdMode}};
    for (const auto& [slot, mode] : slots) {
        if (slot == xcIndex) return (mode & TNQ_BFD_MODE_SUBSCRIBE) != 0;
    }
    return false;
}

// ---- TE LSP sessions ----

namespace {

void DeleteStraySession(const TeLspSessionKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_SendBfdSessionMsg(TNQ_BfdRequestOfKey(key), kOperDelTeLsp, 0, 0, ctx);
}

// The agent holds one session per slot of a tunnel, whatever LSP holds the slot. Once another LSP holds the slot
// that an answer names and asks for a session, its add has taken the gone LSP's place there, and a delete of the
// slot would take the new LSP's session away.
bool SlotHasOtherSession(const TNQ_TUNNEL_CB_S& tunnel, const TeLspSessionKey& key, TNQ_LOCAL_S& ctx) {
    if (key.PrimaryFlag != kPrimarySlot && key.PrimaryFlag != kSecondarySlot) return false;
    const bool primary = key.PrimaryFlag == kPrimarySlot;
    const uint32_t xcIndex = primary ? tunnel.PriLspXcIndex : tunnel.SecLspXcIndex;
    const uint8_t mode = primary ? tunnel.PriLspBfdMode : tunnel.SecLspBfdMode;
    return xcIndex != 0 && xcIndex != key.SendXCID && (mode & TNQ_BFD_MODE_SESSION) != 0 &&
           !TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx);
}

bool GfdUnavailable(TNQ_LOCAL_S& ctx) {
    const HA_PARTNER_STATE_E state = ctx.peers.gfd.partnerState;
    if (state == HA_PARTNER_STATE_AVAILABLE) return false;
    ++ctx.liveness.bfdAnswers.unavailableGfd;
    TNQ_LAST_ERROR(ctx, ErrorType::PeerUnavailable, "GFD status unavailabe(%d) while subscribing lsp.", state);
    return true;
}

Result TNQ_ProcBfdAddTeLspAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const TeLspSessionKey& key = answer.teLsp;
    if (TNQ_CheckBfdiAddAckMsg(answer, MSG_BFDI_TYPE_ADD, ctx) != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.badKeyTlvs;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_ADD, "Check the bfdi add ack msg fail");
        return TNQ_ERR;
    }
    if (key.ReturnCode > kLastAcceptedCode) {
        ++ctx.liveness.bfdAnswers.refusedAdds;
        TNQ_ERROR(ctx, "return code is (%d), add failed.", static_cast<int>(key.ReturnCode.value()));
        return TNQ_OK;
    }
    if (Result result = TNQ_TransVerifyBfdiSessionMsg(key, kOperAddTeLsp, transNum, ctx); result != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.unmatchedAnswers;
        RecordLspVerifyFail(key, BlackBoxEvent::Create, ctx);
        return result;
    }
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(key.FTID, ctx);
    if (!tunnel) {
        ++ctx.liveness.bfdAnswers.goneObjects;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_ADD,
                       "Cannot find tunnel while proccess add detect ack message.(FTID=%d)",
                       static_cast<int>(key.FTID.value()));
        DeleteStraySession(key, ctx);
        return TNQ_OK;
    }
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(key.SendXCID);
    if (!lsp) {
        ++ctx.liveness.bfdAnswers.goneObjects;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_ADD,
                       "Cannot find lsp while proccess add detect ack message.(XCID=%d)",
                       static_cast<int>(key.SendXCID.value()));
        if (SlotHasOtherSession(*tunnel, key, ctx)) {
            TNQ_INFO(ctx, "The slot holds another lsp with a bfd session, the stray session is not deleted.(XCID=0x%x)",
                     key.SendXCID.value());
            return TNQ_OK;
        }
        DeleteStraySession(key, ctx);
        return TNQ_OK;
    }
    if (GfdUnavailable(ctx)) return TNQ_OK;
    tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_BFD_SUBSCRIBED;
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_BFD_ADDED;
    TNQ_INFO(ctx, "Send subscribe message to gfd.");
    TNQ_SendGfdiSubsMsg(TNQ_BfdRequestOfKey(key), TNQ_GFD_SUBSCRIBE_TE_LSP, ctx);
    return TNQ_OK;
}

// A slot that still wants its state from fault detection keeps its subscription when its session goes. The agent
// keys the subscription by the slot, so the slot that counts is the one the answer names, whichever LSP holds it
// now: an LSP that moved to the other slot would otherwise leave its old slot subscribed for good. A slot is its
// tunnel's FtId and side, so when the answer's tunnel has gone, the slot is that of the tunnel that took the FtId
// over meanwhile, whose subscription the unsubscription would otherwise take away.
Result TNQ_ProcBfdDelTeLspAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const TeLspSessionKey& key = answer.teLsp;
    if (TNQ_CheckBfdiAddAckMsg(answer, MSG_BFDI_TYPE_DELETE, ctx) != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.badKeyTlvs;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_DELETE, "Check the bfdi add ack msg fail");
        return TNQ_ERR;
    }
    if (Result result = TNQ_TransVerifyBfdiSessionMsg(key, kOperDelTeLsp, transNum, ctx); result != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.unmatchedAnswers;
        TNQ_RecordDelBfdBlackBox(answer, ctx);
        return result;
    }
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(key.StId, ctx);
    if (!tunnel || tunnel->FTunnelId != key.FTID) tunnel = TNQ_GetTunnelCBByFtid(key.FTID, ctx);
    if (tunnel) {
        uint8_t mode = 0;
        if (key.PrimaryFlag == kPrimarySlot && tunnel->PriLspXcIndex != 0) {
            mode = tunnel->PriLspBfdMode;
        } else if (key.PrimaryFlag == kSecondarySlot && tunnel->SecLspXcIndex != 0) {
            mode = tunnel->SecLspBfdMode;
        }
        // A member of an active/backup group has given its LSPs' BFD up, their states too.
        if ((mode & TNQ_BFD_MODE_SUBSCRIBE) != 0 && !TNQ_IsTunnelInBackupModeAssoTnlGrp(*tunnel, ctx)) {
            TNQ_INFO(ctx, "The lsp has subscribed bfd session, can not unsubscribe it.");
            return TNQ_OK;
        }
        tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_BFD_UNSUBSCRIBED;
    }
    if (GfdUnavailable(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "Send unsubscribe message to gfd.");
    TNQ_SendGfdiSubsMsg(TNQ_BfdRequestOfKey(key), TNQ_GFD_UNSUBSCRIBE_TE_LSP, ctx);
    return TNQ_OK;
}

// ---- Tunnel sessions ----

Result TNQ_ProcBfdAddTunnelAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const TunnelSessionKey& key = answer.tunnel;
    if (answer.tlvType != TLV_BFDI_TYPE_TUNNEL_KEY) {
        TNQ_ERROR(ctx, "Check the tunnel one arm bfdi add ack tlv type fail. (TlvType: %u)", answer.tlvType);
    }
    if (!CheckTunnelKey(answer, BlackBoxEvent::Create, ctx)) {
        ++ctx.liveness.bfdAnswers.badKeyTlvs;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_ADD, "Check the tunnel bfdi add ack msg fail");
        return TNQ_ERR;
    }
    if (key.ReturnCode > kLastAcceptedCode) {
        ++ctx.liveness.bfdAnswers.refusedAdds;
        TNQ_ERROR(ctx, "return code is (%d), add bfd session failed.", static_cast<int>(key.ReturnCode.value()));
        return TNQ_OK;
    }
    if (Result result = TNQ_VerifyBfdForTunnelSessionMsg(key, kOperAddTunnel, transNum, ctx); result != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.unmatchedAnswers;
        RecordTunnelVerifyFail(key, BlackBoxEvent::Create, ctx);
        return result;
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(key.FTID, ctx);
    if (tunnel && TNQ_WantsTunnelBfdSession(*tunnel, ctx)) return TNQ_OK;

    ++ctx.liveness.bfdAnswers.goneObjects;
    TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_ADD,
                   "Cannot find tunnel while proccess add detect ack message.(FTID=%d)",
                   static_cast<int>(key.FTID.value()));
    TNQ_TUNNEL_CB_S stray{};
    stray.StId = key.StId;
    stray.FTunnelId = key.FTID;
    TNQ_SendBfdForTunnelSessionMsg(stray, kOperDelTunnel, 0, ctx);
    return TNQ_OK;
}

Result TNQ_ProcBfdDelTunnelAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const TunnelSessionKey& key = answer.tunnel;
    if (answer.tlvType != TLV_BFDI_TYPE_TUNNEL_KEY) {
        TNQ_ERROR(ctx, "Check the tunnel one arm bfdi del ack tlv type fail. (TlvType: %u)", answer.tlvType);
    }
    if (!CheckTunnelKey(answer, BlackBoxEvent::Delete, ctx)) {
        ++ctx.liveness.bfdAnswers.badKeyTlvs;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_DELETE, "Check the tunnel bfdi del ack msg fail");
        return TNQ_ERR;
    }
    const Result result = TNQ_VerifyBfdForTunnelSessionMsg(key, kOperDelTunnel, transNum, ctx);
    if (result != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.unmatchedAnswers;
        RecordTunnelVerifyFail(key, BlackBoxEvent::Delete, ctx);
    }
    TNQ_INFO(ctx, "Bfdi return ack when delete Tunnel bfd session, FTID=%u.", key.FTID.value());
    return result;
}

}  // namespace

Result TNQ_ProcBfdAddAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    switch (answer.keyKind) {
        case TLV_BFDI_TYPE_TE_LSP_KEY: return TNQ_ProcBfdAddTeLspAck(answer, transNum, ctx);
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TNQ_ProcBfdAddTunnelAck(answer, transNum, ctx);
        case TLV_BFDI_TYPE_P2MP_TE_KEY: return TNQ_ProcBfdAddP2mpTeAck(answer, ctx);
        default: return TNQ_OK;
    }
}

Result TNQ_ProcBfdDelAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    switch (answer.keyKind) {
        case TLV_BFDI_TYPE_TE_LSP_KEY: return TNQ_ProcBfdDelTeLspAck(answer, transNum, ctx);
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TNQ_ProcBfdDelTunnelAck(answer, transNum, ctx);
        case TLV_BFDI_TYPE_P2MP_TE_KEY: return TNQ_ProcBfdDelP2mpTeAck(answer, ctx);
        default: return TNQ_OK;
    }
}

// ---- Requests that a batch update could not apply ----

void TNQ_ProcBfdNotifyBatchUpdLspFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    const TeLspSessionKey& key = answer.teLsp;
    if (TNQ_CheckBfdiAddAckMsg(answer, MSG_BFDI_TYPE_NOTIFY, ctx) != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.badBatchFailures;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_NOTIFY, "Check the bfdi batch update failed TLV fail");
        return;
    }
    if (!TNQ_GetTunnelCBByFtid(key.FTID, ctx)) {
        ++ctx.liveness.bfdAnswers.goneObjects;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_NOTIFY,
                       "Cannot find tunnel while proccess add detect ack message.(FTID=%d)",
                       static_cast<int>(key.FTID.value()));
        return;
    }
    if (!ctx.lsps.byXcIndex.Find(key.SendXCID)) {
        ++ctx.liveness.bfdAnswers.goneObjects;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_NOTIFY,
                       "Cannot find lsp while proccess add detect ack message.(XCID=%d)",
                       static_cast<int>(key.SendXCID.value()));
        return;
    }
    TNQ_AddBfdReqToBlkList(answer, TLV_BFDI_TYPE_ADD_TE_LSP, ctx);
}

void TNQ_ProcBfdNotifyBatchUpdTunnelFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    const TunnelSessionKey& key = answer.tunnel;
    if (TNQ_CheckMsgForBfdNotifyBatchUpdTunnelFail(answer, ctx) != TNQ_OK) {
        ++ctx.liveness.bfdAnswers.badBatchFailures;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_NOTIFY, "Check the bfdi batch update failed TLV fail");
        return;
    }
    if (key.FTID != TNQ_INVALID_INDEX && !TNQ_GetTunnelCBByFtid(key.FTID, ctx)) {
        ++ctx.liveness.bfdAnswers.goneObjects;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_NOTIFY,
                       "Cannot find tunnel while proccess bfd notify message.(FTID=%d)",
                       static_cast<int>(key.FTID.value()));
        return;
    }
    TNQ_INFO(ctx, "Check the one arm bfdi batch update failed, add to blklist:FTID =%u.", key.FTID.value());
    TNQ_AddBfdReqToBlkList(answer, TLV_BFDI_TYPE_ADD_TUNNEL, ctx);
}

// The walk stays inside the TLV's value. A key that cannot be read leaves the notice unanswered, so that the
// agent sends it again. What the agent failed waits for its notice of room or the end of the next round, also when
// its table was last said to have room: it may fail a batch for want of room before it says that it is full.
Result TNQ_ProcBfdNotifyBatchUpdFail(Bytes message, const Tlv& failed, TNQ_LOCAL_S& ctx) {
    TlvReader keys(failed.value);
    while (auto nested = keys.Next()) {
        TNQ_BFD_ANSWER_S answer{};
        const Result decoded = TNQ_DecTlvBfdNotifyBatchUpdFail(*nested, answer, ctx);
        if (answer.keyKind == TLV_BFDI_TYPE_TE_LSP_KEY || answer.keyKind == TLV_BFDI_TYPE_TUNNEL_KEY) {
            TNQ_LOG_FillBfdAckMsgType(
                answer.keyKind == TLV_BFDI_TYPE_TUNNEL_KEY
                    ? BfdLogSession{.subject = BfdLogSubject::Tunnel,
                                    .stId = answer.tunnel.StId,
                                    .ftId = answer.tunnel.FTID}
                    : BfdLogSession{.subject = BfdLogSubject::Lsp,
                                    .stId = answer.teLsp.StId,
                                    .ftId = answer.teLsp.FTID,
                                    .xcIndex = answer.teLsp.SendXCID,
                                    .primaryFlag = static_cast<uint8_t>(answer.teLsp.PrimaryFlag)},
                MSG_BFDI_TYPE_NOTIFY, ctx);
        }
        if (decoded != TNQ_OK) {
            TNQ_ERROR(ctx, "Decode bfdi notify batch update fail TLV failed");
            return decoded;
        }
        switch (answer.keyKind) {
            case TLV_BFDI_TYPE_TE_LSP_KEY: TNQ_ProcBfdNotifyBatchUpdLspFail(answer, ctx); break;
            case TLV_BFDI_TYPE_TUNNEL_KEY: TNQ_ProcBfdNotifyBatchUpdTunnelFail(answer, ctx); break;
            case TLV_BFDI_TYPE_CRC_KEY: TNQ_ProcCrcBfdNotifyBatchUpdFail(answer, ctx); break;
            case TLV_BFDI_TYPE_P2MP_TE_KEY: TNQ_ProcBfdNotifyBatchUpdP2mpTeFail(answer, ctx); break;
            default: break;
        }
    }
    TNQ_INFO(ctx, "Send batch update fail notify ack to bfd.");
    TNQ_SendBfdiMsgWithMsgBody(message, NotifyAnswerOper(TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL), ctx);
    return TNQ_OK;
}
