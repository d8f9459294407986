// SR-TE in backups: the label stack of an LSP (a sub-TLV of its LSP info), stick labels in real time and in
// stage 19 of the batch, their release and its answer, and the down of an SR-TE LSP.
//
// A stick label that has no stack is written with no labels, which the standby takes for a stick label
// without a stack; so every packer's room agrees with what the writer writes. The down of an LSP carries
// its key in the form of the key's type, so an IPv6-keyed LSP's TLV is longer by the longer key.
#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "ha/backup_pack.h"
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "ha/stack_tlvs.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

constexpr size_t kHeader = sizeof(TNQHAI_MSG_HEADER_S);
// A label is a TLV of its own inside the stack's TLV, so each one costs a header as well as its
// body.
constexpr size_t kLabelTlv = sizeof(TlvHeader) + sizeof(tnqhai::SrTeLabel);
constexpr size_t kStickLabelTlv = sizeof(TlvHeader) + sizeof(tnqhai::StickLabelHead);
constexpr size_t kDelStickLabelTlv = sizeof(TlvHeader) + sizeof(be32);
constexpr size_t kP2pKeyTlv = sizeof(TlvHeader) + sizeof(tnqhai::P2pLspKey);
constexpr size_t kIpv6KeyTlv = sizeof(TlvHeader) + sizeof(tnqhai::Ipv6LspKey);

// Turns a missing stack into an empty span, so that the size and the writer count the same labels.
// The span points into the stack and must not outlive it.
std::span<const SrTeLabel> LabelsOf(const TNQ_STICK_LABEL_CB_S& stickLabel) {
    return stickLabel.SrteLabeStack ? stickLabel.SrteLabeStack->Labels() : std::span<const SrTeLabel>{};
}

// Has to agree with what TNQ_EncodeHaiUpdStickLabel writes, because that method does not test the
// room itself. Three labels need kStickLabelTlv + 3 * kLabelTlv; without a stack it is
// kStickLabelTlv alone. A change to the one needs the same change to the other.
size_t StickLabelTlvSize(const TNQ_STICK_LABEL_CB_S& stickLabel) {
    return kStickLabelTlv + kLabelTlv * LabelsOf(stickLabel).size();
}

// Counts two TLV headers in all: that of the down TLV and, within the key size, that of the key
// nested in it. It must stay in step with EncodeLspDown.
size_t LspDownTlvSize(const TNQ_LSP_CB_S& lsp) {
    return sizeof(TlvHeader) + sizeof(tnqhai::LspHead) + (lsp.key.IsIpv6() ? kIpv6KeyTlv : kP2pKeyTlv);
}

// The caller holds the outer TLV open and has already written its head, so the labels land behind
// that head in stack order.
void EncodeLabels(std::span<const SrTeLabel> labels, TlvWriter& out) {
    for (const SrTeLabel& label : labels) {
        out.AddTlv(TLV_TNQHAI_SRTE_LABEL, tnqhai::SrTeLabel{.label = label.uiLabel, .type = label.ucLabelType});
    }
}

// The standby keeps a stick label by its label alone.
const TNQ_STICK_LABEL_CB_S* StickLabelOf(const HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    // The lookup is made at packing time, so the TLV shows the stick label as it is now. One no
    // longer in the store gives null, which the packers turn into TNQ_ERR_CANNOT_PACK.
    return ctx.lsps.stickLabelsByLabel.Find(entry.As<HaiIdEntry>().key);
}

// The entry names the LSP by its xcIndex, and the LSP is read when it is packed. A missing one is
// logged as information and not recorded as an error.
const TNQ_LSP_CB_S* DownLspOf(const HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(entry.As<HaiLspEntry>().xcIndex, ctx);
    if (!lsp) TNQ_INFO(ctx, "Can not find lspcb, return.");
    return lsp;
}

// True means the caller must give up, and the error is then already recorded. An exact fit is
// enough. The message form passes a size with the header in it, the TLV form one without.
bool StickLabelShortOfRoom(const TlvWriter& out, size_t needed, TNQ_LOCAL_S& ctx) {
    if (out.Room() >= needed) return false;
    TNQ_HAI_ERROR(ctx, ErrorType::Encode,
                  "The buffer is not enough to pack the rb Stick Label msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                  static_cast<unsigned>(needed), static_cast<unsigned>(out.Room()));
    return true;
}

// The same test for the down of an LSP, but a shortage is only logged here, with no ErrorType.
bool LspDownShortOfRoom(const TlvWriter& out, size_t needed, TNQ_LOCAL_S& ctx) {
    if (out.Room() >= needed) return false;
    TNQ_ERROR(ctx, "The buffer is not enough to pack the rb upd lsp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
              static_cast<unsigned>(needed), static_cast<unsigned>(out.Room()));
    return true;
}

void EncodeLspDown(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Held until the method returns, so that both the head and the key fall inside the down TLV.
    const auto tlv = out.Open(TLV_TNQHAI_SRTE_LSP_DOWN);
    TNQ_EncHaiUpdL1LspInfoForLabelDown(lsp, out, ctx);
    TNQ_EncodeTlvLspKey(lsp.key, out, ctx);
}

// The stick-label walk of the batch; the stick label at which the next message resumes, or none.
// A stick label whose release waits for the standby's answer is passed over: the release may have reached
// the standby before this message, which would make the label there again, for good.
const TNQ_STICK_LABEL_CB_S* TNQ_PackTnqHaiBBMsgStickLabel(TlvWriter& out, uint32_t resume, TNQ_LOCAL_S& ctx) {
    // The label saved by the last message may have been removed since. FindOrNext then goes on
    // with the one after it, where an exact lookup would end the walk early.
    const TNQ_STICK_LABEL_CB_S* stickLabel = ctx.lsps.stickLabelsByLabel.FindOrNext(resume);
    for (size_t sent = 0; stickLabel; stickLabel = ctx.lsps.stickLabelsByLabel.Next(*stickLabel)) {
        // Comes before the limits, so a label passed over uses up none of the message's count, and
        // the one returned below is one that was due to go.
        if (stickLabel->StickLabelStatus == TNQ_LABEL_STATUS_REP_SENT) continue;
        // Either limit stops the walk before the label is written, so the next message begins with
        // it. The size differs from label to label: with room for kStickLabelTlv + kLabelTlv left,
        // a stick label with one label still goes, while one with two is returned.
        if (sent == TNQ_HAI_OBJECTS_PER_BATCH_MSG || out.Room() < StickLabelTlvSize(*stickLabel)) return stickLabel;
        TNQ_EncodeHaiUpdStickLabel(*stickLabel, out, ctx);
        ++sent;
    }
    return nullptr;
}

// None records nothing, so the reader can call this after every walk without testing the result
// first.
void ReportLabelStackFault(StackFault fault, TNQ_LOCAL_S& ctx) {
    switch (fault) {
        case StackFault::None: return;
        case StackFault::BadLength:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "%s when decode TLV_TNQHAI_SRTE_LABELSTACK_S",
                          "check tlv length failed");
            return;
        case StackFault::BadCount:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "%s when decode TLV_TNQHAI_SRTE_LABELSTACK_S",
                          "check label count failed");
            return;
        case StackFault::BadSubTlv:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "the tlv type or length is invalid when decode TLV_TNQHAI_SRTE_LABELSTACK_S");
            return;
    }
}

// Takes the same faults as ReportLabelStackFault, but its texts name the stick label's TLV, so the
// log tells which of the two readers refused.
void ReportStickLabelFault(StackFault fault, TNQ_LOCAL_S& ctx) {
    switch (fault) {
        case StackFault::None: return;
        case StackFault::BadLength:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "check tlv length failed when decode TLV_TNQHAI_SRTE_STICKLABELSTACK");
            return;
        case StackFault::BadCount:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "check label count failed when decode TLV_TNQHAI_SRTE_STICKLABELSTACK");
            return;
        case StackFault::BadSubTlv:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "the tlv type or length is invalid when decode TLV_TNQHAI_SRTE_STICKLABELSTACK");
            return;
    }
}

// The labels of a stack that lie behind `fixedSize` bytes.
template <class Unknown>
StackFault ReadLabels(const Tlv& tlv, size_t fixedSize, TNQ_SRTE_LABEL_STACK_S& stack, Unknown unknown,
                      TNQ_LOCAL_S& ctx) {
    // The walk takes the expected count from stack.ucLabelNum, and each label is stored at its
    // index. The caller must therefore have set that count and held it to TNQ_MAX_SRTE_LABELS
    // before it comes here.
    const auto store = [&](const Tlv& sub, size_t index) { TNQ_DecHaiSubTlvSrTeLabel(sub, stack, index, ctx); };
    return TNQ_WalkStackTlv(tlv, fixedSize, stack.ucLabelNum, TLV_TNQHAI_SRTE_LABEL, store, unknown);
}

}  // namespace

// ---- The stack of an SR-TE LSP ----

void TNQ_EncodeHaiSrTeLabelStackTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Without a stack no TLV is opened at all, so the LSP info around it goes out without this
    // sub-TLV.
    if (!lsp.SrteLabeStack) {
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
        return;
    }
    const TNQ_SRTE_STACK_CB_S& stack = *lsp.SrteLabeStack;
    const auto tlv = out.Open(TLV_TNQHAI_SRTE_LABELSTACK_S);
    // Taken before the head is added, because the Rewind below has to drop the head and still keep
    // the TLV's own header.
    const size_t afterHeader = out.Length();
    out.Add(tnqhai::LabelStackHead{
        .LabelNum = stack.LabelNum, .IsLabelDown = stack.IsLabelDown, .stackIndex = stack.LabelStackIndex});
    // The head is already written at this point, so the standby gets a TLV with LabelNum 0 and no
    // labels behind it.
    if (stack.LabelNum == 0) {
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
        return;
    }
    // Tested before Labels() is used, so no labels are read under a count beyond the limit. A
    // stack of exactly TNQ_MAX_SRTE_LABELS still goes.
    if (stack.LabelNum > TNQ_MAX_SRTE_LABELS) {
        // Only a corrupt store has such a stack. An empty TLV is refused by the standby as a whole.
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
        TNQ_ERROR(ctx,
                  "Encode TNQI Real Backup LabelStack error info: LspXcIndex=%u, usLspType=%u, LabelNum=%u, Nhlfeid=%u",
                  lsp.LspXcIndex, lsp.LspType, stack.LabelNum, stack.LabelStackIndex);
        // Takes the head with the bad count back out of the message and leaves a TLV with no
        // value.
        out.Rewind(afterHeader);
        return;
    }
    EncodeLabels(stack.Labels(), out);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Real Backup LabelStack info: LspXcIndex=%u, usLspType=%u, LabelNum=%u, Nhlfeid=%u, "
              "IsLabelDown=%u",
              lsp.LspXcIndex, lsp.LspType, stack.LabelNum, stack.LabelStackIndex, stack.IsLabelDown);
}

Result TNQ_SlaveDecTlvSrTeLabelStack(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, TNQ_LOCAL_S& ctx) {
    // A value shorter than the head reads as padded with zeros, so it can pass the count test
    // below as 0; its length is judged later, in the walk.
    const auto head = tlv.As<tnqhai::LabelStackHead>();
    // The count comes from the message and decides how many labels are expected, so it is limited
    // before anything is stored. The stack is still untouched on this return.
    if (head.LabelNum > TNQ_MAX_SRTE_LABELS) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                      "label count exceeds maxium value when decode TLV_TNQHAI_SRTE_LABELSTACK_S");
        return TNQ_ERR;
    }
    // Must be set before ReadLabels, which reads the count from here. If the walk then fails, the
    // stack may be partly filled, so it is of use only with TNQ_OK.
    stack.ucLabelNum = head.LabelNum;
    stack.isLabelDown = head.IsLabelDown;
    stack.stackIndex = head.stackIndex;
    // Reported but not refused here; the result still comes from the walk.
    if (stack.ucLabelNum == 0) TNQ_REPORT_FAULT("TNQ-Assert(label stack of no label).");
    const auto unknown = [&](uint16_t type) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "Get unknown TLV type[%d] when decode TLV_TNQHAI_SRTE_LABELSTACK_S",
                      type);
    };
    // The labels begin right behind the head, so its size is the offset at which the walk starts.
    const StackFault fault = ReadLabels(tlv, sizeof(head), stack, unknown, ctx);
    ReportLabelStackFault(fault, ctx);
    return fault == StackFault::None ? TNQ_OK : TNQ_ERR;
}

// ---- Stick labels ----

void TNQ_EncodeHaiUpdStickLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The count in the head and the labels written behind it come from this one span, so they
    // cannot disagree. Without a stack both the count and the stack index are 0.
    const std::span<const SrTeLabel> labels = LabelsOf(stickLabel);
    const uint32_t stackIndex = stickLabel.SrteLabeStack ? stickLabel.SrteLabeStack->LabelStackIndex : 0;
    const auto tlv = out.Open(TLV_TNQHAI_SRTE_STICKLABELSTACK);
    out.Add(tnqhai::StickLabelHead{
        .StickLabel = stickLabel.StickLabel,
        .LabelNum = static_cast<uint8_t>(labels.size()),
        .stackIndex = stackIndex,
        .LspXcIndex = stickLabel.LspXcIndex,
        .PLspId = stickLabel.PLspId,
        .LocalAllocFlag = stickLabel.LocalAllocFlag,
        .StickLabelStatus = stickLabel.StickLabelStatus,
        .ReturnCode = stickLabel.ReturnCode,
    });
    // Has to follow the head, as the reader looks for the labels behind sizeof(StickLabelHead).
    EncodeLabels(labels, out);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Real Backup stick LabelStack info: LspXcIndex=%u, LabelNum=%u, Nhlfeid=%uuiPLspId=%u, "
              "ucLocalAllocFlag=%u, ucStickLabelStatus=%u , ucReturnCode = %u",
              stickLabel.LspXcIndex, static_cast<unsigned>(labels.size()), stackIndex, stickLabel.PLspId,
              stickLabel.LocalAllocFlag, stickLabel.StickLabelStatus, stickLabel.ReturnCode);
}

Result TNQ_SlaveDecTlvBackupStickLabel(const Tlv& tlv, TNQ_STICK_LABEL_CB_S& image, TNQ_COMMON_LSP_MSG_S& request,
                                       TNQ_LOCAL_S& ctx) {
    // The TLV is split over two targets: the stick label's own fields go to image, its labels to
    // the stack in request. A count above the limit is refused before either is touched; after a
    // fault in the walk both may already hold new values.
    const auto head = tlv.As<tnqhai::StickLabelHead>();
    if (head.LabelNum > TNQ_MAX_SRTE_LABELS) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                      "label count exceeds maxium value when decode TLV_TNQHAI_SRTE_STICKLABELSTACK");
        return TNQ_ERR;
    }
    image.StickLabel = head.StickLabel;
    image.LspXcIndex = head.LspXcIndex;
    image.PLspId = head.PLspId;
    // Any value other than 0 counts as set.
    image.LocalAllocFlag = head.LocalAllocFlag != 0;
    image.StickLabelStatus = LabelStatus{head.StickLabelStatus};
    image.ReturnCode = head.ReturnCode;
    TNQ_SRTE_LABEL_STACK_S& stack = request.stSrTeLabelStack;
    // The count and the index are all that is set here before the walk; the stack's other fields
    // stay as the caller left them. A count of 0 is no fault here, unlike in the stack of an LSP.
    stack.ucLabelNum = head.LabelNum;
    stack.stackIndex = head.stackIndex;
    TNQ_INFO(ctx, "[STICK-LABEL]Slave decode stick label %u, num %u, XcIndex %u, PLspId%u, LocalFlag%u, RetCode%u.",
             image.StickLabel, stack.ucLabelNum, image.LspXcIndex, image.PLspId, image.LocalAllocFlag,
             image.ReturnCode);
    const auto unknown = [&](uint16_t type) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "Get unknown TLV type[%d] when decode TLV_TNQHAI_SRTE_STICKLABELSTACK",
                      type);
    };
    const StackFault fault = ReadLabels(tlv, sizeof(head), stack, unknown, ctx);
    ReportStickLabelFault(fault, ctx);
    return fault == StackFault::None ? TNQ_OK : TNQ_ERR;
}

Result TNQ_PackMsgRbUpdStickLabel(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Found first because the room needed depends on the number of its labels. The message is
    // opened only after both tests, so neither failure leaves a header behind.
    const TNQ_STICK_LABEL_CB_S* stickLabel = StickLabelOf(entry, ctx);
    if (!stickLabel) return TNQ_ERR_CANNOT_PACK;
    if (StickLabelShortOfRoom(out, kHeader + StickLabelTlvSize(*stickLabel), ctx)) return TNQ_ERR_NO_ROOM;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdStickLabel(*stickLabel, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvRbUpdStickLabel(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_STICK_LABEL_CB_S* stickLabel = StickLabelOf(entry, ctx);
    if (!stickLabel) return TNQ_ERR_CANNOT_PACK;
    // The TLV joins a message that is already open, so the header is not counted.
    if (StickLabelShortOfRoom(out, StickLabelTlvSize(*stickLabel), ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeHaiUpdStickLabel(*stickLabel, out, ctx);
    return TNQ_OK;
}

void TNQ_PackTnqHaiMsgBBUpdStickLabel(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup stick label data!");
    if (const TNQ_STICK_LABEL_CB_S* next = TNQ_PackTnqHaiBBMsgStickLabel(out, batch.stickLabel, ctx)) {
        // The label is kept and not the pointer, because the stick label may be gone before the
        // next message is packed. The stage stays as it is, so the next call resumes here.
        batch.stickLabel = next->StickLabel;
        return;
    }
    TNQ_INFO(ctx, "Finish batch backup stick label data!");
    batch.stickLabel = 0;
    // The start of the next stage is prepared here. The SID is cleared first and then set to the
    // first one in the store, so with no SID the stage still changes and begins with a cleared
    // srhSid.
    batch.stage = BatchStage::SrhIids;
    batch.srhSid = {};
    if (const TNQ_SRH_SID_INFO_S* first = ctx.tunnels.sids.First()) {
        batch.srhSid = first->Sid;
        TNQ_INFO(ctx, "Find srh info node data, go on backup srh iid info.");
    }
}

// ---- The release of a stick label, and its answer ----

void TNQ_EncodeHaiDelStickLabelInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Taken from the entry with no lookup in the store, so the release can be written even when
    // the stick label is already gone.
    const uint32_t label = entry.As<HaiIdEntry>().key;
    out.AddTlv<be32>(TLV_TNQHAI_DEL_STICKLABEL_INFO, label);
    TNQ_INFO(ctx, "[STICK-LABEL] Encode hai del stick label: %u", label);
}

Result TNQ_EncodeRBDelStickLabelMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // A release carries one label and no stack, so its size is fixed and no stick label need be
    // found first.
    constexpr size_t kRoom = kHeader + kDelStickLabelTlv;
    if (out.Room() < kRoom) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb del StickLabel msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kRoom), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiDelStickLabelInfo(entry, out, ctx);
    TNQ_INFO(ctx, "[STICK-LABEL] Encode rb del StickLabel msg.[StickLabel=%u]", entry.As<HaiIdEntry>().key);
    return TNQ_OK;
}

Result TNQ_PackTlvRbDelStickLabelInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Tested here because TNQ_EncodeHaiDelStickLabelInfo writes without looking at the room.
    if (out.Room() < kDelStickLabelTlv) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb del stick label msg tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kDelStickLabelTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiDelStickLabelInfo(entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBackupDelStickLabelInfo(const Tlv& tlv, LabelReleaseRecord& release, TNQ_LOCAL_S& ctx) {
    // The label is all the TLV gives. The return code and transaction number logged below are
    // those already in the record when it was passed in.
    release.label = tlv.As<be32>();
    TNQ_INFO(ctx, "[STICK-LABEL] Dec hai del StickLabelInfo[uiStickLabel=%u,ReturnCode=%u, TransNum = %u ",
             release.label, Raw(release.retCode), release.transNum);
    return TNQ_OK;
}

void TNQ_EncodeTlvRBDelStickLabelAckL1(const LabelReleaseRecord& answer, const Pack& pack, TlvWriter& out,
                                       TNQ_LOCAL_S&) {
    // The transaction number is the pack's uiMsgSn and not the one in the answer record, so the
    // pack must already carry the right number.
    out.AddTlv(TLV_TNQHAI_DEL_STICKLABEL_ACK,
               tnqhai::LabelReleaseAnswer{pack.uiMsgSn, Raw(answer.retCode), answer.label});
}

void TNQ_EncodeMsgRBDelStickLabelAck(const LabelReleaseRecord& answer, const Pack& pack, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    // There is no room test and no result, so the caller must provide space for the header and one
    // LabelReleaseAnswer TLV. The message is opened before the answer is added to it.
    const HaiMessage message(pack, out);
    TNQ_INFO(ctx, "[STICK-LABEL] Encode del stick label ack, msglen = %u",
             static_cast<unsigned>(kHeader + sizeof(TlvHeader) + sizeof(tnqhai::LabelReleaseAnswer)));
    TNQ_EncodeTlvRBDelStickLabelAckL1(answer, pack, out, ctx);
}

Result TNQ_DecTlvHaiRealDelStickLabelAck(const Tlv& tlv, LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx) {
    // The exact size is required because a short value reads as padded with zeros, and a label or
    // return code of 0 would then look like a real answer. The record is left alone on this
    // return.
    if (tlv.value.size() != sizeof(tnqhai::LabelReleaseAnswer)) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "check msg length failed when decode rb release  stick label rsp msg");
        return TNQ_ERR;
    }
    const auto value = tlv.As<tnqhai::LabelReleaseAnswer>();
    // Replaces the whole record; transNum is the uiMsgSn that TNQ_EncodeTlvRBDelStickLabelAckL1
    // put in.
    answer = {value.transNum, AnswerCode{static_cast<uint8_t>(value.retCode)}, value.label};
    TNQ_INFO(ctx,
             "[STICK-LABEL] Dec hai del stick labe ack.[TransNum = %u, ReturnCode=%u, TlvLen=%u, uiStickLabel=%u] ",
             answer.transNum, Raw(answer.retCode), static_cast<unsigned>(tlv.value.size()), answer.label);
    return TNQ_OK;
}

// ---- An SR-TE LSP's down ----

void TNQ_EncHaiUpdL1LspInfoForLabelDown(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Writes the head bare, with no TLV header of its own, so a TLV must already be open.
    // EncodeLspDown adds the key behind it.
    out.Add(TNQ_HaiLspHeadOf(lsp));
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Real Backup lspinfo for label down: LspXcIndex=%u,LspType=%u,LsrRole=%u,BfdState=%u",
              lsp.LspXcIndex, lsp.LspType, Raw(lsp.LsrRole), Raw(lsp.GfdLspState));
}

Result TNQ_PackMsgRbUpdSrTeLspDown(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = DownLspOf(entry, ctx);
    if (!lsp) return TNQ_ERR_CANNOT_PACK;
    // The size follows from the key's type, so the LSP has to be found before the room can be
    // tested: an IPv6 key counts kIpv6KeyTlv, any other kP2pKeyTlv.
    if (LspDownShortOfRoom(out, kHeader + LspDownTlvSize(*lsp), ctx)) return TNQ_ERR_NO_ROOM;
    const HaiMessage message(pack, out);
    EncodeLspDown(*lsp, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTnqHaiTlvRBSrTeLspDownInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = DownLspOf(entry, ctx);
    if (!lsp) return TNQ_ERR_CANNOT_PACK;
    // The same size as in the message form less kHeader, as no message is opened here.
    if (LspDownShortOfRoom(out, LspDownTlvSize(*lsp), ctx)) return TNQ_ERR_NO_ROOM;
    EncodeLspDown(*lsp, out, ctx);
    return TNQ_OK;
}
