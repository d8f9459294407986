// FEII byte by byte: the smoothing handshake with a forwarding-engine instance, its ring APS reports, and
// what a message that lies about its length or is cut short changes (nothing).
#include "fes/fei_codec.h"
#include "slspm/ring_data.h"
#include "tests/support/component_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr sim::Id kFei = 0xA80;

// A header of the flags, type and numbers given; the word at 8 is 1 as TNQ writes it.
std::string Header(const char* length, const char* flags, const char* type, const char* trans, const char* seq) {
    return std::string(length) + " " + flags + " " + type + " " + trans + " 00000001 00000000 " + seq;
}

constexpr const char* kSmoothInfo = " 0004 0008 00000003 00000005";

// A report TLV of APS entry 7 with its three sub-TLVs.
std::string Report(const char* direction, const char* result, const char* state, const char* event) {
    return std::string(" 0056 001c") + " 0057 0008 00000007 " + direction + "000000" + " 0058 0004 " + result + state +
           "0000" + " 0059 0004 " + event + "0000";
}

class FeiByHand : public MasterComponentTest {
protected:
    FeiByHand() : agent(bus, kFei, "fei-by-hand", Interface::Feii) {
        TNQ_SLSPM_RING_APS_S* aps = nullptr;
        TNQ_SLSPM_CreateRingApsEntry(7, aps, ctx);
        config.Announce(cfgi::kFei, agent.id);
        haAgent.SetAvailable(agent.id);
        Settle();
    }

    void Tell(std::string_view hex) {
        const auto bytes = Hex(hex);
        agent.Send({bytes.begin(), bytes.end()});
        Settle();
    }

    Result Receive(std::string_view hex) {
        const auto bytes = Hex(hex);
        return TNQ_ProcFEIIMsg({YAX_RECV_IID_E{}, Raw(Interface::Feii), kFei, bytes}, ctx);
    }

    std::vector<std::string> Heard() {
        Settle();
        std::vector<std::string> heard;
        for (const sim::Envelope& message : std::exchange(agent.received, {})) heard.push_back(Line(message.data));
        return heard;
    }

    static std::string Line(Bytes bytes) {
        std::string text = HexText(bytes);
        std::ranges::replace(text, '\n', ' ');
        return text;
    }
    static std::string Line(std::string_view hex) { return Line(Hex(hex)); }

    // Answers the request and begins a batch whose begin takes number `seq`.
    void BeginBatch(const char* seq) {
        Heard();
        Tell(Header("0020", "80", "0b", "00000001", "00000000") + kSmoothInfo);
        Tell(Header("0020", "01", "0c", "00000100", seq) + kSmoothInfo);
    }

    TNQ_FEI_COMP_NODE_S& node() { return *ctx.peers.fei.Find(kFei); }
    TNQ_SLSPM_RING_APS_S& aps() { return *TNQ_SLSPM_FindRingAps(7, ctx); }

    sim::Probe agent;
};

TEST_F(FeiByHand, TheWholeHandshakeAppliesTheBatchAndAnswersBeginAndEndWithTheirNumbers) {
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "01", "0b", "00000001", "00000000") + kSmoothInfo)))
        << "an instance that becomes available while a ring has an APS entry is asked to smooth";
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_REQUEST);

    BeginBatch("00000001");
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_DOING);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "80", "0c", "00000100", "00000000") + kSmoothInfo)));

    Tell(Header("0034", "01", "10", "00000000", "00000002") + Report("02", "01", "05", "0004"));
    EXPECT_EQ(aps().WestSwitchResult, 1);
    EXPECT_EQ(aps().WestApsState, 5);
    EXPECT_EQ(aps().WestAlarmEvent, 4);
    EXPECT_EQ(aps().EastSwitchResult, 0);

    Tell(Header("0014", "01", "0d", "00000101", "00000003"));
    Tell(Header("0020", "01", "0d", "00000102", "00000004") + kSmoothInfo);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "80", "0d", "00000101", "00000000") + kSmoothInfo),
                                     Line(Header("0020", "80", "0d", "00000102", "00000000") + kSmoothInfo)))
        << "two ends are two answers, each with its own number";
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
    EXPECT_EQ(node().uiExpReportSn, 5U);

    Tell(Header("0034", "01", "0f", "00000000", "00000005") + Report("01", "01", "02", "0001"));
    EXPECT_EQ(aps().EastSwitchResult, 1);
    EXPECT_EQ(node().counters.decodeErrors, 0U);
    Advance(60s);
    EXPECT_THAT(Heard(), IsEmpty()) << "the answered request is not resent";
}

TEST_F(FeiByHand, AnAnswerOutsideTheRequestStateChangesNothing) {
    BeginBatch("00000001");
    Tell(Header("0020", "80", "0b", "00000001", "00000000") + kSmoothInfo);
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_DOING);
    EXPECT_EQ(node().counters.decodeErrors, 0U);
}

// The instance skips number 2: TNQ tells it the last number taken in order, and once answered asks for all again.
TEST_F(FeiByHand, AGapIsToldAndItsAnswerStartsAnotherSmoothing) {
    BeginBatch("00000001");
    Tell(Header("0014", "01", "0d", "00000101", "00000002"));
    Heard();
    Tell(Header("0034", "01", "0f", "00000000", "00000004") + Report("01", "01", "02", "0001"));
    EXPECT_THAT(Heard(),
                ElementsAre(Line(Header("0020", "01", "0e", "00000002", "00000000") + " 0003 0008 00000002 000f0000")));
    EXPECT_EQ(aps().EastSwitchResult, 0) << "a report out of order is dropped";

    Tell(Header("0020", "80", "0e", "00000002", "00000000") + " 0003 0008 00000002 000f0000");
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_REQUEST);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "01", "0b", "00000003", "00000000") + kSmoothInfo)));
    Tell(Header("0034", "01", "0f", "00000000", "00000005") + Report("01", "01", "02", "0001"));
    EXPECT_EQ(aps().EastSwitchResult, 1) << "the numbering goes on after the last number seen";
}

// A report is lost while TNQ waits for the answer to its request to smooth, so a notice of the gap is under way
// beside it. The instance answers the request, begins its batch, and only then answers the notice: the space that
// the notice's answer takes up again expects the number after the begin's, and the batch's end is in order.
// Otherwise the end was a gap again, whose notice crossed the next batch in the same way, and so on for ever.
TEST_F(FeiByHand, AGapsNoticeAnsweredAfterTheBatchBeganLeavesTheBeginsNumberTaken) {
    Heard();
    Tell(Header("0034", "01", "0f", "00000000", "00000002") + Report("01", "01", "02", "0001"));
    EXPECT_THAT(Heard(),
                ElementsAre(Line(Header("0020", "01", "0e", "00000002", "00000000") + " 0003 0008 00000000 000f0000")));

    Tell(Header("0020", "80", "0b", "00000001", "00000000") + kSmoothInfo);
    Tell(Header("0020", "01", "0c", "00000100", "00000003") + kSmoothInfo);
    Tell(Header("0020", "80", "0e", "00000002", "00000000") + " 0003 0008 00000000 000f0000");
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "80", "0c", "00000100", "00000000") + kSmoothInfo),
                                     Line(Header("0020", "01", "0b", "00000003", "00000000") + kSmoothInfo)));

    Tell(Header("0034", "01", "10", "00000000", "00000004") + Report("02", "01", "05", "0004"));
    Tell(Header("0020", "01", "0d", "00000101", "00000005") + kSmoothInfo);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "80", "0d", "00000101", "00000000") + kSmoothInfo)))
        << "the end is answered and no gap is told";
    EXPECT_EQ(aps().WestApsState, 5);
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);

    // The request that the notice's answer sent is answered outside its state; the batch it brings is whole.
    Tell(Header("0020", "80", "0b", "00000003", "00000000") + kSmoothInfo);
    Tell(Header("0020", "01", "0c", "00000102", "00000006") + kSmoothInfo);
    Tell(Header("0020", "01", "0d", "00000103", "00000007") + kSmoothInfo);
    EXPECT_THAT(Heard(), ElementsAre(Line(Header("0020", "80", "0c", "00000102", "00000000") + kSmoothInfo),
                                     Line(Header("0020", "80", "0d", "00000103", "00000000") + kSmoothInfo)));
    Tell(Header("0034", "01", "0f", "00000000", "00000008") + Report("01", "01", "02", "0001"));
    EXPECT_EQ(aps().EastSwitchResult, 1);
    EXPECT_EQ(node().uiExpReportSn, 9U);
}

// Each is refused as a decoding error before any number is taken: the report numbered 1 that follows is in order.
TEST_F(FeiByHand, AMessageThatLiesAboutItsLengthIsRefusedAndMovesNoNumber) {
    BeginBatch("00000001");
    Tell(Header("0014", "01", "0d", "00000101", "00000002"));
    const std::string report = Header("0034", "01", "0f", "00000000", "00000003") + Report("01", "01", "02", "0001");
    const std::vector<std::string> liars = {
        Header("0035", "01", "0f", "00000000", "00000003") + Report("01", "01", "02", "0001"),  // longer than sent
        Header("0013", "01", "0f", "00000000", "00000003") + Report("01", "01", "02", "0001"),  // shorter than a head
        Header("001d", "80", "0e", "00000002", "00000000") + " 0003 0008 00000002 00",  // an answer without its type
        "0034 01 0f",                                                                   // a head cut short
    };
    for (const std::string& liar : liars) {
        EXPECT_EQ(Receive(liar), TNQ_ERR_MSG_LENGTH) << liar;
    }
    EXPECT_EQ(node().counters.decodeErrors, liars.size());
    EXPECT_EQ(node().uiExpReportSn, 3U);
    EXPECT_EQ(Receive(report), TNQ_OK);
    EXPECT_EQ(aps().EastSwitchResult, 1);
}

// A report cut anywhere in its sub-TLVs is not applied, since what it lacks would be taken as zeros.
TEST_F(FeiByHand, AReportCutShortIsNotApplied) {
    BeginBatch("00000001");
    const std::string whole = Report("01", "01", "02", "0001");
    const std::vector<std::string> cut = {
        " 0056 001a 0057 0008 00000007 01000000 0058 0004 01020000 0059 0004 0001",  // last sub-TLV overruns
        " 0056 0002 0057",                                                           // a report of two bytes
        " 0056 0006 0057 0008 0000",                                                 // first sub-TLV overruns
    };
    uint32_t seq = 2;
    for (const std::string& tlvs : cut) {
        const std::string message = Header("0000", "01", "0f", "00000000", "00000000") + tlvs;
        std::vector<uint8_t> bytes = Hex(message);
        Store(bytes, 0, be16(static_cast<uint16_t>(bytes.size())));
        Store(bytes, 16, be32(seq++));
        agent.Send(bytes);
        Settle();
        EXPECT_EQ(aps().EastSwitchResult, 0) << tlvs;
        EXPECT_EQ(aps().EastAlarmEvent, 0) << tlvs;
    }
    EXPECT_EQ(firstBoard.TakeFaults().size(), cut.size()) << "each cut is an assertion report";
}

TEST_F(FeiByHand, AShortSubTlvReadsAsZeroPaddedAndAMissingOneAsZero) {
    BeginBatch("00000001");
    aps().WestApsState = 9;
    // A key of five bytes has the direction in its fifth; a state of one byte has only the switch result.
    Tell(Header("0026", "01", "0f", "00000000", "00000002") + " 0056 000e 0057 0005 0000000702 0058 0001 01");
    EXPECT_EQ(aps().WestSwitchResult, 1);
    EXPECT_EQ(aps().WestApsState, 0);
    // A key alone applies zeros to the direction's switch result, state and alarm event.
    Tell(Header("0024", "01", "0f", "00000000", "00000003") + " 0056 000c 0057 0008 00000007 02000000");
    EXPECT_EQ(aps().WestSwitchResult, 0);
    EXPECT_EQ(node().counters.decodeErrors, 0U);
}

TEST_F(FeiByHand, AReportOfNeitherDirectionIsDropped) {
    BeginBatch("00000001");
    for (const char* direction : {"00", "03"}) {
        Tell(Header("0034", "01", "0f", "00000000", direction[1] == '0' ? "00000002" : "00000003") +
             Report(direction, "01", "02", "0001"));
    }
    EXPECT_EQ(aps().WestSwitchResult, 0);
    EXPECT_EQ(aps().WestAlarmEvent, 0);
    EXPECT_EQ(aps().EastSwitchResult, 0);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 2U);
}

TEST_F(FeiByHand, ARequestOfTypeFourteenAndTheIgnoredTypesAreAcceptedAndAnUnknownOneCounted) {
    BeginBatch("00000001");
    EXPECT_EQ(Receive(Header("0020", "01", "0e", "00000009", "00000000") + " 0003 0008 00000001 000f0000"), TNQ_OK);
    EXPECT_EQ(Receive(Header("0014", "01", "09", "00000000", "00000000")), TNQ_OK);
    EXPECT_EQ(Receive(Header("0014", "01", "13", "00000000", "00000000")), TNQ_OK);
    EXPECT_EQ(Receive(Header("0014", "01", "11", "00000000", "00000000")), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(node().counters.decodeErrors, 1U);
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_DOING);
}

TEST_F(FeiByHand, AnEndWithABodyTooShortForItsTlvIsRefused) {
    BeginBatch("00000001");
    Heard();
    Tell(Header("0018", "01", "0d", "00000101", "00000002") + " 0004 0008");
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(node().ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_DOING);
}

TEST(FeiEncode, AControlMessageNeedsThirtyTwoBytesAndIsNotWrittenIntoFewer) {
    sim::Router router;
    router.StartMaster();
    const zok::Board::Scope scope{router.firstBoard.Platform()};
    TNQ_LOCAL_S& ctx = ContextOf(router.firstBoard);
    std::array<uint8_t, 32> room{};
    for (size_t size : {31U, 32U}) {
        room.fill(0);
        TlvWriter out({room.data(), size});
        const TNQ_FEII_PACK_INFO_S pack = PackParameters(TNQ_FEII_OPER_SMOOTH_BEGIN_ACK, 0x42, out);
        const Result result = TNQ_PackMsgFeiSmthCtrlMsg(pack, out, TNQ_FEII_USER_DATA_S{}, kFeiiAnswerBit, ctx);
        if (size == 31) {
            EXPECT_EQ(result, TNQ_ERR_NO_ROOM);
            EXPECT_EQ(out.Length(), 0U);
        } else {
            EXPECT_EQ(result, TNQ_OK);
            EXPECT_EQ(HexText(out.Written()),
                      HexText(Header("0020", "80", "0c", "00000042", "00000000") + kSmoothInfo));
        }
    }
    EXPECT_THAT(router.ShutDown(), IsEmpty());
}

}  // namespace
