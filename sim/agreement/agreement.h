// Whether the router's peers agree with each other. The component is judged only by what it has led
// its peers to hold, never by its own memory.
#pragma once

#include <set>

#include "sim/router/router.h"

namespace sim {

// A line for each way in which an engine in service or a server differs from what the clients were
// told is up and still want, or IFM, RM4 or an ARP agent from what was configured; none when all agree.
// The clients must first have released what was refused, preempted or reported in error.
std::vector<std::string> Disagreements(Router& router);

// The same of only the fields of what the engines and the BFD agent hold, judged while the clients are held back
// after a switchover or a soft reset, before they have smoothed: what the component sends then from what it kept
// must already be what the clients asked for. Nothing is judged there or missing, as nothing is aged yet.
std::vector<std::string> EarlyDisagreements(Router& router);

// The operator's configuration updates that a board logged as failed, though each took, as far as the operator can
// tell: all but those that a view's handler refuses by rule. Each is judged once.
void ExamineConfigurationResults(Router& router, std::vector<std::string>& findings);

// The engines' reverse LSPs, remote labels, P2MP tunnels and SRv6 IIDs, and RM6's subscriptions, against what
// the clients were told is up and the operator configured.
void ExamineFeatureTables(Router& router, std::vector<std::string>& findings);

// The tunnel that each of the engines' NHLFEs of static LSPs leads into, against TEM's tunnels of an outer layer
// whose interfaces the configured directions leave by.
void ExamineStaticFields(Router& router, std::vector<std::string>& findings);

// The MTU of the engines' P2MP branches, and their FRR entries' bypass tunnel, backup and in-use bits and main
// entry, against what RSVP signalled.
void ExamineP2mpFields(Router& router, std::vector<std::string>& findings);

// What TEM last heard of the BFD state of each slot's LSP, against what the BFD agent last told of its subscription.
void ExamineBfdStates(Router& router, std::vector<std::string>& findings);

// The engines' protection states: each ring's switch results against the FEI's last report of its APS index, and
// each tunnel group's working tunnel and APS instance against what TEM named.
void ExamineProtectionStates(Router& router, std::vector<std::string>& findings);

// The engines' SR-TE label stacks beside their labels (MTU, remote label, peak rate, flags) and their SRv6 SID
// stacks, SID by SID, against what TEM sent.
void ExamineSegmentFields(Router& router, std::vector<std::string>& findings);

// The timers, kind, ends and StId of the BFD agent's sessions of tunnels and LSPs, and the cross-connect, key and
// first out-segment of the LSP that each LSP session runs over, against what TEM asked and RSVP signalled.
void ExamineSessionFields(Router& router, std::vector<std::string>& findings);

// The detour bits of the engines' entries of RSVP's point-to-point LSPs, the entry that each FRR entry protects and
// the tunnel of each XC attribute, against what RSVP signalled.
void ExamineCrossConnectFields(Router& router, std::vector<std::string>& findings);

// The bandwidth told to IFM over each GMPLS tunnel's UNI interface, against what TEM and RSVP asked for.
void ExamineIfmValues(Router& router, std::vector<std::string>& findings);

// The version of each dynamic in-label at the engines, against the label agent's grant of it.
void ExamineLabelVersions(Router& router, std::vector<std::string>& findings);

// The GMPLS binding that TEM gave a tunnel, if any.
std::optional<tnqi::GmplsBindingInfo> BindingOf(const Tunnel& tunnel);

// The interfaces that the component holds as TE links: the operator's, and those of TEM's tunnels of an outer
// layer, which each such tunnel makes a TE link of and keeps one after the operator lets go of it.
std::set<uint32_t> HeldTeLinks(const ConfigPeer& config, const TemClient& tem);

// What TEM was told of self-ping, the probes that came back and the socket service's sockets and inet
// sessions, against what the component displays.
void ExamineSelfPing(Router& router, std::vector<std::string>& findings);

// The HA agent's standing subscriptions of each board, against the peers that the configuration names.
void ExamineHaSubscriptions(Router& router, std::vector<std::string>& findings);

// TEM's last report of each static LSP that it has bound, and the trail traces in the TP-OAM agent's sessions
// of tunnels, against the configuration.
void ExamineStaticReports(Router& router, std::vector<std::string>& findings);

// What GTPOAM last told of the OAM state of each tunnel and egress OAM that TEM asks to be told of, against what TEM
// heard last and the egress OAM's stored record.
void ExamineTpOamStates(Router& router, std::vector<std::string>& findings);

// The MTU, policing rates and role in the engines' entries of RSVP's point-to-point LSPs, against what RSVP
// signalled last and against the other engine.
void ExamineRsvpLspFields(Router& router, std::vector<std::string>& findings);

// What the OAM agents were last told of the LSPs they subscribed to, by their key or as the LSP in a tunnel's primary
// slot: the XC index, the downstreams and the in-label, against what RSVP signalled and what the engines hold.
void ExamineSubscriberAnswers(Router& router, std::vector<std::string>& findings);

// What the OAM agents were last told of the LSP in a tunnel's primary slot, subscribed to by the tunnel's FtId: the
// XC index, against the engines' tunnel.
void ExamineSlotSubscriberAnswers(Router& router, std::vector<std::string>& findings);

// What the OAM agents were last told of the branches of the P2MP LSPs they subscribed to: each branch's MTU, against
// what RSVP signalled.
void ExamineBranchSubscriberAnswers(Router& router, std::vector<std::string>& findings);

// What TEM heard of the LSPs' CRC rates, against what the component tells it when it subscribes once more.
void ExamineCrcHeard(Router& router, std::vector<std::string>& findings);

// The key under which GTPOAM holds the subscription of an egress OAM, named by its tunnel's session: the trail
// trace, ingress and tunnel id.
FaultAgent::SubscriptionKey EgressOamSubscription(const EgressOam& egress);

// One LSP's record of the self-ping display.
struct SelfPingRow {
    be32 ingress;
    be32 egress;
    be32 tunnelId;
    be32 lspId;
    uint8_t capability;
    be16 duration;
    uint8_t times[24];
    be32 sent;
    be32 received;
    uint8_t status;
};
static_assert(sizeof(SelfPingRow) == 52);

// The static LSPs whose cross-connects the engines must hold, by name id: each direction of a bidirectional one
// has a cross-connect of its own.
struct InstalledStaticLsps {
    std::set<uint32_t> biLsps;
    std::set<uint32_t> crLsps;
};
InstalledStaticLsps InstalledStatics(Router& router);

// A line for each way in which an engine in service or a server lacks an LSP that the client was told is
// up and still wants, of those that `judged` picks. What else the peers hold is not looked at.
std::vector<std::string> Lacking(Router& router, const RsvpClient& client,
                                 const std::function<bool(const Lsp&)>& judged);

}  // namespace sim
