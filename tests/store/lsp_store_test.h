// The fixture of the tests of LSPs and their kin: a master with its index pools, and short ways to fill its store.
#pragma once

#include <map>

#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

inline constexpr Ipv4Addr kIngressId = 0x01010101;
inline constexpr Ipv4Addr kEgressId = 0x09090909;
inline constexpr Ipv6Ends kIpv6Ends{{0x20, 1, 1}, {0x20, 1, 9}};

// An LSP of the tunnel that AddTunnel makes for the same id.
inline TNQ_LSP_KEY_S LspKeyOf(LspKeyType type, uint16_t tunnelId, uint16_t lspId = 1) {
    if (IsIpv6(type)) return MakeIpv6LspKey(type, tunnelId, lspId, kIpv6Ends);
    return MakeLspKey(type, tunnelId, lspId, {kEgressId, kIngressId, kIngressId, 0});
}

inline TNQ_LSP_KEY_S P2pKeyOf(uint16_t tunnelId, uint16_t lspId = 1) {
    return LspKeyOf(LspKeyType::P2p, tunnelId, lspId);
}

// The message is zeroed before key, kind and role are filled in, so a test sets just the fields it
// is about. The kind is taken from the key's type to keep the two in agreement.
struct LspRequest : TNQ_COMMON_LSP_MSG_S {
    LspRequest(const TNQ_LSP_KEY_S& key, NodeRole role) : TNQ_COMMON_LSP_MSG_S{} {
        stLspKey = key;
        usLspKind = Raw(key.type);
        ucLsrRole = role;
    }
};

// An index of 0 goes with IndexMode::Fresh, where the pool chooses. Tests that pass
// IndexMode::Given put the wanted index here.
inline InSegRequest InSegOf(uint32_t ifIndex, Ipv4Addr prevHop, uint32_t label, uint32_t index = 0) {
    return {.uiInIfIndex = ifIndex, .stPrevHopAddr = prevHop, .uiInLabel = label, .InSegIndex = index};
}

// The next hop is fixed, so out-segments of one LSP differ in their key by interface and label
// alone. Repeating both gives a duplicate key.
inline OutSegRequest OutSegOf(uint32_t ifIndex, uint32_t label, uint32_t mtu = 1500, uint32_t index = 0) {
    return {.uiOutIfIndex = ifIndex, .stNextHop = 0x0A000002, .uiOutLabel = label, .uiMtu = mtu, .OutSegIndex = index};
}

class LspStoreTest : public ComponentTest {
protected:
    // The assertions live in StartAs because GoogleTest allows fatal ones in functions returning
    // void but not in a constructor. If one fails here, the test body isn't run.
    LspStoreTest() { StartAs(TNQ_HA_ROLE_MASTER, IndexHalf::Lower); }

    // Can be called again to turn the fixture into a standby. The old pools are destroyed first,
    // so do this before creating anything that holds an index. Role and half must be set before
    // the ranges are asked for, since those calls get nothing but the context.
    void StartAs(TNQ_HA_ROLE_E role, IndexHalf half) {
        TNQ_DestroyZobanResPool(ctx);
        ctx.work.CompWorkMode = role;
        pools.ucSelfIndexRange = half;
        ASSERT_EQ(TNQ_CreateIndexPool(TNQ_GetSelfResPoolRange(ctx), pools.auiSelfPoolId, ctx), TNQ_OK);
        ASSERT_EQ(TNQ_CreateIndexPool(TNQ_GetHapResPoolRange(ctx), pools.auiHapPoolId, ctx), TNQ_OK);
    }

    // Turns a null result into an exception, which GoogleTest reports as a failure of the test, so
    // callers can use the reference without a check of their own. To expect a refusal, call the
    // create function directly and compare with nullptr.
    template <class T>
    static T& Made(T* block) {
        if (!block) throw std::runtime_error("the store refused");
        return *block;
    }

    TNQ_LSP_CB_S& AddLsp(const TNQ_LSP_KEY_S& key, NodeRole role = NodeRole::Transit) {
        return Made(TNQ_CreateLspCb(LspRequest(key, role), IndexMode::Fresh, ctx));
    }

    TNQ_IN_SEGMENT_CB_S& AddInSeg(TNQ_LSP_CB_S& lsp, uint32_t ifIndex, Ipv4Addr prevHop, uint32_t label) {
        return Made(TNQ_CreateInSegCb(InSegOf(ifIndex, prevHop, label), lsp, IndexMode::Fresh, ctx));
    }

    // With the default label, a second segment on the same LSP needs another interface.
    TNQ_OUT_SEGMENT_CB_S& AddOutSeg(TNQ_LSP_CB_S& lsp, uint32_t ifIndex, uint32_t label = 100, uint32_t mtu = 1500) {
        return Made(TNQ_CreateOutSegCb(OutSegOf(ifIndex, label, mtu), {}, lsp, IndexMode::Fresh, ctx));
    }

    // Links the leaf by hand in both directions: the leaf points to its owner and the LSP's
    // container holds the leaf. Role and address together form the key, so one address may appear
    // under two roles.
    TNQ_LEAF_CB_S& AddLeaf(TNQ_LSP_CB_S& lsp, NodeRole role, Ipv4Addr address) {
        auto& leaf = Made(TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx));
        leaf.key = {role, address};
        leaf.owner = &lsp;
        lsp.leaves.Insert(leaf);
        return leaf;
    }

    // The stack has its own index but belongs to nobody yet. The caller has to attach it to an LSP
    // or a stick label, through which it is later released.
    TNQ_SRTE_STACK_CB_S& NewStack() {
        auto& stack = Made(TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx));
        TNQ_AllocOutsegIndex(stack.LabelStackIndex, IndexMode::Fresh, ctx);
        return stack;
    }

    // Its name index is its id. The key is IPv6 if the type bits say so.
    TNQ_TUNNEL_CB_S* TryAddTunnel(uint16_t id, uint16_t type = TNQ_TNNL_TYPE_P2P) {
        // Returns null if the store refuses, unlike AddTunnel. The IPv6 bit wins over the P2MP
        // bit: with both set, the key is still of type Ipv6.
        TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
        const auto keyType = (type & TNQ_TNNL_TYPE_P2MP) != 0 ? TunnelKeyType::P2mp : TunnelKeyType::P2p;
        request.stTunnelKey = IsIpv6TunnelType(type) ? MakeIpv6TunnelKey(TunnelKeyType::Ipv6, id, kIpv6Ends)
                                                     : MakeTunnelKey(keyType, kEgressId, id, kIngressId);
        request.usTunnelType = type;
        request.uiStId = id;
        return TNQ_CreateTunnelCb(request, ctx);
    }

    TNQ_TUNNEL_CB_S& AddTunnel(uint16_t id, uint16_t type = TNQ_TNNL_TYPE_P2P) { return Made(TryAddTunnel(id, type)); }

    // Affects one allocation of the given class, so call it directly before the step that is meant
    // to fail; later allocations succeed again.
    void FailNextAllocation(MemClass memClass) {
        firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(memClass));
    }

    // The size of a pool is taken to be the last index of the lower range, whichever half the pool
    // covers. If that were 1000 and 998 were free, 2 would be taken.
    uint32_t Taken(IndexType type, const IndexPoolSet& set) const {
        return TNQ_LOWER_INDEX_RANGE.last - ZOBAN_GetFreeResNum(TNQ_GetSpecialPoolID(set, type));
    }
    // Adds the own pool and the partner's, so it doesn't matter which of them an index came from.
    uint32_t Taken(IndexType type) const { return Taken(type, pools.auiSelfPoolId) + Taken(type, pools.auiHapPoolId); }

    // How much of everything the store holds. Equal before and after means that nothing was left behind.
    std::map<std::string, size_t> Holdings() {
        const LspStore& s = ctx.lsps;
        const ObjectCounters& c = ctx.counts;
        // Related containers and counters share an entry. The names serve to show, when two maps
        // differ, which group has changed.
        std::map<std::string, size_t> holdings = {
            {"lsps by key", s.byKey.Size() + s.ipv6ByKey.Size()},
            {"lsps by index", s.byXcIndex.Size()},
            {"in-segments", s.inSegsByIndex.Size()},
            {"labels", s.inSegsByLabel.Size() + s.inSegsByNonNullLabel.Size()},
            {"out-segments", s.outSegsByIndex.Size()},
            {"sessions", s.sessions.Size()},
            {"backup labels", s.backupLabels.Size()},
            {"stick labels",
             s.stickLabelsByLabel.Size() + s.stickLabelsByXcIndex.Size() + s.stickLabelsByPlspId.Size()},
            {"tunnels", ctx.tunnels.byFtId.Size() + ctx.tunnels.byStId.Size()},
            {"tunnel counts", c.TunnelCount + c.UpTunnelCount + c.DownTunnelCount},
            {"lsp counts", c.LspCount + c.P2pLspCount + c.P2mpLspCount + c.GmplsLspCount},
            {"role counts", c.IngressLspCount + c.TransitLspCount + c.EgressLspCount + c.BudLspCount},
            {"gmpls role counts", c.GmplsIngressLspCount + c.GmplsTransitLspCouint + c.GmplsEgressLspCount},
            {"segment counts", c.InSegmentCount + c.OutSegmentCount + c.LabelCount},
            {"counted interfaces", c.interfaces.Size()},
        };
        // Indexes and memory blocks are counted apart from the containers, so something that was
        // allocated but never linked, or unlinked but never freed, still shows.
        for (IndexType type : {IndexType::LspXc, IndexType::InSeg, IndexType::OutSeg, IndexType::FtId}) {
            holdings["indexes of type " + std::to_string(Raw(type))] = Taken(type);
        }
        using enum MemClass;
        for (MemClass memClass : {OutSegment, TunnelCompanion, InSegment, Subscription, Interface, Crc, Ring, Oam,
                                  Session, Gmpls, LspAndTunnel, SrTp}) {
            holdings["blocks of class " + std::to_string(Raw(memClass))] =
                firstBoard.Platform().memory.LiveBlocks(TNQ_MemHandleId(memClass));
        }
        return holdings;
    }

    // Whether an assertion was reported since this was last asked.
    bool Asserted() { return !firstBoard.TakeFaults().empty(); }

    // Initialised before the constructor's body runs, although it is declared last, so StartAs can
    // already use it there.
    IndexPools& pools = ctx.lsps.pools;
};
