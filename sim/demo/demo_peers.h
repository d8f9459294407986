// What every simulated peer holds of the component's objects, taken once and compared with a later taking:
// a failover is to leave all of it as it was.
#pragma once

#include <functional>
#include <memory>

#include "sim/router/router.h"

namespace sim {

class PeerTables {
public:
    explicit PeerTables(Router& router);

    // A line for each table that is not as it was in `before`: the peer, the table and its records then and now.
    std::vector<std::string> ChangedSince(const PeerTables& before) const;
    // The peers whose tables are taken.
    size_t Peers() const;

private:
    struct Table {
        std::string peer;
        std::string name;
        size_t records = 0;
        std::shared_ptr<const void> rows;
        // Whether the rows of the same table, taken at another time, are these.
        std::function<bool(const void* other)> same;
    };

    // A whole value whose own == compares it.
    template <class Value>
    void Whole(const std::string& peer, const char* name, const Value& value, size_t records);
    // A map's keys, under its own order, each with what `project` takes of its value.
    template <class Map, class Project>
    void Keyed(const std::string& peer, const char* name, const Map& map, Project project);

    void TakeEngine(const ForwardingEngine& engine);
    void TakeServers(const Router& router);
    void TakeAgents(Router& router);
    void TakeClients(const Router& router);

    std::vector<Table> tables_;
};

}  // namespace sim
