// Support for the displays of raw counters. The health-check block is shown as one long row of
// numbers, so marker words tell the reader where each group of counters ends.
#include "display/display.h"

namespace {

constexpr uint32_t kFirstMarker = 0xFAFAFAFA;
constexpr uint32_t kLastMarker = 0xFBFBFBFB;
constexpr uint32_t kSeparator = 0xFFFFFF00;

struct CounterGroup {
    uint8_t counters;
    uint8_t number;  // in the separator behind them
};

constexpr CounterGroup kGroups[] = {{11, 0x01}, {6, 0x02},  {11, 0x03}, {27, 0x04}, {26, 0x05}, {9, 0x06}, {10, 0x07},
                                    {5, 0x08},  {5, 0x09},  {5, 0x0A},  {3, 0x0B},  {27, 0x0C}, {5, 0x0D}, {7, 0x0E},
                                    {11, 0x10}, {15, 0x11}, {3, 0x12},  {21, 0x13}, {3, 0x14},  {16, 0x15}};

constexpr auto kEmptyBlock = [] {
    decltype(DiagnosticsState::healthCheck) block{kFirstMarker};
    size_t at = 0;
    for (const CounterGroup& group : kGroups) block[at += group.counters + 1] = kSeparator | group.number;
    block[at + 1] = kLastMarker;
    return block;
}();
static_assert(kEmptyBlock.back() == kLastMarker);

}  // namespace

void TNQ_InitFlowStat(TNQ_LOCAL_S& ctx) { ctx.diag.healthCheck = kEmptyBlock; }

Result TNQ_SmpAdpDamStatInfoQuery(const YAX_MSG_S& request, const QOB_ATOM_S& atom, uint32_t& component,
                                  uint32_t& cursor) {
    QOB_FIELD_COND_S condition;
    if (QOB_GetTblFldCond(atom, 0, condition) != ZOK_OK || !Holds<be32>(condition.value)) return TNQ_ERR;
    component = Load<be32>(condition.value);

    const uint16_t optionSize = QOB_GetOptionSize(request);
    if (optionSize == QOB_OPTION_UNREADABLE) return TNQ_ERR;
    be32 option = 0;
    const Result result = optionSize == 0 ? TNQ_OK : QOB_GetOptionData(request, option);
    cursor = option;
    return result;
}
