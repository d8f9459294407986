// Self-ping sessions: TEM asks that a point-to-point LSP be checked before traffic moves onto it, and TNQ
// probes the LSP with packets addressed back to itself. A run has a session id, the key by which a probe
// that comes back finds it. The LSP owns its node while the run is set up or goes on, and its info, the
// result, until self-ping is stopped. The first node in the session tree makes the sockets be created, and
// the last one gone stops them after a delay.
#include "client/decode.h"
#include "client/encode.h"
#include "client/queue.h"
#include "frame/jobs.h"
#include "frame/timers.h"
#include "selfping/backup.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "selfping/timers.h"
#include "selfping/white_list.h"
#include "store/lsp_lookup.h"
#include "store/tools.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;
constexpr size_t kMaxRequestLength = 36;
constexpr uint32_t kNotifyOper = NotifyOper(TNQ_SELFPING_RESULT_TLV);
constexpr uint32_t kSessionsPerSlice = 100;

// The socket service has to be registered before a run can start.
constexpr uint32_t kSockCompRegistering = 1;

constexpr TnqiSendTexts kNotifyTexts{"Alloc user data failed for tnqi lsp self-ping msg.",
                                     "Tnq notify tem self-ping result failed, [uiRet = 0x%x]"};

}  // namespace

uint32_t TNQ_SelfPingSessionWord(const TNQ_SELFPING_SESSION_ID_S& id) {
    return static_cast<uint32_t>(id.lspId) << 16 | id.tunnelId;
}

void TNQ_LogSelfPingLspInfo(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type != LspKeyType::P2p) return;
    TNQ_ERROR(ctx, "lsp info:type:%u, lspid:%u, tunnelid:%u, egress addr:0x%x,ext id:%u, send addr:%u, rsvp xcindex:%u",
              Raw(key.type), key.lspId, key.tunnelId, key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.sender,
              key.ipv4.rsvpXcIndex);
}

// ---- TEM's request ----

void TNQ_DecSubTlvSelfPingInfo(const Tlv& tlv, SelfPingRequest& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::SelfPingInfo>();
    request.ucSelfPingCap = value.selfPingCap;
    request.uiSelfPingDuration = value.duration;
    TNQ_INFO(ctx, "TNQ decode lsp self-ping info[selfPingCap=%u, duration=%u].", request.ucSelfPingCap,
             request.uiSelfPingDuration);
}

Result TNQ_DecSubTlvSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY: TNQ_DecSubTlvP2pLspKey(tlv, request.stLspKey, LspKeyType::P2p, ctx); break;
        case TLV_TNQI_SELFPING_INFO: TNQ_DecSubTlvSelfPingInfo(tlv, request.selfPing, ctx); break;
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqi, MSG_TNQI_UPDATE,
                           "TNQ decode self-ping TLV receive unknown subTLV[Type = 0x%x].", tlv.type);
            break;
    }
    return TNQ_OK;
}

Result TNQ_DecTlvSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() > kMaxRequestLength) {
        TNQ_ERROR(ctx, "[SELFPING] selfPingTlvLen is invalid.");
        return TNQ_ERR;
    }
    TlvReader subTlvs(tlv.value);
    while (auto subTlv = subTlvs.Next()) {
        if (Result result = TNQ_DecSubTlvSelfPing(*subTlv, request, ctx); result != TNQ_OK) return result;
    }
    return subTlvs.AtEnd() ? TNQ_OK : TNQ_ERR;
}

Result TNQ_RecvLspSelfPingMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv TEM lsp self-ping msg.");
    TNQ_COMMON_LSP_MSG_S request{};
    if (TNQ_DecTlvSelfPing(tlv, request, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ decode lsp self-ping msg failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_ProcessSelfPing(request, ctx);
    return TNQ_OK;
}

void TNQ_ProcessSelfPing(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const SelfPingRequest& asked = request.selfPing;
    TNQ_INFO(ctx, "self-ping:tem tell tnq to process self-ping.[capacit:%u, duration:%u]", asked.ucSelfPingCap,
             asked.uiSelfPingDuration);
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(request.stLspKey, ctx);
    if (!lsp) {
        TNQ_LogSelfPingLspInfo(request.stLspKey, ctx);
        TNQ_ERROR(ctx, "self-ping:Cannot find lsp.");
        return;
    }
    if (asked.ucSelfPingCap == lsp->selfPingCap) {
        TNQ_INFO(ctx,
                 "selfPingCap of selfPingInfo is %u, lspCb of selfPingInfo is %u, selfPingCap is no change, no need "
                 "to Processing selfping message",
                 asked.ucSelfPingCap, lsp->selfPingCap);
        return;
    }
    if (asked.ucSelfPingCap == kOn) {
        TNQ_StartSelfPing(*lsp, kOn, asked.uiSelfPingDuration, ctx);
    } else if (asked.ucSelfPingCap == kOff) {
        TNQ_INFO(ctx, "Self-ping:Stop self ping.");
        TNQ_StopSelfPing(*lsp, ctx);
    }
}

// ---- Sessions ----

void TNQ_ComposeSelfPingSessionID(TNQ_SELFPING_SESSION_ID_S& id, const TNQ_LSP_CB_S& lsp) {
    id = {};
    id.lspId = lsp.key.lspId;
    id.tunnelId = lsp.key.tunnelId;
    id.random = TNQ_Random(0xFFFFFFFF);
}

void TNQ_FillLspKeyForSelfPing(TNQ_LSP_KEY_S& key, const TNQ_SELFPING_SESSION_ID_S& id, Ipv4Addr ingress,
                               Ipv4Addr egress, TNQ_LOCAL_S&) {
    key = MakeLspKey(LspKeyType::P2p, id.tunnelId, id.lspId,
                     Ipv4LspId{.egress = egress, .extTunnelId = ingress, .sender = ingress, .rsvpXcIndex = 0});
}

TNQ_SELFPING_NODE_S* TNQ_CreateSelfPingNode(const TNQ_SELFPING_SESSION_ID_S& id, TNQ_LOCAL_S& ctx) {
    if (TNQ_SelfPingSessionWord(id) == 0) return nullptr;
    auto* node = TNQ_New<TNQ_SELFPING_NODE_S>(MemClass::SelfPing, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Malloc for self-ping node fail.");
        TNQ_REPORT_FAULT("Malloc for self-ping node fail, sessionId:0x%08x%08x.", id.random,
                         TNQ_SelfPingSessionWord(id));
        return nullptr;
    }
    node->sessionId = id;
    const bool wasEmpty = ctx.selfPing.sessions.Empty();
    if (!ctx.selfPing.sessions.Insert(*node)) {
        TNQ_ERROR(ctx, "insert self-ping node fail, sessionId:0x%08x%08x.", id.random, TNQ_SelfPingSessionWord(id));
        TNQ_REPORT_FAULT("insert self-ping node fail, sessionId:0x%08x%08x.", id.random, TNQ_SelfPingSessionWord(id));
        TNQ_Delete(node);
        return nullptr;
    }
    if (wasEmpty) {
        TNQ_INFO(ctx, "add the fisrt selfpingNode to selfping tree, start to create socket.");
        TNQ_CheckIsNeedCreateSocket(ctx);
    }
    TNQ_INFO(ctx, "Create self-ping node success.sessionId:0x%08x%08x.", id.random, TNQ_SelfPingSessionWord(id));
    return node;
}

TNQ_SELFPING_INFO_S* TNQ_CreateSelfPingInfo(TNQ_LOCAL_S& ctx) {
    auto* info = TNQ_New<TNQ_SELFPING_INFO_S>(MemClass::SelfPing, ctx);
    if (!info) TNQ_ERROR(ctx, "Malloc for self-ping info fail");
    return info;
}

TNQ_SELFPING_INFO_S* TNQ_EnsureSelfPingInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.selfPingInfo) return lsp.selfPingInfo;
    lsp.selfPingInfo = TNQ_CreateSelfPingInfo(ctx);
    if (lsp.selfPingInfo) TNQ_EXPECT(ctx.selfPing.lspsWithInfo.Insert(lsp));
    return lsp.selfPingInfo;
}

void TNQ_DeleteSelfPingInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    ctx.selfPing.lspsWithInfo.Erase(lsp);
    TNQ_Delete(std::exchange(lsp.selfPingInfo, nullptr));
}

void TNQ_AttachSelfPingNode(TNQ_LSP_CB_S& lsp, TNQ_SELFPING_NODE_S& node) {
    lsp.selfPingNode = &node;
    node.owner = &lsp;
    node.ingress = lsp.key.ipv4.extTunnelId;
    node.egress = lsp.key.ipv4.egress;
}

bool TNQ_IsSelfPingTreeEmpty(const TNQ_LOCAL_S& ctx) { return ctx.selfPing.sessions.Empty(); }

void TNQ_ReleaseSelfpingNodeResource(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (node.bySession.IsLinked()) {
        ctx.selfPing.sessions.Erase(node);
        if (ctx.selfPing.sessions.Empty()) {
            TNQ_INFO(ctx, "SelfPing Tree is empty, create socket delay delete timer.");
            TNQ_StartDelayStopSocketTimer(ctx);
        }
    }
    TNQ_Delete(&node);
}

void TNQ_ReleaseSelfPingNodeWithoutLsp(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TNQ_DelSelfPingNodeFromWlNodeTree(node, ctx);
    TNQ_ReleaseSelfpingTimerAndResource(node, ctx);
    TNQ_ReleaseSelfpingNodeResource(node, ctx);
}

void TNQ_ReleaseSelfPingNode(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_SELFPING_NODE_S* node = std::exchange(lsp.selfPingNode, nullptr);
    if (node) TNQ_ReleaseSelfPingNodeWithoutLsp(*node, ctx);
}

void TNQ_ReleaseSelfPing(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    lsp.selfPingCap = kOff;
    TNQ_ReleaseSelfPingNode(lsp, ctx);
    TNQ_DeleteSelfPingInfo(lsp, ctx);
}

void TNQ_StopSelfPing(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_ReleaseSelfPing(lsp, ctx);
    TNQ_SendRbSelfPingCap(lsp, ctx);
}

Result TNQ_procSelfPingFailStatus(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_ReleaseSelfPingNode(lsp, ctx);
    TNQ_DeleteSelfPingInfo(lsp, ctx);
    TNQ_SendTnqiNotifySelfPingRes(lsp, 1, ctx);
    return TNQ_SendRbSelfPingResult(lsp, ctx);
}

namespace {

// A failed start still leaves the standby with the capability, so that it knows the LSP asked for self-ping.
Result FailStart(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_SendRbSelfPingCap(lsp, ctx);
    return TNQ_procSelfPingFailStatus(lsp, ctx);
}

}  // namespace

Result TNQ_StartSelfPing(TNQ_LSP_CB_S& lsp, uint8_t capability, uint32_t duration, TNQ_LOCAL_S& ctx) {
    lsp.selfPingCap = capability;
    if (ctx.pipe.sockCompState <= kSockCompRegistering) {
        ++ctx.selfPing.refusedStarts;
        TNQ_REPORT_FAULT("sock comp status is %u, can't start selfping.", ctx.pipe.sockCompState);
        return FailStart(lsp, ctx);
    }
    TNQ_SELFPING_SESSION_ID_S id{};
    TNQ_ComposeSelfPingSessionID(id, lsp);
    if (!lsp.selfPingNode) {
        TNQ_SELFPING_NODE_S* node = TNQ_CreateSelfPingNode(id, ctx);
        if (!node) {
            TNQ_REPORT_FAULT("Create self-ping node fail, sessionId:0x%08x%08x.", id.random,
                             TNQ_SelfPingSessionWord(id));
            TNQ_ERROR(ctx, "Self-ping:Create self-ping node fail, sessionId:0x%08x%08x.", id.random,
                      TNQ_SelfPingSessionWord(id));
            TNQ_LogSelfPingLspInfo(lsp.key, ctx);
            return FailStart(lsp, ctx);
        }
        TNQ_AttachSelfPingNode(lsp, *node);
        TNQ_AddSelfPingNodeToWlNodeTree(lsp, *node, ctx);
    }
    if (!TNQ_EnsureSelfPingInfo(lsp, ctx)) {
        TNQ_REPORT_FAULT("Create self-ping info fail.");
        TNQ_ERROR(ctx, "Self-ping:Create self-ping info fail.");
        TNQ_LogSelfPingLspInfo(lsp.key, ctx);
        return FailStart(lsp, ctx);
    }
    lsp.selfPingInfo->status = TNQ_SELFPING_STATUS_CHECKING;
    lsp.selfPingInfo->duration = duration;
    // A node kept from an earlier run may still have its timers, whose slots a new discrete timer would take.
    const TNQ_SELFPING_NODE_S& node = *lsp.selfPingNode;
    if (node.discreteTimer == 0 && node.durationTimer == 0 && node.sendPacketTimer == 0) {
        TNQ_CreateSelfPingDiscreteTimer(lsp, ctx);
    }
    return TNQ_SendRbSelfPingCap(lsp, ctx);
}

// ---- The result to TEM ----

Result TNQ_SendTnqiNotifySelfPingRes(const TNQ_LSP_CB_S& lsp, uint32_t resultCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ notify TEM self-ping result for lsp[%u-%u].", lsp.key.tunnelId, lsp.key.lspId);
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to notify self-ping!");
        return TNQI_DECLINED;
    }
    if ((Raw(lsp.key.type) & Raw(LspKeyType::P2p)) == 0) {
        TNQ_INFO(ctx, "Lsp type:%u, no need to notify self-ping!", Raw(lsp.key.type));
        return TNQI_DECLINED;
    }
    const auto fill = [&](TnqiSelfPingEntry& entry) {
        entry.lspKey = lsp.key;
        entry.resultCode = static_cast<uint8_t>(resultCode);
    };
    const TnqiSend send{kNotifyOper, TnqiGroup::SelfPing, kNotifyTexts};
    return TNQ_QueueTnqiEntry<TnqiSelfPingEntry>(ctx.peers.tem.channel, send, fill, ctx);
}

void TNQ_EncodeTlvTnqiLspSelfPingRes(TlvWriter& out, uint8_t status, TNQ_LOCAL_S&) {
    out.AddTlv(TNQ_SELFPING_STATUS_TLV, tnqi::SelfPingStatus{status});
}

void TNQ_EncodeTlvTnqiNotifyLspSelfPingResult(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& notice = entry.As<TnqiSelfPingEntry>();
    const TNQ_LSP_KEY_S& key = notice.lspKey;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx,
                  "Encode TLV Tnqi Lsp self-ping for P2pLspKey info:KeyType=0x%x, EgressAddr=0x%x, LspID=%u, "
                  "TunnelID=%u, SenderAddr=0x%x failed, LSPCB is NULL.",
                  Raw(key.type), key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.sender);
        return;
    }
    auto tlv = out.Open(TNQ_SELFPING_RESULT_TLV);
    TNQ_EncodeTlvTnqiP2pLspKey(out, lsp->key, ctx);
    const bool known = lsp->selfPingInfo && notice.resultCode == 0;
    TNQ_EncodeTlvTnqiLspSelfPingRes(out, known ? lsp->selfPingInfo->status : TNQ_SELFPING_STATUS_FAILED, ctx);
}

Result TNQ_ProcTnqiNotifyLspSelfPingAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TnqiSelfPingEntry key{};
    const auto subTlv = tlv.SubTlvs().Next();
    if (!subTlv || subTlv->type != TLV_TNQI_P2P_IPV4_LSPKEY) {
        TNQ_ERROR(ctx, "TNQ decode notify self-ping ack msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_DecSubTlvP2pLspKey(*subTlv, key.lspKey, LspKeyType::P2p, ctx);

    auto* probe = TNQ_AllocSendEntry<TnqiSelfPingEntry>(client.channel, ctx);
    if (!probe) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT,
                       "Alloc user data failed for lsp service lsp msg.");
        return TNQ_ERR;
    }
    *probe = key;
    probe->uiMsgGroup = TnqiGroup::SelfPing;
    if (QWIXT_VerifyMsg(client.channel, kNotifyOper, probe) == QWIXT_OK) {
        TNQ_INFO(ctx, "This notify lsp self-ping ack msg check is %s,[ret = %d], [operCode = 0x%x]", "ok", 0,
                 kNotifyOper);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "This notify lsp self-ping ack msg check is %s,[ret = %d], [operCode = 0x%x]", "error", -1,
             kNotifyOper);
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT,
                   "This notify lsp self-ping ack msg check is error,[ret = %d], [operCode = 0x%x]", -1, kNotifyOper);
    return TNQ_ERR;
}

// ---- Probing again on a new master ----

std::optional<SelfPingSessionId> TNQ_FirstSelfPingSession(const TNQ_LOCAL_S& ctx) {
    const TNQ_SELFPING_NODE_S* first = ctx.selfPing.sessions.First();
    if (!first) return std::nullopt;
    return TNQ_SelfPingSessionCursor(first->sessionId);
}

SelfPingSessionId TNQ_SelfPingSessionCursor(const TNQ_SELFPING_SESSION_ID_S& id) {
    return {static_cast<uint8_t>(id.lspId >> 8),    static_cast<uint8_t>(id.lspId),
            static_cast<uint8_t>(id.tunnelId >> 8), static_cast<uint8_t>(id.tunnelId),
            static_cast<uint8_t>(id.random >> 24),  static_cast<uint8_t>(id.random >> 16),
            static_cast<uint8_t>(id.random >> 8),   static_cast<uint8_t>(id.random)};
}

TNQ_SELFPING_SESSION_ID_S TNQ_SelfPingSessionOfCursor(const SelfPingSessionId& cursor) {
    return {static_cast<uint16_t>(cursor[0] << 8 | cursor[1]), static_cast<uint16_t>(cursor[2] << 8 | cursor[3]),
            static_cast<uint32_t>(cursor[4]) << 24 | static_cast<uint32_t>(cursor[5]) << 16 |
                static_cast<uint32_t>(cursor[6]) << 8 | cursor[7]};
}

void TNQ_StartSelfPingPktSendJob(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_StartJob({TNQ_JOB_TYPE_SELF_PING_PKT_SEND, TNQ_JOB_KEY_ANY, ctx.self.TnqCid}, ctx);
}

namespace {

void RestartSession(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (node.discreteTimer != 0 || node.durationTimer != 0 || node.sendPacketTimer != 0) return;
    TNQ_LSP_KEY_S key{};
    TNQ_FillLspKeyForSelfPing(key, node.sessionId, node.ingress, node.egress, ctx);
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    // The key that the session spells may lead to no LSP or to another one, while the LSP that holds the node
    // still has it: that one is the session's, and the node is not freed under it.
    if (!lsp || lsp->selfPingNode != &node) lsp = node.owner;
    if (!lsp) {
        TNQ_REPORT_FAULT(
            "Can not find lspCb, lspKey[IngressLsrID:0x%x, EgressLsrId:0x%x, SessionTunnelId:%u, "
            "usLocalLspId:%u]",
            node.ingress, node.egress, node.sessionId.tunnelId, node.sessionId.lspId);
        TNQ_ReleaseSelfPingNodeWithoutLsp(node, ctx);
        return;
    }
    if (lsp->selfPingInfo && lsp->selfPingInfo->status == TNQ_SELFPING_STATUS_CHECKING) {
        TNQ_CreateSelfPingDiscreteTimer(*lsp, ctx);
    } else {
        TNQ_ReleaseSelfPingNode(*lsp, ctx);
    }
}

}  // namespace

Result TNQ_ProcSelfPingPktSendJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ proc self-ping checking job.");
    SelfPingSessions& sessions = ctx.selfPing.sessions;
    TNQ_SELFPING_NODE_S* node = sessions.FindOrNext(TNQ_SelfPingSessionOfCursor(job.cursor.selfPingSession));
    for (uint32_t visited = 0; node; ++visited) {
        if (visited == kSessionsPerSlice) {
            job.cursor.selfPingSession = TNQ_SelfPingSessionCursor(node->sessionId);
            return TNQ_JOB_CONTINUE;
        }
        // The node may be released here, and with it its place: resume by the key of the next.
        TNQ_SELFPING_NODE_S* next = sessions.Next(*node);
        const std::optional<TNQ_SELFPING_SESSION_ID_S> nextId = next ? std::optional(next->sessionId) : std::nullopt;
        RestartSession(*node, ctx);
        node = nextId ? sessions.FindOrNext(*nextId) : nullptr;
    }
    return TNQ_JOB_DONE;
}

// ---- Tunnels ----

Result TNQ_AddTunnelCbToSelfPingTnlTree(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.SelfPingCap != kOn) return TNQ_OK;
    if (!ctx.tunnels.selfPing.Insert(tunnel)) {
        TNQ_REPORT_FAULT("add tunnelCb to selfpingTnl tree failed.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

void TNQ_DelTunnelCbFromSelfPingTnlTree(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    ctx.tunnels.selfPing.Erase(tunnel);
}

namespace {

void ApplyTunnelCapability(TNQ_TUNNEL_CB_S& tunnel, uint8_t capability, TNQ_LOCAL_S& ctx) {
    if (capability == tunnel.SelfPingCap) return;
    tunnel.SelfPingCap = capability;
    if (capability == kOn) {
        TNQ_INFO(ctx, "add tunnelCb to selfpingTnl tree.");
        TNQ_AddTunnelCbToSelfPingTnlTree(tunnel, ctx);
    } else {
        TNQ_INFO(ctx, "delete tunnelCb from SelfPingTnl Tree.");
        TNQ_DelTunnelCbFromSelfPingTnlTree(tunnel, ctx);
    }
}

}  // namespace

void TNQ_ProcTunnelCbSelfPingUpdate(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                    TNQ_LOCAL_S& ctx) {
    tunnel.SelfPingDuration = request.selfPing.uiSelfPingDuration;
    ApplyTunnelCapability(tunnel, request.selfPing.ucSelfPingCap, ctx);
}

void TNQ_SlaveProcTunnelSelfPingUpdate(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.SelfPingDuration = image.SelfPingDuration;
    ApplyTunnelCapability(tunnel, image.SelfPingCap, ctx);
}
