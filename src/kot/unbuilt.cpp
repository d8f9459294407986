// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "kot/database.h"
#include "kot/display.h"
#include "kot/kot.h"
#include "kot/lsp_xc.h"
#include "kot/static_records.h"

// kot.h
