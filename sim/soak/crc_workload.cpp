#include "sim/soak/crc_workload.h"

namespace sim {
namespace {

// The interface that every RSVP LSP with an in-segment comes in by.
constexpr uint32_t kLspsInIf = 11;
// Of every hundred actions, those beside which each change comes. Errors are mostly reported rather than cleared,
// and the global BFD switch, once off, is soon on again, so that most checks find the sessions asked for.
constexpr uint32_t kPercentThreshold = 4;
constexpr uint32_t kPercentErrors = 4;
constexpr uint32_t kPercentBfdOff = 1;
constexpr uint32_t kPercentAgentFull = 1;
constexpr uint32_t kPercentErrorsReported = 85;
constexpr uint32_t kPercentNoThreshold = 10;
constexpr uint32_t kPercentBfdBackOn = 10;
constexpr uint32_t kPercentFullTold = 80;
constexpr uint32_t kPercentTemSubscribes = 75;
constexpr uint32_t kPerMilleSubscribedAgain = 5;
constexpr uint32_t kPercentBfdOffAtNewBackup = 20;

}  // namespace

void CrcWorkload::Note(const char* what) const {
    if (trace_) *trace_ << "   CRC: " << what << '\n';
}

void CrcWorkload::Act() {
    if (bfdOff_ && random_.Percent(kPercentBfdBackOn)) SwitchBfd(true);
    uint32_t draw = random_.Below(100);
    if (draw < kPercentThreshold) return ChangeThreshold();
    draw -= kPercentThreshold;
    if (draw < kPercentErrors) return ReportErrors();
    draw -= kPercentErrors;
    if (draw < kPercentBfdOff) return bfdOff_ ? void() : SwitchBfd(false);
    draw -= kPercentBfdOff;
    if (draw < kPercentAgentFull) return FillOrEmptyAgent();
}

// The link is enabled first if it is not; a threshold of 0 and 0 stops the detection.
void CrcWorkload::ChangeThreshold() {
    if (!router_.config.TeLinks().contains(kLspsInIf)) {
        Note("the operator enables the LSPs' TE link");
        router_.config.ChangeTeLink(kLspsInIf, QOB_OP_ADD);
    }
    const bool none = random_.Percent(kPercentNoThreshold);
    const uint8_t coefficient = none ? 0 : 1 + random_.Below(9);
    const uint8_t power = none ? 0 : 1 + random_.Below(9);
    Note(none ? "the operator takes the threshold off the LSPs' TE link"
              : "the operator sets the LSPs' TE link's threshold");
    router_.config.ChangeTeLink(kLspsInIf, QOB_OP_SET, coefficient, power);
}

// Reported with the link's threshold, which the interface manager has from the operator's setting.
void CrcWorkload::ReportErrors() {
    Ifm::Port port = router_.ifm.At(kLspsInIf);
    port.crc[0] = random_.Percent(kPercentErrorsReported) ? 1 : 0;
    Note(port.crc[0] != 0 ? "the interface manager reports errors on the LSPs' TE link"
                          : "the interface manager reports no errors on the LSPs' TE link");
    router_.ifm.Change(kLspsInIf, port);
}

void CrcWorkload::SwitchBfd(bool on) {
    Note(on ? "the operator turns the global BFD switch on" : "the operator turns the global BFD switch off");
    bfdOff_ = !on;
    router_.config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, on ? QOB_OP_ADD : QOB_OP_DELETE);
}

void CrcWorkload::AtNewBackup() {
    if (bfdOff_ || !newBackups_.Percent(kPercentBfdOffAtNewBackup)) return;
    Note("while the master has yet to back up to its new standby:");
    SwitchBfd(false);
    SwitchBfd(true);
}

void CrcWorkload::FillOrEmptyAgent() {
    BfdAgent& agent = router_.bfdAgent;
    if (agent.IsCrcFull()) {
        Note("the BFD agent has room for CRC sessions again");
        return agent.MakeRoomCrc();
    }
    const bool told = random_.Percent(kPercentFullTold);
    Note(told ? "the BFD agent's CRC sessions fill its table, and it says so"
              : "the BFD agent's CRC sessions fill its table, and it does not say so");
    agent.FillUpCrc(told);
}

void CrcWorkload::Heal() {
    if (bfdOff_) SwitchBfd(true);
    if (router_.bfdAgent.IsCrcFull()) router_.bfdAgent.MakeRoomCrc();
}

void CrcSubscriptionWorkload::Start() {
    if (!random_.Percent(kPercentTemSubscribes)) return;
    if (trace_) *trace_ << "   CRC: TEM subscribes to the LSPs' CRC information\n";
    router_.tem.SubscribeCrc();
}

void CrcSubscriptionWorkload::Act() {
    if (!router_.tem.SubscribesCrc() || random_.Below(1000) >= kPerMilleSubscribedAgain) return;
    if (trace_) *trace_ << "   CRC: TEM subscribes to the LSPs' CRC information again\n";
    router_.tem.SubscribeCrc();
}

}  // namespace sim
