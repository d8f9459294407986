#include "sim/soak/membership_workload.h"

#include <algorithm>

namespace sim {
namespace {

// Of every thousand actions, those beside which TEM names a member ahead of its tunnel.
constexpr uint32_t kPerMilleNamedAhead = 8;
// Of the rounds that come to rest with a member carrying an active/backup group, those in which TEM then deletes its
// membership and the delete is lost.
constexpr uint32_t kPercentLostDeletes = 50;
// Once the tunnel has the FtId, the chance in percent beside each action that TEM names the membership again. At
// rest TEM names again every such membership, and deletes those whose tunnel has not come, before the round is
// judged: between the tunnel's add and the second naming, the tunnel does not know that it is a member.
constexpr uint32_t kPercentNamedAgain = 3;

// As the main workload lays them out: every few tunnels is an original, and the next ones are its split tunnels,
// the tunnels numbered from 1 to one more than the LSPs' keys allow.
constexpr uint32_t kGroupEvery = 4;
constexpr uint32_t kKeysPerTunnel = 6;
constexpr uint8_t kActiveBackup = 1;

}  // namespace

void MembershipWorkload::Act() {
    for (const auto& [key, tunnel] : router_.tem.Tunnels()) highestFtId_ = std::max(highestFtId_, tunnel.ftId);
    FollowNamedAhead(false);
    if (random_.Below(1000) < kPerMilleNamedAhead) NameAhead();
}

void MembershipWorkload::NameAhead() {
    TemClient& tem = router_.tem;
    const uint32_t tunnels = 1 + mostLsps_ / kKeysPerTunnel;
    const uint32_t n = 1 + kGroupEvery * random_.Below((tunnels + kGroupEvery - 1) / kGroupEvery);
    const uint32_t s = n + 1 + random_.Below(kGroupEvery - 1);
    if (s > tunnels) return;
    const auto original = tem.Tunnels().find(P2pTunnel(n).key);
    if (original == tem.Tunnels().end() || original->second.code != AnswerCode::Success) return;
    Tunnel split = P2pTunnel(s);
    if (tem.Tunnels().contains(split.key)) return;
    const uint32_t ftId = highestFtId_ + 1;
    if (std::ranges::any_of(tem.Tunnels(), [&](const auto& each) { return each.second.ftId == ftId; })) return;
    if (tem.Members().contains({original->second.ftId, ftId})) return;

    if (trace_) {
        *trace_ << "   TEM names FtId " << ftId << " a member of group " << original->second.ftId
                << " before it asks for tunnel " << s << '\n';
    }
    tem.UpdateMember({original->second.ftId, ftId});
    split.flags = TNQ_TUNNEL_FLAG_SPLIT;
    split.inheritsIgpMetric = s % 3 == 0;
    // With BFD of its own, which it gives up once it joins.
    split.tunnelBfd = BfdTimers{};
    split.bfdForTunnel = kBfdSession | kBfdSubscription;
    tem.AskToAdd(split);
    namedAhead_.push_back({original->second.ftId, ftId, split.key});
}

void MembershipWorkload::FollowNamedAhead(bool atRest) {
    TemClient& tem = router_.tem;
    std::erase_if(namedAhead_, [&](NamedAhead& named) {
        const std::pair pair{named.originalFtId, named.splitFtId};
        if (!tem.Members().contains(pair)) return true;
        const auto split = tem.Tunnels().find(named.split);
        const bool holds = split != tem.Tunnels().end() && split->second.code == AnswerCode::Success &&
                           split->second.ftId == named.splitFtId;
        if (!named.taken && holds) {
            named.taken = true;
            if (trace_) *trace_ << "   tunnel " << named.split.tunnelId << " takes the FtId of its membership\n";
            if (!atRest) return false;
        }
        const bool another = std::ranges::any_of(tem.Tunnels(), [&](const auto& each) {
            return each.second.ftId == named.splitFtId && !(each.first == named.split);
        });
        const bool waits = split != tem.Tunnels().end() && split->second.code == AnswerCode::None;
        if (another || !holds) {
            if (waits && !another && !atRest) return false;
            if (trace_) *trace_ << "   TEM deletes the membership of FtId " << named.splitFtId << " named in vain\n";
            tem.DeleteMember(pair.first, pair.second);
            return true;
        }
        if (!atRest && !random_.Percent(kPercentNamedAgain)) return false;
        if (trace_) *trace_ << "   TEM names tunnel " << named.split.tunnelId << " a member again\n";
        tem.UpdateMember({pair.first, pair.second});
        return true;
    });
}

void MembershipWorkload::SettleAtRest() {
    FollowNamedAhead(true);
    router_.bus.Settle();
}

// In active/backup the engines hold the member that carries the group, and only that one: one over an LSP is
// chosen.
bool MembershipWorkload::LoseDeleteAtRest() {
    TemClient& tem = router_.tem;
    std::vector<std::pair<uint32_t, uint32_t>> active;
    for (const auto& [pair, member] : tem.Members()) {
        if (!member.IsOwn() || !member.hasMode || member.backupType != kActiveBackup) continue;
        std::vector<uint32_t> held;
        for (const fesi::AssociatedTunnel& row : router_.engine.tables.associatedMembers.All()) {
            if (row.key.uiOriginalFtid == pair.first) held.push_back(row.key.uiSplitFtid);
        }
        if (held.size() != 1 || held[0] == pair.first || !tem.Members().contains({pair.first, held[0]})) continue;
        // Its traffic runs over an LSP, which the group's FtIds name.
        if (const fesi::Tunnel* row = router_.engine.tables.tunnels.Find(held[0]); row && row->lspXcIndex != 0) {
            active.emplace_back(pair.first, held[0]);
        }
    }
    if (active.empty() || !random_.Percent(kPercentLostDeletes)) return false;
    const auto [originalFtId, splitFtId] = active[random_.Below(active.size())];
    if (trace_) {
        *trace_ << "   TEM's delete of the active member " << splitFtId << " of group " << originalFtId << " is lost\n";
    }
    // Someone watches the group by the original's FtId, whose LSP is the carrier's.
    if (!router_.sla.byFtId.contains(originalFtId)) router_.sla.SubscribeByFtId(originalFtId);
    router_.bus.Settle();
    router_.bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
    tem.DeleteMember(originalFtId, splitFtId);
    router_.bus.Settle();
    return true;
}

}  // namespace sim
