// The standby's binding SIDs and stick labels, and the downs of SR-TE LSPs. The standby holds no label of
// its own: a binding SID or a stick label is the master's, and their releases are answered only once the
// standby's copy is gone, so that the master gives the label back to the label agent only then.
//
// A stick label's backup always rebuilds it from scratch, under the master's XC index and stack index.
#include "frame/health.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "ha/stack_tlvs.h"
#include "ha/standby.h"
#include "lspc/srte.h"
#include "store/index_pool.h"
#include "store/next_hop_index.h"
#include "store/srte.h"
#include "tnq/memory.h"

namespace {

// The LSP that the stick label's stack stands for, if any.
TNQ_LSP_CB_S* LspUsing(const TNQ_STICK_LABEL_CB_S& stickLabel) {
    return stickLabel.SrteLabeStack ? stickLabel.SrteLabeStack->lsp : nullptr;
}

void DeleteIfMadeHere(TNQ_STICK_LABEL_CB_S& stickLabel, bool madeHere, TNQ_LOCAL_S& ctx) {
    if (madeHere) TNQ_DeleteLocalResSrTeStickLabel(stickLabel, ctx);
}

// Gives the stick label the master's stack. A stack that cannot be made leaves it without one.
void RebuildStack(TNQ_STICK_LABEL_CB_S& stickLabel, const TNQ_COMMON_LSP_MSG_S& request, bool madeHere,
                  TNQ_LOCAL_S& ctx) {
    const TNQ_SRTE_LABEL_STACK_S& given = request.stSrTeLabelStack;
    if (stickLabel.SrteLabeStack) TNQ_ReleaseSrTeLspCb(nullptr, &stickLabel, *stickLabel.SrteLabeStack, ctx);
    // A stack still without an index on the master has none here either.
    uint32_t index = given.stackIndex;
    if (index != 0) {
        const IndexResult result = TNQ_SlaveReserveOutSegIndex(index, nullptr, ctx);
        if (result != TNQ_INDEX_OK) {
            TNQ_ERROR(ctx, "fail to allocate out seg index![ucIsBackup = 0x%x], [uiAllocRet = 0x%x]",
                      Raw(IndexMode::Given), result);
            TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                           "fail to allocate out seg index![ucIsBackup = 0x%x], [uiAllocRet = 0x%x]",
                           Raw(IndexMode::Given), result);
            TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocOutSegIndexFail,
                                         TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(request.stLspKey), ctx);
            return DeleteIfMadeHere(stickLabel, madeHere, ctx);
        }
    }
    auto* stack =
        given.ucLabelNum <= TNQ_MAX_SRTE_LABELS ? TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx) : nullptr;
    if (!stack) {
        if (index != 0) TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        return DeleteIfMadeHere(stickLabel, madeHere, ctx);
    }
    stack->LabelNum = given.ucLabelNum;
    std::copy_n(given.labels.begin(), given.ucLabelNum, stack->labels.begin());
    stack->LabelStackIndex = index;
    stack->Flag = TNQ_STACK_OF_STICK_LABEL;
    stack->stickLabel = &stickLabel;
    stack->BackupVerNum = ctx.ha.backupVersion;
    TNQ_LinkByIndex(*stack, ctx);
    stickLabel.SrteLabeStack = stack;
    stickLabel.LabelNum = given.ucLabelNum;
}

}  // namespace

// ---- Binding SIDs ----

Result TNQ_SlaveProcRBUpdBindingSid(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    BindingSidPair pair{};
    if (TNQ_SlaveDecTlvBackupUpdBindingSid(tlv, pair, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the real backup update binding-sid msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_BINDING_SID_CB_S* cb = TNQ_FindBindingSidCbByKey(pair.BindingSid, ctx);
    if (!cb) {
        TNQ_INFO(ctx, "Binding-sid cb not exist, need create in slave board.");
        cb = TNQ_CreateBindingSidCb(pair.BindingSid, pair.TunnelNameIndex, ctx);
        if (!cb) {
            TNQ_ERROR(ctx, "Failed to create binding-sid in slave board");
            return TNQ_ERR;
        }
    }
    // The master holds one block a binding SID and names it after the tunnel it was made for, so another name
    // index means the value went to another tunnel there, by a release this board never heard of. Kept, the old
    // name would have a promoted board take the value for free and hand it back while that tunnel uses it.
    cb->TunnelNameIndex = pair.TunnelNameIndex;
    TNQ_INFO(ctx, "Create binding-sid success in slave board[binding-sid=%u, TunnelNameIndex=%u].", cb->BindingSid,
             cb->TunnelNameIndex);
    cb->LabelState = TNQ_LABEL_STATUS_READY;
    cb->AgingState = 0;
    cb->BackupVerNum = ctx.ha.backupVersion;
    return TNQ_OK;
}

Result TNQ_SlaveProcRBDelBindingSid(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    LabelReleaseRecord release{.transNum = transNum};
    Result result = TNQ_OK;
    if (TNQ_SlaveDecTlvBackupDelBindingSid(tlv, release, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the real backup delete binding-sid msg");
        release.retCode = AnswerCode::InvalidData;
        result = TNQ_ERR_MSG_LENGTH;
    } else {
        release.retCode = AnswerCode::Success;
        if (TNQ_BINDING_SID_CB_S* cb = TNQ_FindBindingSidCbByKey(release.label, ctx)) {
            ctx.lsps.bindingSids.Erase(*cb);
            TNQ_Delete(cb);
        } else {
            TNQ_INFO(ctx, "Slave proc rb del binding-sid, Do not find binding-sid when proc rb delete(%u)",
                     release.label);
        }
    }
    TNQ_INFO(ctx, "Send real delete binding-sid ack message to primary.");
    TNQ_SendRBDelBindingSidAck(release, ctx);
    return result;
}

// ---- Stick labels ----

namespace {

// Another object at the XC index that the master gives a stick label means that the master has let it go, as an
// LSP whose release this board never heard of. Kept, it would make the index unavailable, and the stick label
// would be missing here once this board is master.
void GiveUpStaleHolderOf(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStandby(ctx) || xcIndex == 0) return;
    if (TNQ_LSP_CB_S* stale = ctx.lsps.byXcIndex.Find(xcIndex)) {
        TNQ_INFO(ctx, "Slave : XC index %u is given to a stick label, release the old LSP.", xcIndex);
        TNQ_SlaveDeleteLsp(*stale, ctx);
    }
    if (TNQ_STICK_LABEL_CB_S* stale = ctx.lsps.stickLabelsByXcIndex.Find(xcIndex)) {
        TNQ_INFO(ctx, "Slave : XC index %u is given to another stick label, release the old one.", xcIndex);
        TNQ_DeleteLocalResSrTeStickLabel(*stale, ctx);
    }
}

}  // namespace

void TNQ_SlaveProcUpdStickLabel(const TNQ_STICK_LABEL_CB_S& image, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    request.LspXcIndex = image.LspXcIndex;
    request.uiStickLabel = image.StickLabel;
    request.uiPlspId = image.PLspId;
    TNQ_STICK_LABEL_CB_S* stickLabel = TNQ_GetSrTeStickLabelCb(image.StickLabel, ctx);
    const bool madeHere = stickLabel == nullptr;
    if (stickLabel) {
        TNQ_INFO(ctx, "The sr te stick label cb existed (label:%u).", stickLabel->StickLabel);
        if (TNQ_LSP_CB_S* lsp = LspUsing(*stickLabel)) lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_STICK_LABEL_REFRESHED;
    } else {
        GiveUpStaleHolderOf(image.LspXcIndex, ctx);
        stickLabel = TNQ_CreateSrTeStickLabelCb(request, IndexMode::Given, ctx);
        if (!stickLabel) {
            TNQ_ERROR(ctx, "Receive srte lsp msg create stick label cb failed.");
            return;
        }
        stickLabel->LocalAllocFlag = image.LocalAllocFlag;
        stickLabel->StickLabelStatus = image.StickLabelStatus;
        stickLabel->ReturnCode = image.ReturnCode;
    }
    stickLabel->AgingState = 0;
    stickLabel->BackupVerNum = ctx.ha.backupVersion;
    TNQ_INFO(
        ctx,
        "[STICK-LABEL] TNQ Slave Proc Upd Stick Label.[PLspId %u, StickLabel %u, LspXcIndex %u, LocalAllocFlag %u, "
        "StickLabelStatus %u, ReturnCode %u]",
        stickLabel->PLspId, stickLabel->StickLabel, stickLabel->LspXcIndex, stickLabel->LocalAllocFlag,
        stickLabel->StickLabelStatus, stickLabel->ReturnCode);
    if (request.stSrTeLabelStack.ucLabelNum > 0) {
        const uint32_t label = stickLabel->StickLabel;
        RebuildStack(*stickLabel, request, madeHere, ctx);
        stickLabel = TNQ_GetSrTeStickLabelCb(label, ctx);
        if (!stickLabel) return;
    }
    TNQ_INFO(ctx, "TNQ Slave Proc Upd Stick Label. (label %u, num %u, XcIndex %u)", stickLabel->StickLabel,
             stickLabel->LabelNum, stickLabel->LspXcIndex);
}

Result TNQ_SlaveProcUpdStickLabelMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S image{};
    TNQ_COMMON_LSP_MSG_S request{};
    if (TNQ_SlaveDecTlvBackupStickLabel(tlv, image, request, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update stick label msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_STICK_LABEL_CB_S* old = TNQ_GetSrTeStickLabelCb(image.StickLabel, ctx)) {
        TNQ_INFO(ctx, "The sr te stick label cb existed (label:%u).", old->StickLabel);
        TNQ_INFO(ctx, "The oldLspXcIndex %u, newLspXcIndex %u", old->LspXcIndex, image.LspXcIndex);
        TNQ_DeleteLocalResSrTeStickLabel(*old, ctx);
    }
    if (image.LocalAllocFlag && image.StickLabel != 0) TNQ_SlaveGiveUpStaleInLabel(image.StickLabel, ctx);
    TNQ_SlaveProcUpdStickLabel(image, request, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveProcRBDelStickLabel(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    LabelReleaseRecord release{.transNum = transNum};
    Result result = TNQ_OK;
    if (TNQ_SlaveDecTlvBackupDelStickLabelInfo(tlv, release, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Failed to decode the real backup delete stick label  msg");
        release.retCode = AnswerCode::InvalidData;
        result = TNQ_ERR_MSG_LENGTH;
    } else {
        release.retCode = AnswerCode::Success;
        if (TNQ_STICK_LABEL_CB_S* stickLabel = TNQ_GetSrTeStickLabelCb(release.label, ctx)) {
            if (TNQ_LSP_CB_S* lsp = LspUsing(*stickLabel)) lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_STICK_LABEL_DELETED;
            TNQ_DeleteLocalResSrTeStickLabel(*stickLabel, ctx);
            TNQ_INFO(ctx, "[STICK-LABEL] TNQ_DEBUG TNQ Process Del SrTe Stick Label.(uiStickLabel=%u)", release.label);
        } else {
            TNQ_INFO(ctx, "[STICK-LABEL] Can't find the sr te stick label %u when recv delete msg.", release.label);
        }
    }
    TNQ_INFO(ctx, "[STICK-LABEL] Send real delete stick label [uiStickLabel=%u] ack message to primary.",
             release.label);
    TNQ_SendRBDelStickLabelAck(release, ctx);
    return result;
}

// ---- The down of an SR-TE LSP ----

// Either key form is taken: the master writes an IPv6-keyed LSP's down with its IPv6 key.
Result TNQ_SlaveDecTlvSrTeLspDown(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqhai::LspHead>();
    request.LspXcIndex = head.LspXcIndex;
    request.usLspKind = head.LspType;
    request.ucLsrRole = NodeRole{head.LsrRole};
    request.GfdLspState = head.BfdState;
    request.ucLspSupportCrc = head.LspSupportCrc;
    bool keyed = false;
    const SubTlvWalk walk = TNQ_WalkHaiSubTlvs(tlv, sizeof(head), [&](const Tlv& sub) {
        if (sub.type != TLV_TNQHAI_P2P_LSP_KEY && sub.type != TLV_TNQHAI_IPV6_LSP_KEY) {
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "TNQ receive unknown,[usSubTlvType = 0x%x]", sub.type);
            return TNQ_OK;
        }
        keyed = true;
        return TNQ_SlaveDecTlvLspKey(sub, request.stLspKey, ctx).value_or(TNQ_ERR);
    });
    if (walk.fault != SubTlvWalk::None || walk.result != TNQ_OK || !keyed) return TNQ_ERR;
    if (request.stLspKey.IsIpv6() && (request.usLspKind & TNQ_LSP_TYPE_IPV6) != 0) {
        request.stLspKey.type = LspKeyType::Ipv6;
    }
    return TNQ_OK;
}

Result TNQ_SlaveProcSrTeLspDownMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_MSG_S request{};
    if (TNQ_SlaveDecTlvSrTeLspDown(tlv, request, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode HAI real backup srte lsp down message failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_ProcessSrTeLspDown(request, ctx);
    return TNQ_OK;
}
