// The reception of FESI messages. Unlike the other peers, an agent sends one message at a time and numbers
// nothing that would be checked here. Until it has reported its service available, all else from it is dropped.
#include "fes/receive.h"

#include "fes/handlers.h"
#include "frame/event_log.h"
#include "frame/peers.h"

namespace {

// A received message meets its checks in a fixed order: the sender must be a known agent, its
// partner state must allow reception, the claimed length must fit what arrived, and its service
// must be available unless the type is exempt. What passes is looked up by type in a table of
// handlers, and a type without a row goes to a fallback. A drop for an unknown sender or an
// unavailable agent gives TNQ_OK, while a bad length or an unknown type gives TNQ_ERR_MSG_LENGTH.
// The result of every message that gets past the first two checks is booked against its agent.
struct Reception {
    FESI_MSG_TYPE_E type;
    FesHandler* handler;
    const char* text;
    DebugLevel level = DebugLevel::Info;
};

// Searched from the top by type, so a new message needs just a row here and a handler of the
// common signature. The level governs the log line alone; the two fast-delete rows are handled
// like the others although they log as errors.
constexpr Reception kReceptions[] = {
    {MSG_FESI_SUBSCRIBE_TABLE_STATE, TNQ_RecvSubscribeTableState, "Receive FES subscribe table state message"},
    {MSG_FESI_SUBSCRIBE_TABLE, TNQ_RecvSubscribeTable, "Receive FES subscribe table message"},
    {MSG_FESI_UNSUBSCRIBE_TABLE, TNQ_RecvUnsubscribeTable, "Receive FES unsubscribe table message"},
    {MSG_FESI_BATCH_UPDATE_TABLE_STATE, TNQ_RecvBatchUpdTabStatAck, "Receive FES batch update table state ack message"},
    {MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN, TNQ_RecvBatchUpdTabStatBgnAck,
     "Receive FES batch update table state begin ACK"},
    {MSG_FESI_BATCH_UPDATE_TABLE_STATE_END, TNQ_RecvBatchUpdTabStatEndAck,
     "Receive FES batch update table state end ACK"},
    {MSG_FESI_VERIFICATION_REQUEST, TNQ_RecvFesVerifyReq, "Receive FES verify requeset message"},
    {MSG_FESI_SMOOTH_REQUEST, TNQ_RecvFesSmoothReq, "Receive FES smooth requeset message"},
    {MSG_FESI_BATCH_UPDATE_BEGIN, TNQ_RecvFesSmoothBgnAck, "Receive FES batch update begin ACK message"},
    {MSG_FESI_BATCH_UPDATE_END, TNQ_RecvFesSmoothEndAck, "Receive FES batch update end ACK message"},
    {MSG_FESI_NOTIFY_SEQUENCE_ERROR, TNQ_RecvFesSeqErr, "Receive FES sequence error message"},
    {MSG_FESI_SERVICE_STATE_NOTIFY_ERROR, TNQ_RecvFesServiceState, "Receive FES service state message"},
    {MSG_FESI_RES_OVERRUN_NOTIFY, TNQ_RecvFesResOverrunNotify, "Fes res overrun notify."},
    {MSG_FESI_VERIFICATION_STOP_REQUEST, TNQ_RecvFesVerificationStopReq,
     "Receive FES verification stop request message."},
    {MSG_FESI_VERIFICATION_DATA_STOP, TNQ_RecvFesVerificationDataStopAck,
     "Receive FES verification data stop ack message"},
    {MSG_FESI_TABLE_QUICK_DEL, TNQ_RecvFesFastDelAck, "[FesFastDel]Recv fes quick del ack.", DebugLevel::Error},
    {MSG_FESI_QUICK_DEL_END, TNQ_RecvFesFastDelEnd, "[FesFastDel]Recv fes notify quick del end.", DebugLevel::Error},
};

// For the types that have no row above.
Result TNQ_RecvFesMsgExt(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const uint8_t type = message.header.ucMsgType;
    // Tested before the error report below, since this type is valid but has no row in the table.
    if (type == MSG_FESI_BLACKOUT_PERIOD) {
        TNQ_INFO(ctx, "Fes notify blackout Period is over.");
        return TNQ_RecvFesBlackoutPeriodOverNotify(message, fes, ctx);
    }
    // An unknown type shares its return code with a wrong length, so the caller logs and counts it
    // as a failed message.
    TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, fes.pid, ctx);
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Fesi, type, "Receive unknown FES message. (Type=%d)", type);
    return TNQ_ERR_MSG_LENGTH;
}

// A subscription that claims to be shorter than its header is one without TLVs. The other handlers use the header.
bool HasSoundLength(const FESI_MSG_HEADER_S& header, Bytes received) {
    // These three handlers ask HasTlvs() before they read anything further, which is why they can
    // take a message shorter than its header.
    const bool isSubscription = header.ucMsgType == MSG_FESI_SUBSCRIBE_TABLE_STATE ||
                                header.ucMsgType == MSG_FESI_SUBSCRIBE_TABLE ||
                                header.ucMsgType == MSG_FESI_UNSUBSCRIBE_TABLE;
    // The upper bound holds for every type, because Dispatch cuts the message to usMsgLen. With 40
    // bytes received, a claim of 48 is refused; a claim of 32 passes if the header fits in it, and
    // the last 8 bytes are ignored. A claim of 0 passes for a subscription only.
    return Holds<FESI_MSG_HEADER_S>(received) && header.usMsgLen <= received.size() &&
           (header.usMsgLen >= sizeof(header) || isSubscription);
}

// The service state report has to get through while the service is down, or no report could ever
// bring it up. The end of a blackout period is let through as well.
bool NeedsService(uint8_t type) {
    return type != MSG_FESI_SERVICE_STATE_NOTIFY_ERROR && type != MSG_FESI_BLACKOUT_PERIOD;
}

Result Dispatch(const FESI_MSG_HEADER_S& header, Bytes received, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    const uint8_t type = header.ucMsgType;
    // The length comes before the service state, so a malformed message counts as a failure even
    // from an agent that is out of service.
    if (!HasSoundLength(header, received)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Fesi, type,
                       "Receive fes msg of a wrong length[MsgLen=%u, Received=%zu]", Raw(header.usMsgLen),
                       received.size());
        return TNQ_ERR_MSG_LENGTH;
    }
    if (fes.ucServiceState != FesServiceState::Available && NeedsService(type)) {
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Fesi, type,
                       "Receive fes msg but fes service status unavailable[Pid=0x%x, ServiceState=%u, MsgType=%u] ",
                       fes.pid, Raw(fes.ucServiceState), type);
        // Dropping is the expected outcome here, so the message is not booked as a failure.
        return TNQ_OK;
    }

    // Relies on the length check above: first() must not be asked for more bytes than were
    // received. From here on handlers see the claimed length, not the received one.
    const FesMessage message{header, received.first(header.usMsgLen)};
    const Reception* reception = std::ranges::find(kReceptions, type, &Reception::type);
    if (reception == std::end(kReceptions)) return TNQ_RecvFesMsgExt(message, fes, ctx);
    TNQ_DEBUG(ctx, reception->level, "%s", reception->text);
    return reception->handler(message, fes, ctx);
}

}  // namespace

Result TNQ_RecvFesMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const auto header = Load<FESI_MSG_HEADER_S>(message.data);
    // Logs 1 when the sender left the byte-order bit clear and 0 when it is set.
    TNQ_INFO(ctx, "TNQ_FES_MSG_CHECK_BYTEORDER_EQUAL_LOCAL is %u.", (header.ucFlag & fesi::kFlagByteOrder) == 0);

    const uint32_t sender = YAX_MsgSendCidGet(message);
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(sender, ctx);
    if (!fes) {
        TNQ_FESI_ERROR(ctx, ErrorType::UnknownPeer, "Can't find fes info when receive fes msg,[ID:%u]!", sender);
        return TNQ_OK;
    }
    // Counted before the availability check, so the agent's total includes the messages that are
    // dropped below.
    ++fes->receivedMsgs;
    // This is the state of the partner component, not the service state that Dispatch tests. No
    // type is exempt here, so even a service state report is dropped while the partner is
    // unavailable.
    if (!TNQ_IsAvailable(*fes)) {
        ++ctx.fes.uiFesUnavailMsgNum;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Fesi, header.ucMsgType,
                       "Receive fes msg but fes comp status unavailable[Pid=0x%x, CompState=%d] ", sender,
                       int(fes->partnerState));
        return TNQ_OK;
    }

    const Result result = Dispatch(header, message.data, *fes, ctx);
    // The drops above return before this point. A message that Dispatch drops for lack of service
    // does reach it, as TNQ_OK.
    TNQ_CountMsgResult(*fes, result);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process FES message failed! return code = %d", result);
    return result;
}
