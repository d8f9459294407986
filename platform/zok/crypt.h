// Random bytes. This platform seeds them with the board's component id and how often it was powered on, so
// that a run can be replayed: they spread timers and tell sessions apart, and are no source of secrets.
#pragma once

#include "zok/bytes.h"
#include "zok/zok.h"

ZOK_RESULT CRYPT_random(Buffer bytes);
