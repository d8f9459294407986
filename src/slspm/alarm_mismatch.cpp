// The text that describes the value a ring's OAM found mismatching, as the alarm service shows it with the
// alarm. A MEG id is shown in the form its format suggests: ICC, IP, or its bytes in hex.
#include <cstdio>
#include <cstring>

#include "slspm/alarm.h"

namespace {

using MismatchText = std::array<char, TNQ_SLSPM_MISMATCH_TEXT_SIZE>;

// Bytes 0, 1 and 2 of a MEG id in ICC form, in this order. An id that differs in one of them is
// tried as IP and otherwise shown in hex.
constexpr uint8_t kIccReserved = 1;
constexpr uint8_t kIccFormat = 32;
constexpr uint8_t kIccLength = 13;
constexpr size_t kIccTextFrom = 3;
// The 3 leading bytes and 13 characters of text: 3 + 13 = 16.
constexpr size_t kIccLongest = 16;
constexpr uint32_t kMepIdOnlyType = 0x4;

// Appends as snprintf would, into the room that is left.
[[gnu::format(printf, 2, 3)]] void Append(MismatchText& text, const char* format, ...) {
    // The text must already hold a NUL, as a zeroed array does. With 120 characters used, 8 bytes
    // are left, for 7 more characters and the NUL; what does not fit is cut.
    const size_t used = std::strlen(text.data());
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data() + used, text.size() - used, format, arguments);
    va_end(arguments);
}

std::array<char, 16> LsrIdText(uint32_t lsrId) {
    std::array<char, 16> text{};
    KEW_IpAddrToStr(lsrId, text.data(), text.size());
    return text;
}

// Trims zeros from the end only: 01 00 05 followed by zeros gives 3, since the inner zero counts,
// and an all-zero id gives 0.
size_t UsedLength(const MegId& megId) {
    size_t used = megId.size();
    while (used > 0 && megId[used - 1] == 0) --used;
    return used;
}

void LogY1711Mismatch(size_t slot, const Y1711Mismatch& value, TNQ_LOCAL_S& ctx) {
    switch (slot) {
        case TNQ_ALARM_MISMATCH_S::Bdi:
            TNQ_INFO(ctx, "Get BDI mismatch info.(AlarmType = %u,TtsiType = %u, LsrId = %u, SrvId = %u)",
                     value.alarmType, value.ttsiType, value.lsrId, value.serviceId);
            return;
        case TNQ_ALARM_MISMATCH_S::Fdi:
            TNQ_INFO(ctx, "Get FDI mismatch info.(AlarmType = %u,TtsiType = %u, LsrId = %u, SrvId = %u)",
                     value.alarmType, value.ttsiType, value.lsrId, value.serviceId);
            return;
        default:
            TNQ_INFO(ctx, "Get 1711CV mismatch info.(AlarmType = %u,TtsiType = %u, LsrId = %u, SrvId = %u)",
                     value.alarmType, value.ttsiType, value.lsrId, value.serviceId);
            return;
    }
}

}  // namespace

void TNQ_SLSPM_GetIccMegIdErrStr(MismatchText& text, uint32_t mepId, const MegId& megId) {
    // One byte longer than the id and zeroed, so that the 45 bytes copied from offset 3 are
    // followed by a NUL even when the id is full.
    std::array<char, sizeof(MegId) + 1> icc{};
    std::memcpy(icc.data(), megId.data() + kIccTextFrom, megId.size() - kIccTextFrom);
    Append(text, "Mode{icc}Mepid{%u}Megid{%s}", mepId, icc.data());
}

void TNQ_SLSPM_GetIpMegIdErrStr(MismatchText& text, uint32_t type, const MegId& megId) {
    // Bytes 2 to 5 are the LSR id and 6 to 9 the service id, most significant byte first: 00 00 00
    // 64 at byte 6 shows as SrvId{100}.
    const auto lsrId = Load<be32>(BytesOf(megId), 2);
    const auto serviceId = Load<be32>(BytesOf(megId), 6);
    Append(text, "Mode{ip}type{%u}LsrId{%s}SrvId{%u}", type, LsrIdText(lsrId).data(), Raw(serviceId));
}

void TNQ_SLSPM_GetCustomMegIdErrStr(MismatchText& text, uint32_t mepId, const MegId& megId, size_t length) {
    // The full size means that the caller has not trimmed the id. An id with no bytes left adds
    // nothing to the text.
    if (length == megId.size()) length = UsedLength(megId);
    if (length == 0) return;
    Append(text, "Mode{custom}Mepid{%u}MegidHex{0x", mepId);
    // Where char is signed, a byte such as 0x80 would print as ffffff80 without the cast.
    for (size_t i = 0; i < length; ++i) Append(text, "%02x", static_cast<uint8_t>(megId[i]));
    Append(text, "}");
}

void TNQ_SLSPM_GetMegIdStrICCMode(MismatchText& text, uint32_t mepId, const MegId& megId) {
    const size_t used = UsedLength(megId);
    // Text counts as printable when it ends within 16 bytes and holds no space or control byte.
    // "ABC" after the leading bytes gives 6 used bytes and Megid{ABC}; a space within it, or a
    // 17th used byte, sends the whole id to hex, leading bytes included.
    bool printable = used <= kIccLongest;
    for (size_t i = kIccTextFrom; printable && i < used; ++i) {
        const auto byte = static_cast<uint8_t>(megId[i]);
        printable = byte >= 0x21 && byte <= 0x7E;
    }
    if (used <= kIccTextFrom || printable) return TNQ_SLSPM_GetIccMegIdErrStr(text, mepId, megId);
    TNQ_SLSPM_GetCustomMegIdErrStr(text, mepId, megId, used);
}

void TNQ_SLSPM_GetMegIdStr(MismatchText& text, uint32_t mepId, const MegId& megId) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(megId[i]); };
    if (byte(0) == kIccReserved && byte(1) == kIccFormat && byte(2) == kIccLength) {
        return TNQ_SLSPM_GetMegIdStrICCMode(text, mepId, megId);
    }
    const uint16_t w0 = Load<be16>(BytesOf(megId), 0);
    const uint16_t w1 = Load<be16>(BytesOf(megId), 2);
    // With the first two bytes zero, the MEP id decides: 1 and 3 are taken as IP, 4 only if bytes
    // 2 and 3 are zero too.
    if (w0 == 0 && (mepId == 1 || mepId == 3 || (mepId == 4 && w1 == 0))) {
        return TNQ_SLSPM_GetIpMegIdErrStr(text, 0, megId);
    }
    // For MEP id 2 the first two bytes are the type to show: 26 gives type{26}, while 27 falls
    // through to hex.
    if (w0 != 0 && mepId == 2 && w0 >= 3 && w0 <= 26) return TNQ_SLSPM_GetIpMegIdErrStr(text, w0, megId);
    TNQ_SLSPM_GetCustomMegIdErrStr(text, mepId, megId, megId.size());
}

void TNQ_GetRingAlarmMismatchInfo(const TNQ_ALARM_MISMATCH_S& record, uint32_t type, MismatchText& text,
                                  TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get mismatch info for the alarm type: %u begin.", type);
    // Append adds to what is there, so text left from an earlier call would stay in front. It also
    // makes the answer empty when no value matches.
    text = {};
    for (size_t slot = 0; slot < record.y1711.size(); ++slot) {
        const Y1711Mismatch* value = record.y1711[slot];
        // A slot may be empty. The first slot with this alarm type wins, and the Y.1731 value is
        // then not looked at.
        if (!value || value->alarmType != type) continue;
        Append(text, "type{%u}", value->ttsiType);
        Append(text, "LsrId{%s}", LsrIdText(value->lsrId).data());
        Append(text, "SrvId{%u}", value->serviceId);
        LogY1711Mismatch(slot, *value, ctx);
        return;
    }
    if (const Y1731Mismatch* value = record.y1731; value && value->alarmType == type) {
        if (type == kMepIdOnlyType) {
            Append(text, "Mepid{%u}", value->mepId);
        } else {
            TNQ_SLSPM_GetMegIdStr(text, value->mepId, value->megId);
        }
        TNQ_INFO(ctx, "Get 1731CC mismatch info.(AlarmType = %u, MepId = %u, MegId = %s)", value->alarmType,
                 value->mepId, text.data());
        return;
    }
    TNQ_INFO(ctx, "There is no mismatch info for the alarm type: %u.", type);
}
