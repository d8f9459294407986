// Messages that the component cannot use: of no interface, of no type, or cut short.
#include "tests/support/router_test.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

namespace {

using testing::Contains;
using testing::EndsWith;

// Delivers to a working master messages that it cannot use, and checks the result it returns and,
// for unknown types and interfaces, the text it leaves among the last errors. Deliver passes raw
// bytes under a key and queue of the test's choice, with the HA agent as sender; LastErrors reads
// the texts back through the configuration. Results are listed case by case because some messages
// are refused with -1, while others return 0 and show the refusal only in the text.
class Dispatch : public MasterTest {
protected:
    // The key holds both bytes of the interface: 0x401 is interface 4, sub interface 1.
    int32_t Deliver(uint16_t key, sim::Payload data, YAX_RECV_IID_E queue = YAX_IID_NORMAL) {
        return firstBoard.Deliver({haAgent.id, firstBoard.id, Interface{key}, std::move(data), queue});
    }

    std::vector<std::string> LastErrors() {
        std::vector<std::string> texts;
        for (const auto& error : config.Display<diag::LastErrorRecord>(sim::Atom::Query(CLASSID_DIMDYN_TETNQLASTERR))) {
            texts.emplace_back(error.text);
        }
        return texts;
    }
};

TEST_F(Dispatch, WhatIsUnknownShowsInTheLastErrors) {
    const struct {
        uint16_t key;
        YAX_RECV_IID_E queue;
        int32_t result;
        const char* text;
    } kCases[] = {
        {0x401, YAX_IID_NORMAL, -1, "Receive unknown interface message. (interface=4, sub interface=1)"},
        {32, YAX_IID_NORMAL, -1, "Receive unknown dru msg. (Type=99)"},
        {36, YAX_IID_NORMAL, -1, "Receive unknown dru dbg msg. (Type=99)"},
        {845, YAX_IID_NORMAL, 0, "Receive unknown job msg 99."},
        {771, YAX_IID_DECONGEST, 0, "TNQ msg type is error, [ucMsgType = 0x0]"},
    };
    for (const auto& [key, queue, result, text] : kCases) {
        // The four bytes declare length 4 and type 0x63, the 99 of most expected texts; on the
        // decongest queue the text gives type 0 instead.
        EXPECT_EQ(Deliver(key, Hex("0004 00 63"), queue), result) << text;
        // Errors of earlier cases are still listed, so the text is searched for among them.
        EXPECT_THAT(LastErrors(), Contains(EndsWith(text)));
    }
}

// Answered as what they acknowledge, they would go back and forth without end.
TEST_F(Dispatch, AcknowledgementsAreNoRequests) {
    // The first two have 0x80 as their third byte, where the same types 0x17 and 0x96 have 00 in
    // the table of cut messages; the texts give these types in decimal, 23 and 150.
    const struct {
        uint16_t key;
        const char* message;
        int32_t result;
        const char* text;
    } kCases[] = {
        {36, "000c 80 17 00000001 00000001", -1, "Receive unknown dru dbg msg. (Type=23)"},
        {36, "0014 80 96 00000000 0006 0008 00000003 00008101", -1, "Receive unknown dru dbg msg. (Type=150)"},
        {256, "0000 80 02 00000000 00000000 00000001 00000000", 0, "Receive unknown APPCFG message. (Type=255)"},
    };
    size_t answers = 0;
    // Counts what the bus carries to the HA agent, the sender of these cases. The count is not
    // reset, so zero after one case covers those before it too.
    bus.observers.push_back([&](const sim::Envelope& message) { answers += message.to == haAgent.id; });
    for (const auto& [key, message, result, text] : kCases) {
        EXPECT_EQ(Deliver(key, Hex(message)), result) << text;
        Settle();
        EXPECT_EQ(answers, 0) << text;
        EXPECT_THAT(LastErrors(), Contains(EndsWith(text)));
    }
}

// Each cut has an allocation of its own size, so the sanitizers see any read past its end.
TEST_F(Dispatch, CutMessagesKeepTheirResults) {
    const struct {
        uint16_t key;
        YAX_RECV_IID_E queue;
        const char* message;
        int32_t withoutHeader;
        int32_t withHeader;
    } kCases[] = {
        {0, YAX_IID_TIMER, "00*8 00000001 00000000", 0, 0},
        {0, YAX_IID_TIMER, "00*8 00000001 000000ff", 0, 0},
        {870, YAX_IID_NORMAL, "00*8 00000001 00000000", 0, 0},
        {0, YAX_IID_DECONGEST, "01 00*7 00000200", 0, 0},
        {0, YAX_IID_PIPE, "01 00*7 00000065 00000007 00000001", 0, 0},
        {0, YAX_IID_PIPE, "03 00*15 00000007 00000001 00000000", 0, 0},
        {32, YAX_IID_NORMAL, "000c 00 10 00000200 00000000", -1, -1},
        {32, YAX_IID_NORMAL, "001c 00 25 00008101 00000001 00000000 00000002 00000001 00000001", -1, -1},
        {32, YAX_IID_NORMAL, "0014 00 a3 00000003 00008101 00*8", -1, -1},
        {36, YAX_IID_NORMAL, "000c 00 17 00000001 00000001", -1, 4396},
        {36, YAX_IID_NORMAL, "0014 00 96 00000000 0006 0008 00000003 00008101", -1, 0},
        {44, YAX_IID_NORMAL, "0008 00 02 00000000", 0, 0},
        {845, YAX_IID_NORMAL, "0008 00 fb 0000000a", 0, 0},
    };
    for (const auto& [key, queue, message, withoutHeader, withHeader] : kCases) {
        for (const auto& cut : Truncations(Hex(message))) {
            // A cut too short for the control header must give the first result, a longer one the
            // second: type 0x17 on key 36 goes from -1 to 4396 once the header is complete.
            EXPECT_EQ(Deliver(key, cut, queue), cut.size() < sizeof(ZOK_CTRL_HEADER_S) ? withoutHeader : withHeader)
                << message << " cut to " << cut.size();
        }
    }
}

TEST_F(Dispatch, JobLibrariesAreRetunedOnlyByWholeMessages) {
    const auto retune = Hex("0010 00 fb 4a4f4253 00000007 00000004");
    EXPECT_EQ(Deliver(256, retune), 0);
    // The same message was just accepted whole, so the one byte missing from its declared 16 is
    // what gets this one refused.
    EXPECT_NE(Deliver(256, {retune.begin(), retune.end() - 1}), 0);
    EXPECT_NE(Deliver(256, Hex("0010 00 fc 4a4f4253 00000007 00000004")), 0) << "the message manager has no type 7";
}

}  // namespace
