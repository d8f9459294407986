/*
 * Plays the FEI's end of FEII as a chain of answered steps. A smooth request leads to a begin, the
 * answer to the begin releases the updates and the end, and the answer to the end counts the
 * batch. Two numberings run side by side: sequence numbers order what is sent, while transaction
 * numbers tie an answer to the begin or end that waits for it. The table of unanswered
 * transactions drives both the repeats and the next step, so removing an entry stops its repeats.
 */
#include "sim/peers/fei_agent.h"

#include <algorithm>

namespace sim {
namespace {

using namespace feii;

constexpr Duration kRepeatAfter = 5s;
// Tested before each report is added, so a message may pass it by part of one report: at 990 bytes
// another still goes in.
constexpr size_t kRoom = 1000;  // of a batch update

}  // namespace

void FeiAgent::Send(uint8_t type, uint8_t flags, uint32_t transNum, uint32_t seqNum,
                    const std::function<void(TlvWriter&)>& tlvs) {
    Peer::Send(Compose([&](TlvWriter& out) {
        auto& header = out.Add<FEII_MSG_HEADER_S>();
        header.flags = flags;
        header.MsgType = type;
        header.TransNum = transNum;
        header.fixedOne = kHeaderFixedOne;
        header.SeqNum = seqNum;
        if (tlvs) tlvs(out);
        // Filled in last, when the TLVs have given the message its full length.
        header.MsgLength = static_cast<uint16_t>(out.Length());
    }));
}

void FeiAgent::WriteReport(TlvWriter& out, const ApsKey& key, const Aps& aps) {
    auto report = out.Open(TLV_FEII_RING_APS_REPORT_STATE);
    out.AddTlv(TLV_FEII_RING_APS_KEY, feii::ApsKey{.APSIndex = key.first, .RingDirect = key.second});
    out.AddTlv(TLV_FEII_RING_APS_STATE, feii::ApsState{.SwitchResult = aps.switchResult, .State = aps.state});
    out.AddTlv(TLV_FEII_RING_APS_ALARM, feii::ApsAlarm{.AlarmEvent = aps.alarmEvent});
}

void FeiAgent::Report(uint32_t apsIndex, uint8_t direction, Aps state) {
    // Stored before sending, so a batch built later carries this state even if the report is lost.
    // The report has transaction number 0 and is not repeated.
    aps[{apsIndex, direction}] = state;
    batchGivenUp = false;
    Send(MSG_FEII_FWD_REPORT_INFO, FEII_FLAG_REQUEST, 0, nextSeq_++, [&](TlvWriter& out) {
        WriteReport(out, {apsIndex, direction}, state);
    });
}

void FeiAgent::SendUntilAnswered(uint8_t type, uint32_t seqNum) {
    const uint32_t number = ++nextTrans_;
    unanswered_[number] = type;
    Repeat(type, number, seqNum, generation_);
}

void FeiAgent::Repeat(uint8_t type, uint32_t number, uint32_t seqNum, uint32_t generation) {
    // Stops when the answer has removed the number, a new smooth request has cleared the table, or
    // a restart has changed the generation. A repeat keeps both its numbers, so it leaves no hole
    // in the sequence.
    if (generation != generation_ || !unanswered_.contains(number)) return;
    Send(type, FEII_FLAG_REQUEST, number, seqNum, [](TlvWriter& out) {
        out.AddTlv(TLV_FEII_SMOOTH_INFO, SmoothInfo{.SmoothType = kSmoothType, .SmoothId = kSmoothId});
    });
    After(kRepeatAfter, [=, this] { Repeat(type, number, seqNum, generation); });
}

// The updates are numbered after the begin, and the end after them.
void FeiAgent::SendBatch() {
    batchGivenUp = false;
    // If the begin took number 1 and the states fill two messages, these take 2 and 3 and the end
    // takes 4. With no state held, the end follows the begin directly.
    std::vector<std::pair<ApsKey, Aps>> rest(aps.begin(), aps.end());
    size_t at = 0;
    while (at < rest.size()) {
        Send(MSG_FEII_BATCH_UPDATE, FEII_FLAG_REQUEST, 0, nextSeq_++, [&](TlvWriter& out) {
            while (at < rest.size() && out.Length() < kRoom) {
                WriteReport(out, rest[at].first, rest[at].second);
                ++at;
            }
        });
    }
    SendUntilAnswered(MSG_FEII_SMOOTH_END, nextSeq_++);
}

void FeiAgent::Receive(const Envelope& message) {
    if (keepsLogs) received.push_back(message.data);
    const auto header = Load<FEII_MSG_HEADER_S>(message.data);
    if (header.MsgLength != message.data.size()) throw std::runtime_error("the FEI was sent a message cut short");
    const bool answer = (header.flags & FEII_FLAG_ANSWER) != 0;
    if (answer) {
        const auto pending = unanswered_.find(header.TransNum);
        // The type must match as well as the number. As the entry is then erased, a second answer
        // to the same begin does not send the batch twice.
        if (pending == unanswered_.end() || pending->second != header.MsgType) return;
        unanswered_.erase(pending);
        if (header.MsgType == MSG_FEII_SMOOTH_BEGIN) SendBatch();
        if (header.MsgType == MSG_FEII_SMOOTH_END) ++batches;
        return;
    }
    Payload reply(message.data.begin(), message.data.end());
    reply[offsetof(FEII_MSG_HEADER_S, flags)] = FEII_FLAG_ANSWER;
    switch (header.MsgType) {
        case MSG_FEII_SMOOTH_REQUEST:
            ++smoothRequests;
            Peer::Send(std::move(reply));
            // A batch already under way is given up for the new one.
            unanswered_.clear();
            // The new begin gets a fresh transaction number, so a late answer to the abandoned one
            // finds no entry and is ignored.
            SendUntilAnswered(MSG_FEII_SMOOTH_BEGIN, nextSeq_++);
            return;
        case MSG_FEII_NOTIFY_ERROR:
            ++gapsTold;
            Peer::Send(std::move(reply));
            return;
        default: return;
    }
}

void FeiAgent::Restart() {
    // Must run before the table is cleared. A pending begin sets the flag, a pending end does not,
    // and a flag already set survives another restart.
    for (const auto& [number, type] : unanswered_) batchGivenUp = batchGivenUp || type == MSG_FEII_SMOOTH_BEGIN;
    CancelTimers();
    unanswered_.clear();
    ++generation_;
    // The sequence starts over at 1, but nextTrans_ runs on, so answers to transactions from
    // before the restart match nothing.
    nextSeq_ = 1;
}

void FeiAgent::BeginAgain() {
    const auto beginning = [](const auto& pending) { return pending.second == MSG_FEII_SMOOTH_BEGIN; };
    // The flag is left set here and falls when the begin is answered or a report is sent. Until
    // then, the search for a pending begin keeps a second call from starting another.
    if (batchGivenUp && std::ranges::none_of(unanswered_, beginning)) {
        SendUntilAnswered(MSG_FEII_SMOOTH_BEGIN, nextSeq_++);
    }
}

}  // namespace sim
