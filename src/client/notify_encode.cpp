// The notifications to clients. Those of OAM are in oam_encode.cpp. A notification is written each time
// it is sent or resent, so its object may have gone meanwhile: its key is still told, with zeros for its state.
#include "client/encode.h"
#include "client/feature_codec.h"
#include "display/track_source.h"
#include "selfping/self_ping.h"
#include "store/tunnel.h"

namespace {

// ---- LSPs ----

tnqi::LspState& AddLspState(uint16_t tlvType, const TnqiLspStateEntry& entry, TlvWriter& out) {
    // The three LSP state TLVs share this layout and carry one LSP each. Callers complete or
    // overwrite fields through the returned reference, and do so before anything else is written.
    auto& value = out.AddTlv<tnqi::LspState>(tlvType);
    value.count = 1;
    value.state = entry.state;
    value.key = tnqi::P2pLspKey::Of(entry.lspKey);
    return value;
}

void TNQ_EncodeTlvTnqiNotifyLspState(const TnqiLspStateEntry& entry, TlvWriter& out) {
    tnqi::LspState& value = AddLspState(TLV_TNQI_NOTIFY_LSP_STATE, entry, out);
    value.subState = entry.subState;
    // Any nonzero value counts as down, so 1 and 3 are written alike.
    value.initDown = entry.initDown != 0;
}

void TNQ_EncodeTlvTnqiNotifyP2mpLspState(const TnqiLspStateEntry& entry, TlvWriter& out) {
    // The index is cleared after the helper has filled the key; set any earlier, it would be
    // overwritten.
    AddLspState(TLV_TNQI_NOTIFY_P2MP_LSP_STATE, entry, out).key.rsvpXcIndex = 0;
}

// The tail is the first byte of the key's last word.
void TNQ_EncodeTlvTnqiNotifyP2pvcLspState(const TnqiLspStateEntry& entry, TlvWriter& out) {
    // A tail of 0x2A gives 0x2A000000. Widening to uint32_t before the shift keeps a tail of 0x80
    // or more out of the sign bit of an int.
    AddLspState(TLV_TNQI_NOTIFY_P2PVC_LSP_STATE, entry, out).key.rsvpXcIndex = uint32_t{entry.vcKeyTail} << 24;
}

// Empty for an LSP that RSVP did not signal.
void EncodeLspEvent(uint16_t tlvType, const TNQI_LSP_NOTIFY_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The named object keeps the TLV open until the function returns, so that the key TLVs land
    // inside it.
    auto tlv = out.Open(tlvType);
    const TNQ_LSP_KEY_S& key = entry.lspKey;
    // A static key matches neither branch and leaves a bare header, which
    // TNQ_ProcTnqiServieNotifyTlvLenIsZero then takes back with an error.
    if (key.type == LspKeyType::P2p || key.type == LspKeyType::Gmpls) {
        TNQ_EncodeTlvTnqiP2pLspKey(out, key, ctx);
    } else if (key.type == LspKeyType::P2mp) {
        TNQ_EncodeTlvTnqiP2mpLspKey(out, key, ctx);
        TNQ_EncodeTlvTnqiSubLspKey(out, entry.subLspKey);
    }
}

void TNQ_EncodeTlvTnqiBatchUpdLspXcRsp(const TNQI_LSP_NOTIFY_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    EncodeLspEvent(TLV_TNQI_NOTIFY_LSP_ERROR, entry, out, ctx);
}

void TNQ_EncodeTlvTnqiTokenExceed(const TNQI_LSP_NOTIFY_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    EncodeLspEvent(TLV_TNQI_NOTIFY_TOKEN_EXCEED, entry, out, ctx);
}

// ---- Tunnels ----

void TNQ_EncTlvTnqiHsbLspErr(TlvWriter& out, uint16_t lspId, SlotRole role) {
    out.AddTlv(TLV_TNQI_HSB_LSP_ERROR, tnqi::HsbLspError{.lspId = lspId, .role = role, .reserved = 0});
}

void TNQ_EncodeTlvTnqiBatchUpdTnnlRsp(const TNQI_TNNL_ERR_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_NOTIFY_TUNNEL_ERROR);
    // The code is a plain byte without a header of its own, so its place is fixed: directly after
    // the TLV's header and before the session.
    out.Add<tnqi::OneByte>().value = Raw(entry.error.errorCode);
    TNQ_EncodeAnySession(out, entry.tunnelKey, ctx);
    for (size_t slot = 0; slot < TNQ_SLOT_COUNT; ++slot) {
        // An id of 0 means there is nothing to tell for that slot. The same index picks the role,
        // so lspIds and TNQ_SLOT_ROLES must keep the same order: with 7 in slot 1 and zeros
        // elsewhere, one TLV is written, with id 7 and the role of slot 1.
        if (entry.error.lspIds[slot] != 0) TNQ_EncTlvTnqiHsbLspErr(out, entry.error.lspIds[slot], TNQ_SLOT_ROLES[slot]);
    }
}

void TNQ_EncodeTlvTnqiNotifyTunnelBfdInfo(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Added before the lookup, so that the early return for a tunnel that has gone still leaves a
    // status TLV in the message.
    auto& status = out.AddTlv<tnqi::OneByte>(TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key, ctx);
    if (!tunnel) return;
    status.value = Raw(tunnel->Bfd4TunnelState);
    TNQ_INFO(ctx, "Encode Level-2 TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS:BfdStatus=%u.", Raw(tunnel->Bfd4TunnelState));
}

void TNQ_EncodeTlvTnqiNotifyTunnelBfd(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_NOTIFY_TUNNEL_BFD);
    TNQ_EncodeAnySession(out, key, ctx);
    TNQ_EncodeTlvTnqiNotifyTunnelBfdInfo(key, out, ctx);
}

// ---- By type ----

void TNQ_EncodeTlvTnqiPatchLoadState(TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    // Read from the configuration at the time of writing and not from the number stored in the
    // entry, so a resend tells the present state.
    out.AddTlv<tnqi::OneByte>(TLV_TNQI_PATCH_LOAD_STATE).value = ctx.config.fesPatchLoading;
}

Result TNQ_EncodeTlvTnqiServieNotifyExt(TlvWriter& out, uint16_t tlvType, const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    // Reached from the default case of EncodeByType, so this is where a type that neither switch
    // knows ends up. It fails before a byte is written.
    switch (tlvType) {
        case TLV_TNQI_PATCH_LOAD_STATE: TNQ_EncodeTlvTnqiPatchLoadState(out, ctx); return TNQ_OK;
        case TLV_TNQI_TRACK_SOURCE: TNQ_EncodeTlvTnqiTrackSource(entry, out, ctx); return TNQ_OK;
        default: TNQI_PACK_ERROR(ctx, "Unknow tlvtype = 0x%x", tlvType); return TNQ_ERR;
    }
}

Result EncodeByType(TlvWriter& out, uint16_t tlvType, const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    // The TLV type alone decides how the entry is read, so each case must name a type that fits
    // what the sender queued. The LSP error and token cases share one entry type, as do the tunnel
    // and tunnel BFD cases.
    switch (tlvType) {
        case TLV_TNQI_NOTIFY_LSP_STATE: TNQ_EncodeTlvTnqiNotifyLspState(entry.As<TnqiLspStateEntry>(), out); break;
        case TLV_TNQI_NOTIFY_P2MP_LSP_STATE:
            TNQ_EncodeTlvTnqiNotifyP2mpLspState(entry.As<TnqiLspStateEntry>(), out);
            break;
        case TLV_TNQI_NOTIFY_P2PVC_LSP_STATE:
            TNQ_EncodeTlvTnqiNotifyP2pvcLspState(entry.As<TnqiLspStateEntry>(), out);
            break;
        case TLV_TNQI_NOTIFY_LSP_ERROR:
            TNQ_EncodeTlvTnqiBatchUpdLspXcRsp(entry.As<TNQI_LSP_NOTIFY_ENTRY_S>(), out, ctx);
            break;
        case TLV_TNQI_NOTIFY_TOKEN_EXCEED:
            TNQ_EncodeTlvTnqiTokenExceed(entry.As<TNQI_LSP_NOTIFY_ENTRY_S>(), out, ctx);
            break;
        case TLV_TNQI_NOTIFY_TUNNEL_ERROR:
            TNQ_EncodeTlvTnqiBatchUpdTnnlRsp(entry.As<TNQI_TNNL_ERR_ENTRY_S>(), out, ctx);
            break;
        case TLV_TNQI_NOTIFY_TUNNEL:
            TNQ_EncodeTlvTnqiNotifyTunnel(entry.As<TNQI_TNNL_NOTIFY_ENTRY_S>().tunnelKey, out, ctx);
            break;
        case TLV_TNQI_NOTIFY_TUNNEL_BFD:
            TNQ_EncodeTlvTnqiNotifyTunnelBfd(entry.As<TNQI_TNNL_NOTIFY_ENTRY_S>().tunnelKey, out, ctx);
            break;
        case TLV_TNQI_NOTIFY_EGRESS_OAM:
            TNQ_EncodeTlvTnqiNotifyEgressOam(entry.As<TNQI_EGRESS_OAM_ENTRY_S>().lspKey, out, ctx);
            break;
        case TLV_TNQI_NOTIFY_LSP_CRC_ERROR: TNQ_EncodeTlvTnqiNotifyLspCrcErr(entry.As<TnqiLspEntry>(), out, ctx); break;
        case TLV_TNQI_NOTIFY_STICK_LABEL:
            TNQ_EncodeTlvTnqiNotifyStickLabel(entry.As<TNQI_STICK_LABEL_ENTRY_S>(), out, ctx);
            break;
        case TNQ_SELFPING_RESULT_TLV: TNQ_EncodeTlvTnqiNotifyLspSelfPingResult(entry, out, ctx); break;
        default: return TNQ_EncodeTlvTnqiServieNotifyExt(out, tlvType, entry, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcTnqiServieNotifyTlvLenIsZero(TlvWriter& out, size_t start, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    // Counts what was written since start, header included. Were the header 4 bytes long, a start
    // of 100 and a length of 104 would mean an empty TLV, and 105 one with a value.
    if (out.Length() - start > sizeof(TlvHeader)) return TNQ_OK;
    TNQ_ERROR(ctx, "Process TnqiServieNotify the TLV length of the msg is zero, no need send [tlvtype = 0x%x]",
              tlvType);
    // Takes the bare header back out, so the writer is again as it was before the TLV.
    out.Rewind(start);
    return TNQ_ERR;
}

}  // namespace

Result TNQ_EncodeTlvTnqiServieNotify(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TnqiEntry& entry,
                                     TNQ_LOCAL_S& ctx) {
    // Taken before anything is encoded, as the check for an empty TLV measures from here. A failed
    // encode returns without a rewind: the one failure EncodeByType can give is for an unknown
    // type, which has written nothing.
    const size_t start = out.Length();
    if (Result result = EncodeByType(out, pack.usTlvType, entry, ctx); result != TNQ_OK) return result;
    return TNQ_ProcTnqiServieNotifyTlvLenIsZero(out, start, pack.usTlvType, ctx);
}

Result TNQ_EncodeMsgTnqiServiceNotify(const TNQ_PACK_MSG_PARA_S& pack, const TnqiEntry& entry, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    // Lives until the return, so the TLV is written while the message is still open.
    const OpenTnqiMessage message(out, MSG_TNQI_NOTIFY_EVENT, pack.uiMsgSn, false);
    return TNQ_EncodeTlvTnqiServieNotify(out, pack, entry, ctx);
}

// Of several detours the one in use carries the traffic, wherever it sorts; the last one walked would be told
// in its place.
uint32_t TNQ_GetDetourActiveOutSegment(const TNQ_LSP_CB_S& lsp) {
    uint32_t main = TNQ_INVALID_INDEX;
    bool detour = false;
    std::optional<uint32_t> inUse;
    // Walks all segments instead of stopping at a match, because it must learn both the main
    // segment and whether there is a detour at all. With main 10, detour 20 in use and detour 30,
    // the result is 20; with neither detour in use it is 10.
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.DetourFlag & TNQ_DETOUR_FLAG_DETOUR) {
            detour = true;
            if (outSeg.DetourFlag & TNQ_DETOUR_FLAG_IN_USE) inUse = outSeg.OutSegIndex;
        } else {
            main = outSeg.OutSegIndex;
        }
    }
    // Without a detour the answer is the invalid index even though a main segment was found.
    // Detours of which none is in use, with no main segment beside them, give the same.
    if (!detour) return TNQ_INVALID_INDEX;
    return inUse.value_or(main);
}
