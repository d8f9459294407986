// The alarms of the static LSP manager.
#pragma once

#include <array>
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
bool TNQ_SLSPM_HasAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, const TNQ_LOCAL_S& ctx);
// On the master only, and not again while it runs.
void TNQ_SLSPM_CreateAlarmTimer(TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_DelAlarmTimerWhenNoAlarm(TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
// One slice of a pass, from the cursor on; where the next slice begins, none at the end.
std::optional<TNQ_SLSPM_ALARM_KEY_S> TNQ_SLSPM_ScanAndBatchSendAlarm(const TNQ_SLSPM_ALARM_KEY_S& cursor,
                                                                     TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcLoopbackAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
// For tear-down: forgets the alarms without clearing them.
void TNQ_SLSPM_FreeAllAlarms(TNQ_LOCAL_S& ctx);

// The key of the first alarm, from which the recovery job starts.
std::optional<uint32_t> TNQ_SLSPM_FirstAlarm(const TNQ_LOCAL_S& ctx);

void TNQ_SLSPM_GetRingAlarmSeverity(uint32_t alarmId, uint32_t& severity, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_GetStaticLspAlarmSeverity(uint32_t alarmId, uint32_t& severity, TNQ_LOCAL_S& ctx);

// ---- Raising and clearing ----

inline TNQ_SLSPM_ALARM_KEY_S TNQ_SLSPM_LoopbackAlarmKey(uint32_t lspNameId) {
    return {lspNameId, TNQ_SLSPM_ALARM_TP_LOOPBACK, TNQ_SLSPM_ALARM_KEY_RING, 0};
}
inline TNQ_SLSPM_ALARM_KEY_S TNQ_SLSPM_CrLspDownAlarmKey(uint32_t lspNameId) {
    return {0, TNQ_SLSPM_ALARM_STATICCRLSP_DOWN, TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP, lspNameId};
}

void TNQ_SLSPM_AddAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, uint8_t ringDirect, uint32_t feNodeId, uint8_t detectType,
                        TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_AddStaticLspAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx);
// TNQ_OK also when the alarm is not raised; a refused clear stays until the next pass sends it.
Result TNQ_SLSPM_RecoverDelAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_FillAlarmNode(TNQ_SLSPM_ALARM_NODE_S& node, const TNQ_SLSPM_ALARM_KEY_S& key);
// Sends the clear of the loopback alarm whether or not this board holds it, as a new master must.
void TNQ_SLSPM_ClearLoopbackAlarmForSmooth(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_CreateLoopbackAlarmClearTimer(uint32_t lspNameId, uint32_t autoClearMinutes, TNQ_LOCAL_S& ctx);

// ---- Ring APS and OAM alarms ----

// A forwarding engine's APS report of a ring direction, before its events are stored: each event bit that
// changed raises or clears its alarm.
Result TNQ_SLSPM_ProcRingApsAlarm(uint32_t apsIndex, RingDirection direction, uint16_t alarmEvent, uint32_t feNodeId,
                                  TNQ_LOCAL_S& ctx);
// The same from the events given; the number of alarms raised or cleared.
uint32_t TNQ_SLSPM_RecoverRingApsAlarm(uint32_t apsIndex, RingDirection direction, uint16_t oldEvents,
                                       uint16_t newEvents, uint32_t feNodeId, TNQ_LOCAL_S& ctx);
// Fault detection's OAM alarm types of a ring direction, before they are stored.
Result TNQ_SLSPM_ProcRingOamAlarm(uint32_t ringId, RingDirection direction, uint32_t alarmTypes, uint32_t feNodeId,
                                  TNQ_LOCAL_S& ctx);
// Writes the APS switch of a direction to the event log.
Result TNQ_SLSPM_ProcRingApsTrap(uint32_t apsIndex, RingDirection direction, uint8_t switchResult, uint8_t apsState,
                                 uint32_t trapType, TNQ_LOCAL_S& ctx);

Result TNQ_SLSPM_GetApsRingId(uint32_t apsIndex, uint32_t& ringId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetRingApsAlarmType(uint32_t apsIndex, RingDirection direction, uint16_t& events, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetRingOamAlarmType(uint32_t ringId, RingDirection direction, uint32_t& types, TNQ_LOCAL_S& ctx);
// The alarm of one event or type bit in a direction; TNQ_ERR_FAILED and 0 for a bit or direction without one.
Result TNQ_SLSPM_GetRingApsAlarmId(uint32_t event, RingDirection direction, uint32_t& alarmId);
Result TNQ_SLSPM_GetRingOamAlarmId(uint32_t type, RingDirection direction, uint32_t& alarmId);

// ---- Sending (alarm_send.cpp) ----

inline constexpr size_t TNQ_SLSPM_MISMATCH_TEXT_SIZE = 128;

struct TNQ_SLSPM_RING_ALARM_INFO_S {
    uint32_t RingId;
    std::array<char, TNQ_RING_TEXT_SIZE> acRingName;
    uint32_t OutIfIndex;  // of the alarm's direction
    std::array<char, TNQ_RING_TEXT_SIZE> ringDesc;
};

// TNQ_OK, or what the alarm service answered. Off the master nothing is sent, and the answer is TNQ_OK.
Result TNQ_SLSPM_SendAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_GetRingAlarmInfo(uint32_t ringId, RingDirection direction, TNQ_SLSPM_RING_ALARM_INFO_S& info,
                                  TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendRingApsAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                  const TNQ_SLSPM_RING_ALARM_INFO_S& info, uint32_t alarmId, bool east,
                                  TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendRingOamAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                  const TNQ_SLSPM_RING_ALARM_INFO_S& info, uint32_t alarmId, bool east,
                                  TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendResourceFailAlarmForRing(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendResourceFailAlarmForBiLsp(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                               const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendResourceFailAlarmForStaticLsp(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node,
                                                   const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendStaticLspDownAlarm(FM_STATE_E state, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                        TNQ_LOCAL_S& ctx);

// The mismatch text of an OAM type bit, empty when the record holds no value of it (alarm_mismatch.cpp).
using MegId = std::array<char, 48>;
void TNQ_GetRingAlarmMismatchInfo(const TNQ_ALARM_MISMATCH_S& record, uint32_t type,
                                  std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>& text, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_GetMegIdStr(std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>& text, uint32_t mepId, const MegId& megId);
void TNQ_SLSPM_GetMegIdStrICCMode(std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>& text, uint32_t mepId,
                                  const MegId& megId);
void TNQ_SLSPM_GetIccMegIdErrStr(std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>& text, uint32_t mepId,
                                 const MegId& megId);
void TNQ_SLSPM_GetIpMegIdErrStr(std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>& text, uint32_t type,
                                const MegId& megId);
void TNQ_SLSPM_GetCustomMegIdErrStr(std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>& text, uint32_t mepId,
                                    const MegId& megId, size_t length);

// ---- Resource alarms of static LSPs ----

// Clear the resource alarms of a static LSP that is deleted, or of a static CR-LSP that is up again; either
// may be given none, which clears nothing.
void TNQ_SLSPM_RecoveryBiResAlarm(TNQ_SLSPM_BISTATICLSP_S* entry, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_RecoverySlspResAlarm(TNQ_SLSPM_STATIC_CRLSP_S* crLsp, TNQ_LOCAL_S& ctx);
// The standby follows the master's resource-alarm flags.
void TNQ_SlaveProBiSlspResAlarm(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_SlaveProStaticlspResAlarm(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
void TNQ_SlaveProRingResAlarm(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx);

// A ring's label (events 2 and 1, alarm 36) or bandwidth (events 5 and 6, alarm 37) failed or came back: its
// resource-alarm bit and its alarm follow.
void TNQ_ProAllocResourceFailAlarmForRing(TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t event, uint32_t alarmId,
                                          TNQ_LOCAL_S& ctx);
