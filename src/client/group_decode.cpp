// TEM's tunnel groups and associated-group memberships, in updates, deletes and smoothing batches.
// The fixed values read as zero-padded when short, and their tails are not read. Only the membership
// nests a TLV, the group's extension info, and only the original's own record may carry it.
#include "client/decode.h"
#include "client/feature_codec.h"

namespace {

// Decodes tunnel-group and associated-group records from a TLV into the request structures. The
// update entry points check the TLV's type and hand it to a decoder that copies the fixed fields;
// for a membership, that decoder goes on to walk the nested TLVs. The smoothing entry points mark
// the request with a smoothing message type and then run the same update path, so both kinds of
// message obey the same rules. The delete decoders stand apart: they fill only a group index or a
// key pair and check neither type nor length.
constexpr size_t kOwnRecordLongest =
    sizeof(tnqi::AssociatedMember) + sizeof(TlvHeader) + sizeof(tnqi::AssociatedGroupExt);

// Writes straight into the membership request that already holds the two ids. There is no result
// to return, so the walk in TNQ_DecTlvUpdAssociTnlGrp goes on after it whatever the values are.
void TNQ_DecSubTlvAssociTnlGrpExtInfo(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto ext = tlv.As<tnqi::AssociatedGroupExt>();
    request.ucBackupType = ext.backupType;
    request.uiWtr = ext.wtr;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode associate group extend info:[BackupType=%u, Wtr=%u].",
              request.ucBackupType, request.uiWtr);
}

// A nested type other than the extension info is passed over without a message or an error, so it
// does not cost the membership that carries it.
void TNQ_DecSubTlvUpdAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_ASSOCIATETUNNELGROUP_EXT_INFO) TNQ_DecSubTlvAssociTnlGrpExtInfo(tlv, request, ctx);
}

// Has no failing path: once the type has matched in TNQ_DecMsgUpdTnlGrp, the group is accepted as
// it reads.
Result TNQ_DecTlvUpdTnlGrp(const Tlv& tlv, TNQ_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto group = tlv.As<tnqi::TunnelGroup>();
    request.uiTunnelGroupIndex = group.groupIndex;
    request.uiApsInstIndex = group.apsInstIndex;
    request.uiWorkingFtId = group.workingFtId;
    request.uiProtectionFtId = group.protectionFtId;
    request.ucSwitchResult = group.switchResult;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Decode update tunnel-group is:[TunnelGroupIndex=%u, APSInstIndex=%u, WorkingFtId=%u, "
              "ProtectionFtId=%u, SwitchResult=%u].",
              request.uiTunnelGroupIndex, request.uiApsInstIndex, request.uiWorkingFtId, request.uiProtectionFtId,
              request.ucSwitchResult);
    return TNQ_OK;
}

// Takes the two ids first, because they decide how long the TLV may be, then walks whatever
// follows them. An error can therefore come back with the ids, and even extension info, already
// stored in the request; the caller must go by the result.
Result TNQ_DecTlvUpdAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto member = tlv.As<tnqi::AssociatedMember>();
    request.uiOriginalFtid = member.originalFtId;
    request.uiSplitFtid = member.splitFtId;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode associate-tunnel-group is:[OriginalFtid=%u, SplitFtid=%u].",
              request.uiOriginalFtid, request.uiSplitFtid);
    const size_t length = tlv.value.size();
    // A record whose two ids are equal may be as long as the pair plus one header and one full
    // extension. With original 7 and split 7 the extension is allowed; with original 7 and split 9
    // the value must end with the pair.
    const size_t longest = request.uiOriginalFtid == request.uiSplitFtid ? kOwnRecordLongest : sizeof(member);
    if (length > longest) return TNQ_ERR;

    // Starts right behind the fixed pair. A value that is no longer than the pair skips the loop
    // and succeeds without extension info.
    for (size_t offset = sizeof(member); offset < length;) {
        // The remainder must hold a whole header, which the Load in the failure branch below also
        // relies on. A few stray bytes at the end fail the record instead of being ignored.
        if (length - offset < sizeof(TlvHeader)) {
            TNQ_REPORT_FAULT("tlvLen is %d, decLen is %d", static_cast<int>(length), static_cast<int>(offset));
            return TNQ_ERR;
        }
        TlvReader reader(tlv.value, offset);
        const std::optional<Tlv> sub = reader.Next();
        if (!sub) {
            // The reader gave no TLV although its header fits, so the header is loaded again here
            // just to report the length it claims.
            const auto header = Load<TlvHeader>(tlv.value, offset);
            TNQ_REPORT_FAULT("tlvLen is %d, decLen is %d, subTlvLen is %d", static_cast<int>(length),
                             static_cast<int>(offset), static_cast<int>(header.usTlvLen));
            return TNQ_ERR;
        }
        TNQ_DecSubTlvUpdAssociTnlGrp(*sub, request, ctx);
        // The reader's position after the nested TLV becomes the next offset. This is the loop's
        // only advance, and the walk succeeds once the offset reaches the length.
        offset = reader.Offset();
    }
    return TNQ_OK;
}

}  // namespace

// Refuses a foreign type before anything is written to the request.
Result TNQ_DecMsgUpdTnlGrp(const Tlv& tlv, TNQ_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_TNQI_UPDATE_TUNNELGROUP_INFO) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
        return TNQ_ERR;
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode level-1 TLV [TLV_TNQI_UPDATE_TUNNELGROUP_INFO].");
    return TNQ_DecTlvUpdTnlGrp(tlv, request, ctx);
}

// The type is not looked at, so the caller has to have picked out the delete TLV already.
Result TNQ_DecTlvDelTnlGrp(const Tlv& tlv, uint32_t& groupIndex, TNQ_LOCAL_S& ctx) {
    groupIndex = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ Dec Delete TnlGrp TLV[uiTunnelGroupIndex=%d]", groupIndex);
    return TNQ_OK;
}

// The same gate as for tunnel groups, but here a matching type can still fail, on the length or on
// a nested TLV.
Result TNQ_DecMsgUpdAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
        return TNQ_ERR;
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode level-1 TLV [TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO].");
    return TNQ_DecTlvUpdAssociTnlGrp(tlv, request, ctx);
}

// Reads the same pair as an update does, but without its length rule: whatever follows the pair is
// left unread, even when the two ids differ.
Result TNQ_DecTlvDelAssociTnlGrp(const Tlv& tlv, TNQ_ASSOCI_TNL_GRP_KEY_S& member, TNQ_LOCAL_S& ctx) {
    const auto pair = tlv.As<tnqi::AssociatedMember>();
    member.OriginalFtid = pair.originalFtId;
    member.SplitFtid = pair.splitFtId;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ Dec Delete AssociTnlGrp TLV[uiOriginalFtid=0x%x, SplitFtid=0x%x]",
              member.OriginalFtid, member.SplitFtid);
    return TNQ_OK;
}

// ---- Smoothing ----

namespace {

// Reached only after the caller has matched the type, so the type check inside TNQ_DecMsgUpdTnlGrp
// passes.
Result TNQ_DecSubTlvSmoothTnlGrp(const Tlv& tlv, TNQ_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_DecMsgUpdTnlGrp(tlv, request, ctx);
    if (result != TNQ_OK) TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "Dec Upd TnlGrp msg: failed");
    return result;
}

// A failure has been noticed in the update path already; this adds an entry under the batch
// message, which shows that it happened in smoothing.
Result TNQ_DecSubTlvSmoothAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_DecMsgUpdAssociTnlGrp(tlv, request, ctx);
    if (result != TNQ_OK) TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "Dec Upd AssociTnlGrp msg: failed");
    return result;
}

}  // namespace

// The message type is set before the TLV is examined, so the request carries it even when the TLV
// is skipped.
Result TNQ_DecTlvSmoothTnlGrp(const Tlv& tlv, TNQ_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    request.ucMsgType = TNQ_SMOOTH_TNLGRP_MSG;
    if (tlv.type != TLV_TNQI_UPDATE_TUNNELGROUP_INFO) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "TNQ: unknow [TlvType = 0x%x]", tlv.type);
        // An unknown type is reported but counts as success, whereas TNQ_DecMsgUpdTnlGrp returns
        // an error for it. The caller cannot tell from the result that no group was filled in.
        return TNQ_OK;
    }
    return TNQ_DecSubTlvSmoothTnlGrp(tlv, request, ctx);
}

// Follows the tunnel-group rule: an unknown type is logged and skipped with TNQ_OK, while a
// malformed membership does return its error.
Result TNQ_DecTlvSmoothAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    request.ucMsgType = TNQ_SMOOTH_ASSOCI_TNLGRP_MSG;
    if (tlv.type != TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "TNQ: unknow [TlvType = 0x%x]", tlv.type);
        return TNQ_OK;
    }
    return TNQ_DecSubTlvSmoothAssociTnlGrp(tlv, request, ctx);
}
