// The recorders of the black box. The texts are written when a record is read, long after the objects
// that it is about may have gone, so each lambda here captures numbers and constant names only.
#include <tuple>

#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "frame/key_text.h"
#include "zok/qwixt.h"

namespace {

using enum TNQ_BLACKBOX_MSG_TYPE;

constexpr BlackBoxDirection kSent = BlackBoxDirection::Notify;

// The value of an operation, CRC or interface state that is shown as "UP" or "START".
constexpr uint8_t kOn = 1;

// Most texts begin by naming the direction and the event; `writeRest` adds what follows.
template <class Write>
void Record(const TNQ_BLACKBOX_KEY_S& key, BlackBoxEvent event, Write writeRest, TNQ_LOCAL_S& ctx) {
    const auto write = [direction = key.direction, event, writeRest](BlackBoxText& text) {
        writeRest(text.Append("Type: %s, Event: %s, ", BlackBoxDirectionName(direction), BlackBoxEventName(event)));
    };
    TNQ_RecoredBlackBox(key, event, write, ctx);
}

TNQ_BLACKBOX_KEY_S KeyOf(BlackBoxMsgType type, const TNQ_TUNNEL_KEY_S& tunnel) {
    return {type, kSent, tunnel.Ipv4().extTunnelId, tunnel.tunnelId};
}

AddressText IngressText(const TNQ_TUNNEL_KEY_S& tunnel) {
    return tunnel.IsIpv6() ? Ipv6Text(tunnel.ipv6.ingress) : Ipv4Text(tunnel.ipv4.extTunnelId);
}

TNQ_BLACKBOX_KEY_S KeyOf(BlackBoxMsgType type, BlackBoxDirection direction, const EgressOamSubject& subject) {
    if (subject.isTunnel) return {type, direction, subject.lsrId, subject.tunnelId};
    return {.msgType = type, .direction = direction, .lspNameIndex = subject.lspNameIndex};
}

void AppendSubject(BlackBoxText& text, const EgressOamSubject& subject) {
    if (subject.isTunnel) {
        text.Append("LsrId: 0x%x, TunnelId: %u", subject.lsrId, subject.tunnelId);
    } else {
        text.Append("LspNameIndex: 0x%x", subject.lspNameIndex);
    }
}

const char* TNQ_FillMmgrOperStr(BfdiMsgOper oper) {
    switch (oper) {
        case BfdiMsgOper::AddEncoded: return "add msg is encoded";
        case BfdiMsgOper::DelEncoded: return "del msg is encoded";
        case BfdiMsgOper::AddMerged: return "add msg is merged";
        case BfdiMsgOper::DelMerged: return "del msg is merged";
    }
    TNQ_REPORT_FAULT();
    return "";
}

void LogTunnelUpdate(TNQ_TUNNEL_CB_S& tunnel, uint8_t operState, uint8_t ifState, TNQ_LOCAL_S& ctx) {
    const auto valuesOf = [](auto& record) {
        return std::tie(record.operState, record.crcState, record.ifState, record.colorEnable, record.color);
    };
    const std::tuple values{operState, tunnel.TunnelCrcState, ifState, tunnel.ColorEnable, tunnel.Color};
    const TNQ_LOG_TNLM_INFO_S* newest = tunnel.TnlmLogList.Last();
    if (newest && valuesOf(*newest) == values) return;
    if (TNQ_LOG_TNLM_INFO_S* record = TNQ_Log_CreateTnlmInfo(tunnel.TnlmLogList, ctx)) valuesOf(*record) = values;
}

}  // namespace

void TNQ_NotifyFesTnlRecoredBlackBox(BlackBoxEvent event, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const auto write = [key = tunnel.TunnelKey, ftId = tunnel.FTunnelId, primary = tunnel.PriLspXcIndex,
                        backup = tunnel.SecLspXcIndex, working = tunnel.WorkingLspXcIndex](BlackBoxText& text) {
        text.Append("Key: %s:%u, FtId: 0x%x, PriXC: 0x%x, BkpXC: %x, switch: %s.\r\n", IngressText(key).c_str(),
                    key.tunnelId, ftId, primary, backup, working == primary ? "PRIMARY" : "SECONDARY");
    };
    Record(KeyOf(Fes, tunnel.TunnelKey), event, write, ctx);
}

void TNQ_NotifyFesIlmRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, uint32_t inLabel, uint32_t inIfIndex,
                                     TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        text.Append("XcIndex: 0x%x, InLabel: %x, InIfIndex: 0x%x.\r\n", xcIndex, inLabel, inIfIndex);
    };
    Record({.msgType = Fes, .direction = kSent, .inLabel = inLabel, .inIfIndex = inIfIndex, .xcIndex = xcIndex}, event,
           write, ctx);
}

void TNQ_NotifyFesNhlfeRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, uint32_t nhlfeId, TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) { text.Append("XcIndex: 0x%x, NhlfeID: 0x%x.\r\n", xcIndex, nhlfeId); };
    Record({.msgType = Fes, .direction = kSent, .xcIndex = xcIndex}, event, write, ctx);
}

void TNQ_NotifyFesSrTeLabelStackRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, uint32_t nhlfeId,
                                                TNQ_LOCAL_S& ctx) {
    TNQ_NotifyFesNhlfeRecoredBlackBox(event, xcIndex, nhlfeId, ctx);
}

void TNQ_NotifyFesXcAttrRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, const TNQ_LSP_KEY_S& lspKey,
                                        TNQ_LOCAL_S& ctx) {
    if (lspKey.type != LspKeyType::P2mp) return;
    const uint16_t tunnelId = lspKey.tunnelId;
    const Ipv4Addr extTunnelId = lspKey.ipv4.extTunnelId;
    const auto write = [=](BlackBoxText& text) {
        text.Append("XcIndex: 0x%x, P2mpTnnID: %u, P2mpExtID: 0x%x.\r\n", xcIndex, tunnelId, extTunnelId);
    };
    Record({.msgType = Fes, .direction = kSent, .ingressLsrId = extTunnelId, .tunnelId = tunnelId, .xcIndex = xcIndex},
           event, write, ctx);
}

void TNQ_NotifyFesFlowCtrlRecoredBlackBox(Channel channel, TNQ_LOCAL_S& ctx) {
    const QWIXT_INSTANCE_INFO_S info = QWIXT_GetInstanceInfo(channel);
    if (!info.flowControl) return;
    const auto write = [pid = info.peerId, times = info.flowControls](BlackBoxText& text) {
        text.Append("Type: %s, FesPid: 0x%x, FlowCtrl: %s, Times: %u.\r\n", BlackBoxDirectionName(kSent), pid, "YES",
                    times);
    };
    TNQ_RecoredBlackBox({Fes, kSent}, BlackBoxEvent::Update, write, ctx);
}

void TNQ_NotifyTnlmCrcInfoRecoredBlackBox(BlackBoxEvent event, TNQ_TUNNEL_CB_S& tunnel, uint8_t operState,
                                          uint8_t ifState, TNQ_LOCAL_S& ctx) {
    const auto write = [key = tunnel.TunnelKey, ifIndex = tunnel.TnlIfIndex, operState,
                        crcState = tunnel.TunnelCrcState, ifState](BlackBoxText& text) {
        text.Append("Tnl-Key: %s:%u, TnlIfIndex: %u, Tnl-Oper: %s, Crc-State: %s, Tnl-IfState: %s.\r\n",
                    IngressText(key).c_str(), key.tunnelId, ifIndex, operState == kOn ? "UP" : "DOWN",
                    crcState == kOn ? "START" : "STOP", ifState == kOn ? "UP" : "DOWN");
    };
    Record(KeyOf(Tnlm, tunnel.TunnelKey), event, write, ctx);
    LogTunnelUpdate(tunnel, operState, ifState, ctx);
}

void TNQ_TnlmProdMsgRecoredBlackBox(BlackBoxDirection direction, BlackBoxEvent event, uint32_t classId,
                                    TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        text.Append("Tnlm Producer Msg Type: %s, Event: %s, ClassID: %u.\r\n", BlackBoxDirectionName(direction),
                    BlackBoxEventName(event), classId);
    };
    TNQ_RecoredBlackBox({Tnlm, direction}, event, write, ctx);
}

void TNQ_BfdiMsgOperRecordBlackbox(const BfdSessionEvent& session, BfdiMsgOper oper, TNQ_LOCAL_S& ctx) {
    if (session.lspIndex == 0 || !(session.lspType & TNQ_LSP_TYPE_SRTE)) return;
    const auto write = [session, what = TNQ_FillMmgrOperStr(oper)](BlackBoxText& text) {
        text.Append("BFDI %s, lspIndex[%u] stId[%u] ftId[%u] tunnelId[%u] primaryFlag[%u]\r\n", what, session.lspIndex,
                    session.stId, session.ftId, session.tunnelId, session.primaryFlag);
    };
    TNQ_RecoredBlackBox(
        {.msgType = Bfd, .direction = kSent, .ingressLsrId = session.ingressLsrId, .xcIndex = session.lspIndex},
        BlackBoxEvent::Encode, write, ctx);
}

void TNQ_NotifyBfdCrcInfoRecoredBlackBox(BlackBoxDirection direction, BlackBoxEvent event,
                                         const CrcSessionEvent& session, TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        text.Append("Type %s, Event: %s, Lsp-Key: %s:%u:%u, Ftid: 0x%x, XcIndex: 0x%x, RetCode: 0x%x.\r\n",
                    BlackBoxDirectionName(direction), BlackBoxEventName(event), Ipv4Text(session.ingressLsrId).c_str(),
                    session.tunnelId, session.lspId, session.ftId, session.xcIndex, session.retCode);
    };
    TNQ_RecoredBlackBox({Bfd, direction, session.ingressLsrId, session.tunnelId, session.lspId}, event, write, ctx);
}

void TNQ_RecordBfdBlackBox(BlackBoxDirection direction, BlackBoxEvent event, const BlackBoxText& detail,
                           TNQ_LOCAL_S& ctx) {
    BlackBoxText text;
    text.Append("Type:%s,Event:%s,%s.\r\n", BlackBoxDirectionName(direction), BlackBoxEventName(event), detail.c_str());
    TNQ_RecoredBlackBox({Bfd, direction}, event, text, ctx);
}

void TNQ_RecordNotifyGfdCrcInfoBlackBox(const GfdCrcEvent& crc, BlackBoxDirection direction, BlackBoxEvent event,
                                        TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        text.Append("Key: 0x%x:0x%x, RetCode: 0x%x", crc.key[0], crc.key[1], crc.retCode);
        if (const auto& rate = crc.rate) {
            text.Append(", Type:%u, Flag:%u, Coe:%u, Power: %u, LsrId:%x", rate->type, rate->flag, rate->coefficient,
                        rate->power, rate->lsrId);
        }
        text.Append(".\r\n");
    };
    Record({.msgType = Gfd, .direction = direction, .inLabel = crc.key[0], .inIfIndex = crc.key[1]}, event, write, ctx);
}

void TNQ_RecordNotifyGfdEgressOamInfoBlackBox(const EgressOamSubject& subject, std::optional<OamAlarm> alarm,
                                              BlackBoxDirection direction, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        AppendSubject(text, subject);
        if (alarm)
            text.Append(", AlarmType: %u, DetectType: %u, FeNodeId: %u", alarm->alarmType, alarm->detectType,
                        alarm->feNodeId);
        text.Append(".\r\n");
    };
    Record(KeyOf(Gfd, direction, subject), event, write, ctx);
}

void TNQ_RecordGtpoamEgressOamInfoBlackBox(const EgressOamSubject& subject, std::optional<uint32_t> ftId,
                                           BlackBoxDirection direction, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        AppendSubject(text, subject);
        if (ftId) text.Append(", FtTunnelId: 0x%x", *ftId);
        text.Append(".\r\n");
    };
    Record(KeyOf(Oam, direction, subject), event, write, ctx);
}

void TNQ_RecordGtpoamNotifyAlmInfoBlackBox(const TpOamAlarmEvent& notice, BlackBoxDirection direction,
                                           BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    const auto write = [=](BlackBoxText& text) {
        text.Append(
            "T=%s,E=%s,TnlInx=%u,FtId=0x%x,PtT=%u,vrfIx=%u,DstA=0x%x,ML=%u,LkSt=%u,SSt=%u,Hdl=%u,AlmT=%u,DtT=%u,"
            "Rdi=%u,FeNode=%u.\r\n",
            BlackBoxDirectionName(direction), BlackBoxEventName(event), notice.tunnelIndex, notice.ftId,
            notice.protocolType, notice.vrfIndex, notice.destination, notice.maskLength, notice.linkState,
            notice.sessionState, notice.handle, notice.alarm.alarmType, notice.alarm.detectType, notice.rdi,
            notice.alarm.feNodeId);
    };
    TNQ_RecoredBlackBox({Oam, direction}, event, write, ctx);
}
