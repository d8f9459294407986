// The life of an LSP's control block, and what is computed from its segments and leaves.
#pragma once

#include "store/index_pool.h"
#include "tnq/requests.h"

// Null leaves nothing behind. With IndexMode::Given the LSP keeps the request's XC index.
TNQ_LSP_CB_S* TNQ_CreateLspCb(const TNQ_COMMON_LSP_MSG_S& request, IndexMode mode, TNQ_LOCAL_S& ctx);

// Takes over the request's entropy-label capability.
void TNQ_CreateLspAttributeTlvInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Has the LSP's subscribers told of it as it will be when the update is packed.
void TNQ_TellLspSubscribers(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Frees the LSP if it is empty (TNQ_SegmentTreeIsEmptyInLspTree) and says whether it did.
bool TNQ_ReleaseXC(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The steps of that release, in its order. The last one frees the block with whatever it still owns,
// and tells nobody.
bool TNQ_CheckCanDeleteLspcb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_DownloadrSlspAndReleaseBackupLabel(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseLspXcIndex(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseLspCbAndrelres(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseAllLspCb(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Deletes the forwarding entry of the LSP's backup label on a ring, if it has one, and gives the label back.
void TNQ_ReleaseRingBackupLabel(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

void TNQ_ReleaseCtrlCb(TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseLeafNode(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Makes the LSP findable by its BackupLabelLspXcIndex. A failure frees and clears that index.
Result TNQ_CreateBackupLabelNodeByLspCb(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

enum class LspStateChange : uint8_t { None = 0, WentUp = 1, WentDown = 2 };

// Recomputes LspState. Acting on a change is the caller's business.
LspStateChange TNQ_RefreshLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_RefreshLspStateForSRTE(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The role that a P2MP LSP's leaves give this router. Without leaves it is the ingress.
NodeRole TNQ_GetLspLsrRole(const TNQ_LSP_CB_S& lsp);

// The smallest MTU of the out-segments; 0 without any.
uint32_t TNQ_GetLspMtu(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// No segment and no leaf; of a segment-routed LSP, no stack.
bool TNQ_SegmentTreeIsEmptyInLspTree(const TNQ_LSP_CB_S& lsp);

// Counts for the 16-bit fields of messages.
uint16_t TNQ_CalcOutSegNum(const TNQ_LSP_CB_S& lsp);
// From the out-segment at which the previous fragment stopped; all of them for null.
uint16_t TNQ_CalcOutSegNumForFragPack(const TNQ_OUT_SEG_KEY_S* cursor, const TNQ_LSP_CB_S& lsp);
uint16_t TNQ_CalcLspLeaf(const TNQ_LSP_CB_S& lsp);
uint16_t TNQ_CalcLspLocalLeaf(const TNQ_LSP_CB_S& lsp);

// An XC index for what the request asks for. A failure is kept as a last error and as a health record.
bool TNQ_AllocXcIndexFor(const TNQ_COMMON_LSP_MSG_S& request, uint32_t& xcIndex, IndexMode mode, TNQ_LOCAL_S& ctx);
// Stores the health record of an XC index that could not be had.
void TNQ_TAVU_AllocXcindexFail(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLspKey, TNQ_LOCAL_S& ctx);
