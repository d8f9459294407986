#include "sim/config_record_workload.h"

#include <iterator>
#include <vector>

namespace sim {
namespace {

// Of every hundred actions, those beside which the operator configures a remote label, and those beside which
// it deletes one.
constexpr uint32_t kPercentChanged = 2;
constexpr uint32_t kPercentDeleted = 1;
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

}  // namespace

void ConfigRecordWorkload::Note(const std::string& what, const cfgi::SrTpRemoteLabelRecord& record) const {
    if (!trace_) return;
    *trace_ << "   SR-TP remote label: " << what << ' ' << record.RemoteLabel.value()
            << (record.tnltype == 1 ? " of IPv6 tunnel " : " of tunnel ") << record.RemoteTnlId.value() << " from "
            << std::hex << record.ingressLsrId.value() << std::dec << '\n';
}

void ConfigRecordWorkload::Act() {
    const uint32_t draw = random_.Below(100);
    if (draw < kPercentChanged) return ChangeRemoteLabel();
    if (draw < kPercentChanged + kPercentDeleted) return DeleteRemoteLabel();
}

cfgi::SrTpRemoteLabelRecord ConfigRecordWorkload::DrawRemoteTunnel() {
    cfgi::SrTpRemoteLabelRecord record{};
    if (random_.Percent(25)) {
        record.tnltype = 1;
        record.RemoteTnlId = 1 + random_.Below(kIpv6RemoteTunnels);
        record.ipv6IngressLsrId = {0x20, 0x01, 0x0d, 0xb8, 5};
        record.ipv6IngressLsrId[15] = 5;
        return record;
    }
    record.ingressLsrId = kRemoteIngresses[random_.Below(std::size(kRemoteIngresses))];
    record.RemoteTnlId = 1 + random_.Below(kRemoteTunnels);
    return record;
}

// A label anew, one moved to another remote tunnel or one named again. Labels 0 and all ones, which name no label,
// are not drawn: the component refuses them after it has answered the update, so the configuration keeps them, and
// a board that reads such a record back fails its start of work.
void ConfigRecordWorkload::ChangeRemoteLabel() {
    ConfigPeer& config = router_.config;
    cfgi::SrTpRemoteLabelRecord record = DrawRemoteTunnel();
    record.RemoteLabel = kFirstRemoteLabel + random_.Below(kRemoteLabels);
    const std::vector<cfgi::SrTpRemoteLabelRecord> stored = config.StoredOf<cfgi::SrTpRemoteLabelRecord>();
    for (const cfgi::SrTpRemoteLabelRecord& other : stored) {
        if (other.RemoteLabel != record.RemoteLabel && SameRemoteTunnel(other, record)) {
            Note("the operator deletes, to give its tunnel another,", other);
            config.ChangeSrTpRemoteLabel(other, QOB_OP_DELETE);
        }
    }
    const bool known =
        std::ranges::any_of(stored, [&](const auto& kept) { return kept.RemoteLabel == record.RemoteLabel; });
    QOB_OP_E opCode = QOB_OP_ADD;
    if (known) opCode = random_.Percent(20) ? QOB_OP_UPDATE : QOB_OP_SET;
    Note(known ? "the operator changes" : "the operator adds", record);
    config.ChangeSrTpRemoteLabel(record, opCode);
}

// Mostly one that is configured, by its stored record; now and then one that is not.
void ConfigRecordWorkload::DeleteRemoteLabel() {
    ConfigPeer& config = router_.config;
    const std::vector<cfgi::SrTpRemoteLabelRecord> stored = config.StoredOf<cfgi::SrTpRemoteLabelRecord>();
    if (stored.empty() || random_.Percent(15)) {
        cfgi::SrTpRemoteLabelRecord record = DrawRemoteTunnel();
        record.RemoteLabel = kFirstRemoteLabel + random_.Below(kRemoteLabels);
        if (std::ranges::any_of(stored, [&](const auto& kept) { return kept.RemoteLabel == record.RemoteLabel; })) {
            return;
        }
        Note("the operator deletes one never configured", record);
        config.ChangeSrTpRemoteLabel(record, QOB_OP_DELETE);
        return;
    }
    const cfgi::SrTpRemoteLabelRecord record = stored[random_.Below(stored.size())];
    Note("the operator deletes", record);
    config.ChangeSrTpRemoteLabel(record, QOB_OP_DELETE);
}

void ConfigRecordWorkload::DeleteAll() {
    for (const cfgi::SrTpRemoteLabelRecord& record : router_.config.StoredOf<cfgi::SrTpRemoteLabelRecord>()) {
        router_.config.ChangeSrTpRemoteLabel(record, QOB_OP_DELETE);
    }
}

}  // namespace sim
