// What the tests of the client interface's decoders and writers share.
#pragma once

#include "client/decode.h"
#include "client/encode.h"
#include "tests/support/component_test.h"

// Tunnel 7 from 1.1.1.1 to 3.3.3.3, and its LSP 5, as values and in hex.
inline TNQ_TUNNEL_KEY_S TunnelKey(TunnelKeyType type = TunnelKeyType::P2p) {
    return MakeTunnelKey(type, 0x03030303, 7, 0x01010101);
}
inline TNQ_LSP_KEY_S LspKey(LspKeyType type = LspKeyType::P2p) {
    return MakeLspKey(type, 7, 5, {0x03030303, 0x01010101, 0x02020202, type == LspKeyType::P2mp ? 0U : 9U});
}
inline constexpr Ipv6Ends kIpv6Ends{{0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                    {0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}};

inline const std::string kSession = " 000c 03030303 0000 0007 01010101 ";  // these four lack the TLV's type
inline const std::string kIpv6Session = " 0024 2001 00*13 01 2001 00*13 03 0007 0000 ";
inline const std::string kLspKey = " 0014 03030303 0005 0007 01010101 02020202 00000009 ";
inline const std::string kP2mpLspKey = " 0010 03030303 0005 0007 01010101 02020202 ";

class CodecTest : public ComponentTest {
protected:
    // The TLV that a text spells, header included. It is valid to the end of the test.
    Tlv TlvOf(const std::string& hex) {
        TlvReader reader(texts_.emplace_back(Hex(hex)));
        const Tlv tlv = reader.Next().value();
        EXPECT_TRUE(reader.AtEnd()) << hex;
        return tlv;
    }

    // A TLV of the given type around a value of any length.
    Tlv TlvOf(uint16_t type, const std::string& value) { return {type, texts_.emplace_back(Hex(value))}; }

    static std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

    // The texts in the last-error ring, oldest first.
    std::vector<std::string> LastErrors() const {
        std::vector<std::string> texts;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) texts.emplace_back(error.text.c_str());
        }
        return texts;
    }

    std::string LastErrorText() const { return LastErrors().empty() ? "" : LastErrors().back(); }

private:
    std::deque<std::vector<uint8_t>> texts_;
};
