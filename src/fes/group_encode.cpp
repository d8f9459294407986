// The two kinds of tunnel group as the forwarding engines see them: a protection pair with the side that
// carries the traffic, and one member of an associated group with its original tunnel.
#include "fes/encode.h"
#include "store/tunnel.h"

namespace {

// The working tunnel decides for both, and here an SRv6 tunnel counts as an IPv6 one.
fesi::TunnelType TypeOfPair(const TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    // A working tunnel that cannot be found is logged and does not stop the encoding: the pair is
    // then described as TE, the same as for a tunnel that is not IPv6.
    const TNQ_TUNNEL_CB_S* working = TNQ_GetTunnelCBByFtid(group.uiWorkingFTunnelId, ctx);
    if (!working) TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Get tunnel CB failed.");
    return working && IsIpv6TunnelType(working->TnnlType) ? fesi::kTunnelIpv6 : fesi::kTunnelTe;
}

// Writes the inner object and expects the caller to have opened the group's outer TLV.
void TNQ_EncodeTlvFesiUpdTnlGrpL2(const TNQ_TUNNEL_GROUP_CB_S& group, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::TunnelGroup>(oper);
    fields.uiTunnelGroupIndex = group.uiTunnelGroupIndex;
    fields.workingFTunnelId = group.uiWorkingFTunnelId;
    fields.protectionFTunnelId = group.uiProtectionFTunnelId;
    fields.uiApsInstIndex = group.uiApsInstIndex;
    // Both sides get the type of the working tunnel; the protection tunnel is not looked up.
    fields.workingTunnelType = fields.protectionTunnelType = TypeOfPair(group, ctx);
    // The flag is 0 while the working side carries the traffic and 1 for each other switch result,
    // so it marks a departure from the working tunnel.
    fields.workTnlFlag = group.ucSwitchResult != GroupPath::Working;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ pack updata tnlgrp to fes. [uiTunnelGroupIndex=0x%x, uiApsInstIndex=0x%x, "
              "WorkingFTunnelId=0x%x,ProtectionFTunnelId=0x%x,WorkTnlFlag=%u]",
              group.uiTunnelGroupIndex, group.uiApsInstIndex, group.uiWorkingFTunnelId, group.uiProtectionFTunnelId,
              fields.workTnlFlag);
}

// The group index from the queued entry is the whole body, so the group need not exist any more
// when its delete is packed.
void TNQ_EncodeTlvFesiDelTnlGrpL2(const FesiTunnelGroupEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<be32>(FESI_OPER_DELETE, entry.groupIndex);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ RB pack delete tunnel group to fes.[uiTunnelGroupIndex=0x%x]",
              entry.groupIndex);
}

void TNQ_EncodeTlvFesiUpdAssociTnlGrpL2(const TNQ_ASSOCI_TNL_GRP_KEY_S& key, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    // The inner braces are the key, and the last value marks the member that is the original
    // tunnel itself. With original 0x10, split 0x10 gives true and split 0x11 gives false.
    out.AddTlv<fesi::AssociatedTunnel>(oper, {{key.OriginalFtid, key.SplitFtid}, key.OriginalFtid == key.SplitFtid});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ pack updata associtnlgrp to fes. [uiOriginalFtid=0x%x, uiSplitFtid=0x%x]",
              key.OriginalFtid, key.SplitFtid);
}

// The key has both tunnel ids, since members of one group share the original id and differ in the
// split id. The flag of the update is not part of it.
void TNQ_EncodeTlvFesiDelAssociTnlGrpL2(const TNQ_ASSOCI_TNL_GRP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::AssociatedTunnelKey>(FESI_OPER_DELETE, {key.OriginalFtid, key.SplitFtid});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ RB pack delete associate tunnel group to fes.[uiOriginalFtid=0x%x, uiSplitFtid=0x%x]",
              key.OriginalFtid, key.SplitFtid);
}

}  // namespace

// Wraps the object in its outer TLV. The opened TLV is named so that it lives until the object has
// been written; an unnamed one would be destroyed at the end of its own line. The other functions
// that call Open rely on the same.
void TNQ_EncodeTlvFesiUpdTnlGrpL1(const TNQ_TUNNEL_GROUP_CB_S& group, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_TUNNEL_GROUP);
    TNQ_EncodeTlvFesiUpdTnlGrpL2(group, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelTnlGrpL1(const FesiTunnelGroupEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_TUNNEL_GROUP);
    TNQ_EncodeTlvFesiDelTnlGrpL2(entry, out, ctx);
}

// Builds a whole message: header, outer TLV, object. The message object must likewise outlive the
// encoding call. An update names the point-to-point table itself.
void TNQ_EncodeMsgFesiUpdTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_GROUP_CB_S& group, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdTnlGrpL1(group, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // A delete takes the table from the queued entry, where an update uses a fixed one.
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelTnlGrpL1(entry, out, ctx);
}

// Reads just the member's key, which holds all that the engines are told about it.
void TNQ_EncodeTlvFesiUpdAssociTnlGrpL1(const AssociTunnelGroupCb& member, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_ASSOCI_TNL_GRP);
    TNQ_EncodeTlvFesiUpdAssociTnlGrpL2(member.key, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelAssociTnlGrpL1(const FesiAssociatedGroupEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_ASSOCI_TNL_GRP);
    TNQ_EncodeTlvFesiDelAssociTnlGrpL2(entry.key, out, ctx);
}

void TNQ_EncodeMsgFesiUpdAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const AssociTunnelGroupCb& member,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdAssociTnlGrpL1(member, pack.usOper, out, ctx);
}

// Works from the queued key and table alone, so the member may already have been removed.
void TNQ_EncodeMsgFesiDelAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelAssociTnlGrpL1(entry, out, ctx);
}
