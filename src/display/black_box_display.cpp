// The black-box display: the ring's records of one kind of peer as text pages from the oldest to the
// newest, or the BFD, GFD and tunnel-agent logs that each tunnel keeps, one tunnel to a response.
//
// The ring's cursor is the slot of the next record to show. Slots only grow while the ring fills and are
// then reused in their order, so the walk goes on past the last slot at the first and ends at the newest,
// and never visits more records than the ring holds.
#include "display/display.h"
#include "display/paging.h"
#include "store/tunnel.h"
#include "tnq/memory.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace diag::blackbox;

// All ones stands for "no label condition", because 0 is a value that a client may ask for. The
// filter is set to it before the conditions are read.
constexpr uint32_t kAnyInLabel = 0xFFFFFFFF;

// The client's message type is checked against the enum's ends and then used as a table index, so
// the wire constants and the enum must agree. Only the two ends are checked here.
static_assert(kBfd == Raw(BlackBoxMsgType::Bfd) && kSock == Raw(BlackBoxMsgType::Sock));

// BFD's timers of a session are not kept in its log.
constexpr uint32_t kUnloggedBfdTimer = 0;

}  // namespace

// The client's conditions, decoded. In most fields 0 means that the condition was not given;
// `inLabel` uses `kAnyInLabel` for that. `eventType` is matched against a record's direction, not
// its event. The ring filters do not look at `tnlNameIndex`, which picks one tunnel for the
// displays of the tunnels' own logs.
struct TNQ_BLACKBOX_FILTER_S {
    uint8_t msgType;
    uint8_t eventType;
    Ipv4Addr ingressLsrId;
    uint16_t tunnelId;
    uint16_t lspId;
    uint32_t inLabel;
    uint32_t inIfIndex;
    uint32_t xcIndex;
    uint32_t lspNameIndex;
    uint32_t tnlNameIndex;
    uint8_t ringSelector;
};

using diag::blackbox::TNQ_BLACKBOX_PAGE_S;

namespace {

// Appends to a page's text; what does not fit is cut, and the text stays terminated.
class PageText {
public:
    // Keeps a reference to the page's text, so the page must outlive it. Writing starts at offset
    // 0, so a second PageText on the same page overwrites what the first one wrote.
    explicit PageText(TNQ_BLACKBOX_PAGE_S& page) : text_(page.text) {}

    // The attribute counts the hidden `this` as argument 1, which makes the format 2 and the first
    // variadic argument 3.
    [[gnu::format(printf, 2, 3)]] void Append(const char* format, ...) {
        // One byte is kept for the terminator, so a text whose `used_` has reached size - 1 is
        // full and later calls do nothing.
        if (used_ + 1 >= text_.size()) return;
        va_list arguments;
        va_start(arguments, format);
        const int added = std::vsnprintf(text_.data() + used_, text_.size() - used_, format, arguments);
        va_end(arguments);
        // vsnprintf returns the length it wanted, not the length it wrote, hence the clamp. With a
        // text of 100 bytes and 90 used, a line of 30 characters writes 9 and the terminator;
        // `used_` becomes min(120, 99) = 99, and the next call returns at once. A negative return
        // leaves `used_` as it was.
        if (added > 0) used_ = std::min(used_ + static_cast<size_t>(added), text_.size() - 1);
    }
    bool Empty() const { return used_ == 0; }

private:
    std::array<char, kPageTextSize>& text_;
    size_t used_ = 0;
};

// Fills the page's own time fields, down to whole seconds. It suits a page that shows one record;
// pages with many log lines use AppendTime for each line instead.
void StampPage(TNQ_BLACKBOX_PAGE_S& page, uint64_t timeMs) {
    const ZOK_SYSTIME_S time = ZOK_SystimeFromMs(timeMs);
    page.year = time.year;
    page.month = time.month;
    page.day = time.day;
    page.hour = time.hour;
    page.minute = time.minute;
    page.second = time.second;
}

// Puts the time into the text itself, since one page holds many records of a tunnel's log.
// Milliseconds are padded to three digits, so 45 prints as 045.
void AppendTime(PageText& text, uint64_t timeMs) {
    const ZOK_SYSTIME_S time = ZOK_SystimeFromMs(timeMs);
    text.Append("[%04d-%02d-%02d %02d:%02d:%02d:%03d]: ", time.year, time.month, time.day, time.hour, time.minute,
                time.second, static_cast<int>(time.millisecond));
}

const char* DirectionName(LogDirection direction) { return direction == LogDirection::Sent ? "send" : "recv"; }

// What every line of a tunnel's log shows of the tunnel as it is now.
struct TunnelLogInfo {
    uint32_t stId;
    uint32_t ftId;
    uint32_t xcIndex;
    Ipv4Addr egress;
    Ipv4Addr ingress;
    uint16_t tunnelId;
};

// Says whose log a record comes from. It decides the heading and which fields a line shows, as a
// tunnel's records and an LSP's are printed differently.
enum class LogListKind : uint32_t { Tunnel = 1, Lsp = 2 };
enum LogSubKind : uint32_t { kMainLsp = 0, kBackupLsp = 1, kMainMbbLsp = 4, kBackupMbbLsp = 5 };

// The sub kind matters for an LSP's log only. An unknown one gives an empty string and not null,
// as AppendLog prints the result with %s.
const char* Heading(LogListKind kind, uint32_t subKind) {
    if (kind == LogListKind::Tunnel) return "Bfd For Tunnel:\n";
    switch (subKind) {
        case kMainLsp: return "Bfd For Main Lsp:\n";
        case kBackupLsp: return "Bfd For Backup Lsp:\n";
        case kMainMbbLsp: return "Bfd For Main MBB Lsp:\n";
        case kBackupMbbLsp: return "Bfd For Backup MBB Lsp:\n";
        default: return "";
    }
}

}  // namespace

// ---- Filters: 0 keeps a record, 1 passes it over ----

namespace {

// Unscoped on purpose of use: the filters return it as a plain uint32_t, and WalkRing compares
// that number with `kKeep`.
enum FilterVerdict : uint32_t { kKeep = 0, kSkip = 1 };

// The last step of each filter: `kept` is the outcome of the filter's own conditions, and the
// direction is then checked in the same way for all message types. An `eventType` of 0 lets both
// directions through.
FilterVerdict Verdict(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record, bool kept) {
    if (!kept) return kSkip;
    if (filter.eventType != 0 && Raw(record.key.direction) != filter.eventType) return kSkip;
    return kKeep;
}

bool OfType(const TNQ_BLACKBOX_RECORD_S& record, BlackBoxMsgType type) { return record.key.msgType == type; }

// The ingress address switches the whole comparison on. With an ingress of 0 the tunnel ID is
// ignored, so a filter of tunnel ID 7 alone keeps the records of all tunnels; with an ingress
// given, the tunnel ID must match too, even if it is 0.
bool SameTunnel(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_KEY_S& key) {
    return filter.ingressLsrId == 0 || (key.ingressLsrId == filter.ingressLsrId && key.tunnelId == filter.tunnelId);
}

}  // namespace

// Stricter than SameTunnel: once an ingress is given, the LSP ID must match as well. A filter with
// an ingress and tunnel ID 7 but no LSP ID therefore keeps only records whose LSP ID is 0.
uint32_t TNQ_BfdEventFilter(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record) {
    const TNQ_BLACKBOX_KEY_S& key = record.key;
    const bool kept = OfType(record, BlackBoxMsgType::Bfd) &&
                      (filter.ingressLsrId == 0 || (key.ingressLsrId == filter.ingressLsrId &&
                                                    key.tunnelId == filter.tunnelId && key.lspId == filter.lspId));
    return Verdict(filter, record, kept);
}

// Label and interface index are compared as a pair, and only if a label was given. An interface
// index alone has no effect, and a label alone matches records whose interface index is 0.
uint32_t TNQ_GfdEventFilter(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record) {
    const TNQ_BLACKBOX_KEY_S& key = record.key;
    const bool kept =
        OfType(record, BlackBoxMsgType::Gfd) &&
        (filter.inLabel == kAnyInLabel || (key.inLabel == filter.inLabel && key.inIfIndex == filter.inIfIndex));
    return Verdict(filter, record, kept);
}

uint32_t TNQ_TnlmEventFilter(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record) {
    return Verdict(filter, record, OfType(record, BlackBoxMsgType::Tnlm) && SameTunnel(filter, record.key));
}

// Tunnel, cross-connect index and label are independent here, and those given must all match.
// Unlike the GFD filter, the label is compared without the interface index.
uint32_t TNQ_FesEventFilter(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record) {
    const TNQ_BLACKBOX_KEY_S& key = record.key;
    const bool kept = OfType(record, BlackBoxMsgType::Fes) && SameTunnel(filter, key) &&
                      (filter.xcIndex == 0 || key.xcIndex == filter.xcIndex) &&
                      (filter.inLabel == kAnyInLabel || key.inLabel == filter.inLabel);
    return Verdict(filter, record, kept);
}

// The LSP name index narrows the result further and does not replace the tunnel condition: if both
// are given, a record must match both.
uint32_t TNQ_OamEventFilter(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record) {
    const TNQ_BLACKBOX_KEY_S& key = record.key;
    const bool kept = OfType(record, BlackBoxMsgType::Oam) && SameTunnel(filter, key) &&
                      (filter.lspNameIndex == 0 || key.lspNameIndex == filter.lspNameIndex);
    return Verdict(filter, record, kept);
}

// Only the type and the direction count; other conditions in the filter are ignored for these
// records.
uint32_t TNQ_SockEventFilter(const TNQ_BLACKBOX_FILTER_S& filter, const TNQ_BLACKBOX_RECORD_S& record) {
    return Verdict(filter, record, OfType(record, BlackBoxMsgType::Sock));
}

// ---- Ring pages ----

Result TNQ_FillBlackBoxInfo(const TNQ_BLACKBOX_RECORD_S& record, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // The page belongs to this function until the delete below, which runs whether or not the
    // record could be added.
    auto* page = TNQ_New<TNQ_BLACKBOX_PAGE_S>(MemClass::Diagnostics, ctx);
    if (!page) {
        TNQ_ERROR(ctx, "[BFD]<ERR>: Malloc bfd blackbox memory failed.");
        return TNQ_ERR;
    }
    page->msgType = Raw(record.key.msgType);
    StampPage(*page, record.timeMs);
    // The record's text is produced only now, by Make(); the string it returns lives until the end
    // of this statement, long enough for Append to copy it. It goes through "%s" so that a percent
    // sign in it is not taken as a format.
    PageText(*page).Append("%s", record.text.Make().c_str());
    const ZOK_RESULT added = QOB_AddRec(response, *page, CLASSID_DIMDYN_TETNQBLACKBOX);
    TNQ_Delete(page);
    // The caller sees the same TNQ_ERR for a failed allocation and for a page that was not added,
    // so WalkRing handles both alike.
    if (added != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec failed, return code is: 0x%x", added);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

namespace {

using EventFilter = uint32_t (*)(const TNQ_BLACKBOX_FILTER_S&, const TNQ_BLACKBOX_RECORD_S&);
using RingFill = Result (*)(const TNQ_BLACKBOX_RECORD_S&, QOB_RESPONSE_S&, TNQ_LOCAL_S&);

// One row for each message type, found by using the type as the index. WalkRing calls both
// functions without a null check, and row 0 has none, so the type must be range-checked first. A
// new message type needs its row at the matching position.
struct BlackBoxRow {
    uint32_t zero;
    EventFilter filter;
    RingFill fill;
};

// By message type.
constexpr BlackBoxRow g_astTnqBlacBoxTable[] = {
    {0, nullptr, nullptr},
    {0, TNQ_BfdEventFilter, TNQ_FillBlackBoxInfo},
    {0, TNQ_GfdEventFilter, TNQ_FillBlackBoxInfo},
    {0, TNQ_TnlmEventFilter, TNQ_FillBlackBoxInfo},
    {0, TNQ_FesEventFilter, TNQ_FillBlackBoxInfo},
    {0, TNQ_OamEventFilter, TNQ_FillBlackBoxInfo},
    {0, TNQ_SockEventFilter, TNQ_FillBlackBoxInfo},
};

// The oldest record: the one after the newest once the ring is full.
const TNQ_BLACKBOX_RECORD_S* OldestRecord(const TNQ_BLACKBOX_RING_S& ring) {
    // Until the ring is full nothing has been reused, and the lowest slot is the oldest. In a full
    // ring with slots 2 to 5 and the cursor at 3, the oldest is 4; with the cursor at 5 nothing
    // follows, and the oldest is the first slot, 2.
    if (ring.records.Size() < ring.Capacity()) return ring.records.First();
    if (const TNQ_BLACKBOX_RECORD_S* after = ring.records.FindNext(ring.cursor)) return after;
    return ring.records.First();
}

// Shows up to `queryNum` kept records. Only the returns through TNQ_LeaveNextPage hand the client
// a slot to go on from; a plain TNQ_OK leaves none. For slots 2 to 5 with the newest at 3 and a
// query number of 2, the first response shows 4 and 5 and leaves 2, and the second shows 2 and 3
// and ends.
Result WalkRing(const YAX_MSG_S& request, uint32_t queryNum, const TNQ_BLACKBOX_FILTER_S& filter,
                QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_BLACKBOX_RING_S& ring = ctx.diag.blackBox;
    be32 cursor{0};
    Result result = TNQ_OK;
    const TNQ_BLACKBOX_RECORD_S* record = nullptr;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable: return TNQ_OK;
        case PageStart::Failed: return result;
        case PageStart::First: record = OldestRecord(ring); break;
        case PageStart::Cursor:
            // The slot may no longer exist, for example if the ring was emptied and began to fill
            // again between two requests. The walk then takes the next higher slot, or the first
            // if there is none: a cursor of 40 in a ring of slots 2 to 10 starts at 2.
            record = ring.records.FindOrNext(cursor);
            if (!record) record = ring.records.First();
            break;
    }
    // No bounds check here: TNQ_DisplayBlackBoxRecord has refused types outside the table's usable
    // rows.
    const BlackBoxRow& row = g_astTnqBlacBoxTable[filter.msgType];
    uint32_t count = 0;
    // `visited` starts at 1 to include the record in hand, and counts records that the filter
    // passes over too. It bounds the walk even if no record bears the ring's cursor slot.
    for (size_t visited = 1; record; ++visited) {
        // Only kept records count towards the query number, so one response may pass over many
        // records, up to the whole ring, to find its pages.
        if (row.filter(filter, *record) == kKeep) {
            if (const Result filled = row.fill(*record, response, ctx); filled != TNQ_OK) {
                TNQ_ERROR(ctx, "add record failed");
                // A response holds fewer pages than a large query number asks for: the next one begins with the
                // page that did not fit, which would otherwise never be shown.
                if (count != 0) return TNQ_LeaveNextPage(response, be32{record->slot}, ctx);
                // Nothing was added, so leaving this slot as the cursor would bring the client
                // back to the same record with no progress; the error is returned instead.
                return filled;
            }
            ++count;
        }
        // Must come before the query number is checked: a response that is filled exactly by the
        // newest record then ends the display, where the check below would wrap round and start
        // again at the oldest.
        if (record->slot == ring.cursor || visited >= ring.records.Size()) return TNQ_OK;
        const TNQ_BLACKBOX_RECORD_S* next = ring.records.Next(*record);
        if (!next) next = ring.records.First();
        // The cursor is the next record in the ring, whether or not the filter will keep it, so
        // the response that follows may turn out empty.
        if (count >= queryNum) return TNQ_LeaveNextPage(response, be32{next->slot}, ctx);
        record = next;
    }
    // Reached only with an empty ring, as inside the loop the next record falls back to the first
    // one.
    return TNQ_OK;
}

}  // namespace

// ---- The logs of BFD and GFD ----

void TNQ_FillBfdBoxInfo(PageText& text, const TNQ_LOG_BFD_INFO_S& record, LogListKind kind, const TunnelLogInfo& tunnel,
                        TNQ_LOCAL_S&) {
    // Each record becomes one line of the page, built by several Append calls; only the last of
    // them writes the newline.
    AppendTime(text, record.timeMs);
    const char* type = record.msgType == 2   ? "add"
                       : record.msgType == 3 ? "delete"
                       : record.msgType == 8 ? "batch_update"
                                             : "other";
    text.Append("msgType:%s, ", type);
    text.Append("msgDirect:%s, ", DirectionName(record.direction));
    // The two timers that the log lacks still have their place in the line and print as 0, so the
    // order of the fields does not change.
    text.Append("tx:%u,rx:%u,mult:%u,mode:%u,timer:%u,wtrIntvl:%u,exp:%u,pst:%u,sessType:0x%x, ", record.tx, record.rx,
                record.mult, record.mode, kUnloggedBfdTimer, kUnloggedBfdTimer, record.exp, record.pst,
                record.sessType);
    // A tunnel's record prints the addresses that were logged with it and ends the line here. An
    // LSP's line goes on below with its own set of fields.
    if (kind == LogListKind::Tunnel) {
        text.Append(
            "retCode:%u,stId:%u,ftId:%u,prtlType:%u,dstAddr:0x%08x,maskLen:%u,vrId:%u,hdl:%u,revBsid:%u,srcAddr:0x%08x\n",
            record.retCode, record.stId, record.ftId, record.prtlType, record.dstAddr, record.maskLen, record.vrId,
            record.reserved, record.revBsid, record.srcAddr);
        return;
    }
    text.Append("retCode:%u,stId:%u,ftId:%u,prtlType:%u,vrId:%u,xcId:%u,primaryFlag:%u,resvBsid:%u ", record.retCode,
                record.stId, record.ftId, record.prtlType, record.vrId, record.xcId, record.primaryFlag,
                record.revBsid);
    // The addresses and the tunnel ID come from the tunnel's present key, not from the record.
    // `primaryFlag` appears twice in an LSP's line: the first is the record's own, this second one
    // is the flag that was received.
    text.Append(
        "rcvXcId:%u,dstAddr:0x%08x,srcAddr:0x%08x,prtlTnlId:%u,lspId:%u,extTnlId:%u,primaryFlag:%u,xcType:%u,"
        "nextHop:0x%08x,outIndex:%u\n",
        record.rcvXcId, tunnel.egress, tunnel.ingress, tunnel.tunnelId, record.lspId, record.extTnlId,
        record.receivedPrimaryFlag, record.xcType, record.nextHop, record.outIndex);
}

void TNQ_FillGfdBoxInfo(PageText& text, const TNQ_LOG_GFD_INFO_S& record, LogListKind kind, const TunnelLogInfo& tunnel,
                        TNQ_LOCAL_S&) {
    AppendTime(text, record.timeMs);
    const char* type = record.msgType == 2   ? "sub"
                       : record.msgType == 3 ? "unsub"
                       : record.msgType == 4 ? "notify"
                                             : "other";
    text.Append("msgType:%s, ", type);
    text.Append("msgDirect:%s, ", DirectionName(record.direction));
    // A record in the tunnel's own log shows a cross-connect index of 0; only an LSP's record
    // prints the one it holds.
    const uint32_t xcIndex = kind == LogListKind::Tunnel ? 0 : record.xcId;
    // A sent message shows identifiers only. Return code and states are printed for received ones.
    // The tunnel and FTN identifiers are the tunnel's present ones in each case.
    if (record.direction == LogDirection::Sent) {
        text.Append("stId:%u,ftId:%u,XcIndex:0x%x\n", tunnel.stId, tunnel.ftId, xcIndex);
    } else if (kind == LogListKind::Tunnel) {
        text.Append("stId:%u,ftId:%u,XcIndex:0x%x,retCode:%u,state:%u,substate:0x%x\n", tunnel.stId, tunnel.ftId,
                    xcIndex, record.retCode, record.state, record.subState);
    } else {
        text.Append("stId:%u,ftId:%u,XcIndex:0x%x,retCode:%u,state:%u,subState:0x%x\n", tunnel.stId, tunnel.ftId,
                    xcIndex, record.retCode, record.state, record.subState);
    }
}

// Shared by the BFD and GFD logs, whose record types differ but whose fill functions take the same
// arguments. An empty log writes nothing, not even its heading, so a page stays empty exactly when
// all the tunnel's logs of that kind are; the caller relies on this to leave the page out.
template <class Log, class Fill>
void AppendLog(PageText& text, const Log& log, LogListKind kind, uint32_t subKind, const TunnelLogInfo& tunnel,
               Fill fill, TNQ_LOCAL_S& ctx) {
    if (log.Empty()) return;
    text.Append("%s", Heading(kind, subKind));
    for (const auto& record : log) fill(text, record, kind, tunnel, ctx);
}

// The three logs share one page text in this order. If the tunnel's log fills the page, the LSPs'
// lines are what gets cut.
void TNQ_FillBfdBlackBoxInfo(PageText& text, const TNQ_TUNNEL_CB_S& tunnel, const TunnelLogInfo& info,
                             TNQ_LOCAL_S& ctx) {
    AppendLog(text, tunnel.TnlBfdLogList, LogListKind::Tunnel, 0, info, TNQ_FillBfdBoxInfo, ctx);
    AppendLog(text, tunnel.PriLspBfdLogList, LogListKind::Lsp, kMainLsp, info, TNQ_FillBfdBoxInfo, ctx);
    AppendLog(text, tunnel.SecLspBfdLogList, LogListKind::Lsp, kBackupLsp, info, TNQ_FillBfdBoxInfo, ctx);
}

void TNQ_FillGfdBlackBoxInfo(PageText& text, const TNQ_TUNNEL_CB_S& tunnel, const TunnelLogInfo& info,
                             TNQ_LOCAL_S& ctx) {
    AppendLog(text, tunnel.TnlGfdLogList, LogListKind::Tunnel, 0, info, TNQ_FillGfdBoxInfo, ctx);
    AppendLog(text, tunnel.PriLspGfdLogList, LogListKind::Lsp, kMainLsp, info, TNQ_FillGfdBoxInfo, ctx);
    AppendLog(text, tunnel.SecLspGfdLogList, LogListKind::Lsp, kBackupLsp, info, TNQ_FillGfdBoxInfo, ctx);
}

namespace {

using LogFill = void (*)(PageText&, const TNQ_TUNNEL_CB_S&, const TunnelLogInfo&, TNQ_LOCAL_S&);

// Searched by `kind` and not indexed, so the order of the rows carries no meaning and a type
// without a row is simply not found.
struct LogFillRow {
    uint32_t kind;
    LogFill fill;
};

constexpr LogFillRow g_astTnqBlackBoxFillMapFun[] = {
    {0, nullptr},
    {Raw(BlackBoxMsgType::Bfd), TNQ_FillBfdBlackBoxInfo},
    {Raw(BlackBoxMsgType::Gfd), TNQ_FillGfdBlackBoxInfo},
};

}  // namespace

// An unknown tunnel or a type without a fill function is logged and answered with TNQ_OK and no
// record; only a failed allocation or a failed add is returned as an error.
Result TNQ_FillBfdGfdOneTnlBlackBoxInfo(uint8_t msgType, uint32_t stId, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(stId, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "[BLACKBOX]<ERROR>: Get tunnel cb failed, tnlNameIndex:%u", stId);
        return TNQ_OK;
    }
    const LogFillRow* row = std::ranges::find(g_astTnqBlackBoxFillMapFun, uint32_t{msgType}, &LogFillRow::kind);
    // Both tests are needed: a type that is not in the table gives the end, while type 0 finds the
    // first row, whose function is null.
    if (row == std::end(g_astTnqBlackBoxFillMapFun) || !row->fill) {
        TNQ_ERROR(ctx, "[BLACKBOX]<ERROR>: Get blackbox fill function failed");
        return TNQ_OK;
    }
    auto* page = TNQ_New<TNQ_BLACKBOX_PAGE_S>(MemClass::Diagnostics, ctx);
    if (!page) {
        TNQ_ERROR(ctx, "[BFD]<ERR>: Malloc bfd blackbox memory failed.");
        return TNQ_ERR;
    }
    // The key's `extTunnelId` serves as the ingress address in the lines of the LSP logs.
    const Ipv4Session ends = tunnel->TunnelKey.Ipv4();
    const TunnelLogInfo info{stId, tunnel->FTunnelId, 0, ends.egress, ends.extTunnelId, tunnel->TunnelKey.tunnelId};
    PageText text(*page);
    row->fill(text, *tunnel, info, ctx);
    Result result = TNQ_OK;
    if (!text.Empty()) {
        // This page is identified by its tunnel. Its own time fields are not stamped, because each
        // line begins with the time of its record.
        page->tnlNameIndex = stId;
        if (const ZOK_RESULT added = QOB_AddRec(response, *page, CLASSID_DIMDYN_TETNQBLACKBOX); added != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_AddRec failed, return code is: 0x%x", added);
            // The error is kept, not returned at once, so that the page is still freed below.
            result = static_cast<Result>(added);
        }
    }
    TNQ_Delete(page);
    return result;
}

// ---- The tunnel agent's log ----

Result TNQ_FillTnlmOneTnlBlackBoxInfo(uint32_t stId, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(stId, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "[BLACKBOX]<ERROR>: Get tunnel cb failed, tnlNameIndex:%u", stId);
        return TNQ_OK;
    }
    // Checked before the allocation, so a tunnel without a log costs no page and adds no record.
    if (tunnel->TnlmLogList.Empty()) return TNQ_OK;
    auto* page = TNQ_New<TNQ_BLACKBOX_PAGE_S>(MemClass::Diagnostics, ctx);
    if (!page) {
        TNQ_ERROR(ctx, "[BLACKBOX]<ERROR>: Malloc tnlm blackbox memory failed.");
        return TNQ_ERR;
    }
    // Here each log record gets a page of its own, unlike the BFD and GFD logs. One allocation
    // serves them all and is cleared in each round, so nothing of a longer earlier text remains
    // behind a shorter one.
    for (const TNQ_LOG_TNLM_INFO_S& record : tunnel->TnlmLogList) {
        *page = {};
        StampPage(*page, record.timeMs);
        PageText(*page).Append("Tunnel id:%u,OperState:%u,CrcState:%u,tnlIfState:%u,ColorEnable:%u,Color:%u\n",
                               tunnel->TunnelKey.tunnelId, record.operState, record.crcState, record.ifState,
                               record.colorEnable, record.color);
        // A failed add is logged only: the loop goes on with the next record, and the function
        // still returns TNQ_OK.
        if (const ZOK_RESULT added = QOB_AddRec(response, *page, CLASSID_DIMDYN_TETNQBLACKBOX); added != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_AddRec failed, return code is: 0x%x", added);
        }
    }
    TNQ_Delete(page);
    return TNQ_OK;
}

namespace {

// One tunnel a response, in the order of their name indexes; the cursor is the last one shown. Every
// response that shows a tunnel has more, so the last is empty.
template <class ShowOne>
Result ShowNextTunnel(const YAX_MSG_S& request, QOB_RESPONSE_S& response, ShowOne show, TNQ_LOCAL_S& ctx) {
    be32 cursor{0};
    Result result = TNQ_OK;
    const PageStart start = TNQ_ReadDisplayCursor(request, cursor, result, ctx);
    if (start == PageStart::Unreadable || start == PageStart::Failed) return TNQ_OK;
    // Looks strictly after the cursor, since that tunnel has been shown, and needs no tunnel to
    // exist at the cursor itself. With tunnels 3 and 7, a cursor of 3 gives 7, and a cursor of 7
    // gives none and ends the display. WalkRing's cursor works the other way: it names the record
    // still to be shown.
    const TNQ_TUNNEL_CB_S* tunnel = ctx.tunnels.byStId.FindNext(cursor);
    if (!tunnel) {
        TNQ_INFO(ctx, "[BLACKBOX]<INFO>: Get tunnel cb null, StId=%u", cursor.value());
        return TNQ_OK;
    }
    const uint32_t stId = tunnel->StId;
    TNQ_INFO(ctx, "[BLACKBOX]<INFO>: Get tunnel cb ok, StId=%u", stId);
    // What `show` achieved does not matter here: a tunnel with empty logs, or one whose page
    // failed, still moves the cursor on, so it cannot hold up the tunnels after it.
    show(stId);
    if (const ZOK_RESULT added = QOB_AddOptionData(response, be32{stId}); added != ZOK_OK) {
        TNQ_ERROR(ctx, "[BLACKBOX]<ERROR>: QOB_AddOptionData return fail, uiRet = 0x%08x", added);
        return static_cast<Result>(added);
    }
    // Set only once the cursor is in the response, so the client is not told to ask again without
    // a new place to start from.
    if (const ZOK_RESULT set = QOB_SetRetCode(response, 0, QOB_RET_MORE); set != ZOK_OK) {
        TNQ_ERROR(ctx, "BLACKBOX]<ERROR>: QOB_SetRetCode failed, return code is: 0x%x\n", set);
        return static_cast<Result>(set);
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_FillBfdGfdAllTnlBlackBoxInfo(uint8_t msgType, const YAX_MSG_S& request, QOB_RESPONSE_S& response,
                                        TNQ_LOCAL_S& ctx) {
    // The lambda drops the one-tunnel result, so an error with one tunnel does not end the walk
    // over the others.
    const auto show = [&](uint32_t stId) { TNQ_FillBfdGfdOneTnlBlackBoxInfo(msgType, stId, response, ctx); };
    return ShowNextTunnel(request, response, show, ctx);
}

Result TNQ_FillTnlmAllTnlBlackBoxInfo(const YAX_MSG_S& request, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const auto show = [&](uint32_t stId) { TNQ_FillTnlmOneTnlBlackBoxInfo(stId, response, ctx); };
    return ShowNextTunnel(request, response, show, ctx);
}

// A name index of 0 means all tunnels. A single tunnel is answered in one response, with neither a
// cursor nor a return code asking for more.
Result TNQ_DisplayBfdGfdBlackBoxInfo(uint8_t msgType, const YAX_MSG_S& request, const TNQ_BLACKBOX_FILTER_S& filter,
                                     QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (filter.tnlNameIndex != 0) return TNQ_FillBfdGfdOneTnlBlackBoxInfo(msgType, filter.tnlNameIndex, response, ctx);
    return TNQ_FillBfdGfdAllTnlBlackBoxInfo(msgType, request, response, ctx);
}

Result TNQ_DisplayTnlmBlackBoxInfo(const YAX_MSG_S& request, const TNQ_BLACKBOX_FILTER_S& filter,
                                   QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (filter.tnlNameIndex != 0) return TNQ_FillTnlmOneTnlBlackBoxInfo(filter.tnlNameIndex, response, ctx);
    return TNQ_FillTnlmAllTnlBlackBoxInfo(request, response, ctx);
}

// Chooses the source of the display. BFD and GFD read the tunnels' own logs unless the client
// selected the ring, the tunnel agent's type reads the tunnels' logs whatever the selector says,
// and the other types walk the ring.
Result TNQ_DisplayBlackBoxRecord(QOB_RESPONSE_S& response, const YAX_MSG_S& request, uint32_t queryNum,
                                 const TNQ_BLACKBOX_FILTER_S& filter, TNQ_LOCAL_S& ctx) {
    if (QOB_GetOptionSize(request) == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed.");
        return TNQ_OK;
    }
    const auto type = static_cast<BlackBoxMsgType>(filter.msgType);
    // WalkRing indexes its table with this number and calls what it finds, so the check must stay
    // ahead of it. An invalid type gets an empty answer with TNQ_OK, not an error.
    if (filter.msgType < Raw(BlackBoxMsgType::Bfd) || filter.msgType > Raw(BlackBoxMsgType::Sock)) {
        TNQ_ERROR(ctx, "invalid msgtype.");
        return TNQ_OK;
    }
    if ((type == BlackBoxMsgType::Bfd || type == BlackBoxMsgType::Gfd) && filter.ringSelector != kShowRing) {
        return TNQ_DisplayBfdGfdBlackBoxInfo(filter.msgType, request, filter, response, ctx);
    }
    if (type == BlackBoxMsgType::Tnlm) return TNQ_DisplayTnlmBlackBoxInfo(request, filter, response, ctx);
    return WalkRing(request, queryNum, filter, response, ctx);
}

// ---- Conditions ----

void TNQ_SmpSetValue(TNQ_BLACKBOX_FILTER_S& filter, const QOB_FIELD_COND_S& condition) {
    // Narrower fields keep only the low bits of the number: a tunnel ID of 65543 is stored as 7.
    // If a field is given twice, the later condition replaces the earlier one.
    const uint32_t value = condition.Number();
    switch (condition.fieldId) {
        case kMsgType: filter.msgType = static_cast<uint8_t>(value); break;
        case kEventType: filter.eventType = static_cast<uint8_t>(value); break;
        case kIngressLsrId: filter.ingressLsrId = value; break;
        case kTunnelId: filter.tunnelId = static_cast<uint16_t>(value); break;
        case kLspId: filter.lspId = static_cast<uint16_t>(value); break;
        case kInLabel: filter.inLabel = value; break;
        case kInIfIndex: filter.inIfIndex = value; break;
        case kXcIndex: filter.xcIndex = value; break;
        case kLspNameIndex: filter.lspNameIndex = value; break;
        case kTnlNameIndex: filter.tnlNameIndex = value; break;
        case kRingSelector: filter.ringSelector = static_cast<uint8_t>(value); break;
        // Unknown fields are ignored, so they do not make the query fail.
        default: break;
    }
}

Result TNQ_SmpAdpDamBlackBoxQuery(TNQ_BLACKBOX_FILTER_S& filter, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    return TNQ_ReadPlainDisplayConds(
        atom, [&](const QOB_FIELD_COND_S& condition) { TNQ_SmpSetValue(filter, condition); }, ctx);
}

// A query number of 0 is refused as the common check refuses it: it would show nothing and ask again at
// the same record for ever.
Result TNQ_ProcQueryTnqBlackBox(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_BLACKBOX_FILTER_S filter{};
    // Has to stand between the zeroing and the reading of the conditions: earlier it would be
    // wiped, later it would replace the client's label. Left at 0, it would keep only records of
    // label 0.
    filter.inLabel = kAnyInLabel;
    if (TNQ_SmpAdpDamBlackBoxQuery(filter, atom, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum failed, uiRet = %d, uiQueryNum = %d", result, queryNum);
        return TNQ_ERR;
    }
    // Told apart from an unreadable number by its own result, TNQ_ERR_FAILED.
    if (queryNum == 0) {
        TNQ_ERROR(ctx, "query num 0");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx,
             "Tnq blackbox filter: msgType:%u, eventType:%u, inLabel:%u, xcIndex:%u, inIfIndex:%u, "
             "ingressLsrId:0x%08x,tunnelId:%u, lspId:%u, lspNameIndex:%u, tnlNameIndex:%u",
             filter.msgType, filter.eventType, filter.inLabel, filter.xcIndex, filter.inIfIndex, filter.ingressLsrId,
             filter.tunnelId, filter.lspId, filter.lspNameIndex, filter.tnlNameIndex);
    return TNQ_DisplayBlackBoxRecord(response, request, queryNum, filter, ctx);
}
