// What makes the clients ask: the operator and the neighbours of the simulated router, played at random.
// There are few keys and they are used again and again, so that a request often meets the remains of an
// earlier one. Everything here only sends, and does nothing when it finds no fit object.
#pragma once

#include <optional>

#include "sim/router/router.h"

namespace sim {

inline bool IsRefused(AnswerCode code) { return code != AnswerCode::None && code != AnswerCode::Success; }

class Workload {
public:
    Workload(Router& router, Random& random, uint32_t mostLsps);

    // From then on, each GMPLS LSP that is reserved anew asks for a bandwidth drawn on a stream of its own, so
    // that the other draws keep their course; the UNI binding of its tunnel's interface tells it.
    void DrawGmplsBandwidths(uint64_t seed) { gmplsBandwidths_.emplace(seed ^ 0x6B3F5A11D0B1A5E5); }

    void AddTunnel();
    void UpdateTunnel();
    void DeleteTunnel();
    // Every few tunnels is an original, and the next ones are split tunnels of it. TEM names memberships,
    // the original's own with a mode and a time to restore, and protection pairs among all tunnels.
    void UpdateMembership();
    void DeleteMembership();
    void UpdateTunnelGroup();
    void DeleteTunnelGroup();

    void Connect();
    void ConnectMany();
    // The connection follows on a good answer.
    void Reserve();
    // Whether a reservation of these sides of the LSP waits for its answer, to be connected then.
    bool Reserving(const Lsp& lsp) const { return reserving_.contains(lsp); }
    void UpdateLsp();
    void GiveUpBandwidth();
    void ReleaseBandwidth();
    void Release();
    void ReleaseMany();
    // Of a transit LSP, the in- or the out-segment alone.
    void ReleaseSide();

    void Bind();
    void Switch();
    void Unbind();
    // One-to-one protection: a second out-segment of the LSP, idle until it is put in use.
    void AddDetour();
    void UseDetour();

    // GMPLS LSPs over two TE links that IFM reports with their data links: each is reserved and, once that
    // is answered, connected. Each needs its GMPLS tunnel, bound to a UNI interface, which TEM takes up over
    // the LSP or down.
    void ReportDataLinks();
    void AddGmplsTunnel();
    void UpdateGmplsTunnel();
    void ReserveGmpls();
    void ReleaseGmpls();
    // IFM withdraws one of the TE links with its data link while labels are out, or reports it again.
    void ChangeDataLink();
    // P2MP LSPs of another ingress pass here with a few branches. RSVP tells the leaves of the branches
    // that are up, with one on this router or not, and deletes one leaf or another.
    void ConnectP2mp();
    void UpdateLeaves();
    void DeleteLeaf();

    // The operator's TE links, on a few interfaces: enabled without a CRC-error threshold, then given one or
    // another, and deleted.
    void EnableTeLink();
    void UpdateTeLink();
    void DeleteTeLink();
    // The interface manager tells of another MTU or state of a TE link.
    void ChangeInterface();
    // It tells that a TE link's frames have CRC errors, or no longer have.
    void ReportCrcErrors();
    // RM4 tells of another cost of the route to the tunnels' egress.
    void ChangeRouteCost();
    // The OAM agent's subscriptions, to LSPs that exist or may come and to TEM's tunnels, and its queries.
    void Subscribe();
    void Query();
    void Unsubscribe();
    OamClient& PickOamAgent();

    // TEM's segment-routed tunnels: SR-TE ones with IPv4 and with IPv6 keys, of which some claim one of a
    // few binding SIDs, and SRv6 ones. Their LSPs carry the stacks that TEM computed, and SR-TE LSPs go down.
    // Stick labels come with TEM's own label or with none, when the component asks the label agent for one.
    void AddSrTunnel();
    void DeleteSrTunnel();
    void AddSrLsp();
    void DeleteSrLsp();
    void DownSrTeLsp();
    void AddStickLabel();
    void DeleteStickLabel();

    // TEM checks that an ingress LSP forwards, mostly for a few seconds, and stops a check.
    void StartSelfPing();
    void StopSelfPing();

    // What a client loses in a crash.
    void ForgetSomeTunnels();
    void ForgetSomeLsps(RsvpClient& rsvp);

    // Acts on what the clients were told since the last call: above all, releases what was refused,
    // preempted or reported in error, and has TEM follow the LSPs of its tunnels. Gives the number of
    // objects given up or changed.
    size_t React();
    // Gives up the reservations that were never answered.
    void StopWaiting();
    // A smoothing does not say that bandwidth was given back, so after a loss it has to be said again.
    void RepeatBandwidthReleases();
    // A smoothing passes over an out-segment that a new master never heard of, while its LSP has another:
    // so the paths of LSPs with detours are asked for again, but for softly preempted ones that the engines still
    // forward. What had given its bandwidth back gives it back again with the next RepeatBandwidthReleases().
    void RepeatDetours();
    // A promoted standby knows an LSP as far as its backup had come, and a smoothing does not say that an LSP
    // holds bandwidth: it may have the LSP still as it was before it took its bandwidth again. So what came up
    // in a round before a handover, or was coming up, is asked for again after it, and reserved where the new
    // master lacks it.
    void ForgetComeUp();
    void NoteHandover();
    void RepeatHandedOver();
    // Neither does a smoothing take away an SR-TE LSP that is down, as TEM no longer sends it: so TEM names
    // again each one that it deleted, or whose tunnel it deleted, while it was down, lest the delete was lost,
    // refused in a misorder or never backed up before a switchover.
    // Gives the number of those that an engine still held, whose delete had not taken effect.
    size_t RepeatDownSrTeDeletes();
    // A soft reset may read back the record of such an LSP that a delete in an earlier round took away, written
    // by the master in an earlier mastership or in a delete that the database had not taken: the LSP is rebuilt,
    // down, and stays. So TEM names again those of the earlier rounds as well. Gives the number of them that an
    // engine held.
    size_t RepeatEarlierDownSrTeDeletes();
    void ReleaseAll();

    // One that the client was told is up, and that `fits`.
    std::optional<Lsp> PickLsp(bool (*fits)(const Lsp&));

private:
    std::optional<std::pair<Tunnel, Tunnel>> PickPair();

    RsvpClient& OwnerOf(const Lsp& lsp) const;
    std::vector<Lsp> Listed() const;
    bool Forwarded(const Lsp& lsp, std::optional<uint32_t> xcIndex = std::nullopt) const;
    std::optional<Lsp> PickListed(const std::function<bool(const Lsp&)>& fits);
    std::optional<Lsp> DrawUnusedLsp();
    // Of the point-to-point tunnels, which TEM takes up over RSVP's LSPs.
    std::optional<Tunnel> PickTunnel();
    std::optional<Tunnel> PickGmplsTunnel();
    void Unprotect(const Tunnel& bypass);
    size_t ReactAsTem();
    // Gives up what the component refused.
    size_t ReactToSrRefusals();
    std::optional<Tunnel> PickSrTunnel();
    // Whether the first engine holds the LSP's label stack.
    bool EngineHolds(const SrLsp& lsp) const;
    size_t FollowLsps();
    size_t FollowGmplsLsps();
    size_t FollowStaticLsps();
    size_t ReactAsRsvp(RsvpClient& rsvp);

    Router& router_;
    TemClient& tem_;
    Random& random_;
    const uint32_t mostLsps_;
    std::optional<Random> gmplsBandwidths_;
    std::map<RsvpClient::XcId, Lsp> reserving_;
    std::vector<Lsp> givingBack_;
    std::vector<Lsp> handedOver_;
    // Each switch that was asked for, with the bypass that it named, until that bypass goes.
    std::vector<std::pair<TNQ_TUNNEL_KEY_S, Lsp>> switched_;
    // The SR-TE LSPs that TEM let go of while they were down: those that the last RepeatDownSrTeDeletes() named
    // again, and those named again before it.
    std::vector<SrLsp> downLetGo_;
    TemClient::SrLspMap downLetGoBefore_;
};

}  // namespace sim
