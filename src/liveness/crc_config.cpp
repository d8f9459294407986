// The CRC state of the interfaces that LSPs come in on. Configuration says what CRC errors on a TE link act
// on (the trigger type, read again from the configuration database at each change, so that a restore brings
// it back too); the interface manager says whether there are errors and at what rate. A CRC record keeps
// both, with the CRC-capable LSPs that enter through the interface.
//
// A record outlives its TE link while LSPs still name it: it is marked deleting and goes with its last LSP.
#include "client/crc.h"
#include "config/database.h"
#include "config/views.h"
#include "frame/jobs.h"
#include "ha/standby.h"
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "store/crc.h"
#include "store/in_segment.h"
#include "store/interface.h"
#include "tnq/memory.h"

namespace {

// The one trigger type that lets CRC errors act on LSPs. With any other value, 0 included,
// TNQ_IsIfCbCrcInfoValid refuses the interface's reports.
constexpr uint8_t kTriggerLsp = 1;
constexpr uint8_t kErrorsReported = 1;

// A failed read yields 0, which is not kTriggerLsp, so a link whose configuration cannot be read
// is handled like one on which errors do not act on LSPs. `read` tells that case from a type 0
// that was really stored.
uint8_t TriggerTypeOf(uint32_t mainIfIndex, bool& read, TNQ_LOCAL_S& ctx) {
    uint8_t triggerType = 0;
    read = TNQ_GetCrcErrIfFromDB(mainIfIndex, triggerType, ctx) == TNQ_OK;
    return read ? triggerType : 0;
}

// The interface index becomes key word 1 of the job, from which the job finds the CRC record again
// in each slice. No pointer to the record is handed over.
void StartIfJob(TNQ_JOB_TYPE_E type, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_StartJob({type, ifIndex, ctx.self.TnqCid}, ctx);
}

// The interface block is the source of the trigger type as well as of the rate, which is why the
// configuration functions below write CrcCfgFlag there too. The fields must stay the same as those
// SameAsIfm compares: one copied but not compared could change without a job being started.
void CopyIfmState(TNQ_CRC_IF_CB_S& crcIf, const TNQ_IF_CB_S& ifCb) {
    crcIf.ucCrcErrFlag = ifCb.CrcErrFlag;
    crcIf.ucCoefficient = ifCb.Coefficient;
    crcIf.ucPower = ifCb.Power;
    crcIf.ucTriggerType = ifCb.CrcCfgFlag;
}

bool SameAsIfm(const TNQ_CRC_IF_CB_S& crcIf, const TNQ_IF_CB_S& ifCb) {
    return crcIf.ucCrcErrFlag == ifCb.CrcErrFlag && crcIf.ucCoefficient == ifCb.Coefficient &&
           crcIf.ucPower == ifCb.Power && crcIf.ucTriggerType == ifCb.CrcCfgFlag;
}

// Leaves the trigger type alone; callers that end the trigger set it themselves.
void ClearRate(TNQ_CRC_IF_CB_S& crcIf) { crcIf.ucCrcErrFlag = crcIf.ucCoefficient = crcIf.ucPower = 0; }

// `insert` picks the log text and nothing else. Null means either that the LSP has no in-segment,
// which is logged, or that its interface has no CRC record, which is not.
TNQ_CRC_IF_CB_S* CrcIfOf(const TNQ_LSP_CB_S& lsp, bool insert, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_ERROR(ctx,
                  insert ? "Insert crc Lsp Cb failed lspXc=0x%x,lspStat=%u"
                         : "Remove crc Lsp Cb failed lspXc=0x%x,lspStat=%u",
                  lsp.LspXcIndex, Raw(lsp.LspState));
        return nullptr;
    }
    return ctx.tunnels.crcInterfaces.Find(inSeg->key.InIfIndex);
}

// An LSP may come in on an interface for which no TE link configuration made a record. A new
// record takes over the interface's present state at once: if errors are already flagged there,
// the LSP that is joining can be judged by them without waiting for another report. A record that
// exists is returned as it is, even one marked deleting.
TNQ_CRC_IF_CB_S* JoinedRecord(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    if (TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex)) return crcIf;
    TNQ_INFO(ctx, "no crc if cb. IfIndex = 0x%x", ifIndex);
    TNQ_CRC_IF_CB_S* crcIf = TNQ_CreateCrcIfCb(ifIndex, ctx);
    if (!crcIf) return nullptr;
    crcIf->bIsEnabled = true;
    if (const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx)) {
        CopyIfmState(*crcIf, *ifCb);
    } else {
        TNQ_INFO(ctx, "no if cb. IfIndex = 0x%x", ifIndex);
    }
    return crcIf;
}

// The subscription and the rate record belong to the LSP, not to the interface, so this also runs
// when the CRC record is already gone.
void EgressLeaves(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_ProcUnsubGfdCrcLsp(lsp, ctx);
    TNQ_DeleteLspCrcRateRecord(lsp, ctx);
}

}  // namespace

Result TNQ_GetCrcErrIfFromDB(uint32_t mainIfIndex, uint8_t& triggerType, TNQ_LOCAL_S& ctx) {
    const DbReader::Match byIfIndex[] = {{0, mainIfIndex}};
    DbReader reader(QOB_TableOfClass(cfgi::CrcTriggerRecord::kClassId), sizeof(cfgi::CrcTriggerRecord), byIfIndex, ctx);
    // Fetch may be called only in the Open stage; the other stages end the query with an error. A
    // failed selection passes its own result on to the caller.
    switch (reader.Stage()) {
        case DbReader::State::NoConditions: TNQ_ERROR(ctx, "malloc pstCond failed!"); return TNQ_ERR;
        case DbReader::State::NotSelected:
            TNQ_ERROR(ctx, "Query handle failed. ret = 0x%x.", reader.SelectResult());
            return reader.SelectResult();
        case DbReader::State::NoBuffer: return TNQ_ERR;
        case DbReader::State::Open: break;
    }
    const Result result = reader.Fetch();
    // On any other result `triggerType` keeps the caller's value, so a caller has to initialise
    // it, as TriggerTypeOf does with 0.
    if (result == ZOK_OK) {
        triggerType = static_cast<uint8_t>(Load<cfgi::CrcTriggerRecord>(reader.Record()).triggerType & 0xFF);
    }
    return result;
}

// Succeeds even when the trigger type cannot be read; the link then starts with type 0. The error
// flag and the rate are not touched, as they come with the interface manager's reports.
Result TNQ_ProCreateCfgCrc(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = teLink.uiIfIndex;
    TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
    if (!crcIf) crcIf = TNQ_CreateCrcIfCb(ifIndex, ctx);
    if (!crcIf) {
        TNQ_ERROR(ctx, "[Enable Te Link]Create CRC IF CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_ERR;
    }
    // The link may have been deleted and configured again while LSPs still name its record. If the
    // mark stayed, TNQ_RemoveCrcLspFromCrcIfCb would free the record of a configured link together
    // with its last LSP.
    crcIf->bIsDeleting = false;
    crcIf->bIsEnabled = true;
    bool read = false;
    // The database is asked for the main interface, while the record and the interface block are
    // found by the TE link's own index.
    const uint8_t triggerType = TriggerTypeOf(teLink.uiMainIfIndex, read, ctx);
    // TNQ_ProIfmCrcNotify checks the type in the interface block and copies it over the one in the
    // record, so a type kept in the record alone would be lost or cause the report to be refused.
    if (TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx)) ifCb->CrcCfgFlag = triggerType;
    crcIf->ucTriggerType = triggerType;
    return TNQ_OK;
}

Result TNQ_ProUpdateCfgCrc(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = teLink.uiIfIndex;
    TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
    if (!crcIf) {
        TNQ_ERROR(ctx, "[Update Te Link]Get CRC IF CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_ERR;
    }
    bool read = false;
    const uint8_t triggerType = TriggerTypeOf(teLink.uiMainIfIndex, read, ctx);
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    // Must be read before the two writes below, or old and new would always be equal and the
    // delete job would not start.
    const uint8_t oldTriggerType = ifCb ? ifCb->CrcCfgFlag : crcIf->ucTriggerType;
    if (ifCb) ifCb->CrcCfgFlag = triggerType;
    crcIf->ucTriggerType = triggerType;
    // Clearing the error flag is what the delete job builds on: TNQ_IsCrcBfdNeedDelete then finds
    // no reason to keep a session on this interface.
    if (!read || triggerType != kTriggerLsp) {
        ClearRate(*crcIf);
        TNQ_INFO(ctx, "[Update Te Link] set trigger type : 0x%x, ifIndex: 0x%x", triggerType, ifIndex);
    }
    // The standby brings its record up to date like the master but leaves the sessions alone.
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to start CRC_BFD JOB!");
        return TNQ_OK;
    }
    // A change to trigger-LSP starts nothing here: the sessions follow the interface manager's next report.
    if (triggerType != oldTriggerType && triggerType != kTriggerLsp) {
        // Going from type 1 to 0 starts the job, and so does a failed read after type 1, since it
        // counts as 0. Staying at 1, or going from 0 to 1, does not.
        StartIfJob(TNQ_JOB_TYPE_DELETE_CRC_BFD, ifIndex, ctx);
    }
    return TNQ_OK;
}

// A missing record counts as success, so a second delete of the same link does no harm.
Result TNQ_ProDeleteCfgCrc(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
    if (!crcIf) {
        TNQ_ERROR(ctx, "[Delete Te Link]TNQ Crc If CB isn't exist. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_OK;
    }
    // The transit LSPs that still come in by the link had CRC sessions while it had errors: nothing would take
    // them away once the record forgets the errors, for the interface manager's reports now go unheard.
    const bool hadSessions = crcIf->ucCrcErrFlag == kErrorsReported && crcIf->ucTriggerType == kTriggerLsp;
    // The flag and the trigger type had to be looked at before these lines reset them: afterwards
    // hadSessions would come out false every time and the sessions would stay at the agent.
    crcIf->bIsEnabled = false;
    ClearRate(*crcIf);
    crcIf->ucTriggerType = 0;
    crcIf->bIsDeleting = true;
    // The record has to outlast this call, because the job looks it up by index and walks the LSPs
    // it holds.
    if (hadSessions && !TNQ_IsStandby(ctx)) StartIfJob(TNQ_JOB_TYPE_DELETE_CRC_BFD, ifIndex, ctx);
    return TNQ_OK;
}

bool TNQ_IsIfCbCrcInfoValid(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    // Errors without a coefficient give no usable rate. Flag 1 with coefficient 0 is refused,
    // while flag 0 with coefficient 0 passes, since that is how the end of the errors is reported.
    if (ifCb.CrcErrFlag == kErrorsReported && ifCb.Coefficient == 0) {
        TNQ_ERROR(ctx, "Invalid crc start info [IfIndex = 0x%x, Coefficient = %u, Power = %u]", ifCb.IfIndex,
                  ifCb.Coefficient, ifCb.Power);
        return false;
    }
    if (ifCb.CrcCfgFlag != kTriggerLsp) {
        TNQ_ERROR(ctx, "Invalid crc trigger type [IfIndex = 0x%x, TriggerType=%u]", ifCb.IfIndex, ifCb.CrcCfgFlag);
        return false;
    }
    return true;
}

// `notice` carries only the kind of change. The values are read from the interface block, so the
// report must already be stored there when this is called.
Result TNQ_ProIfmCrcNotify(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (notice != IfmNotice::Crc) return TNQ_OK;
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    // A dropped report leaves the CRC record as it was, including errors that it already holds.
    if (!ifCb || !TNQ_IsIfCbCrcInfoValid(*ifCb, ctx)) return TNQ_CRC_REPORT_DROPPED;
    TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
    if (!crcIf) {
        TNQ_ERROR(ctx, "[Update Te Link]Get CRC IF CB is failed. [uiIfIndex = 0x%x]", ifIndex);
        return TNQ_CRC_REPORT_DROPPED;
    }
    TNQ_INFO(ctx, "TNQ update ifm crc old info:\r\n IfIndex=0x%x, CrcErrFlag=%u, Coefficient= %u, Power= %u.", ifIndex,
             crcIf->ucCrcErrFlag, crcIf->ucCoefficient, crcIf->ucPower);
    // A repeated report ends here; otherwise each one would start another walk over the
    // interface's LSPs.
    if (SameAsIfm(*crcIf, *ifCb)) return TNQ_OK;
    // Has to come before the job is started, for the job decides by the record and not by the
    // interface block.
    CopyIfmState(*crcIf, *ifCb);
    TNQ_INFO(ctx,
             "TNQ update ifm crc new info:\r\n CrcIfCb[IfIndex=0x%x, TriggerType=%u, CrcErrFlag=%u, Coefficient=%u, "
             "Power=%u]\r\n IfCb[IfIndex=0x%x, TriggerType=%u, CrcErrFlag=%u, Coefficient=%u, Power=%u]",
             ifIndex, crcIf->ucTriggerType, crcIf->ucCrcErrFlag, crcIf->ucCoefficient, crcIf->ucPower, ifIndex,
             ifCb->CrcCfgFlag, ifCb->CrcErrFlag, ifCb->Coefficient, ifCb->Power);
    if (TNQ_IsMaster(ctx)) {
        // The flag alone picks the job. If the coefficient goes from 3 to 5 while the flag stays
        // 1, the create job runs again, and this is how the egress LSPs get the new local rate.
        StartIfJob(crcIf->ucCrcErrFlag == kErrorsReported ? TNQ_JOB_TYPE_CREATE_CRC_BFD : TNQ_JOB_TYPE_DELETE_CRC_BFD,
                   ifIndex, ctx);
    }
    return TNQ_OK;
}

Result TNQ_InsertCrcLspToCrcIfCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_CRC_IF_CB_S* crcIf = CrcIfOf(lsp, true, ctx);
    if (!crcIf) return TNQ_ERR;
    // Joining twice is harmless: the LSP is held once, by its cross-connect index.
    if (crcIf->lsps.Find(lsp.LspXcIndex)) return TNQ_OK;
    auto* node = TNQ_New<CrcLspNode>(MemClass::Crc, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Allocate CRC Lsp cb memery failed![uiLspXcIndex = 0x%x]", lsp.LspXcIndex);
        return TNQ_ERR;
    }
    node->LspXcIndex = lsp.LspXcIndex;
    // From here the record holds the node, until TNQ_RemoveCrcLspFromCrcIfCb takes it out and
    // frees it.
    crcIf->lsps.Insert(*node);
    return TNQ_OK;
}

bool TNQ_IsCrcIfCbNeedDelete(const TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S&) {
    // An empty record of a link that is still configured has to stay, as it holds the link's
    // trigger type and errors.
    return crcIf.bIsDeleting && crcIf.lsps.Empty();
}

// Removing the last LSP of a deleted TE link frees the record, which the caller must not touch again.
void TNQ_RemoveCrcLspFromCrcIfCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_CRC_IF_CB_S* crcIf = CrcIfOf(lsp, false, ctx);
    if (!crcIf) return;
    CrcLspNode* node = crcIf->lsps.Find(lsp.LspXcIndex);
    if (!node) return;
    crcIf->lsps.Erase(*node);
    TNQ_Delete(node);
    // Logged before the next line, which may free the record that the index is read from.
    TNQ_INFO(ctx, "Delete CRC IF CB is [uiIfIndex = 0x%x].", crcIf->IfIndex);
    if (TNQ_IsCrcIfCbNeedDelete(*crcIf, ctx)) TNQ_DeleteCrcIfCb(*crcIf, ctx);
}

Result TNQ_ProCrcLspChange(TNQ_LSP_CB_S& lsp, CrcLspChange change, TNQ_LOCAL_S& ctx) {
    // An ingress LSP does not enter through an interface of this router, so it has no record to
    // join.
    if (lsp.LsrRole == NodeRole::Ingress || change == CrcLspChange::None) return TNQ_OK;
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_ERROR(ctx, "CrcLspChange failed lspXc=0x%x,lspStat=%u", lsp.LspXcIndex, Raw(lsp.LspState));
        return TNQ_OK;
    }
    const uint32_t ifIndex = inSeg->key.InIfIndex;
    const bool egress = lsp.LsrRole == NodeRole::Egress;
    if (change == CrcLspChange::Starts) {
        // A joining LSP may create the record; a leaving one, below, only looks for it.
        TNQ_CRC_IF_CB_S* crcIf = JoinedRecord(ifIndex, ctx);
        if (!crcIf) return TNQ_ERR;
        TNQ_InsertCrcLspToCrcIfCb(lsp, ctx);
        if (lsp.LsrRole == NodeRole::Transit) TNQ_ProcCreateCbfdSession(lsp, *crcIf, ctx);
        if (egress) {
            TNQ_ProcSubGfdCrcLsp(lsp, ctx);
            // The record must be there before the local rate is stored. If it cannot be made, the
            // function ends without telling the clients, with the LSP already joined and the
            // subscription step done.
            if (!lsp.CrcRateRecord && TNQ_CreateLspCrcRateRecord(lsp, ctx) != TNQ_OK) {
                TNQ_ERROR(ctx, "create LspCrcRateRecord for lsp cb failed");
                return TNQ_ERR;
            }
            TNQ_UpdateLocalIfmCrcInfo(lsp, *crcIf, CrcLocalEvent::Record, ctx);
        }
        TNQ_INFO(ctx, "TNQ add lsp to crc if cb.");
    } else {
        TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
        if (!crcIf) {
            if (egress) EgressLeaves(lsp, ctx);
            return TNQ_OK;
        }
        if (lsp.LsrRole == NodeRole::Transit) TNQ_ProcDeleteCbfdSession(lsp, *crcIf, ctx);
        if (egress) EgressLeaves(lsp, ctx);
        // Comes last because it may free `crcIf`, which the session's deletion above still uses.
        TNQ_RemoveCrcLspFromCrcIfCb(lsp, ctx);
        TNQ_INFO(ctx, "TNQ delete lsp from crc if cb.");
    }
    // Sent whether or not the rate changed. TNQ_UpdateLocalIfmCrcInfo speaks up only on a change,
    // so an LSP that starts without errors would otherwise go unmentioned.
    if (egress) TNQ_SendTnqiNotifyLspCrcRate(lsp, ctx);
    return TNQ_OK;
}

// The standby takes the states and reverse rates of both slots from the master's image and does
// not work them out itself.
void TNQ_SlaveUpdateIngressLspCrcInfo(TNQ_TUNNEL_CB_S& tunnel, const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    const LspCrcInfo& primary = image.lspCrcInfo[TNQ_SLOT_PRIMARY];
    const LspCrcInfo& secondary = image.lspCrcInfo[TNQ_SLOT_SECONDARY];
    tunnel.PriCrcState = primary.LspCrcState;
    tunnel.HsbCrcState = secondary.LspCrcState;
    // Coefficient and power form one rate and are replaced together: 3 and 6 mean 3 x 10^-6, and
    // either number alone says nothing.
    if (tunnel.PriTemRvsLspCrcCoe != primary.ReverseLspCrcCoe ||
        tunnel.PriTemRvsLspCrcPow != primary.ReverseLspCrcPow) {
        tunnel.PriTemRvsLspCrcCoe = primary.ReverseLspCrcCoe;
        tunnel.PriTemRvsLspCrcPow = primary.ReverseLspCrcPow;
    }
    if (tunnel.HsbTemRvsLspCrcCoe != secondary.ReverseLspCrcCoe ||
        tunnel.HsbTemRvsLspCrcPow != secondary.ReverseLspCrcPow) {
        tunnel.HsbTemRvsLspCrcCoe = secondary.ReverseLspCrcCoe;
        tunnel.HsbTemRvsLspCrcPow = secondary.ReverseLspCrcPow;
    }
    TNQ_SlaveDebugUpdTnlMsg(image, ctx);
}
