// Three services of LSP control to others: the CRC session of a transit LSP at the BFD agent, the trail trace
// of a tunnel with a static LSP at the TP OAM agent, and a client's subscription to the LSPs' CRC information.
//
// A CRC session waits for room while the agent is full, unless the agent already holds one for the LSP; a
// delete never waits.
#include "lspc/oam.h"

#include "channels/gtpoam.h"
#include "client/send.h"
#include "frame/jobs.h"
#include "liveness/bfd.h"
#include "store/subscription.h"
#include "store/tunnel.h"

using namespace bfdi;

namespace {

bfdi::CrcSessionKey CrcRequestOf(const TNQ_LSP_CB_S& lsp) {
    CrcSessionKey key{};
    key.FTID = kNoFtId;
    key.ProtocolType = kProtocolTe;
    key.SendXCID = lsp.LspXcIndex;
    return key;
}

// The trail trace travels in the tunnel's own session, so it goes as that session does.
uint32_t TtsiOper(bool add, const TNQ_TUNNEL_CB_S& tunnel) {
    return TNQ_GetGtpoamTnlSessionOper(add, tunnel.OamInfo.OamServiceType);
}

// The tunnel when its trail trace concerns this router, else null.
const TNQ_TUNNEL_CB_S* TtsiTunnel(uint32_t stId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(stId, ctx);
    if (!tunnel) {
        TNQ_INFO(ctx, "Can not find TnnlCb.");
        return nullptr;
    }
    if (tunnel->LsrRole != NodeRole::Ingress && tunnel->LsrRole != NodeRole::Egress) {
        TNQ_INFO(ctx, "Not need update ttsi to tpoam,LsrRole:%u.", Raw(tunnel->LsrRole));
        return nullptr;
    }
    return tunnel;
}

}  // namespace

void TNQ_TransitCreateCBfdSessionByBfdMode(TNQ_LSP_CB_S& lsp, uint8_t bfdMode, TNQ_LOCAL_S& ctx) {
    if (lsp.LspXcIndex == 0 || (bfdMode & TNQ_BFD_MODE_CRC) == 0) return;
    TNQ_INFO(ctx, "Send lsp session create crc bfd message to bfd.");
    if (ctx.peers.gfd.blockedCrcSessions.fullFlag == bfdi::kTableFull && !lsp.AddCrcBfdState) {
        TNQ_BFD_ANSWER_S request{};
        request.crc = CrcRequestOf(lsp);
        const Result result = TNQ_AddBfdReqToBlkList(request, TLV_BFDI_TYPE_ADD_CRC, ctx);
        TNQ_INFO(ctx, "Transit add crc lsp to wait list retCode=%u.", static_cast<unsigned>(result));
        return;
    }
    const Result result = TNQ_SendCrcBfdSessionMsg(CrcRequestOf(lsp), kOperAddCrc, ctx);
    TNQ_INFO(ctx, "Transit sent add crc lsp crc bfd session retCode=%u.", static_cast<unsigned>(result));
}

void TNQ_TransitDeleteCBfdSessionByBfdMode(TNQ_LSP_CB_S& lsp, uint8_t bfdMode, TNQ_LOCAL_S& ctx) {
    if (lsp.LspXcIndex == 0) {
        ++ctx.liveness.crcDeletesWithoutXcIndex;
        return;
    }
    if ((bfdMode & TNQ_BFD_MODE_CRC) == 0) return;
    TNQ_INFO(ctx, "Send lsp session delete crc bfd message to bfd.");
    TNQ_SendCrcBfdSessionMsg(CrcRequestOf(lsp), kOperDelCrc, ctx);
}

Result TNQ_ProcUpdateTtsiToTpoam(uint32_t stId, uint32_t slspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TtsiTunnel(stId, ctx);
    if (!tunnel) return TNQ_OK;
    const bool add = (tunnel->OamInfo.OamReqMode & TNQ_OAM_REQ_SESSION) != 0;
    return TNQ_SendGtpoamSessionMsg(stId, slspNameId, TtsiOper(add, *tunnel), ctx);
}

// The trail trace travels in the tunnel's own session, which the tunnel's OAM may still ask for: then the
// session stays, sent again without the trace.
Result TNQ_ProcDeleteTtsiToTpoam(uint32_t stId, uint32_t slspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TtsiTunnel(stId, ctx);
    if (!tunnel) return TNQ_OK;
    const bool kept = (tunnel->OamInfo.OamReqMode & TNQ_OAM_REQ_SESSION) != 0;
    return TNQ_SendGtpoamSessionMsg(stId, kept ? 0 : slspNameId, TtsiOper(kept, *tunnel), ctx);
}

Result TNQ_ProcSubscribeLspCrcInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ proc tem subscribe msg");
    CrcSubscriberList& subscribers = ctx.lsps.crcSubscribers;
    TNQ_SUBS_LSP_CRC_INFO_S* record = nullptr;
    for (TNQ_SUBS_LSP_CRC_INFO_S& each : subscribers) {
        if (each.pid == request.uiSubsPid) {
            record = &each;
            break;
        }
    }
    if (!record) {
        record = TNQ_CreateSubscribeLspCrcInfo(request, ctx);
        if (!record) return TNQ_OK;
        subscribers.PushFront(*record);
    }
    TNQ_INFO(ctx, "TNQ send tem subscribe ack msg");
    TNQ_SendSubsLspCrcAckToSingleComp(request, *record, ctx);
    return TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_SEND_CRC_SUB_INFO, ctx), ctx);
}
