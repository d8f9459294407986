// SR-TE LSPs: nothing is signalled or allocated for them. TEM computes the whole out-label stack, and
// the LSP is that stack with an out-segment index, downloaded to the engines as one entry.
//
// An LSP that TEM reports down stays, stack and all, until its tunnel gets a new LSP or TEM adds it again, so
// that traffic keeps a way out meanwhile. A delete waits for the standby; a delete by the tunnel does not.
#include "client/srte.h"
#include "fes/feature_download.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "frame/timers.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/ctrl_block.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "store/counters.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/next_hop_index.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnlc/oam.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// An LSP that has no stack is logged as an error and left as it is, so the delete paths can call
// this without a test and go on to release the XC.
void ReleaseStack(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.SrteLabeStack) return TNQ_ERROR(ctx, "TNQ_ProcessDelSrTeLsp release NULL lsp SrTeLsp.");
    // A stack belongs either to an LSP or to a stick label. The release takes both owners, and the
    // one that does not apply is null, here the stick label.
    TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
}

// The BFD mode is kept on the tunnel, one field per role, not on the LSP. Mode 2 for the primary
// MBB role sets PriMbbLspBfdMode and leaves the other three fields as they were.
void StoreBfdMode(TNQ_TUNNEL_CB_S& tunnel, SlotRole role, uint8_t mode, TNQ_LOCAL_S& ctx) {
    switch (role) {
        case IF_TNQI_LSP_ROLE_PRIMARY: tunnel.PriLspBfdMode = mode; break;
        case IF_TNQI_LSP_ROLE_SECONDARY: tunnel.SecLspBfdMode = mode; break;
        case IF_TNQI_LSP_ROLE_PRIMARY_MBB: tunnel.PriMbbLspBfdMode = mode; break;
        case IF_TNQI_LSP_ROLE_SECONDARY_MBB: tunnel.SecMbbLspBfdMode = mode; break;
        default: TNQ_REPORT_FAULT("SR-TE LSP role %u", Raw(role)); tunnel.SecMbbLspBfdMode = mode;
    }
    TNQ_INFO(ctx, "The sr te lsprole %d, bfdmode %d.", Raw(role), mode);
}

// An IPv6 tunnel's SR-TE LSPs and an SRv6 tunnel's LSPs are in the IPv6 tree, each under its own key type; the
// rest, with their P2P keys, in the other.
template <class Visit>
void ForEachLspOfTunnel(const TNQ_TUNNEL_CB_S& tunnel, Visit visit, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    if (key.IsIpv6()) {
        const LspKeyType type = key.type == TunnelKeyType::Srh ? LspKeyType::Srh : LspKeyType::Ipv6;
        // LSP id 0 makes this a lower bound: FindOrNext gives the LSP with this key or, failing
        // that, the one that follows it in the tree.
        const TNQ_LSP_KEY_S first = MakeIpv6LspKey(type, key.tunnelId, 0, key.ipv6);
        for (TNQ_LSP_CB_S* lsp = ctx.lsps.ipv6ByKey.FindOrNext(first); lsp;) {
            // The walk stops at the first key of another type, tunnel or pair of ends, so it
            // relies on the tree keeping the LSPs of one tunnel next to each other. Running off
            // the tunnel's last LSP is the normal way out.
            if (lsp->key.type != type || lsp->key.tunnelId != key.tunnelId ||
                CompareIpv6Ends(lsp->key.ipv6, key.ipv6) != 0) {
                return;
            }
            // The successor is read before the visit, because the visitor may release the LSP it
            // is given, and the tree could not be followed from it afterwards.
            TNQ_LSP_CB_S* next = ctx.lsps.ipv6ByKey.Next(*lsp);
            visit(*lsp);
            lsp = next;
        }
        return;
    }
    const Ipv4Session& session = key.ipv4;
    const TNQ_LSP_KEY_S first =
        MakeLspKey(LspKeyType::P2p, key.tunnelId, 0, {session.egress, session.extTunnelId, session.extTunnelId, 0});
    for (TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.FindOrNext(first); lsp;) {
        if (lsp->key.type != LspKeyType::P2p || lsp->key.tunnelId != key.tunnelId ||
            lsp->key.ipv4.egress != session.egress || lsp->key.ipv4.extTunnelId != session.extTunnelId) {
            return;
        }
        TNQ_LSP_CB_S* next = ctx.lsps.byKey.Next(*lsp);
        visit(*lsp);
        lsp = next;
    }
}

}  // namespace

// The visitor may delete the LSP handed to it, as the delete of a tunnel does, but not the one
// that follows, which the walk already holds. The callable is only borrowed for the length of the
// call.
void TNQ_ForEachLspOfTunnel(const TNQ_TUNNEL_CB_S& tunnel, FunctionRef<void(TNQ_LSP_CB_S&)> visit, TNQ_LOCAL_S& ctx) {
    ForEachLspOfTunnel(tunnel, visit, ctx);
}

// Index 0 means that none is allocated. Any other value is kept, so a repeated call is harmless: 7
// stays 7 and gives true, while 0 is replaced by a fresh index or the call gives false.
bool TNQ_AllocStackIndex(uint32_t& index, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (index != 0) return true;
    if (TNQ_AllocOutsegIndex(index, IndexMode::Fresh, ctx) == TNQ_INDEX_OK) return true;
    // Whatever the failed allocation left behind is cleared, or the next call would take it for an
    // index already held and report success.
    index = 0;
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocOutSegIndexFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(key), ctx);
    return false;
}

// The smoothing number has two homes: the LSP itself when its key is IPv6, the label stack
// otherwise. For other keys an LSP without a stack gets no number here; its stack is stamped when
// TNQ_UpdateSrTeLabelStack makes it.
void TNQ_SetIpv6LspSmoothVerNum(TNQ_LSP_CB_S& lsp, uint32_t version) {
    if (lsp.key.IsIpv6()) {
        lsp.SmoothVerNum = version;
        lsp.AgingState = 0;
    } else if (lsp.SrteLabeStack) {
        lsp.SrteLabeStack->SmthVerNum = version;
    }
}

// Three cases: without the label stack TLV the LSP keeps what it has; with the TLV and no labels
// it loses its stack, here and at the engines; with labels it gets a new stack block. For three
// labels the block has LabelNum 3 and index 0, and nothing is downloaded yet, which is left to the
// caller.
Result TNQ_UpdateSrTeLabelStack(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, const char* keyText,
                                TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_LABEL_STACK)) return TNQ_OK;
    const uint8_t count = request.stSrTeLabelStack.ucLabelNum;
    TNQ_INFO(ctx, "Create srte lsp cb.(labelNum = %u)", count);
    if (count == 0) {
        if (lsp.SrteLabeStack) {
            // The engines are told first, since the delete is made from the stack block that the
            // next line releases.
            TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_DELETE, ctx);
            TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
        }
        return TNQ_OK;
    }
    if (lsp.SrteLabeStack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    // The count comes from the message and sets the length of the copy below, so it is checked
    // before that. Exactly TNQ_MAX_SRTE_LABELS still passes; one more fails, and the LSP is then
    // without a stack.
    if (!TNQ_EXPECT(count <= TNQ_MAX_SRTE_LABELS)) return TNQ_ERR_FAILED;
    auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
    if (!TNQ_EXPECT(stack)) return TNQ_ERR_FAILED;
    stack->LabelNum = count;
    stack->AgingState = 0;
    stack->SmthVerNum = ctx.peers.tem.uiSmoothNum;
    std::copy_n(request.stSrTeLabelStack.labels.begin(), count, stack->labels.begin());
    stack->lsp = &lsp;
    // Zero marks the index as still to be allocated; TNQ_CreateSrTeOutSegmentCb does that when the
    // request has an out-segment.
    stack->LabelStackIndex = 0;
    // Stick labels use the same type of stack block, so the flag records which kind of owner this
    // one has.
    stack->Flag = TNQ_STACK_OF_LSP;
    TNQ_AttachSrTeLspStack(lsp, *stack, ctx);
    TNQ_INFO(ctx, "TNQ create srte lspcb. (labelNum=%u, lsp-info=%s)", count, keyText);
    return TNQ_OK;
}

// Must run after TNQ_UpdateSrTeLabelStack, because the index goes into the stack made there.
// Without the out-segment TLV, index and MTU stay as they are; with the TLV but no stack, only the
// MTU is taken.
Result TNQ_CreateSrTeOutSegmentCb(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_OUT_SEG)) return TNQ_OK;
    if (lsp.SrteLabeStack) {
        if (!TNQ_AllocStackIndex(lsp.SrteLabeStack->LabelStackIndex, request.stLspKey, ctx)) return TNQ_ERR_FAILED;
        // The stack is linked under its index, so this has to wait until the index is known to be
        // allocated.
        TNQ_LinkByIndex(*lsp.SrteLabeStack, ctx);
    }
    lsp.Mtu = request.out.uiMtu;
    return TNQ_OK;
}

// Makes the LSP if the caller has none, then its stack, out-segment index and control block. It is
// all or nothing: ctrl is set only on success, and on failure lsp comes back null with everything
// released, an LSP that was passed in included.
Result TNQ_CreateLocalResSrTeLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                                 TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive srte lsp msg create lsp cb from TEM.");
    if (!lsp) {
        lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx);
        if (!lsp) {
            TNQ_ERROR(ctx, "Receive srte lsp msg create lsp cb failed.");
            TNQ_REPORT_FAULT("no SR-TE LSP could be made");
            return TNQ_ERR_FAILED;
        }
        TNQ_SetIpv6LspSmoothVerNum(*lsp, ctx.peers.tem.uiSmoothNum);
    }
    const KeyText key = LspKeyText(lsp->key);
    TNQ_INFO(ctx, "TNQ_CreateLocalResSrTeLsp. (lsp-info=%s, uiLspXcIndex=0x%x)", key.c_str(), lsp->LspXcIndex);

    TNQ_LSP_CTRL_CB_S* made = nullptr;
    // The order matters: the index needs the stack, and the control block is made only once both
    // steps have succeeded. The first failure skips the rest and falls to the cleanup below.
    if (TNQ_UpdateSrTeLabelStack(request, *lsp, key.c_str(), ctx) == TNQ_OK &&
        TNQ_CreateSrTeOutSegmentCb(request, *lsp, ctx) == TNQ_OK &&
        (made = TNQ_CreateOrUpdateCtrlCb(*lsp, TNQ_CTRL_CB_KEY_S{}, request, nullptr, nullptr, ctx))) {
        ctrl = made;
        return TNQ_OK;
    }
    // The stack goes before the XC, as it is reached through the LSP. It may be missing here, when
    // the LSP came without labels or its stack could not be made.
    if (lsp->SrteLabeStack) TNQ_ReleaseSrTeLspCb(lsp, nullptr, *lsp->SrteLabeStack, ctx);
    TNQ_ReleaseXC(*lsp, ctx);
    lsp = nullptr;
    return TNQ_ERR_FAILED;
}

// Once the tunnel is found, every path ends in an answer to TEM that carries the request's
// transNum. Before that, the request is dropped with TNQ_OK and no answer: while the backup
// database is still recovering, or when no tunnel matches the key.
Result TNQ_ProcessAddSrTeLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsAllTableEndRecovery(ctx)) {
        TNQ_REPORT_FAULT("SR-TE LSP added before the backup database has recovered");
        return TNQ_OK;
    }
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv common srte lsp msg(%s), transNum is %u.", key.c_str(), request.uiTransNum);
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(request.stLspKey, ctx);
    if (!tunnel) return TNQ_OK;
    tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_SRTE_LSP_ADDED;

    AnswerCode code = AnswerCode::Success;
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    // TEM adds again an LSP that it reported down, whose delete was lost on the way: the LSP is made anew, as
    // TEM's new LSP of the tunnel. Left as it was, it would stay down with its old labels, and as TEM's aging
    // passes over an LSP that is down, nothing would take its stack off the engines once TEM let it go.
    if (lsp && TNQ_IsLabelDownLsp(*lsp) && !lsp->SrteLabeStack->IsWaitintSlaveDelRsp) {
        TNQ_DelLabelDownLsp(*lsp, ctx);
        lsp = nullptr;
    }
    // An LSP that exists is answered for as it stands: neither labels nor BFD mode are taken from
    // the request, and nothing is downloaded or backed up again.
    if (lsp) {
        if (lsp->SrteLabeStack && lsp->SrteLabeStack->IsWaitintSlaveDelRsp) {
            code = AnswerCode::Failed;
            TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                           "TNQ find wait slave delete lspCb when process add srte lsp. (usLspId:%u, TnnID:%u)",
                           request.stLspKey.lspId, request.stLspKey.tunnelId);
        }
        TNQ_INFO(ctx, "The lsp cb existed (%s), transNum is %u, ucReturnCode is %u.", key.c_str(), request.uiTransNum,
                 Raw(code));
        return TNQ_RspTemSrTeLspMsg(lsp, &request, code, request.uiTransNum, ctx);
    }

    TNQ_DelHistoryLabelDownLsp(request.stLspKey, ctx);
    TNQ_LSP_CTRL_CB_S* ctrl = nullptr;
    if (TNQ_CreateLocalResSrTeLsp(request, lsp, ctrl, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Create local resource for sr-te lsp failed (%s), transNum is %u.", key.c_str(),
                  request.uiTransNum);
        // The failed creation has already released the LSP, so the answer is built from the
        // request alone.
        return TNQ_RspTemSrTeLspMsg(nullptr, &request, AnswerCode::Failed, request.uiTransNum, ctx);
    }
    // The engines get the entry only now, when the stack has its labels and the request's
    // out-segment has been handled. An LSP added without labels has nothing to download.
    if (lsp->SrteLabeStack) TNQ_DownloadToAllFESForSrTeLsp(*lsp->SrteLabeStack, FESI_OPER_UPDATE, ctx);
    StoreBfdMode(*tunnel, request.ucSrTeLspRole, request.ucSrTeBfdMode, ctx);
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SRTE_ADDED;
    TNQ_RefreshLspState(*lsp, ctx);
    // The copies for the standby and the backup database come after the trace flag and state are
    // set, so that they are taken from the finished LSP.
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupSrLsp(*lsp, false, ctx);
    return TNQ_RspTemSrTeLspMsg(lsp, &request, code, request.uiTransNum, ctx);
}

// The engines drop the entry at once in either mode. What waitForStandby decides is whether the
// LSP and its stack stay here until the standby answers or are released before this returns.
void TNQ_ProcessDelSrTeLsp(const TNQ_COMMON_LSP_MSG_S& request, bool waitForStandby, TNQ_LOCAL_S& ctx) {
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv delete sr te lsp info msg(%s)", key.c_str());
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find the lspcb when recv msg of del SrTe Lsp.");
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SRTE_DELETED;
    const Ipv4LspId id = lsp->key.Ipv4();
    TNQ_INFO(ctx,
             "TNQ_ProcessDelSrTeLsp (usKeyType=%d, usLspType=%d, ucLsrRole=%d, usLspID=%d, usTunnelID=%d, "
             "stSenderAddr=%d, stEgressAddr=%d, uiLspXcIndex=%u, uiIsNeedWaitSlaveAck=%u)",
             Raw(lsp->key.type), lsp->LspType, Raw(lsp->LsrRole), lsp->key.lspId, lsp->key.tunnelId, id.sender,
             id.egress, lsp->LspXcIndex, waitForStandby);

    if (lsp->SrteLabeStack) {
        TNQ_DownloadToAllFESForSrTeLsp(*lsp->SrteLabeStack, FESI_OPER_DELETE, ctx);
    } else {
        TNQ_ERROR(ctx, "Del sr lsp label stack is NULL (%s).", key.c_str());
    }
    if (ctx.ha.ReleasesWait()) {
        TNQ_INFO(ctx, "Has slave, Send delete the label stack for (%s)", key.c_str());
        // Only a release that was really sent leaves the delete pending. If sending fails no
        // answer can be expected, so control falls through and the LSP is released here, as it is
        // without a standby.
        if (waitForStandby) {
            // The standby's answer finishes the delete.
            if (TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_REL_LSP, ctx) == TNQ_OK) return;
        } else if (ctx.ha.BacksUpChanges()) {
            // The LSP goes now. A release that waits for an answer is packed from the LSP, found by its XC
            // index, and would find nothing; this one carries the key itself. Before the batch has begun,
            // the batch leaves the LSP out and the standby ages it.
            TNQ_SendRBRelSrTeLspNoReply(*lsp, TNQ_RB_REL_LSP_NO_REPLY, ctx);
        }
    }
    // The database record is found by the LSP's key, so it goes while the LSP still exists. The
    // stack follows, and the XC comes last, after which the LSP is not touched.
    TNQ_COR_KOT_DeleteSrLsp(lsp->key, ctx);
    TNQ_INFO(ctx, "No slave, delete the label stack for (%s)", key.c_str());
    ReleaseStack(*lsp, ctx);
    TNQ_ReleaseXC(*lsp, ctx);
}

// Marks the LSP and its stack as down but releases neither, and sends no delete to the engines, so
// their entry keeps forwarding. The mark lets a later add from TEM tell this LSP from a working
// one and build it anew.
void TNQ_ProcessSrTeLspDown(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "Rcv srte lsp down info msg.(%s)", key.c_str());
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find the lspcb, return.");
    const Ipv4LspId id = lsp->key.Ipv4();
    TNQ_INFO(ctx,
             "Process srte lsp down(usKeyType=%d, usLspType=%d, ucLsrRole=%d, usLspID=%d, usTunnelID=%d, "
             "stSenderAddr=%d, stEgressAddr=%d, uiLspXcIndex=%u)",
             Raw(lsp->key.type), lsp->LspType, Raw(lsp->LsrRole), lsp->key.lspId, lsp->key.tunnelId, id.sender,
             id.egress, lsp->LspXcIndex);

    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Has slave, send the srte lsp down for (%s)", key.c_str());
        // A failed send does not stop the work: the LSP is still taken down on this board.
        TNQ_EXPECT(TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_SRTE_LSP_DOWN, ctx) == TNQ_OK);
    } else {
        TNQ_INFO(ctx, "No have slave, no need send srte lsp down msg for (%s)", key.c_str());
    }
    // Only the ingress deletes the BFD session. If the tunnel is not found this step is skipped,
    // and the LSP is marked down all the same.
    if (lsp->LsrRole == NodeRole::Ingress) {
        if (TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp->key, ctx)) {
            TNQ_INFO(ctx, "delete bfd session.(LspXcIndex=%u, PriLspBfdMode=%u)", lsp->LspXcIndex,
                     tunnel->PriLspBfdMode);
            TNQ_IngressDeleteCBfdSessionByBfdMode(*tunnel, lsp->LspXcIndex, tunnel->PriLspBfdMode, ctx);
        }
    }
    TNQ_DeleteTimer(lsp->waitBfdStateTimer, ctx);
    if (lsp->SrteLabeStack) {
        lsp->SrteLabeStack->IsLabelDown = true;
        TNQ_INFO(ctx, "have set srte label down.");
    }
    lsp->LspState = TNQ_LSP_DOWN;
    // The recount follows the change of LspState, as it has to see the LSP as down.
    TNQ_RecountLspForDisplays(*lsp, ctx);
    TNQ_INFO(ctx, "have set srte lsp down.");
}

// Deletes at once, without a message to the standby from here, unlike TNQ_ProcessDelSrTeLsp. LSPs
// of other types are left alone, so it can be called on whatever a tunnel's walk or XC index turns
// up.
void TNQ_ProcessDelSRTELsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_SRTE)) return TNQ_INFO(ctx, "Not a srte lsp, no need to delete it.");
    // The engines were already told to delete this one, and the standby's answer will release it;
    // doing so now would leave that answer without its LSP.
    if (lsp.SrteLabeStack && lsp.SrteLabeStack->IsWaitintSlaveDelRsp) {
        return TNQ_INFO(ctx, "Wait the slave ack, no need to delete the srte lsp again.");
    }
    TNQ_ClearTnlLabelDownInfoWhenDelLsp(lsp, ctx);
    if (lsp.SrteLabeStack) {
        TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_DELETE, ctx);
    } else {
        TNQ_ERROR(ctx, "In del sret lsp, the sr te lsp label stack is NULL.");
    }
    TNQ_COR_KOT_DeleteSrLsp(lsp.key, ctx);
    ReleaseStack(lsp, ctx);
    TNQ_ReleaseXC(lsp, ctx);
}

// Index 0 stands for an empty slot. An index that no longer leads to an LSP is passed over too, so
// a slot may name one that has just been deleted.
void TNQ_DelSrTeLspByXcIndex(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = xcIndex != 0 ? TNQ_GetLspCbByXcIndex(xcIndex, ctx) : nullptr;
    if (!lsp) return;
    TNQ_INFO(ctx, "delete the primary lsp.");
    TNQ_ProcessDelSRTELsp(*lsp, ctx);
}

// Works in two passes: first the LSPs in the tunnel's four slots, then whatever else has the
// tunnel's key, such as an older LSP that no slot names. With a primary of 5 and the other slots
// 0, the first pass deletes only 5 and the walk finds the rest.
void TNQ_ProcessDelSRTELspByDelTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) return TNQ_INFO(ctx, "Is not srte, no need del srte.");
    // The four indexes are copied into the list before the first delete, so the loop does not
    // depend on what a delete does to the tunnel's fields.
    for (const uint32_t xcIndex :
         {tunnel.PriLspXcIndex, tunnel.SecLspXcIndex, tunnel.PriMbbLspXcIndex, tunnel.SecMbbLspXcIndex}) {
        TNQ_DelSrTeLspByXcIndex(xcIndex, ctx);
    }
    ForEachLspOfTunnel(
        tunnel,
        [&](TNQ_LSP_CB_S& lsp) {
            TNQ_INFO(ctx, "delete the old lsp.");
            TNQ_ProcessDelSRTELsp(lsp, ctx);
        },
        ctx);
}

// Only the tunnel block changes here; downloading or backing up the colour is up to the caller.
// The colour value is stored even when the request disables it.
void TNQ_UpdateTnlColorInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S&) {
    tunnel.ColorEnable = request.ucColorEnable;
    tunnel.Color = request.uiColor;
}
