// A listing is read twice, in small pages and in one large one. Records of an object that changes between
// the two readings would differ, so only the columns that name the object are compared; the soak reads them
// once all has come to rest, when nothing changes.
#include "sim/agreement/display_check.h"

#include <cstring>
#include <set>

#include "tnq/wire/display_classes.h"
#include "tnq/wire/mib_displays.h"

namespace sim {
namespace {

constexpr uint32_t kSmallPage = 7;
constexpr uint32_t kLargePage = 100'000;

// Of the tunnel display's record.
constexpr size_t kTunnelFtIdAt = 23;
// Of the LSP display's record.
constexpr size_t kLspIngressAt = 0;
constexpr size_t kLspEgressAt = 4;
constexpr size_t kLspTunnelIdAt = 8;
constexpr size_t kLspIdAt = 10;
constexpr size_t kLspXcIndexAt = 149;
// The indexes of its forward and reverse in- and out-segments.
constexpr size_t kLspSegmentIndexesAt[] = {47, 80, 169, 190};
constexpr size_t kLspKeyTypeAt = 228;

constexpr size_t kBlackBoxTextAt = 25;
constexpr uint8_t kEngineRecords = 4;

struct LspName {
    uint32_t ingress;
    uint32_t egress;
    uint16_t tunnelId;
    uint16_t lspId;

    auto operator<=>(const LspName&) const = default;
};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

class DisplayJudge {
public:
    explicit DisplayJudge(Router& router) : router_(router) {}

    void ExamineTunnels() {
        const auto ftIds = Column<be32>("the tunnel display", Atom::Query(CLASSID_DIMDYN_TNQTUNNELINFO), kTunnelFtIdAt);
        if (!ftIds) return;
        const std::set<uint32_t> listed(ftIds->begin(), ftIds->end());
        if (listed.size() != ftIds->size()) Find("the tunnel display shows a tunnel twice");
        for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
            if (tunnel.code != AnswerCode::Success || key.type != TunnelKeyType::P2p) continue;
            if (!listed.contains(tunnel.ftId))
                Find("the tunnel display lacks TEM's tunnel with FtId " + Hex(tunnel.ftId));
        }
    }

    void ExamineLsps() {
        const Atom query = Atom::Query(CLASSID_DIMDYN_TNQLSPINFO);
        const auto xcIndexes = Column<be32>("the LSP display", query, kLspXcIndexAt);
        if (!xcIndexes) return;
        if (std::set(xcIndexes->begin(), xcIndexes->end()).size() != xcIndexes->size()) {
            Find("the LSP display shows an LSP twice");
        }

        std::set<LspName> listed;
        for (const Payload& record : large_) {
            // The MIB walk has no row for an LSP without segments.
            const bool segmented =
                std::ranges::any_of(kLspSegmentIndexesAt, [&](size_t at) { return Load<be32>(record, at) != 0; });
            if (segmented) xcIndexes_.insert(Load<be32>(record, kLspXcIndexAt));
            if (Load<be16>(record, kLspKeyTypeAt) != Raw(LspKeyType::P2p)) continue;
            listed.insert({Load<be32>(record, kLspIngressAt), Load<be32>(record, kLspEgressAt),
                           Load<be16>(record, kLspTunnelIdAt), Load<be16>(record, kLspIdAt)});
        }
        for (const RsvpClient* rsvp : router_.RsvpInstances()) {
            for (const auto& [id, lsp] : rsvp->Lsps()) {
                if (lsp.code != AnswerCode::Success || lsp.key.type != LspKeyType::P2p) continue;
                const LspName name{lsp.key.ipv4.extTunnelId, lsp.key.ipv4.egress, lsp.key.tunnelId, lsp.key.lspId};
                if (!listed.contains(name)) {
                    Find("the LSP display lacks " + rsvp->name + "'s LSP " + std::to_string(lsp.key.lspId) +
                         " of tunnel " + std::to_string(lsp.key.tunnelId) + " to " + Hex(lsp.key.ipv4.egress));
                }
            }
        }
        if (!large_.empty()) ExamineLspsOfATunnel(large_, Load<be16>(large_[large_.size() / 2], kLspTunnelIdAt));
    }

    // The LSPs of one tunnel id are those of the whole listing, but for the GMPLS and P2MP LSPs, which a filter
    // without a key type or an egress leaves out.
    void ExamineLspsOfATunnel(std::vector<Payload> all, uint16_t tunnelId) {
        std::vector<Payload> expected;
        for (const Payload& record : all) {
            const uint16_t type = Load<be16>(record, kLspKeyTypeAt);
            if (Load<be16>(record, kLspTunnelIdAt) != tunnelId || type == Raw(LspKeyType::Gmpls) ||
                type == Raw(LspKeyType::P2mp)) {
                continue;
            }
            expected.push_back(record);
        }
        const std::string what = "the LSP display of tunnel id " + std::to_string(tunnelId);
        const auto shown = Column<be32>(what, Atom::Query(CLASSID_DIMDYN_TNQLSPINFO, {{3, be16{tunnelId}}}), 0);
        if (shown && large_ != expected) Find(what + " is not the whole listing's LSPs of that id");
    }

    // From index 0 on, row after row in index order; every LSP of the LSP display that has a segment has its row.
    void ExamineCrossConnects() {
        Condition fromZero(mibd::kXcIndexField, uint8_t{'0'});
        fromZero.value.push_back(0);
        const Atom query{CLASSID_DIMDYN_LDPMIBXC, QOB_OP_NEXT, std::nullopt, {fromZero}, 0};
        const auto rows =
            Column<std::array<char, sizeof(mibd::XcRecord::xcIndex)>>("the MIB cross-connect table", query, 0);
        if (!rows) return;
        std::vector<uint32_t> indexes;
        for (const auto& text : *rows) indexes.push_back(std::strtoul(text.data(), nullptr, 10));
        if (!std::ranges::is_sorted(indexes) || std::ranges::adjacent_find(indexes) != indexes.end()) {
            Find("the MIB cross-connect table is not walked in index order, each row once");
        }
        for (const uint32_t index : xcIndexes_) {
            if (!std::ranges::binary_search(indexes, index)) {
                Find("the MIB cross-connect table lacks the row of XC index " + std::to_string(index));
            }
        }
    }

    void ExamineBlackBox() {
        Column<std::array<char, 16>>("the black box", Atom::Query(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, kEngineRecords}}),
                                     kBlackBoxTextAt);
    }

    std::vector<std::string> findings;

private:
    // The column of every record, read in small pages and in one large page; none when the two differ or
    // a listing does not end.
    template <WireLayout T>
    std::optional<std::vector<T>> Column(const std::string& what, Atom query, size_t offset) {
        try {
            query.queryNum = kSmallPage;
            const std::vector<Payload> small = Records(query, what, true);
            query.queryNum = kLargePage;
            large_ = Records(query, what, false);
            std::vector<T> column;
            for (const Payload& record : large_) {
                if (record.size() < offset + sizeof(T)) {
                    Find(what + " has a record of " + std::to_string(record.size()) + " bytes");
                    return std::nullopt;
                }
                column.push_back(Load<T>(record, offset));
            }
            if (small != large_) {
                Find(what + " shows other records in pages of " + std::to_string(kSmallPage) + " than in one page");
                return std::nullopt;
            }
            return column;
        } catch (const std::runtime_error& error) {
            Find(what + ": " + error.what());
            return std::nullopt;
        }
    }

    // A response may run out of room before it holds a large page; only the small pages must be full.
    std::vector<Payload> Records(const Atom& query, const std::string& what, bool full) {
        std::vector<Payload> records;
        const std::vector<ConfigAnswer> pages = router_.config.Pages(query);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (full && i + 1 < pages.size() && pages[i].records.size() < query.queryNum) {
                Find(what + " has a short page before its last");
            }
            records.insert(records.end(), pages[i].records.begin(), pages[i].records.end());
        }
        return records;
    }

    void Find(std::string finding) {
        if (std::ranges::find(findings, finding) == findings.end()) findings.push_back(std::move(finding));
    }

    Router& router_;
    std::vector<Payload> large_;
    std::set<uint32_t> xcIndexes_;
};

}  // namespace

std::vector<std::string> DisplayDisagreements(Router& router) {
    DisplayJudge judge(router);
    judge.ExamineTunnels();
    judge.ExamineLsps();
    judge.ExamineCrossConnects();
    judge.ExamineBlackBox();
    return std::move(judge.findings);
}

}  // namespace sim
