// The PID tables, from which alone the component learns its peers. An addition and a setting both
// announce a PID, a deletion withdraws it, and any other operation does nothing.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

// Leaves a record of any other class alone.
Result TNQ_ProcPidTableInfo(uint32_t classId, Bytes record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);

Result TNQ_ProcPidTable(const cfgi::PidRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidTableByLr(const cfgi::PidByLrRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidTableByVr(const cfgi::PidByVrRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidTableByLoc(const cfgi::PidByLocRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidbyIfGrp(const cfgi::PidByIfGroupRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);

// Offered to the host; the component itself does not call them.
Result TNQ_ProcPidbyLrCreate(const cfgi::PidNotice& notice, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPidbyIfNotify(const cfgi::PidNotice& notice, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);

Result TNQ_ProcTemPidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcResmPidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRsvpPidbyIfNotify(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
