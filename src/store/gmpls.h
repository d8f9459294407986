// GMPLS TE links, data links with their label pools, and the GMPLS information of an LSP.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// The creations give null for an invalid or known interface, and without memory.
TNQ_GMPLS_TE_LINK_S* TNQ_GMPLS_CreateTeLink(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
TNQ_GMPLS_TE_LINK_S* TNQ_GMPLS_GetTeLink(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
void TNQ_GMPLS_DeleteTeLink(TNQ_GMPLS_TE_LINK_S& teLink, TNQ_LOCAL_S& ctx);

TNQ_GMPLS_DATALINK_RES_S* TNQ_GMPLS_CreateDataLinkRes(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
TNQ_GMPLS_DATALINK_RES_S* TNQ_GMPLS_GetDataLinkRes(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
void TNQ_GMPLS_DeleteDataLinkRes(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx);
Result TNQ_GMPLS_CreateDataLinkResPool(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx);
void TNQ_GMPLS_DestroyDatalinkResPool(TNQ_GMPLS_DATALINK_RES_S& dataLink, TNQ_LOCAL_S& ctx);

// The data link that gives the labels of an LSP's in-segments over `inIfIndex`. The LSP keeps the
// incoming data link of its last request only, which for an LSP that passes through is that of one
// direction; the other's is found through the TE link of its interface, or the data link last bound to it.
TNQ_GMPLS_DATALINK_RES_S* TNQ_GMPLS_InSegDataLink(const TNQ_GMPLS_LSP_INFO_S& info, uint32_t inIfIndex,
                                                  TNQ_LOCAL_S& ctx);

// ---- An LSP's information ----

Result TNQ_GMPLS_CreateGmplsLspInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_GMPLS_DeleteGmplsLspInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_GMPLS_FillGmplsLspInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_GMPLS_SlaveUpdateGmplsLspInfo(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Copies the list. TNQ_OK when the LSP had the very same.
inline constexpr Result TNQ_SRLG_CHANGED = 2;
Result TNQ_GMPLS_UpdateLspSrlg(TNQ_LSP_CB_S& lsp, const TNQ_SRLG_LIST_S& srlg, TNQ_LOCAL_S& ctx);

// ---- Labels ----

inline constexpr Result TNQ_GMPLS_NO_LABEL = 1;
inline constexpr Result TNQ_GMPLS_LINK_IN_USE = 3;  // the whole link was asked for

// Chooses the in-label on the LSP's incoming data link and writes it into the request.
Result TNQ_ProcAllocGmplsLspLabel(InSegRequest& inSeg, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Takes `wanted` (TNQ_INVALID_LABEL: any) into `label`. If that fails, a master takes another into `alternative`.
Result TNQ_AllocGmplsLspLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info, uint32_t wanted,
                              uint32_t& label, uint32_t& alternative, TNQ_LOCAL_S& ctx);
Result TNQ_GMPLS_GetDataLinkLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info, uint32_t& label,
                                  TNQ_LOCAL_S& ctx);
Result TNQ_GMPLS_SetSpecialDataLinkLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info,
                                         uint32_t label, TNQ_LOCAL_S& ctx);

// On a master, a data link that no TE link binds is deleted with its last label.
void TNQ_GMPLS_FreeDataLinkLabel(TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_GMPLS_LSP_INFO_S& info, uint32_t label,
                                 TNQ_LOCAL_S& ctx);
