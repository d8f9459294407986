// Four displays of one object each: the egress view of RSVP LSPs and static CR-LSPs, the in-interfaces of
// the reverse LSPs that go with an ingress LSP, the forwarding tunnel id of a P2MP tunnel here, and the
// data link of a GMPLS LSP.
//
// The egress display takes up to 80 values of each of its fields; values past the 80th are not kept.
#include "display/display.h"
#include "display/paging.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "store/p2mp.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tnlc/association.h"
#include "tnq/gmpls.h"
#include "tnq/static_lsp.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::egress;

// Each handler puts the query record into the response, turns the conditions into a key or index,
// looks the object up in the stores and adds records; the stores are only read. The egress display
// gathers lists of values first and then adds a record for each name id and each pair of ingress
// and tunnel id. The reverse display goes from XC index to LSP, to tunnel, to the reverse LSPs and
// their in-segments. The other two add at most one record per query, and no cursor is left for a
// further page.
constexpr size_t kMostEgressValues = 80;

// Filled from the query's conditions; a field that no condition names stays 0 and goes into the
// tunnel key as 0.
struct P2mpTunnelCond {
    Ipv4Addr p2mpId;
    uint16_t tunnelId;
    Ipv4Addr ingress;
};

// A list of at most 80 values of one field.
struct EgressValues {
    std::array<uint32_t, kMostEgressValues> values;
    size_t count;

    // The count never passes the size of the array, which All relies on for its span. It has to
    // start at 0, so the lists are declared with empty braces.
    void Add(uint32_t value) {
        if (count < values.size()) values[count++] = value;
    }
    // The span points into this object and must not outlive it.
    std::span<const uint32_t> All() const { return {values.data(), count}; }
};

}  // namespace

// ---- The egress view ----

TNQ_LSP_CB_S* TNQ_FindEgressLspCBbyTunnelKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    // The search returns the key itself or the next one in the tree's order, so a key with LSP id
    // 0 can find an LSP whose id the caller does not know.
    TNQ_LSP_CB_S* lsp = ctx.lsps.TreeFor(key).FindOrNext(key);
    // The next key may belong to another tunnel: a search for tunnel 5 can land on tunnel 6, which
    // counts as not found. Just this one candidate is looked at.
    if (!lsp || lsp->key.type != key.type || lsp->key.tunnelId != key.tunnelId) return nullptr;
    if (key.IsIpv6()) return lsp->key.ipv6.ingress == key.ipv6.ingress ? lsp : nullptr;
    return lsp->key.ipv4.extTunnelId == key.ipv4.extTunnelId ? lsp : nullptr;
}

// Looks up by name id if there is one, otherwise by tunnel. Static configuration is read first,
// and then the LSP control block overwrites what it knows better. One record is added even when
// neither is found.
Result TNQ_FillEgressLspInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S&, const TNQ_TUNNEL_KEY_S& query,
                             uint32_t nameId, TNQ_LOCAL_S& ctx) {
    // These defaults are what an unknown LSP shows: down, with an invalid label and interface.
    EgressLspRecord record{.state = kEgressDown, .inLabel = TNQ_INVALID_INDEX, .inIfIndex = TNQ_INVALID_IFINDEX};
    if (query.tunnelId != 0) {
        // A tunnel that belongs to a static CR-LSP is switched to that LSP's name id, so the rest
        // of the method takes the static branch for it.
        if (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = ctx.slspm.crLspsByTunnel.Find(query)) nameId = crLsp->uiLspNameId;
    }
    const TNQ_LSP_CB_S* lsp = nullptr;
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = nullptr;
    if (nameId != 0) {
        record.nameId = nameId;
        record.staticKind = 1;
        // The configured values stand on their own if the LSP has no control block.
        if ((crLsp = ctx.slspm.crLsps.Find(nameId))) {
            record.ingress = crLsp->tunnelKey.ipv4.extTunnelId;
            record.tunnelId = crLsp->tunnelKey.tunnelId;
            record.inLabel = crLsp->uiInLabel;
            record.inIfIndex = crLsp->uiInIfIndex;
            record.state = crLsp->ucLspState == 1 ? kEgressUp : kEgressDown;
        }
        lsp = TNQ_GetLspCbByKey(MakeStaticCrLspKey(nameId), ctx);
    } else {
        // The egress and LSP id are unknown here and left 0; the query's extended tunnel id holds
        // the ingress.
        lsp = TNQ_FindEgressLspCBbyTunnelKey(
            MakeLspKey(LspKeyType::P2p, query.tunnelId, 0, {0, query.ipv4.extTunnelId, 0, 0}), ctx);
    }
    if (lsp) {
        // The state is not set here, so a static CR-LSP keeps the one from its configuration, or
        // down if none was found.
        if (lsp->key.type == LspKeyType::StaticCr) {
            record.staticKind = 1;
            record.nameId = lsp->key.slsp.LspNameId;
        } else if (lsp->key.type == LspKeyType::P2p) {
            record.ingress = lsp->key.ipv4.sender;
            record.tunnelId = lsp->key.tunnelId;
            record.lspId = lsp->key.lspId;
            record.staticKind = 0;
            record.state = lsp->LspState == TNQ_LSP_UP ? kEgressUp : kEgressDown;
        }
        // Only the first in-segment is shown. Its label and interface replace the configured ones,
        // so this has to come after the static branch.
        if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp->inSegs.First()) {
            record.inLabel = inSeg->key.InLabel;
            record.inIfIndex = inSeg->key.InIfIndex;
        }
    }
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TNQEGRLSPINFO, ctx) == TNQ_OK ? TNQ_OK
                                                                                               : TNQ_ERR_FAILED;
}

Result TNQ_ProcQueryEgressLspInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR_FAILED;
    }
    EgressValues nameIds{}, ingresses{}, tunnelIds{};
    Result result = TNQ_OK;
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT read = QOB_GetTblFldCond(atom, i, condition); read != ZOK_OK) {
            // An unreadable condition is skipped and the others are still collected.
            TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", read);
            continue;
        }
        const uint32_t value = condition.Number();
        switch (condition.fieldId) {
            case kNameId: nameIds.Add(value); break;
            case kIngress: ingresses.Add(value); break;
            // Tunnel ids have 16 bits: 0x10005 is kept as 5, and the narrowing cast further down
            // then loses nothing.
            case kTunnelId: tunnelIds.Add(value & 0xFFFF); break;
            default:
                TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId);
                // An unknown field does not end the reading; the conditions after it are still
                // collected.
                result = TNQ_ERR_FAILED;
                break;
        }
    }
    for (const uint32_t nameId : nameIds.All()) {
        result = TNQ_FillEgressLspInfo(response, atom, {}, nameId, ctx);
        TNQ_INFO(ctx, "Fill Egress LspInfo uiRet = 0x%x", result);
    }
    // Ingresses and tunnel ids are paired by position: two ingresses with tunnel ids 7 and 9 ask
    // for the first with 7 and the second with 9. Lists of unequal length cannot be paired, so
    // only the name ids are answered then.
    if (ingresses.count != tunnelIds.count) return result;
    for (size_t k = 0; k < ingresses.count; ++k) {
        const TNQ_TUNNEL_KEY_S query =
            MakeTunnelKey(TunnelKeyType::P2p, 0, static_cast<uint16_t>(tunnelIds.values[k]), ingresses.values[k]);
        // A name id of 0 makes the lookup go by the tunnel key.
        result = TNQ_FillEgressLspInfo(response, atom, query, 0, ctx);
        TNQ_INFO(ctx, "Fill Egress LspInfo uiRet = 0x%x", result);
    }
    return result;
}

// ---- The reverse LSPs of an ingress LSP ----

Result TNQ_SmpAdpDamAllReverseLspInIfIndex(uint32_t& xcIndex, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    // Stays 0 if no condition names the index, and the lookup is then made with 0.
    xcIndex = 0;
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        if (condition.fieldId == kReverseXcIndexField) xcIndex = condition.Number();
    };
    return TNQ_ReadPlainDisplayConds(atom, apply, ctx);
}

// Only the reverse LSPs of the forward LSP's role are listed: primary, hot standby, or neither. TEM gives a
// reverse LSP's role in codes of its own, not in the slot codes.
Result TNQ_ProcAllReverseLspInIfIndexQuery(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& forward,
                                           QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    ReverseLspRole role = ReverseLspRole::Other;
    const uint32_t xcIndex = forward.LspXcIndex;
    // A make-before-break LSP counts with the LSP it stands beside. With PriLspXcIndex 10 and
    // PriMbbLspXcIndex 12, a forward LSP with index 12 is primary; an index that matches none of
    // the four leaves the role at Other.
    if (xcIndex == tunnel.PriLspXcIndex || xcIndex == tunnel.PriMbbLspXcIndex) {
        role = ReverseLspRole::Primary;
        TNQ_INFO(ctx, "The forward lsp is primary [PriLspXc = 0x%x], [PriMbbLspXc = 0x%x]", tunnel.PriLspXcIndex,
                 tunnel.PriMbbLspXcIndex);
    } else if (xcIndex == tunnel.SecLspXcIndex || xcIndex == tunnel.SecMbbLspXcIndex) {
        role = ReverseLspRole::HotStandby;
        TNQ_INFO(ctx, "The forward lsp is hot-standby [SecLspXc = 0x%x], [SecMbbLspXc = 0x%x]", tunnel.SecLspXcIndex,
                 tunnel.SecMbbLspXcIndex);
    }
    // Key and count are fetched before the table is checked because the error message shows them
    // both.
    const TNQ_TUNNEL_KEY_S reverseKey = TNQ_GetReverseLspInfoTnnlKey(tunnel);
    const uint8_t count = TNQ_GetReverseLspCount(tunnel);
    if (tunnel.ReverseLspKeyTbl.empty()) {
        TNQ_ERROR(ctx,
                  "The ReverseLsps Lspkey is NULL, and reverseTnlKey:P2pExtID = 0x%x, P2pEgress = 0x%x, P2pTnnID = "
                  "0x%x, ReverseLspCount = 0x%x.",
                  reverseKey.ipv4.extTunnelId, reverseKey.ipv4.egress, reverseKey.tunnelId, count);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "The reverseTnlKey: P2pExtID = 0x%x, P2pEgress = 0x%x, P2pTnnID = 0x%x, ReverseLspCount = 0x%x.",
             reverseKey.ipv4.extTunnelId, reverseKey.ipv4.egress, reverseKey.tunnelId, count);
    // The count may say more than the table holds.
    const size_t entries = std::min<size_t>(count, tunnel.ReverseLspKeyTbl.size());
    // Taking more entries than the table has is not allowed, so the bound has to be worked out
    // first: a count of 5 over a table of 3 lists 3.
    for (const ReverseLspEntry& entry : tunnel.ReverseLspKeyTbl.first(entries)) {
        if (entry.LspRole != role) {
            TNQ_INFO(ctx, "The forward and reverse lsp type: [ForwardLspRole = 0x%x], [ReverseLspRole = 0x%x]",
                     Raw(role), Raw(entry.LspRole));
            continue;
        }
        TNQ_INFO(ctx, "The reverse lsp-id: [LspId = 0x%x]", entry.LspId);
        // The entry holds only an LSP id, so the reverse tunnel's key completes the lookup. An id
        // without a control block here is skipped.
        const TNQ_LSP_CB_S* reverse = TNQ_GetLspCbByLspIdOrLspKey(reverseKey, entry.LspId, nullptr, ctx);
        if (!reverse) continue;
        const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(*reverse, ctx);
        if (!inSeg) {
            TNQ_INFO(ctx, "ReverseLsp insegment is null lspXc=0x%x,lspStat=%u", reverse->LspXcIndex, reverse->LspState);
            return TNQ_OK;
        }
        const ReverseInIfRecord record{0, inSeg->key.InIfIndex};
        // A failed add ends the walk with the framework's code; records added before it stay in
        // the response.
        if (const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_TNQRVSLSPINIF); added != ZOK_OK) {
            TNQ_ERROR(ctx, "AllReverseLspInIfIndex add record failed InIfIndex = 0x%x", inSeg->key.InIfIndex);
            return static_cast<Result>(added);
        }
        TNQ_INFO(ctx, "The reverse lsp InIfIndex = 0x%x", inSeg->key.InIfIndex);
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryAllReverseLspInIfIndex(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                           TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "add query record failed [uiRet = 0x%x]", result);
        return TNQ_ERR;
    }
    uint32_t xcIndex = 0;
    if (const Result result = TNQ_SmpAdpDamAllReverseLspInIfIndex(xcIndex, atom, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "queryAllReverseLspInIfIndex adp AllReverseLsp failed[LspXcIndex=0x%x, uiRet=0x%x]", xcIndex,
                  result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "adp AllReverseLspInIfIndex [XcIndex = 0x%x]", xcIndex);
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "display not get the lsp cb lspXcIndex = 0x%x", xcIndex);
        return TNQ_ERR;
    }
    // The reverse LSPs hang on the tunnel, which is looked up for the ingress role only. Transit
    // and egress are valid questions with an empty answer, while a role not listed is an error.
    switch (lsp->LsrRole) {
        case NodeRole::Transit:
        case NodeRole::Egress:
            TNQ_INFO(ctx, "The transit and egress lsp don't have reverse lsp ifIndex lspXcIndex = 0x%x", xcIndex);
            return TNQ_OK;
        case NodeRole::Ingress: {
            TNQ_INFO(ctx, "Get ingress AllReverseLspInIfIndex lspXcIndex = 0x%x", xcIndex);
            const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp->key, ctx);
            if (!tunnel) {
                TNQ_ERROR(ctx, "The ingress lsp can't get tunnel cb lspXcIndex = 0x%x", xcIndex);
                return TNQ_ERR;
            }
            return TNQ_ProcAllReverseLspInIfIndexQuery(*tunnel, *lsp, response, ctx);
        }
        default:
            TNQ_ERROR(ctx, "The lsp cb not support get reverse lsp in ifIndex lspXcIndex = 0x%x", xcIndex);
            return TNQ_ERR;
    }
}

// ---- The forwarding tunnel id of a P2MP tunnel ----

Result TNQ_SmpAdpDamFtidQuery(P2mpTunnelCond& cond, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    // Conditions may come in any order, and if a field is repeated the later value wins. The
    // tunnel id keeps its low 16 bits.
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        const uint32_t value = condition.Number();
        if (condition.fieldId == kFtIdIngress) cond.ingress = value;
        if (condition.fieldId == kFtIdTunnelId) cond.tunnelId = static_cast<uint16_t>(value);
        if (condition.fieldId == kFtIdP2mpId) cond.p2mpId = value;
    };
    return TNQ_ReadPlainDisplayConds(atom, apply, ctx);
}

// The id is held in different places by role: an ingress has it in the tunnel, the other P2MP
// roles in the session. Any other role returns TNQ_OK and leaves ftId untouched, so the caller
// must set it beforehand.
Result TNQ_GetP2mpFtidByTnlKey(NodeRole role, const TNQ_TUNNEL_KEY_S& key, uint32_t& ftId, TNQ_LOCAL_S& ctx) {
    switch (role) {
        case NodeRole::Ingress: {
            const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key, ctx);
            if (!tunnel) {
                TNQ_ERROR(ctx, "get TunnelCb failed");
                return TNQ_ERR_FAILED;
            }
            ftId = tunnel->FTunnelId;
            return TNQ_OK;
        }
        case NodeRole::Transit:
        case NodeRole::Egress:
        case NodeRole::Bud: {
            const TNQ_SESSION_CB_S* session = TNQ_GetSessionCb(key, ctx);
            if (!session) {
                TNQ_ERROR(ctx, "get SessionCb failed");
                return TNQ_ERR_FAILED;
            }
            ftId = session->egressFtId;
            return TNQ_OK;
        }
        default: return TNQ_OK;
    }
}

Result TNQ_QueryFtidRecord(QOB_RESPONSE_S& response, const YAX_MSG_S&, const P2mpTunnelCond& cond, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S key = MakeTunnelKey(TunnelKeyType::P2mp, cond.p2mpId, cond.tunnelId, cond.ingress);
    // The LSP is needed for its role, which decides both the type shown and where the id is read.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByP2mpTnnlKey(key, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "get LspCb failed");
        return TNQ_OK;
    }
    // A role without a display type leaves this value alone, so it has to start at 0.
    uint32_t lsrType = 0;
    TNQ_SmpAdpP2mpLsrType(lsp->LsrRole, lsrType, ctx);
    uint32_t ftId = 0;
    // A lookup that finds nothing is logged where it fails and answered with no record; only a
    // failed add is returned as an error.
    if (TNQ_GetP2mpFtidByTnlKey(lsp->LsrRole, key, ftId, ctx) != TNQ_OK) return TNQ_OK;
    const P2mpFtIdRecord record{cond.ingress, cond.tunnelId, cond.p2mpId, ftId, lsrType};
    if (const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_P2MPTNQFTID); added != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec return %d", added);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryP2mpTnqFtid(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                TNQ_LOCAL_S& ctx) {
    P2mpTunnelCond cond{};
    // The query record is added first, and if that fails the conditions are not read at all.
    if (QOB_AddQueryRec(response, 0) != ZOK_OK || TNQ_SmpAdpDamFtidQuery(cond, atom, ctx) != TNQ_OK) return TNQ_ERR;
    return TNQ_QueryFtidRecord(response, request, cond, ctx);
}

// ---- The data link of a GMPLS LSP ----

Result TNQ_SmpAdpDamDataLinkQuery(TNQ_LSP_KEY_S& key, const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    // Conditions that are left out stay 0 in the key, which is then looked up as a whole.
    key = MakeLspKey(LspKeyType::Gmpls, 0, 0, {});
    const auto apply = [&](const QOB_FIELD_COND_S& condition) {
        const uint32_t value = condition.Number();
        // The key carries the ingress twice, as extended tunnel id and as sender, and both have to
        // be set for the lookup to match.
        if (condition.fieldId == kLinkIngress) key.ipv4.extTunnelId = key.ipv4.sender = value;
        if (condition.fieldId == kLinkEgress) key.ipv4.egress = value;
        if (condition.fieldId == kLinkTunnelId) key.tunnelId = static_cast<uint16_t>(value);
        if (condition.fieldId == kLinkLspId) key.lspId = static_cast<uint16_t>(value);
    };
    return TNQ_ReadPlainDisplayConds(atom, apply, ctx);
}

Result TNQ_QueryDataLinkRecord(QOB_RESPONSE_S& response, const YAX_MSG_S&, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The record starts with the queried key and an invalid interface, so it is added even when
    // the LSP or its data link is not found.
    DataLinkRecord record{key.ipv4.sender, key.ipv4.egress, key.tunnelId, key.lspId, TNQ_INVALID_IFINDEX};
    // The full LSP key is known here, so it is passed by pointer, and the tunnel key and LSP id
    // are left empty. The reverse display uses the same lookup the other way round.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByLspIdOrLspKey({}, 0, &key, ctx);
    // A missing LSP and an LSP without GMPLS information both give null and take the same error
    // branch.
    if (const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp ? lsp->GmplsLspInfo : nullptr) {
        // The in-interface is preferred: with in 3 and out 7 the record shows 3, and 7 appears
        // only if the in-interface is invalid.
        if (gmpls->DataLinkInIfIndex != TNQ_INVALID_IFINDEX) {
            record.dataLink = gmpls->DataLinkInIfIndex;
        } else if (gmpls->DataLinkOutIfIndex != TNQ_INVALID_IFINDEX) {
            record.dataLink = gmpls->DataLinkOutIfIndex;
        } else {
            TNQ_ERROR(ctx, "get DataLinkIfIndex failed");
        }
    } else {
        TNQ_ERROR(ctx, "get LspCb failed");
    }
    if (const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_TNQDATALINK); added != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddRec return %d", added);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryGmplsDataLink(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    if (QOB_AddQueryRec(response, 0) != ZOK_OK || TNQ_SmpAdpDamDataLinkQuery(key, atom, ctx) != TNQ_OK) return TNQ_ERR;
    return TNQ_QueryDataLinkRecord(response, request, key, ctx);
}
