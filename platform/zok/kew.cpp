#include "zok/kew.h"

#include <arpa/inet.h>

#include "host/board.h"
#include "zok/safe_string.h"

namespace {

constexpr uint32_t kAppHandleId = 1;

}  // namespace

ZOK_RESULT KEW_HandleInitializeByCid(uint32_t componentId, ZOK_MEM_HANDLE& handle) {
    return ZOK_HandleInitialize_Ex(componentId, kAppHandleId, 0, 0, handle);
}

ZOK_RESULT KEW_HandleFinalize(ZOK_MEM_HANDLE& handle) { return ZOK_HandleFinalize(handle); }

size_t KEW_MemUserSizeGet(ZOK_MEM_HANDLE handle) { return handle ? handle->liveBytes : 0; }

uint64_t KEW_GetCpuTick() {
    const zok::Board& board = zok::Board::Current();
    return (board.clock.NowMs() - board.bootTimeMs) * KEW_TICKS_PER_MS;
}

void KEW_IpAddrToStr(uint32_t address, char* text, size_t size) {
    snprintf_truncated_s(text, size, "%u.%u.%u.%u", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF,
                         address & 0xFF);
}

void KEW_Inet_ntoa_b_ipv6(const uint8_t address[16], char* text, size_t size) {
    if (!inet_ntop(AF_INET6, address, text, size) && size != 0) text[0] = '\0';
}

uint16_t KEW_INET_Cksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t{data[i]} << 8 | data[i + 1];
    if (length % 2 != 0) sum += uint32_t{data[length - 1]} << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}
