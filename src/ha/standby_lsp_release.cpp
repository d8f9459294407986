// The releases of LSPs on the standby. The master keeps the label and the bandwidth until it has the
// answer, so a release is always answered: also one that comes twice, or names nothing that is here.
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "ha/standby.h"
#include "liveness/crc.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/session.h"
#include "store/srh.h"
#include "store/srte.h"
#include "tnq/memory.h"

namespace {

constexpr uint8_t kInSegFlags = TNQ_REL_FLAG_IN_SEG | TNQ_REL_FLAG_RVS_IN_SEG;
constexpr uint8_t kOutSegFlags = TNQ_REL_FLAG_OUT_SEG | TNQ_REL_FLAG_RVS_OUT_SEG;
constexpr uint8_t kStackFlags = TNQ_REL_FLAG_LABEL_STACK | TNQ_REL_FLAG_SID_STACK;

// This finds the interface by the LSP's in-segment, so it comes before the segment goes.
void StopCrc(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LspSupportCrc == 1) TNQ_ProCrcLspChange(lsp, CrcLspChange::Stops, ctx);
}

// The master's release of an in-segment ends the LSP's CRC checking, as it does there.
void ReleaseInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    StopCrc(*inSeg.lsp, ctx);
    TNQ_ReleaseInSeg(inSeg, ctx);
}

// An LSP that the release leaves down stops checking CRC errors until it is up again, as the master's does.
void StopCrcWhileDown(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC) return;
    TNQ_ProCrcLspChange(lsp, CrcLspChange::Stops, ctx);
    lsp.LspSupportCrc = 0;
    lsp.CrcAwaitsUp = true;
}

void ReleaseEmptyLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(lsp.key, ctx)) TNQ_DelLspInSession(lsp, *session, ctx);
    TNQ_ReleaseXC(lsp, ctx);
}

void ReleaseStacks(const TNQ_REL_LSP_MSG_S& release, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (release.Has(TNQ_REL_FLAG_LABEL_STACK)) {
        if (lsp.SrteLabeStack) {
            TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
        } else {
            TNQ_ERROR(ctx, "TNQ_SlaveProcRBDelLsp release NULL lsp SrTeLsp.");
        }
        TNQ_INFO(ctx, "Slave : release SR-TE LSP.");
    }
    if (lsp.SrteLabeStack) {
        TNQ_ERROR(ctx, "TNQ_SlaveProcRBDelLsp delete lsp but pstSrTeLsp is not NULL.(lsp-name=%s, uiLspXcIndex=%u)",
                  LspKeyText(lsp.key).c_str(), lsp.LspXcIndex);
    }

    if (!release.Has(TNQ_REL_FLAG_SID_STACK)) return;
    if (lsp.Ipv6SIDLsp) {
        TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
        TNQ_INFO(ctx, "Slave : release SRH LSP.");
    } else {
        TNQ_ERROR(ctx, "TNQ_SlaveProcRBDelLsp release NULL srh Ipv6SIDLsp.");
    }
}

// A segment goes by its index unless the release names another LSP than the segment's own. The index of a
// segment that this board still holds for an LSP that the master has since let go without a word, as after the
// master's own restart, may already be the master's for an LSP that this board never heard of: released by index
// alone, the segment would leave its LSP here up and without it.
bool IsNamedOwner(const TNQ_LSP_CB_S& owner, const TNQ_REL_LSP_MSG_S& release) {
    return release.stLspKey.type == LspKeyType{} || owner.key == release.stLspKey;
}

void ApplyRelease(const TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx) {
    if ((release.ucReleaseFlag & (kInSegFlags | kOutSegFlags | kStackFlags)) == 0) {
        ++ctx.ha.refusals.emptyReleases;
        TNQ_INFO(ctx, "Slave : Nothing need to delete for rbdel lsp.");
        return;
    }
    // A released in-segment also ends what a down LSP was to take back, as on the master.
    if ((release.ucReleaseFlag & kInSegFlags) != 0) {
        auto* inSeg = TNQ_FindInSegCbByIndex(release.InSegIndex, ctx);
        if (inSeg && IsNamedOwner(*inSeg->lsp, release)) {
            inSeg->lsp->CrcAwaitsUp = false;
            ReleaseInSeg(*inSeg, ctx);
        }
    }
    if ((release.ucReleaseFlag & kOutSegFlags) != 0) {
        auto* outSeg = TNQ_FindOutSegCbByIndex(release.OutSegIndex, ctx);
        if (outSeg && IsNamedOwner(*outSeg->lsp, release)) TNQ_ReleaseOutSeg(*outSeg, ctx);
    }

    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(release.stLspKey, ctx);
    if (!lsp) return;
    TNQ_INFO(ctx, "TNQ_SlaveProcRBDelLsp delete lsp. (lsp-info=%s, uiLspXcIndex=%u)", LspKeyText(lsp->key).c_str(),
             lsp->LspXcIndex);
    // The CRC record holds the LSPs by the interface they come in by. An LSP that loses only an out-side, as a
    // transit LSP does whose detour goes, still comes in there and keeps its session on the master: were it
    // taken out here, a promoted standby would leave that session at the BFD agent once the errors end.
    if ((release.ucReleaseFlag & kInSegFlags) != 0) StopCrc(*lsp, ctx);
    ReleaseStacks(release, *lsp, ctx);

    if (TNQ_SegmentTreeIsEmptyInLspTree(*lsp)) {
        TNQ_INFO(ctx, "Slave : No cb remaining, release LSP CB.");
        ReleaseEmptyLsp(*lsp, ctx);
    } else {
        TNQ_SlaveSetLsrRole(*lsp, release.ucLsrRole, ctx);
        const LspStatus before = lsp->LspState;
        TNQ_SlaveRefreshLspState(*lsp, ctx);
        if (before == TNQ_LSP_UP && lsp->LspState != TNQ_LSP_UP) StopCrcWhileDown(*lsp, ctx);
    }
}

bool Decode(const Tlv& tlv, TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx) {
    if (TNQ_SlaveDecTlvBackupDelLsp(tlv, release, ctx) == TNQ_OK) return true;
    TNQ_ERROR(ctx, "Failed to decode the real backup delete lsp msg");
    return false;
}

void TNQ_SlaveProcDelLeaf(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t before = lsp.leaves.Size();
    for (const TNQ_LEAF_CB_S& named : backup.stLeafTree) {
        if (TNQ_LEAF_CB_S* leaf = lsp.leaves.Find(named.key)) {
            lsp.leaves.Erase(*leaf);
            TNQ_Delete(leaf);
        }
    }
    if (lsp.leaves.Size() == before) return;
    // A leaf that the last batch lacked is one that the master let go while this board did not hear of it. It goes
    // now, before the role is taken from the leaves that are left: counted, it would give a role that the master's
    // leaves do not.
    for (TNQ_LEAF_CB_S& leaf : lsp.leaves) {
        if (leaf.AgingState == 0) continue;
        TNQ_INFO(ctx, "Slave : release the leaf 0x%x that the last batch lacked.", leaf.key.address);
        lsp.leaves.Erase(leaf);
        TNQ_Delete(&leaf);
    }
    // The master releases an LSP that its last leaf leaves empty, and says no more of it.
    if (TNQ_SegmentTreeIsEmptyInLspTree(lsp)) {
        TNQ_INFO(ctx, "Slave : No cb remaining, release LSP CB.");
        return ReleaseEmptyLsp(lsp, ctx);
    }
    // Without any leaf the LSP would pass for an ingress. The master takes no role from the leaves of an LSP that
    // has no in-segment, as branches given alone are, and keeps the one it had: so does its copy.
    const NodeRole role = TNQ_GetLspLsrRole(lsp);
    if (role != NodeRole::Ingress && TNQ_FindInSegCbByKey(lsp, lsp.activeInSeg)) TNQ_SlaveSetLsrRole(lsp, role, ctx);
}

}  // namespace

// An out-of-date in-segment may go from an LSP that keeps another, one that the master gave it since: the LSP of
// the master checks CRC errors still, by that one, and so does this copy. Left out of the CRC record, it would
// keep its session at the BFD agent past the errors' end once this board is master, or never get it again.
void TNQ_SlaveDeleteInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    ReleaseInSeg(inSeg, ctx);
    const TNQ_IN_SEGMENT_CB_S* kept = lsp.inSegs.First();
    if (lsp.LspSupportCrc == 1 && kept && IsGiven(kept->key.InIfIndex)) {
        TNQ_ProCrcLspChange(lsp, CrcLspChange::Starts, ctx);
    }
}

void TNQ_SlaveDeleteLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    StopCrc(lsp, ctx);
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) TNQ_ReleaseInSeg(inSeg, ctx);
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) TNQ_ReleaseOutSeg(outSeg, ctx);
    TNQ_ReleaseLeafNode(lsp, ctx);
    if (lsp.SrteLabeStack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    ReleaseEmptyLsp(lsp, ctx);
}

Result TNQ_SlaveProcRBDelLsp(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_REL_LSP_MSG_S release{};
    release.ucMsgType = MSG_TNQHAI_REAL_UPDATE_SYNC;
    release.uiTransNum = transNum;
    const bool decoded = Decode(tlv, release, ctx);
    release.retCode = decoded ? AnswerCode::Success : AnswerCode::InvalidData;
    if (decoded) ApplyRelease(release, ctx);

    TNQ_INFO(ctx, "Send real delete lsp ack message to primary.");
    TNQ_SendRBDelLspAck(release, ctx);
    return decoded ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

Result TNQ_SlaveProcRBDelLspNoReply(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_REL_LSP_MSG_S release{};
    if (!Decode(tlv, release, ctx)) return TNQ_ERR_MSG_LENGTH;
    if (TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(release.stLspKey, ctx)) {
        TNQ_INFO(ctx, "delete lsp NoReply. (lsp-info=%s, uiLspXcIndex=%u)", LspKeyText(lsp->key).c_str(),
                 lsp->LspXcIndex);
        TNQ_SlaveDeleteLsp(*lsp, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SlaveProcRBDelLeaf(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_MSG_S backup{};
    Result result = TNQ_OK;
    if (TNQ_SlaveDecTlvBackupDelLeaf(tlv, backup, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode HAI real backup delete leaf message failed.");
        result = TNQ_ERR_MSG_LENGTH;
    } else if (TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.Find(backup.stLspKey)) {
        TNQ_SlaveProcDelLeaf(backup, *lsp, ctx);
    } else {
        TNQ_ERROR(ctx, "Do not find the lsp when proc rb delete leaf(%s)", LspKeyText(backup.stLspKey).c_str());
        result = TNQ_ERR_FAILED;
    }
    TNQ_SlaveReleaseTempLsp(backup);
    return result;
}
