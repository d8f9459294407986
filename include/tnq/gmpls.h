// GMPLS LSPs are signalled over TE links, but their traffic runs over the data links behind those.
// Their in-labels come from the data link and not from the label agent.
#pragma once

#include <span>

#include "tnq/mpls.h"
#include "zok/avl.h"

enum class GmplsSwitching : uint8_t {
    None = 0,
    Evpl = 30,   // Ethernet virtual private line (RFC 6004): the label is a VLAN id
    Dcsc = 125,  // data channel switching (RFC 6002): the LSP takes the whole link
};

struct GmplsLinkId {
    uint32_t type;
    uint32_t id;
};

struct TNQ_GMPLS_TE_LINK_S {
    TreeLink link;
    uint32_t IfIndex;
    uint32_t DataLinkIfIndex;  // TNQ_INVALID_IFINDEX until the interface manager binds one
    GmplsLinkId stLocalId;
    GmplsLinkId stRemoteId;
    bool namedInBatch;  // by the batch of TE links under way
};
using GmplsTeLinks = Tree<&TNQ_GMPLS_TE_LINK_S::link, &TNQ_GMPLS_TE_LINK_S::IfIndex>;

// The pool of a data link holds the VLAN ids, 1 to this.
inline constexpr uint32_t TNQ_DATALINK_LABEL_COUNT = 4094;

// The two uses exclude each other.
enum DataLinkUseBit : uint8_t { TNQ_DATALINK_TAKEN_WHOLE = 0x01, TNQ_DATALINK_LABELS_TAKEN = 0x02 };

struct TNQ_GMPLS_DATALINK_RES_S {
    TreeLink link;
    uint32_t IfIndex;
    uint32_t uiTeLinkIfIndex;
    uint32_t uiIfResPoolId;  // 0: no pool
    uint8_t ucResFlag;       // DataLinkUseBit
    uint8_t ucActiveFlag;    // 1: the interface is deleted but labels are still out; no more are given
    uint8_t ucDeleteFlag;    // 1: bound to no TE link, so the record goes with its last label

    bool InUse() const { return (ucResFlag & (TNQ_DATALINK_TAKEN_WHOLE | TNQ_DATALINK_LABELS_TAKEN)) != 0; }
};
using GmplsDataLinks = Tree<&TNQ_GMPLS_DATALINK_RES_S::link, &TNQ_GMPLS_DATALINK_RES_S::IfIndex>;

struct TNQ_GMPLS_LSP_INFO_S {
    uint32_t DataLinkOutIfIndex;  // TNQ_INVALID_IFINDEX: not known
    uint32_t DataLinkInIfIndex;
    std::span<uint32_t> LspSrlgID;  // owned; the shared risk link groups
    GmplsSwitching SwitchingType;
    uint32_t SuggestLabel;  // TNQ_INVALID_LABEL: none

    uint8_t LspSrlgCount() const { return static_cast<uint8_t>(LspSrlgID.size()); }
};
