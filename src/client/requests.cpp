// What a decoded request passes before anything is built for it, and the freeing of what it owns.
#include <utility>

#include "client/channel.h"
#include "client/decode.h"
#include "kot/kot.h"
#include "tnq/memory.h"

namespace {

// The LSP's first router has nothing coming in, and its last nothing going out.
struct ForbiddenPart {
    NodeRole role;
    LspPart part;
    const char* complaint;
};

constexpr ForbiddenPart kForbiddenParts[] = {
    {NodeRole::Ingress, TNQ_TLV_FLAG_IN_SEG, "The lsr role is ingress, but the TLV of in seg info exists in lsp msg!"},
    {NodeRole::Ingress, TNQ_TLV_FLAG_RVS_OUT_SEG,
     "The lsr role is ingress, but the TLV of reverse out seg info exists in lsp msg!"},
    {NodeRole::Egress, TNQ_TLV_FLAG_OUT_SEG, "The lsr role is egress, but the TLV of out seg info exists in lsp msg!"},
    {NodeRole::Egress, TNQ_TLV_FLAG_RVS_IN_SEG,
     "The lsr role is egress, but the TLV of reverse in seg info exists in lsp msg!"},
};

Result TNQ_CheckCommonSegInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (request.stLspKey.type == LspKeyType::Ring) return TNQ_OK;

    const NodeRole role = request.ucLsrRole;
    if (role != NodeRole::Ingress && role != NodeRole::Transit && role != NodeRole::Egress) {
        TNQ_REPORT_FAULT("LSR role %u", Raw(role));
    }
    Result result = TNQ_OK;
    for (const ForbiddenPart& forbidden : kForbiddenParts) {
        if (forbidden.role != role || !request.Has(forbidden.part)) continue;
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Tnqi, TNQ_NO_MSG_TYPE, "%s", forbidden.complaint);
        result = TNQ_ERR;
    }
    return result;
}

Result Refuse(const char* why, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Tnqi, TNQ_NO_MSG_TYPE, "%s", why);
    return TNQ_ERR;
}

Result TNQ_CheckCommCompStatus(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // A GMPLS LSP gets its labels from its data link, and reserves nothing.
    if (request.stLspKey.type == LspKeyType::Gmpls) return TNQ_OK;

    const bool isRing = request.stLspKey.type == LspKeyType::Ring;
    const bool needsBandwidth = !isRing && request.ucLsrRole != NodeRole::Egress;
    const bool needsLabel = isRing || request.ucLsrRole != NodeRole::Ingress;
    if (needsBandwidth && !TNQ_IsAvailable(ctx.peers.resm)) {
        ++ctx.peers.resm.counters.refusedRequests;
        return Refuse("At non-egress RESM is unavailable! ", ctx);
    }
    if (needsLabel && !TNQ_IsAvailable(ctx.peers.zoban)) {
        ++ctx.peers.zoban.counters.refusedRequests;
        return Refuse("At non-ingress ZOBAN is unavailable! ", ctx);
    }
    if (!isRing && ctx.config.fesPatchLoading) return Refuse("FES in patch load state, so is unavailable! ", ctx);
    return TNQ_OK;
}

template <class Tree>
void FreeAll(Tree& tree) {
    while (auto* element = tree.PopFirst()) TNQ_Delete(element);
}

}  // namespace

Result TNQ_CheckCommLspMsg(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode& reason, TNQ_LOCAL_S& ctx) {
    const auto refuse = [&](AnswerCode code) {
        reason = code;
        return TNQ_ERR;
    };
    if (TNQ_BAS_KOT_IsSupportSoftreset(ctx) && !TNQ_BAS_KOT_IsAllTableEndRecovery(ctx)) {
        return refuse(AnswerCode::Unavailable);
    }
    if (TNQ_CheckCommonSegInfo(request, ctx) != TNQ_OK) return refuse(AnswerCode::InvalidData);
    if (TNQ_CheckCommCompStatus(request, ctx) != TNQ_OK) return refuse(AnswerCode::Unavailable);
    return TNQ_OK;
}

Result TNQ_CheckTnqiSeqNumInEndMsg(TNQ_COMP_INFO_S& client, Bytes message, TNQ_LOCAL_S& ctx) {
    if (message.size() != sizeof(tnqi::BatchEndMsg)) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE_END, "Check tnqi end msg length fail");
        return TNQ_ERR_MSG_LENGTH;
    }
    const uint32_t received = Load<tnqi::BatchEndMsg>(message).seqNum;
    uint32_t expected = 0;
    QWIXT_GetCurrSN(client.channel, tnqi::SPACE_CLIENT_BATCH, expected);
    if (received == expected) return TNQ_OK;

    TNQ_PEER_ERROR(
        ctx, ErrorType::Verify, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE_END,
        "The seq number misorder, [uiRecvNum = 0x%x], [uiLocalNum = 0x%x],send the notify msg to [pid = 0x%x]",
        received, expected, client.pid);
    TNQ_MmgrTnqiSendSnErr(client.channel, tnqi::SPACE_CLIENT_BATCH, expected, ctx);
    return TNQ_ERR;
}

void TNQ_FreeCommonLspTunnelMsg(TNQ_COMMON_LSP_TUNNEL_MSG_S& request) {
    TNQ_Delete(std::exchange(request.pReverseLspEntry, nullptr));
    for (TNQ_SRLG_LIST_S& srlg : request.astSrlg) TNQ_Delete(std::exchange(srlg.ids, nullptr));
}

void TNQ_FreeCommonLspMsg(TNQ_COMMON_LSP_MSG_S& request) {
    FreeAll(request.stLeafTree);
    FreeAll(request.inSegments);
    FreeAll(request.outSegments);
    for (CrcRouterTree& routers : request.crcRouters) FreeAll(routers);
    TNQ_Delete(std::exchange(request.gmpls.srlg.ids, nullptr));
}
