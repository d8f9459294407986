// A tunnel's BFD sessions and OAM.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// Drops the subscriptions that a lost fault-detection or TP OAM peer held, in a job keyed by its PID. Master only.
Result TNQ_CreateDeleteSubscribeDataJob(uint32_t pid, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDeleteSubscribeDataJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// The tunnel subscriptions' part of a slice, of which `count` subscriptions are done already; counts its own.
Result TNQ_ProcDeleteSubscribeTnlJob(TNQ_JOB_CB_S& job, uint32_t& count, TNQ_LOCAL_S& ctx);

void TNQ_IngressDeleteCBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode,
                                           TNQ_LOCAL_S& ctx);

// The session and subscription at the TP OAM component go by the tunnel's name index.
void TNQ_ProcAddTnlTpoamReqMode(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_ProcDelTnlTpoamReqMode(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// A change of the request mode: only the parts that changed are sent.
void TNQ_UpdateTnlTpoamReqMode(const OamParameters& oam, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The word that subscribes or unsubscribes the tunnel's TP-OAM state as `oam` asks; gives `oper`.
uint32_t& TNQ_SetSubscribeGfdiQwixtOperType(uint32_t& oper, const OamParameters& oam, const TNQ_TUNNEL_CB_S& tunnel,
                                            TNQ_LOCAL_S& ctx);
Result TNQ_UpdateTnlOamInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_UpdateEgressOamInfoByBackWardStid(uint32_t stId, TNQ_LOCAL_S& ctx);
void TNQ_UpdateTpoamTnlSessionForStaticLsp(const OamParameters& oam, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// What an update has made of one slot. The modes hold BfdModeBit.
struct LspSlotChange {
    uint32_t oldXcIndex;
    uint32_t newXcIndex;
    uint8_t oldBfdMode;
    uint8_t newBfdMode;
};

// What else it has changed that the slot's BFD sessions depend on.
struct BfdInputChanges {
    bool parameters;
    bool crc;
    bool reversePath;
};

void TNQ_UpdateLspInfoForBfd(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request,
                             const LspSlotChange& slot, BfdInputChanges changes, SlotRole role, TNQ_LOCAL_S& ctx);
// After the tunnel's bound static LSP filled its empty primary slot, or the slot let it go: `oldXcIndex` is what
// the slot held before.
void TNQ_UpdateBfdForPrimarySlotChangedBySlsp(TNQ_TUNNEL_CB_S& tunnel, uint32_t oldXcIndex, TNQ_LOCAL_S& ctx);
// After an out-segment joined or left the LSP, which had `oldFirst` as its first before: when the first now leaves
// by another interface or next hop, the sessions of the slots that the LSP fills are sent again, for a session
// names the path of the LSP's first out-segment. An LSP that gains its first out-segment or loses its last sends
// nothing.
void TNQ_UpdateLspBfdForOutSegChange(const TNQ_LSP_CB_S& lsp, const std::optional<TNQ_OUT_SEG_KEY_S>& oldFirst,
                                     TNQ_LOCAL_S& ctx);
// Before an ingress LSP is released: the BFD sessions and subscriptions of the slots that still name it go.
void TNQ_UndoLspBfdForReleasedLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// After the tunnel's StId changed, or went to another tunnel: the BFD agent is told the name anew.
void TNQ_UpdateBfdForTnlStIdChange(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Whether the request takes BFD away from both the primary and the secondary LSP, by the tunnel's present modes.
bool TNQ_ProcBfdIsUndoBfd(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdUpToUnknow(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
// `side` is the primary or the secondary role, for the make-before-break slots too.
void TNQ_UndoBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode, SlotRole side,
                                 TNQ_LOCAL_S& ctx);
void TNQ_CreateBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode, SlotRole side,
                                   TNQ_LOCAL_S& ctx);
Result TNQ_UpdateBfdForTnlInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                               bool reversePathChanged, TNQ_LOCAL_S& ctx);
// Sets the flag, and never clears it.
void TNQ_UpdateTunnelBSidAndReverseLabelInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                             bool& reversePathChanged, TNQ_LOCAL_S& ctx);
void TNQ_UpdateP2mpTeTnlBfdInfo(TunnelStateChange change, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request,
                                TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_UndoP2mpBfdSession(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

Result TNQ_ProcEgressOamMsg(const Tlv& tlv, bool smoothing, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessDelEgressOam(const TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx);
