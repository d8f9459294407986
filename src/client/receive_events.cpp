// NOTIFY_EVENT from a client: an event of its own, or, with the answer flag, its acknowledgements of TNQ's
// notifications. An acknowledgement echoes its notification, and the key in it finds the entry to complete.
#include "client/channel.h"
#include "client/decode.h"
#include "client/feature_codec.h"
#include "client/handlers.h"
#include "display/track_source.h"
#include "frame/verification.h"
#include "ha/client_smoothing.h"
#include "liveness/crc.h"
#include "selfping/self_ping.h"

namespace {

// ---- Acknowledgements ----

struct Notification {
    TNQI_TLV_TYPE_E tlvType;
    TnqiGroup group;
    const char* noProbe;
    void (*reportCheck)(Result result, uint32_t oper, TNQ_LOCAL_S& ctx);
};

// A macro, so that the compiler sees each format.
#define CHECK_REPORT(format)                                                                                           \
    [](Result result, uint32_t oper, TNQ_LOCAL_S& ctx) {                                                               \
        if (result == TNQ_OK) return TNQ_INFO(ctx, format, "ok", result, oper);                                        \
        TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT, format, "error", result, oper); \
    }

constexpr char kNoLspProbe[] = "Alloc use data failed for lsp service lsp msg.";
constexpr char kNoTunnelProbe[] = "Alloc use data failed for tunnel service msg.";

constexpr Notification kLspState{TLV_TNQI_NOTIFY_LSP_STATE, TnqiGroup::LspState, kNoLspProbe,
                                 CHECK_REPORT("This notify lsp ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]")};
constexpr Notification kLspError{
    TLV_TNQI_NOTIFY_LSP_ERROR, TnqiGroup::LspNotify, kNoLspProbe,
    CHECK_REPORT("This notify lsp error ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]")};
constexpr Notification kTokenExceed{
    TLV_TNQI_NOTIFY_TOKEN_EXCEED, TnqiGroup::LspNotify, kNoLspProbe,
    CHECK_REPORT("This notify token exceed ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]")};
constexpr Notification kTunnelError{
    TLV_TNQI_NOTIFY_TUNNEL_ERROR, TnqiGroup::TunnelError, kNoLspProbe,
    CHECK_REPORT("This notify tunnel error ack msg check is %s, [uiRet = %d], [uiOper = 0x%x]")};
constexpr Notification kTunnel{TLV_TNQI_NOTIFY_TUNNEL, TnqiGroup::TunnelNotify, kNoTunnelProbe,
                               CHECK_REPORT("This notify tunnel ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]")};
constexpr Notification kTunnelBfd{TLV_TNQI_NOTIFY_TUNNEL_BFD, kTunnel.group, kTunnel.noProbe, kTunnel.reportCheck};
constexpr Notification kEgressOam{
    TLV_TNQI_NOTIFY_EGRESS_OAM, TnqiGroup::EgressOam, kNoTunnelProbe,
    CHECK_REPORT("This notify egress oam ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]")};
constexpr Notification kStickLabel{
    TLV_TNQI_NOTIFY_STICK_LABEL, TnqiGroup::StickLabel, "Alloc use data failed for tnqi stick label ack msg.",
    CHECK_REPORT("This notify stick label ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]")};

// `key` is an entry that holds nothing but the key.
template <class Entry>
Result Complete(const Notification& notification, const Entry& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<Entry>(client.channel, ctx);
    if (!probe) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT, "%s", notification.noProbe);
        return TNQ_ERR;
    }
    *probe = key;
    probe->uiMsgGroup = notification.group;

    const uint32_t oper = NotifyOper(notification.tlvType);
    const Result result = QWIXT_VerifyMsg(client.channel, oper, probe) == QWIXT_OK ? TNQ_OK : TNQ_ERR;
    notification.reportCheck(result, oper, ctx);
    return result;
}

Result ReportUndecodable(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_ProcTnqiNotifyLspAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Complete(kLspState, TnqiLspEntry{{}, TNQ_DecTnqiTlvNotifyLsp(tlv)}, client, ctx);
}

Result TNQ_ProcTnqiNotifyLspErrAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TnqiLspEntry key{};
    if (TNQ_DecTnqiTlvNotifyLspErr(tlv, key.lspKey, ctx) != TNQ_OK) {
        return ReportUndecodable("Decode notify lsp error ack msg failed", ctx);
    }
    return Complete(kLspError, key, client, ctx);
}

Result TNQ_ProcTnqiNotifyTokenExceedAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TnqiLspEntry key{};
    if (TNQ_DecTnqiTlvNotifyTokenExceed(tlv, key.lspKey, ctx) != TNQ_OK) {
        return ReportUndecodable("Decode notify token exceed ack msg failed", ctx);
    }
    return Complete(kTokenExceed, key, client, ctx);
}

Result TNQ_ProcTnqiNotifyEgressOamAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_EGRESS_OAM_NODE_S image{};
    if (TNQ_DecEgressOamAckKey(tlv, image, ctx) != TNQ_OK) {
        return ReportUndecodable("Decode notify egress oam ack msg failed", ctx);
    }
    return Complete(kEgressOam, TNQI_EGRESS_OAM_ENTRY_S{{}, image.key}, client, ctx);
}

Result TNQ_ProcTnqiNotifyTnnlErrAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQI_TNNL_NOTIFY_ENTRY_S key{};
    if (TNQ_DecTnqiTlvNotifyTnnlErr(tlv, key.tunnelKey, ctx) != TNQ_OK) {
        return ReportUndecodable("Decode notify tunnel error ack msg failed", ctx);
    }
    return Complete(kTunnelError, key, client, ctx);
}

Result TNQ_ProcTnqiNotifyTnnlAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQI_TNNL_NOTIFY_ENTRY_S key{};
    if (TNQ_DecTnqiTlvNotifyTnnl(tlv, key.tunnelKey, ctx) != TNQ_OK) {
        return ReportUndecodable("Decode notify tunnel ack msg failed", ctx);
    }
    return Complete(kTunnel, key, client, ctx);
}

// In this and the next, what cannot be decoded leaves a zero key, which matches nothing.
Result TNQ_ProcTnqiNotifyTnnlBfdAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQI_TNNL_NOTIFY_ENTRY_S key{};
    TNQ_DecTnqiTlvNotifyTnnl(tlv, key.tunnelKey, ctx);
    return Complete(kTunnelBfd, key, client, ctx);
}

Result TNQ_ProcTnqiNotifyStickLabelAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQI_STICK_LABEL_ENTRY_S key{};
    TNQ_DecTnqiTlvNotifyStickLabel(tlv, key.stickLabel, key.uiTransNum, ctx);
    return Complete(kStickLabel, key, client, ctx);
}

Result TNQ_ProcTnqiPatchLoadStateAck(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<TNQI_CODE_ENTRY_S>(client.channel, ctx);
    if (!probe) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT, "Alloc send entry failed");
        return TNQ_ERR;
    }
    *probe = {TnqiGroup::PatchLoad, tlv.As<tnqi::OneByte>().value};
    if (QWIXT_VerifyMsg(client.channel, NotifyOper(TLV_TNQI_PATCH_LOAD_STATE), probe) != QWIXT_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "TNQ verify the transnum for TLV patch load state.");
    return TNQ_OK;
}

// The client knows now that something of its own was lost. It numbers anew and re-sends everything, and
// until then nothing must be aged. Only a verification whose data went wrong is simply given up.
Result TNQ_ProcTnqiNotifyMisorderAck(TNQ_COMP_INFO_S& client, const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const uint16_t misordered = TNQ_DecTnqiMsgNotifyMisorder(tlv);
    if (TNQ_VerifyTnqiNotifyMisorderMsg(client, transNum, misordered, ctx) != TNQ_OK) return TNQ_ERR;

    QWIXT_RESULT reset = QWIXT_ResetSeqType(client.channel, tnqi::SPACE_CLIENT_BATCH);
    if (misordered == MSG_TNQI_NULL) reset = QWIXT_ResetSeqType(client.channel, tnqi::SPACE_REQUESTS);

    TNQ_StopClientAging(client, ctx);

    if (misordered == MSG_TNQI_BATCH_UPDATE && client.ucProcState == SmoothReason::Verification) {
        client.ucProcState = SmoothReason::None;
        TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_NONE, ctx);
        if (ctx.config.ucPeriodVerifyEnable == TNQ_SUB_VERIFY_ON) TNQ_StartDelayVerifyTimer(ctx);
    } else {
        client.ucProcState = SmoothReason::Smooth;
        TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_START, ctx);
    }
    TNQ_INFO(ctx, "Comp state change [smth_status = %d], [proc_status = %d], [pid = 0x%x]!",
             client.ucPassiveSmoothState, Raw(client.ucProcState), client.pid);
    return reset == QWIXT_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_RecvTnqiNotifyEventAckExt(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_TRACK_SOURCE: return TNQ_DecTnqiMsgNotifyTrackSourceAck(client, tlv, ctx);
        case TLV_TNQI_PATCH_LOAD_STATE:
            TNQ_INFO(ctx, "Get patch load state ack msg");
            return TNQ_ProcTnqiPatchLoadStateAck(client, tlv, ctx);
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT,
                           "Get unknown Tlv in Notify Event Ack msg");
            return TNQ_OK;
    }
}

Result Acknowledge(const Tlv& tlv, uint32_t transNum, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_NOTIFY_LSP_STATE:
        case TLV_TNQI_NOTIFY_P2MP_LSP_STATE: return TNQ_ProcTnqiNotifyLspAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_LSP_ERROR: return TNQ_ProcTnqiNotifyLspErrAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_TUNNEL_ERROR: return TNQ_ProcTnqiNotifyTnnlErrAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_MISORDER: return TNQ_ProcTnqiNotifyMisorderAck(client, tlv, transNum, ctx);
        case TLV_TNQI_NOTIFY_LSP_CRC_ERROR: return TNQ_ProcTnqiNotifyLspCrcErrAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_TUNNEL: return TNQ_ProcTnqiNotifyTnnlAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_EGRESS_OAM: return TNQ_ProcTnqiNotifyEgressOamAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_TUNNEL_BFD: return TNQ_ProcTnqiNotifyTnnlBfdAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_TOKEN_EXCEED: return TNQ_ProcTnqiNotifyTokenExceedAckMsg(client, tlv, ctx);
        case TLV_TNQI_NOTIFY_STICK_LABEL: return TNQ_ProcTnqiNotifyStickLabelAckMsg(client, tlv, ctx);
        case TNQ_SELFPING_RESULT_TLV: return TNQ_ProcTnqiNotifyLspSelfPingAckMsg(client, tlv, ctx);
        default: return TNQ_RecvTnqiNotifyEventAckExt(tlv, client, ctx);
    }
}

// `result`, if the walk has ended where its message does.
Result TNQ_CheckLenForTnqiNotifyEventAck(const TlvReader& tlvs, Result result, TNQ_LOCAL_S& ctx) {
    if (tlvs.AtEnd()) return result;
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_NOTIFY_EVENT, "Check msg length failed when decode tnqi notify msg");
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvTnqiNotifyEventAck(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) result = Acknowledge(*tlv, message.header.uiTransNum, client, ctx);
    return TNQ_CheckLenForTnqiNotifyEventAck(tlvs, result, ctx);
}

// ---- Events ----

Result ReceiveMisorder(const TnqiMessage& message, const std::optional<Tlv>& tlv, TNQ_COMP_INFO_S& client,
                       TNQ_LOCAL_S& ctx) {
    if (message.bytes.size() != sizeof(TNQI_MSG_HEADER_S) + sizeof(TlvHeader) + sizeof(tnqi::Misorder)) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_NOTIFY_EVENT, "Msg misorder message decode failed! ");
        return TNQ_ERR;
    }
    if (!tlv) {
        TNQ_ERROR(ctx, "Decode notify misorder msg failed");
        return TNQ_ERR;
    }
    const uint16_t misordered = TNQ_DecTnqiMsgNotifyMisorder(*tlv);
    TNQ_INFO(ctx, "get misorder message, msgtype is %u.", misordered);
    TNQ_ProcTnqiMisOrderEvent(message.bytes, client, misordered, ctx);
    return TNQ_OK;
}

// An event is its message's first TLV.
Result TNQ_RecvTnqiNotifyEvent(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TlvReader tlvs = message.Tlvs();
    const uint16_t type = Load<TlvHeader>(tlvs.Rest()).usTlvType;
    const std::optional<Tlv> tlv = tlvs.Next();
    if (type == TLV_TNQI_NOTIFY_MISORDER) return ReceiveMisorder(message, tlv, client, ctx);
    if (!tlv) return TNQ_CheckLenForTnqiNotifyEventAck(tlvs, TNQ_OK, ctx);

    switch (type) {
        case TLV_TNQI_NOTIFY_STOP_SERVICE: TNQ_INFO(ctx, "get stop service msg"); return TNQ_OK;
        case TLV_TNQI_NOTIFY_START_SERVICE: TNQ_INFO(ctx, "get start service msg"); return TNQ_OK;
        case TLV_TNQI_TRACK_SOURCE: return TNQ_DecTnqiMsgNotifyTrackSource(message.bytes, client, *tlv, ctx);
        default: return TNQ_OK;
    }
}

}  // namespace

Result TNQ_RecvTnqiNotifyEventMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (message.header.IsAnswer()) {
        TNQ_INFO(ctx, "receive TNQI MSG_TNQI_NOTIFY_EVENT(ACK) message! ");
        return TNQ_RecvTnqiNotifyEventAck(message, client, ctx);
    }
    TNQ_INFO(ctx, "receive TNQI MSG_TNQI_NOTIFY_EVENT(not ACK) message! ");
    return TNQ_RecvTnqiNotifyEvent(message, client, ctx);
}
