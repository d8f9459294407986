// The reliable channel to the label agent. Requests and the begin and end of a smoothing are resent until
// they are answered; releases and smoothing data go out once.
#include "resource/label_codec.h"

using namespace zobani;

namespace {

constexpr QWIXT_TIMER_PARA_S kKeepalive{.type = 10, .ms = 5'000};

int TNQ_MmgrZobaniCompare(const ZobaniEntry& a, const ZobaniEntry& b) {
    if (a.kind != b.kind) return CompareValues(a.kind, b.kind);
    switch (a.kind) {
        case ZOBANI_ENTRY_CTRL:
        case ZOBANI_ENTRY_SMOOTH_DATA: return CompareValues(a.pool, b.pool);
        case ZOBANI_ENTRY_ANSWER: return 1;
        case ZOBANI_ENTRY_LABEL_REQ:
        case ZOBANI_ENTRY_LABEL_FREE: {
            const auto& x = static_cast<const ZobaniLabelEntry&>(a);
            const auto& y = static_cast<const ZobaniLabelEntry&>(b);
            return a.kind == ZOBANI_ENTRY_LABEL_REQ
                       ? CompareInOrder(x.use, y.use, x.segmentIndex, y.segmentIndex, x.label, y.label)
                       : CompareInOrder(x.label, y.label, x.pool, y.pool);
        }
    }
    return 0;
}

uint32_t TNQ_MmgrZobaniHash(const ZobaniEntry& entry) {
    switch (entry.kind) {
        case ZOBANI_ENTRY_CTRL:
        case ZOBANI_ENTRY_SMOOTH_DATA: return HashFields(entry.kind, entry.pool);
        case ZOBANI_ENTRY_LABEL_REQ: {
            const auto& label = static_cast<const ZobaniLabelEntry&>(entry);
            return HashFields(entry.kind, label.use, label.segmentIndex, label.label);
        }
        case ZOBANI_ENTRY_LABEL_FREE:
            return HashFields(entry.kind, static_cast<const ZobaniLabelEntry&>(entry).label, entry.pool);
        default: return HashFields(entry.kind);
    }
}

Merge TNQ_MmgrZobaniMsgMerge(uint32_t newOper, ZobaniEntry& newer, uint32_t oldOper, ZobaniEntry& older,
                             TNQ_LOCAL_S& ctx) {
    const bool isPerPool = newOper == kOperBegin || newOper == kOperEnd || newOper == kOperRelease;
    const bool merges =
        newer.kind != ZOBANI_ENTRY_ANSWER && newOper == oldOper && (!isPerPool || newer.pool == older.pool);
    TNQ_INFO(ctx, "The zobani msg need to be %s(uiCurrOper:0x%x, uiPrevOper:0x%x)pCurrUserData:%u,pPrevUserData:%u",
             merges ? "merger" : "unmerged", newOper, oldOper, Raw(newer.pool), Raw(older.pool));
    return MergeIf(merges);
}

// The head names one pool for the whole message, and a specified label is always asked for alone.
Verdict TNQ_MmgrZobaniIsNeedPackTlv(uint32_t nextOper, const ZobaniEntry& next, uint32_t firstOper,
                                    const ZobaniEntry& first, TNQ_LOCAL_S&) {
    if (OperMsgType(nextOper) != OperMsgType(firstOper)) return Verdict::No;
    switch (OperMsgType(firstOper)) {
        case ENUM_MSG_ZOBANI_APPLY_RESOURCE:
            return YesIf(next.pool != LabelPool::Static && first.pool != LabelPool::Static);
        case ENUM_MSG_ZOBANI_RELEASE_RESOURCE: return YesIf(next.pool == first.pool);
        default: return Verdict::No;
    }
}

std::optional<uint32_t> TNQ_MmgrZobaniGetSn(uint32_t, const ZobaniEntry& entry, TNQ_LOCAL_S&) {
    if (entry.kind != ZOBANI_ENTRY_ANSWER) return std::nullopt;
    return static_cast<const ZobaniAnswerEntry&>(entry).transNum;
}

std::optional<uint16_t> SpaceOf(uint16_t msgType) {
    switch (msgType) {
        case ENUM_MSG_ZOBANI_APPLY_RESOURCE:
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN:
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_END: return kRequestSpace;
        case ENUM_MSG_ZOBANI_RELEASE_RESOURCE:
        case ENUM_MSG_ZOBANI_NULL: return kReleaseSpace;
        case ENUM_MSG_ZOBANI_BATCH_UPDATE: return kDataSpace;
        default: return std::nullopt;
    }
}

std::optional<uint16_t> TNQ_MmgrZobaniGetSeqType(uint32_t oper, const ZobaniEntry*, TNQ_LOCAL_S& ctx) {
    const auto space = SpaceOf(OperMsgType(oper));
    TNQ_INFO(ctx, "TNQ get zoban(uiOper:0x%x) seq type(%d)", oper, space.value_or(0));
    return space;
}

Resend TNQ_MmgrZobaniIsNeedResend(Channel, uint32_t oper, ZobaniEntry& entry, TNQ_LOCAL_S& ctx) {
    Resend resend = Resend::Never;
    if (SpaceOf(OperMsgType(oper)) == kRequestSpace) {
        resend = Resend::UntilAnswered;
    } else if (oper == kOperData && std::exchange(static_cast<ZobaniWalkEntry&>(entry).passOnGoing, false)) {
        const bool verifying = ctx.peers.zoban.ucProcState == SmoothReason::Verification;
        resend = verifying ? Resend::PackAgainVerifying : Resend::PackAgain;
    }
    TNQ_INFO(ctx, "This zoban msg %s need to be resend(uiOper:0x%x, uiRet:%d)",
             resend == Resend::UntilAnswered ? "" : "do not", oper, Raw(resend));
    return resend;
}

Verdict TNQ_MmgrZobaniIsRsp(uint32_t oper, const ZobaniEntry& entry, TNQ_LOCAL_S& ctx) {
    const bool isAnswer = entry.kind == ZOBANI_ENTRY_ANSWER;
    TNQ_INFO(ctx, "This zobani msg(0x%x) is %s msg", oper, isAnswer ? "rsp" : "not rsp");
    return YesIf(isAnswer);
}

Result TNQ_PackZobanMsg(const TNQ_PACK_MSG_PARA_S& pack, ZobaniEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx) {
    const auto with = [&]<class Entry>(ZobaniPacker<Entry>& packer) {
        return packer(pack, static_cast<Entry&>(entry), message, ctx);
    };
    switch (pack.usMsgType) {
        case ENUM_MSG_ZOBANI_APPLY_RESOURCE:
        case ENUM_MSG_ZOBANI_RELEASE_RESOURCE: return with(TNQ_PackZobaniMsgLabel);
        case ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE: return with(TNQ_PackZobaniWithdrawMsg);
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN:
        case ENUM_MSG_ZOBANI_BATCH_UPDATE_END: return with(TNQ_EncodeMsgZobaniSmooth);
        case ENUM_MSG_ZOBANI_BATCH_UPDATE: return with(TNQ_PackZobaniMsgSmoothLabel);
        case ENUM_MSG_ZOBANI_VERIFICATION_REQUEST: return with(TNQ_PackZobaniMsgVerifyLabel);
        case ENUM_MSG_ZOBANI_NOTIFY_STATE: return with(TNQ_PackZobaniBodyMsg);
        case ENUM_MSG_ZOBANI_NULL: return with(TNQ_EncodeMsgZobaniNull);
        default: return TNQ_ERR_CANNOT_PACK;
    }
}

Result ForManager(Result packed) {
    switch (packed) {
        case TNQ_OK:
        case TNQ_ERR_NO_ROOM:
        case TNQ_PACK_PASS_OVER: return packed;
        case ZOBAN_NO_ROOM: return TNQ_ERR_NO_ROOM;
        default: return TNQ_ERR_CANNOT_PACK;
    }
}

Result TNQ_MmgrZobaniPackMsg(Channel, uint32_t oper, ZobaniEntry& entry, uint32_t number, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, number, out);
    const Result result = ForManager(TNQ_PackZobanMsg(pack, entry, {out}, ctx));
    TNQ_INFO(ctx, "TNQ pack zobani msg %s, [uiRet = %d], [*pusEncBufLen = 0x%zx].[usMsgType = %u]",
             result == TNQ_OK ? "success" : "failed", result, out.Length(), pack.usMsgType);
    return result;
}

Result TNQ_MmgrZobaniPackTlv(Channel, uint32_t oper, ZobaniEntry& entry, Buffer messageSoFar, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    const ZOBAN_MSG_S message{out, messageSoFar};
    Result result = TNQ_ERR_CANNOT_PACK;
    if (oper == kOperAnyLabel || oper == kOperSpecifiedLabel) {
        result = ForManager(TNQ_PackZobaniTlvReqLabel(static_cast<ZobaniLabelEntry&>(entry), message, ctx));
    } else if (oper == kOperRelease) {
        result = ForManager(TNQ_PackZobaniTlvFreeLabel(static_cast<ZobaniLabelEntry&>(entry), message, ctx));
    }
    TNQ_INFO(ctx, "TNQ pack zobani tlv %s, [uiRet = %d], [*pusEncBufLen = 0x%zx].",
             result == TNQ_OK ? "success" : "failed", result, out.Length());
    return result;
}

void TNQ_MmgrZobaniSendKeepalive(Channel channel, uint16_t, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<ZobaniEntry>(channel, ctx);
    if (!entry) return;
    *entry = {ZOBANI_ENTRY_CTRL, kNoPool};
    if (Result result = QWIXT_Send(channel, kOperKeepalive, entry, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Send, "Qwixt send failed(uiOper:0x%x; uiRet:%d)", kOperKeepalive, result);
    }
}

void TNQ_ZobaniMsgExceedResendCountProc(Channel channel, uint32_t oper, const ZobaniEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    if (resends > TNQ_TEN_MINUTES_OF_RESENDS && (oper == kOperBegin || oper == kOperEnd)) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

void TNQ_MmgrZobaniPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("ZOBAN", value, ctx); }

// No received message is numbered, so there is no sequence error to report; an entry prints nothing.
void TNQ_MmgrZobaniSendSnErr(Channel, uint16_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_MmgrZobaniPrintUserData(uint32_t, const ZobaniEntry&, TNQ_LOCAL_S&) {}

constexpr ChannelCallbacks<ZobaniEntry> kCallbacks{
    .compare = TNQ_MmgrZobaniCompare,
    .hash = TNQ_MmgrZobaniHash,
    .merge = TNQ_MmgrZobaniMsgMerge,
    .getSn = TNQ_MmgrZobaniGetSn,
    .packMsg = TNQ_MmgrZobaniPackMsg,
    .packTlv = TNQ_MmgrZobaniPackTlv,
    .needPackTlv = TNQ_MmgrZobaniIsNeedPackTlv,
    .needResend = TNQ_MmgrZobaniIsNeedResend,
    .seqType = TNQ_MmgrZobaniGetSeqType,
    .keepalive = TNQ_MmgrZobaniSendKeepalive,
    .snError = TNQ_MmgrZobaniSendSnErr,
    .isResponse = TNQ_MmgrZobaniIsRsp,
    .printEntry = TNQ_MmgrZobaniPrintUserData,
    .exceedResend = TNQ_ZobaniMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrZobaniPrintTestInfo,
};

ChannelSettings TNQ_SetZobanMmgrInstParam(const TNQ_COMP_INFO_S& zoban) {
    return {
        .peerId = zoban.pid,
        .interface = Interface::Zobani,
        .keepalive = kKeepalive,
        .spaces = {{{kDataSpace, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE},
                    {kRequestSpace, QWIXT_SPACE_NO_KEEPALIVE},
                    {kReleaseSpace, QWIXT_SPACE_SENT}}},
    };
}

}  // namespace

Result TNQ_CreateZobaniMmgrInst(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
    ctx.labelAgent.otherSmoothNumber = ctx.labelAgent.staticSmoothNumber = 0;
    if (zoban.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The zobani pMmgr instance exist");
        return TNQ_OK;
    }
    zoban.channel = TNQ_CreateChannel<kCallbacks>(TNQ_SetZobanMmgrInstParam(zoban), ctx);
    if (!zoban.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create zoban mmgr instance failed");
        return TNQ_ERR;
    }
    QWIXT_SetPeerStatus(zoban.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}
