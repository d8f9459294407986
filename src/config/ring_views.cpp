// The decoders of the five ring views, and their restore from the stored configuration at start. A map's view
// names only the ring and its local node: its hops are read from their own stored view, by one select.
//
// A map whose hops cannot all be read is refused whole: a map cut short would give the ring a wrong west
// neighbour and wrong TTLs.
#include "config/ring_views.h"

#include <cstring>

#include "config/database.h"
#include "config/decode_view.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint16_t kMaxHopsRead = 32;
constexpr ZOK_RESULT kNoHopRecord = 0x202A0056;

template <size_t N>
void CopyName(std::array<char, TNQ_RING_TEXT_SIZE>& to, const std::array<char, N>& from) {
    to.fill('\0');
    std::memcpy(to.data(), from.data(), strnlen(from.data(), std::min(N, TNQ_RING_TEXT_SIZE - 1)));
}

Result AddHop(TNQ_CFG_RING_MAP_S& map, uint32_t hopIndex, uint8_t nodeId, Ipv4Addr lsrId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_REAL_NODE_S* hop = nullptr;
    if (TNQ_SLSPM_CreateRingRealNodeEntry(map.hops, hop, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Malloc memory for map hop failed.");
        return TNQ_ERR_FAILED;
    }
    hop->HopIndex = hopIndex;
    hop->NodeId = nodeId;
    hop->NodeLsrId = lsrId;
    return TNQ_OK;
}

Result TNQ_AddRingMapLocalNode(TNQ_CFG_RING_MAP_S& map, uint8_t localNodeId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Add local node to ring map. (RingId = %u, NodeId = %u)\n", map.RingId, localNodeId);
    return AddHop(map, 0, localNodeId, ctx.self.LsrID, ctx);
}

Result TNQ_AdaptRingMapHop(TNQ_CFG_RING_MAP_S& map, const cfgi::RingMapHopRecord& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Add one real node to map. (RingId = %u, NodeId = %u)\n", map.RingId, record.nodeId);
    return AddHop(map, record.hopIndex, record.nodeId, record.nodeLsrId, ctx);
}

// The select's handle and buffer go with it.
class HopSelect {
public:
    explicit HopSelect(uint32_t ringId, TNQ_LOCAL_S& ctx) {
        Owned<QOB_DB_COND_S> conditions(TNQ_New<QOB_DB_COND_S>(MemClass::Config, ctx));
        if (!conditions) {
            TNQ_ERROR(ctx, "Malloc memory for pstCond failed.");
            return;
        }
        conditions->Add(0, be16{static_cast<uint16_t>(ringId)});
        uint32_t database = 0;
        ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, database);
        const ZOK_RESULT result = QOB_DBBeginSelect(database, QOB_TableOfClass(cfgi::RingMapHopRecord::kClassId),
                                                    *conditions, QOB_DB_ALL_FIELDS, select_);
        if (result != ZOK_OK) {
            TNQ_ERROR(ctx, "Fail to get the query handle, return code = 0x%x.", result);
            select_ = QOB_DB_NO_SELECT;
            return;
        }
        if (TNQ_AllocDbDataBuffer(records_, sizeof(cfgi::RingMapHopRecord), kMaxHopsRead, ctx) != TNQ_OK) return;
        open_ = true;
    }
    HopSelect(const HopSelect&) = delete;
    ~HopSelect() {
        if (select_ != QOB_DB_NO_SELECT) QOB_DBEndSelect(select_);
        TNQ_Delete(records_.buffer);
    }

    bool Open() const { return open_; }
    ZOK_RESULT Fetch() { return QOB_DBFetchSelectRec(select_, records_); }
    const TNQ_DB_DATA_BUF_S& Records() const { return records_; }

private:
    QOB_DB_SELECT select_ = QOB_DB_NO_SELECT;
    TNQ_DB_DATA_BUF_S records_{};
    bool open_ = false;
};

Result TNQ_AddRingMapHop(TNQ_CFG_RING_MAP_S& map, TNQ_LOCAL_S& ctx) {
    HopSelect select(map.RingId, ctx);
    if (!select.Open()) return TNQ_ERR_FAILED;
    const ZOK_RESULT fetched = select.Fetch();
    if (fetched == kNoHopRecord) return TNQ_OK;
    if (fetched != ZOK_OK) return TNQ_ERR_FAILED;
    const TNQ_DB_DATA_BUF_S& records = select.Records();
    for (uint16_t at = 0; at < records.recordCount; ++at) {
        const auto record = Load<cfgi::RingMapHopRecord>(records.Record(at));
        if (Result result = TNQ_AdaptRingMapHop(map, record, ctx); result != TNQ_OK) return result;
    }
    return TNQ_OK;
}

}  // namespace

// ---- Fillers ----

void TNQ_FillCfgDataRingBasic(const cfgi::RingBasicRecord& record, TNQ_CFG_RING_BASIC_S& data, TNQ_LOCAL_S& ctx) {
    data.RingId = record.ringId;
    CopyName(data.acRingName, record.ringName);
    data.ApsIndex = record.apsIndex;
    data.LocalNodeID = record.localNodeId;
    data.EastOutIfIndex = record.eastOutIfIndex;
    data.EastIp = record.eastIp;
    data.WestOutIfIndex = record.westOutIfIndex;
    data.WestIp = record.westIp;
    data.ProtectMode = record.protectMode;
    data.RingBandwidth = record.ringBandwidth;
    data.RingPir = record.ringPir;
    data.RingCbs = record.ringCbs;
    data.RingPbs = record.ringPbs;
    data.RingMtu = record.ringMtu;
    data.WorkingExp = record.workingExp;
    data.ProtectionExp = record.protectionExp;
    data.EastBwAvailable = record.eastBwAvailable;
    data.WestBwAvailable = record.westBwAvailable;
    CopyName(data.ringDesc, record.ringDesc);
    TNQ_INFO(ctx,
             "Decode CLASSID_DAMVIEW_VRINGBASIC. (RingId = %u, acRingName = %s, ApsIndex = %u, \n\rProtectMode = %u, "
             "WorkingExp = %u, ProtectionExp = %u, \n\rRingBandwidth = %u, EastBwAvailable = %u, WestBwAvailable = %u, "
             "\n\rRingPir = %u, RingCbs = %u, \n\rRingPbs = %u, RingMtu = %u, EastOutIfIndex = %u, \n\rEastIp = %u, "
             "WestOutIfIndex = %u, WestIp = %u, ringDesc=%s)",
             data.RingId, data.acRingName.data(), data.ApsIndex, data.ProtectMode, data.WorkingExp, data.ProtectionExp,
             data.RingBandwidth, data.EastBwAvailable, data.WestBwAvailable, data.RingPir, data.RingCbs, data.RingPbs,
             data.RingMtu, data.EastOutIfIndex, data.EastIp, data.WestOutIfIndex, data.WestIp, data.ringDesc.data());
}

void TNQ_FillCfgDataRingSinkNode(const cfgi::RingSinkNodeRecord& record, TNQ_CFG_RING_SINK_NODE_S& data,
                                 TNQ_LOCAL_S& ctx) {
    data.RingId = record.ringId;
    data.SinkNodeId = record.sinkNodeId;
    RingSinkLabels& labels = data.labels;
    uint32_t* fields[] = {&labels.EastWorkInLabel,  &labels.EastWorkOutLabel, &labels.EastProtInLabel,
                          &labels.EastProtOutLabel, &labels.WestWorkInLabel,  &labels.WestWorkOutLabel,
                          &labels.WestProtInLabel,  &labels.WestProtOutLabel};
    for (size_t at = 0; at < record.labels.size(); ++at) *fields[at] = record.labels[at];
    TNQ_INFO(ctx, "Decode CLASSID_DAMVIEW_VRINGSINKNODE. (RingId = %u, SinkNodeId = %u)", data.RingId, data.SinkNodeId);
}

void TNQ_FillCfgDataRingVirtualNode(const cfgi::RingVirtualHopRecord& record, TNQ_CFG_RING_VIRTUAL_NODE_S& data,
                                    TNQ_LOCAL_S& ctx) {
    data.RingId = record.ringId;
    data.VirtualNodeId = record.virtualNodeId;
    data.DestRingId = record.destRingId;
    data.ucJointNodeId1 = record.jointNodeId1;
    data.ucJointNodeId2 = record.jointNodeId2;
    TNQ_INFO(ctx,
             "Decode CLASSID_DAMVIEW_VRINGVITUALHOP. (RingId = %u, VirtualNodeId = %u, DestRingId = %u, "
             "ucJointNodeId1 = %u, ucJointNodeId2 = %u)",
             data.RingId, data.VirtualNodeId, data.DestRingId, data.ucJointNodeId1, data.ucJointNodeId2);
}

void TNQ_FillCfgDataRingOam(const cfgi::RingOamRecord& record, TNQ_CFG_RING_OAM_S& data, TNQ_LOCAL_S& ctx) {
    data.RingId = record.ringId;
    switch (record.direction) {
        case 0: data.ucRingDirect = TNQ_RING_DIRECTION_EAST; break;
        case 1: data.ucRingDirect = TNQ_RING_DIRECTION_WEST; break;
        default:
            TNQ_ERROR(ctx, "Failed to decode ring oam direct. (RingId = %u, direct = %u)", data.RingId,
                      Raw(record.direction));
            return;
    }
    TNQ_INFO(ctx, "Decode CLASS_TPOAM_VTPMERINGPUB_S. (RingId = %u, direct = %u)", data.RingId, data.ucRingDirect);
}

Result TNQ_FillCfgDataRingMap(const cfgi::RingMapRecord& record, TNQ_CFG_RING_MAP_S& data, TNQ_LOCAL_S& ctx) {
    data.RingId = record.ringId;
    if (record.mapSwitch == 0) {
        TNQ_INFO(ctx, "Config undo ring map. (ringid = %u)", data.RingId);
        return TNQ_OK;
    }
    if (TNQ_AddRingMapLocalNode(data, record.localNodeId, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to add ring map local node. (ringid = %u)", data.RingId);
        return TNQ_ERR_FAILED;
    }
    if (TNQ_AddRingMapHop(data, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to add other ring map hop. (ringid = %u)", data.RingId);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// ---- Decoders ----

Result TNQ_DecodeCfgRingBasic(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_RING_BASIC_S, cfgi::RingBasicRecord>(block, opCode, TNQ_CFG_INFO_RING_BASIC, ctx,
                                                                   [&](const auto& record, auto& data) {
                                                                       TNQ_FillCfgDataRingBasic(record, data, ctx);
                                                                       return TNQ_OK;
                                                                   });
}

Result TNQ_DecodeCfgRingSinkNode(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_RING_SINK_NODE_S, cfgi::RingSinkNodeRecord>(
        block, opCode, TNQ_CFG_INFO_RING_SINK_NODE, ctx, [&](const auto& record, auto& data) {
            TNQ_FillCfgDataRingSinkNode(record, data, ctx);
            return TNQ_OK;
        });
}

Result TNQ_DecodeCfgRingVirtualNode(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_RING_VIRTUAL_NODE_S, cfgi::RingVirtualHopRecord>(
        block, opCode, TNQ_CFG_INFO_RING_VIRTUAL_NODE, ctx, [&](const auto& record, auto& data) {
            TNQ_FillCfgDataRingVirtualNode(record, data, ctx);
            return TNQ_OK;
        });
}

Result TNQ_DecodeCfgRingMap(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_RING_MAP_S, cfgi::RingMapRecord>(
        block, opCode, TNQ_CFG_INFO_RING_MAP, ctx,
        [&](const auto& record, auto& data) { return TNQ_FillCfgDataRingMap(record, data, ctx); });
}

Result TNQ_DecodeCfgRingOam(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return DecodeView<TNQ_CFG_RING_OAM_S, cfgi::RingOamRecord>(block, opCode, TNQ_CFG_INFO_RING_OAM, ctx,
                                                               [&](const auto& record, auto& data) {
                                                                   TNQ_FillCfgDataRingOam(record, data, ctx);
                                                                   return TNQ_OK;
                                                               });
}

// ---- Restores ----

Result TNQ_ProcRestoreRingBasic(Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RING_BASIC_S data{};
    TNQ_FillCfgDataRingBasic(Load<cfgi::RingBasicRecord>(record), data, ctx);
    const Result result = TNQ_SLSPM_CreateRingBasic(data, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Restore ring basic cfg successfully, ring id %u.", data.RingId);
    return result;
}

Result TNQ_ProcRestoreRingSinkNode(Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RING_SINK_NODE_S data{};
    TNQ_FillCfgDataRingSinkNode(Load<cfgi::RingSinkNodeRecord>(record), data, ctx);
    const Result result = TNQ_SLSPM_CreateRingSinkNode(data, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Restore ring sink node cfg successfully, ring id %u.", data.RingId);
    return result;
}

Result TNQ_ProcRestoreRingVirtualNode(Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RING_VIRTUAL_NODE_S data{};
    TNQ_FillCfgDataRingVirtualNode(Load<cfgi::RingVirtualHopRecord>(record), data, ctx);
    const Result result = TNQ_SLSPM_CreateOrSetRingVirtualNode(data, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Restore ring virtual node cfg successfully, ring id %u.", data.RingId);
    return result;
}

Result TNQ_ProcRestoreRingOam(Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RING_OAM_S data{};
    TNQ_FillCfgDataRingOam(Load<cfgi::RingOamRecord>(record), data, ctx);
    const Result result = TNQ_SLSPM_CreateRingOam(data, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Restore ring oam cfg successfully, ring id %u.", data.RingId);
    return result;
}

// A map whose hops could not be read installs nothing.
Result TNQ_ProcRestoreRingMap(Bytes record, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_RING_MAP_S data{};
    Result result = TNQ_FillCfgDataRingMap(Load<cfgi::RingMapRecord>(record), data, ctx);
    if (result == TNQ_OK) {
        result = TNQ_SLSPM_CreateOrSetRingMap(data, ctx);
        if (result == TNQ_OK) TNQ_INFO(ctx, "Restore ring map cfg successfully, ring id %u.", data.RingId);
    }
    TNQ_SLSPM_DeleteAllRealNodeEntry(data.hops, ctx);
    return result;
}
