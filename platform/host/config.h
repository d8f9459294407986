// A board's configuration framework as the host sees it: `board.Service<ConfigFramework>()`. The host
// fills the database; the component only selects from it.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "zok/qob.h"
#include "zok/qob_wire.h"

namespace zok {

struct ConfigTable {
    using Record = std::vector<uint8_t>;

    enum class Fault { None, RefuseSelect, FailFetch, EmptyFetch };

    std::deque<Record> records;

    // The widths of the leading fields, for a select's conditions. Those that follow are 32-bit words.
    std::vector<size_t> fieldWidths;

    Fault fault = Fault::None;
};

struct ConfigFramework {
    struct Select {
        std::deque<ConfigTable::Record> remaining;
        ConfigTable::Fault fault;
    };

    // A table that was never written to is there, and empty.
    std::map<uint16_t, ConfigTable> tables;

    size_t responseRoom = qob::kMaxMsgLen;

    // What the component has begun and not ended.
    std::map<QOB_DB_SELECT, Select> selects;
    size_t openResponses = 0;

    QOB_DB_SELECT lastSelect = 0;
};

}  // namespace zok
