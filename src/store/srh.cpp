// The records of SRv6 SIDs. One lives from the first LSP that needs the SID until the route manager's
// side deletes it, and takes the nodes of its LSPs with it.
#include "store/srh.h"

#include "store/index_pool.h"
#include "store/next_hop_index.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/bytes.h"

std::array<uint32_t, 4> TNQ_SidWords(const Ipv6Addr& sid) {
    return {Raw(Load<be32>(sid, 0)), Raw(Load<be32>(sid, 4)), Raw(Load<be32>(sid, 8)), Raw(Load<be32>(sid, 12))};
}

// Every report prints a SID as four words.
#define SID_WORDS(sid) TNQ_SidWords(sid)[0], TNQ_SidWords(sid)[1], TNQ_SidWords(sid)[2], TNQ_SidWords(sid)[3]

TNQ_SRH_SID_INFO_S* TNQ_SRH_CreateSidInfo(const Ipv6Addr& sid, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SRH_SID_INFO_S> info(TNQ_New<TNQ_SRH_SID_INFO_S>(MemClass::Subscription, ctx));
    if (!info) {
        TNQ_ERROR(ctx, "Allocate srh sid info memory failed. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(sid));
        return nullptr;
    }
    info->Sid = sid;
    if (!ctx.tunnels.sids.Insert(*info)) return nullptr;
    TNQ_INFO(ctx, "Create srh sid node success! [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(sid));
    return info.release();
}

TNQ_SRH_SID_INFO_S* TNQ_SRH_GetSidInfo(const Ipv6Addr& sid, TNQ_LOCAL_S& ctx) {
    TNQ_SRH_SID_INFO_S* info = ctx.tunnels.sids.Find(sid);
    if (!info) {
        TNQ_INFO(ctx, "Get srh sid info node failed. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(sid));
    }
    return info;
}

void TNQ_SRH_UpdateSidInfo(const SidRoute& route, TNQ_LOCAL_S& ctx) {
    SidRoute* stored = ctx.tunnels.sids.Find(route.Sid);
    if (!stored) {
        TNQ_ERROR(ctx, "Srh sid node can't be found in sid tree when updating.");
        return;
    }
    *stored = route;
}

void TNQ_SRH_DeleteSidInfo(TNQ_SRH_SID_INFO_S& info, TNQ_LOCAL_S& ctx) {
    TNQ_SRH_DeleteSidLspTree(info, ctx);
    if (!info.link.IsLinked()) {
        TNQ_ERROR(ctx, "Srh sid node can't be found in sid tree. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(info.Sid));
    }
    ctx.tunnels.sids.Erase(info);
    TNQ_INFO(ctx, "Delete srh sid node success. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(info.Sid));
    TNQ_Delete(&info);
}

TNQ_SRH_SID_LSP_NODE_S* TNQ_SRH_CreateSidLspNode(TNQ_SRH_SID_INFO_S& info, const TNQ_IPV6_LSP_KEY_S& key,
                                                 TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SRH_SID_LSP_NODE_S> node(TNQ_New<TNQ_SRH_SID_LSP_NODE_S>(MemClass::Subscription, ctx));
    if (!node) {
        TNQ_ERROR(ctx, "Allocate srh sid lsp node memory failed.");
        return nullptr;
    }
    node->key = key;
    if (!info.lsps.Insert(*node)) return nullptr;
    TNQ_INFO(ctx, "Create srh sid lsp node success! [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(info.Sid));
    return node.release();
}

TNQ_SRH_SID_LSP_NODE_S* TNQ_SRH_GetSidLspNode(const TNQ_SRH_SID_INFO_S& info, const TNQ_IPV6_LSP_KEY_S& key,
                                              TNQ_LOCAL_S& ctx) {
    TNQ_SRH_SID_LSP_NODE_S* node = info.lsps.Find(key);
    if (!node) {
        TNQ_INFO(ctx, "Get srh sid lsp node failed. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(info.Sid));
    }
    return node;
}

void TNQ_SRH_DeleteSidLspNode(TNQ_SRH_SID_INFO_S& info, const TNQ_IPV6_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_SRH_SID_LSP_NODE_S* node = info.lsps.Find(key);
    if (!node) {
        TNQ_INFO(ctx, "Srh sid lsp node can't be found in sid lsp tree. [Sid = 0x%08x %08x %08x %08x]",
                 SID_WORDS(info.Sid));
        return;
    }
    info.lsps.Erase(*node);
    TNQ_Delete(node);
    TNQ_INFO(ctx, "Delete srh sid lsp node success. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(info.Sid));
}

void TNQ_SRH_DeleteSidLspTree(TNQ_SRH_SID_INFO_S& info, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Delete srh sid lsp tree. [Sid = 0x%08x %08x %08x %08x]", SID_WORDS(info.Sid));
    while (auto* node = info.lsps.PopFirst()) {
        TNQ_INFO(ctx, "Delete a srh sid lsp node.");
        TNQ_Delete(node);
    }
}

void TNQ_ReleaseIpv6SIDLspCb(TNQ_SRH_SID_STACK_S* stack, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc release ipv6 sid lsp.");
    if (!stack) {
        TNQ_INFO(ctx, "Can't find the ipv6 sid lspcb when release ipv6 sid lsp.");
        return;
    }
    TNQ_UnlinkByIndex(*stack, ctx);
    TNQ_FreeIndex(stack->SIDStackIndex, IndexType::OutSeg, ctx);
    if (stack->lsp) stack->lsp->Ipv6SIDLsp = nullptr;
    TNQ_Delete(stack);
}
