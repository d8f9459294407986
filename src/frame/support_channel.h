// The channel that carries answers and status subscriptions to the platform's HA agent.
#pragma once

#include "tnq/context.h"

Result TNQ_CreateDruMmgrInst(TNQ_LOCAL_S& ctx);

enum DruAnswerFlag : uint8_t { TNQ_DRU_REQUEST = 0, TNQ_DRU_ANSWER = 7 };

// `msgType` is a BEQ_MSG_TYPE_E. `result` goes into an answer, `targetPid` into a subscription.
Result TNQ_ReliableSendCtrlMsgToDru(uint32_t msgType, DruAnswerFlag answerFlag, Result result, uint32_t componentId,
                                    uint32_t targetPid, TNQ_LOCAL_S& ctx);
