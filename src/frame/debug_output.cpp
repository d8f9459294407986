// The debug output and the text log.
#include "tnq/log.h"

uint32_t g_uiTNQLogEnable = 0;
