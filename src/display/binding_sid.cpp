// The display of binding SIDs: a tunnel's by its name index, the tunnel of one binding SID, or those of
// every SR-TE tunnel page by page in name-index order. A page counts every tunnel that it passes, SR-TE
// or not, so a page may hold fewer records than asked for, or none.
#include "config/query.h"
#include "display/display.h"
#include "display/paging.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::bindingsid;

struct BindingSidFilter {
    uint32_t nameIndex;
    uint32_t bindingSid;
};

BindingSidRecord RecordOf(const TNQ_TUNNEL_CB_S& tunnel) {
    return {.nameIndex = tunnel.StId, .bindingSid = tunnel.BindingSid, .reverseBindingSid = tunnel.ReverseBindingSid};
}

ZOK_RESULT AddRecord(QOB_RESPONSE_S& response, const BindingSidRecord& record) {
    return QOB_AddRec(response, record, CLASSID_DIMDYN_DBINDINGSIDINFO);
}

void SetRetCode(QOB_RESPONSE_S& response, QOB_RET_CODE_E code, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, code); result != ZOK_OK) {
        TNQ_ERROR(ctx, "BLACKBOX]<ERROR>: QOB_SetRetCode failed, return code is: 0x%x\n", result);
    }
}

Result TNQ_DecodeBindingSidInfoQryFilter(BindingSidFilter& filter, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        if (condition.fieldId == kNameIndexField) filter.nameIndex = condition.Number();
        if (condition.fieldId == kBindingSidField) filter.bindingSid = condition.Number();
    };
    if (TNQ_ReadPlainDisplayConds(atom, apply, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "Binding-sid filter: tnlNameIndex = %u, bsId = %u", filter.nameIndex, filter.bindingSid);
    return TNQ_OK;
}

// Any tunnel has a record here, with whatever binding SIDs it holds.
Result TNQ_DisplaySpecificBindingSidInfoByStId(const BindingSidFilter& filter, QOB_RESPONSE_S& response,
                                               TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(filter.nameIndex, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "<ERROR>: Get tunnel cb failed, tnlNameIndex:%u", filter.nameIndex);
        return TNQ_OK;
    }
    BindingSidRecord record = RecordOf(*tunnel);
    record.nameIndex = filter.nameIndex;
    if (const ZOK_RESULT result = AddRecord(response, record); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec failed, return code is: 0x%x", result);
    }
    TNQ_INFO(ctx, "<INFO>: Fill binding-sid info, uiTunnelNameId=%u, bsid = %u, revBsId = %u", filter.nameIndex,
             tunnel->BindingSid, tunnel->ReverseBindingSid);
    return TNQ_OK;
}

Result TNQ_DisplaySpecificBindingSidInfoByBsId(const BindingSidFilter& filter, QOB_RESPONSE_S& response,
                                               TNQ_LOCAL_S& ctx) {
    const TNQ_BINDING_SID_CB_S* cb = TNQ_FindBindingSidCbByKey(filter.bindingSid, ctx);
    if (!cb) return TNQ_OK;
    const BindingSidRecord record{.nameIndex = cb->TunnelNameIndex, .bindingSid = cb->BindingSid};
    if (const ZOK_RESULT result = AddRecord(response, record); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec failed, return code is: 0x%x", result);
    }
    TNQ_INFO(ctx, "<INFO>: Fill binding-sid info, uiTunnelNameId=%u, bsid = %u", cb->TunnelNameIndex, cb->BindingSid);
    return TNQ_OK;
}

Result TNQ_FillBindingSidQryRecord(QOB_RESPONSE_S& response, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = AddRecord(response, RecordOf(tunnel)); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec failed, return code is: 0x%x, tnlNameId = %u", result, tunnel.StId);
        return static_cast<Result>(result);
    }
    TNQ_INFO(ctx, "<INFO>: Fill binding-sid info, uiTunnelNameId=%u, bsid = %u", tunnel.StId, tunnel.BindingSid);
    return TNQ_OK;
}

Result TNQ_DisplayAllBindingSidInfo(const YAX_MSG_S& request, QOB_RESPONSE_S& response, uint32_t queryNum,
                                    TNQ_LOCAL_S& ctx) {
    uint32_t cursor = 0;
    if (TNQ_GetOptionValueUint32(request, cursor, ctx) != TNQ_OK) return TNQ_OK;
    const TunnelsByStId& tunnels = ctx.tunnels.byStId;
    const TNQ_TUNNEL_CB_S* tunnel = tunnels.FindOrNext(cursor);
    if (!tunnel) {
        TNQ_INFO(ctx, "<INFO>: Get tunnel cb null, StId=%u", cursor);
        return TNQ_OK;
    }
    // A response holds fewer records than a large query number may ask for: once the page holds a record, the
    // page ends before the tunnel whose record did not fit, and the next one begins with it.
    bool shown = false;
    for (uint32_t count = 0; tunnel && count < queryNum; ++count, tunnel = tunnels.Next(*tunnel)) {
        if (!tunnel->Is(TNQ_TNNL_TYPE_SRTE)) continue;
        if (TNQ_FillBindingSidQryRecord(response, *tunnel, ctx) == TNQ_OK) {
            shown = true;
        } else if (shown) {
            break;
        }
    }
    if (!tunnel) {
        SetRetCode(response, QOB_RET_DONE, ctx);
        return TNQ_OK;
    }
    if (const ZOK_RESULT result = QOB_AddOptionData(response, be32{tunnel->StId}); result != ZOK_OK) {
        TNQ_ERROR(ctx, "[BLACKBOX]<ERROR>: QOB_AddOptionData return fail, uiRet = 0x%08x", result);
        return TNQ_OK;
    }
    SetRetCode(response, QOB_RET_MORE, ctx);
    return TNQ_OK;
}

}  // namespace

// A page of no tunnel is refused: it would hand the client the cursor it gave, for ever.
Result TNQ_GetBindingSidInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                             TNQ_LOCAL_S& ctx) {
    BindingSidFilter filter{};
    if (QOB_AddQueryRec(response, 0) != ZOK_OK) return TNQ_ERR;
    if (TNQ_DecodeBindingSidInfoQryFilter(filter, atom, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK || queryNum == 0) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum failed, uiRet = %d, uiQueryNum = %d", result, queryNum);
        return TNQ_ERR;
    }
    Result result = TNQ_OK;
    if (filter.nameIndex != 0) {
        result = TNQ_DisplaySpecificBindingSidInfoByStId(filter, response, ctx);
    } else if (filter.bindingSid != 0) {
        result = TNQ_DisplaySpecificBindingSidInfoByBsId(filter, response, ctx);
    } else {
        result = TNQ_DisplayAllBindingSidInfo(request, response, queryNum, ctx);
    }
    if (result == TNQ_OK) return TNQ_OK;
    TNQ_ERROR(ctx, "<ERROR>Proc display binding sid info failed");
    return TNQ_ERR;
}
