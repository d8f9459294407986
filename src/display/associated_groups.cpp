// The displays of associated groups, each for the original tunnels that its conditions name by name
// index: the group as a whole, its split tunnels, and the last switches of its active member. None
// pages: a group is small, and its history holds five switches.
#include "display/display.h"
#include "store/lsp_lookup.h"
#include "store/original_tunnel.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/group_displays.h"

namespace {

using groupd::kOriginalField;
using groupd::kSplitField;

// The bound on the conditions that ForEachNamedOriginal reads. If a request has 120, the last 20
// are passed over without an error.
constexpr uint8_t kMostConditions = 100;
// Reported in place of the tunnel's own status while its working LSP has FRR in use; see StatusOf.
constexpr uint8_t kFrrInUseStatus = 4;

#define TNQ_DISPLAY_ERROR(ctx, ...) \
    TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE, __VA_ARGS__)

using groupd::GroupRecord;
using groupd::MemberRecord;
using groupd::SwitchRecord;

// The highest class type that the bitmap has, and 0 for none.
uint32_t HighestClassType(uint8_t bitmap) {
    // Scans upwards and overwrites, so the last set bit wins: 0x05 has bits 0 and 2 set and gives
    // 2, given at least three class types. Bitmaps 0x00 and 0x01 both give 0. Callers use the
    // result as an index into a bandwidth array with an entry for each class type.
    uint32_t highest = 0;
    for (uint32_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (bitmap & (1u << classType)) highest = classType;
    }
    return highest;
}

// Gives 0 when no tunnel has this id, so a display shows a member that is gone in the same way as
// one that was never set.
uint32_t NameIdOf(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    return tunnel ? tunnel->StId : 0;
}

// The FRR flag is looked up only if showFrr is set. Members ask for it unconditionally, the group
// only when its type is active/backup.
uint8_t StatusOf(const TNQ_TUNNEL_CB_S& tunnel, bool showFrr, TNQ_LOCAL_S& ctx) {
    return showFrr && TNQ_GetWorkingLspFrrInUseFlag(tunnel, ctx) ? kFrrInUseStatus : Raw(tunnel.TunnelStatus);
}

// The class type and bandwidth of the tunnel's working LSP.
std::pair<uint32_t, uint32_t> WorkingBandwidth(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The LSP is found through the tunnel's cross-connect index. Without one the pair is {0, 0},
    // which a reader cannot tell from class type 0 with no bandwidth.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    if (!lsp) return {0, 0};
    const uint32_t classType = HighestClassType(lsp->bandwidth.ucBwBitmap);
    // Only the highest class type's bandwidth is shown: for the bitmap 0x05 this reads
    // auiBwStart[2] and leaves out that of class type 0.
    return {classType, lsp->bandwidth.auiBwStart[classType]};
}

// Adds the query record before any filler adds a record of its own, then reads the number of
// conditions. `count` is meaningful only if the result is TNQ_OK.
Result OpenList(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, uint8_t& count, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_DISPLAY_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_DISPLAY_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

using Filler = Result(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, uint32_t nameId, TNQ_LOCAL_S& ctx);

// Each condition of the field adds what its filler finds; the result is that of the last condition.
Result ForEachNamedOriginal(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, uint8_t fieldId, Filler fill,
                            TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (const Result result = OpenList(atom, response, count, ctx); result != TNQ_OK) return result;
    Result result = TNQ_OK;
    // A condition that fails does not end the loop, so a bad name among several still lets the
    // others be shown.
    for (uint8_t index = 0; index < count && index < kMostConditions; ++index) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT read = QOB_GetTblFldCond(atom, index, condition); read != ZOK_OK) {
            TNQ_DISPLAY_ERROR(ctx, "QOB_GetTblFldCond return %d", read);
            result = read;
            continue;
        }
        // A condition on another field sets the result to TNQ_OK, which replaces an earlier one
        // too: a failed filler followed by an unrelated condition gives TNQ_OK.
        if (condition.fieldId != fieldId) {
            TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId);
            result = TNQ_OK;
            continue;
        }
        // The number in the condition is the original tunnel's name id, for either field. The
        // filler may add no record, one or several.
        result = fill(response, atom, condition.Number(), ctx);
    }
    return result;
}

// ---- The group ----

void TNQ_FillExtendOriginalTnlInfo(GroupRecord& record, const TNQ_TUNNEL_CB_S& original, TNQ_LOCAL_S& ctx) {
    // Without a group the fields set here keep what the caller put in the record, including the
    // plain tunnel status.
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(original.OriginalFtid, ctx);
    if (group) {
        record.backupType = Raw(group->BackupType);
        const uint32_t active = NameIdOf(group->ActiveFtid, ctx);
        const uint32_t next = NameIdOf(group->NextActiveFtid, ctx);
        record.activeNameId = active;
        // The next member is reported only when it differs from the active one. Active 7 and next
        // 7 give 0, while active 7 and next 9 give 9.
        record.nextActiveNameId = next != active ? next : 0;
        record.timerType = Raw(group->TimerType);
        uint32_t remainingMs = 0;
        // A timer id of 0 means that no switch is pending; the remaining time then stays 0.
        if (group->SwitchTimer != 0) HOZUN_GetRemainTime(ctx.timers.instance, group->SwitchTimer, remainingMs);
        // Whole seconds, rounded down: 2999 ms is shown as 2, and anything below 1000 ms looks the
        // same as no timer.
        record.remainingSeconds = remainingMs / 1000;
        // Replaces the status that TNQ_FillOriginalTnlInfo has already set, because only the
        // group's type tells whether FRR use may be shown.
        record.status = StatusOf(original, group->BackupType == AssociatedGroupBackupType::ActiveBackup, ctx);
    }
    TNQ_INFO(ctx,
             "TNQ fill extend original tnl info, backupType = %uactiTnlNameId = %u, nextTnlNameId = %u, timerType = "
             "%u, remainTime = %u, preference = %u, ucOrigState = %u",
             record.backupType, uint32_t{record.activeNameId}, uint32_t{record.nextActiveNameId}, record.timerType,
             uint32_t{record.remainingSeconds}, uint32_t{record.preference}, record.status);
}

Result TNQ_FillOriginalTnlInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S&, uint32_t nameId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get original info: OriginalNameiId = %u", nameId);
    // Zeroed first, so that a field which none of the steps below fills goes out as 0.
    GroupRecord record{};
    const TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByStid(nameId, ctx);
    // An unknown name id adds no record and fails this condition.
    if (!original) return TNQ_ERR_FAILED;
    record.nameId = original->StId;
    record.status = Raw(original->TunnelStatus);
    const auto [classType, bandwidth] = WorkingBandwidth(*original, ctx);
    record.classType = classType;
    record.bandwidth = bandwidth;
    record.mtu = original->TnnlMtu;

    OriginalTunnelInfo final;
    // The final class type and bandwidth stay 0 when this lookup gives nothing. As with the
    // working LSP, the bandwidth is that of the highest class type in the bitmap.
    if (TNQ_GetOriginalTunnelFinalInfo(*original, final, ctx)) {
        const uint32_t finalClassType = HighestClassType(final.ucBwBitmap);
        record.finalClassType = finalClassType;
        record.finalBandwidth = final.bandwidth[finalClassType];
    }
    record.finalState = Raw(final.status);
    record.finalMtu = final.mtu;
    // Has to follow the assignment of record.status above, which it may overwrite; the other way
    // round the FRR status would be lost.
    TNQ_FillExtendOriginalTnlInfo(record, *original, ctx);

    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_DASSOCTNLGRP); result != ZOK_OK) {
        TNQ_DISPLAY_ERROR(ctx, "QOB_AddRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// ---- Its members ----

void TNQ_FillSplitTnlStatus(MemberRecord& record, const TNQ_TUNNEL_CB_S& member, TNQ_LOCAL_S& ctx) {
    record.nameId = member.StId;
    // Members pass true whatever the group's type, so a split tunnel with FRR in use shows it even
    // where the original does not.
    record.status = StatusOf(member, true, ctx);
    const auto [classType, bandwidth] = WorkingBandwidth(member, ctx);
    record.classType = classType;
    record.bandwidth = bandwidth;
    record.mtu = member.TnnlMtu;
    record.tunnelId = TNQ_GetTunnelIdByFtid(member.FTunnelId, ctx);
}

// Walks the members from the first possible key of this original and stops at the first that
// belongs to another. This relies on the container keeping the members of one original next to
// each other. An original without members gives TNQ_OK and no records.
Result TNQ_FillSplitTnlInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S&, uint32_t nameId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get split info, OriginalNameiId = %u", nameId);
    const TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByStid(nameId, ctx);
    if (!original) return TNQ_ERR_FAILED;
    const uint32_t originalFtId = original->FTunnelId;
    for (const AssociTunnelGroupCb& member : ctx.tunnels.associatedMembers.From({0, originalFtId, 0})) {
        // The normal end of the walk, not an error, despite the log line.
        if (member.key.OriginalFtid != originalFtId) {
            TNQ_INFO(ctx, "Original ftid not match, ftid: %u %u.", member.key.OriginalFtid, originalFtId);
            return TNQ_OK;
        }
        const TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
        // Skips a member whose tunnel no longer exists, and one that leads back to the original
        // itself, which would otherwise be listed as its own split tunnel.
        if (!split || split->FTunnelId == originalFtId) {
            TNQ_INFO(ctx, "Get split tunnle cb fail, ftid: %u.", member.key.SplitFtid);
            continue;
        }
        // A new zeroed record for each member, so no value is carried over from the one before.
        MemberRecord record{};
        TNQ_FillSplitTnlStatus(record, *split, ctx);
        TNQ_INFO(ctx, "QOB_AddRec get split tunnel: %d", split->StId);
        // The first record that cannot be added ends the walk. Nothing here takes back those added
        // before it.
        if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_DSPLITTNL); result != ZOK_OK) {
            TNQ_DISPLAY_ERROR(ctx, "QOB_AddRec split tunnel info return %d", result);
            return TNQ_ERR_FAILED;
        }
    }
    return TNQ_OK;
}

// ---- Its switches ----

Result TNQ_DecodeAssociGrpTnlSwitchInfoQryFilter(uint32_t& nameId, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    // Reads the conditions without the limit that ForEachNamedOriginal applies. nameId is written
    // only when a condition on kSplitField turns up, so the caller has to set it beforehand; it
    // uses 0 for "none given".
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) {
        TNQ_ERROR(ctx, "get cond num failed");
        return TNQ_ERR;
    }
    for (uint8_t index = 0; index < count; ++index) {
        QOB_FIELD_COND_S condition;
        // Applies to every condition, also those on other fields: a single unreadable or empty one
        // fails the whole query. The test for an empty value comes before Number() is called on
        // it.
        if (QOB_GetTblFldCond(atom, index, condition) != ZOK_OK || condition.value.empty()) {
            TNQ_ERROR(ctx, "get table fld cond failed");
            return TNQ_ERR;
        }
        if (condition.fieldId != kSplitField) continue;
        // The last matching condition wins: name ids 5 and then 8 leave 8, and only that original
        // is shown.
        nameId = condition.Number();
        TNQ_INFO(ctx, "Associ original ftid :  %u", nameId);
    }
    return TNQ_OK;
}

void TNQ_FillOneTavuAssociGrpChgInfo(SwitchRecord& record, const AssociGrpTnlSwitchNode& entry,
                                     const TNQ_TUNNEL_CB_S& original, TNQ_LOCAL_S& ctx) {
    // The addresses come from the original tunnel's IPv4 session key and not from the history
    // entry, so they are the same for each switch of a group. The extended tunnel id serves as the
    // ingress.
    const Ipv4Session session = original.TunnelKey.Ipv4();
    record.ingressLsrId = session.extTunnelId;
    record.egressLsrId = session.egress;
    record.oldNameId = entry.uiOldTnlNameId;
    record.newNameId = entry.uiNewTnlNameId;
    record.oldTunnelId = entry.usOldTnlId;
    record.newTunnelId = entry.usNewTnlId;
    record.changedNameId = entry.uiChgTnlNameId;
    record.changeReason = Raw(entry.ucChangeReason);
    const ZOK_SYSTIME_S& time = entry.time;
    // Filled by position: six calendar fields in the inner braces, then weekday and millisecond.
    // The order has to follow the record's layout, as no names are there to catch a swap.
    record.time = {
        {time.year, time.month, time.day, time.hour, time.minute, time.second}, time.weekday, time.millisecond};
    record.changedState = Raw(entry.ucChgTnlNewSta);
    record.timerType = Raw(entry.ucTimerType);
    TNQ_INFO(ctx,
             "TAVU DIAG TUNNEL: TNQ Fill Associ Grp tnl switch info change Record, record info.stIngressLsrId = 0x%x, "
             "stEgressLsrId = 0x%x, uiNewTnlNameId = %u, uiOldTnlNameId = %u, usOldTnlId = %u, usNewTnlId = %u, "
             "uiChgTnlNameId = %u, ucChangeReason = %u, ucChgTnlNewSta = %u, ucTimerType = %u",
             session.extTunnelId, session.egress, entry.uiNewTnlNameId, entry.uiOldTnlNameId, entry.usOldTnlId,
             entry.usNewTnlId, entry.uiChgTnlNameId, record.changeReason, record.changedState, record.timerType);
}

// Adds one record for each switch in the group's history. A missing tunnel or group is an empty
// answer with TNQ_OK here, whereas the other two displays fail for an unknown tunnel.
Result TNQ_DispAssociGrpTnlSwitchInfoByOrigTnlNameId(uint32_t nameId, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "TAVU DIAG TUNNEL: TNQ Fill Associ Grp tnl switch info change Record, query cond origTnlNameId is %u.",
             nameId);
    const TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByStid(nameId, ctx);
    if (!original) {
        TNQ_INFO(ctx, "TAVU DIAG TUNNEL: TNQ Fill Associ Grp tnl switch info change Record, origTunnelCb is null.");
        return TNQ_OK;
    }
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(original->FTunnelId, ctx);
    if (!group) {
        TNQ_INFO(ctx, "TAVU DIAG TUNNEL: TNQ Fill Associ Grp tnl switch info change Record, originalTnlInfo is null.");
        return TNQ_OK;
    }
    uint32_t found = 0;
    // Shared by all the entries. That works because TNQ_FillOneTavuAssociGrpChgInfo assigns the
    // same fields for each one without conditions; a field set only in some cases would keep the
    // previous entry's value.
    SwitchRecord record{};
    for (const AssociGrpTnlSwitchNode& entry : group->switches) {
        TNQ_INFO(ctx, "TAVU DIAG TUNNEL: find %u associ grp switch change node", ++found);
        TNQ_FillOneTavuAssociGrpChgInfo(record, entry, *original, ctx);
        if (QOB_AddRec(response, record, CLASSID_DIMDYN_ASSOTNLGRPCHG) != ZOK_OK) {
            TNQ_INFO(ctx, "TAVU DIAG RECORD ASSOCI GRP TUNNEL SWITH INFO: Add record failed.\r\n");
            return TNQ_ERR;
        }
        TNQ_INFO(ctx, "TAVU DIAG RECORD ASSOCI GRP TUNNEL SWITH INFO: TNQ Fill Record success.\r\n");
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcQueryAssociTnlGrpInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                     TNQ_LOCAL_S& ctx) {
    return ForEachNamedOriginal(atom, response, kOriginalField, TNQ_FillOriginalTnlInfo, ctx);
}

// The condition's field is the split tunnel's, but its value is still the name id of the original,
// from which the filler finds the members.
Result TNQ_ProcQuerySplitTunnelInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                    TNQ_LOCAL_S& ctx) {
    return ForEachNamedOriginal(atom, response, kSplitField, TNQ_FillSplitTnlInfo, ctx);
}

// Takes one original instead of going through ForEachNamedOriginal, so its rules differ: a bad
// condition ends the query, and every failure is returned as TNQ_ERR.
Result TNQ_ProcQueryAssociGrpTnlSwitchInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                           TNQ_LOCAL_S& ctx) {
    // Added before the conditions are read, so the early TNQ_OK below for a missing name still
    // leaves a response with its query record.
    if (QOB_AddQueryRec(response, 0) != ZOK_OK) return TNQ_ERR;
    uint32_t nameId = 0;
    if (TNQ_DecodeAssociGrpTnlSwitchInfoQryFilter(nameId, atom, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    // A number that cannot be read fails the display, but its value does not limit how many
    // switches are added.
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum failed, uiRet = %d, uiQueryNum = %d", result, queryNum);
        return TNQ_ERR;
    }
    // Reached when no condition named an original, and equally when one gave the number 0. Both
    // are answered with no switches.
    if (nameId == 0) return TNQ_OK;
    if (TNQ_DispAssociGrpTnlSwitchInfoByOrigTnlNameId(nameId, response, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "<ERROR>Proc display associ grp tnl switch info failed");
        return TNQ_ERR;
    }
    return TNQ_OK;
}
