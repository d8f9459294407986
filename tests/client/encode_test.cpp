// What is written for the clients, against hex written out by hand.
#include "client/pack.h"
#include "client/preempt.h"
#include "store/gmpls.h"
#include "store/rsvp.h"
#include "tests/client/codec_test.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const std::string kForwardIn = " 0017 0014 00 000000 0a000001 0000000b 00000400 00000000 ";
const std::string kForwardOut = " 0018 0018 00 00*7 0000000c 0a000102 00000500 00000000 ";
const std::string kSubLspKey = " 0006 000c 04 00 0002 01010101 05050505 ";
constexpr TNQ_P2MP_SUB_LSP_KEY_S kSubLsp{NodeRole::Egress, 0xff, 2, 0x01010101, 0x05050505};

// Links a block of the test's own into one of the store's trees for as long as it lives.
template <class Tree>
class Linked {
public:
    Linked(Tree& tree, typename Tree::Element& element) : tree_(tree), element_(element) { tree.Insert(element); }
    ~Linked() { tree_.Erase(element_); }

private:
    Tree& tree_;
    typename Tree::Element& element_;
};

// Just enough of a client's channel to see what was queued on it.
constexpr ChannelCallbacks<TnqiEntry> kAnswersOnly{
    .getSn = [](uint32_t, const TnqiEntry& entry, TNQ_LOCAL_S&) { return std::optional(entry.uiTransNum); },
    .packMsg =
        [](Channel, uint32_t oper, TnqiEntry& entry, uint32_t number, TlvWriter& out, TNQ_LOCAL_S& ctx) {
            const OpenTnqiMessage message(out, OperMsgType(oper), number, IsAnswerOper(oper));
            TNQ_EncodeTlvResvLsp(out, entry.As<TNQ_RSP_RSVP_DATA_S>(), number, ctx);
            return TNQ_OK;
        },
};

class ClientEncode : public CodecTest {
protected:
    ClientEncode() {
        lsp.key = ctrl.lspKey = LspKey();
        lsp.LspType = TNQ_LSP_TYPE_P2P;
        lsp.RsvpInstanceID = 0x333;
        inSeg.lsp = outSeg.lsp = ctrl.lsp = &lsp;
        inSeg.key = {0x400, 11, 0x0a000001};
        outSeg.key = {0x500, 12, 0x0a000102};
        ctrl.inSeg = &inSeg;
        ctrl.outSeg = &outSeg;
        ctrl.subLspKey = kSubLsp;
        ctrl.msgType = MSG_TNQI_CONNECT_LSP_XC;
        ctrl.transNum = 0x77;
    }

    Channel NewChannel(uint32_t peer, uint16_t space) {
        Channel channel = TNQ_CreateChannel<kAnswersOnly>(
            {.peerId = peer, .interface = Interface::Tnqi, .spaces = {{{space, QWIXT_SPACE_RECEIVED}}}}, ctx);
        QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
        return channel;
    }

    std::string Answer(const TNQ_RSP_RSVP_DATA_S& answer) {
        const auto bytes =
            sim::Compose([&](TlvWriter& out) { TNQ_EncodeTlvResvLsp(out, answer, answer.uiTransNum, ctx); });
        EXPECT_EQ(TNQ_CalcRsvpRspLen(answer), bytes.size());
        return HexText(bytes);
    }

    std::string AnswerFromCtrl(AnswerCode code = AnswerCode::Success) {
        TNQ_RSP_RSVP_DATA_S answer{};
        TNQ_FillRspRsvpDataWithCtrlCB(answer, ctrl, code, ctx);
        return Answer(answer);
    }

    std::string Notification(uint16_t tlvType, const TnqiEntry& entry, Result expected = TNQ_OK) {
        return Written([&](TlvWriter& out) {
            EXPECT_EQ(TNQ_EncodeTlvTnqiServieNotify(out, {.usTlvType = tlvType}, entry, ctx), expected);
        });
    }

    TNQ_LSP_CB_S lsp{};
    TNQ_IN_SEGMENT_CB_S inSeg{};
    TNQ_OUT_SEGMENT_CB_S outSeg{};
    TNQ_LSP_CTRL_CB_S ctrl{};
};

// ---- Control ----

TEST_F(ClientEncode, HeaderOnlyMessages) {
    ctx.peers.tem.channel = NewChannel(sim::kTemPid, tnqi::SPACE_TEM_BATCH);
    QWIXT_SetSeqEntryNum(ctx.peers.tem.channel, tnqi::SPACE_TEM_BATCH, 0x12345);
    const auto header = [&](uint16_t type, bool isAnswer) {
        return Written(
            [&](TlvWriter& out) { TNQ_PackTnqiHeaderMsg({.usMsgType = type, .uiMsgSn = 9}, isAnswer, out, ctx); });
    };
    EXPECT_EQ(header(MSG_TNQI_SMOOTH_REQUEST, false), HexText("000c 00 0b 00000009 0000 0000"));
    EXPECT_EQ(header(MSG_TNQI_BATCH_UPDATE_END, false), HexText("000c 00 0e 00000009 2345 0000"));
    EXPECT_EQ(header(MSG_TNQI_BATCH_UPDATE_END, true), HexText("000c 80 0e 00000009 0000 0000"));

    std::array<uint8_t, 11> tooShort{};
    TlvWriter out(tooShort);
    EXPECT_EQ(TNQ_PackTnqiHeaderMsg({}, false, out, ctx), TNQ_ERR_NO_ROOM);
    EXPECT_THAT(LastErrorText(), HasSubstr("header msg [usMsgLen = 0xc], [usBufferLen = 0xb]"));
}

TEST_F(ClientEncode, MisorderAndTheEchoOfAClients) {
    TNQ_PACK_MSG_PARA_S pack{.usMsgType = MSG_TNQI_NOTIFY_EVENT, .uiMsgSn = 3};
    const auto misorder = [&](const TnqiEntry& entry) {
        return Written([&](TlvWriter& out) { TNQ_PackTnqiNotifyMisorderOrResetRsvpMsg(pack, entry, out, ctx); });
    };
    EXPECT_EQ(misorder({TnqiGroup::Misorder, MSG_TNQI_NULL}),
              HexText("0014 00 13 00000003 0000 0000 003b 0004 0014 0000"));

    Channel channel = NewChannel(sim::kTemPid, tnqi::SPACE_CONTROL);
    const auto event = Hex("0014 00 13 00000042 0000 0000 003b 0004 000f abcd");
    auto* echo = TNQ_AllocSendEntry<TnqiMessageEntry>(channel, event.size(), ctx);
    echo->length = event.size();
    std::ranges::copy(event, TNQ_EntryTail(*echo, event.size()).begin());
    pack.ucRspFlag = true;
    EXPECT_EQ(misorder(*echo), HexText("0014 80 13 00000042 0000 0000 003b 0004 000f abcd"));
    QWIXT_DestroyInstance(channel);
}

TEST_F(ClientEncode, EndOfABatchMustCarryTheNumberThatIsExpectedNext) {
    TNQ_COMP_INFO_S& client = ctx.peers.tem;
    client.channel = NewChannel(sim::kTemPid, tnqi::SPACE_CLIENT_BATCH);
    const std::string head = "0014 00 0e 00000001 0000 0000 ffffffff ";
    EXPECT_EQ(TNQ_CheckTnqiSeqNumInEndMsg(client, Hex(head + "00000001"), ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CheckTnqiSeqNumInEndMsg(client, Hex(head + "00000001 00"), ctx), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(TNQ_CheckTnqiSeqNumInEndMsg(client, Hex(head + "00000002"), ctx), TNQ_ERR);
    EXPECT_THAT(LastErrors(), testing::Contains(HasSubstr("misorder, [uiRecvNum = 0x2], [uiLocalNum = 0x1]")));
}

// ---- Answers to TEM ----

TEST_F(ClientEncode, AddTunnelAnswer) {
    struct Case {
        uint16_t tunnelType;
        TNQ_TUNNEL_KEY_S key;
        std::string expected;
    };
    const std::string head = " 00000042 01 000000 ";
    const Case cases[] = {
        {0x2001, TunnelKey(), "0025 0028" + head + "0002" + kSession + "0007 000c 00000000 00002001 00000abc"},
        {4, TunnelKey(TunnelKeyType::P2mp), "0025 0028" + head + "0003" + kSession + "0007 000c 00*7 04 00000abc"},
        {8, TunnelKey(TunnelKeyType::Gmpls), "0025 0028" + head + "0047" + kSession + "0007 000c 00*7 08 00000abc"},
        {0x200, MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 7, kIpv6Ends),
         "0025 0040" + head + "00af" + kIpv6Session + "0007 000c 00*6 0200 00000abc"},
        {0x8000, MakeIpv6TunnelKey(TunnelKeyType::Srh, 7, kIpv6Ends),
         "0025 0040" + head + "0096" + kIpv6Session + "0007 000c 00*6 8000 00000abc"},
        {1, TNQ_TUNNEL_KEY_S{}, "0025 0028" + head + "00*16 0007 000c 00*7 01 00000abc"},
    };
    for (const Case& c : cases) {
        TNQ_TUNNEL_CB_S tunnel{};
        tunnel.TnnlType = c.tunnelType;
        tunnel.TunnelKey = c.key;
        tunnel.FTunnelId = 0xabc;
        TNQ_RSP_TEM_DATA_S answer{};
        TNQ_FillRspTemData(answer, &tunnel, nullptr, AnswerCode::Success, ctx);
        EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddTnnl(out, answer, 0x42, ctx); }), HexText(c.expected));
    }
}

TEST_F(ClientEncode, RefusalsOfTemAreFilledFromTheRequest) {
    const TNQ_COMMON_LSP_TUNNEL_MSG_S tunnel{.stTunnelKey = TunnelKey(), .uiFtid = 5, .usTunnelType = 1};
    TNQ_RSP_TEM_DATA_S answer{};
    TNQ_FillRspTemData(answer, nullptr, &tunnel, AnswerCode::Failed, ctx);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddTnnl(out, answer, 1, ctx); }),
              HexText("0025 0028 00000001 02 000000 0002" + kSession + "0007 000c 00*7 01 00000000"));

    const TNQ_COMMON_LSP_MSG_S srv6{.stLspKey = MakeIpv6LspKey(LspKeyType::Srh, 7, 5, kIpv6Ends)};
    TNQ_FillRspTemIpv6SIDLspData(answer, nullptr, &srv6, AnswerCode::NoTunnel);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddIpv6SIDLsp(out, answer, 1, ctx); }),
              HexText("0099 0030 00000001 35 000000 0097 0024 2001 00*13 01 2001 00*13 03 0005 0007"));
}

// ---- Answers to RSVP ----

TEST_F(ClientEncode, AnswerGoesToTheLspsOwnerUnderTheNumberOfItsCrossConnect) {
    sim::Probe owner(bus, 0x333, "owner", Interface::Tnqi);
    EXPECT_EQ(TNQ_RspRsvpLspMsgWithCtrlCb(ctrl, AnswerCode::Success, ctx), TNQ_ERR);
    EXPECT_EQ(LastErrorText(), "Do not find the rsvp comp info(pid:0x333)");

    TNQ_CreateRsvpInfo(owner.id, ctx)->channel = NewChannel(owner.id, tnqi::SPACE_REQUESTS);
    EXPECT_EQ(TNQ_RspRsvpLspMsgWithCtrlCb(ctrl, AnswerCode::Success, ctx), TNQ_OK);
    Settle();
    ASSERT_EQ(owner.received.size(), 1U);
    EXPECT_EQ(HexText(owner.received[0].data),
              HexText("0068 80 04 00000077 0000 0000  001d 0058 00000077 0001 0000 00000333" + kForwardIn + "0004" +
                      kLspKey + kForwardOut));
}

TEST_F(ClientEncode, P2mpAnswerNamesTheSubLsp) {
    lsp.LspType = TNQ_LSP_TYPE_P2MP;
    ctrl.lspKey = LspKey(LspKeyType::P2mp);
    ctrl.inSeg = nullptr;
    EXPECT_EQ(AnswerFromCtrl(AnswerCode::Unavailable),
              HexText("001d 004c 00000077 0007 0000 00000333 0005" + kP2mpLspKey + kSubLspKey + kForwardOut));
}

TEST_F(ClientEncode, GmplsReservationIsAnsweredInReverseEvenWithoutItsTeLink) {
    lsp.LspType = TNQ_LSP_TYPE_GMPLS;
    ctrl.lspKey = LspKey(LspKeyType::Gmpls);
    ctrl.msgType = MSG_TNQI_RESERVE_LSP_XC;
    const auto expected = [](const std::string& teLinkId) {
        return HexText("001d 0060 00000077 0001 0000 00000333  0017 0014 01 000000 0a000001 0000000b 00000400" +
                       teLinkId + "0048" + kLspKey +
                       "0018 0018 01 00*7 0000000c 0a000102 00000500 00000000  007e 0004 00000000");
    };
    EXPECT_EQ(AnswerFromCtrl(), expected(" 00000000 "));

    TNQ_GMPLS_CreateTeLink(11, ctx)->stLocalId.id = 0xbeef;
    EXPECT_EQ(AnswerFromCtrl(), expected(" 0000beef "));
}

TEST_F(ClientEncode, RefusalEchoesTheRequestAndNamesTheOwner) {
    TNQ_COMMON_LSP_MSG_S request{.ucMsgType = MSG_TNQI_CONNECT_LSP_XC, .uiClientPid = 0x301};
    const Tlv tlv = TlvOf(22, "00000078 02 00 0000 0004" + kLspKey + kForwardIn + kForwardOut);
    ASSERT_EQ(TNQ_DecMsgCommLspXc(tlv, request, ctx), TNQ_OK);
    const auto refusal = [&](AnswerCode code) {
        TNQ_RSP_RSVP_DATA_S answer{};
        TNQ_FillRspRsvpDataWithCommonLspXc(answer, request, code, ctx);
        return Answer(answer);
    };
    EXPECT_EQ(refusal(AnswerCode::Failed),
              HexText("001d 0058 00000078 0002 0000 00000301" + kForwardIn + "0004" + kLspKey + kForwardOut));

    request.ucMsgType = MSG_TNQI_RESERVE_LSP_XC;
    request.rsvpInstancePid = 0x300;
    EXPECT_EQ(refusal(AnswerCode::OtherInstance),
              HexText("001d 0040 00000078 0036 0000 00000300 0004" + kLspKey + kForwardOut));
}

TEST_F(ClientEncode, SuccessWithoutALabelIsReported) {
    inSeg.key.InLabel = TNQ_INVALID_LABEL;
    AnswerFromCtrl(AnswerCode::Unavailable);
    EXPECT_THAT(firstBoard.TakeFaults(), testing::IsEmpty());
    AnswerFromCtrl();
    EXPECT_THAT(firstBoard.TakeFaults(), ElementsAre(HasSubstr("label is invalid")));
}

TEST_F(ClientEncode, AnswerThatDoesNotFitIsNotWrittenAndReportsNothingYet) {
    inSeg.key.InLabel = TNQ_INVALID_LABEL;
    TNQ_RSP_RSVP_DATA_S answer{};
    TNQ_FillRspRsvpDataWithCtrlCB(answer, ctrl, AnswerCode::Success, ctx);
    std::array<uint8_t, 91> tooShort{};
    for (TnqiPacker* packer : {TNQ_PackTnqiLspAckMsg, TNQ_PackTlvLspAck}) {
        TlvWriter out(tooShort);
        EXPECT_EQ(packer(answer, {}, out, ctx), TNQ_ERR_NO_ROOM);
    }
    EXPECT_THAT(LastErrors(), ElementsAre(HasSubstr("[usMsgLen = 0x68], [usBufferLen = 0x5b]"),
                                          HasSubstr("[usCheckLen = 0x5c], [usBufferLen = 0x5b]")));
    EXPECT_THAT(firstBoard.TakeFaults(), testing::IsEmpty());
}

// ---- Notifications ----

TEST_F(ClientEncode, LspStates) {
    const TnqiLspStateEntry entry{{{}, LspKey()}, 2, 7, 4, 0x55};
    const std::string key = " 03030303 0005 0007 01010101 02020202 ";
    const TNQ_PACK_MSG_PARA_S pack{.usTlvType = TLV_TNQI_NOTIFY_LSP_STATE, .uiMsgSn = 6};
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeMsgTnqiServiceNotify(pack, entry, out, ctx); }),
              HexText("002c 00 13 00000006 0000 0000  0021 001c 00000001 02 07 01 00" + key + "00000009"));
    EXPECT_EQ(Notification(34, entry), HexText("0022 001c 00000001 02 000000" + key + "00000000"));
    EXPECT_EQ(Notification(78, entry), HexText("004e 001c 00000001 02 000000" + key + "55 000000"));
}

TEST_F(ClientEncode, LspErrorsExistOnlyForSignalledLsps) {
    const auto about = [](const TNQ_LSP_KEY_S& key) { return TNQI_LSP_NOTIFY_ENTRY_S{{{}, key}, kSubLsp}; };
    EXPECT_EQ(Notification(45, about(LspKey())), HexText("002d 0018 0004" + kLspKey));
    EXPECT_EQ(Notification(149, about(LspKey(LspKeyType::Gmpls))), HexText("0095 0018 0048" + kLspKey));
    EXPECT_EQ(Notification(45, about(LspKey(LspKeyType::P2mp))), HexText("002d 0024 0005" + kP2mpLspKey + kSubLspKey));
    EXPECT_EQ(Notification(45, about(MakeStaticCrLspKey(3)), TNQ_ERR), "");
    EXPECT_EQ(Notification(0x63, about(LspKey()), TNQ_ERR), "");
}

TEST_F(ClientEncode, TunnelErrorListsTheLspsThatWereNotFound) {
    EXPECT_EQ(Notification(46, TNQI_TNNL_ERR_ENTRY_S{{{}, TunnelKey()}, {{}, AnswerCode::NoTunnel}}),
              HexText("002e 0014 35 000000 0002" + kSession));
    const TNQ_TUNNEL_KEY_S srh = MakeIpv6TunnelKey(TunnelKeyType::Srh, 7, kIpv6Ends);
    EXPECT_EQ(Notification(46, TNQI_TNNL_ERR_ENTRY_S{{{}, srh}, {{0, 6, 0, 8}, AnswerCode::InvalidLsp}}),
              HexText("002e 003c 0d 000000 0096" + kIpv6Session + "0046 0004 0006 01 00  0046 0004 0008 05 00"));
}

TEST_F(ClientEncode, TunnelBfdNamesAndFindsAnIpv6Tunnel) {
    TNQ_TUNNEL_CB_S tunnel{};
    tunnel.TunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 7, kIpv6Ends);
    tunnel.Bfd4TunnelState = FaultState::Down;
    const Linked linked(ctx.tunnels.byIpv6Key, tunnel);
    EXPECT_EQ(Notification(128, TNQI_TNNL_NOTIFY_ENTRY_S{{}, tunnel.TunnelKey}),
              HexText("0080 0030 00af" + kIpv6Session + "0081 0004 02 000000"));
    EXPECT_EQ(Notification(128, TNQI_TNNL_NOTIFY_ENTRY_S{{}, TunnelKey()}),
              HexText("0080 0018 0002" + kSession + "0081 0004 00000000"));
}

TEST_F(ClientEncode, TunnelOam) {
    const TNQI_TNNL_NOTIFY_ENTRY_S entry{{}, TunnelKey()};
    EXPECT_EQ(Notification(103, entry), HexText("0067 0028 0002" + kSession + "0065 0014 00*20"));

    Y1711Mismatch fdi{1, 2, 3, 4};
    Y1731Mismatch meg{5, 6, {'m', 'e', 'g'}};
    TNQ_ALARM_MISMATCH_S mismatch{{nullptr, &fdi, nullptr}, &meg};
    TNQ_TUNNEL_CB_S tunnel{};
    tunnel.TunnelKey = TunnelKey();
    tunnel.TpoamAlarmType = 0x10;
    tunnel.TpoamGfdState = 2;
    tunnel.OamInfo.OamType = 3;
    tunnel.FeNodeId = 0x20;
    tunnel.AlarmIfIndex = 0x30;
    tunnel.OAMLspXcIndex = lsp.LspXcIndex = 0x40;
    const Linked linkedTunnel(ctx.tunnels.byKey, tunnel);
    const Linked linkedLsp(ctx.lsps.byXcIndex, lsp);
    const std::string oam = "0065 0014 00000010 02 03 0000 00000020 00000030 ";
    EXPECT_EQ(Notification(103, entry), HexText("0067 0028 0002" + kSession + oam + "0000 0000"));

    tunnel.TnnlType = TNQ_TNNL_TYPE_SRTE;
    tunnel.AlarmMismatch = &mismatch;
    EXPECT_EQ(Notification(103, entry),
              HexText("0067 0078 0002" + kSession + oam + "0005 0000" +
                      "0091 0010 00000001 00000002 00000003 00000004" + "0093 0038 00000005 00000006 6d6567 00*45"));
}

TEST_F(ClientEncode, EgressOamNamesATunnelWithoutItsEgress) {
    TNQ_EGRESS_OAM_NODE_S node{.key = LspKey()};
    node.OamState = {.OamState = FaultState::Up, .OamType = 9, .AlarmType = 0x10, .FeNodeId = 0x20, .IfIndex = 0x30};
    const Linked linked(ctx.lsps.egressOam, node);
    EXPECT_EQ(Notification(117, TNQI_EGRESS_OAM_ENTRY_S{{}, node.key}),
              HexText("0075 003c 0002 000c 00000000 0000 0007 01010101  0076 0010 01 00*15"
                      " 0065 0014 00000010 01 01 0000 00000020 00000030 0000 0000"));
    EXPECT_EQ(Notification(117, TNQI_EGRESS_OAM_ENTRY_S{{}, MakeIpv6LspKey(LspKeyType::Srh, 7, 5, kIpv6Ends)}),
              HexText("0075 0054 00af" + kIpv6Session + "0076 0010 01 00*15  0065 0014 00*20"));
}

// The static CR-LSP that carries a tunnel to this router is found by the tunnel's id and ingress, though its own
// tunnel key holds this router's LSR id and the OAM object's does not; a static key names its LSP by name id,
// and a bidirectional LSP arrives by the interface its backward direction leaves by. Without either, the RSVP form.
TEST_F(ClientEncode, EgressOamDescribesTheStaticLspThatItNames) {
    char crName[] = "cr1";
    TNQ_SLSPM_STATIC_CRLSP_S crLsp{};
    crLsp.uiLspNameId = 0x50001;
    crLsp.tunnelKey = TunnelKey();
    crLsp.LsrRole = NodeRole::Egress;
    crLsp.uiInIfIndex = 0x11;
    crLsp.name = crName;
    const Linked byTunnel(ctx.slspm.crLspsByTunnel, crLsp);
    const Linked byName(ctx.slspm.crLsps, crLsp);
    const std::string crInfo = "0076 0010 02 04 0000 00000011 01010101 0007 0000  0077 0004 637231 00 ";
    const std::string noOam = " 0065 0014 00*20";
    EXPECT_EQ(Notification(117, TNQI_EGRESS_OAM_ENTRY_S{{}, LspKey()}),
              HexText("0075 0044 0002 000c 00000000 0000 0007 01010101 " + crInfo + noOam));
    EXPECT_EQ(Notification(117, TNQI_EGRESS_OAM_ENTRY_S{{}, MakeStaticCrLspKey(0x50001)}),
              HexText("0075 003c 0066 0004 00050001 " + crInfo + noOam));

    cfgi::StaticLspNameRecord stored{.lspNameId = 0x0002};
    std::ranges::copy(std::string_view("bi-2"), stored.name.begin());
    config.Store(stored);
    TNQ_SLSPM_BISTATICLSP_S bi{};
    bi.LspNameId = 0x60002;
    bi.LsrRole = NodeRole::Egress;
    bi.IngressLsrId = 0x01010101;
    bi.TunnelId = 9;
    bi.forward.OutIfIndex = 0x21;
    bi.backward.OutIfIndex = 0x12;
    const Linked biByName(ctx.slspm.biSlsps, bi);
    EXPECT_EQ(Notification(117, TNQI_EGRESS_OAM_ENTRY_S{{}, MakeBiStaticLspKey(0x60002, SlspDirection::Forward)}),
              HexText("0075 003d 0066 0004 00060002  0076 0010 02 04 0000 00000012 01010101 0009 0000"
                      "  0077 0005 62692d32 00 " +
                      noOam));

    const TNQ_LSP_KEY_S otherTunnel = MakeLspKey(LspKeyType::P2p, 8, 5, {0x03030303, 0x01010101, 0x02020202, 9});
    EXPECT_EQ(Notification(117, TNQI_EGRESS_OAM_ENTRY_S{{}, otherTunnel}),
              HexText("0075 003c 0002 000c 00000000 0000 0008 01010101  0076 0010 01 00*15" + noOam));
}

TEST_F(ClientEncode, PatchLoadStateIsReadWhenItIsWritten) {
    ctx.config.fesPatchLoading = true;
    EXPECT_EQ(Notification(173, {TnqiGroup::PatchLoad, 0}), HexText("00ad 0004 01 000000"));
}

TEST_F(ClientEncode, DetourCarriesTheTrafficOnlyWhileItIsInUse) {
    TNQ_OUT_SEGMENT_CB_S detour{.key = {0x501, 13, 0}, .OutSegIndex = 2, .DetourFlag = TNQ_DETOUR_FLAG_DETOUR};
    outSeg.OutSegIndex = 1;
    lsp.outSegs.Insert(outSeg);
    EXPECT_EQ(TNQ_GetDetourActiveOutSegment(lsp), TNQ_INVALID_INDEX);
    lsp.outSegs.Insert(detour);
    EXPECT_EQ(TNQ_GetDetourActiveOutSegment(lsp), 1U);
    detour.DetourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    EXPECT_EQ(TNQ_GetDetourActiveOutSegment(lsp), 2U);
}

// ---- Preemption ----

class Preemption : public CodecTest {
protected:
    void TearDown() override {
        TNQ_ReleaseSendCbInPreemptList(list);
        for (TNQ_LSP_CB_S& lsp : lsps_) ctx.lsps.byKey.Erase(lsp);
        CodecTest::TearDown();
    }

    TNQ_LSP_KEY_S Held(LspKeyType type, uint16_t lspId, uint32_t owner) {
        TNQ_LSP_CB_S& lsp = lsps_.emplace_back();
        lsp.key = LspKey(type);
        lsp.key.lspId = lspId;
        lsp.RsvpInstanceID = owner;
        ctx.lsps.byKey.Insert(lsp);
        return lsp.key;
    }

    std::vector<std::pair<uint32_t, std::string>> Messages() const {
        std::vector<std::pair<uint32_t, std::string>> messages;
        for (const auto& send : list) messages.emplace_back(send.clientPid, HexText(send.Message()));
        return messages;
    }

    PreemptList list;

private:
    std::deque<TNQ_LSP_CB_S> lsps_;
};

TEST_F(Preemption, EachOwnerGetsOneMessageAndTheNewestComesFirst) {
    for (auto [lspId, owner] : {std::pair{1, 0x300}, {2, 0x301}, {3, 0x300}}) {
        EXPECT_EQ(TNQ_EncodePreemptP2pLsp(list, Held(LspKeyType::P2p, lspId, owner), ctx), TNQ_OK);
    }
    EXPECT_EQ(TNQ_EncodePreemptP2pLsp(list, LspKey(), ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Process preempt lsp err, not found lsp("));

    const auto key = [](const std::string& lspId) { return " 03030303 " + lspId + " 0007 01010101 02020202 00000009"; };
    EXPECT_THAT(
        Messages(),
        ElementsAre(std::pair(0x301, HexText("0028 00 07 00*8 0020 0018 00000001" + key("0002"))),
                    std::pair(0x300, HexText("003c 00 07 00*8 0020 002c 00000002" + key("0001") + key("0003")))));
}

TEST_F(Preemption, BranchesOnDifferentInterfacesDoNotShareAMessage) {
    const TNQ_LSP_KEY_S first = Held(LspKeyType::P2mp, 1, 0x300);
    const TNQ_LSP_KEY_S second = Held(LspKeyType::P2mp, 2, 0x300);
    TNQ_EncodePreemptP2mpLsp(12, list, first, ctx);
    TNQ_EncodePreemptP2mpLsp(13, list, first, ctx);
    TNQ_EncodePreemptP2mpLsp(12, list, second, ctx);

    const auto key = [](const std::string& lspId) { return " 03030303 " + lspId + " 0007 01010101 02020202"; };
    EXPECT_THAT(Messages(),
                ElementsAre(std::pair(0x300, HexText("0028 00 07 00*8 0049 0018 00000001 0000000d" + key("0001"))),
                            std::pair(0x300, HexText("0038 00 07 00*8 0049 0028 00000002 0000000c" + key("0001") +
                                                     key("0002")))));
}

TEST_F(Preemption, MessageHolds249Keys) {
    TNQ_PREEMPT_SEND_CB_S* send = TNQ_CreateSendCbAndPreemptTnqiMsg(LspKeyType::P2p, ctx);
    list.PushFront(*send);
    for (int i = 0; i < 249; ++i) ASSERT_EQ(TNQ_EncodeP2pTnqiLspKey(*send, LspKey(), ctx), TNQ_OK);
    EXPECT_EQ(TNQ_EncodeP2pTnqiLspKey(*send, LspKey(), ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(HexText(send->Message().first(20)), HexText("1388 00 07 00*8 0020 1378 000000f9"));
}

TEST_F(Preemption, BranchThatAMessageHasNoRoomForBeginsTheNext) {
    for (uint16_t lspId = 1; lspId <= 312; ++lspId) {
        ASSERT_EQ(TNQ_EncodePreemptP2mpLsp(12, list, Held(LspKeyType::P2mp, lspId, 0x300), ctx), TNQ_OK);
    }
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[0].second,
              HexText("0028 00 07 00*8 0049 0018 00000001 0000000c 03030303 0138 0007 01010101 02020202"));
    EXPECT_THAT(messages[1].second, testing::StartsWith(HexText("1388 00 07 00*8 0049 1378 00000137 0000000c")));
}

TEST_F(Preemption, KeyIsLostWithoutMemoryAndNothingLeaks) {
    const TNQ_LSP_KEY_S key = Held(LspKeyType::P2p, 1, 0x300);
    for (uint64_t allocation : {1, 2}) {
        firstBoard.Platform().memory.FailAllocation(allocation);
        EXPECT_EQ(TNQ_EncodePreemptP2pLsp(list, key, ctx), TNQ_ERR);
    }
    EXPECT_TRUE(list.Empty());
    EXPECT_THAT(LastErrors(), ElementsAre(HasSubstr("alloc send cb memory"), HasSubstr("alloc tnqi msg memory")));
}

TEST_F(Preemption, WalkOfAnIndication) {
    const std::string unknownLsp = " 000d 0014 00*20 ";
    struct Case {
        std::string value;
        Result result;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"", TNQ_OK, {}},
        {"000e 0010 00*16", TNQ_OK, {}},
        {unknownLsp + "0013 0004 0000000c", TNQ_OK, {"not found lsp"}},
        {"0013 0004 0000000c 000e 0010 00*16", TNQ_ERR, {"p2mp lsp err, not found lsp"}},
        {"0011 0004 00*4" + unknownLsp, TNQ_ERR, {"Unknow [TlvType = 0x11]"}},
        {"000d 0000" + unknownLsp, TNQ_ERR, {"get wrong TLV type or length"}},
        {unknownLsp + "000d 0014 00*19", TNQ_ERR, {"not found lsp", "check tlv length failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const size_t before = LastErrors().size();
        EXPECT_EQ(TNQ_ComposePreemptLspIndMsg(TlvOf(16, c.value), list, ctx), c.result);
        const auto errors = LastErrors();
        ASSERT_EQ(errors.size() - before, c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i) EXPECT_THAT(errors[before + i], HasSubstr(c.errors[i]));
    }
}

}  // namespace
