// The static-LSP entry of the engines' point-to-point table: which cross-connects, the reverse one too for a
// bidirectional static LSP, belong to a configured static LSP, with its loopback and the session it serves.
// The entry is keyed by the LSP's name id alone, so one delete removes both directions of a pair.
//
// The configuration names the tunnel as the operator typed it; where this node is the ingress, the tunnel
// that TEM bound takes its place, and an egress names itself.
#include "fes/encode.h"
#include "fes/feature_encode.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"

namespace {

struct Session {
    NodeRole role;
    uint16_t tunnelId;
    Ipv4Addr ingress;
    Ipv4Addr egress;
};

// The bound static tunnel stands in for the configured session at the ingress; the egress is this node.
void TakeRoleOverrides(fesi::StaticLsp& fields, const Session& configured, uint32_t nameId, TNQ_LOCAL_S& ctx) {
    fields.sessionId = configured.tunnelId;
    fields.ingress = configured.ingress;
    fields.egress = configured.egress;
    if (configured.role == NodeRole::Ingress) {
        if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindStaticTnnlCbByLspNameId(nameId, ctx)) {
            fields.sessionId = tunnel->TunnelKey.tunnelId;
            fields.ingress = tunnel->TunnelKey.ipv4.extTunnelId;
            fields.egress = tunnel->TunnelKey.ipv4.egress;
        }
    } else if (configured.role == NodeRole::Egress) {
        fields.egress = ctx.self.LsrID;
    }
}

void FillFromBiStatic(fesi::StaticLsp& fields, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const bool forward = lsp.key.slsp.direction == SlspDirection::Forward;
    fields.uiXcIndex = forward ? lsp.LspXcIndex : lsp.RvsXcIndex;
    fields.uiRvsXcindex = forward ? lsp.RvsXcIndex : lsp.LspXcIndex;
    const uint32_t nameId = lsp.key.slsp.LspNameId;
    const TNQ_SLSPM_BISTATICLSP_S* configured = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
    if (!configured) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Find bi lsp entry");
    fields.ucLoopback = configured->ucLoopbackFlag;
    TakeRoleOverrides(fields,
                      {configured->LsrRole, configured->TunnelId, configured->IngressLsrId, configured->EgressLsrId},
                      nameId, ctx);
}

void FillFromStaticCr(fesi::StaticLsp& fields, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    fields.uiXcIndex = lsp.LspXcIndex;
    const uint32_t nameId = lsp.key.slsp.LspNameId;
    const TNQ_SLSPM_STATIC_CRLSP_S* configured = TNQ_SLSPM_GetCrSlspCb(nameId, ctx);
    if (!configured) return;
    const TNQ_TUNNEL_KEY_S& key = configured->tunnelKey;
    TakeRoleOverrides(fields, {configured->LsrRole, key.tunnelId, key.ipv4.extTunnelId, key.ipv4.egress}, nameId, ctx);
}

}  // namespace

void TNQ_EncodeTlvFesiUpdStaticLsp(const TNQ_LSP_CB_S& lsp, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_STATIC_LSP);
    auto& fields = out.AddTlv<fesi::StaticLsp>(oper);
    fields.uiLspNameId = lsp.key.slsp.LspNameId;
    if (lsp.key.type == LspKeyType::BiStatic) {
        FillFromBiStatic(fields, lsp, ctx);
    } else if (lsp.key.type == LspKeyType::StaticCr) {
        FillFromStaticCr(fields, lsp, ctx);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata static lsp to fes.[uiLspNameId=0x%x, uiXcIndex=0x%x, uiRvsXcindex=0x%x, ucLoopback=%u, "
              "sessid=%u, ingress=0x%x, egress=0x%x]",
              Raw(fields.uiLspNameId), Raw(fields.uiXcIndex), Raw(fields.uiRvsXcindex), fields.ucLoopback,
              Raw(fields.sessionId), Raw(fields.ingress), Raw(fields.egress));
}

void TNQ_EncodeTlvFesiDelStaticLsp(uint32_t lspNameId, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_STATIC_LSP);
    out.AddTlv<be32>(oper, lspNameId);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete static lsp to fes.[uiLspNameId=0x%x]", lspNameId);
}

void TNQ_EncodeMsgFesiUpdStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_LSP_CB_S& lsp, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdStaticLsp(lsp, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, uint32_t lspNameId, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelStaticLsp(lspNameId, pack.usOper, out, ctx);
}
