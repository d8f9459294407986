#include "sim/soak/config_record_workload.h"

#include <iterator>
#include <vector>

namespace sim {
namespace {

// Of every thousand actions, those beside which the operator configures a remote label, deletes one, changes the
// TE site, period verification, a system verification, a health switch or the self-ping rates.
constexpr uint32_t kPermilleRemoteLabelChanged = 20;
constexpr uint32_t kPermilleRemoteLabelDeleted = 10;
constexpr uint32_t kPermilleTeSite = 8;
constexpr uint32_t kPermillePeriodVerify = 8;
constexpr uint32_t kPermilleSysVerify = 8;
constexpr uint32_t kPermilleHealth = 4;
constexpr uint32_t kPermilleCar = 4;
// Of the remote labels configured, the percentages that name no label or a second one of a remote tunnel; of
// those deleted, that go through the record of another remote tunnel.
constexpr uint32_t kPercentNoLabel = 5;
constexpr uint32_t kPercentSecondLabel = 10;
constexpr uint32_t kPercentDeletedThroughAnother = 10;
constexpr uint32_t kFirstRemoteLabel = 0x7100;
constexpr uint32_t kRemoteLabels = 10;
// The remote tunnels: a few of two IPv4 ingresses, and a few of an IPv6 one.
constexpr uint32_t kRemoteIngresses[] = {0x05050505, 0x06060606};
constexpr uint32_t kRemoteTunnels = 3;
constexpr uint32_t kIpv6RemoteTunnels = 2;

// The bytes that name the remote tunnel, all but the label.
bool SameRemoteTunnel(const cfgi::SrTpRemoteLabelRecord& a, const cfgi::SrTpRemoteLabelRecord& b) {
    return a.tnltype == b.tnltype && a.ingressLsrId == b.ingressLsrId && a.RemoteTnlId == b.RemoteTnlId &&
           a.ipv6IngressLsrId == b.ipv6IngressLsrId;
}

const char* OpText(QOB_OP_E opCode) {
    switch (opCode) {
        case QOB_OP_ADD: return "the operator adds";
        case QOB_OP_SET: return "the operator sets";
        case QOB_OP_DELETE: return "the operator deletes";
        default: return "the operator updates";
    }
}

}  // namespace

void ConfigRecordWorkload::Note(const std::string& what, const cfgi::SrTpRemoteLabelRecord& record) const {
    if (!trace_) return;
    *trace_ << "   SR-TP remote label: " << what << ' ' << record.RemoteLabel.value()
            << (record.tnltype == 1 ? " of IPv6 tunnel " : " of tunnel ") << record.RemoteTnlId.value() << " from "
            << std::hex << record.ingressLsrId.value() << std::dec << '\n';
}

void ConfigRecordWorkload::Act() {
    uint32_t draw = random_.Below(1000);
    const auto drawn = [&draw](uint32_t permille) {
        if (draw < permille) return true;
        draw -= permille;
        return false;
    };
    if (drawn(kPermilleRemoteLabelChanged)) return ChangeRemoteLabel();
    if (drawn(kPermilleRemoteLabelDeleted)) return DeleteRemoteLabel();
    if (drawn(kPermilleTeSite)) return ChangeTeSite();
    if (drawn(kPermillePeriodVerify)) return ChangePeriodVerify();
    if (drawn(kPermilleSysVerify)) return ChangeSysVerify();
    if (drawn(kPermilleHealth)) return ChangeHealth();
    if (drawn(kPermilleCar)) return ChangeCar();
}

// The first record of a view is added, the next ones set; now and then the operator deletes it, with the record
// that is stored.
template <WireLayout T>
QOB_OP_E ConfigRecordWorkload::DrawOpCode(const std::vector<T>& stored, uint32_t percentDeleted) {
    if (stored.empty()) return QOB_OP_ADD;
    return random_.Percent(percentDeleted) ? QOB_OP_DELETE : QOB_OP_SET;
}

// The auto-clear time of a static LSP's loopback, in minutes, and the delay of an FRR switch's download, in
// milliseconds.
void ConfigRecordWorkload::ChangeTeSite() {
    constexpr uint32_t kDelays[] = {0, 50, 500, 3000};
    const auto stored = router_.config.StoredOf<cfgi::TeSiteRecord>();
    const QOB_OP_E opCode = DrawOpCode(stored, 15);
    cfgi::TeSiteRecord site{};
    if (opCode == QOB_OP_DELETE) {
        site = stored.front();
    } else {
        site.loopbackClTime = random_.Below(3);
        site.FrrSwitchDelayTime = kDelays[random_.Below(std::size(kDelays))];
    }
    if (trace_) {
        *trace_ << "   TE site: " << OpText(opCode) << " loopback clear " << site.loopbackClTime.value()
                << " min, FRR switch delay " << site.FrrSwitchDelayTime.value() << " ms\n";
    }
    router_.config.ChangeTeSite(site, opCode);
}

// On with a period, or off.
void ConfigRecordWorkload::ChangePeriodVerify() {
    constexpr uint32_t kPeriods[] = {20, 60, 300};
    const auto stored = router_.config.StoredOf<cfgi::PeriodVerifyRecord>();
    const QOB_OP_E opCode = DrawOpCode(stored, 15);
    cfgi::PeriodVerifyRecord record{};
    if (opCode == QOB_OP_DELETE) {
        record = stored.front();
    } else {
        record.enable = random_.Percent(70) ? 1u : 0u;
        record.periodSeconds = kPeriods[random_.Below(std::size(kPeriods))];
    }
    if (trace_) {
        *trace_ << "   period verification: " << OpText(opCode) << " enable " << record.enable.value() << " period "
                << record.periodSeconds.value() << " s\n";
    }
    router_.config.ChangePeriodVerify(record, opCode);
}

// Of TEM, RSVP or the partner towards this component, now and then of another producer or towards another
// consumer, which the component passes over.
void ConfigRecordWorkload::ChangeSysVerify() {
    constexpr cfgi::CompType kProducers[] = {cfgi::kTem, cfgi::kRsvp, cfgi::kTnq, cfgi::kGfd};
    cfgi::SysVerifyRecord record{};
    record.ProducerType = Raw(kProducers[random_.Below(std::size(kProducers))]);
    record.ConsumerType = Raw(random_.Percent(90) ? cfgi::kTnq : cfgi::kTem);
    record.CurrentState = static_cast<uint8_t>(random_.Below(3));
    const auto stored = router_.config.StoredOf<cfgi::SysVerifyRecord>();
    const bool known = std::ranges::any_of(stored, [&](const auto& kept) {
        return kept.ProducerType == record.ProducerType && kept.ConsumerType == record.ConsumerType;
    });
    QOB_OP_E opCode = known ? QOB_OP_SET : QOB_OP_ADD;
    if (known && random_.Percent(10)) opCode = QOB_OP_DELETE;
    if (trace_) {
        *trace_ << "   system verification: " << OpText(opCode) << " producer " << record.ProducerType.value()
                << " consumer " << record.ConsumerType.value() << " state " << unsigned{record.CurrentState} << '\n';
    }
    router_.config.ChangeSysVerify(record, opCode);
}

// The global switch, or that of this component's application, now and then of another application.
void ConfigRecordWorkload::ChangeHealth() {
    constexpr uint32_t kTnqApplication = 21;
    const uint32_t on = random_.Below(2);
    if (random_.Percent(50)) {
        const auto stored = router_.config.StoredOf<cfgi::TavuSwitchRecord>();
        const QOB_OP_E opCode = DrawOpCode(stored, 10);
        const cfgi::TavuSwitchRecord record{.on = opCode == QOB_OP_DELETE ? stored.front().on.value() : on};
        if (trace_) *trace_ << "   health: " << OpText(opCode) << " global switch " << record.on.value() << '\n';
        router_.config.ChangeTavuSwitch(record, opCode);
        return;
    }
    const cfgi::TavuAppSwitchRecord record{.applicationId = random_.Percent(85) ? kTnqApplication : 22, .on = on};
    const auto stored = router_.config.StoredOf<cfgi::TavuAppSwitchRecord>();
    const bool known =
        std::ranges::any_of(stored, [&](const auto& kept) { return kept.applicationId == record.applicationId; });
    QOB_OP_E opCode = known ? QOB_OP_SET : QOB_OP_ADD;
    if (known && random_.Percent(25)) opCode = QOB_OP_DELETE;
    if (trace_) {
        *trace_ << "   health: " << OpText(opCode) << " switch of application " << record.applicationId.value() << ' '
                << record.on.value() << '\n';
    }
    router_.config.ChangeTavuAppSwitch(record, opCode);
}

// The rates of self-ping sessions, none now and then, and now and then those of another type of session.
void ConfigRecordWorkload::ChangeCar() {
    constexpr uint16_t kSelfPingSession = 50;
    cfgi::CarSpecRecord record{};
    record.type = random_.Percent(85) ? kSelfPingSession : uint16_t{51};
    if (random_.Percent(80)) {
        record.packetLength = static_cast<uint16_t>(64 + random_.Below(1400));
        record.cir = 64 + random_.Below(10000);
        record.cbs = 1000 + random_.Below(10000);
        record.pir = record.cir.value() + random_.Below(10000);
        record.pbs = record.cbs.value() + random_.Below(10000);
    }
    const auto stored = router_.config.StoredOf<cfgi::CarSpecRecord>();
    const bool known = std::ranges::any_of(stored, [&](const auto& kept) { return kept.type == record.type; });
    if (trace_) {
        *trace_ << "   self-ping rates: " << OpText(known ? QOB_OP_SET : QOB_OP_ADD) << " type " << record.type.value()
                << " cir " << record.cir.value() << '\n';
    }
    router_.config.ChangeCarSpec(record, known ? QOB_OP_SET : QOB_OP_ADD);
}

cfgi::SrTpRemoteLabelRecord ConfigRecordWorkload::DrawRemoteTunnel(Random& random) {
    cfgi::SrTpRemoteLabelRecord record{};
    if (random.Percent(25)) {
        record.tnltype = 1;
        record.RemoteTnlId = 1 + random.Below(kIpv6RemoteTunnels);
        record.ipv6IngressLsrId = {0x20, 0x01, 0x0d, 0xb8, 5};
        record.ipv6IngressLsrId[15] = 5;
        return record;
    }
    record.ingressLsrId = kRemoteIngresses[random.Below(std::size(kRemoteIngresses))];
    record.RemoteTnlId = 1 + random.Below(kRemoteTunnels);
    return record;
}

// A label anew, one moved to another remote tunnel or one named again. Now and then the operator names label 0 or
// all ones, which name no label, or gives a remote tunnel a second label without deleting the one that holds it:
// the component refuses those in its answer, and the configuration keeps none of them.
void ConfigRecordWorkload::ChangeRemoteLabel() {
    ConfigPeer& config = router_.config;
    cfgi::SrTpRemoteLabelRecord record = DrawRemoteTunnel(random_);
    record.RemoteLabel = kFirstRemoteLabel + random_.Below(kRemoteLabels);
    const std::vector<cfgi::SrTpRemoteLabelRecord> stored = config.StoredOf<cfgi::SrTpRemoteLabelRecord>();
    const bool known =
        std::ranges::any_of(stored, [&](const auto& kept) { return kept.RemoteLabel == record.RemoteLabel; });
    QOB_OP_E opCode = QOB_OP_ADD;
    if (known) opCode = random_.Percent(20) ? QOB_OP_UPDATE : QOB_OP_SET;
    if (refused_.Percent(kPercentNoLabel)) record.RemoteLabel = refused_.Percent(50) ? 0u : 0xFFFFFFFFu;
    if (!refused_.Percent(kPercentSecondLabel)) {
        for (const cfgi::SrTpRemoteLabelRecord& other : stored) {
            if (other.RemoteLabel != record.RemoteLabel && SameRemoteTunnel(other, record)) {
                Note("the operator deletes, to give its tunnel another,", other);
                config.ChangeSrTpRemoteLabel(other, QOB_OP_DELETE);
            }
        }
    }
    Note(known ? "the operator changes" : "the operator adds", record);
    config.ChangeSrTpRemoteLabel(record, opCode);
}

// Mostly one that is configured, by its stored record; now and then one that is not, or one through the record of
// another remote tunnel, which the component refuses and the configuration keeps.
void ConfigRecordWorkload::DeleteRemoteLabel() {
    ConfigPeer& config = router_.config;
    const std::vector<cfgi::SrTpRemoteLabelRecord> stored = config.StoredOf<cfgi::SrTpRemoteLabelRecord>();
    if (stored.empty() || random_.Percent(15)) {
        cfgi::SrTpRemoteLabelRecord record = DrawRemoteTunnel(random_);
        record.RemoteLabel = kFirstRemoteLabel + random_.Below(kRemoteLabels);
        if (std::ranges::any_of(stored, [&](const auto& kept) { return kept.RemoteLabel == record.RemoteLabel; })) {
            return;
        }
        Note("the operator deletes one never configured", record);
        config.ChangeSrTpRemoteLabel(record, QOB_OP_DELETE);
        return;
    }
    const cfgi::SrTpRemoteLabelRecord record = stored[random_.Below(stored.size())];
    if (refused_.Percent(kPercentDeletedThroughAnother)) {
        cfgi::SrTpRemoteLabelRecord through = DrawRemoteTunnel(refused_);
        through.RemoteLabel = record.RemoteLabel;
        if (!SameRemoteTunnel(through, record)) {
            Note("the operator deletes, through another remote tunnel,", through);
            config.ChangeSrTpRemoteLabel(through, QOB_OP_DELETE);
            return;
        }
    }
    Note("the operator deletes", record);
    config.ChangeSrTpRemoteLabel(record, QOB_OP_DELETE);
}

void ConfigRecordWorkload::DeleteAll() {
    for (const cfgi::SrTpRemoteLabelRecord& record : router_.config.StoredOf<cfgi::SrTpRemoteLabelRecord>()) {
        router_.config.ChangeSrTpRemoteLabel(record, QOB_OP_DELETE);
    }
}

}  // namespace sim
