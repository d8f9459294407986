// The views of the configuration restore that a job reads back a slice at a time: the TE links, then the five
// ring views, every ring's basic view, the maps, the sink nodes, the virtual nodes and the OAM of the spans, in
// the order of the restore's rows. Read in the start of work, a thousand TE links took one call of 2 ms, and a
// thousand rings one of many milliseconds. The job holds the select of the view in hand, and applies each record
// as the live configuration would, on whatever role the board has by then; like the static LSPs' views, the
// restore is finished only once it has read them all, so a standby takes no batch backup and a soft-reset master
// reads no backup table before.
//
// The static LSPs' views name the TE links' interfaces, so their jobs start only once the TE links are read;
// the end of the TE-link view reports it, and the restore starts them then. A TE link that is refused ends the
// TE links, and neither the ring views nor the static LSPs' views are read, as a restore in one call would read
// none of the rows after it.
//
// A select holds its view as it was when it began. A live change of a ring that came before the job has read
// the view to its end would be undone by a record read after it, so any such change first has the job read
// the rest of the views at once: the change then meets what a restore in one call would have left. A change of
// one TE link, and a tunnel of an outer layer, which makes its interface a TE link, have only that interface's TE
// link read first, from the configuration as it stands, unless the job has read it already: the job then passes
// over its stored record, which the change or the tunnel would find undone. The record read ahead holds the
// change, so that applied before it, it leaves the link as the stored record and the change would. Any other
// change of the configuration has the job read the rest of the TE links, as it may name any of their interfaces.
#include "config/database.h"
#include "config/update.h"
#include "display/select.h"
#include "frame/jobs.h"
#include "ha/config_restore.h"
#include "ha/restore_views.h"
#include "store/interface.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/config.h"

namespace {

// What a slice may spend: a TE link takes about 2 us, a record of a ring five times that, as a sink node of a
// ring already in service brings four ring LSPs with it.
constexpr uint32_t kRoomPerSlice = 250;
constexpr uint32_t kTeLinkWeight = 1;
constexpr uint32_t kRingRecordWeight = 5;
constexpr uint32_t kNoQuota = UINT32_MAX;
constexpr Result kNoMemory = 12;

// One record at a time, as the restore of a view reads it.
class RecordBuffer {
public:
    RecordBuffer(uint32_t classId, TNQ_LOCAL_S& ctx) {
        ready_ = TNQ_AllocDbDataBuffer(records_, TNQ_ViewRecordSize(classId), 1, ctx) == TNQ_OK;
    }
    RecordBuffer(const RecordBuffer&) = delete;
    ~RecordBuffer() { TNQ_Delete(records_.buffer); }

    bool Ready() const { return ready_; }
    TNQ_DB_DATA_BUF_S& Records() { return records_; }

private:
    TNQ_DB_DATA_BUF_S records_{};
    bool ready_ = false;
};

void EndSelect(JobCursor& at) {
    if (at.uiSelectHandle != TNQ_NO_SELECT_HANDLE) QOB_DBEndSelect(at.uiSelectHandle);
    at.uiSelectHandle = TNQ_NO_SELECT_HANDLE;
}

// TNQ_OK with the select open, or with none when the view cannot be selected: it then counts as empty.
Result OpenView(uint32_t classId, JobCursor& at, TNQ_LOCAL_S& ctx) {
    Owned<QOB_DB_COND_S> conditions(TNQ_New<QOB_DB_COND_S>(MemClass::Config, ctx));
    if (!conditions) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Failed to malloc memory while restore config.");
        return kNoMemory;
    }
    QOB_DB_SELECT select = QOB_DB_NO_SELECT;
    if (Result result = TNQ_GetSelectHandleByCond(classId, select, *conditions); result != ZOK_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "cannot fetch records in table, uiRet 0x%x", result);
        at.uiSelectHandle = TNQ_NO_SELECT_HANDLE;
        return TNQ_OK;
    }
    at.uiSelectHandle = select;
    return TNQ_OK;
}

// Whether a stored record is one that was read ahead of the job.
using PassOver = bool(Bytes record, const TNQ_LOCAL_S& ctx);

// Applies the view's next records while `room` holds their weight: TNQ_OK once it is read to its end,
// TNQ_JOB_CONTINUE when the room is used up, or the failure of the select, a fetch or a record.
Result ReadView(uint32_t classId, uint32_t weight, PassOver* passOver, JobCursor& at, uint32_t& room,
                TNQ_LOCAL_S& ctx) {
    if (at.uiSelectHandle == TNQ_NO_SELECT_HANDLE) {
        if (Result result = OpenView(classId, at, ctx); result != TNQ_OK) return result;
        if (at.uiSelectHandle == TNQ_NO_SELECT_HANDLE) return TNQ_OK;
    }
    RecordBuffer buffer(classId, ctx);
    if (!buffer.Ready()) return kNoMemory;
    for (; room >= weight; room -= weight) {
        const Result fetched = QOB_DBFetchSelectRec(at.uiSelectHandle, buffer.Records());
        if (fetched == QOB_ERR_NO_RECORD || (fetched == ZOK_OK && buffer.Records().recordCount != 1)) return TNQ_OK;
        if (fetched != ZOK_OK) {
            TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Failed to fetch record(ErrCode = %u).", fetched);
            return TNQ_ERR;
        }
        const Bytes record = buffer.Records().Record(0);
        if (passOver && passOver(record, ctx)) continue;
        if (Result result = TNQ_RestoreRecord(classId, record, ctx); result != TNQ_OK) return result;
    }
    return TNQ_JOB_CONTINUE;
}

using RingViewRestore = Result(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx);

Result ReadRingView(uint32_t classId, JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadView(classId, kRingRecordWeight, nullptr, at, room, ctx);
}

bool ReadAhead(Bytes record, const TNQ_LOCAL_S& ctx) {
    return ctx.config.teLinksReadAhead.Find(Load<cfgi::TeLinkRecord>(record).ifIndex);
}

Result ReadTeLinks(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadView(CLASSID_DAMVIEW_VTELINK, kTeLinkWeight, ReadAhead, at, room, ctx);
}

void ForgetReadAhead(TNQ_LOCAL_S& ctx) {
    while (TNQ_TELINK_READ_AHEAD_S* each = ctx.config.teLinksReadAhead.PopFirst()) TNQ_Delete(each);
}

// The interface's TE link as the configuration holds it now, if it holds one.
Result ReadStoredTeLink(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    const DbReader::Match byIfIndex[] = {{0, ifIndex}};
    DbReader reader(QOB_TableOfClass(CLASSID_DAMVIEW_VTELINK), sizeof(cfgi::TeLinkRecord), byIfIndex, ctx);
    if (reader.Stage() != DbReader::State::Open) return TNQ_ERR;
    for (;;) {
        const Result fetched = reader.Fetch();
        if (fetched == QOB_ERR_NO_RECORD) return TNQ_OK;
        if (fetched != ZOK_OK) return fetched;
        if (Result result = TNQ_RestoreRecord(CLASSID_DAMVIEW_VTELINK, reader.Record(), ctx); result != TNQ_OK) {
            return result;
        }
    }
}

Result TNQ_CfgRecover_VRINGBASIC(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadRingView(CLASSID_DAMVIEW_VRINGBASIC, at, room, ctx);
}

Result TNQ_CfgRecover_VRINGMAP(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadRingView(CLASSID_DAMVIEW_VRINGMAP, at, room, ctx);
}

Result TNQ_CfgRecover_VRINGSINKNODE(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadRingView(CLASSID_DAMVIEW_VRINGSINKNODE, at, room, ctx);
}

Result TNQ_CfgRecover_VRINGVITUALHOP(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadRingView(CLASSID_DAMVIEW_VRINGVITUALHOP, at, room, ctx);
}

Result TNQ_CfgRecover_VTPMERINGPUB(JobCursor& at, uint32_t& room, TNQ_LOCAL_S& ctx) {
    return ReadRingView(CLASSID_DAMVIEW_VTPMERINGPUB, at, room, ctx);
}

struct RingView {
    uint32_t classId;
    uint32_t row;  // in the restore's table
    RingViewRestore* restore;
    const char* failed;
    const char* finished;
};

constexpr RingView kRingViews[] = {
    {CLASSID_DAMVIEW_VTELINK, 7, ReadTeLinks, "Failed to restore te link.", "Finish cfg recover of VTELINK."},
    {CLASSID_DAMVIEW_VRINGBASIC, 15, TNQ_CfgRecover_VRINGBASIC, "Failed to restore ring basic configuration.",
     "Finish cfg recover of VRINGBASIC."},
    {CLASSID_DAMVIEW_VRINGMAP, 16, TNQ_CfgRecover_VRINGMAP, "Failed to restore ring map configuration.",
     "Finish cfg recover of VRINGMAP."},
    {CLASSID_DAMVIEW_VRINGSINKNODE, 17, TNQ_CfgRecover_VRINGSINKNODE, "Failed to restore ring sink node configuration.",
     "Finish cfg recover of VRINGSINKNODE."},
    {CLASSID_DAMVIEW_VRINGVITUALHOP, 18, TNQ_CfgRecover_VRINGVITUALHOP,
     "Failed to restore ring virtual node configuration.", "Finish cfg recover of VRINGVITUALHOP."},
    {CLASSID_DAMVIEW_VTPMERINGPUB, 19, TNQ_CfgRecover_VTPMERINGPUB, "Failed to restore ring tpoam configuration.",
     "Finish cfg recover of VTPMERINGPUB."},
};
constexpr uint32_t kRingViewCount = std::size(kRingViews);
constexpr uint32_t kTeLinkView = 0;
constexpr uint32_t kFirstRingView = 1;

TNQ_JOB_KEY_S RingRestoreJobKey(const TNQ_LOCAL_S& ctx) { return TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_RING, ctx); }

// The views after a refused record are not read, as a restore in one call would read none of the rows after it.
void FailView(const RingView& view, Result result, JobCursor& at, TNQ_LOCAL_S& ctx) {
    EndSelect(at);
    TNQ_ERROR(ctx, "%s", view.failed);
    TNQ_ERROR(ctx, "Failed to recover table(ClassId:0x%x), ret:0x%x.", view.classId, result);
    TNQ_REPORT_FAULT("Proc Cfg AppDb error: classId:0x%x", view.classId);
    TNQ_ERROR(ctx, "Failed to recover appdb table(ClassId:0x%x).", view.classId);
    TNQ_REPORT_FAULT("tnq restore fail, ret:%u, index:%u, cId: 0x%x", result, view.row, view.classId);
    if (at.ringView == kTeLinkView) {
        ForgetReadAhead(ctx);
        TNQ_DropCfgRecoverNotStarted(ctx);
        TNQ_ProcOneTblCfgRecoverComplete(CLASSID_DAMVIEW_VTELINK, ctx);
    }
    at.ringView = kRingViewCount;
}

// Reads on from the cursor, `quota` in weight at most, until the view `until`; reports the end of the TE links
// and that of the ring views once each.
Result RunViewRestore(JobCursor& at, uint32_t quota, uint32_t until, TNQ_LOCAL_S& ctx) {
    for (uint32_t room = quota; at.ringView < kRingViewCount;) {
        if (at.ringView == until) return TNQ_JOB_CONTINUE;
        const RingView& view = kRingViews[at.ringView];
        const Result result = view.restore(at, room, ctx);
        if (result == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
        if (result != TNQ_OK) {
            FailView(view, result, at, ctx);
            break;
        }
        EndSelect(at);
        TNQ_INFO(ctx, "%s", view.finished);
        if (++at.ringView == kFirstRingView) {
            ForgetReadAhead(ctx);
            TNQ_ProcOneTblCfgRecoverComplete(CLASSID_DAMVIEW_VTELINK, ctx);
        }
    }
    TNQ_ProcOneTblCfgRecoverComplete(CLASSID_DAMVIEW_VRINGBASIC, ctx);
    return TNQ_JOB_DONE;
}

TNQ_JOB_CB_S* JobOutsideItsSlice(TNQ_LOCAL_S& ctx) {
    TNQ_JOB_CB_S* job = TNQ_FindJobCb(RingRestoreJobKey(ctx), ctx);
    return job && job != ctx.jobs.inSlice ? job : nullptr;
}

}  // namespace

Result TNQ_CfgRecover_RingViews(TNQ_LOCAL_S& ctx) {
    uint32_t database = 0;
    if (Result result = ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, database); result != ZOK_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Failed to get DB while trying to restore config(ErrCode = %u).",
                       result);
        TNQ_ERROR(ctx, "%s", kRingViews[0].failed);
        return TNQ_ERR;
    }
    // A job of an earlier start may still be reading: it goes on, and reports once. A new one reads every TE
    // link, whatever a job deleted unfinished had read ahead.
    if (!TNQ_FindJobCb(RingRestoreJobKey(ctx), ctx)) ForgetReadAhead(ctx);
    if (TNQ_StartJob(RingRestoreJobKey(ctx), ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to start the job that restores the TE links and the ring views.");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

void TNQ_InitRingRestoreCursor(JobCursor& at) {
    at.ringView = 0;
    at.uiSelectHandle = TNQ_NO_SELECT_HANDLE;
}

bool TNQ_IsTeLinkRestoreByJob(TNQ_LOCAL_S& ctx) {
    const TNQ_JOB_CB_S* job = TNQ_FindJobCb(RingRestoreJobKey(ctx), ctx);
    return job && job->cursor.ringView == kTeLinkView;
}

Result TNQ_ProcRingViewRestoreJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    return RunViewRestore(job.cursor, kRoomPerSlice, kRingViewCount, ctx);
}

void TNQ_FinishRingViewRestore(TNQ_LOCAL_S& ctx) {
    TNQ_JOB_CB_S* job = JobOutsideItsSlice(ctx);
    if (!job) return;
    TNQ_INFO(ctx, "A ring's configuration changes: the rest of the ring views are restored first.");
    RunViewRestore(job->cursor, kNoQuota, kRingViewCount, ctx);
    TNQ_DelJobByKey(RingRestoreJobKey(ctx), ctx);
}

void TNQ_FinishTeLinkRestore(TNQ_LOCAL_S& ctx) {
    TNQ_JOB_CB_S* job = JobOutsideItsSlice(ctx);
    if (!job || job->cursor.ringView != kTeLinkView) return;
    TNQ_INFO(ctx, "The configuration changes: the rest of the TE links are restored first.");
    if (RunViewRestore(job->cursor, kNoQuota, kFirstRingView, ctx) == TNQ_JOB_DONE) {
        TNQ_DelJobByKey(RingRestoreJobKey(ctx), ctx);
    }
}

void TNQ_RestoreTeLinkAhead(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_JOB_CB_S* job = JobOutsideItsSlice(ctx);
    if (!job || job->cursor.ringView != kTeLinkView) return;
    TeLinksReadAhead& readAhead = ctx.config.teLinksReadAhead;
    if (readAhead.Find(ifIndex)) return;
    auto* mark = TNQ_New<TNQ_TELINK_READ_AHEAD_S>(MemClass::ConfigRestore, ctx);
    if (!mark) return TNQ_FinishTeLinkRestore(ctx);
    mark->IfIndex = ifIndex;
    readAhead.Insert(*mark);
    // A link that holds the operator's settings was read by the job: the mark keeps a record stored before the
    // change from being read again, and nothing more is needed.
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (ifCb && ifCb->ConfiguredTeLinkFlag != 0) return;
    TNQ_INFO(ctx, "The configuration changes: the te link of interface 0x%x is restored first.", ifIndex);
    if (ReadStoredTeLink(ifIndex, ctx) == TNQ_OK) return;
    // The job meets the same record in its turn, and fails the restore as a restore in one call would.
    readAhead.Erase(*mark);
    TNQ_Delete(mark);
    TNQ_FinishTeLinkRestore(ctx);
}
