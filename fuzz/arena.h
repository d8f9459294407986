// The simulated router as a place for hostile input. It is plain code, so that an input plays the same under
// the fuzzer and in the tests of every preset.
//
// The peers live on and react to what the input sets off. They are often misled by it, and so neither their
// complaints nor the component's assertion reports count. A crash does, and so do a leak and a hang.
//
// A scene with objects also has bystanders. One is an RSVP instance that the input cannot speak for, with
// LSPs of its own, two P2MP ones among them. Where the input neither names them nor speaks for the platform,
// each of them that the bystander still holds up must in the end be in every engine in service with its
// entries, and the label agent and the resource manager must hold its label and its bandwidth; the second P2MP
// one has a leaf here too, and the tunnel agent must hold its P2MP egress tunnel. Others are
// TEM's: two tunnels that are down, the first with a BFD session of its own, and a protection pair of them.
// Where the input names none of them and speaks neither for the platform nor for all of TEM's tunnels at
// once, the tunnels must be at every engine in service and at the tunnel agent, the pair at the engines, and
// the session, unless the input spoke for the BFD agent, at the BFD agent. Nothing is judged once the
// platform has been misled: when a board that the input brought to life takes part, or a standby that was not
// ready takes over.
//
// TEM also has an SR-TE tunnel that is up with its SR-TE LSP, an SRv6 tunnel that is up with its SRv6 LSP, and
// a tunnel with TP OAM that is down, judged as its other tunnels are: the SR-TE LSP's label stack, the SRv6 LSP's
// SID stack (unless the input spoke for RM6, which follows its SIDs), TEM's stick label with its stack and the
// SR-TE tunnel's binding SID must be at every engine in service, and the label agent must hold the binding SID;
// unless the input spoke for the TP OAM agent, that must hold the OAM tunnel's session, and its subscription
// while the agent has had no registration since, as the component renews that only once the agent says so.
// The bystander has a GMPLS LSP that starts here, under a GMPLS tunnel of TEM's that is up over it: where
// the input speaks neither for the interface manager nor as above for TEM's tunnels, and names none of their
// numbers, interfaces or labels, every engine in service must hold the tunnel's UNI entry with its label.
// Of the bystander's LSPs, the OAM agent subscribes to its egress LSP, and one transit LSP checks CRC errors
// over a TE link of its own: where the LSP is judged, the OAM agent must still have been told that the LSP is
// there with its in-label, unless the input spoke for the OAM agent, and the BFD agent must hold the CRC
// session, unless the input spoke for the BFD agent or the interface manager.
//
// The configuration's bystanders are a bidirectional static LSP and a static CR-LSP: where the input speaks
// neither for the platform nor for the interface manager or the ARP agent, and names none of their labels,
// interfaces, hops or indexes, each direction must be at every engine in service and its label at the agent,
// and each LSP's object at every engine in service; unless the input spoke for the resource manager, that must
// hold the CR-LSP's bandwidth.
// A ring of its own is in service on interfaces of its own: where the input speaks neither for the platform
// nor for the interface manager, the ARP agent or the forwarding-engine instance, and names none of its ids,
// interfaces, hops, labels or indexes, every engine in service must hold the ring and its ring LSP, the
// label agent the labels of the ring that it held, and, unless the input spoke for it, the resource manager
// the bandwidth of the ring's spans.
//
// With options, a self-ping session of an LSP of the bystander's runs without end: where the input speaks neither for
// the platform nor for the socket service, names none of the LSP's numbers and does not speak for all of TEM's tunnels
// at once, the component must still show it checking and TEM hold the result it was told.
//
// Where the boards keep a backup database, the rows that the master wrote of the static LSPs and the ring
// are bystanders too: where those are judged and the input neither stored rows nor spoke for the database
// service, the master's database must in the end hold each of them.
#pragma once

#include <ostream>

#include "fuzz/input.h"
#include "sim/router/router.h"

namespace fuzz {

// How a datagram's step begins.
struct DatagramEnds {
    be32 source;
    be32 destination;
    be16 sourcePort;
    be16 destinationPort;
};

class Arena : public sim::Router {
public:
    explicit Arena(uint8_t scene);
    ~Arena();

    void Play(const Step& step);
    // Lets all that is pending run its course, destructs the boards, and gives the findings.
    std::vector<std::string> Finish();

    // The step that would deliver this message; none for what a board sends to itself or to a peer.
    std::optional<Step> StepOf(const sim::Envelope& message) const;
    // Told of each step played that is not a message, which no observer of the bus sees.
    std::function<void(const Step&)> eventPlayed;

    // What a scene with objects holds.
    sim::Tunnel tunnel, bypass;
    sim::Lsp ingress, transit, guarded, egress;
    sim::RsvpClient* bystander = nullptr;
    sim::Tunnel bystanderTunnel;  // the first of TEM's
    // The in-labels of the configuration's bystanders follow it, their out-labels 10 further.
    static constexpr uint32_t kStaticLabel = 0x5A50;

private:
    // With a self-ping session, which the socket service's coming makes.
    void AddObjects(bool withSelfPing);
    void Deliver(const Step& step, sim::ControlBoard& board);
    void Renumber(sim::Envelope& message, sim::ControlBoard& board);
    void Happen(Kind kind, uint8_t amount, sim::ControlBoard& board);
    void StoreRow(const sim::Payload& data, sim::ControlBoard& board);
    void HandBack(const sim::Payload& data, sim::ControlBoard& board);
    void Mute(uint8_t peers);
    void Congest(uint8_t peers);
    void Wait(sim::Duration time);
    void ComeToRest();
    void WatchBystander(bool withSelfPing);
    void AddStaticBystanders();
    void AddSegmentRoutedBystander();
    void AddRingBystander();
    void AddSelfPingBystander();
    void AddOamBystanders(const sim::Lsp& subscribed, const sim::Lsp& checksCrc);
    void AddGmplsBystander();
    void KeepSegmentRouting();
    void KeepOam(const sim::Lsp& subscribed, const sim::Lsp& checksCrc);
    void KeepGmpls();
    void KeepStoredRows();
    void StartStandbyHere();
    // Whether the master has told the platform that its standby is ready.
    bool StandbyIsReady();
    // Whether a step may rightly change the bystander's LSP; all of them, if it speaks for the platform.
    bool Affects(const Step& step, const sim::Lsp& lsp) const;
    bool AffectsTemsObjects(const Step& step) const;
    std::vector<std::string> JudgeTemsObjects();
    bool AffectsStaticLsps(const Step& step) const;
    std::vector<std::string> JudgeStaticLsps();
    bool AffectsRing(const Step& step) const;
    std::vector<std::string> JudgeRing();
    std::vector<std::string> JudgeP2mpEgress(const std::function<bool(const sim::Lsp&)>& judged);
    std::vector<std::string> JudgeSelfPing();
    std::vector<std::string> JudgeSegmentRoutingAndOam();
    std::vector<std::string> JudgeGmpls();
    std::vector<std::string> JudgeLspWatches(const std::function<bool(const sim::Lsp&)>& judged);
    std::vector<std::string> JudgeStoredRows(bool staticLspsJudged, bool ringJudged);
    std::vector<std::string> JudgeBystander();

    // In the order of their bits in a step. The last bit stands for both boards.
    const std::array<sim::Endpoint*, 9> peers_{&haAgent, &tem,         &rsvp,       &engine,     &labelAgent,
                                               &resm,    &tunnelAgent, &firstBoard, &secondBoard};
    // By sender, receiver and type.
    std::map<std::tuple<sim::Id, sim::Id, uint8_t>, uint32_t> lastNumbers_;
    bool restless_ = false;
    // For each of the bystander's LSPs, the numbers by which a peer may name it.
    std::map<sim::RsvpClient::XcId, std::vector<uint32_t>> bystanderNames_;
    // TEM's: its tunnels, the protection pair of the first two, whether the first has its BFD session at the
    // agent, and the numbers by which a peer may name any of them.
    std::vector<sim::Tunnel> bystanderTunnels_;
    sim::TunnelGroupRecord bystanderGroup_;
    bool bystanderHasBfd_ = false;
    std::vector<uint32_t> temNames_;
    std::vector<uint32_t> staticNames_;  // of the configuration's static LSPs
    sim::Tunnel srTeTunnel_;
    std::vector<uint32_t> srTeLabels_;
    // What the engines held of the SRv6 LSP, the stick label and the binding SID, and whether the label agent
    // held the binding SID.
    std::vector<fesi::Ipv6Bytes> srv6Sids_;
    bool stickHeld_ = false;
    bool bindingSidHeld_ = false;
    bool bindingSidAtAgent_ = false;
    // TEM's tunnel with TP OAM, and whether the TP OAM agent held its session and its subscription.
    sim::Tunnel oamTunnel_;
    bool oamSessionHeld_ = false;
    bool oamSubscriptionHeld_ = false;
    size_t oamRegistrations_ = 0;  // that the agent had then
    // The bystander's LSP that the OAM agent subscribed to, once it was told that it is there with its in-label;
    // the LSP that checks CRC errors, and its session at the BFD agent.
    std::optional<sim::Lsp> slaLsp_;
    sim::Lsp crcLsp_;
    std::optional<sim::BfdAgent::SessionKey> crcSession_;
    // The bystander's GMPLS LSP, once it is up under TEM's tunnel, the numbers by which a peer may name either,
    // and the label of the tunnel's UNI entry at the engines.
    sim::Tunnel gmplsTunnel_;
    std::optional<sim::GmplsLsp> gmplsLsp_;
    std::vector<uint32_t> gmplsNames_;
    std::optional<uint32_t> gmplsUniLabel_;
    std::vector<uint32_t> ringNames_;
    std::vector<uint32_t> ringLabels_;  // those of its sink node's labels that the label agent holds
    bool ringInService_ = false;
    std::vector<uint8_t> ringSpans_;     // the directions of the ring's spans whose bandwidth the resource manager held
    std::vector<uint8_t> ringOamSpans_;  // and those whose OAM subscription the TP OAM agent held
    bool staticReserved_ = false;        // whether it held the CR-LSP's
    std::optional<sim::Lsp> p2mpEgress_;   // the P2MP LSP, once the tunnel agent holds its egress tunnel
    std::optional<sim::Lsp> selfPingLsp_;  // once its session runs, and the status TEM was told
    uint8_t selfPingStatus_ = 0;
    // The rows that the master wrote of the static LSPs and of the ring: whether the ring is its bystander, the
    // name of its table and its key.
    struct StoredRow {
        bool ofRing;
        std::string table;
        std::vector<uint8_t> key;
    };
    std::vector<StoredRow> storedRows_;
    std::vector<Step> played_;
    std::optional<size_t> standbySince_;  // the number of the HA agent's answers when the standby was announced
    bool platformMisled_ = false;
};

// The findings of one input. A trace gets a line for each message.
std::vector<std::string> Play(Bytes input, std::ostream* trace = nullptr);

}  // namespace fuzz
