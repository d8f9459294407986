// The handlers of the clients' messages, one for each type. A message lies wholly inside what was received;
// its TLVs are still to be checked. The results only feed the client's counters.
#pragma once

#include "client/send_entry.h"

using TnqiMessage = MessageWalk<TNQI_MSG_HEADER_S>::Message;
using TnqiHandler = Result(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// receive_requests.cpp
TnqiHandler TNQ_RecvCommonLspXcMsg, TNQ_RecvRelLspXcMsg, TNQ_RecvFrrLspXcMsg;
TnqiHandler TNQ_RecvTnqiAdd, TNQ_RecvTnqiUpd, TNQ_RecvTnqiDel;

// receive_subscription.cpp
TnqiHandler TNQ_RecvSubscribeInfo, TNQ_RecvUnsubscribeInfo, TNQ_RecvSlaGetLspInfo;

// receive_smoothing.cpp
TnqiHandler TNQ_RecvTnqiSmoothReqMsg, TNQ_RecvTnqiVerifyReqMsg, TNQ_RecvTnqiSmoothOrVerifyReqAck;
TnqiHandler TNQ_RecvTnqiSmoothBegin, TNQ_RecvTnqiBatchUpdMsg, TNQ_RecvTnqiSmoothEnd;
TnqiHandler TNQ_RecvTnqiSmoothBeginAck, TNQ_RecvTnqiSmoothEndAck;

// receive_events.cpp
TnqiHandler TNQ_RecvTnqiNotifyEventMsg;
