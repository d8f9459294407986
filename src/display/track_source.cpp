// Drop-source tracking. On the node whose engine drops labelled packets an operator's action starts a tracking:
// a pass writes what this node knows of the LSP that owns the label to the diagnostic log and sends the key to
// RSVP, which carries it upstream, and 30 seconds later a second pass does it all once more. Upstream, RSVP's
// notify runs one pass over the LSP that sends the label, which also writes a "Packet loss" event.
//
// Nothing of a tracking is backed up: a demotion, the end of work and the tear-down drop it.
#include "display/track_source.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "client/decode.h"
#include "client/encode.h"
#include "client/send.h"
#include "frame/timers.h"
#include "store/in_segment.h"
#include "store/tools.h"
#include "store/tunnel.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kTrackSourceOper = NotifyOper(TLV_TNQI_TRACK_SOURCE);
// This is also how long one tracking shuts out the next action, as its record is kept until the
// second pass has run.
constexpr uint32_t kSecondPassMs = 30'000;
constexpr uint32_t kDiagLogId = 0x9731012;
constexpr uint32_t kEventLogId = 0x9731011;
// A notify is one header and one TLV with a fixed value. The assertion below fails the build if a
// change to one of the structures alters the length on the wire.
constexpr size_t kNotifyLength = sizeof(TNQI_MSG_HEADER_S) + sizeof(TlvHeader) + sizeof(tnqi::TrackSource);
static_assert(kNotifyLength == 80);

// Texts are built in pieces; a piece goes in only while the whole stays well inside the log's 3000 bytes.
constexpr size_t kTextRoom = 3000;
// The margin counts against the room: text and piece together may reach 2899 characters, since
// 2899 + 100 is the last sum under 3000.
constexpr size_t kTextMargin = 100;

enum class TrackDirection : uint8_t { Downstream = 0, Upstream = 1 };

// The text of one diagnostic-log entry.
class TrackText {
public:
    // Adds the piece if it fits; false once it does not.
    [[gnu::format(printf, 2, 3)]] bool Add(const char* format, ...) {
        // The piece takes 3000 bytes of stack on top of the 3000 in the TrackText itself. The
        // printing functions hold a text while they call others that build their own, so deeper
        // nesting costs stack quickly.
        char piece[kTextRoom];
        va_list arguments;
        va_start(arguments, format);
        const int length = vsnprintf(piece, sizeof(piece), format, arguments);
        va_end(arguments);
        if (length < 0) return false;
        // vsnprintf returns the length the whole text would have had, which may exceed the buffer.
        // The cut to 2999 keeps the copy inside it, and the next test then refuses such a piece,
        // so a truncated one is not added.
        const size_t size = std::min<size_t>(length, sizeof(piece) - 1);
        // A refused piece leaves the text as it was, and a shorter one may still go in later. Most
        // callers ignore the result and simply lose the piece.
        if (size + length_ + kTextMargin >= kTextRoom) return false;
        std::memcpy(&text_[length_], piece, size);
        length_ += size;
        text_[length_] = '\0';
        return true;
    }

    bool Empty() const { return length_ == 0; }
    const char* c_str() const { return text_; }

    void WriteToDiagLog(const TNQ_TRACK_SOURCE_INFO_S& record, const TNQ_LOCAL_S& ctx) const {
        // The label and interface go in as arguments of their own beside the text, so the record
        // must have its track key before anything is written.
        DRU_DiagLog(ctx.self.TnqCid, kDiagLogId, "%s%u%u%s", "TNQ", record.track.Inlabel, record.track.InIfindex,
                    text_);
    }

private:
    char text_[kTextRoom] = {};
    size_t length_ = 0;
};

// TNQ_StartTrackSource refuses these three label values before any pass, so neither the log nor
// RSVP sees a tracking for them.
bool IsTrackKey(uint32_t label) { return label != 0 && label != 3 && label != TNQ_INVALID_LABEL; }

// The LSP's own type is tested, not the type of its key. The printing below has a format for these
// two types and no other.
bool IsPrintedType(const TNQ_LSP_CB_S& lsp) {
    return lsp.LspType == TNQ_LSP_TYPE_P2P || lsp.LspType == TNQ_LSP_TYPE_P2MP;
}

// Visits the LSPs of the IPv4 key tree, the one that the walks of a tracking visit, that own one of the segments
// of a label, each once and in the tree's order: those that a walk over the whole tree would come to, for as long
// as `visit` says true. A label has few segments, so each step walks them again for the least key after the last.
template <class SegmentsByLabel, class LabelOf, class Visit>
void ForEachLspOfLabel(const SegmentsByLabel& segments, uint32_t label, LabelOf labelOf, Visit visit) {
    // A copy of the key and not a pointer: it marks how far the walk has come without relying on
    // the LSP that was visited.
    std::optional<TNQ_LSP_KEY_S> last;
    for (;;) {
        const TNQ_LSP_CB_S* next = nullptr;
        // The walk starts at the label's first segment and stops at the first one of another
        // label, so it relies on the segments being ordered by label and then index.
        for (const auto& segment : segments.From(LabelThenIndex(label, 0))) {
            if (labelOf(segment) != label) break;
            const TNQ_LSP_CB_S* lsp = segment.lsp;
            // Skipping keys up to the last one removes both the LSPs already visited and repeated
            // owners. If the label's segments belong to LSPs C, A and C, the steps visit A, then
            // C, and the third finds nothing and returns.
            if (lsp->key.IsIpv6() || (last && TNQ_CompareLspKey(lsp->key, *last) <= 0)) continue;
            if (!next || TNQ_CompareLspKey(lsp->key, next->key) < 0) next = lsp;
        }
        if (!next) return;
        last = next->key;
        // The visitor decides whether to go on: the upstream pass answers true each time and sees
        // all LSPs, the downstream pass answers false after the first one it prints.
        if (!visit(*next)) return;
    }
}

// Expands to six printf arguments, one for each %02x of an address, and evaluates its argument six
// times.
#define TNQ_MAC_ARGS(mac) (mac)[0], (mac)[1], (mac)[2], (mac)[3], (mac)[4], (mac)[5]

// ---- Printing one LSP ----

void TNQ_PrintInSegmentCbInfoByLspCb(const TNQ_LSP_CB_S& lsp, const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TrackText text;
    // Segments are listed until the text is full. The INFO line comes after the piece is accepted,
    // so the two logs show the same segments.
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (!text.Add("Record Insegmet info [Label=%u][InIfIndex=%u][PrevHopAddr=0x%x][LabelState=%u].",
                      inSeg.key.InLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr, inSeg.LabelState)) {
            break;
        }
        TNQ_INFO(ctx,
                 "[TRACK SOURCE]TNQ print track source info success.Record Insegmet info [uiLabel=%u][uiInIfIndex=%u]"
                 "[stPrevHopAddr=0x%x][ucLabelState=%u].",
                 inSeg.key.InLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr, inSeg.LabelState);
    }
    // A placeholder is written so that an LSP without in-segments still gets its entry, and the
    // entries of one LSP stay three in number.
    if (text.Empty()) {
        text.Add("[InSegmentCb = NULL].");
        TNQ_INFO(ctx, "[InSegmentCb = NULL].");
    }
    text.WriteToDiagLog(record, ctx);
}

void TNQ_RecordFindLspFtid(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TRACK SOURCE]Record lsp info,LspType = %u", lsp.LspType);
    // Without a tunnel the record keeps the FTunnelId it had.
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) record.FTunnelId = tunnel->FTunnelId;
    record.VrId = ctx.self.VrIndex;
}

void TNQ_PrintTrackSrcFlowCtrlInfo(const TNQ_TRACK_SOURCE_INFO_S& record, TrackText& text) {
    // The two halves hold what TNQ_RecordFesFlowCtrl noted while this record was in place; a half
    // that no report reached prints as it was initialised.
    const TrackFlowCtrl& on = record.flowCtrlOn;
    const TrackFlowCtrl& off = record.flowCtrlOff;
    text.Add(
        "Record Flow info [FlowCtrlFesPid=%u][FlowCtrlBeginTime=%u][FlowCtrlTotalTimes=%u]"
        "[FlowCtrlSysTime=%u:%u:%u:%u:%u:%u:%u][NoFlowCtrlFesPid=%u][NoFlowCtrlBeginTime=%u]"
        "[NoFlowCtrlTotalTimes=%u][NoFlowCtrlSysTime=%u:%u:%u:%u:%u:%u:%u].",
        on.pid, on.beginSeconds, on.totalSeconds, on.time.year, on.time.month, on.time.day, on.time.hour,
        on.time.minute, on.time.second, on.time.millisecond, off.pid, off.beginSeconds, off.totalSeconds, off.time.year,
        off.time.month, off.time.day, off.time.hour, off.time.minute, off.time.second, off.time.millisecond);
}

void TNQ_PrintLspInfoByLspCbP2P(const TNQ_LSP_CB_S& lsp, TrackText& text) {
    const Ipv4LspId ids = lsp.key.Ipv4();
    text.Add(
        "Record Lsp info [LspType=%u][LspXcIndex=%u][EgressAddr=0x%x][LspID=%u][TunnelID=%u]"
        "[TunnelExtId=0x%x][SenderAddr=0x%x][RsvpXcIndex=%u][lspCbCreateTime=%u].",
        lsp.LspType, lsp.LspXcIndex, ids.egress, lsp.key.lspId, lsp.key.tunnelId, ids.extTunnelId, ids.sender,
        ids.rsvpXcIndex, lsp.LspCbCreateTime);
}

// The P2MP id stands where a point-to-point LSP has its egress, and there is no RSVP index.
void TNQ_PrintLspInfoByLspCbP2MP(const TNQ_LSP_CB_S& lsp, TrackText& text) {
    const Ipv4LspId ids = lsp.key.Ipv4();
    text.Add(
        "Record Lsp info [LspType=%u][LspXcIndex=%u][P2mpId=%u][LspID=%u][TunnelID=%u][TunnelExtId=0x%x]"
        "[SenderAddr=0x%x][lspCbCreateTime=%u].",
        lsp.LspType, lsp.LspXcIndex, ids.egress, lsp.key.lspId, lsp.key.tunnelId, ids.extTunnelId, ids.sender,
        lsp.LspCbCreateTime);
}

void TNQ_PrintLspInfoByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TrackText text;
    // Any type other than point-to-point is printed in the P2MP form, so callers check
    // IsPrintedType before they come here.
    if (lsp.LspType == TNQ_LSP_TYPE_P2P) {
        TNQ_PrintLspInfoByLspCbP2P(lsp, text);
    } else {
        TNQ_PrintLspInfoByLspCbP2MP(lsp, text);
    }
    // Printing also collects results: the event reports LspXcIndex, and RsvpInstanceID chooses the
    // RSVP to which the key is sent.
    record.LspXcIndex = lsp.LspXcIndex;
    record.RsvpInstanceID = lsp.RsvpInstanceID;
    // The time stamp is a separate object that an LSP may lack, so the pointer is tested before it
    // is read.
    if (const ZOK_SYSTIME_S* stamp = lsp.createTimeStamp) {
        text.Add("[LspCb create Time Stamp][lspCbCreateTime=%u:%u:%u:%u:%u:%u:%u].", stamp->year, stamp->month,
                 stamp->day, stamp->hour, stamp->minute, stamp->second, stamp->millisecond);
    } else {
        text.Add("[lspCb create time stamp = NULL].");
    }
    // This fills FTunnelId and VrId for the event; it adds nothing to the text.
    TNQ_RecordFindLspFtid(lsp, record, ctx);
    TNQ_PrintTrackSrcFlowCtrlInfo(record, text);
    text.WriteToDiagLog(record, ctx);
}

void TNQ_PrintOutSegmentCbInfoByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TrackText text;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        // Set before the piece is tried, so the record ends with the interface of the last
        // out-segment visited, and the event shows that one interface even for a P2MP LSP with
        // several.
        record.OutIfIndex = outSeg.key.OutIfIndex;
        if (!text.Add("Record Outsegment info [OutLabel=%u][OutIfIndex=%u][NextHopAddr=0x%x][BwState=%u]"
                      "[SegmentState=%u].",
                      outSeg.key.OutLabel, outSeg.key.OutIfIndex, outSeg.key.NextHopAddr, outSeg.BwState,
                      outSeg.SegmentState)) {
            break;
        }
        TNQ_INFO(
            ctx,
            "[TRACK SOURCE]Record outsegment info [OutLabel=%u][OutIfIndex=%u][NextHopAddr=0x%x][BwState=%u][SegmentState=%u].",
            outSeg.key.OutLabel, outSeg.key.OutIfIndex, outSeg.key.NextHopAddr, outSeg.BwState, outSeg.SegmentState);
    }
    if (text.Empty()) text.Add("[OutSegmentCb = NULL].");
    text.WriteToDiagLog(record, ctx);
}

}  // namespace

// The order of the three calls is the order of the entries in the diagnostic log. Besides writing
// them, the calls leave the LSP's indexes, tunnel and interface in the record.
void TNQ_PrintTrackSourceInfoByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_PrintInSegmentCbInfoByLspCb(lsp, record, ctx);
    TNQ_PrintLspInfoByLspCb(lsp, record, ctx);
    TNQ_PrintOutSegmentCbInfoByLspCb(lsp, record, ctx);
    // The key is what goes to RSVP after a downstream pass. When several LSPs are printed the last
    // one's key stays. A walk must therefore not use the record's key as its position, which is
    // why ForEachLspOfLabel keeps its own.
    record.key = lsp.key;
}

namespace {

// Nothing is printed while the health recording switch is off.
bool TNQ_IsNeedPrintTrackSource(const TNQ_TRACK_SOURCE_INFO_S& record, bool& found, TNQ_LOCAL_S& ctx) {
    if (!TNQ_TAVU_HealthCmdIsOpen(ctx)) return false;
    // A key type other than the zero value means that the record came with a key. Upstream that
    // key is RSVP's; a downstream record has none before its pass, so there the flag stays false.
    if (record.key.type != LspKeyType{}) found = true;
    TNQ_INFO(ctx, "[TRACK SOURCE]TNQ need track source process.");
    return true;
}

// Whether one of the LSP's out-segments sends the label towards the next hop that reported it.
bool TNQ_PrintUpStreamOutSegmentCb(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TrackText& text,
                                   TNQ_LOCAL_S& ctx) {
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        // Both must match, because different next hops may give out the same label value for
        // different LSPs.
        if (outSeg.key.OutLabel != record.track.Inlabel || outSeg.key.NextHopAddr != record.nextHop) continue;
        if (IsPrintedType(lsp)) {
            TNQ_PrintTrackSourceInfoByLspCb(lsp, record, ctx);
            // The first match ends the search, so an LSP with several matching out-segments is
            // printed once.
            return true;
        }
        // An LSP of another type is noted in the caller's text and the loop goes on, so the result
        // may still be that nothing was found.
        text.Add("Find Label but lsp type is not p2p or p2mp [LspType=%u].", lsp.LspType);
    }
    return false;
}

// The LSP that RSVP's key names, when it sends the label towards the next hop that reported it.
bool TNQ_PrintUpStreamSpecifyLsp(TNQ_TRACK_SOURCE_INFO_S& record, TrackText& text, TNQ_LOCAL_S& ctx) {
    // The whole key has to match. An LSP that is missing, or that does not send the label to that
    // next hop, gives false, and the caller then searches by label.
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.Find(record.key);
    return lsp && TNQ_PrintUpStreamOutSegmentCb(*lsp, record, text, ctx);
}

// The LSP of the in-segment that holds the label.
bool TNQ_PrintDownStreamSpecifyLsp(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_TRACK_SOURCE_INFO_S& record, TrackText& text,
                                   TNQ_LOCAL_S& ctx) {
    if (IsPrintedType(*inSeg.lsp)) {
        TNQ_PrintTrackSourceInfoByLspCb(*inSeg.lsp, record, ctx);
        return true;
    }
    text.Add("Find lsp by label but lsp type is not p2p or p2mp [LspType=%u].", inSeg.lsp->LspType);
    return false;
}

// One LSP of the walk, which has an in-segment of the label.
bool TNQ_PrintDownStreamOneLsp(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TrackText& text,
                               TNQ_LOCAL_S& ctx) {
    if (IsPrintedType(lsp)) {
        TNQ_PrintTrackSourceInfoByLspCb(lsp, record, ctx);
        return true;
    }
    text.Add("Find Label but lsp type is not p2p or p2mp [LspType=%u].", lsp.LspType);
    return false;
}

void TNQ_PrintUpStreamTrackSourceResult(bool byRsvp, bool byTnq, TrackText& text, TNQ_LOCAL_S& ctx) {
    // The four texts cover the four combinations: RSVP found an LSP if the notify carried a key,
    // and this node found one if it printed an LSP.
    const char* result = byRsvp && byTnq ? "UpStream Rsvp and UpStream Tnq both find lsp."
                         : byRsvp        ? "UpStream Rsvp find lsp but UpStream Tnq can not find lsp."
                         : byTnq         ? "UpStream Rsvp does not find lsp but UpStream Tnq find lsp."
                                         : "UpStream Rsvp and UpStream Tnq both does not find lsp.";
    text.Add("%s", result);
    TNQ_INFO(ctx, "[TRACK SOURCE]%s", result);
}

void TNQ_PrintDownSteamTrackSourceResult(bool byTnq, TrackText& text, TNQ_LOCAL_S& ctx) {
    const char* result = byTnq ? "DownStream receive track source key and DownStream Tnq find lsp."
                               : "DownStream receive track source key but DownStream Tnq can not find lsp.";
    text.Add("%s", result);
    TNQ_INFO(ctx, "[TRACK SOURCE]%s", result);
}

}  // namespace

void TNQ_PrintUpStreamTNQInfoByLspKey(TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    bool byRsvp = false;
    // With the health switch off the pass ends here without an entry. TNQ_StartTrackSource does
    // not learn of it and still writes the event.
    if (!TNQ_IsNeedPrintTrackSource(record, byRsvp, ctx)) return;
    const TrackSourceKey& track = record.track;
    // This text gathers the notify's data, the remarks of the search and the result, and is
    // written at the end. In the log it therefore follows the entries of the LSPs found.
    TrackText text;
    text.Add(
        "Record UpStream rsvp notify info [Label=%u][InIfIndex=%u][SrcMac=%02x-%02x-%02x-%02x-%02x-%02x][DstMac=%02x-%02x-%02x-%02x-%02x-%02x][FeiPid=%u][Sn=%u]"
        "[LsrID=0x%x][NextHopIp=0x%x][PrevtHopIp=0x%x].",
        track.Inlabel, track.InIfindex, TNQ_MAC_ARGS(track.srcMac), TNQ_MAC_ARGS(track.dstMac), track.feiPid,
        track.sequence, track.lsrId, record.nextHop, record.prevHop);

    // The key is tried first, and the lookup is skipped when RSVP sent none. Success here means
    // that the search by label is not needed.
    bool byTnq = byRsvp && TNQ_PrintUpStreamSpecifyLsp(record, text, ctx);
    if (!byTnq) {
        // Each LSP that sends the label is printed, in the order of the key tree; printing one changes the
        // record's key, not the walk's. Only the LSPs of the label's out-segments can send it.
        const auto labelOf = [](const TNQ_OUT_SEGMENT_CB_S& outSeg) { return outSeg.key.OutLabel; };
        ForEachLspOfLabel(ctx.lsps.outSegsByLabel, track.Inlabel, labelOf, [&](const TNQ_LSP_CB_S& lsp) {
            // The flag is only ever set to true, so a later LSP that does not match cannot undo an
            // earlier find.
            if (TNQ_PrintUpStreamOutSegmentCb(lsp, record, text, ctx)) byTnq = true;
            return true;
        });
    }
    TNQ_PrintUpStreamTrackSourceResult(byRsvp, byTnq, text, ctx);
    text.WriteToDiagLog(record, ctx);
    TNQ_INFO(ctx, "[TRACK SOURCE]TNQ Upsteam track source finish.uiPrevtHop:0x%x,Inlabel:%d.", record.prevHop,
             track.Inlabel);
}

// Reads what the upstream pass left in the record, so it has to run after that pass. If several
// LSPs were printed, the LSP fields describe the last one.
void TNQ_ReportTrackDropSourceEvent(const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    const TrackSourceKey& track = record.track;
    TrackText text;
    // Addresses are in decimal here and in hexadecimal in the diagnostic log: a next hop of
    // 0x0a000001 appears as 167772161 in this event.
    text.Add(
        "Packet loss info SrcMac=%02x-%02x-%02x-%02x-%02x-%02x,DstMac=%02x-%02x-%02x-%02x-%02x-%02x,FeiPid=%u,Sn=%u,LsrID=%u,NextHopIp=%u,PrevtHopIp=%u,Find LSP info "
        "Ftid=%u,LspXcIndex=%u,OutIfIndex=%u,VrId=%u.",
        TNQ_MAC_ARGS(track.srcMac), TNQ_MAC_ARGS(track.dstMac), track.feiPid, track.sequence, track.lsrId,
        record.nextHop, record.prevHop, record.FTunnelId, record.LspXcIndex, record.OutIfIndex, record.VrId);
    DRU_EventLog(ctx.self.TnqCid, kEventLogId, "%s%u%u%s", "TNQ", track.Inlabel, track.InIfindex, text.c_str());
    TNQ_INFO(ctx, "[TRACK SOURCE]TNQ report track source event. inlabel:%u.", track.Inlabel);
}

void TNQ_PrintDownStreamTNQInfoByLabel(TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    bool byTnq = false;
    // A switched-off health recording ends the pass before the record gets a key, yet the record
    // is still sent to RSVP afterwards.
    if (!TNQ_IsNeedPrintTrackSource(record, byTnq, ctx)) return;
    const TrackSourceKey& track = record.track;
    TrackText text;
    text.Add(
        "Record Track source key info [Label=%u][InIfIndex=%u][SrcMac=%02x-%02x-%02x-%02x-%02x-%02x][DstMac=%02x-%02x-%02x-%02x-%02x-%02x][FeiPid=%u][Sn=%u]"
        "[LsrID=%u][NextHopIp=0x%x][PrevtHopIp=0x%x].",
        track.Inlabel, track.InIfindex, TNQ_MAC_ARGS(track.srcMac), TNQ_MAC_ARGS(track.dstMac), track.feiPid,
        track.sequence, track.lsrId, record.nextHop, record.prevHop);

    // An in-segment found directly settles the matter: if its LSP is not of a printed type the
    // result is "can not find", and the search in the other branch is not tried.
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByNoneNullLabel(track.Inlabel, ctx)) {
        byTnq = TNQ_PrintDownStreamSpecifyLsp(*inSeg, record, text, ctx);
    } else {
        // The label alone names the in-segment here: the interface it came in by is not compared. The LSPs
        // that carry it are those of its in-segments, taken in the order of the key tree.
        const auto labelOf = [](const TNQ_IN_SEGMENT_CB_S& inSeg) { return inSeg.key.InLabel; };
        ForEachLspOfLabel(ctx.lsps.inSegsByLabel, track.Inlabel, labelOf, [&](const TNQ_LSP_CB_S& lsp) {
            // An LSP of another type is noted and the walk goes on; the first printed one ends it.
            // Downstream thus prints at most one LSP, and the key sent to RSVP is that LSP's.
            if (!TNQ_PrintDownStreamOneLsp(lsp, record, text, ctx)) return true;
            byTnq = true;
            return false;
        });
    }
    TNQ_PrintDownSteamTrackSourceResult(byTnq, text, ctx);
    text.WriteToDiagLog(record, ctx);
    TNQ_INFO(ctx, "[TRACK SOURCE]TNQ down stream track source finish.InIfindex:%d,Inlabel:%d.", track.InIfindex,
             track.Inlabel);
}

// ---- The tracking ----

namespace {

// The pointer comes by reference so that the slot in the shared state is emptied too. A null slot
// is what tells the next action or notify that it may begin.
void FreeRecord(TNQ_TRACK_SOURCE_INFO_S*& record) {
    TNQ_Delete(record);
    record = nullptr;
}

TNQ_TRACK_SOURCE_INFO_S* NewRecord(TNQ_LOCAL_S& ctx) {
    // May return null, which each caller has to test before it fills the record.
    return TNQ_New<TNQ_TRACK_SOURCE_INFO_S>(MemClass::Diagnostics, ctx);
}

}  // namespace

Result TNQ_StartTrackSource(TNQ_TRACK_SOURCE_INFO_S& record, uint8_t direction, TNQ_LOCAL_S& ctx) {
    // Work that does not track drop sources declines the call, and nothing is logged or sent.
    if (!ctx.work.tracksDropSources) return TNQI_DECLINED;
    TNQ_INFO(ctx, "[TRACK SOURCE]TNQ start track source,InIfindex:%d,Inlabel:%d.", record.track.InIfindex,
             record.track.Inlabel);
    if (!IsTrackKey(record.track.Inlabel)) {
        TNQ_INFO(ctx, "[TRACK SOURCE]track source key invalid,Inlabel:%d.", record.track.Inlabel);
        return TNQ_OK;
    }
    // Any value other than Upstream is taken as downstream.
    if (direction == Raw(TrackDirection::Upstream)) {
        TNQ_PrintUpStreamTNQInfoByLspKey(record, ctx);
        // The event is written whether or not the pass found an LSP.
        TNQ_ReportTrackDropSourceEvent(record, ctx);
    } else {
        TNQ_PrintDownStreamTNQInfoByLabel(record, ctx);
        // The pass must come first: it puts the LSP's key and RSVP instance into the record, and
        // without them the key would go out empty and to no particular instance.
        TNQ_PrepareSendTrackSourceToRsvp(record, ctx);
    }
    return TNQ_OK;
}

Result TNQ_CreateDelayTrackSourceTimer(const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TrackSourceState& state = ctx.diag.trackSource;
    // A running timer keeps its own key; the new one is not stored and the call still succeeds.
    if (state.delayTimer != 0) {
        TNQ_INFO(ctx,
                 "[TRACK SOURCE]Delay Track Source timer is running. TNQ start track source,InIfindex:%d,Inlabel:%d.",
                 record.track.InIfindex, record.track.Inlabel);
        return TNQ_OK;
    }
    // The key is stored beside the timer because the second pass rebuilds its record from it. The
    // timer's parameter holds just the label and the interface, and the handler does not read it.
    state.delayKey = record.track;
    const TNQ_TIMER_PARA_S parameter{.id = record.track.Inlabel, .kind = record.track.InIfindex};
    switch (TNQ_StartOnceTimer(state.delayTimer, TimerType::DelayTrackSource, kSecondPassMs, parameter, ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: return TNQ_OK;
        case TimerStart::NoMemory: TNQ_ERROR(ctx, "Malloc memory Delay Track Source timer paramPtr fail."); break;
        case TimerStart::Failed: TNQ_ERROR(ctx, "Fail to create Delay Track Source timer timer."); break;
    }
    // Reached when no timer was started, which tells the caller that there will be no second pass.
    return TNQI_DECLINED;
}

Result TNQ_TrackDropSourceInfo(const cfgi::TrackDropSourceAction& action, TNQ_LOCAL_S& ctx) {
    if (!ctx.work.tracksDropSources) return TNQI_DECLINED;
    TrackSourceState& state = ctx.diag.trackSource;
    // The record doubles as the busy mark. From the first pass until the second has ended, about
    // 30 seconds, a further action is logged and dropped, and the operator still gets TNQ_OK.
    if (const TNQ_TRACK_SOURCE_INFO_S* running = state.downTrackSrcPtr) {
        TNQ_INFO(ctx, "[TRACK SOURCE]track soure is processing.uiInlabel[%u]uiInIfindex[%u].", running->track.Inlabel,
                 running->track.InIfindex);
        return TNQ_OK;
    }
    TNQ_TRACK_SOURCE_INFO_S* record = NewRecord(ctx);
    if (!record) {
        TNQ_ERROR(ctx, "Alloc downTrackSrcPtr Fail.");
        return TNQ_OK;
    }
    // The values go in by position: interface before label, then source before destination
    // address. TrackOf fills the same structure in the same order, so a new member has to be added
    // in both places.
    record->track = {action.inIfIndex, action.inLabel,  action.sourceMac, action.destinationMac,
                     action.feiPid,    action.sequence, ctx.self.LsrID};
    // Stored before the first pass and kept after it, so that flow control reported until the
    // second pass finds a record to go into.
    state.downTrackSrcPtr = record;
    TNQ_INFO(ctx, "[TRACK SOURCE]Down track source key,InIfindex:%u,Inlabel:%u.", record->track.InIfindex,
             record->track.Inlabel);

    // A copy made before the pass, which writes into the record. The timer thus receives the key
    // as the action gave it.
    const TNQ_TRACK_SOURCE_INFO_S asActed = *record;
    TNQ_StartTrackSource(*record, Raw(TrackDirection::Downstream), ctx);
    if (TNQ_CreateDelayTrackSourceTimer(asActed, ctx) != TNQ_OK) {
        // Without its second pass the tracking ends with the first, so that the next action is taken.
        FreeRecord(state.downTrackSrcPtr);
    }
    return TNQ_OK;
}

Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (!ctx.work.tracksDropSources) return TNQI_DECLINED;
    TrackSourceState& state = ctx.diag.trackSource;
    // The timer has fired and its handle is spent. Left as it was, it would make
    // TNQ_CreateDelayTrackSourceTimer take the next tracking's timer for running and start none.
    state.delayTimer = 0;
    TNQ_TRACK_SOURCE_INFO_S* record = state.downTrackSrcPtr;
    if (!record) return TNQ_ERR_FAILED;

    // The second pass starts from the key as the action gave it. The engines' flow control since the action
    // stays: only this pass can show it.
    const TrackFlowCtrl on = record->flowCtrlOn;
    // Both halves are copied out before the record is reset, as the reset would wipe them.
    const TrackFlowCtrl off = record->flowCtrlOff;
    *record = {};
    // After the reset the LSP key and RSVP instance of the first pass are gone, so the second pass
    // searches afresh and shows the LSP that owns the label now, which may be another one.
    record->track = state.delayKey;
    record->flowCtrlOn = on;
    record->flowCtrlOff = off;
    const TrackSourceKey& track = record->track;
    TNQ_INFO(ctx, "[TRACK SOURCE]The Second Down track source key,InIfindex:%d,Inlabel:%d,sn:%d,lsrid:%d,feipid:%d.",
             track.InIfindex, track.Inlabel, track.sequence, track.lsrId, track.feiPid);
    TNQ_StartTrackSource(*record, Raw(TrackDirection::Downstream), ctx);
    // Ends the tracking: the slot is null again and the next action is accepted. No further timer
    // is started from here.
    FreeRecord(state.downTrackSrcPtr);
    return TNQ_OK;
}

void TNQ_RecordFlowCtrlInfo(TNQ_TRACK_SOURCE_INFO_S& record, bool on, uint32_t beginTime, uint32_t totalTime,
                            uint32_t pid, TNQ_LOCAL_S& ctx) {
    TrackFlowCtrl& half = on ? record.flowCtrlOn : record.flowCtrlOff;
    // The half is replaced as a whole, so of several reports of the same kind the latest remains.
    // Reports of flow control on and off do not disturb each other.
    half = {pid, totalTime, beginTime, {}};
    // The time is when the report was recorded, in GMT; the begin and total times are the ones the
    // engine gave.
    ZOK_GMT_SystimeGet(half.time);
    TNQ_INFO(ctx, "[TRACK SOURCE]record flow ctrl.");
}

void TNQ_RecordFesFlowCtrl(bool on, uint32_t beginTime, uint32_t totalTime, uint32_t pid, TNQ_LOCAL_S& ctx) {
    TrackSourceState& state = ctx.diag.trackSource;
    // One report goes to both directions, since a node may track as the dropping end and as an
    // upstream node at once. Without a tracking both pointers are null and the report is dropped.
    for (TNQ_TRACK_SOURCE_INFO_S* record : {state.downTrackSrcPtr, state.upTrackSrcPtr}) {
        if (record) TNQ_RecordFlowCtrlInfo(*record, on, beginTime, totalTime, pid, ctx);
    }
}

void TNQ_EndTrackSource(TNQ_LOCAL_S& ctx) {
    TrackSourceState& state = ctx.diag.trackSource;
    // The timer goes before the records, so no second pass is left pending for a tracking that has
    // ended.
    TNQ_DeleteTimer(state.delayTimer, ctx);
    FreeRecord(state.downTrackSrcPtr);
    FreeRecord(state.upTrackSrcPtr);
}

// ---- The exchange with RSVP ----

namespace {

TnqiTrackSourceEntry EntryOf(const TNQ_TRACK_SOURCE_INFO_S& record) {
    TnqiTrackSourceEntry entry{};
    entry.uiMsgGroup = TnqiGroup::TrackSource;
    // The label is the entry's id. TNQ_DecTrackSourceKey gives the acknowledgement's probe the
    // same id, and its caller the same group, so a change here has to be made there too.
    entry.id = record.track.Inlabel;
    entry.key = record.key;
    entry.track = record.track;
    entry.nextHop = record.nextHop;
    entry.prevHop = record.prevHop;
    return entry;
}

// The key of the TLV; a P2MP key carries no RSVP XC index.
TNQ_LSP_KEY_S KeyOf(const tnqi::TrackSource& value) {
    const auto type = static_cast<LspKeyType>(uint16_t{value.keyType});
    TNQ_LSP_KEY_S key = value.key.Key(type);
    // Cleared when reading as well as when writing, so a P2MP key compares equal to the stored one
    // whatever the sender left in that field.
    if (type == LspKeyType::P2mp) key.ipv4.rsvpXcIndex = 0;
    return key;
}

TrackSourceKey TrackOf(const tnqi::TrackSource& value) {
    // The wire fields are converted to plain values here, in the order of TrackSourceKey's
    // members.
    return {value.inIfIndex, value.inLabel, value.srcMac, value.dstMac, value.feiPid, value.sequence, value.lsrId};
}

// A TLV 188 shorter than its value is no key.
std::optional<tnqi::TrackSource> ReadTrackSource(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TRACK SOURCE]Recive RSVP Query track source msg , TLVType = %u, TLVlen = %u !\r\n", tlv.type,
             static_cast<unsigned>(tlv.value.size()));
    // The type is tested before the length, so a TLV of another type is passed over without a
    // decode error.
    if (tlv.type != TLV_TNQI_TRACK_SOURCE) return std::nullopt;
    if (!Holds<tnqi::TrackSource>(tlv.value)) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_NOTIFY_EVENT, "The track source tlv is too short, [usTlvLen = %u]",
                          static_cast<unsigned>(tlv.value.size()));
        return std::nullopt;
    }
    return Load<tnqi::TrackSource>(tlv.value);
}

// What RSVP sent, as it is logged on receipt of a notify and of an acknowledgement.
#define TNQ_LOG_RECEIVED_TRACK(ctx, format, value, length, last)                                                 \
    TNQ_INFO(ctx, format, uint32_t{(value).lsrId}, uint32_t{(value).feiPid}, uint32_t{(value).sequence},         \
             uint32_t{(value).inLabel}, uint32_t{(value).nextHop}, uint32_t{(value).prevHop}, (value).srcMac[0], \
             (value).srcMac[1], (value).srcMac[2], (value).srcMac[3], (value).srcMac[4], (value).srcMac[5],      \
             (value).dstMac[0], (value).dstMac[1], (value).dstMac[2], (value).dstMac[3], (value).dstMac[4],      \
             (value).dstMac[5], static_cast<int>(length), uint32_t{(value).keyType}, (last))

}  // namespace

Result TNQ_SendTrackSourceToRsvp(Channel channel, const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    // The message travels in an entry of its own that receives a copy of the record's values. The
    // record may therefore be freed right after the call, as the second pass does.
    auto* entry = TNQ_AllocSendEntry<TnqiTrackSourceEntry>(channel, ctx);
    if (!entry) {
        TNQI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for tnq msg.");
        return TNQ_ERR;
    }
    *entry = EntryOf(record);
    if (const QWIXT_RESULT sent = QWIXT_Send(channel, kTrackSourceOper, entry, QWIXT_URGENT); sent != QWIXT_OK) {
        TNQI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for tnq msg, [ret = 0x%x]", sent);
        // A failed send is logged and not repeated within the pass; downstream, the second pass
        // sends the key again.
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "[TRACK SOURCE]Dstream TNQ send RSVP track source info success,InIfindex:%d,Inlabel:%d.",
             record.track.InIfindex, record.track.Inlabel);
    return TNQ_OK;
}

Result TNQ_PrepareSendTrackSourceToRsvp(const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx) {
    for (TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) {
        // An instance of 0 means that no particular RSVP is known, and each one gets the key. If
        // the pass found an LSP of instance 7, only the RSVP whose pid is 7 gets it, and if there
        // is none nothing is sent.
        if (record.RsvpInstanceID == 0 || record.RsvpInstanceID == rsvp.pid) {
            TNQ_SendTrackSourceToRsvp(rsvp.channel, record, ctx);
        }
    }
    return TNQ_OK;
}

void TNQ_EncodeTlvTnqiTrackSource(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& track = entry.As<TnqiTrackSourceEntry>();
    auto& value = out.AddTlv<tnqi::TrackSource>(TLV_TNQI_TRACK_SOURCE);
    // The type is sent beside the key because the key goes out in the point-to-point layout for
    // every type, and KeyOf needs the type to read it back.
    value.keyType = Raw(track.key.type);
    value.key = tnqi::P2pLspKey::Of(track.key);
    // A P2MP key has no RSVP index, so the field is set to zero after the whole key has been
    // copied.
    if (track.key.type == LspKeyType::P2mp) value.key.rsvpXcIndex = 0u;
    value.inLabel = track.track.Inlabel;
    value.inIfIndex = track.track.InIfindex;
    value.srcMac = track.track.srcMac;
    value.dstMac = track.track.dstMac;
    value.feiPid = track.track.feiPid;
    value.sequence = track.track.sequence;
    value.lsrId = track.track.lsrId;
    value.nextHop = track.nextHop;
    value.prevHop = track.prevHop;
    TNQ_INFO(ctx, "[TRACK SOURCE]TNQ pack RSVP track source info success,InIfindex:%d,Inlabel:%d,tunnel type:%d.",
             track.track.InIfindex, track.track.Inlabel, Raw(track.key.type));
}

// An answer echoes the notify as it was received, no more; it is refused, as a notify is, unless it fits.
Result TNQ_PackTnqiTrackSourceMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // An answer needs the length of the message it echoes, a notify the fixed 80 bytes. The second
    // test below holds for both, so an echo of 60 bytes is refused too when there is room for only
    // 70.
    const size_t needed = pack.ucRspFlag ? entry.As<TnqiMessageEntry>().length : kNotifyLength;
    if (out.Room() < needed || out.Room() < kNotifyLength) {
        TNQI_PACK_ERROR(ctx, "The buffer is not enough to pack tnqi notify msg [mgLen = 0x%zx], [usBufferLen = 0x%zx]",
                        kNotifyLength, out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    if (pack.ucRspFlag) {
        const Bytes received = entry.As<TnqiMessageEntry>().Message();
        // The position of the flags is worked out before the echo is added, because Length() then
        // still marks where this message begins in the buffer.
        const size_t flags = out.Length() + offsetof(TNQI_MSG_HEADER_S, ucFlags);
        out.AddBytes(received);
        // The echo may be shorter than a header. The answer bit is set only if the flags byte was
        // really written; otherwise the bytes go back unchanged.
        if (const Buffer written = out.Written(); written.size() > flags) written[flags] |= TNQ_MSG_FLAG_ANSWER;
        TNQ_INFO(ctx, "[TRACK SOURCE]TNQ pack RSVP track source ack success,len:%u.",
                 static_cast<unsigned>(received.size()));
        return TNQ_OK;
    }
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, false);
    TNQ_EncodeTlvTnqiTrackSource(entry, out, ctx);
    return TNQ_OK;
}

void TNQ_DecTnqiMsgTrackSrc(TNQ_TRACK_SOURCE_INFO_S& record, const tnqi::TrackSource& value, size_t length,
                            TNQ_LOCAL_S& ctx) {
    // The key type from RSVP decides later whether the pass tries this key first or searches by
    // label at once.
    record.key = KeyOf(value);
    record.track = TrackOf(value);
    record.nextHop = value.nextHop;
    record.prevHop = value.prevHop;
    TNQ_LOG_RECEIVED_TRACK(
        ctx,
        "[TRACK SOURCE]TNQ receive RSVP msg: OrigionLsrId[0x%x]FeiPid[0x%x]TrkSrcSN[0x%u]PktLabel[%u]"
        "Nhop[0x%x]Phop[0x%x]SrcMac[0x%2x%2x%2x%2x%2x%2x]DstMac[0x%2x%2x%2x%2x%2x%2x] decMsgLen:%d,"
        "lsp type:%u,inlabel:%u.",
        value, length, uint32_t{value.inLabel});
}

Result TNQ_DecTnqiMsgNotifyTrackSource(Bytes message, TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // The answer goes out before anything is checked, so RSVP gets one even when the TLV is
    // unusable, another notify is being handled or memory is short.
    TNQ_RspTnqiTrackSourceMsg(message, client, ctx);
    const std::optional<tnqi::TrackSource> value = ReadTrackSource(tlv, ctx);
    // A TLV that holds no track source ends the notify without an error, whereas a busy slot or a
    // failed allocation returns TNQ_ERR_FAILED.
    if (!value) return TNQ_OK;
    TrackSourceState& state = ctx.diag.trackSource;
    // Upstream and downstream records have separate slots, so a tracking that this node started
    // itself does not block a notify.
    if (const TNQ_TRACK_SOURCE_INFO_S* busy = state.upTrackSrcPtr) {
        TNQ_INFO(ctx, "[TRACK SOURCE]up tnq is processing track source,InIfindex:%d,Inlabel:%d.", busy->track.InIfindex,
                 busy->track.Inlabel);
        return TNQ_ERR_FAILED;
    }
    state.upTrackSrcPtr = NewRecord(ctx);
    if (!state.upTrackSrcPtr) {
        TNQ_INFO(ctx, "[TRACK SOURCE]Alloc upTrackSrcPtr Fail.");
        return TNQ_ERR_FAILED;
    }
    TNQ_DecTnqiMsgTrackSrc(*state.upTrackSrcPtr, *value, tlv.value.size(), ctx);
    // Runs the whole pass before returning. The result is not used, so the record is freed below
    // in any case.
    TNQ_StartTrackSource(*state.upTrackSrcPtr, Raw(TrackDirection::Upstream), ctx);
    // There is no second pass on this side: the next notify, sent by the dropping node's second
    // pass, brings its key with it and needs the slot empty.
    FreeRecord(state.upTrackSrcPtr);
    return TNQ_OK;
}

Result TNQ_DecTrackSourceKey(const tnqi::TrackSource& value, size_t length, TnqiTrackSourceEntry& entry,
                             TNQ_LOCAL_S& ctx) {
    entry.key = KeyOf(value);
    entry.track = TrackOf(value);
    // Must be the label, as in EntryOf, for the probe to describe the same message as the entry
    // that was sent.
    entry.id = value.inLabel;
    entry.nextHop = value.nextHop;
    entry.prevHop = value.prevHop;
    TNQ_LOG_RECEIVED_TRACK(ctx,
                           "[TRACK SOURCE]TNQ receive RSVP msg ackOrigionLsrId[0x%x]FeiPid[0x%x]TrkSrcSN[0x%u]"
                           "PktLabel[%u]Nhop[0x%x]Phop[0x%x]SrcMac[0x%2x%2x%2x%2x%2x%2x]DstMac[0x%2x%2x%2x%2x%2x%2x] "
                           "decMsgLen:%d,lsp type:%u,InIfIndex:%u.",
                           value, length, uint32_t{value.inIfIndex});
    return TNQ_OK;
}

Result TNQ_DecTnqiMsgNotifyTrackSourceAck(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const std::optional<tnqi::TrackSource> value = ReadTrackSource(tlv, ctx);
    if (!value) return TNQ_ERR;
    // The acknowledgement is turned back into an entry like the one that was sent, so that the
    // channel can check it against what it is waiting for.
    auto* probe = TNQ_AllocSendEntry<TnqiTrackSourceEntry>(client.channel, ctx);
    if (!probe) {
        TNQI_ERROR(ctx, ErrorType::AllocEntry, "Alloc user data failed for lsp service lsp msg.");
        return TNQ_ERR;
    }
    TNQ_DecTrackSourceKey(*value, tlv.value.size(), *probe, ctx);
    // Set separately, because TNQ_DecTrackSourceKey fills the key and the id but not the group.
    // Both have to be in place before the check.
    probe->uiMsgGroup = TnqiGroup::TrackSource;

    // The operation code has to be the one that TNQ_SendTrackSourceToRsvp sent with, which is why
    // both use kTrackSourceOper.
    if (QWIXT_VerifyMsg(client.channel, kTrackSourceOper, probe) == QWIXT_OK) {
        TNQ_INFO(ctx, "[TRACK SOURCE]This notify track source ack msg check is %s,[ret = %d], [operCode = 0x%x]", "ok",
                 TNQ_OK, kTrackSourceOper);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "[TRACK SOURCE]This notify track source ack msg check is %s,[ret = %d], [operCode = 0x%x]", "error",
             TNQ_ERR, kTrackSourceOper);
    TNQI_ERROR(ctx, ErrorType::Verify, "This notify track source ack msg check is error,[ret = %d], [operCode = 0x%x]",
               TNQ_ERR, kTrackSourceOper);
    return TNQ_ERR;
}
