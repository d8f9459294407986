// Writing to the black box. Each recorder turns one kind of interface event into a record; it is
// called where the message is built or its answer is handled, and copies the few values it needs.
#pragma once

#include <concepts>
#include <optional>

#include "tnq/log.h"

// ---- The ring ----

void TNQ_InitBlackBoxInfo(TNQ_LOCAL_S& ctx);
void TNQ_DeInitBlackBoxInfo(TNQ_LOCAL_S& ctx);
inline void TNQ_ResetBlackBoxList(TNQ_LOCAL_S& ctx) { TNQ_DeInitBlackBoxInfo(ctx); }

const char* BlackBoxEventName(BlackBoxEvent event);
const char* BlackBoxDirectionName(BlackBoxDirection direction);

// The next record, complete but for its text; null when there is none to be had.
TNQ_BLACKBOX_RECORD_S* TNQ_TakeBlackBoxRecord(const TNQ_BLACKBOX_KEY_S& key, BlackBoxEvent event, TNQ_LOCAL_S& ctx);
[[gnu::cold]] void TNQ_LogBlackBoxText(const DeferredText& text, TNQ_LOCAL_S& ctx);

// Writes a record, and its text to the information log; false when the record was lost.
// `write` runs when the record is read, so it captures plain values only:
//
//     TNQ_RecoredBlackBox(key, event, [=](BlackBoxText& text) { text.Append("XcIndex: 0x%x", xcIndex); }, ctx);
template <std::invocable<BlackBoxText&> Write>
bool TNQ_RecoredBlackBox(const TNQ_BLACKBOX_KEY_S& key, BlackBoxEvent event, const Write& write, TNQ_LOCAL_S& ctx) {
    if (TNQ_OutputIsOn(DebugLevel::Info, ctx)) {
        DeferredText text;
        text.Set(write);
        TNQ_LogBlackBoxText(text, ctx);
    }
    TNQ_BLACKBOX_RECORD_S* record = TNQ_TakeBlackBoxRecord(key, event, ctx);
    if (record) record->text.Set(write);
    return record != nullptr;
}

// The same with a finished text, for rare events.
bool TNQ_RecoredBlackBox(const TNQ_BLACKBOX_KEY_S& key, BlackBoxEvent event, const BlackBoxText& text,
                         TNQ_LOCAL_S& ctx);

// ---- Downloads to the forwarding engines ----

void TNQ_NotifyFesTnlRecoredBlackBox(BlackBoxEvent event, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_NotifyFesIlmRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, uint32_t inLabel, uint32_t inIfIndex,
                                     TNQ_LOCAL_S& ctx);
void TNQ_NotifyFesNhlfeRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, uint32_t nhlfeId, TNQ_LOCAL_S& ctx);
void TNQ_NotifyFesSrTeLabelStackRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, uint32_t nhlfeId,
                                                TNQ_LOCAL_S& ctx);
// Only a P2MP LSP leaves a record.
void TNQ_NotifyFesXcAttrRecoredBlackBox(BlackBoxEvent event, uint32_t xcIndex, const TNQ_LSP_KEY_S& lspKey,
                                        TNQ_LOCAL_S& ctx);
// Only a channel under flow control leaves a record.
void TNQ_NotifyFesFlowCtrlRecoredBlackBox(Channel channel, TNQ_LOCAL_S& ctx);

// ---- The tunnel agent ----

// Also appends to the tunnel's own log, if the update tells the agent something new. `operState` and
// `ifState` are the states that the update carries, which BFD and the tunnel's group may set apart from
// the tunnel's own.
void TNQ_NotifyTnlmCrcInfoRecoredBlackBox(BlackBoxEvent event, TNQ_TUNNEL_CB_S& tunnel, uint8_t operState,
                                          uint8_t ifState, TNQ_LOCAL_S& ctx);
void TNQ_TnlmProdMsgRecoredBlackBox(BlackBoxDirection direction, BlackBoxEvent event, uint32_t classId,
                                    TNQ_LOCAL_S& ctx);

// ---- BFD ----

enum class BfdiMsgOper : uint8_t { AddEncoded, DelEncoded, AddMerged, DelMerged };

struct BfdSessionEvent {
    uint32_t lspIndex;
    uint32_t stId;
    uint32_t ftId;
    Ipv4Addr ingressLsrId;
    uint16_t tunnelId;
    uint16_t lspType;  // of LspTypeBit
    uint8_t primaryFlag;
};

// Only the session of an SR-TE LSP leaves a record.
void TNQ_BfdiMsgOperRecordBlackbox(const BfdSessionEvent& session, BfdiMsgOper oper, TNQ_LOCAL_S& ctx);

struct CrcSessionEvent {
    Ipv4Addr ingressLsrId;
    uint16_t tunnelId;
    uint16_t lspId;
    uint32_t ftId;
    uint32_t xcIndex;
    uint32_t retCode;
};

void TNQ_NotifyBfdCrcInfoRecoredBlackBox(BlackBoxDirection direction, BlackBoxEvent event,
                                         const CrcSessionEvent& session, TNQ_LOCAL_S& ctx);
void TNQ_RecordBfdBlackBox(BlackBoxDirection direction, BlackBoxEvent event, const BlackBoxText& detail,
                           TNQ_LOCAL_S& ctx);

// ---- Fault detection and OAM ----

struct GfdCrcEvent {
    struct Rate {
        uint32_t type, flag, coefficient, power;
        Ipv4Addr lsrId;
    };

    std::array<uint32_t, 2> key;
    uint32_t retCode;
    std::optional<Rate> rate;
};

void TNQ_RecordNotifyGfdCrcInfoBlackBox(const GfdCrcEvent& crc, BlackBoxDirection direction, BlackBoxEvent event,
                                        TNQ_LOCAL_S& ctx);

// What an egress OAM watches: a tunnel by its remote end, or else a static LSP by its name.
struct EgressOamSubject {
    bool isTunnel;
    Ipv4Addr lsrId;
    uint16_t tunnelId;
    uint32_t lspNameIndex;
};

struct OamAlarm {
    uint32_t alarmType, detectType, feNodeId;
};

void TNQ_RecordNotifyGfdEgressOamInfoBlackBox(const EgressOamSubject& subject, std::optional<OamAlarm> alarm,
                                              BlackBoxDirection direction, BlackBoxEvent event, TNQ_LOCAL_S& ctx);
void TNQ_RecordGtpoamEgressOamInfoBlackBox(const EgressOamSubject& subject, std::optional<uint32_t> ftId,
                                           BlackBoxDirection direction, BlackBoxEvent event, TNQ_LOCAL_S& ctx);

struct TpOamAlarmEvent {
    uint32_t tunnelIndex, ftId, protocolType, vrfIndex;
    Ipv4Addr destination;
    uint32_t maskLength, linkState, sessionState, handle, rdi;
    OamAlarm alarm;
};

void TNQ_RecordGtpoamNotifyAlmInfoBlackBox(const TpOamAlarmEvent& notice, BlackBoxDirection direction,
                                           BlackBoxEvent event, TNQ_LOCAL_S& ctx);
