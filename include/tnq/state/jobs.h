// The job library and the background jobs that are running.
#pragma once

#include "tnq/job.h"

struct JobTypeCounts {
    uint32_t uiJobCount;  // running jobs
    uint32_t uiSchCount;  // slices since the type last had no job
};

struct JobState {
    ZOK_JOB_LIB lib;
    List<&TNQ_JOB_CB_S::link> list;  // its size is the JobCbCount of the displays
    // The same jobs by key, for there may be one for each interface.
    Tree<&TNQ_JOB_CB_S::byKey, &TNQ_JOB_CB_S::stJobKey, TNQ_CompareJobKey> byKey;
    TNQ_JOB_CB_S* inSlice;  // the job whose handler runs now
    std::array<JobTypeCounts, TNQ_JOB_TYPE_COUNT> byType;
    std::array<uint16_t, TNQ_JOB_QUOTA_COUNT> ausJobSchCount;

    bool JobFlag;       // a trigger message came since the last protect tick
    bool JobDelayFlag;  // a job library is busy, so the protect tick is fast

    uint32_t startFailures;
    uint32_t createFailures;
    uint32_t slicesWithoutBlock;
};
