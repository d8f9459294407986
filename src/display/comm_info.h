// The record of one peer in the communication display, which the socket service fills for itself too.
#pragma once

#include "config/query.h"
#include "tnq/context.h"
#include "tnq/wire/diagnostics.h"

using VerifyTime = diag::Time;
using diag::TNQ_TECOMMINFO_REC_S;

inline constexpr uint32_t kTeCommRecordKind = diag::kCommRecordKind;

// The channel's counters, into the positions that every peer's record has them in.
void TNQ_FillCommChannelInfo(TNQ_TECOMMINFO_REC_S& record, Channel channel);
