// TEM's SR-TE LSPs, stick labels and SRv6 LSPs, written out by hand, against the records that they fill.
#include "client/feature_codec.h"
#include "store/tunnel.h"
#include "tests/client/codec_test.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

using Request = TNQ_COMMON_LSP_MSG_S;

// Starts at the length, 0024 for 36 bytes, and leaves the type to the caller, because the same key
// bytes are sent as 00b0 for SR-TE and as 0097 for SRv6.
const std::string kIpv6LspKey = " 0024 2001 00*13 01 2001 00*13 03 0005 0007 ";
// An out segment of 28 bytes with its header. The label is the fifth word of the value, 00000500.
const std::string kOut = " 0018 0018 00 00 ffff 000005dc 0000000c 0a000102 00000500 06 ffffff ";
// Label 0x11111 of type 1, and 0x123456 of type 2, above what 20 bits hold.
const std::string kLabelA = " 0089 000c 00011111 00000000 01 000000 ";
// A label entry takes 16 bytes, 4 of header and 12 of value, with the label in the first word and
// the type in the ninth byte. A stack of two is therefore 4 + 2 * 16 = 36 bytes, the 0024 used
// below.
const std::string kLabelB = " 0089 000c 00123456 00000000 02 000000 ";
// The fixed part of TLV 131, eight bytes long. Its sixth byte, 02, is the BFD mode that the tests
// expect back.
const std::string kSrTeHead = " 00000000 01 02 0000 ";
// The value is 24 bytes: the SID in 16, four more bytes, then the type 05 and three bytes of
// filler.
const std::string kSid = " 009c 0018 2001 00*13 09 00000000 05 000000 ";
// Sixteen bytes: the stick label, the count of labels that follow, the PLSP id 7 and the local
// allocation flag, with filler after the two single bytes. The count must match the entries
// appended to it.
const std::string kStickHead = " 00000123 02 000000 00000007 01 000000 ";
const std::string kStickHeadOfOne = " 00000123 01 000000 00000007 01 000000 ";

// The length field of a value, as the hex of a TLV header spells it.
std::string HexLength(const std::string& value) {
    std::array<char, 8> text{};
    // The length is that of the decoded bytes, not of the text: "00 000000" gives "0004 ". Four
    // digits, a space and the terminator take six of the eight characters.
    std::snprintf(text.data(), text.size(), "%04zx ", Hex(value).size());
    return text.data();
}

using SrTeDecode = CodecTest;

// ---- SR-TE LSPs ----

TEST_F(SrTeDecode, AddSrTeLspWithAnIpv4Key) {
    // One TLV with five sub-TLVs behind the fixed part. The last, 0099, is unknown and empty: it
    // is recorded as an error and skipped, and the request still succeeds.
    const Tlv tlv = TlvOf(131, kSrTeHead + "0004" + kLspKey + "0085 0024 02 000000" + kLabelA + kLabelB + kOut +
                                   "00ae 0004 01 03 0006  0099 0000");
    Request request{};
    ASSERT_EQ(TNQ_DecMsgUpdSrTeLsp(tlv, request, ctx), TNQ_OK);

    EXPECT_EQ(request.ucSrTeBfdMode, 2);
    EXPECT_EQ(request.stLspKey, LspKey());
    // Kind and role are not fields of this value. They are filled when the key is decoded, which
    // is why the request without a key in the next test has kind 0.
    EXPECT_EQ(request.usLspKind, TNQ_LSP_TYPE_SRTE);
    EXPECT_EQ(request.ucLsrRole, NodeRole::Ingress);
    EXPECT_EQ(request.stSrTeLabelStack.ucLabelNum, 2);
    EXPECT_EQ(request.stSrTeLabelStack.labels[0], (SrTeLabel{0x11111, 1}));
    EXPECT_EQ(request.stSrTeLabelStack.labels[1], (SrTeLabel{0x123456, 2})) << "a label above 20 bits is kept";
    EXPECT_EQ(request.out.uiOutLabel, 0x500U);
    // Just the label stack and the out segment leave a flag here. The key and the working state of
    // 00ae are stored without one.
    EXPECT_EQ(request.uiPresentFlags, TNQ_TLV_FLAG_LABEL_STACK | TNQ_TLV_FLAG_OUT_SEG);
    EXPECT_EQ(std::tuple(request.ucWorkingFlag, request.usLspId), std::tuple(1, 6));
    EXPECT_EQ(request.ucSrTeLspRole, IF_TNQI_LSP_ROLE_WORKING) << "the re-sent role follows the fixed part";
    EXPECT_THAT(LastErrorText(), HasSubstr("Receive unknown [usSubTlvType = 0x99]"));
}

TEST_F(SrTeDecode, AddSrTeLspWithAnIpv6Key) {
    Request request{};
    ASSERT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(131, kSrTeHead + "00b0" + kIpv6LspKey), request, ctx), TNQ_OK);
    EXPECT_EQ(request.stLspKey, MakeIpv6LspKey(LspKeyType::Ipv6, 7, 5, kIpv6Ends));
    // An IPv6 key adds its own bit to the SR-TE kind, so code that compares the kind for equality
    // with TNQ_LSP_TYPE_SRTE would miss these LSPs.
    EXPECT_EQ(request.usLspKind, TNQ_LSP_TYPE_SRTE | TNQ_LSP_TYPE_IPV6);
    EXPECT_EQ(request.ucLsrRole, NodeRole::Ingress);

    // The eight fixed bytes are a complete value. No sub-TLV is mandatory for the decoder, so a
    // request can succeed without naming an LSP.
    Request bare{};
    ASSERT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(131, kSrTeHead), bare, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(bare.ucSrTeBfdMode, bare.usLspKind, bare.uiPresentFlags), std::tuple(2, 0, 0U));
}

TEST_F(SrTeDecode, BandwidthIsMarkedEvenWhenItFails) {
    Request request{};
    // The sub-TLV holds the 32 bytes that 0020 announces, so no overrun is involved. The flag is
    // set although the call fails, unlike that of the label stack, which needs success. A caller
    // has to look at the result before it looks at the flags.
    EXPECT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(131, kSrTeHead + "0009 0020 00*28 0000 0000"), request, ctx), TNQ_ERR);
    EXPECT_TRUE(request.Has(TNQ_TLV_FLAG_BW_INFO));
}

TEST_F(SrTeDecode, LabelStackHoldsExactlyItsCount) {
    // Eleven labels are the most that a stack takes. The rows below use them for the last accepted
    // count, 0b, and with one more for the first refused one, 0c.
    const std::string eleven = [] {
        std::string labels;
        for (int i = 0; i < 11; ++i) labels += kLabelA;
        return labels;
    }();
    struct Case {
        std::string value;
        Result result;
        const char* error;
        uint8_t labelNum;
    };
    // The count must match in both directions. Count 3 with two entries runs out and fails the
    // label count check; count 1 with two entries leaves 16 bytes over and fails the length check.
    // An entry of foreign type still uses up a place, but type 0 or length 0 ends the decoding.
    // The row 000d claims 13 bytes where 12 follow.
    const Case cases[] = {
        {"00 000000", TNQ_OK, "", 0},
        {"0b 000000" + eleven, TNQ_OK, "", 11},
        {"02 000000" + kLabelA + " 0005 000c 00*12", TNQ_OK, "Get unknown TLV type[5]", 2},
        {"00 000000" + kLabelA, TNQ_ERR, "check tlv length failed when decode TLV_TNQI_SRTE_LABELSTACK", 0},
        {"0c 000000" + eleven + kLabelA, TNQ_ERR, "label count exceeds maxium value", 0},
        {"03 000000" + kLabelA + kLabelB, TNQ_ERR, "check label count failed when decode TLV_TNQI_SRTE_LABELSTACK", 3},
        {"01 000000", TNQ_ERR, "check label count failed", 1},
        {"01 000000" + kLabelA + kLabelB, TNQ_ERR, "check tlv length failed", 1},
        {"02 000000 0000 000c 00*12" + kLabelA, TNQ_ERR, "the tlv type or length is invalid", 2},
        {"02 000000 0089 0000" + kLabelA, TNQ_ERR, "the tlv type or length is invalid", 2},
        {"01 000000 0089 000d 00*12", TNQ_ERR, "check tlv length failed", 1},
        {"01 00", TNQ_ERR, "check tlv length failed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Request request{};
        // The length of the stack is computed from each row, so the outer framing is right and a
        // failure comes from the stack itself.
        ASSERT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(131, kSrTeHead + "0085 " + HexLength(c.value) + c.value), request, ctx),
                  c.result);
        // A refused stack can leave its count behind: 3 stays when two entries came, because the
        // count is stored before the entries are walked. A count above the limit is not stored.
        // The flag, not ucLabelNum, tells whether the stack was read whole.
        EXPECT_EQ(request.stSrTeLabelStack.ucLabelNum, c.labelNum);
        EXPECT_EQ(request.Has(TNQ_TLV_FLAG_LABEL_STACK), c.result == TNQ_OK);
        EXPECT_THAT(LastErrorText(), HasSubstr(c.error));
        // Just one row gets here, the one with an entry of type 5 in second place. The labels are
        // not moved up to close the gap.
        if (c.labelNum == 2 && c.result == TNQ_OK) {
            EXPECT_EQ(request.stSrTeLabelStack.labels[1], SrTeLabel{}) << "a foreign entry leaves its place empty";
        }
    }
}

// This sub-TLV writes to an existing tunnel and not to the request, so it depends on a key decoded
// earlier in the same value.
TEST_F(SrTeDecode, RemoteLabelGoesToTheTunnelOfTheKeyBeforeIt) {
    StartMaster();
    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnelRequest{};
    tunnelRequest.stTunnelKey = TunnelKey();
    tunnelRequest.usTunnelType = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    tunnelRequest.uiStId = 1007;
    // The tunnel has to exist first, under the key that kLspKey leads to. The decoder finds it by
    // that key and sets its RemoteLabel.
    TNQ_TUNNEL_CB_S* tunnel = TNQ_CreateTunnelCb(tunnelRequest, ctx);
    ASSERT_TRUE(tunnel);
    const std::string remote = " 00a1 000c 00000321 00000001 00000002 ";

    Request before{};
    // Same sub-TLVs as in the next request, but with the remote label ahead of the key: no tunnel
    // is known yet, the request fails and the tunnel keeps 0.
    EXPECT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(131, kSrTeHead + remote + "0004" + kLspKey), before, ctx), TNQ_ERR);
    EXPECT_EQ(tunnel->RemoteLabel, 0U);

    Request after{};
    // The closing 0085 claims five bytes and one follows. That makes the request fail after the
    // label has reached the tunnel, and nothing takes the label back.
    EXPECT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(131, kSrTeHead + "0004" + kLspKey + remote + "0085 0005 01"), after, ctx),
              TNQ_ERR);
    EXPECT_EQ(tunnel->RemoteLabel, 0x321U) << "it stays although the request fails after it";
    TNQ_DeleteTunnelCb(tunnel, ctx);
}

TEST_F(SrTeDecode, DeleteAndDownNameTheLspAlone) {
    struct Case {
        std::string value;
        TNQ_LSP_KEY_S key;
        uint16_t kind;
        NodeRole role;
    };
    // The two address forms differ: an IPv4 key leaves kind and role unset, while an IPv6 key
    // fills both. A label stack is passed over, so it yields neither a key nor a flag.
    const Case cases[] = {
        {"0004" + kLspKey, LspKey(), 0, NodeRole{}},
        {"00b0" + kIpv6LspKey, MakeIpv6LspKey(LspKeyType::Ipv6, 7, 5, kIpv6Ends), TNQ_LSP_TYPE_SRTE | TNQ_LSP_TYPE_IPV6,
         NodeRole::Ingress},
        {"0085 0004 00 000000", TNQ_LSP_KEY_S{}, 0, NodeRole{}},
        {"", TNQ_LSP_KEY_S{}, 0, NodeRole{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Request deletion{};
        Request down{};
        ASSERT_EQ(TNQ_DecTlvDelSrTeLsp(TlvOf(132, c.value), deletion, ctx), TNQ_OK);
        ASSERT_EQ(TNQ_DecTlvSrTeLspDown(TlvOf(160, c.value), down, ctx), TNQ_OK);
        // Both decoders must give the same request for the same value, so one set of expectations
        // serves them.
        for (const Request* request : {&deletion, &down}) {
            EXPECT_EQ(request->stLspKey, c.key);
            EXPECT_EQ(std::tuple(request->usLspKind, request->ucLsrRole, request->uiPresentFlags),
                      std::tuple(c.kind, c.role, 0U));
        }
    }
    Request request{};
    // The header claims 0x30, or 48 bytes, and none follow.
    EXPECT_EQ(TNQ_DecTlvSrTeLspDown(TlvOf(160, "0004 0030"), request, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Check tlv length failed when decode TLV_TNQI_SRTE_LSP_DOWN"));
}

TEST_F(SrTeDecode, BatchUpdateOfAnSrTeLsp) {
    Request request{};
    // TLV 163 has no fixed part: its first byte already belongs to a sub-TLV. The same bytes under
    // type 131 would have their first eight taken as the fixed part.
    ASSERT_EQ(TNQ_DecMsgBatchUpdateSrTeLsp(TlvOf(163, "00ae 0004 01 00 0009  0004" + kLspKey), request, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.ucWorkingFlag, request.ucSrTeLspRole, request.usLspId),
              std::tuple(1, IF_TNQI_LSP_ROLE_PRIMARY, 9));
    EXPECT_EQ(request.stLspKey, LspKey());
    Request empty{};
    EXPECT_EQ(TNQ_DecMsgBatchUpdateSrTeLsp(TlvOf(163, ""), empty, ctx), TNQ_OK);
    // The batch decoder checks the outer type itself and refuses the 131 of a single update, which
    // the message shows as 0x83.
    EXPECT_EQ(TNQ_DecMsgBatchUpdateSrTeLsp(TlvOf(131, ""), empty, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("TNQ receive unknown [TlvType = 0x83]"));
    EXPECT_EQ(TNQ_DecMsgUpdSrTeLsp(TlvOf(163, ""), empty, ctx), TNQ_ERR);
}

// ---- Stick labels ----

TEST_F(SrTeDecode, AddStickLabelWithItsStack) {
    Request request{};
    // 0030 is 48 bytes: 16 of stick head and two labels of 16.
    const std::string stick = "008b 0030" + kStickHead + kLabelA + kLabelB;
    // Four bytes come before the first sub-TLV. They are all ones here and zero further down, and
    // no expectation depends on them.
    ASSERT_EQ(TNQ_DecMsgUpdSrTeStickLabel(TlvOf(134, "ffffffff" + stick), request, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.uiStickLabel, request.uiPlspId, request.ucLocalAllocFlag), std::tuple(0x123U, 7U, 1));
    EXPECT_EQ(request.stSrTeLabelStack.ucLabelNum, 2);
    EXPECT_EQ(request.stSrTeLabelStack.labels[1], (SrTeLabel{0x123456, 2}));
    EXPECT_EQ(request.uiPresentFlags, 0x200CU);

    Request later{};
    const std::string second = "008b 0010 00000456 00 000000 00000008 00 000000";
    // Two stick labels in one value do not build a list: the request has room for one, and the
    // second overwrites label and id. The unknown 0011 at the end does not fail it.
    ASSERT_EQ(TNQ_DecMsgUpdSrTeStickLabel(TlvOf(134, "00000000" + stick + second + "0011 0000"), later, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(later.uiStickLabel, later.uiPlspId), std::tuple(0x456U, 8U)) << "the last one counts";
    // The flags are the same as with a stack of two, so they cannot tell whether labels came. The
    // label count does.
    EXPECT_EQ(later.uiPresentFlags, 0x200CU) << "one without a stack is valid";
}

TEST_F(SrTeDecode, StickLabelStackHoldsExactlyItsCount) {
    struct Case {
        std::string stick;
        Result result;
        const char* error;
    };
    // The rules for the count are those of the SR-TE label stack. The row with 0c brings no
    // entries at all and is still refused for its count, so the limit is checked before any entry
    // is looked for. The last row has 11 of the 16 head bytes.
    const Case cases[] = {
        {"00000123 03 000000 00000007 00 000000" + kLabelA + kLabelB, TNQ_ERR,
         "check label count failed when decode TLV_TNQI_SRTE_STICKLABEL"},
        {"00000123 03 000000 00000007 00 000000" + kLabelA + kLabelB + kLabelA + kLabelB, TNQ_ERR,
         "check tlv length failed when decode TLV_TNQI_SRTE_STICKLABEL"},
        {"00000123 00 000000 00000007 00 000000" + kLabelA, TNQ_ERR, "check tlv length failed"},
        {"00000123 0c 000000 00000007 00 000000", TNQ_ERR,
         "label count exceeds maxium value when decode "
         "TLV_TNQI_SRTE_STICKLABEL"},
        {"00000123 01 000000 00000007 00 000000 0000 000c 00*12", TNQ_ERR,
         "the tlv type or length is invalid when decode TLV_TNQI_SRTE_LABEL"},
        {"00000123 01 000000 00000007 00 000000 0086 000c 00*12", TNQ_OK,
         "Get unknown TLV type[134] when decode TLV_TNQI_SRTE_STICKLABEL"},
        {"00000123 00 000000 000000", TNQ_ERR, "check tlv length failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        Request request{};
        EXPECT_EQ(
            TNQ_DecMsgUpdSrTeStickLabel(TlvOf(134, "00000000 008b " + HexLength(c.stick) + c.stick), request, ctx),
            c.result);
        EXPECT_THAT(LastErrorText(), HasSubstr(c.error));
        // The flags are set after the whole stack has passed. A failed request has none of them,
        // although its stick label is already filled.
        EXPECT_EQ(request.uiPresentFlags, c.result == TNQ_OK ? 0x200CU : 0U);
        EXPECT_EQ(request.uiStickLabel, 0x123U) << "the fixed part is read first";
    }
}

TEST_F(SrTeDecode, EmptyStickLabelRequestsAndDeletes) {
    // The four leading bytes alone make a valid request with no stick label in it, so TNQ_OK does
    // not mean that there is one to add. The flags show the difference.
    Request add{};
    ASSERT_EQ(TNQ_DecMsgUpdSrTeStickLabel(TlvOf(134, "00000000"), add, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(add.uiStickLabel, add.uiPlspId, add.uiPresentFlags), std::tuple(0U, 0U, 0U));
    EXPECT_EQ(TNQ_DecMsgUpdSrTeStickLabel(TlvOf(135, "00000000"), add, ctx), TNQ_ERR);

    Request deletion{};
    // A deletion names a stick label by eight bytes, label and PLSP id, and sets one flag where an
    // addition sets the mask 0x200C.
    ASSERT_EQ(TNQ_DecTlvDelSrTeStickLabel(TlvOf(135, "00000000 008c 0008 00000123 00000007 0011 0000"), deletion, ctx),
              TNQ_OK);
    EXPECT_EQ(std::tuple(deletion.uiStickLabel, deletion.uiPlspId, deletion.uiPresentFlags),
              std::tuple(0x123U, 7U, uint32_t{TNQ_TLV_FLAG_STICK_LABEL}));
    Request shortKey{};
    // With four of the eight bytes the label is read and the id becomes 0, without an error. The
    // limit is on the other side: 0009 below claims one byte more than the value has.
    ASSERT_EQ(TNQ_DecTlvDelSrTeStickLabel(TlvOf(135, "00000000 008c 0004 00000123"), shortKey, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(shortKey.uiStickLabel, shortKey.uiPlspId), std::tuple(0x123U, 0U));
    EXPECT_EQ(TNQ_DecTlvDelSrTeStickLabel(TlvOf(135, "00000000 008c 0009 00000123 00000007"), shortKey, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("check del sr te stick label tlv length failed"));
}

TEST_F(SrTeDecode, BatchOfStickLabelsHasALengthLimit) {
    // 205 stick labels of 20 bytes and a TLV of no value are 4104 bytes.
    const std::string stick = "008b 0010 00000123 00 000000 00000007 01 000000";
    std::string value;
    for (int i = 0; i < 205; ++i) value += stick;
    // Entries of 20 bytes step from 4100 to 4120, so an empty TLV of four bytes is what brings the
    // value exactly to the limit of 4104.
    value += "0011 0000";
    Request request{};
    ASSERT_EQ(TNQ_DecMsgBatchUpdateStickLabel(TlvOf(172, value), request, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(request.uiStickLabel, request.uiPlspId), std::tuple(0x123U, 7U));
    EXPECT_EQ(request.ucLocalAllocFlag, 1);

    Request refused{};
    // One byte more makes 4105. The label stays 0 although 205 whole entries come first, so the
    // length is checked before the walk begins.
    EXPECT_EQ(TNQ_DecMsgBatchUpdateStickLabel(TlvOf(172, value + "00"), refused, ctx), TNQ_ERR);
    EXPECT_EQ(refused.uiStickLabel, 0U) << "nothing is read";
    EXPECT_EQ(TNQ_DecMsgBatchUpdateStickLabel(TlvOf(172, ""), refused, ctx), TNQ_OK);
    // The header claims 17 bytes that are not there. This is far below the limit, so it is the
    // check of the single sub-TLV that refuses it.
    EXPECT_EQ(TNQ_DecMsgBatchUpdateStickLabel(TlvOf(172, "008b 0011"), refused, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("decode.TLV_TNQI_BATCH_UPDATE_STICK_LABEL"));
}

TEST_F(SrTeDecode, AcknowledgedStickLabelNotification) {
    uint32_t label = 0;
    uint32_t plspId = 0;
    // The outer type is 170, but the entry that counts is 00ab, or 171. The label is handed on as
    // it came, even with all bits set.
    TNQ_DecTnqiTlvNotifyStickLabel(TlvOf(170, "00ab 000c ffffffff 00000007 01 000000"), label, plspId, ctx);
    EXPECT_EQ(std::tuple(label, plspId), std::tuple(0xFFFFFFFFU, 7U));

    // An entry of type 00aa leaves both outputs alone, and no result is checked here. A caller has
    // to set the outputs beforehand to notice that nothing was read.
    uint32_t other = 0;
    uint32_t otherId = 0;
    TNQ_DecTnqiTlvNotifyStickLabel(TlvOf(170, "00aa 000c 00000005 00000007 00 000000"), other, otherId, ctx);
    TNQ_DecTnqiTlvNotifyStickLabel(TlvOf(170, ""), other, otherId, ctx);
    EXPECT_EQ(std::tuple(other, otherId), std::tuple(0U, 0U));
}

// ---- Tunnels and subscriptions ----

TEST_F(SrTeDecode, TunnelRowsNeverFailTheTunnel) {
    TNQ_COMMON_LSP_TUNNEL_MSG_S tunnel{};
    // Three words in the order remote label, bandwidth, PIR: 0x64 is 100 and 0xc8 is 200.
    TNQ_DecSubTlvSrTeExtInfo(TlvOf(161, "00000321 00000064 000000c8"), tunnel, ctx);
    TNQ_DecSubTlvTnlBindingSidInfo(TlvOf(166, "00004e20 00004e21"), tunnel, ctx);
    TNQ_DecSubTlvTnlReverseLabelInfo(TlvOf(189, "00000400"), tunnel, ctx);
    TNQ_DecSubTlvTnlColorInfo(TlvOf(192, "01 000000 0000002a"), tunnel, ctx);
    EXPECT_EQ(std::tuple(tunnel.uiRemoteLabel, tunnel.uiCt0Bandwidth, tunnel.uiSrTePir),
              std::tuple(0x321U, 100U, 200U));
    EXPECT_EQ(std::tuple(tunnel.uiBindingSid, tunnel.uiReverseBindingSid), std::tuple(20000U, 20001U));
    EXPECT_EQ(tunnel.uiReverseLabel, 0x400U);
    EXPECT_EQ(std::tuple(tunnel.ucColorEnable, tunnel.uiColor), std::tuple(1, 42U));

    // Sizes are handled differently from row to row. A colour of 12 bytes instead of 8 is dropped
    // whole, while a binding SID of 4 bytes instead of 8 is read and its reverse SID becomes 0.
    // Neither records an error.
    TNQ_COMMON_LSP_TUNNEL_MSG_S odd{};
    TNQ_DecSubTlvTnlColorInfo(TlvOf(192, "01 000000 0000002a 00000000"), odd, ctx);
    TNQ_DecSubTlvTnlBindingSidInfo(TlvOf(166, "00004e20"), odd, ctx);
    EXPECT_EQ(std::tuple(odd.ucColorEnable, odd.uiColor), std::tuple(0, 0U)) << "a colour of another size is ignored";
    EXPECT_EQ(std::tuple(odd.uiBindingSid, odd.uiReverseBindingSid), std::tuple(20000U, 0U));
    EXPECT_THAT(LastErrors(), IsEmpty());
}

TEST_F(SrTeDecode, SubscriptionsByRemoteLabelAndBindingSid) {
    TNQ_SUBSCRIBE_INFO_S byLabel{};
    TNQ_SUBSCRIBE_INFO_S bySid{};
    // In these two decoders the record to fill comes first and the TLV second, the other way round
    // from those above.
    EXPECT_EQ(TNQ_DecSubTlvSlaSrTpRemoteLabel(byLabel, TlvOf(162, "00000321"), ctx), TNQ_OK);
    // Three bytes, 00 00 4e, are padded at the end and not at the front: they read as 00004e00,
    // which is 0x4e00 and not 0x4e.
    EXPECT_EQ(TNQ_DecSubTlvSlaBindingSid(bySid, TlvOf(168, "00004e"), ctx), TNQ_OK);
    EXPECT_EQ(byLabel.stSubsLspKey.usLspKeyType, SubscriptionLspKeyType::RemoteLabel);
    EXPECT_EQ(byLabel.stSubsLspKey.unLspKey.remoteLabel, 0x321U);
    // The key type tells which member of unLspKey was filled. For a binding SID it has the same
    // number as the TLV, 168.
    EXPECT_EQ(Raw(bySid.stSubsLspKey.usLspKeyType), 168);
    EXPECT_EQ(bySid.stSubsLspKey.unLspKey.bindingSid, 0x4e00U) << "a short value reads zero-padded";
}

TEST_F(SrTeDecode, StandbyLabelIsTheShortForm) {
    TNQ_SRTE_LABEL_STACK_S stack{};
    // The type follows the label directly here, in a value of 8 bytes, where the entries of an
    // SR-TE stack have a further word between them and take 12. Place 10 is the last one of a
    // stack of eleven.
    EXPECT_EQ(TNQ_DecHaiSubTlvSrTeLabel(TlvOf(137, "00123456 03 000000"), stack, 10, ctx), TNQ_OK);
    EXPECT_EQ(stack.labels[10], (SrTeLabel{0x123456, 3}));
}

// ---- SRv6 LSPs ----

TEST_F(SrTeDecode, AddSrv6Lsp) {
    // The value stops right after the type: 16 bytes of SID, four more and one of type make 0015,
    // or 21. With its header it takes 25 bytes, so the stack below is 4 + 28 + 25 = 57, or 0039.
    const std::string sid2 = " 009c 0015 2001 00*13 0a 00000000 07 ";
    Request request{};
    ASSERT_EQ(TNQ_DecMsgAddIpv6SIDLsp(
                  TlvOf(152, "ffffffff 0097" + kIpv6LspKey + "009b 0039 02 000000" + kSid + sid2 + kOut), request, ctx),
              TNQ_OK);
    // The key bytes are those of the SR-TE tests. Sent as 0097 they give a key of type Srh, and
    // with it the kind TNQ_LSP_TYPE_SRH.
    EXPECT_EQ(request.stLspKey, MakeIpv6LspKey(LspKeyType::Srh, 7, 5, kIpv6Ends));
    EXPECT_EQ(std::tuple(request.usLspKind, request.ucLsrRole), std::tuple(TNQ_LSP_TYPE_SRH, NodeRole::Ingress));
    EXPECT_EQ(request.stSidStack.ucSidNum, 2);
    EXPECT_EQ(request.stSidStack.sids[0].ucSidType, 5);
    EXPECT_EQ(request.stSidStack.sids[0].sid[15], 9);
    EXPECT_EQ(request.stSidStack.sids[1].ucSidType, 7) << "a short SID still has its type";
    EXPECT_EQ(request.uiPresentFlags, TNQ_TLV_FLAG_SID_STACK | TNQ_TLV_FLAG_OUT_SEG);

    Request bare{};
    ASSERT_EQ(TNQ_DecMsgAddIpv6SIDLsp(TlvOf(152, "ffffffff"), bare, ctx), TNQ_OK);
    EXPECT_EQ(bare.usLspKind, 0);
    EXPECT_EQ(TNQ_DecMsgAddIpv6SIDLsp(TlvOf(165, ""), bare, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("TNQ receive unknown [TlvType = 0xa5]"));

    Request smoothed{};
    // The batch form starts with its first sub-TLV. The four leading bytes of TLV 152 are missing
    // here, so the two decoders cannot read each other's values.
    ASSERT_EQ(TNQ_DecMsgBatchUpdateSrhLsp(TlvOf(165, "0097" + kIpv6LspKey), smoothed, ctx), TNQ_OK);
    EXPECT_EQ(smoothed.usLspKind, TNQ_LSP_TYPE_SRH);
}

TEST_F(SrTeDecode, SidStackHoldsExactlyItsCount) {
    const std::string foreign = " 009d 0018 00*24 ";
    struct Case {
        std::string value;
        Result result;
        const char* error;
    };
    // Same rules as for labels, with a lower limit: a count of 11 is refused here. The row with
    // 0019 swaps the header of kSid, cut off by substr(10), for one that claims 25 bytes over the
    // 24 that follow. The foreign entry has the size of a real one, 28 bytes, so its type alone
    // sets it apart.
    const Case cases[] = {
        {"00 000000", TNQ_OK, ""},
        {"02 000000" + foreign + kSid, TNQ_OK, "Get unknown TLV type[157] when decode TLV_TNQI_IPV6_SIDSTACK"},
        {"0b 000000", TNQ_ERR, "SID count exceeds maxium value"},
        {"02 000000" + kSid + kSid + kSid, TNQ_ERR, "check tlv length failed when decode TLV_TNQI_IPV6_SIDSTACK"},
        {"03 000000" + kSid + kSid, TNQ_ERR, "check SID count failed when decode TLV_TNQI_IPV6_SIDSTACK"},
        {"00 000000" + kSid, TNQ_ERR, "check tlv length failed"},
        {"01 000000 009c 0019" + kSid.substr(10), TNQ_ERR, "check tlv length failed"},
        {"01", TNQ_ERR, "check tlv length failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Request request{};
        EXPECT_EQ(TNQ_DecMsgAddIpv6SIDLsp(TlvOf(152, "00000000 009b " + HexLength(c.value) + c.value), request, ctx),
                  c.result);
        EXPECT_THAT(LastErrorText(), HasSubstr(c.error));
        EXPECT_EQ(request.Has(TNQ_TLV_FLAG_SID_STACK), c.result == TNQ_OK);
        // The empty stack succeeds too but has no places to look at, so the count singles out the
        // row with the foreign entry.
        if (c.result == TNQ_OK && request.stSidStack.ucSidNum == 2) {
            EXPECT_EQ(request.stSidStack.sids[0], Srv6Sid{}) << "the foreign entry leaves its place empty";
            EXPECT_EQ(request.stSidStack.sids[1].ucSidType, 5);
        }
    }
}

TEST_F(SrTeDecode, DeleteSrv6LspNamesItByKeyAlone) {
    Request request{};
    ASSERT_EQ(TNQ_DecTlvDelIpv6SIDLsp(TlvOf(154, "0097" + kIpv6LspKey + "00b0 0000"), request, ctx), TNQ_OK);
    EXPECT_EQ(request.stLspKey, MakeIpv6LspKey(LspKeyType::Srh, 7, 5, kIpv6Ends));
    // Unlike the addition, the deletion leaves kind and role unset. Code that handles a deletion
    // has to work from the key.
    EXPECT_EQ(std::tuple(request.usLspKind, request.ucLsrRole), std::tuple(0, NodeRole{}));
    // The 00b0 that names an SR-TE LSP is not taken as a key here. It is recorded as unknown and
    // skipped, and the key from 0097 stands.
    EXPECT_THAT(LastErrorText(), HasSubstr("in dec sub tlv del ipv6 sid lsp[usSubTlvType = 0xb0]"));
}

// ---- Lengths ----

// Each cut lies in an allocation of its own size, so the sanitizers see any read past it.
TEST_F(SrTeDecode, ValueCutShortDecodesOnlyWhereItsLengthsAddUp) {
    // wholeAt lists the lengths, short of the full one, at which a cut falls between two sub-TLVs,
    // so that what is left is a valid value by itself.
    struct Case {
        uint16_t type;
        std::string value;
        std::set<size_t> wholeAt;
        std::function<Result(const Tlv&, Request&)> decode;
    };
    // In the first row the fixed part ends at 8 and the key, 24 bytes with its header, at 32. A
    // cut at 36 leaves the stack header without its value and must fail. Types without a fixed
    // part also accept 0, where nothing is left to decode; types 134 and 135 start at 4, after
    // their leading bytes. When a row's value changes, these lengths have to be worked out again.
    const Case cases[] = {
        {131,
         kSrTeHead + "0004" + kLspKey + "0085 0014 01 000000" + kLabelA,
         {8, 32},
         [&](auto& tlv, Request& request) { return TNQ_DecMsgUpdSrTeLsp(tlv, request, ctx); }},
        {163,
         "00ae 0004 01 00 0009  0085 0004 00 000000",
         {0, 8},
         [&](auto& tlv, Request& request) { return TNQ_DecMsgBatchUpdateSrTeLsp(tlv, request, ctx); }},
        {132,
         "0004" + kLspKey + "00b0" + kIpv6LspKey,
         {0, 24},
         [&](auto& tlv, Request& request) { return TNQ_DecTlvDelSrTeLsp(tlv, request, ctx); }},
        {160,
         "00b0" + kIpv6LspKey,
         {0},
         [&](auto& tlv, Request& request) { return TNQ_DecTlvSrTeLspDown(tlv, request, ctx); }},
        {134,
         "00000000 008b 0020" + kStickHeadOfOne + kLabelA,
         {4},
         [&](auto& tlv, Request& request) { return TNQ_DecMsgUpdSrTeStickLabel(tlv, request, ctx); }},
        {172,
         "008b 0020" + kStickHeadOfOne + kLabelA + "008b 0010 00*16",
         {0, 36},
         [&](auto& tlv, Request& request) { return TNQ_DecMsgBatchUpdateStickLabel(tlv, request, ctx); }},
        {135,
         "00000000 008c 0008 00000123 00000007",
         {4},
         [&](auto& tlv, Request& request) { return TNQ_DecTlvDelSrTeStickLabel(tlv, request, ctx); }},
        {152,
         "00000000 0097" + kIpv6LspKey + "009b 0020 01 000000" + kSid,
         {4, 44},
         [&](auto& tlv, Request& request) { return TNQ_DecMsgAddIpv6SIDLsp(tlv, request, ctx); }},
        {165,
         "009b 0020 01 000000" + kSid + "0018 0018 00*24",
         {0, 36},
         [&](auto& tlv, Request& request) { return TNQ_DecMsgBatchUpdateSrhLsp(tlv, request, ctx); }},
        {154,
         "0097" + kIpv6LspKey,
         {0},
         [&](auto& tlv, Request& request) { return TNQ_DecTlvDelIpv6SIDLsp(tlv, request, ctx); }},
    };
    for (const Case& c : cases) {
        const auto whole = Hex(c.value);
        for (const auto& cut : Truncations(whole)) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " cut to " << cut.size());
            // A new request for every cut, so that nothing from a longer or shorter one can
            // influence the result.
            Request request{};
            // The full value is expected to succeed without being listed in wholeAt.
            const bool addsUp = c.wholeAt.contains(cut.size()) || cut.size() == whole.size();
            ASSERT_EQ(c.decode(Tlv{c.type, cut}, request), addsUp ? TNQ_OK : TNQ_ERR);
        }
    }
}

}  // namespace
