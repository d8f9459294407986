// The leaves of P2MP LSPs.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

void TNQ_ProcLspLeafChange(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Reports a former bud that a release has left with out-segments but no in-segment.
void TNQ_CheckSegmentValid(const TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx);

// A client's deletion of named leaves: 0, or TNQ_ERR_MSG_LENGTH when it cannot be decoded.
Result TNQ_RecvMsgDelP2MPLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// Releases the LSP when no segment is left, whether or not a leaf went.
void TNQ_ProcessDelP2MPLspInfo(const TNQ_DEL_P2MP_LSP_INFO_S& record, TNQ_LOCAL_S& ctx);
// After leaves went: tells the subscribers, and follows the new role with the counters and the forwarding entry.
void TNQ_ProcLeafChg4DelP2MPLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The same after a smoothing gave a leaf that a lost update had told, or aged one that a lost deletion had
// named: a bud that loses its local leaf withdraws its egress tunnel, and a transit LSP that gains one, as a bud
// or an egress, announces it.
void TNQ_FollowSmoothedLeaves(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// A P2MP LSP takes another role, unless that is the ingress: the one that a later request gives an LSP that its
// client first gave as this router's own, by its branches alone, or the one that follows from leaves told while
// it had no in-segment, once one is active again. One that was the ingress joins its session, so that its
// forwarding entries carry the session's id; an egress or a bud that is up announces its egress tunnel.
void TNQ_TakeP2mpRole(TNQ_LSP_CB_S& lsp, NodeRole role, TNQ_LOCAL_S& ctx);
// Downloads every segment of a P2MP LSP again, as one that has just joined its session.
void TNQ_ProcFesUpdateForSession(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
