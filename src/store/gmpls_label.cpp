// The labels of a GMPLS data link. An EVPL LSP takes one label of the link's pool; a DCSC LSP takes the
// whole link, under the label 1. Only the master chooses labels. The standby takes those that it is told.
#include "ha/backup_send.h"
#include "store/gmpls.h"
#include "store/tunnel.h"
#include "tnq/log.h"

namespace {

// Takes and returns the labels of GMPLS data links, with ucResFlag recording whether a link is
// taken whole or by labels. TNQ_ProcAllocGmplsLspLabel finds the data link and lets ChooseInLabel
// try the given, the suggested or any label; if none comes of it, the LSP may share a link that is
// already taken whole. TakeWanted and TakeAny do the taking and set the flag once it has
// succeeded. Freeing undoes this and, on a master, may delete an idle link, so the link must be
// looked up again after a call that can free a label.
constexpr uint32_t kWholeLinkLabel = 1;

uint32_t FreeLabels(const TNQ_GMPLS_DATALINK_RES_S& dataLink) {
    return dataLink.uiIfResPoolId != 0 ? ZOBAN_GetFreeResNum(dataLink.uiIfResPoolId) : 0;
}

bool IsTakenWhole(const TNQ_GMPLS_DATALINK_RES_S& dataLink) {
    return (dataLink.ucResFlag & TNQ_DATALINK_TAKEN_WHOLE) != 0;
}

Result TakeAny(TNQ_GMPLS_DATALINK_RES_S& dataLink, GmplsSwitching switching, uint32_t& label, const TNQ_LOCAL_S& ctx) {
    // Choosing is the master's alone, since a standby that chose for itself could differ from it.
    // A nonzero ucActiveFlag also bars the link; SettleIdleDataLink clears it when the last use
    // ends.
    if (!TNQ_EXPECT(TNQ_IsMaster(ctx)) || dataLink.ucActiveFlag != 0) return TNQ_GMPLS_NO_LABEL;
    if (switching == GmplsSwitching::Dcsc) {
        // The two uses shut each other out: a whole link needs one with no use at all, and a
        // single label needs one that is not taken whole.
        if (dataLink.InUse()) return TNQ_GMPLS_LINK_IN_USE;
        label = kWholeLinkLabel;
        dataLink.ucResFlag |= TNQ_DATALINK_TAKEN_WHOLE;
    } else if (switching == GmplsSwitching::Evpl) {
        uint32_t id = 0;
        // The test for a whole link comes first, so that no id is drawn from the pool and then
        // lost. On failure `label` is not written, and the callers' TNQ_INVALID_LABEL stands.
        if (IsTakenWhole(dataLink) || ZOBAN_AllocOneResID(dataLink.uiIfResPoolId, id) != ZOBAN_RES_ALLOCATED)
            return TNQ_GMPLS_NO_LABEL;
        label = id;
        dataLink.ucResFlag |= TNQ_DATALINK_LABELS_TAKEN;
    }
    return TNQ_OK;
}

// `poolResult` is written if the pool was asked.
Result TakeWanted(TNQ_GMPLS_DATALINK_RES_S& dataLink, GmplsSwitching switching, uint32_t label, uint32_t& poolResult,
                  const TNQ_LOCAL_S& ctx) {
    // A standby passes over ucActiveFlag, because it has to follow a choice that the master has
    // already made.
    if (dataLink.ucActiveFlag != 0 && !TNQ_IsStandby(ctx)) return TNQ_GMPLS_NO_LABEL;
    if (switching == GmplsSwitching::Dcsc) {
        if (dataLink.InUse()) return TNQ_GMPLS_LINK_IN_USE;
        // A link taken whole has the one label 1, so another wanted label cannot be met.
        if (!TNQ_EXPECT(label == kWholeLinkLabel)) return TNQ_GMPLS_NO_LABEL;
        dataLink.ucResFlag |= TNQ_DATALINK_TAKEN_WHOLE;
    } else if (switching == GmplsSwitching::Evpl) {
        if (IsTakenWhole(dataLink)) return TNQ_GMPLS_NO_LABEL;
        poolResult = ZOBAN_SpecifyAllocOneResID(dataLink.uiIfResPoolId, label);
        if (poolResult != ZOBAN_RES_RESERVED) return TNQ_GMPLS_NO_LABEL;
        // The flag is set after the pool has reserved the label; set earlier, a refusal would
        // leave an idle link looking used.
        dataLink.ucResFlag |= TNQ_DATALINK_LABELS_TAKEN;
    }
    return TNQ_OK;
}

// Logs both outcomes of a taking, in spite of its name. Failures alone are counted.
void TNQ_GMPLS_ProGetDataLinkLabelErr(const TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info,
                                      uint32_t freeLabels, Result result, uint32_t label, TNQ_LOCAL_S& ctx) {
    if (result == TNQ_OK) {
        TNQ_INFO(ctx, "Alloc Label   success! [IfIndex = %d, Label = %d, SwitchingType = %d,uiFreeCnt = %d]",
                 dataLink.IfIndex, label, Raw(info.SwitchingType), freeLabels);
        return;
    }
    ++ctx.tunnels.dataLinkLabelFailures;
    TNQ_ERROR(
        ctx, "Alloc Label fail[ucIfIndex = %d, ucResFlag = %d, ucSwitchingType = %d,uiFreeCnt = %d, ucActiveFlag = %d]",
        dataLink.IfIndex, dataLink.ucResFlag, Raw(info.SwitchingType), freeLabels, dataLink.ucActiveFlag);
}

void ReturnToPool(TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t label, TNQ_LOCAL_S& ctx) {
    // Without this flag no pool label is out on the link, so the label is reported and the pool
    // left alone.
    if ((dataLink.ucResFlag & TNQ_DATALINK_LABELS_TAKEN) == 0) {
        TNQ_ERROR(ctx,
                  "free Label error[uiLabel =%d,ucIfIndex = %d, ucResFlag = %d, ucSwitchingType = %d, uiFreeCnt = %d].",
                  label, dataLink.IfIndex, dataLink.ucResFlag, Raw(GmplsSwitching::Evpl), FreeLabels(dataLink));
        return;
    }
    ZOBAN_FreeOneResID(dataLink.uiIfResPoolId, label);
    // One flag stands for all labels of the link, so it falls when the pool is full again. With
    // two labels out, the first return leaves it set and the second clears it.
    if (FreeLabels(dataLink) == TNQ_DATALINK_LABEL_COUNT) dataLink.ucResFlag &= ~TNQ_DATALINK_LABELS_TAKEN;
}

void SettleIdleDataLink(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "free datelink res[ucActiveFlag =%d,ucDeleteFlag = %d].", dataLink.ucActiveFlag,
             dataLink.ucDeleteFlag);
    dataLink.ucActiveFlag = 0;
    // Read and sent before the deletion below, which frees the link. The standby is told to delete
    // the link if no TE link binds it, and otherwise to update it.
    const bool unbound = dataLink.ucDeleteFlag == 1;
    if (ctx.ha.BacksUpChanges()) {
        TNQ_SendRBGmplsDataLinkRes(dataLink, unbound ? TNQ_RB_DEL_DATALINK_RES : TNQ_RB_UPDATE_DATALINK_RES, ctx);
    }
    if (unbound) TNQ_GMPLS_DeleteDataLinkRes(dataLink, ctx);
}

// May delete the data link.
uint32_t ChooseInLabel(uint32_t given, TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_GMPLS_LSP_INFO_S& info,
                       TNQ_LOCAL_S& ctx) {
    uint32_t label = TNQ_INVALID_LABEL;
    uint32_t alternative = TNQ_INVALID_LABEL;
    if (IsGiven(given)) {
        // No other label will do, so the alternative is only suggested to the neighbour, and not held.
        TNQ_AllocGmplsLspLabel(dataLink, info, given, label, alternative, ctx);
        // Say label 7 is given but taken, and a master gets 9 instead: 9 becomes the suggestion,
        // goes back to the pool, and TNQ_INVALID_LABEL is returned. If 7 is granted, the
        // alternative is still invalid and an old suggestion is cleared.
        info.SuggestLabel = alternative;
        if (alternative != TNQ_INVALID_LABEL) TNQ_GMPLS_FreeDataLinkLabel(dataLink, info, alternative, ctx);
        return label;
    }
    // A suggestion is a wish and is used up by this one try. If 7 is suggested but taken, a master
    // may get 9, which is then held and returned. Without a suggestion any label is taken.
    TNQ_AllocGmplsLspLabel(dataLink, info, std::exchange(info.SuggestLabel, TNQ_INVALID_LABEL), label, alternative,
                           ctx);
    return label != TNQ_INVALID_LABEL ? label : alternative;
}

// A tunnel's new LSP may use the link that its working LSP has taken whole.
// The choice of a label may have deleted the data link, so it is looked up again.
bool SharesWholeLink(const TNQ_LSP_CB_S& lsp, uint32_t inIfIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_GMPLS_LSP_INFO_S& info = *lsp.GmplsLspInfo;
    const TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_InSegDataLink(info, inIfIndex, ctx);
    // Sharing is for DCSC alone, as an EVPL LSP needs a label of its own from the pool.
    if (info.SwitchingType != GmplsSwitching::Dcsc || !dataLink || !IsTakenWhole(*dataLink)) return false;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByTnlKey(
        MakeTunnelKey(TunnelKeyType::Gmpls, lsp.key.ipv4.egress, lsp.key.tunnelId, lsp.key.ipv4.extTunnelId), ctx);
    return tunnel && tunnel->WorkingLspXcIndex != 0;
}

}  // namespace

Result TNQ_GMPLS_GetDataLinkLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info, uint32_t& label,
                                  TNQ_LOCAL_S& ctx) {
    // Counted before the taking, so with 10 labels free the log of a success says 10 and not 9.
    const uint32_t freeLabels = FreeLabels(dataLink);
    const Result result = TakeAny(dataLink, info.SwitchingType, label, ctx);
    if (result == TNQ_OK) {
        TNQ_INFO(ctx, "get Label [uiLabel =%d,ucIfIndex = %d, ucResFlag = %d, ucSwitchingType = %d, uiFreeCnt = %d].",
                 label, dataLink.IfIndex, dataLink.ucResFlag, Raw(info.SwitchingType), freeLabels);
    }
    TNQ_GMPLS_ProGetDataLinkLabelErr(dataLink, info, freeLabels, result, label, ctx);
    return result;
}

Result TNQ_GMPLS_SetSpecialDataLinkLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info,
                                         uint32_t label, TNQ_LOCAL_S& ctx) {
    const uint32_t freeLabels = FreeLabels(dataLink);
    uint32_t poolResult = 0;
    // A refusal changes nothing on the link. The code is passed on, so the caller can tell a link
    // in use from a missing label.
    if (Result result = TakeWanted(dataLink, info.SwitchingType, label, poolResult, ctx); result != TNQ_OK) {
        ++ctx.tunnels.dataLinkLabelFailures;
        TNQ_ERROR(ctx,
                  "Alloc Label fail[ucIfIndex = %d, ucResFlag = %d, ucSwitchingType = %d,uiResRet = %d,uiFreeCnt = %d, "
                  "ucActiveFlag = %d]",
                  dataLink.IfIndex, dataLink.ucResFlag, Raw(info.SwitchingType), poolResult, freeLabels,
                  dataLink.ucActiveFlag);
        return result;
    }
    TNQ_INFO(ctx,
             "get special Label [uiLabel =%d,ucIfIndex = %d, ucResFlag = %d, ucSwitchingType = %d, uiFreeCnt = %d, "
             "ucActiveFlag = %d].",
             label, dataLink.IfIndex, dataLink.ucResFlag, Raw(info.SwitchingType), freeLabels, dataLink.ucActiveFlag);
    TNQ_INFO(ctx, "Alloc Label success! [IfIndex = %d, Label = %d, SwitchingType = %d,uiFreeCnt = %d]",
             dataLink.IfIndex, label, Raw(info.SwitchingType), freeLabels);
    return TNQ_OK;
}

Result TNQ_AllocGmplsLspLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info, uint32_t wanted,
                              uint32_t& label, uint32_t& alternative, TNQ_LOCAL_S& ctx) {
    if (wanted == TNQ_INVALID_LABEL) return TNQ_GMPLS_GetDataLinkLabel(dataLink, info, label, ctx);
    const Result result = TNQ_GMPLS_SetSpecialDataLinkLabel(dataLink, info, wanted, ctx);
    if (result == TNQ_OK) {
        label = wanted;
    } else if (TNQ_IsMaster(ctx)) {
        // The alternative is really taken, though the result still tells of the failure. A caller
        // must look at `alternative` and free it if it is not used.
        TNQ_GMPLS_GetDataLinkLabel(dataLink, info, alternative, ctx);
    }
    return result;
}

Result TNQ_ProcAllocGmplsLspLabel(InSegRequest& inSeg, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // TNQ_ERR_FAILED says that there is no GMPLS information or no data link to ask, while TNQ_ERR
    // below says that the link gave no label.
    if (!TNQ_EXPECT(lsp.GmplsLspInfo)) return TNQ_ERR_FAILED;
    TNQ_GMPLS_LSP_INFO_S& info = *lsp.GmplsLspInfo;
    TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_InSegDataLink(info, inSeg.uiInIfIndex, ctx);
    if (!dataLink) return TNQ_ERR_FAILED;

    const TNQ_LSP_KEY_S& key = lsp.key;
    TNQ_INFO(ctx, "Alloc Label  [s_usP2pTnnID = %d, Label = 0x%x, stSuggestLabel = 0x%x]", key.tunnelId,
             inSeg.uiInLabel, info.SuggestLabel);
    // From here on `dataLink` may point to a deleted link and must not be used.
    inSeg.uiInLabel = ChooseInLabel(inSeg.uiInLabel, *dataLink, info, ctx);
    if (inSeg.uiInLabel != TNQ_INVALID_LABEL) {
        TNQ_INFO(ctx, "Alloc Label for insegment . [s_usP2pTnnID = %d, Label = %d, stSuggestLabel = %d]", key.tunnelId,
                 inSeg.uiInLabel, info.SuggestLabel);
        return TNQ_OK;
    }

    if (!SharesWholeLink(lsp, inSeg.uiInIfIndex, ctx)) return TNQ_ERR;
    // The link is marked as whole already, so nothing more is taken and the LSP just gets the same
    // label 1.
    inSeg.uiInLabel = kWholeLinkLabel;
    TNQ_INFO(ctx, " Label share. [Ingress = %d, TnnID = %d, Egress = %d]", key.ipv4.extTunnelId, key.tunnelId,
             key.ipv4.egress);
    return TNQ_OK;
}

void TNQ_GMPLS_FreeDataLinkLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info, uint32_t label,
                                 TNQ_LOCAL_S& ctx) {
    // A link without a pool can still be taken whole, so the missing pool is reported and the
    // freeing goes on to clear that flag.
    if (dataLink.uiIfResPoolId == 0) {
        ++ctx.lsps.freeIndexFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::FreeIndex, "Get pool id failed, [uiLabel = 0x%x]", label);
    }
    if (info.SwitchingType == GmplsSwitching::Dcsc) dataLink.ucResFlag &= ~TNQ_DATALINK_TAKEN_WHOLE;
    if (info.SwitchingType == GmplsSwitching::Evpl) ReturnToPool(dataLink, label, ctx);
    TNQ_INFO(ctx, "free Label OK[uiLabel =%d,ucIfIndex = %d, ucResFlag = %d, ucSwitchingType = %d, uiFreeCnt = %d].",
             label, dataLink.IfIndex, dataLink.ucResFlag, Raw(info.SwitchingType), FreeLabels(dataLink));
    // This stays last, since it may delete the link, which the log above still reads. A standby
    // does not settle the link by itself.
    if (TNQ_IsMaster(ctx) && !dataLink.InUse()) SettleIdleDataLink(dataLink, ctx);
}
