// The reliable channel to the tunnel agent. Only control messages are answered and repeated. The updates and the
// smoothing data of each class have a numbering of their own, in which the agent sees a loss, if only at the next
// keepalive, and then asks for everything again.
#include "resource/tunnel_agent_codec.h"
#include "store/session.h"
#include "tnq/memory.h"

using namespace tnlmi;

namespace {

bool IsTunnel(const Entry& entry) {
    return entry.kind == Kind::P2pTunnel || entry.kind == Kind::P2mpTunnel || entry.kind == Kind::SrhTunnel;
}

// The casts in these three helpers are unchecked, so the caller must know the entry's kind or
// operation first: a tunnel kind for the key, Control, NotifyAnswer or Smoothing for the pass, a
// delete for the FtId.
const TNQ_TUNNEL_KEY_S& KeyOf(const Entry& entry) { return static_cast<const TunnelEntry&>(entry).key; }
const TnlmPass& PassOf(const Entry& entry) { return static_cast<const PassEntry&>(entry).pass; }
uint32_t FtIdOf(const Entry& entry) { return static_cast<const DeleteEntry&>(entry).FTunnelId; }

// Zero means that two entries stand for the same thing. The operation and the FtId play no part,
// so an update and a delete of one tunnel compare as equal, and it is left to the merge to tell
// them apart.
int TNQ_TnlmMmgrCompare(const Entry& a, const Entry& b) {
    if (int order = CompareInOrder(a.kind, b.kind)) return order;
    switch (a.kind) {
        case Kind::Control:
        case Kind::NotifyAnswer:
        case Kind::Smoothing:
            return CompareInOrder(PassOf(a).classId, PassOf(b).classId, PassOf(a).family, PassOf(b).family);
        // A keepalive carries nothing but its kind, so two of the same kind are equal.
        case Kind::P2pNull:
        case Kind::P2mpNull: return 0;
        case Kind::P2pTunnel:
        case Kind::P2mpTunnel:
        case Kind::SrhTunnel: return TNQ_CompareTunnelKey(KeyOf(a), KeyOf(b));
    }
    // Reached only by a kind that the switch does not list. The nonzero result keeps such an entry
    // from passing for a duplicate of another.
    TNQ_REPORT_FAULT();
    return 1;
}

// Decides what becomes of an older entry when a newer one for the same thing arrives. An update
// followed by a delete leaves only the delete. A delete followed by an update leaves both, because
// the update names only the tunnel's present FtId and would not withdraw the earlier one.
Merge TNQ_TnlmMergeCallBack(uint32_t newOper, Entry& newer, uint32_t oldOper, Entry& older, TNQ_LOCAL_S& ctx) {
    if (newOper == oldOper) {
        // A tunnel that was made again has a new FtId, and the agent knows it by that alone.
        if (newOper == kOperDelete && FtIdOf(newer) != FtIdOf(older)) return Merge::KeepBoth;
        TNQ_INFO(ctx, "Merge for send %s msg, same opertypr[usMsgType = 0x%x], [usTlvType = 0x%x]", "TNLM",
                 OperMsgType(newOper), OperTlvType(newOper));
        return Merge::KeepNewer;
    }
    // From here on the operations differ, so a newer delete means that the older entry is
    // something else, which the delete makes pointless.
    if (newOper != kOperDelete) return Merge::KeepBoth;
    TNQ_INFO(ctx, "Merge for delete tunnel msg.");
    TNQ_INFO(ctx, "Merge for send %s msg, del->update[usMsgType = 0x%x], [usTlvType = 0x%x]", "TNLM",
             OperMsgType(oldOper), OperTlvType(oldOper));
    return Merge::KeepNewer;
}

// Only an update can carry an egress tunnel of its own. The exchange clears the pointer while
// handing it to the deleter, so the entry never refers to a tunnel that is gone.
void TNQ_TnlmMmgrMsgFreeProc(uint32_t oper, Entry& entry, TNQ_LOCAL_S& ctx) {
    if (IsUpdateOper(oper))
        EgressTunnelDeleter{&ctx}(std::exchange(static_cast<UpdateEntry&>(entry).egressTunnel, nullptr));
}

// Must name only operations whose entry is an AnswerEntry, since the number of the answer is read
// through that type.
Verdict TNQ_TnlmIsRspMsg(uint32_t oper, const Entry&, TNQ_LOCAL_S&) {
    return YesIf(oper == kOperCollectAnswer || oper == kOperSmoothAnswer || oper == kOperVerifyAnswer ||
                 oper == kOperNotifyAnswer);
}

// An answer goes out under the transaction number stored in its entry. Other operations have none
// to give.
std::optional<uint32_t> TNQ_TnlmGetRspMsgSnCallBack(uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(TNQ_TnlmIsRspMsg(oper, entry, ctx) == Verdict::Yes)) return std::nullopt;
    return static_cast<const AnswerEntry&>(entry).transNum;
}

// The entry may be null for requests and smoothing data, where the operation alone decides. An
// update needs it, because its space depends on the class that the entry's kind stands for.
std::optional<uint16_t> TNQ_TnlmGetMsgSeqTypeCallBack(uint32_t oper, const Entry* entry, TNQ_LOCAL_S&) {
    if (IsRequestOper(oper)) return TNLMI_SEQ_CONTROL;
    if (oper == kOperBatchP2p) return TNLMI_SEQ_P2P_BATCH;
    if (oper == kOperBatchP2mp) return TNLMI_SEQ_P2MP_BATCH;
    if (!TNQ_EXPECT(entry && OperMsgType(oper) == MSG_TNLMI_UPDATE)) return std::nullopt;
    return UpdateSpace(ClassOf(entry->kind));
}

// A message has one class and one family, but may mix updates and deletes.
Verdict TNQ_TnlmGetIsNeedPackTlvCallBack(uint32_t nextOper, const Entry& next, uint32_t firstOper, const Entry& first,
                                         TNQ_LOCAL_S& ctx) {
    // The order of the tests matters: the keys may be read only once both entries are known to be
    // tunnels. The kind settles the class and the key type the family, so a P2pTunnel with an Ipv6
    // key never joins one whose key is of another type.
    if (!IsTunnel(first) || next.kind != first.kind || KeyOf(next).type != KeyOf(first).type) return Verdict::No;
    TNQ_INFO(ctx,
             "Tnlmi msg need packet tlv: [PrevMsgType = 0x%x], [NextMsgType = 0x%x],[PrevBusinessType = 0x%x], "
             "[NextBusinessType = 0x%x]",
             OperMsgType(firstOper), OperMsgType(nextOper), Raw(first.kind), Raw(next.kind));
    return Verdict::Yes;
}

// The packer sets the flag again each time, for as long as it has more to send.
Resend ContinuePass(SmoothEntry& batch, const TNQ_COMP_INFO_S& tnlm) {
    // Reads the flag and clears it in one step. If the packer does not set it again, the next call
    // finds false and the pass ends.
    if (!std::exchange(batch.ongoing, false)) return Resend::Never;
    const bool verifying =
        tnlm.ucProcState == SmoothReason::Verification || tnlm.ucProcP2mpState == SmoothReason::Verification;
    return verifying ? Resend::PackAgainVerifying : Resend::PackAgain;
}

// Says what happens to an entry once it has been sent. Requests repeat until they are answered, a
// pass is packed again for its next portion, and everything else goes out once.
Resend TNQ_TnlmMsgIsNeedResendCallBack(Channel channel, uint32_t oper, Entry& entry, TNQ_LOCAL_S& ctx) {
    if (channel != ctx.peers.tnlm.channel) {
        TNQ_ERROR(ctx, "The pMmgr is error, when send tnlmi msg, [uiOper = 0x%x]", oper);
        return Resend::Never;
    }
    Resend resend = IsRequestOper(oper) ? Resend::UntilAnswered : Resend::Never;
    // Replaces the value chosen from the operation, since a pass continues because it has more
    // data and not because an answer is outstanding.
    if (entry.kind == Kind::Smoothing) resend = ContinuePass(static_cast<SmoothEntry&>(entry), ctx.peers.tnlm);
    TNQ_INFO(ctx, "The tnlmi msg need resend flag [uiRet = %d], [uiOper = 0x%x]", Raw(resend), oper);
    return resend;
}

// Serves just the two update spaces, the same ones that the channel settings mark
// QWIXT_SPACE_SENT. Marking another space there needs a kind and a branch here as well.
void TNQ_MmgrSendTnlmKeepaliveNullMsg(Channel channel, uint16_t space, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(space == TNLMI_SEQ_P2P_UPDATE || space == TNLMI_SEQ_P2MP_UPDATE)) return;
    TNQ_INFO(ctx, "Send null msg to %s.", "TNLM");
    const Entry keepalive{space == TNLMI_SEQ_P2P_UPDATE ? Kind::P2pNull : Kind::P2mpNull};
    TNQ_QueueForTnlm(channel, kOperKeepalive, keepalive, QWIXT_URGENT, "TNLM null", ctx);
}

void TNQ_MmgrSendTnlmNotifyEventMsg(Channel, uint16_t, uint32_t, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq no need send notify msg to %s.", "TNLM");
}

// Only reports: the entry stays as it is. The address of the entry is the key under which its
// resends are counted, and a count exactly at the limit is not yet reported.
void TNQ_TnlmiMsgExceedResendCountProc(Channel channel, uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    if (resends > TNQ_TEN_MINUTES_OF_RESENDS && IsProducerOper(oper)) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

void TNQ_MmgrTnlmiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("Tnlm", value, ctx); }

// Passed as a template argument when the channel is created, so it must remain a compile-time
// constant. The hooks receive the base Entry and cast it down by kind or operation.
constexpr ChannelCallbacks<Entry> kCallbacks{
    .compare = TNQ_TnlmMmgrCompare,
    .merge = TNQ_TnlmMergeCallBack,
    .free = TNQ_TnlmMmgrMsgFreeProc,
    .getSn = TNQ_TnlmGetRspMsgSnCallBack,
    .packMsg = TNQ_TnlmPackMsgCallBack,
    .packTlv = TNQ_TnlmPackTlvCallBack,
    .needPackTlv = TNQ_TnlmGetIsNeedPackTlvCallBack,
    .needResend = TNQ_TnlmMsgIsNeedResendCallBack,
    .seqType = TNQ_TnlmGetMsgSeqTypeCallBack,
    .keepalive = TNQ_MmgrSendTnlmKeepaliveNullMsg,
    .snError = TNQ_MmgrSendTnlmNotifyEventMsg,
    .isResponse = TNQ_TnlmIsRspMsg,
    .exceedResend = TNQ_TnlmiMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrTnlmiPrintTestInfo,
};

// Every space that the sequence type callback can return has to be listed here. The peer's pid is
// read now, so it must be set before the channel is created.
ChannelSettings TNQ_InitMmgrTnlmInstance(const TNQ_COMP_INFO_S& tnlm) {
    return {.peerId = tnlm.pid,
            .interface = Interface::Tnlmi,
            .spaces = {{{TNLMI_SEQ_CONTROL, QWIXT_SPACE_NO_KEEPALIVE},
                        {TNLMI_SEQ_P2P_BATCH, QWIXT_SPACE_NO_KEEPALIVE},
                        {TNLMI_SEQ_P2P_UPDATE, QWIXT_SPACE_SENT},
                        {TNLMI_SEQ_P2MP_BATCH, QWIXT_SPACE_NO_KEEPALIVE},
                        {TNLMI_SEQ_P2MP_UPDATE, QWIXT_SPACE_SENT}}}};
}

}  // namespace

Result TNQ_CreateMmgrTnlmInstance(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& tnlm = ctx.peers.tnlm;
    // A second call keeps the existing channel and succeeds, though it leaves a note in the last
    // error.
    if (tnlm.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The tnlmi mmgr instance already exist.");
        return TNQ_OK;
    }
    tnlm.channel = TNQ_CreateChannel<kCallbacks>(TNQ_InitMmgrTnlmInstance(tnlm), ctx);
    // The channel is still null after a failure, so a later call gets past the check above and
    // tries again.
    if (!tnlm.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Qwixt create tnlm instance fail.");
        return TNQ_ERR;
    }
    QWIXT_SetPeerStatus(tnlm.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}
