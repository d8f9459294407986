// The two ways in which tunnels are grouped. A tunnel group is a protection pair between which the
// forwarding engines switch. An associated group is an original tunnel with its split tunnels, which
// share its load or stand in for it; there this component chooses the active one. Both name their
// tunnels by FtId, and a tunnel so named need not exist.
#pragma once

#include "tnq/keys.h"
#include "zok/hozun.h"
#include "zok/list.h"

enum class GroupPath : uint8_t { Working = 0, Protection = 1 };

// A tunnel group as requests and backups carry it.
struct TunnelGroupInfo {
    uint32_t uiTunnelGroupIndex;
    uint32_t uiApsInstIndex;
    uint32_t uiWorkingFTunnelId;  // TNQ_INVALID_INDEX: none
    uint32_t uiProtectionFTunnelId;
    GroupPath ucSwitchResult;
};

struct TNQ_TUNNEL_GROUP_CB_S : TunnelGroupInfo {
    TreeLink link;
    uint32_t BackupVerNum;
    uint32_t TnlGrpSmoothNumber;
    uint8_t AgingState;
};
using TunnelGroups = Tree<&TNQ_TUNNEL_GROUP_CB_S::link, &TNQ_TUNNEL_GROUP_CB_S::uiTunnelGroupIndex>;

// One tunnel's membership of an associated group. The original tunnel has one too.
struct AssociTunnelGroupCb {
    TreeLink link;
    TNQ_ASSOCI_TNL_GRP_KEY_S key;
    uint32_t BackupVerNum;
    uint32_t uiSmoothNumber;
    uint8_t AgingState;
};
using AssociatedMembers =
    Tree<&AssociTunnelGroupCb::link, &AssociTunnelGroupCb::key, TNQ_CompareAssociTnlKeyWithPreference>;

enum class AssociatedGroupBackupType : uint8_t { LoadBalance = 0, ActiveBackup = 1 };
enum class SwitchDelay : uint8_t { None = 0, WaitToRestore = 1, Reselection = 2, Stability = 3 };

enum class SwitchReason : uint8_t {
    None = 0,
    StatusChange = 1,
    MemberLeft = 2,
    SplitJoined = 3,
    InnerSmoothing = 4,
    OriginalJoined = 5,
};

enum class MemberState : uint8_t { Other = 0, Up = 1, Down = 2, FrrInUse = 3 };

// A completed switch of the active tunnel, for the history display.
struct AssociGrpTnlSwitchNode {
    ListLink link;
    uint16_t usOldTnlId;
    uint16_t usNewTnlId;
    uint32_t uiOldTnlNameId;
    uint32_t uiNewTnlNameId;
    uint32_t uiChgTnlNameId;  // the tunnel whose change caused the switch
    ZOK_SYSTIME_S time;
    SwitchReason ucChangeReason;
    MemberState ucChgTnlNewSta;
    SwitchDelay ucTimerType;
};

// The state of one associated group. Memberships may exist before it does.
struct OriginalTnlCb {
    TreeLink link;
    uint32_t OriginalFtid;
    AssociatedGroupBackupType BackupType;
    SwitchDelay TimerType;  // what SwitchTimer is waiting for
    SwitchReason ChangeReason;
    HOZUN_TIMER SwitchTimer;  // its parameter is this block
    uint32_t ActiveFtid;      // TNQ_INVALID_INDEX: none
    uint32_t NextActiveFtid;  // chosen, not yet switched to
    uint32_t ChangedTnlFtid;
    uint32_t Wtr;                                  // milliseconds
    List<&AssociGrpTnlSwitchNode::link> switches;  // owned, newest first
};
using OriginalTunnels = Tree<&OriginalTnlCb::link, &OriginalTnlCb::OriginalFtid>;
