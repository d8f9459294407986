// The engines' ring objects against bytes written out by hand, their packers, their downloads, the ring stage of
// a resynchronisation, and the ILM of a ring backup label.
#include "fes/feature_download.h"
#include "fes/feature_encode.h"
#include "fes/resync.h"
#include "slspm/ring_data.h"
#include "tests/fes/engine_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The prefix has 28 bytes, and the length counts them: a ring of 4 + 88 bytes gives 28 + 92 = 120,
// written 0078. 000a names the table that the ring objects belong to, in updates and deletes
// alike.
std::string Download(const std::string& length) {
    return length + " 00 06 00000007 000a 0000 00000007  0002 0008 00000003 00000000 ";
}

// Builds ring 1 with six nodes, two sink nodes and one virtual node to ring 2. The packers get
// small entries that hold ids, look the ring up by its id and write what they find, so a test
// changes the ring in the store and not the entry.
class RingObjects : public EngineTest {
protected:
    RingObjects() {
        ctx.self.VrIndex = 3;
        TNQ_SLSPM_RING_APS_S* aps = nullptr;
        // Rings made by MakeRing point to this APS entry, so it is created before the first of
        // them.
        TNQ_SLSPM_CreateRingApsEntry(1, aps, ctx);
        aps->EastSwitchResult = 1;
        ring = &MakeRing(1, {1, 2, 3, 4, 5, 6});
        // The sink nodes are added out of order, 3 before 1. Both are ready, and node 4 of the map
        // is no sink.
        AddSink(*ring, 3);
        AddSink(*ring, 1);
        TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = nullptr;
        TNQ_SLSPM_CreateRingVirtualNodeEntry(ring->virtualNodes, node, ctx);
        *node = {{}, node->VirtualNodeIndex, 2, 130, 1, 4};
    }

    // Makes a ring that a resynchronisation would send: configured and with its bandwidth
    // reserved. The east neighbour is node 2 on interface 11, the west one node 6 on interface 12.
    // The ids of map become real nodes in the order given, an id 0 included.
    TNQ_SLSPM_RING_ENTRY_S& MakeRing(uint32_t ringId, std::vector<uint8_t> map) {
        TNQ_SLSPM_RING_ENTRY_S* made = nullptr;
        // A helper that returns a reference cannot use the ASSERT macros, which need a void
        // function, so it throws to end the test.
        if (TNQ_SLSPM_CreateRingEntry(ringId, made, ctx) != TNQ_OK) throw std::runtime_error("no ring");
        made->ApsIndex = 1;
        made->LocalNodeID = 1;
        made->ProtectMode = 1;
        made->RingBandwidth = 1000;
        made->east = {0, 2, 0, 11, 0x0A000B02};
        made->west = {0, 6, 0, 12, 0x0A000C02};
        made->RConfigState = 1;
        made->ucBwState = TNQ_RING_BW_STATUS_RESERVED;
        for (uint8_t id : map) {
            TNQ_SLSPM_RING_REAL_NODE_S* hop = nullptr;
            TNQ_SLSPM_CreateRingRealNodeEntry(made->realNodes, hop, ctx);
            hop->NodeId = id;
        }
        return *made;
    }

    // State 1 is a ready sink node, which a resynchronisation sends; a sink node with state 0 is
    // left out.
    void AddSink(TNQ_SLSPM_RING_ENTRY_S& on, uint8_t id, uint8_t state = 1) {
        TNQ_SLSPM_RING_SINK_NODE_S* sink = nullptr;
        TNQ_SLSPM_CreateRingSinkNodeEntry(id, on.sinkNodes, sink, ctx);
        sink->sinkNodeState = state;
    }

    template <class Entry>
    std::pair<Result, std::string> Pack(FesiPacker<const Entry> packer, const Entry& entry, uint16_t oper,
                                        uint16_t room = 1000) {
        const TNQ_FESI_PACK_INFO_S pack{.usOper = oper, .usBufLen = room, .uiSeqNum = 7};
        // The buffer is as large as the stated room and is filled with 0xEE, so a byte that a
        // packer counts but does not write shows in the text.
        std::vector<uint8_t> buffer(room, 0xEE);
        TlvWriter out(buffer);
        const Result result = packer(pack, entry, out, ctx);
        return {result, HexText(out.Written())};
    }

    static FesiRingEntry RingEntry(uint32_t ringId) {
        FesiRingEntry entry{};
        entry.ringId = ringId;
        return entry;
    }
    static FesiRingLspEntry SinkEntry(uint32_t ringId, uint8_t sink) {
        FesiRingLspEntry entry{};
        entry.ringId = ringId;
        entry.sinkNodeId = sink;
        return entry;
    }
    static FesiRingNextNodeEntry NextNodeEntry(uint32_t ringId, uint8_t direction) {
        FesiRingNextNodeEntry entry{};
        entry.ringId = ringId;
        // The number is taken as it comes, so a test can pass 3, which is neither east nor west.
        entry.direction = RingDirection{direction};
        return entry;
    }

    TNQ_SLSPM_RING_ENTRY_S* ring = nullptr;
};

// The ring TLV of a ring made by MakeRing, whose map gives `count` ids.
std::string RingTlv(uint32_t ringId, const std::vector<uint8_t>& ids) {
    // The body has 52 bytes of fixed fields, the number of ids among them, and 32 bytes for the
    // map: 84, written 0054. With the headers the object takes 92 bytes, whatever the map holds.
    char head[160];
    snprintf(head, sizeof head,
             "01a3 0058 0300 0054 %08x 00000001 0000000b 0a000b02 0000000c 0a000c02 000003e8 00000000 00000000 "
             "00000000 01 00 01 01 08 08 0000000000 %02zx",
             ringId, ids.size());
    std::string text = head;
    for (uint8_t id : ids) {
        char byte[4];
        snprintf(byte, sizeof byte, " %02x", id);
        text += byte;
    }
    // The free places of the map are zero. A full map gets no filler, since a repeat of none is
    // not a byte to compare.
    if (ids.size() < 32) text += " 00*" + std::to_string(32 - ids.size());
    return text;
}

TEST_F(RingObjects, TheRingCarriesItsSwitchResultsAndItsMap) {
    const std::string ringOne = RingTlv(1, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRing, RingEntry(1), FESI_OPER_UPDATE), std::pair(TNQ_OK, HexText(ringOne)));
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRing, RingEntry(1), FESI_OPER_UPDATE),
              std::pair(TNQ_OK, HexText(Download("0078") + ringOne)));

    // The map ends at its first id 0, and holds at most 32.
    MakeRing(2, {1, 2, 0, 4});
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRing, RingEntry(2), FESI_OPER_UPDATE).second, HexText(RingTlv(2, {1, 2})));
    std::vector<uint8_t> forty(40);
    // The ids start at 1, because an id 0 would end the map at once.
    for (size_t at = 0; at < forty.size(); ++at) forty[at] = static_cast<uint8_t>(at + 1);
    MakeRing(3, forty);
    // Of the 40 nodes the first 32 are written, and the number of ids says 32 as well, not 40.
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRing, RingEntry(3), FESI_OPER_UPDATE).second,
              HexText(RingTlv(3, {forty.begin(), forty.begin() + 32})));
}

TEST_F(RingObjects, MembersCarryTheirRingAndTheOperationQueued) {
    // Direction 1 names the east neighbour 2, and direction 2 the west neighbour 6. Direction 3
    // has no neighbour and is still sent, with node 0.
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingNextNode, NextNodeEntry(1, 1), FESI_OPER_UPDATE).second,
              HexText("01a6 000c 0300 0008 00000001 01 02 0000"));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingNextNode, NextNodeEntry(1, 2), FESI_OPER_UPDATE).second,
              HexText("01a6 000c 0300 0008 00000001 02 06 0000"));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingNextNode, NextNodeEntry(1, 3), FESI_OPER_UPDATE).second,
              HexText("01a6 000c 0300 0008 00000001 03 00 0000"));

    // This entry holds all that its object says, node 130 as 82 among it, so it can be packed when
    // the ring no longer exists.
    FesiRingVirtualNodeEntry node{};
    node.ringId = 1;
    node.destRingId = 2;
    node.virtualNodeId = 130;
    node.jointNodeId1 = 1;
    node.jointNodeId2 = 4;
    node.localNodeId = 1;
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingVirtualNode, node, FESI_OPER_UPDATE).second,
              HexText("01a5 0010 0300 000c 00000001 00000002 82 01 04 01"));

    // The deletes need no ring, and name table 10 too.
    TNQ_SLSPM_DeleteRingEntry(1, ctx);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRing, RingEntry(1), FESI_OPER_DELETE),
              std::pair(TNQ_OK, HexText(Download("0028") + "01a3 0008 0500 0004 00000001")));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingLSP, SinkEntry(1, 3), FESI_OPER_DELETE).second,
              HexText("01a4 000c 0500 0008 00000001 03 000000"));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingVirtualNode, node, FESI_OPER_DELETE).second,
              HexText("01a5 000c 0500 0008 00000001 82 000000"));
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRingNextNode, NextNodeEntry(1, 2), FESI_OPER_DELETE),
              std::pair(TNQ_OK, HexText(Download("002c") + "01a6 000c 0500 0008 00000001 02 000000")));

    // The updates of a ring that has gone are not sent; the virtual node is, from its entry.
    for (auto packer : {TNQ_PackFesiMsgRing, TNQ_PackFesiTlvRing}) {
        // Without the ring there is nothing to fill the fields with, so both packers fail and
        // write nothing.
        EXPECT_EQ(Pack(packer, RingEntry(1), FESI_OPER_UPDATE), std::pair(TNQ_ERR_FAILED, std::string()));
    }
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRingNextNode, NextNodeEntry(1, 1), FESI_OPER_UPDATE).first, TNQ_ERR_FAILED);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRingVirtualNode, node, FESI_OPER_UPDATE).first, TNQ_OK);
}

TEST_F(RingObjects, ASinkNodeNamesTheCrossConnectsOfItsRingLspsAndZeroForThoseMissing) {
    // One of the four ring LSPs of sink node 3 is made. Its cross-connect takes the first of the
    // four places, and the other three are 0.
    TNQ_LSP_CB_S& eastWorking = AddLsp(MakeRingLspKey(1, 3, RingLspType::EastWorking), NodeRole::Transit);
    // Eight hexadecimal digits and the closing zero byte.
    char xcIndex8[9];
    snprintf(xcIndex8, sizeof xcIndex8, "%08x", eastWorking.LspXcIndex);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRingLSP, SinkEntry(1, 3), FESI_OPER_UPDATE).second,
              HexText(Download("003c") + "01a4 001c 0300 0018 00000001 03 000000 " + xcIndex8 +
                      " 00000000 00000000 00000000"));
    // It starts at 7, so that the 0 afterwards can only come from the lookup, which clears its
    // result even when it fails.
    uint32_t xcIndex = 7;
    EXPECT_EQ(TNQ_GetRingXcIndexByLSPDirect(1, 3, RingLspType::WestWorking, xcIndex, ctx), TNQ_ERR);
    EXPECT_EQ(xcIndex, 0U);
}

TEST_F(RingObjects, PackersByOperationAndRoom) {
    // The two packers treat an unknown operation differently: the message packer refuses it, while
    // the TLV packer reports success and writes nothing.
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRing, RingEntry(1), FESI_OPER_CREATE).first, TNQ_ERR_CANNOT_PACK);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRing, RingEntry(1), FESI_OPER_CREATE), std::pair(TNQ_OK, std::string()));
    // The sizes stand one byte below the need or right at it: 28 + 92 = 120 for a ring message, 92
    // for its object, 8 + 4 = 12 for its delete, 28 + 16 = 44 for a sink node's delete and 16 for
    // a next node.
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRing, RingEntry(1), FESI_OPER_UPDATE, 119).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRing, RingEntry(1), FESI_OPER_UPDATE, 91).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRing, RingEntry(1), FESI_OPER_DELETE, 12).first, TNQ_OK);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRingLSP, SinkEntry(1, 3), FESI_OPER_DELETE, 43).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgRingLSP, SinkEntry(1, 3), FESI_OPER_DELETE, 44).first, TNQ_OK);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvRingNextNode, NextNodeEntry(1, 1), FESI_OPER_UPDATE, 15).first, TNQ_ERR_NO_ROOM);
}

TEST_F(RingObjects, OnlyTheMasterDownloadsAndAnEngineWithoutTheTableIsCounted) {
    TNQ_DownloadToAllFesForRing(*ring, MakeOper(FESI_OBJ_RING, FESI_OPER_UPDATE), ctx);
    // One call sends both directions, which is why two next nodes arrive below. The sink node call
    // names a single node, so one of the two sink nodes arrives.
    TNQ_DownloadToAllFesForRingNextNode(*ring, MakeOper(FESI_OBJ_RING_NEXT_NODE, FESI_OPER_UPDATE), ctx);
    TNQ_DownloadToAllFesForRingVirtualNode(*ring, *ring->virtualNodes.First(),
                                           MakeOper(FESI_OBJ_RING_VIRTUAL_NODE, FESI_OPER_UPDATE), ctx);
    TNQ_DownloadToAllFesForRingSinkNode(*ring, *ring->sinkNodes.First(), MakeOper(FESI_OBJ_RING_LSP, FESI_OPER_UPDATE),
                                        ctx);
    Settle();
    EXPECT_EQ(tables.rings.size(), 1U);
    EXPECT_EQ(tables.ringNextNodes.size(), 2U);
    EXPECT_EQ(tables.ringVirtualNodes.size(), 1U);
    EXPECT_EQ(tables.ringLsps.size(), 1U);

    // The engine no longer takes the table. The call would have sent two entries, yet the counter
    // must rise by one.
    fes.ucP2pSubState = 0;
    const uint32_t before = ctx.fes.uiFesTnnlNotSubsNum;
    TNQ_DownloadToAllFesForRingNextNode(*ring, MakeOper(FESI_OBJ_RING_NEXT_NODE, FESI_OPER_DELETE), ctx);
    EXPECT_EQ(ctx.fes.uiFesTnnlNotSubsNum, before + 1) << "once for the engine, not once an entry";
    fes.ucP2pSubState = 1;

    // A standby sends nothing, so the ring must still be in the engine's table after its delete
    // was asked for. The role goes back to master before the check, so that a failure does not
    // leave it changed.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_DownloadToAllFesForRing(*ring, MakeOper(FESI_OBJ_RING, FESI_OPER_DELETE), ctx);
    Settle();
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    EXPECT_EQ(tables.rings.size(), 1U);
}

TEST_F(RingObjects, ABackupLabelIlmNamesItsOwnCrossConnectAndGoesOnlyToEnginesInService) {
    // The cross-connect 0x77 is given by the caller and must reach the engine as it is; no LSP of
    // that index is made here.
    TNQ_SendFesIlmMsgForBackupLabel(MakeOper(FESI_OBJ_ILM, FESI_OPER_UPDATE), 5000, 0x77, ctx);
    Settle();
    ASSERT_EQ(tables.IlmsOfLabel(5000).size(), 1U);
    EXPECT_EQ(Raw(tables.IlmsOfLabel(5000)[0].lspXcIndex), 0x77U);

    fes.ucServiceState = FesServiceState::Unavailable;
    const uint32_t before = ctx.fes.uiFesLspNotSubsNum;
    TNQ_SendFesIlmMsgForBackupLabel(MakeOper(FESI_OBJ_ILM, FESI_OPER_DELETE), 5000, 0x77, ctx);
    // An engine out of service is passed over without being counted as one that lacks the
    // subscription.
    EXPECT_EQ(ctx.fes.uiFesLspNotSubsNum, before);
    fes.ucServiceState = FesServiceState::Available;
    Settle();
    // The service is back and the queue has run, yet the entry is still there: the delete was
    // dropped and not kept for later.
    EXPECT_EQ(tables.IlmsOfLabel(5000).size(), 1U);
}

// ---- Resynchronisation ----

class RingResync : public RingObjects {
protected:
    // Calls the ring stage alone, without the message around it. The room is therefore for objects
    // only, with no 28-byte prefix, and reading starts at the first byte. The objects are not
    // applied to tables, so what arrives there has come as downloads.
    std::vector<uint16_t> Turn(size_t size = TNQ_MAX_MSG_LEN) {
        std::vector<uint8_t> room(size);
        TlvWriter out(room);
        TNQ_PackProcFesiSmoothMsgRingInfo(pass, out, ctx);
        std::vector<uint16_t> types;
        for (TlvReader objects(out.Written()); auto object = objects.Next();) types.push_back(object->type);
        return types;
    }

    FesiPass pass = [this] {
        FesiPass start{};
        start.usTableId = FESI_TABLE_P2P;
        start.stage = FESI_STAGE_RING;
        start.fesPid = engine.id;
        // The pass starts at ring 1, the first one. The stage moves this on to the next ring and
        // sets it to 0 when it is done.
        start.ringId = 1;
        return start;
    }();
};

// 92 + 2 x 16 + 20 + 2 x 32 = 208 bytes.
TEST_F(RingResync, ARingGoesWholeWithItsNextNodesVirtualNodesAndReadySinkNodes) {
    // A third sink node that is not ready. Two ring LSP objects are expected below, not three.
    AddSink(*ring, 5, 0);
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_RING, TLV_FESI_RING_NEXT_NODE, TLV_FESI_RING_NEXT_NODE,
                                    TLV_FESI_RING_VIRTUAL_NODE, TLV_FESI_RING_LSP, TLV_FESI_RING_LSP));
    EXPECT_EQ(pass.stage, FESI_STAGE_ILM);
    EXPECT_EQ(pass.ringId, 0U);
}

// A ring whose reservation is being changed keeps its tables in the engines, so a resynchronisation must write
// them too; one not ready, or not reserved, is left out.
TEST_F(RingResync, RingsWithTablesInTheEnginesAreWrittenAndOthersPassedOver) {
    ring->ucBwState = TNQ_RING_BW_STATUS_UPDATING;
    MakeRing(2, {1, 2}).RConfigState = 0;
    MakeRing(3, {1, 2}).ucBwState = TNQ_RING_BW_STATUS_RESERVING;
    // The six objects belong to ring 1, whose reservation is being updated. Rings 2 and 3 would
    // each have added a ring and two next nodes.
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_RING, TLV_FESI_RING_NEXT_NODE, TLV_FESI_RING_NEXT_NODE,
                                    TLV_FESI_RING_VIRTUAL_NODE, TLV_FESI_RING_LSP, TLV_FESI_RING_LSP));
}

TEST_F(RingResync, ARingThatDoesNotFitBeginsTheNextMessage) {
    MakeRing(2, {1, 2});
    const uint32_t fullBefore = ctx.fes.uiFesSmoothTnnlBufFullNum;
    // Ring 2 has no sink or virtual nodes and needs 92 + 2 x 16 = 124 bytes. After the 208 of ring
    // 1 there are 123 left, one too few, so none of its objects is written.
    EXPECT_THAT(Turn(208 + 123), ElementsAre(TLV_FESI_RING, TLV_FESI_RING_NEXT_NODE, TLV_FESI_RING_NEXT_NODE,
                                             TLV_FESI_RING_VIRTUAL_NODE, TLV_FESI_RING_LSP, TLV_FESI_RING_LSP));
    EXPECT_EQ(ctx.fes.uiFesSmoothTnnlBufFullNum, fullBefore + 1);
    EXPECT_EQ(pass.ringId, 2U);
    EXPECT_EQ(pass.stage, FESI_STAGE_RING);
    // With 124 bytes ring 2 fits exactly, and the stage is over.
    EXPECT_THAT(Turn(124), ElementsAre(TLV_FESI_RING, TLV_FESI_RING_NEXT_NODE, TLV_FESI_RING_NEXT_NODE));
    EXPECT_EQ(pass.stage, FESI_STAGE_ILM);
}

// The room check counts every object before it is written, the last virtual node too; a ring that no message
// holds would stop every pass at itself, so it goes to the engine as downloads and the pass goes on.
TEST_F(RingResync, ARingLargerThanAnyMessageGoesAsDownloads) {
    MakeRing(2, {1, 2});
    // Ring 1 needs 208 bytes, one more than the whole message has. The objects seen here are those
    // of ring 2, which still goes into the same message.
    EXPECT_THAT(Turn(207), ElementsAre(TLV_FESI_RING, TLV_FESI_RING_NEXT_NODE, TLV_FESI_RING_NEXT_NODE));
    EXPECT_EQ(pass.stage, FESI_STAGE_ILM);
    Settle();
    // This is ring 1, come as downloads with its two next nodes, its virtual node and both sink
    // nodes. Ring 2 was only packed and is not in the tables.
    EXPECT_EQ(tables.rings.size(), 1U);
    EXPECT_EQ(tables.ringNextNodes.size(), 2U);
    EXPECT_EQ(tables.ringVirtualNodes.size(), 1U);
    EXPECT_EQ(tables.ringLsps.size(), 2U);
}

TEST_F(RingResync, AnotherTableEndsTheStageAtTheFirstLsp) {
    const TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(5));
    // Rings belong to the P2P table. For P2MP the stage writes nothing, though ring 1 would be
    // ready, and leaves the pass at the first LSP for the next stage.
    pass.usTableId = FESI_TABLE_P2MP;
    EXPECT_THAT(Turn(), IsEmpty());
    EXPECT_EQ(pass.stage, FESI_STAGE_ILM);
    EXPECT_EQ(pass.lspKey, lsp.key);
}

}  // namespace
