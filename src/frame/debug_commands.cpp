// The operator's debug commands. Switching a level on adds a condition for it, a wildcard unless the
// command carries a filter, and the level stays on while it has one. The error level brings the text
// log with it; only the switch command's undo takes that away again, and does so for any level.
#include <limits>

#include "frame/debug.h"
#include "tnlc/tunnel_control.h"
#include "tnq/memory.h"

namespace {

enum DebugUndo : uint32_t { kSet = 0, kUndo = 1 };

constexpr uint32_t kHighestSwitch = Raw(DebugLevel::Info);

void Remove(DebugCondition& condition, TNQ_LOCAL_S& ctx) {
    ctx.debug.conditions.Erase(condition);
    TNQ_Delete(&condition);
}

DebugCondition* FirstOfLevel(uint32_t level, const TNQ_LOCAL_S& ctx) {
    DebugCondition* first = ctx.debug.conditions.FindOrNext({.level = level});
    return first && first->key.level == level ? first : nullptr;
}

void SwitchOff(uint32_t level, TNQ_LOCAL_S& ctx) {
    ctx.debug.TnqDbgSwitch &= ~level;
    while (DebugCondition* condition = FirstOfLevel(level, ctx)) Remove(*condition, ctx);
}

void RemoveAll(TNQ_LOCAL_S& ctx) {
    while (DebugCondition* condition = ctx.debug.conditions.PopFirst()) TNQ_Delete(condition);
}

DebugCondition ConditionOf(const cfgi::DebugSwitchAction& action, uint32_t level) {
    return {.key = {level, action.session, action.lspId, action.ingress, action.egress},
            .sessionGiven = action.sessionGiven == 1};
}

// A condition that is there already stays as it is.
void TNQ_AddOneNodeToDbgTree(const DebugCondition& wanted, TNQ_LOCAL_S& ctx) {
    if (ctx.debug.conditions.Find(wanted.key)) return;
    auto* condition = TNQ_New<DebugCondition>(MemClass::Debug, ctx);
    if (!condition) return;
    *condition = wanted;
    ctx.debug.conditions.Insert(*condition);
}

void TNQ_UpdateDbgSwtBitmap(uint32_t level, TNQ_LOCAL_S& ctx) {
    if (!FirstOfLevel(level, ctx)) {
        ctx.debug.TnqDbgSwitch &= ~level;
        return;
    }
    ctx.debug.TnqDbgSwitch |= level;
    if (level == Raw(DebugLevel::Error)) TNQ_LogEnable();
    if (level == Raw(DebugLevel::Info)) TNQ_RecordTunnelAndLspTraceInfoToDebug(ctx);
}

void SetOneSwitch(const cfgi::DebugSwitchAction& action, TNQ_LOCAL_S& ctx) {
    const DebugCondition wanted = ConditionOf(action, action.switchValue);
    if (action.undo == kUndo) {
        TNQ_LogDisable();
        if (DebugCondition* condition = ctx.debug.conditions.Find(wanted.key)) Remove(*condition, ctx);
    } else {
        TNQ_AddOneNodeToDbgTree(wanted, ctx);
    }
    TNQ_UpdateDbgSwtBitmap(action.switchValue, ctx);
}

bool HasFilter(const cfgi::DebugSwitchAction& action) {
    return action.ingress != 0 || action.egress != 0 || action.session != 0 || action.lspId != 0;
}

DebugCondition TNQ_JudgeIsOrNotSupportFilterAndSetSwt(const cfgi::DebugSwitchAction& action, uint32_t level) {
    return HasFilter(action) ? ConditionOf(action, level) : DebugCondition{.key = {.level = level}};
}

void TNQ_ProcUndoSwtIdBySessionFilter(const cfgi::DebugSwitchAction& action, uint32_t level, TNQ_LOCAL_S& ctx) {
    if (!HasFilter(action)) return SwitchOff(level, ctx);
    if (DebugCondition* condition = ctx.debug.conditions.Find(ConditionOf(action, level).key)) {
        Remove(*condition, ctx);
        TNQ_UpdateDbgSwtBitmap(level, ctx);
    }
}

// All six go on or off together, whatever conditions remain.
void TNQ_SetDebugALLSwt(const cfgi::DebugSwitchAction& action, TNQ_LOCAL_S& ctx) {
    if (action.undo == kUndo) TNQ_LogDisable();
    for (uint32_t level = 1; level <= kHighestSwitch; level <<= 1) {
        if (action.undo == kUndo) TNQ_ProcUndoSwtIdBySessionFilter(action, level, ctx);
        if (action.undo == kSet) TNQ_AddOneNodeToDbgTree(TNQ_JudgeIsOrNotSupportFilterAndSetSwt(action, level), ctx);
    }
    if (action.undo == kUndo) {
        ctx.debug.TnqDbgSwitch &= ~TNQ_DEBUG_SWITCHES;
        TNQ_LogDisable();  // a condition left on the error level has just turned it on again
    } else {
        ctx.debug.TnqDbgSwitch |= TNQ_DEBUG_SWITCHES;
    }
}

Result TNQ_SetDebugSwitchBitmap(const cfgi::DebugSwitchAction& action, TNQ_LOCAL_S& ctx) {
    if (action.switchValue == TNQ_DEBUG_SWITCHES) {
        TNQ_SetDebugALLSwt(action, ctx);
    } else if (action.switchValue != 0 && action.switchValue <= kHighestSwitch) {
        SetOneSwitch(action, ctx);
    } else {
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

}  // namespace

// A switch that does not exist is not worth failing the operator's command for.
Result TNQ_ProcDebugSwitch(const cfgi::DebugSwitchAction& action, TNQ_LOCAL_S& ctx) {
    TNQ_SetDebugSwitchBitmap(action, ctx);
    return TNQ_OK;
}

Result TNQ_ProcCmdDebuggingSwitchId(const cfgi::UndoDebugSwitchAction& action, TNQ_LOCAL_S& ctx) {
    const uint32_t position = action.switchId - TNQ_FIRST_SWITCH_ID;
    if (action.keep == 0 && position < std::numeric_limits<uint32_t>::digits) SwitchOff(1U << position, ctx);
    return TNQ_OK;
}

Result TNQ_ProcCmdDebuggingAll(const cfgi::UndoDebugAllAction& action, TNQ_LOCAL_S& ctx) {
    if (action.keep != 0) return TNQ_OK;
    ctx.debug.TnqDbgSwitch = 0;
    RemoveAll(ctx);
    return TNQ_OK;
}

void TNQ_DestroyDbgCondTree(TNQ_LOCAL_S& ctx) {
    RemoveAll(ctx);
    while (auto* condition = ctx.debug.tunnelConditions.PopFirst()) TNQ_Delete(condition);
}
