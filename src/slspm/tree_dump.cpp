// The dump of the static LSP manager's trees. Each entry becomes one line of the text log, its text
// wrapped in the header of its tree; an index tree's entries follow the entry they hang under.
#include "slspm/tree_dump.h"

#include "frame/debug.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/text.h"

namespace {

using EntryText = FixedText<512>;

// The header serves as the format string, so it must hold exactly one %s, which takes the entry's
// text. The text is usually a temporary: it lives until the end of the full expression, so the
// pointer from c_str() holds during the log call and must not be kept after it. Being a macro, it
// expands TNQ_HERE at each use.
#define DUMP_LINE(ctx, header, text) TNQ_LogInfo(ctx, TNQ_HERE, header, (text).c_str())

// Arguments match the format by position and type, so a new field needs both its specifier and its
// argument at the same place. Raw turns the role into the number that %u expects.
EntryText BiSlspText(const TNQ_SLSPM_BISTATICLSP_S& entry) {
    return EntryText().Append(
        "SLSPM BISLSP:LspNameId = %u, LsrRole = %u,LspState = %u, IngressLsrId = 0x%x,EgressLsrId = 0x%x,Mtu = "
        "%u,TunnelId = %d ",
        entry.LspNameId, Raw(entry.LsrRole), entry.ucLspState, entry.IngressLsrId, entry.EgressLsrId, entry.Mtu,
        entry.TunnelId);
}

// Bandwidth and RingBwCt0 are cast to match %d, so a stored 4294967295 reads -1. Only element 0 of
// Bandwidth is shown.
EntryText DirectionText(const TNQ_SLSPM_UNISTATICLSP_S& side) {
    return EntryText().Append(
        "SLSPM UNISTATICLSP:[OutLabel = %u,OutIfIndex = %u,IPv4Addr = 0x%x,Mtu = %u,TunnelId = %d,OutIfCfgFlg = "
        "%u,NHopCfgFlg = %u,InLabel = %u,Bandwidth = %d,Cbs = %u,Pir = %u,Pbs = %u,BackupLabel = %u,RingBwCt0 = "
        "%d,EnterRingId = %u,EnterRingDirect = %u,EnterSinkNodeId = %u,ucLspState = %u]",
        side.OutLabel, side.OutIfIndex, side.NextHopIpAddr, side.Mtu, side.TunnelId, side.OutIfCfgFlg, side.NHopCfgFlg,
        side.InLabel, static_cast<int32_t>(side.Bandwidth[0]), side.Cbs, side.Pir, side.Pbs, side.BackupLabel,
        static_cast<int32_t>(side.RingBwCt0), side.EnterRingId, side.EnterRingDirect, side.EnterSinkNodeId,
        side.ucLspState);
}

// Both numbers are hexadecimal without a 0x prefix: LSP 16 reads 10 here but 16 in BiSlspText and
// CrLspText. Convert before matching lines of different trees.
EntryText UniNodeText(uint32_t lspNameId, uint32_t direction) {
    return EntryText().Append("SLSPM UNISLSP NODE:uiLspNameId = %x, enDirect = %x", lspNameId, direction);
}

// Unlike in DirectionText, the address is decimal and the bandwidth unsigned: an address held as
// 0x0a000001 reads 167772161 here and 0xa000001 there.
EntryText CrLspText(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
    return EntryText().Append(
        "SLSPM Static Cr-Lsp:uiLspNameId = %u, enLsrRole = %u,ucLspState = %u, uiOutLabel = %u, uiOutIfIndex = "
        "%u,uiIPv4Addr = %u, uiMtu = %u, ucOutIfCfgFlg = %u, ucNHopCfgFlg = %u,uiInLabel = %u, usTunnelId= %u, BW= "
        "%u.",
        crLsp.uiLspNameId, Raw(crLsp.LsrRole), crLsp.ucLspState, crLsp.uiOutLabel, crLsp.uiOutIfIndex, crLsp.uiIPv4Addr,
        crLsp.uiMtu, crLsp.ucOutIfCfgFlg, crLsp.ucNHopCfgFlg, crLsp.uiInLabel, uint32_t{crLsp.tunnelKey.tunnelId},
        crLsp.Bandwidth[0]);
}

// Each entry gives three lines in a fixed order. Both directions are written whatever the role, so
// a side may show values that its role does not use.
void DumpBiSlsps(TNQ_LOCAL_S& ctx) {
    for (const TNQ_SLSPM_BISTATICLSP_S& entry : ctx.slspm.biSlsps) {
        DUMP_LINE(ctx, "TNQ SLSPM BISLSP TREE INFO(%s)", BiSlspText(entry));
        DUMP_LINE(ctx, "TNQ SLSPM FORWARD UNIBISLSP INFO(%s)", DirectionText(entry.forward));
        DUMP_LINE(ctx, "TNQ SLSPM BACKWARD UNIBISLSP INFO(%s)", DirectionText(entry.backward));
    }
}

// The lines of directions and CR-LSPs do not repeat the interface index, so only their place after
// the interface's line tells which one they belong to.
void DumpInterfaces(TNQ_LOCAL_S& ctx) {
    for (const TNQ_SLSPM_IF_CB_S& ifCb : ctx.slspm.interfaces) {
        DUMP_LINE(ctx, "TNQ SLSPM SLSPIFCB TREE INFO(%s)",
                  EntryText().Append("SLSPM IF CB:uiIfIndex = %x", ifCb.uiIfIndex));
        for (const TNQ_SLSPM_UNI_NODE_S& node : ifCb.directions) {
            DUMP_LINE(ctx, "TNQ SLSPM UniSlspNode IF TREE INFO(%s)",
                      UniNodeText(node.key.LspNameId, Raw(node.key.direction)));
        }
        for (const TNQ_SLSPM_STATIC_CRLSP_S& crLsp : ifCb.crLspsOut) {
            DUMP_LINE(ctx, "TNQ SLSPM Static Cr-lsp IF TREE INFO(%s)", CrLspText(crLsp));
        }
    }
}

// The route's line shows its out-interface in hexadecimal, not the next hop.
void DumpRouteSubscriptions(TNQ_LOCAL_S& ctx) {
    for (const TNQ_SLSPM_ROUTE_SUBS_NODE_S& route : ctx.lsps.slspRouteSubscriptions) {
        DUMP_LINE(ctx, "TNQ SLSPM ROUTE SUBS TREE INFO(%s)",
                  EntryText().Append("SLSPM RTSUBS CB:uiOutIfIndex = %x", route.outIfIndex));
        // The user's key already holds the name id and the direction, so no lookup is needed.
        for (const SlspRouteUser& user : route.directions) {
            DUMP_LINE(ctx, "TNQ SLSPM UniSlspNode RTSUBS TREE INFO(%s)", UniNodeText(user.key.first, user.key.second));
        }
        // The subscription holds only the CR-LSP's key, so its fields come from a lookup by name
        // id. A user whose CR-LSP is not found gets no line.
        for (const SlspRouteUser& user : route.crLsps) {
            if (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(user.key.first, ctx)) {
                DUMP_LINE(ctx, "TNQ SLSPM Static Cr-lsp RTSUBS TREE INFO(%s)", CrLspText(*crLsp));
            }
        }
    }
}

}  // namespace

// The dump runs to the end of the tree in one call, with no limit such as the walks have: 1000
// bidirectional LSPs give 3001 lines, the opening one included.
void TNQ_SLSPM_DisplayTreeData(SlspTreeKind kind, TNQ_LOCAL_S& ctx) {
    TNQ_LogInfo(ctx, TNQ_HERE, "---------------TNQ_SLSPM_DisplayTreeData-------------------");
    switch (kind) {
        case SlspTreeKind::BiSlsps: DumpBiSlsps(ctx); break;
        case SlspTreeKind::UniNodes:
            for (const TNQ_SLSPM_UNI_NODE_S& node : ctx.slspm.uniNodes) {
                DUMP_LINE(ctx, "TNQ SLSPM UniSlspNode CFG TREE INFO(%s)",
                          UniNodeText(node.key.LspNameId, Raw(node.key.direction)));
            }
            break;
        case SlspTreeKind::Interfaces: DumpInterfaces(ctx); break;
        case SlspTreeKind::ReqNodes:
            for (const TNQ_SLSPM_REQ_NODE_S& node : ctx.slspm.reqNodes) {
                DUMP_LINE(ctx, "TNQ SLSPM BIS REQ LSP TREE INFO(%s)",
                          EntryText().Append("SLSPM BISLSP REQ NODE:uiLspNameId = %x,uiTnlNameId = %x.", node.LspNameId,
                                             node.TnlNameId));
            }
            break;
        case SlspTreeKind::RouteSubscriptions: DumpRouteSubscriptions(ctx); break;
        // The same text is used under interfaces and routes, so one CR-LSP can appear in several
        // dumps; the header tells them apart.
        case SlspTreeKind::CrLsps:
            for (const TNQ_SLSPM_STATIC_CRLSP_S& crLsp : ctx.slspm.crLsps) {
                DUMP_LINE(ctx, "TNQ SLSPM Static Cr-LSP TREE INFO(%s)", CrLspText(crLsp));
            }
            break;
    }
}
