// TEM's side of self-ping: it asks for a check of an LSP, keeps the result that the component tells it, and
// gives its view of every such LSP again in each smoothing.
#include "sim/peers/tem/tem.h"

namespace sim {

void TemClient::SelfPing(const TNQ_LSP_KEY_S& key, uint8_t capability, uint32_t duration) {
    // A stopped check stays in TEM's view, with capability 0, and goes with the others into each smoothing.
    const uint8_t status = capability == 1 ? TNQ_SELFPING_STATUS_CHECKING : TNQ_SELFPING_STATUS_NONE;
    selfPings_.insert_or_assign(key, SelfPingView{capability, status, duration});
    Request(MSG_TNQI_UPDATE, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(TLV_TNQI_SELFPING);
                out.AddTlv(TLV_TNQI_P2P_IPV4_LSPKEY, tnqi::P2pLspKey::Of(key));
                out.AddTlv(TLV_TNQI_SELFPING_INFO, tnqi::SelfPingInfo{capability, {}, duration});
            }));
}

namespace {

bool IsResult(uint8_t status) {
    return status == TNQ_SELFPING_STATUS_SUCCESS || status == TNQ_SELFPING_STATUS_TIMEOUT ||
           status == TNQ_SELFPING_STATUS_FAILED;
}

}  // namespace

void TemClient::NoteLspWent(const TNQ_LSP_KEY_S& key) {
    const auto found = selfPings_.find(key);
    if (found != selfPings_.end()) found->second.lspWent = true;
}

void TemClient::ResendSelfPing(Batch& batch) {
    for (auto& [key, view] : selfPings_) {
        if (view.capability == 1 && IsResult(view.status) && view.lspWent) view.rerunBySmoothing = true;
        batch.Add([&](TlvWriter& out) {
            auto tlv = out.Open(TLV_TNQI_SELFPING_SMOOTH);
            out.AddTlv(TLV_TNQI_P2P_IPV4_LSPKEY, tnqi::P2pLspKey::Of(key));
            out.AddTlv(TLV_TNQI_SELFPING_SMOOTH_INFO,
                       tnqi::SelfPingSmoothInfo{view.capability, view.status, {}, view.duration});
        });
    }
}

bool TemClient::UnderstandSelfPing(const Tlv& tlv) {
    if (tlv.type != TNQ_SELFPING_RESULT_TLV) return false;
    TNQ_LSP_KEY_S key{};
    std::optional<uint8_t> status;
    TlvReader subTlvs = tlv.SubTlvs();
    while (auto sub = subTlvs.Next()) {
        if (sub->type == TLV_TNQI_P2P_IPV4_LSPKEY) {
            const auto wire = sub->As<tnqi::P2pLspKey>();
            key = MakeLspKey(LspKeyType::P2p, wire.tunnelId, wire.lspId,
                             {wire.egress, wire.extTunnelId, wire.sender, wire.rsvpXcIndex});
        }
        if (sub->type == TNQ_SELFPING_STATUS_TLV) status = sub->As<tnqi::SelfPingStatus>().status;
    }
    const auto found = selfPings_.find(key);
    if (found != selfPings_.end() && status) {
        SelfPingView& view = found->second;
        view.status = *status;
        // A result from before the LSP went may still be on its way after it went; the run that a smoothing
        // started is the one that ends the marks.
        if (view.rerunBySmoothing) view.lspWent = view.rerunBySmoothing = false;
    }
    // Kept with the other notifications as well.
    return false;
}

}  // namespace sim
