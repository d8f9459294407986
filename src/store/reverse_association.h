// Which tunnel is the way back for an LSP that ends here.
#pragma once

#include "tnq/context.h"

// The key of one of the reverse tunnel's LSPs.
TNQ_LSP_KEY_S TNQ_ReverseLspKey(const ReverseLspParameters& reverse, uint16_t lspId);

// A key that is known already passes to this tunnel.
void TNQ_AddReverseAssociationNode(const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_DelReverseAssociationNode(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
// Whether the key's association leads back to another tunnel, which named the reverse LSP after this one: this
// tunnel letting the LSP go then leaves the association alone, here and in the engines.
bool TNQ_ReverseLspLeadsToAnotherTunnel(const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// Deletes one association, here and in the forwarding engines: for LspKeyType::P2p that of the reverse
// tunnel's LSP `lspId`, for StaticCr that of the tunnel's reverse static LSP.
void TNQ_DelValidReverseAssociation(LspKeyType type, const ReverseLspParameters& reverse, uint16_t lspId,
                                    TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The same for all of a tunnel's.
void TNQ_ProcessDelReverseAssociation(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Drops a tunnel's associations from this board's store alone, as a demoted master empties it: the engines keep
// their entries for the new master.
void TNQ_ForgetReverseAssociations(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
