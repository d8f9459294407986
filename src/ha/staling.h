// Removing one of the tunnel manager's objects without its asking. Each may free the object.
#pragma once

#include "tnq/context.h"

void TNQ_ProcStalingTnnlCb(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_ProcStalingTnlGrpCb(TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx);
void TNQ_ProcStalingEgressOam(TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx);
void TNQ_ProcStalingAssociTnlGrpCb(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);
// Leaves an LSP without a label stack alone.
void TNQ_ProcStalingSrTeLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcStalingStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx);

// A slice of the walk over the IPv4 and then the IPv6 LSPs that removes the SR-TE LSPs that have no tunnel: at most
// `quota` LSPs, from `cursor`, whose type says in which tree it is; a new walk starts from `{}`. Gives true when the
// walk is through, and then starts the backup database's batch-backup timer.
bool TNQ_ProcSmthStaleSRTELspWhenStaleTnlFinished(TNQ_LSP_KEY_S& cursor, uint32_t& quota, TNQ_LOCAL_S& ctx);
