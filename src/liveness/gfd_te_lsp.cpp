// The fault-detection state of TE LSPs: the BFD agent's answers to their subscriptions, its notices of
// their state, and what follows from them for TEM, the engines, the standby and the backup database.
//
// A report names its LSP by the tunnel's FTID and the slot, never by the cross-connect index it carries, so
// a slot whose LSP was replaced is reported on under the new one. Until the LSP has really come up, a down
// report only counts while the LSP is marked init-down; the bookkeeping of that mark is most of this file.
#include "client/send.h"
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "fes/download.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/srte.h"
#include "store/tunnel.h"

using namespace gfdi;

namespace {

// The sub-states whose meaning steers what follows.
constexpr bool IsAdminDown(uint8_t subState) {
    // With the state Unknown, one of these four sub-states clears the init-down mark and leaves
    // the state Unknown, whereas a timeout or a deleted session turns a marked LSP to a real Down.
    return subState == 1 || subState == 2 || subState == 10 || subState == 11;
}
constexpr uint8_t kSubStateTimeout = TNQ_GFD_SUB_STATE_TIMEOUT;
// Kept on the LSP as its last sub-state, so that TNQ_RenewGfdStateForAdmin can tell a Down caused
// by deletion from another Down when the next report comes.
constexpr uint8_t kSubStateDeleted = 8;
// An Unknown with one of these gives no reason for a stop. After an admin-down or a deletion it
// means the session is starting again.
constexpr bool IsOrdinary(uint8_t subState) { return subState == 0 || subState == 6; }

constexpr uint32_t kTeLspProtocol = 3;
constexpr uint8_t kNotifyTypeForLog = 4;

bool IsInitDown(const TNQ_LSP_CB_S& lsp) { return (lsp.initDownFlag & TNQ_LSP_INIT_DOWN) != 0; }
// Changes one bit and keeps the rest: the same word holds the pending bits of both slots and
// TNQ_LSP_HAS_INIT_DOWN.
void SetInitDown(TNQ_LSP_CB_S& lsp, bool on) {
    lsp.initDownFlag = on ? lsp.initDownFlag | TNQ_LSP_INIT_DOWN : lsp.initDownFlag & ~TNQ_LSP_INIT_DOWN;
}

// For a flag that names neither slot the result is 0, which callers can use without a check:
// masking with it tests false, and clearing with its complement changes nothing.
uint8_t PendingBitOf(uint8_t primaryFlag) {
    if (primaryFlag == bfdi::kPrimarySlot) return TNQ_LSP_PRI_GFD_PENDING;
    if (primaryFlag == bfdi::kSecondarySlot) return TNQ_LSP_SEC_GFD_PENDING;
    return 0;
}

// The two copies have different conditions: the standby gets the LSP if changes are being backed
// up at the moment, the KOT backup gets it regardless.
void TNQ_BackupTeLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(lsp, ctx);
}

// A down and an up that the agent counted but never reported: the forwarding entry may have gone stale.
void RedownloadTunnelOf(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_KEY_S tunnelKey{};
    // The tunnel's key is rebuilt from the LSP's own. The cast for the three IPv4 types holds as
    // long as their LspKeyType values equal the TunnelKeyType ones, so the two enums must change
    // together.
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::P2mp:
        case LspKeyType::Gmpls:
            tunnelKey = MakeTunnelKey(static_cast<TunnelKeyType>(key.type), key.ipv4.egress, key.tunnelId,
                                      key.ipv4.extTunnelId);
            break;
        case LspKeyType::Ipv6: tunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, key.tunnelId, key.ipv6); break;
        case LspKeyType::Srh: tunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Srh, key.tunnelId, key.ipv6); break;
        default: break;
    }
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(tunnelKey, ctx);
    if (!tunnel) {
        TNQ_INFO(ctx, "Can not Find TunnelCb no need proc GFD trans num.");
        return;
    }
    // One of the two bits is enough to go on; a tunnel with neither is left as the engines have
    // it.
    if ((tunnel->TnnlType & (TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_P2MP)) == 0) {
        TNQ_INFO(ctx, "Tunnel Type %u no need proc GFD trans num.", tunnel->TnnlType);
        return;
    }
    TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
}

void ReportGoneLspOfAnswer(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    ++ctx.liveness.gfdAnswers.goneLsps;
    TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Gfdi, MSG_GFDI_TYPE_SUBSCRIBE,
                   "Cannot find lsp cb when recv gfd subscribe ack, [uiXCID = 0x%x]", xcIndex);
}

void ReportGoneLspOfNotice(TNQ_LOCAL_S& ctx) {
    ++ctx.liveness.gfdAnswers.goneLsps;
    TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Gfdi, MSG_GFDI_TYPE_NOTIFY,
                   "find lsp cb failed when proc gfd notify msg");
}

// Under the event of the answer's request, the subscription or the unsubscription.
void RecordVerifyFailure(const TeLspValue& value, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    BlackBoxText text;
    text.Append("LspAck verify fail,[StId:%u,ftId:%u,vrId:%u,xcId:%u,PriFlag:%u]", value.TunnelNameIndex.value(),
                value.FTID.value(), value.VrId.value(), value.XcIndex.value(), value.PrimaryFlag);
    TNQ_RecordBfdBlackBox(BlackBoxDirection::Receive, event, text, ctx);
}

// An LSP that moved from the answered slot to the other slot of its tunnel, where its state is subscribed (a
// session is subscribed once its add is answered): that slot's own answer gives the state, and may have come.
bool HoldsOtherSubscribedSlot(const TNQ_LSP_CB_S& lsp, const TeLspValue& value, TNQ_LOCAL_S& ctx) {
    // Example: the primary slot's unsubscription is answered for LSP 7, but SecLspXcIndex is now 7
    // and the secondary mode has the session bit. The result is true, and the caller leaves the
    // state alone. With both bits clear in that mode no other answer is due, and the state is
    // reset.
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(value.FTID, ctx);
    if (!tunnel) return false;
    constexpr uint8_t kSubscribed = TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SUBSCRIBE;
    if (value.PrimaryFlag == bfdi::kPrimarySlot) {
        return tunnel->SecLspXcIndex == lsp.LspXcIndex && (tunnel->SecLspBfdMode & kSubscribed) != 0;
    }
    if (value.PrimaryFlag == bfdi::kSecondarySlot) {
        return tunnel->PriLspXcIndex == lsp.LspXcIndex && (tunnel->PriLspBfdMode & kSubscribed) != 0;
    }
    return false;
}

// What both answer handlers give to the verification as the identity of the request being
// answered. The state, sub-state and transaction number stay out, being the answer's content.
GfdiLspKey KeyOf(const TeLspValue& value) {
    return {value.XcIndex, value.FTID, value.TunnelNameIndex, value.ProtocolType, value.PrimaryFlag};
}

// ---- The notices, by the kind of object they name ----

Result TNQ_ProcTeLspGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiTeLspRecord record{};
    if (TNQ_DecTlvGfdGfdNotifyAck(tlv, record, ctx) != TNQ_OK) return TNQ_ERR_MSG_LENGTH;
    const TeLspValue& value = record.value;
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByGfdMsg(value, ctx);
    TNQ_LOG_FillGfdLspNotifyType(lsp, kNotifyTypeForLog, ctx);
    TNQ_INFO(ctx, "Decode gfd nofify tlv OK.[XCID=%u,gfdstate=%u]", value.XcIndex.value(), value.State.value());
    if (!lsp) {
        ReportGoneLspOfNotice(ctx);
        TNQ_INFO(ctx, "find lsp cb failed when proc gfd notify msg");
        return TNQ_ERR;
    }
    // Has to run before the state is replaced, because it compares the reported state with the
    // stored one. It also runs for a notice dropped by the next check, so the stored number keeps
    // step with the agent's count.
    TNQ_ProcGFDTransNum(*lsp, value, ctx);
    if (TNQ_IgnoreSpecialGfdState(*lsp, value.State, value.PrimaryFlag, true, ctx)) return TNQ_ERR;
    // Without an out segment or an SR-TE label stack there is no forwarding to steer. The report
    // then leaves state and sub-state as they were, and neither the backup nor TEM hears of it.
    if (lsp->outSegs.Empty() && !lsp->SrteLabeStack) {
        TNQ_INFO(ctx, "Can't find lsp.");
        return TNQ_OK;
    }

    // Both old values are saved before they are overwritten: the renewals and the engine refresh
    // below decide by the transition, not by the new state alone.
    const FaultState oldState = lsp->GfdLspState;
    const uint8_t oldSubState = lsp->GfdLspSubState;
    lsp->GfdLspState = StateOfWire(value.State, oldState);
    lsp->GfdLspSubState = static_cast<uint8_t>(value.SubState.value());
    // The marked case goes first, the unmarked one second. Example: an Unknown with sub-state 8 on
    // a marked LSP becomes a real Down here, and the second call then returns because the state is
    // no longer Unknown.
    TNQ_RenewGfdStateForGfdNotify(*lsp, ctx);
    TNQ_RenewGfdStateForAdmin(*lsp, oldState, oldSubState, ctx);
    TNQ_INFO(ctx, "Proc gfd notify bfd for te lsp state msg, OldGfdLspState %u, NewGfdLspState %u, GfdLspSubState %u",
             Raw(oldState), Raw(lsp->GfdLspState), lsp->GfdLspSubState);

    if (lsp->GfdLspState != FaultState::Unknown) {
        TNQ_ProcessSrTeBfdUpOrDownFreshFes(*lsp, ctx);
    } else {
        // A state still Unknown here means that the init-down mark is clear, since the first
        // renewal either clears it or turns the state to Down. A timeout on such an LSP refreshes
        // the engines while the state is still Unknown, and for SR-TE the state becomes Down
        // afterwards.
        if (lsp->GfdLspSubState == kSubStateTimeout) {
            TNQ_ProcessSrTeBfdUpOrDownFreshFes(*lsp, ctx);
            if (lsp->Is(TNQ_LSP_TYPE_SRTE)) {
                lsp->GfdLspState = FaultState::Down;
                SetInitDown(*lsp, false);
            }
        }
        // Returns at once for an SR-TE LSP that was just set to Down, so the engines are not
        // refreshed a second time.
        TNQ_ProcessSrTeBfdUnknownFreshFes(*lsp, oldState, ctx);
    }
    // Comes after the last change of state, so that the backup holds the renewed state and mark
    // and not the raw report.
    TNQ_RBGfdInfoforTeLsp(*lsp, lsp->outSegs.First(), ctx);
    // Tests the value from the wire, as the LSP's own state may have been turned to Down by now.
    if (value.State == Raw(WireState::Unknown)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Gfdi, MSG_GFDI_TYPE_NOTIFY, "get Bfd state is UNKNOWN.");
    }
    // TEM gets the renewed state. An ordinary Unknown during init-down, for example, reaches it as
    // Down with the init-down bit set.
    TNQ_SendTnqiNotifyLspBfdStatusMsg(*lsp, ctx);
    return TNQ_OK;
}

struct NotifyRow {
    uint16_t tlvType;
    Result (*handler)(const Tlv& tlv, TNQ_LOCAL_S& ctx);
};

// Maps a TLV type to its handler. The types are searched in order and the first match wins; a type
// with no row is counted and skipped by TNQ_ProcGfdNotify.
constexpr NotifyRow g_TnqGfdNotifyMsgFuncTable[] = {
    {TLV_GFDI_TYPE_TELSP, TNQ_ProcTeLspGfdNotify},
    {TLV_GFDI_TYPE_CRC, TNQ_ProcCrcGfdNotify},
    {TLV_GFDI_TYPE_TUNNEL, TNQ_ProcIpv4TunnelGfdNotify},
    {TLV_GFDI_TYPE_TUNNEL_IPV6, TNQ_ProcIpv6TunnelGfdNotify},
    {TLV_GFDI_LINKTYPE_RING_S, TNQ_ProcIpv4RingGfdNotify},
    {TLV_GFDI_TYPE_TELSP_EGRESS, TNQ_ProcIpv4EgressGfdNotify},
    {TLV_GFDI_TYPE_TELSP_EGRESS_IPV6, TNQ_ProcIpv6EgressGfdNotify},
    {TLV_GFDI_TYPE_SLSP, TNQ_ProcSlspGfdNotify},
};

const NotifyRow* NotifyRowOf(uint16_t type) {
    for (const NotifyRow& row : g_TnqGfdNotifyMsgFuncTable) {
        // A row with a null handler counts as no row, so the caller can call what it gets without
        // a further test.
        if (row.tlvType == type && row.handler) return &row;
    }
    return nullptr;
}

// Shared by the three length failures of a notify: no room for the header, a declared length that
// does not fit, and a remainder that is not a whole TLV.
Result ReportNotifyLength(TNQ_LOCAL_S& ctx) {
    ++ctx.liveness.bfdAnswers.badNotifyLengths;
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, MSG_GFDI_TYPE_NOTIFY, "Check message length error! ");
    return TNQ_ERR_MSG_LENGTH;
}

}  // namespace

// ---- Lookups and the rules that steer a report ----

TNQ_LSP_CB_S* TNQ_GetLspCbByGfdMsg(const TeLspValue& record, TNQ_LOCAL_S& ctx) {
    // Null comes back for an unknown FTID, for a flag that names neither slot and for a slot whose
    // index finds no LSP. Example: a record for the primary slot carries index 5, but
    // PriLspXcIndex is 9 by now; the result is LSP 9.
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(record.FTID, ctx);
    if (!tunnel) return nullptr;
    uint32_t xcIndex = 0;
    if (record.PrimaryFlag == bfdi::kPrimarySlot) {
        xcIndex = tunnel->PriLspXcIndex;
    } else if (record.PrimaryFlag == bfdi::kSecondarySlot) {
        xcIndex = tunnel->SecLspXcIndex;
    } else {
        return nullptr;
    }
    return ctx.lsps.byXcIndex.Find(xcIndex);
}

bool TNQ_IgnoreSpecialGfdState(const TNQ_LSP_CB_S& lsp, uint32_t wireState, uint8_t primaryFlag, bool isNotify,
                               TNQ_LOCAL_S& ctx) {
    if (wireState == Raw(WireState::Down)) {
        // A Down is news if the LSP was Up, or if it is marked init-down and so shows a Down that
        // no session has confirmed. An unmarked LSP that is Unknown or already Down drops it.
        if (lsp.GfdLspState == FaultState::Up || IsInitDown(lsp)) return false;
        TNQ_INFO(ctx, "ignore down when current not up, gfdState:%u, primaryFlag:%u, initDownFlag:%u, curSta:%u.", 1u,
                 primaryFlag, lsp.initDownFlag, Raw(lsp.GfdLspState));
        return true;
    }
    // An Unknown notice that overtakes the answer to the slot's subscription is dropped while the
    // pending bit is set. An answer passes false for isNotify and so gets past this; Up reports
    // pass as well.
    if (!isNotify || wireState != Raw(WireState::Unknown)) return false;
    if ((lsp.initDownFlag & PendingBitOf(primaryFlag)) == 0) return false;
    TNQ_INFO(ctx, "ignore notify(unknown) before suback, gfdState:%u, primaryFlag:%u, initDownFlag:%u, curSta:%u.",
             wireState, primaryFlag, lsp.initDownFlag, Raw(lsp.GfdLspState));
    return true;
}

void TNQ_RenewGfdStateForGfdNotify(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // Only a marked LSP is touched. A definite Up or Down ends the mark and stands as reported,
    // which also means that a second Down is then dropped by TNQ_IgnoreSpecialGfdState as a
    // repeat.
    if (!IsInitDown(lsp)) return;
    if (lsp.GfdLspState != FaultState::Unknown) {
        SetInitDown(lsp, false);
        TNQ_INFO(ctx, "renew initDown to false, NewGfdLspState is %u.", Raw(lsp.GfdLspState));
    } else if (IsAdminDown(lsp.GfdLspSubState)) {
        SetInitDown(lsp, false);
        TNQ_INFO(ctx, "renew initDown to false, NewGfdLspState is unknown.");
    } else if (lsp.GfdLspSubState == kSubStateTimeout || lsp.GfdLspSubState == kSubStateDeleted) {
        lsp.GfdLspState = FaultState::Down;
        SetInitDown(lsp, false);
        TNQ_INFO(ctx, "renew initDown to realDown, NewGfdLspState is down.");
    } else {
        // The session is still coming up: the LSP goes on showing Down, and the mark stays so that
        // the first real Down is still let through. Sub-state 6 on a marked LSP ends here.
        lsp.GfdLspState = FaultState::Down;
        TNQ_INFO(ctx, "renew initDown again, OldGfdLspState unknown, NewGfdLspState down, GfdSubState %u.",
                 lsp.GfdLspSubState);
    }
}

void TNQ_RenewGfdStateForAdmin(TNQ_LSP_CB_S& lsp, FaultState oldState, uint8_t oldSubState, TNQ_LOCAL_S& ctx) {
    // Passes an LSP that has TNQ_LSP_HAS_INIT_DOWN but is not init-down at present. One without
    // that bit keeps its Unknown, whatever the sub-state.
    if ((lsp.initDownFlag & (TNQ_LSP_INIT_DOWN | TNQ_LSP_HAS_INIT_DOWN)) != TNQ_LSP_HAS_INIT_DOWN) return;
    if (lsp.GfdLspState != FaultState::Unknown) return;
    // A deleted session counts as a real Down, without the mark. The caller has stored sub-state 8
    // already, and the wasDeleted test below relies on finding it at the next report.
    if (lsp.GfdLspSubState == kSubStateDeleted) {
        lsp.GfdLspState = FaultState::Down;
        TNQ_INFO(ctx, "renew to realDown, for session delete.");
        return;
    }
    if (!IsOrdinary(lsp.GfdLspSubState)) return;
    // Example: from Unknown with sub-state 2 to Unknown with sub-state 0, the session has left
    // admin-down, so the LSP becomes Down and marked. From Unknown with sub-state 0 to the same
    // again, neither test holds and the state stays Unknown.
    const bool wasAdminDown = oldState == FaultState::Unknown && IsAdminDown(oldSubState);
    const bool wasDeleted = oldState == FaultState::Down && oldSubState == kSubStateDeleted;
    if (!wasAdminDown && !wasDeleted) return;
    lsp.GfdLspState = FaultState::Down;
    SetInitDown(lsp, true);
    TNQ_INFO(ctx, "renew to initDown, for bfd undo shutdown.");
}

void TNQ_ProcessSrTeBfdUnknownFreshFes(const TNQ_LSP_CB_S& lsp, FaultState oldState, TNQ_LOCAL_S& ctx) {
    // Expects the renewals to have run, as they may turn the Unknown into Down. Going from Down to
    // an admin-down Unknown refreshes the engines; going from Up to Unknown does not.
    if (oldState != FaultState::Down || lsp.GfdLspState != FaultState::Unknown) return;
    if (IsAdminDown(lsp.GfdLspSubState)) TNQ_ProcessSrTeBfdUpOrDownFreshFes(lsp, ctx);
}

void TNQ_ProcGFDTransNum(TNQ_LSP_CB_S& lsp, const TeLspValue& record, TNQ_LOCAL_S& ctx) {
    const FaultState newState = StateOfWire(record.State, lsp.GfdLspState);
    const uint16_t transNum = record.TransNum;
    TNQ_INFO(ctx,
             "TNQ_ProcGFDTrunsNum old lspstate is %u, new lspstate is %u. Old trans num is %u, new trans num is %u.",
             Raw(lsp.GfdLspState), Raw(newState), lsp.GfdTransNum, transNum);
    // An unchanged state must carry the next number, or changes in between went unreported.
    // Example: Up with 7 stored and Up with 8 arriving is in step, while 9 or a repeated 7
    // downloads the tunnel again. After 65535 the next number is 1, as 0 is left out. A repeated
    // Down is exempt.
    if (lsp.GfdLspState == newState && newState != FaultState::Down) {
        const uint16_t expected = lsp.GfdTransNum == UINT16_MAX ? 1 : static_cast<uint16_t>(lsp.GfdTransNum + 1);
        if (transNum != expected) RedownloadTunnelOf(lsp.key, ctx);
    }
    // Stored even after a mismatch, so that one gap causes one download and the next report is
    // measured from here.
    lsp.GfdTransNum = transNum;
}

// An LSP that is not wholly set up is backed up only when it is SR-TE, whose label stack is all there is.
void TNQ_RBGfdInfoforTeLsp(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    // The out segment decides if there is one, and the in segment is looked at only without it. An
    // LSP with neither counts as complete.
    const bool incomplete =
        outSeg ? outSeg->SegmentState != TNQ_OUT_SEG_STATUS_UP : inSeg && inSeg->LabelState != TNQ_INSEG_STATUS_READY;
    if (incomplete && !lsp.SrteLabeStack) return;
    TNQ_BackupTeLsp(lsp, ctx);
}

Result TNQ_SendTnqiNotifyLspBfdStatusMsg(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The word is masked down to the init-down bit, so the pending bits stay inside TNQ.
    return TNQ_SendTnqiServiceMsg(lsp.key, Raw(lsp.GfdLspState), lsp.GfdLspSubState,
                                  lsp.initDownFlag & TNQ_LSP_INIT_DOWN, ctx.peers.tem, ctx);
}

Result TNQ_ProcGfdSubsByLspCb(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t xcIndex = lsp.LspXcIndex;
    int8_t primaryFlag = bfdi::kNeitherSlot;
    // A make-before-break LSP goes under the flag of the slot it belongs to. The primary side is
    // tested first, so an index found on both sides is sent as primary; one found on neither keeps
    // kNeitherSlot.
    if (xcIndex == tunnel.PriLspXcIndex || xcIndex == tunnel.PriMbbLspXcIndex) {
        primaryFlag = bfdi::kPrimarySlot;
    } else if (xcIndex == tunnel.SecLspXcIndex || xcIndex == tunnel.SecMbbLspXcIndex) {
        primaryFlag = bfdi::kSecondarySlot;
    }
    const TNQ_BFD_SESSION_REQ_S request{
        .StId = tunnel.StId,
        .FTID = tunnel.FTunnelId,
        .ProtocolType = kTeLspProtocol,
        .SendXCID = xcIndex,
        .PrimaryFlag = primaryFlag,
    };
    return TNQ_SendGfdiSubsMsg(request, TNQ_GFD_SUBSCRIBE_TE_LSP, ctx);
}

// ---- The messages ----

Result TNQ_ProcGfdNotify(Bytes message, TNQ_LOCAL_S& ctx) {
    // The header must be known to fit before it is loaded, and its length is checked before it
    // bounds the reader. A usMsgLen of 48 in a buffer of 40 bytes is refused; a length below the
    // buffer's size leaves the tail unread.
    if (!Holds<GFDI_MSG_HEADER_S>(message)) return ReportNotifyLength(ctx);
    const size_t total = Load<GFDI_MSG_HEADER_S>(message).usMsgLen;
    if (total < sizeof(GFDI_MSG_HEADER_S) || total > message.size()) return ReportNotifyLength(ctx);

    TlvReader tlvs(message.first(total), sizeof(GFDI_MSG_HEADER_S));
    Result result = TNQ_OK;
    while (auto tlv = tlvs.Next()) {
        if (const NotifyRow* row = NotifyRowOf(tlv->type)) {
            // A failing handler does not stop the walk, as the TLVs are independent reports. The
            // value returned is that of the last TLV with a handler; unknown types leave it
            // unchanged.
            result = row->handler(*tlv, ctx);
        } else {
            ++ctx.liveness.bfdAnswers.unknownNotifies;
            TNQ_INFO(ctx, "unknown tlv type = %u.", tlv->type);
        }
    }
    // A broken tail turns the result into a length error, but what the TLVs before it changed
    // stays in force.
    return tlvs.AtEnd() ? result : ReportNotifyLength(ctx);
}

Result TNQ_ProcGfdSubscribeAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // The length check has to precede the conversion to TeLspValue below.
    if (TNQ_CheckMsgGfdiSubsAck(tlv, ctx) != TNQ_OK) return TNQ_ERR;
    const auto value = tlv.As<TeLspValue>();
    // An answer that matches no request changes nothing on the LSP. It goes to the black box and
    // still gives TNQ_OK.
    if (TNQ_VerifyGfdiSubsMsg(KeyOf(value), TNQ_GFD_SUBSCRIBE_TE_LSP, ctx) != TNQ_OK) {
        RecordVerifyFailure(value, BlackBoxEvent::Subscribe, ctx);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Decode gfd sub ack tlv OK.[XCID=%u,gfdstate=%u]", value.XcIndex.value(), value.State.value());
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByGfdMsg(value, ctx);
    // The agent now holds a subscription with no LSP behind it here, so it is taken back with the
    // answer's own fields, the only ones left to name it.
    if (!lsp) {
        ReportGoneLspOfAnswer(value.XcIndex, ctx);
        TNQ_INFO(ctx, "Send unsubscribe lsp msg to gfd");
        const TNQ_BFD_SESSION_REQ_S request{
            .StId = value.TunnelNameIndex,
            .FTID = value.FTID,
            .ProtocolType = value.ProtocolType,
            .SendXCID = value.XcIndex,
            .PrimaryFlag = static_cast<int8_t>(value.PrimaryFlag),
        };
        TNQ_SendGfdiSubsMsg(request, TNQ_GFD_UNSUBSCRIBE_TE_LSP, ctx);
        return TNQ_OK;
    }

    // Cleared ahead of the early returns below: even an answer whose state is dropped ends the
    // wait, and later Unknown notices for the slot have to count.
    lsp->initDownFlag &= ~PendingBitOf(value.PrimaryFlag);
    // Saved before it is overwritten two lines on. Read later, it would equal the new sub-state
    // and hide the end of an admin-down from TNQ_RenewGfdStateForAdmin.
    const uint8_t oldSubState = lsp->GfdLspSubState;
    // The answer's number is taken without comparison, as it is the base from which the following
    // notices are counted.
    lsp->GfdTransNum = value.TransNum;
    lsp->GfdLspSubState = static_cast<uint8_t>(value.SubState.value());
    if (TNQ_IgnoreSpecialGfdState(*lsp, value.State, value.PrimaryFlag, false, ctx)) return TNQ_OK;
    if (!lsp->Is(TNQ_LSP_TYPE_SRTE) && lsp->outSegs.Empty()) return TNQ_OK;

    const FaultState oldState = lsp->GfdLspState;
    lsp->GfdLspState = StateOfWire(value.State, oldState);
    TNQ_RenewGfdStateForGfdNotify(*lsp, ctx);
    TNQ_RenewGfdStateForAdmin(*lsp, oldState, oldSubState, ctx);
    TNQ_ProcessSrTeBfdUnknownFreshFes(*lsp, oldState, ctx);

    const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First();
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp->inSegs.First();
    // Each segment that exists must be ready, and a missing one does not hold the backup up. TEM
    // is told below in either case.
    if ((!outSeg || outSeg->SegmentState == TNQ_OUT_SEG_STATUS_UP) &&
        (!inSeg || inSeg->LabelState == TNQ_INSEG_STATUS_READY)) {
        TNQ_BackupTeLsp(*lsp, ctx);
    }
    TNQ_SendTnqiNotifyLspBfdStatusMsg(*lsp, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGfdUnsubscribeAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_CheckMsgGfdiSubsAck(tlv, ctx); result != TNQ_OK) return result;
    const auto value = tlv.As<TeLspValue>();
    if (TNQ_VerifyGfdiSubsMsg(KeyOf(value), TNQ_GFD_UNSUBSCRIBE_TE_LSP, ctx) != TNQ_OK) {
        RecordVerifyFailure(value, BlackBoxEvent::Unsubscribe, ctx);
        return TNQ_OK;
    }
    // Looked up by the answer's index and not by the slot, which may hold a successor by now whose
    // state must not be reset. An LSP that is gone needs no reset, so that is no error.
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(value.XcIndex);
    if (!lsp) return TNQ_OK;
    if (HoldsOtherSubscribedSlot(*lsp, value, ctx)) {
        TNQ_INFO(ctx, "The lsp has moved to the other slot, which gives its state.[XCID=0x%x, PriFlag:%u]",
                 value.XcIndex.value(), value.PrimaryFlag);
        return TNQ_OK;
    }
    // Unknown without the mark is the state of an LSP nobody watches: a late Down from the agent
    // is then dropped by TNQ_IgnoreSpecialGfdState.
    lsp->GfdLspState = FaultState::Unknown;
    SetInitDown(*lsp, false);
    TNQ_SendTnqiNotifyLspBfdStatusMsg(*lsp, ctx);
    return TNQ_OK;
}
