// What the BFD session code keeps between messages: the requests that wait for room at the agent, the matching
// of the agent's answers with what is outstanding, the BFD state of LSPs and tunnels as others read it, and the
// standby's copy of a tunnel's BFD settings.
//
// An answer that cannot be matched for want of memory is not acted on: its request stays outstanding and is
// resent, and so answered again.
#include "frame/timers.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "store/tunnel.h"
#include "tnq/memory.h"

using namespace bfdi;

// ---- Requests that wait for room ----

namespace {
constexpr Result kNoListForKind = 1;
}

// Picks the list before allocating, so a kind without a list costs no memory and leaves both lists
// untouched. The session key is copied out of the answer into the node, since the request has to
// outlive the message that named it.
Result TNQ_AddBfdReqToBlkList(const TNQ_BFD_ANSWER_S& request, uint16_t kind, TNQ_LOCAL_S& ctx) {
    GfdPeer& bfd = ctx.peers.gfd;
    BlockedBfdList* list = nullptr;
    // TE LSP, tunnel and P2MP requests share one list and one replay order; CRC requests wait
    // apart. The node's kind is therefore what tells a reader of the shared list which of its key
    // fields was filled.
    switch (kind) {
        case TLV_BFDI_TYPE_ADD_TE_LSP:
        case TLV_BFDI_TYPE_ADD_TUNNEL:
        case TLV_BFDI_TYPE_ADD_P2MP_TE: list = &bfd.blockedLspSessions; break;
        case TLV_BFDI_TYPE_ADD_CRC: list = &bfd.blockedCrcSessions; break;
        default: TNQ_REPORT_FAULT("a BFD request of kind %u to be blocked", kind); return kNoListForKind;
    }
    auto* node = TNQ_New<TNQ_BLOCK_BFD_REQ_CB_S>(MemClass::BlockedRequest, ctx);
    if (!node) {
        ++ctx.liveness.bfdAnswers.blockFailures;
        TNQ_BFDI_ERROR(ctx, ErrorType::AllocBlock, TNQ_NO_MSG_TYPE, "Create block-bfd-req cb failed.");
        return TNQ_ERR;
    }
    node->kind = kind;
    // The default branch stands for TLV_BFDI_TYPE_ADD_CRC alone, because the first switch has
    // already returned for kinds without a list. A kind added there needs its own case here, or
    // its answer would be read as a CRC key.
    switch (kind) {
        case TLV_BFDI_TYPE_ADD_TE_LSP: node->session = TNQ_BfdRequestOfKey(request.teLsp); break;
        case TLV_BFDI_TYPE_ADD_TUNNEL: node->ftId = request.tunnel.FTID; break;
        case TLV_BFDI_TYPE_ADD_P2MP_TE: node->p2mpTe = request.p2mpTe; break;
        default: node->crc = request.crc; break;
    }
    // Pushing at the front is what makes the replay run newest first. From here the list owns the
    // node.
    list->requests.PushFront(*node);
    return TNQ_OK;
}

// The replay timer goes first, so that no later slice is started for a list that has been emptied.
// Each node is unlinked before it is freed, which keeps the list consistent throughout, and an
// empty list just loses its timer.
void TNQ_FreeBlkBfdReqList(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteTimer(blocked.replayTimer, ctx);
    while (BlockedBfdRequest* node = blocked.requests.PopFirst()) {
        // The list links nodes by their base type, while TNQ_AddBfdReqToBlkList allocates the
        // derived one; the cast hands TNQ_Delete the type that was allocated.
        TNQ_Delete(static_cast<TNQ_BLOCK_BFD_REQ_CB_S*>(node));
    }
}

// ---- Matching answers ----

namespace {

// Chooses log texts only. How an answer is matched depends on the probe and the transaction
// number, not on this value.
enum class Wording { Session, Tunnel, Crc, Smooth };

void ReportAlloc(Wording wording, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    switch (wording) {
        case Wording::Session:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType, "Alloc use data failed for bfd session message.");
            break;
        case Wording::Tunnel:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType,
                           "Alloc use data failed for tunnel one arm bfd session message.");
            break;
        case Wording::Crc:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType, "Alloc use data failed for crc bfd session message.");
            break;
        case Wording::Smooth: TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType, "Alloc send entry failed"); break;
    }
}

// Turns the channel's verdict into a result, with one info line either way and an error report on
// a mismatch. Tunnel wording is tested before the transaction number, so a tunnel's line leaves
// that number out even though its caller passes one.
Result Judge(bool matched, Wording wording, uint32_t oper, std::optional<uint32_t> transNum, TNQ_LOCAL_S& ctx) {
    const char* verdict = matched ? "ok" : "error";
    if (wording == Wording::Tunnel) {
        TNQ_INFO(ctx, "This bfd for tunnel bfdi ack msg check is %s, [uiOper = 0x%x]", verdict, oper);
    } else if (transNum) {
        TNQ_INFO(ctx, "This bfdi ack msg check is %s, [uiOper = 0x%x], transNum %u", verdict, oper, *transNum);
    } else {
        TNQ_INFO(ctx, "This bfdi ack msg check is %s, [uiOper = 0x%x]", verdict, oper);
    }
    if (matched) return TNQ_OK;
    if (wording == Wording::Tunnel) {
        TNQ_BFDI_ERROR(ctx, ErrorType::Verify, OperMsgType(oper),
                       "This one arm bfdi ack msg check is error, [uiOper = 0x%x]", oper);
    } else {
        TNQ_BFDI_ERROR(ctx, ErrorType::Verify, OperMsgType(oper), "This bfdi ack msg check is error, [uiOper = 0x%x]",
                       oper);
    }
    return TNQ_ERR;
}

// The channel takes the probe whatever it finds.
template <class Entry>
Result Verify(const Entry& key, Wording wording, uint32_t oper, std::optional<uint32_t> transNum, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.gfd.bfdi;
    auto* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    // Without a probe nothing has been compared, yet the caller gets the same TNQ_ERR as for a
    // mismatch; the logged error type, AllocEntry or Verify, is what tells the two apart.
    if (!probe) {
        ReportAlloc(wording, oper, ctx);
        return TNQ_ERR;
    }
    *probe = key;
    // With a transaction number the outstanding request is looked up by that number as well;
    // without one, by operation and probe. The test is for presence, so a transaction number of 0
    // still counts as given.
    const QWIXT_RESULT found =
        transNum ? QWIXT_VerifyTransMsg(channel, oper, *transNum, probe) : QWIXT_VerifyMsg(channel, oper, probe);
    return Judge(found == QWIXT_OK, wording, oper, transNum, ctx);
}

}  // namespace

Result TNQ_TransVerifyBfdiSessionMsg(const TeLspSessionKey& answer, uint32_t oper, uint32_t transNum,
                                     TNQ_LOCAL_S& ctx) {
    // The probe holds the entry kind and the identity fields of the answer. The braces zero the
    // rest, so no stray memory gets into the comparison.
    TNQ_BFD_SESSION_ENTRY_S probe{};
    probe.uiKind = EntryKind::TeLsp;
    probe.uiXcIndex = answer.SendXCID;
    probe.uiFtId = answer.FTID;
    probe.uiStId = answer.StId;
    probe.ucPrimaryFlag = answer.PrimaryFlag;
    return Verify(probe, Wording::Session, oper, transNum, ctx);
}

Result TNQ_VerifyBfdForTunnelSessionMsg(const TunnelSessionKey& answer, uint32_t oper, uint32_t transNum,
                                        TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "This bfd for tunnel bfdi ack msg Ftid is %u", answer.FTID.value());
    TNQ_BFD_SESSION_ENTRY_S probe{};
    probe.uiKind = EntryKind::Tunnel;
    // A tunnel's session is identified by its FTID alone, so the XC index and StId stay zero in
    // the probe.
    probe.uiFtId = answer.FTID;
    return Verify(probe, Wording::Tunnel, oper, transNum, ctx);
}

Result TNQ_VerifyBfdiCrcSessionMsg(const CrcSessionKey& answer, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_BFD_SESSION_ENTRY_S probe{};
    probe.uiKind = EntryKind::Crc;
    probe.uiXcIndex = answer.SendXCID;
    probe.uiFtId = answer.FTID;
    // The tunnel name index travels in uiStId, the field that holds the StId in a TE LSP probe;
    // the entry kind keeps the two meanings apart.
    probe.uiStId = answer.TunnelNameIndex;
    return Verify(probe, Wording::Crc, oper, std::nullopt, ctx);
}

Result TNQ_VerifyBfdiSmoothMsg(uint32_t oper, TNQ_LOCAL_S& ctx) {
    // Smoothing messages concern no single session, so the probe is a bare header entry and the
    // operation code has to tell one outstanding message from another.
    return Verify(BfdiEntry{EntryKind::Header}, Wording::Smooth, oper, std::nullopt, ctx);
}

// ---- BFD states ----

FaultState TNQ_GetTeLspBfdState(const TNQ_TUNNEL_CB_S&, uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    // An LSP that is not in the table reads as Down, not Unknown. TNQ_GetSrTeBfdStateForTunnel
    // relies on this: where both slots subscribe, a missing LSP cannot keep the tunnel up.
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    if (!lsp) {
        TNQ_INFO(ctx, "The LSP bfd states is down for not exist lsp cb.");
        return FaultState::Down;
    }
    TNQ_INFO(ctx, "The LSP bfd states is %u, BfdSubState:%u, initDown:%u.", Raw(lsp->GfdLspState), lsp->GfdLspSubState,
             lsp->initDownFlag);
    // A wait that ran out leaves the state Unknown with the timeout substate. Readers are told
    // Down, while the stored state stays as it is; Unknown with another substate is passed on
    // unchanged.
    if (lsp->GfdLspState == FaultState::Unknown && lsp->GfdLspSubState == TNQ_GFD_SUB_STATE_TIMEOUT) {
        TNQ_INFO(ctx, "The LSP bfd states return down for session timeout.");
        return FaultState::Down;
    }
    return lsp->GfdLspState;
}

namespace {

// The mode is a bit mask, so other bits that are set alongside the subscribe bit make no
// difference.
bool Subscribes(uint8_t mode) { return (mode & TNQ_BFD_MODE_SUBSCRIBE) != 0; }

// A state that a backup brought, and that no table knows, counts as unknown.
FaultState Known(FaultState state) { return Raw(state) > Raw(FaultState::Down) ? FaultState::Unknown : state; }

// Rows: the working LSP's state; columns: the tunnel's.
constexpr FaultState g_aucTNQBFDStatusTbl[3][3] = {
    /* unknown */ {FaultState::Unknown, FaultState::Up, FaultState::Down},
    /* up      */ {FaultState::Up, FaultState::Up, FaultState::Down},
    /* down    */ {FaultState::Down, FaultState::Up, FaultState::Down},
};

}  // namespace

// A tunnel that subscribes to a session of its own answers with that state alone, which may be
// Unknown. Otherwise the two LSP slots decide and the answer is Up or Down, with Up in every
// doubtful case.
FaultState TNQ_GetSrTeBfdStateForTunnel(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "The LSP is not a segment routing LSP.");
        return FaultState::Up;
    }
    if (Subscribes(tunnel.Bfd4TunnelReqMode)) {
        TNQ_INFO(ctx, "Get tunnel bfd state: %u.", Raw(tunnel.Bfd4TunnelState));
        return tunnel.Bfd4TunnelState;
    }
    const FaultState primary = TNQ_GetTeLspBfdState(tunnel, tunnel.PriLspXcIndex, ctx);
    const FaultState hotStandby = TNQ_GetTeLspBfdState(tunnel, tunnel.SecLspXcIndex, ctx);
    const bool down = [&] {
        if (Subscribes(tunnel.PriLspBfdMode) && Subscribes(tunnel.SecLspBfdMode)) {
            TNQ_INFO(ctx, "Get lsp bfd state, Pri:%u, HSB:%u.", Raw(primary), Raw(hotStandby));
            // One LSP that is not Down is enough to keep the tunnel up: primary Down with hot
            // standby Unknown gives Up.
            return primary == FaultState::Down && hotStandby == FaultState::Down;
        }
        TNQ_INFO(ctx,
                 "Get lsp bfd state, PriBfdStatus:%u, PriBfdMode:%u, PriXc:%u, SecBfdStatus:%u, SecBfdMode:%u, "
                 "SecXc:%u.",
                 Raw(primary), tunnel.PriLspBfdMode, tunnel.PriLspXcIndex, Raw(hotStandby), tunnel.SecLspBfdMode,
                 tunnel.SecLspXcIndex);
        // Here at most one slot subscribes, so a Down LSP counts only if the other slot is empty,
        // that is, has index 0. With a subscribed primary Down and SecLspXcIndex 7, the tunnel
        // stays Up, because BFD says nothing against LSP 7.
        return (Subscribes(tunnel.PriLspBfdMode) && primary == FaultState::Down && tunnel.SecLspXcIndex == 0) ||
               (Subscribes(tunnel.SecLspBfdMode) && hotStandby == FaultState::Down && tunnel.PriLspXcIndex == 0);
    }();
    return down ? FaultState::Down : FaultState::Up;
}

FaultState TNQ_GetTunnelBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_P2P)) return FaultState::Unknown;
    FaultState working = FaultState::Unknown;
    // With no working LSP, or one of another type, the row stays Unknown and the tunnel's own
    // state decides. GfdLspState is read directly, so a timed-out wait counts as Unknown here,
    // unlike in TNQ_GetTeLspBfdState.
    if (tunnel.WorkingLspXcIndex != 0) {
        const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(tunnel.WorkingLspXcIndex);
        if (lsp && (lsp->LspType == TNQ_LSP_TYPE_P2P || lsp->LspType == TNQ_LSP_TYPE_SRTE)) {
            working = Known(lsp->GfdLspState);
        }
    }
    // Known keeps both indexes within the 3 by 3 table. The tunnel's state wins unless it is
    // Unknown: LSP Down with tunnel Up gives Up, LSP Down with tunnel Unknown gives Down.
    return g_aucTNQBFDStatusTbl[Raw(working)][Raw(Known(tunnel.Bfd4TunnelState))];
}

TNQ_LSP_CB_S* TNQ_FindWorkLspWithBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* working = ctx.lsps.byXcIndex.Find(tunnel.WorkingLspXcIndex);
    if (!working) {
        TNQ_INFO(ctx, "Find WorkLsp lsp faild return KEW_NULL");
        return nullptr;
    }
    // Only Down makes the search look further; Unknown is no evidence against the working LSP.
    if (working->GfdLspState != FaultState::Down) return working;
    uint32_t other = 0;
    // If the working LSP sits in neither slot, the other index stays 0 and the working LSP is
    // returned even though it is Down. With primary 5 working and Down and secondary 9 Up or
    // Unknown, the answer is 9; if 9 is Down or missing, it remains 5.
    if (tunnel.WorkingLspXcIndex == tunnel.PriLspXcIndex) other = tunnel.SecLspXcIndex;
    if (tunnel.WorkingLspXcIndex == tunnel.SecLspXcIndex) other = tunnel.PriLspXcIndex;
    TNQ_LSP_CB_S* alternative = other != 0 ? ctx.lsps.byXcIndex.Find(other) : nullptr;
    return alternative && alternative->GfdLspState != FaultState::Down ? alternative : working;
}

// ---- The standby ----

void TNQ_SlaveRefreshBfdInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The modes are taken from every image, whereas the parameter sets below are copied only when
    // their flag is set, so an image without them leaves the earlier parameters standing.
    tunnel.PriLspBfdMode = image.PriLspBfdMode;
    tunnel.SecLspBfdMode = image.SecLspBfdMode;
    tunnel.PriMbbLspBfdMode = image.PriMbbLspBfdMode;
    tunnel.SecMbbLspBfdMode = image.SecMbbLspBfdMode;
    tunnel.Bfd4TunnelReqMode = image.Bfd4TunnelReqMode;
    if (tunnel.Is(TNQ_TNNL_TYPE_P2P)) {
        // The state is clamped before it is stored, so later readers of the field do not meet a
        // value beyond Down. Tunnels of other types keep the state they had.
        tunnel.Bfd4TunnelState = Known(image.Bfd4TunnelState);
        TNQ_INFO(ctx, "Slave refresh te tunnel bfd state is %u", Raw(tunnel.Bfd4TunnelState));
    }
    if (image.Has(TNQ_TNNL_FLAG_BFD_INFO)) tunnel.LspBfdPara = image.LspBfdPara;
    if (image.Has(TNQ_TNNL_FLAG_TUNNEL_BFD_INFO)) {
        tunnel.TnlBfdPara = image.TnlBfdPara;
        tunnel.Bfd4TunnelReqMode = image.Bfd4TunnelReqMode;
    }
}
