// The shape of every sender to a client: take an entry from the channel, fill it, queue it.
#pragma once

#include "client/send_entry.h"

// What a sender records when it has no entry, and when the channel refuses it. Most refusals carry the channel's
// result as "[uiRet = 0x..]"; a few senders record it as "[ret = 0x..]" or "[errcode=..]." instead.
enum class RefusalForm : uint8_t { Ret, ShortRet, Errcode };

struct TnqiSendTexts {
    const char* noEntry;
    const char* refused;
    RefusalForm form = RefusalForm::Ret;
};

struct TnqiSend {
    uint32_t oper;
    TnqiGroup group;
    const TnqiSendTexts& texts;
    QWIXT_URGENCY_E urgency = QWIXT_NORMAL;
    Bytes tail = {};  // copied behind the entry
};

// TNQ_ERR without an entry. A refusal is recorded, and is still TNQ_OK.
template <class Entry, class Fill>
Result TNQ_QueueTnqiEntry(Channel channel, const TnqiSend& send, Fill fill, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<Entry>(channel, send.tail.size(), ctx);
    if (!entry) {
        TNQI_ERROR(ctx, ErrorType::AllocEntry, "%s", send.texts.noEntry);
        return TNQ_ERR;
    }
    entry->uiMsgGroup = send.group;
    std::ranges::copy(send.tail, TNQ_EntryTail(*entry, send.tail.size()).begin());
    fill(*entry);

    if (IsAnswerOper(send.oper) || send.group == TnqiGroup::Preempt) {
        QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    }
    if (QWIXT_RESULT result = QWIXT_Send(channel, send.oper, entry, send.urgency); result != QWIXT_OK) {
        if (send.texts.form == RefusalForm::Errcode) {
            TNQI_ERROR(ctx, ErrorType::Send, "%s[errcode=%u].", send.texts.refused, result);
        } else if (send.texts.form == RefusalForm::ShortRet) {
            TNQI_ERROR(ctx, ErrorType::Send, "%s, [ret = 0x%x]", send.texts.refused, result);
        } else {
            TNQI_ERROR(ctx, ErrorType::Send, "%s, [uiRet = 0x%x]", send.texts.refused, result);
        }
    }
    return TNQ_OK;
}
