// The shape of the jobs that visit the LSPs of the CRC interfaces: a slice does at most kCrcSliceLsps LSPs,
// from a cursor of an interface and an XC index within it that is looked up again at every slice. A slice
// whose budget runs out just as an interface ends moves on to the next interface, or ends the job, rather than
// start that interface again.
#pragma once

#include <array>
#include <span>

#include "tnq/context.h"
#include "tnq/job.h"

inline constexpr uint32_t kCrcSliceLsps = 500;
// The members whose LSPs are sought together ahead of their visits.
inline constexpr size_t kCrcMembersAhead = 32;

// Starts the searches for the LSPs of `node` and the members after it in the XC-index tree: in a tree larger than
// the caches each search waits for memory at every step, and the members of one interface lie far apart in it.
inline void TNQ_PrefetchCrcMembers(const TNQ_CRC_IF_CB_S& crcIf, const CrcLspNode* node, const TNQ_LOCAL_S& ctx) {
    std::array<uint32_t, kCrcMembersAhead> xcIndexes;
    size_t count = 0;
    for (; node && count < xcIndexes.size(); node = crcIf.lsps.Next(*node)) xcIndexes[count++] = node->LspXcIndex;
    ctx.lsps.byXcIndex.PrefetchPaths(std::span(xcIndexes).first(count));
}

// Visits the members of one interface from the job's XC cursor; member XC indexes without an LSP are skipped.
// TNQ_JOB_CONTINUE when the budget ran out with members left, the cursor then at the next of them.
template <class Visit>
Result TNQ_CrcMembersSlice(uint32_t ifIndex, JobCursor& at, uint32_t& count, Visit visit, TNQ_LOCAL_S& ctx) {
    for (size_t ahead = 0;; --ahead) {
        TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
        const CrcLspNode* node = crcIf ? crcIf->lsps.FindOrNext(at.xcIndex) : nullptr;
        if (ahead == 0 && node) {
            TNQ_PrefetchCrcMembers(*crcIf, node, ctx);
            ahead = kCrcMembersAhead;
        }
        while (node && !ctx.lsps.byXcIndex.Find(node->LspXcIndex)) node = crcIf->lsps.Next(*node);
        if (!node) {
            at.xcIndex = 0;
            return TNQ_JOB_DONE;
        }
        const uint32_t xcIndex = node->LspXcIndex;
        if (count >= kCrcSliceLsps) {
            at.xcIndex = xcIndex;
            return TNQ_JOB_CONTINUE;
        }
        ++count;
        visit(*crcIf, *ctx.lsps.byXcIndex.Find(xcIndex));
        if (xcIndex == UINT32_MAX) {
            at.xcIndex = 0;
            return TNQ_JOB_DONE;
        }
        at.xcIndex = xcIndex + 1;
    }
}

// Every interface from the job's interface cursor on, with one budget. TNQ_JOB_DONE once the last is finished.
template <class Enter, class Visit>
Result TNQ_CrcInterfacesSlice(TNQ_JOB_CB_S& job, Enter enter, Visit visit, TNQ_LOCAL_S& ctx) {
    uint32_t count = 0;
    for (TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.FindOrNext(job.cursor.ifIndex); crcIf;) {
        const uint32_t ifIndex = crcIf->IfIndex;
        enter(ifIndex);
        job.cursor.ifIndex = ifIndex;
        if (TNQ_CrcMembersSlice(ifIndex, job.cursor, count, visit, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
        crcIf = ctx.tunnels.crcInterfaces.FindNext(ifIndex);
        if (crcIf && count >= kCrcSliceLsps) {
            job.cursor.ifIndex = crcIf->IfIndex;
            return TNQ_JOB_CONTINUE;
        }
    }
    return TNQ_JOB_DONE;
}
