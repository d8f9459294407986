// What the smoothing with clients, the bandwidth manager and the forwarding agents asks of the store.
#include "store/smoothing.h"

#include <bit>

#include "fes/download.h"
#include "fes/send_entry.h"
#include "frame/peer_timers.h"
#include "tnq/log.h"

namespace {

// The parts of a bandwidth-smoothing TLV, in bytes.
constexpr uint32_t kP2pKeyPart = 44;
constexpr uint32_t kP2mpKeyPart = 40;
constexpr uint32_t kStaticKeyPart = 32;
constexpr uint32_t kKeylessPart = 20;
constexpr uint32_t kBandwidthPart = 12;
constexpr uint32_t kPerClassType = 4;

bool IsResending(const TNQ_COMP_INFO_S& client) {
    return TNQ_IsAvailable(client) && client.ucProcState == SmoothReason::Smooth &&
           client.ucPassiveSmoothState >= PASSIVE_SMOOTH_STATE_REQUEST &&
           client.ucPassiveSmoothState <= PASSIVE_SMOOTH_STATE_AGING;
}

uint32_t KeyPartOf(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    switch (lsp.key.type) {
        case LspKeyType::P2p: return kP2pKeyPart;
        case LspKeyType::P2mp:
            if (!lsp.Is(TNQ_LSP_TYPE_P2MP)) TNQ_REPORT_FAULT();
            return kP2mpKeyPart;
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr: return kStaticKeyPart;
        default: TNQ_ERROR(ctx, "Unkown LspKeyType(0x%x).", Raw(lsp.key.type)); return kKeylessPart;
    }
}

void BeginTableState(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.ucServiceState == FesServiceState::Unavailable || (!fes.ucP2pSubState && !fes.ucP2mpSubState)) {
        TNQ_INFO(ctx, "This FES(pid:0x%x) service state(%u),p2p Table subState(%u), p2mp table substate(%u).", fes.pid,
                 Raw(fes.ucServiceState), fes.ucP2pSubState, fes.ucP2mpSubState);
        return;
    }
    if (fes.tableStateTimer == 0) {
        TNQ_INFO(ctx, "This FES(pid:0x%x) fes table state timer is NULL, skip it.", fes.pid);
        return;
    }
    TNQ_DelFesTableStateTimer(fes, ctx);
    TNQ_BeginSubscribedTableStates(fes, ctx);
}

}  // namespace

const char* TNQ_GetActiveSmthStateString(ACTIVE_SMOOTH_STATE_E state) {
    switch (state) {
        case ACTIVE_SMOOTH_STATE_INIT: return "ACTIVE_SMOOTH_STATE_INIT";
        case ACTIVE_SMOOTH_STATE_START: return "ACTIVE_SMOOTH_STATE_START";
        case ACTIVE_SMOOTH_STATE_DOING: return "ACTIVE_SMOOTH_STATE_DOING";
        case ACTIVE_SMOOTH_STATE_END: return "ACTIVE_SMOOTH_STATE_END";
        case ACTIVE_SMOOTH_STATE_FINISHED: return "ACTIVE_SMOOTH_STATE_FINISHED";
    }
    return "ACTIVE_INVALID_STATE";
}

const char* TNQ_GetPassiveSmthStateString(PASSIVE_SMOOTH_STATE_E state) {
    switch (state) {
        case PASSIVE_SMOOTH_STATE_NONE: return "PASSIVE_SMOOTH_STATE_NONE";
        case PASSIVE_SMOOTH_STATE_REQUEST: return "PASSIVE_SMOOTH_STATE_REQUEST";
        case PASSIVE_SMOOTH_STATE_START: return "PASSIVE_SMOOTH_STATE_START";
        case PASSIVE_SMOOTH_STATE_DOING: return "PASSIVE_SMOOTH_STATE_DOING";
        case PASSIVE_SMOOTH_STATE_AGING: return "PASSIVE_SMOOTH_STATE_AGING";
        case PASSIVE_SMOOTH_STATE_END: return "PASSIVE_SMOOTH_STATE_END";
    }
    return "PASSIVE_INVALID_STATE";
}

Result TNQ_CheckTnqiSmthStatus(const TNQ_LOCAL_S& ctx) {
    return IsResending(ctx.peers.tem) || ctx.peers.rsvp.FindIf(IsResending) ? TNQ_ERR : TNQ_OK;
}

uint32_t TNQ_CalcNextSmoothBwTlvLen(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const auto classTypes = static_cast<uint32_t>(std::popcount(outSeg.lsp->bandwidth.ucBwBitmap));
    return KeyPartOf(*outSeg.lsp, ctx) + kBandwidthPart + classTypes * kPerClassType;
}

void TNQ_BeginSubscribedTableStates(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.ucP2pSubState) {
        TNQ_INFO(ctx, "Send batch update p2p table state beign message to fes.");
        TNQ_SendFesiMsg(fes.channel, fesi::kOperTableStateBegin, FESI_TABLE_P2P, ctx);
    }
    if (fes.ucP2mpSubState) {
        TNQ_INFO(ctx, "Send batch update p2mp table state beign message to fes.");
        TNQ_SendFesiMsg(fes.channel, fesi::kOperTableStateBegin, FESI_TABLE_P2MP, ctx);
    }
}

void TNQ_SendTableStateBatchUpdateBeginToFES(TNQ_LOCAL_S& ctx) {
    for (TNQ_FES_INFO_S& fes : ctx.peers.fes) BeginTableState(fes, ctx);
}
