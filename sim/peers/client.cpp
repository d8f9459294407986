/*
 * Plays a client towards the component: it registers, smooths its whole state, sends requests and
 * takes updates. Register starts a session; requests made before the client is open queue in
 * waiting_ and go out once OpenForRequests runs, either right after registration or after the
 * first smoothing data. Receive passes answers to OnAnswer, which moves the smoothing on from its
 * begin to its data and its end. A control message sent by Ask is repeated until its awaited
 * number is cleared or replaced. Requests, batches and updates are counted separately, from 1 in
 * each registration.
 */
#include "sim/peers/client.h"

#include <stdexcept>
#include <utility>

namespace sim {
namespace {

constexpr Duration kRegisterPeriod = 1s;
constexpr Duration kResendPeriod = 5s;

Payload Copy(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

bool IsInRequestSpace(uint8_t type) {
    return type == MSG_TNQI_UPDATE || type == MSG_TNQI_DELETE || type == MSG_TNQI_RELEASE_LSP_XC ||
           type == MSG_TNQI_FRR_LSP_XC || type == MSG_TNQI_NULL;
}

bool IsInUpdateSpace(uint8_t type) {
    return type == MSG_TNQI_PREEMPT_LSP_XC || type == MSG_TNQI_UPDATE || type == MSG_TNQI_SLSP_REPORT ||
           type == MSG_TNQI_NULL;
}

// Whether this is the awaited number, which is then awaited no more.
bool Arrived(std::optional<uint32_t>& awaited, uint32_t number) {
    if (awaited != number) return false;
    awaited.reset();
    return true;
}

}  // namespace

// ---- Sending ----

void Client::Transmit(uint8_t type, uint32_t number, Bytes tlvs, uint8_t flags) {
    const size_t length = sizeof(TNQI_MSG_HEADER_S) + tlvs.size();
    Payload message(length);
    TlvWriter out(message);
    out.Add(TNQI_MSG_HEADER_S{static_cast<uint16_t>(length), flags, type, number, 0, 0});
    out.AddBytes(tlvs);
    Send(std::move(message));
}

void Client::Answer(const TNQI_MSG_HEADER_S& header, Bytes tlvs) {
    Transmit(header.ucMsgType, header.uiTransNum, tlvs, TNQ_MSG_FLAG_ANSWER);
}

// A control message, which is repeated for as long as its answer is the awaited one.
void Client::Ask(TNQI_MSG_TYPE_E type, Payload body, std::optional<uint32_t>& awaited) {
    awaited = NewTransaction();
    Repeat(type, *awaited, std::move(body), awaited);
}

void Client::Repeat(uint8_t type, uint32_t number, Payload body, const std::optional<uint32_t>& awaited) {
    // The chain of repeats ends here once the number was answered or a newer Ask replaced it. The
    // timer holds a reference to awaited, which therefore has to be a member of the client and not
    // a local.
    if (awaited != number) return;
    Transmit(type, number, body);
    After(kResendPeriod, [=, this, &awaited] { Repeat(type, number, body, awaited); });
}

// The period is a habit, which may be taken up or dropped at any time.
void Client::Every(const std::optional<Duration>& period, std::function<void()> action) {
    // The period is read afresh through the reference each time. While it is empty the timer still
    // runs, every 5 s, to notice when it is set; a period that is set gives its first action after
    // one full period.
    After(period.value_or(kResendPeriod), [this, &period, action] {
        if (period && open_) action();
        Every(period, action);
    });
}

void Client::Request(TNQI_MSG_TYPE_E type, Payload tlvs) { Request(type, NewTransaction(), std::move(tlvs)); }

void Client::Request(TNQI_MSG_TYPE_E type, uint32_t transaction, Payload tlvs) {
    // Smoothing data passes even while the client is closed. Were it queued like the requests, it
    // would leave only after the message that ends the smoothing.
    if (type == MSG_TNQI_BATCH_UPDATE) return Transmit(type, nextBatch_++, tlvs);
    if (!open_) return waiting_.push_back({type, transaction, std::move(tlvs)});
    Transmit(type, IsInRequestSpace(type) ? nextRequest_++ : transaction, tlvs);
}

// A TLV that doesn't fit is wound back, the full message sent and the TLV written again into an
// empty one, so writeTlv may run twice and must do nothing but write. If it overflows an empty
// message, the exception ends the recursion.
void Client::Batch::Add(const std::function<void(TlvWriter&)>& writeTlv) {
    const size_t before = out_.Length();
    writeTlv(out_);
    if (!out_.Overflowed()) return;
    out_.Rewind(before);
    if (before == 0) throw std::length_error("a client's TLV is too long for a message");
    Flush();
    Add(writeTlv);
}

void Client::Batch::Flush() {
    if (out_.Length() != 0) client_.Request(type_, Copy(out_.Written()));
    out_.Rewind(0);
}

// ---- The session ----

void Client::Stop() {
    CancelTimers();
    // A new session number makes IsOverdue true for what was sent in the old one. While closed,
    // requests are still in waiting_, which Stop keeps and Restart clears.
    if (open_) ++session_;
    running_ = registered_ = open_ = false;
    smoothing_ = Smoothing::No;
    awaitedRegister_ = awaitedSmoothing_ = awaitedDataRequest_ = awaitedMisorder_ = lastMisorder_ = std::nullopt;
}

void Client::Restart() {
    waiting_.clear();
    ++session_;
    Register();
}

void Client::Register() {
    Stop();
    running_ = true;
    TryToRegister();
}

// Each attempt resets the component's end of the channel, so only the answer to the last one counts.
void Client::TryToRegister() {
    if (registered_) return;
    awaitedRegister_ = NewTransaction();
    Transmit(MSG_TNQI_REGISTER, *awaitedRegister_);
    After(kRegisterPeriod, [this] { TryToRegister(); });
}

// An answer without a TLV counts as Ready. With any other state registered_ stays false, and the
// pending timer of TryToRegister asks again.
void Client::OnRegisterAnswer(const TNQI_MSG_HEADER_S& header, Bytes body) {
    if (!Arrived(awaitedRegister_, header.uiTransNum)) return;
    const std::optional<Tlv> state = TlvReader(body).Next();
    registerAnswers.push_back(state ? tnqi::NsrState{Raw(state->As<be32>())} : tnqi::NsrState::Ready);
    if (registerAnswers.back() != tnqi::NsrState::Ready) return;

    registered_ = true;
    registeredAt_ = bus.Posted();
    nextRequest_ = nextBatch_ = expectedUpdate_ = 1;
    Every(keepalive, [this] { Request(MSG_TNQI_NULL, {}); });
    Every(retryAfter, [this] { Retry(); });
    if (!waitsForSmoothing) OpenForRequests();
}

void Client::OpenForRequests() {
    // open_ must be true before the loop, or Request would put each of them back into waiting_.
    if (std::exchange(open_, true)) return;
    std::deque<Waiting> waiting = std::exchange(waiting_, {});
    for (Waiting& request : waiting) Request(request.type, request.transaction, std::move(request.tlvs));
    Retry();
}

bool Client::IsOverdue(const Asked& asked) const {
    // Without retryAfter only a change of session counts. With it at 3000 ms, what was asked at
    // 1000 is overdue from 4000 on.
    return asked.session != session_ || (retryAfter && asked.ms + retryAfter->count() <= bus.clock.NowMs());
}

// ---- Smoothing ----

void Client::BeginSmoothing() {
    smoothing_ = Smoothing::Begun;
    nextBatch_ = 1;
    Ask(MSG_TNQI_BATCH_UPDATE_BEGIN, {}, awaitedSmoothing_);
}

void Client::SendSmoothingData() {
    {
        Batch batch(*this, MSG_TNQI_BATCH_UPDATE);
        Resend(batch);
    }
    smoothing_ = Smoothing::Ended;
    // The end names the number after the last batch: 4 after batches 1 to 3, and 1 if none was
    // sent.
    const tnqi::BatchEndMsg end{.header = {}, .reserved = 0, .seqNum = nextBatch_};
    Ask(MSG_TNQI_BATCH_UPDATE_END, Copy(Slice(BytesOf(end), sizeof(end.header))), awaitedSmoothing_);
    open_ ? Retry() : OpenForRequests();
}

void Client::RequestData(TNQI_MSG_TYPE_E smoothOrVerify) { Ask(smoothOrVerify, {}, awaitedDataRequest_); }

// ---- Receiving ----

void Client::Receive(const Envelope& message) {
    const auto header = Load<TNQI_MSG_HEADER_S>(message.data);
    if (header.usMsgLen != message.data.size()) throw std::runtime_error(name + ": a message has a wrong length");
    const Bytes body = Slice(message.data, sizeof(header));
    if (!running_) return;
    if (header.ucMsgType == MSG_TNQI_REGISTER) return OnRegisterAnswer(header, body);
    if (!registered_) return;

    if (header.IsAnswer()) {
        OnAnswer(header);
        return ReadTlvs(header, body);
    }
    switch (header.ucMsgType) {
        case MSG_TNQI_SMOOTH_REQUEST:
        case MSG_TNQI_VERIFICATION_REQUEST:
            verifying_ = header.ucMsgType == MSG_TNQI_VERIFICATION_REQUEST;
            Answer(header);
            return BeginSmoothing();
        case MSG_TNQI_BATCH_UPDATE_BEGIN:
        case MSG_TNQI_BATCH_UPDATE_END: return Answer(header);
        case MSG_TNQI_NOTIFY_EVENT: return OnNotification(header, body);
        default:
            if (!IsInUpdateSpace(header.ucMsgType) || TakeNumber(header.uiTransNum)) ReadTlvs(header, body);
    }
}

void Client::OnAnswer(const TNQI_MSG_HEADER_S& header) {
    const uint32_t number = header.uiTransNum;
    if (Arrived(awaitedDataRequest_, number)) return;
    if (Arrived(awaitedMisorder_, number)) {
        expectedUpdate_ = nextBatch_ = 1;
        return;
    }
    if (!Arrived(awaitedSmoothing_, number)) return;
    // The same awaited number serves both steps: in Begun this answers the begin and the data may
    // follow, otherwise it answers the end and the smoothing is complete.
    if (smoothing_ == Smoothing::Begun) return SendSmoothingData();
    smoothing_ = Smoothing::No;
    ++(verifying_ ? verifications : smoothings);
}

void Client::OnNotification(const TNQI_MSG_HEADER_S& header, Bytes body) {
    ReadTlvs(header, body);
    if (!acknowledges) return;
    Answer(header, body);

    // A misorder travels alone. Its acknowledgement makes the component number anew and wait for a
    // smoothing, except that it simply gives up a verification whose data went wrong. The component does
    // that once, for the first acknowledgement it matches, so a copy of the notification is answered and no
    // more: numbering anew again would give what was sent since then numbers that the component has taken.
    const std::optional<Tlv> first = TlvReader(body).Next();
    if (!first || first->type != TLV_TNQI_NOTIFY_MISORDER) return;
    if (std::exchange(lastMisorder_, header.uiTransNum) == header.uiTransNum) return;
    // With this type the count of requests starts again at 1 and a smoothing follows, even in the
    // middle of a verification.
    if (first->As<tnqi::Misorder>().msgType == MSG_TNQI_NULL) {
        nextRequest_ = 1;
    } else if (verifying_) {
        smoothing_ = Smoothing::No;
        awaitedSmoothing_.reset();
        return;
    }
    verifying_ = false;
    BeginSmoothing();
}

// False for a duplicate. What comes behind a gap is still taken, since it will not be sent again.
bool Client::TakeNumber(uint32_t number) {
    // Until the notification is acknowledged, numbers are not checked. With 5 expected, 7 is taken
    // and reported, and a 6 that comes after it is taken as well; the acknowledgement sets the
    // expected number to 1.
    if (awaitedMisorder_) return true;
    if (number < expectedUpdate_) return false;
    if (number == expectedUpdate_) {
        ++expectedUpdate_;
        return true;
    }
    ++gapsSeen;
    const auto event = [](TlvWriter& out) {
        out.AddTlv<tnqi::Misorder>(TLV_TNQI_NOTIFY_MISORDER).msgType = MSG_TNQI_NULL;
    };
    Ask(MSG_TNQI_NOTIFY_EVENT, Compose(event), awaitedMisorder_);
    return true;
}

void Client::ReadTlvs(const TNQI_MSG_HEADER_S& header, Bytes body) {
    const bool isNotification = header.ucMsgType == MSG_TNQI_NOTIFY_EVENT && !header.IsAnswer();
    TlvReader tlvs(body);
    while (auto tlv = tlvs.Next()) {
        const bool understood = Understand(header, *tlv);
        // Counted whether or not it was understood or kept, so Notified works with keepsLogs off.
        if (isNotification) ++notified_[tlv->type];
        if (understood && (!isNotification || !keepsLogs)) continue;
        (isNotification ? notifications : otherTlvs)
            .push_back({header.ucMsgType, header.uiTransNum, tlv->type, Copy(tlv->value), bus.Posted()});
    }
    if (!tlvs.AtEnd()) throw std::runtime_error(name + ": the TLVs of a message do not add up");
}

size_t Client::Notified(uint16_t tlvType) const {
    const auto count = notified_.find(tlvType);
    return count == notified_.end() ? 0 : count->second;
}

}  // namespace sim
