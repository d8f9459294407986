// A master whose store is filled by hand, and a server that is played by hand in literal bytes.
#pragma once

#include "tests/store/lsp_store_test.h"

class ServerFixture : public LspStoreTest {
protected:
    static constexpr sim::Id kServerPid = 0x999;

    ServerFixture(cfgi::CompType type, Interface interface) : server(bus, kServerPid, "server", interface) {
        TNQ_DestroyZobanResPool(ctx);
        StartMaster();
        Join(type, server);
        Settle();
    }

    void Tell(Bytes message) {
        server.Send({message.begin(), message.end()});
        Settle();
    }
    void Tell(std::string_view hex) { Tell(Hex(hex)); }

    // HexText without its line breaks, so that a part of a message can be sought in the whole.
    static std::string Line(Bytes bytes) {
        std::string text = HexText(bytes);
        std::ranges::replace(text, '\n', ' ');
        return text;
    }
    static std::string Line(std::string_view hex) { return Line(Hex(hex)); }

    // What has come since this was last asked.
    std::vector<std::string> Heard() {
        Settle();
        std::vector<std::string> heard;
        for (const sim::Envelope& message : std::exchange(server.received, {})) heard.push_back(Line(message.data));
        return heard;
    }

    static std::vector<std::string> Messages(std::vector<std::string> hex) {
        for (std::string& message : hex) message = Line(message);
        return hex;
    }

    std::string LastErrorText() const {
        std::string text;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) text = error.text.c_str();
        }
        return text;
    }

    sim::Probe server;
};
