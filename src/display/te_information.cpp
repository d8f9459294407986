// The TE tunnel and TE LSP information displays: the tunnels or LSPs of one kind, a page at a time.
//
// A tunnel page counts the tunnels it visits, listed or not, so a page may be short or empty and still
// have a cursor. An LSP page counts the LSPs it lists. Neither walk leaves the tree it began in.
#include "display/display.h"
#include "display/lsp_cursor.h"
#include "display/paging.h"
#include "display/tunnel_cursor.h"
#include "store/tunnel.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::teinfo;

// ---- Tunnels ----

struct TunnelKinds {
    // The kinds are kept as the numbers that the conditions gave, and FillTeTunnel tests each for
    // exactly 1. A gmpls of 2 therefore lists no GMPLS tunnel, and because it is not 0 it shuts
    // out the point-to-point tunnels as well.
    uint32_t gmpls;
    uint32_t p2mp;
    // The condition's number is cut to its low 8 bits for these two, so 256 counts as not asked
    // for and 257 counts as 1.
    uint8_t srh;
    uint8_t ipv6;
};

// Whether the tunnel is of a kind asked for, with its record.
bool FillTeTunnel(const TNQ_TUNNEL_CB_S& tunnel, const TunnelKinds& kinds, TeTunnelRecord& record) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    const auto type = Raw(key.type);
    // The caller hands in the same record for each tunnel and the branches below fill different
    // fields. Without the reset a GMPLS tunnel listed after a P2MP one would still show p2mp and
    // the P2MP id.
    record = {};
    record.tunnelId = key.tunnelId;
    record.queryValue = kQueryValue;
    record.up = tunnel.IsUp() ? 1 : 0;
    // Point-to-point tunnels are what a query without kinds lists. No condition names them, and
    // asking for GMPLS or P2MP tunnels drops them.
    const bool p2p = key.type == TunnelKeyType::P2p && kinds.gmpls == 0 && kinds.p2mp == 0;
    if (p2p || (key.type == TunnelKeyType::Gmpls && kinds.gmpls == 1)) {
        record.ingress = key.ipv4.extTunnelId;
        record.egress = key.ipv4.egress;
        return true;
    }
    if (kinds.p2mp == 1 && key.type == TunnelKeyType::P2mp) {
        record.ingress = key.ipv4.extTunnelId;
        record.p2mp = kinds.p2mp;
        // A P2MP key holds its P2MP id where the other IPv4 keys hold the egress, so the record's
        // egress stays empty here.
        record.p2mpId = key.ipv4.egress;
        return true;
    }
    // The type is tested bit by bit here, not for equality as above: a tunnel whose type carries
    // the SRH bit matches srh == 1 whatever other bits it has.
    if ((kinds.srh == 1 && (type & TNQ_TNNL_TYPE_SRH) != 0) || (kinds.ipv6 == 1 && (type & TNQ_TNNL_TYPE_IPV6) != 0)) {
        record.ipv6Ingress = key.ipv6.ingress;
        record.ipv6Egress = key.ipv6.egress;
        // These two repeat the query, not the tunnel: when both kinds are asked for, a tunnel that
        // matched by one bit alone is recorded with both set to 1.
        record.srh = kinds.srh;
        record.ipv6 = kinds.ipv6;
        return true;
    }
    return false;
}

}  // namespace

Result TNQ_GetTunnelInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc query command: display mpls te tunnel-information,DownLoadXcType:%u.\r\n",
             ctx.config.uiDownloadXcType);
    // The return code goes in before the query is read, so each later exit leaves a response that
    // already holds it.
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add query return code, return code is: 0x%x\n", result);
        return TNQ_OK;
    }
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    // Counts that cannot be read are the one case answered with TNQ_ERR. A refused condition or an
    // unreadable cursor ends further down with TNQ_OK and no tunnel listed.
    if (TNQ_ReadDisplayQuery(atom, condNum, queryNum, ctx) != TNQ_OK) return TNQ_ERR;

    TunnelKinds kinds{};
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        const uint32_t value = condition.Number();
        switch (condition.fieldId) {
            case kTunnelQuery: return value == kQueryValue ? TNQ_OK : TNQ_ERR;
            case kGmplsTunnels: kinds.gmpls = value; break;
            case kP2mpTunnels: kinds.p2mp = value; break;
            case kSrhTunnels: kinds.srh = static_cast<uint8_t>(value); break;
            case kIpv6Tunnels: kinds.ipv6 = static_cast<uint8_t>(value); break;
            // An unknown field is logged and passed over; it does not refuse the query.
            default: TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId); break;
        }
        return TNQ_OK;
    };
    if (TNQ_ReadDisplayConds(atom, condNum, apply, ctx) != TNQ_OK) return TNQ_OK;

    TunnelDisplayKey cursor{};
    Result result = TNQ_OK;
    const TNQ_TUNNEL_CB_S* tunnel = nullptr;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable:
        case PageStart::Failed: return TNQ_OK;
        case PageStart::First:
            // The kinds choose the tree for the first page: any srh or ipv6 value other than 0
            // starts in the IPv6 tree, even when GMPLS tunnels are asked for too. Later pages take
            // the tree from the cursor's key instead.
            tunnel = kinds.srh != 0 || kinds.ipv6 != 0 ? ctx.tunnels.byIpv6Key.First() : ctx.tunnels.byKey.First();
            break;
        case PageStart::Cursor: {
            // The cursor names the first tunnel not yet visited, not the last one visited.
            // FindOrNext takes that tunnel or, if it was deleted between the pages, the one after
            // it, so no neighbour is skipped or repeated.
            const TNQ_TUNNEL_KEY_S key = cursor.Key();
            tunnel = ctx.tunnels.TreeOf(key).FindOrNext(key);
            break;
        }
    }
    // A response holds fewer records than a large query number may ask for: the page ends before the tunnel
    // whose record did not fit, and the next one begins with it. Only a page that holds a record ends so.
    TeTunnelRecord record{};
    bool added = false;
    // With a query number of 10 the walk visits ten tunnels; at the eleventh visited is 10 and
    // that tunnel's key becomes the cursor. If the tree ends at the tenth, tunnel is null, the
    // loop stops and no cursor is left.
    for (uint32_t visited = 0; tunnel; ++visited) {
        if (visited >= queryNum) {
            TNQ_LeavePageCursor(response, TNQ_TunnelDisplayKeyOf(tunnel->TunnelKey), ctx);
            return TNQ_OK;
        }
        if (FillTeTunnel(*tunnel, kinds, record)) {
            // A tunnel whose record fails on a page that holds none yet is passed over and the
            // walk goes on. Leaving a cursor there would send each following page back to the same
            // tunnel.
            if (TNQ_AddPageRecord(response, record, CLASSID_DIMDYN_TETUNNELINFO, ctx) == TNQ_OK) {
                added = true;
            } else if (added) {
                TNQ_LeavePageCursor(response, TNQ_TunnelDisplayKeyOf(tunnel->TunnelKey), ctx);
                return TNQ_OK;
            }
        }
        tunnel = ctx.tunnels.TreeOf(tunnel->TunnelKey).Next(*tunnel);
    }
    return TNQ_OK;
}

// ---- LSPs ----

namespace {

// Single bits, so that one byte holds any mix of kinds: SRH and IPv6 together give 12.
enum LspKindFlag : uint8_t { kGmplsFlag = 1, kP2mpFlag = 2, kSrhFlag = 4, kIpv6Flag = 8 };

// What the conditions ask: the key of one GMPLS LSP when `specific`, and the kinds.
struct LspQuery {
    // Becomes 1 once an ingress condition is read. The other parts of the key do not set it, so an
    // egress, tunnel id or LSP id that comes without an ingress is stored but not compared.
    uint32_t specific;
    uint8_t flags;
    Ipv4Addr extTunnelId;
    Ipv4Addr egress;
    uint16_t tunnelId;
    uint16_t lspId;
};

// Reads a value at the width that the field has, whatever the condition says; a shorter one reads as 0.
uint32_t FixedWidthValue(const QOB_FIELD_COND_S& condition, size_t width) {
    // The length is checked first because the loop reads width bytes without looking at the size
    // again.
    if (condition.value.size() < width) return 0;
    uint32_t value = 0;
    // The first byte is the highest: bytes 01 02 at width 2 give 0x0102, which is 258. Bytes past
    // the width are ignored, so 00 00 00 07 at width 2 gives 0.
    for (size_t i = 0; i < width; ++i) value = value << 8 | condition.value[i];
    return value;
}

}  // namespace

// TNQ_GetLspInfo passes query.specific and query.flags for the first two references, so they are
// fields of the query itself. A caller that keeps them elsewhere must copy them in, because
// TNQ_FillShowLspInfo reads them from the query.
Result TNQ_SetLspInfoInputPara(uint32_t& specific, uint8_t& flags, LspQuery& query, const QOB_FIELD_COND_S& condition) {
    const auto word = [&] { return FixedWidthValue(condition, sizeof(uint32_t)); };
    const auto half = [&] { return static_cast<uint16_t>(FixedWidthValue(condition, sizeof(uint16_t))); };
    const auto byte = [&] { return FixedWidthValue(condition, sizeof(uint8_t)); };
    switch (condition.fieldId) {
        case kLspIngress:
            query.extTunnelId = word();
            specific = 1;
            break;
        case kLspEgress: query.egress = word(); break;
        case kLspTunnelId: query.tunnelId = half(); break;
        case kLspLspId: query.lspId = half(); break;
        case kLspQuery:
            if (word() != kQueryValue) return TNQ_ERR_FAILED;
            break;
        case kGmplsLsps:
            // The kind conditions set bits and do not clear them: a later 0 for the same field
            // leaves an earlier bit standing.
            if (word() != 0) flags |= kGmplsFlag;
            break;
        case kP2mpLsps:
            if (word() != 0) flags |= kP2mpFlag;
            break;
        case kSrhLsps:
            if (byte() != 0) flags |= kSrhFlag;
            break;
        case kIpv6Lsps:
            if (byte() != 0) flags |= kIpv6Flag;
            break;
        default: break;
    }
    return TNQ_OK;
}

Result TNQ_GetLspInfoInputPara(const QOB_ATOM_S& atom, uint32_t& specific, uint8_t& flags, uint8_t condNum,
                               LspQuery& query, TNQ_LOCAL_S& ctx) {
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        return TNQ_SetLspInfoInputPara(specific, flags, query, condition) == TNQ_OK ? TNQ_OK : TNQ_ERR;
    };
    return TNQ_ReadDisplayConds(atom, condNum, apply, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

void TNQ_FillStaticLspInfo(const TNQ_LSP_CB_S& lsp, TeLspRecord& record, TNQ_LOCAL_S& ctx) {
    // A static LSP's ends and tunnel id are taken from its tunnel. If no tunnel is found those
    // fields stay empty and the LSP is still listed, with its name id.
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) {
        const Ipv4Session ends = tunnel->TunnelKey.Ipv4();
        record.ingress = ends.extTunnelId;
        record.egress = ends.egress;
        record.tunnelId = tunnel->TunnelKey.tunnelId;
        record.lspId = 0;
    }
    record.nameId = lsp.key.slsp.LspNameId;
    if (lsp.key.type == LspKeyType::BiStatic) record.direction = static_cast<uint8_t>(Raw(lsp.key.slsp.direction));
}

Result TNQ_FillShowLspInfo(const TNQ_LSP_CB_S& lsp, TeLspRecord& record, const LspQuery& query, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    const bool p2mp = key.type == LspKeyType::P2mp;
    // The P2MP bit overrides the GMPLS bit: a query with both lists P2MP LSPs and refuses the
    // GMPLS ones.
    if ((query.flags & kP2mpFlag) != 0) {
        if (!p2mp) {
            TNQ_INFO(ctx, "Fill lsp info record, the query type is P2MP, but the lsp type is not P2Pmp");
            return TNQ_ERR_FAILED;
        }
        // A specific query names a GMPLS LSP, so together with the P2MP bit it matches nothing.
        if (query.specific == 1) return TNQ_ERR_FAILED;
        record.ingress = key.ipv4.sender;
        record.p2mpId = key.ipv4.egress;
        record.tunnelId = key.tunnelId;
        record.lspId = key.lspId;
        record.p2mp = 1;
    } else {
        if (p2mp) {
            TNQ_INFO(ctx, "Fill lsp info record, the query type is not P2MP, but the lsp type is P2Pmp");
            return TNQ_ERR_FAILED;
        }
        const bool gmpls = key.type == LspKeyType::Gmpls;
        const bool gmplsWanted = (query.flags & kGmplsFlag) != 0;
        if (query.specific == 1) {
            // The type and all four parts of the key must match. A part for which no condition
            // came is 0 in the query and so has to be 0 in the key.
            const bool named = gmpls && key.ipv4.extTunnelId == query.extTunnelId && key.ipv4.egress == query.egress &&
                               key.lspId == query.lspId && key.tunnelId == query.tunnelId;
            if (!named || !gmplsWanted) return TNQ_ERR_FAILED;
        } else if ((gmpls && !gmplsWanted) || (key.type == LspKeyType::P2p && gmplsWanted)) {
            // Without the GMPLS bit point-to-point LSPs stay and GMPLS ones go, with it the
            // reverse. A static key is of neither type and passes both ways.
            return TNQ_ERR_FAILED;
        }
        if (gmpls || key.type == LspKeyType::P2p) {
            record.ingress = key.ipv4.extTunnelId;
            record.egress = key.ipv4.egress;
            record.tunnelId = key.tunnelId;
            record.lspId = key.lspId;
        }
        if (key.IsStatic()) TNQ_FillStaticLspInfo(lsp, record, ctx);
    }
    const bool srh = (query.flags & kSrhFlag) != 0 && key.type == LspKeyType::Srh;
    if (srh || ((query.flags & kIpv6Flag) != 0 && key.type == LspKeyType::Ipv6)) {
        record.tunnelId = key.tunnelId;
        record.lspId = key.lspId;
        record.ipv6Ingress = key.ipv6.ingress;
        record.ipv6Egress = key.ipv6.egress;
    }
    record.up = lsp.LspState == TNQ_LSP_UP ? 1 : 0;
    return TNQ_OK;
}

Result TNQ_GetLspInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc query command: display mpls te lsp-information.\r\n");
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add query return code, return code is: 0x%x\n", result);
        return TNQ_OK;
    }
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_ReadDisplayQuery(atom, condNum, queryNum, ctx) != TNQ_OK) return TNQ_ERR;
    LspQuery query{};
    if (TNQ_GetLspInfoInputPara(atom, query.specific, query.flags, condNum, query, ctx) != TNQ_OK) return TNQ_OK;

    LspKeyImage cursor{};
    Result result = TNQ_OK;
    const TNQ_LSP_CB_S* lsp = nullptr;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable:
        case PageStart::Failed: return TNQ_OK;
        case PageStart::First:
            lsp = (query.flags & (kSrhFlag | kIpv6Flag)) != 0 ? ctx.lsps.ipv6ByKey.First() : ctx.lsps.byKey.First();
            break;
        case PageStart::Cursor: {
            // As for tunnels, the cursor is the LSP to begin with, and a deleted one gives way to
            // its successor.
            const TNQ_LSP_KEY_S key = TNQ_LspKeyOfImage(cursor);
            lsp = ctx.lsps.TreeFor(key).FindOrNext(key);
            break;
        }
    }
    TeLspRecord record{};
    uint32_t count = 0;
    for (; lsp; lsp = ctx.lsps.TreeFor(lsp->key).Next(*lsp)) {
        // This comes before the filters, so the cursor may name an LSP that the next page does not
        // list. With a query number of 2, no kinds and a tree of P2P, GMPLS, P2P, P2P, the first
        // and third are listed and the fourth becomes the cursor.
        if (count >= queryNum) {
            TNQ_LeaveNextPage(response, TNQ_LspKeyImageOf(lsp->key), ctx);
            return TNQ_OK;
        }
        // Skipped LSPs do not count towards the page, and continue still moves on to the next LSP.
        if (lsp->key.type == LspKeyType::Ring) continue;
        // Each kind of LSP fills its own fields, so values of the previous LSP must not stay.
        record = {};
        if (TNQ_FillShowLspInfo(*lsp, record, query, ctx) != TNQ_OK) continue;
        // When the very first record fails, no cursor is left: the next page would begin with the
        // same LSP and could fail in the same way.
        if (const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_TELSPINFO); added != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_AddRec return %d", added);
            // The response is full before the query number: the next page begins with the LSP that did not fit.
            if (count != 0) TNQ_LeaveNextPage(response, TNQ_LspKeyImageOf(lsp->key), ctx);
            return TNQ_OK;
        }
        ++count;
    }
    return TNQ_OK;
}
