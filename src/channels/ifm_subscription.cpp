// The five subscriptions of an interface at the interface manager, each a small state machine: asked
// for, confirmed by the first data, withdrawn, and confirmed withdrawn. The configuration says which
// are wanted; a subscribe or an unsubscribe names, when it is packed, the slots that are on their way.
// A subscribing slot ignores a withdrawal until its data has come.
#include "channels/ifm_codec.h"
#include "store/interface.h"
#include "tnq/log.h"

namespace {

struct FsmCell {
    IfmSubscriptionState next;
    uint8_t action;  // none is carried out; the step only logs it
};

constexpr auto U = TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED;
constexpr auto S = TNQ_IFM_SUBS_STATUS_SUBSCRIBING;
constexpr auto D = TNQ_IFM_SUBS_STATUS_SUBSCRIBED;
constexpr auto W = TNQ_IFM_SUBS_STATUS_UNSUBSCRIBING;

}  // namespace

//                                        subscribe  unsubscribe  data      unsubscribed
constexpr FsmCell g_astTnqIFMFsmTable[4][4] = {
    /* unsubscribed  */ {{S, 0}, {U, 0}, {U, 0}, {U, 0}},
    /* subscribing   */ {{S, 0}, {S, 0}, {D, 0}, {S, 0}},
    /* subscribed    */ {{D, 0}, {W, 0}, {D, 0}, {D, 0}},
    /* unsubscribing */ {{S, 0}, {W, 0}, {W, 0}, {U, 0}},
};

IfmSubscriptionState& TNQ_IfmSlotState(TNQ_IF_CB_S& ifCb, size_t slot) {
    switch (slot) {
        case TNQ_IFM_SLOT_CRC: return ifCb.CrcFsm;
        case TNQ_IFM_SLOT_MTU: return ifCb.MtuFsm;
        case TNQ_IFM_SLOT_IPV4: return ifCb.IpFsm;
        case TNQ_IFM_SLOT_STATE: return ifCb.StateFsm;
        default: return ifCb.GrpIdFsm;
    }
}

IfmSubscriptionState TNQ_IfmSlotState(const TNQ_IF_CB_S& ifCb, size_t slot) {
    return TNQ_IfmSlotState(const_cast<TNQ_IF_CB_S&>(ifCb), slot);
}

void TNQ_IfmRunFsm(IfmFsmInput input, IfmSubscriptionState& slot, TNQ_LOCAL_S& ctx) {
    const IfmSubscriptionState current = slot;
    if (current > W || input > TNQ_IFM_INPUT_UNSUBSCRIBED) return;
    const FsmCell cell = g_astTnqIFMFsmTable[current][input];
    slot = cell.next;
    TNQ_INFO(ctx, "The IFM fsm state change.(Input:0x%x,CurrState:0x%x, Action:0x%x, NextState:0x%x)", input, current,
             cell.action, cell.next);
}

IfmSlot TNQ_IfmChange2TnqTlv(uint16_t tlvType, TNQ_LOCAL_S&) {
    for (size_t slot = 0; slot < TNQ_IFM_SLOT_COUNT; ++slot) {
        if (kIfmSlotTlvs[slot] == tlvType) return static_cast<IfmSlot>(slot);
    }
    return TNQ_IFM_NO_SLOT;
}

void TNQ_IfmCheckCfgUpdateFsmState(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Check ifcb cfg & update fsm begin.");
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to subs ifm info");
        return;
    }
    TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) {
        TNQ_IfmDeleteIfCbProc(ifIndex, ctx);
        TNQ_INFO(ctx, "Check ifcb cfg & update fsm end. Ifcb deleted.");
        return;
    }
    bool allWereUnsubscribed = true;
    for (size_t slot = 0; slot < TNQ_IFM_SLOT_COUNT; ++slot) {
        IfmSubscriptionState& state = TNQ_IfmSlotState(*ifCb, slot);
        allWereUnsubscribed = allWereUnsubscribed && state == TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED;
        const bool wanted = slot != TNQ_IFM_SLOT_CRC || ifCb->CrcCfgFlag == 1;
        TNQ_IfmRunFsm(wanted ? TNQ_IFM_INPUT_SUBSCRIBE : TNQ_IFM_INPUT_UNSUBSCRIBE, state, ctx);
    }
    // A subscription that starts again overtakes a withdrawal still waiting to be sent. The withdrawal of an
    // interface whose block had gone names the CRC-error data too, which the new block may not want: that
    // part of it is asked for again.
    if (allWereUnsubscribed) {
        const bool crcWithdrawn = ifCb->CrcCfgFlag != 1 && TNQ_IfmHoldsSendMsg(ifIndex, TNQ_IFM_OPER_UNSUBSCRIBE, ctx);
        TNQ_IfmCancelSendMsg(ifIndex, TNQ_IFM_OPER_UNSUBSCRIBE, ctx);
        if (crcWithdrawn) ifCb->CrcFsm = TNQ_IFM_SUBS_STATUS_UNSUBSCRIBING;
    }
    TNQ_IfmCheckFsmStateSendMsg(ifIndex, ctx);
    TNQ_INFO(ctx, "Check ifcb cfg & update fsm end.");
}

void TNQ_IfmCheckFsmStateSendMsg(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) return;
    const auto any = [&](IfmSubscriptionState wanted) {
        for (size_t slot = 0; slot < TNQ_IFM_SLOT_COUNT; ++slot) {
            if (TNQ_IfmSlotState(*ifCb, slot) == wanted) return true;
        }
        return false;
    };
    const bool subscribes = any(TNQ_IFM_SUBS_STATUS_SUBSCRIBING);
    const bool unsubscribes = any(TNQ_IFM_SUBS_STATUS_UNSUBSCRIBING);
    if (subscribes) TNQ_IfmSendSubscribeMsg(ifIndex, ctx);
    if (unsubscribes) TNQ_IfmSendUnSubscribeMsg(ifIndex, ctx);
}

void TNQ_IfmRecvMsgUpdateFsmState(uint32_t ifIndex, uint16_t tlvType, IfmFsmInput input, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recv ifm msg & update fsm begin(IfIndex:0x%x, Input:0x%x, tlv:0x%x).", ifIndex, input, tlvType);
    if (input != TNQ_IFM_INPUT_DATA && input != TNQ_IFM_INPUT_UNSUBSCRIBED) {
        TNQ_INFO(ctx, "IFM fsm input error(IfIndex:0x%x, Input:0x%x).", ifIndex, input);
        return;
    }
    const IfmSlot slot = TNQ_IfmChange2TnqTlv(tlvType, ctx);
    if (slot == TNQ_IFM_NO_SLOT) {
        TNQ_INFO(ctx, "IFM fsm input unknow tlv(IfIndex:0x%x, tlv:0x%x).", ifIndex, tlvType);
        return;
    }
    TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "IFM fsm proc end, but can not find ifcb.");
        return;
    }
    TNQ_IfmRunFsm(input, TNQ_IfmSlotState(*ifCb, slot), ctx);
    TNQ_INFO(ctx, "Recv ifm msg & update fsm end.");
}

void TNQ_IfmDeleteIfCbProc(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_IfmCancelSendMsg(ifIndex, TNQ_IFM_OPER_SUBSCRIBE, ctx);
    TNQ_IfmSendUnSubscribeMsg(ifIndex, ctx);
}
