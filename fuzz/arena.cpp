// A new interface joins with a Kind, a line in kRoads and a story in seeds.cpp.
#include "fuzz/arena.h"

#include "frame/debug.h"
#include "frame/peers.h"
#include "ha/backup_channel.h"
#include "host/backup_db.h"
#include "host/board_capability.h"
#include "host/pipes.h"
#include "host/sockets.h"
#include "sim/agreement/agreement.h"
#include "tnq/wire/display_classes.h"
#include "zok/qwixt.h"

namespace fuzz {
namespace {

using namespace std::chrono_literals;

constexpr size_t kStepLimit = 20'000;
constexpr uint32_t kAllDebugSwitches = 63;

// No file can be made below a device, so input may switch the text log on as it likes.
constexpr std::string_view kNowhere = "/dev/null/log";

constexpr sim::Id kItself = 0;
constexpr sim::Id kOtherBoard = 1;

// How the headers of the peers' interfaces all begin.
struct NumberedHeader {
    ZOK_CTRL_HEADER_S control;
    be32 number;
};

enum class Header { Other, WithLength, Numbered };

struct Road {
    Kind kind;
    sim::Id sender;
    Interface interface;
    Header header;
    YAX_RECV_IID_E queue = YAX_IID_NORMAL;
};

// clang-format off
constexpr Road kRoads[] = {
    {Kind::HaControl,       sim::kHaAgentPid,         Interface::HaControl,    Header::WithLength},
    {Kind::Support,         sim::kHaAgentPid,         Interface::Support,      Header::WithLength},
    {Kind::Config,          sim::kConfigPid,          Interface::Config,       Header::Other},
    {Kind::Timer,           kItself,                  Interface{},             Header::Other, YAX_IID_TIMER},
    {Kind::TimerLibrary,    kItself,                  Interface::TimerLibrary, Header::Other},
    {Kind::Pipe,            kItself,                  Interface{},             Header::Other, YAX_IID_PIPE},
    {Kind::Decongestion,    kItself,                  Interface{},             Header::Other, YAX_IID_DECONGEST},
    {Kind::Job,             kItself,                  Interface::Job,          Header::WithLength},
    {Kind::Tem,             sim::kTemPid,             Interface::Tnqi,         Header::Numbered},
    {Kind::Rsvp,            sim::kRsvpPid,            Interface::Tnqi,         Header::Numbered},
    {Kind::Engine,          sim::kEnginePid,          Interface::Fesi,         Header::Numbered},
    {Kind::LabelAgent,      sim::kLabelAgentPid,      Interface::Zobani,       Header::Numbered},
    {Kind::ResourceManager, sim::kResourceManagerPid, Interface::Tebwi,        Header::Numbered},
    {Kind::TunnelAgent,     sim::kTunnelAgentPid,     Interface::Tnlmi,        Header::Numbered},
    {Kind::Partner,         kOtherBoard,              Interface::Tnqhai,       Header::Numbered},
    {Kind::Rm4,             sim::kRm4Pid,             Interface::Rmi,          Header::Numbered},
    {Kind::Rm6,             sim::kRm6Pid,             Interface::Rmi,          Header::Numbered},
    {Kind::Arp,             sim::kArpAgentPid,        Interface::Arpi,         Header::Numbered},
    {Kind::Ifm,             sim::kIfmPid,             Interface::Ifm,          Header::Numbered},
    {Kind::Sla,             sim::kSlaPid,             Interface::Tnqi,         Header::Numbered},
    {Kind::BfdAgent,        sim::kBfdAgentPid,        Interface::Bfdi,         Header::Numbered},
    {Kind::BfdAgentGfdi,    sim::kBfdAgentPid,        Interface::Gfdi,         Header::Numbered},
    {Kind::TpOamAgentGfdi,  sim::kTpOamAgentPid,      Interface::Gfdi,         Header::Numbered},
    {Kind::TpOamAgentGtpoami, sim::kTpOamAgentPid,    Interface::Gtpoami,      Header::Numbered},
    {Kind::Fei,             sim::kFeiPid,             Interface::Feii,         Header::WithLength},
    {Kind::BackupDb,        KOT_SERVICE_PID,          Interface::BackupDb,     Header::WithLength},
    {Kind::SocketService,   sim::kSocketServicePid,   Interface::Socket,       Header::Other},
};
// clang-format on
static_assert(std::size(kRoads) == Raw(Kind::MessagesEnd));

const Road& RoadOf(Kind kind) { return *std::ranges::find(kRoads, kind, &Road::kind); }

// The kind of peer whose word a message step passes for.
Kind SenderKind(const Step& step) {
    const uint8_t impostor = step.options >> kSenderShift;
    return impostor == 0 ? step.kind : kRoads[std::min<size_t>(impostor, std::size(kRoads)) - 1].kind;
}

// The bystander's LSPs have numbers of their own. Its tunnel has an ingress that no other LSP has, and this is
// the one word by which a client can name them.
constexpr uint32_t kBystanderTunnel = 0x1005A;
constexpr uint32_t kBystanderGroup = 0x5A5A;
constexpr uint32_t kStaticName = 0x5A;
constexpr uint32_t kStaticInIf = 0x5C1, kStaticOutIf = 0x5C2;
constexpr Ipv4Addr kStaticPrevHop = 0x0A005C01, kStaticNextHop = 0x0A005C02;
constexpr uint32_t kStaticLsps = 3;         // the bidirectional LSP's two directions and the CR-LSP
constexpr uint32_t kStaticBandwidth = 100;  // the CR-LSP's
constexpr uint32_t kSrTeTunnel = kBystanderTunnel + 2, kSelfPingTunnel = kBystanderTunnel + 3;
constexpr uint32_t kBudTree = kBystanderTunnel + 4;  // the number of the P2MP LSP with a leaf here
constexpr uint32_t kSrTeLabel = 0x5A700;
// The ring's: its id, its sink node and the first of the node's eight labels, its interfaces and next hops.
constexpr uint32_t kRing = 0x5A5, kRingSink = 3, kRingLabel = 0x5A900;
constexpr uint32_t kRingEastIf = 0x5D1, kRingWestIf = 0x5D2;
constexpr Ipv4Addr kRingEastHop = 0x0A005D02, kRingWestHop = 0x0A005E02;
// TEM's further tunnels: one with TP OAM, an SRv6 one, and a GMPLS one bound to an interface of its own; the
// SR-TE tunnel's binding SID, and a stick label with its PLSP id and the label of its stack.
constexpr uint32_t kOamTunnel = kBystanderTunnel + 5, kSrv6Tunnel = kBystanderTunnel + 6;
constexpr uint32_t kGmplsTunnel = kBystanderTunnel + 7, kGmplsBindIf = 0x5E1, kGmplsDataLink = 0x5E2;
constexpr uint32_t kBindingSid = 0x5AB00, kStickLabel = 0x5AC00, kStickPlsp = 0x5AC, kStickStackLabel = 0x5AC10;
// The first word of the SRv6 tunnel's addresses, which every message that names them holds.
constexpr uint32_t kSrv6Prefix = 0xFD5A5A00;
// The bystander's LSP that checks CRC errors comes in over a TE link of its own, whose threshold is set.
constexpr uint32_t kCrcTunnel = kBystanderTunnel + 8, kCrcInIf = 0x5A6;

using sim::SelfPingRow;

sim::Lsp BystanderLsp(sim::Lsp lsp, uint32_t n) {
    lsp.inIfIndex = 0x5A0 + n;
    lsp.prevHop = 0x0A005A00 + n;
    if (lsp.HasOut()) {
        lsp.outIfIndex = 0x5B0 + n;
        lsp.nextHop = 0x0A005B00 + n;
        lsp.outLabel = 0x5A5A0 + n;
    }
    return lsp;
}

// These speak for the platform, which may rightly end, restart, age, reconfigure or fail anything at all.
bool SpeaksForThePlatform(const Step& step) {
    switch (step.kind) {
        case Kind::HaControl:
        case Kind::Config:
        case Kind::Timer:
        case Kind::TimerLibrary:
        case Kind::Pipe:
        case Kind::Partner:  // the master's word is the standby's truth
        case Kind::FailAllocation:
        case Kind::SoftReset: return true;  // what it recovers is what the input may have stored
        case Kind::Mute:
        case Kind::Congest: return !step.data.empty() && (step.data[0] & 1) != 0;  // the HA agent
        default: return false;
    }
}

bool Mentions(const sim::Payload& data, uint32_t word) {
    const be32 value{word};
    return !std::ranges::search(data, BytesOf(value)).empty();
}

// The label agent speaks of a label with its version in the top byte, and so names it by any such word.
bool MentionsExtended(const sim::Payload& data, uint32_t label) {
    for (size_t at = 0; Holds<be32>(data, at); ++at) {
        if (TNQ_GetLabelValue(Load<be32>(data, at)) == label) return true;
    }
    return false;
}

// The resource manager's reservations for a static LSP or a ring: their key types, and the key of a ring's span.
std::vector<sim::ResourceManager::Holder> StaticAndRingHolders(const sim::ResourceManager& resm) {
    std::vector<sim::ResourceManager::Holder> holders;
    for (const auto& [holder, reservation] : resm.Reservations()) {
        if (sim::ResourceManager::IsStatic(holder) && reservation.bandwidth != 0) holders.push_back(holder);
    }
    return holders;
}

bool IsSpanOf(const sim::ResourceManager::Holder& holder, uint32_t ring, uint8_t direction) {
    const auto key = Load<tebwi::NamedKey>(holder.key);
    return holder.keyType == TLV_TEBWI_RING_KEY && key.id == ring && key.direction == direction;
}

bool IsStaticOn(const sim::ResourceManager::Holder& holder, uint32_t outIfIndex) {
    return holder.keyType == TLV_TEBWI_STATIC_CRLSP_KEY && holder.outSegment.outIfIndex == outIfIndex;
}

bool SpeaksForTheBfdAgent(const Step& step) {
    const Kind sender = SenderKind(step);
    return step.IsMessage() && (sender == Kind::BfdAgent || sender == Kind::BfdAgentGfdi);
}

bool SpeaksForTheResourceManager(const Step& step) {
    return step.IsMessage() && SenderKind(step) == Kind::ResourceManager;
}

// The TP OAM agent may rightly be told anew of every session and subscription it holds.
bool SpeaksForTheTpOamAgent(const Step& step) {
    const Kind sender = SenderKind(step);
    return step.IsMessage() && (sender == Kind::TpOamAgentGfdi || sender == Kind::TpOamAgentGtpoami);
}

sim::Id SenderOf(const Road& road, sim::Id board) {
    if (road.sender == kOtherBoard) return board == sim::kFirstBoardCid ? sim::kSecondBoardCid : sim::kFirstBoardCid;
    return road.sender == kItself ? board : road.sender;
}

template <WireLayout T>
void Overwrite(sim::Payload& data, size_t offset, const T& value) {
    if (Holds<T>(data, offset)) std::ranges::copy(BytesOf(value), data.begin() + offset);
}

// The one look inside the component: the number that it will accept next in a stream that it checks for gaps.
std::optional<uint32_t> ExpectedNumber(const sim::Envelope& message, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S* peer = nullptr;
    uint16_t space = 0;
    if (message.interface == Interface::Tnqhai) {
        peer = &ctx.peers.partner;
        space = message.Type() == MSG_TNQHAI_BATCH_UPDATE ? TNQHAI_SEQ_BATCH_RECEIVED : TNQHAI_SEQ_REAL_TIME_RECEIVED;
    } else if (message.interface == Interface::Tnqi) {
        peer = TNQ_GetCompInfoByPid(message.from, ctx);
        space = message.Type() == MSG_TNQI_BATCH_UPDATE ? tnqi::SPACE_CLIENT_BATCH : tnqi::SPACE_REQUESTS;
    }
    uint32_t number = 0;
    if (!peer || QWIXT_GetCurrSN(peer->channel, space, number) != QWIXT_OK) return std::nullopt;
    return number;
}

// A peer throws when it is sent what it cannot make sense of, and the router when a board refuses an order.
void IgnoringComplaints(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception&) {
    }
}

bool HasBit(uint8_t peers, size_t position) { return (peers >> std::min<size_t>(position, 7) & 1) != 0; }

void ResetTextLog(std::string_view file) {
    g_uiTNQLogEnable = 0;
    g_acTnqCurrentFileName[file.copy(g_acTnqCurrentFileName, file.size())] = '\0';
}

}  // namespace

Arena::Arena(uint8_t scene) {
    ResetTextLog(kNowhere);
    bus.stepLimit = kStepLimit;
    bus.observers.push_back([this](const sim::Envelope& message) {
        if (message.from == message.to || message.IsAnswer()) return;
        lastNumbers_[{message.from, message.to, message.Type()}] = Load<NumberedHeader>(message.data).number;
    });

    // The engines take the P2MP tables, so that they hold the bystander's P2MP LSP.
    for (sim::ForwardingEngine* each : {&engine, &secondEngine}) each->subscriptions.push_back(FESI_TABLE_P2MP);
    if (scene & kWithOptions) {
        for (cfgi::QebId id : {cfgi::kQebFesFastDelete, cfgi::kQebCpuOverload}) config.StoreSpecification(id, 1);
        config.StoreSpecification(cfgi::kQebEgressLspLimit, 2);
        for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
            board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        }
    }
    // The tunnel agent asks for the P2MP tunnels too, as the bystander's P2MP LSP has an egress tunnel.
    tunnelAgent.scopes.push_back({TNLMI_CLASS_P2MP, tnlmi::kIpv4});
    StartAll();
    // The OAM agent is known but silent: what it says is the input's.
    Join(cfgi::kWobex, sla);
    StartRouteManagers();
    JoinArpAgent(arpAgent, 0);
    StartIfm();
    Join(cfgi::kGfd, bfdAgent);
    Join(cfgi::kGtpoam, tpOamAgent);
    StartFei();
    // Each board's platform knows its socket service, as a router's does; whether the component hears that
    // the service has come is the input's, and so are the service's answers, but in a scene with objects and
    // options, whose self-ping session is a bystander.
    for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
        board->Platform().Service<zok::SocketHost>().servicePid = socketService.id;
    }
    Settle();
    if (scene & kWithObjects) AddObjects(scene & kWithOptions);
    if (scene & kWithStandby) StartStandbyHere();
    if (!(scene & kWithOutput)) return;
    for (const sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
        config.Act(cfgi::DebugSwitchAction{.switchValue = kAllDebugSwitches}, board->id);
    }
}

Arena::~Arena() {
    ShutDown();
    ResetTextLog("");
}

void Arena::AddObjects(bool withSelfPing) {
    tunnel = tem.Add(sim::P2pTunnel(1)).Up();
    bypass = tem.Add(sim::P2pTunnel(2)).Up();
    sim::Lsp detour = sim::Ingress(2);
    ++detour.outIfIndex;
    rsvp.Connect(detour);
    ingress = rsvp.Connect(sim::Ingress(1));
    transit = rsvp.Connect(sim::Transit(3));
    guarded = rsvp.Connect(sim::Transit(4));
    egress = rsvp.Connect(sim::Egress(5));
    tem.Update(std::array{tunnel, bypass});
    rsvp.Bind(guarded, bypass, guarded.outLabel);
    Settle();
    WatchBystander(withSelfPing);
}

void Arena::WatchBystander(bool withSelfPing) {
    bystander = &AddRsvp();
    StartClient(*bystander);
    // The interface manager tells of CRC errors on the TE link, which starts the CRC session of an LSP over it.
    // Stored as well, so that a standby reads it when it starts.
    const cfgi::GlobalBfdRecord bfdOn{.GlobalBfdEnable = 1};
    config.Store(bfdOn);
    config.Update({sim::Atom::Of(bfdOn)});
    config.ChangeTeLink(kCrcInIf, QOB_OP_ADD, 1, 7);
    Settle();
    sim::Ifm::Port crcPort = ifm.At(kCrcInIf);
    crcPort.crc = {1, 5, 8};
    ifm.Change(kCrcInIf, crcPort);
    Settle();
    sim::Lsp checksCrc = BystanderLsp(sim::Transit(kCrcTunnel), kCrcInIf - 0x5A0);
    checksCrc.moreTlvs = sim::SupportsCrc();
    // The fifth is the LSP whose self-ping session runs.
    const sim::Lsp lsps[] = {bystander->Connect(BystanderLsp(sim::Transit(kBystanderTunnel), 1)),
                             bystander->Connect(BystanderLsp(sim::Egress(kBystanderTunnel), 2)),
                             bystander->Connect(BystanderLsp(sim::P2mpBranch(kBystanderTunnel, 1), 3)),
                             bystander->Connect(BystanderLsp(sim::P2mpBranch(kBudTree, 1), 5)),
                             bystander->Connect(BystanderLsp(sim::Ingress(kSelfPingTunnel), 4)),
                             bystander->Connect(checksCrc)};
    // The second P2MP LSP has a leaf here too, and so a P2MP egress tunnel at the tunnel agent.
    const std::vector<tnqi::Leaf> leaves{sim::P2mpLeaf(kBudTree, 1), sim::P2mpLocalLeaf(kBudTree)};
    bystander->UpdateLeaves(lsps[3], leaves);
    // TEM's: two tunnels that are down, the first with a BFD session of its own, and a protection pair of them.
    sim::Tunnel withBfd = sim::P2pTunnel(kBystanderTunnel);
    withBfd.bfdForTunnel = sim::kBfdSession;
    withBfd.tunnelBfd = sim::BfdTimers{};
    bystanderTunnel = tem.Add(withBfd);
    bystanderTunnels_ = {bystanderTunnel, tem.Add(sim::P2pTunnel(kBystanderTunnel + 1))};
    bystanderGroup_ = {.index = kBystanderGroup,
                       .apsInstance = kBystanderGroup,
                       .workingFtId = bystanderTunnels_[0].ftId,
                       .protectionFtId = bystanderTunnels_[1].ftId};
    tem.UpdateGroup(bystanderGroup_);
    AddStaticBystanders();
    AddSegmentRoutedBystander();
    AddRingBystander();
    AddOamBystanders(lsps[1], lsps[5]);
    AddGmplsBystander();
    Settle();
    if (withSelfPing) AddSelfPingBystander();
    for (const sim::Lsp& lsp : lsps) {
        std::vector<uint32_t>& names = bystanderNames_[lsp];
        // A P2MP LSP's sender is that of every P2MP LSP; its P2MP id is its own.
        const bool p2mp = lsp.key.type == LspKeyType::P2mp;
        names = {p2mp ? lsp.key.ipv4.egress : lsp.key.Ipv4().sender, lsp.inIfIndex, lsp.prevHop};
        if (lsp.HasIn()) names.push_back(lsp.inLabel);
        if (lsp.HasOut()) names.insert(names.end(), {lsp.outLabel, lsp.outIfIndex, lsp.nextHop});
        if (p2mp && lsp.key == lsps[3].key) {
            for (const tnqi::Leaf& leaf : leaves) names.push_back(leaf.address);
            // The tunnel agent knows its egress tunnel by an FtId of its own.
            for (const auto& [ftId, held] : tunnelAgent.Tunnels()) {
                if (held.classId != TNLMI_CLASS_P2MP || held.egress != lsp.key.ipv4.egress) continue;
                for (uint32_t number : {ftId, held.stId, held.ifIndex}) {
                    if (number != 0) names.push_back(number);
                }
                p2mpEgress_ = lsp;
            }
        }
        // The engines know it by its XC index and its NHLFE.
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Ilm& ilm : each->tables.ilms.All()) {
                if (ilm.inLabel == lsp.inLabel) names.push_back(ilm.lspXcIndex);
            }
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                if (nhlfe.outLabel == lsp.outLabel && nhlfe.outIfIndex == lsp.outIfIndex) {
                    names.insert(names.end(), {nhlfe.lspXcIndex, nhlfe.nhlfeId});
                }
            }
            for (const fesi::P2mpIlm& ilm : each->tables.p2mpIlms.All()) {
                if (p2mp && ilm.inLabel == lsp.inLabel) names.push_back(ilm.lspXcIndex);
            }
            for (const fesi::P2mpNhlfe& nhlfe : each->tables.p2mpNhlfes.All()) {
                if (p2mp && nhlfe.outLabel == lsp.outLabel && nhlfe.outIfIndex == lsp.outIfIndex) {
                    names.insert(names.end(), {nhlfe.lspXcIndex, nhlfe.nhlfeId});
                }
            }
        }
    }
    temNames_ = {kBystanderGroup, kSrv6Prefix, kBindingSid,     kBindingSid + 1000,
                 kStickLabel,     kStickPlsp,  kStickStackLabel};
    for (const sim::Tunnel& tunnel : bystanderTunnels_) {
        temNames_.insert(temNames_.end(), {tunnel.key.ipv4.egress, tunnel.ftId, tunnel.stId, tunnel.ifIndex});
    }
    // The SR-TE LSP's labels, and the indexes at the engines of it, the stick label and the SRv6 LSP.
    temNames_.insert(temNames_.end(), srTeLabels_.begin(), srTeLabels_.end());
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        for (const fesi::SrTeLabelStack& stack : each->tables.labelStacks.All()) {
            temNames_.insert(temNames_.end(), {stack.uiLspXcIndex, stack.uiNhlfeID});
        }
        for (const fesi::SrTeIlm& ilm : each->tables.srTeIlms.All()) temNames_.push_back(ilm.uiLspXcIndex);
        for (const fesi::SrhSidStack& stack : each->tables.sidStacks.All()) {
            temNames_.insert(temNames_.end(), {stack.uiLspXcIndex, stack.uiNhlfeID});
        }
    }
    bystanderHasBfd_ = bfdAgent.sessions.contains(sim::BfdAgent::TunnelSession(bystanderTunnel.ftId));
    KeepSegmentRouting();
    KeepOam(lsps[1], lsps[5]);
    KeepGmpls();
    staticNames_ = {kStaticName, kStaticName + 1, kStaticInIf, kStaticOutIf, kStaticPrevHop, kStaticNextHop};
    for (uint32_t n = 1; n <= kStaticLsps; ++n)
        staticNames_.insert(staticNames_.end(), {kStaticLabel + n, kStaticLabel + 10 + n});
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        for (const fesi::Ilm& ilm : each->tables.ilms.All()) {
            if (ilm.inLabel > kStaticLabel && ilm.inLabel <= kStaticLabel + kStaticLsps)
                staticNames_.push_back(ilm.lspXcIndex);
        }
        for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
            if (nhlfe.outLabel > kStaticLabel + 10 && nhlfe.outLabel <= kStaticLabel + 10 + kStaticLsps)
                staticNames_.insert(staticNames_.end(), {nhlfe.lspXcIndex, nhlfe.nhlfeId});
        }
    }
    // Of the sink node's labels, the agent holds those that this node uses.
    for (uint32_t label : labelAgent.Labels()) {
        if (label >= kRingLabel && label < kRingLabel + 8) ringLabels_.push_back(label);
    }
    ringNames_ = {kRing, kRingEastIf, kRingWestIf, kRingEastHop, kRingWestHop};
    for (uint32_t n = 0; n < 8; ++n) ringNames_.push_back(kRingLabel + n);
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (const fesi::RingLsp* lsp = each->tables.ringLsps.Find({kRing, kRingSink})) {
            ringNames_.insert(ringNames_.end(), {lsp->EastWorkLspXcIndex, lsp->EastProtLspXcIndex,
                                                 lsp->WestWorkLspXcIndex, lsp->WestProtLspXcIndex});
        }
    }
    for (const sim::ResourceManager::Holder& holder : StaticAndRingHolders(resm)) {
        staticReserved_ |= IsStaticOn(holder, kStaticOutIf);
        for (uint8_t direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            if (IsSpanOf(holder, kRing, direction)) ringSpans_.push_back(direction);
        }
    }
    for (uint8_t direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
        if (tpOamAgent.subscriptions.contains(sim::FaultAgent::RingSubscription(kRing, direction)))
            ringOamSpans_.push_back(direction);
    }
    ringInService_ = std::ranges::all_of(std::array{&engine, &secondEngine}, [](const sim::ForwardingEngine* each) {
        return !each->IsInService() ||
               (each->tables.rings.Find(kRing) && each->tables.ringLsps.Find({kRing, kRingSink}));
    });
    KeepStoredRows();
}

// TEM's SR-TE tunnel, up with its SR-TE LSP of two labels.
void Arena::AddSegmentRoutedBystander() {
    sim::Tunnel tunnel = sim::P2pTunnel(kSrTeTunnel);
    tunnel.type |= TNQ_TNNL_TYPE_SRTE;
    tunnel.moreTlvs = sim::Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_TNL_BINDINGSID_INFO, tnqi::BindingSidInfo{kBindingSid, kBindingSid + 1000});
    });
    srTeTunnel_ = tem.Add(tunnel);
    const TNQ_TUNNEL_KEY_S& key = srTeTunnel_.key;
    srTeLabels_ = {kSrTeLabel, kSrTeLabel + 1};
    tem.AddSrLsp({.key = MakeLspKey(LspKeyType::P2p, key.tunnelId, 1,
                                    {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0}),
                  .labels = srTeLabels_});
    Settle();
    tem.Update(srTeTunnel_.Up());
    bystanderTunnels_.push_back(srTeTunnel_);

    // An SRv6 tunnel, up with its LSP of two SIDs.
    sim::Tunnel srv6 = sim::P2pTunnel(kSrv6Tunnel);
    const auto address = [](uint8_t last) {
        Ipv6Addr bytes{0xFD, 0x5A, 0x5A, 0x00};
        bytes[15] = last;
        return bytes;
    };
    srv6.key = MakeIpv6TunnelKey(TunnelKeyType::Srh, srv6.key.tunnelId, {address(1), address(2)});
    srv6.type = TNQ_TNNL_TYPE_SRH;
    srv6 = tem.Add(srv6);
    tem.AddSrLsp({.key = MakeIpv6LspKey(LspKeyType::Srh, srv6.key.tunnelId, 1, srv6.key.ipv6), .sids = 2});
    Settle();
    tem.Update(srv6.Up());
    bystanderTunnels_.push_back(srv6);
    // A stick label of TEM's own, with a stack of one label.
    tem.AddStickLabel({.label = kStickLabel, .plspId = kStickPlsp, .labels = {kStickStackLabel}});
}

// What the engines and the label agent hold of the SRv6 LSP, the stick label and the binding SID.
void Arena::KeepSegmentRouting() {
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (!each->IsInService()) continue;
        for (const fesi::SrhSidStack& stack : each->tables.sidStacks.All()) {
            if (stack.ucLabelNum == 2) srv6Sids_ = {stack.sids[0], stack.sids[1]};
        }
        const auto ilms = each->tables.srTeIlms.All();
        stickHeld_ = std::ranges::any_of(ilms, [](const fesi::SrTeIlm& ilm) { return ilm.uiInLabel == kStickLabel; });
        const fesi::BindingSid* sid = each->tables.bindingSids.Find(kBindingSid);
        bindingSidHeld_ = sid && sid->uiTunnelId == srTeTunnel_.ftId;
    }
    bindingSidAtAgent_ = std::ranges::count(labelAgent.Labels(), kBindingSid) != 0;
}

// TEM's tunnel with TP OAM, down, and the OAM agent's subscription to the bystander's egress LSP; the CRC
// checking LSP has its TE link's threshold.
void Arena::AddOamBystanders(const sim::Lsp& subscribed, const sim::Lsp& checksCrc) {
    sim::Tunnel watched = sim::P2pTunnel(kOamTunnel);
    watched.oam = sim::OamSettings{.reqMode = sim::kBfdSession | sim::kBfdSubscription, .serviceType = 0};
    oamTunnel_ = tem.Add(watched);
    bystanderTunnels_.push_back(oamTunnel_);
    StartClient(sla);
    sla.Subscribe(subscribed.key);
    crcLsp_ = checksCrc;
}

void Arena::KeepOam(const sim::Lsp& subscribed, const sim::Lsp& checksCrc) {
    oamSessionHeld_ = tpOamAgent.sessions.contains(sim::TpOamAgent::TunnelSession(oamTunnel_.stId));
    oamSubscriptionHeld_ = tpOamAgent.subscriptions.contains(sim::FaultAgent::TunnelSubscription(oamTunnel_.stId));
    oamRegistrations_ = tpOamAgent.registrations;
    const auto view = sla.lsps.find(subscribed.key);
    if (view != sla.lsps.end() && view->second && view->second->found && view->second->inLabel == subscribed.inLabel)
        slaLsp_ = subscribed;
    for (const auto& [key, value] : bfdAgent.sessions) {
        if (key.first != bfdi::TLV_BFDI_TYPE_ADD_CRC || value.size() < sizeof(bfdi::AddCrc)) continue;
        const auto add = Load<bfdi::AddCrc>(value);
        if (add.key.TunnelId == checksCrc.key.tunnelId && add.key.LSPID == checksCrc.key.lspId &&
            add.key.IngressLsrId == checksCrc.key.ipv4.extTunnelId) {
            crcSession_ = key;
        }
    }
}

// A GMPLS LSP of the bystander's that starts here over a data link of its own, under TEM's tunnel, which is up
// over it and so has its UNI entry at the engines.
void Arena::AddGmplsBystander() {
    sim::GmplsLsp lsp = sim::GmplsIngress(kGmplsTunnel);
    ifm.ReportTeLink(lsp.downIf, {kGmplsDataLink, 5, 6});
    Settle();
    gmplsTunnel_ = tem.Add(sim::GmplsTunnel(kGmplsTunnel, kGmplsBindIf));
    const auto reserved = bystander->ReserveGmpls(lsp);
    const auto connected = bystander->ConnectGmpls(lsp);
    if (!reserved || !connected || connected->code != AnswerCode::Success) return;
    tem.Update(gmplsTunnel_.Up(lsp.key.lspId));
    Settle();
    gmplsLsp_ = bystander->CurrentGmpls(lsp);
}

void Arena::KeepGmpls() {
    gmplsNames_ = {kGmplsBindIf,      kGmplsDataLink,    gmplsTunnel_.key.ipv4.egress,
                   gmplsTunnel_.ftId, gmplsTunnel_.stId, gmplsTunnel_.ifIndex};
    if (!gmplsLsp_) return;
    gmplsNames_.insert(gmplsNames_.end(),
                       {gmplsLsp_->downIf, gmplsLsp_->downstream, gmplsLsp_->outLabel, gmplsLsp_->rvsInLabel});
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (const fesi::GmplsUni* uni = each->tables.gmplsUnis.Find(kGmplsBindIf); uni && each->IsInService())
            gmplsUniLabel_ = uni->uiLabel;
    }
}

// A ring of four nodes, this one the first, with its sink node 3, over TE links of its own.
void Arena::AddRingBystander() {
    for (uint32_t ifIndex : {kRingEastIf, kRingWestIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
    config.ChangeRingBasic({.ringId = kRing,
                            .apsIndex = kRing,
                            .localNodeId = 1,
                            .eastOutIfIndex = kRingEastIf,
                            .eastIp = kRingEastHop,
                            .westOutIfIndex = kRingWestIf,
                            .westIp = kRingWestHop,
                            .protectMode = 1,
                            .ringBandwidth = 1000,
                            .workingExp = 8,
                            .protectionExp = 8});
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 4; ++node) {
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A5A5A00u + node});
    }
    config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops);
    cfgi::RingSinkNodeRecord sink{.ringId = kRing, .sinkNodeId = kRingSink};
    for (uint32_t at = 0; at < sink.labels.size(); ++at) sink.labels[at] = kRingLabel + at;
    config.ChangeRingSinkNode(sink);
    for (uint32_t direction : {0, 1}) config.ChangeRingOam({.ringId = kRing, .direction = direction});
}

// The router's LSR id is configured and the socket service has come, so that TEM's check of the LSP, over a
// tunnel of its own, runs once its first probe has come back.
void Arena::AddSelfPingBystander() {
    const cfgi::MplsSiteRecord site{.lsrId = sim::kLocalLsrId};
    config.Store(site);
    config.Update({sim::Atom::Of(site)});
    StartSocketService();
    const sim::Lsp lsp = BystanderLsp(sim::Ingress(kSelfPingTunnel), 4);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(kSelfPingTunnel));
    tem.Update(tunnel.Up(lsp.key.lspId));
    bystanderTunnels_.push_back(tunnel);
    Settle();
    tem.SelfPing(lsp.key, 1, 0xFFFF);
    Advance(std::chrono::seconds(2));
    const auto view = tem.SelfPings().find(lsp.key);
    if (view == tem.SelfPings().end() || view->second.status != TNQ_SELFPING_STATUS_SUCCESS) return;
    selfPingLsp_ = lsp;
    selfPingStatus_ = view->second.status;
}

// Of the master's backup database, the rows that name a static LSP's name or the ring.
void Arena::KeepStoredRows() {
    const zok::BackupDatabase::Database* db = Master().Platform().Service<zok::BackupDatabase>().Open();
    if (!db) return;
    for (const auto& [id, table] : db->tables) {
        for (const auto& [key, value] : table.records) {
            const auto names = [&](uint32_t word) { return Mentions(key, word) || Mentions(value, word); };
            const bool ofRing = names(kRing);
            if (ofRing || names(kStaticName) || names(kStaticName + 1))
                storedRows_.push_back({ofRing, table.name, key});
        }
    }
}

// The configuration's: a transit bidirectional static LSP and a transit static CR-LSP, over interfaces and
// with labels of their own.
void Arena::AddStaticBystanders() {
    constexpr uint32_t kUnset = 0xFFFFFFFF;
    for (uint32_t ifIndex : {kStaticInIf, kStaticOutIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
    config.ChangeMplsDefault({2, 1});
    config.ChangeBiSlsp(
        {.lspNameIndex = kStaticName, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit), .tunnelId = 1});
    const std::pair<uint32_t, uint32_t> sides[] = {{kStaticOutIf, kStaticNextHop}, {kStaticInIf, kStaticPrevHop}};
    for (uint32_t direction : {1U, 2U}) {
        const auto [outIf, nextHop] = sides[direction - 1];
        config.ChangeUniSlsp({.lspNameIndex = kStaticName,
                              .direction = direction,
                              .outIfIndex = outIf,
                              .nextHop = nextHop,
                              .inLabel = kStaticLabel + direction,
                              .outLabel = kStaticLabel + 10 + direction,
                              .tnlIfIndex = kUnset});
    }
    cfgi::StaticCrLspRecord crLsp{};
    crLsp.lspNameIndex = kStaticName + 1;
    crLsp.lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit);
    crLsp.inIfIndex = kStaticInIf;
    crLsp.outIfIndex = kStaticOutIf;
    crLsp.nextHop = kStaticNextHop;
    crLsp.inLabel = kStaticLabel + 3;
    crLsp.outLabel = kStaticLabel + 13;
    crLsp.bandwidth = kStaticBandwidth;
    config.ChangeStaticCrLsp(crLsp);
}

// The interface manager and the ARP agent speak of what the static LSPs stand on.
bool Arena::AffectsStaticLsps(const Step& step) const {
    if (SpeaksForThePlatform(step)) return true;
    if (!step.IsMessage()) return false;
    const Kind sender = SenderKind(step);
    if (sender == Kind::Ifm || sender == Kind::Arp) return true;
    if (sender == Kind::LabelAgent) {
        for (uint32_t n = 1; n <= kStaticLsps; ++n) {
            if (MentionsExtended(step.data, kStaticLabel + n)) return true;
        }
    }
    return std::ranges::any_of(staticNames_, [&](uint32_t name) { return Mentions(step.data, name); });
}

// Of the static LSPs that the input did not name, what the engines and the label agent lack.
std::vector<std::string> Arena::JudgeStaticLsps() {
    if (std::ranges::any_of(played_, [&](const Step& step) { return AffectsStaticLsps(step); })) return {};
    std::vector<std::string> findings;
    const std::vector<uint32_t> labels = labelAgent.Labels();
    for (uint32_t n = 1; n <= kStaticLsps; ++n) {
        const uint32_t inLabel = kStaticLabel + n, outLabel = kStaticLabel + 10 + n;
        const std::string name = "of the bystander's static LSPs, the one with in-label " + std::to_string(inLabel);
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            if (!each->IsInService()) continue;
            const auto ilms = each->tables.ilms.All();
            const auto nhlfes = each->tables.nhlfes.All();
            if (std::ranges::none_of(ilms, [&](const fesi::Ilm& ilm) { return ilm.inLabel == inLabel; }))
                findings.push_back(name + " lacks its ILM at " + each->name);
            if (std::ranges::none_of(nhlfes, [&](const fesi::Nhlfe& nhlfe) { return nhlfe.outLabel == outLabel; }))
                findings.push_back(name + " lacks its NHLFE at " + each->name);
        }
        if (std::ranges::count(labels, inLabel) == 0) findings.push_back(name + " lacks it at " + labelAgent.name);
    }
    // The CR-LSP's bandwidth, unless the input spoke for the resource manager, which it may have misled.
    const auto holders = StaticAndRingHolders(resm);
    const bool resmSpoken = std::ranges::any_of(played_, SpeaksForTheResourceManager);
    if (staticReserved_ && !resmSpoken &&
        std::ranges::none_of(holders, [](const auto& holder) { return IsStaticOn(holder, kStaticOutIf); })) {
        findings.push_back("of the bystander's static LSPs, the CR-LSP's bandwidth is not at " + resm.name);
    }
    // Each LSP's object at the engines, by its name.
    for (uint32_t lspName : {kStaticName, kStaticName + 1}) {
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            if (each->IsInService() && !each->tables.staticLsps.Find(lspName))
                findings.push_back("of the bystander's static LSPs, the object of the one named " +
                                   std::to_string(lspName) + " is not at " + each->name);
        }
    }
    return findings;
}

bool Arena::AffectsRing(const Step& step) const {
    if (SpeaksForThePlatform(step)) return true;
    if (!step.IsMessage()) return false;
    const Kind sender = SenderKind(step);
    if (sender == Kind::Ifm || sender == Kind::Arp || sender == Kind::Fei) return true;
    if (sender == Kind::LabelAgent) {
        for (uint32_t n = 0; n < 8; ++n) {
            if (MentionsExtended(step.data, kRingLabel + n)) return true;
        }
    }
    return std::ranges::any_of(ringNames_, [&](uint32_t name) { return Mentions(step.data, name); });
}

// Of the ring that the input did not name, what the engines and the label agent lack.
std::vector<std::string> Arena::JudgeRing() {
    if (!ringInService_ || std::ranges::any_of(played_, [&](const Step& step) { return AffectsRing(step); })) return {};
    std::vector<std::string> findings;
    const std::string name = "of the bystander's ring " + std::to_string(kRing) + ", ";
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (!each->IsInService()) continue;
        if (!each->tables.rings.Find(kRing)) findings.push_back(name + "the ring is not at " + each->name);
        if (!each->tables.ringLsps.Find({kRing, kRingSink}))
            findings.push_back(name + "the ring LSP of sink node " + std::to_string(kRingSink) + " is not at " +
                               each->name);
    }
    const auto holders = StaticAndRingHolders(resm);
    const bool resmSpoken = std::ranges::any_of(played_, SpeaksForTheResourceManager);
    for (uint8_t direction : ringSpans_) {
        if (resmSpoken) break;
        if (std::ranges::none_of(holders, [&](const auto& holder) { return IsSpanOf(holder, kRing, direction); }))
            findings.push_back(name + "the bandwidth of its span in direction " + std::to_string(direction) +
                               " is not at " + resm.name);
    }
    const std::vector<uint32_t> labels = labelAgent.Labels();
    for (uint32_t label : ringLabels_) {
        if (std::ranges::count(labels, label) == 0)
            findings.push_back(name + "label " + std::to_string(label) + " is not at " + labelAgent.name);
    }
    // A registration clears the agent's subscriptions, which the component renews once the agent says that its
    // information is complete, as only the input does here.
    if (std::ranges::any_of(played_, SpeaksForTheTpOamAgent) || tpOamAgent.registrations != oamRegistrations_)
        return findings;
    for (uint8_t direction : ringOamSpans_) {
        if (!tpOamAgent.subscriptions.contains(sim::FaultAgent::RingSubscription(kRing, direction)))
            findings.push_back(name + "the OAM subscription of its span in direction " + std::to_string(direction) +
                               " is not at " + tpOamAgent.name);
    }
    return findings;
}

// Of the P2MP LSP that the input did not name, whether the tunnel agent still holds its egress tunnel.
std::vector<std::string> Arena::JudgeP2mpEgress(const std::function<bool(const sim::Lsp&)>& judged) {
    if (!p2mpEgress_) return {};
    const auto held = bystander->Lsps().find(*p2mpEgress_);
    if (held == bystander->Lsps().end() || held->second.code != AnswerCode::Success || !judged(held->second)) return {};
    const uint32_t p2mpId = held->second.key.ipv4.egress;
    const bool known = std::ranges::any_of(tunnelAgent.Tunnels(), [&](const auto& each) {
        return each.second.classId == TNLMI_CLASS_P2MP && each.second.egress == p2mpId;
    });
    if (known) return {};
    return {tunnelAgent.name + " lacks the P2MP egress tunnel of P2MP id " + std::to_string(p2mpId)};
}

// Of the self-ping session that the input did not name, what the component shows and TEM was told.
std::vector<std::string> Arena::JudgeSelfPing() {
    if (!selfPingLsp_) return {};
    const sim::Lsp& lsp = *selfPingLsp_;
    const bool affected = std::ranges::any_of(played_, [&](const Step& step) {
        const Kind sender = SenderKind(step);
        return AffectsTemsObjects(step) || Affects(step, lsp) || step.kind == Kind::PipeDatagram ||
               (step.IsMessage() && sender == Kind::SocketService);
    });
    if (affected) return {};
    std::vector<std::string> findings;
    const std::string name = "of the bystander's self-ping session, ";
    const auto view = tem.SelfPings().find(lsp.key);
    if (view == tem.SelfPings().end() || view->second.status != selfPingStatus_)
        findings.push_back(name + "TEM was told another result");
    const auto rows = config.Display<SelfPingRow>(sim::Atom::Query(CLASSID_DIMDYN_SELFPINGINFO));
    const auto row = std::ranges::find_if(rows, [&](const SelfPingRow& each) {
        return each.egress == lsp.key.ipv4.egress && each.tunnelId == lsp.key.tunnelId && each.lspId == lsp.key.lspId;
    });
    if (row == rows.end()) {
        findings.push_back(name + "the component does not show it");
    } else if (row->capability != 1 || row->status != selfPingStatus_) {
        findings.push_back(name + "the component shows it with capability " + std::to_string(row->capability) +
                           " in status " + std::to_string(row->status));
    }
    return findings;
}

// Of the rows that the master wrote of the judged static LSPs and ring, those that its database lacks.
std::vector<std::string> Arena::JudgeStoredRows(bool staticLspsJudged, bool ringJudged) {
    const bool written = std::ranges::any_of(played_, [](const Step& step) {
        return step.kind == Kind::StoreRow || (step.IsMessage() && SenderKind(step) == Kind::BackupDb);
    });
    const zok::BackupDatabase::Database* db = Master().Platform().Service<zok::BackupDatabase>().Open();
    if (storedRows_.empty() || written || !db) return {};
    std::vector<std::string> findings;
    for (const StoredRow& row : storedRows_) {
        if (!(row.ofRing ? ringJudged : staticLspsJudged)) continue;
        const auto table = std::ranges::find(db->tables, row.table, [](const auto& each) { return each.second.name; });
        if (table == db->tables.end() || !table->second.records.contains(row.key)) {
            findings.push_back("of the bystanders' stored rows, one of table " + row.table + " of " +
                               (row.ofRing ? "the ring" : "the static LSPs") + " is not in " + Master().name +
                               "'s database");
        }
    }
    return findings;
}

// TEM's messages that speak of all its tunnels at once: a restart, a smoothing and a verification.
bool SpeaksOfAllTunnels(const Step& step) {
    for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
        const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
        switch (header.ucMsgType) {
            case MSG_TNQI_REGISTER:
            case MSG_TNQI_SMOOTH_REQUEST:
            case MSG_TNQI_VERIFICATION_REQUEST:
            case MSG_TNQI_BATCH_UPDATE_BEGIN:
            case MSG_TNQI_BATCH_UPDATE_END:
            case MSG_TNQI_BATCH_UPDATE: return true;
            default: break;
        }
        if (header.usMsgLen < sizeof(header)) return true;  // what the component makes of the rest is unsure
        at += header.usMsgLen;
    }
    return false;
}

bool Arena::AffectsTemsObjects(const Step& step) const {
    if (SpeaksForThePlatform(step)) return true;
    if (!step.IsMessage()) return false;
    if (SenderKind(step) == Kind::Tem && SpeaksOfAllTunnels(step)) return true;
    if (SenderKind(step) == Kind::LabelAgent && MentionsExtended(step.data, kBindingSid)) return true;
    return std::ranges::any_of(temNames_, [&](uint32_t name) { return Mentions(step.data, name); });
}

// Of TEM's objects that the input did not name, what the engines, the tunnel agent and the BFD agent lack.
std::vector<std::string> Arena::JudgeTemsObjects() {
    if (std::ranges::any_of(played_, [&](const Step& step) { return AffectsTemsObjects(step); })) return {};
    std::vector<std::string> findings;
    const std::string prefix = "of the bystander's tunnels, ";
    for (const sim::Tunnel& tunnel : bystanderTunnels_) {
        if (tunnel.code != AnswerCode::Success) continue;
        const std::string name = prefix + "the one with FtId " + std::to_string(tunnel.ftId) + " is not at ";
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            if (each->IsInService() && !each->tables.tunnels.Find(tunnel.ftId)) findings.push_back(name + each->name);
        }
        if (!tunnelAgent.Tunnels().contains(tunnel.ftId)) findings.push_back(name + tunnelAgent.name);
    }
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (each->IsInService() && !each->tables.tunnelGroups.Find(kBystanderGroup))
            findings.push_back(prefix + "their protection pair is not at " + each->name);
        if (!each->IsInService() || srTeTunnel_.code != AnswerCode::Success) continue;
        const auto stacks = each->tables.labelStacks.All();
        const bool held = std::ranges::any_of(stacks, [&](const fesi::SrTeLabelStack& stack) {
            return stack.ucLabelNum == srTeLabels_.size() &&
                   std::equal(srTeLabels_.begin(), srTeLabels_.end(), stack.labels.begin(),
                              [](uint32_t wanted, be32 label) { return wanted == label; });
        });
        if (!held) findings.push_back(prefix + "the SR-TE LSP's label stack is not at " + each->name);
    }
    // The BFD agent may rightly be told anew of every session it holds.
    const bool bfdSpoken = std::ranges::any_of(played_, SpeaksForTheBfdAgent);
    const bool bfdHeld = bfdAgent.sessions.contains(sim::BfdAgent::TunnelSession(bystanderTunnel.ftId));
    if (bystanderHasBfd_ && !bfdSpoken && !bfdHeld)
        findings.push_back(prefix + "the BFD session of the first is not at " + bfdAgent.name);
    std::ranges::move(JudgeSegmentRoutingAndOam(), std::back_inserter(findings));
    return findings;
}

// Of TEM's SRv6 LSP, stick label, binding SID and tunnel with TP OAM, what the engines and agents lack; only
// once JudgeTemsObjects has found that the input did not name them.
std::vector<std::string> Arena::JudgeSegmentRoutingAndOam() {
    std::vector<std::string> findings;
    const std::string prefix = "of the bystander's tunnels, ";
    // RM6 speaks of the routes of the SRv6 LSP's SIDs.
    const bool rm6Spoken = std::ranges::any_of(
        played_, [](const Step& step) { return step.IsMessage() && SenderKind(step) == Kind::Rm6; });
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (!each->IsInService()) continue;
        const sim::ForwardingTables& tables = each->tables;
        const auto sidStacks = tables.sidStacks.All();
        const bool sidsHeld = std::ranges::any_of(sidStacks, [&](const fesi::SrhSidStack& stack) {
            return stack.ucLabelNum == srv6Sids_.size() &&
                   std::equal(srv6Sids_.begin(), srv6Sids_.end(), stack.sids.begin());
        });
        if (!srv6Sids_.empty() && !rm6Spoken && !sidsHeld)
            findings.push_back(prefix + "the SRv6 LSP's SID stack is not at " + each->name);
        if (stickHeld_) {
            const auto ilms = tables.srTeIlms.All();
            const auto ilm = std::ranges::find(ilms, kStickLabel,
                                               [](const fesi::SrTeIlm& each) { return uint32_t{each.uiInLabel}; });
            const auto stacks = tables.labelStacks.All();
            const bool stacked =
                ilm != ilms.end() && std::ranges::any_of(stacks, [&](const fesi::SrTeLabelStack& stack) {
                    return stack.uiLspXcIndex == ilm->uiLspXcIndex && stack.ucLabelNum == 1 &&
                           stack.labels[0] == kStickStackLabel;
                });
            if (!stacked) findings.push_back("the bystander's stick label and its stack are not at " + each->name);
        }
        const fesi::BindingSid* sid = tables.bindingSids.Find(kBindingSid);
        if (bindingSidHeld_ && (!sid || sid->uiTunnelId != srTeTunnel_.ftId))
            findings.push_back(prefix + "the SR-TE tunnel's binding SID is not at " + each->name);
    }
    if (bindingSidAtAgent_ && std::ranges::count(labelAgent.Labels(), kBindingSid) == 0)
        findings.push_back(prefix + "the SR-TE tunnel's binding SID is not at " + labelAgent.name);
    if (std::ranges::any_of(played_, SpeaksForTheTpOamAgent)) return findings;
    const std::string oam = prefix + "the TP OAM ";
    if (oamSessionHeld_ && !tpOamAgent.sessions.contains(sim::TpOamAgent::TunnelSession(oamTunnel_.stId)))
        findings.push_back(oam + "session of the one with StId " + std::to_string(oamTunnel_.stId) + " is not at " +
                           tpOamAgent.name);
    // A registration clears the agent's subscriptions, which the component renews once the agent says that its
    // information is complete, as only the input does here.
    if (oamSubscriptionHeld_ && tpOamAgent.registrations == oamRegistrations_ &&
        !tpOamAgent.subscriptions.contains(sim::FaultAgent::TunnelSubscription(oamTunnel_.stId)))
        findings.push_back(oam + "subscription of the one with StId " + std::to_string(oamTunnel_.stId) +
                           " is not at " + tpOamAgent.name);
    return findings;
}

// Of the GMPLS LSP and its tunnel that the input did not name, whether the engines still hold the UNI entry.
// The interface manager speaks of its data link.
std::vector<std::string> Arena::JudgeGmpls() {
    if (!gmplsLsp_ || !gmplsUniLabel_) return {};
    const bool preempted =
        std::ranges::any_of(bystander->preemptions, [&](const auto& p) { return p.key == gmplsLsp_->key; }) ||
        std::ranges::any_of(bystander->errors, [&](const auto& key) { return key == gmplsLsp_->key; });
    const bool affected =
        preempted || std::ranges::any_of(played_, [&](const Step& step) {
            if (AffectsTemsObjects(step)) return true;
            if (!step.IsMessage()) return false;
            return SenderKind(step) == Kind::Ifm ||
                   std::ranges::any_of(gmplsNames_, [&](uint32_t name) { return Mentions(step.data, name); });
        });
    if (affected) return {};
    std::vector<std::string> findings;
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        if (!each->IsInService()) continue;
        const fesi::GmplsUni* uni = each->tables.gmplsUnis.Find(kGmplsBindIf);
        if (!uni || uni->uiLabel != *gmplsUniLabel_)
            findings.push_back("of the bystander's GMPLS LSP, the UNI entry of its tunnel is not at " + each->name);
    }
    return findings;
}

// Of the bystander's LSPs that the input did not name, the OAM agent's subscription, which must still show the
// LSP with its in-label, and the BFD agent's CRC session; the interface manager speaks of CRC errors.
std::vector<std::string> Arena::JudgeLspWatches(const std::function<bool(const sim::Lsp&)>& judged) {
    std::vector<std::string> findings;
    const auto spokenBy = [&](Kind kind) {
        return std::ranges::any_of(played_,
                                   [&](const Step& step) { return step.IsMessage() && SenderKind(step) == kind; });
    };
    if (slaLsp_ && judged(*slaLsp_) && !spokenBy(Kind::Sla)) {
        const auto view = sla.lsps.find(slaLsp_->key);
        if (view == sla.lsps.end() || !view->second || !view->second->found ||
            view->second->inLabel != slaLsp_->inLabel)
            findings.push_back("the subscription of " + sla.name + " to the one with in-label " +
                               std::to_string(slaLsp_->inLabel) + " does not show it");
    }
    const bool bfdSpoken = std::ranges::any_of(played_, SpeaksForTheBfdAgent);
    if (crcSession_ && judged(crcLsp_) && !bfdSpoken && !spokenBy(Kind::Ifm) &&
        !bfdAgent.sessions.contains(*crcSession_)) {
        findings.push_back("the CRC session of the one with in-label " + std::to_string(crcLsp_.inLabel) +
                           " is not at " + bfdAgent.name);
    }
    return findings;
}

bool Arena::Affects(const Step& step, const sim::Lsp& lsp) const {
    if (SpeaksForThePlatform(step)) return true;
    if (!step.IsMessage()) return false;
    const std::vector<uint32_t>& names = bystanderNames_.at(lsp);
    // A client names an LSP by its key; a server, or whoever passes for another, by any of its numbers.
    const bool isClient = (step.kind == Kind::Tem || step.kind == Kind::Rsvp) && !(step.options >> kSenderShift);
    if (isClient) return Mentions(step.data, names.front());
    if (step.kind == Kind::LabelAgent && lsp.HasIn() && MentionsExtended(step.data, lsp.inLabel)) return true;
    return std::ranges::any_of(names, [&](uint32_t name) { return Mentions(step.data, name); });
}

std::vector<std::string> Arena::JudgeBystander() {
    if (!bystander || restless_ || platformMisled_) return {};
    const auto wasPreempted = [&](const sim::Lsp& lsp) {
        return std::ranges::any_of(bystander->preemptions, [&](const auto& p) { return p.key == lsp.key; }) ||
               std::ranges::any_of(bystander->errors, [&](const auto& key) { return key == lsp.key; });
    };
    const auto judged = [&](const sim::Lsp& lsp) {
        return bystanderNames_.contains(lsp) && !wasPreempted(lsp) &&
               std::ranges::none_of(played_, [&](const Step& step) { return Affects(step, lsp); });
    };
    std::vector<std::string> findings = sim::Lacking(*this, *bystander, judged);
    std::ranges::move(JudgeP2mpEgress(judged), std::back_inserter(findings));
    std::ranges::move(JudgeLspWatches(judged), std::back_inserter(findings));
    for (std::string& finding : findings) finding = "of the bystander's LSPs, " + finding;
    std::ranges::move(JudgeTemsObjects(), std::back_inserter(findings));
    std::ranges::move(JudgeStaticLsps(), std::back_inserter(findings));
    std::ranges::move(JudgeRing(), std::back_inserter(findings));
    std::ranges::move(JudgeGmpls(), std::back_inserter(findings));
    std::ranges::move(JudgeSelfPing(), std::back_inserter(findings));
    const bool staticLspsJudged =
        std::ranges::none_of(played_, [&](const Step& step) { return AffectsStaticLsps(step); });
    const bool ringJudged =
        ringInService_ && std::ranges::none_of(played_, [&](const Step& step) { return AffectsRing(step); });
    std::ranges::move(JudgeStoredRows(staticLspsJudged, ringJudged), std::back_inserter(findings));
    return findings;
}

void Arena::Play(const Step& step) {
    if (restless_) return;
    played_.push_back(step);
    sim::ControlBoard& board = step.options & kSecondBoard ? secondBoard : firstBoard;
    if (step.IsMessage()) {
        Deliver(step, board);
    } else if (step.kind == Kind::StoreRow) {
        StoreRow(step.data, board);
    } else if (step.kind == Kind::PipeDatagram) {
        HandBack(step.data, board);
    } else {
        if (eventPlayed) eventPlayed(step);
        IgnoringComplaints([&] { Happen(step.kind, Load<uint8_t>(step.data), board); });
    }
    if (!(step.options & kHurried)) ComeToRest();
}

void Arena::Deliver(const Step& step, sim::ControlBoard& board) {
    if (!board.IsConstructed()) {
        platformMisled_ = true;  // the HA agent knows nothing of the board
        if (board.Construct() != 0) return;
    }
    const Road& road = RoadOf(step.kind);
    const uint8_t impostor = step.options >> kSenderShift;
    const sim::Id sender = SenderOf(impostor != 0 ? kRoads[impostor - 1] : road, board.id);

    sim::Envelope message{sender, board.id, road.interface, step.data, road.queue};
    if (road.header != Header::Other && !(step.options & kOwnLength)) {
        Overwrite(message.data, offsetof(ZOK_CTRL_HEADER_S, usMsgLen), be16(message.data.size()));
    }
    if (road.header == Header::Numbered && !(step.options & kOwnNumber)) Renumber(message, board);
    for (const auto& observer : bus.observers) observer(message);
    board.Deliver(message);
}

// An answer takes the number of the board's latest request of its type.
void Arena::Renumber(sim::Envelope& message, sim::ControlBoard& board) {
    std::optional<uint32_t> number;
    if (!message.IsAnswer()) {
        const zok::Board::Scope scope(board.Platform());
        number = ExpectedNumber(message, *static_cast<TNQ_LOCAL_S*>(board.Platform().ComponentContext()));
    } else if (auto asked = lastNumbers_.find({message.to, message.from, message.Type()});
               asked != lastNumbers_.end()) {
        number = asked->second;
    }
    if (number) Overwrite(message.data, offsetof(NumberedHeader, number), be32(*number));
}

std::optional<Step> Arena::StepOf(const sim::Envelope& message) const {
    if (message.from == message.to || (message.to != firstBoard.id && message.to != secondBoard.id))
        return std::nullopt;
    for (const Road& road : kRoads) {
        if (road.interface != message.interface || SenderOf(road, message.to) != message.from) continue;
        return Step{road.kind, static_cast<uint8_t>(message.to == secondBoard.id ? kSecondBoard : 0), message.data};
    }
    return std::nullopt;
}

// Whatever the bytes, as a datagram that the socket service hands the board on each pipe that it offered there.
void Arena::HandBack(const sim::Payload& data, sim::ControlBoard& board) {
    if (!board.IsConstructed() || !Holds<DatagramEnds>(data)) return;
    const auto ends = Load<DatagramEnds>(data);
    const MBUF_S datagram{{data.begin() + sizeof(ends), data.end()},
                          MBUF_IP_INFO_S{ends.source, ends.destination, ends.sourcePort, ends.destinationPort},
                          std::nullopt};
    zok::Pipes& pipes = board.Platform().Service<zok::Pipes>();
    std::vector<uint32_t> offered;
    for (const auto& [pipeId, pipe] : pipes.all) {
        if (pipe.peerId == socketService.id) offered.push_back(pipeId);
    }
    for (uint32_t pipeId : offered) {
        if (pipes.Write(pipeId, datagram)) board.PipeData(pipeId);
    }
}

// Whatever the bytes, as a row of the table they name; the database keeps rows as the component wrote them,
// so a damaged one is what a board's disk could give back.
void Arena::StoreRow(const sim::Payload& data, sim::ControlBoard& board) {
    zok::BackupDatabase::Database* db = board.Platform().Service<zok::BackupDatabase>().Open();
    if (!db || data.size() < 2 || db->tables.empty()) return;
    const size_t keyLength = std::min<size_t>(data[1], data.size() - 2);
    auto table = db->tables.begin();
    std::advance(table, data[0] % db->tables.size());
    const auto key = data.begin() + 2;
    table->second.records[{key, key + keyLength}] = {key + keyLength, data.end()};
}

void Arena::Happen(Kind kind, uint8_t amount, sim::ControlBoard& board) {
    switch (kind) {
        case Kind::Wait: return Wait(amount * amount * 1s);
        case Kind::Mute: return Mute(amount);
        case Kind::Congest: return Congest(amount);
        case Kind::FailAllocation: return board.Platform().memory.FailAllocation(amount);
        case Kind::StartStandby: return StartStandbyHere();
        case Kind::LoseStandby: standbySince_.reset(); return LoseStandby();
        case Kind::Failover:
            platformMisled_ |= !StandbyIsReady();
            standbySince_.reset();
            return Failover();
        case Kind::Switchover:
            platformMisled_ |= !StandbyIsReady();
            standbySince_ = haAgent.answers.size();
            return Switchover();
        case Kind::SoftReset:
            if (!Master().IsConstructed()) return;
            standbySince_ = haAgent.answers.size();
            return SoftReset();
        default: return;
    }
}

void Arena::StartStandbyHere() {
    standbySince_ = haAgent.answers.size();
    StartStandby();
}

bool Arena::StandbyIsReady() {
    if (!standbySince_) return false;
    return std::any_of(haAgent.answers.begin() + *standbySince_, haAgent.answers.end(), [&](const auto& answer) {
        return answer.board == Master().id && answer.type == MSG_HA_BACKUP_READY && answer.result == 0;
    });
}

void Arena::Mute(uint8_t peers) {
    bus.Calm();
    for (size_t i = 0; i < peers_.size(); ++i) {
        if (!HasBit(peers, i)) continue;
        // A muted board is still heard by all but the other board.
        const bool isBoard = peers_[i] == &firstBoard || peers_[i] == &secondBoard;
        bus.Drop({.from = peers_[i]->id, .interface = isBoard ? std::optional(Interface::Tnqhai) : std::nullopt},
                 SIZE_MAX);
    }
}

void Arena::Congest(uint8_t peers) {
    for (size_t i = 0; i < peers_.size(); ++i) HasBit(peers, i) ? bus.Congest(*peers_[i]) : bus.Decongest(*peers_[i]);
}

// In one leap, which fires each timer that falls due only once and so costs the same however long it is.
void Arena::Wait(sim::Duration time) {
    bus.clock.MoveTo(bus.clock.NowMs() + time.count());
    ComeToRest();
}

void Arena::ComeToRest() {
    for (size_t steps = 0; !restless_; restless_ = ++steps == kStepLimit) {
        bool idle = false;
        IgnoringComplaints([&] { idle = !bus.Step(); });
        if (idle) return;
    }
}

std::vector<std::string> Arena::Finish() {
    Mute(0);
    Congest(0);
    ComeToRest();
    // Past the resends, and then past the ends of smoothing and aging.
    for (sim::Duration time : {sim::Duration(10s), sim::Duration(1h)}) Wait(time);

    std::vector<std::string> findings = JudgeBystander();
    std::vector<std::string> faults = ShutDown();
    std::erase_if(faults, [](const std::string& fault) {
        return fault.find(" leaks ") == fault.npos && fault.find("memory handle") == fault.npos;
    });
    std::ranges::move(faults, std::back_inserter(findings));
    if (restless_) findings.emplace_back("the router does not come to rest");
    return findings;
}

std::vector<std::string> Play(Bytes bytes, std::ostream* trace) {
    const Input input = Input::Decode(bytes);
    Arena arena(input.scene);
    if (trace) {
        arena.bus.observers.push_back(
            [&](const sim::Envelope& message) { *trace << Describe(message, arena.bus) << std::endl; });
    }
    for (const Step& step : input.steps) arena.Play(step);
    return arena.Finish();
}

}  // namespace fuzz
