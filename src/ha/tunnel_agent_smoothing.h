// Smoothing with the tunnel agent: what is done with each of its messages once it has been checked and matched.
#pragma once

#include "resource/tunnel_agent_entry.h"

using TnlmHandler = Result(uint32_t sender, const TnlmiMessage& message, TNQ_LOCAL_S& ctx);

// The agent collects its producers.
TnlmHandler TNQ_ProcTnlmCollectProd;
TnlmHandler TNQ_ProcTnlmBUProdBgnAck;
TnlmHandler TNQ_ProcTnlmUpdProducerAckMsg;
TnlmHandler TNQ_ProcTnlmBUProdEndAck;

// It has the tunnels of one class and family sent again.
TnlmHandler TNQ_ProcTnlmSmoothReq;
TnlmHandler TNQ_ProcTnlmVerifyReq;
TnlmHandler TNQ_ProcTnlmSmoothBgnAck;
TnlmHandler TNQ_ProcTnlmSmoothEndAck;
TnlmHandler TNQ_ProcTnlmNotifyEvent;
