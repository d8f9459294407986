// For static LSPs TNQ is the one that knows: it re-sends them to TEM, and their next hops to the ARP
// agents. All the data of a batch is one entry, a cursor that its packer moves on from the lowest key.
#include "channels/arpi_entry.h"
#include "client/queue.h"
#include "client/send.h"
#include "ha/active_smoothing.h"
#include "ha/client_smoothing.h"

namespace {

constexpr TnqiSendTexts kTemData{"Alloc use data failed for tem smooth msg.",
                                 "Qwixt send failed for tem smooth msg, [uiRet = 0x%x]"};
// Both the cancel of an ARP batch and the send of its data report a missing entry with this text.
constexpr char kNoArpEntry[] = "Alloc send entry fail for arp msg.";

// What CancelBatch needs to know of one peer: the interface that a missing probe is reported on,
// and the operation of each of the three messages with the text for a cancel that the channel
// refuses.
struct Batch {
    struct Message {
        uint32_t oper;
        const char* notCancelled;
    };

    Interface interface;
    const char* noProbe;
    Message begin, data, end;
};

constexpr Batch kTemBatch{Interface::Tnqi,
                          "Alloc send entry fail for tem msg.",
                          {MakeOper(MSG_TNQI_BATCH_UPDATE_BEGIN), "Qwixt cancel tnq smth/vrfy begin msg fail"},
                          {MakeOper(MSG_TNQI_BATCH_UPDATE), "Qwixt cancel tnq smth data msg fail"},
                          {MakeOper(MSG_TNQI_BATCH_UPDATE_END), "Qwixt cancel tnq smth/vrfy end msg fail"}};

constexpr Batch kArpBatch{Interface::Arpi,
                          kNoArpEntry,
                          {ARPI_OPER_PUSH_BEGIN, "Qwixt cancel arp smth begin msg fail"},
                          {ARPI_OPER_PUSH_DATA, "Qwixt cancel arp smth data msg fail"},
                          {ARPI_OPER_PUSH_END, "Qwixt cancel arp smth end msg fail"}};

// False without a probe.
template <class Entry>
bool Cancel(Channel channel, const Batch::Message& message, const Entry& like, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!probe) return false;
    *probe = like;
    // A refused cancel is counted and logged here and still gives true, so the caller goes on to
    // the next message. Only a missing probe stops it.
    if (QWIXT_CancelMsg(channel, message.oper, probe) != QWIXT_OK) {
        ++ctx.client.failedCancels;
        TNQ_ERROR(ctx, "%s", message.notCancelled);
    }
    return true;
}

// Cancels begin, data and end in that order. The begin and the end share the mark as their probe,
// while the data has its own. If the begin gets no probe, data and end are not tried, and the one
// error at the bottom stands for the batch.
template <class Mark, class Data>
void CancelBatch(Channel channel, const Batch& batch, const Mark& mark, const Data& data, TNQ_LOCAL_S& ctx) {
    if (Cancel(channel, batch.begin, mark, ctx)) {
        Cancel(channel, batch.data, data, ctx);
        if (Cancel(channel, batch.end, mark, ctx)) return;
    }
    TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, batch.interface, TNQ_NO_MSG_TYPE, "%s", batch.noProbe);
}

// The entry that starts a pass: an empty cursor and the next hops stage. The send and the cancel
// both build it here, so that the probe has the same interface group, pid and stage as the entry
// that was sent.
ArpiSmoothEntry PassFor(const TNQ_ARP_COMP_NODE_S& arp) {
    return {{ArpiEntryKind::SmoothData}, {}, arp.uiIfGroupId, arp.pid, ARP_STAGE_NEXT_HOPS, false};
}

}  // namespace

void TNQ_ChangeTemActiveSmoothState(TNQ_COMP_INFO_S& tem, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    const SmoothReason reason = tem.ucActiveProcState;
    // The log takes the old state from the component, so it has to come before the state is set.
    TNQ_LogActiveSmoothChange(tem, tem.ucSmoothState, state, reason, TNQ_P2pReasonText(reason), ctx);
    TNQ_SetSmoothState(tem, state);
}

// Messages of an earlier batch are cancelled before the new begin is sent, since both use the same
// operation and the cancel could otherwise take the new one.
void TNQ_BeginSmoothWithTem(TNQ_COMP_INFO_S& tem, SmoothReason reason, TNQ_LOCAL_S& ctx) {
    TNQ_ClearTemSmthMsgAndTimer(ctx);
    QWIXT_ResetSeqType(tem.channel, tnqi::SPACE_TEM_BATCH);
    TNQ_SendTnqiBatchUpdateCtrlMsg(tem, MSG_TNQI_BATCH_UPDATE_BEGIN, ctx);
    // The state change below reads its reason from this field, so the field is set first.
    tem.ucActiveProcState = reason;
    TNQ_ChangeTemActiveSmoothState(tem, ACTIVE_SMOOTH_STATE_START, ctx);
}

Result TNQ_SmoothWithTem(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    ctx.client.temBatchStartTick = KEW_GetCpuTick();
    // The entry is given just its first stage, no LSPs.
    const auto fill = [](TNQI_SMOOTH_DATA_ENTRY_S& pass) { pass.stage = TEM_STAGE_BI_SLSP; };
    const TnqiSend send{kTemBatch.data.oper, TnqiGroup::SmoothData, kTemData};
    return TNQ_QueueTnqiEntry<TNQI_SMOOTH_DATA_ENTRY_S>(tem.channel, send, fill, ctx);
}

void TNQ_ClearTemSmthMsgAndTimer(TNQ_LOCAL_S& ctx) {
    CancelBatch(ctx.peers.tem.channel, kTemBatch, TnqiEntry{TnqiGroup::Control}, TnqiEntry{TnqiGroup::SmoothData}, ctx);
}

Result TNQ_SmoothDataWithArp(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send batch update message to ARP.");
    ctx.client.arpBatchStartTick = KEW_GetCpuTick();
    auto* pass = TNQ_AllocSendEntry<ArpiSmoothEntry>(arp.channel, ctx);
    // Without an entry nothing is sent, and the caller learns of it by TNQI_DECLINED.
    if (!pass) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Arpi, TNQ_NO_MSG_TYPE, "%s", kNoArpEntry);
        return TNQI_DECLINED;
    }
    *pass = PassFor(arp);
    QWIXT_Send(arp.channel, ARPI_OPER_PUSH_DATA, pass, QWIXT_NORMAL);
    return TNQ_OK;
}

void TNQ_ClearArpSmthMsgAndTimer(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    CancelBatch(arp.channel, kArpBatch, ArpiEntry{ArpiEntryKind::Control}, PassFor(arp), ctx);
}
