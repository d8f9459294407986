// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/action.h"
#include "frame/jobs.h"
#include "ha/config_restore.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "slspm/walk.h"

// static_lsp.h
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLspOfTunnel(const TNQ_TUNNEL_KEY_S&, const TNQ_LOCAL_S&) {
    return {};
}
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLsp(const TNQ_LSP_KEY_S&, const TNQ_LOCAL_S&) { return {}; }
