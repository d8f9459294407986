// The LSP stages of a resynchronisation. An LSP is sent in four steps, and one with many segments may fill a
// message half-way: the pass's stage and its segment keys then say where inside the LSP to go on.
#include "fes/feature_encode.h"
#include "fes/resync.h"
#include "fes/xc_attribute.h"
#include "frame/key_text.h"
#include "ha/standby.h"

namespace {

constexpr size_t kIlmSize = fesi::kObjectTlvSize<fesi::Ilm>;
constexpr size_t kXcAttrSize = fesi::kObjectTlvSize<fesi::XcAttr>;

// A static LSP that moves to another in-interface keeps its old in-segment until the new out-segment is up, under
// the same configured label. The engines hold one ILM of the label and XC index: the active in-segment's.
bool HandsItsIlmToTheActiveOne(const TNQ_IN_SEGMENT_CB_S& inSeg) {
    const TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    return lsp.key.IsStatic() && inSeg.key.InLabel == lsp.activeInSeg.InLabel && inSeg.key != lsp.activeInSeg;
}

// ---- The steps of one LSP. Each says false when the message has no room for it. ----

bool PackIlms(const TNQ_LSP_CB_S& lsp, FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_WalkWhile(lsp.inSegs, pass.inSegKey, [&](const TNQ_IN_SEGMENT_CB_S& inSeg) {
        if (inSeg.LabelState != TNQ_INSEG_STATUS_READY) {
            TNQ_INFO(ctx, "Inseg`s state is not up!");
            return true;
        }
        if (HandsItsIlmToTheActiveOne(inSeg) || TNQ_IsMarkedCopyLeft(inSeg, ctx)) return true;
        if (out.Room() < kIlmSize) return false;
        (lsp.Is(TNQ_LSP_TYPE_P2MP) ? TNQ_EncTlvFesiSmoothP2mpIlmL : TNQ_EncTlvFesiSmoothIlmL)(inSeg, out, ctx);
        return true;
    });
}

bool PackNhlfes(const TNQ_LSP_CB_S& lsp, FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_WalkWhile(lsp.outSegs, pass.outSegKey, [&](TNQ_OUT_SEGMENT_CB_S& outSeg) {
        if (outSeg.SegmentState != TNQ_OUT_SEG_STATUS_UP) return true;
        if (out.Room() < fesi::kProtectedNhlfeSize) return false;
        TNQ_EncTlvFesiSmoothNhlfe(outSeg, out, ctx);
        return true;
    });
}

// An LSP that holds nothing but copies of in-segments that the master let go, and that this board has yet to give
// up, goes with them; the give-up tells the engines nothing, so they are given nothing of it.
bool HoldsMarkedCopiesAlone(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    if (lsp.outSegs.First() || !lsp.inSegs.First()) return false;
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (!TNQ_IsMarkedCopyLeft(inSeg, ctx)) return false;
    }
    return true;
}

// What the LSP's own block can tell is asked first: most LSPs have no attribute, and their segments stay untouched.
bool PackXcAttr(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kXcAttrSize) return false;
    if (!TNQ_LspTypeHasXcAttr(lsp) || TNQ_IsStaticCrLspBeforeEgress(lsp)) return true;
    if (HoldsMarkedCopiesAlone(lsp, ctx)) return true;
    if (TNQ_IsUncountedRsvpLsp(lsp, ctx)) {
        TNQ_INFO(ctx, "RSVP LSP No need smooth xc Attr, transit statistic:%u.", ctx.config.ucTransitStatisticFlag);
    } else if (TNQ_IsNeedUpdateXcAttr(lsp, ctx)) {
        TNQ_EncTlvFesiSmoothXcAttr(lsp, out, ctx);
    }
    return true;
}

bool PackBackupLabel(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kIlmSize) return false;
    const TNQ_LSP_RING_INFO_S* ring = lsp.key.IsStatic() ? lsp.RingInfo : nullptr;
    if (ring && IsGiven(ring->BackupLabel) && ring->BackupLabelState == RingBackupLabelState::Granted) {
        TNQ_EncTlvFesiSmoothBackupLabelIlm(lsp, out, ctx);
    }
    return true;
}

// Whether the LSP is now complete.
bool TNQ_PackFesiSmoothMsgSegment(const TNQ_LSP_CB_S& lsp, FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pass.stage) {
        case FESI_STAGE_ILM:
            if (!PackIlms(lsp, pass, out, ctx)) return false;
            pass.stage = FESI_STAGE_NHLFE;
            [[fallthrough]];
        case FESI_STAGE_NHLFE:
            if (!PackNhlfes(lsp, pass, out, ctx)) return false;
            pass.stage = FESI_STAGE_XC_ATTR;
            [[fallthrough]];
        case FESI_STAGE_XC_ATTR:
            if (!PackXcAttr(lsp, out, ctx)) return false;
            if (pass.usTableId != FESI_TABLE_P2P) return true;
            pass.stage = FESI_STAGE_BACKUP_LABEL;
            [[fallthrough]];
        case FESI_STAGE_BACKUP_LABEL: return PackBackupLabel(lsp, out, ctx);
        default: return true;
    }
}

// ---- The walks ----

// Enough for the usual LSP, so that it is not spread over two messages.
size_t TNQ_CalcFesiSmoothMsgSegment(const TNQ_LSP_CB_S& lsp) {
    return kXcAttrSize + (lsp.inSegs.Empty() ? 0 : kIlmSize) + (lsp.outSegs.Empty() ? 0 : fesi::kProtectedNhlfeSize);
}

void BeginLsp(FesiPass& pass) {
    pass.stage = FESI_STAGE_ILM;
    pass.inSegKey = {};
    pass.outSegKey = {};
}

bool TNQ_PackFesiSmoothMsgLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The place inside an LSP that is gone means nothing in the next one.
    if (!ctx.lsps.byKey.Find(pass.lspKey)) BeginLsp(pass);

    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    return walk.Over(ctx.lsps.byKey, pass.lspKey, [&](const TNQ_LSP_CB_S& lsp) {
        if (lsp.Is(TNQ_LSP_TYPE_GMPLS)) return true;
        if (pass.usTableId == FESI_TABLE_P2P && !lsp.Is(TNQ_LSP_TYPE_P2P)) return true;

        // The P2MP table also carries the attributes of the other LSPs.
        if (pass.usTableId == FESI_TABLE_P2MP && !lsp.Is(TNQ_LSP_TYPE_P2MP)) pass.stage = FESI_STAGE_XC_ATTR;
        TNQ_INFO(ctx, "tnq smooth with fes and find one lsp to pack [KeyType=%u].", Raw(lsp.key.type));
        if (!walk.Admit(TNQ_CalcFesiSmoothMsgSegment(lsp))) return false;
        if (!TNQ_PackFesiSmoothMsgSegment(lsp, pass, out, ctx)) return false;
        BeginLsp(pass);
        return true;
    });
}

bool TNQ_IsNeedSmoothSrTeLsp(const FesiPass& pass, const TNQ_LSP_CB_S& lsp) {
    if (pass.usTableId == FESI_TABLE_P2P && !lsp.Is(TNQ_LSP_TYPE_SRTE)) return false;
    const TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack;
    return stack && stack->LabelNum > 0 && !stack->IsWaitintSlaveDelRsp;
}

bool TNQ_PackFesiSmoothMsgSrTeLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.labelStacks == 0) return true;  // every LSP would be passed over
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothLspBufFullNum);
    return walk.Over(ctx.lsps.byKey, pass.lspKey, [&](const TNQ_LSP_CB_S& lsp) {
        if (!TNQ_IsNeedSmoothSrTeLsp(pass, lsp)) return true;
        TNQ_INFO(ctx, "TNQ_PackFesiSmoothMsgSrTeLsp. (KeyType=%u, lsp-info=%s, uiLspXcIndex=%u)", Raw(lsp.key.type),
                 LspKeyText(lsp.key).c_str(), lsp.LspXcIndex);
        if (!walk.Admit(fesi::kObjectTlvSize<fesi::SrTeLabelStack>)) return false;
        TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(*lsp.SrteLabeStack, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

}  // namespace

void TNQ_PackProcFesiSmoothMsgLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackFesiSmoothMsgLsp(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes lsp data[ClassID=0x%x]!", pass.usTableId);
    pass.stage = FESI_STAGE_STATIC_LSP;
    if (TNQ_SeedResumeKey(pass.lspKey, ctx.lsps.byKey)) {
        TNQ_INFO(ctx, "Find BisLsp data, go on  smooth fes Static lsp date data[ClassId=0x%x]!", pass.usTableId);
    }
}

// The stacks of LSPs with IPv6 keys have a stage of their own.
void TNQ_PackProcFesiSmoothMsgSrTeLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pass.usTableId == FESI_TABLE_P2P && !TNQ_PackFesiSmoothMsgSrTeLsp(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes srte lsp data[ClassID=0x%x]!", pass.usTableId);
    pass.lspKey = {};
    pass.ipv6LspKey = {};
    pass.stage = FESI_STAGE_SRTE_ILM;
    if (TNQ_SeedResumeKey(pass.stickLabel, ctx.lsps.stickLabelsByLabel)) {
        TNQ_INFO(ctx, "Find sr te ilm node data, go on  smooth fes sr te ilm data[ClassId=0x%x]!", pass.usTableId);
    }
}
