// On a board that can restart the component in place, every owner of a stored kind keeps its objects'
// records in the backup database as they come and go, and the database's faults hold writes back
// without losing or reordering them.
#include "host/backup_db.h"
#include "ring_fixture.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/stored_tables.h"
#include "sim/peers/client_keys.h"
#include "tests/support/hex_word.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/tnqhai.h"

using namespace sim;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

namespace {

using Record = std::vector<uint8_t>;

// The records of the master's table of that name, by key.
const std::map<Record, Record>& Records(Router& router, std::string_view name) {
    static const std::map<Record, Record> none;
    zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    const zok::BackupDatabase::Table* table = db ? db->Find(name) : nullptr;
    return table ? table->records : none;
}

class StoredRecords : public WorkingRouterTest {
protected:
    StoredRecords() : WorkingRouterTest(::SoftReset::Supported) {}

    zok::BackupDatabase& Service() { return Master().Platform().Service<zok::BackupDatabase>(); }
    const std::map<Record, Record>& Records(std::string_view name) { return ::Records(*this, name); }
    uint32_t TableId(std::string_view name) { return Service().Open()->Find(name)->id; }

    void Announce(uint32_t status, std::string_view table) {
        Service().Announce(Master().Platform(), status, TableId(table));
        Settle();
    }

    static Tunnel SrTeTunnel(uint32_t n) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        return tunnel;
    }

    static TNQ_LSP_KEY_S LspOf(const Tunnel& tunnel, uint16_t lspId) {
        const TNQ_TUNNEL_KEY_S& key = tunnel.key;
        return MakeLspKey(LspKeyType::P2p, key.tunnelId, lspId,
                          {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    }

    // The tunnel ids of the stored tunnels, read from their session keys.
    std::vector<uint16_t> StoredTunnelIds() {
        std::vector<uint16_t> ids;
        for (const auto& [key, value] : Records("TNQ_TUNNEL")) {
            const std::optional<Tlv> session = TlvReader(key).Next();
            if (session) ids.push_back(session->As<tnqhai::Session>().tunnelId);
        }
        return ids;
    }
};

TEST_F(StoredRecords, TunnelsAndTheirSrTeLspsAreStoredWhileTheyLive) {
    const Tunnel plain = tem.Add(P2pTunnel(1));
    const Tunnel srTe = tem.Add(SrTeTunnel(2));
    tem.AddSrLsp({.key = LspOf(srTe, 1), .labels = {16001, 16002}});
    Settle();
    EXPECT_THAT(Records("TNQ_TUNNEL"), SizeIs(2));
    ASSERT_THAT(Records("TNQ_SRLSP"), SizeIs(1));
    EXPECT_EQ(Records("TNQ_SRLSP").begin()->second.size(), 120u);

    tem.DeleteSrLsp(LspOf(srTe, 1));
    Settle();
    EXPECT_THAT(Records("TNQ_SRLSP"), IsEmpty());
    tem.Delete(std::vector{plain, srTe});
    Settle();
    EXPECT_THAT(Records("TNQ_TUNNEL"), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(StoredRecords, AStickLabelIsStoredOnceItHasItsLabelUntilItIsDeleted) {
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    ASSERT_THAT(Records("TNQ_STICKLABEL"), SizeIs(1));
    const Record& key = Records("TNQ_STICKLABEL").begin()->first;
    const TNQ_STICK_LABEL_CB_S* stick = ContextOf(Master()).lsps.stickLabelsByPlspId.Find(7);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(TlvReader(key).Next()->As<be32>().value(), stick->StickLabel);

    tem.DeleteStickLabel(7);
    Settle();
    Advance(10s);
    EXPECT_THAT(Records("TNQ_STICKLABEL"), IsEmpty());
}

// A stick label that a soft reset rebuilt from its record has that record in the database, so TEM's delete
// takes the record with it at once: left there, the next soft reset would bring the stick label back with a
// label that the agent has taken back.
TEST_F(StoredRecords, AStickLabelRebuiltFromItsRecordTakesItWhenDeleted) {
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    ASSERT_THAT(Records("TNQ_STICKLABEL"), SizeIs(1));
    const uint32_t label = tem.StickLabels().at(7).label;

    SoftReset();
    ASSERT_TRUE(ContextOf(Master()).lsps.stickLabelsByPlspId.Find(7)) << "rebuilt from its record";
    tem.DeleteStickLabel(7);
    Advance(1s);
    ASSERT_FALSE(ContextOf(Master()).lsps.stickLabelsByPlspId.Find(7));
    EXPECT_THAT(Records("TNQ_STICKLABEL"), IsEmpty());

    SoftReset();
    Advance(200s);
    EXPECT_FALSE(ContextOf(Master()).lsps.stickLabelsByPlspId.Find(7));
    EXPECT_FALSE(ContextOf(Master()).lsps.stickLabelsByLabel.Find(label));
    EXPECT_FALSE(labelAgent.Holds(label));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A record written before this board's last promotion can name an XC index that another record names too.
// The SR-TE LSP, read back first, keeps it; the stick label is left to TEM's smoothing, which gives it again
// under an index of its own, so that the engines' stick label keeps its stack.
TEST_F(StoredRecords, AStickLabelWhoseRecordNamesTheXcIndexOfARebuiltLspComesFromTem) {
    // Promoted, the board takes its indexes from the half that is its partner's once it restarts.
    StartStandby();
    Switchover();
    Advance(60s);
    const Tunnel srTe = tem.Add(SrTeTunnel(2));
    tem.AddSrLsp({.key = LspOf(srTe, 1), .labels = {16001, 16002}});
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const TNQ_LSP_CB_S* lsp = ContextOf(Master()).lsps.TreeFor(LspOf(srTe, 1)).Find(LspOf(srTe, 1));
    ASSERT_NE(lsp, nullptr);
    const uint32_t lspXcIndex = lsp->LspXcIndex;
    ASSERT_THAT(Records("TNQ_STICKLABEL"), SizeIs(1));
    // The stick label's record names the LSP's XC index, as one written before a promotion can.
    Record& stored = Service().Open()->Find("TNQ_STICKLABEL")->records.begin()->second;
    ASSERT_GE(stored.size(), 16u);
    for (size_t i = 0; i < 4; ++i) stored[12 + i] = static_cast<uint8_t>(lspXcIndex >> (24 - 8 * i));

    SoftReset();
    Advance(200s);
    const TNQ_STICK_LABEL_CB_S* stick = ContextOf(Master()).lsps.stickLabelsByPlspId.Find(7);
    ASSERT_NE(stick, nullptr) << "given again by TEM";
    EXPECT_NE(stick->LspXcIndex, lspXcIndex);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A soft reset that lost the writes waiting behind refused ones reads back a stick label of PLSP id 2 with a
// label that the agent has since given again, to PLSP id 4. TEM's smoothing names PLSP id 2 with its newer
// label first and is told of the stale one, as the component keeps the labels that it allocated; then PLSP
// id 4 takes that label. TEM is told that PLSP id 2 has lost it, so that no two of TEM's stick labels hold it.
TEST_F(StoredRecords, AStaleStickLabelThatPassesToAnotherPlspIdLeavesTemNoLabelForTheOldOne) {
    tem.AddStickLabel({.label = 0, .plspId = 2, .labels = {100, 200}});
    Settle();
    const uint32_t stale = tem.StickLabels().at(2).label;
    ASSERT_THAT(Records("TNQ_STICKLABEL"), SizeIs(1));

    Service().faults.refuseWrites = true;
    tem.DeleteStickLabel(2);
    Settle();
    ASSERT_FALSE(labelAgent.Holds(stale));
    labelAgent.GrantNext(stale);
    tem.AddStickLabel({.label = 0, .plspId = 4, .labels = {300}});
    tem.AddStickLabel({.label = 0, .plspId = 2, .labels = {100, 200}});
    Settle();
    ASSERT_EQ(tem.StickLabels().at(4).label, stale);
    ASSERT_NE(tem.StickLabels().at(2).label, stale);
    ASSERT_THAT(Records("TNQ_STICKLABEL"), SizeIs(1)) << "the stale record is still there";

    SoftReset();
    Service().faults.refuseWrites = false;
    Advance(200s);
    EXPECT_EQ(tem.StickLabels().at(4).label, stale);
    EXPECT_NE(tem.StickLabels().at(2).label, stale);
    const TNQ_STICK_LABEL_CB_S* holder = ContextOf(Master()).lsps.stickLabelsByLabel.Find(stale);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->PLspId, 4U);
    EXPECT_TRUE(labelAgent.Holds(stale));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A soft reset that lost the delete waiting behind refused writes reads back a stick label whose label the agent
// has since given to an LSP's in-segment. TEM's smoothing then takes the stick label away, and the label, which
// the in-segment holds, stays with the agent.
TEST_F(StoredRecords, AStaleStickLabelTakenAwayLeavesItsLabelToTheLspThatHoldsItNow) {
    tem.AddStickLabel({.label = 0, .plspId = 2, .labels = {100, 200}});
    Settle();
    const uint32_t stale = tem.StickLabels().at(2).label;
    Service().faults.refuseWrites = true;
    tem.DeleteStickLabel(2);
    Settle();
    ASSERT_FALSE(labelAgent.Holds(stale));

    const Link fromTem{.from = tem.id};
    bus.Hold(fromTem);
    SoftReset();
    Service().faults.refuseWrites = false;
    Advance(10s);
    ASSERT_NE(ContextOf(Master()).lsps.stickLabelsByLabel.Find(stale), nullptr) << "read back";
    labelAgent.GrantNext(stale);
    rsvp.AskToConnect(Transit(1));
    Advance(10s);
    ASSERT_EQ(rsvp.Current(Transit(1)).inLabel, stale);

    // What TEM has forgotten is marked by one smoothing, and taken away by the next.
    bus.Resume(fromTem);
    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        tem.Register();
        Advance(100s);
    }
    EXPECT_EQ(ContextOf(Master()).lsps.stickLabelsByLabel.Find(stale), nullptr);
    EXPECT_TRUE(labelAgent.Holds(stale));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// In the same way a record written before the last promotion can name the next-hop index of the stack of an
// SR-TE LSP. Restarted, the board takes that index, of its partner's half now, without its pool, so only the
// blocks read back before can tell that it is held: the LSP keeps it, and the stick label, given again by TEM,
// takes one of its own, so that the engines never have two stacks under one next-hop id.
TEST_F(StoredRecords, AStickLabelWhoseRecordNamesTheStackIndexOfARebuiltLspComesFromTem) {
    StartStandby();
    Switchover();
    Advance(60s);
    const Tunnel srTe = tem.Add(SrTeTunnel(2));
    tem.AddSrLsp({.key = LspOf(srTe, 1), .labels = {16001, 16002}});
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const TNQ_LSP_CB_S* lsp = ContextOf(Master()).lsps.TreeFor(LspOf(srTe, 1)).Find(LspOf(srTe, 1));
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    const uint32_t stackIndex = lsp->SrteLabeStack->LabelStackIndex;
    ASSERT_THAT(Records("TNQ_STICKLABEL"), SizeIs(1));
    Record& stored = Service().Open()->Find("TNQ_STICKLABEL")->records.begin()->second;
    ASSERT_GE(stored.size(), 16u);
    for (size_t i = 0; i < 4; ++i) stored[8 + i] = static_cast<uint8_t>(stackIndex >> (24 - 8 * i));

    SoftReset();
    Advance(200s);
    const TNQ_LOCAL_S& ctx = ContextOf(Master());
    lsp = ctx.lsps.TreeFor(LspOf(srTe, 1)).Find(LspOf(srTe, 1));
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    EXPECT_EQ(lsp->SrteLabeStack->LabelStackIndex, stackIndex);
    const TNQ_STICK_LABEL_CB_S* stick = ctx.lsps.stickLabelsByPlspId.Find(7);
    ASSERT_TRUE(stick && stick->SrteLabeStack) << "given again by TEM";
    EXPECT_NE(stick->SrteLabeStack->LabelStackIndex, stackIndex);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The agreement finds an egress OAM's record lost or left over.
TEST_F(StoredRecords, AnEgressOamIsStoredUntilTemDeletesIt) {
    const EgressOam egress{.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x0a000001),
                           .oam = {.reqMode = 1}};
    tem.Update(egress);
    Settle();
    ASSERT_THAT(Records("TNQ_EGRESSOAM"), SizeIs(1));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    std::map<Record, Record>& records = Service().Open()->Find("TNQ_EGRESSOAM")->records;
    const auto stored = *records.begin();
    records.clear();
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TNQ_EGRESSOAM lacks the record of egress OAM of tunnel 7 from a000001")));
    records.insert(stored);

    tem.Delete(egress);
    Settle();
    EXPECT_THAT(Records("TNQ_EGRESSOAM"), IsEmpty());
    records.insert(stored);
    EXPECT_THAT(Disagreements(*this),
                Contains("TNQ_EGRESSOAM holds a record of egress OAM of tunnel 7 from a000001 that nobody has"));
}

// A batch backup writes every egress OAM again, those of RSVP's LSPs too, so a record that the database has lost is
// back after the next smoothing.
TEST_F(StoredRecords, ABatchBackupWritesEveryEgressOamAgain) {
    tem.Update(
        EgressOam{.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x0a000001), .oam = {.reqMode = 1}});
    Settle();
    std::map<Record, Record>& records = Service().Open()->Find("TNQ_EGRESSOAM")->records;
    ASSERT_THAT(records, SizeIs(1));
    records.clear();
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TNQ_EGRESSOAM lacks the record of egress OAM of tunnel 7 from a000001")));

    tem.Register();
    Advance(30s);
    EXPECT_THAT(records, SizeIs(1));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A static CR-LSP's egress OAM is stored under the LSP's key whether or not the LSP is configured, and its record
// is found lost, even from a database that a new master read whole, or left over.
TEST_F(StoredRecords, ACrLspsEgressOamIsStoredUntilTemDeletesIt) {
    const EgressOam egress{.staticCrLspNameId = 14, .oam = {.reqMode = 1}};
    tem.Update(egress);
    Settle();
    ASSERT_THAT(Records("TNQ_EGRESSOAM"), SizeIs(1));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Advance(1s);
    zok::BackupDatabase::Table& table = *Service().Open()->Find("TNQ_EGRESSOAM");
    table.lastReadBeganMs = bus.clock.NowMs();
    const auto stored = *table.records.begin();
    table.records.clear();
    EXPECT_THAT(Disagreements(*this), Contains("TNQ_EGRESSOAM lacks the record of egress OAM of CR-LSP 14 among 0"));
    table.records.insert(stored);

    tem.Delete(egress);
    Settle();
    EXPECT_THAT(Records("TNQ_EGRESSOAM"), IsEmpty());
    table.records.insert(stored);
    EXPECT_THAT(Disagreements(*this),
                Contains("TNQ_EGRESSOAM holds a record of egress OAM of CR-LSP 14 that nobody has"));
}

// Only static LSPs and ring LSPs have their cross-connects stored, and only while they are configured.
TEST_F(StoredRecords, TheAgreementFindsAnLspXcRecordOfAnLspThatIsNotConfigured) {
    std::map<Record, Record>& records = Service().Open()->Find("TNQ_LSPXC")->records;
    records[Compose([](TlvWriter& out) { out.AddTlv<be32>(TLV_TNQHAI_STATICCRLSP_KEY, 77u); })] = {};
    records[Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQHAI_RING_LSP_KEY, tnqhai::RingLspKey{.RingId = 9, .SinkNodeId = 3});
    })] = {};
    records[Compose([&](TlvWriter& out) { out.AddTlv(TLV_TNQHAI_P2P_LSP_KEY, tnqhai::P2pLspKey{}); })] = {};
    const std::vector<std::string> found = Disagreements(*this);
    EXPECT_THAT(found, Contains("TNQ_LSPXC holds a record of XC of CR-LSP 77 that nobody has"));
    EXPECT_THAT(found, Contains("TNQ_LSPXC holds a record of XC of an LSP of ring 9 that nobody has"));
    EXPECT_THAT(found, Contains("TNQ_LSPXC holds a record of XC of an LSP of key TLV " +
                                std::to_string(TLV_TNQHAI_P2P_LSP_KEY) + " that nobody has"));
}

// The run-time state of each static LSP is stored under its name id: one configured since before the batch
// backup that the last smoothing followed must be there, and one deleted may stay only until the next smoothing.
TEST_F(StoredRecords, TheAgreementFindsAStaticLspStateLostOrLeftBehind) {
    config.ChangeBiSlsp({.lspNameIndex = 5, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit)});
    config.ChangeStaticCrLsp({.lspNameIndex = 7, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit)});
    Settle();
    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        tem.Register();
        Advance(30s);
    }
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const struct {
        const char* table;
        std::string lsp;
        std::function<void()> remove;
    } cases[] = {
        {"TNQ_BISLSP", "bidirectional LSP 5", [&] { config.ChangeBiSlsp({.lspNameIndex = 5}, QOB_OP_DELETE); }},
        {"TNQ_STATICCRLSP", "CR-LSP 7", [&] { config.ChangeStaticCrLsp({.lspNameIndex = 7}, QOB_OP_DELETE); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.table);
        std::map<Record, Record>& records = Service().Open()->Find(each.table)->records;
        ASSERT_THAT(records, SizeIs(1));
        const auto stored = *records.begin();
        records.clear();
        EXPECT_THAT(StoredDisagreements(*this),
                    Contains(std::string(each.table) + " lacks the record of " + each.lsp + " among 0"));
        records.insert(stored);
        const uint16_t keyType = TlvReader(stored.first).Next()->type;
        const Record stray = Compose([&](TlvWriter& out) { out.AddTlv<be32>(keyType, 9u); });
        records[stray] = stored.second;
        const std::string strayLsp = each.lsp.substr(0, each.lsp.rfind(' ')) + " 9";
        EXPECT_THAT(StoredDisagreements(*this),
                    Contains(std::string(each.table) + " holds a record of " + strayLsp + " that nobody has"));
        records.erase(stray);

        // A record left behind by the delete may stay until the next smoothing, and no longer.
        each.remove();
        Settle();
        records.insert(stored);
        EXPECT_THAT(StoredDisagreements(*this), IsEmpty());
        tem.Register();
        Advance(30s);
        EXPECT_THAT(records, IsEmpty()) << "the smoothing deletes the record of an LSP that is gone";
        records.insert(stored);
        EXPECT_THAT(StoredDisagreements(*this),
                    Contains(std::string(each.table) + " holds a record of " + each.lsp + " that nobody has"));
        records.clear();
    }
}

// The interface manager's data stores each TE link's interface; a record lost or left over is found out.
TEST_F(StoredRecords, EachTeLinksInterfaceIsStoredAndTheAgreementFindsOneLostOrLeftOver) {
    if (!IfmStarted()) StartIfm();
    for (const uint32_t ifIndex : {11u, 12u}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
    Settle();
    ASSERT_THAT(Records("TNQ_IFCB"), SizeIs(2));
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    std::map<Record, Record>& records = Service().Open()->Find("TNQ_IFCB")->records;
    const auto first = *records.begin();
    const uint32_t ifIndex = TlvReader(first.first).Next()->As<be32>();
    records.erase(first.first);
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("TNQ_IFCB lacks the record of interface " + std::to_string(ifIndex))));
    records.insert(first);
    const Record stray = Compose([](TlvWriter& out) { out.AddTlv<be32>(0x54, 999u); });
    records[stray] = first.second;
    EXPECT_THAT(Disagreements(*this), Contains("TNQ_IFCB holds a record of interface 999 that nobody has"));
}

// While the tunnel table is full its writes wait; once it is ready again they are written in the order
// they were made, so the delete of the first tunnel comes after its add.
TEST_F(StoredRecords, WritesWaitForAFullTableAndAreWrittenInOrder) {
    Announce(KOT_STATUS_CACHE_FULL, "TNQ_TUNNEL");
    const Tunnel first = tem.Add(P2pTunnel(1));
    const Tunnel second = tem.Add(P2pTunnel(2));
    tem.Delete(first);
    Settle();
    EXPECT_THAT(Records("TNQ_TUNNEL"), IsEmpty());
    Advance(30s);
    EXPECT_THAT(Records("TNQ_TUNNEL"), IsEmpty());

    Announce(KOT_STATUS_CACHE_READY, "TNQ_TUNNEL");
    Advance(20s);
    EXPECT_THAT(StoredTunnelIds(), testing::ElementsAre(second.key.tunnelId));
}

// Refused writes and a read-only cache hold the records back the same way.
TEST_F(StoredRecords, RefusedWritesAndAReadOnlyCacheLoseNothing) {
    Service().faults.refuseWrites = true;
    const Tunnel first = tem.Add(P2pTunnel(1));
    Settle();
    EXPECT_THAT(Records("TNQ_TUNNEL"), IsEmpty());
    Service().faults.refuseWrites = false;
    Advance(20s);
    EXPECT_THAT(StoredTunnelIds(), testing::ElementsAre(first.key.tunnelId));

    Service().Announce(Master().Platform(), KOT_STATUS_CACHE_READ_ONLY);
    Settle();
    const Tunnel second = tem.Add(P2pTunnel(2));
    tem.Delete(first);
    Settle();
    EXPECT_THAT(StoredTunnelIds(), testing::ElementsAre(first.key.tunnelId));
    Service().Announce(Master().Platform(), KOT_STATUS_READY);
    Settle();
    Advance(20s);
    EXPECT_THAT(StoredTunnelIds(), testing::ElementsAre(second.key.tunnelId));
}

class StoredRingRecords : public RingRouterTest {
protected:
    StoredRingRecords() : RingRouterTest(::SoftReset::Supported) {
        StartFaultAgent(tpOamAgent);
        Settle();
    }
    const std::map<Record, Record>& Records(std::string_view name) { return ::Records(*this, name); }

    // Its members first, as an operator would.
    void DeleteRing() {
        config.ChangeRingVirtualNode(
            {.ringId = kRing, .virtualNodeId = 130, .destRingId = 2, .jointNodeId1 = 1, .jointNodeId2 = 4},
            QOB_OP_DELETE);
        config.ChangeRingSinkNode(SinkNode(3), QOB_OP_DELETE);
        config.ChangeRingSinkNode(SinkNode(1), QOB_OP_DELETE);
        for (uint32_t direction : {0, 1})
            config.ChangeRingOam({.ringId = kRing, .direction = direction}, QOB_OP_DELETE);
        config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, {}, QOB_OP_DELETE);
        config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
        Settle();
    }
};

// A ring's bandwidth record follows its reservation, an OAM direction is stored once fault detection
// reports on it and goes with its configuration, an APS report of the engines stores its direction, and
// the ring's delete takes its own records with it.
TEST_F(StoredRingRecords, ARingsRecordsFollowItsStateAndGoWithIt) {
    Configure();
    StartFei();
    ASSERT_THAT(Records("TNQ_RING"), SizeIs(1));
    const Record& bandwidth = Records("TNQ_RING").begin()->second;
    EXPECT_EQ(HexText(bandwidth), HexText("00340008 00000001" + HexWord(TNQ_RING_BW_STATUS_RESERVED << 24)));
    // Fault detection reported both spans when they were subscribed.
    ASSERT_THAT(Records("TNQ_RINGOAM"), SizeIs(2));
    EXPECT_EQ(HexText(Records("TNQ_RINGOAM").begin()->first), HexText("00320008 00000001 01000000"));
    EXPECT_EQ(HexText(Records("TNQ_RINGOAM").begin()->second), HexText("00330008 00000000 02000000"));
    config.ChangeRingOam({.ringId = kRing, .direction = 1}, QOB_OP_DELETE);
    Settle();
    EXPECT_THAT(Records("TNQ_RINGOAM"), SizeIs(1));

    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 0});
    Settle();
    ASSERT_THAT(Records("TNQ_RINGAPS"), SizeIs(1));
    EXPECT_EQ(HexText(Records("TNQ_RINGAPS").begin()->first), HexText("002e0008 00000001 01000000"));

    config.ChangeRingBasic(Basic(), QOB_OP_DELETE);
    Settle();
    EXPECT_THAT(Records("TNQ_RING"), IsEmpty());
    EXPECT_THAT(Records("TNQ_RINGAPS"), IsEmpty());
}

// What the FEI reported of an APS direction is stored; a stored state that is not the FEI's is found out.
TEST_F(StoredRingRecords, TheStoredApsStateIsTheFeisAndTheAgreementFindsAnother) {
    Configure();
    StartFei();
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 0});
    Settle();
    ASSERT_THAT(Records("TNQ_RINGAPS"), Not(IsEmpty()));
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    fei.aps[{1, TNQ_RING_DIRECTION_EAST}] = {.switchResult = 0, .state = 2, .alarmEvent = 0};
    const std::vector<std::string> found = Disagreements(*this);
    EXPECT_THAT(found, Contains(HasSubstr("TNQ_RINGAPS lacks the record of APS index 1 direction 1 with result 0, "
                                          "state 2 and alarm 0")));
    EXPECT_THAT(found, Contains("TNQ_RINGAPS holds a record of APS index 1 direction 1 with result 1, state 1 and "
                                "alarm 0 that nobody has"));
}

// A ring's bandwidth record and its spans' OAM records are held against the rings' views: a record of a ring
// or span never configured is found out at once, and one that a deleted ring's smoothing left is found out once
// the next smoothing has read the table; one lost from a ring configured since before the smoothing's batch too.
TEST_F(StoredRingRecords, TheAgreementFindsARingRecordOutsideTheRingsLife) {
    Configure();
    StartFei();
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    zok::BackupDatabase::Database& db = *Master().Platform().Service<zok::BackupDatabase>().Open();
    std::map<Record, Record>& rings = db.Find("TNQ_RING")->records;
    std::map<Record, Record>& oams = db.Find("TNQ_RINGOAM")->records;
    const auto ringKey = [](uint32_t ringId, uint8_t direction) {
        return Compose([&](TlvWriter& out) { out.AddTlv(TLV_TNQHAI_RING_KEY, tnqhai::RingKey{ringId, direction}); });
    };
    const auto bandwidth = [](uint32_t ringId) {
        return Compose([&](TlvWriter& out) { out.AddTlv(TLV_TNQHAI_RING_BW_INFO, tnqhai::RingBw{.RingId = ringId}); });
    };
    const Record oamState = oams.begin()->second;

    rings[ringKey(9, 1)] = bandwidth(9);
    rings[ringKey(kRing, 2)] = bandwidth(kRing);
    oams[ringKey(kRing, 3)] = oamState;
    oams[ringKey(9, 1)] = oamState;
    const std::vector<std::string> strays = Disagreements(*this);
    EXPECT_THAT(strays, Contains("TNQ_RING holds a record of ring 9 that nobody has"));
    EXPECT_THAT(strays, Contains("TNQ_RING holds a record of an unreadable record of 12 and 12 bytes that nobody has"));
    EXPECT_THAT(strays, Contains("TNQ_RINGOAM holds a record of OAM of ring 1 direction 3 that nobody has"));
    EXPECT_THAT(strays, Contains("TNQ_RINGOAM holds a record of OAM of ring 9 direction 1 that nobody has"));
    rings.erase(ringKey(9, 1));
    rings.erase(ringKey(kRing, 2));
    oams.erase(ringKey(kRing, 3));
    oams.erase(ringKey(9, 1));

    // Two smoothings: the batch backup before the second began after the ring was configured.
    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        tem.Register();
        Advance(30s);
    }
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const auto ringRecord = *rings.begin();
    const auto oamRecord = *oams.begin();
    rings.clear();
    oams.erase(oamRecord.first);
    const std::vector<std::string> lost = Disagreements(*this);
    EXPECT_THAT(lost, Contains(HasSubstr("TNQ_RING lacks the record of ring 1 among 0")));
    EXPECT_THAT(lost, Contains(HasSubstr("TNQ_RINGOAM lacks the record of OAM of ring 1 direction 1 among 1")));
    rings.insert(ringRecord);
    oams.insert(oamRecord);

    // A record left behind by the ring's delete may stay until the next smoothing, and no longer.
    DeleteRing();
    ASSERT_THAT(rings, IsEmpty());
    rings.insert(ringRecord);
    oams.insert(oamRecord);
    EXPECT_THAT(StoredDisagreements(*this), IsEmpty());
    tem.Register();
    Advance(30s);
    EXPECT_THAT(rings, IsEmpty()) << "the smoothing deletes the records of a ring that is gone";
    EXPECT_THAT(oams, IsEmpty());
    rings.insert(ringRecord);
    oams.insert(oamRecord);
    const std::vector<std::string> left = StoredDisagreements(*this);
    EXPECT_THAT(left, Contains("TNQ_RING holds a record of ring 1 that nobody has"));
    EXPECT_THAT(left, Contains("TNQ_RINGOAM holds a record of OAM of ring 1 direction 1 that nobody has"));
}

}  // namespace

namespace {

// Every IPv4 tunnel is stored under the point-to-point session TLV; the smoothing after TEM's finds a GMPLS
// tunnel by the key its record holds, and keeps its record.
TEST_F(StoredRecords, AGmplsTunnelKeepsItsRecordThroughTemsSmoothing) {
    const Tunnel gmpls = tem.Add(GmplsTunnel(3));
    const Tunnel plain = tem.Add(P2pTunnel(5));
    Settle();
    ASSERT_THAT(StoredTunnelIds(), testing::UnorderedElementsAre(gmpls.key.tunnelId, plain.key.tunnelId));
    tem.Register();
    Advance(30s);
    EXPECT_THAT(StoredTunnelIds(), testing::UnorderedElementsAre(gmpls.key.tunnelId, plain.key.tunnelId));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace

namespace {

// A ring deleted while the database refuses writes keeps its bandwidth record, which a soft reset reads back
// into the ring configured again in its place with its basic view alone: the resource manager would hold both
// spans of a ring that the engines never get, were the record taken. Its spans' OAM records stay too, until the
// smoothing finds that the new ring has no OAM on them.
TEST_F(StoredRingRecords, AStaleBandwidthRecordOfADeletedRingReservesNothingForTheRingThatReplacesIt) {
    Configure();
    StartFei();
    Master().Platform().Service<zok::BackupDatabase>().faults.refuseWrites = true;
    DeleteRing();
    config.ChangeRingBasic(Basic(2 * kBandwidth));
    Settle();
    ASSERT_THAT(Records("TNQ_RING"), SizeIs(1)) << "the deleted ring's record is still there";

    SoftReset();
    Advance(100s);
    EXPECT_EQ(resm.ReservedOn(kEastIf), 0U);
    EXPECT_THAT(Records("TNQ_RINGOAM"), IsEmpty()) << "the smoothing deletes the records of the spans without OAM";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace

namespace {

// The rings' bandwidth records are read back after the cross-connects, yet the LSPs of a ring in service come
// back under the indexes they had: the engines see no entry go or change, the label agent grants and frees
// nothing, and the resource manager is asked for no bandwidth again.
TEST_F(StoredRingRecords, TheLspsOfARingInServiceKeepTheirIndexesThroughASoftReset) {
    Configure();
    StartFei();
    ASSERT_THAT(engine.tables.ringLsps.All(), SizeIs(2));
    const sim::ForwardingTables before = engine.tables;
    const uint64_t deletes = engine.tables.Deletes();
    const size_t grants = labelAgent.grants;
    const size_t frees = labelAgent.frees;
    const uint64_t reservations = resm.counts.reservations;
    const uint64_t reservedEast = resm.ReservedOn(kEastIf);
    const uint64_t reservedWest = resm.ReservedOn(kWestIf);
    ASSERT_NE(reservedEast, 0u);

    SoftReset();
    Advance(100s);
    EXPECT_TRUE(engine.tables.ringLsps == before.ringLsps) << engine.tables;
    EXPECT_TRUE(engine.tables == before) << engine.tables;
    EXPECT_EQ(engine.tables.Deletes(), deletes);
    EXPECT_EQ(labelAgent.grants, grants);
    EXPECT_EQ(labelAgent.frees, frees);
    EXPECT_EQ(resm.counts.reservations, reservations);
    EXPECT_EQ(resm.ReservedOn(kEastIf), reservedEast);
    EXPECT_EQ(resm.ReservedOn(kWestIf), reservedWest);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace
