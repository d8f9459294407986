// The tunnel manager, TEM. It adds a tunnel, learns its FtId from the answer, and from then on tells
// the tunnel's whole state in each update:
//
//     auto tunnel = tem.Add(P2pTunnel());
//     auto lsp = rsvp.Connect(Ingress());
//     tem.Update(tunnel.Up(lsp.key.lspId));
#pragma once

#include <set>

#include "sim/peers/client.h"

namespace sim {

// The timers of a BFD session as TEM gives them.
struct BfdTimers {
    uint32_t minTx = 10;
    uint32_t minRx = 10;
    uint32_t detectMult = 3;
    uint32_t detectMode = 0;
    uint8_t oneArm = 0;
    uint8_t sem = 0;

    auto operator<=>(const BfdTimers&) const = default;
};

// TEM's OAM info of a tunnel or of an egress-OAM object.
struct OamSettings {
    uint8_t type = 1;
    uint8_t reqMode = 0;  // 0x01 a TP-OAM session, 0x02 a subscription of its state
    uint8_t aisEnable = 0;
    uint8_t serviceType = 1;
    uint32_t backwardStId = 0;

    auto operator<=>(const OamSettings&) const = default;
};

// A slot's BFD mode, the tunnel's BFD-for-tunnel mode, and what an OAM asks for.
inline constexpr uint8_t kBfdSession = 0x01;
inline constexpr uint8_t kBfdSubscription = 0x02;

struct Tunnel {
    TNQ_TUNNEL_KEY_S key{};
    uint16_t type = TNQ_TNNL_TYPE_P2P;
    uint32_t stId = 0;
    uint32_t ifIndex = 0;
    uint32_t mtu = 1500;
    uint32_t wtrTime = 0;
    uint32_t attributeFlags = 0;
    uint32_t absoluteMetric = 0;
    bool inheritsIgpMetric = false;
    bool outLayer = false;
    uint8_t flags = 0;
    uint8_t weight = 0;
    uint8_t protectType = 0;
    bool up = false;
    std::array<uint16_t, TNQ_SLOT_COUNT> lspIds{};  // by SlotIndex; 0 is an empty slot
    SlotIndex working = TNQ_SLOT_PRIMARY;
    // Liveness: the BFD mode and wait-to-restore of each slot, the timers of the LSPs' sessions and of the
    // tunnel's own, what the tunnel's own BFD is to do, and its OAM info. What is not set is not sent.
    std::array<uint8_t, TNQ_SLOT_COUNT> bfdModes{};
    std::array<uint8_t, TNQ_SLOT_COUNT> bfdWtr{};
    std::optional<BfdTimers> lspBfd;
    std::optional<BfdTimers> tunnelBfd;
    std::optional<uint8_t> bfdForTunnel;
    std::optional<OamSettings> oam;
    // The tunnel of the other direction, which ends here, with its LSPs by id and role; TEM may change it.
    struct Reverse {
        TNQ_TUNNEL_KEY_S key{};
        std::vector<std::pair<uint16_t, ReverseLspRole>> lsps;
    };
    std::optional<Reverse> reverse;
    // Of an SR-TE tunnel: the remote label that its LSPs' stacks carry, with the CT0 bandwidth and the PIR.
    struct SrTeExt {
        uint32_t remoteLabel = 0;
        uint32_t ct0Bandwidth = 0;
        uint32_t pir = 0;
    };
    std::optional<SrTeExt> srTeExt;
    // When the component may have taken the tunnel's reports for the state of its BFD for tunnel, in bus.Posted()
    // as a peer reads it before it sends: from the last time at rest before TEM asked for that state, since a report
    // on its way then may come after the ask, up to the first time at rest after TEM stopped asking, since the
    // update may come late. The last span is open while TEM asks. TEM keeps these; what a copy holds is not sent.
    struct Span {
        uint64_t from;
        uint64_t to;
    };
    static constexpr uint64_t kOpen = UINT64_MAX;
    std::vector<Span> askedForBfdState;
    bool AsksForBfdState() const { return bfdForTunnel.value_or(0) & kBfdSubscription; }
    bool MayHaveAskedForBfdStateAt(uint64_t at) const;
    Payload moreTlvs;                                           // further sub-TLVs for its add and its updates
    std::array<std::vector<uint32_t>, TNQ_SLOT_COUNT> srlgs{};  // of a GMPLS tunnel's LSPs, by SlotIndex
    // The static LSP that its primary slot names, by name id: a bidirectional one where the type has
    // TNQ_TNNL_TYPE_BIDIRECTIONAL, else a static CR-LSP. Such a slot is sent with no LSP id, whatever lspIds holds,
    // and a tunnel led by a static LSP has that one LSP: it works on the slot and sends no other.
    uint32_t staticLspNameId = 0;
    SlotIndex Working() const { return staticLspNameId != 0 ? TNQ_SLOT_PRIMARY : working; }
    bool Sends(size_t slot) const { return staticLspNameId == 0 || slot == TNQ_SLOT_PRIMARY; }

    // From the answer to its add.
    AnswerCode code = AnswerCode::None;
    uint32_t ftId = 0;
    // The LSP ids that TEM's updates last sent in the slots since the tunnel was last added, as the component holds
    // them: an update of a tunnel led by a static LSP sends no other slot, so the component keeps there the LSP that
    // an earlier update named, whatever lspIds says since. An add names none. TEM keeps these; what a copy holds is
    // not sent.
    std::array<uint16_t, TNQ_SLOT_COUNT> sentLspIds{};
    // The slots that an error said named no LSP, since the tunnel was last added, updated or sent in a smoothing.
    std::array<bool, TNQ_SLOT_COUNT> namedNoLsp{};
    // An update or a smoothing has told the tunnel's MTU since the tunnel was last added: an add carries none, so
    // until then the component has no MTU of the tunnel's.
    bool mtuSent = false;
    // A GMPLS tunnel's LSP came into RSVP's list or left it since the tunnel was last added or updated. The
    // component tells IFM of the LSP that the tunnel is up over only then, so what IFM was told may be of the LSP
    // that went, or of none. TEM is not told of it: this only marks its view.
    bool gmplsLspChanged = false;

    // Copies: up over these LSPs, and down with empty slots.
    [[nodiscard]] Tunnel Up(uint16_t primaryLspId = 1, uint16_t secondaryLspId = 0) const;
    [[nodiscard]] Tunnel Down() const;
};

inline bool IsSegmentRouted(const Tunnel& tunnel) { return tunnel.type & (TNQ_TNNL_TYPE_SRTE | TNQ_TNNL_TYPE_SRH); }

// The n-th tunnel that starts at this router. It is the tunnel of Ingress(n).
Tunnel P2pTunnel(uint32_t n = 1);

// The n-th GMPLS tunnel, which GmplsTransit(n) and its kin signal. It is bound to `bindIf`, by default
// interface 39 + n, and with the physical type 0x3F its LSPs may run over any TE link; otherwise their last
// TE link must be `bindIf`. No two tunnels are bound to one interface.
inline constexpr uint8_t kAnyTeLinkPhyType = 0x3F;
Tunnel GmplsTunnel(uint32_t n = 1, uint32_t bindIf = 0, uint8_t phyType = kAnyTeLinkPhyType);

// An LSP that ends here and is watched by egress OAM, named by the session of its tunnel, or a static CR-LSP
// named by its name id, which then stands in place of the session.
struct EgressOam {
    TNQ_TUNNEL_KEY_S session{};
    uint32_t staticCrLspNameId = 0;
    OamSettings oam;

    bool IsStaticCr() const { return staticCrLspNameId != 0; }
    // The key under which the component holds it: an LSP key with no LSP id and, of a session, no egress.
    TNQ_LSP_KEY_S Key() const;
};

// A protection pair that the forwarding engines switch.
struct TunnelGroupRecord {
    uint32_t index = 0;
    uint32_t apsInstance = 0;
    uint32_t workingFtId = 0;
    uint32_t protectionFtId = 0;
    uint8_t switchResult = 0;
};

// One tunnel's place in an associated group; the original's own also says how the group works.
struct Membership {
    uint32_t originalFtId = 0;
    uint32_t splitFtId = 0;
    bool hasMode = false;
    uint8_t backupType = 0;  // 1 active/backup, 0 load balance
    uint32_t wtrMs = 0;

    bool IsOwn() const { return originalFtId == splitFtId; }
};

struct TunnelAnswer {
    uint32_t number;
    AnswerCode code;
    TNQ_TUNNEL_KEY_S key;
    uint32_t ftId;
};

struct TunnelError {
    TNQ_TUNNEL_KEY_S key;
    AnswerCode code;
    std::array<uint16_t, TNQ_SLOT_COUNT> lspIds;  // those that named no LSP
};

// An SR-TE or SRv6 LSP as TEM holds it. An SRv6 LSP's key is of type Srh, and its SIDs are numbered from 1.
struct SrLsp {
    TNQ_LSP_KEY_S key{};
    std::vector<uint32_t> labels;  // SR-TE
    size_t sids = 0;               // SRv6
    size_t sidShift = 0;           // SRv6: the SIDs behind the first are numbered from 2 + sidShift
    // An SRv6 LSP's own SIDs, from the first; without them its SIDs are the synthetic ones of SidOf.
    std::vector<Ipv6Addr> ownSids;
    uint32_t mtu = 1500;  // of its out-segment
    SlotRole role = IF_TNQI_LSP_ROLE_PRIMARY;
    bool down = false;
    AnswerCode code = AnswerCode::None;  // of the last answer to its add
    // Of an IPv4 SR-TE LSP: those of its tunnel that were down when it was added, which it takes away.
    std::vector<TNQ_LSP_KEY_S> displaced;

    bool IsSrv6() const { return key.type == LspKeyType::Srh; }
    // An SRv6 LSP's SID of number `n`, the one that TEM sends.
    Ipv6Addr Sid(size_t n) const {
        if (n <= ownSids.size()) return ownSids[n - 1];
        return SidOf(n == 1 ? n : n + sidShift);
    }
    static Ipv6Addr SidOf(size_t n) {
        Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
        sid[15] = static_cast<uint8_t>(n);
        return sid;
    }
    // The SIDs that TEM sends, in order.
    std::vector<Ipv6Addr> SidList() const {
        std::vector<Ipv6Addr> list;
        for (size_t n = 1; n <= sids; ++n) list.push_back(Sid(n));
        return list;
    }
};

// A stick label as TEM holds it: with its own label, or 0 and then the one that it was told of.
struct StickLabel {
    uint32_t label = 0;
    uint32_t plspId = 0;
    std::vector<uint32_t> labels;
    AnswerCode code = AnswerCode::None;
    bool refused = false;  // the component could not get a label for it
    bool learned = false;  // its label is the one it was told of, which the label agent gave
};

// Whether the SR-TE or SRv6 LSP is one of the tunnel's.
bool IsOfTunnel(const TNQ_LSP_KEY_S& lsp, const TNQ_TUNNEL_KEY_S& tunnel);
// TEM's binding of a static LSP to one of its tunnels.
struct SlspBinding {
    uint32_t tnlNameId = 0;
    uint32_t lspNameId = 0;
    bool shutdown = false;
    bool answered = false;
};

// What the component last reported of a bound static LSP.
struct SlspReport {
    uint32_t tnlNameId = 0;
    uint32_t mtu = 0;
    uint32_t outIfIndex = 0;
    uint8_t status = 0;  // 1 up, 2 down
    Ipv4Addr downIfAddress = 0;
};

class TemClient : public Client {
public:
    struct ByKey {
        bool operator()(const TNQ_TUNNEL_KEY_S& a, const TNQ_TUNNEL_KEY_S& b) const {
            return TNQ_CompareTunnelKey(a, b) < 0;
        }
    };
    using TunnelMap = std::map<TNQ_TUNNEL_KEY_S, Tunnel, ByKey>;

    explicit TemClient(Bus& bus, Id pid = kTemPid) : Client(bus, pid, "tem") {}

    // Lets the router settle, and gives the tunnel with the answer if that has come.
    Tunnel Add(const Tunnel& tunnel);

    // These only send. Several tunnels share messages, except in an add, where each needs its own number.
    void AskToAdd(const Tunnel& tunnel);
    void Update(const Tunnel& tunnel) { Update({&tunnel, 1}); }
    void Update(std::span<const Tunnel> tunnels);
    void Delete(const Tunnel& tunnel) { Delete({&tunnel, 1}); }
    void Delete(std::span<const Tunnel> tunnels);
    // Egress-OAM objects are not answered; a smoothing re-sends them all.
    void Update(const EgressOam& egress);
    void Delete(const EgressOam& egress);
    struct ByLspKey {
        bool operator()(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) const { return TNQ_CompareLspKey(a, b) < 0; }
    };

    // An LSP's CRC information as the last notification of its CRC errors told it: the rate of the errors that
    // the ingress received (error type 2), the in-label where the LSP has one, and the rate reported along the
    // path (error type 1).
    struct CrcRates {
        uint8_t receivedCoefficient = 0;
        uint8_t receivedPower = 0;
        std::optional<uint32_t> inLabel;
        uint8_t pathCoefficient = 0;
        uint8_t pathPower = 0;
        bool operator==(const CrcRates&) const = default;
    };
    // Subscribes to the CRC information of the LSPs; once subscribed, TEM subscribes again at every smoothing,
    // since a new master knows no subscribers, and whenever the answer is overdue.
    void SubscribeCrc();
    bool SubscribesCrc() const { return crcSubscriber_; }
    // By LSP key, what the notifications told.
    const std::map<TNQ_LSP_KEY_S, CrcRates, ByLspKey>& CrcHeard() const { return crcHeard_; }
    // These change the list without a word to the component.
    void ForgetCrcHeard() { crcHeard_.clear(); }
    void RememberCrc(const TNQ_LSP_KEY_S& key, const CrcRates& rates) { crcHeard_[key] = rates; }
    size_t crcAnswers = 0;
    // By their keys.
    const std::map<TNQ_LSP_KEY_S, EgressOam, ByLspKey>& EgressOams() const { return egressOams_; }
    // This changes the list without a word to the component.
    void ForgetEgressOam(const TNQ_LSP_KEY_S& key) { egressOams_.erase(key); }

    // Groups and memberships; a smoothing re-sends them all.
    void UpdateGroups(std::span<const TunnelGroupRecord> groups);
    void UpdateGroup(const TunnelGroupRecord& group) { UpdateGroups({&group, 1}); }
    void DeleteGroup(uint32_t index);
    void UpdateMembers(std::span<const Membership> members);
    void UpdateMember(const Membership& member) { UpdateMembers({&member, 1}); }
    void DeleteMember(uint32_t originalFtId, uint32_t splitFtId);
    const std::map<uint32_t, TunnelGroupRecord>& Groups() const { return groups_; }
    const std::map<std::pair<uint32_t, uint32_t>, Membership>& Members() const { return members_; }
    // Every FtId that a membership has named, as original or split, since TEM started.
    const std::set<uint32_t>& EverGrouped() const { return everGrouped_; }

    // SR-TE and SRv6 LSPs and stick labels. A smoothing re-sends those that were answered with success, and
    // stick labels with the label they have.
    void AddSrLsp(const SrLsp& lsp);
    void DeleteSrLsp(const TNQ_LSP_KEY_S& key);
    void DownSrTeLsp(const TNQ_LSP_KEY_S& key);
    void AddStickLabel(const StickLabel& stick);
    // By the label that TEM knows of, or by the PLSP id alone.
    void DeleteStickLabel(uint32_t plspId, bool byIdAlone = false);
    // SR-TE LSPs that were down when TEM deleted or forgot them or their tunnel, or added another to their
    // tunnel, since it last took them. TEM is not told whether they went, and the component keeps an LSP that is down
    // through every smoothing.
    std::vector<SrLsp> TakeDeletedWhileDown() { return std::exchange(deletedWhileDown_, {}); }
    // These change the lists without a word to the component.
    void ForgetSrLsp(const TNQ_LSP_KEY_S& key) { srLsps_.erase(key); }
    void ForgetStickLabel(uint32_t plspId) { stickLabels_.erase(plspId); }
    using SrLspMap = std::map<TNQ_LSP_KEY_S, SrLsp, ByLspKey>;
    const SrLspMap& SrLsps() const { return srLsps_; }
    const std::map<uint32_t, StickLabel>& StickLabels() const { return stickLabels_; }  // by PLSP id
    std::vector<AnswerCode> srAnswers;     // of SR-TE and SRv6 LSPs, in order
    std::vector<AnswerCode> stickAnswers;  // of stick labels, in order
    // Stick labels, as {PLSP id, label}, that a soft reset read back from records older than what TEM held then,
    // so that the label agent may have given the label to another object meanwhile. TEM takes the label it is
    // told of, and the two keep sharing it until TEM deletes the stick label.
    std::set<std::pair<uint32_t, uint32_t>> readBackStickLabels;

    // Static LSPs bound to tunnels: a smoothing re-sends every binding with its shutdown state.
    void BindStaticLsp(uint32_t tnlNameId, uint32_t lspNameId, bool shutdown = false);
    void UnbindStaticLsp(uint32_t tnlNameId, uint32_t lspNameId, bool shutdown = false);
    const std::map<uint32_t, SlspBinding>& SlspBindings() const { return slspBindings_; }  // by LSP name id
    // The reports of the static LSPs, by LSP name id.
    std::map<uint32_t, SlspReport> slspReports;
    uint32_t slspReportCount = 0;
    // The name ids of the LSPs reported up, or down after a report of another state or none, since the workload
    // last took them.
    std::set<uint32_t> slspReported;

    // Self-ping of point-to-point LSPs: TEM asks with TLV 181 (capability 0 stops), takes each result that a
    // notification tells, and gives its view of each LSP with self-ping on in every smoothing.
    struct SelfPingView {
        uint8_t capability;
        uint8_t status;
        uint32_t duration;
        // Neither is TEM's to know. The LSP went from its RSVP instance, or came back to it, so the component may
        // have set it up anew with self-ping off; and a smoothing then gave it TEM's result, which on such an LSP
        // starts a new run that TEM learns of only from that run's own result.
        bool lspWent = false;
        bool rerunBySmoothing = false;
    };
    void SelfPing(const TNQ_LSP_KEY_S& key, uint8_t capability, uint32_t duration = 30);
    const std::map<TNQ_LSP_KEY_S, SelfPingView, ByLspKey>& SelfPings() const { return selfPings_; }
    // The LSP went from its RSVP instance, released or forgotten, or came back to it after it went. The second
    // marks the LSP again after a run ended the first mark: the component may have kept the LSP that went, as one
    // that RSVP forgot or whose release was lost stays until a smoothing ages it, and then that run was on the LSP
    // that it kept. TEM is not told of either: this only marks its view.
    void NoteLspWent(const TNQ_LSP_KEY_S& key);
    // A GMPLS LSP came into RSVP's list or left it: marks its tunnel, GmplsTunnel(key.tunnelId).
    void NoteGmplsLspChanged(const TNQ_LSP_KEY_S& key);

    // The list of what was added and not deleted. A smoothing re-sends those that were answered with success.
    const TunnelMap& Tunnels() const { return tunnels_; }
    // The interfaces of the tunnels of an outer layer that were added with success: the component makes each a
    // TE link of its own.
    std::set<uint32_t> OuterLayerInterfaces() const;
    size_t Unanswered() const { return open_.size(); }

    // The component holds what TEM last sent: the spans of the BFD state that TEM no longer asks for end.
    void NoteAtRest();
    // At bus.Posted() as TEM last sent the tunnel, by an add, an update or a smoothing; 0 if never.
    uint64_t SentAt(const TNQ_TUNNEL_KEY_S& key) const;

    // These change the list without a word to the component.
    void Forget(const Tunnel& tunnel);
    void Remember(const Tunnel& tunnel) { tunnels_[tunnel.key] = tunnel; }

    // The StIds that TEM moved from tunnel to tunnel or gave anew, in order: each tunnel's StId, from and to, at
    // bus.Posted() as it sent the update. Where StIds move, a tunnel added with an StId that another listed tunnel
    // holds is given a free one instead, as TEM never gives one StId to two tunnels.
    struct StIdMove {
        TNQ_TUNNEL_KEY_S key;
        uint32_t from;
        uint32_t to;
        uint64_t at;
    };
    std::vector<StIdMove> stIdMoves;
    bool movesStIds = false;
    // The first of the StIds that TEM gives anew, above those of every tunnel that the workloads draw.
    static constexpr uint32_t kFirstFreeStId = 0x00800000;
    uint32_t NewStId() { return kFirstFreeStId + freeStIds_++; }

    std::vector<TunnelAnswer> answers;
    std::vector<TunnelError> errors;

private:
    struct OpenAdd {
        uint32_t number;
        Asked asked;
    };

    void Resend(Batch& batch) override;
    void Retry() override;
    bool Understand(const TNQI_MSG_HEADER_S& header, const Tlv& tlv) override;

    void SendAdd(const Tunnel& tunnel, uint32_t number);
    void OnAddAnswer(const Tlv& tlv);
    void OnError(const Tlv& tlv);
    void ResendSr(Batch& batch);
    bool UnderstandSr(const Tlv& tlv);
    // TEM deletes an SRv6 tunnel's LSPs before it, while the component takes an SR-TE tunnel's LSPs with it.
    void DeleteSrLspsOf(const TNQ_TUNNEL_KEY_S& tunnel);
    void ForgetSrLspsOf(const TNQ_TUNNEL_KEY_S& tunnel);
    void ResendSlsp(Batch& batch);
    bool UnderstandSlsp(const Tlv& tlv);
    void ResendSelfPing(Batch& batch);
    bool UnderstandSelfPing(const Tlv& tlv);
    void SendCrcSubscription();
    void OnCrcRates(const Tlv& tlv);
    // Opens a span of the BFD state for a tunnel that asks for it now, where none is open.
    void NoteAsked(Tunnel& listed) const;

    TunnelMap tunnels_;
    std::map<TNQ_TUNNEL_KEY_S, uint64_t, ByKey> sentAt_;
    std::map<TNQ_LSP_KEY_S, EgressOam, ByLspKey> egressOams_;
    std::map<TNQ_TUNNEL_KEY_S, OpenAdd, ByKey> open_;
    std::map<uint32_t, TunnelGroupRecord> groups_;
    std::map<std::pair<uint32_t, uint32_t>, Membership> members_;
    std::set<uint32_t> everGrouped_;
    SrLspMap srLsps_;
    std::vector<SrLsp> deletedWhileDown_;
    std::map<uint32_t, StickLabel> stickLabels_;
    std::map<uint32_t, SlspBinding> slspBindings_;
    std::map<TNQ_LSP_KEY_S, SelfPingView, ByLspKey> selfPings_;
    bool crcSubscriber_ = false;
    std::optional<Asked> crcAsked_;  // while the answer is awaited
    std::map<TNQ_LSP_KEY_S, CrcRates, ByLspKey> crcHeard_;
    uint64_t atRest_ = 0;  // bus.Posted() when NoteAtRest() was last called
    uint32_t freeStIds_ = 0;
};

}  // namespace sim
