// TEM's SR-TE LSPs and stick labels, and the segment-routing parts of tunnels and subscriptions.
//
// TEM chooses the out-label stack of an SR-TE LSP itself, so a request carries the labels whole. A stack
// holds exactly as many label TLVs as its count says, and an entry of a type that is no label still takes
// its place in the stack, which stays empty. Labels are taken as they come, also those above 20 bits.
//
// The remote label of an SR-TE LSP is written straight into its tunnel while the request is read, so it
// must follow the LSP's key, and it stays written even if the request fails later.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "store/tunnel.h"
#include "tnq/wire/tnqhai.h"

namespace {

using Request = TNQ_COMMON_LSP_MSG_S;

// The largest BATCH_UPDATE value of stick labels that TEM sends.
constexpr size_t kMaxStickLabelBatch = 4104;

// ---- Label stacks ----

enum class StackFault { TooManyLabels, BadEntry, Length, Count };

// The two stacks are read alike and tell their faults apart.
struct StackForm {
    void (*fault)(StackFault fault, TNQ_LOCAL_S& ctx);
    void (*unknown)(uint16_t type, TNQ_LOCAL_S& ctx);
};

void ReportLabelStackFault(StackFault fault, TNQ_LOCAL_S& ctx) {
    switch (fault) {
        case StackFault::TooManyLabels:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                                     "label count exceeds maxium value when decode TLV_TNQI_SRTE_LABELSTACK");
        case StackFault::BadEntry:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                                     "the tlv type or length is invalid when decode TLV_TNQI_SRTE_LABELSTACK");
        case StackFault::Length:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "%s when decode TLV_TNQI_SRTE_LABELSTACK",
                                     "check tlv length failed");
        case StackFault::Count:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "%s when decode TLV_TNQI_SRTE_LABELSTACK",
                                     "check label count failed");
    }
}

void ReportStickLabelFault(StackFault fault, TNQ_LOCAL_S& ctx) {
    switch (fault) {
        case StackFault::TooManyLabels:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                                     "label count exceeds maxium value when decode TLV_TNQI_SRTE_STICKLABEL");
        case StackFault::BadEntry:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                                     "the tlv type or length is invalid when decode TLV_TNQI_SRTE_LABEL");
        case StackFault::Length:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                                     "check tlv length failed when decode TLV_TNQI_SRTE_STICKLABEL");
        case StackFault::Count:
            return TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                                     "check label count failed when decode TLV_TNQI_SRTE_STICKLABEL");
    }
}

constexpr StackForm kLabelStack{
    ReportLabelStackFault,
    [](uint16_t type, TNQ_LOCAL_S& ctx) {
        TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Get unknown TLV type[%d] when decode TLV_TNQI_SRTE_LABELSTACK", type);
    },
};

constexpr StackForm kStickLabel{
    ReportStickLabelFault,
    [](uint16_t type, TNQ_LOCAL_S& ctx) {
        TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Get unknown TLV type[%d] when decode TLV_TNQI_SRTE_STICKLABEL", type);
    },
};

Result Fail(const StackForm& form, StackFault fault, TNQ_LOCAL_S& ctx) {
    form.fault(fault, ctx);
    return TNQ_ERR;
}

Result TNQ_DecSubTlvSrTeLabel(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, size_t index, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(index < TNQ_MAX_SRTE_LABELS)) return TNQ_ERR;
    const auto label = tlv.As<tnqi::SrTeLabel>();
    stack.labels[index] = {label.label, label.type};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ decode sr-te label [Index=%zu, Label=%u, LabelType=%u].", index,
              stack.labels[index].uiLabel, label.type);
    return TNQ_OK;
}

// The `count` label TLVs behind a fixed part of `fixedSize` bytes.
Result DecodeLabels(const Tlv& tlv, size_t fixedSize, uint8_t count, TNQ_SRTE_LABEL_STACK_S& stack,
                    const StackForm& form, TNQ_LOCAL_S& ctx) {
    if (count > TNQ_MAX_SRTE_LABELS) return Fail(form, StackFault::TooManyLabels, ctx);
    stack.ucLabelNum = count;
    if (tlv.value.size() < fixedSize) return Fail(form, StackFault::Length, ctx);
    if (tlv.value.size() == fixedSize) return count == 0 ? TNQ_OK : Fail(form, StackFault::Count, ctx);
    if (count == 0) return Fail(form, StackFault::Length, ctx);

    TlvReader entries = tlv.SubTlvs(fixedSize);
    size_t index = 0;
    while (!entries.Rest().empty()) {
        if (index == count) return Fail(form, StackFault::Length, ctx);
        if (Holds<TlvHeader>(entries.Rest())) {
            const auto header = Load<TlvHeader>(entries.Rest());
            if (header.usTlvType == 0 || header.usTlvLen == 0) return Fail(form, StackFault::BadEntry, ctx);
        }
        const std::optional<Tlv> entry = entries.Next();
        if (!entry) return Fail(form, StackFault::Length, ctx);
        if (entry->type == TLV_TNQI_SRTE_LABEL) {
            TNQ_DecSubTlvSrTeLabel(*entry, stack, index, ctx);
        } else {
            form.unknown(entry->type, ctx);
        }
        ++index;
    }
    return index == count ? TNQ_OK : Fail(form, StackFault::Count, ctx);
}

// ---- SR-TE LSPs ----

Result TNQ_DecSubTlvSrTeLabelStack(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const uint8_t count = tlv.As<tnqi::StackHead>().count;
    const Result result = DecodeLabels(tlv, sizeof(tnqi::StackHead), count, request.stSrTeLabelStack, kLabelStack, ctx);
    if (result == TNQ_OK) request.uiPresentFlags |= TNQ_TLV_FLAG_LABEL_STACK;
    return result;
}

Result TNQ_DecSubTlvSrTeLspInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::SrTeLspInfo>();
    request.ucWorkingFlag = info.workingFlag;
    request.ucSrTeLspRole = info.role;
    request.usLspId = info.lspId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ decode sr-te lsp info [WorkingFlag=%u, LspRole=%u, LspId=%u].",
              info.workingFlag, info.role, request.usLspId);
    return TNQ_OK;
}

// The LSP's tunnel is known only by the key decoded before.
Result TNQ_DecSubTlvPathSegment(const Tlv& tlv, const Request& request, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = request.stLspKey;
    TNQ_TUNNEL_CB_S* tunnel = key.IsStatic() ? nullptr : TNQ_FindTnnlCbByLspKey(key, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Tnq get sr-te remote label failed, can not get tunnel cb.");
        return TNQ_ERR;
    }
    tunnel->RemoteLabel = tlv.As<tnqi::SrTeExtInfo>().remoteLabel;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ decode sr-te remote label [RemoteLabel=%u].", tunnel->RemoteLabel);
    return TNQ_OK;
}

void MarkIngressSrTe(Request& request, uint16_t kind) {
    request.usLspKind = kind;
    request.ucLsrRole = NodeRole::Ingress;
}

Result TNQ_DecSubTlvUpdSrTeLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY:
            TNQ_DecSubTlvP2pLspKey(tlv, request.stLspKey, LspKeyType::P2p, ctx);
            MarkIngressSrTe(request, TNQ_LSP_TYPE_SRTE);
            return TNQ_OK;
        case TLV_TNQI_IPV6_LSPKEY:
            TNQ_DecSubTlvIpv6SIDLspKey(tlv, request.stLspKey, ctx);
            MarkIngressSrTe(request, TNQ_LSP_TYPE_SRTE | TNQ_LSP_TYPE_IPV6);
            return TNQ_OK;
        case ENUM_TLV_TNQI_DSTE_BW: {
            const Result result = TNQ_DecSubTlvDsTeBandwith(tlv, request.stBwInfo, ctx);
            request.uiPresentFlags |= TNQ_TLV_FLAG_BW_INFO;
            return result;
        }
        case TLV_TNQI_MPLS_OUT_LSP_INFO: TNQ_DecSubTlvMplsOutLspInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_SRTE_LABELSTACK: return TNQ_DecSubTlvSrTeLabelStack(tlv, request, ctx);
        case TLV_TNQI_SRTE_EXT_INFO: return TNQ_DecSubTlvPathSegment(tlv, request, ctx);
        case TLV_TNQI_BATCH_UPDATE_SRTELSP_INFO: return TNQ_DecSubTlvSrTeLspInfo(tlv, request, ctx);
        default:
            TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Receive unknown [usSubTlvType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}

constexpr char kSrTeLspLengthError[] = "check tlv length failed when decode TLV_TNQI_ADD_SRTE_LSP";

Result DecodeSrTeLspSet(TlvReader subTlvs, Request& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        subTlvs, [&](const Tlv& sub) { return TNQ_DecSubTlvUpdSrTeLsp(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        kSrTeLspLengthError, ctx);
}

Result TNQ_DecTlvUpdSrTeLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::SrTeLspHead>();
    request.ucSrTeLspRole = head.role;
    request.ucSrTeBfdMode = head.bfdMode;
    return DecodeSrTeLspSet(tlv.SubTlvs(sizeof(head)), request, ctx);
}

Result TNQ_DecTlvBatchUpdSrTeLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    return DecodeSrTeLspSet(tlv.SubTlvs(), request, ctx);
}

// A delete and a down name the LSP alone. Only the IPv6 key says what kind of LSP it is.
Result TNQ_DecSubTlvDelSrTeLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY: TNQ_DecSubTlvP2pLspKey(tlv, request.stLspKey, LspKeyType::P2p, ctx); break;
        case TLV_TNQI_IPV6_LSPKEY:
            TNQ_DecSubTlvIpv6SIDLspKey(tlv, request.stLspKey, ctx);
            MarkIngressSrTe(request, TNQ_LSP_TYPE_SRTE | TNQ_LSP_TYPE_IPV6);
            break;
        default: TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "TNQ receive unknown [usSubTlvType = 0x%x]", tlv.type);
    }
    return TNQ_OK;
}

Result DecodeSrTeLspKeyOnly(const Tlv& tlv, Request& request, const char* lengthError, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvDelSrTeLsp(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        lengthError, ctx);
}

// ---- Stick labels ----

Result TNQ_DecSubSubTlvUpdSrTeStickLabel(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::StickLabel>();
    request.uiStickLabel = head.stickLabel;
    request.uiPlspId = head.plspId;
    request.ucLocalAllocFlag = head.localAlloc;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "[STICK-LABEL] TNQ decode stick label [StickLabel=%u, PLspId=%u, LabelNum=%u].",
              request.uiStickLabel, request.uiPlspId, head.count);
    const Result result = DecodeLabels(tlv, sizeof(head), head.count, request.stSrTeLabelStack, kStickLabel, ctx);
    if (result == TNQ_OK)
        request.uiPresentFlags |= TNQ_TLV_FLAG_STICK_LABEL | TNQ_TLV_FLAG_BW_INFO | TNQ_TLV_FLAG_OUT_SEG;
    return result;
}

Result SkipUnknownStickLabelPart(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Receive unknown [usSubTlvType = 0x%x]", tlv.type);
    return TNQ_OK;
}

// Each stick label overwrites the one before: a TLV that holds several leaves the last.
Result TNQ_DecSubTlvUpdSrTeStickLabel(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_SRTE_STICKLABEL) return TNQ_DecSubSubTlvUpdSrTeStickLabel(tlv, request, ctx);
    return SkipUnknownStickLabelPart(tlv, ctx);
}

Result TNQ_DecTlvUpdSrTeStickLabel(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    constexpr char kLengthError[] =
        "check add sr te stick label tlv length failed when decode TLV_TNQI_ADD_SRTE_STICKLABELSTACK";
    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(be32)), [&](const Tlv& sub) { return TNQ_DecSubTlvUpdSrTeStickLabel(sub, request, ctx); },
        TNQ_NO_MSG_TYPE, kLengthError, ctx);
}

Result TNQ_DecTlvBatchUpdateStickLabel(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() > kMaxStickLabelBatch) {
        TNQ_ERROR(ctx, "[STICK-LABEL] BatchUpdateStickLabel length is invalid.");
        return TNQ_ERR;
    }
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvUpdSrTeStickLabel(sub, request, ctx); },
        TNQ_NO_MSG_TYPE,
        "[STICK-LABEL] check add sr te stick label tlv length failed when decode.TLV_TNQI_BATCH_UPDATE_STICK_LABEL",
        ctx);
}

Result TNQ_DecSubSubTlvDelSrTeStickLabel(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto key = tlv.As<tnqi::StickLabelKey>();
    request.uiStickLabel = key.stickLabel;
    request.uiPlspId = key.plspId;
    request.uiPresentFlags |= TNQ_TLV_FLAG_STICK_LABEL;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "[STICK-LABEL] TNQ decode del stick label [StickLabel=%u, PLspId=%u].",
              request.uiStickLabel, request.uiPlspId);
    return TNQ_OK;
}

Result TNQ_DecSubTlvDelSrTeStickLabel(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_DEL_SRTE_STICKLABEL) return TNQ_DecSubSubTlvDelSrTeStickLabel(tlv, request, ctx);
    return SkipUnknownStickLabelPart(tlv, ctx);
}

}  // namespace

Result TNQ_DecHaiSubTlvSrTeLabel(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, size_t index, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(index < TNQ_MAX_SRTE_LABELS)) return TNQ_ERR;
    const auto label = tlv.As<tnqhai::SrTeLabel>();
    stack.labels[index] = {label.label, label.type};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave decode sr-te label [Index=%zu, Label=%u, LabelType=%u].", index,
              stack.labels[index].uiLabel, label.type);
    return TNQ_OK;
}

Result TNQ_DecMsgUpdSrTeLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeIfOfType(
        tlv, TLV_TNQI_ADD_SRTE_LSP, [&](const Tlv& own) { return TNQ_DecTlvUpdSrTeLsp(own, request, ctx); }, ctx);
}

Result TNQ_DecMsgBatchUpdateSrTeLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeIfOfType(
        tlv, TLV_TNQI_BATCH_UPDATE_SRTELSP,
        [&](const Tlv& own) { return TNQ_DecTlvBatchUpdSrTeLsp(own, request, ctx); }, ctx);
}

Result TNQ_DecTlvDelSrTeLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return DecodeSrTeLspKeyOnly(tlv, request, "Check tlv length failed when decode TLV_TNQI_DEL_SRTE_LSP", ctx);
}

Result TNQ_DecTlvSrTeLspDown(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return DecodeSrTeLspKeyOnly(tlv, request, "Check tlv length failed when decode TLV_TNQI_SRTE_LSP_DOWN", ctx);
}

Result TNQ_DecMsgUpdSrTeStickLabel(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeIfOfType(
        tlv, TLV_TNQI_ADD_SRTE_STICKLABELSTACK,
        [&](const Tlv& own) { return TNQ_DecTlvUpdSrTeStickLabel(own, request, ctx); }, ctx);
}

Result TNQ_DecMsgBatchUpdateStickLabel(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeIfOfType(
        tlv, TLV_TNQI_BATCH_UPDATE_STICK_LABEL,
        [&](const Tlv& own) { return TNQ_DecTlvBatchUpdateStickLabel(own, request, ctx); }, ctx);
}

Result TNQ_DecTlvDelSrTeStickLabel(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    constexpr char kLengthError[] =
        "check del sr te stick label tlv length failed when decode TLV_TNQI_DEL_SRTE_STICKLABELSTACK";
    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(be32)), [&](const Tlv& sub) { return TNQ_DecSubTlvDelSrTeStickLabel(sub, request, ctx); },
        TNQ_NO_MSG_TYPE, kLengthError, ctx);
}

void TNQ_DecTnqiTlvNotifyStickLabel(const Tlv& tlv, uint32_t& stickLabel, uint32_t& plspId, TNQ_LOCAL_S& ctx) {
    TlvReader parts = tlv.SubTlvs();
    const std::optional<Tlv> first = parts.Next();
    if (!first || first->type != TLV_TNQI_NOTIFY_STICK_LABEL_INFO) return;
    const auto info = first->As<tnqi::StickLabelInfo>();
    stickLabel = info.stickLabel;
    plspId = info.plspId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "[STICK-LABEL] TNQ decode stick label ack [StickLabel=%u, PLspId=%u].", stickLabel,
              plspId);
}

// ---- Tunnels ----

void TNQ_DecSubTlvSrTeExtInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::SrTeExtInfo>();
    request.uiRemoteLabel = info.remoteLabel;
    request.uiCt0Bandwidth = info.ct0Bandwidth;
    request.uiSrTePir = info.pir;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ decode sr-te ext info [RemoteLabel=%u, Ct0Bandwidth=%u, Pir=%u].",
              request.uiRemoteLabel, request.uiCt0Bandwidth, request.uiSrTePir);
}

void TNQ_DecSubTlvTnlBindingSidInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::BindingSidInfo>();
    request.uiBindingSid = info.bindingSid;
    request.uiReverseBindingSid = info.reverseBindingSid;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ decode binding sid info [BindingSid=%u, ReverseBindingSid=%u].",
              request.uiBindingSid, request.uiReverseBindingSid);
}

void TNQ_DecSubTlvTnlReverseLabelInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    request.uiReverseLabel = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ decode reverse label [ReverseLabel=%u].", request.uiReverseLabel);
}

// Only a value of exactly its size counts.
void TNQ_DecSubTlvTnlColorInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() != sizeof(tnqi::ColorInfo)) return;
    const auto info = tlv.As<tnqi::ColorInfo>();
    request.ucColorEnable = info.enable;
    request.uiColor = info.color;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ decode color info [ColorEnable=%u, Color=%u].", request.ucColorEnable,
              request.uiColor);
}

// ---- Subscriptions ----

Result TNQ_DecSubTlvSlaSrTpRemoteLabel(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::RemoteLabel;
    request.stSubsLspKey.unLspKey.remoteLabel = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode level-2 TLV [TLV_TNQI_SRTP_REMOTE_LABEL] RemoteLabel=%u.",
              request.stSubsLspKey.unLspKey.remoteLabel);
    return TNQ_OK;
}

Result TNQ_DecSubTlvSlaBindingSid(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::BindingSid;
    request.stSubsLspKey.unLspKey.bindingSid = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode level-2 TLV [TLV_TNQI_BINDING_SID] BindingSid=%u.",
              request.stSubsLspKey.unLspKey.bindingSid);
    return TNQ_OK;
}
