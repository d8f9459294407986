// A board has one CPU region, the default one.
#include "zok/cpu_load.h"

#include "host/board.h"
#include "host/cpu_load.h"

using zok::CpuLoad;

ZOK_RESULT DRU_SubscribeCpuReliOvLoad(uint32_t, uint32_t region) {
    if (region != DRU_CPU_REGION_DEFAULT) return ZOK_ERR;
    zok::Service<CpuLoad>().subscribed = true;
    return ZOK_OK;
}

ZOK_RESULT DRU_SetThreshold(uint32_t, uint32_t percent, uint32_t region) {
    if (region != DRU_CPU_REGION_DEFAULT) return ZOK_ERR;
    zok::Service<CpuLoad>().threshold = percent;
    return ZOK_OK;
}

int32_t DRU_JudgeInThreshold(uint32_t, uint32_t region) {
    const CpuLoad& load = zok::Service<CpuLoad>();
    return region == DRU_CPU_REGION_DEFAULT && load.threshold && load.percent > *load.threshold;
}

ZOK_RESULT DRU_CpuReliOverLoadLevel(uint32_t, uint8_t& level) {
    const CpuLoad& load = zok::Service<CpuLoad>();
    if (!load.subscribed) return ZOK_ERR;
    level = load.overloadLevel;
    return ZOK_OK;
}

ZOK_RESULT DRU_OverLoadAck(const YAX_MSG_S& message) {
    const YaxMessage ack = ZOK_MsgAlloc_F(sizeof(DRU_OVERLOAD_MSG_S));
    auto notice = Load<DRU_OVERLOAD_MSG_S>(message.data);
    notice.header = {sizeof(notice), ZOK_MSG_FLAG_ACK, MSG_HA_OVERLOAD};
    if (!Store(ack.Data(), 0, notice)) return ZOK_ERR;
    return ZOK_SEND_MSG(message.senderId, DRU_MSG_PRIORITY, DRU_MSG_KEY, ack, sizeof(notice));
}

ZOK_RESULT DRU_OverLoadGetType(const YAX_MSG_S& message, uint32_t& type, uint32_t& state) {
    if (!Holds<DRU_OVERLOAD_MSG_S>(message.data)) return ZOK_ERR;
    const auto notice = Load<DRU_OVERLOAD_MSG_S>(message.data);
    type = notice.type;
    state = notice.state;
    return ZOK_OK;
}
