// The cursors, page ends and roles of the static tunnel and static LSP displays.
#include "display/static_display.h"

#include "tnq/log.h"

LspKeyCursor TNQ_LspKeyCursorOf(const TNQ_LSP_KEY_S& key) {
    LspKeyCursor cursor{};
    cursor.type = Raw(key.type);
    cursor.tunnelId = key.tunnelId;
    cursor.lspId = key.lspId;
    switch (key.type) {
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr:
            cursor.words[0] = key.slsp.LspNameId;
            cursor.words[1] = Raw(key.slsp.direction);
            break;
        case LspKeyType::Ring:
            cursor.words[0] = key.ring.RingId;
            cursor.words[1] = key.ring.SinkNodeId;
            cursor.words[2] = Raw(key.ring.lspType);
            break;
        default:
            cursor.words[0] = key.ipv4.egress;
            cursor.words[1] = key.ipv4.extTunnelId;
            cursor.words[2] = key.ipv4.sender;
            cursor.words[3] = key.ipv4.rsvpXcIndex;
            break;
    }
    return cursor;
}

TNQ_LSP_KEY_S TNQ_LspKeyOfCursor(const LspKeyCursor& cursor) {
    const auto type = static_cast<LspKeyType>(cursor.type.value());
    switch (type) {
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr: {
            TNQ_LSP_KEY_S key =
                MakeBiStaticLspKey(cursor.words[0], static_cast<SlspDirection>(cursor.words[1].value()));
            key.type = type;
            return key;
        }
        case LspKeyType::Ring:
            return MakeRingLspKey(cursor.words[0], static_cast<uint8_t>(cursor.words[1].value()),
                                  static_cast<RingLspType>(cursor.words[2].value()));
        default:
            return MakeLspKey(type, cursor.tunnelId, cursor.lspId,
                              {cursor.words[0], cursor.words[1], cursor.words[2], cursor.words[3]});
    }
}

TunnelKeyCursor TNQ_TunnelKeyCursorOf(const TNQ_TUNNEL_KEY_S& key, bool reverseNext) {
    TunnelKeyCursor cursor{};
    cursor.type = Raw(key.type);
    cursor.tunnelId = key.tunnelId;
    cursor.egress = key.ipv4.egress;
    cursor.extTunnelId = key.ipv4.extTunnelId;
    cursor.reverseNext = reverseNext ? 1 : 0;
    return cursor;
}

Result TNQ_ReadPageCursor(const YAX_MSG_S& request, Bytes& cursor, bool& first, TNQ_LOCAL_S& ctx) {
    first = false;
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed\n");
        return TNQ_ERR;
    }
    if (size == 0) {
        first = true;
        return TNQ_OK;
    }
    if (const ZOK_RESULT result = QOB_GetOptionData(request, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetOptionData failed, ErrCode: %u.", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

TNQ_TUNNEL_CB_S* TNQ_GetTnnlCbForDisplay(const YAX_MSG_S& request, TNQ_LOCAL_S& ctx, bool* reverseNext) {
    if (reverseNext) *reverseNext = false;
    TunnelKeyCursor cursor{};
    bool first = false;
    if (TNQ_ReadPageCursor(request, cursor, first, ctx) != TNQ_OK) return nullptr;
    if (first) return ctx.tunnels.byKey.First();
    const TNQ_TUNNEL_KEY_S key = MakeTunnelKey(static_cast<TunnelKeyType>(cursor.type.value()), cursor.egress,
                                               cursor.tunnelId, cursor.extTunnelId);
    TNQ_TUNNEL_CB_S* tunnel = ctx.tunnels.byKey.FindOrNext(key);
    // The reverse LSP that was left over belongs to the cursor's own tunnel only.
    if (reverseNext && tunnel && tunnel->TunnelKey == key) *reverseNext = cursor.reverseNext != 0;
    return tunnel;
}

Result TNQ_ReadQueryNum(const QOB_ATOM_S& atom, uint32_t& queryNum, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum Failed, ErrCode: %u.", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

Result TNQ_ReadLspPageStart(const QOB_ATOM_S& atom, const YAX_MSG_S& request, LspPageStart& start, TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_ReadQueryNum(atom, start.queryNum, ctx); result != TNQ_OK) return result;
    LspKeyCursor cursor{};
    bool first = false;
    if (Result result = TNQ_ReadPageCursor(request, cursor, first, ctx); result != TNQ_OK) return result;
    start.from = first ? std::nullopt : std::optional(TNQ_LspKeyOfCursor(cursor));
    return TNQ_OK;
}

Result TNQ_OpenStaticDisplayRecords(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result TNQ_LeaveDisplayCursor(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddOptionData(response, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, ErrCode: %u.", result);
        return static_cast<Result>(result);
    }
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_SetRetCode failed, ErrCode: %u", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

Result TNQ_EndStaticDisplayPage(QOB_RESPONSE_S& response, Bytes cursor, uint32_t count, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Added record reached max query number, RecCnt: %u.", count);
    return TNQ_LeaveDisplayCursor(response, cursor, ctx);
}

uint32_t TNQ_ConvertLsrRoleFromTNQI(NodeRole role) {
    switch (role) {
        case NodeRole::Ingress: return 1;
        case NodeRole::Transit: return 2;
        case NodeRole::Egress: return 3;
        default: return 0;
    }
}

TNQ_LSP_KEY_S TNQ_StaticLspKeyFrom(const TNQ_LSP_KEY_S& key) {
    const TNQ_LSP_KEY_S lowest = MakeBiStaticLspKey(0, SlspDirection::None);
    return TNQ_CompareLspKey(key, lowest) < 0 ? lowest : key;
}

TNQ_LSP_CB_S* TNQ_FindOrNextStaticLsp(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.FindOrNext(TNQ_StaticLspKeyFrom(key));
    return lsp && !TNQ_IsPastStaticLsps(*lsp) ? lsp : nullptr;
}

TNQ_LSP_CB_S* TNQ_NextStaticLsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* next = ctx.lsps.byKey.Next(lsp);
    return next && !TNQ_IsPastStaticLsps(*next) ? next : nullptr;
}
