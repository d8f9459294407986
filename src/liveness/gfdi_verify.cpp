// The fault-detection peers' answers are matched by key alone, without a transaction number.
#include "liveness/gfd.h"
#include "liveness/gfdi_entry.h"
#include "tnq/channel.h"
#include "zok/safe_string.h"

namespace {

// The wording also sets the number base: an operation of 16 is printed as 16 for a registration
// and as 0x10 for the other two.
enum class Wording { Register, Subscription, Tunnel };

Result Report(bool matched, Wording wording, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // A match is formatted only if somebody will see it; a mismatch goes on to be reported at any
    // debug level.
    if (matched && !TNQ_OutputIsOn(DebugLevel::Info, ctx)) return TNQ_OK;
    // The longest text, a tunnel error with an eight-digit operation, takes 67 characters and the
    // terminator.
    char text[80];
    const char* verdict = matched ? "ok" : "error";
    switch (wording) {
        case Wording::Register:
            snprintf_truncated_s(text, sizeof(text), "This gfdi ack msg check is %s, [uiOper = %u]", verdict, oper);
            break;
        case Wording::Subscription:
            snprintf_truncated_s(text, sizeof(text), "This gfdi ack msg check is %s, [uiOper = 0x%x]", verdict, oper);
            break;
        case Wording::Tunnel:
            snprintf_truncated_s(text, sizeof(text), "This gfdi tunnel subs ack msg check is %s, [uiOper = 0x%x]",
                                 verdict, oper);
            break;
    }
    if (matched) {
        TNQ_INFO(ctx, "%s", text);
        return TNQ_OK;
    }
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Gfdi, OperMsgType(oper), "%s", text);
    return TNQ_ERR;
}

// The check fills an entry as the sender did and asks the channel whether it matches under this
// operation. The key must therefore have the sender's entry type, kind and fields.
template <class Entry>
Result Verify(Channel channel, const Entry& key, uint32_t oper, Wording wording, TNQ_LOCAL_S& ctx) {
    // Without a channel there is nothing to compare with, and the answer counts as matched.
    if (!channel) return TNQ_OK;
    auto* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    // To the caller a failed allocation looks the same as a mismatch.
    if (!probe) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Gfdi, OperMsgType(oper), "Alloc send entry failed");
        return TNQ_ERR;
    }
    *probe = key;
    return Report(QWIXT_VerifyMsg(channel, oper, probe) == QWIXT_OK, wording, oper, ctx);
}

// This depends on gfdiSender naming the process whose message is being handled, so it has to be
// set before an answer is checked.
Channel SendersChannel(TNQ_LOCAL_S& ctx) { return TNQ_GetGfdiMmgrInstBySendPid(ctx.peers.gfdiSender, ctx); }

TNQ_GFD_SUBS_ENTRY_S Subscription(GfdiKind kind) { return {{kind}}; }

}  // namespace

Result TNQ_VerifyGfdiRegisterMsg(Channel channel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return Verify(channel, GfdiEntry{GfdiKind::Register}, oper, Wording::Register, ctx);
}

Result TNQ_VerifyGfdiSubsMsg(const GfdiLspKey& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto probe = Subscription(GfdiKind::TeLsp);
    probe.XcIndex = key.XcIndex;
    probe.FTID = key.FTID;
    probe.TunnelNameIndex = key.TunnelNameIndex;
    probe.ProtocolType = key.ProtocolType;
    probe.PrimaryFlag = key.PrimaryFlag;
    return Verify(SendersChannel(ctx), probe, oper, Wording::Subscription, ctx);
}

Result TNQ_VerifyGfdiRingSubsMsg(uint32_t ringId, uint8_t direction, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const Channel channel = SendersChannel(ctx);
    // This only logs; Verify still gives TNQ_OK for the missing channel.
    if (!channel) TNQ_ERROR(ctx, "Get GFDI mmgr instance failed.");
    return Verify(channel, GfdiRingEntry{{GfdiKind::Ring}, ringId, direction}, oper, Wording::Subscription, ctx);
}

Result TNQ_VerifyGfdiTnlSubsMsgByTnlNameIndex(uint32_t nameIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto probe = Subscription(GfdiKind::TpOamTunnel);
    probe.TunnelNameIndex = nameIndex;
    return Verify(SendersChannel(ctx), probe, oper, Wording::Tunnel, ctx);
}

// The kind tells this key from the TP OAM one above, which holds a name index instead of an FTID.
Result TNQ_VerifyGfdiForTnlSubsMsgByFtId(uint32_t ftId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto probe = Subscription(GfdiKind::BfdTunnel);
    probe.FTID = ftId;
    return Verify(SendersChannel(ctx), probe, oper, Wording::Tunnel, ctx);
}

// The interface comes before the label here, while TNQ_SendGfdiCrcBfdSubsMsg takes the label
// first. Both are uint32_t, so the compiler does not notice a swap.
Result TNQ_VerifyGfdiCrcSubsMsg(uint32_t inIfIndex, uint32_t inLabel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto probe = Subscription(GfdiKind::Crc);
    probe.InIfIndex = inIfIndex;
    probe.InLabel = inLabel;
    // CRC subscriptions are queued on this channel, so it is used directly and not looked up from
    // the sender.
    return Verify(ctx.peers.gfd.gfdi, probe, oper, Wording::Subscription, ctx);
}

Result TNQ_VerifyGfdiEgressOamSubsMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto probe = Subscription(GfdiKind::EgressOam);
    probe.LspKey = key;
    return Verify(ctx.peers.gtpoam.gfdi, probe, oper, Wording::Subscription, ctx);
}
