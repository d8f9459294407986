// The P2MP displays: a tunnel named by its ingress, tunnel id and P2MP id, all LSPs of such a tunnel, and
// the branches of one LSP a page at a time.
//
// The tunnel and its LSPs are sought by key: the LSPs of one tunnel lie next to each other in the tree,
// by LSP id. The branches' cursor is the key of the next branch, so a page begins where the last ended
// even when branches come and go in between.
#include "display/display.h"
#include "display/record_columns.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::p2mp;

#define TNQ_DISPLAY_ERROR(ctx, ...) \
    TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE, __VA_ARGS__)

// The bits of a tunnel's type that the display leaves out.
constexpr uint16_t kHiddenTunnelTypeBits = 0x01F0;

Result OpenList(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, uint8_t& count, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response); result != ZOK_OK) {
        TNQ_DISPLAY_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK) {
        TNQ_DISPLAY_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// Hands each condition to `apply`, which says whether it knew the field.
template <class Apply>
Result ReadConditions(const QOB_ATOM_S& atom, uint8_t count, Apply apply, TNQ_LOCAL_S& ctx) {
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_DISPLAY_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        if (!apply(condition.fieldId, condition.Number())) TNQ_INFO(ctx, "ucFieldID = 0x%x", condition.fieldId);
    }
    return TNQ_OK;
}

// The ingress, tunnel and P2MP id that a query names, or none when it lacks one of them.
struct NamedTunnel {
    Ipv4Addr ingress;
    uint16_t tunnelId;
    Ipv4Addr p2mpId;
    bool hasTunnelId, hasP2mpId;

    bool Complete() const { return ingress != 0 && hasTunnelId && hasP2mpId; }
    TNQ_TUNNEL_KEY_S Key() const { return MakeTunnelKey(TunnelKeyType::P2mp, p2mpId, tunnelId, ingress); }
};

// The field ids that name the ingress, the tunnel id and the P2MP id.
struct NamingFields {
    uint8_t ingress, tunnelId, p2mpId;
};

// Opens the list and reads what the conditions name. Without a condition nothing is named.
Result ReadNamedTunnel(const QOB_ATOM_S& atom, NamingFields fields, QOB_RESPONSE_S& response, NamedTunnel& named,
                       TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (OpenList(atom, response, count, ctx) != TNQ_OK) return TNQ_ERR;
    const auto apply = [&](uint8_t field, uint32_t value) {
        if (field == fields.ingress) {
            named.ingress = value;
        } else if (field == fields.tunnelId) {
            named.tunnelId = static_cast<uint16_t>(value);
            named.hasTunnelId = true;
        } else if (field == fields.p2mpId) {
            named.p2mpId = value;
            named.hasP2mpId = true;
        } else {
            return false;
        }
        return true;
    };
    return ReadConditions(atom, count, apply, ctx);
}

template <class Record>
Result AddRecord(const Record& record, uint32_t classId, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const ZOK_RESULT result = QOB_AddRec(response, record, classId);
    if (result == ZOK_OK) return TNQ_OK;
    TNQ_DISPLAY_ERROR(ctx, "QOB_AddRec return %d", result);
    return static_cast<Result>(result);
}

TunnelRecord RecordOf(const TNQ_TUNNEL_CB_S& tunnel) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    TunnelRecord record{};
    record.ingress = key.ipv4.extTunnelId;
    record.tunnelId = key.tunnelId;
    TNQ_FillTunnelColumns(record.tunnel, tunnel);
    record.tunnelType = static_cast<uint16_t>(tunnel.TnnlType & ~kHiddenTunnelTypeBits);
    record.trafficPeriod = tunnel.TrafficPeriod;
    record.p2mpId = key.ipv4.egress;
    return record;
}

void FillOutSeg(OutSegRecord& record, const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    record.outSegIndex = outSeg.OutSegIndex;
    record.outLabel = outSeg.key.OutLabel;
    record.outIfIndex = outSeg.key.OutIfIndex;
    record.nextHop = outSeg.key.NextHopAddr;
    record.relFlag = outSeg.RelFlag;
    record.bwState = Raw(outSeg.BwState);
}

Result WriteCursor(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& next, uint32_t count, QOB_RESPONSE_S& response,
                   TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Added record reached max query number, RecCnt: %u.", count);
    const OutSegCursor cursor{{}, lsp.LspXcIndex, 0, next.key.OutLabel, next.key.OutIfIndex, next.key.NextHopAddr};
    if (const ZOK_RESULT result = QOB_AddOptionData(response, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, ErrCode: %u.", result);
        return static_cast<Result>(result);
    }
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_SetRetCode failed, ErrCode: %u", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcQueryP2mpTnlTnqTunnelInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                         TNQ_LOCAL_S& ctx) {
    NamedTunnel named{};
    if (ReadNamedTunnel(atom, {kTunnelIngress, kTunnelTunnelId, kTunnelP2mpId}, response, named, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    if (!named.Complete()) return TNQ_OK;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(named.Key(), ctx);
    if (!tunnel) return TNQ_OK;
    return AddRecord(RecordOf(*tunnel), CLASSID_DIMDYN_P2MPTNQTNL, response, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_FillP2mpTnlTnqLspInfo(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_BW_INFO_S& bw = lsp.bandwidth;
    LspRecord record{};
    record.ingress = lsp.key.ipv4.extTunnelId;
    record.p2mpId = lsp.key.ipv4.egress;
    TNQ_FillLspIdColumns(record.lsp, lsp);
    TNQ_FillLspBandwidthColumns(record.lsp, bw);
    std::ranges::copy(bw.auiBwStart, record.bandwidth.begin());
    record.lspXcIndex = lsp.LspXcIndex;
    return AddRecord(record, CLASSID_DIMDYN_P2MPTNQLSP, response, ctx);
}

// A failed add ends the list and is its result.
Result TNQ_ProcQueryP2mpTnlTnqLspInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                      TNQ_LOCAL_S& ctx) {
    NamedTunnel named{};
    if (ReadNamedTunnel(atom, {kLspIngress, kLspTunnelId, kLspP2mpId}, response, named, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    if (!named.Complete()) return TNQ_OK;

    const TNQ_LSP_KEY_S first = MakeLspKey(LspKeyType::P2mp, named.tunnelId, 0, {named.p2mpId, named.ingress, 0, 0});
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey.From(first)) {
        const bool ofTheTunnel = lsp.key.type == LspKeyType::P2mp && lsp.key.ipv4.egress == named.p2mpId &&
                                 lsp.key.tunnelId == named.tunnelId && lsp.key.ipv4.extTunnelId == named.ingress;
        if (!ofTheTunnel) break;
        if (const Result result = TNQ_FillP2mpTnlTnqLspInfo(lsp, response, ctx); result != TNQ_OK) return result;
    }
    return TNQ_OK;
}

void TNQ_FillP2mpTnlTnqFrrOutSeg(OutSegRecord& record, const TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx) {
    record.frrOutSegIndex = frr.FRROutSegIndex;
    record.mainOutSegIndex = frr.MainOutSegIndex;
    record.bypassFtId = frr.ByPassTnnlFtId;
    record.mpLabel = frr.MpLabel;
    record.frrSwitched = frr.FrrSwitched ? 1 : 0;
    const TNQ_TUNNEL_CB_S* bypass = TNQ_GetTunnelCBByFtid(frr.ByPassTnnlFtId, ctx);
    if (!bypass) {
        TNQ_INFO(ctx, "can not get bypass tunnel with ftid = 0x%x", frr.ByPassTnnlFtId);
        return;
    }
    const Ipv4Session ends = bypass->TunnelKey.Ipv4();
    record.bypassWorkingXcIndex = bypass->WorkingLspXcIndex;
    record.bypassIngress = ends.extTunnelId;
    record.bypassTunnelId = bypass->TunnelKey.tunnelId;
    record.bypassEgress = ends.egress;
}

Result TNQ_FillP2mpTnlTnqOutSegListInfo(const TNQ_LSP_CB_S& lsp, const OutSegCursor& cursor, uint32_t queryNum,
                                        QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEG_KEY_S from{cursor.outLabel, cursor.outIfIndex, cursor.nextHop};
    const TNQ_OUT_SEGMENT_CB_S* outSeg = cursor.firstPage == 1 ? lsp.outSegs.First() : lsp.outSegs.FindOrNext(from);
    // A page holds at least one branch, so that a query number of 0 still moves on.
    uint32_t count = 0;
    for (; outSeg; outSeg = lsp.outSegs.Next(*outSeg)) {
        OutSegRecord record{};
        FillOutSeg(record, *outSeg);
        if (outSeg->frr) TNQ_FillP2mpTnlTnqFrrOutSeg(record, *outSeg->frr, ctx);
        if (AddRecord(record, CLASSID_DIMDYN_P2MPTNQOUTSEG, response, ctx) != TNQ_OK) {
            // The response is full before the query number: the next page begins with the branch that did not fit.
            if (count != 0) return WriteCursor(lsp, *outSeg, count, response, ctx);
            return TNQ_ERR_FAILED;
        }
        const TNQ_OUT_SEGMENT_CB_S* next = lsp.outSegs.Next(*outSeg);
        if (++count >= queryNum && next) return WriteCursor(lsp, *next, count, response, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryP2mpTnlLspOutSegInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                         TNQ_LOCAL_S& ctx) {
    OutSegCursor cursor{};
    cursor.firstPage = 1;
    uint8_t count = 0;
    if (OpenList(atom, response, count, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    const auto apply = [&](uint8_t field, uint32_t value) {
        if (field != kXcIndexField) return false;
        cursor.lspXcIndex = value;
        return true;
    };
    if (ReadConditions(atom, count, apply, ctx) != TNQ_OK) return TNQ_ERR_FAILED;

    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed\n");
        return TNQ_ERR_FAILED;
    }
    if (size != 0) {
        if (const ZOK_RESULT result = QOB_GetOptionData(request, cursor); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_GetOptionData failed, ErrCode: %u.", result);
            return TNQ_OK;
        }
    }
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetQueryNum Failed, ErrCode: %u.", result);
        return static_cast<Result>(result);
    }
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(cursor.lspXcIndex, ctx);
    if (!lsp) return TNQ_ERR_FAILED;
    return TNQ_FillP2mpTnlTnqOutSegListInfo(*lsp, cursor, queryNum, response, ctx);
}
