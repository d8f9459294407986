// The views that set the component's global switches or act at once: health diagnosis, the rates of
// self-ping sessions, period verification, global BFD, system verification, the TE site and the SR-TP
// egress remote labels. Most act as their atom is decoded; system verification, the rates and the remote
// labels wait, as nodes, for the update to be answered. A remote label's change that would be refused is
// refused in the answer instead, and waits for nothing. A restore calls the same handlers.
#include "config/switches.h"

#include "frame/jobs.h"
#include "frame/key_text.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "frame/verification.h"
#include "ha/backup_send.h"
#include "liveness/bfd.h"
#include "store/srtp.h"
#include "store/tools.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kTnqApplication = 21;
constexpr uint16_t kSelfPingSession = 50;
constexpr uint32_t kPeriodVerifyOn = 1;
constexpr uint32_t kDelayedVerifyMs = 30'000;
constexpr uint8_t kVerifying = 1;

bool AddsOrSets(QOB_OP_E opCode) { return opCode == QOB_OP_ADD || opCode == QOB_OP_SET; }

// A change that `refuses` is answered as refused, and no node is queued for it.
template <class Block>
Result QueueNode(const QOB_ATOM_S& atom, QOB_OP_E opCode, TNQ_CFG_INFO_TYPE_E type,
                 Block (*decode)(Bytes record, TNQ_LOCAL_S& ctx), TNQ_LOCAL_S& ctx,
                 bool (*refuses)(const Block& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) = nullptr) {
    Bytes record;
    TNQ_CFG_INFO_NODE_S* node = nullptr;
    if (Result result = TNQ_PrepareRecAndDecDataBlock(atom, record, sizeof(Block), node, ctx); result != TNQ_OK) {
        return result;
    }
    node->Data<Block>() = decode(record, ctx);
    if (refuses && refuses(node->Data<Block>(), opCode, ctx)) {
        TNQ_FreeCfgListNode(*node, ctx);
        return TNQ_CFG_REFUSED;
    }
    node->CfgInfoType = type;
    node->usOpCode = opCode;
    ctx.config.configurationInfoList.PushBack(*node);
    return TNQ_OK;
}

void StopPeriodVerification(TNQ_LOCAL_S& ctx) {
    ctx.config.uiVerifyPeriod = 0;
    TNQ_StopTimer(ctx.timers.verify, ctx);
}

// ---- Blocks of the nodes ----

cfgi::CarSpecRecord CarSpecOf(Bytes record, TNQ_LOCAL_S& ctx) {
    const auto view = Load<cfgi::CarSpecRecord>(record);
    cfgi::CarSpecRecord block{};
    block.type = view.type;
    block.packetLength = view.packetLength;
    block.cir = view.cir;
    block.cbs = view.cbs;
    block.pir = view.pir;
    block.pbs = view.pbs;
    TNQ_INFO(ctx,
             "[SELF-PING session car]decode VStbCarSpec dam, default cir = %u,default pir = %u, default cbs = %u, "
             "default pbs = %u, carPktLen = %u.",
             Raw(block.cir), Raw(block.pir), Raw(block.cbs), Raw(block.pbs), Raw(block.packetLength));
    return block;
}

cfgi::SysVerifyRecord SysVerifyOf(Bytes record, TNQ_LOCAL_S& ctx) {
    const auto block = Load<cfgi::SysVerifyRecord>(record);
    TNQ_INFO(ctx, "ConsumerType:%u,ProducerType:%u,CurrentState:%u.", Raw(block.ConsumerType), Raw(block.ProducerType),
             block.CurrentState);
    return block;
}

SrTpRemoteLabelConfiguration RemoteLabelOf(const cfgi::SrTpRemoteLabelRecord& record) {
    SrTpRemoteLabelConfiguration configuration{};
    configuration.RemoteLabel = record.RemoteLabel;
    configuration.remote.tunnelId = record.RemoteTnlId;
    configuration.remote.isIpv6 = record.tnltype == 1;
    configuration.remote.tunnelType = configuration.remote.isIpv6 ? 1 : 0;
    if (configuration.remote.isIpv6) {
        configuration.remote.ipv6Ingress = record.ipv6IngressLsrId;
    } else {
        configuration.remote.ipv4Ingress = record.ingressLsrId;
    }
    return configuration;
}

const char* IngressText(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx) {
    return configuration.remote.isIpv6 ? TNQ_Ipv6ToStr(configuration.remote.ipv6Ingress, ctx)
                                       : TNQ_Ipv4ToStr(configuration.remote.ipv4Ingress, ctx);
}

SrTpRemoteLabelConfiguration RemoteLabelBlock(Bytes record, TNQ_LOCAL_S& ctx) {
    const SrTpRemoteLabelConfiguration configuration = RemoteLabelOf(Load<cfgi::SrTpRemoteLabelRecord>(record));
    TNQ_INFO(ctx,
             "Decode CLASSID_DAMVIEW_VSRTPEGRMTLBL:\nRemoteLabel:%u, RemoteTnlId:%u, RemoteIngLsrId:%s, tnltype:%d.",
             configuration.RemoteLabel, configuration.remote.tunnelId, IngressText(configuration, ctx),
             static_cast<int>(configuration.remote.tunnelType));
    return configuration;
}

// ---- Whether a remote label's change is refused ----
// A change is judged before its transaction is answered, so that a refusal reaches the operator and the
// configuration does not keep what the labels lack. It is judged against the labels as they will be when it
// is applied: the changes that wait before it in the transaction are applied first. Those were judged in
// turn, so each of them takes effect.

using RemoteKey = TNQ_SRTP_REMOTE_TUNNEL_KEY_S;

bool UpdatesRemoteLabel(QOB_OP_E opCode) { return AddsOrSets(opCode) || opCode == QOB_OP_UPDATE; }

bool ChangesRemoteLabel(const TNQ_CFG_INFO_NODE_S& node) {
    return node.CfgInfoType == TNQ_CFG_INFO_SRTP_EG_REMOTE_LABEL &&
           (node.usOpCode == QOB_OP_DELETE || UpdatesRemoteLabel(node.usOpCode));
}

bool SameTunnel(const RemoteKey& a, const RemoteKey& b) { return TNQ_CompareSrTpRemoteTunnelKey(a, b) == 0; }

// The remote tunnel of a label once the waiting changes, if they are counted, are applied; null for none.
const RemoteKey* TunnelOf(uint32_t label, const ConfigurationInfoList* waiting, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_LABEL_CB_S* held = ctx.lsps.remoteLabelsByLabel.Find(label);
    const RemoteKey* tunnel = held ? &held->remote : nullptr;
    if (!waiting) return tunnel;
    for (const TNQ_CFG_INFO_NODE_S& node : *waiting) {
        if (!ChangesRemoteLabel(node)) continue;
        const auto& configuration = node.Data<SrTpRemoteLabelConfiguration>();
        if (configuration.RemoteLabel == label)
            tunnel = node.usOpCode == QOB_OP_DELETE ? nullptr : &configuration.remote;
    }
    return tunnel;
}

// Whether a label other than `label` holds the remote tunnel then.
bool TunnelTaken(uint32_t label, const RemoteKey& tunnel, const ConfigurationInfoList* waiting, TNQ_LOCAL_S& ctx) {
    const auto holds = [&](uint32_t other) {
        const RemoteKey* its = TunnelOf(other, waiting, ctx);
        return other != label && its && SameTunnel(*its, tunnel);
    };
    const TNQ_SRTP_REMOTE_LABEL_CB_S* holder = ctx.lsps.remoteLabelsByTunnel.Find(tunnel);
    if (holder && holds(holder->RemoteLabel)) return true;
    if (!waiting) return false;
    for (const TNQ_CFG_INFO_NODE_S& node : *waiting) {
        if (!ChangesRemoteLabel(node) || node.usOpCode == QOB_OP_DELETE) continue;
        const auto& configuration = node.Data<SrTpRemoteLabelConfiguration>();
        if (SameTunnel(configuration.remote, tunnel) && holds(configuration.RemoteLabel)) return true;
    }
    return false;
}

// Refused, as its handler would refuse it, and logged so: an update of an invalid label or of one whose remote
// tunnel another label holds, and a delete through the record of another remote tunnel than the label's.
bool RefusesRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, QOB_OP_E opCode,
                        const ConfigurationInfoList* waiting, TNQ_LOCAL_S& ctx) {
    if (opCode == QOB_OP_DELETE) {
        const RemoteKey* tunnel =
            IsGiven(configuration.RemoteLabel) ? TunnelOf(configuration.RemoteLabel, waiting, ctx) : nullptr;
        if (!tunnel || SameTunnel(*tunnel, configuration.remote)) return false;
        TNQ_ERROR(ctx, "Sr-Tp remote tunnel cb can't be found when deleting [RemoteIngress=%s, RemoteTunnelId=%u].",
                  IngressText(configuration, ctx), configuration.remote.tunnelId);
        return true;
    }
    if (!UpdatesRemoteLabel(opCode)) return false;
    if (!IsGiven(configuration.RemoteLabel)) {
        TNQ_ERROR(ctx, "Sr-tp remote label is invalid.");
        return true;
    }
    if (!TunnelTaken(configuration.RemoteLabel, configuration.remote, waiting, ctx)) return false;
    TNQ_ERROR(ctx, "Failed to insert the sr-tp remote tunnel tree [RemoteLabel=%u].", configuration.RemoteLabel);
    return true;
}

bool RefusesWaitingRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (!RefusesRemoteLabel(configuration, opCode, &ctx.config.configurationInfoList, ctx)) return false;
    TNQ_ERROR(ctx, "Refuse sr-tp egress remote label cfg data [RemoteLabel = %u, usOpCode = %u].",
              configuration.RemoteLabel, opCode);
    return true;
}

// The producer's records learn its state of system verification.
void TNQ_RecordSysVrfSubVerifyFlag(const cfgi::SysVerifyRecord& record, TNQ_LOCAL_S& ctx) {
    switch (Raw(record.ProducerType)) {
        case cfgi::kRsvp:
            for (TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) rsvp.ucSubVerifyFlag = record.CurrentState;
            return;
        case cfgi::kTem: ctx.peers.tem.ucSubVerifyFlag = record.CurrentState; return;
        case cfgi::kTnq: ctx.peers.partner.ucSubVerifyFlag = record.CurrentState; return;
        default: return;
    }
}

}  // namespace

// ---- Health diagnosis ----

Result TNQ_ProcTavuGlobalSwitch(const cfgi::TavuSwitchRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Last tavu global switch:%u.\r\n", TNQ_TAVU_HealthCmdIsOpen(ctx));
    if (opCode != QOB_OP_SET) return TNQ_OK;
    ctx.config.ucTavuGlobalSwitch = record.on != 0;
    TNQ_INFO(ctx, "New tavu app switch:%u.\r\n", TNQ_TAVU_HealthCmdIsOpen(ctx));
    return TNQ_OK;
}

Result TNQ_ProcTavuAppsSwitch(const cfgi::TavuAppSwitchRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Last tavu app switch:%u.\r\n", TNQ_TAVU_HealthCmdIsOpen(ctx));
    if (record.applicationId != kTnqApplication) return TNQ_OK;
    if (AddsOrSets(opCode)) {
        ctx.config.ucTavuAppSwitch = record.on != 0 ? HealthSwitch::On : HealthSwitch::Off;
    } else if (opCode == QOB_OP_DELETE) {
        ctx.config.ucTavuAppSwitch = HealthSwitch::FollowGlobal;
    } else {
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "New tavu app switch:%u.\r\n", TNQ_TAVU_HealthCmdIsOpen(ctx));
    return TNQ_OK;
}

// ---- Self-ping rates ----

Result TNQ_DecodeCfgVStbCarSpec(const QOB_ATOM_S& atom, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return QueueNode<TNQ_CFG_STB_CAR_SPEC_S>(atom, opCode, TNQ_CFG_INFO_STB_CAR_SPEC, CarSpecOf, ctx);
}

Result TNQ_ProcCfgStbCarSpec(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (!AddsOrSets(node.usOpCode)) return TNQ_ERR_CFG;
    return TNQ_ProcVStbCarSpec(node.Data<cfgi::CarSpecRecord>(), QOB_OP_SET, ctx);
}

Result TNQ_ProcVStbCarSpec(const cfgi::CarSpecRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (opCode != QOB_OP_SET) {
        TNQ_INFO(ctx, "[SELF-PING session car]Tnq proc Subscribe dam VStbCarSpec, opCode = %u.", opCode);
        return TNQ_OK;
    }
    if (record.type != kSelfPingSession) return TNQ_OK;
    ConfigState& config = ctx.config;
    config.uiDefaultCir = record.cir;
    config.uiDefaultCbs = record.cbs;
    config.uiDefaultPir = record.pir;
    config.uiDefaultPbs = record.pbs;
    config.usCarPktLen = record.packetLength;
    TNQ_INFO(ctx,
             "[SELF-PING session car]Tnq proc Subscribe dam VStbCarSpec: defaultCir = %u defaultCbs = %u defaultPir = "
             "%u defaultPbs = %u carPktLen = %u.",
             config.uiDefaultCir, config.uiDefaultCbs, config.uiDefaultPir, config.uiDefaultPbs, config.usCarPktLen);
    return TNQ_OK;
}

// ---- Period verification ----

// A running timer is kept: its next expiry re-arms it with the period then in force.
Result TNQ_ProcPeriodVerifyCfg(const cfgi::PeriodVerifyRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    ConfigState& config = ctx.config;
    if (opCode == QOB_OP_DELETE) {
        TNQ_INFO(ctx, "remove Period verification Timer");
        StopPeriodVerification(ctx);
        config.ucPeriodVerifyEnable = 0;
        return TNQ_OK;
    }
    if (!AddsOrSets(opCode)) return TNQ_OK;
    if (record.enable != kPeriodVerifyOn) {
        StopPeriodVerification(ctx);
        config.ucPeriodVerifyEnable = static_cast<uint8_t>(Raw(record.enable));
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Set Period verification Timer, value = %u", Raw(record.periodSeconds));
    config.uiVerifyPeriod = record.periodSeconds;
    if (ctx.timers.verify == 0) {
        const uint64_t firstMs = (uint64_t{TNQ_Random(config.uiVerifyPeriod)} + 1) * 1000;
        const auto ms = static_cast<uint32_t>(std::min<uint64_t>(firstMs, UINT32_MAX));
        if (TNQ_StartPeriodTimer(ctx.timers.verify, TimerType::Verify, ms, ctx) != TimerStart::Started) {
            TNQ_ERROR(ctx, "Create once end Timer Failed!\r\n");
            return TNQ_ERR;
        }
    }
    TNQ_StartDelayVerifyTimer(ctx, kDelayedVerifyMs);
    config.ucPeriodVerifyEnable = static_cast<uint8_t>(Raw(record.enable));
    return TNQ_OK;
}

// ---- Global BFD ----

Result TNQ_ProcGlobalBfdCfg(const cfgi::GlobalBfdRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_ProcGlobalBfdEnable usOpCode: %u\n", opCode);
    ctx.config.uiGlobalBfdEnable = opCode == QOB_OP_DELETE ? 0 : Raw(record.GlobalBfdEnable);
    // The switch decides only the CRC sessions, which its jobs make or take away. The TE LSP, tunnel and P2MP
    // sessions that a full agent failed wait for its room still: nothing else would send them again.
    GfdPeer& gfd = ctx.peers.gfd;
    gfd.blockedCrcSessions.fullFlag = 0;
    TNQ_FreeBlkBfdReqList(gfd.blockedCrcSessions, ctx);

    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to handle service info");
        if (opCode == QOB_OP_DELETE) ctx.config.uiGlobalBfdDelPending = true;
        return TNQ_OK;
    }
    // Keyed by the component id, as the jobs are started and deferred.
    if (opCode == QOB_OP_ADD) {
        TNQ_ProcBfdJobStart({TNQ_JOB_TYPE_CREATE_CRC_BFD, 0xFFFFFFFF, ctx.self.TnqCid}, ctx);
    } else if (opCode == QOB_OP_DELETE) {
        // With nothing to delete no job runs, and the standby must still hear that the delete is done: promoted
        // with it owed, it would run the delete over what has CRC sessions and rates by then.
        const Result started = TNQ_ProcBfdJobStart({TNQ_JOB_TYPE_DELETE_CRC_BFD, 0xFFFFFFFF, ctx.self.TnqCid}, ctx);
        if (started == TNQ_JOB_NO_DATA) TNQ_HA_SendOrOweBatchTaskEnd({BATCHTASK_CFG_BFD, 0xFFFFFFFF}, ctx);
    }
    return TNQ_OK;
}

// ---- System verification ----

Result TNQ_DecodeCfgVSysVrfcData(const QOB_ATOM_S& atom, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return QueueNode<TNQ_CFG_SYS_VRFC_S>(atom, opCode, TNQ_CFG_INFO_SYS_VRFC, SysVerifyOf, ctx);
}

Result TNQ_ProcCfgSysVrfc(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (!AddsOrSets(node.usOpCode)) return TNQ_ERR_CFG;
    return TNQ_ProcRestoreSysVrfc(node.Data<cfgi::SysVerifyRecord>(), ctx);
}

Result TNQ_ProcRestoreSysVrfc(const cfgi::SysVerifyRecord& record, TNQ_LOCAL_S& ctx) {
    const uint32_t producer = record.ProducerType;
    const bool known = producer == cfgi::kTem || producer == cfgi::kTnq || producer == cfgi::kRsvp;
    if (record.ConsumerType != cfgi::kTnq || !known) return TNQ_OK;
    TNQ_RecordSysVrfSubVerifyFlag(record, ctx);
    if ((producer == cfgi::kTem || producer == cfgi::kRsvp) && record.CurrentState == kVerifying) {
        TNQ_StartDelayVerifyTimer(ctx, kDelayedVerifyMs);
    }
    return TNQ_OK;
}

// ---- The TE site ----

Result TNQ_DecodeGlobalLoopBack(const cfgi::TeSiteRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_DecodeGlobalLoopBack usOpCode: %u, loopbackClTime: %u\n", opCode, Raw(record.loopbackClTime));
    ctx.config.uiLoopbackClTime = record.loopbackClTime;
    return TNQ_OK;
}

Result TNQ_DecodeGlobalFrrSwitchDelay(const cfgi::TeSiteRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_DecodeGlobalFrrSwitchDelay usOpCode: %u, FrrSwitchDelayTime: %u\n", opCode,
             Raw(record.FrrSwitchDelayTime));
    ctx.config.uiFrrSwitchDelayTime = record.FrrSwitchDelayTime;
    ctx.config.ucFrrDelayFlag = ctx.config.uiFrrSwitchDelayTime != 0;
    return TNQ_OK;
}

// ---- SR-TP egress remote labels ----

Result TNQ_DecodeCfgVSrTpEgRemoteLabel(const QOB_ATOM_S& atom, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    return QueueNode<TNQ_CFG_SRTP_EG_RMT_LABEL_S>(atom, opCode, TNQ_CFG_INFO_SRTP_EG_REMOTE_LABEL, RemoteLabelBlock,
                                                  ctx, RefusesWaitingRemoteLabel);
}

Result TNQ_ProcCfgSrTpEgressRemoteLabel(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const auto& configuration = node.Data<SrTpRemoteLabelConfiguration>();
    TNQ_INFO(ctx, "Proc sr-tp egress remote label cfg data [RemoteLabel = %u, RemoteTnlId = %u, RemoteIngLsrId = %s].",
             configuration.RemoteLabel, configuration.remote.tunnelId, IngressText(configuration, ctx));
    Result result = TNQ_ERR_CFG;
    if (node.usOpCode == QOB_OP_DELETE) {
        result = TNQ_SRTP_ProcDelEgRemoteLabel(configuration, ctx);
    } else if (AddsOrSets(node.usOpCode) || node.usOpCode == QOB_OP_UPDATE) {
        result = TNQ_SRTP_ProcUpdEgRemoteLabel(configuration, ctx);
    }
    TNQ_INFO(ctx, "Finish proc sr-tp egress remote label cfg data.[uiRet = %u]", static_cast<unsigned>(result));
    return result;
}

Result TNQ_ProcRestoreSrTpEgRemoteLabel(const cfgi::SrTpRemoteLabelRecord& record, TNQ_LOCAL_S& ctx) {
    const SrTpRemoteLabelConfiguration configuration = RemoteLabelOf(record);
    TNQ_INFO(ctx,
             "Recover CLASSID_DAMVIEW_VSRTPEGRMTLBL:\nRemoteLabel:%u, RemoteTnlId:%u, RemoteIngLsrId:0x%x, "
             "RemoteIPv6IngLsrId:%s, tnltype:%d.",
             configuration.RemoteLabel, configuration.remote.tunnelId, Raw(record.ingressLsrId),
             TNQ_Ipv6ToStr(record.ipv6IngressLsrId, ctx), static_cast<int>(configuration.remote.tunnelType));
    // A record that the labels refuse was stored by a configuration that did not hear the refusal. It is left
    // out, so that the rest of the configuration is restored and work can start.
    if (RefusesRemoteLabel(configuration, QOB_OP_ADD, nullptr, ctx)) {
        TNQ_ERROR(ctx, "Faild to restore sr-tp egress remote label cfg.");
        return TNQ_OK;
    }
    if (Result result = TNQ_SRTP_ProcUpdEgRemoteLabel(configuration, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Faild to restore sr-tp egress remote label cfg.");
        return result;
    }
    return TNQ_OK;
}
