// TNQ's side of a forwarding agent's resynchronisation. Each of the two tables is a batch of its own: a begin
// message, on its answer the data (fes/resync.cpp), and an end message, on whose answer the table is finished.
// A verification is the same batch under another reason, and never interrupts a smoothing.
#include "ha/fes_smoothing.h"

#include "fes/download.h"
#include "fes/resync.h"
#include "ha/label_smoothing.h"

namespace {

constexpr uint16_t kTables[] = {FESI_TABLE_P2P, FESI_TABLE_P2MP};

// The entry of a pass at its start, which also serves as the probe for one that is under way.
FesiPass* NewPass(const TNQ_FES_INFO_S& fes, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    auto* pass = TNQ_AllocSendEntry<FesiPass>(fes.channel, ctx);
    if (!pass) return nullptr;
    pass->usTableId = tableId;
    pass->fesPid = fes.pid;
    pass->stage = FESI_STAGE_TUNNEL;
    return pass;
}

Result TNQ_SmoothWithFes(const TNQ_FES_INFO_S& fes, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    ctx.fes.batchStartTick = KEW_GetCpuTick();
    FesiPass* pass = NewPass(fes, tableId, ctx);
    if (!pass) {
        TNQ_FESI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for fes smooth msg.");
        return TNQ_ERR;
    }
    if (auto result = QWIXT_Send(fes.channel, fesi::kOperSmoothData, pass, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_FESI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for fes smooth msg, [uiRet = 0x%x]", result);
    }
    return TNQ_OK;
}

void Cancel(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S* probe, const char* failureText, TNQ_LOCAL_S& ctx) {
    if (!probe || QWIXT_CancelMsg(channel, oper, probe) == QWIXT_OK) return;
    ++ctx.fes.failedCancels;
    TNQ_ERROR(ctx, "%s", failureText);
}

// A table that was never sent has nothing to verify. A verification that is under way starts again.
bool CanVerify(ACTIVE_SMOOTH_STATE_E state, SmoothReason reason) {
    return state != ACTIVE_SMOOTH_STATE_INIT && reason != SmoothReason::Smooth;
}

void BeginVerification(TNQ_FES_INFO_S& fes, uint16_t tableId, const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_ClearFesSmthMsgAndTimer(fes, tableId, ctx);
    TNQ_INFO(ctx, "%s", text);
    TNQ_SendFesiMsg(fes.channel, fesi::kOperSmoothBegin, tableId, ctx);
    TNQ_StartActiveSmoothing(fes, TNQ_SideOfFesTable(tableId), SmoothReason::Verification, ctx);
}

bool TNQ_SendP2pTableSmoothBeginMsg(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (!CanVerify(fes.ucSmoothState, fes.ucProcState)) return false;
    BeginVerification(fes, FESI_TABLE_P2P, "Send smooth begin message for p2p to fes.", ctx);
    return true;
}

bool TNQ_SendP2mpTableSmoothBeginMsg(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (!CanVerify(fes.ucP2mpSmoothState, fes.ucProcP2mpState)) return false;
    BeginVerification(fes, FESI_TABLE_P2MP, "Send smooth begin message for p2mp to fes.", ctx);
    return true;
}

// Without the log of a change.
void SetBothStates(TNQ_FES_INFO_S& fes, ACTIVE_SMOOTH_STATE_E state) {
    TNQ_SetSmoothState(fes, state);
    fes.ucP2mpSmoothState = state;
}

}  // namespace

void TNQ_ClearFesSmthMsgAndTimer(TNQ_FES_INFO_S& fes, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    Cancel(fes.channel, fesi::kOperSmoothBegin, TNQ_CreateFesiUserData(fes.channel, tableId, ctx),
           "Qwixt cancel fes p2p/p2mp smth begin msg fail", ctx);
    Cancel(fes.channel, fesi::kOperSmoothData, NewPass(fes, tableId, ctx),
           "Qwixt cancel fes p2p/p2mp smth data msg fail", ctx);
    Cancel(fes.channel, fesi::kOperSmoothEnd, TNQ_CreateFesiUserData(fes.channel, tableId, ctx),
           "Qwixt cancel fes smth end msg fail", ctx);
}

// Whichever table the request names, and whatever is under way, both tables start again.
void TNQ_ProcFesSmoothReq(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send smooth request ack message to fes.");
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerSmooth, ctx);
    for (const uint16_t tableId : kTables) TNQ_ClearFesSmthMsgAndTimer(fes, tableId, ctx);

    TNQ_INFO(ctx, "Send smooth begin message to fes.");
    for (const uint16_t tableId : kTables) {
        TNQ_SendFesiMsg(fes.channel, fesi::kOperSmoothBegin, tableId, ctx);
        TNQ_StartActiveSmoothing(fes, TNQ_SideOfFesTable(tableId), SmoothReason::Smooth, ctx);
    }
    TNQ_INFO(ctx, "FES smooth state change to %d, proc state change to %d", fes.ucSmoothState, Raw(fes.ucProcState));
}

void TNQ_ProcFesSmoothBgnAck(const TNQ_FES_REQ_INFO_S& answer, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_VerifyFesiTransNum(fes.channel, answer, fesi::kOperSmoothBegin, ctx);
    if (result != TNQ_OK || !fesi::IsTable(answer.usTableId)) {
        ++ctx.fes.unmatchedBeginAnswers;
        TNQ_FESI_ERROR(ctx, ErrorType::Smooth,
                       "Verify smooth begin ack msg TransNum failed, [uiRet = 0x%x, table_id = 0x%x]", result,
                       answer.usTableId);
        return;
    }
    TNQ_SmoothWithFes(fes, answer.usTableId, ctx);
    TNQ_ChangeActiveSmoothState(fes, TNQ_SideOfFesTable(answer.usTableId), ACTIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_INFO(ctx, "FES smooth status change to %d", fes.ucSmoothState);
}

void TNQ_ProcFesSmoothEndAck(const TNQ_FES_REQ_INFO_S& answer, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_VerifyFesiTransNum(fes.channel, answer, fesi::kOperSmoothEnd, ctx);
    if (result != TNQ_OK || !fesi::IsTable(answer.usTableId)) {
        TNQ_FESI_ERROR(ctx, ErrorType::Smooth,
                       "Verify the smooth end ack msg TransNum failed, [uiRet = 0x%x], [table_id = 0x%x]", result,
                       answer.usTableId);
        return;
    }
    TNQ_ChangeActiveSmoothState(fes, TNQ_SideOfFesTable(answer.usTableId), ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    (answer.usTableId == FESI_TABLE_P2P ? fes.ucProcState : fes.ucProcP2mpState) = SmoothReason::None;
    TNQ_INFO(ctx, "Fes smooth state change to FINISHED");
    TNQ_ResumeZobanSmoothing(ctx);
}

void TNQ_ProcFesVerifyReq(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send verification request ack message to fes.");
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerVerify, ctx);

    const bool p2pBegun = TNQ_SendP2pTableSmoothBeginMsg(fes, ctx);
    const bool p2mpBegun = TNQ_SendP2mpTableSmoothBeginMsg(fes, ctx);
    if (p2pBegun || p2mpBegun) return;
    ++ctx.fes.refusedVerifications;
    TNQ_INFO(ctx,
             "Now is dong smooth with fes, can not start verify[ucProcState=0x%x],[ucSmoothState=0x%x]"
             "[ucProcP2mpState=0x%x],[ucP2mpSmoothState=0x%x]",
             Raw(fes.ucProcState), fes.ucSmoothState, Raw(fes.ucProcP2mpState), fes.ucP2mpSmoothState);
}

void TNQ_ProcFesVerifyStopReq(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send verification stop request ack message to fes.");
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerVerifyStop, ctx);
    if (fes.ucProcState == SmoothReason::Smooth || fes.ucProcP2mpState == SmoothReason::Smooth) return;

    for (const uint16_t tableId : kTables) TNQ_ClearFesSmthMsgAndTimer(fes, tableId, ctx);
    fes.ucProcState = fes.ucProcP2mpState = SmoothReason::None;
    SetBothStates(fes, ACTIVE_SMOOTH_STATE_FINISHED);
    TNQ_SendFesiMsg(fes.channel, fesi::kOperVerifyDataStop, request.usTableId, ctx);
    TNQ_INFO(ctx, "Send verification data stop message to fes.");
}

void TNQ_ProcFesVerificationDataStopAck(const TNQ_FES_REQ_INFO_S& answer, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_VerifyFesiTransNum(fes.channel, answer, fesi::kOperVerifyDataStop, ctx);
    if (result == TNQ_OK) return;
    ++ctx.fes.unmatchedDataStopAnswers;
    TNQ_FESI_ERROR(ctx, ErrorType::Smooth,
                   "Verify fes verification data stop ack msg TransNum failed,[uiRet = 0x%x, table_id = 0x%x]", result,
                   answer.usTableId);
}

// Either way the agent starts anew. The reset sends the answer, and drops all else that was queued.
void TNQ_ProcFesServiceState(const TNQ_FES_REQ_INFO_S& request, uint32_t state, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (state != fesi::kInService && state != fesi::kOutOfService) {
        return TNQ_ERROR(ctx, "Invalid FES service state type");
    }
    fes.ucServiceState = state == fesi::kInService ? FesServiceState::Available : FesServiceState::Unavailable;

    TNQ_INFO(ctx, "Send service state ack message to fes.");
    TNQ_FES_REQ_INFO_S answer = request;
    answer.uiReturnCode = state;
    TNQ_SendFesAckMsg(fes.channel, answer, fesi::kAnswerServiceState, ctx);

    SetBothStates(fes, ACTIVE_SMOOTH_STATE_INIT);
    fes.ucPassiveSmoothState = PASSIVE_SMOOTH_STATE_NONE;
    QWIXT_ResetInstance(fes.channel);
    QWIXT_SetPeerStatus(fes.channel, QWIXT_PEER_AVAILABLE);
    // An agent out of service sweeps nothing that the label agent's smoothing would wait for.
    TNQ_ResumeZobanSmoothing(ctx);
}
