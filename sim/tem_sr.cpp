// TEM's segment-routed objects: SR-TE LSPs with the label stacks it computed, SRv6 LSPs with their SIDs,
// and stick labels, of which it learns the label from a notice when it left the label to the component.
#include "sim/client_keys.h"
#include "sim/tem.h"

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

void WriteOutInfo(TlvWriter& out) { out.AddTlv(TLV_TNQI_MPLS_OUT_LSP_INFO, tnqi::OutLspInfo{.mtu = 1500}); }

// The parts of an SR-TE or SRv6 LSP that its add and its smoothing have in common.
void WriteSrLsp(TlvWriter& out, const SrLsp& lsp) {
    WriteLspKey(out, lsp.key);
    if (lsp.IsSrv6()) {
        auto stack = out.Open(TLV_TNQI_IPV6_SIDSTACK);
        out.Add(tnqi::StackHead{static_cast<uint8_t>(lsp.sids), {}});
        for (size_t n = 1; n <= lsp.sids; ++n) {
            Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
            sid[15] = static_cast<uint8_t>(n);
            out.AddTlv(TLV_TNQI_IPV6_SID, tnqi::Ipv6Sid{sid, 0, 1, {}});
        }
    } else {
        auto stack = out.Open(TLV_TNQI_SRTE_LABELSTACK);
        out.Add(tnqi::StackHead{static_cast<uint8_t>(lsp.labels.size()), {}});
        WriteLabels(out, lsp.labels);
    }
    WriteOutInfo(out);
}

void WriteStickLabel(TlvWriter& out, const StickLabel& stick, uint8_t keepLocal) {
    auto tlv = out.Open(TLV_TNQI_SRTE_STICKLABEL);
    out.Add(tnqi::StickLabel{stick.label, static_cast<uint8_t>(stick.labels.size()), {}, stick.plspId, keepLocal, {}});
    WriteLabels(out, stick.labels);
}

}  // namespace

void TemClient::AddSrLsp(const SrLsp& lsp) {
    srLsps_[lsp.key] = lsp;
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
    srLsps_.erase(key);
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

// A down LSP is not re-sent: the component ages it out.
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
    for (const auto& [plspId, stick] : stickLabels_) {
        if (stick.code != AnswerCode::Success || stick.label == 0) continue;
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_STICK_LABEL);
            WriteStickLabel(out, stick, 1);
        });
    }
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
            if (auto lsp = srLsps_.find(key); lsp != srLsps_.end()) lsp->second.code = AnswerCode{head.result};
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
                if (stick == stickLabels_.end()) continue;
                stick->second.refused = info.returnCode != 0;
                stick->second.label = stick->second.refused ? 0 : uint32_t{info.stickLabel};
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace sim
