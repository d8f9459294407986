// The ring objects of the forwarding engines: queued by the static LSP manager when a ring is reserved,
// changed or released, packed from the ring as it is when the channel sends, and written whole, ring by ring,
// by a resynchronisation. Only the master downloads rings.
//
// A resynchronisation writes every ring that is ready and whose tables are in the engines: reserved, or being
// changed, since such a ring's tables stay in the engines while its reservation changes. A ring and its objects
// go into one message or wait for the next; one too large for any message is queued to that engine as downloads.
// The ILM of a ring backup label is here too: its XC index names no LSP.
#include "display/black_box.h"
#include "fes/feature_download.h"
#include "fes/feature_encode.h"
#include "fes/pack_steps.h"
#include "fes/queue.h"
#include "frame/peers.h"
#include "slspm/ring_data.h"
#include "store/lsp_lookup.h"

namespace {

// Counts the rings written into one message. Rings that are passed over or queued as downloads do
// not count towards it.
constexpr uint32_t kMaxRingsInMessage = 500;
// Goes into the ILM entry of a backup label, which has no LSP block to take a type from.
constexpr uint16_t kBackupLabelLspType = 0x0013;

// Each size is that of the object with its TLV framing, which adds 8 bytes: a ring id of 4 bytes
// makes 12.
constexpr size_t kRingTlv = fesi::kObjectTlvSize<fesi::Ring>;
constexpr size_t kRingLspTlv = fesi::kObjectTlvSize<fesi::RingLsp>;
constexpr size_t kVirtualNodeTlv = fesi::kObjectTlvSize<fesi::RingVirtualNode>;
constexpr size_t kNextNodeTlv = fesi::kObjectTlvSize<fesi::RingNextNode>;
constexpr size_t kRingDeleteTlv = fesi::kObjectTlvSize<be32>;
// One size serves the deletes of ring LSPs, virtual nodes and next nodes, which are all named by a
// member key.
constexpr size_t kMemberDeleteTlv = fesi::kObjectTlvSize<fesi::RingMemberKey>;
// The room checks below and RingSize rest on these sizes. A changed record layout stops the build
// here instead of silently changing what the engines receive.
static_assert(kRingTlv == 92 && kRingLspTlv == 32 && kVirtualNodeTlv == 20 && kNextNodeTlv == 16);
static_assert(kRingDeleteTlv == 12 && kMemberDeleteTlv == 16);
// The size of a message that carries one object. The objects begin 28 bytes into it, so an update
// of a ring takes 28 + 92 = 120.
constexpr size_t Msg(size_t tlv) { return fesi::kObjectsOffset + tlv; }
static_assert(Msg(kRingTlv) == 120 && Msg(kRingLspTlv) == 60 && Msg(kVirtualNodeTlv) == 48);

// Asked by the resynchronisation alone. The download functions below send whatever ring they are
// handed, so their callers choose the moment.
bool IsDownloaded(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    return ring.RConfigState == 1 &&
           (ring.ucBwState == TNQ_RING_BW_STATUS_RESERVED || ring.ucBwState == TNQ_RING_BW_STATUS_UPDATING);
}

// Both the queued download and the resynchronisation build their record here, so the engines get
// the same fields by either way.
FesiRingVirtualNodeEntry VirtualNodeRecord(const TNQ_SLSPM_RING_ENTRY_S& ring,
                                           const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) {
    // Value-initialised, so a field that is not set below is zero and not left over from the
    // stack.
    FesiRingVirtualNodeEntry record{};
    record.ringId = ring.RingId;
    record.destRingId = node.DestRingId;
    record.virtualNodeId = node.VirtualNodeId;
    record.jointNodeId1 = node.ucJointNodeId1;
    record.jointNodeId2 = node.ucJointNodeId2;
    record.localNodeId = ring.LocalNodeID;
    return record;
}

// Calls `send` with the channel of every engine that takes ring objects now.
template <class Send>
void ToEveryEngine(const char* what, Send send, TNQ_LOCAL_S& ctx) {
    // On a board that is not the master the callers do nothing at all, not even the debug line.
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "%s", what);
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        // An engine has to pass both tests; one that fails is left out without an error, and the
        // loop goes on to the others.
        if (!TNQ_FesWantsTunnelTable(fes, FESI_TABLE_P2P, ctx)) continue;
        if (!TNQ_FesIsInService(fes, ctx)) continue;
        send(fes.channel);
    }
}

// The common end of the senders. They pass on what the allocation gave them, null included, so the
// failure is turned into TNQ_ERR in this one place.
template <class Entry>
Result Queue(Channel channel, uint32_t oper, Entry* entry, TNQ_LOCAL_S& ctx) {
    if (!entry) return TNQ_ERR;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

// ---- Packers ----

#define RING_FITS(size, format) TNQ_FESI_FITS(pack, size, format, ctx)

Result TNQ_PackFesiMsgUpdRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    // The entry holds no more than the ring's id, and the ring may have been released while the
    // entry was queued. An update then has nothing to describe and fails.
    if (!TNQ_SLSPM_FindRing(entry.ringId, ctx)) {
        TNQ_ERROR(ctx, "Failed to find ring node, (ringid = %u)", entry.ringId);
        return TNQ_ERR_FAILED;
    }
    // RING_FITS takes pack and ctx from the function around it, so each packer has to keep these
    // parameter names. This one needs 120 bytes.
    if (!RING_FITS(Msg(kRingTlv),
                   "The buffer is not enough to pack update ring msg[usMsgLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // This encoder can fail by itself, so its result is handed on instead of a plain TNQ_OK.
    return TNQ_EncodeMsgFesiUpdRing(pack, entry, out, ctx);
}

// The ring is not looked up: a delete is sent when the ring may already be gone, and the id in the
// entry is enough. The message takes 28 + 12 = 40 bytes.
Result TNQ_PackFesiMsgDelRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(Msg(kRingDeleteTlv),
                   "The buffer is not enough to pack delete ring msg[usMsgLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelRing(pack, entry, out, ctx);
    return TNQ_OK;
}

// The TLV form adds one object to a message, so it asks for the object's own 92 bytes without the
// 28 in front of the first object.
Result TNQ_PackFesiTlvUpdRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(entry.ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Failed to find ring node, (ringid = %u)", entry.ringId);
        return TNQ_ERR_FAILED;
    }
    if (!RING_FITS(kRingTlv,
                   "The buffer is not enough to pack update ring tlv[usTlvLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // The encoder reads the ring block itself, not the entry, so the engines get the ring's
    // present values even if it has changed since it was queued.
    TNQ_EncodeTlvFesiUpdRingL1(*ring, pack.usOper, out, ctx);
    return TNQ_OK;
}

// Like the message form, this works from the id alone and needs no ring block.
Result TNQ_PackFesiTlvDelRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(kRingDeleteTlv,
                   "The buffer is not enough to pack delete ring tlv[usTlvLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelRingL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

// The ring id and sink node id in the entry are passed on without a ring lookup here. The message
// takes 28 + 32 = 60 bytes.
Result TNQ_PackFesiMsgUpdRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(Msg(kRingLspTlv),
                   "The buffer is not enough to pack update ring lsp msg[usMsgLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdRingLSP(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    // A delete carries the member key and not the whole record: 28 + 16 = 44 bytes, against 60 for
    // the update.
    if (!RING_FITS(Msg(kMemberDeleteTlv),
                   "The buffer is not enough to deleteupdate ring lsp msg[usMsgLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelRingLSP(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(kRingLspTlv,
                   "The buffer is not enough to pack update ring lsp tlv[usTlvLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // The encoder takes the two ids and not the entry, so the resynchronisation can call it
    // straight from a sink node.
    TNQ_EncodeTlvFesiUpdRingLSPL1(entry.ringId, entry.sinkNodeId, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(kMemberDeleteTlv,
                   "The buffer is not enough to pack delete ring lsp tlv[usTlvLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelRingLSPL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

// The entry already carries the node's fields, copied from the ring when it was queued. No lookup
// comes first, and a later change of the node needs a download of its own.
Result TNQ_PackFesiMsgUpdRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(Msg(kVirtualNodeTlv),
                   "The buffer is not enough to pack update ring virtual node msg"
                   "[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdRingVirtualNode(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                     TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The room asked for is that of the short member key, 28 + 16 = 44 bytes, although the entry
    // carries the node's full set of fields.
    if (!RING_FITS(Msg(kMemberDeleteTlv),
                   "The buffer is not enough to pack delete ring virtual node msg "
                   "[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelRingVirtualNode(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(kVirtualNodeTlv,
                   "The buffer is not enough to pack update ring virtual node tlv"
                   "[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // The same encoder serves WriteRing, which hands it a record made on the spot.
    TNQ_EncodeTlvFesiUpdRingVirtualNodeL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(kMemberDeleteTlv,
                   "The buffer is not enough to pack delete ring virtual node  tlv"
                   "[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelRingVirtualNodeL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

// The entry names a ring and a direction but not the neighbour's data. That has to come from the
// ring, so a ring that has gone makes the update fail.
Result TNQ_PackFesiMsgUpdRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_SLSPM_FindRing(entry.ringId, ctx)) {
        TNQ_ERROR(ctx, "Failed to find ring node, (ringid = %u)", entry.ringId);
        return TNQ_ERR_FAILED;
    }
    if (!RING_FITS(Msg(kNextNodeTlv),
                   "The buffer is not enough to pack update ring next node msg"
                   "[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    return TNQ_EncodeMsgFesiUpdRingNextNode(pack, entry, out, ctx);
}

Result TNQ_PackFesiMsgDelRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!RING_FITS(Msg(kMemberDeleteTlv),
                   "The buffer is not enough to pack delete ring next node msg"
                   "[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelRingNextNode(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The lookup comes before the room check, so a ring that is gone gives TNQ_ERR_FAILED even in
    // a full message, and not an answer that asks for more room.
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(entry.ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Failed to find ring node, (ringid = %u)", entry.ringId);
        return TNQ_ERR_FAILED;
    }
    if (!RING_FITS(kNextNodeTlv,
                   "The buffer is not enough to pack update ring next node tlv[usTlvLen = 0x%x], "
                   "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // The direction picks the neighbour out of the ring block; the entry holds nothing else that
    // describes it.
    TNQ_EncodeTlvFesiUpdRingNextNodeL1(*ring, entry.direction, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // For a next node the delete TLV and the update TLV are equally long, 16 bytes each.
    if (!RING_FITS(kMemberDeleteTlv,
                   "The buffer is not enough to pack delete ring next node  tlv"
                   "[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelRingNextNodeL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

#undef RING_FITS

// ---- Resynchronisation ----

// The bytes that the ring takes with all its objects.
size_t RingSize(const TNQ_SLSPM_RING_ENTRY_S& ring) {
    // Must count just what WriteRing writes, as that checks no room. With two virtual nodes and
    // three sink nodes, two of them in state 1, this gives 92 + 32 + 40 + 64 = 228 bytes.
    size_t size = kRingTlv + 2 * kNextNodeTlv + ring.virtualNodes.Size() * kVirtualNodeTlv;
    for (const TNQ_SLSPM_RING_SINK_NODE_S& sink : ring.sinkNodes) size += sink.sinkNodeState == 1 ? kRingLspTlv : 0;
    return size;
}

// The caller must have compared RingSize with the room left. An object added here has to be added
// there and in QueueWholeRing too.
void WriteRing(const TNQ_SLSPM_RING_ENTRY_S& ring, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvFesiUpdRingL1(ring, FESI_OPER_UPDATE, out, ctx);
    // Both directions are written for every ring, which is why RingSize counts two next nodes
    // without a condition.
    TNQ_EncodeTlvFesiUpdRingNextNodeL1(ring, TNQ_RING_DIRECTION_EAST, FESI_OPER_UPDATE, out, ctx);
    TNQ_EncodeTlvFesiUpdRingNextNodeL1(ring, TNQ_RING_DIRECTION_WEST, FESI_OPER_UPDATE, out, ctx);
    for (const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node : ring.virtualNodes) {
        TNQ_EncodeTlvFesiUpdRingVirtualNodeL1(VirtualNodeRecord(ring, node), FESI_OPER_UPDATE, out, ctx);
    }
    for (const TNQ_SLSPM_RING_SINK_NODE_S& sink : ring.sinkNodes) {
        // The same test as in RingSize; were the two to differ, the ring would need more or less
        // room than was asked for.
        if (sink.sinkNodeState == 1)
            TNQ_EncodeTlvFesiUpdRingLSPL1(ring.RingId, sink.SinkNodeId, FESI_OPER_UPDATE, out, ctx);
    }
}

// A ring that no message can hold reaches the engine object by object.
void QueueWholeRing(const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t fesPid, TNQ_LOCAL_S& ctx) {
    // The pass knows its engine by process id only, so the channel is looked up here. If the
    // engine or its channel is gone, nothing is queued and the walk still moves on.
    const TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(fesPid, ctx);
    if (!fes || !fes->channel) return;
    // The same objects in the same order as in WriteRing, but each with a queue entry of its own,
    // so that none needs more than one object's room.
    TNQ_SendFesiRingMsg(fes->channel, ring, MakeOper(FESI_OBJ_RING, FESI_OPER_UPDATE), ctx);
    const uint32_t nextNodeOper = MakeOper(FESI_OBJ_RING_NEXT_NODE, FESI_OPER_UPDATE);
    TNQ_SendFesiRingNextNodeMsg(fes->channel, ring, TNQ_RING_DIRECTION_EAST, nextNodeOper, ctx);
    TNQ_SendFesiRingNextNodeMsg(fes->channel, ring, TNQ_RING_DIRECTION_WEST, nextNodeOper, ctx);
    for (const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node : ring.virtualNodes) {
        TNQ_SendFesiRingVirtualNodeMsg(fes->channel, ring, node, MakeOper(FESI_OBJ_RING_VIRTUAL_NODE, FESI_OPER_UPDATE),
                                       ctx);
    }
    for (const TNQ_SLSPM_RING_SINK_NODE_S& sink : ring.sinkNodes) {
        // Sink nodes in another state are left out here as they are in WriteRing.
        if (sink.sinkNodeState != 1) continue;
        TNQ_SendFesiRingSinkNodeMsg(fes->channel, ring, sink, MakeOper(FESI_OBJ_RING_LSP, FESI_OPER_UPDATE), ctx);
    }
}

}  // namespace

// ---- Downloads and senders ----

Result TNQ_SendFesiRingMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // The same entry serves update and delete. Only the operation queued with it tells them apart,
    // and it later selects the packer.
    auto* entry = TNQ_AllocFesiEntry<FesiRingEntry>(channel, FESI_TABLE_P2P, ctx);
    if (entry) entry->ringId = ring.RingId;
    return Queue(channel, oper, entry, ctx);
}

Result TNQ_SendFesiRingSinkNodeMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                   const TNQ_SLSPM_RING_SINK_NODE_S& sink, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Null when no entry could be had; the fields are then skipped and Queue reports the failure.
    auto* entry = TNQ_AllocFesiEntry<FesiRingLspEntry>(channel, FESI_TABLE_P2P, ctx);
    if (entry) {
        entry->ringId = ring.RingId;
        entry->sinkNodeId = sink.SinkNodeId;
    }
    return Queue(channel, oper, entry, ctx);
}

// One entry stands for one direction, so a caller that wants both neighbours sent has to call
// twice.
Result TNQ_SendFesiRingNextNodeMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring, RingDirection direction,
                                   uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiRingNextNodeEntry>(channel, FESI_TABLE_P2P, ctx);
    if (entry) {
        entry->ringId = ring.RingId;
        entry->direction = direction;
    }
    return Queue(channel, oper, entry, ctx);
}

Result TNQ_SendFesiRingVirtualNodeMsg(Channel channel, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                      const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiRingVirtualNodeEntry>(channel, FESI_TABLE_P2P, ctx);
    if (entry) {
        // Copied field by field into the entry instead of assigned as a whole, so that anything
        // else the allocation has set in it stays as it is.
        const FesiRingVirtualNodeEntry record = VirtualNodeRecord(ring, node);
        entry->ringId = record.ringId;
        entry->destRingId = record.destRingId;
        entry->virtualNodeId = record.virtualNodeId;
        entry->jointNodeId1 = record.jointNodeId1;
        entry->jointNodeId2 = record.jointNodeId2;
        entry->localNodeId = record.localNodeId;
    }
    return Queue(channel, oper, entry, ctx);
}

// Each engine gets an entry of its own. A failure for one of them is not reported to the caller
// and does not keep the ring from the rest.
void TNQ_DownloadToAllFesForRing(const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t oper, TNQ_LOCAL_S& ctx) {
    ToEveryEngine(
        "Download ring info data to FES.", [&](Channel channel) { TNQ_SendFesiRingMsg(channel, ring, oper, ctx); },
        ctx);
}

void TNQ_DownloadToAllFesForRingNextNode(const TNQ_SLSPM_RING_ENTRY_S& ring, uint32_t oper, TNQ_LOCAL_S& ctx) {
    ToEveryEngine(
        "Download ring next node data to FES.",
        [&](Channel channel) {
            // Two entries for each engine, east before west, both with the same operation.
            TNQ_SendFesiRingNextNodeMsg(channel, ring, TNQ_RING_DIRECTION_EAST, oper, ctx);
            TNQ_SendFesiRingNextNodeMsg(channel, ring, TNQ_RING_DIRECTION_WEST, oper, ctx);
        },
        ctx);
}

// Sends the one node given. A caller with a whole ring to send goes through its virtual nodes
// itself.
void TNQ_DownloadToAllFesForRingVirtualNode(const TNQ_SLSPM_RING_ENTRY_S& ring,
                                            const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node, uint32_t oper,
                                            TNQ_LOCAL_S& ctx) {
    ToEveryEngine(
        "Download ring virtual node data to FES.",
        [&](Channel channel) { TNQ_SendFesiRingVirtualNodeMsg(channel, ring, node, oper, ctx); }, ctx);
}

// The state of the sink node is not looked at here, unlike in a resynchronisation; the caller
// decides whether it is to be sent.
void TNQ_DownloadToAllFesForRingSinkNode(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_SLSPM_RING_SINK_NODE_S& sink,
                                         uint32_t oper, TNQ_LOCAL_S& ctx) {
    ToEveryEngine(
        "Download ring sink node data to FES.",
        [&](Channel channel) { TNQ_SendFesiRingSinkNodeMsg(channel, ring, sink, oper, ctx); }, ctx);
}

void TNQ_SendFesIlmMsgForBackupLabel(uint32_t oper, uint32_t label, uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        // Service is asked about first, so the counter below counts only engines that are in
        // service but have not subscribed to the table.
        if (!TNQ_FesIsInService(fes, ctx)) continue;
        if (!TNQ_FesHasSubscribed(fes, FESI_TABLE_P2P)) {
            ++ctx.fes.uiFesLspNotSubsNum;
            continue;
        }
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "Download all ilm to fes for backuplabel.[BackupLabel:%u,BackupLabelXcIndex:%u,Oper:%u]", label,
                  xcIndex, oper);
        auto* entry = TNQ_AllocFesiEntry<FesiIlmEntry>(fes.channel, FESI_TABLE_P2P, ctx);
        // Without an entry this engine gets nothing, but the following ones are still served.
        if (!entry) continue;
        entry->LspXcIndex = xcIndex;
        entry->InLabel = label;
        entry->InIfIndex = 0;
        // Role, type and flag are fixed values, since there is no LSP block to read them from;
        // only label and XC index differ from call to call.
        entry->LsrRole = NodeRole::Transit;
        entry->ActiveFlag = false;
        entry->LspType = kBackupLabelLspType;
        entry->withoutLsp = true;
        // A refused entry is reported for this channel only, and the loop goes on with the next
        // engine.
        if (!TNQ_QueueFesiEntry(fes.channel, oper, *entry, QWIXT_NORMAL, ctx)) {
            TNQ_NotifyFesFlowCtrlRecoredBlackBox(fes.channel, ctx);
        }
    }
}

// ---- Packer dispatch ----

Result TNQ_PackFesiMsgRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    // The update packer must come first and the delete packer second. Both have the same
    // signature, so the compiler would not notice if they were exchanged.
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdRing, TNQ_PackFesiMsgDelRing>(pack, entry, out, ctx);
}
// The TLV pair is for a message that already has its front part; the message pair above also
// counts the 28 bytes of that part.
Result TNQ_PackFesiTlvRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdRing, TNQ_PackFesiTlvDelRing>(pack, entry, out, ctx);
}
Result TNQ_PackFesiMsgRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdRingLSP, TNQ_PackFesiMsgDelRingLSP>(pack, entry, out, ctx);
}
Result TNQ_PackFesiTlvRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdRingLSP, TNQ_PackFesiTlvDelRingLSP>(pack, entry, out, ctx);
}
Result TNQ_PackFesiMsgRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdRingVirtualNode, TNQ_PackFesiMsgDelVirtualNode>(pack, entry, out,
                                                                                                   ctx);
}
Result TNQ_PackFesiTlvRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdRingVirtualNode, TNQ_PackFesiTlvDelRingVirtualNode>(pack, entry, out,
                                                                                                       ctx);
}
Result TNQ_PackFesiMsgRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdRingNextNode, TNQ_PackFesiMsgDelRingNextNode>(pack, entry, out, ctx);
}
Result TNQ_PackFesiTlvRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdRingNextNode, TNQ_PackFesiTlvDelRingNextNode>(pack, entry, out, ctx);
}

// ---- The ring stage of a resynchronisation ----

std::optional<uint32_t> TNQ_PackFesiSmoothMsgRingInfo(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const SlspmRingTree& rings = ctx.slspm.ring.rings;
    uint32_t written = 0;
    // The ring named by the resume key may have been released between two messages; the walk then
    // begins with the one that follows it.
    for (const TNQ_SLSPM_RING_ENTRY_S* ring = rings.FindOrNext(pass.ringId); ring;) {
        const TNQ_SLSPM_RING_ENTRY_S* next = rings.Next(*ring);
        // Rings that are passed over are counted as well, as the other stages do with their
        // objects.
        ++pass.walkedObjects;
        if (IsDownloaded(*ring)) {
            const size_t size = RingSize(*ring);
            if (size > out.Room()) {
                ++ctx.fes.uiFesSmoothTnnlBufFullNum;
                // Anything beyond the first 28 bytes means that objects are already in the
                // message, so this ring can wait for an empty one. A ring of 228 bytes with 200
                // left is put off in this way.
                if (out.Length() > fesi::kObjectsOffset) return ring->RingId;
                // Not even an empty message holds it: waiting would stop the pass here for ever.
                QueueWholeRing(*ring, pass.fesPid, ctx);
            } else {
                WriteRing(*ring, out, ctx);
                // The ring itself was counted above. This adds its sink nodes, whatever their
                // state.
                pass.walkedObjects += ring->sinkNodes.Size();
                ++written;
            }
        }
        // The end is tested before the limit: with exactly 500 rings written and none left the
        // stage is over, and no further message is spent on finding that out.
        if (!next) return std::nullopt;
        // Resumes at the ring not yet looked at. With 501 rings to send, the first message takes
        // 500 and this returns the id of the last.
        if (written >= kMaxRingsInMessage) return next->RingId;
        ring = next;
    }
    // Reached only when there was no ring at or after the resume key.
    return std::nullopt;
}

void TNQ_PackProcFesiSmoothMsgRingInfo(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Other tables take no rings, so for them the stage ends at once and the pass moves on.
    if (pass.usTableId == FESI_TABLE_P2P) {
        if (const std::optional<uint32_t> resume = TNQ_PackFesiSmoothMsgRingInfo(pass, out, ctx)) {
            // The stage is left as it is, so the next message comes back here and begins with this
            // ring.
            pass.ringId = *resume;
            return;
        }
    }
    TNQ_INFO(ctx, "Finish smooth fes ring data[ClassID=0x%x]!", pass.usTableId);
    // This is also the first step within an LSP, so the LSP walk starts its first one with the
    // in-segments.
    pass.stage = FESI_STAGE_ILM;
    pass.ringId = 0;
    // With no LSP the key becomes zero, and the next stage finds its tree at an end.
    if (TNQ_SeedResumeKey(pass.lspKey, ctx.lsps.byKey)) {
        TNQ_INFO(ctx, "Find Lsp data, go on  smooth fes lsp date data[ClassId=0x%x]!", pass.usTableId);
    }
}
