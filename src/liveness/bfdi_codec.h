// Between BFDI's messages and the entries and records on TNQ's side of them.
#pragma once

#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "liveness/bfdi_entry.h"
#include "tnq/context.h"

#define TNQ_BFDI_ERROR(ctx, type, msgType, ...) TNQ_PEER_ERROR(ctx, type, Interface::Bfdi, msgType, __VA_ARGS__)

// True, once reported, when `out` has less room than `needed`. The format prints the two.
#define TNQ_BFDI_SHORT_OF(ctx, out, needed, msgType, format)                                                           \
    ((out).Room() < (needed) ? (TNQ_BFDI_ERROR(ctx, ErrorType::Encode, msgType, format, static_cast<unsigned>(needed), \
                                               static_cast<unsigned>((out).Room())),                                   \
                                true)                                                                                  \
                             : false)

// The same for the formats that also print the TLV type.
#define TNQ_BFDI_SHORT_OF_TLV(ctx, out, needed, msgType, tlvType, format)                                              \
    ((out).Room() < (needed) ? (TNQ_BFDI_ERROR(ctx, ErrorType::Encode, msgType, format, static_cast<unsigned>(needed), \
                                               static_cast<unsigned>((out).Room()), static_cast<unsigned>(tlvType)),   \
                                true)                                                                                  \
                             : false)

// The batch-update entry: one entry drives the whole batch, packed again and again from its cursors.
struct TNQ_BFD_SMOOTH_ENTRY_S : BfdiEntry {
    TNQ_TUNNEL_KEY_S stTunnelCursor;  // all zero once the tunnel pass has ended
    TNQ_LSP_KEY_S stLspCursor;        // likewise for the transit CRC pass
    uint8_t ucPhase;                  // BfdBatchPhase
    bool ucOnGoing;                   // set by a pack that leaves more, cleared by the resend callback
};

enum BfdBatchPhase : uint8_t { TNQ_BFD_BATCH_DONE = 0, TNQ_BFD_BATCH_TUNNELS = 3, TNQ_BFD_BATCH_TRANSIT_CRC = 4 };

// What a key TLV of the agent's answers names, at the TLV's own positions. The caller zeroes it.
struct TNQ_BFD_ANSWER_S {
    uint16_t keyKind;  // the key TLV's type; the CRC answer's decoder leaves it 0
    uint16_t tlvType;
    uint16_t tlvLength;
    union {
        bfdi::CrcSessionKey crc;  // the longest, so that zeroing the record zeroes them all
        bfdi::TeLspSessionKey teLsp;
        bfdi::TunnelSessionKey tunnel;
        bfdi::P2mpTeSessionKey p2mpTe;
    };
};

// A session entry as the black box notes it (bfdi_encode.cpp).
BfdSessionEvent TNQ_BfdSessionEventOf(const TNQ_BFD_SESSION_ENTRY_S& entry);

// The session that an answer's key names, for the BFD log (bfdi_decode.cpp).
BfdLogSession TNQ_BfdLogSessionOf(const bfdi::TeLspSessionKey& key);
BfdLogSession TNQ_BfdLogSessionOf(const bfdi::TunnelSessionKey& key);

// ---- Encoders (bfdi_encode.cpp). Their packers ask for the room first. ----

// The message encoders answer TNQ_OK, or TNQ_ERR_CANNOT_PACK where a Part of the message cannot be written.
Result TNQ_EncodeMsgBfdiAddDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_LSP_CB_S& lsp,
                                  const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiDelDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiAddTunnelDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_TUNNEL_CB_S& tunnel,
                                      TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiDelTunnelDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiAddP2mpTeDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_TUNNEL_CB_S& tunnel,
                                      TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiDelP2mpTeDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeMsgBfdiAddCrc(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, uint32_t oldXcIndex,
                               const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiDelCrc(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                             TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiCollectAck(TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgBfdiNotifyFullAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx);
void TNQ_EncocdeMsgBfdiNotifySeqAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx);
void TNQ_EncocdeMsgBfdiVerifyCancelAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx);
// The header of any message; its length is closed by the caller.
bfdi::BFDI_MSG_HEADER_S& TNQ_EncodeBfdiHeader(TlvWriter& out, uint8_t msgType, uint32_t transNum, uint32_t seqNum,
                                              bool answer = false);

// The tunnel whose slot a TE LSP's session belongs to, found by the LSP's key. A bidirectional static LSP has no
// node while the tunnel that TEM bound it to still names another LSP, though its install may have filled that
// tunnel's empty primary slot: the session is that slot's.
TNQ_TUNNEL_CB_S* TNQ_FindBfdTnnlCbOfLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// TLVs. TLV 14 answers TNQ_ERR_CANNOT_PACK when the LSP's tunnel has gone; TLV 35 when it is refused.
Result TNQ_EncodeTlvBfdiAddDetect(TlvWriter& out, const TNQ_LSP_CB_S& lsp, int8_t& primaryFlag, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvBfdiDelDetect(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvBfdiAddTunnelDetect(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvBfdiDelTunnelDetect(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvBfdiAddP2mpTeDetect(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvBfdiDelP2mpTeDetect(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeTlvBfdiAddCrc(TlvWriter& out, uint32_t oldXcIndex, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvBfdiDelCrc(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvNotifySlowDelete(TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- Packers (bfdi_pack.cpp, bfdi_batch.cpp): TNQ_OK, TNQ_ERR_NO_ROOM or TNQ_ERR_CANNOT_PACK. ----

Result TNQ_PackBfdiMsgSession(const TNQ_PACK_MSG_PARA_S& pack, TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgSessionWhenTypeIsAddOrBtchUpd(const TNQ_PACK_MSG_PARA_S& pack,
                                                    const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                                    TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgSessionWhenTypeIsDel(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                           TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgAddSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgDelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgAddCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgDelCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgAddP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgDelP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgAddTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgDelTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
// The sessions' TLVs that the channel appends to a message of their kind.
Result TNQ_PackBfdiTlvAddSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvDelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvAddCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvDelCrcSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                    TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvAddP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvDelP2mpTeSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvAddTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiTlvDelTunnelSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgCollectAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgNotifyFullAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgNotifySeqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgVerifyCancelAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgBody(const TNQ_PACK_MSG_PARA_S& pack, BfdiBodyEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackBfdiMsgSmooth(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
// TNQ_OK with a message, TNQ_ERR_NO_ROOM with none while the batch goes on, TNQ_PACK_PASS_OVER at its end.
Result TNQ_PackBfdiMsgSmoothData(const TNQ_PACK_MSG_PARA_S& pack, TNQ_BFD_SMOOTH_ENTRY_S& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);

// ---- Decoders (bfdi_decode.cpp): TNQ_OK, or TNQ_ERR. A key TLV of another type is recorded and skipped. ----

Result TNQ_DecMsgBfdSmoothBeginAck(Bytes message, uint32_t& code, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgBfdSmoothEndAck(Bytes message, uint32_t& code, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvBfdNotifyFull(const Tlv& tlv, uint32_t& fullFlag, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvBfdAddAck(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvP2mpTeBfdAddAck(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvCrcBfdAddAck(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvBfdNotifyBatchUpdFail(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
