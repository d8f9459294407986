// BFDI's messages, written out by hand: the sessions that TNQ asks the BFD agent for, its answers, and what
// TNQ makes of what the agent sends. Heads are the length, the flags (80: an answer), the type, the transaction
// number and the sequence number.
#include <cstdarg>

#include "liveness/bfd.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

using namespace sim;
using namespace bfdi;

namespace {

[[gnu::format(printf, 1, 2)]] std::string Text(const char* format, ...) {
    char text[600];
    va_list values;
    va_start(values, format);
    vsnprintf(text, sizeof(text), format, values);
    va_end(values);
    return text;
}

class BfdiMessages : public WorkingComponentTest {
protected:
    BfdiMessages() {
        Join(cfgi::kGfd, bfdAgent);
        Settle();
    }

    // Tunnel 1 up over its primary LSP, as TEM and RSVP leave it.
    const TNQ_TUNNEL_CB_S& TunnelUp() {
        const Tunnel tunnel = tem.Add(P2pTunnel(1));
        lsp = rsvp.Connect(Ingress());
        tem.Update(tunnel.Up(lsp.key.lspId));
        Settle();
        const TNQ_TUNNEL_CB_S* block = TNQ_GetTunnelCBByFtid(tunnel.ftId, ctx);
        if (!block) throw std::runtime_error("the tunnel is not there");
        return *block;
    }

    TNQ_BFD_SESSION_REQ_S PrimaryOf(const TNQ_TUNNEL_CB_S& tunnel) const {
        return {.StId = tunnel.StId,
                .FTID = tunnel.FTunnelId,
                .ProtocolType = 3,
                .SendXCID = tunnel.PriLspXcIndex,
                .PrimaryFlag = kPrimarySlot};
    }

    std::vector<std::string> Requests() const {
        std::vector<std::string> texts;
        for (const Payload& message : bfdAgent.bfdiReceived) {
            if (!(message[2] & TNQ_MSG_FLAG_ANSWER)) texts.push_back(HexText(message));
        }
        return texts;
    }

    Lsp lsp;
};

// The add names the slot by the tunnel's slots as they are, and carries the LSP's key and first hop.
TEST_F(BfdiMessages, ATeLspSessionIsAddedAndDeletedInBytes) {
    const TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    const TNQ_LSP_CB_S& block = *ctx.lsps.byXcIndex.Find(tunnel.PriLspXcIndex);
    const TNQ_OUT_SEGMENT_CB_S& out = *block.outSegs.First();
    const Ipv4LspId ends = block.key.ipv4;
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperAddTeLsp, 0, block.LspType, ctx);
    Settle();
    const std::string add = Text(
        "0084 00 02 00000001 00000000  000e 0074"
        "  00000000 00000000 00000000 00000000 00000000 00000000 00000007 01 00 0000  00*12"
        "  00000000 %08x %08x 00000003 00000000 00000000 %08x 00 000000 00000000"
        "  %08x %08x %08x %08x %08x %08x 00 03 0000 %08x %08x",
        tunnel.StId, tunnel.FTunnelId, block.LspXcIndex, block.LspXcIndex, ends.egress, ends.sender,
        unsigned{block.key.tunnelId}, unsigned{block.key.lspId}, ends.extTunnelId, out.key.NextHopAddr,
        out.key.OutIfIndex);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], HexText(add));
    EXPECT_EQ(bfdAgent.sessions.size(), 1u);

    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperDelTeLsp, 0, block.LspType, ctx);
    Settle();
    const std::string del = Text(
        "0048 00 03 00000002 00000000  0039 0038"
        "  0016 0024 00000000 %08x %08x 00000003 00000000 00000000 %08x 00 000000 00000000"
        "  003a 000c 003c 0000 00000000 00000000",
        tunnel.StId, tunnel.FTunnelId, block.LspXcIndex);
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1], HexText(del));
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
}

// An LSP of the tunnel that holds neither slot, as a new LSP does before TEM moves it in, is named by neither.
TEST_F(BfdiMessages, AnLspInNeitherSlotIsAddedAsNeither) {
    const TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    rsvp.Connect(Ingress(1, 2));
    Settle();
    const TNQ_LSP_CB_S* other = nullptr;
    for (const TNQ_LSP_CB_S& each : ctx.lsps.byKey) {
        if (each.LspXcIndex != tunnel.PriLspXcIndex && each.LspXcIndex != tunnel.SecLspXcIndex) other = &each;
    }
    ASSERT_NE(other, nullptr);
    auto request = PrimaryOf(tunnel);
    request.SendXCID = other->LspXcIndex;
    request.PrimaryFlag = kNeitherSlot;
    TNQ_SendBfdSessionMsg(request, kOperAddTeLsp, 0, other->LspType, ctx);
    Settle();
    ASSERT_EQ(Requests().size(), 1u);
    const auto add = Load<AddTeLsp>(Hex(Requests()[0]), sizeof(BFDI_MSG_HEADER_S) + sizeof(TlvHeader));
    EXPECT_EQ(add.key.SendXCID, other->LspXcIndex);
    EXPECT_EQ(static_cast<uint8_t>(add.key.PrimaryFlag), 0xffu);
    EXPECT_EQ(static_cast<uint8_t>(add.PrimaryFlag), 0xffu);
    EXPECT_EQ(add.lspId, 2u);
}

// An add queued for the secondary slot is not sent once its LSP has become the primary one; nor is one whose
// LSP has no tunnel, which would go out as a bare TLV head.
TEST_F(BfdiMessages, AnAddThatNoLongerFitsItsObjectIsNotSent) {
    const TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    auto request = PrimaryOf(tunnel);
    request.PrimaryFlag = kSecondarySlot;
    TNQ_SendBfdSessionMsg(request, kOperAddTeLsp, 0, 0, ctx);
    const Lsp transit = rsvp.Connect(Transit(2));
    Settle();
    const TNQ_LSP_CB_S* passing = nullptr;
    for (const TNQ_LSP_CB_S& each : ctx.lsps.byKey) {
        if (each.LsrRole == NodeRole::Transit) passing = &each;
    }
    ASSERT_NE(passing, nullptr);
    request.SendXCID = passing->LspXcIndex;
    request.FTID = 0x4444;
    TNQ_SendBfdSessionMsg(request, kOperAddTeLsp, 0, 0, ctx);
    Settle();
    EXPECT_THAT(Requests(), testing::IsEmpty());
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    (void)transit;
}

// Requests still queued for one session merge: an add and a delete leave the newer, unless a CRC add replaces an
// old session or both modes run a session and differ in what the agent must run.
TEST_F(BfdiMessages, QueuedRequestsForOneSessionMergeUnlessTheAgentWouldRunAnother) {
    const TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    const auto slot = PrimaryOf(tunnel);
    const auto types = [this] {
        std::vector<uint8_t> sent;
        for (const Payload& message : bfdAgent.bfdiReceived) {
            if (!(message[2] & TNQ_MSG_FLAG_ANSWER)) sent.push_back(message[3]);
        }
        bfdAgent.bfdiReceived.clear();
        return sent;
    };
    struct Case {
        uint8_t deleteMode;
        uint8_t addMode;
        std::vector<uint8_t> sent;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, {MSG_BFDI_TYPE_ADD}, "the add overtakes the delete"},
        {TNQ_BFD_MODE_SESSION,
         TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_ONE_ARM,
         {MSG_BFDI_TYPE_DELETE, MSG_BFDI_TYPE_ADD},
         "one-arm is another session"},
        {TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SEAMLESS,
         TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SEAMLESS,
         {MSG_BFDI_TYPE_ADD},
         "the same session"},
        {0, TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_CRC_FLAG, {MSG_BFDI_TYPE_ADD}, "the delete ran no session"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.why);
        TNQ_SendBfdSessionMsg(slot, kOperDelTeLsp, each.deleteMode, 0, ctx);
        TNQ_SendBfdSessionMsg(slot, kOperAddTeLsp, each.addMode, 0, ctx);
        Settle();
        EXPECT_EQ(types(), each.sent);
    }

    CrcSessionKey crc{};
    crc.TunnelNameIndex = tunnel.StId;
    crc.FTID = tunnel.FTunnelId;
    crc.SendXCID = tunnel.PriLspXcIndex;
    crc.OldSendXCID = 0x55;
    TNQ_SendCrcBfdSessionMsg(crc, kOperDelCrc, ctx);
    TNQ_SendCrcBfdSessionMsg(crc, kOperAddCrc, ctx);
    Settle();
    ASSERT_FALSE(bfdAgent.bfdiReceived.empty());
    const Payload& first = bfdAgent.bfdiReceived.front();
    EXPECT_EQ(first[3], MSG_BFDI_TYPE_DELETE) << "a CRC add that replaces a session keeps the delete before it";
    EXPECT_EQ(Load<CrcSessionKey>(first, 16).SendXCID, tunnel.PriLspXcIndex);
    Master().TakeFaults();
}

// A replay sends, newest first, each blocked request whose object still wants it, and frees every node. A slot's
// request goes only while the primary slot asks for a session.
TEST_F(BfdiMessages, BlockedRequestsAreReplayedNewestFirstWhileTheirObjectsWantThem) {
    TNQ_TUNNEL_CB_S& tunnel = const_cast<TNQ_TUNNEL_CB_S&>(TunnelUp());
    BlockedBfdList& blocked = ctx.peers.gfd.blockedLspSessions;
    const auto block = [&](uint16_t kind, int8_t slot, uint32_t ftId) {
        auto* node = TNQ_New<TNQ_BLOCK_BFD_REQ_CB_S>(MemClass::BlockedRequest, ctx);
        node->kind = kind;
        node->session = PrimaryOf(tunnel);
        node->session.PrimaryFlag = slot;
        node->session.FTID = ftId;
        node->ftId = ftId;
        blocked.requests.PushFront(*node);
    };
    const auto replay = [&] {
        TNQ_SendHaltedBfdReq(blocked, ctx);
        Settle();
        std::vector<uint16_t> added;
        for (const std::string& request : Requests()) {
            const auto bytes = Hex(request);
            TlvReader tlvs(bytes, sizeof(BFDI_MSG_HEADER_S));
            while (auto tlv = tlvs.Next()) added.push_back(tlv->type);
        }
        bfdAgent.bfdiReceived.clear();
        return added;
    };

    block(TLV_BFDI_TYPE_ADD_TE_LSP, kSecondarySlot, tunnel.FTunnelId);
    block(TLV_BFDI_TYPE_ADD_TUNNEL, kNeitherSlot, 0x4444);
    block(77, kNeitherSlot, tunnel.FTunnelId);
    tunnel.PriLspBfdMode = 0;
    EXPECT_THAT(replay(), testing::IsEmpty()) << "the primary slot asks for no session; tunnel 0x4444 is gone";
    EXPECT_TRUE(blocked.requests.Empty());
    EXPECT_EQ(Master().TakeFaults().size(), 1u) << "the node of no kind";

    tunnel.PriLspBfdMode = TNQ_BFD_MODE_SESSION;
    tunnel.Bfd4TunnelReqMode = TNQ_BFD_MODE_SESSION;  // else the agent's answer brings a delete of it
    block(TLV_BFDI_TYPE_ADD_TUNNEL, kNeitherSlot, tunnel.FTunnelId);
    block(TLV_BFDI_TYPE_ADD_TE_LSP, kPrimarySlot, tunnel.FTunnelId);
    EXPECT_THAT(replay(), testing::ElementsAre(TLV_BFDI_TYPE_ADD_TE_LSP, TLV_BFDI_TYPE_ADD_TUNNEL))
        << "the newest first, in one message";
    EXPECT_TRUE(blocked.requests.Empty());
    Master().TakeFaults();
}

// A request the agent does not answer is resent, and the fifth resend leaves a health record. A congested agent
// puts the channel under flow control once, for as long as it lasts.
TEST_F(BfdiMessages, AnUnansweredAgentIsRecordedAndACongestedOneAccountedInSeconds) {
    ctx.config.ucTavuAppSwitch = HealthSwitch::On;
    const TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    const auto resends = [this] { return QWIXT_GetInstanceInfo(ctx.peers.gfd.bfdi).resentMessages; };
    const auto recorded = [&] { return ctx.diag.health.Find(HealthCode::ResendWithBfd) != nullptr; };
    bus.Hold(bfdAgent);
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperAddTeLsp, 0, 0, ctx);
    while (resends() < 4) Advance(1s);
    EXPECT_FALSE(recorded());
    while (resends() < 5) Advance(1s);
    EXPECT_TRUE(recorded());
    bus.Resume(bfdAgent);
    Settle();

    GfdPeer& bfd = ctx.peers.gfd;
    EXPECT_EQ(bfd.ucFlowCtrlState, FlowCtrlState::Never);
    bus.Congest(bfdAgent);
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperDelTeLsp, 0, 0, ctx);
    Advance(12s);
    EXPECT_EQ(bfd.ucFlowCtrlState, FlowCtrlState::On);
    bus.Decongest(bfdAgent);
    Settle();
    EXPECT_EQ(bfd.ucFlowCtrlState, FlowCtrlState::Released);
    EXPECT_EQ(bfd.uiFlowCtrlTotalTime, 12u);
    EXPECT_EQ(bfd.uiFlowCtrlBeginTime, 0u);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
}

// A CRC add that replaces an old session and cannot be written any more deletes the old session; one that only
// met a short buffer is written later, and deletes nothing.
TEST_F(BfdiMessages, AFailedCrcAddDeletesTheSessionItReplacesUnlessTheBufferWasShort) {
    CrcSessionKey key{};
    key.TunnelNameIndex = 5;
    key.FTID = 7;
    key.SendXCID = 0x999;
    key.OldSendXCID = 0x55;

    TNQ_BFD_SESSION_ENTRY_S entry{};
    entry.uiKind = EntryKind::Crc;
    entry.uiXcIndex = 0x999;
    entry.uiOldXcIndex = 0x55;
    std::array<uint8_t, 80> room{};
    TlvWriter shortOut({room.data(), room.size()});
    const TNQ_PACK_MSG_PARA_S pack{MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_CRC, 80, false, 1};
    EXPECT_EQ(TNQ_PackBfdiMsgSession(pack, entry, shortOut, ctx), TNQ_ERR_NO_ROOM);
    Settle();
    EXPECT_THAT(Requests(), testing::IsEmpty());

    TNQ_SendCrcBfdSessionMsg(key, kOperAddCrc, ctx);
    Settle();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], HexText("004c 00 03 00000000 00000000  0024 003c  00000000 00000005 00000007 00000003"
                                     "  00000000 00000000 00000055 00000000 00000000 00000000 00000000 00 00 0000"
                                     "  00000000 00000000 00000000"));
    Master().TakeFaults();
}

// A delete is written from its entry alone once its whole room is there: a byte short writes nothing, and the
// room it asks for is all it fills. A P2MP TE add whose tunnel has gone packs nothing in either form, and says so.
TEST_F(BfdiMessages, ADeleteNeedsItsWholeRoomAndAP2mpAddItsTunnel) {
    using Packer = Result (*)(const TNQ_PACK_MSG_PARA_S&, const TNQ_BFD_SESSION_ENTRY_S&, TlvWriter&, TNQ_LOCAL_S&);
    const struct {
        Packer pack;
        size_t room;
    } deletes[] = {
        {TNQ_PackBfdiMsgDelSession, 72},       {TNQ_PackBfdiMsgDelTunnelSession, 84},
        {TNQ_PackBfdiMsgDelP2mpTeSession, 80}, {TNQ_PackBfdiMsgDelCrcSession, 76},
        {TNQ_PackBfdiTlvDelSession, 60},       {TNQ_PackBfdiTlvDelTunnelSession, 72},
        {TNQ_PackBfdiTlvDelP2mpTeSession, 68}, {TNQ_PackBfdiTlvDelCrcSession, 64},
    };
    TNQ_BFD_SESSION_ENTRY_S entry{};
    entry.uiFtId = 0x4444;
    entry.uiXcIndex = 0x999;
    const TNQ_PACK_MSG_PARA_S del{MSG_BFDI_TYPE_DELETE, 0, 0, false, 1};
    std::array<uint8_t, 128> room{};
    for (size_t i = 0; i < std::size(deletes); ++i) {
        SCOPED_TRACE(i);
        const Result noRoom = [&] {
            TlvWriter out({room.data(), deletes[i].room - 1});
            const Result result = deletes[i].pack(del, entry, out, ctx);
            EXPECT_EQ(out.Length(), 0u);
            return result;
        }();
        EXPECT_EQ(noRoom, TNQ_ERR_NO_ROOM);
        TlvWriter out({room.data(), deletes[i].room});
        EXPECT_EQ(deletes[i].pack(del, entry, out, ctx), TNQ_OK);
        EXPECT_EQ(out.Length(), deletes[i].room);
        EXPECT_FALSE(out.Overflowed());
    }

    const TNQ_PACK_MSG_PARA_S add{MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_P2MP_TE, 0, false, 1};
    for (Packer pack : {TNQ_PackBfdiMsgAddP2mpTeSession, TNQ_PackBfdiTlvAddP2mpTeSession}) {
        TlvWriter out({room.data(), room.size()});
        EXPECT_EQ(pack(add, entry, out, ctx), TNQ_ERR_CANNOT_PACK);
        EXPECT_EQ(out.Length(), 0u);
        const LastError* last = nullptr;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) last = &error;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_THAT(last->text.c_str(),
                    testing::EndsWith("Tnq do not find tnq tunnel cb when send bfd add p2mp te session msg [uiFtid = "
                                      "0x4444]"));
        EXPECT_STREQ(last->file.c_str(), "bfdi_pack.cpp");
        ctx.diag.lastErrors.Clear();
    }
    EXPECT_THAT(Requests(), testing::IsEmpty());
}

TEST_F(BfdiMessages, TheCollectAnswerListsTheMessagesTakenPartIn) {
    TNQ_SendBfdiHeaderMsg(kOperCollectAnswer, EntryKind::Answer, ctx);
    Settle();
    ASSERT_EQ(bfdAgent.bfdiAnswers.size(), 1u);
    EXPECT_EQ(HexText(bfdAgent.bfdiAnswers[0]),
              HexText("0048 80 01 00000000 00000000  0001 0004 0002 0006  0001 0004 0003 0006  0001 0004 0004 0006"
                      "  0001 0004 0005 0006  0001 0004 0006 0006  0001 0004 0007 0006  0001 0004 0009 0006"
                      "  0002 0000"));
}

TEST_F(BfdiMessages, AFailureNoticeIsEchoedWholeWithItsAnswerBit) {
    const auto notice =
        Hex("0034 00 04 00000011 00000022  0005 0024  0016 0020 00000000 00000005 00000007 00000003"
            " 00000000 00000000 00000030 00 000000");
    TNQ_SendBfdiMsgWithMsgBody(Hex("0034 80 04 00000011 00000022  0005 0024  0016 0020 00000000 00000005 00000007"
                                   " 00000003 00000000 00000000 00000030 00 000000"),
                               NotifyAnswerOper(TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL), ctx);
    Settle();
    ASSERT_EQ(bfdAgent.bfdiAnswers.size(), 1u);
    auto echoed = notice;
    echoed[2] |= TNQ_MSG_FLAG_ANSWER;
    EXPECT_EQ(HexText(bfdAgent.bfdiAnswers[0]), HexText(echoed));
}

// A CRC key of the wrong length is recorded under the message that brought it, not under an add.
TEST_F(BfdiMessages, AShortCrcKeyIsRecordedUnderItsMessage) {
    const struct {
        const char* message;
        const char* error;
    } cases[] = {
        {"0048 80 03 00000001 00000000  0024 0038  00*56",
         "<INTF:780, MSG:MSG_BFDI_TYPE_DELETE>Check the bfdi add ack msg fail"},
        {"004c 00 04 00000011 00000022  0005 003c  0024 0038  00*56",
         "<INTF:780, MSG:MSG_BFDI_TYPE_NOTIFY>Check the bfdi batch update failed TLV fail"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.error);
        const uint32_t faults = ctx.peers.crcBfdAnswerFaults;
        bfdAgent.SendOn(Interface::Bfdi, Hex(each.message));
        Settle();
        EXPECT_EQ(ctx.peers.crcBfdAnswerFaults, faults + 1);
        std::string newest;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) newest = error.text.c_str();
        }
        EXPECT_EQ(newest, each.error);
    }
}

// What the receiver refuses before any handler runs, and what it counts.
TEST_F(BfdiMessages, TheReceiverRefusesWhatItCannotReadAndCountsIt) {
    struct Case {
        const char* message;
        uint32_t decodeErrors;
        const char* why;
    };
    const Case cases[] = {
        {"000c 80 02 00000001 00000000", 1, "an add answer without content"},
        {"0014 80 02 00000001 00000000  0063 0004 00000000", 0, "an unknown key TLV is skipped"},
        {"0011 00 04 00000001 00000000  0003 0000 ee", 1, "a notice one byte longer than its TLV"},
        {"0010 00 04 00000001 00000000  0003 0004", 1, "a notice whose TLV runs past it"},
        {"000c 00 08 00000001 00000000", 1, "TNQ receives no batch update"},
        {"0020 00 04 00000001 00000000  0003 0004 00000001", 1, "a length beyond what arrived"},
        {"000b 00 04 00000001 00000000", 1, "a length shorter than the head"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.why);
        const uint32_t before = ctx.peers.gfd.counters.decodeErrors;
        bfdAgent.SendOn(Interface::Bfdi, Hex(each.message));
        Settle();
        EXPECT_EQ(ctx.peers.gfd.counters.decodeErrors - before, each.decodeErrors);
    }
    // A length error names no message type, as the agent's own type may be what is wrong.
    std::string newest;
    for (const LastError& error : ctx.diag.lastErrors) {
        if (error.line != 0) newest = error.text.c_str();
    }
    EXPECT_EQ(newest, "<INTF:780, MSG:->Check bfd message length failed!");

    haAgent.SetUnavailable(bfdAgent.id);
    Settle();
    const uint32_t drops = ctx.peers.bfdiDrops;
    bfdAgent.SendOn(Interface::Bfdi, Hex("000c 00 08 00000001 00000000"));
    Settle();
    EXPECT_EQ(ctx.peers.bfdiDrops, drops + 1);
}

}  // namespace

namespace {

// One entry drives a batch update: a pack writes what fits from its cursors, and the one that ends it queues the end.
TEST_F(BfdiMessages, ABatchUpdateCarriesEverySessionOnceAndThenItsEnd) {
    TNQ_TUNNEL_CB_S& tunnel = const_cast<TNQ_TUNNEL_CB_S&>(TunnelUp());
    tunnel.PriLspBfdMode = TNQ_BFD_MODE_SESSION;
    TNQ_BFD_SMOOTH_ENTRY_S entry{};
    entry.uiKind = EntryKind::Batch;
    entry.ucPhase = TNQ_BFD_BATCH_TUNNELS;
    std::array<uint8_t, 1000> room{};
    TlvWriter out({room.data(), room.size()});
    const TNQ_PACK_MSG_PARA_S pack{MSG_BFDI_TYPE_BATCH_UPDATE, 0, 1000, false, 7};
    ASSERT_EQ(TNQ_PackBfdiMsgSmoothData(pack, entry, out, ctx), TNQ_OK);
    ASSERT_EQ(out.Length(), 12u + 120u);
    EXPECT_EQ(HexText(Bytes(room).first(12)), HexText("0084 00 08 00000000 00000007"));
    EXPECT_EQ(Load<TlvHeader>(room, 12).usTlvType, TLV_BFDI_TYPE_ADD_TE_LSP);
    EXPECT_FALSE(entry.ucOnGoing) << "both passes ended in this message";
    EXPECT_EQ(entry.ucPhase, TNQ_BFD_BATCH_DONE);
    Settle();
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests().back(), HexText("000c 00 09 00000000 00000001"));
}

// A slot that still names the XC index of its gone LSP, now another tunnel's LSP, re-adds nothing: that LSP
// is neither slot of its own tunnel, and a session added for it would be one nobody deletes.
TEST_F(BfdiMessages, ABatchUpdateSkipsASlotWhoseXcIndexAnotherTunnelsLspHolds) {
    TNQ_TUNNEL_CB_S& first = const_cast<TNQ_TUNNEL_CB_S&>(TunnelUp());
    const Tunnel second = tem.Add(P2pTunnel(2));
    const Lsp other = rsvp.Connect(Ingress(2, 1));
    Settle();
    const TNQ_LSP_CB_S* taken = ctx.lsps.byKey.Find(other.key);
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(TNQ_GetTunnelCBByFtid(second.ftId, ctx), nullptr);
    first.PriLspXcIndex = taken->LspXcIndex;
    first.PriLspBfdMode = TNQ_BFD_MODE_SESSION;
    TNQ_BFD_SMOOTH_ENTRY_S entry{};
    entry.uiKind = EntryKind::Batch;
    entry.ucPhase = TNQ_BFD_BATCH_TUNNELS;
    std::array<uint8_t, 1000> room{};
    TlvWriter out({room.data(), room.size()});
    const TNQ_PACK_MSG_PARA_S pack{MSG_BFDI_TYPE_BATCH_UPDATE, 0, 1000, false, 7};
    EXPECT_EQ(TNQ_PackBfdiMsgSmoothData(pack, entry, out, ctx), TNQ_PACK_PASS_OVER);
    EXPECT_EQ(out.Length(), 0u) << "no add of the other tunnel's LSP";
    EXPECT_EQ(entry.ucPhase, TNQ_BFD_BATCH_DONE);
}

// Transit LSPs that need no CRC session still cost a look each: a pack looks at so many, then leaves the rest to
// the next pack, and the batch goes on without a message in between.
TEST_F(BfdiMessages, ABatchPackLooksAtABoundedNumberOfObjects) {
    constexpr uint32_t kLsps = 150;
    for (uint32_t n = 1; n <= kLsps; ++n) rsvp.Connect(Transit(n));
    Settle();
    ASSERT_EQ(ctx.lsps.byKey.Size(), kLsps);
    TNQ_BFD_SMOOTH_ENTRY_S entry{};
    entry.uiKind = EntryKind::Batch;
    entry.ucPhase = TNQ_BFD_BATCH_TRANSIT_CRC;
    std::array<uint8_t, 1000> room{};
    const TNQ_PACK_MSG_PARA_S pack{MSG_BFDI_TYPE_BATCH_UPDATE, 0, 1000, false, 7};
    TlvWriter first({room.data(), room.size()});
    EXPECT_EQ(TNQ_PackBfdiMsgSmoothData(pack, entry, first, ctx), TNQ_ERR_NO_ROOM);
    EXPECT_EQ(first.Length(), 0u);
    EXPECT_TRUE(entry.ucOnGoing);
    ASSERT_EQ(entry.ucPhase, TNQ_BFD_BATCH_TRANSIT_CRC);
    uint32_t before = 0;
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey) {
        if (lsp.key == entry.stLspCursor) break;
        ++before;
    }
    EXPECT_EQ(before, 100u) << "the next pack starts where this one stopped looking";
    TlvWriter second({room.data(), room.size()});
    EXPECT_EQ(TNQ_PackBfdiMsgSmoothData(pack, entry, second, ctx), TNQ_PACK_PASS_OVER);
    EXPECT_EQ(entry.ucPhase, TNQ_BFD_BATCH_DONE);
}
}  // namespace

namespace {

TEST_F(BfdiMessages, AnAnswerOrNoticeCutShortIsRefusedWhole) {
    for (const char* text : {"0034 80 02 00000001 00000000  0016 0024 00000000 00000005 00000007 00000003 00000000"
                             " 00000000 00000030 00 000000 00000000",
                             "0034 00 04 00000011 00000022  0005 0024  0016 0020 00000000 00000005 00000007 00000003"
                             " 00000000 00000000 00000030 00 000000"}) {
        const uint32_t errors = ctx.peers.gfd.counters.decodeErrors;
        const auto cuts = Truncations(Hex(text));
        for (const auto& cut : cuts) bfdAgent.SendOn(Interface::Bfdi, cut);
        Settle();
        EXPECT_EQ(ctx.peers.gfd.counters.decodeErrors, errors + cuts.size()) << text;
    }
}

}  // namespace
