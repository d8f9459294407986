// LSP control's CRC sessions of transit LSPs and the clients' subscriptions to the LSPs' CRC information.
#include "lspc/oam.h"

#include "liveness/bfd.h"
#include "tests/support/component_test.h"

using namespace sim;
using namespace bfdi;

namespace {

class LspCrcServices : public WorkingComponentTest {
protected:
    LspCrcServices() {
        Join(cfgi::kGfd, bfdAgent);
        rsvp.Connect(Transit(1));
        Settle();
        for (TNQ_LSP_CB_S& each : ctx.lsps.byKey) lsp = &each;
        if (!lsp) throw std::runtime_error("the LSP is not there");
    }

    size_t Parked() const { return ctx.peers.gfd.blockedCrcSessions.requests.Size(); }

    // The XC indexes of the CRC sessions that the agent was asked to delete.
    std::vector<uint32_t> Deleted() const {
        std::vector<uint32_t> xcIndexes;
        for (const Payload& message : bfdAgent.bfdiReceived) {
            if (message[3] != MSG_BFDI_TYPE_DELETE || (message[2] & TNQ_MSG_FLAG_ANSWER)) continue;
            TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
            while (auto tlv = tlvs.Next()) {
                if (tlv->type == TLV_BFDI_TYPE_CRC_KEY) xcIndexes.push_back(tlv->As<CrcSessionKey>().SendXCID);
            }
        }
        return xcIndexes;
    }

    TNQ_LSP_CB_S* lsp = nullptr;
};

// While the agent is full, a session that it never confirmed waits; one it holds goes at once, and a delete
// never waits. A mode without CRC asks for nothing.
TEST_F(LspCrcServices, ACrcSessionWaitsWhileTheAgentIsFullUnlessTheAgentHoldsItAlready) {
    ctx.peers.gfd.blockedCrcSessions.fullFlag = bfdi::kTableFull;
    TNQ_TransitCreateCBfdSessionByBfdMode(*lsp, TNQ_BFD_MODE_SESSION, ctx);
    EXPECT_EQ(Parked(), 0u);
    TNQ_TransitCreateCBfdSessionByBfdMode(*lsp, TNQ_BFD_MODE_CRC, ctx);
    EXPECT_EQ(Parked(), 1u);
    lsp->AddCrcBfdState = true;
    TNQ_TransitCreateCBfdSessionByBfdMode(*lsp, TNQ_BFD_MODE_CRC, ctx);
    EXPECT_EQ(Parked(), 1u);

    TNQ_TransitDeleteCBfdSessionByBfdMode(*lsp, TNQ_BFD_MODE_SESSION, ctx);
    Settle();
    EXPECT_THAT(Deleted(), testing::IsEmpty());
    TNQ_TransitDeleteCBfdSessionByBfdMode(*lsp, TNQ_BFD_MODE_CRC, ctx);
    Settle();
    EXPECT_EQ(Deleted(), std::vector<uint32_t>{lsp->LspXcIndex});
    EXPECT_EQ(Parked(), 1u);

    const uint32_t xcIndex = std::exchange(lsp->LspXcIndex, 0);
    TNQ_TransitDeleteCBfdSessionByBfdMode(*lsp, TNQ_BFD_MODE_CRC, ctx);
    EXPECT_EQ(ctx.liveness.crcDeletesWithoutXcIndex, 1u);
    lsp->LspXcIndex = xcIndex;
    TNQ_FreeBlkBfdReqList(ctx.peers.gfd.blockedCrcSessions, ctx);
}

TEST_F(LspCrcServices, ASubscriberHasOneRecordHoweverOftenItSubscribes) {
    TNQ_SUBSCRIBE_INFO_S request{};
    request.uiSubsPid = tem.id;
    TNQ_ProcSubscribeLspCrcInfo(request, ctx);
    TNQ_ProcSubscribeLspCrcInfo(request, ctx);
    request.uiSubsPid = rsvp.id;
    TNQ_ProcSubscribeLspCrcInfo(request, ctx);
    Settle();
    std::vector<uint32_t> pids;
    for (const TNQ_SUBS_LSP_CRC_INFO_S& each : ctx.lsps.crcSubscribers) pids.push_back(each.pid);
    EXPECT_EQ(pids, (std::vector<uint32_t>{rsvp.id, tem.id})) << "the newest first";
}

}  // namespace
