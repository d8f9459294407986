// The packers of SR-TE label stacks, the ILMs of stick labels, SR-TP remote labels and binding SIDs. An update
// looks its object up again; a delete is built from its entry, so it goes out after the object has gone.
//
// The message packers of a label stack, an ILM and a remote label take a create for an update; that of a
// binding SID does not.
#include "display/black_box.h"
#include "fes/feature_download.h"
#include "fes/pack_steps.h"
#include "frame/health.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "store/tunnel.h"

namespace {

constexpr size_t kLabelStackMsgSize = fesi::kObjectMsgSize<fesi::SrTeLabelStack>;
constexpr size_t kLabelStackDelMsgSize = fesi::kObjectMsgSize<fesi::NhlfeKey>;
constexpr size_t kLabelStackDelTlvSize = fesi::kObjectTlvSize<fesi::NhlfeKey>;
constexpr size_t kIlmMsgSize = fesi::kObjectMsgSize<fesi::SrTeIlm>;
constexpr size_t kIlmTlvSize = fesi::kObjectTlvSize<fesi::SrTeIlm>;
constexpr size_t kIlmDelMsgSize = fesi::kObjectMsgSize<fesi::IlmKey>;
constexpr size_t kIlmDelTlvSize = fesi::kObjectTlvSize<fesi::IlmKey>;
constexpr size_t kRemoteLabelMsgSize = fesi::kObjectMsgSize<fesi::RemoteLabel>;
constexpr size_t kRemoteLabelTlvSize = fesi::kObjectTlvSize<fesi::RemoteLabel>;
constexpr size_t kRemoteLabelDelMsgSize = fesi::kObjectMsgSize<fesi::RemoteLabelKey>;
constexpr size_t kRemoteLabelDelTlvSize = fesi::kObjectTlvSize<fesi::RemoteLabelKey>;
constexpr size_t kBindingSidMsgSize = fesi::kObjectMsgSize<fesi::BindingSid>;
constexpr size_t kBindingSidTlvSize = fesi::kObjectTlvSize<fesi::BindingSid>;
constexpr size_t kBindingSidDelTlvSize = fesi::kObjectTlvSize<be32>;
// The delete asks for room beyond what it writes.
constexpr size_t kBindingSidDelMsgRoom = 44;

// ---- Label stacks ----

const TNQ_SRTE_STACK_CB_S* TNQ_GetLspSrTeLspByCxIndex(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    if (lsp) return lsp->SrteLabeStack;
    TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the srte lsp cb, [uiLspXcIndex = 0x%x]", xcIndex);
    return nullptr;
}

const TNQ_SRTE_STACK_CB_S* TNQ_GetStickSrTeLspByLabel(uint32_t stickLabel, TNQ_LOCAL_S& ctx) {
    const TNQ_STICK_LABEL_CB_S* owner = TNQ_GetSrTeStickLabelCb(stickLabel, ctx);
    return owner ? owner->SrteLabeStack : nullptr;
}

Result TNQ_PackFesiMsgUpdSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kLabelStackMsgSize,
            "The buffer is not enough to pack update srte label stack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    const Result result = TNQ_EncodeMsgFesiUpdSrTeLabelStack(pack, entry, out, ctx);
    TNQ_INFO(ctx, "TNQ pack update srte label stack msg, [usMsgLen = 0x%x].", static_cast<unsigned>(out.Length()));
    return result;
}

Result TNQ_PackFesiMsgDelSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kLabelStackDelMsgSize,
                       "The buffer is not enough to pack delete sr te lsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelSrTeLabelStack(pack, entry, out, ctx);
    TNQ_INFO(ctx, "TNQ pack delete srte label stack msg, [usMsgLen = 0x%x].", static_cast<unsigned>(out.Length()));
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kLabelStackMsgSize,
            "The buffer is not enough to pack update srte label stack tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        TNQ_ProcTavuUpdateSrteLabelStackFailed(entry, ctx);
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_SRTE_STACK_CB_S* stack = nullptr;
    if (entry.ucFlag & TNQ_STACK_OF_LSP) {
        stack = TNQ_GetLspSrTeLspByCxIndex(entry.uiLspXcIndex, ctx);
    } else if (entry.ucFlag & TNQ_STACK_OF_STICK_LABEL) {
        stack = TNQ_GetStickSrTeLspByLabel(entry.uiStickLabel, ctx);
    }
    if (!stack) {
        TNQ_ProcTavuUpdateSrteLabelStackFailed(entry, ctx);
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(*stack, pack.usOper, out, ctx);
    TNQ_INFO(ctx, "TNQ pack update srte label stack tlv, [usTlvLen = 0x%x].", static_cast<unsigned>(out.Length()));
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kLabelStackDelTlvSize,
            "The buffer is not enough to pack delete sr te label stack tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelSrTeLabelStackL1(entry, out, ctx);
    TNQ_INFO(ctx, "TNQ pack delete srte label stack tlv, [usTlvLen = 0x%x].", static_cast<unsigned>(out.Length()));
    return TNQ_OK;
}

void RecordLabelStack(const TNQ_FESI_PACK_INFO_S& pack, uint32_t xcIndex, uint32_t nhlfeId, TNQ_LOCAL_S& ctx) {
    TNQ_NotifyFesSrTeLabelStackRecoredBlackBox(TNQ_FesiBlackBoxEvent(pack.usOper), xcIndex, nhlfeId, ctx);
}

// ---- The ILMs of stick labels ----

// The message halves of the ILM and the remote label send nothing for an object that is gone.
Result TNQ_PackFesiMsgUpdSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kIlmMsgSize,
                       "The buffer is not enough to pack update sr te ilm msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdSrTeIlm(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kIlmDelMsgSize,
                       "The buffer is not enough to pack delete sr te ilm msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelSrTeIlm(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kIlmTlvSize,
                       "The buffer is not enough to pack update sr te ilm tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_STICK_LABEL_CB_S* stickLabel = TNQ_GetSrTeStickLabelCb(entry.uiStickLabel, ctx);
    if (!stickLabel) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the srte stick label cb, [uiStickLabel = 0x%x]",
                       entry.uiStickLabel);
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeTlvFesiUpdSrTeIlmL1(*stickLabel, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kIlmDelTlvSize,
                       "The buffer is not enough to pack delete sr te ilm tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelSrTeIlmL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- Remote labels ----

Result TNQ_PackFesiMsgUpdSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kRemoteLabelMsgSize,
            "The buffer is not enough to pack update srtp remote label msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdSrTpRemoteLabel(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kRemoteLabelDelMsgSize,
            "The buffer is not enough to pack delete sr-tp remote label msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelSrTpRemoteLabel(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS_LOGGED(
            pack, kRemoteLabelTlvSize,
            "The buffer is not enough to pack update sr-tp remote label tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(entry.uiRemoteLabel, ctx);
    if (!label) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the sr-tp remote label cb, [uiRemoteLabel = %u]",
                       entry.uiRemoteLabel);
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL1(*label, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS_LOGGED(
            pack, kRemoteLabelDelTlvSize,
            "The buffer is not enough to pack delete sr-tp remote label tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelSrTpRemoteLabelL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- Binding SIDs ----

// `hexText` chooses the form in which a missing SID is reported.
const TNQ_TUNNEL_CB_S* FindBindingSidTunnel(uint32_t bindingSid, bool hexText, TNQ_LOCAL_S& ctx) {
    const TNQ_BINDING_SID_CB_S* block = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (block) return TNQ_GetValidTunnelCbByBindingSidInfo(*block, ctx);
    if (hexText) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find binding-sid cb by[uiBindingSid = 0x%x]", bindingSid);
    } else {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find binding-sid cb by[uiBindingSid = %u]", bindingSid);
    }
    return nullptr;
}

// Its objects are checked before its room.
Result TNQ_PackFesiMsgUpdBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = FindBindingSidTunnel(entry.uiBindingSid, false, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(
            pack, kBindingSidMsgSize,
            "The buffer is not enough to pack update binding-sid msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdBindingSid(pack, *tunnel, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kBindingSidDelMsgRoom,
            "The buffer is not enough to pack delete binding-sid msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelBindingSid(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = FindBindingSidTunnel(entry.uiBindingSid, true, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(
            pack, kBindingSidTlvSize,
            "The buffer is not enough to pack update binding-sid tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiUpdBindingSidL1(*tunnel, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, kBindingSidDelTlvSize,
            "The buffer is not enough to pack pack delete binding-sid tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelBindingSidL1(entry, out, ctx);
    return TNQ_OK;
}

}  // namespace

const TNQ_TUNNEL_CB_S* TNQ_GetValidTunnelCbByBindingSidInfo(const TNQ_BINDING_SID_CB_S& bindingSid, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(bindingSid.TunnelNameIndex, ctx);
    if (!tunnel) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find tunnel cb by[uiBindingSid = %u][uiTnlNameIndex = %u]",
                       bindingSid.BindingSid, bindingSid.TunnelNameIndex);
    } else if (tunnel->BindingSid != bindingSid.BindingSid) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound,
                       "Binding-sid value not the same[binding-sid = %u][Tunnel binding-sid = %u]",
                       bindingSid.BindingSid, tunnel->BindingSid);
    } else if (tunnel->FTunnelId == TNQ_INVALID_INDEX) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Tunnel Ftid invalid[tunnel stid = %u]", bindingSid.TunnelNameIndex);
    } else {
        return tunnel;
    }
    return nullptr;
}

Result TNQ_PackFesiMsgSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    const TNQ_FESI_PACK_INFO_S rewritten = TNQ_FesiCreateAsUpdate(pack);
    const Result result = TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdSrTeLabelStack, TNQ_PackFesiMsgDelSrTeLabelStack>(
        rewritten, entry, out, ctx);
    RecordLabelStack(rewritten, entry.uiLspXcIndex, entry.uiLabelStackIndex, ctx);
    return result;
}

Result TNQ_PackFesiTlvSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdSrTeLabelStack, TNQ_PackFesiTlvDelSrTeLabelStack>(
        pack, entry, out, ctx);
    RecordLabelStack(pack, entry.uiLspXcIndex, entry.uiLabelStackIndex, ctx);
    return result;
}

Result TNQ_PackFesiMsgSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdSrTeIlm, TNQ_PackFesiMsgDelSrTeIlm>(TNQ_FesiCreateAsUpdate(pack),
                                                                                       entry, out, ctx);
}

Result TNQ_PackFesiTlvSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdSrTeIlm, TNQ_PackFesiTlvDelSrTeIlm>(pack, entry, out, ctx);
    RecordLabelStack(pack, entry.uiLspXcIndex, entry.uiStickLabel, ctx);
    return result;
}

Result TNQ_PackFesiMsgSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdSrTpRemoteLabel, TNQ_PackFesiMsgDelSrTpRemoteLabel>(
        TNQ_FesiCreateAsUpdate(pack), entry, out, ctx);
}

Result TNQ_PackFesiTlvSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdSrTpRemoteLabel, TNQ_PackFesiTlvDelSrTpRemoteLabel>(pack, entry, out,
                                                                                                       ctx);
}

Result TNQ_PackFesiMsgBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdBindingSid, TNQ_PackFesiMsgDelBindingSid>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdBindingSid, TNQ_PackFesiTlvDelBindingSid>(pack, entry, out, ctx);
}
