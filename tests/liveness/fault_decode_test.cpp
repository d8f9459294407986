// The readers of the fault-detection agents' TLVs, on values written out by hand.
#include "liveness/bfdi_codec.h"
#include "liveness/gfdi_codec.h"
#include "store/oam.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

using namespace gfdi;

// A TLV whose bytes are these, header included.
struct HexTlv {
    explicit HexTlv(std::string_view text) : bytes(Hex(text)) {}
    Tlv Get() const { return *TlvReader(bytes).Next(); }
    std::vector<uint8_t> bytes;
};

class FaultDecoding : public ComponentTest {
protected:
    void TearDown() override {
        TNQ_FreeAlarmMismatchMem(mismatch);
        ComponentTest::TearDown();
    }

    GfdiLinkAlarm alarm{};
    TNQ_ALARM_MISMATCH_S mismatch{};
    GfdiIfInfo ifInfo{};
};

constexpr auto kTunnelFixed =
    "00000000 00000009 00000007 00000003 00000000 0a000002 00 05 0000 00000000 00000002"
    " 0000 0011 00000000 00000000";

TEST_F(FaultDecoding, TunnelValuesAreReadLenientlyInIpv4AndExactlyInIpv6) {
    struct Case {
        std::string tlv;
        bool ipv6;
        Result result;
    };
    const std::string fixed6 =
        "00000000 00000009 00000007 00000003 00000000 00*16 00 05 0000 00000000 00000002 0000 0011"
        " 00000000";
    const Case cases[] = {
        {std::string("0009 0030 ") + kTunnelFixed, false, TNQ_OK},
        {std::string("0009 0032 ") + kTunnelFixed + " eeee", false, TNQ_OK},
        {"0009 002f " + std::string(kTunnelFixed).substr(0, std::string(kTunnelFixed).size() - 2), false, TNQ_ERR},
        {"000a 0038 " + fixed6, true, TNQ_OK},
        {"000a 003a " + fixed6 + " eeee", true, TNQ_ERR},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.tlv);
        const HexTlv tlv(each.tlv);
        if (each.ipv6) {
            GfdiTunnelIpv6Record record{};
            EXPECT_EQ(TNQ_DecTlvGfdTunnelV6(tlv.Get(), record, alarm, &mismatch, &ifInfo, ctx), each.result);
        } else {
            GfdiTunnelRecord record{};
            EXPECT_EQ(TNQ_DecTlvGfdTunnel(tlv.Get(), record, alarm, &mismatch, &ifInfo, ctx), each.result);
            if (each.result == TNQ_OK) {
                EXPECT_EQ(record.value.FTID, 7u);
                EXPECT_EQ(record.value.State, 2u);
                EXPECT_EQ(record.value.OamServiceType, 0) << "not taken from an answer";
            }
        }
    }
}

TEST_F(FaultDecoding, AShortTeLspValueReadsAsZeroPadded) {
    const HexTlv tlv(
        "0008 0028 00000000 00000005 00000007 00000003 00000000 00000000 00000030 01 000000 00000001"
        " 0009 0003");
    GfdiTeLspRecord record{};
    ASSERT_EQ(TNQ_DecTlvGfdTeLsp(tlv.Get(), record, ctx), TNQ_OK);
    EXPECT_EQ(record.length, 40u);
    EXPECT_EQ(record.value.PrimaryFlag, 1);
    EXPECT_EQ(record.value.TransNum, 9u);
    EXPECT_EQ(record.value.reserved2, 0u);
}

// The mismatch copies of sub-TLVs 26 and 27 follow the link alarm's type, so they need one before them.
TEST_F(FaultDecoding, MismatchCopiesFollowTheLinkAlarmBeforeThem) {
    const auto decode = [&](std::string subTlvs) {
        const size_t length = sizeof(TunnelValue) + Hex(subTlvs).size();
        char head[16];
        snprintf(head, sizeof(head), "0009 %04zx ", length);
        GfdiTunnelRecord record{};
        return TNQ_DecTlvGfdTunnel(HexTlv(head + std::string(kTunnelFixed) + " " + subTlvs).Get(), record, alarm,
                                   &mismatch, &ifInfo, ctx);
    };
    constexpr auto kCv = " 001a 000c 00000001 0a000003 00000004";
    ASSERT_EQ(decode(kCv), TNQ_OK);
    EXPECT_EQ(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Cv], nullptr);

    ASSERT_EQ(decode(std::string("000e 0010 00060020 02 00 0000 00000000 00000000") + kCv), TNQ_OK);
    ASSERT_NE(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Cv], nullptr);
    EXPECT_EQ(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Cv]->alarmType, 0x40000u) << "the first of the bits in order";
    EXPECT_EQ(alarm.AlarmType, 0x60000u) << "RDI is cleared where it is not enabled";

    ASSERT_EQ(decode("0018 000c 00000001 00000002 00000003  0018 000c 00000009 00000002 00000003"
                     "  001e 0004 00000015  0020 0008 00000031 00000000  0063 0000"),
              TNQ_OK);
    ASSERT_NE(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Bdi], nullptr);
    EXPECT_EQ(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Bdi]->ttsiType, 9u) << "the second replaces the first";
    EXPECT_EQ(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Bdi]->alarmType, 0x200000u);
    EXPECT_EQ(ifInfo.ifIndex, 0x15u);
    EXPECT_EQ(ifInfo.tpOamXcIndex, 0x31u);
}

TEST_F(FaultDecoding, AlarmTypesGoByPriority) {
    EXPECT_EQ(TNQ_GetAlarmTypeFromBitAlarm(0x40002, 0), 0x40000u);
    EXPECT_EQ(TNQ_GetAlarmTypeFromBitAlarm(0x6, 0), 0x2u);
    EXPECT_EQ(TNQ_GetAlarmTypeFromBitAlarm(0x1, 7), 7u);
}

TEST_F(FaultDecoding, CrcRecordsAndRingDirections) {
    GfdiCrcRecord crc{};
    std::span<CrcRecord> list;
    const HexTlv crcTlv("000f 001d 00000000 00000015 00000064  0a000001 01 02 03 04  0a000002 05 06 07 08  ee");
    ASSERT_EQ(TNQ_DecTlvGfdCrcGfdNotify(crcTlv.Get(), crc, list, ctx), TNQ_OK);
    ASSERT_EQ(list.size(), 2u) << "the byte left over is no record";
    EXPECT_EQ(list[1].LsrId, 0x0a000002u);
    EXPECT_EQ(list[1].CrcerrType, 8);
    EXPECT_EQ(crc.InLabel, 100u);
    TNQ_Delete(list.data());

    GfdiRingRecord ring{};
    const HexTlv ringTlv("0011 001c 00000000 00000004 05 000000 00000000 00000001 00000000 00000000");
    ASSERT_EQ(TNQ_DecTlvGfdRingNotify(ringTlv.Get(), ring, alarm, &mismatch, ctx), TNQ_OK);
    EXPECT_EQ(ring.Direction, 2) << "any byte but 0 is west";
}

TEST_F(FaultDecoding, AStaticLspAnswerIsAsLongAsItsSubTlvs) {
    const HexTlv tlv(
        "0005 004c 00000000 00000007 00*32  000e 0010 00020000 02 01 0000 00000000 00000000"
        "  0018 000c 00000001 00000002 00000003");
    GfdiSlspRecord record{};
    ASSERT_EQ(TNQ_DecTlvGfdSlsp(tlv.Get(), record, alarm, &mismatch, &ifInfo, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CheckMsgGfdiEgressOamSlspSubsAck(record, alarm, mismatch, ctx), TNQ_OK);
    record.length = 60;
    EXPECT_EQ(TNQ_CheckMsgGfdiEgressOamSlspSubsAck(record, alarm, mismatch, ctx), TNQ_ERR);
}

TEST_F(FaultDecoding, ABatchAnswerNeedsOneSmoothCodeThatEndsIt) {
    uint32_t code = 99;
    EXPECT_EQ(TNQ_DecMsgBfdSmoothBeginAck(Hex("000c 80 07 00000000 00000001"), code, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_DecMsgBfdSmoothBeginAck(Hex("0010 80 07 00000000 00000001  0019 0000"), code, ctx), TNQ_OK);
    EXPECT_EQ(code, 0u);
    code = 99;
    EXPECT_EQ(TNQ_DecMsgBfdSmoothEndAck(Hex("0014 80 09 00000000 00000001  0019 0004 00000005"), code, ctx), TNQ_OK);
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(TNQ_DecMsgBfdSmoothEndAck(Hex("0018 80 09 00000000 00000001  0019 0004 00000005 00000000"), code, ctx),
              TNQ_ERR);
    EXPECT_EQ(TNQ_DecMsgBfdSmoothEndAck(Hex("0014 80 09 00000000 00000001  0063 0004 00000006"), code, ctx), TNQ_OK);
    EXPECT_EQ(code, 5u) << "another TLV leaves the code";
}

// The answer names the session only by the fields that the handlers compare.
TEST_F(FaultDecoding, ACrcAnswerKeepsNoNextHopOrInterfaces) {
    TNQ_BFD_ANSWER_S answer{};
    const HexTlv tlv(
        "0024 003c 00000000 00000005 00000007 00000003 00000000 00000000 00000030 00000020 00000001"
        " 00000002 0a000001 01 00 0000 0a000009 00000011 00000012");
    ASSERT_EQ(TNQ_DecTlvCrcBfdAddAck(tlv.Get(), answer, ctx), TNQ_OK);
    EXPECT_EQ(answer.crc.SendXCID, 0x30u);
    EXPECT_EQ(answer.crc.OldSendXCID, 0x20u);
    EXPECT_EQ(answer.crc.NextHop, 0u);
    EXPECT_EQ(answer.crc.InIfIndex, 0u);
    EXPECT_EQ(answer.crc.OutIfIndex, 0u);
    EXPECT_EQ(answer.crc.PrimaryFlag, 0);
}

}  // namespace
