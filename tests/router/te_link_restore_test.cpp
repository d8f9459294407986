// A board's start reads its TE links back from the stored configuration a slice at a time, and the static
// LSPs' views, which name the TE links' interfaces, only after them. A change of the configuration, the
// master's failure, or a second start that comes between two slices must leave every peer as a board that had
// read them all in one call would: two routers run the same story, one letting each step settle, the other
// breaking into the standby's restore, and their peers end with the same tables but for the indexes.
#include "tests/router/sliced_restore.h"
#include "tnq/context.h"
#include "tnq/wire/config.h"

namespace {

using sim::Payload;
using sim::PayloadOf;

constexpr uint32_t kGroup = 3;
constexpr uint32_t kFirstIf = 100;
// Over two slices of 250: a break after the first is well inside the TE links.
constexpr uint32_t kTeLinks = 600;
constexpr uint32_t kCrLsps = 40;

// Each CR-LSP comes in on one of the first links, read in the first slice, and goes out on one of the last.
uint32_t InIf(uint32_t n) { return kFirstIf + n; }
uint32_t OutIf(uint32_t n) { return kFirstIf + kTeLinks - 1 - n; }
uint32_t AddressOf(uint32_t ifIndex) { return 0x0B000001 + ((ifIndex - kFirstIf) << 8); }

cfgi::StaticCrLspRecord CrLsp(uint32_t n) {
    cfgi::StaticCrLspRecord record{};
    record.lspNameIndex = n;
    record.lsrRole = 2;
    record.inIfIndex = InIf(n);
    record.outIfIndex = OutIf(n);
    record.nextHop = AddressOf(record.outIfIndex) + 1;
    record.bandwidth = 1;
    record.inLabel = 600'000 + n;
    record.outLabel = 800'000 + n;
    return record;
}

// What the peers and the master hold of the TE links and of the LSPs over them.
struct TeLinkTables {
    std::multiset<Payload> ilms, nhlfes;
    std::map<uint32_t, std::set<uint16_t>> subscribed;
    // Of the master's interface blocks: the MPLS MTU and the CRC threshold.
    std::map<uint32_t, std::tuple<uint32_t, uint8_t, uint8_t>> interfaces;

    bool operator==(const TeLinkTables&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const TeLinkTables& tables) {
        return out << tables.interfaces.size() << " interfaces, " << tables.subscribed.size() << " subscribed, "
                   << tables.ilms.size() << " ILMs, " << tables.nhlfes.size() << " NHLFEs";
    }
};

class TeLinkRouter : public sliced_restore::SlicedRestoreRouter {
public:
    static constexpr size_t kSlicesBeforeTheBreak = 1;

    TeLinkRouter() {
        StartAll();
        for (uint32_t ifIndex = kFirstIf; ifIndex < kFirstIf + kTeLinks; ++ifIndex) {
            ifm.At(ifIndex).groupId = kGroup;
            ifm.At(ifIndex).address = AddressOf(ifIndex);
        }
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        for (uint32_t ifIndex = kFirstIf; ifIndex < kFirstIf + kTeLinks; ++ifIndex) {
            config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        }
        Settle();
        for (uint32_t n = 1; n <= kCrLsps; ++n) config.ChangeStaticCrLsp(CrLsp(n));
        Settle();
        CountStandbySlices();
    }

    TeLinkTables Tables() {
        TeLinkTables tables;
        for (const sim::ForwardingEngine* each : Engines()) {
            for (fesi::Ilm ilm : each->tables.ilms.All()) {
                ilm.lspXcIndex = 0;
                tables.ilms.insert(PayloadOf(ilm));
            }
            for (fesi::Nhlfe nhlfe : each->tables.nhlfes.All()) {
                nhlfe.lspXcIndex = nhlfe.nhlfeId = nhlfe.mainNhlfeId = 0;
                tables.nhlfes.insert(PayloadOf(nhlfe));
            }
        }
        for (uint32_t ifIndex : ifm.SubscribedInterfaces()) tables.subscribed[ifIndex] = ifm.Subscribed(ifIndex);
        for (const TNQ_IF_CB_S& ifCb : Context(Master()).lsps.interfaces) {
            tables.interfaces[ifCb.IfIndex] = {ifCb.MplsMtu, ifCb.Coefficient, ifCb.Power};
        }
        return tables;
    }

    // The changes of the story: a TE link read late goes, one read early gets a CRC threshold, and a CR-LSP out
    // over a link read late comes.
    void Change() {
        config.ChangeTeLink(OutIf(kCrLsps + 5), QOB_OP_DELETE);
        config.ChangeTeLink(InIf(3), QOB_OP_SET, 5, 8);
        config.ChangeStaticCrLsp(CrLsp(kCrLsps + 1));
        Advance(std::chrono::minutes(2));
    }

    void FailOver() {
        Failover();
        Advance(std::chrono::minutes(2));
    }

    static void ExpectEnd(const TeLinkTables& tables) {
        EXPECT_EQ(tables.ilms.size(), 2 * (kCrLsps + 1)) << "on each of the two engines";
        EXPECT_EQ(tables.interfaces.size(), kTeLinks - 1);
    }

protected:
    // The break must come inside the TE links, before any static LSP's view is read.
    void ExpectTheBreakInside() override {
        ASSERT_NE(Context(Standby()).config.stCfgRecoverList.FindIf(
                      [](const auto& node) { return node.uiClassId == CLASSID_DAMVIEW_VTELINK; }),
                  nullptr);
        ASSERT_LT(Context(Standby()).lsps.interfaces.Size(), kTeLinks);
    }

private:
    static TNQ_LOCAL_S& Context(sim::ControlBoard& board) {
        return *static_cast<TNQ_LOCAL_S*>(board.Platform().ComponentContext());
    }
};

TEST(TeLinkRestore, AChangeBetweenTwoSlicesMeetsTheTeLinksAsARestoreInOneCallLeavesThem) {
    sliced_restore::ChangeThenFailOver<TeLinkRouter>();
}

TEST(TeLinkRestore, AStandbyPromotedBetweenTwoSlicesReadsTheRestAsMasterAndEndsTheSame) {
    sliced_restore::FailOverThenChange<TeLinkRouter>();
}

TEST(TeLinkRestore, AStandbyLostBetweenTwoSlicesStartsAgainAndEndsTheSame) {
    sliced_restore::LoseTheStandbyThenChangeAndFailOver<TeLinkRouter>();
}

}  // namespace
