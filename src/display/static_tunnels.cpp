// The display of static tunnels: one record for each tunnel that a bidirectional static LSP or a static
// CR-LSP carries, found by the LSP's name, by walking the tunnels, or by walking the LSPs.
//
// A record is built against the key of the LSP's tunnel, which is zero where no tunnel is found. The walk
// over the LSPs counts every LSP towards a page, static or not, up or down, so a page may hold fewer
// records than asked for, or none, and still leave a cursor.
#include "display/display.h"
#include "display/static_display.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::statictunnels;

constexpr uint32_t kAnyIf = 0xFFFFFFFF;

// Role filters: single roles as the control blocks keep them, and these.
constexpr uint8_t kRoleTransitOrEgress = 16;
constexpr uint8_t kRoleNoFilter = 32;

struct TNQ_STATIC_TNL_COND_S {
    uint32_t lspNameId;
    Ipv4Addr destination;
    Ipv4Addr ingress;
    uint16_t tunnelId;
    uint16_t blocking;
    uint32_t inIfIndex;
    uint32_t outIfIndex;
    uint8_t role;
    uint8_t field33;
};

uint8_t TNQ_TransferLsrRoleByCFG(uint8_t configured) {
    switch (configured) {
        case 0: return kRoleNoFilter;
        case 1: return Raw(NodeRole::Ingress);
        case 2: return Raw(NodeRole::Transit);
        case 3: return Raw(NodeRole::Egress);
        case 4: return kRoleTransitOrEgress;
        case 5: return Raw(NodeRole::Bud);
        default: TNQ_REPORT_FAULT("role %u", configured); return 0;
    }
}

Result TNQ_GetStaticTnlDisplayCond(const QOB_ATOM_S& atom, TNQ_STATIC_TNL_COND_S& cond, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "GetStaticTnlDisplayCond begin to GetDisplayCond ");
    const auto apply = [&](uint8_t fieldId, uint32_t value) {
        switch (fieldId) {
            case kNameIdField: cond.lspNameId = value; break;
            case kTunnelIdField: cond.tunnelId = static_cast<uint16_t>(value); break;
            case kRoleField: cond.role = TNQ_TransferLsrRoleByCFG(static_cast<uint8_t>(value)); break;
            case kIngressField: cond.ingress = value; break;
            case kDestinationField: cond.destination = value; break;
            case kIgnoredField: break;
            case kInIfField:
                TNQ_INFO(ctx, "GetStaticTnlDisplayCond recv InIfIndex ");
                cond.inIfIndex = value;
                break;
            case kOutIfField:
                TNQ_INFO(ctx, "GetStaticTnlDisplayCond recv OutIfIndex ");
                cond.outIfIndex = value;
                break;
            case kBlockingField: cond.blocking = static_cast<uint16_t>(value); break;
            case kUnreadField: cond.field33 = static_cast<uint8_t>(value); break;
            default: TNQ_ERROR(ctx, "Unkown Query Condition Item, Fid: %u.\n", fieldId); break;
        }
    };
    return TNQ_ReadStaticDisplayConds(atom, apply, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

// Whether the LSP uses one of the interfaces asked for, on either side.
bool UsesInterface(const TNQ_LSP_CB_S& lsp, const TNQ_STATIC_TNL_COND_S& cond) {
    const auto asked = [&](uint32_t ifIndex) {
        return (cond.inIfIndex != kAnyIf && ifIndex == cond.inIfIndex) ||
               (cond.outIfIndex != kAnyIf && ifIndex == cond.outIfIndex);
    };
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (asked(inSeg.key.InIfIndex)) return true;
    }
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (asked(outSeg.key.OutIfIndex)) return true;
    }
    return false;
}

Result TNQ_CheckStaticTnlCond(const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& lsp,
                              const TNQ_STATIC_TNL_COND_S& cond, TNQ_LOCAL_S& ctx) {
    // The destination is what the record shows as the egress, which an egress LSP's tunnel holds the other way.
    const Ipv4Addr shownEgress = lsp.LsrRole == NodeRole::Egress ? tunnel.ipv4.extTunnelId : tunnel.ipv4.egress;
    if (cond.destination != 0 && cond.destination != shownEgress) {
        TNQ_INFO(ctx, "CheckStaticTnlCond destination dissatisfy");
        return TNQ_ERR_FAILED;
    }
    if (cond.ingress != 0 && cond.ingress != tunnel.ipv4.extTunnelId) {
        TNQ_INFO(ctx, "CheckStaticTnlCond IngressLsrId dissatisfy");
        return TNQ_ERR_FAILED;
    }
    if (cond.tunnelId != 0 && cond.tunnelId != tunnel.tunnelId) {
        TNQ_INFO(ctx, "CheckStaticTnlCond SessionId dissatisfy");
        return TNQ_ERR_FAILED;
    }
    const bool roleFails = cond.role == kRoleTransitOrEgress
                               ? lsp.LsrRole != NodeRole::Transit && lsp.LsrRole != NodeRole::Egress
                               : cond.role != 0 && cond.role != kRoleNoFilter && cond.role != Raw(lsp.LsrRole);
    if (roleFails) {
        TNQ_INFO(ctx, "CheckStaticTnlCond LsrRole dissatisfy");
        return TNQ_ERR_FAILED;
    }
    if (cond.inIfIndex == kAnyIf && cond.outIfIndex == kAnyIf) return TNQ_OK;
    if (!UsesInterface(lsp, cond)) {
        TNQ_INFO(ctx, "CheckStaticTnlCond for out-segment IfIndex dissatisfy");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// The columns of one direction: its first segments and its class-type-0 bandwidth.
struct DirectionColumns {
    uint32_t inIfIndex;
    uint32_t outIfIndex;
    uint32_t inLabel;
    uint32_t outLabel;
    uint32_t hasBandwidth;
    uint32_t bandwidth;
};

DirectionColumns ColumnsOf(const TNQ_LSP_CB_S& lsp) {
    DirectionColumns columns{};
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First()) {
        columns.inIfIndex = inSeg->key.InIfIndex;
        columns.inLabel = inSeg->key.InLabel;
    }
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First()) {
        columns.outIfIndex = outSeg->key.OutIfIndex;
        columns.outLabel = outSeg->key.OutLabel;
    }
    columns.bandwidth = lsp.bandwidth.auiBwStart[0];
    columns.hasBandwidth = columns.bandwidth != 0 ? 1 : 0;
    return columns;
}

void TNQ_FillStaticTnlfwLspInfo(const TNQ_LSP_CB_S& lsp, StaticTunnelRecord& record) {
    const DirectionColumns columns = ColumnsOf(lsp);
    record.fwInIfIndex = columns.inIfIndex;
    record.fwOutIfIndex = columns.outIfIndex;
    record.fwInLabel = columns.inLabel;
    record.fwOutLabel = columns.outLabel;
    record.fwHasBandwidth = columns.hasBandwidth;
    record.fwBandwidth = columns.bandwidth;
}

void TNQ_FillStaticTnlbwLspInfo(const TNQ_LSP_CB_S& lsp, StaticTunnelRecord& record) {
    const DirectionColumns columns = ColumnsOf(lsp);
    record.bwInIfIndex = columns.inIfIndex;
    record.bwOutIfIndex = columns.outIfIndex;
    record.bwInLabel = columns.inLabel;
    record.bwOutLabel = columns.outLabel;
    record.bwHasBandwidth = columns.hasBandwidth;
    record.bwBandwidth = columns.bandwidth;
}

// A bidirectional static LSP that is down has no record.
Result TNQ_GetStaticTnlCreateTime(const TNQ_LSP_CB_S& forward, StaticTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(forward.key.slsp.LspNameId, ctx);
    if (!entry || entry->ucLspState == TNQ_LSP_DOWN) return TNQ_ERR_FAILED;
    record.upTime = diag::TimeOf(entry->upTime);
    return TNQ_OK;
}

Result AddRecord(QOB_RESPONSE_S& response, const StaticTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_SHWSTATICTNL); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

Result TNQ_FillStaticTnlInfo(QOB_RESPONSE_S& response, const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& forward,
                             const TNQ_LSP_CB_S& reverse, TNQ_LOCAL_S& ctx) {
    StaticTunnelRecord record{};
    record.lspNameId = forward.key.slsp.LspNameId;
    record.role = TNQ_ConvertLsrRoleFromTNQI(forward.LsrRole);
    if (TNQ_GetStaticTnlCreateTime(forward, record, ctx) != TNQ_OK) return TNQ_OK;
    record.kind = kBidirectional;
    TNQ_FillStaticTnlfwLspInfo(forward, record);
    TNQ_FillStaticTnlbwLspInfo(reverse, record);
    const bool atEgress = forward.LsrRole == NodeRole::Egress;
    record.tunnelId = tunnel.tunnelId;
    record.ingress = atEgress ? tunnel.ipv4.egress : tunnel.ipv4.extTunnelId;
    record.egress = atEgress ? tunnel.ipv4.extTunnelId : tunnel.ipv4.egress;
    return AddRecord(response, record, ctx);
}

Result TNQ_FillCrStaticTnlInfo(QOB_RESPONSE_S& response, const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& lsp,
                               TNQ_LOCAL_S& ctx) {
    StaticTunnelRecord record{};
    const uint32_t lspNameId = lsp.key.slsp.LspNameId;
    record.lspNameId = lspNameId;
    record.role = TNQ_ConvertLsrRoleFromTNQI(lsp.LsrRole);
    if (record.role == 0) TNQ_REPORT_FAULT("role %u", Raw(lsp.LsrRole));
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (!crLsp) {
        TNQ_INFO(ctx, "Not find the slsp.");
        return TNQ_OK;
    }
    if (crLsp->ucLspState == TNQ_LSP_DOWN) {
        TNQ_INFO(ctx, "The static cr lsp is down.");
        return TNQ_OK;
    }
    record.upTime = diag::TimeOf(crLsp->upTime);
    record.kind = kConstrained;
    TNQ_FillStaticTnlfwLspInfo(lsp, record);
    record.tunnelId = tunnel.tunnelId;
    record.ingress = tunnel.ipv4.extTunnelId;
    record.egress = tunnel.ipv4.egress;
    return AddRecord(response, record, ctx);
}

// At most the bidirectional LSP and the CR-LSP of the name, and no paging. Each has a tunnel copy of its own:
// a CR-LSP without a tunnel is shown with none, not with the bidirectional LSP's.
Result TNQ_DisplayStaticTnlByLspNameId(QOB_RESPONSE_S& response, const TNQ_STATIC_TNL_COND_S& cond, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = cond.lspNameId;
    TNQ_TUNNEL_KEY_S tunnel{};
    if (const TNQ_LSP_CB_S* forward = TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx)) {
        const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(forward->key, ctx);
        if (!reverse) {
            TNQ_INFO(ctx, "DisplaySTnlByNameId not find rsvlspCb, lspNameId is %u", lspNameId);
            return TNQ_OK;
        }
        if (forward->LsrRole != NodeRole::Transit) {
            tunnel = TNQ_TunnelKeyOfLsp(
                *forward, [&] { TNQ_INFO(ctx, "DisplaySTnlByNameId not find TnlCb, lspNameId is %u", lspNameId); },
                ctx);
        }
        if (TNQ_CheckStaticTnlCond(tunnel, *forward, cond, ctx) != TNQ_OK) return TNQ_OK;
        TNQ_FillStaticTnlInfo(response, tunnel, *forward, *reverse, ctx);
    }
    const TNQ_LSP_CB_S* crLsp = TNQ_GetLspCbByKey(MakeStaticCrLspKey(lspNameId), ctx);
    if (!crLsp) return TNQ_OK;
    tunnel = {};
    if (crLsp->LsrRole != NodeRole::Transit) {
        tunnel = TNQ_TunnelKeyOfLsp(
            *crLsp, [&] { TNQ_INFO(ctx, "DisplayCrSTnlByNameId not find TnlCb, lspNameId is %u", lspNameId); }, ctx);
    }
    if (TNQ_CheckStaticTnlCond(tunnel, *crLsp, cond, ctx) != TNQ_OK) return TNQ_OK;
    return TNQ_FillCrStaticTnlInfo(response, tunnel, *crLsp, ctx);
}

// One tunnel of the walk over the tunnels: TNQ_ERR_FAILED when it does not count, the framework's code when its
// record did not fit in the response.
Result TNQ_FillInfoForDisplayStaticTnl(QOB_RESPONSE_S& response, const TNQ_TUNNEL_CB_S& tunnel,
                                       const TNQ_STATIC_TNL_COND_S& cond, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx);
    if (!lsp) {
        TNQ_INFO(ctx, "Can't find lspCb, lspIndex is %u", tunnel.PriLspXcIndex);
        return TNQ_ERR_FAILED;
    }
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    switch (lsp->key.type) {
        case LspKeyType::BiStatic: {
            const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp->key, ctx);
            if (!reverse) {
                TNQ_INFO(ctx, "Can not find rsvlspCb, lspIndex is %u", lsp->LspXcIndex);
                return TNQ_ERR_FAILED;
            }
            if (lsp->key.slsp.direction == SlspDirection::Backward) std::swap(lsp, reverse);
            if (TNQ_CheckStaticTnlCond(key, *lsp, cond, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
            const Result filled = TNQ_FillStaticTnlInfo(response, key, *lsp, *reverse, ctx);
            if (filled == TNQ_ERR_FAILED) {
                TNQ_ERROR(ctx, "FillStaticTnlInfo Error, lspIndex is %u", lsp->LspXcIndex);
            }
            return filled == TNQ_ERR_FAILED ? TNQ_OK : filled;
        }
        case LspKeyType::StaticCr: {
            if (TNQ_CheckStaticTnlCond(key, *lsp, cond, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
            const Result filled = TNQ_FillCrStaticTnlInfo(response, key, *lsp, ctx);
            if (filled == TNQ_ERR_FAILED) {
                TNQ_ERROR(ctx, "FillCrStaticTnlInfo Error, lspIndex is %u", lsp->LspXcIndex);
            }
            return filled == TNQ_ERR_FAILED ? TNQ_OK : filled;
        }
        default: return TNQ_OK;
    }
}

Result TNQ_DisplayStaticTnlByTnlKey(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                    const TNQ_STATIC_TNL_COND_S& cond, TNQ_LOCAL_S& ctx) {
    uint32_t queryNum = 0;
    if (Result result = TNQ_ReadQueryNum(atom, queryNum, ctx); result != TNQ_OK) return result;
    const TunnelsByKey& tunnels = ctx.tunnels.byKey;
    // A response holds fewer records than a large query number may ask for: once the page holds a record, the
    // page ends before the tunnel whose record did not fit, and the next one begins with it.
    uint32_t count = 0;
    bool shown = false;
    for (const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTnnlCbForDisplay(request, ctx); tunnel;) {
        const TNQ_TUNNEL_CB_S* next = tunnels.Next(*tunnel);
        const Result filled = TNQ_FillInfoForDisplayStaticTnl(response, *tunnel, cond, ctx);
        if (filled != TNQ_OK && filled != TNQ_ERR_FAILED && shown) {
            return TNQ_EndStaticDisplayPage(response, TNQ_TunnelKeyCursorOf(tunnel->TunnelKey), count, ctx);
        }
        shown = shown || filled == TNQ_OK;
        const bool counts = filled != TNQ_ERR_FAILED;
        if (counts && ++count >= queryNum && next) {
            return TNQ_EndStaticDisplayPage(response, TNQ_TunnelKeyCursorOf(next->TunnelKey), count, ctx);
        }
        tunnel = next;
    }
    return TNQ_OK;
}

// The key of the tunnel that a static CR-LSP's record is built against, or none when it is passed over.
std::optional<TNQ_TUNNEL_KEY_S> CrLspTunnelKey(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = lsp.key.slsp.LspNameId;
    if (lsp.LsrRole == NodeRole::Ingress) {
        TNQ_INFO(ctx, "FillCrStaticTnlInfo FindTnlCb, NameId is %u", lspNameId);
        return TNQ_TunnelKeyOfLsp(
            lsp, [&] { TNQ_INFO(ctx, "FillCrStaticTnlInfoWithNoCond not find tnlCb, lspNameId is %u", lspNameId); },
            ctx);
    }
    if (lsp.LsrRole != NodeRole::Egress) return TNQ_TUNNEL_KEY_S{};
    // An egress has no tunnel here; the manager knows the one that ends at this node.
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (!crLsp) {
        TNQ_INFO(ctx, "Get static cr lsp tree node failed, lspNameId is %u", lspNameId);
        return std::nullopt;
    }
    return MakeTunnelKey(TunnelKeyType::P2p, ctx.self.LsrID, crLsp->tunnelKey.tunnelId,
                         crLsp->tunnelKey.ipv4.extTunnelId);
}

// What an LSP of the walk over the LSPs did to the page.
enum class Filled : uint8_t {
    Passed,  // it does not count
    Counted,
    NoRoom,  // it counts, but its record did not fit in the response
};

Filled FilledBy(Result added) { return added == TNQ_OK || added == TNQ_ERR_FAILED ? Filled::Counted : Filled::NoRoom; }

Filled FillOneLsp(QOB_RESPONSE_S& response, const TNQ_LSP_CB_S& lsp, const TNQ_STATIC_TNL_COND_S& cond,
                  TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = lsp.key.slsp.LspNameId;
    TNQ_TUNNEL_KEY_S tunnel{};
    switch (lsp.key.type) {
        case LspKeyType::BiStatic: {
            if (lsp.key.slsp.direction == SlspDirection::Backward) return Filled::Passed;
            if (lsp.LsrRole != NodeRole::Transit) {
                TNQ_INFO(ctx, "FillStaticTnlInfo FindTnlCb, NameId is %u", lspNameId);
                tunnel = TNQ_TunnelKeyOfLsp(
                    lsp,
                    [&] { TNQ_INFO(ctx, "FillStaticTnlInfoWithNoCond not find tnlCb, lspNameId is %u", lspNameId); },
                    ctx);
            }
            const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
            if (!reverse) {
                TNQ_INFO(ctx, "DisplaySTnlByNameId not find rsvlspCb, lspNameId is %u", lspNameId);
                return Filled::Passed;
            }
            TNQ_INFO(ctx, "FillStaticTnlInfo FindbwLspCb, NameId is %u", lspNameId);
            if (TNQ_CheckStaticTnlCond(tunnel, lsp, cond, ctx) != TNQ_OK) return Filled::Passed;
            TNQ_INFO(ctx, "FillStaticTnlInfo CheckStaticTnlCond, lspNameId is %u", lspNameId);
            const Result added = TNQ_FillStaticTnlInfo(response, tunnel, lsp, *reverse, ctx);
            if (added == TNQ_ERR_FAILED) {
                TNQ_ERROR(ctx, "FillStaticTnlInfo FillStaticTnlInfo Error, lspNameId is %u", lspNameId);
            }
            return FilledBy(added);
        }
        case LspKeyType::StaticCr: {
            const std::optional<TNQ_TUNNEL_KEY_S> key = CrLspTunnelKey(lsp, ctx);
            if (!key) return Filled::Passed;
            if (TNQ_CheckStaticTnlCond(*key, lsp, cond, ctx) != TNQ_OK) return Filled::Passed;
            TNQ_INFO(ctx, "FillCrStaticTnlInfo CheckStaticTnlCond, lspNameId is %u", lspNameId);
            const Result added = TNQ_FillCrStaticTnlInfo(response, *key, lsp, ctx);
            if (added == TNQ_ERR_FAILED) {
                TNQ_ERROR(ctx, "FillCrStaticTnlInfo FillStaticTnlInfo Error, lspNameId is %u", lspNameId);
            }
            return FilledBy(added);
        }
        default: return Filled::Counted;
    }
}

Result TNQ_TraverseFillStaticTnlInfo(QOB_RESPONSE_S& response, const TNQ_LSP_CB_S* lsp,
                                     const TNQ_STATIC_TNL_COND_S& cond, uint32_t queryNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Begin to FillStaticTnlInfo");
    const LspsByKey& lsps = ctx.lsps.byKey;
    // A response holds fewer records than a large query number may ask for: once the page holds a record, the
    // page ends before the LSP whose record did not fit, and the next one begins with it.
    uint32_t count = 0;
    while (lsp) {
        const TNQ_LSP_CB_S* next = lsps.Next(*lsp);
        TNQ_INFO(ctx, "FillStaticTnlInfo Traverse LspCb, lspNameId is %u", lsp->key.slsp.LspNameId);
        const Filled filled = FillOneLsp(response, *lsp, cond, ctx);
        if (filled == Filled::NoRoom && count != 0) {
            return TNQ_EndStaticDisplayPage(response, TNQ_LspKeyCursorOf(lsp->key), count, ctx);
        }
        if (filled != Filled::Passed && ++count >= queryNum && next) {
            return TNQ_EndStaticDisplayPage(response, TNQ_LspKeyCursorOf(next->key), count, ctx);
        }
        lsp = next;
    }
    return TNQ_OK;
}

Result TNQ_TraverseDisplayStaticTnl(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                    const TNQ_STATIC_TNL_COND_S& cond, TNQ_LOCAL_S& ctx) {
    LspPageStart start{};
    if (Result result = TNQ_ReadLspPageStart(atom, request, start, ctx); result != TNQ_OK) return result;
    const LspsByKey& lsps = ctx.lsps.byKey;
    const TNQ_LSP_CB_S* first = start.from ? lsps.FindOrNext(*start.from) : lsps.First();
    if (!first) return TNQ_OK;
    return TNQ_TraverseFillStaticTnlInfo(response, first, cond, start.queryNum, ctx);
}

}  // namespace

Result TNQ_ProcQueryStaticTnl(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                              TNQ_LOCAL_S& ctx) {
    TNQ_STATIC_TNL_COND_S cond{};
    cond.inIfIndex = cond.outIfIndex = kAnyIf;
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    TNQ_GetStaticTnlDisplayCond(atom, cond, ctx);
    if (cond.blocking != 0) return TNQ_OK;
    if (cond.lspNameId != 0) {
        TNQ_DisplayStaticTnlByLspNameId(response, cond, ctx);
    } else if (cond.destination != 0 || cond.ingress != 0 || cond.tunnelId != 0) {
        TNQ_DisplayStaticTnlByTnlKey(response, atom, request, cond, ctx);
    } else {
        TNQ_TraverseDisplayStaticTnl(response, atom, request, cond, ctx);
    }
    return TNQ_OK;
}
