// The packers of SRv6 SID stacks and SID IIDs. The message halves of an update send nothing for an object that
// has gone; a delete is built from its entry alone. A short buffer for joined TLVs is only logged.
#include "fes/feature_download.h"
#include "fes/pack_steps.h"
#include "store/lsp_lookup.h"
#include "store/srh.h"

namespace {

// Packs the queued SID stacks and IIDs, either as messages of their own or as TLVs joined to
// others. The four public functions at the end hand an update half and a delete half to a shared
// template, which picks between them. Each half checks the room first and then calls the encoder,
// which does no check itself. The sizes are fixed at compile time from the wire structures. The
// halves differ on a missing object: a message update still returns TNQ_OK, while a TLV update
// mostly reports TNQ_ERR_CANNOT_PACK.
constexpr size_t kIidMsgSize = fesi::kObjectMsgSize<fesi::SrhIid>;
constexpr size_t kIidTlvSize = fesi::kObjectTlvSize<fesi::SrhIid>;
constexpr size_t kIidDelMsgSize = fesi::kObjectMsgSize<fesi::SrhIidKey>;
constexpr size_t kIidDelTlvSize = fesi::kObjectTlvSize<fesi::SrhIidKey>;
constexpr size_t kSidStackMsgSize = fesi::kObjectMsgSize<fesi::SrhSidStack>;
constexpr size_t kSidStackDelMsgSize = fesi::kObjectMsgSize<fesi::NhlfeKey>;
constexpr size_t kSidStackDelTlvSize = fesi::kObjectTlvSize<fesi::NhlfeKey>;

// ---- IIDs ----

Result TNQ_PackFesiMsgUpdSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // Comes before the lookup, so a short buffer gives TNQ_ERR_NO_ROOM even for a SID that is
    // already gone.
    if (!TNQ_FESI_FITS(pack, kIidMsgSize,
                       "The buffer is not enough to pack update srh iid msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    // The encoder returns nothing, so TNQ_OK covers both a message written and a SID that was no
    // longer there. The caller cannot tell the two apart from the result.
    TNQ_EncodeMsgFesiUpdSrhIid(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // A delete carries only SrhIidKey and is measured by that, not by the update's structure.
    if (!TNQ_FESI_FITS(pack, kIidDelMsgSize,
                       "The buffer is not enough to pack delete srh iid msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelSrhIid(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS_LOGGED(
            pack, kIidTlvSize,
            "The buffer is not enough to pack update srh iid tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    // The lookup is done here because the L1 encoder wants the object itself; the message half
    // leaves it to its encoder.
    const TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(entry.sid, ctx);
    if (!info) {
        const auto words = TNQ_SidWords(entry.sid);
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Can not find the srh sid info, [sid = 0x%08x %08x %08x %08x]",
                       words[0], words[1], words[2], words[3]);
        // Unlike in the message half, a missing SID is an error here: it is kept as a last error,
        // and the caller learns that no TLV was added.
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_EncodeTlvFesiUpdSrhIidL1(*info, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // Needs only the room of the TLV with its key, since the message around it is not written
    // here.
    if (!TNQ_FESI_FITS_LOGGED(
            pack, kIidDelTlvSize,
            "The buffer is not enough to pack delete srh iid tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelSrhIidL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- SID stacks ----

Result TNQ_PackFesiMsgUpdSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    // The size is that of the whole fixed structure, whatever the stack's depth: a stack of one
    // SID asks for as much room as a full one.
    if (!TNQ_FESI_FITS(
            pack, kSidStackMsgSize,
            "The buffer is not enough to pack update srh sid stack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    // As with IIDs, a stack that is no longer found writes nothing and still ends in TNQ_OK.
    TNQ_EncodeMsgFesiUpdSrhSidStack(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    // Measured by NhlfeKey, because the delete of a SID stack is sent in the form of an NHLFE key.
    if (!TNQ_FESI_FITS(pack, kSidStackDelMsgSize,
                       "The buffer is not enough to pack delete srh lsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelSrhSidStack(pack, entry, out, ctx);
    return TNQ_OK;
}

// Asks for the room of a whole message, more than the TLV takes.
Result TNQ_PackFesiTlvUpdSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS_LOGGED(
            pack, kSidStackMsgSize,
            "The buffer is not enough to pack update srh sid stack tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    // A stack that no LSP owns is passed over as a success with nothing written, so it does not
    // count as a failure to pack.
    if (!(entry.ucFlag & TNQ_STACK_OF_LSP)) return TNQ_OK;
    // Takes the steps of TNQ_FindFesiSidStack one by one, because that function returns null for
    // three cases which have to give different results here.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(entry.uiLspXcIndex, ctx);
    if (!lsp) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the srh lsp cb, [uiLspXcIndex = 0x%x]",
                       entry.uiLspXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    // The LSP exists but holds no stack any more. The caller is told that nothing was packed, but
    // no last error is kept, unlike for a missing LSP.
    if (!lsp->Ipv6SIDLsp) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeTlvFesiUpdSrhSidStackL1(*lsp->Ipv6SIDLsp, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS_LOGGED(
            pack, kSidStackDelTlvSize,
            "The buffer is not enough to pack delete srh sid stack tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]", ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    // Works from the entry's indexes, so the LSP may already have been deleted.
    TNQ_EncodeTlvFesiDelSrhSidStackL1(entry, out, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_PackFesiMsgSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    // The pack information goes through TNQ_FesiCreateAsUpdate first, so both the choice of half
    // and the operation code that the encoder writes come from its result.
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdSrhIid, TNQ_PackFesiMsgDelSrhIid>(TNQ_FesiCreateAsUpdate(pack),
                                                                                     entry, out, ctx);
}

Result TNQ_PackFesiTlvSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    // Here the pack information is passed on as it came, so the operation code reaches the TLV
    // without that step.
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdSrhIid, TNQ_PackFesiTlvDelSrhIid>(pack, entry, out, ctx);
}

Result TNQ_PackFesiMsgSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    // The update half must stay the first template argument and the delete half the second, in the
    // same order as for IIDs.
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdSrhSidStack, TNQ_PackFesiMsgDelSrhSidStack>(
        TNQ_FesiCreateAsUpdate(pack), entry, out, ctx);
}

Result TNQ_PackFesiTlvSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    // Same split as for IIDs: the TLV form does not go through TNQ_FesiCreateAsUpdate.
    return TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdSrhSidStack, TNQ_PackFesiTlvDelSrhSidStack>(pack, entry, out, ctx);
}
