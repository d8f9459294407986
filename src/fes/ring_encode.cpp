// The FESI objects of protection rings, all in table 10: the ring with its map, the cross-connects of the four
// ring LSPs of a sink node, a virtual node, and the next node of a direction. An update is written from the
// ring as it is now; a delete needs only the key that its send entry holds.
//
// The virtual-node entry carries the whole body, so a virtual node whose ring has gone still goes out as queued.
#include "fes/encode.h"
#include "fes/feature_encode.h"
#include "slspm/ring_data.h"
#include "store/lsp_lookup.h"

namespace {

void WriteMemberKey(uint32_t ringId, uint8_t member, uint16_t oper, TlvWriter& out) {
    auto& key = out.AddTlv<fesi::RingMemberKey>(oper);
    key.RingID = ringId;
    key.member = member;
}

const TNQ_SLSPM_RING_ENTRY_S* RingOf(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) TNQ_ERROR(ctx, "Failed to find ring node, (ringid = %u)", ringId);
    return ring;
}

// The node ids of the map in order, up to the first id 0 and at most as many as the TLV holds.
uint8_t WriteRingMap(const TNQ_SLSPM_RING_ENTRY_S& ring, fesi::Ring& fields, TNQ_LOCAL_S& ctx) {
    uint8_t written = 0;
    for (const TNQ_SLSPM_RING_REAL_NODE_S& node : ring.realNodes) {
        if (node.NodeId == 0 || written == fesi::kRingMapSize) break;
        fields.RingMap[written] = node.NodeId;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack updata ring map to fes.[RingMap[%u]=0x%x]", written, node.NodeId);
        ++written;
    }
    return written;
}

}  // namespace

Result TNQ_GetRingXcIndexByLSPDirect(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, uint32_t& xcIndex,
                                     TNQ_LOCAL_S& ctx) {
    xcIndex = 0;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeRingLspKey(ringId, sinkNodeId, type), ctx);
    if (!lsp) return TNQ_ERR;
    xcIndex = lsp->LspXcIndex;
    return TNQ_OK;
}

// ---- The ring ----

void TNQ_EncodeTlvFesiUpdRingL2(const TNQ_SLSPM_RING_ENTRY_S& ring, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::Ring>(oper);
    fields.RingID = ring.RingId;
    fields.ApsIndex = ring.ApsIndex;
    fields.EastOutIfIndex = ring.east.OutIfIndex;
    fields.EastNextHop = ring.east.NextHop;
    fields.WestOutIfIndex = ring.west.OutIfIndex;
    fields.WestNextHop = ring.west.NextHop;
    fields.RingCir = ring.RingBandwidth;
    fields.RingPir = ring.RingPir;
    fields.RingCbs = ring.RingCbs;
    fields.RingPbs = ring.RingPbs;
    fields.LocalNodeID = ring.LocalNodeID;
    fields.ProtectMode = ring.ProtectMode;
    fields.WorkingExp = ring.WorkingExp;
    fields.ProtectionExp = ring.ProtectionExp;

    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(ring.ApsIndex, ctx);
    if (!aps) {
        TNQ_REPORT_FAULT("ring %u has no APS entry %u", ring.RingId, ring.ApsIndex);
        return;
    }
    fields.EastSwitchResult = aps->EastSwitchResult;
    fields.WestSwitchResult = aps->WestSwitchResult;
    TNQ_ERROR(ctx, "Get Ring Real node list success.");
    fields.ucRealNodeNumber = WriteRingMap(ring, fields, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata ring info to fes.[RingID=0x%x, ApsIndex=0x%x, EastOutIfIndex=0x%x, EastNextHop=0x%x,"
              "WestOutIfIndex=0x%x, WestNextHop=0x%x, RingCir=0x%x, RingPir=0x%x,RingCbs=0x%x, RingPbs=0x%x, "
              "EastSwitchResult0x%x, WestSwitchResult=0x%x,LocalNodeID=0x%x, ProtectMode=0x%x, WorkingExp=0x%x, "
              "ProtectionExp=0x%x,ucRealNodeNumber=0x%x]",
              ring.RingId, ring.ApsIndex, ring.east.OutIfIndex, ring.east.NextHop, ring.west.OutIfIndex,
              ring.west.NextHop, ring.RingBandwidth, ring.RingPir, ring.RingCbs, ring.RingPbs, aps->EastSwitchResult,
              aps->WestSwitchResult, ring.LocalNodeID, ring.ProtectMode, ring.WorkingExp, ring.ProtectionExp,
              fields.ucRealNodeNumber);
}

void TNQ_EncodeTlvFesiUpdRingL1(const TNQ_SLSPM_RING_ENTRY_S& ring, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING);
    TNQ_EncodeTlvFesiUpdRingL2(ring, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelRingL2(const FesiRingEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<be32>(oper, entry.ringId);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete ring info to fes.[RingID=0x%x]", entry.ringId);
}

void TNQ_EncodeTlvFesiDelRingL1(const FesiRingEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING);
    TNQ_EncodeTlvFesiDelRingL2(entry, oper, out, ctx);
}

// ---- The ring LSPs of a sink node ----

void TNQ_EncodeTlvFesiUpdRingLSPL2(uint32_t ringId, uint8_t sinkNodeId, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    std::array<uint32_t, 4> xcIndexes{};
    for (uint32_t type = 1; type <= 4; ++type) {
        TNQ_GetRingXcIndexByLSPDirect(ringId, sinkNodeId, RingLspType{type}, xcIndexes[type - 1], ctx);
    }
    auto& fields = out.AddTlv<fesi::RingLsp>(oper);
    fields.RingID = ringId;
    fields.RingSinkNodeID = sinkNodeId;
    fields.EastWorkLspXcIndex = xcIndexes[0];
    fields.EastProtLspXcIndex = xcIndexes[1];
    fields.WestWorkLspXcIndex = xcIndexes[2];
    fields.WestProtLspXcIndex = xcIndexes[3];
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata ring sink node(lsp) to fes.[RingID=0x%x, RingSinkNodeID=0x%x, EastProtLspXcIndex=0x%x"
              "EastWorkLspXcIndex=0x%x, WestProtLspXcIndex=0x%x, WestWorkLspXcIndex=0x%x]",
              ringId, sinkNodeId, xcIndexes[1], xcIndexes[0], xcIndexes[3], xcIndexes[2]);
}

void TNQ_EncodeTlvFesiUpdRingLSPL1(uint32_t ringId, uint8_t sinkNodeId, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING_LSP);
    TNQ_EncodeTlvFesiUpdRingLSPL2(ringId, sinkNodeId, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelRingLSPL2(const FesiRingLspEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    WriteMemberKey(entry.ringId, entry.sinkNodeId, oper, out);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack updata ring sink node(lsp) to fes.[RingID=0x%x, RingSinkNodeID=0x%x]",
              entry.ringId, entry.sinkNodeId);
}

void TNQ_EncodeTlvFesiDelRingLSPL1(const FesiRingLspEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING_LSP);
    TNQ_EncodeTlvFesiDelRingLSPL2(entry, oper, out, ctx);
}

// ---- Virtual nodes ----

void TNQ_EncodeTlvFesiUpdRingVirtualNodeL2(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::RingVirtualNode>(oper);
    fields.RingID = node.ringId;
    fields.uiDestRingID = node.destRingId;
    fields.VirtualNodeID = node.virtualNodeId;
    fields.JointNodeID1 = node.jointNodeId1;
    fields.JointNodeID2 = node.jointNodeId2;
    fields.ucLocalNodeID = node.localNodeId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata ring virtual node to fes.[RingID=0x%x, uiDestRingID=0x%x, ucLocalNodeID=0x%x"
              "JointNodeID1=0x%x, JointNodeID2=0x%x, VirtualNodeID=0x%x]",
              node.ringId, node.destRingId, node.localNodeId, node.jointNodeId1, node.jointNodeId2, node.virtualNodeId);
}

void TNQ_EncodeTlvFesiUpdRingVirtualNodeL1(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING_VIRTUAL_NODE);
    TNQ_EncodeTlvFesiUpdRingVirtualNodeL2(node, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelRingVirtualNodeL2(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx) {
    WriteMemberKey(node.ringId, node.virtualNodeId, oper, out);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack updata ring virtual node to fes.[RingID=0x%x, VirtualNodeID=0x%x]",
              node.ringId, node.virtualNodeId);
}

void TNQ_EncodeTlvFesiDelRingVirtualNodeL1(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING_VIRTUAL_NODE);
    TNQ_EncodeTlvFesiDelRingVirtualNodeL2(node, oper, out, ctx);
}

// ---- Next nodes ----

void TNQ_EncodeTlvFesiUpdRingNextNodeL2(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, uint16_t oper,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::RingNextNode>(oper);
    fields.RingID = ring.RingId;
    fields.RingDirect = direction;
    if (direction == TNQ_RING_DIRECTION_EAST) fields.NextNodeID = ring.east.NextNodeId;
    if (direction == TNQ_RING_DIRECTION_WEST) fields.NextNodeID = ring.west.NextNodeId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata ring next node to fes.[RingID=0x%x, RingDirect=0x%x, NextNodeID=0x%x ]", ring.RingId,
              direction, fields.NextNodeID);
}

void TNQ_EncodeTlvFesiUpdRingNextNodeL1(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, uint16_t oper,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING_NEXT_NODE);
    TNQ_EncodeTlvFesiUpdRingNextNodeL2(ring, direction, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelRingNextNodeL2(const FesiRingNextNodeEntry& entry, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    WriteMemberKey(entry.ringId, entry.direction, oper, out);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete ring next node to fes.[RingID=0x%x, RingDirect=0x%x ]",
              entry.ringId, entry.direction);
}

void TNQ_EncodeTlvFesiDelRingNextNodeL1(const FesiRingNextNodeEntry& entry, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_RING_NEXT_NODE);
    TNQ_EncodeTlvFesiDelRingNextNodeL2(entry, oper, out, ctx);
}

// ---- Whole messages ----

Result TNQ_EncodeMsgFesiUpdRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = RingOf(entry.ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdRingL1(*ring, pack.usOper, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeMsgFesiDelRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelRingL1(entry, pack.usOper, out, ctx);
}

Result TNQ_EncodeMsgFesiUpdRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = RingOf(entry.ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdRingNextNodeL1(*ring, entry.direction, pack.usOper, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeMsgFesiDelRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelRingNextNodeL1(entry, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiUpdRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdRingVirtualNodeL1(entry, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelRingVirtualNodeL1(entry, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiUpdRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdRingLSPL1(entry.ringId, entry.sinkNodeId, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelRingLSPL1(entry, pack.usOper, out, ctx);
}
