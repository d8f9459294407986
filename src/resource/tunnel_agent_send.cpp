// What the rest of the component tells the tunnel agent. A sender only queues an entry that names the tunnel;
// the bytes are made when the channel gets to it (tunnel_agent_pack.cpp).
#include "frame/debug.h"
#include "frame/key_text.h"
#include "resource/tunnel_agent_codec.h"
#include "store/session.h"
#include "tnlc/group.h"
#include "tnq/memory.h"

using namespace tnlmi;

namespace {

// The key is copied, so the entry does not depend on the tunnel's block. The kind must be right
// here, since the packer derives the message's class from it.
TunnelEntry EntryFor(const TNQ_TUNNEL_CB_S& tunnel) {
    if (tunnel.Is(TNQ_TNNL_TYPE_P2MP)) return {{Kind::P2mpTunnel}, tunnel.TunnelKey};
    return {{tunnel.Is(TNQ_TNNL_TYPE_SRH) ? Kind::SrhTunnel : Kind::P2pTunnel}, tunnel.TunnelKey};
}

// `egressTunnel` becomes the channel's if this gives TNQ_OK.
Result SendUpdate(TNQ_TUNNEL_CB_S& tunnel, TNQ_TUNNEL_CB_S* egressTunnel, TNQ_LOCAL_S& ctx) {
    const UpdateEntry update{EntryFor(tunnel), egressTunnel};
    TNQ_INFO(ctx, "TNQ_DEBUG Send update p2p tunnel msg to tnlm: uiBusinessType = %u, %s", Raw(update.kind),
             TunnelKeyText(tunnel.TunnelKey).c_str());
    // Marked before the entry is queued, so the flag shows that an update was attempted, not that
    // it was sent.
    tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_TNLM_UPDATED;
    TNQ_SendTnlmOriginalTnlChangeForSplitTnl(tunnel, ctx);
    // An SRH tunnel keeps its own kind in the entry but goes out under the P2P operation.
    const uint32_t oper = update.kind == Kind::P2mpTunnel ? kOperUpdateP2mp : kOperUpdateP2p;
    return TNQ_ReliableSendTnlmMsg(oper, update, QWIXT_NORMAL, ctx);
}

// The entry carries the same pointer that `tunnel` owns. Ownership is given up only after TNQ_OK;
// on failure the block is freed when `tunnel` goes out of scope. Releasing earlier would lose it,
// and not releasing would leave the queued entry with a dangling pointer.
Result SendEgressUpdate(EgressTunnel tunnel, TNQ_LOCAL_S& ctx) {
    const Result result = SendUpdate(*tunnel, tunnel.get(), ctx);
    if (result == TNQ_OK) tunnel.release();
    return result;
}

bool IsKnown(TnlmDownload download) { return download == TnlmDownload::Update || download == TnlmDownload::Delete; }

template <class E>
Result SendControl(uint32_t oper, const E& entry, TNQ_LOCAL_S& ctx) {
    // The result is dropped on purpose of the contract in the header: TNQ_QueueForTnlm has already
    // reported a failure, and callers see TNQ_ERR only for a bad argument. The channel is that of
    // the last speaker, so nothing is queued unless that was the agent.
    TNQ_ReliableSendTnlmiMsg(oper, entry, QWIXT_URGENT, ctx);
    return TNQ_OK;
}

}  // namespace

// ---- Tunnels ----

// The agent never hears of a GMPLS tunnel. A group may still name one as its original, when a soft reset lost the
// tunnel that TEM's membership means and its FtId went to a GMPLS tunnel; each change of the group comes here.
Result TNQ_ReliableSendTnlmUpdateTnl(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) {
        TNQ_INFO(ctx, "Gmpls tunnel not notify tnlm, TnnlType is %u", tunnel.TnnlType);
        return TNQ_OK;
    }
    // Null marks a real tunnel, which the packer finds again by its key.
    return SendUpdate(tunnel, nullptr, ctx);
}

Result TNQ_ReliableSendTnlmDeleteTnl(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_TNLM_DELETED;
    TNQ_SendTnlmOriginalTnlChangeForSplitTnl(tunnel, ctx);
    // The key and FTunnelId are copied now, so the caller may free the tunnel as soon as this
    // returns. One operation serves both classes; the entry's kind tells them apart. A failure to
    // queue is reported there and not returned.
    TNQ_ReliableSendTnlmMsg(kOperDelete, DeleteEntry{EntryFor(tunnel), tunnel.FTunnelId}, QWIXT_NORMAL, ctx);
    return TNQ_OK;
}

Result TNQ_ReliableSendTnlmDownloadTnl(TNQ_TUNNEL_CB_S& tunnel, TnlmDownload download, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) {
        TNQ_INFO(ctx, "Gmpls tunnel not notify tnlm, TnnlType is %u", tunnel.TnnlType);
        return TNQ_OK;
    }
    // Only Update and Delete are accepted. Past this point the choice at the end can treat
    // whatever is not Update as a delete.
    if (!TNQ_EXPECT(IsKnown(download))) {
        ++ctx.tunnelAgent.badDownloads;
        return TNQ_ERR;
    }
    // Makes the agent count as the last speaker, which opens its channel to the control senders.
    // This happens even for a bypass tunnel, which then sends nothing.
    ctx.tunnelAgent.type = CompType::Tnlm;
    if (TNQ_IsAutoBypassTunnel(tunnel)) {
        TNQ_INFO(ctx, "The tunnel is auto bypass tunnel, no need to down to %s", "TNLM");
        return TNQ_OK;
    }
    if (ctx.config.TnqPerfFlag) {
        const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
        TNQ_LogPerfTest(ctx,
                        "TNQ send update tunnel message to tnlm: ucTunnelStatus: %u, IngressAddr: 0x%x, "
                        "EgressAddr: 0x%x, TunnelID: %u",
                        Raw(tunnel.TunnelStatus), key.Ipv4().extTunnelId, key.Ipv4().egress, key.tunnelId);
    }
    return download == TnlmDownload::Update ? TNQ_ReliableSendTnlmUpdateTnl(tunnel, ctx)
                                            : TNQ_ReliableSendTnlmDeleteTnl(tunnel, ctx);
}

// Tells the agent about a P2MP tunnel's end at this node, for which a block is built from the LSP
// just for the message. Updates go out for an egress or a bud only; deletes go out for every role
// but ingress. A transit LSP thus sends no update but does send a delete.
Result TNQ_ReliableSendTnlmDownloadTnlByLsp(const TNQ_LSP_CB_S& lsp, TnlmDownload download, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(IsKnown(download))) return TNQ_ERR;
    const Ipv4LspId id = lsp.key.Ipv4();
    const bool isUpdate = download == TnlmDownload::Update;
    if (isUpdate && lsp.LsrRole != NodeRole::Egress && lsp.LsrRole != NodeRole::Bud) {
        TNQ_INFO(ctx,
                 "No need send update tunnel to tnlm as it is not egress or bud![SendAddr=%x, extid=%x, tunnelid=%u, "
                 "lspid=%u",
                 id.sender, id.extTunnelId, lsp.key.tunnelId, lsp.key.lspId);
        return TNQ_OK;
    }
    // A transit LSP may have been a bud, so its delete is sent.
    if (lsp.LsrRole == NodeRole::Ingress) return TNQ_OK;

    ctx.tunnelAgent.type = CompType::Tnlm;
    // The owner frees the block through `ctx` on each way out, unless an update hands it to the
    // channel.
    EgressTunnel tunnel(TNQ_CreateEgressTunnelCbByLspCb(lsp, ctx), {&ctx});
    if (!tunnel) return TNQ_ERR;
    TNQ_INFO(ctx, "Send p2mp egress tunnel to TNLM by lsp[SendAddr=%x, extid=%x, tunnelid=%u, lspid=%u, msgType=%u",
             id.sender, id.extTunnelId, lsp.key.tunnelId, lsp.key.lspId, Raw(download));
    // An update's entry keeps the block until it is packed, so the block is moved along. A delete
    // copies what it needs while it is queued, so the block can be freed on return.
    const Result result =
        isUpdate ? SendEgressUpdate(std::move(tunnel), ctx) : TNQ_ReliableSendTnlmDeleteTnl(*tunnel, ctx);
    TNQ_INFO(ctx, "Send Tnlm Download Tnl, ret:%u", result);
    return result;
}

// ---- Control messages ----

Result TNQ_ReliableSendTnlmCollectProdAck(const TNLMI_MSG_HEADER_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send collect producer ack message to %s.", "TNLM");
    return SendControl(kOperCollectAnswer, AnswerEntry{{{Kind::Control}, {request.usClassId}}, request.uiTransNum},
                       ctx);
}

Result TNQ_ReliableSendTnlmBatchAddProdBgn(uint16_t classId, TNQ_LOCAL_S& ctx) {
    // A class that does not belong is refused before anything is queued, as in the senders below.
    if (!IsProducerClass(classId)) return TNQ_ERR;
    TNQ_INFO(ctx, "Send batch add producer begin message to %s.", "TNLM");
    return SendControl(kOperProducerBegin, PassEntry{{Kind::Control}, {classId}}, ctx);
}

Result TNQ_ReliableSendTnlmBatchUpdateBegin(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    if (!IsTunnelClass(pass.classId)) return TNQ_ERR;
    TNQ_INFO(ctx, "Send batch update begin message to %s.", "TNLM");
    return SendControl(kOperBatchBegin, PassEntry{{Kind::Control}, pass}, ctx);
}

Result TNQ_ReliableSendTnlmBatchUpdateEnd(const TnlmPass& pass, TNQ_LOCAL_S& ctx) {
    if (!IsTunnelClass(pass.classId)) return TNQ_ERR;
    TNQ_INFO(ctx, "Send batch update end message to tnlm.(tunnel type = %u, ip type = %u)", pass.classId, pass.family);
    // Uses the agent's own channel directly, so unlike the begin message it does not depend on who
    // spoke last.
    TNQ_ReliableSendTnlmMsg(kOperBatchEnd, PassEntry{{Kind::Control}, pass}, QWIXT_URGENT, ctx);
    return TNQ_OK;
}

Result TNQ_ReliableSendTnlmSmoothOrVerifyReqAck(const Control& request, TNLMI_MSG_TYPE_E type, Outcome result,
                                                TNQ_LOCAL_S& ctx) {
    // Besides the two tunnel classes, a request may be for the producers as a whole.
    if (!IsTunnelClass(request.pass.classId) && request.pass.classId != TNLMI_CLASS_PRODUCERS) return TNQ_ERR;
    TNQ_INFO(ctx, "Send smooth (verify) request ack to %s.", "TNLM");
    const AnswerEntry answer{{{Kind::Control}, request.pass}, request.transNum, result};
    // The request's type picks the packer's case: MSG_TNLMI_SMOOTH_REQUEST gives kOperSmoothAnswer
    // and MSG_TNLMI_VERIFICATION_REQUEST gives kOperVerifyAnswer.
    return SendControl(MakeAnswerOper(type, kNoTlv), answer, ctx);
}

Result TNQ_ReliableSendTnlmNotifyEventAck(uint32_t transNum, const Misorder& event, TNQ_LOCAL_S& ctx) {
    // Only these types belong to a numbered stream. The packer takes everything but
    // MSG_TNLMI_UPDATE for the batch stream, so another type let through here would be answered
    // with a number that has nothing to do with it.
    const bool isOfStream = event.msgType == MSG_TNLMI_UPDATE || event.msgType == MSG_TNLMI_BATCH_UPDATE ||
                            event.msgType == MSG_TNLMI_BATCH_UPDATE_END;
    if (!IsTunnelClass(event.pass.classId) || !isOfStream) return TNQ_ERR;
    TNQ_INFO(ctx, "Send notify event ack to %s.", "TNLM");
    const NotifyEntry answer{{{{Kind::NotifyAnswer}, event.pass}, transNum}, event.msgType};
    return SendControl(kOperNotifyAnswer, answer, ctx);
}
