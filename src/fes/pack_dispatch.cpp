// The pack callbacks of the FESI channel, and the table that leads from an operation word to its packers.
#include "fes/feature_download.h"
#include "fes/pack_steps.h"
#include "ha/active_smoothing.h"
#include "tnq/text.h"
#include "zok/dru.h"

namespace {

using AnyPacker = FesiPacker<TNQ_FESI_USER_DATA_S>;

// Declared for decltype alone and never called, so it needs no body. It deduces the entry type
// from a packer's signature and keeps its const: TNQ_PackFesiMsgNhlfe gives const FesiNhlfeEntry,
// while TNQ_PackFesiMsgSmoothData gives a type it may change.
template <class Entry>
Entry EntryTypeOf(FesiPacker<Entry>*);

// Hands the entry to a packer as the type that it takes.
template <auto Packer>
Result Typed(const TNQ_FESI_PACK_INFO_S& pack, TNQ_FESI_USER_DATA_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    using Entry = decltype(EntryTypeOf(Packer));
    // This test is what permits the downcast below. The table is chosen by the operation word and
    // the entry comes separately, so a mismatch is possible; it is refused before the packer sees
    // the entry.
    if (!TNQ_EXPECT(entry.uiKind == Entry::kKind)) return TNQ_ERR_CANNOT_PACK;
    return Packer(pack, static_cast<Entry&>(entry), out, ctx);
}

// Both fallbacks end here, for messages and for joined TLVs, and nothing is written.
Result RefuseUnknownType(const TNQ_FESI_PACK_INFO_S& pack, TNQ_LOCAL_S& ctx) {
    TNQ_FESI_ERROR(ctx, ErrorType::Encode, "Unknow [msg_type = 0x%x]", pack.usMsgType);
    return TNQ_ERR_CANNOT_PACK;
}

// For the types that have no row below.
Result TNQ_MmgrFesiPackMsg_Ext(const TNQ_FESI_PACK_INFO_S& pack, TNQ_FESI_USER_DATA_S& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // Reached through the default member of Packers. FESI_OBJ_BINDING_SID has no row in kPackers
    // at all: its message packer is found here and its TLV packer in the table that follows.
    switch (pack.usMsgType) {
        case MSG_FESI_BLACKOUT_PERIOD: return Typed<TNQ_PackFesiMsgBlackoutPeriod>(pack, entry, out, ctx);
        case FESI_OBJ_BINDING_SID: return Typed<TNQ_PackFesiMsgBindingSid>(pack, entry, out, ctx);
        default: return RefuseUnknownType(pack, ctx);
    }
}

// FESI_OBJ_SRTP_REMOTE_LABEL is here because its row in kPackers names a message packer only.
constexpr std::pair<uint16_t, AnyPacker*> g_astTnqMmgrFesPackTlvMapTbl[] = {
    {FESI_OBJ_SRTP_REMOTE_LABEL, Typed<TNQ_PackFesiTlvSrTpRemoteLabel>},
    {FESI_OBJ_BINDING_SID, Typed<TNQ_PackFesiTlvBindingSid>},
};

// For the kinds whose row below names no TLV packer.
Result TNQ_MmgrFesiPackTlvDef(const TNQ_FESI_PACK_INFO_S& pack, TNQ_FESI_USER_DATA_S& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    for (const auto& [kind, packer] : g_astTnqMmgrFesPackTlvMapTbl) {
        if (kind != pack.usMsgType) continue;
        TNQ_INFO(ctx, "Encode key type = 0x%x", kind);
        return packer(pack, entry, out, ctx);
    }
    return RefuseUnknownType(pack, ctx);
}

// The defaults do the work of null checks. A row that gives two values falls back for its TLVs,
// and a slot without a row falls back for both forms, so RunPacker can call either pointer without
// testing it.
struct Packers {
    uint16_t type;  // a message type or an object kind
    AnyPacker* message = TNQ_MmgrFesiPackMsg_Ext;
    AnyPacker* tlv = TNQ_MmgrFesiPackTlvDef;
};

// The order of the rows is free, since they are copied into an array indexed by type. If a type
// had two rows, the later one would win. A control message that names no TLV packer is refused
// when it is asked for as a TLV.
constexpr Packers kPackers[] = {
    {MSG_FESI_SUBSCRIBE_TABLE_STATE, Typed<TNQ_PackFesiMsgSubsTableState>},
    {MSG_FESI_SUBSCRIBE_TABLE, Typed<TNQ_PackFesiMsgSubsTable>},
    {MSG_FESI_UNSUBSCRIBE_TABLE, Typed<TNQ_PackFesiMsgSubsTable>},
    {MSG_FESI_BATCH_UPDATE_TABLE_STATE, Typed<TNQ_PackFesiMsgBatchTableState>},
    {MSG_FESI_BATCH_UPDATE_TABLE, Typed<TNQ_PackFesiMsgSmoothData>},
    {MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN, Typed<TNQ_PackFesiMsgTableState>},
    {MSG_FESI_BATCH_UPDATE_TABLE_STATE_END, Typed<TNQ_PackFesiMsgTableState>},
    {MSG_FESI_VERIFICATION_REQUEST, Typed<TNQ_PackFesiMsgSubsTable>},
    {MSG_FESI_SMOOTH_REQUEST, Typed<TNQ_PackFesiMsgSubsTable>},
    {MSG_FESI_BATCH_UPDATE_BEGIN, Typed<TNQ_PackFesiMsgSmoothTable>},
    {MSG_FESI_BATCH_UPDATE_END, Typed<TNQ_PackFesiMsgSmoothTable>},
    {MSG_FESI_NOTIFY_SEQUENCE_ERROR, Typed<TNQ_PackFesiMsgNotify>},
    {MSG_FESI_SERVICE_STATE_NOTIFY_ERROR, Typed<TNQ_PackFesiMsgServiceState>},
    {MSG_FESI_RES_OVERRUN_NOTIFY, Typed<TNQ_PackFesiResOverrunNotifyAck>},
    {MSG_FESI_VERIFICATION_STOP_REQUEST, Typed<TNQ_PackFesiMsgVerificationStopReqAck>},
    {MSG_FESI_VERIFICATION_DATA_STOP, Typed<TNQ_PackFesiMsgVerificationDataStop>},
    {MSG_FESI_TABLE_QUICK_DEL, Typed<TNQ_PackFesiMsgFastDel>},
    {MSG_FESI_QUICK_DEL_END, Typed<TNQ_PackFesiMsgFastDelEndAck>},
    {FESI_OBJ_KEEPALIVE, Typed<TNQ_PackFesiMsgNull>},

    {FESI_OBJ_ILM, Typed<TNQ_PackFesiMsgIlm>, Typed<TNQ_PackFesiTlvIlm>},
    {FESI_OBJ_NHLFE, Typed<TNQ_PackFesiMsgNhlfe>, Typed<TNQ_PackFesiTlvNhlfe>},
    {FESI_OBJ_TUNNEL, Typed<TNQ_PackFesiMsgTnnl>, Typed<TNQ_PackFesiTlvTnnl>},
    {FESI_OBJ_TUNNEL_GROUP, Typed<TNQ_PackFesiMsgTnlGrp>, Typed<TNQ_PackFesiTlvTnlGrp>},
    {FESI_OBJ_RING, Typed<TNQ_PackFesiMsgRing>, Typed<TNQ_PackFesiTlvRing>},
    {FESI_OBJ_RING_LSP, Typed<TNQ_PackFesiMsgRingLSP>, Typed<TNQ_PackFesiTlvRingLSP>},
    {FESI_OBJ_RING_VIRTUAL_NODE, Typed<TNQ_PackFesiMsgRingVirtualNode>, Typed<TNQ_PackFesiTlvRingVirtualNode>},
    {FESI_OBJ_RING_NEXT_NODE, Typed<TNQ_PackFesiMsgRingNextNode>, Typed<TNQ_PackFesiTlvRingNextNode>},
    {FESI_OBJ_STATIC_LSP, Typed<TNQ_PackFesiMsgStaticLsp>, Typed<TNQ_PackFesiTlvStaticLsp>},
    {FESI_OBJ_XC_ATTR, Typed<TNQ_PackFesiMsgXcAttr>, Typed<TNQ_PackFesiTlvXcAttr>},
    {FESI_OBJ_REVERSE_LSP, Typed<TNQ_PackFesiMsgReverseLsp>, Typed<TNQ_PackFesiTlvReverseLsp>},
    {FESI_OBJ_GMPLS_UNI, Typed<TNQ_PackFesiMsgGmplsUni>, Typed<TNQ_PackFesiTlvGmplsUni>},
    {FESI_OBJ_SRTE_LABEL_STACK, Typed<TNQ_PackFesiMsgSrTeLabelStack>, Typed<TNQ_PackFesiTlvSrTeLabelStack>},
    {FESI_OBJ_SRTE_ILM, Typed<TNQ_PackFesiMsgSrTeIlm>, Typed<TNQ_PackFesiTlvSrTeIlm>},
    {FESI_OBJ_SRH_IID, Typed<TNQ_PackFesiMsgSrhIid>, Typed<TNQ_PackFesiTlvSrhIid>},
    {FESI_OBJ_SRH_SID_STACK, Typed<TNQ_PackFesiMsgSrhSidStack>, Typed<TNQ_PackFesiTlvSrhSidStack>},
    {FESI_OBJ_ASSOCI_TNL_GRP, Typed<TNQ_PackFesiMsgAssociTnlGrp>, Typed<TNQ_PackFesiTlvAssociTnlGrp>},
    {FESI_OBJ_SRTP_REMOTE_LABEL, Typed<TNQ_PackFesiMsgSrTpRemoteLabel>},
};

// Built at compile time, so that choosing a packer costs one index. FESI_OBJ_BINDING_SID is the
// highest type that fits; a row with a higher one would index past the array, which a constant
// expression does not allow, and the build would stop.
constexpr auto kPackersByType = [] {
    std::array<Packers, FESI_OBJ_BINDING_SID + 1> byType{};
    for (const Packers& row : kPackers) byType[row.type] = row;
    return byType;
}();

// The room is read once, before the packer runs. The packers' size checks compare with this figure
// and not with what is left as they write.
TNQ_FESI_PACK_INFO_S PackInfo(Channel channel, uint32_t oper, uint32_t number, const TlvWriter& out) {
    return {channel, OperMsgType(oper), OperTlvType(oper), static_cast<uint16_t>(out.Room()), IsAnswerOper(oper),
            number};
}

// An object's entry is looked up again, packed and let go on its own, however few bytes it adds: a run of small
// objects would fill a slice's bytes only after milliseconds. So the slice counts each as walked objects, as
// many as a walk passes over for what one costs.
constexpr uint32_t kWalkedObjectsPerPackedObject = 2;

// The member pointer selects the column, message or tlv, so both callbacks share the lookup, the
// overrun check and the counting.
Result RunPacker(AnyPacker* Packers::*form, const TNQ_FESI_PACK_INFO_S& pack, TNQ_FESI_USER_DATA_S& entry,
                 TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // A type beyond the array is given a default row, the same as an empty slot, and so ends in
    // the fallbacks instead of reading out of bounds.
    const Packers row = pack.usMsgType < kPackersByType.size() ? kPackersByType[pack.usMsgType] : Packers{};
    const Result result = (row.*form)(pack, entry, out, ctx);
    // Packers are expected to check their room before writing, so an overrun means that a packer's
    // size is wrong. It is reported, but the result goes back unchanged.
    if (out.Overflowed()) TNQ_REPORT_FAULT("the packer of type %u overran its room", pack.usMsgType);
    // Counted whatever the result, as a dropped object has cost its lookup too. A run of 100
    // objects counts as 200 walked ones; control messages count nothing.
    if (fesi::IsObject(pack.usMsgType)) QWIXT_CountWalkedObjects(pack.channel, kWalkedObjectsPerPackedObject);
    return result;
}

// These messages are logged at error level even when packing succeeded; the result is part of the
// text.
void LogRareMessage(uint16_t msgType, Result result, TNQ_LOCAL_S& ctx) {
    switch (msgType) {
        case MSG_FESI_RES_OVERRUN_NOTIFY: return TNQ_ERROR(ctx, "[fes res overrun notify ack, Ret=%u.", result);
        case MSG_FESI_TABLE_QUICK_DEL:
            return TNQ_ERROR(ctx, "[FesFastDel]Begin to send fes quick del message, Ret=%u.", result);
        case MSG_FESI_QUICK_DEL_END:
            return TNQ_ERROR(ctx, "[FesFastDel]Begin to send fes quick del end ack, Ret=%u.", result);
        default: return;
    }
}

// Both bufLen and packBufLen show the writer's capacity, to be compared with encodeLen, the length
// it reports.
void RecordOverrun(uint32_t oper, uint16_t tableId, const TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    const auto room = static_cast<uint32_t>(out.Capacity());
    FixedText<128> text;
    text.Append("[bufLen=%u,packBufLen=%u,encodeLen=%u,oper=0x%x,classid=%u]", room, room,
                static_cast<uint32_t>(out.Length()), oper, tableId);
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", "NONE", "NONE", "TNQ", ctx.self.TnqCid, "FES",
                0, text.c_str());
}

}  // namespace

Result TNQ_MmgrFesiPackMsg(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    // The number reaches the packers through pack; for joined TLVs it is 0.
    const TNQ_FESI_PACK_INFO_S pack = PackInfo(channel, oper, number, out);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack msg to fes. [msg_type = 0x%x]", pack.usMsgType);
    const Result result = RunPacker(&Packers::message, pack, entry, out, ctx);
    LogRareMessage(pack.usMsgType, result, ctx);
    TNQ_INFO(ctx, "TNQ pack fesi msg result, [uiRet = %d], [pusEncBufLen = 0x%x]", result,
             static_cast<uint32_t>(out.Length()));
    return result;
}

// The message so far has no parameter name because it is not used: a TLV packer sees only its own
// writer.
Result TNQ_MmgrFesiPackTlv(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, Buffer, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    const Result result = RunPacker(&Packers::tlv, PackInfo(channel, oper, 0, out), entry, out, ctx);
    // RunPacker has already reported the fault. This adds a diagnostic record with the operation
    // word and the table id, which the fault report lacks.
    if (out.Overflowed()) RecordOverrun(oper, entry.usTableId, out, ctx);
    TNQ_INFO(ctx, "TNQ pack fesi tlv %s, [uiRet = %d].", result == TNQ_OK ? "success" : "failed", result);
    return result;
}
