// Reading one view or PID table back from the configuration database. Each record goes to the handler
// that a live update of it would reach.
#pragma once

#include "tnq/context.h"

using ViewRestore = Result(TNQ_LOCAL_S& ctx);

ViewRestore TNQ_CfgRecover_VMPLSLSRID;
ViewRestore TNQ_CfgRecover_VBFDVRENABLE;
ViewRestore TNQ_CfgRecover_COMVMPLS;
ViewRestore TNQ_CfgRecover_VTEIpv6Global;
ViewRestore TNQ_CfgRecover_VTELINK;
ViewRestore TNQ_CfgRecover_QDVVERIFICATION;
ViewRestore TNQ_CfgRecover_COMVMPLSCOMMDEF;
ViewRestore TNQ_CfgRecover_VTNQTESITE;
// Starts the job that reads the TE links and then the five ring views in turn.
ViewRestore TNQ_CfgRecover_RingViews;
ViewRestore TNQ_CfgRecover_VSYSVRFC;
ViewRestore TNQ_CfgRecover_VSRTPEGRMTLBL;
ViewRestore TNQ_CfgRecover_VTAVUSWITCH;
ViewRestore TNQ_CfgRecover_VTAVUAPPSWITCH;
ViewRestore TNQ_CfgRecoverVStbCarSpec;

// These read only the peers of this logical and virtual router, and never fail.
ViewRestore TNQ_RestorePidByPID;
ViewRestore TNQ_RestorePidByLRPID;
ViewRestore TNQ_RestorePidByVrPid;
ViewRestore TNQ_RestorePidByLocPid;

// Stops at the first record that is refused. A view that cannot be selected counts as empty.
Result TNQ_RestoreView(uint32_t classId, TNQ_LOCAL_S& ctx);
Result TNQ_RestoreRecord(uint32_t classId, Bytes record, TNQ_LOCAL_S& ctx);
