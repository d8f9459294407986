// The channel to the TP OAM component.
#pragma once

#include "tnq/channel.h"
#include "tnq/context.h"
#include "tnq/wire/gtpoami.h"

Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateGtpoamiMmgrInst(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_GTPOAM_ADD_EGRESS_OAM = 0x00020007;
inline constexpr uint32_t TNQ_GTPOAM_ADD_STATIC_EGRESS_OAM = 0x00020008;
inline constexpr uint32_t TNQ_GTPOAM_ADD_IPV6_EGRESS_OAM = 0x0002000D;
inline constexpr uint32_t TNQ_GTPOAM_DEL_EGRESS_OAM = 0x00030007;
inline constexpr uint32_t TNQ_GTPOAM_DEL_STATIC_EGRESS_OAM = 0x00030008;
inline constexpr uint32_t TNQ_GTPOAM_DEL_IPV6_EGRESS_OAM = 0x0003000D;
Result TNQ_SendGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S& key, uint32_t backwardStId, uint32_t oper, TNQ_LOCAL_S& ctx);

namespace gtpoami {
enum class EntryKind : uint32_t { Control = 1, Answer = 2, Batch = 3, Session = 4, EgressOam = 5 };
inline constexpr uint32_t kOperCollectAnswer = 0x80010000;
inline constexpr uint32_t kOperAddSession = 0x00020000;  // plus the TLV type, 4 or 6
inline constexpr uint32_t kOperDelSession = 0x00030000;
inline constexpr uint32_t kOperSmoothAnswer = 0x80050000;
inline constexpr uint32_t kOperBatchBegin = MakeOper(6);
inline constexpr uint32_t kOperBatch = MakeOper(7);
inline constexpr uint32_t kOperBatchEnd = MakeOper(8);
}  // namespace gtpoami

// A tunnel's session is TLV 6 when the tunnel has an OAM service type, of whatever kind, and TLV 4 when it has none.
// Every sender names it so, the batch after a restart too, lest GTPOAM see one session change its kind.
inline constexpr uint16_t TNQ_GetGtpoamTnlSessionTlvType(uint8_t serviceType) {
    return serviceType != 0 ? gtpoami::TLV_GTPOAMI_TYPE_OAM_TUNNEL : gtpoami::TLV_GTPOAMI_TYPE_TUNNEL;
}
inline constexpr uint32_t TNQ_GetGtpoamTnlSessionOper(bool add, uint8_t serviceType) {
    return (add ? gtpoami::kOperAddSession : gtpoami::kOperDelSession) | TNQ_GetGtpoamTnlSessionTlvType(serviceType);
}

// `transNum` is that of the request, if this answers one.
Result TNQ_SendGtpoamHeaderMsg(uint32_t oper, gtpoami::EntryKind kind, uint32_t transNum, TNQ_LOCAL_S& ctx);
// A tunnel's session: `oper` is kOperAddSession or kOperDelSession plus the TLV type.
Result TNQ_SendGtpoamSessionMsg(uint32_t stId, uint32_t slspNameId, uint32_t oper, TNQ_LOCAL_S& ctx);
// Queues the batch that carries every registered tunnel and every egress OAM.
Result TNQ_SmoothDataWithGtpoam(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
// Whether an answer matches what is outstanding: TNQ_OK, or TNQ_ERR.
Result TNQ_VerifyGtpoamiTnlSessionMsg(uint32_t stId, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx);
// The result code of a batch begin or end answer: TNQ_OK, or TNQ_ERR for a message of the wrong length.
Result TNQ_DecMsgGtpoamSmoothAck(Bytes message, uint32_t& code, TNQ_LOCAL_S& ctx);
