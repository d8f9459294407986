// SRv6 in backups: the SID stack of an SRv6 LSP (a sub-TLV of its LSP info), and the route manager's answer
// about each SID in use, in real time and in stage 21 of the batch.
//
// The standby holds no subscription at the route manager, so a SID's record reaches it as unsubscribed
// whatever the master's state: its route-manager client subscribes again when an LSP next uses the SID.
#include "frame/key_text.h"
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "ha/stack_tlvs.h"
#include "tnq/wire.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// The room checks use these sizes before anything is written. A whole message needs the header and
// one TLV, while a TLV appended to a message needs only its own size.
constexpr size_t kHeader = sizeof(TNQHAI_MSG_HEADER_S);
constexpr size_t kUpdateTlv = sizeof(TlvHeader) + sizeof(tnqhai::SrhIid);
constexpr size_t kDeleteTlv = sizeof(TlvHeader) + sizeof(tnqhai::Ipv6Bytes);

// The reference points into the entry, so it lasts only as long as the entry does. The entry must
// be one keyed by an IPv6 address.
const Ipv6Addr& SidOf(const HaiEntry& entry) { return entry.As<HaiKeyEntry<Ipv6Addr>>().key; }

// The SID records from `resume` on; the one at which the next message resumes, or none.
const TNQ_SRH_SID_INFO_S* TNQ_PackTnqHaiBBMsgSrhIidInfo(TlvWriter& out, const Ipv6Addr& resume, TNQ_LOCAL_S& ctx) {
    // The search accepts the next record too, so a record deleted between two messages does not
    // end the walk.
    const TNQ_SRH_SID_INFO_S* record = ctx.tunnels.sids.FindOrNext(resume);
    for (size_t sent = 0; record; ++sent) {
        // The returned record has not been sent. With a limit of N, records 0 to N-1 are written
        // and record N is returned; if there are exactly N, the loop ends by itself and the null
        // result says that all are sent.
        if (sent == TNQ_HAI_OBJECTS_PER_BATCH_MSG) return record;
        const SidWords sid(record->Sid);
        TNQ_INFO(
            ctx,
            "tnq find one srh iid to batch backup[Sid=0x%08x %08x %08x %08x, IID=0x%x, IIDGIndex=0x%x, IIDGFlag=%u].",
            sid.words[0], sid.words[1], sid.words[2], sid.words[3], record->IID, record->IIDG, record->Flag);
        // The trace above comes before this check, so a record that does not fit is traced again
        // when the next message starts with it.
        if (out.Room() < kUpdateTlv) return record;
        TNQ_EncodeHaiUpdSrhIidInfo(*record, out, ctx);
        record = ctx.tunnels.sids.Next(*record);
    }
    return nullptr;
}

// Only writes the log. The caller turns the fault into its result.
void ReportSidStackFault(StackFault fault, TNQ_LOCAL_S& ctx) {
    switch (fault) {
        case StackFault::None: return;
        case StackFault::BadLength:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "check tlv length failed when decode TLV_TNQHAI_SRH_SIDSTACK_S");
            return;
        case StackFault::BadCount:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "check label count failed when decode TLV_TNQHAI_SRH_SIDSTACK_S");
            return;
        case StackFault::BadSubTlv:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "the tlv type or length is invalid when decode TLV_TNQHAI_SRH_SIDSTACK_S");
            return;
    }
}

// A record deleted since its entry was queued is not sent: the entry of its deletion follows.
const TNQ_SRH_SID_INFO_S* RecordOf(const HaiEntry& entry, bool wholeMessage, TNQ_LOCAL_S& ctx) {
    // The record is looked up when the message is packed, not when the entry was queued, so the
    // standby gets the values held now. The wholeMessage flag merely chooses the trace text.
    const TNQ_SRH_SID_INFO_S* record = ctx.tunnels.sids.Find(SidOf(entry));
    if (record) return record;
    const SidWords sid(SidOf(entry));
    if (wholeMessage) {
        TNQ_INFO(ctx, "Failed to find srh sid info when sending hai update iid info msg: Sid = 0x%08x %08x %08x %08x",
                 sid.words[0], sid.words[1], sid.words[2], sid.words[3]);
    } else {
        TNQ_INFO(ctx,
                 "Failed to find srh sid info when sending hai update iid info msg tlv: Sid = 0x%08x %08x %08x %08x",
                 sid.words[0], sid.words[1], sid.words[2], sid.words[3]);
    }
    return nullptr;
}

}  // namespace

// ---- The SID stack of an LSP ----

void TNQ_EncodeHaiSrhSidStackTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // An LSP without a SID stack adds nothing to its LSP info, not even an empty TLV.
    if (!lsp.Ipv6SIDLsp) return;
    const TNQ_SRH_SID_STACK_S& stack = *lsp.Ipv6SIDLsp;
    // This object must live until the function returns, on the early returns as well: the head and
    // the SIDs added meanwhile belong inside the TLV it opened.
    const auto tlv = out.Open(TLV_TNQHAI_SRH_SIDSTACK_S);
    out.Add(tnqhai::SidStackHead{.SidNum = stack.SIDNum, .stackIndex = stack.SIDStackIndex});
    // The head with its count of zero is already written at this point, so the standby still sees
    // the TLV and reports the empty stack itself.
    if (stack.SIDNum == 0) {
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
        return;
    }
    // The clamp keeps the loop within TNQ_MAX_SIDS. The count in the head is not clamped, so for
    // an oversized stack it is larger than the number of SIDs that follow.
    for (const Srv6Sid& sid : std::span(stack.sids).first(std::min<size_t>(stack.SIDNum, TNQ_MAX_SIDS))) {
        out.AddTlv(TLV_TNQHAI_SRH_SID, tnqhai::StackedSid{.sid = sid.sid, .type = sid.ucSidType});
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode TNQI Backup Srh Sid: SidType=%u, SidValue=%s", sid.ucSidType,
                  Ipv6Text(sid.sid).c_str());
    }
    if (stack.SIDNum > TNQ_MAX_SIDS) {
        // Only a corrupt store has such a stack; its count makes the standby refuse it.
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
        TNQ_ERROR(ctx, "Encode TNQI Backup Srh SidStack error info: LspXcIndex=%u, usLspType=%u, SidNum=%u, Nhlfeid=%u",
                  lsp.LspXcIndex, lsp.LspType, stack.SIDNum, stack.SIDStackIndex);
        return;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Backup Srh Sid Stack info: LspXcIndex=%u, usLspType=%u, SidNum=%u, Nhlfeid=%u",
              lsp.LspXcIndex, lsp.LspType, stack.SIDNum, stack.SIDStackIndex);
}

Result TNQ_SlaveDecSubTlvSrhSid(const Tlv& tlv, TNQ_SID_STACK_S& stack, size_t index, TNQ_LOCAL_S& ctx) {
    // The index is the position that the walk over the sub-TLVs hands in. It is checked here again
    // because it is used directly to write into the array.
    if (!TNQ_EXPECT(index < TNQ_MAX_SIDS)) return TNQ_ERR;
    const auto value = tlv.As<tnqhai::StackedSid>();
    stack.sids[index] = {value.sid, value.type};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ dec srh sid. [SidType = %u, SidValue = %s]", value.type,
              Ipv6Text(value.sid).c_str());
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvSrhSidStack(const Tlv& tlv, TNQ_SID_STACK_S& stack, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqhai::SidStackHead>();
    // Checked before the count is stored or any SID is decoded, so a refused TLV leaves the stack
    // as the caller passed it.
    if (head.SidNum > TNQ_MAX_SIDS) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "label count exceeds maxium value when decode TLV_TNQHAI_SRH_SIDSTACK_S");
        return TNQ_ERR;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ dec srh sid stack info. [SIDStackIndex = %u, SIDNum = %u]",
              Raw(head.stackIndex), head.SidNum);
    stack.ucSidNum = head.SidNum;
    stack.stackIndex = head.stackIndex;
    // An empty stack is reported but not refused here; the walk below decides the result.
    if (stack.ucSidNum == 0) TNQ_REPORT_FAULT("TNQ-Assert(SID stack of no SID).");
    // The result of a single SID is dropped, so only a fault found by the walk itself makes the
    // decoding fail.
    const auto store = [&](const Tlv& sub, size_t index) { TNQ_SlaveDecSubTlvSrhSid(sub, stack, index, ctx); };
    const auto unknown = [&](uint16_t type) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "Get unknown TLV type[%d] when decode TLV_TNQHAI_SRH_SIDSTACK_S", type);
    };
    // The sub-TLVs begin right behind the head, hence the offset. The count from the head is
    // handed over as the number of SIDs to expect.
    const StackFault fault = TNQ_WalkStackTlv(tlv, sizeof(head), stack.ucSidNum, TLV_TNQHAI_SRH_SID, store, unknown);
    ReportSidStackFault(fault, ctx);
    // After a fault the stack may already hold the count, the index and some of the SIDs, so a
    // caller must not use it unless the result is TNQ_OK.
    return fault == StackFault::None ? TNQ_OK : TNQ_ERR;
}

// ---- SID records ----

void TNQ_EncodeHaiUpdSrhIidInfo(const SidRoute& record, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Writes without checking the room itself: each of the callers here makes sure beforehand that
    // kUpdateTlv bytes are left.
    out.AddTlv(TLV_TNQHAI_SRH_IID_INFO, tnqhai::SrhIid{.Sid = record.Sid,
                                                       .IID = record.IID,
                                                       .IIDG = record.IIDG,
                                                       .Flag = record.Flag,
                                                       .SubState = record.SubState,
                                                       .MaskLen = record.MaskLen,
                                                       .OutIfIndex = record.OutIfIndex});
    const SidWords sid(record.Sid);
    TNQ_INFO(ctx,
             "Encode TNQI Real Backup Update Srh iid info tlv: TlvType = %u, TlvLen = %u, Sid = 0x%08x %08x %08x %08x",
             TLV_TNQHAI_SRH_IID_INFO, static_cast<unsigned>(sizeof(tnqhai::SrhIid)), sid.words[0], sid.words[1],
             sid.words[2], sid.words[3]);
}

void TNQ_EncodeHaiDelSrhIidInfo(const Ipv6Addr& sid, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The SID alone identifies the record to delete, so no other field travels. The caller checks
    // for kDeleteTlv bytes first.
    out.AddTlv(TLV_TNQHAI_DEL_SRH_IID_INFO, tnqhai::Ipv6Bytes{sid});
    const SidWords words(sid);
    TNQ_INFO(ctx,
             "Encode TNQI Real Backup Delete Srh iid info tlv: TlvType = %u, TlvLen = %u, Sid = 0x%08x %08x %08x %08x",
             TLV_TNQHAI_DEL_SRH_IID_INFO, static_cast<unsigned>(sizeof(tnqhai::Ipv6Bytes)), words.words[0],
             words.words[1], words.words[2], words.words[3]);
}

Result TNQ_SlaveDecTlvBackupUpdSrhIidInfo(const Tlv& tlv, SidRoute& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ slave dec update srh iid info. TlvLen = %u", static_cast<unsigned>(tlv.value.size()));
    const auto value = tlv.As<tnqhai::SrhIid>();
    record.Sid = value.Sid;
    record.IID = value.IID;
    record.IIDG = value.IIDG;
    record.Flag = value.Flag;
    // The TLV does carry the master's SubState, but it is deliberately not taken over. Every other
    // field is copied as sent.
    record.SubState = 0;
    record.MaskLen = value.MaskLen;
    record.OutIfIndex = value.OutIfIndex;
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBackupDelSrhIidInfo(const Tlv& tlv, SidRoute& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave decode delete srh iid info. TlvLen = %u", static_cast<unsigned>(tlv.value.size()));
    // Only the key is filled in; the other fields of the record keep what the caller put there and
    // mean nothing for a deletion.
    record.Sid = tlv.As<tnqhai::Ipv6Bytes>();
    return TNQ_OK;
}

Result TNQ_PackMsgRbUpdSrhIidInfo(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SRH_SID_INFO_S* record = RecordOf(entry, true, ctx);
    // A vanished record is told apart from a full buffer: TNQ_ERR_CANNOT_PACK here,
    // TNQ_ERR_NO_ROOM below.
    if (!record) return TNQ_ERR_CANNOT_PACK;
    // Checked before the message object is made, so that a refusal leaves the buffer without a
    // half-written message.
    if (out.Room() < kHeader + kUpdateTlv) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb update srh iid msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kHeader + kUpdateTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    // Has to be made before the TLV is encoded and to live until the return, since it frames what
    // is written in between.
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdSrhIidInfo(*record, out, ctx);
    return TNQ_OK;
}

// Adds the record to a message that is already open, so it makes no HaiMessage and ignores the
// pack parameters. With room for kUpdateTlv bytes but not for a header as well, this form still
// fits where the whole message does not.
Result TNQ_PackTlvRbUpdSrhIidInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SRH_SID_INFO_S* record = RecordOf(entry, false, ctx);
    if (!record) return TNQ_ERR_CANNOT_PACK;
    if (out.Room() < kUpdateTlv) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb update srh iid msg tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kUpdateTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiUpdSrhIidInfo(*record, out, ctx);
    return TNQ_OK;
}

// Unlike the update, this looks up no record: the record may be gone by now, and the SID kept in
// the entry is all that is sent.
Result TNQ_PackMsgRbDelSrhIidInfo(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kHeader + kDeleteTlv) {
        TNQ_HAI_ERROR(ctx, ErrorType::Encode,
                      "The buffer is not enough to pack the rb del srh iid msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                      static_cast<unsigned>(kHeader + kDeleteTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiDelSrhIidInfo(SidOf(entry), out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvRbDelSrhIidInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The header is left out of the sum because the TLV joins a message already begun.
    if (out.Room() < kDeleteTlv) {
        TNQ_HAI_ERROR(
            ctx, ErrorType::Encode,
            "The buffer is not enough to pack the rb del srh iid msg tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kDeleteTlv), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiDelSrhIidInfo(SidOf(entry), out, ctx);
    return TNQ_OK;
}

// One call fills one message. The batch entry carries the position from call to call: it stays in
// this stage while records are left, and otherwise moves on to the associated groups.
void TNQ_PackTnqHaiMsgBBUpdSrhIidInfo(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup srh iid data!");
    if (const TNQ_SRH_SID_INFO_S* next = TNQ_PackTnqHaiBBMsgSrhIidInfo(out, batch.srhSid, ctx)) {
        // Holds the first SID not yet sent, not the last one sent, so the next message starts
        // exactly there without repeating or skipping a record.
        batch.srhSid = next->Sid;
        return;
    }
    TNQ_INFO(ctx, "Finish batch backup srh iid data!");
    batch.srhSid = {};
    // The stage and its starting key change together, because the next call reads both. If there
    // are no associated groups, the key is left empty.
    batch.stage = BatchStage::AssociatedGroups;
    const AssociTunnelGroupCb* first = ctx.tunnels.associatedMembers.First();
    batch.associatedGroup = first ? first->key : TNQ_ASSOCI_TNL_GRP_KEY_S{};
}
