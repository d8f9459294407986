// The send entries of the fault-detection channels, and the matching of a peer's answers with them.
#pragma once

#include "tnq/channel.h"
#include "tnq/context.h"
#include "tnq/wire/gfdi.h"

enum class GfdiKind : uint32_t {
    Register = 1,
    Answer = 2,
    TeLsp = 3,
    Crc = 4,
    TpOamTunnel = 5,
    Ring = 6,
    EgressOam = 7,
    BfdTunnel = 9,
};

// All that a registration holds, and how the other kinds begin.
struct GfdiEntry {
    GfdiKind Kind;
};

// The echo of a notify or of an INFO_COMPLETE: the received message follows the entry, with its answer bit set.
struct GfdiAnswerEntry : GfdiEntry {
    Channel instance;
    uint32_t transNum;  // of the message answered
    uint16_t length;    // of the message that follows
};

// What tells one subscription from another. A kind leaves the fields of the others 0.
struct TNQ_GFD_SUBS_ENTRY_S : GfdiEntry {
    uint32_t XcIndex;          // TeLsp
    uint32_t FTID;             // TeLsp, BfdTunnel
    uint32_t TunnelNameIndex;  // TeLsp, TpOamTunnel
    uint32_t ProtocolType;     // TeLsp
    uint32_t InIfIndex;        // Crc
    uint32_t InLabel;          // Crc
    TNQ_LSP_KEY_S LspKey;      // EgressOam; an IPv6 or SRH key is held as LspKeyType::Ipv6
    uint8_t PrimaryFlag;       // TeLsp
};

struct GfdiRingEntry : GfdiEntry {
    uint32_t RingId;
    uint8_t Direction;  // 1 east, 2 west; the wire counts from 0
};

namespace gfdi {

inline constexpr uint32_t kOperRegister = MakeOper(MSG_GFDI_TYPE_REGISTER);
inline constexpr uint32_t kOperNotifyAnswer = MakeAnswerOper(MSG_GFDI_TYPE_NOTIFY);
inline constexpr uint32_t kOperInfoCompleteAnswer = MakeAnswerOper(MSG_GFDI_TYPE_INFO_COMPLETE);
constexpr uint32_t SubscribeOper(uint16_t tlvType) { return MakeOper(MSG_GFDI_TYPE_SUBSCRIBE, tlvType); }
constexpr uint32_t UnsubscribeOper(uint16_t tlvType) { return MakeOper(MSG_GFDI_TYPE_UNSUBSCRIBE, tlvType); }

inline constexpr uint16_t kSpace = 0x0B01;
inline constexpr uint8_t kNeitherSlot = 0xFF;

}  // namespace gfdi

// What an answer about an LSP's BFD state names.
struct GfdiLspKey {
    uint32_t XcIndex;
    uint32_t FTID;
    uint32_t TunnelNameIndex;
    uint32_t ProtocolType;
    uint8_t PrimaryFlag;
};

// Each completes the request that an answer belongs to and gives TNQ_OK, or gives TNQ_ERR. Where there is no
// channel there is nothing to verify, and the answer passes. Unless a channel is named, it is the sender's.
Result TNQ_VerifyGfdiRegisterMsg(Channel channel, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyGfdiSubsMsg(const GfdiLspKey& key, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyGfdiRingSubsMsg(uint32_t ringId, uint8_t direction, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyGfdiTnlSubsMsgByTnlNameIndex(uint32_t nameIndex, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyGfdiForTnlSubsMsgByFtId(uint32_t ftId, uint32_t oper, TNQ_LOCAL_S& ctx);
// On the BFD agent's channel.
Result TNQ_VerifyGfdiCrcSubsMsg(uint32_t inIfIndex, uint32_t inLabel, uint32_t oper, TNQ_LOCAL_S& ctx);
// On the TP OAM component's channel.
Result TNQ_VerifyGfdiEgressOamSubsMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx);
