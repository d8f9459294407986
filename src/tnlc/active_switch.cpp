// The active member of an active/backup group: which member carries the original tunnel's traffic, and
// when it takes over. Members are ranked by their state and, among equals, by preference; a member that
// is better at once takes over at once, a young one after a stability delay, a more preferred one of the
// same rank after the time to restore.
//
// A switch runs inside a tunnel update, a delete or a timer, so tunnels are looked up again by FtId at
// each step. Only a master chooses: a standby learns the active member with the original's own membership.
#include "fes/download.h"
#include "frame/timers.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "resource/tunnel_agent.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnlc/associated_group.h"
#include "tnq/memory.h"
#include "zok/kew.h"

namespace {

// Selects the active member of a backup group and carries out the switch. A status change, a
// departure or an expired timer leads to TNQ_ProAssociGroupTnlSwitch, which checks that the group
// may switch, ranks the members and turns the result into switch flags. The flags either switch at
// once or start the group's single timer, whose handler finishes the switch or selects again.
// These steps share ActiveFtid, NextActiveFtid, TimerType and SwitchTimer in the group, so
// NextActiveFtid has to be set before a flag is acted on.
constexpr uint32_t kYoungLspSeconds = 4;  // a working LSP must be older than this to rank as settled
constexpr uint32_t kStabilityDelayMs = 5'000;
constexpr uint32_t kReselectionDelayMs = 5'000;

// Bits of the active tunnel's state at the start of a selection.
enum ActiveState : uint8_t {
    // A selection sets at most one of these bits. None is set when the active tunnel is neither
    // up, down nor in FRR.
    kActiveUp = 0x1,
    kActiveGone = 0x2,  // none, down, or leaving
    kActiveInFrr = 0x4,
};
// With either of these bits the members are ranked from 0 to 3, otherwise from 0 to 2.
constexpr uint8_t kActiveDownScale = kActiveGone | kActiveInFrr;

// Rank and initStatus belong to the same scale and may be compared only within one selection. The
// smaller preference number is the better one.
struct Comparison {
    uint8_t chosenRank;
    uint8_t initStatus;
    uint32_t chosenPreference;
    uint32_t initPreference;
};

// Age of the working LSP in seconds, or 0 when there is none. A creation time ahead of the clock
// also gives 0, as the unsigned difference would wrap: created at 105 and now 100 would come out
// as 4294967291 and pass for a very old LSP.
uint32_t TNQ_GetLspTotalUpTime(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    if (!lsp) return 0;
    const uint32_t now = KEW_SecondNow();
    if (lsp->LspCbCreateTime > now) {
        TNQ_REPORT_FAULT("lsp created at %u, now %u", lsp->LspCbCreateTime, now);
        return 0;
    }
    return now - lsp->LspCbCreateTime;
}

bool IsSettled(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The bound is strict: an LSP of 4 seconds is still young, one of 5 is settled.
    return TNQ_GetLspTotalUpTime(tunnel, ctx) > kYoungLspSeconds;
}

// While the active tunnel is gone or in FRR a settled member is best and a young one the last resort.
uint8_t TNQ_GetAssociGrpTnlStaForActTnlDownOrFrrInUse(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // FRR is tested before the up state, so a member in FRR gets 2 whatever its status says. That
    // puts it below a settled member (3) and above a young one (1).
    if (TNQ_GetWorkingLspFrrInUseFlag(tunnel, ctx)) return 2;
    if (!tunnel.IsUp()) return 0;
    return IsSettled(tunnel, ctx) ? 3 : 1;
}

// Ranks for the case that the active tunnel is not in trouble: up 2, in FRR 1, otherwise 0. Age
// plays no part here; TNQ_SetAssociGrpSwitchFlag looks at it later.
uint8_t TNQ_GetAssociGrpTnlStatusForActiveTnlUp(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (TNQ_GetWorkingLspFrrInUseFlag(tunnel, ctx)) return 1;
    return tunnel.IsUp() ? 2 : 0;
}

uint8_t TNQ_GetAssociGrpTnlStatus(const TNQ_TUNNEL_CB_S& tunnel, uint8_t activeState, TNQ_LOCAL_S& ctx) {
    // The same number means different things on the two scales: 1 is a young member on the first
    // and one in FRR on the second.
    return activeState & kActiveDownScale ? TNQ_GetAssociGrpTnlStaForActTnlDownOrFrrInUse(tunnel, ctx)
                                          : TNQ_GetAssociGrpTnlStatusForActiveTnlUp(tunnel, ctx);
}

// Scores the active tunnel as the mark that members have to reach, and sets the bit that picks
// their scale. Up and in FRR both score 2, which is the rank that such a tunnel also gets as a
// member, so the active tunnel ties with its own score during the walk.
uint8_t TNQ_GetAssociGrpActiveTnlInitStatus(const TNQ_TUNNEL_CB_S& changed, const OriginalTnlCb& group, bool leaving,
                                            uint8_t& activeState, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* active = TNQ_GetTunnelCBByFtid(group.ActiveFtid, ctx);
    if (!active) {
        activeState |= kActiveGone;
        return 0;
    }
    uint8_t status = 0;
    // A leaving tunnel can still be found by its FtId, so it has to be treated as gone here.
    if (leaving && active == &changed) {
        activeState |= kActiveGone;
        TNQ_INFO(ctx, "Get associ group active tnl init status is %u, del active split tunnel.", status);
        return status;
    }
    // FRR comes first, so a tunnel in FRR is not taken for gone even if its status is Down.
    if (TNQ_GetWorkingLspFrrInUseFlag(*active, ctx)) {
        activeState |= kActiveInFrr;
        status = 2;
    } else if (active->TunnelStatus == TunnelState::Down) {
        activeState |= kActiveGone;
    } else if (active->IsUp()) {
        activeState |= kActiveUp;
        status = 2;
    }
    TNQ_INFO(ctx, "TNQ get active tnl init status is %u, statusFlag = %u.", status, activeState);
    return status;
}

uint32_t TNQ_GetAssociGrpActiveTnlInitPrefer(const OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq get active tunnel init preference.");
    const TNQ_TUNNEL_CB_S* active = TNQ_GetTunnelCBByFtid(group.ActiveFtid, ctx);
    // The 0 does not shut members out: without an active tunnel the starting rank is 0 too, and a
    // member of rank 1 or more wins before preferences are compared.
    if (!active) {
        TNQ_INFO(ctx, "Active tunnel cb not exist, init prefer is %u.", 0u);
        return 0;
    }
    TNQ_ASSOCI_TNL_GRP_KEY_S key{};
    TNQ_GetAssoTnlGrpKeyByTnlKey(key, active->OriginalFtid, active->FTunnelId, ctx);
    TNQ_INFO(ctx, "Active tnl preference is %u", key.Preference);
    return key.Preference;
}

// Called only when the chosen member is not the active one. For example, an active tunnel that is
// up with preference 20 and an up member with preference 10 both rank 2, so the result is a revert
// after the time to restore.
void TNQ_SetAssociGrpSwitchFlag(const TNQ_TUNNEL_CB_S& chosen, const Comparison& comparison, uint8_t activeState,
                                uint8_t& flag, TNQ_LOCAL_S& ctx) {
    // Nothing carries the traffic, so even a young member takes over at once. Re-selection stays
    // requested only if the chosen one is settled: then a young member that was passed over may
    // deserve another look.
    if (activeState & kActiveGone) {
        flag |= TNQ_ASSOCI_SWITCH_NOW;
        if (!IsSettled(chosen, ctx)) flag &= ~TNQ_ASSOCI_SWITCH_RESELECT;
    } else if (comparison.chosenRank == comparison.initStatus &&
               comparison.chosenPreference < comparison.initPreference) {
        flag |= TNQ_ASSOCI_SWITCH_REVERT;
    } else if (IsSettled(chosen, ctx)) {
        flag |= TNQ_ASSOCI_SWITCH_NOW;
    } else {
        // Reached, for instance, when the active tunnel scored 0 without being down and the chosen
        // member came up 3 seconds ago.
        flag |= TNQ_ASSOCI_SWITCH_STABLE;
        flag &= ~TNQ_ASSOCI_SWITCH_RESELECT;
    }
    TNQ_INFO(ctx,
             "tnq proc assoi group backup type get next acitve tnl, [next forward ftid %u] [next forward original "
             "ftid %u]. statusFlag is %u",
             chosen.FTunnelId, chosen.OriginalFtid, activeState);
}

void AnnounceOriginal(const OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    if (TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(group.OriginalFtid, ctx)) {
        TNQ_ReliableSendTnlmUpdateTnl(*original, ctx);
    }
}

void BackUpGroupState(const OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    // The group's state travels with the original's own membership, hence the same FtId for
    // original and split.
    if (ctx.ha.BacksUpChanges()) {
        TNQ_AssociGrpSendRBByOper(group.OriginalFtid, group.OriginalFtid, TNQ_RB_UPDATE_ASSOCI_TNLGRP, ctx);
    }
}

// Withdraws the active member and leaves the group without one. The engines are told while
// ActiveFtid still names the member; the backup and the subscribers come after it is cleared, so
// the standby receives the empty state.
void TNQ_ClearAssociGrpActiveTnlFesForDelActiveTnl(OriginalTnlCb& group, bool leaving, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "Tnq don't have nextAcive tnl when delete active tnl from associ grp,clear fes tanle, orignal ftid = "
             "%u split ftid = %u.",
             group.OriginalFtid, group.ActiveFtid);
    if (leaving) AnnounceOriginal(group, ctx);
    TNQ_AssociGrpDownloadFesByOper(group.OriginalFtid, group.ActiveFtid, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
    group.ActiveFtid = TNQ_INVALID_INDEX;
    BackUpGroupState(group, ctx);
    TNQ_TellAssociGrpSubscribers(group.OriginalFtid, ctx);
}

void CancelDelay(OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    // Timer and type are dropped together because IsSwitchPending reads both.
    TNQ_StopTimer(group.SwitchTimer, ctx);
    group.TimerType = SwitchDelay::None;
}

bool TNQ_IsOriginalTnlShutdown(uint32_t originalFtId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(originalFtId, ctx);
    return original && (original->TunnelFlag & TNQ_TUNNEL_FLAG_SHUT_DOWN);
}

void TNQ_ProcAssoGrpWhenOriginTnlShutdown(OriginalTnlCb& group, bool leaving, TNQ_LOCAL_S& ctx) {
    if (group.ActiveFtid == TNQ_INVALID_INDEX) return;
    // A delay left running could bring a member back into use while the original is shut down.
    CancelDelay(group, ctx);
    TNQ_ClearAssociGrpActiveTnlFesForDelActiveTnl(group, leaving, ctx);
    TNQ_INFO(ctx, "tnq proc associ group tnl switch, if original tunnel is admin down, need clear fes table.");
    group.NextActiveFtid = TNQ_INVALID_INDEX;
}

// Returns the group only if a selection makes sense. It also acts on its own: when the original
// tunnel is shut down it clears the active member and returns null, so the caller has nothing left
// to do.
OriginalTnlCb* TNQ_IsNeedProAssociGroupTnlSwitch(const TNQ_TUNNEL_CB_S& tunnel, bool leaving, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq proc associ group tnl switch, update tnl ftid %u, isSplitDel %u", tunnel.FTunnelId, leaving);
    if (!TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) {
        TNQ_INFO(ctx, "tnq proc associ group backup type tnl switch, originalTnlCb is null, and not backup type.");
        return nullptr;
    }
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(tunnel.OriginalFtid, ctx);
    if (!TNQ_EXPECT(group)) return nullptr;
    if (TNQ_IsOriginalTnlShutdown(group->OriginalFtid, ctx)) {
        TNQ_ProcAssoGrpWhenOriginTnlShutdown(*group, leaving, ctx);
        return nullptr;
    }
    // Losing a member that is neither in use nor next in line cannot change the choice. With
    // active 7 and next 9, the departure of 8 ends here, while that of 9 leads to a new selection.
    if (leaving && tunnel.FTunnelId != group->ActiveFtid && tunnel.FTunnelId != group->NextActiveFtid) {
        TNQ_INFO(ctx, "tnq proc associ group tnl switch, delete no active and no next active tnl, return.");
        return nullptr;
    }
    return group;
}

Result TNQ_StartAssociGrpActiveTnlSwitchTimer(OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    uint32_t delay = 0;
    switch (group.TimerType) {
        // Wtr is passed on unscaled beside the two millisecond constants, so it has to be in the
        // same unit.
        case SwitchDelay::WaitToRestore: delay = group.Wtr; break;
        case SwitchDelay::Reselection: delay = kReselectionDelayMs; break;
        case SwitchDelay::Stability: delay = kStabilityDelayMs; break;
        default: break;
    }
    TNQ_INFO(ctx, "Tnq proc assoi group backup type switch, timer type is %u, delayTime is %u.", Raw(group.TimerType),
             delay);
    // A group has one timer, so starting a delay ends the one before it. The timer carries the
    // original's FtId and not a pointer, because the group may be gone when it expires.
    TNQ_StopTimer(group.SwitchTimer, ctx);
    const TNQ_TIMER_PARA_S parameter{.id = group.OriginalFtid};
    if (TNQ_StartOnceTimer(group.SwitchTimer, TimerType::AssociatedGroupSwitch, delay, parameter, ctx) !=
        TimerStart::Started) {
        TNQ_ERROR(ctx, "Start delay up timer failed.");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

void Delay(OriginalTnlCb& group, SwitchDelay delay, uint8_t flag, TNQ_LOCAL_S& ctx) {
    // Set before the start, which reads the type to find the length of the delay.
    group.TimerType = delay;
    TNQ_StartAssociGrpActiveTnlSwitchTimer(group, ctx);
    TNQ_INFO(ctx, "tnq proc associ group backup type tnl switch, timer type %u, switch flag %u", Raw(delay), flag);
}

void SwitchNow(OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    // Kept aside because the switch overwrites ActiveFtid and the record needs the old value.
    const uint32_t previous = group.ActiveFtid;
    CancelDelay(group, ctx);
    TNQ_ProcAssociGrpSwitchToNextActiveTnl(group, ctx);
    TNQ_RecordAssociGrpTnlSwitch(previous, TNQ_GetTunnelCBByFtid(group.ChangedTnlFtid, ctx), group, SwitchDelay::None,
                                 ctx);
    TNQ_INFO(ctx,
             "tnq proc associ group tnl switch, not start timer, oldActiveFtid = %u  newActiveFtid = %u "
             "changedTnlFtid = %u timerType = %u.",
             previous, group.ActiveFtid, group.ChangedTnlFtid, Raw(SwitchDelay::None));
}

// Flags can be combined, and their order matters. SwitchNow cancels the timer, so re-selection has
// to come last: with NOW and RESELECT together the group switches first and then starts a 5000 ms
// timer for another look. If two delays are asked for, the later one replaces the earlier.
void TNQ_ProcAssociGrpSwitchBySwitchFlag(uint8_t flag, OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq proc associ group tnl switch by swith flag %u", flag);
    if (flag & TNQ_ASSOCI_SWITCH_NOW) SwitchNow(group, ctx);
    if (flag & TNQ_ASSOCI_SWITCH_STABLE) Delay(group, SwitchDelay::Stability, flag, ctx);
    if (flag & TNQ_ASSOCI_SWITCH_REVERT) {
        // A time to restore of 0 means no waiting, so the switch is made directly.
        if (group.Wtr != 0) {
            Delay(group, SwitchDelay::WaitToRestore, flag, ctx);
        } else {
            SwitchNow(group, ctx);
            TNQ_INFO(ctx, "tnq proc associ group backup type tnl switch, timer type %u, switch flag %u",
                     Raw(SwitchDelay::None), flag);
        }
    }
    if (flag & TNQ_ASSOCI_SWITCH_RESELECT) Delay(group, SwitchDelay::Reselection, flag, ctx);
}

// A delayed switch to the member is waiting only while its timer runs: an expired re-selection, or a
// timer that could not be started, leaves nothing pending.
bool IsSwitchPending(const OriginalTnlCb& group) {
    return group.SwitchTimer != 0 &&
           (group.TimerType == SwitchDelay::WaitToRestore || group.TimerType == SwitchDelay::Stability);
}

}  // namespace

void TNQ_AssociGrpDownloadFesByOper(uint32_t originalFtId, uint32_t splitFtId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Callers may pass an FtId that matches no member, as when the group has no active one yet;
    // nothing is sent then.
    const AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(originalFtId, splitFtId, ctx);
    if (!member) {
        TNQ_INFO(ctx, "tnq proc assoi group backup type upadte fes and tnlm, associTnlGrpCb is null.");
        return;
    }
    TNQ_DownloadToAllFesForAssociTnlGrp(*member, oper, ctx);
}

bool TNQ_GetWorkingLspFrrInUseFlag(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t working = tunnel.WorkingLspXcIndex;
    const FrrInUseFlags& frr = tunnel.FrrInUseFlag;
    uint8_t flag = 0;
    // The first LSP whose index equals the working one supplies the flag, so equal indexes, such
    // as 0 in several fields, resolve to the primary. An index that matches none of the four
    // counts as not in FRR.
    if (working == tunnel.PriLspXcIndex) {
        flag = frr.pri;
    } else if (working == tunnel.SecLspXcIndex) {
        flag = frr.sec;
    } else if (working == tunnel.PriMbbLspXcIndex) {
        flag = frr.priMbb;
    } else if (working == tunnel.SecMbbLspXcIndex) {
        flag = frr.secMbb;
    }
    TNQ_INFO(ctx, "TNQ working lsp frr inuse falg =  %u", flag);
    return flag != 0;
}

// Walks the group's members and keeps the best one, starting from the active tunnel's own score.
// Chosen stays null if no member reaches that score with a rank above 0. The returned flags say
// how to switch; if the active tunnel is still best, they hold at most the wish to select again.
uint8_t TNQ_GetAssociGroupNextActiveForwardTnl(TNQ_TUNNEL_CB_S& changed, OriginalTnlCb& group, TNQ_TUNNEL_CB_S*& chosen,
                                               bool leaving, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq get associ group next active forward tunnel.");
    uint8_t flag = 0;
    uint8_t activeState = 0;
    chosen = nullptr;
    Comparison comparison{};
    comparison.initStatus = TNQ_GetAssociGrpActiveTnlInitStatus(changed, group, leaving, activeState, ctx);
    comparison.initPreference = TNQ_GetAssociGrpActiveTnlInitPrefer(group, ctx);
    const bool downScale = activeState & kActiveDownScale;
    uint8_t bestRank = comparison.initStatus;
    uint32_t bestPreference = comparison.initPreference;
    bool youngMarked = false;

    for (const AssociTunnelGroupCb& member : ctx.tunnels.associatedMembers.From({0, changed.OriginalFtid, 0})) {
        // The walk ends at the first member of another group, which relies on one group's members
        // lying next to each other in the tree.
        if (member.key.OriginalFtid != changed.OriginalFtid) {
            TNQ_INFO(ctx, "OriginalFid not match: %u %u", member.key.OriginalFtid, changed.OriginalFtid);
            break;
        }
        TNQ_TUNNEL_CB_S* split = TNQ_GetTunnelCBByFtid(member.key.SplitFtid, ctx);
        // A leaving member is still in the tree at this point and must not be chosen again.
        if (!split || (leaving && split == &changed)) continue;
        const uint8_t rank = TNQ_GetAssociGrpTnlStatus(*split, activeState, ctx);
        const uint32_t preference = member.key.Preference;
        // The scale has to be checked as well, because rank 1 means FRR and not youth while the
        // active tunnel is up.
        if (!youngMarked && downScale && rank == 1) {
            // A member that came up too recently: take it for now, and look again once it has settled.
            youngMarked = true;
            flag |= TNQ_ASSOCI_SWITCH_RESELECT;
        } else if (rank == 0) {
            continue;
        }
        // A higher rank wins, then the smaller preference number. If the active tunnel is in FRR
        // with preference 10 it starts at 2/10; a settled member with preference 20 has rank 3 and
        // beats it, while a young one with preference 5 has rank 1 and is passed over.
        if (rank < bestRank || (rank == bestRank && preference > bestPreference)) continue;
        chosen = split;
        comparison.chosenRank = rank;
        comparison.chosenPreference = preference;
        // No member can rank higher, so the walk stops. This gives the most preferred of the
        // top-ranked members only as long as the tree delivers them by rising preference.
        if ((downScale && rank == 3) || ((activeState & kActiveUp) && rank == 2)) break;
        bestRank = rank;
        bestPreference = preference;
    }

    if (chosen && chosen->FTunnelId != group.ActiveFtid) {
        TNQ_SetAssociGrpSwitchFlag(*chosen, comparison, activeState, flag, ctx);
    }
    TNQ_INFO(ctx,
             "tnq proc assoi group backup type get next acitve tnl, [initTnlPrefer %u] [newTnlPrefer %u] "
             "[newTnlStatus %u] [initTnlStatus %u] [switch flag %u].",
             comparison.initPreference, comparison.chosenPreference, comparison.chosenRank, comparison.initStatus,
             flag);
    return flag;
}

// Runs one selection for the group that the changed tunnel belongs to. With leaving set, that
// tunnel is still in the trees but no longer counts as a candidate.
void TNQ_ProAssociGroupTnlSwitch(TNQ_TUNNEL_CB_S& changed, bool leaving, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    OriginalTnlCb* found = TNQ_IsNeedProAssociGroupTnlSwitch(changed, leaving, ctx);
    if (!found) return;
    OriginalTnlCb& group = *found;

    TNQ_TUNNEL_CB_S* chosen = nullptr;
    const uint8_t flag = TNQ_GetAssociGroupNextActiveForwardTnl(changed, group, chosen, leaving, ctx);
    if (!chosen) {
        // No member is usable. The delay is cancelled first, so that no timer later acts on a
        // choice that has lapsed.
        CancelDelay(group, ctx);
        TNQ_ClearAssociGrpActiveTnlFesForDelActiveTnl(group, leaving, ctx);
        TNQ_INFO(ctx,
                 "tnq proc associ group tnl switch, don't have nextAcive tnl when delete active tnl from associ grp, "
                 "need clear fes table.");
        group.NextActiveFtid = TNQ_INVALID_INDEX;
        return;
    }
    if (!TNQ_EXPECT(changed.OriginalFtid != TNQ_INVALID_INDEX)) return;

    if (chosen->FTunnelId == group.ActiveFtid) {
        // The active tunnel is still best, but a young member may overtake it soon. Say the active
        // one is in FRR (rank 2) and another came up 2 seconds ago (rank 1): after 5000 ms that
        // member is settled, ranks 3 and takes over. NextActiveFtid is filled in because the timer
        // handler gives up without a valid one.
        if (flag & TNQ_ASSOCI_SWITCH_RESELECT) {
            group.NextActiveFtid = chosen->FTunnelId;
            TNQ_ProcAssociGrpSwitchBySwitchFlag(flag, group, ctx);
            return;
        }
        TNQ_INFO(ctx,
                 "Tnq proc associ group switch, no need proc switch, delete timer, return. oriTnlFtid=%u "
                 "activeTnlFtid=%u nextActiveTnlFtid=%u",
                 group.OriginalFtid, group.ActiveFtid, group.NextActiveFtid);
        // The active tunnel has regained its place, so a switch that was waiting is dropped.
        CancelDelay(group, ctx);
        group.NextActiveFtid = group.ActiveFtid;
        return;
    }
    // The same switch is already waiting, so its timer runs on. Starting it again on each update
    // would put the switch off for as long as updates arrive more often than the delay. An
    // immediate switch does not wait for it.
    if (chosen->FTunnelId == group.NextActiveFtid && !(flag & TNQ_ASSOCI_SWITCH_NOW) && IsSwitchPending(group)) {
        TNQ_INFO(ctx,
                 "Tnq proc associ group switch, nextactivce is same with last time, no need stop timer, new "
                 "nextActiveFtid =%u oldNextActiveFtid=%u",
                 chosen->FTunnelId, group.NextActiveFtid);
        return;
    }
    group.NextActiveFtid = chosen->FTunnelId;
    TNQ_ProcAssociGrpSwitchBySwitchFlag(flag, group, ctx);
}

void TNQ_ProcAssociGrpTnlStatusChg(const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) return;
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(tunnel.OriginalFtid, ctx);
    if (!TNQ_EXPECT(group)) return;
    // Reason and tunnel are stored before the selection because the switch record reads them,
    // possibly only after a delay. The FtId is kept and not the pointer, as the tunnel may be gone
    // by then.
    group->ChangeReason = SwitchReason::StatusChange;
    group->ChangedTnlFtid = tunnel.FTunnelId;
    TNQ_ProAssociGroupTnlSwitch(tunnel, false, ctx);
}

Result TNQ_ProcAssociGrpTnlSwitchTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* found = TNQ_FindOriginalTnlCb(parameter.id, ctx);
    if (!found) return TNQ_OK;
    OriginalTnlCb& group = *found;
    // The timer has fired, so its handle is cleared before a new selection could take it for a
    // pending switch. The type is kept in a local for the record below.
    group.SwitchTimer = 0;
    const SwitchDelay delay = std::exchange(group.TimerType, SwitchDelay::None);
    const TNQ_TUNNEL_CB_S* next = TNQ_GetTunnelCBByFtid(group.NextActiveFtid, ctx);
    // The next member may have been deleted or have left the backup group during the delay.
    if (!next || !TNQ_IsTunnelInBackupModeAssoTnlGrp(*next, ctx)) {
        TNQ_ERROR(ctx, "tnq start associ group active tnl switch timer, nextActiveForwardFtid is invalid.");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Tnq proc assoi group backup type switch, switchDelayTimeType is %u.", Raw(delay));

    if (delay == SwitchDelay::Reselection) {
        // No particular tunnel changed, so the original is passed to lead the selection to its
        // group. That selection may switch or start a new delay.
        if (TNQ_TUNNEL_CB_S* original = TNQ_GetTunnelCBByFtid(group.OriginalFtid, ctx)) {
            TNQ_ProAssociGroupTnlSwitch(*original, false, ctx);
            TNQ_INFO(ctx, "Tnq proc assoi group backup type switch, timer timeout, proc associ grp switch.");
        }
        return TNQ_OK;
    }
    const uint32_t previous = group.ActiveFtid;
    TNQ_ProcAssociGrpSwitchToNextActiveTnl(group, ctx);
    TNQ_RecordAssociGrpTnlSwitch(previous, TNQ_GetTunnelCBByFtid(group.ChangedTnlFtid, ctx), group, delay, ctx);
    TNQ_INFO(ctx,
             "Tnq proc assoi group backup type switch, timer timeout, switch to next tunnel, oldActiveFtid = %u, "
             "newActiveFtid = %u, changedTnlFtid = %u timerType = %u.",
             previous, group.ActiveFtid, group.ChangedTnlFtid, Raw(delay));
    return TNQ_OK;
}

// Makes NextActiveFtid the active member. The engines receive the new member before the old one is
// withdrawn, and ActiveFtid changes only after that, since the withdrawal needs its old value. The
// backup follows the change, so the standby gets the new member.
void TNQ_ProcAssociGrpSwitchToNextActiveTnl(OriginalTnlCb& group, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq proc assoi group backup type switch, next active tnl ftid %u.", group.NextActiveFtid);
    AnnounceOriginal(group, ctx);
    TNQ_AssociGrpDownloadFesByOper(group.OriginalFtid, group.NextActiveFtid, TNQ_FES_UPDATE_ASSOCI_TNLGRP, ctx);
    // A switch to the member that is active already must not take it away.
    const bool moved = group.ActiveFtid != group.NextActiveFtid;
    if (moved) TNQ_AssociGrpDownloadFesByOper(group.OriginalFtid, group.ActiveFtid, TNQ_FES_DELETE_ASSOCI_TNLGRP, ctx);
    group.ActiveFtid = group.NextActiveFtid;
    BackUpGroupState(group, ctx);
    // The backup above is sent in either case, but subscribers hear only of a real change.
    if (moved) TNQ_TellAssociGrpSubscribers(group.OriginalFtid, ctx);
}

void TNQ_AssociGrpSendRBByOper(uint32_t originalFtId, uint32_t splitFtId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send real update associate tunnel group message to standby, originalFtid=%u splitFtid=%u.",
             originalFtId, splitFtId);
    if (AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(originalFtId, splitFtId, ctx)) {
        TNQ_SendRBAssociTnlGrp(*member, oper, ctx);
    }
}

void TNQ_RecordAssociGrpTnlSwitch(uint32_t previousActiveFtId, const TNQ_TUNNEL_CB_S* changed, OriginalTnlCb& group,
                                  SwitchDelay delay, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq record associ grp tnl switch, newActiveFtid %u", group.ActiveFtid);
    // Switching to the member that was active already leaves no entry in the history.
    if (group.ActiveFtid == previousActiveFtId) {
        TNQ_INFO(ctx, "Tnq no need record associ grp tnl switch, oldActiveFtid is same with newActiveFtid.");
        return;
    }
    AssociGrpTnlSwitchNode* record = TNQ_AllocAssociGrpTnlSwitchNode(ctx);
    // By now the switch has been made; without memory it merely goes unrecorded.
    if (!record) return;
    // The tunnel that caused the switch may have been deleted during the delay; its fields are
    // then left as allocated.
    if (changed) {
        record->uiChgTnlNameId = changed->StId;
        record->ucChgTnlNewSta = TNQ_GetAssociGrpTnlLastStatusForBackup(
            changed->TunnelStatus, TNQ_GetWorkingLspFrrInUseFlag(*changed, ctx), ctx);
        TNQ_INFO(ctx, "TAVU DIAG ASSOCI GRP TUNNEL:chgTnlNameId = %u, chgTnlNewSta = %u", record->uiChgTnlNameId,
                 Raw(record->ucChgTnlNewSta));
    }
    // There may be no previous tunnel, as when the group had no active member before.
    if (const TNQ_TUNNEL_CB_S* old = TNQ_GetTunnelCBByFtid(previousActiveFtId, ctx)) {
        record->usOldTnlId = old->TunnelKey.tunnelId;
        record->uiOldTnlNameId = old->StId;
        TNQ_INFO(ctx, "TAVU DIAG ASSOCI GRP TUNNEL:oldActiveTnlId = %u, oldTnlNameId = %u", record->usOldTnlId,
                 record->uiOldTnlNameId);
    }
    if (const TNQ_TUNNEL_CB_S* now = TNQ_GetTunnelCBByFtid(group.ActiveFtid, ctx)) {
        record->usNewTnlId = now->TunnelKey.tunnelId;
        record->uiNewTnlNameId = now->StId;
        TNQ_INFO(ctx, "TAVU DIAG ASSOCI GRP TUNNEL:newActiveTnlId = %u, newTnlNameId = %u", record->usNewTnlId,
                 record->uiNewTnlNameId);
    }
    record->ucChangeReason = group.ChangeReason;
    // None marks an immediate switch; otherwise this is the delay that has just run out.
    record->ucTimerType = delay;
    ZOK_GMT_SystimeGet(record->time);
    TNQ_INFO(ctx, "TAVU DIAG ASSOCI GRP TUNNEL:changeReason = %u, switchDelayTimeType = %u",
             Raw(record->ucChangeReason), Raw(record->ucTimerType));
    // The list takes the record over only on success; on failure it still belongs to this function
    // and is freed here.
    if (TNQ_InsertAssociGrpPathChangeList(group, *record, ctx) != TNQ_OK) {
        TNQ_Delete(record);
        TNQ_INFO(ctx, "Tnq no need record associ grp tnl switch, insert record node fail.");
    }
}
