// The global switches and limits that configuration sets, and the changes that wait to be applied or
// restored. The LSR id is part of the component's identity. Where the context dump shows a field under
// another name, that name is beside it.
#pragma once

#include <array>
#include <cstdint>

#include "tnq/keys.h"
#include "zok/avl.h"
#include "zok/hozun.h"
#include "zok/list.h"
#include "zok/qob.h"

enum TNQ_CFG_INFO_TYPE_E : uint8_t {
    TNQ_CFG_INFO_MPLS_SITE = 1,
    TNQ_CFG_INFO_TELINK = 2,
    TNQ_CFG_INFO_BI_SCRLSP = 3,
    TNQ_CFG_INFO_UNI_SLSP = 4,
    TNQ_CFG_INFO_IF_PROTOCOL = 5,
    TNQ_CFG_INFO_RING_BASIC = 6,
    TNQ_CFG_INFO_RING_SINK_NODE = 7,
    TNQ_CFG_INFO_RING_VIRTUAL_NODE = 8,
    TNQ_CFG_INFO_RING_MAP = 9,
    TNQ_CFG_INFO_STATIC_CRLSP = 10,
    TNQ_CFG_INFO_RING_OAM = 11,
    TNQ_CFG_INFO_STATIC_LSP_NAME = 12,
    TNQ_CFG_INFO_MPLS_DEFAULT_DATA = 13,
    TNQ_CFG_INFO_SYS_VRFC = 14,
    TNQ_CFG_INFO_SRTP_EG_REMOTE_LABEL = 15,
    TNQ_CFG_INFO_STB_CAR_SPEC = 16,
    TNQ_CFG_INFO_TE_IPV6_ROUTER_ID = 17,
};

// A decoded change. It is applied once its transaction has been answered.
struct TNQ_CFG_INFO_NODE_S {
    ListLink link;
    TNQ_CFG_INFO_TYPE_E CfgInfoType;
    QOB_OP_E usOpCode;
    void* data;  // owned; the type says what it is

    template <class T>
    T& Data() const {
        return *static_cast<T*>(data);
    }
};
using ConfigurationInfoList = List<&TNQ_CFG_INFO_NODE_S::link>;

// A TE link that was read ahead of the restore's job, from the configuration as it stands, for a change or a
// tunnel of an outer layer that came first: the job passes over its stored record.
struct TNQ_TELINK_READ_AHEAD_S {
    TreeLink link;
    uint32_t IfIndex;
};
using TeLinksReadAhead = Tree<&TNQ_TELINK_READ_AHEAD_S::link, &TNQ_TELINK_READ_AHEAD_S::IfIndex>;

enum TNQ_CFG_RECOVER_STATE_E : uint8_t { TNQ_CFG_RECOVER_NODE_WAITING = 1, TNQ_CFG_RECOVER_NODE_STARTED = 2 };

// A view that a background job has yet to read back to its end.
struct TNQ_CFG_RECOVER_NODE_S {
    ListLink link;
    uint32_t uiClassId;
    TNQ_CFG_RECOVER_STATE_E ucState;
};

// Counts the additions and settings applied. The low word skips 0 when it wraps.
struct ConfigurationSequence {
    uint32_t high;
    uint32_t low;

    auto operator<=>(const ConfigurationSequence&) const = default;
};

enum class HealthSwitch : uint8_t { Off = 0, On = 1, FollowGlobal = 2 };
enum class MtuFlagChange : uint8_t { None = 0, Pending = 1, Applied = 2 };

enum SlspBatchDeleteBit : uint8_t { TNQ_BATCH_DELETE_BISLSP = 0x1, TNQ_BATCH_DELETE_STATICCRLSP = 0x2 };

inline constexpr uint32_t TNQ_NO_EGRESS_LSP_LIMIT = 0xFFFFFFFF;

// The one value of the SR-TP fast-switch flag that marks the stacks of SR-TE LSPs; any other leaves them unmarked.
inline constexpr uint8_t TNQ_SRTP_FAST_SWITCH_ON = 1;

struct ConfigState {
    ConfigurationInfoList configurationInfoList;
    ConfigurationSequence localSequence;
    List<&TNQ_CFG_RECOVER_NODE_S::link> stCfgRecoverList;  // the restore is under way while it is not empty
    TeLinksReadAhead teLinksReadAhead;                     // while the job has yet to read the TE links

    // The product specification, read once at the start of work.
    bool ucCpuOverloadEnable;  // CPUOverloadCtrlFlag
    uint32_t uiEgressLspUpLimit = TNQ_NO_EGRESS_LSP_LIMIT;
    bool uiFesFastDelFlag;
    uint32_t uiLspSpec;          // the LSP scale
    uint8_t ucSrtpPathEternity;  // 1: soft reset is supported whatever the board says

    // The MPLS site and its default data.
    uint8_t ucMtuIndependentFlag;           // 1: a static LSP's MTU may exceed its interface's
    MtuFlagChange ucMtuIndependentChgFlag;  // ChgMtuIndependentFlag
    std::array<uint8_t, 16> aucTeIpv6LsrId;
    uint32_t uiDownloadXcType;
    uint8_t ucCrStaticPhyStateFlag;  // NeedPhyStateFlag; 1: static CR tunnels follow the physical state
    uint8_t ucTransitStatisticFlag;  // 1: transit LSPs have statistics too

    // The kinds of static LSP whose deletion as a whole the master has not finished (SlspBatchDeleteBit).
    uint8_t slspBatchDeletes;
    // The configuration sequence at which each was asked for: a delete-all taken over from the master spares
    // what was configured after it just as the master's did.
    ConfigurationSequence biSlspDeleteAllSequence;
    ConfigurationSequence crLspDeleteAllSequence;

    // The TE site.
    uint32_t uiLoopbackClTime;      // LoopbackAutoClTime, in minutes
    uint32_t uiFrrSwitchDelayTime;  // milliseconds
    bool ucFrrDelayFlag;

    // Health diagnosis.
    bool ucTavuGlobalSwitch;                                    // TavuGlobalFlag
    HealthSwitch ucTavuAppSwitch = HealthSwitch::FollowGlobal;  // TavuTeHealthFlag

    // Period verification.
    uint32_t uiVerifyPeriod;       // seconds; 0 when off
    uint8_t ucPeriodVerifyEnable;  // AlwaysVerifyEnable

    // BFD.
    uint32_t uiGlobalBfdEnable;
    bool uiGlobalBfdDelPending;  // the standby saw the switch deleted, and acts on it when promoted

    // The committed access rate of self-ping sessions.
    uint32_t uiDefaultCir;
    uint32_t uiDefaultCbs;
    uint32_t uiDefaultPir;
    uint32_t uiDefaultPbs;
    uint16_t usCarPktLen;

    // Set by actions.
    bool TnqPerfFlag;
    uint8_t srtpFastSwitch;  // TNQ_SRTP_FAST_SWITCH_ON: SR-TE entries are marked for a fast switch
    bool fesPatchLoading;    // the blackout period: the forwarding engines take no requests
    HOZUN_TIMER patchLoadTimer;

    // Where the last inspection of segments stopped inside an LSP's segments; zeros when it did not.
    TNQ_IN_SEG_KEY_S inspectInSegCursor;
    TNQ_OUT_SEG_KEY_S inspectOutSegCursor;
};
