// A master with its index pools, for the tests of tunnels and of the feature blocks.
#pragma once

#include "store/index_pool.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/log.h"
#include "tnq/memory.h"

// Sets the context to master and fills both pool sets before a test body runs, the self pools from
// the lower index range and the hap pools from the upper one.
class TunnelFixture : public ComponentTest {
protected:
    static constexpr Ipv4Addr kIngress = 0x01010101;
    static constexpr Ipv4Addr kEgress = 0x02020202;
    static constexpr Ipv6Ends kEnds{{0x20, 1}, {0x20, 2}};

    TunnelFixture() {
        ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
        TNQ_CreateIndexPool(TNQ_LOWER_INDEX_RANGE, ctx.lsps.pools.auiSelfPoolId, ctx);
        TNQ_CreateIndexPool(TNQ_UPPER_INDEX_RANGE, ctx.lsps.pools.auiHapPoolId, ctx);
    }

    // For each key type, the tunnel type bit has the same value.
    static TNQ_COMMON_LSP_TUNNEL_MSG_S Request(uint16_t tunnelId, TunnelKeyType type = TunnelKeyType::P2p) {
        TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
        request.stTunnelKey =
            IsIpv6(type) ? MakeIpv6TunnelKey(type, tunnelId, kEnds) : MakeTunnelKey(type, kEgress, tunnelId, kIngress);
        request.usTunnelType = Raw(type);
        // The offsets keep name index and interface distinct between tunnels: tunnel 5 gets 1005
        // and 2005. Tests rely on the 2000 when they search by interface.
        request.uiStId = 1000 + tunnelId;
        request.uiGmplsBindIfIndex = 2000 + tunnelId;
        return request;
    }

    TNQ_TUNNEL_CB_S* Create(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request) { return TNQ_CreateTunnelCb(request, ctx); }

    // Subtracts what is free in both pools from the highest index, which gives the number taken
    // because the two ranges together run from 1 to that index. With a last index of 100 and 60 +
    // 37 free, 3 are taken.
    uint32_t FtIdsTaken() {
        const IndexPools& pools = ctx.lsps.pools;
        return TNQ_UPPER_INDEX_RANGE.last - ZOBAN_GetFreeResNum(pools.auiSelfPoolId.ftId) -
               ZOBAN_GetFreeResNum(pools.auiHapPoolId.ftId);
    }

    zok::Memory& Memory() { return firstBoard.Platform().memory; }
    size_t Blocks(MemClass memClass) { return Memory().LiveBlocks(TNQ_MemHandleId(memClass)); }
    // Only the next allocation of this class fails; other classes carry on, so a test can aim at
    // one block among several.
    void FailNext(MemClass memClass) { Memory().FailAllocation(1, TNQ_MemHandleId(memClass)); }
    uint32_t Errors(ErrorType type) { return ctx.diag.errorCounts[Raw(type)]; }
    size_t TakeFaults() { return firstBoard.TakeFaults().size(); }
};
