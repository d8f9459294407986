// TEBWI byte by byte, in both directions.
#include "resource/bandwidth_codec.h"
#include "tests/resource/server_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

namespace {

// LSP 9 of tunnel 7, on interface 12 with label 100, asks for class types 0 and 2.
const std::string kKey = "000d 0014 0007 0009 09090909 01010101 01010101 00000000";
const std::string kSegment = "0000000c 0a000002 00000064";
// The word 5 has bits 0 and 2 set, so two values follow, 1000 and 3000. The 2000 that Segment()
// stores for class type 1 is left out because bit 1 is clear.
const std::string kBandwidth = "000c 0010 00000005 000003e8 00000bb8 00000000";
// These 72 bytes match the fields that Segment() sets. The sender puts a 4-byte number in front,
// which makes the entry's length 004c, or 76.
const std::string kRequest = "12 03 02 00" + kSegment + "000000a1 000000a2 000000a3" + kKey + kBandwidth;

// A head is 12 bytes: the length of the whole message, 00 for a request or 80 for an answer, the
// type, the number and four more bytes.
const std::string kSmoothRequest = "000c 00 06 00000051 00000000";
const std::string kVerifyRequest = "000c 00 0c 00000052 00000000";
// Registration takes number 1, so this answers a begin that is the first request after it, and
// kEndAnswer fits an end that comes directly next. A test that sends other requests in between
// needs other numbers.
const std::string kBeginAnswer = "0014 80 07 00000002 00000000  0007 0004 00000000";
const std::string kEndAnswer = "0018 80 09 00000003 00000000  000a 0008 00000000 00000002";
const std::string kNotice = "0018 00 0b 00000053 00000000  000b 0008 0000 0004 00000011";

class TebwiUnregistered : public ServerFixture {
protected:
    TebwiUnregistered() : ServerFixture(cfgi::kResm, Interface::Tebwi) {}

    TNQ_OUT_SEGMENT_CB_S& Segment(const TNQ_LSP_KEY_S& key = P2pKeyOf(7, 9)) {
        TNQ_LSP_CB_S& lsp = AddLsp(key, NodeRole::Ingress);
        lsp.bandwidth = {ResvStyle::SharedExplicit, 3, 2, 0x05, {1000, 2000, 3000}, 0xA1, 0xA2, 0xA3};
        return AddOutSeg(lsp, 12);
    }

    uint32_t Awaited() const { return QWIXT_GetInstanceInfo(peer.channel).awaitedEntries; }

    TNQ_COMP_INFO_S& peer = ctx.peers.resm;
};

class Tebwi : public TebwiUnregistered {
protected:
    // Answers the registration request, number 1, and discards what was sent so far, so a test's
    // first request is number 2.
    Tebwi() {
        Tell("000c 80 01 00000001 00000000");
        Heard();
    }

    // Puts the segment by hand into the state in which a check's answer is taken, then queues the
    // check. Nothing is read here, so the caller can still fetch the request and its number with
    // Heard().
    TNQ_OUT_SEGMENT_CB_S& Checking(const TNQ_LSP_KEY_S& key = P2pKeyOf(7, 9)) {
        TNQ_OUT_SEGMENT_CB_S& outSeg = Segment(key);
        outSeg.SegmentState = TNQ_OUT_SEG_STATUS_WAIT_BW;
        outSeg.BwState = TNQ_OUT_BW_STATUS_CHECKING;
        TNQ_ReliableSendBWCheckMsg(outSeg, ctx);
        return outSeg;
    }
};

TEST_F(TebwiUnregistered, OnlyTheRightAnswerOfTwelveBytesRegisters) {
    EXPECT_EQ(Heard(), Messages({"000c 00 01 00000001 00000000"}));
    // Before registration the send reports TNQ_OK although nothing goes out; the count in
    // sendsBeforeRegistration is the trace it leaves.
    EXPECT_EQ(TNQ_ReliableSendBWReserveMsg(Segment(), ctx), TNQ_OK);
    Tell(kSmoothRequest);
    Tell("000c 80 01 00000002 00000000");
    for (const auto& cut : Truncations(Hex("000c 80 01 00000001 00000000"))) Tell(cut);
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(ctx.bandwidth.sendsBeforeRegistration, 1U);
    EXPECT_EQ(peer.commState, CommState::TNQ_COMP_STATE_REGISTERING);

    Advance(5s);
    EXPECT_EQ(Heard(), Messages({"000c 00 01 00000001 00000000"}));
    // What comes in one piece with the answer is already heard.
    Tell("000c 80 01 00000001 00000000" + kSmoothRequest);
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_START);
}

TEST_F(TebwiUnregistered, ALongerAnswerDoesNotRegister) {
    Tell("0010 80 01 00000001 00000000 00000000");
    EXPECT_EQ(peer.commState, CommState::TNQ_COMP_STATE_REGISTERING);
    EXPECT_EQ(peer.counters.decodeErrors, 1U);
}

TEST_F(Tebwi, RequestsShareMessagesByType) {
    auto& p2p = Segment();
    auto& p2mp = Segment(LspKeyOf(LspKeyType::P2mp, 7, 9));
    p2mp.DetourFlag = TNQ_DETOUR_FLAG_DETOUR;
    p2mp.IncludeAny = 0xB2;
    TNQ_ReliableSendBWCheckMsg(p2p, ctx);
    TNQ_ReliableSendBWReserveMsg(p2p, ctx);
    TNQ_ReliableSendBWReserveMsg(p2mp, ctx);
    // The first entry of a message repeats the message number, and the one that joins it carries
    // 0. The P2MP entry is 72 bytes, not 76, because its key is 4 bytes shorter. As a detour it
    // sends its own IncludeAny between two zeros instead of the values a1 to a3.
    EXPECT_EQ(Heard(), Messages({
                           "005c 00 03 00000002 00000000  0003 004c 00000002" + kRequest,
                           "00a8 00 02 00000003 00000000  0001 004c 00000003" + kRequest +
                               "0001 0048 00000000 12 03 02 00" + kSegment + "00000000 000000b2 00000000" +
                               "000e 0010 0007 0009 09090909 01010101 01010101" + kBandwidth,
                       }));

    TNQ_ReliableSendBWReleaseMsg(p2p, ctx);
    TNQ_ReliableSendBWReleaseMsg(p2mp, ctx);
    // Releases are numbered apart from requests and start at 1. Both entries are 40 bytes long, so
    // the shorter P2MP key is followed by four zero bytes.
    EXPECT_EQ(Heard(),
              Messages({"0064 00 04 00000001 00000000  0005 0028 12 000000" + kSegment + kKey + "0005 0028 12 000000" +
                        kSegment + "000e 0010 0007 0009 09090909 01010101 01010101 00000000"}));
    EXPECT_EQ(Awaited(), 1U) << "the releases have withdrawn the reservations, and left the check";
}

TEST_F(Tebwi, StaticLspsAndRingsHaveTheirOwnKeys) {
    // Of these two updates the first yields no message. The static LSP's goes out as type 02, with
    // eight zero bytes where the bandwidth would stand.
    TNQ_ReliableSendBWUpdateMsg(Segment(), ctx);
    TNQ_ReliableSendBWUpdateMsg(Segment(MakeBiStaticLspKey(0x31, SlspDirection{3})), ctx);
    EXPECT_EQ(Heard(), Messages({"0048 00 02 00000002 00000000  0001 0038 00000002 12 03 02 00" + kSegment +
                                 "000000a1 000000a2 000000a3  0014 0008 00000031 02 000000  000c 0008 00*8"}));

    // The two keys of an answer are enough to build a release. No LSP has been added for this one,
    // and the entry's first byte is 00 instead of 12.
    TNQ_ReliableSendBWReleaseMsg(
        BandwidthAnswer{.outSegKey = {100, 12, 0x0A000002}, .lspKey = MakeStaticCrLspKey(0x32)}, ctx);
    EXPECT_EQ(Heard(), Messages({"0038 00 04 00000001 00000000  0005 0028 00 000000" + kSegment +
                                 "000f 0008 00000032 00*4  00*12"}));

    TNQ_ReliableSendRingBwMsg({5, TNQ_RING_DIRECTION_EAST}, 12, 1000, tebwi::kOperReserve, ctx);
    // An invalid interface index yields no message, which leaves two for the three calls.
    TNQ_ReliableSendRingBwMsg({5, TNQ_RING_DIRECTION_WEST}, TNQ_INVALID_IFINDEX, 1000, tebwi::kOperReserve, ctx);
    TNQ_ReliableSendRingBwMsg({5, TNQ_RING_DIRECTION_WEST}, 13, 1000, tebwi::kOperRelease, ctx);
    EXPECT_EQ(Heard(),
              Messages({
                  "004c 00 02 00000003 00000000  0001 003c 00000003 0a 07 00 00 0000000c 00000000 ffffffff 00*12"
                  "  0015 0008 00000005 01 000000  000c 000c 00000001 000003e8 00000000",
                  "002c 00 04 00000002 00000000  0005 001c 0a 000000 0000000d 00000000 ffffffff"
                  "  0015 0008 00000005 02 000000",
              }));
}

TEST_F(Tebwi, AStaticLspsNewReservationDoesNotOvertakeItsRelease) {
    auto& outSeg = Segment(MakeStaticCrLspKey(0x32));
    outSeg.lsp->LspType |= TNQ_LSP_TYPE_P2P;
    TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
    TNQ_ReliableSendBWReleaseMsg(outSeg, ctx);
    TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
    // The release cancels the first reservation while it is still queued. If the second went out
    // in front of the release, the peer would drop what had just been asked for.
    EXPECT_THAT(Heard(), ElementsAre(StartsWith(Line("0038 00 04")), StartsWith(Line("0048 00 02"))));
}

TEST_F(Tebwi, AnUpdateIsARequestOfItsOwnType) {
    const auto& outSeg = Segment();
    const tebwi::LspEntry update{{tebwi::Kind::P2pLsp}, outSeg.lsp->key, outSeg.key};
    TNQ_ReliableSendResmMsg(tebwi::kOperUpdate, update, QWIXT_NORMAL, ctx);
    EXPECT_EQ(Heard(), Messages({"005c 00 0d 00000002 00000000  0016 004c 00000002" + kRequest}));
}

TEST_F(Tebwi, ARequestWhoseSegmentHasGoneIsNotSent) {
    auto& outSeg = Segment();
    TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
    // The segment goes while the request is still queued; the request must go with it and not stay
    // awaited.
    TNQ_ReleaseOutSeg(outSeg, ctx);
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(Awaited(), 0U);
}

TEST_F(Tebwi, AKeepaliveCarriesTheNextNumberOfTheReleases) {
    TNQ_ReliableSendBWReleaseMsg(Segment(), ctx);
    Heard();
    Advance(30s);
    EXPECT_EQ(Heard(), Messages({"000c 00 0a 00000002 00000000"}));
}

TEST_F(Tebwi, AnAnswerIsReadWhole) {
    const auto bytes = Hex("0002 0044 00000009 01ff 0000" + kSegment + kKey + "0011 0004 00000000" +
                           "000c 000c 00000085 000003e8 00000bb8");
    BandwidthAnswer answer{.msgType = MSG_TEBWI_RESERVE_BANDWIDTH};
    ASSERT_EQ(TNQ_DecMsgResmRsp(*TlvReader(bytes).Next(), answer, ctx), TNQ_OK);
    EXPECT_EQ(answer.transNum, 9U);
    EXPECT_EQ(answer.result, tebwi::kPreempted);
    EXPECT_EQ(answer.outSegKey, (TNQ_OUT_SEG_KEY_S{100, 12, 0x0A000002}));
    EXPECT_EQ(answer.lspKey, P2pKeyOf(7, 9));
    // 0x85 sets bits 0, 2 and 7, but two values follow: 1000 lands at index 0, 3000 at index 2,
    // and index 7 stays 0. The unknown TLV in front of them is logged and skipped.
    EXPECT_THAT(answer.bandwidth.auiBwStart, ElementsAre(1000, 0, 3000, 0, 0, 0, 0, 0));
    EXPECT_THAT(LastErrorText(), HasSubstr("Receive unknown [usSubTlvType = 0x11]"));

    // The fixed part is 20 bytes: number, result word and segment. The bad bodies are a byte
    // short, a byte too long, hold an empty key, and hold a key that claims 20 bytes with 2 left.
    for (const char* bad :
         {"0002 0013 00*19", "0002 0015 00*21", "0002 0018 00*20 000d 0000", "0002 001a 00*20 000d 0014 0007"}) {
        EXPECT_EQ(TNQ_DecMsgResmRsp(*TlvReader(Hex(bad)).Next(), answer, ctx), TNQ_ERR) << bad;
    }
}

TEST_F(Tebwi, AKeylessAnswerDoesNotTakeTheKeyBeforeIt) {
    auto& first = Checking();
    auto& second = AddOutSeg(*first.lsp, 13);
    TNQ_ReliableSendBWCheckMsg(second, ctx);
    Settle();
    // The second entry names interface 13 but has no key. If it inherited the first entry's key it
    // would settle the second check, and Awaited() would drop to 0.
    Tell("0054 80 03 00000002 00000000  0004 002c 00000002 0000 0000" + kSegment + kKey +
         "0004 0014 00000000 0000 0000 0000000d 0a000002 00000064");
    EXPECT_EQ(first.BwState, TNQ_OUT_BW_STATUS_CHECKED);
    EXPECT_EQ(Awaited(), 1U);
}

TEST_F(Tebwi, AnswersInFrontOfABadOneKeepTheirEffect) {
    for (const char* bad : {"0004 0100", "0004 0000", "0000 0000"}) {
        auto& outSeg = Checking();
        // Every round sends a new check, so the answer's number is read from the request: the 8
        // hex digits behind the first group of 8 and a space.
        const std::string number = Heard().at(0).substr(9, 8);
        Tell("0040 80 03" + number + "00000000  0004 002c" + number + "0000 0000" + kSegment + kKey + bad);
        EXPECT_EQ(outSeg.BwState, TNQ_OUT_BW_STATUS_CHECKED) << bad;
        // Fetched through the segment, so it has to be read before the segment is released. Both
        // go because the next round builds the same keys again.
        TNQ_LSP_CB_S& lsp = *outSeg.lsp;
        TNQ_ReleaseOutSeg(outSeg, ctx);
        TNQ_ReleaseXC(lsp, ctx);
    }
    EXPECT_EQ(peer.counters.decodeErrors, 3U);
}

TEST_F(Tebwi, APassTellsWhatIsHeldAndAsksAgainForWhatIsNot) {
    Segment().BwState = TNQ_OUT_BW_STATUS_RESERVED;
    Segment(P2pKeyOf(1)).BwState = TNQ_OUT_BW_STATUS_CHECKED;
    auto& withoutBandwidth = Segment(P2pKeyOf(2));
    withoutBandwidth.BwState = TNQ_OUT_BW_STATUS_RESERVED;
    withoutBandwidth.lsp->bandwidth.ucBwBitmap = 0;
    auto& overBypass = Segment(P2pKeyOf(3));
    overBypass.BwState = TNQ_OUT_BW_STATUS_RESERVED;
    TNQ_CreateFrrOutSegCb(overBypass, ctx)->FrrSwitched = true;
    Segment(P2pKeyOf(4)).BwState = TNQ_OUT_BW_STATUS_RESERVING;

    Tell(kSmoothRequest);
    EXPECT_EQ(Heard(), Messages({"0014 80 06 00000051 00000000  0012 0004 00000000", "000c 00 07 00000002 00000000"}));
    Tell(kVerifyRequest);
    EXPECT_EQ(Heard(), Messages({"0014 80 0c 00000052 00000000  0012 0004 00000000"})) << "no verification begins";

    Tell(kBeginAnswer);
    const auto heard = Heard();
    ASSERT_THAT(heard, SizeIs(3));
    // This one entry is all the data for five segments. The reserved one without a bandwidth
    // bitmap and the one switched to its bypass are passed over. Data is numbered in the sequence
    // of the releases, hence 1, while the end takes 3 behind the begin's 2.
    EXPECT_EQ(heard[0], Line("004c 00 08 00000001 00000000  0008 003c 12 03 02 00" + kSegment + kKey + kBandwidth));
    EXPECT_EQ(heard[1], Line("0014 00 09 00000003 00000000  0009 0004 00000002"));
    EXPECT_THAT(heard[2], StartsWith(Line("005c 00 02")));
    Tell(kEndAnswer);
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(peer.ucProcState, SmoothReason::None);
}

TEST_F(Tebwi, NoticesOfMisorderGoBothWays) {
    Tell(kNotice);
    EXPECT_EQ(Heard(),
              Messages({"0018 80 0b 00000053 00000000  000b 0008 0000 0004 00000011", "000c 00 07 00000002 00000000"}));
    QWIXT_VerifySeqMsg(peer.channel, tebwi::kOperPreempt, nullptr, 7);
    EXPECT_EQ(Heard(), Messages({"0018 00 0b 00000003 00000000  000b 0008 0000 0005 00000007"}));

    Tell("0014 00 0b 00000054 00000000  0063 0004 00000000");
    EXPECT_EQ(ctx.bandwidth.unknownTlvs[MSG_TEBWI_NOTIFY_EVENT], 2U);
    // This TLV claims 8 bytes and has 4, and the next message is a type 04, which is refused when
    // it comes from the peer. Both count as decode errors and stay unanswered.
    Tell("0014 00 0b 00000055 00000000  000b 0008 00000004");
    Tell("000c 00 04 00000056 00000000");
    EXPECT_EQ(peer.counters.decodeErrors, 2U);
    EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(Tebwi, LostDataEndsAVerificationButRestartsASmoothing) {
    const std::string lostData = "0018 00 0b 00000053 00000000  000b 0008 0000 0008 00000011";
    const struct {
        const std::string& request;
        const std::string& notice;
        ACTIVE_SMOOTH_STATE_E state;
        SmoothReason reason;
    } cases[] = {
        {kVerifyRequest, lostData, ACTIVE_SMOOTH_STATE_FINISHED, SmoothReason::None},
        {kVerifyRequest, kNotice, ACTIVE_SMOOTH_STATE_START, SmoothReason::Smooth},
        {kSmoothRequest, lostData, ACTIVE_SMOOTH_STATE_START, SmoothReason::Smooth},
    };
    for (const auto& c : cases) {
        Tell(c.request);
        Heard();
        Tell(c.notice);
        Heard();
        EXPECT_EQ(peer.ucSmoothState, c.state);
        EXPECT_EQ(peer.ucProcState, c.reason);
        // A begin that was given up with its pass must not stay awaited, so a restart leaves 1 and
        // not 2.
        EXPECT_EQ(Awaited(), c.state == ACTIVE_SMOOTH_STATE_START ? 1U : 0U) << "only the new begin";
    }
}

TEST_F(Tebwi, AMessageThatIsCutShortChangesNothing) {
    // Cuts must draw no answer and leave states, holdings and the awaited count as they were. The
    // whole message is then delivered and does take effect, so the calls below build on one
    // another: a verification, its begin 2 and end 3, then check 4 and reservation 5.
    const auto cutThenWhole = [&](const std::string& hex) {
        Heard();
        const auto state = [&] { return std::tuple(peer.ucSmoothState, peer.ucProcState, Awaited(), Holdings()); };
        const auto before = state();
        for (const auto& cut : Truncations(Hex(hex))) Tell(cut);
        EXPECT_THAT(Heard(), IsEmpty()) << hex;
        EXPECT_EQ(state(), before) << hex;
        EXPECT_THAT(LastErrorText(), HasSubstr("Resm msg len error"));
        Tell(hex);
    };
    cutThenWhole(kVerifyRequest);
    cutThenWhole(kBeginAnswer);
    cutThenWhole(kEndAnswer);
    EXPECT_EQ(peer.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);

    auto& outSeg = Checking();
    cutThenWhole("0050 80 03 00000004 00000000  0004 0040 00000004 0000 0000" + kSegment + kKey + kBandwidth);
    EXPECT_EQ(outSeg.BwState, TNQ_OUT_BW_STATUS_CHECKED);
    outSeg.SegmentState = TNQ_OUT_SEG_STATUS_WAIT_BW;
    outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVING;
    TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
    cutThenWhole("0050 80 02 00000005 00000000  0002 0040 00000005 0000 0000" + kSegment + kKey + kBandwidth);
    EXPECT_EQ(outSeg.BwState, TNQ_OUT_BW_STATUS_RESERVED);

    for (const std::string& hex : {"0028 00 05 00000001 00000000  0010 0018" + kKey, kSmoothRequest, kNotice,
                                   std::string("000c 00 0a 00*8"), std::string("000c 80 0d 00*8")}) {
        cutThenWhole(hex);
    }
    EXPECT_EQ(peer.counters.decodeErrors, 0U);
}

}  // namespace
