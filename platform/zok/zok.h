// The component framework: a component's context, its environment, memory handles, the assertion
// report and the time of day. Like every service of the platform, these act on the board whose
// component is running (host/board.h).
#pragma once

#include <cstddef>
#include <cstdint>

using ZOK_RESULT = int32_t;
inline constexpr ZOK_RESULT ZOK_OK = 0;
inline constexpr ZOK_RESULT ZOK_ERR = 1;

// Zeroed storage for the component's context. It belongs to the board, which hands it to every entry point.
void* ZOK_CompLocalCreate(uint32_t componentId, size_t size);

enum ZOK_ENV_ITEM_E : uint32_t { ZOK_ENV_LOCATION = 0, ZOK_ENV_CONFIG_DB = 2, ZOK_ENV_LR_ID = 5, ZOK_ENV_VR_ID = 6 };
ZOK_RESULT ZOK_GetEnvValue(ZOK_ENV_ITEM_E item, uint32_t& value);

ZOK_RESULT ZOK_GetCommonRootPath(char* path, size_t size);

// Reports a broken expectation. The component goes on.
void ZOK_Assert(const char* file, uint32_t line);
[[gnu::format(printf, 3, 4)]] void ZOK_Assert(const char* file, uint32_t line, const char* format, ...);

struct ZOK_SYSTIME_S {
    uint16_t year;
    uint8_t month;  // 1 to 12
    uint8_t day;    // 1 to 31
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t weekday;  // 0 is Sunday
    uint32_t millisecond;
};
void ZOK_GMT_SystimeGet(ZOK_SYSTIME_S& time);

// The same clock as one number, for records that are written often and read seldom.
uint64_t ZOK_SystimeMs();
ZOK_SYSTIME_S ZOK_SystimeFromMs(uint64_t msSince1970);

// A memory handle accounts for the blocks of one class of objects.
using ZOK_MEM_HANDLE = struct ZOK_MEM_HANDLE_S*;

// This platform has one memory partition.
inline constexpr uint8_t g_ucSysMemPtNo = 0;
inline constexpr uint8_t g_aucZokMemPt[] = {g_ucSysMemPtNo};

// The category and the kind are for the host's statistics; they change nothing here.
ZOK_RESULT ZOK_HandleInitialize_Ex(uint32_t componentId, uint32_t id, uint32_t category, uint32_t kind,
                                   ZOK_MEM_HANDLE& handle);

// Clears the handle; an empty one is accepted. Blocks left in it raise an assertion report.
ZOK_RESULT ZOK_HandleFinalize(ZOK_MEM_HANDLE& handle);

// An uninitialised block aligned for any type, or null.
void* ZOK_Malloc_F(ZOK_MEM_HANDLE handle, size_t size, const char* file, uint32_t line);
void ZOK_Free_F(void* block, const char* file, uint32_t line);

// A line for the system log. The board keeps it with its severity as the record's id (host/reports.h).
inline constexpr uint32_t ZOK_SYSLOG_INFO = 6;
[[gnu::format(printf, 2, 3)]] void ZOK_syslog(uint32_t severity, const char* format, ...);
