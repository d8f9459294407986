// The TE LSP displays: a label summary of the first LSPs, the attributes of one LSP or of all of them a
// page at a time, and the one LSP that RSVP asks about.
//
// A static or ring LSP is named through its tunnel, whose primary LSP it is. The listing's cursor is the
// key of the last LSP shown, and the next page begins after it.
#include "display/display.h"
#include "display/lsp_cursor.h"
#include "display/paging.h"
#include "frame/key_text.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::telsps;

// The width of the addresses that the record of the LSP that RSVP asks about shows.
constexpr uint32_t kIpv4AddressBits = 32;
constexpr uint32_t kIpv6AddressBits = 128;

// The image holds the type and the ids twice, in its IPv4 and in its IPv6 form. This and the two
// setters below write both, so the forms agree whichever of them the key is then built from.
void SetImageType(LspKeyImage& image, LspKeyType type) { image.ipv4.type = image.ipv6Type = Raw(type); }

void SetTunnelId(LspKeyImage& image, uint16_t tunnelId) {
    // word8 carries the LSP id in its high half and the tunnel id in its low half. Each setter
    // keeps the other's half, so the conditions may come in either order: tunnel 5 and LSP 2 give
    // 0x00020005.
    image.ipv4.word8 = (image.ipv4.word8.value() & 0xFFFF0000) | tunnelId;
    image.ipv6TunnelId = tunnelId;
}

void SetLspId(LspKeyImage& image, uint16_t lspId) {
    // The id is widened before the shift, so that an id of 0x8000 or more is not shifted into the
    // sign bit of an int.
    image.ipv4.word8 = (image.ipv4.word8.value() & 0x0000FFFF) | uint32_t{lspId} << 16;
    image.ipv6LspId = lspId;
}

// The LSP of the key image: by its IPv6 form, or as a point-to-point and then as a GMPLS LSP.
const TNQ_LSP_CB_S* FindImagedLsp(LspKeyImage& image, TNQ_LOCAL_S& ctx) {
    // An IPv6 form is looked up once, by the type it has, and the image is left as it was.
    if (IsIpv6LspType(image.ipv4.type.value())) {
        TNQ_INFO(ctx, "Query srh lsp");
        return TNQ_GetLspCbByKey(TNQ_LspKeyOfImage(image), ctx);
    }
    // Point-to-point wins if both exist. The loop writes the type it tries into the caller's
    // image, so after a miss the image says GMPLS; a caller that needs the type as asked must read
    // it before the call.
    for (const LspKeyType type : {LspKeyType::P2p, LspKeyType::Gmpls}) {
        image.ipv4.type = Raw(type);
        if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(TNQ_LspKeyOfImage(image), ctx)) return lsp;
    }
    return nullptr;
}

void FillSingleCommon(TeLspSingleRecord& record, const TNQ_LSP_CB_S& lsp) {
    // The addresses are read through the IPv4 view of the key for every kind of LSP. The IPv6
    // addresses are added by TNQ_GetTeLspSingleInfo, which alone knows to look for them.
    const Ipv4LspId ids = lsp.key.Ipv4();
    const TNQ_LSP_BW_INFO_S& bw = lsp.bandwidth;
    record.tunnelId = lsp.key.tunnelId;
    record.lspId = lsp.key.lspId;
    record.sender = ids.sender;
    record.egress = ids.egress;
    record.rsvpInstance = lsp.RsvpInstanceID;
    record.state = lsp.LspState;
    record.lspType = lsp.LspType;
    record.lspXcIndex = lsp.LspXcIndex;
    record.mtu = lsp.Mtu;
    record.gfdState = Raw(lsp.GfdLspState);
    record.resvStyle = Raw(bw.ucResvStyle);
    record.setupPriority = bw.ucLspSetupPriority;
    record.holdingPriority = bw.ucLspHoldingPriority;
    record.bwBitmap = bw.ucBwBitmap;
    // The copy does not check the target's length: the record's array must have at least as many
    // elements as auiBwStart.
    std::ranges::copy(bw.auiBwStart, record.bandwidth.begin());
    record.excludeAny = bw.uiExcludeAny;
    record.includeAny = bw.uiIncludeAny;
    record.includeAll = bw.uiIncludeAll;
    record.entropyLabelCap = lsp.FinalEntropyLabelCap ? 1 : 0;
}

// What apply returns is dropped and each condition is reported as read, so a field that the key
// readers do not know is logged but does not fail the query.
template <class Apply>
Result ReadKeyConditions(const QOB_ATOM_S& atom, uint8_t count, Apply apply, TNQ_LOCAL_S& ctx) {
    const auto each = [&](const QOB_FIELD_COND_S& condition) {
        TNQ_INFO(ctx, "pstTblFldCondItem->ucFieldID=0x%x", condition.fieldId);
        apply(condition);
        return TNQ_OK;
    };
    return TNQ_ReadDisplayConds(atom, count, each, ctx);
}

}  // namespace

// ---- The label summary ----

// Every request shows the first LSPs: the summary has no cursor.
Result TNQ_GetTeLspInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetQueryNum return %d", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "uiMaxQueryNum=%d", queryNum);
    uint32_t count = 0;
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey) {
        // One LSP without segments ends the whole summary with an error, even when earlier LSPs
        // have already been added to the response.
        if (TNQ_SegmentTreeIsEmptyInLspTree(lsp)) {
            TNQ_ERROR(ctx, "lsp in/out segment list is empty");
            return TNQ_ERR;
        }
        LspSummaryRecord record{};
        record.egress = lsp.key.Ipv4().egress;
        // One in-segment and one out-segment stand for the LSP, the last of each list. A side that
        // has no segment keeps its empty label and interface.
        if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.Last()) {
            record.inLabel = inSeg->key.InLabel;
            record.inIfIndex = inSeg->key.InIfIndex;
        }
        if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.Last()) {
            record.outLabel = outSeg->key.OutLabel;
            record.outIfIndex = outSeg->key.OutIfIndex;
        }
        if (TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TESHWTELSPINF, ctx) != TNQ_OK) return TNQ_ERR;
        // The count is tested after the record is added, so a query number of 3 stops after three
        // records and a query number of 0 still shows one.
        if (++count >= queryNum) break;
    }
    return TNQ_OK;
}

// ---- One LSP or all, with their attributes ----

Result TNQ_GetTeLspKey(LspKeyImage& image, const QOB_FIELD_COND_S& condition, TNQ_LOCAL_S& ctx) {
    // Each condition fills its own part of the image and leaves the rest, so a part that is not
    // asked for stays zero and takes part in the lookup as zero.
    const uint32_t value = condition.Number();
    switch (condition.fieldId) {
        case kSingleTunnelId:
            SetTunnelId(image, static_cast<uint16_t>(value));
            TNQ_INFO(ctx, "Get lsp key from cond: usTunnelId = 0x%x", value & 0xFFFF);
            break;
        case kSingleLspId:
            SetLspId(image, static_cast<uint16_t>(value));
            TNQ_INFO(ctx, "Get lsp key from cond: usLspId = 0x%x", value & 0xFFFF);
            break;
        // The ingress stands for both the extended tunnel id and the sender, so an LSP in which
        // the two differ is not found by its key this way.
        case kSingleIngress: image.ipv4.extTunnelId = image.ipv4.sender = value; break;
        case kSingleEgress: image.ipv4.word4 = value; break;
        case kSingleTunnelType:
            // The low byte alone is compared, and any other tunnel type leaves the image's type as
            // it is, which sends FindImagedLsp to the point-to-point and GMPLS keys.
            if ((value & 0xFF) == kSrhTunnelType) SetImageType(image, LspKeyType::Srh);
            TNQ_INFO(ctx, "Get lsp key from cond: usTunnelType = 0x%x", image.ipv4.type.value());
            break;
        case kSingleRsvpXcIndex: image.ipv4.word20 = value; break;
        case kSingleIpv6Ingress:
        case kSingleIpv6Egress:
            // The address is taken from the condition itself, as it does not fit the 32-bit value
            // read above. It does not change the type: without the SRH tunnel type the lookup
            // still goes by the IPv4 form.
            TNQ_CondIpv6Addr(condition, condition.fieldId == kSingleIpv6Ingress ? image.ipv6Ingress : image.ipv6Egress);
            break;
        default: TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId); return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_GetTeLspAllInfo(const YAX_MSG_S& request, QOB_RESPONSE_S& response, uint32_t queryNum, TNQ_LOCAL_S& ctx) {
    // The IPv4 form is enough for a cursor here, because this walk stays in the byKey tree from
    // its first page to its last.
    Ipv4LspKeyImage cursor{};
    Result result = TNQ_OK;
    const TNQ_LSP_CB_S* lsp = nullptr;
    switch (TNQ_ReadDisplayCursor(request, cursor, result, ctx)) {
        case PageStart::Unreadable:
        case PageStart::Failed: return TNQ_ERR;
        case PageStart::First: lsp = ctx.lsps.byKey.First(); break;
        // FindNext starts strictly after the key, which need not exist any more: the LSP shown
        // last may have been deleted between the pages.
        case PageStart::Cursor: lsp = ctx.lsps.byKey.FindNext(TNQ_LspKeyOfImage({cursor})); break;
    }
    uint32_t count = 0;
    for (; lsp; lsp = ctx.lsps.byKey.Next(*lsp)) {
        TeLspSingleRecord record{};
        FillSingleCommon(record, *lsp);
        if (const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_TESHWLSPSINGL); added != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_AddRec return %d", added);
            // The response is full before the query number: the page ends with the last LSP it holds, and the
            // next one begins with the LSP that did not fit.
            if (count == 0) return TNQ_ERR;
            // This walk skips no LSP, so the one before the LSP that did not fit is the last one
            // the page holds. A filter added to the loop would break that, and the last listed LSP
            // would then have to be remembered.
            const TNQ_LSP_CB_S* last = ctx.lsps.byKey.Prev(*lsp);
            if (!TNQ_EXPECT(last != nullptr)) return TNQ_ERR;
            return TNQ_LeaveNextPage(response, TNQ_LspKeyImageOf(last->key).ipv4, ctx);
        }
        // With a query number of 2 the second LSP makes count 2 and its key becomes the cursor.
        // That happens even if it is the last of the tree; the next page then finds nothing after
        // it and leaves no cursor.
        if (++count < queryNum) continue;
        TNQ_INFO(ctx, "Records reach the max number!");
        return TNQ_LeaveNextPage(response, TNQ_LspKeyImageOf(lsp->key).ipv4, ctx);
    }
    return TNQ_OK;
}

Result TNQ_GetTeLspSingleInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                              TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, condNum, queryNum, ctx) != TNQ_OK) {
        TNQ_QOB_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", queryNum, condNum);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "uiMaxQueryNum=%d", queryNum);
    TNQ_INFO(ctx, "ucCondNum=%d", condNum);
    // A query without conditions asks for the whole listing, one with conditions for a single LSP.
    // The cursor in the request is read for the listing alone.
    if (condNum == 0) return TNQ_GetTeLspAllInfo(request, response, queryNum, ctx);

    LspKeyImage image{};
    const auto apply = [&](const QOB_FIELD_COND_S& condition) { TNQ_GetTeLspKey(image, condition, ctx); };
    if (ReadKeyConditions(atom, condNum, apply, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "The query lsp key is(%s)", LspKeyText(TNQ_LspKeyOfImage(image)).c_str());

    const TNQ_LSP_CB_S* lsp = FindImagedLsp(image, ctx);
    // The type is tested again because a static LSP is sought through its tunnel by IPv4
    // addresses, which an SRH query does not give.
    if (!lsp && !IsIpv6LspType(image.ipv4.type.value())) {
        // The tunnel is named by the same conditions: word4 holds the egress and the low half of
        // word8 the tunnel id. The LSP id in the high half is cut off by the cast and plays no
        // part.
        const TNQ_TUNNEL_KEY_S tunnelKey =
            MakeTunnelKey(TunnelKeyType::P2p, image.ipv4.word4, static_cast<uint16_t>(image.ipv4.word8.value()),
                          image.ipv4.extTunnelId);
        const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByTnlKey(tunnelKey, ctx);
        // An index of 0 means that the tunnel has no primary LSP, so it is not looked up.
        const TNQ_LSP_CB_S* primary =
            tunnel && tunnel->PriLspXcIndex != 0 ? TNQ_GetLspCbByXcIndex(tunnel->PriLspXcIndex, ctx) : nullptr;
        // Only an LSP with static labels may stand in. Had the tunnel a signalled primary, the key
        // asked for did not match it, and showing it would answer for another LSP.
        if (primary && (primary->key.HasStaticLabels())) lsp = primary;
    }
    if (!lsp) {
        TNQ_ERROR(ctx, "display cmd not get the lsp cb");
        return TNQ_ERR;
    }
    TeLspSingleRecord record{};
    FillSingleCommon(record, *lsp);
    // The LSP's type and the form of its key are tested separately, because reading key.ipv6 is
    // right only when the key is held in that form.
    if (IsIpv6LspType(lsp->LspType) && lsp->key.IsIpv6()) {
        record.tunnelType = kSrhTunnelType;
        record.ipv6Ingress = lsp->key.ipv6.ingress;
        record.ipv6Egress = lsp->key.ipv6.egress;
    }
    // The first out-segment supplies the next hop and interface, whereas the label summary takes
    // the last one.
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First()) {
        record.nextHop = outSeg->key.NextHopAddr;
        record.outIfIndex = outSeg->key.OutIfIndex;
    }
    // Splits an address into four big-endian words for the log line: word 1 is bytes 4 to 7.
    const auto word = [](const Ipv6Addr& address, size_t i) -> uint32_t { return Load<be32>(address, i * 4); };
    TNQ_INFO(ctx,
             "Get lsp info lspIndex = %d, tunnelType = %d, tunnelId = %d, lspId = %dsenderAddrIpv6 = 0x%x:%x:%x:%x, "
             "destAddrIpv6 = 0x%x:%x:%x:%x",
             lsp->LspXcIndex, record.tunnelType.value(), record.tunnelId.value(), record.lspId.value(),
             word(record.ipv6Ingress, 0), word(record.ipv6Ingress, 1), word(record.ipv6Ingress, 2),
             word(record.ipv6Ingress, 3), word(record.ipv6Egress, 0), word(record.ipv6Egress, 1),
             word(record.ipv6Egress, 2), word(record.ipv6Egress, 3));
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TESHWLSPSINGL, ctx);
}

// ---- The LSP that RSVP asks about ----

Result TNQ_GetTeLspKeyForRsvp(LspKeyImage& image, const QOB_FIELD_COND_S& condition, TNQ_LOCAL_S& ctx) {
    const uint32_t value = condition.Number();
    switch (condition.fieldId) {
        // As in the single display, one address fills both the sender and the extended tunnel id.
        case kAskedIngress: image.ipv4.sender = image.ipv4.extTunnelId = value; break;
        case kAskedTunnelId: SetTunnelId(image, static_cast<uint16_t>(value)); break;
        case kAskedLspId: SetLspId(image, static_cast<uint16_t>(value)); break;
        case kAskedEgress: image.ipv4.word4 = value; break;
        case kAskedXcIndex: image.ipv4.word20 = value; break;
        // Unlike the conditions of the single display, an SRH address also sets the type, so no
        // separate type condition is needed.
        case kAskedSrhIngress:
            SetImageType(image, LspKeyType::Srh);
            TNQ_CondIpv6Addr(condition, image.ipv6Ingress);
            break;
        case kAskedSrhEgress:
            SetImageType(image, LspKeyType::Srh);
            TNQ_CondIpv6Addr(condition, image.ipv6Egress);
            break;
        // The last condition to set the type wins. This one must come after the address
        // conditions, since each of those sets the type back to SRH.
        case kAskedIpv6: SetImageType(image, LspKeyType::Ipv6); break;
        default: TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId); return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_GetTeLspForRsvp(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // The query number is read, checked and logged, but it does not limit anything: at most one
    // LSP is answered.
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetQueryNum return %d", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "uiMaxQueryNum=%d", queryNum);
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    uint8_t condNum = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, condNum); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "ucCondNum=%d", condNum);
    LspKeyImage image{};
    const auto apply = [&](const QOB_FIELD_COND_S& condition) { TNQ_GetTeLspKeyForRsvp(image, condition, ctx); };
    if (ReadKeyConditions(atom, condNum, apply, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "The LSP key is(%s)", LspKeyText(TNQ_LspKeyOfImage(image)).c_str());

    // Taken before the lookup, which may overwrite the image's type while it tries the IPv4 keys.
    const bool ipv6 = IsIpv6LspType(image.ipv4.type.value());
    const TNQ_LSP_CB_S* lsp = FindImagedLsp(image, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "display mpls lsp command not get the lsp cb, return error");
        return TNQ_ERR;
    }
    const Ipv4LspId ids = lsp->key.Ipv4();
    RsvpLspRecord record{};
    record.sender = ids.sender;
    record.tunnelId = lsp->key.tunnelId;
    record.lspId = lsp->key.lspId;
    record.egress = record.egressAgain = ids.egress;
    record.lspXcIndex = lsp->LspXcIndex;
    // The width follows the type that was asked for and is 128 for SRH as well as IPv6.
    record.addressBits = ipv6 ? kIpv6AddressBits : kIpv4AddressBits;
    record.mtu = lsp->Mtu;
    // Both egress fields get the same address, as the IPv4 egress is also written twice above.
    if (ipv6 && lsp->key.IsIpv6()) {
        record.ipv6Egress1 = record.ipv6Egress2 = lsp->key.ipv6.egress;
        record.ipv6Ingress = lsp->key.ipv6.ingress;
    }
    record.entropyLabelCap = lsp->FinalEntropyLabelCap ? 1 : 0;
    // Set for the IPv6 type alone: an SRH LSP shows 128 address bits and still has 0 here.
    record.ipv6 = lsp->key.type == LspKeyType::Ipv6 ? 1 : 0;
    TNQ_INFO(ctx, "Tnq attribute flag: %u", record.entropyLabelCap);
    return TNQ_AddDisplayRecord(response, record, CLASSID_DIMDYN_TESHWTELSP, ctx);
}
