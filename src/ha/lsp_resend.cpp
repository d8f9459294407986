// The cross-connects that an RSVP instance re-sends in a smoothing. Each piece that the client names
// is stamped with its smooth number, and brought in line with the client's data where that differs.
//
// Nothing is released here, and only a leaf is ever created. The first piece that cannot be matched
// ends the work on an LSP: the client is told, and the pieces after it are left to the aging.
#include "client/decode.h"
#include "fes/download.h"
#include "frame/key_text.h"
#include "frame/peer_timers.h"
#include "frame/statistics.h"
#include "ha/backup_send.h"
#include "ha/client_resend.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "lspc/frr.h"
#include "lspc/fsm.h"
#include "lspc/lsp_control.h"
#include "lspc/p2mp.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/tunnel.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

using Request = TNQ_COMMON_LSP_MSG_S;
using History = TNQ_PEER_SMOOTH_RECORD_S;

constexpr uint64_t kMsPerSecond = 1000;

#define SMOOTH_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE, __VA_ARGS__)

// A kind of piece, and where it is counted.
struct PieceKind {
    SyncObject object;
    VerifyCounts History::*history;
    uint32_t SmoothCycleCounts::*cycle;
};

constexpr PieceKind kLsp = {SyncObject::Lsp, &History::lsps, &SmoothCycleCounts::lsps};
constexpr PieceKind kInSegment = {SyncObject::InSegment, &History::inSegments, &SmoothCycleCounts::inSegments};
constexpr PieceKind kOutSegment = {SyncObject::OutSegment, &History::outSegments, &SmoothCycleCounts::outSegments};
constexpr PieceKind kLeaf = {SyncObject::Leaf, &History::leaves, &SmoothCycleCounts::leaves};

void Count(const TNQ_COMP_INFO_S& client, const PieceKind& kind, uint32_t VerifyCounts::*what) {
    if (History* record = TNQ_CurrentSmoothRecord(client)) ++(record->*kind.history.*what);
}

template <class Confirm>
bool Counted(const PieceKind& kind, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx, Confirm confirm) {
    Count(client, kind, &VerifyCounts::verified);
    TNQ_DSYNC_AddBeginTimeStamp(client, {kind.object}, ctx);
    if (!confirm()) return false;
    ++(ctx.client.smoothed.*kind.cycle);
    return true;
}

template <class Piece>
void Stamp(Piece& piece, const TNQ_COMP_INFO_S& client) {
    piece.AgingState = 0;
    piece.SmoothVerNum = client.uiSmoothNum;
}

// ---- The LSP itself ----

// A GMPLS LSP is up only once it is connected, so one that the client re-sends with its reverse direction
// alone is a reservation whose connection is still to come, and is kept.
bool IsReservationAlone(const TNQ_LSP_CB_S& lsp, const Request& request) {
    return lsp.key.type == LspKeyType::Gmpls && !request.Has(TNQ_TLV_FLAG_IN_SEG) && !request.Has(TNQ_TLV_FLAG_OUT_SEG);
}

// A transit LSP whose client let one side go, and kept the other, is down while the client holds what is left, as
// it does while it moves the path: the side that it re-sends, and that is here and working, is confirmed. Refused,
// it would go with the aging after a switchover, though the client still holds it.
bool IsSideLeftByClient(const TNQ_LSP_CB_S& lsp, const Request& request) {
    if (lsp.key.type != LspKeyType::P2p || lsp.LsrRole != NodeRole::Transit) return false;
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    if ((inSeg != nullptr) == (outSeg != nullptr)) return false;
    if (request.Has(TNQ_TLV_FLAG_IN_SEG) != (inSeg != nullptr)) return false;
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG) != (outSeg != nullptr)) return false;
    return inSeg ? inSeg->LabelState == TNQ_INSEG_STATUS_READY : outSeg->SegmentState == TNQ_OUT_SEG_STATUS_UP;
}

// The same for a P2MP LSP of another ingress whose shared in-segment went and whose other branches the client kept:
// each branch that it re-sends, and that is here and working, is confirmed, and the LSP stays down until an
// in-segment comes again. An egress has branches too once the leaves behind them went.
bool IsBranchLeftByClient(const TNQ_LSP_CB_S& lsp, const Request& request) {
    if (lsp.key.type != LspKeyType::P2mp || lsp.inSegs.First() || lsp.LsrRole == NodeRole::Ingress) return false;
    if (request.Has(TNQ_TLV_FLAG_IN_SEG) || !request.Has(TNQ_TLV_FLAG_OUT_SEG)) return false;
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(lsp, request.out.Key());
    return outSeg && outSeg->SegmentState == TNQ_OUT_SEG_STATUS_UP;
}

bool TNQ_ProcSmoothLspInfo(TNQ_LSP_CB_S& lsp, const Request& request, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (lsp.LspState != TNQ_LSP_UP && !IsReservationAlone(lsp, request) && !IsSideLeftByClient(lsp, request) &&
        !IsBranchLeftByClient(lsp, request)) {
        ++ctx.aging.lspsNotUp;
        TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Lsp is not up when rsvp smooth!");
        Count(client, kLsp, &VerifyCounts::refused);
        return false;
    }
    TNQ_ProcessUpdAttibuteTlv(request, lsp, ctx);
    return true;
}

void TNQ_ProcSmoothLspCrcInfo(TNQ_LSP_CB_S& lsp, const Request& request, TNQ_LOCAL_S& ctx) {
    const uint8_t support = request.ucLspSupportCrc;
    if (support == lsp.LspSupportCrc) return;
    lsp.LspSupportCrc = support;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ recv smooth xc msg,[uiOutIfIndex=0x%x, stNextHop=0x%x, uiOutLabel = 0x%x][uiInIfIndex=0x%x, "
              "stPrevHop=0x%x, uiInLabel = 0x%x], [ucLspSupportCrc = 0x%x]",
              request.out.uiOutIfIndex, request.out.stNextHop, request.out.uiOutLabel, request.in.uiInIfIndex,
              request.in.stPrevHopAddr, request.in.uiInLabel, support);

    using enum CrcLspChange;
    TNQ_ProCrcLspChange(lsp, support == 1 ? Starts : support == 0 ? Stops : None, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(lsp, ctx);
}

// ---- Out-segments ----

// A bypass that has gone is kept only for as long as the one that the client names is not there either.
bool HasOtherBypass(const TNQ_FRR_OUT_SEG_S& bound, const TNQ_FRR_LSP_MSG_S& frr, const TNQ_LOCAL_S& ctx) {
    return TNQ_GetTunnelCBByFtid(bound.ByPassTnnlFtId, ctx) != TNQ_GetTunnelCBByTnlKey(frr.stBypassTunnelKey, ctx);
}

// This and the next say whether the forwarding engines need the segment again.
bool TNQ_ProcSmoothFrrInfo(TNQ_OUT_SEGMENT_CB_S& outSeg, const Request& request, const TNQ_FRR_LSP_MSG_S& frr,
                           TNQ_LOCAL_S& ctx) {
    const bool wanted = request.Has(TNQ_TLV_FLAG_FRR_INFO);
    if (outSeg.frr && (!wanted || HasOtherBypass(*outSeg.frr, frr, ctx))) TNQ_ProcFrrUnbind(outSeg, frr, ctx);
    if (!wanted) return false;

    // Binding anew is also what takes traffic off a bypass that the client no longer uses.
    const bool switched = frr.ucFrrStatus == FrrAction::Switch || frr.ucFrrStatus == FrrAction::Switched;
    bool changed = !outSeg.frr || (outSeg.frr->FrrSwitched && !switched);
    if (changed) TNQ_ProcFrrBind(outSeg, frr, ctx);
    if (!outSeg.frr) return true;

    TNQ_FRR_OUT_SEG_S& bound = *outSeg.frr;
    if (switched) {
        TNQ_INFO(ctx, "The frr change to switch when smth frr info");
        bound.FrrSwitched = true;
        if (frr.ucFrrStatus == FrrAction::Switch) TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BW_REQ, outSeg, ctx);
        changed = true;
    }
    if (bound.MpLabel != frr.uiMpLabel) {
        TNQ_INFO(ctx, "The mp label is different when smth frr info[local_mp_label = %d, smth_mp_label = %d]",
                 bound.MpLabel, frr.uiMpLabel);
        bound.MpLabel = frr.uiMpLabel;
        changed = true;
    }
    return changed;
}

// The policing rates are the LSP's, and each of its paths' entries carries them. A client whose update was lost
// sends them again here, and nothing else would bring the engines in line.
bool TakePolicingRates(TNQ_LSP_CB_S& lsp, const Request& request, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_BW_INFO)) return false;
    TNQ_LSP_BW_INFO_S& held = lsp.bandwidth;
    const TNQ_LSP_BW_INFO_S& given = request.stBwInfo;
    if (held.uiPir == given.uiPir && held.uiCbs == given.uiCbs && held.uiPbs == given.uiPbs) return false;
    TNQ_INFO(ctx, "The policing rates are different when smth lsp[Pir = %u -> %u, Cbs = %u -> %u, Pbs = %u -> %u]",
             held.uiPir, given.uiPir, held.uiCbs, given.uiCbs, held.uiPbs, given.uiPbs);
    held.uiPir = given.uiPir;
    held.uiCbs = given.uiCbs;
    held.uiPbs = given.uiPbs;
    return true;
}

bool TNQ_ProcSmoothOutSegNonFrrInfo(TNQ_OUT_SEGMENT_CB_S& outSeg, const OutSegRequest& given, bool changed,
                                    TNQ_LOCAL_S& ctx) {
    if (outSeg.Mtu != given.uiMtu) {
        outSeg.Mtu = given.uiMtu;
        outSeg.lsp->Mtu = TNQ_GetLspMtu(*outSeg.lsp, ctx);
        changed = true;
    }
    changed |= std::exchange(outSeg.FirmDuctEnable, given.FirmDuctEnable) != given.FirmDuctEnable;
    changed |= std::exchange(outSeg.DetourFlag, given.ucOutSegFlag) != given.ucOutSegFlag;
    TNQ_INFO(ctx, "Proc non frr smooth, NeedDownFes=%u.", changed);
    return changed;
}

bool TNQ_IsNeedCreateFrrDelayTimerInSmooth(const TNQ_OUT_SEGMENT_CB_S& outSeg, bool startsSwitch, TNQ_LOCAL_S& ctx) {
    if (outSeg.frr && ((startsSwitch && TNQ_IsNeedDelayDownLoadFrr(outSeg, ctx)) || outSeg.frr->IsNeedDelayDownLoad))
        return true;
    TNQ_INFO(ctx, "when smooth out seg, no need delay download FRR flag.");
    return false;
}

void TNQ_SmoothOutSegInfo(const TNQ_COMP_INFO_S& client, TNQ_OUT_SEGMENT_CB_S& outSeg, bool startsSwitch,
                          TNQ_LOCAL_S& ctx) {
    Count(client, kOutSegment, &VerifyCounts::modified);
    TNQ_DSYNC_AddDataStatistics(client, {SyncObject::OutSegment}, SyncChange::Updated, 1, ctx);
    if (TNQ_IsNeedCreateFrrDelayTimerInSmooth(outSeg, startsSwitch, ctx)) {
        TNQ_INFO(ctx, "when smooth out seg, need delay download FRR flag.");
        TNQ_CreateFRRDelayDownLoadTimer(outSeg, ctx);
    } else {
        TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    }
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, nullptr, &outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*outSeg.lsp, ctx);
    // The subscribers are told as an update would have told them: a detour that went out of use, a bypass, an MTU
    // that the client's lost update changed. A point-to-point LSP's hear its downstreams whole, a P2MP LSP's the
    // branch.
    if (outSeg.lsp->Is(TNQ_LSP_TYPE_P2P)) TNQ_TellLspSubscribers(*outSeg.lsp, ctx);
    if (outSeg.lsp->LspType != TNQ_LSP_TYPE_P2MP) return;
    // A switch that the smoothing brings takes the branch's own out-side from them, as the switch's own word does:
    // from now on the branch is told by its bypass.
    if (startsSwitch) TNQ_ProcOutSegmentChangeByProtKey(*outSeg.lsp, outSeg.key, {}, TNQ_OUT_SEG_RELEASED, ctx);
    TNQ_ProcOutSegmentChange(outSeg, TNQ_OUT_SEG_UPDATED, ctx);
}

bool TNQ_ProcSmoothOutSegInfo(TNQ_LSP_CB_S& lsp, const Request& request, const TNQ_FRR_LSP_MSG_S& frr,
                              const TNQ_COMP_INFO_S& client, const OutSegRequest& part, TNQ_LOCAL_S& ctx) {
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(lsp, part.Key());
    if (!outSeg) {
        ++ctx.aging.missingOutSegments;
        SMOOTH_ERROR(
            ctx, ErrorType::Smooth,
            "Cannot find out segment when proc smooth lsp xc[uiOutIfIndex = 0x%x], [uiIP4Addr = 0x%x], [uiLabel= 0x%x]",
            part.uiOutIfIndex, part.stNextHop, part.uiOutLabel);
        return false;
    }

    const bool startsSwitch = TNQ_IsFrrFromNonSwitch2Switch(*outSeg, frr, ctx);
    const bool frrChanged = TNQ_ProcSmoothFrrInfo(*outSeg, request, frr, ctx);
    const bool policed = TakePolicingRates(lsp, request, ctx);
    // The reverse side takes these values from the forward part too.
    const bool changed = TNQ_ProcSmoothOutSegNonFrrInfo(*outSeg, request.out, frrChanged || policed, ctx);
    Stamp(*outSeg, client);
    if (changed) TNQ_SmoothOutSegInfo(client, *outSeg, startsSwitch, ctx);
    if (policed) TNQ_DownloadOtherUpOutSegs(lsp, *outSeg, ctx);
    return true;
}

bool TNQ_PreProcSmoothOutSegInfo(const Request& request, const TNQ_COMP_INFO_S& client, TNQ_LSP_CB_S& lsp,
                                 const TNQ_FRR_LSP_MSG_S& frr, TNQ_LOCAL_S& ctx) {
    if (!request.Has(TNQ_TLV_FLAG_OUT_SEG)) return true;
    const bool confirmed = Counted(kOutSegment, client, ctx, [&] {
        return TNQ_ProcSmoothOutSegInfo(lsp, request, frr, client, request.out, ctx);
    });
    return confirmed || (lsp.key.type == LspKeyType::P2p && !lsp.outSegs.Empty());
}

// ---- In-segments and leaves ----

// The label is part of the key, so a segment with another label is not found.
bool TNQ_ProcSmoothInSegInfo(TNQ_LSP_CB_S& lsp, const InSegRequest& part, const TNQ_COMP_INFO_S& client,
                             TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByKey(lsp, part.Key());
    if (!inSeg) {
        ++ctx.aging.missingInSegments;
        SMOOTH_ERROR(ctx, ErrorType::Smooth, "Cannot find the in segment while proc smooth lsp xc msg!");
        return false;
    }
    Stamp(*inSeg, client);
    if (!TNQ_FindInSegCbByKey(lsp, lsp.activeInSeg)) lsp.activeInSeg = inSeg->key;
    inSeg->ActiveFlag = lsp.activeInSeg == inSeg->key;
    return true;
}

bool TNQ_ProcSmoothLeafInfo(TNQ_LSP_CB_S& lsp, const Request& request, const TNQ_COMP_INFO_S& client,
                            TNQ_LOCAL_S& ctx) {
    const TNQ_LEAF_KEY_S key = {request.stSubLspKey.role, request.stSubLspKey.s2lDestination};
    TNQ_LEAF_CB_S* leaf = lsp.leaves.Find(key);
    const bool created = !leaf;
    if (created) {
        leaf = TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx);
        if (!leaf) {
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for leaf failed! ");
            return false;
        }
        leaf->key = key;
        leaf->owner = &lsp;
        leaf->LeafUpTime = static_cast<uint32_t>(ZOK_SystimeMs() / kMsPerSecond);
        lsp.leaves.Insert(*leaf);
        Count(client, kLeaf, &VerifyCounts::added);
        TNQ_DSYNC_AddDataStatistics(client, {SyncObject::Leaf}, SyncChange::Created, 1, ctx);
    }
    TNQ_INFO(ctx, "TNQ decode subTlv for p2mp leaf. [LsrRole = %u, LeafAddress = 0x%x LeafUpTime = %d %d]",
             Raw(key.role), key.address, leaf->LeafUpTime, 0);
    Stamp(*leaf, client);
    if (!created) return true;
    // The update that told the leaf was lost, so the role has not followed it yet, nor has the standby heard of
    // the leaf: a copy without it would find nothing to delete when the client deletes the leaf, and keep the
    // role that the leaf gave.
    const TNQ_LSP_KEY_S lspKey = lsp.key;
    const TNQ_LEAF_KEY_S leafKey = leaf->key;
    TNQ_FollowSmoothedLeaves(lsp, ctx);
    TNQ_LSP_CB_S* again = TNQ_GetLspCbByKey(lspKey, ctx);
    TNQ_LEAF_CB_S* kept = again ? again->leaves.Find(leafKey) : nullptr;
    if (kept && ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(again, nullptr, nullptr, kept, TNQ_RB_UPDATE_LSP, ctx);
    return true;
}

// ---- One cross-connect ----

bool ConfirmLsp(const Request& request, const TNQ_FRR_LSP_MSG_S& frr, const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* found = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!found) {
        ++ctx.aging.missingLsps;
        SMOOTH_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb when proc smooth lsp msg(%s)",
                     LspKeyText(request.stLspKey).c_str());
        return false;
    }
    TNQ_LSP_CB_S& lsp = *found;
    TNQ_INFO(ctx, "TNQ process smooth lsp xc msg(%s), geted lspCb.", LspKeyText(lsp.key).c_str());
    lsp.TnqLspTraceFlag |= TNQ_LSP_TRACE_SMOOTHED;

    if (!Counted(kLsp, client, ctx, [&] { return TNQ_ProcSmoothLspInfo(lsp, request, client, ctx); })) return false;
    // An LSP that is down checks no CRC errors until a smoothing finds it up.
    if (!IsSideLeftByClient(lsp, request)) TNQ_ProcSmoothLspCrcInfo(lsp, request, ctx);

    const auto ifGiven = [&](LspPart part, const PieceKind& kind, auto confirm) {
        return !request.Has(part) || Counted(kind, client, ctx, confirm);
    };
    const auto in = [&] { return TNQ_ProcSmoothInSegInfo(lsp, request.in, client, ctx); };
    const auto reverseOut = [&] {
        return TNQ_ProcSmoothOutSegInfo(lsp, request, frr, client, request.reverseOut, ctx);
    };
    const auto reverseIn = [&] { return TNQ_ProcSmoothInSegInfo(lsp, request.reverseIn, client, ctx); };
    const auto leaf = [&] { return TNQ_ProcSmoothLeafInfo(lsp, request, client, ctx); };
    return TNQ_PreProcSmoothOutSegInfo(request, client, lsp, frr, ctx) &&
           ifGiven(TNQ_TLV_FLAG_IN_SEG, kInSegment, in) && ifGiven(TNQ_TLV_FLAG_RVS_OUT_SEG, kOutSegment, reverseOut) &&
           ifGiven(TNQ_TLV_FLAG_RVS_IN_SEG, kInSegment, reverseIn) && ifGiven(TNQ_TLV_FLAG_SUB_LSP_KEY, kLeaf, leaf);
}

void TNQ_ProcSmoothLspXc(const Request& request, const TNQ_FRR_LSP_MSG_S& frr, TNQ_COMP_INFO_S& client,
                         TNQ_LOCAL_S& ctx) {
    if (ConfirmLsp(request, frr, client, ctx)) return;
    const TNQ_LSP_KEY_S& key = request.stLspKey;
    const TNQ_P2MP_SUB_LSP_KEY_S* subLsp = key.type == LspKeyType::P2mp ? &request.stSubLspKey : nullptr;
    TNQ_ReportLspError(key, subLsp, client, ctx);
}

}  // namespace

Result TNQ_ProcRsvpSmoothLsp(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    Request request{};
    TNQ_FRR_LSP_MSG_S frr{};
    const bool decoded = TNQ_DecTlvBatchLspInfo(tlv, request, frr, ctx) == TNQ_OK;
    if (decoded) {
        TNQ_ProcSmoothLspXc(request, frr, client, ctx);
    } else {
        SMOOTH_ERROR(ctx, ErrorType::Decode, "Decode TNQI Smooth lsp xc message failed!");
    }
    TNQ_FreeCommonLspMsg(request);
    return decoded ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}
