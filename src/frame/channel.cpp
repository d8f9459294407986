// What all channels share beyond the manager itself.
#include "tnq/channel.h"

#include "zok/dru.h"

QWIXT_INSTANCE_PARA_S TNQ_ChannelParameters(const ChannelSettings& settings, const QWIXT_CALLBACKS_S& callbacks,
                                            const TNQ_LOCAL_S& ctx) {
    const auto end = std::ranges::find(settings.spaces, 0, &QWIXT_SEQ_SPACE_S::flags);
    return {
        .ownId = settings.ownId.value_or(ctx.self.TnqPid),
        .peerId = settings.peerId,
        .priority = settings.priority,
        .timerInstance = ctx.timers.instance,
        .resend = settings.resend,
        .keepalive = settings.keepalive,
        .peerSilence = settings.peerSilence,
        .interface = Raw(settings.interface),
        .bufferSize = settings.bufferSize,
        .callbacks = callbacks,
        .spaceCount = static_cast<uint32_t>(end - settings.spaces.begin()),
        .spaces = settings.spaces,
    };
}

Result TNQ_IfItFitted(Result result, const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (result != TNQ_OK || !out.Overflowed()) return result;
    TNQ_ERROR(ctx, "The buffer is not enough");
    return TNQ_ERR_NO_ROOM;
}

bool TNQ_IsCopyOfTheLastTaken(QWIXT_INSTANCE channel, std::optional<uint16_t> space, uint32_t number) {
    uint32_t expected = 0;
    if (!space || QWIXT_GetCurrSN(channel, *space, expected) != QWIXT_OK) return false;
    return expected > 1 && number == expected - 1;
}

void TNQ_LogChannelTestInfo(const char* peerName, uint32_t value, const TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kTestInfoEvent = 0x0906002E;
    DRU_EventLog(ctx.self.TnqCid, kTestInfoEvent, "%s%s%x%s%x%s%u%s", "TNQ", "TNQ", 0, peerName, value,
                 "Mmgr Test info", 0, "NULL");
}

TNQ_PACK_MSG_PARA_S TNQ_MmgrFillPackMsgPara(uint32_t oper, uint32_t number, const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kFlag = 0x40000000;
    TNQ_PACK_MSG_PARA_S pack = PackParameters(oper & ~kFlag, number, out);
    pack.ucRspFlag = (oper & kFlag) != 0;
    TNQ_INFO(ctx, "The [usMsgType = 0x%x], [usTlvType = 0x%x],[usBufferLen = 0x%x], [uiMsgSn = 0x%x]", pack.usMsgType,
             pack.usTlvType, pack.usBufferLen, pack.uiMsgSn);
    return pack;
}
