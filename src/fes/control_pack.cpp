// The packers of control requests and of answers. Each message has a fixed size, but for the answer to an
// overrun notice, which is the agent's own message sent back.
#include "fes/pack_steps.h"

namespace {

constexpr size_t kHeaderOnly = sizeof(FESI_MSG_HEADER_S);

Result CountShortage(uint32_t& shortages) {
    ++shortages;
    return TNQ_ERR_NO_ROOM;
}

}  // namespace

// ---- Requests ----

// An empty download, whose number shows the agent whether it has missed the last real one.
Result TNQ_PackFesiMsgNull(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry&, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kHeaderOnly,
                       "The buffer is not enough to pack fesi null msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    FesiMessage message(pack, FESI_TABLE_P2P, FesiMessage::kRequest, out);
    message.header.ucMsgType = MSG_FESI_UPDATE_TABLE;
    return TNQ_OK;
}

Result TNQ_PackFesiMsgTableState(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kControlMsgSize<fesi::TableId>,
                       "The buffer is not enough to pack table state msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesTblStateBufShortNum);
    }
    TNQ_EncodeMsgFesiSubsTableState(pack, entry.usTableId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgBatchTableState(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(
            pack, fesi::kControlMsgSize<fesi::BatchTableState>,
            "The buffer is not enough to pack batch update table state msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
            ctx)) {
        return CountShortage(ctx.fes.uiFesBatchTblStateBufShortNum);
    }
    TNQ_EncodeMsgFesiBatchTableState(pack, entry.usTableId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgSmoothTable(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kControlMsgSize<fesi::SmoothTable>,
                       "The buffer is not enough to pack smooth table msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesSmoothTblBufShortNum);
    }
    return TNQ_EncodeMsgFesiSmoothTable(pack, entry.usTableId, out, ctx);
}

Result TNQ_PackFesiMsgVerificationDataStop(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry& entry,
                                           TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kHeaderOnly,
                       "The buffer is not enough to pack smooth table msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesSmoothTblBufShortNum);
    }
    FesiMessage message(pack, entry.usTableId, FesiMessage::kRequest, out);
    message.header.uiTransNum = 0;
    return TNQ_OK;
}

Result TNQ_PackFesiMsgFastDel(const TNQ_FESI_PACK_INFO_S& pack, const FesiControlEntry&, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kControlMsgSize<fesi::QuickDelete>,
                       "The buffer is not enough to pack fast del msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return CountShortage(ctx.fes.uiFesTblStateBufShortNum);
    }
    TNQ_EncodeMsgFesiFastDel(pack, out);
    return TNQ_OK;
}

// ---- Answers ----

Result TNQ_PackFesiMsgSubsTableState(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kControlMsgSize<fesi::TableId>,
                       "The buffer is not enough to pack table state msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesTblStateBufShortNum);
    }
    TNQ_EncodeMsgFesiSubsTableState(pack, entry.request.usTableId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgSubsTable(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    const bool all = entry.request.usTableId == FESI_TABLE_ALL;
    const size_t size = all ? fesi::kControlMsgSize<fesi::Sequence> : fesi::kControlMsgSize<fesi::Subscription>;
    if (!TNQ_FESI_FITS(pack, size,
                       "The buffer is not enough to pack Subs table msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return CountShortage(ctx.fes.uiFesSubsTblBufShortNum);
    }
    (all ? TNQ_EncodeMsgFesiSubsTableAll : TNQ_EncodeMsgFesiSubsTable)(pack, entry.request, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgNotify(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kControlMsgSize<fesi::Sequence>,
                       "The buffer is not enough to pack notify msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiNotify(pack, entry.request.usMsgType, entry.request.usTableId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgServiceState(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kControlMsgSize<fesi::Service>,
                       "The buffer is not enough to pack notify msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    FesiMessage message(pack, entry.request.usTableId, FesiMessage::kAnswer, out);
    TNQ_EncodeTlvFesiServStateNotify(entry.request.uiReturnCode, out);
    return TNQ_OK;
}

Result TNQ_PackFesiResOverrunNotifyAck(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    const Bytes notice = entry.request.pucPayload;
    if (notice.empty()) return TNQ_OK;
    if (!TNQ_FESI_FITS(pack, notice.size(),
                       "The buffer is not enough to pack fast del end ack[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesTblStateBufShortNum);
    }

    auto header = Load<FESI_MSG_HEADER_S>(notice);
    header.ucFlag |= TNQ_MSG_FLAG_ANSWER;
    out.Add(header);
    out.AddBytes(Slice(notice, sizeof(header)));
    return TNQ_OK;
}

Result TNQ_PackFesiMsgVerificationStopReqAck(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry,
                                             TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kHeaderOnly,
                       "The buffer is not enough to pack Subs table msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesSubsTblBufShortNum);
    }
    FesiMessage message(pack, entry.request.usTableId, FesiMessage::kAnswer, out);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgFastDelEndAck(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kHeaderOnly,
                       "The buffer is not enough to pack fast del end ack[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return CountShortage(ctx.fes.uiFesTblStateBufShortNum);
    }
    FesiMessage message(pack, entry.request.usTableId, FesiMessage::kAnswer, out);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgBlackoutPeriod(const TNQ_FESI_PACK_INFO_S& pack, const FesiAnswerEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kHeaderOnly,
                       "The buffer is not enough to pack notify msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_INFO(ctx, "encode blackout period msg ack for fes.");
    TNQ_EncodeMsgFesiBlackoutPeriod(pack, entry.request.usTableId, out);
    return TNQ_OK;
}
