// The alarms of the static LSP manager.
#pragma once

#include <optional>

#include "client/feature_codec.h"
#include "tnq/context.h"

// The resource alarms of a static LSP, raised and cleared by what LSP control reports of its label (resource
// 1) or bandwidth (2).
enum class SlspAlarmMode : uint8_t { Raise = 0, Clear = 1 };
void TNQ_SLSPM_ProcResourceAlarm(const TNQ_LSP_KEY_S& key, SlspResource resource, SlspAlarmMode mode, TNQ_LOCAL_S& ctx);
// The bandwidth alarm of an LSP that is up again.
void TNQ_SLSPM_RecoveryResAlarmForLspUp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

bool TNQ_SLSPM_HasAlarms(const TNQ_LOCAL_S& ctx);

// A forwarding engine's APS report of a ring direction: a change of its switch result is written to the event log.
Result TNQ_SLSPM_ProcRingApsTrap(uint32_t apsIndex, RingDirection direction, uint8_t switchResult, uint8_t apsState,
                                 uint32_t trapType, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_CreateAlarmTimer(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcLoopbackAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// The key of the first alarm, from which the recovery job starts.
std::optional<uint32_t> TNQ_SLSPM_FirstAlarm(const TNQ_LOCAL_S& ctx);

// ---- The alarms of static LSPs and the loopback alarm ----

enum SlspmAlarmId : uint32_t {
    TNQ_SLSPM_ALARM_TP_LOOPBACK = 33,
    TNQ_SLSPM_ALARM_STATICCRLSP_DOWN = 38,
};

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

inline TNQ_SLSPM_ALARM_KEY_S TNQ_SLSPM_LoopbackAlarmKey(uint32_t lspNameId) {
    return {lspNameId, TNQ_SLSPM_ALARM_TP_LOOPBACK, TNQ_SLSPM_ALARM_KEY_RING, 0};
}
inline TNQ_SLSPM_ALARM_KEY_S TNQ_SLSPM_CrLspDownAlarmKey(uint32_t lspNameId) {
    return {0, TNQ_SLSPM_ALARM_STATICCRLSP_DOWN, TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP, lspNameId};
}

void TNQ_SLSPM_AddAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, uint8_t ringDirect, uint32_t feNodeId, uint8_t detectType,
                        TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_AddStaticLspAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RecoverDelAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx);
// Sends the clear of the loopback alarm whether or not this board holds it, as a new master must.
void TNQ_SLSPM_ClearLoopbackAlarmForSmooth(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_CreateLoopbackAlarmClearTimer(uint32_t lspNameId, uint32_t autoClearMinutes, TNQ_LOCAL_S& ctx);
// The label and bandwidth alarms of a static LSP that is up again.
void TNQ_SLSPM_RecoverySlspResAlarm(const TNQ_LSP_KEY_S& key, uint8_t& resAlarmFlag, TNQ_LOCAL_S& ctx);

struct TNQ_SLSPM_BISTATICLSP_S;
struct TNQ_SLSPM_STATIC_CRLSP_S;

// The alarms of a ring direction follow the events or alarm types reported: the old ones clear, the new ones
// raise. TNQ_ERR_FAILED when the stored ones cannot be read.
Result TNQ_SLSPM_ProcRingApsAlarm(uint32_t apsIndex, RingDirection direction, uint16_t alarmEvent, uint32_t feNodeId,
                                  TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcRingOamAlarm(uint32_t ringId, RingDirection direction, uint32_t alarmTypes, uint32_t feNodeId,
                                  TNQ_LOCAL_S& ctx);
// The label (36) or bandwidth (37) resource alarm of a ring, by the event of the resource.
struct TNQ_SLSPM_RING_ENTRY_S;
void TNQ_ProAllocResourceFailAlarmForRing(TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t resourceEvent, uint32_t alarmId,
                                          TNQ_LOCAL_S& ctx);

// Clears the label and bandwidth resource alarms of a bidirectional static LSP.
void TNQ_SLSPM_RecoveryBiResAlarm(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// The standby follows the master's resource-alarm flags.
void TNQ_SlaveProBiSlspResAlarm(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_SlaveProStaticlspResAlarm(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
