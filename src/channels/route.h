// The channels to the IPv4 and IPv6 route managers, and the route subscriptions that they serve.
#pragma once

#include "tnq/context.h"
#include "tnq/srh.h"

Result TNQ_ProcRecvRmiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm4ApplyServTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm6ApplyServTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_RMI_OPER_APPLY_SERVICE = 0x000C0000;

Result TNQ_CreateMmgrRm4Instance(TNQ_LOCAL_S& ctx);
Result TNQ_CreateMmgrRm6Instance(TNQ_LOCAL_S& ctx);
Result TNQ_SendCtrlMsgToRM4(uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendCtrlMsgToRM6(uint32_t oper, TNQ_LOCAL_S& ctx);

struct TNQ_RM4_ROUTE_REQ_S {
    Ipv4Addr destination;
    uint8_t maskLength;
    uint8_t directOnly;  // 1: asks for the destination's direct route
    uint32_t transNum;   // of the update that a response answers
};

struct TNQ_RM6_ROUTE_REQ_S {
    Ipv6Addr destination;  // the SID
    uint8_t maskLength;
    uint32_t transNum;
};

inline constexpr uint32_t TNQ_RMI_OPER_SUBSCRIBE = 0x000E0020;
inline constexpr uint32_t TNQ_RMI_OPER_UNSUBSCRIBE = 0x000F0020;
inline constexpr uint32_t TNQ_RMI_OPER_UPDATE_ANSWER = 0x80130020;
inline constexpr Result TNQ_RMI_REFUSED = 1;

// 0 when queued, TNQ_RMI_REFUSED when not.
Result TNQ_SendSubscribeRouteMsgToRm4(const TNQ_RM4_ROUTE_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendSubscribeRouteMsgToRm6(const TNQ_RM6_ROUTE_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);

// 0 when the channel takes the answer as that of an outstanding request, 1 when it does not or there is no
// entry, -1 without a channel. The probe is copied.
Result TNQ_VerifyRm4MsgTransactionNum(const void* probe, size_t size, uint32_t transNum, uint32_t oper,
                                      TNQ_LOCAL_S& ctx);
Result TNQ_VerifyRm6MsgTransactionNum(const void* probe, size_t size, uint32_t transNum, uint32_t oper,
                                      TNQ_LOCAL_S& ctx);

// ---- Route subscriptions ----

// What RM4 reported of a destination.
struct TNQ_RM4_ROUTE_INFO_S {
    Ipv4Addr destination;
    uint8_t maskLength;
    uint8_t ProtocolID;
    uint32_t outIfIndex;
    uint32_t cost;
};

// Who follows a static LSP's next hop: one direction of a bidirectional static LSP, or a static CR-LSP.
enum class RouteUserType : uint16_t { BiSlspDirection = 0x13, StaticCrLsp = 0x91 };

struct TNQ_SLSPM_ROUTE_USER_KEY_S {
    RouteUserType type;
    uint32_t lspNameId;
    uint32_t direction;  // of a direction: 1 forward, 2 backward
};

Result TNQ_ProcRm4SubscribeRoute(const TNQ_SLSPM_ROUTE_USER_KEY_S& user, const Ipv4Addr& nextHop, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm4UnsubscribeRoute(const TNQ_SLSPM_ROUTE_USER_KEY_S& user, const Ipv4Addr& nextHop, TNQ_LOCAL_S& ctx);
void TNQ_DestroyRouteSubsTree(TNQ_LOCAL_S& ctx);
Result TNQ_ProcFreeDroppedRouteSubsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// Frees every static-LSP route subscription at once, those dropped before too; for the component's end.
void TNQ_FreeAllRouteSubs(TNQ_LOCAL_S& ctx);
void TNQ_ProcRouteFromRm4(const TNQ_RM4_ROUTE_INFO_S& route, TNQ_LOCAL_S& ctx);
Result TNQ_CreateUpdateTnlCostJOB(const TNQ_RM4_ROUTE_INFO_S& route, TNQ_LOCAL_S& ctx);
Result TNQ_CreateSubscribeTnlCostJob(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx);

// The out-interface of the next hop's direct route, or all ones while none is known.
uint32_t TNQ_GetRouteSubsOutIfIndex(Ipv4Addr nextHop, const TNQ_LOCAL_S& ctx);

Result TNQ_ProcRm6SubscribeRoute(const TNQ_IPV6_LSP_KEY_S& lsp, const Ipv6Addr& sid, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRm6UnsubscribeRoute(const TNQ_IPV6_LSP_KEY_S& lsp, const Ipv6Addr& sid, TNQ_LOCAL_S& ctx);
void TNQ_ProcRouteFromRm6(const SidRoute& route, TNQ_LOCAL_S& ctx);
// For the standby that has just become master, before it serves the SIDs.
void TNQ_RelinkSrhSidsOfNewMaster(TNQ_LOCAL_S& ctx);
// For RM6's grant of service.
void TNQ_SubscribeUnsubscribedSrhSids(TNQ_LOCAL_S& ctx);
