// What a resynchronisation of the engines, a switchover or a failover must leave as it was. Each event makes the
// component tell its peers everything again; at rest, what it tells again is what it told in real time, so every
// table that the engines, the BFD agent and GTPOAM hold is the same, byte for byte, before and after. The few
// fields that may change are named in the allowances (event_tables.cpp), each with its reason.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sim/router/router.h"

namespace sim {

enum class TableEvent : uint8_t {
    EngineResync = 1,  // an engine restarts, and the component downloads everything again
    Switchover = 2,
    Failover = 4,
};

const char* NameOf(TableEvent event);

// A named field of an entry's layout.
struct TableField {
    const char* name;
    size_t offset;
    size_t size;
};

// Every entry of every table, by table and then by the entry's key, as the peer holds its bytes.
struct HeldTables {
    struct Table {
        std::span<const TableField> fields;  // empty where the entry is a TLV as it came
        std::map<std::string, std::vector<uint8_t>> entries;
    };
    std::map<std::string, Table> tables;
    // What the master held then that an allowance may turn on.
    uint8_t masterFastSwitch = 0;
    // The FtIds, as the tunnels' keys, of TEM's tunnels that it last sent down before the operator last changed
    // the download XC type: the type decides the slots of a tunnel only while it is down.
    std::set<std::string> downTunnelsSentBeforeTheDownloadType;
    // Whether the operator's download XC type is direct download, by which a down tunnel's slots are filled.
    bool directDownload = false;
    // The FtIds of TEM's tunnels whose primary slot TEM last sent naming a static LSP.
    std::set<std::string> tunnelsNamingAStaticLsp;
    // The name of the table of GTPOAM's sessions.
    std::string gtpoamSessions;
};

HeldTables TakeTables(const Router& router);

// A line for each entry that came, went or changed between the two, but for the fields that the event may change.
std::vector<std::string> ChangedTables(const HeldTables& before, const HeldTables& after, TableEvent event);

}  // namespace sim
