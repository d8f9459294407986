// A TE link whose CRC errors act on the LSPs that come in by it, for the tests of CRC awareness.
#pragma once

#include "tests/support/router_test.h"

inline constexpr uint32_t kCrcLink = 21;

// The LSP comes in by the CRC link and supports CRC checking (sub-TLV 82).
inline sim::Lsp OnCrcLink(sim::Lsp lsp) {
    lsp.inIfIndex = kCrcLink;
    lsp.moreTlvs = Hex("0052 0004 01 000000");
    return lsp;
}

// The interface manager and the BFD agent are in service, BFD is on (stored too, so that a standby that starts
// later restores it), and the CRC link has the threshold given.
inline void StartCrcChecking(sim::Router& router, uint8_t coefficient, uint8_t power) {
    router.StartIfm();
    router.Join(cfgi::kGfd, router.bfdAgent);
    router.Settle();
    router.bfdAgent.SendInfoComplete();
    const cfgi::GlobalBfdRecord bfdOn{.GlobalBfdEnable = 1};
    router.config.Store(bfdOn);
    router.config.Update({sim::Atom::Of(bfdOn, QOB_OP_ADD)});
    router.config.ChangeTeLink(kCrcLink, QOB_OP_ADD, coefficient, power);
    router.Settle();
}
