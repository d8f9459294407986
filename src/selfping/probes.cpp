// Self-ping probes: a 36-byte IPv4/UDP datagram from the LSP's egress to this router, port 49158 to
// 8503, whose payload is the run's session id. It is built at a run's first send and resent unchanged,
// on the raw-IP socket, with control information that names the LSP to send it into. The egress pops the
// label and routes it back; it arrives on the UDP socket's pipe, is checked, queued, and taken by job 68.
#include "selfping/probes.h"

#include "display/black_box.h"
#include "frame/jobs.h"
#include "selfping/backup.h"
#include "selfping/self_ping.h"
#include "selfping/timers.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/kew.h"

namespace {

constexpr uint16_t kProbeLength = 36;
constexpr uint16_t kSourcePort = 49158;
constexpr uint16_t kProbePort = 8503;
constexpr uint8_t kUdp = 17;
constexpr uint32_t kReceivedPerSlice = 100;
constexpr uint32_t kMaxMbufLength = 4032;
constexpr uint32_t kSendSocketReady = 5;

struct Ipv4Header {
    uint8_t versionAndLength;
    uint8_t tos;
    be16 totalLength;
    be16 identification;
    be16 fragment;
    uint8_t ttl;
    uint8_t protocol;
    be16 checksum;
    be32 source;
    be32 destination;
};
static_assert(sizeof(Ipv4Header) == 20);

struct UdpPseudoHeader {
    be32 source;
    be32 destination;
    uint8_t zero;
    uint8_t protocol;
    be16 length;
};
static_assert(sizeof(UdpPseudoHeader) == 12);

struct UdpHeader {
    be16 sourcePort;
    be16 destinationPort;
    be16 length;
    be16 checksum;
};
static_assert(sizeof(UdpHeader) == 8);

struct ProbePayload {
    be16 lspId;
    be16 tunnelId;
    be32 random;
};
static_assert(sizeof(ProbePayload) == 8);

struct TNQ_SELFPING_PKT_S {
    Ipv4Header ip;
    UdpHeader udp;
    ProbePayload payload;
};
static_assert(sizeof(TNQ_SELFPING_PKT_S) == kProbeLength);

// The control information of a send, as the socket service reads it.
struct SendControl {
    be32 flags;
    uint8_t reserved1[8];
    uint8_t kind;
    uint8_t reserved2[3];
    be32 fTunnelId;
    be32 lspXcIndex;
    uint8_t reserved3[8];
    be16 sourcePort;
    be16 destinationPort;
    uint8_t reserved4[36];
};
static_assert(sizeof(SendControl) == SOCK_CTL_INFO_LEN);

struct ProbeSource {
    uint32_t lspXcIndex;
    uint32_t fTunnelId;
    uint32_t localAddr;
    uint32_t remoteAddr;
    TNQ_SELFPING_SESSION_ID_S sessionId;
};

ZOK_MEM_HANDLE SocketMemory(const TNQ_LOCAL_S& ctx) { return TNQ_MemHandle(MemClass::Socket, ctx); }

}  // namespace

// ---- Building ----

Result TNQ_InitSocketPktInfo(TNQ_SOCKET_PKT_INFO_S& info, const ProbeSource& source, uint8_t* packet, uint16_t length,
                             TNQ_LOCAL_S&) {
    if (!TNQ_EXPECT(packet)) return TNQ_ERR_FAILED;
    info = {source.lspXcIndex, source.fTunnelId, source.localAddr, source.remoteAddr, length, packet};
    return TNQ_OK;
}

void TNQ_EncapSelfPingMsgBody(ProbePayload& payload, const ProbeSource& source, TNQ_LOCAL_S&) {
    payload = {source.sessionId.lspId, source.sessionId.tunnelId, source.sessionId.random};
}

// The pseudo header borrows the 12 bytes before the UDP header, where the IP header goes afterwards.
void TNQ_EncapUDPHdr(TNQ_SELFPING_PKT_S& packet, uint16_t payloadLength, const ProbeSource& source, TNQ_LOCAL_S&) {
    const auto udpLength = static_cast<uint16_t>(sizeof(UdpHeader) + payloadLength);
    packet.udp = {kSourcePort, kProbePort, udpLength, 0};
    auto* bytes = reinterpret_cast<uint8_t*>(&packet);
    constexpr size_t kPseudo = offsetof(TNQ_SELFPING_PKT_S, udp) - sizeof(UdpPseudoHeader);
    const UdpPseudoHeader pseudo{source.remoteAddr, source.localAddr, 0, kUdp, udpLength};
    std::memcpy(bytes + kPseudo, &pseudo, sizeof(pseudo));
    const uint16_t checksum = KEW_INET_Cksum(bytes + kPseudo, sizeof(pseudo) + udpLength);
    std::memset(bytes + kPseudo, 0, sizeof(pseudo));
    packet.udp.checksum = checksum;
}

void TNQ_EncapCommonIpHdr(TNQ_SELFPING_PKT_S& packet, uint16_t udpLength, const ProbeSource& source, TNQ_LOCAL_S&) {
    constexpr uint8_t kVersion4Words5 = 0x45, kTos = 0xC0, kTtl = 255;
    packet.ip = {kVersion4Words5,
                 kTos,
                 static_cast<uint16_t>(sizeof(Ipv4Header) + udpLength),
                 0,
                 0,
                 kTtl,
                 kUdp,
                 0,
                 source.remoteAddr,
                 source.localAddr};
    packet.ip.checksum = KEW_INET_Cksum(reinterpret_cast<const uint8_t*>(&packet.ip), sizeof(Ipv4Header));
}

TNQ_SOCKET_PKT_INFO_S* TNQ_AllocSocketPktInfo(const ProbeSource& source, TNQ_LOCAL_S& ctx) {
    auto* info = TNQ_New<TNQ_SOCKET_PKT_INFO_S>(MemClass::SelfPing, ctx);
    if (!info) {
        TNQ_REPORT_FAULT("alloc socket pkt info error, len is %u.", 24u);
        TNQ_ERROR(ctx, "alloc socket pkt info failed.");
        return nullptr;
    }
    auto* packet = TNQ_New<TNQ_SELFPING_PKT_S>(MemClass::SelfPing, ctx);
    if (!packet) {
        TNQ_REPORT_FAULT("alloc socket pkt msg error, len is %u.", static_cast<unsigned>(kProbeLength));
        TNQ_ERROR(ctx, "alloc socket pkt msg failed.");
        TNQ_Delete(info);
        return nullptr;
    }
    if (TNQ_InitSocketPktInfo(*info, source, reinterpret_cast<uint8_t*>(packet), kProbeLength, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Init socket pkt msg failed.");
        TNQ_Delete(packet);
        TNQ_Delete(info);
        return nullptr;
    }
    TNQ_EncapSelfPingMsgBody(packet->payload, source, ctx);
    TNQ_EncapUDPHdr(*packet, sizeof(ProbePayload), source, ctx);
    TNQ_EncapCommonIpHdr(*packet, sizeof(UdpHeader) + sizeof(ProbePayload), source, ctx);
    return info;
}

// ---- Sending ----

Result TNQ_CheckMbufMallocOverLenth(uint32_t length) {
    const uint32_t low = length & 0xFFFF;
    return low >= 1 && low <= kMaxMbufLength ? TNQ_OK : TNQ_ERR_FAILED;
}

Result TNQ_MBufSend(MBUF_S* packet, uint32_t pipeId, const SOCK_CTL_INFO_S& control, TNQ_LOCAL_S& ctx) {
    if (ZOK_RESULT result = SOCK_SetMbufCtlInfo_fl(*packet, control); result != ZOK_OK) {
        MBUF_Destroy_fl(packet);
        TNQ_ERROR(ctx, "TNQ_MBufSend: SOCK_SetMbufCtlInfo Fail: %d", result);
        return TNQ_ERR_FAILED;
    }
    if (ZOK_RESULT result = MBUF_Send_fl(pipeId, packet, ctx.pipe.sendArea); result != ZOK_OK) {
        // A buffer that the platform did not take is still ours.
        MBUF_Destroy_fl(packet);
        TNQ_ERROR(ctx, "TNQ_MBufSend: MBUF_Send Fail: %d", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result TNQ_SendSockMsgWithMBuf(const SOCK_ID_PAIR_S& pair, const TNQ_SOCKET_PKT_INFO_S& info, TNQ_SOCKET_CB_S* socket,
                               const SOCK_CTL_INFO_S& control, TNQ_LOCAL_S& ctx) {
    if (!info.packet || !socket) return TNQ_ERR_FAILED;
    MBUF_S* packet = nullptr;
    if (SOCK_MBufAlloc_fl(pair, info.length, packet, SocketMemory(ctx)) == SOCK_NO_MBUF || !packet) {
        TNQ_ERROR(ctx, "Socket failed to malloc Mbuf(SocketHandle = %u).", Raw(socket->handle));
        return TNQ_ERR_FAILED;
    }
    if (ZOK_RESULT result = MBUF_CopyDataFromBufferToMBuf(*packet, 0, info.length, info.packet, SocketMemory(ctx));
        result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to copy pkt to mbuf(ErrCode = %u).", static_cast<uint32_t>(result));
        MBUF_Destroy_fl(packet);
        return TNQ_ERR_FAILED;
    }
    if (int32_t token = MBUF_TokenAlloc_fl(pair.pipeId, *packet, SocketMemory(ctx)); token != 0) {
        if (token == MBUF_PIPE_CONGESTED) {
            if (!socket->congested) ++socket->congestionCount;
            socket->congested = true;
            TNQ_ERROR(ctx, "Socket congestion(SockHandle = 0x%x).", Raw(socket->handle));
        } else {
            TNQ_ERROR(ctx, "Alloc token failed(SockHandle = 0x%x).", Raw(socket->handle));
        }
        MBUF_Destroy_fl(packet);
        return TNQ_ERR_FAILED;
    }
    const Result result = TNQ_MBufSend(packet, pair.pipeId, control, ctx);
    if (result == TNQ_OK) socket->congested = false;
    return result;
}

Result TNQ_SendSockMsg(const TNQ_SOCKET_PKT_INFO_S& info, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(info.packet)) return TNQ_ERR_FAILED;
    TNQ_SOCKET_CB_S& socket = ctx.pipe.sendSocket;
    Result result = TNQ_ERR_FAILED;
    if (socket.state != kSendSocketReady) {
        TNQ_ERROR(ctx, "Socket state is not ready, can't send msg(SockState = %u).", socket.state);
    } else if (TNQ_CheckMbufMallocOverLenth(info.length) != TNQ_OK) {
        TNQ_ERROR(ctx, "Packet length is zero or more than Max Buf Len.");
    } else {
        SendControl control{};
        control.flags = 0x00004061;
        control.kind = 3;
        control.fTunnelId = info.fTunnelId;
        control.lspXcIndex = info.lspXcIndex;
        control.sourcePort = kSourcePort;
        control.destinationPort = kProbePort;
        result = TNQ_SendSockMsgWithMBuf({socket.socketId, socket.pipeId}, info, &socket,
                                         std::bit_cast<SOCK_CTL_INFO_S>(control), ctx);
        if (result != TNQ_ERR_FAILED) return result;
    }
    ++ctx.pipe.statistics.sendMsgErrCount;
    return TNQ_ERR_FAILED;
}

Result TNQ_SelfPingSendPacket(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.selfPingNode)) return TNQ_SELFPING_DECLINED;
    TNQ_SELFPING_NODE_S& node = *lsp.selfPingNode;
    if (!node.probe) {
        const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetFTunnelIdByLspCb(lsp, ctx);
        if (!tunnel) {
            TNQ_ERROR(ctx,
                      "Self-ping:tunnel not exist, LSP key [P2pExtID = 0x%x, P2pEgress = 0x%x, P2pTnnID = %u, "
                      "P2pLspID = %u].",
                      lsp.key.ipv4.extTunnelId, lsp.key.ipv4.egress, lsp.key.tunnelId, lsp.key.lspId);
            return TNQ_SELFPING_DECLINED;
        }
        const ProbeSource source{lsp.LspXcIndex, tunnel->FTunnelId, lsp.key.ipv4.sender, lsp.key.ipv4.egress,
                                 node.sessionId};
        node.probe = TNQ_AllocSocketPktInfo(source, ctx);
        if (!node.probe) {
            TNQ_ERROR(ctx, "Self-ping:alloc socket pkt info failed.");
            return TNQ_SELFPING_DECLINED;
        }
        TNQ_INFO(ctx,
                 "Self-ping:alloc socket pkt info:\n[Ftid=%u, xcIndex=%u, localAddr=0x%x, remoteAddr=0x%x, "
                 "sessionID=%08x%08x].",
                 source.fTunnelId, source.lspXcIndex, source.localAddr, source.remoteAddr, node.sessionId.random,
                 TNQ_SelfPingSessionWord(node.sessionId));
    }
    const Result result = TNQ_SendSockMsg(*node.probe, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Self-ping:Failed to send socket msg.");
    return result;
}

// ---- Receiving ----

namespace {

struct DatagramRecord {
    uint32_t source;
    uint32_t destination;
    uint16_t sourcePort;
    uint16_t destinationPort;
    uint16_t length;
    bool prechecked;
    TNQ_SELFPING_SESSION_ID_S sessionId;
};

}  // namespace

void TNQ_SockRecordBlackBox(const DatagramRecord& record, TNQ_LOCAL_S& ctx) {
    // A refused datagram is told as the socket peer's event 2.
    constexpr auto kRefused = static_cast<BlackBoxEvent>(2);
    const TNQ_BLACKBOX_KEY_S key{.msgType = BlackBoxMsgType::Sock, .direction = BlackBoxDirection::Receive};
    BlackBoxText text;
    if (record.prechecked) {
        text.Append(
            "Invalid Selfping Message: precheck success, SrcIp:0x%08x, DstIp:0x%08x, SrcPort:%u, DstPort:%u, "
            "DateLen:%u, SessionID:0x%08x%08x\n",
            record.source, record.destination, record.sourcePort, record.destinationPort, record.length,
            record.sessionId.random, TNQ_SelfPingSessionWord(record.sessionId));
    } else {
        text.Append(
            "Invalid Selfping Message: precheck failure, SrcIp:0x%08x, DstIp:0x%08x, SrcPort:%u, DstPort:%u, "
            "DateLen:%u\n",
            record.source, record.destination, record.sourcePort, record.destinationPort, record.length);
    }
    TNQ_RecoredBlackBox(key, kRefused, text, ctx);
}

Result TNQ_ProcSocketDataPreCheck(const MBUF_IP_INFO_S& addresses, uint32_t length, TNQ_LOCAL_S& ctx) {
    const TNQ_SOCKET_CB_S& socket = ctx.pipe.receiveSocket;
    constexpr uint32_t kPayload = sizeof(ProbePayload);
    if (addresses.destinationAddress == ctx.self.LsrID && addresses.destinationPort == socket.localPort &&
        addresses.sourcePort == socket.remotePort && length == kPayload) {
        return TNQ_OK;
    }
    ++ctx.pipe.statistics.recvInvalidPipeCount;
    TNQ_ERROR(ctx,
              "PreCheck socket data,recv data is [destAddr:0x%x, destPort:%u, srcAddr:0x%x, srcPort:%u, len:%u],\n"
              "socketCb data is [destAddr:0x%x, destPort:%u, srcPort:%u, len:%u], not matched.",
              addresses.destinationAddress, addresses.destinationPort, addresses.sourceAddress, addresses.sourcePort,
              length, ctx.self.LsrID, socket.localPort, socket.remotePort, kPayload);
    TNQ_SockRecordBlackBox({addresses.sourceAddress,
                            addresses.destinationAddress,
                            addresses.sourcePort,
                            addresses.destinationPort,
                            static_cast<uint16_t>(length),
                            false,
                            {}},
                           ctx);
    return TNQ_ERR_FAILED;
}

void TNQ_ProcSocketData(Bytes payload, const MBUF_IP_INFO_S& addresses, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "SMB not process socket data.");
        return;
    }
    if (TNQ_ProcSocketDataPreCheck(addresses, static_cast<uint32_t>(payload.size()), ctx) != TNQ_OK) {
        ++ctx.selfPing.refusedPackets;
        return;
    }
    auto& received = ctx.selfPing.received;
    if (received.Size() >= ctx.pipe.receiveListLimit) {
        TNQ_ERROR(ctx, "selfping pkt queue node num is %u,  can't add the new node.", received.Size());
        return;
    }
    auto* entry = TNQ_New<TNQ_SELFPING_RECV_NODE_S>(MemClass::SelfPing, ctx);
    if (!entry) {
        ++ctx.selfPing.failedPacketAllocations;
        TNQ_ERROR(ctx, "alloc recv sock data memory failed.");
        return;
    }
    const auto body = Load<ProbePayload>(payload);
    entry->localLsrId = ctx.self.LsrID;
    entry->sourceAddress = addresses.sourceAddress;
    entry->sessionId = {body.lspId, body.tunnelId, body.random};
    received.PushBack(*entry);
    TNQ_INFO(ctx, "RecvPacket[srcAddr=0x%x, destAddr=0x%x, srcPort=%u, destPort=%u, sessionID=%08x%08x.",
             addresses.sourceAddress, addresses.destinationAddress, addresses.sourcePort, addresses.destinationPort,
             entry->sessionId.random, TNQ_SelfPingSessionWord(entry->sessionId));
}

bool TNQ_SelfPingPacketsWait(const TNQ_LOCAL_S& ctx) { return !ctx.selfPing.received.Empty(); }

void TNQ_StartSelfPingPktRecvJob(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_StartJob({TNQ_JOB_TYPE_SELF_PING_PKT_RECV, TNQ_JOB_KEY_ANY, ctx.self.TnqCid}, ctx);
}

Result TNQ_ProcSelfPingDataRecordBlkBox(const TNQ_SELFPING_RECV_NODE_S& entry, TNQ_LOCAL_S& ctx) {
    if (ctx.selfPing.sessions.Find(entry.sessionId)) return TNQ_OK;
    TNQ_SockRecordBlackBox({entry.sourceAddress, entry.localLsrId, kSourcePort, kProbePort,
                            static_cast<uint16_t>(sizeof(ProbePayload)), true, entry.sessionId},
                           ctx);
    return TNQ_ERR;
}

void TNQ_FillP2PLspKey(TNQ_LSP_KEY_S& key, const TNQ_SELFPING_RECV_NODE_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_FillLspKeyForSelfPing(key, entry.sessionId, entry.localLsrId, entry.sourceAddress, ctx);
    TNQ_INFO(ctx, "fill P2P lsp:type:%u, Ingress:0x%x, Egress:0x%x, TunnelId:%u, lspId:%u.", Raw(key.type),
             key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId);
}

void TNQ_UpdateSelfPingInfo(TNQ_SELFPING_INFO_S& info, TNQ_LOCAL_S& ctx) {
    ZOK_GMT_SystimeGet(info.endTime);
    if (info.receiveCount == 0xFFFFFFFF) {
        TNQ_ERROR(ctx, "There is some error for recv packet count:%u", info.receiveCount);
    } else {
        ++info.receiveCount;
    }
    info.status = TNQ_SELFPING_STATUS_SUCCESS;
}

Result TNQ_ProcSelfPingData(const TNQ_SELFPING_RECV_NODE_S& entry, TNQ_LOCAL_S& ctx) {
    if (TNQ_ProcSelfPingDataRecordBlkBox(entry, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Invalid sessionId:0x%08x%08x.", entry.sessionId.random,
                  TNQ_SelfPingSessionWord(entry.sessionId));
        return TNQ_ERR;
    }
    TNQ_LSP_KEY_S key{};
    TNQ_FillP2PLspKey(key, entry, ctx);
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Can not find lspcb by lsp key:Ingress:0x%x, Egress:0x%x, TunnelId:%u, lspId:%u.",
                  key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId);
        return TNQ_ERR;
    }
    // The LSP of that key may run another session, whose probes these are not.
    const TNQ_SELFPING_NODE_S* node = lsp->selfPingNode;
    if (!lsp->selfPingInfo || !node || TNQ_SelfPingKeyCompare(node->sessionId, entry.sessionId) != 0) {
        TNQ_ERROR(ctx, "lspcb has no selfpingCB,lsp key:Ingress:0x%x, Egress:0x%x, TunnelId:%u, lspId:%u.",
                  key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId);
        return TNQ_ERR;
    }
    TNQ_UpdateSelfPingInfo(*lsp->selfPingInfo, ctx);
    if (TNQ_StartDelayReleaseSelfPingNodeTimer(*lsp, ctx) != TNQ_OK) TNQ_ReleaseSelfPingNode(*lsp, ctx);
    const Result result = TNQ_SendTnqiNotifySelfPingRes(*lsp, 0, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Tnq notify tem self-ping result.");
    TNQ_SendRbSelfPingResult(*lsp, ctx);
    return result;
}

Result TNQ_ProcSelfPingPktRecvJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S& ctx) {
    auto& received = ctx.selfPing.received;
    for (uint32_t taken = 0; taken < kReceivedPerSlice; ++taken) {
        TNQ_SELFPING_RECV_NODE_S* entry = received.PopFirst();
        if (!entry) return TNQ_JOB_DONE;
        TNQ_ProcSelfPingData(*entry, ctx);
        TNQ_Delete(entry);
    }
    return received.Empty() ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}
