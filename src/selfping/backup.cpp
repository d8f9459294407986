// Self-ping on the standby: the capability and result of each LSP, in real time and in the batch, the
// white-list nodes that the master removes, and a tunnel's self-ping settings. Entries hold keys only, so
// each message carries its object as it is when the channel packs it. The standby applies them without
// probing, telling TEM or asking the socket service, so that a new master can take the runs over.
#include "selfping/backup.h"

#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/backup_tlvs.h"
#include "selfping/self_ping.h"
#include "selfping/white_list.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/qwixt.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// Just the value 1 counts as on. The encoders, the size calculation and the standby's handlers
// compare with it, so another value takes the same path as off.
constexpr uint8_t kOn = 1;
constexpr size_t kHeader = sizeof(TNQHAI_MSG_HEADER_S);
// The size constants count each header. With the 4-byte TLV header and the 20-byte key, kKeyTlv is
// 24, so kCapTlv is 4 + 24 + 4 + 16 = 48, kResultTlv is 4 + 24 + 4 + 40 = 72 and kDelWlTlv is 4 +
// 12 = 16. The packers check room against them, and the decoders take their upper bounds from the
// first two, so a new field in a record moves both ends together.
constexpr size_t kKeyTlv = sizeof(TlvHeader) + sizeof(tnqhai::SelfPingLspKey);
constexpr size_t kCapTlv = sizeof(TlvHeader) + kKeyTlv + sizeof(TlvHeader) + sizeof(tnqhai::SelfPingCapInfo);
constexpr size_t kResultTlv = sizeof(TlvHeader) + kKeyTlv + sizeof(TlvHeader) + sizeof(tnqhai::SelfPingResultInfo);
constexpr size_t kDelWlTlv = sizeof(TlvHeader) + sizeof(tnqhai::SelfPingWlKey);
// This bounds the value of the batch's self-ping TLV, which carries no LSP key: a capability
// sub-TLV of 4 + 16 = 20 bytes and a result sub-TLV of 4 + 40 = 44 bytes make exactly 64.
constexpr size_t kMaxBatchValue = 64;

constexpr uint32_t kCapOper = MakeOper(MSG_TNQHAI_REAL_UPDATE, TLV_TNQHAI_SELFPING_CAP);
constexpr uint32_t kResultOper = MakeOper(MSG_TNQHAI_REAL_UPDATE, TLV_TNQHAI_SELFPING_RESULT);
constexpr uint32_t kDelWlOper = MakeOper(MSG_TNQHAI_REAL_UPDATE, TLV_TNQHAI_SELFPING_DEL_WL);

// The entry is allocated for this channel and sent on it, so both calls in Queue must get it from
// here.
Channel HaChannel(const TNQ_LOCAL_S& ctx) { return ctx.peers.partner.channel; }

// The fields are filled by position, with the weekday between the second and the millisecond.
// TimeOf must keep the same order, or a time would change on its way through the backup.
tnqhai::GmtTime WireTime(const ZOK_SYSTIME_S& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second, time.weekday, time.millisecond};
}

ZOK_SYSTIME_S TimeOf(const tnqhai::GmtTime& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second, time.weekday, time.millisecond};
}

void NoRoom(TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "buffer length is not enough"); }

}  // namespace

// ---- Senders ----

namespace {

// One path for the three real-time backups. It copies the key into an entry and sends that on the
// partner's channel; kind tells which object the entry stands for, and oper carries the message
// and TLV type.
template <class Key>
Result Queue(HaiKind kind, const Key& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "no need real backup, do nothing.");
        // Without a standby that takes changes there is nothing to do, and that counts as success,
        // so callers need not test for a standby first.
        return TNQ_OK;
    }
    auto* entry = TNQ_NewHaiEntry<HaiKeyEntry<Key>>(HaChannel(ctx), kind, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc user data failed for self-ping backup(uiOper:0x%x)", oper);
        // This is the one failure that a caller gets to see.
        return TNQ_SELFPING_DECLINED;
    }
    entry->key = key;
    // A failed send is recorded as a backup error with its code and operation, but the result
    // stays TNQ_OK: the self-ping on this side goes on whatever becomes of its backup.
    if (QWIXT_RESULT result = QWIXT_Send(HaChannel(ctx), oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_HAI_ERROR(ctx, ErrorType::Send,
                      "Qwixt send failed for self-ping backup msg, [uiRet = 0x%x], [uiOper = 0x%x]", result, oper);
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_SendRbSelfPingCap(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    return Queue(HaiKind::SelfPingCap, lsp.key, kCapOper, ctx);
}

Result TNQ_SendRbSelfPingResult(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    return Queue(HaiKind::SelfPingResult, lsp.key, kResultOper, ctx);
}

// The key is turned into its three-word cursor form, which TNQ_EncodeSelfPingDelWlTlv takes apart
// again. It is the whole content of the message, so nothing has to be looked up when the entry is
// packed.
Result TNQ_SendRbSelfPingDelWl(const TNQ_SELFPING_WL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return Queue(HaiKind::SelfPingWhiteList, TNQ_SelfPingWhiteListCursor(key), kDelWlOper, ctx);
}

// ---- Encoders ----

void TNQ_EncodeHaSelfPingLspKeySubTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S&) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    // The order is that of the wire record: egress, LSP id, tunnel id, extended tunnel id, sender,
    // cross-connect index. TNQ_DecodeHaSelfPingLspKeySubTlv needs all of them to rebuild the key
    // and find the same LSP.
    out.AddTlv(TLV_TNQHAI_P2P_LSP_KEY,
               tnqhai::SelfPingLspKey{key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.extTunnelId, key.ipv4.sender,
                                      key.ipv4.rsvpXcIndex});
}

// Shared by the real-time capability TLV and the batch's TLV 124, so a change of its layout
// reaches both ways of backup.
void TNQ_EncodeHaSelfPingCapSubTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S&) {
    auto& value = out.AddTlv<tnqhai::SelfPingCapInfo>(TLV_TNQHAI_SELFPING_CAP_INFO);
    value.selfPingCap = lsp.selfPingCap;
    // The duration comes from the info and the session id from the node, and each is tested for
    // itself, because they do not live equally long: a finished run releases its node while a
    // successful one keeps its info.
    if (lsp.selfPingInfo) value.duration = lsp.selfPingInfo->duration;
    if (const TNQ_SELFPING_NODE_S* node = lsp.selfPingNode) {
        value.lspId = node->sessionId.lspId;
        value.tunnelId = node->sessionId.tunnelId;
        value.random = node->sessionId.random;
    }
}

void TNQ_EncodeHaSelfPingResultSubTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S&) {
    auto& value = out.AddTlv<tnqhai::SelfPingResultInfo>(TLV_TNQHAI_SELFPING_RESULT_INFO);
    const TNQ_SELFPING_INFO_S* info = lsp.selfPingInfo;
    if (!info) {
        // An LSP without info goes out as failed. On the standby TNQ_UpdateSelfPingResult deletes
        // the info for that status, so both sides end in the same state: no info.
        value.status = TNQ_SELFPING_STATUS_FAILED;
        return;
    }
    // Filled by position: the empty braces stand for the three reserved bytes, and the receive
    // count comes before the send count. InfoOf reads the same order back.
    value = {info->status,   {}, info->duration, WireTime(info->startTime), WireTime(info->endTime), info->receiveCount,
             info->sendCount};
}

Result TNQ_EncodeSelfPingCapTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The outer TLV stays open for as long as this object lives. It must outlast both sub-TLV
    // writers, so it is kept by name until the return and not dropped as a temporary.
    const auto tlv = out.Open(TLV_TNQHAI_SELFPING_CAP);
    // The key names the LSP for the standby, and the capability follows it. The reader goes by
    // sub-TLV type, so it does not depend on this order.
    TNQ_EncodeHaSelfPingLspKeySubTlv(lsp, out, ctx);
    TNQ_EncodeHaSelfPingCapSubTlv(lsp, out, ctx);
    return TNQ_OK;
}

Result TNQ_EncodeSelfPingResultTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_SELFPING_RESULT);
    TNQ_EncodeHaSelfPingLspKeySubTlv(lsp, out, ctx);
    TNQ_EncodeHaSelfPingResultSubTlv(lsp, out, ctx);
    return TNQ_OK;
}

Result TNQ_EncodeSelfPingDelWlTlv(const SelfPingWhiteListKey& key, TlvWriter& out, TNQ_LOCAL_S&) {
    // The third word of the key holds both ports, the local one in the upper 16 bits and the
    // remote one in the lower. For example 0x1F401F41 gives local port 8000 and remote port 8001.
    out.AddTlv(TLV_TNQHAI_SELFPING_DEL_WL, tnqhai::SelfPingWlKey{key[0], key[1], static_cast<uint16_t>(key[2] >> 16),
                                                                 static_cast<uint16_t>(key[2])});
    return TNQ_OK;
}

// The batch form has no key sub-TLV, unlike the real-time TLVs; the standby reads it into the
// request that it is given.
void TNQ_EncodeTnqHaiSelfPingTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_SELFPING);
    TNQ_EncodeHaSelfPingCapSubTlv(lsp, out, ctx);
    // The result goes along just when the capability is on. The value is then 20 + 44 = 64 bytes,
    // the largest that TNQ_DecodeHaSelfpingTlv accepts; with the capability off it is 20.
    if (lsp.selfPingCap == kOn) TNQ_EncodeHaSelfPingResultSubTlv(lsp, out, ctx);
}

size_t TNQ_CalcHaiTnnlInfoTlvSizeForSelfPing(const TNQ_TUNNEL_CB_S& tunnel) {
    // The condition must stay the same as in TNQ_EncodeHaiUpdTnnlSelfPingInfo. If one of them
    // changed alone, the size counted for the tunnel would differ from what is written.
    return tunnel.SelfPingCap == kOn ? sizeof(TlvHeader) + sizeof(tnqi::SelfPingInfo) : 0;
}

void TNQ_EncodeHaiUpdTnnlSelfPingInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Nothing is written for a tunnel without self-ping, which matches the size of 0 counted for
    // it.
    if (tunnel.SelfPingCap != kOn) {
        TNQ_INFO(ctx, "No need backup selfping info.");
        return;
    }
    auto& value = out.AddTlv<tnqi::SelfPingInfo>(TLV_TNQHAI_TNL_SELFPING_INFO);
    value.selfPingCap = tunnel.SelfPingCap;
    value.duration = tunnel.SelfPingDuration;
    TNQ_INFO(ctx, "TNQ Encode tunnel selfping info.(cap=%u, duration=%u).", tunnel.SelfPingCap,
             tunnel.SelfPingDuration);
}

// ---- Packers ----

namespace {

// A message carries its own backup header; a TLV is written into the output without one. The
// choice changes the room needed, whether a HaiMessage is made, and the text for a missing LSP.
enum class Form { Message, Tlv };

// What sets the capability and the result apart in PackLsp. tlvSize must cover everything that
// encode writes, outer header included, because room is checked once, before encoding starts.
struct LspPacking {
    size_t tlvSize;
    Result (*encode)(const TNQ_LSP_CB_S&, TlvWriter&, TNQ_LOCAL_S&);
    const char* goneMessage;
    const char* goneTlv;
    const char* failed;
};

constexpr LspPacking kCap{
    kCapTlv, TNQ_EncodeSelfPingCapTlv, "Failed to find lsp when sending hai update self-ping capacity msg: ",
    "Failed to find lsp when sending hai update self-ping capacity Tlv: ", "Encode self-ping capacity main tlv fail."};
constexpr LspPacking kResult{
    kResultTlv, TNQ_EncodeSelfPingResultTlv, "Failed to find lsp when sending hai update self-ping result msg: ",
    "Failed to find lsp when sending hai update self-ping info tlv.", "Encode self-ping result main tlv fail."};

Result PackLsp(const LspPacking& packing, Form form, const HaiEntry& entry, const Pack& pack, TlvWriter& out,
               TNQ_LOCAL_S& ctx) {
    // The entry must be one that was queued with an LSP key; the white-list entries hold another
    // key type and go through PackDelWl.
    const TNQ_LSP_KEY_S& key = entry.As<HaiLspKeyEntry>().key;
    // The LSP is looked up now and not when the entry was queued, so it may have gone in between.
    // That gives TNQ_ERR_CANNOT_PACK, which the caller can tell from TNQ_ERR_NO_ROOM.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "%s%s", form == Form::Message ? packing.goneMessage : packing.goneTlv, LspKeyText(key).c_str());
        return TNQ_ERR_CANNOT_PACK;
    }
    // A capability needs 48 bytes as a TLV and 48 plus the message header as a message. The check
    // comes before the first write, so an entry that does not fit adds nothing to the output.
    const size_t needed = packing.tlvSize + (form == Form::Message ? kHeader : 0);
    if (out.Room() < needed) {
        NoRoom(ctx);
        return TNQ_ERR_NO_ROOM;
    }
    // The message object is made in the Message form alone. It must come before the encoder, so
    // that the header precedes the TLV, and it lives to the end of the function, so the TLV is
    // written inside it.
    std::optional<HaiMessage> message;
    if (form == Form::Message) message.emplace(pack, out);
    const Result result = packing.encode(*lsp, out, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "%s", packing.failed);
    return result;
}

// Like PackLsp but without a lookup: the entry's key is the content itself, so the packing works
// although the white-list node is already gone, and TNQ_ERR_CANNOT_PACK does not occur.
Result PackDelWl(Form form, const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t needed = kDelWlTlv + (form == Form::Message ? kHeader : 0);
    if (out.Room() < needed) {
        NoRoom(ctx);
        return TNQ_ERR_NO_ROOM;
    }
    std::optional<HaiMessage> message;
    if (form == Form::Message) message.emplace(pack, out);
    const Result result = TNQ_EncodeSelfPingDelWlTlv(entry.As<HaiKeyEntry<SelfPingWhiteListKey>>().key, out, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Encode self-ping del wl tlv fail.");
    return result;
}

}  // namespace

// The six packers below differ just in kind and form. They are separate functions because each has
// to fit the HaiPacker signature, which has no place for either.
Result TNQ_PackRbUpdSelfPingCapMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackLsp(kCap, Form::Message, entry, pack, out, ctx);
}

Result TNQ_PackTlvRbUpdSelfPingCap(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackLsp(kCap, Form::Tlv, entry, pack, out, ctx);
}

Result TNQ_PackRbUpdSelfPingResultMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackLsp(kResult, Form::Message, entry, pack, out, ctx);
}

Result TNQ_PackTlvRbUpdSelfPingResult(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackLsp(kResult, Form::Tlv, entry, pack, out, ctx);
}

Result TNQ_PackRbUpdSelfPingDelWlMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackDelWl(Form::Message, entry, pack, out, ctx);
}

Result TNQ_PackTlvRbUpdSelfPingDelWl(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackDelWl(Form::Tlv, entry, pack, out, ctx);
}

// ---- Readers ----

namespace {

// A sub-TLV shorter than its record gives what it has; the rest reads as zero. The caller reports it with
// its own text.
template <class Record, class Report>
Record Partial(const Tlv& tlv, Report report) {
    if (tlv.value.size() < sizeof(Record)) {
        report(static_cast<unsigned>(tlv.value.size()), static_cast<unsigned>(sizeof(Record)));
    }
    return tlv.As<Record>();
}

SelfPingCapRecord CapRecordOf(const tnqhai::SelfPingCapInfo& value) {
    // The inner braces fill the session id by position: LSP id, tunnel id, random.
    return {value.selfPingCap, value.duration, {value.lspId, value.tunnelId, value.random}};
}

TNQ_SELFPING_INFO_S InfoOf(const tnqhai::SelfPingResultInfo& value) {
    return {static_cast<TNQ_SELFPING_STATUS_E>(value.status),
            value.duration,
            TimeOf(value.startTime),
            TimeOf(value.endTime),
            value.receiveCount,
            value.sendCount};
}

// The walk of TLVs 124, 125 and 130: up to 4 bytes after the last sub-TLV are left alone.
enum class Walk { RealTime, Batch };

// Hands each sub-TLV to read, in the order of the value. In a full capability value of 44 bytes
// the key takes 24, the 20 left are more than 4, so the capability is read too, and then nothing
// remains. The result is false when a sub-TLV does not fit the value.
template <class Read>
bool WalkSubTlvs(const Tlv& tlv, Read read, Walk walk) {
    constexpr size_t kLeftAlone = sizeof(TlvHeader);
    TlvReader subTlvs(tlv.value);
    while (tlv.value.size() - subTlvs.Offset() > kLeftAlone) {
        // The offset is taken before Next, so that a failure can be reported with the place and
        // the header of the sub-TLV that did not fit.
        const size_t at = subTlvs.Offset();
        const auto subTlv = subTlvs.Next();
        if (!subTlv) {
            // The header can be loaded even though Next failed: the loop condition left more than
            // 4 bytes at this offset, enough for a whole header.
            const auto header = Load<TlvHeader>(tlv.value, at);
            const unsigned type = header.usTlvType, length = header.usTlvLen;
            const auto total = static_cast<unsigned>(tlv.value.size());
            // The two walks behave alike; just the text and the order of its numbers differ.
            if (walk == Walk::Batch) {
                TNQ_REPORT_FAULT("tlvtype:%u, tlvLen:%u, totalLen:%u, decodeLen:%u.", type, length, total,
                                 static_cast<unsigned>(at));
            } else {
                TNQ_REPORT_FAULT("type %u, total length:%u, decode Length:%u, tlvLength:%u.", type, total,
                                 static_cast<unsigned>(at), length);
            }
            // Sub-TLVs before this one have already been read into the caller's records. The
            // callers in this file drop those records when they see the failure.
            return false;
        }
        read(*subTlv);
    }
    return true;
}

}  // namespace

Result TNQ_DecodeHaSelfPingLspKeySubTlv(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The key must be complete, while a short capability or result is accepted: a key with missing
    // fields could name another LSP. On failure the caller's key is left as it was.
    if (!tlv.Holds<tnqhai::SelfPingLspKey>()) {
        TNQ_ERROR(ctx, "Failed to decode the self-ping lsp sub tlv, tlv length is %u.",
                  static_cast<unsigned>(tlv.value.size()));
        return TNQ_SELFPING_DECLINED;
    }
    const auto value = tlv.As<tnqhai::SelfPingLspKey>();
    // MakeLspKey takes the tunnel id before the LSP id, the reverse of their order on the wire.
    key = MakeLspKey(LspKeyType::P2p, value.tunnelId, value.lspId,
                     Ipv4LspId{value.egress, value.extTunnelId, value.sender, value.rsvpXcIndex});
    return TNQ_OK;
}

Result TNQ_DecodeHaSelfPingCapSubTlv(const Tlv& tlv, SelfPingCapRecord& record, TNQ_LOCAL_S&) {
    // A short record is reported and still used, so this decoder returns TNQ_OK in either case.
    // The one for the result does the same.
    record = CapRecordOf(Partial<tnqhai::SelfPingCapInfo>(tlv, [](unsigned length, unsigned expected) {
        TNQ_REPORT_FAULT("Slave decode selfping cap tlv, tlv length:%u, expect length:%u", length, expected);
    }));
    return TNQ_OK;
}

Result TNQ_DecodeHaSelfPingResultSubTlv(const Tlv& tlv, TNQ_SELFPING_INFO_S& info, TNQ_LOCAL_S&) {
    info = InfoOf(Partial<tnqhai::SelfPingResultInfo>(tlv, [](unsigned length, unsigned expected) {
        TNQ_REPORT_FAULT("Slave decode selfping result tlv, tlv length:%u, expect length:%u", length, expected);
    }));
    return TNQ_OK;
}

namespace {

void ReportSubTlvFailure(uint16_t type, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "Failed to decode ha self-ping sub tlv %u.", type);
    TNQ_REPORT_FAULT("Failed to decode ha self-ping sub tlv %u.", type);
}

}  // namespace

Result TNQ_SlaveDecTlvBackupSelfPingCap(const Tlv& tlv, SelfPingCapRecord& record, TNQ_LSP_KEY_S& key,
                                        TNQ_LOCAL_S& ctx) {
    // The outer header is not part of tlv.value, so the limit is 48 - 4 = 44. It is an upper bound
    // alone; shorter values go on to the walk, which judges them sub-TLV by sub-TLV.
    constexpr size_t kMax = kCapTlv - sizeof(TlvHeader);
    if (tlv.value.size() > kMax) {
        TNQ_ERROR(ctx, "[HA SELFPING] selfPingCap TlvLen is invalid, expect length:%u, tlv Length:%u.",
                  static_cast<unsigned>(kMax), static_cast<unsigned>(tlv.value.size()));
        return TNQ_ERR_FAILED;
    }
    const auto read = [&](const Tlv& sub) {
        Result result = TNQ_OK;
        switch (sub.type) {
            case TLV_TNQHAI_P2P_LSP_KEY: result = TNQ_DecodeHaSelfPingLspKeySubTlv(sub, key, ctx); break;
            case TLV_TNQHAI_SELFPING_CAP_INFO: result = TNQ_DecodeHaSelfPingCapSubTlv(sub, record, ctx); break;
            // An unknown type is logged and passed over, and the walk goes on with the next
            // sub-TLV.
            default:
                TNQ_ERROR(ctx, "Decode ha self-ping find invalid tlv, tlv type:%u, tlv length:%u.", sub.type,
                          static_cast<unsigned>(sub.value.size()));
        }
        if (result != TNQ_OK) ReportSubTlvFailure(sub.type, ctx);
    };
    const bool whole = WalkSubTlvs(tlv, read, Walk::RealTime);
    // The walk alone decides the result. A key that could not be decoded has been reported above
    // but does not turn it into a failure.
    return whole ? TNQ_OK : TNQ_ERR_FAILED;
}

Result TNQ_SlaveDecTlvBackupSelfPingResult(const Tlv& tlv, TNQ_SELFPING_INFO_S& info, TNQ_LSP_KEY_S& key,
                                           TNQ_LOCAL_S& ctx) {
    // As for the capability: 72 - 4 = 68 bytes, a key sub-TLV of 24 and a result sub-TLV of 44.
    constexpr size_t kMax = kResultTlv - sizeof(TlvHeader);
    if (tlv.value.size() > kMax) {
        TNQ_ERROR(ctx, "[HA SELFPING] selfPingInfo TlvLen is invalid, expect length:%u, tlv Length:%u.",
                  static_cast<unsigned>(kMax), static_cast<unsigned>(tlv.value.size()));
        return TNQ_ERR;
    }
    const auto read = [&](const Tlv& sub) {
        Result result = TNQ_OK;
        switch (sub.type) {
            case TLV_TNQHAI_P2P_LSP_KEY: result = TNQ_DecodeHaSelfPingLspKeySubTlv(sub, key, ctx); break;
            case TLV_TNQHAI_SELFPING_RESULT_INFO: result = TNQ_DecodeHaSelfPingResultSubTlv(sub, info, ctx); break;
            default: TNQ_ERROR(ctx, "Decode ha self-ping find invalid tlv.");
        }
        if (result != TNQ_OK) ReportSubTlvFailure(sub.type, ctx);
    };
    const bool whole = WalkSubTlvs(tlv, read, Walk::RealTime);
    return whole ? TNQ_OK : TNQ_ERR;
}

Result TNQ_DecodeHaSelfpingTlv(const Tlv& tlv, SelfPingCapRecord& record, TNQ_SELFPING_INFO_S& info, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() > kMaxBatchValue) {
        TNQ_ERROR(ctx, "[HA SELFPING] selfPingTlvLen is invalid.");
        return TNQ_ERR;
    }
    // The results of the two decoders are not looked at because both return TNQ_OK for whatever
    // length they get.
    const auto read = [&](const Tlv& sub) {
        switch (sub.type) {
            case TLV_TNQHAI_SELFPING_CAP_INFO: TNQ_DecodeHaSelfPingCapSubTlv(sub, record, ctx); break;
            case TLV_TNQHAI_SELFPING_RESULT_INFO: TNQ_DecodeHaSelfPingResultSubTlv(sub, info, ctx); break;
            default: TNQ_ERROR(ctx, "Decode ha self-ping find invalid tlv.");
        }
    };
    return WalkSubTlvs(tlv, read, Walk::Batch) ? TNQ_OK : TNQ_ERR;
}

Result TNQ_SlaveDecTlvBackupSelfPingDelWl(const Tlv& tlv, TNQ_SELFPING_WL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = Partial<tnqhai::SelfPingWlKey>(tlv, [](unsigned length, unsigned expected) {
        TNQ_REPORT_FAULT("Slave decode selfping del wl tlv, tlv length:%u, expect length:%u", length, expected);
    });
    key = {value.localAddr, value.remoteAddr, value.localPort, value.remotePort};
    TNQ_INFO(ctx, "Decode self-ping del WL tlv success, localAddr:0x%x, remoteAddr:0x%x, localPort:%u, remotePort:%u.",
             key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvTnlSelfPingInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    // The values go into the tunnel's image as they come; nothing is started here.
    const auto value = tlv.As<tnqi::SelfPingInfo>();
    image.SelfPingCap = value.selfPingCap;
    image.SelfPingDuration = value.duration;
    TNQ_INFO(ctx, "Slave dec tlv tunnel selfping info.(cap=%u, duration=%u).", image.SelfPingCap,
             image.SelfPingDuration);
    return TNQ_OK;
}

// ---- The standby applies them ----

namespace {

void LogLspMiss(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "Get lspCb fail, In:0x%x, Eg:0x%x, TnlId:%u, lspId:%u.", key.ipv4.extTunnelId, key.ipv4.egress,
              key.tunnelId, key.lspId);
}

}  // namespace

Result TNQ_SlaveProcRBUpdSelfPingCap(TNQ_LSP_CB_S& lsp, const SelfPingCapRecord& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave proc RB selfping cap, lspInfo:%s, capacity:%u.", LspKeyText(lsp.key).c_str(), record.cap);
    lsp.selfPingCap = record.cap;
    // Turning off drops the node and the info together. This is the full undo of the steps below,
    // and it leaves the LSP ready for the next time the capability is turned on.
    if (record.cap != kOn) {
        TNQ_ReleaseSelfPingNode(lsp, ctx);
        TNQ_DeleteSelfPingInfo(lsp, ctx);
        return TNQ_OK;
    }
    // Turning on expects an LSP with neither node nor info. If either is there, the request is
    // refused, so that no second node is made for the same LSP.
    if (lsp.selfPingNode || lsp.selfPingInfo) {
        TNQ_REPORT_FAULT("Slave proc RB selfping cap, the lsp already has its self-ping.");
        return TNQ_ERR_FAILED;
    }
    // The node is built from the session id that came with the backup and not from a new one, so
    // both sides know the run by the same session.
    TNQ_SELFPING_NODE_S* node = TNQ_CreateSelfPingNode(record.sessionId, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Create self-ping node fail, sessionId:0x%08x%08x.", record.sessionId.random,
                  TNQ_SelfPingSessionWord(record.sessionId));
        return TNQ_ERR_FAILED;
    }
    TNQ_AttachSelfPingNode(lsp, *node);
    if (!TNQ_EnsureSelfPingInfo(lsp, ctx)) {
        TNQ_ERROR(ctx, "Create self-ping Info fail when start selfping.");
        TNQ_REPORT_FAULT("slave Create self-ping Info fail when start selfping.");
        return TNQ_ERR_FAILED;
    }
    lsp.selfPingInfo->duration = record.duration;
    // The run is under way on the master, so it counts as checking here until a result backup says
    // otherwise.
    lsp.selfPingInfo->status = TNQ_SELFPING_STATUS_CHECKING;
    // The white-list entry comes last, when the node is attached and the info filled. It is taken
    // out again by its own message, handled in TNQ_SlaveProcRBSelfPingDelWl.
    TNQ_AddSelfPingNodeToWlNodeTree(lsp, *node, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveProcRBSelfPingCap(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // Both are zeroed first because the TLV may lack a sub-TLV, and then nothing else would fill
    // its record.
    SelfPingCapRecord record{};
    TNQ_LSP_KEY_S key{};
    if (TNQ_SlaveDecTlvBackupSelfPingCap(tlv, record, key, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the Realbackup self-ping Cap");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        LogLspMiss(key, ctx);
        return TNQ_ERR_FAILED;
    }
    // A repeated backup of the same capability ends here. Without this, a second message that says
    // on would meet the node of the first and be refused as a fault.
    if (lsp->selfPingCap == record.cap) return TNQ_OK;
    TNQ_INFO(ctx, "self-ping cap changed, from [%u] to [%u].", lsp->selfPingCap, record.cap);
    return TNQ_SlaveProcRBUpdSelfPingCap(*lsp, record, ctx);
}

Result TNQ_UpdateSelfPingResult(TNQ_LSP_CB_S& lsp, const TNQ_SELFPING_INFO_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "slave proc lspcb selfping result update, lspInfo:%s, selfping result status:%u.",
             LspKeyText(lsp.key).c_str(), record.status);
    // The statuses from success to failed mean that the run has ended, so its node is no longer
    // needed. With checking, the node stays.
    const bool over = record.status >= TNQ_SELFPING_STATUS_SUCCESS && record.status <= TNQ_SELFPING_STATUS_FAILED;
    if (over) TNQ_ReleaseSelfPingNode(lsp, ctx);
    // A failed run keeps no info, which is also how the encoder describes an LSP without one. A
    // successful run keeps it, with its times and counts.
    if (record.status == TNQ_SELFPING_STATUS_FAILED) {
        TNQ_DeleteSelfPingInfo(lsp, ctx);
        return TNQ_OK;
    }
    // The result may arrive when the LSP has no info, so one is made if needed; the record then
    // replaces it as a whole.
    if (!TNQ_EnsureSelfPingInfo(lsp, ctx)) {
        TNQ_ERROR(ctx, "Create selfping Info fail when update selfping result.");
        TNQ_REPORT_FAULT("Create selfping Info fail when update selfping result.");
        return TNQ_SELFPING_DECLINED;
    }
    *lsp.selfPingInfo = record;
    return TNQ_OK;
}

Result TNQ_SlaveProcRBSelfPingResult(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SELFPING_INFO_S record{};
    TNQ_LSP_KEY_S key{};
    if (TNQ_SlaveDecTlvBackupSelfPingResult(tlv, record, key, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the Realbackup self-ping result");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        LogLspMiss(key, ctx);
        return TNQ_SELFPING_DECLINED;
    }
    // A result for an LSP whose capability is off is dropped, and that is no error. Applying it
    // could create the info again that turning the capability off has deleted.
    if (lsp->selfPingCap != kOn) {
        TNQ_INFO(ctx, "self-ping cap not enable, drop result tlv data.In:0x%x, Eg:0x%x, TnlId:%u, lspId:%u.",
                 key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId);
        return TNQ_OK;
    }
    return TNQ_UpdateSelfPingResult(*lsp, record, ctx);
}

Result TNQ_SlaveProcRBSelfPingDelWl(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SELFPING_WL_KEY_S key{};
    if (TNQ_SlaveDecTlvBackupSelfPingDelWl(tlv, key, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the Realbackup self-ping del Wl");
        return TNQ_ERR_MSG_LENGTH;
    }
    // Just the white-list node goes; the LSP's own node and info are left to the capability and
    // result messages.
    TNQ_DeleteSelfPingWlNode(key, ctx);
    return TNQ_OK;
}

// The batch does not touch the LSP here. It fills the request with the capability, the info and
// the session id, for whoever applies the whole LSP.
Result TNQ_SlaveProcBBUpdSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    SelfPingCapRecord record{};
    TNQ_SELFPING_INFO_S info{};
    if (TNQ_DecodeHaSelfpingTlv(tlv, record, info, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update self-ping msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    // Cleared first, so that with the capability off, or while the run is still checking, no
    // earlier times or counts remain in the request.
    request.selfPingInfo = {};
    request.selfPing.ucSelfPingCap = record.cap;
    if (record.cap == kOn) {
        request.selfPingInfo.status = info.status;
        request.selfPingInfo.duration = info.duration;
        // Start and end time and the counts are taken over just for a status past checking. Until
        // then the request carries the status and the duration alone.
        if (info.status > TNQ_SELFPING_STATUS_CHECKING) {
            request.selfPingInfo.startTime = info.startTime;
            request.selfPingInfo.endTime = info.endTime;
            request.selfPingInfo.receiveCount = info.receiveCount;
            request.selfPingInfo.sendCount = info.sendCount;
        }
        request.selfPingSession = record.sessionId;
    }
    // The flag is set at the end, so a TLV that could not be decoded leaves the request without a
    // mark that self-ping is present.
    request.uiPresentFlags |= TNQ_TLV_FLAG_SELFPING;
    return TNQ_OK;
}
