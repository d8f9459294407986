// The reliable channel to GTPOAM. Session adds and deletes, and the begin and end of a batch update, are resent
// until acknowledged; the batch itself is one entry packed again until it has said everything, on a sequence
// space of its own.
//
// A tunnel's add and delete are one object whatever their TLV, so they merge; two adds or two deletes share a
// message. An egress OAM is matched by what its TLV carries of the LSP's key, for that is all an answer gives back.
#include "channels/gtpoami_codec.h"
#include "ha/server_smoothing.h"
#include "zok/dru.h"

using namespace gtpoami;

namespace {

// What an egress OAM's TLV says of its key, in the order the TLV types go.
int CompareEgressOam(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    // The TLV type is worked out from each key and compared first, so the order is 7, then 8, then
    // 13, and keys of different types never match. Past this point both keys have the same type,
    // which lets the switch look at one of them and read the same members of both.
    const uint16_t typeA = TNQ_GtpoamEgressOamTlvType(a);
    const uint16_t typeB = TNQ_GtpoamEgressOamTlvType(b);
    if (typeA != typeB) return CompareValues(typeA, typeB);
    switch (typeA) {
        // A static CR-LSP is matched by its name index alone; the VrId that its TLV also carries
        // plays no part.
        case TLV_GTPOAMI_TYPE_TELSP: return CompareValues(a.slsp.LspNameId, b.slsp.LspNameId);
        case TLV_GTPOAMI_TYPE_TTSI_V6:
            // The ingress address decides first, and the tunnel id is reached only when the two
            // addresses are equal.
            if (int order = CompareIpv6(a.ipv6.ingress, b.ipv6.ingress)) return order;
            return CompareValues(a.tunnelId, b.tunnelId);
        // Two IPv4 keys alike in extended tunnel id and tunnel id count as one egress OAM,
        // whatever else the keys hold.
        default: return CompareInOrder(a.ipv4.extTunnelId, b.ipv4.extTunnelId, a.tunnelId, b.tunnelId);
    }
}

int TNQ_MmgrGtpoamiCompare(const GtpoamiEntry& a, const GtpoamiEntry& b) {
    // Kinds are compared before anything is cast: the downcasts below are valid only because both
    // entries are then known to be of the kind that the switch names.
    if (a.uiKind != b.uiKind) return CompareValues(Raw(a.uiKind), Raw(b.uiKind));
    switch (a.uiKind) {
        // An answer never equals another answer, not even one with the same transaction number, so
        // two requests that arrive close together each keep their own answer in the queue.
        case EntryKind::Answer: return 1;
        // The operation word is not seen here, so a tunnel's add and its later delete compare
        // equal; what becomes of the pair is left to the merge callback.
        case EntryKind::Session: return CompareValues(a.uiNumber, b.uiNumber);
        case EntryKind::EgressOam:
            return CompareEgressOam(static_cast<const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S&>(a).key,
                                    static_cast<const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S&>(b).key);
        // Control entries are all equal to each other, and so are batch entries. A begin and an
        // end are told apart in the merge callback, by their operation words.
        default: return 0;
    }
}

bool IsAddOrDelete(uint16_t msgType) { return msgType == MSG_GTPOAMI_TYPE_ADD || msgType == MSG_GTPOAMI_TYPE_DELETE; }

// Decides by operation words alone and reads neither entry. A delete 0x00030004 queued behind an
// add 0x00020006 of the same tunnel replaces it, since their message types differ but both are add
// or delete. A batch end behind a batch begin passes neither test, so both stay queued and the
// pair reaches GTPOAM whole.
Merge TNQ_MmgrGtpoamiMsgMerge(uint32_t newOper, GtpoamiEntry&, uint32_t oldOper, GtpoamiEntry&, TNQ_LOCAL_S& ctx) {
    Merge merge = Merge::KeepBoth;
    const uint16_t now = OperMsgType(newOper);
    const uint16_t before = OperMsgType(oldOper);
    if (newOper == oldOper) {
        TNQ_INFO(ctx, "The gtpoami msg type are the same, merge the prev msg[uiOper = %d]", newOper);
        merge = Merge::KeepNewer;
    } else if (IsAddOrDelete(now) && IsAddOrDelete(before) && now != before) {
        merge = Merge::KeepNewer;
    }
    TNQ_INFO(ctx, "The msg need to be %s, [uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x].",
             merge == Merge::KeepNewer ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

// What is reported is the entry's own number, not a sequence number of the channel. There is
// always one to give, so the result is never empty, though it may be 0.
std::optional<uint32_t> TNQ_MmgrGtpoamiGetSn(uint32_t oper, const GtpoamiEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", entry.uiNumber, oper);
    return entry.uiNumber;
}

Result TNQ_MmgrGtpoamiPackMsg(Channel channel, uint32_t oper, GtpoamiEntry& entry, uint32_t number, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, number, out);
    // The result starts as a refusal, so a message type without a case below is reported and not
    // sent.
    Result result = TNQ_ERR_CANNOT_PACK;
    switch (pack.usMsgType) {
        case MSG_GTPOAMI_TYPE_COLLECT: result = TNQ_PackGtpoamiMsgCollectAck(pack, out, ctx); break;
        case MSG_GTPOAMI_TYPE_ADD:
        // The entry goes on as its base type because both tunnel sessions and egress OAMs arrive
        // here: 0x00020004 and 0x00020007 are both adds.
        case MSG_GTPOAMI_TYPE_DELETE: result = TNQ_PackGtpoamiMsgSession(pack, entry, out, ctx); break;
        case MSG_GTPOAMI_TYPE_NOTIFY: result = TNQ_PackGtpoamiMsgNotify(channel, pack, out, ctx); break;
        case MSG_GTPOAMI_TYPE_SMOOTH_REQUEST: result = TNQ_PackGtpoamiMsgSmoothReqAck(pack, out, ctx); break;
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN:
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE_END: result = TNQ_PackGtpoamiMsgSmooth(channel, pack, out, ctx); break;
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE:
            // The cast relies on the sender having queued this operation with a
            // TNQ_GTPOAM_SMOOTH_ENTRY_S. The packer writes its cursors and phase back into that
            // entry, which is why it is passed by non-const reference.
            result = TNQ_PackGtpoamiMsgSmoothData(pack, static_cast<TNQ_GTPOAM_SMOOTH_ENTRY_S&>(entry), out, ctx);
            break;
        default:
            TNQ_GTPOAMI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ unknow msg type, [usMsgType = 0x%x]",
                              unsigned{pack.usMsgType});
            break;
    }
    // For the batch, "failed" is also logged when there was merely nothing to send:
    // TNQ_ERR_NO_ROOM while it goes on and TNQ_PACK_PASS_OVER at its end.
    TNQ_INFO(ctx, "TNQ pack gtpoami msg %s, [usMsgType = 0x%x], [usTlvType = 0x%x], [uiRet = %d].",
             result == TNQ_OK ? "success" : "failed", unsigned{pack.usMsgType}, unsigned{pack.usTlvType}, result);
    return result;
}

Result TNQ_MmgrGtpoamiPackTlv(Channel, uint32_t oper, GtpoamiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The sequence number is given as 0 because it belongs in the message header, which the
    // message packer has already dealt with.
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, 0, out);
    Result result = TNQ_ERR_CANNOT_PACK;
    // Egress OAMs must be picked out before the message type is looked at. Operation 0x00030007 is
    // a delete too, and in the next branch its entry would be cast to a session, whose
    // uiSLspNameId would then be read out of the LSP key.
    if (IsEgressOamTlv(pack.usTlvType) &&
        (IsAddOrDelete(pack.usMsgType) || pack.usMsgType == MSG_GTPOAMI_TYPE_BATCH_UPDATE)) {
        result = TNQ_PackGtpoamiTlvEgressOam(pack, static_cast<TNQ_GTPOAM_EGRESS_OAM_ENTRY_S&>(entry), out, ctx);
    } else if (pack.usMsgType == MSG_GTPOAMI_TYPE_DELETE) {
        result = TNQ_PackGtpoamiTlvDelTnlSession(pack, static_cast<TNQ_GTPOAM_SESSION_ENTRY_S&>(entry), out, ctx);
    } else if (pack.usMsgType == MSG_GTPOAMI_TYPE_ADD || pack.usMsgType == MSG_GTPOAMI_TYPE_BATCH_UPDATE) {
        result = TNQ_PackGtpoamiTlvAddTnlSession(pack, static_cast<TNQ_GTPOAM_SESSION_ENTRY_S&>(entry), out, ctx);
    } else {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ unknow tlv type, [usTlvType = 0x%x]",
                          unsigned{pack.usTlvType});
    }
    TNQ_INFO(ctx, "TNQ pack gtpoami tlv %s, [uiRet = %d].", result == TNQ_OK ? "success" : "failed", result);
    return result;
}

// A delete never joins an add, nor an add a delete.
Verdict TNQ_MmgrGtpoamiIsNeedPackTlv(uint32_t nextOper, const GtpoamiEntry&, uint32_t firstOper, const GtpoamiEntry&,
                                     TNQ_LOCAL_S&) {
    // The TLV types are not compared, so sessions and egress OAMs can share a message: behind a
    // first 0x00020004, an entry under 0x00020007 joins and one under 0x00030004 does not. Message
    // types other than add and delete take no further entries.
    const uint16_t msgType = OperMsgType(firstOper);
    return YesIf(IsAddOrDelete(msgType) && msgType == OperMsgType(nextOper));
}

Resend TNQ_MmgrGtpoamiIsNeedResend(Channel, uint32_t oper, GtpoamiEntry& entry, TNQ_LOCAL_S& ctx) {
    Resend resend = Resend::Never;
    switch (OperMsgType(oper)) {
        case MSG_GTPOAMI_TYPE_ADD:
        case MSG_GTPOAMI_TYPE_DELETE:
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN:
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE_END: resend = Resend::UntilAnswered; break;
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE:
            // The flag is read and cleared in one step, so it is good for one more pack. Unless
            // that pack sets it again, the next call gives Resend::Never and the batch entry is
            // finished.
            if (std::exchange(static_cast<TNQ_GTPOAM_SMOOTH_ENTRY_S&>(entry).ucPackAgain, false)) {
                const bool verifying = ctx.peers.gtpoam.ucProcState == SmoothReason::Verification;
                resend = verifying ? Resend::PackAgainVerifying : Resend::PackAgain;
            }
            break;
        default: break;
    }
    // "do not" is printed for a batch that is to be packed again as well; the raw value at the end
    // tells the cases apart.
    TNQ_INFO(ctx, "This gtpoami msg %s need to be resend,[usMsgType = %d],S, [uiRet = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", OperMsgType(oper), Raw(resend));
    return resend;
}

// The operation word settles the space and the entry is not touched, so its pointer may be null. A
// batch's begin and end go in kSpace beside the adds and deletes; only the data between them uses
// kBatchSpace.
std::optional<uint16_t> TNQ_MmgrGtpoamiGetSeqType(uint32_t oper, const GtpoamiEntry*, TNQ_LOCAL_S&) {
    return OperMsgType(oper) == MSG_GTPOAMI_TYPE_BATCH_UPDATE ? kBatchSpace : kSpace;
}

// Both spaces are created with QWIXT_SPACE_NO_KEEPALIVE, so there is no keepalive to build. A
// sequence error and a request to print an entry likewise do nothing on this channel.
void TNQ_MmgrGtpoamiSendKeepalive(Channel, uint16_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrGtpoamiSendSnErr(Channel, uint16_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrGtpoamiPrintUserData(uint32_t, const GtpoamiEntry&, TNQ_LOCAL_S&) {}

Verdict TNQ_MmgrGtpoamiIsRsp(uint32_t oper, const GtpoamiEntry&, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    // These three types are what TNQ sends in reply to GTPOAM, and the resend callback gives
    // Resend::Never for each of them.
    const bool isAnswer = msgType == MSG_GTPOAMI_TYPE_COLLECT || msgType == MSG_GTPOAMI_TYPE_NOTIFY ||
                          msgType == MSG_GTPOAMI_TYPE_SMOOTH_REQUEST;
    TNQ_INFO(ctx, "This gtpoam msg is %s msg[usMsgType = %d], [uiRet = %d]", isAnswer ? "rsp" : "not rsp", msgType,
             isAnswer ? QWIXT_OK : QWIXT_NO);
    return YesIf(isAnswer);
}

// The message stays queued however often it has gone.
void TNQ_GtpoamiMsgExceedResendCountProc(Channel channel, uint32_t, const GtpoamiEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The gtpoami msg has been resent %u times.", QWIXT_GetResendTimesByUserData(channel, &entry));
}

void TNQ_MmgrGtpoamiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("GTPOAM", value, ctx); }

// The table is a template argument of TNQ_CreateChannel, so it must stay constexpr, and its
// designated initializers must follow the member order of ChannelCallbacks.
constexpr ChannelCallbacks<GtpoamiEntry> kCallbacks{
    .compare = TNQ_MmgrGtpoamiCompare,
    .merge = TNQ_MmgrGtpoamiMsgMerge,
    .getSn = TNQ_MmgrGtpoamiGetSn,
    .packMsg = TNQ_MmgrGtpoamiPackMsg,
    .packTlv = TNQ_MmgrGtpoamiPackTlv,
    .needPackTlv = TNQ_MmgrGtpoamiIsNeedPackTlv,
    .needResend = TNQ_MmgrGtpoamiIsNeedResend,
    .seqType = TNQ_MmgrGtpoamiGetSeqType,
    .keepalive = TNQ_MmgrGtpoamiSendKeepalive,
    .snError = TNQ_MmgrGtpoamiSendSnErr,
    .isResponse = TNQ_MmgrGtpoamiIsRsp,
    .printEntry = TNQ_MmgrGtpoamiPrintUserData,
    .exceedResend = TNQ_GtpoamiMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrGtpoamiPrintTestInfo,
};

}  // namespace

// Every path returns TNQ_OK, so a caller learns whether there is a channel from gtpoam.gtpoami and
// not from the result. The peer's pid has to be set beforehand, as the channel is created for it.
Result TNQ_CreateGtpoamiMmgrInst(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    // A second call keeps the existing channel, and with it whatever is queued there.
    if (gtpoam.gtpoami) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The GTPOAMI pMmgr instance exist");
        return TNQ_OK;
    }
    gtpoam.gtpoami = TNQ_CreateChannel<kCallbacks>(
        {.peerId = gtpoam.pid,
         .interface = Interface::Gtpoami,
         .spaces = {{{kBatchSpace, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE}, {kSpace, QWIXT_SPACE_NO_KEEPALIVE}}}},
        ctx);
    if (!gtpoam.gtpoami) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create GTPOAMI mmgr instance failed");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Create GTPOAMI mmgr instance success");
    // Creating the channel does not make the peer reachable: it starts as unavailable.
    QWIXT_SetPeerStatus(gtpoam.gtpoami, QWIXT_PEER_UNAVAILABLE);
    return TNQ_OK;
}
