// A standby's blocks that hold an out-segment index: out-segments, their FRR parts, and the label and SID
// stacks of LSPs and stick labels. The master gives such an index to a new block only once it has let the
// index go, so whichever block of the standby still holds it is stale and gives it up to the newcomer.
#include "ha/feature_standby.h"
#include "ha/standby.h"
#include "kot/sr_records.h"
#include "store/index_pool.h"
#include "store/srte.h"
#include "tests/ha/backup_test.h"

namespace {

enum class Holder { OutSegment, FrrPart, LabelStack, SidStack, StickLabelStack };
constexpr std::array kHolders{Holder::OutSegment, Holder::FrrPart, Holder::LabelStack, Holder::SidStack,
                              Holder::StickLabelStack};

std::string NameOf(Holder kind, uint16_t n) {
    constexpr std::array kNames{"out-segment", "FRR part", "label stack", "SID stack", "stick label's stack"};
    return std::string(kNames[static_cast<size_t>(kind)]) + " " + std::to_string(n);
}

// The master's indexes lie in the lower half, the standby's own in the upper.
constexpr uint32_t kShared = 500;
constexpr uint32_t kPartnersShared = 1'000'500;  // of the upper half, which a master restarted in place does not own
constexpr uint32_t XcIndexOf(uint16_t n) { return 100 + n; }
constexpr uint32_t OwnIndexOf(uint16_t n) { return 200 + n; }  // of the segment that an FRR part protects

class NextHopIndex : public BackupTest {
protected:
    NextHopIndex(TNQ_HA_ROLE_E role, IndexHalf half) { StartAs(role, half); }

    static TNQ_LSP_KEY_S KeyOf(Holder kind, uint16_t n) {
        return LspKeyOf(kind == Holder::SidStack ? LspKeyType::Srh : LspKeyType::P2p, n);
    }

    static TNQ_SRTE_LABEL_STACK_S LabelStackOf(uint16_t n, uint32_t index) {
        return {.ucLabelNum = 1, .stackIndex = index, .labels = {SrTeLabel{16000U + n, 1}}};
    }

    // Applies the master's backup of block `n` of the kind, which names `index`. Blocks of different numbers
    // belong to different LSPs or stick labels.
    void Apply(Holder kind, uint16_t n, uint32_t index) {
        // A master reads an SR-TE LSP back from its record; the other kinds come as the standby's do.
        if (kind == Holder::LabelStack && TNQ_IsMaster(ctx)) {
            TNQ_COR_KOT_ProcSrLspInfo(KeyOf(kind, n), {.lspXcIndex = XcIndexOf(n)}, LabelStackOf(n, index), {}, ctx);
            return;
        }
        if (kind == Holder::StickLabelStack) {
            TNQ_STICK_LABEL_CB_S image{};
            image.StickLabel = 3000 + n;
            image.LspXcIndex = XcIndexOf(n);
            image.PLspId = n;
            image.StickLabelStatus = TNQ_LABEL_STATUS_READY;
            TNQ_COMMON_LSP_MSG_S request{};
            request.stSrTeLabelStack = LabelStackOf(n, index);
            TNQ_SlaveProcUpdStickLabel(image, request, ctx);
            return;
        }
        TNQ_COMMON_LSP_MSG_S backup{};
        backup.stLspKey = KeyOf(kind, n);
        backup.ucLsrRole =
            kind == Holder::OutSegment || kind == Holder::FrrPart ? NodeRole::Transit : NodeRole::Ingress;
        backup.LspXcIndex = XcIndexOf(n);
        switch (kind) {
            case Holder::OutSegment:
            case Holder::FrrPart: {
                backup.usLspKind = TNQ_LSP_TYPE_P2P;
                auto* entry = TNQ_New<OutSegBackup>(MemClass::Scratch, ctx);
                const bool frr = kind == Holder::FrrPart;
                entry->seg = OutSegOf(8, 1000 + n, 1500, frr ? OwnIndexOf(n) : index);
                entry->FRROutSegIndex = frr ? index : TNQ_INVALID_INDEX;
                backup.outSegments.Insert(*entry);
                break;
            }
            case Holder::LabelStack:
                backup.usLspKind = TNQ_LSP_TYPE_SRTE;
                backup.uiPresentFlags = TNQ_TLV_FLAG_LABEL_STACK;
                backup.stSrTeLabelStack = LabelStackOf(n, index);
                break;
            case Holder::SidStack:
                backup.usLspKind = TNQ_LSP_TYPE_SRH;
                backup.uiPresentFlags = TNQ_TLV_FLAG_SID_STACK;
                backup.stSidStack = {
                    .ucSidNum = 1, .stackIndex = index, .sids = {Srv6Sid{{0x20, 1, 0, 0, 0, 0, 9}, 1}}};
                break;
            case Holder::StickLabelStack: break;
        }
        TNQ_SlaveProcRBUpdLsp(backup, ctx);
        TNQ_SlaveReleaseTempLsp(backup);
    }

    // What aging does to the whole LSP or stick label of the block.
    void AgeOut(Holder kind, uint16_t n) {
        if (kind == Holder::StickLabelStack) {
            if (TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(3000 + n, ctx)) {
                TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
            }
        } else if (TNQ_LSP_CB_S* lsp = ctx.lsps.TreeFor(KeyOf(kind, n)).Find(KeyOf(kind, n))) {
            TNQ_SlaveDeleteLsp(*lsp, ctx);
        }
    }

    // Every block of the store whose next-hop entry has the index, found by walking all of them.
    std::vector<std::string> HoldersOf(uint32_t index) const {
        std::vector<std::string> names;
        for (const TNQ_OUT_SEGMENT_CB_S& outSeg : ctx.lsps.outSegsByIndex) {
            const uint16_t n = outSeg.lsp->key.tunnelId;
            if (outSeg.OutSegIndex == index) names.push_back(NameOf(Holder::OutSegment, n));
            if (outSeg.frr && outSeg.frr->FRROutSegIndex == index) names.push_back(NameOf(Holder::FrrPart, n));
        }
        for (const LspsByKey* tree : {&ctx.lsps.byKey, &ctx.lsps.ipv6ByKey}) {
            for (const TNQ_LSP_CB_S& lsp : *tree) {
                if (lsp.SrteLabeStack && lsp.SrteLabeStack->LabelStackIndex == index) {
                    names.push_back(NameOf(Holder::LabelStack, lsp.key.tunnelId));
                }
                if (lsp.Ipv6SIDLsp && lsp.Ipv6SIDLsp->SIDStackIndex == index) {
                    names.push_back(NameOf(Holder::SidStack, lsp.key.tunnelId));
                }
            }
        }
        for (const TNQ_STICK_LABEL_CB_S& stick : ctx.lsps.stickLabelsByXcIndex) {
            if (stick.SrteLabeStack && stick.SrteLabeStack->LabelStackIndex == index) {
                names.push_back(NameOf(Holder::StickLabelStack, static_cast<uint16_t>(stick.PLspId)));
            }
        }
        return names;
    }

    // Whether the LSP or stick label of block `n` of the kind is still held.
    bool Holds(Holder kind, uint16_t n) {
        if (kind == Holder::StickLabelStack) return TNQ_GetSrTeStickLabelCb(3000 + n, ctx) != nullptr;
        return ctx.lsps.TreeFor(KeyOf(kind, n)).Find(KeyOf(kind, n)) != nullptr;
    }

    bool IsReserved(uint32_t index) {
        if (TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx) != TNQ_INDEX_OK) return true;
        TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        return false;
    }
};

class StandbyNextHopIndex : public NextHopIndex {
protected:
    StandbyNextHopIndex() : NextHopIndex(TNQ_HA_ROLE_STANDBY, IndexHalf::Upper) {}
};

class RestartedMasterNextHopIndex : public NextHopIndex {
protected:
    RestartedMasterNextHopIndex() : NextHopIndex(TNQ_HA_ROLE_MASTER, IndexHalf::Lower) {}
};

using testing::ElementsAre;
using testing::IsEmpty;

// Each kind of block holds the index, and the master gives it to each kind of block of another LSP or stick
// label. The newcomer alone holds it afterwards, so that a promoted board sends the engines one entry for it,
// and the aging of the old block's owner leaves it reserved. The owner of an old stack is released with it,
// as a promoted board could neither back it up nor record it without one.
TEST_F(StandbyNextHopIndex, AStaleHolderOfAnyKindGivesTheIndexToANewcomerOfAnyKind) {
    for (Holder holder : kHolders) {
        for (Holder taker : kHolders) {
            SCOPED_TRACE(NameOf(holder, 1) + " holds the index that " + NameOf(taker, 2) + " takes");
            Apply(holder, 1, kShared);
            ASSERT_THAT(HoldersOf(kShared), ElementsAre(NameOf(holder, 1)));

            Apply(taker, 2, kShared);
            EXPECT_THAT(HoldersOf(kShared), ElementsAre(NameOf(taker, 2)));
            // An SR LSP or stick label is never without its stack on the master, so it goes with the stack.
            const bool stack = holder != Holder::OutSegment && holder != Holder::FrrPart;
            EXPECT_EQ(Holds(holder, 1), !stack) << "the owner of the old block";
            AgeOut(holder, 1);
            EXPECT_THAT(HoldersOf(kShared), ElementsAre(NameOf(taker, 2)));
            EXPECT_TRUE(IsReserved(kShared));

            AgeOut(taker, 2);
            EXPECT_THAT(HoldersOf(kShared), IsEmpty());
            EXPECT_FALSE(IsReserved(kShared));
            ASSERT_EQ(Taken(IndexType::OutSeg), 0U) << "an index was left behind";
        }
    }
}

// A backup whose FRR part names its own segment's index is no master's: the segment keeps its index.
TEST_F(StandbyNextHopIndex, AnFrrPartIsNotGivenItsOwnSegmentsIndex) {
    TNQ_COMMON_LSP_MSG_S backup{};
    backup.stLspKey = KeyOf(Holder::FrrPart, 1);
    backup.usLspKind = TNQ_LSP_TYPE_P2P;
    backup.ucLsrRole = NodeRole::Transit;
    backup.LspXcIndex = XcIndexOf(1);
    auto* entry = TNQ_New<OutSegBackup>(MemClass::Scratch, ctx);
    entry->seg = OutSegOf(8, 1001, 1500, kShared);
    entry->FRROutSegIndex = kShared;
    backup.outSegments.Insert(*entry);
    TNQ_SlaveProcRBUpdLsp(backup, ctx);
    TNQ_SlaveReleaseTempLsp(backup);
    EXPECT_THAT(HoldersOf(kShared), ElementsAre(NameOf(Holder::OutSegment, 1)));
    AgeOut(Holder::FrrPart, 1);
    EXPECT_FALSE(IsReserved(kShared));
}

// A master restarted in place reads its records back one by one, among them some written before its last
// promotion, and takes an index of its partner's half without the pool. Which of two records that name one such
// index is stale cannot be told there, so the block read back first keeps the index and the later one is not
// rebuilt: an SR-TE LSP or stick label comes again from TEM's smoothing, an FRR part from its next bind, and an
// LSP whose out-segment is refused is released when it has nothing else. Only an out-segment is found by its
// index, and gives it up to a later one, as on a standby.
TEST_F(RestartedMasterNextHopIndex, TheBlockReadBackFirstKeepsAnIndexOfThePartnersHalf) {
    constexpr std::array kReadBack{Holder::OutSegment, Holder::FrrPart, Holder::LabelStack, Holder::StickLabelStack};
    for (Holder holder : kReadBack) {
        for (Holder taker : kReadBack) {
            SCOPED_TRACE(NameOf(holder, 1) + " holds the index that " + NameOf(taker, 2) + " names");
            Apply(holder, 1, kPartnersShared);
            ASSERT_THAT(HoldersOf(kPartnersShared), ElementsAre(NameOf(holder, 1)));

            Apply(taker, 2, kPartnersShared);
            const bool takesOver = holder == Holder::OutSegment && taker == Holder::OutSegment;
            EXPECT_THAT(HoldersOf(kPartnersShared), ElementsAre(NameOf(takesOver ? taker : holder, takesOver ? 2 : 1)));
            EXPECT_EQ(Holds(taker, 2), taker == Holder::FrrPart || takesOver)
                << "the LSP or stick label of the later record";

            AgeOut(holder, 1);
            AgeOut(taker, 2);
            EXPECT_THAT(HoldersOf(kPartnersShared), IsEmpty());
            ASSERT_EQ(Taken(IndexType::OutSeg), 0U) << "an index was left behind";
        }
    }
}

}  // namespace
