// The parts of associated groups that call each other: the records, the choice of the active member and
// what the peers see of a member's joining, leaving and the group's mode.
#pragma once

#include "fes/send_entry.h"
#include "tnlc/group.h"
#include "tnq/log.h"

inline constexpr uint32_t TNQ_FES_UPDATE_ASSOCI_TNLGRP = MakeOper(FESI_OBJ_ASSOCI_TNL_GRP, FESI_OPER_UPDATE);
inline constexpr uint32_t TNQ_FES_DELETE_ASSOCI_TNLGRP = MakeOper(FESI_OBJ_ASSOCI_TNL_GRP, FESI_OPER_DELETE);

// Bits of TNQ_UpdateOriginalTnlCb and TNQ_ProcAssocTnlGrpOriginalTnlUpdate.
inline constexpr uint32_t TNQ_ASSOCI_BACKUP_TYPE_CHANGED = 0x1;
inline constexpr uint32_t TNQ_ASSOCI_WTR_CHANGED = 0x2;

// Bits of TNQ_UpdAssoGrpSmoothStatics.
inline constexpr uint32_t TNQ_ASSOCI_SMOOTH_CREATED = 0x1;
inline constexpr uint32_t TNQ_ASSOCI_SMOOTH_CHANGED = 0x2;

// Visits the memberships of one group in order of preference, the original's own first. A visit may
// delete the membership it is given.
template <class Visit>
void TNQ_ForEachAssociMember(uint32_t originalFtId, Visit visit, TNQ_LOCAL_S& ctx) {
    for (AssociTunnelGroupCb& member : ctx.tunnels.associatedMembers.From({0, originalFtId, 0})) {
        if (member.key.OriginalFtid != originalFtId) {
            TNQ_INFO(ctx, "OriginalFid not match: %u %u", member.key.OriginalFtid, originalFtId);
            return;
        }
        visit(member);
    }
}

uint32_t TNQ_ProcAssocTnlGrpOriginalTnlUpdate(const TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ClearOriginTnlInfo(OriginalTnlCb& group, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessCreateAssoTnlGrp(const TNQ_ASSO_TNLGRP_MSG_S& request, const TNQ_ASSOCI_TNL_GRP_KEY_S& key,
                                   bool smoothing, TNQ_LOCAL_S& ctx);
void TNQ_UpdAssoGrpSmoothStatics(uint32_t bits, TNQ_LOCAL_S& ctx);
TNQ_TUNNEL_CB_S* TNQ_GetUpTunnelFromAssociGrp(uint32_t originalFtId, TNQ_LOCAL_S& ctx);
// 1 when the tunnel has a working LSP; its bandwidth is then in `info`.
uint32_t TNQ_GetLspBw(OriginalTunnelInfo& info, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

AssociGrpTnlSwitchNode* TNQ_AllocAssociGrpTnlSwitchNode(TNQ_LOCAL_S& ctx);
Result TNQ_InsertAssociGrpPathChangeList(OriginalTnlCb& group, AssociGrpTnlSwitchNode& record, TNQ_LOCAL_S& ctx);
MemberState TNQ_GetAssociGrpTnlLastStatusForBackup(TunnelState status, bool frrInUse, TNQ_LOCAL_S& ctx);

// The choice of the active member.
enum AssociatedGroupSwitchFlag : uint8_t {
    TNQ_ASSOCI_SWITCH_NOW = 0x1,
    TNQ_ASSOCI_SWITCH_STABLE = 0x2,    // after the stability delay
    TNQ_ASSOCI_SWITCH_REVERT = 0x4,    // after the time to restore
    TNQ_ASSOCI_SWITCH_RESELECT = 0x8,  // choose again after the re-selection delay
};
uint8_t TNQ_GetAssociGroupNextActiveForwardTnl(TNQ_TUNNEL_CB_S& changed, OriginalTnlCb& group, TNQ_TUNNEL_CB_S*& chosen,
                                               bool leaving, TNQ_LOCAL_S& ctx);
void TNQ_ProcAssociGrpSwitchToNextActiveTnl(OriginalTnlCb& group, TNQ_LOCAL_S& ctx);
void TNQ_RecordAssociGrpTnlSwitch(uint32_t previousActiveFtId, const TNQ_TUNNEL_CB_S* changed, OriginalTnlCb& group,
                                  SwitchDelay delay, TNQ_LOCAL_S& ctx);
// Before a split tunnel that names its active/backup group leaves it, the traffic goes to another member when the
// tunnel carries it or is about to. The membership stays; a switch frees none.
void TNQ_HandOnFromLeavingAssociMember(TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx);
// What TEM's deletion of a split tunnel's membership gives the peers before the membership goes, for one that goes
// without TEM's word: the member hands on the traffic of its active/backup group, or the original of a group in
// load balance, or without its state, is announced without it. The membership stays.
void TNQ_ProcAssociMemberLeavingWithoutTem(const TNQ_ASSOCI_TNL_GRP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_AssociGrpDownloadFesByOper(uint32_t originalFtId, uint32_t splitFtId, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_AssociGrpSendRBByOper(uint32_t originalFtId, uint32_t splitFtId, uint32_t oper, TNQ_LOCAL_S& ctx);

// What the peers see of members and modes.
void TNQ_ProDownloadForwardingTblUpdAssoTnlGrp(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
void TNQ_ProDownloadForwardingTblDelAssoTnlGrp(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
// Before an active/backup group's state goes with the original's own membership: the members that stay are then held
// at the engines as in load balance, as the engines' resynchronisation gives a group without state.
void TNQ_ForwardMembersLeftWithoutState(uint32_t originalFtId, TNQ_LOCAL_S& ctx);
void TNQ_ProcessUpdAssociTnlGrpModeChg(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
void TNQ_ProcessUpdAssociTnlGrpWtrChg(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
void TNQ_ProcBfdForUpdAssoTnlGrp(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
void TNQ_ProcBfdForDelAssoTnlGrp(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
// What a member that leaves the group gets back, by the group's present mode.
void TNQ_ProcBfdForLeavingAssoTnlGrp(uint32_t originalFtId, TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx);
// What a tunnel that leaves a group whose state has gone may lack: all that a tunnel in no group holds.
void TNQ_ProcBfdForLeavingGoneAssoTnlGrp(TNQ_TUNNEL_CB_S& split, TNQ_LOCAL_S& ctx);
// The BFD of the other members, and of the tunnels that name the group without a membership, when the group's
// mode arrives after them or goes before them: each gets what its join or its leave in that mode gives.
void TNQ_ProcBfdForAssociatedGroupMode(uint32_t originalFtId, bool arrived, TNQ_LOCAL_S& ctx);
