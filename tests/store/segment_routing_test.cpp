/*
 * Covers the segment routing side of the store: stick labels, the BFD status of a tunnel, and the
 * remote labels of SR-TP with their reverse associations. A stick label is filed under label, XC
 * index and PLSP id, and a remote label under label and far tunnel, so most tests check that these
 * indexes change together. The far label of a tunnel is found by way of its reverse LSP
 * information, and the opposite direction goes from the label to the far tunnel, then by the
 * association to the local tunnel and its working LSP.
 */
#include "store/srte.h"
#include "store/srtp.h"
#include "tests/store/lsp_store_test.h"

namespace {

class SegmentRoutingTest : public LspStoreTest {
protected:
    // An XC index other than 0 stands for one that the partner has assigned and selects
    // IndexMode::Given; with 0 the store picks a fresh one. Returns null if the store refuses.
    TNQ_STICK_LABEL_CB_S* Stick(uint32_t label, uint32_t plspId, uint32_t givenXcIndex = 0) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.uiStickLabel = label;
        request.uiPlspId = plspId;
        request.LspXcIndex = givenXcIndex;
        return TNQ_CreateSrTeStickLabelCb(request, givenXcIndex != 0 ? IndexMode::Given : IndexMode::Fresh, ctx);
    }

    // Seen from here, the far tunnel starts at the node where the local ones end, so its ingress
    // is kEgressId.
    static SrTpRemoteLabelConfiguration Remote(uint32_t label, uint32_t tunnelId) {
        SrTpRemoteLabelConfiguration cfg{label};
        cfg.remote.ipv4Ingress = kEgressId;
        cfg.remote.tunnelId = tunnelId;
        return cfg;
    }

    // The association is updated while the tunnel still holds its previous far key; the new one is
    // written afterwards. Keep this order when changing the helper.
    void SetReverse(TNQ_TUNNEL_CB_S& tunnel, const TNQ_TUNNEL_KEY_S& far) {
        TNQ_ProcessUpdateSrTpReverseAssociation({far}, tunnel, ctx);
        if (!tunnel.ReverseLspInfo)
            tunnel.ReverseLspInfo = TNQ_New<ReverseLspParameters>(MemClass::TunnelCompanion, ctx);
        *tunnel.ReverseLspInfo = {far};
    }

    uint32_t FarLabel(const TNQ_TUNNEL_CB_S& tunnel) {
        // Starts at 0, so a result of TNQ_INVALID_LABEL shows that the lookup wrote it and didn't
        // just leave the variable alone.
        uint32_t label = 0;
        TNQ_GetSrTeFarRemoteLabelByTunnelCb(tunnel, label, ctx);
        return label;
    }

    LspStore& store = ctx.lsps;
};

TEST_F(SegmentRoutingTest, AStickLabelIsLinkedUnderTheKeysThatItHas) {
    TNQ_STICK_LABEL_CB_S& given = Made(Stick(100, 0));
    EXPECT_EQ(given.StickLabelStatus, TNQ_LABEL_STATUS_READY);
    EXPECT_EQ(TNQ_GetSrTeStickLabelCb(100, ctx), &given);
    EXPECT_EQ(TNQ_GetSrTeStickLabelCbByXcIndex(given.LspXcIndex, ctx), &given);
    // A PLSP id of 0 means none, so the label isn't filed under it. Likewise, a label of 0 asks
    // for one to be allocated locally and can't be found by label until then.
    EXPECT_TRUE(store.stickLabelsByPlspId.Empty());

    TNQ_STICK_LABEL_CB_S& wanted = Made(Stick(0, 7));
    EXPECT_TRUE(wanted.LocalAllocFlag);
    EXPECT_EQ(wanted.StickLabelStatus, TNQ_LABEL_STATUS_INIT);
    EXPECT_EQ(store.stickLabelsByPlspId.Find(7), &wanted);
    EXPECT_EQ(TNQ_GetSrTeStickLabelCb(0, ctx), nullptr);
}

TEST_F(SegmentRoutingTest, APlspIdPassesToANewLabelOnlyWhileTheOldIsBeingReleased) {
    const auto empty = Holdings();
    TNQ_STICK_LABEL_CB_S& old = Made(Stick(100, 7));
    // The stack belongs to the stick label from now on and has to go with it, or the final
    // comparison of Holdings would fail.
    old.SrteLabeStack = &NewStack();
    const auto before = Holdings();
    // Refused because PLSP id 7 is in use, and the next one because label 100 is. Neither may
    // leave anything behind.
    EXPECT_EQ(Stick(101, 7), nullptr);
    EXPECT_EQ(Stick(100, 8), nullptr);
    EXPECT_EQ(Holdings(), before);

    old.StickLabelStatus = TNQ_LABEL_STATUS_REP_SENT;
    TNQ_STICK_LABEL_CB_S& next = Made(Stick(101, 7));
    // By now PLSP id 7 leads to the new label. Deleting the old one must not take that entry away.
    TNQ_DeleteLocalResSrTeStickLabel(old, ctx);
    EXPECT_EQ(store.stickLabelsByPlspId.Find(7), &next);
    TNQ_DeleteLocalResSrTeStickLabel(next, ctx);
    EXPECT_EQ(Holdings(), empty);
}

TEST_F(SegmentRoutingTest, TheStandbyTakesTheMastersStickLabelsAsTheyCome) {
    StartAs(TNQ_HA_ROLE_STANDBY, IndexHalf::Upper);
    // On a master, a label in this ready state would keep its PLSP id. The standby hands id 7 to
    // the next label regardless and takes over XC index 12 as given.
    Made(Stick(100, 7, 11)).StickLabelStatus = TNQ_LABEL_STATUS_READY;
    TNQ_STICK_LABEL_CB_S& next = Made(Stick(101, 7, 12));
    EXPECT_EQ(next.LspXcIndex, 12U);
    EXPECT_EQ(store.stickLabelsByPlspId.Find(7), &next);
}

TEST_F(SegmentRoutingTest, ATunnelIsDownByBfdOnlyWhenAllItsLspsAre) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1, TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE);
    TNQ_LSP_CB_S& primary = AddLsp(P2pKeyOf(1, 1));
    TNQ_LSP_CB_S& secondary = AddLsp(P2pKeyOf(1, 2));
    const auto status = [&] { return TNQ_GetAllSrTeLspBfdStatus(tunnel, ctx); };
    EXPECT_EQ(status(), FaultState::Up);

    tunnel.PriLspXcIndex = primary.LspXcIndex;
    primary.GfdLspState = FaultState::Down;
    EXPECT_EQ(status(), FaultState::Up);  // BFD is not configured
    tunnel.PriLspBfdMode = tunnel.SecLspBfdMode = TNQ_BFD_MODE_SUBSCRIBE;
    // The tunnel has no secondary LSP yet, so the primary being down is enough.
    EXPECT_EQ(status(), FaultState::Down);

    tunnel.SecLspXcIndex = secondary.LspXcIndex;
    // The primary is down and nothing has been set for the secondary yet, so there is no verdict.
    // The status recorded in the tunnel is returned, whichever it is.
    for (FaultState recorded : {FaultState::Down, FaultState::Up}) {
        tunnel.Bfd4TeLspStatus = recorded;
        EXPECT_EQ(status(), recorded);
    }
    // A subscription that timed out counts as down, so both LSPs are down now. Setting the
    // secondary to up then brings the whole tunnel up.
    secondary.GfdLspSubState = TNQ_GFD_SUB_STATE_TIMEOUT;
    EXPECT_EQ(status(), FaultState::Down);
    secondary.GfdLspState = FaultState::Up;
    EXPECT_EQ(status(), FaultState::Up);
}

TEST_F(SegmentRoutingTest, ARemoteLabelMovesToAnotherTunnelUnlessThatIsTaken) {
    const auto tunnelOf = [&](uint32_t label) { return Made(TNQ_SRTP_GetRemoteLabelCb(label, ctx)).remote.tunnelId; };
    // The repeated entry is accepted without effect, and the last one moves label 100 from tunnel
    // 1 to tunnel 3, which had none.
    for (const auto& cfg : {Remote(100, 1), Remote(100, 1), Remote(200, 2), Remote(100, 3)}) {
        EXPECT_EQ(TNQ_SRTP_ProcUpdEgRemoteLabel(cfg, ctx), TNQ_OK);
    }
    const auto before = Holdings();
    // Tunnel 2 already has label 200, so it can take neither a used nor a new label. Label 0 and
    // the invalid label are refused for any tunnel.
    for (const auto& cfg : {Remote(100, 2), Remote(300, 2), Remote(0, 4), Remote(TNQ_INVALID_LABEL, 4)}) {
        EXPECT_EQ(TNQ_SRTP_ProcUpdEgRemoteLabel(cfg, ctx), TNQ_SRTP_REFUSED);
    }
    // Label 100 belongs to tunnel 3 by now, so a deletion that names tunnel 1 must not touch it.
    TNQ_SRTP_ProcDelEgRemoteLabel(Remote(100, 1), ctx);
    EXPECT_EQ(Holdings(), before);
    EXPECT_EQ(tunnelOf(100), 3U);
    EXPECT_EQ(tunnelOf(200), 2U);

    TNQ_SRTP_ProcDelEgRemoteLabel(Remote(100, 3), ctx);
    EXPECT_EQ(store.remoteLabelsByLabel.Size(), 1U);
    EXPECT_EQ(store.remoteLabelsByTunnel.Size(), 1U);
}

TEST_F(SegmentRoutingTest, ARemoteLabelAndTheForwardTunnelFindEachOther) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1, TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE);
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1), NodeRole::Ingress);
    tunnel.WorkingLspXcIndex = lsp.LspXcIndex;
    TNQ_SRTP_ProcUpdEgRemoteLabel(Remote(100, 8), ctx);
    EXPECT_EQ(FarLabel(tunnel), TNQ_INVALID_LABEL);

    // The far tunnel has its ends swapped: it starts at kEgressId, just as Remote files it. With
    // tunnel id 8 matching too, both directions find each other.
    SetReverse(tunnel, MakeTunnelKey(TunnelKeyType::P2p, kIngressId, 8, kEgressId));
    EXPECT_EQ(FarLabel(tunnel), 100U);
    EXPECT_EQ(TNQ_GetReverseLspBySubRemoteLabel(100, ctx), &lsp);
    EXPECT_EQ(Made(TNQ_GetSrTpReverseLspByForwardLspKey(lsp.key, ctx)).FTunnelId, tunnel.FTunnelId);

    SetReverse(tunnel, MakeTunnelKey(TunnelKeyType::P2p, kIngressId, 9, kEgressId));
    // Label 100 still names far tunnel 8, but the local tunnel now expects 9. The association was
    // replaced and not added to, hence the size of 1.
    EXPECT_EQ(TNQ_GetReverseLspBySubRemoteLabel(100, ctx), nullptr);
    EXPECT_EQ(store.srTpReverseAssociations.Size(), 1U);
    TNQ_ProcessDeleteSrTpReverseAssociation(tunnel, ctx);
    EXPECT_TRUE(store.srTpReverseAssociations.Empty());
}

TEST_F(SegmentRoutingTest, AnIpv6TunnelFindsItsFarLabelAsTheConfigurationFilesIt) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1, TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRTE);
    SetReverse(tunnel, MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 8, {kIpv6Ends.egress, kIpv6Ends.ingress}));
    // The far label has to be found whichever tunnel type the configuration carries for the same
    // tunnel.
    for (uint32_t tunnelType : {0U, 1U}) {
        TNQ_SRTP_ProcUpdEgRemoteLabel({100, {true, {kIpv6Ends.egress}, 8, tunnelType}}, ctx);
        EXPECT_EQ(FarLabel(tunnel), 100U);
    }
    // A far key without tunnel id and addresses removes the association instead of filing an empty
    // one.
    SetReverse(tunnel, MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 0, {}));
    EXPECT_TRUE(store.srTpReverseAssociations.Empty());
}

}  // namespace
