// The displays of tunnels and LSPs as an operator pages through them on a working router: every object
// once, in the order of its tree, with what TEM and RSVP set up.
#include <random>
#include <set>

#include "store/lsp_lookup.h"
#include "tests/support/component_test.h"
#include "tnq/log.h"
#include "tnq/state/memory.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using testing::IsEmpty;

// A cross-connect index as a MIB walk names it: decimal text.
Condition XcIndexText(uint32_t index) {
    Condition condition(1, uint8_t{0});
    const std::string text = std::to_string(index);
    condition.value.assign(text.begin(), text.end());
    condition.value.push_back(0);
    return condition;
}

class Displays : public WorkingRouterTest {
protected:
    Displays() {
        for (uint32_t n = 1; n <= 5; ++n) {
            const Tunnel tunnel = tem.Add(P2pTunnel(n));
            ftIds.insert(tunnel.ftId);
            rsvp.Connect(Ingress(n));
            tem.Update(tunnel.Up());
        }
        for (uint32_t n = 1; n <= 6; ++n) rsvp.Connect(Transit(n));
        for (uint32_t n = 1; n <= 4; ++n) rsvp.Connect(Egress(n));
        Settle();
    }

    // The words at `offset` of every record of every page, and whether no page but the last fell short.
    std::vector<uint32_t> Column(uint32_t classId, uint32_t queryNum, size_t offset, size_t size) {
        std::vector<uint32_t> column;
        const std::vector<ConfigAnswer> pages = config.Pages(Atom::Query(classId, {}, queryNum));
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i + 1 < pages.size()) {
                EXPECT_EQ(pages[i].records.size(), queryNum) << "page " << i;
            }
            for (const Payload& record : pages[i].records) {
                EXPECT_EQ(record.size(), size);
                column.push_back(Load<be32>(record, offset));
            }
        }
        return column;
    }

    // The records of all pages, and whether any page but the last fell short.
    std::pair<std::vector<Payload>, bool> Listing(const Atom& query) {
        std::vector<Payload> records;
        bool shortPage = false;
        const std::vector<ConfigAnswer> pages = config.Pages(query);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i + 1 < pages.size() && pages[i].records.size() < query.queryNum) shortPage = true;
            records.insert(records.end(), pages[i].records.begin(), pages[i].records.end());
        }
        return {records, shortPage};
    }

    // P2MP LSPs that RSVP connected, with their branches and leaves, and TE links that the configuration
    // enabled, neither in key order; the LSPs' keys.
    std::vector<TNQ_LSP_KEY_S> AddP2mpLspsAndTeLinks() {
        for (ForwardingEngine* each : {&engine, &secondEngine}) {
            each->subscriptions.push_back(FESI_TABLE_P2MP);
            each->Restart();
        }
        std::vector<TNQ_LSP_KEY_S> p2mpKeys;
        for (uint32_t n : {9, 3, 12, 5, 7, 1, 10, 4, 11}) {
            const std::vector<Lsp> branches{P2mpBranch(n, 1), P2mpBranch(n, 2)};
            rsvp.AskToConnect(branches);
            Settle();
            rsvp.UpdateLeaves(branches[0], {P2mpLeaf(n, 1), P2mpLeaf(n, 2), P2mpLocalLeaf(n)});
            p2mpKeys.push_back(branches[0].key);
        }
        for (uint32_t ifIndex : {0x205, 0x201, 0x20a, 0x203, 0x208, 0x202, 0x209, 0x204}) {
            config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        }
        Settle();
        return p2mpKeys;
    }

    std::optional<ConfigAnswer> Page(uint32_t classId, uint32_t queryNum, Payload cursor) {
        return config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, {}, queryNum)}, std::move(cursor)});
    }

    std::set<uint32_t> ftIds;
};

// Every class that lists pages through the same records whatever the size of its pages: each object once, in
// order, and no page short before the last unless the class ends its pages early.
TEST_F(Displays, EveryListingShowsTheSameRecordsInPagesOfAnySize) {
    const struct {
        const char* name;
        uint32_t classId;
        std::vector<Condition> conditions;
        bool shortPages;  // the class ends a page early by design
    } kClasses[] = {
        {"tnq tunnels", CLASSID_DIMDYN_TNQTUNNELINFO, {}, false},
        {"te tunnels", CLASSID_DIMDYN_TETUNNELINFO, {}, true},
        {"tnq lsps", CLASSID_DIMDYN_TNQLSPINFO, {}, false},
        {"tnq lsps of a tunnel id", CLASSID_DIMDYN_TNQLSPINFO, {{3, be32{2}}}, false},
        {"te lsps", CLASSID_DIMDYN_TELSPINFO, {}, false},
        {"te lsps single", CLASSID_DIMDYN_TESHWLSPSINGL, {}, false},
        {"black box engine records", CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{4}}}, false},
        {"tunnel agent logs", CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{3}}}, true},
    };
    for (const auto& [name, classId, conditions, shortPages] : kClasses) {
        const auto [whole, wholeShort] = Listing(Atom::Query(classId, conditions, 100));
        EXPECT_GT(whole.size(), 2u) << name << " has pages to turn";
        for (uint32_t queryNum : {1u, 7u}) {
            const auto [paged, pagedShort] = Listing(Atom::Query(classId, conditions, queryNum));
            EXPECT_EQ(paged, whole) << name << " by " << queryNum;
            if (!shortPages) {
                EXPECT_FALSE(pagedShort) << name << " by " << queryNum;
            }
        }
    }
}

// The cross-connect base listing shows the P2MP LSPs that RSVP connected, and the interface listing the TE
// links that the configuration enabled, each once, in key order, and only the last page short.
TEST_F(Displays, TheCrossConnectBaseAndInterfaceListingsShowEveryP2mpLspAndTeLinkOnce) {
    std::vector<TNQ_LSP_KEY_S> p2mpKeys = AddP2mpLspsAndTeLinks();
    std::ranges::sort(p2mpKeys, [](const auto& a, const auto& b) { return TNQ_CompareLspKey(a, b) < 0; });
    std::vector<std::pair<uint32_t, uint32_t>> wantedLsps;  // tunnel id and P2MP id
    for (const TNQ_LSP_KEY_S& key : p2mpKeys) wantedLsps.emplace_back(key.tunnelId, key.ipv4.egress);
    std::vector<uint32_t> wantedLinks;
    for (const auto& [ifIndex, link] : config.TeLinks()) wantedLinks.push_back(ifIndex);

    for (uint32_t queryNum : {1, 7, 100}) {
        const auto [bases, basesShort] = Listing(Atom::Query(CLASSID_DIMDYN_TNQXCBASEINFO, {}, queryNum));
        std::vector<std::pair<uint32_t, uint32_t>> lsps;
        for (const Payload& record : bases) {
            ASSERT_EQ(record.size(), 350u);
            lsps.emplace_back(Load<be16>(record, 0), Load<be32>(record, 264));
        }
        EXPECT_EQ(lsps, wantedLsps) << queryNum;
        EXPECT_FALSE(basesShort) << queryNum;

        const auto [interfaces, interfacesShort] = Listing(Atom::Query(CLASSID_DIMDYN_TETNQINTERFACE, {}, queryNum));
        std::vector<uint32_t> links;
        for (const Payload& record : interfaces) {
            ASSERT_EQ(record.size(), 84u);
            links.push_back(Load<be32>(record, 64));
        }
        EXPECT_EQ(links, wantedLinks) << queryNum;
        EXPECT_FALSE(interfacesShort) << queryNum;
    }
}

TEST_F(Displays, TunnelListingsShowEveryTunnelOnce) {
    for (uint32_t queryNum : {1, 7, 100}) {
        const std::vector<uint32_t> shown = Column(CLASSID_DIMDYN_TNQTUNNELINFO, queryNum, 23, 121);
        EXPECT_EQ(std::set(shown.begin(), shown.end()), ftIds) << queryNum;
        EXPECT_EQ(shown.size(), ftIds.size());
        const std::vector<uint32_t> up = Column(CLASSID_DIMDYN_TETUNNELINFO, queryNum, 16, 78);
        EXPECT_EQ(up, std::vector<uint32_t>(ftIds.size(), 1)) << "all up";
    }
}

TEST_F(Displays, LspListingsShowEveryLspWithItsLabels) {
    std::multiset<uint32_t> inLabels;
    for (const auto& [id, lsp] : rsvp.Lsps()) inLabels.insert(lsp.HasIn() ? rsvp.Current(lsp).inLabel : 0xFFFFFFFF);
    for (uint32_t queryNum : {1, 7, 100}) {
        const std::vector<uint32_t> shown = Column(CLASSID_DIMDYN_TNQLSPINFO, queryNum, 51, 566);
        EXPECT_EQ(std::multiset(shown.begin(), shown.end()), inLabels) << queryNum;
        EXPECT_EQ(Column(CLASSID_DIMDYN_TELSPINFO, queryNum, 16, 83).size(), inLabels.size()) << queryNum;
        EXPECT_EQ(Column(CLASSID_DIMDYN_TESHWLSPSINGL, queryNum, 21, 137).size(), inLabels.size()) << queryNum;
    }
}

// A set-up places its LSP among those that lack a forward segment once all its blocks are made: the pages filtered
// by the invalid in- or out-segment index list the ingress or the egress LSPs, and no transit LSP, also after a
// set-up that failed once it had made the LSP and its out-segment.
TEST_F(Displays, PagesOfLspsWithoutAForwardSegmentListThoseOfTheRoleThatHasNone) {
    constexpr size_t kXcIndexAt = 149;
    constexpr uint8_t kInSegIndexField = 16, kOutSegIndexField = 25;
    const auto shown = [&](uint8_t field) {
        std::set<uint32_t> indexes;
        const Atom query = Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {{field, be32{TNQ_INVALID_INDEX}}}, 100);
        for (const Payload& record : Listing(query).first) indexes.insert(Load<be32>(record, kXcIndexAt));
        return indexes;
    };
    const auto ofRole = [&](NodeRole role) {
        std::set<uint32_t> indexes;
        for (const TNQ_LSP_CB_S& lsp : ContextOf(Master()).lsps.byKey) {
            if (lsp.LsrRole == role) indexes.insert(lsp.LspXcIndex);
        }
        return indexes;
    };
    const auto expectEachRole = [&](const char* when) {
        EXPECT_EQ(shown(kInSegIndexField), ofRole(NodeRole::Ingress)) << when;
        EXPECT_EQ(shown(kOutSegIndexField), ofRole(NodeRole::Egress)) << when;
    };
    ASSERT_EQ(ofRole(NodeRole::Ingress).size(), 5U);
    ASSERT_EQ(ofRole(NodeRole::Egress).size(), 4U);
    expectEachRole("after the set-ups");

    Master().Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::InSegment));
    EXPECT_EQ(rsvp.Connect(Transit(7)).code, AnswerCode::Failed);
    expectEachRole("after a failed set-up");
    EXPECT_EQ(rsvp.Connect(Transit(7)).code, AnswerCode::Success);
    expectEachRole("after its retry");
}

// The LSP display's cursor counts LSPs from the first. A page that follows the last one shown resumes where it
// ended; once LSPs come or go the next page starts where counting puts it.
TEST_F(Displays, AnLspPageAfterAChangeStartsWhereItsPositionNowLies) {
    constexpr size_t kXcIndexAt = 149;
    const auto xcIndexes = [&](const std::vector<Payload>& records) {
        std::vector<uint32_t> indexes;
        for (const Payload& record : records) indexes.push_back(Load<be32>(record, kXcIndexAt));
        return indexes;
    };
    const auto all = [&] { return xcIndexes(Listing(Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {}, 100)).first); };
    const auto page = [&](const Payload& cursor) {
        auto answer = Page(CLASSID_DIMDYN_TNQLSPINFO, 3, cursor);
        EXPECT_TRUE(answer && answer->more);
        return answer.value_or(ConfigAnswer{});
    };
    const std::vector<uint32_t> before = all();
    const ConfigAnswer first = page({});
    const ConfigAnswer second = page(first.cursor);
    EXPECT_EQ(xcIndexes(second.records), std::vector(before.begin() + 3, before.begin() + 6));

    // The first LSP of the tree goes: what the cursor counted moves up by one.
    const TNQ_LSP_KEY_S firstKey = ContextOf(Master()).lsps.byKey.First()->key;
    const auto found = std::ranges::find_if(
        rsvp.Lsps(), [&](const auto& entry) { return TNQ_CompareLspKey(entry.second.key, firstKey) == 0; });
    ASSERT_NE(found, rsvp.Lsps().end());
    const Lsp gone = found->second;
    rsvp.Release(gone);
    Settle();
    const std::vector<uint32_t> after = all();
    ASSERT_EQ(after.size(), before.size() - 1);
    EXPECT_EQ(xcIndexes(page(second.cursor).records), std::vector(after.begin() + 6, after.begin() + 9));

    // And one comes back in its place.
    rsvp.Connect(gone);
    const std::vector<uint32_t> back = all();
    EXPECT_EQ(xcIndexes(page(second.cursor).records), std::vector(back.begin() + 6, back.begin() + 9));
}

// An operator half way through a listing, and a management agent half way through a walk, when the boards
// change roles: the new master goes on from the cursors that the old one gave, and each object is shown once.
TEST_F(Displays, ListingsAndWalksBegunOnTheOldMasterEndOnTheNewOne) {
    StartStandby();
    Settle();
    const struct {
        const char* name;
        Atom query;
        size_t offset;  // of a column that names the object
    } kListings[] = {
        {"tunnels", Atom::Query(CLASSID_DIMDYN_TNQTUNNELINFO, {}, 2), 23},
        {"lsps", Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {}, 4), 149},
        {"mib cross-connects", {CLASSID_DIMDYN_LDPMIBXC, QOB_OP_NEXT, std::nullopt, {XcIndexText(0)}, 4}, 0},
    };
    const auto column = [](const std::vector<Payload>& records, size_t offset) {
        std::vector<std::string> names;
        for (const Payload& record : records) {
            names.emplace_back(reinterpret_cast<const char*>(record.data() + offset), offset == 0 ? 24 : 4);
        }
        return names;
    };
    std::vector<std::vector<Payload>> wholes;
    std::vector<ConfigAnswer> firsts;
    for (const auto& [name, query, offset] : kListings) {
        wholes.push_back(Listing({query.classId, query.opCode, query.record, query.conditions, 100}).first);
        firsts.push_back(config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}}).value());
        ASSERT_TRUE(firsts.back().more) << name;
    }
    Switchover();
    Settle();
    for (size_t i = 0; i < std::size(kListings); ++i) {
        const auto& [name, query, offset] = kListings[i];
        std::vector<Payload> shown = firsts[i].records;
        for (ConfigAnswer page = firsts[i]; page.more;) {
            page = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, page.cursor}).value();
            shown.insert(shown.end(), page.records.begin(), page.records.end());
            ASSERT_LE(shown.size(), wholes[i].size()) << name;
        }
        EXPECT_EQ(column(shown, offset), column(wholes[i], offset)) << name;
    }
}

TEST_F(Displays, BlackBoxShowsTheEngineDownloadsOfEveryLabel) {
    std::string texts;
    for (const ConfigAnswer& page : config.Pages(Atom::Query(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{4}}}, 7))) {
        for (const Payload& record : page.records) texts += reinterpret_cast<const char*>(record.data() + 25);
    }
    for (const auto& [id, lsp] : rsvp.Lsps()) {
        if (!lsp.HasIn()) continue;
        char label[32];
        std::snprintf(label, sizeof(label), "InLabel: %x,", rsvp.Current(lsp).inLabel);
        EXPECT_NE(texts.find(label), std::string::npos) << label;
    }
}

// A response holds only so many of the black box's large pages: the next response goes on with the page that
// did not fit, and none is lost.
TEST_F(Displays, ABlackBoxListingLargerThanAResponseLosesNoRecord) {
    const Atom engineRecords = Atom::Query(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{4}}}, 7);
    const std::vector<Payload> whole = Listing(engineRecords).first;
    ASSERT_GT(whole.size(), 10u);
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    framework.responseRoom = 5 * whole.front().size();
    const auto [paged, shortPage] =
        Listing({engineRecords.classId, QOB_OP_QUERY, std::nullopt, engineRecords.conditions, 1000});
    framework.responseRoom = room;
    EXPECT_TRUE(shortPage) << "the room held fewer pages than were asked for";
    EXPECT_EQ(paged.size(), whole.size());
    EXPECT_TRUE(paged == whole);
}

// So do the LSP listings, over every LSP and filtered, when the records of a large page fill a response.
TEST_F(Displays, AnLspListingLargerThanAResponseLosesNoRecord) {
    const struct {
        const char* name;
        std::vector<Condition> conditions;
        size_t room;  // in records
    } kListings[] = {
        {"every lsp", {}, 5},
        {"the lsps of a tunnel id", {{3, be32{2}}}, 2},
    };
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    for (const auto& [name, conditions, records] : kListings) {
        const std::vector<Payload> whole = Listing(Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, conditions, 100)).first;
        ASSERT_GT(whole.size(), records) << name;
        framework.responseRoom = records * whole.front().size();
        const auto [paged, shortPage] = Listing(Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, conditions, 1000));
        framework.responseRoom = room;
        EXPECT_TRUE(shortPage) << name << ": the room held fewer records than were asked for";
        EXPECT_EQ(paged.size(), whole.size()) << name;
        EXPECT_TRUE(paged == whole) << name;
    }
}

// And so do the other listings that page through tunnels and LSPs: the object whose record did not fit begins
// the next response.
TEST_F(Displays, EveryListingLargerThanAResponseLosesNoRecord) {
    const struct {
        const char* name;
        uint32_t classId;
        std::vector<Condition> conditions;
        size_t room;  // in records, beside what a response keeps free for its cursor
    } kListings[] = {
        {"tnq tunnels", CLASSID_DIMDYN_TNQTUNNELINFO, {}, 2},
        {"te tunnels", CLASSID_DIMDYN_TETUNNELINFO, {}, 2},
        {"te lsps", CLASSID_DIMDYN_TELSPINFO, {}, 3},
        {"te lsps single", CLASSID_DIMDYN_TESHWLSPSINGL, {}, 3},
        {"p2mp cross-connect bases", CLASSID_DIMDYN_TNQXCBASEINFO, {}, 2},
        {"te interfaces", CLASSID_DIMDYN_TETNQINTERFACE, {}, 3},
    };
    AddP2mpLspsAndTeLinks();
    constexpr size_t kKeptForTheCursor = 320;
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    for (const auto& [name, classId, conditions, records] : kListings) {
        const std::vector<Payload> whole = Listing(Atom::Query(classId, conditions, 100)).first;
        ASSERT_GT(whole.size(), records) << name;
        framework.responseRoom = kKeptForTheCursor + records * whole.front().size();
        const auto [paged, shortPage] = Listing(Atom::Query(classId, conditions, 1000));
        framework.responseRoom = room;
        EXPECT_TRUE(shortPage) << name << ": the room held fewer records than were asked for";
        EXPECT_EQ(paged.size(), whole.size()) << name;
        EXPECT_TRUE(paged == whole) << name;
    }
}

// ---- Counts kept for the displays ----

// What the tunnel statistics, the class-type map and the filtered LSP pages take from counts kept as LSPs come,
// change and go, counted again over every LSP of a board as the displays would count them.
struct EveryLspCounts {
    std::array<uint32_t, static_cast<size_t>(NonIngressSlot::Count)> upNonIngress{};
    ClassTypeCells cells{};
    std::array<uint32_t, TNQ_LSP_TYPE_SLOTS> types{};
    decltype(LspTypeCounts::byTunnelIdRun) typeRuns{};

    bool operator==(const EveryLspCounts&) const = default;
};

EveryLspCounts CountEveryLsp(const TNQ_LOCAL_S& ctx) {
    EveryLspCounts counts;
    for (const LspsByKey* tree : {&ctx.lsps.byKey, &ctx.lsps.ipv6ByKey}) {
        for (const TNQ_LSP_CB_S& lsp : *tree) {
            const auto slot = static_cast<size_t>(TNQ_LspTypeSlotOf(lsp.key.type));
            ++counts.types[slot];
            ++counts.typeRuns[slot][lsp.key.tunnelId / TNQ_TUNNEL_ID_RUN];
            const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
            if (lsp.LspState != TNQ_LSP_UP ||
                (lsp.key.type == LspKeyType::BiStatic && (!reverse || reverse->LspState != TNQ_LSP_UP))) {
                continue;
            }
            const bool statics = lsp.key.type == LspKeyType::BiStatic || lsp.key.type == LspKeyType::StaticCr;
            const bool counted = statics || lsp.key.type == LspKeyType::P2p || lsp.key.type == LspKeyType::Ipv6;
            const bool gmpls = lsp.key.type == LspKeyType::Gmpls;
            const bool ipv6 = lsp.key.type == LspKeyType::Ipv6;
            const auto slotOf = [&](NodeRole role) {
                const bool transit = role == NodeRole::Transit;
                if (gmpls) return transit ? NonIngressSlot::GmplsTransit : NonIngressSlot::GmplsEgress;
                if (ipv6) return transit ? NonIngressSlot::Ipv6Transit : NonIngressSlot::Ipv6Egress;
                return transit ? NonIngressSlot::Transit : NonIngressSlot::Egress;
            };
            if ((counted || gmpls) && (lsp.LsrRole == NodeRole::Transit || lsp.LsrRole == NodeRole::Egress)) {
                ++counts.upNonIngress[static_cast<size_t>(slotOf(lsp.LsrRole))];
            }
            const uint8_t priority = lsp.bandwidth.ucLspHoldingPriority;
            if (!(statics || lsp.key.type == LspKeyType::P2p) || priority >= TNQ_HOLDING_PRIORITY_COUNT) continue;
            const size_t total = statics ? kStaticTotal : kRsvpTotal;
            const size_t role = lsp.LsrRole == NodeRole::Ingress   ? 1
                                : lsp.LsrRole == NodeRole::Transit ? 2
                                : lsp.LsrRole == NodeRole::Egress  ? 3
                                                                   : 0;
            if (role == 0) continue;
            for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
                if (!lsp.bandwidth.HasClassType(classType)) continue;
                ++counts.cells[classType][priority][total];
                ++counts.cells[classType][priority][total + role];
            }
        }
    }
    return counts;
}

EveryLspCounts KeptCounts(const TNQ_LOCAL_S& ctx) {
    return {ctx.counts.upNonIngressLsps, ctx.counts.classTypeCells, ctx.lsps.typeCounts.lsps,
            ctx.lsps.typeCounts.byTunnelIdRun};
}

// LSPs come, come up, lose a segment or their out-segment (and become egresses), are given other class types,
// priorities and out-labels, and go, at random, while a standby starts, the boards switch over and the master restarts
// in place: on each board the kept counts are those that a count over every LSP gives.
class DisplayCounts : public WorkingRouterTest {
protected:
    DisplayCounts() : WorkingRouterTest(SoftReset::Supported) {
        for (uint32_t n = 1; n <= 20; ++n) tem.Update(tem.Add(P2pTunnel(n)).Up());
        Settle();
    }

    Lsp Drawn() {
        const uint32_t n = 1 + random() % 60;
        Lsp lsp = random() % 3 == 0   ? Ingress(1 + n % 20, static_cast<uint16_t>(1 + n / 20))
                  : random() % 2 == 0 ? Transit(n)
                                      : Egress(n);
        lsp.classType = static_cast<uint8_t>(random() % TNQ_CLASS_TYPE_COUNT);
        lsp.holdingPriority = static_cast<uint8_t>(random() % (TNQ_HOLDING_PRIORITY_COUNT + 2));
        // A protected LSP's update may lower its out-label, which the segment then takes.
        if (lsp.HasOut() && n % 4 == 0) {
            lsp.detourFlag = TNQ_DETOUR_FLAG_PROTECTED;
            lsp.outLabel -= static_cast<uint32_t>(random() % 3);
        }
        return lsp;
    }

    void Change(uint32_t steps) {
        for (uint32_t step = 0; step < steps; ++step) {
            const Lsp lsp = Drawn();
            const bool known = rsvp.Lsps().contains(lsp);
            switch (known ? random() % 5 : 0) {
                case 0: rsvp.AskToConnect(lsp); break;
                case 1: rsvp.Release(lsp); break;
                case 2: rsvp.Release(lsp, RsvpClient::Part::InSegment); break;
                case 3: rsvp.Release(lsp, RsvpClient::Part::OutSegment); break;
                default: rsvp.Update(lsp); break;
            }
            if (step % 7 == 0) Settle();
        }
        Settle();
    }

    void ExpectCountsOfEveryLsp(const char* when) {
        for (ControlBoard* board : {&Master(), &Standby()}) {
            if (!board->IsConstructed()) continue;
            const TNQ_LOCAL_S& ctx = ContextOf(*board);
            EXPECT_TRUE(KeptCounts(ctx) == CountEveryLsp(ctx))
                << when << ", " << (board == &Master() ? "master" : "standby");
            // Every out-segment lies in the label tree by the label it sends now, and nothing else does.
            std::vector<std::pair<uint32_t, uint32_t>> byLabel, everyOne;
            for (const TNQ_OUT_SEGMENT_CB_S& outSeg : ctx.lsps.outSegsByLabel) {
                byLabel.emplace_back(outSeg.key.OutLabel, outSeg.OutSegIndex);
            }
            for (const TNQ_OUT_SEGMENT_CB_S& outSeg : ctx.lsps.outSegsByIndex) {
                everyOne.emplace_back(outSeg.key.OutLabel, outSeg.OutSegIndex);
            }
            std::ranges::sort(everyOne);
            EXPECT_EQ(byLabel, everyOne) << when << ", " << (board == &Master() ? "master" : "standby");
        }
    }

    std::mt19937 random{28};
};

TEST_F(DisplayCounts, FollowTheLspsOnBothBoards) {
    Change(150);
    ExpectCountsOfEveryLsp("on the master alone");
    SoftReset();
    Advance(10s);
    ExpectCountsOfEveryLsp("after a restart in place");
    Change(100);
    ExpectCountsOfEveryLsp("after a restart in place and changes");
    StartStandby();
    Advance(130s);
    ExpectCountsOfEveryLsp("once the standby has its backup");
    Change(150);
    ExpectCountsOfEveryLsp("with a standby");
    Switchover();
    Advance(130s);
    ExpectCountsOfEveryLsp("after a switchover");
    StartStandby();
    Advance(130s);
    Change(150);
    ExpectCountsOfEveryLsp("after the old master came back");

    // The displays show the kept counts, and the class-type map counts every LSP again while the log is on.
    const auto shown = [&](uint32_t classId) {
        std::vector<Payload> records;
        for (const ConfigAnswer& page : config.Pages(Atom::Query(classId))) {
            records.insert(records.end(), page.records.begin(), page.records.end());
        }
        return records;
    };
    const std::vector<Payload> mapped = shown(CLASSID_DIMDYN_TECLASSMAPDYN);
    EXPECT_FALSE(mapped.empty());
    const ObjectCounters& counts = ContextOf(Master()).counts;
    const std::vector<Payload> statistics = shown(CLASSID_DIMDYN_TUNNELSTATISTIC);
    ASSERT_EQ(statistics.size(), 1u);
    EXPECT_GT(Load<be32>(statistics[0], 24), 0u);
    EXPECT_EQ(Load<be32>(statistics[0], 24), counts.upNonIngressLsps[static_cast<size_t>(NonIngressSlot::Transit)]);
    EXPECT_EQ(Load<be32>(statistics[0], 28), counts.upNonIngressLsps[static_cast<size_t>(NonIngressSlot::Egress)]);
    ContextOf(Master()).debug.TnqDbgSwitch = Raw(DebugLevel::Info);
    EXPECT_TRUE(shown(CLASSID_DIMDYN_TECLASSMAPDYN) == mapped);
    ContextOf(Master()).debug.TnqDbgSwitch = 0;
}

}  // namespace
