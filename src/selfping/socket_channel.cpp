// The reliable channel to the socket service. Its entries hold no bytes: each names a socket, or only its kind,
// and the channel's pack callback makes the platform call that carries the request, so a resend repeats the
// call. Every entry takes the channel's number as it is queued; that number is the verify code that the
// socket service echoes, and the inet-session options, which are told apart by nothing else, rely on it.
#include "selfping/socket_channel.h"

#include "frame/debug.h"
#include "selfping/socket.h"
#include "selfping/white_list.h"
#include "tnq/channel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

using Entry = TNQ_SEND_SOCK_ENTRY_S;

constexpr uint16_t kSpace = 1;
constexpr uint32_t kNone = 0xFFFFFFFF;

bool NamesSocket(TNQ_SOCK_MSG_KIND_E kind) {
    return Raw(kind) >= Raw(TNQ_SOCK_MSG_KIND_E::Create) && Raw(kind) <= Raw(TNQ_SOCK_MSG_KIND_E::Detach);
}

// Requests for one socket are equal whatever their kind, so the newer takes the older's place.
int TNQ_ProcSockMsgCompare(const Entry& a, const Entry& b) {
    if (NamesSocket(a.kind) && NamesSocket(b.kind)) return CompareValues(a.handle, b.handle);
    if (a.kind == TNQ_SOCK_MSG_KIND_E::SetOption && b.kind == TNQ_SOCK_MSG_KIND_E::SetOption) {
        return CompareValues(a.verifyCode, b.verifyCode);
    }
    return CompareValues(Raw(a.kind), Raw(b.kind));
}

Merge TNQ_ProcSockMsgMerge(uint32_t, Entry&, uint32_t, Entry&, TNQ_LOCAL_S&) { return Merge::KeepNewer; }

std::optional<uint32_t> TNQ_ProcSockGetMsgSn(uint32_t, const Entry& entry, TNQ_LOCAL_S&) { return entry.verifyCode; }

Resend TNQ_IsSockNeedResend(Channel, uint32_t, Entry&, TNQ_LOCAL_S&) { return Resend::UntilAnswered; }

Verdict TNQ_IsSockRspMsg(uint32_t, const Entry&, TNQ_LOCAL_S&) { return Verdict::No; }

std::optional<uint16_t> TNQ_ProcSockGetSeqType(uint32_t, const Entry*, TNQ_LOCAL_S&) { return kSpace; }

void TNQ_SockMmgrPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("SOCK", value, ctx); }

SOCK_APP_USER_DATA_S UserData(const TNQ_LOCAL_S& ctx) { return {ctx.self.TnqCid, ctx.pipe.sockCid}; }

SOCK_ID_PAIR_S PairOf(const Entry& entry) { return {entry.socketId, entry.pipeId}; }

// ---- The create request ----

constexpr uint8_t kAddressLength = 16;
constexpr uint8_t kFamilyIpv4 = 2;
constexpr uint32_t kProtocolRaw = 255;
constexpr uint32_t kProtocolUdp = 17;

struct SocketAddress {
    uint8_t length;
    uint8_t family;
    be16 port;
    be32 address;
    uint8_t rest[120];
};
static_assert(sizeof(SocketAddress) == 128);

struct CreateParameters {
    be32 vrId;
    be32 reserved;
    SocketAddress local;
    SocketAddress remote;
    be32 protocol;
};
static_assert(sizeof(CreateParameters) == 268);

struct SocketOption {
    be32 level;
    be32 name;
    be32 length;
    be32 value;
};
static_assert(sizeof(SocketOption) == 16);

constexpr size_t kOptionBuffer = 1024;
constexpr uint32_t kSocketLevel = 0xFFFF;
constexpr uint32_t kIpLevel = 0;

const SocketOption kSendBuffer{kSocketLevel, 0x1001, 4, 65536};
const SocketOption kReceiveBuffer{kSocketLevel, 0x1002, 4, 65536};
const SocketOption kIpPriority{kIpLevel, 3, 4, 0xC0};
const SocketOption kIncludeHeader{kIpLevel, 2, 4, 1};
const SocketOption kAppProtocol{kSocketLevel, 0x9910, 4, 0x00320000};

void AddOption(TlvWriter& out, const SocketOption& option) {
    if (out.Room() < sizeof(option)) {
        TNQ_REPORT_FAULT("no room for a socket option");
        return;
    }
    out.Add(option);
}

void TNQ_SetSockOptSndBuf(TlvWriter& out) { AddOption(out, kSendBuffer); }
void TNQ_SetSockOptRcvBuf(TlvWriter& out) { AddOption(out, kReceiveBuffer); }
void TNQ_SetSockOptIpPriority(TlvWriter& out) { AddOption(out, kIpPriority); }
void TNQ_SetSockOptIpIncHead(TlvWriter& out) { AddOption(out, kIncludeHeader); }
void TNQ_SetSockOptAppProtoId(TlvWriter& out) { AddOption(out, kAppProtocol); }

void TNQ_SetSockOptForRawIpSocket(TlvWriter& out) {
    TNQ_SetSockOptSndBuf(out);
    TNQ_SetSockOptRcvBuf(out);
    TNQ_SetSockOptIpIncHead(out);
    TNQ_SetSockOptAppProtoId(out);
}

void TNQ_SetSockOptForUdpSocket(TlvWriter& out) {
    TNQ_SetSockOptSndBuf(out);
    TNQ_SetSockOptRcvBuf(out);
    TNQ_SetSockOptIpPriority(out);
    TNQ_SetSockOptAppProtoId(out);
}

CreateParameters ParametersOf(const TNQ_SOCKET_CB_S& socket, uint32_t protocol, const TNQ_LOCAL_S& ctx) {
    CreateParameters parameters{};
    parameters.vrId = ctx.self.VrIndex;
    parameters.local = {kAddressLength, kFamilyIpv4, socket.localPort, socket.localAddr, {}};
    parameters.remote = {kAddressLength, kFamilyIpv4, socket.remotePort, 0, {}};
    parameters.protocol = protocol;
    return parameters;
}

// The request of one socket with its options; nothing goes without room for them.
void Create(const TNQ_SOCKET_CB_S& socket, uint32_t protocol, void (*addOptions)(TlvWriter&), const char* noMemory,
            uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    const std::span<uint8_t> buffer = TNQ_NewArray<uint8_t>(kOptionBuffer, MemClass::Socket, ctx);
    if (buffer.empty()) {
        TNQ_REPORT_FAULT("%s", noMemory);
        return;
    }
    TlvWriter options(buffer);
    addOptions(options);
    const CreateParameters parameters = ParametersOf(socket, protocol, ctx);
    SOCK_CreateSocketEx2(Raw(socket.handle), Raw(socket.type), BytesOf(parameters),
                         {buffer.data(), static_cast<uint32_t>(options.Length())}, UserData(ctx), verifyCode);
    ++ctx.pipe.statistics.sendMsgCount;
    TNQ_Delete(buffer.data());
}

void TNQ_CreateRawIpSocket(const TNQ_SOCKET_CB_S& socket, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ Send create RawIP socket request! Handle = 0x%x", Raw(socket.handle));
    Create(socket, kProtocolRaw, TNQ_SetSockOptForRawIpSocket, "Alloc opt memory failed for RawIP socket.", verifyCode,
           ctx);
}

void TNQ_CreateUdpSocket(const TNQ_SOCKET_CB_S& socket, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ Send create UDP socket request! Handle = 0x%x\r\n", Raw(socket.handle));
    Create(socket, kProtocolUdp, TNQ_SetSockOptForUdpSocket, "Alloc opt memory failed for UDP socket.", verifyCode,
           ctx);
}

void TNQ_CreateSocket(uint32_t handle, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Create socket, handle = 0x%x.", handle);
    const TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Can't find the socketCb by handle = 0x%x.", handle);
        return;
    }
    if (socket->type == TNQ_SOCKET_TYPE_RAW_IP) {
        TNQ_CreateRawIpSocket(*socket, verifyCode, ctx);
    } else {
        TNQ_CreateUdpSocket(*socket, verifyCode, ctx);
    }
}

// ---- The other requests ----

void TNQ_CloseSocket(const Entry& entry, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kCallerLine = 78;
    TNQ_INFO(ctx, "TNQ send close socket request. SocktId = 0x%x, Handle = 0x%x.", entry.socketId, entry.handle);
    SOCK_CloseSocket2_fl(entry.handle, PairOf(entry), UserData(ctx), verifyCode, TNQ_MemHandle(MemClass::Socket, ctx),
                         "TNQ_CloseSocket", kCallerLine);
}

void TNQ_AttachSocket(const Entry& entry, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    if (ctx.peers.socket.partnerState == HA_PARTNER_STATE_UNAVAILABLE) {
        TNQ_INFO(ctx, "SOCKET unavailabe, no need to attach socket.");
        return;
    }
    if (entry.socketId == kNone) return;
    TNQ_INFO(ctx, "TNQ attach socket: SocktFD = %d, PipeId = %d.", static_cast<int32_t>(entry.socketId),
             static_cast<int32_t>(entry.pipeId));
    SOCK_AttachSocket2(PairOf(entry), entry.handle, 1, UserData(ctx), verifyCode);
}

void TNQ_DetachSocket(const Entry& entry, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kTraceDetachSent = 15;
    TNQ_INFO(ctx, "TNQ send dettach socket request.Handle = 0x%x, SocketId = 0x%x.", entry.handle, entry.socketId);
    if (TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbBySockId(entry.socketId, entry.pipeId, ctx)) {
        TNQ_AddSockTraceInfo(socket->trace, kTraceDetachSent, Raw(socket->type), ctx);
    }
    SOCK_AttachSocket2(PairOf(entry), entry.handle, 0, UserData(ctx), verifyCode);
}

void TNQ_ProcSockSetOptByOptFlag(const Entry& entry, TNQ_LOCAL_S& ctx) {
    const auto& option = reinterpret_cast<const TNQ_INET_SESSION_OPT_ENTRY_S&>(entry);
    if ((option.optionFlags & (TNQ_SOCK_OPT_INET_SESSION | TNQ_SOCK_OPT_SESSION_CAR)) == 0) return;
    TNQ_ProcSockInetSession(PairOf(entry), option, ctx);
}

// The registration's TLVs: how many sockets, paths and sessions the component will use.
constexpr uint32_t kRegisterSockets = 64;
constexpr uint32_t kRegisterPaths = 16000;
constexpr uint32_t kRegisterPathRate = 256;
constexpr uint32_t kRegisterSessions = 16000;
const std::array<be32, 11> kRegisterTlvs{
    0x00000014, 0, 4, 5000, 0, 3, 0x00010010, kRegisterSockets, kRegisterPaths, kRegisterPathRate, kRegisterSessions};

void TNQ_SockRegisterWithTlv(const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Sock RegisterWithTlv verifyCode:%u, sock:%u, path:%u, pathrate:%u, session:%u", verifyCode,
             kRegisterSockets, kRegisterPaths, kRegisterPathRate, kRegisterSessions);
    const Bytes tlvs(reinterpret_cast<const uint8_t*>(kRegisterTlvs.data()), sizeof(kRegisterTlvs));
    if (ZOK_RESULT result =
            SOCK_AppRegisterWithTlv(user, verifyCode, tlvs, sizeof(kRegisterTlvs), 4, 5000, kRegisterSockets, 3);
        result != ZOK_OK) {
        TNQ_REPORT_FAULT("SockAppRegisterWithTlv fail:ret:%u, AppCid:%u, SockCid:%u", result, user.componentId,
                         user.sockComponentId);
    }
}

void TNQ_RegisterToSock(uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    TNQ_SockRegisterWithTlv(UserData(ctx), verifyCode, ctx);
    ++ctx.pipe.statistics.sendMsgCount;
    TNQ_INFO(ctx, "Send Register Msg To SCK OK.");
}

void TNQ_SyncEventNotifyToSock(SOCK_SYNC_EVENT_E event, uint32_t verifyCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send synchronization event notify to sock(Event = %u).", Raw(event));
    SOCK_SyncEventNotify2({0, 0}, event, UserData(ctx), verifyCode);
}

Result TNQ_ProcSockMsgPack(Channel, uint32_t, Entry& entry, uint32_t number, TlvWriter&, TNQ_LOCAL_S& ctx) {
    switch (entry.kind) {
        case TNQ_SOCK_MSG_KIND_E::Create: TNQ_CreateSocket(entry.handle, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::Close: TNQ_CloseSocket(entry, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::Attach: TNQ_AttachSocket(entry, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::Detach: TNQ_DetachSocket(entry, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::SetOption: TNQ_ProcSockSetOptByOptFlag(entry, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::Register: TNQ_RegisterToSock(number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::BatchStart: TNQ_SyncEventNotifyToSock(SOCK_EVENT_BATCH_START, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::BatchEnd: TNQ_SyncEventNotifyToSock(SOCK_EVENT_BATCH_END, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::SwitchEnd: TNQ_SyncEventNotifyToSock(SOCK_EVENT_SWITCH_END, number, ctx); break;
        case TNQ_SOCK_MSG_KIND_E::None: break;
    }
    return TNQ_OK;
}

constexpr ChannelCallbacks<Entry> kCallbacks{
    .compare = TNQ_ProcSockMsgCompare,
    .merge = TNQ_ProcSockMsgMerge,
    .getSn = TNQ_ProcSockGetMsgSn,
    .packMsg = TNQ_ProcSockMsgPack,
    .needResend = TNQ_IsSockNeedResend,
    .seqType = TNQ_ProcSockGetSeqType,
    .isResponse = TNQ_IsSockRspMsg,
    .printTestInfo = TNQ_SockMmgrPrintTestInfo,
};

ChannelSettings TNQ_InitSockCompMmgrInsCallBack(const TNQ_LOCAL_S& ctx) {
    return {
        .ownId = ctx.self.TnqCid,
        .peerId = ctx.pipe.sockCid,
        .interface = Interface::Socket,
        .spaces = {{{kSpace, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE}}},
    };
}

}  // namespace

Result TNQ_CreateMmgrSockInstance(TNQ_LOCAL_S& ctx) {
    Channel& channel = ctx.peers.socket.channel;
    if (!channel) {
        channel = TNQ_CreateChannel<kCallbacks>(TNQ_InitSockCompMmgrInsCallBack(ctx), ctx);
        if (!channel) {
            TNQ_ERROR(ctx, "tnq create sock mmgr init data failed.");
            return TNQ_ERR_FAILED;
        }
    }
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

void TNQ_DestroyMmgrSockInstance(TNQ_LOCAL_S& ctx) { QWIXT_DestroyInstance(ctx.peers.socket.channel); }

void TNQ_InitSockSendEntry(Entry& entry, TNQ_SOCK_MSG_KIND_E kind, const TNQ_SOCKET_CB_S* socket) {
    entry = {kind, 0, 0, 0, 0};
    if (!NamesSocket(kind) || !socket) return;
    entry.handle = Raw(socket->handle);
    entry.socketId = kind == TNQ_SOCK_MSG_KIND_E::Create ? kNone : socket->socketId;
    entry.pipeId = socket->pipeId;
}

Result TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E kind, const TNQ_SOCKET_CB_S* socket, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.socket.channel;
    auto* entry = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc send entry failed");
        return TNQ_ERR_FAILED;
    }
    TNQ_InitSockSendEntry(*entry, kind, socket);
    QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_PACKER_SENDS);
    QWIXT_Send(channel, Raw(kind), entry, QWIXT_URGENT);
    return TNQ_OK;
}

Result TNQ_SendCloseSockMsgUsingSockInfo(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_SOCKET_CB_S stray{};
    stray.handle = TNQ_SOCKET_HANDLE_E{message.handle};
    stray.socketId = message.socketId;
    stray.pipeId = message.pipeId;
    TNQ_INFO(ctx, "Send socket close msg while sockCb is null, handle=0x%x, sockId=%u, pipeId=%u", message.handle,
             message.socketId, message.pipeId);
    return TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Close, &stray, ctx);
}

TNQ_SOCK_MSG_KIND_E TNQ_GetOperBySockInfo(const SOCK_PARSED_MSG_S& message) {
    switch (message.type) {
        case SOCK_MSG_SOCKET_CREATED:
        case SOCK_MSG_CREATE_ACK: return TNQ_SOCK_MSG_KIND_E::Create;
        case SOCK_MSG_SET_OPTION_ACK: return TNQ_SOCK_MSG_KIND_E::SetOption;
        case SOCK_MSG_SOCKET_CLOSED: return TNQ_SOCK_MSG_KIND_E::Close;
        case SOCK_MSG_ATTACHED: return TNQ_SOCK_MSG_KIND_E::Attach;
        case SOCK_MSG_DETACHED: return TNQ_SOCK_MSG_KIND_E::Detach;
        case SOCK_MSG_REGISTER_ACK: return TNQ_SOCK_MSG_KIND_E::Register;
        case SOCK_MSG_BATCH_START_ACK: return TNQ_SOCK_MSG_KIND_E::BatchStart;
        case SOCK_MSG_BATCH_END_ACK: return TNQ_SOCK_MSG_KIND_E::BatchEnd;
        case SOCK_MSG_SWITCH_END_ACK: return TNQ_SOCK_MSG_KIND_E::SwitchEnd;
        default: return TNQ_SOCK_MSG_KIND_E::None;
    }
}

Result TNQ_VerifyRecvSockMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const TNQ_SOCK_MSG_KIND_E kind = TNQ_GetOperBySockInfo(message);
    if (kind == TNQ_SOCK_MSG_KIND_E::None) {
        TNQ_INFO(ctx, "Get oper error.");
        return TNQ_OK;
    }
    const Channel channel = ctx.peers.socket.channel;
    auto* probe = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!probe) {
        TNQ_ERROR(ctx, "Alloc send entry failed.");
        return TNQ_OK;
    }
    *probe = {kind, message.handle, kind == TNQ_SOCK_MSG_KIND_E::Create ? kNone : message.socketId, message.pipeId,
              message.verifyCode};
    TNQ_ProcVerifyInetSessionMsg(*probe, message.returnCode, ctx);
    const QWIXT_RESULT result = kind == TNQ_SOCK_MSG_KIND_E::SetOption
                                    ? QWIXT_VerifyMsg(channel, Raw(kind), probe)
                                    : QWIXT_VerifyTransMsg(channel, Raw(kind), message.verifyCode, probe);
    if (result == QWIXT_OK) return TNQ_OK;
    TNQ_INFO(ctx, "Verify failed. Oper = %u, Sn = %u, SockHandle = 0x%x, fd = %d, pipeId = 0x%x.", Raw(kind),
             message.verifyCode, message.handle, static_cast<int32_t>(message.socketId), message.pipeId);
    return TNQ_ERR_FAILED;
}
