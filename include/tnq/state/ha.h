// The state of backup, smoothing and configuration restore.
#pragma once

#include <cstdint>

struct BackupState {};
