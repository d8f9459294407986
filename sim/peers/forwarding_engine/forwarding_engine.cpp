// The agent's side of FESI.
#include "sim/peers/forwarding_engine/forwarding_engine.h"

#include <algorithm>

namespace sim {
namespace {

template <WireLayout Value>
std::function<void(TlvWriter&)> OneTlv(FESI_TLV_TYPE_E type, const Value& value) {
    return [=](TlvWriter& out) { out.AddTlv(type, value); };
}

template <WireLayout Value>
Value FirstValue(Bytes message) {
    return TlvReader(message, sizeof(FESI_MSG_HEADER_S)).Next().value_or(Tlv{}).As<Value>();
}

}  // namespace

// ---- What the engine asks ----

void ForwardingEngine::Start() {
    ReportService(fesi::kInService, [this](Bytes) {
        inService_ = true;
        for (const uint16_t tableId : subscriptions) {
            // Asking any sooner would lose what changes between the pass and the first download.
            Request(MSG_FESI_SUBSCRIBE_TABLE_STATE, tableId,
                    OneTlv(TLV_FESI_SUBSCRIBE_TABLE_STATE, fesi::TableId{tableId}), [this](Bytes) {
                        if (--subscribing_ == 0) Resynchronise();
                    });
        }
        subscribing_ = subscriptions.size();
    });
}

void ForwardingEngine::Restart() {
    tables.Clear();
    tableStates.clear();
    Start();
}

void ForwardingEngine::LeaveService() { ReportService(fesi::kOutOfService, {}); }

// The component resets its channel on every report, so all that was under way is over.
void ForwardingEngine::ReportService(fesi::ServiceState state, OnAnswer onAnswer) {
    inService_ = false;
    pending_.clear();
    passes_.clear();
    CancelTimers();
    Request(MSG_FESI_SERVICE_STATE_NOTIFY_ERROR, FESI_TABLE_P2P, OneTlv(TLV_FESI_SERVICE_STATE, fesi::Service{state}),
            std::move(onAnswer));
}

void ForwardingEngine::Resynchronise() { RequestOnAllTables(MSG_FESI_SMOOTH_REQUEST); }
void ForwardingEngine::Verify() { RequestOnAllTables(MSG_FESI_VERIFICATION_REQUEST); }
void ForwardingEngine::StopVerifying() { Request(MSG_FESI_VERIFICATION_STOP_REQUEST, FESI_TABLE_P2P); }
void ForwardingEngine::EndBlackout() { Request(MSG_FESI_BLACKOUT_PERIOD, FESI_TABLE_P2P); }

void ForwardingEngine::RequestOnAllTables(FESI_MSG_TYPE_E type) {
    Request(type, FESI_TABLE_ALL, OneTlv(TLV_FESI_SUBSCRIBE_TABLE_ALL, fesi::Sequence{nextRequest_, type}));
}

void ForwardingEngine::SubscribeToContent(uint16_t tableId) {
    Request(MSG_FESI_SUBSCRIBE_TABLE, tableId,
            OneTlv(TLV_FESI_SUBSCRIBE_TABLE, fesi::Subscription{.usTableId = tableId}));
}

void ForwardingEngine::Unsubscribe(uint16_t tableId) {
    Request(MSG_FESI_UNSUBSCRIBE_TABLE, tableId,
            OneTlv(TLV_FESI_SUBSCRIBE_TABLE, fesi::Subscription{.usTableId = tableId}));
}

void ForwardingEngine::ReportOverrun(const fesi::Nhlfe& nhlfe) {
    Request(MSG_FESI_RES_OVERRUN_NOTIFY, FESI_TABLE_P2P, [&](TlvWriter& out) {
        auto tlv = out.Open(TLV_FESI_OVERRUN_RSVP_NHLFE);
        out.AddTlv<fesi::Overrun>(
            0, {.uiNhlfeID = nhlfe.nhlfeId, .uiLspXcIndex = nhlfe.lspXcIndex, .ucLspXcType = nhlfe.xcType});
        out.AddTlv<be32>(0);
    });
}

// The answer tells at which number the stream goes on. Everything before that is made up for by a new pass.
void ForwardingEngine::ReportGap(Stream& stream) {
    ++counts.gaps;
    stream.broken = true;
    passes_.clear();
    Request(MSG_FESI_NOTIFY_SEQUENCE_ERROR, FESI_TABLE_P2P,
            OneTlv(TLV_FESI_NOTIFY_SEQUENCE_ERROR, fesi::Sequence{stream.expected, stream.type}),
            [this, &stream](Bytes answer) {
                stream = {stream.type, FirstValue<fesi::Sequence>(answer).uiSequenceNo};
                passes_.clear();
                Resynchronise();
            });
}

void ForwardingEngine::Request(FESI_MSG_TYPE_E type, uint16_t tableId, const std::function<void(TlvWriter&)>& tlvs,
                               OnAnswer onAnswer) {
    const uint32_t number = nextRequest_++;
    pending_[number] = std::move(onAnswer);
    SendUntilAnswered(number, Compose([&](TlvWriter& out) {
                          auto& header = out.Add<FESI_MSG_HEADER_S>();
                          header = {.ucMsgType = type, .uiSeqNum = number, .usTableId = tableId, .uiTransNum = number};
                          if (tlvs) tlvs(out);
                          header.usMsgLen = static_cast<uint16_t>(out.Length());
                      }));
}

void ForwardingEngine::SendUntilAnswered(uint32_t number, Payload request) {
    if (!pending_.contains(number)) return;
    Send(request);
    After(kRetryTime, [=, this] { SendUntilAnswered(number, request); });
}

// ---- What it is sent ----

void ForwardingEngine::Receive(const Envelope& message) {
    const auto header = Load<FESI_MSG_HEADER_S>(message.data);
    if (!Holds<FESI_MSG_HEADER_S>(message.data) || header.usMsgLen != message.data.size()) {
        return Fault(header, "its length is not that of the bytes sent");
    }
    if (message.IsAnswer()) return ReceiveAnswer(header, message.data);

    switch (header.ucMsgType) {
        case MSG_FESI_UPDATE_TABLE:
            ++(message.data.size() == sizeof(header) ? counts.keepalives : counts.downloads);
            return ReceiveObjects(downloads_, header, message.data);
        case MSG_FESI_BATCH_UPDATE_TABLE: ++counts.batchMessages; return ReceiveObjects(batches_, header, message.data);
        default: return ReceiveRequest(header, message);
    }
}

void ForwardingEngine::ReceiveAnswer(const FESI_MSG_HEADER_S& header, Bytes message) {
    // Also the answer to a repeated report: the numbers start again behind each one.
    if (header.ucMsgType == MSG_FESI_SERVICE_STATE_NOTIFY_ERROR) {
        downloads_ = {downloads_.type};
        batches_ = {batches_.type};
    }
    if (auto request = pending_.extract(header.uiSeqNum); request && request.mapped()) request.mapped()(message);
}

// Only a copy of the message taken last is a duplicate. The component numbers its downloads anew behind each
// service report that it answers, a repeated one too: when the answer to the repeat is lost, the next download
// takes the number of one already taken, and is the gap that the repeat made.
void ForwardingEngine::ReceiveObjects(Stream& stream, const FESI_MSG_HEADER_S& header, Bytes message) {
    const bool isDuplicate = header.uiSeqNum + 1 == stream.expected && std::ranges::equal(message, stream.last);
    if (!inService_ || stream.broken || isDuplicate) return;
    if (header.uiSeqNum != stream.expected) return ReportGap(stream);
    ++stream.expected;
    stream.last.assign(message.begin(), message.end());

    TlvReader tlvs(message, sizeof(header));
    if (tlvs.AtEnd()) return;
    const auto instance = tlvs.Next();
    if (!instance || instance->type != TLV_FESI_INST_VRF || instance->value.size() != sizeof(fesi::Instance)) {
        return Fault(header, "it does not begin with the instance");
    }
    if (tlvs.AtEnd() && header.ucMsgType == MSG_FESI_BATCH_UPDATE_TABLE) ++counts.emptyBatchMessages;
    while (auto object = tlvs.Next()) {
        if (!tables.Apply(*object)) Fault(header, "a malformed object of type " + std::to_string(object->type));
    }
    if (!tlvs.AtEnd()) Fault(header, "its TLVs do not add up");
}

// Each is answered with its own echo.
void ForwardingEngine::ReceiveRequest(const FESI_MSG_HEADER_S& header, const Envelope& message) {
    if (!inService_) return;
    Payload echo = message.data;
    FESI_MSG_HEADER_S answer = header;
    answer.ucFlag |= TNQ_MSG_FLAG_ANSWER;
    Store(echo, 0, answer);
    Send(std::move(echo));

    switch (header.ucMsgType) {
        case MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN:
        case MSG_FESI_BATCH_UPDATE_TABLE_STATE_END: break;
        case MSG_FESI_BATCH_UPDATE_TABLE_STATE:
            tableStates[header.usTableId] = FirstValue<fesi::BatchTableState>(message.data).state;
            break;
        case MSG_FESI_BATCH_UPDATE_BEGIN:
        case MSG_FESI_BATCH_UPDATE_END: ReceiveBatchMark(header); break;
        case MSG_FESI_VERIFICATION_DATA_STOP: passes_.clear(); break;
        case MSG_FESI_TABLE_QUICK_DEL: QuickDelete(); break;
        default: Fault(header, "it is no request of the component's");
    }
}

// Both marks carry the number of the next data message, so a pass that lost its last one sweeps nothing.
void ForwardingEngine::ReceiveBatchMark(const FESI_MSG_HEADER_S& header) {
    if (batches_.broken) return;
    if (header.uiTransNum != batches_.expected) return ReportGap(batches_);

    if (header.ucMsgType == MSG_FESI_BATCH_UPDATE_BEGIN) {
        passes_[header.usTableId] = tables.Mark();
    } else if (auto pass = passes_.extract(header.usTableId)) {
        tables.Sweep(pass.key(), pass.mapped());
        counts.passes += pass.key() == FESI_TABLE_P2P;
    }
}

void ForwardingEngine::QuickDelete() {
    ++counts.quickDeletes;
    tables.Clear();
    After(quickDeleteTime, [this] { Request(MSG_FESI_QUICK_DEL_END, FESI_TABLE_P2P); });
}

void ForwardingEngine::Fault(const FESI_MSG_HEADER_S& header, const std::string& what) {
    faults_.push_back(name + " got message " + std::to_string(header.uiSeqNum) + " of type " +
                      std::to_string(header.ucMsgType) + ": " + what);
}

}  // namespace sim
