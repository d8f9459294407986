// GMPLS LSPs over data-link labels: what their requests leave at the engines and in the pools, their
// release, and the preemption of those over a data link that goes. No simulated RSVP speaks GMPLS yet, so
// the requests are handed to LSP control directly; the answers, the engines and the preemptions are seen
// from outside.
#include "lspc/gmpls.h"

#include "lspc/lsp_control.h"
#include "store/gmpls.h"
#include "store/lsp_lookup.h"
#include "tests/support/component_test.h"
#include "tnq/job.h"
#include "tnq/wire/tnqi.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

// Builds a router with two TE links, each bound to one data link, and checks what GMPLS reserve,
// connect and release requests leave behind. A Reserve sets up the reverse direction and a Connect
// the forward one, so an LSP usually takes both under one key. Each request is processed in the
// master's context, then the router settles, and only then do the tests read the client's answer,
// the segments held and the free labels of a data link. The last test runs the data-link deletion
// job slice by slice and counts the preemptions that reach two RSVP instances.
constexpr Ipv4Addr kIngress = 0x01010101;
constexpr Ipv4Addr kEgress = 0x09090909;
constexpr Ipv4Addr kUpstream = 0x0a000001;    // the previous hop of the forward direction
constexpr Ipv4Addr kDownstream = 0x0a000002;  // its next hop
constexpr uint32_t kUpIf = 5;
constexpr uint32_t kDownIf = 6;
constexpr uint32_t kUpLink = 50;  // the data links behind those interfaces
constexpr uint32_t kDownLink = 60;
constexpr uint8_t kEvpl = 30;

// Only the tunnel id varies between keys, so two requests with the same tunnel number always
// address the same LSP.
TNQ_LSP_KEY_S GmplsKey(uint16_t tunnelId) {
    return MakeLspKey(LspKeyType::Gmpls, tunnelId, 1, {kEgress, kIngress, kIngress, 0});
}

InSegRequest InPart(uint32_t ifIndex, Ipv4Addr prevHop, uint32_t label) {
    InSegRequest in{};
    in.uiInIfIndex = ifIndex;
    in.stPrevHopAddr = prevHop;
    in.uiInLabel = label;
    return in;
}

OutSegRequest OutPart(uint32_t ifIndex, Ipv4Addr nextHop, uint32_t label) {
    OutSegRequest out{};
    out.uiOutIfIndex = ifIndex;
    out.stNextHop = nextHop;
    out.uiOutLabel = label;
    out.uiMtu = 1500;
    return out;
}

class GmplsLsps : public WorkingRouterTest {
protected:
    // The binding is written on both sides, TE link to data link and back. The pairs must stay the
    // same as those that Request puts in its messages: kUpIf with kUpLink, kDownIf with kDownLink.
    GmplsLsps() {
        const zok::Board::Scope scope{Master().Platform()};
        TNQ_LOCAL_S& ctx = ContextOf(Master());
        {
            for (const auto& [teLink, dataLink] : {std::pair{kUpIf, kUpLink}, std::pair{kDownIf, kDownLink}}) {
                TNQ_GMPLS_CreateTeLink(teLink, ctx)->DataLinkIfIndex = dataLink;
                TNQ_GMPLS_DATALINK_RES_S& link = *TNQ_GMPLS_CreateDataLinkRes(dataLink, ctx);
                link.uiTeLinkIfIndex = teLink;
                link.ucDeleteFlag = 0;  // bound to its TE link
            }
        }
    }

    // The platform scope lasts exactly as long as the work, so it has ended before a caller
    // settles the router. The plain auto return type hands results back by value; a pointer
    // returned from here should only be compared, as its target belongs to the master's context.
    template <class Work>
    auto OnMaster(Work work) {
        const zok::Board::Scope scope{Master().Platform()};
        return work(ContextOf(Master()));
    }

    // Shared by the whole fixture and raised for each Request built, so a repeated request carries
    // a new transaction number and is not a resend of the same transaction.
    static inline uint32_t transNum = 0;

    // A GMPLS request of the given kind; the named label is for the in-segment of its direction.
    struct Request : TNQ_COMMON_LSP_MSG_S {
        // The role decides which segments the message carries. A transit Connect has an in-segment
        // from kUpstream and an out-segment to kDownstream with label 400; a transit Reserve has a
        // reverse in-segment from kDownstream and a reverse out-segment to kUpstream with label
        // 300. At the ends one half is missing: an ingress Connect carries only the out-segment,
        // an ingress Reserve only the reverse in-segment.
        Request(uint8_t msgType, uint16_t tunnelId, NodeRole role, uint32_t pid, uint32_t inLabel)
            : TNQ_COMMON_LSP_MSG_S{} {
            ucMsgType = msgType;
            uiClientPid = pid;
            uiTransNum = ++transNum;
            usLspKind = TNQ_LSP_TYPE_GMPLS;
            ucLsrRole = role;
            stLspKey = GmplsKey(tunnelId);
            gmpls.ucSwitchingType = kEvpl;
            // Reserve swaps the two ends in both conditions below: the direction starts at the
            // egress, which therefore has no reverse in-segment, and ends at the ingress, which
            // has no reverse out-segment.
            const bool reserve = msgType == MSG_TNQI_RESERVE_LSP_XC;
            // The reverse direction comes in from downstream and goes on upstream.
            if (role != (reserve ? NodeRole::Egress : NodeRole::Ingress)) {
                uiPresentFlags |= reserve ? TNQ_TLV_FLAG_RVS_IN_SEG : TNQ_TLV_FLAG_IN_SEG;
                (reserve ? reverseIn : in) =
                    reserve ? InPart(kDownIf, kDownstream, inLabel) : InPart(kUpIf, kUpstream, inLabel);
                // The data link must be the one behind the interface of the same segment, since
                // the label pool that the tests count belongs to the data link and not to the TE
                // link.
                gmpls.DataLinkInIfIndex = reserve ? kDownLink : kUpLink;
            }
            if (role != (reserve ? NodeRole::Ingress : NodeRole::Egress)) {
                uiPresentFlags |= reserve ? TNQ_TLV_FLAG_RVS_OUT_SEG : TNQ_TLV_FLAG_OUT_SEG;
                (reserve ? reverseOut : out) =
                    reserve ? OutPart(kUpIf, kUpstream, 300) : OutPart(kDownIf, kDownstream, 400);
                gmpls.DataLinkOutIfIndex = reserve ? kUpLink : kDownLink;
            }
        }
    };

    // Without a named label the in-segment gets one from the pool of its data link, which is why
    // tests read the label back through HeldBy instead of expecting a fixed number.
    Request Reserve(uint16_t tunnelId, NodeRole role, uint32_t inLabel = TNQ_INVALID_LABEL) const {
        return {MSG_TNQI_RESERVE_LSP_XC, tunnelId, role, rsvp.id, inLabel};
    }
    // A pid of 0 stands for the fixture's own RSVP instance. A test that passes another pid must
    // also pass that client to Ask, or the answer is looked for at the wrong one.
    Request Connect(uint16_t tunnelId, NodeRole role, uint32_t inLabel = TNQ_INVALID_LABEL, uint32_t pid = 0) const {
        return {MSG_TNQI_CONNECT_LSP_XC, tunnelId, role, pid ? pid : rsvp.id, inLabel};
    }

    // Hands the request over and lets the router settle. Gives the code of the answer that came for it.
    std::optional<sim::LspAnswer> Ask(Request&& request, sim::RsvpClient& client) {
        const size_t before = client.answers.size();
        OnMaster([&](TNQ_LOCAL_S& ctx) { TNQ_ProcCommonGmplsLspMsg(request, ctx); });
        Settle();
        // Exactly one new answer counts. Silence and a double answer both give an empty result, so
        // ASSERT_TRUE on the result also catches a request that was answered twice.
        if (client.answers.size() != before + 1) return std::nullopt;
        return client.answers.back();
    }
    std::optional<sim::LspAnswer> Ask(Request&& request) { return Ask(std::move(request), rsvp); }

    // The message describes all four segments with label 0 whatever the role, and the flags alone
    // choose which of them go. No answer is awaited; the effect is read through HeldBy and
    // FreeLabels.
    void Release(uint16_t tunnelId, uint8_t flags, uint32_t pid = 0) {
        TNQ_REL_LSP_MSG_S release{};
        release.uiClientPid = pid ? pid : rsvp.id;
        release.ucReleaseFlag = flags;
        release.stLspKey = GmplsKey(tunnelId);
        release.stRelInSeg = InPart(kUpIf, kUpstream, 0);
        release.stRelOutSeg = OutPart(kDownIf, kDownstream, 0);
        release.reverseIn = InPart(kDownIf, kDownstream, 0);
        release.reverseOut = OutPart(kUpIf, kUpstream, 0);
        OnMaster([&](TNQ_LOCAL_S& ctx) { TNQ_ProcRelGmplsLspMsg(release, ctx); });
        Settle();
    }

    // What the LSP holds, as {in-labels by direction, out-segment count}; empty without the LSP.
    struct Held {
        std::vector<std::pair<bool, uint32_t>> inLabels;  // {reverse, label}
        std::vector<bool> outSegs;                        // reverse or not
        LspStatus state = TNQ_LSP_DOWN;
        // The vectors compare in order, so equality also demands that the LSP lists its segments
        // in the same order as before.
        bool operator==(const Held&) const = default;
    };
    // Takes a copy while the scope is held, so a test can keep the result and compare it after
    // later requests have changed or removed the LSP.
    std::optional<Held> HeldBy(uint16_t tunnelId) {
        return OnMaster([&](TNQ_LOCAL_S& ctx) -> std::optional<Held> {
            const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(GmplsKey(tunnelId), ctx);
            if (!lsp) return std::nullopt;
            Held held;
            for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp->inSegs)
                held.inLabels.emplace_back(inSeg.RvsFlag, inSeg.key.InLabel);
            for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp->outSegs) held.outSegs.push_back(outSeg.RvsFlag);
            held.state = lsp->LspState;
            return held;
        });
    }

    uint32_t FreeLabels(uint32_t dataLink) {
        return OnMaster([&](TNQ_LOCAL_S& ctx) {
            const TNQ_GMPLS_DATALINK_RES_S* link = TNQ_GMPLS_GetDataLinkRes(dataLink, ctx);
            // A data link without a resource block reads as 0 free labels, the same as an
            // exhausted pool; the expectations here all want a count near the full pool, so a lost
            // link fails them.
            return link ? ZOBAN_GetFreeResNum(link->uiIfResPoolId) : 0;
        });
    }
};

TEST_F(GmplsLsps, AnIngressIsUpOnlyWithItsForwardOutSegmentAndItsReverseInSegment) {
    // At the ingress this makes only the reverse in-segment, which takes one label from the
    // downstream link and leaves the LSP down.
    const std::optional<sim::LspAnswer> reserved = Ask(Reserve(1, NodeRole::Ingress));
    ASSERT_TRUE(reserved);
    EXPECT_EQ(reserved->code, AnswerCode::Success);
    const std::optional<Held> half = HeldBy(1);
    ASSERT_TRUE(half);
    ASSERT_EQ(half->inLabels.size(), 1U);
    const uint32_t label = half->inLabels[0].second;
    EXPECT_EQ(half->inLabels[0].first, true);
    EXPECT_EQ(half->state, TNQ_LSP_DOWN);
    EXPECT_EQ(FreeLabels(kDownLink), TNQ_DATALINK_LABEL_COUNT - 1);
    EXPECT_THAT(engine.tables.IlmsOfLabel(label), IsEmpty()) << "the engines know a GMPLS LSP by its tunnel";

    ASSERT_TRUE(Ask(Connect(1, NodeRole::Ingress)));
    EXPECT_EQ(HeldBy(1), (Held{{{true, label}}, {false}, TNQ_LSP_UP}));

    // These two flags name everything the ingress holds, so the LSP itself goes with its last
    // segment.
    Release(1, TNQ_REL_FLAG_OUT_SEG | TNQ_REL_FLAG_RVS_IN_SEG);
    EXPECT_EQ(HeldBy(1), std::nullopt);
    EXPECT_EQ(FreeLabels(kDownLink), TNQ_DATALINK_LABEL_COUNT) << "the label goes back to its data link";
}

TEST_F(GmplsLsps, ARequestOfAnotherKeyTypeIsOnlyLogged) {
    Request reserve = Reserve(1, NodeRole::Transit);
    reserve.stLspKey = MakeLspKey(LspKeyType::P2p, 1, 1, {kEgress, kIngress, kIngress, 0});
    // The key is copied first because the request is moved into Ask on the next line.
    const TNQ_LSP_KEY_S key = reserve.stLspKey;
    EXPECT_EQ(Ask(std::move(reserve)), std::nullopt) << "nothing is answered";
    EXPECT_EQ(OnMaster([&](TNQ_LOCAL_S& ctx) { return TNQ_GetLspCbByKey(key, ctx); }), nullptr);
    EXPECT_EQ(FreeLabels(kDownLink), TNQ_DATALINK_LABEL_COUNT) << "no data-link label is taken";
}

TEST_F(GmplsLsps, RepeatedRequestsKeepTheirSegmentsAndTheirLabels) {
    ASSERT_TRUE(Ask(Reserve(1, NodeRole::Transit)));
    ASSERT_TRUE(Ask(Connect(1, NodeRole::Transit)));
    // The snapshot covers labels, directions and state, so the later comparison fails if a
    // repeated request swaps even one label for another.
    const std::optional<Held> first = HeldBy(1);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->inLabels.size(), 2U);
    EXPECT_EQ(first->state, TNQ_LSP_UP);

    for (int round = 0; round < 2; ++round) {
        const std::optional<sim::LspAnswer> reserve = Ask(Reserve(1, NodeRole::Transit));
        const std::optional<sim::LspAnswer> connect = Ask(Connect(1, NodeRole::Transit));
        ASSERT_TRUE(reserve && connect);
        EXPECT_EQ(reserve->code, AnswerCode::Success);
        EXPECT_EQ(connect->code, AnswerCode::Success);
    }
    EXPECT_EQ(HeldBy(1), first);
    // Each link gives one label, the upstream one to the forward in-segment and the downstream one
    // to the reverse in-segment. Three rounds of requests must still leave both pools short by
    // one, not by three.
    EXPECT_EQ(FreeLabels(kUpLink), TNQ_DATALINK_LABEL_COUNT - 1);
    EXPECT_EQ(FreeLabels(kDownLink), TNQ_DATALINK_LABEL_COUNT - 1);
}

TEST_F(GmplsLsps, ANamedLabelMustAgreeWithTheForwardInSegmentButNotWithTheReverseOne) {
    // The two tunnels keep the directions apart: tunnel 1 has only a forward in-segment with label
    // 200, tunnel 2 has its in-segment in the reverse direction with the same label number from
    // the other link's pool.
    ASSERT_TRUE(Ask(Connect(1, NodeRole::Egress, 200)));
    ASSERT_TRUE(Ask(Reserve(2, NodeRole::Transit, 200)));

    const std::optional<sim::LspAnswer> connect = Ask(Connect(1, NodeRole::Egress, 100));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->code, AnswerCode::Failed);
    EXPECT_EQ(HeldBy(1)->inLabels, (std::vector<std::pair<bool, uint32_t>>{{false, 200}}));

    const std::optional<sim::LspAnswer> reserve = Ask(Reserve(2, NodeRole::Transit, 100));
    ASSERT_TRUE(reserve);
    // Success here does not mean that label 100 was taken: the reverse in-segment keeps 200.
    EXPECT_EQ(reserve->code, AnswerCode::Success);
    EXPECT_EQ(HeldBy(2)->inLabels, (std::vector<std::pair<bool, uint32_t>>{{true, 200}}));
}

TEST_F(GmplsLsps, ALabelThatIsTakenIsAnsweredWithAnotherToSuggest) {
    ASSERT_TRUE(Ask(Reserve(1, NodeRole::Transit, 7)));
    const std::optional<sim::LspAnswer> refused = Ask(Reserve(2, NodeRole::Transit, 7));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, AnswerCode::NoLabel);
    ASSERT_TRUE(refused->suggestedLabel);
    EXPECT_NE(*refused->suggestedLabel, 7U);
    EXPECT_TRUE(IsGiven(*refused->suggestedLabel));
    EXPECT_EQ(HeldBy(2), std::nullopt) << "what the refused request made is gone";
    // The one label missing from the pool is tunnel 1's label 7, so a client that wants the
    // suggested label has to ask for it.
    EXPECT_EQ(FreeLabels(kDownLink), TNQ_DATALINK_LABEL_COUNT - 1) << "the suggestion is not held";
}

TEST_F(GmplsLsps, AReleaseTakesOnlyTheDirectionsThatItNames) {
    ASSERT_TRUE(Ask(Reserve(1, NodeRole::Transit)));
    ASSERT_TRUE(Ask(Connect(1, NodeRole::Transit)));

    Release(1, TNQ_REL_FLAG_OUT_SEG);
    EXPECT_EQ(HeldBy(1)->outSegs, std::vector{true}) << "the reverse out-segment stays";
    EXPECT_EQ(HeldBy(1)->state, TNQ_LSP_DOWN);

    sim::RsvpClient& other = AddRsvp();
    StartClient(other);
    // All release flags but the bandwidth-only one are set, so the owner's pid is the only thing
    // that keeps the segments in place.
    Release(1, 0xff & ~TNQ_REL_FLAG_BW_ONLY, other.id);
    EXPECT_EQ(HeldBy(1)->inLabels.size(), 2U) << "another instance's release is ignored";

    // Names the three segments left after the first release; with them gone the LSP disappears.
    Release(1, TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_RVS_IN_SEG | TNQ_REL_FLAG_RVS_OUT_SEG);
    EXPECT_EQ(HeldBy(1), std::nullopt);
}

TEST_F(GmplsLsps, TheStateFollowsTheSegmentsThatTheRoleNeeds) {
    struct Case {
        NodeRole role;
        std::array<bool, 4> present;  // forward in, forward out, reverse in, reverse out
        LspStatus state;
    };
    // An end needs just its two segments, an ingress forward out and reverse in, an egress forward
    // in and reverse out. The second case has three segments but lacks the reverse in-segment, so
    // it stays down. A transit needs all four, and a bud is down even with all four.
    const Case cases[] = {
        {NodeRole::Ingress, {false, true, true, false}, TNQ_LSP_UP},
        {NodeRole::Ingress, {true, true, false, true}, TNQ_LSP_DOWN},
        {NodeRole::Egress, {true, false, false, true}, TNQ_LSP_UP},
        {NodeRole::Transit, {true, true, true, false}, TNQ_LSP_DOWN},
        {NodeRole::Transit, {true, true, true, true}, TNQ_LSP_UP},
        {NodeRole::Bud, {true, true, true, true}, TNQ_LSP_DOWN},
    };
    for (const Case& c : cases) {
        TNQ_LSP_CB_S lsp{};
        lsp.LsrRole = c.role;
        const auto [fin, fout, rin, rout] = c.present;
        EXPECT_EQ(TNQ_CalcGmplsLspState(lsp, fin, fout, rin, rout), c.state) << Raw(c.role);
    }
}

// Two instances own alternate LSPs over one data link; a few more use the other link. Each instance must be
// asked to preempt exactly its own LSPs over the link that went.
TEST_F(GmplsLsps, AGoneDataLinkIsPreemptedInSlicesEachInstanceHearingOfItsOwn) {
    sim::RsvpClient& other = AddRsvp();
    StartClient(other);
    std::vector<TNQ_LSP_KEY_S> ours;
    std::vector<TNQ_LSP_KEY_S> theirs;
    for (uint16_t tunnel = 1; tunnel <= 1200; ++tunnel) {
        // Every third tunnel goes to the second instance, which gives it 400 LSPs and the first
        // one 800.
        sim::RsvpClient& owner = tunnel % 3 == 0 ? other : rsvp;
        ASSERT_TRUE(Ask(Connect(tunnel, NodeRole::Egress, TNQ_INVALID_LABEL, owner.id), owner));
        (tunnel % 3 == 0 ? theirs : ours).push_back(GmplsKey(tunnel));
    }
    // An ingress Reserve touches only the downstream link, so these ten LSPs must not show up
    // among the preemptions.
    for (uint16_t tunnel = 1201; tunnel <= 1210; ++tunnel) ASSERT_TRUE(Ask(Reserve(tunnel, NodeRole::Ingress)));

    // One job block is passed to every slice, and it must live across the loop for the work to go
    // on from slice to slice.
    TNQ_JOB_CB_S job{};
    job.stJobKey.uiKey1 = kUpLink;
    job.stJobKey.uiKey2 = OnMaster([](TNQ_LOCAL_S& ctx) { return ctx.self.TnqCid; });  // every owner
    std::vector<Result> slices;
    std::vector<size_t> told;
    do {
        slices.push_back(OnMaster([&](TNQ_LOCAL_S& ctx) { return TNQ_ProcGmplsDelDataLinkResJob(job, ctx); }));
        // Settling after each slice delivers its preemptions before they are counted, so told
        // holds running totals: 500, then 1000, then 1200 when the last slice finds 200 left.
        Settle();
        told.push_back(rsvp.preemptions.size() + other.preemptions.size());
    } while (slices.back() == TNQ_JOB_CONTINUE && slices.size() < 10);
    EXPECT_THAT(slices, ElementsAre(TNQ_JOB_CONTINUE, TNQ_JOB_CONTINUE, TNQ_JOB_DONE));
    EXPECT_THAT(told, ElementsAre(500, 1000, 1200));

    const auto keysOf = [](const sim::RsvpClient& client) {
        std::vector<TNQ_LSP_KEY_S> keys;
        for (const sim::Preemption& preemption : client.preemptions) {
            TNQ_LSP_KEY_S key = preemption.key;
            // The key type is overwritten before comparing, so the check covers the rest of the
            // key and says nothing about the type that the preemption carried.
            key.type = LspKeyType::Gmpls;
            keys.push_back(key);
        }
        return keys;
    };
    // The match is exact in number too, so an LSP preempted twice or told to the wrong instance
    // fails here even if the totals above are right.
    EXPECT_THAT(keysOf(rsvp), UnorderedElementsAreArray(ours));
    EXPECT_THAT(keysOf(other), UnorderedElementsAreArray(theirs));
}

}  // namespace
