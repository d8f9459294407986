// The subscription requests of the clients, written out by hand, against the records that they fill;
// and the answers whose room is at its limit.
#include "client/feature_codec.h"
#include "client/subs_codec.h"
#include "tests/client/codec_test.h"
#include "tnq/oam.h"
#include "tnq/static_lsp.h"
#include "tnq/wire/gfdi.h"

namespace {

using testing::HasSubstr;

// The transaction number and the process id reach the decoder as arguments and are not in the hex,
// so finding them in the record shows that they were passed on.
constexpr uint32_t kTransNum = 0x21;
constexpr uint32_t kPid = 0x4711;

class SubscriptionCodec : public CodecTest {
protected:
    // Clears the record first, so that a field left over from an earlier decode can't make a later
    // check pass. The hex is the whole outer TLV with its type and length.
    Result Decode(const std::string& hex, uint8_t msgType = MSG_TNQI_SUBSRIBE) {
        request = {};
        return TNQ_DecMsgSubscribeInfo(request, TlvOf(hex), kTransNum, kPid, msgType, ctx);
    }

    TNQ_SUBSCRIBE_INFO_S request{};
};

TEST_F(SubscriptionCodec, OnlyTheLowByteOfTheTypeCountsAndTheUserDataIsTheWholeSubTlv) {
    // Type 0134 is taken as 34. The outer length 0x24 covers 8 bytes of user data, an empty 0044
    // and 24 bytes of key. The 0044 has no value: its presence alone sets the leaves option.
    ASSERT_EQ(Decode("0134 0024  0037 0004 0000abcd  0044 0000  0004" + kLspKey), TNQ_OK);
    EXPECT_EQ(request.ucTlvType, TLV_TNQI_SUBS_LSP_INFO);
    EXPECT_EQ(request.uiTransNum, kTransNum);
    EXPECT_EQ(request.uiSubsPid, kPid);
    EXPECT_EQ(request.stSubsLspKey.usLspKeyType, SubscriptionLspKeyType::P2p);
    EXPECT_EQ(request.stSubsLspKey.unLspKey.lsp, LspKey());
    EXPECT_EQ(request.uiSubsFlag, TNQ_SUBS_OPTION_LEAVES);
    // The user data keeps its type and length, so that an answer can return it as it came.
    EXPECT_EQ(HexText(request.pstUserData), HexText("0037 0004 0000abcd"));
}

TEST_F(SubscriptionCodec, KeysAndOptionsOfAnLspSubscription) {
    // In the fourth row two keys follow each other and the later one, the XcIndex, decides the
    // type. The fifth row sets three options at once: two by empty sub-TLVs, and the egress filter
    // by one that also carries an address. Its key is the remote label.
    const struct {
        std::string tlv;
        SubscriptionLspKeyType type;
        uint32_t options;
    } kCases[] = {
        {"0034 0014  0005" + kP2mpLspKey, SubscriptionLspKeyType::P2mp, 0},
        {"0034 000c  000d 0008 00000063 01 01 0000", SubscriptionLspKeyType::Ipv4User, 0},
        {"0034 000c  00b1 0008 00000063 01 01 0000", SubscriptionLspKeyType::User, 0},
        {"0034 001c  000d 0008 00000063 01 01 0000  0011 000c 00000001 00000002 00000003",
         SubscriptionLspKeyType::XcIndex, 0},
        {"0034 001c  0045 0000  0070 0000  0043 0008 ffffffff 0a000001  00a2 0004 00000010",
         SubscriptionLspKeyType::RemoteLabel,
         TNQ_SUBS_OPTION_LOCAL_LEAVES | TNQ_SUBS_OPTION_DOWNSTREAM | TNQ_SUBS_OPTION_EGRESS_FILTER},
    };
    for (const auto& [tlv, type, options] : kCases) {
        ASSERT_EQ(Decode(tlv), TNQ_OK) << tlv;
        EXPECT_EQ(request.stSubsLspKey.usLspKeyType, type) << tlv;
        EXPECT_EQ(request.uiSubsFlag, options) << tlv;
        // A subscription without user data gets an empty sub-TLV, so code that copies the user
        // data into an answer needs no special case.
        EXPECT_EQ(HexText(request.pstUserData), HexText("0037 0000")) << "an empty one stands in for none";
    }
    // The record holds just the last decode of the loop, so the two rows with more to check are
    // decoded again.
    Decode(kCases[3].tlv);
    EXPECT_EQ(request.stSubsLspKey.unLspKey.xc.uiLspXcIndex, 3U) << "the index is the third field";
    Decode(kCases[4].tlv);
    EXPECT_EQ(request.uiFilterEgressAddr, 0x0a000001U);

    // The value is 13 bytes, three words and a single flag byte without padding, which makes the
    // outer length 4 + 13 = 0x11.
    ASSERT_EQ(Decode("0034 0011  000f 000d 00000007 00000002 00000063 01"), TNQ_OK);
    const FwdLspKey& forward = request.stSubsLspKey.unLspKey.fwd;
    EXPECT_EQ(request.stSubsLspKey.usLspKeyType, SubscriptionLspKeyType::Forward);
    EXPECT_EQ(std::tuple(forward.uiVrfId, forward.uiTunnelType, forward.uiFTunnelId, Raw(forward.ucPrimaryFlag)),
              std::tuple(7U, 2U, 0x63U, uint8_t{1}));
}

TEST_F(SubscriptionCodec, TunnelKeys) {
    ASSERT_EQ(Decode("002f 000c  0010 0008 0000004d 0002 0000"), TNQ_OK);
    EXPECT_EQ(request.stSubsTnnlKey.usTnnlKeyType, SubscriptionTunnelKeyType::StId);
    // For a key of type StId the number 0x4d is read back through uiTnnlType; what that field
    // means depends on usTnnlKeyType, which must be looked at first.
    EXPECT_EQ(request.stSubsTnnlKey.uiTnnlType, 77U);
    // The message type and the TLV type both say unsubscribe here. The three words are the VRF,
    // the tunnel type and the tunnel id, in that order.
    ASSERT_EQ(Decode("0032 0010  0007 000c 00000005 00000001 00000063", MSG_TNQI_UNSUBSCRIBE), TNQ_OK);
    EXPECT_EQ(request.ucTlvType, TLV_TNQI_UNSUBS_TUNNEL_INFO);
    EXPECT_EQ(
        std::tuple(request.stSubsTnnlKey.uiVrfId, request.stSubsTnnlKey.uiTnnlType, request.stSubsTnnlKey.uiFTunnelId),
        std::tuple(5U, 1U, 0x63U));

    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnelRequest{};
    // Ten bytes are given for three words. The missing two are added at the end, so the last word
    // 0063 reads as 0x00630000 and not as 0x63.
    TNQ_DecSubTlvFTnnlKeyForVCTunnl(TlvOf(TLV_TNQI_FTUNNEL_KEY, "00000000 00000001 0063"), tunnelRequest, ctx);
    EXPECT_EQ(tunnelRequest.uiFtid, 0x00630000U) << "a short value reads as zero-padded";
}

TEST_F(SubscriptionCodec, WhatIsNotUnderstoodIsSkippedAndWhatOverrunsFails) {
    // The type is recorded and the decode succeeds, but the value gives no key. Callers must be
    // ready for a key type of None after TNQ_OK.
    EXPECT_EQ(Decode("0057 0004 ffffffff"), TNQ_OK);
    EXPECT_EQ(request.ucTlvType, TLV_TNQI_SUBS_LSP_CRC_INFO);
    EXPECT_EQ(request.stSubsLspKey.usLspKeyType, SubscriptionLspKeyType::None);

    // Unknown TLVs are counted per message type. The old count is kept so that the check does not
    // depend on what was counted earlier.
    const uint32_t before = ctx.client.unknownTlvs[MSG_TNQI_SUBSRIBE];
    EXPECT_EQ(Decode("0030 0000"), TNQ_OK);
    EXPECT_EQ(ctx.client.unknownTlvs[MSG_TNQI_SUBSRIBE], before + 1);
    EXPECT_THAT(LastErrorText(), HasSubstr("Unknown [TlvType=0x30]"));

    EXPECT_EQ(Decode("0034 0018  0004" + kLspKey), TNQ_OK);
    // The same key as before with an empty sub-TLV of type 0 behind it, 24 + 4 = 0x1c bytes. The
    // stray sub-TLV is logged and does not spoil the key already read.
    EXPECT_EQ(Decode("0034 001c  0004" + kLspKey + "0000 0000"), TNQ_OK);
    EXPECT_THAT(LastErrorText(), HasSubstr("Receive unknown [pstTlvHeader->usTLVType = 0x0]"));

    // The filter is taken from a value of the wrong length before it fails.
    EXPECT_NE(Decode("0034 0010  0043 000c 00000000 0a000001 00000000"), TNQ_OK);
    // A failed decode does not roll back: the option and the address stay in the record, so its
    // contents mean nothing until the result has been checked.
    EXPECT_EQ(request.uiSubsFlag, TNQ_SUBS_OPTION_EGRESS_FILTER);
    EXPECT_EQ(request.uiFilterEgressAddr, 0x0a000001U);

    // The key claims 0x14 bytes, but after 8 bytes of user data and the key's own header just 4 of
    // the 16 are left. In the next case 2 bytes remain, too few even for a header.
    EXPECT_EQ(Decode("0034 0010  0037 0004 0000abcd  0004 0014 03030303"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(Decode("0034 000a  0037 0004 0000abcd  00 04"), TNQ_ERR_MSG_LENGTH);
}

// The answer to a tunnel's unsubscription asks for the room it fills: for an FtId and 8 bytes of user
// data, 44 bytes.
TEST_F(SubscriptionCodec, AnUnsubscribedTunnelIsAnsweredInTheRoomItTakes) {
    // The 44 bytes are 12 of message header, 4 of outer TLV header, 16 of key and 12 of user data
    // with its header. In this answer the key comes before the user data.
    const std::vector<uint8_t> userData = Hex("0037 0008 11223344 55667788");
    // The tunnel type word 1 of this key is written as code 3 in the answer.
    const TNQ_SUBS_TNNL_KEY_S key{SubscriptionTunnelKeyType::FtId, 0, {1}, 0x63};
    const TNQ_PACK_MSG_PARA_S pack{MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP, 0, true, kTransNum};
    for (const size_t room : {43, 44}) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        EXPECT_EQ(TNQ_EncodeUnsubsTnnlAck(out, pack, userData, key, ctx), room == 44 ? TNQ_OK : TNQ_ERR_NO_ROOM);
        // With 43 bytes the room is checked before writing, so the writer never runs over.
        EXPECT_FALSE(out.Overflowed()) << room;
        if (room == 44) {
            EXPECT_EQ(HexText(out.Written()),
                      HexText("002c 80 11 00000021 00000000  0033 001c  0007 000c 00000000 00000003 00000063"
                              "  0037 0008 11223344 55667788"));
        }
    }
    EXPECT_THAT(LastErrorText(), HasSubstr("unsubs tnnl rsp msg[usMsgLen = 0x2c], [usBufferLen = 0x2b]"));
}

// The codes of the two tunnel key TLVs of a found tunnel, by the writer: from the tunnel's type TLV 7
// says 53 for an IPv6 tunnel and TLV 16 says 3; from a key TLV 7 follows its tunnel type word but says 3
// for an IPv6 one, and TLV 16 says 3, the VRF word of a static key being 0.
TEST_F(SubscriptionCodec, AFoundTunnelsKeyCodesDependOnWhichWriterWritesThem) {
    TNQ_TUNNEL_CB_S tunnel{};
    tunnel.StId = 77;
    tunnel.FTunnelId = 0x63;
    // The answer and the update differ in message type, in TLV type and in the flag, which shows
    // in the third byte of the message: 80 when it is true, 00 when it is false.
    const TNQ_PACK_MSG_PARA_S answer{MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO_RSP, 0, true, kTransNum};
    const TNQ_PACK_MSG_PARA_S update{MSG_TNQI_UPDATE, TLV_TNQI_SUBS_TUNNEL_UPDATE, 0, false, kTransNum};
    const std::string userData = " 0037 0008 11223344 55667788 ";
    // The key's type decides where TLV 7 gets its code. The StId row uses the tunnel's type and
    // writes 0x35; the FtId rows use the key's own word, so 0x200 becomes 3 and 4 becomes 0x20.
    // TLV 16 gives 0x20 for the P2MP tunnel.
    const struct {
        TunnelKeyType tunnelType;
        TNQ_SUBS_TNNL_KEY_S key;
        const TNQ_PACK_MSG_PARA_S& pack;
        std::string hex;
    } kCases[] = {
        {TunnelKeyType::Ipv6,
         {SubscriptionTunnelKeyType::StId, 0, {77}, 0},
         answer,
         "0038 80 10 00000021 00000000  0030 0028" + userData +
             " 0010 0008 0000004d 0003 0000  0007 000c 00000000 00000035 00000063"},
        {TunnelKeyType::Ipv6,
         {SubscriptionTunnelKeyType::FtId, 0, {0x200}, 0x63},
         update,
         "0038 00 09 00000021 00000000  0031 0028" + userData +
             " 0010 0008 0000004d 0003 0000  0007 000c 00000000 00000003 00000063"},
        {TunnelKeyType::P2mp,
         {SubscriptionTunnelKeyType::FtId, 0, {4}, 0x63},
         answer,
         "0038 80 10 00000021 00000000  0030 0028" + userData +
             " 0010 0008 0000004d 0020 0000  0007 000c 00000000 00000020 00000063"},
    };
    const std::vector<uint8_t> userDataBytes = Hex(userData);
    // An entry's user data lies directly behind the entry in memory, so both need one block: the
    // struct plus 12 bytes, 4 of header and 8 of value. The alignment is needed because the entry
    // is built in a byte array.
    alignas(TNQI_SUBS_TNNL_ENTRY_S) uint8_t storage[sizeof(TNQI_SUBS_TNNL_ENTRY_S) + 12]{};
    auto* entry = new (storage) TNQI_SUBS_TNNL_ENTRY_S{};
    // The length counts the sub-TLV's header too; the encoder copies that many bytes from behind
    // the entry.
    entry->userDataLength = static_cast<uint16_t>(userDataBytes.size());
    std::ranges::copy(userDataBytes, storage + sizeof(TNQI_SUBS_TNNL_ENTRY_S));
    for (const auto& [tunnelType, key, pack, hex] : kCases) {
        tunnel.TunnelKey.type = tunnelType;
        // More room than the 56 bytes written, so these cases test the layout and not the limit.
        std::vector<uint8_t> buffer(sizeof(TNQI_MSG_HEADER_S) + 64 + 8);
        TlvWriter out(buffer);
        ASSERT_EQ(TNQ_EncMsgFindSubsTnnlAck(pack, out, *entry, key, tunnel, ctx), TNQ_OK) << hex;
        EXPECT_EQ(HexText(out.Written()), HexText(hex));
    }
}

// An LSP named by its IPv6 key: the answer to its unsubscription asks for 84 bytes beyond the user
// data, though it fills 68 of them.
TEST_F(SubscriptionCodec, AnUnsubscribedIpv6LspIsAnsweredWithTheUserDataThenTheKey) {
    const std::string userData = " 0037 0008 11223344 55667788 ";
    const std::string ipv6Key = " 00b0 0024  2001 00*13 01  2001 00*13 03  0005 0007 ";
    // The user data and the key of the answer are taken from a decoded request, so the same bytes
    // must survive both directions.
    ASSERT_EQ(Decode("0038 0034" + userData + ipv6Key, MSG_TNQI_UNSUBSCRIBE), TNQ_OK);
    ASSERT_EQ(request.stSubsLspKey.usLspKeyType, SubscriptionLspKeyType::Ipv6);

    const TNQ_PACK_MSG_PARA_S pack{MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_LSP_INFO_RSP, 0, true, kTransNum};
    // The limit is 84 + 8 = 92 bytes, although the message written is 12 + 4 + 52 = 68 long and
    // says so in its length field. A buffer cut to the written length would be refused.
    for (const size_t room : {91, 92}) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = TNQ_EncodeUnsubsLspAck(out, pack, request.pstUserData, request.stSubsLspKey, ctx);
        EXPECT_EQ(result, room == 92 ? TNQ_OK : TNQ_ERR_NO_ROOM) << room;
        if (room == 91) {
            EXPECT_EQ(out.Length(), 0U);
            EXPECT_THAT(LastErrorText(), HasSubstr("unsubs lsp rsp msg[usMsgLen = 0x5c], [usBufferLen = 0x5b]"));
        } else {
            EXPECT_EQ(HexText(out.Written()), HexText("0044 80 11 00000021 00000000  0039 0034" + userData + ipv6Key));
        }
    }
}

// A tunnel named by its StId that is not there. An answer names no subscriber, so while no fault-
// detection agent is known it is taken for one and gets the null TLV with its BFD byte, 0 in an answer.
TEST_F(SubscriptionCodec, ANotFoundTunnelAnswerHasTheGfdNullTlvOnlyWhileNoGfdIsKnown) {
    TNQI_SUBS_TNNL_ENTRY_S entry{};
    // The entry has no user data and there is no tunnel to take a type from. The answer still has
    // an empty 0037, and the tunnel key is written with code 3.
    entry.key = {SubscriptionTunnelKeyType::StId, 0, {77}, 0};
    const TNQ_PACK_MSG_PARA_S pack{MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO_RSP, 0, true, kTransNum};
    const std::string head = " 0037 0000  0010 0008 0000004d 0003 0000 ";
    // The two limits follow from the null TLV: 12 + 4 + 4 + 12 + 8 = 40 bytes with its four-byte
    // value and 36 without. One byte less fails, and the empty hex says that nothing was written.
    const struct {
        uint32_t gfdPid;
        size_t room;
        Result result;
        std::string hex;
    } kCases[] = {
        {0, 39, TNQ_ERR_NO_ROOM, ""},
        {0, 40, TNQ_OK, "0028 80 10 00000021 00000000  0030 0018" + head + " 003a 0004 00 000000"},
        {0x99, 35, TNQ_ERR_NO_ROOM, ""},
        {0x99, 36, TNQ_OK, "0024 80 10 00000021 00000000  0030 0014" + head + " 003a 0000"},
    };
    for (const auto& [gfdPid, room, result, hex] : kCases) {
        // A pid of 0 stands for an agent that is not known.
        ctx.peers.gfd.pid = gfdPid;
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        EXPECT_EQ(TNQ_EncMsgNofindSubsTnnlAck(out, pack, entry, entry.key, ctx), result) << room;
        EXPECT_EQ(HexText(out.Written()), HexText(hex)) << room;
    }
}

// The layout binds: a six-byte value still holds the sink node, and only what is missing reads as zero.
TEST_F(SubscriptionCodec, ARingLspKeyByItsLayout) {
    ASSERT_EQ(Decode("0034 000c  006b 0008 00000001 02 03 0000"), TNQ_OK);
    EXPECT_EQ(request.stSubsLspKey.usLspKeyType, SubscriptionLspKeyType::Ring);
    const TNQ_SUBS_RING_KEY_S& ring = request.stSubsLspKey.unLspKey.ring;
    EXPECT_EQ(std::tuple(ring.RingId, Raw(ring.direction), ring.SinkNodeId), std::tuple(1U, uint8_t{2}, uint8_t{3}));

    // The key is reused on purpose: the second decode has to turn the 3 of the first into 0, which
    // shows that a missing byte is written as zero and not left as it was.
    TNQ_SUBS_RING_KEY_S key{};
    EXPECT_EQ(TNQ_DecSubTlvRingLspKey(TlvOf(TLV_TNQI_RING_LSP_KEY, "00000001 0203"), key, ctx), TNQ_OK);
    EXPECT_EQ(key.SinkNodeId, 3);
    EXPECT_EQ(TNQ_DecSubTlvRingLspKey(TlvOf(TLV_TNQI_RING_LSP_KEY, "00000001 02"), key, ctx), TNQ_OK);
    EXPECT_EQ(key.SinkNodeId, 0);

    std::vector<uint8_t> room(64);
    TlvWriter out(room);
    // A node id above 127 checks that the byte is treated as unsigned: 130 is written as 82. Two
    // bytes of padding bring the value to 8.
    TNQ_EncodeTlvTnqiRingLspKey(out, {5, TNQ_RING_DIRECTION_EAST, 130}, ctx);
    EXPECT_EQ(HexText(out.Written()), HexText("006b 0008 00000005 01 82 0000"));
}

// The ring TLV of a subscription's acknowledgement grows by each mismatch it carries; its alarm sub-TLV is fixed.
TEST_F(SubscriptionCodec, ARingSubscriptionAcknowledgementHasTheLengthsOfItsMismatches) {
    // A value of zeros is enough, since the checks depend on the type and the length of the TLV.
    const auto ringOf = [&](size_t length) {
        return TlvOf(gfdi::TLV_GFDI_LINKTYPE_RING_S, "00*" + std::to_string(length));
    };
    const Tlv alarm = TlvOf(gfdi::TLV_GFDI_TYPE_ALARM, "00*16");
    Y1711Mismatch bdi{}, fdi{}, cv{};
    Y1731Mismatch cc{};
    // A null pointer means that the mismatch is not carried. With all four present the ring TLV
    // must grow from 48 to 152 bytes; 48 with all four is refused below, so the length has to fit
    // exactly what is carried.
    TNQ_ALARM_MISMATCH_S none{};
    TNQ_ALARM_MISMATCH_S all{{&bdi, &fdi, &cv}, &cc};
    EXPECT_EQ(TNQ_CheckMsgGfdiRingSubsAck(ringOf(48), alarm, none, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CheckMsgGfdiRingSubsAck(ringOf(152), alarm, all, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CheckMsgGfdiRingSubsAck(ringOf(48), alarm, all, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_CheckMsgGfdiRingSubsAck(ringOf(48), TlvOf(gfdi::TLV_GFDI_TYPE_ALARM, "00*12"), none, ctx), TNQ_ERR);
    // The length is right here and the type is wrong, so a matching length alone is not enough.
    EXPECT_EQ(TNQ_CheckMsgGfdiRingSubsAck(TlvOf(16, "00*48"), alarm, none, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_CheckMsgGfdiRingUnSubsAck(ringOf(28), ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CheckMsgGfdiRingUnSubsAck(ringOf(27), ctx), TNQ_ERR);
}

// At its egress a bidirectional static LSP's answer names its ingress and tunnel, as its record has them.
TEST_F(SubscriptionCodec, ABidirectionalStaticEgressAnswersWithTheTtsiOfItsRecord) {
    TNQ_LSP_CB_S lsp{};
    // The 0x11 in the key is what leads to the record, whose LspNameId is the same number.
    lsp.key = MakeBiStaticLspKey(0x11, SlspDirection::Forward);
    lsp.LspType = Raw(LspKeyType::BiStatic);
    lsp.LsrRole = NodeRole::Egress;
    const TNQI_SUBS_UPDATE_ENTRY_S entry{};
    const TNQ_PACK_MSG_PARA_S pack{MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO_RSP, 0, true, kTransNum};
    // Composes the body afresh at each call, so it sees records added in between. It steps over
    // the fixed head and returns the first TTSI; "none" keeps a missing TLV apart from one full of
    // zeros.
    const auto ttsi = [&] {
        const std::vector<uint8_t> body =
            sim::Compose([&](TlvWriter& out) { TNQ_EncodeFindSubsLspBody(out, pack, entry, entry.key, lsp, ctx); });
        TlvReader tlvs(body, sizeof(SubscriptionLspHead));
        while (auto tlv = tlvs.Next()) {
            if (tlv->type == TLV_TNQI_TTSI) return HexText(tlv->value);
        }
        return std::string("none");
    };
    EXPECT_EQ(ttsi(), HexText("00000000 0000 0000")) << "no record, nothing to name";

    TNQ_SLSPM_BISTATICLSP_S record{};
    record.LspNameId = 0x11;
    record.IngressLsrId = 0x01010101;
    record.TunnelId = 7;
    ctx.slspm.biSlsps.Insert(record);
    EXPECT_EQ(ttsi(), HexText("01010101 0007 0000"));
    // The record is a local of this test, so it is taken out of the context before it goes away.
    ctx.slspm.biSlsps.Erase(record);
}

// A static LSP, ring LSPs among them, tells its subscribers only the out-segments that are up: one that still waits
// for its bandwidth carries nothing. An LSP of RSVP tells them all. The room reckoned is the room written.
TEST_F(SubscriptionCodec, AStaticLspTellsOnlyTheOutSegmentsThatAreUp) {
    struct Case {
        const char* name;
        uint16_t lspType;
        size_t told;
    };
    // The first two rows differ just by the static bit beside P2P, and that bit is what hides the
    // waiting segment. The other two types count as static without it.
    constexpr Case kCases[] = {
        {"rsvp", TNQ_LSP_TYPE_P2P, 2},
        {"static cr-lsp", TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_P2P, 1},
        {"bidirectional static", Raw(LspKeyType::BiStatic), 1},
        {"ring", Raw(LspKeyType::Ring), 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TNQ_LSP_CB_S lsp{};
        lsp.key = LspKey();
        lsp.LspType = c.lspType;
        lsp.LsrRole = NodeRole::Transit;
        std::array<TNQ_OUT_SEGMENT_CB_S, 2> outSegs{};
        for (uint32_t n = 0; n < outSegs.size(); ++n) {
            TNQ_OUT_SEGMENT_CB_S& outSeg = outSegs[n];
            // The segments are linked both ways, by this pointer and by the insertion into the
            // LSP's own index.
            outSeg.lsp = &lsp;
            outSeg.key = {.OutLabel = 1000 + n, .OutIfIndex = 12 + n, .NextHopAddr = 0x0A000C02};
            outSeg.OutSegIndex = n + 1;
            outSeg.Mtu = 1500;
            ASSERT_TRUE(lsp.outSegs.Insert(outSeg));
        }
        // The labels are 1000 for the segment that is up and 1001 for the one that waits, so the
        // label found shows which of them was told.
        outSegs[0].SegmentState = TNQ_OUT_SEG_STATUS_UP;
        outSegs[1].SegmentState = TNQ_OUT_SEG_STATUS_WAIT_BW;

        const TNQI_SUBS_UPDATE_ENTRY_S entry{};
        const TNQ_PACK_MSG_PARA_S pack{MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO_RSP, 0, true, kTransNum};
        const std::vector<uint8_t> body =
            sim::Compose([&](TlvWriter& out) { TNQ_EncodeFindSubsLspBody(out, pack, entry, entry.key, lsp, ctx); });
        std::vector<uint32_t> outLabels;
        size_t downstreams = 0;
        TlvReader tlvs(body, sizeof(SubscriptionLspHead));
        while (auto tlv = tlvs.Next()) {
            if (tlv->type != TLV_TNQI_DOWNSTREAM) continue;
            outLabels.push_back(tlv->As<tnqi::SubscriptionDownstream>().outLabel);
            // Adds the header to the value, because the calculated length compared below covers
            // whole TLVs.
            downstreams += sizeof(TlvHeader) + tlv->value.size();
        }
        // An assertion that stops the test, since front() on an empty vector is undefined.
        ASSERT_EQ(outLabels.size(), c.told);
        EXPECT_EQ(outLabels.front(), 1000U) << "the one that is up";
        EXPECT_EQ(TNQ_CalcLenForSubsP2pDs(lsp, ctx), downstreams);
        // The LSP and its segments are locals of one pass, so they are unlinked before either is
        // destroyed.
        for (TNQ_OUT_SEGMENT_CB_S& outSeg : outSegs) lsp.outSegs.Erase(outSeg);
    }
}

}  // namespace
