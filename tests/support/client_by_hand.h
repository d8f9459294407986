// Lets a test speak for a client in hex, and hear what the component sends it. The simulated client
// itself stays silent for as long as it is not told to register.
#pragma once

#include "tests/support/router_test.h"

class ClientByHand {
public:
    using Messages = std::vector<std::string>;

    ClientByHand(sim::Router& router, cfgi::CompType type, sim::Peer& peer) : router_(router), peer_(peer) {
        router.bus.observers.push_back([heard = heard_, id = peer.id](const sim::Envelope& message) {
            if (message.to == id && message.interface == Interface::Tnqi) heard->push_back(HexText(message.data));
        });
        router.Join(type, peer);
    }

    // The component's result. What it sends in return is then to be had from Heard().
    int32_t Say(const sim::Payload& data) {
        const int32_t result = router_.Master().Deliver({peer_.id, sim::kTnqPid, Interface::Tnqi, data});
        router_.Settle();
        return result;
    }
    int32_t Say(const std::string& hex) { return Say(Hex(hex)); }

    // The messages since this was last asked.
    Messages Heard() {
        router_.Settle();
        return std::exchange(*heard_, {});
    }

    Messages Ask(const std::string& hex) {
        Say(hex);
        return Heard();
    }

    // Registers and goes through a smoothing without data. The component's next control message has number 2.
    void Register() {
        Say("000c 00 02 00000001 00000000");
        Say("000c 80 0b 00000001 00000000");
        Say("000c 00 0d 00000002 00000000");
        Say("0014 00 0e 00000003 00000000 00000000 00000001");
        EXPECT_EQ(Heard().size(), 4U);
    }

private:
    sim::Router& router_;
    sim::Peer& peer_;
    std::shared_ptr<Messages> heard_ = std::make_shared<Messages>();
};

// `EXPECT_EQ(client.Heard(), InHex({"000c 80 0d ...", "..."}))`.
inline ClientByHand::Messages InHex(std::initializer_list<std::string> messages) {
    ClientByHand::Messages texts;
    for (const std::string& message : messages) texts.push_back(HexText(std::string_view(message)));
    return texts;
}
