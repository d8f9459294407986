// An LSP's TLV back into a request record. Sub-TLVs may come in any order, and one that is not known is
// skipped; but any that fails spoils the whole, so that half an LSP is never applied.
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "tnq/memory.h"

namespace {

using Request = TNQ_COMMON_LSP_MSG_S;

constexpr uint8_t kReverse = 1;

// A leaf moves from the record into its LSP, so these come from a class of lasting blocks.
constexpr MemClass kEntryMemory = MemClass::InSegment;

SegDirection DirectionOf(uint8_t rvsFlag) {
    return rvsFlag == kReverse ? SegDirection::Reverse : SegDirection::Forward;
}

// The record takes the entry over, unless it has an equal one.
template <class Tree>
Result Keep(typename Tree::Element* entry, Tree& tree, LspPart part, Request& request) {
    if (!tree.Insert(*entry)) {
        TNQ_Delete(entry);
        return TNQ_ERR_FAILED;
    }
    request.uiPresentFlags |= part;
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBatchInsegInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_New<InSegBackup>(kEntryMemory, ctx);
    if (!entry) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for in segment tlv failed");
        return TNQ_ERR_FAILED;
    }
    const auto value = tlv.As<tnqhai::InSeg>();
    const InSegRequest& seg = entry->seg = {
        .uiInIfIndex = value.InIfIndex,
        .stPrevHopAddr = value.PrevHopAddr,
        .uiInLabel = TNQ_GetLabelValue(value.extInLabel),
        .ucInDirection = DirectionOf(value.RvsFlag),
        .FirmDuctEnable = value.FirmDuctEnable,
        .InLabelVer = static_cast<uint8_t>(TNQ_GetLabelVer(value.extInLabel)),
        .InSegIndex = value.InSegIndex,
    };
    entry->ActiveFlag = value.ActiveFlag;
    entry->RvsFlag = value.RvsFlag;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave dec rb inseg info:[uiInIfIndex:%u,uiInLabel:%u,uiInLabelVer:%u,stPrevHopAddr:0x%x,ucRvsFlag:%u,"
              "FirmDuctEnable=%u]",
              seg.uiInIfIndex, seg.uiInLabel, seg.InLabelVer, seg.stPrevHopAddr, value.RvsFlag, seg.FirmDuctEnable);
    return Keep(entry, request.inSegments, value.RvsFlag == kReverse ? TNQ_TLV_FLAG_RVS_IN_SEG : TNQ_TLV_FLAG_IN_SEG,
                request);
}

Result TNQ_SlaveDecTlvBatchOutsegInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::OutSeg>();
    // After a promotion this picks a row of the bandwidth state machine.
    if (value.BwState > TNQ_OUT_BW_STATUS_RESERVED) {
        TNQ_LAST_ERROR(ctx, ErrorType::Decode, "Unknown bw state %u in out segment tlv", value.BwState);
        return TNQ_ERR_FAILED;
    }
    auto* entry = TNQ_New<OutSegBackup>(kEntryMemory, ctx);
    if (!entry) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for out segment tlv failed");
        return TNQ_ERR_FAILED;
    }
    const OutSegRequest& seg = entry->seg = {
        .uiOutIfIndex = value.OutIfIndex,
        .stNextHop = value.NextHopAddr,
        .uiOutLabel = value.OutLabel,
        .uiMtu = value.Mtu,
        .ucOutDirection = DirectionOf(value.RvsFlag),
        .ucOutSegFlag = value.DetourFlag,
        .FirmDuctEnable = value.FirmDuctEnable,
        .Ttl = value.Ttl,
        .OutSegIndex = value.OutSegIndex,
        .CfgOutSegId = value.CfgOutSegId,
    };
    entry->RvsFlag = value.RvsFlag;
    entry->BwState = value.BwState;
    entry->softPreemptFlag = value.softPreemptFlag;
    entry->FrrSwitched = value.FrrSwitched;
    entry->IsNeedDelayDownLoad = value.IsNeedDelayDownLoad;
    entry->FRROutSegIndex = value.FRROutSegIndex;
    entry->ByPassTnnlFtId = value.ByPassTnnlFtId;
    entry->MpLabel = value.MpLabel;
    // The zeros are the segment's own bandwidth, which no writer fills.
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave dec rb outseg info:[OutIfIndex:%u,OutLabel:%u,NextHopIpAddr:0x%x,BwBitmap=%d,BwCT0=%d,Pir=%d,"
              "RvsFlag=%d,IsNeedDelayDownLoad=%u]",
              seg.uiOutIfIndex, seg.uiOutLabel, seg.stNextHop, 0, 0, 0, value.RvsFlag, value.IsNeedDelayDownLoad);
    return Keep(entry, request.outSegments, value.RvsFlag == kReverse ? TNQ_TLV_FLAG_RVS_OUT_SEG : TNQ_TLV_FLAG_OUT_SEG,
                request);
}

Result TNQ_SlaveDecTlvBatchLeafInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    auto* leaf = TNQ_New<TNQ_LEAF_CB_S>(kEntryMemory, ctx);
    if (!leaf) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for leaf failed! ");
        return TNQ_ERR;
    }
    const auto value = tlv.As<tnqhai::Leaf>();
    leaf->key = {NodeRole{value.LsrRole}, value.address};
    leaf->LeafUpTime = value.upTime;
    return Keep(leaf, request.stLeafTree, TNQ_TLV_FLAG_LEAF, request);
}

void TNQ_SlaveTlvDecTnqHaiBw(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bw) {
    bw.ucBwBitmap = tlv.As<tnqhai::PaddedByte>().value;
    TlvReader values = tlv.SubTlvs(sizeof(tnqhai::PaddedByte));
    for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (!bw.HasClassType(classType)) continue;
        if (const auto value = values.Take<be32>()) bw.auiBwStart[classType] = *value;
    }
}

void TNQ_SlaveTlvDecTnqHaiBwExendInfo(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bw) {
    const auto value = tlv.As<tnqhai::BwExt>();
    bw.uiPir = value.Pir;
    bw.uiCbs = value.Cbs;
    bw.uiPbs = value.Pbs;
}

Result TNQ_SlaveTlvDecodeBatchBwInfo(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bw, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqhai::BwHead>();
    bw.ucLspSetupPriority = head.LspSetupPriority;
    bw.ucLspHoldingPriority = head.LspHoldingPriority;
    bw.ucResvStyle = ResvStyle{head.ResvStyle};
    bw.uiExcludeAny = head.ExcludeAny;
    bw.uiIncludeAny = head.IncludeAny;
    bw.uiIncludeAll = head.IncludeAll;

    const SubTlvWalk walk = TNQ_WalkHaiSubTlvs(tlv, sizeof(head), [&](const Tlv& sub) {
        switch (sub.type) {
            case TLV_TNQHAI_BW_VALUE: TNQ_SlaveTlvDecTnqHaiBw(sub, bw); break;
            case TLV_TNQHAI_BW_EXT_INFO: TNQ_SlaveTlvDecTnqHaiBwExendInfo(sub, bw); break;
            default: TNQ_ERROR(ctx, "Get unknown TLV type[%d] when decode TLV_TNQHAI_BW_INFO", sub.type);
        }
        return TNQ_OK;
    });
    if (walk.fault == SubTlvWalk::ZeroTypeOrLength) {
        TNQ_ERROR(ctx, "the tlv type or length is invalid when decode TLV_TNQHAI_BW_INFO");
    } else if (walk.fault == SubTlvWalk::Overrun) {
        TNQ_ERROR(ctx, "check tlv length TLV_TNQHAI_BW_INFO failed[usTlvLength = 0x%zx]", tlv.value.size());
    }
    return walk.fault == SubTlvWalk::None ? TNQ_OK : TNQ_ERR;
}

uint32_t TNQ_SlaveDecTlvSessionData(const Tlv& tlv) { return tlv.As<be32>(); }

void TNQ_SetLspKeyTypeUseBackupLspType(Request& request) {
    if (request.usLspKind & TNQ_LSP_TYPE_IPV6) {
        request.stLspKey.type = LspKeyType::Ipv6;
    } else if (request.usLspKind & TNQ_LSP_TYPE_SRH) {
        request.stLspKey.type = LspKeyType::Srh;
    }
}

Result TNQ_SlaveDecSubTlvBackupUpdLsp(const Tlv& tlv, Request& request, uint32_t& sessionFtId, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave tnq Decode Sub-TLV for LspInfo,[usSubTlvType = 0x%x].", tlv.type);
    if (const auto result = TNQ_SlaveDecTlvLspKey(tlv, request.stLspKey, ctx)) {
        if (request.stLspKey.IsIpv6()) TNQ_SetLspKeyTypeUseBackupLspType(request);
        return *result;
    }
    switch (tlv.type) {
        case TLV_TNQHAI_INSEG_INFO: return TNQ_SlaveDecTlvBatchInsegInfo(tlv, request, ctx);
        case TLV_TNQHAI_OUTSEG_INFO: return TNQ_SlaveDecTlvBatchOutsegInfo(tlv, request, ctx);
        case TLV_TNQHAI_LEAF_INFO: return TNQ_SlaveDecTlvBatchLeafInfo(tlv, request, ctx);
        case TLV_TNQHAI_LSP_CRC_RATE_INFO: return TNQ_SlaveDecTlvBatchLspCrcRateInfo(tlv, request, ctx);
        case TLV_TNQHAI_GMPLS_LSP_SRLG: return TNQ_SlaveDecTlvGmplsLspSrlg(tlv, request.gmpls, ctx);
        case TLV_TNQHAI_GMPLS_LSP_DATALINK: return TNQ_SlaveDecTlvGmplsLspDataLink(tlv, request.gmpls, ctx);
        case TLV_TNQHAI_GMPLS_LABEL_REQUEST: return TNQ_SlaveDecTlvGmplsLspLabelRequest(tlv, request.gmpls, ctx);
        case TLV_TNQHAI_EXTEND_LSP_INFO: TNQ_SlaveTlvDecodeExtendLspInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQHAI_SESSION_DATA: sessionFtId = TNQ_SlaveDecTlvSessionData(tlv); return TNQ_OK;
        case TLV_TNQHAI_BW_INFO:
            request.uiPresentFlags |= TNQ_TLV_FLAG_BW_INFO;
            return TNQ_SlaveTlvDecodeBatchBwInfo(tlv, request.stBwInfo, ctx);
        case TLV_TNQHAI_SELFPING: return TNQ_SlaveProcBBUpdSelfPing(tlv, request, ctx);
        case TLV_TNQHAI_RING_PROTECTION_INFO:
            request.uiPresentFlags |= TNQ_TLV_FLAG_RING_INFO;
            return TNQ_SlaveTlvDecodeBatchRingProtectionInfo(tlv, request.ring, ctx);
        case TLV_TNQHAI_SRTE_LABELSTACK_S:
            request.uiPresentFlags |= TNQ_TLV_FLAG_LABEL_STACK;
            return TNQ_SlaveDecTlvSrTeLabelStack(tlv, request.stSrTeLabelStack, ctx);
        case TLV_TNQHAI_SRH_SIDSTACK_S:
            request.uiPresentFlags |= TNQ_TLV_FLAG_SID_STACK;
            return TNQ_SlaveDecTlvSrhSidStack(tlv, request.stSidStack, ctx);
        default:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "TNQ receive unknown,[usSubTlvType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}

Result DecodeSubTlvs(const Tlv& tlv, size_t fixedSize, Request& request, uint32_t& sessionFtId, TNQ_LOCAL_S& ctx) {
    const SubTlvWalk walk = TNQ_WalkHaiSubTlvs(
        tlv, fixedSize, [&](const Tlv& sub) { return TNQ_SlaveDecSubTlvBackupUpdLsp(sub, request, sessionFtId, ctx); });
    if (walk.fault == SubTlvWalk::None) return walk.result;
    return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_REAL_UPDATE,
                             "get wrong TLV type or length when decode ENUM_TLV_T_TNQ_HAI_LSP_INFO");
}

}  // namespace

void TNQ_SlaveTlvDecodeExtendLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::LspExt>();
    request.BackupLabelLspXcIndex = value.BackupLabelLspXcIndex;
    request.uiAttributeFlag = value.AttributeFlag;
    request.FinalEntropyLabelCap = value.FinalEntropyLabelCap;
    request.bypassFlag = value.bypassFlag;
    request.initDownFlag |= value.initDownParam & kBackedUpInitDownBits;
    request.TnlBwCt0 = value.TnlBwCt0;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave Dec Tlv extend lsp info :BackupLabelLspXcIndex: %u, AttributeFlag: %u, FinalEntropyLabelCap: %u, "
              "TnlBwCt0: %u, bypassFlag: %uinitDownParam: %u",
              request.BackupLabelLspXcIndex, request.uiAttributeFlag, request.FinalEntropyLabelCap, request.TnlBwCt0,
              request.bypassFlag, value.initDownParam);
}

Result TNQ_SlaveDecTlvBackupUpdLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, uint32_t& sessionFtId,
                                   TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqhai::LspHead>();
    request.LspXcIndex = head.LspXcIndex;
    request.uiClientPid = head.RsvpInstanceID;
    request.usLspKind = head.LspType;
    request.ucLsrRole = NodeRole{head.LsrRole};
    request.GfdLspState = head.BfdState;
    request.ucLspSupportCrc = head.LspSupportCrc;
    request.ring = {.BackupLabel = TNQ_INVALID_LABEL};
    return DecodeSubTlvs(tlv, sizeof(head), request, sessionFtId, ctx);
}

Result TNQ_SlaveDecTlvBackupDelLeaf(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    uint32_t unusedFtId = 0;
    return DecodeSubTlvs(tlv, 0, request, unusedFtId, ctx);
}
