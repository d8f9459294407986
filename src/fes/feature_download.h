// The downloads of static, ring, P2MP, GMPLS and segment-routed entries.
#pragma once

#include "fes/pack.h"
#include "fes/resync.h"

void TNQ_DownloadToAllFESForSlsp(TNQ_LSP_CB_S& lsp, FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
// A direction of a bidirectional static LSP configured as an ingress that no tunnel carries yet: the engines get
// its object once TEM binds it, not when it is installed nor when they are resynchronised.
bool TNQ_IsUncarriedStaticIngress(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// One engine's static-LSP entry, under the whole operation word. A failure is kept as a last error.
void TNQ_SendFesSlspMsg(Channel channel, const TNQ_LSP_CB_S& lsp, uint32_t oper, TNQ_LOCAL_S& ctx);
// The tunnel name index (StId) has come to lead to another tunnel or to none: the objects of the configured static
// LSPs that TEM binds to it are sent again, as the engines' resynchronisation would give them. The master only.
void TNQ_DownloadSlspsBoundToStId(uint32_t stId, TNQ_LOCAL_S& ctx);
// A direction of a bidirectional static LSP is installed: its bound tunnel is given a primary cross-connect if it
// has none, and is downloaded again.
void TNQ_SendFesiTnnlMsgForBiSlspXc(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The primary slot that such an install filled lets the LSP go once the LSP leaves the tunnel: before TEM binds the
// LSP to another tunnel or to none, with the tunnel that it leaves; and when the direction that fills the slot is
// released, with that direction. A tunnel whose slot TEM named the LSP in keeps it until TEM sends the slot again.
void TNQ_ReleaseBiSlspFromPrimarySlot(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseBiSlspFromPrimarySlot(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The engines' tunnel tells of the bidirectional static LSP in its primary slot: the index of the other direction
// and the reverse flag. A slot that TEM named the LSP in keeps the index after either direction goes, and the
// tunnel is sent again once it has gone. The FtId of the tunnel to send again for the direction, or 0; the master
// only.
uint32_t TNQ_TunnelToldOfBiSlsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_DownloadTunnelLeftByBiSlsp(uint32_t ftId, TNQ_LOCAL_S& ctx);
void TNQ_SendFesIlmMsgForBackupLabel(uint32_t oper, uint32_t label, uint32_t xcIndex, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFESForSrhSidStack(TNQ_SRH_SID_STACK_S& stack, FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
// A SID's IID, as the IPv6 route manager gave it.
void TNQ_DownloadToAllFESForSrhIid(const SidRoute& route, FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFESForSrTpRemoteLabel(const TNQ_SRTP_REMOTE_LABEL_CB_S& label, FESI_OPER_E operation,
                                            TNQ_LOCAL_S& ctx);

// The ring objects: the ring, its next nodes (east, then west), a virtual node, and a sink node's ring LSPs, each
// under its whole operation word. The master only.
struct TNQ_SLSPM_RING_ENTRY_S;
struct TNQ_SLSPM_RING_SINK_NODE_S;
struct TNQ_SLSPM_RING_VIRTUAL_NODE_S;
void TNQ_DownloadToAllFesForRing(const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFesForRingNextNode(const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFesForRingVirtualNode(const TNQ_SLSPM_RING_ENTRY_S& ring,
                                            const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFesForRingSinkNode(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_SLSPM_RING_SINK_NODE_S& sink,
                                         uint32_t oper, TNQ_LOCAL_S& ctx);
// One engine's entry: TNQ_ERR when none could be made, else TNQ_OK, even when the channel refused it.
Result TNQ_SendFesiRingMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiRingSinkNodeMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                   const TNQ_SLSPM_RING_SINK_NODE_S& sink, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiRingNextNodeMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring, RingDirection direction,
                                   uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiRingVirtualNodeMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                      const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node, uint32_t oper, TNQ_LOCAL_S& ctx);
// The rings of one resynchronisation message: where the next one resumes, or none at the end.
std::optional<uint32_t> TNQ_PackFesiSmoothMsgRingInfo(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The packer of a message, and of joined TLVs.
FesiPacker<const FesiGmplsUniEntry> TNQ_PackFesiMsgGmplsUni, TNQ_PackFesiTlvGmplsUni;
FesiPacker<const FesiLabelStackEntry> TNQ_PackFesiMsgSrTeLabelStack, TNQ_PackFesiTlvSrTeLabelStack;
FesiPacker<const FesiSrTeIlmEntry> TNQ_PackFesiMsgSrTeIlm, TNQ_PackFesiTlvSrTeIlm;
FesiPacker<const FesiRemoteLabelEntry> TNQ_PackFesiMsgSrTpRemoteLabel, TNQ_PackFesiTlvSrTpRemoteLabel;
FesiPacker<const FesiBindingSidEntry> TNQ_PackFesiMsgBindingSid, TNQ_PackFesiTlvBindingSid;
FesiPacker<const FesiSrhIidEntry> TNQ_PackFesiMsgSrhIid, TNQ_PackFesiTlvSrhIid;
FesiPacker<const FesiSidStackEntry> TNQ_PackFesiMsgSrhSidStack, TNQ_PackFesiTlvSrhSidStack;
FesiPacker<const FesiStaticLspEntry> TNQ_PackFesiMsgStaticLsp, TNQ_PackFesiTlvStaticLsp;
FesiPacker<const FesiRingEntry> TNQ_PackFesiMsgRing, TNQ_PackFesiTlvRing;
FesiPacker<const FesiRingLspEntry> TNQ_PackFesiMsgRingLSP, TNQ_PackFesiTlvRingLSP;
FesiPacker<const FesiRingVirtualNodeEntry> TNQ_PackFesiMsgRingVirtualNode, TNQ_PackFesiTlvRingVirtualNode;
FesiPacker<const FesiRingNextNodeEntry> TNQ_PackFesiMsgRingNextNode, TNQ_PackFesiTlvRingNextNode;

void TNQ_DownloadToAllFesForGmplsUni(uint32_t ifIndex, FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
// One engine's entry, under the whole operation word. A failure is kept as a last error.
void TNQ_SendFesGmplsUniMsg(Channel channel, uint32_t uniIfIndex, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFESForSrTeLsp(TNQ_SRTE_STACK_CB_S& stack, FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
// The SR-TE LSP's stack if the engines hold it: one with labels, whose release does not wait for the standby (that
// has taken it off them already). Null for any other LSP.
TNQ_SRTE_STACK_CB_S* TNQ_SrTeStackAtEngines(const TNQ_LSP_CB_S& lsp);
// Sends every SR-TE LSP's stack that the engines hold again, in a job of slices: what the stacks carry of the
// configuration has changed. A walk that runs begins again.
void TNQ_StartResendSrTeStacks(TNQ_LOCAL_S& ctx);
Result TNQ_ProcResendSrTeStacksJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// A stick label's stack, and the ILM that leads into it. Nothing for a stick label without labels.
void TNQ_DownloadToAllFESForSrTeStickLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, FESI_OPER_E operation,
                                           TNQ_LOCAL_S& ctx);
// Unlike the others it takes the whole operation word.
void TNQ_DownloadToAllFESForBindingSid(const TNQ_BINDING_SID_CB_S& bindingSid, uint32_t oper, TNQ_LOCAL_S& ctx);
// The tunnel of the binding SID if it still has that SID and a forwarding tunnel id. Else null, kept as a last error.
const TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByBindingSidInfo(const TNQ_BINDING_SID_CB_S& bindingSid, TNQ_LOCAL_S& ctx);

// Their stages of a resynchronisation.
FesiStage TNQ_PackProcFesiSmoothMsgRingInfo, TNQ_PackProcFesiSmoothMsgSLsp, TNQ_PackProcFesiSmoothMsgSrTeIlm,
    TNQ_PackProcFesiSmoothMsgSrTeStickLabel, TNQ_PackProcFesiSmoothMsgSrhSidStack, TNQ_PackProcFesiSmoothMsgSrhIid,
    TNQ_PackProcFesiSmoothMsgSrTeRemoteLabel, TNQ_PackProcFesiSmoothMsgBindingSid, TNQ_PackProcFesiSmoothMsgIpv6SrTeLsp;
