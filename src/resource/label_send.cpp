// Queues what TNQ has to tell the label agent, and matches the agent's answers with it.
#include <algorithm>
#include <span>

#include "resource/label.h"
#include "resource/label_entry.h"

using namespace zobani;

namespace {

// A copy of `content` in a new entry, or null.
template <class Entry>
Entry* NewEntry(const Entry& content, const TNQ_LOCAL_S& ctx, size_t tailSize = 0) {
    auto* entry = TNQ_AllocSendEntry<Entry>(ctx.peers.zoban.channel, tailSize, ctx);
    if (entry) *entry = content;
    return entry;
}

Result ReportNoEntry(uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed(0x%x)", oper);
    return TNQ_ERR;
}

Result Queue(uint32_t oper, ZobaniEntry& entry, QWIXT_URGENCY_E urgency, TNQ_LOCAL_S& ctx) {
    const Result result = QWIXT_Send(ctx.peers.zoban.channel, oper, &entry, urgency);
    if (result == QWIXT_OK) return TNQ_OK;
    if (oper == kOperRelease) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for zoban free label msg, [uiRet = 0x%x]", result);
    } else {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for zoban msg, [uiRet = 0x%x]", result);
    }
    return TNQ_OK;
}

ZobaniLabelEntry* TakeSpareRelease(const ZobaniLabelEntry& content, TNQ_LOCAL_S& ctx) {
    ZobaniLabelEntry* spare = std::exchange(ctx.labelAgent.spareRelease, nullptr);
    if (spare) *spare = content;
    return spare;
}

ZobaniLabelEntry Release(uint32_t label, LabelPool pool) { return {{ZOBANI_ENTRY_LABEL_FREE, pool}, label}; }

void Owe(const ZobaniLabelEntry& release, TNQ_LOCAL_S& ctx) {
    LabelAgentState& agent = ctx.labelAgent;
    if (!ctx.peers.zoban.channel) return;
    if (agent.owedReleaseCount == agent.owedReleases.size()) {
        TNQ_ERROR(ctx, "No room to keep the free label msg:[label=%u].", release.label);
        return;
    }
    agent.owedReleases[agent.owedReleaseCount++] = {release.label, release.pool};
}

// Stops at the first that finds no memory, so that they keep their order.
void SendOwedReleases(TNQ_LOCAL_S& ctx) {
    LabelAgentState& agent = ctx.labelAgent;
    const std::span owed(agent.owedReleases.data(), agent.owedReleaseCount);
    size_t sent = 0;
    for (; sent < owed.size(); ++sent) {
        ZobaniLabelEntry* entry = NewEntry(Release(owed[sent].label, owed[sent].pool), ctx);
        if (!entry) break;
        Queue(kOperRelease, *entry, QWIXT_NORMAL, ctx);
        TNQ_INFO(ctx, "Send free label msg:[label=%d].", owed[sent].label);
    }
    std::ranges::copy(owed.subspan(sent), owed.begin());
    agent.owedReleaseCount -= sent;
}

Result QueueLabel(uint32_t oper, const ZobaniLabelEntry& content, TNQ_LOCAL_S& ctx) {
    if (ctx.labelAgent.owedReleaseCount != 0) SendOwedReleases(ctx);
    ZobaniLabelEntry* entry = NewEntry(content, ctx);
    if (!entry && oper == kOperRelease) entry = TakeSpareRelease(content, ctx);
    if (entry) return Queue(oper, *entry, QWIXT_NORMAL, ctx);
    if (oper == kOperRelease) Owe(content, ctx);
    return ReportNoEntry(oper, ctx);
}

ZobaniLabelEntry AnyLabel(uint32_t index, LabelUse use) {
    return {{ZOBANI_ENTRY_LABEL_REQ, LabelPool::Dynamic}, TNQ_INVALID_LABEL, index, use};
}

ZobaniLabelEntry SpecifiedLabel(uint32_t label, uint32_t index, LabelUse use) {
    return {{ZOBANI_ENTRY_LABEL_REQ, LabelPool::Static}, label, index, use};
}

// An answer that cannot be checked does not pass, with TNQ_ERR_NO_PROBE: its request stays outstanding, and is
// answered again. Nor does one for whose grant no release is set aside (ZobaniSpareRelease).
//
// The key alone would not do. A copy of an earlier request for the same index, which the link doubled or
// held back, is answered again by the agent, often with the label that TNQ has given back since; matched
// with the newer request, that label would be taken while its release is on its way.
Result VerifyRequest(uint32_t oper, const ZobaniLabelEntry& request, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    ZobaniLabelEntry* probe = ctx.labelAgent.spareRelease ? NewEntry(request, ctx) : nullptr;
    if (!probe) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc send entry failed");
        return TNQ_ERR_NO_PROBE;
    }
    if (QWIXT_VerifyTransMsg(ctx.peers.zoban.channel, oper, transNum, probe) != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Zobani, OperMsgType(oper),
                       "Verify zoban msg %s,(uiOper:0x%x, uiRet:%d)", "fail", oper, TNQ_ERR);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Verify zoban msg %s,(uiOper:0x%x, uiRet:%d)", "success", oper, TNQ_OK);
    return TNQ_OK;
}

}  // namespace

ZobaniSpareRelease::ZobaniSpareRelease(TNQ_LOCAL_S& ctx) : ctx_(ctx) {
    ctx.labelAgent.spareRelease = NewEntry(ZobaniLabelEntry{{ZOBANI_ENTRY_LABEL_FREE}}, ctx);
}

ZobaniSpareRelease::~ZobaniSpareRelease() { ctx_.labelAgent.spareRelease = nullptr; }

Result TNQ_SendZobaniAllocLabelMsg(uint32_t index, LabelUse use, TNQ_LOCAL_S& ctx) {
    return QueueLabel(kOperAnyLabel, AnyLabel(index, use), ctx);
}

Result TNQ_SendZobaniAllocSpecifyLabelMsg(uint32_t label, uint32_t index, LabelUse use, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsAvailable(ctx.peers.zoban)) {
        TNQ_LAST_ERROR(ctx, ErrorType::PeerUnavailable,
                       "Zoban component not avaliable for label alloc: LabelValue[%u] LabelType[%u].", label, Raw(use));
        return TNQ_ERR;
    }
    if (QueueLabel(kOperSpecifiedLabel, SpecifiedLabel(label, index, use), ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "Send alloc specify label msg:[label=%u][SegmentIndex=%u][LabelType=%u].", label, index, Raw(use));
    return TNQ_OK;
}

Result TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_RING_INFO_S* ring = outSeg.lsp->RingInfo;
    if (!ring) {
        TNQ_INFO(ctx, "No need alloc ring backup label.");
        return TNQ_OK;
    }
    const ZobaniLabelEntry request = SpecifiedLabel(ring->BackupLabel, outSeg.OutSegIndex, LabelUse::RingBackup);
    if (QueueLabel(kOperSpecifiedLabel, request, ctx) != TNQ_OK) return TNQ_ERR;
    ring->BackupLabelState = RingBackupLabelState::Requested;
    return TNQ_OK;
}

Result TNQ_SendZobaniFreeLabelMsg(uint32_t label, LabelPool pool, TNQ_LOCAL_S& ctx) {
    if (QueueLabel(kOperRelease, Release(label, pool), ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "Send free label msg:[label=%d].", label);
    return TNQ_OK;
}

void TNQ_ForgetOwedZobaniReleases(std::optional<LabelPool> pool, TNQ_LOCAL_S& ctx) {
    LabelAgentState& agent = ctx.labelAgent;
    const std::span owed(agent.owedReleases.data(), agent.owedReleaseCount);
    const auto dropped = std::ranges::remove_if(
        owed, [&](const OwedLabelRelease& each) { return pool.value_or(each.pool) == each.pool; });
    agent.owedReleaseCount -= dropped.size();
}

// A release queued before the agent granted its label again would reach the agent after that grant, and free
// the label in use here. Only a release not yet sent can be held back.
void TNQ_CancelZobaniFreeLabelMsg(uint32_t label, uint8_t version, LabelPool pool, TNQ_LOCAL_S& ctx) {
    LabelAgentState& agent = ctx.labelAgent;
    const uint32_t word = pool == LabelPool::Static ? label : TNQ_GetExtLabel(label, version);
    const std::span owed(agent.owedReleases.data(), agent.owedReleaseCount);
    agent.owedReleaseCount -= std::ranges::remove_if(owed, [&](const OwedLabelRelease& each) {
                                  return each.label == word && each.pool == pool;
                              }).size();

    QWIXT_INSTANCE channel = ctx.peers.zoban.channel;
    if (!channel) return;
    ZobaniLabelEntry* held = NewEntry(Release(word, pool), ctx);
    if (held && QWIXT_HoldsMsg(channel, kOperRelease, held) != QWIXT_OK) return;
    ZobaniLabelEntry* cancelled = held ? NewEntry(Release(word, pool), ctx) : nullptr;
    if (!cancelled) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc send entry failed");
        return;
    }
    QWIXT_CancelMsg(channel, kOperRelease, cancelled);
    TNQ_INFO(ctx, "The agent has granted the label again, drop its free label msg:[label=%u].", word);
}

Result TNQ_VerifyZobaniLabelReqMsg(uint32_t index, LabelUse use, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return VerifyRequest(kOperAnyLabel, AnyLabel(index, use), transNum, ctx);
}

Result TNQ_VerifyZobaniSpecifyLabelReqMsg(uint32_t index, uint32_t label, LabelUse use, uint32_t transNum,
                                          TNQ_LOCAL_S& ctx) {
    return VerifyRequest(kOperSpecifiedLabel, SpecifiedLabel(label, index, use), transNum, ctx);
}

// Without a probe the request is taken as held. Its grant, kept, stays with the agent at worst until the pool's
// next smoothing; given back while the request waits, it would come again in the agent's repeat of the answer
// and be taken while the agent thinks it free.
bool TNQ_HoldsZobaniSpecifyLabelReqMsg(uint32_t index, uint32_t label, LabelUse use, TNQ_LOCAL_S& ctx) {
    ZobaniLabelEntry* probe = NewEntry(SpecifiedLabel(label, index, use), ctx);
    if (!probe) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc send entry failed");
        return true;
    }
    return QWIXT_HoldsMsg(ctx.peers.zoban.channel, kOperSpecifiedLabel, probe) == QWIXT_OK;
}

ZobaniEntry* TNQ_CreateZobaniSmoothUserData(LabelPool pool, TNQ_LOCAL_S& ctx) {
    ZobaniEntry* entry = NewEntry(ZobaniEntry{ZOBANI_ENTRY_CTRL, pool}, ctx);
    if (!entry) TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for zoban msg.");
    return entry;
}

// A begin overtakes what is queued. An end does not: the agent ages every label of the pool that was not listed,
// and then grants them again. A release queued before the end names a label that was given up before the
// listing, and a stick label's release carries no version; behind the end, it would free the label's new grant.
Result TNQ_SendZobaniSmoothMsg(LabelPool pool, uint32_t oper, TNQ_LOCAL_S& ctx) {
    ZobaniEntry* entry = TNQ_CreateZobaniSmoothUserData(pool, ctx);
    const QWIXT_URGENCY_E urgency = oper == kOperEnd ? QWIXT_NORMAL : QWIXT_URGENT;
    return entry ? Queue(oper, *entry, urgency, ctx) : TNQ_ERR;
}

Result TNQ_VerifyZobaniSmoothMsg(LabelPool pool, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    ZobaniEntry* probe = TNQ_CreateZobaniSmoothUserData(pool, ctx);
    if (!probe) return TNQ_ERR;
    if (QWIXT_VerifyTransMsg(ctx.peers.zoban.channel, oper, transNum, probe) != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Zobani, OperMsgType(oper),
                       "This zobani ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]", "error", TNQ_ERR, oper);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "This zobani ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]", "ok", TNQ_OK, oper);
    return TNQ_OK;
}

Result TNQ_SendWithdrawRspMsg(uint32_t transNum, LabelPool pool, TNQ_LOCAL_S& ctx) {
    ZobaniAnswerEntry* entry = NewEntry(ZobaniAnswerEntry{{ZOBANI_ENTRY_ANSWER, pool}, transNum}, ctx);
    if (!entry) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for zoban msg.");
        return TNQ_ERR;
    }
    return Queue(kOperWithdrawAnswer, *entry, QWIXT_NORMAL, ctx);
}

Result TNQ_SendZobaniMsgNotifyStateAck(Bytes notification, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send notify state message to zoban.");
    const auto length = static_cast<uint16_t>(notification.size());
    ZobaniAnswerEntry* entry = NewEntry(ZobaniAnswerEntry{{ZOBANI_ENTRY_ANSWER}, transNum, length}, ctx, length);
    if (!entry) return ReportNoEntry(kOperNotifyAnswer, ctx);

    const Buffer echo = TNQ_EntryTail(*entry, length);
    std::ranges::copy(notification, echo.begin());
    echo[ZOBAN_FLAGS_OFFSET] |= TNQ_MSG_FLAG_ANSWER;
    return Queue(kOperNotifyAnswer, *entry, QWIXT_URGENT, ctx);
}
