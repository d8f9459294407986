// GMPLS TE links and data links, and the GMPLS information of an LSP. The labels of a data link are in
// gmpls_label.cpp.
#include "store/gmpls.h"

#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/tnqi.h"

// Keeps GMPLS TE links and data links in trees of ctx.tunnels, found by interface index, and the
// GMPLS information that hangs on an LSP. A TE link and its data link name each other by interface
// index, not by pointer, so one may go before the other and a lookup can miss. The LSP's
// information has to be created before a request, a backup message or an SRLG list can be written
// to it. The incoming data link index stored there is where the search for an in-segment's data
// link begins.
TNQ_GMPLS_TE_LINK_S* TNQ_GMPLS_CreateTeLink(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(ifIndex != TNQ_INVALID_IFINDEX)) return nullptr;
    Owned<TNQ_GMPLS_TE_LINK_S> teLink(TNQ_New<TNQ_GMPLS_TE_LINK_S>(MemClass::Gmpls, ctx));
    if (!teLink) {
        TNQ_ERROR(ctx, "Allocate gmpls telink memery failed![uiIfIndex = 0x%x]", ifIndex);
        return nullptr;
    }
    teLink->IfIndex = ifIndex;
    // No data link is bound yet. TNQ_GMPLS_CreateDataLinkRes refuses this index, so a lookup by it
    // finds no link made there.
    teLink->DataLinkIfIndex = TNQ_INVALID_IFINDEX;
    // If the interface is known already, the new block is freed by its holder and the old TE link
    // stays as it was.
    if (!TNQ_EXPECT(ctx.tunnels.teLinks.Insert(*teLink))) return nullptr;
    TNQ_INFO(ctx, "Create  gmpls  telink success! [uiIfIndex = 0x%x]", ifIndex);
    return teLink.release();
}

TNQ_GMPLS_TE_LINK_S* TNQ_GMPLS_GetTeLink(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_GMPLS_TE_LINK_S* teLink = ctx.tunnels.teLinks.Find(ifIndex);
    if (teLink) {
        TNQ_INFO(ctx, "Get GmplsTeLink by ifIndex=0x%x,[stLocalId=%u, stRemoteId=%u, uiIfIndex=0x%x", ifIndex,
                 teLink->stLocalId.id, teLink->stRemoteId.id, teLink->DataLinkIfIndex);
    } else {
        TNQ_INFO(ctx, "Get GmplsTeLink failed by ifIndex=0x%x,", ifIndex);
    }
    return teLink;
}

void TNQ_GMPLS_DeleteTeLink(TNQ_GMPLS_TE_LINK_S& teLink, TNQ_LOCAL_S& ctx) {
    ctx.tunnels.teLinks.Erase(teLink);
    TNQ_Delete(&teLink);
}

TNQ_GMPLS_DATALINK_RES_S* TNQ_GMPLS_CreateDataLinkRes(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(ifIndex != TNQ_INVALID_IFINDEX)) return nullptr;
    Owned<TNQ_GMPLS_DATALINK_RES_S> dataLink(TNQ_New<TNQ_GMPLS_DATALINK_RES_S>(MemClass::Gmpls, ctx));
    if (!dataLink) {
        TNQ_ERROR(ctx, "Allocate gmpls datalinkres memery failed![uiIfIndex = 0x%x]", ifIndex);
        return nullptr;
    }
    dataLink->IfIndex = ifIndex;
    // A value of 1 says that no TE link binds this data link. While it stands, a master deletes
    // the link once its last label is freed.
    dataLink->ucDeleteFlag = 1;
    // The link goes into the tree before its pool is made, so a refused duplicate is freed with no
    // pool to destroy.
    if (!TNQ_EXPECT(ctx.tunnels.dataLinks.Insert(*dataLink))) return nullptr;
    // Without a pool the link can still be taken whole.
    TNQ_GMPLS_CreateDataLinkResPool(*dataLink, ctx);
    TNQ_INFO(ctx, "Create  gmpls  datalinkres success! [uiIfIndex = 0x%x]", ifIndex);
    return dataLink.release();
}

TNQ_GMPLS_DATALINK_RES_S* TNQ_GMPLS_GetDataLinkRes(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_GMPLS_DATALINK_RES_S* dataLink = ctx.tunnels.dataLinks.Find(ifIndex);
    if (dataLink) {
        TNQ_INFO(ctx, "Get GmplsDataLinkRes by ifIndex=0x%x,[ucResFlag=%u, uiIfResPoolId=%u ]", ifIndex,
                 dataLink->ucResFlag, dataLink->uiIfResPoolId);
    } else {
        TNQ_INFO(ctx, "Get GmplsDataLinkRes failed by ifIndex=0x%x,", ifIndex);
    }
    return dataLink;
}

void TNQ_GMPLS_DeleteDataLinkRes(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Delete  gmpls  datalinkres success! [uiIfIndex = 0x%x]", dataLink.IfIndex);
    // The pool is known by the id in this block, so it has to be destroyed before the block goes.
    TNQ_GMPLS_DestroyDatalinkResPool(dataLink, ctx);
    ctx.tunnels.dataLinks.Erase(dataLink);
    TNQ_Delete(&dataLink);
}

namespace {

// A data link answers for its TE link's interface and for its own. One with IfIndex 0x20 and
// uiTeLinkIfIndex 0x10 serves both 0x10 and 0x20.
bool Serves(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t inIfIndex) {
    return dataLink.uiTeLinkIfIndex == inIfIndex || dataLink.IfIndex == inIfIndex;
}

}  // namespace

TNQ_GMPLS_DATALINK_RES_S* TNQ_GMPLS_InSegDataLink(const TNQ_GMPLS_LSP_INFO_S& info, uint32_t inIfIndex,
                                                  TNQ_LOCAL_S& ctx) {
    GmplsDataLinks& dataLinks = ctx.tunnels.dataLinks;
    // The stored index is tried first but must be checked against the interface: if the LSP keeps
    // 0x20, which serves TE link 0x10, and the segment comes in over 0x11, the search goes on.
    TNQ_GMPLS_DATALINK_RES_S* dataLink = dataLinks.Find(info.DataLinkInIfIndex);
    if (dataLink && Serves(*dataLink, inIfIndex)) return dataLink;
    if (const TNQ_GMPLS_TE_LINK_S* teLink = ctx.tunnels.teLinks.Find(inIfIndex)) {
        // The binding is checked from the data link's side as well, since the link may by now name
        // another TE link.
        TNQ_GMPLS_DATALINK_RES_S* bound = dataLinks.Find(teLink->DataLinkIfIndex);
        if (bound && Serves(*bound, inIfIndex)) return bound;
    }
    // The TE link has gone, or is not known here, as on a standby; its data link still says whose it was.
    for (TNQ_GMPLS_DATALINK_RES_S& other : dataLinks) {
        if (Serves(other, inIfIndex)) return &other;
    }
    // Nothing serves the interface, so this is the LSP's stored link, or null. A caller that must
    // not touch a foreign link has to compare the interfaces itself, as ReleaseGmplsPart does.
    return dataLink;
}

Result TNQ_GMPLS_CreateDataLinkResPool(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx) {
    // ReturnToPool takes a free count of TNQ_DATALINK_LABEL_COUNT to mean that no label is out, so
    // the size given here and that test must change together.
    const ZOBAN_POOL_RESULT result = ZOBAN_CreatePool(TNQ_MemHandle(MemClass::IndexPool, ctx),
                                                      {1, TNQ_DATALINK_LABEL_COUNT}, dataLink.uiIfResPoolId);
    if (result != ZOBAN_POOL_CREATED) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreatePool, "Create GMPLS DatalinkRes pool failed,[uiCreateRet = 0x%x]", result);
        ++ctx.tunnels.dataLinkPoolFailures;
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Create  gmpls  datalinkres pool success! [uiIfIndex = 0x%x]", dataLink.IfIndex);
    return TNQ_OK;
}

void TNQ_GMPLS_DestroyDatalinkResPool(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx) {
    // An id of 0 stands for no pool. The exchange below leaves 0 behind, so a second call does
    // nothing.
    if (dataLink.uiIfResPoolId == 0) return;
    ZOBAN_DestroyPool(std::exchange(dataLink.uiIfResPoolId, 0));
    TNQ_INFO(ctx, "Delete  gmpls  datalinkres pool success! [uiIfIndex = 0x%x]", dataLink.IfIndex);
}

Result TNQ_GMPLS_CreateGmplsLspInfo(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The existing information is kept, because replacing it would lose the block and the SRLG
    // list that it owns.
    if (lsp.GmplsLspInfo) {
        TNQ_ERROR(ctx, "TNQ:Gmpls lsp info create failed");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "TNQ:Gmpls lsp info create");
    lsp.GmplsLspInfo = TNQ_New<TNQ_GMPLS_LSP_INFO_S>(MemClass::Gmpls, ctx);
    if (!lsp.GmplsLspInfo) {
        TNQ_ERROR(ctx, "Allocate Gmpls lsp info memery failed!");
        return TNQ_ERR;
    }
    // A request may fill just one direction. Until the other is filled it must not look like a
    // real interface, so both start as invalid.
    lsp.GmplsLspInfo->DataLinkOutIfIndex = TNQ_INVALID_IFINDEX;
    lsp.GmplsLspInfo->DataLinkInIfIndex = TNQ_INVALID_IFINDEX;
    return TNQ_OK;
}

void TNQ_GMPLS_DeleteGmplsLspInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.GmplsLspInfo) return;
    // The SRLG list is an allocation of its own and the span does not free it, so it goes before
    // the block that points to it.
    TNQ_Delete(lsp.GmplsLspInfo->LspSrlgID.data());
    TNQ_Delete(std::exchange(lsp.GmplsLspInfo, nullptr));
    TNQ_INFO(ctx, "TNQ:The Gmpls lsp info delete");
}

void TNQ_GMPLS_FillGmplsLspInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.GmplsLspInfo)) return;
    TNQ_GMPLS_LSP_INFO_S& info = *lsp.GmplsLspInfo;
    const GmplsRequest& given = request.gmpls;

    // The reverse direction is set up by the reservation, the forward one by the connection.
    const auto carries = [&](LspPart reverse, LspPart forward) {
        // A reservation that has TNQ_TLV_FLAG_RVS_IN_SEG but not TNQ_TLV_FLAG_RVS_OUT_SEG changes
        // the incoming data link and leaves the outgoing one. Other message types than these two
        // change neither.
        if (request.ucMsgType == MSG_TNQI_RESERVE_LSP_XC) return request.Has(reverse);
        return request.ucMsgType == MSG_TNQI_CONNECT_LSP_XC && request.Has(forward);
    };
    if (carries(TNQ_TLV_FLAG_RVS_IN_SEG, TNQ_TLV_FLAG_IN_SEG)) info.DataLinkInIfIndex = given.DataLinkInIfIndex;
    if (carries(TNQ_TLV_FLAG_RVS_OUT_SEG, TNQ_TLV_FLAG_OUT_SEG)) info.DataLinkOutIfIndex = given.DataLinkOutIfIndex;
    info.SwitchingType = GmplsSwitching{given.ucSwitchingType};
    // In a request 0 means no suggestion, while the block uses TNQ_INVALID_LABEL for that. Unlike
    // the data links this is written on each call, so a request without a suggestion wipes an
    // earlier one.
    info.SuggestLabel = given.uiSuggestedLabel != 0 ? given.uiSuggestedLabel : TNQ_INVALID_LABEL;
    TNQ_INFO(
        ctx,
        "Fill gmpls lsp info DataLinkInIfIndex = %d, DataLinkOutIfIndex = %d, SwitchingType = %d, SuggestLabel = %d.",
        info.DataLinkInIfIndex, info.DataLinkOutIfIndex, Raw(info.SwitchingType), info.SuggestLabel);
}

void TNQ_GMPLS_SlaveUpdateGmplsLspInfo(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.GmplsLspInfo)) return;
    TNQ_GMPLS_LSP_INFO_S& info = *lsp.GmplsLspInfo;
    // A backup brings both directions at once, so neither depends on the message type or its
    // parts. SuggestLabel is left as it was.
    info.DataLinkInIfIndex = backup.gmpls.DataLinkInIfIndex;
    info.DataLinkOutIfIndex = backup.gmpls.DataLinkOutIfIndex;
    info.SwitchingType = GmplsSwitching{backup.gmpls.ucSwitchingType};
    TNQ_INFO(ctx,
             "Slave update gmpls lsp info DataLinkInIfIndex = %d, DataLinkOutIfIndex = %d, SwitchingType = %d, "
             "SuggestLabel = %d.",
             info.DataLinkInIfIndex, info.DataLinkOutIfIndex, Raw(info.SwitchingType), info.SuggestLabel);
}

Result TNQ_GMPLS_UpdateLspSrlg(TNQ_LSP_CB_S& lsp, const TNQ_SRLG_LIST_S& srlg, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.GmplsLspInfo)) return TNQ_ERR;
    std::span<uint32_t>& stored = lsp.GmplsLspInfo->LspSrlgID;
    if (!stored.empty() && stored.size() == srlg.ucSrlgNum) {
        if (!TNQ_EXPECT(srlg.ids)) return TNQ_ERR;
        // The order counts: a stored {5, 9} equals a given {5, 9}, but {9, 5} is a change and is
        // copied anew.
        if (std::equal(stored.begin(), stored.end(), srlg.ids)) return TNQ_OK;
    }

    // The span is emptied as its memory is freed, so it does not dangle if the function returns
    // early or the allocation below fails.
    TNQ_Delete(std::exchange(stored, {}).data());
    if (!srlg.ids || srlg.ucSrlgNum == 0) return TNQ_SRLG_CHANGED;
    stored = TNQ_NewArray<uint32_t>(srlg.ucSrlgNum, MemClass::Gmpls, ctx);
    // Without memory the span stays empty and the loop does not run. The old list has gone, so the
    // caller is still told of a change.
    if (stored.empty()) TNQ_ERROR(ctx, "Malloc SRLG ID fail.");
    for (uint32_t i = 0; i < stored.size(); ++i) {
        stored[i] = srlg.ids[i];
        TNQ_INFO(ctx, "Update SRLG i = %d,SRLG ID = 0x%x ", i, stored[i]);
    }
    return TNQ_SRLG_CHANGED;
}
