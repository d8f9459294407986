// The operating-system layer: application handles, ticks and address texts. Its trees are in zok/avl.h.
#pragma once

#include "zok/zok.h"

// A component's application handle is the memory handle from which the platform's libraries
// allocate on its behalf.
ZOK_RESULT KEW_HandleInitializeByCid(uint32_t componentId, ZOK_MEM_HANDLE& handle);
ZOK_RESULT KEW_HandleFinalize(ZOK_MEM_HANDLE& handle);
size_t KEW_MemUserSizeGet(ZOK_MEM_HANDLE handle);

// Ticks since the board came up.
inline constexpr uint64_t KEW_TICKS_PER_MS = 1000;
uint64_t KEW_GetCpuTick();
inline uint32_t KEW_SecondNow() { return static_cast<uint32_t>(KEW_GetCpuTick() / (KEW_TICKS_PER_MS * 1000)); }

inline constexpr size_t KEW_ADDR_TEXT_SIZE = 48;
void KEW_IpAddrToStr(uint32_t address, char* text, size_t size);
void KEW_Inet_ntoa_b_ipv6(const uint8_t address[16], char* text, size_t size);

// The Internet checksum of the bytes, ready to be stored as it comes.
uint16_t KEW_INET_Cksum(const uint8_t* data, size_t length);
