// The state of backup, smoothing and configuration restore.
#pragma once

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

struct BackupState {
    ::HaState HaState;
    uint64_t haStateTick;  // of its last change
    uint8_t batchStage;
    uint8_t DateSmoothState;
    uint32_t backupVersion;  // stamped on objects for backup and aging
    uint32_t staledBlockNum;
    uint32_t batchMisorders;   // batches whose end showed that messages were lost
    uint32_t srTeDeleteWaits;  // releases of SR-TE LSPs that were sent to the standby

    // Every change is backed up as it happens.
    bool BacksUpChanges() const { return HaState > ::HaState::StartSent; }
    // A release of a label or of bandwidth waits for the standby's answer.
    bool ReleasesWait() const { return HaState > ::HaState::NewBackup; }
};
