// The stages of a resynchronisation that send the objects of segment routing: the ILMs and stacks of stick labels,
// the SID stacks of SRv6 LSPs and the IIDs of their SIDs, SR-TP remote labels, binding SIDs, and last the stacks
// of SR-TE LSPs whose keys are IPv6 ones. Only the remote labels go to the P2MP table too.
//
// SRv6 and IPv6 SR-TE LSPs share a tree, so each of their stages passes over the other kind; that costs a step
// of the walk and no room in the message. A stack whose release waits for the standby has already been deleted
// at the engines, and is not sent again.
#include "fes/feature_download.h"
#include "fes/resync.h"
#include "store/srh.h"

namespace {

constexpr size_t kIlmSize = fesi::kObjectTlvSize<fesi::SrTeIlm>;
constexpr size_t kLabelStackSize = fesi::kObjectTlvSize<fesi::SrTeLabelStack>;
constexpr size_t kSidStackSize = fesi::kObjectTlvSize<fesi::SrhSidStack>;
constexpr size_t kIidSize = fesi::kObjectTlvSize<fesi::SrhIid>;
constexpr size_t kRemoteLabelSize = fesi::kObjectTlvSize<fesi::RemoteLabel>;
constexpr size_t kBindingSidSize = fesi::kObjectTlvSize<fesi::BindingSid>;

// What a remote label's key is left at once its stage is over.
constexpr uint32_t kNoRemoteLabel = 0xFFFFFFFF;

bool ServesP2p(const FesiPass& pass) { return pass.usTableId == FESI_TABLE_P2P; }

// ---- Stick labels ----

// A stick label may have been given no labels. Its downloads then send neither its stack nor its ILM, and
// neither does a resynchronisation, which would leave the engines an ILM that leads nowhere.
bool HasLabels(const TNQ_STICK_LABEL_CB_S& stickLabel) {
    return stickLabel.SrteLabeStack && stickLabel.SrteLabeStack->LabelNum > 0;
}

bool TNQ_PackFesiSmoothMsgSrTeIlm(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    return walk.Over(ctx.lsps.stickLabelsByLabel, pass.stickLabel, [&](const TNQ_STICK_LABEL_CB_S& stickLabel) {
        if (!HasLabels(stickLabel)) return true;
        if (!walk.Admit(kIlmSize)) return false;
        TNQ_EncodeTlvFesiUpdSrTeIlmL1(stickLabel, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

bool TNQ_PackFesiSmoothMsgSrTeStickLabel(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    return walk.Over(ctx.lsps.stickLabelsByLabel, pass.stickLabel, [&](const TNQ_STICK_LABEL_CB_S& stickLabel) {
        if (!HasLabels(stickLabel)) return true;
        if (!walk.Admit(kLabelStackSize)) return false;
        TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(*stickLabel.SrteLabeStack, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

// ---- The IPv6 tree ----

const TNQ_SRH_SID_STACK_S* SentSidStack(const TNQ_LSP_CB_S& lsp) {
    const TNQ_SRH_SID_STACK_S* stack = lsp.Is(TNQ_LSP_TYPE_SRH) ? lsp.Ipv6SIDLsp : nullptr;
    return stack && stack->SIDNum > 0 && !stack->IsWaitintSlaveDelRsp ? stack : nullptr;
}

bool TNQ_PackFesiSmoothMsgSrhSidStack(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    return walk.Over(ctx.lsps.ipv6ByKey, pass.ipv6LspKey, [&](const TNQ_LSP_CB_S& lsp) {
        const TNQ_SRH_SID_STACK_S* stack = SentSidStack(lsp);
        if (!stack) return true;
        if (!walk.Admit(kSidStackSize)) return false;
        TNQ_EncodeTlvFesiUpdSrhSidStackL1(*stack, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

bool TNQ_PackFesiSmoothMsgIpv6SrTeLabelStack(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.labelStacks == 0) return true;  // every LSP would be passed over
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    return walk.Over(ctx.lsps.ipv6ByKey, pass.ipv6LspKey, [&](const TNQ_LSP_CB_S& lsp) {
        const TNQ_SRTE_STACK_CB_S* stack = TNQ_SrTeStackAtEngines(lsp);
        if (!stack) return true;
        if (!walk.Admit(kLabelStackSize)) return false;
        TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(*stack, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

// ---- SIDs, remote labels and binding SIDs ----

bool TNQ_PackFesiSmoothMsgSrhIid(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    // A SID that RM6 has not answered for has given the engines no IID, and gets none from here.
    return walk.Over(ctx.tunnels.sids, pass.srhSid, [&](const TNQ_SRH_SID_INFO_S& info) {
        if (!TNQ_SRH_HasRm6Answer(info)) return true;
        if (!walk.Admit(kIidSize)) return false;
        TNQ_EncodeTlvFesiUpdSrhIidL1(info, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

bool TNQ_PackFesiSmoothMsgSrTeRemoteLabel(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    return walk.Over(ctx.lsps.remoteLabelsByLabel, pass.remoteLabel, [&](const TNQ_SRTP_REMOTE_LABEL_CB_S& label) {
        if (!walk.Admit(kRemoteLabelSize)) {
            TNQ_INFO(ctx,
                     "TNQ pack smooth remote label to fes, the buffer length is not enough. [EncodeLen=0x%x, "
                     "bufferLen=0x%x]",
                     static_cast<unsigned>(out.Length()), static_cast<unsigned>(out.Capacity()));
            return false;
        }
        TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL1(label, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

// A binding SID whose tunnel cannot be named ends the message; the next one begins behind it. So does one
// that the label agent has not granted yet: the engines get it when it is, and lose it only if they had it.
bool TNQ_PackFesiSmoothMsgBindingSid(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    bool passedOver = false;
    const bool atEnd = walk.Over(ctx.lsps.bindingSids, pass.bindingSid, [&](const TNQ_BINDING_SID_CB_S& bindingSid) {
        if (!walk.Admit(kBindingSidSize)) return false;
        const bool granted = bindingSid.LabelState > TNQ_LABEL_STATUS_APPLY;
        const TNQ_TUNNEL_CB_S* tunnel = granted ? TNQ_GetValidTunnelCbByBindingSidInfo(bindingSid, ctx) : nullptr;
        if (!tunnel) {
            passedOver = true;
            return false;
        }
        TNQ_EncodeTlvFesiUpdBindingSidL1(*tunnel, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
    if (atEnd || !passedOver) return atEnd;
    const TNQ_BINDING_SID_CB_S* next = ctx.lsps.bindingSids.FindNext(pass.bindingSid);
    if (!next) return true;
    pass.bindingSid = next->BindingSid;
    return false;
}

}  // namespace

void TNQ_PackProcFesiSmoothMsgSrTeIlm(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ServesP2p(pass) && !TNQ_PackFesiSmoothMsgSrTeIlm(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes sr te ilm data[ClassID=0x%x]!", pass.usTableId);
    pass.stage = FESI_STAGE_STICK_LABEL;
    TNQ_SeedResumeKey(pass.stickLabel, ctx.lsps.stickLabelsByLabel);
}

void TNQ_PackProcFesiSmoothMsgSrTeStickLabel(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ServesP2p(pass) && !TNQ_PackFesiSmoothMsgSrTeStickLabel(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes sr te stick label data[ClassID=0x%x]!", pass.usTableId);
    pass.stickLabel = 0;
    pass.stage = FESI_STAGE_SRH_SID_STACK;
    TNQ_SeedResumeKey(pass.ipv6LspKey, ctx.lsps.ipv6ByKey);
}

void TNQ_PackProcFesiSmoothMsgSrhSidStack(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ServesP2p(pass) && !TNQ_PackFesiSmoothMsgSrhSidStack(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes srh sid stack data[ClassID=0x%x]!", pass.usTableId);
    pass.ipv6LspKey = {};
    pass.stage = FESI_STAGE_SRH_IID;
    if (TNQ_SeedResumeKey(pass.srhSid, ctx.tunnels.sids)) {
        TNQ_INFO(ctx, "Find srh info node data, go on smooth fes srh iid data[ClassId=0x%x]!", pass.usTableId);
    }
}

void TNQ_PackProcFesiSmoothMsgSrhIid(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ServesP2p(pass) && !TNQ_PackFesiSmoothMsgSrhIid(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes srh iid data[ClassID=0x%x]!", pass.usTableId);
    pass.srhSid = {};
    pass.stage = FESI_STAGE_ASSOCI_TNL_GRP;
    TNQ_SeedResumeKey(pass.associatedGroupKey, ctx.tunnels.associatedMembers);
}

// The one stage of this family that also fills the P2MP table.
void TNQ_PackProcFesiSmoothMsgSrTeRemoteLabel(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackFesiSmoothMsgSrTeRemoteLabel(pass, out, ctx)) return;

    pass.remoteLabel = kNoRemoteLabel;
    pass.stage = FESI_STAGE_BINDING_SID;
    TNQ_INFO(ctx, "Set smooth fes onging mask: %u.", Raw(pass.stage));
    if (const TNQ_BINDING_SID_CB_S* first = ctx.lsps.bindingSids.First()) {
        pass.bindingSid = first->BindingSid;
        TNQ_INFO(ctx, "Get first binding-sid cb[binding-sid =%u, TunnelNameIndex=%u].", first->BindingSid,
                 first->TunnelNameIndex);
    }
}

void TNQ_PackProcFesiSmoothMsgBindingSid(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ServesP2p(pass) && !TNQ_PackFesiSmoothMsgBindingSid(pass, out, ctx)) return;

    pass.bindingSid = 0;
    pass.stage = FESI_STAGE_IPV6_SRTE_LSP;
    TNQ_INFO(ctx, "Set smooth fes onging mask: %u.", Raw(pass.stage));
    if (TNQ_SeedResumeKey(pass.ipv6LspKey, ctx.lsps.ipv6ByKey)) {
        TNQ_INFO(ctx, "Find ipv6 srte label stack data, go on smooth fes ipv6 srte label stack data[ClassId=0x%x]!",
                 pass.usTableId);
    }
}

void TNQ_PackProcFesiSmoothMsgIpv6SrTeLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ServesP2p(pass) && !TNQ_PackFesiSmoothMsgIpv6SrTeLabelStack(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes ipv6 srte label stack data[ClassID=0x%x]!", pass.usTableId);
    pass.ipv6LspKey = {};
    pass.stage = FESI_STAGE_DONE;
}
