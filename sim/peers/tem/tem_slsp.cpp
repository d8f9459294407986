// TEM's bindings of static LSPs to its tunnels: an add names the tunnel and the LSP with the tunnel's shutdown
// state and is answered; the component then reports the LSP's state whenever it changes. A smoothing re-sends
// every binding, and the component re-sends the state of every bound LSP.
#include "sim/peers/tem/tem.h"

namespace sim {

namespace {

void WriteBinding(TlvWriter& out, const SlspBinding& binding) {
    out.AddTlv(TLV_TNQI_SLSP_REQ_KEY, tnqi::SlspReqKey{binding.tnlNameId, binding.lspNameId});
    out.AddTlv<be32>(TLV_TNQI_TUNNEL_SHUTDOWN, binding.shutdown ? 1 : 0);
}

}  // namespace

void TemClient::BindStaticLsp(uint32_t tnlNameId, uint32_t lspNameId, bool shutdown) {
    SlspBinding& binding = slspBindings_[lspNameId] = {tnlNameId, lspNameId, shutdown, false};
    const uint32_t number = NewTransaction();
    Request(MSG_TNQI_ADD, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_ADD_SLSP_REQ_NODE);
                out.Add<be32>(number);
                WriteBinding(out, binding);
            }));
}

void TemClient::UnbindStaticLsp(uint32_t tnlNameId, uint32_t lspNameId, bool shutdown) {
    const auto bound = slspBindings_.find(lspNameId);
    if (bound != slspBindings_.end() && bound->second.tnlNameId == tnlNameId) {
        // What it heard of the LSP while bound is no longer its own.
        slspBindings_.erase(bound);
        slspReports.erase(lspNameId);
    }
    const SlspBinding binding{tnlNameId, lspNameId, shutdown, false};
    Request(MSG_TNQI_DELETE, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_DEL_SLSP_REQ_NODE);
                WriteBinding(out, binding);
            }));
}

void TemClient::ResendSlsp(Batch& batch) {
    for (const auto& [lspNameId, binding] : slspBindings_) {
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_SLSP_REQ_NODE);
            WriteBinding(out, binding);
        });
    }
}

bool TemClient::UnderstandSlsp(const Tlv& tlv) {
    if (tlv.type == TLV_TNQI_ADD_SLSP_REQ_NODE_RSP) {
        TlvReader subTlvs = tlv.SubTlvs(sizeof(be32));
        while (auto sub = subTlvs.Next()) {
            if (sub->type != TLV_TNQI_SLSP_REQ_KEY) continue;
            const auto key = sub->As<tnqi::SlspReqKey>();
            const auto bound = slspBindings_.find(key.lspNameId);
            if (bound != slspBindings_.end() && bound->second.tnlNameId == key.tunnelNameId) {
                bound->second.answered = true;
            }
        }
        return true;
    }
    if (tlv.type != TLV_TNQI_SLSP_REPORT) return false;
    ++slspReportCount;
    uint32_t lspNameId = 0;
    SlspReport report;
    TlvReader subTlvs(tlv.value);
    while (auto sub = subTlvs.Next()) {
        if (sub->type == TLV_TNQI_SLSP_REQ_KEY) {
            const auto key = sub->As<tnqi::SlspReqKey>();
            lspNameId = key.lspNameId;
            report.tnlNameId = key.tunnelNameId;
        } else if (sub->type == TLV_TNQI_SLSP_INFO_REPORT) {
            report.mtu = sub->As<be32>(0);
            report.outIfIndex = sub->As<be32>(4);
            report.status = sub->As<uint8_t>(8);
            report.downIfAddress = sub->As<be32>(12);
        }
    }
    // A report that the LSP is down again tells TEM nothing new.
    const auto last = slspReports.find(lspNameId);
    if (report.status == 1 || last == slspReports.end() || last->second.status != report.status) {
        slspReported.insert(lspNameId);
    }
    slspReports[lspNameId] = report;
    return true;
}

}  // namespace sim
