// An OAM agent subscribes to a tunnel and its LSP, hears of their changes, asks for the LSP once and
// cancels, all in hex written by hand from the layouts of the answers.
#include <set>

#include "sim/peers/rsvp/rsvp.h"
#include "tests/support/client_by_hand.h"
#include "tests/support/component_test.h"

namespace {

using sim::Lsp;
using sim::Tunnel;
using testing::IsEmpty;
using testing::SizeIs;

// Tunnel 1 from here to 3.3.3.3 gets FtId 1, and its LSP 1 leaves on interface 12 with label 1001.
const std::string kUserData = " 0037 0008 11223344 55667788 ";
const std::string kByFtId = " 0007 000c 00000000 00000001 00000001 ";
const std::string kLspKey = " 0004 0014 03030303 0001 0001 01010101 01010101 00000000 ";
const std::string kStaticKey = " 0010 0008 00000001 0003 0000 ";
const std::string kFtIdFromKey = " 0007 000c 00000000 00000003 00000001 ";
const std::string kSession = " 0002 000c 03030303 0000 0001 01010101 ";
const std::string kTunnelFound = kUserData + kStaticKey + kFtIdFromKey + kSession;
// Its head: XC index 1, no reverse, no in-label, StId 1, no ring, a P2P cross-connect.
const std::string kLspHead = " 00000001 00000000 00000000 00000001 00 00 ff 00 03 000000 ";
const std::string kDownstream = " 0013 0024 01 00 00 00 000005dc 0000000c 000003e9 0a000c02 ffffffff 00*12 ";

const std::string kSubscribe =
    "0054 00 10 00000021 00000000  002f 001c" + kUserData + kByFtId + " 0034 0024" + kUserData + kLspKey;

class Subscriptions : public WorkingRouterTest {
protected:
    Subscriptions() { sla.Register(); }

    // The bypass of LSP 1: LSP 1 of tunnel 9, with FtId 2, which leaves on interface 19 with label 1009.
    Tunnel UpBypass() {
        Lsp lsp = sim::Ingress(9);
        lsp.outIfIndex = 19;
        const Tunnel bypass = tem.Add(sim::P2pTunnel(9));
        rsvp.Connect(lsp);
        tem.Update(bypass.Up());
        return bypass.Up();
    }

    sim::RsvpClient& slaPeer = AddRsvp();
    ClientByHand sla{*this, cfgi::kWobex, slaPeer};
};

TEST_F(Subscriptions, AnAgentIsToldOfATunnelAndItsLspFromItsSubscriptionToItsEnd) {
    const Tunnel tunnel = tem.Add(sim::P2pTunnel());
    ASSERT_EQ(tunnel.ftId, 1U);
    EXPECT_EQ(sla.Ask(kSubscribe),
              InHex({"0048 80 10 00000021 00000000  0030 0038" + kTunnelFound,
                     "0050 80 10 00000021 00000000  0035 0040  00*24" + kUserData + kLspKey + " 003a 0000"}))
        << "the LSP is not there yet";

    Lsp lsp = rsvp.Connect(sim::Ingress());
    tem.Update(tunnel.Up());
    EXPECT_EQ(sla.Heard(), InHex({"0084 00 09 00000001 00000000  0036 0074" + kLspHead + kUserData + kLspKey +
                                      kDownstream + " 0007 000c 00000000 00000003 00000001",
                                  "0048 00 09 00000002 00000000  0031 0038" + kTunnelFound}));

    // Asked by its XC index, the LSP switched to its bypass shows the merge label and the bypass's branch.
    rsvp.Bind(lsp, UpBypass(), 777);
    rsvp.Switch(lsp);
    Settle();
    sla.Heard();
    EXPECT_EQ(sla.Ask("002c 00 12 00000022 00000000  0034 001c  0037 0008 0000abcd 0000abcd  "
                      "0011 000c 00000000 00000000 00000001"),
              InHex({"00bc 80 12 00000022 00000000  0035 00ac" + kLspHead + " 0037 0008 0000abcd 0000abcd" + kLspKey +
                     " 0013 0024 00 00 00 00 000005dc 0000000c 000003e9 0a000c02 00000309 00*12"
                     " 0013 0024 01 00 00 00 000005dc 00000013 000003f1 0a000c02 ffffffff 00*12"
                     " 0007 000c 00000000 00000003 00000001  0011 000c 00000000 00000000 00000001"}));

    // The key comes before the user data in the one answer, after it in the other.
    EXPECT_EQ(
        sla.Ask("0054 00 11 00000023 00000000  0032 001c" + kByFtId + kUserData + " 0038 0024" + kLspKey + kUserData),
        InHex({"002c 80 11 00000023 00000000  0033 001c" + kFtIdFromKey + kUserData,
               "0034 80 11 00000023 00000000  0039 0024" + kUserData + kLspKey}));
    rsvp.Release(lsp);
    tem.Update(tunnel.Down());
    EXPECT_THAT(sla.Heard(), IsEmpty()) << "no longer subscribed";
}

// An LSP that goes is told to its subscribers as not found.
TEST_F(Subscriptions, AReleasedLspIsToldAsNotFound) {
    const Lsp lsp = rsvp.Connect(sim::Transit());
    const std::string key = " 0004 0014 03030303 0001 0001 02020202 02020202 00000000 ";
    const std::vector<std::string> answer = sla.Ask("0034 00 10 00000021 00000000  0034 0024" + kUserData + key);
    ASSERT_THAT(answer, SizeIs(1));
    rsvp.Release(lsp);
    EXPECT_EQ(sla.Heard(), InHex({"0050 00 09 00000001 00000000  0036 0040  00*24" + kUserData + key + " 003a 0000"}));
}

// Every sub-TLV that a subscription may hold, in each of the three requests, cut at every length. The
// sanitizers do the watching; an answer, if any, names only what was there whole.
TEST_F(Subscriptions, NothingIsReadPastTheEndOfASubscription) {
    const std::string lspSet = kUserData + kLspKey +
                               " 0005 0010 03030303 0001 0005 02020202 02020202  000d 0008 00000001 00 00 0000"
                               " 000f 0010 00000000 00000001 00000001 00 000000  0011 000c 00000000 00000000 00000001"
                               " 006b 0008 00000001 01 01 0000  0097 0024 00*36  00b0 0024 00*36  00a2 0004 00000010"
                               " 00a8 0004 00000011  00b1 0008 00000001 00 00 0000  0043 0008 00000000 0a000001"
                               " 0044 0000  0045 0000  0070 0000  00ff 0000";
    const std::string tunnelSet = kUserData + kByFtId + " 0010 0008 00000001 0001 0000  00ff 0000";
    const struct {
        uint8_t msgType;
        std::vector<std::pair<uint16_t, std::string>> tlvs;
    } kRequests[] = {
        {MSG_TNQI_SUBSRIBE, {{TLV_TNQI_SUBS_LSP_INFO, lspSet}, {TLV_TNQI_SUBS_TUNNEL_INFO, tunnelSet}}},
        {MSG_TNQI_UNSUBSCRIBE, {{TLV_TNQI_UNSUBS_LSP_INFO, lspSet}, {TLV_TNQI_UNSUBS_TUNNEL_INFO, tunnelSet}}},
        {MSG_TNQI_QUERY, {{TLV_TNQI_SUBS_LSP_INFO, lspSet}}},
    };
    // The level-1 TLV holds its value whole, cut at every length: the sub-TLVs are what overrun.
    for (const auto& [msgType, tlvs] : kRequests) {
        for (const auto& [type, value] : tlvs) {
            const std::vector<uint8_t> whole = Hex(value);
            for (size_t length = 0; length <= whole.size(); ++length) {
                sla.Say(sim::Compose([&](TlvWriter& out) {
                    out.Add(
                        TNQI_MSG_HEADER_S{sizeof(TNQI_MSG_HEADER_S) + sizeof(TlvHeader) + length, 0, msgType, 1, 0, 0});
                    auto tlv = out.Open(type);
                    out.AddBytes(Bytes(whole).first(length));
                }));
            }
        }
    }
    EXPECT_THAT(sla.Heard(), SizeIs(testing::Gt(30U))) << "the lengths that hold whole sub-TLVs are answered";
    EXPECT_THAT(Master().TakeFaults(), IsEmpty());
}

// After a switchover the agent subscribes again, and the new master tells it the same XC index, labels
// and StId; what follows comes from the new master.
TEST_F(Subscriptions, TheNewMasterTellsTheAgentWhatTheOldOneDid) {
    StartStandby();
    std::vector<sim::Id> senders;
    bus.observers.push_back([&](const sim::Envelope& message) {
        if (message.to == slaPeer.id) senders.push_back(message.from);
    });
    const Tunnel tunnel = tem.Add(sim::P2pTunnel());
    Lsp lsp = rsvp.Connect(sim::Ingress());
    tem.Update(tunnel.Up());
    const std::string answer = "0084 80 10 00000021 00000000  0035 0074" + kLspHead + kUserData + kLspKey +
                               kDownstream + " 0007 000c 00000000 00000003 00000001";
    const std::vector<std::string> before = sla.Ask(kSubscribe);
    ASSERT_THAT(before, testing::SizeIs(testing::Ge(2U)));
    EXPECT_EQ(std::vector(before.begin(), before.begin() + 2),
              InHex({"0048 80 10 00000021 00000000  0030 0038" + kTunnelFound, answer}));

    Switchover();
    Advance(10s);
    const sim::Id newMaster = Master().id;
    sla.Register();
    senders.clear();
    EXPECT_EQ(sla.Ask(kSubscribe), InHex({"0048 80 10 00000021 00000000  0030 0038" + kTunnelFound, answer}));

    rsvp.Bind(lsp, UpBypass(), 777);
    rsvp.Switch(lsp);
    tem.Update(tunnel.Down());
    Settle();
    EXPECT_THAT(sla.Heard(), testing::Not(IsEmpty())) << "the tunnel's change";
    EXPECT_THAT(sla.Ask("002c 00 12 00000022 00000000  0034 001c  0037 0008 0000abcd 0000abcd  "
                        "0011 000c 00000000 00000000 00000001"),
                SizeIs(1));
    EXPECT_THAT(senders, testing::Each(newMaster));
}

// The fault-detection agent's not-found update names the BFD operation; any other client's has a bare
// null TLV, and so has an answer while GFD is known.
TEST_F(Subscriptions, ANotFoundTunnelIsToldToGfdWithItsBfdOperation) {
    ClientByHand gfd{*this, cfgi::kGfd, AddRsvp()};
    // Its channels are all open, so it counts as registered, and its registration is followed by a smoothing.
    EXPECT_THAT(gfd.Ask("000c 00 02 00000001 00000000"),
                InHex({"000c 80 02 00000001 00000000", "000c 00 0b 00000001 00000000"}));
    const Tunnel tunnel = tem.Add(sim::P2pTunnel());
    const std::string byStId = " 002f 0010  0010 0008 00000001 0001 0000  0037 0000 ";
    EXPECT_EQ(gfd.Ask("0020 00 10 00000031 00000000" + byStId),
              InHex({"0040 80 10 00000031 00000000  0030 0030  0037 0000  0010 0008 00000001 0003 0000"
                     "  0007 000c 00000000 00000003 00000001" +
                     kSession}));
    EXPECT_THAT(sla.Ask("0020 00 10 00000032 00000000" + byStId), SizeIs(1));

    tem.Delete(tunnel);
    EXPECT_EQ(gfd.Heard(), InHex({"0028 00 09 00000001 00000000  0031 0018  0037 0000  0010 0008 00000001 0003 0000"
                                  "  003a 0004 01 000000"}));
    EXPECT_EQ(sla.Heard(), InHex({"0024 00 09 00000001 00000000  0031 0014  0037 0000  0010 0008 00000001 0003 0000"
                                  "  003a 0000"}));
}

// Subscribers by StId follow the name: those of the name that a renamed tunnel left hear it gone, and those of
// its new name hear of it.
TEST_F(Subscriptions, SubscribersByStIdHearOfARenamedTunnelUnderItsNewName) {
    Tunnel tunnel = tem.Add(sim::P2pTunnel());
    rsvp.Connect(sim::Ingress());
    tem.Update(tunnel.Up());
    Settle();
    const std::string byOldName = " 002f 0010  0010 0008 00000001 0001 0000  0037 0000 ";
    const std::string byNewName = " 002f 0010  0010 0008 00000037 0001 0000  0037 0000 ";
    ASSERT_THAT(sla.Ask("0020 00 10 00000031 00000000" + byOldName), SizeIs(1));
    EXPECT_EQ(sla.Ask("0020 00 10 00000032 00000000" + byNewName),
              InHex({"0028 80 10 00000032 00000000  0030 0018  0037 0000  0010 0008 00000037 0003 0000"
                     "  003a 0004 00000000"}));

    tunnel.stId = 0x37;
    tem.Update(tunnel.Up());
    Settle();
    // One update carries both.
    EXPECT_EQ(sla.Heard(),
              InHex({"0058 00 09 00000001 00000000  0031 0014  0037 0000  0010 0008 00000001 0003 0000  003a 0000"
                     "  0031 0030  0037 0000  0010 0008 00000037 0003 0000  0007 000c 00000000 00000003 00000001" +
                     kSession}));
}

// A fault-detection agent that goes away loses its subscriptions; the other clients keep theirs.
TEST_F(Subscriptions, ALostFaultDetectionAgentHearsNoMoreAndTheOthersStillDo) {
    sim::RsvpClient& gfdPeer = AddRsvp();
    ClientByHand gfd{*this, cfgi::kGfd, gfdPeer};
    ASSERT_THAT(gfd.Ask("000c 00 02 00000001 00000000"), SizeIs(2));
    const Tunnel tunnel = tem.Add(sim::P2pTunnel());
    const std::string byStId = " 002f 0010  0010 0008 00000001 0001 0000  0037 0000 ";
    ASSERT_THAT(gfd.Ask("0020 00 10 00000031 00000000" + byStId), SizeIs(1));
    ASSERT_THAT(sla.Ask("0020 00 10 00000032 00000000" + byStId), SizeIs(1));
    ASSERT_THAT(gfd.Ask("0034 00 10 00000033 00000000  0034 0024" + kUserData + kLspKey), SizeIs(1));

    haAgent.SetUnavailable(gfdPeer.id);
    Settle();
    EXPECT_EQ(ContextOf(Master()).lsps.lspSubscriptions.Size(), 0u) << "it was the LSP's only subscriber";
    rsvp.Connect(sim::Ingress());
    tem.Delete(tunnel);
    EXPECT_THAT(gfd.Heard(), IsEmpty());
    EXPECT_THAT(sla.Heard(), SizeIs(1));
}

// ---- The branches of a P2MP LSP ----

using BranchSet = std::set<uint32_t>;  // by out-interface

// What an agent learns of one P2MP LSP's branches from the answers and updates it hears.
struct BranchView {
    BranchSet branches;
    std::vector<std::pair<uint16_t, uint16_t>> fragments;  // stage and number, in each answer
    size_t repeated = 0;                                   // branches that an answer named twice

    void Hear(const std::vector<std::string>& messages) {
        for (const std::string& text : messages) {
            const std::vector<uint8_t> message = Hex(text);
            TlvReader tlvs(message, sizeof(TNQI_MSG_HEADER_S));
            while (auto tlv = tlvs.Next()) {
                if (tlv->type == TLV_TNQI_SUBS_LSP_INFO_RSP || tlv->type == TLV_TNQI_SUBS_LSP_UPDATE) {
                    Read(*tlv, tlv->type == TLV_TNQI_SUBS_LSP_INFO_RSP);
                }
            }
        }
    }

private:
    void Read(const Tlv& answer, bool isAnswer) {
        constexpr size_t kHead = 24;
        TlvReader parts = answer.SubTlvs(kHead);
        while (auto part = parts.Next()) {
            const uint32_t outIfIndex = Load<be32>(part->value, part->type == TLV_TNQI_P2MP_DEL_DOWNSTREAM ? 0 : 8);
            if (part->type == TLV_TNQI_P2MP_FRAG_INFO) {
                fragments.emplace_back(Load<be16>(part->value), Load<be16>(part->value, 2));
            } else if (part->type == TLV_TNQI_P2MP_UPDATE_DOWNSTREAM) {
                if (!branches.insert(outIfIndex).second && isAnswer) ++repeated;
            } else if (part->type == TLV_TNQI_P2MP_DEL_DOWNSTREAM) {
                branches.erase(outIfIndex);
            }
        }
    }
};

class P2mpSubscriptions : public Subscriptions {
protected:
    // The parts of the answer in `message` that have these types, in their order.
    static std::string PartsOf(const std::string& message, std::set<uint16_t> types) {
        const std::vector<uint8_t> bytes = Hex(message);
        TlvReader tlvs(bytes, sizeof(TNQI_MSG_HEADER_S));
        const Tlv answer = tlvs.Next().value();
        TlvReader parts = answer.SubTlvs(24);
        std::vector<uint8_t> found;
        while (auto part = parts.Next()) {
            if (!types.contains(part->type)) continue;
            const std::vector<uint8_t> whole = sim::Compose([&](TlvWriter& out) {
                auto tlv = out.Open(part->type);
                out.AddBytes(part->value);
            });
            found.insert(found.end(), whole.begin(), whole.end());
        }
        return HexText(found);
    }

    // A branch of LSP 1 of tunnel 5, which passes here; with its share of the LSP's leaves.
    static Lsp Branch(uint32_t outIfIndex, std::vector<tnqi::Leaf> leaves = {}) {
        Lsp lsp = sim::Transit(5);
        lsp.key.type = LspKeyType::P2mp;
        lsp.outIfIndex = outIfIndex;
        lsp.nextHop = 0x0b000000 + outIfIndex;
        lsp.moreTlvs = sim::Compose([&](TlvWriter& out) {
            for (const tnqi::Leaf& leaf : leaves) out.AddTlv(TLV_TNQI_P2MP_LEAF, leaf);
        });
        return lsp;
    }

    static inline const std::string kP2mpKey = " 0010 03030303 0001 0005 02020202 02020202 ";

    static std::string Subscription(size_t userDataLength) {
        const std::string options = " 0044 0000  0045 0000  0043 0008 00000000 0a000009  0070 0000";
        const std::string p2mpKey = " 0005" + kP2mpKey;
        const size_t tlvLength = 4 + userDataLength + 20 + 24;
        char head[64];
        std::snprintf(head, sizeof head, "%04zx 00 10 00000041 00000000  0034 %04zx  0037 %04zx ", 16 + tlvLength,
                      tlvLength, userDataLength);
        return head + std::string(" ab*") + std::to_string(userDataLength) + p2mpKey + options;
    }

    BranchSet Connected() const {
        BranchSet outIfIndexes;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            if (lsp.key.type == LspKeyType::P2mp) outIfIndexes.insert(lsp.outIfIndex);
        }
        return outIfIndexes;
    }
};

// 400 branches take three messages. While the second waits in a congested channel one branch that it
// does not hold goes and another comes: the third skips the one and has the other, and the updates
// that follow leave the agent knowing exactly the branches that there are.
TEST_F(P2mpSubscriptions, ACutAnswerNamesEachBranchOnceAndTheUpdatesMakeItGood) {
    for (uint32_t outIfIndex = 100; outIfIndex < 500; ++outIfIndex) rsvp.Connect(Branch(outIfIndex));
    rsvp.Request(MSG_TNQI_UPDATE, Hex("0027 002c  0005" + kP2mpKey +
                                      "0024 0008 04 000000 0a000009"
                                      "  0024 0008 02 000000 0a000001"));
    Settle();

    bus.CongestAfter(slaPeer, 1);
    sla.Say(Subscription(255));
    const std::vector<std::string> first = sla.Heard();
    ASSERT_THAT(first, SizeIs(1));
    EXPECT_EQ(PartsOf(first[0], {TLV_TNQI_P2MP_LEAF_LIST, TLV_TNQI_P2MP_FILTER_EGRESS_ADDR,
                                 TLV_TNQI_P2MP_LOCAL_LEAF_LIST, TLV_TNQI_P2MP_FRAG_INFO}),
              HexText(Hex(" 0044 000c 00000002 0a000001 0a000009  0043 0008 00000040 0a000009"
                          " 0045 0008 00000001 0a000009  006e 0004 0001 0001")))
        << "the leaves, the filter's, which is one, and the local one";
    BranchView view;
    view.Hear(first);
    rsvp.Release(Branch(450));
    rsvp.Connect(Branch(1000));
    Settle();
    bus.Decongest(slaPeer);
    Settle();

    const std::vector<std::string> heard = sla.Heard();
    view.Hear(heard);
    EXPECT_EQ(view.repeated, 0U);
    EXPECT_EQ(view.branches, Connected());
    using Stage = std::pair<uint16_t, uint16_t>;
    EXPECT_THAT(view.fragments, testing::ElementsAre(Stage{1, 1}, Stage{2, 2}, Stage{3, 3}));
}

// With 4,908 bytes of user data the main TLV fills the first message alone. It leaves as it is, and
// the branches follow from the first.
TEST_F(P2mpSubscriptions, AMainTlvThatFillsItsMessageIsFollowedByAllTheBranches) {
    for (uint32_t outIfIndex = 100; outIfIndex < 103; ++outIfIndex) rsvp.Connect(Branch(outIfIndex));
    Settle();

    // Each further message has room for one branch behind the user data.
    const std::vector<std::string> heard = sla.Ask(Subscription(4908));
    ASSERT_THAT(heard, SizeIs(4));
    EXPECT_EQ(Hex(heard[0]).size(), TNQ_MAX_MSG_LEN);
    BranchView view;
    view.Hear(heard);
    EXPECT_EQ(view.repeated, 0U);
    EXPECT_EQ(view.branches, Connected());
    using Stage = std::pair<uint16_t, uint16_t>;
    EXPECT_THAT(view.fragments, testing::ElementsAre(Stage{2, 2}, Stage{2, 3}, Stage{3, 4}));
}

}  // namespace
