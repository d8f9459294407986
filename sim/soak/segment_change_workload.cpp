#include "sim/soak/segment_change_workload.h"

#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which each of these comes: ten times or so in a run of 300 LSPs, the fast
// switch a few times.
constexpr uint32_t kPerMilleRemoteLabel = 15;
constexpr uint32_t kPerMilleFastSwitch = 4;
constexpr uint32_t kPerMilleOwnSids = 12;
constexpr uint32_t kPerMilleChangedSids = 10;
// TEM's remote labels, a few so that a change may come back to one that was named before.
constexpr uint32_t kFirstRemoteLabel = 60'000;
constexpr uint32_t kRemoteLabels = 8;
// The LSPs with SIDs of their own have ids above those of the other SRv6 LSPs of a tunnel.
constexpr uint16_t kFirstOwnSidsLspId = 4;
constexpr uint16_t kOwnSidsLsps = 2;
constexpr uint32_t kMostSids = 3;

bool IsUsableSrLsp(const SrLsp& lsp) { return lsp.code == AnswerCode::Success && !lsp.down; }

// 2001:db8:5:<version>::<tunnel>:<LSP id>:<number>, so that no two LSPs share a SID and a change gives others.
Ipv6Addr OwnSid(const TNQ_LSP_KEY_S& key, size_t number, uint8_t version) {
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8, 0x00, 0x05, 0x00, version};
    sid[11] = static_cast<uint8_t>(key.tunnelId >> 8);
    sid[12] = static_cast<uint8_t>(key.tunnelId);
    sid[13] = static_cast<uint8_t>(key.lspId);
    sid[15] = static_cast<uint8_t>(number);
    return sid;
}

}  // namespace

void SegmentChangeWorkload::Note(const std::string& what) const {
    if (trace_) *trace_ << "   " << what << '\n';
}

void SegmentChangeWorkload::Act() {
    if (remoteLabels_.Below(1000) < kPerMilleRemoteLabel) ChangeRemoteLabel();
    if (fastSwitch_.Below(1000) < kPerMilleFastSwitch) SwitchFast();
    if (ownSids_.Below(1000) < kPerMilleOwnSids) AddSrv6LspWithOwnSids();
    if (changedSids_.Below(1000) < kPerMilleChangedSids) ChangeSrv6Sids();
}

// The tunnel comes up over one of its LSPs, or two with the second in the hot-standby slot, and names the remote
// label that their stacks carry.
void SegmentChangeWorkload::ChangeRemoteLabel() {
    TemClient& tem = router_.tem;
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && (tunnel.type & TNQ_TNNL_TYPE_SRTE) != 0) tunnels.push_back(tunnel);
    }
    if (tunnels.empty()) return;
    Tunnel tunnel = tunnels[remoteLabels_.Below(tunnels.size())];
    std::vector<uint16_t> lspIds;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (IsOfTunnel(key, tunnel.key) && IsUsableSrLsp(lsp)) lspIds.push_back(key.lspId);
    }
    if (lspIds.empty()) return;
    remoteLabels_.Shuffle(lspIds);
    const uint16_t secondary = lspIds.size() > 1 && remoteLabels_.Percent(60) ? lspIds[1] : 0;
    Tunnel::SrTeExt ext = tunnel.srTeExt.value_or(Tunnel::SrTeExt{});
    ext.remoteLabel = kFirstRemoteLabel + remoteLabels_.Below(kRemoteLabels);
    tunnel.srTeExt = ext;
    Note("TEM names remote label " + std::to_string(ext.remoteLabel) + " for SR-TE tunnel " +
         std::to_string(tunnel.stId) + " over LSPs " + std::to_string(lspIds[0]) + " and " + std::to_string(secondary));
    tem.Update(tunnel.Up(lspIds[0], secondary));
}

void SegmentChangeWorkload::SwitchFast() {
    const auto& acts = router_.config.fastSwitchActs;
    const uint8_t flag = acts.empty() || acts.back().flag == 0 ? 1 : 0;
    Note(std::string("the operator turns the SR-TP fast switch ") + (flag ? "on" : "off"));
    router_.config.SetSrtpFastSwitch(flag);
}

void SegmentChangeWorkload::AddSrv6LspWithOwnSids() {
    TemClient& tem = router_.tem;
    std::vector<Tunnel> tunnels;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code == AnswerCode::Success && key.type == TunnelKeyType::Srh) tunnels.push_back(tunnel);
    }
    if (tunnels.empty()) return;
    const Tunnel& tunnel = tunnels[ownSids_.Below(tunnels.size())];
    const auto lspId = static_cast<uint16_t>(kFirstOwnSidsLspId + ownSids_.Below(kOwnSidsLsps));
    SrLsp lsp{.key = MakeIpv6LspKey(LspKeyType::Srh, tunnel.key.tunnelId, lspId, tunnel.key.ipv6)};
    if (tem.SrLsps().contains(lsp.key)) return;
    const uint32_t sids = 1 + ownSids_.Below(kMostSids);
    for (uint32_t n = 1; n <= sids; ++n) lsp.ownSids.push_back(OwnSid(lsp.key, n, 1));
    lsp.sids = sids;
    Note("TEM adds SRv6 LSP " + std::to_string(lspId) + " of tunnel " + std::to_string(tunnel.stId) + " with " +
         std::to_string(sids) + " SIDs of its own");
    tem.AddSrLsp(lsp);
}

// Of any SRv6 LSP with two SIDs or more: the first stays, the others are new.
void SegmentChangeWorkload::ChangeSrv6Sids() {
    TemClient& tem = router_.tem;
    std::vector<SrLsp> lsps;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (lsp.IsSrv6() && IsUsableSrLsp(lsp) && lsp.sids >= 2) lsps.push_back(lsp);
    }
    if (lsps.empty()) return;
    SrLsp lsp = lsps[changedSids_.Below(lsps.size())];
    const auto version = static_cast<uint8_t>(2 + changedSids_.Below(250));
    std::vector<Ipv6Addr> sids{lsp.Sid(1)};
    for (size_t n = 2; n <= lsp.sids; ++n) sids.push_back(OwnSid(lsp.key, n, version));
    lsp.ownSids = std::move(sids);
    lsp.code = AnswerCode::None;
    lsp.displaced.clear();
    Note("TEM adds SRv6 LSP " + std::to_string(lsp.key.lspId) + " of tunnel " + std::to_string(lsp.key.tunnelId) +
         " again with other SIDs behind its first");
    tem.AddSrLsp(lsp);
}

}  // namespace sim
