// TEM's subscription to the CRC information of the LSPs, and the notifications of their CRC errors.
#include "sim/peers/client_keys.h"
#include "sim/peers/tem/tem.h"

namespace sim {
namespace {

constexpr uint16_t kTlvCrcLabel = 80;
constexpr uint16_t kTlvCrcRate = 81;
constexpr uint8_t kPathReported = 1;
constexpr uint8_t kIngressReceived = 2;

struct CrcRate {
    uint8_t type;
    uint8_t coefficient;
    uint8_t power;
    uint8_t reserved;
};
static_assert(sizeof(CrcRate) == 4);

}  // namespace

void TemClient::SubscribeCrc() {
    crcSubscriber_ = true;
    SendCrcSubscription();
}

// The subscription names nothing: it is for every LSP.
void TemClient::SendCrcSubscription() {
    crcAsked_ = Now();
    Request(MSG_TNQI_SUBSRIBE, Compose([](TlvWriter& out) { out.AddTlv(TLV_TNQI_SUBS_LSP_CRC_INFO, be32{0}); }));
}

void TemClient::OnCrcRates(const Tlv& tlv) {
    TNQ_LSP_KEY_S key{};
    CrcRates rates;
    TlvReader subTlvs = tlv.SubTlvs();
    while (auto sub = subTlvs.Next()) {
        ReadKey(*sub, key);
        if (sub->type == kTlvCrcLabel) rates.inLabel = Raw(sub->As<be32>());
        if (sub->type != kTlvCrcRate) continue;
        const auto rate = sub->As<CrcRate>();
        if (rate.type == kIngressReceived) {
            rates.receivedCoefficient = rate.coefficient;
            rates.receivedPower = rate.power;
        } else if (rate.type == kPathReported) {
            rates.pathCoefficient = rate.coefficient;
            rates.pathPower = rate.power;
        }
    }
    crcHeard_[key] = rates;
}

}  // namespace sim
