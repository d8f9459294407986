// Dumps of the control blocks, field by field.
#pragma once

#include "config/query.h"

DisplayHandler TNQ_ShowInspectQueryReq;
