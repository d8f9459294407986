// The interface-event callbacks: a list of functions for each kind of event, run in turn when the event
// happens. A later registration runs earlier. A callback may reach the static LSP manager, which may free
// the interface's objects, so whoever runs a kind looks its interface up again afterwards; and since a
// run walks the live list, registering during one is refused.
#include "channels/ifm.h"
#include "liveness/crc.h"
#include "slspm/static_lsp.h"
#include "store/interface.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

auto* ListOf(IfmNotice notice, TNQ_LOCAL_S& ctx) {
    const auto kind = Raw(notice);
    return kind < TNQ_IFM_NOTICE_COUNT ? &ctx.ifmEvents.callbacks[kind] : nullptr;
}

}  // namespace

void TNQ_IfmInitCallBackInfo(TNQ_LOCAL_S& ctx) {
    std::destroy_at(&ctx.ifmEvents);
    std::construct_at(&ctx.ifmEvents);
}

Result TNQ_IfmRegCallBackInfo(IfmNotice notice, IfmCallback callback, TNQ_LOCAL_S& ctx) {
    auto* list = ListOf(notice, ctx);
    if (!list || !callback || !TNQ_EXPECT(!ctx.ifmEvents.running)) return TNQ_IFM_REFUSED_CALLBACK;
    auto* node = TNQ_New<TNQ_IFM_CALLBACK_INFO_S>(MemClass::IfmCallback, ctx);
    if (!node) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "ALLOC IFM CALLBACK INFO FAILED!");
        return TNQ_IFM_REFUSED_CALLBACK;
    }
    node->callback = callback;
    list->PushFront(*node);
    return TNQ_OK;
}

Result TNQ_IfmUnRegCallBackInfo(IfmNotice notice, IfmCallback callback, TNQ_LOCAL_S& ctx) {
    auto* list = ListOf(notice, ctx);
    if (!list || !callback || !TNQ_EXPECT(!ctx.ifmEvents.running)) return TNQ_IFM_REFUSED_CALLBACK;
    for (TNQ_IFM_CALLBACK_INFO_S& node : *list) {
        if (node.callback != callback) continue;
        list->Erase(node);
        TNQ_Delete(&node);
        break;
    }
    return TNQ_OK;
}

Result TNQ_IfmRunCallBackFun(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    auto* list = ListOf(notice, ctx);
    if (!list) return TNQ_IFM_REFUSED_CALLBACK;
    const bool outer = !std::exchange(ctx.ifmEvents.running, true);
    for (TNQ_IFM_CALLBACK_INFO_S& node : *list) {
        if (node.callback) node.callback(ifIndex, notice, ctx);
    }
    if (outer) ctx.ifmEvents.running = false;
    return TNQ_OK;
}

void TNQ_DestroyIfmRegCallbackInfo(TNQ_LOCAL_S& ctx) {
    TNQ_IfmUnRegCallBackInfo(IfmNotice::Crc, TNQ_ProIfmCrcNotify, ctx);
    TNQ_IfmUnRegCallBackInfo(IfmNotice::GroupId, TNQ_ProIfmIfGroupIdNotify, ctx);
    TNQ_IfmUnRegCallBackInfo(IfmNotice::Address, TNQ_SLSPM_ProcIPChange, ctx);
    TNQ_IfmUnRegCallBackInfo(IfmNotice::Mtu, TNQ_SLSPM_ProcMtuChange, ctx);
    TNQ_IfmUnRegCallBackInfo(IfmNotice::State, TNQ_SLSPM_ProcIfState, ctx);
    TNQ_IfmUnRegCallBackInfo(IfmNotice::TeLinkDelete, TNQ_SLSPM_ProcIfTelinkDelete, ctx);
}

Result TNQ_ProIfmIfGroupIdNotify(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (notice != IfmNotice::GroupId) return TNQ_OK;
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) return TNQ_IFM_REFUSED_CALLBACK;
    TNQ_INFO(ctx, "TNQ update ifm groupid info:\r\n IfIndex=0x%x, IfGroupId=%u.", ifCb->IfIndex, ifCb->IfGroupId);
    return TNQ_OK;
}
