// The picture of itself that the master writes to the diagnostic log once an hour: a record for each
// peer with its states and the counts of its channel, and one with the counts of objects. After an
// incident these are often all there is to tell what the component was doing.
#include "display/peer_state.h"
#include "frame/event_log.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"
#include "zok/qwixt.h"

namespace {

// Turns live state into diagnostic records, each filed under one of these identifiers.
// TNQ_WriteAllCompCommunInfoLog allocates a single text and reuses it for peer after peer: a
// snapshot of states, channel figures and counters is taken, formatted and logged before the next
// begins. TNQ_WriteStatisticInfoLog and TNQ_WriteTrackDropSourceInfoLog each fill a text of their
// own from ctx.counts. If the text cannot be allocated, the function returns without logging any
// record.
constexpr uint32_t kDiagCommunication = 0x9731003;
constexpr uint32_t kDiagStatistics = 0x9731004;
constexpr uint32_t kDiagDropSource = 0x9731012;

// Stands for the partner, which is logged whether or not it is known.
constexpr uint32_t kPartnerPid = 1;

using LogText = FixedText<3000>;

// The text is allocated rather than put on the stack because it holds up to 3000 characters. A
// failed allocation is reported here, so callers only test for null and leave.
Owned<LogText> NewLogText(TNQ_LOCAL_S& ctx) {
    Owned<LogText> text(TNQ_New<LogText>(MemClass::OutSegment, ctx));
    if (!text) TNQ_REPORT_FAULT();
    return text;
}

const char* CommStateText(CommState state) {
    switch (state) {
        case CommState::TNQ_COMP_STATE_UNAVAILABLE: return "UNAVAILABLE";
        case CommState::TNQ_COMP_STATE_REGISTERING: return "REGISTERING";
        case CommState::TNQ_COMP_STATE_NORMAL: return "NORMAL";
        default: return "-";
    }
}

const char* TNQ_FillSmoothState(ShownSmoothState state) {
    // The index is the state's number, so the order must follow the ShownSmoothState enumeration,
    // and a state added there needs its text at the same place here.
    static constexpr std::array kTexts = {"-",
                                          "INIT",
                                          "VERIFICATION-REQUESTING",
                                          "VERIFICATION-BEGINING",
                                          "VERIFING",
                                          "VERIFICATION-EDNING",
                                          "SMOOTH-REQUESTING",
                                          "SMOOTH-BEGINING",
                                          "SMOOTHING",
                                          "SMOOTH-ENDING",
                                          "AGING",
                                          "NORMAL"};
    // State 1 gives "INIT" and 11 gives "NORMAL". From 12 on, the number is outside the table and
    // falls back to the "-" of entry 0, so an unexpected state cannot read past the end.
    return kTexts[Raw(state) < kTexts.size() ? Raw(state) : 0];
}

// What the log tells of one peer: its states, the counts of its channel and its own.
struct CommInfoForLog {
    ShownPeerState state;
    QWIXT_INSTANCE_INFO_S channel;
    // A reference, not a copy: the record must not outlive the peer. The callers below use it up
    // within a single expression.
    const PeerCounters& counters;
    uint32_t pid;
};

// The PID and channel are passed apart from the peer because they are not always the peer's own
// members: the partner is logged under a stand-alone PID, and GTPOAM and GFD have two channels
// each.
CommInfoForLog TNQ_GetTeCommInfoforLog(const TNQ_COMP_INFO_S& peer, uint32_t pid, Channel channel, TNQ_LOCAL_S& ctx) {
    return {TNQ_FillCommAndSmthState(peer, ctx), QWIXT_GetInstanceInfo(channel), peer.counters, pid};
}

// There is no version of an active smoothing, no service id, and no separate count of sequenced messages. A peer
// without PID is not logged.
void TNQ_WriteCommunInfoLog(LogText& text, const CommInfoForLog& record, TNQ_LOCAL_S& ctx) {
    if (record.pid == 0) return;
    const ShownPeerState& state = record.state;
    const QWIXT_INSTANCE_INFO_S& info = record.channel;
    const PeerCounters& counters = record.counters;

    // The text still holds the previous peer's record, and Append would add to it.
    text.Clear();
    // Labels and arguments are paired by position only, so a change must touch both. The labels do
    // not always echo the counters' names: EncodeMsgFailedCount shows the dropped entries and
    // SmoothMsgMisorderCount the refusals. PackMsgCount is computed, so 40 messages sent and 2
    // failed give 42. The three fixed zeros fill the fields that have no source.
    text.Append(
        "CommunicationState=%s, ActiveSmoothState=%s, ActiveSmoothVersion=%u, PassiveSmoothState=%s, "
        "PassiveSmoothVersion=%u, ServiceId=0x%x, FlowControl=%s, FlowCtrlCount=%u, SendCount=%u, "
        "SendTransMsgCount=%u, WaitSendCount=%u, VerifyTranCount=%u, SendMsgCount=%u, "
        "VerifyTranFailedCount=%u, SendMsgFailedCount=%u, SendSeqMsgCount=%u, EncodeMsgFailedCount=%u, "
        "VerifySeqMsgCount=%u, DecodeMsgFailedCount=%u, VerifySeqFailedCount=%u, NormalMsgMisorderCount=%u, "
        "PackTlvCount=%u, SmoothMsgMisorderCount=%u, PackMsgCount=%u, UnknownTlvCount=%u, "
        "SendSmoothMsgCount=%u, MergeCount=%u, RecvSmoothMsgCount=%u.",
        CommStateText(state.comm), TNQ_FillSmoothState(state.active), 0U, TNQ_FillSmoothState(state.passive),
        state.passiveVersion, 0U, info.flowControl ? "YES" : "NO", info.flowControls, info.acceptedEntries,
        info.awaitedEntries, info.queuedEntries, info.verifiedAnswers, info.sentMessages, info.unmatchedAnswers,
        info.failedSends, 0U, info.droppedEntries, info.receivedInOrder, counters.decodeErrors, info.receivedOutOfOrder,
        counters.sequenceErrors, info.joinedEntries, counters.refusals, info.sentMessages + info.failedSends,
        counters.unknownTlvs, counters.batchMsgsSent, info.mergedEntries, counters.batchTlvsReceived);
    // The role and PID are fields of their own beside the text, so records that share the text
    // layout can be told apart by peer.
    DRU_DiagLog(ctx.self.TnqCid, kDiagCommunication, "%s%x%s%x%s", "TNQ", ctx.self.TnqPid, state.role, record.pid,
                text.c_str());
}

}  // namespace

void TNQ_WriteAllCompCommunInfoLog(TNQ_LOCAL_S& ctx) {
    const Owned<LogText> text = NewLogText(ctx);
    if (!text) return;
    const auto writeChannel = [&](const TNQ_COMP_INFO_S& peer, Channel channel) {
        TNQ_WriteCommunInfoLog(*text, TNQ_GetTeCommInfoforLog(peer, peer.pid, channel, ctx), ctx);
    };
    // For peers with one channel, whose own channel member is used.
    const auto write = [&](const TNQ_COMP_INFO_S& peer) { writeChannel(peer, peer.channel); };

    const PeerState& peers = ctx.peers;
    // The partner gets the fixed PID because a PID of 0 would make TNQ_WriteCommunInfoLog skip it.
    // Its record therefore shows PID 1 whatever its real one is.
    TNQ_WriteCommunInfoLog(*text, TNQ_GetTeCommInfoforLog(peers.partner, kPartnerPid, peers.partner.channel, ctx), ctx);
    write(peers.tem);
    write(peers.resm);
    write(peers.zoban);
    writeChannel(peers.gtpoam, peers.gtpoam.gtpoami);
    writeChannel(peers.gfd, peers.gfd.bfdi);
    write(peers.tnlm);
    // The lists may hold none, one or several peers, and each with a PID gets a record of its own.
    // An entry whose PID is 0 leaves no trace.
    for (const auto& rsvp : peers.rsvp) write(rsvp);
    for (const auto& fes : peers.fes) write(fes);
    for (const auto& sla : peers.sla) write(sla);
    write(peers.ifm);
    for (const auto& fei : peers.fei) write(fei);
    for (const auto& arp : peers.arp) write(arp);
    // The second channels of GTPOAM and GFD. Each of these peers thus has two records with the
    // same role and PID, whose states and counters come from the same peer and whose channel
    // figures differ.
    writeChannel(peers.gtpoam, peers.gtpoam.gfdi);
    writeChannel(peers.gfd, peers.gfd.gfdi);
}

void TNQ_WriteStatisticInfoLog(TNQ_LOCAL_S& ctx) {
    const Owned<LogText> text = NewLogText(ctx);
    if (!text) return;
    const ObjectCounters& n = ctx.counts;
    // All 28 figures are matched to their labels by position. The order is not uniform: among the
    // aging counts the out-segments come before the in-segments, but in the Nsr group the
    // in-segments come first.
    text->Append(
        "TunnelCount=%u, LspCount=%u, IngressLspCount=%u, TransitLspCount=%u, EgressLspCount=%u, "
        "InSegmentCount=%u, OutSegmentCount=%u, UpTunnelCount=%u, DownTunnelCount=%u, LabelCount=%u, "
        "GmplsTunnelCount=%u, GmplsLspCount=%u, GmplsIngressLspCount=%u, GmplsTransitLspCouint=%u, "
        "GmplsEgressLspCount=%u, GmplsInSegmentCount=%u, GmplsOutSegmentCount=%u, UpGmplsTunnelCount=%u, "
        "DownGmplsTunnelCount=%u, GmplsRvsInSegmentCount=%u, GmplsRvsOutSegmentCount=%u, "
        "OutSegmentAgingCount=%u, InSegmentAgingCount=%u, TunnelAgingCount=%u, NsrTunnelAgingCount=%u, "
        "NsrInSegmentAgingCount=%u, NsrOutSegmentAgingCount=%u, NsrLspAgingCount=%u.",
        n.TunnelCount, n.LspCount, n.IngressLspCount, n.TransitLspCount, n.EgressLspCount, n.InSegmentCount,
        n.OutSegmentCount, n.UpTunnelCount, n.DownTunnelCount, n.LabelCount, n.GmplsTunnelCount, n.GmplsLspCount,
        n.GmplsIngressLspCount, n.GmplsTransitLspCouint, n.GmplsEgressLspCount, n.GmplsInSegmentCount,
        n.GmplsOutSegmentCount, n.UpGmplsTunnelCount, n.DownGmplsTunnelCount, n.GmplsRvsInSegmentCount,
        n.GmplsRvsOutSegmentCount, n.OutSegmentAgingCount, n.InSegmentAgingCount, n.TunnelAgingCount,
        n.NsrTunnelAgingCount, n.NsrInSegmentAgingCount, n.NsrOutSegmentAgingCount, n.NsrLspAgingCount);
    DRU_DiagLog(ctx.self.TnqCid, kDiagStatistics, "%s%s", "TNQ", text->c_str());
}

// The label and interface index go out as separate fields of the record. The text adds only the
// tunnel count at that moment.
void TNQ_WriteTrackDropSourceInfoLog(uint32_t inLabel, uint32_t inIfIndex, TNQ_LOCAL_S& ctx) {
    const Owned<LogText> text = NewLogText(ctx);
    if (!text) return;
    text->Append("TunnelCount=%u, ", ctx.counts.TunnelCount);
    DRU_DiagLog(ctx.self.TnqCid, kDiagDropSource, "%s%u%u%s", "TNQ", inLabel, inIfIndex, text->c_str());
    TNQ_INFO(ctx, "[TRACK SOURCE]Write track source log success");
}
