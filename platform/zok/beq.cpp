// The component's end of the conversation with the HA agent. It keeps no state: the agent does.
#include "zok/beq.h"

#include <string_view>

#include "host/board.h"

namespace {

constexpr uint32_t kPriority = 16;
constexpr size_t kLongestFailureText = 512;

// A message counts for no more than both its header and its carrier say.
Bytes ContentOf(const YAX_MSG_S& message) {
    return Slice(message.data, 0, Load<ZOK_CTRL_HEADER_S>(message.data).usMsgLen);
}

ZOK_RESULT ReadWord(const YAX_MSG_S& message, size_t offset, uint32_t& value) {
    const Bytes content = ContentOf(message);
    if (!Holds<be32>(content, offset)) return ZOK_ERR;
    value = Load<be32>(content, offset);
    return ZOK_OK;
}

template <WireLayout Layout>
ZOK_RESULT Send(BEQ_MSG_TYPE_E type, uint8_t flags, Layout fixed, Bytes tail = {}) {
    const size_t length = sizeof(fixed) + tail.size();
    const YaxMessage message = length <= UINT16_MAX ? ZOK_MsgAlloc_F(length) : YaxMessage();
    if (!message) return ZOK_ERR;
    fixed.header = {.usMsgLen = static_cast<uint16_t>(length), .ucFlags = flags, .ucMsgType = type};
    Store(message.Data(), 0, fixed);
    std::ranges::copy(tail, message.Data().begin() + sizeof(fixed));
    return ZOK_SEND_MSG(BEQ_AGENT_ID, kPriority, BEQ_MSG_KEY, message, length);
}

ZOK_RESULT Answer(BEQ_MSG_TYPE_E type, uint32_t componentId, uint32_t result) {
    return Send(type, ZOK_MSG_FLAG_ACK, BEQ_RESULT_MSG_S{.componentId = componentId, .result = result});
}

ZOK_RESULT Acknowledge(BEQ_MSG_TYPE_E type) { return Answer(type, zok::Board::Current().componentId, 0); }

ZOK_RESULT SendStatusRequest(BEQ_MSG_TYPE_E type, uint32_t componentId, std::span<const uint16_t> kinds, uint32_t pid) {
    for (const uint16_t kind : kinds) {
        const BEQ_SUBSCRIBE_MSG_S request{.componentId = componentId, .targetPid = pid, .statusKind = kind};
        if (Send(type, 0, request) != ZOK_OK) return ZOK_ERR;
    }
    return ZOK_OK;
}

ZOK_RESULT SendOverloadRequest(BEQ_MSG_TYPE_E type, uint32_t componentId, std::span<const BEQ_OVLOAD_SUBS_S> records) {
    const BEQ_OVLOAD_MSG_S request{.componentId = componentId, .count = static_cast<uint32_t>(records.size())};
    return Send(type, 0, request, {reinterpret_cast<const uint8_t*>(records.data()), records.size_bytes()});
}

}  // namespace

ZOK_RESULT BEQ_GetHaRole(const YAX_MSG_S& message, uint16_t& role) {
    uint32_t word = 0;
    if (ReadWord(message, offsetof(BEQ_START_WORK_MSG_S, role), word) != ZOK_OK || word > UINT16_MAX) return ZOK_ERR;
    role = static_cast<uint16_t>(word);
    return ZOK_OK;
}

ZOK_RESULT BEQ_GetBackupCompCid(const YAX_MSG_S& message, uint32_t& componentId) {
    return ReadWord(message, offsetof(BEQ_NEW_BACKUP_MSG_S, backupCid), componentId);
}

ZOK_RESULT BEQ_GetNewBackupCause(const YAX_MSG_S& message, uint32_t& cause) {
    return ReadWord(message, offsetof(BEQ_NEW_BACKUP_MSG_S, cause), cause);
}

ZOK_RESULT BEQ_GetPartnerInfo(const YAX_MSG_S& message, BEQ_PARTNER_INFO_S& partner) {
    if (!Holds<BEQ_PARTNER_STATUS_MSG_S>(ContentOf(message))) return ZOK_ERR;
    const auto status = Load<BEQ_PARTNER_STATUS_MSG_S>(message.data);
    const bool gone = status.state == uint32_t{HA_PARTNER_STATE_UNAVAILABLE};
    partner = {.pid = status.pid, .state = gone ? HA_PARTNER_STATE_UNAVAILABLE : HA_PARTNER_STATE_AVAILABLE};
    return ZOK_OK;
}

BEQ_OVLOAD_HANDLE BEQ_CreateOvLoadSubsHandle(const YAX_MSG_S& message) {
    const Bytes records = Slice(ContentOf(message), sizeof(BEQ_OVLOAD_MSG_S));
    const uint32_t count = Load<BEQ_OVLOAD_MSG_S>(message.data).count;
    if (count > records.size() / sizeof(BEQ_OVLOAD_INFO_S)) return {};
    return {records.first(count * sizeof(BEQ_OVLOAD_INFO_S))};
}

uint32_t BEQ_GetOvLoadSubsCount(BEQ_OVLOAD_HANDLE handle) {
    return static_cast<uint32_t>(handle.records.size() / sizeof(BEQ_OVLOAD_INFO_S));
}

std::optional<BEQ_OVLOAD_INFO_S> BEQ_GetOvLoadSubsInfo(BEQ_OVLOAD_HANDLE handle, uint32_t index) {
    if (index >= BEQ_GetOvLoadSubsCount(handle)) return std::nullopt;
    return Load<BEQ_OVLOAD_INFO_S>(handle.records, index * sizeof(BEQ_OVLOAD_INFO_S));
}

void BEQ_DeleteOvLoadSubsHandle(BEQ_OVLOAD_HANDLE& handle) { handle = {}; }

ZOK_RESULT BEQ_SendNewBackupAck(const YAX_MSG_S&) { return Acknowledge(MSG_HA_NEW_BACKUP); }
ZOK_RESULT BEQ_SendBackupGoneAck(const YAX_MSG_S&) { return Acknowledge(MSG_HA_BACKUP_GONE); }

ZOK_RESULT BEQ_PartnerStatusAck(const YAX_MSG_S& message) {
    return Send(MSG_HA_PARTNER_STATUS, ZOK_MSG_FLAG_ACK, Load<BEQ_PARTNER_STATUS_MSG_S>(message.data));
}

ZOK_RESULT BEQ_SendStartWorkRsp(uint32_t componentId, uint32_t result) {
    return Answer(MSG_HA_START_WORK, componentId, result);
}

ZOK_RESULT BEQ_SendPromptPrimaryRsp(uint32_t componentId, uint32_t result) {
    return Answer(MSG_HA_PROMPT_PRIMARY, componentId, result);
}

ZOK_RESULT BEQ_SendStopPrimaryRsp(uint32_t componentId, uint32_t result) {
    return Answer(MSG_HA_STOP_PRIMARY, componentId, result);
}

ZOK_RESULT BEQ_SendStopWorkRsp(uint32_t componentId, uint32_t result) {
    return Answer(MSG_HA_STOP_WORK, componentId, result);
}

ZOK_RESULT BEQ_SendBackupReady(uint32_t componentId, uint32_t result) {
    return Send(MSG_HA_BACKUP_READY, 0, BEQ_RESULT_MSG_S{.componentId = componentId, .result = result});
}

ZOK_RESULT BEQ_Subscribe(uint32_t componentId, std::span<const uint16_t> statusKinds, uint32_t targetPid) {
    return SendStatusRequest(MSG_HA_SUBSCRIBE, componentId, statusKinds, targetPid);
}

ZOK_RESULT BEQ_UnSubscribe(uint32_t componentId, std::span<const uint16_t> statusKinds, uint32_t targetPid) {
    return SendStatusRequest(MSG_HA_UNSUBSCRIBE, componentId, statusKinds, targetPid);
}

ZOK_RESULT BEQ_SubscribeOvLoad(uint32_t componentId, std::span<const BEQ_OVLOAD_SUBS_S> subscriptions) {
    return SendOverloadRequest(MSG_HA_SUBSCRIBE_OVLOAD, componentId, subscriptions);
}

ZOK_RESULT BEQ_UnSubscribeOvLoad(uint32_t componentId, std::span<const BEQ_OVLOAD_SUBS_S> subscriptions) {
    return SendOverloadRequest(MSG_HA_UNSUBSCRIBE_OVLOAD, componentId, subscriptions);
}

ZOK_RESULT BEQ_ReportObjFailureWithLog(uint32_t componentId, uint32_t partnerCid, uint32_t kind, uint32_t detail,
                                       const char* text) {
    const auto shown = std::string_view(text ? text : "").substr(0, kLongestFailureText);
    const BEQ_FAILURE_MSG_S report{
        .componentId = componentId, .partnerCid = partnerCid, .kind = kind, .detail = detail};
    return Send(MSG_HA_OBJECT_FAILURE, 0, report, {reinterpret_cast<const uint8_t*>(shown.data()), shown.size()});
}
