// The life of an instance, its sequence spaces and its statistics.
#include "zok/qwixt/instance.h"

#include <utility>

#include "host/board.h"
#include "host/qwixt_faults.h"
#include "zok/memory.h"

using namespace qwixt;

namespace {

constexpr uint32_t kDefaultResendMs = 5'000;
constexpr uint16_t kDefaultLongestWaitSeconds = 30;
constexpr uint16_t kDefaultBufferSize = 5'000;
constexpr uint16_t kDefaultBackOffSteps = 6;

// A zero in the owner's parameters means unset and takes the default: a bufferSize of 0 becomes
// 5,000, while 200 stays 200. The cap on backOffSteps comes last, so it binds the default as well
// as a given value.
QWIXT_INSTANCE_PARA_S WithDefaults(QWIXT_INSTANCE_PARA_S para) {
    if (para.resend.ms == 0) para.resend.ms = kDefaultResendMs;
    if (para.longestWaitSeconds == 0) para.longestWaitSeconds = kDefaultLongestWaitSeconds;
    if (para.bufferSize == 0) para.bufferSize = kDefaultBufferSize;
    if (para.backOffSteps == 0) para.backOffSteps = kDefaultBackOffSteps;
    para.backOffSteps = std::min(para.backOffSteps, kMaxBackOffSteps);
    return para;
}

// Needs a Call held by the caller, for the retired entries are freed only when that call finishes.
// The instance also gives up its turn and its alarms, so nothing is left waiting to send from
// queues that are now empty.
void DropEverything(Instance& instance) {
    RetireIf(instance, [](const Entry&) { return true; });
    instance.outgoing = {};
    instance.blocked = false;
    ++instance.generation;
    instance.lib->turns.Erase(instance);
    StopAlarms(instance);
}

// A receiver may answer a message and then reset the channel because of it; the peer is still owed the answer.
// What an earlier reset kept is dropped, for the peer has asked again since. Gives whether congestion holds
// an answer back.
bool SendUrgentAnswers(Instance& instance) {
    // A reset from within packing sends nothing, and the false given here makes the caller drop
    // the urgent answers too.
    if (!instance.available || instance.packing) return false;
    RetireIf(instance, [](const Entry& entry) { return entry.state != State::Urgent || !entry.IsAnswer(); });
    // A held message survives only if it belongs to no sequence space and was not already kept by
    // an earlier reset.
    if (instance.outgoing.space != Entry::kNoSpace || instance.outgoing.owed) instance.outgoing = {};

    // Left set from before, the flag would end the loop without a single try.
    instance.blocked = false;
    // The count is fixed before sending, so whatever callbacks queue meanwhile cannot prolong the
    // loop: two urgent answers and one held message allow three sends at most.
    uint32_t left = instance.urgent.Size() + (instance.outgoing.message ? 1 : 0);
    for (; left != 0 && !instance.blocked && HasOutput(instance); --left) SendNext(instance);
    return instance.blocked && HasOutput(instance);
}

// They go once the link is free again, before all that the new start queues.
void KeepHeldAnswers(Instance& instance) {
    while (Entry* answer = instance.urgent.First()) Move(instance, *answer, State::Owed);
    // The mark lets the next reset tell this message from a fresh one and drop it, just as the
    // answers moved to Owed fail that reset's test for Urgent.
    instance.outgoing.owed = static_cast<bool>(instance.outgoing.message);
    ++instance.generation;
    SetAlarms(instance);
}

Space* SpaceOf(QWIXT_INSTANCE instance, uint16_t type) { return instance ? FindSpace(*instance, type) : nullptr; }

}  // namespace

namespace qwixt {

// Retired entries stay in memory until this point, so code further up the call may still touch an
// entry it has just retired. A destroyed instance is deleted here too, which lets a callback
// destroy the instance it was called for.
void Call::Finish(Instance& instance) {
    // The call still counts, so what a free callback retires is left to this loop.
    while (Entry* entry = instance.retired.PopFirst()) {
        // The data lies in the same block as the entry, so the callback has to run before the
        // delete.
        Ask(instance, &QWIXT_CALLBACKS_S::free, entry->oper, entry->Data());
        ZOK_Delete(entry);
    }
    instance.calls = 0;
    if (!instance.destroyed) return;
    // Loose entries were never sent, and they go without the free callback. The index must go
    // before the instance, which holds the only pointers to its buckets.
    FreeLooseEntries(instance);
    FreeIndex(instance);
    ZOK_Delete(&instance);
}

// Looks only at the configured spaces, as the slots behind them were never given a type and could
// match by accident. Of two spaces with the same type the first is found. The pointer leads into
// the instance's own array, so callers can turn it into a position.
Space* FindSpace(Instance& instance, uint16_t type) {
    for (Space& space : std::span(instance.spaces).first(instance.para.spaceCount)) {
        if (space.type == type) return &space;
    }
    return nullptr;
}

// Null means either that the owner's callback did not give QWIXT_OK or that it named a type this
// instance was not created with; a send is then refused.
Space* AskSpace(Instance& instance, uint32_t oper, const void* data) {
    uint16_t type = 0;
    bool isNull = false;
    if (Ask(instance, &QWIXT_CALLBACKS_S::seqType, oper, data, &type, &isNull) != QWIXT_OK) return nullptr;
    return FindSpace(instance, type);
}

}  // namespace qwixt

QWIXT_INSTANCE QWIXT_CreateInstance(QWIXT_LIB lib, const QWIXT_INSTANCE_PARA_S& parameters) {
    if (!lib || parameters.spaceCount == 0 || parameters.spaceCount > QWIXT_MAX_SPACES) return nullptr;
    Instance* instance = ZOK_New<Instance>(lib->para.stAppHandle);
    if (!instance) return nullptr;

    instance->lib = lib;
    instance->para = WithDefaults(parameters);
    instance->faults = &zok::Service<zok::QwixtFaults>();
    // The index can be made only now: it reads the hash callback from para and allocates through
    // lib. The instance joins the library's list last, so a failure here leaves nothing to take
    // back.
    if (!CreateIndex(*instance)) {
        ZOK_Delete(instance);
        return nullptr;
    }
    const bool hasKeepalive = parameters.keepalive.type != QWIXT_NO_TIMER && parameters.keepalive.ms != 0;
    for (size_t i = 0; i < parameters.spaceCount; ++i) {
        instance->spaces[i].type = parameters.spaces[i].type;
        // The flags are compared as a whole, so a space with any flag besides QWIXT_SPACE_SENT is
        // not kept alive.
        instance->spaces[i].keptAlive = hasKeepalive && parameters.spaces[i].flags == QWIXT_SPACE_SENT;
    }
    lib->instances.PushBack(*instance);
    return instance;
}

void QWIXT_DestroyInstance(QWIXT_INSTANCE& handle) {
    Instance* instance = std::exchange(handle, nullptr);
    if (!instance || instance->destroyed) return;
    // The end of this call, or of one further out, deletes the instance; until then a second
    // destroy through another copy of the handle returns early.
    Call call(*instance);
    instance->destroyed = true;
    instance->available = false;
    DropEverything(*instance);
    instance->lib->instances.Erase(*instance);
}

// A peer that asked and was told nothing would take what follows the reset for what came before it.
QWIXT_RESULT QWIXT_ResetInstance(QWIXT_INSTANCE instance) {
    if (!instance) return QWIXT_NO;
    Call call(*instance);
    const bool answersHeldBack = SendUrgentAnswers(*instance);
    // Only the type and keptAlive survive; the number and the mark of a reported gap start over.
    for (Space& space : instance->spaces) space = {.type = space.type, .keptAlive = space.keptAlive};
    ++instance->counts.resets;
    if (answersHeldBack) {
        KeepHeldAnswers(*instance);
    } else {
        DropEverything(*instance);
        SetFlowControl(*instance, false);
    }
    return QWIXT_OK;
}

// An unavailable peer costs no entries: they stay queued, without alarms or a turn, until the peer
// is available again.
QWIXT_RESULT QWIXT_SetPeerStatus(QWIXT_INSTANCE instance, QWIXT_PEER_STATUS_E status) {
    if (!instance || instance->destroyed) return QWIXT_NO;
    instance->available = status == QWIXT_PEER_AVAILABLE;
    if (instance->available) {
        SetAlarms(*instance);
        Wake(*instance);
    } else {
        StopAlarms(*instance);
        instance->lib->turns.Erase(*instance);
    }
    return QWIXT_OK;
}

QWIXT_RESULT QWIXT_SetPeerBuffFlag(QWIXT_INSTANCE instance, QWIXT_BUFF_FLAG_E flag) {
    if (!instance) return QWIXT_NO;
    instance->bufferFlag = flag;
    return QWIXT_OK;
}

uint32_t QWIXT_GetPeerIdFromInstance(QWIXT_INSTANCE instance) { return instance ? instance->para.peerId : 0; }

// With 7 expected, a 7 is taken and counted as in order. A 9 leaves the space at 7 and is reported
// through snError, and a further 9 is only counted and refused.
QWIXT_RESULT QWIXT_VerifySeqMsg(QWIXT_INSTANCE instance, uint32_t oper, const void* probe, uint32_t number) {
    if (!instance) return QWIXT_NO;
    Call call(*instance);
    Space* space = AskSpace(*instance, oper, probe);
    if (!space) return QWIXT_NO;
    if (number == space->number) {
        space->TakeNumber();
        ++instance->counts.receivedInOrder;
        return QWIXT_OK;
    }

    // A second report would replace the first, whose answer would then be refused.
    ++instance->counts.receivedOutOfOrder;
    // The mark is set before the callback runs, so a callback that sets a new number clears it for
    // good and the next gap is reported again.
    if (!std::exchange(space->gapReported, true)) Ask(*instance, &QWIXT_CALLBACKS_S::snError, space->type, number);
    return QWIXT_OUT_OF_ORDER;
}

QWIXT_RESULT QWIXT_GetCurrSN(QWIXT_INSTANCE instance, uint16_t type, uint32_t& number) {
    const Space* space = SpaceOf(instance, type);
    if (!space) return QWIXT_NO;
    number = space->number;
    return QWIXT_OK;
}

QWIXT_RESULT QWIXT_GetSN(QWIXT_INSTANCE instance, uint16_t type, uint32_t& number) {
    return QWIXT_GetCurrSN(instance, type, number);
}

// Zero is raised to 1, so no space is set to 0, which FindSent accepts as the number of any joined
// entry.
QWIXT_RESULT QWIXT_SetSeqEntryNum(QWIXT_INSTANCE instance, uint16_t type, uint32_t number) {
    Space* space = SpaceOf(instance, type);
    if (!space) return QWIXT_NO;
    space->number = std::max(number, 1u);
    space->gapReported = false;
    return QWIXT_OK;
}

QWIXT_RESULT QWIXT_ResetSeqType(QWIXT_INSTANCE instance, uint16_t type) {
    return QWIXT_SetSeqEntryNum(instance, type, 1);
}

QWIXT_RESULT QWIXT_ClearSendEntryBySeqType(QWIXT_INSTANCE instance, uint16_t type) {
    const Space* space = SpaceOf(instance, type);
    if (!space) return QWIXT_NO;
    Call call(*instance);
    // Entries carry the position of their space in the array, not its type, so the type is
    // translated once before the search.
    const auto position = static_cast<uint8_t>(space - instance->spaces.data());
    instance->counts.cancelledEntries +=
        RetireIf(*instance, [&](const Entry& entry) { return entry.space == position; });

    // The caller is about to number the space anew, so a message held back under an old number must go too.
    if (instance->outgoing.message && instance->outgoing.space == position) instance->outgoing = {};
    return QWIXT_OK;
}

// The counts are copied, then settings and present state are laid over them. Awaited entries are
// those due plus those in each awaiting list: 1 due with lists of 2 and 3 gives 6. A held outgoing
// message is not among the queued ones.
QWIXT_INSTANCE_INFO_S QWIXT_GetInstanceInfo(QWIXT_INSTANCE instance) {
    if (!instance) return {};
    QWIXT_INSTANCE_INFO_S info = instance->counts;
    info.ownId = instance->para.ownId;
    info.peerId = instance->para.peerId;
    info.interface = instance->para.interface;
    info.peerStatus = instance->available ? QWIXT_PEER_AVAILABLE : QWIXT_PEER_UNAVAILABLE;
    info.bufferFlag = instance->bufferFlag;
    info.bufferSize = instance->para.bufferSize;
    info.spaceCount = instance->para.spaceCount;
    info.resendMs = instance->para.resend.ms;
    info.flowControl = instance->flowControl;
    info.keepaliveMs = instance->para.keepalive.ms;
    info.queuedEntries = instance->urgent.Size() + instance->normal.Size() + instance->owed.Size();
    info.awaitedEntries = instance->due.Size();
    for (const Entries& entries : instance->awaiting) info.awaitedEntries += entries.Size();
    return info;
}

// The caller's figures are only kept for QWIXT_GetInstanceInfo to give back, until the statistics
// are reset.
QWIXT_RESULT QWIXT_SetLastSndmsgFailAndFlowCtrlInfo(QWIXT_INSTANCE instance, uint32_t failedSends,
                                                    uint32_t flowControls) {
    if (!instance) return QWIXT_NO;
    instance->counts.loggedFailedSends = failedSends;
    instance->counts.loggedFlowControls = flowControls;
    return QWIXT_OK;
}

// Queue sizes and settings are read afresh for each query, so they are unaffected; the sequence
// numbers live in the spaces and stay as well.
QWIXT_RESULT QWIXT_ResetStatisticInfo(QWIXT_INSTANCE instance) {
    if (!instance) return QWIXT_NO;
    instance->counts = {};
    return QWIXT_OK;
}
