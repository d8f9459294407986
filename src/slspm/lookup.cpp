// Lookups and walk steps over the static LSP manager's trees, for this folder and its callers elsewhere.
// Walks keep a key and come back here for the next record, so that a record freed between two slices is
// simply not found.
#include "slspm/slsp_data.h"

SlspConfigurationStamp TNQ_SLSPM_CurrentConfigurationStamp(const TNQ_LOCAL_S& ctx) {
    return {ctx.config.localSequence.high, ctx.config.localSequence.low};
}

bool TNQ_SLSPM_IsCfgSeqNewer(const SlspConfigurationStamp& first, const SlspConfigurationStamp& second) {
    return first.high > second.high || (first.high == second.high && first.low > second.low);
}

TNQ_SLSPM_BISTATICLSP_S* TNQ_SLSPM_GetBiSlspCb(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return ctx.slspm.biSlsps.Find(lspNameId);
}

TNQ_SLSPM_STATIC_CRLSP_S* TNQ_SLSPM_GetCrSlspCb(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return ctx.slspm.crLsps.Find(lspNameId);
}

TNQ_SLSPM_STATIC_CRLSP_S* TNQ_SLSPM_GetCrSlspCbByTunnel(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return ctx.slspm.crLspsByTunnel.Find(key);
}

namespace {

StaticLspSummary SummaryOf(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
    StaticLspSummary summary{.role = crLsp.LsrRole,
                             .inIfIndex = crLsp.uiInIfIndex,
                             .ingress = crLsp.tunnelKey.ipv4.extTunnelId,
                             .tunnelId = crLsp.tunnelKey.tunnelId,
                             .name = {}};
    if (crLsp.name) {
        const std::string_view name(crLsp.name);
        std::copy_n(name.data(), std::min(name.size(), summary.name.size() - 1), summary.name.data());
    }
    return summary;
}

// A direction arrives by the interface that the other one leaves by; the name is only in the name view.
StaticLspSummary SummaryOf(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    StaticLspSummary summary{.role = entry.LsrRole,
                             .inIfIndex = entry.backward.OutIfIndex,
                             .ingress = entry.IngressLsrId,
                             .tunnelId = entry.TunnelId,
                             .name = {}};
    TNQ_GetLspName(entry.LspNameId & 0xFFFF, summary.name, ctx);
    return summary;
}

}  // namespace

std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLspOfTunnel(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type != TunnelKeyType::P2p) return std::nullopt;
    TNQ_TUNNEL_KEY_S first = key;
    first.ipv4.egress = 0;
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = ctx.slspm.crLspsByTunnel.FindOrNext(first);
    if (!crLsp || crLsp->tunnelKey.tunnelId != key.tunnelId ||
        crLsp->tunnelKey.ipv4.extTunnelId != key.ipv4.extTunnelId) {
        return std::nullopt;
    }
    return SummaryOf(*crLsp);
}

std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type == LspKeyType::StaticCr) {
        if (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(key.slsp.LspNameId, ctx)) {
            return SummaryOf(*crLsp);
        }
    } else if (key.type == LspKeyType::BiStatic) {
        if (const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx)) {
            return SummaryOf(*entry, ctx);
        }
    }
    return std::nullopt;
}

TNQ_SLSPM_REQ_NODE_S* TNQ_SLSPM_GetSlspReqNode(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return ctx.slspm.reqNodes.Find(lspNameId);
}

TNQ_SLSPM_IF_CB_S* TNQ_SLSPM_FindIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx) { return ctx.slspm.interfaces.Find(ifIndex); }

TNQ_SLSPM_UNI_NODE_S* TNQ_SLSPM_GetUniSlspNode(const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    return ctx.slspm.uniNodes.Find(key);
}

TNQ_SLSPM_UNISTATICLSP_S* TNQ_SLSPM_GetUniSlspByNode(const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry) return nullptr;
    if (key.direction == SlspDirection::Forward) return &entry->forward;
    if (key.direction == SlspDirection::Backward) return &entry->backward;
    return nullptr;
}

bool TNQ_SLSPM_HasSectionAis(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    return ctx.slspm.sectionAis.Find(ifIndex) != nullptr;
}

void TNQ_SLSPM_GetStaticCrLspCfgBwInfo(uint32_t lspNameId, uint8_t& bitmap, uint32_t& bandwidth, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    bitmap = crLsp ? crLsp->BwBitmap : 0;
    bandwidth = crLsp ? crLsp->Bandwidth[0] : 0;
}

void TNQ_SLSPM_GetBiSlspCfgBwInfo(uint32_t lspNameId, SlspDirection direction, uint8_t& bitmap, uint32_t& bandwidth,
                                  TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_UNISTATICLSP_S* side = TNQ_SLSPM_GetUniSlspByNode({lspNameId, direction}, ctx);
    bitmap = side ? side->BwBitmap : 0;
    bandwidth = side ? side->Bandwidth[0] : 0;
}

bool TNQ_SLSPM_IsHardPipe(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    return entry && entry->ucFirmDuctEnable == 1;
}

namespace {

template <class Tree>
auto KeyOrNone(const typename Tree::Element* element) -> std::optional<typename Tree::Key> {
    if (!element) return std::nullopt;
    return Tree::KeyOf(*element);
}

}  // namespace

std::optional<StaticLspId> TNQ_SLSPM_FirstUniSlsp(const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<UniSlspTree>(ctx.slspm.uniNodes.First());
}

std::optional<StaticLspId> TNQ_SLSPM_NextUniSlsp(const StaticLspId& after, const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<UniSlspTree>(ctx.slspm.uniNodes.FindNext(after));
}

std::optional<StaticLspId> TNQ_SLSPM_FirstUniSlspOnIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_IF_CB_S* ifCb = ctx.slspm.interfaces.Find(ifIndex);
    return ifCb ? KeyOrNone<UniSlspIfTree>(ifCb->directions.First()) : std::nullopt;
}

std::optional<uint32_t> TNQ_SLSPM_FirstBiSlsp(const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<BiSlspTree>(ctx.slspm.biSlsps.First());
}

std::optional<uint32_t> TNQ_SLSPM_NextBiSlsp(uint32_t after, const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<BiSlspTree>(ctx.slspm.biSlsps.FindNext(after));
}

std::optional<uint32_t> TNQ_SLSPM_BiSlspFrom(uint32_t lspNameId, const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<BiSlspTree>(ctx.slspm.biSlsps.FindOrNext(lspNameId));
}

std::optional<uint32_t> TNQ_SLSPM_SlspReqNodeFrom(uint32_t lspNameId, const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<SlspReqNodeTree>(ctx.slspm.reqNodes.FindOrNext(lspNameId));
}

std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLsp(const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<CrLspTree>(ctx.slspm.crLsps.First());
}

std::optional<uint32_t> TNQ_SLSPM_NextStaticCrLsp(uint32_t after, const TNQ_LOCAL_S& ctx) {
    return KeyOrNone<CrLspTree>(ctx.slspm.crLsps.FindNext(after));
}

std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLspByOutIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_IF_CB_S* ifCb = ctx.slspm.interfaces.Find(ifIndex);
    return ifCb ? KeyOrNone<CrLspOutIfTree>(ifCb->crLspsOut.First()) : std::nullopt;
}

std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLspByInIf(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_IF_CB_S* ifCb = ctx.slspm.interfaces.Find(ifIndex);
    return ifCb ? KeyOrNone<CrLspInIfTree>(ifCb->crLspsIn.First()) : std::nullopt;
}
