// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "ha/feature_backup.h"
#include "ha/feature_smoothing.h"
#include "ha/feature_standby.h"
#include "ha/server_smoothing.h"

// OAM

// feature_backup.h

// feature_standby.h
