// The records of the displays of associated groups: the group seen through its active member, its split
// tunnels, and the last switches of its active member, each for the original tunnels that the conditions name by
// their name indexes (CLASSID_DIMDYN_DASSOCTNLGRP, CLASSID_DIMDYN_DSPLITTNL, CLASSID_DIMDYN_ASSOTNLGRPCHG). None
// pages.
#pragma once

#include "tnq/wire/diagnostics.h"
#include "zok/bytes.h"

namespace groupd {

// The field of an original tunnel's name index: of the group display, and of the member and the history displays.
inline constexpr uint8_t kOriginalField = 2;
inline constexpr uint8_t kSplitField = 1;

struct GroupRecord {
    be32 reserved;
    be32 nameId;
    uint8_t finalState;
    be32 finalClassType;
    be32 finalMtu;
    be64 finalBandwidth;
    uint8_t status;
    be32 classType;
    be32 mtu;
    be32 bandwidth;
    uint8_t backupType;
    be32 activeNameId;
    be32 nextActiveNameId;
    uint8_t timerType;
    be32 remainingSeconds;
    be16 preference;
};
static_assert(sizeof(GroupRecord) == 54);

struct MemberRecord {
    be32 reserved;
    be32 nameId;
    uint8_t status;
    be32 classType;
    be32 bandwidth;
    be32 mtu;
    be16 tunnelId;
};
static_assert(sizeof(MemberRecord) == 23);

struct SwitchTime {
    diag::Time date;
    uint8_t weekday;
    be32 millisecond;
};
static_assert(sizeof(SwitchTime) == 12);

struct SwitchRecord {
    be32 reserved;
    be32 ingressLsrId;
    be32 egressLsrId;
    be32 oldNameId;
    be32 newNameId;
    be16 oldTunnelId;
    be16 newTunnelId;
    be32 changedNameId;
    uint8_t changeReason;
    SwitchTime time;
    uint8_t changedState;
    uint8_t timerType;
};
static_assert(sizeof(SwitchRecord) == 43);

}  // namespace groupd
