// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"

// gfd.h
