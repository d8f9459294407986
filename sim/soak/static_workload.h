// The operator's static LSPs, played at random: a few bidirectional static LSPs and static CR-LSPs of every
// role on interfaces of their own, configured, changed and deleted one by one or all at once; TEM binding
// the ingress ones to its tunnels, now and then shut down, and naming a bidirectional one in a tunnel's primary
// slot; directions that leave by tunnels of an outer layer, which TEM adds and deletes; the interfaces going down
// and up; and the mode in which the component connects them. Like the clients' workload it only sends, and does
// nothing when it finds no fit object.
#pragma once

#include <ostream>
#include <vector>

#include "sim/router/random.h"
#include "sim/router/router.h"

namespace sim {

// The name ids of the static CR-LSPs that the workload configures with this router as their egress.
std::vector<uint32_t> EgressCrLspNameIds();

// The interfaces of the tunnels of an outer layer that directions may leave by, one a tunnel, each of which the
// tunnel makes a TE link of.
inline constexpr uint32_t kOuterTunnelIfs[] = {91, 92};

class StaticWorkload {
public:
    // The kinds drawn later than the first ones draw from `seed` apart, so that a seed keeps the course of the
    // others.
    StaticWorkload(Router& router, Random& random, uint64_t seed, std::ostream* trace)
        : router_(router),
          random_(random),
          later_(seed ^ 0x5C0FFEE5C0FFEE5),
          tunnels_(seed ^ 0x7E117E117E117E1),
          addedAgain_(seed ^ 0xADDA6A1ADDA6A1),
          trace_(trace) {}

    // The interfaces are TE links with an address, in the ARP agent's group.
    void Start(uint32_t arpGroup);
    // A bidirectional LSP is added or set, one of its directions is set or deleted, or it goes whole.
    void ConfigureBiLsp();
    // A static CR-LSP is added, set, named or deleted.
    void ConfigureCrLsp();
    // The route of a next hop that some directions name without their interface moves to another interface.
    void MoveRoute();
    // A bidirectional LSP is put into loopback on the engines, or taken out of it.
    void Loopback();
    // Every bidirectional LSP, every static CR-LSP, or the directions that leave by one interface. Now and then
    // the delete-all's transaction adds one or two of the LSPs again.
    void DeleteMany();
    // TEM binds an ingress LSP to one of its tunnels, shut down or not, or unbinds it; a tunnel names a
    // bidirectional LSP that it is bound to in its primary slot, or clears the slot again.
    void Bind();
    // An interface goes down or comes up again; now and then a tunnel of an outer layer goes as well.
    void ChangeInterface();
    // The LSPs are connected at once, or by the walks.
    void ChangeDownloadType();
    // The interfaces are TE links again and up, as an operator repairs them once the faults stop. Gives whether
    // one was made a TE link again.
    bool Heal();
    void DeleteAll();

private:
    void AddBiLsp(uint32_t lspNameId);
    void SetDirection(uint32_t lspNameId, uint32_t direction);
    void DeleteBiLsp(uint32_t lspNameId);
    // One or two of the records stored, now and then, to be added again after a delete-all.
    template <class Record>
    std::vector<Record> AddedAgain(std::vector<Record> stored);
    std::string LeaveOtherwise(uint32_t& outIfIndex, uint32_t& nextHop);
    std::string LeaveByTunnel(cfgi::UniSlspRecord& direction);
    void DeleteOuterTunnel();
    void NameInPrimarySlot(uint32_t stId, uint32_t lspNameId);
    void ClearPrimarySlot(Tunnel tunnel);
    void ClearPrimarySlot();
    void ClearSlotsNaming(uint32_t lspNameId, uint32_t stId);
    void Note(const std::string& what) const;

    Router& router_;
    Random& random_;
    Random later_;
    Random tunnels_;
    Random addedAgain_;
    std::ostream* trace_;
    uint32_t arpGroup_ = 0;
};

}  // namespace sim
