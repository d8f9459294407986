// The simulated fault-detection agents, against a component that the test plays by hand.
#include "sim/peers/fault_agents/fault_agents.h"

#include <gmock/gmock.h>

namespace {

using namespace sim;

// A ring's answer carries the span's alarm besides the ring, so a full request of rings is answered by a longer
// message: each ring comes back whole with its alarm.
TEST(SimulatedTpOamAgent, AnswersAFullRequestOfRingsWithEachRingAndItsAlarm) {
    Bus bus;
    Probe tnq{bus, kTnqPid, "tnq", Interface::Gfdi};
    TpOamAgent agent{bus};
    constexpr size_t kTlvSize = sizeof(TlvHeader) + sizeof(gfdi::RingValue);
    constexpr uint32_t kRings = (TNQ_MAX_MSG_LEN - sizeof(gfdi::GFDI_MSG_HEADER_S)) / kTlvSize;
    tnq.Send(Compose([&](TlvWriter& out) {
                 auto& header = out.Add<gfdi::GFDI_MSG_HEADER_S>();
                 header = {.ucMsgType = gfdi::MSG_GFDI_TYPE_SUBSCRIBE, .uiTransNum = 7};
                 for (uint32_t ring = 1; ring <= kRings; ++ring) {
                     out.AddTlv(gfdi::TLV_GFDI_LINKTYPE_RING_S, gfdi::RingValue{.RingID = ring, .Direction = 1});
                 }
                 header.usMsgLen = static_cast<uint16_t>(out.Length());
             }),
             agent.id);
    bus.Settle();

    ASSERT_EQ(tnq.received.size(), 1U);
    const Payload& answer = tnq.received[0].data;
    EXPECT_EQ(Load<gfdi::GFDI_MSG_HEADER_S>(answer).usMsgLen, answer.size());
    TlvReader tlvs(answer, sizeof(gfdi::GFDI_MSG_HEADER_S));
    uint32_t rings = 0;
    while (const auto tlv = tlvs.Next()) {
        ASSERT_EQ(tlv->type, gfdi::TLV_GFDI_LINKTYPE_RING_S);
        EXPECT_EQ(Load<gfdi::RingValue>(tlv->value).RingID, ++rings);
        TlvReader alarm(tlv->value, sizeof(gfdi::RingValue));
        const auto sub = alarm.Next();
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->type, gfdi::TLV_GFDI_TYPE_ALARM);
    }
    EXPECT_TRUE(tlvs.AtEnd());
    EXPECT_EQ(rings, kRings);
}

}  // namespace
