// How one alarm of the static LSP manager reaches the alarm service: the object that it is about is looked
// up, and the alarm's parameters are built from what that object is now, so that a clear carries the same
// kind of parameters as its raise. An object that is gone sends nothing, and its alarm counts as sent.
//
// The parameter lists are the alarm service's own: "%_T_4" passes the address of a 4-byte value.
#include <cstring>

#include "lspc/lsp_control.h"
#include "slspm/alarm.h"
#include "slspm/ring_data.h"
#include "slspm/static_lsp.h"
#include "store/in_segment.h"
#include "store/out_segment.h"
#include "store/tunnel.h"
#include "zok/dru.h"

namespace {

// The same bit that alarm_resource.cpp mirrors on the standby; the two constants must stay equal.
constexpr uint32_t kCrLspDownBit = 0x4;
constexpr uint32_t kApsSwitchEvent = 0x09061041;
constexpr uint32_t kApsTrap = 1;
// The longest part of the LSP name that goes into the down alarm; its buffer has one byte more for
// the NUL.
constexpr size_t kCrLspNameChars = 34;
constexpr uint32_t kUnsetIfIndex = 0xFFFFFFFF;

// What the alarm service is told of a pair of ring alarms, the east one's code first.
struct RingAlarmCode {
    // The west alarm has the next code, eastCode + 1, so the table holds one row for two alarms.
    uint32_t eastCode;
    bool reported;      // both flag arguments
    uint32_t mismatch;  // the OAM type bit whose mismatch value goes with it, 0 for none
};

// By pair, from ids 1 and 2 on.
constexpr std::array<RingAlarmCode, 16> kRingCodes = {{
    {0x09062054, true, 0},         // RING_APS_LOST
    {0x09062056, true, 0},         // RING_APS_MISMATCH
    {0x09062037, false, 0},        // RING_APS_SWITCH
    {0x09062058, true, 0},         // RING_FAR_SW_FAIL
    {0x09062039, true, 0x200000},  // RING_OAM_BDI
    {0x0906205A, true, 0},         // RING_OAM_EXCESS
    {0x0906203B, true, 0},         // RING_OAM_LOCV
    {0x0906203D, true, 0x40000},   // RING_OAM_MISMATCH
    {0x0906203F, false, 0x20000},  // RING_OAM_MISMERGE
    {0x09062041, false, 0},        // RING_OAM_RDI
    {0x0906205C, true, 0},         // RING_OAM_SD
    {0x09062043, true, 0},         // RING_OAM_SF
    {0x09062045, false, 0x2},      // RING_OAM_UNEXPMEG
    {0x09062047, true, 0x4},       // RING_OAM_UNEXPMEP
    {0x09062049, true, 0},         // RING_OAM_UNEXPPER
    {0x0906204B, true, 0},         // RING_OAM_UNKNOWN
}};

// The alarms outside the ring pairs have one code each, without a west twin.
constexpr uint32_t kLoopbackCode = 0x09062064;
constexpr uint32_t kLabelFailCode = 0x09062075;
constexpr uint32_t kBwFailCode = 0x09062077;
constexpr uint32_t kRingLabelFailCode = 0x09062076;
constexpr uint32_t kRingBwFailCode = 0x09062078;
constexpr uint32_t kCrLspDownCode = 0x09062084;

// Ids run in pairs with the east alarm first: 1 is east, 2 is west.
constexpr bool IsEast(uint32_t alarmId) { return alarmId % 2 == 1; }

// Takes the clear type, severity and time from the node. The format is an ordinary argument here,
// so each caller must see to it that its parameters agree with the format in number, order and
// type. A parameter for "%_T_4" is an address and has to stay valid during the call.
Result Send(const TNQ_SLSPM_ALARM_NODE_S& node, FM_STATE_E state, uint32_t code, bool reported, TNQ_LOCAL_S& ctx,
            const char* format, auto... parameters) {
    return FM_FlaggedAlarm(ctx.self.TnqCid, state, node.clearType, node.severity, node.time, code, reported, reported,
                           format, parameters...);
}

Result SendRingAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, const TNQ_SLSPM_RING_ALARM_INFO_S& info,
                     uint32_t alarmId, bool east, TNQ_LOCAL_S& ctx) {
    // The id must lie between 1 and 32, which both callers check by range, as 33 would give row 16
    // of a table that ends at 15. Example: id 10 gives (10 - 1) / 2 = 4, the RING_OAM_BDI row, and
    // being even it is west, so its code is 0x09062039 + 1 = 0x0906203A.
    const RingAlarmCode& row = kRingCodes[(alarmId - 1) / 2];
    const uint32_t code = east ? row.eastCode : row.eastCode + 1;
    if (row.mismatch == 0) {
        return Send(node, state, code, row.reported, ctx, "%u%u%s%u%s", node.uiFeNodeId, info.RingId,
                    info.acRingName.data(), info.OutIfIndex, info.ringDesc.data());
    }
    // An alarm with a mismatch type has a sixth parameter, the text. It is passed even when empty,
    // because the number of parameters must fit the format whether or not a value was recorded.
    std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE> text{};
    if (const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(info.RingId, ctx)) {
        // East and west keep separate mismatch records, so the side chosen here must be the one
        // that chose the code.
        TNQ_GetRingAlarmMismatchInfo(east ? ring->mismatch.east : ring->mismatch.west, row.mismatch, text, ctx);
    }
    return Send(node, state, code, row.reported, ctx, "%u%u%s%u%s%s", node.uiFeNodeId, info.RingId,
                info.acRingName.data(), info.OutIfIndex, info.ringDesc.data(), text.data());
}

// What the static LSP alarms name: the tunnel that the LSP carries or belongs to, and the LSP's role.
struct StaticLspParameters {
    // Passed by value as "%u". The LSR ids and the role are passed by address as "%_T_4", so they
    // must remain 4 bytes wide.
    uint16_t tunnelId;
    uint32_t ingressLsrId;
    uint32_t egressLsrId;
    uint32_t role;  // 1 ingress, 2 transit, 3 egress
};

constexpr uint32_t kRoleIngress = 1;
constexpr uint32_t kRoleTransit = 2;
constexpr uint32_t kRoleEgress = 3;

// None when the ingress's binding or its tunnel is gone.
std::optional<StaticLspParameters> ParametersOf(NodeRole role, uint32_t lspNameId, Ipv4Addr ingress, Ipv4Addr egress,
                                                uint16_t tunnelId, bool crLsp, TNQ_LOCAL_S& ctx) {
    // On the egress this node's own LSR id is given as the egress id, not the one configured in
    // the entry.
    if (role == NodeRole::Egress) return StaticLspParameters{tunnelId, ingress, ctx.self.LsrID, kRoleEgress};
    // Roles other than ingress and egress, None included, are reported as transit.
    if (role != NodeRole::Ingress) return StaticLspParameters{tunnelId, ingress, egress, kRoleTransit};
    // An ingress names the tunnel that uses the LSP: the LSP name id leads to the request node,
    // and its tunnel name id to the tunnel. The crLsp argument only chooses between two wordings
    // of the log.
    const TNQ_SLSPM_REQ_NODE_S* request = ctx.slspm.reqNodes.Find(lspNameId);
    if (!request) {
        if (crLsp) {
            TNQ_ERROR(ctx, "Can not get Req node(uiLspNameId: %u).", lspNameId);
        } else {
            TNQ_ERROR(ctx, "Can not get reqNode(lspnameid: %u).", lspNameId);
        }
        return std::nullopt;
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(request->TnlNameId, ctx);
    if (!tunnel) {
        if (crLsp) {
            TNQ_ERROR(ctx, "Tunnel cb not found(uiLspNameId: %u).", lspNameId);
        } else {
            TNQ_ERROR(ctx, "Can not get TunnelCb(lspnameid: %u).", lspNameId);
        }
        return std::nullopt;
    }
    // The extended tunnel id of the key serves as the ingress LSR id, as it does for a static
    // CR-LSP in TNQ_SLSPM_SendResourceFailAlarmForStaticLsp.
    const TNQ_TUNNEL_KEY_S& key = tunnel->TunnelKey;
    return StaticLspParameters{static_cast<uint16_t>(key.tunnelId), key.ipv4.extTunnelId, key.ipv4.egress,
                               kRoleIngress};
}

Result SendStaticLspResource(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, const StaticLspParameters& values,
                             const uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    // Whatever is not the label alarm gets the bandwidth code, so callers must have turned other
    // alarm ids away.
    const uint32_t code = node.key.AlarmId == TNQ_SLSPM_ALARM_LABEL_FAIL ? kLabelFailCode : kBwFailCode;
    return Send(node, state, code, false, ctx, "%u%_T_4%_T_4%u%_T_4%_T_4", unsigned{values.tunnelId},
                &values.ingressLsrId, &values.egressLsrId, 0U, &values.role, &lspNameId);
}

// At most the characters that leave room for the NUL.
template <size_t N>
void CopyText(std::array<char, N>& to, const std::array<char, N>& from) {
    // A source without a NUL in its N bytes gives N - 1 characters, and the NUL then takes the
    // last place.
    const size_t length = strnlen(from.data(), N - 1);
    std::copy_n(from.begin(), length, to.begin());
    to[length] = '\0';
}

// The alarm carries 0 for an interface that is not set, instead of 0xFFFFFFFF.
uint32_t IfIndexForAlarm(uint32_t ifIndex) { return ifIndex == kUnsetIfIndex ? 0 : ifIndex; }

}  // namespace

Result TNQ_SLSPM_GetRingAlarmInfo(uint32_t ringId, RingDirection direction, TNQ_SLSPM_RING_ALARM_INFO_S& info,
                                  TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Failed to find ring node, (RingId = %u)", ringId);
        return TNQ_ERR_FAILED;
    }
    // Old content is wiped before the fields are filled. After an unknown direction the names are
    // filled in but the interface is still 0, so the info may be used only when the answer is
    // TNQ_OK.
    info = {};
    info.RingId = ringId;
    CopyText(info.acRingName, ring->acRingName);
    CopyText(info.ringDesc, ring->ringDesc);
    if (direction != TNQ_RING_DIRECTION_EAST && direction != TNQ_RING_DIRECTION_WEST) {
        TNQ_ERROR(ctx, "Unknown ring direction, (RingId = %u, RingDirect = %u)", ringId, direction);
        return TNQ_ERR_FAILED;
    }
    info.OutIfIndex = ring->Side(direction).OutIfIndex;
    return TNQ_OK;
}

Result TNQ_SLSPM_SendRingApsAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                  const TNQ_SLSPM_RING_ALARM_INFO_S& info, uint32_t alarmId, bool east,
                                  TNQ_LOCAL_S& ctx) {
    // The APS ids end just before the first OAM id. The id's side must also agree with the node's
    // direction: id 2 is a west alarm, so with east given it is not sent, and the answer is
    // TNQ_OK.
    const bool isAps = alarmId >= TNQ_SLSPM_ALARM_RING_APS_LOST_E && alarmId < TNQ_SLSPM_ALARM_RING_OAM_BDI_E;
    node.sent = isAps && IsEast(alarmId) == east;
    if (!node.sent) return TNQ_OK;
    return SendRingAlarm(state, node, info, alarmId, east, ctx);
}

Result TNQ_SLSPM_SendRingOamAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                  const TNQ_SLSPM_RING_ALARM_INFO_S& info, uint32_t alarmId, bool east,
                                  TNQ_LOCAL_S& ctx) {
    // Set before the lookup so that the failure below reaches the caller: TNQ_SLSPM_SendAlarm
    // passes a result on only when the node counts as sent.
    node.sent = true;
    if (!TNQ_SLSPM_FindRing(info.RingId, ctx)) {
        TNQ_REPORT_FAULT("The ring of an OAM alarm is gone: %u", info.RingId);
        return 1;
    }
    // The upper bound keeps the resource and loopback alarms, which have no row in the pair table,
    // away from SendRingAlarm.
    const bool isOam = alarmId >= TNQ_SLSPM_ALARM_RING_OAM_BDI_E && alarmId <= TNQ_SLSPM_ALARM_LAST_RING_PAIR;
    node.sent = isOam && IsEast(alarmId) == east;
    if (!node.sent) return TNQ_OK;
    return SendRingAlarm(state, node, info, alarmId, east, ctx);
}

Result TNQ_SLSPM_SendResourceFailAlarmForRing(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(node.key.RingId, ctx);
    // The sent flag stays as the caller left it, which is false when the call comes from
    // TNQ_SLSPM_SendAlarm.
    if (!ring) {
        TNQ_ERROR(ctx, "Failed to find ring node, (RingId = %u)", node.key.RingId);
        return TNQ_OK;
    }
    node.sent = true;
    uint32_t code = 0;
    if (node.key.AlarmId == TNQ_SLSPM_ALARM_RING_LABEL_FAIL) {
        TNQ_INFO(ctx, "Send ring label fail alarm, (RingId = %u)", ring->RingId);
        code = kRingLabelFailCode;
    } else if (node.key.AlarmId == TNQ_SLSPM_ALARM_RING_BW_FAIL) {
        TNQ_INFO(ctx, "Send ring bandwidth fail alarm, (RingId = %u)", ring->RingId);
        code = kRingBwFailCode;
    } else {
        // Takes the flag back for an alarm id that is neither of the two, so that the caller logs
        // it.
        node.sent = false;
        return TNQ_OK;
    }
    return Send(node, state, code, false, ctx, "%u%s%s", ring->RingId, ring->acRingName.data(), ring->ringDesc.data());
}

Result TNQ_SLSPM_SendResourceFailAlarmForBiLsp(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                               const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const auto values =
        ParametersOf(entry.LsrRole, entry.LspNameId, entry.IngressLsrId, entry.EgressLsrId, entry.TunnelId, false, ctx);
    if (!values) return TNQ_OK;
    TNQ_INFO(ctx, "[Alarm para] ingressLsrid=%u, EgLsrId=%u, Tunnelid=%u, LsrRole=%u", values->ingressLsrId,
             values->egressLsrId, values->tunnelId, values->role);
    // Checked before the sent flag is set, unlike for a static CR-LSP, so an alarm refused for a
    // zero id does not count as sent. The answer is TNQ_OK all the same, and the caller is given
    // no reason to repeat it.
    if (values->ingressLsrId == 0 || values->egressLsrId == 0 || values->tunnelId == 0) {
        TNQ_ERROR(ctx, "[Alarm para] alarm key is invalid.");
        return TNQ_OK;
    }
    node.sent = true;
    if (node.key.AlarmId == TNQ_SLSPM_ALARM_LABEL_FAIL) {
        TNQ_INFO(ctx, "Send bi label fail alarm,");
    } else if (node.key.AlarmId == TNQ_SLSPM_ALARM_BW_FAIL) {
        TNQ_INFO(ctx, "Send bi bandwidth fail alarm,");
    } else {
        node.sent = false;
        return TNQ_OK;
    }
    return SendStaticLspResource(state, node, *values, entry.LspNameId, ctx);
}

// The sent flag is set before the values are checked: a refused alarm counts as sent.
Result TNQ_SLSPM_SendResourceFailAlarmForStaticLsp(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                                   const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    // A static CR-LSP has no LSR ids of its own here; they come from its tunnel key, and the
    // tunnel id is cut to 16 bits.
    const TNQ_TUNNEL_KEY_S& key = crLsp.tunnelKey;
    const auto values = ParametersOf(crLsp.LsrRole, crLsp.uiLspNameId, key.ipv4.extTunnelId, key.ipv4.egress,
                                     static_cast<uint16_t>(key.tunnelId), true, ctx);
    if (!values) return TNQ_OK;
    node.sent = true;
    TNQ_INFO(ctx, "[Alarm para] ingressLsrid=%u, EgLsrId=%u, Tunnelid=%u.", values->ingressLsrId, values->egressLsrId,
             values->tunnelId);
    if (values->ingressLsrId == 0 || values->egressLsrId == 0 || values->tunnelId == 0) {
        TNQ_ERROR(ctx, "[Alarm para]alarm key invalid,return.");
        return TNQ_OK;
    }
    if (!crLsp.name) {
        TNQ_ERROR(ctx, "[Alarm para]lspname is NULL,return.");
        return TNQ_OK;
    }
    if (node.key.AlarmId == TNQ_SLSPM_ALARM_LABEL_FAIL) {
        TNQ_INFO(ctx, "Send static lsp label fail alarm,");
    } else if (node.key.AlarmId == TNQ_SLSPM_ALARM_BW_FAIL) {
        TNQ_INFO(ctx, "Send static lsp bandwidth fail alarm,");
    } else {
        node.sent = false;
        return TNQ_OK;
    }
    return SendStaticLspResource(state, node, *values, crLsp.uiLspNameId, ctx);
}

Result TNQ_SLSPM_SendStaticLspDownAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                        TNQ_LOCAL_S& ctx) {
    // The name is one of the alarm's parameters, so without it nothing is sent. The down reason is
    // not touched either, as that step comes later.
    if (!crLsp.name) {
        TNQ_ERROR(ctx, "[Alarm para]lspname is NULL,return.");
        return TNQ_OK;
    }
    const uint32_t outIfIndex = IfIndexForAlarm(crLsp.uiOutIfIndex);
    const uint32_t inIfIndex = IfIndexForAlarm(crLsp.uiInIfIndex);
    node.sent = true;
    // The status sent is 1 for up and 2 for anything else. The stored reason is brought into line
    // with it first: an LSP that is up gets the reason Up, and one that is down but still has Up
    // gets None. This writes to the entry, which is why it is not passed as const.
    uint32_t status = 2;
    if (crLsp.ucLspState == 1) {
        status = 1;
        crLsp.downReason = CrLspDownReason::Up;
    } else if (crLsp.downReason == CrLspDownReason::Up) {
        crLsp.downReason = CrLspDownReason::None;
    }
    std::array<char, kCrLspNameChars + 1> name{};
    // At most 34 characters go into 35 zeroed bytes, so the name ends with a NUL even if it was
    // cut.
    std::copy_n(crLsp.name, strnlen(crLsp.name, kCrLspNameChars), name.begin());

    // An index stays 0 when its object is not found, and the alarm is still sent: an LSP that is
    // down may have lost its control block or segments.
    uint32_t xcIndex = 0, inSegIndex = 0, outSegIndex = 0;
    if (const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(crLsp.uiLspNameId), ctx)) {
        xcIndex = lsp->LspXcIndex;
        // The search uses the translated interface index, so an LSP without an out interface is
        // looked for with 0.
        if (const auto* out = TNQ_FindOutSegCbByKey(*lsp, {crLsp.uiOutLabel, outIfIndex, crLsp.uiIPv4Addr})) {
            outSegIndex = out->OutSegIndex;
        }
        if (const auto* in = TNQ_GetInsegCbByLspCb(*lsp, ctx)) inSegIndex = in->InSegIndex;
        TNQ_INFO(ctx, "[Alarm para] static cr-lsp %s, downreason=%u.", name.data(), Raw(crLsp.downReason));
    } else {
        TNQ_ERROR(ctx, "[Alarm para]Do not find static cr-lsp.");
    }
    // Each interface index goes in twice, once as a value and once by address, so the ten
    // parameters have to keep exactly this order.
    return Send(node, state, kCrLspDownCode, true, ctx, "%u%u%u%u%s%u%_T_4%u%_T_4%u", xcIndex, inSegIndex, outSegIndex,
                outIfIndex, name.data(), status, &outIfIndex, inIfIndex, &inIfIndex, unsigned{Raw(crLsp.downReason)});
}

Result TNQ_SLSPM_SendAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    // The standby leaves before the sent flag is reset, so its node stays as it was.
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "It's Backup board, return.");
        return TNQ_OK;
    }
    const TNQ_SLSPM_ALARM_KEY_S& key = node.key;
    TNQ_INFO(ctx,
             "Prepare Send alarm.(KeyType = %u, ring id = %u, StaticlspId = %u, alarm id = %u, alarm state=%u, "
             "clearType=%u.",
             key.KeyType, key.RingId, key.StaticlspId, key.AlarmId, state, node.clearType);
    // Cleared before the alarm is handed out, because the senders set it only for an alarm that
    // they recognise and the end of this function relies on it.
    node.sent = false;
    Result result = TNQ_OK;
    // Has to be tested before the key type. TNQ_SLSPM_LoopbackAlarmKey makes a ring-type key whose
    // RingId holds an LSP name id, and the ring branch would look up a ring by that number.
    if (key.AlarmId == TNQ_SLSPM_ALARM_TP_LOOPBACK) {
        const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.RingId, ctx);
        if (!entry) {
            TNQ_ERROR(ctx, "Can not find bi lsp entry.");
            return TNQ_OK;
        }
        // Copied into 4-byte variables because the alarm takes their addresses, which have to last
        // until Send returns.
        const uint32_t ingress = entry->IngressLsrId;
        const uint32_t egress = entry->EgressLsrId;
        const uint32_t lspNameId = entry->LspNameId;
        result = Send(node, state, kLoopbackCode, false, ctx, "%u%u%_T_4%_T_4%_T_4", unsigned{entry->TunnelId}, 0U,
                      &ingress, &egress, &lspNameId);
        node.sent = true;
        TNQ_INFO(ctx, "send loopback alarm(State=%u, lspnameindex = %u, TunnelId=%u, IngressLsrId=%u, EgressLsrId=%u)",
                 state, lspNameId, entry->TunnelId, ingress, egress);
    } else if (key.KeyType == TNQ_SLSPM_ALARM_KEY_RING) {
        TNQ_INFO(ctx, "Ring type alarm, uiRingId=%u", key.RingId);
        TNQ_SLSPM_RING_ALARM_INFO_S info{};
        const auto direction = RingDirection{node.RingDirect};
        // Refuses a direction that is neither east nor west, so an alarm that gets past it has a
        // side.
        if (TNQ_SLSPM_GetRingAlarmInfo(key.RingId, direction, info, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Failed to get alarm info.(RingID = %d, RingDirect = %d)", key.RingId, node.RingDirect);
            return TNQ_OK;
        }
        const bool east = direction == TNQ_RING_DIRECTION_EAST;
        const bool sided = direction == TNQ_RING_DIRECTION_EAST || direction == TNQ_RING_DIRECTION_WEST;
        // The detect type chooses the sender for APS and OAM alarms. Resource alarms are
        // recognised by their id, and the direction stored with them plays no part in what is
        // sent.
        if (sided && node.detectType == TNQ_SLSPM_DETECT_APS) {
            result = TNQ_SLSPM_SendRingApsAlarm(state, node, info, key.AlarmId, east, ctx);
        } else if (sided && node.detectType == TNQ_SLSPM_DETECT_OAM) {
            result = TNQ_SLSPM_SendRingOamAlarm(state, node, info, key.AlarmId, east, ctx);
        } else if (key.AlarmId == TNQ_SLSPM_ALARM_RING_LABEL_FAIL || key.AlarmId == TNQ_SLSPM_ALARM_RING_BW_FAIL) {
            result = TNQ_SLSPM_SendResourceFailAlarmForRing(state, node, ctx);
        } else {
            TNQ_ERROR(ctx, "Send ring alarm with unknow direct %d and detect type %d.", node.RingDirect,
                      node.detectType);
            return TNQ_OK;
        }
    } else if (key.KeyType == TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP) {
        TNQ_INFO(ctx, "Static lsp type alarm.");
        TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(key.StaticlspId, ctx);
        if (!crLsp) {
            TNQ_ERROR(ctx, "Can not find the static-cr-lsp.");
            return TNQ_OK;
        }
        if (key.AlarmId == TNQ_SLSPM_ALARM_STATICCRLSP_DOWN) {
            // The bit follows the state asked for and is changed before the sending, so it is
            // right for the standby even if the alarm itself is then turned down, for example for
            // want of a name.
            if (state == FM_ALARM_RAISE) {
                crLsp->ResAlarmFlag |= kCrLspDownBit;
            } else {
                crLsp->ResAlarmFlag &= ~kCrLspDownBit;
            }
            result = TNQ_SLSPM_SendStaticLspDownAlarm(state, node, *crLsp, ctx);
        } else {
            result = TNQ_SLSPM_SendResourceFailAlarmForStaticLsp(state, node, *crLsp, ctx);
        }
    } else if (key.KeyType == TNQ_SLSPM_ALARM_KEY_BI_SLSP) {
        TNQ_INFO(ctx, "Bi static type alarm.");
        const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.StaticlspId, ctx);
        if (!entry) {
            TNQ_ERROR(ctx, "can not find the bi lsp.");
            return TNQ_OK;
        }
        result = TNQ_SLSPM_SendResourceFailAlarmForBiLsp(state, node, *entry, ctx);
    }
    // The alarm service's answer counts only for an alarm that a sender took. One that was not
    // recognised is logged and answered with TNQ_OK, like an alarm whose object is gone.
    if (node.sent) return result;
    TNQ_ERROR(ctx, "Send ring alarm with unknow id %d.", key.AlarmId);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcRingApsTrap(uint32_t apsIndex, RingDirection direction, uint8_t switchResult, uint8_t apsState,
                                 uint32_t trapType, TNQ_LOCAL_S& ctx) {
    // The APS index leads to the ring, and the ring to this node's id in it; if either is missing,
    // nothing is logged.
    uint32_t ringId = 0;
    if (TNQ_SLSPM_GetApsRingId(apsIndex, ringId, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to get ring node id.(RingID = %d)", 0);
        return TNQ_ERR_FAILED;
    }
    uint8_t localNodeId = 0;
    if (TNQ_SLSPM_GetRingNodeId(ringId, localNodeId, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to get ring node id.(RingID = %d)", ringId);
        return TNQ_ERR_FAILED;
    }
    // Tested after the lookups, so a trap of another type is answered with TNQ_OK only if its ring
    // and node id were found.
    if (trapType != kApsTrap) return TNQ_OK;
    // Widened to 4 bytes because the event takes these two by address; the address of the one-byte
    // switchResult would let it read past the value.
    const uint32_t side = direction;
    const uint32_t result = switchResult;
    DRU_TypedEventLog(ctx.self.TnqCid, kApsSwitchEvent, "%u%u%_T_4%_T_4%u", ringId, unsigned{localNodeId}, &side,
                      &result, unsigned{apsState});
    return TNQ_OK;
}
