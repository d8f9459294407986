// The clients' requests about tunnels and cross-connects. Each level-1 TLV is a request of its own: it is
// decoded into a record and handed to tunnel or LSP control, which answer where there is an answer. One that
// cannot be decoded is not answered and does not stop the next; one that overruns its message ends the walk.
#include "client/channel.h"
#include "client/decode.h"
#include "client/encode.h"
#include "client/feature_codec.h"
#include "client/handlers.h"
#include "lspc/frr.h"
#include "lspc/gmpls.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "lspc/srh.h"
#include "lspc/srte.h"
#include "lspc/static_lsp.h"
#include "selfping/self_ping.h"
#include "slspm/static_lsp.h"
#include "store/srte.h"
#include "tnlc/group.h"
#include "tnlc/oam.h"
#include "tnlc/tunnel_control.h"

namespace {

using LspRequest = TNQ_COMMON_LSP_MSG_S;
using TunnelRequest = TNQ_COMMON_LSP_TUNNEL_MSG_S;

void FreeOwned(LspRequest& request) { TNQ_FreeCommonLspMsg(request); }
void FreeOwned(TunnelRequest& request) { TNQ_FreeCommonLspTunnelMsg(request); }
void FreeOwned(const auto&) {}

// Decodes the TLV into `request` and has it processed. What comes of that is not the handler's result.
template <class Request, class Decode, class Process>
Result Serve(const Tlv& tlv, Request&& request, Decode decode, Process process, const char* undecodable,
             TNQ_LOCAL_S& ctx) {
    const bool decoded = decode(tlv, request, ctx) == TNQ_OK;
    if (decoded) {
        process(request, ctx);
    } else {
        TNQ_ERROR(ctx, "%s", undecodable);
    }
    FreeOwned(request);
    return decoded ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

// Says whether the lengths added up.
template <class Handle>
bool HandleEach(const TnqiMessage& message, Handle handle) {
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) handle(*tlv);
    return tlvs.AtEnd();
}

bool IsInSequence(const TnqiMessage& message, TNQI_TLV_TYPE_E tlvType, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const uint32_t oper = MakeOper(message.header.ucMsgType, tlvType);
    return TNQ_VerifyTnqiSeqMsg(message.header, nullptr, oper, client, ctx) == TNQ_OK;
}

// A new LSP is sought in the key tree before it is made, and its out-segment is linked into the tree of the labels
// that out-segments send, whose order the labels given by the next hops do not follow. In a tree larger than the
// caches each step of such a search waits for memory. Before the next few requests of a message are served, their
// searches in both trees are begun together, so that the waits overlap. Only the plain P2P key of a reservation and
// its forward out-label are looked for here, and nothing is decoded, counted or reported: the request itself is
// decoded as ever when its turn comes. Gives how many requests `ahead` passed over, none while the trees are small
// enough to stay in the caches. Between two requests of a client the answers of the other peers and the channels'
// output pass over far more than a core's own cache holds, so a tree of 10,000 LSPs is out of it already: the
// search for a new key and the insertion of its out-label were the two costliest steps of such a set-up.
constexpr size_t kPrefetchedRequests = 32;
constexpr uint32_t kLspsWorthPrefetching = 2048;

size_t PrefetchLspPaths(TlvReader& ahead, const TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.byKey.Size() < kLspsWorthPrefetching) return 0;
    std::array<TNQ_LSP_KEY_S, kPrefetchedRequests> keys;
    std::array<uint64_t, kPrefetchedRequests> outLabels;
    size_t requests = 0, foundKeys = 0, foundLabels = 0;
    for (; requests < keys.size(); ++requests) {
        const auto tlv = ahead.Next();
        if (!tlv) break;
        if (tlv->type != TLV_TNQI_RESERVE_LSP_XC) continue;
        TlvReader subs = tlv->SubTlvs(sizeof(tnqi::ReserveHead));
        bool key = false, outLabel = false;
        while (auto sub = subs.Next()) {
            if (!key && sub->type == TLV_TNQI_P2P_IPV4_LSPKEY && sub->Holds<tnqi::P2pLspKey>()) {
                keys[foundKeys++] = sub->As<tnqi::P2pLspKey>().Key(LspKeyType::P2p);
                key = true;
            } else if (!outLabel && sub->type == TLV_TNQI_MPLS_OUT_LSP_INFO && sub->Holds<tnqi::OutLspInfo>()) {
                const auto info = sub->As<tnqi::OutLspInfo>();
                if (SegDirection{info.direction} == SegDirection::Reverse) continue;
                // The index is not known yet; the lowest one leads down the same path but for the last steps.
                outLabels[foundLabels++] = LabelThenIndex(info.outLabel, 0);
                outLabel = true;
            }
            if (key && outLabel) break;
        }
    }
    ctx.lsps.byKey.PrefetchPaths(std::span(keys).first(foundKeys));
    if (ctx.lsps.outSegsByLabel.Size() >= kLspsWorthPrefetching) {
        ctx.lsps.outSegsByLabel.PrefetchPaths(std::span(outLabels).first(foundLabels));
    }
    return requests;
}

Result ReportBadLength(const TnqiMessage& message, const char* text, TNQ_LOCAL_S& ctx) {
    TNQI_DECODE_ERROR(ctx, message.header.ucMsgType, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

// ---- Cross-connects ----

void CheckAndConnect(LspRequest& request, TNQ_LOCAL_S& ctx) {
    AnswerCode code = AnswerCode::Success;
    if (request.usLspKind == TNQ_LSP_TYPE_GMPLS && TNQ_PreProcCommLspMsg(request, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "pre common lsp xc msg failed, [uiErrCode = %d]", Raw(code));
        TNQ_RspRsvpLspMsgWithCommonLspXc(request, code, ctx);
    } else if (TNQ_CheckCommLspMsg(request, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Check common lsp xc msg failed, [uiErrCode = %d]", Raw(code));
        TNQ_RspRsvpLspMsgWithCommonLspXc(request, code, ctx);
    } else if (request.stLspKey.type == LspKeyType::Gmpls) {
        TNQ_ProcCommonGmplsLspMsg(request, ctx);
    } else {
        TNQ_ProcCommonLspMsg(request, ctx);
    }
}

Result TNQ_RecvMsgCommLsp(const Tlv& tlv, const TNQI_MSG_HEADER_S& header, uint32_t pid, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{.ucMsgType = header.ucMsgType, .uiClientPid = pid, .uiTransNum = header.uiTransNum},
                 TNQ_DecMsgCommLspXc, CheckAndConnect, "Decode resv/connect lsp message failed!", ctx);
}

void Release(TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (request.stLspKey.IsStatic()) {
        TNQ_ProcRelSlspMsg(request, ctx);
    } else if (request.stLspKey.type == LspKeyType::Gmpls) {
        TNQ_ProcRelGmplsLspMsg(request, ctx);
    } else {
        TNQ_ProcRelLspMsg(request, ctx);
    }
}

Result TNQ_RecvMsgRelLsp(const Tlv& tlv, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, TNQ_REL_LSP_MSG_S{.uiClientPid = client.pid}, TNQ_DecMsgRelLspXc, Release,
                 "TNQ decode release lsp tlv failed", ctx);
}

Result TNQ_RecvMsgFrrLsp(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_FRR_LSP_MSG_S request{};
    if (TNQ_DecMsgFrrLspXc(tlv, request, client, ctx) == TNQ_OK) return TNQ_ProcFrrLspXcMsg(request, client, ctx);
    TNQ_ERROR(ctx, "Decode TNQI Frr lsp xc tlv failed.");
    return TNQ_ERR_MSG_LENGTH;
}

// ---- Adds ----

Result TNQ_RecvMsgAddTnnl(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, TunnelRequest{.uiTransNum = transNum}, TNQ_DecMsgAddTnnl, TNQ_ProcessAddTunnel,
                 "Decode the add tunnel msg failed.", ctx);
}

Result TNQ_RecvMsgAddSrTeLsp(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{.uiTransNum = transNum}, TNQ_DecMsgUpdSrTeLsp, TNQ_ProcessAddSrTeLsp,
                 "Decode the add sr te lsp msg failed.", ctx);
}

Result TNQ_RecvAddSrTeStickLabelStackMsg(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{.uiTransNum = transNum}, TNQ_DecMsgUpdSrTeStickLabel, TNQ_ProcUpdStickLabel,
                 "Decode the add sr te stick label msg failed.", ctx);
}

Result TNQ_RecvMsgAddIpv6SIDLsp(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{.uiTransNum = transNum}, TNQ_DecMsgAddIpv6SIDLsp, TNQ_ProcessAddIpv6SIDLsp,
                 "Decode the add ipv6 sid lsp msg failed.", ctx);
}

void LogTunnelSender(const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TnlType is %u,from %u.", TNQ_TNNL_TYPE_P2P, Raw(client.type));
}

Result RouteAdd(const Tlv& tlv, uint32_t transNum, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    LogTunnelSender(client, ctx);
    switch (tlv.type) {
        case ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL: return TNQ_RecvMsgAddTnnl(tlv, transNum, ctx);
        case TLV_TNQI_ADD_SRTE_LSP: return TNQ_RecvMsgAddSrTeLsp(tlv, transNum, ctx);
        case TLV_TNQI_ADD_SRTE_STICKLABELSTACK: return TNQ_RecvAddSrTeStickLabelStackMsg(tlv, transNum, ctx);
        case TLV_TNQI_ADD_IPV6_SID_LSP: return TNQ_RecvMsgAddIpv6SIDLsp(tlv, transNum, ctx);
        case TLV_TNQI_ADD_SLSP_REQ_NODE: return TNQ_SLSPM_RecvMsgAddSlspReqNode(tlv, transNum, ctx);
        default: return TNQ_OK;
    }
}

// ---- Updates ----

constexpr bool kNotSmoothing = false;

Result TNQ_RecvUpdTnnlMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TunnelRequest request{};
    request.PresetSlotRoles();
    return Serve(tlv, request, TNQ_DecMsgUpdTnnl, TNQ_ProcessUpdTunnel, "Decode TNQI update tunnel msg failed!", ctx);
}

Result TNQ_RecvUpdLspMsg(const Tlv& tlv, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{.uiClientPid = client.pid}, TNQ_DecMsgUpdLsp, TNQ_ProcessUpdLsp,
                 "Decode TNQI update LSP msg failed!", ctx);
}

Result TNQ_RecvUpdTunnelGroupMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto update = [](auto& group, auto& ctx) { TNQ_ProcessUpdTnlGrp(group, kNotSmoothing, ctx); };
    return Serve(tlv, TNQ_TNLGRP_MSG_S{}, TNQ_DecMsgUpdTnlGrp, update, "Decode TNQI update tunnel group msg failed!",
                 ctx);
}

Result TNQ_RecvUpdAssociTunnelGroupMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto update = [](auto& group, auto& ctx) { TNQ_ProcessUpdOrCreateAssoTnlGrp(group, kNotSmoothing, ctx); };
    return Serve(tlv, TNQ_ASSO_TNLGRP_MSG_S{}, TNQ_DecMsgUpdAssociTnlGrp, update,
                 "Decode TNQI update associate tunnel group msg failed!", ctx);
}

Result TNQ_RecvSrTeLspDownMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{}, TNQ_DecTlvSrTeLspDown, TNQ_ProcessSrTeLspDown, "decode srte lsp down msg failed.",
                 ctx);
}

Result TNQ_RecvMsgUpd(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL: LogTunnelSender(client, ctx); return TNQ_RecvUpdTnnlMsg(tlv, ctx);
        case TLV_TNQI_UPDATE_LSP_XC: return TNQ_RecvUpdLspMsg(tlv, client, ctx);
        case TLV_TNQI_UPDATE_TUNNELGROUP_INFO: return TNQ_RecvUpdTunnelGroupMsg(tlv, ctx);
        case TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO: return TNQ_RecvUpdAssociTunnelGroupMsg(tlv, ctx);
        case TLV_TNQI_SRTE_LSP_DOWN: return TNQ_RecvSrTeLspDownMsg(tlv, ctx);
        case TLV_TNQI_EGRESS_OAM: return TNQ_ProcEgressOamMsg(tlv, kNotSmoothing, ctx);
        case TLV_TNQI_SELFPING: return TNQ_RecvLspSelfPingMsg(tlv, ctx);
        default:
            TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "Receive unknow tlv type, [TlvType = %d]", tlv.type);
            ++client.counters.unknownTlvs;
            ++ctx.client.unknownTlvs[MSG_TNQI_UPDATE];
            return TNQ_ERR_MSG_LENGTH;
    }
}

// ---- Deletes ----

constexpr bool kWaitForStandby = true;

Result TNQ_RecvMsgDelTnnl(const Tlv& tlv, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Tunnel type is %u,from %u.", TNQ_TNNL_TYPE_P2P, Raw(client.type));
    return Serve(tlv, TNQ_DEL_TUNNEL_MSG_S{}, TNQ_DecTlvDelTnnl, TNQ_ProcessDelTunnel,
                 "Decode the del tunnel msg failed.", ctx);
}

Result TNQ_RecvMsgDelTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, uint32_t{}, TNQ_DecTlvDelTnlGrp, TNQ_ProcessDelTnlGrp, "Decode the del tunnel group msg failed.",
                 ctx);
}

Result TNQ_RecvMsgDelAssociTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, TNQ_ASSOCI_TNL_GRP_KEY_S{}, TNQ_DecTlvDelAssociTnlGrp, TNQ_ProcessDelAssociTnlGrp,
                 "Decode the del assocaite tunnel group msg failed.", ctx);
}

// The egress is this router, whichever of its addresses TEM names, and the node is stored without it.
void DeleteEgressOam(TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx) {
    if (image.key.type == LspKeyType::P2p) image.key.ipv4.egress = 0;
    if (image.key.type == LspKeyType::Ipv6) image.key.ipv6.egress = {};
    TNQ_ProcessDelEgressOam(image, ctx);
}

Result TNQ_RecvMsgDelEgressOam(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, TNQ_EGRESS_OAM_NODE_S{}, TNQ_DecMsgEgressOam, DeleteEgressOam,
                 "Decode the del egress oam msg failed.", ctx);
}

Result TNQ_RecvDelSrTeLspMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto remove = [](auto& request, auto& ctx) { TNQ_ProcessDelSrTeLsp(request, kWaitForStandby, ctx); };
    return Serve(tlv, LspRequest{}, TNQ_DecTlvDelSrTeLsp, remove, "Decode the del tunnel msg failed.", ctx);
}

void DeleteStickLabel(const LspRequest& request, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S* stickLabel = request.uiPlspId != 0 ? ctx.lsps.stickLabelsByPlspId.Find(request.uiPlspId)
                                                             : TNQ_GetSrTeStickLabelCb(request.uiStickLabel, ctx);
    if (!stickLabel) return TNQ_ERROR(ctx, "Can't find the sr te stick label cb when recv msg of del leaf.");
    // A block that holds a label is installed, and has its label to give back: only one still waiting
    // for its label goes at once.
    if (request.uiStickLabel == 0 && stickLabel->StickLabel == 0) {
        return TNQ_DeleteLocalResSrTeStickLabel(*stickLabel, ctx);
    }
    TNQ_ProcessDelSrTeStickLabel(request.uiStickLabel != 0 ? request.uiStickLabel : stickLabel->StickLabel, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG TNQ Recv Del SrTe Stick Label Stack Msg");
}

Result TNQ_RecvDelSrTeStickLabelStackMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{}, TNQ_DecTlvDelSrTeStickLabel, DeleteStickLabel,
                 "Decode the del sr te stick label msg failed.", ctx);
}

Result TNQ_RecvDelIpv6SIDLspMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Serve(tlv, LspRequest{}, TNQ_DecTlvDelIpv6SIDLsp, TNQ_ProcessDelIpv6SIDLsp,
                 "Decode the del ipv6 sid lsp msg failed.", ctx);
}

Result TNQ_RecvMsgDel(const Tlv& tlv, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recv delete msg:TlvType=%u", tlv.type);
    switch (tlv.type) {
        case ENUM_TLV_TNQI_DEL_LSP_TUNNEL: return TNQ_RecvMsgDelTnnl(tlv, client, ctx);
        case TLV_TNQI_DEL_P2MP_LSP_INFO: return TNQ_RecvMsgDelP2MPLspInfo(tlv, ctx);
        case TLV_TNQI_DEL_TUNNELGROUP_INFO: return TNQ_RecvMsgDelTnlGrp(tlv, ctx);
        case TLV_TNQI_DEL_ASSOCIATETUNNELGROUP_INFO: return TNQ_RecvMsgDelAssociTnlGrp(tlv, ctx);
        case TLV_TNQI_DEL_SLSP_REQ_NODE: return TNQ_SLSPM_RecvMsgDelSlspReqNode(tlv, ctx);
        case TLV_TNQI_EGRESS_OAM: return TNQ_RecvMsgDelEgressOam(tlv, ctx);
        case TLV_TNQI_DEL_SRTE_LSP: return TNQ_RecvDelSrTeLspMsg(tlv, ctx);
        case TLV_TNQI_DEL_SRTE_STICKLABELSTACK: return TNQ_RecvDelSrTeStickLabelStackMsg(tlv, ctx);
        case TLV_TNQI_DEL_IPV6_SID_LSP: return TNQ_RecvDelIpv6SIDLspMsg(tlv, ctx);
        default:
            TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "TNQ receive unknown [usTlvType = %d]", tlv.type);
            ++ctx.client.unknownTlvs[MSG_TNQI_DELETE];
            return TNQ_OK;
    }
}

}  // namespace

// What is answered can be asked again, so these first two are not numbered.

Result TNQ_RecvCommonLspXcMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The received [uiTranNum = 0x%x], [hRsvpPid = 0x%x]", Raw(message.header.uiTransNum), client.pid);
    TlvReader tlvs = message.Tlvs();
    TlvReader ahead = tlvs;
    size_t served = 0, sought = 0;
    while (auto tlv = tlvs.Next()) {
        if (served++ == sought) sought += PrefetchLspPaths(ahead, ctx);
        TNQ_RecvMsgCommLsp(*tlv, message.header, client.pid, ctx);
    }
    if (tlvs.AtEnd()) return TNQ_OK;

    if (Holds<TlvHeader>(tlvs.Rest())) {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu %u.", message.bytes.size(), tlvs.Offset(),
                         Raw(Load<TlvHeader>(tlvs.Rest()).usTlvLen));
    } else {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu.", message.bytes.size(), tlvs.Offset());
    }
    TNQ_ERROR(ctx, "check msg length failed when decode common lsp msg");
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvTnqiAdd(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (HandleEach(message, [&](const Tlv& tlv) { RouteAdd(tlv, message.header.uiTransNum, client, ctx); })) {
        return TNQ_OK;
    }
    TNQ_ERROR(ctx, "check msg length failed when decode add tunnel msg");
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvRelLspXcMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!IsInSequence(message, TLV_TNQI_RELEASE_LSP_XC, client, ctx)) return TNQ_ERR_SEQUENCE;
    if (HandleEach(message, [&](const Tlv& tlv) { TNQ_RecvMsgRelLsp(tlv, client, ctx); })) return TNQ_OK;
    return ReportBadLength(message, "check msg length failed when decode release lsp msg", ctx);
}

Result TNQ_RecvFrrLspXcMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!IsInSequence(message, TLV_TNQI_FRR_LSP_XC, client, ctx)) return TNQ_ERR_SEQUENCE;
    Result result = TNQ_OK;
    const auto handle = [&](const Tlv& tlv) {
        result = TNQ_RecvMsgFrrLsp(tlv, client, ctx);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Process frr lsp xc tlv fail");
    };
    if (HandleEach(message, handle)) return result;
    return ReportBadLength(message, "check msg length failed when decode frr lsp msg", ctx);
}

Result TNQ_RecvTnqiUpd(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!IsInSequence(message, TLV_TNQI_UPDATE_LSP_XC, client, ctx)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqi, MSG_TNQI_UPDATE, "Check the seq num failed");
        return TNQ_ERR_SEQUENCE;
    }
    if (HandleEach(message, [&](const Tlv& tlv) { TNQ_RecvMsgUpd(tlv, client, ctx); })) return TNQ_OK;
    TNQ_ERROR(ctx, "Check msg length failed when decode tnqi upd msg");
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_RecvTnqiDel(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (!IsInSequence(message, ENUM_TLV_TNQI_DEL_LSP_TUNNEL, client, ctx)) return TNQ_ERR_SEQUENCE;
    if (HandleEach(message, [&](const Tlv& tlv) { TNQ_RecvMsgDel(tlv, client, ctx); })) return TNQ_OK;
    return ReportBadLength(message, "check msg length failed when decode del tunnel msg", ctx);
}
