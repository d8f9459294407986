// The channel to the TP OAM component.
#pragma once

#include "tnq/channel.h"
#include "tnq/context.h"

Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateGtpoamiMmgrInst(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_GTPOAM_DEL_EGRESS_OAM = 0x00030007;
inline constexpr uint32_t TNQ_GTPOAM_DEL_STATIC_EGRESS_OAM = 0x00030008;
inline constexpr uint32_t TNQ_GTPOAM_DEL_IPV6_EGRESS_OAM = 0x0003000D;
Result TNQ_SendGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S& key, uint32_t backwardStId, uint32_t oper, TNQ_LOCAL_S& ctx);

namespace gtpoami {
enum class EntryKind : uint32_t { Control = 1, Answer = 2 };
inline constexpr uint32_t kOperBatchEnd = MakeOper(8);
}  // namespace gtpoami

// `transNum` is that of the request, if this answers one.
Result TNQ_SendGtpoamHeaderMsg(uint32_t oper, gtpoami::EntryKind kind, uint32_t transNum, TNQ_LOCAL_S& ctx);
