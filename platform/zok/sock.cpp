// The socket service's requests, as messages to it, and the reading of its answers.
#include "zok/sock.h"

#include "host/board.h"
#include "host/sockets.h"

namespace {

// The most that the head's 16-bit length can say, head included.
constexpr size_t kLongestMessage = 0xFFFF;

// The way out for what the application asks of its own accord. It completes its own copy of the
// head with type and sender, so callers fill in just the fields their request uses; the others
// stay 0. ZOK_OK means that the transport took the message, not that the socket service agreed.
ZOK_RESULT Request(SOCK_REQUEST_E type, const SOCK_APP_USER_DATA_S& user, SOCK_WIRE_HEAD_S head, Bytes body = {},
                   Bytes more = {}) {
    // Checked before building, as SOCK_BuildMsg narrows the size to 16 bits: a body of 65,507
    // bytes makes 65,535, and one byte more would be written as length 0.
    if (user.sockComponentId == 0 || sizeof(head) + body.size() + more.size() > kLongestMessage) return ZOK_ERR;
    head.type = type;
    head.appComponentId = user.componentId;
    std::vector<uint8_t> joined(body.begin(), body.end());
    joined.insert(joined.end(), more.begin(), more.end());
    const std::vector<uint8_t> message = SOCK_BuildMsg(head, joined);
    zok::Board& board = zok::Board::Current();
    return board.transport.Send(board.componentId, user.sockComponentId, SOCK_KEY_CONTROL, message) ? ZOK_OK : ZOK_ERR;
}

// Null data counts as no options, whatever the length says.
Bytes Of(const SOCK_OPT_VECTOR_S& options) { return options.data ? Bytes(options.data, options.length) : Bytes{}; }

}  // namespace

// Sets the length itself, over whatever the head held, so callers leave it out. Head and body
// together must stay within 65,535 bytes.
std::vector<uint8_t> SOCK_BuildMsg(const SOCK_WIRE_HEAD_S& head, Bytes body) {
    std::vector<uint8_t> message(sizeof(head) + body.size());
    SOCK_WIRE_HEAD_S written = head;
    written.length = static_cast<uint16_t>(message.size());
    Store(Buffer(message), 0, written);
    std::ranges::copy(body, message.begin() + sizeof(head));
    return message;
}

int32_t SOCK_ParseMsg(const YAX_MSG_S& message, SOCK_PARSED_MSG_S& parsed) {
    // Cleared first, so that a refused message leaves zeros and nothing of the one parsed before.
    parsed = {};
    if (!Holds<SOCK_WIRE_HEAD_S>(message.data)) return SOCK_PARSE_FAILED;
    const auto head = Load<SOCK_WIRE_HEAD_S>(message.data);
    // The length must match exactly: 30 bytes whose head says 28 are refused, as are 28 that say
    // 30.
    if (head.length != message.data.size()) return SOCK_PARSE_FAILED;
    parsed.type = head.type;
    parsed.socketId = head.socketId;
    parsed.pipeId = head.pipeId;
    parsed.handle = head.handle;
    parsed.returnCode = head.value;
    parsed.verifyCode = head.verifyCode;
    return 0;
}

// Turns the received head round: handle, socket, pipe, value and verify code go back as they came,
// with a new type and this board's component as the sender. A body is not returned. The answer
// goes to whoever sent the message, so no user data is needed.
ZOK_RESULT SOCK_ResponseMsg(const YAX_MSG_S& message) {
    if (!Holds<SOCK_WIRE_HEAD_S>(message.data)) return ZOK_ERR;
    SOCK_WIRE_HEAD_S head = Load<SOCK_WIRE_HEAD_S>(message.data);
    head.type = SOCK_REQ_QUERY_ANSWER;
    zok::Board& board = zok::Board::Current();
    head.appComponentId = board.componentId;
    const std::vector<uint8_t> answer = SOCK_BuildMsg(head);
    return board.transport.Send(board.componentId, message.senderId, SOCK_KEY_CONTROL, answer) ? ZOK_OK : ZOK_ERR;
}

// On failure `pid` is 0, which Request refuses as a socket service. The handle is only tested for
// null, and the unnamed arguments have no effect on the choice.
ZOK_RESULT SOCK_GetPIDByAppSvcType(ZOK_MEM_HANDLE memory, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t& pid) {
    pid = 0;
    if (!memory) return ZOK_ERR;
    pid = zok::Service<zok::SocketHost>().servicePid;
    return ZOK_OK;
}

ZOK_RESULT SOCK_AppRegisterWithTlv(const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode, Bytes tlvs,
                                   uint32_t tlvLength, uint32_t, uint32_t, uint32_t, uint32_t) {
    // `tlvs` may be larger than what is filled: of 100 bytes with `tlvLength` 60, 60 are sent. The
    // test must come first, as first() may not go beyond the end.
    if (tlvLength > tlvs.size()) return ZOK_ERR;
    return Request(SOCK_REQ_REGISTER, user, {.verifyCode = verifyCode}, tlvs.first(tlvLength));
}

ZOK_RESULT SOCK_CreateSocketEx2(uint32_t handle, uint32_t socketType, Bytes parameters,
                                const SOCK_OPT_VECTOR_S& options, const SOCK_APP_USER_DATA_S& user,
                                uint32_t verifyCode) {
    // There is no socket id yet, so the field is all ones; `handle` and the verify code identify
    // the request. 268 bytes of parameters and 12 of options make a message of 308.
    return Request(SOCK_REQ_CREATE, user,
                   {.handle = handle, .socketId = 0xFFFFFFFF, .value = socketType, .verifyCode = verifyCode},
                   parameters, Of(options));
}

ZOK_RESULT SOCK_CloseSocket2_fl(uint32_t handle, const SOCK_ID_PAIR_S& socket, const SOCK_APP_USER_DATA_S& user,
                                uint32_t verifyCode, ZOK_MEM_HANDLE memory, const char*, uint32_t) {
    // The handle is not used beyond this test, and the caller's name and line are not sent.
    if (!memory) return ZOK_ERR;
    return Request(SOCK_REQ_CLOSE, user,
                   {.handle = handle, .socketId = socket.socketId, .pipeId = socket.pipeId, .verifyCode = verifyCode});
}

ZOK_RESULT SOCK_AttachSocket2(const SOCK_ID_PAIR_S& socket, uint32_t handle, uint32_t attach,
                              const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode) {
    return Request(SOCK_REQ_ATTACH, user,
                   {.handle = handle,
                    .socketId = socket.socketId,
                    .pipeId = socket.pipeId,
                    .value = attach,
                    .verifyCode = verifyCode});
}

ZOK_RESULT SOCK_SetOption2(const SOCK_ID_PAIR_S& socket, const SOCK_OPT_VECTOR_S& options,
                           const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode) {
    // Unlike a create, which may go without options, this request has nothing to say without them.
    if (!options.data || options.length == 0) return ZOK_ERR;
    return Request(SOCK_REQ_SET_OPTION, user,
                   {.socketId = socket.socketId, .pipeId = socket.pipeId, .verifyCode = verifyCode}, Of(options));
}

ZOK_RESULT SOCK_SyncEventNotify2(const SOCK_ID_PAIR_S& socket, uint32_t event, const SOCK_APP_USER_DATA_S& user,
                                 uint32_t verifyCode) {
    // The event is passed on unchecked in `value`, and the message is the bare head of 28 bytes.
    return Request(SOCK_REQ_SYNC_EVENT, user,
                   {.socketId = socket.socketId, .pipeId = socket.pipeId, .value = event, .verifyCode = verifyCode});
}
