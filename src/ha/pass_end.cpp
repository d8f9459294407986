// Every pass over TNQ's objects ends here, be it a smoothing with a server or the batch to the standby.
// The end message is queued while the last data message is still being packed, and so leaves after it.
#include "channels/arp.h"
#include "channels/arpi_entry.h"
#include "channels/gtpoam.h"
#include "client/send.h"
#include "fes/download.h"
#include "fes/send_entry.h"
#include "frame/verification.h"
#include "ha/active_smoothing.h"
#include "ha/backup_send.h"
#include "ha/client_smoothing.h"
#include "ha/label_smoothing.h"
#include "ha/server_smoothing.h"
#include "liveness/bfd.h"
#include "resource/bandwidth.h"
#include "resource/label_entry.h"
#include "resource/tunnel_agent.h"

namespace {

// All kinds of pass number their stages from the same two ranges.
constexpr bool IsStage(uint8_t stage) {
    // Stages 1 to 25 and 32 to 33 mean that the pass goes on. Anything else ends it: 0, the gap
    // from 26 to 31, and 34 upwards.
    constexpr uint8_t kLastLowStage = 25;
    constexpr uint8_t kFirstHighStage = 32;
    constexpr uint8_t kLastHighStage = 33;
    return (stage != 0 && stage <= kLastLowStage) || (stage >= kFirstHighStage && stage <= kLastHighStage);
}

// Marks that the end has been sent on one side of the peer. Callers whose peer is not split into
// P2P and P2MP passes here leave the side at its default.
void AwaitEndAnswer(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx, SmoothSide side = SmoothSide::P2p) {
    TNQ_ChangeActiveSmoothState(peer, side, ACTIVE_SMOOTH_STATE_END, ctx);
}

// Needs no PassId and notes no tick, unlike the FES, label and TNLM passes.
void EndTemPass(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    TNQ_SendTnqiBatchUpdateCtrlMsg(tem, MSG_TNQI_BATCH_UPDATE_END, ctx);
    TNQ_ChangeTemActiveSmoothState(tem, ACTIVE_SMOOTH_STATE_END, ctx);
}

void EndFesPass(TNQ_COMP_INFO_S& fes, PassId pass, TNQ_LOCAL_S& ctx) {
    // Without a PassId the table is unknown, so nothing is sent and neither the tick nor the state
    // changes.
    if (!TNQ_EXPECT(pass)) return;
    ctx.peers.passEndTicks.fes = KEW_GetCpuTick();
    TNQ_SendFesiMsg(fes.channel, fesi::kOperSmoothEnd, static_cast<uint16_t>(pass->id), ctx);
    // The id names the table that was smoothed. Any table but FESI_TABLE_P2P moves the P2MP side,
    // so the two sides end independently.
    AwaitEndAnswer(fes, ctx, pass->id == FESI_TABLE_P2P ? SmoothSide::P2p : SmoothSide::P2mp);
}

// The pass id is the label pool here, and the smoothing state is kept by pool, which is why no
// peer record is passed in.
void EndZobanPass(PassId pass, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(pass)) return;
    const auto pool = static_cast<LabelPool>(pass->id);
    ctx.peers.passEndTicks.zoban = KEW_GetCpuTick();
    TNQ_SendZobaniSmoothMsg(pool, zobani::kOperEnd, ctx);
    TNQ_INFO(ctx, "Send batch end message to zoban,ResPoolID:%u.", pass->id);
    TNQ_ChangeZobanSmoothState(pool, ACTIVE_SMOOTH_STATE_END, ctx);
}

void TNQ_SendTnlmBatchUpdateEndMsg(TNQ_COMP_INFO_S& tnlm, PassId pass, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send batch end message to tnlm.");
    if (!TNQ_EXPECT(pass)) return;
    ctx.peers.passEndTicks.tnlm = KEW_GetCpuTick();
    // The family goes along with the id in the message, but only the id chooses the side whose
    // state moves below.
    TNQ_ReliableSendTnlmBatchUpdateEnd({static_cast<uint16_t>(pass->id), tnlmi::Family{pass->family}}, ctx);
    AwaitEndAnswer(tnlm, ctx, pass->id == TNQ_VERIFY_P2P ? SmoothSide::P2p : SmoothSide::P2mp);
}

void EndBatchBackup(const TNQ_COMP_INFO_S& standby, TNQ_LOCAL_S& ctx) {
    TNQ_SendTnqHaiHeaderMsg(standby.channel, 0, HaiKind::Header, TNQ_BB_END, ctx);
    // The standby's progress is held in HaState and not in an active smoothing state, so
    // AwaitEndAnswer is not used.
    ctx.ha.HaState = HaState::EndSent;
    // One reading serves both fields, so the state change and the end of the pass bear the same
    // tick.
    ctx.ha.haStateTick = ctx.peers.passEndTicks.standby = KEW_GetCpuTick();
}

}  // namespace

// Closes the packing of one message and tells the caller whether to go on. Stage 5 with data gives
// onGoing true and TNQ_OK; stage 26 with data sends the end message and still gives TNQ_OK for the
// data just packed.
Result TNQ_PackMsgProc(uint8_t stage, bool& onGoing, TNQ_COMP_INFO_S& peer, bool hasData, PassId pass,
                       TNQ_LOCAL_S& ctx) {
    onGoing = IsStage(stage);
    if (!onGoing) {
        TNQ_INFO(ctx, "BB/SMTH background task completed, and the flag is [BbOnGoingMask=%u].", stage);
        TNQ_SendUpdateEndMsg(peer, pass, ctx);
    }
    // An empty message means different things by stage: at stage 5 the pass is unfinished and
    // nothing fitted, hence TNQ_ERR_NO_ROOM; at stage 0 there was nothing left, hence
    // TNQ_PACK_PASS_OVER. Neither is counted as sent.
    if (!hasData) return IsStage(stage) ? TNQ_ERR_NO_ROOM : TNQ_PACK_PASS_OVER;
    ++peer.counters.batchMsgsSent;
    return TNQ_OK;
}

// Chooses the end message by the type of peer. The FES, Zoban and TNLM branches need a valid pass;
// the others do not look at it.
void TNQ_SendUpdateEndMsg(TNQ_COMP_INFO_S& peer, PassId pass, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send batch end message to component[Type=%u].", Raw(peer.type));
    PassEndTicks& ticks = ctx.peers.passEndTicks;
    switch (peer.type) {
        case CompType::Tem: return EndTemPass(peer, ctx);
        case CompType::Fes: return EndFesPass(peer, pass, ctx);
        case CompType::Zoban: return EndZobanPass(pass, ctx);
        case CompType::Tnlm: return TNQ_SendTnlmBatchUpdateEndMsg(peer, pass, ctx);
        case CompType::BackupTnq: return EndBatchBackup(peer, ctx);
        case CompType::Resm:
            ticks.resm = KEW_GetCpuTick();
            TNQ_ReliableSendResmSmoothEndMsg(ctx);
            return AwaitEndAnswer(peer, ctx);
        case CompType::Gfd:
            ticks.bfd = KEW_GetCpuTick();
            TNQ_SendBfdiHeaderMsg(bfdi::kOperBatchEnd, bfdi::EntryKind::Header, ctx);
            return AwaitEndAnswer(peer, ctx);
        case CompType::Gtpoam:
            TNQ_SendGtpoamHeaderMsg(gtpoami::kOperBatchEnd, gtpoami::EntryKind::Control, 0, ctx);
            return AwaitEndAnswer(peer, ctx);
        case CompType::Arp:
            ticks.arp = KEW_GetCpuTick();
            TNQ_SendArpSmoothMsg(ARPI_OPER_PUSH_END, peer, ctx);
            return AwaitEndAnswer(peer, ctx);
        // Other types of peer get no end message, and no state moves for them.
        default: return;
    }
}
