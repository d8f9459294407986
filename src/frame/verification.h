// Continued verification: the master asks its clients, one at a time, to verify their data with it.
#pragma once

#include "tnq/context.h"

// Only TEM and the RSVP instances take part.
Result TNQ_AddConVerifyComp(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
Result TNQ_DeleteConVerifyComp(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_VERIFY_DELAY_MS = 30'000;
Result TNQ_StartDelayVerifyTimer(TNQ_LOCAL_S& ctx, uint32_t ms = TNQ_VERIFY_DELAY_MS);
Result TNQ_ProcVerifyDelayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// What a verification with the tunnel agent is about.
enum TNQ_VERIFY_CLASS_E : uint32_t {
    TNQ_VERIFY_PRODUCER_1 = 1,
    TNQ_VERIFY_PRODUCER_2 = 2,
    TNQ_VERIFY_P2P = 3,
    TNQ_VERIFY_P2MP = 4,
    TNQ_VERIFY_ALL = 5,
};
bool TNQ_bIsPermitVerify(const TNQ_COMP_INFO_S& tnlm, uint32_t verifyClass);
bool TNQ_bIsTnlmiVerifing(const TNQ_COMP_INFO_S& tnlm, uint32_t verifyClass);

// Logs what the cycle with the client found, and moves on to the next slot.
void TNQ_RecordTemCommVfyLog(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);
void TNQ_RecordRsvpCommVfyLog(TNQ_COMP_INFO_S& rsvp, TNQ_LOCAL_S& ctx);
void TNQ_AdvanceVerifyLog(TNQ_COMP_INFO_S& peer);

// Each writes a diagnostic record, unless the verification changed nothing.
void TNQ_RecordTunnelVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordTunnelGrpVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordEgressOAMVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordAssTunnelGrpVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordInSegmentVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordOutSegmentVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordLeafVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
void TNQ_RecordLspVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx);
