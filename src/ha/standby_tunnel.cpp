// Tunnels, groups, interfaces and data links on the standby. The master's word is final: a tunnel here
// that holds a name index or an interface which a backup gives to another is out of date, and loses it.
#include "config/database.h"
#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "ha/standby.h"
#include "liveness/crc.h"
#include "lspc/srte.h"
#include "slspm/static_lsp.h"
#include "store/gmpls.h"
#include "store/interface.h"
#include "store/oam.h"
#include "store/reverse_association.h"
#include "store/srtp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "tnlc/group.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

Result Undecodable(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "%s", text);
    return TNQ_ERR_MSG_LENGTH;
}

void VacateStId(uint32_t stId, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* holder = TNQ_GetTunnelCBByStid(stId, ctx);
    if (!holder) return;
    TNQ_UnlinkTunnelStId(*holder, ctx);
    holder->StId = 0;
    TNQ_FollowOutLayerTunnelStId(*holder, ctx);
}

void VacateBindIf(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* holder = TNQ_GetTunnelCBByBindIf(ifIndex, ctx);
    if (!holder) return;
    ctx.tunnels.byBindIf.Erase(*holder);
    holder->GmplsBindIfIndex = TNQ_INVALID_IFINDEX;
}

void Rebind(TNQ_TUNNEL_CB_S& tunnel, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    ctx.tunnels.byBindIf.Erase(tunnel);
    VacateBindIf(ifIndex, ctx);
    tunnel.GmplsBindIfIndex = ifIndex;
    if (ifIndex != TNQ_INVALID_IFINDEX) TNQ_EXPECT(ctx.tunnels.byBindIf.Insert(tunnel));
}

// Another FtId means that the master has deleted the tunnel and added it again. Then this gives null.
TNQ_TUNNEL_CB_S* TNQ_RecreatetnlIfFtidOrStidNotSame(TNQ_TUNNEL_CB_S& tunnel, const TNQ_HAI_TNL_INFO_S& image,
                                                    TNQ_LOCAL_S& ctx) {
    if (tunnel.FTunnelId != image.FTunnelId) {
        TNQ_SlaveDeleteTunnel(tunnel, ctx);
        return nullptr;
    }
    if (tunnel.StId != image.StId) {
        TNQ_UnlinkTunnelStId(tunnel, ctx);
        VacateStId(image.StId, ctx);
        tunnel.StId = image.StId;
        if (tunnel.StId != 0) TNQ_EXPECT(ctx.tunnels.byStId.Insert(tunnel));
        TNQ_FollowOutLayerTunnelStId(tunnel, ctx);
    }
    return &tunnel;
}

// The SR LSPs that came before the tunnel, or before its MTU changed. Only the tunnel's own LSPs are walked.
void GiveMtuToSrLsps(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_ForEachLspOfTunnel(
        tunnel,
        [&](TNQ_LSP_CB_S& lsp) {
            if (TNQ_SlaveTakesTunnelsMtu(lsp)) lsp.Mtu = tunnel.TnnlMtu;
        },
        ctx);
}

void ApplyTunnel(TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(image.TunnelKey, ctx);
    if (tunnel) tunnel = TNQ_RecreatetnlIfFtidOrStidNotSame(*tunnel, image, ctx);
    const std::optional<uint32_t> mtuBefore = tunnel ? std::optional(tunnel->TnnlMtu) : std::nullopt;
    if (!tunnel) {
        VacateStId(image.StId, ctx);
        if (image.Is(TNQ_TNNL_TYPE_GMPLS)) VacateBindIf(image.GmplsBindIfIndex, ctx);
        tunnel = TNQ_SlaveCreateTunnelCb(image, ctx);
        if (!tunnel) return;
        if (!tunnel->ownsFtId) TNQ_SlaveTakeFtIdFromStaleSession(tunnel->FTunnelId, ctx);
    } else if (tunnel->Is(TNQ_TNNL_TYPE_GMPLS) && tunnel->GmplsBindIfIndex != image.GmplsBindIfIndex) {
        Rebind(*tunnel, image.GmplsBindIfIndex, ctx);
    }

    TNQ_UnbindStaticLsp(*tunnel, ctx);
    if (image.PriSLspNameId != 0) TNQ_AddSlspNode(image.PriSLspNameId, image.StId, ctx);
    TNQ_SlaveRefreshTnnlCb(image, *tunnel, ctx);
    if (tunnel->TnnlMtu != mtuBefore) GiveMtuToSrLsps(*tunnel, ctx);
}

AssociTunnelGroupCb* FindMember(const TNQ_ASSO_TNLGRP_MSG_S& pair, TNQ_LOCAL_S& ctx) {
    return TNQ_FindAssociatedGroupCb(pair.uiOriginalFtid, pair.uiSplitFtid, ctx);
}

void TNQ_SlaveProcAssoTnlGrpOrigTnlUpdate(const TNQ_ASSO_TNLGRP_MSG_S& backup, uint32_t activeFtId, TNQ_LOCAL_S& ctx) {
    OriginalTnlCb* group = TNQ_FindOriginalTnlCb(backup.uiOriginalFtid, ctx);
    if (group) {
        TNQ_UpdateOriginalTnlCb(*group, backup, ctx);
    } else {
        group = TNQ_CreateOriginalTnlCb(backup, ctx);
    }
    if (group) group->ActiveFtid = activeFtId;
}

Result ProcTunnelImage(const Tlv& tlv, bool fromDatabase, TNQ_LOCAL_S& ctx) {
    TNQ_HAI_TNL_INFO_S image{};
    const bool decoded = TNQ_SlaveDecTlvBackupUpdTnnl(tlv, image, ctx) == TNQ_OK;
    // The database keeps no memberships, and a record may name a group whose membership the tunnel manager
    // deleted while the database refused writes. A tunnel that named it without a membership would pass for
    // a member that has given its BFD up to the group, and keep at the agent the BFD that it is asked to drop.
    if (fromDatabase) image.OriginalFtid = TNQ_INVALID_INDEX;
    if (decoded) ApplyTunnel(image, ctx);
    TNQ_Delete(image.ReverseLspKeyTbl.data());
    TNQ_FreeAlarmMismatchMem(image.AlarmMismatch);
    return decoded ? TNQ_OK : Undecodable("Failed to decode the backup update tunnel msg", ctx);
}

}  // namespace

// ---- Tunnels ----

// The master takes a segment-routed tunnel's LSPs with it and tells this board nothing of them. An LSP
// left here would outlive a switchover if it is down, since TEM's smoothing ages no LSP that is down.
void TNQ_SlaveDeleteTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_ForEachLspOfTunnel(
            tunnel,
            [&](TNQ_LSP_CB_S& lsp) {
                if (lsp.Is(TNQ_LSP_TYPE_SRTE)) TNQ_SlaveDeleteLsp(lsp, ctx);
            },
            ctx);
    }
    TNQ_UnbindStaticLsp(tunnel, ctx);
    TNQ_ProcessDelReverseAssociation(tunnel, ctx);
    TNQ_ProcessDeleteSrTpReverseAssociation(tunnel, ctx);
    TNQ_TUNNEL_CB_S* block = &tunnel;
    TNQ_DeleteTunnelCb(block, ctx);
}

Result TNQ_SlaveProcRBUpdTnnl(const Tlv& tlv, TNQ_LOCAL_S& ctx) { return ProcTunnelImage(tlv, false, ctx); }

Result TNQ_ProcRecoveredTunnel(const Tlv& tlv, TNQ_LOCAL_S& ctx) { return ProcTunnelImage(tlv, true, ctx); }

Result TNQ_SlaveProcRBDelTnnl(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_DEL_TUNNEL_MSG_S request{};
    if (TNQ_SlaveDecSubTlvBackupDelTnnl(tlv, request, ctx) != TNQ_OK) {
        return Undecodable("Failed to decode the real backup delete tunnel msg", ctx);
    }
    if (TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(request.stTunnelKey, ctx)) {
        tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_SLAVE_DELETED;
        TNQ_SlaveDeleteTunnel(*tunnel, ctx);
    } else {
        ++ctx.ha.refusals.unknownTunnelDeletes;
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE,
                       "Do not find tunnel when proc rb delete(%s)", TunnelKeyText(request.stTunnelKey).c_str());
    }
    return TNQ_OK;
}

void TNQ_SlaveDebugUpdTnlMsg(const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    constexpr DebugLevel kLevel = DebugLevel::Tunnel;
    if (!TNQ_OutputIsOn(kLevel, ctx)) return;

    const Ipv4Session session = image.TunnelKey.Ipv4();
    TNQ_DEBUG(
        ctx, kLevel,
        "TNQ receive TNQ master update tunnel msg :\r\n Tunnel: IngresslsrId=0x%x, EgressLsrId=0x%x, tunnelId=%u.",
        session.extTunnelId, session.egress, image.TunnelKey.tunnelId);
    TNQ_DEBUG(ctx, kLevel, "TNQ receive TNQ master update tunnel crc info :\r\n CrcEnableFlag=%u, TunnelCrcState=%u.",
              image.CrcEnableFlag, image.TunnelCrcState);
    for (const LspCrcInfo& crc : image.lspCrcInfo) {
        TNQ_DEBUG(ctx, kLevel, "\r\n  LspRole=%u, LspCrcState=%u, Coefficient=%u, Power=%u.", crc.LspRole,
                  crc.LspCrcState, crc.ReverseLspCrcCoe, crc.ReverseLspCrcPow);
    }

    const ReverseLspParameters& reverse = image.ReverseLspInfo;
    const Ipv4Session reverseSession = reverse.stReverseTunnelKey.Ipv4();
    TNQ_DEBUG(ctx, kLevel,
              "TNQ receive TNQ master update reverse lsp info : isConfigFlag = %u\r\n"
              " Reverse Lsp Tunnel key: IngresslsrId=0x%x, EgressLsrId=0x%x, tunnelId=%u.",
              image.Has(TNQ_TNNL_FLAG_REVERSE_LSP_INFO), reverseSession.extTunnelId, reverseSession.egress,
              reverse.stReverseTunnelKey.tunnelId);
    TNQ_DEBUG(ctx, kLevel, "Reverse Lsp count: %u.", reverse.usReverseLspCount);
    uint32_t index = 0;
    for (const ReverseLspEntry& entry : image.ReverseLspKeyTbl) {
        TNQ_DEBUG(ctx, kLevel, "\r\n  Index=%u, LspId=%u, LspRole=%u.", ++index, entry.LspId, Raw(entry.LspRole));
    }
}

// ---- Groups ----

Result TNQ_SlaveProcRBUpdTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TunnelGroupInfo backup{};
    if (TNQ_SlaveDecTlvBackupUpdTnlGrp(tlv, backup, ctx) != TNQ_OK) {
        return Undecodable("Failed to decode the backup update tunnel group msg", ctx);
    }
    TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(backup.uiTunnelGroupIndex);
    if (!group) group = TNQ_SlaveCreateTnlGrpCb(backup, ctx);
    if (group) TNQ_SlaveRefreshTnlGrpCb(backup, *group, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveProcRBDelTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    uint32_t index = 0;
    if (TNQ_SlaveDecTlvBackupDelTnlGrp(tlv, index, ctx) != TNQ_OK) {
        return Undecodable("Failed to decode the real backup delete tunnel group msg", ctx);
    }
    if (TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(index)) {
        TNQ_DeleteTunnelGroupCb(group, ctx);
    } else {
        TNQ_ERROR(ctx, "Slave proc rb del tnlgrp, Do not find tunnel group when proc rb delete(%d)", index);
    }
    return TNQ_OK;
}

Result TNQ_SlaveProcRBUpdAssociTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_ASSO_TNLGRP_MSG_S backup{};
    if (TNQ_SlaveDecTlvBackupUpdAssociTnlGrp(tlv, backup, ctx) != TNQ_OK) {
        return Undecodable("Failed to decode the backup update associate tunnel group msg", ctx);
    }
    if (AssociTunnelGroupCb* member = FindMember(backup, ctx)) {
        TNQ_PlaceAssociatedGroupMember(*member, ctx);
    } else if (!TNQ_CreateAssociTunnelGroupCb(backup, ctx)) {
        TNQ_ERROR(ctx, "Failed to create associate tunnel group in slave board");
    }

    // The original tunnel's own membership brings the state of the whole group.
    if (backup.uiOriginalFtid != backup.uiSplitFtid) return TNQ_OK;
    const std::optional<Tlv> state = tlv.SubTlvs(sizeof(tnqhai::AssociatedGroupMember)).Next();
    if (!state || !state->Holds<tnqhai::AssociatedGroupOrigin>()) return TNQ_OK;
    uint32_t activeFtId = TNQ_INVALID_INDEX;
    const Result result = TNQ_SlaveDecTlvBackupUpdOriginAssociTnlGrp(*state, backup, activeFtId, ctx);
    if (result == TNQ_OK) TNQ_SlaveProcAssoTnlGrpOrigTnlUpdate(backup, activeFtId, ctx);
    return result;
}

Result TNQ_SlaveProcRBDelAssociTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_ASSO_TNLGRP_MSG_S pair{};
    if (TNQ_SlaveDecTlvBackupDelAssociTnlGrp(tlv, pair, ctx) != TNQ_OK) {
        return Undecodable("Failed to decode the real backup delete associate tunnel group msg", ctx);
    }
    AssociTunnelGroupCb* member = FindMember(pair, ctx);
    if (!member) {
        TNQ_ERROR(ctx, "Slave proc rb del tnlgrp, Do not find associate tunnel group when proc rb delete(%d %d)",
                  pair.uiOriginalFtid, pair.uiSplitFtid);
        return TNQ_OK;
    }
    if (pair.uiOriginalFtid == pair.uiSplitFtid) TNQ_DeleteOriginalTnlCb(pair.uiOriginalFtid, ctx);
    TNQ_DeleteAssociateTunnelGroupCb(member, ctx);
    return TNQ_OK;
}

// ---- Interfaces and data links ----

namespace {

// Where the image comes from: the master's backup, or this board's own record read back from the database.
enum class IfCbImage : uint8_t { FromMaster, FromStore };

Result UpdateIfCbFromImage(const Tlv& tlv, IfCbImage source, TNQ_LOCAL_S& ctx) {
    TNQ_IF_CB_S image{};
    if (TNQ_SlaveDecTlvBackupUpdIfCb(tlv, image, ctx) != TNQ_OK) {
        return Undecodable("Decode HAI real backup ifcb info failed.", ctx);
    }
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(image.IfIndex, ctx);
    // This board takes the TE links from the configuration as the master does, and hears of a delete before
    // the backup that the master sent of the interface before it. Such a backup would bring the interface
    // back, and the board promoted would subscribe it at the interface manager for good.
    if (!ifCb && !TNQ_HasTeLinkInAppdb(image.IfIndex, ctx)) {
        TNQ_INFO(ctx, "Slave proc rb upd ifcb, no te link is configured on the interface(%u).", image.IfIndex);
        return TNQ_OK;
    }
    const bool known = ifCb != nullptr;
    if (!ifCb) ifCb = TNQ_CreateIfCb(image.IfIndex, ctx);
    if (!ifCb) return TNQ_OK;

    const uint8_t stateBefore = ifCb->IfState;
    const std::pair mtuBefore{ifCb->Mtu, ifCb->MplsMtu};
    ifCb->MainIfIndex = image.MainIfIndex;
    ifCb->Mtu = image.Mtu;
    // The MPLS MTU of the operator's TE link is configuration, which this board has taken itself: a record read
    // back from the database may predate it, its last write lost. The master's backup is as new as the master's
    // own MTU, which a tunnel of an outer layer may have changed since.
    if (source == IfCbImage::FromMaster || !known || ifCb->ConfiguredTeLinkFlag == 0) ifCb->MplsMtu = image.MplsMtu;
    // This board hears of the interface manager only through its master. The master may have lost the outer
    // tunnel that this board still has, as a soft reset loses it until TEM tells it again: the interface stands
    // for the tunnel here all the same, up with the tunnel's far end, and the master's state and address wait
    // for the tunnel to go, as the interface manager's do on a master.
    ifCb->IfmIfState = image.IfState;
    ifCb->IfmIP4Addr = image.IP4Addr;
    if (ifCb->OutLayerFlag == 0) {
        ifCb->IP4Addr = image.IP4Addr;
        ifCb->IfState = image.IfState;
    }
    ifCb->CrcErrFlag = image.CrcErrFlag;
    ifCb->Coefficient = image.Coefficient;
    ifCb->Power = image.Power;
    // The group says which ARP agent serves the interface's next hops: without it a promoted master would push
    // them to none until the interface manager has told it again, and then push nothing more.
    ifCb->IfGroupId = image.IfGroupId;
    // The image has no trigger. It is configuration, which reaches this board too: a master that enabled the
    // link while the interface manager was away has the trigger but no threshold yet, and backs up none.
    // Without the trigger a promoted master would follow the CRC-error data as this board last knew it, not as
    // it is configured. Only where the configuration cannot be read is it taken from the threshold, as the
    // master's set does. A link that the configuration has no trigger of has none, as the master's enable
    // finds: so has the interface of a tunnel of an outer layer once the operator has let go of it, though the
    // image may still carry the rate that the operator's threshold gave.
    uint8_t triggerType = 0;
    const Result read = TNQ_GetCrcErrIfFromDB(ifCb->MainIfIndex, triggerType, ctx);
    ifCb->CrcCfgFlag = read == TNQ_OK || read == QOB_ERR_NO_RECORD
                           ? triggerType
                           : (image.Coefficient != 0 || image.Power != 0 ? 1 : 0);
    ifCb->BackupVerNum = ctx.ha.backupVersion;
    ifCb->AgingState = 0;
    TNQ_INFO(ctx,
             "Decode HAI Real Backup ifcb info: IfIndex=%u,MainIfIndex=%u,CrcErrFlag=%u,Coefficient=%u,Power=%u,"
             "IfMtu=%u,IfMainIp=0x%x,IfState=%u,",
             ifCb->IfIndex, ifCb->MainIfIndex, ifCb->CrcErrFlag, ifCb->Coefficient, ifCb->Power, ifCb->Mtu,
             ifCb->IP4Addr, ifCb->IfState);
    // This board hears of the interface's events only through its backups. The static LSP manager marks what
    // a change of an interface it knew owes the static LSPs that use it, as the master does, so that a
    // promotion before the master's job ended runs that job again.
    if (!known) return TNQ_OK;
    const uint32_t ifIndex = ifCb->IfIndex;
    if (ifCb->IfState != stateBefore) TNQ_SLSPM_ProcIfState(ifIndex, IfmNotice::State, ctx);
    if (std::pair{ifCb->Mtu, ifCb->MplsMtu} != mtuBefore) TNQ_SLSPM_ProcMtuChange(ifIndex, IfmNotice::Mtu, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_SlaveProcRBUpdIfCb(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return UpdateIfCbFromImage(tlv, IfCbImage::FromMaster, ctx);
}

Result TNQ_ProcRecoveredIfCb(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return UpdateIfCbFromImage(tlv, IfCbImage::FromStore, ctx);
}

Result TNQ_SlaveProcGmplsDataLinkRes(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_GMPLS_DATALINK_RES_S image{};
    if (TNQ_SlaveDecTlvGmplsDataLinkRes(tlv, image, ctx) != TNQ_OK) {
        return Undecodable("Failed to decode the real backup gmpls datalink res info msg", ctx);
    }
    TNQ_GMPLS_DATALINK_RES_S* dataLink = ctx.tunnels.dataLinks.Find(image.IfIndex);
    if (tlv.type == TLV_TNQHAI_DEL_DATALINK_RES) {
        if (dataLink) {
            TNQ_GMPLS_DeleteDataLinkRes(*dataLink, ctx);
        } else {
            TNQ_INFO(ctx, "Slave board, can not get gmpls datalink res from decode, no need delete!");
        }
        return TNQ_OK;
    }

    if (!dataLink) {
        TNQ_INFO(ctx, "Slave board, can not get gmpls datalink res from decode, create new one!");
        dataLink = TNQ_GMPLS_CreateDataLinkRes(image.IfIndex, ctx);
        if (!dataLink) return TNQ_ERR_FAILED;
    }
    dataLink->uiTeLinkIfIndex = image.uiTeLinkIfIndex;
    dataLink->ucActiveFlag = image.ucActiveFlag;
    return TNQ_OK;
}
