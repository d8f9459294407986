// The stored views and PID tables, record by record. A view that cannot be read to its end, or one of
// whose records is refused, fails the start of work. A PID table never does: its peer can still be announced.
#include "ha/restore_views.h"

#include "config/database.h"
#include "config/pid_table.h"
#include "config/switches.h"
#include "config/update.h"
#include "config/views.h"
#include "slspm/ring.h"
#include "tnq/log.h"

namespace {

// The job that restores the ring views has a constant of the same name and value, so a lack of
// memory gives the same code on both paths.
constexpr Result kNoMemory = 12;

// The two log lines of a view, which RestoreAndReport chooses between by the result.
struct ViewTexts {
    const char* failed;
    const char* finished;
};

void ReportNoDatabase(uint32_t classId, Result result, TNQ_LOCAL_S& ctx) {
    if (classId == CLASSID_DAMVIEW_VSRTPEGRMTLBL) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore,
                       "Failed to get DB while trying to restore sr-tp egress remote label config(ErrCode = %u).",
                       result);
    } else if (classId == VStbCarSpec) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore,
                       "[SELF-PING session car]Failed to get DB while trying to restore config(ErrCode = %u).", result);
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Failed to get DB while trying to restore config(ErrCode = %u).",
                       result);
    }
}

// Common body of the TNQ_CfgRecover functions below: it checks that the configuration database is
// known, reads the whole view and logs the outcome.
Result RestoreAndReport(uint32_t classId, const ViewTexts& texts, TNQ_LOCAL_S& ctx) {
    uint32_t database = 0;
    // The value read into database is not used afterwards. The call serves as a check, and when it
    // fails the view is not touched.
    if (Result result = ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, database); result != ZOK_OK) {
        ReportNoDatabase(classId, result, ctx);
        return TNQ_ERR;
    }
    const Result result = TNQ_RestoreView(classId, ctx);
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "%s", texts.failed);
    } else {
        TNQ_INFO(ctx, "%s", texts.finished);
    }
    // The code is passed on unchanged, so a caller can see kNoMemory or the error of the record
    // that was refused. A view that could not be selected comes back as TNQ_OK and so logs the
    // finished text.
    return result;
}

// Whether the reader found no memory, which is then reported.
bool LacksMemory(const DbReader& reader, TNQ_LOCAL_S& ctx) {
    // Two states mean no memory. NoConditions falls through to the log line below, while NoBuffer
    // returns true at once with nothing logged here. Any other state returns false, and the caller
    // must still check for NotSelected.
    if (reader.Stage() != DbReader::State::NoConditions) return reader.Stage() == DbReader::State::NoBuffer;
    TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Failed to malloc memory while restore config.");
    return true;
}

// These three views apply a record only as a setting.
Result TNQ_RestoreRecordForDefault(uint32_t classId, Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Restore Record (ViewId = 0x%x).", classId);
    switch (classId) {
        case VStbCarSpec: return TNQ_ProcVStbCarSpec(Load<cfgi::CarSpecRecord>(record), QOB_OP_SET, ctx);
        case VTAVUAPPSWITCH: return TNQ_ProcTavuAppsSwitch(Load<cfgi::TavuAppSwitchRecord>(record), QOB_OP_SET, ctx);
        case VTAVUSWITCH: return TNQ_ProcTavuGlobalSwitch(Load<cfgi::TavuSwitchRecord>(record), QOB_OP_SET, ctx);
        // This error is not final, as TNQ_RestoreRecord answers it by trying TNQ_RestoreRecordDef.
        // A record of CLASSID_DAMVIEW_VSRTPEGRMTLBL, which neither switch lists, logs this line
        // and is then handed on there.
        default: TNQ_ERROR(ctx, "Invalid View(ViewId = %u).", classId); return TNQ_ERR;
    }
}

void RestoreTeSite(const cfgi::TeSiteRecord& site, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_VTNQTESITE config message \r\n");
    // One site record carries two settings, and each of the two decoders is given the whole
    // record.
    TNQ_DecodeGlobalLoopBack(site, QOB_OP_ADD, ctx);
    TNQ_DecodeGlobalFrrSwitchDelay(site, QOB_OP_ADD, ctx);
}

// Where a PID table keeps the fields that its records are selected by. The component type is field
// 0 in all four tables; the logical router's field is 2 in PIDTABLE and 3 in the others.
struct PidTable {
    static constexpr uint8_t kTypeField = 0;

    uint32_t classId;
    uint8_t lrField;
    bool hasVrField;  // it follows the logical router's
};

// Hands over records until a fetch returns something other than ZOK_OK. The result of a record is
// not looked at, so unlike in TNQ_RestoreView no record ends the loop.
void TNQ_RestorePidFromDB(DbReader& reader, uint32_t classId, uint32_t type, TNQ_LOCAL_S& ctx) {
    Result result;
    while ((result = reader.Fetch()) == ZOK_OK) TNQ_RestoreRecord(classId, reader.Record(), ctx);
    // Running out of records is the normal end. Any other code is logged and goes no further,
    // since the function returns nothing.
    if (result == QOB_ERR_NO_RECORD) {
        TNQ_INFO(ctx,
                 classId == PIDTABLEBYLR ? "Read LRPID record for comp %u end." : "Read PID record for comp %u end.",
                 type);
    } else if (classId == PIDTABLEBYLR || classId == PIDTABLEBYLOC) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Failed to fetch record(ErrCode = %u, comType = %u).", result,
                       type);
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Failed to fetch record(ErrCode = %u, uiComType = %u).", result,
                       type);
    }
}

void RestorePidsOfType(const PidTable& table, uint32_t type, TNQ_LOCAL_S& ctx) {
    // All three conditions are built, though the last one is meaningful only for a table with a
    // virtual router field; the span below leaves it out otherwise.
    const DbReader::Match own[] = {
        {PidTable::kTypeField, type},
        {table.lrField, ctx.self.LrIndex},
        {static_cast<uint8_t>(table.lrField + 1), ctx.self.VrIndex},
    };
    // The negated flag counts as 0 or 1. With hasVrField true the span has 3 - 0 = 3 conditions;
    // with it false it has 3 - 1 = 2, the type and the logical router.
    const auto matches = std::span(own).first(std::size(own) - !table.hasVrField);
    DbReader reader(QOB_TableOfClass(table.classId), TNQ_ViewRecordSize(table.classId), matches, ctx);
    // This return, like the one after a failed select, gives up one component type only. The
    // caller's loop goes on with the next.
    if (LacksMemory(reader, ctx)) return;
    if (reader.Stage() == DbReader::State::NotSelected) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore,
                       table.classId == PIDTABLEBYLOC ? "cannot fetch records in table, [ret = 0x%x, ViewId = 0x%x]"
                                                      : "cannot fetch records in table, [uiRet = 0x%x, ViewId = 0x%x]",
                       reader.SelectResult(), table.classId);
        return;
    }
    TNQ_RestorePidFromDB(reader, table.classId, type, ctx);
}

void TNQ_RestorePidByPIDForComp(uint32_t type, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recover Pid By PID For comp %u", type);
    // The logical router is matched in field 2 and the virtual router in field 3, one lower than
    // in the two other tables that have both.
    RestorePidsOfType({.classId = PIDTABLE, .lrField = 2, .hasVrField = true}, type, ctx);
}

void TNQ_RestorePidByLRPIDForComp(uint32_t type, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recover LRPid By LRPID For comp %u", type);
    // The match for this table ends at the logical router, so the virtual router does not narrow
    // what is read.
    RestorePidsOfType({.classId = PIDTABLEBYLR, .lrField = 3, .hasVrField = false}, type, ctx);
}

void TNQ_RestorePidByVrPidForComp(uint32_t type, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recover VrPid By VRPID For comp %u", type);
    RestorePidsOfType({.classId = PIDTABLEBYVR, .lrField = 3, .hasVrField = true}, type, ctx);
}

void TNQ_RestorePidByLocPIDForComp(uint32_t type, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recover LocPid By LOCPID For comp %u", type);
    RestorePidsOfType({.classId = PIDTABLEBYLOC, .lrField = 3, .hasVrField = true}, type, ctx);
}

}  // namespace

Result TNQ_RestoreView(uint32_t classId, TNQ_LOCAL_S& ctx) {
    // An empty list of conditions selects the whole view.
    DbReader reader(QOB_TableOfClass(classId), TNQ_ViewRecordSize(classId), {}, ctx);
    if (LacksMemory(reader, ctx)) return kNoMemory;
    if (reader.Stage() == DbReader::State::NotSelected) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "cannot fetch records in table, uiRet 0x%x",
                       reader.SelectResult());
        return TNQ_OK;
    }

    Result fetched;
    while ((fetched = reader.Fetch()) == ZOK_OK) {
        // The refusing handler's code is returned as it is. Records applied before it stay
        // applied, as nothing here takes them back.
        if (Result result = TNQ_RestoreRecord(classId, reader.Record(), ctx); result != TNQ_OK) return result;
    }
    // Only this code means that the view was read to its end. Any other failure of a fetch becomes
    // TNQ_ERR, even if records were already applied.
    if (fetched == QOB_ERR_NO_RECORD) return TNQ_OK;
    TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Failed to fetch record(ErrCode = %u).", fetched);
    return TNQ_ERR;
}

// Picks the handler for one record by its view. The whole-view restore, the PID tables and the job
// for TE links and rings all come through here, so a change to a case affects each path that reads
// that view.
Result TNQ_RestoreRecord(uint32_t classId, Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Restore Record (ViewId = 0x%x).", classId);
    switch (classId) {
        case VBFDVRENABLE: return TNQ_ProcGlobalBfdCfg(Load<cfgi::GlobalBfdRecord>(record), QOB_OP_ADD, ctx);
        case VSYSVRFC: return TNQ_ProcRestoreSysVrfc(Load<cfgi::SysVerifyRecord>(record), ctx);
        case CLASSID_DAMVIEW_VMPLS: return TNQ_ProcRestoreMplsSite(Load<cfgi::MplsSiteRecord>(record), ctx);
        case CLASSID_DAMVIEW_VTEIPV6GLOBAL:
            return TNQ_ProcRestoreVTEIpv6Global(Load<cfgi::TeIpv6GlobalRecord>(record), ctx);
        case CLASSID_DAMVIEW_VTELINK: return TNQ_ProcRestoreTelink(Load<cfgi::TeLinkRecord>(record), ctx);
        case CLASSID_DAMVIEW_COMVMPLSCOMMDEF:
            return TNQ_ProcRestoreMplsDefaultData(Load<cfgi::MplsDefaultRecord>(record), ctx);
        // The ring handlers take the raw bytes, whereas the cases above load the record into its
        // type first.
        case CLASSID_DAMVIEW_VRINGBASIC: return TNQ_ProcRestoreRingBasic(record, ctx);
        case CLASSID_DAMVIEW_VRINGMAP: return TNQ_ProcRestoreRingMap(record, ctx);
        case CLASSID_DAMVIEW_VRINGSINKNODE: return TNQ_ProcRestoreRingSinkNode(record, ctx);
        case CLASSID_DAMVIEW_VRINGVITUALHOP: return TNQ_ProcRestoreRingVirtualNode(record, ctx);
        case CLASSID_DAMVIEW_VTPMERINGPUB: return TNQ_ProcRestoreRingOam(record, ctx);

        // None of these can fail the restore.
        case VMPLSLSRID: break;
        case QDVVERIFICATION: TNQ_ProcPeriodVerifyCfg(Load<cfgi::PeriodVerifyRecord>(record), QOB_OP_ADD, ctx); break;
        case CLASSID_DAMVIEW_VTNQTESITE: RestoreTeSite(Load<cfgi::TeSiteRecord>(record), ctx); break;
        case PIDTABLE:
        case PIDTABLEBYLR:
        case PIDTABLEBYVR:
        // The four PID tables share one handler, which is given classId to tell them apart.
        case PIDTABLEBYLOC: TNQ_ProcPidTableInfo(classId, record, QOB_OP_ADD, ctx); break;

        default:
            // A success ends here. A failure, whether from an unlisted view or from a setting that
            // was refused, gets a second try: a VTAVUSWITCH record that TNQ_ProcTavuGlobalSwitch
            // refuses also goes to TNQ_RestoreRecordDef, whose result then decides.
            if (TNQ_RestoreRecordForDefault(classId, record, ctx) == TNQ_OK) break;
            return TNQ_RestoreRecordDef(classId, record, ctx);
    }
    return TNQ_OK;
}

// Here and below, the order of the types is the order in which the peers become known.
Result TNQ_RestorePidByPID(TNQ_LOCAL_S& ctx) {
    using namespace cfgi;
    TNQ_INFO(ctx, "Cfg Recover Pid By PID.");
    // Each type has a select of its own, so a type that cannot be read leaves the others
    // unaffected.
    for (auto type : {kTem, kRsvp, kResm, kTnlm, kIfm, kRm4, kRm6, kWobex, kFei, kArp}) {
        TNQ_RestorePidByPIDForComp(type, ctx);
    }
    return TNQ_OK;
}

Result TNQ_RestorePidByLRPID(TNQ_LOCAL_S& ctx) {
    using namespace cfgi;
    TNQ_INFO(ctx, "Cfg Recover Pid By LRPID.");
    for (auto type : {kFes, kZoban, kGfd, kIfm, kGtpoam, kFei, kArp}) TNQ_RestorePidByLRPIDForComp(type, ctx);
    return TNQ_OK;
}

Result TNQ_RestorePidByVrPid(TNQ_LOCAL_S& ctx) {
    using namespace cfgi;
    // The order differs from that of TNQ_RestorePidByPID: kWobex, eighth there, comes first here.
    for (auto type : {kWobex, kTem, kResm, kTnlm, kRm4, kRm6}) TNQ_RestorePidByVrPidForComp(type, ctx);
    return TNQ_OK;
}

Result TNQ_RestorePidByLocPid(TNQ_LOCAL_S& ctx) {
    TNQ_RestorePidByLocPIDForComp(cfgi::kSocket, ctx);
    return TNQ_OK;
}

// TNQ_RestoreRecord does nothing with a record of this view, so this fails only when the database,
// memory or a fetch does.
Result TNQ_CfgRecover_VMPLSLSRID(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(
        VMPLSLSRID, {"Failed to restore LSR-ID or Label distribution manner.", "Finish cfg recover of VMPLSLSRID."},
        ctx);
}

Result TNQ_CfgRecover_VBFDVRENABLE(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(
        VBFDVRENABLE, {"Failed to restore global bfd enable configuration.", "Finish cfg recover of VBFDVRENABLE."},
        ctx);
}

Result TNQ_CfgRecover_COMVMPLS(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(CLASSID_DAMVIEW_VMPLS, {"Failed to restore mpls site.", "Finish cfg recover of COMVMPLS."},
                            ctx);
}

Result TNQ_CfgRecover_VTEIpv6Global(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(CLASSID_DAMVIEW_VTEIPV6GLOBAL,
                            {"Failed to restore mpls site.", "Finish cfg recover of VTEIPV6GLOBAL."}, ctx);
}

Result TNQ_CfgRecover_VTELINK(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(CLASSID_DAMVIEW_VTELINK, {"Failed to restore te link.", "Finish cfg recover of VTELINK."},
                            ctx);
}

// The result of applying a record is not checked for this view, so a failure here comes from
// reading it. The same holds for TNQ_CfgRecover_VTNQTESITE.
Result TNQ_CfgRecover_QDVVERIFICATION(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(
        QDVVERIFICATION,
        {"Failed to restore period verification configuration.", "Finish cfg recover of QDVVERIFICATION."}, ctx);
}

Result TNQ_CfgRecover_COMVMPLSCOMMDEF(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(
        CLASSID_DAMVIEW_COMVMPLSCOMMDEF,
        {"Failed to restore mpls default data configuration.", "Finish cfg recover of COMVMPLSCOMMDEF."}, ctx);
}

Result TNQ_CfgRecover_VTNQTESITE(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(
        CLASSID_DAMVIEW_VTNQTESITE,
        {"Failed to restore loopback auto clear time configutation.", "Finish cfg recover of VTNQTESITE."}, ctx);
}

Result TNQ_CfgRecover_VSYSVRFC(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(VSYSVRFC,
                            {"Failed to restore system sub verification.", "Finish cfg recover of COMVSYSVRFC."}, ctx);
}

// Its records have no case of their own and reach TNQ_RestoreRecordDef, whose error ends the
// restore of the view.
Result TNQ_CfgRecover_VSRTPEGRMTLBL(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(
        CLASSID_DAMVIEW_VSRTPEGRMTLBL,
        {"Failed to restore sr-tp egress remote label configuration.", "Finish cfg recover of VSRTPEGRMTLBL."}, ctx);
}

// This view, VTAVUAPPSWITCH and VStbCarSpec are applied with QOB_OP_SET, not QOB_OP_ADD, through
// TNQ_RestoreRecordForDefault.
Result TNQ_CfgRecover_VTAVUSWITCH(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(VTAVUSWITCH,
                            {"Failed to restore tavu global switch.", "Finish cfg recover of VTAVUSWITCH."}, ctx);
}

Result TNQ_CfgRecover_VTAVUAPPSWITCH(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(VTAVUAPPSWITCH,
                            {"Failed to restore tavu app switch.", "Finish cfg recover of VTAVUAPPSWITCH."}, ctx);
}

// Like the sr-tp view, this one has its own wording in ReportNoDatabase when the database cannot
// be found.
Result TNQ_CfgRecoverVStbCarSpec(TNQ_LOCAL_S& ctx) {
    return RestoreAndReport(VStbCarSpec,
                            {"Failed to restore self-ping session car.", "Finish cfg recover of VStbCarSpec."}, ctx);
}
