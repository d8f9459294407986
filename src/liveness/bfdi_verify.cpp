// The BFD agent's answers about a P2MP tunnel are matched by its forwarding tunnel id alone. An answer that
// cannot be checked is not acted on: its request is resent, and answered again.
#include "liveness/bfdi_entry.h"

Result TNQ_VerifyBfdiP2mpTeSessionMsg(const bfdi::P2mpTeSessionKey& answer, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.gfd.bfdi;
    auto* probe = TNQ_AllocSendEntry<TNQ_BFD_SESSION_ENTRY_S>(channel, ctx);
    if (!probe) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Bfdi, OperMsgType(oper),
                       "Alloc use data failed for bfd p2mp te session message.");
        return TNQ_ERR;
    }
    probe->uiKind = bfdi::EntryKind::P2mpTe;
    probe->uiFtId = answer.FTID;

    if (QWIXT_VerifyMsg(channel, oper, probe) != QWIXT_OK) {
        TNQ_INFO(ctx, "This bfdi ack msg check is %s, [uiOper = 0x%x]", "error", oper);
        TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Bfdi, OperMsgType(oper),
                       "This bfdi ack msg check is error, [uiOper = 0x%x]", oper);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "This bfdi ack msg check is %s, [uiOper = 0x%x]", "ok", oper);
    return TNQ_OK;
}
