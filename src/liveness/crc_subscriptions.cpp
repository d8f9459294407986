// An egress LSP that supports CRC awareness subscribes at the BFD agent to the CRC reports of its path,
// keyed by its in-label and in-interface, and keeps what the agent reports. A subscribe answer replaces the
// rates that the path reported; an unsubscribe answer forgets them. A client that subscribes to LSPs' CRC
// information is sent every egress LSP's rates by job 24.
//
// The standby subscribes nothing: the sender does nothing there.
#include "client/crc.h"
#include "client/queue.h"
#include "frame/jobs.h"
#include "liveness/crc.h"
#include "liveness/crc_walk.h"
#include "liveness/gfd.h"
#include "store/in_segment.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kSmallestLabel = 15;  // labels up to this one are special
constexpr uint32_t kNoIfIndex = 0xFFFFFFFF;
constexpr uint32_t kOperCrcNotify = MakeOper(MSG_TNQI_NOTIFY_EVENT, TLV_TNQI_NOTIFY_LSP_CRC_ERROR);
constexpr Result TNQ_CRC_LSP_NOT_READY = 1;
constexpr uint32_t kLspsLookedAtPerRun = 2000;

// The list that a decoder allocated, freed on every path.
struct CrcList {
    std::span<gfdi::CrcRecord> entries;
    ~CrcList() {
        if (!entries.empty()) TNQ_Delete(entries.data());
    }
};

// The LSP whose in-segment has the record's label, when that in-segment is ready and the LSP supports CRC.
TNQ_LSP_CB_S* ReadyLsp(const GfdiCrcRecord& record, TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByNoneNullLabel(record.InLabel, ctx);
    if (!inSeg) {
        TNQ_INFO(ctx, "Lsp does not exist. InIfIndex=%u, InLabel=%u.", record.InIfIndex, record.InLabel);
        return nullptr;
    }
    TNQ_LSP_CB_S& lsp = *inSeg->lsp;
    if (inSeg->LabelState != TNQ_INSEG_STATUS_READY || lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC) {
        TNQ_INFO(ctx, "Lsp state is not satisfied. LabelState=%u, LspSupportCrc=%u.", Raw(inSeg->LabelState),
                 lsp.LspSupportCrc);
        return nullptr;
    }
    return &lsp;
}

Result Subscription(const TNQ_LSP_CB_S& lsp, bool subscribe, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             subscribe ? "TNQ notify gfd subscribe crc egress bfd state:\r\n IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, "
                         "XCID=0x%x."
                       : "TNQ notify gfd unsubscribe crc egress bfd state:\r\n IngressLsrId=0x%x, TunnelId=%u, "
                         "LSPID=%u, XCID=0x%x.",
             lsp.key.Ipv4().extTunnelId, lsp.key.tunnelId, lsp.key.lspId, lsp.LspXcIndex);
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_INFO(ctx,
                 subscribe ? "CrcBfdNeedSubscribe don't need Subscribe lspXc=0x%x,lspStat=%u"
                           : "UnsubGfdCrcLsp don't need unsubscribe lspXc=0x%x,lspStat=%u",
                 lsp.LspXcIndex, Raw(lsp.LspState));
        return TNQ_OK;
    }
    const bool needed = subscribe ? TNQ_IsCrcBfdNeedSubscribe(lsp, ctx) : TNQ_IsCrcBfdNeedUnSubscribe(lsp, ctx);
    if (!needed) return TNQ_OK;
    return TNQ_SendGfdiCrcBfdSubsMsg(inSeg->key.InLabel, inSeg->key.InIfIndex,
                                     subscribe ? TNQ_GFD_SUBSCRIBE_CRC : TNQ_GFD_UNSUBSCRIBE_CRC, ctx);
}

}  // namespace

// ---- Decisions ----

bool TNQ_IsCrcBfdNeedSubscribe(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_INFO(ctx, "CrcBfdNeedSubscribe don't need Subscribe lspXc=0x%x,lspStat=%u", lsp.LspXcIndex,
                 Raw(lsp.LspState));
        return false;
    }
    if (lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC) {
        TNQ_INFO(ctx, "CrcBfdNeedSubscribe don't need Subscribe LspSupportCrc = 0x%x", lsp.LspSupportCrc);
        return false;
    }
    if (lsp.LsrRole != NodeRole::Egress) {
        TNQ_INFO(ctx, "CrcBfdNeedSubscribe don't need SubscribeLspLsrRole = 0x%x", Raw(lsp.LsrRole));
        return false;
    }
    const uint32_t ifIndex = inSeg->key.InIfIndex;
    const uint32_t label = inSeg->key.InLabel;
    // An in-segment still waiting for its label has none to be known by: a subscription under the invalid label
    // would never be taken back.
    if (ifIndex == 0 || ifIndex == kNoIfIndex || label <= kSmallestLabel || label == TNQ_INVALID_LABEL) {
        TNQ_INFO(ctx, "CrcBfdNeedSubscribe don't need SubscribeLspInIfIndex = 0x%x, LspInLabel = 0x%x", ifIndex, label);
        return false;
    }
    TNQ_INFO(ctx,
             "CrcBfdNeedSubscribe need SubscribeLspSupportCrc = %u, LspLsrRole = %u, LspInIfIndex = 0x%x, LspInLabel "
             "= 0x%x, ",
             lsp.LspSupportCrc, Raw(lsp.LsrRole), ifIndex, label);
    return true;
}

bool TNQ_IsCrcBfdNeedUnSubscribe(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const bool keep = ctx.config.uiGlobalBfdEnable == 1 && !ctx.peers.crcBfdCreateDeferred &&
                      lsp.LspSupportCrc == TNQ_LSP_SUPPORTS_CRC;
    TNQ_INFO(ctx,
             keep ? "CrcBfdNeedUnSubscribe don't need UnSubscribeGlobalBfdEnable = 0x%x, delayTriggerFlag = 0x%x, "
                    "LspSupportCrc = 0x%x"
                  : "CrcBfdNeedUnSubscribe need UnSubscribeGlobalBfdEnable = 0x%x, delayTriggerFlag = 0x%x, "
                    "LspSupportCrc = 0x%x",
             ctx.config.uiGlobalBfdEnable, ctx.peers.crcBfdCreateDeferred, lsp.LspSupportCrc);
    return !keep;
}

// ---- One LSP ----

Result TNQ_ProcSubGfdCrcLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) { return Subscription(lsp, true, ctx); }
Result TNQ_ProcUnsubGfdCrcLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) { return Subscription(lsp, false, ctx); }

// ---- The resubscription after the agent restarted ----

// Only the LSPs that are subscribed count against the budget. Most LSPs need no subscription, and the tree may hold
// a great many, so a run also looks at no more than kLspsLookedAtPerRun of them.
Result TNQ_ProcCrcBfdBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (job.stJobKey.uiKey2 == ctx.peers.gtpoam.pid) {
        TNQ_INFO(ctx, "No need sub crc for oam");
        return TNQ_JOB_DONE;
    }
    uint32_t quota = kCrcSliceLsps;
    uint32_t looks = kLspsLookedAtPerRun;
    const auto subscribes = [&](const TNQ_LSP_CB_S& lsp) {
        const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
        if (!inSeg) {
            TNQ_INFO(ctx, "Slave pro update lsp insegment is null lspXc=0x%x,lspStat=%u", lsp.LspXcIndex,
                     Raw(lsp.LspState));
            return false;
        }
        if (!ctx.tunnels.crcInterfaces.Find(inSeg->key.InIfIndex) || !TNQ_IsCrcBfdNeedSubscribe(lsp, ctx)) {
            return false;
        }
        TNQ_ProcSubGfdCrcLsp(lsp, ctx);
        return true;
    };
    const bool ended = TNQ_WalkWhile(ctx.lsps.byKey, job.cursor.lsp, [&](TNQ_LSP_CB_S& lsp) {
        if (quota == 0 || looks == 0) return false;
        --looks;
        if (subscribes(lsp)) --quota;
        return true;
    });
    return ended ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

// ---- The agent's reports and answers ----

Result TNQ_ProcCrcGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiCrcRecord record{};
    CrcList list;
    if (TNQ_DecTlvGfdCrcGfdNotify(tlv, record, list.entries, ctx) != TNQ_OK) return TNQ_OK;
    if (TNQ_LSP_CB_S* lsp = ReadyLsp(record, ctx)) TNQ_UpdateLspGfdCrcInfo(*lsp, list.entries, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGfdCrcSubscribeAck(const Tlv& tlv, const GfdiCrcRecord& record, std::span<const gfdi::CrcRecord> list,
                                  TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiCrcSubsAck(tlv, ctx) != TNQ_OK) return TNQ_ERR;
    if (TNQ_VerifyGfdiCrcSubsMsg(record.InIfIndex, record.InLabel, TNQ_GFD_SUBSCRIBE_CRC, ctx) != TNQ_OK) return TNQ_OK;
    TNQ_LSP_CB_S* lsp = ReadyLsp(record, ctx);
    if (!lsp) return TNQ_CRC_LSP_NOT_READY;
    TNQ_DeleteAllGfdCrcRateInfo(*lsp, ctx);
    TNQ_UpdateLspGfdCrcInfo(*lsp, list, ctx);
    return TNQ_OK;
}

Result TNQ_ProcTeLspCrcErrorGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiCrcRecord record{};
    CrcList list;
    const Result result = TNQ_DecTlvGfdCrcSubsAck(tlv, record, list.entries, ctx);
    if (result == TNQ_OK) TNQ_ProcGfdCrcSubscribeAck(tlv, record, list.entries, ctx);
    return result;
}

// The aggregates stay as they were.
Result TNQ_ProcCrcGfdUnsubscribeAck(const Tlv& tlv, const GfdiCrcRecord& record, TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_CheckMsgGfdiCrcSubsAck(tlv, ctx); result != TNQ_OK) return result;
    if (TNQ_VerifyGfdiCrcSubsMsg(record.InIfIndex, record.InLabel, TNQ_GFD_UNSUBSCRIBE_CRC, ctx) != TNQ_OK) {
        return TNQ_OK;
    }
    if (TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByNoneNullLabel(record.InLabel, ctx)) {
        TNQ_DeleteAllGfdCrcRateInfo(*inSeg->lsp, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcTeLspCrcErrorGfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiCrcRecord record{};
    CrcList list;
    const Result result = TNQ_DecTlvCrcGfdUnSubsAck(tlv, record, list.entries, ctx);
    if (result == TNQ_OK) TNQ_ProcCrcGfdUnsubscribeAck(tlv, record, ctx);
    return result;
}

// ---- Clients ----

Result TNQ_ProcSendCrcSubscribeJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const auto enter = [&](uint32_t ifIndex) {
        TNQ_INFO(ctx, "BFD global crc bfd job:\r\n Process if:0x%x. ", ifIndex);
    };
    const auto visit = [&](TNQ_CRC_IF_CB_S&, TNQ_LSP_CB_S& lsp) {
        TNQ_INFO(ctx,
                 "Process crc bfd update for LSP:\r\n IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, \r\n XCID=0x%x, "
                 "LsrRole=%u.",
                 lsp.key.Ipv4().extTunnelId, lsp.key.tunnelId, lsp.key.lspId, lsp.LspXcIndex, Raw(lsp.LsrRole));
        if (lsp.LsrRole == NodeRole::Egress) TNQ_SendTnqiNotifyLspCrcRate(lsp, ctx);
    };
    if (TNQ_CrcInterfacesSlice(job, enter, visit, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
    job.ucPhase = TNQ_JOB_OPER_NONE;
    return TNQ_JOB_DONE;
}

Result TNQ_ProcTnqiNotifyLspCrcErrAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    if (TNQ_DecTnqiTlvNotifyLspCrcErr(tlv, key, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode notify misorder ack msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    auto* probe = TNQ_AllocSendEntry<TnqiLspEntry>(client.channel, ctx);
    if (!probe) {
        TNQI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for lsp service lsp msg.");
        return TNQ_ERR;
    }
    probe->uiMsgGroup = TnqiGroup::LspNotify;
    probe->lspKey = key;
    if (QWIXT_VerifyMsg(client.channel, kOperCrcNotify, probe) == QWIXT_OK) {
        TNQ_INFO(ctx, "This notify lsp crc error ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]", "ok", TNQ_OK,
                 kOperCrcNotify);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "This notify lsp crc error ack msg check is %s,[uiRet = %d], [uiOper = 0x%x]", "error", TNQ_ERR,
             kOperCrcNotify);
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT,
                   "This notify lsp crc error ack msg check is error,[uiRet = %d], [uiOper = 0x%x]", TNQ_ERR,
                   kOperCrcNotify);
    return TNQ_ERR;
}
