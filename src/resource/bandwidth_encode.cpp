// The TLVs that ask the resource manager for bandwidth, give it back, and tell it again what is held.
// Each is a fixed part and the key of an LSP or a ring; all but a release end with the bandwidth.
#include "resource/bandwidth_codec.h"
#include "slspm/static_lsp.h"

namespace {

// Bit n of the bitmap stands for class type n.
constexpr uint8_t kClassType0 = 0x01;
// Priorities run from 0, the strongest, down to 7, as in RSVP-TE.
constexpr uint8_t kLowestPriority = 7;
constexpr uint8_t kHighestPriority = 0;

// The wire has interface, next hop, label, while the key starts with the label. The initializer is
// positional, so the reordering here matters.
tebwi::OutSegment WireForm(const TNQ_OUT_SEG_KEY_S& key) { return {key.OutIfIndex, key.NextHopAddr, key.OutLabel}; }

// The style and priorities belong to the LSP and the key to the segment, so the segment must still
// have its LSP.
tebwi::Reservation ReservationOf(const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    const TNQ_LSP_BW_INFO_S& bw = outSeg.lsp->bandwidth;
    return {Raw(bw.ucResvStyle), bw.ucLspSetupPriority, bw.ucLspHoldingPriority, 0, WireForm(outSeg.key)};
}

// A ring preempts nobody, and nobody preempts it.
tebwi::Reservation ReservationOf(const tebwi::RingEntry& ring) {
    // Setup at 7 can push nobody out, and holding at 0 cannot be pushed out. A ring has no next
    // hop and no label, hence the 0 and the invalid label.
    return {Raw(ResvStyle::FixedFilter), kLowestPriority, kHighestPriority, 0, {ring.outIfIndex, 0, TNQ_INVALID_LABEL}};
}

void TNQ_EncResmiTlvDste(TlvWriter& out, const TNQ_LSP_BW_INFO_S& bw, TNQ_LOCAL_S& ctx) {
    // The TLV stays open as long as `tlv` lives, so what is added until the end of the scope
    // belongs to it.
    auto tlv = out.Open(TLV_TEBWI_DSTE_BANDWIDTH);
    out.Add<be32>(bw.ucBwBitmap);
    for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (bw.HasClassType(classType)) out.Add<be32>(bw.auiBwStart[classType]);
    }
    // One zero word closes the list whatever the bitmap holds: class type 0 with 500 gives the
    // words 1, 500, 0. A length worked out in advance has to count it.
    out.Add<be32>();
    // Logs the bandwidth of the lowest class type that is set. The test for 0 is needed because
    // countr_zero of an empty bitmap is the width of the type, which is no class type.
    TNQ_INFO(ctx, "Enc Resmi Tlv Dste:[Bitmap:%u,Bandwidth:%u].", bw.ucBwBitmap,
             bw.ucBwBitmap != 0 ? bw.auiBwStart[std::countr_zero(bw.ucBwBitmap)] : 0);
}

void TNQ_EncResmiTlvRingDste(TlvWriter& out, uint32_t bandwidth, TNQ_LOCAL_S& ctx) {
    // Rings use class type 0 alone. Its bit is set even for a bandwidth of 0, so the word is still
    // written.
    TNQ_EncResmiTlvDste(out, {.ucBwBitmap = kClassType0, .auiBwStart = {bandwidth}}, ctx);
}

void TNQ_EncResmiTlvP2pLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key) {
    const Ipv4LspId& id = key.ipv4;
    out.AddTlv<tebwi::P2pLspKey>(TLV_TEBWI_P2P_LSP_KEY,
                                 {key.tunnelId, key.lspId, id.egress, id.extTunnelId, id.sender, id.rsvpXcIndex});
}

void TNQ_EncResmiTlvP2mpLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key) {
    const Ipv4LspId& id = key.ipv4;
    // The egress field holds the P2MP ID, as the decoder leaves it. The cross-connect index has no
    // place in this key and is dropped.
    out.AddTlv<tebwi::P2mpLspKey>(TLV_TEBWI_P2MP_LSP_KEY,
                                  {key.tunnelId, key.lspId, id.egress, id.extTunnelId, id.sender});
}

void TNQ_EncResmiTlvSlspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key) {
    out.AddTlv<tebwi::NamedKey>(TLV_TEBWI_STATIC_CRLSP_KEY, {key.slsp.LspNameId});
}

void TNQ_EncResmiTlvBiSlspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Reduced to the two known directions in the same way as when decoding, so that a key survives
    // the round trip.
    const bool forward = key.slsp.direction == SlspDirection::Forward;
    const auto direction = static_cast<uint8_t>(forward ? SlspDirection::Forward : SlspDirection::Backward);
    out.AddTlv<tebwi::NamedKey>(TLV_TEBWI_BI_SLSP_KEY, {key.slsp.LspNameId, direction});
    TNQ_INFO(ctx, "Enc Resmi Tlv BiSlsp Key:[uiLspNameId:%u,ucDirect:%u].", key.slsp.LspNameId, direction);
}

void TNQ_EncResmiTlvRingKey(TlvWriter& out, const TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv<tebwi::NamedKey>(TLV_TEBWI_RING_KEY, {key.RingId, key.direction});
    TNQ_INFO(ctx, "Enc Resmi Tlv Ring Key:[uiRingId:%u,ucRingDirect:%u].", key.RingId, key.direction);
}

void ReportKeyless(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "Unkown LspKeyType(0x%x).", Raw(key.type));
}

void AddLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (key.type) {
        case LspKeyType::P2p: return TNQ_EncResmiTlvP2pLspKey(out, key);
        case LspKeyType::P2mp: return TNQ_EncResmiTlvP2mpLspKey(out, key);
        case LspKeyType::StaticCr: return TNQ_EncResmiTlvSlspKey(out, key);
        case LspKeyType::BiStatic: return TNQ_EncResmiTlvBiSlspKey(out, key, ctx);
        // Nothing is written for such a key. A request never gets this far, as it is refused
        // before its TLV is opened.
        default: return ReportKeyless(key, ctx);
    }
}

// The two branches of a detour share one LSP but not its affinities.
tebwi::Request TNQ_EncResmiTlvCheckBwBody(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint32_t transNum) {
    // Either flag is enough. Such a segment supplies its own affinities, and the others use those
    // of their LSP.
    if ((outSeg.DetourFlag & (TNQ_DETOUR_FLAG_PROTECTED | TNQ_DETOUR_FLAG_DETOUR)) != 0) {
        return {transNum, ReservationOf(outSeg), outSeg.ExcludeAny, outSeg.IncludeAny, outSeg.IncludeAll};
    }
    const TNQ_LSP_BW_INFO_S& bw = outSeg.lsp->bandwidth;
    return {transNum, ReservationOf(outSeg), bw.uiExcludeAny, bw.uiIncludeAny, bw.uiIncludeAll};
}

}  // namespace

// A static LSP's block holds what was granted, so what to ask for comes from its configuration.
TNQ_LSP_BW_INFO_S TNQ_GetStaticLspCfgBw(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Starts out as zero; the bitmap and the bandwidth of class type 0 are all that is asked of
    // the configuration.
    TNQ_LSP_BW_INFO_S bw{};
    if (key.type == LspKeyType::BiStatic) {
        TNQ_SLSPM_GetBiSlspCfgBwInfo(key.slsp.LspNameId, key.slsp.direction, bw.ucBwBitmap, bw.auiBwStart[0], ctx);
    } else {
        // Any type but BiStatic is looked up as a static CR-LSP, so the caller must make sure that
        // the key is a static one.
        TNQ_SLSPM_GetStaticCrLspCfgBwInfo(key.slsp.LspNameId, bw.ucBwBitmap, bw.auiBwStart[0], ctx);
    }
    return bw;
}

bool TNQ_EncResmiTlvBwComm(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t tlvType, uint32_t transNum,
                           TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    // Checked before the TLV is opened, since afterwards a TLV without a key would already be in
    // the message.
    if (tebwi::KindOf(lsp.key.type) == tebwi::Kind::Control) {
        ReportKeyless(lsp.key, ctx);
        return false;
    }
    auto tlv = out.Open(tlvType);
    // The answer repeats `transNum`, which ties it to this request.
    out.Add(TNQ_EncResmiTlvCheckBwBody(outSeg, transNum));
    AddLspKey(out, lsp.key, ctx);
    // A static LSP asks for what is configured, which may differ from what it holds; others ask
    // for the bandwidth in their block.
    TNQ_EncResmiTlvDste(out, lsp.key.IsStatic() ? TNQ_GetStaticLspCfgBw(lsp.key, ctx) : lsp.bandwidth, ctx);
    return true;
}

// Works from the entry's own copy of the keys, not from the segment, which may be gone by the time
// the release is packed.
void TNQ_EncResmiTlvReleaseBw(TlvWriter& out, const tebwi::LspEntry& release, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TEBWI_RELEASE_BANDWIDTH);
    // Taken after the TLV is opened, so its header is not counted. Each LSP release is filled up
    // to this size whatever key it has. kLspReleaseSize must cover the fixed part and the longest
    // key, or the unsigned subtraction below would wrap around.
    const size_t end = out.Length() + tebwi::kLspReleaseSize;
    out.Add<tebwi::Release>({.style = Raw(release.style), .outSegment = WireForm(release.outSegKey)});
    AddLspKey(out, release.lspKey, ctx);
    out.AddZeros(end - out.Length());
}

void TNQ_EncodeSmoothBwTlv(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TEBWI_BATCH_UPDATE);
    out.Add(ReservationOf(outSeg));
    AddLspKey(out, outSeg.lsp->key, ctx);
    // Tells what is held, so even a static LSP reports its block here and not its configuration,
    // in contrast to a request.
    TNQ_EncResmiTlvDste(out, outSeg.lsp->bandwidth, ctx);
    TNQ_INFO(ctx, "Encode Smooth Bw Tlv:[OutIfIndex:%u,OutLabel:%u,NextHop:0x%x].", outSeg.key.OutIfIndex,
             outSeg.key.OutLabel, outSeg.key.NextHopAddr);
}

void TNQ_EncResmiTlvRingBwComm(TlvWriter& out, const tebwi::RingEntry& ring, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TEBWI_RESERVE_BANDWIDTH);
    // The affinities are left out of the initializer, as a ring has none.
    out.Add<tebwi::Request>({transNum, ReservationOf(ring)});
    TNQ_EncResmiTlvRingKey(out, ring.key, ctx);
    TNQ_EncResmiTlvRingDste(out, ring.bandwidth, ctx);
}

void TNQ_EncResmiTlvReleaseRingBw(TlvWriter& out, const tebwi::RingEntry& ring, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TEBWI_RELEASE_BANDWIDTH);
    // Built by the same function as the request, so that the style and out-segment given back
    // match those reserved. No padding follows here, unlike for an LSP.
    const tebwi::Reservation reservation = ReservationOf(ring);
    out.Add<tebwi::Release>({.style = reservation.style, .outSegment = reservation.outSegment});
    TNQ_EncResmiTlvRingKey(out, ring.key, ctx);
}

// Does not check for room. The caller looks for an overflow after both directions and takes both
// back, so that they stay in one message.
void TNQ_EncodeSmoothRingBwTlv(TlvWriter& out, const tebwi::RingEntry& ring, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TEBWI_BATCH_UPDATE);
    out.Add(ReservationOf(ring));
    TNQ_EncResmiTlvRingKey(out, ring.key, ctx);
    TNQ_EncResmiTlvRingDste(out, ring.bandwidth, ctx);
    TNQ_INFO(ctx, "Encode Smooth ring Bw Tlv:[OutIfIndex:%u,OutLabel:%u,NextHop:0x%x].", ring.outIfIndex,
             TNQ_INVALID_LABEL, 0);
}
