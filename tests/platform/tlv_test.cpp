/*
 * Short hex strings drive a reader and a writer of TLVs, which are a 16-bit type and a 16-bit
 * length in front of a value. The reader cases show that a bad length ends the walk without
 * reaching for bytes outside the value or the parent. The writer cases share WriteNested(), whose
 * 16 bytes are compared in a roomy buffer and then squeezed into shorter ones.
 */
#include "zok/tlv.h"

#include "tests/support/platform_test.h"

namespace {

struct Pair {
    be16 first;
    be32 second;
};

TEST(TlvReader, HandsOutOnlyWhatLiesInside) {
    const struct {
        const char* bytes;
        size_t tlvs;
        bool atEnd;
    } cases[] = {
        {"", 0, true},
        {"0001 0000  0002 0002 abcd", 2, true},
        {"0001 00", 0, false},                    // a cut header
        {"0001 0000  0002 0003 abcd", 1, false},  // one byte too long
        {"0001 ffff abcd", 0, false},             // far too long
        {"0001 0002 abcd  00", 1, false},         // a stray byte
    };
    for (const auto& c : cases) {
        const auto bytes = Hex(c.bytes);
        TlvReader reader(bytes);
        size_t tlvs = 0;
        while (reader.Next()) ++tlvs;
        EXPECT_EQ(tlvs, c.tlvs) << c.bytes;
        EXPECT_EQ(reader.AtEnd(), c.atEnd) << c.bytes;
    }
}

TEST(TlvReader, ConfinesSubTlvsToTheirParent) {
    // The inner TLV claims 4 bytes while its parent has 2 left. The 0003 0000 behind the parent
    // would fill the gap, so Next() has to stop at the parent's end.
    const auto bytes = Hex("0001 0008 aaaa 0002 0004 bbbb  0003 0000");
    const Tlv parent = *TlvReader(bytes).Next();
    EXPECT_FALSE(parent.SubTlvs(2).Next());

    TlvReader behindTooLongFixedPart = parent.SubTlvs(9);
    EXPECT_FALSE(behindTooLongFixedPart.Next());
    EXPECT_FALSE(behindTooLongFixedPart.AtEnd());
}

TEST(TlvReader, PadsAShortValueWithZerosNotWithItsNeighbour) {
    const auto bytes = Hex("0001 0003 1234 56  ffff ffff");
    const Tlv tlv = *TlvReader(bytes).Next();
    EXPECT_FALSE(tlv.Holds<Pair>());
    EXPECT_EQ(tlv.As<Pair>().first, 0x1234);
    // One value byte is left for this field: 56 is filled up to 56000000, not 56ffffff.
    EXPECT_EQ(tlv.As<Pair>().second, 0x56000000u);
    EXPECT_EQ(tlv.As<be32>(4), 0u);
}

// The outer length is filled in when outer goes out of scope: 6 bytes of Pair and 6 of the inner
// TLV make 12, and the head brings the total to 16.
void WriteNested(TlvWriter& out) {
    auto outer = out.Open(1);
    out.Add<Pair>().second = 0x01020304;
    out.AddTlv<be16>(2, 0xabcd);
}

TEST(TlvWriter, ZeroesWhatItHandsOutAndClosesNestedLengths) {
    auto buffer = Hex("ee*16");
    TlvWriter out(buffer);
    WriteNested(out);
    EXPECT_EQ(HexText(out.Written()), HexText("0001 000c 0000 01020304 0002 0002 abcd"));
}

TEST(TlvWriter, StaysInsideAShortBufferAndCountsWhatWasNeeded) {
    for (size_t room = 0; room < 16; ++room) {
        auto buffer = Hex("ee*16");
        TlvWriter out(Buffer(buffer).first(room));
        WriteNested(out);
        EXPECT_TRUE(out.Overflowed());
        EXPECT_EQ(out.Length(), 16u);
        EXPECT_THAT(std::vector(buffer.begin() + room, buffer.end()), testing::Each(0xee));
    }
}

TEST(TlvWriter, RewindTakesBackAnOverflowOfTheBufferOrOfALengthField) {
    // In 100 bytes the zeros overrun the buffer. In 100'000 they fit, but 65536 is one more than a
    // 16-bit length can hold.
    for (size_t room : {100, 100'000}) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        out.Add<be16>(7);
        {
            auto tlv = out.Open(1);
            out.AddZeros(65536);
        }
        EXPECT_TRUE(out.Overflowed());
        out.Rewind(2);
        EXPECT_EQ(HexText(out.Written()), "0007");
    }
}

}  // namespace
