// Self-ping in TEM's smoothing: TEM sends its own view of each LSP's self-ping, and TNQ makes its own
// agree. A capability that differs starts or stops self-ping as TEM has it; where TEM still waits for a
// result, a lost run starts again and a result that TEM never got is told again; where TEM has a result,
// probing stops and TEM's status is taken, quietly.
#include "client/decode.h"
#include "selfping/self_ping.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;
constexpr size_t kMaxSmoothLength = 36;

}  // namespace

Result TNQ_DecSubTlvLspSelfPingInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::SelfPingSmoothInfo>();
    request.smoothSelfPing.ucSelfPingCap = value.selfPingCap;
    request.smoothSelfPing.uiSelfPingDuration = value.duration;
    request.selfPingInfo.status = static_cast<TNQ_SELFPING_STATUS_E>(value.selfPingStatus);
    TNQ_INFO(ctx, "Dec SubTlv Lsp SelfPing Info: [selfPingCap=%u],[selfPingStatus=%u],[duration=%u]", value.selfPingCap,
             value.selfPingStatus, static_cast<uint32_t>(value.duration));
    return TNQ_OK;
}

Result TNQ_DecSubTlvUpdLspSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, uint16_t type, TNQ_LOCAL_S& ctx) {
    switch (type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY: TNQ_DecSubTlvP2pLspKey(tlv, request.stLspKey, LspKeyType::P2p, ctx); break;
        case TLV_TNQI_SELFPING_SMOOTH_INFO: return TNQ_DecSubTlvLspSelfPingInfo(tlv, request, ctx);
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                           "Receive unknown [usSubTlvType = 0x%x]", type);
            break;
    }
    return TNQ_OK;
}

Result TNQ_DecTlvBatchUpdLspSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() > kMaxSmoothLength) {
        TNQ_ERROR(ctx, "[SMOOTH SELFPING] selfPingTlvLen is invalid.");
        return TNQ_ERR;
    }
    TlvReader subTlvs(tlv.value);
    while (auto subTlv = subTlvs.Next()) {
        if (Result result = TNQ_DecSubTlvUpdLspSelfPing(*subTlv, request, subTlv->type, ctx); result != TNQ_OK) {
            return result;
        }
    }
    if (subTlvs.AtEnd()) return TNQ_OK;
    // 1 to 3 bytes left over are no sub-TLV; more that do not fit are a lying length.
    const size_t left = tlv.value.size() - subTlvs.Offset();
    if (left >= sizeof(TlvHeader)) {
        TNQ_REPORT_FAULT("Check length failed: %u %u %u.", static_cast<unsigned>(tlv.value.size()),
                         static_cast<unsigned>(subTlvs.Offset()), static_cast<unsigned>(left));
    }
    return TNQ_ERR;
}

Result TNQ_DecMsgBatchUpdateLspSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_TNQI_SELFPING_SMOOTH) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
        return TNQ_ERR;
    }
    return TNQ_DecTlvBatchUpdLspSelfPing(tlv, request, ctx);
}

void TNQ_ForceSyncSelfPingStatus(const TNQ_COMMON_LSP_MSG_S& record, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.selfPingInfo) {
        if (!TNQ_EnsureSelfPingInfo(lsp, ctx)) {
            TNQ_REPORT_FAULT("ForceSyncSelfPingStatus Create self-ping info fail.");
            TNQ_ERROR(ctx, "ForceSyncSelfPingStatus :Create self-ping info fail.");
            TNQ_LogSelfPingLspInfo(lsp.key, ctx);
            return;
        }
        lsp.selfPingInfo->duration = record.smoothSelfPing.uiSelfPingDuration;
    }
    TNQ_SELFPING_INFO_S& info = *lsp.selfPingInfo;
    if (info.status == record.selfPingInfo.status) return;
    info.status = record.selfPingInfo.status;
    if (info.sendCount == 0) {
        ZOK_GMT_SystimeGet(info.startTime);
        info.sendCount = 1;
    }
    ZOK_GMT_SystimeGet(info.endTime);
    ++info.receiveCount;
}

void TNQ_SmoothLspSelfPingCap(const TNQ_COMMON_LSP_MSG_S& record, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const SelfPingRequest& tem = record.smoothSelfPing;
    TNQ_INFO(ctx, "self-ping:smooth self ping cap.[capacit:%u, duration:%u]", tem.ucSelfPingCap,
             tem.uiSelfPingDuration);
    if (tem.ucSelfPingCap == kOn) {
        TNQ_INFO(ctx, "self-ping:smooth start self ping cap.");
        TNQ_StartSelfPing(lsp, kOn, tem.uiSelfPingDuration, ctx);
    } else if (tem.ucSelfPingCap == kOff) {
        TNQ_INFO(ctx, "self-ping:smooth stop self ping cap.");
        TNQ_StopSelfPing(lsp, ctx);
    }
}

void TNQ_SmoothLspSelfPingStatus(const TNQ_COMMON_LSP_MSG_S& record, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const SelfPingRequest& tem = record.smoothSelfPing;
    const uint8_t temStatus = record.selfPingInfo.status;
    TNQ_INFO(ctx, "Smooth self ping status.[capacit:%u, status:%u, duration:%u]", tem.ucSelfPingCap, temStatus,
             tem.uiSelfPingDuration);
    if (tem.ucSelfPingCap != kOn) {
        TNQ_INFO(ctx, "Smooth self ping status, skip tem disable.");
        return;
    }
    if (temStatus != TNQ_SELFPING_STATUS_CHECKING) {
        TNQ_INFO(ctx, "Smooth self ping status, tem not checking.");
        TNQ_ReleaseSelfPingNode(lsp, ctx);
        TNQ_ForceSyncSelfPingStatus(record, lsp, ctx);
        return;
    }
    if (!lsp.selfPingInfo) {
        TNQ_INFO(ctx, "Smooth self ping status, start self ping.");
        TNQ_StartSelfPing(lsp, tem.ucSelfPingCap, tem.uiSelfPingDuration, ctx);
        return;
    }
    const TNQ_SELFPING_INFO_S& info = *lsp.selfPingInfo;
    TNQ_INFO(ctx, "Smooth self ping status, lspCb self-ping info.[capacit:%u, status:%u, duration:%u]", lsp.selfPingCap,
             info.status, info.duration);
    if (info.status == temStatus) {
        TNQ_INFO(ctx, "Smooth self ping status, skip same status.");
    } else if (info.status == TNQ_SELFPING_STATUS_SUCCESS || info.status == TNQ_SELFPING_STATUS_TIMEOUT) {
        TNQ_INFO(ctx, "Smooth self ping status, notify status.");
        if (Result result = TNQ_SendTnqiNotifySelfPingRes(lsp, 0, ctx); result != TNQ_OK) {
            TNQ_ERROR(ctx, "Smooth self ping status, notify ret=0x%x.", static_cast<uint32_t>(result));
        }
    }
}

void TNQ_SmoothLspSelfPing(const TNQ_COMMON_LSP_MSG_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "ProcSmooth:tem batch msg self-ping info.[capacit:%u, status:%u, duration:%u]",
             record.smoothSelfPing.ucSelfPingCap, record.selfPingInfo.status, record.smoothSelfPing.uiSelfPingDuration);
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(record.stLspKey, ctx);
    if (!lsp) {
        TNQ_LogSelfPingLspInfo(record.stLspKey, ctx);
        TNQ_ERROR(ctx, "self-ping:tem batch tnq Cannot find lsp.");
        return;
    }
    if (record.smoothSelfPing.ucSelfPingCap != lsp->selfPingCap) {
        TNQ_INFO(ctx, "ProcSmooth:tem batch selfPingCap is changed");
        TNQ_SmoothLspSelfPingCap(record, *lsp, ctx);
    } else {
        TNQ_INFO(ctx, "ProcSmooth:tem batch selfPingCap is not change");
        TNQ_SmoothLspSelfPingStatus(record, *lsp, ctx);
    }
}

Result TNQ_ProcTemSmoothLspSelfPing(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Process TNQI TEM Smooth LSP self ping message.");
    TNQ_COMMON_LSP_MSG_S record{};
    if (TNQ_DecMsgBatchUpdateLspSelfPing(tlv, record, ctx) != TNQ_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "Decode TNQI TEM Smooth LSP self ping message failed!");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_SmoothLspSelfPing(record, ctx);
    return TNQ_OK;
}
