// The text log and the trace buffer, both written only while g_uiTNQLogEnable is set. Each line opens
// and closes the file, so nothing is lost in a crash and the file can be removed at any time. The
// trace buffer is never written out: it is there to be read in a core dump.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "frame/debug.h"
#include "tnq/memory.h"

uint32_t g_uiTNQLogEnable = 0;
char g_acTnqCurrentFileName[256];

namespace {

using Line = FixedText<1024>;
using Path = char[sizeof(g_acTnqCurrentFileName)];

void FormPath(Path& path, const char* belowRoot, const char* withoutRoot) {
    if (ZOK_GetCommonRootPath(path, sizeof(path)) != ZOK_OK) {
        strcpy_s(path, sizeof(path), withoutRoot);
    } else if (int error = strncat_s(path, sizeof(path), belowRoot, sizeof(path) - 2)) {
        TNQ_REPORT_FAULT("strncat_s error, return value is %d", error);
    }
}

void TNQ_LogInfoWriteFile(const Line& line) {
    if (g_acTnqCurrentFileName[0] == '\0') {
        FormPath(g_acTnqCurrentFileName, "/var/log/TNQ_LOGOUT.log", "../var/log/TNQ_LOGOUT.log");
    }
    FILE* file = fopen64(g_acTnqCurrentFileName, "a");
    if (!file) return;
    std::fprintf(file, "%s \r\n", line.c_str());
    std::fclose(file);
}

void RemoveLogFile() {
    if (g_acTnqCurrentFileName[0] != '\0') std::remove(g_acTnqCurrentFileName);
}

}  // namespace

void TNQ_LogInfo(const TNQ_LOCAL_S& ctx, const ReportPoint& at, const char* format, ...) {
    if (!g_uiTNQLogEnable) return;
    ZOK_SYSTIME_S now;
    ZOK_GMT_SystimeGet(now);
    Line line;
    line.Append("\r\n[TNQ %c] [%u:%u:%u:%u] <%s:%s:%u>:", TNQ_IsStandby(ctx) ? 'S' : 'M', now.hour, now.minute,
                now.second, now.millisecond, at.function, at.file, at.line);
    va_list arguments;
    va_start(arguments, format);
    line.AppendV(format, arguments);
    va_end(arguments);
    TNQ_LogInfoWriteFile(line);
}

void TNQ_LogEnable() {
    g_uiTNQLogEnable = 1;
    RemoveLogFile();
}

void TNQ_LogDisable() {
    g_uiTNQLogEnable = 0;
    RemoveLogFile();
}

void TNQ_Slave_CheckLogFlag() {
    Path marker;
    FormPath(marker, "/var/log/mplstelog.tmp", "opt/zok/var/log/mplstelog.tmp");
    const int file = open64(marker, O_RDONLY);
    if (file >= 0) {
        close(file);
        if (!g_uiTNQLogEnable) TNQ_LogEnable();
    } else if (g_uiTNQLogEnable) {
        TNQ_LogDisable();
    }
}

void TNQ_TraceInfoToBuf(TNQ_LOCAL_S& ctx, const char* format, ...) {
    if (!g_uiTNQLogEnable) return;
    DebugState& debug = ctx.debug;
    if (debug.trace.empty()) {
        debug.trace = TNQ_NewArray<char>(TNQ_TRACE_BUFFER_SIZE, MemClass::OutSegment, ctx);
        if (debug.trace.empty()) return;
        debug.traceOffset = 0;
        debug.IsTraceBufferFull = false;
    }

    ZOK_SYSTIME_S now;
    ZOK_GMT_SystimeGet(now);
    Line line;
    line.Append("\r\nTNQ-Trace:[%u:%u:%u:%u]: ", now.hour, now.minute, now.second, now.millisecond);
    va_list arguments;
    va_start(arguments, format);
    if (!line.AppendV(format, arguments)) TNQ_REPORT_FAULT("vsnprintf_truncated_s error, return value is %d", -1);
    va_end(arguments);

    // The terminator marks the end of the newest line, and the next line overwrites it.
    if (line.Length() >= debug.trace.size() - debug.traceOffset) {
        debug.IsTraceBufferFull = true;
        debug.traceOffset = 0;
    }
    std::copy_n(line.c_str(), line.Length() + 1, &debug.trace[debug.traceOffset]);
    debug.traceOffset += line.Length();
}

void TNQ_DestroyLog(TNQ_LOCAL_S& ctx) {
    TNQ_Delete(ctx.debug.trace.data());
    ctx.debug.trace = {};
}

void TNQ_LogPerfTest(const TNQ_LOCAL_S& ctx, const char* format, ...) {
    DebugText text;
    va_list arguments;
    va_start(arguments, format);
    text.AppendV(format, arguments);
    va_end(arguments);

    ZOK_SYSTIME_S now;
    ZOK_GMT_SystimeGet(now);
    ZOK_syslog(ZOK_SYSLOG_INFO, "[%02u:%02u:%02u:%03u]:perf-test [%4s-0x%08x]%s", now.hour, now.minute, now.second,
               now.millisecond, "TNQ", ctx.self.TnqPid, text.c_str());
}
