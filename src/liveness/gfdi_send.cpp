// Whatever TNQ sends on GFDI is queued here as a key, and packed from the object's state at send time. A
// sender does the bookkeeping that an answer will look for: the pending bits of a TE LSP's slot and the
// timers that give up waiting for a state.
#include "frame/key_text.h"
#include "frame/timers.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "store/tunnel.h"

using namespace gfdi;

namespace {

// A null return has already been reported under the message type of oper with the caller's text,
// so callers only pass on TNQ_ERR. The tail is room behind the entry for a payload of varying
// length.
template <class Entry>
Entry* Alloc(Channel channel, uint32_t oper, const char* text, TNQ_LOCAL_S& ctx, size_t tail = 0) {
    auto* entry = TNQ_AllocSendEntry<Entry>(channel, tail, ctx);
    if (!entry) TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Gfdi, OperMsgType(oper), "%s", text);
    return entry;
}

// The entry is the channel's whatever the result. Only the registration is a control message.
Result Queue(Channel channel, uint32_t oper, void* entry, QWIXT_URGENCY_E urgency, TNQ_LOCAL_S& ctx) {
    // The entry must be complete by now and must not be touched after this call, even when it
    // fails.
    const Result result = QWIXT_Send(channel, oper, entry, urgency);
    if (result != QWIXT_OK && oper == kOperRegister) {
        TNQ_PEER_ERROR(ctx, ErrorType::Send, Interface::Gfdi, OperMsgType(oper),
                       "Qwixt send failed for gfd control msg, [uiRet = 0x%x]", result);
    } else if (result != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Send, Interface::Gfdi, OperMsgType(oper),
                       "Qwixt send failed for gfd msg, [uiRet = 0x%x]", result);
    }
    // A failed send is reported but still gives TNQ_OK. A TNQ_ERR from the senders below therefore
    // comes from an earlier step, such as a missing channel or a failed allocation.
    return TNQ_OK;
}

constexpr const char* kAllocSubscription = "Alloc send entry fail for gfd msg.";

// The whole subscription is copied over the entry, so fields that a sender leaves unset go out
// with their initial values.
Result QueueSubscription(Channel channel, uint32_t oper, const TNQ_GFD_SUBS_ENTRY_S& subscription, TNQ_LOCAL_S& ctx) {
    auto* entry = Alloc<TNQ_GFD_SUBS_ENTRY_S>(channel, oper, kAllocSubscription, ctx);
    if (!entry) return TNQ_ERR;
    *entry = subscription;
    return Queue(channel, oper, entry, QWIXT_NORMAL, ctx);
}

// An answer is the given message itself, copied behind the entry with one header flag added. The
// caller's buffer is only read.
Result QueueAnswer(Channel channel, uint32_t oper, Bytes message, TNQ_LOCAL_S& ctx) {
    // The header must be whole because its transaction number is loaded and its flags are written
    // below. The upper bound keeps the length within its 16 bits: 65535 fits, while 65536 would be
    // stored as 0. Checking first means that no entry is taken for a refused message.
    if (!TNQ_EXPECT(message.size() >= sizeof(GFDI_MSG_HEADER_S) && message.size() <= UINT16_MAX)) return TNQ_ERR;
    auto* entry = Alloc<GfdiAnswerEntry>(channel, oper, "Alloc use data failed for gfd msg.", ctx, message.size());
    if (!entry) return TNQ_ERR;
    entry->Kind = GfdiKind::Answer;
    entry->instance = channel;
    entry->transNum = Load<GFDI_MSG_HEADER_S>(message).uiTransNum;
    entry->length = static_cast<uint16_t>(message.size());
    const Buffer copy = TNQ_EntryTail(*entry, message.size());
    std::ranges::copy(message, copy.begin());
    // The bit is set at the flag's offset in the copy, and the OR leaves the other flags of the
    // message as they were.
    copy[offsetof(GFDI_MSG_HEADER_S, ucFlags)] |= TNQ_MSG_FLAG_ANSWER;
    // An answer is as long as its message, not as long as its entry type. The flag has to be set
    // before Queue hands the entry over.
    QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    return Queue(channel, oper, entry, QWIXT_URGENT, ctx);
}

// Chooses only the text of the error; the test is the same for both.
enum class OamObject { Ring, EgressOam };

// The test ignores the operation, so an unsubscription is held back as well while the peer is
// unavailable. Callers ask before allocating, and a refusal leaves no entry behind.
bool GtpoamIsAvailable(OamObject object, TNQ_LOCAL_S& ctx) {
    const GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    if (TNQ_IsAvailable(gtpoam)) return true;
    if (object == OamObject::Ring) {
        TNQ_ERROR(ctx, "GTPOAM status unavailabe(%u) while subscribing ring.", Raw(gtpoam.partnerState));
    } else {
        TNQ_ERROR(ctx, "GTPOAM status unavailabe(%u) while subscribing egress oam.", Raw(gtpoam.partnerState));
    }
    return false;
}

}  // namespace

// A registration carries nothing but its kind, and TNQ_VerifyGfdiRegisterMsg builds the same bare
// entry to match the answer.
Result TNQ_SendGfdiRegisterMsg(Channel channel, TNQ_LOCAL_S& ctx) {
    auto* entry = Alloc<GfdiEntry>(channel, kOperRegister, "Alloc use data failed for gfd control msg.", ctx);
    if (!entry) return TNQ_ERR;
    entry->Kind = GfdiKind::Register;
    return Queue(channel, kOperRegister, entry, QWIXT_URGENT, ctx);
}

Result TNQ_SendGfdiNotifyAckMsg(uint32_t sender, Bytes message, TNQ_LOCAL_S& ctx) {
    // The acknowledgement goes back to the instance of the process that sent the notification.
    // Without such an instance nothing is queued.
    const Channel channel = TNQ_GetGfdiMmgrInstBySendPid(sender, ctx);
    if (!channel) return TNQ_ERR;
    return QueueAnswer(channel, kOperNotifyAnswer, message, ctx);
}

Result TNQ_SendGfdiInfoCompleteMsg(Channel channel, Bytes message, TNQ_LOCAL_S& ctx) {
    return QueueAnswer(channel, kOperInfoCompleteAnswer, message, ctx);
}

Result TNQ_SendGfdiSubsMsg(const TNQ_BFD_SESSION_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // An LSP that is not found only skips the bookkeeping. The message is still queued, as the key
    // comes from the request alone.
    if (TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(request.SendXCID)) {
        if (OperMsgType(oper) == MSG_GFDI_TYPE_SUBSCRIBE) {
            // Timer and pending bits are set before the message is queued, so they are in place by
            // the time an answer can arrive.
            if (lsp->Is(TNQ_LSP_TYPE_SRTE)) TNQ_StartWaitBfdStateTimer(*lsp, ctx);
            // Each slot has its own bit, and the OR keeps a bit that the other slot is still
            // waiting on. A PrimaryFlag that names neither slot sets none.
            if (request.PrimaryFlag == bfdi::kPrimarySlot) lsp->initDownFlag |= TNQ_LSP_PRI_GFD_PENDING;
            if (request.PrimaryFlag == bfdi::kSecondarySlot) lsp->initDownFlag |= TNQ_LSP_SEC_GFD_PENDING;
        } else if (OperMsgType(oper) == MSG_GFDI_TYPE_UNSUBSCRIBE) {
            // The timer is dropped whatever the type of the LSP, while the pending bits are left
            // as they are.
            TNQ_DeleteTimer(lsp->waitBfdStateTimer, ctx);
        }
    }
    // TNQ_VerifyGfdiSubsMsg fills the same five fields under the same kind. A field added to one
    // side has to be added to the other, or answers are checked against a different key.
    TNQ_GFD_SUBS_ENTRY_S entry{{GfdiKind::TeLsp}};
    entry.XcIndex = request.SendXCID;
    entry.FTID = request.FTID;
    entry.TunnelNameIndex = request.StId;
    entry.ProtocolType = request.ProtocolType;
    entry.PrimaryFlag = static_cast<uint8_t>(request.PrimaryFlag);
    return QueueSubscription(ctx.peers.gfd.gfdi, oper, entry, ctx);
}

// This subscription is keyed by the tunnel's name index and goes to GTPOAM.
// TNQ_SendGfdiForTnlSubsMsg is keyed by FTID, goes to GFD and also keeps a timer.
Result TNQ_SendGfdiTnlSubsMsg(uint32_t stId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq trigger gtpoam sub tunnel msg.[StID=%u, oper=0x%x].", stId, oper);
    TNQ_GFD_SUBS_ENTRY_S entry{{GfdiKind::TpOamTunnel}};
    entry.TunnelNameIndex = stId;
    return QueueSubscription(ctx.peers.gtpoam.gfdi, oper, entry, ctx);
}

Result TNQ_SendGfdiForTnlSubsMsg(uint32_t ftId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq trigger gfdi sub tunnel msg.[FtID=%u, oper=0x%x].", ftId, oper);
    // A missing tunnel is no error here: NoTunnel relies on this to unsubscribe an FTID for which
    // no tunnel was found.
    if (TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx)) {
        if (OperMsgType(oper) == MSG_GFDI_TYPE_SUBSCRIBE) {
            // Only an SR-TE tunnel that is already up starts to wait for a state; for any other
            // tunnel the subscription goes out without a timer.
            if (tunnel->Is(TNQ_TNNL_TYPE_SRTE) && tunnel->IsUp()) TNQ_StartTunnelWaitBfdStateTimer(*tunnel, ctx);
        } else if (OperMsgType(oper) == MSG_GFDI_TYPE_UNSUBSCRIBE) {
            TNQ_DeleteTimer(tunnel->WaitBfdStateTimer, ctx);
        }
    }
    TNQ_GFD_SUBS_ENTRY_S entry{{GfdiKind::BfdTunnel}};
    entry.FTID = ftId;
    return QueueSubscription(ctx.peers.gfd.gfdi, oper, entry, ctx);
}

Result TNQ_SendGfdiCrcBfdSubsMsg(uint32_t inLabel, uint32_t inIfIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Standby and incomplete GFD information both give TNQ_OK with nothing queued, so the result
    // alone does not tell a caller that a subscription went out.
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to Subscribe crc session!");
        return TNQ_OK;
    }
    if (!ctx.peers.GfdCollectComplete) {
        TNQ_INFO(ctx, "TNQ send GFD crc subscribe msg :\r\n GFD info is not complete.");
        return TNQ_OK;
    }
    TNQ_GFD_SUBS_ENTRY_S entry{{GfdiKind::Crc}};
    entry.InIfIndex = inIfIndex;
    entry.InLabel = inLabel;
    TNQ_INFO(ctx, "TNQ send GFD crc subscribe msg :\r\n Key: InLabel=0x%x, InIfIndex=0x%x.", inLabel, inIfIndex);
    const Result result = QueueSubscription(ctx.peers.gfd.gfdi, oper, entry, ctx);
    TNQ_INFO(ctx, "Send crc bfd state subscribe messagge to gfd: InLabel=0x%x, InIfIndex=0x%x, OperType=0x%x", inLabel,
             inIfIndex, oper);
    return result == TNQ_ERR ? TNQ_ERR : TNQ_OK;
}

Result TNQ_SendGfdiRingSubsMsg(uint32_t ringId, uint8_t direction, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq trigger gtpoam ring msg.[RingID=%u, Direction=%u, oper=0x%x].", ringId, direction, oper);
    if (!GtpoamIsAvailable(OamObject::Ring, ctx)) return TNQ_ERR;
    const Channel channel = ctx.peers.gtpoam.gfdi;
    // A ring has an entry type of its own, so it cannot pass through QueueSubscription and repeats
    // its steps with the same error text.
    auto* entry = Alloc<GfdiRingEntry>(channel, oper, kAllocSubscription, ctx);
    if (!entry) return TNQ_ERR;
    *entry = {{GfdiKind::Ring}, ringId, direction};
    return Queue(channel, oper, entry, QWIXT_NORMAL, ctx);
}

// GTPOAM knows an IPv6 and an SRH LSP by one kind of key.
Result TNQ_SendGfdiEgressOamSubsMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq trigger gfd egress oam subs msg.[key=%s, uiOper=%x].", LspKeyText(key).c_str(), oper);
    if (!GtpoamIsAvailable(OamObject::EgressOam, ctx)) return TNQ_ERR;
    TNQ_GFD_SUBS_ENTRY_S entry{{GfdiKind::EgressOam}};
    entry.LspKey = key;
    // Only the type in the entry's copy is rewritten; the rest of the key is sent as given.
    if (key.IsIpv6()) entry.LspKey.type = LspKeyType::Ipv6;
    TNQ_INFO(ctx, "tnq trigger gtpoam egress oam msg.[uiOper=0x%x].", oper);
    return QueueSubscription(ctx.peers.gtpoam.gfdi, oper, entry, ctx);
}
