// The record formats of the core tables. Each fixed-size value is read with zero-padding, so that a
// short one reads as if its missing bytes were zero and a long one has its extra bytes ignored.
#include "kot/core_records.h"

#include "ha/backup_codec.h"
#include "ha/backup_tlvs.h"
#include "tnq/lsp.h"
#include "tnq/static_lsp.h"
#include "tnq/wire/tnqhai.h"

// Turns the core tables' live objects into TLVs and turns stored TLVs back into small images. An
// encoder appends one TLV to the caller's writer, so a record takes shape from the order of the
// calls. A decoder reads one TLV into the caller's variable and keeps no state. The caller must
// choose the decoder to suit the TLV, since only the LSP key decoder looks at its type.
Result TNQ_COR_KOT_EncodeIfcbKey(uint32_t ifIndex, TlvWriter& out) {
    out.AddTlv<be32>(TLV_TNQ_KOT_INDEX_KEY, ifIndex);
    return TNQ_OK;
}

// Shares its TLV type with the interface key: interface 7 and group 7 encode to the same key, and
// only the table keeps their records apart.
Result TNQ_COR_KOT_EncodeTnlGrpKey(uint32_t groupIndex, TlvWriter& out) {
    out.AddTlv<be32>(TLV_TNQ_KOT_INDEX_KEY, groupIndex);
    return TNQ_OK;
}

void TNQ_COR_KOT_EncodeLspInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out) {
    auto& info = out.AddTlv<KotLspInfo>(TLV_TNQ_KOT_LSP_INFO);
    info.uiLspXcIndex = lsp.LspXcIndex;
    info.uiRvsLspXcIndex = lsp.RvsXcIndex;
}

// Adds one TLV per call, so an LSP with several in-segments needs a call for each of them.
void TNQ_COR_KOT_EncodeInSegInfo(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out) {
    out.AddTlv<be32>(TLV_TNQ_KOT_INSEG_INFO, inSeg.InSegIndex);
}

void TNQ_COR_KOT_EncodeOutSegInfo(const TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out) {
    auto& info = out.AddTlv<KotOutSegInfo>(TLV_TNQ_KOT_OUTSEG_INFO);
    info.uiOutSegIndex = outSeg.OutSegIndex;
    info.ucBwState = outSeg.BwState;
}

void TNQ_COR_KOT_EncodeBiSlspStateInfo(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out) {
    auto& info = out.AddTlv<KotBiSlspStateInfo>(TLV_TNQ_KOT_BISLSP_STATE_INFO);
    info.ucLspState = slsp.ucLspState;
    info.ucLoopbackFlag = slsp.ucLoopbackFlag;
    // Only the low byte is kept: a state of 0x0102 would be stored as 0x02.
    info.bShutdownState = static_cast<uint8_t>(slsp.bShutdownState);
}

// Holds one direction's MTU, so storing both takes two calls. Any direction other than kKotForward
// counts as reverse: 0 would be stored as 2, with the backward MTU.
void TNQ_COR_KOT_EncodeUniSLspInfo(const TNQ_SLSPM_BISTATICLSP_S& slsp, uint8_t direction, TlvWriter& out) {
    auto& info = out.AddTlv<KotUniSlspInfo>(TLV_TNQ_KOT_UNISLSP_INFO);
    const bool forward = direction == kKotForward;
    info.direction = forward ? kKotForward : kKotReverse;
    info.mtu = forward ? slsp.forward.Mtu : slsp.backward.Mtu;
}

void TNQ_COR_KOT_EncStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TlvWriter& out) {
    auto& info = out.AddTlv<KotStaticCrLspInfo>(TLV_TNQ_KOT_STATIC_CRLSP_INFO);
    info.uiMtu = crLsp.uiMtu;
    info.ucLspState = crLsp.ucLspState;
    info.bShutdownState = static_cast<uint8_t>(crLsp.bShutdownState);
}

Result TNQ_COR_KOT_DecodeIfcbKey(const Tlv& tlv, uint32_t& ifIndex) {
    ifIndex = tlv.As<be32>();
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecodeTnlGrpKey(const Tlv& tlv, uint32_t& groupIndex) {
    groupIndex = tlv.As<be32>();
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecodeLspInfo(const Tlv& tlv, KotXcIndexes& indexes) {
    const auto info = tlv.As<KotLspInfo>();
    indexes = {info.uiLspXcIndex, info.uiRvsLspXcIndex};
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecodeInSegInfo(const Tlv& tlv, uint32_t& inSegIndex) {
    inSegIndex = tlv.As<be32>();
    return TNQ_OK;
}

// The state byte follows the four index bytes, so a TLV of four bytes gives the index and a
// bwState of 0.
Result TNQ_COR_KOT_DecodeOutSegInfo(const Tlv& tlv, KotOutSegImage& outSeg) {
    const auto info = tlv.As<KotOutSegInfo>();
    outSeg = {info.uiOutSegIndex, info.ucBwState};
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecodeBiSlspStateInfo(const Tlv& tlv, KotBiSlspState& state) {
    const auto info = tlv.As<KotBiSlspStateInfo>();
    state = {info.ucLspState, info.ucLoopbackFlag, info.bShutdownState};
    return TNQ_OK;
}

// Sets only the half that the TLV's direction names and leaves the other as it was, so two TLVs
// can fill one KotUniSlspMtus. Direction 1 sets forward; any other, including the 0 of an empty
// TLV, sets reverse.
Result TNQ_COR_KOT_DecodeUniSLspInfo(const Tlv& tlv, KotUniSlspMtus& mtus) {
    const auto info = tlv.As<KotUniSlspInfo>();
    (info.direction == kKotForward ? mtus.forward : mtus.reverse) = info.mtu;
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecStaticCrLspInfo(const Tlv& tlv, KotStaticCrLspState& state) {
    const auto info = tlv.As<KotStaticCrLspInfo>();
    state = {info.uiMtu, info.ucLspState, info.bShutdownState};
    return TNQ_OK;
}

// The result alone does not show that a key was decoded. An unknown type is logged, leaves the key
// untouched and still gives TNQ_OK, and a slave decoder that returns no result counts as TNQ_OK
// too.
Result TNQ_COR_KOT_DecodeTlvLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_RING_LSP_KEY:
        case TLV_TNQHAI_STATICCRLSP_KEY:
        case TLV_TNQHAI_BISLSP_UNI_LSP_KEY: return TNQ_SlaveDecTlvLspKey(tlv, key, ctx).value_or(TNQ_OK);
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE,
                           "TNQ receive unknown,[usSubTlvType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}
