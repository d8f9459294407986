// What a board's component has told the statistics libraries, for the host to read.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/service_slot.h"
#include "zok/pm.h"

namespace zok {

struct DataSyncs {
    static constexpr ServiceSlot kSlot = ServiceSlot::DataSyncs;

    struct Sync {
        uint64_t beginMs = 0;
        uint64_t endMs = 0;  // 0 while it runs
        std::map<uint32_t, uint32_t> countsByType;
    };

    std::map<std::pair<uint32_t, std::string>, Sync> byPeerAndKey;
    decltype(byPeerAndKey) lastReport;  // as it stood at the operator's last query
};

struct Performance {
    static constexpr ServiceSlot kSlot = ServiceSlot::Performance;

    struct Class {
        std::string name;
        uint32_t periodSeconds;
        PM_COLLECT_FUNC collect;
        std::vector<std::string> objects;
        std::vector<std::string> attributes;
        std::map<uint32_t, uint32_t> options;
    };

    // An object's figures by attribute name. None when the component refuses. The board must be current.
    std::optional<std::map<std::string, uint32_t>> Collect(PM_CLASS_KEY_S key, const std::string& object) const;

    enum class Input { Update, Action, Query, Timer };
    std::function<void(Input, Bytes)> onInput;

    uint32_t supported = PM_SUPPORT_METRY;
    PM_HA_STATE_E state = PM_HA_STANDBY;
    void* context = nullptr;
    std::map<PM_CLASS_KEY_S, Class> classes;
};

}  // namespace zok
