#include "zok/memory_status.h"

ZOK_RESULT DRU_GetMemReliInfo(const YAX_MSG_S& message, DRU_MEMRELI_INFO_S& info) {
    const auto status = Load<DRU_MEMRELI_MSG_S>(message.data);
    if (!Holds<DRU_MEMRELI_MSG_S>(Slice(message.data, 0, status.header.usMsgLen))) return ZOK_ERR;
    info = status.info;
    return ZOK_OK;
}
