// What the interface manager hears of the interface that a GMPLS tunnel is bound to, across the tunnel's
// life and the SRLG changes of its LSPs.
#include "channels/ifm_codec.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnlc/gmpls.h"

using namespace sim;

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Service = Ifm::Service;

constexpr uint32_t kBoundIf = 40;
constexpr uint8_t kUni = 0x3f;

// Calls the component's binding functions directly on a tunnel that TEM has added, then compares
// what reached the interface manager, in order.
class GmplsBinding : public WorkingComponentTest {
protected:
    GmplsBinding() {
        StartIfm();
        const Tunnel added = tem.Add(P2pTunnel(1));
        Settle();
        tunnel = TNQ_GetTunnelCBByFtid(added.ftId, ctx);
        // A gtest ASSERT returns from its function, which a constructor does not allow, so a
        // missing tunnel throws instead.
        if (!tunnel) throw std::runtime_error("the tunnel is not there");
        // Drops what was sent while the tunnel was set up, so that a test's first Heard() holds
        // its own messages only.
        ifm.services.clear();
    }

    // Makes the tunnel a bound GMPLS tunnel by hand. The interface index has to be set before the
    // insertion, because byBindIf is searched by it.
    void Bind(uint8_t phyType, uint32_t ifIndex = kBoundIf) {
        tunnel->TnnlType |= TNQ_TNNL_TYPE_GMPLS;
        tunnel->GmplsBindIfIndex = ifIndex;
        tunnel->GmplsBindIfPhyType = phyType;
        ASSERT_TRUE(ctx.tunnels.byBindIf.Insert(*tunnel));
    }

    // Empties the record as it reads it, so each check sees only what was sent since the one
    // before.
    std::vector<Service> Heard() {
        Settle();
        return std::exchange(ifm.services, {});
    }

    // Expected changes of service on kBoundIf: action 1 when a service is added, 0 when it is
    // withdrawn. Updates() builds the real updates, which carry true in the first field and no
    // action.
    static std::vector<Service> Changes(uint8_t action, std::initializer_list<uint16_t> types) {
        std::vector<Service> services;
        for (const uint16_t type : types) services.push_back({false, action, kBoundIf, type});
        return services;
    }
    static std::vector<Service> Updates(std::initializer_list<uint16_t> types) {
        std::vector<Service> services;
        for (const uint16_t type : types) services.push_back({true, 0, kBoundIf, type});
        return services;
    }

    // The component's own control block, not a copy: what a test writes here is what the component
    // works with.
    TNQ_TUNNEL_CB_S* tunnel = nullptr;
};

TEST_F(GmplsBinding, TheServicesOfABindingComeAndGoWithTheTunnel) {
    // The tunnel has neither the GMPLS type nor a binding yet, so the same call that brings four
    // services below must send nothing.
    TNQ_ProcAddTnlGmplsBindIf(*tunnel, ctx);
    EXPECT_THAT(Heard(), IsEmpty()) << "not a GMPLS tunnel";

    Bind(kUni);
    TNQ_ProcAddTnlGmplsBindIf(*tunnel, ctx);
    EXPECT_EQ(Heard(), Changes(1, {TLV_IFM_PHY_STATE, TLV_IFM_PHY_IF, TLV_IFM_BANDWIDTH, TLV_IFM_SRLG}));
    TNQ_ProcDelTnlGmplsBindIf(*tunnel, ctx);
    EXPECT_EQ(Heard(), Changes(0, {TLV_IFM_PHY_STATE, TLV_IFM_PHY_IF, TLV_IFM_BANDWIDTH, TLV_IFM_SRLG}));

    // The physical type is not what byBindIf is searched by, so it may change in place. With type
    // 6 two services take the place of the four of a UNI binding.
    tunnel->GmplsBindIfPhyType = 6;
    TNQ_ProcAddTnlGmplsBindIf(*tunnel, ctx);
    EXPECT_EQ(Heard(), Changes(1, {TLV_IFM_IFSTATE, TLV_IFM_SRLG}));
}

TEST_F(GmplsBinding, AnUpdateTellsTheStateAndTheUniDataAndFollowsTheBinding) {
    Bind(kUni);
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    request.uiGmplsBindIfIndex = kBoundIf;
    request.ucGmplsBindIfPhyType = kUni;
    // Going down puts the state and the SRLG ahead of the UNI data. Without a change of state, as
    // in the next call, the UNI data is sent alone.
    TNQ_UpdateGmplsTunnelInfo(request, *tunnel, TunnelStateChange::WentDown, ctx);
    EXPECT_EQ(Heard(), Updates({TLV_IFM_PHY_STATE, TLV_IFM_SRLG, TLV_IFM_PHY_IF, TLV_IFM_BANDWIDTH}));

    TNQ_UpdateGmplsTunnelInfo(request, *tunnel, TunnelStateChange::None, ctx);
    EXPECT_EQ(Heard(), Updates({TLV_IFM_PHY_IF, TLV_IFM_BANDWIDTH}));

    request.uiGmplsBindIfIndex = 41;
    request.ucGmplsBindIfPhyType = 6;
    TNQ_UpdateGmplsTunnelInfo(request, *tunnel, TunnelStateChange::CameUp, ctx);
    // Taking the report is part of the test: one left behind would fail it in TearDown. The index
    // must follow the move, with the tunnel found under 41 and no longer under 40.
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1U) << "a moved binding is reported";
    EXPECT_EQ(ctx.tunnels.byBindIf.Find(41), tunnel);
    EXPECT_EQ(ctx.tunnels.byBindIf.Find(kBoundIf), nullptr);
    EXPECT_THAT(Heard(), ElementsAre(Service{true, 0, 41, TLV_IFM_IFSTATE}));
}

TEST_F(GmplsBinding, AnLspsSrlgsAreToldOnlyWhenTheyChange) {
    Bind(kUni);
    TNQ_COMMON_LSP_MSG_S request{};
    request.stLspKey = MakeLspKey(LspKeyType::Gmpls, 1, 1, {0x09090909, 0x01010101, 0x01010101, 0});
    request.usLspKind = TNQ_LSP_TYPE_GMPLS;
    request.ucLsrRole = NodeRole::Ingress;
    // Created directly in the store, without a peer, so the test also has to release it at the
    // end.
    TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
    ASSERT_TRUE(lsp && lsp->GmplsLspInfo);

    std::array<uint32_t, 2> ids{7, 8};
    const TNQ_SRLG_LIST_S srlg{2, ids.data()};
    EXPECT_EQ(TNQ_GMPLS_ProcLspSrlg(*tunnel, &request.stLspKey, &srlg, ctx), TNQ_OK);
    EXPECT_EQ(Heard(), Updates({TLV_IFM_SRLG}));
    // The same list again succeeds but sends nothing, which sets "unchanged" apart from the
    // failure that an unknown LSP gives below.
    EXPECT_EQ(TNQ_GMPLS_ProcLspSrlg(*tunnel, &request.stLspKey, &srlg, ctx), TNQ_OK);
    EXPECT_THAT(Heard(), IsEmpty());

    const TNQ_LSP_KEY_S unknown = MakeLspKey(LspKeyType::Gmpls, 2, 1, {0x09090909, 0x01010101, 0x01010101, 0});
    EXPECT_EQ(TNQ_GMPLS_ProcLspSrlg(*tunnel, &unknown, &srlg, ctx), TNQ_ERR_FAILED);
    EXPECT_THAT(Heard(), IsEmpty());
    TNQ_ReleaseXC(*lsp, ctx);
}

// A UNI binding tells the bandwidth of its LSP's class type 0, in bit/s, in every message that carries it: the
// change of service, the real update and the collection of the data.
TEST_F(GmplsBinding, TheUniBandwidthIsThatOfTheLspsClassTypeZero) {
    Bind(kUni);
    TNQ_COMMON_LSP_MSG_S request{};
    request.stLspKey = MakeLspKey(LspKeyType::Gmpls, 1, 1, {0x09090909, 0x01010101, 0x01010101, 0});
    request.usLspKind = TNQ_LSP_TYPE_GMPLS;
    request.ucLsrRole = NodeRole::Ingress;
    TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
    ASSERT_TRUE(lsp && lsp->GmplsLspInfo);
    // Large enough to need the high word.
    lsp->bandwidth.ucBwBitmap = 1;
    lsp->bandwidth.auiBwStart[0] = 5'000'000;
    // The tunnel is tied to the LSP by its cross-connect index and put up by hand, since no TEM
    // update does so here.
    tunnel->WorkingLspXcIndex = lsp->LspXcIndex;
    tunnel->TunnelStatus = TunnelState::Up;
    // 5,000,000 kbit/s times 1000. This is above 4,294,967,295, so a value cut to 32 bits would
    // show as 705,032,704.
    constexpr uint64_t kTold = 5'000'000'000;

    TNQ_ProcAddTnlGmplsBindIf(*tunnel, ctx);
    // Called for its settling; the messages themselves don't matter here, only the value they
    // carried.
    Heard();
    EXPECT_EQ(ifm.BandwidthOf(kBoundIf), kTold) << "change of service";
    // Without this, the next check could pass on the value left by the change of service.
    ifm.serviceValues.clear();

    TNQ_COMMON_LSP_TUNNEL_MSG_S update{};
    update.uiGmplsBindIfIndex = kBoundIf;
    update.ucGmplsBindIfPhyType = kUni;
    TNQ_UpdateGmplsTunnelInfo(update, *tunnel, TunnelStateChange::None, ctx);
    Heard();
    EXPECT_EQ(ifm.BandwidthOf(kBoundIf), kTold) << "real update";

    TNQ_IFM_USER_DATA_S entry{.uiOper = TNQ_IFM_OPER_ADD_DATA, .uiMsgCount = 1, .ucProgress = IFM_PROGRESS_FIRST};
    std::vector<uint8_t> message(1024);
    uint16_t length = 0;
    ASSERT_EQ(TNQ_IfmEncAddDataMsg(1, Buffer(message), length, entry, ctx), TNQ_OK);
    // Cuts the buffer to what was encoded, so that the search cannot run into the unused rest of
    // the 1024 bytes.
    message.resize(length);
    const std::array<uint8_t, 4> head{0x03, 0xEC, 0x00, 0x08};  // TLV 1004, 8 bytes
    const auto at = std::ranges::search(message, head);
    ASSERT_FALSE(at.empty()) << "collection";
    // The match covers the TLV's type and length, so its end is where the 8-byte value begins. The
    // check below makes sure that the value lies wholly within the message before it is read.
    const size_t offset = static_cast<size_t>(at.end() - message.begin());
    ASSERT_LE(offset + sizeof(be64), message.size());
    EXPECT_EQ(Load<be64>(Bytes(message), offset), kTold) << "collection";

    TNQ_ProcDelTnlGmplsBindIf(*tunnel, ctx);
    Heard();
    EXPECT_EQ(ifm.BandwidthOf(kBoundIf), 0U) << "the binding goes";
    // The tunnel lets go of the index before the LSP is released, so it doesn't name an LSP that
    // is gone.
    tunnel->WorkingLspXcIndex = TNQ_INVALID_INDEX;
    TNQ_ReleaseXC(*lsp, ctx);
}

}  // namespace
