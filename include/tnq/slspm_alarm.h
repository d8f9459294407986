// The static LSP manager's alarms: one node for each raised alarm, in a tree by key, and the timer that sends
// them again. A node stays while its alarm is raised, or while its clear has not reached the alarm service.
#pragma once

#include <optional>

#include "zok/avl.h"
#include "zok/fm.h"
#include "zok/hozun.h"

enum SlspmAlarmId : uint32_t {
    TNQ_SLSPM_ALARM_RING_APS_LOST_E = 1,
    TNQ_SLSPM_ALARM_RING_APS_MISMATCH_E = 3,
    TNQ_SLSPM_ALARM_RING_APS_SWITCH_E = 5,
    TNQ_SLSPM_ALARM_RING_FAR_SW_FAIL_E = 7,
    TNQ_SLSPM_ALARM_RING_OAM_BDI_E = 9,
    TNQ_SLSPM_ALARM_RING_OAM_EXCESS_E = 11,
    TNQ_SLSPM_ALARM_RING_OAM_LOCV_E = 13,
    TNQ_SLSPM_ALARM_RING_OAM_MISMATCH_E = 15,
    TNQ_SLSPM_ALARM_RING_OAM_MISMERGE_E = 17,
    TNQ_SLSPM_ALARM_RING_OAM_RDI_E = 19,
    TNQ_SLSPM_ALARM_RING_OAM_SD_E = 21,
    TNQ_SLSPM_ALARM_RING_OAM_SF_E = 23,
    TNQ_SLSPM_ALARM_RING_OAM_UNEXPMEG_E = 25,
    TNQ_SLSPM_ALARM_RING_OAM_UNEXPMEP_E = 27,
    TNQ_SLSPM_ALARM_RING_OAM_UNEXPPER_E = 29,
    TNQ_SLSPM_ALARM_RING_OAM_UNKNOWN_E = 31,
    TNQ_SLSPM_ALARM_TP_LOOPBACK = 33,
    TNQ_SLSPM_ALARM_LABEL_FAIL = 34,
    TNQ_SLSPM_ALARM_BW_FAIL = 35,
    TNQ_SLSPM_ALARM_RING_LABEL_FAIL = 36,
    TNQ_SLSPM_ALARM_RING_BW_FAIL = 37,
    TNQ_SLSPM_ALARM_STATICCRLSP_DOWN = 38,
};
// The ring alarms come in pairs: the east one, then the west one.
inline constexpr uint32_t TNQ_SLSPM_ALARM_LAST_RING_PAIR = 32;

enum SlspmAlarmKeyType : uint8_t {
    TNQ_SLSPM_ALARM_KEY_RING = 0,  // and the loopback alarm, keyed by the LSP's name id as its RingId
    TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP = 1,
    TNQ_SLSPM_ALARM_KEY_BI_SLSP = 2,
};

struct TNQ_SLSPM_ALARM_KEY_S {
    uint32_t RingId;
    uint32_t AlarmId;  // SlspmAlarmId
    uint8_t KeyType;   // SlspmAlarmKeyType
    uint32_t StaticlspId;
};

inline int TNQ_SLSPM_CompareAlarmKey(const TNQ_SLSPM_ALARM_KEY_S& a, const TNQ_SLSPM_ALARM_KEY_S& b) {
    if (int order = CompareValues(a.KeyType, b.KeyType)) return order;
    switch (a.KeyType) {
        case TNQ_SLSPM_ALARM_KEY_RING: return CompareInOrder(a.RingId, b.RingId, a.AlarmId, b.AlarmId);
        case TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP:
        case TNQ_SLSPM_ALARM_KEY_BI_SLSP: return CompareInOrder(a.StaticlspId, b.StaticlspId, a.AlarmId, b.AlarmId);
        default: return CompareValues(a.AlarmId, b.AlarmId);
    }
}

// What an alarm is about, where its key does not say.
enum SlspmAlarmDetect : uint8_t {
    TNQ_SLSPM_DETECT_NONE = 0,  // the loopback and the static LSP alarms
    TNQ_SLSPM_DETECT_APS = 1,
    TNQ_SLSPM_DETECT_OAM = 2,
    TNQ_SLSPM_DETECT_RESOURCE = 3,
};

struct TNQ_SLSPM_ALARM_NODE_S {
    TreeLink link;
    TNQ_SLSPM_ALARM_KEY_S key;
    uint32_t severity;
    uint32_t clearType;  // FM_CLEAR_TYPE_NONE while raised
    ZOK_SYSTIME_S time;  // of the raise, then of the clear
    bool sent;           // the last send reached a sender that knew the alarm
    uint8_t RingDirect;
    uint8_t detectType;  // SlspmAlarmDetect
    bool historyCounted;
    uint32_t uiFeNodeId;  // of a ring OAM alarm, as fault detection reported it
    FM_STATE_E alarmState;
};

using SlspmAlarmTree = Tree<&TNQ_SLSPM_ALARM_NODE_S::link, &TNQ_SLSPM_ALARM_NODE_S::key, TNQ_SLSPM_CompareAlarmKey>;

struct SlspmAlarmState {
    SlspmAlarmTree alarms;
    HOZUN_TIMER sendTimer;
    // Where the pass of re-sending goes on, while one is under way, and the second at which it began.
    std::optional<TNQ_SLSPM_ALARM_KEY_S> cursor;
    uint32_t passStartSecond;
};
