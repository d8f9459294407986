// The deletion of single leaves of a P2MP LSP: one TLV each, naming the LSP by its key and the leaf by its
// role and address. The LSP itself stays, so the standby needs nothing else to find what to free.
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "store/lsp_lookup.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

const TNQ_LEAF_KEY_S* LeafOf(const HaiLspEntry& entry) { return entry.kind == HaiKind::Leaf ? &entry.leaf : nullptr; }

Result TNQ_EncodeRBDelLeafMsg(const TNQ_LEAF_KEY_S& leaf, const TNQ_LSP_CB_S& lsp, const Pack& pack, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    {
        const HaiMessage message(pack, out);
        TNQ_EncodeHaiDelLspTlvForRB(leaf, lsp, out, ctx);
    }
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb upd lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

}  // namespace

Result TNQ_PackMsgDelLeaf(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& named = entry.As<HaiLspEntry>();
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(named.xcIndex, ctx);
    if (!lsp) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb,[uiLspXcIndex = 0x%x], [LeafAddress = 0x%x]",
                      named.xcIndex, named.leaf.address);
        return TNQ_ERR_CANNOT_PACK;
    }
    const TNQ_LEAF_KEY_S* leaf = LeafOf(named);
    if (!leaf) return TNQ_ERR_CANNOT_PACK;
    return TNQ_EncodeRBDelLeafMsg(*leaf, *lsp, pack, out, ctx);
}

Result TNQ_PackTnqHaiTlvRBDelLeaf(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& named = entry.As<HaiLspEntry>();
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(named.xcIndex, ctx);
    if (!lsp) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb [uiOutIndex = 0x%x]", named.outSegIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    const TNQ_LEAF_KEY_S* leaf = LeafOf(named);
    if (!leaf) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiDelLspTlvForRB(*leaf, *lsp, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the del leaf tlv[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}
