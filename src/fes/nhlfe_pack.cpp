// The packers of NHLFEs. By the time an update is packed its out-segment may have gone down, have been given a
// bypass, or have left its index to another LSP. The update is then dropped: that change queued its own.
#include "display/black_box.h"
#include "fes/download.h"
#include "fes/pack_steps.h"
#include "frame/health.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/tools.h"
#include "zok/dru.h"

namespace {

// Each deleted NHLFE costs one TLV header and its key. Both delete packers multiply this by their
// count of bodies to learn how much room to ask for.
constexpr size_t kDeleteBodySize = sizeof(TlvHeader) + sizeof(fesi::NhlfeKey);

// Compares what was queued with what the out-segment holds now. A refusal is only logged here;
// MayUpdate turns it into the packer's last error.
bool TNQ_CheckOutSegmentIsValid(const TNQ_OUT_SEGMENT_CB_S& outSeg, const FesiNhlfeEntry& entry, TNQ_LOCAL_S& ctx) {
    // Tested before the LSP is read: a segment that is not up is refused whatever its indexes say.
    if (outSeg.SegmentState != TNQ_OUT_SEG_STATUS_UP) {
        TNQ_ERROR(ctx, "The segment cb is not up, [uiOutSegIndex = 0x%x]", outSeg.OutSegIndex);
        return false;
    }
    const uint32_t xcIndex = outSeg.lsp->LspXcIndex;
    // The LSP must be the same, and a bypass, if the segment has one, must be the one that the
    // entry names. Take an entry with LspXcIndex 7 and frrNhlfeId 12. It passes for a segment of
    // LSP 7 with bypass 12 or with none, and fails for one with bypass 13 or one of LSP 8.
    if (xcIndex == entry.LspXcIndex && (!outSeg.frr || outSeg.frr->FRROutSegIndex == entry.frrNhlfeId)) return true;

    // The lookup only chooses the error text: either the entry's LSP is gone, or it exists but the
    // segment no longer matches the entry. Both ways end in a refusal.
    if (!TNQ_GetLspCbByXcIndex(entry.LspXcIndex, ctx)) {
        TNQ_ERROR(ctx, "Can not get lspcb, [uiLspXcIndex = 0x%x]", entry.LspXcIndex);
    } else {
        // The values in brackets are the segment's present ones; those before them come from the
        // entry.
        TNQ_ERROR(ctx, "NHLFE data is invalid when encode:outsegindex=%u, LspXcIndex=%u(%u), FrrOutSegIndex=%u(%u)\n",
                  entry.uiNhlfeID, entry.LspXcIndex, xcIndex, entry.frrNhlfeId,
                  outSeg.frr ? outSeg.frr->FRROutSegIndex : TNQ_INVALID_INDEX);
    }
    return false;
}

bool MayUpdate(const TNQ_OUT_SEGMENT_CB_S& outSeg, const FesiNhlfeEntry& entry, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckOutSegmentIsValid(outSeg, entry, ctx)) return true;
    TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "The outsegmentcb is invalid, [uiOutSegIndex = 0x%x]", entry.uiNhlfeID);
    return false;
}

Result TNQ_PackFesiMsgUpdNHlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // Room comes first, because TNQ_ERR_NO_ROOM promises that nothing has been written. The size
    // is fixed and does not depend on whether the segment has a bypass, which is not known before
    // the lookup.
    if (!TNQ_FESI_FITS(pack, fesi::kObjectsOffset + fesi::kProtectedNhlfeSize,
                       "The buffer is not enough to pack update nhlfe msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    // The entry carries an index and no pointer, so the segment is looked up at packing time.
    // Finding one is not enough, since the index may have a new owner; MayUpdate settles that.
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(entry.uiNhlfeID, ctx);
    if (!outSeg) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the segment cb, [uiOutSegIndex = 0x%x]", entry.uiNhlfeID);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (!MayUpdate(*outSeg, entry, ctx)) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeMsgFesiUpdNhlfe(pack, *outSeg, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdNhlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // No kObjectsOffset here, unlike in the message packer: these TLVs join a message already
    // begun.
    if (!TNQ_FESI_FITS(pack, fesi::kProtectedNhlfeSize,
                       "The buffer is not enough to pack update nhlfe tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(entry.uiNhlfeID, ctx);
    if (!outSeg) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find segment cb, [uiOutSegIndex = 0x%x]", entry.uiNhlfeID);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (!MayUpdate(*outSeg, entry, ctx)) return TNQ_ERR_CANNOT_PACK;
    // The main NHLFE goes out before its FRR one. Both get the operation as it was asked, so an
    // update and a smooth stay distinct.
    TNQ_EncodeTlvFesiUpdNhlfeL1(*outSeg, pack.usOper, out, ctx);
    TNQ_EncodeTlvFesiUpdFrrNhlfeL1(*outSeg, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelNhlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // A delete works from the entry alone and looks up no segment, so it can still be packed once
    // the segment is gone. If both calls answer 1, the size holds two bodies.
    const size_t bodies = entry.DeletesMain() + entry.DeletesFrr();
    const size_t size = fesi::kObjectsOffset + sizeof(TlvHeader) + bodies * kDeleteBodySize;
    if (!TNQ_FESI_FITS(pack, size,
                       "The buffer is not enough to pack delete nhlfe msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelNhlfe(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelNhlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // This asks for the room of one body more than it can write.
    const size_t bodies = entry.frrNhlfeId == TNQ_INVALID_INDEX ? 2 : 3;
    if (!TNQ_FESI_FITS(pack, sizeof(TlvHeader) + bodies * kDeleteBodySize,
                       "The buffer is not enough to pack delete nhlfe tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelNhlfeL1(entry, out, ctx);
    return TNQ_OK;
}

// Both entry points call this after packing and without looking at the result, so a dropped update
// leaves a record too.
void RecordNhlfe(uint16_t operation, const FesiNhlfeEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_NotifyFesNhlfeRecoredBlackBox(TNQ_FesiBlackBoxEvent(operation), entry.LspXcIndex, entry.uiNhlfeID, ctx);
}

void ReportRedundantOutSeg(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = outSeg.lsp->key;
    FixedText<256> text;
    text.Append(
        "LspKey:ingressLsrid 0x%x, tunnelid %u, egressLsrid 0x%x, lspid %u, rsvpxcindex %u KeyType %u "
        "OutSeg:outSegIndex 0x%x, segmentState %u, bwState %u, relFlag %u",
        key.ipv4.extTunnelId, key.tunnelId, key.ipv4.egress, key.lspId, key.ipv4.rsvpXcIndex, Raw(key.type),
        outSeg.OutSegIndex, outSeg.SegmentState, outSeg.BwState, outSeg.RelFlag);
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_HEALTH, "%s%s", "Redundance OutSegment: ", text.c_str());
}

}  // namespace

// A static LSP's create joins no message; it begins one, as an update.
Result TNQ_PackFesiMsgNhlfe(const TNQ_FESI_PACK_INFO_S& asked, const FesiNhlfeEntry& entry, TlvWriter& out,
                            TNQ_LOCAL_S& ctx) {
    // The request is const, so the operation is changed in a copy. The black box is given that
    // copy's operation and therefore shows a create as an update.
    TNQ_FESI_PACK_INFO_S pack = asked;
    if (pack.usOper == FESI_OPER_CREATE) pack.usOper = FESI_OPER_UPDATE;
    const Result result =
        TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdNHlfe, TNQ_PackFesiMsgDelNhlfe>(pack, entry, out, ctx);
    RecordNhlfe(pack.usOper, entry, ctx);
    return result;
}

Result TNQ_PackFesiTlvNhlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                            TNQ_LOCAL_S& ctx) {
    // A create is not rewritten here. TNQ_PackFesiObjectTlv answers it with TNQ_OK and writes
    // nothing.
    const Result result =
        TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdNhlfe, TNQ_PackFesiTlvDelNhlfe>(pack, entry, out, ctx);
    RecordNhlfe(pack.usOper, entry, ctx);
    return result;
}

void TNQ_CheckHasRedundanceOutSeg(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // A single out-segment cannot be redundant, and neither detours nor LSPs of other types than
    // P2p are examined.
    if (lsp.outSegs.Size() <= 1 || lsp.key.type != LspKeyType::P2p || outSeg.DetourFlag != 0) return;
    if (!TNQ_TAVU_HealthCmdIsOpen(ctx)) return;
    for (const TNQ_OUT_SEGMENT_CB_S& other : lsp.outSegs) {
        // The walk also meets outSeg itself, which is reported only in state REP_SENT. With
        // segments A and B and A passed in, B is reported if its key differs from A's, whatever
        // its state.
        if (other.key != outSeg.key || other.BwState == TNQ_OUT_BW_STATUS_REP_SENT) ReportRedundantOutSeg(other, ctx);
    }
}
