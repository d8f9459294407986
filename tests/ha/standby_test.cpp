// What a standby holds after the master's messages, and what it makes of messages that no master would send.
#include "ha/standby.h"

#include "ha/active_smoothing.h"
#include "ha/backup_send.h"
#include "ha/feature_backup.h"
#include "ha/master.h"
#include "store/in_segment.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

using namespace sim;

// Brings up a master with its standby and feeds the standby in three ways: by the master's own
// traffic over the bus, by composed messages handed to Deliver, and by direct calls of the slave's
// handler. The last two can plant objects that the master lacks.
class StandbyStoreTest : public WorkingRouterTest {
protected:
    StandbyStoreTest() {
        // The observer is in place before the standby starts, so that the messages of its start
        // are recorded too. It sees both directions, which is why Last tells requests from
        // answers.
        bus.observers.push_back([this](const Envelope& message) {
            if (message.interface == Interface::Tnqhai) seen.push_back(message);
        });
        StartStandby();
        Advance(1s);
    }

    TNQ_LOCAL_S& master() { return ContextOf(Master()); }
    TNQ_LOCAL_S& standby() { return ContextOf(Standby()); }

    // The scope makes the board's platform the current one for as long as the action runs. The
    // return type is plain `auto`, which drops references, so an action that hands out an object
    // has to return a pointer, as in MasterStickLabel.
    template <class Action>
    auto On(ControlBoard& board, Action action) {
        const zok::Board::Scope scope(board.Platform());
        return action(ContextOf(board));
    }

    // Sends the request without letting time pass, so that a case can step through the exchange
    // itself. Verify is the form that also waits a second for it to finish.
    void AskToVerify() {
        On(Master(), [](TNQ_LOCAL_S& ctx) { TNQ_SendHaiVerifyReqMsg(ctx.peers.partner, ctx); });
    }

    void Verify() {
        AskToVerify();
        Advance(1s);
    }

    // A message of the master's with these TLVs, under the number that the standby expects.
    Envelope ToStandby(TNQHAI_MSG_TYPE_E type, Bytes tlvs) {
        uint32_t number = 0;
        // Batch updates are numbered in a space of their own, and the other types sent through
        // here share the second one. A number from the wrong space would get the message turned
        // down before its TLVs are read.
        const uint16_t space = type == MSG_TNQHAI_BATCH_UPDATE ? 0x3304 : 0x3302;
        QWIXT_GetCurrSN(standby().peers.partner.channel, space, number);
        return {Master().id, Standby().id, Interface::Tnqhai, Message(type, number, tlvs)};
    }

    // The length in the header includes the 12 bytes of the header itself: one TLV with 4 bytes of
    // type and length and 4 of value gives 20.
    static Payload Message(TNQHAI_MSG_TYPE_E type, uint32_t number, Bytes tlvs, uint8_t flags = 0) {
        return Compose([&](TlvWriter& out) {
            out.Add(TNQHAI_MSG_HEADER_S{static_cast<uint16_t>(12 + tlvs.size()), flags, type, number, 0});
            out.AddBytes(tlvs);
        });
    }

    Result Update(Bytes tlvs) { return Standby().Deliver(ToStandby(MSG_TNQHAI_REAL_UPDATE, tlvs)); }

    // The backup of a tunnel that the master does not have.
    Payload TunnelTlv(uint32_t n, uint32_t ftId, uint32_t stId) {
        // The tunnel is a local object that goes through the master's encoder but into none of its
        // tables. The standby therefore ends up with a tunnel that no later batch confirms.
        TNQ_TUNNEL_CB_S tunnel{};
        tunnel.TunnelKey = P2pTunnel(n).key;
        tunnel.TnnlType = TNQ_TNNL_TYPE_P2P;
        tunnel.FTunnelId = ftId;
        tunnel.StId = stId;
        return Compose([&](TlvWriter& out) {
            On(Master(), [&](TNQ_LOCAL_S& ctx) { TNQ_EncodeHaiUpdTnnlInfo(tunnel, out, ctx); });
        });
    }

    // Likewise of an egress LSP, whose in-segment has the LSP's index.
    Result ApplyEgress(uint32_t n, uint32_t index, uint32_t label) {
        return On(Standby(), [&](TNQ_LOCAL_S& ctx) {
            // The same index serves as XC index and as in-segment index, so a lookup by either
            // leads to the LSP planted here.
            TNQ_COMMON_LSP_MSG_S backup = Record(Egress(n).key, index, NodeRole::Egress);
            auto* entry = TNQ_New<InSegBackup>(MemClass::Scratch, ctx);
            entry->seg = {.uiInIfIndex = 7, .stPrevHopAddr = 9, .uiInLabel = label, .InSegIndex = index};
            backup.inSegments.Insert(*entry);
            const Result result = TNQ_SlaveProcRBUpdLsp(backup, ctx);
            // The in-segment entry is scratch memory linked into the backup. It is given back
            // after the handler has read it, and whether or not the handler succeeded.
            TNQ_SlaveReleaseTempLsp(backup);
            return result;
        });
    }

    // Fields that are not named here are zero. Callers that need another kind of LSP set or extend
    // usLspKind afterwards.
    static TNQ_COMMON_LSP_MSG_S Record(const TNQ_LSP_KEY_S& key, uint32_t xcIndex, NodeRole role) {
        return {.usLspKind = TNQ_LSP_TYPE_P2P, .ucLsrRole = role, .stLspKey = key, .LspXcIndex = xcIndex};
    }

    // Searches from the newest message back. The reference points into `seen`, so it lasts until
    // the next message is recorded or the vector is cleared; callers that let time pass must copy
    // first.
    const Envelope& Last(TNQHAI_MSG_TYPE_E type, bool answer = false) const {
        for (auto at = seen.rbegin(); at != seen.rend(); ++at) {
            if (at->Type() == type && at->IsAnswer() == answer) return *at;
        }
        // Throwing ends the case at once, so no caller goes on with a message that does not exist.
        throw std::runtime_error("no such message was sent");
    }

    std::vector<Envelope> seen;
};

// Joins TLVs into the body of one message, in the order in which they are written.
Payload operator+(Payload a, const Payload& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(StandbyStoreTest, CountsAsTheMasterDoes) {
    // The position in the array is what names a counter in the expectations below: tunnels,
    // tunnels up, LSPs, then ingress, transit and egress LSPs, labels, in-segments, out-segments
    // and P2P egress LSPs.
    const auto counts = [](const TNQ_LOCAL_S& ctx) {
        const ObjectCounters& c = ctx.counts;
        return std::array{c.TunnelCount,     c.UpTunnelCount,           c.LspCount,   c.IngressLspCount,
                          c.TransitLspCount, c.EgressLspCount,          c.LabelCount, c.InSegmentCount,
                          c.OutSegmentCount, ctx.lsps.p2pEgressLspCount};
    };
    const Tunnel tunnel = tem.Add(P2pTunnel());
    const std::array lsps{rsvp.Connect(Ingress()), rsvp.Connect(Transit()), rsvp.Connect(Egress())};
    tem.Update(tunnel.Up());
    Settle();
    // The ingress LSP has an out-segment, the egress LSP an in-segment and the transit LSP both,
    // which makes two of each, and two labels with the in-segments. The literal is needed because
    // comparing the boards alone would pass if both miscounted alike.
    EXPECT_EQ(counts(standby()), (std::array<uint32_t, 10>{1, 1, 3, 1, 1, 1, 2, 2, 2, 1}));
    EXPECT_EQ(counts(standby()), counts(master()));

    tem.Delete(tunnel);
    rsvp.Release(lsps);
    Settle();
    EXPECT_EQ(counts(standby()), (std::array<uint32_t, 10>{}));
    // Nothing that was released is still held back at the master for the standby's answer.
    EXPECT_EQ(master().ha.staledBlockNum, 0U);
}

TEST_F(StandbyStoreTest, TheNewcomerWinsAClashOfNameIndexFtIdOrLabel) {
    // Looks the tunnel up anew at each call, since an update may remove the one found before.
    const auto tunnel = [&](uint32_t n) { return TNQ_FindTunnelCb(P2pTunnel(n).key, standby()); };
    // Tunnels 1 and 3 both claim StId 101. Tunnel 3 comes last and gets it, and tunnel 1 stays
    // with its StId set to 0.
    ASSERT_EQ(Update(TunnelTlv(1, 11, 101) + TunnelTlv(2, 12, 102) + TunnelTlv(3, 13, 101)), TNQ_OK);
    EXPECT_EQ(tunnel(1)->StId, 0U);
    // Tunnel 1 now takes 102 from tunnel 2, which survives without an StId just as tunnel 1 did.
    Update(TunnelTlv(1, 11, 102));
    EXPECT_EQ(TNQ_GetTunnelCBByStid(102, standby()), tunnel(1));
    EXPECT_EQ(tunnel(2)->StId, 0U);
    // FTunnelId 13 belongs to tunnel 3. Losing this id costs the loser its whole record, where
    // losing an StId only cleared the field. The id 11 that tunnel 1 gave up must no longer lead
    // anywhere.
    Update(TunnelTlv(1, 13, 102));
    EXPECT_EQ(TNQ_GetTunnelCBByFtid(13, standby()), tunnel(1));
    EXPECT_EQ(tunnel(3), nullptr);
    EXPECT_EQ(TNQ_GetTunnelCBByFtid(11, standby()), nullptr);

    EXPECT_EQ(ApplyEgress(1, 21, 5000), TNQ_OK);
    // The label is the same but the index is not, so the in-segment under 21 goes and one label is
    // left in the count.
    EXPECT_EQ(ApplyEgress(2, 22, 5000), TNQ_OK);
    EXPECT_EQ(TNQ_FindInSegCbByIndex(21, standby()), nullptr);
    EXPECT_EQ(standby().counts.LabelCount, 1U);

    // A special label is nobody's own, but an index is the master's newest object's: the LSP that held it goes.
    EXPECT_EQ(ApplyEgress(3, 23, 3), TNQ_OK);
    EXPECT_EQ(ApplyEgress(4, 24, 3), TNQ_OK);
    EXPECT_EQ(ApplyEgress(5, 24, 5001), TNQ_OK);
    EXPECT_EQ(TNQ_GetLspCbByKey(Egress(4).key, standby()), nullptr);
    EXPECT_EQ(TNQ_FindInSegCbByIndex(24, standby())->key.InLabel, 5001U);
    // Indexes 22, 23 and 24 remain: 21 went with the clash over label 5000, and 24 passed from LSP
    // 4 to LSP 5.
    EXPECT_EQ(standby().lsps.inSegsByIndex.Size(), 3U);
}

TEST_F(StandbyStoreTest, AnLspThatWasMadeAgainGetsItsNewIndexes) {
    ASSERT_EQ(ApplyEgress(1, 21, 5000), TNQ_OK);
    // The key is the same while index and label are new. The new segment has to replace the old
    // one: an LSP with both would show two in-segments here, and a second count of the same LSP
    // would show below.
    ASSERT_EQ(ApplyEgress(1, 22, 5001), TNQ_OK);
    const TNQ_LSP_CB_S& lsp = *TNQ_GetLspCbByKey(Egress(1).key, standby());
    EXPECT_EQ(lsp.LspXcIndex, 22U);
    EXPECT_EQ(lsp.inSegs.Size(), 1U);
    EXPECT_EQ(standby().lsps.p2pEgressLspCount, 1U);
}

TEST_F(StandbyStoreTest, AChangedBandwidthIsApplied) {
    const Lsp lsp = rsvp.Connect(Transit());
    // Writes into the master's record without sending an update, so the batch that the
    // verification starts is what has to carry the new value over.
    On(Master(), [&](TNQ_LOCAL_S& ctx) { TNQ_GetLspCbByKey(lsp.key, ctx)->bandwidth.auiBwStart[0] = 4321; });
    Verify();
    EXPECT_EQ(TNQ_GetLspCbByKey(lsp.key, standby())->bandwidth.auiBwStart[0], 4321U);
}

TEST_F(StandbyStoreTest, ALabelStackIsReplacedAndAgesAtOnce) {
    const TNQ_LSP_KEY_S key = Ingress().key;
    const auto apply = [&](uint8_t labels) {
        TNQ_COMMON_LSP_MSG_S backup = Record(key, 31, NodeRole::Ingress);
        // Adds the SR-TE bit to the P2P kind that Record has set instead of replacing it.
        backup.usLspKind |= TNQ_LSP_TYPE_SRTE;
        backup.uiPresentFlags = TNQ_TLV_FLAG_LABEL_STACK;
        // The array holds the same two labels at every call and ucLabelNum decides how many of
        // them count: with 1 the stack ends at 16001, with 2 it ends at {16002, 2}.
        backup.stSrTeLabelStack = {.ucLabelNum = labels, .stackIndex = 41, .labels = {{{16001, 1}, {16002, 2}}}};
        return On(Standby(), [&](TNQ_LOCAL_S& ctx) { return TNQ_SlaveProcRBUpdLsp(backup, ctx); });
    };
    // The count exceeds what a stack can hold. The whole backup fails, and no LSP without a stack
    // may be left behind.
    EXPECT_EQ(apply(12), TNQ_ERR_FAILED);
    EXPECT_EQ(TNQ_GetLspCbByKey(key, standby()), nullptr);

    ASSERT_EQ(apply(1), TNQ_OK);
    // The replacement comes under stack index 41 again, so the old stack must not stand in the way
    // of its own index.
    ASSERT_EQ(apply(2), TNQ_OK);
    const TNQ_LSP_CB_S& lsp = *TNQ_GetLspCbByKey(key, standby());
    EXPECT_EQ(lsp.LspState, TNQ_LSP_UP);
    EXPECT_EQ(lsp.SrteLabeStack->Labels().back(), (SrTeLabel{16002, 2}));

    // One verification is enough to remove this LSP, whereas an LSP without a label stack is first
    // marked and goes with the second batch, as the next case shows.
    Verify();
    EXPECT_EQ(TNQ_GetLspCbByKey(key, standby()), nullptr);
}

TEST_F(StandbyStoreTest, WhatTwoBatchesLackGoes) {
    constexpr uint32_t kStale = 700;  // more than a slice
    tem.Add(P2pTunnel(5000));
    rsvp.Connect(Transit());
    // A failed ASSERT in here ends this call of the lambda and not the case, so planting goes on
    // with the next number.
    const auto plant = [&](uint32_t n) {
        ASSERT_EQ(Update(TunnelTlv(n, 1000 + n, 1000 + n)), TNQ_OK);
        ASSERT_EQ(ApplyEgress(n, 1000 + n, 1000 + n), TNQ_OK);
    };
    for (uint32_t n = 1; n <= kStale; ++n) plant(n);
    // The standby takes an interface that it lacks from a backup only where a TE link is configured.
    config.Store(cfgi::TeLinkRecord{.ifIndex = 0x42, .mainIfIndex = 0x42, .mplsTeEnable = 1});
    // The value 0x42 is the index of the link stored just above.
    ASSERT_EQ(Update(Hex("001f 0004 00000042")), TNQ_OK);

    Verify();
    // The first batch that lacks the planted objects only marks them, so all 700 are still there
    // beside the master's own tunnel and LSP.
    EXPECT_EQ(standby().tunnels.byKey.Size(), kStale + 1);
    EXPECT_EQ(standby().lsps.byKey.Size(), kStale + 1);

    // A backup in between clears the mark.
    plant(7);
    Verify();
    // Number 7 was planted again between the batches and now has one missed batch behind it
    // instead of two. It stays with the master's own object, which makes 2, and the other 699 have
    // aged out.
    EXPECT_EQ(standby().tunnels.byKey.Size(), 2U);
    EXPECT_EQ(standby().lsps.byKey.Size(), 2U);
    // The interface was in neither batch, yet it does not age with the tunnels and LSPs.
    EXPECT_NE(standby().lsps.interfaces.Find(0x42), nullptr);
    EXPECT_EQ(standby().counts.NsrTunnelAgingCount, kStale - 1);
    EXPECT_EQ(standby().peers.partner.ucProcState, SmoothReason::None);
}

TEST_F(StandbyStoreTest, AGapThatCrossesARefusedVerificationIsStillMended) {
    // Puts the standby in the state in which it turns a verification down, without having to bring
    // about a real aging.
    standby().peers.partner.ucProcState = SmoothReason::Aging;
    const Link toMaster{.to = Master().id, .interface = Interface::Tnqhai};
    // What the standby says is held, so the master sends its request before it hears of the gap.
    bus.Hold(toMaster);
    bus.Drop({.to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE});
    rsvp.Connect(Egress(1));
    rsvp.Connect(Egress(2));
    AskToVerify();
    Settle();
    // Neither LSP has arrived: the first update was lost, and the one after it may not be applied
    // across the gap.
    ASSERT_EQ(standby().lsps.byKey.Size(), 0U);

    // The held messages now reach the master together. It has to send both LSPs again and return
    // to real-time backup, although its verification was refused.
    bus.Resume(toMaster);
    Settle();
    EXPECT_EQ(standby().lsps.byKey.Size(), 2U);
    EXPECT_EQ(master().ha.HaState, HaState::RealTime);
}

// Each change is told as "from" and "to", run together, before the names of the boards.
TEST_F(StandbyStoreTest, EveryChangeOfItsSmoothStateIsRecorded) {
    const auto changes = [&] {
        // This local list of texts hides the fixture's `seen`, which holds messages.
        std::vector<std::string> seen;
        for (const zok::LogRecord& record : Standby().Reports().diagnostics) {
            // The text is cut where the board names begin. A record without that marker is
            // skipped, even if its log id fits.
            const size_t end = record.text.find("SLAVE_TNQ");
            if (record.logId == TNQ_DIAG_SMOOTH_STATE && end != std::string::npos) {
                seen.push_back(record.text.substr(0, end));
            }
        }
        return seen;
    };
    // Changes recorded while the standby started are counted here and left out of the comparison
    // at the end.
    const size_t before = changes().size();

    // The answer to its report of a gap ends its aging, and the verification that follows is accepted.
    standby().peers.partner.ucProcState = SmoothReason::Aging;
    bus.Drop({.to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE});
    rsvp.Connect(Egress(1));
    rsvp.Connect(Egress(2));
    Advance(10s);
    ASSERT_EQ(standby().lsps.byKey.Size(), 2U);
    ASSERT_EQ(standby().peers.partner.ucProcState, SmoothReason::None);

    const std::vector<std::string> seen = changes();
    // Read the first entry as AGING_DOING to NORMAL and the second as NORMAL to VERIFY_DOING.
    // ElementsAre also checks the order and that there are no further changes.
    EXPECT_THAT(std::vector(seen.begin() + static_cast<ptrdiff_t>(before), seen.end()),
                testing::ElementsAre("AGING_DOINGNORMAL", "NORMALVERIFY_DOING", "NORMALVERIFY_DOING",
                                     "VERIFY_DOINGAGING_DOING", "AGING_DOINGNORMAL"));
}

TEST_F(StandbyStoreTest, AStandbyThatGoesEndsTheWaitOfASidStackAndTheBatchsTimeLimit) {
    LoseStandby();
    // The new standby gets none of its messages, so the batch cannot finish and its time limit is
    // still running when the standby goes.
    bus.Hold(Standby());
    haAgent.NewBackup(Master(), Standby());
    ASSERT_NE(master().timers.healthBatchBackup, 0U);
    On(Master(), [](TNQ_LOCAL_S& ctx) {
        // Two LSPs with SID stacks are made alike, but only the first is released. The second
        // shows that a standby's going does not remove an LSP that nobody asked to release.
        for (uint16_t lspId : {1, 2}) {
            TNQ_COMMON_LSP_MSG_S request = Record(MakeIpv6LspKey(LspKeyType::Srh, 1, lspId, {}), 0, NodeRole::Ingress);
            request.usLspKind = TNQ_LSP_TYPE_SRH;
            TNQ_LSP_CB_S& lsp = *TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
            lsp.Ipv6SIDLsp = TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx);
            lsp.Ipv6SIDLsp->lsp = &lsp;
            lsp.Ipv6SIDLsp->Flag = TNQ_STACK_OF_LSP;
            TNQ_AllocOutsegIndex(lsp.Ipv6SIDLsp->SIDStackIndex, IndexMode::Fresh, ctx);
            if (lspId == 1) TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_REL_LSP, ctx);
        }
    });

    // No answer can come any more, so the master has to finish the release of LSP 1 by itself and
    // stop the timer of the batch.
    haAgent.BackupGone(Master());
    Advance(1s);
    ASSERT_EQ(master().lsps.ipv6ByKey.Size(), 1U);
    EXPECT_EQ(master().lsps.ipv6ByKey.First()->key.lspId, 2);
    EXPECT_EQ(master().timers.healthBatchBackup, 0U);
}

TEST_F(StandbyStoreTest, ALabelStackCountsAsStaleUntilTheStandbyAnswersOrGoes) {
    // The pass with an answer comes first, because the other one ends with the standby gone.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        // Holding the standby's messages keeps the release unanswered, so that the stale count can
        // be seen at 1 before either ending.
        bus.Hold(Standby());
        On(Master(), [](TNQ_LOCAL_S& ctx) {
            TNQ_COMMON_LSP_MSG_S request = Record(Ingress().key, 0, NodeRole::Ingress);
            request.usLspKind |= TNQ_LSP_TYPE_SRTE;
            // The LSP is made in the master's store directly, with no RSVP client behind it, so
            // the release sent below is the one thing that can remove it.
            TNQ_LSP_CB_S& lsp = *TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
            TNQ_AttachSrTeLspStack(lsp, *TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx), ctx);
            lsp.SrteLabeStack->lsp = &lsp;
            lsp.SrteLabeStack->Flag = TNQ_STACK_OF_LSP;
            lsp.SrteLabeStack->LabelNum = 1;
            TNQ_AllocOutsegIndex(lsp.SrteLabeStack->LabelStackIndex, IndexMode::Fresh, ctx);
            TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_REL_LSP, ctx);
        });
        Settle();
        EXPECT_EQ(master().ha.staledBlockNum, 1U);

        if (answers) {
            bus.Resume(Standby());
        } else {
            haAgent.BackupGone(Master());
        }
        Advance(1s);
        EXPECT_EQ(master().ha.staledBlockNum, 0U);
        // An ASSERT, since an LSP left over would meet the next pass, which creates one with the
        // same key.
        ASSERT_EQ(master().lsps.byKey.Size(), 0U);
    }
}

TEST_F(StandbyStoreTest, AGapRestartsTheBatchHoweverFarThatHasCome) {
    // With 2000 LSPs the batch takes many steps, which lets the loop below stop in the middle of
    // it.
    rsvp.AskToConnect(Many(Egress, 2000, 1));
    Settle();
    for (HaState state : {HaState::StartSent, HaState::BatchRunning, HaState::EndSent}) {
        SCOPED_TRACE(Raw(state));
        AskToVerify();
        while (master().ha.HaState != state) ASSERT_TRUE(bus.Step());
        const uint32_t batch = master().ha.backupVersion;
        // The report is handed to the master directly and not sent over the bus, so it arrives in
        // exactly the state at which the stepping stopped.
        const Payload report = Message(MSG_TNQHAI_NOTIFY_EVENT, 1, Hex("007e 0008 00000002 00000001"));
        EXPECT_EQ(Master().Deliver({Standby().id, Master().id, Interface::Tnqhai, report}), TNQ_OK);
        // A version one higher shows that a new batch has begun, whichever state the old one had
        // reached.
        EXPECT_EQ(master().ha.backupVersion, batch + 1);

        // The new batch has to finish before the next pass, which starts with a verification of
        // its own.
        Advance(10s);
        ASSERT_EQ(master().ha.HaState, HaState::RealTime);
    }
}

TEST_F(StandbyStoreTest, LeavesAreAddedDeletedAndAged) {
    const TNQ_LSP_KEY_S key = MakeLspKey(LspKeyType::P2mp, 1, 1, {5, 6, 6, 0});
    const TNQ_LEAF_KEY_S passing{NodeRole::Transit, 7};
    const TNQ_LEAF_KEY_S local{NodeRole::Egress, 8};
    // The second time, the leaves are there already.
    for (int times = 0; times < 2; ++times) {
        On(Standby(), [&](TNQ_LOCAL_S& ctx) {
            TNQ_COMMON_LSP_MSG_S backup = Record(key, 51, NodeRole::Bud);
            backup.usLspKind = TNQ_LSP_TYPE_P2MP;
            // One transit leaf and one egress leaf together make the LSP a bud.
            for (const TNQ_LEAF_KEY_S& leafKey : {passing, local}) {
                auto* leaf = TNQ_New<TNQ_LEAF_CB_S>(MemClass::Scratch, ctx);
                leaf->key = leafKey;
                backup.stLeafTree.Insert(*leaf);
            }
            // A bud comes in by its in-segment, without which no deletion changes its role.
            auto* entry = TNQ_New<InSegBackup>(MemClass::Scratch, ctx);
            entry->seg = {.uiInIfIndex = 7, .stPrevHopAddr = 9, .uiInLabel = 1000, .InSegIndex = 51};
            entry->ActiveFlag = 1;
            backup.inSegments.Insert(*entry);
            EXPECT_EQ(TNQ_SlaveProcRBUpdLsp(backup, ctx), TNQ_OK);
            TNQ_SlaveReleaseTempLsp(backup);
        });
    }
    const TNQ_LSP_CB_S& lsp = *TNQ_GetLspCbByKey(key, standby());
    // Two after both rounds: a leaf that is already there is neither refused nor added a second
    // time.
    ASSERT_EQ(lsp.leaves.Size(), 2U);

    // The master never had this LSP, so the deletion is encoded from the standby's own copy. The
    // bytes stay usable after that copy has gone.
    const Payload deletion = Compose([&](TlvWriter& out) {
        On(Standby(), [&](TNQ_LOCAL_S& ctx) { TNQ_EncodeHaiDelLspTlvForRB(passing, lsp, out, ctx); });
    });
    EXPECT_EQ(Update(deletion), TNQ_OK);
    // With the transit leaf removed the egress leaf is left, and the role goes from Bud to Egress.
    EXPECT_EQ(lsp.leaves.Size(), 1U);
    EXPECT_EQ(lsp.LsrRole, NodeRole::Egress);

    // The first verification marks the LSP and the second removes it. From then on `lsp` refers to
    // nothing, and what follows uses the store and the encoded bytes.
    Verify();
    ASSERT_EQ(standby().lsps.byKey.Size(), 1U);
    Verify();
    EXPECT_EQ(standby().lsps.byKey.Size(), 0U);
    // The same deletion fails once its LSP is gone.
    EXPECT_EQ(Update(deletion), TNQ_ERR_FAILED);
}

TEST_F(StandbyStoreTest, AReleaseWithoutAnswerTakesTheWholeLsp) {
    rsvp.Release(rsvp.Connect(Transit()));
    Settle();
    // A copy, since `seen` grows and is cleared further down while `oneSegment` still looks into
    // these bytes.
    const Payload message = Last(MSG_TNQHAI_REAL_UPDATE_SYNC).data;
    const Bytes oneSegment = Slice(message, 12, TlvReader(message, 12).Next().value().Size());
    // The same LSP is connected again, so the release taken from the earlier message has something
    // to act on.
    rsvp.Connect(Transit());
    Settle();
    ASSERT_EQ(standby().lsps.byKey.Size(), 1U);

    seen.clear();
    // Update wraps the TLV in an ordinary real-time update, the type that asks for no answer. The
    // TLV is only the first of the release, yet LSP and segments must go together and nothing may
    // be sent back.
    EXPECT_EQ(Update(oneSegment), TNQ_OK);
    Settle();
    EXPECT_EQ(standby().lsps.byKey.Size(), 0U);
    EXPECT_EQ(standby().counts.InSegmentCount + standby().counts.OutSegmentCount, 0U);
    EXPECT_TRUE(seen.empty());
}

// A release by key and indexes that name nothing here, written by hand, is answered as done and
// touches no other LSP.
TEST_F(StandbyStoreTest, AReleaseOfAnLspThatIsNotHereIsAnsweredAsDone) {
    rsvp.Connect(Transit());
    const TNQ_LOCAL_S& ctx = standby();
    ASSERT_EQ(ctx.lsps.byKey.Size(), 1U);
    const std::string key = "000a 0014 03030303 0001 0009 02020202 02020202 00000000";
    // Message is used instead of ToStandby so that the number is the fixed 0x77, which the answer
    // has to repeat. The TLV's 0x28 is 40 bytes: 16 up to and including the two indexes, then 24
    // of key with its own header.
    const Payload release =
        Message(MSG_TNQHAI_REAL_UPDATE_SYNC, 0x77, Hex("0004 0028 00000077 03 02 0000 00000061 00000062" + key));
    EXPECT_EQ(Standby().Deliver({Master().id, Standby().id, Interface::Tnqhai, release}), TNQ_OK);
    Settle();
    // The answer repeats number, indexes and key and adds the result 1. Its length 0x3c is 60: 12
    // bytes of header, 4 of type and length, and 0x2c, or 44, of value.
    EXPECT_EQ(HexText(Last(MSG_TNQHAI_REAL_UPDATE_SYNC, true).data),
              HexText("003c 80 03 00000077 00000000  0005 002c 00000077 00000001 03 000000 00000061 00000062" + key));
    // The transit LSP still has its in-segment and its out-segment.
    EXPECT_EQ(ctx.lsps.byKey.Size(), 1U);
    EXPECT_EQ(ctx.counts.InSegmentCount + ctx.counts.OutSegmentCount, 2U);
}

// The indexes of a release may be taken here by another LSP than the one it names, one that the master let go
// without a word and gave the indexes again: that LSP keeps its segments, and is neither left up without them nor
// released.
TEST_F(StandbyStoreTest, AReleaseTakesNoSegmentOfAnotherLspThanTheOneItNames) {
    rsvp.Connect(Transit());
    const TNQ_LOCAL_S& ctx = standby();
    ASSERT_EQ(ctx.lsps.byKey.Size(), 1U);
    const TNQ_LSP_CB_S& held = *ctx.lsps.byKey.First();
    ASSERT_EQ(held.LspState, TNQ_LSP_UP);
    // Writes a value as eight hexadecimal digits, the form that Hex reads back. The ninth
    // character of the buffer is the terminating zero.
    const auto word = [](uint32_t value) {
        char text[9];
        std::snprintf(text, sizeof(text), "%08x", value);
        return std::string(text);
    };
    // The release carries the out-segment index before the in-segment index. Both are real ones of
    // the held LSP, while the key names an LSP that the standby does not have.
    const std::string indexes = word(held.outSegs.First()->OutSegIndex) + word(held.inSegs.First()->InSegIndex);
    const std::string otherKey = "000a 0014 03030303 0001 0009 02020202 02020202 00000000";
    const Payload release =
        Message(MSG_TNQHAI_REAL_UPDATE_SYNC, 0x77, Hex("0004 0028 00000077 03 02 0000" + indexes + otherKey));
    EXPECT_EQ(Standby().Deliver({Master().id, Standby().id, Interface::Tnqhai, release}), TNQ_OK);
    Settle();
    EXPECT_EQ(HexText(Last(MSG_TNQHAI_REAL_UPDATE_SYNC, true).data),
              HexText("003c 80 03 00000077 00000000  0005 002c 00000077 00000001 03 000000" + indexes + otherKey));
    ASSERT_EQ(ctx.lsps.byKey.Size(), 1U);
    EXPECT_EQ(ctx.counts.InSegmentCount + ctx.counts.OutSegmentCount, 2U);
    // The LSP is fetched from the store again, since `held` would refer to freed memory if the
    // release had taken it.
    EXPECT_FALSE(ctx.lsps.byKey.First()->inSegs.Empty());
    EXPECT_FALSE(ctx.lsps.byKey.First()->outSegs.Empty());
}

// An answer to a bandwidth release whose LSP key is of no known kind is nobody's answer; the real one
// still counts.
TEST_F(StandbyStoreTest, AnUpdateAnswerWhoseKeyCannotBeReadReleasesNothing) {
    const Lsp lsp = rsvp.Connect(Transit());
    const Link answers{.from = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE_SYNC};
    // With the standby's answers held, the release stays open at the master and the bandwidth
    // stays reserved until an answer is accepted.
    bus.Hold(answers);
    rsvp.Release(lsp, RsvpClient::Part::Bandwidth);
    Settle();
    ASSERT_EQ(resm.BandwidthOf(lsp), lsp.bandwidth) << "the release waits for the standby";

    const auto word = [](uint32_t value) {
        char text[9];
        std::snprintf(text, sizeof(text), "%08x", value);
        return std::string(text);
    };
    const Ipv4LspId ends = lsp.key.Ipv4();
    // Four bytes from offset 4 are the number in the header, after two of length and one each of
    // flags and type. The made-up answer has to repeat it, or it would be ignored for its number
    // and not for its key.
    const std::string number = HexText(Slice(Last(MSG_TNQHAI_REAL_UPDATE_SYNC).data, 4, 4));
    // Apart from the key kind 00ff the answer agrees with the LSP. The LSP id and the tunnel id
    // share one word: ids 1 and 9 give 00010009.
    const Payload unreadable =
        Hex("003c 80 03" + number + "00000000  0003 002c" + number + "00ff 0014" + word(ends.egress) +
            word(lsp.key.lspId << 16 | lsp.key.tunnelId) + word(ends.extTunnelId) + word(ends.sender) + "00000000" +
            "0017 000c" + word(lsp.outIfIndex) + word(lsp.nextHop) + word(lsp.outLabel));
    // The message as a whole is accepted, but the bandwidth may not move because of it.
    EXPECT_EQ(Master().Deliver({Standby().id, Master().id, Interface::Tnqhai, unreadable}), TNQ_OK);
    Settle();
    EXPECT_EQ(resm.BandwidthOf(lsp), lsp.bandwidth);

    bus.Resume(answers);
    Settle();
    EXPECT_EQ(resm.BandwidthOf(lsp), 0U);
    // Only the bandwidth was released, so the forwarding entry of the LSP is still in place.
    EXPECT_EQ(engine.tables.ForwardLabel(lsp.inLabel), Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}));
}

TEST_F(StandbyStoreTest, APromotionGivesAPassingP2mpLspItsSession) {
    // The tunnel id is taken from the role, so the id in a session tells which of the two LSPs it
    // belongs to.
    const auto keyOf = [](uint16_t tunnelId) { return MakeLspKey(LspKeyType::P2mp, tunnelId, 1, {5, 6, 6, 0}); };
    On(Standby(), [&](TNQ_LOCAL_S& ctx) {
        for (NodeRole role : {NodeRole::Ingress, NodeRole::Transit}) {
            TNQ_COMMON_LSP_MSG_S backup = Record(keyOf(Raw(role)), 50 + Raw(role), role);
            backup.usLspKind = TNQ_LSP_TYPE_P2MP;
            ASSERT_EQ(TNQ_SlaveProcRBUpdLsp(backup, ctx), TNQ_OK);
        }
    });
    // Messages to RSVP are held, so that it takes no part between the failover and the checks.
    bus.Hold(rsvp);
    Failover();
    // master() is evaluated after the failover and so means the promoted board. Of the two LSPs
    // only the transit one has been given a session.
    ASSERT_EQ(master().lsps.sessions.Size(), 1U);
    const TNQ_SESSION_CB_S& session = *master().lsps.sessions.First();
    EXPECT_EQ(session.key.tunnelId, Raw(NodeRole::Transit));
    EXPECT_TRUE(TNQ_UPPER_INDEX_RANGE.Holds(session.egressFtId));
}

// ---- The receiver ----

TEST_F(StandbyStoreTest, OnlyTheLastTlvsResultCounts) {
    // The TLV is well formed, with a length of 4 and 4 bytes of value, but its type is one that
    // the receiver does not handle.
    const Payload unknown = Hex("00c8 0004 00000000");
    const PeerCounters& counters = standby().peers.partner.counters;
    // The unknown TLV stands between two tunnels. The reader has to step over it by its length and
    // go on, and the result is that of tunnel 2, the last.
    EXPECT_EQ(Update(TunnelTlv(1, 11, 1) + unknown + TunnelTlv(2, 12, 2)), TNQ_OK);
    EXPECT_EQ(standby().tunnels.byKey.Size(), 2U);
    // Alone in the message, the same TLV is also the last, so its result becomes that of the
    // message. A count of 1 means that the mixed message before added nothing.
    EXPECT_EQ(Update(unknown), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(counters.decodeErrors, 1U);
    // In a batch update the same TLV does not turn the result into an error.
    EXPECT_EQ(Standby().Deliver(ToStandby(MSG_TNQHAI_BATCH_UPDATE, unknown)), TNQ_OK);

    Envelope message = ToStandby(MSG_TNQHAI_BATCH_UPDATE, {});
    // Number 999 is not the one expected. A batch update is refused for it, while the message of
    // type NULL below reports a sequence error.
    message.data = Message(MSG_TNQHAI_BATCH_UPDATE, 999, TunnelTlv(3, 13, 3));
    EXPECT_EQ(Standby().Deliver(message), TNQ_ERR_REFUSED);
    message.data = Message(MSG_TNQHAI_NULL, 999, {});
    EXPECT_EQ(Standby().Deliver(message), TNQ_ERR_SEQUENCE);
    message.data = Message(MSG_TNQHAI_BATCH_PROC_START, 1, {});
    EXPECT_EQ(Standby().Deliver(message), TNQ_ERR_MSG_LENGTH);
    // One byte longer than the longest message allowed.
    message.data = Payload(TNQ_MAX_MSG_LEN + 1);
    EXPECT_EQ(Standby().Deliver(message), TNQ_ERR);
    // Tunnel 3 came only in the refused batch, so it must not be here.
    EXPECT_EQ(standby().tunnels.byKey.Size(), 2U);
    EXPECT_EQ((std::array{counters.decodeErrors, counters.refusals, counters.sequenceErrors}),
              (std::array{2U, 1U, 1U}));
}

TEST_F(StandbyStoreTest, AMasterTakesNoneOfAMastersMessages) {
    const Lsp lsp = rsvp.Connect(Egress());
    // The answer to the release is lost, so the release stays open and the master keeps its
    // in-segment, which the messages below could take away.
    bus.Drop({.from = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE_SYNC});
    rsvp.Release(lsp);
    // The verification puts the start, the end and the request of a batch into `seen`, from where
    // the loop fetches them.
    Verify();
    for (auto type : {MSG_TNQHAI_REAL_UPDATE, MSG_TNQHAI_REAL_UPDATE_SYNC, MSG_TNQHAI_BATCH_UPDATE_START,
                      MSG_TNQHAI_BATCH_UPDATE_END, MSG_TNQHAI_VERIFICATION_REQUEST}) {
        EXPECT_NE(Master().Deliver(Last(type)), TNQ_OK) << type;
    }
    // The release, handed to the master itself, has not removed the segment that still waits for
    // its answer.
    EXPECT_EQ(master().lsps.inSegsByIndex.Size(), 1U);
    EXPECT_EQ(master().lsps.pools.ucSelfIndexRange, IndexHalf::Lower);
}

TEST_F(StandbyStoreTest, TheEndOfATaskIsAnsweredAndClearsItsMark) {
    // The marks are set on the standby alone, so that the messages for the end of each task are
    // what has to clear them.
    ConfigState& config = standby().config;
    config.uiGlobalBfdDelPending = true;
    // Both bits are set, but below only the task for TNQ_BATCH_DELETE_BISLSP ends. The other bit
    // has to survive.
    config.slspBatchDeletes = TNQ_BATCH_DELETE_BISLSP | TNQ_BATCH_DELETE_STATICCRLSP;
    config.ucMtuIndependentChgFlag = MtuFlagChange::Pending;
    On(Master(), [](TNQ_LOCAL_S& ctx) {
        for (auto type :
             {BATCHTASK_CFG_BFD, TNQ_HAI_BATCHTASK_CLEANUP_BISLSP, TNQ_HAI_BATCHTASK_CLEANUP_MTU_INDEPENDENT}) {
            TNQ_HA_SendBatchTaskEndMsgTommgr({type, 0}, false, 0, ctx);
        }
    });
    Settle();
    EXPECT_FALSE(config.uiGlobalBfdDelPending);
    EXPECT_EQ(config.slspBatchDeletes, TNQ_BATCH_DELETE_STATICCRLSP);
    EXPECT_EQ(config.ucMtuIndependentChgFlag, MtuFlagChange::Applied);
    // None of the three messages is still waiting for an answer, so the standby has acknowledged
    // them all.
    EXPECT_EQ(QWIXT_GetInstanceInfo(master().peers.partner.channel).awaitedEntries, 0U);
}

// Each cut comes twice: with the header's length as it was, and with one that agrees with the cut.
TEST_F(StandbyStoreTest, NothingOfATlvThatIsCutShortIsApplied) {
    std::vector<Payload> tlvs;
    // Takes the first TLV behind the 12 bytes of header from the newest message of the type, and
    // copies it, because the message lies in `seen`, which goes on growing.
    const auto collect = [&](TNQHAI_MSG_TYPE_E type) {
        Settle();
        const Payload& message = Last(type).data;
        const Bytes first = Slice(message, 12, TlvReader(message, 12).Next().value().Size());
        tlvs.emplace_back(first.begin(), first.end());
    };
    // The order is add tunnel, connect, delete tunnel, release. The loop below replays the TLVs in
    // the same order, since each removal needs the object that an earlier TLV made.
    const Tunnel tunnel = tem.Add(P2pTunnel());
    collect(MSG_TNQHAI_REAL_UPDATE);
    rsvp.Connect(Ingress());
    collect(MSG_TNQHAI_REAL_UPDATE);
    tem.Delete(tunnel);
    collect(MSG_TNQHAI_REAL_UPDATE);
    rsvp.Release(Ingress());
    collect(MSG_TNQHAI_REAL_UPDATE_SYNC);

    const auto objects = [&] { return standby().tunnels.byKey.Size() + standby().lsps.byKey.Size(); };
    for (const Payload& tlv : tlvs) {
        // The release was collected last and is the one TLV that came in a synchronous update, so
        // it has to go out in that type again.
        const auto type = tlv == tlvs.back() ? MSG_TNQHAI_REAL_UPDATE_SYNC : MSG_TNQHAI_REAL_UPDATE;
        const uint32_t before = objects();
        // Here the finished message is cut, and its header still states the full length.
        for (const Payload& cut : Truncations(ToStandby(type, tlv).data)) {
            Standby().Deliver({Master().id, Standby().id, Interface::Tnqhai, cut});
        }
        EXPECT_THAT(Standby().TakeFaults(), testing::IsEmpty());
        // Here the TLV is cut first and wrapped afterwards, so the header is right and the TLV's
        // own length is what reaches past the end. Each such cut leaves one fault, except the
        // empty one, which has no TLV at all.
        for (const Payload& cut : Truncations(tlv)) {
            Standby().Deliver(ToStandby(type, cut));
            EXPECT_EQ(Standby().TakeFaults().size(), cut.empty() ? 0U : 1U);
        }
        EXPECT_EQ(objects(), before);
        // The whole TLV still works after all its cuts, which shows that they failed for being
        // short and left nothing behind that blocks it.
        EXPECT_EQ(Standby().Deliver(ToStandby(type, tlv)), TNQ_OK);
        EXPECT_NE(objects(), before);
    }
}

TEST_F(StandbyStoreTest, NoCutOfAnyMessageIsReadPastItsEnd) {
    tem.Add(P2pTunnel());
    const Lsp lsp = rsvp.Connect(Transit());
    // The lost update makes the standby notice a gap, so that its report and the batch that
    // follows are among the messages to cut.
    bus.Drop({.to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE});
    rsvp.Connect(Transit(2));
    rsvp.Release(lsp, RsvpClient::Part::Bandwidth);
    rsvp.Release(lsp);
    Advance(65s);

    // A copy of the forwarding tables, against which the state after all the cuts is compared.
    const ForwardingTables tables = engine.tables;
    // Loops over a copy, because deliveries make the boards send and the observer then appends to
    // `seen`.
    for (Envelope message : std::vector(seen)) {
        ControlBoard& board = message.to == Master().id ? Master() : Standby();
        // The cuts are made from a copy as well, since message.data is overwritten inside the
        // loop.
        for (const Payload& cut : Truncations(Payload(message.data))) {
            message.data = cut;
            // The lengths of the message and of its first TLV are made to agree with the cut.
            Store(message.data, 0, be16(cut.size()));
            // From 16 bytes on there is a whole TLV header, with its length at offset 14. A cut of
            // 20 bytes gets 20 as message length and 4 as TLV length.
            if (cut.size() >= 16) Store(message.data, 14, be16(cut.size() - 16));
            if (&board == &Standby() && message.Type() <= MSG_TNQHAI_BATCH_UPDATE && cut.size() >= 12) {
                // Updates are wrapped anew under the number now expected. With their old number
                // they would be turned down before the cut TLV is read.
                message = ToStandby(TNQHAI_MSG_TYPE_E(message.Type()), Slice(message.data, 12));
                // Asks for the spare capacity to be dropped, so that a read past the end leaves
                // the allocation and a memory checker can notice it.
                message.data.shrink_to_fit();
            }
            board.Deliver(message);
        }
        board.TakeFaults();
    }
    // Leaves time for whatever the cuts have set going to run out before the tables and the state
    // are checked.
    Advance(3min);
    Standby().TakeFaults();
    EXPECT_TRUE(engine.tables == tables);
    EXPECT_EQ(master().ha.HaState, HaState::RealTime);
}

// ---- Segment routing ----

class SrStandbyTest : public StandbyStoreTest {
protected:
    // A stick label of the master's with a stack of two labels under a fresh index.
    TNQ_STICK_LABEL_CB_S& MasterStickLabel(uint32_t label, uint32_t plspId) {
        // On returns by value, so the action returns a pointer to the record in the store, which
        // is turned into a reference here.
        return *On(Master(), [&](TNQ_LOCAL_S& ctx) {
            TNQ_STICK_LABEL_CB_S& stick =
                *TNQ_CreateSrTeStickLabelCb({.uiStickLabel = label, .uiPlspId = plspId}, IndexMode::Fresh, ctx);
            auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
            EXPECT_EQ(TNQ_AllocOutsegIndex(stack->LabelStackIndex, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
            stack->LabelNum = 2;
            stack->labels[0] = {16001, 1};
            stack->labels[1] = {16002, 2};
            stack->Flag = TNQ_STACK_OF_STICK_LABEL;
            // Stack and stick label point at each other and both hold the label count, so the two
            // links and the two counts have to be kept in step.
            stack->stickLabel = &stick;
            stick.SrteLabeStack = stack;
            stick.LabelNum = 2;
            stick.StickLabelStatus = TNQ_LABEL_STATUS_READY;
            // Sent last, because the backup is encoded from the record, which has to be complete
            // by then.
            TNQ_SendRBStickLabel(stick, TNQ_RB_UPDATE_STICK_LABEL, ctx);
            return &stick;
        });
    }

    // The label of the standby's last answer to a release of this TLV type.
    uint32_t AnsweredLabel(uint16_t answerType) const {
        // The first TLV of the newest answer is read. A wrong type is reported but does not stop
        // the case.
        const Envelope& answer = Last(MSG_TNQHAI_REAL_UPDATE_SYNC, true);
        const Tlv tlv = TlvReader(answer.data, sizeof(TNQHAI_MSG_HEADER_S)).Next().value();
        EXPECT_EQ(tlv.type, answerType);
        return tlv.As<tnqhai::LabelReleaseAnswer>().label;
    }
};

TEST_F(SrStandbyTest, ABindingSidIsHeldUntilItsReleaseAndTheReleaseIsAnswered) {
    On(Master(), [](TNQ_LOCAL_S& ctx) {
        TNQ_BINDING_SID_CB_S& sid = *TNQ_CreateBindingSidCb(20001, 6, ctx);
        sid.LabelState = TNQ_LABEL_STATUS_READY;
        TNQ_SendRBBindingSid(sid, TNQ_RB_UPDATE_BINDING_SID, ctx);
    });
    Settle();
    const TNQ_BINDING_SID_CB_S* copy = TNQ_FindBindingSidCbByKey(20001, standby());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::tuple(copy->TunnelNameIndex, copy->LabelState), std::tuple(6u, TNQ_LABEL_STATUS_READY));

    // The master made it again for another tunnel: the copy names that one.
    ASSERT_EQ(Update(Compose([](TlvWriter& out) {
                  // Composed for the standby only: the master's own record still names tunnel 6,
                  // and the copy has to follow the message.
                  out.AddTlv(TLV_TNQHAI_UPD_BINDINGSID_INFO, tnqhai::BindingSidCb{20001, 9});
              })),
              TNQ_OK);
    EXPECT_EQ(TNQ_FindBindingSidCbByKey(20001, standby())->TunnelNameIndex, 9u);

    On(Master(), [](TNQ_LOCAL_S& ctx) {
        // The label is the same, so the release finds the copy although the two boards name
        // different tunnels by now.
        TNQ_SendRBBindingSid(*TNQ_FindBindingSidCbByKey(20001, ctx), TNQ_RB_REL_BINDING_SID, ctx);
    });
    Settle();
    EXPECT_EQ(TNQ_FindBindingSidCbByKey(20001, standby()), nullptr);
    EXPECT_EQ(AnsweredLabel(TLV_TNQHAI_DEL_BINDINGSID_ACK), 20001u);
}

TEST_F(SrStandbyTest, AStickLabelKeepsTheMastersXcIndexAndStackIndex) {
    const TNQ_STICK_LABEL_CB_S& stick = MasterStickLabel(300, 4);
    Settle();
    const TNQ_STICK_LABEL_CB_S* copy = TNQ_GetSrTeStickLabelCb(300, standby());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->SrteLabeStack, nullptr);
    // The standby must take over the master's indexes instead of drawing its own; 4 is the PLSP id
    // given to MasterStickLabel.
    EXPECT_EQ(std::tuple(copy->LspXcIndex, copy->PLspId, copy->StickLabelStatus, copy->SrteLabeStack->LabelStackIndex),
              std::tuple(stick.LspXcIndex, 4u, TNQ_LABEL_STATUS_READY, stick.SrteLabeStack->LabelStackIndex));
    EXPECT_TRUE(std::ranges::equal(copy->SrteLabeStack->Labels(), stick.SrteLabeStack->Labels()));
    // The back link has to lead to the standby's own record.
    EXPECT_EQ(copy->SrteLabeStack->stickLabel, copy);

    // A backup under another XC index makes the stick label afresh, and frees the old indexes.
    const uint32_t oldXc = copy->LspXcIndex;
    On(Master(), [&](TNQ_LOCAL_S& ctx) {
        TNQ_STICK_LABEL_CB_S& held = *TNQ_GetSrTeStickLabelCb(300, ctx);
        // Removes the master's record without telling the standby, so the next backup meets a copy
        // under the old XC index. `stick` must not be used after this.
        TNQ_DeleteLocalResSrTeStickLabel(held, ctx);
    });
    const TNQ_STICK_LABEL_CB_S& again = MasterStickLabel(300, 4);
    Settle();
    copy = TNQ_GetSrTeStickLabelCb(300, standby());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LspXcIndex, again.LspXcIndex);
    EXPECT_NE(copy->LspXcIndex, oldXc);
    // One entry means that the copy is no longer filed under its old XC index.
    EXPECT_EQ(standby().lsps.stickLabelsByXcIndex.Size(), 1u);

    On(Master(), [&](TNQ_LOCAL_S& ctx) { TNQ_SendRBRelStickLspLabel(again, TNQ_RB_REL_STICK_LABEL, ctx); });
    Settle();
    EXPECT_EQ(TNQ_GetSrTeStickLabelCb(300, standby()), nullptr);
    EXPECT_EQ(AnsweredLabel(TLV_TNQHAI_DEL_STICKLABEL_ACK), 300u);
}

TEST_F(SrStandbyTest, AStickLabelWithoutAStackIsHeldWithoutOneAndAnUnknownOnesReleaseIsAnswered) {
    // Writes the head of the TLV but never a label, so any count above 0 promises labels that are
    // not there.
    const auto stickLabel = [](uint32_t label, uint8_t count) {
        return Compose([&](TlvWriter& out) {
            const auto tlv = out.Open(TLV_TNQHAI_SRTE_STICKLABELSTACK);
            out.Add(tnqhai::StickLabelHead{.StickLabel = label, .LabelNum = count, .LspXcIndex = 0x300, .PLspId = 7});
        });
    };
    // A count of 0 agrees with the missing labels: the record is made and its stack pointer stays
    // null.
    ASSERT_EQ(Update(stickLabel(301, 0)), TNQ_OK);
    const TNQ_STICK_LABEL_CB_S* copy = TNQ_GetSrTeStickLabelCb(301, standby());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SrteLabeStack, nullptr);
    EXPECT_EQ(Update(stickLabel(302, 1)), TNQ_ERR_MSG_LENGTH) << "a count without its label";
    // The failed backup may not leave a stick label without its promised stack.
    EXPECT_EQ(TNQ_GetSrTeStickLabelCb(302, standby()), nullptr);

    const Envelope release =
        ToStandby(MSG_TNQHAI_REAL_UPDATE_SYNC,
                  Compose([](TlvWriter& out) { out.AddTlv<be32>(TLV_TNQHAI_DEL_STICKLABEL_INFO, 999); }));
    Standby().Deliver(release);
    Settle();
    EXPECT_EQ(AnsweredLabel(TLV_TNQHAI_DEL_STICKLABEL_ACK), 999u);
    const Envelope& answer = Last(MSG_TNQHAI_REAL_UPDATE_SYNC, true);
    // The label was never held here, yet the answer carries 1, the same code as for the unknown
    // LSP above. The master can then finish its release.
    EXPECT_EQ(TlvReader(answer.data, 12).Next()->As<tnqhai::LabelReleaseAnswer>().retCode, 1u);
}

TEST_F(SrStandbyTest, AnEgressOamNodeIsKeptWithoutItsEgressAddress) {
    const TNQ_LSP_KEY_S withEgress = MakeLspKey(LspKeyType::P2p, 7, 0, {0x09090909, 0x02020202, 0, 0});
    const Payload tlv = Compose([&](TlvWriter& out) {
        TNQ_EGRESS_OAM_NODE_S node{};
        node.key = withEgress;
        node.OamInfo = {1, 3, 1, 0, 0};
        On(Master(), [&](TNQ_LOCAL_S& ctx) { TNQ_EncodeHaiUpdEgressOam(node, out, 1, ctx); });
    });
    ASSERT_EQ(Update(tlv), TNQ_OK);
    // The same key with the egress address set to zero, which is how the standby files the node.
    const TNQ_LSP_KEY_S withoutEgress = MakeLspKey(LspKeyType::P2p, 7, 0, {0, 0x02020202, 0, 0});
    ASSERT_NE(standby().lsps.egressOam.Find(withoutEgress), nullptr);
    EXPECT_EQ(standby().lsps.egressOam.Find(withEgress), nullptr);
    EXPECT_EQ(Update(Compose([&](TlvWriter& out) {
                  // The deletion is encoded with the key without the egress address, the one under
                  // which the node was just found.
                  On(Master(), [&](TNQ_LOCAL_S& ctx) { TNQ_EncodeHaiDelEgressOam(withoutEgress, out, ctx); });
              })),
              TNQ_OK);
    EXPECT_EQ(standby().lsps.egressOam.Find(withoutEgress), nullptr);
}

}  // namespace
