// TEM's segment-routed objects: SR-TE LSPs with the label stacks it computed, SRv6 LSPs with their SIDs,
// and stick labels, of which it learns the label from a notice when it left the label to the component.
#include "sim/peers/client_keys.h"
#include "sim/peers/tem/tem.h"

namespace sim {

namespace {

void WriteLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::Srh) return out.AddTlv(TLV_TNQI_IPV6_SID_LSPKEY, tnqi::Ipv6LspKey::Of(key));
    if (key.IsIpv6()) return out.AddTlv(TLV_TNQI_IPV6_LSPKEY, tnqi::Ipv6LspKey::Of(key));
    WriteKey(out, key);
}

void ReadLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key) {
    switch (tlv.type) {
        case TLV_TNQI_IPV6_SID_LSPKEY: key = tlv.As<tnqi::Ipv6LspKey>().Key(LspKeyType::Srh); break;
        case TLV_TNQI_IPV6_LSPKEY: key = tlv.As<tnqi::Ipv6LspKey>().Key(LspKeyType::Ipv6); break;
        default: ReadKey(tlv, key);
    }
}

void WriteLabels(TlvWriter& out, const std::vector<uint32_t>& labels) {
    for (uint32_t label : labels) out.AddTlv(TLV_TNQI_SRTE_LABEL, tnqi::SrTeLabel{label, 0, 1, {}});
}

void WriteOutInfo(TlvWriter& out, uint32_t mtu) {
    out.AddTlv(TLV_TNQI_MPLS_OUT_LSP_INFO, tnqi::OutLspInfo{.mtu = mtu});
}

// The parts of an SR-TE or SRv6 LSP that its add and its smoothing have in common.
void WriteSrLsp(TlvWriter& out, const SrLsp& lsp) {
    WriteLspKey(out, lsp.key);
    if (lsp.IsSrv6()) {
        auto stack = out.Open(TLV_TNQI_IPV6_SIDSTACK);
        out.Add(tnqi::StackHead{static_cast<uint8_t>(lsp.sids), {}});
        for (const Ipv6Addr& sid : lsp.SidList()) out.AddTlv(TLV_TNQI_IPV6_SID, tnqi::Ipv6Sid{sid, 0, 1, {}});
    } else {
        auto stack = out.Open(TLV_TNQI_SRTE_LABELSTACK);
        out.Add(tnqi::StackHead{static_cast<uint8_t>(lsp.labels.size()), {}});
        WriteLabels(out, lsp.labels);
    }
    WriteOutInfo(out, lsp.mtu);
}

void WriteStickLabel(TlvWriter& out, const StickLabel& stick, uint8_t keepLocal) {
    auto tlv = out.Open(TLV_TNQI_SRTE_STICKLABEL);
    out.Add(tnqi::StickLabel{stick.label, static_cast<uint8_t>(stick.labels.size()), {}, stick.plspId, keepLocal, {}});
    WriteLabels(out, stick.labels);
}

}  // namespace

bool IsOfTunnel(const TNQ_LSP_KEY_S& lsp, const TNQ_TUNNEL_KEY_S& tunnel) {
    if (lsp.tunnelId != tunnel.tunnelId) return false;
    switch (tunnel.type) {
        case TunnelKeyType::P2p:
            return !lsp.IsIpv6() && lsp.ipv4.egress == tunnel.ipv4.egress &&
                   lsp.ipv4.extTunnelId == tunnel.ipv4.extTunnelId;
        case TunnelKeyType::Ipv6: return lsp.type == LspKeyType::Ipv6 && CompareIpv6Ends(lsp.ipv6, tunnel.ipv6) == 0;
        case TunnelKeyType::Srh: return lsp.type == LspKeyType::Srh && CompareIpv6Ends(lsp.ipv6, tunnel.ipv6) == 0;
        default: return false;
    }
}

void TemClient::DeleteSrLspsOf(const TNQ_TUNNEL_KEY_S& tunnel) {
    if (tunnel.type != TunnelKeyType::Srh) return;
    std::vector<TNQ_LSP_KEY_S> keys;
    for (const auto& [key, lsp] : srLsps_) {
        if (IsOfTunnel(key, tunnel)) keys.push_back(key);
    }
    for (const TNQ_LSP_KEY_S& key : keys) DeleteSrLsp(key);
}

// The component takes them with the tunnel, if the tunnel's delete or its aging takes effect. A TEM that lost
// the tunnel and adds it again before the aging gives the component's tunnel back its down LSPs, which that
// TEM can no longer name.
void TemClient::ForgetSrLspsOf(const TNQ_TUNNEL_KEY_S& tunnel) {
    for (const auto& [key, lsp] : srLsps_) {
        if (IsOfTunnel(key, tunnel) && lsp.down && lsp.code == AnswerCode::Success) deletedWhileDown_.push_back(lsp);
    }
    std::erase_if(srLsps_, [&](const auto& listed) { return IsOfTunnel(listed.first, tunnel); });
}

void TemClient::AddSrLsp(const SrLsp& lsp) {
    SrLsp& listed = srLsps_[lsp.key] = lsp;
    if (!lsp.key.IsIpv6()) {
        // The LSPs of a tunnel lie next to each other, from LSP id 0 on.
        const TNQ_LSP_KEY_S first =
            MakeLspKey(lsp.key.type, lsp.key.tunnelId, 0, {lsp.key.ipv4.egress, lsp.key.ipv4.extTunnelId, 0, 0});
        for (auto other = srLsps_.lower_bound(first); other != srLsps_.end(); ++other) {
            const TNQ_LSP_KEY_S& key = other->first;
            if (key.type != lsp.key.type || key.tunnelId != lsp.key.tunnelId ||
                key.ipv4.egress != lsp.key.ipv4.egress || key.ipv4.extTunnelId != lsp.key.ipv4.extTunnelId) {
                break;
            }
            if (other->second.down) listed.displaced.push_back(key);
        }
    }
    if (lsp.IsSrv6()) {
        return Request(MSG_TNQI_ADD, Compose([&](TlvWriter& out) {
                           auto tlv = out.Open(TLV_TNQI_ADD_IPV6_SID_LSP);
                           out.Add(be32{0});
                           WriteSrLsp(out, lsp);
                       }));
    }
    Request(MSG_TNQI_ADD, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_ADD_SRTE_LSP);
                out.Add(tnqi::SrTeLspHead{0, lsp.role, 0, 0});
                WriteSrLsp(out, lsp);
            }));
}

void TemClient::DeleteSrLsp(const TNQ_LSP_KEY_S& key) {
    const bool srv6 = key.type == LspKeyType::Srh;
    if (const auto listed = srLsps_.find(key); listed != srLsps_.end()) {
        if (listed->second.down && listed->second.code == AnswerCode::Success)
            deletedWhileDown_.push_back(listed->second);
        srLsps_.erase(listed);
    }
    Request(MSG_TNQI_DELETE, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(srv6 ? TLV_TNQI_DEL_IPV6_SID_LSP : TLV_TNQI_DEL_SRTE_LSP);
                WriteLspKey(out, key);
            }));
}

void TemClient::DownSrTeLsp(const TNQ_LSP_KEY_S& key) {
    if (auto lsp = srLsps_.find(key); lsp != srLsps_.end()) lsp->second.down = true;
    Request(MSG_TNQI_UPDATE, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_SRTE_LSP_DOWN);
                WriteLspKey(out, key);
            }));
}

void TemClient::AddStickLabel(const StickLabel& stick) {
    StickLabel& held = stickLabels_[stick.plspId];
    held = stick;
    Request(MSG_TNQI_ADD, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_ADD_SRTE_STICKLABELSTACK);
                out.Add(be32{0});
                WriteStickLabel(out, stick, 0);
            }));
}

void TemClient::DeleteStickLabel(uint32_t plspId, bool byIdAlone) {
    const auto held = stickLabels_.find(plspId);
    const uint32_t label = held == stickLabels_.end() || byIdAlone ? 0 : held->second.label;
    if (held != stickLabels_.end()) stickLabels_.erase(held);
    Request(MSG_TNQI_DELETE, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_DEL_SRTE_STICKLABELSTACK);
                out.Add(be32{0});
                out.AddTlv(TLV_TNQI_DEL_SRTE_STICKLABEL, tnqi::StickLabelKey{label, plspId});
            }));
}

// A down LSP is not re-sent, and the component keeps it: it ages no SR-TE LSP that it knows to be down.
void TemClient::ResendSr(Batch& batch) {
    for (const auto& [key, lsp] : srLsps_) {
        if (lsp.code != AnswerCode::Success || lsp.down) continue;
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(lsp.IsSrv6() ? TLV_TNQI_BATCH_UPDATE_SRHLSP : TLV_TNQI_BATCH_UPDATE_SRTELSP);
            if (!lsp.IsSrv6())
                out.AddTlv(TLV_TNQI_BATCH_UPDATE_SRTELSP_INFO, tnqi::SrTeLspInfo{1, lsp.role, lsp.key.lspId});
            WriteSrLsp(out, lsp);
        });
    }
    // One that waits for its label goes with label 0, and the component asks for one again.
    for (const auto& [plspId, stick] : stickLabels_) {
        if (stick.code != AnswerCode::Success) continue;
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_STICK_LABEL);
            WriteStickLabel(out, stick, stick.learned ? 1 : 0);
        });
    }
    // An add that was not answered may have come or not, and one that came would only be aged in a later
    // smoothing: so TEM gives it up.
    std::vector<TNQ_LSP_KEY_S> lsps;
    for (const auto& [key, lsp] : srLsps_) {
        if (lsp.code == AnswerCode::None) lsps.push_back(key);
    }
    for (const TNQ_LSP_KEY_S& key : lsps) DeleteSrLsp(key);
    std::vector<uint32_t> sticks;
    for (const auto& [plspId, stick] : stickLabels_) {
        if (stick.code == AnswerCode::None) sticks.push_back(plspId);
    }
    for (const uint32_t plspId : sticks) DeleteStickLabel(plspId);
}

bool TemClient::UnderstandSr(const Tlv& tlv) {
    switch (tlv.type) {
        case TLV_TNQI_ADD_SRTE_LSP_RSP:
        case TLV_TNQI_ADD_IPV6_SID_LSP_RSP: {
            const auto head = tlv.As<tnqi::AddAnswerHead>();
            srAnswers.push_back(AnswerCode{head.result});
            TNQ_LSP_KEY_S key{};
            TlvReader subTlvs = tlv.SubTlvs(sizeof(head));
            while (auto sub = subTlvs.Next()) ReadLspKey(*sub, key);
            const auto lsp = srLsps_.find(key);
            if (lsp == srLsps_.end()) return true;
            // A new SR-TE LSP of an IPv4 tunnel takes away those of the tunnel that were down before it came.
            const bool created = lsp->second.code == AnswerCode::None && head.result == Raw(AnswerCode::Success);
            lsp->second.code = AnswerCode{head.result};
            if (!created) return true;
            // The answer is the same when the component found the LSP already there, and then took none away.
            for (const TNQ_LSP_KEY_S& gone : std::exchange(lsp->second.displaced, {})) {
                if (const auto listed = srLsps_.find(gone); listed != srLsps_.end() && listed->second.down) {
                    deletedWhileDown_.push_back(listed->second);
                    srLsps_.erase(listed);
                }
            }
            return true;
        }
        case TLV_TNQI_ADD_SRTE_STICKLABEL_RSP: {
            const auto head = tlv.As<tnqi::AddAnswerHead>();
            stickAnswers.push_back(AnswerCode{head.result});
            TlvReader subTlvs = tlv.SubTlvs(sizeof(head));
            while (auto sub = subTlvs.Next()) {
                if (sub->type != TLV_TNQI_SRTE_STICKLABEL) continue;
                const auto key = sub->As<tnqi::StickLabel>();
                if (auto stick = stickLabels_.find(key.plspId); stick != stickLabels_.end()) {
                    stick->second.code = AnswerCode{head.result};
                }
            }
            return true;
        }
        case TLV_TNQI_NOTIFY_STICK_LABEL: {
            TlvReader subTlvs(tlv.value);
            while (auto sub = subTlvs.Next()) {
                const auto info = sub->As<tnqi::StickLabelInfo>();
                const auto stick = stickLabels_.find(info.plspId);
                // The component tells only of labels that it was left to find. A notice for a stick label with
                // TEM's own label is a repeat for one that had the PLSP id before, and was deleted since.
                if (stick == stickLabels_.end() || (stick->second.label != 0 && !stick->second.learned)) continue;
                stick->second.refused = info.returnCode != 0;
                stick->second.label = stick->second.refused ? 0 : uint32_t{info.stickLabel};
                stick->second.learned = !stick->second.refused;
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace sim
