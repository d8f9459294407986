// CRC-error awareness: the error rates that routers report for an LSP, and the interfaces on which
// errors are watched. A rate is Coefficient x 10^-Power.
#pragma once

#include "tnq/mpls.h"
#include "zok/avl.h"

enum class CrcErrorSource : uint8_t { None = 0, PathReported = 1, IngressReceived = 2 };

// One router's report.
struct TNQ_CRC_ROUTER_INFO_S {
    Ipv4Addr LsrId;
    uint8_t CrcStateFlag;  // 0: the rate is withdrawn
    uint8_t Coefficient;
    uint8_t Power;
    CrcErrorSource CrcErrType;
};

struct TNQ_LSP_CRC_ROUTER_S : TNQ_CRC_ROUTER_INFO_S {
    TreeLink link;
    uint32_t BackupVerNum;
    uint8_t AgingState;
};
using CrcRouters = Tree<&TNQ_LSP_CRC_ROUTER_S::link, &TNQ_LSP_CRC_ROUTER_S::LsrId>;

// The reports for one LSP, which it owns, and what each kind adds up to.
struct TNQ_CRC_RATE_RECORD_S {
    CrcRouters IngressReveiveCrcRate;
    CrcRouters PathReportCrcRate;
    uint8_t PathReportCrcRateCoe;
    uint8_t PathReportCrcRatePow;
    uint8_t IngressReveiveCrcRateCoe;
    uint8_t IngressReveiveCrcRatePow;
};

struct CrcLspNode {
    TreeLink link;
    uint32_t LspXcIndex;
};

struct TNQ_CRC_IF_CB_S {
    TreeLink link;
    uint32_t IfIndex;
    Tree<&CrcLspNode::link, &CrcLspNode::LspXcIndex> lsps;  // owned; the LSPs that come in here
    bool bIsEnabled;
    bool bIsDeleting;  // the settings are removed; the block itself stays until tear-down
    uint8_t ucCrcErrFlag;
    uint8_t ucCoefficient;
    uint8_t ucPower;
    uint8_t ucTriggerType;
};
using CrcInterfaces = Tree<&TNQ_CRC_IF_CB_S::link, &TNQ_CRC_IF_CB_S::IfIndex>;
