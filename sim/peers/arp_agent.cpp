// The ARP agent's side of ARPI.
#include "sim/peers/arp_agent.h"

namespace sim {

void ArpAgent::Restart() {
    registered_ = pushing_ = false;
    table_.clear();
    pushed_.clear();
    CancelTimers();
}

// An acknowledgement is the message itself with the flag, which names what it acknowledges.
void ArpAgent::Acknowledge(const Envelope& message) {
    Payload answer = message.data;
    answer[offsetof(ARPI_MSG_HEADER_S, ucFlags)] |= TNQ_MSG_FLAG_ANSWER;
    Send(std::move(answer));
}

std::optional<ArpAgent::NextHop> ArpAgent::Read(const Tlv& tlv) {
    if (!tlv.Holds<ARPI_NHP_S>()) {
        ++malformed;
        return std::nullopt;
    }
    const auto value = tlv.As<ARPI_NHP_S>();
    return NextHop{value.uiOutIfIndex, value.uiIP4Addr};
}

// The component ends the push on the notice; the agent, whose table would stay short, asks for another by
// registering again, as it does after a restart.
void ArpAgent::ReportGap() {
    ++gaps;
    pushing_ = false;
    Payload error(sizeof(ARPI_MSG_HEADER_S));
    ARPI_MSG_HEADER_S notice{};
    notice.usMsgLen = sizeof(notice);
    notice.ucMsgType = MSG_ARPPI_PUSH_DATA_ERROR;
    Store(Buffer(error), 0, notice);
    Send(std::move(error));
    if (askToRegister) After(kRegisterAgainAfter, askToRegister);
}

void ArpAgent::Receive(const Envelope& message) {
    const auto header = Load<ARPI_MSG_HEADER_S>(message.data);
    if (message.data.size() < sizeof(header) || header.usMsgLen != message.data.size()) {
        ++malformed;
        return;
    }
    TlvReader tlvs(message.data, sizeof(header));
    switch (header.ucMsgType) {
        case MSG_ARPPI_REGISTER:
            ++registers;
            registered_ = true;
            pushing_ = false;
            return Acknowledge(message);
        case MSG_ARPPI_PUSH_DATA_BEGIN:
            if (!registered_) return;
            pushing_ = true;
            pushed_.clear();
            namedByPush_.clear();
            expectedBatch_ = header.uiBatchSn + 1;  // the first batch follows the number that the begin names
            return Acknowledge(message);
        case MSG_ARPPI_PUSH_DATA:
            if (!pushing_) return;
            ++pushMessages;
            if (header.uiBatchSn != expectedBatch_) return ReportGap();
            ++expectedBatch_;
            while (auto tlv = tlvs.Next()) {
                if (tlv->type != TLV_ARPPI_ADD_NHP) ++malformed;
                const auto hop = Read(*tlv);
                if (!hop) continue;
                pushed_.insert(*hop);
                if (!namedByPush_.insert(*hop).second) ++duplicates;
            }
            if (!tlvs.AtEnd()) ++malformed;
            return;
        case MSG_ARPPI_PUSH_DATA_END:
            if (!pushing_) return Acknowledge(message);
            // The end names the batch that would follow the last: one lost at the end is a gap as well.
            if (header.uiBatchSn != expectedBatch_) return ReportGap();
            pushing_ = false;
            ++pushes;
            table_ = std::exchange(pushed_, {});
            return Acknowledge(message);
        case MSG_ARPPI_REAL_PUSH_DATA:
            if (!registered_) return;
            while (auto tlv = tlvs.Next()) {
                const auto hop = Read(*tlv);
                if (!hop) continue;
                ++realPushes;
                auto& into = pushing_ ? pushed_ : table_;
                if (tlv->type == TLV_ARPPI_ADD_NHP) {
                    into.insert(*hop);
                    if (pushing_) table_.insert(*hop);
                } else if (tlv->type == TLV_ARPPI_DEL_NHP) {
                    into.erase(*hop);
                    table_.erase(*hop);
                } else {
                    ++malformed;
                }
            }
            return Acknowledge(message);
        case MSG_ARPPI_PUSH_DATA_ERROR: return;  // the echo of its own notice
        default: ++malformed; return;
    }
}

}  // namespace sim
