// The packers of BFDI, which the channel calls at send time. A session's object is looked up again by its key;
// one that has gone is not sent. Each packer asks for its room before it writes anything.
//
// A CRC add that replaces an old XC index and cannot be written any more deletes the old session, which would
// otherwise stay at the agent for ever; a buffer that is merely short has the add packed again later instead.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "store/tunnel.h"

using namespace bfdi;

namespace {

// Decides at send time whether a queued session or answer can be written, and hands it to its
// encoder. TNQ_PackBfdiMsgSession chooses a message packer by message type and then by TLV type;
// the Tlv packers write the same sessions without a header. Two failures must stay apart:
// TNQ_ERR_NO_ROOM for a short buffer, and TNQ_ERR_CANNOT_PACK for a request that cannot be written
// as things stand. The sizes below must equal what the encoders write, since the encoders do not
// check for room themselves.
constexpr size_t kHeader = sizeof(BFDI_MSG_HEADER_S);
constexpr size_t kTlv = sizeof(TlvHeader);
constexpr size_t kAddTeLspTlv = kTlv + sizeof(AddTeLsp);
constexpr size_t kAddTunnelTlv = kTlv + sizeof(AddTunnel);
constexpr size_t kAddP2mpTeTlv = kTlv + sizeof(AddP2mpTe);
constexpr size_t kAddCrcTlv = kTlv + sizeof(AddCrc);
constexpr size_t kSlowDeleteTlv = kTlv + sizeof(SlowDelete);
// Two TLV headers come before the key: the DELETE container's and the key TLV's own. The slow
// delete follows inside the same container.
constexpr size_t kDelTeLspTlv = kTlv + kTlv + sizeof(TeLspSessionKey) + kSlowDeleteTlv;
constexpr size_t kDelTunnelTlv = kTlv + kTlv + sizeof(TunnelSessionKey) + kSlowDeleteTlv;
constexpr size_t kDelP2mpTeTlv = kTlv + kTlv + sizeof(P2mpTeSessionKey) + kSlowDeleteTlv;
// CRC deletes have no container and no slow delete, so this is one TLV header and the key.
constexpr size_t kDelCrcTlv = kTlv + sizeof(CrcSessionKey);
// Pins the size of each whole message, so a change to a struct's size or padding stops the build
// instead of changing what is sent. A CRC add takes 84 bytes and its delete 76, so AddCrc holds 8
// bytes besides its key.
static_assert(kHeader + kAddTeLspTlv == 132 && kHeader + kDelTeLspTlv == 72 && kHeader + kAddTunnelTlv == 108 &&
              kHeader + kDelTunnelTlv == 84 && kHeader + kAddP2mpTeTlv == 104 && kHeader + kDelP2mpTeTlv == 80 &&
              kHeader + kAddCrcTlv == 84 && kHeader + kDelCrcTlv == 76);

// The entry keeps the XC index and not a pointer, so an LSP removed while the entry was waiting
// gives null here instead of a dangling reference.
TNQ_LSP_CB_S* LspOf(const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    return ctx.lsps.byXcIndex.Find(entry.uiXcIndex);
}

// The tunnel of a P2MP TE add, for the message and the TLV form alike. A tunnel that has gone is reported at `at`,
// the packer that asked.
const TNQ_TUNNEL_CB_S* AddedP2mpTeTunnel(const ReportPoint& at, const TNQ_PACK_MSG_PARA_S& pack,
                                         const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(entry.uiFtId, ctx);
    if (!tunnel) {
        TNQ_ReportPeerError(ctx, at, ErrorType::NotFound, Interface::Bfdi, pack.usMsgType,
                            "Tnq do not find tnq tunnel cb when send bfd add p2mp te session msg [uiFtid = 0x%x]",
                            entry.uiFtId);
    }
    return tunnel;
}

// The old session of a CRC add that cannot be written.
Result DeleteOldCrcSession(const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Drops the header or any part of a message that the failed add may have left, so nothing of
    // it remains in the writer.
    out.Rewind(0);
    // Index 0 means the add replaces no session, so there is nothing to delete and the add is just
    // refused.
    if (entry.uiOldXcIndex == 0) return TNQ_ERR_CANNOT_PACK;
    CrcSessionKey old{};
    old.TunnelNameIndex = entry.uiStId;
    old.FTID = entry.uiFtId;
    old.SendXCID = entry.uiOldXcIndex;
    old.ProtocolType = kProtocolTe;
    // The delete is a request of its own and does not use this writer. For an add of LSP 9 that
    // replaces 5, with 9 now gone, it asks for the session of 5 to be deleted. Its result is only
    // logged.
    const Result sent = TNQ_SendCrcBfdSessionMsg(old, kOperDelCrc, ctx);
    TNQ_ERROR(ctx, "Send delete crc bfd session [ret=%u, oldXc=0x%x] while the new LspCb isn't exist.",
              static_cast<unsigned>(sent), entry.uiOldXcIndex);
    // Refused even when the delete was sent, because the add itself was not written and must not
    // be taken as packed.
    return TNQ_ERR_CANNOT_PACK;
}

// A delete TLV holding the key and the slow delete, for all sessions but CRC ones. Like a delete message, it is
// written from the entry's key alone.
using TlvDeleteEncoder = void (*)(TlvWriter&, const TNQ_BFD_SESSION_ENTRY_S&, TNQ_LOCAL_S&);

// Shares the steps of the TE LSP, tunnel and P2MP TE deletes, which differ in their key encoder.
// The room is tested by the caller, before this call, so that the report carries the caller's own
// text and size.
Result PackTlvDelete(bool shortOfRoom, TlvDeleteEncoder encodeKey, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                     TNQ_LOCAL_S& ctx) {
    if (shortOfRoom) return TNQ_ERR_NO_ROOM;
    // The container stays open until the function returns, so that both the key and the slow
    // delete fall inside it.
    auto container = out.Open(TLV_BFDI_TYPE_DELETE);
    encodeKey(out, entry, ctx);
    TNQ_EncodeTlvNotifySlowDelete(out, ctx);
    return TNQ_OK;
}

// A delete message is written from the entry's key alone, so once the room is there it cannot fail. Each packer
// asks for the room itself, as each form reports a shortage in its own words.
using MsgDeleteEncoder = void (*)(TlvWriter&, const TNQ_PACK_MSG_PARA_S&, const TNQ_BFD_SESSION_ENTRY_S&, TNQ_LOCAL_S&);

// The encoder passed in writes the header, the body and the length, so this adds only the check of
// the room. All four kinds of session use it, CRC included, because the container is left to the
// encoder.
Result PackMsgDelete(bool shortOfRoom, MsgDeleteEncoder encode, const TNQ_PACK_MSG_PARA_S& pack,
                     const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (shortOfRoom) return TNQ_ERR_NO_ROOM;
    encode(out, pack, entry, ctx);
    return TNQ_OK;
}

}  // namespace

// ---- Whole messages ----

Result TNQ_PackBfdiMsgAddSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    // The room asked for is that of a whole message, 132 bytes with the header. The check comes
    // before the LSP lookup, so a short buffer is reported as such even if the LSP has also gone.
    if (TNQ_BFDI_SHORT_OF_TLV(
            ctx, out, kHeader + kAddTeLspTlv, pack.usMsgType, pack.usTlvType,
            "The buffer is not enough to pack bfdi add session msg[usMsgLen = 0x%x], [usBufferLen = 0x%x], "
            "[usTlvType = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_LSP_CB_S* lsp = LspOf(entry, ctx);
    if (!lsp) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tnq cb when send bfd add session msg[uiLspIndex = 0x%x]", entry.uiXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    // The encoder's result is passed on, as it can still refuse the add: when the LSP has no
    // tunnel any more, or when its slot is no longer the one in the entry.
    return TNQ_EncodeMsgBfdiAddDetect(out, pack, *lsp, entry, ctx);
}

Result TNQ_PackBfdiMsgAddTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF_TLV(ctx, out, kHeader + kAddTunnelTlv, pack.usMsgType, pack.usTlvType,
                              "The buffer is not enough to pack bfdi add tunnel one arm session msg[usMsgLen = 0x%x], "
                              "[BufferLen = 0x%x],[usTlvType = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // Found by FTID, the same value that the encoder then writes into the key. The detection
    // parameters are read from the tunnel as it is now, so a change made after queuing goes out
    // with this add.
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(entry.uiFtId, ctx);
    if (!tunnel) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tnq tunnel cb when send bfd add tunnel one arm session msg [uiFtid = 0x%x]",
                       entry.uiFtId);
        return TNQ_ERR_CANNOT_PACK;
    }
    // Having found the tunnel, nothing more can fail, so the encoder gives no result to check.
    TNQ_EncodeMsgBfdiAddTunnelDetect(out, pack, *tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiMsgAddP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF_TLV(ctx, out, kHeader + kAddP2mpTeTlv, pack.usMsgType, pack.usTlvType,
                              "The buffer is not enough to pack bfdi add p2mp te session msg[usMsgLen = 0x%x], "
                              "[usBufferLen = 0x%x], [usTlvType = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // TNQ_HERE is taken here and not in the helper, so that the report names this packer and can
    // be told from the TLV form's.
    const TNQ_TUNNEL_CB_S* tunnel = AddedP2mpTeTunnel(TNQ_HERE, pack, entry, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeMsgBfdiAddP2mpTeDetect(out, pack, *tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiMsgAddCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(
            ctx, out, kHeader + kAddCrcTlv, pack.usMsgType,
            "The buffer is not enough to pack bfdi add session msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        // Returns without touching the old session: a longer buffer may still carry the add, and a
        // delete now would take away a session that the add is going to replace.
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_LSP_CB_S* lsp = LspOf(entry, ctx);
    if (!lsp) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tnq cb when send bfd add session msg [uiLspIndex = 0x%x]", entry.uiXcIndex);
        return DeleteOldCrcSession(entry, out, ctx);
    }
    // The encoder refuses when the local LSR ID is 0, no CRC rate can be had, an ingress LSP has
    // no tunnel, or its slot no longer has CRC on. In each case the new session will not come from
    // this add, so the old one is removed.
    if (TNQ_EncodeMsgBfdiAddCrc(out, pack, entry.uiOldXcIndex, *lsp, ctx) != TNQ_OK) {
        return DeleteOldCrcSession(entry, out, ctx);
    }
    return TNQ_OK;
}

// Needs no lookup, so a delete still goes out after the LSP has been removed. As a whole message
// it takes 76 bytes.
Result TNQ_PackBfdiMsgDelCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom =
        TNQ_BFDI_SHORT_OF(ctx, out, kHeader + kDelCrcTlv, pack.usMsgType,
                          "The buffer is not enough to pack bfdi del session msg[usMsgLen = 0x%x], "
                          "[usBufferLen = 0x%x]");
    return PackMsgDelete(shortOfRoom, TNQ_EncodeMsgBfdiDelCrc, pack, entry, out, ctx);
}

// Takes 80 bytes: the header, the container, the P2MP TE key and the slow delete. The encoder
// passed must be the message one, as it also writes the header.
Result TNQ_PackBfdiMsgDelP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom =
        TNQ_BFDI_SHORT_OF(ctx, out, kHeader + kDelP2mpTeTlv, pack.usMsgType,
                          "The buffer is not enough to pack bfdi del p2mp te session msg[usMsgLen = 0x%x], "
                          "[usBufferLen = 0x%x]");
    return PackMsgDelete(shortOfRoom, TNQ_EncodeMsgBfdiDelP2mpTeDetect, pack, entry, out, ctx);
}

// Takes 84 bytes, the largest of the four delete messages. The tunnel is not looked up, as the
// entry already holds its StId, FTID and egress address.
Result TNQ_PackBfdiMsgDelTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom =
        TNQ_BFDI_SHORT_OF(ctx, out, kHeader + kDelTunnelTlv, pack.usMsgType,
                          "The buffer is not enough to pack bfdi del tunnel one arm session msg[usMsgLen = "
                          "0x%x], [BufferLen = 0x%x]");
    return PackMsgDelete(shortOfRoom, TNQ_EncodeMsgBfdiDelTunnelDetect, pack, entry, out, ctx);
}

// Takes 72 bytes. Unlike the add, it does not compare slots: the slot in the entry is sent as it
// was queued.
Result TNQ_PackBfdiMsgDelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom =
        TNQ_BFDI_SHORT_OF(ctx, out, kHeader + kDelTeLspTlv, pack.usMsgType,
                          "The buffer is not enough to pack bfdi del session msg[usMsgLen = 0x%x], "
                          "[usBufferLen = 0x%x]");
    return PackMsgDelete(shortOfRoom, TNQ_EncodeMsgBfdiDelDetect, pack, entry, out, ctx);
}

// Serves batch updates too; the encoders put the number in the sequence field for those. TE LSP is
// the default case, so a new kind of add needs its own case here or it would be packed as a TE
// LSP.
Result TNQ_PackBfdiMsgSessionWhenTypeIsAddOrBtchUpd(const TNQ_PACK_MSG_PARA_S& pack,
                                                    const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                                    TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_BFDI_TYPE_ADD_CRC: return TNQ_PackBfdiMsgAddCrcSession(pack, entry, out, ctx);
        case TLV_BFDI_TYPE_ADD_P2MP_TE: return TNQ_PackBfdiMsgAddP2mpTeSession(pack, entry, out, ctx);
        case TLV_BFDI_TYPE_ADD_TUNNEL: return TNQ_PackBfdiMsgAddTunnelSession(pack, entry, out, ctx);
        default: return TNQ_PackBfdiMsgAddSession(pack, entry, out, ctx);
    }
}

// Chooses by the type of the key TLV, not by that of the DELETE container around it. As with adds,
// a type without a case is taken as a TE LSP.
Result TNQ_PackBfdiMsgSessionWhenTypeIsDel(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                           TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_BFDI_TYPE_CRC_KEY: return TNQ_PackBfdiMsgDelCrcSession(pack, entry, out, ctx);
        case TLV_BFDI_TYPE_P2MP_TE_KEY: return TNQ_PackBfdiMsgDelP2mpTeSession(pack, entry, out, ctx);
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TNQ_PackBfdiMsgDelTunnelSession(pack, entry, out, ctx);
        default: return TNQ_PackBfdiMsgDelSession(pack, entry, out, ctx);
    }
}

// ---- TLVs appended to a message ----

Result TNQ_PackBfdiTlvAddSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    // Asks for the TLV alone, since the message it is appended to already has its header. That is
    // the only difference in size from the message form.
    if (TNQ_BFDI_SHORT_OF_TLV(ctx, out, kAddTeLspTlv, pack.usMsgType, pack.usTlvType,
                              "The buffer is not enough to pack bfdi add session tlv[usTlvLen = 0x%x], [usBufferLen = "
                              "0x%x][usTlvType = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_LSP_CB_S* lsp = LspOf(entry, ctx);
    if (!lsp) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find lsp cb when send bfd add session tlv[uiLspIndex = 0x%x]", entry.uiXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    // The encoder looks the tunnel up again and would refuse by itself. Finding it here first
    // gives a missing tunnel its own report, and gives the log record the tunnel, for which the
    // message form passes null.
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindBfdTnnlCbOfLsp(*lsp, ctx);
    if (!tunnel) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tunnel cb when send bfd add session tlv");
        return TNQ_ERR_CANNOT_PACK;
    }
    // Created before the encoder runs, because the encoder fills in the log once the TLV is
    // written. A null record is skipped and does not stop the add.
    if (TNQ_LOG_BFD_INFO_S* record = TNQ_Log_CreateLspBfdInfo(*lsp, tunnel, ctx)) record->msgType = pack.usMsgType;
    int8_t primaryFlag = kNeitherSlot;
    if (Result result = TNQ_EncodeTlvBfdiAddDetect(out, *lsp, primaryFlag, ctx); result != TNQ_OK) return result;
    // Builds the event by hand with 0 for the ingress address and tunnel ID, where the message
    // form takes both from the entry through TNQ_BfdSessionEventOf.
    TNQ_BfdiMsgOperRecordBlackbox(
        {entry.uiXcIndex, entry.uiStId, entry.uiFtId, 0, 0, entry.usLspType, static_cast<uint8_t>(entry.ucPrimaryFlag)},
        BfdiMsgOper::AddEncoded, ctx);
    // The same test as in the message form. If the entry was queued for the secondary (1) and the
    // LSP is now the primary (0), the TLV is already in the writer, but the result tells the
    // caller not to use it.
    if (primaryFlag != entry.ucPrimaryFlag) {
        TNQ_ERROR(ctx, "The TLV PrimaryFlag is %u, UserData PrimaryFlag is %u, is different.",
                  static_cast<uint8_t>(primaryFlag), static_cast<uint8_t>(entry.ucPrimaryFlag));
        return TNQ_ERR_CANNOT_PACK;
    }
    return TNQ_OK;
}

Result TNQ_PackBfdiTlvAddCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // As in the message form, a short buffer leaves the old session alone, and every later failure
    // goes through DeleteOldCrcSession.
    if (TNQ_BFDI_SHORT_OF(ctx, out, kAddCrcTlv, pack.usMsgType,
                          "The buffer is not enough to pack bfdi add crc session tlv[usTlvLen = 0x%x], "
                          "[usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    const TNQ_LSP_CB_S* lsp = LspOf(entry, ctx);
    if (!lsp) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tnq cb when send bfd add session tlv[uiLspIndex = 0x%x]", entry.uiXcIndex);
        return DeleteOldCrcSession(entry, out, ctx);
    }
    // Only an ingress LSP needs a tunnel, so an LSP that does not start here passes with none. The
    // encoder makes the same check; making it here first lets a missing tunnel be reported
    // separately.
    if (lsp->LsrRole == NodeRole::Ingress && !TNQ_FindBfdTnnlCbOfLsp(*lsp, ctx)) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tunnel cb when send bfd add session tlv");
        return DeleteOldCrcSession(entry, out, ctx);
    }
    // What can still fail is the local LSR ID, the CRC rate and the slot's CRC mode. The encoder
    // reports some of these itself, so no further error is raised here.
    if (TNQ_EncodeTlvBfdiAddCrc(out, entry.uiOldXcIndex, *lsp, ctx) != TNQ_OK) {
        return DeleteOldCrcSession(entry, out, ctx);
    }
    return TNQ_OK;
}

Result TNQ_PackBfdiTlvAddP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF_TLV(ctx, out, kAddP2mpTeTlv, pack.usMsgType, pack.usTlvType,
                              "The buffer is not enough to pack bfdi add p2mp te session msg[usTlvLen = 0x%x], "
                              "[usBufferLen = 0x%x], [usTlvType = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // The same lookup as for the message form, with this packer as the point of report.
    const TNQ_TUNNEL_CB_S* tunnel = AddedP2mpTeTunnel(TNQ_HERE, pack, entry, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeTlvBfdiAddP2mpTeDetect(out, *tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiTlvAddTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF_TLV(ctx, out, kAddTunnelTlv, pack.usMsgType, pack.usTlvType,
                              "The buffer is not enough to pack bfdi add tunnel one arm session msg[usTlvLen = "
                              "0x%x], [BufferLen = 0x%x],[usTlvType = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(entry.uiFtId, ctx);
    if (!tunnel) {
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, pack.usMsgType,
                       "Tnq do not find tnq tunnel cb when send bfd add tunnel session msg [uiFtid = 0x%x]",
                       entry.uiFtId);
        return TNQ_ERR_CANNOT_PACK;
    }
    // The record goes into the tunnel's own list, which the TLV encoder then tests. In the message
    // form the encoder creates it, so it must not be created in both places for one add.
    if (TNQ_LOG_BFD_INFO_S* record = TNQ_Log_CreateBfdInfo(tunnel->TnlBfdLogList, ctx)) {
        record->msgType = pack.usMsgType;
    }
    TNQ_EncodeTlvBfdiAddTunnelDetect(out, *tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiTlvDelCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(
            ctx, out, kDelCrcTlv, pack.usMsgType,
            "The buffer is not enough to pack bfdi del session tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // The CRC delete does not go through PackTlvDelete, which would wrap the key in a DELETE
    // container and add a slow delete.
    TNQ_EncodeTlvBfdiDelCrc(out, entry, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiTlvDelP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom = TNQ_BFDI_SHORT_OF(
        ctx, out, kDelP2mpTeTlv, pack.usMsgType,
        "The buffer is not enough to pack bfdi del p2mp te session msg[usTlvLen = 0x%x], [usBufferLen = 0x%x]");
    // The TLV encoder is passed here and not the message one, as it writes the key alone and
    // leaves the container and slow delete to PackTlvDelete.
    return PackTlvDelete(shortOfRoom, TNQ_EncodeTlvBfdiDelP2mpTeDetect, entry, out, ctx);
}

Result TNQ_PackBfdiTlvDelTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom = TNQ_BFDI_SHORT_OF(
        ctx, out, kDelTunnelTlv, pack.usMsgType,
        "The buffer is not enough to pack bfdi del tunnel one arm session msg[usTlvLen = 0x%x], [BufferLen = 0x%x]");
    // The size counts the container, the key and the slow delete, the three parts that
    // PackTlvDelete and this encoder write between them. A part added there must be added to
    // kDelTunnelTlv too.
    return PackTlvDelete(shortOfRoom, TNQ_EncodeTlvBfdiDelTunnelDetect, entry, out, ctx);
}

Result TNQ_PackBfdiTlvDelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const bool shortOfRoom = TNQ_BFDI_SHORT_OF(
        ctx, out, kDelTeLspTlv, pack.usMsgType,
        "The buffer is not enough to pack bfdi del session tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]");
    // The key carries the slot from the entry, so this works even if the LSP has since moved to
    // the other slot or has been removed.
    return PackTlvDelete(shortOfRoom, TNQ_EncodeTlvBfdiDelDetect, entry, out, ctx);
}

// Splits by message type first, because adds and deletes use different TLV types for the same
// session. A batch update is packed like an add; any other type is reported and refused before
// anything is written.
Result TNQ_PackBfdiMsgSession(const TNQ_PACK_MSG_PARA_S& pack, TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    switch (pack.usMsgType) {
        case MSG_BFDI_TYPE_DELETE: return TNQ_PackBfdiMsgSessionWhenTypeIsDel(pack, entry, out, ctx);
        case MSG_BFDI_TYPE_ADD:
        case MSG_BFDI_TYPE_BATCH_UPDATE: return TNQ_PackBfdiMsgSessionWhenTypeIsAddOrBtchUpd(pack, entry, out, ctx);
        default:
            TNQ_BFDI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "TNQ unknow [usTlvType = 0x%x]", pack.usMsgType);
            return TNQ_ERR_CANNOT_PACK;
    }
}

// ---- Answers and the heads of a batch ----

Result TNQ_PackBfdiMsgCollectAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The header, one TLV for each capability and the empty end TLV. The assertion holds the total
    // at 72, so adding a capability stops the build until this number is changed as well.
    constexpr size_t kLength = kHeader + std::size(kCapabilities) * (kTlv + sizeof(Capability)) + kTlv;
    static_assert(kLength == 72);
    if (TNQ_BFDI_SHORT_OF(ctx, out, kLength, pack.usMsgType,
                          "The buffer is not enough to pack bfdi collect msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgBfdiCollectAck(out, ctx);
    return TNQ_OK;
}

// The room for an answer with a single be32 as its value, shared by the smooth, full and sequence
// answers. One that gains a second value needs a size of its own.
constexpr size_t kControlAnswer = kHeader + kTlv + sizeof(be32);

Result TNQ_PackBfdiMsgSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(ctx, out, kControlAnswer, pack.usMsgType,
                          "The buffer is not enough to pack bfdi smooth req ack msg[usMsgLen = 0x%x], [usBufferLen = "
                          "0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgBfdiSmoothReqAck(pack, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiMsgNotifyFullAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(
            ctx, out, kControlAnswer, pack.usMsgType,
            "The buffer is not enough to pack bfdi full ack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // Its value is read from the peer's state during this call, so an answer packed again after a
    // shortage may carry a different flag from the one it would have had the first time.
    TNQ_EncodeMsgBfdiNotifyFullAck(out, pack, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiMsgNotifySeqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(ctx, out, kControlAnswer, pack.usMsgType,
                          "The buffer is not enough to pack bfdi seq ack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncocdeMsgBfdiNotifySeqAck(out, pack, ctx);
    return TNQ_OK;
}

Result TNQ_PackBfdiMsgVerifyCancelAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The TLV of this answer has no value, so kControlAnswer would ask for more than is written
    // and could refuse a buffer that is just long enough.
    if (TNQ_BFDI_SHORT_OF(ctx, out, kHeader + kTlv, pack.usMsgType,
                          "The buffer is not enough to pack bfdi seq ack msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncocdeMsgBfdiVerifyCancelAck(out, pack, ctx);
    return TNQ_OK;
}

// Copies the bytes stored behind the entry as they are. No header is built and no number is set,
// so the stored length must cover the whole message, header included, and must not exceed what was
// stored with the entry.
Result TNQ_PackBfdiMsgBody(const TNQ_PACK_MSG_PARA_S& pack, BfdiBodyEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(ctx, out, entry.length, pack.usMsgType,
                          "The buffer is not enough to pack bfd msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    out.AddBytes(TNQ_EntryTail(entry, entry.length));
    return TNQ_OK;
}

Result TNQ_PackBfdiMsgSmooth(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_BFDI_SHORT_OF(ctx, out, kHeader, pack.usMsgType,
                          "The buffer is not enough to pack bfdi smooth begin/end msg[usMsgLen = 0x%x], [usBufferLen "
                          "= 0x%x]")) {
        return TNQ_ERR_NO_ROOM;
    }
    // Set to 1 before the call and again if it fails, so that a failed call cannot leave some
    // other value in it. The number is read from the batch space, as that is where the batch
    // updates between begin and end take theirs.
    uint32_t number = 1;
    if (QWIXT_GetCurrSN(channel, kBatchSpace, number) != QWIXT_OK) number = 1;
    // The begin and end of a batch are headers alone. The length set by TNQ_EncodeBfdiHeader is
    // already final, so nothing has to close the message.
    TNQ_EncodeBfdiHeader(out, static_cast<uint8_t>(pack.usMsgType), 0, number);
    // Keeps the number that was sent, in one field for the begin and another for the end. Any type
    // other than BATCH_UPDATE_BEGIN is stored as the end, so this packer must not be used for
    // other messages.
    GfdPeer& bfd = ctx.peers.gfd;
    (pack.usMsgType == MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN ? bfd.smoothBeginNumber : bfd.smoothEndNumber) = number;
    return TNQ_OK;
}
