// The eight index pools of a board: for each kind of index, one over its own half and one over the partner's.
// An index is always returned to the pool of the half that it lies in, whichever board handed it out.
#include "store/index_pool.h"

#include <optional>

#include "frame/event_log.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// From this LSP scale on, fresh XC indexes lie apart.
constexpr uint32_t kLargeLspScale = 8192;
constexpr uint32_t kLargeScaleXcStep = 3;

struct PoolSlot {
    IndexType type;
    ZOBAN_POOL_ID IndexPoolSet::*id;
};

// In the order of creation.
constexpr PoolSlot kPoolSlots[] = {
    {IndexType::LspXc, &IndexPoolSet::lspXc},
    {IndexType::OutSeg, &IndexPoolSet::outSeg},
    {IndexType::InSeg, &IndexPoolSet::inSeg},
    {IndexType::FtId, &IndexPoolSet::ftId},
};

void ReportMissingPool(IndexType type, ZOBAN_POOL_RESULT result, TNQ_LOCAL_S& ctx) {
    constexpr ErrorType kError = ErrorType::CreatePool;
    switch (type) {
        case IndexType::LspXc:
            return TNQ_LAST_ERROR(ctx, kError, "Create LSP XC index pool failed,[uiCreateRet = 0x%x]", result);
        case IndexType::OutSeg:
            return TNQ_LAST_ERROR(ctx, kError, "Create out segment index pool failed, [uiCreateRet = 0x%x]", result);
        case IndexType::InSeg:
            return TNQ_LAST_ERROR(ctx, kError, "Create in segment index pool failed, [uiCreateRet = 0x%x]", result);
        case IndexType::FtId:
            return TNQ_LAST_ERROR(ctx, kError, "Create FT ID pool failed, [uiCreateRet = 0x%x]", result);
    }
}

std::optional<IndexHalf> HalfOf(uint32_t index) {
    if (TNQ_LOWER_INDEX_RANGE.Holds(index)) return IndexHalf::Lower;
    if (TNQ_UPPER_INDEX_RANGE.Holds(index)) return IndexHalf::Upper;
    return std::nullopt;
}

void DestroyPools(IndexPoolSet& pools, std::span<const PoolSlot> slots) {
    for (const PoolSlot& slot : slots) {
        if (pools.*slot.id != 0) ZOBAN_DestroyPool(pools.*slot.id);
        pools.*slot.id = 0;
    }
}

IndexResult AllocIndex(uint32_t& index, IndexType type, EventLogKind failure, IndexMode mode, TNQ_LOCAL_S& ctx) {
    if (mode != IndexMode::Fresh && mode != IndexMode::Given) TNQ_REPORT_FAULT();
    const IndexResult result =
        mode == IndexMode::Given ? TNQ_SetSpecialIndex(index, type, ctx) : TNQ_GetIndex(index, type, ctx);
    if (result != TNQ_INDEX_OK) TNQ_EventLogAllocIdErr(failure, Raw(type), result, ctx);
    return result;
}

}  // namespace

IndexRange TNQ_GetSelfResPoolRange(const TNQ_LOCAL_S& ctx) {
    const IndexHalf half = ctx.lsps.pools.ucSelfIndexRange;
    if (half != IndexHalf::Lower && half != IndexHalf::Upper) TNQ_REPORT_FAULT();
    return half == IndexHalf::Lower ? TNQ_LOWER_INDEX_RANGE : TNQ_UPPER_INDEX_RANGE;
}

IndexRange TNQ_GetHapResPoolRange(const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.pools.ucSelfIndexRange == IndexHalf::Lower ? TNQ_UPPER_INDEX_RANGE : TNQ_LOWER_INDEX_RANGE;
}

Result TNQ_CreateIndexPool(IndexRange range, IndexPoolSet& pools, TNQ_LOCAL_S& ctx) {
    const ZOK_MEM_HANDLE memory = TNQ_MemHandle(MemClass::IndexPool, ctx);
    for (const PoolSlot& slot : kPoolSlots) {
        if (pools.*slot.id != 0) continue;
        const bool isXcPool = slot.type == IndexType::LspXc;
        const ZOBAN_POOL_RESULT result =
            (isXcPool ? ZOBAN_CreatePool_Ex : ZOBAN_CreatePool)(memory, range, pools.*slot.id);
        if (result != ZOBAN_POOL_CREATED) {
            ReportMissingPool(slot.type, result, ctx);
            DestroyPools(pools, {kPoolSlots, &slot});
            return TNQ_ERR;
        }
        if (isXcPool) TNQ_SetLspPoolStep(pools, ctx);
    }
    return TNQ_OK;
}

void TNQ_SetLspPoolStep(const IndexPoolSet& pools, const TNQ_LOCAL_S& ctx) {
    if (ctx.config.uiLspSpec >= kLargeLspScale) ZOBAN_SetStep(pools.lspXc, kLargeScaleXcStep);
}

void TNQ_DestroyZobanResPool(TNQ_LOCAL_S& ctx) {
    DestroyPools(ctx.lsps.pools.auiSelfPoolId, kPoolSlots);
    DestroyPools(ctx.lsps.pools.auiHapPoolId, kPoolSlots);
}

ZOBAN_POOL_ID TNQ_GetSpecialPoolID(const IndexPoolSet& pools, IndexType type) {
    for (const PoolSlot& slot : kPoolSlots) {
        if (slot.type == type) return pools.*slot.id;
    }
    TNQ_REPORT_FAULT();
    return pools.ftId;
}

ZOBAN_POOL_ID TNQ_GetPoolID(uint32_t index, IndexType type, const TNQ_LOCAL_S& ctx) {
    const IndexPools& pools = ctx.lsps.pools;
    const std::optional<IndexHalf> half = HalfOf(index);
    if (!half) return 0;
    return TNQ_GetSpecialPoolID(half == pools.ucSelfIndexRange ? pools.auiSelfPoolId : pools.auiHapPoolId, type);
}

IndexResult TNQ_GetIndex(uint32_t& index, IndexType type, TNQ_LOCAL_S& ctx) {
    const IndexResult result = ZOBAN_AllocOneResID(TNQ_GetSpecialPoolID(ctx.lsps.pools.auiSelfPoolId, type), index);
    if (result != TNQ_INDEX_OK) TNQ_ERROR(ctx, "Alloc index fail[ucIndexType = %d], report fail to dru", Raw(type));
    return result;
}

IndexResult TNQ_SetSpecialIndex(uint32_t index, IndexType type, TNQ_LOCAL_S& ctx) {
    const ZOBAN_POOL_ID pool = TNQ_GetPoolID(index, type, ctx);
    if (pool == 0) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "Get pool id failed![uiIndex = 0x%x], [ucIndexType = 0x%x]", index,
                       Raw(type));
        return ZOBAN_RES_OUT_OF_RANGE;
    }
    const IndexResult result = ZOBAN_SpecifyAllocOneResID(pool, index);
    if (result == ZOBAN_RES_RESERVED) return TNQ_INDEX_OK;
    TNQ_ERROR(ctx, "Alloc special index fail,report fail to dru.[ucIndexType = %d, uiIndex = %d]", Raw(type), index);
    return result;
}

IndexResult TNQ_AllocLspXcIndex(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx) {
    const IndexResult result = AllocIndex(index, IndexType::LspXc, EventLogKind::XcIndex, mode, ctx);
    if (result == TNQ_INDEX_OK && mode == IndexMode::Fresh) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Lsp xc-index allocated: 0x%x", index);
    }
    return result;
}

IndexResult TNQ_AllocInsegIndex(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx) {
    return AllocIndex(index, IndexType::InSeg, EventLogKind::InSegmentIndex, mode, ctx);
}

IndexResult TNQ_AllocOutsegIndex(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx) {
    return AllocIndex(index, IndexType::OutSeg, EventLogKind::OutSegmentIndex, mode, ctx);
}

IndexResult TNQ_AllocFtId(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx) {
    return AllocIndex(index, IndexType::FtId, EventLogKind::FtId, mode, ctx);
}

void TNQ_FreeIndex(uint32_t index, IndexType type, TNQ_LOCAL_S& ctx) {
    const ZOBAN_POOL_ID pool = TNQ_GetPoolID(index, type, ctx);
    if (pool == 0) {
        ++ctx.lsps.freeIndexFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::FreeIndex, "Get pool id failed, [ucIndexType = 0x%x]", Raw(type));
        return;
    }
    ZOBAN_FreeOneResID(pool, index);
}

void TNQ_CheckIndexPoolType(uint32_t index, IndexHalf& half, const TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) half = HalfOf(index).value_or(half);
}

bool TNQ_IsRestoredPartnerIndex(uint32_t index, IndexMode mode, const TNQ_LOCAL_S& ctx) {
    if (mode != IndexMode::Given) return false;
    IndexHalf half = ctx.lsps.pools.ucSelfIndexRange;
    TNQ_CheckIndexPoolType(index, half, ctx);
    return half != ctx.lsps.pools.ucSelfIndexRange;
}
