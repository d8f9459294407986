// The answers to TEM about SR-TE LSPs and stick labels.
#pragma once

#include "client/pack.h"
#include "tnq/context.h"

TnqiPacker TNQ_PackAddSrTeLspAckMsg;
TnqiPacker TNQ_PackTlvAddSrTeLspAckMsg;
TnqiPacker TNQ_PackAddSrTeStickLabelAckMsg;
TnqiPacker TNQ_PackTlvAddSrTeStickLabelAck;
