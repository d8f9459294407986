// The state of backup, smoothing and configuration restore.
#pragma once

#include <array>
#include <cstdint>

// How far the master has come with its standby.
enum class HaState : uint8_t {
    None = 0,
    NewBackup = 1,
    StartSent = 2,
    BatchRunning = 3,
    EndSent = 4,
    EndAcknowledged = 5,
    RealTime = 6,
    VerifySent = 7,
};

// Bits of DateSmoothState.
enum DataSmoothBit : uint8_t {
    TNQ_SMOOTH_AFTER_SWITCHOVER = 0x02,  // TEM and the RSVP instances are re-sending to a promoted master
    TNQ_SMOOTH_WITH_TEM = 0x20,          // a new master waits for TEM's objects
};

// Messages about the backup that were not acted on.
struct BackupRefusals {
    uint32_t withoutChannel;
    uint32_t unknownSocketAttaches;

    // By a master.
    uint32_t unreadableCid;
    uint32_t unreadableCause;
    uint32_t noDelayTimer;
    uint32_t backupGoneWithoutBackup;
    uint32_t untimelyStartAnswers;
    uint32_t untimelyEndAnswers;
    uint32_t untimelyVerifyAnswers;
    uint32_t startOnMaster;
    uint32_t endOnMaster;
    uint32_t verifyOnMaster;

    // By a standby.
    uint32_t newBackupOnStandby;
    uint32_t backupGoneOnStandby;
    uint32_t startWhileDemoting;
    uint32_t startWhileRestoring;
    uint32_t unknownTunnelDeletes;
    uint32_t emptyReleases;
};

// The ends of the master's tasks over the whole configuration that a standby it knows of, but cannot reach yet,
// is owed: bit n of `types` for task type n, told with `keyWords[n]`.
struct OwedTaskEnds {
    uint8_t types;
    std::array<uint32_t, 8> keyWords;
};

struct BackupState {
    ::HaState HaState;
    uint64_t haStateTick;  // of its last change
    uint64_t batchStartTick;
    uint8_t batchStage;
    bool standbyHasGap;  // reported while a verification was being asked for
    uint8_t DateSmoothState;
    uint32_t backupVersion;  // stamped on objects for backup and aging
    uint32_t staledBlockNum;
    uint32_t batchMisorders;        // batches whose end showed that messages were lost
    uint32_t staleTunnelsDeleted;   // on a standby, that held the FtId the master gave a P2MP session
    uint32_t staleSessionsDeleted;  // on a standby, that held the FtId the master gave a tunnel
    // On a standby: the master's streams from which a message has been taken since its last batch start.
    bool realTimeTaken;
    bool batchTaken;
    OwedTaskEnds taskEndsOwed;
    BackupRefusals refusals;

    // Every change is backed up as it happens.
    bool BacksUpChanges() const { return HaState > ::HaState::StartSent; }
    // A release of a label or of bandwidth waits for the standby's answer.
    bool ReleasesWait() const { return HaState > ::HaState::NewBackup; }
};
