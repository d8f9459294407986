// The static LSP manager's displays of its own entries, as the configuration framework pages through them:
// the bidirectional static LSPs, the static CR-LSPs, their numbers, the loopback of one, and the state or
// local label that a name gives.
#include <gmock/gmock.h>

#include "slspm/static_lsp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;

// What a record holds for an interface or label that does not apply to the LSP's role.
constexpr uint32_t kNotShown = 0xFFFFFFFF;

// The out-label precedes the in-label for the forward direction but follows it for the backward
// one. Swapping a pair by mistake keeps the size at 543, so the assertion below would not notice.
struct BiRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_BISCRLSPSTU;
    be32 lspNameId;
    be32 zero1;
    be32 role;
    // Comes from the tunnel that is bound to the LSP and is 0 without one. The tunnelId and
    // ingress further down come from the entry itself and are filled at an egress.
    be32 tunnelEgress;
    // 1 for up and 2 for down, although the entry stores down as 0.
    be32 state;
    be32 fwOutLabel;
    be32 fwInLabel;
    be32 fwInIf;
    be32 fwOutIf;
    be32 fwNextHop;
    be32 bwInLabel;
    be32 bwOutLabel;
    be32 bwInIf;
    be32 bwOutIf;
    be32 bwNextHop;
    uint8_t zero2[252];
    // Whether the ring id belongs to a configured ring. The tests configure none, so it stays 0
    // even where fwRingId is filled.
    be32 fwRingFound;
    be32 bwRingFound;
    be32 fwRingDirect;
    be32 bwRingDirect;
    be32 fwRingId;
    be32 bwRingId;
    char fwRingName[65];
    char bwRingName[65];
    uint8_t fwSink;
    uint8_t bwSink;
    be16 tunnelId;
    be32 ingress;
    uint8_t loopback;
    be32 loopbackLeft;
    char text[63];
    // 1 when both directions bypass; one of them is not enough.
    uint8_t bypass;
};
static_assert(sizeof(BiRecord) == 543);

struct CrRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_CRSLSPSTU;
    be32 lspNameId;
    be32 zero1;
    be32 role;
    be32 egress;
    // The entry's state unchanged, so down is 0 here and not the 2 of a bidirectional record.
    be32 state;
    be32 outLabel;
    be32 inLabel;
    be32 inIf;
    be32 outIf;
    be32 nextHop;
    uint8_t zero2[59];
    be32 ringId;
    char ringName[65];
    uint8_t sink;
    be32 ringDirect;
    uint8_t bypass;
};
static_assert(sizeof(CrRecord) == 174);

struct StatisRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_SLSPSTATIS;
    be32 bi;
    be32 biUp;
    // Without a name this counts all entries that are not up. When a name is asked for, an entry
    // in a state other than 0 or 1 is left out of it.
    be32 biOther;
    be32 cr;
    be32 crUp;
    be32 crOther;
    uint8_t zero[23];

    // Turns the big-endian fields into plain integers so that one matcher can compare the whole
    // record.
    std::array<uint32_t, 6> Counts() const { return {bi, biUp, biOther, cr, crUp, crOther}; }
};
static_assert(sizeof(StatisRecord) == 47);

struct LoopbackRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_BICRLSPLOOPBACK;
    be32 lspNameId;
    uint8_t loopback;
    be32 secondsLeft;
};
static_assert(sizeof(LoopbackRecord) == 9);

struct InfoRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_TNQSLSPINFO;
    be32 lspNameId;
    be32 tnlNameId;
    // 1 if the name's LSP is up, otherwise 2, which also covers a name without an LSP. Queries by
    // tunnel show 2 in any case tested here.
    be32 state;
    be32 inLabel;

    std::array<uint32_t, 4> Fields() const { return {lspNameId, tnlNameId, state, inLabel}; }
};
static_assert(sizeof(InfoRecord) == 16);

// Works for any record type with an lspNameId, so both kinds of LSP can be checked for order and
// selection.
template <class Record>
std::vector<uint32_t> NameIds(const std::vector<Record>& records) {
    std::vector<uint32_t> ids;
    for (const Record& record : records) ids.push_back(record.lspNameId);
    return ids;
}

// These displays read the manager's own entries, so the fixture inserts entries and sends LSP
// control no connect request.
class StaticStatusDisplay : public WorkingComponentTest {
protected:
    // The entries are made here, not by the configuration, so they are freed here too.
    void TearDown() override {
        while (auto* entry = ctx.slspm.biSlsps.PopFirst()) TNQ_Delete(entry);
        while (auto* crLsp = ctx.slspm.crLsps.PopFirst()) TNQ_Delete(crLsp);
        // Removes the links from name to tunnel before the base class takes away the tunnels and
        // the context.
        for (uint32_t lspNameId : bound_) TNQ_DelSlspNode(lspNameId, ctx);
        WorkingComponentTest::TearDown();
    }

    TNQ_SLSPM_BISTATICLSP_S& AddBi(uint32_t lspNameId, NodeRole role, uint8_t state = 1) {
        auto* entry = TNQ_New<TNQ_SLSPM_BISTATICLSP_S>(MemClass::StaticLsp, ctx);
        entry->LspNameId = lspNameId;
        entry->LsrRole = role;
        entry->ucLspState = state;
        entry->IngressLsrId = 0x01010101;
        entry->TunnelId = 9;
        // Just the out interface of each direction is set. A direction's in interface is the other
        // direction's out interface: the forward one leaves by 12, so the backward one enters by
        // 12, and the reverse holds for 11.
        entry->forward = {
            .InLabel = 100 + lspNameId, .OutIfIndex = 12, .NextHopIpAddr = 0x0A000C02, .OutLabel = 200 + lspNameId};
        entry->backward = {
            .InLabel = 300 + lspNameId, .OutIfIndex = 11, .NextHopIpAddr = 0x0A000B02, .OutLabel = 400 + lspNameId};
        // Puts text in the down reason of every entry, so a test that wants another must clear it
        // first.
        entry->downReason.Append("--");
        EXPECT_TRUE(ctx.slspm.biSlsps.Insert(*entry));
        return *entry;
    }

    TNQ_SLSPM_STATIC_CRLSP_S& AddCr(uint32_t lspNameId, Ipv4Addr egress, uint8_t state = 1) {
        auto* crLsp = TNQ_New<TNQ_SLSPM_STATIC_CRLSP_S>(MemClass::StaticLsp, ctx);
        crLsp->uiLspNameId = lspNameId;
        crLsp->LsrRole = NodeRole::Transit;
        // The egress is the part of the key that the display's address condition is compared with,
        // which is why it is a parameter while the rest is fixed.
        crLsp->tunnelKey = MakeTunnelKey(TunnelKeyType::P2p, egress, 7, 0x01010101);
        crLsp->ucLspState = state;
        crLsp->uiInIfIndex = 11;
        crLsp->uiOutIfIndex = 12;
        crLsp->uiIPv4Addr = 0x0A000C02;
        crLsp->uiInLabel = 500 + lspNameId;
        crLsp->uiOutLabel = 600 + lspNameId;
        EXPECT_TRUE(ctx.slspm.crLsps.Insert(*crLsp));
        return *crLsp;
    }

    // A tunnel of TEM's that carries the static LSP.
    TNQ_TUNNEL_CB_S& BindToTunnel(uint32_t lspNameId, uint32_t tnlNameId) {
        Tunnel tunnel = P2pTunnel(tnlNameId);
        tunnel.stId = tnlNameId;
        tem.Add(tunnel);
        Settle();
        TNQ_TUNNEL_CB_S* cb = TNQ_GetTunnelCBByStid(tnlNameId, ctx);
        EXPECT_NE(cb, nullptr);
        TNQ_AddSlspNode(lspNameId, tnlNameId, ctx);
        bound_.push_back(lspNameId);
        // Returned so that a test can set the tunnel's fields, as the information test does with
        // PriSLspNameId.
        return *cb;
    }

    template <class Record>
    std::vector<Record> Shown(std::vector<Condition> conditions = {}, uint32_t page = 100) {
        return config.Display<Record>(Atom::Query(Record::kClassId, std::move(conditions), page));
    }

    // Keeps the answers themselves, with their cursor and their flag for more, which Shown
    // discards.
    std::vector<ConfigAnswer> Paged(uint32_t classId, uint32_t page, std::vector<Condition> conditions = {}) {
        return config.Pages(Atom::Query(classId, std::move(conditions), page));
    }

    // One page asked for with the cursor given.
    ConfigAnswer PageAt(uint32_t classId, uint32_t cursor, uint32_t page) {
        // Sends a single request instead of following the cursors, so a test can resume from a
        // name that no earlier page gave out.
        ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, {}, page)}};
        request.cursor = PayloadOf(be32{cursor});
        std::optional<ConfigAnswer> answer = config.Ask(request);
        EXPECT_TRUE(answer);
        // An absent answer has already failed the expectation; the empty one lets the caller go on
        // without reading an unset optional.
        return answer.value_or(ConfigAnswer{});
    }

    std::vector<uint32_t> bound_;
};

// ---- Bidirectional static LSPs ----

TEST_F(StaticStatusDisplay, BidirectionalLspsArePagedByNameWithTheNextNameAsCursor) {
    for (uint32_t lspNameId : {3, 5, 8, 13, 21}) AddBi(lspNameId, NodeRole::Ingress);

    const std::vector<ConfigAnswer> pages = Paged(CLASSID_DIMDYN_BISCRLSPSTU, 2);
    ASSERT_EQ(pages.size(), 3U);
    EXPECT_EQ(pages[0].records.size(), 2U);
    EXPECT_TRUE(pages[0].more);
    // The names have gaps so that this tells something: after 3 and 5 the cursor is 8, the next
    // existing name, and not 6.
    EXPECT_EQ(Load<be32>(pages[0].cursor), 8U);
    EXPECT_EQ(pages[2].records.size(), 1U);
    EXPECT_FALSE(pages[2].more);
    EXPECT_TRUE(pages[2].cursor.empty());
    EXPECT_THAT(NameIds(Shown<BiRecord>({}, 2)), ElementsAre(3, 5, 8, 13, 21));

    // A cursor whose LSP went meanwhile resumes at the next name; a page of 0 holds one record.
    EXPECT_EQ(Load<BiRecord>(PageAt(CLASSID_DIMDYN_BISCRLSPSTU, 9, 2).records.at(0)).lspNameId, 13U);
    // Five LSPs in five pages, so a size of 0 acts as 1 and can't leave the paging standing still.
    EXPECT_EQ(Paged(CLASSID_DIMDYN_BISCRLSPSTU, 0).size(), 5U);
}

TEST_F(StaticStatusDisplay, BidirectionalLspShowsTheInterfacesAndRingsOfItsRole) {
    // One role with the ring that each direction enters, followed by the interfaces, ring ids and
    // tunnel fields expected for it.
    struct Case {
        NodeRole role;
        uint32_t forwardRing;
        uint32_t backwardRing;
        std::array<uint32_t, 4> interfaces;  // forward in, forward out, backward in, backward out
        std::array<uint32_t, 2> rings;
        bool tunnelShown;
    };
    // An ingress has no forward in and no backward out interface, and an egress lacks the other
    // two. A ring entered by a direction hides that direction's out interface and the opposite
    // direction's in interface, which are the same link. In the first two cases the ring belongs
    // to the direction that ends at this node, so it has no effect and its id shows as 0.
    const Case cases[] = {
        {NodeRole::Ingress, 0, 6, {kNotShown, 12, 12, kNotShown}, {0, 0}, false},
        {NodeRole::Egress, 6, 0, {11, kNotShown, kNotShown, 11}, {0, 0}, true},
        {NodeRole::Transit, 0, 0, {11, 12, 12, 11}, {0, 0}, false},
        // A direction that enters a ring leaves by it; no ring of that id is configured.
        {NodeRole::Transit, 6, 0, {11, kNotShown, kNotShown, 11}, {6, 0}, false},
        {NodeRole::Transit, 0, 7, {kNotShown, 12, 12, kNotShown}, {0, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << Raw(c.role) << " rings " << c.forwardRing << "/"
                                        << c.backwardRing);
        TNQ_SLSPM_BISTATICLSP_S& entry = AddBi(40, c.role);
        entry.forward.EnterRingId = c.forwardRing;
        entry.backward.EnterRingId = c.backwardRing;
        // Set in every case, yet the sink is expected to be 0 below, since no ring of the entered
        // id is configured.
        entry.forward.EnterSinkNodeId = 3;
        const std::vector<BiRecord> shown = Shown<BiRecord>({{1, be32{40}}});
        ASSERT_EQ(shown.size(), 1U);
        const BiRecord& record = shown[0];
        // On the wire an egress is 3; the other roles go out with their raw value.
        EXPECT_EQ(record.role, c.role == NodeRole::Egress ? 3U : Raw(c.role));
        EXPECT_THAT((std::array<uint32_t, 4>{record.fwInIf, record.fwOutIf, record.bwInIf, record.bwOutIf}),
                    testing::ElementsAreArray(c.interfaces));
        EXPECT_THAT((std::array<uint32_t, 2>{record.fwRingId, record.bwRingId}), testing::ElementsAreArray(c.rings));
        EXPECT_EQ(record.fwRingFound + record.bwRingFound, 0U);
        EXPECT_EQ(record.fwSink, 0);
        EXPECT_EQ(record.tunnelId, c.tunnelShown ? 9U : 0U);
        EXPECT_EQ(record.ingress, c.tunnelShown ? 0x01010101U : 0U);
        EXPECT_EQ(record.fwInLabel, 140U);
        EXPECT_EQ(record.bwOutLabel, 440U);
        EXPECT_EQ(record.bwNextHop, 0x0A000B02U);
        // Every case uses name 40, so the entry has to leave the container before the next AddBi.
        // It is taken out before it is freed, as the container would otherwise still refer to it.
        // If an assertion stops the test earlier, TearDown frees it.
        ctx.slspm.biSlsps.Erase(entry);
        TNQ_Delete(&entry);
    }
}

TEST_F(StaticStatusDisplay, BidirectionalLspShowsItsStateTunnelAndBypass) {
    TNQ_SLSPM_BISTATICLSP_S& up = AddBi(5, NodeRole::Ingress, 1);
    up.forward.bypassFlag = up.backward.bypassFlag = 1;
    TNQ_SLSPM_BISTATICLSP_S& down = AddBi(6, NodeRole::Ingress, 0);
    down.forward.bypassFlag = 1;
    // Append adds to what is there, so without this the text would begin with the dashes from
    // AddBi.
    down.downReason.Clear();
    down.downReason.Append("Loss of configuration");
    const TNQ_TUNNEL_CB_S& tunnel = BindToTunnel(5, 31);

    const std::vector<BiRecord> shown = Shown<BiRecord>();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].state, 1U);
    EXPECT_EQ(shown[0].tunnelEgress, tunnel.TunnelKey.ipv4.egress);
    EXPECT_NE(shown[0].tunnelEgress, 0U);
    EXPECT_EQ(shown[0].bypass, 1);
    EXPECT_EQ(std::string_view(shown[0].text), "--");
    EXPECT_EQ(shown[1].state, 2U);
    EXPECT_EQ(shown[1].tunnelEgress, 0U) << "no tunnel uses it";
    EXPECT_EQ(shown[1].bypass, 0) << "only one direction bypasses";
    EXPECT_EQ(std::string_view(shown[1].text), "Loss of configuration");
    EXPECT_EQ(shown[1].loopback + shown[1].loopbackLeft, 0U);

    // A name that has no LSP answers no record.
    EXPECT_THAT(Shown<BiRecord>({{1, be32{7}}}), IsEmpty());
}

// ---- Static CR-LSPs ----

TEST_F(StaticStatusDisplay, CrLspsAreFilteredByTheirEgressButTheNamedOneIsShownAnyway) {
    AddCr(1, 0x02020202);
    AddCr(2, 0x03030303);
    AddCr(3, 0x02020202, 0);
    const be32 lsrId{0x02020202};
    // Field 4 gives the address and field 14 how to compare it: 1 keeps the CR-LSPs with that
    // egress and 0 keeps the others.
    EXPECT_THAT(NameIds(Shown<CrRecord>({{4, lsrId}, {14, uint8_t{1}}})), ElementsAre(1, 3));
    EXPECT_THAT(NameIds(Shown<CrRecord>({{4, lsrId}, {14, uint8_t{0}}})), ElementsAre(2));
    EXPECT_THAT(NameIds(Shown<CrRecord>({{4, lsrId}})), ElementsAre(1, 2, 3)) << "no mode compares nothing";
    EXPECT_THAT(NameIds(Shown<CrRecord>({{1, be32{2}}, {4, lsrId}, {14, uint8_t{1}}})), ElementsAre(2));
    EXPECT_THAT(Shown<CrRecord>({{1, be32{4}}}), IsEmpty());

    // Filtered out entries do not count towards a page.
    const std::vector<ConfigAnswer> pages = Paged(CLASSID_DIMDYN_CRSLSPSTU, 1, {{4, lsrId}, {14, uint8_t{1}}});
    ASSERT_EQ(pages.size(), 2U);
    // The cursor names CR-LSP 2, the next entry, although the filter rejects it. The second page
    // steps over it and still delivers 3, so the filter runs after resuming.
    EXPECT_EQ(Load<be32>(pages[0].cursor), 2U);
    EXPECT_EQ(Load<CrRecord>(pages[1].records.at(0)).lspNameId, 3U);
}

TEST_F(StaticStatusDisplay, CrLspShowsItsStateAsItIsAndARingWithoutEntryByIdOnly) {
    TNQ_SLSPM_STATIC_CRLSP_S& crLsp = AddCr(5, 0x02020202, 0);
    // No ring of this id is configured. Unlike the bidirectional display, this one still shows the
    // sink and the direction from the entry and leaves just the ring's name empty.
    crLsp.EnterRingId = 6;
    crLsp.EnterSinkNodeId = 2;
    crLsp.EnterRingDirect = 1;
    crLsp.bypassFlag = 1;
    const std::vector<CrRecord> shown = Shown<CrRecord>();
    ASSERT_EQ(shown.size(), 1U);
    const CrRecord& record = shown[0];
    EXPECT_EQ(record.role, 2U);
    EXPECT_EQ(record.state, 0U);
    EXPECT_EQ(record.egress, 0x02020202U);
    EXPECT_EQ(record.inIf, 11U);
    EXPECT_EQ(record.outIf, 12U);
    EXPECT_EQ(record.inLabel, 505U);
    EXPECT_EQ(record.outLabel, 605U);
    EXPECT_EQ(record.ringId, 6U);
    EXPECT_EQ(record.sink, 2);
    EXPECT_EQ(record.ringDirect, 1U);
    EXPECT_EQ(record.ringName[0], '\0');
    EXPECT_EQ(record.bypass, 1);
}

TEST_F(StaticStatusDisplay, StatisticsCountBothKindsByStateAndByName) {
    EXPECT_THAT(Shown<StatisRecord>().at(0).Counts(), ElementsAre(0, 0, 0, 0, 0, 0));
    AddBi(5, NodeRole::Ingress, 1);
    AddBi(6, NodeRole::Ingress, 0);
    AddBi(7, NodeRole::Ingress, 3);
    AddCr(5, 0x02020202, 0);
    AddCr(8, 0x03030303, 1);
    // Of the three bidirectional LSPs, one is up and the others, in states 0 and 3, both count as
    // not up.
    EXPECT_THAT(Shown<StatisRecord>().at(0).Counts(), ElementsAre(3, 1, 2, 2, 1, 1));
    // The egress filter narrows the CR-LSP half to number 8 and leaves the bidirectional half as
    // it was.
    EXPECT_THAT(Shown<StatisRecord>({{11, be32{0x03030303}}, {13, uint8_t{1}}}).at(0).Counts(),
                ElementsAre(3, 1, 2, 1, 1, 0));
    // A name used by both kinds counts in both halves, whatever the filter; a third state in neither column.
    EXPECT_THAT(Shown<StatisRecord>({{10, be32{5}}, {11, be32{9}}, {13, uint8_t{1}}}).at(0).Counts(),
                ElementsAre(1, 1, 0, 1, 0, 1));
    // State 3 again, but by name it appears in the total alone, where the unnamed count above put
    // it in the third column.
    EXPECT_THAT(Shown<StatisRecord>({{10, be32{7}}}).at(0).Counts(), ElementsAre(1, 0, 0, 0, 0, 0));
}

// ---- Loopback ----

TEST_F(StaticStatusDisplay, LoopbackShowsTheTimeLeftWhichWrapsOnceItIsPast) {
    TNQ_SLSPM_BISTATICLSP_S& entry = AddBi(5, NodeRole::Ingress);
    // In seconds, the unit in which the entry keeps its start time.
    const auto now = static_cast<uint32_t>(ZOK_SystimeMs() / 1000);
    const auto shown = [&](std::vector<Condition> conditions) { return Shown<LoopbackRecord>(std::move(conditions)); };

    std::vector<LoopbackRecord> records = shown({{1, be32{5}}});
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].loopback, 0);
    EXPECT_EQ(records[0].secondsLeft, 0U);

    entry.ucLoopbackFlag = 1;
    // In minutes, while the record counts seconds: 5 minutes are 300 seconds, and 90 of them used
    // leave 210.
    entry.loopbackAutoClearTime = 5;
    entry.loopbackStartTime = now - 90;
    records = shown({{1, be16{5}}});  // read by its width
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].loopback, 1);
    EXPECT_EQ(records[0].secondsLeft, 210U);

    // One second past the end gives 300 - 301 = -1, which as an unsigned 32-bit value is
    // 0xFFFFFFFF. The display does not stop at 0.
    entry.loopbackStartTime = now - 301;
    EXPECT_EQ(shown({{1, be32{5}}}).at(0).secondsLeft, 0xFFFFFFFFU);

    // One condition of field 1, for an LSP that exists, or nothing.
    EXPECT_THAT(shown({{1, be32{6}}}), IsEmpty());
    EXPECT_THAT(shown({{2, be32{5}}}), IsEmpty());
    EXPECT_THAT(shown({{1, be32{5}}, {1, be32{5}}}), IsEmpty());
    EXPECT_THAT(shown({}), IsEmpty());
}

// ---- State and local label by name ----

TEST_F(StaticStatusDisplay, InformationGivesOneRecordPerConditionInTheirOrder) {
    AddBi(5, NodeRole::Ingress, 1);
    AddBi(6, NodeRole::Egress, 0);
    AddBi(7, NodeRole::Transit, 1);
    // The tunnel queries go from the tunnel to its LSP through PriSLspNameId, so it is set here by
    // hand on top of the binding.
    BindToTunnel(5, 31).PriSLspNameId = 5;
    BindToTunnel(6, 32).PriSLspNameId = 6;
    BindToTunnel(7, 33).PriSLspNameId = 7;

    std::vector<std::array<uint32_t, 4>> fields;
    // Field 1 asks by LSP name and field 2 by tunnel. An unknown name or tunnel still gets a
    // record, but field 3 gets none, so eight conditions give seven records.
    const std::vector<Condition> conditions{{1, be32{5}},  {1, be32{6}},  {1, be32{9}},  {2, be32{31}},
                                            {2, be32{32}}, {2, be16{33}}, {2, be32{34}}, {3, be32{5}}};
    for (const InfoRecord& record : Shown<InfoRecord>(conditions)) fields.push_back(record.Fields());
    // A query by name fills in the state and no label; one by tunnel fills in the label. The label
    // is the in-label of the direction that ends at this node: 300 + 5 backward at the ingress,
    // 100 + 6 forward at the egress, and none at a transit, where neither ends.
    EXPECT_THAT(fields, ElementsAre(ElementsAre(5, 0, 1, kNotShown), ElementsAre(6, 0, 2, kNotShown),
                                    ElementsAre(9, 0, 2, kNotShown),
                                    ElementsAre(0, 31, 2, 305) /* at an ingress the backward in-label */,
                                    ElementsAre(0, 32, 2, 106) /* at an egress the forward one */,
                                    ElementsAre(0, 33, 2, kNotShown), ElementsAre(0, 34, 2, kNotShown)));
    EXPECT_THAT(Shown<InfoRecord>(), IsEmpty());
}

}  // namespace
