// The fields of the engines' SR-TE label stacks and SRv6 SID stacks beside their labels: what the engines
// forward by once they have found the stack. Each is derived from what the peers did: the LSP's MTU and its labels'
// types, the remote label and peak rate of the tunnel's last SR-TE extension, the operator's fast switch, and the
// SIDs themselves.
//
// An SR-TE LSP's stack is known by its labels, which no two of TEM's LSPs share; one that a down LSP shares is
// left alone, as the component keeps a down LSP as it was. The SIDs of the SRv6 stacks are compared as a
// multiset of SID lists, since only the component knows under which XC index each stack lies.
//
// The fast switch is an action that reaches the master of the time alone and is neither backed up nor stored: the
// stacks carry the flag of the board that is master now, as it last received it in its present life, or none.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/agreement/label_lists.h"

namespace sim {
namespace {

// The first label's type, as TEM sends it in each label TLV, gives the stack's flag.
constexpr uint16_t kFirstLabelFlag = std::min<uint16_t>(1, fesi::kFirstLabelOther);

// The value of the action that turns the fast switch on; any other turns it off.
constexpr uint8_t kFastSwitchOn = 1;

bool MasterSwitchesFast(Router& router) { return router.config.SrtpFastSwitchOf(router.Master()) == kFastSwitchOn; }

// The remote label, CT0 bandwidth and peak rate that TEM last gave a tunnel, if it gave them: its SR-TE extension,
// which TEM sends behind the tunnel's further sub-TLVs, or else one that those carry.
std::optional<Tunnel::SrTeExt> ExtOf(const Tunnel& tunnel) {
    if (tunnel.srTeExt) return tunnel.srTeExt;
    std::optional<Tunnel::SrTeExt> ext;
    TlvReader tlvs(tunnel.moreTlvs);
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_TNQI_SRTE_EXT_INFO) continue;
        const auto info = tlv->As<tnqi::SrTeExtInfo>();
        ext = Tunnel::SrTeExt{info.remoteLabel, info.ct0Bandwidth, info.pir};
    }
    return ext;
}

const Tunnel* TunnelOf(const TemClient& tem, const TNQ_LSP_KEY_S& lsp) {
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && IsOfTunnel(lsp, key)) return &tunnel;
    }
    return nullptr;
}

struct StackFields {
    uint32_t mtu;
    uint32_t ct0;
    uint32_t remoteLabel;
    uint32_t pir;
    uint16_t labelFlag;

    auto operator<=>(const StackFields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StackFields& fields) {
    return out << "MTU " << fields.mtu << ", CT0 " << fields.ct0 << ", remote label " << fields.remoteLabel << ", PIR "
               << fields.pir << ", flags 0x" << std::hex << fields.labelFlag << std::dec;
}

// What the stack of each SR-TE LSP that is up should hold, by its labels. TEM gives SR LSPs no DS-TE bandwidth, so
// their CT0 is 0. An LSP of a tunnel that TEM no longer lists is not judged.
ByLabels<StackFields> WantedStacks(const TemClient& tem, bool fastSwitch, LabelLists& unsure) {
    ByLabels<StackFields> wanted;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (lsp.IsSrv6() || lsp.code != AnswerCode::Success || lsp.labels.empty()) continue;
        const Tunnel* tunnel = TunnelOf(tem, key);
        if (lsp.down || !tunnel || wanted.contains(lsp.labels)) {
            unsure.insert(lsp.labels);
            continue;
        }
        const auto ext = ExtOf(*tunnel);
        const uint16_t flag = kFirstLabelFlag | (key.IsIpv6() ? uint16_t{fesi::kLabelIpv6Lsp} : uint16_t{0}) |
                              (fastSwitch ? uint16_t{fesi::kLabelFastSwitch} : uint16_t{0});
        wanted[lsp.labels] = {lsp.mtu, 0, ext ? ext->remoteLabel : 0, ext ? ext->pir : 0, flag};
    }
    for (const auto& labels : unsure) wanted.erase(labels);
    return wanted;
}

// An SRv6 SID stack, as a row to compare: its SIDs, its MTU and its flag.
struct SidRow {
    std::vector<Ipv6Addr> sids;
    uint32_t mtu;
    uint16_t flag;

    auto operator<=>(const SidRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SidRow& row) {
    out << row.sids.size() << " SIDs ending";
    for (const Ipv6Addr& sid : row.sids) out << ' ' << std::hex << unsigned{sid[14]} << ':' << unsigned{sid[15]};
    return out << std::dec << ", MTU " << row.mtu << ", flag " << row.flag;
}

// TEM sends every SID with type 1, which makes the stack's flag 1.
constexpr uint16_t kFirstSidOfType1 = 1;

std::vector<SidRow> WantedSidStacks(const TemClient& tem) {
    std::vector<SidRow> rows;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (!lsp.IsSrv6() || lsp.code != AnswerCode::Success) continue;
        SidRow row{lsp.SidList(), lsp.mtu, 0};
        if (!row.sids.empty()) row.flag = kFirstSidOfType1;
        rows.push_back(std::move(row));
    }
    std::ranges::sort(rows);
    return rows;
}

template <class T>
void ListDifferences(const std::string& peer, const std::string& what, const std::vector<T>& wanted,
                     std::vector<T> held, std::vector<std::string>& findings) {
    std::ranges::sort(held);
    std::vector<T> lacking, surplus;
    std::ranges::set_difference(wanted, held, std::back_inserter(lacking));
    std::ranges::set_difference(held, wanted, std::back_inserter(surplus));
    const auto list = [&](const std::string& complaint, const std::vector<T>& rows) {
        for (size_t i = 0; i < std::min(rows.size(), kMostListed); ++i) {
            std::ostringstream line;
            line << peer << complaint << what << rows[i];
            findings.push_back(line.str());
        }
    };
    list(" lacks the ", lacking);
    list(" holds the unwanted ", surplus);
}

}  // namespace

void ExamineSegmentFields(Router& router, std::vector<std::string>& findings) {
    LabelLists unsure;
    const auto wantedStacks = WantedStacks(router.tem, MasterSwitchesFast(router), unsure);
    const std::vector<SidRow> wantedSids = WantedSidStacks(router.tem);
    for (const ForwardingEngine* engine : {&router.engine, &router.secondEngine}) {
        if (!engine->IsInService()) continue;
        const ForwardingTables& tables = engine->tables;
        std::set<uint32_t> stickXcIndexes;
        for (const fesi::SrTeIlm& ilm : tables.srTeIlms.All()) stickXcIndexes.insert(ilm.uiLspXcIndex);
        size_t listed = 0;
        for (const fesi::SrTeLabelStack& stack : tables.labelStacks.All()) {
            std::vector<uint32_t> labels;
            const size_t count = std::min<size_t>(stack.ucLabelNum, stack.labels.size());
            for (size_t i = 0; i < count; ++i) labels.push_back(stack.labels[i]);
            const auto wanted = wantedStacks.find(labels);
            // A stick label's stack is sent without an MTU, a remote label, rates or the fast switch, and TEM names
            // no IPv6 one.
            const bool ofStickLabel = stickXcIndexes.contains(stack.uiLspXcIndex);
            if (!ofStickLabel && wanted == wantedStacks.end()) continue;
            const StackFields expected = ofStickLabel ? StackFields{0, 0, 0, 0, kFirstLabelFlag} : wanted->second;
            const StackFields held{stack.uiMtu, stack.uiCT0, stack.uiRemoteLabel, stack.uiPir, stack.usLabelFlag};
            if (held == expected || listed++ >= kMostListed) continue;
            std::ostringstream line;
            line << engine->name << " holds the label stack " << LabelsText(labels) << " with " << held << ", not "
                 << expected;
            findings.push_back(line.str());
        }
        std::vector<SidRow> held;
        for (const fesi::SrhSidStack& stack : tables.sidStacks.All()) {
            SidRow row{{}, stack.uiMtu, stack.usLabelFlag};
            const size_t count = std::min<size_t>(stack.ucLabelNum, stack.sids.size());
            for (size_t i = 0; i < count; ++i) row.sids.push_back(stack.sids[i]);
            held.push_back(std::move(row));
        }
        ListDifferences(engine->name, "SID stack of ", wantedSids, std::move(held), findings);
    }
}

}  // namespace sim
