// Queuing on a forwarding agent's channel, and the senders of control messages and answers. Those two are
// urgent: they overtake the downloads that wait.
#include "display/black_box.h"
#include "fes/download.h"
#include "fes/queue.h"
#include "tnq/memory.h"

// Decides whether a forwarding agent may be sent to, and puts entries on its channel. The first
// three functions are gates to be asked before a sender allocates anything. Control messages and
// answers then take the same path: allocate an entry on the channel, fill it, send it as urgent.
// Once it is sent the entry belongs to the channel, even when refused, so it is neither read nor
// freed here afterwards.
bool TNQ_FesIsInService(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.channel && fes.ucServiceState == FesServiceState::Available) return true;
    TNQ_ERROR(ctx, "FES service state is unavailable.");
    return false;
}

// A refusal is counted and logged, so a download that was skipped leaves a trace. Any table other
// than the P2MP one is logged as p2p.
bool TNQ_FesWantsTunnelTable(const TNQ_FES_INFO_S& fes, FESI_TABLE_ID_E tableId, TNQ_LOCAL_S& ctx) {
    if (TNQ_FesHasSubscribed(fes, tableId)) return true;
    ++ctx.fes.uiFesTnnlNotSubsNum;
    if (tableId == FESI_TABLE_P2MP) {
        TNQ_INFO(ctx, "This FES don't subscribe p2mp te table(pid:0x%x)", fes.pid);
    } else {
        TNQ_INFO(ctx, "This FES don't subscribe p2p te table(pid:0x%x)", fes.pid);
    }
    return false;
}

// Asks for the subscription first: an agent without one costs only a debug line, and the
// service-state error is left for agents that did subscribe.
bool TNQ_FesTakesP2pObjects(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FesHasSubscribed(fes, FESI_TABLE_P2P)) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Sub Table State with FES is not ready!");
        return false;
    }
    return TNQ_FesIsInService(fes, ctx);
}

// Records a refusal as a last error and returns false, so that a caller can add to it, as
// QueueRecorded does with the flow-control state.
bool TNQ_QueueFesiEntry(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, QWIXT_URGENCY_E urgency,
                        TNQ_LOCAL_S& ctx) {
    const QWIXT_RESULT result = QWIXT_Send(channel, oper, &entry, urgency);
    if (result == QWIXT_OK) return true;
    TNQ_FESI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for fes msg, [uiRet = 0x%x]", result);
    return false;
}

FesiControlEntry* TNQ_CreateFesiUserData(Channel channel, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    return TNQ_AllocFesiEntry<FesiControlEntry>(channel, tableId, ctx);
}

// The result tells only whether an entry could be allocated. A refused send is recorded by
// TNQ_QueueFesiEntry and still gives TNQ_OK.
Result TNQ_SendFesiMsg(Channel channel, uint32_t oper, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    FesiControlEntry* entry = TNQ_CreateFesiUserData(channel, tableId, ctx);
    if (!entry) return TNQ_ERR;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_URGENT, ctx);
    return TNQ_OK;
}

Result TNQ_SendFesAckMsg(Channel channel, const TNQ_FES_REQ_INFO_S& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The entry is packed later, when the caller's bytes may be gone, so it needs a copy of its
    // own. Until the release below, payloadCopy frees that copy on an early return.
    const Buffer payload = TNQ_NewArray<uint8_t>(request.pucPayload.size(), MemClass::FesAnswer, ctx);
    Owned<uint8_t> payloadCopy(payload.data());
    // A failed allocation shows as a size that differs. An empty payload compares 0 with 0 and
    // goes on.
    if (payload.size() != request.pucPayload.size()) return TNQ_ERR;
    std::ranges::copy(request.pucPayload, payload.begin());

    auto* entry = TNQ_AllocFesiEntry<FesiAnswerEntry>(channel, 0, ctx);
    if (!entry) return TNQ_ERR;
    // The whole request is copied first and its payload redirected after; the other way round, the
    // caller's view would overwrite the redirected one.
    entry->request = request;
    entry->request.pucPayload = payload;
    entry->payloadCopy = payloadCopy.release();

    QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_URGENT, ctx);
    return TNQ_OK;
}

Result TNQ_SendFesiFastDelMsg(Channel channel, TNQ_LOCAL_S& ctx) {
    FesiControlEntry* entry = TNQ_CreateFesiUserData(channel, FESI_TABLE_P2P, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "[FesFastDel]Create fes fast del msg usrdata err.");
    } else if (auto sent = QWIXT_Send(channel, fesi::kOperQuickDelete, entry, QWIXT_URGENT); sent != QWIXT_OK) {
        TNQ_FESI_ERROR(ctx, ErrorType::Send, "[FesFastDel]Qwixt send failed for fes msg, [uiRet = 0x%x]", sent);
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
    }
    // The pointer is only compared with null here, since the entry is already the channel's.
    const Result result = entry ? TNQ_OK : TNQ_ERR;
    TNQ_INFO(ctx, "[FesFastDel]Send fes fast del msg, ret=%u.", result);
    return result;
}

Result TNQ_SendFesiFastDelEndAckMsg(const FESI_MSG_HEADER_S& request, Channel channel, TNQ_LOCAL_S& ctx) {
    // Echoes the table and sequence number of the request. The fields not named are zero or empty,
    // so no payload is copied.
    TNQ_SendFesAckMsg(
        channel, {.usTableId = request.usTableId, .usMsgType = MSG_FESI_QUICK_DEL_END, .uiSeqNum = request.uiSeqNum},
        fesi::kAnswerQuickDeleteEnd, ctx);
    TNQ_ERROR(ctx, "[FesFastDel]Send fes fast del end ack msg.");
    return TNQ_OK;
}
