// For each SRv6 SID in use, what the IPv6 route manager answered about it and which LSPs depend on that.
#pragma once

#include "tnq/keys.h"
#include "zok/avl.h"

// The route manager's answer, as it is received, stored and backed up.
struct SidRoute {
    Ipv6Addr Sid;
    uint32_t IID;
    uint32_t IIDG;
    uint8_t Flag;      // 1: the forwarding engines get IIDG in place of IID
    uint8_t SubState;  // 1: subscribed
    uint8_t MaskLen;
    uint32_t OutIfIndex;
};

struct TNQ_SRH_SID_LSP_NODE_S {
    TreeLink link;
    TNQ_IPV6_LSP_KEY_S key;
};

struct TNQ_SRH_SID_INFO_S : SidRoute {
    TreeLink link;
    Tree<&TNQ_SRH_SID_LSP_NODE_S::link, &TNQ_SRH_SID_LSP_NODE_S::key, TNQ_CompareIPV6LspKey> lsps;  // owned
};
using SrhSids = Tree<&TNQ_SRH_SID_INFO_S::link, &TNQ_SRH_SID_INFO_S::Sid, TNQ_SRH_CompareSidKey>;
