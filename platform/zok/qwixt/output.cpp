// From entries to messages: packing, joining, and what becomes of an entry once it is packed.
//
// Packing moves the owner's cursors and cannot be undone. So the platform message is allocated first,
// and one that the message service refuses is kept until it is taken.
#include <utility>

#include "zok/qwixt/instance.h"

namespace qwixt {
namespace {

enum class Fate { Done, Await, PackAgain };

Fate AskFate(Instance& instance, Entry& entry) {
    uint32_t intervalMs = 0;
    switch (Ask(instance, &QWIXT_CALLBACKS_S::needResend, entry.oper, entry.Data(), &intervalMs)) {
        case QWIXT_OK:
        case QWIXT_RESEND_SUBSCRIPTION: return entry.IsAnswer() ? Fate::Done : Fate::Await;
        case QWIXT_PACK_AGAIN:
        case QWIXT_PACK_AGAIN_VERIFYING: return Fate::PackAgain;
        default: return Fate::Done;
    }
}

// A batch lets others go between its messages; the fragments of an answer stay together.
void Requeue(Instance& instance, Entry& entry) {
    if (!entry.IsAnswer()) Move(instance, entry, entry.IsQueued() ? entry.state : State::Normal);
}

Fate Settle(Instance& instance, Entry& entry, uint64_t nowMs) {
    const Fate fate = entry.IsRetired() ? Fate::Done : AskFate(instance, entry);
    if (entry.IsRetired()) return Fate::Done;
    switch (fate) {
        case Fate::Done: Retire(instance, entry); break;
        case Fate::Await: Await(instance, entry, nowMs); break;
        case Fate::PackAgain: Requeue(instance, entry); break;
    }
    return fate;
}

void Block(Instance& instance) {
    ++instance.counts.failedSends;
    instance.blocked = true;
    instance.lib->turns.Erase(instance);
    SetAlarms(instance);
    SetFlowControl(instance, true);
}

void NoteSent(Instance& instance) {
    ++instance.counts.sentMessages;
    SetFlowControl(instance, false);
}

void Transmit(Instance& instance) {
    const auto& para = instance.para;
    Outgoing& outgoing = instance.outgoing;
    if (ZOK_SEND_MSG(para.peerId, para.priority, para.interface, outgoing.message, outgoing.length) != ZOK_OK) {
        return Block(instance);
    }
    instance.lib->sentBytes += outgoing.length;
    outgoing = {};
    NoteSent(instance);
}

// The entry stays where it is queued, and is shielded from merges, while the owner packs it.
class Packing {
public:
    Packing(Instance& instance, Entry& entry) : instance_(instance) { instance.packing = &entry; }
    Packing(const Packing&) = delete;
    ~Packing() { instance_.packing = nullptr; }

private:
    Instance& instance_;
};

bool MayJoin(Instance& instance, Entry& next, Entry& first) {
    if (next.space != first.space || next.packerSends) return false;
    const auto answer =
        Ask(instance, &QWIXT_CALLBACKS_S::needPackTlv, next.Data(), next.oper, first.Data(), first.oper);
    return answer == QWIXT_OK && !next.IsRetired();
}

// An entry that does not go in is left at the head of the queue, to open the next message.
void JoinFollowers(Instance& instance, Entries& queue, Entry& first, Outgoing& outgoing, uint64_t nowMs) {
    const Buffer buffer = outgoing.message.Data();
    while (outgoing.generation == instance.generation && !queue.Empty()) {
        Entry* next = queue.First();
        const Packing packing(instance, *next);
        if (!MayJoin(instance, *next, first)) return;

        const auto room = static_cast<uint16_t>(buffer.size() - outgoing.length);
        uint16_t added = 0;
        const auto result = Ask(instance, &QWIXT_CALLBACKS_S::packTlv, next->oper, next->Data(), buffer.data(),
                                buffer.data() + outgoing.length, room, &added);
        if (result != QWIXT_OK || added == 0 || added > room) return;

        outgoing.length += added;
        Store(buffer, 0, be16(outgoing.length));
        next->number = first.number;
        next->joined = true;
        ++instance.counts.joinedEntries;
        if (Settle(instance, *next, nowMs) == Fate::PackAgain) return;
    }
}

// Whether the message about to be packed takes the next number of the entry's space.
bool TakesNumber(const Entry& entry) { return !entry.IsAnswer() && !entry.CountsAsSent(); }

void AssignNumber(Instance& instance, Entry& entry) {
    if (entry.IsAnswer()) {
        Ask(instance, &QWIXT_CALLBACKS_S::getSn, entry.oper, entry.Data(), &entry.number);
    } else if (TakesNumber(entry)) {
        entry.number = instance.spaces[entry.space].number;
    }
}

void CountResend(Instance& instance, Entry& entry) {
    ++entry.resends;
    ++instance.counts.resentMessages;
    Ask(instance, &QWIXT_CALLBACKS_S::exceedResend, entry.oper, entry.number, entry.Data());
}

// The packer built nothing.
void HandleRefusal(Instance& instance, Entry& entry, QWIXT_RESULT result) {
    if (result == QWIXT_PACK_NO_ROOM && entry.packerSends) return Block(instance);
    if (entry.IsRetired()) return;

    // Short of room in an empty message, it is either a batch between two stages or can never fit.
    const bool moreToCome = result == QWIXT_PACK_NO_ROOM && AskFate(instance, entry) == Fate::PackAgain;
    if (entry.IsRetired()) return;
    if (moreToCome) return Requeue(instance, entry);
    if (result != QWIXT_PACK_PASS_OVER) ++instance.counts.droppedEntries;
    Retire(instance, entry);
}

void PackAndSend(Instance& instance, Entries& queue) {
    Entry& first = *queue.First();
    Outgoing outgoing{.space = first.space, .generation = instance.generation};
    if (!first.packerSends) {
        outgoing.message = ZOK_MsgAlloc_F(instance.para.bufferSize);
        if (!outgoing.message) return Block(instance);
    }

    const bool isResend = first.state == State::Due;
    const bool takesNumber = TakesNumber(first);
    const Buffer buffer = outgoing.message.Data();
    const Packing packing(instance, first);
    AssignNumber(instance, first);
    auto result = Ask(instance, &QWIXT_CALLBACKS_S::packMsg, first.oper, first.Data(), first.number, buffer.data(),
                      static_cast<uint16_t>(buffer.size()), &outgoing.length);
    if (outgoing.generation != instance.generation) return;
    if (result == QWIXT_OK && outgoing.length > buffer.size()) result = QWIXT_NO;
    if (result != QWIXT_OK) return HandleRefusal(instance, first, result);

    const uint64_t nowMs = ZOK_SystimeMs();
    const bool built = outgoing.length != 0;
    if (built && takesNumber) {
        instance.spaces[first.space].TakeNumber();
        NoteActivity(instance, instance.spaces[first.space], nowMs);
    }
    if (isResend) CountResend(instance, first);
    if (Settle(instance, first, nowMs) != Fate::PackAgain && built && !isResend) {
        JoinFollowers(instance, queue, first, outgoing, nowMs);
    }

    if (outgoing.generation != instance.generation) return;
    if (built) {
        instance.outgoing = std::move(outgoing);
        Transmit(instance);
    } else if (first.packerSends) {
        NoteSent(instance);
    }
}

}  // namespace

bool HasOutput(const Instance& instance) {
    return !instance.normal.Empty() || !instance.urgent.Empty() || !instance.due.Empty() || !instance.owed.Empty() ||
           instance.outgoing.message;
}

void SendNext(Instance& instance) {
    if (instance.outgoing.message) return Transmit(instance);
    for (Entries* queue : {&instance.owed, &instance.urgent}) {
        if (!queue->Empty()) return PackAndSend(instance, *queue);
    }
    // A resend and a new message take turns. On a link slower than the resends fall due, resends alone would
    // hold back for ever the new message that a peer waits for before it answers them.
    const bool resend = !instance.due.Empty() && (instance.normal.Empty() || !instance.resentLast);
    Entries& queue = resend ? instance.due : instance.normal;
    if (queue.Empty()) return;
    instance.resentLast = resend;
    PackAndSend(instance, queue);
}

void SetFlowControl(Instance& instance, bool on) {
    if (std::exchange(instance.flowControl, on) == on) return;
    if (on) ++instance.counts.flowControls;
    Ask(instance, &QWIXT_CALLBACKS_S::flowCtrl, on);
}

}  // namespace qwixt
