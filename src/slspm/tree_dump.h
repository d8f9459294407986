// A dump of the static LSP manager's trees to the text log, for diagnostics.
#pragma once

#include "tnq/context.h"

enum class SlspTreeKind : uint32_t {
    BiSlsps = 1,
    UniNodes = 3,
    Interfaces = 4,  // with the directions and static CR-LSPs that leave by each
    ReqNodes = 5,
    RouteSubscriptions = 7,  // with the directions and static CR-LSPs that follow each
    CrLsps = 8,
};

// One line for each entry of the tree; a kind that names no tree writes only the opening line.
void TNQ_SLSPM_DisplayTreeData(SlspTreeKind kind, TNQ_LOCAL_S& ctx);
