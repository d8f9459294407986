// The slots of the services' states on a board (`host/board.h`): each state names its own, as
// `static constexpr ServiceSlot kSlot`. A slot counted out at first use would live in a static of a header
// template, which a host built with hidden visibility would not share with the libraries: that host would then see
// services of its own, which nothing else uses.
#pragma once

#include <cstddef>

namespace zok {

enum class ServiceSlot : size_t {
    BackupDatabase,
    BoardCapability,
    ConfigFramework,
    CpuLoad,
    DataSyncs,
    Performance,
    Pipes,
    Pools,
    QwixtFaults,
    RandomSource,
    Reports,
    SocketHost,
    Timers,
    Count
};

}  // namespace zok
