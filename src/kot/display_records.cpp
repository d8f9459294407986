// The records of the display classes of the backup tables. A filler decodes one stored row with the
// decoders that recovery and the standby use and fills its class's record (tnq/wire/kot_displays.h), which
// starts zeroed, so what a row does not hold shows as 0. Every read is bounded by the row: a TLV that would
// run past its record is not a TLV, and the row does not decode.
#include "ha/backup_codec.h"
#include "ha/feature_backup.h"
#include "kot/core_records.h"
#include "kot/display.h"
#include "kot/lsp_xc.h"
#include "kot/sr_records.h"
#include "kot/static_records.h"
#include "kot/stick_records.h"
#include "slspm/ring_data.h"
#include "store/oam.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/oam.h"
#include "tnq/static_ring.h"
#include "tnq/tunnel.h"
#include "tnq/tunnel_group.h"
#include "tnq/wire/kot_displays.h"
#include "tnq/wire/tnqhai.h"

namespace {

// The stored lengths, not the declared sizes of the buffers, bound what the decoders may read of a
// key or value.
Bytes KeyOf(const TNQ_KOT_DISPLAY_REC_S& row) { return {row.key, row.keyLength}; }
Bytes ValueOf(const TNQ_KOT_DISPLAY_REC_S& row) { return {row.value, row.valueLength}; }

// The one TLV that a key or a single-TLV value holds.
std::optional<Tlv> FirstTlv(Bytes bytes) { return TlvReader(bytes).Next(); }

// Writes a filled record into the output, which the display sizes for its class.
template <WireLayout Record>
Result Emit(const Record& record, std::span<uint8_t> out) {
    // A store that does not succeed becomes TNQ_ERR, so a filler that returns this result reports
    // a record that did not go into its slot.
    return Store(out, 0, record) ? TNQ_OK : TNQ_ERR;
}

// The first labels of a stack, each with its type.
template <size_t N>
void FillLabels(kotd::LabelSlot (&slots)[N], std::span<const SrTeLabel> labels) {
    // Stops at the shorter of the two. With 3 labels and 10 slots the last 7 slots stay as the
    // zeroed record had them; further labels than slots are left out. The label count of the
    // record is set by the callers and is not clipped here.
    for (size_t i = 0; i < N && i < labels.size(); ++i) slots[i] = {labels[i].uiLabel, labels[i].ucLabelType};
}

// Copies what does not depend on the address family. The caller sets the tunnel id and the ingress
// and egress, which come from the row's key and not from this image. The image's TnnlType must
// have its final value before the call, as it is copied into the record.
void FillTunnelFixed(const TNQ_HAI_TNL_INFO_S& image, kotd::TunnelRecord& out) {
    out.role = Raw(image.LsrRole);
    out.tunnelType = image.TnnlType;
    out.lspProtectStatus = image.LspProtectStatus;
    out.lspProtectType = image.LspProtectType;
    out.tunnelStatus = Raw(image.TunnelStatus);
    out.priLspBfdMode = image.PriLspBfdMode;
    out.secLspBfdMode = image.SecLspBfdMode;
    out.ftId = image.FTunnelId;
    out.stId = image.StId;
    out.priLspXcIndex = image.PriLspXcIndex;
    out.secLspXcIndex = image.SecLspXcIndex;
    out.workingLspXcIndex = image.WorkingLspXcIndex;
    out.mtu = image.TnnlMtu;
    out.wtrTime = image.WtrTimeValue;
    out.weight = image.TunnelWeight;
    out.protState = image.TunnelProtState;
    out.trafficPeriod = image.TrafficPeriod;
    out.priMbbLspBfdMode = image.PriMbbLspBfdMode;
    out.secMbbLspBfdMode = image.SecMbbLspBfdMode;
    out.oamLmTaps = image.TnlOamLmTaps;
    out.priMbbLspXcIndex = image.PriMbbLspXcIndex;
    out.secMbbLspXcIndex = image.SecMbbLspXcIndex;
    out.priSlspNameId = image.PriSLspNameId;
    out.groupIndex = image.TnlGrpIndex;
    out.ifIndex = image.TnlIfIndex;
    out.oamType = image.OamInfo.OamType;
    out.oamReqMode = image.OamInfo.OamReqMode;
    out.oamAisEnable = image.OamInfo.OamAisEnable;
    out.oamState = image.TpoamGfdState;
    out.oamAlarmType = image.TpoamAlarmType;
    out.oamServiceType = image.OamInfo.OamServiceType;
    const ReverseLspParameters& reverse = image.ReverseLspInfo;
    out.reverseLspCount = static_cast<uint8_t>(reverse.usReverseLspCount);
    out.slspNameId = image.slspNameId;
    out.reverseSlspNameId = image.ReverseSlspNameId;
    out.reverseEgress = reverse.stReverseTunnelKey.ipv4.egress;
    out.reverseTunnelId = reverse.stReverseTunnelKey.tunnelId;
    out.reverseExtTunnelId = reverse.stReverseTunnelKey.ipv4.extTunnelId;
    out.reverseSlspTunnelType = image.slspTnnlType;
    // The record carries StId in two places; both have to be filled from the same source.
    out.stIdAgain = image.StId;
    out.ifitFlag = image.IfitFlag;
}

}  // namespace

Result TNQ_FillKotIfCbInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(ValueOf(row));
    if (!tlv) return TNQ_ERR;
    TNQ_IF_CB_S image{};
    // The decode serves as the check that the TLV is a valid interface row; its image is not
    // copied out, since the record is loaded straight from the TLV's bytes. The decoder's own
    // error code is passed on.
    if (Result result = TNQ_SlaveDecTlvBackupUpdIfCb(*tlv, image, ctx); result != TNQ_OK) return result;
    // The record is the head of the stored value, field for field.
    return Emit(Load<kotd::IfRecord>(tlv->value), record);
}

Result TNQ_FillKotTunnelCbInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    // Cleared first because the record is written only after a successful decode: on each failure
    // path below the caller finds zeros rather than the bytes of an earlier row.
    std::ranges::fill(record, 0);
    const auto keyTlv = FirstTlv(KeyOf(row));
    TNQ_TUNNEL_KEY_S key{};
    // The table decides how the key is decoded, as the two tables hold different session TLVs. The
    // returns in this switch come before the value is decoded, so there is nothing to release yet.
    switch (row.type) {
        case KotTable::TNQ_TUNNEL:
            if (!keyTlv || !TNQ_SlaveDecTlvSession(*keyTlv, key, ctx)) return TNQ_ERR;
            break;
        case KotTable::TNQ_TUNNEL6:
            if (!keyTlv) return TNQ_ERR;
            TNQ_SlaveDecTlvIpv6Session(*keyTlv, key);
            key.type = TunnelKeyType::Ipv6;
            break;
        default: TNQ_ERROR(ctx, "unknow datatype=%u", Raw(row.type)); return TNQ_ERR;
    }
    const auto valueTlv = FirstTlv(ValueOf(row));
    TNQ_HAI_TNL_INFO_S image{};
    // A missing value TLV is handled like a failed decode, so it shares the error log and the
    // release below, with the image still zeroed.
    const Result result = valueTlv ? TNQ_SlaveDecTlvBackupUpdTnnl(*valueTlv, image, ctx) : TNQ_ERR;
    if (result == TNQ_OK) {
        kotd::TunnelRecord out{};
        // The IPv6 table settles the type whatever the stored image says. This must come before
        // the address choice and before FillTunnelFixed, which both use TnnlType.
        if (row.type == KotTable::TNQ_TUNNEL6) image.TnnlType = Raw(TunnelKeyType::Ipv6);
        if (IsIpv6TunnelType(image.TnnlType)) {
            out.ipv6Ingress = key.ipv6.ingress;
            out.ipv6Egress = key.ipv6.egress;
        } else {
            out.ingress = key.ipv4.extTunnelId;
            out.egress = key.ipv4.egress;
        }
        out.tunnelId = key.tunnelId;
        FillTunnelFixed(image, out);
        Emit(out, record);
    } else {
        TNQ_ERROR(ctx, "Failed to decode the backup update tunnel msg");
    }
    // The decoded image can own a reverse LSP key table and alarm mismatch memory. Both are
    // released here after success and failure alike, so no return may be added between the decode
    // and this point, and the record must be filled before it.
    TNQ_Delete(image.ReverseLspKeyTbl.data());
    TNQ_FreeAlarmMismatchMem(image.AlarmMismatch);
    return result;
}

Result TNQ_FillKotTnlGroup(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(ValueOf(row));
    TunnelGroupInfo group{};
    // The group index comes from the value TLV too, so the row's key is not decoded. `tlv` is
    // tested first because the decoder dereferences it.
    if (!tlv || TNQ_SlaveDecTlvBackupUpdTnlGrp(*tlv, group, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update tunnel group msg");
        return TNQ_ERR;
    }
    kotd::TunnelGroupRecord out{};
    out.groupIndex = group.uiTunnelGroupIndex;
    out.apsInstIndex = group.uiApsInstIndex;
    out.workingFtId = group.uiWorkingFTunnelId;
    out.protectionFtId = group.uiProtectionFTunnelId;
    out.switchResult = Raw(group.ucSwitchResult);
    return Emit(out, record);
}

// The segments are those of the last in- and out-segment TLVs, as recovery keeps them.
Result TNQ_FillKotXcInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    TNQ_KOT_LSPXC_NODE_S node{};
    // The key is a single TLV, but the value is passed whole, since it holds several TLVs that the
    // decoder walks itself.
    if (!keyTlv || TNQ_COR_KOT_DecodeTlvLspKey(*keyTlv, node.key, ctx) != TNQ_OK ||
        TNQ_KOT_DecodeTlvLspInfoValue(ValueOf(row), node, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    const TNQ_LSP_KEY_S& key = node.key;
    kotd::XcRecord out{};
    out.keyType = Raw(key.type);
    // The key type decides which ids have a meaning; the others stay 0. A BiStatic key also shows
    // its direction, which a StaticCr key does not.
    switch (key.type) {
        case LspKeyType::BiStatic:
            out.lspNameId = key.slsp.LspNameId;
            out.direction = Raw(key.slsp.direction);
            break;
        case LspKeyType::StaticCr: out.lspNameId = key.slsp.LspNameId; break;
        case LspKeyType::Ring:
            out.ringId = key.ring.RingId;
            out.sinkNodeId = key.ring.SinkNodeId;
            out.ringLspType = Raw(key.ring.lspType);
            break;
        // An unexpected key type is reported as a fault, yet the row is still shown, with its type
        // and indexes and without ids.
        default: TNQ_REPORT_FAULT("KeyType=%u", Raw(key.type)); break;
    }
    out.xcIndex = node.uiLspXcIndex;
    out.rvsXcIndex = node.uiRvsLspXcIndex;
    out.inSegIndex = node.uiInSegIndex;
    out.outSegIndex = node.uiOutSegIndex;
    out.bwState = node.ucBwState;
    return Emit(out, record);
}

Result TNQ_FillKotEgressOam(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    const auto valueTlv = FirstTlv(ValueOf(row));
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    TNQ_LSP_KEY_S key{};
    // The chain stops at the first failure, so neither decoder is given a TLV that is not there.
    // `key` and `image` start zeroed for the case where they are never filled.
    const bool decoded = keyTlv && valueTlv && TNQ_SlaveDecTlvLspKey(*keyTlv, key, ctx) == TNQ_OK &&
                         TNQ_SlaveDecTlvBackupEgressOam(*valueTlv, image, ctx) == TNQ_OK;
    // Released before `decoded` is tested, so that a decode that fails part way does not leak.
    // Nothing below reads `mismatch`.
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    if (!decoded) {
        TNQ_ERROR(ctx, "Failed to decode the backup update egress oam msg");
        return TNQ_ERR;
    }
    kotd::EgressOamRecord out{};
    out.oamType = image.OamInfo.OamType;
    out.oamReqMode = image.OamInfo.OamReqMode;
    out.aisEnable = image.OamInfo.OamAisEnable;
    out.oamState = Raw(image.OamState.OamState);
    out.alarmType = image.OamState.AlarmType;
    out.backwardTnlNameId = image.BackwardTnlNameID;
    // Rows of a static LSP show its name id, and P2p rows the sender, tunnel and LSP ids. For any
    // other key type keyType stays 0 and the OAM part is still shown.
    if (key.type == LspKeyType::StaticCr) {
        out.lspNameId = key.slsp.LspNameId;
        out.keyType = static_cast<uint8_t>(Raw(key.type));
    } else if (key.type == LspKeyType::P2p) {
        out.sender = key.ipv4.sender;
        out.extTunnelId = key.ipv4.extTunnelId;
        out.tunnelId = key.tunnelId;
        out.lspId = key.lspId;
        out.keyType = static_cast<uint8_t>(Raw(key.type));
    }
    return Emit(out, record);
}

Result TNQ_FillKotSLspReq(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    // Both ids of the binding, LSP name and tunnel name, are in the key TLV; the row's value is
    // not read.
    const auto tlv = FirstTlv(KeyOf(row));
    SlspReqBinding binding{};
    if (!tlv || TNQ_SlaveDecTlvBackupUpdBiSLspReq(*tlv, binding, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update bistatic lsp requery msg");
        return TNQ_ERR;
    }
    kotd::SlspReqRecord out{};
    out.lspNameId = binding.lspNameId;
    out.tnlNameId = binding.tnlNameId;
    return Emit(out, record);
}

Result TNQ_FillKotBiStaticCrLsp(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    KotBiSlspImage image{};
    // One image is filled in two steps: the key gives the LSP name id, then the whole value gives
    // the states and MTUs. A failure in either refuses the row without a log here.
    if (!keyTlv || TNQ_KOT_DecSlspmBiSlspKey(*keyTlv, image.lspNameId, ctx) != TNQ_OK ||
        TNQ_KOT_DecSlspmBiSlspInfoValue(ValueOf(row), image, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    kotd::BiSlspRecord out{};
    out.lspNameId = image.lspNameId;
    out.lspState = image.lspState;
    out.loopbackFlag = image.loopbackFlag;
    out.shutdownState = image.shutdownState;
    out.forwardMtu = image.forwardMtu;
    out.reverseMtu = image.reverseMtu;
    return Emit(out, record);
}

Result TNQ_FillKotStaticCrLsp(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    KotStaticCrLspImage image{};
    // Same two steps as for the bidirectional LSP, with the decoders of the static CR-LSP. There
    // is one MTU here instead of a forward and a reverse one.
    if (!keyTlv || TNQ_KOT_DecSlspmStaticCrLspKey(*keyTlv, image.nameId, ctx) != TNQ_OK ||
        TNQ_KOT_DecSlspmStaticCrLspInfoValue(ValueOf(row), image, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    kotd::StaticCrLspRecord out{};
    out.lspNameId = image.nameId;
    out.mtu = image.mtu;
    out.lspState = image.lspState;
    out.shutdownState = image.shutdownState;
    return Emit(out, record);
}

Result TNQ_FillKotRingInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(ValueOf(row));
    uint32_t ringId = 0;
    uint8_t bwState = 0;
    uint8_t alarmFlag = 0;
    if (!tlv || TNQ_SlaveDecTlvRingBwInfo(*tlv, ringId, bwState, alarmFlag, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the real backup ring APS info msg");
        return TNQ_ERR;
    }
    // Filled by position, so the values must follow the order in which RingRecord declares its
    // members. The second is a fixed 1 that does not come from the row, and the ring id is
    // narrowed to the record's 16 bits.
    const kotd::RingRecord out{static_cast<uint16_t>(ringId), 1, bwState, alarmFlag};
    return Emit(out, record);
}

Result TNQ_FillKotRingApsInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(ValueOf(row));
    uint32_t apsIndex = 0;
    uint8_t direction = 0;
    RingApsStatePair state{};
    uint16_t alarmEvent = 0;
    if (!tlv || TNQ_SlaveDecTlvRingAPSInfo(*tlv, apsIndex, direction, state, alarmEvent, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave board: Failed to decode the backup ring APS info msg");
        return TNQ_ERR;
    }
    // The stored row names the APS instance but not its ring, so the ring is looked up in the
    // running data. A row whose instance is not found there cannot be displayed and returns
    // TNQ_ERR.
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Slave board, can not get pstRingAPSInfo from decode!");
        return TNQ_ERR;
    }
    // The last value is what ApsOfRing filters on. If the row holds APS index 12 and that instance
    // belongs to ring 3, a request for ring 3 keeps the record and one for ring 5 drops it.
    const kotd::RingApsRecord out{apsIndex,       direction,  state.switchResult,
                                  state.apsState, alarmEvent, static_cast<uint16_t>(aps->RingId)};
    return Emit(out, record);
}

Result TNQ_FillKotRingOam(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    const auto valueTlv = FirstTlv(ValueOf(row));
    uint32_t ringId = 0;
    uint8_t direction = 0;
    RingOamImage image{};
    // Here the ring id and direction are in the key, so no lookup in the running data is needed,
    // unlike for ring APS.
    const bool decoded = keyTlv && valueTlv && TNQ_SlaveDecTlvRingKey(*keyTlv, ringId, direction, ctx) == TNQ_OK &&
                         TNQ_SlaveDecTlvRingOAMState(*valueTlv, image, ctx) == TNQ_OK;
    // Must run on both outcomes, hence before the test of `decoded`; the record takes only
    // OamState from the image.
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    if (!decoded) return TNQ_ERR;
    const kotd::RingOamRecord out{static_cast<uint16_t>(ringId), direction, image.OamState};
    return Emit(out, record);
}

// The decoders' results are not looked at: what they leave unfilled shows as 0.
Result TNQ_ProQueryKotSrLspFill(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    // A row without a key TLV leaves the key zeroed and is still displayed, with ids of 0.
    if (const auto keyTlv = FirstTlv(KeyOf(row))) TNQ_SlaveDecTlvLspKey(*keyTlv, key, ctx);
    KotXcIndexes indexes{};
    TNQ_SRTE_LABEL_STACK_S stack{};
    TNQ_LSP_BW_INFO_S bandwidth{};
    TlvReader value(ValueOf(row));
    // Walks all TLVs of the value, in whatever order they are stored, and passes over types it
    // does not know. The label stack TLV fills both the stack and the bandwidth.
    while (auto tlv = value.Next()) {
        if (tlv->type == TLV_TNQ_KOT_LSP_INFO) TNQ_COR_KOT_DecodeSrLspInfo(*tlv, indexes, ctx);
        if (tlv->type == TLV_TNQ_KOT_SRLSP_LABEL_STACK) TNQ_COR_KOT_DecodeSrlspLabelStack(*tlv, stack, bandwidth, ctx);
    }
    kotd::SrLspRecord out{};
    // The table, not the key's own type, picks the address form. The record has sender and ingress
    // as separate fields, and both get the same address. The family is set only for IPv6; an IPv4
    // record keeps the zero it started with.
    if (row.type == KotTable::TNQ_SRLSP) {
        out.ingress.ipv4 = out.sender.ipv4 = key.ipv4.sender;
        out.egress.ipv4 = key.ipv4.egress;
        out.rsvpXcIndex = key.ipv4.rsvpXcIndex;
    } else {
        out.ingress.ipv6 = out.sender.ipv6 = key.ipv6.ingress;
        out.egress.ipv6 = key.ipv6.egress;
        out.ingress.family = out.egress.family = out.sender.family = kotd::kIpv6Family;
    }
    out.tunnelId = key.tunnelId;
    out.lspId = key.lspId;
    out.xcIndex = indexes.lspXcIndex;
    out.rvsXcIndex = indexes.rvsLspXcIndex;
    out.labelCount = stack.ucLabelNum;
    out.labelsDown = stack.isLabelDown;
    out.labelStackIndex = stack.stackIndex;
    // labelCount above is the stored count, while this copies no more labels than the record has
    // slots.
    FillLabels(out.labels, stack.labels);
    out.ct0Bandwidth = bandwidth.auiBwStart[0];
    out.pir = bandwidth.uiPir;
    return Emit(out, record);
}

Result TNQ_ProQueryKotStickLabelFill(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    KotStickLabelKey key{};
    KotStickLabelInfo info{};
    if (const auto keyTlv = FirstTlv(KeyOf(row))) TNQ_COR_KOT_DecodeStickLabelKey(*keyTlv, key, ctx);
    // Key and value are decoded independently: if one of them is missing, the other half of the
    // record is still filled and the row is shown.
    if (const auto valueTlv = FirstTlv(ValueOf(row))) {
        TNQ_COR_KOT_DecodeStickLabelInfo(*valueTlv, row.valueLength, info, ctx);
    }
    kotd::StickLabelRecord out{};
    out.stickLabel = key.stickLabel;
    out.plspId = key.plspId;
    out.labelCount = info.labelNum;
    out.localAllocFlag = info.localAllocFlag;
    out.labelStackIndex = info.labelStackIndex;
    out.lspXcIndex = info.lspXcIndex;
    // Must follow the decode of the value, and leaves the slots beyond the stored labels at zero.
    FillLabels(out.labels, info.labels);
    return Emit(out, record);
}
