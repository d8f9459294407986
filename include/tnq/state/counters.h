// How many objects of each kind exist, and how many were aged out. The counts are for the statistics
// log and the displays; no decision rests on them.
#pragma once

#include "tnq/lsp.h"
#include "zok/list.h"

// Exists while one of its counts is above zero.
struct TNQ_IF_SEG_STAT_NODE_S {
    TreeLink treeLink;
    uint32_t ifIndex;
    uint32_t inSegments;
    uint32_t outSegments;
    ListLink listLink;
};

// Each segment is counted on its interface as it is made and again as it goes, and the few interfaces of a router
// carry many segments each: the tree remembers about as many nodes as a router has interfaces, so that a count
// seldom descends it. Interface indexes are handed out in turn, so that few of them share a slot.
inline constexpr size_t TNQ_REMEMBERED_SEGMENT_INTERFACES = 1024;
using SegmentInterfaces = RememberingTree<Tree<&TNQ_IF_SEG_STAT_NODE_S::treeLink, &TNQ_IF_SEG_STAT_NODE_S::ifIndex>,
                                          TNQ_HashNumber, TNQ_REMEMBERED_SEGMENT_INTERFACES>;

struct ObjectCounters {
    // Without IPv6 and SRH tunnels.
    uint32_t TunnelCount;
    uint32_t UpTunnelCount;
    uint32_t DownTunnelCount;
    uint32_t TunnelGroupCount;

    uint32_t LspCount;  // P2P and P2MP
    uint32_t P2pLspCount;
    uint32_t P2mpLspCount;
    uint32_t IngressLspCount;
    uint32_t TransitLspCount;
    uint32_t EgressLspCount;  // not the count that the egress limit tests
    uint32_t BudLspCount;
    uint32_t InSegmentCount;  // without those of GMPLS LSPs, as is the next
    uint32_t OutSegmentCount;
    uint32_t LabelCount;  // without special labels

    uint32_t GmplsTunnelCount;
    uint32_t UpGmplsTunnelCount;
    uint32_t DownGmplsTunnelCount;
    uint32_t GmplsLspCount;
    uint32_t GmplsIngressLspCount;
    uint32_t GmplsTransitLspCouint;
    uint32_t GmplsEgressLspCount;
    // Of the GMPLS LSPs, those that are up, by role: what their statistics display shows.
    uint32_t UpGmplsIngressLspCount;
    uint32_t UpGmplsTransitLspCount;
    uint32_t UpGmplsEgressLspCount;
    uint32_t GmplsInSegmentCount;
    uint32_t GmplsOutSegmentCount;
    uint32_t GmplsRvsInSegmentCount;
    uint32_t GmplsRvsOutSegmentCount;

    // Aged after a client's smoothing, and (Nsr) after the standby's smoothing with its master.
    uint32_t TunnelAgingCount;
    uint32_t InSegmentAgingCount;
    uint32_t OutSegmentAgingCount;
    uint32_t TnlGrpAgingCount;
    uint32_t EgressOamAgingCount;
    uint32_t LeafAgingCount;
    uint32_t SrTeLspAgingCount;
    uint32_t NsrTunnelAgingCount;
    uint32_t NsrLspAgingCount;
    uint32_t NsrInSegmentAgingCount;
    uint32_t NsrOutSegmentAgingCount;

    // What the LSPs that are up add to the tunnel statistics and to the class-type map, followed as they change,
    // so that neither display walks every LSP; each LSP remembers what it added (TNQ_LSP_CB_S::counted).
    std::array<uint32_t, static_cast<size_t>(NonIngressSlot::Count)> upNonIngressLsps;
    ClassTypeCells classTypeCells;

    // The same nodes twice: to be found, and to be shown with the newest first.
    SegmentInterfaces interfaces;
    List<&TNQ_IF_SEG_STAT_NODE_S::listLink> interfaceList;
};
