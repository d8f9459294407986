// The display of static LSPs: a record for each LSP control block of a bidirectional static LSP (one a
// direction) or of a static CR-LSP, filtered by its tunnel, role, labels, interfaces and next hop.
//
// Without a condition on the tunnel the LSPs are walked in key order; the static ones lie together, so the
// walk starts and ends there. With one, the tunnels are walked and each shows its primary LSP, and for a
// bidirectional static LSP its reverse one too. A page is full after any record, so a page may end between
// a tunnel's two directions: its cursor then says so, and the next page begins with the reverse LSP.
#include "display/display.h"
#include "display/static_display.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"
#include "zok/kew.h"

namespace {

using namespace ted::staticlsp;

// Stands for "no value" in two places: in the condition, for an interface or query mode that was
// not given, and in the record, for a label or interface column that no segment fills.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kHostMask = 32;

// "Not given" differs by field. It is 0 for addresses, role, tunnel id and blocking, kNone for the
// interfaces and the query mode, and a false flag for the labels. A merely zeroed condition would
// therefore filter on interface 0, so TNQ_ProcQueryMplsStaticLsp sets the kNone fields before the
// atom is read.
struct TNQ_MPLS_SLSP_COND_S {
    Ipv4Addr destination;
    Ipv4Addr nextHop;
    bool byInLabel;
    uint32_t inLabel;
    bool byOutLabel;
    uint32_t outLabel;
    uint32_t inIfIndex;
    uint32_t outIfIndex;
    uint8_t role;
    Ipv4Addr ingress;
    uint16_t tunnelId;
    uint16_t blocking;
    uint32_t maskLength;
    uint32_t queryMode;
};

// The result is the raw NodeRole value that TNQ_CheckMplsSLspCond compares with. A number outside
// 1 to 3 reports a fault and gives 0, which that check takes as no condition on the role.
uint8_t TNQ_TransferMplsSLspLsrRoleByCFG(uint8_t configured) {
    switch (configured) {
        case 1: return Raw(NodeRole::Ingress);
        case 2: return Raw(NodeRole::Transit);
        case 3: return Raw(NodeRole::Egress);
        default: TNQ_REPORT_FAULT("role %u", configured); return 0;
    }
}

// Works by the order of the field ids: it accepts kDestinationField to kOutIfField, kRoleField
// alone, and kIngressField to kQueryModeField. A new id in one of the gaps has to be let through
// here as well as get a case in the switch below.
bool IsUnread(uint8_t fieldId) {
    return fieldId < kDestinationField || fieldId > kQueryModeField ||
           (fieldId > kOutIfField && fieldId < kRoleField) || (fieldId > kRoleField && fieldId < kIngressField);
}

Result TNQ_GetMplsSLspDisplayCond(const QOB_ATOM_S& atom, TNQ_MPLS_SLSP_COND_S& cond, TNQ_LOCAL_S& ctx) {
    // Stores one condition. An id that is not read is logged and skipped, so the other conditions
    // stay in force.
    const auto apply = [&](uint8_t fieldId, uint32_t value) {
        if (IsUnread(fieldId)) {
            TNQ_ERROR(ctx, "Unkown Query Condition Item, Fid: %u.\n", fieldId);
            return;
        }
        switch (fieldId) {
            case kDestinationField: cond.destination = value; break;
            case kNextHopField: cond.nextHop = value; break;
            case kInLabelField:
                // The flag, not the value, says that a label was asked for, so no label value has
                // to be kept back to mean "none".
                cond.byInLabel = true;
                cond.inLabel = value;
                break;
            case kOutLabelField:
                cond.byOutLabel = true;
                cond.outLabel = value;
                break;
            case kInIfField:
                TNQ_INFO(ctx, "GetMplsSLspDisplayCond recv inIfIndex");
                cond.inIfIndex = value;
                break;
            case kOutIfField:
                TNQ_INFO(ctx, "GetMplsSLspDisplayCond recv outIfIndex");
                cond.outIfIndex = value;
                break;
            case kRoleField: cond.role = TNQ_TransferMplsSLspLsrRoleByCFG(static_cast<uint8_t>(value)); break;
            case kIngressField: cond.ingress = value; break;
            case kTunnelIdField: cond.tunnelId = static_cast<uint16_t>(value); break;
            case kBlockingField: cond.blocking = static_cast<uint16_t>(value); break;
            case kMaskLengthField: cond.maskLength = value; break;
            case kQueryModeField: cond.queryMode = value; break;
            default: break;
        }
    };
    return TNQ_ReadStaticDisplayConds(atom, apply, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

// Checks the conditions that need the tunnel's key. In the walk over the LSPs none of them is set,
// because TNQ_ProcQueryMplsStaticLsp sends such queries to the walk over the tunnels, so the empty
// key that a transit LSP has there passes.
Result TNQ_CheckSLspSessionKey(const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& lsp,
                               const TNQ_MPLS_SLSP_COND_S& cond, TNQ_LOCAL_S& ctx) {
    // A tunnel id matches only at the two ends of a tunnel: a transit LSP is refused before the
    // ids are compared.
    if (cond.tunnelId != 0) {
        if (lsp.LsrRole != NodeRole::Ingress && lsp.LsrRole != NodeRole::Egress) {
            TNQ_INFO(ctx, "CheckMplsSLspCond IngressLsrId dissatisfy");
            return TNQ_ERR_FAILED;
        }
        if (tunnel.tunnelId != cond.tunnelId) {
            TNQ_INFO(ctx, "CheckMplsSLspCond SessionId dissatisfy");
            return TNQ_ERR_FAILED;
        }
    }
    if (cond.ingress != 0 && cond.ingress != tunnel.ipv4.extTunnelId) {
        TNQ_INFO(ctx, "CheckMplsSLspCond IngressLsrId dissatisfy");
        return TNQ_ERR_FAILED;
    }
    const bool towardsDestination = tunnel.ipv4.egress == cond.destination && cond.maskLength == kHostMask;
    if (cond.queryMode == kInclude && !towardsDestination) {
        TNQ_INFO(ctx, "CheckMplsSLspCond  QueryMode Include dissatisfy");
        return TNQ_ERR_FAILED;
    }
    // Exclude drops an LSP only at its ingress. A transit or egress LSP towards the same address
    // is still shown.
    if (cond.queryMode == kExclude && towardsDestination && lsp.LsrRole == NodeRole::Ingress) {
        TNQ_INFO(ctx, "CheckMplsSLspCond exclude dissatisfy");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// Applies whatever the conditions are: a GMPLS LSP is left out of both walks.
Result TNQ_CheckSLspGmplsFilter(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS)) return TNQ_OK;
    TNQ_INFO(ctx, "CheckMplsSLspCond SessionId dissatisfy");
    return TNQ_ERR_FAILED;
}

Result TNQ_CheckSLspInCb(const TNQ_LSP_CB_S& lsp, const TNQ_MPLS_SLSP_COND_S& cond, TNQ_LOCAL_S& ctx) {
    // Without an in-segment there is nothing to compare, so the LSP passes only if neither an
    // in-interface nor an in-label was asked for.
    if (lsp.inSegs.Empty()) return cond.inIfIndex != kNone || cond.byInLabel ? TNQ_ERR_FAILED : TNQ_OK;
    // Every in-segment has to match, not just one: with in-labels 100 and 200, a query for 100 is
    // refused at the second. The segment that TNQ_FillMplsSLspInfo shows therefore fits the
    // condition too.
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (cond.inIfIndex != kNone && inSeg.key.InIfIndex != cond.inIfIndex) {
            TNQ_INFO(ctx, "CheckMplsSLspCond InCb If dissatisfy");
            return TNQ_ERR_FAILED;
        }
        if (cond.byInLabel && inSeg.key.InLabel != cond.inLabel) {
            TNQ_INFO(ctx, "CheckMplsSLspCond  inLabel disStatisfy");
            return TNQ_ERR_FAILED;
        }
    }
    return TNQ_OK;
}

Result TNQ_CheckSLspOutCb(const TNQ_LSP_CB_S& lsp, const TNQ_MPLS_SLSP_COND_S& cond, TNQ_LOCAL_S& ctx) {
    // The same rule as for the in-segments, with the next hop as a third condition, where 0 means
    // not given.
    if (lsp.outSegs.Empty()) {
        return cond.outIfIndex != kNone || cond.byOutLabel || cond.nextHop != 0 ? TNQ_ERR_FAILED : TNQ_OK;
    }
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (cond.outIfIndex != kNone && outSeg.key.OutIfIndex != cond.outIfIndex) {
            TNQ_INFO(ctx, "CheckMplsSLspCond  outCb If disSatisfy");
            return TNQ_ERR_FAILED;
        }
        if (cond.byOutLabel && outSeg.key.OutLabel != cond.outLabel) {
            TNQ_INFO(ctx, "CheckMplsSLspCond outLabel dissatisfy");
            return TNQ_ERR_FAILED;
        }
        if (cond.nextHop != 0 && outSeg.key.NextHopAddr != cond.nextHop) {
            TNQ_INFO(ctx, "CheckMplsSLspCond nextHop dissatisfy");
            return TNQ_ERR_FAILED;
        }
    }
    return TNQ_OK;
}

// Used by both walks. All conditions must hold together, and the first that fails ends the check;
// the caller learns only that the LSP is out, the reason goes to the log.
Result TNQ_CheckMplsSLspCond(const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& lsp, const TNQ_MPLS_SLSP_COND_S& cond,
                             TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckSLspSessionKey(tunnel, lsp, cond, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (TNQ_CheckSLspGmplsFilter(lsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (cond.role != 0 && cond.role != Raw(lsp.LsrRole)) {
        TNQ_INFO(ctx, "CheckMplsSLspCond LsrRole dissatisfy");
        return TNQ_ERR_FAILED;
    }
    if (TNQ_CheckSLspInCb(lsp, cond, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    return TNQ_CheckSLspOutCb(lsp, cond, ctx);
}

// The callers rely on two kinds of failure. TNQ_ERR_FAILED means that this LSP cannot be shown and
// the walk goes on, while a code from QOB_AddRec means that the record was not taken, which on a
// page that already holds one ends the page.
Result TNQ_FillMplsSLspInfo(QOB_RESPONSE_S& response, const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& lsp,
                            uint32_t sequence, TNQ_LOCAL_S& ctx) {
    MplsSLspRecord record{};
    record.inLabel = record.outLabel = record.inIfIndex = record.outIfIndex = kNone;
    FaultState gfdState = lsp.GfdLspState;
    if (lsp.key.IsStatic()) {
        record.lspNameId = lsp.key.slsp.LspNameId;
    } else {
        TNQ_REPORT_FAULT("key type 0x%x", Raw(lsp.key.type));
    }
    // A bidirectional LSP that does not know its own fault state shows that of its reverse LSP. If
    // there is no such LSP, the state stays Unknown.
    if (lsp.key.type == LspKeyType::BiStatic && gfdState == FaultState::Unknown) {
        if (const TNQ_LSP_CB_S* reverse = TNQ_GetLspCbByXcIndex(lsp.RvsXcIndex, ctx)) gfdState = reverse->GfdLspState;
    }
    record.gfdState = Raw(gfdState);
    record.egress = lsp.LsrRole == NodeRole::Egress ? 0 : tunnel.ipv4.egress;
    record.lspXcIndex = lsp.LspXcIndex;
    record.mtu = lsp.Mtu;
    record.age = KEW_SecondNow() - lsp.LspCbCreateTime;
    record.role = TNQ_ConvertLsrRoleFromTNQI(lsp.LsrRole);
    // Leaves before QOB_AddRec, so nothing of this LSP gets into the response.
    if (record.role == 0) {
        TNQ_REPORT_FAULT("role %u", Raw(lsp.LsrRole));
        return TNQ_ERR_FAILED;
    }
    // With several segments the last one is shown.
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        record.inLabel = inSeg.key.InLabel;
        record.inIfIndex = inSeg.key.InIfIndex;
    }
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        record.outLabel = outSeg.key.OutLabel;
        record.outIfIndex = outSeg.key.OutIfIndex;
        record.nextHop = outSeg.key.NextHopAddr;
    }
    record.sequence = sequence;
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_OMSLSPSTU); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

// ---- The walk over the LSPs ----

Result TNQ_TraverseFillMplsSLspInfo(QOB_RESPONSE_S& response, const TNQ_LSP_CB_S* lsp, const TNQ_MPLS_SLSP_COND_S& cond,
                                    uint32_t queryNum, TNQ_LOCAL_S& ctx) {
    uint32_t count = 0;
    // Tells a full response from a record that does not fit even on an empty page. The latter is
    // passed over: a cursor on it would make each following page begin with the same LSP and never
    // get further.
    bool shown = false;
    while (lsp) {
        const TNQ_LSP_CB_S* next = TNQ_NextStaticLsp(*lsp, ctx);
        const uint32_t lspNameId = lsp->key.slsp.LspNameId;
        TNQ_TUNNEL_KEY_S tunnel{};
        if (!lsp->key.IsStatic()) {
            lsp = next;
            continue;
        }
        // A transit LSP keeps the empty key, and its record takes the egress address from there.
        if (lsp->LsrRole != NodeRole::Transit) {
            tunnel = TNQ_TunnelKeyOfLsp(
                *lsp, [&] { TNQ_INFO(ctx, "TraverseFillMplsSLspInfo not find tnlCb, lspNameId is %u", lspNameId); },
                ctx);
        }
        if (TNQ_CheckMplsSLspCond(tunnel, *lsp, cond, ctx) == TNQ_OK) {
            // The number is taken before the record is filled. If 40 records fit and the 41st does
            // not, count is already 41, hence the count - 1 when the page ends there. An LSP
            // refused with TNQ_ERR_FAILED keeps its number and its place on the page.
            const Result filled = TNQ_FillMplsSLspInfo(response, tunnel, *lsp, ++count, ctx);
            if (filled == TNQ_ERR_FAILED) {
                TNQ_ERROR(ctx, "TraverseFillMplsSLspInfo FillMplsSLspInfo Error, lspNameId is %u", lspNameId);
            } else if (filled != TNQ_OK && shown) {
                // The response is full before the query number: the next page begins with the LSP that did not
                // fit.
                return TNQ_EndStaticDisplayPage(response, TNQ_LspKeyCursorOf(lsp->key), count - 1, ctx);
            }
            shown = shown || filled == TNQ_OK;
            // With a query number of 2 and LSPs A, B and C that all match, the page ends after B
            // with its cursor on C. The next LSP is not checked against the condition first, so
            // the following page may turn out empty. After the last LSP no cursor is left, and the
            // display is complete.
            if (count >= queryNum && next) {
                return TNQ_EndStaticDisplayPage(response, TNQ_LspKeyCursorOf(next->key), count, ctx);
            }
        }
        lsp = next;
    }
    return TNQ_OK;
}

Result TNQ_TraverseDisplayMplsSLsp(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                   const TNQ_MPLS_SLSP_COND_S& cond, TNQ_LOCAL_S& ctx) {
    LspPageStart start{};
    if (Result result = TNQ_ReadLspPageStart(atom, request, start, ctx); result != TNQ_OK) return result;
    // Without a key from the page before, the search starts from an empty one. Finding no LSP is
    // an empty answer, not an error.
    const TNQ_LSP_CB_S* first = TNQ_FindOrNextStaticLsp(start.from.value_or(TNQ_LSP_KEY_S{}), ctx);
    if (!first) return TNQ_OK;
    return TNQ_TraverseFillMplsSLspInfo(response, first, cond, start.queryNum, ctx);
}

// ---- The walk over the tunnels ----

// Where a tunnel left the page.
enum class PageState {
    // The walk goes on to the next tunnel, also when this one had nothing to show.
    Open,
    Full,
    FullBeforeReverse,  // the next page begins with the tunnel's reverse LSP
    NoRoom,             // the next page begins with the tunnel, whose record did not fit in the response
};

// A response holds fewer records than a large query number may ask for: once the page holds a record, a record
// that does not fit is left to the next page, which begins with it.
struct TunnelPage {
    QOB_RESPONSE_S& response;
    const TNQ_MPLS_SLSP_COND_S& cond;
    uint32_t queryNum;
    // The number of the last record, and at the same time how much of the page is used.
    uint32_t sequence = 0;
    bool shown = false;

    // False when the record did not fit and is left to the next page.
    bool Add(const TNQ_TUNNEL_KEY_S& tunnel, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
        const Result added = TNQ_FillMplsSLspInfo(response, tunnel, lsp, ++sequence, ctx);
        if (added == TNQ_ERR_FAILED) {
            TNQ_ERROR(ctx, "DisplayMplsSLspByTnlKey FillMplsSLspInfo Error, lspIndex is %u", lsp.LspXcIndex);
        } else if (added != TNQ_OK && shown) {
            // Takes the number back, so that the page's end is reported with the records it really
            // holds.
            --sequence;
            return false;
        }
        // A record refused on an empty page also returns true: it is passed over, not left to the
        // next page, which would fail on it again.
        shown = shown || added == TNQ_OK;
        return true;
    }
    bool IsFull() const { return sequence >= queryNum; }
};

// The tunnel's primary LSP and, of a bidirectional static LSP, its reverse one; only the reverse one when the
// page before ended between them.
PageState TNQ_FillMplsSLspInfoForDisplay(TunnelPage& page, const TNQ_TUNNEL_CB_S& tunnel, bool reverseOnly,
                                         TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx);
    if (!lsp) {
        TNQ_INFO(ctx, "DisplayMplsSLspByTnlKey not find lspCb, lspIndex is %u", tunnel.PriLspXcIndex);
        return PageState::Open;
    }
    if (!lsp->key.IsStatic()) return PageState::Open;
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    // The primary LSP decides for the tunnel: if it does not match, the reverse one is not looked
    // at, even when only the reverse one is due.
    if (TNQ_CheckMplsSLspCond(key, *lsp, page.cond, ctx) != TNQ_OK) return PageState::Open;
    const TNQ_LSP_CB_S* reverse = nullptr;
    // The reverse LSP is looked up and checked before the primary one is added, because a page
    // that fills up with the primary has to know whether a reverse one is still to come.
    if (lsp->key.type == LspKeyType::BiStatic) {
        reverse = TNQ_GetBiSlspRvsLspCb(lsp->key, ctx);
        if (!reverse) TNQ_INFO(ctx, "DisplayMplsSLspByTnlKey not find rsvlspCb, lspIndex is %u", lsp->LspXcIndex);
        if (reverse && TNQ_CheckMplsSLspCond(key, *reverse, page.cond, ctx) != TNQ_OK) reverse = nullptr;
    }
    if (!reverseOnly) {
        if (!page.Add(key, *lsp, ctx)) return PageState::NoRoom;
        // With a query number of 1, a bidirectional tunnel takes two pages: the first ends here as
        // FullBeforeReverse, the second shows the reverse LSP alone and ends as Full.
        if (page.IsFull()) return reverse ? PageState::FullBeforeReverse : PageState::Full;
    }
    if (!reverse) return PageState::Open;
    // The primary LSP is already shown, so the cursor has to point between the two; NoRoom would
    // show it twice.
    if (!page.Add(key, *reverse, ctx)) return PageState::FullBeforeReverse;
    return page.IsFull() ? PageState::Full : PageState::Open;
}

Result TNQ_DisplayMplsSLspByTnlKey(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                   const TNQ_MPLS_SLSP_COND_S& cond, TNQ_LOCAL_S& ctx) {
    uint32_t queryNum = 0;
    if (Result result = TNQ_ReadQueryNum(atom, queryNum, ctx); result != TNQ_OK) return result;
    bool reverseOnly = false;
    const TunnelsByKey& tunnels = ctx.tunnels.byKey;
    TunnelPage page{response, cond, queryNum};
    for (const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTnnlCbForDisplay(request, ctx, &reverseOnly); tunnel;) {
        const TNQ_TUNNEL_CB_S* next = tunnels.Next(*tunnel);
        const PageState state = TNQ_FillMplsSLspInfoForDisplay(page, *tunnel, reverseOnly, ctx);
        // Holds only for the tunnel at the cursor. Left set, it would hide the primary LSP of
        // every later tunnel on the page.
        reverseOnly = false;
        if (state == PageState::NoRoom) {
            return TNQ_EndStaticDisplayPage(response, TNQ_TunnelKeyCursorOf(tunnel->TunnelKey), page.sequence, ctx);
        }
        // Needs no next tunnel, unlike Full below: this tunnel itself is unfinished, even if it is
        // the last.
        if (state == PageState::FullBeforeReverse) {
            return TNQ_EndStaticDisplayPage(response, TNQ_TunnelKeyCursorOf(tunnel->TunnelKey, true), page.sequence,
                                            ctx);
        }
        if (state == PageState::Full && next) {
            return TNQ_EndStaticDisplayPage(response, TNQ_TunnelKeyCursorOf(next->TunnelKey), page.sequence, ctx);
        }
        tunnel = next;
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcQueryMplsStaticLsp(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    TNQ_MPLS_SLSP_COND_S cond{};
    cond.queryMode = cond.inLabel = cond.outLabel = cond.inIfIndex = cond.outIfIndex = kNone;
    // Opens the record list before the conditions are read, so a query with blocking set answers
    // with an empty list rather than an error.
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    TNQ_GetMplsSLspDisplayCond(atom, cond, ctx);
    if (cond.blocking != 0) return TNQ_OK;
    // These conditions need a tunnel's key, so they choose the walk over the tunnels. Role,
    // labels, interfaces and next hop alone leave it to the walk over the LSPs. A destination
    // without include or exclude has no effect.
    if (cond.ingress != 0 || cond.tunnelId != 0 || cond.queryMode == kExclude || cond.queryMode == kInclude) {
        TNQ_DisplayMplsSLspByTnlKey(response, atom, request, cond, ctx);
    } else {
        TNQ_TraverseDisplayMplsSLsp(response, atom, request, cond, ctx);
    }
    return TNQ_OK;
}
