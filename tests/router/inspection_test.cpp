// Inspection on a working router: the operator asks for the help, pages through the tunnels that TEM
// added, looks at one LSP and its in-segment as RSVP set them up, and pages through the branches of a
// P2MP LSP when a response holds little more than one of them.
#include <set>
#include <string>

#include "tests/support/router_test.h"
#include "tnq/wire/display_classes.h"
#include "zok/qob_wire.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::SizeIs;

using Lines = std::vector<std::string>;

Condition Address(Ipv4Addr address) { return {qob::kInspectAddress, be32{address}}; }
Condition Integer(uint32_t value) { return {qob::kInspectInteger, be32{value}}; }

Atom Inspect(uint32_t row, std::vector<Condition> parameters = {}, uint32_t pageLines = 100) {
    parameters.insert(parameters.begin(), Condition{qob::kInspectRow, be32{row}});
    return Atom::Query(CLASSID_DIMDYN_MPLSINSPECT, std::move(parameters), pageLines);
}

// The value of the first field of the line that begins with the label; the second of that line after `::`.
uint32_t Field(const Lines& lines, const std::string& label, bool second = false) {
    for (const std::string& line : lines) {
        if (!line.starts_with(label + " ")) continue;
        const size_t at = second ? line.find("0x", line.find("0x") + 2) : line.find("0x");
        return std::stoul(line.substr(at + 2), nullptr, 16);
    }
    throw std::runtime_error("no field " + label);
}

// The lines of every page, and the dumps among them, each a list of lines from its separator on.
struct Shown {
    size_t pages = 0;
    Lines lines;
    std::vector<Lines> dumps;
};

// The pages that the configuration peer was given, as lines and dumps.
Shown ShownBy(const std::vector<ConfigAnswer>& pages) {
    Shown shown;
    for (const ConfigAnswer& page : pages) {
        ++shown.pages;
        for (const Payload& record : page.records) {
            std::string line(record.begin(), record.end());
            if (line.starts_with("-----")) shown.dumps.emplace_back();
            if (!shown.dumps.empty()) shown.dumps.back().push_back(line);
            shown.lines.push_back(std::move(line));
        }
    }
    return shown;
}

class Inspection : public WorkingRouterTest {
protected:
    Inspection() {
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            const Tunnel tunnel = tem.Add(P2pTunnel(n));
            ftIds.push_back(tunnel.ftId);
            rsvp.Connect(Ingress(n));
            tem.Update(tunnel.Up());
        }
        for (uint32_t n = 1; n <= 3; ++n) transits.push_back(rsvp.Connect(Transit(n)));
        Settle();
    }

    Shown Show(const Atom& query) { return ShownBy(config.Pages(query)); }

    static constexpr uint32_t kTunnels = 12;
    std::vector<uint32_t> ftIds;
    std::vector<Lsp> transits;
};

// A page ends once it has its lines, and the next begins at the row after; or when the response has no room
// for a row, which then begins the next page.
TEST_F(Inspection, HelpResumesAtTheNextRow) {
    struct Case {
        uint32_t pageLines;
        size_t responseRoom;
        size_t pages;
    };
    for (const Case& each : {Case{7, qob::kMaxMsgLen, 7}, Case{100, 1000, 6}}) {
        firstBoard.Platform().Service<zok::ConfigFramework>().responseRoom = each.responseRoom;
        const Shown shown = Show(Inspect(0, {}, each.pageLines));
        EXPECT_EQ(shown.pages, each.pages) << each.responseRoom;
        ASSERT_THAT(shown.lines, SizeIs(46)) << each.responseRoom;
        for (uint32_t row = 1; row < 46; ++row) {
            EXPECT_EQ(std::stoul(shown.lines[row]), row) << shown.lines[row];
        }
    }
}

TEST_F(Inspection, TheP2pTunnelRowPagesThroughEveryTunnelOfTem) {
    for (uint32_t pageLines : {1u, 47u, 100u}) {
        const Shown shown = Show(Inspect(2, {}, pageLines));
        std::vector<uint32_t> shownFtIds;
        for (const Lines& dump : shown.dumps) {
            EXPECT_EQ(Field(dump, "TnnlType"), 1u);
            EXPECT_EQ(Field(dump, "TunnelStatusChg", true), Raw(TunnelState::Up)) << "as TEM made it";
            shownFtIds.push_back(Field(dump, "StId", true));
        }
        EXPECT_EQ(std::set(shownFtIds.begin(), shownFtIds.end()), std::set(ftIds.begin(), ftIds.end())) << pageLines;
        EXPECT_THAT(shownFtIds, SizeIs(kTunnels)) << "each once";
        // A dump has 47 lines, and a page ends after the tunnel whose line filled it.
        EXPECT_EQ(shown.pages, pageLines == 100 ? kTunnels / 3 : kTunnels) << pageLines;
    }
}

TEST_F(Inspection, AnLspAndItsInSegmentAsRsvpSetThemUp) {
    const Lsp transit = rsvp.Current(transits[1]);
    const TNQ_LSP_KEY_S& key = transit.key;
    const std::vector<Condition> lspKey{Address(key.ipv4.extTunnelId), Address(key.ipv4.egress),
                                        Integer(key.tunnelId),         Integer(key.lspId),
                                        Integer(key.ipv4.sender),      Integer(key.ipv4.rsvpXcIndex)};
    const Shown lsp = Show(Inspect(13, lspKey));
    ASSERT_THAT(lsp.dumps, SizeIs(1));
    EXPECT_EQ(Field(lsp.lines, "InLabel"), transit.inLabel);
    EXPECT_EQ(Field(lsp.lines, "InLabel", true), transit.inIfIndex);
    EXPECT_EQ(Field(lsp.lines, "LsrRole"), Raw(NodeRole::Transit));

    const Shown inSegment = Show(Inspect(35, lspKey));
    ASSERT_THAT(inSegment.dumps, SizeIs(1));
    EXPECT_EQ(Field(inSegment.lines, "InLabel"), transit.inLabel);
    EXPECT_EQ(Field(inSegment.lines, "PrevHopAddr"), transit.prevHop);
    const Shown outSegment = Show(Inspect(36, lspKey));
    EXPECT_EQ(Field(outSegment.lines, "OutLabel"), transit.outLabel);

    const Shown all = Show(Inspect(35));
    EXPECT_THAT(all.dumps, SizeIs(transits.size())) << "the in-segments of every P2P LSP; ingress LSPs have none";
}

// ---- The segments of a P2MP LSP ----

// A P2MP LSP that passes here with branches out of five interfaces, and a response that holds one
// out-segment dump and part of another, so that every page stops inside the LSP's out-segments.
class P2mpSegmentInspection : public WorkingRouterTest {
protected:
    P2mpSegmentInspection() {
        for (uint32_t b = 1; b <= 5; ++b) branches.push_back(P2mpBranch(1, b));
        rsvp.AskToConnect(branches);
        Settle();
    }

    // The out-interfaces of the whole out-segment dumps, in the order shown.
    static std::vector<uint32_t> OutIfIndexes(const std::vector<ConfigAnswer>& pages) {
        std::vector<uint32_t> shown;
        for (const Lines& dump : ShownBy(pages).dumps) {
            if (dump.back().starts_with("softPreemptFlag ")) shown.push_back(Field(dump, "OutLabel", true));
        }
        return shown;
    }

    // A dump has 15 lines of at most 81 characters and a record head.
    void RoomForADumpAndAHalf() {
        firstBoard.Platform().Service<zok::ConfigFramework>().responseRoom = 256 + 40 + 22 * 90;
    }

    ConfigAnswer Ask(const Atom& query, Payload resume = {}) {
        std::optional<ConfigAnswer> answer = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, std::move(resume)});
        if (!answer) throw std::runtime_error("a query was not answered");
        return *answer;
    }

    // The pages of the query, or as many as would show every branch twice: a walk that does not keep its
    // place inside the LSP starts it over on every page, with a new line counter each time.
    std::vector<ConfigAnswer> Pages(const Atom& query) {
        std::vector<ConfigAnswer> pages{Ask(query)};
        while (pages.back().more && pages.size() < 2 * branches.size()) {
            pages.push_back(Ask(query, pages.back().cursor));
        }
        return pages;
    }

    std::vector<Lsp> branches;
};

TEST_F(P2mpSegmentInspection, AnOutSegmentWalkResumesAtTheSegmentItStoppedAt) {
    std::vector<uint32_t> connected;
    for (const Lsp& branch : branches) {
        ASSERT_EQ(rsvp.Current(branch).code, AnswerCode::Success);
        connected.push_back(branch.outIfIndex);
    }
    const std::vector<ConfigAnswer> whole = config.Pages(Inspect(38));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(OutIfIndexes(whole), connected) << "every branch, in key order";

    RoomForADumpAndAHalf();
    const std::vector<ConfigAnswer> paged = Pages(Inspect(38));
    EXPECT_EQ(paged.size(), branches.size()) << "a branch a page";
    EXPECT_EQ(OutIfIndexes(paged), connected) << "each once: a page begins at the branch the last one cut";
}

TEST_F(P2mpSegmentInspection, AQueryAfterAnAbandonedOneStartsAtTheFirstSegment) {
    RoomForADumpAndAHalf();
    const ConfigAnswer first = Ask(Inspect(38));
    ASSERT_TRUE(first.more);
    const ConfigAnswer second = Ask(Inspect(38), first.cursor);
    ASSERT_TRUE(second.more);
    EXPECT_THAT(OutIfIndexes({second}), ElementsAre(branches[1].outIfIndex));

    const ConfigAnswer fresh = Ask(Inspect(38));
    EXPECT_THAT(OutIfIndexes({fresh}), ElementsAre(branches[0].outIfIndex)) << "not the third, where the last stopped";
    EXPECT_THAT(OutIfIndexes({Ask(Inspect(38), fresh.cursor)}), ElementsAre(branches[1].outIfIndex));
}

// ---- Ten thousand tunnels ----

class TenThousandTunnels : public WorkingRouterTest {
protected:
    static constexpr uint32_t kTunnels = 10'000;

    TenThousandTunnels() {
        for (uint32_t n = 1; n <= kTunnels; ++n) tem.AskToAdd(P2pTunnel(n));
        Settle();
    }
};

TEST_F(TenThousandTunnels, TheP2pTunnelRowPagesThroughEveryOneInKeyOrder) {
    std::vector<uint32_t> added;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        ASSERT_EQ(tunnel.code, AnswerCode::Success);
        added.push_back(tunnel.ftId);
    }
    ASSERT_THAT(added, SizeIs(kTunnels));
    const Shown shown = ShownBy(config.Pages(Inspect(2, {}, 1000)));
    std::vector<uint32_t> ftIds;
    for (const Lines& dump : shown.dumps) ftIds.push_back(Field(dump, "StId", true));
    EXPECT_EQ(ftIds, added) << "each once, in the order of TEM's keys";
    // A page ends after the tunnel whose line fills it: the 22nd, of 47 lines each.
    EXPECT_EQ(shown.pages, (kTunnels + 21) / 22);
}

}  // namespace
