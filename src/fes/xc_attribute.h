// Which LSPs have an XC attribute in the forwarding engines, and for how long.
#pragma once

#include "tnq/context.h"

// Point-to-point LSPs, static CR-LSPs by their plain type, and P2MP LSPs.
inline bool TNQ_LspTypeHasXcAttr(const TNQ_LSP_CB_S& lsp) {
    return lsp.LspType == TNQ_LSP_TYPE_P2MP || (lsp.LspType & ~TNQ_LSP_TYPE_STATIC) == TNQ_LSP_TYPE_P2P;
}

// The type that an LSP's attribute is known by at the engines, beside its XC index.
inline fesi::XcType XcTypeOf(const TNQ_LSP_CB_S& lsp) {
    return lsp.Is(TNQ_LSP_TYPE_P2MP) ? fesi::kXcP2mp : fesi::kXcP2p;
}

inline bool TNQ_IsStaticCrLspBeforeEgress(const TNQ_LSP_CB_S& lsp) {
    return lsp.key.type == LspKeyType::StaticCr && lsp.LsrRole != NodeRole::Egress;
}

// Before its egress a signalled LSP needs the attribute only for its traffic to be counted.
inline bool TNQ_IsUncountedRsvpLsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    return lsp.key.type == LspKeyType::P2p && lsp.LsrRole != NodeRole::Egress && ctx.config.ucTransitStatisticFlag == 0;
}

// Whether the LSP still has a segment that is up.
bool TNQ_IsNeedUpdateXcAttr(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

enum class XcAttrOccasion : uint8_t { QueueUpdate, PackUpdate, Delete };

// The segments are those that a delete takes away. No attribute is sent without an LSP.
bool TNQ_IsNeedUpdateOrDeleteXcAttr(XcAttrOccasion occasion, const TNQ_LSP_CB_S* lsp, const TNQ_IN_SEGMENT_CB_S* inSeg,
                                    const TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx);
