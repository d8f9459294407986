// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "ha/feature_smoothing.h"

Result TNQ_ProcTemSmoothSrTeLsp(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTemSmoothSrhLsp(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTemSmoothStickLabel(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
