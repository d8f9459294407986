// Creating, finding and deleting tunnel control blocks, on the master and on the standby.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// A new tunnel is down. Null when an index, memory or one of its keys cannot be had; nothing is then left behind.
TNQ_TUNNEL_CB_S* TNQ_CreateTunnelCb(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// Frees the tunnel with what it owns and clears the pointer. Its LSPs, subscriptions, reverse
// associations and static-LSP node are the caller's to release first.
void TNQ_DeleteTunnelCb(TNQ_TUNNEL_CB_S*& tunnel, TNQ_LOCAL_S& ctx);
// For tear-down: every tunnel, with its static-LSP node.
void TNQ_ReleaseTnnlRes(TNQ_LOCAL_S& ctx);
void TNQ_RemoveTunnelCbFromTree(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Before a tunnel loses its name index: neither a lookup nor a subscription by that index leads to it any more.
void TNQ_UnlinkTunnelStId(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_DeleteLogInfo4TunnelCb(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// Makes or deletes the tunnel's TE link if the flag changes. The link that goes is the one that was made,
// so it is named by the interface that the tunnel had before this update.
void TNQ_SetTunnelOutLayer(TNQ_TUNNEL_CB_S& tunnel, uint8_t outLayerFlag, uint32_t oldIfIndex, TNQ_LOCAL_S& ctx);

// The tunnel's mismatch alarms become those of `reported`, which is left empty.
void TNQ_ProcTunnelAlarmMismatch(TNQ_TUNNEL_CB_S& tunnel, TNQ_ALARM_MISMATCH_S& reported, TNQ_LOCAL_S& ctx);

// ---- Lookups ----

// By a key of any type.
inline TNQ_TUNNEL_CB_S* TNQ_FindTunnelCb(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.TreeOf(key).Find(key);
}

// Finds no IPv6 or SRH tunnel.
inline TNQ_TUNNEL_CB_S* TNQ_GetTunnelCBByTnlKey(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.byKey.Find(key);
}

inline TNQ_TUNNEL_CB_S* TNQ_GetTunnelCBByFtid(uint32_t ftId, const TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.byFtId.Find(ftId);
}
inline TNQ_TUNNEL_CB_S* TNQ_GetTunnelCBByStid(uint32_t stId, const TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.byStId.Find(stId);
}
inline TNQ_TUNNEL_CB_S* TNQ_FindTnnlByStId(uint32_t stId, const TNQ_LOCAL_S& ctx) {
    return TNQ_GetTunnelCBByStid(stId, ctx);
}
inline TNQ_TUNNEL_CB_S* TNQ_GetTunnelCBByBindIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    return ctx.tunnels.byBindIf.Find(ifIndex);
}

// The tunnel that an LSP belongs to. Ring LSPs and keys of type SrTe have none.
TNQ_TUNNEL_CB_S* TNQ_FindTnnlCbByLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// 0 when there is no such tunnel, and for an IPv6 or SRH one.
uint16_t TNQ_GetTunnelIdByFtid(uint32_t ftId, const TNQ_LOCAL_S& ctx);
Result TNQ_GetTunnelAttributeFlagByTnlKey(const TNQ_TUNNEL_KEY_S& key, uint32_t& flags, const TNQ_LOCAL_S& ctx);

// ---- On the standby ----

// Replaces any tunnel that holds the image's FtId. A refresh must follow.
TNQ_TUNNEL_CB_S* TNQ_SlaveCreateTunnelCb(const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);

// Takes over the image's reverse-LSP table and its mismatch records.
void TNQ_SlaveRefreshTnnlCb(TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// Parts of that refresh.
void TNQ_SlaveRefreshOamInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_SlaveRefreshTnlMetricInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_SlaveRefreshTnlBindingSidInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// ---- Within the store ----

// A block that is down, in no tree and in no group.
TNQ_TUNNEL_CB_S* TNQ_NewTunnelCb(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_StoreFtIdHealthError(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
