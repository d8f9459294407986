// The BFD session of a P2MP tunnel, as the BFD agent sees it across the tunnel's updates.
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnlc/oam.h"

using namespace sim;
using namespace bfdi;

namespace {

// Checks which add and delete requests the simulated BFD agent receives as a P2MP tunnel's state
// or BFD settings change. The constructor joins the agent, adds an ordinary P2P tunnel through TEM
// and sets the P2MP type bit on its control block directly. The tests then set the tunnel's status
// by hand, pass the matching change to Update and compare the requests that Asked reads from the
// agent's log. Asked clears that log, so an expectation covers just the messages since the
// previous look.
class P2mpTunnelBfd : public WorkingComponentTest {
protected:
    P2mpTunnelBfd() {
        Join(cfgi::kGfd, bfdAgent);
        Settle();
        const Tunnel added = tem.Add(P2pTunnel(1));
        Settle();
        tunnel = TNQ_GetTunnelCBByFtid(added.ftId, ctx);
        // An exception is used because a gtest ASSERT cannot stand in a constructor; the tests
        // dereference the pointer unchecked.
        if (!tunnel) throw std::runtime_error("the tunnel is not there");
        tunnel->TnnlType |= TNQ_TNNL_TYPE_P2MP;
    }

    // What the agent was asked, as message type and TLV type, since the last look.
    std::vector<std::pair<uint8_t, uint16_t>> Update(TunnelStateChange change, uint8_t flags, uint32_t tx = 10) {
        TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
        request.stP2mpTeBfdInfo = {.ucType = 1, .flags = flags, .uiTx = tx, .uiRx = 10, .uiDetectMulti = 3};
        TNQ_UpdateP2mpTeTnlBfdInfo(change, request, *tunnel, ctx);
        return Asked();
    }

    std::vector<std::pair<uint8_t, uint16_t>> Asked() {
        Settle();
        std::vector<std::pair<uint8_t, uint16_t>> asked;
        for (const Payload& message : bfdAgent.bfdiReceived) {
            // Byte 2 of the header holds the flags and byte 3 the message type. Answers are
            // skipped, so only requests are compared.
            if (message[2] & TNQ_MSG_FLAG_ANSWER) continue;
            TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
            while (auto tlv = tlvs.Next()) asked.emplace_back(message[3], tlv->type);
        }
        bfdAgent.bfdiReceived.clear();
        return asked;
    }

    // Writes the status field alone and runs no handler, so nothing is sent until Update or an
    // undo follows.
    void SetUp(bool up) { tunnel->TunnelStatus = up ? TunnelState::Up : TunnelState::Down; }

    TNQ_TUNNEL_CB_S* tunnel = nullptr;
};

using Asks = std::vector<std::pair<uint8_t, uint16_t>>;
const Asks kAdd{{MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_P2MP_TE}};
const Asks kDelete{{MSG_BFDI_TYPE_DELETE, TLV_BFDI_TYPE_DELETE}};  // the key goes inside

TEST_F(P2mpTunnelBfd, TheSessionFollowsTheTunnelsStateAndItsConfiguration) {
    SetUp(false);
    EXPECT_EQ(Update(TunnelStateChange::None, TNQ_P2MP_BFD_ENABLED), Asks{}) << "a down tunnel has no session";
    SetUp(true);
    // The same settings were already given while the tunnel was down, so the add here comes from
    // the state change.
    EXPECT_EQ(Update(TunnelStateChange::CameUp, TNQ_P2MP_BFD_ENABLED), kAdd) << "even with the same configuration";
    EXPECT_EQ(bfdAgent.sessions.size(), 1u);
    EXPECT_EQ(Update(TunnelStateChange::None, TNQ_P2MP_BFD_ENABLED), Asks{});
    // Only the interval differs, 20 instead of 10, and a single add without a delete before it is
    // expected.
    EXPECT_EQ(Update(TunnelStateChange::None, TNQ_P2MP_BFD_ENABLED, 20), kAdd) << "new parameters replace it";
    EXPECT_EQ(Update(TunnelStateChange::None, 0), kDelete);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(Update(TunnelStateChange::None, TNQ_P2MP_BFD_ENABLED), kAdd);

    SetUp(false);
    EXPECT_EQ(Update(TunnelStateChange::WentDown, TNQ_P2MP_BFD_ENABLED), kDelete);
    EXPECT_EQ(Update(TunnelStateChange::None, 0, 30), Asks{});
    EXPECT_EQ(tunnel->P2mpBfdInfo.uiTx, 30u) << "a down tunnel keeps the new record";
    TNQ_UndoP2mpBfdSession(*tunnel, ctx);
    EXPECT_EQ(Asked(), Asks{}) << "deleting a down tunnel sends nothing";

    SetUp(true);
    EXPECT_EQ(Update(TunnelStateChange::CameUp, TNQ_P2MP_BFD_ENABLED), kAdd);
    TNQ_UndoP2mpBfdSession(*tunnel, ctx);
    EXPECT_EQ(Asked(), kDelete);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
}

// The agent's answer for a tunnel that is no longer P2MP removes the session it holds.
TEST_F(P2mpTunnelBfd, AnAddAnsweredForATunnelNoLongerP2mpIsDeleted) {
    SetUp(true);
    // Holding the agent's link keeps its answer back, which leaves time to clear the P2MP bit
    // between the add and its answer.
    bus.Hold(Link{.from = bfdAgent.id, .interface = Interface::Bfdi});
    EXPECT_EQ(Update(TunnelStateChange::CameUp, TNQ_P2MP_BFD_ENABLED), kAdd);
    tunnel->TnnlType &= ~TNQ_TNNL_TYPE_P2MP;
    bus.Resume(Link{.from = bfdAgent.id, .interface = Interface::Bfdi});
    // No handler is called after the bit is cleared, so this delete can only come from processing
    // the late answer.
    EXPECT_EQ(Asked(), kDelete);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
}

}  // namespace
