// The GMPLS UNI entry: what the engines need to hand the traffic of a user-network interface to the data
// link that a GMPLS tunnel's working LSP runs over. The entry is keyed by the UNI interface alone.
//
// An LSP that switches whole data channels has no label on the link, so its entry says 0.
#include "fes/encode.h"
#include "fes/feature_encode.h"
#include "store/lsp_lookup.h"

namespace {

// The in side names the link if it can; an LSP that only leaves here names it by the out side.
std::optional<uint32_t> DataLinkOf(const TNQ_GMPLS_LSP_INFO_S& gmpls) {
    if (gmpls.DataLinkInIfIndex != TNQ_INVALID_IFINDEX) return gmpls.DataLinkInIfIndex;
    if (gmpls.DataLinkOutIfIndex != TNQ_INVALID_IFINDEX) return gmpls.DataLinkOutIfIndex;
    return std::nullopt;
}

void FillFromWorkingLsp(fesi::GmplsUni& fields, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_GMPLS_LSP_INFO_S& gmpls = *lsp.GmplsLspInfo;
    if (const std::optional<uint32_t> dataLink = DataLinkOf(gmpls)) {
        fields.uiPhyIfIndex = *dataLink;
    } else {
        TNQ_ERROR(ctx, "Get DataLinkIfIndex failed");
    }
    fields.uiSwtichType = Raw(gmpls.SwitchingType);

    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    if (!outSeg) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Find no outsegment entry");
        return;
    }
    if (gmpls.SwitchingType != GmplsSwitching::Dcsc) fields.uiLabel = outSeg->key.OutLabel;
}

}  // namespace

void TNQ_EncodeTlvFesiUpdGmplsUni(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_GMPLS_UNI);
    auto& fields = out.AddTlv<fesi::GmplsUni>(oper);
    fields.uiGmplsUniIf = tunnel.GmplsBindIfIndex;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    if (lsp && lsp->GmplsLspInfo) {
        FillFromWorkingLsp(fields, *lsp, ctx);
    } else {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Find no xc entry");
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ pack updata gmpls uni to fes.[uiGmplsUniIf=0x%x, uiPhyIfIndex=0x%x, uiSwtichType=%u, uiLabel=%u]",
              tunnel.GmplsBindIfIndex, Raw(fields.uiPhyIfIndex), Raw(fields.uiSwtichType), Raw(fields.uiLabel));
}

void TNQ_EncodeTlvFesiDelGmplsUni(uint32_t uniIfIndex, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_GMPLS_UNI);
    out.AddTlv<be32>(oper, uniIfIndex);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ pack delete gmpls uni to fes.[uiGmplsUniIfIndex=0x%x]", uniIfIndex);
}

void TNQ_EncodeMsgFesiUpdGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdGmplsUni(tunnel, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, uint32_t uniIfIndex, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelGmplsUni(uniIfIndex, pack.usOper, out, ctx);
}
