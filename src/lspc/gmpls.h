// GMPLS LSPs and their data-link resources.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcGmplsDelDataLinkResJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
