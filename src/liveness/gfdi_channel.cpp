// The reliable channels of GFDI, one to the BFD agent and one to the TP OAM agent. Registrations and
// subscriptions are resent until answered; the echoes of a peer's notify and INFO_COMPLETE go out once.
//
// One slot of a tunnel is one subscription whatever LSP is in it, so that a subscription queued for the old
// LSP merges with the one for its successor.
#include "liveness/gfd.h"
#include "liveness/gfdi_codec.h"

using namespace gfdi;

namespace {

constexpr uint16_t kGfdiBufferSize = 8192;

// Orders entries by kind and then by what identifies the subject within it; 0 means the same
// subject. The casts to a kind's own type come after the kinds are known to be equal.
int TNQ_MmgrGfdiCompare(const GfdiEntry& a, const GfdiEntry& b) {
    if (a.Kind != b.Kind) return CompareValues(a.Kind, b.Kind);
    const auto& x = static_cast<const TNQ_GFD_SUBS_ENTRY_S&>(a);
    const auto& y = static_cast<const TNQ_GFD_SUBS_ENTRY_S&>(b);
    switch (a.Kind) {
        case GfdiKind::Register: return 0;
        // Two answers do not compare equal in either direction, so one echo cannot stand in for
        // another: each peer message gets its own.
        case GfdiKind::Answer: return 1;
        // The cross-connect index is left out. Index 7 and later index 9 in the primary slot of
        // the same FTID compare as 0.
        case GfdiKind::TeLsp: return CompareInOrder(x.FTID, y.FTID, x.PrimaryFlag, y.PrimaryFlag);
        case GfdiKind::Crc: return CompareValues(x.InLabel, y.InLabel);
        case GfdiKind::TpOamTunnel: return CompareValues(x.TunnelNameIndex, y.TunnelNameIndex);
        // The two directions of a ring are separate subscriptions, so the ring's number alone
        // would merge them wrongly.
        case GfdiKind::Ring: {
            const auto& r = static_cast<const GfdiRingEntry&>(a);
            const auto& s = static_cast<const GfdiRingEntry&>(b);
            return CompareInOrder(r.RingId, s.RingId, r.Direction, s.Direction);
        }
        case GfdiKind::EgressOam: return TNQ_CompareLspKey(x.LspKey, y.LspKey);
        case GfdiKind::BfdTunnel: return CompareValues(x.FTID, y.FTID);
    }
    return 0;
}

Merge TNQ_MmgrGfdiMsgMerge(uint32_t newOper, GfdiEntry&, uint32_t oldOper, GfdiEntry&, TNQ_LOCAL_S& ctx) {
    // The starting value keeps both messages. A repeated operation leaves the newer entry, whose
    // index and other fields are the current ones.
    Merge merge = Merge::KeepBoth;
    if (newOper == oldOper) {
        TNQ_INFO(ctx, "The tnqhai msg type are the same, merge the prev msg[uiOper = %d]", newOper);
        merge = Merge::KeepNewer;
    } else {
        const uint16_t now = OperMsgType(newOper);
        const uint16_t before = OperMsgType(oldOper);
        // A subscription and an unsubscription count as opposites in either order. A different
        // pair, such as a registration and a subscription, does not, and both are sent.
        const bool opposite = (now == MSG_GFDI_TYPE_SUBSCRIBE && before == MSG_GFDI_TYPE_UNSUBSCRIBE) ||
                              (now == MSG_GFDI_TYPE_UNSUBSCRIBE && before == MSG_GFDI_TYPE_SUBSCRIBE);
        merge = MergeIf(opposite);
    }
    TNQ_INFO(ctx, "The msg need to be %s, [uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x].",
             merge == Merge::KeepNewer ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

// A CRC subscription always travels alone; unsubscriptions of any kind share a message.
Verdict TNQ_MmgrGfdiIsNeedPackTlv(uint32_t nextOper, const GfdiEntry&, uint32_t firstOper, const GfdiEntry&,
                                  TNQ_LOCAL_S&) {
    // A message has one type for all its TLVs, so an entry of another type cannot join it.
    if (OperMsgType(nextOper) != OperMsgType(firstOper)) return Verdict::No;
    switch (OperMsgType(firstOper)) {
        case MSG_GFDI_TYPE_UNSUBSCRIBE: return Verdict::Yes;
        case MSG_GFDI_TYPE_SUBSCRIBE:
            // Both ends are tested, as the CRC entry may be the one that opened the message or the
            // one that wants to join. A TE LSP and a ring subscription can share; a TE LSP and a
            // CRC one cannot.
            return YesIf(OperTlvType(nextOper) != TLV_GFDI_TYPE_CRC && OperTlvType(firstOper) != TLV_GFDI_TYPE_CRC);
        // Registrations and the two kinds of echo go one to a message.
        default: return Verdict::No;
    }
}

// The entry's fourth word. A registration has none, and gives 0.
uint32_t TransactionWord(const GfdiEntry& entry) {
    // The kind chooses the cast, and nothing checks it at run time: an entry queued with the wrong
    // Kind would be read as another type. Subscriptions other than a ring's give their
    // cross-connect index.
    switch (entry.Kind) {
        case GfdiKind::Register: return 0;
        case GfdiKind::Answer: return static_cast<const GfdiAnswerEntry&>(entry).transNum;
        case GfdiKind::Ring: return static_cast<const GfdiRingEntry&>(entry).RingId;
        default: return static_cast<const TNQ_GFD_SUBS_ENTRY_S&>(entry).XcIndex;
    }
}

std::optional<uint32_t> TNQ_MmgrGfdiGetSn(uint32_t oper, const GfdiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t number = TransactionWord(entry);
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", number, oper);
    // The optional is filled on this path without exception, so the 0 of a registration is a
    // number like the others and not a missing one.
    return number;
}

// One sequence space serves all operations. It has to be the space with which
// TNQ_CreateGfdiMmgrInst sets the channel up.
std::optional<uint16_t> TNQ_MmgrGfdiGetSeqType(uint32_t, const GfdiEntry*, TNQ_LOCAL_S&) { return kSpace; }

Resend TNQ_MmgrGfdiIsNeedResend(Channel, uint32_t oper, GfdiEntry&, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    // Rests on the numeric order of the message types: a new type with a value between REGISTER
    // and UNSUBSCRIBE would be resent until answered, even if no answer exists for it.
    const bool resend = msgType >= MSG_GFDI_TYPE_REGISTER && msgType <= MSG_GFDI_TYPE_UNSUBSCRIBE;
    TNQ_INFO(ctx, "This gfdi msg %s need to be resend,[usMsgType = %d],S, [uiRet = %d]", resend ? "" : "do not",
             msgType, resend ? QWIXT_OK : QWIXT_NO);
    return resend ? Resend::UntilAnswered : Resend::Never;
}

// The echo of an INFO_COMPLETE is not counted as an answer.
Verdict TNQ_MmgrGfdiIsRsp(uint32_t oper, const GfdiEntry&, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    const bool isAnswer = msgType == MSG_GFDI_TYPE_NOTIFY;
    TNQ_INFO(ctx, "This msg is %s msg[usMsgType = %d], [uiRet = %d]", isAnswer ? "rsp" : "not rsp", msgType,
             isAnswer ? QWIXT_OK : QWIXT_NO);
    return YesIf(isAnswer);
}

// GFDI has no keepalive and no message for a sequence error.
void TNQ_MmgrGfdiSendKeepalive(Channel, uint16_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrGfdiSendSnErr(Channel, uint16_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrGfdiPrintUserData(uint32_t, const GfdiEntry&, TNQ_LOCAL_S&) {}

void TNQ_GfdiMsgExceedResendCountProc(Channel channel, uint32_t oper, const GfdiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    // Merely reports: resending is not stopped here. The comparison is strict, so the limit itself
    // is still silent, and subscriptions beyond it are not reported.
    if (resends > TNQ_TEN_MINUTES_OF_RESENDS && OperMsgType(oper) == MSG_GFDI_TYPE_REGISTER) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

void TNQ_MmgrGfdiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("GFD", value, ctx); }

Result TNQ_MmgrGfdiPackMsg(Channel, uint32_t oper, GfdiEntry& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, number, out);
    const auto& subscription = static_cast<const TNQ_GFD_SUBS_ENTRY_S&>(entry);
    // Stands as the result for a message type with no case below.
    Result result = TNQ_ERR_CANNOT_PACK;
    switch (pack.usMsgType) {
        case MSG_GFDI_TYPE_REGISTER: result = TNQ_PackGfdiMsgRegister(pack, out, ctx); break;
        case MSG_GFDI_TYPE_SUBSCRIBE:
        case MSG_GFDI_TYPE_UNSUBSCRIBE:
            // The TLV type in the operation picks the packer and with it the entry's real type. A
            // ring operation must therefore be queued with a GfdiRingEntry, or the cast below
            // reads past what the entry holds.
            if (pack.usTlvType == TLV_GFDI_TYPE_CRC) {
                result = TNQ_PackGfdiMsgCrcSubs(pack, subscription, out, ctx);
            } else if (pack.usTlvType == TLV_GFDI_LINKTYPE_RING_S) {
                result = TNQ_PackGfdiMsgRingSubs(pack, static_cast<const GfdiRingEntry&>(entry), out, ctx);
            } else {
                result = TNQ_PackGfdiMsgSubs(pack, subscription, out, ctx);
            }
            break;
        // The echoes are built from the answer entry, which goes to the packer as modifiable,
        // unlike the subscriptions above.
        case MSG_GFDI_TYPE_NOTIFY:
            result = TNQ_PackGfdiMsgNotify(static_cast<GfdiAnswerEntry&>(entry), out, ctx);
            break;
        case MSG_GFDI_TYPE_INFO_COMPLETE:
            result = TNQ_PackGfdiMsgInfoComplete(static_cast<GfdiAnswerEntry&>(entry), out, ctx);
            break;
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Gfdi, pack.usMsgType, "Unknow [msg_type = 0x%x]",
                           pack.usMsgType);
            break;
    }
    TNQ_INFO(ctx, "TNQ pack gfdi msg %s, [msg_type = 0x%x], [uiMsgSn = %u], uiRet = %d].",
             result == TNQ_OK ? "success" : "failed", pack.usMsgType, number, result);
    return result;
}

Result TNQ_MmgrGfdiPackTlv(Channel, uint32_t oper, GfdiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Adds a TLV to a message that TNQ_MmgrGfdiPackMsg has begun. The number is passed as 0
    // because it belongs to that message and not to the TLV.
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, 0, out);
    Result result = TNQ_ERR_CANNOT_PACK;
    if (pack.usMsgType == MSG_GFDI_TYPE_SUBSCRIBE || pack.usMsgType == MSG_GFDI_TYPE_UNSUBSCRIBE) {
        // CRC needs no branch of its own: its subscriptions are kept out by
        // TNQ_MmgrGfdiIsNeedPackTlv, and its unsubscriptions go through the common packer.
        result = pack.usTlvType == TLV_GFDI_LINKTYPE_RING_S
                     ? TNQ_PackGfdiTlvRingSubs(pack, static_cast<const GfdiRingEntry&>(entry), out, ctx)
                     : TNQ_PackGfdiTlvSubs(pack, static_cast<const TNQ_GFD_SUBS_ENTRY_S&>(entry), out, ctx);
    } else {
        TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Gfdi, pack.usMsgType, "TNQ unknow [usMsgType = 0x%x]",
                       pack.usMsgType);
    }
    TNQ_INFO(ctx, "TNQ pack gfdi tlv %s, [uiRet = %d].", result == TNQ_OK ? "success" : "failed", result);
    return result;
}

// A compile-time constant because it is the template argument of TNQ_CreateChannel. Both peers'
// channels run on this one table, so a callback that has to tell them apart must do so by its
// arguments.
constexpr ChannelCallbacks<GfdiEntry> kCallbacks{
    .compare = TNQ_MmgrGfdiCompare,
    .merge = TNQ_MmgrGfdiMsgMerge,
    .getSn = TNQ_MmgrGfdiGetSn,
    .packMsg = TNQ_MmgrGfdiPackMsg,
    .packTlv = TNQ_MmgrGfdiPackTlv,
    .needPackTlv = TNQ_MmgrGfdiIsNeedPackTlv,
    .needResend = TNQ_MmgrGfdiIsNeedResend,
    .seqType = TNQ_MmgrGfdiGetSeqType,
    .keepalive = TNQ_MmgrGfdiSendKeepalive,
    .snError = TNQ_MmgrGfdiSendSnErr,
    .isResponse = TNQ_MmgrGfdiIsRsp,
    .printEntry = TNQ_MmgrGfdiPrintUserData,
    .exceedResend = TNQ_GfdiMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrGfdiPrintTestInfo,
};

Result TNQ_CreateGfdiMmgrInstFor(Channel& instance, const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    // A channel that exists is kept and the call still succeeds: creating another would overwrite
    // the handle in use.
    if (instance) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The gfdi pMmgr instance exist");
        return TNQ_OK;
    }
    return TNQ_CreateGfdiMmgrInst(instance, peer, ctx);
}

}  // namespace

Result TNQ_CreateGfdiMmgrInst(Channel& instance, const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    // Overwrites the handle without looking at it, so a caller that may already have a channel
    // should come through the two peer functions below, which check first.
    instance = TNQ_CreateChannel<kCallbacks>({.peerId = peer.pid,
                                              .interface = Interface::Gfdi,
                                              .bufferSize = kGfdiBufferSize,
                                              .spaces = {{{kSpace, QWIXT_SPACE_NO_KEEPALIVE}}}},
                                             ctx);
    if (!instance) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create gfdi mmgr instance failed");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Create gfdi mmgr instance success");
    // Set right after creation, so that the channel starts out with its peer taken as not there.
    QWIXT_SetPeerStatus(instance, QWIXT_PEER_UNAVAILABLE);
    return TNQ_OK;
}

Result TNQ_CreateGfdiMmgrInstForBfdComp(GfdPeer& gfd, TNQ_LOCAL_S& ctx) {
    // The peer is passed twice: its channel handle as the place to fill, and the peer itself for
    // the process id that the channel is bound to.
    return TNQ_CreateGfdiMmgrInstFor(gfd.gfdi, gfd, ctx);
}

Result TNQ_CreateGfdiMmgrInstForGtpoamComp(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    return TNQ_CreateGfdiMmgrInstFor(gtpoam.gfdi, gtpoam, ctx);
}

Channel TNQ_GetGfdiMmgrInstBySendPid(uint32_t pid, TNQ_LOCAL_S& ctx) {
    // TP OAM is compared first and wins if both peers hold the same id. A null result has two
    // causes: an id of neither peer, which is logged, or a known peer whose channel has not been
    // created, which is not.
    if (pid == ctx.peers.gtpoam.pid) return ctx.peers.gtpoam.gfdi;
    if (pid == ctx.peers.gfd.pid) return ctx.peers.gfd.gfdi;
    TNQ_ERROR(ctx, "Unkown GFDI Sender Pid(0x%x).", pid);
    return nullptr;
}
