// The TE statistics display, and the three actions that switch the performance log, clear the peers'
// message counters and run the hot-patch hooks.
//
// The statistics record ends its counters with a text table of the messages that carried an unknown TLV,
// three entries a line; after a soft reset the recovery events follow while they fit, and nothing is ever
// written past the text's last byte.
#include "config/action.h"
#include "display/display.h"
#include "display/paging.h"
#include "frame/patch.h"
#include "kot/control_block.h"
#include "kot/kot.h"
#include "tnq/memory.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"
#include "zok/qwixt.h"

namespace {

using namespace ted::statistics;

constexpr uint32_t kShownClientTypes = 20;
constexpr uint32_t kShownResmTypes = 13;
constexpr uint32_t kRecoveryEvents = 16;

// Where the columns of a line begin, and how far the table may have gone for a recovery entry to follow.
constexpr size_t kFirstColumn = 2;
constexpr size_t kColumnWidth = 25;
constexpr size_t kColumns = 3;
constexpr size_t kLastRecoveryStart = 985;

template <size_t Size>
uint32_t CountOf(const std::array<uint32_t, Size>& counts, uint32_t type) {
    return type < Size ? counts[type] : 0;
}

// The table of counts: a column's entry is written over the spaces that fill the text.
class CountTable {
public:
    explicit CountTable(std::array<char, kCountTextSize>& text) : text_(text) {
        text_.fill(' ');
        text_.back() = '\0';
    }

    // Where the last entry began, or after a line end where the next line begins.
    size_t Reached() const { return LineEnded() ? lineStart_ : lastStart_; }
    bool LineEnded() const { return column_ == 0; }

    void Add(const char* name, uint32_t number, uint32_t count) {
        const size_t at = column_ == 0 ? lineStart_ + kFirstColumn : position_;
        lastStart_ = at;
        const bool ends = column_ == kColumns - 1;
        if (at >= text_.size() - 1) return;
        const int written = std::snprintf(text_.data() + at, text_.size() - 1 - at,
                                          ends ? "%s[%2u,%2u]\r\n" : "%s[%2u,%2u]", name, number, count);
        const size_t end = at + std::min(static_cast<size_t>(std::max(written, 0)), text_.size() - 2 - at);
        text_[end] = ' ';
        end_ = end;
        if (ends) {
            lineStart_ = end;
            column_ = 0;
        } else {
            ++column_;
            position_ = at + kColumnWidth;
        }
    }

    // Ends the last line if it is open and there is room; the text ends at its last entry.
    void Finish() {
        if (!LineEnded() && end_ + 2 <= text_.size() - 1) {
            text_[end_] = '\r';
            text_[end_ + 1] = '\n';
            end_ += 2;
        }
    }

    size_t Length() const { return end_; }

private:
    std::array<char, kCountTextSize>& text_;
    size_t lineStart_ = 0;
    size_t position_ = 0;
    size_t lastStart_ = 0;
    size_t column_ = 0;
    size_t end_ = 0;
};

void FillCounters(StatisticsRecord& record, const ObjectCounters& c) {
    record.kind = kStatisticsKind;
    record.tunnels = c.TunnelCount;
    record.lsps = c.LspCount;
    record.ingressLsps = c.IngressLspCount;
    record.transitLsps = c.TransitLspCount;
    record.egressLsps = c.EgressLspCount;
    record.inSegments = c.InSegmentCount;
    record.outSegments = c.OutSegmentCount;
    record.downTunnels = c.DownTunnelCount;
    record.upTunnels = c.UpTunnelCount;
    record.labels = c.LabelCount;
    record.outSegmentAging = c.OutSegmentAgingCount;
    record.inSegmentAging = c.InSegmentAgingCount;
    record.tunnelAging = c.TunnelAgingCount;
    record.nsrTunnelAging = c.NsrTunnelAgingCount;
    record.nsrInSegmentAging = c.NsrInSegmentAgingCount;
    record.nsrOutSegmentAging = c.NsrOutSegmentAgingCount;
    record.nsrLspAging = c.NsrLspAgingCount;
    record.gmplsTunnels = c.GmplsTunnelCount;
    record.gmplsLsps = c.GmplsLspCount;
    record.gmplsIngressLsps = c.GmplsIngressLspCount;
    record.gmplsTransitLsps = c.GmplsTransitLspCouint;
    record.gmplsEgressLsps = c.GmplsEgressLspCount;
    record.gmplsInSegments = c.GmplsInSegmentCount;
    record.gmplsOutSegments = c.GmplsOutSegmentCount;
    record.upGmplsTunnels = c.UpGmplsTunnelCount;
    record.downGmplsTunnels = c.DownGmplsTunnelCount;
    record.gmplsRvsInSegments = c.GmplsRvsInSegmentCount;
    record.gmplsRvsOutSegments = c.GmplsRvsOutSegmentCount;
}

size_t FillCountText(StatisticsRecord& record, const TNQ_LOCAL_S& ctx) {
    CountTable table(record.text);
    for (uint32_t type = 1; type <= kShownClientTypes; ++type) {
        table.Add("RSVP", type, CountOf(ctx.client.unknownTlvs, type));
    }
    for (uint32_t type = 1; type <= kShownResmTypes; ++type) {
        table.Add("RESM", type, CountOf(ctx.bandwidth.unknownTlvs, type));
    }
    if (ctx.kot && TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        for (uint32_t event = 0; event < kRecoveryEvents && table.Reached() <= kLastRecoveryStart; ++event) {
            table.Add("KOT", event, ctx.kot->tables[event].recoveryEvents);
        }
    }
    table.Finish();
    return table.Length();
}

}  // namespace

Result TNQ_ProcQueryStatisticInfo(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Query Statistic Info.");
    if (QOB_AddQueryRec(response, 0) != ZOK_OK) return TNQ_ERR;
    auto* record = TNQ_New<StatisticsRecord>(MemClass::Scratch, ctx);
    if (!record) {
        TNQ_ERROR(ctx, "malloc pstStatistic fail.");
        return TNQ_ERR;
    }
    FillCounters(*record, ctx.counts);
    if (const size_t length = FillCountText(*record, ctx); length > kCountTextSize - 1) {
        TNQ_ERROR(ctx, "string len:%u, max len:%u", static_cast<uint32_t>(length),
                  static_cast<uint32_t>(kCountTextSize));
        TNQ_Delete(record);
        return TNQ_ERR;
    }
    const ZOK_RESULT result = QOB_AddRec(response, *record, CLASSID_DIMDYN_TETNQSTATISTIC);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "Proc Query Statistic Info fail: %d.", result);
    TNQ_Delete(record);
    return static_cast<Result>(result);
}

// ---- Actions ----

namespace {

constexpr uint32_t kPatchActivate = 1;
constexpr uint32_t kPatchDeactivate = 2;

void ClearPeerStatistics(TNQ_COMP_INFO_S& peer) {
    peer.counters = {};
    QWIXT_ResetStatisticInfo(peer.channel);
}

}  // namespace

Result TNQ_ProcSetPerfFlag(const cfgi::PerfFlagAction& action, TNQ_LOCAL_S& ctx) {
    ctx.config.TnqPerfFlag = action.on != 0;
    return TNQ_OK;
}

Result TNQ_ClearTeStatistics(TNQ_LOCAL_S& ctx) {
    PeerState& peers = ctx.peers;
    for (TNQ_COMP_INFO_S* peer : {&peers.tem, &peers.partner, &peers.resm, &peers.zoban}) ClearPeerStatistics(*peer);
    ClearPeerStatistics(peers.gfd);
    QWIXT_ResetStatisticInfo(peers.gfd.bfdi);
    QWIXT_ResetStatisticInfo(peers.gfd.gfdi);
    ClearPeerStatistics(peers.tnlm);
    for (TNQ_RSVP_INFO_S& rsvp : peers.rsvp) ClearPeerStatistics(rsvp);
    for (TNQ_FES_INFO_S& fes : peers.fes) ClearPeerStatistics(fes);
    for (TNQ_SLA_COMP_INFO_S& sla : peers.sla) ClearPeerStatistics(sla);
    return TNQ_OK;
}

Result TNQ_ProcSmpAdpPatch(const cfgi::PatchAction& action, TNQ_LOCAL_S& ctx) {
    Result hook = TNQ_OK;
    switch (action.action.value()) {
        case kPatchActivate:
            hook = TNQ_PAT_WillBePatchedFuncWhenPatchActive(ctx);
            TNQ_INFO(ctx, "\n [TNQ_RECV_PATCH_ACT]TNQ_ProcSmpAdpPatch C2H ACTIVE uiRet = %u  \n", hook);
            break;
        case kPatchDeactivate:
            hook = TNQ_PAT_WillBePatchedFuncWhenPatchDeactive(ctx);
            TNQ_INFO(ctx, "\n [TNQ_RECV_PATCH_ACT]TNQ_ProcSmpAdpPatch C2H DEACTIVE uiRet = %u \n", hook);
            break;
        default:
            TNQ_ERROR(ctx, "\n Unkown action:%u \n", action.action.value());
            TNQ_INFO(ctx, "\n [TNQ_RECV_PATCH_ACT]TNQ_ProcSmpAdpPatch end. \n");
            return TNQ_ERR_ACTION_REFUSED;
    }
    TNQ_INFO(ctx, "\n [TNQ_RECV_PATCH_ACT]TNQ_ProcSmpAdpPatch end. \n");
    return hook == TNQ_OK ? TNQ_OK : TNQ_ERR_ACTION_REFUSED;
}
