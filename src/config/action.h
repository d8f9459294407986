// Action requests: commands that do something once and change no stored configuration. A handler takes
// its class's record, or only the context if the record says nothing: `Result (const cfgi::X&, ctx)`.
#pragma once

#include "config/update.h"

// The action was understood but not carried out. Any other failure leaves its atom unanswered.
inline constexpr Result TNQ_ERR_ACTION_REFUSED = 4403;

Result TNQ_ProcActionReq(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx);

// Of an action or a query.
Result TNQ_CheckActReqMsgTransType(const YAX_MSG_S& request, TNQ_LOCAL_S& ctx);

Result TNQ_DecodeActionReqAtomBlock(const QOB_ATOM_S& block, ConfigurationAtom& atom, TNQ_LOCAL_S& ctx);
Result TNQ_RefuseActionClass(uint32_t classId, TNQ_LOCAL_S& ctx);

Result TNQ_ProcSetSrtpFastSwt(const cfgi::SrtpFastSwitchAction& action, TNQ_LOCAL_S& ctx);

// The blackout period, during which the forwarding engines load a patch.
Result TNQ_ProcSetBalckoutPeriodFlag(const cfgi::BlackoutAction& action, TNQ_LOCAL_S& ctx);
Result TNQ_NotifyTemBlackoutStart(TNQ_LOCAL_S& ctx);
void TNQ_StartFesPatchLoadStateTimer(TNQ_LOCAL_S& ctx);
Result TNQ_ProcPatchLoadStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
