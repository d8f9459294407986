// A run has several rounds. Each allows only some of the faults, so that no fault is always covered up by
// the recovery from another, and ends with a calm and a check.
//
// A resynchronisation would also cover up a message that the component forgot to send. So in the calm a
// peer asks for one only if the round had a fault whose harm that peer cannot notice; the engines and the
// tunnel agent, which notice everything, never do. A new action is a row of kActions.
#include "sim/soak/soak.h"

#include <set>

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "host/timers.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/display_check.h"
#include "sim/agreement/preemption_repeats.h"
#include "sim/agreement/task_ends.h"
#include "sim/soak/branch_subscription_workload.h"
#include "sim/soak/config_record_workload.h"
#include "sim/soak/crc_workload.h"
#include "sim/soak/egress_oam_workload.h"
#include "sim/soak/events_at_rest.h"
#include "sim/soak/group_subscription_workload.h"
#include "sim/soak/membership_workload.h"
#include "sim/soak/mtu_workload.h"
#include "sim/soak/path_move_workload.h"
#include "sim/soak/pid_table_workload.h"
#include "sim/soak/ring_workload.h"
#include "sim/soak/segment_change_workload.h"
#include "sim/soak/shared_te_link_workload.h"
#include "sim/soak/static_subscription_workload.h"
#include "sim/soak/static_workload.h"
#include "sim/soak/te_link_batch_workload.h"
#include "sim/soak/tp_oam_workload.h"
#include "sim/soak/tunnel_change_workload.h"
#include "sim/soak/workload.h"

namespace sim {
namespace {

constexpr uint32_t kRounds = 3;
constexpr uint32_t kLeastActionsInRound = 120;
constexpr uint32_t kPercentOfFaultsAllowed = 35;
constexpr Duration kRetryTime = 5s;
constexpr uint32_t kLabelsPerAnswer = 10;  // of the label agent's verification

// Long enough for a keepalive to show a gap, and for all that follows from it.
constexpr Duration kCatchUpTime = 150s;
constexpr Duration kSmoothingTime = 12s;
// How long the clients are held back after a switchover or a soft reset for the early look.
constexpr Duration kEarlyLookTime = 10s;

// The links to the HA agent and the configuration framework are the platform's own, and are sound.
constexpr Interface kFaultyInterfaces[] = {Interface::Tnqi,  Interface::Fesi,   Interface::Zobani, Interface::Tebwi,
                                           Interface::Tnlmi, Interface::Tnqhai, Interface::Ifm,    Interface::Rmi,
                                           Interface::Arpi,  Interface::Bfdi,   Interface::Gfdi};

// Of the runs, those on boards that can restart the component in place and so keep a backup database.
constexpr uint32_t kPercentWithSoftReset = 75;

constexpr uint32_t kArpGroup = 3;
constexpr uint32_t kFirstRouteCost = 20;

// Whose table a fault may leave wrong without its knowing.
enum Doubt : uint8_t {
    kNobody = 0,
    kClients = 1,
    kLabelAgent = 2,
    kResourceManager = 4,
    // A switched LSP that its client has lost and asks for again is left out of the manager's passes, until
    // the client's smoothing has taken it off the bypass.
    kRsvpAndResm = kClients | kResourceManager,
    kEverybody = kClients | kLabelAgent | kResourceManager,
};

// A reservation that meets a pending connection of the same cross-connect, or the reverse, is refused with an
// assertion report. A client cannot avoid that when its release was lost or its request came twice.
//
// Nor can TEM know that a switchover lost an SRv6 tunnel whose add was answered: until its smoothing brings
// the tunnel back, an LSP added to it is refused with an assertion report.
bool IsCalledFor(const std::string& fault) {
    const auto has = [&](const char* text) { return fault.find(text) != std::string::npos; };
    return (has("ctrl_block.cpp") && has("msgType")) || (has("srh_lsp.cpp") && has("without its tunnel")) ||
           // A self-ping start while the socket service is not yet registered with, as after its restart.
           (has("sessions.cpp") && has("can't start selfping"));
}

// Two ways in which a soft reset reads back records that no longer agree with what the component holds.
//
// A database that refuses a write, as into a full table, leaves the component's later writes and deletes queued
// behind it until its re-backup has written them all out, which may be well after the refusals end, and a soft
// reset loses that queue with the rest of the component's memory. A board demoted while records waited keeps them
// and, promoted again, writes them out only after a while: the deletes of its first smoothing wait behind them.
// The records whose deletes it held are read back, and those whose writes it held are missing: the master then
// comes back without such an object and may give its index to another LSP, while the standby keeps its copy on
// that index until it ages it, and a switchover before then promotes both, each with its record.
//
// A board promoted to master opens the database it wrote in an earlier mastership and marks every table
// recovered; only its first batch backup and the smoothing after it bring the tables in line with what it holds.
// A soft reset before then reads back those older records.
//
// Either way an SR-TE LSP's record may name an index that another object holds now, and its recovery is refused
// with an assertion report in one of three forms: the cross-connect index is another LSP's ("old lsp id"), the
// NHLFE id is another LSP's out-segment index ("ret=14, index=3, old Type[...]"), or it is taken by what has no
// out-segment, as another SR-TE LSP's label stack ("ret=14, index=8, new Type[...]").
bool IsCalledForByStaleRecords(const std::string& fault) {
    const auto has = [&](const char* text) { return fault.find(text) != std::string::npos; };
    return has("sr_records.cpp") && (has("old lsp id") || (has("ret=") && has(", index=")));
}

// The key of a stick label's record: its label and PLSP id.
struct StoredStickLabelKey {
    be32 label;
    be32 plspId;
};
static_assert(sizeof(StoredStickLabelKey) == 8);

bool RunsTimer(ControlBoard& board, uint32_t type) {
    const zok::Timers& timers = board.Platform().Service<zok::Timers>();
    for (const zok::Timer* timer = timers.running.First(); timer; timer = timers.running.Next(*timer))
        if (timer->type == type) return true;
    return false;
}

// Whether the board's batch backup to its database is under way: its timer (type 40) runs until the batch ends.
bool BatchBackupRuns(ControlBoard& board) { return RunsTimer(board, 40); }

// Whether the board's re-backup timer (type 38) runs. It runs while writes and deletes wait for the re-backup, but
// it is periodic and may run with nothing waiting: it only tells that records may wait.
bool MayHoldWaitingRecords(ControlBoard& board) { return RunsTimer(board, 38); }

// Whether the board reads a table of its database through a select of the whole table, as the smoothing after a
// batch backup does for every table until it has held each record against what the board holds.
bool ReadsWholeTables(ControlBoard& board) {
    const zok::BackupDatabase& service = board.Platform().Service<zok::BackupDatabase>();
    const zok::BackupDatabase::Database* db = service.Open();
    return db && std::ranges::any_of(service.selects, [&](const auto& entry) {
               return entry.second.wholeTable && entry.second.dbId == db->id;
           });
}

// Whether the database may refuse the board's writes: a table is full, writes are refused or it is not ready.
bool RefusesWrites(ControlBoard& board) {
    zok::BackupDatabase& service = board.Platform().Service<zok::BackupDatabase>();
    const zok::BackupDatabase::Database* db = service.Open();
    if (!db) return false;
    return service.faults.refuseWrites || service.status != KOT_STATUS_READY ||
           std::ranges::any_of(db->tables, [](const auto& entry) { return entry.second.full; });
}

class Soak {
public:
    Soak(Router& router, const SoakOptions& options)
        : router_(router), bus_(router.bus), options_(options), random_(options.seed) {}

    std::vector<std::string> Run();

private:
    struct Action {
        const char* name;
        uint32_t weight;
        void (*run)(Soak&);
        std::optional<Doubt> fault;  // none for the clients' ordinary work
        bool staticLsps = false;     // drawn only when the run asks for static LSPs
        bool everyPeer = false;      // drawn only when the run asks for every peer's restarts and refusals
    };
    static const Action kActions[];

    template <void (Workload::*act)()>
    static void Work(Soak& soak) {
        (soak.workload_.*act)();
    }
    template <void (RingWorkload::*act)()>
    static void Ring(Soak& soak) {
        (soak.rings_.*act)();
    }
    template <void (StaticWorkload::*act)()>
    static void Static(Soak& soak) {
        (soak.statics_.*act)();
    }
    template <void (Soak::*act)()>
    static void Do(Soak& soak) {
        (soak.*act)();
    }

    void Start();
    void RunRound(uint32_t round);
    void RepeatEventsAtRest();
    void LookBeforeTheClientsSmooth();
    void LetTimePass();
    void Calm();
    void SmoothClients();
    void Drain(Duration time);
    void Check(const std::string& when);
    void Trace(const char* what) const;

    // ---- The bus ----

    Link DrawLink() { return {.interface = kFaultyInterfaces[random_.Below(std::size(kFaultyInterfaces))]}; }
    // The draws are made one statement at a time: the order in which a call's arguments are worked out is left
    // to the compiler, and a seed must give the same run on every machine.
    void Disturb(const FaultRates& rates) {
        const uint64_t seed = random_.Next();
        const Link link = DrawLink();
        taskEnds_.NoteFaults(link);
        bus_.Disturb(link, rates, seed);
    }

    void Lose() {
        if (!random_.Percent(50)) return Disturb({.drop = 5});
        const size_t count = 1 + random_.Below(4);
        const Link link = DrawLink();
        taskEnds_.NoteFaults(link);
        bus_.Drop(link, count);
    }
    void Duplicate() { Disturb({.duplicate = 10}); }
    void Delay() { Disturb({.delay = 15, .longest = random_.Percent(80) ? 200ms : 8s}); }
    void Congest() { Disturb({.congest = 10, .longest = random_.Percent(80) ? 200ms : 8s}); }

    // ---- The servers ----

    void RefuseLabel() { router_.labelAgent.RefuseNext(1 + random_.Below(3)); }
    void RefuseBandwidth() { random_.Percent(30) ? router_.resm.RefuseChecks() : router_.resm.RefuseReservations(); }

    void WithdrawLabel() {
        const auto lsp =
            workload_.PickLsp([](const Lsp& each) { return each.HasIn() && !IsSpecialLabel(each.inLabel); });
        if (lsp) router_.labelAgent.Withdraw(lsp->inLabel);
    }

    void Preempt() {
        const auto lsp = workload_.PickLsp([](const Lsp& each) { return each.HoldsBandwidth(); });
        if (lsp) router_.resm.Preempt(*lsp);
    }

    // A peer that is not catching up already compares its table with the component's. Like a fault it comes
    // in some rounds only, since what it repairs would cover up a message that the component forgot to send.
    void Verify() {
        ForwardingEngine& engine = random_.Percent(50) ? router_.engine : router_.secondEngine;
        switch (random_.Below(5)) {
            case 0:
                if (engine.IsInStep()) engine.Verify();
                return;
            case 1:
                if (!router_.labelAgent.IsSmoothing()) router_.labelAgent.Verify(LabelPool::Dynamic, kLabelsPerAnswer);
                return;
            case 2:
                if (router_.resm.IsInStep()) router_.resm.AskToVerify();
                return;
            case 3:
                if (router_.tunnelAgent.IsInStep()) router_.tunnelAgent.AskToVerify();
                return;
            default: return router_.tem.RequestData(MSG_TNQI_VERIFICATION_REQUEST);
        }
    }

    // ---- Restarts, with and without the HA framework noticing ----

    void RestartLabelAgent() { random_.Percent(50) ? router_.RestartLabelAgent() : router_.labelAgent.Restart(); }
    void RestartResm() { random_.Percent(50) ? router_.RestartResourceManager() : router_.resm.Restart(); }
    void RestartTunnelAgent() { random_.Percent(50) ? router_.RestartTunnelAgent() : router_.tunnelAgent.Restart(); }

    void RestartEngine() {
        ForwardingEngine& engine = random_.Percent(50) ? router_.engine : router_.secondEngine;
        if (random_.Percent(50)) {
            router_.haAgent.SetUnavailable(engine.id);
            router_.haAgent.SetAvailable(engine.id);
        }
        engine.Restart();
    }

    // IFM may stay away for a while, and then come back knowing nothing.
    void RestartIfm() {
        if (ifmLost_) return BringBackIfm();
        if (random_.Percent(50)) return router_.RestartIfm();
        router_.LoseIfm();
        ifmLost_ = true;
    }
    void BringBackIfm() {
        ifmLost_ = false;
        router_.BringBackIfm();
    }

    void RestartRm4() {
        if (random_.Percent(30)) router_.rm4.refusals = 1 + random_.Below(3);
        router_.RestartRouteManager(router_.rm4);
    }

    void RestartRm6() {
        if (random_.Percent(30)) router_.rm6.refusals = 1 + random_.Below(3);
        router_.RestartRouteManager(router_.rm6);
    }

    void RestartArpAgent() { router_.RestartArpAgent(router_.arpAgent); }

    void RestartBfdAgent() { router_.RestartFaultAgent(router_.bfdAgent, random_.Percent(50)); }
    // The engine instance dies and comes back counting from 1, with or without the HA framework noticing.
    void RestartFei() {
        if (random_.Percent(50)) {
            router_.haAgent.SetUnavailable(router_.fei.id);
            router_.haAgent.SetAvailable(router_.fei.id);
        }
        router_.fei.Restart();
    }
    void RestartTpOamAgent() { router_.RestartFaultAgent(router_.tpOamAgent, random_.Percent(50)); }
    // Self-ping's probes are lost on their way for a while, the socket service restarts, is slow to answer
    // or refuses a few requests.
    void DropProbes() { router_.socketService.dropsProbes = random_.Percent(70); }
    void RestartSocketService() { router_.RestartSocketService(); }
    void DelaySocketAnswers() { router_.socketService.answerDelay = Duration(random_.Below(3000)); }
    void RefuseSocketRequests() {
        constexpr uint8_t kKinds[] = {SOCK_REQ_REGISTER, SOCK_REQ_CREATE, SOCK_REQ_SET_OPTION};
        const uint8_t kind = kKinds[random_.Below(std::size(kKinds))];
        router_.socketService.refusals[kind] = 1 + random_.Below(2);
    }

    void SmoothTpOam() {
        if (!router_.tpOamAgent.IsSmoothing()) router_.tpOamAgent.RequestSmoothing();
    }
    void FillBfdAgent() { router_.bfdAgent.IsFull() ? router_.bfdAgent.MakeRoom() : router_.bfdAgent.FillUp(); }
    // A peer that is not catching up compares its sessions with the component's.
    void VerifyBfd() {
        if (!router_.bfdAgent.IsSmoothing())
            router_.bfdAgent.RequestSmoothing(bfdi::MSG_BFDI_TYPE_VERIFICATION_REQUEST);
    }

    // An object that an agent watches goes up or down, or its state is lost.
    void ChangeFaultState() {
        FaultAgent& agent = router_.bfdAgent;
        if (agent.subscriptions.empty()) return;
        const auto key = std::next(agent.subscriptions.begin(), random_.Below(agent.subscriptions.size()))->first;
        constexpr gfdi::WireState kStates[] = {gfdi::WireState::Up, gfdi::WireState::Down, gfdi::WireState::Unknown};
        agent.NotifyState(key, kStates[random_.Below(std::size(kStates))]);
    }

    // The SLA agent comes back knowing only what it is configured to watch, with or without the HA framework
    // noticing, and subscribes to all of it again.
    void RestartSla() {
        router_.sla.ForgetAnswers();
        if (random_.Percent(50)) return router_.RestartClient(router_.sla);
        router_.sla.Restart();
    }

    // The tunnel agent answers the begin of its next pass with a failure. The component then waits for it to ask
    // again, which it does once the faults stop.
    void RefuseTunnelPass() { router_.tunnelAgent.RefuseNextPass(); }

    void RestartTem() {
        workload_.ForgetSomeTunnels();
        if (options_.everyPeer) egressOams_.ForgetSome();
        router_.RestartClient(router_.tem);
    }

    void RestartRsvp() {
        const std::vector<RsvpClient*> instances = router_.RsvpInstances();
        RsvpClient& rsvp = *instances[random_.Below(instances.size())];
        workload_.ForgetSomeLsps(rsvp);
        router_.RestartClient(rsvp);
    }

    // ---- The boards ----

    // A client that is told of a misorder cannot tell which of its requests were refused with it, and a
    // smoothing gives up what they released only the second time.
    size_t Misorders() const {
        size_t misorders = router_.tem.Notified(TLV_TNQI_NOTIFY_MISORDER);
        for (const RsvpClient* rsvp : router_.RsvpInstances()) misorders += rsvp->Notified(TLV_TNQI_NOTIFY_MISORDER);
        return misorders;
    }

    size_t ReadyReports() const { return router_.haAgent.Results(MSG_HA_BACKUP_READY).size(); }
    bool HasStandby() const { return router_.Standby().IsConstructed(); }
    // The platform hands over only to a standby that its master has reported ready.
    bool StandbyIsReady() const { return HasStandby() && ReadyReports() > readyReportsBefore_; }

    void StartStandby() {
        if (HasStandby()) return;
        readyReportsBefore_ = ReadyReports();
        router_.StartStandby();
        if (options_.everyPeer) crc_.AtNewBackup();
    }

    void LoseOrRegainStandby() { HasStandby() ? router_.LoseStandby() : StartStandby(); }
    void FailOver() {
        if (!StandbyIsReady()) return StartStandby();
        taskEnds_.BeforePromotion();
        workload_.NoteHandover();
        router_.Failover();
        NotePromotion();
    }

    void SwitchOver() {
        if (!StandbyIsReady()) return StartStandby();
        readyReportsBefore_ = ReadyReports();
        taskEnds_.BeforePromotion();
        workload_.NoteHandover();
        router_.Switchover();
        if (options_.everyPeer) crc_.AtNewBackup();
        NotePromotion();
    }

    // The new master's tables hold what it wrote when it was master before, until its first batch has ended and
    // the smoothing after it has deleted the records that nothing it holds confirms.
    void NotePromotion() {
        unbacked_ = true;
        batchSeen_ = false;
    }
    void FollowBatch() {
        if (!unbacked_) return;
        ControlBoard& master = router_.Master();
        const bool runs = BatchBackupRuns(master);
        if (batchSeen_ && !runs && !ReadsWholeTables(master)) unbacked_ = false;
        batchSeen_ |= runs;
    }

    // ---- The backup database ----

    // The master's component restarts on its own board and reads back what it stored.
    void SoftReset() {
        if (!softResets_) return;
        // Records wait only behind writes the database once refused, so the re-backup's timer counts only on a
        // board whose database the run has disturbed.
        ControlBoard& master = router_.Master();
        const bool queuesWrites =
            RefusesWrites(master) || (disturbedDatabases_.contains(&master) && MayHoldWaitingRecords(master));
        staleRecords_ |= queuesWrites;
        FollowBatch();
        earlierMastership_ |= unbacked_;
        readBackThisRound_ |= queuesWrites || unbacked_;
        if (queuesWrites || unbacked_) NoteReadBackStickLabels(master);
        batchSeen_ = false;  // the reset ends a batch under way, which then begins again
        workload_.NoteHandover();
        router_.SoftReset();
    }

    // The stick labels whose records name another label than TEM holds for their PLSP id, which the reset about to
    // come reads back. The component keeps the label that it read back, and tells TEM of it.
    void NoteReadBackStickLabels(ControlBoard& master) {
        const zok::BackupDatabase::Database* db = master.Platform().Service<zok::BackupDatabase>().Open();
        if (!db) return;
        const auto& held = router_.tem.StickLabels();
        for (const auto& [id, table] : db->tables) {
            if (table.name != "TNQ_STICKLABEL") continue;
            for (const auto& [key, value] : table.records) {
                const std::optional<Tlv> tlv = TlvReader(key).Next();
                if (!tlv) continue;
                const auto stored = tlv->As<StoredStickLabelKey>();
                const auto stick = held.find(stored.plspId);
                if (stick != held.end() && stick->second.label != stored.label) {
                    router_.tem.readBackStickLabels.insert({stored.plspId, stored.label});
                }
            }
        }
    }

    // The master's database service fills a table or makes room in it, refuses writes, turns read-only or
    // restarts; a service that is not ready comes back.
    void DisturbDatabase() {
        disturbedDatabases_.insert(&router_.Master());
        zok::Board& board = router_.Master().Platform();
        zok::BackupDatabase& service = board.Service<zok::BackupDatabase>();
        const zok::BackupDatabase::Database* db = service.Open();
        if (!db || db->tables.empty()) return;
        switch (random_.Below(4)) {
            case 0: {
                const auto& [id, table] = *std::next(db->tables.begin(), random_.Below(db->tables.size()));
                return service.Announce(board, table.full ? KOT_STATUS_CACHE_READY : KOT_STATUS_CACHE_FULL, id);
            }
            case 1: service.faults.refuseWrites = !service.faults.refuseWrites; return;
            case 2:
                return service.Announce(
                    board, service.status == KOT_STATUS_READY ? KOT_STATUS_CACHE_READ_ONLY : KOT_STATUS_READY);
            default:
                return service.Announce(board,
                                        service.status == KOT_STATUS_READY ? KOT_STATUS_UNREADY : KOT_STATUS_READY);
        }
    }

    // The faults of either board's service end, as those of the links do.
    static void HealDatabase(ControlBoard& board) {
        zok::BackupDatabase& service = board.Platform().Service<zok::BackupDatabase>();
        service.faults.refuseWrites = false;
        zok::BackupDatabase::Database* db = service.Open();
        if (!db || !board.IsConstructed()) {
            service.status = KOT_STATUS_READY;
            if (db) std::ranges::for_each(db->tables, [](auto& entry) { entry.second.full = false; });
            return;
        }
        for (const auto& [id, table] : db->tables) {
            if (table.full) service.Announce(board.Platform(), KOT_STATUS_CACHE_READY, id);
        }
        if (service.status != KOT_STATUS_READY) service.Announce(board.Platform(), KOT_STATUS_READY);
    }

    Router& router_;
    Bus& bus_;
    const SoakOptions options_;
    Random random_;
    Workload workload_{router_, random_, options_.lsps};
    RingWorkload rings_{router_, random_, options_.trace};
    StaticWorkload statics_{router_, random_, options_.seed, options_.trace};
    EgressOamWorkload egressOams_{router_, options_.seed, options_.trace};
    ConfigRecordWorkload configRecords_{router_, options_.seed, options_.trace};
    TpOamWorkload tpOam_{router_, options_.seed, options_.trace};
    CrcWorkload crc_{router_, options_.seed, options_.trace};
    CrcSubscriptionWorkload crcSubscription_{router_, options_.seed, options_.trace};
    PidTableWorkload pidTables_{router_, options_.seed, options_.trace};
    TeLinkBatchWorkload teLinkBatches_{router_, options_.seed, options_.trace};
    SharedTeLinkWorkload sharedTeLinks_{router_, options_.seed, options_.trace};
    MtuWorkload mtus_{router_, options_.seed, options_.trace};
    TunnelChangeWorkload tunnelChanges_{router_, options_.seed, options_.lsps, options_.trace};
    SegmentChangeWorkload segmentChanges_{router_, options_.seed, options_.trace};
    PathMoveWorkload pathMoves_{router_, workload_, options_.seed, options_.trace};
    StaticSubscriptionWorkload staticSubscriptions_{router_, options_.seed, options_.trace};
    BranchSubscriptionWorkload branchSubscriptions_{router_, options_.seed, options_.trace};
    GroupSubscriptionWorkload groupSubscriptions_{router_, options_.seed, options_.trace};
    MembershipWorkload memberships_{router_, options_.seed, options_.lsps, options_.trace};
    TaskEndWatch taskEnds_{router_};
    PreemptionWatch preemptions_{router_};

    bool ifmLost_ = false;
    bool softResets_ = false;
    bool staleRecords_ = false;  // a soft reset came while the database refused writes or writes waited
    std::set<const ControlBoard*> disturbedDatabases_;  // boards whose database service the run has disturbed
    bool unbacked_ = false;           // the master was promoted and its first batch and smoothing have not ended
    bool batchSeen_ = false;          // since the promotion the master's batch backup was seen under way
    bool earlierMastership_ = false;  // a soft reset came while `unbacked_`
    bool readBackThisRound_ = false;  // either came in this round
    uint8_t doubts_ = kNobody;
    size_t misordersBefore_ = 0;
    size_t readyReportsBefore_ = 0;
    uint64_t refusedPassesBefore_ = 0;
    std::vector<std::string> findings_;
};

// clang-format off
const Soak::Action Soak::kActions[] = {
    {"add a tunnel",               8, Work<&Workload::AddTunnel>},
    {"update a tunnel",            8, Work<&Workload::UpdateTunnel>},
    {"delete a tunnel",            3, Work<&Workload::DeleteTunnel>},
    {"update a membership",        4, Work<&Workload::UpdateMembership>},
    {"delete a membership",        1, Work<&Workload::DeleteMembership>},
    {"update a tunnel group",      2, Work<&Workload::UpdateTunnelGroup>},
    {"delete a tunnel group",      1, Work<&Workload::DeleteTunnelGroup>},
    {"connect",                   20, Work<&Workload::Connect>},
    {"connect many",               4, Work<&Workload::ConnectMany>},
    {"reserve",                    6, Work<&Workload::Reserve>},
    {"update an LSP",              5, Work<&Workload::UpdateLsp>},
    {"give up bandwidth",          1, Work<&Workload::GiveUpBandwidth>},
    {"release bandwidth",          1, Work<&Workload::ReleaseBandwidth>},
    {"release",                   10, Work<&Workload::Release>},
    {"release many",               1, Work<&Workload::ReleaseMany>},
    {"release a side",             2, Work<&Workload::ReleaseSide>},
    {"bind a bypass",              8, Work<&Workload::Bind>},
    {"switch to a bypass",         4, Work<&Workload::Switch>},
    {"unbind a bypass",            3, Work<&Workload::Unbind>},
    {"add a detour",               3, Work<&Workload::AddDetour>},
    {"use a detour",               2, Work<&Workload::UseDetour>},
    {"enable a TE link",           2, Work<&Workload::EnableTeLink>},
    {"update a TE link",           2, Work<&Workload::UpdateTeLink>},
    {"delete a TE link",           1, Work<&Workload::DeleteTeLink>},
    {"change an interface",        2, Work<&Workload::ChangeInterface>},
    {"report CRC errors",          2, Work<&Workload::ReportCrcErrors>},
    {"change a route's cost",      2, Work<&Workload::ChangeRouteCost>},
    {"subscribe",                  4, Work<&Workload::Subscribe>},
    {"query",                      2, Work<&Workload::Query>},
    {"unsubscribe",                2, Work<&Workload::Unsubscribe>},
    {"add an SR tunnel",           3, Work<&Workload::AddSrTunnel>},
    {"delete an SR tunnel",        1, Work<&Workload::DeleteSrTunnel>},
    {"add an SR LSP",              5, Work<&Workload::AddSrLsp>},
    {"delete an SR LSP",           2, Work<&Workload::DeleteSrLsp>},
    {"mark an SR-TE LSP down",     1, Work<&Workload::DownSrTeLsp>},
    {"add a stick label",          3, Work<&Workload::AddStickLabel>},
    {"delete a stick label",       2, Work<&Workload::DeleteStickLabel>},
    {"add a GMPLS tunnel",         2, Work<&Workload::AddGmplsTunnel>},
    {"update a GMPLS tunnel",      3, Work<&Workload::UpdateGmplsTunnel>},
    {"reserve a GMPLS LSP",        5, Work<&Workload::ReserveGmpls>},
    {"release a GMPLS LSP",        2, Work<&Workload::ReleaseGmpls>},
    {"withdraw or report a data link", 1, Work<&Workload::ChangeDataLink>},
    {"connect a P2MP LSP",         3, Work<&Workload::ConnectP2mp>},
    {"tell P2MP leaves",           3, Work<&Workload::UpdateLeaves>},
    {"delete a P2MP leaf",         2, Work<&Workload::DeleteLeaf>},
    {"configure a ring",           8, Ring<&RingWorkload::Configure>},
    {"switch a ring's APS",        2, Ring<&RingWorkload::SwitchAps>},
    {"change a span's OAM alarm",  2, Ring<&RingWorkload::ChangeSpanAlarm>},
    {"configure a bidirectional static LSP", 6, Static<&StaticWorkload::ConfigureBiLsp>, {}, true},
    {"configure a static CR-LSP",  5, Static<&StaticWorkload::ConfigureCrLsp>, {}, true},
    {"delete static LSPs at once", 1, Static<&StaticWorkload::DeleteMany>, {}, true},
    {"bind a static LSP",          3, Static<&StaticWorkload::Bind>, {}, true},
    {"take a static LSP's interface down or up", 2, Static<&StaticWorkload::ChangeInterface>, {}, true},
    {"change how static LSPs are connected", 1, Static<&StaticWorkload::ChangeDownloadType>, {}, true},
    {"start self-ping",            3, Work<&Workload::StartSelfPing>},
    {"stop self-ping",             1, Work<&Workload::StopSelfPing>},

    {"lose messages",              6, Do<&Soak::Lose>,                kEverybody},
    {"duplicate messages",         4, Do<&Soak::Duplicate>,           kNobody},
    {"delay messages",             4, Do<&Soak::Delay>,               kNobody},
    {"congest a link",             4, Do<&Soak::Congest>,             kNobody},
    {"verify",                     3, Do<&Soak::Verify>,              kNobody},
    {"refuse labels",              3, Do<&Soak::RefuseLabel>,         kNobody},
    {"refuse bandwidth",           3, Do<&Soak::RefuseBandwidth>,     kNobody},
    {"withdraw a label",           3, Do<&Soak::WithdrawLabel>,       kNobody},
    {"preempt",                    3, Do<&Soak::Preempt>,             kResourceManager},
    {"restart an engine",          2, Do<&Soak::RestartEngine>,       kNobody},
    {"restart the label agent",    2, Do<&Soak::RestartLabelAgent>,   kNobody},
    {"restart RESM",               2, Do<&Soak::RestartResm>,         kNobody},
    {"restart the tunnel agent",   2, Do<&Soak::RestartTunnelAgent>,  kNobody},
    {"restart IFM",                2, Do<&Soak::RestartIfm>,          kNobody},
    {"restart RM4",                2, Do<&Soak::RestartRm4>,          kNobody},
    {"restart the ARP agent",      2, Do<&Soak::RestartArpAgent>,     kNobody},
    {"change a fault state",       4, Do<&Soak::ChangeFaultState>,    kNobody},
    {"restart the BFD agent",      2, Do<&Soak::RestartBfdAgent>,     kNobody},
    {"fill or empty the BFD agent", 2, Do<&Soak::FillBfdAgent>,       kNobody},
    {"verify the BFD sessions",    1, Do<&Soak::VerifyBfd>,           kNobody},
    {"restart GTPOAM",             2, Do<&Soak::RestartTpOamAgent>,   kNobody},
    {"smooth GTPOAM",              1, Do<&Soak::SmoothTpOam>,         kNobody},
    {"restart the FEI",            1, Do<&Soak::RestartFei>,          kNobody},
    {"drop self-ping probes",      2, Do<&Soak::DropProbes>,          kNobody},
    {"restart the socket service", 1, Do<&Soak::RestartSocketService>, kNobody},
    {"delay the socket service",   1, Do<&Soak::DelaySocketAnswers>,  kNobody},
    {"refuse socket requests",     1, Do<&Soak::RefuseSocketRequests>, kNobody},
    {"restart TEM",                2, Do<&Soak::RestartTem>,          kClients},
    {"restart an RSVP instance",   2, Do<&Soak::RestartRsvp>,         kRsvpAndResm},
    {"lose or regain the standby", 3, Do<&Soak::LoseOrRegainStandby>, kNobody},
    {"fail over",                  3, Do<&Soak::FailOver>,            kRsvpAndResm},
    {"switch over",                2, Do<&Soak::SwitchOver>,          kRsvpAndResm},
    {"soft reset",                 2, Do<&Soak::SoftReset>,           kRsvpAndResm},
    {"disturb the database",       3, Do<&Soak::DisturbDatabase>,     kNobody},
    {"restart RM6",                2, Do<&Soak::RestartRm6>,          kNobody, false, true},
    {"restart the SLA agent",      2, Do<&Soak::RestartSla>,          kNobody, false, true},
    {"refuse a tunnel agent's pass", 2, Do<&Soak::RefuseTunnelPass>,  kNobody, false, true},
};
// clang-format on

std::vector<std::string> Soak::Run() {
    Start();
    for (uint32_t round = 1; round <= kRounds && findings_.empty(); ++round) RunRound(round);
    // The events at rest come first, so that the tables they compare are still those that the rounds left.
    if (findings_.empty() && options_.eventsAtRest) RepeatEventsAtRest();
    if (findings_.empty() && options_.earlyLook) LookBeforeTheClientsSmooth();
    if (findings_.empty()) {
        workload_.ReleaseAll();
        rings_.DeleteAll();
        if (options_.staticLsps) statics_.DeleteAll();
        if (options_.everyPeer) egressOams_.DeleteAll();
        if (options_.everyPeer) configRecords_.DeleteAll();
        Drain(kSmoothingTime);
        Check("all released");
    }
    if (router_.haAgent.StopWork(router_.Master()) != 0) findings_.push_back("the master did not stop");
    std::ranges::remove_copy_if(router_.ShutDown(), std::back_inserter(findings_), [&](const std::string& fault) {
        return IsCalledFor(fault) || ((staleRecords_ || earlierMastership_) && IsCalledForByStaleRecords(fault));
    });
    return std::move(findings_);
}

void Soak::Start() {
    softResets_ = random_.Percent(kPercentWithSoftReset);
    if (softResets_) {
        for (ControlBoard* board : {&router_.firstBoard, &router_.secondBoard}) {
            board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        }
    }
    for (ForwardingEngine* engine : {&router_.engine, &router_.secondEngine}) {
        engine->subscriptions.push_back(FESI_TABLE_P2MP);
    }
    router_.tunnelAgent.scopes.push_back({TNLMI_CLASS_P2MP, tnlmi::kIpv4});
    if (options_.everyPeer) pidTables_.Start();
    router_.tem.movesStIds = options_.everyPeer && options_.fieldDraws;
    if (options_.everyPeer && options_.fieldDraws) workload_.DrawGmplsBandwidths(options_.seed);
    router_.StartAll();
    router_.StartClient(router_.AddRsvp());
    router_.StartIfm();
    workload_.ReportDataLinks();
    router_.rm4.SetRoute(P2pTunnel().key.ipv4.egress, {.cost = kFirstRouteCost});
    router_.StartRouteManagers();
    router_.JoinArpAgent(router_.arpAgent, kArpGroup);
    if (options_.staticLsps) statics_.Start(kArpGroup);
    router_.StartClient(router_.sla);
    // BFD is on, so that transit LSPs get CRC sessions while their link has errors.
    const cfgi::GlobalBfdRecord bfdOn{.GlobalBfdEnable = 1};
    router_.config.Store(bfdOn);
    router_.config.Update({Atom::Of(bfdOn, QOB_OP_ADD)});
    router_.StartFaultAgent(router_.bfdAgent);
    router_.StartFaultAgent(router_.tpOamAgent);
    router_.StartFei();
    router_.StartClient(router_.gfd);
    // Self-ping probes from this router's LSR id, through the socket service.
    const cfgi::MplsSiteRecord site{.lsrId = kLocalLsrId};
    router_.config.Store(site);
    router_.config.Update({Atom::Of(site)});
    router_.StartSocketService();
    // TEM's IPv6 and SRv6 tunnels are told in a scope of their own, beside those the agent asks for already.
    router_.tunnelAgent.scopes.push_back({TNLMI_CLASS_P2P, tnlmi::kIpv6});
    router_.tem.retryAfter = kRetryTime;
    router_.sla.retryAfter = kRetryTime;
    router_.gfd.retryAfter = kRetryTime;
    for (RsvpClient* rsvp : router_.RsvpInstances()) rsvp->retryAfter = kRetryTime;
    // What the checks judge lies in the peers' own tables, while their logs grow with every message: with the
    // number of LSPs and again with the length of the rounds, which is the same.
    for (Peer* peer : std::initializer_list<Peer*>{&router_.tem, &router_.sla, &router_.gfd, &router_.bfdAgent,
                                                   &router_.tpOamAgent, &router_.fei, &router_.ifm}) {
        peer->keepsLogs = false;
    }
    for (RsvpClient* rsvp : router_.RsvpInstances()) rsvp->keepsLogs = false;
    if (options_.everyPeer) crcSubscription_.Start();
    if (random_.Percent(80)) StartStandby();
}

void Soak::RunRound(uint32_t round) {
    std::vector<const Action*> lots;
    for (const Action& action : kActions) {
        if (action.staticLsps && !options_.staticLsps) continue;
        if (action.everyPeer && !options_.everyPeer) continue;
        if (!action.fault || random_.Percent(kPercentOfFaultsAllowed)) lots.insert(lots.end(), action.weight, &action);
    }
    const uint32_t actions = std::max(kLeastActionsInRound, options_.lsps);
    uint32_t faults = 0;
    misordersBefore_ = Misorders();
    refusedPassesBefore_ = router_.tunnelAgent.counts.refusedPasses;
    workload_.ForgetComeUp();
    for (uint32_t done = 0; done < actions; ++done) {
        const Action& action = *lots[random_.Below(lots.size())];
        Trace(action.name);
        action.run(*this);
        if (options_.everyPeer) {
            egressOams_.Act();
            configRecords_.Act();
            tpOam_.Act();
            crc_.Act();
            crcSubscription_.Act();
            pidTables_.Act();
            teLinkBatches_.Act();
            if (options_.sharedTeLinks) sharedTeLinks_.Act();
            if (options_.fieldDraws) {
                mtus_.Act();
                tunnelChanges_.Act();
                segmentChanges_.Act();
                pathMoves_.Act();
                if (options_.staticLsps) staticSubscriptions_.Act();
                branchSubscriptions_.Act();
                groupSubscriptions_.Act();
                memberships_.Act();
            }
        }
        faults += action.fault.has_value();
        doubts_ |= action.fault.value_or(kNobody);
        LetTimePass();
        FollowBatch();
        workload_.React();
    }
    Calm();
    if (options_.everyPeer && options_.fieldDraws) memberships_.SettleAtRest();
    if (options_.everyPeer && options_.fieldDraws && memberships_.LoseDeleteAtRest()) {
        // What TEM smooths away, a second smoothing ages.
        for (int pass = 0; pass < 2; ++pass) {
            router_.tem.Register();
            Drain(kSmoothingTime);
        }
    }
    Check("round " + std::to_string(round) + ", " + std::to_string(actions) + " actions of which " +
          std::to_string(faults) + " faults");
}

// After the rounds, so that the events at rest change nothing of what a seed's rounds draw and do.
void Soak::RepeatEventsAtRest() {
    if (!StandbyIsReady()) {
        StartStandby();
        Calm();
    }
    const auto cause = [this](TableEvent event) {
        if (event == TableEvent::EngineResync) {
            router_.engine.Restart();
            router_.secondEngine.Restart();
            return true;
        }
        if (!StandbyIsReady()) return false;
        event == TableEvent::Switchover ? SwitchOver() : FailOver();
        doubts_ |= kRsvpAndResm;
        return true;
    };
    findings_ = CompareAcrossEvents(router_, {.cause = cause,
                                              .settle = [this](TableEvent) { Calm(); },
                                              .check =
                                                  [this](const std::string& when) {
                                                      Check(when);
                                                      return findings_;
                                                  }});
}

// After the rounds, a switchover and a soft reset with the clients held back: what the new master or the restarted
// component sends from what it kept, before any client smooths it, must already be what the clients asked for. The
// clients are let go after a short look, long before the component would give up waiting for them.
void Soak::LookBeforeTheClientsSmooth() {
    const auto look = [this](const std::string& event, const std::function<void()>& cause) {
        std::vector<Link> held{{.from = router_.tem.id}, {.from = router_.sla.id}, {.from = router_.gfd.id}};
        for (RsvpClient* rsvp : router_.RsvpInstances()) held.push_back({.from = rsvp->id});
        for (const Link& link : held) bus_.Hold(link);
        cause();
        doubts_ |= kRsvpAndResm;
        bus_.Advance(kEarlyLookTime);
        for (std::string& finding : EarlyDisagreements(router_)) {
            findings_.push_back("before the clients smoothed after " + event + ": " + std::move(finding));
        }
        for (const Link& link : held) bus_.Resume(link);
        if (!findings_.empty()) return;
        Calm();
        Check("at rest after " + event + " looked at early");
    };
    if (!StandbyIsReady()) {
        StartStandby();
        Calm();
    }
    if (StandbyIsReady()) look("a switchover", [this] { SwitchOver(); });
    if (findings_.empty() && softResets_) look("a soft reset", [this] { SoftReset(); });
}

// Mostly so little that the next action meets this one half done.
void Soak::LetTimePass() {
    const uint32_t draw = random_.Below(100);
    if (draw < 60) {
        for (uint32_t steps = random_.Below(12); steps != 0 && bus_.Step(); --steps) continue;
    } else {
        bus_.Advance(Duration(random_.Below(draw < 95 ? 100 : 8000)));
    }
}

void Soak::Calm() {
    Trace("the faults stop");
    bus_.Calm();
    taskEnds_.NoteCalm();
    router_.labelAgent.RefuseNext(0);
    router_.resm.StopRefusing();
    // A tunnel agent that refused a pass asks for it again: the component starts none of its own.
    router_.tunnelAgent.RefuseNextPass(false);
    if (router_.tunnelAgent.counts.refusedPasses != refusedPassesBefore_) router_.tunnelAgent.AskToBeSmoothed();
    // An FEI that gave up a batch in a restart begins it again: the component waits on no timer for one.
    router_.fei.BeginAgain();
    if (ifmLost_) BringBackIfm();
    const bool teLinksBack = options_.staticLsps && statics_.Heal();
    if (router_.bfdAgent.IsFull()) router_.bfdAgent.MakeRoom();
    if (options_.everyPeer) crc_.Heal();
    HealDatabase(router_.firstBoard);
    HealDatabase(router_.secondBoard);
    router_.socketService.dropsProbes = false;
    router_.socketService.answerDelay = {};
    router_.socketService.refusals.clear();
    Drain(kCatchUpTime);
    // The component tells ARP of a next hop only by its interface's TE link: one that a static LSP gave up while
    // its interface was none stays at ARP until the next full push.
    if (teLinksBack) router_.arpAgent.askToRegister();
    workload_.StopWaiting();
    Drain(kSmoothingTime);

    if (Misorders() != misordersBefore_) doubts_ |= kClients;
    const uint8_t doubts = std::exchange(doubts_, kNobody);
    if (doubts & kClients) {
        // Paths asked for again are brought in line with their bypasses by the smoothings.
        workload_.RepeatDetours();
        workload_.RepeatHandedOver();
        Drain(kSmoothingTime);
        // What a client has forgotten is marked by one smoothing, and released by the next.
        SmoothClients();
        SmoothClients();
        workload_.RepeatBandwidthReleases();
        const size_t lostDeletes = workload_.RepeatDownSrTeDeletes();
        if (lostDeletes != 0 && options_.report) {
            *options_.report << "TEM deletes again what it let go of SR-TE LSPs that were down: the engines still held "
                             << lostDeletes << '\n';
        }
        if (std::exchange(readBackThisRound_, false)) {
            const size_t readBack = workload_.RepeatEarlierDownSrTeDeletes();
            if (readBack != 0 && options_.report) {
                *options_.report << "TEM deletes again the SR-TE LSPs that were down when it let go of them in earlier "
                                    "rounds, as a soft reset may have read their records back: the engines held "
                                 << readBack << '\n';
            }
        }
        Drain(kSmoothingTime);
    }
    if (doubts & kLabelAgent) router_.labelAgent.RequestSmoothing();
    if (doubts & kResourceManager) router_.resm.AskToBeSmoothed();
    Drain(kSmoothingTime);
}

void Soak::SmoothClients() {
    Trace("the clients register again");
    router_.tem.Register();
    Drain(kSmoothingTime);
    for (RsvpClient* rsvp : router_.RsvpInstances()) rsvp->Register();
    Drain(kSmoothingTime);
    router_.sla.Register();
    router_.gfd.Register();
    Drain(kSmoothingTime);
}

// Lets the time pass, and then as much as the clients need to give up what they must.
void Soak::Drain(Duration time) {
    bus_.Advance(time);
    do {
        workload_.React();
        bus_.Advance(kRetryTime);
    } while (workload_.React() != 0);
}

void Soak::Check(const std::string& when) {
    findings_ = Disagreements(router_);
    ExamineConfigurationResults(router_, findings_);
    taskEnds_.Examine(findings_);
    preemptions_.Examine(findings_);
    // An operator pages through the displays whenever all is at rest; they must show what the peers agree on.
    if (findings_.empty()) findings_ = DisplayDisagreements(router_);
    const auto expect = [&](bool holds, const Endpoint& peer, const char* complaint) {
        if (!holds) findings_.push_back(peer.name + complaint);
    };
    for (const ForwardingEngine* engine : {&router_.engine, &router_.secondEngine}) {
        expect(engine->IsInStep(), *engine, " is not back in step");
    }
    expect(!router_.labelAgent.IsSmoothing(), router_.labelAgent, " is not back in step");
    expect(router_.resm.IsInStep(), router_.resm, " is not back in step");
    expect(router_.tunnelAgent.IsInStep(), router_.tunnelAgent, " is not back in step");
    expect(!router_.bfdAgent.IsSmoothing(), router_.bfdAgent, " is not back in step");
    expect(router_.bfdAgent.Unanswered() == 0, router_.bfdAgent, " still waits for an answer");
    expect(!router_.tpOamAgent.IsSmoothing(), router_.tpOamAgent, " is not back in step");
    expect(router_.tpOamAgent.Unanswered() == 0, router_.tpOamAgent, " still waits for an answer");
    expect(!HasStandby() || StandbyIsReady(), router_.Standby(), " never became a ready standby");
    expect(router_.tem.Unanswered() == 0, router_.tem, " still waits for an answer");
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        expect(rsvp->Unanswered() == 0, *rsvp, " still waits for an answer");
    }
    // An OAM agent asks again for what is not answered, as after its restart, so at rest each has its answer.
    for (const OamClient* agent : {&router_.sla, &router_.gfd}) {
        const auto unanswered = [](const auto& entry) { return !entry.second; };
        expect(std::ranges::none_of(agent->lsps, unanswered) && std::ranges::none_of(agent->tunnels, unanswered) &&
                   std::ranges::none_of(agent->byFtId, unanswered),
               *agent, " still waits for an answer to a subscription");
    }

    if (!options_.report) return;
    *options_.report << when << ": the peers " << (findings_.empty() ? "agree" : "DISAGREE") << " on "
                     << router_.engine.tables;
    if (const auto* db = router_.Master().Platform().Service<zok::BackupDatabase>().Open()) {
        size_t records = 0;
        for (const auto& [id, table] : db->tables) records += table.records.size();
        *options_.report << ", " << records << " stored records";
    }
    *options_.report << '\n';
}

void Soak::Trace(const char* what) const {
    if (options_.trace) *options_.trace << "-- " << what << '\n';
}

}  // namespace

std::vector<std::string> RunSoak(Router& router, const SoakOptions& options) { return Soak(router, options).Run(); }

}  // namespace sim
