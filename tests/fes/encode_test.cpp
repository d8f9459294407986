// Every FESI message that the encoders write, against bytes written out by hand.
#include "fes/encode.h"

#include "fes/channel.h"
#include "fes/pack.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "store/srh.h"
#include "tests/support/component_test.h"

namespace {

// The header of a download that is `length` bytes long, and its instance TLV.
std::string Download(const std::string& length, const std::string& table = "000a") {
    // The length is the hex text of the whole message, these first 28 bytes included: 16 of header
    // and 12 of TLV. A TLV with a 0x4c byte body adds 4 + 76, so such a message says 006c, which
    // is 108. Both 00000007 are the fixture's pack.uiSeqNum and the 00000003 is ctx.self.VrIndex,
    // so a change to either value breaks the expectations built on this text.
    return length + " 00 06 00000007 " + table + " 0000 00000007  0002 0008 00000003 00000000 ";
}

// The fixture holds one LSP, its out-segment, a bypass and a tunnel that refer to each other by
// number, and gives nearly every field its own value, so that two fields swapped by an encoder
// change the bytes. Tests alter these blocks in place and encode again; the helpers below differ
// in the signature of the encoder they call and in how much of a message it writes.
class FesiEncode : public ComponentTest {
protected:
    FesiEncode() {
        ctx.self.VrIndex = 3;
        ctx.self.LsrID = 0x09090909;

        lsp.key = MakeLspKey(LspKeyType::P2p, 0x64, 5, {0x02020202, 0x01010101, 0x01010101, 0});
        lsp.LspXcIndex = 0x21;
        lsp.LspType = TNQ_LSP_TYPE_P2P;
        lsp.LsrRole = NodeRole::Transit;
        lsp.bandwidth.auiBwStart = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
        lsp.bandwidth.uiPir = 0xA1;
        lsp.bandwidth.uiCbs = 0xA2;
        lsp.bandwidth.uiPbs = 0xA3;
        ctx.lsps.byXcIndex.Insert(lsp);

        outSeg.lsp = &lsp;
        outSeg.key = {.OutLabel = 0x1F40, .OutIfIndex = 8, .NextHopAddr = 0x0A000002};
        outSeg.OutSegIndex = 0x31;
        outSeg.Mtu = 1500;

        tunnel.TunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 0x02020202, 0x64, 0x01010101);
        tunnel.TnnlType = TNQ_TNNL_TYPE_P2P;
        tunnel.FTunnelId = 0x41;
        ctx.tunnels.byFtId.Insert(tunnel);
    }

    // The blocks are the fixture's, and the component must not free them.
    void TearDown() override {
        // The delay timer exists only after a test that encodes a delayed bypass, and stickLabel
        // and remoteLabel are indexed by one test each. This runs after every test, so each call
        // here must also cope with a block that was never started or inserted. The base class
        // comes last, while the indexes no longer hold the fixture's blocks.
        TNQ_DeleteTimer(frr.delayTimer, ctx);
        ctx.lsps.byXcIndex.Erase(lsp);
        ctx.lsps.stickLabelsByLabel.Erase(stickLabel);
        ctx.lsps.remoteLabelsByLabel.Erase(remoteLabel);
        ctx.tunnels.byFtId.Erase(tunnel);
        ComponentTest::TearDown();
    }

    // The room is not clean, so a byte that an encoder leaves alone shows.
    template <class Write>
    std::vector<uint8_t> BytesBy(Write write) {
        // The room is exactly pack.usBufLen bytes, so a test that lowers that field shrinks the
        // real buffer together with the limit that the encoder reads.
        std::vector<uint8_t> room(pack.usBufLen, 0xEE);
        TlvWriter out(room);
        write(out);
        // Only the written part is returned. An encoder that gives up before writing yields an
        // empty vector, which the tests compare with HexText("").
        return {out.Written().begin(), out.Written().end()};
    }

    // For encoders that take the pack and write a whole message, header included. The result code
    // is dropped, so a refusal shows only as empty text.
    template <class Encoder, class Subject>
    std::string Message(Encoder encode, Subject&& subject) {
        return HexText(BytesBy([&](TlvWriter& out) { encode(pack, subject, out, ctx); }));
    }

    // For encoders that take no pack: they write bare TLVs, and the expected text has no
    // Download() in front.
    template <class Encoder, class Subject>
    std::string Object(Encoder encode, Subject&& subject) {
        return HexText(BytesBy([&](TlvWriter& out) { encode(subject, out, ctx); }));
    }

    // For the inner encoders that take an operation. Their output opens with an FESI_L2_BODY_S,
    // which is skipped, and the bytes after it are read back as Fields. Since the same layout does
    // the writing and the reading, a field at a wrong offset would go unnoticed here; the
    // FesiLayout tests pin the offsets.
    template <class Fields, class Encoder, class Subject>
    Fields FieldsOf(Encoder encode, Subject& subject) {
        return Load<Fields>(BytesBy([&](TlvWriter& out) { encode(subject, FESI_OPER_UPDATE, out, ctx); }),
                            sizeof(FESI_L2_BODY_S));
    }

    fesi::Tunnel TunnelFields() { return FieldsOf<fesi::Tunnel>(TNQ_EncodeTlvFesiUpdTnnlL1, tunnel); }
    fesi::Nhlfe NhlfeFields() { return FieldsOf<fesi::Nhlfe>(TNQ_EncodeTlvFesiUpdNhlfeL1, outSeg); }

    // One operation sets all three fields, because message type and TLV type need not be equal:
    // the answer to a smooth request travels as type 0x11 with a TLV of type 0x0019, and both
    // smooth marks, types 0x12 and 0x13, carry a TLV of type 0x0012. An answer also sets the 0x80
    // byte in front of the type.
    void PackFor(uint32_t oper) {
        pack.usMsgType = OperMsgType(oper);
        pack.usOper = OperTlvType(oper);
        pack.ucRspFlag = IsAnswerOper(oper);
    }

    // The two streams get different next numbers, 0x66 for downloads and 0x77 for batch data, so
    // the bytes tell which one an encoder has read. Until this is called the pack has no channel.
    void OpenChannel() {
        TNQ_FES_INFO_S* fes = TNQ_CreateFesInfo(sim::kEnginePid, ctx);
        ASSERT_EQ(TNQ_CreateFesiMmgrInst(*fes, ctx), TNQ_OK);
        pack.channel = fes->channel;
        QWIXT_SetSeqEntryNum(pack.channel, FESI_SEQ_DOWNLOAD, 0x66);
        QWIXT_SetSeqEntryNum(pack.channel, FESI_SEQ_BATCH, 0x77);
    }

    // Everything but the table is zero, so a test sets just the fields that its message needs. The
    // default table appears in the header as 000a, the default of Download() too.
    template <class Entry>
    static Entry EntryOf(uint16_t tableId = FESI_TABLE_P2P) {
        Entry entry{};
        entry.usTableId = tableId;
        return entry;
    }

    TNQ_FESI_PACK_INFO_S pack{.usOper = FESI_OPER_UPDATE, .usBufLen = 1000, .uiSeqNum = 7};
    TNQ_LSP_CB_S lsp{};
    TNQ_OUT_SEGMENT_CB_S outSeg{};
    // The numbers tie the bypass to the other blocks: 0x31 is the index of outSeg and 0x41 the
    // forwarding id of tunnel. The encoder can reach the tunnel because the constructor has put it
    // into byFtId.
    TNQ_FRR_OUT_SEG_S frr{.FRROutSegIndex = 0x32, .MainOutSegIndex = 0x31, .ByPassTnnlFtId = 0x41, .MpLabel = 0x2328};
    TNQ_TUNNEL_CB_S tunnel{};
    TNQ_STICK_LABEL_CB_S stickLabel{};
    TNQ_SRTP_REMOTE_LABEL_CB_S remoteLabel{};
};

// ---- Control messages ----

TEST_F(FesiEncode, TableStateExchange) {
    // Table 69 is 0x45 and appears twice, in the header and in the TLV. The answer and the begin
    // mark share TLV type 0001 and differ in the two bytes after the length, 80 01 against 00 0c.
    PackFor(fesi::kAnswerTableState);
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSubsTableState, 69),
              HexText("0018 80 01 00000007 0045 0000 00000007  0001 0004 0045 0000"));
    PackFor(fesi::kOperTableStateBegin);
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSubsTableState, 10),
              HexText("0018 00 0c 00000007 000a 0000 00000007  0001 0004 000a 0000"));

    PackFor(fesi::kOperTableState);
    ctx.fes.FesTableState = fesi::kTableSmoothing;
    ctx.ha.DateSmoothState = TNQ_SMOOTH_WITH_TEM;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiBatchTableState, 10),
              HexText("0028 00 05 00000007 000a 0000 00000007  0002 0014 000a 0000 00000003 00*8 00000002"));
}

TEST_F(FesiEncode, AnswersToRequestsOnOneTableAndOnAll) {
    PackFor(fesi::kAnswerSubscribe);
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSubsTable, TNQ_FES_REQ_INFO_S{.usTableId = 69, .uiReturnCode = 2}),
              HexText("0028 80 02 00000007 0045 0000 00000007  0004 0014 00000003 00*8 0045 0000 00000002"));
    PackFor(fesi::kAnswerSmooth);
    // The number of the request, 0x99, goes into the TLV, while the header keeps the pack's own 7.
    // The 0011 behind it is the type of the request, 17.
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSubsTableAll,
                      TNQ_FES_REQ_INFO_S{.usTableId = 25, .usMsgType = 17, .uiSequenceNo = 0x99}),
              HexText("001c 80 11 00000007 0019 0000 00000007  0019 0008 00000099 0011 0000"));
}

TEST_F(FesiEncode, BatchMarksCarryTheNumberOfTheNextDataMessage) {
    PackFor(fesi::kOperSmoothBegin);
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSmoothTable, 10), HexText("")) << "without a channel there is no number";

    OpenChannel();
    // The two sequence numbers of the header differ here: the first is the pack's 7, the second
    // the next number of the batch stream, 0x77. In a download both are 7.
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSmoothTable, 10),
              HexText("0024 00 12 00000007 000a 0000 00000077  0012 0010 00000003 00*8 000a 0000"));
    PackFor(fesi::kOperSmoothEnd);
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiSmoothTable, 69),
              HexText("0024 00 13 00000007 0045 0000 00000077  0012 0010 00000003 00*8 0045 0000"));

    // The header is written in place over the first 28 bytes of a finished buffer, so whoever
    // fills the buffer must leave that much room in front. The 0xEE bytes prove that all 28 are
    // overwritten, and 01020304 that the payload is left alone. The length comes from the buffer:
    // 28 + 4 is 0x20.
    auto data = Hex("ee*28 01020304");
    TNQ_EncFesCommHeader(data, 0x77, 69, ctx);
    EXPECT_EQ(HexText(data), HexText("0020 00 07 00000077 0045 0000 00000077  0002 0008 00000003 00000000  01020304"));
}

TEST_F(FesiEncode, SequenceErrorAnswerTellsWhereTheNamedStreamGoesOn) {
    OpenChannel();
    PackFor(fesi::kAnswerSequenceError);
    // Type 6 asks for the download stream and gets 0x66, type 7 for the batch stream and gets
    // 0x77. For a type that names neither, the message keeps its length of 0x1c but the 12 bytes
    // of the TLV are zero. Only the first element spells out std::pair; the others take their type
    // from it.
    for (auto [type, tlv] :
         {std::pair(6, "0018 0008 00000066 0006 0000"), {7, "0018 0008 00000077 0007 0000"}, {5, "00*12"}}) {
        EXPECT_EQ(HexText(BytesBy([&](TlvWriter& out) { TNQ_EncodeMsgFesiNotify(pack, type, 10, out, ctx); })),
                  HexText(std::string("001c 80 16 00000007 000a 0000 00000007 ") + tlv));
    }
}

TEST_F(FesiEncode, ServiceStateQuickDeleteAndBlackout) {
    // Only state 1 is sent as 01. State 2 goes out as 0, just like state 0.
    for (auto [state, tlv] :
         {std::pair(0, "0025 0004 00000000"), {1, "0025 0004 01000000"}, {2, "0025 0004 00000000"}}) {
        EXPECT_EQ(HexText(BytesBy([&](TlvWriter& out) { TNQ_EncodeTlvFesiServStateNotify(state, out); })),
                  HexText(tlv));
    }

    PackFor(fesi::kOperQuickDelete);
    // The body is a fixed list of 21 numbers of four bytes, 0x54 in all, and neither the context
    // nor a table is passed in. The order counts, since the text is compared as a whole.
    EXPECT_EQ(
        HexText(BytesBy([&](TlvWriter& out) { TNQ_EncodeMsgFesiFastDel(pack, out); })),
        HexText("0068 00 2b 00000007 000a 0000 00000007  0027 0054"
                " 00000335 00000346 00000026 0000045a 00000020 00000336 00000023 0000068b 000007c0 000004c7 000004ca"
                " 000004c9 000004c8 000004d3 00000820 00000a87 00000aa2 00001034 00000bf1 00000eb0 00001193"));

    PackFor(fesi::kAnswerBlackout);
    // The table of the header comes from the request kept inside the answer. There is no TLV, so
    // the length is that of the bare 16-byte header.
    FesiAnswerEntry answer{};
    answer.request.usTableId = 69;
    EXPECT_EQ(Message(TNQ_PackFesiMsgBlackoutPeriod, answer), HexText("0010 80 33 00000007 0045 0000 00000007"));
}

// ---- Tunnels ----

TEST_F(FesiEncode, TunnelUpdate) {
    // The reverse LSP's key has the two ends swapped and an id of its own, so 02020202 0065 in the
    // middle of the body can only come from it, while 0064, 01010101 and 02020202 near the end are
    // the tunnel's own key. The period of 300 is sent as 12c, and 0x200 is the pid given to the
    // TEM peer.
    ReverseLspParameters reverse{MakeTunnelKey(TunnelKeyType::P2p, 0x01010101, 0x65, 0x02020202)};
    ctx.peers.tem.pid = 0x200;
    tunnel.TunnelStatus = TunnelState::Up;
    tunnel.TunnelProtState = 1;
    tunnel.TrafficLockFlag = 1;
    tunnel.PriLspXcIndex = 0x21;
    tunnel.SecLspXcIndex = tunnel.WorkingLspXcIndex = 0x22;
    tunnel.TrafficPeriod = 300;
    tunnel.WtrTimeValue = 0x0B;
    tunnel.TnlGrpIndex = 0x0C;
    tunnel.TunnelWeight = 0x0D;
    tunnel.TnlOamLmTaps = 0x0E;
    tunnel.ReverseSlspNameId = 0x0F;
    tunnel.IfitFlag = 1;
    tunnel.ReverseLspInfo = &reverse;
    EXPECT_EQ(
        Message(TNQ_EncodeMsgFesiUpdTnnl, tunnel),
        HexText(Download("006c") + "0011 004c 0300 0048  00000041 03 4e 00 01  00000021 00000022 00000000 00000000"
                                   " 00000200 0000012c 0000000b 0000000c  0d 00 01 01  0000000f 02020202 0065 0e 00"
                                   " 0064 0000 01010101 02020202 00000001"));
    // No peer with this pid was started by the test, so the number is taken back before the
    // teardown.
    ctx.peers.tem.pid = 0;
}

TEST_F(FesiEncode, Ipv6TunnelHasItsKeyInASecondTlv) {
    const Ipv6Ends ends{{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                        {0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}};
    ReverseLspParameters reverse{MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 0x65, {ends.egress, ends.ingress})};
    // An IPv6 key does not fit the address fields of the first TLV, which stay zero. The second
    // TLV, 07e2, repeats the forwarding id and carries both ends, both tunnel ids and the first
    // end of the reverse key.
    tunnel.TunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 0x64, ends);
    tunnel.TnnlType = TNQ_TNNL_TYPE_IPV6;
    tunnel.ReverseLspInfo = &reverse;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdTnnl, tunnel),
              HexText(Download("00ac") +
                      "0011 004c 0300 0048  00000041 35 04 00 00 00*35 01 00*28"
                      " 07e2 003c 0300 0038  00000041 2001 00*13 01  2001 00*13 02  0064 0065 2001 00*13 02"));

    // 28 bytes of header and instance TLV, 80 of the first TLV and 64 of the second make 172, the
    // 00ac above. The check must count the second TLV too: 172 just fits and 171 does not.
    pack.usBufLen = 172;
    EXPECT_EQ(TNQ_CheckBufLenForUpdTnnl(pack, tunnel, ctx), TNQ_OK);
    pack.usBufLen = 171;
    EXPECT_EQ(TNQ_CheckBufLenForUpdTnnl(pack, tunnel, ctx), TNQ_ERR_NO_ROOM);
}

TEST_F(FesiEncode, TunnelDeletes) {
    // The table decides the TLV, 0x0011 for table 10 and 0x0040 for table 69, and also how the
    // type is translated: 0x0001 becomes 03 in the first and 00 in the second. Type 0x8200 is sent
    // as 0x35 and adds a second TLV, so an IPv6 tunnel loses both of the entries that its update
    // created.
    const struct {
        uint16_t table, type;
        std::string message;
    } cases[] = {
        {10, 0x0001, Download("002c") + "0011 000c 0500 0008 00000041 03000000"},
        {10, 0x8000, Download("002c") + "0011 000c 0500 0008 00000041 2b000000"},
        {10, 0x8200, Download("003c") + "0011 000c 0500 0008 00000041 35000000  07e2 000c 0500 0008 00000041 35000000"},
        {69, 0x0004, Download("002c", "0045") + "0040 000c 0500 0008 00000041 20000000"},
        {69, 0x0001, Download("002c", "0045") + "0040 000c 0500 0008 00000041 00000000"},
    };
    for (const auto& [table, type, message] : cases) {
        auto entry = EntryOf<FesiTunnelEntry>(table);
        entry.tunnelID = 0x41;
        entry.tunnelType = type;
        // The limit is set to the exact size of the expected message, which must succeed. One byte
        // less must give TNQ_ERR_NO_ROOM with nothing written, so that a message is never cut
        // short in the buffer.
        pack.usBufLen = static_cast<uint16_t>(Hex(message).size());
        EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelTnnl, entry), HexText(message)) << type;
        --pack.usBufLen;
        EXPECT_THAT(BytesBy([&](TlvWriter& out) {
                        EXPECT_EQ(TNQ_EncodeMsgFesiDelTnnl(pack, entry, out, ctx), TNQ_ERR_NO_ROOM);
                    }),
                    testing::IsEmpty());
    }
}

TEST_F(FesiEncode, TunnelFlagsMirrorTheTunnels) {
    tunnel.TnnlType = 0x8380;
    tunnel.TunnelFlag = 0x1D;
    tunnel.TnlOutLayerFlag = 1;
    // Each call of TunnelFields() encodes the tunnel anew, so a change made between two calls
    // shows in the next. The type 0x8380 is sent as 43, the same 0x2b that a delete of type 0x8000
    // uses, and the one TunnelFlag value ends up spread over teFlag and teFlag1.
    EXPECT_EQ(TunnelFields().tunnelType, 43);
    EXPECT_EQ(TunnelFields().teFlag, 0xB4);
    EXPECT_EQ(TunnelFields().teFlag1, 0x7C);

    tunnel.TnnlType = TNQ_TNNL_TYPE_SRTE;
    tunnel.TunnelFlag = 0;
    tunnel.TrafficPeriod = 30;
    EXPECT_EQ(TunnelFields().teFlag, 0x04);
    EXPECT_EQ(TunnelFields().trafficPeriod, 30U);
}

// The primary index leads to the LSP through byXcIndex. As that LSP ends at this router, the
// address sent is ctx.self.LsrID and not the 02020202 of the tunnel's key. The backward LSP is
// found through byKey by the same id, 9, with the other direction.
TEST_F(FesiEncode, StaticTunnelAtItsEgressNamesThisRouter) {
    lsp.key = MakeBiStaticLspKey(9, SlspDirection::Forward);
    lsp.LsrRole = NodeRole::Egress;
    tunnel.PriLspXcIndex = lsp.LspXcIndex;
    TNQ_LSP_CB_S reverse{.key = MakeBiStaticLspKey(9, SlspDirection::Backward), .LspXcIndex = 0x23};
    ctx.lsps.byKey.Insert(reverse);
    const fesi::Tunnel fields = TunnelFields();
    // The reverse LSP is a local, so it leaves the index as soon as the fields are copied out and
    // before any check.
    ctx.lsps.byKey.Erase(reverse);

    EXPECT_EQ(fields.egress, 0x09090909U);
    EXPECT_EQ(fields.reverseFlag, 1);
    EXPECT_EQ(fields.reverseXcIndex, 0x23U);
}

TEST_F(FesiEncode, TunnelWithItsLabelsDownSendsWhatWasNotedThen) {
    tunnel.TnnlType = TNQ_TNNL_TYPE_SRTE;
    tunnel.PriLspXcIndex = 1;
    tunnel.SecLspXcIndex = 2;
    tunnel.PriLspFlag = 1;
    // The tunnel itself is not up, but it was when its labels went down, so the indexes noted at
    // that time, 11 and 12, replace its own 1 and 2.
    tunnel.LabelDownInfo = {
        .PriLspXcIndex = 11, .SecLspXcIndex = 12, .TunnelStatus = TunnelState::Up, .IsLabelDown = 1};
    fesi::Tunnel fields = TunnelFields();
    EXPECT_EQ(fields.lspXcIndex, 11U);
    EXPECT_EQ(fields.backLspXcIndex, 12U);
    EXPECT_EQ(fields.priLspFlag, 1);
    EXPECT_EQ(fields.teFlag, 0x0C);
    EXPECT_EQ(fields.teFlag1, 0x03);

    // The tunnel's own working index and the noted one are each matched against their own pair, 1
    // and 2 or 11 and 12. Flag 0 means primary and 1 secondary. If the two disagree, as 1 and 12
    // do, the flag is 2. If only one matches, as with 2 and 99, that one decides, and if neither
    // does, as with 9 and 99, the result is 0.
    const uint32_t workingNotedAndFlag[][3] = {{1, 11, 0}, {1, 12, 2}, {1, 0, 0},  {2, 11, 2}, {2, 12, 1},
                                               {2, 99, 1}, {0, 11, 0}, {0, 12, 1}, {9, 99, 0}};
    for (const auto& [working, noted, flag] : workingNotedAndFlag) {
        tunnel.WorkingLspXcIndex = working;
        tunnel.LabelDownInfo.WorkingLspXcIndex = noted;
        EXPECT_EQ(TunnelFields().ucWorkLspFlag, flag) << working << " and " << noted;
    }

    tunnel.TunnelFlag = TNQ_TUNNEL_FLAG_SPLIT;
    EXPECT_EQ(TunnelFields().teFlag, 0x04);
    EXPECT_EQ(TunnelFields().teFlag1, 0x42);

    tunnel.TunnelStatus = TunnelState::Up;
    EXPECT_EQ(TunnelFields().lspXcIndex, 1U) << "a tunnel that is up keeps its own";
}

TEST_F(FesiEncode, ReverseLspAndGroups) {
    auto reverse = EntryOf<FesiReverseLspEntry>();
    reverse.uiRvsLspXcIndex = 0x21;
    reverse.uiFTunnelId = 0x41;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdReverseLsp, reverse),
              HexText(Download("002c") + "02e6 000c 0300 0008 00000021 00000041"));
    // A delete names only the LSP, although the entry still holds the tunnel id, so its body is 4
    // bytes instead of 8.
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelReverseLsp, reverse),
              HexText(Download("0028") + "02e6 0008 0500 0004 00000021"));

    // The wire order is not that of the key: the second number, 6, is sent after both tunnel ids.
    // Tunnel 0x42 is in no index, and its type still goes out as 03.
    TNQ_TUNNEL_GROUP_CB_S group{{5, 6, 0x41, 0x42, GroupPath::Protection}};
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdTnlGrp, group),
              HexText(Download("0038") + "0145 0018 0300 0014 00000005 00000041 00000042 00000006 03 03 01 00"));
    tunnel.TnnlType = TNQ_TNNL_TYPE_SRH;
    // The type byte follows tunnel 0x41 through byFtId. An SRH tunnel is sent as 53 here, while
    // its binding SID message further down sends 0x2b, 43, for the same TnnlType, so the two
    // translations must not be merged.
    EXPECT_EQ(FieldsOf<fesi::TunnelGroup>(TNQ_EncodeTlvFesiUpdTnlGrpL1, group).protectionTunnelType, 53);
    auto groupEntry = EntryOf<FesiTunnelGroupEntry>();
    groupEntry.groupIndex = 5;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelTnlGrp, groupEntry),
              HexText(Download("0028") + "0145 0008 0500 0004 00000005"));

    AssociTunnelGroupCb member{.key = {0, 0x41, 0x41}};
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdAssociTnlGrp, member),
              HexText(Download("0030") + "065b 0010 0300 000c 00000041 00000041 01000000"));
    auto memberEntry = EntryOf<FesiAssociatedGroupEntry>();
    // The first number of the key, 9, is not sent; a delete names the group member by the other
    // two alone.
    memberEntry.key = {9, 0x41, 0x42};
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelAssociTnlGrp, memberEntry),
              HexText(Download("002c") + "065b 000c 0500 0008 00000041 00000042"));
}

// ---- LSPs ----

TEST_F(FesiEncode, Ilm) {
    auto entry = EntryOf<FesiIlmEntry>();
    entry.LspXcIndex = 0x21;
    entry.InLabel = 0x1388;
    entry.InIfIndex = 6;
    entry.LspType = TNQ_LSP_TYPE_P2P;
    entry.LsrRole = NodeRole::Transit;
    entry.InLabelVer = 4;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdIlm, entry),
              HexText(Download("0044") +
                      "000d 0024 0300 0020  00000021 03 02 02 00 00001388 00000006 00*8 02020202 04000000"));
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelIlm, entry),
              HexText(Download("0030") + "000d 0010 0500 000c  00000021 03 02 0000 00001388"));

    // The same inactive in-segment in a resynchronisation.
    TNQ_IN_SEGMENT_CB_S inSeg{.lsp = &lsp, .key = {.InLabel = 0x1388, .InIfIndex = 6}, .InLabelVer = 4};
    // The bytes equal those of the download above except for the third byte after the LSP index,
    // which is 02 there and 00 here.
    EXPECT_EQ(Object(TNQ_EncTlvFesiSmoothIlmL, inSeg),
              HexText("000d 0024 0300 0020  00000021 03 02 00 00 00001388 00000006 00*8 02020202 04000000"));

    // With withoutLsp set the encoder does not take the address from the LSP, though index 0x21
    // can still be found: the four bytes that held 02020202 are now zero. Type 0x111 is sent as 80
    // and the bud role as 06.
    entry.withoutLsp = entry.ActiveFlag = true;
    entry.LspType = 0x111;
    entry.LsrRole = NodeRole::Bud;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdIlm, entry),
              HexText(Download("0044") + "000d 0024 0300 0020  00000021 80 06 00 00 00001388 00000006 00*12 04000000"));

    // A static key has no egress address, so ffffffff is sent in its place.
    lsp.key = MakeBiStaticLspKey(9, SlspDirection::Forward);
    lsp.LspType = 0x13;
    inSeg.FirmDuctEnable = 1;
    EXPECT_EQ(Object(TNQ_EncTlvFesiSmoothIlmL, inSeg),
              HexText("000d 0024 0300 0020  00000021 03 02 15 00 00001388 00000006 00*8 ffffffff 04000000"));

    // The backup label of a ring gets an entry of its own, under BackupLabelLspXcIndex 0x24 and
    // not under the LSP's 0x21. It has the label 0x1770 but no interface, address or label
    // version.
    TNQ_LSP_RING_INFO_S ring{.BackupLabel = 0x1770};
    lsp.RingInfo = &ring;
    lsp.BackupLabelLspXcIndex = 0x24;
    EXPECT_EQ(Object(TNQ_EncTlvFesiSmoothBackupLabelIlm, lsp),
              HexText("000d 0024 0300 0020  00000024 03 02 00 00 00001770 00*20"));
}

TEST_F(FesiEncode, XcAttribute) {
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdXcAttr, lsp),
              HexText(Download("0034") + "0256 0014 0300 0010  00000021 03 00 0064 02020202 01010101"));
    // The LSP type picks the table as well as the type byte: a P2MP LSP goes to table 0x45 and not
    // 0x0a, with type 20. The encoder takes the table from the LSP, as no entry is passed in.
    lsp.LspType = TNQ_LSP_TYPE_P2MP;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdXcAttr, lsp),
              HexText(Download("0034", "0045") + "0256 0014 0300 0010  00000021 20 00 0064 02020202 01010101"));

    // A static LSP that is no longer configured.
    lsp.key = MakeStaticCrLspKey(9);
    lsp.LspType = 0x11;
    EXPECT_EQ(Object(TNQ_EncTlvFesiSmoothXcAttr, lsp), HexText("0256 0014 0300 0010  00000021 00*12"));

    auto entry = EntryOf<FesiXcAttrEntry>();
    entry.uiLspXcIndex = 0x21;
    entry.ucLspXcType = fesi::kXcP2p;
    EXPECT_EQ(Object(TNQ_EncodeTlvFesiDelXcAttr, entry), HexText("0256 000c 0500 0008  00000021 03000000"));
}

TEST_F(FesiEncode, NhlfeWithAndWithoutItsBypass) {
    lsp.FinalEntropyLabelCap = true;
    const std::string bandwidths = " 00000010 00000011 00000012 00000013 00000014 00000015 00000016 00000017 ";
    // The ffffffff just before the last 16 bytes is the backup label, at offset 100, of an LSP
    // without a ring. The ring id in front of it is 0, so the two fields have different values for
    // "none".
    const std::string main =
        "000e 007c 0300 0078  00000031 00000021 03 02 00 03 00000000 00000008 00001f40 0a000002 00*8 05dc 0000" +
        bandwidths + "00*8 ffffffff 000000a1 000000a2 000000a3 00000000 ffffffff 00*8 02020202 01000000 ";
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdNhlfe, outSeg), HexText(Download("009c") + main));

    // The bypass entry reuses the LSP index, interface and next hop of the main one. Its own are
    // the index 0x32, the label 0x2328 and the tunnel 0x41, and it refers back to the main entry
    // by 0x31. It adds 4 + 0x7c bytes, so the length grows from 009c to 011c.
    const auto bypass = [](const std::string& flags, const std::string& bandwidths) {
        return "000e 007c 0300 0078  00000032 00000021 03 02 " + flags +
               " 03 00000041 00000008 00002328 0a000002 00000000 00000031 05dc 0000 " + bandwidths +
               " 00*8 ffffffff 00*36";
    };
    outSeg.frr = &frr;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdNhlfe, outSeg), HexText(Download("011c") + main + bypass("02", "00*32")));

    // Once the bypass tunnel has an LSP, that LSP's bandwidth is sent. Here the fixture's one stands in.
    tunnel.PriLspXcIndex = lsp.LspXcIndex;
    lsp.outSegs.Insert(outSeg);
    frr.FrrSwitched = true;
    EXPECT_EQ(Object(TNQ_EncTlvFesiSmoothNhlfe, outSeg), HexText(main + bypass("06", bandwidths)));
    EXPECT_FALSE(frr.delayTimer);

    // With a delay pending, the flag byte falls back from 06 to 02 although FrrSwitched was set,
    // and encoding starts the timer. So this encoder has a side effect on the bypass, and TearDown
    // has to delete that timer.
    frr.IsNeedDelayDownLoad = true;
    ctx.config.uiFrrSwitchDelayTime = 100;
    EXPECT_EQ(Object(TNQ_EncTlvFesiSmoothNhlfe, outSeg), HexText(main + bypass("02", bandwidths)));
    EXPECT_TRUE(frr.delayTimer);
}

TEST_F(FesiEncode, NhlfeFlagsAndBandwidth) {
    // A detour sets 0x20, and the bits 2 and 4 of DetourFlag are passed on beside it, so 6 gives
    // 0x26. The value 1 adds nothing further.
    for (auto [detour, flags] : {std::pair(1, 0x20), {2, 0x22}, {6, 0x26}}) {
        outSeg.DetourFlag = static_cast<uint8_t>(detour);
        EXPECT_EQ(NhlfeFields().ucRsvpFlag, flags);
    }
    outSeg.DetourFlag = 0;

    // An out-segment under soft preemption sends no bandwidth until its own is reserved. After
    // that the LSP's values return, the last of them being 0x17.
    outSeg.softPreemptFlag = 1;
    EXPECT_THAT(NhlfeFields().bandwidth, testing::Each(0U));
    outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVED;
    EXPECT_EQ(NhlfeFields().bandwidth[7], 0x17U);

    // The TTL is sent only once the LSP has type 0x111; for the P2P type above the same 16 goes
    // out as 0.
    outSeg.Ttl = 16;
    EXPECT_EQ(NhlfeFields().ttl, 0);
    lsp.LspType = 0x111;
    EXPECT_EQ(NhlfeFields().ttl, 16);
}

TEST_F(FesiEncode, StaticLspOverATunnelInterfaceNamesTheTunnel) {
    lsp.key = MakeBiStaticLspKey(9, SlspDirection::Forward);
    lsp.LspType = 0x13;
    lsp.TnlBwCt0 = 0x500;
    outSeg.FirmDuctEnable = 1;
    tunnel.StId = 0x51;
    // The out-segment names interface 8, and the interface leads on to the tunnel, both by the
    // name index 0x51, which equals the tunnel's StId, and by OutLayerFtId. For this static LSP
    // bandwidth[0] is TnlBwCt0 instead of the 0x10 of the bandwidth block, and the egress is
    // ffffffff as in the ILM.
    TNQ_IF_CB_S interface { .IfIndex = 8, .TunnelNameIndex = 0x51 };
    interface.OutLayerFlag = 1;
    interface.OutLayerFtId = tunnel.FTunnelId;
    ctx.lsps.interfaces.Insert(interface);
    const fesi::Nhlfe fields = NhlfeFields();
    ctx.lsps.interfaces.Erase(interface);

    EXPECT_EQ(fields.ucRsvpFlag, 0x51);
    EXPECT_EQ(fields.tunnelId, 0x41U);
    EXPECT_EQ(fields.bandwidth[0], 0x500U);
    EXPECT_EQ(fields.uiEgressAddress, 0xFFFFFFFF);
}

TEST_F(FesiEncode, NhlfeDeleteTakesWhatTheReleaseFlagSays) {
    const std::string main = " 0500 000c 00000031 00000021 03000000";
    const std::string bypass = " 0500 000c 00000032 00000021 03000000";
    // Release flag 3 takes the main entry and 1 leaves it out, while a valid frrNhlfeId adds the
    // bypass in either case. Each entry has 16 bytes, so both together make a TLV of 0x20. With
    // neither, the message is still sent, as 32 bytes with a TLV of length 0.
    const struct {
        uint8_t relFlag;
        uint32_t frrId;
        std::string message;
    } cases[] = {
        {3, 0x32, Download("0040") + "000e 0020" + main + bypass},
        {3, TNQ_INVALID_INDEX, Download("0030") + "000e 0010" + main},
        {1, 0x32, Download("0030") + "000e 0010" + bypass},
        {1, TNQ_INVALID_INDEX, Download("0020") + "000e 0000"},
    };
    for (const auto& [relFlag, frrId, message] : cases) {
        auto entry = EntryOf<FesiNhlfeEntry>();
        entry.LspXcIndex = 0x21;
        entry.uiNhlfeID = 0x31;
        entry.frrNhlfeId = frrId;
        entry.RelFlag = relFlag;
        EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelNhlfe, entry), HexText(message));
    }
}

// The other tests read these fields through the same layouts that wrote them.
TEST(FesiLayout, FieldsOfStaticAndRingLspsLieAtTheirOffsets) {
    // The designated fields get small distinct values and the rest is zero, so the text shows each
    // offset directly. The sizes also add up to the body lengths of the messages: 72 is the 0048
    // of a tunnel, 32 the 0020 of an ILM and 120 the 0078 of an NHLFE.
    const auto hexOf = [](const auto& fields) {
        std::vector<uint8_t> bytes(sizeof(fields));
        Store(bytes, 0, fields);
        return HexText(bytes);
    };
    EXPECT_EQ(hexOf(fesi::Tunnel{.reverseXcIndex = 0x23, .reverseFlag = 1, .teFlag1 = 2, .priLspFlag = 3}),
              HexText("00*16 00000023 00*21 01 02 03 00*28"));
    EXPECT_EQ(hexOf(fesi::Ilm{.ringId = 0x61, .ringDirection = 2, .ringSinkNodeId = 5}),
              HexText("00*16 00000061 02 05 00*10"));
    EXPECT_EQ(hexOf(fesi::Nhlfe{
                  .uiRingID = 0x61, .uiBackupLabel = 0x1770, .ucRingDirtFlag = 2, .ucRingSkNodeId = 5, .ttl = 16}),
              HexText("00*96 00000061 00001770 00000000 02 05 10 00*9"));
}

TEST(FesiLayout, AnOverrunEntryNamesItsLspAfterItsNhlfe) {
    const auto entry = Load<fesi::Overrun>(Hex("00000003 00000004 00000031 00000021 20000000"));
    EXPECT_EQ(entry.uiNhlfeID, 0x31U);
    EXPECT_EQ(entry.uiLspXcIndex, 0x21U);
    EXPECT_EQ(entry.ucLspXcType, fesi::kXcP2mp);
}

// ---- Segment routing ----

TEST_F(FesiEncode, LabelStackOfAnLspAndOfAStickLabel) {
    auto entry = EntryOf<FesiLabelStackEntry>();
    entry.uiLspXcIndex = 0x21;
    entry.uiLabelStackIndex = 0x33;
    entry.uiStickLabel = 0x4E20;
    entry.ucFlag = TNQ_STACK_OF_LSP;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrTeLabelStack, entry), HexText("")) << "the LSP has no stack yet";

    TNQ_SRTE_STACK_CB_S stack{.LabelStackIndex = 0x33, .lsp = &lsp, .LabelNum = 2, .Flag = TNQ_STACK_OF_LSP};
    // Three labels are filled in but LabelNum is 2, so 0x3E83 must not appear in the message.
    // Unused places are sent as zero.
    stack.labels = {{{0x3E81, 5}, {0x3E82, 0}, {0x3E83, 0}}};
    lsp.SrteLabeStack = &stack;
    lsp.Mtu = 1500;
    ctx.config.srtpFastSwitch = 1;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrTeLabelStack, entry),
              HexText(Download("006c") + "046b 004c 0300 0048  00000033 00000021 11 02 000a 00000010 000005dc"
                                         " 00003e81 00003e82 00*36 ffffffff 000000a1"));
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelSrTeLabelStack, entry),
              HexText(Download("0030") + "046b 0010 0500 000c  00000033 00000021 11000000"));

    stickLabel.StickLabel = 0x4E20;
    stickLabel.LspXcIndex = 0x25;
    stickLabel.Mtu = 1400;
    stickLabel.SrteLabeStack = &stack;
    ctx.lsps.stickLabelsByLabel.Insert(stickLabel);
    // The stack now belongs to the stick label and no longer to the LSP. The entry still says 0x21
    // and 0x33, yet 0x25 and 0x34 are sent: the encoder finds the stick label by 0x4E20 and uses
    // what it finds. The MTU is that of the stick label, and the bandwidth and rate sent for an
    // LSP's stack are zero.
    stack = {.LabelStackIndex = 0x34, .stickLabel = &stickLabel, .LabelNum = 1, .Flag = TNQ_STACK_OF_STICK_LABEL};
    stack.labels[0] = {0x3E81, 1};
    entry.ucFlag = TNQ_STACK_OF_STICK_LABEL;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrTeLabelStack, entry),
              HexText(Download("006c") +
                      "046b 004c 0300 0048  00000034 00000025 11 01 0001 00000000 00000578 00003e81 00*48"));

    auto ilm = EntryOf<FesiSrTeIlmEntry>();
    ilm.uiLspXcIndex = 0x25;
    ilm.uiStickLabel = 0x4E20;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrTeIlm, ilm),
              HexText(Download("0034") + "0470 0014 0300 0010  00000025 11 02 0000 00004e20 00000000"));
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelSrTeIlm, ilm),
              HexText(Download("0030") + "0470 0010 0500 000c  00000025 11000000 00004e20"));
}

TEST_F(FesiEncode, RemoteLabelAndBindingSid) {
    auto entry = EntryOf<FesiRemoteLabelEntry>();
    // The label is the key of remoteLabelsByLabel, so it has to be set before the insert further
    // down.
    entry.uiRemoteLabel = remoteLabel.RemoteLabel = 0x7530;
    remoteLabel.remote.ipv4Ingress = 0x02020202;
    remoteLabel.remote.tunnelId = 0x65;
    remoteLabel.remote.tunnelType = 3;
    ctx.lsps.remoteLabelsByLabel.Insert(remoteLabel);
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrTpRemoteLabel, entry),
              HexText(Download("0044") + "0642 0024 0300 0020  00007530 11 00 0065 02020202 0003 0000 00*16"));
    // The IPv4 address is still set, but is sent as zero once isIpv6 is true; just one of the two
    // address fields is ever filled.
    remoteLabel.remote.isIpv6 = true;
    remoteLabel.remote.ipv6Ingress = {0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrTpRemoteLabel, entry),
              HexText(Download("0044") + "0642 0024 0300 0020  00007530 11 00 0065 00000000 0003 0000 2001 00*13 02"));
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelSrTpRemoteLabel, entry),
              HexText(Download("002c") + "0642 000c 0500 0008  00007530 11000000"));

    auto sid = EntryOf<FesiBindingSidEntry>();
    sid.uiBindingSid = tunnel.BindingSid = 0x9C40;
    tunnel.TnnlType = TNQ_TNNL_TYPE_SRH;
    // The update takes the tunnel itself, while the delete takes an entry and sends only the SID.
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdBindingSid, tunnel),
              HexText(Download("0030") + "0762 0010 0300 000c  00009c40 00000041 2b000000"));
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelBindingSid, sid),
              HexText(Download("0028") + "0762 0008 0500 0004  00009c40"));
}

TEST_F(FesiEncode, SidStackOfAnSrv6Lsp) {
    auto entry = EntryOf<FesiSidStackEntry>();
    entry.uiLspXcIndex = 0x21;
    entry.uiSidStackIndex = 0x35;
    entry.ucFlag = TNQ_STACK_OF_LSP;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrhSidStack, entry), HexText("")) << "the LSP has no stack yet";

    TNQ_SRH_SID_STACK_S stack{.SIDStackIndex = 0x35, .lsp = &lsp, .SIDNum = 2, .Flag = TNQ_STACK_OF_LSP};
    stack.sids[0] = {{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1};
    stack.sids[1] = {{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 2};
    lsp.Ipv6SIDLsp = &stack;
    lsp.Mtu = 1500;
    // The body has places for ten SIDs of 16 bytes: two are used and the other 128 bytes are zero.
    // With the 20 bytes in front of them this makes 00b4, whatever SIDNum says.
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrhSidStack, entry),
              HexText(Download("00d8") + "062d 00b8 0300 00b4  00000035 00000021 16 02 0001 00000010 000005dc"
                                         " 2001 00*13 01  2001 00*13 02  00*128"));
    stack.sids[0].ucSidType = 2;
    // The text has two digits a byte. The flag lies behind the 28 bytes of Download(), 8 bytes of
    // TLV heads, two indexes of 4 bytes and two single bytes, so at byte 46.
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrhSidStack, entry).substr(2 * (28 + 18), 4), "0000")
        << "only a first SID of type 1 sets the flag";
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelSrhSidStack, entry),
              HexText(Download("0030") + "062d 0010 0500 000c  00000035 00000021 16000000"));

    entry.ucFlag = TNQ_STACK_OF_STICK_LABEL;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrhSidStack, entry), HexText("")) << "no stick SID is ever sent";
    // The stack is a local and the LSP outlives it, so the pointer is cleared before the teardown.
    lsp.Ipv6SIDLsp = nullptr;
}

TEST_F(FesiEncode, IidOfASid) {
    const Ipv6Addr sid{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    auto entry = EntryOf<FesiSrhIidEntry>();
    entry.sid = sid;
    // The entry holds just the SID, and the encoder looks the rest up under it on each call. Flag
    // 1 sends the IIDG, 0x22, and flag 2 the IID, 0x11, in the same field. A delete sends zeros
    // there.
    TNQ_SRH_SID_INFO_S& info = *TNQ_SRH_CreateSidInfo(sid, ctx);
    info.IID = 0x11;
    info.IIDG = 0x22;
    info.Flag = 1;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrhIid, entry),
              HexText(Download("003c") + "062e 001c 0300 0018  2001 00*13 01 00000022 01 000000"));
    info.Flag = 2;
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiUpdSrhIid, entry),
              HexText(Download("003c") + "062e 001c 0300 0018  2001 00*13 01 00000011 02 000000"));
    EXPECT_EQ(Message(TNQ_EncodeMsgFesiDelSrhIid, entry),
              HexText(Download("0038") + "062e 0018 0500 0014  2001 00*13 01 00000000"));
    // The component made this block, so it is given back through the component's own call and not
    // erased like the fixture's blocks.
    TNQ_SRH_DeleteSidInfo(info, ctx);
}

}  // namespace
