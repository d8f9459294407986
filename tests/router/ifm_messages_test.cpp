// The interface manager's messages, written out by hand: what TNQ sends, and what it makes of what it
// is sent. Heads are the length, the flags (80: an answer), the type, the transaction number, the message
// count, the progress and seven reserved bytes.
#include "tests/support/component_test.h"
#include "tnq/interface.h"

using namespace sim;

namespace {

// TNQ's registration, the first of its numbers, with the kind of client 6.
constexpr auto kRegister = "0018 00 0d 00000001 00000000 00 00000000000000  00000006";
// Its answer to the manager's own, which carried number 0x77.
constexpr auto kRegisterAnswer = "0018 80 0d 00000077 00000000 00 00000000000000  00000006";
// The TE links of physical type 58: one empty header of TLV 1115, the key of virtual router 0 and type 58.
constexpr auto kTeLinkSubscribe =
    "0028 00 06 00000002 00000000 00 00000000000000  01 00 0001  045b 0000  138c 0008 00000000 0000003a";
// Interface 21 without CRC: MTU, address, state and group id, then its key.
constexpr auto kSubscribe =
    "0030 00 06 00000003 00000000 00 00000000000000  04 00 0001  0005 0000 000a 0000 0006 0000 001c 0000"
    "  1389 0004 00000015";
// The manager's batch of interface 21: MTU 1500, main address 192.168.0.1, state up, group 3.
constexpr auto kBatch =
    "004c 00 08 00000007 00000000 00 00000000000000  0001 04 04  1389 0004 00000000  00000015"
    "  0005 0004 000005dc  000a 000c c0a80001 0000 0001 00000000  0006 0004 00000001  001c 0004 00000003";
// Interface 21 is down.
constexpr auto kDown =
    "0028 00 0a 00000009 00000000 00 00000000000000  1389 0004 00000015 00000015  0006 0004 00000002";
constexpr auto kDownEcho =
    "0028 80 0a 00000009 00000000 00 00000000000000  1389 0004 00000015 00000015  0006 0004 00000002";
// The withdrawal of interface 22, whose block is gone: all five kinds.
constexpr auto kUnsubscribe =
    "0034 00 07 00000005 00000000 00 00000000000000  05 00 0001  0424 0000 0005 0000 000a 0000 0006 0000 001c 0000"
    "  1389 0004 00000016";

class IfmMessages : public RouterTest {
protected:
    IfmMessages() {
        StartMaster();
        Join(cfgi::kIfm, ifm);
    }

    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const auto& message : ifm.received) sent.push_back(HexText(message));
        return sent;
    }

    TNQ_LOCAL_S& Ctx() { return ContextOf(Master()); }
};

// The manager acknowledges the registration at once, and TNQ then subscribes the TE links.
TEST_F(IfmMessages, TheRoadOfTwoTeLinksInBytes) {
    ASSERT_EQ(Sent().size(), 2U);
    EXPECT_EQ(Sent()[0], HexText(kRegister));
    EXPECT_EQ(Sent()[1], HexText(kTeLinkSubscribe));

    ifm.SendRaw(Hex("0018 00 0d 00000077 00000000 00 00000000000000  00000000"));
    Settle();
    ASSERT_EQ(Sent().size(), 3U);
    EXPECT_EQ(Sent()[2], HexText(kRegisterAnswer));

    config.ChangeTeLink(21, QOB_OP_ADD);
    ASSERT_GE(Sent().size(), 4U);
    EXPECT_EQ(Sent()[3], HexText(kSubscribe));

    ifm.SendRaw(Hex(kBatch));
    Settle();
    const TNQ_IF_CB_S* link = Ctx().lsps.interfaces.Find(21);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Mtu, 1500U);
    EXPECT_EQ(link->IP4Addr, 0xc0a80001U);
    EXPECT_EQ(link->IfState, TNQ_IF_STATE_UP);
    EXPECT_EQ(link->IfGroupId, 3U);
    EXPECT_EQ(link->GrpIdFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);

    ifm.SendRaw(Hex(kDown));
    Settle();
    EXPECT_EQ(Sent().back(), HexText(kDownEcho));
    EXPECT_EQ(link->IfState, 2);

    config.ChangeTeLink(22, QOB_OP_ADD);
    config.ChangeTeLink(22, QOB_OP_DELETE);
    EXPECT_EQ(Sent().back(), HexText(kUnsubscribe));
}

}  // namespace
