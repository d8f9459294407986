// The clients' TLVs, written out by hand, against the records that they fill.
#include "client/feature_codec.h"
#include "tests/client/codec_test.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kAddHead = " ffffffff 0001 02 08 00000011 0000001e 00000022 01 ffffff ";
const std::string kUpdateHead = " 0001 01 01 01 03 10 04 000005dc 0000001e 0000012c 06 01 ffff 00000011 01 ffffff ";
const std::string kIn = " 0017 0014 00 01 ffff 0a000001 0000000b 00000400 ffffffff ";
const std::string kOut = " 0018 0018 00 00 ffff 000005dc 0000000c 0a000102 00000500 06 ffffff ";
const std::string kReverseIn = " 0017 0014 01 01 0000 0a000102 0000000c 00000600 00000000 ";
const std::string kReverseOut = " 0018 0018 01 01 0000 00000200 0000000b 0a000001 00000700 06 000000 ";
const std::string kDsTeHead = " 03 02 01 ff 00000001 00000002 00000004 00000064 000000c8 0000012c ";
const std::string kBandwidth = " 0009 002c" + kDsTeHead + "0041 000c 05 ffffff 000003e8 000007d0 ";
const std::string kFrrInfo = " 000c 001c 03 ff*11 00000123 04040404 ffff 0063 01010101 ";

using ClientDecode = CodecTest;

// ---- Tunnels ----

TEST_F(ClientDecode, AddTunnel) {
    const Tlv tlv = TlvOf("0023 004c" + kAddHead + "0002" + kSession +
                          "0056 0004 09 ffffff  009d 0004 00400000  00a4 0008 00000032 01 ffffff  00c1 0004 01 000000");
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    ASSERT_EQ(TNQ_DecMsgAddTnnl(tlv, request, ctx), TNQ_OK);

    EXPECT_EQ(request.stTunnelKey, TunnelKey());
    EXPECT_EQ(request.usTunnelType, 1);
    EXPECT_EQ(request.ucTunnelStatus, TunnelState::Down);
    EXPECT_EQ(request.ucTunnelFlag, 8);
    EXPECT_EQ(request.uiStId, 0x11U);
    EXPECT_EQ(request.uiWtrTimeValue, 30U);
    EXPECT_EQ(request.uiTnlIfIndex, 0x22U);
    EXPECT_EQ(request.ucTnlOutLayerFlag, 1);
    EXPECT_EQ(request.ucTunnelWeight, 9);
    EXPECT_EQ(request.uiAttributeFlag, TNQ_ATTRIBUTE_ENTROPY_LABEL);
    EXPECT_EQ(request.metric.uiAbsoluteMetric, 50U);
    EXPECT_EQ(request.metric.ucInheritIgpFlag, 1);
    EXPECT_EQ(request.ucIfitFlag, 1);
    EXPECT_THAT(LastErrors(), IsEmpty());
}

TEST_F(ClientDecode, UpdateTunnelFillsTheSlotsByRole) {
    const Tlv tlv = TlvOf("0026 006c" + kUpdateHead + "0002" + kSession + "0074 0008 01 02 03 ff 00000022" +
                          "0028 0020 01 ff 02 03 01 00 0005  0004" + kLspKey + "0028 0008 00 00 00 00 00 02 0006");
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    request.PresetSlotRoles();
    ASSERT_EQ(TNQ_DecMsgUpdTnnl(tlv, request, ctx), TNQ_OK);

    EXPECT_EQ(request.stTunnelKey, TunnelKey());
    EXPECT_EQ(request.ucTunnelStatus, TunnelState::Up);
    EXPECT_EQ(std::tuple(request.ucTrafficLock, request.ucLsrRole, request.ucLspProtectType, request.ucTunnelFlag,
                         request.ucTunnelWeight),
              std::tuple(1, NodeRole::Ingress, 3, 0x10, 4));
    EXPECT_EQ(std::tuple(request.uiTnnlMtu, request.uiWtrTimeValue, request.uiTrafficPeriod, request.uiStId),
              std::tuple(1500U, 30U, 300U, 0x11U));
    EXPECT_EQ(std::tuple(request.ucTnlOamLmTaps, request.ucTnlOutLayerFlag, request.ucIsDegradedDown),
              std::tuple(6, 1, 1));
    EXPECT_EQ(std::tuple(request.ucTunnelProtState, request.ucTnlSigProt, request.ucPriLspFlag, request.uiTnlIfIndex),
              std::tuple(1, 2, 3, 0x22U));

    EXPECT_TRUE(request.Has(TNQ_TNNL_FLAG_HSB_LSP_INFO));
    EXPECT_EQ(request.ucHsbLspMask, 0x9) << "a role that names no slot falls into the last";
    const TNQ_HSB_LSP_INFO_S& primary = request.astHsbLspInfo[0];
    EXPECT_EQ(std::tuple(primary.ucCurBfdMode, primary.ucInitDown, primary.ucLspSlotFlag, primary.ucWorkingFlag,
                         primary.usLspId),
              std::tuple(1, 2, 3, 1, 5));
    EXPECT_EQ(request.astHsbLspKey[0], LspKey());
    EXPECT_EQ(request.astHsbLspInfo[1].ucLspRole, IF_TNQI_LSP_ROLE_SECONDARY);
    EXPECT_EQ(request.astHsbLspInfo[3].usLspId, 6);
}

TEST_F(ClientDecode, EverySessionIsUnderstoodInADeleteAndInAcknowledgements) {
    const std::pair<std::string, TNQ_TUNNEL_KEY_S> sessions[] = {
        {"0002" + kSession, TunnelKey()},
        {"0003" + kSession, TunnelKey(TunnelKeyType::P2mp)},
        {"0047" + kSession, TunnelKey(TunnelKeyType::Gmpls)},
        {"0096" + kIpv6Session, MakeIpv6TunnelKey(TunnelKeyType::Srh, 7, kIpv6Ends)},
        {"00af" + kIpv6Session, MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 7, kIpv6Ends)},
        {"", TNQ_TUNNEL_KEY_S{}},
    };
    for (const auto& [session, expected] : sessions) {
        SCOPED_TRACE(session);
        TNQ_DEL_TUNNEL_MSG_S request{};
        TNQ_TUNNEL_KEY_S notified{};
        TNQ_TUNNEL_KEY_S failed{};
        EXPECT_EQ(TNQ_DecTlvDelTnnl(TlvOf(41, session), request, ctx), TNQ_OK);
        EXPECT_EQ(TNQ_DecTnqiTlvNotifyTnnl(TlvOf(103, session), notified, ctx), TNQ_OK);
        EXPECT_EQ(TNQ_DecTnqiTlvNotifyTnnlErr(TlvOf(46, "35 000000" + session), failed, ctx), TNQ_OK);
        EXPECT_THAT((std::array{request.stTunnelKey, notified, failed}), testing::Each(expected));
    }
}

TEST_F(ClientDecode, GmplsKeysAreOnlyForGmplsTunnels) {
    const std::string gmplsHead = "00000000 0008 00*18";
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    EXPECT_EQ(TNQ_DecMsgAddTnnl(TlvOf(35, kAddHead + "0047" + kSession), request, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(request.stTunnelKey.type, TunnelKeyType::None);
    EXPECT_EQ(TNQ_DecMsgUpdTnnl(TlvOf(38, kUpdateHead + "0028 0020 00*8 0048" + kLspKey), request, ctx),
              TNQ_ERR_FAILED);
    EXPECT_EQ(TNQ_DecMsgAddTnnl(TlvOf(35, gmplsHead + " 0047" + kSession), request, ctx), TNQ_OK);
    EXPECT_EQ(request.stTunnelKey, TunnelKey(TunnelKeyType::Gmpls));
}

TEST_F(ClientDecode, SubTlvsThatDoNotBelongAreRecordedAndSkipped) {
    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnel{};
    const std::string weightAndLongIfit = "0056 0004 09 000000  00c1 0008 01 00*7  0002";
    EXPECT_EQ(TNQ_DecMsgUpdTnnl(TlvOf(38, kUpdateHead + weightAndLongIfit + kSession), tunnel, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(tunnel.ucTunnelWeight, tunnel.ucIfitFlag, tunnel.stTunnelKey), std::tuple(4, 0, TunnelKey()));

    EXPECT_EQ(TNQ_DecMsgAddTnnl(TlvOf(35, kAddHead + "0074 0008 01 00*7"), tunnel, ctx), TNQ_OK);
    EXPECT_EQ(tunnel.ucTunnelProtState, 0);

    TNQ_COMMON_LSP_MSG_S lsp{};
    EXPECT_EQ(TNQ_DecMsgUpdLsp(TlvOf(39, "0048" + kLspKey), lsp, ctx), TNQ_OK);
    EXPECT_EQ(lsp.stLspKey.type, LspKeyType::None);

    EXPECT_THAT(LastErrors(), ElementsAre("<INTF:771, MSG:MSG_TNQI_UPDATE>TNQ receive unknown [usSubTlvType = 0x56]",
                                          "<INTF:771, MSG:->TNQ receive unknown [usSubTlvType = 0x74]",
                                          "<INTF:771, MSG:->Receive unknown [usSubTlvType = 0x48]"));
}

TEST_F(ClientDecode, SmoothedTunnelIsAnUpdateWithItsFtId) {
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    const Tlv tlv =
        TlvOf("002c 0048 00000099 ff*6 0004 00000abc  0027 0000  0026 0030" + kUpdateHead + "0002" + kSession);
    ASSERT_EQ(TNQ_DecMsgSmoothTnnl(tlv, request, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.ucMsgType, request.uiFtid, request.uiStId, request.usTunnelType, request.stTunnelKey),
              std::tuple(17, 0xabcU, 0x11U, 1, TunnelKey()));
    EXPECT_THAT(LastErrors(), ElementsAre(HasSubstr("TNQ receive unknown [TlvType = 0x27]")));
}

// ---- Tunnel groups ----

TEST_F(ClientDecode, TunnelGroupReadsItsFixedValueZeroPadded) {
    TNQ_TNLGRP_MSG_S group{};
    ASSERT_EQ(TNQ_DecMsgUpdTnlGrp(TlvOf(93, "00000005 00000006 00000007"), group, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(group.uiTunnelGroupIndex, group.uiApsInstIndex, group.uiWorkingFtId, group.uiProtectionFtId,
                         group.ucSwitchResult),
              std::tuple(5U, 6U, 7U, 0U, 0));
    ASSERT_EQ(TNQ_DecMsgUpdTnlGrp(TlvOf(93, "00000005 00000006 00000007 00000008 02 ffffff 00000009"), group, ctx),
              TNQ_OK);
    EXPECT_EQ(std::tuple(group.uiProtectionFtId, group.ucSwitchResult), std::tuple(8U, 2));
    EXPECT_EQ(TNQ_DecMsgUpdTnlGrp(TlvOf(94, "00000005"), group, ctx), TNQ_ERR);

    // In a smoothing batch a TLV of another type is recorded and passed over.
    TNQ_TNLGRP_MSG_S smoothed{};
    EXPECT_EQ(TNQ_DecTlvSmoothTnlGrp(TlvOf(94, "00000005"), smoothed, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(smoothed.ucMsgType, smoothed.uiTunnelGroupIndex), std::tuple(19, 0U));
    EXPECT_THAT(LastErrors(), ElementsAre("<INTF:771, MSG:MSG_TNQI_UPDATE>TNQ receive unknown [TlvType = 0x5e]",
                                          "<INTF:771, MSG:MSG_TNQI_BATCH_UPDATE>TNQ: unknow [TlvType = 0x5e]"));
}

// Only the original tunnel's own record, whose two FtIds are the same, may carry the group's extension.
TEST_F(ClientDecode, AssociatedGroupTakesAnExtensionOnlyOnTheOriginalsOwnRecord) {
    const std::string own = "00000010 00000010 ";
    const std::string member = "00000010 00000011 ";
    const std::string extension = " 00bb 0008 03 ffffff 000001f4";
    struct Case {
        std::string value;
        Result result;
        uint8_t backupType;
        uint32_t wtr;
        size_t faults;
    };
    const Case cases[] = {
        {member, TNQ_OK, 0, 0, 0},
        {member + extension, TNQ_ERR, 0, 0, 0},  // longer than a member's record may be
        {own + extension, TNQ_OK, 3, 500, 0},
        {own + " 00bc 0008 03 ffffff 000001f4", TNQ_OK, 0, 0, 0},   // another sub-TLV is walked over
        {own + " 00bb 000c 03 ffffff 000001f4", TNQ_ERR, 0, 0, 1},  // its value overruns the record
        {own + " 00bb", TNQ_ERR, 0, 0, 1},                          // too short for a header
        {own + extension + " 0000", TNQ_ERR, 0, 0, 0},              // longer than 20 bytes
    };
    for (const Case& c : cases) {
        TNQ_ASSO_TNLGRP_MSG_S group{};
        EXPECT_EQ(TNQ_DecMsgUpdAssociTnlGrp(TlvOf(158, c.value), group, ctx), c.result) << c.value;
        EXPECT_EQ(std::tuple(group.uiOriginalFtid, group.ucBackupType, group.uiWtr),
                  std::tuple(0x10U, c.backupType, c.wtr))
            << c.value;
        EXPECT_EQ(firstBoard.TakeFaults().size(), c.faults) << c.value;
    }
    EXPECT_THAT(LastErrors(), IsEmpty());

    TNQ_ASSO_TNLGRP_MSG_S smoothed{};
    EXPECT_EQ(TNQ_DecTlvSmoothAssociTnlGrp(TlvOf(158, member + extension), smoothed, ctx), TNQ_ERR);
    EXPECT_EQ(smoothed.ucMsgType, 20);
    EXPECT_THAT(LastErrors(), ElementsAre("<INTF:771, MSG:MSG_TNQI_BATCH_UPDATE>Dec Upd AssociTnlGrp msg: failed"));
}

// ---- Cross-connects ----

TEST_F(ClientDecode, Reservation) {
    const Tlv tlv = TlvOf("0016 009c 00000077 02 01 ffff  0004" + kLspKey + kIn + kOut + kBandwidth +
                          "007d 0004 1e ffffff  007e 0004 00000064  009d 0004 00400000");
    TNQ_COMMON_LSP_MSG_S request{};
    ASSERT_EQ(TNQ_DecMsgCommLspXc(tlv, request, ctx), TNQ_OK);

    EXPECT_EQ(std::tuple(request.uiTransNum, request.ucLsrRole, request.ucLspSupportCrc),
              std::tuple(0x77U, NodeRole::Transit, 1));
    EXPECT_EQ(std::tuple(request.uiPresentFlags, request.usLspKind, request.stLspKey), std::tuple(0x1EU, 1, LspKey()));
    EXPECT_EQ(request.in.Key(), (TNQ_IN_SEG_KEY_S{0x400, 11, 0x0a000001}));
    EXPECT_TRUE(request.in.IsInactive());
    EXPECT_EQ(request.out.Key(), (TNQ_OUT_SEG_KEY_S{0x500, 12, 0x0a000102}));
    EXPECT_EQ(std::tuple(request.out.uiMtu, request.out.ucOutSegFlag), std::tuple(1500U, 6));
    EXPECT_EQ(std::tuple(request.gmpls.ucSwitchingType, request.gmpls.uiSuggestedLabel, request.uiAttributeFlag),
              std::tuple(30, 100U, 0x400000U));

    const TNQ_LSP_BW_INFO_S& bw = request.stBwInfo;
    EXPECT_EQ(std::tuple(bw.ucLspSetupPriority, bw.ucLspHoldingPriority, bw.ucResvStyle, bw.ucBwBitmap),
              std::tuple(3, 2, ResvStyle::FixedFilter, 5));
    EXPECT_THAT(bw.auiBwStart, ElementsAre(1000, 0, 2000, 0, 0, 0, 0, 0));
    EXPECT_THAT((std::array{bw.uiExcludeAny, bw.uiIncludeAny, bw.uiIncludeAll, bw.uiPir, bw.uiCbs, bw.uiPbs}),
                ElementsAre(1, 2, 4, 100, 200, 300));
    EXPECT_EQ(ctx.debug.object.lspId, 5);
}

TEST_F(ClientDecode, ReverseSegmentsAndP2mpKeysGoToTheirOwnFields) {
    TNQ_COMMON_LSP_MSG_S gmpls{};
    ASSERT_EQ(TNQ_DecMsgCommLspXc(TlvOf(22, "00*8 0048" + kLspKey + kReverseIn + kReverseOut), gmpls, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(gmpls.uiPresentFlags, gmpls.usLspKind), std::tuple(0xD0U, 8));
    EXPECT_EQ(gmpls.reverseIn.Key(), (TNQ_IN_SEG_KEY_S{0x600, 12, 0x0a000102}));
    EXPECT_EQ(gmpls.reverseOut.Key(), (TNQ_OUT_SEG_KEY_S{0x700, 11, 0x0a000001}));
    EXPECT_EQ(std::tuple(gmpls.reverseOut.uiMtu, gmpls.in.uiInLabel, gmpls.out.uiOutLabel), std::tuple(0x200U, 0U, 0U));

    TNQ_COMMON_LSP_MSG_S p2mp{};
    const Tlv tlv = TlvOf(22, "00*8 0005" + kP2mpLspKey + "0006 000c 04 00 0002 01010101 05050505");
    ASSERT_EQ(TNQ_DecMsgCommLspXc(tlv, p2mp, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(p2mp.uiPresentFlags, p2mp.usLspKind, p2mp.stLspKey),
              std::tuple(0x30U, 4, LspKey(LspKeyType::P2mp)));
    EXPECT_EQ(std::tuple(p2mp.stSubLspKey.role, p2mp.stSubLspKey.subGroupId, p2mp.stSubLspKey.s2lDestination),
              std::tuple(NodeRole::Egress, 2, 0x05050505U));
}

TEST_F(ClientDecode, Bandwidth) {
    struct Case {
        std::string value;
        Result result;
        std::string error;
        uint32_t classType2;
    };
    const Case cases[] = {
        {kDsTeHead, TNQ_OK, "", 0},
        {kDsTeHead + "0041 000a 05 000000 000003e8 07d0", TNQ_OK, "", 0},
        {kDsTeHead + "0042 0001 00  0041 0008 04 000000 000007d0", TNQ_OK, "Get unknown TLV type[66]", 2000},
        {"00*27", TNQ_ERR, "check tlv length failed when decode ENUM_TLV_TNQI_DSTE_BW", 0},
        {kDsTeHead + "0041 0000", TNQ_ERR, "the tlv type or length is invalid", 0},
        {kDsTeHead + "0041 000c 04 000000 000007d0", TNQ_ERR, "ENUM_TLV_TNQI_DSTE_BW", 0},
        {kDsTeHead + "0000 0004 00000000", TNQ_ERR, "the tlv type or length is invalid", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TNQ_LSP_BW_INFO_S bandwidth{};
        EXPECT_EQ(TNQ_DecSubTlvDsTeBandwith(TlvOf(9, c.value), bandwidth, ctx), c.result);
        EXPECT_THAT(LastErrorText(), HasSubstr(c.error));
        EXPECT_EQ(bandwidth.auiBwStart[2], c.classType2);
    }
}

TEST_F(ClientDecode, UpdateOwnsItsLeavesEvenWhenItFails) {
    const std::string leaves = "0024 0008 04 ffffff 05050505  0024 0008 02 000000 06060606 ";
    TNQ_COMMON_LSP_MSG_S request{};
    const Tlv tlv = TlvOf(104, "0005" + kP2mpLspKey + kBandwidth + "007f 000c 00000001 00000002 00000003" + leaves);
    ASSERT_EQ(TNQ_DecMsgUpdLsp(tlv, request, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.uiPresentFlags, request.usLspKind), std::tuple(TNQ_TLV_FLAG_BW_INFO, 0));
    EXPECT_EQ(std::tuple(request.stBwInfo.uiPir, request.stBwInfo.uiCbs, request.stBwInfo.uiPbs),
              std::tuple(1U, 2U, 3U));
    EXPECT_NE(request.stLeafTree.Find({NodeRole::Egress, 0x05050505}), nullptr);

    EXPECT_EQ(TNQ_DecMsgUpdLsp(TlvOf(39, leaves), request, ctx), TNQ_ERR) << "the same leaf twice";
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(TNQ_DecMsgUpdLsp(TlvOf(39, "0024 0008 04 000000 07070707"), request, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Alloc memory for leaf failed! "));

    EXPECT_EQ(request.stLeafTree.Size(), 2U);
    TNQ_FreeCommonLspMsg(request);
}

TEST_F(ClientDecode, ReleaseFlagsSayWhatGoes) {
    const std::pair<std::string, uint8_t> cases[] = {
        {"", 0}, {kIn, 0x01}, {kOut, 0x02}, {kReverseIn + kReverseOut, 0x18}, {"0018 0018 00 01 00*22", 0x20},
    };
    for (const auto& [segments, flags] : cases) {
        TNQ_REL_LSP_MSG_S request{};
        EXPECT_EQ(TNQ_DecMsgRelLspXc(TlvOf(30, "0004" + kLspKey + segments), request, ctx), TNQ_OK);
        EXPECT_EQ(std::tuple(request.ucReleaseFlag, request.stLspKey), std::tuple(flags, LspKey())) << segments;
    }
    TNQ_REL_LSP_MSG_S request{};
    TNQ_DecMsgRelLspXc(TlvOf(30, kIn + kOut + kReverseIn), request, ctx);
    EXPECT_EQ(request.stRelInSeg.Key(), (TNQ_IN_SEG_KEY_S{0x400, 11, 0x0a000001}));
    EXPECT_EQ(request.stRelOutSeg.Key(), (TNQ_OUT_SEG_KEY_S{0x500, 12, 0x0a000102}));
    EXPECT_EQ(request.reverseIn.uiInLabel, 0x600U);
}

TEST_F(ClientDecode, FastReroute) {
    TNQ_COMP_INFO_S client{};
    TNQ_FRR_LSP_MSG_S request{};
    ASSERT_EQ(TNQ_DecMsgFrrLspXc(TlvOf("001f 0054 0004" + kLspKey + kOut + kFrrInfo), request, client, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.stLspKey, request.ucFrrStatus, request.uiMpLabel),
              std::tuple(LspKey(), FrrAction::Switch, 0x123U));
    EXPECT_EQ(request.stBypassTunnelKey, MakeTunnelKey(TunnelKeyType::P2p, 0x04040404, 99, 0x01010101));
    EXPECT_EQ(request.ProtectedKey(), (TNQ_OUT_SEG_KEY_S{0x500, 12, 0x0a000102}));

    ASSERT_EQ(TNQ_DecMsgFrrLspXc(TlvOf(31, kReverseOut), request, client, ctx), TNQ_OK);
    EXPECT_EQ(request.ProtectedKey(), TNQ_OUT_SEG_KEY_S{});
}

TEST_F(ClientDecode, SmoothedLspIsAReservationWithItsBypass) {
    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_FRR_LSP_MSG_S frr{};
    const Tlv tlv = TlvOf("002b 0064 0016 003c 00000000 01 00 0000 0004" + kLspKey + kOut + "0063 0000" + kFrrInfo);
    ASSERT_EQ(TNQ_DecTlvBatchLspInfo(tlv, request, frr, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.uiPresentFlags, request.stLspKey, frr.uiMpLabel), std::tuple(0x15U, LspKey(), 0x123U));
    EXPECT_THAT(LastErrors(), ElementsAre(HasSubstr("TNQ receive unknown [usTlvType = 0x63]")));
}

// ---- Wrong types and lengths ----

TEST_F(ClientDecode, Level1TlvOfAnotherType) {
    const Tlv wrong = TlvOf(0x63, "00*40");
    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnel{};
    TNQ_COMMON_LSP_MSG_S lsp{.ucMsgType = MSG_TNQI_CONNECT_LSP_XC};
    TNQ_REL_LSP_MSG_S release{};
    TNQ_FRR_LSP_MSG_S frr{};
    TNQ_COMP_INFO_S client{};

    EXPECT_EQ(TNQ_DecMsgAddTnnl(wrong, tunnel, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecMsgUpdTnnl(wrong, tunnel, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_DecMsgSmoothTnnl(wrong, tunnel, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_DecMsgCommLspXc(wrong, lsp, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecMsgUpdLsp(wrong, lsp, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecMsgRelLspXc(wrong, release, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecMsgFrrLspXc(wrong, frr, client, ctx), TNQ_OK);

    EXPECT_EQ(LastErrors().size(), 7U);
    decltype(ctx.client.unknownTlvs) counted{};
    counted[MSG_TNQI_ADD] = counted[MSG_TNQI_CONNECT_LSP_XC] = counted[MSG_TNQI_FRR_LSP_XC] = 1;
    EXPECT_EQ(ctx.client.unknownTlvs, counted);
    EXPECT_EQ(client.counters.unknownTlvs, 1U);
}

// Each cut lies in an allocation of its own size, so the sanitizers see any read past it.
TEST_F(ClientDecode, ValueCutShortDecodesOnlyWhereItsLengthsAddUp) {
    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnel{};
    TNQ_DEL_TUNNEL_MSG_S deletion{};
    TNQ_COMMON_LSP_MSG_S lsp{};
    TNQ_REL_LSP_MSG_S release{};
    TNQ_FRR_LSP_MSG_S frr{};
    TNQ_COMP_INFO_S client{};
    struct Case {
        uint16_t type;
        std::string value;
        std::set<size_t> wholeAt;
        const char* error;
        std::function<Result(const Tlv&)> decode;
    };
    const Case cases[] = {
        {35,
         kAddHead + "0002" + kSession,
         {24},
         "ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL",
         [&](auto& tlv) { return TNQ_DecMsgAddTnnl(tlv, tunnel, ctx); }},
        {38,
         kUpdateHead + "0002" + kSession + "0028 0008 00*8",
         {32, 48},
         "ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL",
         [&](auto& tlv) { return TNQ_DecMsgUpdTnnl(tlv, tunnel, ctx); }},
        {44,
         "00*16 0026 0020" + kUpdateHead,
         {16},
         "when decode smooth tunnel msg",
         [&](auto& tlv) { return TNQ_DecMsgSmoothTnnl(tlv, tunnel, ctx); }},
        {41,
         "0002" + kSession,
         {0},
         "ENUM_TLV_TNQI_DEL_LSP_TUNNEL",
         [&](auto& tlv) { return TNQ_DecTlvDelTnnl(tlv, deletion, ctx); }},
        {22,
         "00*8 0004" + kLspKey + kBandwidth,
         {8, 32},
         "TLV_TNQI_RESERVE_LSP_XC",
         [&](auto& tlv) { return TNQ_DecMsgCommLspXc(tlv, lsp, ctx); }},
        {39,
         "0004" + kLspKey + kOut,
         {0, 24},
         "TLV_TNQI_UPDATE_LSP_XC",
         [&](auto& tlv) { return TNQ_DecMsgUpdLsp(tlv, lsp, ctx); }},
        {30,
         "0004" + kLspKey + kIn,
         {0, 24},
         "TLV_TNQI_RELEASE_LSP_XC",
         [&](auto& tlv) { return TNQ_DecMsgRelLspXc(tlv, release, ctx); }},
        {31,
         "0004" + kLspKey + kFrrInfo,
         {0, 24},
         "TLV_TNQI_FRR_LSP_XC",
         [&](auto& tlv) { return TNQ_DecMsgFrrLspXc(tlv, frr, client, ctx); }},
        {43,
         "0016 0008 00*8" + kFrrInfo,
         {0, 12},
         "TLV_TNQI_RESERVE_LSP_XC",
         [&](auto& tlv) { return TNQ_DecTlvBatchLspInfo(tlv, lsp, frr, ctx); }},
    };
    for (const Case& c : cases) {
        const auto whole = Hex(c.value);
        for (const auto& cut : Truncations(whole)) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " cut to " << cut.size());
            const bool addsUp = c.wholeAt.contains(cut.size()) || cut.size() == whole.size();
            ASSERT_EQ(c.decode(Tlv{c.type, cut}), addsUp ? TNQ_OK : TNQ_ERR);
            ASSERT_THAT(LastErrorText(), HasSubstr(addsUp ? "" : c.error));
        }
    }
}

TEST_F(ClientDecode, OverrunningSubTlvHasNoEffectAndAShortOneIsPadded) {
    TNQ_COMMON_LSP_MSG_S request{};
    const Tlv tlv = TlvOf(39, "0004 0008 03030303 0005 0007  0018 0019 00*8 0000000c 00*12");
    EXPECT_EQ(TNQ_DecMsgUpdLsp(tlv, request, ctx), TNQ_ERR);
    EXPECT_EQ(request.stLspKey, MakeLspKey(LspKeyType::P2p, 7, 5, {0x03030303, 0, 0, 0}));
    EXPECT_FALSE(request.Has(TNQ_TLV_FLAG_OUT_SEG));

    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnel{};
    EXPECT_EQ(TNQ_DecMsgUpdTnnl(TlvOf(38, kUpdateHead + "0028 0006 01 00*5"), tunnel, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("ENUM_TLV_TNQI_HSB_LSP_INFO"));
}

// ---- Acknowledgements ----

TEST_F(ClientDecode, AcknowledgementsOfLsps) {
    EXPECT_EQ(TNQ_DecTnqiMsgNotifyMisorder(TlvOf("003b 0002 0014")), MSG_TNQI_NULL);
    EXPECT_EQ(TNQ_DecTnqiTlvNotifyLsp(TlvOf("0021 001c ff*8 03030303 0005 0007 01010101 02020202 00000009")), LspKey());

    const std::pair<std::string, TNQ_LSP_KEY_S> keys[] = {
        {"0004" + kLspKey, LspKey()},
        {"0048" + kLspKey, LspKey(LspKeyType::Gmpls)},
        {"0005" + kP2mpLspKey + "0006 000c 00*12", LspKey(LspKeyType::P2mp)},
        {"0063" + kLspKey, TNQ_LSP_KEY_S{}},
    };
    for (const auto& [value, expected] : keys) {
        TNQ_LSP_KEY_S key{};
        EXPECT_EQ(TNQ_DecTnqiTlvNotifyLspErr(TlvOf(45, value), key, ctx), TNQ_OK);
        EXPECT_EQ(key, expected) << value;
    }
}

TEST_F(ClientDecode, AcknowledgedKeyMustLieInsideItsTlv) {
    TNQ_TUNNEL_KEY_S tunnel{};
    TNQ_LSP_KEY_S lsp{};
    EXPECT_EQ(TNQ_DecTnqiTlvNotifyTnnl(TlvOf(128, "0002 000c 03030303"), tunnel, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecTnqiTlvNotifyTnnlErr(TlvOf(46, "35 00"), tunnel, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecTnqiTlvNotifyTokenExceed(TlvOf(149, "0004 0014 03030303"), lsp, ctx), TNQ_ERR);
    EXPECT_EQ(std::tuple(tunnel.type, lsp.type), std::tuple(TunnelKeyType::None, LspKeyType::None));
}

// ---- Checks ----

TEST_F(ClientDecode, CrossConnectIsCheckedAgainstItsRoleAndItsServers) {
    using NodeRole::Egress, NodeRole::Ingress, NodeRole::Transit;
    using enum AnswerCode;
    enum Missing { Nothing = 0, Resm = 1, Zoban = 2, Engines = 4 };
    struct Case {
        LspKeyType type;
        NodeRole role;
        uint32_t parts;
        int missing;
        AnswerCode reason;
    };
    const Case cases[] = {
        {LspKeyType::P2p, Transit, 0xC6, Nothing, Success},
        {LspKeyType::P2p, Ingress, 0x44, Zoban, Success},
        {LspKeyType::P2p, Egress, 0x82, Resm, Success},
        {LspKeyType::P2p, Ingress, 0x02, Resm, InvalidData},
        {LspKeyType::P2p, Ingress, 0x80, Nothing, InvalidData},
        {LspKeyType::P2p, Egress, 0x04, Nothing, InvalidData},
        {LspKeyType::Gmpls, Egress, 0x40, Nothing, InvalidData},
        {LspKeyType::P2p, Transit, 0, Resm | Zoban, Unavailable},
        {LspKeyType::P2p, Egress, 0, Zoban, Unavailable},
        {LspKeyType::P2p, Ingress, 0, Engines, Unavailable},
        {LspKeyType::Gmpls, Transit, 0, Resm | Zoban | Engines, Success},
        {LspKeyType::Ring, Ingress, 0x02, Resm | Engines, Success},
        {LspKeyType::Ring, Ingress, 0, Zoban, Unavailable},
    };
    for (const Case& c : cases) {
        ctx.peers.resm.partnerState = c.missing & Resm ? HA_PARTNER_STATE_UNAVAILABLE : HA_PARTNER_STATE_AVAILABLE;
        ctx.peers.zoban.partnerState = c.missing & Zoban ? HA_PARTNER_STATE_UNAVAILABLE : HA_PARTNER_STATE_AVAILABLE;
        ctx.config.fesPatchLoading = c.missing & Engines;
        TNQ_COMMON_LSP_MSG_S request{.uiPresentFlags = c.parts, .ucLsrRole = c.role, .stLspKey = LspKey(c.type)};
        AnswerCode reason = Success;
        EXPECT_EQ(TNQ_CheckCommLspMsg(request, reason, ctx) == TNQ_OK, c.reason == Success) << &c - cases;
        EXPECT_EQ(reason, c.reason) << &c - cases;
    }
    EXPECT_EQ(ctx.peers.resm.counters.refusedRequests, 1U);
    EXPECT_EQ(ctx.peers.zoban.counters.refusedRequests, 2U);
}

TEST(Requests, BandwidthIsNeededOnlyForAClassTypeThatIsBothFlaggedAndNonZero) {
    TNQ_LSP_BW_INFO_S bandwidth{.ucBwBitmap = 0x01, .auiBwStart = {0, 5}};
    EXPECT_FALSE(TNQ_NeedApplyBw(bandwidth));
    bandwidth.ucBwBitmap = 0x03;
    EXPECT_TRUE(TNQ_NeedApplyBw(bandwidth));
}

}  // namespace
