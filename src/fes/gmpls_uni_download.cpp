// The GMPLS UNI entries of the forwarding engines: queued when a GMPLS tunnel's binding changes or the tunnel
// goes, and packed from the tunnel as it is when the channel sends. The entry holds only the UNI interface.
//
// These entries keep table id 0, so the channel joins them only with one another. A resynchronisation and
// a re-sent update count as updates, and a re-sent delete as a delete.
#include "fes/feature_download.h"
#include "fes/feature_encode.h"
#include "fes/pack_steps.h"
#include "fes/queue.h"
#include "store/tunnel.h"

namespace {

// A delete sent again after a resynchronisation.
constexpr uint16_t kOperResentDelete = 0x0600;

// Held by the queued entry alone; the encoders of whole messages write FESI_TABLE_P2P into the
// header.
constexpr uint16_t kNoTable = 0;

// The update carries the full layout, the delete just the interface index that keys the entry.
constexpr size_t kUpdateTlvSize = fesi::kObjectTlvSize<fesi::GmplsUni>;
constexpr size_t kDeleteTlvSize = fesi::kObjectTlvSize<be32>;
constexpr size_t kUpdateMsgSize = fesi::kObjectsOffset + kUpdateTlvSize;
constexpr size_t kDeleteMsgSize = fesi::kObjectsOffset + kDeleteTlvSize;
// Both messages begin their objects at the same offset, so the difference, 52 - 40 = 12 bytes, is
// what an update holds beyond the interface index. A change of layout stops the build here instead
// of making the room checks below wrong.
static_assert(kUpdateMsgSize == 52 && kDeleteMsgSize == 40 && kUpdateTlvSize == fesi::kGmplsUniTlvSize);

// Selects the wording of the log when no tunnel is found; the lookup is the same for both.
enum class Form : uint8_t { Message, Tlv };

// The tunnel is found by its bound interface at packing time, so an update queued earlier carries
// the present state. If the binding has gone since, the result is null and the update is not
// packed.
const TNQ_TUNNEL_CB_S* BoundTunnel(const FesiGmplsUniEntry& entry, Form form, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByBindIf(entry.uniIfIndex, ctx);
    if (tunnel) return tunnel;
    if (form == Form::Message) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the tunnel cb by [uiIfIndex = 0x%x]", entry.uniIfIndex);
    } else {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the tunnel cb by [ifindex = 0x%x]", entry.uniIfIndex);
    }
    return nullptr;
}

// The tunnel is looked for before the room is checked, so an entry without one gives
// TNQ_ERR_CANNOT_PACK even when the buffer is full. TNQ_ERR_NO_ROOM is returned before anything is
// written to the output.
Result TNQ_PackFesiMsgUpdGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = BoundTunnel(entry, Form::Message, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(pack, kUpdateMsgSize,
                       "The buffer is not enough to pack update gmpls uni msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdGmplsUni(pack, *tunnel, out, ctx);
    return TNQ_OK;
}

// Needs no tunnel: the queued interface index is the whole key, so a delete can be packed after
// the tunnel has gone.
Result TNQ_PackFesiMsgDelGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kDeleteMsgSize,
                       "The buffer is not enough to pack delete gmpls uni msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelGmplsUni(pack, entry.uniIfIndex, out, ctx);
    return TNQ_OK;
}

// Packs the object without a message header, so the room asked for is that of the TLV alone, 12
// bytes more than for a delete.
Result TNQ_PackFesiTlvUpdGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = BoundTunnel(entry, Form::Tlv, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(pack, kUpdateTlvSize,
                       "The buffer is not enough to pack update gmpls uni msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiUpdGmplsUni(*tunnel, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kDeleteTlvSize,
                       "The buffer is not enough to pack delete gmpls uni tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelGmplsUni(entry.uniIfIndex, pack.usOper, out, ctx);
    return TNQ_OK;
}

// These tests only choose the packer. The operation itself goes on to the encoder unchanged, so a
// smoothing update is still marked as one in the object.
bool IsUpdate(uint16_t oper) { return oper == FESI_OPER_UPDATE || oper == FESI_OPER_SMOOTH; }
bool IsDelete(uint16_t oper) { return oper == FESI_OPER_DELETE || oper == kOperResentDelete; }

// The two packers are template arguments, so the message and TLV forms share one choice of
// operation. An operation that is neither kind writes nothing and gives TNQ_ERR_CANNOT_PACK.
template <auto Update, auto Delete>
Result Dispatch(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (IsUpdate(pack.usOper)) return Update(pack, entry, out, ctx);
    if (IsDelete(pack.usOper)) return Delete(pack, entry, out, ctx);
    return TNQ_ERR_CANNOT_PACK;
}

}  // namespace

// Queues the interface index without reading the tunnel. The operation expected here is the
// combined value that MakeOper builds from object and operation.
void TNQ_SendFesGmplsUniMsg(Channel channel, uint32_t uniIfIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiGmplsUniEntry>(channel, kNoTable, ctx);
    // Without an entry the request is dropped, and the caller is not told.
    if (!entry) return;
    entry->uniIfIndex = uniIfIndex;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
}

// An engine that misses the entry now has it from its resynchronisation, in the tunnel stage.
void TNQ_DownloadToAllFesForGmplsUni(uint32_t uniIfIndex, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Download gmpls uni to fes.");
    // Each engine gets an entry of its own, allocated on its channel, so the engines can send at
    // their own pace.
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesTakesP2pObjects(fes, ctx)) continue;
        // The branches differ only in what they log; the entry is queued below for other
        // operations as well.
        if (operation == FESI_OPER_DELETE) {
            TNQ_DEBUG(ctx, DebugLevel::Lsp, "Delete the gmpls uni to mmgr, [ifindex = 0x%x]", uniIfIndex);
        } else if (operation == FESI_OPER_UPDATE) {
            TNQ_DEBUG(ctx, DebugLevel::Lsp, "Update the gmpls uni to mmgr, [ifindex = 0x%x]", uniIfIndex);
        }
        TNQ_SendFesGmplsUniMsg(fes.channel, uniIfIndex, MakeOper(FESI_OBJ_GMPLS_UNI, operation), ctx);
    }
}

// For an entry that begins a message; the one below is for an entry that is added as a bare TLV.
Result TNQ_PackFesiMsgGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    return Dispatch<TNQ_PackFesiMsgUpdGmplsUni, TNQ_PackFesiMsgDelGmplsUni>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const FesiGmplsUniEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    return Dispatch<TNQ_PackFesiTlvUpdGmplsUni, TNQ_PackFesiTlvDelGmplsUni>(pack, entry, out, ctx);
}
