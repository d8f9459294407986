// The store of health exceptions. It keeps the two newest of each code. For most codes an exception
// starts ten quiet minutes, in which repeats only raise its count; when they are over, the log timer
// writes the record once more, now with that count.
#include "frame/health.h"

#include "frame/health_timers.h"
#include "store/tools.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kRecordsKept = 2;

// How one code is treated. The three flags are independent: ResendWithBfd counts its repeats but
// gets no log after the quiet time, and ComponentAge is kept in the store without any diagnostic
// log.
struct HealthKind {
    HealthCode code;
    const char* name;
    bool suppressed;
    bool loggedWhenStored;
    bool loggedAfterwards;
};

using enum HealthCode;

// clang-format off
constexpr HealthKind kHealthKinds[] = {
    //                                               repeats     logged       logged after
    //                                               suppressed  when stored  the ten minutes
    {ComponentAge,         "COMPONET_AGE",           false,      false,       false},
    {TokenExceeded,        "TOKEN_EXD",              true,       true,        true},
    {TunnelError,          "TUNNEL_ERR",             true,       true,        true},
    {LspError,             "LSP_ERR",                true,       true,        true},
    {AllocLabelFail,       "ALLOC_LABEL_FAIL",       true,       true,        true},
    {AllocXcIndexFail,     "ALLOC_XCINDEX_FAIL",     true,       true,        true},
    {AllocInSegIndexFail,  "ALLOC_INSEGINDEX_FAIL",  true,       true,        true},
    {AllocOutSegIndexFail, "ALLOC_OUTSEGINDEX_FAIL", true,       true,        true},
    {AllocFtIdFail,        "ALLOC_FTID_FAIL",        true,       true,        true},
    {VerifyLabelFail,      "VERIFY_LABEL_FAIL",      true,       true,        true},
    {FlowCtrlBfdTotal,     "FLOWCTL_BFD_TOTAL",      false,      true,        false},
    {FlowCtrlBfdOccur,     "FLOWCTL_BFD_OCCUR",      true,       true,        true},
    {FlowCtrlFesTotal,     "FLOWCTL_FES_TOTAL",      false,      true,        false},
    {FlowCtrlFesOccur,     "FLOWCTL_FES_OCCUR",      true,       true,        true},
    {ResendWithBfd,        "RESENDMSG_WITH_BFD",     true,       true,        false},
    {ResendWithFes,        "RESENDMSG_WITH_FES",     false,      true,        false},
};
// Stands in for codes that the table lacks. Its own code field is not compared with anything,
// because KindOf searches the table alone.
constexpr HealthKind kOtherKind =
    {{},                   "TAVU_EXCEPTION",         false,      true,        true};
// clang-format on

const HealthKind& KindOf(HealthCode code) {
    // The fallback means that a kind is found for any code, so the questions below need no check
    // for a missing one.
    const auto* kind = std::ranges::find(kHealthKinds, code, &HealthKind::code);
    return kind != std::end(kHealthKinds) ? *kind : kOtherKind;
}

// A new node enters the store before it has a record. If the record then can't be allocated, the
// node stays behind empty, and readers of its list must allow for that.
HealthNode* FindOrMakeNode(HealthCode code, TNQ_LOCAL_S& ctx) {
    if (HealthNode* node = ctx.diag.health.Find(code)) return node;
    auto* node = TNQ_New<HealthNode>(MemClass::Diagnostics, ctx);
    if (!TNQ_EXPECT(node)) return nullptr;
    node->code = code;
    ctx.diag.health.Insert(*node);
    return node;
}

// Writes the newest record with the code's name in front, as in "[LSP_ERR]" followed by the text.
void TNQ_RecordTavuHealthLog(const HealthNode& node, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsNotTavuHealthNeedRecordLog(node.code)) return;
    FixedText<56> name;
    name.Append("[%s]", TNQ_GetTavuHealthErrorStr(node.code));
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_HEALTH, "%s%s", name.c_str(),
                TNQ_GetLastTavuHealthExceptionInfo(node, ctx).c_str());
}

}  // namespace

const char* TNQ_GetTavuHealthErrorStr(HealthCode code) { return KindOf(code).name; }
bool TNQ_IsNeedSplitSuppressedNum(HealthCode code) { return KindOf(code).suppressed; }
// This question and the next invert their flags. For ResendWithBfd this one gives true (no log
// afterwards) and the next gives false (it is logged when stored).
bool TNQ_IsNotTavuTimerNeedRecordLog(HealthCode code) { return !KindOf(code).loggedAfterwards; }
bool TNQ_IsNotTavuHealthNeedRecordLog(HealthCode code) { return !KindOf(code).loggedWhenStored; }

// A text that is empty or too long is dropped whole, not cut. The empty case matters to callers
// that form a text for an LSP which no longer exists.
void TNQ_StoreTavuHealthErrorInfo(HealthCode code, std::string_view text, TNQ_LOCAL_S& ctx) {
    if (!TNQ_TAVU_HealthCmdIsOpen(ctx) || text.empty() || text.size() > TNQ_HEALTH_TEXT_SIZE) return;
    HealthNode* node = FindOrMakeNode(code, ctx);
    if (!node) return;
    // A running timer marks the quiet time: the new text is dropped and the newest record counts
    // it. Last() can be used unchecked because the timer is started only after a record is in the
    // list.
    if (node->logTimer) {
        ++node->records.Last()->suppressed;
        return;
    }

    // The record comes first: a timer without one would silence the code and have nothing to count on.
    auto* record = TNQ_New<HealthRecord>(MemClass::Diagnostics, ctx);
    if (!TNQ_EXPECT(record)) return;
    ZOK_GMT_SystimeGet(record->time);
    record->text.Append("%.*s", static_cast<int>(text.size()), text.data());
    node->records.PushBack(*record);
    // The third record makes the size 3, above the limit of 2, so the oldest is taken out and
    // freed. The one just added is at the other end and stays.
    if (node->records.Size() > kRecordsKept) TNQ_Delete(node->records.PopFirst());

    TNQ_StartTavuHealthLogTimer(code, ctx);
    TNQ_RecordTavuHealthLog(*node, ctx);
}

HealthText TNQ_HealthRecordText(HealthCode code, const HealthRecord& record) {
    HealthText text;
    // With three repeats counted, the text ends in " SuppressedNum:3)". Codes that are not
    // suppressed have no count to show, and their text comes out unchanged.
    if (TNQ_IsNeedSplitSuppressedNum(code))
        return text.Append("%s SuppressedNum:%u)", record.text.c_str(), record.suppressed);
    return text.Append("%s", record.text.c_str());
}

HealthText TNQ_GetLastTavuHealthExceptionInfo(const HealthNode& node, TNQ_LOCAL_S& ctx) {
    // Covers the node that was made but got no record: the caller receives an empty text instead
    // of reading through a null pointer.
    if (const HealthRecord* newest = node.records.Last()) return TNQ_HealthRecordText(node.code, *newest);
    TNQ_INFO(ctx, "The health exception list of code %u is empty.", Raw(node.code));
    return {};
}

void TNQ_DestroyTavuHealthExceptionInfo(TNQ_LOCAL_S& ctx) {
    for (HealthNode& node : ctx.diag.health) {
        // The timer goes first, so that none is left to fire for a node whose records are being
        // freed.
        TNQ_StopTavuHealthLogTimer(node.code, ctx);
        while (HealthRecord* record = node.records.PopFirst()) TNQ_Delete(record);
        // The node leaves the container before it is freed, so the container does not keep a
        // pointer to released memory.
        ctx.diag.health.Erase(node);
        TNQ_Delete(&node);
    }
}
