// Whether an answer of the standby belongs to a request that is outstanding. The probe is the request's
// entry made again from what the answer tells. An answer that cannot be checked is not acted on: its
// request is resent, and answered again.
#include "ha/backup_channel.h"
#include "ha/backup_tlvs.h"

namespace {

// Asks the channel to the standby whether a request with this operation, transaction number and
// entry still awaits its answer. Any result other than QWIXT_OK counts as no. The probe must not
// be null, and callers must not touch it afterwards.
bool IsOutstanding(HaiEntry* probe, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return QWIXT_VerifyTransMsg(ctx.peers.partner.channel, oper, transNum, probe) == QWIXT_OK;
}

// Common end of the checks for header and batch task end answers. A null probe, left by a failed
// creation, gives TNQ_ERR with no peer error recorded here, so the caller sees the same result as
// for an answer that matches nothing.
Result VerifyControl(HaiEntry* probe, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    static constexpr char kText[] = "This ack msg check is %s,[trans_num = 0x%x][uiRet = %d], [uiOper = 0x%x]";
    if (!probe) return TNQ_ERR;
    if (IsOutstanding(probe, oper, transNum, ctx)) {
        TNQ_INFO(ctx, kText, "ok", transNum, TNQ_OK, oper);
        return TNQ_OK;
    }
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqhai, OperMsgType(oper), kText, "error", transNum, TNQ_ERR,
                   oper);
    return TNQ_ERR;
}

// Counterpart of VerifyControl for the release answers. The kind is read before the check because
// it selects the error text after it, when the probe can no longer be read.
Result VerifyRelease(HaiEntry* probe, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    if (!probe) return TNQ_ERR;
    const bool srTeLsp = probe->kind == HaiKind::SrTeLsp;  // asking uses the probe up
    if (IsOutstanding(probe, oper, transNum, ctx)) {
        TNQ_INFO(ctx, "This ack msg check is %s,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]", "ok", transNum,
                 TNQ_OK, oper);
        return TNQ_OK;
    }
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqhai, OperMsgType(oper),
                   srTeLsp ? "This ack msg check is error, [trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]"
                           : "This ack msg check is error,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]",
                   transNum, TNQ_ERR, oper);
    return TNQ_ERR;
}

// Neither segment index takes part, so both are passed as TNQ_INVALID_INDEX. The kind has to be
// changed before VerifyRelease, which hands the probe to the channel and also picks its error text
// by kind.
Result TNQ_SRTE_VerifyTnqHaiRelLspAckMsg(const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx) {
    HaiLspEntry* probe = TNQ_CreateRbLspUserData(ctx.peers.partner.channel, answer.LspXcIndex, TNQ_INVALID_INDEX,
                                                 TNQ_INVALID_INDEX, nullptr, nullptr, answer.stLspKey.type, ctx);
    if (probe) probe->kind = HaiKind::SrTeLsp;  // compared by the XC index alone
    return VerifyRelease(probe, TNQ_RB_REL_LSP, answer.uiTransNum, ctx);
}

}  // namespace

// The message number in the header serves as the transaction number of the request being answered.
Result TNQ_VerifyBBHeaderAckMsg(const TNQHAI_MSG_HEADER_S& header, uint32_t value, HaiKind kind, uint32_t oper,
                                TNQ_LOCAL_S& ctx) {
    HaiEntry* probe = TNQ_CreateTnqHaiHeaderUserData(ctx.peers.partner.channel, value, kind, ctx);
    return VerifyControl(probe, oper, header.uiMsgSn, ctx);
}

Result TNQ_VerifyBatchTaskEndAckMsg(const TNQHAI_MSG_HEADER_S& header, const BatchTask& task, uint32_t oper,
                                    TNQ_LOCAL_S& ctx) {
    HaiEntry* probe = TNQ_CreateBatchTaskEndUserData(ctx.peers.partner.channel, task, ctx);
    return VerifyControl(probe, oper, header.uiMsgSn, ctx);
}

// A segment index counts only if a flag vouches for it, forward or reverse alike. With
// TNQ_REL_FLAG_RVS_OUT_SEG alone, the probe carries OutSegIndex from the answer and
// TNQ_INVALID_INDEX for the in-segment, whatever InSegIndex holds.
Result TNQ_VerifyTnqHaiRelLspAckMsg(const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx) {
    // This test comes first: with a label stack, the segment flags are not looked at.
    if (answer.Has(TNQ_REL_FLAG_LABEL_STACK)) return TNQ_SRTE_VerifyTnqHaiRelLspAckMsg(answer, ctx);

    const bool in = answer.Has(TNQ_REL_FLAG_IN_SEG) || answer.Has(TNQ_REL_FLAG_RVS_IN_SEG);
    const bool out = answer.Has(TNQ_REL_FLAG_OUT_SEG) || answer.Has(TNQ_REL_FLAG_RVS_OUT_SEG);
    HaiEntry* probe = TNQ_CreateRbLspUserData(
        ctx.peers.partner.channel, answer.LspXcIndex, in ? answer.InSegIndex : TNQ_INVALID_INDEX,
        out ? answer.OutSegIndex : TNQ_INVALID_INDEX, nullptr, nullptr, answer.stLspKey.type, ctx);
    return VerifyRelease(probe, TNQ_RB_REL_LSP, answer.uiTransNum, ctx);
}

// The probe is built from the LSP and out-segment that the caller holds, with no in-segment. The
// operation is TNQ_RB_REL_BANDWIDTH, which keeps this apart from the release of the LSP itself.
Result TNQ_VerifyTnqHaiRbSyncLspAckMsg(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& outSeg, uint32_t transNum,
                                       TNQ_LOCAL_S& ctx) {
    HaiEntry* probe = TNQ_CreateRbLspUserData(ctx.peers.partner.channel, lsp.LspXcIndex, TNQ_INVALID_INDEX,
                                              outSeg.OutSegIndex, nullptr, nullptr, lsp.key.type, ctx);
    return VerifyRelease(probe, TNQ_RB_REL_BANDWIDTH, transNum, ctx);
}

Result TNQ_VerifyTnqHaiRelBindingSidAckMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx) {
    HaiEntry* probe = TNQ_CreateRbBindingSidUserData(ctx.peers.partner.channel, answer.label, ctx);
    // No return is needed here, since VerifyRelease turns a null probe into TNQ_ERR.
    if (!probe) TNQ_ERROR(ctx, "Alloc send entry failed");
    return VerifyRelease(probe, TNQ_RB_REL_BINDING_SID, answer.transNum, ctx);
}

Result TNQ_VerifyTnqHaiRelStickLabeAckMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_NewHaiEntry<HaiIdEntry>(ctx.peers.partner.channel, HaiKind::StickLabel, ctx);
    // Unlike the binding SID check, this one must leave early, because the key is written through
    // the probe below.
    if (!probe) {
        TNQ_ERROR(ctx, "Alloc use data failed");
        return TNQ_ERR;
    }
    // The label has to be in place before the check, as it tells one sticky label's entry from
    // another's.
    probe->key = answer.label;
    return VerifyRelease(probe, TNQ_RB_REL_STICK_LABEL, answer.transNum, ctx);
}
