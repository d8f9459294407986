// Self-ping runs on a working master whose sockets are ready: what TEM asks, the probes that leave on the
// send socket's pipe, the probes that come back, and what TEM hears.
#include "selfping/self_ping.h"

#include "host/pipes.h"
#include "selfping/timers.h"
#include "store/lsp_lookup.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t kSendSocketId = 7;
constexpr uint32_t kReceiveSocketId = 9;
// The far end of the sockets' pipes, which here is nobody on the bus: the test takes what is sent itself.
constexpr uint32_t kSocketService = 0x1716;

// The request of TLV 181 for the first ingress LSP: its key, then capability and duration.
std::string Request(uint8_t capability, uint32_t duration) {
    char info[40];
    std::snprintf(info, sizeof(info), "00b6 0008 %02x 000000 %08x", capability, duration);
    return "00b5 0024 0004 0014 03030303 0001 0001 01010101 01010101 00000000 " + std::string(info);
}

// The Internet checksum over bytes that hold their own: 0 when it is right.
uint16_t Residue(const uint8_t* bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += bytes[i] << 8 | bytes[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

class SelfPing : public WorkingComponentTest {
protected:
    SelfPing() {
        tunnel = tem.Add(sim::P2pTunnel());
        lsp = rsvp.Connect(sim::Ingress());
        tem.Update(tunnel.Up(lsp.key.lspId));
        Settle();
        ctx.self.LsrID = sim::kLocalLsrId;
    }

    // As if the socket service had registered TNQ and made both sockets.
    void ReadySockets() {
        ctx.pipe.sockCompState = 2;
        Open(ctx.pipe.sendSocket, kSendSocketId);
        Open(ctx.pipe.receiveSocket, kReceiveSocketId);
    }

    void Open(TNQ_SOCKET_CB_S& socket, uint32_t socketId) {
        socket.socketId = socketId;
        socket.pipeId = zok::Service<zok::Pipes>().Add(kSocketService, socketId, zok::Pipe::Open);
        socket.state = 5;
    }

    void Ask(uint8_t capability, uint32_t duration = 30) {
        tem.Request(MSG_TNQI_UPDATE, Hex(Request(capability, duration)));
        Settle();
    }

    TNQ_LSP_CB_S& Lsp() { return *TNQ_GetLspCbByKey(lsp.key, ctx); }

    std::deque<MBUF_S> Sent() { return zok::Service<zok::Pipes>().TakeSent(ctx.pipe.sendSocket.pipeId); }

    // The times, in ms from the first, at which probes left until `until` has passed.
    std::vector<uint64_t> ProbeTimes(sim::Duration until, sim::Duration step = 100ms) {
        std::vector<uint64_t> times;
        for (sim::Duration passed{}; passed < until; passed += step) {
            Advance(step);
            for (size_t n = Sent().size(); n > 0; --n) times.push_back(bus.clock.NowMs());
        }
        for (size_t i = times.size(); i-- > 0;) times[i] -= times[0];
        return times;
    }

    // Hands a probe back as the receive socket's pipe would.
    void Return(const MBUF_S& probe, Ipv4Addr source = 0x03030303) {
        const MBUF_IP_INFO_S addresses{source, sim::kLocalLsrId, 49158, 8503};
        TNQ_ProcSocketData(Bytes(probe.data).subspan(28), addresses, ctx);
        if (TNQ_SelfPingPacketsWait(ctx)) TNQ_StartSelfPingPktRecvJob(ctx);
        Settle();
    }

    // The statuses that TEM was told, in order.
    std::vector<uint8_t> Told() const {
        std::vector<uint8_t> statuses;
        for (const sim::ReceivedTlv& tlv : tem.notifications) {
            if (tlv.type == TNQ_SELFPING_RESULT_TLV) statuses.push_back(tlv.value.back() == 0 ? tlv.value[28] : 0xFF);
        }
        return statuses;
    }

    sim::Tunnel tunnel;
    sim::Lsp lsp;
};

TEST_F(SelfPing, AStartBeforeTheSocketServiceIsReadyTellsTemItFailed) {
    Ask(1);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1U);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_FAILED));
    EXPECT_EQ(Lsp().selfPingCap, 1);
    EXPECT_EQ(Lsp().selfPingNode, nullptr);
    EXPECT_EQ(Lsp().selfPingInfo, nullptr);
    EXPECT_EQ(ctx.selfPing.refusedStarts, 1U);
    // A repeated capability 1 does nothing, not even in the failed state.
    Ask(1);
    EXPECT_EQ(Told().size(), 1U);
}

TEST_F(SelfPing, TheProbeComesBackAndTemHearsSuccess) {
    ReadySockets();
    Ask(1);
    ASSERT_NE(Lsp().selfPingNode, nullptr);
    EXPECT_THAT(Sent(), IsEmpty());
    Advance(1500ms);
    auto probes = Sent();
    ASSERT_EQ(probes.size(), 1U);
    const MBUF_S& probe = probes.front();
    ASSERT_EQ(probe.data.size(), 36U);

    const TNQ_SELFPING_SESSION_ID_S id = Lsp().selfPingNode->sessionId;
    char payload[24];
    std::snprintf(payload, sizeof(payload), "0001 0001 %08x", id.random);
    const std::string head = "45 c0 0024 0000 0000 ff 11";
    const std::string addresses = "03030303 01010101";
    EXPECT_EQ(HexText(Bytes(probe.data).first(10)), HexText(head));
    EXPECT_EQ(HexText(Bytes(probe.data).subspan(12, 8)), HexText(addresses));
    EXPECT_EQ(HexText(Bytes(probe.data).subspan(20, 6)), HexText("c006 2137 0010"));
    EXPECT_EQ(HexText(Bytes(probe.data).subspan(28)), HexText(payload));
    EXPECT_EQ(Residue(probe.data.data(), 20), 0);
    // The UDP checksum over its pseudo header {source, destination, 0, 17, 16} and the datagram.
    std::vector<uint8_t> pseudo = Hex(addresses + " 00 11 0010");
    pseudo.insert(pseudo.end(), probe.data.begin() + 20, probe.data.end());
    EXPECT_EQ(Residue(pseudo.data(), pseudo.size()), 0);

    ASSERT_TRUE(probe.control.has_value());
    char control[200];
    std::snprintf(control, sizeof(control), "00004061 00000000 00000000 03000000 %08x %08x 00000000 00000000 c0062137",
                  tunnel.ftId, Lsp().LspXcIndex);
    EXPECT_EQ(HexText(Bytes(*probe.control).first(36)), HexText(control));

    Return(probe);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    // TLV 183 alone in a notify event: the LSP's key, then TLV 184 with the status.
    ASSERT_EQ(tem.notifications.size(), 1U);
    EXPECT_EQ(tem.notifications[0].msgType, MSG_TNQI_NOTIFY_EVENT);
    EXPECT_EQ(tem.notifications[0].type, 183);
    EXPECT_EQ(HexText(tem.notifications[0].value),
              HexText("0004 0014 03030303 0001 0001 01010101 01010101 00000000  00b8 0004 02 000000"));
    EXPECT_EQ(Lsp().selfPingInfo->receiveCount, 1U);
    // A late probe of the run within the 5 seconds is counted and told again; probing has stopped.
    Return(probe);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS, TNQ_SELFPING_STATUS_SUCCESS));
    Advance(5s);
    EXPECT_EQ(Lsp().selfPingNode, nullptr);
    EXPECT_TRUE(TNQ_IsSelfPingTreeEmpty(ctx));
    EXPECT_THAT(Sent(), IsEmpty());
    // After that the session is gone, and its probes are only recorded.
    Return(probe);
    EXPECT_EQ(Told().size(), 2U);
    EXPECT_EQ(Lsp().selfPingInfo->status, TNQ_SELFPING_STATUS_SUCCESS);
}

TEST_F(SelfPing, ProbesThatDoNotComeBackBackOffUntilTheDurationEnds) {
    ReadySockets();
    Ask(1, 30);
    Advance(1500ms);
    ASSERT_EQ(Sent().size(), 1U);
    const auto times = ProbeTimes(29s);
    // After the first: 500, 1000, 2000, 4000, 8000 ms apart, and the next would come 16 s later.
    EXPECT_THAT(times, ElementsAre(0, 1000, 3000, 7000, 15000)) << "the first of these is the second probe";
    Advance(2s);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT));
    EXPECT_EQ(Lsp().selfPingNode, nullptr);
    EXPECT_EQ(Lsp().selfPingInfo->sendCount, 6U);
}

TEST_F(SelfPing, ALongDurationDoesNotWrapIntoAnEarlyTimeout) {
    ReadySockets();
    Ask(1, 4294968);  // a thousand times this wraps to 704 ms
    Advance(100s);
    EXPECT_THAT(Told(), IsEmpty());
    EXPECT_EQ(Lsp().selfPingInfo->status, TNQ_SELFPING_STATUS_CHECKING);
}

TEST_F(SelfPing, AStopTellsTemNothingAndAReleaseFreesTheRun) {
    ReadySockets();
    Ask(1);
    Advance(1500ms);
    Ask(0);
    EXPECT_EQ(Lsp().selfPingCap, 0);
    EXPECT_EQ(Lsp().selfPingInfo, nullptr);
    EXPECT_TRUE(TNQ_IsSelfPingTreeEmpty(ctx));
    Sent();
    Advance(40s);
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_THAT(Told(), IsEmpty());

    Ask(1);
    ASSERT_FALSE(TNQ_IsSelfPingTreeEmpty(ctx));
    rsvp.Release(lsp);
    Settle();
    EXPECT_TRUE(TNQ_IsSelfPingTreeEmpty(ctx));
    Advance(40s);
    EXPECT_THAT(Told(), IsEmpty());
}

TEST_F(SelfPing, AProbeOfAnEarlierRunEndsARunStartedAgain) {
    ReadySockets();
    Ask(1);
    Advance(1500ms);
    auto probes = Sent();
    ASSERT_EQ(probes.size(), 1U);
    // As a new master's job does with a run whose timers it does not have.
    TNQ_ReleaseSelfpingTimerAndResource(*Lsp().selfPingNode, ctx);
    TNQ_CreateSelfPingDiscreteTimer(Lsp(), ctx);
    Return(probes.front());
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    Advance(40s);
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    EXPECT_EQ(Lsp().selfPingNode, nullptr);
}

TEST_F(SelfPing, AFailedSendCountsAndTheRunGoesOn) {
    ReadySockets();
    Ask(1);
    const SOCK_SEND_AREA area = std::exchange(ctx.pipe.sendArea, {});
    Advance(1500ms);
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_EQ(ctx.pipe.statistics.sendMsgErrCount, 1U);
    EXPECT_EQ(Lsp().selfPingInfo->sendCount, 1U);
    ctx.pipe.sendArea = area;
    Advance(600ms);
    EXPECT_EQ(Sent().size(), 1U);
}

// The first allocation of a timer's start is its parameter block, the second the platform's timer.
TEST_F(SelfPing, ADurationOrSendTimerThatCannotStartIsReportedAndDeclinesTheRun) {
    ReadySockets();
    Ask(1);
    struct Case {
        Result (*start)(TNQ_LSP_CB_S&, TNQ_LOCAL_S&);
        HOZUN_TIMER TNQ_SELFPING_NODE_S::*slot;
        uint64_t failingAllocation;
        const char* report;
    };
    const Case cases[] = {
        {TNQ_CreateSelfPingDurationTimer, &TNQ_SELFPING_NODE_S::durationTimer, 1,
         "Malloc memory for self-ping timer param fail."},
        {TNQ_CreateSelfPingDurationTimer, &TNQ_SELFPING_NODE_S::durationTimer, 2,
         "Fail to create self-ping duration timer."},
        {TNQ_CreateSelfPingSndPktTimer, &TNQ_SELFPING_NODE_S::sendPacketTimer, 1,
         "Malloc memory for self-ping timer param fail."},
        {TNQ_CreateSelfPingSndPktTimer, &TNQ_SELFPING_NODE_S::sendPacketTimer, 2,
         "Start self-ping send packet timer failed."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.report);
        firstBoard.Platform().memory.FailAllocation(each.failingAllocation);
        EXPECT_EQ(each.start(Lsp(), ctx), TNQ_SELFPING_DECLINED);
        EXPECT_EQ(Lsp().selfPingNode->*each.slot, 0U);
        EXPECT_THAT(firstBoard.TakeFaults(), ElementsAre(testing::HasSubstr(each.report)));
    }
}

TEST_F(SelfPing, DatagramsThatAreNoProbeOfThisRouterAreRefused) {
    ReadySockets();
    Ask(1);
    struct Case {
        uint32_t destination;
        uint16_t sourcePort;
        size_t length;
    } cases[] = {{sim::kLocalLsrId, 49158, 7},
                 {sim::kLocalLsrId, 49158, 9},
                 {sim::kLocalLsrId, 49159, 8},
                 {0x02020202, 49158, 8}};
    const std::vector<uint8_t> payload(9, 1);
    uint32_t refused = 0;
    for (const Case& c : cases) {
        TNQ_ProcSocketData(Bytes(payload).first(c.length), {0x03030303, c.destination, c.sourcePort, 8503}, ctx);
        EXPECT_EQ(ctx.pipe.statistics.recvInvalidPipeCount, ++refused);
        EXPECT_FALSE(TNQ_SelfPingPacketsWait(ctx));
    }
}

// TEM's view in its smoothing: TLV 185 with the key and {capability, status, duration}.
std::string Smoothing(uint8_t capability, uint8_t status) {
    char info[40];
    std::snprintf(info, sizeof(info), "00ba 0008 %02x %02x 0000 0000001e", capability, status);
    return "00b9 0024 0004 0014 03030303 0001 0001 01010101 01010101 00000000 " + std::string(info);
}

class SelfPingSmoothing : public SelfPing {
protected:
    Result Smooth(uint8_t capability, uint8_t status) {
        const auto bytes = Hex(Smoothing(capability, status));
        const Result result = TNQ_ProcTemSmoothLspSelfPing(TlvReader(bytes).Next().value(), ctx);
        Settle();
        return result;
    }
};

TEST_F(SelfPingSmoothing, TnqTakesTemsViewOfEachLsp) {
    ReadySockets();
    // TEM has self-ping on where TNQ has it off: a run starts.
    ASSERT_EQ(Smooth(1, 1), TNQ_OK);
    ASSERT_NE(Lsp().selfPingNode, nullptr);
    EXPECT_EQ(Lsp().selfPingInfo->duration, 30U);
    // TEM has a timeout while TNQ still probes: probing stops and TNQ takes the status, quietly.
    ASSERT_EQ(Smooth(1, TNQ_SELFPING_STATUS_TIMEOUT), TNQ_OK);
    EXPECT_EQ(Lsp().selfPingNode, nullptr);
    EXPECT_EQ(Lsp().selfPingInfo->status, TNQ_SELFPING_STATUS_TIMEOUT);
    EXPECT_EQ(Lsp().selfPingInfo->receiveCount, 1U);
    EXPECT_THAT(Told(), IsEmpty());
    // TEM still waits while TNQ has a result: TEM is told again.
    Lsp().selfPingInfo->status = TNQ_SELFPING_STATUS_SUCCESS;
    ASSERT_EQ(Smooth(1, 1), TNQ_OK);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    // TEM waits and TNQ lost the run: a new one starts.
    TNQ_DeleteSelfPingInfo(Lsp(), ctx);
    ASSERT_EQ(Smooth(1, 1), TNQ_OK);
    ASSERT_NE(Lsp().selfPingNode, nullptr);
    EXPECT_EQ(Lsp().selfPingInfo->status, TNQ_SELFPING_STATUS_CHECKING);
    // TEM has self-ping off: it stops.
    ASSERT_EQ(Smooth(0, 0), TNQ_OK);
    EXPECT_EQ(Lsp().selfPingCap, 0);
    EXPECT_EQ(Lsp().selfPingInfo, nullptr);
}

TEST_F(SelfPingSmoothing, ATlvThatDoesNotAddUpIsRefused) {
    for (const std::string& hex :
         std::vector<std::string>{Smoothing(1, 1).replace(5, 4, "0025") + " 00", "00b9 0003 000000",
                                  "00b9 001a 0004 0014 03030303 0001 0001 01010101 01010101 "
                                  "00000000 0000"}) {
        const auto bytes = Hex(hex);
        EXPECT_EQ(TNQ_ProcTemSmoothLspSelfPing(TlvReader(bytes).Next().value(), ctx), TNQ_ERR_MSG_LENGTH) << hex;
    }
    EXPECT_EQ(Lsp().selfPingCap, 0);
}

}  // namespace
