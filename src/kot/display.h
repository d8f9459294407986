// The display of stored records: the selects that the display classes begin, the rows those selects
// deliver and the pages that show them, one record layout a class.
#pragma once

#include <span>

#include "config/query.h"
#include "kot/database.h"
#include "tnq/wire/kot_displays.h"
#include "zok/qob.h"

using kotd::TNQ_KOT_DISPLAY_CURSOR_S;

// Writes one row into a zeroed output record of its class.
using KotDisplayFiller = Result (*)(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);

// Starting a display. The handle is preset to TNQ_NO_SELECT_HANDLE and holds the select's on success.
Result TNQ_COR_KOT_StartDisplayQuery(KotTable type, uint32_t& select, TNQ_LOCAL_S& ctx);
// An exact select of the one record of the key that `keyWord`, `keyRecord`, `tunnelKey` and `extraWord` name
// for the table.
Result TNQ_COR_KOT_StartDispSpecifyOne(KotTable type, uint32_t keyWord, const TNQ_LSP_KEY_S* keyRecord,
                                       const TNQ_TUNNEL_KEY_S* tunnelKey, uint32_t extraWord, uint32_t& select,
                                       TNQ_LOCAL_S& ctx);
// Writes the key TLV of that record; nothing for a table without a key form.
Result TNQ_COR_KOT_EncodeKey(KotTable type, uint32_t keyWord, const TNQ_LSP_KEY_S* keyRecord,
                             const TNQ_TUNNEL_KEY_S* tunnelKey, uint32_t extraWord, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeSlspInfoTlv(const TNQ_LSP_KEY_S& keyRecord, TlvWriter& out, TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_ProcDisplayOneReady(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayOneFailed(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayOneFinish(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_EndDisplayOne(const KOT_QUERY_S& query, TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_StartDisplaySpecifyTreeNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StartDisplayTimer(TNQ_KOT_DISPLAY_NODE_S& node, TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_DisplayTreeInsertNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_DisplayTreeDeleteNode(KotTable type, uint32_t select, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_SetDisplayEndSelectFlag(KotTable type, uint32_t select, uint32_t value, TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_GetDisplayEndSelectFlag(KotTable type, uint32_t select, uint32_t& value, const TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_AddRecToDisplayQueue(const TNQ_KOT_SELECT_REC_S& fetched, KotTable type,
                                        TNQ_KOT_DISPLAY_NODE_S& node, TNQ_LOCAL_S& ctx);

// One page of the display of `cursor`, `perPage` records of `recordSize` bytes at most. A filter, where
// given, drops records after they were taken from the queue.
using KotDisplayFilter = bool (*)(std::span<const uint8_t> record, uint32_t wanted);
Result TNQ_ProcQueryKotDataOutput(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx, const TNQ_KOT_DISPLAY_CURSOR_S& cursor,
                                  uint32_t perPage, uint32_t recordSize, KotDisplayFiller filler, uint32_t classId);
Result TNQ_ProcQueryKotFilteredOutput(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx,
                                      const TNQ_KOT_DISPLAY_CURSOR_S& cursor, uint32_t perPage, uint32_t recordSize,
                                      KotDisplayFiller filler, uint32_t classId, KotDisplayFilter filter,
                                      uint32_t wanted);

// The fillers of the display classes.
Result TNQ_FillKotIfCbInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotTunnelCbInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotTnlGroup(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotXcInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotEgressOam(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotSLspReq(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotBiStaticCrLsp(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotStaticCrLsp(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotRingInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotRingApsInfo(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_FillKotRingOam(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_ProQueryKotSrLspFill(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
Result TNQ_ProQueryKotStickLabelFill(const TNQ_KOT_DISPLAY_REC_S& row, std::span<uint8_t> record, TNQ_LOCAL_S& ctx);
