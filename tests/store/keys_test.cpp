// The order of each kind of key, and the texts of tunnel and LSP keys.
#include "tnq/keys.h"

#include "store/key_format.h"
#include "tests/support/platform_test.h"
#include "tnq/ring.h"
#include "tnq/state/debug.h"
#include "tnq/state/diagnostics.h"

namespace {

// Larger than 1 as a number, but smaller as a signed one and by its first byte on a little-endian host.
constexpr uint32_t kHigh = 0x80000000;
constexpr uint16_t kHigh16 = 0x8000;

// The tables raise one field from each row to the next, the least significant first, and lower the
// field raised before. So every row must beat all those above it.
template <class Key>
void ExpectAscending(int (*compare)(const Key&, const Key&), const std::vector<Key>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t j = 0; j < keys.size(); ++j) {
            EXPECT_EQ(compare(keys[i], keys[j]), (i > j) - (i < j)) << "rows " << i << " and " << j;
        }
    }
}

constexpr Ipv6Addr kLow6{0x20, 0x01};
constexpr Ipv6Addr kNext6{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr Ipv6Addr kHigh6{0xFE};

using KeyOrder = PlatformTest;

TEST_F(KeyOrder, Tunnels) {
    using enum TunnelKeyType;
    ExpectAscending(TNQ_CompareTunnelKey, {
                                              MakeTunnelKey(P2p, 1, 1, 1),
                                              MakeTunnelKey(P2p, kHigh, 1, 1),    // egress
                                              MakeTunnelKey(P2p, 1, 1, kHigh),    // ingress
                                              MakeTunnelKey(P2p, 1, kHigh16, 1),  // tunnel id
                                              MakeTunnelKey(P2mp, 1, 1, 1),
                                              MakeTunnelKey(P2mp, 1, kHigh16, 1),  // tunnel id
                                              MakeTunnelKey(P2mp, kHigh, 1, 1),    // P2MP id
                                              MakeTunnelKey(P2mp, 1, 1, kHigh),    // ingress
                                              MakeTunnelKey(Gmpls, 1, 1, kHigh),
                                              MakeTunnelKey(Gmpls, 1, 2, 1),
                                              MakeIpv6TunnelKey(Ipv6, 1, {kLow6, kLow6}),
                                              MakeIpv6TunnelKey(Ipv6, 1, {kLow6, kNext6}),
                                              MakeIpv6TunnelKey(Ipv6, 1, {kHigh6, kLow6}),
                                              MakeIpv6TunnelKey(Ipv6, 2, {kLow6, kLow6}),
                                              MakeIpv6TunnelKey(Srh, 1, {kLow6, kLow6}),
                                              MakeIpv6TunnelKey(Srh, 1, {kLow6, kNext6}),
                                          });
}

TEST_F(KeyOrder, PointToPointLsps) {
    for (LspKeyType type : {LspKeyType::P2p, LspKeyType::Gmpls, LspKeyType::SrTe}) {
        ExpectAscending(TNQ_CompareLspKey, {
                                               MakeLspKey(type, 1, 1, {1, 1, 1, 1}),
                                               MakeLspKey(type, 1, 1, {1, 1, 1, kHigh}),    // RSVP's XC index
                                               MakeLspKey(type, 1, 1, {1, 1, kHigh, 1}),    // sender
                                               MakeLspKey(type, 1, kHigh16, {1, 1, 1, 1}),  // LSP id
                                               MakeLspKey(type, 1, 1, {kHigh, 1, 1, 1}),    // egress
                                               MakeLspKey(type, 1, 1, {1, kHigh, 1, 1}),    // ingress
                                               MakeLspKey(type, kHigh16, 1, {1, 1, 1, 1}),  // tunnel id
                                           });
    }
}

TEST_F(KeyOrder, OtherLsps) {
    using enum LspKeyType;
    ExpectAscending(TNQ_CompareLspKey, {
                                           MakeLspKey(P2p, 9, 9, {9, 9, 9, 9}),
                                           MakeLspKey(P2mp, 1, 1, {1, 1, 1, 0}),
                                           MakeLspKey(P2mp, 1, 1, {1, 1, kHigh, 0}),    // sender
                                           MakeLspKey(P2mp, 1, kHigh16, {1, 1, 1, 0}),  // LSP id
                                           MakeLspKey(P2mp, 1, 1, {1, kHigh, 1, 0}),    // ingress
                                           MakeLspKey(P2mp, kHigh16, 1, {1, 1, 1, 0}),  // tunnel id
                                           MakeLspKey(P2mp, 1, 1, {kHigh, 1, 1, 0}),    // P2MP id
                                           MakeBiStaticLspKey(1, SlspDirection::Forward),
                                           MakeBiStaticLspKey(1, SlspDirection::Backward),
                                           MakeBiStaticLspKey(kHigh, SlspDirection::Forward),
                                           MakeStaticCrLspKey(1),
                                           MakeStaticCrLspKey(kHigh),
                                           MakeRingLspKey(1, 1, RingLspType::EastWorking),
                                           MakeRingLspKey(1, 1, RingLspType::WestProtection),
                                           MakeRingLspKey(1, 0x80, RingLspType::EastWorking),
                                           MakeRingLspKey(kHigh, 1, RingLspType::EastWorking),
                                           MakeIpv6LspKey(Srh, 1, 1, {kLow6, kLow6}),
                                           MakeIpv6LspKey(Srh, 1, 2, {kLow6, kLow6}),
                                           MakeIpv6LspKey(Srh, 1, 1, {kLow6, kNext6}),
                                           MakeIpv6LspKey(Srh, 1, 1, {kHigh6, kLow6}),
                                           MakeIpv6LspKey(Srh, 2, 1, {kLow6, kLow6}),
                                           MakeIpv6LspKey(Ipv6, 1, 1, {kLow6, kLow6}),
                                           MakeIpv6LspKey(Ipv6, 1, 2, {kLow6, kLow6}),
                                       });
}

TEST_F(KeyOrder, SegmentsRequestsAndLeaves) {
    // Segment keys are {label, interface, hop}.
    ExpectAscending(TNQ_CompareInSegmentKey, {{1, 1, 1}, {kHigh, 1, 1}, {1, 1, kHigh}, {1, kHigh, 1}});
    ExpectAscending(TNQ_CompareOutSegmentKey, {{1, 1, 1}, {kHigh, 1, 1}, {1, 1, kHigh}, {1, kHigh, 1}});
    ExpectAscending(TNQ_CompareTnqiInSegKey, {{1, 1, 1}, {kHigh, 1, 1}, {1, 1, kHigh}, {1, kHigh, 1}});
    ExpectAscending(TNQ_CompareTnqiOutSegKey, {{1, 1, 1}, {1, 1, kHigh}, {1, kHigh, 1}, {kHigh, 1, 1}});
    ExpectAscending(
        TNQ_CompareCtrlCbKey,
        {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 2}, {1, 1, 1, 2, 1}, {1, 1, 2, 1, 1}, {1, 2, 1, 1, 1}, {2, 1, 1, 1, 1}});
    ExpectAscending(TNQ_CompareLeafKey, {{NodeRole::Transit, 1}, {NodeRole::Transit, kHigh}, {NodeRole::Egress, 1}});
    ExpectAscending(TNQ_CompareNHPKey, {{1, 1}, {1, kHigh}, {2, 1}});
    ExpectAscending(TNQ_CompareRtSubsKey, {{1, 8}, {1, 32}, {kHigh, 8}});
}

TEST_F(KeyOrder, Associations) {
    // {preference, original, split}
    ExpectAscending(TNQ_CompareAssociTnlKeyWithPreference, {{1, 1, 1}, {1, 1, 2}, {2, 1, 1}, {1, 2, 1}});
    ExpectAscending(TNQ_CompareAssociateTunnelKey, {{9, 1, 1}, {5, 1, 2}, {1, 2, 1}});
    ExpectAscending(TNQ_CompareEgressOamBackward,
                    {{1, MakeStaticCrLspKey(1)}, {1, MakeStaticCrLspKey(2)}, {2, MakeStaticCrLspKey(1)}});
    ExpectAscending(TNQ_CompareSrTpRemoteTunnelKey, {
                                                        {.ipv4Ingress = 1, .tunnelId = 1},
                                                        {.ipv4Ingress = 1, .tunnelId = 2},
                                                        {.ipv4Ingress = kHigh, .tunnelId = 1},
                                                        {.isIpv6 = true, .ipv6Ingress = kLow6, .tunnelId = 2},
                                                        {.isIpv6 = true, .ipv6Ingress = kNext6, .tunnelId = 1},
                                                        {.ipv4Ingress = 1, .tunnelId = 1, .tunnelType = 1},
                                                    });
}

TEST_F(KeyOrder, AlarmsAndDebugConditions) {
    ExpectAscending(TNQ_CompareAlarmKey, {{1, 1}, {1, 2}, {kHigh, 1}});
    ExpectAscending(TNQ_CompareDebugSwtKey,
                    {{.ingress = 1}, {.ingress = kHigh}, {.egress = 1}, {.lspId = 1}, {.session = 1}, {.level = 1}});
}

TEST_F(KeyOrder, Subscriptions) {
    using enum SubscriptionLspKeyType;
    constexpr SlotRole kPri = IF_TNQI_LSP_ROLE_PRIMARY;
    constexpr SlotRole kSec = IF_TNQI_LSP_ROLE_SECONDARY;
    ExpectAscending(TNQ_CompareSubscribeLspKey,
                    {
                        {P2p, {.lsp = MakeLspKey(LspKeyType::P2p, 1, 2, {})}},
                        {P2p, {.lsp = MakeLspKey(LspKeyType::P2p, 2, 1, {})}},
                        {Ipv4User, {.user = {1, kPri, 0}}},
                        {Ipv4User, {.user = {1, kSec, 0}}},
                        {Ipv4User, {.user = {2, kPri, 0}}},
                        {Forward, {.fwd = {9, 1, 1, kPri}}},
                        {Forward, {.fwd = {8, 1, 1, kSec}}},
                        {Forward, {.fwd = {7, 2, 1, kPri}}},  // tunnel type
                        {Forward, {.fwd = {6, 1, 2, kPri}}},  // FtId
                        {XcIndex, {.xc = {9, 9, 1}}},
                        {XcIndex, {.xc = {1, 1, 2}}},
                        {Ring, {.ring = {1, TNQ_RING_DIRECTION_EAST, 1}}},
                        {Ring, {.ring = {1, TNQ_RING_DIRECTION_EAST, 2}}},
                        {Ring, {.ring = {1, TNQ_RING_DIRECTION_WEST, 1}}},
                        {Ring, {.ring = {2, TNQ_RING_DIRECTION_EAST, 1}}},
                        {RemoteLabel, {.remoteLabel = 1}},
                        {RemoteLabel, {.remoteLabel = 2}},
                        {BindingSid, {.bindingSid = 1}},
                        {BindingSid, {.bindingSid = 2}},
                        {Ipv6, {.lsp = MakeIpv6LspKey(LspKeyType::Ipv6, 1, 1, {kLow6, kLow6})}},
                        {Ipv6, {.lsp = MakeIpv6LspKey(LspKeyType::Ipv6, 1, 1, {kLow6, kNext6})}},
                        {User, {.user = {1, kPri, 0}}},
                    });
    ExpectAscending(
        TNQ_CompareP2pvcDestLspKey,
        {{1, 1, kPri, 1}, {1, 1, kPri, kHigh16}, {1, 1, kSec, 1}, {1, kHigh, kPri, 1}, {kHigh, 1, kPri, 1}});
    ExpectAscending(TNQ_CompareSubscribeTnnlKey,
                    {
                        {.usTnnlKeyType = SubscriptionTunnelKeyType::FtId, .uiTnnlType = 9, .uiFTunnelId = 1},
                        {.usTnnlKeyType = SubscriptionTunnelKeyType::FtId, .uiTnnlType = 1, .uiFTunnelId = 2},
                        {.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = 1, .uiFTunnelId = 9},
                        {.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = 2, .uiFTunnelId = 1},
                    });
    ExpectAscending(TNQ_CompareRingCbSubsLspKey, {
                                                     {TNQ_RING_DIRECTION_EAST, {Ipv4User, {.user = {2, kPri, 0}}}},
                                                     {TNQ_RING_DIRECTION_EAST, {XcIndex, {.xc = {0, 0, 1}}}},
                                                     {TNQ_RING_DIRECTION_WEST, {Ipv4User, {.user = {1, kPri, 0}}}},
                                                 });
}

TEST_F(KeyOrder, FieldsOutsideTheIdentityDoNotCount) {
    EXPECT_TRUE(MakeLspKey(LspKeyType::P2mp, 1, 1, {1, 1, 1, 1}) == MakeLspKey(LspKeyType::P2mp, 1, 1, {1, 1, 1, 2}));
    EXPECT_TRUE(MakeStaticCrLspKey(7) == MakeLspKey(LspKeyType::StaticCr, 1, 2, {7, 3, 4, 5}));
    EXPECT_TRUE(MakeTunnelKey(TunnelKeyType::P2pVc, 1, 1, 1) == MakeTunnelKey(TunnelKeyType::P2pVc, 2, 2, 2));
    EXPECT_EQ(TNQ_CompareUserLspKey({1, IF_TNQI_LSP_ROLE_WORKING, 0}, {1, IF_TNQI_LSP_ROLE_WORKING, 1}), 0);
    EXPECT_EQ(TNQ_CompareFwdLspKey({1, 2, 3, IF_TNQI_LSP_ROLE_WORKING}, {9, 2, 3, IF_TNQI_LSP_ROLE_WORKING}), 0);
    EXPECT_EQ(TNQ_CompareAssociateTunnelKey({1, 2, 3}, {9, 2, 3}), 0);
    EXPECT_EQ(TNQ_CompareSrTpReverseLspKey({.ipv4Ingress = 1, .tunnelType = 1}, {.ipv4Ingress = 1, .tunnelType = 2}),
              0);
}

template <class Key>
std::string Text(int (*form)(char*, size_t, const Key&), const Key& key) {
    char text[200] = "untouched";
    form(text, sizeof text, key);
    return text;
}

using KeyFormat = PlatformTest;

TEST_F(KeyFormat, Tunnels) {
    using enum TunnelKeyType;
    const std::pair<TNQ_TUNNEL_KEY_S, const char*> cases[] = {
        {MakeTunnelKey(P2p, 0xA, 10, 0xB), "P2P Tunnel:TunnelExtId = b, EgressAddr = a, TunnelID = 10"},
        {MakeTunnelKey(Gmpls, 0xA, 10, 0xB), "GMPLS Tunnel:TunnelExtId = b, EgressAddr = a, TunnelID = 10"},
        {MakeTunnelKey(P2mp, 0xA, 10, 0xB), "P2MP Tunnel:TunnelExtId = b, P2mpID = a, TunnelID = 10"},
        {MakeIpv6TunnelKey(Srh, 10, {kLow6, kNext6}),
         "IPV6 Tunnel:TunnelID = 10, IngressAddr=2001::, EgressAddr=2001::1, TunnelType=32768"},
        {MakeTunnelKey(P2pVc, 0xA, 10, 0xB), "untouched"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(Text(TNQ_FormTnlKeyStr, key), text);
}

TEST_F(KeyFormat, Lsps) {
    using enum LspKeyType;
    const std::pair<TNQ_LSP_KEY_S, const char*> cases[] = {
        {MakeLspKey(SrTe, 1, 2, {0xA, 0xB, 0xC, 13}),
         "P2P lsp:SendAddr = c, ExtenedID = b, EgressAddr = a, LspId = 2, TnnlId = 1, RsvpXcIndex = 13"},
        {MakeLspKey(P2mp, 1, 2, {0xA, 0xB, 0xC, 0}),
         "P2MP lsp:SendAddr = c, ExtenedID = b, P2mpId = a, LspId = 2, TnnlId = 1"},
        {MakeBiStaticLspKey(7, SlspDirection::Backward), "Bi-Slsp:LspNameId = 7, Direct = 2"},
        {MakeStaticCrLspKey(7), "StaticCrLsp:LspNameId = 7"},
        {MakeRingLspKey(7, 8, RingLspType::WestWorking), "RingLsp:RingId = 7, SinkNodeId = 8, LspType = 3"},
        {MakeIpv6LspKey(Ipv6, 1, 2, {kLow6, kNext6}),
         "IPV6 LSP:TunnelID = 1, LspID = 2, IngressAddr = 2001::, EgressAddr = 2001::1, LspType = 8192"},
        {MakeLspKey(P2pNv, 1, 2, {}), "Unknown LspKeyType(0x200)"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(Text(TNQ_FormLspKeyStr, key), text);
}

}  // namespace
