// The features of the demonstration beside its RSVP-TE LSPs: one object or two of each, set up through the
// peers that ask for them, each shown by its display, and released again.
#pragma once

#include "sim/router/router.h"

namespace sim {

class DemoFeatures {
public:
    explicit DemoFeatures(Router& router) : router_(router) {}

    // What the boards must have before the component starts on them.
    void BeforeStart();
    // The peers that only the features need, before the board is asked for anything.
    void StartPeers();
    // Each says what it set up, or why it could not.
    std::vector<std::string> SetUp();
    // A line a display: its class and the records that paging it to its end gave. The black box holds what
    // the board itself sent and received: a new master shows its own.
    struct Shown {
        std::string line;
        size_t records = 0;
        bool boardsOwn = false;
    };
    std::vector<Shown> Displays();
    // What the features show once a failover is over.
    std::string AfterFailover();
    void Release();

    // How often the component has asked the BFD agent and GTPOAM to add a session, and to delete one, outside
    // their batch updates, and how many messages each agent had received then.
    struct SessionRequests {
        size_t adds = 0;
        size_t deletes = 0;
        size_t bfdiSeen = 0;
        size_t gtpoamiSeen = 0;
    };
    SessionRequests SessionsAsked() const;
    // The sessions asked for since then, and why the agents hold them as they did.
    std::string AskedForSince(const SessionRequests& before) const;
    // What is left of the features at the peers once they are released: none of it, when all is well.
    std::vector<std::string> Remains() const;

private:
    std::string SetUpStaticLsps();
    std::string SetUpRing();
    std::string SetUpSegmentRouting();
    std::string SetUpP2mp();
    std::string SetUpGmpls();
    std::string SetUpGroup();
    std::string SetUpCrc();
    std::string SetUpRouteCost();
    std::string SetUpSelfPing();
    std::string SelfPingStatus() const;

    Router& router_;
    std::vector<Tunnel> tunnels_;
    std::vector<Lsp> lsps_;
    std::vector<GmplsLsp> gmplsLsps_;
    std::vector<TNQ_LSP_KEY_S> srLsps_;
    Lsp crcLsp_;
};

}  // namespace sim
