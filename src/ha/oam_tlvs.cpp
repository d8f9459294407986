// OAM in backups: the OAM, P2MP BFD and alarm-mismatch sub-TLVs of a tunnel, and the egress OAM nodes of
// LSPs that end here, in real time and in stage 15 of the batch. The backup database stores an egress
// node as the same TLV, without its mismatch details.
//
// The fixed values read zero-padded when short. A standby image owns the mismatch records that its reader
// allocates; whoever applies the image takes them over or frees them.
#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/backup_pack.h"
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "store/oam.h"
#include "tnq/memory.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// The most egress OAM nodes in one batch message, and the room each may take.
constexpr size_t kEgressOamPerBatchMsg = 15;
// An IPv6 key is given 24 more than another key, the same difference as in the rooms of the
// real-time packers below.
constexpr size_t kEgressOamReserve = 188, kEgressOamIpv6Reserve = 212;

// The room that the real-time packers ask for: IPv6 key, other key.
struct Room {
    size_t ipv6, other;
    // The key decides, not the node, so the delete packers can ask without looking up a node.
    size_t For(const TNQ_LSP_KEY_S& key) const { return key.IsIpv6() ? ipv6 : other; }
};
// Each figure for a whole message is 12 above its counterpart for a bare TLV, for instance 228
// against 216, since those packers open a HaiMessage as well. A change to what the encoders write
// has to be carried into these figures and into the batch reserves.
constexpr Room kUpdateMsgRoom{228, 204}, kDeleteMsgRoom{72, 48};
constexpr Room kUpdateTlvRoom{216, 192}, kDeleteTlvRoom{60, 36};

// The encoder takes the mode as a plain uint8_t, so callers pass it through Raw.
enum class MismatchMode : uint8_t { Without = 0, With = 1 };

// True means that the entry does not fit, and nothing has been written yet. An exact fit is
// enough: 228 needed with 228 left passes, with 227 left it does not. The flag wholeMessage
// changes only the wording of the log.
bool ShortOfRoom(const TlvWriter& out, size_t needed, bool wholeMessage, TNQ_LOCAL_S& ctx) {
    if (out.Room() >= needed) return false;
    if (wholeMessage) {
        TNQ_HAI_ERROR(ctx, ErrorType::Encode,
                      "The buffer is not enough to pack the rb egress oam msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                      static_cast<unsigned>(needed), static_cast<unsigned>(out.Room()));
    } else {
        TNQ_HAI_ERROR(ctx, ErrorType::Encode,
                      "The buffer is not enough to pack the rb egress oam msg[msgLen = 0x%x], [usBufferLen = 0x%x]",
                      static_cast<unsigned>(needed), static_cast<unsigned>(out.Room()));
    }
    return true;
}

// A queued entry holds just the key, and the node is looked up when the entry is packed. What is
// sent is therefore the node's state at that moment, and a node deleted in between gives null,
// which is logged as information and not as an error.
const TNQ_EGRESS_OAM_NODE_S* NodeOf(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    if (!node) TNQ_INFO(ctx, "EgressOam not exist may occur disorder, lspkey is(%s)", LspKeyText(key).c_str());
    return node;
}

// For IPv6 the type of the key follows as a sub-TLV of its own, which the reader stores into
// image.key.type separately. Updates and deletes both come through here, so the two name a node in
// the same way.
void EncodeKey(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvLspKey(key, out, ctx);
    if (key.IsIpv6()) TNQ_EncodeLspKeyTypeTlv(key.type, out);
}

// OamServiceType is not filled in, and the reader for egress nodes does not take it either; only
// the tunnel form of this TLV carries it.
void TNQ_EncodeEgressOamTlv(const TNQ_EGRESS_OAM_NODE_S& node, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const OamParameters& info = node.OamInfo;
    const OamReport& state = node.OamState;
    out.AddTlv(TLV_TNQHAI_OAM_INFO, tnqhai::OamInfo{.OamType = info.OamType,
                                                    .OamReqMode = info.OamReqMode,
                                                    .AisEnable = info.OamAisEnable,
                                                    .OamState = Raw(state.OamState),
                                                    .AlarmType = state.AlarmType,
                                                    .FeNodeId = state.FeNodeId,
                                                    .IfIndex = state.IfIndex,
                                                    .OAMLspXcIndex = state.OAMLspXcIndex});
    TNQ_INFO(ctx,
             "Encode TLV_TNQHAI_OAM_INFO:[Type=%d], [OamReqMode=%d], [AisEnable=%d], [OamState=%d], [AlarmType=%d], "
             "[FeNodeId=%d][IfIndex=%d][OAMLspXcIndex=%u]",
             info.OamType, info.OamReqMode, info.OamAisEnable, Raw(state.OamState), state.AlarmType, state.FeNodeId,
             state.IfIndex, state.OAMLspXcIndex);
}

void TNQ_EncodeEgressOamExtTlv(const TNQ_EGRESS_OAM_NODE_S& node, TlvWriter& out) {
    out.AddTlv<be32>(TLV_TNQHAI_OAM_EXT_INFO_S, node.OamInfo.OamBackwardTnlNameID);
}

// ---- Readers ----

Result TNQ_SlaveDecTlvEgressOamInfo(const Tlv& tlv, TNQ_HAI_EGRESS_OAM_INFO_S& image) {
    const auto value = tlv.As<tnqhai::OamInfo>();
    image.OamInfo.OamType = value.OamType;
    image.OamInfo.OamReqMode = value.OamReqMode;
    image.OamInfo.OamAisEnable = value.AisEnable;
    image.OamState.OamState = FaultState{value.OamState};
    image.OamState.AlarmType = value.AlarmType;
    // The far end's node goes with the alarm it belongs to: a promoted board reports it again, and a stored
    // record is compared against the live node by it.
    image.OamState.FeNodeId = value.FeNodeId;
    image.OamState.IfIndex = value.IfIndex;
    image.OamState.OAMLspXcIndex = value.OAMLspXcIndex;
    return TNQ_OK;
}

// One value goes to two places, the node's parameters and the image's own copy, so that both
// agree.
Result TNQ_SlaveDecTlvEgressOamExtInfo(const Tlv& tlv, TNQ_HAI_EGRESS_OAM_INFO_S& image) {
    image.BackwardTnlNameID = image.OamInfo.OamBackwardTnlNameID = tlv.As<be32>();
    return TNQ_OK;
}

// The image is filled piece by piece, one sub-TLV per call, and each case touches only its own
// fields. An allocation failure in a mismatch reader is passed up and ends the decoding of the
// whole TLV.
Result TNQ_SlaveDecSubTlvBackupEgressOam(const Tlv& tlv, TNQ_HAI_EGRESS_OAM_INFO_S& image, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_LSP_KEY_TYPE: {
            const LspKeyType type = TNQ_SlaveDecTlvLspKeyType(tlv);
            image.key.type = type;
            TNQ_INFO(ctx, "Decode ipv6 lsp keytype is: 0x%x", Raw(type));
            return TNQ_OK;
        }
        case TLV_TNQHAI_OAM_INFO: return TNQ_SlaveDecTlvEgressOamInfo(tlv, image);
        case TLV_TNQHAI_OAM_EXT_INFO_S: return TNQ_SlaveDecTlvEgressOamExtInfo(tlv, image);
        // These three types share one record form. The type is passed along inside the TLV,
        // because it selects the slot in which the record is kept.
        case TLV_TNQHAI_BDI_MISMATCH:
        case TLV_TNQHAI_FDI_MISMATCH:
        case TLV_TNQHAI_1711CV_MISMATCH: return TNQ_SlaveDec1711MismatchInfo(tlv, image.mismatch, ctx);
        case TLV_TNQHAI_1731CC_MISMATCH: return TNQ_SlaveDec1731MismatchInfo(tlv, image.mismatch, ctx);
        // Key sub-TLVs come in several types and are not listed here. TNQ_SlaveDecTlvLspKey is
        // tried on whatever is left over, and an empty return from it means that the type is no
        // key either.
        default: break;
    }
    // Every key form is taken, so that a node of any key type can be found again on the standby.
    if (auto result = TNQ_SlaveDecTlvLspKey(tlv, image.key, ctx)) return *result;
    // An unknown type is logged and passed over with TNQ_OK, so the remaining sub-TLVs are still
    // read.
    TNQ_HAI_ERROR(ctx, ErrorType::Decode, "TNQ receive unknown [usSubTlvType = 0x%x]", tlv.type);
    return TNQ_OK;
}

}  // namespace

// ---- Tunnels ----

void TNQ_EncodeOamTlv(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S&) {
    const OamParameters& info = tunnel.OamInfo;
    out.AddTlv(TLV_TNQHAI_OAM_INFO, tnqhai::OamInfo{.OamType = info.OamType,
                                                    .OamReqMode = info.OamReqMode,
                                                    .AisEnable = info.OamAisEnable,
                                                    .OamState = tunnel.TpoamGfdState,
                                                    .AlarmType = tunnel.TpoamAlarmType,
                                                    .FeNodeId = tunnel.FeNodeId,
                                                    .OamServiceType = info.OamServiceType,
                                                    .IfIndex = tunnel.AlarmIfIndex,
                                                    .OAMLspXcIndex = tunnel.OAMLspXcIndex});
}

void TNQ_EncodeP2mpBfdTlv(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S&) {
    const P2mpBfdParameters& bfd = tunnel.P2mpBfdInfo;
    out.AddTlv(TLV_TNQHAI_P2MP_BFD_INFO, tnqhai::P2mpBfd{.tx = bfd.uiTx,
                                                         .rx = bfd.uiRx,
                                                         .detectMulti = bfd.uiDetectMulti,
                                                         .detectMode = bfd.uiDetectMode,
                                                         .P2mpFlag = bfd.ucType,
                                                         .flags = bfd.flags});
}

// The caller chooses the type, since the record does not say which of the three mismatches it
// describes.
void TNQ_Encode1711MismatchTlv(const Y1711Mismatch& record, uint16_t tlvType, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv(tlvType, tnqhai::Y1711Mismatch{record.alarmType, record.ttsiType, record.lsrId, record.serviceId});
}

void TNQ_Encode1731MismatchTlv(const Y1731Mismatch& record, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv(TLV_TNQHAI_1731CC_MISMATCH, tnqhai::Y1731Mismatch{record.alarmType, record.mepId, record.megId});
}

void TNQ_EncodeHaiUpdTTSIAlarmTlv(const TNQ_ALARM_MISMATCH_S& mismatch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The type advances with the slot, also past an empty one. With only slot 1 filled, a single
    // TLV of type TLV_TNQHAI_BDI_MISMATCH + 1 is written, and the reader's subtraction brings it
    // back to slot 1. The three type numbers must therefore stay consecutive and in the order of
    // the slots.
    uint16_t type = TLV_TNQHAI_BDI_MISMATCH;
    for (const Y1711Mismatch* record : mismatch.y1711) {
        if (record) TNQ_Encode1711MismatchTlv(*record, type, out, ctx);
        ++type;
    }
    // This standard has a single slot and a type of its own, so it stands outside the count above.
    if (mismatch.y1731) TNQ_Encode1731MismatchTlv(*mismatch.y1731, out, ctx);
}

Result TNQ_SlaveDecTlvOamInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S&) {
    // The flag records that the TLV was present, which the values cannot show: a TLV full of zeros
    // is otherwise the same as none.
    image.presentFlags |= TNQ_TNNL_FLAG_OAM_INFO;
    const auto value = tlv.As<tnqhai::OamInfo>();
    image.OamInfo.OamType = value.OamType;
    image.OamInfo.OamReqMode = value.OamReqMode;
    image.OamInfo.OamAisEnable = value.AisEnable;
    image.OamInfo.OamServiceType = value.OamServiceType;
    image.TpoamAlarmType = value.AlarmType;
    image.TpoamGfdState = value.OamState;
    // The far end's node goes with the alarm it belongs to, as for an egress node: a promoted board holds it with
    // the alarm, and a stored record is compared against the live tunnel by it.
    image.FeNodeId = value.FeNodeId;
    image.AlarmIfIndex = value.IfIndex;
    image.OAMLspXcIndex = value.OAMLspXcIndex;
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvP2mpBfdInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S&) {
    image.presentFlags |= TNQ_TNNL_FLAG_P2MP_BFD_INFO;
    const auto value = tlv.As<tnqhai::P2mpBfd>();
    // The list is positional: type, flags, tx, rx, multiplier, mode. It differs from the order in
    // which the encoder names the TLV's fields, and reordering the members of P2mpBfdParameters
    // would put values into the wrong ones.
    image.P2mpBfdInfo = {value.P2mpFlag, value.flags, value.tx, value.rx, value.detectMulti, value.detectMode};
    return TNQ_OK;
}

// The record belongs to this function from the call on: it ends up either in a slot or freed, and
// the caller must not use it afterwards.
void TNQ_SlaveSetAlarmMismatchInfo(TNQ_ALARM_MISMATCH_S& mismatch, uint16_t tlvType, Y1711Mismatch* record,
                                   TNQ_LOCAL_S&) {
    // The type becomes an array index below, so the bounds are checked first. Outside them there
    // is no slot to own the record, and it is freed to avoid a leak.
    if (tlvType < TLV_TNQHAI_BDI_MISMATCH || tlvType > TLV_TNQHAI_1711CV_MISMATCH) {
        TNQ_Delete(record);
        return;
    }
    // The new record is stored and the slot's former one freed in a single step, so a TLV that
    // comes twice leaves the later record and no leak. For a slot that was empty the pointer
    // handed to TNQ_Delete is null.
    TNQ_Delete(std::exchange(mismatch.y1711[tlvType - TLV_TNQHAI_BDI_MISMATCH], record));
}

Result TNQ_SlaveDec1711MismatchInfo(const Tlv& tlv, TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::Y1711Mismatch>();
    // A failed allocation leaves the slots as they were. Records from earlier sub-TLVs stay in the
    // image, and its owner still has to free them.
    auto* record = TNQ_New<Y1711Mismatch>(MemClass::Oam, ctx);
    if (!record) return TNQ_ERR_FAILED;
    *record = {value.AlarmType, value.TtsiType, value.LsrId, value.SrvId};
    TNQ_SlaveSetAlarmMismatchInfo(mismatch, tlv.type, record, ctx);
    return TNQ_OK;
}

// An occupied slot is written over in place.
Result TNQ_SlaveDec1731MismatchInfo(const Tlv& tlv, TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::Y1731Mismatch>();
    // Memory is needed for the first record only, so a repeated TLV cannot fail here. After a
    // failed allocation the slot is still null.
    if (!mismatch.y1731) {
        mismatch.y1731 = TNQ_New<Y1731Mismatch>(MemClass::Oam, ctx);
        if (!mismatch.y1731) {
            TNQ_ERROR(ctx, "Slave TNQ memory alloc failed for 1731CC alarm mismatch.\r\n");
            return TNQ_ERR_FAILED;
        }
    }
    *mismatch.y1731 = {value.AlarmType, value.MepId, value.MegId};
    return TNQ_OK;
}

// ---- Egress OAM ----

void TNQ_EncodeHaiUpdEgressOam(const TNQ_EGRESS_OAM_NODE_S& node, TlvWriter& out, uint8_t mode, TNQ_LOCAL_S& ctx) {
    // Nothing reads this handle, but it has to live until the function returns: the outer TLV
    // stays open through it while the sub-TLVs are written.
    const auto tlv = out.Open(TLV_TNQHAI_EGRESS_OAM);
    EncodeKey(node.key, out, ctx);
    TNQ_EncodeEgressOamTlv(node, out, ctx);
    TNQ_EncodeEgressOamExtTlv(node, out);
    // The details are written for the value 1 only; any other mode leaves them out, as the backup
    // database needs.
    if (mode == Raw(MismatchMode::With)) TNQ_EncodeHaiUpdTTSIAlarmTlv(node.mismatch, out, ctx);
}

// The key is all that a delete carries, so it can be sent after the node itself is gone.
void TNQ_EncodeHaiDelEgressOam(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_DEL_EGRESS_OAM);
    EncodeKey(key, out, ctx);
}

// Zero-padded values and sub-TLVs of other types are taken as they come; a sub-TLV of no type or of no
// length, or one that runs past the value, is not.
Result TNQ_SlaveDecTlvBackupEgressOam(const Tlv& tlv, TNQ_HAI_EGRESS_OAM_INFO_S& image, TNQ_LOCAL_S& ctx) {
    TlvReader subTlvs = tlv.SubTlvs();
    while (auto sub = subTlvs.Next()) {
        // The bad sub-TLV stops the decoding, but what earlier ones put into the image stays
        // there, mismatch records included. The caller has to release them on an error as well.
        if (sub->type == 0 || sub->value.empty()) {
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "get wrong TLV type or length when decode TLV_TNQHAI_EGRESS_OAM");
            return TNQ_ERR;
        }
        if (Result result = TNQ_SlaveDecSubTlvBackupEgressOam(*sub, image, ctx); result != TNQ_OK) return result;
    }
    // The loop also ends when the reader cannot deliver another sub-TLV. Standing exactly at the
    // end means that the value was used up; anything else means that a sub-TLV claimed more than
    // was left.
    if (subTlvs.AtEnd()) return TNQ_OK;
    TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                  "check tlv length TLV_TNQHAI_EGRESS_OAM failed [usDecodedTlvLen = 0x%x], [usTotalTlvLen = 0x%x]",
                  static_cast<unsigned>(subTlvs.Offset()), static_cast<unsigned>(tlv.value.size()));
    return TNQ_ERR;
}

Result TNQ_PackMsgRBUpdEgressOam(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = entry.As<HaiLspKeyEntry>().key;
    // Room is tested before the lookup, so a full buffer gives TNQ_ERR_NO_ROOM even for a node
    // that no longer exists; the missing node shows only when there is room.
    if (ShortOfRoom(out, kUpdateMsgRoom.For(key), true, ctx)) return TNQ_ERR_NO_ROOM;
    const TNQ_EGRESS_OAM_NODE_S* node = NodeOf(key, ctx);
    // The node is checked before the HaiMessage is opened, so a node that has vanished leaves no
    // message without content in the buffer.
    if (!node) return TNQ_ERR_CANNOT_PACK;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdEgressOam(*node, out, Raw(MismatchMode::With), ctx);
    return TNQ_OK;
}

// This writes one TLV and opens no message. A vanished node is thus no error: nothing is added and
// the result is TNQ_OK, where the packer of a whole message has to report TNQ_ERR_CANNOT_PACK.
Result TNQ_PackTlvRBUpdEgressOam(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = entry.As<HaiLspKeyEntry>().key;
    if (ShortOfRoom(out, kUpdateTlvRoom.For(key), false, ctx)) return TNQ_ERR_NO_ROOM;
    if (const TNQ_EGRESS_OAM_NODE_S* node = NodeOf(key, ctx)) {
        TNQ_EncodeHaiUpdEgressOam(*node, out, Raw(MismatchMode::With), ctx);
    }
    return TNQ_OK;
}

// No node is looked up, since the entry's key is enough; lack of room is the only failure here.
Result TNQ_PackMsgRBDelEgressOam(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = entry.As<HaiLspKeyEntry>().key;
    if (ShortOfRoom(out, kDeleteMsgRoom.For(key), true, ctx)) return TNQ_ERR_NO_ROOM;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiDelEgressOam(key, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvRBDelEgressOam(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = entry.As<HaiLspKeyEntry>().key;
    if (ShortOfRoom(out, kDeleteTlvRoom.For(key), false, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeHaiDelEgressOam(key, out, ctx);
    return TNQ_OK;
}

// The node at which the next message resumes, or none once every node is in.
const TNQ_EGRESS_OAM_NODE_S* TNQ_PackTnqHaiBBMsgEgressOam(TlvWriter& out, const TNQ_LSP_KEY_S& resume,
                                                          TNQ_LOCAL_S& ctx) {
    // When the node of the resume key has been deleted between two messages, the walk goes on with
    // the one after it instead of ending early.
    const TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.FindOrNext(resume);
    for (size_t sent = 0; node; ++sent) {
        // With 16 nodes the first message takes 15 and returns the sixteenth. With exactly 15, the
        // walk runs out of nodes before this test is reached again, so null is returned and no
        // empty message follows.
        if (sent == kEgressOamPerBatchMsg) return node;
        // The reserve is chosen anew for each node, as keys of both kinds can follow each other.
        // If not even the first node fits, that same node is returned and nothing is written.
        const size_t reserve = node->key.IsIpv6() ? kEgressOamIpv6Reserve : kEgressOamReserve;
        if (out.Room() < reserve) return node;
        TNQ_EncodeHaiUpdEgressOam(*node, out, Raw(MismatchMode::With), ctx);
        node = ctx.lsps.egressOam.Next(*node);
    }
    return nullptr;
}

// The batch entry is the cursor between messages. While nodes remain, the stage is left unchanged
// and only the key moves on, so the next call continues in this stage.
void TNQ_PackTnqHaiMsgBBUpdEgressOam(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup egress oam data!");
    if (const TNQ_EGRESS_OAM_NODE_S* next = TNQ_PackTnqHaiBBMsgEgressOam(out, batch.lsp, ctx)) {
        // The key is kept and not the pointer, because the node may be deleted before the next
        // message is packed.
        batch.lsp = next->key;
        return;
    }
    TNQ_INFO(ctx, "Finish batch backup egress oam data!");
    // The key is cleared together with the change of stage, so the position reached among the
    // egress nodes is not carried into the next stage.
    batch.lsp = {};
    batch.stage = BatchStage::StickLabels;
}
