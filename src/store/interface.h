// The store of TE interfaces, and of the next hops that static LSPs need resolved on them.
#pragma once

#include "tnq/context.h"

// Null when there is no memory, or when the interface has a block already.
TNQ_IF_CB_S* TNQ_CreateIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
void TNQ_DeleteIfCb(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
inline TNQ_IF_CB_S* TNQ_GetIfCbByIfIndex(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.interfaces.Find(ifIndex);
}

TNQ_LSP_NHP_NODE_S* TNQ_CreateLspNHPNode(uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx);
TNQ_LSP_NHP_NODE_S* TNQ_GetLspNHPNode(const TNQ_NHP_KEY_S& key, TNQ_LOCAL_S& ctx);
// Users that are left go with it.
void TNQ_DeleteLspNHPNode(TNQ_LSP_NHP_NODE_S& node, TNQ_LOCAL_S& ctx);

Result TNQ_CreateLspCfgCBNode(const StaticLspId& key, LspConfigurationTree& users, TNQ_LOCAL_S& ctx);
TNQ_LSP_CFG_CB_NODE_S* TNQ_GetLspCfgCBNode(const StaticLspId& key, const LspConfigurationTree& users, TNQ_LOCAL_S& ctx);
void TNQ_DeleteLspCfgCBNode(TNQ_LSP_CFG_CB_NODE_S& node, LspConfigurationTree& users);

// Announces the interface's next hops to ARP again.
void TNQ_CheckAndSendNhpToArp(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
// Withdraws the interface's next hops from ARP while the interface still tells which ARP peer serves them.
void TNQ_WithdrawNhpFromArp(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
