// The simulated forwarding engine, against a component that the test plays by hand.
#include "sim/peers/forwarding_engine/forwarding_engine.h"

#include <gmock/gmock.h>

#include "tests/support/hex.h"

namespace {

using namespace sim;
using Objects = std::function<void(TlvWriter&)>;

// Builds a writer for one object: an outer TLV of the object's type around an inner TLV whose type
// is the operation and whose value is the fields.
template <class Fields>
Objects Object(FESI_TLV_TYPE_E type, FESI_OPER_E operation, const Fields& fields) {
    // Captured by value, because the writer runs later, inside Send, when the temporary that
    // `fields` refers to may be gone.
    return [=](TlvWriter& out) {
        auto tlv = out.Open(type);
        out.AddTlv(operation, fields);
    };
}

// The cross-connect index `xc` is what ties an incoming label to its NHLFE: ForwardLabel finds the
// one with the same lspXcIndex.
Objects Ilm(uint32_t label, uint32_t xc, fesi::Role role = fesi::kTransit) {
    return Object(TLV_FESI_ILM, FESI_OPER_UPDATE, fesi::Ilm{.lspXcIndex = xc, .role = role, .inLabel = label});
}

Objects Nhlfe(const fesi::Nhlfe& fields) { return Object(TLV_FESI_NHLFE, FESI_OPER_UPDATE, fields); }

class SimulatedEngine : public testing::Test {
protected:
    // Answers the engine's start-up requests first, so that a test begins with none outstanding
    // and sees only what it provokes.
    SimulatedEngine() {
        engine.Start();
        AnswerAll();
    }

    // Taking the faults also clears them, so a test that expects one must take it itself before it
    // ends.
    void TearDown() override { EXPECT_THAT(engine.TakeFaults(), testing::IsEmpty()); }

    // Echoes the engine's requests until it has no more, and gives their types.
    std::vector<int> AnswerAll() {
        std::vector<int> types;
        for (bus.Settle(); !tnq.received.empty(); bus.Settle()) {
            // The batch is moved out before it is answered, so what the engine sends in response
            // gathers in an empty list for the next round.
            for (Envelope& message : std::exchange(tnq.received, {})) {
                if (message.IsAnswer()) continue;
                types.push_back(message.Type());
                message.data[2] |= TNQ_MSG_FLAG_ANSWER;
                // The 16-byte header and a 4-byte TLV header put the first value at offset 20. The
                // message type whose sequence broke stands at 24, and the answer gives the number
                // that the test will use next for that type.
                if (message.Type() == MSG_FESI_NOTIFY_SEQUENCE_ERROR) {
                    Store<be32>(message.data, 20, next[Load<be16>(message.data, 24)]);
                }
                tnq.Send(message.data, engine.id);
            }
        }
        return types;
    }

    void Send(FESI_MSG_TYPE_E type, uint16_t table, const Objects& tlvs) {
        tnq.Send(Compose([&](TlvWriter& out) {
                     auto& header = out.Add<FESI_MSG_HEADER_S>();
                     header = {.ucMsgType = type, .uiSeqNum = next[type]++, .usTableId = table};
                     // Read after the increment above, so it counts the batch messages sent so
                     // far, plus one. An END after one batch message carries 2, which shows the
                     // engine whether that message arrived.
                     header.uiTransNum = next[MSG_FESI_BATCH_UPDATE_TABLE];
                     tlvs(out);
                     header.usMsgLen = static_cast<uint16_t>(out.Length());
                 }),
                 engine.id);
        bus.Settle();
    }

    // The header names the point-to-point table even for P2MP objects; the object's own TLV type
    // decides where it is kept.
    void SendObjects(const std::vector<Objects>& objects, FESI_MSG_TYPE_E type = MSG_FESI_UPDATE_TABLE) {
        Send(type, FESI_TABLE_P2P, [&](TlvWriter& out) {
            out.AddTlv<fesi::Instance>(TLV_FESI_INST_VRF);
            for (const Objects& object : objects) object(out);
        });
    }

    void SendMark(FESI_MSG_TYPE_E type, uint16_t table = FESI_TABLE_P2P) {
        Send(type, table, [](TlvWriter& out) { out.AddTlv<fesi::SmoothTable>(TLV_FESI_SMOOTH_TABLE); });
    }

    Bus bus;
    Probe tnq{bus, kTnqPid, "tnq", Interface::Fesi};
    ForwardingEngine engine{bus, kEnginePid, "engine"};
    // The next sequence number of each message type. Types not listed here start at 0, the map's
    // default.
    std::map<uint16_t, uint32_t> next{{MSG_FESI_UPDATE_TABLE, 1}, {MSG_FESI_BATCH_UPDATE_TABLE, 1}};
};

TEST_F(SimulatedEngine, RestartsEmptyAndRepeatsItsRequestsUntilAnswered) {
    SendObjects({Ilm(5000, 1)});
    // The fault strikes a single message, here the request that the restart sends, so nothing
    // reaches the test until the retry time has passed.
    bus.Drop({.from = engine.id});
    engine.Restart();
    EXPECT_TRUE(engine.tables.Empty());
    EXPECT_THAT(AnswerAll(), testing::IsEmpty());

    bus.Advance(ForwardingEngine::kRetryTime);
    ASSERT_EQ(tnq.received.size(), 1U);
    EXPECT_EQ(HexText(tnq.received[0].data), HexText("0018 00 23 00000004 000a 0000 00000004  0025 0004 00000000"));
    EXPECT_THAT(AnswerAll(), testing::ElementsAre(35, 1, 17));
    EXPECT_TRUE(engine.IsInStep());
}

TEST_F(SimulatedEngine, SaysWhereAPacketWouldGo) {
    // Label 5000 leads through index 1 to NHLFE 11, and tunnel 70 through index 4 to NHLFE 14.
    // Label 5002 has index 3, which no NHLFE shares, so its packets are dropped.
    SendObjects({Ilm(5000, 1),
                 Nhlfe({.nhlfeId = 11, .lspXcIndex = 1, .outIfIndex = 8, .outLabel = 6000, .uiNextHop = 2}),
                 Ilm(5001, 2, fesi::kEgress), Ilm(5002, 3),
                 Object(TLV_FESI_TUNNEL, FESI_OPER_UPDATE, fesi::Tunnel{.tunnelId = 70, .lspXcIndex = 4}),
                 Nhlfe({.nhlfeId = 14, .lspXcIndex = 4, .outIfIndex = 9, .outLabel = 7000, .uiNextHop = 3})});
    const ForwardingTables& tables = engine.tables;
    EXPECT_EQ(tables.ForwardLabel(5000), Forwarding::Sent(8, 2, {6000}));
    EXPECT_EQ(tables.ForwardLabel(5001), Forwarding::Delivered());
    EXPECT_EQ(tables.ForwardLabel(5002), Forwarding::Dropped());
    EXPECT_EQ(tables.ForwardIntoTunnel(70), Forwarding::Sent(9, 3, {7000}));

    // A bypass for NHLFE 11 through tunnel 70. With flags 0x02 it is only held ready; once 0x04 is
    // set too, traffic takes the tunnel's interface and next hop, with the tunnel's label 7000
    // ahead of the bypass's 6001.
    fesi::Nhlfe bypass{
        .nhlfeId = 10, .lspXcIndex = 1, .ucRsvpFlag = 0x02, .tunnelId = 70, .outLabel = 6001, .mainNhlfeId = 11};
    SendObjects({Nhlfe(bypass)});
    EXPECT_EQ(tables.ForwardLabel(5000), Forwarding::Sent(8, 2, {6000}));
    bypass.ucRsvpFlag = 0x06;
    SendObjects({Nhlfe(bypass)});
    EXPECT_EQ(tables.ForwardLabel(5000), Forwarding::Sent(9, 3, {7000, 6001}));

    // Sent twice in one message: the first delete returns traffic to the main NHLFE, and the
    // second finds nothing, which is counted but is no fault.
    const Objects unbind = Object(TLV_FESI_NHLFE, FESI_OPER_DELETE, fesi::NhlfeKey{10, 1});
    SendObjects({unbind, unbind});
    EXPECT_EQ(tables.ForwardLabel(5000), Forwarding::Sent(8, 2, {6000}));
    EXPECT_EQ(tables.nhlfes.deletes, 2U);
    EXPECT_EQ(tables.nhlfes.deletesOfNothing, 1U);
}

TEST_F(SimulatedEngine, SweepsWhatAPassOfItsTableDidNotConfirm) {
    SendObjects({Ilm(5000, 1), Ilm(5001, 2)});
    SendMark(MSG_FESI_BATCH_UPDATE_BEGIN);
    // A P2MP pass that begins and ends inside the point-to-point one neither sweeps that table nor
    // ends its pass.
    SendMark(MSG_FESI_BATCH_UPDATE_BEGIN, FESI_TABLE_P2MP);
    SendMark(MSG_FESI_BATCH_UPDATE_END, FESI_TABLE_P2MP);
    EXPECT_EQ(engine.tables.ilms.size(), 2U);

    SendObjects({Ilm(5000, 1)}, MSG_FESI_BATCH_UPDATE_TABLE);
    // An ordinary update during the pass confirms its object as well, so 5002 survives the end and
    // only 5001 is swept.
    SendObjects({Ilm(5002, 3)});
    SendMark(MSG_FESI_BATCH_UPDATE_END);
    EXPECT_THAT(engine.tables.ilms.All(), testing::ElementsAre(testing::Field(&fesi::Ilm::inLabel, 5000U),
                                                               testing::Field(&fesi::Ilm::inLabel, 5002U)));
    EXPECT_EQ(engine.counts.passes, 1U);
}

// The P2MP table's objects are kept apart from the point-to-point ones, and swept only by a pass of theirs; the
// GMPLS UNI entries go with the point-to-point table.
TEST_F(SimulatedEngine, KeepsTheP2mpObjectsAndGmplsUniEntries) {
    SendObjects({Object(TLV_FESI_P2MP_TUNNEL, FESI_OPER_UPDATE, fesi::P2mpTunnel{.tunnelId = 70}),
                 Object(TLV_FESI_P2MP_ILM, FESI_OPER_UPDATE, fesi::P2mpIlm{.lspXcIndex = 1, .inLabel = 5000}),
                 Object(TLV_FESI_P2MP_NHLFE, FESI_OPER_UPDATE, fesi::P2mpNhlfe{.nhlfeId = 11, .lspXcIndex = 1}),
                 Object(TLV_FESI_P2MP_NHLFE, FESI_OPER_UPDATE, fesi::P2mpNhlfe{.nhlfeId = 12, .lspXcIndex = 1}),
                 Object(TLV_FESI_GMPLS_UNI, FESI_OPER_UPDATE, fesi::GmplsUni{.uiGmplsUniIf = 40, .uiLabel = 7})});
    const ForwardingTables& tables = engine.tables;
    EXPECT_EQ(std::tuple(tables.p2mpTunnels.size(), tables.p2mpIlms.size(), tables.p2mpNhlfes.size(),
                         tables.gmplsUnis.size(), tables.ilms.size()),
              std::tuple(1U, 1U, 2U, 1U, 0U));

    SendMark(MSG_FESI_BATCH_UPDATE_BEGIN);
    SendMark(MSG_FESI_BATCH_UPDATE_END);
    EXPECT_TRUE(tables.gmplsUnis.empty()) << "a point-to-point pass that did not confirm it";
    EXPECT_EQ(tables.p2mpNhlfes.size(), 2U);

    // Leaves the tunnel and NHLFE 11, so that the empty P2MP pass below still has something to
    // sweep.
    SendObjects({Object(TLV_FESI_P2MP_NHLFE, FESI_OPER_DELETE, fesi::NhlfeKey{12, 1, fesi::kXcP2mp}),
                 Object(TLV_FESI_P2MP_ILM, FESI_OPER_DELETE, fesi::IlmKey{1, fesi::kXcP2mp, fesi::kBud, 0, 5000})});
    EXPECT_EQ(std::tuple(tables.p2mpIlms.size(), tables.p2mpNhlfes.size()), std::tuple(0U, 1U));
    SendMark(MSG_FESI_BATCH_UPDATE_BEGIN, FESI_TABLE_P2MP);
    SendMark(MSG_FESI_BATCH_UPDATE_END, FESI_TABLE_P2MP);
    EXPECT_TRUE(tables.P2mpAndGmplsEmpty());
}

TEST_F(SimulatedEngine, ReportsAGapOnceAndIgnoresADuplicate) {
    bus.Duplicate({.to = engine.id});
    SendObjects({Ilm(5000, 1)});
    bus.Drop({.to = engine.id});
    // 5001 is lost as number 2, so 3 and 4 arrive out of step: neither is applied, and the gap is
    // reported just once.
    for (uint32_t label : {5001, 5002, 5003}) SendObjects({Ilm(label, 2)});
    EXPECT_THAT(AnswerAll(), testing::ElementsAre(22, 17));

    // The answer named 5 as the next number, which this update carries, so it is applied. The two
    // updates counted are 5000, once despite its duplicate, and this one.
    SendObjects({Ilm(5004, 3)});
    EXPECT_EQ(engine.tables.ilms.updates, 2U);
    EXPECT_EQ(engine.counts.gaps, 1U);
}

// The lost message had confirmed 5000. Sweeping at the END would delete a live entry, so the
// engine keeps it and reports the gap instead.
TEST_F(SimulatedEngine, APassThatLostItsLastMessageSweepsNothing) {
    SendObjects({Ilm(5000, 1)});
    SendMark(MSG_FESI_BATCH_UPDATE_BEGIN);
    bus.Drop({.to = engine.id});
    SendObjects({Ilm(5000, 1)}, MSG_FESI_BATCH_UPDATE_TABLE);
    SendMark(MSG_FESI_BATCH_UPDATE_END);
    EXPECT_EQ(engine.tables.ilms.size(), 1U);
    EXPECT_THAT(AnswerAll(), testing::ElementsAre(22, 17));
}

TEST_F(SimulatedEngine, TakesAMalformedObjectAsAFault) {
    // An update needs the whole object, and this one carries just a key.
    SendObjects({Object(TLV_FESI_ILM, FESI_OPER_UPDATE, fesi::IlmKey{})});
    EXPECT_EQ(engine.TakeFaults().size(), 1U);
    EXPECT_TRUE(engine.tables.Empty());
}

}  // namespace
