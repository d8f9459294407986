// TNLMI byte by byte, in both directions.
#include "resource/tunnel_agent_codec.h"
#include "store/session.h"
#include "tests/resource/server_fixture.h"

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

// An extension of 24 bytes: type 0001, length 0014 (20), then 8 zero bytes, a four-byte family and
// 8 more zero bytes. "00*8" stands for eight bytes of 00. kIpv6 differs in the family alone, so a
// test that mixes the two checks nothing but the family.
const std::string kIpv4 = " 0001 0014 00*8 00000001 00*8 ";
const std::string kIpv6 = " 0001 0014 00*8 00000002 00*8 ";
// Behind the bandwidth of a plain tunnel whose interface is down.
const std::string kPlainTail = " 0026 0004 00*4  0025 0004 00*4  002c 0004 02 00*3  002e 0008 00000077 00*4 ";

// The rest of a header, from its class on.
std::string Control(const char* classId, const std::string& extension = "") {
    // Yields 12 bytes without an extension and sets the flag 0001 if one follows. The length at
    // the front of a message is written by hand and has to count these: 8 + 12 = 0x14 for a bare
    // message, and 24 more for kIpv4 make 0x2c. A changed extension therefore needs a changed
    // length in each literal that uses it.
    return classId + std::string(" 0000 00000014 0000 ") + (extension.empty() ? "0000" : "0001") + extension;
}

// The third byte is 00 in a request and 80 in an answer, and an answer repeats the type and the
// number of its request. The numbers from 0x41 on are the server's own and are picked apart from
// the master's, which start at 1.
const std::string kCollect = "0014 00 03 00000041" + Control("0001");
const std::string kSmoothP2p = "002c 00 08 00000042" + Control("0003", kIpv4);
const std::string kSmoothP2mp = "002c 00 08 00000043" + Control("0004", kIpv4);
// The outer TLV has 0x20 bytes: 8 of its own, up to and including 00000063, then a nested family
// TLV of 24. The byte 08 is the offset at which the nested one starts. The family named here is
// that of kIpv6.
const std::string kNotice =
    "0038 00 16 00000044" + Control("0001") + "0006 0020 0003 07 08 00000063  0005 0014 00*8 00000002 00*8";

// Plays the tunnel agent's end of the connection. A test puts tunnels into the store, has them
// queued for sending or encodes them directly, and compares the bytes; what the server says goes
// in through Tell and shows in the answers and in the peer's state. Updates flow without the
// collect handshake, so a test sends that only when it is about it.
class Tnlmi : public ServerFixture {
protected:
    Tnlmi() : ServerFixture(cfgi::kTnlm, Interface::Tnlmi) {}

    // The first has FtId 1.
    TNQ_TUNNEL_CB_S& Tunnel(uint16_t id, uint16_t type = TNQ_TNNL_TYPE_P2P) {
        // The values set here come back in the expected bytes: 0x77 in TLV 002e, the metric 10 as
        // 0000000a and the MTU 1500 as 000005dc. Changing one breaks the literals of many tests.
        TNQ_TUNNEL_CB_S& tunnel = AddTunnel(id, type);
        tunnel.TnlIfIndex = 0x77;
        tunnel.TnnlMtu = 1500;
        tunnel.MetricCost = 10;
        return tunnel;
    }

    void AddLeaves(TNQ_TUNNEL_CB_S& tunnel, uint32_t count) {
        // The node numbers start again at 1 for each tunnel, so the first leaf encoded is 00000001
        // whichever tunnel it belongs to.
        for (uint32_t n = 1; n <= count; ++n) {
            auto& leaf = leaves.emplace_back();
            leaf.key = {NodeRole::Egress, n};
            tunnel.P2mpLeafList.PushBack(leaf);
        }
    }

    // Encodes the TLV alone, with no message header and nothing sent. It is not free of effects:
    // encoding also writes to the tunnel's log, which the tests of the log rely on.
    std::string Encoded(TNQ_TUNNEL_CB_S& tunnel) {
        return Line(sim::Compose([&](TlvWriter& out) { TNQ_EncodeTlvSmoothTnlm(out, tunnel, ctx); }));
    }

    TNQ_COMP_INFO_S& peer = ctx.peers.tnlm;
    // A deque leaves its elements where they are when it grows at the end, so a leaf that was
    // handed to a tunnel's list keeps its address while further ones are added. A vector would
    // move them.
    std::deque<TunnelLeaf> leaves;
};

// Follows the handshake step by step: collect, its answer with the master's begin (04), the data
// (05) and the end (06), numbered 1 to 3. Each step waits for the answer to the one before. An
// answer with the wrong number, 9 for 1, or with the wrong class does not count, and after the
// last one a minute passes without a repetition.
TEST_F(Tnlmi, TheProducerAnnouncesItself) {
    Tell(kCollect);
    EXPECT_EQ(Heard(), Messages({"0014 80 03 00000041" + Control("0001"),
                                 "001c 00 04 00000001" + Control("0001") + "000b 0004 00000001"}));
    Tell("0014 80 04 00000009" + Control("0001"));
    Tell("0014 80 04 00000001" + Control("0002"));
    EXPECT_THAT(Heard(), IsEmpty()) << "neither answers the begin";
    Tell("0014 80 04 00000001" + Control("0001"));
    EXPECT_EQ(Heard(), Messages({"004c 00 05 00000002" + Control("0001") + "0009 0018 00*8 00000001 00*8 0001 0000" +
                                 "0009 0018 00*8 00000002 00*8 0001 0000"}));
    Tell("0014 80 05 00000002" + Control("0001"));
    EXPECT_EQ(Heard(), Messages({"001c 00 06 00000003" + Control("0001") + "000b 0004 00000001"}));
    Tell("0014 80 06 00000003" + Control("0001"));
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty());
}

// Both classes have used number 1 for their update, so after 30 seconds each sends its own
// keep-alive with number 2. With one count for both, one of them would have number 3 or more.
TEST_F(Tnlmi, EachClassKeepsItsOwnNumbersAlive) {
    TNQ_ReliableSendTnlmUpdateTnl(Tunnel(7), ctx);
    TNQ_ReliableSendTnlmUpdateTnl(Tunnel(8, TNQ_TNNL_TYPE_P2MP), ctx);
    Heard();
    Advance(30s);
    EXPECT_EQ(Heard(), Messages({"0030 00 07 00000002 0003 0000 00000002 0000 0001" + kIpv4 + "0011 0000",
                                 "0030 00 07 00000002 0004 0000 00000002 0000 0001" + kIpv4 + "0011 0000"}));
}

// What is queued is encoded only when it is sent: the working LSP is set after the update was
// asked for and still appears. The delete of FtId 2 replaces the update queued for it, so just one
// update and one delete share the first message. The IPv6 tunnel needs a message of its own, as
// the header names one family, but it takes the next number, 2, of the same class.
TEST_F(Tnlmi, UpdatesAndDeletesShareAMessageWithinAFamily) {
    auto& tunnel = Tunnel(7);
    auto& gone = Tunnel(8);
    auto& ipv6 = Tunnel(9, TNQ_TNNL_TYPE_IPV6);
    auto& lsp = AddLsp(P2pKeyOf(7), NodeRole::Ingress);
    // Bitmap 0x05 picks the first and the third value, and 2000 is left out. Each is multiplied by
    // 1000 in 64 bits: 1000 becomes 0xf4240 and 0xFFFFFFFF becomes 0x3e7fffffc18, which 32 bits
    // could not hold.
    lsp.bandwidth = {.ucBwBitmap = 0x05, .auiBwStart = {1000, 2000, 0xFFFFFFFF}};
    for (auto* each : {&tunnel, &gone}) TNQ_ReliableSendTnlmUpdateTnl(*each, ctx);
    TNQ_ReliableSendTnlmDeleteTnl(gone, ctx);
    TNQ_ReliableSendTnlmUpdateTnl(ipv6, ctx);
    tunnel.WorkingLspXcIndex = lsp.LspXcIndex;

    EXPECT_EQ(Heard(),
              Messages({
                  "0098 00 07 0000000a 0003 0000 00000001 0000 0001" + kIpv4 +
                      "000c 0058 00000001 00000007 03 01 02 20 1c 00 0001 0000000a 000005dc 09090909"
                      "  000f 0014 00000005 00000000000f4240 000003e7fffffc18" +
                      kPlainTail + "000e 000c 00000002 00000000 03 000000",
                  "007c 00 07 0000000a 0003 0000 00000002 0000 0001" + kIpv6 +
                      "000c 004c 00000003 00000009 35 01 02 20 28 00 0001 0000000a 000005dc 200109 00*13" + kPlainTail,
              }));
}

// Both incarnations have tunnel id 7 but get FtId 1 and 2. The second delete must not take the
// place of the first in the queue, or the agent would keep FtId 1 for good. Both control blocks
// are gone by the time the message is built.
TEST_F(Tnlmi, TheDeletesOfTwoIncarnationsAreBothSent) {
    for (int incarnation = 0; incarnation < 2; ++incarnation) {
        TNQ_TUNNEL_CB_S* tunnel = &Tunnel(7);
        TNQ_ReliableSendTnlmDeleteTnl(*tunnel, ctx);
        TNQ_DeleteTunnelCb(tunnel, ctx);
    }
    EXPECT_THAT(Heard(),
                ElementsAre(EndsWith(Line("000e 000c 00000001 00*4 03 00*3  000e 000c 00000002 00*4 03 00*3"))));
}

TEST_F(Tnlmi, StatusAndKindAreDerived) {
    auto& tunnel = Tunnel(7);
    const TnnlEntry plain = tunnel;
    // From the type to the constant behind the bypass kind, and the interface's state.
    const auto told = [&](auto change) {
        // Each case starts from a tunnel that is up with its interface up, and the copy back from
        // plain afterwards undoes the change, so that cases do not add up. The slice at 12 skips
        // the TLV's header, FtId and tunnel id. The byte 16 from the end is the interface's state,
        // which holds only while 002e is the last TLV.
        tunnel.TunnelStatus = TunnelState::Up;
        tunnel.TunnelProtState = 1;
        change();
        const auto bytes = Hex(Encoded(tunnel));
        static_cast<TnnlEntry&>(tunnel) = plain;
        return Line(Slice(bytes, 12, 8)) + " " + Line(Slice(bytes, bytes.size() - 16, 1));
    };
    EXPECT_EQ(told([] {}), Line("03 01 01 20 1c 00 0001 01"));
    // A degraded tunnel is told as down in both places, 02 and 02, though its status and its
    // interface are still up in the store.
    EXPECT_EQ(told([&] { tunnel.isDegradedDown = 1; }), Line("03 01 02 20 1c 00 0001 02"));
    EXPECT_EQ(told([&] { tunnel.TunnelFlag = TNQ_TUNNEL_FLAG_SPLIT; }), Line("03 01 01 20 1c 01 0001 01"));
    // The added bits change the bypass kind to 03, while the type told in the first byte stays 03
    // as for a plain tunnel.
    EXPECT_EQ(told([&] { tunnel.TnnlType |= 0x50; }), Line("03 01 01 20 1c 03 0001 01"));
    EXPECT_EQ(told([&] { tunnel.TunnelFlag = TNQ_TUNNEL_FLAG_ORIGINAL | TNQ_TUNNEL_FLAG_SHUT_DOWN; }),
              Line("03 01 02 20 1c 00 0001 02"));

    // The TLVs 0041 and 0046 come behind 002e, where a plain tunnel ends. The copy back has taken
    // the status from Up again, so the interface is told as down although TunnelProtState is 1,
    // and the log holds what was told and not the field.
    tunnel.TnnlType |= TNQ_TNNL_TYPE_SRTE;
    tunnel.TunnelProtState = 1;
    tunnel.PriLspBfdMode = TNQ_BFD_MODE_SUBSCRIBE;
    tunnel.ColorEnable = 1;
    tunnel.Color = 0xC0;
    EXPECT_THAT(Encoded(tunnel), EndsWith(Line("002c 0004 02 00*3  002e 0008 00000077 00*4"
                                               "  0041 0004 94 00*3  0046 0004 000000c0")));
    EXPECT_EQ(tunnel.TnlmLogList.Last()->ifState, tnlmi::kDown);
}

// The tunnel's log keeps the states that the updates carried, and a new record only when one of them changes.
TEST_F(Tnlmi, TheTunnelsLogHoldsTheStatesSent) {
    auto& tunnel = Tunnel(7);
    tunnel.TunnelStatus = TunnelState::Up;
    // Encodes twice on purpose: six encodings in all must leave three records, as the second of
    // each pair changes neither state.
    const auto sent = [&](uint8_t interfaceState, uint8_t degraded) {
        tunnel.TunnelProtState = interfaceState;
        tunnel.isDegradedDown = degraded;
        Encoded(tunnel);
        Encoded(tunnel);
    };
    sent(0, 0);  // The interface is down: sent down, as 2.
    sent(1, 1);  // Degraded: the interface is sent down although it is up.
    sent(1, 0);
    std::vector<std::pair<uint8_t, uint8_t>> states;
    for (const auto& record : tunnel.TnlmLogList) states.emplace_back(record.operState, record.ifState);
    EXPECT_THAT(states, ElementsAre(std::pair{tnlmi::kUp, tnlmi::kDown}, std::pair{tnlmi::kDown, tnlmi::kDown},
                                    std::pair{tnlmi::kUp, tnlmi::kUp}));
}

// While the ring has no bandwidth, the LSP's own counts: bitmap 2 and 1 * 1000 = 0x3e8. Once
// RingBwCt0 is 2 it takes over with bitmap 1 and 2 * 1000 = 0x7d0; the two are not added.
TEST_F(Tnlmi, ARingsBandwidthStandsInForTheLsps) {
    auto& tunnel = Tunnel(7);
    auto& lsp = AddLsp(P2pKeyOf(7), NodeRole::Ingress);
    lsp.bandwidth = {.ucBwBitmap = 0x02, .auiBwStart = {0, 1}};
    tunnel.WorkingLspXcIndex = lsp.LspXcIndex;
    TNQ_LSP_RING_INFO_S ring{};
    lsp.RingInfo = &ring;
    EXPECT_THAT(Encoded(tunnel), HasSubstr(Line("000f 000c 00000002 00000000000003e8")));
    ring.RingBwCt0 = 2;
    EXPECT_THAT(Encoded(tunnel), HasSubstr(Line("000f 000c 00000001 00000000000007d0")));
    // The ring is a local that ends before the fixture does, so the LSP must not be left pointing
    // at it.
    lsp.RingInfo = nullptr;
}

// A tunnel that is kept back is no error: the caller gets TNQ_OK and the agent hears nothing. The
// GMPLS one is a local outside the store, so it must not stay in a queue after the call.
TEST_F(Tnlmi, GmplsAndAutomaticBypassTunnelsAreKeptBack) {
    auto& bypass = Tunnel(0, TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_AUTO_BYPASS);
    TNQ_TUNNEL_CB_S gmpls{};
    gmpls.TnnlType = TNQ_TNNL_TYPE_GMPLS;
    for (auto* tunnel : {&bypass, &gmpls}) {
        EXPECT_EQ(TNQ_ReliableSendTnlmDownloadTnl(*tunnel, TnlmDownload::Update, ctx), TNQ_OK);
    }
    EXPECT_THAT(Heard(), IsEmpty());

    // The performance line is written only with this flag set. EndsWith leaves the start of the
    // line, in front of the closing bracket, out of the comparison.
    ctx.config.TnqPerfFlag = true;
    TNQ_ReliableSendTnlmDownloadTnl(Tunnel(7), TnlmDownload::Delete, ctx);
    EXPECT_THAT(Master().Reports().syslog.at(0).text,
                EndsWith("]:perf-test [ TNQ-0x00000100]TNQ send update tunnel message to tnlm: ucTunnelStatus: 2, "
                         "IngressAddr: 0x1010101, EgressAddr: 0x9090909, TunnelID: 7"));
}

// An egress P2MP LSP has no tunnel here, so its session is told in the tunnel's TLV, with 0 for
// the tunnel index. The nested 002a lies within the 0x24 bytes: 20 + 16 = 36. Asking twice before
// anything is sent gives one message.
TEST_F(Tnlmi, AP2mpSessionIsToldAsATunnel) {
    auto& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 7), NodeRole::Egress);
    TNQ_ProcSessionCbWhenCreateLsp(lsp, ctx);
    const std::string session =
        "000d 0024 00000001 00000000 20 02 01 00 00000000 000005dc  002a 000c 09090909 0000 0007 01010101";
    for (int twice = 0; twice < 2; ++twice) TNQ_ReliableSendTnlmDownloadTnlByLsp(lsp, TnlmDownload::Update, ctx);
    EXPECT_EQ(Heard(), Messages({"0054 00 07 0000000a 0004 0000 00000001 0000 0001" + kIpv4 + session}));

    lsp.LspState = TNQ_LSP_UP;
    Tell(kSmoothP2mp);
    Tell("002c 80 09 00000001" + Control("0004", kIpv4));
    EXPECT_THAT(Heard(), testing::Contains(Line("0054 00 0a 0000000a 0004 0000 00000001 0000 0001" + kIpv4 + session)));

    // The pass in between sent its data as type 0a with number 1 from a count of its own, so this
    // delete follows the update of type 07 with number 2.
    TNQ_ReliableSendTnlmDownloadTnlByLsp(lsp, TnlmDownload::Delete, ctx);
    EXPECT_EQ(Heard(), Messages({"003c 00 07 0000000a 0004 0000 00000002 0000 0001" + kIpv4 +
                                 "000e 000c 00000001 00000000 20 000000"}));
}

// The queue does not keep the control block alive. The tunnel is looked up again on sending, and
// if it is gone the update is dropped with an error in the log, even though a session was added
// under the same key.
TEST_F(Tnlmi, AQueuedUpdateOutlivesItsP2mpTunnel) {
    TNQ_TUNNEL_CB_S* tunnel = &Tunnel(7, TNQ_TNNL_TYPE_P2MP);
    TNQ_AddSessionCb(tunnel->TunnelKey, ctx);
    TNQ_ReliableSendTnlmUpdateTnl(*tunnel, ctx);
    TNQ_DeleteTunnelCb(tunnel, ctx);
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_THAT(LastErrorText(), HasSubstr("Can not find the tunnel("));
}

// 300 leaves take 8 + 300 * 12 = 3608 = 0x0e18 bytes. 5470 leaves take 65648, which cut to 16 bits
// would be 112 and would seem to fit, so the size has to be checked before it is narrowed. A
// tunnel that is too large must not stop the pass for those after it.
TEST_F(Tnlmi, LeavesAreCountedInFullAndATunnelTooLargeIsPassedOver) {
    auto& large = Tunnel(1, TNQ_TNNL_TYPE_P2MP);
    AddLeaves(large, 300);
    AddLeaves(Tunnel(2, TNQ_TNNL_TYPE_P2MP), 5470);  // its length is small again if cut to 16 bits
    AddLeaves(Tunnel(3, TNQ_TNNL_TYPE_P2MP), 1);
    EXPECT_THAT(Encoded(large), HasSubstr(Line("0010 0e18 012c 012c 08 000000  00 04 0c 00 00000001 00000001")));

    Tell(kSmoothP2mp);
    Heard();
    Tell("002c 80 09 00000001" + Control("0004", kIpv4));
    const auto heard = Heard();
    ASSERT_THAT(heard, SizeIs(3));
    // The third tunnel's message has number 2: the one passed over used no number, so the server
    // sees no gap. The first of the three messages is the 300-leaf tunnel and the last is the end
    // of the pass.
    EXPECT_EQ(heard[1], Line("006c 00 0a 0000000a 0004 0000 00000002 0000 0001" + kIpv4 +
                             "000d 003c 00000003 00000003 20 01 02 00 00000000 000005dc"
                             "  0010 0014 0001 0001 08 000000  00 04 0c 00 00000001 00000001"
                             "  002a 000c 09090909 0000 0003 01010101"));
    EXPECT_THAT(LastErrorText(), HasSubstr("The buffer is not enough for the tunnel("));
}

// Of four tunnels only number 7 is told: 8 has another class, 9 another family, and the automatic
// bypass is kept back. The order is answer, begin, and only after the begin is answered the data
// and the end. Begin and end share a count, 1 and 2 here.
TEST_F(Tnlmi, APassTellsTheTunnelsOfItsClassAndFamily) {
    Tunnel(7);
    Tunnel(8, TNQ_TNNL_TYPE_P2MP);
    Tunnel(9, TNQ_TNNL_TYPE_IPV6);
    Tunnel(0, TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_AUTO_BYPASS);

    Tell(kSmoothP2p);
    EXPECT_EQ(Heard(),
              Messages({"0034 80 08 00000042" + Control("0003", kIpv4) + "0003 0004 0001 0000",
                        "003c 00 09 00000001" + Control("0003", kIpv4) + "000b 0004 00000001  0003 0004 0001 0000"}));
    Tell("002c 80 09 00000001" + Control("0003", kIpv4));
    EXPECT_EQ(Heard(), Messages({"0070 00 0a 0000000a 0003 0000 00000001 0000 0001" + kIpv4 +
                                     "000c 0040 00000001 00000007 03 01 02 20 1c 00 0001 0000000a 000005dc 09090909" +
                                     kPlainTail,
                                 "0044 00 0b 00000002" + Control("0003", kIpv4) +
                                     "000b 0004 00000001  0003 0004 0001 0000  0007 0004 00000001"}));
    Tell("002c 80 0b 00000002" + Control("0003", kIpv4));
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);

    // The second pass is a verification for the other family. Its begin continues the count with
    // 3, and the value in 000b rises to 2 with the pass.
    Tell("002c 00 17 00000045" + Control("0003", kIpv6));
    EXPECT_EQ(Heard(),
              Messages({"002c 80 17 00000045" + Control("0003", kIpv6),
                        "003c 00 09 00000003" + Control("0003", kIpv6) + "000b 0004 00000002  0003 0004 0001 0000"}));
    Tell("002c 80 09 00000003" + Control("0003", kIpv6));
    EXPECT_THAT(Heard(), ElementsAre(HasSubstr(Line("000c 004c 00000003")), EndsWith(Line("0007 0004 00000002"))));
}

// A smoothing under way is not replaced. The verification of class 0003 is answered but brings no
// begin of its own. Of two equal requests of class 0005 the first is answered with 0002 behind the
// class and the repeated one with 0000.
TEST_F(Tnlmi, VerificationsGiveWayToSmoothing) {
    Tell(kSmoothP2p);
    Heard();
    Tell("002c 00 17 00000045" + Control("0003", kIpv4));
    for (int twice = 0; twice < 2; ++twice) Tell("002c 00 17 00000046" + Control("0005", kIpv4));
    EXPECT_EQ(Heard(), Messages({"002c 80 17 00000045" + Control("0003", kIpv4),
                                 "002c 80 17 00000046 0005 0002 00000014 0000 0001" + kIpv4,
                                 "002c 80 17 00000046" + Control("0005", kIpv4)}));
    EXPECT_EQ(peer.ucProcState, SmoothReason::Smooth);

    // The 0001 behind the class marks the answer as a refusal. The number matches, yet no data
    // follow and the pass stays at its start.
    Tell("002c 80 09 00000001 0003 0001 00000014 0000 0001" + kIpv4);
    EXPECT_THAT(Heard(), IsEmpty()) << "the begin was refused";
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_START);
}

// The two classes are verified one after the other but make one record in the log. The P2P begin
// sets the mark, the P2P end leaves it, and only the P2MP end clears it and moves from slot 0 to
// slot 1. The count of begins and ends runs on across the classes, so the P2MP begin has number 3.
TEST_F(Tnlmi, AVerificationIsLoggedFromTheP2pBeginToTheP2mpEnd) {
    Tell("002c 00 17 00000045" + Control("0003", kIpv4));
    Tell("002c 80 09 00000001" + Control("0003", kIpv4));
    Tell("002c 80 0b 00000002" + Control("0003", kIpv4));
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_TRUE(peer.ucVeriBeginMarked);
    EXPECT_EQ(peer.ucVeriSlot, 0);

    Tell("002c 00 17 00000046" + Control("0004", kIpv4));
    Tell("002c 80 09 00000003" + Control("0004", kIpv4));
    Tell("002c 80 0b 00000004" + Control("0004", kIpv4));
    EXPECT_FALSE(peer.ucVeriBeginMarked);
    EXPECT_EQ(peer.ucVeriSlot, 1);
}

// Both messages arrive in one delivery, so the new request is handled before the data of the first
// pass go out. Those data are dropped, since the new pass will tell them. The P2MP state is
// separate from ucSmoothState.
TEST_F(Tnlmi, ANewRequestCancelsTheDataOfAP2mpPass) {
    Tunnel(7, TNQ_TNNL_TYPE_P2MP);
    Tell(kSmoothP2mp);
    Heard();
    Tell("002c 80 09 00000001" + Control("0004", kIpv4) + kSmoothP2mp);
    EXPECT_THAT(Heard(), SizeIs(2)) << "the answer and a new begin";
    EXPECT_EQ(peer.ucP2mpSmoothState, ACTIVE_SMOOTH_STATE_START);
}

TEST_F(Tnlmi, MisorderEndsThePassAndIsAnsweredWithTheNextNumber) {
    TNQ_ReliableSendTnlmUpdateTnl(Tunnel(7), ctx);
    Tell(kSmoothP2p);
    Heard();
    // Each of these breaks one rule, and the lengths are otherwise consistent, so a notice is
    // turned down for that reason alone. None may be answered or end the pass. The last claims
    // 0x14 bytes for an extension of which none follow.
    for (const std::string& bad : {
             "0020 00 16 00000044" + Control("0003") + "0006 0008 0003 07 08 00000063",            // not a producer's
             "0021 00 16 00000044" + Control("0001") + "0006 0008 0003 07 08 00000063 00",         // a byte too many
             "0024 00 16 00000044" + Control("0001") + "0006 000c 0003 07 f0 00000063 0005 0000",  // nested outside
             "0024 00 16 00000044" + Control("0001") + "0006 000c 0003 07 08 00000063 0005 0000",  // without a family
             "0024 00 16 00000044" + Control("0001") + "0006 000c 0003 07 08 00000063 0004 0000",
             "0018 00 08 00000044" + Control("0003") + "0001 0014",
         }) {
        Tell(bad);
        EXPECT_THAT(Heard(), IsEmpty()) << bad;
    }
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_START);

    // The answers name the next number that will be used: 2 for type 07, as the update took number
    // 1, and 1 for type 0a, as no data of a pass were sent. The count belongs to the class, so
    // asking for the IPv6 family gives 2 as well. The second notice has no nested family and is
    // answered with that of kIpv4.
    Tell(kNotice);
    Tell("001b 00 16 00000047" + Control("0001") + "0006 0003 0003 0a");
    EXPECT_EQ(
        Heard(),
        Messages(
            {"0038 80 16 00000044" + Control("0003") + "0006 0020 0003 07 08 00000002  0005 0014 00*8 00000002 00*8",
             "0038 80 16 00000047" + Control("0003") + "0006 0020 0003 0a 08 00000001  0005 0014 00*8 00000001 00*8"}));
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    Advance(10s);
    EXPECT_THAT(Heard(), IsEmpty()) << "the begin is not repeated";
}

TEST_F(Tnlmi, AMessageThatIsCutShortChangesNothing) {
    // Some of the messages leave both smoothing states as they are, so the channel's counts of
    // answers and entries are compared too.
    const auto state = [&] {
        return std::tuple(peer.ucSmoothState, peer.ucProcState, QWIXT_GetInstanceInfo(peer.channel).verifiedAnswers,
                          QWIXT_GetInstanceInfo(peer.channel).acceptedEntries);
    };
    // The order matters: each message is also sent whole, and that brings the master to the point
    // where the next one is valid. The handshake uses numbers 1 to 3, so the begin and the end of
    // the pass are 4 and 5. The whole message must change the state, or the check on the cut ones
    // would prove nothing.
    for (const std::string& hex : {
             kCollect,
             "0014 80 04 00000001" + Control("0001"),
             "0014 80 05 00000002" + Control("0001"),
             "0014 80 06 00000003" + Control("0001"),
             kSmoothP2p,
             "002c 80 09 00000004" + Control("0003", kIpv4),
             "002c 80 0b 00000005" + Control("0003", kIpv4),
             "002c 00 17 00000045" + Control("0003", kIpv4),
             kNotice,
         }) {
        const auto before = state();
        for (const auto& cut : Truncations(Hex(hex))) Tell(cut);
        EXPECT_EQ(state(), before) << hex;
        EXPECT_THAT(LastErrorText(), HasSubstr("Tnlmi msg len error"));
        Tell(hex);
        EXPECT_NE(state(), before) << hex;
    }
}

}  // namespace
