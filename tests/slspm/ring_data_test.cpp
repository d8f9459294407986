// The records of protection rings on their own: creation values, refused keys, what a ring owns and frees,
// the numbering of virtual nodes, reference counts, and whether a static LSP enters a ring.
#include "slspm/ring_data.h"

#include "frame/timers.h"
#include "host/timers.h"
#include "slspm/ring.h"
#include "store/oam.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

// Runs the ring records through create, find, convert and delete calls on one context, ctx, and
// judges the outcome by return codes, out-parameters and the containers under ctx.slspm.ring.
// Sink, real and virtual nodes live in lists inside a ring entry, so their create calls take the
// list as an argument; bandwidth, APS, OAM and reference-count records sit beside the rings under
// keys of their own. The last two tests make no ring at all: they build LSP records by hand and
// ask whether role, labels and ring fields together put the LSP on a ring.
constexpr uint32_t kUnset = TNQ_SLSP_UNSET;

class RingRecords : public MasterComponentTest {
protected:
    // Throws where a test would assert, because the fatal ASSERT macros work only in functions
    // that return void. The reference points at the entry held by the context, so it is dead once
    // that ring is deleted.
    TNQ_SLSPM_RING_ENTRY_S& MakeRing(uint32_t ringId) {
        TNQ_SLSPM_RING_ENTRY_S* ring = nullptr;
        if (TNQ_SLSPM_CreateRingEntry(ringId, ring, ctx) != TNQ_OK || !ring) throw std::runtime_error("no ring");
        return *ring;
    }
    // Reference counts draw on the RingEntry memory class as well as rings, so this one helper can
    // fail both. Arm it directly before the call that is to fail, or an earlier allocation of the
    // class uses the failure up.
    void FailNextAllocation() { firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::RingEntry)); }
};

TEST_F(RingRecords, ANewRingIsIdleNotReadyAndUnconfigured) {
    TNQ_SLSPM_RING_ENTRY_S& ring = MakeRing(1);
    EXPECT_EQ(ring.ucBwState, TNQ_RING_BW_STATUS_IDLE);
    EXPECT_EQ(ring.RConfigState, 0);
    EXPECT_EQ(ring.WorkingExp, 8);
    EXPECT_EQ(ring.ProtectionExp, 8);
    // The two halves of a span have different empty values: an interface starts at TNQ_RING_UNSET,
    // a next hop at 0.
    EXPECT_EQ(ring.east.OutIfIndex, TNQ_RING_UNSET);
    EXPECT_EQ(ring.west.OutIfIndex, TNQ_RING_UNSET);
    EXPECT_EQ(ring.east.NextHop, 0U);
    EXPECT_TRUE(ring.sinkNodes.Empty());
    EXPECT_TRUE(ring.realNodes.Empty());
    EXPECT_TRUE(ring.virtualNodes.Empty());
    EXPECT_EQ(TNQ_SLSPM_FirstRing(ctx), 1U);
    // The result tells a nameless ring from a missing one: ring 1 gives an empty text, ring 2
    // gives no value.
    EXPECT_EQ(TNQ_SLSPM_GetRingName(1, ctx), std::string_view());
    EXPECT_FALSE(TNQ_SLSPM_GetRingName(2, ctx));

    TNQ_SLSPM_RING_SINK_NODE_S* sink = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateRingSinkNodeEntry(3, ring.sinkNodes, sink, ctx), TNQ_OK);
    EXPECT_EQ(sink->EastTtl, 255U);
    EXPECT_EQ(sink->WestTtl, 255U);
    EXPECT_EQ(sink->labels.WestProtOutLabel, TNQ_RING_UNSET);
    EXPECT_FALSE(sink->labels.AllSet());

    TNQ_SLSPM_RING_APS_S* aps = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateRingApsEntry(1, aps, ctx), TNQ_OK);
    EXPECT_EQ(aps->EastApsState, 255);
    EXPECT_EQ(aps->WestApsState, 255);
    EXPECT_TRUE(TNQ_SLSPM_HasRingAps(ctx));
}

// A refused create must leave no half-made entry, so the containers are checked after the failures
// and not just the return codes.
TEST_F(RingRecords, KeysOfZeroAndFailedAllocationsInsertNothing) {
    TNQ_SLSPM_RING_ENTRY_S* ring = nullptr;
    TNQ_SLSPM_RING_APS_S* aps = nullptr;
    TNQ_SLSPM_RING_SINK_NODE_S* sink = nullptr;
    EXPECT_EQ(TNQ_SLSPM_CreateRingEntry(0, ring, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(TNQ_SLSPM_CreateRingApsEntry(0, aps, ctx), TNQ_ERR_FAILED);
    // Made before a failure is armed. Ring 4 is the single entry that the size check below
    // expects; the refused ids 0 and 5 add nothing.
    TNQ_SLSPM_RING_ENTRY_S& made = MakeRing(4);
    EXPECT_EQ(TNQ_SLSPM_CreateRingSinkNodeEntry(0, made.sinkNodes, sink, ctx), TNQ_ERR_FAILED);

    FailNextAllocation();
    EXPECT_EQ(TNQ_SLSPM_CreateRingEntry(5, ring, ctx), TNQ_ERR_FAILED);
    FailNextAllocation();
    // The pair of ring 4 and node 3 has no count yet, so the first add has to allocate its record
    // and fails with it.
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountAdd(4, 3, ctx), TNQ_ERR_FAILED);
    EXPECT_FALSE(TNQ_SLSPM_HasRing(5, ctx));
    EXPECT_EQ(ctx.slspm.ring.rings.Size(), 1U);
    EXPECT_TRUE(made.sinkNodes.Empty());
    EXPECT_TRUE(ctx.slspm.ring.aps.Empty());
    EXPECT_TRUE(ctx.slspm.ring.refCounts.Empty());

    // A second OAM entry of one span is refused; the first stays.
    EXPECT_EQ(TNQ_SLSPM_CreateRingOamEntry({4, TNQ_RING_DIRECTION_EAST}, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_CreateRingOamEntry({4, TNQ_RING_DIRECTION_EAST}, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(ctx.slspm.ring.oam.Size(), 1U);
}

// The first virtual node is numbered 2, and a delete closes the gap behind it.
TEST_F(RingRecords, VirtualNodesKeepTheirOrderAndCloseUpAfterADelete) {
    TNQ_SLSPM_RING_ENTRY_S& ring = MakeRing(1);
    for (uint8_t id : {130, 131, 132}) {
        TNQ_SLSPM_RING_VIRTUAL_NODE_S* node = nullptr;
        ASSERT_EQ(TNQ_SLSPM_CreateRingVirtualNodeEntry(ring.virtualNodes, node, ctx), TNQ_OK);
        // The create call assigns the index but is not told the id, so the caller fills it in; the
        // lookup by id depends on this step.
        node->VirtualNodeId = id;
    }
    TNQ_SLSPM_DeleteRingVirtualNodeEntry(ring.virtualNodes, *TNQ_SLSPM_FindRingVirtualNodeEntry(ring.virtualNodes, 130),
                                         ctx);
    std::vector<std::pair<int, uint32_t>> left;
    for (const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node : ring.virtualNodes)
        left.emplace_back(node.VirtualNodeId, node.VirtualNodeIndex);
    // Nodes 130, 131 and 132 were numbered 2, 3 and 4. With 130 gone, 131 moves down to 2 and 132
    // to 3.
    EXPECT_EQ(left, (std::vector<std::pair<int, uint32_t>>{{131, 2}, {132, 3}}));
    EXPECT_FALSE(TNQ_SLSPM_FindRingVirtualNodeEntry(ring.virtualNodes, 130));
    EXPECT_EQ(TNQ_SLSPM_SLLFindOrFindNext(ring.virtualNodes, 3)->VirtualNodeId, 132);
    // Index 4 belonged to node 132 before the delete; now it lies past the end and finds nothing.
    EXPECT_FALSE(TNQ_SLSPM_SLLFindOrFindNext(ring.virtualNodes, 4));
}

// The fixture fails a test that leaves blocks behind: the ring frees all it owns, mismatch records too, and
// stops its delayed delete; its APS, bandwidth and OAM entries are another's to delete.
TEST_F(RingRecords, DeletingARingFreesWhatItOwnsAndStopsItsDelayedDelete) {
    TNQ_SLSPM_RING_ENTRY_S& ring = MakeRing(1);
    TNQ_SLSPM_RING_SINK_NODE_S* sink = nullptr;
    TNQ_SLSPM_RING_REAL_NODE_S* hop = nullptr;
    TNQ_SLSPM_RING_VIRTUAL_NODE_S* virtualNode = nullptr;
    TNQ_SLSPM_RING_BW_S* bandwidth = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateRingSinkNodeEntry(3, ring.sinkNodes, sink, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_SLSPM_CreateRingRealNodeEntry(ring.realNodes, hop, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_SLSPM_CreateRingVirtualNodeEntry(ring.virtualNodes, virtualNode, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_SLSPM_CreateRingBwEntry({1, TNQ_RING_DIRECTION_WEST}, bandwidth, ctx), TNQ_OK);
    // Hung on the ring by hand, and from another memory class than the ring entry, so the delete
    // has to follow this pointer to free it.
    ring.mismatch.west.y1731 = TNQ_New<Y1731Mismatch>(MemClass::Oam, ctx);
    TNQ_TIMER_PARA_S parameter{};
    ASSERT_EQ(TNQ_StartOnceTimer(ring.delayDelTimer, TimerType::DelayDelRing, 30000, parameter, ctx),
              TimerStart::Started);

    // The handle is copied out first: after the delete, ring refers to freed memory and its timer
    // field may not be read.
    const HOZUN_TIMER timer = ring.delayDelTimer;
    auto& timers = firstBoard.Platform().Service<zok::Timers>();

    TNQ_SLSPM_DeleteRingEntry(1, ctx);
    EXPECT_FALSE(TNQ_SLSPM_HasRing(1, ctx));
    EXPECT_FALSE(TNQ_SLSPM_FirstRing(ctx));
    EXPECT_FALSE(timers.all.Find(timer));
    EXPECT_EQ(ctx.slspm.ring.bandwidth.Size(), 1U);
    // Deleting a ring that is already gone must simply return.
    TNQ_SLSPM_DeleteRingEntry(1, ctx);
}

TEST_F(RingRecords, ABandwidthEntryIsReplacedByOneWithCreationValues) {
    TNQ_SLSPM_RING_BW_S* bandwidth = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateRingBwEntry({1, TNQ_RING_DIRECTION_EAST}, bandwidth, ctx), TNQ_OK);
    *bandwidth = {{}, {1, TNQ_RING_DIRECTION_EAST}, 11, 1000, 1};
    // Creating under a key in use succeeds here, unlike an OAM entry, which is refused. The 11,
    // 1000 and 1 written in between must all be lost, and the container must still hold one entry.
    ASSERT_EQ(TNQ_SLSPM_CreateRingBwEntry({1, TNQ_RING_DIRECTION_EAST}, bandwidth, ctx), TNQ_OK);
    const TNQ_SLSPM_RING_BW_S* found = TNQ_SLSPM_FindRingBw({1, TNQ_RING_DIRECTION_EAST}, ctx);
    // The out-parameter has to point at the stored entry itself, so that what a caller writes
    // through it is seen by later lookups.
    ASSERT_EQ(found, bandwidth);
    EXPECT_EQ(found->ResvFlag, 0);
    EXPECT_EQ(found->OutIfIndex, TNQ_RING_UNSET);
    EXPECT_EQ(found->Bandwidth, 0U);
    EXPECT_EQ(ctx.slspm.ring.bandwidth.Size(), 1U);
}

// Counts are kept for a pair of ring and node. Pair (1, 3) goes up to 2 and back to 0, which
// removes its record; one more subtraction then fails instead of wrapping below zero. Pair (1, 4)
// is untouched and is the one record left.
TEST_F(RingRecords, AReferenceCountLivesWhileAboveZero) {
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountAdd(1, 3, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountAdd(1, 3, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountAdd(1, 4, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_GetRingNodeRefCount(1, 3, ctx), 2U);
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountSub(1, 3, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountSub(1, 3, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_GetRingNodeRefCount(1, 3, ctx), 0U);
    EXPECT_EQ(TNQ_SLSPM_RingNodeRefCountSub(1, 3, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(TNQ_SLSPM_GetRingNodeRefCount(1, 4, ctx), 1U);
    EXPECT_EQ(ctx.slspm.ring.refCounts.Size(), 1U);
}

TEST_F(RingRecords, TheBasicRecordGoesBothWaysWithBoundedTexts) {
    // RingId is left at 0 on purpose of the check below: the ring keeps the id it was created
    // with, 7, and the conversion back reports that one.
    TNQ_CFG_RING_BASIC_S basic{};
    basic.ApsIndex = 1;
    basic.LocalNodeID = 1;
    basic.ProtectMode = 1;
    basic.RingBandwidth = 1000;
    basic.EastOutIfIndex = 11;
    basic.EastIp = 0x0A000B02;
    basic.WestOutIfIndex = 12;
    basic.WestIp = 0x0A000C02;
    basic.acRingName.fill('n');  // no NUL: the ring keeps 64 characters
    TNQ_SLSPM_RING_ENTRY_S& ring = MakeRing(7);
    TNQ_SLSPM_ConvertRingBasicCfg2Data(ring, basic);
    EXPECT_EQ(ring.west.NextHop, 0x0A000C02U);
    EXPECT_EQ(TNQ_SLSPM_GetRingName(7, ctx)->size(), 64U);

    TNQ_CFG_RING_BASIC_S back{};
    TNQ_SLSPM_ConvertRingBasicData2Cfg(back, ring);
    EXPECT_EQ(back.RingId, 7U);
    EXPECT_EQ(back.EastOutIfIndex, 11U);
    EXPECT_EQ(back.RingBandwidth, 1000U);
    // The 64 characters fill positions 0 to 63, so the terminator must stand at 64.
    EXPECT_EQ(back.acRingName[64], '\0');
    // Starts at 0 so that the 1 read back proves the call wrote it.
    uint8_t nodeId = 0;
    EXPECT_EQ(TNQ_SLSPM_GetRingNodeId(7, nodeId, ctx), TNQ_OK);
    EXPECT_EQ(nodeId, 1);
    EXPECT_EQ(TNQ_SLSPM_GetRingNodeId(8, nodeId, ctx), TNQ_ERR_FAILED);
}

TEST_F(RingRecords, ADirectionEntersARingWithItsRingSinkAndTheLabelsOfItsRole) {
    // The defaults name a usable ring and sink node, so a row spells them out only to set one to
    // 0, which alone keeps the LSP off the ring.
    auto side = [](uint32_t inLabel, uint32_t outLabel, uint32_t ringId = 1, uint8_t sink = 3) {
        TNQ_SLSPM_UNISTATICLSP_S direction{};
        direction.InLabel = inLabel;
        direction.OutLabel = outLabel;
        direction.EnterRingId = ringId;
        direction.EnterSinkNodeId = sink;
        return direction;
    };
    struct Case {
        NodeRole role;
        SlspDirection direction;
        TNQ_SLSPM_UNISTATICLSP_S side;
        bool enters;
    };
    // What counts is the direction in which the router sends into the LSP. An ingress sends
    // forward and an egress backward, and both need just the outgoing label; a transit router
    // sends both ways and needs both labels. So side(kUnset, 100) enters at an ingress going
    // forward but not at a transit router.
    const Case cases[] = {
        {NodeRole::Ingress, SlspDirection::Forward, side(kUnset, 100), true},
        {NodeRole::Ingress, SlspDirection::Forward, side(kUnset, 100, 0), false},
        {NodeRole::Ingress, SlspDirection::Forward, side(kUnset, 100, 1, 0), false},
        {NodeRole::Ingress, SlspDirection::Backward, side(200, 100), false},
        {NodeRole::Transit, SlspDirection::Forward, side(kUnset, 100), false},
        {NodeRole::Transit, SlspDirection::Forward, side(200, 100), true},
        {NodeRole::Transit, SlspDirection::Backward, side(200, 100), true},
        {NodeRole::Egress, SlspDirection::Backward, side(kUnset, 100), true},
        {NodeRole::Egress, SlspDirection::Backward, side(kUnset, kUnset), false},
        {NodeRole::Egress, SlspDirection::Forward, side(200, 100), false},
        {NodeRole::Transit, SlspDirection::None, side(200, 100), false},
    };
    for (const Case& c : cases) {
        TNQ_SLSPM_BISTATICLSP_S entry{};
        entry.LsrRole = c.role;
        // Both directions get the same data, so a refusal such as ingress with Backward comes from
        // the role and not from an empty side.
        entry.forward = entry.backward = c.side;
        EXPECT_EQ(TNQ_SLSPM_CheckIsUniSlspEntryRing(entry, c.direction, ctx), c.enters)
            << "role " << Raw(c.role) << ", direction " << Raw(c.direction);
    }
}

TEST_F(RingRecords, AStaticCrLspEntersOrQuitsARingByItsRole) {
    // Ring fields that are not asked for stay 0. Entering uses ring 1 and quitting ring 2, so the
    // two sets never look alike.
    auto crLsp = [](NodeRole role, uint32_t inLabel, uint32_t outLabel, bool enter, bool quit) {
        TNQ_SLSPM_STATIC_CRLSP_S lsp{};
        lsp.LsrRole = role;
        lsp.uiInLabel = inLabel;
        lsp.uiOutLabel = outLabel;
        // The comma operator keeps both assignments under the one if; a semicolon in its place
        // would make the second unconditional.
        if (enter) lsp.EnterRingId = 1, lsp.EnterSinkNodeId = 3;
        if (quit) lsp.QuitRingId = 2, lsp.QuitSrcNodeId = 4;
        return lsp;
    };
    // Despite its name the check also answers true for an LSP that quits a ring. The ingress must
    // enter one and the egress must quit one.
    EXPECT_TRUE(TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp(NodeRole::Ingress, kUnset, 100, true, false), ctx));
    EXPECT_FALSE(TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp(NodeRole::Ingress, kUnset, 100, false, true), ctx));
    EXPECT_TRUE(TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp(NodeRole::Egress, 200, kUnset, false, true), ctx));
    EXPECT_FALSE(TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp(NodeRole::Egress, kUnset, kUnset, false, true), ctx));
    // A transit router passes with the quit fields alone, provided both labels are set; in the
    // next line the missing incoming label outweighs valid enter fields.
    EXPECT_TRUE(TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp(NodeRole::Transit, 200, 100, false, true), ctx));
    EXPECT_FALSE(TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp(NodeRole::Transit, kUnset, 100, true, false), ctx));
}

}  // namespace
