// The records of the display classes of the backup tables. A filler decodes one stored row with the
// decoders that recovery and the standby use and writes the fields into its class's record at fixed,
// unaligned offsets; the record comes zeroed, so what a row does not hold shows as 0. Every read is
// bounded by the row: a TLV that would run past its record is not a TLV, and the row does not decode.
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
#include "tnq/wire/tnqhai.h"

namespace {

Bytes KeyOf(const TNQ_KOT_DISPLAY_REC_S& row) { return {row.key, row.keyLength}; }
Bytes ValueOf(const TNQ_KOT_DISPLAY_REC_S& row) { return {row.value, row.valueLength}; }

// The one TLV that a key or a single-TLV value holds.
std::optional<Tlv> FirstTlv(Bytes bytes) { return TlvReader(bytes).Next(); }

// Writes fields into a record. A field that would not fit is not written.
class Fields {
public:
    explicit Fields(std::span<uint8_t> record) : record_(record) {}

    void U8(size_t offset, uint8_t value) { Store(record_, offset, value); }
    void U16(size_t offset, uint32_t value) { Store(record_, offset, be16{static_cast<uint16_t>(value)}); }
    void U32(size_t offset, uint32_t value) { Store(record_, offset, be32{value}); }
    void Address(size_t offset, const Ipv6Addr& value) { Store(record_, offset, value); }

private:
    std::span<uint8_t> record_;
};

// Label i of a stack, at `offset` + 5 i: the label and its type.
void Labels(Fields& out, size_t offset, std::span<const SrTeLabel> labels) {
    for (size_t i = 0; i < labels.size(); ++i) {
        out.U32(offset + 5 * i, labels[i].uiLabel);
        out.U8(offset + 4 + 5 * i, labels[i].ucLabelType);
    }
}

void FillTunnelFixed(const TNQ_HAI_TNL_INFO_S& image, Fields& out) {
    out.U8(10, Raw(image.LsrRole));
    out.U16(11, image.TnnlType);
    out.U8(13, image.LspProtectStatus);
    out.U8(14, image.LspProtectType);
    out.U8(15, Raw(image.TunnelStatus));
    out.U8(16, image.PriLspBfdMode);
    out.U8(17, image.SecLspBfdMode);
    out.U32(18, image.FTunnelId);
    out.U32(22, image.StId);
    out.U32(26, image.PriLspXcIndex);
    out.U32(30, image.SecLspXcIndex);
    out.U32(34, image.WorkingLspXcIndex);
    out.U32(38, image.TnnlMtu);
    out.U32(42, image.WtrTimeValue);
    out.U8(46, image.TunnelWeight);
    out.U8(47, image.TunnelProtState);
    out.U32(49, image.TrafficPeriod);
    out.U8(53, image.PriMbbLspBfdMode);
    out.U8(54, image.SecMbbLspBfdMode);
    out.U8(55, image.TnlOamLmTaps);
    out.U32(56, image.PriMbbLspXcIndex);
    out.U32(60, image.SecMbbLspXcIndex);
    out.U32(64, image.PriSLspNameId);
    out.U32(68, image.TnlGrpIndex);
    out.U32(72, image.TnlIfIndex);
    out.U8(76, image.OamInfo.OamType);
    out.U8(77, image.OamInfo.OamReqMode);
    out.U8(78, image.OamInfo.OamAisEnable);
    out.U8(79, image.TpoamGfdState);
    out.U32(80, image.TpoamAlarmType);
    out.U8(88, image.OamInfo.OamServiceType);
    const ReverseLspParameters& reverse = image.ReverseLspInfo;
    out.U8(89, static_cast<uint8_t>(reverse.usReverseLspCount));
    out.U32(90, image.slspNameId);
    out.U32(94, image.ReverseSlspNameId);
    out.U32(98, reverse.stReverseTunnelKey.ipv4.egress);
    out.U16(102, reverse.stReverseTunnelKey.tunnelId);
    out.U32(104, reverse.stReverseTunnelKey.ipv4.extTunnelId);
    out.U16(112, image.slspTnnlType);
    out.U32(114, image.StId);
    out.U8(182, image.IfitFlag);
}

}  // namespace

Result TNQ_FillKotIfCbInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(ValueOf(row));
    if (!tlv) return TNQ_ERR;
    TNQ_IF_CB_S image{};
    if (Result result = TNQ_SlaveDecTlvBackupUpdIfCb(*tlv, image, ctx); result != TNQ_OK) return result;
    // The record is the head of the stored value, field for field.
    const Bytes head = Slice(tlv->value, 0, record.size());
    std::ranges::copy(head, record.begin());
    return TNQ_OK;
}

Result TNQ_FillKotTunnelCbInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    std::ranges::fill(record, 0);
    const auto keyTlv = FirstTlv(KeyOf(row));
    TNQ_TUNNEL_KEY_S key{};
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
    const Result result = valueTlv ? TNQ_SlaveDecTlvBackupUpdTnnl(*valueTlv, image, ctx) : TNQ_ERR;
    if (result == TNQ_OK) {
        Fields out(record);
        if (row.type == KotTable::TNQ_TUNNEL6) image.TnnlType = Raw(TunnelKeyType::Ipv6);
        if (IsIpv6TunnelType(image.TnnlType)) {
            out.Address(118, key.ipv6.ingress);
            out.Address(134, key.ipv6.egress);
        } else {
            out.U32(0, key.ipv4.extTunnelId);
            out.U32(4, key.ipv4.egress);
        }
        out.U16(8, key.tunnelId);
        FillTunnelFixed(image, out);
    } else {
        TNQ_ERROR(ctx, "Failed to decode the backup update tunnel msg");
    }
    TNQ_Delete(image.ReverseLspKeyTbl.data());
    TNQ_FreeAlarmMismatchMem(image.AlarmMismatch);
    return result;
}

Result TNQ_FillKotTnlGroup(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(ValueOf(row));
    TunnelGroupInfo group{};
    if (!tlv || TNQ_SlaveDecTlvBackupUpdTnlGrp(*tlv, group, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update tunnel group msg");
        return TNQ_ERR;
    }
    Fields out(record);
    out.U32(0, group.uiTunnelGroupIndex);
    out.U32(4, group.uiApsInstIndex);
    out.U32(8, group.uiWorkingFTunnelId);
    out.U32(12, group.uiProtectionFTunnelId);
    out.U8(16, Raw(group.ucSwitchResult));
    return TNQ_OK;
}

// The segments are those of the last in- and out-segment TLVs, as recovery keeps them.
Result TNQ_FillKotXcInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    TNQ_KOT_LSPXC_NODE_S node{};
    if (!keyTlv || TNQ_COR_KOT_DecodeTlvLspKey(*keyTlv, node.key, ctx) != TNQ_OK ||
        TNQ_KOT_DecodeTlvLspInfoValue(ValueOf(row), node, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    const TNQ_LSP_KEY_S& key = node.key;
    Fields out(record);
    out.U32(0, Raw(key.type));
    switch (key.type) {
        case LspKeyType::BiStatic:
            out.U32(4, key.slsp.LspNameId);
            out.U32(8, Raw(key.slsp.direction));
            break;
        case LspKeyType::StaticCr: out.U32(4, key.slsp.LspNameId); break;
        case LspKeyType::Ring:
            out.U32(12, key.ring.RingId);
            out.U32(16, key.ring.SinkNodeId);
            out.U32(20, Raw(key.ring.lspType));
            break;
        default: TNQ_REPORT_FAULT("KeyType=%u", Raw(key.type)); break;
    }
    out.U32(24, node.uiLspXcIndex);
    out.U32(28, node.uiRvsLspXcIndex);
    out.U32(32, node.uiInSegIndex);
    out.U32(36, node.uiOutSegIndex);
    out.U8(40, node.ucBwState);
    return TNQ_OK;
}

Result TNQ_FillKotEgressOam(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    const auto valueTlv = FirstTlv(ValueOf(row));
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    TNQ_LSP_KEY_S key{};
    const bool decoded = keyTlv && valueTlv && TNQ_SlaveDecTlvLspKey(*keyTlv, key, ctx) == TNQ_OK &&
                         TNQ_SlaveDecTlvBackupEgressOam(*valueTlv, image, ctx) == TNQ_OK;
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    if (!decoded) {
        TNQ_ERROR(ctx, "Failed to decode the backup update egress oam msg");
        return TNQ_ERR;
    }
    Fields out(record);
    out.U8(4, image.OamInfo.OamType);
    out.U8(5, image.OamInfo.OamReqMode);
    out.U8(6, image.OamInfo.OamAisEnable);
    out.U8(7, Raw(image.OamState.OamState));
    out.U32(8, image.OamState.AlarmType);
    out.U32(17, image.BackwardTnlNameID);
    if (key.type == LspKeyType::StaticCr) {
        out.U32(0, key.slsp.LspNameId);
        out.U8(69, Raw(key.type));
    } else if (key.type == LspKeyType::P2p) {
        out.U32(57, key.ipv4.sender);
        out.U32(61, key.ipv4.extTunnelId);
        out.U16(65, key.tunnelId);
        out.U16(67, key.lspId);
        out.U8(69, Raw(key.type));
    }
    return TNQ_OK;
}

Result TNQ_FillKotSLspReq(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto tlv = FirstTlv(KeyOf(row));
    SlspReqBinding binding{};
    if (!tlv || TNQ_SlaveDecTlvBackupUpdBiSLspReq(*tlv, binding, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update bistatic lsp requery msg");
        return TNQ_ERR;
    }
    Fields out(record);
    out.U32(0, binding.lspNameId);
    out.U32(4, binding.tnlNameId);
    return TNQ_OK;
}

Result TNQ_FillKotBiStaticCrLsp(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    KotBiSlspImage image{};
    if (!keyTlv || TNQ_KOT_DecSlspmBiSlspKey(*keyTlv, image.lspNameId, ctx) != TNQ_OK ||
        TNQ_KOT_DecSlspmBiSlspInfoValue(ValueOf(row), image, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    Fields out(record);
    out.U32(0, image.lspNameId);
    out.U8(4, image.lspState);
    out.U8(5, image.loopbackFlag);
    out.U8(6, image.shutdownState);
    out.U32(7, image.forwardMtu);
    out.U32(11, image.reverseMtu);
    return TNQ_OK;
}

Result TNQ_FillKotStaticCrLsp(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    KotStaticCrLspImage image{};
    if (!keyTlv || TNQ_KOT_DecSlspmStaticCrLspKey(*keyTlv, image.nameId, ctx) != TNQ_OK ||
        TNQ_KOT_DecSlspmStaticCrLspInfoValue(ValueOf(row), image, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    Fields out(record);
    out.U32(0, image.nameId);
    out.U32(4, image.mtu);
    out.U8(8, image.lspState);
    out.U8(9, image.shutdownState);
    return TNQ_OK;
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
    Fields out(record);
    out.U16(0, ringId);
    out.U8(2, 1);
    out.U8(3, bwState);
    out.U8(4, alarmFlag);
    return TNQ_OK;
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
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Slave board, can not get pstRingAPSInfo from decode!");
        return TNQ_ERR;
    }
    Fields out(record);
    out.U32(0, apsIndex);
    out.U8(4, direction);
    out.U8(5, state.switchResult);
    out.U8(6, state.apsState);
    out.U16(7, alarmEvent);
    out.U16(9, aps->RingId);
    return TNQ_OK;
}

Result TNQ_FillKotRingOam(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    const auto keyTlv = FirstTlv(KeyOf(row));
    const auto valueTlv = FirstTlv(ValueOf(row));
    uint32_t ringId = 0;
    uint8_t direction = 0;
    RingOamImage image{};
    const bool decoded = keyTlv && valueTlv && TNQ_SlaveDecTlvRingKey(*keyTlv, ringId, direction, ctx) == TNQ_OK &&
                         TNQ_SlaveDecTlvRingOAMState(*valueTlv, image, ctx) == TNQ_OK;
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    if (!decoded) return TNQ_ERR;
    Fields out(record);
    out.U16(0, ringId);
    out.U8(2, direction);
    out.U32(3, image.OamState);
    return TNQ_OK;
}

// The decoders' results are not looked at: what they leave unfilled shows as 0.
Result TNQ_ProQueryKotSrLspFill(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    if (const auto keyTlv = FirstTlv(KeyOf(row))) TNQ_SlaveDecTlvLspKey(*keyTlv, key, ctx);
    KotXcIndexes indexes{};
    TNQ_SRTE_LABEL_STACK_S stack{};
    TNQ_LSP_BW_INFO_S bandwidth{};
    TlvReader value(ValueOf(row));
    while (auto tlv = value.Next()) {
        if (tlv->type == TLV_TNQ_KOT_LSP_INFO) TNQ_COR_KOT_DecodeSrLspInfo(*tlv, indexes, ctx);
        if (tlv->type == TLV_TNQ_KOT_SRLSP_LABEL_STACK) TNQ_COR_KOT_DecodeSrlspLabelStack(*tlv, stack, bandwidth, ctx);
    }
    Fields out(record);
    if (row.type == KotTable::TNQ_SRLSP) {
        for (size_t slot : {0, 46}) out.U32(slot, key.ipv4.sender);
        out.U32(23, key.ipv4.egress);
        out.U32(67, key.ipv4.rsvpXcIndex);
    } else {
        for (size_t slot : {4, 50}) out.Address(slot, key.ipv6.ingress);
        out.Address(27, key.ipv6.egress);
        for (size_t family : {20, 43, 66}) out.U8(family, 1);
    }
    out.U16(21, key.tunnelId);
    out.U16(44, key.lspId);
    out.U32(71, indexes.lspXcIndex);
    out.U32(75, indexes.rvsLspXcIndex);
    out.U8(79, stack.ucLabelNum);
    out.U8(80, stack.isLabelDown);
    out.U32(81, stack.stackIndex);
    Labels(out, 85, stack.labels);
    out.U32(140, bandwidth.auiBwStart[0]);
    out.U32(144, bandwidth.uiPir);
    return TNQ_OK;
}

Result TNQ_ProQueryKotStickLabelFill(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx) {
    KotStickLabelKey key{};
    KotStickLabelInfo info{};
    if (const auto keyTlv = FirstTlv(KeyOf(row))) TNQ_COR_KOT_DecodeStickLabelKey(*keyTlv, key, ctx);
    if (const auto valueTlv = FirstTlv(ValueOf(row))) {
        TNQ_COR_KOT_DecodeStickLabelInfo(*valueTlv, row.valueLength, info, ctx);
    }
    Fields out(record);
    out.U32(0, key.stickLabel);
    out.U32(4, key.plspId);
    out.U8(8, info.labelNum);
    out.U8(9, info.localAllocFlag);
    out.U32(10, info.labelStackIndex);
    out.U32(14, info.lspXcIndex);
    Labels(out, 18, info.labels);
    return TNQ_OK;
}
