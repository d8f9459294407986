// A board's backup database service as the host sees it: `board.Service<BackupDatabase>()`. The
// databases are what the board keeps on its disk, so a host that restarts a board hands them on; the
// rest lives and dies with the board. The faults let a host make the service behave as a loaded or
// failing one would.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/service_slot.h"
#include "zok/kot.h"

namespace zok {

class Board;

struct BackupDatabase {
    static constexpr ServiceSlot kSlot = ServiceSlot::BackupDatabase;

    using Record = std::vector<uint8_t>;

    struct Table {
        std::string name;
        uint32_t id = 0;
        uint16_t keyMaxLength = 0;
        uint16_t valueMaxLength = 0;
        uint32_t maxRecords = 0;
        std::map<Record, Record> records;
        bool full = false;  // writes are refused as they would be by a full cache
        // When the last two selects of the whole table that read it to its end began, the later first.
        std::optional<uint64_t> lastReadBeganMs;
        std::optional<uint64_t> readBeforeBeganMs;
    };

    struct Database {
        uint32_t id = 0;
        std::map<uint32_t, Table> tables;
        uint32_t lastTableId = 0;

        Table* Find(std::string_view name);
    };

    // A select of one key holds its row. One of a whole table reads the table as it stands at each fetch, in
    // the order of the keys and from beyond the last key that it gave, as a cursor over the disk would: so
    // beginning it costs nothing however large the table is.
    struct Select {
        uint32_t dbId = 0;
        uint32_t tableId = 0;
        std::optional<std::pair<Record, Record>> row;  // of a select of one key, until it is fetched
        bool wholeTable = false;
        std::optional<Record> after;  // the key of the whole table's row fetched last
        bool finished = false;
        uint64_t beganMs = 0;
    };

    struct Faults {
        bool notInitialised = false;  // opens are answered "not initialised yet"
        bool nameFails = false;
        bool openFails = false;
        bool refuseWrites = false;  // writes and deletes, whatever the status
        bool refuseCreate = false;
        bool refuseDrop = false;
        bool refuseSelect = false;
        bool loseReady = false;    // a select's ready message never comes
        bool failQueries = false;  // a select is answered "failed" in place of "ready"
    };

    // Sends the component a status message and takes the status for the database: ready, read-only
    // and unready apply to the whole database, cache full and cache ready to the table of `tableId`.
    void Announce(Board& board, uint32_t newStatus, uint32_t tableId = 0);
    // What the component's open database holds, or null.
    Database* Open();
    const Database* Open() const;

    // The status a database opens with.
    uint32_t status = KOT_STATUS_READY;
    std::string serviceName = "TNQ_DB";
    Faults faults;

    // What the board keeps on its disk, by name.
    std::map<std::string, Database> databases;
    uint32_t lastDbId = 0;

    std::string openName;  // empty while none is open
    std::map<uint32_t, Select> selects;
    uint32_t lastSelect = 0;
    uint64_t createRequests = 0;
    uint64_t writes = 0;
    uint64_t deletes = 0;
};

}  // namespace zok
