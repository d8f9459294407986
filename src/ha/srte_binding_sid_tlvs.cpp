// Binding SIDs in backups: a binding SID with the name index of its tunnel, in real time and in stage 24 of
// the batch, its release and the standby's answer to that. The stage shares its last message with the
// sockets' stage, which follows at once.
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "store/srte.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

constexpr size_t kHeader = sizeof(TNQHAI_MSG_HEADER_S);
constexpr size_t kUpdateTlv = sizeof(TlvHeader) + sizeof(tnqhai::BindingSidCb);
constexpr size_t kDeleteTlv = sizeof(TlvHeader) + sizeof(be32);

// Where the sockets' stage begins.
constexpr uint32_t kFirstSocketHandle = 0x10101010;

const TNQ_BINDING_SID_CB_S* BindingSidOf(const HaiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t sid = entry.As<HaiIdEntry>().key;
    const TNQ_BINDING_SID_CB_S* cb = TNQ_FindBindingSidCbByKey(sid, ctx);
    if (!cb) TNQ_HAI_ERROR(ctx, ErrorType::NotFound, "Do not find the binding-sid by key (%u)", sid);
    return cb;
}

// The batch walk; the binding SID at which the next message resumes, or none.
// Only a binding SID that the agent has granted and that is not being released goes. One whose release waits
// for the standby's answer may have had that release reach the standby before this message, which would make
// it there again, for good. One still waiting for its grant is freed without a word to the standby if it is
// refused for good or dropped first, and a promoted standby would hold a value the agent never gave; the
// grant itself sends it in real time.
const TNQ_BINDING_SID_CB_S* TNQ_PackTnqHaiBBMsgBindingSid(TlvWriter& out, uint32_t resume, TNQ_LOCAL_S& ctx) {
    const TNQ_BINDING_SID_CB_S* cb = ctx.lsps.bindingSids.FindOrNext(resume);
    for (size_t sent = 0; cb; cb = ctx.lsps.bindingSids.Next(*cb)) {
        if (cb->LabelState != TNQ_LABEL_STATUS_READY) continue;
        if (sent == TNQ_HAI_OBJECTS_PER_BATCH_MSG) return cb;
        if (out.Room() < kUpdateTlv) {
            TNQ_ERROR(ctx, "Pack TnqHai BB Msg binding-sid: Do not have buffer");
            return cb;
        }
        TNQ_EncodeHaiUpdBindingSidInfo(*cb, out, ctx);
        ++sent;
    }
    return nullptr;
}

}  // namespace

void TNQ_EncodeHaiUpdBindingSidInfo(const TNQ_BINDING_SID_CB_S& cb, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv(TLV_TNQHAI_UPD_BINDINGSID_INFO, tnqhai::BindingSidCb{cb.BindingSid, cb.TunnelNameIndex});
}

void TNQ_EncodeHaiDelBindingSidInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint32_t sid = entry.As<HaiIdEntry>().key;
    out.AddTlv<be32>(TLV_TNQHAI_DEL_BINDINGSID_INFO, sid);
    TNQ_INFO(ctx, "Encode hai del binding-sid: %u", sid);
}

Result TNQ_EncodeRBUpdBindingSidMsg(const TNQ_BINDING_SID_CB_S& cb, TlvWriter& out, const Pack& pack,
                                    TNQ_LOCAL_S& ctx) {
    constexpr size_t kRoom = kHeader + kUpdateTlv;
    if (out.Room() < kRoom) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb upd binding-sid msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kRoom), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdBindingSidInfo(cb, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackMsgRbUpdBindingSid(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_BINDING_SID_CB_S* cb = BindingSidOf(entry, ctx);
    if (!cb) return TNQ_ERR_CANNOT_PACK;
    return TNQ_EncodeRBUpdBindingSidMsg(*cb, out, pack, ctx);
}

Result TNQ_PackTlvRbUpdBindingSidInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_BINDING_SID_CB_S* cb = BindingSidOf(entry, ctx);
    if (!cb) return TNQ_ERR_CANNOT_PACK;
    if (out.Room() < kUpdateTlv) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb update binding-sid tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kUpdateTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiUpdBindingSidInfo(*cb, out, ctx);
    return TNQ_OK;
}

Result TNQ_EncodeRBDelBindingSidMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    constexpr size_t kRoom = kHeader + kDeleteTlv;
    if (out.Room() < kRoom) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb del binding-sid msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kRoom), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiDelBindingSidInfo(entry, out, ctx);
    TNQ_INFO(ctx, "Encode rb del binding-sid msg.");
    return TNQ_OK;
}

Result TNQ_PackTlvRbDelBindingSidInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kDeleteTlv) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb del binding-sid msg tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kDeleteTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiDelBindingSidInfo(entry, out, ctx);
    return TNQ_OK;
}

void TNQ_PackTnqHaiMsgBBUpdBindingSid(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (const TNQ_BINDING_SID_CB_S* next = TNQ_PackTnqHaiBBMsgBindingSid(out, batch.bindingSid, ctx)) {
        batch.bindingSid = next->BindingSid;
        return;
    }
    TNQ_INFO(ctx, "Finish batch backup binding-sid data!");
    batch.bindingSid = 0;
    batch.socketHandle = kFirstSocketHandle;
    batch.stage = BatchStage::Sockets;
}

// ---- Answers ----

void TNQ_EncodeTlvRBDelBindingSidAckL1(const LabelReleaseRecord& answer, const Pack& pack, TlvWriter& out,
                                       TNQ_LOCAL_S&) {
    out.AddTlv(TLV_TNQHAI_DEL_BINDINGSID_ACK,
               tnqhai::LabelReleaseAnswer{pack.uiMsgSn, Raw(answer.retCode), answer.label});
}

void TNQ_EncodeMsgRBDelBindingSidAck(const LabelReleaseRecord& answer, const Pack& pack, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    TNQ_INFO(ctx, "Encode del binding-sid ack, msglen = %u",
             static_cast<unsigned>(kHeader + sizeof(TlvHeader) + sizeof(tnqhai::LabelReleaseAnswer)));
    TNQ_EncodeTlvRBDelBindingSidAckL1(answer, pack, out, ctx);
}

// ---- Readers ----

Result TNQ_SlaveDecTlvBackupUpdBindingSid(const Tlv& tlv, BindingSidPair& pair, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::BindingSidCb>();
    pair = {value.BindingSid, value.TunnelNameIndex};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave Dec Tlv update binding-sid :uiBindingSid: %u, uiTunnelNameIndex: %u",
              pair.BindingSid, pair.TunnelNameIndex);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBackupDelBindingSid(const Tlv& tlv, LabelReleaseRecord& release, TNQ_LOCAL_S&) {
    release.label = tlv.As<be32>();
    return TNQ_OK;
}

Result TNQ_DecTlvHaiRealDelBindingSidAck(const Tlv& tlv, LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() != sizeof(tnqhai::LabelReleaseAnswer)) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "check msg length failed when decode rb release  binding-sid rsp msg");
        return TNQ_ERR;
    }
    const auto value = tlv.As<tnqhai::LabelReleaseAnswer>();
    answer = {value.transNum, AnswerCode{static_cast<uint8_t>(value.retCode)}, value.label};
    TNQ_INFO(ctx, "Dec hai del binding-sid ack[TransNum = %u, ReturnCode=%u, TlvLen=%u, BindingSid=%u] ",
             answer.transNum, Raw(answer.retCode), static_cast<unsigned>(tlv.value.size()), answer.label);
    return TNQ_OK;
}
