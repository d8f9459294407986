// What the displays of static tunnels and static LSPs share: the reading of their conditions and cursors,
// the end of a full page, and the roles as they show them.
#pragma once

#include <optional>

#include "config/query.h"
#include "config/request.h"
#include "store/tunnel.h"
#include "tnq/context.h"
#include "tnq/wire/te_displays.h"

using ted::LspKeyCursor;
using ted::TunnelKeyCursor;

LspKeyCursor TNQ_LspKeyCursorOf(const TNQ_LSP_KEY_S& key);
TNQ_LSP_KEY_S TNQ_LspKeyOfCursor(const LspKeyCursor& cursor);
TunnelKeyCursor TNQ_TunnelKeyCursorOf(const TNQ_TUNNEL_KEY_S& key, bool reverseNext = false);

// TNQ_OK with `first` set when the request carries no cursor; else the failure, already logged.
Result TNQ_ReadPageCursor(const YAX_MSG_S& request, Bytes& cursor, bool& first, TNQ_LOCAL_S& ctx);

template <WireLayout T>
Result TNQ_ReadPageCursor(const YAX_MSG_S& request, T& cursor, bool& first, TNQ_LOCAL_S& ctx) {
    Bytes data;
    if (Result result = TNQ_ReadPageCursor(request, data, first, ctx); result != TNQ_OK || first) return result;
    if (!Holds<T>(data)) {
        TNQ_ERROR(ctx, "QOB_GetOptionData failed, ErrCode: %u.", QOB_ERR_MALFORMED);
        return static_cast<Result>(QOB_ERR_MALFORMED);
    }
    cursor = Load<T>(data);
    return TNQ_OK;
}

// The tunnel of the tunnel-key tree at which a page begins, or none when the cursor cannot be read.
// `reverseNext` tells whether the page begins with that tunnel's reverse LSP.
TNQ_TUNNEL_CB_S* TNQ_GetTnnlCbForDisplay(const YAX_MSG_S& request, TNQ_LOCAL_S& ctx, bool* reverseNext = nullptr);

// The query number and where a walk over LSPs begins: at the cursor's key, or none on a first page.
struct LspPageStart {
    uint32_t queryNum;
    std::optional<TNQ_LSP_KEY_S> from;
};
Result TNQ_ReadLspPageStart(const QOB_ATOM_S& atom, const YAX_MSG_S& request, LspPageStart& start, TNQ_LOCAL_S& ctx);
Result TNQ_ReadQueryNum(const QOB_ATOM_S& atom, uint32_t& queryNum, TNQ_LOCAL_S& ctx);

// Opens the response's list of records; a failure is kept as a last error.
Result TNQ_OpenStaticDisplayRecords(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);

// Leaves the cursor of the next page and marks the response as having more; the second logs the page's count.
Result TNQ_LeaveDisplayCursor(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx);
Result TNQ_EndStaticDisplayPage(QOB_RESPONSE_S& response, Bytes cursor, uint32_t count, TNQ_LOCAL_S& ctx);

template <WireLayout T>
Result TNQ_EndStaticDisplayPage(QOB_RESPONSE_S& response, const T& cursor, uint32_t count, TNQ_LOCAL_S& ctx) {
    return TNQ_EndStaticDisplayPage(response, BytesOf(cursor), count, ctx);
}

// Reads the conditions in their order, each value by its width, and hands each to apply(fieldId, value).
// A failure is kept as a last error and ends the reading; what was read before it stands.
template <class Apply>
Result TNQ_ReadStaticDisplayConds(const QOB_ATOM_S& atom, Apply apply, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR_FAILED;
    }
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR_FAILED;
        }
        apply(condition.fieldId, condition.Number());
    }
    return TNQ_OK;
}

// The key of the tunnel that carries a static LSP; zeros, after `missing` has been told, when there is none.
template <class Missing>
TNQ_TUNNEL_KEY_S TNQ_TunnelKeyOfLsp(const TNQ_LSP_CB_S& lsp, Missing missing, TNQ_LOCAL_S& ctx) {
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) return tunnel->TunnelKey;
    missing();
    return {};
}

// 1 ingress, 2 transit, 3 egress; 0 for any other role.
uint32_t TNQ_ConvertLsrRoleFromTNQI(NodeRole role);

// The static LSPs lie together in the LSP-key tree: the first at or after the key, and the one after an LSP,
// both null past the last static LSP.
TNQ_LSP_CB_S* TNQ_FindOrNextStaticLsp(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);
TNQ_LSP_CB_S* TNQ_NextStaticLsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx);
// For walks over them: the key at which they begin at or after a key, and whether an LSP lies past them.
TNQ_LSP_KEY_S TNQ_StaticLspKeyFrom(const TNQ_LSP_KEY_S& key);
inline bool TNQ_IsPastStaticLsps(const TNQ_LSP_CB_S& lsp) { return lsp.key.type > LspKeyType::StaticCr; }
