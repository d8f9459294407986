// A ring's readiness and what follows from its map: neighbours and TTLs.
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "tests/support/component_test.h"

namespace {

class RingState : public MasterComponentTest {
protected:
    RingState() {
        ring.LocalNodeID = 1;
        ring.ProtectMode = 1;
        ring.east = {0, 0, 0, 11, 0x0A000B02};
        ring.west = {0, 0, 0, 12, 0x0A000C02};
        SetMap({1, 2, 3, 4, 5, 6});
    }

    void SetMap(std::vector<uint8_t> ids) {
        TNQ_SLSPM_DeleteAllRealNodeEntry(ring.realNodes, ctx);
        for (uint8_t id : ids) {
            TNQ_SLSPM_RING_REAL_NODE_S* hop = nullptr;
            TNQ_SLSPM_CreateRingRealNodeEntry(ring.realNodes, hop, ctx);
            hop->NodeId = id;
        }
        TNQ_SLSPM_UpdateRingRingMapState(ring);
    }

    TNQ_SLSPM_RING_SINK_NODE_S& Sink(uint8_t id) {
        TNQ_SLSPM_RING_SINK_NODE_S* sink = ring.sinkNodes.Find(id);
        if (!sink) TNQ_SLSPM_CreateRingSinkNodeEntry(id, ring.sinkNodes, sink, ctx);
        TNQ_SLSPM_UpdateRingSinkNodeTtl(ring, *sink);
        return *sink;
    }

    std::pair<uint32_t, uint32_t> Ttls(uint8_t id) {
        const TNQ_SLSPM_RING_SINK_NODE_S& sink = Sink(id);
        return {sink.EastTtl, sink.WestTtl};
    }

    static TNQ_SLSPM_RING_ENTRY_S& Made(TNQ_LOCAL_S& ctx) {
        TNQ_SLSPM_RING_ENTRY_S* made = nullptr;
        if (TNQ_SLSPM_CreateRingEntry(1, made, ctx) != TNQ_OK) throw std::runtime_error("no ring");
        return *made;
    }

    TNQ_SLSPM_RING_ENTRY_S& ring = Made(ctx);
};

// Each TTL is the map's node count plus the hops to the sink node that way round.
TEST_F(RingState, TtlsCountTheHopsEachWayRound) {
    EXPECT_EQ(Ttls(3), std::pair(8U, 10U)) << "two hops east of six nodes";
    EXPECT_EQ(Ttls(6), std::pair(11U, 7U));
    EXPECT_EQ(Ttls(1), std::pair(12U, 12U)) << "this router";
    EXPECT_EQ(Ttls(130), std::pair(12U, 12U)) << "a virtual node";
    EXPECT_EQ(Ttls(9), std::pair(11U, 7U)) << "a node not on the map is counted to the map's end";
    EXPECT_EQ(ring.east.NextNodeId, 2);
    EXPECT_EQ(ring.west.NextNodeId, 6);

    ring.ProtectMode = 0;
    EXPECT_EQ(Ttls(3), std::pair(255U, 255U));
    ring.ProtectMode = 1;
    SetMap({1});
    EXPECT_EQ(ring.RingMapState, 0);
    EXPECT_EQ(ring.east.NextNodeId, 0);
    EXPECT_EQ(ring.west.NextNodeId, 0);
    EXPECT_EQ(Ttls(3), std::pair(255U, 255U));
}

// Ready only when whole; it stays ready while one span is usable.
TEST_F(RingState, ARingBecomesReadyWholeAndStaysReadyOnOneSpan) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;  // the transitions are the master's
    EXPECT_EQ(TNQ_SLSPM_UpdateRingConfigState(ring, ctx), TNQ_RING_STATE_NOT_READY_TO_NOT_READY) << "no sink node";
    Sink(3).sinkNodeState = 1;
    ring.west.OutIfIndex = TNQ_RING_UNSET;
    EXPECT_EQ(TNQ_SLSPM_UpdateRingConfigState(ring, ctx), TNQ_RING_STATE_NOT_READY_TO_NOT_READY) << "one span";
    ring.west.OutIfIndex = 12;
    EXPECT_EQ(TNQ_SLSPM_UpdateRingConfigState(ring, ctx), TNQ_RING_STATE_NOT_READY_TO_READY);
    EXPECT_EQ(ring.RConfigState, 1);
    ring.west.NextHop = 0;
    EXPECT_EQ(TNQ_SLSPM_UpdateRingConfigState(ring, ctx), TNQ_RING_STATE_READY_TO_READY);
    ring.east.NextHop = 0;
    EXPECT_EQ(TNQ_SLSPM_UpdateRingConfigState(ring, ctx), TNQ_RING_STATE_READY_TO_NOT_READY);
    EXPECT_EQ(ring.RConfigState, 0);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
}

// A board that was master keeps its delayed deletes running; once demoted they change nothing, neither a ring
// on one span nor one whose reservation was being changed.
TEST_F(RingState, OffTheMasterADelayedDeleteChangesNothing) {
    Sink(3).sinkNodeState = 1;
    ring.RingBandwidth = 1000;
    ring.RConfigState = 1;
    TNQ_SLSPM_RING_BW_S* bandwidth = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateRingBwEntry({1, TNQ_RING_DIRECTION_EAST}, bandwidth, ctx), TNQ_OK);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = 1;

    ring.ucBwState = TNQ_RING_BW_STATUS_UPDATING;
    EXPECT_EQ(TNQ_SLSPM_ProcDelayDelRingTimer(parameter, ctx), TNQ_OK);
    EXPECT_EQ(ring.ucBwState, TNQ_RING_BW_STATUS_UPDATING) << "both spans usable";
    EXPECT_TRUE(TNQ_SLSPM_FindRingBw({1, TNQ_RING_DIRECTION_EAST}, ctx));

    ring.west.OutIfIndex = TNQ_RING_UNSET;
    EXPECT_EQ(TNQ_SLSPM_ProcDelayDelRingTimer(parameter, ctx), TNQ_OK);
    EXPECT_EQ(ring.RConfigState, 1) << "one span usable";
    EXPECT_EQ(ring.ucBwState, TNQ_RING_BW_STATUS_UPDATING);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
}

// The bandwidth machine waits while the label agent is away, and while a ring that reserves bandwidth has no
// resource manager; each refusal is counted in the missing peer's record and kept as a last error.
TEST_F(RingState, TheBandwidthMachineWaitsForItsPeersAndCountsWhoWasMissing) {
    const auto lastError = [&] {
        std::string newest;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) newest = error.text.c_str();
        }
        return newest;
    };
    ring.ucBwState = TNQ_RING_BW_STATUS_RESERVED;
    ring.RingBandwidth = 1000;
    ctx.peers.zoban.partnerState = HA_PARTNER_STATE_AVAILABLE;
    ctx.peers.resm.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    TNQ_SLSPM_RingBwFsm(1, TNQ_RING_BW_INPUT_BW_CHANGE, ctx);
    EXPECT_EQ(ring.ucBwState, TNQ_RING_BW_STATUS_RESERVED);
    EXPECT_EQ(ctx.peers.resm.counters.refusedRequests, 1U);
    EXPECT_THAT(lastError(), testing::StartsWith("<INTF:771, MSG:"));
    EXPECT_THAT(lastError(), testing::EndsWith(">RESM is unavailable! "));

    ctx.peers.zoban.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    ring.RingBandwidth = 0;
    TNQ_SLSPM_RingBwFsm(1, TNQ_RING_BW_INPUT_BW_CHANGE, ctx);
    EXPECT_EQ(ring.ucBwState, TNQ_RING_BW_STATUS_RESERVED);
    EXPECT_EQ(ctx.peers.zoban.counters.refusedRequests, 1U);
    EXPECT_EQ(ctx.peers.resm.counters.refusedRequests, 1U) << "the label agent is asked for first";
    EXPECT_THAT(lastError(), testing::EndsWith(">ZOBAN is unavailable"));
}

}  // namespace
