// The reliable channel to the BFD agent. Session requests, and the begin and end of a batch update, are resent
// until answered; the batch itself is one entry that is packed again until it has said everything.
//
// A tunnel's slot is one session whatever LSP holds it, so that an add queued for the old LSP merges with the
// add for its successor. An add and a delete of one session merge too, unless a CRC add replaces an old XC
// index, or the two modes differ in what the agent must run.
//
// An add and a delete of one session that both go out tell the agent the session's latest state by their order.
// The earlier one is therefore not sent again once the later has gone, should its answer be lost: the agent
// would undo what it was told last, and nothing would tell it again.
#include "display/black_box.h"
#include "frame/health.h"
#include "frame/health_timers.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "zok/dru.h"

using namespace bfdi;

namespace {

// Supplies the callbacks that the generic channel is built from, and creates that channel for the
// BFD agent. Compare and merge decide which queued requests fold into one; the pack callbacks turn
// an entry into a message, or into a further TLV of a message of the same type; the resend
// callback decides what happens to it afterwards. Two flags on the entries tie these steps
// together. Packing a session request sets superseded on its opposites, and a later pack of those
// is refused. The batch packer sets ucOnGoing, and the resend callback reads and clears it.
const TNQ_BFD_SESSION_ENTRY_S& Session(const BfdiEntry& entry) {
    return static_cast<const TNQ_BFD_SESSION_ENTRY_S&>(entry);
}

// The kind is compared first, so the session fields are read only when both entries are of the
// same session kind. The key of a TE LSP is its tunnel and primary flag, without the XC index,
// which is what lets a successor LSP in the same slot compare equal. A CRC session does have the
// XC index in its key. Kinds without a case, such as the batch, compare equal among themselves.
int TNQ_MmgrBfdiCompare(const BfdiEntry& a, const BfdiEntry& b) {
    if (a.uiKind != b.uiKind) return CompareValues(a.uiKind, b.uiKind);
    const auto& x = Session(a);
    const auto& y = Session(b);
    switch (a.uiKind) {
        // No two answers compare equal, so one is not taken for a repeat of another even if they
        // are alike.
        case EntryKind::Answer: return 1;
        case EntryKind::TeLsp:
            // The flag is compared as an unsigned byte, so a value of -1 would sort as 255, after
            // 0 and 1.
            return CompareInOrder(x.uiFtId, y.uiFtId, static_cast<uint8_t>(x.ucPrimaryFlag),
                                  static_cast<uint8_t>(y.ucPrimaryFlag));
        case EntryKind::Crc: return CompareInOrder(x.uiXcIndex, y.uiXcIndex, x.uiFtId, y.uiFtId);
        case EntryKind::P2mpTe:
        case EntryKind::Tunnel: return CompareValues(x.uiFtId, y.uiFtId);
        default: return 0;
    }
}

// Other mode bits may differ between an add and a delete without keeping the two apart.
constexpr uint8_t kModesThatMustAgree = TNQ_BFD_MODE_ONE_ARM | TNQ_BFD_MODE_SEAMLESS | TNQ_BFD_MODE_CRC_FLAG;

}  // namespace

// Both requests have to go out only when each has the SESSION bit and they differ in a bit of
// kModesThatMustAgree. For example, SESSION with ONE_ARM followed by SESSION alone leaves ONE_ARM
// in the XOR, and the previous SESSION bit makes the MergeIf condition false. If either request
// lacks SESSION, the newer one replaces the older.
Merge TNQ_IsBfdModeEnable(const TNQ_BFD_SESSION_ENTRY_S& current, const TNQ_BFD_SESSION_ENTRY_S& previous) {
    Merge result = Merge::KeepNewer;
    if ((current.ucMode & TNQ_BFD_MODE_SESSION) != 0) {
        result = MergeIf((previous.ucMode & TNQ_BFD_MODE_SESSION) == 0);
    }
    // Agreement in the masked bits overrides the result worked out above, so two SESSION requests
    // with the same modes still merge.
    if (((current.ucMode ^ previous.ucMode) & kModesThatMustAgree) == 0) return Merge::KeepNewer;
    return result;
}

namespace {

// Expects one add and one delete, in either order; newIsAdd alone tells which is which. KeepNewer
// means that the older entry gives way to the newer one.
Merge MergeAddAndDelete(uint32_t newOper, BfdiEntry& newer, uint32_t oldOper, BfdiEntry& older, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The tnqhai msg type is [uiOper = %d], merge the prev msg [uiOper = %d]", newOper, oldOper);
    const bool newIsAdd = OperMsgType(newOper) == MSG_BFDI_TYPE_ADD;
    const auto& add = Session(newIsAdd ? newer : older);
    // The old index is read from the add whichever of the two came later. A delete queued behind a
    // replacing add therefore does not swallow it, and the agent still hears of the replacement.
    if (add.uiOldXcIndex != 0) return Merge::KeepBoth;
    const Merge merge = TNQ_IsBfdModeEnable(Session(newer), Session(older));
    if (merge != Merge::KeepBoth) {
        // The black box notes the entry that disappears, which is the older one: a new add means
        // that a delete was merged away, and a new delete that an add was.
        TNQ_BfdiMsgOperRecordBlackbox(TNQ_BfdSessionEventOf(Session(older)),
                                      newIsAdd ? BfdiMsgOper::DelMerged : BfdiMsgOper::AddMerged, ctx);
    }
    return merge;
}

// Whatever matches neither branch keeps both entries. That includes two adds with different
// operation words, since the first test compares the whole word and the second needs one add and
// one delete.
Merge TNQ_MmgrBfdiMsgMerge(uint32_t newOper, BfdiEntry& newer, uint32_t oldOper, BfdiEntry& older, TNQ_LOCAL_S& ctx) {
    Merge merge = Merge::KeepBoth;
    const uint16_t now = OperMsgType(newOper);
    const uint16_t before = OperMsgType(oldOper);
    if (newOper == oldOper) {
        TNQ_INFO(ctx, "The tnqhai msg type are the same, merge the prev msg [uiOper = %d]", newOper);
        merge = Merge::KeepNewer;
    } else if ((now == MSG_BFDI_TYPE_ADD && before == MSG_BFDI_TYPE_DELETE) ||
               (now == MSG_BFDI_TYPE_DELETE && before == MSG_BFDI_TYPE_ADD)) {
        merge = MergeAddAndDelete(newOper, newer, oldOper, older, ctx);
    }
    TNQ_INFO(ctx, "The msg need to be %s, [uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x].",
             merge == Merge::KeepNewer ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

// This word is not unique: LSP and CRC requests carry their XC index, and the remaining session
// kinds all carry 0. For the batch it follows the tunnel cursor, so it can change from one pack to
// the next, and it is 0 once the tunnel pass has cleared the cursor.
uint32_t TransactionWord(const BfdiEntry& entry) {
    switch (entry.uiKind) {
        case EntryKind::TeLsp:
        case EntryKind::Crc: return Session(entry).uiXcIndex;
        case EntryKind::Batch: return Raw(static_cast<const TNQ_BFD_SMOOTH_ENTRY_S&>(entry).stTunnelCursor.type);
        default: return 0;
    }
}

// The optional is always filled, with 0 where the kind has no number of its own.
std::optional<uint32_t> TNQ_MmgrBfdiGetSn(uint32_t oper, const BfdiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t number = TransactionWord(entry);
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", number, oper);
    return number;
}

// Only the batch failure answer needs the entry, because what it sends back is held there. The
// cast relies on such an operation being queued with a BfdiBodyEntry and no other type.
Result PackNotifyAnswer(const TNQ_PACK_MSG_PARA_S& pack, BfdiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_BFDI_TYPE_NOTIFY_FULL:
        case TLV_BFDI_TYPE_NOTIFY_CRC_FULL: return TNQ_PackBfdiMsgNotifyFullAck(pack, out, ctx);
        case TLV_BFDI_TYPE_NOTIFY_SEQ: return TNQ_PackBfdiMsgNotifySeqAck(pack, out, ctx);
        case TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL:
            return TNQ_PackBfdiMsgBody(pack, static_cast<BfdiBodyEntry&>(entry), out, ctx);
        case TLV_BFDI_TYPE_NOTIFY_VERIFY_CANCEL: return TNQ_PackBfdiMsgVerifyCancelAck(pack, out, ctx);
        // Any other notify type writes nothing here and still counts as packed.
        default: return TNQ_OK;
    }
}

// Each pair stays within one session kind, so a TE LSP request never outdates a tunnel request. A
// new session kind needs its pair here, or its earlier requests would go on being resent after an
// opposite one.
constexpr std::pair<uint32_t, uint32_t> kOpposites[] = {
    {kOperAddTeLsp, kOperDelTeLsp},
    {kOperAddTunnel, kOperDelTunnel},
    {kOperAddCrc, kOperDelCrc},
    {kOperAddP2mpTe, kOperDelP2mpTe},
};

// Works in both directions, and gives nothing for operations that are not session requests, such
// as those of the batch.
std::optional<uint32_t> OppositeOf(uint32_t oper) {
    for (const auto& [add, del] : kOpposites) {
        if (oper == add) return del;
        if (oper == del) return add;
    }
    return std::nullopt;
}

// The session request that has just gone out outdates every opposite one of the same session sent before it.
// There may be more than one: two changes of a session's kind at once queue delete, add, delete, add, and the
// second delete merges with the first add only, so both deletes go out before the last add.
void SupersedeEarlierRequest(Channel channel, uint32_t oper, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    const std::optional<uint32_t> opposite = OppositeOf(oper);
    if (!opposite) return;
    for (void* data = QWIXT_GetUserData(channel, *opposite, &entry); data;
         data = QWIXT_GetNextUserData(channel, *opposite, &entry, data)) {
        auto* earlier = static_cast<TNQ_BFD_SESSION_ENTRY_S*>(data);
        // A resend packs the same request again and repeats this walk. Skipping the entries
        // already marked keeps the log to one line for each.
        if (earlier->superseded) continue;
        earlier->superseded = true;
        TNQ_INFO(ctx,
                 "The bfd session request is outdated by a later one, it is not resent.[uiOper = 0x%x], [uiFtId = %u]",
                 *opposite, earlier->uiFtId);
    }
}

// The flag is checked before anything is written and the opposites are marked only after a
// successful pack, so a request that was itself outdated can never outdate the newer one.
Result PackSession(Channel channel, uint32_t oper, const TNQ_PACK_MSG_PARA_S& pack, TNQ_BFD_SESSION_ENTRY_S& entry,
                   TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (entry.superseded) {
        TNQ_INFO(ctx, "The bfd session request was outdated by a later one, drop it.[uiOper = 0x%x], [uiFtId = %u]",
                 oper, entry.uiFtId);
        return TNQ_ERR_CANNOT_PACK;
    }
    const Result result = TNQ_PackBfdiMsgSession(pack, entry, out, ctx);
    // A pack that failed or ran out of room has told the agent nothing. The earlier request must
    // then stay valid, or the agent would be left without either.
    if (result == TNQ_OK && !out.Overflowed()) SupersedeEarlierRequest(channel, oper, entry, ctx);
    return result;
}

// The message type taken from the operation word decides which derived type the entry is cast to.
// An operation must therefore be queued with the entry type that its case expects. The result
// starts as TNQ_ERR_CANNOT_PACK, so an unknown type fails without writing.
Result TNQ_MmgrBfdiPackMsg(Channel channel, uint32_t oper, BfdiEntry& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, number, out);
    Result result = TNQ_ERR_CANNOT_PACK;
    switch (pack.usMsgType) {
        case MSG_BFDI_TYPE_COLLECT: result = TNQ_PackBfdiMsgCollectAck(pack, out, ctx); break;
        case MSG_BFDI_TYPE_ADD:
        case MSG_BFDI_TYPE_DELETE:
            result = PackSession(channel, oper, pack, static_cast<TNQ_BFD_SESSION_ENTRY_S&>(entry), out, ctx);
            break;
        case MSG_BFDI_TYPE_NOTIFY: result = PackNotifyAnswer(pack, entry, out, ctx); break;
        case MSG_BFDI_TYPE_SMOOTH_REQUEST:
        case MSG_BFDI_TYPE_VERIFICATION_REQUEST: result = TNQ_PackBfdiMsgSmoothReqAck(pack, out, ctx); break;
        case MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN:
        case MSG_BFDI_TYPE_BATCH_UPDATE_END: result = TNQ_PackBfdiMsgSmooth(channel, pack, out, ctx); break;
        case MSG_BFDI_TYPE_BATCH_UPDATE:
            result = TNQ_PackBfdiMsgSmoothData(pack, static_cast<TNQ_BFD_SMOOTH_ENTRY_S&>(entry), out, ctx);
            break;
        default:
            TNQ_BFDI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ unknow msg type, [usMsgType = 0x%x]",
                           pack.usMsgType);
            break;
    }
    TNQ_INFO(ctx, "TNQ pack bfdi msg %s, [usMsgType = %x, uiRet = %d].", result == TNQ_OK ? "success" : "failed",
             pack.usMsgType, result);
    return result;
}

// Writes one more session into a message that another entry has opened. Only the session's own TLV
// is produced, so the transaction number is passed as 0.
Result TNQ_MmgrBfdiPackTlv(Channel channel, uint32_t oper, BfdiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, 0, out);
    Result result = TNQ_ERR_CANNOT_PACK;
    // The cast is made before the message type is known, but the fields matter only in the add and
    // delete branches, where the entry is a session.
    const auto& session = static_cast<const TNQ_BFD_SESSION_ENTRY_S&>(entry);
    if (pack.usMsgType == MSG_BFDI_TYPE_ADD) {
        switch (pack.usTlvType) {
            case TLV_BFDI_TYPE_ADD_CRC: result = TNQ_PackBfdiTlvAddCrcSession(pack, session, out, ctx); break;
            case TLV_BFDI_TYPE_ADD_P2MP_TE: result = TNQ_PackBfdiTlvAddP2mpTeSession(pack, session, out, ctx); break;
            case TLV_BFDI_TYPE_ADD_TUNNEL: result = TNQ_PackBfdiTlvAddTunnelSession(pack, session, out, ctx); break;
            // The TE LSP is the default, here and in the delete branch, so a TLV type without its
            // own case is packed as a TE LSP session.
            default: result = TNQ_PackBfdiTlvAddSession(pack, session, out, ctx); break;
        }
    } else if (pack.usMsgType == MSG_BFDI_TYPE_DELETE) {
        switch (pack.usTlvType) {
            case TLV_BFDI_TYPE_CRC_KEY: result = TNQ_PackBfdiTlvDelCrcSession(pack, session, out, ctx); break;
            case TLV_BFDI_TYPE_P2MP_TE_KEY: result = TNQ_PackBfdiTlvDelP2mpTeSession(pack, session, out, ctx); break;
            case TLV_BFDI_TYPE_TUNNEL_KEY: result = TNQ_PackBfdiTlvDelTunnelSession(pack, session, out, ctx); break;
            default: result = TNQ_PackBfdiTlvDelSession(pack, session, out, ctx); break;
        }
    } else {
        TNQ_BFDI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ unknow tlv type, [usTlvType = 0x%x]",
                       pack.usMsgType);
    }
    // An appended request tells the agent as much as one with a message of its own, so it outdates
    // its opposites under the same condition as in PackSession.
    if (result == TNQ_OK && !out.Overflowed()) SupersedeEarlierRequest(channel, oper, session, ctx);
    TNQ_INFO(ctx, "TNQ pack bfdi tlv %s, [uiRet = %d].", result == TNQ_OK ? "success" : "failed", result);
    return result;
}

// Only the message types have to agree, not the session kinds: a tunnel add may follow a TE LSP
// add in one message, but a delete may not, as the header states one type for the whole message.
// Batch messages and answers are never combined.
Verdict TNQ_MmgrBfdiIsNeedPackTlv(uint32_t nextOper, const BfdiEntry&, uint32_t firstOper, const BfdiEntry&,
                                  TNQ_LOCAL_S&) {
    const uint16_t msgType = OperMsgType(firstOper);
    return YesIf(msgType == OperMsgType(nextOper) && (msgType == MSG_BFDI_TYPE_ADD || msgType == MSG_BFDI_TYPE_DELETE));
}

// The batch is packed again rather than resent, since each pack carries on from the entry's
// cursors. A type without a case is sent once.
Resend TNQ_MmgrBfdiIsNeedResend(Channel, uint32_t oper, BfdiEntry& entry, TNQ_LOCAL_S& ctx) {
    Resend resend = Resend::Never;
    switch (OperMsgType(oper)) {
        case MSG_BFDI_TYPE_ADD:
        case MSG_BFDI_TYPE_DELETE:
        case MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN:
        case MSG_BFDI_TYPE_BATCH_UPDATE_END: resend = Resend::UntilAnswered; break;
        case MSG_BFDI_TYPE_BATCH_UPDATE:
            // The flag is read and cleared in one step, so every further round needs a pack that
            // has set it anew. Without the clearing, a finished batch would be packed for ever.
            if (std::exchange(static_cast<TNQ_BFD_SMOOTH_ENTRY_S&>(entry).ucOnGoing, false)) {
                const bool verifying = ctx.peers.gfd.ucProcState == SmoothReason::Verification;
                resend = verifying ? Resend::PackAgainVerifying : Resend::PackAgain;
            }
            break;
        default: break;
    }
    TNQ_INFO(ctx, "This bfdi msg %s need to be resend,[usMsgType = %d],S, [uiRet = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", OperMsgType(oper), Raw(resend));
    return resend;
}

// The batch data is numbered in a space of its own, apart from the requests that wait for answers.
// Both spaces are declared when the channel is created.
std::optional<uint16_t> TNQ_MmgrBfdiGetSeqType(uint32_t oper, const BfdiEntry*, TNQ_LOCAL_S&) {
    return OperMsgType(oper) == MSG_BFDI_TYPE_BATCH_UPDATE ? kBatchSpace : kSpace;
}

// Nothing is written for a keepalive; both spaces are opened with QWIXT_SPACE_NO_KEEPALIVE.
void TNQ_MmgrBfdiSendKeepalive(Channel, uint16_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrBfdiSendSnErr(Channel, uint16_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrBfdiPrintUserData(uint32_t, const BfdiEntry&, TNQ_LOCAL_S&) {}

// These four types are the ones that TNQ sends in reply to the agent; the session and batch
// messages are its own requests.
Verdict TNQ_MmgrBfdiIsRsp(uint32_t oper, const BfdiEntry&, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    const bool isAnswer = msgType == MSG_BFDI_TYPE_COLLECT || msgType == MSG_BFDI_TYPE_NOTIFY ||
                          msgType == MSG_BFDI_TYPE_SMOOTH_REQUEST || msgType == MSG_BFDI_TYPE_VERIFICATION_REQUEST;
    TNQ_INFO(ctx, "This bfd msg is %s msg[usMsgType = %d], [uiRet = %d]", isAnswer ? "rsp" : "not rsp", msgType,
             isAnswer ? QWIXT_OK : QWIXT_NO);
    return YesIf(isAnswer);
}

// Reported once, at the fifth resend.
constexpr uint32_t kResendsToReport = 5;

void TNQ_BfdiMsgExceedResendCountProc(Channel channel, uint32_t, const BfdiEntry& entry, TNQ_LOCAL_S& ctx) {
    // The test is for equality, so the fourth resend and the sixth are silent and a long outage
    // gives one report for each entry.
    if (QWIXT_GetResendTimesByUserData(channel, &entry) != kResendsToReport) return;
    TNQ_StoreTavuHealthErrorInfo(HealthCode::ResendWithBfd,
                                 "The number of retransmissions to the BFD component reached a specified upper limit.",
                                 ctx);
}

// Only a change of state has an effect. A second "on" would otherwise restart the period and lose
// the time already run, and an "off" without an "on" would add a period that never began.
void TNQ_MmgrBfdiFlowCtrl(Channel channel, bool on, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ MMGR Bfdi Flow Ctrl : New Flow Ctrl Msg[%u]", on ? 1u : 0u);
    GfdPeer& bfd = ctx.peers.gfd;
    if (channel != bfd.bfdi) {
        TNQ_INFO(ctx, "TNQ MMGR Bfdi Flow Ctrl : The MMGR Instance Not Same");
        return;
    }
    TNQ_INFO(ctx, "TNQ MMGR Bfdi Flow Ctrl : BFD Instance PID[0x%x] CID[0x%x] Flow Ctrl State[%u]", bfd.pid, bfd.cid,
             Raw(bfd.ucFlowCtrlState));
    if (on && bfd.ucFlowCtrlState != FlowCtrlState::On) {
        bfd.ucFlowCtrlState = FlowCtrlState::On;
        TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::BfdLog, bfd.pid, ctx);
        bfd.uiFlowCtrlBeginTime = TNQ_FlowCtrlSeconds();
        TNQ_StartTavuHealthFCSTimer(FlowCtrlKind::BfdSampling, bfd.pid, ctx);
    } else if (!on && bfd.ucFlowCtrlState == FlowCtrlState::On) {
        bfd.ucFlowCtrlState = FlowCtrlState::Released;
        TNQ_StopTavuHealthFlowCtrlLogTimer(FlowCtrlKind::BfdLog, bfd.pid, ctx);
        // Adds this period to the running total: on at second 100 and off at second 130 adds 30.
        // The begin time must still be set here, so it is cleared afterwards.
        bfd.uiFlowCtrlTotalTime += TNQ_FlowCtrlSeconds() - bfd.uiFlowCtrlBeginTime;
        bfd.uiFlowCtrlBeginTime = 0;
    }
}

void TNQ_MmgrBfdiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("BFD", value, ctx); }

// The table is constexpr because it is passed to TNQ_CreateChannel as a template argument.
constexpr ChannelCallbacks<BfdiEntry> kCallbacks{
    .compare = TNQ_MmgrBfdiCompare,
    .merge = TNQ_MmgrBfdiMsgMerge,
    .getSn = TNQ_MmgrBfdiGetSn,
    .packMsg = TNQ_MmgrBfdiPackMsg,
    .packTlv = TNQ_MmgrBfdiPackTlv,
    .needPackTlv = TNQ_MmgrBfdiIsNeedPackTlv,
    .needResend = TNQ_MmgrBfdiIsNeedResend,
    .seqType = TNQ_MmgrBfdiGetSeqType,
    .keepalive = TNQ_MmgrBfdiSendKeepalive,
    .snError = TNQ_MmgrBfdiSendSnErr,
    .isResponse = TNQ_MmgrBfdiIsRsp,
    .printEntry = TNQ_MmgrBfdiPrintUserData,
    .exceedResend = TNQ_BfdiMsgExceedResendCountProc,
    .flowCtrl = TNQ_MmgrBfdiFlowCtrl,
    .printTestInfo = TNQ_MmgrBfdiPrintTestInfo,
};

}  // namespace

Result TNQ_CreateBfdiMmgrInst(GfdPeer& bfd, TNQ_LOCAL_S& ctx) {
    if (bfd.bfdi) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The bfdi pMmgr instance exist");
        return TNQ_OK;
    }
    bfd.bfdi = TNQ_CreateChannel<kCallbacks>(
        {.peerId = bfd.pid,
         .interface = Interface::Bfdi,
         .spaces = {{{kBatchSpace, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE}, {kSpace, QWIXT_SPACE_NO_KEEPALIVE}}}},
        ctx);
    if (!bfd.bfdi) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create bfdi mmgr instance failed");
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Create bfdi mmgr instance success");
    // A new channel starts with its peer marked unavailable, and nothing in this function changes
    // that.
    QWIXT_SetPeerStatus(bfd.bfdi, QWIXT_PEER_UNAVAILABLE);
    return TNQ_OK;
}
