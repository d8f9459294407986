// What is queued on the channel to the socket service. Each entry names its socket or its white-list key
// only; the platform call is made from it when the channel sends it.
#pragma once

#include <cstddef>

#include "tnq/channel.h"
#include "tnq/context.h"

enum class TNQ_SOCK_MSG_KIND_E : uint32_t {
    None = 0,
    Create = 1,
    Close = 2,
    Attach = 3,
    Detach = 4,
    SetOption = 5,
    Register = 6,
    BatchStart = 7,
    BatchEnd = 8,
    SwitchEnd = 9,
};

// Kinds 1 to 4 name a socket; the others carry only their kind.
struct TNQ_SEND_SOCK_ENTRY_S {
    TNQ_SOCK_MSG_KIND_E kind;
    uint32_t handle;
    uint32_t socketId;
    uint32_t pipeId;
    uint32_t verifyCode;  // 0 in a request; in an entry built from an answer, the answer's
};

enum class InetSessionAction : uint32_t { Add = 0, Delete = 1 };

// Option flags: the inet session itself, and the rate limits of the configured CAR.
inline constexpr uint32_t TNQ_SOCK_OPT_INET_SESSION = 1;
inline constexpr uint32_t TNQ_SOCK_OPT_SESSION_CAR = 2;

// The channel reads an option entry as the request entry that it begins like.
struct TNQ_INET_SESSION_OPT_ENTRY_S {
    TNQ_SOCK_MSG_KIND_E kind;  // SetOption
    uint32_t reserved;
    uint32_t socketId;
    uint32_t pipeId;
    uint32_t sequence;  // the verify code; entries of this kind are told apart by it alone
    uint32_t optionFlags;
    TNQ_SELFPING_WL_KEY_S key;
    InetSessionAction action;
};
static_assert(offsetof(TNQ_INET_SESSION_OPT_ENTRY_S, socketId) == offsetof(TNQ_SEND_SOCK_ENTRY_S, socketId));
static_assert(offsetof(TNQ_INET_SESSION_OPT_ENTRY_S, pipeId) == offsetof(TNQ_SEND_SOCK_ENTRY_S, pipeId));
static_assert(offsetof(TNQ_INET_SESSION_OPT_ENTRY_S, sequence) == offsetof(TNQ_SEND_SOCK_ENTRY_S, verifyCode));
