// Tells a client that something is wrong with one of its LSPs. Nothing is released here: it is for the
// client to tear the LSP down and signal it again.
#include "client/send.h"
#include "frame/health.h"
#include "frame/peers.h"
#include "lspc/lsp_control.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"

namespace {

TNQ_COMP_INFO_S* FindOwner(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* owner = TNQ_GetCompInfoByPid(lsp.RsvpInstanceID, ctx);
    if (!owner) TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Can't find rsvp comp info(Pid:0x%x)", lsp.RsvpInstanceID);
    return owner;
}

}  // namespace

void TNQ_ReportLspError(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLsp, TNQ_COMP_INFO_S& client,
                        TNQ_LOCAL_S& ctx) {
    TNQ_SendTnqiNotifyLspErrorMsg(key, subLsp, client, ctx);
    TNQ_StoreTavuHealthErrorInfo(HealthCode::LspError, TNQ_FormTavuHealthErrorInfoForLspErr(key, subLsp), ctx);
}

bool TNQ_SendNotifyRsvpLspErrorMsg(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* owner = FindOwner(lsp, ctx);
    if (owner) TNQ_SendTnqiNotifyLspErrorMsg(lsp.key, nullptr, *owner, ctx);
    return owner != nullptr;
}

void TNQ_ProcNotifyLspResOverrun(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "proc Notify Lsp Res Overrun Msg uiLspXcIndex[%u]", xcIndex);
    ++ctx.lspc.counts.resourceOverruns;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Can't find lspcb by %u.", xcIndex);
    if (TNQ_COMP_INFO_S* owner = FindOwner(*lsp, ctx)) TNQ_SendTnqiNotifyTokenExceedMsg(lsp->key, *owner, ctx);
}
