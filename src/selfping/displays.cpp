// The displays of self-ping and of the sockets: each LSP's last result, page by page or by the LSP's ends,
// the two socket blocks, the socket counters, and the socket service's row of the communication display.
//
// A page of the self-ping display counts every LSP that it passes, with a result or not, so it may hold fewer
// records than asked for, or none, and still leave a cursor. A query by conditions gets all its LSPs at once,
// from the LSPs that have a result alone.
#include "config/query.h"
#include "display/comm_info.h"
#include "display/static_display.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/selfping_displays.h"
#include "tnq/wire/tnqhai.h"

namespace {

// Used in the error texts alone, as the interface number of the configuration framework.
constexpr uint16_t kConfigInterface = 256;

using namespace ted::selfping;

// A zero field means that it does not restrict the query. given is kept apart from the values: a
// query whose one condition has the value 0 is still a query by conditions and not a page.
struct SelfPingConditions {
    bool given = false;
    uint32_t ingress = 0;
    uint32_t egress = 0;
    uint32_t tunnelId = 0;
    uint32_t lspId = 0;
};

tnqhai::GmtTime WireTime(const ZOK_SYSTIME_S& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second, time.weekday, time.millisecond};
}

// Puts a failure into both the last-error record and the log, and turns each framework code into
// TNQ_ERR, so callers test just for TNQ_OK.
Result AddRecordOrReport(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddRec(response, record, classId); result != ZOK_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigFramework, "<INTF:%u, MSG:%s>QOB_AddRec return %d", kConfigInterface,
                       "QUERY", result);
        TNQ_ERROR(ctx, "QOB_AddRec return %d", result);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// Every display here calls this before it adds a record, since the records belong to the list that
// it opens.
Result OpenList(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::ConfigFramework, "<INTF:%u, MSG:%s>QOB_AddQueryRec return %d", kConfigInterface,
                       "QUERY", result);
        TNQ_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_ProcFillLspSelfPingInfo(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_SELFPING_INFO_S* info = lsp.selfPingInfo;
    // An LSP without a result is no error and adds nothing. The return value therefore does not
    // tell whether a record was added, and the page walk has to look at selfPingInfo itself.
    if (!info) return TNQ_OK;
    // The ingress shown is the extended tunnel id of the key. The fields are named because the
    // send count stands before the receive count here, the other way round than in the backup's
    // result record.
    const SelfPingRecord record{
        .ingress = lsp.key.ipv4.extTunnelId,
        .egress = lsp.key.ipv4.egress,
        .tunnelId = lsp.key.tunnelId,
        .lspId = lsp.key.lspId,
        .selfPingCap = lsp.selfPingCap,
        .duration = static_cast<uint16_t>(info->duration),
        .startTime = WireTime(info->startTime),
        .endTime = WireTime(info->endTime),
        .sendCount = info->sendCount,
        .receiveCount = info->receiveCount,
        .status = Raw(info->status),
    };
    return AddRecordOrReport(response, BytesOf(record), CLASSID_DIMDYN_SELFPINGINFO, ctx);
}

// Each condition that is not zero must match, and only point-to-point LSPs qualify. The LSP id is
// left out on purpose: a query that gives one is answered by a direct lookup and does not come
// here.
bool Matches(const TNQ_LSP_CB_S& lsp, const SelfPingConditions& conditions) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    if (key.type != LspKeyType::P2p) return false;
    return (conditions.ingress == 0 || conditions.ingress == key.ipv4.extTunnelId) &&
           (conditions.egress == 0 || conditions.egress == key.ipv4.egress) &&
           (conditions.tunnelId == 0 || conditions.tunnelId == key.tunnelId);
}

Result TNQ_CheckLspInfoForSelfPing(const TNQ_LSP_CB_S& lsp, const SelfPingConditions& conditions,
                                   QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // TNQ_ERR_FAILED says that the LSP does not match; WalkConditioned just goes on to the next
    // one.
    if (!Matches(lsp, conditions)) return TNQ_ERR_FAILED;
    return TNQ_ProcFillLspSelfPingInfo(lsp, response, ctx);
}

Result TNQ_GetLspSelfPingInfoInputPara(const QOB_FIELD_COND_S& condition, SelfPingConditions& conditions) {
    const uint32_t value = condition.Number();
    switch (condition.fieldId) {
        case kIngressField: conditions.ingress = value; break;
        case kEgressField: conditions.egress = value; break;
        // Cut to 16 bits, the width that a tunnel id has in the keys it is compared with.
        case kTunnelIdField: conditions.tunnelId = static_cast<uint16_t>(value); break;
        case kLspIdField: conditions.lspId = value; break;
        // A field that is not one of the four ends the whole query with an error instead of being
        // ignored, which would show more than was asked for.
        default: return TNQ_ERR;
    }
    conditions.given = true;
    return TNQ_OK;
}

// How many of the leading fields of a point-to-point key, its tunnel id, ingress and egress in this order, the
// conditions fix.
int FixedLead(const SelfPingConditions& conditions) {
    // The count stops at the first field that is missing. Tunnel 7 with an egress but no ingress
    // gives 1, so the walk covers all of tunnel 7; an ingress without a tunnel gives 0, and the
    // walk covers every point-to-point LSP with a result. Matches then sorts out the rest.
    if (conditions.tunnelId == 0) return 0;
    if (conditions.ingress == 0) return 1;
    return conditions.egress == 0 ? 2 : 3;
}

// The keys that share the fixed lead lie next to each other: the walk starts at the first that the conditions
// allow and ends past the last. Only an LSP with a result adds a record, so the walk passes over the tree of
// those, which holds them in the same order as the tree of every LSP.
void WalkConditioned(const SelfPingConditions& conditions, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const int lead = FixedLead(conditions);
    // The fields beyond the lead stay zero, the lowest value they can have, so no key that shares
    // the lead lies before this one.
    TNQ_LSP_KEY_S first{};
    first.type = LspKeyType::P2p;
    if (lead >= 1) first.tunnelId = static_cast<uint16_t>(conditions.tunnelId);
    if (lead >= 2) first.ipv4.extTunnelId = conditions.ingress;
    if (lead >= 3) first.ipv4.egress = conditions.egress;
    // Compares the fields of the lead alone. A mismatch in another field must not end the walk,
    // because keys further on may match again.
    const auto pastTheLast = [&](const TNQ_LSP_KEY_S& key) {
        return key.type != LspKeyType::P2p || (lead >= 1 && key.tunnelId != first.tunnelId) ||
               (lead >= 2 && key.ipv4.extTunnelId != first.ipv4.extTunnelId) ||
               (lead >= 3 && key.ipv4.egress != first.ipv4.egress);
    };
    for (const TNQ_LSP_CB_S& lsp : ctx.selfPing.lspsWithInfo.From(first)) {
        if (pastTheLast(lsp.key)) break;
        // The conditions outside the lead are checked here, for each LSP in the range.
        TNQ_CheckLspInfoForSelfPing(lsp, conditions, response, ctx);
    }
}

Result TNQ_ProcQueryAllLspInfoForSelfPing(const YAX_MSG_S& request, QOB_RESPONSE_S& response, uint32_t queryNum,
                                          TNQ_LOCAL_S& ctx) {
    const uint16_t optionSize = QOB_GetOptionSize(request);
    if (optionSize == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed.");
        return TNQ_OK;
    }
    // Without option data this is the first page, and it begins with the first LSP.
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.First();
    if (optionSize != 0) {
        LspKeyCursor cursor{};
        if (const ZOK_RESULT result = QOB_GetOptionData(request, cursor); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_GetOptionData failed(ErrCode = %u).", result);
            return result;
        }
        // The cursor names the last LSP that the page before visited, so this page begins with the
        // one after it.
        lsp = ctx.lsps.byKey.FindNext(TNQ_LspKeyOfCursor(cursor));
    }
    // A response holds fewer records than a large query number may ask for: once the page holds a record, one
    // that does not fit ends it with the LSP visited before, and the next page begins with the LSP that did not
    // fit. Only on an empty page does it end the walk.
    const TNQ_LSP_CB_S* last = nullptr;
    // Tells whether the page holds a record. last cannot tell, as it also moves on over LSPs
    // without a result.
    bool shown = false;
    // queryNum limits the LSPs visited and not the records. With queryNum 3 and four LSPs, of
    // which just the first has a result, the page holds one record, its cursor names the third
    // LSP, and the next page visits the fourth.
    for (uint32_t visited = 0; lsp && visited < queryNum; ++visited, lsp = ctx.lsps.byKey.Next(*lsp)) {
        if (TNQ_ProcFillLspSelfPingInfo(*lsp, response, ctx) != TNQ_OK) {
            if (!shown) return TNQ_ERR;
            break;
        }
        shown = shown || lsp->selfPingInfo != nullptr;
        last = lsp;
    }
    // No LSP left means that the walk reached the end, so the page goes out without a cursor and
    // without the code for more. This also holds when the last LSP was the last one allowed, since
    // the loop has already moved on. last is null when queryNum is 0, and then there is nothing to
    // continue from.
    if (!lsp || !last) return TNQ_OK;
    if (const ZOK_RESULT result = QOB_AddOptionData(response, TNQ_LspKeyCursorOf(last->key)); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, ret code is: 0x%x\n", result);
        return result;
    }
    // Set after the cursor, so the requester is told of more only when the place to go on from is
    // in the response.
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_SetRetCode failed, return code is: 0x%x\n", result);
        return result;
    }
    return TNQ_OK;
}

// The passive pipe that the socket service opened for the socket.
uint32_t TNQ_ShowTnqSockInfoGetRecvPipeId(uint32_t socketId, TNQ_LOCAL_S& ctx) {
    const auto* pipe =
        ctx.pipe.passivePipes.FindIf([&](const TNQ_PASSIVE_PIPE_CB_S& each) { return each.serviceId == socketId; });
    // No pipe shows as 0, which is the usual case for a socket that the service has opened no
    // passive pipe for.
    return pipe ? pipe->pipeId : 0;
}

// One number shows both role and state: the standby's states are moved up by kStandbyStateBase so
// that they differ from the master's. In any other role it is 0, whatever the socket holds.
uint32_t ShownState(const TNQ_SOCKET_CB_S& socket, const TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) return socket.state;
    if (TNQ_IsStandby(ctx)) return socket.state + kStandbyStateBase;
    return 0;
}

Result TNQ_ShowTnqSockInfoExt(const TNQ_SOCKET_CB_S& socket, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // Filled by position, so the order must follow SocketRecord. The receive pipe is not stored in
    // the socket and is searched for by the socket id.
    const SocketRecord record{
        Raw(socket.handle), Raw(socket.type),       ShownState(socket, ctx),
        socket.socketId,    socket.pipeId,          TNQ_ShowTnqSockInfoGetRecvPipeId(socket.socketId, ctx),
        socket.congested,   socket.congestionCount, socket.BackupVerNum};
    TNQ_INFO(ctx, "ShowTnqSockInfoExt handle=0x%x batchUpdateVer=%u", Raw(socket.handle), socket.BackupVerNum);
    const Result result = AddRecordOrReport(response, BytesOf(record), CLASSID_DIMDYN_TNQSOCKINFO, ctx);
    TNQ_INFO(ctx, "ShowTnqSockInfoExt return 0x%x", result);
    return result;
}

Result TNQ_ShowTnqSockStatExt(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const SocketStatistics& s = ctx.pipe.statistics;
    // The ten counters go in by position, in the order of the log line below. They are only read
    // here; showing them does not reset them.
    const SocketStatisticsRecord record{{s.sendMsgCount, s.sendMsgErrCount, s.recvMsgCount, s.recvMsgErrCount,
                                         s.sendPipeCount, s.recvPipeCount, s.recvPipeDropCount, s.recvInvalidPipeCount,
                                         s.mallocMbufErrCount, s.copyMbufErrCount}};
    TNQ_INFO(ctx,
             "ShowTnqSockStatExt sendMsgCount=%u sendMsgErrCount=%u recvMsgCount=%u recvMsgErrCount=%u "
             "sendPipeCount=%urecvPipeCount=%u recvPipeDropCount=%u recvInvalidPipeCount=%u mallocMbufErrCount=%u "
             "copyMbufErrCount=%u",
             s.sendMsgCount, s.sendMsgErrCount, s.recvMsgCount, s.recvMsgErrCount, s.sendPipeCount, s.recvPipeCount,
             s.recvPipeDropCount, s.recvInvalidPipeCount, s.mallocMbufErrCount, s.copyMbufErrCount);
    const Result result = AddRecordOrReport(response, BytesOf(record), CLASSID_DIMDYN_TNQSOCKSTAT, ctx);
    TNQ_INFO(ctx, "ShowTnqSockStatExt return 0x%x", result);
    return result;
}

}  // namespace

// Opens the list, reads the numbers, gathers the conditions and then picks one of three ways: a
// page of every LSP without conditions, a walk over a range when no LSP id is given, or a direct
// lookup with one.
Result TNQ_ShowSelfPingInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                            TNQ_LOCAL_S& ctx) {
    if (OpenList(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, condNum, queryNum, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", queryNum, condNum);
        return TNQ_ERR;
    }
    SelfPingConditions conditions;
    // All conditions are gathered before any LSP is looked at, because the way to search depends
    // on which of them are given together.
    for (uint8_t i = 0; i < condNum; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_LAST_ERROR(ctx, ErrorType::ConfigFramework, "<INTF:%u, MSG:%s>QOB_GetTblFldCond return %d",
                           kConfigInterface, "QUERY", result);
            TNQ_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        if (TNQ_GetLspSelfPingInfoInputPara(condition, conditions) != TNQ_OK) return TNQ_ERR;
    }
    if (!conditions.given) return TNQ_ProcQueryAllLspInfoForSelfPing(request, response, queryNum, ctx);
    // queryNum is not passed on: this walk has no pages and sets no cursor.
    if (conditions.lspId == 0) {
        WalkConditioned(conditions, response, ctx);
        return TNQ_OK;
    }
    // Conditions that were not given are zero in this tunnel key, and MakeTunnelKey takes the
    // egress first and the ingress last.
    const TNQ_TUNNEL_KEY_S tunnel = MakeTunnelKey(TunnelKeyType::P2p, conditions.egress,
                                                  static_cast<uint16_t>(conditions.tunnelId), conditions.ingress);
    const TNQ_LSP_CB_S* lsp =
        TNQ_GetLspCbByLspIdOrLspKey(tunnel, static_cast<uint16_t>(conditions.lspId), nullptr, ctx);
    // An LSP that is not found gives an empty list and not an error, the same as one without a
    // result.
    return lsp ? TNQ_ProcFillLspSelfPingInfo(*lsp, response, ctx) : TNQ_OK;
}

Result TNQ_ShowTnqSockInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "ShowTnqSockInfo begin");
    if (OpenList(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    const ZOK_RESULT read = QOB_GetQueryNum(atom, queryNum);
    // The display gives its socket records in one response and has no cursor, so a request for
    // fewer than kSocketRecords is refused before the first is added.
    if (read != ZOK_OK || queryNum < kSocketRecords) {
        TNQ_ERROR(ctx, "ShowTnqSockInfo QOB_GetQueryNum failed, uiRet = %u, uiQueryNum = %u", read, queryNum);
        return TNQ_ERR;
    }
    // The send socket comes first and the receive socket second. A failure of either ends the
    // display with an error.
    if (const Result result = TNQ_ShowTnqSockInfoExt(ctx.pipe.sendSocket, response, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "ShowTnqSockInfo sendSock ext return 0x%x", result);
        return TNQ_ERR;
    }
    if (const Result result = TNQ_ShowTnqSockInfoExt(ctx.pipe.receiveSocket, response, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "ShowTnqSockInfo recvSock ext return 0x%x", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "ShowTnqSockInfo end return 0x%x", TNQ_OK);
    return TNQ_OK;
}

Result TNQ_ShowTnqSockStat(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "ShowTnqSockStat begin");
    if (OpenList(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    const ZOK_RESULT read = QOB_GetQueryNum(atom, queryNum);
    // There is a single record of counters, so any number but 0 will do.
    if (read != ZOK_OK || queryNum == 0) {
        TNQ_ERROR(ctx, "ShowTnqSockStat QOB_GetQueryNum failed, uiRet = %u, uiQueryNum = %u", read, queryNum);
        return TNQ_ERR;
    }
    if (TNQ_ShowTnqSockStatExt(response, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "ShowTnqSockStat ext failed, uiRet = %u, uiQueryNum = %u", read, queryNum);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "ShowTnqSockStat end return 0x%x", TNQ_OK);
    return TNQ_OK;
}

// ---- The socket service's row of the communication display ----

namespace {

// The communication state shown for each state of the component machine; any other shows as 1.
constexpr uint32_t g_sockCompStatusToCommState[] = {1, 2, 3, 4, 5, 6};

}  // namespace

void TNQ_GetSocketCommInfo(TNQ_TECOMMINFO_REC_S& record, TNQ_LOCAL_S& ctx) {
    // The record is cleared before anything is set, as the caller hands it over without initial
    // values.
    record = {};
    record.kind = kTeCommRecordKind;
    // snprintf is given the size of the role field, so the text is cut to fit if need be and keeps
    // its closing zero.
    std::snprintf(record.role.data(), record.role.size(), "%s", "Socket Agent");
    const uint32_t state = ctx.pipe.sockCompState;
    // The state is the index into the table and is checked against its size first. State 2 shows
    // as 3; state 6 lies past the six entries and shows as 1.
    record.commState = state < std::size(g_sockCompStatusToCommState) ? g_sockCompStatusToCommState[state] : 1;
    TNQ_FillCommChannelInfo(record, ctx.peers.socket.channel);
}

Result TNQ_FillSocketCommInfo(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // Without a channel the socket service has no row. This is normal before the channel is made
    // and gives TNQ_OK; the check also ensures that TNQ_GetSocketCommInfo gets a channel to
    // describe.
    if (!ctx.peers.socket.channel) {
        TNQ_INFO(ctx, "SOCK mmgrInstance has not create.");
        return TNQ_OK;
    }
    TNQ_TECOMMINFO_REC_S record;
    TNQ_GetSocketCommInfo(record, ctx);
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TECOMMINFO); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add socket commInfo rec, return code is: 0x%x", result);
        // The framework's own code is returned here, not TNQ_ERR, so callers should compare with
        // TNQ_OK and not with a certain error.
        return result;
    }
    return TNQ_OK;
}
