// The standby's SRv6 state: the SID stack of each SRv6 LSP under the master's forwarding index, and what the
// route manager told the master of each SID. Nothing reaches the forwarding engines or the route manager
// from here; after a switchover the engines' resynchronisation finds it all in place.
//
// A stack is always rebuilt, never changed in place, so an LSP whose new stack is refused has none.
#include "frame/health.h"
#include "frame/key_text.h"
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "ha/stack_tlvs.h"
#include "ha/standby.h"
#include "store/index_pool.h"
#include "store/next_hop_index.h"
#include "store/srh.h"
#include "tnq/memory.h"

namespace {

// Takes the master's index of the stack, even from an older stack of this board that still holds it.
Result ReserveStackIndex(const TNQ_COMMON_LSP_MSG_S& backup, uint32_t index, bool oldStackGone, TNQ_LOCAL_S& ctx) {
    IndexResult result = TNQ_SlaveReserveOutSegIndex(index, nullptr, ctx);
    const bool held = result == ZOBAN_RES_TAKEN;
    if (held) {
        TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        result = TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx);
    }
    if (result == TNQ_INDEX_OK) return TNQ_OK;
    if (held) {
        TNQ_REPORT_FAULT();
    } else {
        TNQ_REPORT_FAULT("TNQ-Assert(allocate idx fail. Ret=%u, idx=%u, del-flag=%u)", result, index,
                         oldStackGone ? 1U : 0U);
        TNQ_ERROR(ctx, "fail to allocate out seg index![ucIsBackup = 0x%x], [uiAllocRet = 0x%x]", Raw(IndexMode::Given),
                  result);
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                       "fail to allocate out seg index! [ucIsBackup = 0x%x], [uiAllocRet = 0x%x]",
                       Raw(IndexMode::Given), result);
    }
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocOutSegIndexFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(backup.stLspKey), ctx);
    return TNQ_ERR_FAILED;
}

}  // namespace

Result TNQ_SlaveUpdateSrhLsp(TNQ_LSP_CB_S& lsp, const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::Srh || backup.stLspKey.type != LspKeyType::Srh) return TNQ_ERR_FAILED;
    const TNQ_SID_STACK_S& given = backup.stSidStack;
    const bool hadStack = lsp.Ipv6SIDLsp != nullptr;
    if (given.ucSidNum == 0) {
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
        TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
        return TNQ_OK;
    }
    TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    if (given.ucSidNum > TNQ_MAX_SIDS) {
        TNQ_REPORT_FAULT();
        return TNQ_ERR_FAILED;
    }
    if (ReserveStackIndex(backup, given.stackIndex, hadStack, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    auto* stack = TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx);
    if (!stack) {
        TNQ_REPORT_FAULT();
        TNQ_FreeIndex(given.stackIndex, IndexType::OutSeg, ctx);
        return TNQ_ERR_FAILED;
    }
    stack->SIDNum = given.ucSidNum;
    std::copy_n(given.sids.begin(), given.ucSidNum, stack->sids.begin());
    stack->Flag = TNQ_STACK_OF_LSP;
    stack->lsp = &lsp;
    stack->SIDStackIndex = given.stackIndex;
    TNQ_LinkByIndex(*stack, ctx);
    lsp.Ipv6SIDLsp = stack;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ slave create srh lspcb finish. (ucSidNum=%u, lsp-info=%s)", stack->SIDNum,
              LspKeyText(lsp.key).c_str());
    return TNQ_OK;
}

// ---- SID records ----

Result TNQ_SlaveUpdSrhIidInfo(const SidRoute& route, TNQ_LOCAL_S& ctx) {
    const Ipv6Addr& sid = route.Sid;
    const SidWords words(sid);
    TNQ_INFO(ctx, "Slave Add or upate a lsp node by srh label [Sid:0x%08x %08x %08x %08x]", words.words[0],
             words.words[1], words.words[2], words.words[3]);
    if (!TNQ_SRH_GetSidInfo(sid, ctx)) {
        TNQ_INFO(ctx, "Can not find rm6 iid subs node, create one.");
        if (!TNQ_SRH_CreateSidInfo(sid, ctx)) {
            TNQ_ERROR(ctx, "Create IID subs node failed.");
            return TNQ_ERR_FAILED;
        }
    }
    TNQ_SRH_UpdateSidInfo(route, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveDelSrhIidInfo(const SidRoute& route, TNQ_LOCAL_S& ctx) {
    const Ipv6Addr& sid = route.Sid;
    const SidWords words(sid);
    TNQ_INFO(ctx, "Slave Delete a lsp node by srh label [Sid:0x%08x %08x %08x %08x]", words.words[0], words.words[1],
             words.words[2], words.words[3]);
    if (TNQ_SRH_SID_INFO_S* record = TNQ_SRH_GetSidInfo(sid, ctx)) TNQ_SRH_DeleteSidInfo(*record, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveProcUpdSrhIidInfoMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    SidRoute route{};
    if (TNQ_SlaveDecTlvBackupUpdSrhIidInfo(tlv, route, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update srh iid info msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_SlaveUpdSrhIidInfo(route, ctx) == TNQ_OK) return TNQ_OK;
    TNQ_ERROR(ctx, "Failed to process the backup update srh iid info msg");
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_SlaveProcDelSrhIidInfoMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    SidRoute route{};
    if (TNQ_SlaveDecTlvBackupDelSrhIidInfo(tlv, route, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup delete srh iid info msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (TNQ_SlaveDelSrhIidInfo(route, ctx) == TNQ_OK) return TNQ_OK;
    TNQ_ERROR(ctx, "Failed to process the backup delete srh iid info msg");
    return TNQ_ERR_MSG_LENGTH;
}
