// The configuration of static LSPs as the static LSP manager receives it: one block for each view, filled
// from a record of a configuration update or of the database.
#pragma once

#include <array>

#include "config/update.h"
#include "tnq/static_lsp.h"

// One direction of a bidirectional static LSP (node type 4).
struct TNQ_CFG_UNI_SLSP_S {
    uint32_t uiLspNameIndex;
    SlspDirection enDirectFlag;  // None for a record that names neither
    uint32_t OutIfIndex;         // the tunnel's ifindex when the out-interface is a tunnel
    Ipv4Addr NHopCfg;            // 0 when none
    uint32_t Bandwidth;          // of class type 0
    uint32_t InLabel;
    uint32_t OutLabel;
    Ipv4Addr TnlIngressLsrId;
    Ipv4Addr TnlEgressLsrId;
    uint32_t Cbs;
    uint32_t Pir;
    uint32_t Pbs;
    uint32_t RingBwCt0;
    uint32_t BackupLabel;
    uint32_t EnterRingId;
    uint32_t EnterRingDirect;  // 0 unless 1 or 2
    uint16_t TnlId;
    uint8_t EnterSinkNodeId;
    uint8_t OutIfIsTunnel;
    uint32_t uiCfgOutSegId;
    uint32_t TnlNameId;   // 0 when the out-interface is a tunnel
    uint32_t TnlIfIndex;  // all ones when the out-interface is a tunnel
    uint32_t TnlBwCt0;
    uint8_t bypassFlag;
    uint8_t OutIfType;
};

// A bidirectional static LSP as a whole (node type 3). Its directions come as nodes of their own; the two
// here stay empty but for their unset labels and out-interface.
struct TNQ_CFG_BI_SLSP_S {
    uint32_t uiLspNameIndex;
    NodeRole enLspLsrRole;
    uint16_t usTunnelId;
    uint8_t ucFirmDuctEnable;
    Ipv4Addr stIngressLsrId;
    Ipv4Addr stEgressLsrId;
    uint32_t uiMtu;
    TNQ_CFG_UNI_SLSP_S forward;
    TNQ_CFG_UNI_SLSP_S backward;
};

// The MPLS protocol of an interface (node type 5).
struct TNQ_CFG_IF_PRTCL_S {
    uint32_t uiIfIndex;
    uint8_t ucIfMainPrtclType;
    uint8_t ucIfProtocolId;
};

// A static CR-LSP (node type 10).
struct TNQ_CFG_STATIC_CRLSP_S {
    uint32_t uiLspNameIndex;  // the low 16 bits are the name's index
    NodeRole LsrRole;
    Ipv4Addr IngressLsrId;
    Ipv4Addr EgressLsrId;
    uint32_t InIfIndex;
    uint32_t OutIfIndex;
    Ipv4Addr NextHop;
    uint32_t Bandwidth;  // of class type 0
    uint32_t Cbs;
    uint32_t Pir;
    uint32_t Pbs;
    uint32_t InLabel;
    uint32_t OutLabel;
    uint32_t Mtu;
    uint16_t TunnelId;
    uint8_t EnterSinkNodeId;
    uint8_t QuitSrcNodeId;
    uint32_t QuitRingId;
    uint32_t EnterRingId;
    uint32_t QuitRingDirect;                    // 0 unless 1 or 2
    uint32_t EnterRingDirect;                   // 0 unless 1 or 2
    std::array<char, TNQ_SLSP_NAME_SIZE> name;  // from the name view, NUL-terminated; empty when it has none
    uint32_t BackupLabel;
    uint32_t RingBwCt0;
    uint8_t bypassFlag;
};

// The name of a static LSP (node type 12).
struct TNQ_CFG_STATIC_LSP_S {
    uint32_t LspNameId;
    std::array<char, TNQ_SLSP_NAME_SIZE> name;
    uint32_t value1;
    uint32_t value2;
};

// A record of a view into its block, for the decoders and for the restore from the database.
void TNQ_DecodeBiSlspRecord(const cfgi::BiSlspRecord& fields, TNQ_CFG_BI_SLSP_S& data);
void TNQ_DecodeUniSlspRecord(const cfgi::UniSlspRecord& fields, TNQ_CFG_UNI_SLSP_S& data);
void TNQ_DecodeStaticCrLspRecord(const cfgi::StaticCrLspRecord& fields, TNQ_CFG_STATIC_CRLSP_S& data);
