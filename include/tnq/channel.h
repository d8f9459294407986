// How a reliable channel is written. The channels are near twins, so each states only how it differs:
// its entry type, its callbacks and a few settings.
//
//     constexpr ChannelCallbacks<ArpiEntry> kCallbacks{
//         .compare = TNQ_MmgrArpiCompare,
//         .packMsg = TNQ_MmgrArpiPackMsg,
//         .seqType = TNQ_MmgrArpiGetSeqType,
//     };
//     peer.channel = TNQ_CreateChannel<kCallbacks>(
//         {.peerId = peer.pid, .interface = Interface::Arpi, .spaces = {{{kDataSpace, QWIXT_SPACE_SENT}}}}, ctx);
//
//     auto* entry = TNQ_AllocSendEntry<NextHopEntry>(peer.channel, ctx);
//     if (!entry) return ...;
//     entry->nextHop = nextHop;
//     return QWIXT_Send(peer.channel, MakeOper(MSG_ARPI_PUSH, TLV_ARPI_ADD), entry, QWIXT_NORMAL);
//
// A channel's entry type is the struct that all its kinds of entry begin with or derive from. What the
// manager does with each callback, and when, is told in zok/qwixt.h.
#pragma once

#include <new>
#include <optional>

#include "tnq/log.h"
#include "zok/qwixt.h"

// Operation words: bit 31 marks an answer, bits 16 to 30 hold the message type, the low half a TLV type
// or an operation.

constexpr uint32_t MakeOper(uint16_t msgType, uint16_t tlvType = 0) { return uint32_t{msgType} << 16 | tlvType; }
constexpr uint32_t MakeAnswerOper(uint16_t msgType, uint16_t tlvType = 0) {
    return QWIXT_OPER_ANSWER | MakeOper(msgType, tlvType);
}
constexpr bool IsAnswerOper(uint32_t oper) { return (oper & QWIXT_OPER_ANSWER) != 0; }
constexpr uint16_t OperMsgType(uint32_t oper) { return (oper & ~QWIXT_OPER_ANSWER) >> 16; }
constexpr uint16_t OperTlvType(uint32_t oper) { return oper & 0xFFFF; }

// An operation word taken apart, as a channel's pack callbacks hand it to their packers.
struct TNQ_PACK_MSG_PARA_S {
    uint16_t usMsgType;
    uint16_t usTlvType;
    uint16_t usBufferLen;
    bool ucRspFlag;
    uint32_t uiMsgSn;  // for the header, or for a joined answer the number of its request
};

inline TNQ_PACK_MSG_PARA_S PackParameters(uint32_t oper, uint32_t number, const TlvWriter& out) {
    return {OperMsgType(oper), OperTlvType(oper), static_cast<uint16_t>(out.Capacity()), IsAnswerOper(oper), number};
}

// The same, and logged, for the servers' operation words, whose flag is bit 30.
TNQ_PACK_MSG_PARA_S TNQ_MmgrFillPackMsgPara(uint32_t oper, uint32_t number, const TlvWriter& out, TNQ_LOCAL_S& ctx);

// What callbacks answer. The values are the manager's, and logs print them with Raw().

enum class Verdict : int32_t { Yes = QWIXT_OK, No = QWIXT_NO };
constexpr Verdict YesIf(bool condition) { return condition ? Verdict::Yes : Verdict::No; }

enum class Merge : int32_t { KeepNewer = QWIXT_MERGE, KeepBoth = QWIXT_KEEP_BOTH };
constexpr Merge MergeIf(bool condition) { return condition ? Merge::KeepNewer : Merge::KeepBoth; }

enum class Resend : int32_t {
    UntilAnswered = QWIXT_OK,
    UntilSubscribed = QWIXT_RESEND_SUBSCRIPTION,  // the same, as the interface manager's channel says it
    PackAgain = QWIXT_PACK_AGAIN,                 // the entry is a cursor with more to come
    PackAgainVerifying = QWIXT_PACK_AGAIN_VERIFYING,
    Never = QWIXT_NO,
};

// A packer answers TNQ_OK, TNQ_ERR_NO_ROOM, a failure, or this at the end of a batch with nothing left.
inline constexpr Result TNQ_PACK_PASS_OVER = QWIXT_PACK_PASS_OVER;

// The resend after this many comes ten minutes after the first send.
inline constexpr uint32_t TNQ_TEN_MINUTES_OF_RESENDS = 22;

// Leave out what a channel has no use for.
template <class E>
struct ChannelCallbacks {
    using Entry = E;

    int (*compare)(const Entry& a, const Entry& b);
    // Alike for entries that compare equal: a busy channel finds an entry's equals by it.
    uint32_t (*hash)(const Entry& entry);
    Merge (*merge)(uint32_t newOper, Entry& newer, uint32_t oldOper, Entry& older, TNQ_LOCAL_S& ctx);
    void (*free)(uint32_t oper, Entry& entry, TNQ_LOCAL_S& ctx);
    std::optional<uint32_t> (*getSn)(uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx);

    // What a packer has added to `out` is sent if it answers TNQ_OK. An overflow counts as TNQ_ERR_NO_ROOM.
    Result (*packMsg)(Channel channel, uint32_t oper, Entry& entry, uint32_t number, TlvWriter& out, TNQ_LOCAL_S& ctx);
    Result (*packTlv)(Channel channel, uint32_t oper, Entry& entry, Buffer messageSoFar, TlvWriter& out,
                      TNQ_LOCAL_S& ctx);
    Verdict (*needPackTlv)(uint32_t nextOper, const Entry& next, uint32_t firstOper, const Entry& first,
                           TNQ_LOCAL_S& ctx);
    Resend (*needResend)(Channel channel, uint32_t oper, Entry& entry, TNQ_LOCAL_S& ctx);

    // None refuses the message. There is no entry when a received message is checked without a probe.
    std::optional<uint16_t> (*seqType)(uint32_t oper, const Entry* entry, TNQ_LOCAL_S& ctx);
    void (*keepalive)(Channel channel, uint16_t space, TNQ_LOCAL_S& ctx);
    void (*snError)(Channel channel, uint16_t space, uint32_t received, TNQ_LOCAL_S& ctx);
    Verdict (*isResponse)(uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx);
    void (*printEntry)(uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx);
    void (*exceedResend)(Channel channel, uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx);
    void (*flowCtrl)(Channel channel, bool on, TNQ_LOCAL_S& ctx);
    void (*printTestInfo)(uint32_t value, TNQ_LOCAL_S& ctx);
};

// The defaults are the usual values.
struct ChannelSettings {
    std::optional<uint32_t> ownId;  // the component's PID unless given
    uint32_t peerId;
    Interface interface;
    uint32_t priority = 6;
    QWIXT_TIMER_PARA_S resend{.type = 12, .ms = 5'000};
    QWIXT_TIMER_PARA_S keepalive{.type = 10, .ms = 30'000};
    QWIXT_TIMER_PARA_S peerSilence{.type = 11, .ms = 120'000};
    uint16_t bufferSize = TNQ_MAX_MSG_LEN;
    std::array<QWIXT_SEQ_SPACE_S, QWIXT_MAX_SPACES> spaces;  // the first without flags ends them
};

QWIXT_INSTANCE_PARA_S TNQ_ChannelParameters(const ChannelSettings& settings, const QWIXT_CALLBACKS_S& callbacks,
                                            const TNQ_LOCAL_S& ctx);

// A packer's result, unless what it wrote has overflowed: then that is reported, and it is TNQ_ERR_NO_ROOM.
Result TNQ_IfItFitted(Result result, const TlvWriter& out, TNQ_LOCAL_S& ctx);

// Whether `number` in `space` is the one the channel took last: a copy made on the way, for a peer that never
// sends again under a number. A space numbered anew expects 1 and has taken nothing.
bool TNQ_IsCopyOfTheLastTaken(QWIXT_INSTANCE channel, std::optional<uint16_t> space, uint32_t number);

// What every channel's printTestInfo does; `peerName` is all that differs.
void TNQ_LogChannelTestInfo(const char* peerName, uint32_t value, const TNQ_LOCAL_S& ctx);

// Fits typed callbacks to the manager's untyped slots. This is the one place that checks the
// manager's arguments, so the callbacks themselves take references.
template <const auto& kTyped>
class ChannelAdapter {
public:
    static QWIXT_CALLBACKS_S Slots() {
        return {
            .compare = IfGiven(kTyped.compare, Compare),
            .hash = IfGiven(kTyped.hash, Hash),
            .merge = IfGiven(kTyped.merge, AskMerge),
            .free = IfGiven(kTyped.free, Free),
            .getSn = IfGiven(kTyped.getSn, GetSn),
            .packMsg = IfGiven(kTyped.packMsg, PackMsg),
            .packTlv = IfGiven(kTyped.packTlv, PackTlv),
            .needPackTlv = IfGiven(kTyped.needPackTlv, NeedPackTlv),
            .needResend = IfGiven(kTyped.needResend, NeedResend),
            .seqType = IfGiven(kTyped.seqType, SeqType),
            .keepalive = IfGiven(kTyped.keepalive, Keepalive),
            .snError = IfGiven(kTyped.snError, SnError),
            .isResponse = IfGiven(kTyped.isResponse, IsResponse),
            .printEntry = IfGiven(kTyped.printEntry, PrintEntry),
            .exceedResend = IfGiven(kTyped.exceedResend, ExceedResend),
            .flowCtrl = IfGiven(kTyped.flowCtrl, FlowCtrl),
            .printTestInfo = IfGiven(kTyped.printTestInfo, PrintTestInfo),
        };
    }

private:
    using Entry = typename std::remove_cvref_t<decltype(kTyped)>::Entry;

    template <class Typed, class Slot>
    static Slot* IfGiven(Typed* typed, Slot* slot) {
        return typed ? slot : nullptr;
    }

    static Entry& Of(void* entry) { return *static_cast<Entry*>(entry); }
    static const Entry& Of(const void* entry) { return *static_cast<const Entry*>(entry); }
    static TNQ_LOCAL_S& Ctx(void* context) { return *static_cast<TNQ_LOCAL_S*>(context); }

    template <class T>
    static QWIXT_RESULT Give(std::optional<T> value, T& out) {
        if (value) out = *value;
        return value ? QWIXT_OK : QWIXT_NO;
    }

    static QWIXT_RESULT Close(Result result, const TlvWriter& out, uint16_t& length) {
        if (result != TNQ_OK) return result;
        if (out.Overflowed()) return QWIXT_PACK_NO_ROOM;
        length = static_cast<uint16_t>(out.Length());
        return QWIXT_OK;
    }

    static int Compare(Channel, const void* a, const void* b) {
        return TNQ_EXPECT(a && b) ? kTyped.compare(Of(a), Of(b)) : QWIXT_NO;
    }

    static uint32_t Hash(Channel, const void* entry) { return TNQ_EXPECT(entry) ? kTyped.hash(Of(entry)) : 0; }

    static QWIXT_RESULT AskMerge(Channel, uint32_t newOper, void* newer, uint32_t oldOper, void* older, void* context) {
        if (!TNQ_EXPECT(newer && older && context)) return QWIXT_NO;
        return Raw(kTyped.merge(newOper, Of(newer), oldOper, Of(older), Ctx(context)));
    }

    static void Free(Channel, uint32_t oper, void* entry, void* context) {
        if (TNQ_EXPECT(entry && context)) kTyped.free(oper, Of(entry), Ctx(context));
    }

    static QWIXT_RESULT GetSn(Channel, uint32_t oper, void* entry, uint32_t* number, void* context) {
        if (!TNQ_EXPECT(entry && number && context)) return QWIXT_NO;
        return Give(kTyped.getSn(oper, Of(entry), Ctx(context)), *number);
    }

    static QWIXT_RESULT PackMsg(Channel channel, uint32_t oper, void* entry, uint32_t number, uint8_t* buffer,
                                uint16_t room, uint16_t* length, void* context) {
        if (!TNQ_EXPECT(channel && entry && (buffer || room == 0) && length && *length == 0 && context)) {
            return QWIXT_NO;
        }
        TlvWriter out({buffer, room});
        return Close(kTyped.packMsg(channel, oper, Of(entry), number, out, Ctx(context)), out, *length);
    }

    static QWIXT_RESULT PackTlv(Channel channel, uint32_t oper, void* entry, uint8_t* message, uint8_t* position,
                                uint16_t room, uint16_t* length, void* context) {
        if (!TNQ_EXPECT(channel && entry && message && position && length && *length == 0 && context)) return QWIXT_NO;
        TlvWriter out({position, room});
        return Close(kTyped.packTlv(channel, oper, Of(entry), {message, position}, out, Ctx(context)), out, *length);
    }

    static QWIXT_RESULT NeedPackTlv(Channel, void* next, uint32_t nextOper, void* first, uint32_t firstOper,
                                    void* context) {
        if (!TNQ_EXPECT(next && first && context)) return QWIXT_NO;
        return Raw(kTyped.needPackTlv(nextOper, Of(next), firstOper, Of(first), Ctx(context)));
    }

    static QWIXT_RESULT NeedResend(Channel channel, uint32_t oper, void* entry, uint32_t*, void* context) {
        if (!TNQ_EXPECT(channel && entry && context)) return QWIXT_NO;
        return Raw(kTyped.needResend(channel, oper, Of(entry), Ctx(context)));
    }

    static QWIXT_RESULT SeqType(Channel, uint32_t oper, const void* entry, uint16_t* space, bool*, void* context) {
        if (!TNQ_EXPECT(space && context)) return QWIXT_NO;
        return Give(kTyped.seqType(oper, static_cast<const Entry*>(entry), Ctx(context)), *space);
    }

    static void Keepalive(Channel channel, uint16_t space, void* context) {
        if (TNQ_EXPECT(channel && context)) kTyped.keepalive(channel, space, Ctx(context));
    }

    static void SnError(Channel channel, uint16_t space, uint32_t received, void* context) {
        if (TNQ_EXPECT(channel && context)) kTyped.snError(channel, space, received, Ctx(context));
    }

    static QWIXT_RESULT IsResponse(Channel, uint32_t oper, void* entry, void* context) {
        return TNQ_EXPECT(entry && context) ? Raw(kTyped.isResponse(oper, Of(entry), Ctx(context))) : QWIXT_NO;
    }

    static void PrintEntry(Channel, uint32_t oper, void* entry, void* context) {
        if (TNQ_EXPECT(entry && context)) kTyped.printEntry(oper, Of(entry), Ctx(context));
    }

    static void ExceedResend(Channel channel, uint32_t oper, uint32_t, void* entry, void* context) {
        if (TNQ_EXPECT(channel && entry && context)) kTyped.exceedResend(channel, oper, Of(entry), Ctx(context));
    }

    static void FlowCtrl(Channel channel, bool on, void* context) {
        if (TNQ_EXPECT(channel && context)) kTyped.flowCtrl(channel, on, Ctx(context));
    }

    static void PrintTestInfo(Channel, uint32_t value, void* context) {
        if (TNQ_EXPECT(context)) kTyped.printTestInfo(value, Ctx(context));
    }
};

// The new channel, or null. It holds its output until QWIXT_SetPeerStatus says that the peer is available.
template <const auto& kCallbacks>
Channel TNQ_CreateChannel(const ChannelSettings& settings, const TNQ_LOCAL_S& ctx) {
    return QWIXT_CreateInstance(ctx.peers.mmgrLib,
                                TNQ_ChannelParameters(settings, ChannelAdapter<kCallbacks>::Slots(), ctx));
}

// A value-initialised entry or probe; null without memory or without a channel. It is the channel's from
// here on, so a sender that gives up half-way just leaves it.
template <class Entry>
Entry* TNQ_AllocSendEntry(Channel channel, size_t tailSize, const TNQ_LOCAL_S&) {
    static_assert(std::is_trivially_destructible_v<Entry> && !std::is_polymorphic_v<Entry>);
    auto* block = static_cast<uint8_t*>(QWIXT_AllocSendEntry(channel, sizeof(Entry) + tailSize));
    if (!block) return nullptr;
    std::fill_n(block + sizeof(Entry), tailSize, 0);
    return new (block) Entry();
}

template <class Entry>
Entry* TNQ_AllocSendEntry(Channel channel, const TNQ_LOCAL_S& ctx) {
    return TNQ_AllocSendEntry<Entry>(channel, 0, ctx);
}

// Cancels the queued messages of the operation that match `like`. False if the channel refused; without
// memory for the probe nothing is tried.
template <class Entry>
bool TNQ_CancelLike(Channel channel, uint32_t oper, const Entry& like, const TNQ_LOCAL_S& ctx) {
    Entry* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!probe) return true;
    *probe = like;
    return QWIXT_CancelMsg(channel, oper, probe) == QWIXT_OK;
}

// The bytes that were allocated behind an entry.
template <class Entry>
Buffer TNQ_EntryTail(Entry& entry, size_t tailSize) {
    return {reinterpret_cast<uint8_t*>(&entry + 1), tailSize};
}

// The messages that lie back to back in one platform message, each beginning with its 16-bit total length.
//
//     MessageWalk<TEBWI_MSG_HEADER_S> messages(received.data);
//     while (auto message = messages.Next()) Handle(message->header, message->Tlvs(), ctx);
//     return messages.AtEnd() ? TNQ_OK : ReportBadLength(messages.Rest(), ctx);
template <WireLayout Header>
class MessageWalk {
public:
    struct Message {
        Header header;
        Bytes bytes;  // header included

        TlvReader Tlvs() const { return TlvReader(bytes, sizeof(Header)); }
    };

    explicit MessageWalk(Bytes bytes) : rest_(bytes) {}

    // None at the end, and at a message that is shorter than its header or longer than what is left.
    std::optional<Message> Next() {
        const size_t length = NextLength();
        if (length < sizeof(Header) || length > rest_.size()) return std::nullopt;
        const Bytes bytes = rest_.first(length);
        rest_ = rest_.subspan(length);
        return Message{Load<Header>(bytes), bytes};
    }

    // Whether the lengths added up exactly. Ask once Next() has given none.
    bool AtEnd() const { return rest_.empty(); }

    // For the report on the message at which the walk stopped.
    Bytes Rest() const { return rest_; }
    uint16_t NextLength() const { return Load<be16>(rest_); }

private:
    Bytes rest_;
};
