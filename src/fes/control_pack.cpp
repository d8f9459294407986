// The packers of control requests and of answers. Each message has a fixed size, but for the answer to an
// overrun notice, which is the agent's own message sent back.
#include "fes/pack_steps.h"

namespace {

constexpr size_t kHeaderOnly = sizeof(FESI_MSG_HEADER_S);

bool Fits(const TNQ_FESI_PACK_INFO_S& pack, size_t size, const char* what, uint32_t& shortages, TNQ_LOCAL_S& ctx) {
    if (TNQ_FesiMsgFits(pack, size, what, ctx)) return true;
    ++shortages;
    return false;
}

Result PackTableState(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, const char* what, TlvWriter& out,
                      TNQ_LOCAL_S& ctx) {
    if (!Fits(pack, fesi::kControlMsgSize<fesi::TableId>, what, ctx.fes.uiFesTblStateBufShortNum, ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiSubsTableState(pack, tableId, out, ctx);
    return TNQ_OK;
}

Result PackBareAnswer(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, const char* what,
                      uint32_t& shortages, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!Fits(pack, kHeaderOnly, what, shortages, ctx)) return TNQ_ERR_NO_ROOM;
    FesiMessage message(pack, entry.request.usTableId, FesiMessage::kAnswer, out);
    return TNQ_OK;
}

}  // namespace

// ---- Requests ----

// An empty download, whose number shows the agent whether it has missed the last real one.
Result TNQ_PackFesiMsgNull(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry&, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    if (!TNQ_FesiMsgFits(pack, kHeaderOnly, "fesi null msg ", ctx)) return TNQ_ERR_NO_ROOM;
    FesiMessage message(pack, FESI_TABLE_P2P, FesiMessage::kRequest, out);
    message.header.ucMsgType = MSG_FESI_UPDATE_TABLE;
    return TNQ_OK;
}

Result TNQ_PackFesiMsgTableState(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    return PackTableState(pack, entry.usTableId, "table state msg ", out, ctx);
}

Result TNQ_PackFesiMsgBatchTableState(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    if (!Fits(pack, fesi::kControlMsgSize<fesi::BatchTableState>, "batch update table state msg",
              ctx.fes.uiFesBatchTblStateBufShortNum, ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiBatchTableState(pack, entry.usTableId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgSmoothTable(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    if (!Fits(pack, fesi::kControlMsgSize<fesi::SmoothTable>, "smooth table msg", ctx.fes.uiFesSmoothTblBufShortNum,
              ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    return TNQ_EncodeMsgFesiSmoothTable(pack, entry.usTableId, out, ctx);
}

Result TNQ_PackFesiMsgVerificationDataStop(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry,
                                           TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!Fits(pack, kHeaderOnly, "smooth table msg ", ctx.fes.uiFesSmoothTblBufShortNum, ctx)) return TNQ_ERR_NO_ROOM;
    FesiMessage message(pack, entry.usTableId, FesiMessage::kRequest, out);
    message.header.uiTransNum = 0;
    return TNQ_OK;
}

Result TNQ_PackFesiMsgFastDel(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry&, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    if (!Fits(pack, fesi::kControlMsgSize<fesi::QuickDelete>, "fast del msg", ctx.fes.uiFesTblStateBufShortNum, ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiFastDel(pack, out);
    return TNQ_OK;
}

// ---- Answers ----

Result TNQ_PackFesiMsgSubsTableState(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    return PackTableState(pack, entry.request.usTableId, "table state msg", out, ctx);
}

Result TNQ_PackFesiMsgSubsTable(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    const bool all = entry.request.usTableId == FESI_TABLE_ALL;
    const size_t size = all ? fesi::kControlMsgSize<fesi::Sequence> : fesi::kControlMsgSize<fesi::Subscription>;
    if (!Fits(pack, size, "Subs table msg", ctx.fes.uiFesSubsTblBufShortNum, ctx)) return TNQ_ERR_NO_ROOM;
    (all ? TNQ_EncodeMsgFesiSubsTableAll : TNQ_EncodeMsgFesiSubsTable)(pack, entry.request, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgNotify(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (!TNQ_FesiMsgFits(pack, fesi::kControlMsgSize<fesi::Sequence>, "notify msg", ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeMsgFesiNotify(pack, entry.request.usMsgType, entry.request.usTableId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgServiceState(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    if (!TNQ_FesiMsgFits(pack, fesi::kControlMsgSize<fesi::Service>, "notify msg", ctx)) return TNQ_ERR_NO_ROOM;
    FesiMessage message(pack, entry.request.usTableId, FesiMessage::kAnswer, out);
    TNQ_EncodeTlvFesiServStateNotify(entry.request.uiReturnCode, out);
    return TNQ_OK;
}

Result TNQ_PackFesiResOverrunNotifyAck(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    const Bytes notice = entry.request.pucPayload;
    if (notice.empty()) return TNQ_OK;
    if (!Fits(pack, notice.size(), "fast del end ack", ctx.fes.uiFesTblStateBufShortNum, ctx)) return TNQ_ERR_NO_ROOM;

    auto header = Load<FESI_MSG_HEADER_S>(notice);
    header.ucFlag |= TNQ_MSG_FLAG_ANSWER;
    out.Add(header);
    out.AddBytes(Slice(notice, sizeof(header)));
    return TNQ_OK;
}

Result TNQ_PackFesiMsgVerificationStopReqAck(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry,
                                             TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackBareAnswer(pack, entry, "Subs table msg ", ctx.fes.uiFesSubsTblBufShortNum, out, ctx);
}

Result TNQ_PackFesiMsgFastDelEndAck(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    return PackBareAnswer(pack, entry, "fast del end ack", ctx.fes.uiFesTblStateBufShortNum, out, ctx);
}

Result TNQ_PackFesiMsgBlackoutPeriod(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    if (!TNQ_FesiMsgFits(pack, kHeaderOnly, "notify msg", ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_INFO(ctx, "encode blackout period msg ack for fes.");
    TNQ_EncodeMsgFesiBlackoutPeriod(pack, entry.request.usTableId, out);
    return TNQ_OK;
}
