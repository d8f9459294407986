// What lies behind the report macros of tnq/log.h: the debug object and the conditions that filter by
// it, the debug commands, the text log, the trace buffer and the last-error ring.
#pragma once

#include "tnq/log.h"
#include "tnq/wire/config.h"

// ---- The object in hand. Decoders set it, and the message entry clears it after each message. ----

// `known` (of DebugField) is added to the fields that are known already.
inline void TNQ_SetDebugObject(const DebugObject& object, uint32_t known, TNQ_LOCAL_S& ctx) {
    ctx.debug.object = object;
    ctx.debug.DbgCondBitMap |= known;
}

inline void TNQ_ClearDebugObject(TNQ_LOCAL_S& ctx) {
    ctx.debug.object = {};
    ctx.debug.DbgCondBitMap = 0;
}

// These take from a key what its form has: a P2MP key has no egress, an IPv6 key no addresses, and
// a static LSP goes by its name id in place of an LSP id.
void TNQ_SetDebugObject(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SetDebugObject(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// ---- The debug output ----

// The levels that a command can switch on and a condition can filter.
inline constexpr uint32_t TNQ_DEBUG_SWITCHES = 0x3F;

// The platform knows a switch by this id plus the position of its bit, counted from 0.
inline constexpr uint32_t TNQ_FIRST_SWITCH_ID = 0x09040201;

inline uint32_t TNQ_GetLocalDebugSwitchBitmap(const TNQ_LOCAL_S& ctx) { return ctx.debug.TnqDbgSwitch; }
inline DebugText& TNQ_GetLocalDebugBuffer(TNQ_LOCAL_S& ctx) { return ctx.debug.buffer; }

// Whether the conditions let the object in hand pass.
bool TNQ_DbgCheckAllCond(DebugLevel level, const TNQ_LOCAL_S& ctx);

// Hands the debug buffer to the platform.
Result TNQ_DEBUGOUT(DebugLevel level, TNQ_LOCAL_S& ctx);

// ---- The debug commands ----

Result TNQ_ProcDebugSwitch(const cfgi::DebugSwitchAction& action, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCmdDebuggingAll(const cfgi::UndoDebugAllAction& action, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCmdDebuggingSwitchId(const cfgi::UndoDebugSwitchAction& action, TNQ_LOCAL_S& ctx);

// Frees the conditions, the tunnel conditions too.
void TNQ_DestroyDbgCondTree(TNQ_LOCAL_S& ctx);

// ---- The text log and the trace buffer ----

// The text log's path, formed when the process writes its first line.
extern char g_acTnqCurrentFileName[256];

// A line for the text log alone.
[[gnu::cold, gnu::format(printf, 3, 4)]] void TNQ_LogInfo(const TNQ_LOCAL_S& ctx, const ReportPoint& at,
                                                          const char* format, ...);

// Both remove the file, so that a log always starts empty.
void TNQ_LogEnable();
void TNQ_LogDisable();

// No command reaches the standby, so there a marker file switches the text log.
void TNQ_Slave_CheckLogFlag();

[[gnu::cold, gnu::format(printf, 2, 3)]] void TNQ_TraceInfoToBuf(TNQ_LOCAL_S& ctx, const char* format, ...);
#define TNQ_TRACE(ctx, ...) (g_uiTNQLogEnable ? TNQ_TraceInfoToBuf(ctx, __VA_ARGS__) : void())

// A line for the system log, behind the time of day and the component's PID. For while TnqPerfFlag is set.
[[gnu::cold, gnu::format(printf, 2, 3)]] void TNQ_LogPerfTest(const TNQ_LOCAL_S& ctx, const char* format, ...);

// Frees the trace buffer.
void TNQ_DestroyLog(TNQ_LOCAL_S& ctx);

// ---- The last-error ring ----

// Keeps an error without printing or logging it.
[[gnu::cold, gnu::format(printf, 4, 5)]] void TNQ_RecoredLastErr(TNQ_LOCAL_S& ctx, const ReportPoint& at,
                                                                 ErrorType type, const char* format, ...);

void TNQ_StatErr(ErrorType type, TNQ_LOCAL_S& ctx);
void TNQ_ResetErrStatistics(TNQ_LOCAL_S& ctx);

// Empties the ring and the black box. The counters stay.
void TNQ_ResetAllLastErr(TNQ_LOCAL_S& ctx);

// ---- The platform's debug queries ----

void TNQ_InitGenDebugLib(TNQ_LOCAL_S& ctx);
void TNQ_DeinitGenDebugLib(TNQ_LOCAL_S& ctx);

// For a message that QORDA_IsQordaQueryMsg recognises.
Result TNQ_ProdDbgQuery(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx);
