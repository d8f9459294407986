// The store as a whole: tunnels, LSPs and segments of every kind come and go at random, with and without
// allocations failing, and creations are made to fail at each of their steps.
#include <random>

#include "store/session.h"
#include "store/srte.h"
#include "tests/store/lsp_store_test.h"

namespace {

constexpr LspKeyType kLspTypes[] = {LspKeyType::P2p,      LspKeyType::P2mp,     LspKeyType::Gmpls,
                                    LspKeyType::BiStatic, LspKeyType::StaticCr, LspKeyType::Ring,
                                    LspKeyType::SrTe,     LspKeyType::Srh,      LspKeyType::Ipv6};
constexpr NodeRole kRoles[] = {NodeRole::Ingress, NodeRole::Transit, NodeRole::Egress, NodeRole::Bud};
constexpr uint16_t kTunnelTypes[] = {TNQ_TNNL_TYPE_P2P, TNQ_TNNL_TYPE_P2MP, TNQ_TNNL_TYPE_IPV6,
                                     TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE};

// Asks for every side record that its kind can have.
void AskForSideRecords(LspRequest& request) {
    // The CRC mark is asked for whatever the kind, while the ring information goes only to static
    // keys, so a request with any other key leaves here with its present flags unchanged.
    request.ucLspSupportCrc = 1;
    if (!request.stLspKey.IsStatic()) return;
    request.uiPresentFlags |= TNQ_TLV_FLAG_RING_INFO;
    request.ring = {.EnterRingId = 1, .BackupLabel = 900};
}

// The four vectors at the end are the model of the store: they point to the blocks that should be
// alive and own none of them. A block enters its vector once its creation has succeeded and leaves
// it when it is released, and the checks compare lookups, counters and index pools with the
// vectors. Random choices come from one generator, so a seed repeats its run.
class StoreChurnTest : public LspStoreTest {
protected:
    // Gives 0 to bound - 1. A bound of zero would divide by zero, which is why Step looks whether
    // a vector is empty before anything is picked from it.
    uint32_t Below(size_t bound) { return static_cast<uint32_t>(random() % bound); }

    template <class Choices>
    auto Any(const Choices& choices) {
        return choices[Below(std::size(choices))];
    }

    // Moves the chosen element to the end and pops it, so nothing else shifts but the order is
    // lost: taking index 0 from {a, b, c} leaves {c, b}. The vector must not be empty.
    template <class T>
    T* TakeAny(std::vector<T*>& objects) {
        std::swap(objects[Below(objects.size())], objects.back());
        T* taken = objects.back();
        objects.pop_back();
        return taken;
    }

    // The ids are few on purpose of the model: a kind in the default branch has at most 6 * 7 = 42
    // keys and StaticCr only 6, so keys soon recur, and one that was released gets created again
    // later.
    TNQ_LSP_KEY_S AnyKey() {
        const auto id = static_cast<uint16_t>(1 + Below(6));
        switch (const LspKeyType type = Any(kLspTypes)) {
            case LspKeyType::BiStatic: return MakeBiStaticLspKey(id, SlspDirection{1 + Below(2)});
            case LspKeyType::StaticCr: return MakeStaticCrLspKey(id);
            case LspKeyType::Ring: return MakeRingLspKey(id, 1, RingLspType{1 + Below(4)});
            default: return LspKeyOf(type, id, static_cast<uint16_t>(1 + Below(7)));
        }
    }

    // An id that is already in use ends the step, so a null from TryAddTunnel cannot come from a
    // duplicate and has to be a failed allocation.
    void CreateTunnel() {
        const auto id = static_cast<uint16_t>(1 + Below(30));
        if (TNQ_GetTunnelCBByStid(id, ctx)) return;
        if (TNQ_TUNNEL_CB_S* tunnel = TryAddTunnel(id, Any(kTunnelTypes))) {
            tunnels.push_back(tunnel);
        } else {
            // Taking the fault also clears it, so the next failed tunnel again expects exactly
            // one.
            EXPECT_THAT(firstBoard.TakeFaults(), testing::SizeIs(1)) << "a tunnel without memory is asserted";
        }
    }

    void CreateLsp() {
        const NodeRole role = Any(kRoles);  // apart, because compilers differ in the order of arguments
        LspRequest request(AnyKey(), role);
        // A key that is still alive is passed over here; otherwise the creation would be refused
        // as a duplicate and say nothing about memory.
        if (TNQ_GetLspCbByKey(request.stLspKey, ctx)) return;
        if (Below(2) != 0) AskForSideRecords(request);
        TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        // A null is accepted without a check of its own. That no part of a failed LSP stays behind
        // shows later, when counters, index pools and holdings are compared with the vectors.
        if (!lsp) return;
        // The session belongs to the LSP's creation in this model: the FtIds taken are later
        // expected to equal tunnels plus sessions.
        TNQ_ProcSessionCbWhenCreateLsp(*lsp, ctx);
        lsps.push_back(lsp);
    }

    void CreateSegment(TNQ_LSP_CB_S& lsp) {
        const uint32_t ifIndex = 1 + Below(5);
        // SR-TE and SRH LSPs get no segments in this run, and a GMPLS LSP gets them only if its
        // GmplsLspInfo is there.
        if (lsp.Is(TNQ_LSP_TYPE_SRTE) || lsp.Is(TNQ_LSP_TYPE_SRH)) return;
        if (lsp.Is(TNQ_LSP_TYPE_GMPLS) && !lsp.GmplsLspInfo) return;
        if (Below(2) != 0) {
            // The rising serial makes each segment key new, so a creation never meets a duplicate.
            // The label starts out invalid and is set afterwards, which also exercises the move to
            // another label.
            const InSegRequest request = InSegOf(ifIndex, ++serial, TNQ_INVALID_LABEL);
            TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_CreateInSegCb(request, lsp, IndexMode::Fresh, ctx);
            if (!inSeg) return;
            // Three in four get a label from 0 to 59. With so few values several in segments come
            // to share one, which the search by label must cope with; the remaining quarter stays
            // without a label.
            if (Below(4) != 0) TNQ_SetInSegLabel(*inSeg, Below(60), ctx);
            // Counted once per segment and only after its label is final, because whether it adds
            // to LabelCount depends on the label.
            TNQ_CountInSegLabel(*inSeg, ctx);
            inSegs.push_back(inSeg);
        } else if (auto* outSeg = TNQ_CreateOutSegCb(OutSegOf(ifIndex, ++serial), {}, lsp, IndexMode::Fresh, ctx)) {
            // The result may be null when memory fails. The out segment is valid without it, and
            // the index check reads the frr pointer instead of assuming that one was made.
            if (Below(3) == 0) TNQ_CreateFrrOutSegCb(*outSeg, ctx);
            outSegs.push_back(outSeg);
        }
    }

    void ReleaseTunnel() {
        TNQ_TUNNEL_CB_S* tunnel = TakeAny(tunnels);
        TNQ_DeleteTunnelCb(tunnel, ctx);
    }

    void ReleaseLsp() {
        TNQ_LSP_CB_S* lsp = TakeAny(lsps);
        // Read before the release, since the block may no longer exist after it.
        const bool empty = lsp->P2mpInSegCbCount + lsp->P2mpOutSegCbCount == 0;
        // The release must succeed exactly when no segment hangs on the LSP. A refused LSP is
        // still alive and goes back into the vector.
        ASSERT_EQ(TNQ_ReleaseXC(*lsp, ctx), empty);
        if (!empty) lsps.push_back(lsp);
    }

    // Creation outweighs release, so the store fills up: 3 draws in 10 try to make a segment,
    // split evenly between the two kinds, which is about 15% for in segments against 10% for their
    // release. LSPs are created by 2 draws and released by 1.
    void Step() {
        switch (Below(10)) {
            case 0: return CreateTunnel();
            case 1: return tunnels.empty() ? void() : ReleaseTunnel();
            case 2:
            case 3: return CreateLsp();
            case 4: return lsps.empty() ? void() : ReleaseLsp();
            case 5: return inSegs.empty() ? void() : TNQ_ReleaseInSeg(*TakeAny(inSegs), ctx);
            case 6: return outSegs.empty() ? void() : TNQ_ReleaseOutSeg(*TakeAny(outSegs), ctx);
            default: return lsps.empty() ? void() : CreateSegment(*Any(lsps));
        }
    }

    // Looks up each live block through all the indexes that should lead to it and expects the very
    // same pointer, so an entry left stale or lost by some earlier step shows up here.
    void ExpectAllFound() {
        for (TNQ_TUNNEL_CB_S* tunnel : tunnels) {
            ASSERT_EQ(TNQ_FindTunnelCb(tunnel->TunnelKey, ctx), tunnel);
            ASSERT_EQ(TNQ_GetTunnelCBByFtid(tunnel->FTunnelId, ctx), tunnel);
            ASSERT_EQ(TNQ_GetTunnelCBByStid(tunnel->StId, ctx), tunnel);
        }
        for (TNQ_LSP_CB_S* lsp : lsps) {
            ASSERT_EQ(TNQ_GetLspCbByKey(lsp->key, ctx), lsp);
            ASSERT_EQ(TNQ_GetLspCbByXcIndex(lsp->LspXcIndex, ctx), lsp);
            // Zero means that the LSP has no index for a backup label, so there is nothing to look
            // up.
            if (lsp->BackupLabelLspXcIndex == 0) continue;
            ASSERT_EQ(TNQ_FindLspBaseSubXcIndex(lsp->BackupLabelLspXcIndex, ctx), lsp);
        }
        // Where in segments share a label, the search by label must return the one with the lowest
        // index. This map works out that index independently of the store.
        std::map<uint32_t, uint32_t> lowestIndexOfLabel;
        for (TNQ_IN_SEGMENT_CB_S* inSeg : inSegs) {
            ASSERT_EQ(TNQ_FindInSegCbByKey(*inSeg->lsp, inSeg->key), inSeg);
            ASSERT_EQ(TNQ_FindInSegCbByIndex(inSeg->InSegIndex, ctx), inSeg);
            // A new label starts at UINT32_MAX so that the first segment always lowers it: indexes
            // 7 and then 3 under label 20 take the value from UINT32_MAX to 7 to 3.
            uint32_t& lowest = lowestIndexOfLabel.try_emplace(inSeg->key.InLabel, UINT32_MAX).first->second;
            lowest = std::min(lowest, inSeg->InSegIndex);
        }
        // Segments without a label were gathered under the invalid value, which is no label to
        // search for.
        lowestIndexOfLabel.erase(TNQ_INVALID_LABEL);
        for (auto [label, index] : lowestIndexOfLabel)
            ASSERT_EQ(Made(TNQ_FindInSegCbByLabel(label, ctx)).InSegIndex, index);
        for (TNQ_OUT_SEGMENT_CB_S* outSeg : outSegs) {
            ASSERT_EQ(TNQ_FindOutSegCbByKey(*outSeg->lsp, outSeg->key), outSeg);
            ASSERT_EQ(TNQ_FindOutSegCbByIndex(outSeg->OutSegIndex, ctx), outSeg);
        }
    }

    void ExpectCountsMatch() {
        const auto count = [](const auto& objects, auto matches) {
            return static_cast<uint32_t>(std::ranges::count_if(objects, matches));
        };
        const auto ofKind = [&](LspTypeBit bit) { return count(lsps, [=](auto* lsp) { return lsp->Is(bit); }); };
        const auto inRole = [&](NodeRole role) { return count(lsps, [=](auto* lsp) { return lsp->LsrRole == role; }); };
        // GMPLS segments stay out of the segment counters, yet they do hold indexes, so the pool
        // checks below use the full vectors.
        const auto notGmpls = [](auto* segment) { return !segment->lsp->Is(TNQ_LSP_TYPE_GMPLS); };
        const ObjectCounters& c = ctx.counts;
        // IPv6 tunnels are not in the counters. Nothing in the run brings a tunnel up, hence all
        // that are counted must be down.
        EXPECT_EQ(c.TunnelCount, count(tunnels, [](auto* tunnel) { return !tunnel->TunnelKey.IsIpv6(); }));
        EXPECT_EQ(c.DownTunnelCount, c.TunnelCount);
        EXPECT_EQ(c.P2pLspCount, ofKind(TNQ_LSP_TYPE_P2P));
        EXPECT_EQ(c.P2mpLspCount, ofKind(TNQ_LSP_TYPE_P2MP));
        EXPECT_EQ(c.GmplsLspCount, ofKind(TNQ_LSP_TYPE_GMPLS));
        EXPECT_EQ(c.LspCount, c.P2pLspCount + c.P2mpLspCount);
        EXPECT_EQ(c.IngressLspCount, inRole(NodeRole::Ingress));
        EXPECT_EQ(c.TransitLspCount, inRole(NodeRole::Transit));
        EXPECT_EQ(c.EgressLspCount, inRole(NodeRole::Egress));
        EXPECT_EQ(c.BudLspCount, inRole(NodeRole::Bud));
        EXPECT_EQ(c.InSegmentCount, count(inSegs, notGmpls));
        EXPECT_EQ(c.OutSegmentCount, count(outSegs, notGmpls));
        // Labels 0 to 15 are the reserved range of MPLS and do not count: of the labels 12, 16 and
        // invalid only 16 does.
        EXPECT_EQ(c.LabelCount,
                  count(inSegs, [](auto* in) { return in->key.InLabel > 15 && IsGiven(in->key.InLabel); }));

        EXPECT_EQ(Taken(IndexType::LspXc), lsps.size() + ctx.lsps.backupLabels.Size());
        EXPECT_EQ(Taken(IndexType::InSeg), inSegs.size());
        // An FRR segment takes an index of its own, so three out segments of which one has an FRR
        // segment hold four.
        EXPECT_EQ(Taken(IndexType::OutSeg), outSegs.size() + count(outSegs, [](auto* out) { return out->frr; }));
        EXPECT_EQ(Taken(IndexType::FtId), tunnels.size() + ctx.lsps.sessions.Size());
    }

    void Run(uint32_t seed, bool withFailures) {
        random.seed(seed);
        const auto start = Holdings();
        // An ASSERT leaves only the helper it stands in, so the loop asks for failures itself and
        // stops at the first one.
        for (int step = 1; step <= 6000 && !HasFailure(); ++step) {
            // One step in five has its first, second or third allocation fail. A step that
            // allocates less never reaches it, so the failure is cancelled afterwards and cannot
            // strike a later step.
            if (withFailures && Below(5) == 0) memory.FailAllocation(1 + Below(3));
            Step();
            memory.CancelFailure();
            // The full comparison runs at steps 200, 400 and so on to 6000, 30 times in a run.
            if (step % 200 != 0) continue;
            ExpectAllFound();
            ExpectCountsMatch();
        }
        // Creators return quietly on null, so a store that refused nearly everything would pass
        // the checks above; this demands that enough was really alive.
        EXPECT_GT(std::min({lsps.size(), inSegs.size(), outSegs.size()}), 50U);

        while (!inSegs.empty()) TNQ_ReleaseInSeg(*TakeAny(inSegs), ctx);
        while (!outSegs.empty()) TNQ_ReleaseOutSeg(*TakeAny(outSegs), ctx);
        while (!lsps.empty()) ReleaseLsp();
        while (!tunnels.empty()) ReleaseTunnel();
        // The segments had to go first: an LSP that still has one is refused and put back, and the
        // loop over the LSPs would not end.
        EXPECT_EQ(Holdings(), start);
    }

    // Makes each allocation of `create` fail in turn. It either gives nothing and leaves nothing, or gives
    // a block that is released without a trace.
    template <class Create, class Release>
    void FailEachAllocation(Create create, Release release) {
        const auto before = Holdings();
        // Ends at the first n that the creation does not reach. With three allocations, n = 1, 2
        // and 3 fail, and at n = 4 the failure is still pending, so the loop returns after a
        // complete creation has been released and checked too.
        for (uint64_t n = 1;; ++n) {
            memory.FailAllocation(n);
            auto* block = create();
            // Must be read before the cancel, which would wipe out the difference between a
            // failure that struck and one that was never reached.
            const bool failed = !memory.FailurePending();
            memory.CancelFailure();
            // Without its first allocation no block can exist. Later ones may be for side records
            // that a block can do without, so there either outcome is allowed.
            if (n == 1) {
                EXPECT_EQ(block, nullptr);
            }
            if (block) release(*block);
            ASSERT_EQ(Holdings(), before) << "allocation " << n;
            if (!failed) return;
        }
    }

    zok::Memory& memory = firstBoard.Platform().memory;
    std::mt19937 random;
    // Not reset between the runs of a test, so segment keys stay distinct across seeds as well.
    uint32_t serial = 0;
    std::vector<TNQ_TUNNEL_CB_S*> tunnels;
    std::vector<TNQ_LSP_CB_S*> lsps;
    std::vector<TNQ_IN_SEGMENT_CB_S*> inSegs;
    std::vector<TNQ_OUT_SEGMENT_CB_S*> outSegs;
};

TEST_F(StoreChurnTest, EverythingIsFoundAndCountedAndNothingStaysBehind) {
    // Both seeds run in one fixture, so the second run works on the store that the first one
    // drained.
    for (uint32_t seed : {1, 2}) Run(seed, false);
}

TEST_F(StoreChurnTest, TheSameHoldsWhileAllocationsFail) {
    for (uint32_t seed : {3, 4}) Run(seed, true);
}

TEST_F(StoreChurnTest, NoFailedAllocationLeavesAnythingBehind) {
    const auto releaseLsp = [&](TNQ_LSP_CB_S& lsp) { EXPECT_TRUE(TNQ_ReleaseXC(lsp, ctx)); };
    for (const TNQ_LSP_KEY_S& key :
         {P2pKeyOf(1), LspKeyOf(LspKeyType::P2mp, 1), LspKeyOf(LspKeyType::Gmpls, 1), MakeStaticCrLspKey(1)}) {
        LspRequest request(key, NodeRole::Egress);
        AskForSideRecords(request);
        FailEachAllocation([&] { return TNQ_CreateLspCb(request, IndexMode::Fresh, ctx); }, releaseLsp);
    }

    // These two stay alive as parents for the attempts that follow, and are therefore part of the
    // holdings that each attempt has to return to.
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 1));
    FailEachAllocation([&] { return TNQ_CreateInSegCb(InSegOf(1, 1, 20), lsp, IndexMode::Fresh, ctx); },
                       [&](auto& inSeg) { TNQ_ReleaseInSeg(inSeg, ctx); });
    FailEachAllocation([&] { return TNQ_CreateOutSegCb(OutSegOf(1, 20), {}, lsp, IndexMode::Fresh, ctx); },
                       [&](auto& outSeg) { TNQ_ReleaseOutSeg(outSeg, ctx); });
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 1);
    FailEachAllocation([&] { return TNQ_CreateFrrOutSegCb(outSeg, ctx); },
                       [&](auto&) { TNQ_ReleaseFrrOutSeg(outSeg.frr, ctx); });
    FailEachAllocation([&] { return TNQ_CreateSessionCbByLspKey(lsp.key, ctx); },
                       [&](auto&) { TNQ_DeleteSessionCbByLspKey(lsp.key, ctx); });
    FailEachAllocation([&] { return TNQ_CreateSrTeStickLabelCb({}, IndexMode::Fresh, ctx); },
                       [&](auto& stick) { TNQ_DeleteLocalResSrTeStickLabel(stick, ctx); });
}

TEST_F(StoreChurnTest, AnExhaustedPoolLeavesOnlyItsRecordsBehind) {
    // Without the switch the failures would not reach the health records that are examined at the
    // end.
    ctx.config.ucTavuAppSwitch = HealthSwitch::On;
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 1));
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 1);
    for (IndexType type : {IndexType::LspXc, IndexType::InSeg, IndexType::OutSeg, IndexType::FtId}) {
        const ZOBAN_POOL_ID pool = TNQ_GetSpecialPoolID(pools.auiSelfPoolId, type);
        // Draws until the pool refuses and drops the indexes, since nothing gives them back in
        // this test.
        for (uint32_t index; ZOBAN_AllocOneResID(pool, index) == ZOBAN_RES_ALLOCATED;) continue;
    }
    // Taken after the draining, so that the drained indexes belong to the starting state.
    const auto before = Holdings();

    EXPECT_EQ(TNQ_CreateLspCb(LspRequest(P2pKeyOf(1), NodeRole::Transit), IndexMode::Fresh, ctx), nullptr);
    EXPECT_EQ(TNQ_CreateSrTeStickLabelCb(LspRequest(P2pKeyOf(1), NodeRole::Ingress), IndexMode::Fresh, ctx), nullptr);
    EXPECT_EQ(TNQ_CreateInSegCb(InSegOf(1, 1, 20), lsp, IndexMode::Fresh, ctx), nullptr);
    EXPECT_EQ(TNQ_CreateOutSegCb(OutSegOf(2, 20), {}, lsp, IndexMode::Fresh, ctx), nullptr);
    EXPECT_EQ(TNQ_CreateFrrOutSegCb(outSeg, ctx), nullptr);
    EXPECT_EQ(TNQ_CreateSessionCbByLspKey(lsp.key, ctx), nullptr);
    EXPECT_EQ(TryAddTunnel(1), nullptr);
    EXPECT_EQ(Holdings(), before);

    // Seven creations failed but only four events may stand in the log, one for each code:
    // repeated failures of one kind do not add another.
    EXPECT_EQ(ctx.diag.eventLog.events.Size(), 4U);
    using enum HealthCode;
    for (HealthCode code : {AllocXcIndexFail, AllocInSegIndexFail, AllocOutSegIndexFail, AllocFtIdFail}) {
        EXPECT_NE(ctx.diag.health.Find(code), nullptr) << Raw(code);
    }
}

}  // namespace
