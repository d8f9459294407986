// The reliable message manager. Each channel to a peer is an instance of it.
//
// A sender does not queue bytes. It queues a send entry, which says what to send, with an operation
// word; the manager later has the owner's callbacks pack it, so a burst of changes to one object goes
// out once, in its latest state. The manager numbers messages, joins entries into one message, resends
// until an answer is verified, keeps idle streams alive and rides out congestion.
//
// An entry is the manager's from its allocation on, however it ends. Callbacks may call the manager,
// even to cancel the entry in hand or to destroy the instance. Every call accepts a null instance and
// then answers QWIXT_NO, null or 0.
#pragma once

#include <array>

#include "zok/hozun.h"
#include "zok/job.h"

using QWIXT_LIB = struct QWIXT_LIB_S*;
using QWIXT_INSTANCE = struct QWIXT_INSTANCE_S*;

using QWIXT_RESULT = int32_t;
inline constexpr QWIXT_RESULT QWIXT_OK = 0;  // also a callback's "yes"
inline constexpr QWIXT_RESULT QWIXT_NO = 1000;
inline constexpr QWIXT_RESULT QWIXT_OUT_OF_ORDER = 5;
inline constexpr QWIXT_RESULT QWIXT_WRONG_NUMBER = 9;

// What a packer answers besides QWIXT_OK. Any other result is a failure, and the entry is dropped.
inline constexpr QWIXT_RESULT QWIXT_PACK_NO_ROOM = 6;     // or: this stage of a batch is empty
inline constexpr QWIXT_RESULT QWIXT_PACK_PASS_OVER = 15;  // nothing built, nothing left

// The merge callback's answers. On a merge the newer entry survives.
inline constexpr QWIXT_RESULT QWIXT_MERGE = 2;
inline constexpr QWIXT_RESULT QWIXT_KEEP_BOTH = 3;

// The resend callback's answers besides QWIXT_OK (resend until verified) and QWIXT_NO (done).
inline constexpr QWIXT_RESULT QWIXT_RESEND_SUBSCRIPTION = 4;  // as QWIXT_OK
inline constexpr QWIXT_RESULT QWIXT_PACK_AGAIN = 14;
inline constexpr QWIXT_RESULT QWIXT_PACK_AGAIN_VERIFYING = 15;

// An entry is an answer if its operation word has this bit or isResponse says so. An answer belongs to
// no sequence space, carries the number of its request, and is never merged, matched or resent.
inline constexpr uint32_t QWIXT_OPER_ANSWER = 0x80000000;

// Any slot may be empty.
struct QWIXT_CALLBACKS_S {
    // A strict weak order, of which only the sign counts. An entry that is not equal to itself matches nothing.
    int (*compare)(QWIXT_INSTANCE, const void* a, const void* b);
    // Entries that compare equal must hash alike. With a hash the index is a hash table, whose lookups do not
    // grow with the number of entries; without one it is a tree ordered by compare.
    uint32_t (*hash)(QWIXT_INSTANCE, const void* entry);
    // Asked about the newest equal entry that is queued or awaits its answer.
    QWIXT_RESULT (*merge)(QWIXT_INSTANCE, uint32_t newOper, void* newer, uint32_t oldOper, void* older, void* context);
    // Once for each entry that was given to QWIXT_Send; never for a probe.
    void (*free)(QWIXT_INSTANCE, uint32_t oper, void* entry, void* context);
    // The number of the request that an answer answers.
    QWIXT_RESULT (*getSn)(QWIXT_INSTANCE, uint32_t oper, void* entry, uint32_t* number, void* context);
    // Writes a whole message, which begins with its 16-bit length. The room is not cleared: every byte of that
    // length is the packer's to write.
    QWIXT_RESULT(*packMsg)
    (QWIXT_INSTANCE, uint32_t oper, void* entry, uint32_t number, uint8_t* buffer, uint16_t room, uint16_t* length,
     void* context);
    // Appends at `position`, writing every byte that it adds; `length` is what it added. The manager then sets
    // the message's length.
    QWIXT_RESULT(*packTlv)
    (QWIXT_INSTANCE, uint32_t oper, void* entry, uint8_t* message, uint8_t* position, uint16_t room, uint16_t* length,
     void* context);
    QWIXT_RESULT(*needPackTlv)
    (QWIXT_INSTANCE, void* next, uint32_t nextOper, void* first, uint32_t firstOper, void* context);
    // Asked once after each pack. The interval is a wish that the manager does not wait for.
    QWIXT_RESULT (*needResend)(QWIXT_INSTANCE, uint32_t oper, void* entry, uint32_t* intervalMs, void* context);
    // The entry is null for a received message that is checked without a probe.
    QWIXT_RESULT(*seqType)
    (QWIXT_INSTANCE, uint32_t oper, const void* entry, uint16_t* space, bool* isNull, void* context);
    void (*keepalive)(QWIXT_INSTANCE, uint16_t space, void* context);
    // Once for a gap, and not again until the space's number is reset or set.
    void (*snError)(QWIXT_INSTANCE, uint16_t space, uint32_t received, void* context);
    QWIXT_RESULT (*isResponse)(QWIXT_INSTANCE, uint32_t oper, void* entry, void* context);
    void (*printEntry)(QWIXT_INSTANCE, uint32_t oper, void* entry, void* context);  // for a debugger's use
    // At every resend, after it was counted.
    void (*exceedResend)(QWIXT_INSTANCE, uint32_t oper, uint32_t number, void* entry, void* context);
    void (*flowCtrl)(QWIXT_INSTANCE, bool on, void* context);
    void (*printTestInfo)(QWIXT_INSTANCE, uint32_t value, void* context);  // for a debugger's use
};

// Only a space whose flags are QWIXT_SPACE_SENT alone is kept alive. No direction is enforced.
enum QWIXT_SPACE_FLAG_E : uint16_t { QWIXT_SPACE_RECEIVED = 2, QWIXT_SPACE_SENT = 4, QWIXT_SPACE_NO_KEEPALIVE = 8 };

struct QWIXT_SEQ_SPACE_S {
    uint16_t type;
    uint16_t flags;
};

struct QWIXT_TIMER_PARA_S {
    uint32_t type;
    uint32_t ms;
};
inline constexpr uint32_t QWIXT_NO_TIMER = 0xFFFF;

inline constexpr size_t QWIXT_MAX_SPACES = 5;

struct QWIXT_INSTANCE_PARA_S {
    uint32_t ownId;
    uint32_t peerId;
    uint32_t priority;  // of the platform messages
    HOZUN_INSTANCE timerInstance;
    QWIXT_TIMER_PARA_S resend;       // the first wait for an answer, and the step by which it grows; 0 is 5 s
    QWIXT_TIMER_PARA_S keepalive;    // the silence after which a keepalive is asked for; 0 is never
    QWIXT_TIMER_PARA_S peerSilence;  // never started: the HA framework says when a peer is gone
    uint16_t interface;
    uint16_t longestWaitSeconds;  // 0 is 30
    uint16_t bufferSize;          // 0 is 5000
    uint16_t backOffSteps;        // the wait is the longest from this step on; 0 is 6
    QWIXT_CALLBACKS_S callbacks;
    uint32_t spaceCount;
    std::array<QWIXT_SEQ_SPACE_S, QWIXT_MAX_SPACES> spaces;
};

// The library.

struct QWIXT_LIB_PARA_S {
    ZOK_MEM_HANDLE stAppHandle;  // the library, its instances and their entries come from here
    uint8_t ucPtNo;
    uint8_t triggerType;  // of the control message that asks the owner to run the library's job
    uint32_t triggerPriority;
    uint32_t uiSendId;  // the owner's component id
    uint32_t uiJobType;
};
inline constexpr uint16_t QWIXT_TRIGGER_KEY = 845;

// Every callback of every instance is given `context`. `busy` may be null.
QWIXT_LIB QWIXT_CreateLibEx(const QWIXT_LIB_PARA_S& parameters, ZOK_JOB_BUSY_FUNC busy, void* context);
// Destroys the instances that are left, and clears the handle.
void QWIXT_DestroyLib(QWIXT_LIB& lib);
// What the owner hands to ZOK_JOB_Scheduler when the trigger message arrives.
ZOK_JOB_LIB QWIXT_GetJobHandle(QWIXT_LIB lib);

// Instances.

// The new instance holds its output until its peer is said to be available.
QWIXT_INSTANCE QWIXT_CreateInstance(QWIXT_LIB lib, const QWIXT_INSTANCE_PARA_S& parameters);
// Clears the handle.
void QWIXT_DestroyInstance(QWIXT_INSTANCE& instance);
// For a peer that starts anew: sends the urgent answers, drops all else and numbers from 1 again. Answers
// that congestion holds back go first once it is over, unless another reset comes first. The peer's status
// and the counters stay.
QWIXT_RESULT QWIXT_ResetInstance(QWIXT_INSTANCE instance);

// While the peer is unavailable entries are queued, but nothing is packed, resent or kept alive.
enum QWIXT_PEER_STATUS_E : uint32_t { QWIXT_PEER_AVAILABLE = 1, QWIXT_PEER_UNAVAILABLE = 2 };
QWIXT_RESULT QWIXT_SetPeerStatus(QWIXT_INSTANCE instance, QWIXT_PEER_STATUS_E status);

// Shown in the instance's information; it changes nothing.
enum QWIXT_BUFF_FLAG_E : uint32_t { QWIXT_BUFF_CLIENT = 2, QWIXT_BUFF_SUPPORT = 4 };
QWIXT_RESULT QWIXT_SetPeerBuffFlag(QWIXT_INSTANCE instance, QWIXT_BUFF_FLAG_E flag);

uint32_t QWIXT_GetPeerIdFromInstance(QWIXT_INSTANCE instance);

// Sending.

// Uninitialised and aligned for any type. One that is never handed back is freed at the instance's next slice.
void* QWIXT_AllocSendEntry(QWIXT_INSTANCE instance, size_t size);

enum QWIXT_ENTRY_FLAG_E : uint8_t {
    QWIXT_ENTRY_PLAIN = 1,
    // The packer makes its own platform call and is given no room. The entry takes its number, and can be
    // verified, as soon as it is queued; QWIXT_PACK_NO_ROOM means congestion. The only flag with an effect.
    QWIXT_ENTRY_PACKER_SENDS = 4,
    QWIXT_ENTRY_UNSIZED = 8,
};
inline constexpr uint16_t QWIXT_LENGTH_UNKNOWN = 0xFFFF;
QWIXT_RESULT QWIXT_SetSendEntryFlags(QWIXT_INSTANCE instance, void* entry, QWIXT_ENTRY_FLAG_E flags,
                                     uint16_t lengthHint = QWIXT_LENGTH_UNKNOWN);

// Control messages and answers are urgent: they overtake the data that is queued. Below them, a resend and
// a message not yet sent take turns.
enum QWIXT_URGENCY_E : uint8_t { QWIXT_NORMAL = 0, QWIXT_URGENT = 1 };

// Queues and never packs. Any result but QWIXT_OK means that the entry is not queued, and is freed.
QWIXT_RESULT QWIXT_Send(QWIXT_INSTANCE instance, uint32_t oper, void* entry, QWIXT_URGENCY_E urgency);

uint32_t QWIXT_GetResendTimesByUserData(QWIXT_INSTANCE instance, const void* entry);

// A packer that walks over many objects to fill a message says how many, so that the library's slice ends in
// time however little the messages hold.
void QWIXT_CountWalkedObjects(QWIXT_INSTANCE instance, uint32_t objects);

// Matching. A probe is an entry that holds the key of the one sought.

// Completes the oldest equal entry of `oper` that has been sent, or gives QWIXT_NO. Frees the probe. An entry
// into which sent ones were merged first takes their answers, as many as they may get, and is only completed by
// the next: until then it stays to be sent again, so that a peer whose answer was to an older state hears the newer.
QWIXT_RESULT QWIXT_VerifyMsg(QWIXT_INSTANCE instance, uint32_t oper, void* probe);
// The same for the entry sent under `number`; QWIXT_WRONG_NUMBER if only that differs. An entry that
// joined another's message also answers to 0.
QWIXT_RESULT QWIXT_VerifyTransMsg(QWIXT_INSTANCE instance, uint32_t oper, uint32_t number, void* probe);
// Drops the equal entries of `oper`, sent or not; all of `oper` if the probe is not equal to itself. Frees the probe.
QWIXT_RESULT QWIXT_CancelMsg(QWIXT_INSTANCE instance, uint32_t oper, void* probe);
// QWIXT_OK if an equal entry of `oper` is queued or sent and not yet answered. Frees the probe.
QWIXT_RESULT QWIXT_HoldsMsg(QWIXT_INSTANCE instance, uint32_t oper, void* probe);
// The entry that QWIXT_VerifyMsg would complete, or null. The probe stays the caller's.
void* QWIXT_GetUserData(QWIXT_INSTANCE instance, uint32_t oper, const void* probe);
// The next sent and unanswered entry of `oper` equal to the probe after `previous`, one that QWIXT_GetUserData or
// this gave, from the oldest to the newest; null after the last. The probe stays the caller's.
void* QWIXT_GetNextUserData(QWIXT_INSTANCE instance, uint32_t oper, const void* probe, const void* previous);

// Sequence spaces. A space's number is the next to be sent or expected; it starts at 1 and skips 0.

// Takes a received number: QWIXT_OK, QWIXT_OUT_OF_ORDER, or QWIXT_NO if the message has no space. The
// probe only serves the seqType callback; it may be null or on the stack.
QWIXT_RESULT QWIXT_VerifySeqMsg(QWIXT_INSTANCE instance, uint32_t oper, const void* probe, uint32_t number);

// The two are the same. Neither uses the number up.
QWIXT_RESULT QWIXT_GetCurrSN(QWIXT_INSTANCE instance, uint16_t space, uint32_t& number);
QWIXT_RESULT QWIXT_GetSN(QWIXT_INSTANCE instance, uint16_t space, uint32_t& number);

// These leave the entries queued.
QWIXT_RESULT QWIXT_ResetSeqType(QWIXT_INSTANCE instance, uint16_t space);
QWIXT_RESULT QWIXT_SetSeqEntryNum(QWIXT_INSTANCE instance, uint16_t space, uint32_t number);
// This leaves the number.
QWIXT_RESULT QWIXT_ClearSendEntryBySeqType(QWIXT_INSTANCE instance, uint16_t space);

// Timers and congestion.

// The owner's timer callback hands the expiries of the instances' timer types to these.
int32_t QWIXT_ProcessResendTimer(HOZUN_TIMER timer, uint32_t type, void* parameter, void* context);
int32_t QWIXT_ProcessNullMsgTimer(HOZUN_TIMER timer, uint32_t type, void* parameter, void* context);
// Makes sure that the resend timer runs. It postpones nothing.
QWIXT_RESULT QWIXT_RefreshOneResendTimer(QWIXT_INSTANCE instance);

// Tries again what congestion held back. The resend timer does so too.
QWIXT_RESULT QWIXT_ProcessFlowctrlRelease(QWIXT_INSTANCE instance);

// Statistics.

// Displays know these words by position; the comments count them from 0.
struct QWIXT_INSTANCE_INFO_S {
    uint32_t ownId;
    uint32_t peerId;  // 1
    uint32_t interface;
    uint32_t peerStatus;
    uint32_t bufferFlag;
    uint32_t bufferSize;
    uint32_t spaceCount;
    uint32_t resendMs;
    uint32_t flowControl;  // 8: 1 while it is on
    uint32_t keepaliveMs;
    uint32_t loggedFailedSends;
    uint32_t loggedFlowControls;
    uint32_t queuedEntries;       // 12: now waiting to be packed
    uint32_t acceptedEntries;     // 13
    uint32_t awaitedEntries;      // 14: now waiting for their answers
    uint32_t mergedEntries;       // 15
    uint32_t cancelledEntries;    // 16
    uint32_t droppedEntries;      // 17: could not be packed
    uint32_t sentMessages;        // 18
    uint32_t resentMessages;      // 19
    uint32_t joinedEntries;       // 20
    uint32_t verifiedAnswers;     // 21
    uint32_t refusedEntries;      // 22
    uint32_t unmatchedAnswers;    // 23
    uint32_t receivedInOrder;     // 24
    uint32_t receivedOutOfOrder;  // 25
    uint32_t keepalives;          // 26
    uint32_t flowControls;        // 27: how often it came on
    uint32_t failedSends;         // 28
    uint32_t failedAllocations;
    uint32_t resets;
    uint32_t reserved[2];
};
static_assert(sizeof(QWIXT_INSTANCE_INFO_S) == 132);

// All zero without an instance.
QWIXT_INSTANCE_INFO_S QWIXT_GetInstanceInfo(QWIXT_INSTANCE instance);
QWIXT_RESULT QWIXT_SetLastSndmsgFailAndFlowCtrlInfo(QWIXT_INSTANCE instance, uint32_t failedSends,
                                                    uint32_t flowControls);
QWIXT_RESULT QWIXT_ResetStatisticInfo(QWIXT_INSTANCE instance);
