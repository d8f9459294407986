// An OAM agent subscribes to a tunnel and its LSP, hears of their changes, asks for the LSP once and
// cancels, all in hex written by hand from the layouts of the answers.
#include "sim/rsvp.h"
#include "tests/support/client_by_hand.h"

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

const std::string kSubscribe = "0054 00 10 00000021 00000000  002f 001c" + kUserData + kByFtId + " 0034 0024" +
                               kUserData + kLspKey;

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

    ClientByHand sla{*this, cfgi::kWobex, AddRsvp()};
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
              InHex({"00bc 80 12 00000022 00000000  0035 00ac" + kLspHead +
                     " 0037 0008 0000abcd 0000abcd" + kLspKey +
                     " 0013 0024 00 00 00 00 000005dc 0000000c 000003e9 0a000c02 00000309 00*12"
                     " 0013 0024 01 00 00 00 000005dc 00000013 000003f1 0a000c02 ffffffff 00*12"
                     " 0007 000c 00000000 00000003 00000001  0011 000c 00000000 00000000 00000001"}));

    // The key comes before the user data in the one answer, after it in the other.
    EXPECT_EQ(sla.Ask("0054 00 11 00000023 00000000  0032 001c" + kByFtId + kUserData + " 0038 0024" + kLspKey +
                      kUserData),
              InHex({"002c 80 11 00000023 00000000  0033 001c" + kFtIdFromKey + kUserData,
                     "0034 80 11 00000023 00000000  0039 0024" + kUserData + kLspKey}));
    rsvp.Release(lsp);
    tem.Update(tunnel.Down());
    EXPECT_THAT(sla.Heard(), IsEmpty()) << "no longer subscribed";
}

// The fault-detection agent's not-found update names the BFD operation; any other client's has a bare
// null TLV, and so has an answer while GFD is known.
TEST_F(Subscriptions, ANotFoundTunnelIsToldToGfdWithItsBfdOperation) {
    ClientByHand gfd{*this, cfgi::kGfd, AddRsvp()};
    EXPECT_THAT(gfd.Ask("000c 00 02 00000001 00000000"), SizeIs(1));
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

}  // namespace
