// The ARP agents: a node for each, in a tree by PID, with the reliable channel over which it is told the
// next hops of static LSPs. Each agent serves one interface group. A full push after every registration
// and the pushes of single next hops share the channel; only the single pushes are joined into one message.
#include "channels/arp_codec.h"
#include "frame/peers.h"
#include "store/interface.h"
#include "tnq/memory.h"

namespace {

int TNQ_MmgrArpiCompare(const ArpiEntry& a, const ArpiEntry& b) {
    if (a.kind != b.kind) return CompareValues(a.kind, b.kind);
    switch (a.kind) {
        case ArpiEntryKind::NextHop: {
            const auto& x = static_cast<const ArpiNextHopEntry&>(a);
            const auto& y = static_cast<const ArpiNextHopEntry&>(b);
            return CompareInOrder(x.outIfIndex, y.outIfIndex, x.nextHop, y.nextHop);
        }
        // So that a cancel drops all the push data that is queued.
        case ArpiEntryKind::SmoothData:
        case ArpiEntryKind::Response: return 1;
        default: return 0;
    }
}

Merge TNQ_MmgrArpiMsgMerge(uint32_t newOper, ArpiEntry&, uint32_t oldOper, ArpiEntry&, TNQ_LOCAL_S& ctx) {
    const bool merges = OperMsgType(newOper) == MSG_ARPPI_REAL_PUSH_DATA || newOper == oldOper;
    const Merge merge = MergeIf(merges);
    TNQ_INFO(ctx, "The arpi msg need to be %s,[uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x]",
             merges ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

std::optional<uint32_t> TNQ_MmgrArpiGetSn(uint32_t oper, const ArpiEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", entry.transNum, oper);
    return entry.transNum;
}

// The message type as the 8 bits that these callbacks read.
constexpr uint8_t TypeOf(uint32_t oper) { return (oper >> 16) & 0xFF; }

Verdict TNQ_MmgrArpiIsNeedPackTlv(uint32_t nextOper, const ArpiEntry&, uint32_t firstOper, const ArpiEntry&,
                                  TNQ_LOCAL_S&) {
    return YesIf(TypeOf(nextOper) == MSG_ARPPI_REAL_PUSH_DATA && TypeOf(firstOper) == MSG_ARPPI_REAL_PUSH_DATA);
}

Resend TNQ_MmgrArpiIsNeedResend(Channel, uint32_t oper, ArpiEntry& entry, TNQ_LOCAL_S& ctx) {
    Resend resend = Resend::Never;
    switch (TypeOf(oper)) {
        case MSG_ARPPI_REGISTER:
        case MSG_ARPPI_PUSH_DATA_BEGIN:
        case MSG_ARPPI_PUSH_DATA_END:
        case MSG_ARPPI_REAL_PUSH_DATA: resend = Resend::UntilAnswered; break;
        case MSG_ARPPI_PUSH_DATA:
            if (entry.kind == ArpiEntryKind::SmoothData &&
                std::exchange(static_cast<ArpiSmoothEntry&>(entry).ongoing, false)) {
                resend = Resend::PackAgain;
            }
            break;
        default: break;
    }
    TNQ_INFO(ctx, "This arpi msg %s need to be resend,[usMsgType = %d], [uiRet = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", TypeOf(oper), Raw(resend));
    return resend;
}

std::optional<uint16_t> TNQ_MmgrArpiGetSeqType(uint32_t oper, const ArpiEntry*, TNQ_LOCAL_S&) {
    switch (TypeOf(oper)) {
        case MSG_ARPPI_PUSH_DATA: return ARPI_SPACE_DATA;
        case MSG_ARPPI_REGISTER:
        case MSG_ARPPI_PUSH_DATA_BEGIN:
        case MSG_ARPPI_PUSH_DATA_END:
        case MSG_ARPPI_REAL_PUSH_DATA:
        case MSG_ARPPI_PUSH_DATA_ERROR: return ARPI_SPACE_CONTROL;
        default: return std::nullopt;
    }
}

Verdict TNQ_MmgrArpiIsRsp(uint32_t, const ArpiEntry& entry, TNQ_LOCAL_S&) {
    return YesIf(entry.kind == ArpiEntryKind::Response);
}

// Nothing is given up: the message stays queued.
void TNQ_ArpiMsgExceedResendCountProc(Channel channel, uint32_t oper, const ArpiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    const uint8_t type = TypeOf(oper);
    const bool isControl =
        type == MSG_ARPPI_REGISTER || type == MSG_ARPPI_PUSH_DATA_BEGIN || type == MSG_ARPPI_PUSH_DATA_END;
    if (resends > TNQ_TEN_MINUTES_OF_RESENDS && isControl) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

void TNQ_MmgrArpiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("ARP", value, ctx); }

// The agent's keepalives, sequence errors and frees need nothing of the channel.
constexpr ChannelCallbacks<ArpiEntry> kCallbacks{
    .compare = TNQ_MmgrArpiCompare,
    .merge = TNQ_MmgrArpiMsgMerge,
    .getSn = TNQ_MmgrArpiGetSn,
    .packMsg = TNQ_MmgrArpiPackMsg,
    .packTlv = TNQ_MmgrArpiPackTlv,
    .needPackTlv = TNQ_MmgrArpiIsNeedPackTlv,
    .needResend = TNQ_MmgrArpiIsNeedResend,
    .seqType = TNQ_MmgrArpiGetSeqType,
    .isResponse = TNQ_MmgrArpiIsRsp,
    .exceedResend = TNQ_ArpiMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrArpiPrintTestInfo,
};

ChannelSettings SettingsFor(const TNQ_ARP_COMP_NODE_S& arp) {
    return {
        .peerId = arp.pid,
        .interface = Interface::Arpi,
        .priority = 4,
        .spaces = {{{ARPI_SPACE_UNUSED, QWIXT_SPACE_NO_KEEPALIVE},
                    {ARPI_SPACE_DATA, QWIXT_SPACE_NO_KEEPALIVE},
                    {ARPI_SPACE_CONTROL, QWIXT_SPACE_NO_KEEPALIVE}}},
    };
}

}  // namespace

TNQ_ARP_COMP_NODE_S* TNQ_CreateArpCompNode(uint32_t pid, TNQ_LOCAL_S& ctx) {
    if (pid == 0) {
        TNQ_ERROR(ctx, "The Arp pid is invalid, pid: 0x%x", pid);
        return nullptr;
    }
    if (TNQ_ARP_COMP_NODE_S* arp = ctx.peers.arp.Find(pid)) {
        TNQ_INFO(ctx, "The Arp comp node is already exist for pid: 0x%x", pid);
        return arp;
    }
    Owned<TNQ_ARP_COMP_NODE_S> arp(TNQ_New<TNQ_ARP_COMP_NODE_S>(MemClass::Peer, ctx));
    if (!arp) {
        TNQ_ERROR(ctx, "Malloc for Arp comp node fail.(PID = 0x%x)", pid);
        return nullptr;
    }
    arp->pid = pid;
    arp->partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    arp->type = CompType::Arp;
    arp->lastChangeTick = KEW_GetCpuTick();
    if (!ctx.peers.arp.Insert(*arp)) {
        TNQ_ERROR(ctx, "insert Arp comp node fail.(PID = 0x%x)", pid);
        return nullptr;
    }
    TNQ_INFO(ctx, "Create Arp comp node success.(PID = 0x%x)", pid);
    return arp.release();
}

Result TNQ_CreateArpiMmgrInst(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if (arp.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The arpi pMmgr instance exist");
        return TNQ_OK;
    }
    arp.channel = TNQ_CreateChannel<kCallbacks>(SettingsFor(arp), ctx);
    if (!arp.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create arpi mmgr instance failed");
        return TNQ_OK;
    }
    TNQ_ERROR(ctx, "Create arpi mmgr instance success");
    QWIXT_SetPeerStatus(arp.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

// The agent of the interface's group serves it; an interface whose group has no agent of its own is served by
// one of group 0, which every agent has until told otherwise. Among agents of one group the lowest PID wins.
// An interface that a batch delete has marked is served by none, as when its block has gone: a full push leaves
// its next hops out, and its delete withdraws them once the mark is off.
TNQ_ARP_COMP_NODE_S* TNQ_GetArpCompByNhp(const TNQ_ARP_NHP_S& nextHop, uint32_t& groupId, TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(nextHop.uiOutIfIndex, ctx);
    if (!ifCb || ifCb->IsDeleting) return nullptr;
    groupId = ifCb->IfGroupId;
    TNQ_ARP_COMP_NODE_S* fallback = nullptr;
    for (TNQ_ARP_COMP_NODE_S& arp : ctx.peers.arp) {
        if (arp.uiIfGroupId == groupId) {
            TNQ_INFO(ctx, "Get ARP comp by uiIfGroupId %u", groupId);
            return &arp;
        }
        if (arp.uiIfGroupId == 0 && !fallback) fallback = &arp;
    }
    if (fallback) TNQ_INFO(ctx, "Get ARP comp by uiIfGroupId %u", 0u);
    return fallback;
}
