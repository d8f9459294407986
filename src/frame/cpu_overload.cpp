// The support service's notices of overload. The CPU's level throttles the slow jobs and holds back verification.
#include "frame/ha_control.h"
#include "tnq/log.h"
#include "zok/cpu_load.h"

namespace {

constexpr Result kNoticeFailed = 1;

// The acknowledgement is the notice itself.
bool SendBack(Bytes notice, uint32_t sender) {
    const YaxMessage answer = ZOK_MsgAlloc_F(notice.size());
    if (!answer) return false;
    TlvWriter(answer.Data()).AddBytes(notice);
    auto header = Load<ZOK_CTRL_HEADER_S>(notice);
    header.usMsgLen = static_cast<uint16_t>(notice.size());
    header.ucFlags |= ZOK_MSG_FLAG_ACK;
    Store(answer.Data(), 0, header);
    return ZOK_SEND_MSG(sender, DRU_MSG_PRIORITY, DRU_MSG_KEY, answer, notice.size()) == ZOK_OK;
}

// Whether the TLVs fill the notice exactly, and the notice is as long as it says.
bool CheckLengths(Bytes notice, uint32_t statedLength) {
    TlvReader tlvs(notice, sizeof(DRU_CPU_OVERLOAD_MSG_S));
    while (tlvs.Next()) continue;
    if (tlvs.AtEnd() && notice.size() == statedLength) return true;

    const auto offset = static_cast<uint32_t>(tlvs.Offset());
    if (Holds<TlvHeader>(tlvs.Rest())) {
        TNQ_REPORT_FAULT("Check length failed: %u %u %u.", offset, Raw(Load<TlvHeader>(tlvs.Rest()).usTlvLen),
                         statedLength);
    } else {
        TNQ_REPORT_FAULT("Check length failed: %u %u.", offset, statedLength);
    }
    return false;
}

}  // namespace

Result TNQ_ProcOverLoadMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (DRU_OverLoadAck(message) != ZOK_OK) return TNQ_ERR_FAILED;
    if (TNQ_IsStandby(ctx)) return TNQ_OK;

    uint32_t type = 0;
    uint32_t state = 0;
    if (DRU_OverLoadGetType(message, type, state) != ZOK_OK || type != DRU_OVERLOAD_COMPONENT) return TNQ_ERR_FAILED;
    ctx.work.OverLoadState = static_cast<uint8_t>(state);
    return TNQ_OK;
}

Result TNQ_HA_RecvCpuOverLoadMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const uint16_t statedLength = Load<ZOK_CTRL_HEADER_S>(message.data).usMsgLen;
    const Bytes notice = Slice(message.data, 0, std::max<size_t>(statedLength, sizeof(ZOK_CTRL_HEADER_S)));
    if (!SendBack(notice, YAX_MsgSendCidGet(message))) return kNoticeFailed;
    if (!ctx.config.ucCpuOverloadEnable || statedLength <= sizeof(DRU_CPU_OVERLOAD_MSG_S)) return TNQ_OK;
    if (!CheckLengths(notice, statedLength)) return kNoticeFailed;

    TlvReader tlvs(notice, sizeof(DRU_CPU_OVERLOAD_MSG_S));
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != DRU_TLV_CPU_LEVEL || !tlv->Holds<DRU_CPU_LEVEL_S>()) continue;
        const auto cpu = tlv->As<DRU_CPU_LEVEL_S>();
        if (cpu.componentId == ctx.self.TnqCid) TNQ_HA_SetCpuOverLoad(cpu.level, ctx);
    }
    return TNQ_OK;
}

void TNQ_HA_SetCpuOverLoad(uint8_t level, TNQ_LOCAL_S& ctx) {
    if (level > DRU_CPU_LEVEL_MAX) return;
    ctx.work.CPUOverload = level;
    ZOK_JOB_SetCpuOverloadState(ctx.jobs.lib, level);
}

void TNQ_HA_SetCpuOverLoadStart(TNQ_LOCAL_S& ctx) {
    if (!ctx.config.ucCpuOverloadEnable) return;
    uint8_t level = DRU_CPU_LEVEL_MAX;  // the worst, if the service does not say
    DRU_CpuReliOverLoadLevel(ctx.self.TnqCid, level);
    TNQ_HA_SetCpuOverLoad(level, ctx);
}
