// Reporting, one line at the report point. A report goes to the debug output if its level is switched
// on and the debug conditions pass, and to the text log if that is on. The macros test the switches
// first, so while output is off their arguments are not even evaluated. Errors worth keeping also go
// into the last-error ring, whatever the switches say.
#pragma once

#include "tnq/context.h"
#include "tnq/entry.h"
#include "tnq/wire.h"

// Bits of TnqDbgSwitch. No debug command sets one above Info: those reports reach only the text log.
enum class DebugLevel : uint32_t {
    Lsp = 1,
    Tunnel = 2,
    Fsm = 4,
    Timer = 8,
    Error = 16,
    Info = 32,
    Socket = 64,
};

// The last-error ring counts its records by these types.
enum class ErrorType : uint32_t {
    General = 0,
    ConfigRestore = 1,
    PeerUnavailable = 2,
    Decode = 3,
    Encode = 4,
    AllocEntry = 5,
    Send = 6,
    NoChannel = 7,
    Smooth = 8,
    Verify = 9,
    AllocBlock = 10,
    CreatePool = 11,
    FreeIndex = 12,
    AllocIndex = 13,
    NotFound = 15,
    UnknownPeer = 16,
    WrongHaState = 17,
    MemoryInit = 18,
    TimerLibrary = 19,
    TimerInstance = 20,  // also a failed step of a new backup or of soft-reset recovery
    Job = 21,
    Platform = 22,
    CreateChannel = 23,
    Sequence = 26,
    ConfigFramework = 27,
    Subscribe = 28,
    Check = 29,
};

struct ReportPoint {
    const char* function;
    const char* file;
    uint32_t fileNumber;
    uint32_t line;
};

// The build numbers the component's source files (file_numbers.txt in the build folder).
#ifndef TNQ_FILE_NUMBER
#define TNQ_FILE_NUMBER 3000
#endif
#define TNQ_HERE (ReportPoint{__func__, __FILE_NAME__, TNQ_FILE_NUMBER, __LINE__})

// Stands for the message type where none is known.
inline constexpr uint32_t TNQ_NO_MSG_TYPE = 0xFFFF;

inline bool TNQ_OutputIsOn(DebugLevel level, const TNQ_LOCAL_S& ctx) {
    return ((ctx.debug.TnqDbgSwitch & Raw(level)) | g_uiTNQLogEnable) != 0;
}

[[gnu::cold, gnu::format(printf, 4, 5)]] void TNQ_Report(TNQ_LOCAL_S& ctx, const ReportPoint& at, DebugLevel level,
                                                         const char* format, ...);
[[gnu::cold, gnu::format(printf, 4, 5)]] void TNQ_ReportKeptError(TNQ_LOCAL_S& ctx, const ReportPoint& at,
                                                                  ErrorType type, const char* format, ...);
[[gnu::cold, gnu::format(printf, 6, 7)]] void TNQ_ReportPeerError(TNQ_LOCAL_S& ctx, const ReportPoint& at,
                                                                  ErrorType type, Interface interface, uint32_t msgType,
                                                                  const char* format, ...);

#define TNQ_DEBUG(ctx, level, ...) (TNQ_OutputIsOn(level, ctx) ? TNQ_Report(ctx, TNQ_HERE, level, __VA_ARGS__) : void())
#define TNQ_INFO(ctx, ...) TNQ_DEBUG(ctx, DebugLevel::Info, __VA_ARGS__)
#define TNQ_ERROR(ctx, ...) TNQ_DEBUG(ctx, DebugLevel::Error, __VA_ARGS__)

// An error that is also kept in the last-error ring.
#define TNQ_LAST_ERROR(ctx, type, ...) TNQ_ReportKeptError(ctx, TNQ_HERE, type, __VA_ARGS__)

// The same about a peer's message. In the ring its text begins with the interface and the message's name.
#define TNQ_PEER_ERROR(ctx, type, interface, msgType, ...) \
    TNQ_ReportPeerError(ctx, TNQ_HERE, type, interface, msgType, __VA_ARGS__)

// The platform's assertion report, with or without a text. It does not stop the component.
#define TNQ_REPORT_FAULT(...) ZOK_Assert(__FILE_NAME__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// Gives the condition, and raises the assertion report when it is false: `if (!TNQ_EXPECT(context)) return TNQ_ERR;`
#define TNQ_EXPECT(condition) ((condition) ? true : (TNQ_REPORT_FAULT("%s", #condition), false))
