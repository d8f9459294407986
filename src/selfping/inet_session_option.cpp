// The inet-session options of the receive socket, as the socket service is given them when the channel sends
// an option entry: a header, the session itself, and with configured rates the session's CAR. The rates and
// the virtual router id are read at that moment, so a resend carries the configuration of its time.
#include "selfping/socket_channel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

using Key = TNQ_SELFPING_WL_KEY_S;

constexpr uint32_t kOptionLevel = 0xFFFF;
constexpr uint32_t kOptionHeaderName = 39201;
constexpr uint32_t kOptionName = 39192;
constexpr uint16_t kInetSessionType = 0;
constexpr uint16_t kSessionCarType = 14;
constexpr uint16_t kSelfPingAppProtocol = 50;
constexpr uint8_t kUdp = 17;

using OptionHeader = SOCK_OPT_HEADER_S;
using InetSessionOption = SOCK_INET_SESSION_OPT_S;
using SessionCarOption = SOCK_SESSION_CAR_OPT_S;

// The length of an option as the option itself counts it: what follows its first three words.
template <class Option>
constexpr uint32_t kOptLen = sizeof(Option) - 12;

template <class Option>
SOCK_SESSION_OPT_HEAD_S HeadOf(uint16_t type, const Key& key, InetSessionAction action, const TNQ_LOCAL_S& ctx) {
    return {kOptionLevel,     kOptionName, kOptLen<Option>, type,           kOptLen<Option> - 4, Raw(action),
            ctx.self.VrIndex, 0,           key.localAddr,   key.remoteAddr, key.localPort,       key.remotePort};
}

void TNQ_PackInetSessionTlv(TlvWriter& out, const Key& key, InetSessionAction action, TNQ_LOCAL_S& ctx) {
    out.Add(InetSessionOption{HeadOf<InetSessionOption>(kInetSessionType, key, action, ctx), kUdp, {}});
}

void TNQ_PackSessionCarTlv(TlvWriter& out, const Key& key, InetSessionAction action, TNQ_LOCAL_S& ctx) {
    const ConfigState& car = ctx.config;
    auto& option = out.Add<SessionCarOption>();
    option.head = HeadOf<SessionCarOption>(kSessionCarType, key, action, ctx);
    option.usAppProtoId = kSelfPingAppProtocol;
    option.ucProtocol = kUdp;
    std::fill(std::begin(option.ones), std::end(option.ones), 1);
    option.carPktLen = car.usCarPktLen;
    option.cir = car.uiDefaultCir;
    option.cbs = car.uiDefaultCbs;
    option.pir = car.uiDefaultPir;
    option.pbs = car.uiDefaultPbs;
}

}  // namespace

size_t TNQ_CalOptSize(uint32_t flags) {
    size_t size = sizeof(OptionHeader) + sizeof(InetSessionOption);
    if (flags & TNQ_SOCK_OPT_SESSION_CAR) size += sizeof(SessionCarOption);
    return size;
}

void TNQ_SetSockInetSessionOpt(const SOCK_ID_PAIR_S& socket, const Key& key, InetSessionAction action,
                               uint32_t verifyCode, uint32_t flags, TNQ_LOCAL_S& ctx) {
    const std::span<uint8_t> buffer = TNQ_NewArray<uint8_t>(TNQ_CalOptSize(flags), MemClass::Socket, ctx);
    if (buffer.empty()) {
        TNQ_ERROR(ctx, "Memory Alloc failed.");
        return;
    }
    TlvWriter out(buffer);
    out.Add(OptionHeader{kOptionLevel, kOptionHeaderName, 0});
    if (flags & TNQ_SOCK_OPT_INET_SESSION) TNQ_PackInetSessionTlv(out, key, action, ctx);
    if (flags & TNQ_SOCK_OPT_SESSION_CAR) TNQ_PackSessionCarTlv(out, key, action, ctx);
    const SOCK_OPT_VECTOR_S vector{buffer.data(), static_cast<uint32_t>(out.Length())};
    const SOCK_APP_USER_DATA_S user{ctx.self.TnqCid, ctx.pipe.sockCid};
    if (ZOK_RESULT result = SOCK_SetOption2(socket, vector, user, verifyCode); result == ZOK_OK) {
        ++ctx.pipe.statistics.sendMsgCount;
        TNQ_INFO(ctx,
                 "Set(Action: %u, VerifyCode: %u) sock inet session option. (SockId = %u, localAddr = 0x%x, remoteAddr "
                 "= 0x%x, localPort = %u, remotePort = %u).",
                 Raw(action), verifyCode, socket.socketId, key.localAddr, key.remoteAddr, key.localPort,
                 key.remotePort);
    } else {
        TNQ_ERROR(ctx,
                  "Failed to set inet sess opt(SockId = %u, localAddr = 0x%x, localPort = %u, remoteAddr = 0x%x, "
                  "remotePort = %u), ErrCode: %d.",
                  socket.socketId, key.localAddr, key.localPort, key.remoteAddr, key.remotePort, result);
    }
    TNQ_Delete(buffer.data());
}

Result TNQ_ProcSockInetSession(const SOCK_ID_PAIR_S& socket, const TNQ_INET_SESSION_OPT_ENTRY_S& entry,
                               TNQ_LOCAL_S& ctx) {
    TNQ_SetSockInetSessionOpt(socket, entry.key, entry.action, entry.sequence, entry.optionFlags, ctx);
    return TNQ_OK;
}
