#include "sim/soak/mtu_workload.h"

#include <vector>

#include "sim/soak/static_workload.h"

namespace sim {
namespace {

// Of every thousand actions, those beside which the operator changes each: ten times or so in a run of 300 LSPs.
constexpr uint32_t kPerMilleMplsMtu = 12;
constexpr uint32_t kPerMilleCrLspMtu = 12;
// Below the interfaces' MTU of 1500 and above it; an MPLS MTU may also go.
constexpr uint32_t kMtus[] = {1280, 1400, 1450, 1500, 1600};
constexpr uint32_t kPercentMplsMtuRemoved = 15;
// Of the changes of an MPLS MTU, those that the operator follows with an add or a set of the TE link.
constexpr uint32_t kPercentTeLinkChanged = 70;
// Of the MTUs given to a static CR-LSP, those given by a delete and an add; and those that take it away again.
constexpr uint32_t kPercentByAdd = 30;
constexpr uint32_t kPercentNoMtu = 15;
constexpr uint32_t kUnset = 0xFFFFFFFF;

}  // namespace

void MtuWorkload::Note(const std::string& what) const {
    if (trace_) *trace_ << "   MTU: " << what << '\n';
}

void MtuWorkload::Act() {
    if (mplsMtus_.Below(1000) < kPerMilleMplsMtu) ChangeMplsMtu();
    if (crLspMtus_.Below(1000) < kPerMilleCrLspMtu) GiveCrLspMtu();
}

// The TE link keeps the CRC-error threshold that it has.
void MtuWorkload::ChangeMplsMtu() {
    const uint32_t ifIndex = kOuterTunnelIfs[mplsMtus_.Below(std::size(kOuterTunnelIfs))];
    const std::string name = std::to_string(ifIndex);
    std::optional<uint32_t> mtu;
    if (!mplsMtus_.Percent(kPercentMplsMtuRemoved)) mtu = kMtus[mplsMtus_.Below(std::size(kMtus))];
    Note("the operator " +
         (mtu ? "gives " + name + " the MPLS MTU " + std::to_string(*mtu) : "takes the MPLS MTU of " + name + " away"));
    router_.config.SetMplsMtu(ifIndex, mtu);
    if (!mplsMtus_.Percent(kPercentTeLinkChanged)) return;
    const auto links = router_.config.TeLinks();
    const auto link = links.find(ifIndex);
    if (link == links.end()) {
        Note("the operator makes " + name + " a TE link");
        router_.config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        return;
    }
    Note("the operator sets the TE link " + name);
    router_.config.ChangeTeLink(ifIndex, QOB_OP_SET, link->second.crcCoefficient, link->second.crcPower);
}

void MtuWorkload::GiveCrLspMtu() {
    std::vector<cfgi::StaticCrLspRecord> leaving;
    for (const cfgi::StaticCrLspRecord& record : router_.config.StoredOf<cfgi::StaticCrLspRecord>()) {
        if (record.outIfIndex != kUnset && record.outIfIndex != 0) leaving.push_back(record);
    }
    if (leaving.empty()) return;
    cfgi::StaticCrLspRecord record = leaving[crLspMtus_.Below(leaving.size())];
    record.mtu = crLspMtus_.Percent(kPercentNoMtu) ? 0 : kMtus[crLspMtus_.Below(std::size(kMtus))];
    const std::string name = std::to_string(record.lspNameIndex);
    if (crLspMtus_.Percent(kPercentByAdd)) {
        Note("CR-LSP " + name + " deleted and added again with MTU " + std::to_string(record.mtu));
        router_.config.ChangeStaticCrLsp({.lspNameIndex = record.lspNameIndex}, QOB_OP_DELETE);
        router_.config.ChangeStaticCrLsp(record, QOB_OP_ADD);
        return;
    }
    Note("CR-LSP " + name + " set with MTU " + std::to_string(record.mtu));
    router_.config.ChangeStaticCrLsp(record, QOB_OP_SET);
}

}  // namespace sim
