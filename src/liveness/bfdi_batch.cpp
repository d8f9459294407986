// The batch update that re-sends every session to the BFD agent when it asks to be smoothed or verified. One
// entry drives the whole batch: each pack fills one message from the cursors that the entry keeps, first over
// the tunnels in key order, then over the LSPs that need a transit CRC session.
//
// A tunnel's sessions never straddle two messages: its size is estimated first, and a tunnel that does not fit
// is the first of the next message. A pack counts at most 500 tunnels or LSPs, and looks at no more than a hundred,
// for most of 100,000 transit LSPs may need no session at all, and a pack that writes nothing is packed again in the
// same turn of the channel, up to 64 times.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "ha/server_smoothing.h"
#include "liveness/bfdi_codec.h"
#include "liveness/crc.h"
#include "store/crc.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnq/walk.h"

using namespace bfdi;

namespace {

constexpr uint32_t kObjectsPerPack = 500;
constexpr uint32_t kVisitsPerPack = 100;
constexpr uint16_t kTeLspTlvSize = sizeof(TlvHeader) + sizeof(AddTeLsp);
constexpr uint16_t kCrcTlvSize = sizeof(TlvHeader) + sizeof(AddCrc);
constexpr uint16_t kP2mpTeTlvSize = sizeof(TlvHeader) + sizeof(AddP2mpTe);
constexpr uint16_t kTunnelTlvSize = sizeof(TlvHeader) + sizeof(AddTunnel);

bool HasSession(uint8_t mode) { return (mode & TNQ_BFD_MODE_SESSION) != 0; }
bool HasCrc(uint8_t mode) { return (mode & TNQ_BFD_MODE_CRC) != 0; }
bool WantsP2mpTe(const TNQ_TUNNEL_CB_S& tunnel) { return (tunnel.P2mpBfdInfo.flags & TNQ_P2MP_BFD_ENABLED) != 0; }

}  // namespace

// A member of a load-balance group has given its tunnel session up; one of an active/backup group keeps it.
bool TNQ_WantsTunnelBfdSession(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return HasSession(tunnel.Bfd4TunnelReqMode) && !TNQ_IsTunnelInLoadBalanceAssoTnlGrp(tunnel, ctx);
}

uint16_t TNQ_CalBfdiSmoothMsgLength(const TNQ_TUNNEL_CB_S& tunnel, uint16_t teLspSize, TNQ_LOCAL_S& ctx) {
    uint16_t size = 0;
    if (!TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) {
        for (uint8_t mode :
             {tunnel.PriLspBfdMode, tunnel.SecLspBfdMode, tunnel.PriMbbLspBfdMode, tunnel.SecMbbLspBfdMode}) {
            if (HasSession(mode)) size += teLspSize;
        }
    }
    for (uint8_t mode : {tunnel.PriLspBfdMode, tunnel.SecLspBfdMode}) {
        if (HasCrc(mode)) size += kCrcTlvSize;
    }
    if (WantsP2mpTe(tunnel)) size += kP2mpTeTlvSize;
    if (TNQ_WantsTunnelBfdSession(tunnel, ctx)) size += kTunnelTlvSize;
    return size;
}

bool TNQ_PackBfdiTransitCrcCheck(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LspSupportCrc == 0) return false;
    const TNQ_IN_SEGMENT_CB_S* in = lsp.inSegs.First();
    if (!in) {
        TNQ_INFO(ctx, "Lsp insegment is null lspXc=0x%x,lspStat=%u", lsp.LspXcIndex, Raw(lsp.LspState));
        return false;
    }
    TNQ_CRC_IF_CB_S* crcIf = TNQ_GetCrcIfCb(in->key.InIfIndex, ctx);
    if (!crcIf) return false;
    // The sessions go by the record's LSPs; one that has not joined it, as while its label is on its way, has
    // none yet and would keep one that the jobs never take away.
    if (!crcIf->lsps.Find(lsp.LspXcIndex)) {
        TNQ_INFO(ctx, "Lsp is not in the crc if cb lspXc=0x%x,lspStat=%u", lsp.LspXcIndex, Raw(lsp.LspState));
        return false;
    }
    return TNQ_IsCrcBfdNeedCreate(*crcIf, lsp, ctx);
}

namespace {

void TNQ_RecordBfdSmoothBlackBox(const TNQ_BFD_SMOOTH_ENTRY_S& entry, uint16_t length, TNQ_LOCAL_S& ctx) {
    if (ctx.peers.gfd.ucProcState != SmoothReason::Smooth) return;
    BlackBoxText text;
    if (entry.ucPhase == TNQ_BFD_BATCH_TUNNELS && entry.stTunnelCursor.type == TunnelKeyType{}) {
        text.Append("Smooth bfd tunnel data %u end", length);
    } else if (entry.ucPhase == TNQ_BFD_BATCH_TRANSIT_CRC && entry.stLspCursor.type == LspKeyType::None) {
        text.Append("Smooth bfd transit crc data %u end", length);
    } else {
        return;
    }
    TNQ_RecordBfdBlackBox(BlackBoxDirection::Notify, BlackBoxEvent::Create, text, ctx);
}

// A slot's TE LSP session, and its CRC session if it has one. A refused CRC TLV takes no bytes.
void PackSlot(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t mode, bool logged, bool withCrc,
              bool backupMode, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    if (!lsp) return;
    // A slot whose LSP has gone may still name its XC index when another tunnel's new LSP has taken it over;
    // that LSP is not this slot's, and its add would make a session in neither slot of the other tunnel.
    if (TNQ_FindBfdTnnlCbOfLsp(*lsp, ctx) != &tunnel) return;
    if (HasSession(mode) && !backupMode) {
        if (!logged) {
        } else if (TNQ_LOG_BFD_INFO_S* record =
                       TNQ_Log_CreateLspBfdInfo(*lsp, const_cast<TNQ_TUNNEL_CB_S*>(&tunnel), ctx)) {
            record->msgType = MSG_BFDI_TYPE_BATCH_UPDATE;
        }
        int8_t primaryFlag = kNeitherSlot;
        const size_t before = out.Length();
        if (TNQ_EncodeTlvBfdiAddDetect(out, *lsp, primaryFlag, ctx) != TNQ_OK) out.Rewind(before);
    }
    if (withCrc && HasCrc(mode)) {
        const size_t before = out.Length();
        if (TNQ_EncodeTlvBfdiAddCrc(out, 0, *lsp, ctx) != TNQ_OK) out.Rewind(before);
    }
}

void PackTunnel(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.IsUp() && WantsP2mpTe(tunnel)) TNQ_EncodeTlvBfdiAddP2mpTeDetect(out, tunnel, ctx);
    if (TNQ_WantsTunnelBfdSession(tunnel, ctx)) {
        if (TNQ_LOG_BFD_INFO_S* record = TNQ_Log_CreateBfdInfo(tunnel.TnlBfdLogList, ctx)) {
            record->msgType = MSG_BFDI_TYPE_BATCH_UPDATE;
        }
        TNQ_EncodeTlvBfdiAddTunnelDetect(out, tunnel, ctx);
    }
    const bool backupMode = TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx);
    PackSlot(out, tunnel, tunnel.PriLspXcIndex, tunnel.PriLspBfdMode, true, true, backupMode, ctx);
    PackSlot(out, tunnel, tunnel.SecLspXcIndex, tunnel.SecLspBfdMode, false, true, backupMode, ctx);
    PackSlot(out, tunnel, tunnel.PriMbbLspXcIndex, tunnel.PriMbbLspBfdMode, false, false, backupMode, ctx);
    PackSlot(out, tunnel, tunnel.SecMbbLspXcIndex, tunnel.SecMbbLspBfdMode, false, false, backupMode, ctx);
}

}  // namespace

TNQ_TUNNEL_CB_S* TNQ_PackBfdiSmoothMsg(TlvWriter& out, TNQ_BFD_SMOOTH_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    const TunnelsByKey& ipv4 = ctx.tunnels.byKey;
    const TunnelsByKey& ipv6 = ctx.tunnels.byIpv6Key;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindOrNextOfBoth(ipv4, ipv6, entry.stTunnelCursor);
    uint32_t counted = 0;
    for (uint32_t visits = 0; tunnel; ++visits) {
        if (visits == kVisitsPerPack) return tunnel;
        TNQ_TUNNEL_CB_S* next = TNQ_NextOfBoth(ipv4, ipv6, *tunnel);
        const uint16_t size = TNQ_CalBfdiSmoothMsgLength(*tunnel, kTeLspTlvSize, ctx);
        if (size != 0) {
            if (size > out.Room()) {
                ++ctx.peers.bfdBatchStops;
                return tunnel;
            }
            PackTunnel(out, *tunnel, ctx);
            if (++counted == kObjectsPerPack) return next;
        }
        tunnel = next;
    }
    return nullptr;
}

TNQ_LSP_CB_S* TNQ_PackBfdiTransitCrcSmoothMsg(TlvWriter& out, TNQ_BFD_SMOOTH_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_FindOrNextOfBoth(ctx.lsps.byKey, ctx.lsps.ipv6ByKey, entry.stLspCursor);
    uint32_t counted = 0;
    for (uint32_t visits = 0; lsp; ++visits) {
        if (visits == kVisitsPerPack) return lsp;
        TNQ_LSP_CB_S* next = TNQ_NextOfBoth(ctx.lsps.byKey, ctx.lsps.ipv6ByKey, *lsp);
        if (TNQ_PackBfdiTransitCrcCheck(*lsp, ctx)) {
            ++counted;
            if (kCrcTlvSize > out.Room()) {
                ++ctx.peers.bfdBatchStops;
                return lsp;
            }
            const size_t before = out.Length();
            if (TNQ_EncodeTlvBfdiAddCrc(out, 0, *lsp, ctx) != TNQ_OK) out.Rewind(before);
            if (counted == kObjectsPerPack) return next;
        }
        lsp = next;
    }
    return nullptr;
}

Result TNQ_PackBfdiMsgSmoothData(const TNQ_PACK_MSG_PARA_S& pack, TNQ_BFD_SMOOTH_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    constexpr size_t kHeader = sizeof(BFDI_MSG_HEADER_S);
    BFDI_MSG_HEADER_S* header = nullptr;
    if (out.Room() >= kHeader) {
        header = &TNQ_EncodeBfdiHeader(out, MSG_BFDI_TYPE_BATCH_UPDATE, 0, pack.uiMsgSn);
        if (entry.ucPhase == TNQ_BFD_BATCH_TUNNELS) {
            TNQ_INFO(ctx, "Smooth bfd tunnel data!");
            if (const TNQ_TUNNEL_CB_S* resume = TNQ_PackBfdiSmoothMsg(out, entry, ctx)) {
                entry.stTunnelCursor = resume->TunnelKey;
            } else {
                TNQ_INFO(ctx, "Finish smooth bfd tunnel data!");
                entry.stTunnelCursor = {};
                TNQ_RecordBfdSmoothBlackBox(entry, static_cast<uint16_t>(out.Length()), ctx);
                const bool noLsps = ctx.lsps.byKey.Empty() && ctx.lsps.ipv6ByKey.Empty();
                entry.ucPhase = noLsps ? TNQ_BFD_BATCH_DONE : TNQ_BFD_BATCH_TRANSIT_CRC;
            }
        }
        if (entry.ucPhase == TNQ_BFD_BATCH_TRANSIT_CRC) {
            TNQ_INFO(ctx, "Smooth bfd lsp data!");
            if (const TNQ_LSP_CB_S* resume = TNQ_PackBfdiTransitCrcSmoothMsg(out, entry, ctx)) {
                entry.stLspCursor = resume->key;
            } else {
                TNQ_INFO(ctx, "Finish smooth bfd lsp data!");
                entry.stLspCursor = {};
                TNQ_RecordBfdSmoothBlackBox(entry, static_cast<uint16_t>(out.Length()), ctx);
                entry.ucPhase = TNQ_BFD_BATCH_DONE;
            }
        }
    }
    const bool hasData = out.Length() > kHeader;
    const Result decision = TNQ_PackMsgProc(entry.ucPhase, entry.ucOnGoing, ctx.peers.gfd, hasData, std::nullopt, ctx);
    if (decision != TNQ_OK) {
        out.Rewind(0);
        return decision;
    }
    header->usMsgLen = static_cast<uint16_t>(out.Length());
    return TNQ_OK;
}
