// The records of stick labels. A stick label's record is keyed by its label and PCE LSP id and holds
// its XC index with its label stack. After a soft reset a record rebuilds the stick label through the
// standby's path, and it wins over a live stick label of the same label or PLSP id, which is freed
// first. `IsBackup` tells whether the database holds a record of the stick label, so that one never
// written is never deleted.
//
// A stick label without a label stack has nothing to rebuild from, so its writer declines it and the
// batch backup passes it over.
#include "kot/stick_records.h"

#include "ha/feature_standby.h"
#include "kot/batch_walk.h"
#include "kot/kot.h"
#include "kot/record_buffers.h"
#include "store/srte.h"
#include "tnq/log.h"
#include "tnq/requests.h"
#include "tnq/segment_routing.h"

namespace {

struct KotStickKey {
    be32 StickLabel;
    be32 PLspId;
};
static_assert(sizeof(KotStickKey) == 8);

struct KotStickInfoHead {
    uint8_t LabelNum;
    uint8_t LocalAllocFlag;
    uint8_t reserved[2];
    be32 LabelStackIndex;
    be32 LspXcIndex;
};
static_assert(sizeof(KotStickInfoHead) == 12);

struct KotStickLabel {
    be32 label;
    uint8_t type;
    uint8_t reserved[3];
};
static_assert(sizeof(KotStickLabel) == 8);

constexpr size_t kInfoTlvHead = sizeof(TlvHeader) + sizeof(KotStickInfoHead);

unsigned RoleOf(const TNQ_STICK_LABEL_CB_S& stick) { return Raw(stick.LspXcRole); }

unsigned StackCount(const TNQ_STICK_LABEL_CB_S& stick) {
    return stick.SrteLabeStack ? stick.SrteLabeStack->LabelNum : 0u;
}

std::optional<Tlv> FirstTlv(const uint8_t* bytes, uint16_t length) { return TlvReader(Bytes(bytes, length)).Next(); }

// Both halves of a record decoded; false when either does not decode.
bool DecodeRecord(const TNQ_KOT_SELECT_REC_S& record, KotStickLabelKey& key, KotStickLabelInfo& info,
                  TNQ_LOCAL_S& ctx) {
    key = {};
    info = {};
    const std::optional<Tlv> keyTlv = FirstTlv(record.key, record.keyLength);
    const std::optional<Tlv> infoTlv = FirstTlv(record.value, record.valueLength);
    return keyTlv && infoTlv && TNQ_COR_KOT_DecodeStickLabelKey(*keyTlv, key, ctx) == TNQ_OK &&
           TNQ_COR_KOT_DecodeStickLabelInfo(*infoTlv, record.valueLength, info, ctx) == TNQ_OK;
}

bool IsCurrent(const KotStickLabelKey& key, const KotStickLabelInfo& info, const TNQ_STICK_LABEL_CB_S& live) {
    const TNQ_SRTE_STACK_CB_S* stack = live.SrteLabeStack;
    if (live.PLspId != key.plspId || live.StickLabel != key.stickLabel) return false;
    if (live.LabelNum != info.labelNum || live.LocalAllocFlag != (info.localAllocFlag != 0) ||
        live.LspXcIndex != info.lspXcIndex) {
        return false;
    }
    if (!stack || stack->LabelStackIndex != info.labelStackIndex) return false;
    const size_t count = std::min<size_t>(info.labelNum, TNQ_MAX_SRTE_LABELS);
    return std::equal(info.labels.begin(), info.labels.begin() + count, stack->labels.begin());
}

}  // namespace

void TNQ_COR_KOT_EncodeStickLabelKey(const TNQ_STICK_LABEL_CB_S& stick, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv(TLV_TNQ_KOT_STICKLABEL_KEY, KotStickKey{stick.StickLabel, stick.PLspId});
}

Result TNQ_COR_KOT_EncodeStickLabelInfo(const TNQ_STICK_LABEL_CB_S& stick, TlvWriter& out, TNQ_LOCAL_S&) {
    const TNQ_SRTE_STACK_CB_S* stack = stick.SrteLabeStack;
    if (!stack || stack->LabelNum == 0 || stack->LabelNum > TNQ_MAX_SRTE_LABELS || stick.LabelNum == 0) {
        TNQ_REPORT_FAULT(
            "EncodeStickLabel error: [StickLabel=%u,LabelNum=%u,XcRole=%u,XcIndex=%u,pLspId=%u,srTeLspLabelNum=%u].",
            stick.StickLabel, stick.LabelNum, RoleOf(stick), stick.LspXcIndex, stick.PLspId, StackCount(stick));
        return TNQ_ERR_FAILED;
    }
    auto info = out.Open(TLV_TNQ_KOT_STICKLABEL_INFO);
    auto& head = out.Add<KotStickInfoHead>();
    head.LabelNum = stick.LabelNum;
    head.LocalAllocFlag = stick.LocalAllocFlag;
    head.LabelStackIndex = stack->LabelStackIndex;
    head.LspXcIndex = stick.LspXcIndex;
    for (const SrTeLabel& label : stack->Labels()) {
        auto& entry = out.Add<KotStickLabel>();
        entry.label = label.uiLabel;
        entry.type = label.ucLabelType;
    }
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecodeStickLabelKey(const Tlv& tlv, KotStickLabelKey& key, TNQ_LOCAL_S& ctx) {
    const auto stored = tlv.As<KotStickKey>();
    key = {stored.StickLabel, stored.PLspId};
    TNQ_DEBUG(ctx, DebugLevel::Info, "TNQ KOT DecodeStickLspKey.[StickLabel:%u], PLspId:%u]", key.stickLabel,
              key.plspId);
    return TNQ_OK;
}

Result TNQ_COR_KOT_DecodeStickLabelInfo(const Tlv& tlv, uint16_t valueLength, KotStickLabelInfo& info, TNQ_LOCAL_S&) {
    info = {};
    if (valueLength <= kInfoTlvHead) {
        TNQ_REPORT_FAULT("stick label value of %u bytes", valueLength);
        return TNQ_ERR_FAILED;
    }
    const auto head = tlv.As<KotStickInfoHead>();
    info.labelNum = head.LabelNum;
    info.localAllocFlag = head.LocalAllocFlag;
    info.labelStackIndex = head.LabelStackIndex;
    info.lspXcIndex = head.LspXcIndex;
    if (info.labelNum == 0) TNQ_REPORT_FAULT("stick label of no labels");
    // The image holds no more labels than a stack may have.
    if (info.labelNum > TNQ_MAX_SRTE_LABELS) {
        TNQ_REPORT_FAULT("stick label of %u labels", info.labelNum);
        return TNQ_ERR_FAILED;
    }
    if (valueLength < (info.labelNum + 2u) * sizeof(KotStickLabel)) {
        TNQ_REPORT_FAULT("stick label value of %u bytes for %u labels", valueLength, info.labelNum);
        return TNQ_ERR_FAILED;
    }
    size_t copied = 0;
    if (tlv.value.size() > sizeof(KotStickInfoHead)) {
        const size_t held = (tlv.value.size() - sizeof(KotStickInfoHead) - 1) / sizeof(KotStickLabel) + 1;
        for (; copied < info.labelNum && copied < held; ++copied) {
            const auto entry = tlv.As<KotStickLabel>(sizeof(KotStickInfoHead) + copied * sizeof(KotStickLabel));
            info.labels[copied] = {entry.label, entry.type};
        }
    }
    if (copied < info.labelNum) TNQ_REPORT_FAULT("stick label holds %zu of %u labels", copied, info.labelNum);
    return TNQ_OK;
}

Result TNQ_COR_KOT_BackupStickLabel(TNQ_STICK_LABEL_CB_S& stick, bool rewrite, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    if (stick.StickLabel == 0) {
        TNQ_INFO(ctx, "Stick label is not integrity.[StickLabel=%u, pLspId=%u.]", stick.StickLabel, stick.PLspId);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "KOT backup stick label info.[StickLabel=%u,LabelNum=%u,XcRole=%u,XcIndex=%u,pLspId=%u.]",
             stick.StickLabel, stick.LabelNum, RoleOf(stick), stick.LspXcIndex, stick.PLspId);
    RecordBuffers record(KotTable::TNQ_STICKLABEL, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_EncodeStickLabelKey(stick, record.Key(), ctx);
    if (TNQ_COR_KOT_EncodeStickLabelInfo(stick, record.Value(), ctx) != TNQ_OK) return TNQ_KOT_DECLINED;
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: [StickLabel=%u,LabelNum=%u,XcRole=%u,XcIndex=%u,pLspId=%u].", stick.StickLabel,
                         stick.LabelNum, RoleOf(stick), stick.LspXcIndex, stick.PLspId);
        return TNQ_KOT_DECLINED;
    }
    stick.IsBackup = true;
    const Result result = record.Write(rewrite);
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx,
                  "Backup stick label info to kot fail,[StickLabel=%u,LabelNum=%u,XcRole=%u,XcIndex=%u,pLspId=%u.].",
                  stick.StickLabel, stick.LabelNum, RoleOf(stick), stick.LspXcIndex, stick.PLspId);
    }
    return result;
}

Result TNQ_COR_KOT_DeleteStickLabel(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!stick.IsBackup) {
        TNQ_INFO(ctx, "TNQ COR KOT DeleteStickLsp.[StickLabel=%u,pLspId=%u] isBackupToKot is false.", stick.StickLabel,
                 stick.PLspId);
        return TNQ_OK;
    }
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "TNQ COR KOT DeleteStickLsp.[StickLabel=%u,LabelNum=%u,XcRole=%u,XcIndex=%u,pLspId=%u.]",
             stick.StickLabel, stick.LabelNum, RoleOf(stick), stick.LspXcIndex, stick.PLspId);
    RecordBuffers record(KotTable::TNQ_STICKLABEL, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_EncodeStickLabelKey(stick, record.Key(), ctx);
    const Result result = record.Delete();
    if (result == TNQ_OK) {
        stick.IsBackup = false;
    } else {
        TNQ_ERROR(ctx,
                  "Delete stick label info from kot fail,[StickLabel=%u,LabelNum=%u,XcRole=%u,XcIndex=%u,pLspId=%u.]",
                  stick.StickLabel, stick.LabelNum, RoleOf(stick), stick.LspXcIndex, stick.PLspId);
    }
    return result;
}

Result TNQ_COR_KOT_ProcBatchBackupStickLabel(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S&,
                                             TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_WalkTree(
        ctx.lsps.stickLabelsByLabel, node, count, [](const TNQ_STICK_LABEL_CB_S& stick) { return stick.StickLabel; },
        [](const TNQ_STICK_LABEL_CB_S&) { return true; },
        [&](const TNQ_STICK_LABEL_CB_S& stick) {
            TNQ_STICK_LABEL_CB_S* writable = TNQ_GetSrTeStickLabelCb(stick.StickLabel, ctx);
            return writable ? TNQ_COR_KOT_BackupStickLabel(*writable, true, ctx) : TNQ_KOT_DECLINED;
        });
}

Result TNQ_COR_KOT_StickLabelKotToSlave(const KotStickLabelKey& key, const KotStickLabelInfo& info,
                                        TNQ_STICK_LABEL_CB_S& image, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    image.StickLabel = key.stickLabel;
    image.PLspId = key.plspId;
    image.LocalAllocFlag = info.localAllocFlag != 0;
    image.StickLabelStatus = TNQ_LABEL_STATUS_READY;
    image.ReturnCode = 0;
    image.LspXcIndex = info.lspXcIndex;
    TNQ_INFO(ctx, "[STICK-LABEL]KOT TO SLAVE label %u, XcIndex %u, PLspId%u, LocalFlag%u, RetCode%u.", image.StickLabel,
             image.LspXcIndex, image.PLspId, image.LocalAllocFlag, image.ReturnCode);
    TNQ_SRTE_LABEL_STACK_S& stack = request.stSrTeLabelStack;
    stack.ucLabelNum = info.labelNum;
    stack.stackIndex = info.labelStackIndex;
    for (size_t i = 0; i < std::min<size_t>(info.labelNum, TNQ_MAX_SRTE_LABELS); ++i) {
        stack.labels[i] = info.labels[i];
        TNQ_INFO(ctx, "[STICK-LABEL]KOT TO SLAVE, labelStack: label[%zu], value[%u], type[%u]", i,
                 stack.labels[i].uiLabel, stack.labels[i].ucLabelType);
    }
    return TNQ_OK;
}

Result TNQ_COR_KOT_RecoverStickLabel(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recovery kot stick label info!");
    TNQ_KOT_CountRecoverRead(KotTable::TNQ_STICKLABEL, ctx);
    KotStickLabelKey key;
    KotStickLabelInfo info;
    // A record that does not decode would build a stick label from zeros, so it touches nothing.
    if (!DecodeRecord(record, key, info, ctx)) {
        TNQ_KOT_CountRecoverResult(KotTable::TNQ_STICKLABEL, TNQ_ERR_FAILED, ctx);
        return TNQ_ERR_FAILED;
    }
    // An LSP read back before it may hold the record's XC index, which a record written before this board's
    // last promotion can still name: that index is not this stick label's to take, and TEM's smoothing
    // gives the stick label again.
    if (const TNQ_LSP_CB_S* holder = ctx.lsps.byXcIndex.Find(info.lspXcIndex)) {
        TNQ_ERROR(ctx, "The XC index %u of stick label %u is held by lsp id %u tunnel id %u.", info.lspXcIndex,
                  key.stickLabel, holder->key.lspId, holder->key.tunnelId);
        TNQ_KOT_CountRecoverResult(KotTable::TNQ_STICKLABEL, TNQ_ERR_FAILED, ctx);
        return TNQ_ERR_FAILED;
    }
    if (TNQ_STICK_LABEL_CB_S* old = TNQ_GetSrTeStickLabelCb(key.stickLabel, ctx)) {
        TNQ_ERROR(ctx, "The sr te stick label cb existed (label:%u oldLspXcIndex %u, newLspXcIndex %u).",
                  key.stickLabel, old->LspXcIndex, info.lspXcIndex);
        TNQ_DeleteLocalResSrTeStickLabel(*old, ctx);
    }
    if (key.plspId != 0) {
        if (TNQ_STICK_LABEL_CB_S* old = ctx.lsps.stickLabelsByPlspId.Find(key.plspId)) {
            TNQ_ERROR(ctx, "The sr te stick label cb existed (label:%u plspId %u, oldLspXcIndex %u).", old->StickLabel,
                      key.plspId, old->LspXcIndex);
            TNQ_DeleteLocalResSrTeStickLabel(*old, ctx);
        }
    }
    TNQ_STICK_LABEL_CB_S image{};
    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_COR_KOT_StickLabelKotToSlave(key, info, image, request, ctx);
    TNQ_SlaveProcUpdStickLabel(image, request, ctx);
    // Its record is the one just read, which a delete must take with it.
    if (TNQ_STICK_LABEL_CB_S* rebuilt = TNQ_GetSrTeStickLabelCb(key.stickLabel, ctx)) rebuilt->IsBackup = true;
    TNQ_KOT_CountRecoverResult(KotTable::TNQ_STICKLABEL, TNQ_OK, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_SmoothStickLabel(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    KotStickLabelKey key;
    KotStickLabelInfo info;
    const std::optional<Tlv> keyTlv = FirstTlv(record.key, record.keyLength);
    if (!keyTlv) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_DecodeStickLabelKey(*keyTlv, key, ctx);
    TNQ_STICK_LABEL_CB_S* live = TNQ_GetSrTeStickLabelCb(key.stickLabel, ctx);
    if (!live) {
        TNQ_INFO(ctx, "Can not find stick label, aging kot data, stickLabel:%u, pLspId:%u.", key.stickLabel,
                 key.plspId);
        TNQ_BAS_KOT_DeleteRec(KotTable::TNQ_STICKLABEL, record.keyLength, record.key, ctx);
        return TNQ_OK;
    }
    if (DecodeRecord(record, key, info, ctx) && IsCurrent(key, info, *live)) return TNQ_OK;
    TNQ_INFO(ctx, "Stick label kot and local data is not same, aging kot data");
    TNQ_BAS_KOT_DeleteRec(KotTable::TNQ_STICKLABEL, record.keyLength, record.key, ctx);
    TNQ_COR_KOT_BackupStickLabel(*live, false, ctx);
    return TNQ_OK;
}
