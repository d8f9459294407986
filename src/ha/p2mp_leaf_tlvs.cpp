// The deletion of single leaves of a P2MP LSP: one TLV each, naming the LSP by its key and the leaf by its
// role and address. The standby needs nothing else to find what to free. The deletion of an LSP's last leaf
// may have released the LSP before its TLV is packed, so the entry keeps the LSP's key.
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "store/lsp_lookup.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

const TNQ_LEAF_KEY_S* LeafOf(const HaiLspEntry& entry) { return entry.kind == HaiKind::Leaf ? &entry.leaf : nullptr; }

// The LSP that the entry names, if it is still there; a new LSP may have its XC index.
const TNQ_LSP_CB_S* LspOf(const HaiLspEntry& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(entry.xcIndex, ctx);
    return lsp && (!entry.leafOwner || lsp->key == *entry.leafOwner) ? lsp : nullptr;
}

// False when neither the LSP nor its key is known.
bool EncodeDeletion(const HaiLspEntry& entry, const TNQ_LEAF_KEY_S& leaf, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (const TNQ_LSP_CB_S* lsp = LspOf(entry, ctx)) {
        TNQ_EncodeHaiDelLspTlvForRB(leaf, *lsp, out, ctx);
    } else if (entry.leafOwner) {
        TNQ_EncodeHaiDelLspTlvForRB(leaf, *entry.leafOwner, out, ctx);
    } else {
        return false;
    }
    return true;
}

Result TNQ_EncodeRBDelLeafMsg(const HaiLspEntry& entry, const TNQ_LEAF_KEY_S& leaf, const Pack& pack, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    {
        const HaiMessage message(pack, out);
        if (!EncodeDeletion(entry, leaf, out, ctx)) return TNQ_ERR_CANNOT_PACK;
    }
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb upd lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

}  // namespace

Result TNQ_PackMsgDelLeaf(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& named = entry.As<HaiLspEntry>();
    if (!LspOf(named, ctx) && !named.leafOwner) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb,[uiLspXcIndex = 0x%x], [LeafAddress = 0x%x]",
                      named.xcIndex, named.leaf.address);
        return TNQ_ERR_CANNOT_PACK;
    }
    const TNQ_LEAF_KEY_S* leaf = LeafOf(named);
    if (!leaf) return TNQ_ERR_CANNOT_PACK;
    return TNQ_EncodeRBDelLeafMsg(named, *leaf, pack, out, ctx);
}

Result TNQ_PackTnqHaiTlvRBDelLeaf(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& named = entry.As<HaiLspEntry>();
    if (!LspOf(named, ctx) && !named.leafOwner) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb [uiOutIndex = 0x%x]", named.outSegIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    const TNQ_LEAF_KEY_S* leaf = LeafOf(named);
    if (!leaf) return TNQ_ERR_CANNOT_PACK;
    EncodeDeletion(named, *leaf, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the del leaf tlv[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}
