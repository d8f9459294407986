// The trees and index pools of LSPs, their segments and what hangs on them.
#pragma once

#include <utility>

#include "tnq/interface.h"
#include "tnq/lsp.h"
#include "tnq/oam.h"
#include "tnq/segment_routing.h"
#include "tnq/subscription.h"
#include "tnq/text.h"
#include "zok/resource_pool.h"

// The two boards take their fresh indexes from different halves of the index space.
enum class IndexHalf : uint8_t { Lower = 0, Upper = 1 };

// One pool for each kind of index, over one half. 0 is a pool that has not been created.
struct IndexPoolSet {
    ZOBAN_POOL_ID lspXc;
    ZOBAN_POOL_ID outSeg;
    ZOBAN_POOL_ID inSeg;
    ZOBAN_POOL_ID ftId;
};

struct IndexPools {
    IndexHalf ucSelfIndexRange;
    IndexPoolSet auiSelfPoolId;
    IndexPoolSet auiHapPoolId;  // the partner's indexes, reserved here so that they survive a switchover
};

enum class AgedKind : uint32_t {
    Tunnel,
    TunnelGroup,
    EgressOam,
    InSegment,
    OutSegment,
    Leaf,
    Lsp,
    AssociatedGroup,
    SrTeLsp,
    BindingSid,
    Socket,
};
inline constexpr size_t TNQ_AGED_KIND_COUNT = 11;

// The objects of one kind that were aged out within the last moments, waiting to be logged as one record.
struct AgingLog {
    using Text = FixedText<5120>;

    HOZUN_TIMER flushTimer;
    uint32_t peerComponent;
    uint32_t smoothVersion;
    uint32_t recorded;
    uint32_t discarded;
    Text* text;  // owned
};

struct LspStore {
    LspsByKey byKey;  // every LSP but those of the next tree
    LspsByKey ipv6ByKey;
    LspsByIngress byIngress;  // of the LSPs of byKey
    LspsByEgress byEgress;
    Ipv6LspsByIngress ipv6ByIngress;  // of those of ipv6ByKey
    Ipv6LspsByEgress ipv6ByEgress;
    LspsBySegmentLack bySegmentLack;  // of the LSPs of both
    LspsByXcIndex byXcIndex;
    InSegsByIndex inSegsByIndex;
    InSegsByNonNullLabel inSegsByNonNullLabel;
    InSegsByLabel inSegsByLabel;  // every in-segment that has a label, special and shared ones too
    OutSegsByIndex outSegsByIndex;
    OutSegsByLabel outSegsByLabel;  // every out-segment, by the label it sends
    // The other blocks that hold an index of the out-segments' pool: see store/next_hop_index.h.
    FrrPartsByIndex frrPartsByIndex;
    LabelStacksByIndex labelStacksByIndex;  // of LSPs and stick labels
    SidStacksByIndex sidStacksByIndex;
    BackupLabelTree backupLabels;
    HeldXcIndexTree heldXcIndexes;  // see store/slot_indexes.h
    FilledSlotTree filledSlots;     // the same
    ReverseAssociationTree reverseAssociations;
    SessionTree sessions;
    uint32_t sessionsSharingFtId;  // that hold an FtId which they do not own
    uint32_t p2pEgressLspCount;    // what the egress limit is tested against; raised by LSP control
    // Of the LSPs of both key trees. Walks that look only for such LSPs need not visit the others when
    // there is none, which spares them a pass over a large tree.
    uint32_t staticLabelLsps;  // whose keys have static labels
    uint32_t labelStacks;      // that hold a label stack

    StickLabelsByLabel stickLabelsByLabel;
    StickLabelsByXcIndex stickLabelsByXcIndex;
    StickLabelsByPlspId stickLabelsByPlspId;
    BindingSidTree bindingSids;
    BindingSidRequestTree bindingSidRequests;
    RemoteLabelsByLabel remoteLabelsByLabel;
    RemoteLabelsByTunnel remoteLabelsByTunnel;
    SrTpReverseAssociationTree srTpReverseAssociations;
    uint32_t srTpReverseAssociationFailures;

    InterfaceTree interfaces;
    NextHopTree nextHops;

    LspSubscriptionTree lspSubscriptions;
    TunnelSubscriptionTree tunnelSubscriptions;
    CrcSubscriberList crcSubscribers;
    RouteSubscriptionTree routeSubscriptions;
    SlspRouteSubscriptionTree slspRouteSubscriptions;
    SlspRouteSubscriptionTree droppedRouteSubscriptions;  // dropped whole at a grant of RM4, freed by a job

    EgressOamByKey egressOam;
    EgressOamByBackwardTunnel egressOamByBackwardTunnel;
    TtsiEventTree<Ipv4Addr> ttsiEvents;
    TtsiEventTree<Ipv6Addr> ipv6TtsiEvents;

    IndexPools pools;
    uint32_t freeIndexFailures;
    std::array<AgingLog, TNQ_AGED_KIND_COUNT> agingLogs;

    // Of both trees, whose key types differ.
    LspTypeCounts typeCounts;

    LspsByKey& TreeFor(const TNQ_LSP_KEY_S& key) { return key.IsIpv6() ? ipv6ByKey : byKey; }
    const LspsByKey& TreeFor(const TNQ_LSP_KEY_S& key) const { return key.IsIpv6() ? ipv6ByKey : byKey; }

    // An LSP enters and leaves its key tree only here, so that the indexes by its ends and by its lack of segments
    // follow it.
    bool LinkByKey(TNQ_LSP_CB_S& lsp) {
        if (!TreeFor(lsp.key).Insert(lsp)) return false;
        if (assembling_ && !assembled_) {
            assembled_ = &lsp;
            lsp.segmentLack = 0;
        } else {
            lsp.segmentLack = TNQ_SegmentLackOf(lsp);
            if (lsp.segmentLack != 0) (void)bySegmentLack.Insert(lsp);
        }
        if (lsp.key.IsIpv6()) {
            (void)ipv6ByIngress.Insert(lsp);
            (void)ipv6ByEgress.Insert(lsp);
        } else {
            (void)byIngress.Insert(lsp);
            (void)byEgress.Insert(lsp);
        }
        return true;
    }
    void UnlinkByKey(TNQ_LSP_CB_S& lsp) {
        if (!lsp.byKey.IsLinked()) return;
        TreeFor(lsp.key).Erase(lsp);
        bySegmentLack.Erase(lsp);
        lsp.segmentLack = 0;
        if (&lsp == assembled_) assembled_ = nullptr;
        if (lsp.key.IsIpv6()) {
            ipv6ByIngress.Erase(lsp);
            ipv6ByEgress.Erase(lsp);
        } else {
            byIngress.Erase(lsp);
            byEgress.Erase(lsp);
        }
    }

    // Whoever adds a segment to an LSP, takes one away, or changes the key, index or direction of one calls this
    // after, so that bySegmentLack follows what the LSP lacks.
    void NoteSegments(TNQ_LSP_CB_S& lsp) {
        if (&lsp == assembled_ || !lsp.byKey.IsLinked()) return;
        const uint8_t lack = TNQ_SegmentLackOf(lsp);
        if (lack == lsp.segmentLack) return;
        bySegmentLack.Erase(lsp);
        lsp.segmentLack = lack;
        if (lack != 0) (void)bySegmentLack.Insert(lsp);
    }

    // A request's blocks are made one after the other in one call: the LSP, a segment on each side, the ctrl block.
    // Meanwhile the LSP that it names, or the first that it makes, keeps the place that it had in bySegmentLack or
    // stays out of it, and takes its place once they are all there: a transit LSP would otherwise enter that index
    // and leave it again as each segment came. Nothing reads the index within the call, and one request's blocks are
    // made inside no other's.
    class Assembly {
    public:
        Assembly(LspStore& store, TNQ_LSP_CB_S* lsp) : store_(store) {
            store.assembling_ = true;
            store.assembled_ = lsp;
        }
        Assembly(const Assembly&) = delete;
        ~Assembly() {
            store_.assembling_ = false;
            if (TNQ_LSP_CB_S* lsp = std::exchange(store_.assembled_, nullptr)) store_.NoteSegments(*lsp);
        }

    private:
        LspStore& store_;
    };

private:
    bool assembling_ = false;
    TNQ_LSP_CB_S* assembled_ = nullptr;  // while assembling, the LSP that NoteSegments leaves alone
};
