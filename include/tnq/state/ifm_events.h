// What the interface manager reports reaches the parts that care through callbacks, one list of them a
// kind of event. A run walks the live list, so no callback may register or unregister during one.
#pragma once

#include <array>

#include "tnq/result.h"
#include "zok/list.h"

struct TNQ_LOCAL_S;

enum class IfmNotice : uint32_t {
    Registered = 0,    // the interface manager has acknowledged the registration
    ManagerDown = 1,   // it became unavailable
    Crc = 2,           // an interface's CRC-error data changed
    State = 3,         // an interface's state was reported
    Mtu = 4,           // its MTU changed
    Address = 5,       // the IPv4 address of an up interface changed
    TeLinkDelete = 6,  // its TE link is being deleted
    GroupId = 7,       // its interface group changed
};
inline constexpr size_t TNQ_IFM_NOTICE_COUNT = 8;

using IfmCallback = Result (*)(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);

struct TNQ_IFM_CALLBACK_INFO_S {
    ListLink link;
    IfmCallback callback;
};

struct IfmEventState {
    std::array<List<&TNQ_IFM_CALLBACK_INFO_S::link>, TNQ_IFM_NOTICE_COUNT> callbacks;  // the latest first
    bool running;  // refuses registrations while a run walks a list
};
