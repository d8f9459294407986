// The tunnel display: one record per tunnel control block, of the tunnel that the conditions name or of
// every tunnel a page at a time.
//
// The key that the conditions build and the cursor are one 52-byte image holding both key forms. A listing
// never leaves the tree it began in, so a first page and all that follow it show only the tunnels of the
// IPv4 tree. The same conditions, with both LSR ids 127.127.127.127, also choose the black box's capacity.
#include "display/display.h"
#include "display/paging.h"
#include "display/record_columns.h"
#include "display/tunnel_cursor.h"
#include "store/tunnel.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::tunnels;

struct Marks {
    bool valid;
    bool tunnelId;
};

Result TNQ_CompareIpv4Addr(Ipv4Addr a, Ipv4Addr b) { return CompareInOrder(a, b); }

}  // namespace

Result TNQ_FillTunnelKeyCondFieldID(const QOB_FIELD_COND_S& condition, TunnelDisplayKey& key, Marks& marks,
                                    TNQ_LOCAL_S& ctx) {
    const uint32_t value = condition.Number();
    switch (condition.fieldId) {
        case kIngress: key.ingress = value; break;
        case kEgress: key.egress = value; break;
        case kTunnelId:
            key.tunnelId = key.ipv6TunnelId = static_cast<uint16_t>(value);
            marks.tunnelId = true;
            break;
        case kTunnelType:
            key.type = static_cast<uint16_t>(value);
            if (key.IsIpv6()) key.ipv6Type = key.type;
            break;
        case kIpv6Ingress:
        case kIpv6Egress: {
            Ipv6Addr& address = condition.fieldId == kIpv6Ingress ? key.ipv6Ingress : key.ipv6Egress;
            if (!TNQ_CondIpv6Addr(condition, address)) {
                TNQ_ERROR(ctx, "QOB_GetTblFldCond return %d", QOB_ERR_MALFORMED);
                return TNQ_ERR_FAILED;
            }
            break;
        }
        default:
            marks.valid = false;
            TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId);
            return TNQ_ERR;
    }
    marks.valid = true;
    return TNQ_OK;
}

// A short address stops the reading as a failed read does; the marks stand as they were.
Result TNQ_GetTunnelKeyByQueryCondition(const QOB_ATOM_S& atom, Marks& marks, TunnelDisplayKey& key, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    key.type = Raw(TunnelKeyType::P2p);
    Result last = TNQ_OK;
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        last = TNQ_FillTunnelKeyCondFieldID(condition, key, marks, ctx);
        return last == TNQ_ERR_FAILED ? last : TNQ_OK;
    };
    if (const Result result = TNQ_ReadDisplayConds(atom, count, apply, ctx); result != TNQ_OK) return TNQ_ERR;

    if (TNQ_CompareIpv4Addr(key.ingress, kBlackBoxCapacityAddr) == 0 &&
        TNQ_CompareIpv4Addr(key.egress, kBlackBoxCapacityAddr) == 0) {
        ctx.diag.blackBox.RecordMaxCntFlag = key.tunnelId == kLargeBlackBoxTunnelId;
    }
    return last;
}

Result TNQ_FillMatchedTunnelRec(QOB_RESPONSE_S& response, TunnelRecord& record, const TNQ_TUNNEL_CB_S& tunnel,
                                bool named, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    const Ipv4Session ends = key.Ipv4();
    record.ingress = ends.extTunnelId;
    record.egress = ends.egress;
    record.tunnelId = key.tunnelId;
    TNQ_FillTunnelColumns(record.tunnel, tunnel);
    record.priLspBfdMode = tunnel.PriLspBfdMode;
    record.secLspBfdMode = tunnel.SecLspBfdMode;
    const BfdParameters& bfd = tunnel.TnlBfdPara;
    record.bfdParameters = {be32{bfd.uiTx}, be32{bfd.uiRx}, be32{bfd.uiDetectMulti}, be32{bfd.uiDetectMode}};
    record.keyType = Raw(key.type);
    record.trafficPeriod = tunnel.TrafficPeriod;
    record.tunnelFlag = tunnel.TunnelFlag;
    record.lspProtectType = tunnel.LspProtectType;
    record.wtrTime = tunnel.WtrTimeValue;
    if (key.IsIpv6()) {
        record.ipv6Ingress = key.ipv6.ingress;
        record.ipv6Egress = key.ipv6.egress;
    }
    return named ? TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQTUNNELINFO, ctx)
                 : TNQ_AddPageRecord(response, record, CLASSID_DIMDYN_TNQTUNNELINFO, ctx);
}

namespace {

Result ListTunnels(const YAX_MSG_S& request, QOB_RESPONSE_S& response, uint32_t queryNum, TNQ_LOCAL_S& ctx) {
    TunnelDisplayKey cursor{};
    Result result = TNQ_OK;
    const TNQ_TUNNEL_CB_S* tunnel = nullptr;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable: return TNQ_OK;
        case PageStart::Failed: return result;
        case PageStart::First: tunnel = ctx.tunnels.byKey.First(); break;
        case PageStart::Cursor: {
            const TNQ_TUNNEL_KEY_S key = cursor.Key();
            tunnel = ctx.tunnels.TreeOf(key).FindOrNext(key);
            break;
        }
    }
    // A response holds fewer records than a large query number may ask for: the page ends before the tunnel
    // whose record did not fit, and the next one begins with it, which would otherwise never be shown. Only a
    // page that holds a record ends so; a failed add on an empty page counts, as any other.
    TunnelRecord record{};
    uint32_t count = 0;
    bool added = false;
    for (; tunnel; ++count) {
        if (count >= queryNum) return TNQ_LeavePageCursor(response, TNQ_TunnelDisplayKeyOf(tunnel->TunnelKey), ctx);
        TNQ_INFO(ctx, "uiRecordCnt is: %d", count);
        result = TNQ_FillMatchedTunnelRec(response, record, *tunnel, false, ctx);
        if (result != TNQ_OK && added) {
            return TNQ_LeavePageCursor(response, TNQ_TunnelDisplayKeyOf(tunnel->TunnelKey), ctx);
        }
        added = added || result == TNQ_OK;
        tunnel = ctx.tunnels.TreeOf(tunnel->TunnelKey).Next(*tunnel);
    }
    return result;
}

}  // namespace

// A query number of 0 is refused as the common check refuses it: a page of nothing would come back with
// the same cursor for ever.
Result TNQ_ProcQueryTunnelInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum failed, uiRet = %u, uiQueryNum = %u", result, queryNum);
        return TNQ_ERR;
    }
    if (queryNum == 0) {
        TNQ_ERROR(ctx, "query num 0");
        return TNQ_ERR_FAILED;
    }
    TunnelDisplayKey key{};
    Marks marks{};
    TNQ_GetTunnelKeyByQueryCondition(atom, marks, key, ctx);
    if (!marks.valid) return ListTunnels(request, response, queryNum, ctx);
    if (!marks.tunnelId) return TNQ_OK;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key.Key(), ctx);
    if (!tunnel) return TNQ_ERR;
    TunnelRecord record{};
    return TNQ_FillMatchedTunnelRec(response, record, *tunnel, true, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}
