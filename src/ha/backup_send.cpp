// The senders of the backup. None encodes anything: each queues the key of its object, and the object is
// read when its turn comes. Control messages and answers are urgent, and overtake the data that waits.
#include "ha/backup_send.h"

#include "frame/health_timers.h"
#include "frame/timers.h"
#include "ha/backup_channel.h"
#include "ha/backup_tlvs.h"
#include "ha/master.h"
#include "liveness/bfd.h"

namespace {

// What the socket machines take for a failure.
constexpr Result kSocketNotBackedUp = 1;

// Read from the partner record at each call, so a sender uses the channel that the record holds at
// that moment.
Channel HaChannel(const TNQ_LOCAL_S& ctx) { return ctx.peers.partner.channel; }

template <class Entry>
Entry* NewEntry(HaiKind kind, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The operation goes into the report alone; the caller passes it to the channel again when it
    // queues the entry.
    auto* entry = TNQ_NewHaiEntry<Entry>(HaChannel(ctx), kind, ctx);
    if (!entry) TNQ_HAI_ERROR(ctx, ErrorType::AllocEntry, "Alloc user data failed(uiOper:0x%x)", oper);
    return entry;
}

// `what` names the message for the report. An entry that could not be made has been reported already.
Result QueueOn(Channel channel, HaiEntry* entry, uint32_t oper, QWIXT_URGENCY_E urgency, const char* what,
               TNQ_LOCAL_S& ctx) {
    // This check lets callers hand over the result of an entry maker unchecked, as long as they
    // have no fields of their own to fill in first.
    if (!entry) return TNQ_ERR;
    // The test is on the exact kind: RelLspAnswer and SyncLspAnswer entries are answers too, but
    // go without this flag. It is set before the send, while the entry is still in this function's
    // hands.
    if (entry->kind == HaiKind::Answer) QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    if (Result result = QWIXT_Send(channel, oper, entry, urgency); result != QWIXT_OK) {
        TNQ_HAI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for %s msg, [uiRet = 0x%x]", what, result);
    }
    // Reached after a refused send as well, so TNQ_ERR from here tells the caller that there was
    // no entry, not that the channel was busy or down.
    return TNQ_OK;
}

Result Queue(HaiEntry* entry, uint32_t oper, const char* what, TNQ_LOCAL_S& ctx) {
    return QueueOn(HaChannel(ctx), entry, oper, QWIXT_NORMAL, what, ctx);
}

Result QueueUrgent(HaiEntry* entry, uint32_t oper, const char* what, TNQ_LOCAL_S& ctx) {
    return QueueOn(HaChannel(ctx), entry, oper, QWIXT_URGENT, what, ctx);
}

template <class Key>
HaiEntry* NewKeyEntry(HaiKind kind, const Key& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = NewEntry<HaiKeyEntry<Key>>(kind, oper, ctx);
    // A null entry is passed on as it is; QueueOn turns it into TNQ_ERR.
    if (entry) entry->key = key;
    return entry;
}

template <class Key>
Result QueueKey(HaiKind kind, const Key& key, uint32_t oper, const char* what, TNQ_LOCAL_S& ctx) {
    return Queue(NewKeyEntry(kind, key, oper, ctx), oper, what, ctx);
}

Result QueuePair(HaiKind kind, uint32_t key, uint32_t second, uint32_t oper, const char* what, TNQ_LOCAL_S& ctx) {
    auto* entry = NewEntry<HaiPairEntry>(kind, oper, ctx);
    // Unlike QueueKey, this one fills fields itself, so it has to stop at a missing entry before
    // QueueOn would.
    if (!entry) return TNQ_ERR;
    entry->key = key;
    entry->second = second;
    return Queue(entry, oper, what, ctx);
}

// Has three outcomes: TNQ_OK with nothing queued when the state of the backup does not ask for it,
// kSocketNotBackedUp when there is no entry, and otherwise the result of Queue. The caller decides
// `wanted`, because attaching and detaching depend on different states.
Result QueueSocket(const TNQ_SOCKET_CB_S& socket, bool wanted, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!wanted) {
        TNQ_INFO(ctx, "No Need Backup Socket(handle = 0x%x, SocketId = %u), HA state is %u.", Raw(socket.handle),
                 socket.socketId, Raw(ctx.ha.HaState));
        return TNQ_OK;
    }
    auto* entry = NewEntry<HaiSocketEntry>(HaiKind::Socket, oper, ctx);
    if (!entry) return kSocketNotBackedUp;
    entry->handle = Raw(socket.handle);
    entry->socketId = static_cast<int32_t>(socket.socketId);
    TNQ_INFO(ctx, "Backup Socket(handle = 0x%x, SocketId = %u)", entry->handle, socket.socketId);
    return Queue(entry, oper, "real backup socket", ctx);
}

// Sends a whole received record back to the master under the answer's TLV type. Record must have a
// transNum, which is also put in the entry's value, so that the answer carries the number of the
// request it belongs to.
template <class Record>
Result QueueEcho(const Record& record, uint16_t tlvType, const char* what, TNQ_LOCAL_S& ctx) {
    const uint32_t oper = SyncAnswerOper(tlvType);
    auto* entry = NewEntry<HaiEchoEntry<Record>>(HaiKind::Answer, oper, ctx);
    if (!entry) return TNQ_ERR;
    entry->value = record.transNum;
    entry->record = record;
    return QueueUrgent(entry, oper, what, ctx);
}

// Whether an operation is a release is read from the TLV type packed into it, so both LSP senders
// recognise one without a separate parameter.
bool IsRelease(uint32_t oper) { return OperTlvType(oper) == TLV_TNQHAI_REL_LSP_INFO; }

}  // namespace

// ---- Batch and verification ----

Result TNQ_SendTnqHaiHeaderMsg(Channel channel, uint32_t value, HaiKind kind, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Takes the channel from the caller instead of the partner record. The meaning of `value`
    // depends on the operation: the batch start puts this instance's index range there, the
    // verification request puts 0.
    return QueueOn(channel, TNQ_CreateTnqHaiHeaderUserData(channel, value, kind, ctx), oper, QWIXT_URGENT, "tnqhai",
                   ctx);
}

void TNQ_StartBatchBackup(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send batch update start message to standby.");
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    // Must come before the header is sent: `partner` is a reference, so partner.channel below is
    // read after this call has had its chance to set it up.
    TNQ_CreateTnqHaiMmgrInst(partner, ctx);
    TNQ_SetHaState(HaState::StartSent, ctx);
    // Raised before anything of the new batch is queued. If the version was 4, blocks stamped from
    // now on carry 5, and a block still showing 4 or less has not been queued since this start.
    ++ctx.ha.backupVersion;
    TNQ_SendTnqHaiHeaderMsg(partner.channel, Raw(ctx.lsps.pools.ucSelfIndexRange), HaiKind::Header, TNQ_BB_START, ctx);
    if (partner.ucProcState == SmoothReason::None) TNQ_CreateTavuBatchBackupTimer(ctx);
    TNQ_StopTimer(ctx.timers.batchBackup, ctx);
}

Result TNQ_SendTnqhaiBBMsg(TNQ_LOCAL_S& ctx) {
    // One entry stands for the batch. It goes out at normal urgency, so urgent messages queued
    // later can still pass it.
    auto* batch = TNQ_NewHaiEntry<HaiBatchEntry>(HaChannel(ctx), HaiKind::Batch, ctx);
    if (!batch) {
        TNQ_HAI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for batch backup msg.");
        return TNQ_ERR;
    }
    // The stage is the batch's starting point, and has to be set before the entry is queued.
    batch->stage = BatchStage::Interfaces;
    return Queue(batch, TNQ_BB_UPDATE, "batch backup", ctx);
}

void TNQ_SendHaiVerifyReqMsg(TNQ_COMP_INFO_S& partner, TNQ_LOCAL_S& ctx) {
    // Verification starts from RealTime alone. As the state moves to VerifySent below, a second
    // call before the return to RealTime ends here and sends nothing.
    if (ctx.ha.HaState != HaState::RealTime) {
        return TNQ_INFO(ctx, "Trigger verification fail as batch backup isn't complete !");
    }
    TNQ_INFO(ctx, "TNQ hai state change to VERIFY_DOING!");
    // The reason and the state are both set before the request is queued, so whatever handles the
    // answer finds the verification already under way.
    partner.ucProcState = SmoothReason::Verification;
    TNQ_SetHaState(HaState::VerifySent, ctx);
    TNQ_SendTnqHaiHeaderMsg(partner.channel, 0, HaiKind::Header, TNQ_HAI_VERIFY_REQUEST, ctx);
    TNQ_INFO(ctx, "Send Tnqi verify req msg to slave!");
    TNQ_SetVeriBeginTime(partner, ctx);
}

Result TNQ_SendHaiVerifyReqAck(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& master = ctx.peers.partner;
    auto* entry = TNQ_NewHaiEntry<HaiVerifyAnswerEntry>(master.channel, HaiKind::Answer, ctx);
    if (!entry) {
        TNQ_HAI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for verify request msg.");
        return TNQ_ERR;
    }
    entry->value = master.uiLastVerifyTransNum;
    // A request is accepted when the partner is idle or already verifying, so a repeated one is
    // accepted again. During any other smoothing it is refused, but the refusal is still queued as
    // an answer, and the function returns TNQ_OK for it.
    if (master.ucProcState == SmoothReason::None || master.ucProcState == SmoothReason::Verification) {
        entry->result = TNQHAI_VERIFY_ACCEPTED;
        // Done for a repeated request too, whereas the change of smoothing state below is skipped
        // when verification is already the reason.
        QWIXT_ResetSeqType(master.channel, TNQHAI_SEQ_BATCH_RECEIVED);
        if (master.ucProcState != SmoothReason::Verification) {
            TNQ_ChangeHaSmoothState(master.ucProcState, SmoothReason::Verification, ctx);
        }
    } else {
        entry->result = TNQHAI_VERIFY_REFUSED;
    }
    return QueueUrgent(entry, AnswerTo(TNQ_HAI_VERIFY_REQUEST), "verify request ack", ctx);
}

// Serves both directions: isAnswer selects the kind and the operation together, and the two must
// agree. An answer carries the transNum of the end it replies to; the ends that this instance
// reports itself pass 0.
Result TNQ_HA_SendBatchTaskEndMsgTommgr(const BatchTask& task, bool isAnswer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    auto* entry =
        TNQ_NewHaiEntry<HaiBatchTaskEntry>(HaChannel(ctx), isAnswer ? HaiKind::Answer : HaiKind::BatchTaskEnd, ctx);
    if (!entry) {
        TNQ_HAI_ERROR(ctx, ErrorType::AllocEntry, "Alloc send entry fail for BatchTaskEnd msg.");
        return TNQ_OK;
    }
    entry->value = transNum;
    entry->task = task;
    return QueueUrgent(entry, isAnswer ? AnswerTo(TNQ_HAI_BATCH_TASK_END) : TNQ_HAI_BATCH_TASK_END, "BatchTaskEnd",
                       ctx);
}

// A master hears of a new standby well before it can back anything up to it: the channel comes with the batch,
// which waits for the clients' smoothing. The standby takes the configuration itself meanwhile and marks the
// tasks of that time as owed; told of no end, it would run them again once promoted. One end of a task is all the
// standby needs, since it clears one flag.
Result TNQ_HA_SendOrOweBatchTaskEnd(const BatchTask& task, TNQ_LOCAL_S& ctx) {
    OwedTaskEnds& owed = ctx.ha.taskEndsOwed;
    // A type with no slot in keyWords cannot be remembered, so its end is sent at once, even in
    // the NewBackup state.
    if (ctx.ha.HaState != HaState::NewBackup || task.type >= owed.keyWords.size()) {
        return TNQ_HA_SendBatchTaskEndMsgTommgr(task, false, 0, ctx);
    }
    // One bit for each type: type 2 sets 0x04. Its interface index goes in the slot of the same
    // number. Should type 2 end for interface 5 and then for 9, the bit stays as it is and 9
    // replaces 5, so one end is told later.
    owed.types |= static_cast<uint8_t>(1U << task.type);
    owed.keyWords[task.type] = task.ifIndex;
    return TNQ_OK;
}

void TNQ_HA_SendBatchTaskEndsOwed(TNQ_LOCAL_S& ctx) {
    OwedTaskEnds& owed = ctx.ha.taskEndsOwed;
    // Goes by type number, not by the order in which the tasks ended. It calls the sender
    // directly, since TNQ_HA_SendOrOweBatchTaskEnd would note the ends as owed again if the state
    // were still NewBackup.
    for (uint32_t type = 0; type < owed.keyWords.size(); ++type) {
        if ((owed.types & (1U << type)) == 0) continue;
        TNQ_HA_SendBatchTaskEndMsgTommgr({static_cast<BatchTaskType>(type), owed.keyWords[type]}, false, 0, ctx);
    }
    // Cleared whatever the sends returned, so a second call tells nothing twice.
    owed = {};
}

void TNQ_HA_ForgetBatchTaskEndsOwed(TNQ_LOCAL_S& ctx) { ctx.ha.taskEndsOwed = {}; }

// ---- Tunnels and interfaces ----

Result TNQ_SendRBTnnl(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The stamp is made before the entry is requested, so it stays on the tunnel even when TNQ_ERR
    // is returned. The other senders that stamp a block do it in the same order.
    tunnel.BackupVerNum = ctx.ha.backupVersion;
    return QueueKey(HaiKind::Tunnel, tunnel.TunnelKey, oper, "real backup tunnel", ctx);
}

Result TNQ_SendRBTnlGrp(TNQ_TUNNEL_GROUP_CB_S& group, uint32_t oper, TNQ_LOCAL_S& ctx) {
    group.BackupVerNum = ctx.ha.backupVersion;
    return QueueKey(HaiKind::TunnelGroup, group.uiTunnelGroupIndex, oper, "real backup tunnel group", ctx);
}

Result TNQ_SendRBAssociTnlGrp(AssociTunnelGroupCb& member, uint32_t oper, TNQ_LOCAL_S& ctx) {
    member.BackupVerNum = ctx.ha.backupVersion;
    return QueueKey(HaiKind::AssociatedGroup, member.key, oper, "real backup associate tunnel group", ctx);
}

Result TNQ_SendRBSession(const TNQ_SESSION_CB_S& session, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Sessions of other types are not backed up. The caller gets TNQ_OK for them, the same as for
    // a queued one.
    if (session.key.type != TunnelKeyType::P2mp) return TNQ_OK;
    return QueueKey(HaiKind::Session, session.key, oper, "real backup session", ctx);
}

Result TNQ_SendRBIfCb(TNQ_IF_CB_S& ifCb, uint32_t oper, TNQ_LOCAL_S& ctx) {
    ifCb.BackupVerNum = ctx.ha.backupVersion;
    return Queue(TNQ_CreateRbIfCbUserData(HaChannel(ctx), ifCb.IfIndex, ctx), oper, "real backup if cb", ctx);
}

// Urgent, so that a data link reaches the standby before the LSPs that take labels from it.
Result TNQ_SendRBGmplsDataLinkRes(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return QueueUrgent(NewKeyEntry(HaiKind::DataLink, dataLink.IfIndex, oper, ctx), oper, "real backup datalink", ctx);
}

// ---- LSPs ----

Result TNQ_SendRBLsp(TNQ_LSP_CB_S* lsp, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LEAF_CB_S* leaf,
                     uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The first one given decides, in the order in-segment, out-segment, leaf, LSP. A segment
    // without an LSP does not fall through to the next choice: owner becomes null and the call
    // fails below. A leaf without an owner does fall back to `lsp`.
    const TNQ_LSP_CB_S* owner = inSeg ? inSeg->lsp : outSeg ? outSeg->lsp : leaf && leaf->owner ? leaf->owner : lsp;
    if (!TNQ_EXPECT(owner)) return TNQ_ERR;
    // An LSP with a label stack has its own kind of entry, which takes nothing from the segments
    // or the leaf given here.
    if (owner->SrteLabeStack) return TNQ_SendRBSrTeLsp(*owner, oper, ctx);

    // TNQ_INVALID_INDEX marks a segment that was not given. A call with just out-segment 7 makes
    // an entry with the owner's LspXcIndex, an invalid in-segment index and out-segment index 7.
    HaiLspEntry* entry = TNQ_CreateRbLspUserData(
        HaChannel(ctx), owner->LspXcIndex, inSeg ? inSeg->InSegIndex : TNQ_INVALID_INDEX,
        outSeg ? outSeg->OutSegIndex : TNQ_INVALID_INDEX, leaf ? &leaf->key : nullptr, nullptr, owner->key.type, ctx);
    if (entry && leaf) entry->leafOwner = owner->key;
    // A release carries the LSP's key in the entry, besides its index. The wait for the standby is
    // marked only if there is an entry, because without one no answer would come to end it.
    if (entry && IsRelease(oper)) {
        entry->releasedLsp = owner->key;
        if (owner->Ipv6SIDLsp) owner->Ipv6SIDLsp->IsWaitintSlaveDelRsp = true;
    }
    return Queue(entry, oper, "real backup lsp", ctx);
}

Result TNQ_SendRBSrTeLsp(const TNQ_LSP_CB_S& lsp, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!lsp.SrteLabeStack) {
        TNQ_ERROR(ctx, "The SrTe LSP porinter is null!");
        return TNQ_ERR;
    }
    auto* entry = NewEntry<HaiSrTeLspEntry>(HaiKind::SrTeLsp, oper, ctx);
    if (!entry) return TNQ_ERR;
    entry->keyType = lsp.key.type;
    entry->xcIndex = lsp.LspXcIndex;
    // The entry describes the LSP by its label stack, so both segment indexes are set invalid.
    entry->outSegIndex = entry->inSegIndex = TNQ_INVALID_INDEX;
    entry->stackIndex = lsp.SrteLabeStack->LabelStackIndex;
    entry->LspType = lsp.LspType;
    if (IsRelease(oper)) entry->releasedLsp = lsp.key;
    TNQ_SaveSrTeLspKeyOnUserData(entry->lsp, lsp);
    Queue(entry, oper, "real backup srte lsp", ctx);

    // Reached only when an entry was made, so staledBlockNum does not grow for a release that was
    // never queued. The LSP is const here, but its stack is changed through the pointer.
    if (IsRelease(oper)) {
        lsp.SrteLabeStack->IsWaitintSlaveDelRsp = true;
        ++ctx.ha.staledBlockNum;
        TNQ_INFO(ctx, "TNQ Send RB SrTe Lsp set Is Waitint Slave Del Rsp flag.");
    }
    return TNQ_OK;
}

Result TNQ_SendRBRouterCrcInfo(const TNQ_LSP_CB_S& lsp, const TNQ_CRC_ROUTER_INFO_S& router, uint32_t oper,
                               TNQ_LOCAL_S& ctx) {
    // The role is checked here, not left to the caller, and a standby reports success without
    // queuing anything.
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to send real update msg!");
        return TNQ_OK;
    }
    // The router's record goes to the entry maker along with the LSP's index; neither segment
    // takes part.
    HaiEntry* entry = TNQ_CreateRbLspUserData(HaChannel(ctx), lsp.LspXcIndex, TNQ_INVALID_INDEX, TNQ_INVALID_INDEX,
                                              nullptr, &router, lsp.key.type, ctx);
    return Queue(entry, oper, "real backup router crc", ctx);
}

Result TNQ_SendRBEgressOam(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return QueueKey(HaiKind::EgressOam, key, oper, "real backup egress oam", ctx);
}

// ---- Segment routing ----

Result TNQ_SendRBStickLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The label is the entry's whole key, so a block whose label is 0 is turned away before an
    // entry is requested.
    if (stickLabel.StickLabel == 0) return TNQ_ERR;
    return QueueKey(HaiKind::StickLabel, stickLabel.StickLabel, oper, "real backup stick label", ctx);
}

Result TNQ_SendRBRelStickLspLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Uses the same kind and key as the backup of the label; `oper` alone tells the release from
    // it.
    return QueueKey(HaiKind::StickLabel, stickLabel.StickLabel, oper, "release stick label", ctx);
}

Result TNQ_SendRBBindingSid(TNQ_BINDING_SID_CB_S& bindingSid, uint32_t oper, TNQ_LOCAL_S& ctx) {
    bindingSid.BackupVerNum = ctx.ha.backupVersion;
    HaiEntry* entry = TNQ_CreateRbBindingSidUserData(HaChannel(ctx), bindingSid.BindingSid, ctx);
    return Queue(entry, oper, "real backup binding-sid", ctx);
}

Result TNQ_SendRBSrhIidInfo(const Ipv6Addr& sid, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return QueueKey(HaiKind::SrhIid, sid, oper, "real backup srh iid", ctx);
}

// ---- Static LSPs and rings ----

Result TNQ_SLSPM_SendRbBiSlspReqNode(const TNQ_SLSPM_REQ_NODE_S& node, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send real update bistatic lsp requery message to standby[OperType=%u].", oper);
    return Queue(TNQ_CreateRbBiSLspReqUserData(HaChannel(ctx), node, ctx), oper, "real backup bistatic lsp requery",
                 ctx);
}

Result TNQ_SLSPM_SendRbBiSlspInfo(uint32_t lspNameId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send real update bistatic lsp info message to standby[OperType=%u].", oper);
    return Queue(TNQ_CreateRbBiSLspInfoUserData(HaChannel(ctx), lspNameId, ctx), oper, "real backup bistatic lsp", ctx);
}

Result TNQ_SLSPM_SendRbStaticCrLspInfo(uint32_t lspNameId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send real update static cr-lsp info message to standby[OperType=%u].", oper);
    HaiEntry* entry = TNQ_CreateRbStaticCrLspInfoUserData(HaChannel(ctx), lspNameId, ctx);
    return Queue(entry, oper, "real backup static cr-lsp", ctx);
}

Result TNQ_SendRingAPSInfo(uint32_t apsIndex, uint8_t keyByte, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The key byte is widened to 32 bits to share the pair entry with the ring OAM sender, which
    // differs in its kind.
    return QueuePair(HaiKind::RingAps, apsIndex, keyByte, oper, "real backup ring aps", ctx);
}

Result TNQ_SendRingOAMInfo(uint32_t index, uint8_t keyByte, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return QueuePair(HaiKind::RingOam, index, keyByte, oper, "real backup ring oam", ctx);
}

Result TNQ_SendRBRingBwInfo(uint32_t ringId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send real update ring bw message to standby[OperType=%u].", oper);
    return QueueKey(HaiKind::RingBw, ringId, oper, "real backup ring bw", ctx);
}

// ---- Sockets ----

Result TNQ_SendSocketCreateMsgToSlave(const TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    // Attaching follows BacksUpChanges, while closing below follows ReleasesWait, so one socket's
    // two messages may be decided differently.
    return QueueSocket(socket, ctx.ha.BacksUpChanges(), TNQ_RB_ATTACH_SOCKET, ctx);
}

Result TNQ_SendSocketCloseMsgToSlave(const TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    return QueueSocket(socket, ctx.ha.ReleasesWait(), TNQ_RB_DETACH_SOCKET, ctx);
}

// ---- The standby's answers ----

Result TNQ_SendRBDelLspAck(const TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kOper = SyncAnswerOper(TLV_TNQHAI_REL_LSP_ACK);
    auto* entry = NewEntry<HaiRelLspAnswerEntry>(HaiKind::RelLspAnswer, kOper, ctx);
    if (!entry) return TNQ_ERR;
    entry->value = release.uiTransNum;
    // Filled by position, with the out-segment index ahead of the in-segment index. Both are
    // indexes, so swapping them could go unnoticed by the compiler.
    entry->answer = {release.stLspKey, release.retCode, release.ucReleaseFlag, release.OutSegIndex, release.InSegIndex};
    return QueueUrgent(entry, kOper, "release lsp ack", ctx);
}

Result TNQ_SendRBSyncLspAck(const TNQ_COMMON_LSP_MSG_S& request, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    // Looked up before the entry is requested, so a request without out-segments leaves no entry
    // behind.
    const OutSegBackup* outSeg = request.outSegments.First();
    if (!outSeg) return TNQ_ERR;
    // Built from the type of the LSP information itself, where the other answers below and above
    // use an ACK type.
    constexpr uint32_t kOper = SyncAnswerOper(TLV_TNQHAI_LSP_INFO);
    auto* entry = NewEntry<HaiSyncLspAnswerEntry>(HaiKind::SyncLspAnswer, kOper, ctx);
    if (!entry) return TNQ_ERR;
    entry->value = transNum;
    entry->key = request.stLspKey;
    entry->outSeg = outSeg->seg.Key();
    return QueueUrgent(entry, kOper, "sync lsp ack", ctx);
}

Result TNQ_SendRBDelBindingSidAck(const LabelReleaseRecord& release, TNQ_LOCAL_S& ctx) {
    return QueueEcho(release, TLV_TNQHAI_DEL_BINDINGSID_ACK, "release binding-sid ack", ctx);
}

Result TNQ_SendRBDelStickLabelAck(const LabelReleaseRecord& release, TNQ_LOCAL_S& ctx) {
    return QueueEcho(release, TLV_TNQHAI_DEL_STICKLABEL_ACK, "release stick label ack", ctx);
}

Result TNQ_SendSocketDetachAckMsgToMaster(const SocketDetachRecord& detach, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "send socket detach ack msg:handle=0x%x, socketId=%d, transNum=%u, retCode=%u.", detach.handle,
             detach.socketId, detach.transNum, detach.retCode);
    return QueueEcho(detach, TLV_TNQHAI_SOCKET_DETACH_ACK, "socket detach ack", ctx);
}
