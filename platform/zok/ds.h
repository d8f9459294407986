// Statistics of data synchronisations: for each peer and kind of data, when the last one began and
// ended and what it changed. The board keeps them (host/statistics.h).
#pragma once

#include <string_view>

#include "zok/zok.h"

using DS_LIB = struct DS_LIB_S*;

struct DS_LIB_PARA_S {
    uint32_t componentId;
    uint32_t pid;
    ZOK_MEM_HANDLE memory;
};

DS_LIB DS_InitLib(const DS_LIB_PARA_S& parameters);
// Clears the handle; an empty one is accepted.
void DS_DestroyLib(DS_LIB& lib);

// The first stamp after an end opens a new synchronisation; further ones change nothing.
ZOK_RESULT DS_AddBeginTimeStamp(DS_LIB lib, uint32_t peerPid, std::string_view key);
// Does nothing where none is open.
ZOK_RESULT DS_AddEndTimeStamp(DS_LIB lib, uint32_t peerPid, std::string_view key);
ZOK_RESULT DS_AddDataStatistics(DS_LIB lib, uint32_t peerPid, std::string_view key, uint32_t type, uint32_t count);

// The library's own class of query. It is answered on the board, where the figures as they stand are
// set aside for the host, and not in the response.
inline constexpr uint32_t DS_CLASS_REPORT = 0x0D3B0001;
inline bool DS_IsDsClass(uint32_t classId) { return classId == DS_CLASS_REPORT; }
ZOK_RESULT DS_ProcDsCfgMsg(DS_LIB lib);
