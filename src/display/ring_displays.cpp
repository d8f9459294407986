// The displays of the static LSP manager's protection rings: a ring's basic data, its APS protection and its
// bandwidth one ring a record, their count, and the members of one ring: the nodes of its map, its virtual
// nodes and its sink nodes with the XC indexes of their four ring LSPs.
//
// A page holds the asked number of records, and at least one: a query number of 0 would otherwise leave the
// first member as the cursor of every page. Each map record carries its own node's LSR id.
#include "tnq/wire/ring_displays.h"

#include <algorithm>

#include "config/query.h"
#include "config/request.h"
#include "display/display.h"
#include "display/static_display.h"
#include "slspm/ring_data.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace ted::rings;

static_assert(kRingNameSize == TNQ_RING_TEXT_SIZE, "a ring's name fills its column");

// A full page whose more-records mark could not be set.
constexpr Result kPageUnmarked = 4402;

uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value); }

Result AddRecord(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddRec(response, record, classId); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

// The first condition's ring id; `present` tells whether there was a condition at all. Another field is
// `wrongField`'s to tell and leaves the ring id 0.
Result ReadRingIdCond(const QOB_ATOM_S& atom, uint32_t& ringId, bool& present, const char* wrongField,
                      TNQ_LOCAL_S& ctx) {
    ringId = 0;
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) {
        TNQ_ERROR(ctx, "get cond num failed");
        return TNQ_ERR_FAILED;
    }
    present = count != 0;
    if (!present) return TNQ_OK;
    QOB_FIELD_COND_S condition;
    if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, 0, condition); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
        return TNQ_ERR_FAILED;
    }
    if (condition.fieldId == kRingIdField) {
        ringId = condition.Number();
    } else {
        TNQ_ERROR(ctx, "%s", wrongField);
    }
    return TNQ_OK;
}

// What the three ring classes read: no condition, or one of another field, lists every ring.
Result ReadRingCond(const QOB_ATOM_S& atom, uint32_t& ringId, const char* wrongField, TNQ_LOCAL_S& ctx) {
    bool present = false;
    return ReadRingIdCond(atom, ringId, present, wrongField, ctx);
}

// The members need a ring: without a condition the query fails.
Result ReadMemberCond(const QOB_ATOM_S& atom, uint32_t& ringId, const char* noCondition, const char* wrongField,
                      TNQ_LOCAL_S& ctx) {
    bool present = false;
    if (Result result = ReadRingIdCond(atom, ringId, present, wrongField, ctx); result != TNQ_OK) return result;
    if (present) return TNQ_OK;
    TNQ_ERROR(ctx, "%s", noCondition);
    return TNQ_ERR_FAILED;
}

// The query number, and the cursor's bytes; `first` when the request carries none.
Result ReadPage(const QOB_ATOM_S& atom, const YAX_MSG_S& request, uint32_t& perPage, Bytes& cursor, bool& first,
                TNQ_LOCAL_S& ctx) {
    uint32_t queryNum = 0;
    if (Result result = TNQ_ReadQueryNum(atom, queryNum, ctx); result != TNQ_OK) return result;
    perPage = std::max(queryNum, uint32_t{1});
    // An unreadable option size is a failure of its own; a failed read of the option gives its error.
    const Result result = TNQ_ReadPageCursor(request, cursor, first, ctx);
    return result == TNQ_ERR ? TNQ_ERR_FAILED : result;
}

template <class T>
T CursorValue(Bytes cursor) {
    T value = 0;
    for (size_t at = 0; at < sizeof(T) && at < cursor.size(); ++at) value = static_cast<T>(value << 8 | cursor[at]);
    return value;
}

// ---- One ring a record ----

using RingFiller = Result(QOB_RESPONSE_S& response, uint32_t ringId, TNQ_LOCAL_S& ctx);

Result TNQ_SLSPM_GetRingBasicInfo(QOB_RESPONSE_S& response, uint32_t ringId, TNQ_LOCAL_S& ctx) {
    RingBasicRecord record{};
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Cannot find ring node.(RingId = %u)", ringId);
        return TNQ_ERR_FAILED;
    }
    record.ringId = Low16(ring->RingId);
    const std::string_view name(ring->acRingName.data(), strnlen(ring->acRingName.data(), TNQ_RING_TEXT_SIZE - 1));
    std::copy(name.begin(), name.end(), record.name);
    record.localNodeId = ring->LocalNodeID;
    record.ready = ring->RConfigState;
    record.protectMode = ring->ProtectMode;
    record.mapState = ring->RingMapState;
    record.eastNextNode = ring->east.NextNodeId;
    record.westNextNode = ring->west.NextNodeId;
    record.eastOutIfIndex = ring->east.OutIfIndex;
    record.westOutIfIndex = ring->west.OutIfIndex;
    record.eastNextHop = ring->east.NextHop;
    record.westNextHop = ring->west.NextHop;
    record.eastOamState = ring->east.OamState;
    record.westOamState = ring->west.OamState;
    record.mapHasNode = ring->realNodes.Empty() ? 0 : 1;
    return AddRecord(response, BytesOf(record), CLASSID_DIMDYN_RINGBASICSTU, ctx);
}

Result TNQ_SLSPM_GetRingProtInfo(QOB_RESPONSE_S& response, uint32_t ringId, TNQ_LOCAL_S& ctx) {
    RingProtRecord record{};
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Cannot find ring node. (RingId = %u)", ringId);
        return TNQ_ERR_FAILED;
    }
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(ring->ApsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Cannot find ring aps node.(ApsIndex = %u)", ring->ApsIndex);
        return TNQ_ERR_FAILED;
    }
    record.ringId = Low16(ring->RingId);
    record.eastApsState = aps->EastApsState;
    record.eastSwitchResult = aps->EastSwitchResult;
    record.westApsState = aps->WestApsState;
    record.westSwitchResult = aps->WestSwitchResult;
    return AddRecord(response, BytesOf(record), CLASSID_DIMDYN_RINGPROTINFO, ctx);
}

// Used bandwidth is half the ring's less what is available, as an unsigned difference.
Result TNQ_SLSPM_GetRingBwInfo(QOB_RESPONSE_S& response, uint32_t ringId, TNQ_LOCAL_S& ctx) {
    RingBwRecord record{};
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Cannot find ring node.(RingId = %u)", ringId);
        return TNQ_ERR_FAILED;
    }
    const uint32_t half = ring->RingBandwidth >> 1;
    record.ringId = Low16(ring->RingId);
    record.eastUsed = half - ring->EastBwAvailable;
    record.eastAvailable = ring->EastBwAvailable;
    record.eastPir = ring->RingPir;
    record.westUsed = half - ring->WestBwAvailable;
    record.westAvailable = ring->WestBwAvailable;
    record.westPir = ring->RingPir;
    return AddRecord(response, BytesOf(record), CLASSID_DIMDYN_RINGBWINFO, ctx);
}

// A record that the filler refuses is passed over and not counted. A record that does not fit a response that
// already holds one ends the page before its ring, so that the next page begins with it; every record after it
// would fail too, and the page would end with no cursor.
Result TNQ_SLSPM_GetAllRingBasicInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                     RingFiller* filler, TNQ_LOCAL_S& ctx) {
    if (!filler) return TNQ_ERR_FAILED;
    uint32_t perPage = 0;
    Bytes cursor;
    bool first = false;
    if (Result result = ReadPage(atom, request, perPage, cursor, first, ctx); result != TNQ_OK) return result;
    const SlspmRingTree& rings = ctx.slspm.ring.rings;
    const TNQ_SLSPM_RING_ENTRY_S* ring = first ? rings.First() : rings.FindOrNext(CursorValue<uint32_t>(cursor));
    uint32_t count = 0;
    while (ring) {
        const uint32_t ringId = ring->RingId;
        // The fillers give 4396 for a ring or APS entry they cannot find, and the framework's code for a record
        // it refused.
        const Result filled = filler(response, ringId, ctx);
        if (filled != TNQ_OK && filled != TNQ_ERR_FAILED && count != 0) {
            return TNQ_LeaveDisplayCursor(response, BytesOf(be32{ringId}), ctx);
        }
        if (filled == TNQ_OK) ++count;
        ring = rings.FindNext(ringId);
        if (count < perPage || !ring) continue;
        TNQ_INFO(ctx, "Added record reached max query number, RecCnt: %u.", count);
        TNQ_INFO(ctx, "Next ring id: %u.", ring->RingId);
        return TNQ_LeaveDisplayCursor(response, BytesOf(be32{ring->RingId}), ctx);
    }
    return TNQ_OK;
}

using RingCond = Result(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx);

// Each class logs in words of its own.
using LogNumber = void(uint32_t number, TNQ_LOCAL_S& ctx);

struct RingClass {
    RingCond* cond;
    RingFiller* filler;
    LogNumber* condError;
    LogNumber* query;
};

Result TNQ_SLSPM_GetRingBasicCond(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    return ReadRingCond(atom, ringId, "Failed to get ring basic cond.", ctx);
}

Result TNQ_SLSPM_GetRingProtCond(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    return ReadRingCond(atom, ringId, "Failed to get ring protect cond.", ctx);
}

Result TNQ_SLSPM_GetRingBwCond(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    return ReadRingCond(atom, ringId, "Failed to get ring bw cond.", ctx);
}

Result QueryRings(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, const RingClass& of,
                  TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenStaticDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    uint32_t ringId = 0;
    if (Result result = of.cond(atom, ringId, ctx); result != TNQ_OK) {
        of.condError(static_cast<uint32_t>(result), ctx);
        return TNQ_ERR_FAILED;
    }
    of.query(ringId, ctx);
    if (ringId != 0) return of.filler(response, ringId, ctx);
    return TNQ_SLSPM_GetAllRingBasicInfo(response, atom, request, of.filler, ctx);
}

Result TNQ_SLSPM_GetRingStatisticInfo(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    uint32_t rings = 0;
    uint32_t ready = 0;
    for (const TNQ_SLSPM_RING_ENTRY_S& ring : ctx.slspm.ring.rings) {
        ++rings;
        if (ring.RConfigState == 1) ++ready;
    }
    const RingStatisticRecord record{rings, ready, rings - ready};
    return AddRecord(response, BytesOf(record), CLASSID_DIMDYN_RINGSTATISTIC, ctx);
}

// ---- The members of one ring ----

using MemberWalk = Result(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request, uint32_t ringId,
                          TNQ_LOCAL_S& ctx);

const TNQ_SLSPM_RING_ENTRY_S* RingOfWalk(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) TNQ_ERROR(ctx, "Cannot find ring node.(RingId = %u)", ringId);
    return ring;
}

// Walks a ring's members from `start`, a page at a time. `add` adds one record; `key` gives a member's cursor.
// A record that does not fit a response that already holds one ends the page before its member, and the next
// page begins with it; only on an empty page does it end the walk with the framework's code.
template <class Member, class Next, class Add, class Key>
Result WalkMembers(QOB_RESPONSE_S& response, const Member* start, uint32_t perPage, Next next, Add add, Key key,
                   LogNumber* logOption, TNQ_LOCAL_S& ctx) {
    const auto leaveBefore = [&](const Member& member) {
        const auto cursor = key(member);
        logOption(static_cast<uint32_t>(cursor), ctx);
        if (const ZOK_RESULT result = QOB_AddOptionData(response, BytesOf(cursor)); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_AddOptionData failed, ErrCode: %u.", result);
            return static_cast<Result>(result);
        }
        if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_SetRetCode failed, ErrCode: %u", result);
            return kPageUnmarked;
        }
        return TNQ_OK;
    };
    uint32_t count = 0;
    for (const Member* member = start; member;) {
        if (Result result = add(*member); result != TNQ_OK) return count != 0 ? leaveBefore(*member) : result;
        ++count;
        member = next(*member);
        if (count < perPage || !member) continue;
        TNQ_INFO(ctx, "Added record reached max query number, RecCnt: %u.", count);
        return leaveBefore(*member);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_GetRingMapInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = RingOfWalk(ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    uint32_t perPage = 0;
    Bytes cursor;
    bool first = false;
    if (Result result = ReadPage(atom, request, perPage, cursor, first, ctx); result != TNQ_OK) return result;
    const RingRealNodeList& nodes = ring->realNodes;
    const uint32_t from = first ? 0 : CursorValue<uint32_t>(cursor);
    const TNQ_SLSPM_RING_REAL_NODE_S* start =
        nodes.FindIf([&](const TNQ_SLSPM_RING_REAL_NODE_S& node) { return node.HopIndex >= from; });
    return WalkMembers(
        response, start, perPage, [&](const TNQ_SLSPM_RING_REAL_NODE_S& node) { return nodes.Next(node); },
        [&](const TNQ_SLSPM_RING_REAL_NODE_S& node) {
            const RingMapRecord record{Low16(ring->RingId), node.NodeId, node.NodeLsrId};
            if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_RINGMAPINFO); result != ZOK_OK) {
                TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
                return static_cast<Result>(result);
            }
            return TNQ_OK;
        },
        [](const TNQ_SLSPM_RING_REAL_NODE_S& node) { return be32{node.HopIndex}; },
        [](uint32_t key, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Add option data, real node index: %u.", key); }, ctx);
}

Result TNQ_SLSPM_GetRingVirtualInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                    uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = RingOfWalk(ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    uint32_t perPage = 0;
    Bytes cursor;
    bool first = false;
    if (Result result = ReadPage(atom, request, perPage, cursor, first, ctx); result != TNQ_OK) return result;
    const RingVirtualNodeList& nodes = ring->virtualNodes;
    const uint32_t from = first ? 0 : CursorValue<uint32_t>(cursor);
    const TNQ_SLSPM_RING_VIRTUAL_NODE_S* start =
        nodes.FindIf([&](const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) { return node.VirtualNodeIndex >= from; });
    return WalkMembers(
        response, start, perPage, [&](const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) { return nodes.Next(node); },
        [&](const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) {
            const RingVirtualRecord record{Low16(ring->RingId), node.VirtualNodeId, node.ucJointNodeId1,
                                           node.ucJointNodeId2, Low16(node.DestRingId)};
            if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_RINGVITUALINFO);
                result != ZOK_OK) {
                TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
                return static_cast<Result>(result);
            }
            return TNQ_OK;
        },
        [](const TNQ_SLSPM_RING_VIRTUAL_NODE_S& node) { return be32{node.VirtualNodeIndex}; },
        [](uint32_t key, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Add option data, Virtual node index: %u.", key); }, ctx);
}

Result TNQ_SLSPM_GetRingSinkNode(QOB_RESPONSE_S& response, const TNQ_SLSPM_RING_ENTRY_S& ring,
                                 const TNQ_SLSPM_RING_SINK_NODE_S& sink, TNQ_LOCAL_S& ctx) {
    RingSinkRecord record{};
    record.ringId = Low16(ring.RingId);
    record.sinkNodeId = sink.SinkNodeId;
    record.state = sink.sinkNodeState;
    record.mtu = Low16(ring.RingMtu);
    record.eastTtl = static_cast<uint8_t>(sink.EastTtl);
    record.westTtl = static_cast<uint8_t>(sink.WestTtl);
    record.refCount = TNQ_SLSPM_GetRingNodeRefCount(ring.RingId, sink.SinkNodeId, ctx);
    const RingSinkLabels& labels = sink.labels;
    const uint32_t pairs[4][2] = {{labels.EastWorkInLabel, labels.EastWorkOutLabel},
                                  {labels.EastProtInLabel, labels.EastProtOutLabel},
                                  {labels.WestWorkInLabel, labels.WestWorkOutLabel},
                                  {labels.WestProtInLabel, labels.WestProtOutLabel}};
    for (uint32_t type = 0; type < 4; ++type) {
        RingLspColumns& columns = record.lsps[type];
        columns.inLabel = pairs[type][0];
        columns.outLabel = pairs[type][1];
        const auto lspType = static_cast<RingLspType>(type + 1);
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeRingLspKey(ring.RingId, sink.SinkNodeId, lspType), ctx);
        columns.xcIndex = lsp ? lsp->LspXcIndex : 0;
    }
    return AddRecord(response, BytesOf(record), CLASSID_DIMDYN_RINGSINKINFO, ctx);
}

Result TNQ_SLSPM_GetRingSinkInfo(QOB_RESPONSE_S& response, const QOB_ATOM_S& atom, const YAX_MSG_S& request,
                                 uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = RingOfWalk(ringId, ctx);
    if (!ring) return TNQ_ERR_FAILED;
    uint32_t perPage = 0;
    Bytes cursor;
    bool first = false;
    if (Result result = ReadPage(atom, request, perPage, cursor, first, ctx); result != TNQ_OK) return result;
    const RingSinkNodeTree& sinks = ring->sinkNodes;
    const TNQ_SLSPM_RING_SINK_NODE_S* start = first ? sinks.First() : sinks.FindOrNext(CursorValue<uint8_t>(cursor));
    return WalkMembers(
        response, start, perPage, [&](const TNQ_SLSPM_RING_SINK_NODE_S& sink) { return sinks.Next(sink); },
        [&](const TNQ_SLSPM_RING_SINK_NODE_S& sink) { return TNQ_SLSPM_GetRingSinkNode(response, *ring, sink, ctx); },
        [](const TNQ_SLSPM_RING_SINK_NODE_S& sink) { return sink.SinkNodeId; },
        [](uint32_t key, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Add option data, NodeId: %u.", key); }, ctx);
}

Result TNQ_SLSPM_GetRingMapCond(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    return ReadMemberCond(atom, ringId, "Failed to get filed condition for ring map", "Failed to get ring map cond.",
                          ctx);
}

Result TNQ_SLSPM_GetRingVirtualCond(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    return ReadMemberCond(atom, ringId, "Failed to get filed condition for ring virtual node",
                          "Failed to get ring virtual node cond.", ctx);
}

Result TNQ_SLSPM_GetRingSinkCond(const QOB_ATOM_S& atom, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    return ReadMemberCond(atom, ringId, "Failed to get filed condition for ring sink node",
                          "Failed to get ring sink node cond.", ctx);
}

struct MemberClass {
    RingCond* cond;
    MemberWalk* walk;
    LogNumber* condError;
    LogNumber* query;
    LogNumber* walkError;
};

Result QueryMembers(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, const MemberClass& of,
                    TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenStaticDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    uint32_t ringId = 0;
    if (Result result = of.cond(atom, ringId, ctx); result != TNQ_OK) {
        of.condError(static_cast<uint32_t>(result), ctx);
        return TNQ_ERR_FAILED;
    }
    of.query(ringId, ctx);
    const Result result = of.walk(response, atom, request, ringId, ctx);
    if (result == TNQ_OK || result == kPageUnmarked) return TNQ_OK;
    of.walkError(static_cast<uint32_t>(result), ctx);
    return TNQ_ERR_FAILED;
}

}  // namespace

Result TNQ_SLSPM_ProcQueryRingBasicInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                        TNQ_LOCAL_S& ctx) {
    return QueryRings(
        request, atom, response,
        {TNQ_SLSPM_GetRingBasicCond, TNQ_SLSPM_GetRingBasicInfo,
         [](uint32_t code, TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "Get ring basic condition Error, ErrCode: %u.", code); },
         [](uint32_t ringId, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Proc query ring basic. (RingId = %u)", ringId); }},
        ctx);
}

Result TNQ_SLSPM_ProcQueryRingProtInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                       TNQ_LOCAL_S& ctx) {
    return QueryRings(request, atom, response,
                      {TNQ_SLSPM_GetRingProtCond, TNQ_SLSPM_GetRingProtInfo,
                       [](uint32_t code, TNQ_LOCAL_S& ctx) {
                           TNQ_ERROR(ctx, "Get ring protect condition Error, ErrCode: %u.", code);
                       },
                       [](uint32_t ringId, TNQ_LOCAL_S& ctx) {
                           TNQ_INFO(ctx, "Proc query ring protect info. (RingId = %u)", ringId);
                       }},
                      ctx);
}

Result TNQ_SLSPM_ProcQueryRingBwInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                     TNQ_LOCAL_S& ctx) {
    return QueryRings(
        request, atom, response,
        {TNQ_SLSPM_GetRingBwCond, TNQ_SLSPM_GetRingBwInfo,
         [](uint32_t code, TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "Get ring bw condition Error, ErrCode: %u.", code); },
         [](uint32_t ringId, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Proc query ring bw info. (RingId = %u)", ringId); }},
        ctx);
}

Result TNQ_SLSPM_ProcQueryRingStatisticInfo(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response,
                                            TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenStaticDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Proc query ring static");
    return TNQ_SLSPM_GetRingStatisticInfo(response, ctx);
}

Result TNQ_SLSPM_ProcQueryRingMapInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                      TNQ_LOCAL_S& ctx) {
    return QueryMembers(
        request, atom, response,
        {TNQ_SLSPM_GetRingMapCond, TNQ_SLSPM_GetRingMapInfo,
         [](uint32_t code, TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "Get ring map condition Error, ErrCode: %u.", code); },
         [](uint32_t ringId, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Proc query ring map info. (RingId = %u)", ringId); },
         [](uint32_t code, TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "Get ring map info Error, ErrCode: %u.", code); }},
        ctx);
}

Result TNQ_SLSPM_ProcQueryRingVirtualInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                          TNQ_LOCAL_S& ctx) {
    return QueryMembers(request, atom, response,
                        {TNQ_SLSPM_GetRingVirtualCond, TNQ_SLSPM_GetRingVirtualInfo,
                         [](uint32_t code, TNQ_LOCAL_S& ctx) {
                             TNQ_ERROR(ctx, "Get ring virtual node condition Error, ErrCode: %u.", code);
                         },
                         [](uint32_t ringId, TNQ_LOCAL_S& ctx) {
                             TNQ_INFO(ctx, "Proc query ring virtual node info. (RingId = %u)", ringId);
                         },
                         [](uint32_t code, TNQ_LOCAL_S& ctx) {
                             TNQ_ERROR(ctx, "Get ring virtual node info Error, ErrCode: %u.", code);
                         }},
                        ctx);
}

Result TNQ_SLSPM_ProcQueryRingSinkInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                       TNQ_LOCAL_S& ctx) {
    return QueryMembers(
        request, atom, response,
        {TNQ_SLSPM_GetRingSinkCond, TNQ_SLSPM_GetRingSinkInfo,
         [](uint32_t code, TNQ_LOCAL_S& ctx) {
             TNQ_ERROR(ctx, "Get ring sink node condition Error, ErrCode: %u.", code);
         },
         [](uint32_t ringId, TNQ_LOCAL_S& ctx) {
             TNQ_INFO(ctx, "Proc query ring sink node info. (RingId = %u)", ringId);
         },
         [](uint32_t code, TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "Get ring sink node info Error, ErrCode: %u.", code); }},
        ctx);
}
