// The interfaces that static LSPs use: a control block per interface indexes the directions and static
// CR-LSPs that leave or arrive by it, and lives exactly as long as one of its sub-trees holds something.
// Also the section AIS set and the MTU that static LSPs take from their out-interface.
#include <algorithm>

#include "slspm/slsp_data.h"
#include "tnq/interface.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kDefaultMtu = 1500;

bool IsValidIfIndex(uint32_t ifIndex) { return ifIndex != 0 && ifIndex != TNQ_SLSP_UNSET; }

// The control block of the interface, made when there is none. `made` says whether this call made it.
TNQ_SLSPM_IF_CB_S* FindOrCreateIfCb(uint32_t ifIndex, bool& made, TNQ_LOCAL_S& ctx) {
    made = false;
    if (TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx)) return ifCb;
    TNQ_INFO(ctx, "Can not find pSlspmIfCb with ifindex:%u.so create it\r\n", ifIndex);
    made = true;
    return TNQ_SLSPM_CreateIfCb(ifIndex, ctx);
}

}  // namespace

TNQ_SLSPM_IF_CB_S* TNQ_SLSPM_CreateIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SLSPM_IF_CB_S> ifCb(TNQ_New<TNQ_SLSPM_IF_CB_S>(MemClass::SlspmInterface, ctx));
    if (!ifCb) {
        TNQ_ERROR(ctx, "memory alloc failed for pstSlspmIfCb item.\r\n");
        return nullptr;
    }
    ifCb->uiIfIndex = ifIndex;
    if (!ctx.slspm.interfaces.Insert(*ifCb)) return nullptr;
    return ifCb.release();
}

void TNQ_SLSPM_FreeIfCbIfUnused(TNQ_SLSPM_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    if (!ifCb.Unused()) return;
    TNQ_INFO(ctx, "Slsp tree in SlspmIfCb is empty, delete SlspmIfCb: uiIfIndex[%d].", ifCb.uiIfIndex);
    ctx.slspm.interfaces.Erase(ifCb);
    TNQ_Delete(&ifCb);
}

Result TNQ_SLSPM_AddUniSlspNode2IfTree(const StaticLspId& key, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (!IsValidIfIndex(ifIndex)) {
        TNQ_INFO(ctx, "uiOutIfIndex:%u is invalid.\r\n", ifIndex);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Add UniSlspNode to IfTree,uiOutIfIndex[%d].\r\n", ifIndex);
    bool made = false;
    TNQ_SLSPM_IF_CB_S* ifCb = FindOrCreateIfCb(ifIndex, made, ctx);
    if (!ifCb) return TNQ_ERR_FAILED;
    TNQ_SLSPM_UNI_NODE_S* node = TNQ_SLSPM_GetUniSlspNode(key, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Get unislsp node failed ,uiLspNameId:%d,enDirect=%d", key.LspNameId, Raw(key.direction));
        if (made) TNQ_SLSPM_FreeIfCbIfUnused(*ifCb, ctx);
        return TNQ_ERR_FAILED;
    }
    if (!node->ifLink.IsLinked()) (void)ifCb->directions.Insert(*node);
    return TNQ_OK;
}

Result TNQ_SLSPM_DelUniSlspNodeFromIfTree(const StaticLspId& key, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find pSlspmIfCb with ifindex:%u.\r\n", ifIndex);
        return TNQ_OK;
    }
    if (TNQ_SLSPM_UNI_NODE_S* node = ifCb->directions.Find(key)) ifCb->directions.Erase(*node);
    TNQ_SLSPM_FreeIfCbIfUnused(*ifCb, ctx);
    return TNQ_OK;
}

namespace {

template <class SubTree>
Result LinkCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, SubTree TNQ_SLSPM_IF_CB_S::*subTree,
                 TreeLink TNQ_SLSPM_STATIC_CRLSP_S::*link, bool out, TNQ_LOCAL_S& ctx) {
    if (!IsValidIfIndex(ifIndex)) {
        TNQ_INFO(ctx, out ? "uiOutIfIndex:%u is invalid.\r\n" : "uiInIfIndex:%u is invalid.\r\n", ifIndex);
        return TNQ_OK;
    }
    TNQ_INFO(ctx,
             out ? "Add Static Cr-Lsp Node to IfTree,uiOutIfIndex[%d].\r\n"
                 : "Add Static Cr-Lsp Node to IfTree,uiInIfIndex[%d].\r\n",
             ifIndex);
    bool made = false;
    TNQ_SLSPM_IF_CB_S* ifCb = FindOrCreateIfCb(ifIndex, made, ctx);
    if (!ifCb) {
        TNQ_REPORT_FAULT("no interface control block for static CR-LSP %u", crLsp.uiLspNameId);
        return TNQ_ERR_FAILED;
    }
    if (!(crLsp.*link).IsLinked()) (void)(ifCb->*subTree).Insert(crLsp);
    return TNQ_OK;
}

template <class SubTree>
Result UnlinkCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, SubTree TNQ_SLSPM_IF_CB_S::*subTree, bool out,
                   TNQ_LOCAL_S& ctx) {
    if (ifIndex == TNQ_SLSP_UNSET) {
        TNQ_INFO(ctx, out ? "Delete Static Cr-Lsp From IfTree,but OutIfIndex is invalid!"
                          : "Delete Static Cr-Lsp From IfTree,but uiInIfIndex is invalid!");
        return TNQ_OK;
    }
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "Can not find pSlspmIfCb with ifindex:%u.\r\n", ifIndex);
        return TNQ_OK;
    }
    if ((ifCb->*subTree).Find(crLsp.uiLspNameId) == &crLsp) (ifCb->*subTree).Erase(crLsp);
    TNQ_SLSPM_FreeIfCbIfUnused(*ifCb, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_SLSPM_AddStaticCrLspNode2IfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return LinkCrLsp(crLsp, ifIndex, &TNQ_SLSPM_IF_CB_S::crLspsOut, &TNQ_SLSPM_STATIC_CRLSP_S::outIfLink, true, ctx);
}

Result TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return UnlinkCrLsp(crLsp, ifIndex, &TNQ_SLSPM_IF_CB_S::crLspsOut, true, ctx);
}

Result TNQ_SLSPM_AddStaticCrLspNode2InIfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return LinkCrLsp(crLsp, ifIndex, &TNQ_SLSPM_IF_CB_S::crLspsIn, &TNQ_SLSPM_STATIC_CRLSP_S::inIfLink, false, ctx);
}

Result TNQ_SLSPM_DelStaticCrLspNodeFromInIfTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return UnlinkCrLsp(crLsp, ifIndex, &TNQ_SLSPM_IF_CB_S::crLspsIn, false, ctx);
}

// ---- Section AIS ----

Result TNQ_SLSPM_AddSectionAisNode(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    constexpr Result kNotAdded = 1;
    if (TNQ_SLSPM_HasSectionAis(ifIndex, ctx)) return TNQ_OK;
    Owned<TNQ_SLSPM_SECTION_AIS_NODE_S> node(TNQ_New<TNQ_SLSPM_SECTION_AIS_NODE_S>(MemClass::SectionAis, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "Failed alloc section ais node(ifindex = 0x%x)", ifIndex);
        return kNotAdded;
    }
    node->ifIndex = ifIndex;
    if (!ctx.slspm.sectionAis.Insert(*node)) {
        TNQ_REPORT_FAULT("interface 0x%x has section AIS already", ifIndex);
        return kNotAdded;
    }
    node.release();
    return TNQ_OK;
}

Result TNQ_SLSPM_DelSectionAisNode(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_SECTION_AIS_NODE_S* node = ctx.slspm.sectionAis.Find(ifIndex)) {
        ctx.slspm.sectionAis.Erase(*node);
        TNQ_Delete(node);
    }
    return TNQ_OK;
}

// ---- MTU ----

uint32_t TNQ_SLSPM_CalcMtuForSlsp(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    uint32_t mtu = ifCb.Mtu;
    if (ctx.config.ucMtuIndependentFlag == 1) {
        if (ifCb.MplsMtu != 0) mtu = ifCb.MplsMtu;
    } else if (ifCb.MplsMtu != 0 && ifCb.MplsMtu < ifCb.Mtu) {
        mtu = ifCb.MplsMtu;
    }
    if (mtu == 0 || mtu == TNQ_SLSP_UNSET) mtu = kDefaultMtu;
    TNQ_INFO(ctx, "The interface final mtu is %d, index is %d", mtu, ifCb.IfIndex);
    return mtu;
}

// Both the set-up at once and the walks take it, so that the configured MTU is kept, or lowered to the
// interface's, whichever way the LSP was set up.
uint32_t TNQ_SLSPM_CalcMtuForStaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const TNQ_IF_CB_S& outIf,
                                         TNQ_LOCAL_S& ctx) {
    const uint32_t mtu = TNQ_SLSPM_CalcMtuForSlsp(outIf, ctx);
    return crLsp.configuredMtu != 0 ? std::min(crLsp.configuredMtu, mtu) : mtu;
}
