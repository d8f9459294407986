// The backup database's control block: the database, its 16 tables, the open selects, the queues of
// tables still to be read or rewritten, and the writes that wait for the database.
#pragma once

#include <array>

#include "tnq/keys.h"
#include "tnq/result.h"
#include "zok/avl.h"
#include "zok/hozun.h"
#include "zok/kot.h"
#include "zok/list.h"

struct TNQ_LOCAL_S;

// The tables by their fixed type; kNone stands for no table wherever a type is looked up.
enum class KotTable : uint32_t {
    TNQ_IFCB = 0,
    TNQ_TUNNEL = 1,
    TNQ_TNLGRP = 2,
    TNQ_LSPXC = 3,
    TNQ_SLSP_REQ = 4,
    TNQ_BISLSP = 5,
    TNQ_RING = 6,
    TNQ_RINGAPS = 7,
    TNQ_RINGOAM = 8,
    TNQ_STATICCRLSP = 9,
    TNQ_EGRESSOAM = 10,
    TNQ_SRLSP = 11,
    TNQ_STICKLABEL = 12,
    TNQ_TUNNEL6 = 13,
    TNQ_SRLSP6 = 14,
    TNQ_EGRESSOAM6 = 15,
    None = 16,
};
inline constexpr size_t TNQ_KOT_TABLE_COUNT = 16;

enum class TNQ_KOT_RECOVERY_STATE_E : uint32_t { NotBegun = 0, Selecting = 1, Reading = 2, Ended = 4 };
inline constexpr uint32_t TNQ_KOT_SMOOTH_ENDED = 4;

// The database's status as last announced; a table's state takes the same values (zok/kot.h), and 255
// stands for nothing heard yet.
inline constexpr uint32_t TNQ_KOT_STATUS_UNKNOWN = 255;
inline constexpr uint8_t TNQ_KOT_TABLE_STATE_UNKNOWN = 255;

struct TNQ_KOT_TABLE_S {
    char name[KOT_NAME_LEN];
    uint32_t uiTableID;
    uint16_t keyMaxLength;
    uint16_t valueMaxLength;
    uint32_t maxRecords;
    uint8_t ucTableState;
    TNQ_KOT_RECOVERY_STATE_E recovery;
    uint32_t smoothState;
    HOZUN_TIMER retryTimer;
    uint16_t retryAttempts;   // of the running retry timer
    uint32_t recoveryEvents;  // records handed to the table's recovery handler
};

// A record as the database reads and writes it.
using TNQ_KOT_SELECT_REC_S = KOT_REC_S;

// A write or delete that waits for the database, in the order given.
struct TNQ_KOT_BACKUP_REC_S {
    ListLink link;
    KotTable type;
    uint16_t keyLength;
    uint8_t* key;
    uint16_t valueLength;
    uint8_t* value;  // null for a delete
    uint8_t operation;
};
enum KotRecordOperation : uint8_t { kKotWrite = 0, kKotDelete = 1 };

struct TNQ_KOT_QUERY_KEY_S {
    uint32_t tableType;
    uint32_t select;
    auto operator<=>(const TNQ_KOT_QUERY_KEY_S&) const = default;
};

using KotQueryProc = Result (*)(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);

// An open select and what its query messages are for.
struct TNQ_KOT_QUERY_PROC_NODE_S {
    TreeLink link;
    TNQ_KOT_QUERY_KEY_S key;
    KotQueryProc ready;
    KotQueryProc failed;
    KotQueryProc finish;
    HOZUN_TIMER waitingTimer;
    uint32_t finishFlag;   // the query ended while its rows were still being read
    uint32_t readingFlag;  // from the ready message until the reading job lets go
};

// A table still to be rewritten by the batch backup, and where its walk resumes.
struct TNQ_KOT_BATCH_NODE_S {
    ListLink link;
    KotTable type;
    bool resumes;  // the resume area holds a key
    uint8_t resume[64];
};

// A table waiting for its recovery.
struct TNQ_KOT_TBL_SEQ_NODE_S {
    ListLink link;
    KotTable type;
    bool started;
};

// A static LSP's cross-connect as it was read back. It stays until the static LSP manager confirms the LSP.
struct TNQ_KOT_LSPXC_NODE_S {
    TreeLink link;
    uint32_t reserved;
    TNQ_LSP_KEY_S key;
    uint32_t uiLspXcIndex;
    uint32_t uiRvsLspXcIndex;
    uint32_t uiInSegIndex;   // of the record's last in-segment
    uint32_t uiOutSegIndex;  // of its last out-segment, as the bandwidth state
    uint8_t ucBwState;
    uint8_t ucBkpLabelState;  // 0 without ring protection
    uint32_t BackupLabelLspXcIndex;
    uint32_t AttributeFlag;
    uint8_t FinalEntropyLabelCap;
    uint8_t bypassFlag;
    uint32_t TnlBwCt0;
};

// What became of the records of one table read back after a soft reset.
struct TNQ_KOT_WARM_RESET_STAT_S {
    uint32_t read;
    uint32_t recovered;
    uint32_t failed;
};

// A stored row waiting to be shown. The key and value bytes follow the entry in its block.
struct TNQ_KOT_DISPLAY_REC_S {
    ListLink link;
    KotTable type;
    uint16_t keyLength;
    uint8_t* key;
    uint16_t valueLength;
    uint8_t* value;
};

// A display of stored records in progress: the rows its select delivered that no page has shown yet.
struct TNQ_KOT_DISPLAY_NODE_S {
    TreeLink link;
    TNQ_KOT_QUERY_KEY_S key;
    List<&TNQ_KOT_DISPLAY_REC_S::link> queue;
    uint32_t queued;
    uint32_t endSelect;  // the select has ended, and no more rows will come
    HOZUN_TIMER timer;
};

struct TNQ_KOT_CB_S {
    TNQ_KOT_TABLE_S& Table(KotTable type) { return tables[static_cast<size_t>(type)]; }
    const TNQ_KOT_TABLE_S& Table(KotTable type) const { return tables[static_cast<size_t>(type)]; }

    uint32_t supportSoftReset;
    char dbName[KOT_NAME_LEN];
    uint32_t dbId;
    uint32_t dbStatus;
    uint32_t reserved;
    std::array<TNQ_KOT_TABLE_S, TNQ_KOT_TABLE_COUNT> tables;
    Tree<&TNQ_KOT_QUERY_PROC_NODE_S::link, &TNQ_KOT_QUERY_PROC_NODE_S::key> queryProcs;
    Tree<&TNQ_KOT_DISPLAY_NODE_S::link, &TNQ_KOT_DISPLAY_NODE_S::key> displays;
    List<&TNQ_KOT_TBL_SEQ_NODE_S::link> tableSequence;
    List<&TNQ_KOT_BATCH_NODE_S::link> batchQueue;
    List<&TNQ_KOT_BACKUP_REC_S::link> backupRecords;
    HOZUN_TIMER openDbTimer;
    HOZUN_TIMER reBackupTimer;
    HOZUN_TIMER batchBackupTimer;
    HOZUN_TIMER recoverMonitorTimer;
    Tree<&TNQ_KOT_LSPXC_NODE_S::link, &TNQ_KOT_LSPXC_NODE_S::key, TNQ_CompareLspKey> lspXcNodes;
    std::array<TNQ_KOT_WARM_RESET_STAT_S, TNQ_KOT_TABLE_COUNT> warmReset;
    bool recoveryEnded;        // the end actions of this recovery have run
    uint32_t rebuildFailures;  // smoothing requests of static LSPs that no stored cross-connect completed
    // Set at initialisation and never cleared: the writers then store no object of an IPv6 or SRH key.
    uint8_t bKotSkipIpv6Obj;
};
