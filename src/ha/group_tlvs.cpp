// Tunnel groups and the memberships of associated groups on their way to the standby. The original's own
// membership carries the group's state behind it, when the group has any: without it the membership goes
// alone, as a member's does.
//
// The batch walks the memberships in the store's order, so its cursor is a whole key: a membership made
// before its split tunnel sits under preference 0, where a key built anew would not find it.
#include "frame/key_text.h"
#include "ha/backup_pack.h"
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "tnlc/group.h"
#include "tnq/walk.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// Both sizes must equal what TNQ_EncodeHaiUpdAssociTnlGrpInfo writes. A membership alone is one
// header and one value; the original's own adds a second header and the origin value inside the
// first TLV. A field added to either struct is counted by sizeof, but a further sub-TLV has to be
// added here by hand.
constexpr size_t kAssociatedGroupMemberTlvSize = sizeof(TlvHeader) + sizeof(tnqhai::AssociatedGroupMember);
constexpr size_t kAssociatedGroupOwnTlvSize =
    kAssociatedGroupMemberTlvSize + sizeof(TlvHeader) + sizeof(tnqhai::AssociatedGroupOrigin);

const TNQ_ASSOCI_TNL_GRP_KEY_S& KeyOf(const HaiEntry& entry) {
    return entry.As<HaiKeyEntry<TNQ_ASSOCI_TNL_GRP_KEY_S>>().key;
}

// The entry carries just the group's index, so the group is looked up when the message is packed
// and its state at that moment goes out. Null means it has left the store meanwhile; the error is
// logged here, and the packers turn null into TNQ_ERR_CANNOT_PACK.
const TNQ_TUNNEL_GROUP_CB_S* FindGroup(const HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t index = entry.As<HaiIdEntry>().key;
    const TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(index);
    if (!group) TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the tunnel group by tunnel key (%d)", index);
    return group;
}

// Looks a membership up by the pair of original and split FTID, since neither alone names one:
// (0x10, 0x11) and (0x10, 0x12) are two members of the same original. Null is logged here and
// handled by the callers as in FindGroup.
const AssociTunnelGroupCb* FindMember(const HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_ASSOCI_TNL_GRP_KEY_S& key = KeyOf(entry);
    const AssociTunnelGroupCb* member = TNQ_FindAssociatedGroupCb(key.OriginalFtid, key.SplitFtid, ctx);
    if (!member) {
        TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the associate tunnel group by key (0x%x 0x%x)",
                      key.OriginalFtid, key.SplitFtid);
    }
    return member;
}

// Call this while the membership's TLV is still open, for the value names no group of its own: the
// reader learns which group it belongs to from the membership around it.
void TNQ_EncodeHaiUpdOriginAssociTnlGrpInfo(const OriginalTnlCb& group, TlvWriter& out) {
    auto& origin = out.AddTlv<tnqhai::AssociatedGroupOrigin>(TLV_TNQHAI_ORIGIN_ASSOCI_TNLGRP_INFO);
    origin.BackupType.value = Raw(group.BackupType);
    origin.ActiveFtid = group.ActiveFtid;
    origin.Wtr = group.Wtr;
}

Result TNQ_EncodeRBUpdTnlGrpMsg(const TNQ_TUNNEL_GROUP_CB_S& group, const Pack& pack, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // The message object needs a name: it then lives until the function returns, and the room
    // check in the return expression runs before its destructor. An unnamed temporary would end
    // before the TLV is written.
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdTnlGrpInfo(group, out, ctx);
    return TNQ_HAI_CHECK_ROOM(ctx, out,
                              "The buffer is not enough to pack the rb upd tunnel group msg[usMsgLen = 0x%zx], "
                              "[usBufferLen = 0x%zx]");
}

Result TNQ_EncodeRBUpdAssociTnlGrpMsg(const AssociTunnelGroupCb& member, const Pack& pack, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdAssociTnlGrpInfo(member, out, ctx);
    return TNQ_HAI_CHECK_ROOM(ctx, out,
                              "The buffer is not enough to pack the rb upd associate tunnel group msg[usMsgLen = "
                              "0x%zx], [usBufferLen = 0x%zx]");
}

// Works on a copy, so the caller's pack keeps its own message type. Deletions travel as real-time
// updates, and it is the TLV type inside that tells the standby to delete.
Pack DeleteMessage(const Pack& pack) {
    Pack deletion = pack;
    deletion.usMsgType = MSG_TNQHAI_REAL_UPDATE;
    return deletion;
}

// Encodes from the entry's key without a lookup, because a deleted group need not be in the store
// any more when its message is packed.
Result TNQ_EncodeRBDelTnlGrpMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(DeleteMessage(pack), out);
    TNQ_EncodeHaiDelTnlGrpInfo(entry, out, ctx);
    return TNQ_HAI_CHECK_ROOM(ctx, out,
                              "The buffer is not enough to pack the rb del tunnel group msg[usMsgLen = 0x%zx], "
                              "[usBufferLen = 0x%zx]");
}

Result TNQ_EncodeRBDelAssociTnlGrpMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Encode rb del associate tunnel group msg.");
    const HaiMessage message(DeleteMessage(pack), out);
    TNQ_EncodeHaiDelAssociTnlGrpInfo(entry, out, ctx);
    return TNQ_HAI_CHECK_ROOM(ctx, out,
                              "The buffer is not enough to pack the rb del associate tunnel group msg[usMsgLen = "
                              "0x%zx], [usBufferLen = 0x%zx]");
}

// Adds groups from the cursor on and returns true once the walk has reached the end of the store.
// The callback refuses a group when the message has its full number of objects or the group does
// not fit; the walk is then unfinished, and the stage stays where it is for the next message.
bool TNQ_PackTnqHaiBBMsgTnlGrp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint32_t left = TNQ_HAI_OBJECTS_PER_BATCH_MSG;
    return TNQ_WalkWhile(ctx.tunnels.groups, batch.tnlGrpIndex, [&](const TNQ_TUNNEL_GROUP_CB_S& group) {
        // Tested before adding, not after: a store with exactly TNQ_HAI_OBJECTS_PER_BATCH_MSG
        // groups, all fitting, ends the walk without another call and finishes in one message. One
        // group more makes this line stop the walk.
        if (left == 0) return false;
        if (!TNQ_AddIfItFits(out, [&] { TNQ_EncodeHaiUpdTnlGrpInfo(group, out, ctx); })) {
            TNQ_INFO(ctx, "Pack TnqHai BB Msg TnlGrp: Do not have buffer");
            return false;
        }
        --left;
        return true;
    });
}

bool TNQ_PackTnqHaiBBMsgAssociTnlGrp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint32_t left = TNQ_HAI_OBJECTS_PER_BATCH_MSG;
    return TNQ_WalkWhile(ctx.tunnels.associatedMembers, batch.associatedGroup, [&](const AssociTunnelGroupCb& member) {
        if (left == 0) return false;
        // The membership and the group state behind it are written in one attempt, so they are
        // accepted or refused together and a message never ends between the two.
        if (!TNQ_AddIfItFits(out, [&] { TNQ_EncodeHaiUpdAssociTnlGrpInfo(member, out, ctx); })) {
            TNQ_INFO(ctx, "Pack TnqHai BB Msg AssociTnlGrp: Do not have buffer");
            return false;
        }
        --left;
        return true;
    });
}

}  // namespace

// ---- Writers ----

void TNQ_EncodeHaiUpdTnlGrpInfo(const TNQ_TUNNEL_GROUP_CB_S& group, TlvWriter& out, TNQ_LOCAL_S&) {
    // The fields mirror TNQ_SlaveDecTlvBackupUpdTnlGrp one for one; a field added here needs its
    // line there too. Real-time and batch updates both come through this writer, so they carry the
    // same value.
    auto& value = out.AddTlv<tnqhai::TunnelGroup>(TLV_TNQHAI_TNLGRP_INFO);
    value.TunnelGroupIndex = group.uiTunnelGroupIndex;
    value.ApsInstIndex = group.uiApsInstIndex;
    value.WorkingFTunnelId = group.uiWorkingFTunnelId;
    value.ProtectionFTunnelId = group.uiProtectionFTunnelId;
    value.SwitchResult = Raw(group.ucSwitchResult);
}

void TNQ_EncodeHaiDelTnlGrpInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv<be32>(TLV_TNQHAI_DEL_TNLGRP_INFO, entry.As<HaiIdEntry>().key);
}

// Repeats the test of the encoder below and must change with it. Key (7, 7) with an original
// control block gives the own size; (7, 7) without one, and (7, 9) in any case, give the member
// size.
size_t TNQ_GetHaiAssociTnlGrpWithOriginLen(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    const bool own = member.key.OriginalFtid == member.key.SplitFtid;
    return own && TNQ_FindOriginalTnlCb(member.key.OriginalFtid, ctx) ? kAssociatedGroupOwnTlvSize
                                                                      : kAssociatedGroupMemberTlvSize;
}

void TNQ_EncodeHaiUpdAssociTnlGrpInfo(const AssociTunnelGroupCb& member, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The TLV stays open as long as this handle lives, so the origin TLV lands inside it. The
    // early return for a split member ends it just as the normal path does.
    auto tlv = out.Open(TLV_TNQHAI_ASSOCI_TNLGRP_INFO);
    out.Add<tnqhai::AssociatedGroupMember>() = {member.key.OriginalFtid, member.key.SplitFtid};
    // Equal FTIDs mark the original's own membership. A group with members (7, 7), (7, 8) and (7,
    // 9) thus sends its state once, with the first, instead of three times.
    if (member.key.OriginalFtid != member.key.SplitFtid) return;
    if (const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(member.key.OriginalFtid, ctx)) {
        TNQ_EncodeHaiUpdOriginAssociTnlGrpInfo(*group, out);
    }
}

void TNQ_EncodeHaiDelAssociTnlGrpInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S&) {
    const TNQ_ASSOCI_TNL_GRP_KEY_S& key = KeyOf(entry);
    out.AddTlv<tnqhai::AssociatedGroupMember>(TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO, {key.OriginalFtid, key.SplitFtid});
}

// ---- Readers ----

Result TNQ_SlaveDecTlvBackupUpdTnlGrp(const Tlv& tlv, TunnelGroupInfo& group, TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::TunnelGroup>();
    group.uiTunnelGroupIndex = value.TunnelGroupIndex;
    group.uiApsInstIndex = value.ApsInstIndex;
    group.uiWorkingFTunnelId = value.WorkingFTunnelId;
    group.uiProtectionFTunnelId = value.ProtectionFTunnelId;
    group.ucSwitchResult = GroupPath{value.SwitchResult};
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBackupDelTnlGrp(const Tlv& tlv, uint32_t& groupIndex, TNQ_LOCAL_S&) {
    groupIndex = tlv.As<be32>();
    return TNQ_OK;
}

// Sets the two FTIDs and leaves the rest of the message structure alone, so backup type and WTR
// keep what the caller or the origin reader put there.
Result TNQ_SlaveDecTlvBackupUpdAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& group, TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::AssociatedGroupMember>();
    group.uiOriginalFtid = value.OriginalFtid;
    group.uiSplitFtid = value.SplitFtid;
    return TNQ_OK;
}

// Fills in what the membership reader leaves out. The active FTID goes to a parameter of its own,
// not into the group structure, so the caller has to carry it on.
Result TNQ_SlaveDecTlvBackupUpdOriginAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& group, uint32_t& activeFtId,
                                                  TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::AssociatedGroupOrigin>();
    group.ucBackupType = value.BackupType.value;
    activeFtId = value.ActiveFtid;
    group.uiWtr = value.Wtr;
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBackupDelAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& group, TNQ_LOCAL_S& ctx) {
    // A deletion has the same value as an update, the pair of FTIDs, so one reader serves both. If
    // the update's membership value changes, the deletion's writer must follow.
    return TNQ_SlaveDecTlvBackupUpdAssociTnlGrp(tlv, group, ctx);
}

// ---- Real-time packers ----

Result TNQ_PackMsgRbUpdTnlGrp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = FindGroup(entry, ctx);
    return group ? TNQ_EncodeRBUpdTnlGrpMsg(*group, pack, out, ctx) : TNQ_ERR_CANNOT_PACK;
}

// Adds only the TLV and ignores the pack: the message around it must already have been begun by
// the caller. TNQ_PackMsgRbUpdTnlGrp, in contrast, builds a message of its own.
Result TNQ_PackTlvRbUpdTnlGrp(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_GROUP_CB_S* group = FindGroup(entry, ctx);
    if (!group) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiUpdTnlGrpInfo(*group, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out,
        "The buffer is not enough to tlv pack the rb upd tnlgrp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackMsgRbDelTnlGrp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_EncodeRBDelTnlGrpMsg(entry, pack, out, ctx);
}

Result TNQ_PackMsgRbUpdAssociTnlGrp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const AssociTunnelGroupCb* member = FindMember(entry, ctx);
    return member ? TNQ_EncodeRBUpdAssociTnlGrpMsg(*member, pack, out, ctx) : TNQ_ERR_CANNOT_PACK;
}

// As with tunnel groups, this appends to a message that the caller has begun. A membership that is
// gone writes nothing and gives TNQ_ERR_CANNOT_PACK.
Result TNQ_PackTlvRbUpdAssociTnlGrp(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const AssociTunnelGroupCb* member = FindMember(entry, ctx);
    if (!member) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiUpdAssociTnlGrpInfo(*member, out, ctx);
    return TNQ_HAI_LOG_ROOM(ctx, out,
                            "The buffer is not enough to tlv pack the rb upd associtnlgrp msg[usMsgLen = 0x%zx], "
                            "[usBufferLen = 0x%zx]");
}

Result TNQ_PackMsgRbDelAssociTnlGrp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_EncodeRBDelAssociTnlGrpMsg(entry, pack, out, ctx);
}

// ---- Batch stages ----

void TNQ_PackTnqHaiMsgBBUpdTnlGrp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup tunnel group data!");
    // An unfinished walk returns with the stage unchanged, so the next call resumes from the
    // cursor.
    if (!TNQ_PackTnqHaiBBMsgTnlGrp(batch, out, ctx)) return;
    TNQ_INFO(ctx, "Finish batch backup tunnel Gruop data!");
    // The cursor goes back to the start for a later batch, and reqNodeNameId is cleared before the
    // stage changes, so that BiSlspReqNodes begins from 0.
    batch.tnlGrpIndex = 0;
    batch.reqNodeNameId = 0;
    batch.stage = BatchStage::BiSlspReqNodes;
}

void TNQ_PackTnqHaiMsgBBUpdAssociTnlGrp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup associate tunnel group data!");
    if (!TNQ_PackTnqHaiBBMsgAssociTnlGrp(batch, out, ctx)) return;
    TNQ_INFO(ctx, "Finish batch backup associate tunnel group data!");
    // The cursor is a whole key here, so it is reset to an empty key rather than to an index of 0.
    batch.associatedGroup = {};
    batch.stage = BatchStage::BindingSids;
}
