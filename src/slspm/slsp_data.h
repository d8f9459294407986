// The records of the static LSP manager and what works directly on them: creation, lookup and deletion of
// bidirectional static LSPs, their directions' uni nodes, TEM's request nodes and static CR-LSPs; the
// interface control blocks and next-hop nodes that index them; completeness; the request and release
// records handed to LSP control; the standby's refresh from a backup.
//
// Trees are walked by key: the First/From helpers give a cursor, the record is looked up again by it.
#pragma once

#include <array>
#include <optional>

#include "config/static_lsp_views.h"
#include "slspm/static_lsp.h"
#include "tnq/requests.h"

struct TNQ_IF_CB_S;

// ---- Configuration stamps ----

// The local configuration sequence as an entry copies it when it is created or set.
SlspConfigurationStamp TNQ_SLSPM_CurrentConfigurationStamp(const TNQ_LOCAL_S& ctx);
// Whether `first` is strictly newer than `second`.
bool TNQ_SLSPM_IsCfgSeqNewer(const SlspConfigurationStamp& first, const SlspConfigurationStamp& second);

// ---- Bidirectional static LSPs ----

// Creates the entry of the source's LspNameId from its configured fields. TNQ_OK with `created` null when an
// entry of that name exists already; TNQ_ERR_FAILED for name 0 or a failed allocation.
Result TNQ_SLSPM_CreateBiSlspEntry(const TNQ_SLSPM_BISTATICLSP_S& source, TNQ_SLSPM_BISTATICLSP_S*& created,
                                   TNQ_LOCAL_S& ctx);
// Takes it out of its tree and frees it; its uni nodes are deleted first by the caller.
void TNQ_SLSPM_DeleteBiSlspEntry(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// The direction of the key's entry, or null for a missing entry or a direction that is neither.
TNQ_SLSPM_UNISTATICLSP_S* TNQ_SLSPM_GetUniSlspByNode(const StaticLspId& key, TNQ_LOCAL_S& ctx);
// Makes a direction unconfigured: labels and out-interface all ones, the rest 0.
void TNQ_SLSPM_ResetUniSlsp(TNQ_SLSPM_UNISTATICLSP_S& direction);

// The configured values of one direction in the entry's layout. `direction` keeps its out-interface and next
// hop where the configuration leaves them out.
void TNQ_SLSPM_ConvertUniSlspCfg2Data(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& direction,
                                      TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_UpdateUniSlspCfg(TNQ_SLSPM_UNISTATICLSP_S& stored, const TNQ_SLSPM_UNISTATICLSP_S& converted,
                                TNQ_LOCAL_S& ctx);

// Whether one direction is configured enough to be installed for the entry's role.
bool TNQ_SLSPM_CheckIsAllCfgForBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
// Both directions, or the ring variant.
bool TNQ_SLSPM_IsBiSlspComplete(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);

// Whether the entry's state is to be reported to TEM, or its TTSI handed to the TP OAM agent.
bool TNQ_SLSPM_IsNeedSendTemReport(uint32_t tnlNameId, uint32_t lspNameId, uint8_t oldState, TNQ_LOCAL_S& ctx);
bool TNQ_SLSPM_IsNeedSendTtsiToTpoam(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx);

// The records for LSP control of one direction. `request` comes value-initialised; `release` is zeroed here.
void TNQ_SLSPM_FillCommonBisLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_BISTATICLSP_S& entry,
                                  SlspDirection direction, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FillRingInfoForBisLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_UNISTATICLSP_S& direction,
                                       TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FillCommonBisLspXcBwInfo(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_UNISTATICLSP_S& direction,
                                        TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FillReleaseBiSlspXc(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_BISTATICLSP_S& entry,
                                   SlspDirection direction, TNQ_LOCAL_S& ctx);

// The standby's refresh from a backed-up entry: the number of fields that changed.
uint32_t TNQ_SLSPM_RefreshUniSLspState(const TNQ_SLSPM_BISTATICLSP_S& backup, SlspDirection direction,
                                       TNQ_SLSPM_UNISTATICLSP_S& stored, TNQ_LOCAL_S& ctx);
uint32_t TNQ_SLSPM_HaRefreshBiSLspState(const TNQ_SLSPM_BISTATICLSP_S& backup, TNQ_SLSPM_BISTATICLSP_S& stored,
                                        TNQ_LOCAL_S& ctx);

// ---- Uni nodes ----

// TNQ_ERR_FAILED for a direction without labels or a failed allocation; TNQ_OK when the node exists already.
Result TNQ_SLSPM_CreateUniSlspNode(const TNQ_SLSPM_UNISTATICLSP_S& direction, const StaticLspId& key, TNQ_LOCAL_S& ctx);
TNQ_SLSPM_UNI_NODE_S* TNQ_SLSPM_GetUniSlspNode(const StaticLspId& key, TNQ_LOCAL_S& ctx);
// Unlinks it from its interface and next hop and frees it; a node whose entry is gone is left alone.
Result TNQ_SLSPM_DeleteUniSlspNode(TNQ_SLSPM_UNI_NODE_S& node, TNQ_LOCAL_S& ctx);

// ---- Request nodes ----

// Adds the binding, or rebinds an existing one to the tunnel keeping its smoothing stamp.
Result TNQ_SLSPM_AddSlspReqNodeByKey(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx);
// Deletes the binding when it names that tunnel; a binding of another tunnel stays.
Result TNQ_SLSPM_DelSlspReqNodeByLspNameId(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx);

// ---- Static CR-LSPs ----

// Creates it in the name tree and, an egress with a tunnel, in the tunnel tree. The data's name buffer
// receives the name read from the database.
Result TNQ_SLSPM_CreateStaticCrLsp(TNQ_CFG_STATIC_CRLSP_S& data, TNQ_SLSPM_STATIC_CRLSP_S*& created, TNQ_LOCAL_S& ctx);
// Copies the configured fields; trees, name and state are left.
Result TNQ_SLSPM_UpdateStaticCrLsp(const TNQ_CFG_STATIC_CRLSP_S& data, TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                   TNQ_LOCAL_S& ctx);
// Unlinks it from every tree and index; TNQ_SLSPM_FreeStaticCrLsp frees it.
void TNQ_SLSPM_DeleteStaticCrLspFromTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FreeStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S* crLsp);
TNQ_SLSPM_STATIC_CRLSP_S* TNQ_SLSPM_GetCrSlspCbByTunnel(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_RefreshStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& backup, TNQ_SLSPM_STATIC_CRLSP_S& stored,
                                      TNQ_LOCAL_S& ctx);
bool TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// The CR-LSP's own configuration or its ring variant.
bool TNQ_SLSPM_IsStaticCrLspComplete(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);

// The records for LSP control. `request` comes value-initialised; `release` is zeroed here.
void TNQ_SLSPM_FillCommonStaticCrLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                       TNQ_LOCAL_S& ctx);
// `resourceType` picks the side of a transit CR-LSP: 1 the in-segment, 2 the out-segment, other both.
void TNQ_SLSPM_FillReleaseStaticCrLspXc(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                        uint8_t resourceType, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FillReleaseSLspXcWhenRoleIsTransit(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                  uint8_t resourceType);

// The name of a static LSP from the database's name view. TNQ_OK and the buffer unchanged when there is none.
Result TNQ_GetLspName(uint32_t nameIndex, std::array<char, TNQ_SLSP_NAME_SIZE>& name, TNQ_LOCAL_S& ctx);
// The name of the static LSP name view's node: sets the CR-LSP's name.
Result TNQ_SLSPM_CreateStaticLsp(const TNQ_CFG_STATIC_LSP_S& data, TNQ_LOCAL_S& ctx);

// ---- Interfaces ----

TNQ_SLSPM_IF_CB_S* TNQ_SLSPM_CreateIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
// Frees the control block once all its sub-trees are empty.
void TNQ_SLSPM_FreeIfCbIfUnused(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
// An ifindex of 0 or all ones links nothing and gives TNQ_OK.
Result TNQ_SLSPM_AddUniSlspNode2IfTree(const StaticLspId& key, uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DelUniSlspNodeFromIfTree(const StaticLspId& key, uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_AddStaticCrLspNode2IfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_AddStaticCrLspNode2InIfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DelStaticCrLspNodeFromInIfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx);

// The MTU that static LSPs take from their out-interface.
uint32_t TNQ_SLSPM_CalcMtuForSlsp(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
// A static CR-LSP's: the out-interface's, or the CR-LSP's configured MTU where that is lower.
uint32_t TNQ_SLSPM_CalcMtuForStaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const TNQ_IF_CB_S& outIf,
                                         TNQ_LOCAL_S& ctx);

// The section AIS set: interfaces whose down state static LSPs do not follow.
Result TNQ_SLSPM_AddSectionAisNode(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DelSectionAisNode(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
bool TNQ_SLSPM_HasSectionAis(uint32_t ifIndex, const TNQ_LOCAL_S& ctx);

// ---- Next hops that wait for their route ----

// A next hop of 0 links nothing and gives TNQ_OK; 1 when the next hop's node cannot be made.
Result TNQ_SLSPM_AddUniSlspNodeToRtTree(Ipv4Addr nextHop, const StaticLspId& key, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RemoveUniSlspNodeFromRtTree(Ipv4Addr nextHop, const StaticLspId& key, TNQ_LOCAL_S& ctx);

// ---- Walks ----

// The lowest keys above the given one, at which the next slice resumes.
std::optional<StaticLspId> TNQ_SLSPM_NextUniSlsp(const StaticLspId& after, const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_NextBiSlsp(uint32_t after, const TNQ_LOCAL_S& ctx);
std::optional<uint32_t> TNQ_SLSPM_NextStaticCrLsp(uint32_t after, const TNQ_LOCAL_S& ctx);
