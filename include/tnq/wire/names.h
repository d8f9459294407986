// The names of the component's message interfaces and of their message types, as their headers declare them,
// for whatever shows a message to a person. An interface goes by its name in `Interface`; a type by its
// enumerator, less the prefix that all the types of its interface share (MSG_TNQI_CONNECT_LSP_XC is Tnqi's
// CONNECT_LSP_XC).
//
// Two things differ from one interface to the next. Most messages begin with the platform's control header and
// carry their type in its fourth byte, but what comes on the pipe, decongestion and timer queues, and the pipe
// notices, carry it in their first. And the socket service numbers its reports apart from the requests it is
// sent, so there a type's name depends on who sent it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "tnq/wire.h"
#include "tnq/wire/arpi.h"
#include "tnq/wire/bfdi.h"
#include "tnq/wire/feii.h"
#include "tnq/wire/fesi.h"
#include "tnq/wire/gfdi.h"
#include "tnq/wire/gtpoami.h"
#include "tnq/wire/rmi.h"
#include "tnq/wire/tebwi.h"
#include "tnq/wire/tnlmi.h"
#include "tnq/wire/tnqhai.h"
#include "tnq/wire/tnqi.h"
#include "zok/beq.h"
#include "zok/cpu_load.h"
#include "zok/hozun.h"
#include "zok/ifm.h"
#include "zok/job.h"
#include "zok/kot.h"
#include "zok/pipe.h"
#include "zok/qob.h"
#include "zok/sock.h"
#include "zok/zoban.h"

struct WireTypeName {
    uint8_t type;
    std::string_view name;
};

enum class WireSender : uint8_t { Peer, Component };

struct WireInterfaceName {
    uint16_t key;          // the interface, for a message of the normal queue
    YAX_RECV_IID_E queue;  // for the others, which carry no key
    std::string_view name;
    size_t typeAt;                                      // the byte that holds the message type
    std::span<const WireTypeName> types;                // as a peer sends them, or as both sides do
    std::span<const WireTypeName> componentTypes = {};  // as the component sends them, where they differ

    // None for a type that the interface does not declare.
    constexpr std::optional<std::string_view> TypeName(uint8_t type, WireSender sender) const {
        const bool own = sender == WireSender::Component && !componentTypes.empty();
        for (const WireTypeName& each : own ? componentTypes : types) {
            if (each.type == type) return each.name;
        }
        return std::nullopt;
    }
};

// The stem `name` of the enumerator `prefix##name`, e.g. TNQ_WIRE_TYPE(bfdi::MSG_BFDI_TYPE_, ADD) is bfdi's
// MSG_BFDI_TYPE_ADD named ADD.
#define TNQ_WIRE_TYPE(prefix, name) \
    WireTypeName { prefix##name, #name }

namespace wire_names {

using enum bfdi::MsgType;
using enum gfdi::MsgType;
using enum gtpoami::MsgType;
using enum feii::FEII_MSG_TYPE_E;

// clang-format off
inline constexpr WireTypeName kHaControl[] = {
    TNQ_WIRE_TYPE(MSG_HA_, START_WORK),        TNQ_WIRE_TYPE(MSG_HA_, PROMPT_PRIMARY),
    TNQ_WIRE_TYPE(MSG_HA_, STOP_PRIMARY),      TNQ_WIRE_TYPE(MSG_HA_, NEW_BACKUP),
    TNQ_WIRE_TYPE(MSG_HA_, BACKUP_READY),      TNQ_WIRE_TYPE(MSG_HA_, BACKUP_GONE),
    TNQ_WIRE_TYPE(MSG_HA_, SUBSCRIBE),         TNQ_WIRE_TYPE(MSG_HA_, UNSUBSCRIBE),
    TNQ_WIRE_TYPE(MSG_HA_, PARTNER_STATUS),    TNQ_WIRE_TYPE(MSG_HA_, STOP_WORK),
    TNQ_WIRE_TYPE(MSG_HA_, SUBSCRIBE_OVLOAD),  TNQ_WIRE_TYPE(MSG_HA_, UNSUBSCRIBE_OVLOAD),
    TNQ_WIRE_TYPE(MSG_HA_, NOTIFYOVLOAD),      TNQ_WIRE_TYPE(MSG_HA_, OBJECT_FAILURE),
    TNQ_WIRE_TYPE(MSG_HA_, MEMRELI_NOTIFY_STATUS),
};

// The support service's two notices share no prefix but MSG_.
inline constexpr WireTypeName kSupport[] = {
    TNQ_WIRE_TYPE(MSG_, HA_OVERLOAD), TNQ_WIRE_TYPE(MSG_, DRU_CPU_OVERLOAD),
};

inline constexpr WireTypeName kBackupDb[] = {
    TNQ_WIRE_TYPE(MSG_KOT_, NOTIFY_DBSTATUS), TNQ_WIRE_TYPE(MSG_KOT_, NOTIFY_TABLE_OPER),
    TNQ_WIRE_TYPE(MSG_KOT_, NOTIFY_QUERY),    TNQ_WIRE_TYPE(MSG_KOT_, NOTIFY_SMOOTH),
};

// The job library's messages name the library in their type, both its triggers and the operator's retuning of
// a job type, which comes over the configuration interface.
#define TNQ_JOB_LIBRARIES TNQ_WIRE_TYPE(ZOK_, JOB_MSG_COMPONENT), TNQ_WIRE_TYPE(ZOK_, JOB_MSG_MMGR)

inline constexpr WireTypeName kConfig[] = {
    TNQ_WIRE_TYPE(ENUM_MSG_APPCFGI_, CFG_UPDATE_REQ), TNQ_WIRE_TYPE(ENUM_MSG_APPCFGI_, INNERCFG_RSP),
    TNQ_WIRE_TYPE(ENUM_MSG_APPCFGI_, ACTION_REQ),     TNQ_WIRE_TYPE(ENUM_MSG_APPCFGI_, QUERY_REQ),
    TNQ_JOB_LIBRARIES,
};

inline constexpr WireTypeName kJob[] = {TNQ_JOB_LIBRARIES};
#undef TNQ_JOB_LIBRARIES

inline constexpr WireTypeName kRmi[] = {
    TNQ_WIRE_TYPE(MSG_RMI_, APPLY_SERVICE), TNQ_WIRE_TYPE(MSG_RMI_, SUBSCRIBE),
    TNQ_WIRE_TYPE(MSG_RMI_, UNSUBSCRIBE),   TNQ_WIRE_TYPE(MSG_RMI_, UPDATE),
};

inline constexpr WireTypeName kTnlmi[] = {
    TNQ_WIRE_TYPE(MSG_TNLMI_, ADD_PRODUCER),             TNQ_WIRE_TYPE(MSG_TNLMI_, DELETE_PRODUCER),
    TNQ_WIRE_TYPE(MSG_TNLMI_, COLLECT_PRODUCER),         TNQ_WIRE_TYPE(MSG_TNLMI_, BATCH_ADD_PRODUCER_BEGIN),
    TNQ_WIRE_TYPE(MSG_TNLMI_, BATCH_ADD_PRODUCER),       TNQ_WIRE_TYPE(MSG_TNLMI_, BATCH_ADD_PRODUCER_END),
    TNQ_WIRE_TYPE(MSG_TNLMI_, UPDATE),                   TNQ_WIRE_TYPE(MSG_TNLMI_, SMOOTH_REQUEST),
    TNQ_WIRE_TYPE(MSG_TNLMI_, BATCH_UPDATE_BEGIN),       TNQ_WIRE_TYPE(MSG_TNLMI_, BATCH_UPDATE),
    TNQ_WIRE_TYPE(MSG_TNLMI_, BATCH_UPDATE_END),         TNQ_WIRE_TYPE(MSG_TNLMI_, NOTIFY_EVENT),
    TNQ_WIRE_TYPE(MSG_TNLMI_, VERIFICATION_REQUEST),
};

inline constexpr WireTypeName kTnqi[] = {
    TNQ_WIRE_TYPE(MSG_TNQI_, HEADER),               TNQ_WIRE_TYPE(MSG_TNQI_, REGISTER),
    TNQ_WIRE_TYPE(MSG_TNQI_, RESERVE_LSP_XC),       TNQ_WIRE_TYPE(MSG_TNQI_, CONNECT_LSP_XC),
    TNQ_WIRE_TYPE(MSG_TNQI_, RELEASE_LSP_XC),       TNQ_WIRE_TYPE(MSG_TNQI_, FRR_LSP_XC),
    TNQ_WIRE_TYPE(MSG_TNQI_, PREEMPT_LSP_XC),       TNQ_WIRE_TYPE(MSG_TNQI_, ADD),
    TNQ_WIRE_TYPE(MSG_TNQI_, UPDATE),               TNQ_WIRE_TYPE(MSG_TNQI_, DELETE),
    TNQ_WIRE_TYPE(MSG_TNQI_, SMOOTH_REQUEST),       TNQ_WIRE_TYPE(MSG_TNQI_, VERIFICATION_REQUEST),
    TNQ_WIRE_TYPE(MSG_TNQI_, BATCH_UPDATE_BEGIN),   TNQ_WIRE_TYPE(MSG_TNQI_, BATCH_UPDATE_END),
    TNQ_WIRE_TYPE(MSG_TNQI_, BATCH_UPDATE),         TNQ_WIRE_TYPE(MSG_TNQI_, SUBSRIBE),
    TNQ_WIRE_TYPE(MSG_TNQI_, UNSUBSCRIBE),          TNQ_WIRE_TYPE(MSG_TNQI_, QUERY),
    TNQ_WIRE_TYPE(MSG_TNQI_, NOTIFY_EVENT),         TNQ_WIRE_TYPE(MSG_TNQI_, NULL),
    TNQ_WIRE_TYPE(MSG_TNQI_, OVER_LSP_XC),          TNQ_WIRE_TYPE(MSG_TNQI_, SLSP_REPORT),
};

inline constexpr WireTypeName kSocketReports[] = {
    TNQ_WIRE_TYPE(SOCK_MSG_, SOCKET_CREATED),   TNQ_WIRE_TYPE(SOCK_MSG_, CREATE_ACK),
    TNQ_WIRE_TYPE(SOCK_MSG_, SET_OPTION_ACK),   TNQ_WIRE_TYPE(SOCK_MSG_, SOCKET_CLOSED),
    TNQ_WIRE_TYPE(SOCK_MSG_, REGISTER_ACK),     TNQ_WIRE_TYPE(SOCK_MSG_, BATCH_END_ACK),
    TNQ_WIRE_TYPE(SOCK_MSG_, BATCH_START_ACK),  TNQ_WIRE_TYPE(SOCK_MSG_, SWITCH_END_ACK),
    TNQ_WIRE_TYPE(SOCK_MSG_, ATTACHED),         TNQ_WIRE_TYPE(SOCK_MSG_, DETACHED),
    TNQ_WIRE_TYPE(SOCK_MSG_, QUERY),
};

inline constexpr WireTypeName kSocketRequests[] = {
    TNQ_WIRE_TYPE(SOCK_REQ_, REGISTER),    TNQ_WIRE_TYPE(SOCK_REQ_, CREATE),
    TNQ_WIRE_TYPE(SOCK_REQ_, CLOSE),       TNQ_WIRE_TYPE(SOCK_REQ_, ATTACH),
    TNQ_WIRE_TYPE(SOCK_REQ_, SET_OPTION),  TNQ_WIRE_TYPE(SOCK_REQ_, SYNC_EVENT),
    TNQ_WIRE_TYPE(SOCK_REQ_, QUERY_ANSWER),
};

inline constexpr WireTypeName kIfm[] = {
    TNQ_WIRE_TYPE(IFM_MSG_, APPLY_SERVICE),  TNQ_WIRE_TYPE(IFM_MSG_, ADD_SERVICE),
    TNQ_WIRE_TYPE(IFM_MSG_, CHANGE_SERVICE), TNQ_WIRE_TYPE(IFM_MSG_, APPLY_SMOOTH),
    TNQ_WIRE_TYPE(IFM_MSG_, ADD_DATA),       TNQ_WIRE_TYPE(IFM_MSG_, SUBSCRIBE),
    TNQ_WIRE_TYPE(IFM_MSG_, UNSUBSCRIBE),    TNQ_WIRE_TYPE(IFM_MSG_, BATCH_UPDATE),
    TNQ_WIRE_TYPE(IFM_MSG_, KEEPALIVE),      TNQ_WIRE_TYPE(IFM_MSG_, REAL_UPDATE),
    TNQ_WIRE_TYPE(IFM_MSG_, QUERY),          TNQ_WIRE_TYPE(IFM_MSG_, REGISTER),
};

inline constexpr WireTypeName kZobani[] = {
    TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, APPLY_RESOURCE),       TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, RELEASE_RESOURCE),
    TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, WITHDRAW_RESOURCE),    TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, SMOOTH_REQUEST),
    TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, BATCH_UPDATE_BEGIN),   TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, BATCH_UPDATE),
    TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, BATCH_UPDATE_END),     TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, VERIFICATION_REQUEST),
    TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, NOTIFY_STATE),         TNQ_WIRE_TYPE(ENUM_MSG_ZOBANI_, NULL),
};

inline constexpr WireTypeName kGfdi[] = {
    TNQ_WIRE_TYPE(MSG_GFDI_TYPE_, REGISTER),    TNQ_WIRE_TYPE(MSG_GFDI_TYPE_, SUBSCRIBE),
    TNQ_WIRE_TYPE(MSG_GFDI_TYPE_, UNSUBSCRIBE), TNQ_WIRE_TYPE(MSG_GFDI_TYPE_, NOTIFY),
    TNQ_WIRE_TYPE(MSG_GFDI_TYPE_, INFO_COMPLETE),
};

inline constexpr WireTypeName kBfdi[] = {
    TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, COLLECT),              TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, ADD),
    TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, DELETE),               TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, NOTIFY),
    TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, SMOOTH_REQUEST),       TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, VERIFICATION_REQUEST),
    TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, BATCH_UPDATE_BEGIN),   TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, BATCH_UPDATE),
    TNQ_WIRE_TYPE(MSG_BFDI_TYPE_, BATCH_UPDATE_END),
};

inline constexpr WireTypeName kFesi[] = {
    TNQ_WIRE_TYPE(MSG_FESI_, SUBSCRIBE_TABLE_STATE),         TNQ_WIRE_TYPE(MSG_FESI_, SUBSCRIBE_TABLE),
    TNQ_WIRE_TYPE(MSG_FESI_, UNSUBSCRIBE_TABLE),             TNQ_WIRE_TYPE(MSG_FESI_, UPDATE_TABLE_STATE),
    TNQ_WIRE_TYPE(MSG_FESI_, BATCH_UPDATE_TABLE_STATE),      TNQ_WIRE_TYPE(MSG_FESI_, UPDATE_TABLE),
    TNQ_WIRE_TYPE(MSG_FESI_, BATCH_UPDATE_TABLE),            TNQ_WIRE_TYPE(MSG_FESI_, SMOOTH_TABLE_STATE_REQUEST),
    TNQ_WIRE_TYPE(MSG_FESI_, BATCH_UPDATE_TABLE_STATE_BEGIN), TNQ_WIRE_TYPE(MSG_FESI_, BATCH_UPDATE_TABLE_STATE_END),
    TNQ_WIRE_TYPE(MSG_FESI_, VERIFICATION_REQUEST),          TNQ_WIRE_TYPE(MSG_FESI_, SMOOTH_REQUEST),
    TNQ_WIRE_TYPE(MSG_FESI_, BATCH_UPDATE_BEGIN),            TNQ_WIRE_TYPE(MSG_FESI_, BATCH_UPDATE_END),
    TNQ_WIRE_TYPE(MSG_FESI_, NOTIFY_SEQUENCE_ERROR),         TNQ_WIRE_TYPE(MSG_FESI_, SERVICE_STATE_NOTIFY_ERROR),
    TNQ_WIRE_TYPE(MSG_FESI_, RES_OVERRUN_NOTIFY),            TNQ_WIRE_TYPE(MSG_FESI_, VERIFICATION_STOP_REQUEST),
    TNQ_WIRE_TYPE(MSG_FESI_, VERIFICATION_DATA_STOP),        TNQ_WIRE_TYPE(MSG_FESI_, TABLE_QUICK_DEL),
    TNQ_WIRE_TYPE(MSG_FESI_, QUICK_DEL_END),                 TNQ_WIRE_TYPE(MSG_FESI_, BLACKOUT_PERIOD),
};

inline constexpr WireTypeName kTebwi[] = {
    TNQ_WIRE_TYPE(MSG_TEBWI_, REGISTER),             TNQ_WIRE_TYPE(MSG_TEBWI_, RESERVE_BANDWIDTH),
    TNQ_WIRE_TYPE(MSG_TEBWI_, CHECK_BANDWIDTH),      TNQ_WIRE_TYPE(MSG_TEBWI_, RELEASE_BANDWIDTH),
    TNQ_WIRE_TYPE(MSG_TEBWI_, PREEMTP_LSP_IND),      TNQ_WIRE_TYPE(MSG_TEBWI_, BATCH_UPDATE_REQUEST),
    TNQ_WIRE_TYPE(MSG_TEBWI_, BATCH_UPDATE_BEGIN),   TNQ_WIRE_TYPE(MSG_TEBWI_, BATCH_UPDATE),
    TNQ_WIRE_TYPE(MSG_TEBWI_, BATCH_UPDATE_END),     TNQ_WIRE_TYPE(MSG_TEBWI_, NULL),
    TNQ_WIRE_TYPE(MSG_TEBWI_, NOTIFY_EVENT),         TNQ_WIRE_TYPE(MSG_TEBWI_, VERIFICATION_REQUEST),
    TNQ_WIRE_TYPE(MSG_TEBWI_, UPDATE_BANDWIDTH),
};

inline constexpr WireTypeName kArpi[] = {
    TNQ_WIRE_TYPE(MSG_ARPPI_, REGISTER),        TNQ_WIRE_TYPE(MSG_ARPPI_, UNNAMED),
    TNQ_WIRE_TYPE(MSG_ARPPI_, PUSH_DATA_BEGIN), TNQ_WIRE_TYPE(MSG_ARPPI_, PUSH_DATA_END),
    TNQ_WIRE_TYPE(MSG_ARPPI_, PUSH_DATA),       TNQ_WIRE_TYPE(MSG_ARPPI_, REAL_PUSH_DATA),
    TNQ_WIRE_TYPE(MSG_ARPPI_, PUSH_DATA_ERROR),
};

inline constexpr WireTypeName kFeii[] = {
    TNQ_WIRE_TYPE(MSG_FEII_, IGNORED),          TNQ_WIRE_TYPE(MSG_FEII_, SMOOTH_REQUEST),
    TNQ_WIRE_TYPE(MSG_FEII_, SMOOTH_BEGIN),     TNQ_WIRE_TYPE(MSG_FEII_, SMOOTH_END),
    TNQ_WIRE_TYPE(MSG_FEII_, NOTIFY_ERROR),     TNQ_WIRE_TYPE(MSG_FEII_, FWD_REPORT_INFO),
    TNQ_WIRE_TYPE(MSG_FEII_, BATCH_UPDATE),     TNQ_WIRE_TYPE(MSG_FEII_, VERIFY_REQUEST),
};

inline constexpr WireTypeName kTnqhai[] = {
    TNQ_WIRE_TYPE(MSG_TNQHAI_, REAL_UPDATE),          TNQ_WIRE_TYPE(MSG_TNQHAI_, BATCH_UPDATE),
    TNQ_WIRE_TYPE(MSG_TNQHAI_, REAL_UPDATE_SYNC),     TNQ_WIRE_TYPE(MSG_TNQHAI_, BATCH_UPDATE_START),
    TNQ_WIRE_TYPE(MSG_TNQHAI_, BATCH_UPDATE_END),     TNQ_WIRE_TYPE(MSG_TNQHAI_, NULL),
    TNQ_WIRE_TYPE(MSG_TNQHAI_, NOTIFY_EVENT),         TNQ_WIRE_TYPE(MSG_TNQHAI_, VERIFICATION_REQUEST),
    TNQ_WIRE_TYPE(MSG_TNQHAI_, BATCH_PROC_START),     TNQ_WIRE_TYPE(MSG_TNQHAI_, BATCH_PROC_END),
};

inline constexpr WireTypeName kGtpoami[] = {
    TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, COLLECT),            TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, ADD),
    TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, DELETE),             TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, NOTIFY),
    TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, SMOOTH_REQUEST),     TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, BATCH_UPDATE_BEGIN),
    TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, BATCH_UPDATE),       TNQ_WIRE_TYPE(MSG_GTPOAMI_TYPE_, BATCH_UPDATE_END),
};

// What the timer library sends its owner, on the timer queue or under its own key.
inline constexpr WireTypeName kTimer[] = {TNQ_WIRE_TYPE(HOZUN_MSG_, EXPIRY)};

// The socket service's pipe requests and its answers to the component's, on the pipe queue.
inline constexpr WireTypeName kPipe[] = {
    TNQ_WIRE_TYPE(ZOK_PIPE_, OPEN_REQUEST),   TNQ_WIRE_TYPE(ZOK_PIPE_, CLOSE_REQUEST),
    TNQ_WIRE_TYPE(ZOK_PIPE_, OPEN_RESPONSE),  TNQ_WIRE_TYPE(ZOK_PIPE_, CLOSE_RESPONSE),
    TNQ_WIRE_TYPE(ZOK_PIPE_, DECONGESTION),   TNQ_WIRE_TYPE(ZOK_PIPE_, ACCEPT_RESPONSE),
};

// What the platform tells the peer of a pipe that the component opens, closes or sends on.
inline constexpr WireTypeName kPipeNotice[] = {
    TNQ_WIRE_TYPE(ZOK_PIPE_NOTICE_, OPEN), TNQ_WIRE_TYPE(ZOK_PIPE_NOTICE_, CLOSE),
    TNQ_WIRE_TYPE(ZOK_PIPE_NOTICE_, DATA),
};

inline constexpr WireTypeName kDecongestion[] = {TNQ_WIRE_TYPE(YAX_MSG_, FLOW_RELEASE)};
// clang-format on

inline constexpr size_t kControlType = offsetof(ZOK_CTRL_HEADER_S, ucMsgType);
inline constexpr size_t kFirstByte = 0;

#define TNQ_WIRE_INTERFACE(name, ...) \
    WireInterfaceName { Raw(Interface::name), YAX_IID_NORMAL, #name, kControlType, __VA_ARGS__ }

inline constexpr WireInterfaceName kInterfaces[] = {
    TNQ_WIRE_INTERFACE(HaControl, kHaControl),
    TNQ_WIRE_INTERFACE(Support, kSupport),
    TNQ_WIRE_INTERFACE(BackupDb, kBackupDb),
    TNQ_WIRE_INTERFACE(Config, kConfig),
    TNQ_WIRE_INTERFACE(Rmi, kRmi),
    TNQ_WIRE_INTERFACE(Tnlmi, kTnlmi),
    TNQ_WIRE_INTERFACE(Tnqi, kTnqi),
    TNQ_WIRE_INTERFACE(Socket, kSocketReports, kSocketRequests),
    TNQ_WIRE_INTERFACE(Ifm, kIfm),
    TNQ_WIRE_INTERFACE(Zobani, kZobani),
    TNQ_WIRE_INTERFACE(Gfdi, kGfdi),
    TNQ_WIRE_INTERFACE(Bfdi, kBfdi),
    TNQ_WIRE_INTERFACE(Fesi, kFesi),
    TNQ_WIRE_INTERFACE(Tebwi, kTebwi),
    TNQ_WIRE_INTERFACE(Arpi, kArpi),
    TNQ_WIRE_INTERFACE(Feii, kFeii),
    TNQ_WIRE_INTERFACE(Tnqhai, kTnqhai),
    TNQ_WIRE_INTERFACE(SocketData, kSocketReports, kSocketRequests),
    TNQ_WIRE_INTERFACE(Job, kJob),
    {Raw(Interface::TimerLibrary), YAX_IID_NORMAL, "TimerLibrary", kFirstByte, kTimer},
    TNQ_WIRE_INTERFACE(Gtpoami, kGtpoami),
    {ZOK_PIPE_NOTICE_KEY, YAX_IID_NORMAL, "PipeNotice", kFirstByte, kPipeNotice},
    {0, YAX_IID_PIPE, "Pipe", kFirstByte, kPipe},
    {0, YAX_IID_DECONGEST, "Decongestion", kFirstByte, kDecongestion},
    {0, YAX_IID_TIMER, "Timer", kFirstByte, kTimer},
};

#undef TNQ_WIRE_INTERFACE

constexpr bool NamesEachTypeOnce(std::span<const WireTypeName> types) {
    for (size_t at = 0; at < types.size(); ++at) {
        for (size_t later = at + 1; later < types.size(); ++later) {
            if (types[at].type == types[later].type) return false;
        }
    }
    return true;
}

constexpr bool NamesEachTypeOnce() {
    for (const WireInterfaceName& each : kInterfaces) {
        if (!NamesEachTypeOnce(each.types) || !NamesEachTypeOnce(each.componentTypes)) return false;
    }
    return true;
}
static_assert(NamesEachTypeOnce());

}  // namespace wire_names

// None for a key that names no interface here.
constexpr const WireInterfaceName* TNQ_FindWireInterface(uint16_t key, YAX_RECV_IID_E queue) {
    for (const WireInterfaceName& each : wire_names::kInterfaces) {
        if (each.queue == queue && (queue != YAX_IID_NORMAL || each.key == key)) return &each;
    }
    return nullptr;
}
