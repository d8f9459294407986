// The shape of every sender to a client: take an entry from the channel, fill it, queue it.
#pragma once

#include "client/send_entry.h"

void TNQ_RefusalFormatTakesOneResult();  // not constexpr: a call to it stops the build

// A refusal's text, whole as it is recorded: its one conversion, %x or %u, takes the channel's result. Most read
// "..., [uiRet = 0x%x]"; a few "[ret = 0x%x]" or "[errcode=%u].". The build checks the format, as the compiler
// would check it at a report point.
struct RefusalFormat {
    consteval RefusalFormat(const char* format) : text(format) {
        int conversions = 0;
        for (const char* at = format; *at != '\0'; ++at) {
            if (*at != '%') continue;
            if (at[1] != 'x' && at[1] != 'u') TNQ_RefusalFormatTakesOneResult();
            ++conversions;
            ++at;
        }
        if (conversions != 1) TNQ_RefusalFormatTakesOneResult();
    }

    const char* text;
};

// What a sender records when it has no entry, and when the channel refuses it.
struct TnqiSendTexts {
    const char* noEntry;
    RefusalFormat refused;
};

void TNQ_RecordTnqiRefusal(const RefusalFormat& refused, QWIXT_RESULT result, TNQ_LOCAL_S& ctx);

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
        TNQ_RecordTnqiRefusal(send.texts.refused, result, ctx);
    }
    return TNQ_OK;
}
