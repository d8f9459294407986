// The standby's side of the backup. It builds the master's control blocks under the master's indexes and
// tells no peer of them. The backup database rebuilds its objects with the same handlers.
#pragma once

#include "store/index_pool.h"
#include "tnq/context.h"
#include "tnq/wire/tnqhai.h"

// Applies one TLV. TNQ_ERR_MSG_LENGTH if it does not decode, and then nothing has changed. An object
// that is not there to be deleted, or for which there is no memory, is TNQ_OK.
using StandbyHandler = Result(const Tlv& tlv, TNQ_LOCAL_S& ctx);

// The same for a TLV that is answered, under the number of its message, whatever becomes of it.
using StandbySyncHandler = Result(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);

// ---- The bracket of a batch (standby_batch.cpp). `message` includes its header. ----

Result TNQ_SlaveProcBBStart(uint32_t masterCid, Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcBBEnd(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcVerifyRequest(Bytes message, TNQ_LOCAL_S& ctx);

// ---- Which handler a TLV goes to (standby_dispatch.cpp) ----

StandbyHandler TNQ_SlaveProcBBUpd, TNQ_RecvTlvRbUpd;
StandbySyncHandler TNQ_RecvTnqHaiRBSyncLspTlv;

// ---- Tunnels, groups and interfaces (standby_tunnel.cpp) ----

StandbyHandler TNQ_SlaveProcRBUpdTnnl, TNQ_SlaveProcRBDelTnnl;
// A tunnel read back from the backup database after a soft reset, which keeps no memberships of associated
// groups: the tunnel is in none until the tunnel manager names its membership again.
StandbyHandler TNQ_ProcRecoveredTunnel;
// An interface's record read back from the database: as the master's backup, but the operator's MPLS MTU of a
// TE link stays as this board took it from the configuration.
StandbyHandler TNQ_ProcRecoveredIfCb;
StandbyHandler TNQ_SlaveProcRBUpdTnlGrp, TNQ_SlaveProcRBDelTnlGrp;
StandbyHandler TNQ_SlaveProcRBUpdAssociTnlGrp, TNQ_SlaveProcRBDelAssociTnlGrp;
StandbyHandler TNQ_SlaveProcRBUpdIfCb, TNQ_SlaveProcGmplsDataLinkRes;

void TNQ_SlaveDebugUpdTnlMsg(const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);

// An SR-TE or SRv6 LSP has no out-segment to carry its MTU, and its backup carries none: the master has the
// LSP's own from TEM alone. The standby gives it its tunnel's, as the LSP's backup or the tunnel's comes, so
// that once this board is master the engines do not get its stack with none until TEM smooths the LSP's own in.
inline bool TNQ_SlaveTakesTunnelsMtu(const TNQ_LSP_CB_S& lsp) {
    return lsp.outSegs.Empty() && (lsp.SrteLabeStack || lsp.Ipv6SIDLsp);
}

// ---- LSPs (standby_lsp.cpp, standby_lsp_release.cpp) ----

// With a number, the update is answered.
Result TNQ_SlaveProcRBUpdLspMsg(const Tlv& tlv, std::optional<uint32_t> transNum, TNQ_LOCAL_S& ctx);

// Creates or updates the LSP. New leaves move out of the record; the caller frees what is left in it.
Result TNQ_SlaveProcRBUpdLsp(TNQ_COMMON_LSP_MSG_S& backup, TNQ_LOCAL_S& ctx);
inline void TNQ_SlaveReleaseTempLsp(TNQ_COMMON_LSP_MSG_S& backup) { TNQ_FreeCommonLspMsg(backup); }

// On a standby, releases whichever block holds an index of the out-segments' pool that the master has
// given to another block: out-segment, FRR part or stack, the master has let it go. `taker` is the segment
// whose FRR part takes the index, if one does, and keeps its own. The SR LSP or stick label of a stack goes
// with it. Does nothing on a master. True if it released.
bool TNQ_SlaveTakeOverOutSegIndex(uint32_t index, const TNQ_OUT_SEGMENT_CB_S* taker, TNQ_LOCAL_S& ctx);
// Reserves such an index, taking it over as above only when the pool holds it for taken. A master reading back
// its records cannot tell which of two that name one index is stale, so there an index that a block read back
// before holds is refused as taken, though it lie in the other half, which the pool does not keep for a master.
IndexResult TNQ_SlaveReserveOutSegIndex(uint32_t index, const TNQ_OUT_SEGMENT_CB_S* taker, TNQ_LOCAL_S& ctx);
// Reserves the index of a stack, even if the pool holds it for taken.
Result TNQ_SlaveAllocSpecialOutsegIndex(const TNQ_COMMON_LSP_MSG_S& backup, uint32_t index, TNQ_LOCAL_S& ctx);

StandbySyncHandler TNQ_SlaveProcRBDelLsp;
StandbyHandler TNQ_SlaveProcRBDelLspNoReply, TNQ_SlaveProcRBDelLeaf;

// The label agent has granted the label to a block that the master backs up now. An in-segment here that holds it
// and that no backup has brought since the master's last batch began is the copy of one that the master let go, or
// lost to a soft reset, and whose release never came here: the in-segment goes.
void TNQ_SlaveGiveUpStaleInLabel(uint32_t label, TNQ_LOCAL_S& ctx);
// This board takes over. No batch will come to age what the last one marked: a job lets go the in-segments with a
// label from the agent that it lacked, and that no backup has brought since, with an LSP that is left with nothing.
void TNQ_SlaveStartGiveUpMarkedInSegs(TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcGiveUpMarkedInSegsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// Whether the in-segment is such a copy that the job has yet to reach. No peer is sent one meanwhile: a walk
// towards a peer passes over it, and a request or an aging that meets it lets it go first, as the job would.
bool TNQ_IsMarkedCopyLeft(const TNQ_IN_SEGMENT_CB_S& inSeg, const TNQ_LOCAL_S& ctx);
// Says whether it let the in-segment go.
bool TNQ_GiveUpIfMarkedCopyLeft(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

// Each frees the block with all that it has, and with what leads to it.
void TNQ_SlaveDeleteTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_SlaveDeleteLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_SlaveDeleteInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

// Recomputes the LSP's state, and tells nobody.
void TNQ_SlaveRefreshLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Changes the LSP's role together with the counts by role.
void TNQ_SlaveSetLsrRole(TNQ_LSP_CB_S& lsp, NodeRole role, TNQ_LOCAL_S& ctx);

// ---- What a batch did not bring (standby_aging.cpp) ----

Result TNQ_SlaveProcHaStaleJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
