// What the rest of TNQ calls to ask the BFD agent for sessions, and to answer it. A sender queues only a key;
// whether the object still exists, and what it looks like, is decided when the entry is packed.
#include "frame/timers.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "liveness/crc.h"
#include "store/in_segment.h"
#include "store/tools.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnq/memory.h"

using namespace bfdi;

namespace {

enum class SenderKind { TeLsp, OneArm, Tunnel, Crc, P2mpTe };

void ReportAlloc(SenderKind kind, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    switch (kind) {
        case SenderKind::TeLsp:
        case SenderKind::Crc:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType, "Alloc use data failed for bfd session message.");
            break;
        case SenderKind::OneArm:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType,
                           "Alloc use data failed for te lsp one arm bfd session message.");
            break;
        case SenderKind::Tunnel:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType, "Alloc use data failed for tunnel bfd message.");
            break;
        case SenderKind::P2mpTe:
            TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, msgType, "Alloc use data failed for p2mp bfd message.");
            break;
    }
}

void ReportSend(SenderKind kind, uint32_t oper, Result result, TNQ_LOCAL_S& ctx) {
    const uint16_t msgType = OperMsgType(oper);
    switch (kind) {
        case SenderKind::TeLsp:
        case SenderKind::Crc:
            TNQ_BFDI_ERROR(ctx, ErrorType::Send, msgType, "Qwixt send failed for bfd session msg, [uiRet = 0x%x]",
                           result);
            break;
        case SenderKind::OneArm:
            TNQ_BFDI_ERROR(ctx, ErrorType::Send, msgType,
                           "Qwixt send failed for lsp one arm bfd session msg, [uiRet = 0x%x]", result);
            break;
        case SenderKind::Tunnel:
            TNQ_BFDI_ERROR(ctx, ErrorType::Send, msgType, "Qwixt send failed for tunnel bfd msg, [uiRet = 0x%x]",
                           result);
            break;
        case SenderKind::P2mpTe:
            TNQ_BFDI_ERROR(ctx, ErrorType::Send, msgType, "Qwixt send failed for p2mp bfd msg, [uiRet = 0x%x]", result);
            break;
    }
}

// The entry is the channel's whatever the result.
Result QueueSession(SenderKind kind, uint32_t oper, const TNQ_BFD_SESSION_ENTRY_S& session, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.gfd.bfdi;
    auto* entry = TNQ_AllocSendEntry<TNQ_BFD_SESSION_ENTRY_S>(channel, ctx);
    if (!entry) {
        ReportAlloc(kind, oper, ctx);
        return TNQ_ERR;
    }
    *entry = session;
    if (Result result = QWIXT_Send(channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        ReportSend(kind, oper, result, ctx);
    }
    return TNQ_OK;
}

TNQ_BFD_SESSION_ENTRY_S TeLspSession(const TNQ_BFD_SESSION_REQ_S& request, uint8_t mode) {
    TNQ_BFD_SESSION_ENTRY_S session{};
    session.uiKind = EntryKind::TeLsp;
    session.uiXcIndex = request.SendXCID;
    session.uiFtId = request.FTID;
    session.uiStId = request.StId;
    session.ucPrimaryFlag = request.PrimaryFlag;
    session.ucMode = mode;
    return session;
}

}  // namespace

Result TNQ_SendBfdSessionMsg(const TNQ_BFD_SESSION_REQ_S& request, uint32_t oper, uint8_t mode, uint16_t lspType,
                             TNQ_LOCAL_S& ctx) {
    TNQ_BFD_SESSION_ENTRY_S session = TeLspSession(request, mode);
    session.usLspType = lspType;
    return QueueSession(SenderKind::TeLsp, oper, session, ctx);
}

Result TNQ_SendBfdTeLspOneArmSessionMsg(const TNQ_BFD_SESSION_REQ_S& request, uint32_t oper, uint8_t mode,
                                        TNQ_LOCAL_S& ctx) {
    return QueueSession(SenderKind::OneArm, oper, TeLspSession(request, mode), ctx);
}

Result TNQ_SendBfdForTunnelSessionMsg(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, uint8_t bfdMode, TNQ_LOCAL_S& ctx) {
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    TNQ_BFD_SESSION_ENTRY_S session{};
    session.uiKind = EntryKind::Tunnel;
    session.uiFtId = tunnel.FTunnelId;
    session.uiStId = tunnel.StId;
    session.uiIngressLsrId = ends.extTunnelId;
    session.uiEgressLsrId = ends.egress;
    session.usTunnelId = tunnel.TunnelKey.tunnelId;
    session.ucMode = bfdMode;
    return QueueSession(SenderKind::Tunnel, oper, session, ctx);
}

Result TNQ_SendCrcBfdSessionMsg(const CrcSessionKey& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to create crc session!");
        return TNQ_OK;
    }
    TNQ_BFD_SESSION_ENTRY_S session{};
    session.uiKind = EntryKind::Crc;
    session.uiXcIndex = key.SendXCID;
    session.uiOldXcIndex = key.OldSendXCID;
    session.uiFtId = key.FTID;
    session.uiStId = key.TunnelNameIndex;
    return QueueSession(SenderKind::Crc, oper, session, ctx);
}

Result TNQ_SendBfdP2mpTeSessionMsg(const P2mpTeSessionKey& key, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_BFD_SESSION_ENTRY_S session{};
    session.uiKind = EntryKind::P2mpTe;
    session.uiFtId = key.FTID;
    session.uiP2mpId = key.P2mpId;
    session.uiIngressLsrId = key.ingressLsrId;
    session.usTunnelId = static_cast<uint16_t>(key.TunnelId);
    session.ucP2mpFlag = key.P2mpFlag;
    return QueueSession(SenderKind::P2mpTe, oper, session, ctx);
}

Result TNQ_SendBfdiHeaderMsg(uint32_t oper, EntryKind kind, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.gfd.bfdi;
    auto* entry = TNQ_AllocSendEntry<BfdiEntry>(channel, ctx);
    if (!entry) {
        TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, OperMsgType(oper), "Alloc use data failed for bfd control msg.");
        return TNQ_ERR;
    }
    entry->uiKind = kind;
    if (IsAnswerOper(oper)) QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    if (Result result = QWIXT_Send(channel, oper, entry, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_BFDI_ERROR(ctx, ErrorType::Send, OperMsgType(oper), "Qwixt send failed for bfd control msg, [uiRet = 0x%x]",
                       result);
    }
    return TNQ_OK;
}

Result TNQ_SendBfdiMsgWithMsgBody(Bytes message, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.gfd.bfdi;
    if (!TNQ_EXPECT(message.size() <= UINT16_MAX)) return TNQ_ERR;
    auto* entry = TNQ_AllocSendEntry<BfdiBodyEntry>(channel, message.size(), ctx);
    if (!entry) {
        TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, OperMsgType(oper), "Alloc use data failed for bfd msg.");
        return TNQ_ERR;
    }
    entry->uiKind = EntryKind::Answer;
    entry->length = static_cast<uint16_t>(message.size());
    const Buffer copy = TNQ_EntryTail(*entry, message.size());
    std::ranges::copy(message, copy.begin());
    if (IsAnswerOper(oper) && TNQ_EXPECT(Holds<BFDI_MSG_HEADER_S>(message))) {
        copy[offsetof(BFDI_MSG_HEADER_S, ucFlags)] |= TNQ_MSG_FLAG_ANSWER;
    }
    QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_UNSIZED);
    if (Result result = QWIXT_Send(channel, oper, entry, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_BFDI_ERROR(ctx, ErrorType::Send, OperMsgType(oper), "Qwixt send failed for bfd msg, [uiRet = 0x%x]",
                       result);
    }
    return TNQ_OK;
}

namespace {

constexpr uint32_t kReplayedPerSlice = 200;
constexpr uint32_t kReplayPauseMs = 1;
enum ReplayedList : uint32_t { kLspList = 0, kCrcList = 1 };

BlockedBfdList& ListOf(uint32_t which, TNQ_LOCAL_S& ctx) {
    GfdPeer& bfd = ctx.peers.gfd;
    return which == kCrcList ? bfd.blockedCrcSessions : bfd.blockedLspSessions;
}

// What is left goes after a pause, so that one call sends a bounded number.
void ReplayLater(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx) {
    if (blocked.requests.Empty() || blocked.replayTimer != 0) return;
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = &blocked == &ctx.peers.gfd.blockedCrcSessions ? kCrcList : kLspList;
    if (TNQ_StartOnceTimer(blocked.replayTimer, TimerType::BfdReplay, kReplayPauseMs, parameter, ctx) !=
        TimerStart::Started) {
        TNQ_LAST_ERROR(ctx, ErrorType::TimerInstance, "Start bfd blocked request replay timer failed.");
    }
}

// A request goes again only while the slot that it names asks for a session: a hot-standby slot that has
// given its BFD up since keeps none, though the primary slot asks for one. A request of neither slot goes by the
// primary slot, as the agent was asked first.
uint8_t BfdModeOfRequestedSlot(const TNQ_TUNNEL_CB_S& tunnel, int8_t primaryFlag) {
    return primaryFlag == kSecondarySlot ? tunnel.SecLspBfdMode : tunnel.PriLspBfdMode;
}

// A TE LSP's add goes only while its LSP still holds the slot that the request names, as the packer would have it
// anyway. Queued for an LSP that has gone or left the slot, it would first merge with what the slot has queued since
// for the same session, the add of its new LSP or a delete, and take its place; the packer would then drop it, and
// the new LSP would have no session, or the old one would stay at the agent.
bool LspStillHoldsRequestedSlot(const TNQ_BFD_SESSION_REQ_S& request, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t xcIndex = request.SendXCID;
    int8_t slot = kNeitherSlot;
    if (xcIndex == tunnel.PriLspXcIndex) {
        slot = kPrimarySlot;
    } else if (xcIndex == tunnel.SecLspXcIndex) {
        slot = kSecondarySlot;
    }
    if (ctx.lsps.byXcIndex.Find(request.SendXCID) && slot == request.PrimaryFlag) return true;
    TNQ_INFO(ctx, "The lsp no longer holds the slot of its bfd session, the waiting add is dropped.(XCID=0x%x)",
             xcIndex);
    return false;
}

// A transit LSP's CRC session goes only while the LSP still asks for one. One that has stopped checking CRC errors
// or gone down since its add was parked sends no delete when it goes, so a session made now would stay at the agent
// for good. An add whose LSP has gone stays unsent too, unless it replaces an old session: queued, it would merge
// with the delete that the LSP's release queued for the same session and so retire it, and the packer would then
// drop the add for want of its LSP, leaving the session at the agent. A replacing add keeps its delete (the two do
// not merge), and the packer takes the old session away when the new LSP is not there. Other requests go as they
// are: the packer finds whether their LSP is still there.
bool TransitStillAsksForCrc(const bfdi::CrcSessionKey& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(key.SendXCID);
    if (!lsp) {
        if (key.OldSendXCID != 0) return true;
        TNQ_INFO(ctx, "The lsp no longer asks for a crc session, the waiting add is dropped.(XCID=0x%x)",
                 key.SendXCID.value());
        return false;
    }
    if (lsp->LsrRole != NodeRole::Transit) return true;
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(*lsp, ctx);
    TNQ_CRC_IF_CB_S* crcIf = inSeg ? ctx.tunnels.crcInterfaces.Find(inSeg->key.InIfIndex) : nullptr;
    if (crcIf && TNQ_IsCrcBfdNeedCreate(*crcIf, *lsp, ctx)) return true;
    TNQ_INFO(ctx, "The lsp no longer asks for a crc session, the waiting add is dropped.(XCID=0x%x)", lsp->LspXcIndex);
    return false;
}

}  // namespace

Result TNQ_ProcBfdReplayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    BlockedBfdList& blocked = ListOf(parameter.id, ctx);
    blocked.replayTimer = 0;
    if (blocked.fullFlag != kTableFull) TNQ_SendHaltedBfdReq(blocked, ctx);
    return TNQ_OK;
}

void TNQ_SendHaltedBfdReq(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx) {
    uint32_t replayed = 0;
    while (replayed++ < kReplayedPerSlice) {
        BlockedBfdRequest* node = blocked.requests.PopFirst();
        if (!node) break;
        auto& request = static_cast<TNQ_BLOCK_BFD_REQ_CB_S&>(*node);
        switch (request.kind) {
            case TLV_BFDI_TYPE_ADD_TE_LSP: {
                const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(request.session.FTID, ctx);
                // Nor once the tunnel has given its LSPs' BFD up to an active/backup group.
                if (tunnel &&
                    (BfdModeOfRequestedSlot(*tunnel, request.session.PrimaryFlag) & TNQ_BFD_MODE_SESSION) != 0 &&
                    !TNQ_IsTunnelInBackupModeAssoTnlGrp(*tunnel, ctx) &&
                    LspStillHoldsRequestedSlot(request.session, *tunnel, ctx)) {
                    TNQ_INFO(ctx, "Send session create message to bfd.");
                    TNQ_SendBfdSessionMsg(request.session, kOperAddTeLsp, 0,
                                          TNQ_GetLspTypeByXcIndex(request.session.SendXCID, ctx), ctx);
                }
                break;
            }
            case TLV_BFDI_TYPE_ADD_CRC:
                if (TransitStillAsksForCrc(request.crc, ctx)) TNQ_SendCrcBfdSessionMsg(request.crc, kOperAddCrc, ctx);
                break;
            case TLV_BFDI_TYPE_ADD_P2MP_TE: {
                const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(request.p2mpTe.FTID, ctx);
                if (tunnel && tunnel->IsUp() && (tunnel->P2mpBfdInfo.flags & TNQ_P2MP_BFD_ENABLED) != 0) {
                    TNQ_INFO(
                        ctx,
                        "Send session create message from blklist:FTID =%u, P2mpID =%u, TunnelID =%u, P2mpFlag =%u",
                        request.p2mpTe.FTID.value(), request.p2mpTe.P2mpId.value(), request.p2mpTe.TunnelId.value(),
                        request.p2mpTe.P2mpFlag);
                    TNQ_SendBfdP2mpTeSessionMsg(request.p2mpTe, kOperAddP2mpTe, ctx);
                }
                break;
            }
            case TLV_BFDI_TYPE_ADD_TUNNEL:
                if (TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(request.ftId, ctx)) {
                    TNQ_SendBfdForTunnelSessionMsg(*tunnel, kOperAddTunnel, tunnel->Bfd4TunnelReqMode, ctx);
                }
                break;
            default: TNQ_REPORT_FAULT("a blocked BFD request of kind %u", request.kind); break;
        }
        TNQ_Delete(&request);
    }
    ReplayLater(blocked, ctx);
}
