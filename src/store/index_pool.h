// The indexes by which forwarding engines, the standby and the backup database know an object.
//
// Fresh ones come from this board's half of the index space, so the two boards never hand out the same.
// An object that is rebuilt keeps its index, which is then reserved in the pool of whichever half it is in.
#pragma once

#include "tnq/context.h"

enum class IndexType : uint8_t { LspXc = 1, InSeg = 2, OutSeg = 3, FtId = 4 };

// Also says why an object is made: Given is for one that is rebuilt from a backup.
enum class IndexMode : uint8_t { Fresh = 0, Given = 1 };

// The pool library's codes, with one for every success.
using IndexResult = ZOBAN_POOL_RESULT;
inline constexpr IndexResult TNQ_INDEX_OK = ZOBAN_RES_ALLOCATED;

using IndexRange = ZOBAN_RES_RANGE_S;
inline constexpr IndexRange TNQ_LOWER_INDEX_RANGE{1, 1'000'000};
inline constexpr IndexRange TNQ_UPPER_INDEX_RANGE{1'000'001, 2'000'000};

IndexRange TNQ_GetSelfResPoolRange(const TNQ_LOCAL_S& ctx);
IndexRange TNQ_GetHapResPoolRange(const TNQ_LOCAL_S& ctx);

// Creates the pools that the set lacks. A failure destroys those before the one that failed.
Result TNQ_CreateIndexPool(IndexRange range, IndexPoolSet& pools, TNQ_LOCAL_S& ctx);
void TNQ_SetLspPoolStep(const IndexPoolSet& pools, const TNQ_LOCAL_S& ctx);
void TNQ_DestroyZobanResPool(TNQ_LOCAL_S& ctx);

ZOBAN_POOL_ID TNQ_GetSpecialPoolID(const IndexPoolSet& pools, IndexType type);
// The pool that owns the index; 0 when there is none.
ZOBAN_POOL_ID TNQ_GetPoolID(uint32_t index, IndexType type, const TNQ_LOCAL_S& ctx);

IndexResult TNQ_GetIndex(uint32_t& index, IndexType type, TNQ_LOCAL_S& ctx);
IndexResult TNQ_SetSpecialIndex(uint32_t index, IndexType type, TNQ_LOCAL_S& ctx);

// Write a fresh index, or reserve the given one. A failure goes to the event log.
IndexResult TNQ_AllocLspXcIndex(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx);
IndexResult TNQ_AllocInsegIndex(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx);
IndexResult TNQ_AllocOutsegIndex(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx);
IndexResult TNQ_AllocFtId(uint32_t& index, IndexMode mode, TNQ_LOCAL_S& ctx);

// Harmless, though recorded, once the pools are gone.
void TNQ_FreeIndex(uint32_t index, IndexType type, TNQ_LOCAL_S& ctx);

// Writes the half that the index lies in, but only on a master.
void TNQ_CheckIndexPoolType(uint32_t index, IndexHalf& half, const TNQ_LOCAL_S& ctx);

// Whether a master is restoring an index of the other board. It uses such an index without reserving it.
bool TNQ_IsRestoredPartnerIndex(uint32_t index, IndexMode mode, const TNQ_LOCAL_S& ctx);
