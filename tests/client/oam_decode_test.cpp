// TEM's OAM, BFD and reverse-LSP sub-TLVs of a tunnel, and its egress-OAM TLV, written out by hand.
#include "client/feature_codec.h"
#include "tests/client/codec_test.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using OamDecode = CodecTest;
using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

// Turns the pointer and its separate count into a vector that compares in one expectation. A null
// array gives an empty vector whatever the count says. Otherwise the count alone bounds the walk,
// so a decoder that kept a claimed count above what it stored would send this loop past the array.
std::vector<std::pair<uint16_t, ReverseLspRole>> EntriesOf(const Request& request) {
    std::vector<std::pair<uint16_t, ReverseLspRole>> entries;
    if (!request.pReverseLspEntry) return entries;
    for (const ReverseLspEntry& entry : std::span(request.pReverseLspEntry, request.reverse.usReverseLspCount)) {
        entries.emplace_back(entry.LspId, entry.LspRole);
    }
    return entries;
}

// Filler bytes and unused high bytes are set to non-zero values on purpose, so that a read from
// the wrong offset or of the wrong width shows up in the comparison.
TEST_F(OamDecode, TunnelSettingsReadTheLowBytesAndFlagWhatCame) {
    Request request{};
    // The 0020 length covers eight words. The last four carry one byte each at their low end:
    // 00000302 gives BFDOption 2, and ffffff 01 gives Crcflag 1.
    TNQ_DecSubTlvBfdInfo(TlvOf("0008 0020 0000000a 00000014 00000003 00000002 00000101 00000201 00000302 ffffff 01"),
                         request, ctx);
    EXPECT_EQ(request.stBfdInfo, (BfdParameters{.uiTx = 10,
                                                .uiRx = 20,
                                                .uiDetectMulti = 3,
                                                .uiDetectMode = 2,
                                                .OneArm = 1,
                                                .BFDOption = 2,
                                                .Sem = 1,
                                                .Crcflag = 1}));
    EXPECT_EQ(request.ucPresentFlags, TNQ_TNNL_FLAG_BFD_INFO);

    // Same layout of eight words, but here the last two are all ones while BFDOption and Crcflag
    // are expected to keep their defaults, so this decoder must not take them over.
    TNQ_DecSubTlvTunnelBfdInfo(
        TlvOf("0082 0020 00000064 000000c8 00000005 00000001 00000100 00000001 ffffffff ffffffff"), request, ctx);
    EXPECT_EQ(request.stTunnelBfdInfo,
              (BfdParameters{.uiTx = 100, .uiRx = 200, .uiDetectMulti = 5, .uiDetectMode = 1, .OneArm = 0, .Sem = 1}));
    // Both decoders ran on one request, and the second adds its bit to the first one's instead of
    // overwriting the field.
    EXPECT_EQ(request.ucPresentFlags, TNQ_TNNL_FLAG_BFD_INFO | TNQ_TNNL_FLAG_TUNNEL_BFD_INFO);

    // A fresh request is needed because the mode sets the same flag as the tunnel BFD settings
    // above. On the old request the check would pass even if this decoder set nothing.
    Request modeOnly{};
    TNQ_DecSubTlvBfdForTnlReqInfo(TlvOf("008f 0004 03 ffffff"), modeOnly, ctx);
    EXPECT_EQ(modeOnly.ucBfd4TunnelReqMode, 3);
    EXPECT_EQ(modeOnly.ucPresentFlags, TNQ_TNNL_FLAG_TUNNEL_BFD_INFO);

    OamParameters oam{};
    TNQ_DecSubTlvOamInfo(TlvOf("0064 0008 01 02 01 01 00000022"), oam, ctx);
    EXPECT_EQ(oam, (OamParameters{1, 2, 1, 1, 0x22}));
    // Decoding again into the same record shows that a short value is not merged with what was
    // there: the last two fields go from 1 and 0x22 to 0.
    TNQ_DecSubTlvOamInfo(TlvOf("0064 0003 05 06 01"), oam, ctx);
    EXPECT_EQ(oam, (OamParameters{5, 6, 1, 0, 0})) << "a short value reads as zero-padded";
    EXPECT_THAT(LastErrors(), IsEmpty());
}

// Four slots send four different values, 7, 9, 11 and 13, and the array has room for two. The
// values for the two MBB slots must be dropped, neither stored past the end nor written over those
// of the main slots.
TEST_F(OamDecode, WaitToRestoreIsOnlyForTheTwoMainSlots) {
    Request request{};
    TNQ_DecSubTlvBfdWtr(TlvOf("00bf 0004 07 ffffff"), request, TNQ_SLOT_PRIMARY, ctx);
    TNQ_DecSubTlvBfdWtr(TlvOf("00bf 0004 09 ffffff"), request, TNQ_SLOT_SECONDARY, ctx);
    TNQ_DecSubTlvBfdWtr(TlvOf("00bf 0004 0b ffffff"), request, TNQ_SLOT_PRIMARY_MBB, ctx);
    TNQ_DecSubTlvBfdWtr(TlvOf("00bf 0004 0d ffffff"), request, TNQ_SLOT_SECONDARY_MBB, ctx);
    EXPECT_THAT(request.aucBfdWtr, ElementsAre(7, 9));
}

// ---- Reverse LSPs ----

const std::string kReverseHead = "03030303 ffff 0007 01010101";

TEST_F(OamDecode, Ipv4ReverseLspsTakeOnlyTheEntriesInsideTheValue) {
    struct Case {
        const char* what;
        std::string value;
        uint16_t count;
        std::vector<std::pair<uint16_t, ReverseLspRole>> entries;
        bool recorded;
    };
    // In the last row the count says 3, but after two whole entries three bytes remain, so the
    // count drops to 2 and an error is recorded. The row cut short has 15 of the 16 fixed bytes
    // and yields no entries without an error. Role 4 passes through as it came.
    const Case cases[] = {
        {"whole",
         kReverseHead + "0003 ffff  0005 00 aa 0006 01 bb 0007 04 cc",
         3,
         {{5, ReverseLspRole::Other}, {6, ReverseLspRole::Primary}, {7, ReverseLspRole{4}}},
         false},
        {"no entries", kReverseHead + "0000 ffff", 0, {}, false},
        {"fixed part cut short", kReverseHead + "0003 ff", 0, {}, false},
        {"fewer entries than counted",
         kReverseHead + "0003 ffff  0005 00 00 0006 01 00 0007 04",
         2,
         {{5, ReverseLspRole::Other}, {6, ReverseLspRole::Primary}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded errors carry over from one row to the next, so a row is judged by growth
        // and not by the total.
        const size_t errorsBefore = LastErrors().size();
        Request request{};
        ASSERT_EQ(TNQ_DecSubTlvReverseLspInfo(TlvOf(TLV_TNQI_REVERSE_LSP_INFO, c.value), request, ctx), TNQ_OK);
        // The flag says that the sub-TLV came, not that it held entries: it is set for the empty
        // and the cut value as well.
        EXPECT_EQ(request.ucPresentFlags, TNQ_TNNL_FLAG_REVERSE_LSP_INFO);
        EXPECT_EQ(request.reverse.stReverseTunnelKey, TunnelKey(TunnelKeyType::None));
        EXPECT_EQ(request.reverse.ucReverseLspIpv4Flag, 1);
        EXPECT_EQ(request.reverse.usReverseLspCount, c.count);
        EXPECT_EQ(EntriesOf(request), c.entries);
        EXPECT_EQ(request.pReverseLspEntry == nullptr, c.entries.empty());
        EXPECT_EQ(LastErrors().size() > errorsBefore, c.recorded);
        // The request owns the entry array, so it is released in every round before the next
        // request is made.
        TNQ_FreeCommonLspTunnelMsg(request);
    }
}

// A repeated sub-TLV replaces and does not append: entries 5 and 6 go, and 9 stays alone. Array
// and count have to change together, or EntriesOf would walk two entries over an array of one.
TEST_F(OamDecode, SecondReverseLspInfoReplacesTheFirstsEntries) {
    Request request{};
    ASSERT_EQ(TNQ_DecSubTlvReverseLspInfo(
                  TlvOf(TLV_TNQI_REVERSE_LSP_INFO, kReverseHead + "0002 ffff 0005 01 00 0006 02 00"), request, ctx),
              TNQ_OK);
    ASSERT_EQ(TNQ_DecSubTlvReverseLspInfo(TlvOf(TLV_TNQI_REVERSE_LSP_INFO, kReverseHead + "0001 ffff 0009 01 00"),
                                          request, ctx),
              TNQ_OK);
    EXPECT_THAT(EntriesOf(request), ElementsAre(std::pair(uint16_t{9}, ReverseLspRole::Primary)));
    TNQ_FreeCommonLspTunnelMsg(request);  // the fixture fails on the first array if it leaked
}

// Two addresses of 16 bytes, the tunnel id 7 and two bytes of filler make 36 bytes. Count and
// filler bring the fixed part to 40.
const std::string kIpv6ReverseHead = "2001 00*13 01 2001 00*13 03 0007 ffff";

TEST_F(OamDecode, Ipv6ReverseLspsNameTheIpv6KeyButLeaveTheIpv4Flag) {
    Request request{};
    ASSERT_EQ(
        TNQ_DecIPv6ReverseLspInfoTlv(
            TlvOf(TLV_TNQI_IPV6_REVERSE_LSP_INFO, kIpv6ReverseHead + "0002 ffff 0005 00 00 0006 01 00"), request, ctx),
        TNQ_OK);
    // Both address forms share this flag and the entry array. What tells them apart is the key
    // type and ucReverseLspIpv4Flag, which stays 0 here and is 1 after the IPv4 decoder.
    EXPECT_EQ(request.ucPresentFlags, TNQ_TNNL_FLAG_REVERSE_LSP_INFO);
    EXPECT_EQ(request.reverse.stReverseTunnelKey, MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 7, kIpv6Ends));
    EXPECT_EQ(request.reverse.ucReverseLspIpv4Flag, 0);
    EXPECT_THAT(EntriesOf(request), ElementsAre(std::pair(uint16_t{5}, ReverseLspRole::Other),
                                                std::pair(uint16_t{6}, ReverseLspRole::Primary)));
    TNQ_FreeCommonLspTunnelMsg(request);

    Request empty{};
    ASSERT_EQ(
        TNQ_DecIPv6ReverseLspInfoTlv(TlvOf(TLV_TNQI_IPV6_REVERSE_LSP_INFO, kIpv6ReverseHead + "0000 ffff"), empty, ctx),
        TNQ_OK);
    EXPECT_EQ(empty.pReverseLspEntry, nullptr);

    // The value has 39 of its 40 fixed bytes. The claimed count of 2 is dropped, yet the call
    // succeeds and the key is still filled.
    Request cut{};
    ASSERT_EQ(
        TNQ_DecIPv6ReverseLspInfoTlv(TlvOf(TLV_TNQI_IPV6_REVERSE_LSP_INFO, kIpv6ReverseHead + "0002 ff"), cut, ctx),
        TNQ_OK);
    EXPECT_EQ(cut.reverse.usReverseLspCount, 0);
    EXPECT_EQ(cut.reverse.stReverseTunnelKey.tunnelId, 7) << "the fixed part is read zero-padded";
    EXPECT_EQ(cut.pReverseLspEntry, nullptr);
}

// A short value is tolerated with TNQ_OK, but a failed allocation has to reach the caller as a
// result, with the pointer left null so that there is nothing to free.
TEST_F(OamDecode, ReverseLspsThatFindNoMemoryFailTheRequestInBothForms) {
    const std::pair<uint16_t, std::string> forms[] = {
        {TLV_TNQI_REVERSE_LSP_INFO, kReverseHead + "0001 ffff 0005 01 00"},
        {TLV_TNQI_IPV6_REVERSE_LSP_INFO, kIpv6ReverseHead + "0001 ffff 0005 01 00"},
    };
    for (const auto& [type, value] : forms) {
        SCOPED_TRACE(type);
        Request request{};
        // Armed anew in each round, just before the decoder runs, so that both forms meet a
        // failure of their own.
        firstBoard.Platform().memory.FailAllocation(1);
        const Tlv tlv = TlvOf(type, value);
        const Result result = type == TLV_TNQI_REVERSE_LSP_INFO ? TNQ_DecSubTlvReverseLspInfo(tlv, request, ctx)
                                                                : TNQ_DecIPv6ReverseLspInfoTlv(tlv, request, ctx);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(request.pReverseLspEntry, nullptr);
    }
}

// ---- Egress OAM ----

const std::string kOamInfo = " 0064 0008 01 02 01 01 00000022 ";

TEST_F(OamDecode, EgressOamKeyComesFromItsSessionInAnyOrder) {
    const TNQ_LSP_KEY_S p2p = MakeLspKey(LspKeyType::P2p, 7, 0, {0x03030303, 0x01010101, 0, 0});
    // The last row carries two sessions, IPv6 first. The later one decides the whole key, with
    // nothing of the IPv6 key left in it.
    const std::pair<std::string, TNQ_LSP_KEY_S> cases[] = {
        {"0078 001c" + kOamInfo + "0002" + kSession, p2p},
        {"0078 001c 0002" + kSession + kOamInfo, p2p},
        {"0078 0034" + kOamInfo + "00af" + kIpv6Session, MakeIpv6LspKey(LspKeyType::Ipv6, 7, 0, kIpv6Ends)},
        {"0078 0038 00af" + kIpv6Session + "0002" + kSession, p2p},
    };
    for (const auto& [hex, key] : cases) {
        SCOPED_TRACE(hex);
        TNQ_EGRESS_OAM_NODE_S image{};
        ASSERT_EQ(TNQ_DecMsgEgressOam(TlvOf(hex), image, ctx), TNQ_OK);
        EXPECT_EQ(image.key, key);
    }
    // A session is not required: settings alone decode, and so does a TLV of length 0.
    TNQ_EGRESS_OAM_NODE_S image{};
    ASSERT_EQ(TNQ_DecMsgEgressOam(TlvOf("0078 000c" + kOamInfo), image, ctx), TNQ_OK);
    EXPECT_EQ(image.OamInfo, (OamParameters{1, 2, 1, 1, 0x22}));
    EXPECT_EQ(TNQ_DecMsgEgressOam(TlvOf("0078 0000"), image, ctx), TNQ_OK);
}

TEST_F(OamDecode, EgressOamRefusesWhatItCannotPlace) {
    TNQ_EGRESS_OAM_NODE_S image{};
    // The last sub-TLV claims two bytes more than remain.
    EXPECT_EQ(TNQ_DecMsgEgressOam(TlvOf("0078 0018" + kOamInfo + "0002 000a 03030303 0000 0007"), image, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Check tlv length failed when decode TLV_TNQI_EGRESS_OAM"));
    EXPECT_EQ(image.key, TNQ_LSP_KEY_S{}) << "the session that overruns is not read";

    // The lengths add up here, 4 bytes of header and 12 of value for 0010, so the type alone
    // causes the refusal. An unknown sub-TLV ends this decoder with TNQ_ERR, whereas the SR-TE
    // decoders record it and go on.
    EXPECT_EQ(TNQ_DecMsgEgressOam(TlvOf("0078 0010 0003" + kSession), image, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("TNQ receive unknown [TlvType = 0x3]"));
}

}  // namespace
