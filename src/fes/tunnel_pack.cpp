// The packers of tunnels, of their two kinds of group and of reverse LSPs. An update looks its object up again
// and is dropped when that is gone; a delete needs nothing but its entry.
#include "display/black_box.h"
#include "fes/pack_steps.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnlc/group.h"

namespace {

// ---- Tunnels ----

const TNQ_TUNNEL_CB_S* FindTunnel(const FesiTunnelEntry& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(entry.tunnelID, ctx);
    if (!tunnel) TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the tnnl cb by [ftid = 0x%x]", entry.tunnelID);
    return tunnel;
}

Result TNQ_PackFesiMsgUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = FindTunnel(entry, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    if (Result result = TNQ_CheckBufLenForUpdTnnl(pack, *tunnel, ctx); result != TNQ_OK) return result;
    TNQ_EncodeMsgFesiUpdTnnl(pack, *tunnel, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    return TNQ_EncodeMsgFesiDelTnnl(pack, entry, out, ctx);
}

Result TNQ_CheckLenWhenPackFesiTlvUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel,
                                          TNQ_LOCAL_S& ctx) {
    const bool fits =
        TNQ_FESI_FITS(pack, TNQ_FesiTunnelTlvsSize(tunnel),
                      "The buffer is not enough to pack update tnnl tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]", ctx);
    return fits ? TNQ_OK : TNQ_ERR_NO_ROOM;
}

Result TNQ_PackFesiTlvUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = FindTunnel(entry, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    if (Result result = TNQ_CheckLenWhenPackFesiTlvUpdTnnl(pack, *tunnel, ctx); result != TNQ_OK) return result;
    TNQ_EncodeTlvFesiUpdTnnlL1(*tunnel, pack.usOper, out, ctx);
    if (tunnel->Is(TNQ_TNNL_TYPE_IPV6)) TNQ_EncodeTlvFesiUpdIpv6Tnnl(*tunnel, pack.usOper, out, ctx);
    TNQ_NotifyFesTnlRecoredBlackBox(BlackBoxEvent::Update, *tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    const bool ipv6 = entry.tunnelType & TNQ_TNNL_TYPE_IPV6;
    const size_t size = (ipv6 ? 2 : 1) * fesi::kObjectTlvSize<fesi::TunnelKey>;
    if (!TNQ_FESI_FITS(pack, size,
                       "The buffer is not enough to pack delete tnnl tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelTnnlL1(entry, out, ctx);
    if (ipv6) TNQ_EncodeTlvFesiDelIPv6TnnlL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- Tunnel groups ----

const TNQ_TUNNEL_GROUP_CB_S* FindGroup(const FesiTunnelGroupEntry& entry, TNQ_LOCAL_S& ctx) {
    if (const TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(entry.groupIndex)) return group;
    TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find tnlgrp cb by[uiTunnelGroupIndex = 0x%x][total = 0x%x]",
                   entry.groupIndex, ctx.counts.TunnelGroupCount);
    return nullptr;
}

Result TNQ_PackFesiMsgUpdTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = FindGroup(entry, ctx);
    if (!group) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(pack, fesi::kObjectMsgSize<fesi::TunnelGroup>,
                       "The buffer is not enough to pack update tnlgrp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdTnlGrp(pack, *group, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectMsgSize<be32>,
                       "The buffer is not enough to pack delete tnlgrp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelTnlGrp(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = FindGroup(entry, ctx);
    if (!group) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<fesi::TunnelGroup>,
                       "The buffer is not enough to pack update tnlgrp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiUpdTnlGrpL1(*group, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<be32>,
                       "The buffer is not enough to pack delete tnlgrp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelTnlGrpL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- Reverse LSPs ----

Result TNQ_PackFesiMsgUpdReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, fesi::kObjectMsgSize<fesi::ReverseLsp>,
            "The buffer is not enough to pack update reverse lsp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    if (!TNQ_GetLspCbByXcIndex(entry.uiRvsLspXcIndex, ctx)) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb, [uiLspXcIndex = 0x%x]",
                       entry.uiRvsLspXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeMsgFesiUpdReverseLsp(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, fesi::kObjectMsgSize<be32>,
            "The buffer is not enough to pack delete reverse lsp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelReverseLsp(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<fesi::ReverseLsp>,
                       "The buffer is not enough to pack update reverse lsp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    if (!TNQ_GetLspCbByXcIndex(entry.uiRvsLspXcIndex, ctx)) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find lsp cb, [uiLspXcIndex = 0x%x]", entry.uiRvsLspXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeTlvFesiUpdReverseLspL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelReverseLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<be32>,
                       "The buffer is not enough to pack delete reverse lsp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelReverseLspL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- Members of associated groups ----

const AssociTunnelGroupCb* FindMember(const FesiAssociatedGroupEntry& entry, TNQ_LOCAL_S& ctx) {
    if (const AssociTunnelGroupCb* member =
            TNQ_FindAssociatedGroupCb(entry.key.OriginalFtid, entry.key.SplitFtid, ctx)) {
        return member;
    }
    TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find Associtnlgrp cb by[OriginalFtid = 0x%x][uiSplitFtid = 0x%x]",
                   entry.key.OriginalFtid, entry.key.SplitFtid);
    return nullptr;
}

Result TNQ_PackFesiMsgUpdAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const AssociTunnelGroupCb* member = FindMember(entry, ctx);
    if (!member) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(
            pack, fesi::kObjectMsgSize<fesi::AssociatedTunnel>,
            "The buffer is not enough to pack update associate tnlgrp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdAssociTnlGrp(pack, *member, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, fesi::kObjectMsgSize<fesi::AssociatedTunnelKey>,
            "The buffer is not enough to pack delete associate tnlgrp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelAssociTnlGrp(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const AssociTunnelGroupCb* member = FindMember(entry, ctx);
    if (!member) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(
            pack, fesi::kObjectTlvSize<fesi::AssociatedTunnel>,
            "The buffer is not enough to pack update associate tnlgrp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiUpdAssociTnlGrpL1(*member, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, fesi::kObjectTlvSize<fesi::AssociatedTunnelKey>,
            "The buffer is not enough to pack delete associate tnlgrp tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelAssociTnlGrpL1(entry, out, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_PackFesiMsgTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdTnnl, TNQ_PackFesiMsgDelTnnl>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdTnnl, TNQ_PackFesiTlvDelTnnl>(pack, entry, out, ctx);
}

Result TNQ_PackFesiMsgTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdTnlGrp, TNQ_PackFesiMsgDelTnlGrp>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdTnlGrp, TNQ_PackFesiTlvDelTnlGrp>(pack, entry, out, ctx);
}

Result TNQ_PackFesiMsgReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdReverseLsp, TNQ_PackFesiMsgDelReverseLsp>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdReverseLsp, TNQ_PackFesiTlvDelReverseLSP>(pack, entry, out, ctx);
}

Result TNQ_PackFesiMsgAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                   TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdAssociTnlGrp, TNQ_PackFesiMsgDelAssociTnlGrp>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                   TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdAssociTnlGrp, TNQ_PackFesiTlvDelAssociTnlGrp>(pack, entry, out, ctx);
}
