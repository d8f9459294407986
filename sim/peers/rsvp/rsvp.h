// An RSVP-TE instance. It asks for cross-connects, each a pair of an LSP's segments, and learns their
// in-labels from the answers. Its list knows a cross-connect by its LSP, interfaces and hops, so a copy
// that was taken before the label came still names it.
#pragma once

#include <functional>

#include "sim/peers/tem/tem.h"

namespace sim {

// What protects an out-segment.
struct Bypass {
    TNQ_TUNNEL_KEY_S tunnel;
    uint32_t mergeLabel;
    bool inUse = false;
};

// One cross-connect. The role says which of its two sides exist.
struct Lsp {
    TNQ_LSP_KEY_S key{};
    NodeRole role = NodeRole::Transit;

    uint32_t inIfIndex = 0;
    Ipv4Addr prevHop = 0;
    uint32_t inLabel = TNQ_INVALID_LABEL;  // asks for a label, and is then the one that was given
    bool inactive = false;

    uint32_t outIfIndex = 0;
    Ipv4Addr nextHop = 0;
    uint32_t outLabel = 0;
    uint32_t mtu = 1500;
    uint8_t detourFlag = 0;

    uint32_t bandwidth = 1000;
    uint8_t classType = 0;
    uint8_t setupPriority = 7;
    uint8_t holdingPriority = 7;
    bool fixedFilter = false;
    uint32_t excludeAny = 0;
    uint32_t includeAny = 0;
    uint32_t includeAll = 0;
    uint32_t pir = 0;
    uint32_t cbs = 0;
    uint32_t pbs = 0;
    uint32_t attributeFlags = 0;
    Payload moreTlvs;  // further sub-TLVs for its reservation

    // Kept by the client, whatever a caller's copy says.
    AnswerCode code = AnswerCode::None;
    std::optional<Bypass> bypass;
    bool gaveBandwidthBack = false;  // for good: not even an unbind reserves it again
    bool softlyPreempted = false;    // gave it back by an update with a bandwidth part, until asked for again

    bool HoldsBandwidth() const { return HasOut() && bandwidth != 0 && !gaveBandwidthBack; }
    bool HasIn() const { return role != NodeRole::Ingress; }
    bool HasOut() const { return role != NodeRole::Egress; }
};

// LSP `lspId` of the n-th tunnel that starts, passes or ends here. No two have the same key.
Lsp Ingress(uint32_t n = 1, uint16_t lspId = 1);
Lsp Transit(uint32_t n = 1, uint16_t lspId = 1);
Lsp Egress(uint32_t n = 1, uint16_t lspId = 1);

// The sub-TLV of a reservation that says the LSP checks CRC errors, and whether an LSP's reservation holds it.
Payload SupportsCrc();
bool ChecksCrc(const Lsp& lsp);

// `Many(Transit, 1000)`.
std::vector<Lsp> Many(Lsp (*build)(uint32_t, uint16_t), uint32_t count, uint32_t first = 1);

// A bidirectional GMPLS LSP over TE links. Its forward direction comes in from upstream over `upIf` and
// goes on downstream over `downIf`; its reverse direction runs the other way. The reservation sets up the
// reverse direction, the connection the forward one. Labels are VLAN ids of the data links behind the TE
// links.
struct GmplsLsp {
    TNQ_LSP_KEY_S key{};
    NodeRole role = NodeRole::Transit;
    uint32_t upIf = 0;
    Ipv4Addr upstream = 0;
    uint32_t downIf = 0;
    Ipv4Addr downstream = 0;
    uint32_t inLabel = TNQ_INVALID_LABEL;  // forward; asks for a label, and is then the one that was given
    uint32_t rvsInLabel = TNQ_INVALID_LABEL;
    uint32_t outLabel = 0;  // forward, from downstream
    uint32_t rvsOutLabel = 0;
    uint8_t switching = 30;       // EVPL
    uint32_t suggestedLabel = 0;  // sent with its requests when not 0
    uint32_t bandwidth = 0;       // of class type 0, sent with its requests when not 0

    // Kept by the client.
    AnswerCode reserveCode = AnswerCode::None;
    AnswerCode connectCode = AnswerCode::None;

    bool HasUpstream() const { return role != NodeRole::Ingress; }   // forward in, reverse out
    bool HasDownstream() const { return role != NodeRole::Egress; }  // forward out, reverse in
};

// The n-th GMPLS LSP that passes, starts or ends here; its tunnel is GmplsTunnel(n).
GmplsLsp GmplsTransit(uint32_t n = 1);
GmplsLsp GmplsIngress(uint32_t n = 1);
GmplsLsp GmplsEgress(uint32_t n = 1);

// Branch b (from 1) of the n-th P2MP LSP that passes here, towards a leaf behind another router. Its
// connection carries the sub-LSP key of that leaf. The P2MP id is the key's egress.
Lsp P2mpBranch(uint32_t n, uint32_t branch);
// The leaf of branch b, and one on this router, which makes it a bud.
tnqi::Leaf P2mpLeaf(uint32_t n, uint32_t branch);
tnqi::Leaf P2mpLocalLeaf(uint32_t n);

struct LspAnswer {
    uint8_t msgType;
    uint32_t number;
    AnswerCode code;
    Id owner;
    TNQ_LSP_KEY_S key;
    std::optional<uint32_t> inLabel;
    std::optional<uint32_t> suggestedLabel;  // of a GMPLS LSP
};

struct Preemption {
    TNQ_LSP_KEY_S key;
    uint32_t outIfIndex;  // of a P2MP LSP's branch
};

// A preemption of a GMPLS LSP as the client read it, kept for the judge.
struct HeardGmplsPreemption {
    TNQ_LSP_KEY_S key;
    uint64_t posted;  // bus.Posted() as it was read
    uint64_t atMs;
    // The requests that the client had sent of the key until then, a new one making a new LSP of it, and when it
    // sent the last.
    size_t requestsOfKey;
    uint64_t requestedPosted;
    uint64_t requestedAtMs;
    uint32_t upIf;  // the LSP's TE links, as the client last asked
    uint32_t downIf;
    bool awaitingMisorder;  // read while the client took every update, copies too
};

class RsvpClient : public Client {
public:
    enum class Part { Whole, InSegment, OutSegment, Bandwidth };

    struct XcId {
        TNQ_LSP_KEY_S key;
        std::array<uint32_t, 4> sides;

        XcId(const Lsp& lsp) : key(lsp.key), sides{lsp.inIfIndex, lsp.prevHop, lsp.outIfIndex, lsp.nextHop} {}
        bool operator<(const XcId& other) const {
            const int order = TNQ_CompareLspKey(key, other.key);
            return order != 0 ? order < 0 : sides < other.sides;
        }
    };

    explicit RsvpClient(Bus& bus, Id pid = kRsvpPid) : Client(bus, pid, "rsvp-" + std::to_string(pid - kRsvpPid + 1)) {}

    // These let the router settle. They give the answer as far as it has come; a reservation is not listed.
    AnswerCode Reserve(const Lsp& lsp);
    Lsp Connect(const Lsp& lsp);

    // The rest only send. Several cross-connects share messages.
    void AskToReserve(const Lsp& lsp) { AskToReserve({&lsp, 1}); }
    void AskToReserve(std::span<const Lsp> lsps);
    void AskToConnect(const Lsp& lsp) { AskToConnect({&lsp, 1}); }
    void AskToConnect(std::span<const Lsp> lsps);
    void Release(const Lsp& lsp, Part part = Part::Whole) { Release({&lsp, 1}, part); }
    void Release(std::span<const Lsp> lsps, Part part = Part::Whole);

    // Tells the segments, the traffic parameters, the attributes and the CRC support of its reservation anew. The
    // traffic parameters are the LSP's, so the list gives them to all its cross-connects.
    void Update(const Lsp& lsp);
    // The update of an LSP that was softly preempted: it keeps forwarding without its bandwidth.
    void GiveUpBandwidth(const Lsp& lsp);

    // Switch and Unbind name the bypass that is bound.
    void Bind(const Lsp& lsp, const Tunnel& bypass, uint32_t mergeLabel);
    void Switch(const Lsp& lsp);
    void Unbind(const Lsp& lsp);
    // Any action at all, with no change to the list.
    void SendFrr(const Lsp& lsp, FrrAction action, const Bypass& bypass);

    // The list of what was connected and not released, refused ones too. A smoothing re-sends those that
    // were answered with success.
    const std::map<XcId, Lsp>& Lsps() const { return lsps_; }
    // Those of the list whose answer was a refusal.
    const std::set<XcId>& Refused() const { return refused_; }
    // Whether the component may have stopped checking the CRC errors of the LSP since the reservation that made it
    // or the last smoothing: an update that does not say that the LSP checks them ends them, and so does an LSP that
    // goes down, as one may when it gains or loses a segment or is preempted.
    bool MayHaveStoppedCrc(const TNQ_LSP_KEY_S& key) const { return crcStopped_.contains(key); }
    // The role of the reservation that made the LSP, which the component keeps, where the client can tell it.
    std::optional<NodeRole> MadeAs(const TNQ_LSP_KEY_S& key) const {
        const auto made = madeAs_.find(key);
        return made == madeAs_.end() ? std::nullopt : std::optional(made->second);
    }
    bool MadeAsTransit(const TNQ_LSP_KEY_S& key) const { return MadeAs(key) == NodeRole::Transit; }
    // The LSP's PIR, CBS and PBS as the component holds them, where the client can tell: it takes them from the
    // reservation that makes the LSP, from an update and from a smoothing, but not from a reservation that joins it.
    using Policing = std::array<uint32_t, 3>;
    std::optional<Policing> PolicingOf(const TNQ_LSP_KEY_S& key) const {
        const auto held = policing_.find(key);
        return held == policing_.end() ? std::nullopt : std::optional(held->second);
    }
    // The listed state of a cross-connect; one that is not listed is given back as it is.
    Lsp Current(const Lsp& lsp) const;
    size_t Unanswered() const { return open_.size(); }
    // The cross-connects answered as up since this was last asked.
    std::vector<XcId> TakeComeUp() { return std::exchange(comeUp_, {}); }
    // Those whose connection is not answered yet.
    std::vector<XcId> Opening() const;

    // These change the list without a word to the component.
    void Forget(const Lsp& lsp);
    void Remember(const Lsp& lsp);
    // The component has lost every LSP, as in a soft reset, though the list still holds their cross-connects.
    void NoteLspsLost();
    // Told of each cross-connect that leaves the list, released or forgotten.
    std::function<void(const TNQ_LSP_KEY_S&)> onLetGo;
    // Told of each LSP that comes into the list while none of its cross-connects is listed. The component may then
    // set it up anew: it has aged the LSP in a smoothing that did not name it, or it does so in the next.
    std::function<void(const TNQ_LSP_KEY_S&)> onListedAnew;
    // Told of each GMPLS LSP that comes into the list or leaves it.
    std::function<void(const TNQ_LSP_KEY_S&)> onGmplsListedOrLetGo;

    // The leaves of a P2MP LSP: an update tells them all, a deletion the ones that go. A smoothing re-sends
    // each leaf with the first of the LSP's branches that is up, and each branch without the sub-LSP of a leaf that a
    // deletion took away.
    void UpdateLeaves(const Lsp& branch, std::vector<tnqi::Leaf> leaves);
    void DeleteLeaves(const TNQ_LSP_KEY_S& key, std::span<const tnqi::Leaf> leaves);
    bool HasLocalLeaf(const TNQ_LSP_KEY_S& key) const;
    // Before the LSP is made anew: a deletion takes away every leaf told of the LSP before, which the router keeps
    // after the LSP's last branch went.
    void DeleteAllLeaves(const TNQ_LSP_KEY_S& key);

    // GMPLS LSPs. Each lets the router settle and gives the answer, if one came. A release names the
    // segments by TNQ_REL_FLAG_*; what it names goes from the list, and the LSP with its last segment.
    std::optional<LspAnswer> ReserveGmpls(const GmplsLsp& lsp);
    std::optional<LspAnswer> ConnectGmpls(const GmplsLsp& lsp);
    void AskToReserveGmpls(const GmplsLsp& lsp);
    void AskToConnectGmpls(const GmplsLsp& lsp);
    void ReleaseGmpls(const GmplsLsp& lsp, uint8_t segments = kAllGmplsSegments);
    static constexpr uint8_t kAllGmplsSegments =
        TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_OUT_SEG | TNQ_REL_FLAG_RVS_IN_SEG | TNQ_REL_FLAG_RVS_OUT_SEG;
    // The listed GMPLS LSPs by key, with the labels that they were given. A smoothing re-sends the
    // directions that were answered with success.
    struct ByLspKey {
        bool operator()(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) const { return TNQ_CompareLspKey(a, b) < 0; }
    };
    const std::map<TNQ_LSP_KEY_S, GmplsLsp, ByLspKey>& GmplsLsps() const { return gmplsLsps_; }
    GmplsLsp CurrentGmpls(const GmplsLsp& lsp) const;
    // The leaves last told of each P2MP LSP, by an update or by the sub-LSP of a branch that a smoothing re-sent.
    const std::map<TNQ_LSP_KEY_S, std::vector<tnqi::Leaf>, ByLspKey>& Leaves() const { return leaves_; }

    std::vector<LspAnswer> answers;
    std::vector<TNQ_LSP_KEY_S> errors;
    std::vector<Preemption> preemptions;  // releasing them is left to whoever drives the client
    // Every preemption of a GMPLS LSP that the client read, in order; nobody clears it.
    std::vector<HeardGmplsPreemption> gmplsPreemptionsHeard;

private:
    struct OpenConnect {
        XcId id;
        Asked asked;
    };

    void Resend(Batch& batch) override;
    void Retry() override;
    bool Understand(const TNQI_MSG_HEADER_S& header, const Tlv& tlv) override;

    void Close(const XcId& id);
    void LoseInSegment(const Lsp& released);
    void SendUpdate(const Lsp& lsp, bool withBandwidth);
    void Reserve(TlvWriter& out, const Lsp& lsp, uint32_t number, bool askedBefore = false);
    void SetBypass(const Lsp& lsp, std::optional<Bypass> bypass);
    void OnAnswer(uint8_t msgType, const Tlv& tlv);
    void OnPreemption(const Tlv& tlv);
    void ResendLeaves(Batch& batch);
    // A branch's own TLVs, but for the sub-LSP of a leaf that is gone.
    Payload WithoutGoneSubLsp(const Lsp& branch) const;
    // A smoothing that re-sends a branch makes the leaf of its sub-LSP one that the component holds, as an update
    // would, and only a deletion takes it away, also once the branch is released.
    void HoldLeafOfSmoothedBranch(const Lsp& branch);
    void ForgetMakersOfUnconfirmed();
    // The LSP may keep the role that it was made with or be made anew by one of `makers`: the role stays known only
    // where they all have it.
    void KeepRoleIfAlike(const TNQ_LSP_KEY_S& key, std::span<const NodeRole> makers);
    // The same of the policing rates.
    void KeepPolicingIfAlike(const TNQ_LSP_KEY_S& key, std::span<const Policing> makers);
    void SendGmpls(TNQI_MSG_TYPE_E type, const GmplsLsp& lsp);
    void ResendGmpls(Batch& batch);
    bool OnGmplsAnswer(const LspAnswer& answer);

    // Each cross-connect's code changes through NoteCode(), which keeps refused_.
    void NoteCode(const XcId& id, Lsp& listed, AnswerCode code);
    // Called before a cross-connect of the LSP is listed: tells onListedAnew when none is listed yet.
    void NoteListing(const TNQ_LSP_KEY_S& key);
    bool ListsAnyOf(const TNQ_LSP_KEY_S& key) const;

    std::map<XcId, Lsp> lsps_;
    std::set<XcId> refused_;
    std::set<TNQ_LSP_KEY_S, ByLspKey> crcStopped_;
    // The LSPs that a segment was released of since the last smoothing: the component may keep such an LSP a while
    // after its last segment is released, until the standby confirms the release.
    std::set<TNQ_LSP_KEY_S, ByLspKey> released_;
    std::map<TNQ_LSP_KEY_S, NodeRole, ByLspKey> madeAs_;
    std::map<TNQ_LSP_KEY_S, Policing, ByLspKey> policing_;
    // The LSPs that the component lost while the list held cross-connects of them, until one of their cross-connects
    // is asked for, or the list holds none: whichever the component hears of first makes such an LSP anew.
    std::set<TNQ_LSP_KEY_S, ByLspKey> lost_;
    std::map<uint32_t, OpenConnect> open_;  // by number
    std::map<XcId, uint32_t> openNumbers_;
    // Of connections whose main path is to give its bandwidth back once it is answered as up.
    std::set<uint32_t> yieldingNumbers_;
    std::vector<XcId> comeUp_;
    std::map<TNQ_LSP_KEY_S, GmplsLsp, ByLspKey> gmplsLsps_;
    struct Requests {
        size_t count = 0;
        uint64_t lastPosted = 0;
        uint64_t lastAtMs = 0;
    };
    void NoteGmplsRequest(const TNQ_LSP_KEY_S& key);
    std::map<TNQ_LSP_KEY_S, Requests, ByLspKey> gmplsRequests_;  // reserves, connects and releases sent of each key
    std::map<TNQ_LSP_KEY_S, std::vector<tnqi::Leaf>, ByLspKey> leaves_;
    // The leaves behind branches that a deletion took away and no update has told since: a smoothing re-sends such a
    // branch without their sub-LSP, which is gone.
    std::map<TNQ_LSP_KEY_S, std::set<Ipv4Addr>, ByLspKey> goneLeaves_;
    std::map<uint32_t, std::pair<TNQ_LSP_KEY_S, bool>> gmplsOpen_;  // by number: {key, is a reservation}
};

}  // namespace sim
