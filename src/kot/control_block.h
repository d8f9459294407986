// The backup database's control block, as far as the end of a recovery needs it.
#pragma once

#include <array>

#include "tnq/keys.h"
#include "zok/avl.h"

enum class KotTable : uint32_t { LspXc = 3 };
inline constexpr size_t TNQ_KOT_TABLE_COUNT = 16;

enum class KotRecovery : uint32_t { NotBegun = 0, Selecting = 1, Reading = 2, Ended = 4 };

struct TNQ_KOT_TABLE_S {
    KotRecovery recovery;
};

// A static LSP's cross-connect as it was read back. It stays until the static LSP manager confirms the LSP.
struct TNQ_KOT_LSPXC_NODE_S {
    TreeLink link;
    TNQ_LSP_KEY_S key;
};

struct TNQ_KOT_CB_S {
    TNQ_KOT_TABLE_S& Table(KotTable type) { return tables[static_cast<size_t>(type)]; }

    std::array<TNQ_KOT_TABLE_S, TNQ_KOT_TABLE_COUNT> tables;
    Tree<&TNQ_KOT_LSPXC_NODE_S::link, &TNQ_KOT_LSPXC_NODE_S::key, TNQ_CompareLspKey> lspXcNodes;
};
