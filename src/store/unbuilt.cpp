// What the store does not keep yet: the SR-TE record of a tunnel's far end.
#include "store/srte.h"

std::optional<SrTeTunnelRemote> TNQ_GetSrTeTunnelRemote(const TNQ_TUNNEL_CB_S&, const TNQ_LOCAL_S&) {
    return std::nullopt;
}
