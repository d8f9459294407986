// The resynchronisation of one table of one forwarding engine. It runs inside the channel: a single entry stays
// queued for the whole pass and is packed again and again, so a congested engine slows only its own pass, and
// downloads go out between its messages. Nothing is copied beforehand. An object that changes behind the resume
// key is downloaded as ever, and one that changes ahead of it is sent as it then is.
#include "fes/resync.h"

#include "fes/feature_download.h"
#include "frame/peers.h"
#include "ha/server_smoothing.h"

namespace {

// Each call packs one message of a pass. It reserves room for the common header, lets the packer
// of the current stage append objects, and hands stage, progress and whether anything was appended
// to TNQ_PackMsgProc, whose result decides if the header is filled in. The FesiPass carries the
// stage, the resume keys and the ongoing flag from one message to the next, so a packer continues
// where the last message stopped. If the agent is gone, the pass ends without packing.
void TNQ_PackFesiMsgSmoothDataExt(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pass.stage == FESI_STAGE_BINDING_SID) {
        TNQ_INFO(ctx, "Smooth fes binding-sid data [ClassID=0x%x]", pass.usTableId);
        TNQ_PackProcFesiSmoothMsgBindingSid(pass, out, ctx);
    } else if (pass.stage == FESI_STAGE_IPV6_SRTE_LSP) {
        TNQ_INFO(ctx, "Smooth fes ipv6 srte label stack data[ClassID=0x%x]", pass.usTableId);
        TNQ_PackProcFesiSmoothMsgIpv6SrTeLsp(pass, out, ctx);
    }
}

void RunStage(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint16_t table = pass.usTableId;
    // Each case appends to the same message and returns. One call serves one stage, so objects of
    // different stages are not mixed by this function.
    switch (pass.stage) {
        case FESI_STAGE_TUNNEL:
            TNQ_INFO(ctx, "Smooth fes tunnel data[ClassID=0x%x]!", table);
            return TNQ_PackProcFesiSmoothMsgTnnl(pass, out, ctx);
        case FESI_STAGE_TUNNEL_GROUP:
            TNQ_INFO(ctx, "Smooth fes tunnel group data[ClassID=0x%x]!", table);
            return TNQ_PackProcFesiSmoothMsgTnlGrp(pass, out, ctx);
        case FESI_STAGE_RING:
            TNQ_INFO(ctx, "Smooth fes ring data[RingId=0x%x]!", pass.ringId);
            return TNQ_PackProcFesiSmoothMsgRingInfo(pass, out, ctx);
        // Four stages share one packer, which receives the pass and so can tell them apart by
        // pass.stage.
        case FESI_STAGE_ILM:
        case FESI_STAGE_NHLFE:
        case FESI_STAGE_XC_ATTR:
        case FESI_STAGE_BACKUP_LABEL:
            TNQ_INFO(ctx, "Smooth fes lsp data[ClassID=0x%x]!", table);
            return TNQ_PackProcFesiSmoothMsgLsp(pass, out, ctx);
        // The name id and direction logged here come from the pass's key, which shows where the
        // walk stands at this message.
        case FESI_STAGE_STATIC_LSP:
            TNQ_INFO(ctx, "Smooth fes Static lsp data[ClassID=0x%x],[s_uiBiSlspNameId=0x%x],[s_enBiSlspDirect=0x%x]",
                     table, pass.lspKey.slsp.LspNameId, Raw(pass.lspKey.slsp.direction));
            return TNQ_PackProcFesiSmoothMsgSLsp(pass, out, ctx);
        case FESI_STAGE_REVERSE_LSP:
            TNQ_INFO(ctx, "Smooth fes reverse lsp data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgReverseLsp(pass, out, ctx);
        case FESI_STAGE_SRTE_LSP:
            TNQ_INFO(ctx, "Smooth fes srte lsp data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgSrTeLsp(pass, out, ctx);
        case FESI_STAGE_SRTE_ILM:
            TNQ_INFO(ctx, "Smooth fes sr te ilm data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgSrTeIlm(pass, out, ctx);
        case FESI_STAGE_STICK_LABEL:
            TNQ_INFO(ctx, "Smooth fes sr te stick label data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgSrTeStickLabel(pass, out, ctx);
        case FESI_STAGE_SRH_SID_STACK:
            TNQ_INFO(ctx, "Smooth fes srh sid stack data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgSrhSidStack(pass, out, ctx);
        case FESI_STAGE_SRH_IID:
            TNQ_INFO(ctx, "Smooth fes srh iid data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgSrhIid(pass, out, ctx);
        case FESI_STAGE_ASSOCI_TNL_GRP:
            TNQ_INFO(ctx, "Smooth fes associate tnl data[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgAssociTnlGrp(pass, out, ctx);
        case FESI_STAGE_REMOTE_LABEL:
            TNQ_INFO(ctx, "Smooth fes remote label data,[ClassID=0x%x]", table);
            return TNQ_PackProcFesiSmoothMsgSrTeRemoteLabel(pass, out, ctx);
        // A stage known to neither function appends nothing, and the message then counts as one
        // without data.
        default: return TNQ_PackFesiMsgSmoothDataExt(pass, out, ctx);
    }
}

}  // namespace

Result TNQ_PackFesiMsgSmoothData(const TNQ_FESI_PACK_INFO_S& pack, FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The pass holds the agent's pid rather than a pointer, and looks it up for every message,
    // because the agent can disappear while the entry waits in the queue.
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(pass.fesPid, ctx);
    if (!fes) {
        TNQ_ERROR(ctx, "The fes comp info is null when smooth[ClassID=0x%x]", pass.usTableId);
        ++ctx.fes.passesWithoutAgent;
        // Clearing the flag marks the pass as over; the error code alone would only say that this
        // message could not be packed.
        pass.ongoing = false;
        return TNQ_ERR_CANNOT_PACK;
    }

    // A buffer too small for the header area gets nothing written and no stage is run. The code
    // below still runs and finds no data.
    if (pack.usBufLen >= fesi::kObjectsOffset) {
        // Zeros hold the place of the header, which is written over them at the end, once it is
        // known that the message will go out.
        out.AddZeros(fesi::kObjectsOffset);
        // Reset for each message, so that the channel is told only of the objects walked for this
        // one. Walked objects count even if they added no bytes.
        pass.walkedObjects = 0;
        RunStage(pass, out, ctx);
        QWIXT_CountWalkedObjects(fes->channel, pass.walkedObjects);
    }
    TNQ_INFO(ctx, "usFixLen is %u, MsgLen is %u", unsigned{fesi::kObjectsOffset}, static_cast<unsigned>(out.Length()));

    // Length includes the reserved header area, so the comparison must be strict. If the offset
    // were 24, a length of 24 would mean no objects, and 60 would mean 36 bytes of them.
    const bool hasData = out.Length() > fesi::kObjectsOffset;
    const Result result = TNQ_PackMsgProc(pass.stage, pass.ongoing, *fes, hasData, pass.usTableId, ctx);
    // Must follow the packing, since it works on the bytes written so far. On any other result the
    // area stays zero.
    if (result == TNQ_OK) TNQ_EncFesCommHeader(out.Written(), pack.uiSeqNum, pass.usTableId, ctx);
    // Tested apart from the result, because a pass can end whether or not this last call produced
    // a message.
    if (!pass.ongoing) TNQ_INFO(ctx, "BB/SMTH packed is complete![ClassID=%d]", pass.usTableId);
    return result;
}
