// The two CRC-error displays: the routers that reported a CRC error rate on an LSP's path, a page at a time,
// and the kinds of CRC fault of one LSP. On a transit LSP only the fault of its own in-interface exists; an
// ingress LSP learns its faults from the rates that its reverse LSPs hold.
//
// A page that ends exactly with the last router leaves no cursor, or the next page would begin again where
// this one began. The walk over all LSPs stops as soon as the page is full and then leaves a cursor too.
#include "display/display.h"
#include "display/paging.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnlc/association.h"
#include "tnq/crc.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::crc;

// Where a router list stands: the LSP, its next router, and whether the query named that one LSP.
// The LSPs that one page of the router list over all LSPs looks at, at most.
constexpr uint32_t kRouterListVisits = 2000;

struct RouterWalk {
    TNQ_LSP_KEY_S key;
    uint32_t routerId;
    bool oneLsp;
    bool routersLeft;  // the page filled up before the LSP's last router
};

RouterCursor CursorOf(const RouterWalk& walk) {
    const Ipv4LspId& ids = walk.key.ipv4;
    return {Raw(LspKeyType::P2p), 0,          ids.egress, walk.key.lspId, walk.key.tunnelId,
            ids.extTunnelId,      ids.sender, 0,          walk.routerId,  walk.oneLsp ? 1u : 0u};
}

TNQ_LSP_KEY_S KeyOf(const RouterCursor& cursor) {
    return MakeLspKey(LspKeyType::P2p, cursor.tunnelId, cursor.lspId,
                      {cursor.egress, cursor.extTunnelId, cursor.sender, 0});
}

Result ReadConditions(const QOB_ATOM_S& atom, auto apply, TNQ_LOCAL_S& ctx) {
    const auto each = [&](const QOB_FIELD_COND_S& condition) { apply(condition.fieldId, condition.Number()); };
    return TNQ_ReadPlainDisplayConds(atom, each, ctx);
}

Result TNQ_FillRouterCrcErrRecord(const TNQ_LSP_CRC_ROUTER_S& router, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    RouterRecord record{};
    record.routerId = router.LsrId;
    record.coefficient = router.Coefficient;
    record.power = router.Power;
    if (QOB_AddRec(response, record, CLASSID_DIMDYN_TNQCRCERRLSP) != ZOK_OK) {
        TNQ_ERROR(ctx, "TNQ_FillRouterCrcErrRecord add record failed");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// The LSP's path routers from the walk's router id on, as many as the page still takes.
Result TNQ_ProcRouterCrcErrQuery(const TNQ_LSP_CB_S& lsp, RouterWalk& walk, uint32_t& count, uint32_t pageSize,
                                 QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    walk.routersLeft = false;
    if (ctx.config.uiGlobalBfdEnable == 0) {
        TNQ_INFO(ctx, "global bfd is not enable");
        return TNQ_OK;
    }
    if (!lsp.CrcRateRecord) {
        TNQ_INFO(ctx, "there is no routerCrcErrRecord");
        return TNQ_OK;
    }
    const Ipv4LspId ids = lsp.key.Ipv4();
    TNQ_INFO(ctx,
             "Get TNQ crc display info.(KeyType=%u, P2pEgress=0x%x, P2pLspID=%u, P2pTnnID=%u).P2pExtID=0x%x, "
             "P2pSendAddr=0x%x.\r\n",
             Raw(lsp.key.type), ids.egress, lsp.key.lspId, lsp.key.tunnelId, ids.extTunnelId, ids.sender);
    const CrcRouters& routers = lsp.CrcRateRecord->PathReportCrcRate;
    const TNQ_LSP_CRC_ROUTER_S* router = walk.routerId != 0 ? routers.Find(walk.routerId) : routers.First();
    for (; router; router = routers.Next(*router)) {
        if (count >= pageSize) {
            walk.routerId = router->LsrId;
            walk.routersLeft = true;
            return TNQ_OK;
        }
        if (TNQ_FillRouterCrcErrRecord(*router, response, ctx) != TNQ_OK) {
            walk.routerId = router->LsrId;
            // The response is full before the query number: the next page begins with the router that did not
            // fit.
            walk.routersLeft = count != 0;
            return walk.routersLeft ? TNQ_OK : TNQ_ERR;
        }
        TNQ_INFO(ctx, " [RouterId=0x%x, Coefficient=%u, Power=%u].\r\n", router->LsrId, router->Coefficient,
                 router->Power);
        ++count;
    }
    return TNQ_OK;
}

// The start of the list: the LSP that the conditions name, or the cursor's, or the first.
// The point-to-point LSP that the conditions name; what they leave out stays 0.
Result TNQ_SmpAdpDamCrcErrLspQuery(TNQ_LSP_KEY_S& key, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    key = MakeLspKey(LspKeyType::P2p, 0, 0, {});
    const auto apply = [&](uint8_t field, uint32_t value) {
        switch (field) {
            case kIngressField: key.ipv4.extTunnelId = key.ipv4.sender = value; break;
            case kEgressField: key.ipv4.egress = value; break;
            case kTunnelField: key.tunnelId = static_cast<uint16_t>(value); break;
            case kLspField: key.lspId = static_cast<uint16_t>(value); break;
            default: break;
        }
    };
    return ReadConditions(atom, apply, ctx);
}

// The XC index of the LSP that the condition names; 0 without one.
Result TNQ_SmpAdpDamCrcLspFaultQuery(uint32_t& xcIndex, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    xcIndex = 0;
    const auto apply = [&](uint8_t field, uint32_t value) {
        if (field == kXcIndexField) xcIndex = value;
    };
    return ReadConditions(atom, apply, ctx);
}

Result StartOfList(const YAX_MSG_S& request, const QOB_ATOM_S& atom, RouterWalk& walk, const TNQ_LSP_CB_S*& lsp,
                   TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S& key = walk.key;
    if (TNQ_SmpAdpDamCrcErrLspQuery(key, atom, ctx) != TNQ_OK) return TNQ_ERR;
    const bool named = key.ipv4.egress != 0 || key.lspId != 0 || key.tunnelId != 0 || key.ipv4.extTunnelId != 0;
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) return TNQ_ERR_FAILED;
    RouterCursor cursor{};
    if (size != 0 && QOB_GetOptionData(request, cursor) != ZOK_OK) return TNQ_ERR_FAILED;
    if (named) {
        lsp = TNQ_GetLspCbByKey(key, ctx);
        if (!lsp) {
            TNQ_ERROR(ctx, "display cmd not get the lsp cb");
            return TNQ_ERR;
        }
        walk.oneLsp = true;
        // A framework that sends the conditions again with each page resumes where the cursor of that LSP says.
        const TNQ_LSP_KEY_S resumed = KeyOf(cursor);
        if (size != 0 && cursor.oneLsp == 1 && TNQ_CompareLspKey(resumed, key) == 0) walk.routerId = cursor.routerId;
        return TNQ_OK;
    }
    if (size != 0) {
        key = KeyOf(cursor);
        walk.routerId = cursor.routerId;
        walk.oneLsp = cursor.oneLsp == 1;
        lsp = TNQ_GetLspCbByKey(key, ctx);
        return TNQ_OK;
    }
    lsp = ctx.lsps.byKey.First();
    if (!lsp) {
        TNQ_ERROR(ctx, "display cmd not get the lsp cb");
        return TNQ_ERR;
    }
    key = lsp->key;
    key.type = LspKeyType::P2p;
    return TNQ_OK;
}

// The framework asks for the next page only when told that there is more.
Result LeaveCursor(QOB_RESPONSE_S& response, const RouterWalk& walk, TNQ_LOCAL_S& ctx) {
    const ZOK_RESULT result = QOB_AddOptionData(response, CursorOf(walk));
    TNQ_INFO(ctx, "TNQ_ProcQueryCrcErrLspInfo add last LspCb InfoRec: %d.", result);
    if (result == ZOK_OK) QOB_SetRetCode(response, 0, QOB_RET_MORE);
    return TNQ_OK;
}

// ---- Fault kinds ----

Result TNQ_FillCrcLspFaultInfo(uint32_t interfaceFault, uint32_t transitFault, uint32_t remoteFault,
                               QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const FaultRecord record{0, interfaceFault, transitFault, remoteFault};
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TNQCRCLSPFAULT); result != ZOK_OK) {
        TNQ_ERROR(ctx, "TNQ_FillCrcLspFaultInfo add record failed[InterfaceFault=%u, TransitFault=%u, RemoteFault=%u]",
                  interfaceFault, transitFault, remoteFault);
        return result;
    }
    TNQ_INFO(ctx, "CrcLspFaultInfo add record [InterfaceFault=%u, TransitFault=%u, RemoteFault=%u]", interfaceFault,
             transitFault, remoteFault);
    return TNQ_OK;
}

Result TNQ_GetTransitLspFaultInfo(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_INFO(ctx, "[GetTransitLspFaultInfo]Lsp insegment is null lspXc=0x%x,lspStat=%u", lsp.LspXcIndex,
                 Raw(lsp.LspState));
        return TNQ_OK;
    }
    if (lsp.LspSupportCrc == 0) {
        TNQ_INFO(ctx, "[GetTransitLspFaultInfo]lsp do not support crc");
        return TNQ_OK;
    }
    const TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(inSeg->key.InIfIndex);
    if (!crcIf) {
        TNQ_ERROR(ctx, "[GetTransitLspFaultInfo]CrcIfCb doesn't exist. [uiIfIndex = 0x%x]", inSeg->key.InIfIndex);
        return TNQ_ERR;
    }
    const uint32_t interfaceFault = crcIf->ucCrcErrFlag == 1 ? 1 : 0;
    if (interfaceFault) TNQ_INFO(ctx, "[GetTransitLspFaultInfo]lsp crc type is interface");
    TNQ_FillCrcLspFaultInfo(interfaceFault, 0, 0, response, ctx);
    return TNQ_OK;
}

Result TNQ_GetIngressLspFaultInfo(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& forward, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    ReverseLspRole forwardRole = ReverseLspRole::Other;
    if (forward.LspXcIndex == tunnel.PriLspXcIndex) {
        forwardRole = ReverseLspRole::Primary;
        TNQ_INFO(ctx, "The forward lsp is primary [PriLspXc = 0x%x].", tunnel.PriLspXcIndex);
    } else if (forward.LspXcIndex == tunnel.SecLspXcIndex) {
        forwardRole = ReverseLspRole::HotStandby;
        TNQ_INFO(ctx, "The forward lsp is hot-standby [SecLspXc = 0x%x].", tunnel.SecLspXcIndex);
    }
    const ReverseLspParameters* reverse = tunnel.ReverseLspInfo;
    if (!reverse || tunnel.ReverseLspKeyTbl.empty()) {
        const TNQ_TUNNEL_KEY_S key = reverse ? reverse->stReverseTunnelKey : TNQ_TUNNEL_KEY_S{};
        TNQ_ERROR(ctx,
                  "The ReverseLsps Lspkey is NULL, and reverseTnlKey:P2pExtID = 0x%x, P2pEgress = 0x%x, 2pTnnID  = "
                  "0x%x, ReverseLspCount = 0x%x.",
                  key.Ipv4().extTunnelId, key.Ipv4().egress, key.tunnelId, reverse ? reverse->usReverseLspCount : 0);
        return TNQ_ERR;
    }
    const TNQ_TUNNEL_KEY_S reverseKey = TNQ_GetReverseLspInfoTnnlKey(tunnel);
    uint32_t interfaceFault = 0, transitFault = 0, remoteFault = 0;
    const uint8_t count =
        static_cast<uint8_t>(std::min<size_t>(reverse->usReverseLspCount, tunnel.ReverseLspKeyTbl.size()));
    for (uint8_t i = 0; i < count && !(interfaceFault && transitFault && remoteFault); ++i) {
        const ReverseLspEntry& entry = tunnel.ReverseLspKeyTbl[i];
        // TEM gives a reverse LSP's role in codes of its own, not in the slot codes.
        if (entry.LspRole != forwardRole) {
            TNQ_INFO(ctx, "The forward and reverse lsp type: [ForwardLspRole = 0x%x], [ReverseLspRole = 0x%x]",
                     Raw(forwardRole), Raw(entry.LspRole));
            continue;
        }
        TNQ_INFO(ctx, "The reverse lsp-id: [LspId = 0x%x]", entry.LspId);
        // The tunnel keeps the reverse key without its kind, which the accessor gives it.
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByLspIdOrLspKey(reverseKey, entry.LspId, nullptr, ctx);
        if (!lsp || !lsp->CrcRateRecord) {
            TNQ_INFO(ctx, "The reverse lsp cb is null or CrcRateRecord is null");
            continue;
        }
        const TNQ_CRC_RATE_RECORD_S& rates = *lsp->CrcRateRecord;
        if (rates.IngressReveiveCrcRateCoe != 0) {
            remoteFault = 1;
            TNQ_INFO(ctx, "The lsp crc type is remote pe");
        }
        if (rates.PathReportCrcRateCoe == 0) continue;
        TNQ_INFO(ctx, "The lsp crc type is transit");
        const TNQ_LSP_CRC_ROUTER_S* local = rates.PathReportCrcRate.Find(ctx.self.LsrID);
        if (!local) {
            transitFault = 1;
            continue;
        }
        TNQ_INFO(ctx, "The lsp crc type is interface");
        interfaceFault = 1;
        const bool alone =
            local->Coefficient == rates.PathReportCrcRateCoe && local->Power == rates.PathReportCrcRatePow;
        transitFault = alone ? 0 : 1;
    }
    TNQ_FillCrcLspFaultInfo(interfaceFault, transitFault, remoteFault, response, ctx);
    return TNQ_OK;
}

Result TNQ_ProcCrcLspFaultInfoQuery(uint32_t xcIndex, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    if (!lsp) {
        TNQ_ERROR(ctx, "display cmd not get the lsp cb xcIndex:0x%x", xcIndex);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Get Crc Lsp FaultInfo xcIndex:0x%x", xcIndex);
    switch (lsp->LsrRole) {
        case NodeRole::Transit:
            TNQ_INFO(ctx, "Get transit Crc Lsp FaultInfor ");
            return TNQ_GetTransitLspFaultInfo(*lsp, response, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
        case NodeRole::Egress: TNQ_INFO(ctx, "The egress lsp cb don't have Crc fault type "); return TNQ_OK;
        case NodeRole::Ingress: {
            TNQ_INFO(ctx, "Get ingress Crc Lsp FaultInfo");
            const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp->key, ctx);
            if (!tunnel) {
                TNQ_ERROR(ctx, "The ingress lsp can't get tunnel cb");
                return TNQ_ERR;
            }
            if (TNQ_GetIngressLspFaultInfo(*tunnel, *lsp, response, ctx) != TNQ_OK) {
                TNQ_ERROR(ctx, "The ingress lsp get lsp fault info failed!");
                return TNQ_ERR;
            }
            return TNQ_OK;
        }
        default: TNQ_ERROR(ctx, "The lsp cb not support Crc fault type "); return TNQ_ERR;
    }
}

}  // namespace

Result TNQ_ProcQueryCrcErrLspInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    if (QOB_AddQueryRec(response, 0) != ZOK_OK) return TNQ_ERR;
    uint32_t pageSize = 0;
    if (QOB_GetQueryNum(atom, pageSize) != ZOK_OK || pageSize == 0) {
        TNQ_ERROR(ctx, "get lsp crc err query num failed");
        return TNQ_ERR_FAILED;
    }
    RouterWalk walk{};
    const TNQ_LSP_CB_S* lsp = nullptr;
    if (Result result = StartOfList(request, atom, walk, lsp, ctx); result != TNQ_OK) return result;
    uint32_t count = 0;
    for (uint32_t visits = 1; lsp; ++visits) {
        walk.key = lsp->key;
        walk.key.type = LspKeyType::P2p;
        if (Result result = TNQ_ProcRouterCrcErrQuery(*lsp, walk, count, pageSize, response, ctx); result != TNQ_OK) {
            return result;
        }
        if (walk.routersLeft) return LeaveCursor(response, walk, ctx);
        if (walk.oneLsp) return TNQ_OK;
        lsp = ctx.lsps.byKey.FindNext(lsp->key);
        walk.routerId = 0;
        // A full page leaves a cursor at the next LSP, if there is one; so does a page that has looked at as many
        // LSPs as one call may, for most LSPs may have no router to show.
        if (lsp && (count >= pageSize || visits >= kRouterListVisits)) {
            walk.key = lsp->key;
            walk.key.type = LspKeyType::P2p;
            return LeaveCursor(response, walk, ctx);
        }
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryCrcLspFaultInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                    TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "queryCrcLspFaultInfo add query record failed [uiRet = 0x%x]", result);
        return result;
    }
    uint32_t xcIndex = 0;
    if (const Result result = TNQ_SmpAdpDamCrcLspFaultQuery(xcIndex, atom, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "queryCrcLspFaultInfo adp crc lsp failed [uiRet = 0x%x]", result);
        return TNQ_ERR;
    }
    return TNQ_ProcCrcLspFaultInfoQuery(xcIndex, response, ctx);
}
