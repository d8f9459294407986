// The way of a report: through the debug conditions to the platform's debug output, into the text
// log, and for an error worth keeping into the last-error ring. The conditions filter only the debug
// output; the text log takes every report of every level while it is on.
#include <bit>

#include "config/msg_names.h"
#include "display/black_box.h"
#include "frame/debug.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kDebugModuleId = 0x91fbc001;

// As much as a line of the text log can take.
using Message = FixedText<1024>;

// The argument list is used up here, so a caller that needs the text in several places hands on
// the Message. A failed append is reported as a fault, and the message is returned as it stands.
[[gnu::format(printf, 1, 0)]] Message Format(const char* format, va_list arguments) {
    Message message;
    if (!message.AppendV(format, arguments)) TNQ_REPORT_FAULT("vsnprintf_truncated_s error, return value is %d", -1);
    return message;
}

// What is not known about the object in hand passes every condition.
bool TNQ_DbgCheckOneCond(const DebugCondition& condition, const TNQ_LOCAL_S& ctx) {
    const DebugConditionKey& wanted = condition.key;
    const DebugObject& object = ctx.debug.object;
    // A field passes when it is unknown for the object, not set in the condition, or equal. With
    // ingress 5 wanted, an object of known ingress 7 fails, while one without the ingress bit in
    // DbgCondBitMap passes.
    const auto passes = [&](DebugField field, bool isSet, uint32_t value, uint32_t actual) {
        return !(ctx.debug.DbgCondBitMap & field) || !isSet || value == actual;
    };
    // For three of the fields 0 stands for not set. The session has a flag of its own, so that a
    // filter on session 0 differs from no filter.
    return passes(TNQ_DBG_INGRESS, wanted.ingress != 0, wanted.ingress, object.ingress) &&
           passes(TNQ_DBG_EGRESS, wanted.egress != 0, wanted.egress, object.egress) &&
           passes(TNQ_DBG_LSP_ID, wanted.lspId != 0, wanted.lspId, object.lspId) &&
           passes(TNQ_DBG_SESSION, condition.sessionGiven, wanted.session, object.session);
}

// Describes the object in hand, not the condition it met. With ingress 5 known and egress unknown
// the text begins ingr=5&egr=ALL.
void TNQ_DbgGetConditionStr(uint32_t levelBit, TNQ_LOCAL_S& ctx) {
    auto& text = ctx.debug.conditionText;
    text.Clear();
    if (!(levelBit & TNQ_DEBUG_SWITCHES)) {
        text.Append("ingr=ALL&egr=ALL&sess=ALL&lspid=ALL&s2ldest=ALL");
        return;
    }
    const auto add = [&](const char* name, DebugField field, uint32_t value) {
        if (ctx.debug.DbgCondBitMap & field) {
            text.Append("%s=%d", name, static_cast<int32_t>(value));
        } else {
            text.Append("%s=ALL", name);
        }
    };
    const DebugObject& object = ctx.debug.object;
    add("ingr", TNQ_DBG_INGRESS, object.ingress);
    add("&egr", TNQ_DBG_EGRESS, object.egress);
    add("&sess", TNQ_DBG_SESSION, object.session);
    add("&lspid", TNQ_DBG_LSP_ID, object.lspId);
    add("&s2ldest", TNQ_DBG_S2L_DESTINATION, object.s2lDestination);
}

// The switch is tested first, so the conditions of a level that is off are not walked.
bool IsPrinted(DebugLevel level, const TNQ_LOCAL_S& ctx) {
    return (TNQ_GetLocalDebugSwitchBitmap(ctx) & Raw(level)) && TNQ_DbgCheckAllCond(level, ctx);
}

void Output(const ReportPoint& at, DebugLevel level, const Message& message, TNQ_LOCAL_S& ctx) {
    if (IsPrinted(level, ctx)) {
        DebugText& print = TNQ_GetLocalDebugBuffer(ctx);
        print.Clear();
        print.Append("\r\n[TNQ] <%04d%05d>: %s", static_cast<int>(at.fileNumber), static_cast<int>(at.line),
                     message.c_str());
        TNQ_DEBUGOUT(level, ctx);
    }
    TNQ_LogInfo(ctx, at, "%s", message.c_str());
}

// A report's text is formatted once, for the ring and the log alike: an error kept on a common road, as the
// release of every in-segment, would otherwise be formatted again for the ring.
void Keep(TNQ_LOCAL_S& ctx, const ReportPoint& at, ErrorType type, const Message& message) {
    // A type out of range is neither counted nor kept, and the caller is not told.
    if (Raw(type) >= TNQ_ERROR_TYPE_COUNT) return;
    TNQ_StatErr(type, ctx);

    LastError& error = ctx.diag.lastErrors.Take();
    ZOK_GMT_SystimeGet(error.time);
    error.type = type;
    error.line = at.line;
    // Append adds to what is there, so this counts on Take handing out an entry whose texts are
    // empty.
    error.file.Append("%s", at.file);
    error.text.Append("%s", message.c_str());
}

}  // namespace

void TNQ_SetDebugObject(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    DebugObject object{.session = key.tunnelId};
    // The known bits say which fields may be compared. An IPv6 key gives the session alone, and a
    // P2MP key gives no egress, so filters on the other fields let such a tunnel through.
    uint32_t known = TNQ_DBG_SESSION;
    if (!key.IsIpv6()) {
        object.ingress = key.ipv4.extTunnelId;
        known |= TNQ_DBG_INGRESS;
        if (key.type != TunnelKeyType::P2mp) {
            object.egress = key.ipv4.egress;
            known |= TNQ_DBG_EGRESS;
        }
    }
    TNQ_SetDebugObject(object, known, ctx);
}

void TNQ_SetDebugObject(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // A ring key sets nothing, so the object set before it stays in hand.
    if (key.type == LspKeyType::Ring) return;
    if (key.IsStatic()) {
        return TNQ_SetDebugObject({.lspId = static_cast<uint16_t>(key.slsp.LspNameId)}, TNQ_DBG_LSP_ID, ctx);
    }
    DebugObject object{.session = key.tunnelId, .lspId = key.lspId};
    uint32_t known = TNQ_DBG_SESSION | TNQ_DBG_LSP_ID;
    if (!key.IsIpv6()) {
        object.ingress = key.ipv4.extTunnelId;
        known |= TNQ_DBG_INGRESS;
        if (key.type != LspKeyType::P2mp) {
            object.egress = key.ipv4.egress;
            known |= TNQ_DBG_EGRESS;
        }
    }
    TNQ_SetDebugObject(object, known, ctx);
}

// One matching condition is enough, and a level without conditions lets everything through. With
// conditions for ingress 1 and ingress 2, an object of ingress 2 passes on the second and one of
// ingress 3 fails.
bool TNQ_DbgCheckAllCond(DebugLevel level, const TNQ_LOCAL_S& ctx) {
    if (!(Raw(level) & TNQ_DEBUG_SWITCHES)) return true;
    bool filtered = false;
    for (const DebugCondition& condition : ctx.debug.conditions.From({.level = Raw(level)})) {
        // The walk starts at the level's lowest key and the keys are grouped by level, so the
        // first other level ends it.
        if (condition.key.level != Raw(level)) break;
        if (TNQ_DbgCheckOneCond(condition, ctx)) return true;
        filtered = true;
    }
    return !filtered;
}

Result TNQ_DEBUGOUT(DebugLevel level, TNQ_LOCAL_S& ctx) {
    // Keeps the lowest set bit: 0x0C gives 0x04, which is position 2 and so switch id
    // TNQ_FIRST_SWITCH_ID + 2. The level must have a bit set.
    const uint32_t lowestBit = Raw(level) & -Raw(level);
    TNQ_DbgGetConditionStr(lowestBit, ctx);
    return DRU_Debug(ctx.self.TnqCid, TNQ_FIRST_SWITCH_ID + std::countr_zero(lowestBit),
                     ctx.debug.conditionText.c_str(), kDebugModuleId, ctx.debug.buffer.c_str(), ctx.self.VrIndex);
}

void TNQ_Report(TNQ_LOCAL_S& ctx, const ReportPoint& at, DebugLevel level, const char* format, ...) {
    // Spares the formatting when neither the log nor the debug output wants the report. Output
    // asks IsPrinted again, because the log alone may have let it through.
    if (!g_uiTNQLogEnable && !IsPrinted(level, ctx)) return;
    va_list arguments;
    va_start(arguments, format);
    Output(at, level, Format(format, arguments), ctx);
    va_end(arguments);
}

void TNQ_ReportKeptError(TNQ_LOCAL_S& ctx, const ReportPoint& at, ErrorType type, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Formatted without asking the switches, since the ring keeps the error even when log and
    // debug output are off.
    const Message message = Format(format, arguments);
    va_end(arguments);
    Keep(ctx, at, type, message);
    Output(at, DebugLevel::Error, message, ctx);
}

void TNQ_ReportPeerError(TNQ_LOCAL_S& ctx, const ReportPoint& at, ErrorType type, Interface interface, uint32_t msgType,
                         const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const Message message = Format(format, arguments);
    va_end(arguments);
    // The interface and message name go into the ring entry alone; the debug output and the log
    // get the bare message.
    TNQ_RecoredLastErr(ctx, at, type, "<INTF:%u, MSG:%s>%s", Raw(interface), TNQ_OrgMsgTypeToRecord(interface, msgType),
                       message.c_str());
    Output(at, DebugLevel::Error, message, ctx);
}

void TNQ_RecoredLastErr(TNQ_LOCAL_S& ctx, const ReportPoint& at, ErrorType type, const char* format, ...) {
    // Checked before the formatting to save that work; Keep checks again for callers that come to
    // it directly.
    if (Raw(type) >= TNQ_ERROR_TYPE_COUNT) return;
    va_list arguments;
    va_start(arguments, format);
    const Message message = Format(format, arguments);
    va_end(arguments);
    Keep(ctx, at, type, message);
}

void TNQ_StatErr(ErrorType type, TNQ_LOCAL_S& ctx) {
    if (Raw(type) < TNQ_ERROR_TYPE_COUNT) ++ctx.diag.errorCounts[Raw(type)];
}

void TNQ_ResetErrStatistics(TNQ_LOCAL_S& ctx) { ctx.diag.errorCounts = {}; }

// Empties the ring and the black box but leaves the error counters, which TNQ_ResetErrStatistics
// clears.
void TNQ_ResetAllLastErr(TNQ_LOCAL_S& ctx) {
    ctx.diag.lastErrors.Clear();
    TNQ_ResetBlackBoxList(ctx);
}
