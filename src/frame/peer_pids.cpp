// A peer's PID is announced or withdrawn. Its channels, and for the many-instance kinds its record,
// live from the one to the other, on the standby too. A failed subscription undoes nothing: the next
// promotion subscribes again.
#include "channels/arp.h"
#include "channels/gtpoam.h"
#include "channels/route.h"
#include "client/channel.h"
#include "fes/channel.h"
#include "fes/fei.h"
#include "frame/peers.h"
#include "ha/label_smoothing.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "resource/label.h"
#include "resource/tunnel_agent.h"
#include "store/lsp_subscription.h"
#include "store/tunnel_subscription.h"
#include "tnlc/oam.h"
#include "tnq/channel.h"
#include "tnq/memory.h"
#include "tnq/wire/config.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kPidNoticeLog = 0x09061066;

bool Announces(uint32_t notifyType) { return notifyType == TNQ_PID_ADD || notifyType == TNQ_PID_SET; }

void CreateClientChannel(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    TNQ_CreateTnqiMmgrInst(peer, TimerType::Resend, TimerType::NullMsg1, TimerType::NullMsg2, ctx);
}

// A server has a fixed record and one channel.
void AnnounceServer(TNQ_COMP_INFO_S& server, uint32_t pid, Result (*createChannel)(TNQ_LOCAL_S&), TNQ_LOCAL_S& ctx) {
    server.pid = pid;
    if (!server.channel) createChannel(ctx);
    TNQ_SubscribeUnlessStandby(pid, server.type, ctx);
}

void WithdrawServer(TNQ_COMP_INFO_S& server, uint32_t pid, TNQ_LOCAL_S& ctx) {
    server.pid = 0;
    QWIXT_DestroyInstance(server.channel);
    TNQ_UnSubscribeUnlessStandby(pid, server.type, ctx);
}

// The end of a fault-detection peer, which has three channels and may hold subscriptions as a client.
// Its record is cleared before this, while the jobs that are keyed by its PID can still be found.
void WithdrawDetector(TNQ_COMP_INFO_S& peer, Channel& second, Channel& third, uint32_t pid, TNQ_LOCAL_S& ctx) {
    // These timers find the record by its PID, so they can no longer clear their slots when they run out.
    peer.flowCtrlLogTimer = peer.flowCtrlSampleTimer = 0;
    WithdrawServer(peer, pid, ctx);
    QWIXT_DestroyInstance(second);
    QWIXT_DestroyInstance(third);
    if (!TNQ_IsStandby(ctx)) TNQ_CreateDeleteSubscribeDataJob(pid, ctx);
}

template <class Nodes>
Result WithdrawNode(Nodes& nodes, typename Nodes::Element& node, TNQ_LOCAL_S& ctx) {
    QWIXT_DestroyInstance(node.channel);
    const Result result = TNQ_IsMaster(ctx) ? TNQ_UnSubscribeUnlessStandby(node.pid, node.type, ctx) : TNQ_OK;
    nodes.Erase(node);
    TNQ_Delete(&node);
    return result;
}

Result AnnounceFes(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(pid, ctx);
    if (!fes) {
        TNQ_INFO(ctx, "Creating new fes info, hFesPid = 0x%x", pid);
        fes = TNQ_CreateFesInfo(pid, ctx);
    }
    if (!fes) {
        TNQ_ERROR(ctx, "Failed to create fes comp info");
        return TNQ_ERR;
    }
    TNQ_CreateFesiMmgrInst(*fes, ctx);
    if (ctx.work.CompWorkMode != TNQ_HA_ROLE_UNKNOWN) TNQ_SubscribeUnlessStandby(pid, CompType::Fes, ctx);
    return TNQ_OK;
}

Result WithdrawFes(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Del FESDS PID, PID=0x%x", pid);
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(pid, ctx);
    if (!fes) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot found Fes info(pid:0x%x) when proc pid del", pid);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Deleting FESDS Qwixt instance for pid %u", pid);
    QWIXT_DestroyInstance(fes->channel);
    TNQ_FreeFesInfo(*fes, ctx);
    TNQ_ResumeZobanSmoothing(ctx);
    return TNQ_UnSubscribeUnlessStandby(pid, CompType::Fes, ctx);
}

Result AnnounceSla(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get WOBEX PID, PID=0x%x", pid);
    TNQ_SLA_COMP_INFO_S* sla = TNQ_GetSlaCompInfo(pid, ctx);
    if (!sla) sla = TNQ_CreateSlaCompInfo(pid, ctx);
    if (!sla) {
        TNQ_ERROR(ctx, "Create sla comp info failed");
        return TNQ_OK;
    }
    CreateClientChannel(*sla, ctx);
    TNQ_SubscribeUnlessStandby(pid, CompType::Sla, ctx);
    return TNQ_OK;
}

Result WithdrawSla(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Del WOBEX PID, PID=0x%x", pid);
    TNQ_SLA_COMP_INFO_S* sla = TNQ_GetSlaCompInfo(pid, ctx);
    if (!sla) {
        TNQ_INFO(ctx, "Del sla,But not found sla comp info");
        return TNQ_OK;
    }
    QWIXT_DestroyInstance(sla->channel);
    TNQ_FreeSlaInfo(*sla, ctx);
    const Result result = TNQ_UnSubscribeUnlessStandby(pid, CompType::Sla, ctx);
    if (!TNQ_IsStandby(ctx)) {
        TNQ_ProcDelPidFreeSubsLsp(pid, ctx);
        TNQ_ProcDelPidFreeSubsTnnl(pid, ctx);
    }
    return result;
}

}  // namespace

Result TNQ_ProcZobanPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get ZOBAN PID, PID=0x%x", pid);
        ctx.peers.zoban.pid = pid;
        TNQ_CreateZobaniMmgrInst(ctx);
        TNQ_SubscribeUnlessStandby(pid, CompType::Zoban, ctx);
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del ZOBAN PID, PID=0x%x", pid);
        TNQ_ClearZobanInfo(ctx.peers.zoban, ctx);
        TNQ_INFO(ctx, "Deleting ZOBAN Qwixt instance for pid %u", pid);
        WithdrawServer(ctx.peers.zoban, pid, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcTnlmPidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get TNLM PID, PID=0x%x", pid);
        AnnounceServer(ctx.peers.tnlm, pid, TNQ_CreateMmgrTnlmInstance, ctx);
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del TNLM PID, PID=0x%x", pid);
        TNQ_ClearTnlmInfo(ctx.peers.tnlm, ctx);
        TNQ_INFO(ctx, "Deleting TNLM Qwixt instance for pid %u", pid);
        WithdrawServer(ctx.peers.tnlm, pid, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcRm4PidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get RM IPV4 PID, PID=0x%x", pid);
        AnnounceServer(ctx.peers.rm4, pid, TNQ_CreateMmgrRm4Instance, ctx);
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del RM IPV4 PID, PID=0x%x", pid);
        TNQ_ClearRm4Info(ctx.peers.rm4, ctx);
        TNQ_INFO(ctx, "Deleting RM IPV4 Qwixt instance for pid %u", pid);
        WithdrawServer(ctx.peers.rm4, pid, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcRm6PidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get RM IPV6 PID, PID=0x%x", pid);
        AnnounceServer(ctx.peers.rm6, pid, TNQ_CreateMmgrRm6Instance, ctx);
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del RM IPV6 PID, PID=0x%x", pid);
        TNQ_ClearRm6Info(ctx.peers.rm6, ctx);
        WithdrawServer(ctx.peers.rm6, pid, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcFesdsPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) return AnnounceFes(pid, ctx);
    return notifyType == TNQ_PID_DELETE ? WithdrawFes(pid, ctx) : TNQ_OK;
}

Result TNQ_ProcWobexPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) return AnnounceSla(pid, ctx);
    return notifyType == TNQ_PID_DELETE ? WithdrawSla(pid, ctx) : TNQ_OK;
}

Result TNQ_ProcGfdPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    TNQ_RecordDiagLogOnRecvPidInfo(notifyType, pid, cfgi::kGfd, ctx);
    GfdPeer& gfd = ctx.peers.gfd;
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get GFD PID, PID=0x%x", pid);
        gfd.pid = pid;
        CreateClientChannel(gfd, ctx);
        TNQ_CreateBfdiMmgrInst(gfd, ctx);
        TNQ_CreateGfdiMmgrInstForBfdComp(gfd, ctx);
        TNQ_SubscribeUnlessStandby(pid, CompType::Gfd, ctx);
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del GFD PID, PID=0x%x", pid);
        TNQ_ClearGfdInfo(gfd, ctx);
        TNQ_INFO(ctx, "Deleting GFD Qwixt instance for pid %u", pid);
        WithdrawDetector(gfd, gfd.bfdi, gfd.gfdi, pid, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcGtpoamPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    GtpoamPeer& gtpoam = ctx.peers.gtpoam;
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get GTPOAMI PID, PID=0x%x", pid);
        gtpoam.pid = pid;
        CreateClientChannel(gtpoam, ctx);
        TNQ_CreateGtpoamiMmgrInst(gtpoam, ctx);
        TNQ_CreateGfdiMmgrInstForGtpoamComp(gtpoam, ctx);
        TNQ_SubscribeUnlessStandby(pid, CompType::Gtpoam, ctx);
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del GTPOAMI PID, PID=0x%x", pid);
        TNQ_ClearGtpoamInfo(gtpoam, ctx);
        TNQ_INFO(ctx, "Deleting GTPOAMI Qwixt instance for pid %u", pid);
        WithdrawDetector(gtpoam, gtpoam.gtpoami, gtpoam.gfdi, pid, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcFEIPidByVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get FEi PID, PID=0x%x", pid);
        if (TNQ_FEI_COMP_NODE_S* fei = TNQ_CreateFeiCompNode(pid, ctx)) {
            if (!fei->channel) TNQ_CreateFeiiMmgrInst(*fei, ctx);
            TNQ_SubscribeUnlessStandby(pid, CompType::Fei, ctx);
            return TNQ_OK;
        }
        TNQ_INFO(ctx, "Can not get fei comp");
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del FEI PID, PID=0x%x", pid);
        if (TNQ_FEI_COMP_NODE_S* fei = ctx.peers.fei.Find(pid)) {
            TNQ_ClearFEIInfo(*fei, ctx);
            TNQ_INFO(ctx, "Deleting FEI Qwixt instance for pid %u", pid);
            return WithdrawNode(ctx.peers.fei, *fei, ctx);
        }
        TNQ_INFO(ctx, "Can not get fei comp");
    }
    return TNQ_OK;
}

Result TNQ_ProcARPPidByLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get ARP PID, PID=0x%x", pid);
        if (TNQ_ARP_COMP_NODE_S* arp = TNQ_CreateArpCompNode(pid, ctx)) {
            if (!arp->channel) TNQ_CreateArpiMmgrInst(*arp, ctx);
            TNQ_SubscribeUnlessStandby(pid, CompType::Arp, ctx);
            return TNQ_OK;
        }
        TNQ_INFO(ctx, "Can not get ARP comp");
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del ARP PID, PID=0x%x", pid);
        if (TNQ_ARP_COMP_NODE_S* arp = ctx.peers.arp.Find(pid)) {
            TNQ_ClearARPInfo(*arp, ctx);
            TNQ_INFO(ctx, "Deleting ARP Qwixt instance for pid %u", pid);
            return WithdrawNode(ctx.peers.arp, *arp, ctx);
        }
        TNQ_INFO(ctx, "Can not get arp comp");
    }
    return TNQ_OK;
}

Result TNQ_ProcIfmPidbyLr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    IfmEvent event = IfmEvent::None;
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Add IFM PID=0x%x, saved PID=0x%x", pid, ctx.peers.ifm.pid);
        event = IfmEvent::PidAdded;
    } else if (notifyType == TNQ_PID_DELETE) {
        TNQ_INFO(ctx, "Del IFM PID=0x%x, saved PID=0x%x", pid, ctx.peers.ifm.pid);
        event = IfmEvent::PidDeleted;
    }
    return TNQ_ProcIfmCompStatusChange(pid, event, ctx);
}

void TNQ_RecordDiagLogOnRecvPidInfo(uint32_t notifyType, uint32_t pid, uint32_t tableType, TNQ_LOCAL_S& ctx) {
    FixedText<256> text;
    text.Append("TNQ recv pid notify type %u, pid 0x%x, comType 0x%x", notifyType, pid, tableType);
    DRU_DiagLog(ctx.self.TnqCid, kPidNoticeLog, "%s", text.c_str());
}

void TNQ_ProcDelPidFreeSubsLsp(uint32_t pid, TNQ_LOCAL_S& ctx) {
    for (TNQ_SUBSCRIBE_LSP_CB_S& subscription : ctx.lsps.lspSubscriptions) {
        TNQ_DelCompInfoFromSubsInfoList(subscription.subscribers, pid, ctx);
        if (auto* emptied = &subscription; emptied->subscribers.Empty()) TNQ_DeleteSubsLspCb(emptied, ctx);
    }
}

void TNQ_ProcDelPidFreeSubsTnnl(uint32_t pid, TNQ_LOCAL_S& ctx) {
    for (TNQ_SUBSCRIBE_TNNL_CB_S& subscription : ctx.lsps.tunnelSubscriptions) {
        TNQ_DelCompInfoFromSubsInfoList(subscription.subscribers, pid, ctx);
        if (subscription.subscribers.Empty()) TNQ_DeleteSubsTnnlCb(subscription, ctx);
    }
}
