// Tells each subscriber of an LSP or a tunnel that it has changed. These updates are numbered and not
// acknowledged; a subscriber that finds a gap is told everything again.
#include "client/queue.h"
#include "client/send.h"
#include "client/subscription.h"
#include "frame/peers.h"

namespace {

// Queues an update for each subscriber when an LSP, one of its out-segments or a tunnel changes.
// LSP and out-segment changes both go through QueueLspUpdate, which finds the client by the
// subscriber's pid and fills one entry from the key, the change and the subscriber's options.
// Tunnel changes are handed to TNQ_SendNotifySubsTnnlInfo after the same lookup. A subscriber
// whose client is not found is logged and the others are still served.
constexpr TnqiSendTexts kLsp{"Alloc use data failed for subscribe lsp msg.",
                             "Qwixt send failed for subscribe lsp msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kOutSegment{"Alloc use data failed for subscribe outsegment msg.",
                                    "Qwixt send failed for subscribe outsegment msg, [uiRet = 0x%x]"};

// All zero for a change of the LSP as a whole.
struct BranchChange {
    TNQ_OUT_SEG_KEY_S outSeg;
    TNQ_OUT_SEG_KEY_S second;
    // Its flags say what the keys mean: second counts only when TNQ_OUT_SEG_OPER_SECOND_KEY is
    // set.
    uint32_t operCode;
};

Result QueueLspUpdate(const TNQ_SUBS_LSP_KEY_S& key, const BranchChange& change, const TNQ_SUBS_COMP_INFO_S& subscriber,
                      const TnqiSendTexts& texts, TNQ_LOCAL_S& ctx) {
    // Looked up before the entry is made, so nothing is queued for an unknown pid. The fill
    // callback relies on this when it reads the channel.
    const TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(subscriber.pid, ctx);
    if (!client) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find the comp comm info, [pid = 0x%x]", subscriber.pid);
        return TNQ_ERR;
    }
    const auto fill = [&](TNQI_SUBS_UPDATE_ENTRY_S& entry) {
        entry.key = key;
        entry.options = subscriber.options;
        entry.filterEgress = subscriber.optionValue;
        entry.packState = SubscriptionPackState::First;
        entry.outSeg = change.outSeg;
        // Without the flag the second key is not copied, even if the caller passed one.
        if (change.operCode & TNQ_OUT_SEG_OPER_SECOND_KEY) entry.secondOutSeg = change.second;
        entry.operCode = change.operCode;
        entry.channel = client->channel;
        // The entry holds only the length, in 16 bits and so up to 65535; the data itself is
        // handed over in the send description below.
        entry.userDataLength = static_cast<uint16_t>(subscriber.userData.size());
    };
    // The normal priority is spelled out because the user data comes after it in the list.
    const TnqiSend send{MakeOper(MSG_TNQI_UPDATE, TLV_TNQI_SUBS_LSP_UPDATE), TnqiGroup::LspUpdate, texts, QWIXT_NORMAL,
                        subscriber.userData};
    return TNQ_QueueTnqiEntry<TNQI_SUBS_UPDATE_ENTRY_S>(client->channel, send, fill, ctx);
}

}  // namespace

void TNQ_SendNotifyTnnlInfoToAllComp(const TNQ_SUBSCRIBE_TNNL_CB_S& subscription, uint32_t change, TNQ_LOCAL_S& ctx) {
    const TNQ_SUBSCRIBE_INFO_S subject{.stSubsTnnlKey = subscription.key};
    for (const TNQ_SUBS_COMP_INFO_S& subscriber : subscription.subscribers) {
        // A client that is not found costs only its own update; the loop goes on to the next
        // subscriber.
        if (TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(subscriber.pid, ctx)) {
            TNQ_SendNotifySubsTnnlInfo(subject, *client, subscription.tunnel, subscriber.userData, change, ctx);
        } else {
            TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find the comp info(pid:0x%x)", subscriber.pid);
        }
    }
}

void TNQ_SendNotifyLspInfoToAllComp(const TNQ_SUBSCRIBE_LSP_CB_S& subscription, TNQ_LOCAL_S& ctx) {
    for (const TNQ_SUBS_COMP_INFO_S& subscriber : subscription.subscribers) {
        TNQ_SendNotifySubsLspInfo(subscription.key, subscriber, ctx);
    }
}

Result TNQ_SendNotifySubsLspInfo(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_SUBS_COMP_INFO_S& subscriber,
                                 TNQ_LOCAL_S& ctx) {
    // The empty change has an operCode of 0, so no second key is copied and the update stands for
    // the LSP as a whole.
    return QueueLspUpdate(key, {}, subscriber, kLsp, ctx);
}

Result TNQ_SendNotifyOutSegmentToALLComp(const TNQ_SUBSCRIBE_LSP_CB_S& subscription, const TNQ_OUT_SEG_KEY_S& outSeg,
                                         const TNQ_OUT_SEG_KEY_S& second, uint32_t operCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TNQ] Send Notify Outsegment to All Comp Begin");
    // Stays TNQ_OK when there are no subscribers. A failure does not end the loop, so one lost
    // client does not keep the change from the rest.
    Result result = TNQ_OK;
    for (const TNQ_SUBS_COMP_INFO_S& subscriber : subscription.subscribers) {
        result = TNQ_SendNotifySubsOutSegment(subscription.key, outSeg, second, operCode, subscriber, ctx);
    }
    return result;
}

Result TNQ_SendNotifySubsOutSegment(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_OUT_SEG_KEY_S& outSeg,
                                    const TNQ_OUT_SEG_KEY_S& second, uint32_t operCode,
                                    const TNQ_SUBS_COMP_INFO_S& subscriber, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TNQ] Send Notify Sub Outsegment [OperCode = 0x%x]", operCode);
    // Both keys have the same type, so the compiler would not notice a swap: the order must be
    // that of the fields of BranchChange.
    return QueueLspUpdate(key, {outSeg, second, operCode}, subscriber, kOutSegment, ctx);
}
