// An agent subscribes to a table twice. The subscription to its state is the one that turns downloads on, and
// it starts an exchange of three requests that tells the agent whether TNQ's data is complete. The subscription
// to its content turns nothing on: it only asks for the table to be sent once, whole.
#include "fes/download.h"
#include "fes/handlers.h"
#include "frame/peer_timers.h"
#include "ha/fes_smoothing.h"
#include "store/rsvp.h"

namespace {

// ---- The state of a table ----

TNQ_FES_REQ_INFO_S TNQ_DecTlvFesSubsComm(const FesMessage& message, const Tlv& tlv) {
    return {.usTableId = tlv.As<fesi::TableId>().usTableId, .uiSeqNum = message.header.uiSeqNum};
}

// If the clients never finish, the timer declares the tables complete, so that the agent can age them.
void GuardClientSmoothing(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const bool rsvpSmooths = !TNQ_CheckIsAllRsvpInstSmoothFinished(ctx);
    const uint8_t flags = ctx.ha.DateSmoothState;
    if (!rsvpSmooths && !(flags & (TNQ_SMOOTH_AFTER_SWITCHOVER | TNQ_SMOOTH_WITH_TEM))) return;

    TNQ_CreateFesTableStateTimer(fes, ctx);
    TNQ_INFO(ctx, "create FES table state timer, RSVP smooth flag(%u), TEM smooth flag(%u).", rsvpSmooths,
             flags & TNQ_SMOOTH_AFTER_SWITCHOVER);
}

void TNQ_ProcFesSubTableState(TNQ_FES_INFO_S& fes, const TNQ_FES_REQ_INFO_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send subscribe table state ack message to fes.");
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerTableState, ctx);
    if (!fesi::IsTable(request.usTableId)) {
        ++ctx.fes.uiFesSubTabStateErrNum;
        TNQ_FESI_ERROR(ctx, ErrorType::Smooth,
                       "Can not send the batch update table state begin msg becase table id is error[table_id = 0x%x]",
                       request.usTableId);
        return;
    }
    GuardClientSmoothing(fes, ctx);
    TNQ_INFO(ctx, "Send batch update table state beign message to fes.");
    TNQ_SendFesiMsg(fes.channel, fesi::kOperTableStateBegin, request.usTableId, ctx);
}

Result TNQ_ProcBatchUpdTabStatBgnAck(Channel channel, const TNQ_FES_REQ_INFO_S& answer, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyFesiTransNum(channel, answer, fesi::kOperTableStateBegin, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "Send batch update table state message to fes.");
    return TNQ_SendFesiMsg(channel, fesi::kOperTableState, answer.usTableId, ctx);
}

Result TNQ_ProcBatchUpdTabStatAck(Channel channel, const TNQ_FES_REQ_INFO_S& answer, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyFesiTransNum(channel, answer, fesi::kOperTableState, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "Send batch update table state end message to fes.");
    return TNQ_SendFesiMsg(channel, fesi::kOperTableStateEnd, answer.usTableId, ctx);
}

// ---- The content of a table ----

// The decoder lets only the two tables through, so what follows needs no case for another.
std::optional<TNQ_FES_REQ_INFO_S> TNQ_DecTlvVrfTable(const FesMessage& message, const fesi::Subscription& entry) {
    if (!fesi::IsTable(entry.usTableId)) return std::nullopt;
    return TNQ_FES_REQ_INFO_S{
        .usTableId = entry.usTableId, .uiSeqNum = message.header.uiSeqNum, .uiReturnCode = fesi::kAccepted};
}

void TNQ_CheckFesSmoothState(TNQ_FES_INFO_S& fes, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    const ACTIVE_SMOOTH_STATE_E state = tableId == FESI_TABLE_P2P ? fes.ucSmoothState : fes.ucP2mpSmoothState;
    if (state == ACTIVE_SMOOTH_STATE_INIT) return;

    ++ctx.fes.uiFesSmoothStateErrNum;
    TNQ_FESI_ERROR(ctx, ErrorType::WrongHaState,
                   "Wrong smooth state at receiving smooth request message: current state %d", state);
    TNQ_ClearFesSmthMsgAndTimer(fes, tableId, ctx);
}

void TNQ_ProcFesSubscribeTable(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    TNQ_CheckFesSmoothState(fes, request.usTableId, ctx);
    TNQ_INFO(ctx, "Send subscribe table message to fes.");
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerSubscribe, ctx);
    TNQ_INFO(ctx, "Send smooth begin message to fes.");
    TNQ_SendFesiMsg(fes.channel, fesi::kOperSmoothBegin, request.usTableId, ctx);
    TNQ_StartActiveSmoothing(fes, TNQ_SideOfFesTable(request.usTableId), SmoothReason::Smooth, ctx);
}

// A resynchronisation that is under way goes on.
void TNQ_ProcFesUnsubscribeTable(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send unsubscribe table state ack message to fes.");
    TNQ_SendFesAckMsg(fes.channel, request, fesi::kAnswerUnsubscribe, ctx);
    (request.usTableId == FESI_TABLE_P2P ? fes.ucP2pSubState : fes.ucP2mpSubState) = false;
}

// A subscription and its withdrawal are laid out alike.
struct ContentRequest {
    void (*process)(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);
    const char* wrongLengthText;
    const char* wrongTableText;
};

// The entries before a wrong one stay processed.
Result ForEachEntry(const ContentRequest& kind, const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (!message.HasTlvs()) return TNQ_OK;
    const auto refuse = [&](const char* text) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Fesi, message.header.ucMsgType, "%s", text);
        return TNQ_ERR_MSG_LENGTH;
    };

    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        if (tlv->value.size() % sizeof(fesi::Subscription) != 0) return refuse(kind.wrongLengthText);
        TlvReader entries(tlv->value);
        while (auto entry = entries.Take<fesi::Subscription>()) {
            const auto request = TNQ_DecTlvVrfTable(message, *entry);
            if (!request) return refuse(kind.wrongTableText);
            kind.process(*request, fes, ctx);
        }
    }
    return tlvs.AtEnd() ? TNQ_OK : refuse(kind.wrongLengthText);
}

}  // namespace

Result TNQ_RecvSubscribeTableState(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (!message.HasTlvs()) return TNQ_OK;
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        const TNQ_FES_REQ_INFO_S request = TNQ_DecTlvFesSubsComm(message, *tlv);
        (request.usTableId == FESI_TABLE_P2MP ? fes.ucP2mpSubState : fes.ucP2pSubState) = true;
        TNQ_ProcFesSubTableState(fes, request, ctx);
    }
    return tlvs.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

// In these three, an answer that matches no request ends the exchange, but is no failure of the message.

Result TNQ_RecvBatchUpdTabStatBgnAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const auto tlv = message.FirstTlv();
    if (!tlv) return TNQ_ERR_MSG_LENGTH;
    TNQ_ProcBatchUpdTabStatBgnAck(fes.channel, TNQ_DecTlvFesSubsComm(message, *tlv), ctx);
    return TNQ_OK;
}

Result TNQ_RecvBatchUpdTabStatAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const auto tlv = message.FirstTlv(sizeof(fesi::BatchTableState::usTableId));
    if (!tlv) return TNQ_ERR_MSG_LENGTH;
    TNQ_ProcBatchUpdTabStatAck(fes.channel, TNQ_DecTlvFesSubsComm(message, *tlv), ctx);
    return TNQ_OK;
}

Result TNQ_RecvBatchUpdTabStatEndAck(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const auto tlv = message.FirstTlv();
    if (!tlv) {
        TNQ_ERROR(ctx, "Decode FES subscrive table state failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_VerifyFesiTransNum(fes.channel, TNQ_DecTlvFesSubsComm(message, *tlv), fesi::kOperTableStateEnd, ctx);
    return TNQ_OK;
}

Result TNQ_RecvSubscribeTable(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return ForEachEntry({TNQ_ProcFesSubscribeTable, "Decode FES subscrive tabel failed, because is not support issu!",
                         "Decode FES subscibe table failed!"},
                        message, fes, ctx);
}

Result TNQ_RecvUnsubscribeTable(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    return ForEachEntry(
        {TNQ_ProcFesUnsubscribeTable, "Decode FES unsubscrive tabel failed, because is not support issu!",
         "Decode FES unsubscrive tabel failed!"},
        message, fes, ctx);
}
