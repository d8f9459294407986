// Bidirectional SR-TP tunnels: the labels that the far ends use, and which tunnel here answers which of theirs.
#pragma once

#include "tnq/context.h"

// What the configuration of a remote label is answered with when it is not applied.
inline constexpr Result TNQ_SRTP_REFUSED = 1;

// Adds the label, or moves it to another remote tunnel. A refusal leaves the old entry as it was.
Result TNQ_SRTP_ProcUpdEgRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx);
// Only if the label belongs to the record's remote tunnel.
Result TNQ_SRTP_ProcDelEgRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx);

// The Info forms also tell the forwarding engines.
Result TNQ_SRTP_CreateRemoteLabelInfo(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx);
void TNQ_SRTP_DeleteRemoteLabelInfo(uint32_t remoteLabel, TNQ_LOCAL_S& ctx);
TNQ_SRTP_REMOTE_LABEL_CB_S* TNQ_SRTP_CreateRemoteLabelCb(const SrTpRemoteLabelConfiguration& configuration,
                                                         TNQ_LOCAL_S& ctx);
void TNQ_SRTP_DeleteRemoteLabelCb(uint32_t remoteLabel, TNQ_LOCAL_S& ctx);
TNQ_SRTP_REMOTE_LABEL_CB_S* TNQ_SRTP_GetRemoteLabelCb(uint32_t remoteLabel, TNQ_LOCAL_S& ctx);

// A failure leaves `label` alone. The far label of a tunnel without a reverse LSP is TNQ_INVALID_LABEL.
Result TNQ_GetSrTpLocalRemoteLabelByLspKey(const TNQ_LSP_KEY_S& key, uint32_t& label, TNQ_LOCAL_S& ctx);
Result TNQ_GetSrTeFarRemoteLabelByTunnelCb(const TNQ_TUNNEL_CB_S& tunnel, uint32_t& label, TNQ_LOCAL_S& ctx);
// The working LSP of the tunnel that answers the label's remote tunnel.
TNQ_LSP_CB_S* TNQ_GetReverseLspBySubRemoteLabel(uint32_t remoteLabel, TNQ_LOCAL_S& ctx);

TNQ_SRTP_REVERSE_ASSOC_S* TNQ_CreateSrTpReverseLspAssocNode(const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& key,
                                                            const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_DeleteSrTpReverseLspAssocNode(TNQ_SRTP_REVERSE_ASSOC_S*& node, TNQ_LOCAL_S& ctx);
TNQ_SRTP_REVERSE_ASSOC_S* TNQ_GetSrTpReverseLspAssocNode(const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
// For IPv4 LSPs only.
TNQ_SRTP_REVERSE_ASSOC_S* TNQ_GetSrTpReverseLspByForwardLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// A key whose tunnel id is 0 stands for none.
void TNQ_UpdateSrTpReverseAssociation(const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& oldKey,
                                      const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& newKey, const TNQ_TUNNEL_CB_S& tunnel,
                                      TNQ_LOCAL_S& ctx);
// Call it before the tunnel takes over `reverse`, for it compares the two.
void TNQ_ProcessUpdateSrTpReverseAssociation(const ReverseLspParameters& reverse, const TNQ_TUNNEL_CB_S& tunnel,
                                             TNQ_LOCAL_S& ctx);
void TNQ_ProcessDeleteSrTpReverseAssociation(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
