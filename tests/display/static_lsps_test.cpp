// The displays of static tunnels and static LSPs that read LSP control's blocks, as the configuration
// framework pages through them. The manager's entries are made here; their cross-connects are asked of LSP
// control as the manager asks for them.
#include <gmock/gmock.h>

#include "display/display.h"
#include "frame/statistics.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr uint32_t kInIf = 11;
constexpr uint32_t kOutIf = 12;
constexpr Ipv4Addr kNextHop = 0x0A000C02;

// Two stores have to agree for these tests: LSP control's blocks, made by sending it a connect
// request, and the manager's entries, inserted straight into ctx.slspm. AddBi and AddCr fill both,
// and BindToTunnel adds the tunnel. Each store keeps its own up or down state, ucLspState in the
// entry and LspState in the block, so a test that changes one leaves the other as it was.
class StaticLspDisplay : public WorkingComponentTest {
protected:
    StaticLspDisplay() {
        StartIfm();
        // Both interfaces are added as TE links and settled before a test body runs, because the
        // segments that Connect builds name them.
        for (uint32_t ifIndex : {kInIf, kOutIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        Settle();
    }

    // Undoes by hand what was done by hand. PriLspXcIndex was written by BindToTunnel, so it goes
    // back to 0 before the base class tears the tunnels down. A tunnel that no longer exists is
    // passed over, but its name node is still deleted.
    void TearDown() override {
        for (auto& [lspNameId, tnlNameId] : bound_) {
            if (TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tnlNameId, ctx)) tunnel->PriLspXcIndex = 0;
            TNQ_DelSlspNode(lspNameId, ctx);
        }
        while (auto* entry = ctx.slspm.biSlsps.PopFirst()) TNQ_Delete(entry);
        while (auto* crLsp = ctx.slspm.crLsps.PopFirst()) TNQ_Delete(crLsp);
        // Comes last because everything above still reads ctx.
        WorkingComponentTest::TearDown();
    }

    // One cross-connect, as the manager asks LSP control for it.
    const TNQ_LSP_CB_S& Connect(const TNQ_LSP_KEY_S& key, NodeRole role, uint32_t inLabel, uint32_t outLabel) {
        // The request starts zeroed, and uiPresentFlags declares which parts of it count. Whoever
        // fills another part here has to set its flag as well.
        TNQ_COMMON_LSP_MSG_S request{};
        request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
        request.usLspKind = TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_P2P;
        if (key.type == LspKeyType::BiStatic) request.usLspKind |= TNQ_LSP_TYPE_BIDIRECTIONAL;
        request.stLspKey = key;
        request.uiPresentFlags = TNQ_TLV_FLAG_LSP_KEY | TNQ_TLV_FLAG_RING_INFO;
        // The ring part is declared present above, so the backup label gets the explicit unset
        // value instead of the 0 left by the initialiser.
        request.ring.BackupLabel = TNQ_SLSP_UNSET;
        request.ucLsrRole = role;
        // An egress has no out segment and an ingress no in segment, while a transit gets both. A
        // label passed for a segment that the role lacks is dropped: AddBi(2, Ingress) passes 1002
        // and 2002 for the forward direction, and 2002 alone reaches the request.
        if (role != NodeRole::Egress) {
            request.out = {.uiOutIfIndex = kOutIf, .stNextHop = kNextHop, .uiOutLabel = outLabel, .uiMtu = 1500};
            request.uiPresentFlags |= TNQ_TLV_FLAG_OUT_SEG;
        }
        if (role != NodeRole::Ingress) {
            request.in.uiInIfIndex = kInIf;
            request.in.uiInLabel = inLabel;
            request.uiPresentFlags |= TNQ_TLV_FLAG_IN_SEG;
        }
        EXPECT_EQ(TNQ_LSPCI_ProcCommonLspXcResv(request, ctx), TNQ_OK);
        Settle();
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
        // The result is a reference, so a failed lookup cannot be returned. The exception ends the
        // test here, whereas the EXPECT above merely records its failure and goes on.
        if (!lsp) throw std::runtime_error("no LSP was made");
        return *lsp;
    }

    // A bidirectional static LSP of that role here, both directions connected, and its manager's entry.
    TNQ_SLSPM_BISTATICLSP_S& AddBi(uint32_t lspNameId, NodeRole role, uint8_t state = 1) {
        // The backward direction runs the other way through the same node, so where the forward
        // one starts the backward one ends. Transit stays transit.
        const NodeRole backward = role == NodeRole::Ingress  ? NodeRole::Egress
                                  : role == NodeRole::Egress ? NodeRole::Ingress
                                                             : NodeRole::Transit;
        // The thousands of a label tell its direction and segment, and the rest tells the LSP:
        // 1000 is forward in, 2000 forward out, 3000 backward in, 4000 backward out. An expected
        // 3006 is thus the backward in-label of LSP 6.
        Connect(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), role, 1000 + lspNameId, 2000 + lspNameId);
        Connect(MakeBiStaticLspKey(lspNameId, SlspDirection::Backward), backward, 3000 + lspNameId, 4000 + lspNameId);
        auto* entry = TNQ_New<TNQ_SLSPM_BISTATICLSP_S>(MemClass::StaticLsp, ctx);
        entry->LspNameId = lspNameId;
        entry->LsrRole = role;
        entry->ucLspState = state;
        entry->upTime = {.year = 2026, .month = 12, .day = 29, .hour = 13, .minute = 7, .second = 30};
        // From here the container holds the entry and TearDown frees it. A second entry of the
        // same name fails this expectation, so a test uses each name once per kind.
        EXPECT_TRUE(ctx.slspm.biSlsps.Insert(*entry));
        return *entry;
    }

    // Labels start at 5000 for in and 6000 for out, apart from those of AddBi, so both kinds may
    // share a name id. The year 2025 likewise tells these records from the 2026 of the
    // bidirectional ones.
    TNQ_SLSPM_STATIC_CRLSP_S& AddCr(uint32_t lspNameId, NodeRole role, uint8_t state = 1) {
        Connect(MakeStaticCrLspKey(lspNameId), role, 5000 + lspNameId, 6000 + lspNameId);
        auto* crLsp = TNQ_New<TNQ_SLSPM_STATIC_CRLSP_S>(MemClass::StaticLsp, ctx);
        crLsp->uiLspNameId = lspNameId;
        crLsp->LsrRole = role;
        crLsp->ucLspState = state;
        crLsp->tunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 0x02020202, 77, 0x03030303);
        crLsp->upTime = {.year = 2025, .month = 1};
        EXPECT_TRUE(ctx.slspm.crLsps.Insert(*crLsp));
        return *crLsp;
    }

    // A tunnel of TEM's that carries the static LSP, with it as its primary LSP.
    TNQ_TUNNEL_CB_S& BindToTunnel(uint32_t lspNameId, uint32_t tnlNameId, const TNQ_LSP_KEY_S& primary) {
        // The tunnel's block exists once TEM's addition has settled, so the lookup has to follow
        // Settle. The primary LSP must have been connected before this call, since its
        // cross-connect index is read from its block.
        tem.Add(P2pTunnel(tnlNameId));
        Settle();
        TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tnlNameId, ctx);
        if (!tunnel) throw std::runtime_error("no tunnel was made");
        TNQ_AddSlspNode(lspNameId, tnlNameId, ctx);
        bound_.emplace_back(lspNameId, tnlNameId);
        tunnel->PriLspXcIndex = TNQ_GetLspCbByKey(primary, ctx)->LspXcIndex;
        return *tunnel;
    }

    // Joins the records of all pages into one list. Tests that care where a page ends use PagesOf
    // instead.
    template <class Record>
    std::vector<Record> Shown(std::vector<Condition> conditions = {}, uint32_t page = 100) {
        return config.Display<Record>(Atom::Query(Record::kClassId, std::move(conditions), page));
    }

    template <class Record>
    std::vector<std::vector<Record>> PagesOf(std::vector<Condition> conditions, uint32_t page) {
        std::vector<std::vector<Record>> pages;
        for (const ConfigAnswer& answer : config.Pages(Atom::Query(Record::kClassId, std::move(conditions), page))) {
            // The vector is added before the records are read, so an answer without records
            // remains visible as an empty page. The test that counts down LSPs depends on that.
            std::vector<Record>& records = pages.emplace_back();
            for (const Payload& record : answer.records) records.push_back(Load<Record>(record));
        }
        return pages;
    }

    // Pairs of LSP name id and tunnel id, in the order they were bound, for TearDown to undo.
    std::vector<std::pair<uint32_t, uint32_t>> bound_;
};

// ---- Static tunnels ----

struct TunnelRecord {
    // Shown and PagesOf take the class to query from the record type, so a record can't be read
    // with the layout of another class. The zero members hold the later fields at their offsets
    // and are not read by the tests.
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_SHWSTATICTNL;
    be32 zero1;
    be32 lspNameId;
    be16 tunnelId;
    be32 role;
    be32 ingress;
    be32 egress;
    be32 zero2;
    be32 fwInIf;
    be32 fwOutIf;
    uint8_t zero3[128];
    be32 fwInLabel;
    be32 fwOutLabel;
    // Tells whether the direction has bandwidth at all, with the amount in fwBw. A bandwidth of
    // 300 on the forward block gives 1 and 300 here, and the untouched backward block gives 0 in
    // bwHasBw.
    be32 fwHasBw;
    be16 upYear;
    uint8_t upMonth;
    uint8_t upRest[4];
    be32 fwClassType;
    be32 fwBw;
    uint8_t zero4[60];
    be32 bwOutIf;
    uint8_t zero5[64];
    be32 bwInIf;
    uint8_t zero6[64];
    be32 bwClassType;
    be32 bwBw;
    uint8_t zero7[36];
    // 1 for a bidirectional static LSP, 2 for a static CR-LSP.
    be32 kind;
    be32 bwInLabel;
    be32 bwOutLabel;
    be32 bwHasBw;
};
// Guards against padding: role begins at byte 10, directly after the two-byte tunnelId, which
// works because the big-endian types need no alignment.
static_assert(sizeof(TunnelRecord) == 445);

TEST_F(StaticLspDisplay, TunnelsByNameShowBothKindsEachWithItsOwnTunnel) {
    AddBi(6, NodeRole::Ingress);
    AddCr(6, NodeRole::Transit);  // looks no tunnel up
    // Written straight into the forward block after AddBi has made it. The backward block stays
    // without bandwidth, which shows that the two halves of a record are filled separately.
    TNQ_GetLspCbByKey(MakeBiStaticLspKey(6, SlspDirection::Forward), ctx)->bandwidth.auiBwStart[0] = 300;
    const TNQ_TUNNEL_KEY_S key = BindToTunnel(6, 41, MakeBiStaticLspKey(6, SlspDirection::Forward)).TunnelKey;

    const std::vector<TunnelRecord> shown = Shown<TunnelRecord>({{2, be32{6}}});
    ASSERT_THAT(shown, SizeIs(2));
    const TunnelRecord& bi = shown[0];
    EXPECT_EQ(bi.kind, 1U);
    EXPECT_EQ(bi.lspNameId, 6U);
    EXPECT_EQ(bi.role, 1U);
    EXPECT_EQ(bi.tunnelId, key.tunnelId);
    EXPECT_EQ(bi.ingress, key.ipv4.extTunnelId);
    EXPECT_EQ(bi.egress, key.ipv4.egress);
    EXPECT_EQ(bi.fwOutIf, kOutIf);
    // This display gives 0 for an interface that the role lacks. The display of static LSPs
    // further down gives 0xFFFFFFFF for the same thing.
    EXPECT_EQ(bi.fwInIf, 0U);
    EXPECT_EQ(bi.fwOutLabel, 2006U);
    EXPECT_EQ(bi.fwHasBw, 1U);
    EXPECT_EQ(bi.fwBw, 300U);
    EXPECT_EQ(bi.bwInIf, kInIf);
    EXPECT_EQ(bi.bwInLabel, 3006U);
    EXPECT_EQ(bi.bwOutIf, 0U);
    EXPECT_EQ(bi.bwHasBw, 0U);
    EXPECT_EQ(bi.upYear, 2026U);
    EXPECT_EQ(bi.upMonth, 12);
    const TunnelRecord& cr = shown[1];
    EXPECT_EQ(cr.kind, 2U);
    EXPECT_EQ(cr.role, 2U);
    EXPECT_EQ(cr.upYear, 2025U);
    EXPECT_EQ(cr.fwInLabel, 5006U);
    // The sum is a short way of checking that all three are 0. The entry's own tunnelKey, with
    // tunnel id 77, is not shown either.
    EXPECT_EQ(cr.tunnelId + cr.ingress + cr.egress, 0U) << "not the bidirectional LSP's tunnel";

    // The other conditions still filter what the name finds; a down LSP has no record.
    EXPECT_EQ(Shown<TunnelRecord>({{2, be32{6}}, {4, uint8_t{1}}}).at(0).kind, 1U);
    EXPECT_THAT(Shown<TunnelRecord>({{2, be32{6}}, {3, be16{999}}}), IsEmpty());
    EXPECT_THAT(Shown<TunnelRecord>({{2, be32{6}}, {32, be16{1}}}), IsEmpty()) << "blocked";
    // Takes down the manager's entry alone. LSP control's block is still up, yet the CR-LSP's
    // record goes, so this display judges by the entry's state.
    TNQ_SLSPM_GetCrSlspCb(6, ctx)->ucLspState = 0;
    EXPECT_THAT(Shown<TunnelRecord>({{2, be32{6}}}), SizeIs(1));
}

TEST_F(StaticLspDisplay, TunnelsOverLspsCountEveryLspThatIsNotPassedOver) {
    AddBi(2, NodeRole::Transit);
    AddBi(3, NodeRole::Transit, 0);  // down: counts without a record
    AddCr(4, NodeRole::Transit);
    // Each page counts one LSP; a backward direction is passed over without counting.
    const std::vector<std::vector<TunnelRecord>> pages = PagesOf<TunnelRecord>({}, 1);
    // With pages of one, LSP 2 fills the first page, the down LSP 3 uses up the second without a
    // record, and CR-LSP 4 fills the third. If backward directions counted, there would be five
    // pages.
    ASSERT_THAT(pages, SizeIs(3));
    EXPECT_THAT(pages[0], SizeIs(1));
    EXPECT_THAT(pages[1], IsEmpty());
    ASSERT_THAT(pages[2], SizeIs(1));
    EXPECT_EQ(pages[2][0].kind, 2U);

    // Either interface may be used by any segment; a role of 4 is transit or egress.
    EXPECT_THAT(Shown<TunnelRecord>({{8, be32{kOutIf}}}), SizeIs(2));
    // Two records rather than three, because LSP 3 is down and has none whatever the filter.
    EXPECT_THAT(Shown<TunnelRecord>({{9, be32{kInIf}}, {4, uint8_t{4}}}), SizeIs(2));
    EXPECT_THAT(Shown<TunnelRecord>({{9, be32{99}}}), IsEmpty());
    EXPECT_THAT(Shown<TunnelRecord>({{4, uint8_t{1}}}), IsEmpty());
}

TEST_F(StaticLspDisplay, TunnelsWalkedByKeyShowTheForwardDirectionWithTheEgressTheOtherWayRound) {
    AddBi(7, NodeRole::Egress);
    // At an egress the forward direction ends, so the tunnel that starts at this node is carried
    // by the backward one. That is why Backward is bound as primary and why the record shows the
    // key's two ends exchanged.
    const TNQ_TUNNEL_CB_S& tunnel = BindToTunnel(7, 42, MakeBiStaticLspKey(7, SlspDirection::Backward));
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    const std::vector<TunnelRecord> shown = Shown<TunnelRecord>({{3, be16{key.tunnelId}}});
    ASSERT_THAT(shown, SizeIs(1));
    EXPECT_EQ(shown[0].role, 3U);
    EXPECT_EQ(shown[0].fwInLabel, 1007U) << "the forward direction fills the forward columns";
    EXPECT_EQ(shown[0].ingress, key.ipv4.egress);
    EXPECT_EQ(shown[0].egress, key.ipv4.extTunnelId);
    // The destination is the egress that the record shows.
    EXPECT_THAT(Shown<TunnelRecord>({{6, be32{key.ipv4.extTunnelId}}}), SizeIs(1));
    EXPECT_THAT(Shown<TunnelRecord>({{6, be32{key.ipv4.egress}}}), IsEmpty());
}

// ---- Static LSPs ----

struct LspRecord {
    // Unlike a tunnel record, this one describes a single direction, so a bidirectional LSP takes
    // up two records of a page.
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_OMSLSPSTU;
    be32 sequence;
    be32 lspNameId;
    be32 egress;
    be32 nextHop;
    be32 inLabel;
    be32 outLabel;
    be32 inIf;
    be32 outIf;
    uint8_t zero1[128];
    be32 xcIndex;
    be32 role;
    be32 mtu;
    be32 age;
    uint8_t gfd;
    uint8_t zero2[18];
};
static_assert(sizeof(LspRecord) == 195);

// Reduces a page to sequence number and in-label, enough to see the order, the numbering and which
// direction each record is.
std::vector<std::pair<uint32_t, uint32_t>> SequenceAndIn(const std::vector<LspRecord>& page) {
    std::vector<std::pair<uint32_t, uint32_t>> shown;
    for (const LspRecord& record : page) shown.emplace_back(record.sequence, record.inLabel);
    return shown;
}

TEST_F(StaticLspDisplay, LspsArePagedByKeyOneRecordADirectionNumberedWithinThePage) {
    AddBi(2, NodeRole::Ingress);
    AddCr(4, NodeRole::Egress);
    const std::vector<std::vector<LspRecord>> pages = PagesOf<LspRecord>({}, 2);
    ASSERT_THAT(pages, SizeIs(2));
    // An absent segment shows all ones for its label and interface, but 0 for its next hop.
    constexpr uint32_t kNone = 0xFFFFFFFF;
    EXPECT_THAT(SequenceAndIn(pages[0]), ElementsAre(std::pair(1U, kNone), std::pair(2U, 3002U)));
    // The number starts at 1 again on the second page instead of going on to 3.
    EXPECT_THAT(SequenceAndIn(pages[1]), ElementsAre(std::pair(1U, 5004U)));

    const LspRecord& forward = pages[0][0];
    EXPECT_EQ(forward.lspNameId, 2U);
    EXPECT_EQ(forward.role, 1U);
    EXPECT_EQ(forward.outIf, kOutIf);
    EXPECT_EQ(forward.nextHop, kNextHop);
    EXPECT_EQ(forward.outLabel, 2002U);
    EXPECT_EQ(forward.inIf, kNone);
    EXPECT_EQ(forward.xcIndex, TNQ_GetLspCbByKey(MakeBiStaticLspKey(2, SlspDirection::Forward), ctx)->LspXcIndex);
    const LspRecord& egress = pages[1][0];
    EXPECT_EQ(egress.role, 3U);
    // No tunnel is bound to this LSP, so the egress is 0 even though the entry's tunnelKey names
    // one.
    EXPECT_EQ(egress.egress, 0U);
    EXPECT_EQ(egress.outLabel, kNone);
    EXPECT_EQ(egress.nextHop, 0U);

    // Filters on the segments: an LSP without the segment fails a condition on it.
    EXPECT_THAT(Shown<LspRecord>({{5, be32{3002}}}), SizeIs(1));
    EXPECT_THAT(Shown<LspRecord>({{6, be32{2002}}, {4, be32{kNextHop}}}), SizeIs(1));
    EXPECT_THAT(Shown<LspRecord>({{8, be32{kOutIf}}}), SizeIs(1));
    EXPECT_THAT(Shown<LspRecord>({{7, be32{kInIf}}}), SizeIs(2));
    // The role compared is that of the direction. LSP 2 is an ingress, but its backward direction
    // ends here and matches 3, together with CR-LSP 4.
    EXPECT_THAT(Shown<LspRecord>({{12, uint8_t{3}}}), SizeIs(2));
    EXPECT_THAT(Shown<LspRecord>({{4, be32{kNextHop + 1}}}), IsEmpty());
    EXPECT_THAT(Shown<LspRecord>({{18, be16{1}}}), IsEmpty()) << "blocked";
}

TEST_F(StaticLspDisplay, LspsByTunnelEndAPageAfterAnyRecordAndResumeBetweenTheDirections) {
    AddBi(2, NodeRole::Ingress);
    AddCr(4, NodeRole::Ingress);
    AddBi(5, NodeRole::Ingress);
    const TNQ_TUNNEL_KEY_S key = BindToTunnel(2, 43, MakeBiStaticLspKey(2, SlspDirection::Forward)).TunnelKey;
    BindToTunnel(4, 44, MakeStaticCrLspKey(4));
    BindToTunnel(5, 45, MakeBiStaticLspKey(5, SlspDirection::Forward));

    // The tunnels of all three LSPs share this ingress address, so the condition selects five
    // records.
    const std::vector<Condition> byIngress{{16, be32{key.ipv4.extTunnelId}}};
    // The sizes place the page ends differently. A page of 1 can end between the two directions of
    // LSP 2, and full pages of 2 split into 2002 and 3002, then 6004 and 2005, then 3005, which
    // parts the directions of LSP 5. A resume that started over at the LSP would repeat a label,
    // and one that skipped to the next LSP would lose one.
    for (uint32_t page : {1U, 2U, 3U}) {
        SCOPED_TRACE(testing::Message() << "page of " << page);
        std::vector<uint32_t> shown;
        for (const std::vector<LspRecord>& records : PagesOf<LspRecord>(byIngress, page)) {
            EXPECT_LE(records.size(), page);
            // Every record here has exactly one segment, forward ones an out segment and backward
            // ones an in segment, so the label that is present identifies the record.
            for (const LspRecord& record : records)
                shown.push_back(record.inLabel == 0xFFFFFFFF ? record.outLabel : record.inLabel);
        }
        EXPECT_THAT(shown, ElementsAre(2002, 3002, 6004, 2005, 3005)) << "each record once, in tunnel order";
    }
    // A tunnel id refuses transit LSPs.
    EXPECT_THAT(Shown<LspRecord>({{17, be16{key.tunnelId}}}), SizeIs(2));
}

// ---- Numbers, cross-connects ----

struct StatisticsRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_OMSLSPSTATIS;
    // Four counts of bidirectional directions, then four of CR-LSPs. Each group is a total
    // followed by the counts by role, with transit in the middle.
    be32 counts[8];
    uint8_t zero[16];
};
static_assert(sizeof(StatisticsRecord) == 48);

struct XcRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_SLSPXCINFO;
    be32 lspNameId;
    be32 direction;
    be32 xcIndex;
};
static_assert(sizeof(XcRecord) == 12);

TEST_F(StaticLspDisplay, StatisticsCountEachDirectionByItsOwnRoleOnlyWhileBothAreUp) {
    AddBi(2, NodeRole::Ingress);
    AddBi(3, NodeRole::Transit);
    AddBi(5, NodeRole::Egress);
    AddCr(4, NodeRole::Transit);
    AddCr(6, NodeRole::Egress);
    // One direction down removes both from the counts. LSP 5 adds nothing, and the 4 comes from
    // the two directions each of LSP 2 and LSP 3.
    TNQ_GetLspCbByKey(MakeBiStaticLspKey(5, SlspDirection::Backward), ctx)->LspState = TNQ_LSP_DOWN;
    TNQ_GetLspCbByKey(MakeStaticCrLspKey(6), ctx)->LspState = TNQ_LSP_DOWN;

    // The ingress's backward direction is an egress here.
    EXPECT_THAT(Shown<StatisticsRecord>().at(0).counts, ElementsAre(4, 1, 2, 1, 1, 0, 1, 0));
    PM_VALUE_S values[4]{};
    ASSERT_EQ(TNQ_CollectKpiData(0, 8012, "", values, 4, &ctx), PM_COLLECTED);
    // The figures add the two kinds together: 5 is 4 + 1 in total, 3 is 2 + 1 transits, and the
    // last is 1 + 0.
    EXPECT_EQ(values[0].value, 5U);
    EXPECT_EQ(values[2].value, 3U);
    EXPECT_EQ(values[3].value, 1U);
}

TEST_F(StaticLspDisplay, PerformanceFiguresAreThoseOfTheLastWholeLapCountedABoundedSliceAtATime) {
    // Calling this is not a plain read: each call counts a further slice, so the number and order
    // of calls decide what the later ones return.
    const auto collect = [&] {
        PM_VALUE_S values[1]{};
        EXPECT_EQ(TNQ_CollectKpiData(0, 8012, "", values, 1, &ctx), PM_COLLECTED);
        return values[0].value;
    };
    AddCr(1, NodeRole::Ingress);
    EXPECT_EQ(collect(), 1U) << "a small lap ends within one collection";

    // More than one collection counts: until the lap is over, the last one's figure stands.
    constexpr uint32_t kMany = 15000;
    // Starts at 2 because AddCr made 1, which brings the total to kMany. The requests go to LSP
    // control alone and no manager's entries are made, as the figures come from LSP control's
    // blocks.
    for (uint32_t lspNameId = 2; lspNameId <= kMany; ++lspNameId) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
        request.usLspKind = TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_P2P;
        request.stLspKey = MakeStaticCrLspKey(lspNameId);
        request.uiPresentFlags = TNQ_TLV_FLAG_LSP_KEY | TNQ_TLV_FLAG_OUT_SEG;
        request.ucLsrRole = NodeRole::Ingress;
        // The offset keeps labels above the reserved MPLS range of 0 to 15; the smallest one here
        // is 18.
        request.out = {.uiOutIfIndex = kOutIf, .stNextHop = kNextHop, .uiOutLabel = 16 + lspNameId, .uiMtu = 1500};
        ASSERT_EQ(TNQ_LSPCI_ProcCommonLspXcResv(request, ctx), TNQ_OK);
    }
    Settle();
    // A full count in one go, to make sure that all 15000 are up before the sliced count is
    // compared with it.
    StaticLspStatistics all{};
    TNQ_GetMplsLspStatis(all, ctx);
    ASSERT_EQ(all.constrained.ingress, kMany);
    EXPECT_EQ(collect(), 1U);
    EXPECT_EQ(collect(), kMany);
    // A lap that begins after a deletion counts without it.
    TNQ_GetLspCbByKey(MakeStaticCrLspKey(kMany), ctx)->LspState = TNQ_LSP_DOWN;
    // The previous call ended a lap, so this one begins the next with the LSP already down. It
    // still answers the finished lap's 15000, and the call after it completes the lap and answers
    // 14999.
    EXPECT_EQ(collect(), kMany);
    EXPECT_EQ(collect(), kMany - 1);
}

TEST_F(StaticLspDisplay, CrossConnectIsNamedByOneConditionForACrLspAndTwoForADirection) {
    AddBi(2, NodeRole::Ingress);
    // The same name id as the bidirectional LSP, so the queries below have to tell the kinds apart
    // by their conditions.
    AddCr(2, NodeRole::Transit);
    const uint32_t backward = TNQ_GetLspCbByKey(MakeBiStaticLspKey(2, SlspDirection::Backward), ctx)->LspXcIndex;
    const uint32_t crLsp = TNQ_GetLspCbByKey(MakeStaticCrLspKey(2), ctx)->LspXcIndex;
    const auto shown = [&](std::vector<Condition> conditions) {
        std::vector<std::array<uint32_t, 3>> fields;
        for (const XcRecord& record : Shown<XcRecord>(std::move(conditions))) {
            fields.push_back({record.lspNameId, record.direction, record.xcIndex});
        }
        return fields;
    };
    // Field 1 is the name and field 2 the direction, accepted in either order. Direction 2 is
    // backward, and a CR-LSP shows direction 0.
    EXPECT_THAT(shown({{2, be32{2}}, {1, be32{2}}}), ElementsAre(ElementsAre(2, 2, backward)));
    EXPECT_THAT(shown({{1, be16{2}}}), ElementsAre(ElementsAre(2, 0, crLsp)));
    EXPECT_THAT(shown({{2, be32{1}}}), IsEmpty()) << "a direction alone names CR-LSP 0";
    EXPECT_THAT(shown({{1, be32{2}}, {2, be32{1}}, {2, be32{1}}}), IsEmpty());
}
}  // namespace
