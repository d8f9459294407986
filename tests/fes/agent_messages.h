// What a forwarding agent sends, written out by hand.
#pragma once

#include "tests/support/hex.h"
#include "tnq/wire.h"

namespace agent_messages {

// A message of the given type whose length is that of its TLVs.
inline std::vector<uint8_t> Message(uint8_t type, const std::string& tlvs = "") {
    auto message = Hex("0000 00 00 00000005 000a 0000 00000005 " + tlvs);
    Store<be16>(message, 0, static_cast<uint16_t>(message.size()));
    message[3] = type;
    return message;
}

inline std::string Subscription(const std::string& table) { return " 00000003 00*8 " + table + " 0000 00000000 "; }

inline const std::string kOverrun =
    "0023 0020  0002 0014 00000003 00000000 00000031 00000021 03000000  0001 0004 00000000 ";
inline const std::string kInService = "0025 0004 00000000";

// One sound message of every type that an agent sends.
inline const std::vector<std::vector<uint8_t>> kSoundMessages = {
    Message(1, "0001 0004 000a 0000"),
    Message(2, "0004 0014" + Subscription("000a")),
    Message(3, "0004 0014" + Subscription("000a")),
    Message(5, "0002 0014 000a 0000 00000003 00*8 00000003"),
    Message(12, "0001 0004 000a 0000"),
    Message(13, "0001 0004 000a 0000"),
    Message(14, "0019 0008 00000009 000e 0000"),
    Message(17, "0019 0008 00000009 0011 0000"),
    Message(18, "0012 0010 00000003 00*8 000a 0000"),
    Message(19, "0012 0010 00000003 00*8 000a 0000"),
    Message(22, "0018 0008 00000009 0006 0000"),
    Message(35, kInService),
    Message(40, kOverrun),
    Message(41),
    Message(42),
    Message(43),
    Message(44),
    Message(51),
};

}  // namespace agent_messages
