// Destruction of a component that holds something of every kind.
#include "frame/alarm.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "frame/jobs.h"
#include "frame/peer_timers.h"
#include "store/aging_log.h"
#include "store/crc.h"
#include "store/gmpls.h"
#include "store/in_segment.h"
#include "store/interface.h"
#include "store/lsp.h"
#include "store/oam.h"
#include "store/out_segment.h"
#include "store/reverse_association.h"
#include "store/ring.h"
#include "store/srh.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "store/static_lsp.h"
#include "store/subscription.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "store/tunnel_subscription.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

// Fills a component with LSPs, tunnels, subscriptions and diagnostics, destroys it and expects the
// platform to have no fault to report. The Add methods work on the fixture's ctx, mostly through
// the create functions of the stores, and the test body calls them one after another before it
// destructs the board. The test deletes nothing of what they make, so giving it up is left
// entirely to the destruction.
class Teardown : public MasterComponentTest {
protected:
    // Throws on null because a helper that returns a reference cannot use an ASSERT macro, which
    // returns without a value. The exception ends the test, so a missing object cannot pass
    // unnoticed.
    template <class T>
    static T& Made(T* object) {
        if (!object) throw std::runtime_error("an object could not be made");
        return *object;
    }

    TNQ_LSP_CB_S& AddLsp(const TNQ_LSP_KEY_S& key) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.stLspKey = key;
        // The kind is derived from the key's type, so a caller cannot make the two disagree.
        request.usLspKind = Raw(key.type);
        request.ucLsrRole = NodeRole::Transit;
        return Made(TNQ_CreateLspCb(request, IndexMode::Fresh, ctx));
    }

    void AddLsps() {
        TNQ_LSP_CB_S& transit = AddLsp(MakeLspKey(LspKeyType::P2p, 1, 1, {2, 1, 1}));
        Made(TNQ_CreateInSegCb({.uiInIfIndex = 3, .uiInLabel = 100}, transit, IndexMode::Fresh, ctx));
        auto& outSeg =
            Made(TNQ_CreateOutSegCb({.uiOutIfIndex = 4, .uiOutLabel = 200}, {}, transit, IndexMode::Fresh, ctx));
        Made(TNQ_CreateFrrOutSegCb(outSeg, ctx));
        // The test does not advance the clock after this, so a timer started here cannot expire
        // before the destruction.
        TNQ_CreateFRRDelayDownLoadTimer(outSeg, ctx);

        TNQ_LSP_CB_S& multipoint = AddLsp(MakeLspKey(LspKeyType::P2mp, 2, 1, {2, 1, 1}));
        multipoint.leaves.Insert(Made(TNQ_New<TNQ_LEAF_CB_S>(MemClass::OutSegment, ctx)));

        TNQ_LSP_CB_S& routed = AddLsp(MakeLspKey(LspKeyType::SrTe, 3, 1, {2, 1, 1}));
        TNQ_AttachSrTeLspStack(routed, Made(TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx)), ctx);
        // The attached stack is pointed back at its LSP, so the destruction meets two objects that
        // refer to each other.
        routed.SrteLabeStack->lsp = &routed;

        AddLsp(MakeIpv6LspKey(LspKeyType::Ipv6, 4, 1, {}));
    }

    TNQ_TUNNEL_CB_S& AddTunnel(const TNQ_TUNNEL_KEY_S& key) {
        TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
        request.stTunnelKey = key;
        request.usTunnelType = Raw(key.type);
        return Made(TNQ_CreateTunnelCb(request, ctx));
    }

    void AddTunnels() {
        const auto key = MakeTunnelKey(TunnelKeyType::P2p, 2, 1, 1);
        // The tunnel is made while the arguments are evaluated, so it exists before the
        // association is added to it. The route subscription below reuses the same key.
        TNQ_AddReverseAssociationNode(MakeLspKey(LspKeyType::P2p, 9, 1, {1, 2, 2}), AddTunnel(key), ctx);
        AddTunnel(MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 4, {}));
        Made(TNQ_CreateTunnelGroupCb(1, ctx));
        Made(TNQ_CreateRouteSubsTnlNode(Made(TNQ_CreateRouteSubsNode(2, ctx)), key, ctx));
    }

    void AddTheRest() {
        const TNQ_SUBSCRIBE_INFO_S subscriber{};
        // The inner call makes the subscription and the outer one hangs a subscriber in its list,
        // which gives the destruction a nested object to release.
        Made(TNQ_AddCompInfoToSubsInfoList(Made(TNQ_CreateSubscribeLspCb(subscriber, ctx)).subscribers, subscriber,
                                           ctx));
        Made(TNQ_CreateSubscribeTnnlCb(subscriber, ctx));
        Made(TNQ_CreateIfCb(3, ctx));
        Made(TNQ_CreateCrcIfCb(3, ctx));
        Made(TNQ_CreateLspNHPNode(4, 2, ctx));
        Made(TNQ_GMPLS_CreateTeLink(5, ctx));
        Made(TNQ_GMPLS_CreateDataLinkRes(6, ctx));
        Made(TNQ_SRH_CreateSidInfo({1}, ctx));
        Made(TNQ_CreateBindingSidCb(77, 1, ctx));
        Made(TNQ_CreateSrTeStickLabelCb({.uiStickLabel = 300, .uiPlspId = 1}, IndexMode::Fresh, ctx));
        Made(TNQ_SRTP_CreateRemoteLabelCb({.RemoteLabel = 400}, ctx));
        TNQ_RING_CB_S* ring = nullptr;
        TNQ_CreateRingCbEntry(1, ring, ctx);
        TNQ_AddSlspNode(1, 1, ctx);
        TNQ_RecordEventTpoamTtsiInfo(1, 1, 2, 1, ctx);
    }

    void AddDiagnostics() {
        ctx.config.ucTavuGlobalSwitch = true;
        TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocLabelFail, "no label", ctx);
        TNQ_AddAlarm(TNQ_EGRESS_LSP_LIMIT_ALARM, ctx);
        TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, 1, ctx);
        TNQ_RecordObjAgingLog(AgedKind::Tunnel, 1, 1, "data", "reason", ctx);
    }
};

TEST_F(Teardown, LeavesNoBlock) {
    for (auto type : {cfgi::kTem, cfgi::kRsvp, cfgi::kFes, cfgi::kResm, cfgi::kZoban, cfgi::kTnlm, cfgi::kWobex}) {
        // The pid is built from the type, so that the peers do not share one.
        config.Announce(type, 0x1000 + type);
    }
    AddLsps();
    AddTunnels();
    AddTheRest();
    AddDiagnostics();
    ASSERT_EQ(TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_UPDATE_STALE, ctx), ctx), TNQ_OK);

    // Destructed by hand, since the fixture's own teardown would come after the test body, too
    // late for the faults to be checked here.
    firstBoard.Destruct();
    EXPECT_THAT(firstBoard.TakeFaults(), testing::IsEmpty());
}

}  // namespace
