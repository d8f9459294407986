// The data of a smoothing or verification with the resource manager: every reservation that is held, first of
// the out-segments and then of the rings. One that is still being asked for is asked for again, since a
// manager that has restarted knows nothing of the request.
#include "ha/server_smoothing.h"
#include "resource/bandwidth_codec.h"
#include "slspm/ring.h"
#include "store/smoothing.h"
#include "tnq/walk.h"

using namespace tebwi;

namespace {

constexpr uint32_t kVisitsPerMessage = 500;

// A static LSP whose bandwidth a set has changed keeps what it holds until the new bandwidth is granted, so a
// segment that holds another bandwidth than its LSP is configured with is still asking for it.
bool AsksForNewStaticBandwidth(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    if (outSeg.BwState != TNQ_OUT_BW_STATUS_RESERVED) return false;
    if (lsp.key.type != LspKeyType::StaticCr && lsp.key.type != LspKeyType::BiStatic) return false;
    const uint32_t configured = TNQ_GetStaticLspCfgBw(lsp.key, ctx).auiBwStart[0];
    return configured != 0 && configured != lsp.bandwidth.auiBwStart[0];
}

// False when the message is full.
bool AddOutSegment(const TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (outSeg.BwState == TNQ_OUT_BW_STATUS_RESERVING || AsksForNewStaticBandwidth(outSeg, ctx)) {
        TNQ_ReliableSendBWReserveMsg(outSeg, ctx);
    }
    if (!TNQ_IsBwHeldByResm(outSeg)) return true;
    if (TNQ_CalcNextSmoothBwTlvLen(outSeg, ctx) > out.Room()) {
        ++ctx.bandwidth.fullSmoothMessages;
        return false;
    }
    TNQ_EncodeSmoothBwTlv(out, outSeg, ctx);
    return true;
}

// The same for a ring, whose two directions stay together. A span that has lost its out-interface has given
// its bandwidth back, and holds none.
bool AddRing(const RingBandwidthInfo& ring, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const RingEntry directions[] = {
        {{Kind::Ring}, {ring.RingId, TNQ_RING_DIRECTION_EAST}, ring.eastIfIndex, ring.RingBandwidth},
        {{Kind::Ring}, {ring.RingId, TNQ_RING_DIRECTION_WEST}, ring.westIfIndex, ring.RingBandwidth},
    };
    const auto holds = [](const RingEntry& side) { return side.outIfIndex != TNQ_RING_UNSET; };
    if (ring.state == TNQ_RING_BW_STATUS_RESERVING || ring.state == TNQ_RING_BW_STATUS_UPDATING) {
        for (const RingEntry& side : directions) {
            if (holds(side)) TNQ_ReliableSendRingBwMsg(side.key, side.outIfIndex, side.bandwidth, kOperReserve, ctx);
        }
    }
    if (ring.state != TNQ_RING_BW_STATUS_RESERVED || ring.RingBandwidth == 0) return true;

    const size_t before = out.Length();
    for (const RingEntry& side : directions) {
        if (holds(side)) TNQ_EncodeSmoothRingBwTlv(out, side, ctx);
    }
    if (!out.Overflowed()) return true;
    out.Rewind(before);
    ++ctx.bandwidth.fullSmoothMessages;
    return false;
}

// Each moves its cursor on, and says whether it has come to the end.

bool TNQ_PackResmiSmoothMsgBw(uint32_t& outSegIndex, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint32_t visits = 0;
    const bool atEnd = TNQ_WalkWhile(ctx.lsps.outSegsByIndex, outSegIndex, [&](const TNQ_OUT_SEGMENT_CB_S& outSeg) {
        return ++visits <= kVisitsPerMessage && AddOutSegment(outSeg, out, ctx);
    });
    QWIXT_CountWalkedObjects(ctx.peers.resm.channel, visits);
    return atEnd;
}

bool TNQ_PackResmiSmoothMsgRingBw(uint32_t& ringId, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    for (uint32_t visits = 1; const auto ring = TNQ_SLSPM_FindOrNextRingBandwidth(ringId, ctx); ++visits) {
        ringId = ring->RingId;
        if (visits > kVisitsPerMessage || !AddRing(*ring, out, ctx)) return false;
        if (ringId++ == UINT32_MAX) break;
    }
    return true;
}

}  // namespace

// A GMPLS LSP carries a bandwidth but never asks the manager for it, though its out-segments may come to count
// as reserved: the manager has no key for it, and holds nothing of it.
bool TNQ_IsBwHeldByResm(const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    if (tebwi::KindOf(lsp.key.type) == tebwi::Kind::Control) return false;
    const bool runsOverBypass = lsp.LspType != TNQ_LSP_TYPE_P2MP && outSeg.frr && outSeg.frr->FrrSwitched;
    return outSeg.BwState == TNQ_OUT_BW_STATUS_RESERVED && !runsOverBypass && TNQ_NeedApplyBw(lsp.bandwidth);
}

Result TNQ_PackResmiSmthMsgData(SmoothEntry& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t headerEnd = out.Length();
    if (pass.stage == kStageOutSegments) {
        TNQ_INFO(ctx, "Smooth resm bw data!");
        if (TNQ_PackResmiSmoothMsgBw(pass.outSegIndex, out, ctx)) {
            TNQ_INFO(ctx, "Finish smooth resm bw data!");
            pass.stage = TNQ_SLSPM_FirstRing(ctx) ? kStageRings : kStageDone;
        }
    } else if (pass.stage == kStageRings) {
        TNQ_INFO(ctx, "Smooth ring bw data!");
        if (TNQ_PackResmiSmoothMsgRingBw(pass.ringId, out, ctx)) {
            TNQ_INFO(ctx, "Finish smooth resm bw data!");
            pass.stage = kStageDone;
        }
    }
    return TNQ_PackMsgProc(pass.stage, pass.ongoing, ctx.peers.resm, out.Length() > headerEnd, std::nullopt, ctx);
}
