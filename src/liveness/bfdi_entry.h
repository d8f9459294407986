// The send entries of the channel to the BFD agent, and the matching of its answers with them.
#pragma once

#include "tnq/channel.h"
#include "tnq/keys.h"
#include "tnq/wire/bfdi.h"

namespace bfdi {

enum class EntryKind : uint32_t { Header = 1, Answer = 2, Batch = 3, TeLsp = 4, Crc = 6, P2mpTe = 7, Tunnel = 9 };

inline constexpr uint32_t kOperAddTeLsp = MakeOper(MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_TE_LSP);
inline constexpr uint32_t kOperDelTeLsp = MakeOper(MSG_BFDI_TYPE_DELETE, TLV_BFDI_TYPE_TE_LSP_KEY);
inline constexpr uint32_t kOperAddTunnel = MakeOper(MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_TUNNEL);
inline constexpr uint32_t kOperDelTunnel = MakeOper(MSG_BFDI_TYPE_DELETE, TLV_BFDI_TYPE_TUNNEL_KEY);
inline constexpr uint32_t kOperAddCrc = MakeOper(MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_CRC);
inline constexpr uint32_t kOperDelCrc = MakeOper(MSG_BFDI_TYPE_DELETE, TLV_BFDI_TYPE_CRC_KEY);
inline constexpr uint32_t kOperAddP2mpTe = MakeOper(MSG_BFDI_TYPE_ADD, TLV_BFDI_TYPE_ADD_P2MP_TE);
inline constexpr uint32_t kOperDelP2mpTe = MakeOper(MSG_BFDI_TYPE_DELETE, TLV_BFDI_TYPE_P2MP_TE_KEY);
inline constexpr uint32_t kOperBatchBegin = MakeOper(MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN);
inline constexpr uint32_t kOperBatch = MakeOper(MSG_BFDI_TYPE_BATCH_UPDATE);
inline constexpr uint32_t kOperBatchEnd = MakeOper(MSG_BFDI_TYPE_BATCH_UPDATE_END);
inline constexpr uint32_t kOperCollectAnswer = MakeAnswerOper(MSG_BFDI_TYPE_COLLECT);
inline constexpr uint32_t kOperSmoothAnswer = MakeAnswerOper(MSG_BFDI_TYPE_SMOOTH_REQUEST);
inline constexpr uint32_t kOperVerifyAnswer = MakeAnswerOper(MSG_BFDI_TYPE_VERIFICATION_REQUEST);
constexpr uint32_t NotifyAnswerOper(uint16_t tlvType) { return MakeAnswerOper(MSG_BFDI_TYPE_NOTIFY, tlvType); }

// The batch update goes in the first, all else in the second.
inline constexpr uint16_t kBatchSpace = 0x0C01;
inline constexpr uint16_t kSpace = 0x0C02;

// In a session's PrimaryFlag.
inline constexpr int8_t kPrimarySlot = 0;
inline constexpr int8_t kSecondarySlot = 1;
inline constexpr int8_t kNeitherSlot = -1;

}  // namespace bfdi

// How every kind begins. A header entry (BATCH_UPDATE_BEGIN, BATCH_UPDATE_END, an answer of a header and one
// TLV) holds no more.
struct BfdiEntry {
    bfdi::EntryKind uiKind;
};

// A session of a TE LSP, a tunnel, a P2MP tunnel or a CRC detection, by its key. A kind leaves the fields
// of the others 0.
struct TNQ_BFD_SESSION_ENTRY_S : BfdiEntry {
    uint32_t uiXcIndex;     // TeLsp, Crc: also the entry's transaction word
    uint32_t uiOldXcIndex;  // Crc: the LSP whose session this one replaces, 0 for none
    uint32_t uiFtId;
    uint32_t uiStId;  // TeLsp, Crc, Tunnel
    uint32_t uiP2mpId;
    Ipv4Addr uiIngressLsrId;  // P2mpTe, Tunnel
    uint16_t usTunnelId;      // P2mpTe, Tunnel
    uint8_t ucP2mpFlag;
    int8_t ucPrimaryFlag;    // TeLsp: bfdi::kPrimarySlot, kSecondarySlot or kNeitherSlot
    Ipv4Addr uiEgressLsrId;  // Tunnel
    uint8_t ucMode;          // TeLsp: the slot's earlier mode; Tunnel: its Bfd4TunnelReqMode
    uint16_t usLspType;      // TeLsp
    // Sent, and followed out by the opposite request of the same session: it is not sent again.
    bool superseded;
};

// The copy of a peer's message that an echo sends back, which follows the entry.
struct BfdiBodyEntry : BfdiEntry {
    uint16_t length;
};

// The session that a TE LSP's slot asks for, as the key TLV of its answer names it.
struct TNQ_BFD_SESSION_REQ_S {
    uint32_t ReturnCode;
    uint32_t StId;
    uint32_t FTID;
    uint32_t ProtocolType;
    uint32_t VrfIndex;
    uint32_t VrId;
    uint32_t SendXCID;
    int8_t PrimaryFlag;
    uint32_t ReverseBsid;
};

// Completes the request that the answer belongs to and gives TNQ_OK, or gives TNQ_ERR.
Result TNQ_VerifyBfdiCrcSessionMsg(const bfdi::CrcSessionKey& answer, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyBfdiP2mpTeSessionMsg(const bfdi::P2mpTeSessionKey& answer, uint32_t oper, TNQ_LOCAL_S& ctx);
