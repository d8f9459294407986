// CRC sessions: a transit LSP that comes in through an interface with CRC errors gets a CRC BFD session at
// the BFD agent. Jobs 12 and 13 bring the LSPs of one interface, or of all, in line with a changed CRC state;
// they carry the egress LSPs along, whose local rate they record or remove.
//
// A global delete that ends while a global create waits for it starts that create itself.
#include "display/black_box.h"
#include "frame/jobs.h"
#include "ha/backup_send.h"
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "liveness/crc_walk.h"
#include "store/tunnel.h"

using namespace bfdi;

namespace {

constexpr uint8_t kTriggerLsp = 1;
constexpr uint8_t kErrorsReported = 1;
// The agent's return codes that have a follow-up: 0, the session exists, and 1, the agent has no
// room and the request waits. Anything higher is a refusal.
constexpr uint32_t kCreated = 0;
constexpr uint32_t kAgentFull = 1;

// The same condition as BfdLetsRatesIn in crc_rates.cpp. The two have to change together, or
// sessions and rates would be let in at different times.
bool BfdOn(const TNQ_LOCAL_S& ctx) { return ctx.config.uiGlobalBfdEnable == 1 && !ctx.peers.crcBfdCreateDeferred; }

CrcSessionEvent EventOf(const bfdi::CrcSessionKey& key) {
    return {
        key.IngressLsrId, static_cast<uint16_t>(key.TunnelId), static_cast<uint16_t>(key.LSPID), key.FTID, key.SendXCID,
        key.ReturnCode};
}

void LogAnswer(bool add, const bfdi::CrcSessionKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(
        ctx,
        add ? "Proc lsp session create crc bfd message ACK:\r\n TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, \r\n "
              "IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, \r\n SendXCID=0x%x, OldSendXCID=0x%x, RtnCode=%u."
            : "Proc lsp session delete crc bfd message ACK:\r\n TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, \r\n "
              "IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, \r\n SendXCID=0x%x, OldSendXCID=0x%x, RtnCode=%u.",
        Raw(key.TunnelNameIndex), Raw(key.FTID), Raw(key.ProtocolType), Raw(key.IngressLsrId), Raw(key.TunnelId),
        Raw(key.LSPID), Raw(key.SendXCID), Raw(key.OldSendXCID), Raw(key.ReturnCode));
}

// Recorded under the message that brought the key: an add or a delete answer, or a failure notice.
Result CheckFailed(const char* text, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    ++ctx.peers.crcBfdAnswerFaults;
    TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Bfdi, msgType, "%s", text);
    TNQ_ERROR(ctx, "%s", text);
    return TNQ_ERR;
}

// The tunnel that the answer names, if it names one, and the LSP must both still be there.
TNQ_LSP_CB_S* Owner(const bfdi::CrcSessionKey& key, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    const uint32_t ftId = key.FTID;
    // An answer without a tunnel id is judged by its LSP alone. One that names a tunnel needs
    // both, even if the LSP is still there.
    if (ftId != bfdi::kNoFtId && !TNQ_GetTunnelCBByFtid(ftId, ctx)) {
        ++ctx.peers.crcBfdAnswerOrphans;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Bfdi, msgType,
                       "Cannot find tunnel while proccess add detect ack message.(FTID=%d)", ftId);
        return nullptr;
    }
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(key.SendXCID);
    if (!lsp) {
        ++ctx.peers.crcBfdAnswerOrphans;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Bfdi, msgType,
                       "Cannot find lsp while proccess add detect ack message.(XCID=%d)", Raw(key.SendXCID));
    }
    return lsp;
}

Result Park(const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S& ctx) {
    // Kept as an add request whichever message brought it, an answer or a failure notice, so that
    // waiting means the same for both.
    const Result result = TNQ_AddBfdReqToBlkList(record, TLV_BFDI_TYPE_ADD_CRC, ctx);
    TNQ_INFO(ctx, "Add crc lsp to wait list ret=%u.", static_cast<unsigned>(result));
    return result;
}

// Tells the black box what the agent sent, as opposed to what was asked of it.
void BlackBox(BlackBoxEvent event, const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_NotifyBfdCrcInfoRecoredBlackBox(BlackBoxDirection::Receive, event, EventOf(record.crc), ctx);
}

// ---- The jobs ----

void TNQ_ProcCrcBfdUpdateForLsp(TNQ_CRC_IF_CB_S& crcIf, uint32_t keyWord1, TNQ_LSP_CB_S& lsp, bool create,
                                TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG Process crc bfd update for LSP: IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, XCID=0x%x, "
              "LsrRole=%u, BfdEnableFlag=%u.",
              lsp.key.Ipv4().extTunnelId, lsp.key.tunnelId, lsp.key.lspId, lsp.LspXcIndex, Raw(lsp.LsrRole),
              ctx.config.uiGlobalBfdEnable);
    // Transit LSPs have sessions and egress LSPs have rates. An LSP with any other role is passed
    // over.
    if (lsp.LsrRole == NodeRole::Transit) {
        if (create) {
            TNQ_ProcCreateCbfdSession(lsp, crcIf, ctx);
        } else {
            TNQ_ProcDeleteCbfdSession(lsp, crcIf, ctx);
        }
    } else if (lsp.LsrRole == NodeRole::Egress) {
        // Only the delete over all interfaces forgets what other routers reported; a delete for
        // one interface takes away just the local rate. It comes before the next call, whose
        // refresh then covers both removals, so the clients hear of them once.
        if (!create && keyWord1 == TNQ_JOB_KEY_ANY) TNQ_DeleteAllGfdCrcRateInfo(lsp, ctx);
        TNQ_UpdateLocalIfmCrcInfo(lsp, crcIf, create ? CrcLocalEvent::Record : CrcLocalEvent::Remove, ctx);
    }
}

void TNQ_ProcCrcBfdGlobalJobSuccess(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    job.ucPhase = TNQ_JOB_OPER_NONE;
    // The rest concerns only a finished delete; a create has nothing to hand on and reports no
    // batch end.
    if (job.stJobKey.uiJobType != TNQ_JOB_TYPE_DELETE_CRC_BFD) return;
    // The create that waited starts now, past the start that would defer it again; its slices see the flag clear.
    if (ctx.peers.crcBfdCreateDeferred) {
        ctx.peers.crcBfdCreateDeferred = false;
        TNQ_StartJob({TNQ_JOB_TYPE_CREATE_CRC_BFD, TNQ_JOB_KEY_ANY, ctx.self.TnqCid}, ctx);
    }
    // Also sent when a waiting create has just been started: it marks the end of the delete, not
    // of the create.
    TNQ_HA_SendOrOweBatchTaskEnd({BATCHTASK_CFG_BFD, job.stJobKey.uiKey1}, ctx);
}

Result TNQ_ProcCrcBfdGlobalJob(TNQ_JOB_CB_S& job, bool create, TNQ_LOCAL_S& ctx) {
    const auto enter = [&](uint32_t ifIndex) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG BFD global crc bfd job: Process if:0x%x. ", ifIndex);
    };
    // Passes the "any" key instead of the interface's index, which is how an egress LSP is
    // recognised as part of a global delete.
    const auto visit = [&](TNQ_CRC_IF_CB_S& crcIf, TNQ_LSP_CB_S& lsp) {
        TNQ_ProcCrcBfdUpdateForLsp(crcIf, TNQ_JOB_KEY_ANY, lsp, create, ctx);
    };
    // The finishing step must wait for the last slice. Run earlier, it would start the waiting
    // create while LSPs were still to be deleted.
    if (TNQ_CrcInterfacesSlice(job, enter, visit, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
    TNQ_ProcCrcBfdGlobalJobSuccess(job, ctx);
    return TNQ_JOB_DONE;
}

Result TNQ_ProcCrcBfdIfJob(TNQ_JOB_CB_S& job, bool create, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = job.stJobKey.uiKey1;
    // Looked up anew in each slice, because the record can be freed in between with the last LSP
    // of a deleted TE link. There is then nobody left to process and the job is done.
    if (!ctx.tunnels.crcInterfaces.Find(ifIndex)) return TNQ_JOB_DONE;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG BFD if crc bfd job: Process if:0x%x. ", ifIndex);
    uint32_t count = 0;
    const auto visit = [&](TNQ_CRC_IF_CB_S& crcIf, TNQ_LSP_CB_S& lsp) {
        TNQ_ProcCrcBfdUpdateForLsp(crcIf, ifIndex, lsp, create, ctx);
    };
    // The cursor in the job keeps the place between slices, while `count` starts at 0 in each. No
    // finishing step follows, so the slice's result is the job's result.
    return TNQ_CrcMembersSlice(ifIndex, job.cursor, count, visit, ctx);
}

}  // namespace

// ---- Decisions ----

bool TNQ_IsCrcBfdNeedCreate(TNQ_CRC_IF_CB_S& crcIf, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t enabled = ctx.config.uiGlobalBfdEnable;
    const bool deferred = ctx.peers.crcBfdCreateDeferred;
    // The conditions are tested one after the other so that the log names the one that failed.
    // They do not depend on each other, and a session needs them all.
    if (!BfdOn(ctx)) {
        TNQ_INFO(ctx, "CrcBfdNeedCreate don't need createGlobalBfdEnable = 0x%x, delayTriggerFlag = 0x%x", enabled,
                 deferred);
        return false;
    }
    // Egress LSPs learn of errors through their subscription and the local rate and have no
    // session of this kind.
    if (lsp.LsrRole != NodeRole::Transit) {
        TNQ_INFO(ctx, "CrcBfdNeedCreate don't need createLsrRole = 0x%x", Raw(lsp.LsrRole));
        return false;
    }
    // A link marked deleting gets no new sessions, even if its record should still show errors.
    if (crcIf.bIsDeleting || crcIf.ucCrcErrFlag != kErrorsReported || crcIf.ucTriggerType != kTriggerLsp) {
        TNQ_INFO(ctx,
                 "CrcBfdNeedCreate don't need createCrcIfCbDeleting = 0x%x, CrcIfCbTriggerType = 0x%x, "
                 "CrcIfCbCrcErrFlag = 0x%x",
                 crcIf.bIsDeleting, crcIf.ucTriggerType, crcIf.ucCrcErrFlag);
        return false;
    }
    if (lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC) {
        TNQ_INFO(ctx, "CrcBfdNeedCreate don't need createLspSupportCrc = 0x%x,", lsp.LspSupportCrc);
        return false;
    }
    TNQ_INFO(ctx,
             "CrcBfdNeedCreate need createGlobalBfdEnable = 0x%x, delayTriggerFlag = 0x%x,LsrRole = 0x%x, "
             "CrcIfCbDeleting = 0x%x, CrcIfCbTriggerType = 0x%x, CrcIfCbCrcErrFlag = 0x%x,LspSupportCrc = 0x%x",
             enabled, deferred, Raw(lsp.LsrRole), crcIf.bIsDeleting, crcIf.ucTriggerType, crcIf.ucCrcErrFlag,
             lsp.LspSupportCrc);
    return true;
}

// The role and a deleted TE link are not looked at: a session that exists goes once the errors stop.
bool TNQ_IsCrcBfdNeedDelete(TNQ_CRC_IF_CB_S& crcIf, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // Not the plain opposite of TNQ_IsCrcBfdNeedCreate: for an egress LSP on an interface with
    // errors both can be false. Deleting a TE link still leads to true, because
    // TNQ_ProDeleteCfgCrc clears the error flag and the trigger type tested here.
    const bool keep = BfdOn(ctx) && crcIf.ucCrcErrFlag == kErrorsReported && crcIf.ucTriggerType == kTriggerLsp &&
                      lsp.LspSupportCrc == TNQ_LSP_SUPPORTS_CRC;
    TNQ_INFO(ctx,
             keep ? "CrcBfdNeedDelete don't deleteGlobalBfdEnable = 0x%x, delayTriggerFlag = 0x%xCrcIfCbTriggerType = "
                    "0x%x, CrcIfCbCrcErrFlag = 0x%xLspSupportCrc = 0x%x"
                  : "CrcBfdNeedDelete need deleteGlobalBfdEnable = 0x%x, delayTriggerFlag = 0x%xCrcIfCbTriggerType = "
                    "0x%x, CrcIfCbCrcErrFlag = 0x%xLspSupportCrc = 0x%x",
             ctx.config.uiGlobalBfdEnable, ctx.peers.crcBfdCreateDeferred, crcIf.ucTriggerType, crcIf.ucCrcErrFlag,
             lsp.LspSupportCrc);
    return !keep;
}

// ---- Jobs 12 and 13 ----

Result TNQ_ProcCrcBfdJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    // Whatever is not the create type runs as a delete, so a further job type must not be sent
    // through this function.
    const bool create = job.stJobKey.uiJobType == TNQ_JOB_TYPE_CREATE_CRC_BFD;
    return job.stJobKey.uiKey1 == TNQ_JOB_KEY_ANY ? TNQ_ProcCrcBfdGlobalJob(job, create, ctx)
                                                  : TNQ_ProcCrcBfdIfJob(job, create, ctx);
}

// ---- The agent's answers ----

Result TNQ_CheckBfdiAddCrcAckMsg(const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S&) {
    // The length must match exactly, as the key is read as a fixed structure. Add answers, delete
    // answers and failure notices all carry this key and share the check.
    const bool whole = record.tlvType == TLV_BFDI_TYPE_CRC_KEY && record.tlvLength == sizeof(bfdi::CrcSessionKey);
    return whole ? TNQ_OK : TNQ_ERR;
}

Result TNQ_ProcCrcBfdAddAck(const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S& ctx) {
    const bfdi::CrcSessionKey& key = record.crc;
    LogAnswer(true, key, ctx);
    if (TNQ_CheckBfdiAddCrcAckMsg(record, ctx) != TNQ_OK)
        return CheckFailed("Check the bfdi crc add ack msg fail", MSG_BFDI_TYPE_ADD, ctx);
    const uint32_t code = key.ReturnCode;
    // A refusal is counted and ends here. It is neither put on the wait list nor reported as an
    // error to the caller.
    if (code > kAgentFull) {
        ++ctx.peers.crcBfdAddRefusals;
        TNQ_ERROR(ctx, "return code is (%d), add failed.", code);
        return TNQ_OK;
    }
    // Must precede everything that acts on the answer: an answer that does not match what was
    // asked may neither mark an LSP nor remove a session.
    if (Result result = TNQ_VerifyBfdiCrcSessionMsg(key, bfdi::kOperAddCrc, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "verify the bfdi create ack msg fail");
        return result;
    }
    TNQ_LSP_CB_S* lsp = Owner(key, MSG_BFDI_TYPE_ADD, ctx);
    if (!lsp) {
        // The session was made for nothing: take it away again.
        if (code == kCreated) TNQ_SendCrcBfdSessionMsg(key, bfdi::kOperDelCrc, ctx);
        return TNQ_OK;
    }
    if (code == kCreated) {
        lsp->AddCrcBfdState = true;
        return TNQ_OK;
    }
    // Code 1 with the LSP still there: the agent is noted as full and the request waits instead of
    // being lost.
    ctx.peers.gfd.blockedCrcSessions.fullFlag = bfdi::kTableFull;
    return Park(record, ctx);
}

// The LSP is not looked up, since it may be gone by now: TNQ_ProcCrcBfdAddAck itself asks for the
// deletion of sessions whose LSP has vanished. The return code is logged and has no other effect.
Result TNQ_ProcCrcBfdDelAck(const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S& ctx) {
    LogAnswer(false, record.crc, ctx);
    if (TNQ_CheckBfdiAddCrcAckMsg(record, ctx) != TNQ_OK) {
        return CheckFailed("Check the bfdi add ack msg fail", MSG_BFDI_TYPE_DELETE, ctx);
    }
    if (Result result = TNQ_VerifyBfdiCrcSessionMsg(record.crc, bfdi::kOperDelCrc, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "verify the bfdi del ack msg fail");
        return result;
    }
    return TNQ_OK;
}

Result TNQ_ProcCrcBfdAddAckTlv(const Tlv& tlv, uint32_t, TNQ_LOCAL_S& ctx) {
    // Zeroed, because the black box gets the record even if decoding fails.
    TNQ_BFD_ANSWER_S record{};
    const Result result = TNQ_DecTlvCrcBfdAddAck(tlv, record, ctx);
    // The outcome is not passed on: the caller learns whether the TLV could be decoded, not
    // whether the answer was accepted.
    if (result == TNQ_OK) TNQ_ProcCrcBfdAddAck(record, ctx);
    BlackBox(BlackBoxEvent::Create, record, ctx);
    return result;
}

Result TNQ_ProcCrcBfdDelAckTlv(const Tlv& tlv, uint32_t, TNQ_LOCAL_S& ctx) {
    TNQ_BFD_ANSWER_S record{};
    // A delete answer has the same layout as an add answer and goes through the same decoder.
    const Result result = TNQ_DecTlvCrcBfdAddAck(tlv, record, ctx);
    if (result == TNQ_OK) TNQ_ProcCrcBfdDelAck(record, ctx);
    BlackBox(BlackBoxEvent::Delete, record, ctx);
    return result;
}

Result TNQ_ProcCrcBfdNotifyBatchUpdFail(const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckBfdiAddCrcAckMsg(record, ctx) != TNQ_OK) {
        return CheckFailed("Check the bfdi batch update failed TLV fail", MSG_BFDI_TYPE_NOTIFY, ctx);
    }
    // There is no check against a request, for this is the agent's own notice and not an answer.
    // If the tunnel or the LSP is gone, Owner counts that and nothing is parked. The full flag
    // stays as it was, since a failed update does not say that the agent has no room.
    if (Owner(record.crc, MSG_BFDI_TYPE_NOTIFY, ctx)) Park(record, ctx);
    return TNQ_OK;
}
