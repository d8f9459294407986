// What the rest of TNQ calls to register sessions at GTPOAM and to answer it, and the matching of GTPOAM's
// answers with what is outstanding. A sender queues only a key; the object is looked up again at pack time.
//
// An answer that cannot be matched, even for want of a probe, is not acted on: the request stays outstanding, is
// resent, and is acknowledged again.
#include "channels/gtpoami_codec.h"
#include "frame/key_text.h"

using namespace gtpoami;

namespace {

Channel ChannelOf(const TNQ_LOCAL_S& ctx) { return ctx.peers.gtpoam.gtpoami; }

// None when no entry could be had, else what QWIXT_Send gave. The entry is the channel's whatever the result.
template <class Entry>
std::optional<QWIXT_RESULT> Queue(Channel channel, uint32_t oper, const Entry& value, QWIXT_URGENCY_E urgency,
                                  const char* allocText, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!entry) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::AllocEntry, OperMsgType(oper), "%s", allocText);
        return std::nullopt;
    }
    *entry = value;
    if (IsAnswerOper(oper)) QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    return QWIXT_Send(channel, oper, entry, urgency);
}

// A refused send is recorded, and the sender answers TNQ_OK all the same.
#define TNQ_GTPOAMI_SENT(ctx, sent, oper, format)                                                                      \
    (!(sent)                                                                                                           \
         ? TNQ_ERR                                                                                                     \
         : (*(sent) != QWIXT_OK                                                                                        \
                ? (TNQ_GTPOAMI_ERROR(ctx, ErrorType::Send, OperMsgType(oper), format, static_cast<unsigned>(*(sent))), \
                   TNQ_OK)                                                                                             \
                : TNQ_OK))

constexpr const char* kSessionAlloc = "Alloc use data failed for gtpoam session message.";

// The channel takes the probe whatever it finds.
template <class Entry>
Result Verify(const Entry& key, uint32_t oper, const char* allocText, TNQ_LOCAL_S& ctx) {
    const Channel channel = ChannelOf(ctx);
    auto* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!probe) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::AllocEntry, OperMsgType(oper), "%s", allocText);
        return TNQ_ERR;
    }
    *probe = key;
    if (QWIXT_VerifyMsg(channel, oper, probe) != QWIXT_OK) {
        TNQ_INFO(ctx, "This gtpoami ack msg check is %s, [uiOper = 0x%x]", "error", oper);
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Verify, OperMsgType(oper),
                          "This gtpoami ack msg check is error, [uiOper = 0x%x]", oper);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "This gtpoami ack msg check is %s, [uiOper = 0x%x]", "ok", oper);
    return TNQ_OK;
}

}  // namespace

Result TNQ_SendGtpoamHeaderMsg(uint32_t oper, EntryKind kind, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send message(%s) to tpoam, [uiMsgType = %u].", IsAnswerOper(oper) ? "ack" : "not ack",
             unsigned{OperMsgType(oper)});
    const auto sent = Queue(ChannelOf(ctx), oper, GtpoamiEntry{kind, transNum}, QWIXT_URGENT,
                            "Alloc use data failed for Gtpoamcontrol msg.", ctx);
    return TNQ_GTPOAMI_SENT(ctx, sent, oper, "Qwixt send failed for gtpoam msg, [uiRet = 0x%x]");
}

Result TNQ_SendGtpoamSessionMsg(uint32_t stId, uint32_t slspNameId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq trigger mmgr sent gtpoam tunnel-session msg.[StID=%u, SlspNameId=%u, oper=0x%x].", stId,
             slspNameId, oper);
    TNQ_GTPOAM_SESSION_ENTRY_S session{};
    session.uiKind = EntryKind::Session;
    session.uiNumber = stId;
    session.uiSLspNameId = slspNameId;
    const auto sent = Queue(ChannelOf(ctx), oper, session, QWIXT_NORMAL, kSessionAlloc, ctx);
    return TNQ_GTPOAMI_SENT(ctx, sent, oper, "Qwixt send failed for gtpoam session msg, [uiRet = 0x%x]");
}

Result TNQ_SendGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S& key, uint32_t backwardStId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq trigger mmgr sent gtpoam egress oam msg.[StID=%u, key=%s, oper=0x%x].", backwardStId,
             LspKeyText(key).c_str(), oper);
    TNQ_GTPOAM_EGRESS_OAM_ENTRY_S session{};
    session.uiKind = EntryKind::EgressOam;
    session.uiNumber = backwardStId;
    session.key = key;
    // GTPOAM names an SRH LSP's egress OAM as it names an IPv6 one.
    if (key.IsIpv6()) session.key.type = LspKeyType::Ipv6;
    const auto sent =
        Queue(ChannelOf(ctx), oper, session, QWIXT_NORMAL, "Alloc use data failed for gtpoam egress oam message.", ctx);
    return TNQ_GTPOAMI_SENT(ctx, sent, oper, "Qwixt send failed for gtpoam session msg, [uiRet = 0x%x]");
}

Result TNQ_SmoothDataWithGtpoam(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    TNQ_GTPOAM_SMOOTH_ENTRY_S batch{};
    batch.uiKind = EntryKind::Batch;
    batch.ucPhase = kBatchTunnels;
    if (const TNQ_TUNNEL_CB_S* first = ctx.tunnels.byStId.First()) batch.uiNumber = first->StId;
    const auto sent =
        Queue(gtpoam.gtpoami, kOperBatch, batch, QWIXT_NORMAL, "Alloc use data failed for tpoam smooth msg.", ctx);
    return TNQ_GTPOAMI_SENT(ctx, sent, kOperBatch, "Qwixt send failed for tpoam smooth msg, [uiRet = 0x%x]");
}

Result TNQ_VerifyGtpoamiTnlSessionMsg(uint32_t stId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_GTPOAM_SESSION_ENTRY_S probe{};
    probe.uiKind = EntryKind::Session;
    probe.uiNumber = stId;
    return Verify(probe, oper, kSessionAlloc, ctx);
}

Result TNQ_VerifyGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_GTPOAM_EGRESS_OAM_ENTRY_S probe{};
    probe.uiKind = EntryKind::EgressOam;
    probe.key = key;
    return Verify(probe, oper, kSessionAlloc, ctx);
}

Result TNQ_VerifyGtpoamiSmoothMsg(uint32_t oper, TNQ_LOCAL_S& ctx) {
    return Verify(GtpoamiEntry{EntryKind::Control, 0}, oper, "Alloc send entry failed", ctx);
}
