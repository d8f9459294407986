// The cost of the displays at scale: a router of 10,000 tunnels, each with two LSPs up and the two LSPs of the
// tunnel back from its far end as its reverse LSPs, beside 59,000 transit and 20,000 egress LSPs that come in
// over 1,000 TE links and 1,000 P2MP LSPs of another ingress, each with four branches and a leaf here; every
// hundredth transit LSP is protected by a bypass. An operator pages each display class to its end, 50 records
// a page, asks the displays of one object about each of its objects, a management agent walks the MIB tables
// 50 rows a request and the FTN table a row a request, and drop-source trackings look for a label that no LSP
// holds or sends. Each figure is the time inside the component per record shown, or per LSP that a tracking's
// walk would visit, and its longest call. Each listing is checked to show its objects once and in the order of
// the tree that it walks, as far as its records name their keys; a record out of that order fails the run.
// One router serves every class, for building it takes far longer than paging it; the last run checks that the
// peers agree and shuts it down.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "tnq/context.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/mib_displays.h"

namespace {

using namespace sim;

constexpr uint32_t kTunnels = 10'000;
constexpr uint32_t kTransitLsps = 59'000;
constexpr uint32_t kP2mpLsps = 1'000;
constexpr uint32_t kP2mpBranches = 4;
// Two that start and two that end here for each tunnel.
constexpr size_t kLsps = 4 * kTunnels + kTransitLsps + kP2mpLsps;
constexpr uint32_t kP2mpLspsInWindow = 250;
constexpr uint32_t kBypassEvery = 100;
constexpr uint32_t kMergeLabel = 5000;
constexpr uint32_t kTeLinks = 1'000;
constexpr uint32_t kFirstTeLink = 0x100000;
constexpr size_t kWindow = 1000;
constexpr uint32_t kQueryNum = 50;
constexpr uint32_t kTnqApplication = 21;  // of the health switches

// The key of a record as far as the record shows it, its fields in the order in which the walked tree compares
// them. A key that stops short of the tree's whole key may repeat; one that holds all of it may not.
struct OrderKey {
    std::array<uint64_t, 5> fields{};
    bool whole = false;
};
using Ordering = std::function<OrderKey(const Payload&)>;

uint64_t Word(const Payload& record, size_t at) { return Load<be32>(record, at); }
uint64_t Half(const Payload& record, size_t at) { return Load<be16>(record, at); }
uint64_t Decimal(const char (&text)[mibd::kIndexText]) {
    return std::strtoull(std::string(text, strnlen(text, sizeof(text))).c_str(), nullptr, 10);
}

// The tunnel-key tree: key type, then tunnel id, ingress and egress of a point-to-point tunnel.
OrderKey TunnelOrder(uint64_t type, const Payload& record) {
    return {{type, Half(record, 8), Word(record, 0), Word(record, 4)}, true};
}

// The LSP-key tree: key type first; a point-to-point LSP by tunnel id, ingress, egress and LSP id, a P2MP LSP by
// its P2MP id, tunnel id, ingress and LSP id. The sender and the RSVP index that follow are in no record.
OrderKey LspOrder(uint64_t type, uint64_t tunnelId, uint64_t ingress, uint64_t egress, uint64_t lspId) {
    if (type == Raw(LspKeyType::P2mp)) return {{type, egress, tunnelId, ingress, lspId}};
    return {{type, tunnelId, ingress, egress, lspId}};
}

// LSPs that come in over the TE links in turn.
std::vector<Lsp> OverTeLinks(std::vector<Lsp> lsps) {
    for (size_t i = 0; i < lsps.size(); ++i) lsps[i].inIfIndex = kFirstTeLink + static_cast<uint32_t>(i % kTeLinks);
    return lsps;
}

class DisplayRouter : public Router {
public:
    DisplayRouter() {
        StartAll();
        for (ForwardingEngine* each : {&engine, &secondEngine}) {
            each->subscriptions.push_back(FESI_TABLE_P2MP);
            each->Restart();
        }
        StartIfm();
        for (uint32_t link = 0; link < kTeLinks; ++link) config.ChangeTeLink(kFirstTeLink + link, QOB_OP_ADD);
        Settle();
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            tem.AskToAdd(P2pTunnel(n));
            rsvp.AskToConnect(std::vector{Ingress(n, 1), Ingress(n, 2)});
            if (n % kWindow == 0) Settle();
        }
        Settle();
        const std::vector<Lsp> transit = OverTeLinks(Many(Transit, kTransitLsps));
        Connect(transit);
        // Both LSPs of each tunnel that ends here: the reverse LSPs of the tunnel of the same number.
        std::vector<Lsp> egress = Many(Egress, kTunnels);
        for (uint32_t n = 1; n <= kTunnels; ++n) egress.push_back(Egress(n, 2));
        Connect(OverTeLinks(std::move(egress)));
        ConnectP2mpLsps();
        for (uint32_t n = 1; n <= kTunnels; ++n) {
            tem.Update(WithReverseLsps(tem.Tunnels().at(P2pTunnel(n).key).Up(1, 2), Egress(n)));
            if (n % kWindow == 0) Settle();
        }
        const Tunnel bypass = tem.Tunnels().at(P2pTunnel(1).key);
        for (size_t i = 0; i < transit.size(); i += kBypassEvery) {
            rsvp.Bind(rsvp.Current(transit[i]), bypass, kMergeLabel);
        }
        Settle();
    }

    // The records of every page, how many pages fell short before the last, and how many records of a listing
    // were the same as one before them: none of an object shown twice, though the black box's texts of the
    // engines' downloads may tell of one in the same words more than once.
    struct Listing {
        size_t records = 0;
        size_t shortPages = 0;
        size_t repeated = 0;
        size_t outOfOrder = 0;
        std::optional<OrderKey> last;
        bool mayRepeat = false;

        void Follow(const Ordering& order, const Payload& record) {
            if (!order) return;
            const OrderKey key = order(record);
            if (last && (key.fields < last->fields || (key.whole && !mayRepeat && key.fields == last->fields))) {
                ++outOfOrder;
            }
            last = key;
            mayRepeat = false;
        }
    };

    Listing Page(const Atom& query, const Ordering& order = {}) {
        Listing listing;
        const std::vector<ConfigAnswer> pages = config.Pages(query);
        std::unordered_set<std::string> seen;
        for (size_t i = 0; i < pages.size(); ++i) {
            listing.records += pages[i].records.size();
            if (i + 1 < pages.size() && pages[i].records.size() < query.queryNum) ++listing.shortPages;
            for (const Payload& record : pages[i].records) {
                if (!seen.emplace(record.begin(), record.end()).second) ++listing.repeated;
                listing.Follow(order, record);
            }
        }
        return listing;
    }

    // First, then next from index 0 with each page's cursor, to the end.
    // The row of first must be the one that next from index 0 begins with.
    Listing Walk(uint32_t classId, std::vector<Condition> start, const Ordering& order) {
        Listing listing;
        const auto ask = [&](QOB_OP_E op, const Payload& cursor) {
            auto answer =
                config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom{classId, op, std::nullopt, start, kQueryNum}}, cursor});
            if (!answer) throw std::runtime_error("a walk was not answered");
            listing.records += answer->records.size();
            for (const Payload& record : answer->records) listing.Follow(order, record);
            return *answer;
        };
        const ConfigAnswer first = ask(QOB_OP_FIRST, {});
        // Next starts again from the first row: the same key, which only here may come twice.
        listing.mayRepeat = !first.records.empty();
        for (ConfigAnswer page = ask(QOB_OP_NEXT, {}); page.more; page = ask(QOB_OP_NEXT, page.cursor)) {
            if (page.records.size() < kQueryNum) ++listing.shortPages;
        }
        return listing;
    }

    // Row after row, each request naming the index of the row before.
    Listing WalkFtn() {
        Listing listing;
        uint32_t index = 0;
        for (;;) {
            auto answer = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ,
                                      {Atom{CLASSID_DIMDYN_LDPMIBFTN,
                                            QOB_OP_NEXT,
                                            std::nullopt,
                                            {Condition(mibd::kFtnIndexField, be32{index})},
                                            1}}});
            if (!answer) throw std::runtime_error("an FTN row was not answered");
            if (answer->records.empty()) return listing;
            ++listing.records;
            const uint32_t next = Load<mibd::FtnRecord>(answer->records.front()).index;
            if (next <= index) ++listing.outOfOrder;
            if (next == index) return listing;
            index = next;
        }
    }

    // One request for each set of conditions, each naming some of the router's objects.
    Listing AskEach(uint32_t classId, const std::vector<std::vector<Condition>>& named) {
        Listing listing;
        for (const std::vector<Condition>& conditions : named) {
            const Listing one = Page(Atom::Query(classId, conditions, kQueryNum));
            listing.records += one.records;
            listing.shortPages += one.shortPages;
            listing.repeated += one.repeated;
        }
        return listing;
    }

    // Each LSP that starts here by its key, as RSVP names it.
    std::vector<std::vector<Condition>> IngressLspKeys() const {
        std::vector<std::vector<Condition>> named;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            if (lsp.role != NodeRole::Ingress) continue;
            const TNQ_LSP_KEY_S& key = lsp.key;
            named.push_back({Condition(1, be32{key.ipv4.sender}), Condition(2, be16{key.tunnelId}),
                             Condition(3, be16{key.lspId}), Condition(4, be32{key.ipv4.egress}),
                             Condition(9, be32{key.ipv4.rsvpXcIndex})});
        }
        return named;
    }

    // The tunnels of the LSPs that end here, by their ingress and tunnel id, as many to a request as it takes.
    std::vector<std::vector<Condition>> EgressTunnels() const {
        constexpr size_t kMostValues = 80;
        std::vector<std::vector<Condition>> named;
        std::set<std::pair<uint32_t, uint16_t>> tunnels;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            if (lsp.role != NodeRole::Egress || !tunnels.emplace(lsp.key.ipv4.extTunnelId, lsp.key.tunnelId).second) {
                continue;
            }
            if (named.empty() || named.back().size() == 2 * kMostValues) named.emplace_back();
            named.back().push_back(Condition(2, be32{lsp.key.ipv4.extTunnelId}));
            named.back().push_back(Condition(3, be16{lsp.key.tunnelId}));
        }
        return named;
    }

    // Each LSP that starts here as the one group of a relay request, its rows numbered from one OID.
    std::vector<std::vector<Condition>> IngressLspGroups() const {
        constexpr std::string_view kOid = "1.3.6.1.2";
        std::vector<std::vector<Condition>> named;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            if (lsp.role != NodeRole::Ingress) continue;
            Condition oid(12, uint8_t{0});
            oid.value.assign(kOid.begin(), kOid.end());
            const TNQ_LSP_KEY_S& key = lsp.key;
            named.push_back({Condition(2, be32{key.ipv4.extTunnelId}), Condition(3, be32{key.ipv4.egress}),
                             Condition(4, be16{key.tunnelId}), Condition(5, be16{key.lspId}), oid,
                             Condition(13, be32{3}), Condition(14, uint8_t{0}), Condition(7, uint8_t{1})});
        }
        return named;
    }

    // Each tunnel by its forwarding id.
    std::vector<std::vector<Condition>> TunnelFtIds() const {
        std::vector<std::vector<Condition>> named;
        for (const auto& [key, tunnel] : tem.Tunnels()) {
            named.push_back({Condition(1, be32{tunnel.ftId}), Condition(5, be32{3})});
        }
        return named;
    }

    // Each LSP that starts here by its cross-connect index, as the engines hold it in its tunnel.
    std::vector<std::vector<Condition>> IngressLspXcIndexes() const {
        std::vector<std::vector<Condition>> named;
        for (const fesi::Tunnel& tunnel : engine.tables.tunnels.All()) {
            for (const uint32_t xcIndex : {uint32_t{tunnel.lspXcIndex}, uint32_t{tunnel.backLspXcIndex}}) {
                if (xcIndex != 0 && xcIndex != TNQ_INVALID_INDEX) named.push_back({Condition(1, be32{xcIndex})});
            }
        }
        return named;
    }

    // Each P2MP LSP that passes here by its tunnel.
    std::vector<std::vector<Condition>> P2mpTunnels() const {
        std::vector<std::vector<Condition>> named;
        for (uint32_t n = 1; n <= kP2mpLsps; ++n) {
            const TNQ_LSP_KEY_S key = P2mpBranch(n, 1).key;
            named.push_back({Condition(1, be32{key.ipv4.extTunnelId}), Condition(2, be16{key.tunnelId}),
                             Condition(3, be32{key.ipv4.egress})});
        }
        return named;
    }

    // A drop-source tracking of an in-label that no LSP here holds: both downstream passes, 30 seconds apart,
    // look for it over every LSP. Gives the LSPs that each pass visits.
    Listing TrackUnknownLabel() {
        SwitchHealthOn();
        cfgi::TrackDropSourceAction action{};
        action.inIfIndex = kFirstTeLink;
        action.inLabel = kUnheldLabel;
        config.Act(action);
        Settle();
        Advance(std::chrono::seconds(30));
        Settle();
        return {2 * kLsps};
    }

    // RSVP's notify from downstream with the key of no LSP here and a label that no LSP sends: the upstream
    // walk looks for it among the out-segments of every LSP.
    Listing TrackUnknownKey() {
        SwitchHealthOn();
        tnqi::TrackSource value{};
        value.keyType = Raw(LspKeyType::P2p);
        value.key = tnqi::P2pLspKey::Of(Transit(kTransitLsps + 1).key);
        value.inLabel = kUnheldLabel;
        value.nextHop = Transit().nextHop;
        rsvp.Request(MSG_TNQI_NOTIFY_EVENT, Compose([&](TlvWriter& out) { out.AddTlv(TLV_TNQI_TRACK_SOURCE, value); }));
        Settle();
        return {kLsps};
    }

private:
    static constexpr uint32_t kUnheldLabel = 999'999;

    void SwitchHealthOn() {
        const cfgi::TavuAppSwitchRecord on{.applicationId = kTnqApplication, .on = 1};
        config.Store(on);
        config.Update({Atom::Of(on, QOB_OP_ADD)});
        Settle();
    }

    // The tunnel's update names the two LSPs of `reverse`'s tunnel, its primary and its hot standby.
    static Tunnel WithReverseLsps(Tunnel tunnel, const Lsp& reverse) {
        tunnel.moreTlvs = Compose([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_REVERSE_LSP_INFO);
            const Ipv4LspId ends = reverse.key.ipv4;
            out.Add(tnqi::ReverseLspHead{ends.egress, 0, reverse.key.tunnelId, ends.extTunnelId, 2, 0});
            out.Add(tnqi::ReverseLsp{1, ReverseLspRole::Primary, 0});
            out.Add(tnqi::ReverseLsp{2, ReverseLspRole::HotStandby, 0});
        });
        return tunnel;
    }

    // P2MP LSPs of another ingress, each with its branches and a leaf on this router, which makes it a bud.
    void ConnectP2mpLsps() {
        for (uint32_t first = 1; first <= kP2mpLsps; first += kP2mpLspsInWindow) {
            const uint32_t last = std::min(kP2mpLsps, first + kP2mpLspsInWindow - 1);
            for (uint32_t n = first; n <= last; ++n) {
                std::vector<Lsp> branches;
                for (uint32_t b = 1; b <= kP2mpBranches; ++b) branches.push_back(P2mpBranch(n, b));
                rsvp.AskToConnect(branches);
            }
            Settle();
            for (uint32_t n = first; n <= last; ++n) {
                std::vector<tnqi::Leaf> leaves{P2mpLocalLeaf(n)};
                for (uint32_t b = 1; b <= kP2mpBranches; ++b) leaves.push_back(P2mpLeaf(n, b));
                rsvp.UpdateLeaves(P2mpBranch(n, 1), std::move(leaves));
            }
            Settle();
        }
    }

    void Connect(const std::vector<Lsp>& lsps) {
        for (size_t first = 0; first < lsps.size(); first += kWindow) {
            rsvp.AskToConnect(std::span(lsps).subspan(first, std::min(kWindow, lsps.size() - first)));
            Settle();
        }
    }
};

DisplayRouter& Shared() {
    static DisplayRouter router;
    return router;
}

template <class List>
void MeasureListing(benchmark::State& state, List list) {
    DisplayRouter& router = Shared();
    for (auto _ : state) {
        router.firstBoard.usage = router.secondBoard.usage = {};
        const DisplayRouter::Listing listing = list(router);
        using Seconds = std::chrono::duration<double>;
        const double total = Seconds(router.firstBoard.usage.total).count();
        state.SetIterationTime(total);
        state.counters["us_per_record"] = listing.records == 0 ? 0 : total * 1e6 / static_cast<double>(listing.records);
        state.counters["longest_call_ms"] = Seconds(router.firstBoard.usage.longestCall).count() * 1e3;
        bench::CountOnCpu(state, listing.records, {&router.firstBoard.usage});
        state.counters["short_pages"] = static_cast<double>(listing.shortPages);
        state.counters["repeated"] = static_cast<double>(listing.repeated);
        state.counters["out_of_order"] = static_cast<double>(listing.outOfOrder);
        if (listing.outOfOrder != 0) state.SkipWithError("records out of the order of the tree walked");
    }
}

struct Listed {
    const char* name;
    uint32_t classId;
    std::vector<Condition> conditions = {};
    // None for a class of one record, or of records that do not name the objects they show: the verbose TE
    // LSP summary gives an egress and labels, a tunnel agent's log its text.
    Ordering order = {};
};

OrderKey LspInfoOrder(const Payload& record) {
    return LspOrder(Half(record, 228), Half(record, 8), Word(record, 0), Word(record, 4), Half(record, 10));
}

std::vector<Listed> AllListed() {
    const uint64_t p2p = Raw(LspKeyType::P2p);
    const uint64_t p2mp = Raw(LspKeyType::P2mp);
    return {
        {"tnq_tunnel_info",
         CLASSID_DIMDYN_TNQTUNNELINFO,
         {},
         [](const Payload& record) { return TunnelOrder(Half(record, 73), record); }},
        // Without conditions only the point-to-point tunnels.
        {"te_tunnel_info",
         CLASSID_DIMDYN_TETUNNELINFO,
         {},
         [](const Payload& record) { return TunnelOrder(Raw(TunnelKeyType::P2p), record); }},
        {"tnq_lsp_info", CLASSID_DIMDYN_TNQLSPINFO, {}, LspInfoOrder},
        // The LSPs of one tunnel id, among all the others.
        {"tnq_lsp_info_of_a_tunnel", CLASSID_DIMDYN_TNQLSPINFO, {Condition(3, be32{77})}, LspInfoOrder},
        // A P2MP row names its sender, not its ingress.
        {"te_lsp_info",
         CLASSID_DIMDYN_TELSPINFO,
         {},
         [=](const Payload& record) {
             if (Word(record, 28) == 1) return OrderKey{{p2mp, Word(record, 32), Half(record, 8)}};
             return LspOrder(p2p, Half(record, 8), Word(record, 0), Word(record, 4), Half(record, 10));
         }},
        {"te_lsp_verbose", CLASSID_DIMDYN_TESHWTELSPINF},
        // The listing leaves out the ingress, which follows the tunnel id of a point-to-point key.
        {"te_lsp_single",
         CLASSID_DIMDYN_TESHWLSPSINGL,
         {},
         [=](const Payload& record) {
             const uint64_t type = Half(record, 19);
             if (type == p2mp) return OrderKey{{type, Word(record, 8), Half(record, 0)}};
             return OrderKey{{type, Half(record, 0)}};
         }},
        // P2MP LSPs, by their P2MP id and tunnel id; the ingress that follows is not shown.
        {"xc_base",
         CLASSID_DIMDYN_TNQXCBASEINFO,
         {},
         [=](const Payload& record) {
             return OrderKey{{p2mp, Word(record, 264), Half(record, 0)}};
         }},
        {"interfaces",
         CLASSID_DIMDYN_TETNQINTERFACE,
         {},
         [](const Payload& record) {
             return OrderKey{{Word(record, 64)}, true};
         }},
        {"tunnel_statistics", CLASSID_DIMDYN_TUNNELSTATISTIC},
        {"local_info", CLASSID_DIMDYN_TETNQLOCALINFO},
        {"te_statistics", CLASSID_DIMDYN_TETNQSTATISTIC},
        {"data_links", CLASSID_DIMDYN_TNQDATALINK},
        {"class_mapping", CLASSID_DIMDYN_TECLASSMAPDYN},
        // The engine's records in the ring, oldest first, and the tunnel agent's log of each tunnel, a tunnel a
        // request.
        {"black_box_engine",
         CLASSID_DIMDYN_TETNQBLACKBOX,
         {Condition(1, uint8_t{4})},
         [](const Payload& record) {
             return OrderKey{{Half(record, 2), Load<uint8_t>(record, 4), Load<uint8_t>(record, 5),
                              Load<uint8_t>(record, 6),
                              uint64_t{Load<uint8_t>(record, 7)} * 60 + Load<uint8_t>(record, 8)}};
         }},
        {"black_box_tunnel_agent_logs", CLASSID_DIMDYN_TETNQBLACKBOX, {Condition(1, uint8_t{3})}},
    };
}

void Register() {
    const auto timed = [](benchmark::internal::Benchmark* run) {
        run->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const Listed& listed : AllListed()) {
        const Atom query = Atom::Query(listed.classId, listed.conditions, kQueryNum);
        timed(benchmark::RegisterBenchmark(
            (std::string("display_") + listed.name).c_str(), [query, order = listed.order](benchmark::State& state) {
                MeasureListing(state, [&](DisplayRouter& router) { return router.Page(query, order); });
            }));
    }
    // The displays of one object each, asked once for each of the objects, or for as many as a request names.
    using Naming = std::vector<std::vector<Condition>> (DisplayRouter::*)() const;
    const std::tuple<const char*, uint32_t, Naming> asked[] = {
        {"te_lsp_for_rsvp", CLASSID_DIMDYN_TESHWTELSP, &DisplayRouter::IngressLspKeys},
        {"egress_lsps", CLASSID_DIMDYN_TNQEGRLSPINFO, &DisplayRouter::EgressTunnels},
        {"working_out_labels", CLASSID_DIMDYN_LSPOUTLABEL, &DisplayRouter::TunnelFtIds},
        {"relay_info", CLASSID_DIMDYN_TUNNELRELAYINFO, &DisplayRouter::IngressLspGroups},
        {"reverse_lsps", CLASSID_DIMDYN_TNQRVSLSPINIF, &DisplayRouter::IngressLspXcIndexes},
        {"p2mp_ftids", CLASSID_DIMDYN_P2MPTNQFTID, &DisplayRouter::P2mpTunnels},
    };
    for (const auto& [name, classId, naming] : asked) {
        timed(benchmark::RegisterBenchmark((std::string("display_") + name).c_str(), [classId,
                                                                                      naming](benchmark::State& state) {
            MeasureListing(state, [&](DisplayRouter& router) { return router.AskEach(classId, (router.*naming)()); });
        }));
    }
    // The communication display lists every peer when asked with its one condition.
    timed(benchmark::RegisterBenchmark("display_communication", [](benchmark::State& state) {
        MeasureListing(state, [](DisplayRouter& router) {
            return router.AskEach(CLASSID_DIMDYN_TECOMMINFO, {{Condition(1, be32{2})}});
        });
    }));
    // The cross-connect walk names the index it goes on from, as decimal text.
    Condition fromZero(mibd::kXcIndexField, uint8_t{'0'});
    fromZero.value.push_back(0);
    // Each table in the order of its index.
    const std::tuple<const char*, uint32_t, std::vector<Condition>, Ordering> walked[] = {
        {"mib_xc",
         CLASSID_DIMDYN_LDPMIBXC,
         {fromZero},
         [](const Payload& record) {
             return OrderKey{{Decimal(Load<mibd::XcRecord>(record).xcIndex)}, true};
         }},
        {"mib_in_segments",
         CLASSID_DIMDYN_LDPMIBINSEG,
         {},
         [](const Payload& record) {
             return OrderKey{{Decimal(Load<mibd::InSegmentRecord>(record).index)}, true};
         }},
        {"mib_out_segments", CLASSID_DIMDYN_LDPMIBOUTSEG, {}, [](const Payload& record) {
             return OrderKey{{Decimal(Load<mibd::OutSegmentRecord>(record).index)}, true};
         }}};
    for (const auto& [name, classId, start, order] : walked) {
        timed(benchmark::RegisterBenchmark(
            (std::string("display_") + name).c_str(), [classId, start, order](benchmark::State& state) {
                MeasureListing(state, [&](DisplayRouter& router) { return router.Walk(classId, start, order); });
            }));
    }
    timed(benchmark::RegisterBenchmark("display_mib_ftn", [](benchmark::State& state) {
        MeasureListing(state, [](DisplayRouter& router) { return router.WalkFtn(); });
    }));
    // The walks of a drop-source tracking that finds nothing by its index, each over every LSP in one call.
    timed(benchmark::RegisterBenchmark("display_track_unknown_label", [](benchmark::State& state) {
        MeasureListing(state, [](DisplayRouter& router) { return router.TrackUnknownLabel(); });
    }));
    timed(benchmark::RegisterBenchmark("display_track_unknown_key", [](benchmark::State& state) {
        MeasureListing(state, [](DisplayRouter& router) { return router.TrackUnknownKey(); });
    }));
    // Last: nothing that the displays did may have changed what the peers hold.
    timed(benchmark::RegisterBenchmark("display_agreement", [](benchmark::State& state) {
        DisplayRouter& router = Shared();
        for (auto _ : state) state.SetIterationTime(0);
        const std::vector<std::string> disagreements = Disagreements(router);
        state.counters["disagreements"] = static_cast<double>(disagreements.size());
        if (!disagreements.empty()) state.SetLabel(disagreements.front());
        const std::vector<std::string> faults = router.ShutDown();
        if (!faults.empty()) state.SkipWithError(faults.front().c_str());
    }));
}

// The LSP display's walks that need not pass over every LSP, on routers of LSPs of one kind only, of each size: a
// page that goes on from a cursor after LSPs were added before it since the page before, the pages of the few LSPs
// of one egress or of one ingress, of the few without an out-segment, and those of the few IPv6 LSPs of one egress
// or one ingress. The class mapping
// while the log is on walks every LSP, as it tells of each. Each figure is the time inside the component per
// request, and its longest call.
class MeasuredRouter : public Router {
public:
    ControlBoard::Usage measured;

protected:
    ConfigAnswer Ask(const Atom& query, Payload cursor) {
        auto answer = config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {query}, std::move(cursor)});
        if (!answer) throw std::runtime_error("a page was not answered");
        return *answer;
    }
    void Clear() { firstBoard.usage = secondBoard.usage = {}; }
    // Only the requests' calls add to what is measured.
    void Count() {
        measured.total += firstBoard.usage.total;
        measured.totalOnCpu += firstBoard.usage.totalOnCpu;
        measured.longestCall = std::max(measured.longestCall, firstBoard.usage.longestCall);
        measured.longestCallOnCpu = std::max(measured.longestCallOnCpu, firstBoard.usage.longestCallOnCpu);
    }

    // Every page of a filtered query; a listing that does not hold `expected` records is not a figure.
    size_t PagesOf(const Atom& query, size_t expected) {
        Clear();
        const std::vector<ConfigAnswer> pages = config.Pages(query);
        Count();
        size_t records = 0;
        for (const ConfigAnswer& page : pages) records += page.records.size();
        if (records != expected) throw std::runtime_error("a filtered listing missed records");
        return pages.size();
    }
};

// The few of one end lie apart among the others.
constexpr uint32_t kOfRareEnd = 100;

class WalkedRouter : public MeasuredRouter {
public:
    static constexpr Ipv4Addr kRareEgress = 0x0a0b0c0d;
    static constexpr Ipv4Addr kRareIngress = 0x0a0b0c0e;

    explicit WalkedRouter(uint32_t lsps) : lsps_(lsps) {
        StartAll();
        StartIfm();
        for (uint32_t link = 0; link < kTeLinks; ++link) config.ChangeTeLink(kFirstTeLink + link, QOB_OP_ADD);
        Settle();
        std::vector<Lsp> transit = Many(Transit, lsps);
        const uint32_t apart = lsps / kOfRareEnd;
        for (size_t i = 0; i < transit.size(); i += apart) {
            transit[i].key.ipv4.egress = kRareEgress;
            Ipv4LspId& ids = transit[i + apart / 2].key.ipv4;
            ids.extTunnelId = ids.sender = kRareIngress;
            transit[i + apart / 4].role = NodeRole::Egress;
        }
        transit = OverTeLinks(std::move(transit));
        for (size_t first = 0; first < transit.size(); first += kWindow) {
            rsvp.AskToConnect(std::span(transit).subspan(first, std::min(kWindow, transit.size() - first)));
            Settle();
        }
    }

    // Pages to the middle of the tree; then, `pages` times, an LSP joins before where the last page ended and the
    // next page is asked with that page's cursor. Gives the requests measured.
    size_t PagesAfterAdds(uint32_t pages) {
        const Atom query = Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {}, kQueryNum);
        ConfigAnswer page = Ask(query, {});
        for (uint32_t i = 0; i < lsps_ / 2 / kQueryNum && page.more; ++i) page = Ask(query, page.cursor);
        for (uint32_t added = 0; added < pages; ++added) {
            rsvp.AskToConnect(OverTeLinks({Transit(1, static_cast<uint16_t>(2 + added))}));
            Settle();
            Clear();
            page = Ask(query, page.cursor);
            Count();
        }
        return pages;
    }

    size_t PagesOfRareEgress() {
        return PagesOf(Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {Condition(2, be32{kRareEgress})}, kQueryNum),
                       kOfRareEnd);
    }

    size_t PagesOfRareIngress() {
        return PagesOf(Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {Condition(1, be32{kRareIngress})}, kQueryNum),
                       kOfRareEnd);
    }

    // Those of the invalid out-segment index: the egress LSPs among the transit ones.
    size_t PagesWithoutOutSegment() {
        return PagesOf(Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {Condition(25, be32{TNQ_INVALID_INDEX})}, kQueryNum),
                       kOfRareEnd);
    }

    size_t ClassMappingWithLog() {
        TNQ_LOCAL_S& ctx = *static_cast<TNQ_LOCAL_S*>(Master().Platform().ComponentContext());
        ctx.debug.TnqDbgSwitch = Raw(DebugLevel::Info);
        Clear();
        config.Pages(Atom::Query(CLASSID_DIMDYN_TECLASSMAPDYN, {}, kQueryNum));
        Count();
        ctx.debug.TnqDbgSwitch = 0;
        return 1;
    }

private:
    uint32_t lsps_;
};

// IPv6 SR-TE LSPs of this router, two to a tunnel, to egresses of their own but for a few that share one egress
// and a few that come from another ingress.
class Ipv6WalkedRouter : public MeasuredRouter {
public:
    static constexpr Ipv6Addr kIngress = {0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr Ipv6Addr kRareIngress = {0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    static constexpr Ipv6Addr kRareEgress = {0x20, 3};
    static constexpr uint16_t kLspsPerTunnel = 2;

    explicit Ipv6WalkedRouter(uint32_t lsps) {
        StartAll();
        StartRouteManagers();
        StartClient(tem);
        Settle();
        const uint32_t tunnels = lsps / kLspsPerTunnel;
        const uint32_t apart = tunnels / (kOfRareEnd / kLspsPerTunnel);
        std::vector<Tunnel> all;
        for (uint32_t n = 0; n < tunnels; ++n) {
            Ipv6Ends ends{kIngress, {0x20, 2}};
            Store<be32>(ends.egress, 12, n);
            if (n % apart == 0) ends.egress = kRareEgress;
            if (n % apart == apart / 2) ends.ingress = kRareIngress;
            Tunnel tunnel = P2pTunnel(1 + n);
            tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, static_cast<uint16_t>(1 + n), ends);
            tunnel.type = TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRTE;
            all.push_back(tunnel);
        }
        for (size_t n = 0; n < all.size(); ++n) {
            tem.AskToAdd(all[n]);
            if ((n + 1) % kWindow == 0) Settle();
        }
        Settle();
        size_t asked = 0;
        for (const Tunnel& tunnel : all) {
            for (uint16_t lspId = 1; lspId <= kLspsPerTunnel; ++lspId) {
                tem.AddSrLsp({.key = MakeIpv6LspKey(LspKeyType::Ipv6, tunnel.key.tunnelId, lspId, tunnel.key.ipv6),
                              .labels = {16001, 16002}});
                if (++asked % kWindow == 0) Settle();
            }
        }
        Settle();
        const auto& ctx = *static_cast<const TNQ_LOCAL_S*>(Master().Platform().ComponentContext());
        if (ctx.lsps.ipv6ByKey.Size() != lsps) throw std::runtime_error("the IPv6 LSPs were not all set up");
    }

    size_t PagesOfRareEgress() { return PagesOf(Query(69, kRareEgress), kOfRareEnd); }
    size_t PagesOfRareIngress() { return PagesOf(Query(68, kRareIngress), kOfRareEnd); }

private:
    // The key-type filter that walks the IPv6 tree with the IPv6 address test.
    static Atom Query(uint8_t endField, const Ipv6Addr& end) {
        return Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {Condition(66, be16{0x2200}), Condition(endField, end)},
                           kQueryNum);
    }
};

template <class Walked>
Walked& WalkedOf(uint32_t lsps) {
    static std::map<uint32_t, std::unique_ptr<Walked>> routers;
    std::unique_ptr<Walked>& router = routers[lsps];
    if (!router) router = std::make_unique<Walked>(lsps);
    return *router;
}

template <class Walked>
void RegisterWalk(const std::string& name, uint32_t lsps, size_t (*walk)(Walked&)) {
    const std::string title = "display_walks/" + name + "/" + std::to_string(lsps);
    benchmark::RegisterBenchmark(title.c_str(),
                                 [lsps, walk](benchmark::State& state) {
                                     Walked& router = WalkedOf<Walked>(lsps);
                                     for (auto _ : state) {
                                         router.measured = {};
                                         const size_t requests = walk(router);
                                         using Seconds = std::chrono::duration<double>;
                                         state.SetIterationTime(Seconds(router.measured.total).count());
                                         state.counters["requests"] = static_cast<double>(requests);
                                         bench::CountOnCpu(state, requests, {&router.measured});
                                         state.counters["longest_call_ms"] =
                                             Seconds(router.measured.longestCall).count() * 1e3;
                                     }
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterWalks() {
    constexpr uint32_t kPagesAfterAdds = 20;
    using Walk = size_t (*)(WalkedRouter&);
    const std::pair<const char*, Walk> walks[] = {
        {"cursor_after_adds", [](WalkedRouter& router) { return router.PagesAfterAdds(kPagesAfterAdds); }},
        {"egress_only", [](WalkedRouter& router) { return router.PagesOfRareEgress(); }},
        {"ingress_only", [](WalkedRouter& router) { return router.PagesOfRareIngress(); }},
        {"without_out_segment", [](WalkedRouter& router) { return router.PagesWithoutOutSegment(); }},
        {"class_mapping_logged", [](WalkedRouter& router) { return router.ClassMappingWithLog(); }},
    };
    using Ipv6Walk = size_t (*)(Ipv6WalkedRouter&);
    const std::pair<const char*, Ipv6Walk> ipv6Walks[] = {
        {"ipv6_egress_only", [](Ipv6WalkedRouter& router) { return router.PagesOfRareEgress(); }},
        {"ipv6_ingress_only", [](Ipv6WalkedRouter& router) { return router.PagesOfRareIngress(); }},
    };
    for (const uint32_t lsps : {10'000u, 100'000u}) {
        for (const auto& [name, walk] : walks) RegisterWalk(name, lsps, walk);
        for (const auto& [name, walk] : ipv6Walks) RegisterWalk(name, lsps, walk);
    }
}

const bool kRegistered = (Register(), RegisterWalks(), true);

}  // namespace
