// The packers of single changes to interfaces, tunnels and LSPs, of releases, and of the answers to those.
// An update whose object has gone in the meantime is dropped: its deletion follows.
#include "frame/key_text.h"
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "slspm/static_lsp.h"
#include "store/crc.h"
#include "store/interface.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// What is left of the things that an LSP's entry names. A release names nothing once its indexes have gone to
// another LSP: sent again for that one, it would take it off the standby, and its answer off the master too.
struct NamedByEntry {
    // Looks everything up afresh when the entry is packed, because the objects may have changed or
    // gone since it was queued. Callers must test lsp before using it.
    NamedByEntry(const HaiLspEntry& entry, TNQ_LOCAL_S& ctx) : entry(entry) {
        if (entry.outSegIndex != TNQ_INVALID_INDEX) outSeg = ctx.lsps.outSegsByIndex.Find(entry.outSegIndex);
        if (entry.inSegIndex != TNQ_INVALID_INDEX) inSeg = ctx.lsps.inSegsByIndex.Find(entry.inSegIndex);
        // A segment that was found decides the LSP, the out segment first; the XC index is used
        // only when neither was found. With an out index that finds nothing and an in index that
        // finds a segment, the LSP is that of the in segment.
        lsp = outSeg ? outSeg->lsp : inSeg ? inSeg->lsp : TNQ_GetLspCbByXcIndex(entry.xcIndex, ctx);
        // Only entries that carry releasedLsp are compared. Other entries take whatever LSP the
        // indexes lead to now.
        if (lsp && entry.releasedLsp && lsp->key != *entry.releasedLsp) {
            TNQ_INFO(ctx, "The release of (%s) finds (%s) by its indexes, and is dropped.",
                     LspKeyText(*entry.releasedLsp).c_str(), LspKeyText(lsp->key).c_str());
            // All three are cleared together, so that no caller can still encode a segment of the
            // LSP that took over the indexes.
            outSeg = nullptr;
            inSeg = nullptr;
            lsp = nullptr;
        }
    }

    // Points into the entry, and is null unless the entry is of the Leaf kind.
    const TNQ_LEAF_KEY_S* Leaf() const { return entry.kind == HaiKind::Leaf ? &entry.leaf : nullptr; }
    // Needs lsp to be set: with no segment and a leaf entry it reads the LSP's leaves. A leaf
    // counts only while the LSP still has it.
    bool HasSegmentOrLeaf() const { return outSeg || inSeg || (Leaf() && lsp->leaves.Find(*Leaf())); }

    // A reference, so the entry must outlive this object.
    const HaiLspEntry& entry;
    TNQ_OUT_SEGMENT_CB_S* outSeg = nullptr;
    TNQ_IN_SEGMENT_CB_S* inSeg = nullptr;
    // Null when nothing was found or when the release was dropped; the constructor sets it on
    // every path.
    const TNQ_LSP_CB_S* lsp;
};

// A segment-routed LSP is its stack, and is nothing without it.
bool IsSegmentRouted(const TNQ_LSP_CB_S& lsp) { return lsp.Is(TNQ_LSP_TYPE_SRTE) || lsp.LspType == TNQ_LSP_TYPE_SRH; }

// False for any LSP that is not segment-routed, since such an LSP has no stack to miss.
bool LacksItsStack(const TNQ_LSP_CB_S& lsp) {
    return lsp.Is(TNQ_LSP_TYPE_SRTE) ? !lsp.SrteLabeStack : lsp.LspType == TNQ_LSP_TYPE_SRH && !lsp.Ipv6SIDLsp;
}

// Tells whether an update has any content; named.lsp must be set. For a segment-routed LSP only
// the stack counts, and neither a segment nor a router makes up for a missing one. For the others
// one segment, one present leaf or the router is enough, and the caller decides when a router
// counts.
bool HasSomethingToTell(const NamedByEntry& named, bool routerCounts) {
    return IsSegmentRouted(*named.lsp) ? !LacksItsStack(*named.lsp) : named.HasSegmentOrLeaf() || routerCounts;
}

// The state flag of a router whose rate was found. The flag stays zero for a withdrawn one, which
// is how TNQ_PackTnqHaiTlvRBLspInfo tells them apart.
constexpr uint8_t kRateIsHeld = 1;

// A router that the LSP no longer has a rate from is told as withdrawn.
TNQ_CRC_ROUTER_INFO_S RouterOf(const NamedByEntry& named, TNQ_LOCAL_S& ctx) {
    // An address of 0 means that the entry names no router. The result then has LsrId 0 as well,
    // and callers test for that.
    const Ipv4Addr lsrId = named.entry.crcRouter;
    const TNQ_LSP_CRC_ROUTER_S* rate = lsrId != 0 ? TNQ_GetCrcRateRecordByLsrId(*named.lsp, lsrId, ctx) : nullptr;
    // With no record left to read, the error type has to come from the entry, which kept it.
    if (!rate) return {.LsrId = lsrId, .CrcErrType = named.entry.crcErrType};
    return {lsrId, kRateIsHeld, rate->Coefficient, rate->Power, rate->CrcErrType};
}

// Shared by the message and the TLV form of an update, so both describe the LSP alike. The router
// is handed over even when its LsrId is 0.
void EncodeChange(const NamedByEntry& named, const TNQ_CRC_ROUTER_INFO_S& router, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeHaiLspInfoTlvForRB({*named.lsp, named.outSeg, named.inSeg, named.Leaf(), &router}, out, ctx);
}

// Segments may both be null, as for an LSP that is known by its stack alone. The key is first put
// into a ReleasedLsp, the same form that a release without reply carries in its entry.
void EncodeRelease(const NamedByEntry& named, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    ReleasedLsp lsp;
    TNQ_SaveSrTeLspKeyOnUserData(lsp, *named.lsp);
    TNQ_EncodeHaiRbRelLsp(lsp, named.outSeg, named.inSeg, pack.uiMsgSn, out, ctx);
}

// Needs named.lsp to be set, which TNQ_PackTnqHaiMsgRBUpdSync checks before calling.
Result TNQ_EncodeRBRelLspMsg(const NamedByEntry& named, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // One segment is enough to identify the release here, even if the stack is gone. The refusal
    // comes before the HaiMessage is built, so no message is begun for it.
    if (!named.outSeg && !named.inSeg && LacksItsStack(*named.lsp)) return TNQ_ERR_CANNOT_PACK;
    const HaiMessage message(pack, out);
    EncodeRelease(named, pack, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the rb rel lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// The form that adds a release to a message already open, so it builds no HaiMessage. It also does
// its own lookup, where TNQ_EncodeRBRelLspMsg is given one.
Result TNQ_PackTnqHaiTlvRelLspInfo(const HaiLspEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const NamedByEntry named(entry, ctx);
    // Covers an LSP that is gone and a release that NamedByEntry dropped, as both leave lsp null.
    if (!named.lsp || LacksItsStack(*named.lsp)) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the segment cb[uiOutIndex = 0x%x], [uiInIndex = 0x%x]",
                      entry.outSegIndex, entry.inSegIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    EncodeRelease(named, pack, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack rb rel lsp tlv [usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Takes the LSP from the copy in the entry and looks nothing up, so it works after the LSP has
// been deleted. No segments are known by then, hence the two nulls.
Result TNQ_PackTnqHaiTlvRelLspNoReply(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The kind must be checked before the entry is read as a HaiSrTeLspEntry below.
    if (!TNQ_EXPECT(entry.kind == HaiKind::SrTeLsp)) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiRbRelLsp(entry.As<HaiSrTeLspEntry>().lsp, nullptr, nullptr, pack.uiMsgSn, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack rb rel lsp tlv[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result CheckRoomForIfCb(const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb upd ifcb msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_EncodeRBUpdTnnlMsg(const TNQ_TUNNEL_CB_S& tunnel, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdTnnlInfo(tunnel, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the rb upd tnnl msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Works from the key alone, because the tunnel itself need not exist any more when its deletion is
// packed.
Result TNQ_EncodeRBDelTnnlMsg(const TNQ_TUNNEL_KEY_S& key, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiDelTnnlInfo(key, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the rb del tnnl msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result CheckRoomForTunnelTlv(const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the tunnel tlv[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Everything in the answer comes from the entry, so it can be packed whatever has become of the
// LSP since the request.
Result TNQ_EncodeMsgRBSyncLspAck(const HaiSyncLspAnswerEntry& entry, const Pack& pack, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiRbSyncLspAck(entry.key, entry.outSeg, entry.value, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the rb sync lsp msg[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Like the answer to a synchronised LSP, this echoes what the entry holds and consults no store.
Result TNQ_EncodeMsgRBRelLspAck(const HaiRelLspAnswerEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiRbRelLspAck(entry.answer, entry.value, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the rb release lsp msg[usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

}  // namespace

// ---- Interfaces ----

Result TNQ_PackMsgRbUpdIfCb(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = entry.As<HaiIdEntry>().key;
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    // Tested before the HaiMessage is built, so an interface that has gone leaves no started
    // message behind.
    if (!ifCb) {
        TNQ_ERROR(ctx, "pstIfCb is null!");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Pack RbUpd IfCb msg,uiIfIndex=%d", ifIndex);
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiIfCbInfoTlvForRB(ifIndex, ifCb, out, ctx);
    return CheckRoomForIfCb(out, ctx);
}

Result TNQ_PackTlvRbUpdIfCb(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = entry.As<HaiIdEntry>().key;
    TNQ_EncodeHaiIfCbInfoTlvForRB(ifIndex, TNQ_GetIfCbByIfIndex(ifIndex, ctx), out, ctx);
    return CheckRoomForIfCb(out, ctx);
}

// ---- Tunnels ----

Result TNQ_PackMsgRbUpdTnnl(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = entry.As<HaiTunnelEntry>().key;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key, ctx);
    if (!tunnel) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the tunnel by tunnel key(%s)", TunnelKeyText(key).c_str());
        return TNQ_ERR_CANNOT_PACK;
    }
    return TNQ_EncodeRBUpdTnnlMsg(*tunnel, pack, out, ctx);
}

// Same lookup as the message form, but the TLV joins a message that is already open.
Result TNQ_PackTnqHaiTlvTnnlInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = entry.As<HaiTunnelEntry>().key;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key, ctx);
    if (!tunnel) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Donot find the tunnel by tunnel key(%s)", TunnelKeyText(key).c_str());
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeHaiUpdTnnlInfo(*tunnel, out, ctx);
    return CheckRoomForTunnelTlv(out, ctx);
}

// No lookup and no refusal: a missing tunnel is the normal case for a deletion.
Result TNQ_PackMsgRbDelTnnl(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_EncodeRBDelTnnlMsg(entry.As<HaiTunnelEntry>().key, pack, out, ctx);
}

Result TNQ_PackTnqHaiTlvDelTnnlInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeHaiDelTnnlInfo(entry.As<HaiTunnelEntry>().key, out, ctx);
    return CheckRoomForTunnelTlv(out, ctx);
}

// ---- LSPs ----

Result TNQ_PackMsgRbUpdLsp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const NamedByEntry named(entry.As<HaiLspEntry>(), ctx);
    if (!named.lsp) return TNQ_ERR_CANNOT_PACK;
    // Must follow the check above, since RouterOf looks for the rate in the LSP.
    const TNQ_CRC_ROUTER_INFO_S router = RouterOf(named, ctx);
    // Here a named router is enough even if its rate is gone. An LSP with no segment or leaf and
    // an entry naming a router without a rate gives LsrId set and CrcStateFlag 0: it is packed
    // here, so the withdrawal gets through.
    if (!HasSomethingToTell(named, router.LsrId != 0)) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound,
                      "Do not find the segment cb or leaf, [uiOutIndex = 0x%x], [uiInIndex = 0x%x], "
                      "[uiLspXcIndex = 0x%x], [LeafAddress = 0x%x]",
                      named.entry.outSegIndex, named.entry.inSegIndex, named.entry.xcIndex, named.entry.leaf.address);
        return TNQ_ERR_CANNOT_PACK;
    }
    const HaiMessage message(pack, out);
    EncodeChange(named, router, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb upd lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// A withdrawn router is refused here, and then opens a message of its own.
Result TNQ_PackTnqHaiTlvRBLspInfo(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // In a message of any other type the entry is passed over: nothing is written, and TNQ_OK
    // tells the caller that it is no failure.
    if (pack.usMsgType != MSG_TNQHAI_REAL_UPDATE && pack.usMsgType != MSG_TNQHAI_REAL_UPDATE_SYNC) return TNQ_OK;
    const NamedByEntry named(entry.As<HaiLspEntry>(), ctx);
    if (!named.lsp) return TNQ_ERR_CANNOT_PACK;
    const TNQ_CRC_ROUTER_INFO_S router = RouterOf(named, ctx);
    // Stricter than the message form: the router counts only while its rate is held. The same
    // withdrawn router with CrcStateFlag 0 gives nothing to tell, unless the LSP has a segment, a
    // leaf or a stack to send.
    if (!HasSomethingToTell(named, router.CrcStateFlag != 0)) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound,
                      "Do not find the segment cb or leaf,[uiOutIndex = 0x%x], [uiInIndex = 0x%x], "
                      "[uiLspXcIndex = 0x%x], [LeafAddress = 0x%x]",
                      named.entry.outSegIndex, named.entry.inSegIndex, named.entry.xcIndex, named.entry.leaf.address);
        return TNQ_ERR_CANNOT_PACK;
    }
    EncodeChange(named, router, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack the rb lsp tlv [usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// The entry holds only the key of the static LSP, whose present configuration is read here. If it
// was removed in the meantime, nothing is packed.
Result TNQ_PackTnqHaiTlvRBBiSLsp(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* slsp = TNQ_SLSPM_GetBiSlspCb(entry.As<HaiIdEntry>().key, ctx);
    if (!slsp) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiBiSLspInfoTlvForRB(*slsp, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb bistatic lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// The counterpart of TNQ_PackTnqHaiTlvRBBiSLsp for static CR-LSPs, with the same lookup by key and
// the same silent refusal.
Result TNQ_PackTnqHaiTlvRBStaticCrLsp(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_STATIC_CRLSP_S* slsp = TNQ_SLSPM_GetCrSlspCb(entry.As<HaiIdEntry>().key, ctx);
    if (!slsp) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiStaticCrLspInfoTlvForRB(*slsp, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb static Cr-lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// ---- Releases and their answers ----

Result TNQ_PackMsgRbRelLspNoReply(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Must pass before the HaiMessage is built and before the entry is read as a HaiSrTeLspEntry.
    if (!TNQ_EXPECT(entry.kind == HaiKind::SrTeLsp)) return TNQ_ERR_CANNOT_PACK;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiRbRelLsp(entry.As<HaiSrTeLspEntry>().lsp, nullptr, nullptr, pack.uiMsgSn, out, ctx);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out,
        "The buffer is not enough to pack the rb rel lsp noReply msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// The message type also tells what the entry is: in a MSG_TNQHAI_REAL_UPDATE it is a
// HaiSrTeLspEntry with its own copy of the LSP, otherwise a HaiLspEntry whose indexes are looked
// up. Whoever queues a release must keep the two in step.
Result TNQ_PackTnqHaiTlvRelLsp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pack.usMsgType == MSG_TNQHAI_REAL_UPDATE) return TNQ_PackTnqHaiTlvRelLspNoReply(entry, pack, out, ctx);
    return TNQ_PackTnqHaiTlvRelLspInfo(entry.As<HaiLspEntry>(), pack, out, ctx);
}

// Opens a message that expects an answer, and goes by the TLV type. Only the two LSP types reach
// the lookup below; the others are handed on with the entry unread.
Result TNQ_PackTnqHaiMsgRBUpdSync(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_TNQHAI_DEL_BINDINGSID_INFO: return TNQ_EncodeRBDelBindingSidMsg(entry, pack, out, ctx);
        case TLV_TNQHAI_DEL_STICKLABEL_INFO: return TNQ_EncodeRBDelStickLabelMsg(entry, pack, out, ctx);
        case TLV_TNQHAI_SOCKET_DETACH: return TNQ_EncodeRBSocketDetachMsg(entry, pack, out, ctx);
        case TLV_TNQHAI_LSP_INFO:
        case TLV_TNQHAI_REL_LSP_INFO: break;
        default: return TNQ_ERR_CANNOT_PACK;
    }
    const NamedByEntry named(entry.As<HaiLspEntry>(), ctx);
    // TNQ_EncodeRBRelLspMsg reads the LSP without a check of its own, so a release that lost its
    // LSP or was dropped has to stop here.
    if (!named.lsp) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the segment cb,[uiOutIndex = 0x%x], [uiInIndex = 0x%x]",
                      named.entry.outSegIndex, named.entry.inSegIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    // An update is given the entry and not the lookup, and resolves it again itself; the lookup
    // above then serves only to log the miss.
    if (pack.usTlvType == TLV_TNQHAI_LSP_INFO) return TNQ_PackMsgRbUpdLsp(entry, pack, out, ctx);
    return TNQ_EncodeRBRelLspMsg(named, pack, out, ctx);
}

// The TLV type alone decides as which type the entry is read, so an entry must be queued with the
// type that belongs to it. The first two packers check the room themselves; for the other three it
// is checked here after encoding.
Result TNQ_PackTnqHaiMsgRBUpdSyncAck(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        // This answer has no acknowledgement type of its own: it bears the same TLV type as the
        // LSP did in the request, and the message around it tells the two apart.
        case TLV_TNQHAI_LSP_INFO: return TNQ_EncodeMsgRBSyncLspAck(entry.As<HaiSyncLspAnswerEntry>(), pack, out, ctx);
        case TLV_TNQHAI_REL_LSP_ACK: return TNQ_EncodeMsgRBRelLspAck(entry.As<HaiRelLspAnswerEntry>(), pack, out, ctx);
        case TLV_TNQHAI_DEL_BINDINGSID_ACK:
            TNQ_EncodeMsgRBDelBindingSidAck(entry.As<HaiEchoEntry<LabelReleaseRecord>>().record, pack, out, ctx);
            return TNQ_HAI_CHECK_ROOM(
                ctx, out,
                "The buffer is not enough to pack the rb release binding-sid msg[CheckLen = 0x%zx], [BufferLen = 0x%zx]");
        // Binding SIDs and stick labels share the LabelReleaseRecord, so only the TLV type keeps
        // their answers apart.
        case TLV_TNQHAI_DEL_STICKLABEL_ACK:
            TNQ_EncodeMsgRBDelStickLabelAck(entry.As<HaiEchoEntry<LabelReleaseRecord>>().record, pack, out, ctx);
            return TNQ_HAI_CHECK_ROOM(
                ctx, out,
                "The buffer is not enough to pack the rb release stick label msg[CheckLen = 0x%zx], [BufferLen = 0x%zx]");
        case TLV_TNQHAI_SOCKET_DETACH_ACK:
            TNQ_EncodeMsgRBSocketDetachAck(entry.As<HaiEchoEntry<SocketDetachRecord>>().record, pack, out, ctx);
            return TNQ_HAI_CHECK_ROOM(
                ctx, out,
                "The buffer is not enough to pack the rb socket detach ack msg[CheckLen = 0x%zx], [BufferLen = 0x%zx]");
        default: return TNQ_ERR_CANNOT_PACK;
    }
}
