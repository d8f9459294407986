// Background jobs: work too long for one message, done in slices. A job is known by its key, and keeps
// between two slices only its phase (the kind of object in hand) and a cursor (the key of the next one).
#pragma once

#include <array>

#include "tnq/keys.h"
#include "tnq/result.h"
#include "zok/avl.h"
#include "zok/job.h"
#include "zok/list.h"

// The platform and the displays see these numbers.
enum TNQ_JOB_TYPE_E : uint32_t {
    TNQ_JOB_TYPE_UNKNOW = 0,
    TNQ_JOB_TYPE_BATCH_UPDATE_STALE = 1,
    TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM = 2,
    TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL = 3,
    TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP = 4,
    TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL = 5,
    TNQ_JOB_TYPE_STOP_WORK = 6,
    TNQ_JOB_TYPE_STOP_PRIMARY = 7,
    TNQ_JOB_TYPE_AGING_LSP_AFTER_BACKUPGONE = 8,
    TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD = 9,
    TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_VTEM = 10,
    TNQ_JOB_TYPE_AGING_AFTER_VTEM_PID_DEL = 11,
    TNQ_JOB_TYPE_CREATE_CRC_BFD = 12,
    TNQ_JOB_TYPE_DELETE_CRC_BFD = 13,
    TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO = 14,
    TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO = 15,
    TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL = 16,
    TNQ_JOB_TYPE_SLSPM_IF_DOWN = 17,
    TNQ_JOB_TYPE_SLSPM_IF_UNDOTE = 18,
    TNQ_JOB_TYPE_SLSPM_IF_IP_CHANGE = 19,
    TNQ_JOB_TYPE_BATCH_DELETE_BISLSP = 20,
    TNQ_JOB_TYPE_CFG_RECOVER_BISLSP = 21,
    TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP = 22,
    TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT = 23,
    TNQ_JOB_TYPE_BATCH_SEND_CRC_SUB_INFO = 24,
    TNQ_JOB_TYPE_SLSPM_SMOOTH_WITH_TNQ = 25,
    TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_SLSPM = 26,
    TNQ_JOB_TYPE_SLSPM_IF_UP = 27,
    TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE = 28,
    TNQ_JOB_TYPE_BATCH_DELETE_STATICCRLSP = 29,
    TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP = 30,
    TNQ_JOB_TYPE_PROC_SLSP_PROMPT = 31,
    TNQ_JOB_TYPE_INNER_SMOOTH_SESSION = 32,
    TNQ_JOB_TYPE_GMPLS_DEL_DATALINKRES = 33,
    TNQ_JOB_TYPE_LMT_PATCH_JOB1 = 34,
    TNQ_JOB_TYPE_LMT_PATCH_JOB2 = 35,
    TNQ_JOB_TYPE_AGING_AFTER_VTEMAP_PID_DEL = 36,
    TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_VTEMAP = 37,
    TNQ_JOBTYPE_KOT_RECOVERY = 38,
    TNQ_JOBTYPE_KOT_REBACKUP = 39,
    TNQ_JOBTYPE_KOT_DISPLAY_QUERY = 40,
    TNQ_JOBTYPE_KOT_BATCHBACKUP = 41,
    TNQ_JOBTYPE_KOT_SMOOTHIFCB = 42,
    TNQ_JOBTYPE_KOT_SMOOTHTUNNELCB = 43,
    TNQ_JOBTYPE_KOT_SMOOTHTUNNEL6CB = 44,
    TNQ_JOBTYPE_KOT_SMOOTHTNLGRP = 45,
    TNQ_JOBTYPE_KOT_SMOOTHBISLSP = 46,
    TNQ_JOBTYPE_KOT_SMOOTHSLSP = 47,
    TNQ_JOBTYPE_KOT_SMOOTHRING = 48,
    TNQ_JOBTYPE_KOT_SMOOTHRINGOAM = 49,
    TNQ_JOBTYPE_KOT_SMOOTHRINGAPS = 50,
    TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM = 51,
    TNQ_JOBTYPE_KOT_SMOOTHEGRESSOAM6 = 52,
    TNQ_JOBTYPE_KOT_SMOOTHSLSPREQ = 53,
    TNQ_JOBTYPE_KOT_SMOOTHLSPXC = 54,
    TNQ_JOBTYPE_KOT_SMOOTHSRLSP = 55,
    TNQ_JOBTYPE_KOT_SMOOTHSRLSP6 = 56,
    TNQ_JOBTYPE_KOT_SMOOTHSTICKLABEL = 57,
    TNQ_JOBTYPE_LOG_BUFFER_WRITE_FILE = 58,
    TNQ_JOBTYPE_SLSPM_ALARM_RECOVER = 59,
    TNQ_JOB_TYPE_SLSPM_MTU_INDEPENDENT_CHANGE = 60,
    TNQ_JOB_TYPE_AGING_AFTER_VERIFY_STOPPED = 61,
    TNQ_JOB_TYPE_UPDATE_TNL_COST = 62,
    TNQ_JOB_TYPE_AGING_BINDINGSID_AFTER_BACKUPGONE = 63,
    TNQ_JOB_TYPE_INNER_SMOOTH_BINDINGSID = 64,
    TNQ_JOB_TYPE_AGING_STICKLABEL_AFTER_BACKUPGONE = 65,
    TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST = 66,
    TNQ_JOB_TYPE_INNER_SMOOTH_ASSOCI_GRP = 67,
    TNQ_JOB_TYPE_SELF_PING_PKT_RECV = 68,
    TNQ_JOB_TYPE_SELF_PING_PKT_SEND = 69,
    TNQ_JOB_TYPE_SELF_PING_ADD_WL = 70,
    TNQ_JOB_TYPE_SELF_PING_DEL_WL = 71,
    TNQ_JOB_TYPE_CHECK_RING_READY = 72,
    TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA = 73,
    TNQ_JOB_TYPE_PATCH_RESV_JOB1 = 74,
    TNQ_JOB_TYPE_PATCH_RESV_JOB50 = 123,
    TNQ_JOB_TYPE_FREE_DROPPED_ROUTE_SUBS = 124,
    TNQ_JOB_TYPE_BATCH_DELETE_TELINK = 125,
    TNQ_JOB_TYPE_RING_RELEASE = 126,
    TNQ_JOB_TYPE_CFG_RECOVER_RING = 127,
    TNQ_JOB_TYPE_AGING_INSEG_AFTER_PROMOTION = 128,
    TNQ_JOB_TYPE_RESEND_SRTE_STACKS = 129,
};
inline constexpr uint32_t TNQ_JOB_TYPE_COUNT = TNQ_JOB_TYPE_RESEND_SRTE_STACKS + 1;
// The state check shows the counts of these, as its readers know them; the types after them are the
// component's own.
inline constexpr uint32_t TNQ_JOB_TYPE_SHOWN = TNQ_JOB_TYPE_PATCH_RESV_JOB50 + 1;

// A job's phase, with the member of JobCursor that counts in it.
enum TNQ_JOB_OPER_TYPE_E : uint8_t {
    TNQ_JOB_OPER_SLSPM_SMOOTH = 0,  // slspmSmooth
    TNQ_JOB_OPER_TUNNEL = 4,        // tunnel; its type says which tree
    TNQ_JOB_OPER_LSP = 5,           // lsp; likewise
    TNQ_JOB_OPER_INSEG = 6,
    TNQ_JOB_OPER_OUTSEG = 7,
    TNQ_JOB_OPER_SUBS_LSP = 8,
    TNQ_JOB_OPER_SUBS_TNNL = 9,
    TNQ_JOB_OPER_CRC_IF = 10,                 // ifIndex
    TNQ_JOB_OPER_IFCB = 11,                   // ifIndex
    TNQ_JOB_OPER_BI_SLSP = 12,                // uiSlspCursor
    TNQ_JOB_OPER_UNI_SLSP = 13,               // uniSlsp
    TNQ_JOB_OPER_RECOVER_BI_SLSP = 15,        // uiSelectHandle
    TNQ_JOB_OPER_RECOVER_UNI_SLSP = 16,       // uiSelectHandle
    TNQ_JOB_OPER_RECOVER_IF_PROT = 17,        // uiSelectHandle
    TNQ_JOB_OPER_TNLGRP = 18,                 // uiTnlGrpCursor
    TNQ_JOB_OPER_STATIC_CR_LSP = 19,          // uiSlspCursor
    TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP = 20,  // uiSelectHandle
    TNQ_JOB_OPER_RING = 21,                   // uiRingCursor
    TNQ_JOB_OPER_SLSP_REQUEST = 22,           // lsp
    TNQ_JOB_OPER_EGRESS_OAM = 23,             // lsp
    TNQ_JOB_OPER_KOT_RECOVERY = 24,           // these five: the parameters of the job's key
    TNQ_JOB_OPER_KOT_SMOOTH = 25,
    TNQ_JOB_OPER_KOT_REBACKUP = 26,
    TNQ_JOB_OPER_KOT_DISPLAY = 27,
    TNQ_JOB_OPER_KOT_BATCH_BACKUP = 29,
    TNQ_JOB_OPER_LOG_BUFFER = 30,
    TNQ_JOB_OPER_SLSPM_ALARM = 31,         // uiAlarmCursor
    TNQ_JOB_OPER_IPV6_LSP = 32,            // lsp
    TNQ_JOB_OPER_ASSOCI_TNLGRP = 33,       // associatedGroup
    TNQ_JOB_OPER_SRTE_LSP = 34,            // lsp
    TNQ_JOB_OPER_ROUTE_TUNNEL = 35,        // tunnel
    TNQ_JOB_OPER_BINDING_SID = 36,         // bindingSid
    TNQ_JOB_OPER_STICK_LABEL_PLSPID = 37,  // uiPlspIdCursor
    TNQ_JOB_OPER_STICK_LABEL = 38,         // uiStickLabelCursor
    TNQ_JOB_OPER_TUNNEL_COST = 39,         // tunnel
    TNQ_JOB_OPER_ORIGINAL_TUNNEL = 40,     // originalFtid
    TNQ_JOB_OPER_SOCKET = 41,              // uiSockCursor
    TNQ_JOB_OPER_SELF_PING_RECV = 42,
    TNQ_JOB_OPER_SELF_PING_SEND = 43,      // selfPingSession
    TNQ_JOB_OPER_SELF_PING_ADD_WL = 44,    // selfPingWhiteList
    TNQ_JOB_OPER_SELF_PING_DEL_WL = 45,    // selfPingWhiteList
    TNQ_JOB_OPER_RING_READY = 46,          // uiRingCursor
    TNQ_JOB_OPER_DEL_SUBS_LSP = 47,        // lspSubscription
    TNQ_JOB_OPER_DEL_SUBS_TNNL = 48,       // tunnelSubscription
    TNQ_JOB_OPER_NONE = 49,                // nothing to process
    TNQ_JOB_OPER_DROPPED_ROUTE_SUBS = 50,  // the first that is left
    TNQ_JOB_OPER_SRTE_LSP_NO_TUNNEL = 51,  // lsp; its type says which tree
    TNQ_JOB_OPER_RECOVER_RING = 52,        // ringView, and uiSelectHandle within it
};

// What a handler answers at the end of a slice.
inline constexpr Result TNQ_JOB_DONE = TNQ_OK;
inline constexpr Result TNQ_JOB_CONTINUE = 17;

// What a start answers when there is nothing to process, and so no job.
inline constexpr Result TNQ_JOB_NO_DATA = 60;

// The first key word of a job that is not about one interface or route.
inline constexpr uint32_t TNQ_JOB_KEY_ANY = 0xFFFFFFFF;

struct TNQ_JOB_KEY_S {
    TNQ_JOB_TYPE_E uiJobType;
    uint32_t uiKey1;
    uint32_t uiKey2;   // a peer's PID, or the own component id
    uint32_t uiPara1;  // for the backup database's jobs: the table type
    uint32_t uiPara2;  // and the select handle
};

// The kinds of static LSP that are still to be smoothed with LSP control, and where that walk stands.
struct SlspmSmoothCursor {
    enum Kind : uint32_t { kBiStatic = 1, kStaticCr = 2, kRing = 4 };

    uint32_t kindsLeft;
    Kind kind;
    std::array<uint32_t, 2> position;
};

using SelfPingSessionId = std::array<uint8_t, 8>;
using SelfPingWhiteListKey = std::array<uint32_t, 3>;

inline constexpr uint32_t TNQ_NO_SELECT_HANDLE = 0xFFFFFFFF;

// Few jobs run at a time, so each kind of key has a member of its own and a phase cannot misread another's.
struct JobCursor {
    TNQ_TUNNEL_KEY_S tunnel;
    TNQ_LSP_KEY_S lsp;
    TNQ_ASSOCI_TNL_GRP_KEY_S associatedGroup;
    TNQ_SUBS_LSP_KEY_S lspSubscription;
    TNQ_SUBS_TNNL_KEY_S tunnelSubscription;
    StaticLspId uniSlsp;
    uint8_t crLspSide;  // of the static CR-LSPs of an interface: 0 those that leave by it, 1 those that arrive
    SlspmSmoothCursor slspmSmooth;
    SelfPingSessionId selfPingSession;
    SelfPingWhiteListKey selfPingWhiteList;
    uint32_t ifIndex;
    uint32_t xcIndex;  // within the interface of ifIndex
    uint32_t inSegIndex;
    uint32_t bindingSid;
    uint32_t originalFtid;
    uint32_t uiSlspCursor;
    uint32_t uiTnlGrpCursor;
    uint32_t uiRingCursor;
    uint32_t uiPlspIdCursor;
    uint32_t uiStickLabelCursor;
    uint32_t uiSockCursor;
    uint32_t uiAlarmCursor;
    uint32_t uiSelectHandle;
    uint32_t ringView;  // of the ring views that are restored in turn, the one that is read
};

struct TNQ_JOB_CB_S {
    ListLink link;
    TreeLink byKey;
    ZOK_JOB_ID uiJobId;
    TNQ_JOB_KEY_S stJobKey;
    TNQ_JOB_OPER_TYPE_E ucPhase;
    JobCursor cursor;
    uint32_t uiCfgSeqHigh;  // the configuration sequence number when the job started
    uint32_t uiCfgSeqLow;
};

// The jobs that read the rows of one select of the backup database: recovery, display and smoothing.
inline bool TNQ_IsKotReadingJob(TNQ_JOB_TYPE_E type) {
    return type == TNQ_JOBTYPE_KOT_RECOVERY || type == TNQ_JOBTYPE_KOT_DISPLAY_QUERY ||
           (type >= TNQ_JOBTYPE_KOT_SMOOTHIFCB && type <= TNQ_JOBTYPE_KOT_SMOOTHSTICKLABEL);
}

// A job is known by its type and two key words. A job that reads a select is known by its table and select
// too, so that two selects are read side by side.
inline int TNQ_CompareJobKey(const TNQ_JOB_KEY_S& a, const TNQ_JOB_KEY_S& b) {
    if (int order = CompareInOrder(Raw(a.uiJobType), Raw(b.uiJobType), a.uiKey1, b.uiKey1, a.uiKey2, b.uiKey2);
        order != 0 || !TNQ_IsKotReadingJob(a.uiJobType)) {
        return order;
    }
    return CompareInOrder(a.uiPara1, b.uiPara1, a.uiPara2, b.uiPara2);
}

// Whose limit of objects in a slice: the slots of ausJobSchCount.
enum class JobQuota : uint8_t {
    StandbyAging,
    TemAging,
    TemPidDelete,
    ClientAging,
    RsvpPidDelete,
    Spare,
    StopPrimary,
    General,  // releases after the standby is gone, inner smoothing, the static LSP manager's walks
    AssociatedGroup,
};
inline constexpr size_t TNQ_JOB_QUOTA_COUNT = 9;
