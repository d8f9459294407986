// The communication display: a record for each peer component with its role, whether it is reachable,
// how far its smoothing has gone, the counters of its channel and when its last verifications ran.
//
// Fault detection and GTPOAM talk over three channels each, and show the sums of the three.
#include "display/comm_info.h"

#include "display/paging.h"
#include "display/peer_state.h"
#include "selfping/socket.h"
#include "tnq/wire/display_classes.h"
#include "zok/qwixt.h"

namespace {

// Answers the communication query with one record per peer, in a fixed order. StateRecord builds
// the part that does not depend on channels, then words picked from the channel's instance
// information are copied in, and AddCommRecord puts the record into the response. Most peers show
// one channel, while two go through FillThreeChannelInfo, which adds up three channels before the
// same copying step. Nothing is kept between calls, so each query reads the peers and channels
// afresh.
constexpr uint32_t kCommQueryValue = diag::kCommQuery;

// The words of a channel's information that the record shows, in its order.
constexpr size_t kFlowControlWord = 8;
// The place in this table is the place in record.channel1, and the number is the word's index in
// the instance information: channel1[1] takes words[27]. Reordering the table therefore moves
// values in the record. The record's arrays need at least as many places as the two tables have
// entries.
constexpr size_t kChannel1Words[] = {kFlowControlWord, 27, 14, 12, 18, 19, 28};
constexpr size_t kChannel2Words[] = {15, 20, 23, 25, 21, 24, 26, 16, 17};

using ChannelWords = std::array<uint32_t, sizeof(QWIXT_INSTANCE_INFO_S) / sizeof(uint32_t)>;

// The cast compiles only if the instance information is a whole number of 32-bit words. A struct
// of 118 bytes would make an array of 29 words, or 116 bytes, and be refused.
ChannelWords WordsOf(Channel channel) { return std::bit_cast<ChannelWords>(QWIXT_GetInstanceInfo(channel)); }

// Takes words already read rather than a channel, so that a single channel and a sum of three
// share one layout.
void FillChannel(TNQ_TECOMMINFO_REC_S& record, const ChannelWords& words) {
    for (size_t i = 0; i < std::size(kChannel1Words); ++i) record.channel1[i] = words[kChannel1Words[i]];
    for (size_t i = 0; i < std::size(kChannel2Words); ++i) record.channel2[i] = words[kChannel2Words[i]];
}

}  // namespace

// Writes channel1 and channel2 only; the pid, role and states are left for the caller to fill.
void TNQ_FillCommChannelInfo(TNQ_TECOMMINFO_REC_S& record, Channel channel) { FillChannel(record, WordsOf(channel)); }

namespace {

void FillCounters(TNQ_TECOMMINFO_REC_S& record, const PeerCounters& counters) {
    record.decodeErrors = counters.decodeErrors;
    record.sequenceErrors = counters.sequenceErrors;
    record.refusals = counters.refusals;
    record.unknownTlvs = counters.unknownTlvs;
    record.batchMsgsSent = counters.batchMsgsSent;
    record.batchTlvsReceived = counters.batchTlvsReceived;
}

VerifyTime TimeOf(const ZOK_SYSTIME_S& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second};
}

// A failed add is logged with the peer's type and its code is handed on. TNQ_GetTeCommInfo does
// not look at that code, so the peers after it are still tried.
Result AddCommRecord(const TNQ_TECOMMINFO_REC_S& record, CompType type, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TECOMMINFO);
    if (result != ZOK_OK) {
        TNQ_ERROR(ctx, "Fill msg statistics fail:uiRet = %d, comp_type = %d.", result, static_cast<int>(Raw(type)));
    }
    return static_cast<Result>(result);
}

}  // namespace

void TNQ_FillCompVeriTimeInfo(TNQ_TECOMMINFO_REC_S& record, const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S&) {
    const uint8_t current = peer.ucVeriSlot;
    // The slot indexes arrays of two, and the other slot holds the previous run: with slot 1
    // current, slot 0 is the last. A slot above 1 would read past them, so the four times then
    // stay as the caller left them.
    if (current > 1) return;
    const uint8_t last = 1 - current;
    record.lastBegin = TimeOf(peer.astVeriBeginTime[last]);
    record.lastEnd = TimeOf(peer.astVeriEndTime[last]);
    record.currentBegin = TimeOf(peer.astVeriBeginTime[current]);
    record.currentEnd = TimeOf(peer.astVeriEndTime[current]);
}

namespace {

TNQ_TECOMMINFO_REC_S StateRecord(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    // Starting from zero matters: the three-channel peers never get verification times, and those
    // fields go out as 0.
    TNQ_TECOMMINFO_REC_S record{};
    record.kind = kTeCommRecordKind;
    const ShownPeerState state = TNQ_FillCommAndSmthState(peer, ctx);
    // A role longer than the field is cut short, and the text still ends in a null character.
    std::snprintf(record.role.data(), record.role.size(), "%s", state.role);
    record.commState = Raw(state.comm);
    record.activeState = Raw(state.active);
    record.passiveState = Raw(state.passive);
    record.smoothNumber = state.passiveVersion;
    FillCounters(record, peer.counters);
    return record;
}

}  // namespace

Result TNQ_FillTeCommInfo(const TNQ_COMP_INFO_S& peer, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_TECOMMINFO_REC_S record = StateRecord(peer, ctx);
    // Read once, so that the pid and the counters of one record come from the same snapshot.
    const ChannelWords words = WordsOf(peer.channel);
    record.pid = words[1];
    FillChannel(record, words);
    TNQ_FillCompVeriTimeInfo(record, peer, ctx);
    return AddCommRecord(record, peer.type, response, ctx);
}

namespace {

// The sums over a peer's three channels; flow control is on if it is on any of them.
Result FillThreeChannelInfo(const TNQ_COMP_INFO_S& peer, std::array<Channel, 3> channels, QOB_RESPONSE_S& response,
                            TNQ_LOCAL_S& ctx) {
    TNQ_TECOMMINFO_REC_S record = StateRecord(peer, ctx);
    ChannelWords sum{};
    for (bool first = true; const Channel channel : channels) {
        const ChannelWords words = WordsOf(channel);
        // A sum of pids would mean nothing, so the first channel in the list supplies it.
        if (first) record.pid = words[1];
        first = false;
        for (size_t i = 0; i < sum.size(); ++i) {
            // Flags 1, 0 and 1 give 1 here, where adding would show 2; counters 5, 7 and 0 give
            // 12. All words are summed, though FillChannel then copies only the listed ones.
            sum[i] = i == kFlowControlWord ? (sum[i] | words[i]) : sum[i] + words[i];
        }
    }
    FillChannel(record, sum);
    return AddCommRecord(record, peer.type, response, ctx);
}

}  // namespace

Result TNQ_FillGfdTeCommInfo(const GfdPeer& gfd, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // The peer's own channel has to stay first, because the record's pid is taken from it.
    return FillThreeChannelInfo(gfd, {gfd.channel, gfd.bfdi, gfd.gfdi}, response, ctx);
}

Result TNQ_FillTpoamTeCommInfo(const GtpoamPeer& gtpoam, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    return FillThreeChannelInfo(gtpoam, {gtpoam.channel, gtpoam.gtpoami, gtpoam.gfdi}, response, ctx);
}

// Every peer, in one response: no query asks for a part of them.
Result TNQ_GetTeCommInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc query command: display mpls te communication-information.\r\n");
    // The query record goes in ahead of the peers' records. The failures below are logged or
    // passed over and still return TNQ_OK, with no peer record added.
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add query return code, return code is: 0x%x\n", result);
        return TNQ_OK;
    }
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK || count != 1) {
        TNQ_QOB_ERROR(ctx, "QOB_GetQueryNum return %d", result);
        return TNQ_OK;
    }
    QOB_FIELD_COND_S condition;
    // Only the condition's value is compared, not its field id.
    if (QOB_GetTblFldCond(atom, 0, condition) != ZOK_OK || condition.Number() != kCommQueryValue) return TNQ_OK;

    PeerState& peers = ctx.peers;
    TNQ_FillTeCommInfo(peers.partner, response, ctx);
    TNQ_FillTeCommInfo(peers.tem, response, ctx);
    TNQ_FillTeCommInfo(peers.resm, response, ctx);
    TNQ_FillTeCommInfo(peers.zoban, response, ctx);
    TNQ_FillGfdTeCommInfo(peers.gfd, response, ctx);
    TNQ_FillTeCommInfo(peers.tnlm, response, ctx);
    for (const TNQ_RSVP_INFO_S& rsvp : peers.rsvp) TNQ_FillTeCommInfo(rsvp, response, ctx);
    for (const TNQ_FES_INFO_S& fes : peers.fes) TNQ_FillTeCommInfo(fes, response, ctx);
    for (const TNQ_SLA_COMP_INFO_S& sla : peers.sla) TNQ_FillTeCommInfo(sla, response, ctx);
    TNQ_FillTeCommInfo(peers.ifm, response, ctx);
    for (const TNQ_FEI_COMP_NODE_S& fei : peers.fei) TNQ_FillTeCommInfo(fei, response, ctx);
    for (const TNQ_ARP_COMP_NODE_S& arp : peers.arp) TNQ_FillTeCommInfo(arp, response, ctx);
    TNQ_FillSocketCommInfo(response, ctx);
    TNQ_FillTpoamTeCommInfo(peers.gtpoam, response, ctx);
    return TNQ_OK;
}
