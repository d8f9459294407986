// Bidirectional static LSPs from their configuration to a pair of cross-connects: creation, change and
// deletion of the LSP and its directions, their state, the delete-alls; and the out-interface, next-hop and
// MTU rules that static LSPs of both kinds follow.
#pragma once

#include "slspm/slsp_data.h"

// ---- Configuration ----

Result TNQ_SLSPM_ProcCreateBiSlsp(const TNQ_CFG_BI_SLSP_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcUpdateBiSlsp(const TNQ_CFG_BI_SLSP_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDeleteBiSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcCreateOrSetUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDeleteUniSLsp(const StaticLspId& key, TNQ_LOCAL_S& ctx);
// The creation of an unconfigured direction, and its common start: values, uni node and indexes.
Result TNQ_SLSPM_ProcCreateUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx);
// An in-label change deletes one direction's cross-connect and creates it again.
Result TNQ_SLSPM_ProcDeleteUniSLspXC(const StaticLspId& key, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcCreateUniSlspXC(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx);
// Raises the loopback alarm of an entry in loopback.
void TNQ_ProcLspLoopBackAlm(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// The delete-alls: of every bidirectional static LSP, and of the directions that leave by an interface.
Result TNQ_SLSPM_CreateDelAllBiSlspJob(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateDelAllUniSlspJob(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
// After a switchover, the delete-all that the master had not finished, with the sequence it was asked at.
Result TNQ_SLSPM_RestartDelAllBiSlspJob(TNQ_LOCAL_S& ctx);
// A slice of the delete-all of an interface's directions.
Result TNQ_SLSPM_ProcDelUniStaticLsp(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcCfgIfPrtcl(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx);

// ---- State ----

// Sets one direction's cross-connect state and derives the entry's from both.
void TNQ_SLSPM_ProcBiSlspState(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, uint8_t xcState,
                               TNQ_LOCAL_S& ctx);
// What follows a change of the entry's state: up time, backups, TEM's report, the engines' object.
// 0 nothing changed, 1 up, 2 down.
uint32_t TNQ_SLSPM_ProcBiSLspStateChange(uint8_t oldState, TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// Hands the TTSI of the direction's LSP to the TP OAM agent, or withdraws it, as the binding says.
void TNQ_SLSPM_ProcUpdateTtsiToTpoam(uint32_t lspNameId, SlspDirection direction, TNQ_LOCAL_S& ctx);
// The shutdown state of the tunnel that TEM bound the LSP to.
uint32_t TNQ_GetBiTnlShutdownState(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);

// ---- Out-interfaces, next hops and MTU ----

Result TNQ_ProcDelNextHop(uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx);
// The key under which a direction of this configuration is in the next-hop tree; none for a direction
// that leaves by a tunnel or names no next hop.
std::optional<TNQ_NHP_KEY_S> TNQ_SLSPM_NhpKeyOfConfiguration(const TNQ_CFG_UNI_SLSP_S& data);
// Each says whether it made or deleted the tree's node of the next hop, which ARP is then told of.
bool TNQ_SLSPM_EnterNhpTree(TNQ_SLSPM_UNISTATICLSP_S& side, const StaticLspId& key, const TNQ_NHP_KEY_S& nhp,
                            TNQ_LOCAL_S& ctx);
bool TNQ_SLSPM_LeaveNhpTree(TNQ_SLSPM_UNISTATICLSP_S& side, const StaticLspId& key, TNQ_LOCAL_S& ctx);
// Moves a direction to the next-hop node of its configuration, saying whether a node was deleted or made.
void TNQ_UpdateNhpTree(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& stored, bool& deleted, bool& created,
                       TNQ_LOCAL_S& ctx);
// Moves a changed direction in the next-hop tree, and on the master tells ARP.
void TNQ_ProcTrytoUpdateNhpTree(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& stored, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ProcBiSlspMtu(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                            TNQ_LOCAL_S& ctx);
// A direction that leaves by a tunnel of an outer layer leaves by nothing else: its interface is its TE link only
// while the interface stands for a tunnel. The operator's TE link on the interface may outlast the tunnel, and
// would otherwise carry the direction into an interface that has no tunnel behind it.
bool TNQ_SLSPM_LeavesByTeLink(const TNQ_SLSPM_UNISTATICLSP_S& side, const TNQ_IF_CB_S& ifCb);
// The interface of a static LSP must be a TE link. These give its block, or log that it has none, with the
// LSP, and give null. The texts differ by caller; the check and its level are one.
enum class TeLinkText : uint8_t {
    Plain,      // the out- or in-interface of a static CR-LSP
    ReSetup,    // the out-interface, when a static CR-LSP's cross-connect is set up again
    ReSetupIn,  // the in-interface, the same
};
const TNQ_IF_CB_S* FindStaticLspTeLink(uint32_t ifIndex, uint32_t lspNameId, TeLinkText text, TNQ_LOCAL_S& ctx);
const TNQ_IF_CB_S* FindStaticLspTeLink(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
// TNQ_OK with the route's out-interface, 1 while the next hop has no node.
Result TNQ_SLSPM_GetOutIfIndexByNHAddr(uint32_t& outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CheckUniSlspOutIf(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
// Resolves the direction's out-interface, next hop and MTU, then checks the out-interface.
Result TNQ_SLSPM_ProcUniSlspOutIf(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcStaticCrLspOutIf(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcStaticCrLspInIf(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcCreateIfPrtcl(const TNQ_CFG_IF_PRTCL_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDeleteIfPrtcl(const TNQ_CFG_IF_PRTCL_S& data, TNQ_LOCAL_S& ctx);

// ---- Changing a configured direction ----

Result TNQ_SLSPM_ProcUpdateUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& stored, TNQ_LOCAL_S& ctx);
