/*
 * Sets up the features that the demonstration shows beside its plain RSVP-TE LSPs, describes them
 * as the operator's displays see them, and takes them back. BeforeStart and StartPeers prepare the
 * boards and the peers; SetUp then builds the features and keeps what it made in tunnels_, lsps_,
 * srLsps_ and gmplsLsps_ for Release. Displays and AfterFailover read state that SetUp left, so
 * they must follow it, and Remains is of use after Release. SessionsAsked and AskedForSince work
 * as a pair: the first marks a place in the agents' received messages, and the second names the
 * sessions asked for from there on.
 */
#include "sim/demo/demo_features.h"

#include <sstream>

#include "host/board_capability.h"
#include "sim/router/address_text.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/gfdi.h"

namespace sim {
namespace {

constexpr uint32_t kGroup = 3;
// Fills the label or interface fields of a static LSP's record that its direction does not have.
constexpr uint32_t kUnset = 0xFFFFFFFF;
// The interfaces of the features, beside those of the RSVP-TE LSPs (11 in, 12 out, 13 to the bypass) and
// the P2MP branches (31 and 32).
constexpr uint32_t kStaticOutIf = 14;
constexpr uint32_t kStaticInIf = 15;
constexpr Ipv4Addr kStaticNextHop = 0x0A000E02;  // 10.0.14.2
constexpr uint32_t kCrcIf = 21;
constexpr uint32_t kEastSpanIf = 71;
constexpr uint32_t kWestSpanIf = 72;
constexpr std::pair<uint32_t, uint32_t> kGmplsLinks[] = {{33, 43}, {34, 44}};  // TE link, data link behind it
constexpr uint32_t kFeatureIfs[] = {kStaticOutIf, kStaticInIf, kCrcIf, kEastSpanIf, kWestSpanIf};

// Static labels lie below the label agent's dynamic pool.
constexpr uint32_t kBiInLabel = 16'003;
constexpr uint32_t kCrInLabel = 16'013;
constexpr uint32_t kRingLabels = 24'000;
constexpr uint32_t kStackLabels = 18'000;
constexpr uint32_t kStickLabel = 17'000;
constexpr uint32_t kBindingSid = 20'000;

// Tunnel numbers of their own, above those of the RSVP-TE LSPs.
constexpr uint32_t kWatchedTunnel = 60'001;  // BFD, TP OAM, CRC-aware LSPs and self-ping
constexpr uint32_t kProtectingTunnel = 60'002;
constexpr uint32_t kSrTeTunnel = 60'003;
constexpr uint32_t kSrv6Tunnel = 60'004;
constexpr uint32_t kCrcTransit = 60'005;
constexpr uint32_t kP2mpTree = 7;
constexpr uint32_t kGmplsTunnel = 1;
constexpr uint32_t kSelfPingSeconds = 600;
// The route manager's cost to the tunnels' egress, and a router on the CRC-aware LSP's path that reports errors.
constexpr uint32_t kRouteCost = 20;
constexpr Ipv4Addr kCrcRouter = 0x0A000007;  // 10.0.0.7
// The kind of the router's record: a rate that it reports on the path, as the BFD agent tells it.
constexpr uint8_t kReportedOnThePath = 1;

constexpr uint16_t kRing = 1;
constexpr uint32_t kBiSlsp = 7;
constexpr uint32_t kCrLsp = 8;

Ipv4Addr EgressOf(uint32_t tunnel) { return P2pTunnel(tunnel).key.ipv4.egress; }

// The interface index becomes the third octet, which holds for indexes up to 255: 14 is 0x0E, so
// AddressOf gives 0x0A000E01 and NextHopOf 0x0A000E02, the value of kStaticNextHop.
Ipv4Addr AddressOf(uint32_t ifIndex) { return 0x0A000001 + (ifIndex << 8); }
Ipv4Addr NextHopOf(uint32_t ifIndex) { return AddressOf(ifIndex) + 1; }

cfgi::RingSinkNodeRecord SinkNode(uint8_t id) {
    cfgi::RingSinkNodeRecord record{.ringId = kRing, .sinkNodeId = id};
    // Each node has a block of ten labels: node 1 starts at 24,010 and node 3 at 24,030. More than
    // ten labels in a record would run into the block of the next node id.
    for (uint32_t at = 0; at < record.labels.size(); ++at) record.labels[at] = kRingLabels + id * 10 + at;
    return record;
}

// BFD and OAM each ask for a session and a subscription, so both agents hold something that the
// failover can be seen to keep or lose. Remains later expects both kinds to be gone.
Tunnel Watched() {
    Tunnel tunnel = P2pTunnel(kWatchedTunnel);
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel.lspBfd = BfdTimers{};
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = kBfdSession;
    tunnel.oam = OamSettings{.reqMode = kBfdSession | kBfdSubscription, .serviceType = 0};
    return tunnel;
}

Tunnel SrTe() {
    Tunnel tunnel = P2pTunnel(kSrTeTunnel);
    tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    tunnel.moreTlvs = Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{kBindingSid, kBindingSid + 1'000});
    });
    return tunnel;
}

Tunnel Srv6() {
    Tunnel tunnel = P2pTunnel(kSrv6Tunnel);
    // The number stays and the key becomes an IPv6 one, so the IPv4 part of the key must not be
    // read from here on; SrLspOf asks IsIpv6 first for that reason.
    tunnel.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, tunnel.key.tunnelId,
                                   {Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 1}, Ipv6Addr{0x20, 0x01, 0x0d, 0xb8, 2}});
    tunnel.type = TNQ_TNNL_TYPE_SRH;
    return tunnel;
}

TNQ_LSP_KEY_S SrLspOf(const Tunnel& tunnel) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.key;
    if (key.IsIpv6()) return MakeIpv6LspKey(LspKeyType::Srh, key.tunnelId, 1, key.ipv6);
    return MakeLspKey(LspKeyType::P2p, key.tunnelId, 1,
                      {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
}

// SetUpRouteCost finds the tunnel again by the key that this function gives. StartPeers has
// already set the cost of the route to its egress, so there is a metric to inherit when the tunnel
// is added.
Tunnel Protecting() {
    Tunnel tunnel = P2pTunnel(kProtectingTunnel);
    tunnel.inheritsIgpMetric = true;
    return tunnel;
}

Lsp CrcTransit() {
    Lsp lsp = Transit(kCrcTransit);
    // The LSP must come in over the link whose errors SetUpCrc reports, or those errors would not
    // concern it.
    lsp.inIfIndex = kCrcIf;
    lsp.moreTlvs = SupportsCrc();
    return lsp;
}

// What the operator's displays are asked for, a line each.
struct Display {
    std::string name;
    uint32_t classId;
    std::vector<Condition> conditions;
    bool boardsOwn = false;  // the black box: what the board itself sent and received
    // Why the display may take more pages than its records fill.
    std::string paging = {};
};

constexpr uint32_t kPerPage = Atom::kPageRecords;

// The display passes over every object of a kind, those that it shows and those that it does not, and a page ends
// after as many as it may hold records.
std::string PassesOver(const char* objects) { return "each passes over " + std::to_string(kPerPage) + " " + objects; }

// The display of a backup table answers its first page before the database has handed over the select's rows.
constexpr const char* kStoredPaging = "the first empty, as it comes before the backup database gives its rows";

// The CRC-aware LSP is asked for by the XC index that the engine has for its in-label.
std::vector<Display> DisplaysAsked(const Router& router, const Lsp& crcLsp) {
    const TNQ_LSP_KEY_S tree = P2mpBranch(kP2mpTree, 1).key;
    const TNQ_TUNNEL_KEY_S srv6 = Srv6().key;
    const std::vector<fesi::Ilm> crcIlms = router.engine.tables.IlmsOfLabel(router.rsvp.Current(crcLsp).inLabel);
    // Read anew at each call; an engine without the label gives XC 0. The index is part of the
    // display's name, so a cross-connect that got another index in the failover shows up as a
    // changed line.
    const uint32_t crcXc = crcIlms.empty() ? 0 : uint32_t{crcIlms.front().lspXcIndex};
    constexpr uint8_t kBlackBoxBfd = 1, kBlackBoxOam = 5;
    // The order is fixed, because CompareDisplays matches the lines of two calls by position.
    // Conditions pair a number with a value in the width and byte order of the wire, hence be16
    // and be32.
    return {
        {"interfaces", CLASSID_DIMDYN_TETNQINTERFACE, {}},
        {"route subscriptions", CLASSID_DIMDYN_DTEROUTEINFO, {}},
        {"tunnels on the route to " + Ipv4Text(EgressOf(kProtectingTunnel)),
         CLASSID_DIMDYN_DTEROUTETNLINFO,
         {{1, be32{EgressOf(kProtectingTunnel)}}}},
        {"tunnels", CLASSID_DIMDYN_TNQTUNNELINFO, {}},
        {"the SRv6 tunnel",
         CLASSID_DIMDYN_TNQTUNNELINFO,
         {{3, be16{srv6.tunnelId}},
          {22, be16{Raw(TunnelKeyType::Srh)}},
          {28, srv6.ipv6.ingress},
          {29, srv6.ipv6.egress}}},
        {"LSPs", CLASSID_DIMDYN_TELSPINFO, {}},
        {"bidirectional static LSPs", CLASSID_DIMDYN_BISCRLSPSTU, {}},
        {"static CR-LSPs", CLASSID_DIMDYN_CRSLSPSTU, {}},
        {"rings", CLASSID_DIMDYN_RINGBASICSTU, {}},
        {"binding SIDs", CLASSID_DIMDYN_DBINDINGSIDINFO, {}, false, PassesOver("tunnels, SR-TE or not")},
        {"the P2MP tree's LSPs",
         CLASSID_DIMDYN_P2MPTNQLSP,
         {{1, be32{tree.ipv4.extTunnelId}}, {2, be32{tree.ipv4.egress}}, {3, be16{tree.tunnelId}}}},
        {"GMPLS LSPs", CLASSID_DIMDYN_GMPLSLSPINFO, {}},
        {"CRC-error LSPs", CLASSID_DIMDYN_TNQCRCERRLSP, {}},
        {"CRC faults of XC " + std::to_string(crcXc), CLASSID_DIMDYN_TNQCRCLSPFAULT, {{1, be32{crcXc}}}},
        {"BFD log of tunnel " + std::to_string(kWatchedTunnel),
         CLASSID_DIMDYN_TETNQBLACKBOX,
         {{1, kBlackBoxBfd}, {12, be32{kWatchedTunnel}}},
         true},
        {"OAM events in the black box", CLASSID_DIMDYN_TETNQBLACKBOX, {{1, kBlackBoxOam}}, true},
        {"self-ping", CLASSID_DIMDYN_SELFPINGINFO, {}, false, PassesOver("LSPs, checked or not")},
        {"stored cross-connects", CLASSID_DIMDYN_KOTLSPXCINFO, {}, false, kStoredPaging},
        {"stored tunnel groups", CLASSID_DIMDYN_KOTTNLGRPINFO, {}, false, kStoredPaging},
    };
}

}  // namespace

void DemoFeatures::BeforeStart() {
    // Boards that can restart their component in place keep a backup database of the forwarding objects.
    for (ControlBoard* board : {&router_.firstBoard, &router_.secondBoard}) {
        // Both boards get it, so that the one that takes over has a database as well and the
        // displays of stored tables can be answered after the failover. Run has this done before
        // it starts the router.
        board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
    }
}

void DemoFeatures::StartPeers() {
    Ifm& ifm = router_.ifm;
    for (uint32_t ifIndex : kFeatureIfs) {
        // Written straight into the ports before the interface manager starts, so it starts with
        // the group and the addresses in place. The ARP agent then joins for the same group.
        ifm.At(ifIndex).groupId = kGroup;
        ifm.At(ifIndex).address = AddressOf(ifIndex);
    }
    router_.StartIfm();
    router_.JoinArpAgent(router_.arpAgent, kGroup);
    router_.StartRouteManagers();
    router_.rm4.SetRoute(EgressOf(kProtectingTunnel), {.cost = kRouteCost});
    router_.StartFei();
    router_.StartFaultAgent(router_.bfdAgent);
    router_.StartFaultAgent(router_.tpOamAgent);
    router_.StartSocketService();
    for (ForwardingEngine* engine : {&router_.engine, &router_.secondEngine}) {
        // The router has been started by now, so the P2MP table is added to each engine's
        // subscriptions and the engine is restarted to begin again with it.
        engine->subscriptions.push_back(FESI_TABLE_P2MP);
        engine->Restart();
    }
    // Stored as well, so that the standby reads them when it starts.
    const cfgi::GlobalBfdRecord bfdOn{.GlobalBfdEnable = 1};
    const cfgi::MplsSiteRecord site{.lsrId = kLocalLsrId};
    router_.config.Store(bfdOn);
    router_.config.Store(site);
    router_.config.Update({Atom::Of(bfdOn), Atom::Of(site)});
    for (uint32_t ifIndex : kFeatureIfs) router_.config.ChangeTeLink(ifIndex, QOB_OP_ADD);
    router_.config.ChangeTeLink(kCrcIf, QOB_OP_SET, 1, 7);
    for (const auto& [teLink, dataLink] : kGmplsLinks) router_.ifm.ReportTeLink(teLink, {dataLink, teLink, dataLink});
    router_.Settle();
}

std::vector<std::string> DemoFeatures::SetUp() {
    // A braced list is evaluated from left to right, and the order counts: SetUpRouteCost and
    // SetUpSelfPing use the tunnels that SetUpGroup makes.
    return {SetUpStaticLsps(), SetUpRing(), SetUpSegmentRouting(), SetUpP2mp(),    SetUpGmpls(),
            SetUpGroup(),      SetUpCrc(),  SetUpRouteCost(),      SetUpSelfPing()};
}

std::string DemoFeatures::SetUpStaticLsps() {
    ConfigPeer& config = router_.config;
    // Three records make one bidirectional LSP, joined by lspNameIndex 7: this one names its ends,
    // and the two below give its directions. Direction 1 goes out and so has no in-label;
    // direction 2 comes in and so has neither an out-interface nor an out-label.
    config.ChangeBiSlsp(
        {.lspNameIndex = kBiSlsp, .lsrRole = 1, .tunnelId = 1, .ingressLsrId = kLocalLsrId, .egressLsrId = 0x02020202});
    config.ChangeUniSlsp({.lspNameIndex = kBiSlsp,
                          .direction = 1,
                          .outIfIndex = kStaticOutIf,
                          .nextHop = kStaticNextHop,
                          .bandwidth = 100,
                          .inLabel = kUnset,
                          .outLabel = 1002,
                          .tnlIfIndex = kUnset});
    config.ChangeUniSlsp({.lspNameIndex = kBiSlsp,
                          .direction = 2,
                          .outIfIndex = kUnset,
                          .bandwidth = 100,
                          .inLabel = kBiInLabel,
                          .outLabel = kUnset,
                          .tnlIfIndex = kUnset});
    cfgi::StaticCrLspRecord crLsp{};
    crLsp.lspNameIndex = kCrLsp;
    crLsp.lsrRole = 2;
    crLsp.inIfIndex = kStaticInIf;
    crLsp.outIfIndex = kStaticOutIf;
    crLsp.nextHop = kStaticNextHop;
    crLsp.bandwidth = 100;
    crLsp.inLabel = kCrInLabel;
    crLsp.outLabel = 1012;
    config.ChangeStaticCrLsp(crLsp);
    router_.Advance(5s);
    return "static: a bidirectional LSP from here and a transit CR-LSP, in-labels " + std::to_string(kBiInLabel) +
           " and " + std::to_string(kCrInLabel);
}

std::string DemoFeatures::SetUpRing() {
    ConfigPeer& config = router_.config;
    config.ChangeRingBasic({.ringId = kRing,
                            .apsIndex = 1,
                            .localNodeId = 1,
                            .eastOutIfIndex = kEastSpanIf,
                            .eastIp = NextHopOf(kEastSpanIf),
                            .westOutIfIndex = kWestSpanIf,
                            .westIp = NextHopOf(kWestSpanIf),
                            .protectMode = 1,
                            .ringBandwidth = 1000,
                            .workingExp = 8,
                            .protectionExp = 8});
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 4; ++node) {
        // This router is node 1 and has no hop of its own: nodes 2, 3 and 4 become hops 1, 2 and
        // 3.
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops);
    config.ChangeRingSinkNode(SinkNode(1));
    config.ChangeRingSinkNode(SinkNode(3));
    for (uint32_t direction : {0, 1}) config.ChangeRingOam({.ringId = kRing, .direction = direction});
    router_.Advance(5s);
    return "ring " + std::to_string(kRing) + ": 4 nodes, sink nodes 1 and 3, " +
           std::to_string(router_.engine.tables.ringLsps.size()) + " ring LSPs at the engine";
}

std::string DemoFeatures::SetUpSegmentRouting() {
    TemClient& tem = router_.tem;
    for (const Tunnel& wanted : {SrTe(), Srv6()}) {
        // Each tunnel is added first, then its LSP, and it is reported up once the router has
        // settled with both. What Add returns takes the place of the tunnel as wanted, and is what
        // Release deletes.
        const Tunnel tunnel = tem.Add(wanted);
        tunnels_.push_back(tunnel);
        if (tunnel.key.IsIpv6()) {
            tem.AddSrLsp({.key = SrLspOf(tunnel), .sids = 2});
        } else {
            tem.AddSrLsp({.key = SrLspOf(tunnel), .labels = {kStackLabels, kStackLabels + 1}});
        }
        srLsps_.push_back(SrLspOf(tunnel));
        router_.Settle();
        tem.Update(tunnel.Up());
    }
    tem.AddStickLabel({.label = kStickLabel, .plspId = 1, .labels = {kStackLabels + 10}});
    router_.Settle();
    return "segment routing: an SR-TE tunnel with binding SID " + std::to_string(kBindingSid) +
           ", an SRv6 tunnel, a stick label";
}

std::string DemoFeatures::SetUpP2mp() {
    std::vector<Lsp> branches{P2mpBranch(kP2mpTree, 1), P2mpBranch(kP2mpTree, 2)};
    router_.rsvp.AskToConnect(branches);
    router_.Settle();
    router_.rsvp.UpdateLeaves(branches[0], {P2mpLeaf(kP2mpTree, 1), P2mpLeaf(kP2mpTree, 2)});
    router_.Settle();
    lsps_.insert(lsps_.end(), branches.begin(), branches.end());
    return "P2MP: a tree with 2 branches";
}

std::string DemoFeatures::SetUpGmpls() {
    GmplsLsp lsp = GmplsTransit(kGmplsTunnel);
    lsp.upIf = kGmplsLinks[0].first;
    lsp.downIf = kGmplsLinks[1].first;
    tunnels_.push_back(router_.tem.Add(GmplsTunnel(kGmplsTunnel)));
    // The reservation comes before the connection. The LSP is kept for Release whether it came up
    // or not; a failure is told in the returned line and does not stop the set-up.
    const auto reserved = router_.rsvp.ReserveGmpls(lsp);
    const auto connected = router_.rsvp.ConnectGmpls(lsp);
    gmplsLsps_.push_back(lsp);
    const bool up = reserved && connected && connected->code == AnswerCode::Success;
    return std::string("GMPLS: a bidirectional transit LSP ") + (up ? "up" : "NOT up");
}

std::string DemoFeatures::SetUpGroup() {
    TemClient& tem = router_.tem;
    const Tunnel watched = tem.Add(Watched());
    const Tunnel protecting = tem.Add(Protecting());
    tunnels_.insert(tunnels_.end(), {watched, protecting});
    for (uint32_t n : {kWatchedTunnel, kProtectingTunnel}) lsps_.push_back(router_.rsvp.Connect(Ingress(n)));
    // The group refers to its tunnels by the ftId that they have after Add, so they must be added
    // first. They also have an LSP each and are reported up before the group is made.
    tem.Update(std::vector{watched.Up(), protecting.Up()});
    tem.UpdateGroup({.index = 1, .apsInstance = 1, .workingFtId = watched.ftId, .protectionFtId = protecting.ftId});
    router_.Settle();
    return "a protection group of tunnels " + std::to_string(kWatchedTunnel) + " and " +
           std::to_string(kProtectingTunnel) + ", the first with BFD and TP OAM";
}

// The interface manager reports errors on the LSP's TE link, and the BFD agent a router on its path that
// reports a rate of its own.
std::string DemoFeatures::SetUpCrc() {
    // The LSP is connected first because its in-label names it to the BFD agent below.
    // DisplaysAsked later uses the same LSP to find its cross-connect at the engine.
    crcLsp_ = router_.rsvp.Connect(CrcTransit());
    lsps_.push_back(crcLsp_);
    // A copy is changed and handed to Change. StartPeers could write to the ports directly, but
    // the interface manager runs by now, and the change has to go through it.
    Ifm::Port port = router_.ifm.At(kCrcIf);
    port.crc = {1, 3, 5};
    router_.ifm.Change(kCrcIf, port);
    router_.bfdAgent.Notify(Compose([&](TlvWriter& out) {
        const auto tlv = out.Open(gfdi::TLV_GFDI_TYPE_CRC);
        out.Add(gfdi::CrcValue{.InIfIndex = kCrcIf, .InLabel = crcLsp_.inLabel});
        out.Add(gfdi::CrcRecord{
            .LsrId = kCrcRouter, .CrcerrFlag = 1, .Coefficient = 4, .Power = 6, .CrcerrType = kReportedOnThePath});
    }));
    router_.Settle();
    return "CRC: errors on TE link " + std::to_string(kCrcIf) + "; router " + Ipv4Text(kCrcRouter) +
           " reports a rate on the path of the LSP of in-label " + std::to_string(crcLsp_.inLabel);
}

std::string DemoFeatures::SetUpRouteCost() {
    const Tunnel& protecting = router_.tem.Tunnels().at(Protecting().key);
    // Two peers are asked: TEM for the tunnel's ftId, then the tunnel agent for its metric under
    // that ftId. at() throws if TEM lacks the tunnel, while a missing entry at the agent gives a
    // line that says "no metric".
    const auto seen = router_.tunnelAgent.Tunnels().find(protecting.ftId);
    const std::string metric =
        seen == router_.tunnelAgent.Tunnels().end() ? "no metric" : "metric " + std::to_string(seen->second.metric);
    return "routes: tunnel " + std::to_string(kProtectingTunnel) + " follows the cost of the route to " +
           Ipv4Text(EgressOf(kProtectingTunnel)) + ", " + metric + " at the tunnel agent";
}

std::string DemoFeatures::SetUpSelfPing() {
    // Its probes are lost until the failover is over, so that the check runs across it.
    router_.socketService.dropsProbes = true;
    // The check may run for 600 seconds, well beyond the 5 seconds here and the minute that
    // FailOver lets pass, so its time is not up when the new master takes over.
    router_.tem.SelfPing(Ingress(kWatchedTunnel).key, 1, kSelfPingSeconds);
    router_.Advance(5s);
    return "self-ping on an LSP of tunnel " + std::to_string(kWatchedTunnel) + ": " + SelfPingStatus() +
           ", its probes lost for now";
}

std::string DemoFeatures::AfterFailover() {
    // From here on the probes are let through, and the five seconds give them time to come back
    // before the status and their number are read.
    router_.socketService.dropsProbes = false;
    router_.Advance(5s);
    return "self-ping on an LSP of tunnel " + std::to_string(kWatchedTunnel) + ": " + SelfPingStatus() + ", " +
           std::to_string(router_.socketService.probesReturned) + " probes back";
}

std::string DemoFeatures::SelfPingStatus() const {
    static constexpr const char* kStatuses[] = {"no result", "checking", "forwards", "timed out", "failed"};
    // No word of the check and status 0 read the same; a status beyond the table is printed as its
    // number instead of being looked up.
    const auto told = router_.tem.SelfPings().find(Ingress(kWatchedTunnel).key);
    if (told == router_.tem.SelfPings().end()) return "no result";
    const size_t status = told->second.status;
    return status < std::size(kStatuses) ? kStatuses[status] : "status " + std::to_string(status);
}

std::vector<DemoFeatures::Shown> DemoFeatures::Displays() {
    std::vector<Shown> lines;
    for (const Display& display : DisplaysAsked(router_, crcLsp_)) {
        std::ostringstream line;
        line << display.name << " (0x" << std::hex << display.classId << std::dec << "): ";
        size_t records = 0;
        // A query that fails costs its own line only. Pages throws before anything has been
        // counted, so the display is left with 0 records, which ShowDisplays reports as a failure.
        try {
            const std::vector<ConfigAnswer> pages =
                router_.config.Pages(Atom::Query(display.classId, display.conditions));
            for (const ConfigAnswer& page : pages) records += page.records.size();
            line << records << (records == 1 ? " record in " : " records in ") << pages.size()
                 << (pages.size() == 1 ? " page" : " pages");
            // Rounds up, and counts one page for no records: were a page to hold 10, then 0 or 10
            // records would fill 1 and 11 would fill 2. A display that took more pages gets its
            // reason added.
            const size_t filled = std::max<size_t>(1, (records + kPerPage - 1) / kPerPage);
            if (pages.size() > filled && !display.paging.empty()) line << ", " << display.paging;
        } catch (const std::runtime_error& error) {
            line << "not shown: " << error.what();
        }
        lines.push_back({line.str(), records, display.boardsOwn});
    }
    return lines;
}

// The check, the group and the LSPs go before the tunnels that they use, with a settle before the
// tunnels are deleted. The configured LSPs and the ring are deleted by their index alone, with the
// other fields left at their defaults.
void DemoFeatures::Release() {
    TemClient& tem = router_.tem;
    router_.tem.SelfPing(Ingress(kWatchedTunnel).key, 0);
    tem.DeleteGroup(1);
    tem.DeleteStickLabel(1);
    for (const TNQ_LSP_KEY_S& key : srLsps_) tem.DeleteSrLsp(key);
    for (const GmplsLsp& lsp : gmplsLsps_) router_.rsvp.ReleaseGmpls(lsp);
    router_.rsvp.Release(lsps_);
    router_.Settle();
    tem.Delete(tunnels_);
    ConfigPeer& config = router_.config;
    config.ChangeStaticCrLsp(cfgi::StaticCrLspRecord{.lspNameIndex = kCrLsp}, QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kBiSlsp}, QOB_OP_DELETE);
    config.ChangeRingBasic({.ringId = kRing}, QOB_OP_DELETE);
    router_.Advance(1min);
}

namespace {

// Both interfaces' headers have the flags and the message type at the same place.
bool IsRequest(const Payload& message, uint8_t type) {
    // The size is checked first, as Load reads a whole header. Type numbers belong to one
    // interface, so the caller must pass messages and a type of the same one.
    if (message.size() < sizeof(bfdi::BFDI_MSG_HEADER_S)) return false;
    const auto header = Load<bfdi::BFDI_MSG_HEADER_S>(message);
    return (header.ucFlags & TNQ_MSG_FLAG_ANSWER) == 0 && header.ucMsgType == type;
}

size_t CountRequests(std::span<const Payload> received, uint8_t type) {
    return std::ranges::count_if(received, [&](const Payload& message) { return IsRequest(message, type); });
}

}  // namespace

// The counts run over everything in the agents' lists, so one call tells little and the difference
// of two tells what was asked between them. bfdiSeen and gtpoamiSeen are the places from which
// AskedForSince reads on, which holds as long as the lists only grow.
DemoFeatures::SessionRequests DemoFeatures::SessionsAsked() const {
    const std::vector<Payload>& bfdi = router_.bfdAgent.bfdiReceived;
    const std::vector<Payload>& gtpoami = router_.tpOamAgent.gtpoamiReceived;
    return {
        .adds = CountRequests(bfdi, bfdi::MSG_BFDI_TYPE_ADD) + CountRequests(gtpoami, gtpoami::MSG_GTPOAMI_TYPE_ADD),
        .deletes =
            CountRequests(bfdi, bfdi::MSG_BFDI_TYPE_DELETE) + CountRequests(gtpoami, gtpoami::MSG_GTPOAMI_TYPE_DELETE),
        .bfdiSeen = bfdi.size(),
        .gtpoamiSeen = gtpoami.size()};
}

// A new master hears afresh from the interface manager that the CRC-aware LSP's TE link has errors, and asks for
// the CRC sessions of the transit LSPs that come in over it. Each agent holds a session for each key, so an add
// of a session that it holds leaves it as it was.
std::string DemoFeatures::AskedForSince(const SessionRequests& before) const {
    std::vector<std::string> sessions;
    const std::vector<Payload>& bfdi = router_.bfdAgent.bfdiReceived;
    bool crc = false;
    for (size_t at = before.bfdiSeen; at < bfdi.size(); ++at) {
        if (!IsRequest(bfdi[at], bfdi::MSG_BFDI_TYPE_ADD)) continue;
        // One message may add several sessions, and each TLV gives an entry here, while
        // SessionsAsked counts messages: one add with three CRC TLVs is 1 there and three names
        // here.
        TlvReader tlvs(bfdi[at], sizeof(bfdi::BFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            if (tlv->type != bfdi::TLV_BFDI_TYPE_ADD_CRC) {
                sessions.push_back("a BFD session");
                continue;
            }
            crc = true;
            sessions.push_back("the CRC session of XC " + std::to_string(tlv->As<bfdi::AddCrc>().key.SendXCID));
        }
    }
    const std::vector<Payload>& gtpoami = router_.tpOamAgent.gtpoamiReceived;
    const size_t oamAdds = CountRequests(std::span(gtpoami).subspan(before.gtpoamiSeen), gtpoami::MSG_GTPOAMI_TYPE_ADD);
    sessions.insert(sessions.end(), oamAdds, "a TP OAM session");
    if (sessions.empty()) return "";
    std::string text = sessions.front();
    for (size_t at = 1; at < sessions.size(); ++at) text += ", " + sessions[at];
    if (crc)
        text += ", as the interface manager tells the new master of the errors on TE link " + std::to_string(kCrcIf);
    return text + "; an agent keeps a session that it holds as it is";
}

// Needs the demonstration's own LSPs and tunnels gone as well as the features, since the agents'
// sessions are counted whoever asked for them. An empty result means that these peers hold nothing
// more.
std::vector<std::string> DemoFeatures::Remains() const {
    std::vector<std::string> remains;
    const auto expectEmpty = [&](size_t count, const char* what) {
        if (count != 0) remains.push_back(std::to_string(count) + " " + what + " left");
    };
    expectEmpty(router_.bfdAgent.sessions.size(), "BFD sessions");
    expectEmpty(router_.bfdAgent.subscriptions.size(), "subscriptions at the BFD agent");
    expectEmpty(router_.tpOamAgent.sessions.size(), "sessions at GTPOAM");
    expectEmpty(router_.tpOamAgent.subscriptions.size(), "subscriptions at GTPOAM");
    expectEmpty(router_.socketService.sockets.size(), "sockets");
    expectEmpty(router_.rm4.Count(), "route subscriptions at RM4");
    return remains;
}

}  // namespace sim
