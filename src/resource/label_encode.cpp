// What goes into the messages to the label agent; the platform's library lays out their bytes. Whatever
// concerns the dynamic pool, and all of a smoothing, carries the allocation flag as an extended head.
#include "resource/label_codec.h"

using namespace zobani;

namespace {

// The smoothing's number or the verification's location, and the allocation flag.
constexpr uint16_t kPassExtHeads = 2;

Result BuildHead(const TNQ_PACK_MSG_PARA_S& pack, LabelPool pool, uint16_t extHeadCount, ZOBAN_MSG_S message) {
    const auto type = static_cast<ZOBANI_MSG_TYPE_E>(pack.usMsgType);
    return ZOBAN_BuildZobanMsgHead({type, pack.ucRspFlag, extHeadCount, pack.uiMsgSn, Raw(pool)}, message);
}

Result AddAllocFlag(ZOBAN_MSG_S message) {
    return ZOBAN_BuildExtMsgHead(ZOBAN_EXT_ALLOC_FLAG, BytesOf(be32(kAllocFlag)), message);
}

Result AddSmoothNumber(LabelPool pool, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const be32 number = ctx.labelAgent.SmoothNumberOf(pool)++;
    return ZOBAN_BuildExtMsgHead(ZOBAN_EXT_SMOOTH_NUMBER, BytesOf(number), message);
}

Result ReportHeadFailure(Result result, TNQ_LOCAL_S& ctx) {
    TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Encode zoban msg header failed, [uiRet = 0x%x]", result);
    return result;
}

// A burst fills message after message. That is no error worth keeping: the entry opens the next one.
bool IsKeptFailure(Result result, ZOBAN_MSG_S message) {
    return result != ZOBAN_OK && (result != ZOBAN_NO_ROOM || message.begun.empty());
}

Result TNQ_EncodeTlvZobaniReqLabel(const ZobaniLabelEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const AnyLabelUserData userData{entry.segmentIndex, Raw(entry.use)};
    const Result result = ZOBAN_BuildResRequestMsgBody(BytesOf(userData), message);
    if (IsKeptFailure(result, message)) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Encode request label tlv failed,[uiRet = 0x%x]", result);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode request label, [uiInLabe = %u][uiInSegIndex = %u]", entry.label,
              entry.segmentIndex);
    return result;
}

Result TNQ_EncodeTlvZobaniReqSpecifyLabel(const ZobaniLabelEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const SpecifiedLabelUserData userData{Raw(entry.use), entry.segmentIndex, entry.label};
    const Result result = ZOBAN_BuildResSpecifyRequestMsgBody(BytesOf(userData), entry.label, message);
    if (IsKeptFailure(result, message)) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Encode request specify label tlv failed,[uiRet = 0x%x]", result);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode request specify label, [uiInLabe = %u][uiInSegIndex = %u]", entry.label,
              entry.segmentIndex);
    return result;
}

Result TNQ_EncodeMsgZobaniReqLabel(const TNQ_PACK_MSG_PARA_S& pack, const ZobaniLabelEntry& entry, ZOBAN_MSG_S message,
                                   TNQ_LOCAL_S& ctx) {
    if (entry.pool == LabelPool::Static) {
        if (Result result = BuildHead(pack, LabelPool::Static, 0, message); result != ZOBAN_OK) {
            TNQ_ERROR(ctx, "Encode zoban msg header failed for specify label, [uiRet = 0x%x]", result);
            return result;
        }
        return TNQ_EncodeTlvZobaniReqSpecifyLabel(entry, message, ctx);
    }

    if (Result result = BuildHead(pack, LabelPool::Dynamic, 1, message); result != ZOBAN_OK) {
        return ReportHeadFailure(result, ctx);
    }
    TNQ_INFO(ctx, "[TNQ_EncodeMsgZobaniReqLabel]Preparing to fill extend msg header,AllocFlag = 0x%x.", kAllocFlag);
    if (Result result = AddAllocFlag(message); result != ZOBAN_OK) {
        TNQ_ERROR(ctx, "[TNQ_EncodeMsgZobaniReqLabel]Build apply extheader Err,[uiRet = %u]", result);
    }
    return TNQ_EncodeTlvZobaniReqLabel(entry, message, ctx);
}

Result TNQ_EncodeMsgZobaniFreeLabel(const TNQ_PACK_MSG_PARA_S& pack, const ZobaniLabelEntry& entry, ZOBAN_MSG_S message,
                                    TNQ_LOCAL_S& ctx) {
    const bool hasAllocFlag = entry.pool != LabelPool::Static;
    if (Result result = BuildHead(pack, entry.pool, hasAllocFlag ? 1 : 0, message); result != ZOBAN_OK) {
        return ReportHeadFailure(result, ctx);
    }
    if (hasAllocFlag) {
        TNQ_INFO(ctx, "[TNQ_EncodeMsgZobaniFreeLabel]Preparing to fill extend msg header, AllocFlag = 0x%x.",
                 kAllocFlag);
        if (Result result = AddAllocFlag(message); result != ZOBAN_OK) {
            TNQ_ERROR(ctx, "[TNQ_EncodeMsgZobaniFreeLabel]Build apply extheader Err,[uiRet = %u]", result);
            return result;
        }
    }
    const Result result = ZOBAN_BuildResFreeMsgBody(entry.label, message);
    if (result != ZOBAN_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Encode free label tlv failed,[uiRet = 0x%x]", result);
    }
    TNQ_INFO(ctx, "Enc free label msg:[label=%d].", entry.label);
    return result;
}

Result TNQ_EncodeTlvZobaniWithdraw(ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const Result result = ZOBAN_BuildResWithdrawACKMsgBody(message);
    if (result != ZOBAN_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Encode withdraw label tlv failed,[uiRet = 0x%x]", result);
    }
    return result;
}

Result EndListHead(ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const Result result = AddAllocFlag(message);
    if (result != ZOBAN_OK) TNQ_ERROR(ctx, "Build apply extheader Err,[uiRet = %u]", result);
    return result;
}

}  // namespace

Result TNQ_PackZobaniMsgLabel(const TNQ_PACK_MSG_PARA_S& pack, const ZobaniLabelEntry& entry, ZOBAN_MSG_S message,
                              TNQ_LOCAL_S& ctx) {
    return pack.usMsgType == ENUM_MSG_ZOBANI_APPLY_RESOURCE ? TNQ_EncodeMsgZobaniReqLabel(pack, entry, message, ctx)
                                                            : TNQ_EncodeMsgZobaniFreeLabel(pack, entry, message, ctx);
}

Result TNQ_PackZobaniTlvReqLabel(const ZobaniLabelEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const Result result = entry.pool == LabelPool::Static ? TNQ_EncodeTlvZobaniReqSpecifyLabel(entry, message, ctx)
                                                          : TNQ_EncodeTlvZobaniReqLabel(entry, message, ctx);
    if (result != ZOBAN_OK) TNQ_ERROR(ctx, "Encode zoban request label tlv failed, [uiRet = 0x%x]", result);
    return result;
}

Result TNQ_PackZobaniTlvFreeLabel(const ZobaniLabelEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const Result result = ZOBAN_BuildResFreeMsgBody(entry.label, message);
    if (result != ZOBAN_OK) TNQ_ERROR(ctx, "Encode zoban free label tlv failed, [uiRet = 0x%x]", result);
    return result;
}

Result TNQ_PackZobaniWithdrawMsg(const TNQ_PACK_MSG_PARA_S& pack, const ZobaniEntry& entry, ZOBAN_MSG_S message,
                                 TNQ_LOCAL_S& ctx) {
    if (Result result = BuildHead(pack, entry.pool, 0, message); result != ZOBAN_OK) {
        return ReportHeadFailure(result, ctx);
    }
    const Result result = TNQ_EncodeTlvZobaniWithdraw(message, ctx);
    if (result != ZOBAN_OK) {
        message.out.Rewind(0);
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Encode zoban withdraw tlv failed, [uiRet = 0x%x]", result);
    }
    return result;
}

Result TNQ_PackZobaniBodyMsg(const TNQ_PACK_MSG_PARA_S& pack, ZobaniAnswerEntry& entry, ZOBAN_MSG_S message,
                             TNQ_LOCAL_S& ctx) {
    if (pack.usBufferLen < entry.echoLength) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode,
                         "The buffer is not enough to pack zoban msg [uiMsgLen = 0x%x], [usBufferLen = 0x%x]",
                         entry.echoLength, pack.usBufferLen);
        return ZOBAN_NO_ROOM;
    }
    message.out.AddBytes(TNQ_EntryTail(entry, entry.echoLength));
    return ZOBAN_OK;
}

Result TNQ_EncodeMsgZobaniSmooth(const TNQ_PACK_MSG_PARA_S& pack, const ZobaniEntry& entry, ZOBAN_MSG_S message,
                                 TNQ_LOCAL_S& ctx) {
    if (Result result = BuildHead(pack, entry.pool, kPassExtHeads, message); result != ZOBAN_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Build zoban smooth msg header failed, [uiRet = 0x%x]", result);
        return result;
    }
    if (Result result = AddSmoothNumber(entry.pool, message, ctx); result != ZOBAN_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Build zoban smooth extend msg body failed,[uiRet = 0x%x]", result);
        return result;
    }
    if (Result result = AddAllocFlag(message); result != ZOBAN_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Build apply label extheader failed,[uiRet = 0x%x]", result);
        return result;
    }
    TNQ_INFO(ctx, "Encode Msg Zobani Smooth:[usClassId = %u],[usMsgType = %u],[uiTransNum = %d]", Raw(entry.pool),
             pack.usMsgType, pack.uiMsgSn);
    return ZOBAN_OK;
}

Result TNQ_EncodeMsgZobaniNull(const TNQ_PACK_MSG_PARA_S& pack, const ZobaniEntry&, ZOBAN_MSG_S message,
                               TNQ_LOCAL_S& ctx) {
    if (Result result = BuildHead(pack, kNoPool, 0, message); result != ZOBAN_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Encode, "Build zoban null msg header failed, [uiRet = 0x%x]", result);
        return result;
    }
    TNQ_INFO(ctx, "Encode Msg Zobani Null:[usMsgType = %u],[uiTransNum = %d]", pack.usMsgType, pack.uiMsgSn);
    return ZOBAN_OK;
}

Result TNQ_EncZobanSmoothDataHeader(LabelPool pool, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const ZOBAN_MSG_HEAD_S head{.type = ENUM_MSG_ZOBANI_BATCH_UPDATE,
                                .extHeadCount = kPassExtHeads,
                                .transNum = kDataTransNum,
                                .poolId = Raw(pool)};
    if (Result result = ZOBAN_BuildZobanMsgHead(head, message); result != ZOBAN_OK) {
        TNQ_ERROR(ctx, "Build zoban smooth msg head failed,[uiRet = %u]", result);
        return result;
    }
    if (Result result = AddSmoothNumber(pool, message, ctx); result != ZOBAN_OK) {
        TNQ_ERROR(ctx, "Build zoban smooth extend head failed,[uiRet = %u]", result);
    }
    return EndListHead(message, ctx);
}

Result TNQ_EncZobanCheckDataHeader(LabelPool pool, uint32_t transNum, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const ZOBAN_MSG_HEAD_S head{.type = ENUM_MSG_ZOBANI_VERIFICATION_REQUEST,
                                .isAnswer = true,
                                .extHeadCount = kPassExtHeads,
                                .transNum = transNum,
                                .poolId = Raw(pool)};
    if (Result result = ZOBAN_BuildZobanMsgHead(head, message); result != ZOBAN_OK) {
        TNQ_ERROR(ctx, "Build verify head failed,[uiRet = %u]", result);
        return result;
    }
    // The location is filled in once the packer knows how far it has come.
    const ZOBAN_LOCATION_HEAD_S location;
    if (Result result = ZOBAN_BuildExtMsgHead(ZOBAN_EXT_LOCATION, BytesOf(location), message); result != ZOBAN_OK) {
        TNQ_ERROR(ctx, "Build verify extend head failed,[uiRet = %u]", result);
    }
    return EndListHead(message, ctx);
}
