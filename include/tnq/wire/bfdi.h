// BFDI, the interface to the BFD agent, which runs the BFD sessions of TE LSPs, tunnels, P2MP tunnels and
// CRC-error detection. TNQ asks for sessions; the agent answers each, says when its tables are full, and asks
// for all of them again after it restarts. Bytes that TNQ does not use are written as zero.
#pragma once

#include "tnq/mpls.h"
#include "tnq/wire.h"

namespace bfdi {

enum MsgType : uint8_t {
    MSG_BFDI_TYPE_COLLECT = 1,
    MSG_BFDI_TYPE_ADD = 2,
    MSG_BFDI_TYPE_DELETE = 3,
    MSG_BFDI_TYPE_NOTIFY = 4,
    MSG_BFDI_TYPE_SMOOTH_REQUEST = 5,
    MSG_BFDI_TYPE_VERIFICATION_REQUEST = 6,
    MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN = 7,
    MSG_BFDI_TYPE_BATCH_UPDATE = 8,
    MSG_BFDI_TYPE_BATCH_UPDATE_END = 9,
};

enum TLV_BFDI_TYPE_E : uint16_t {
    TLV_BFDI_TYPE_CAPABILITY = 1,
    TLV_BFDI_TYPE_CAPABILITY_END = 2,
    TLV_BFDI_TYPE_NOTIFY_FULL = 3,
    TLV_BFDI_TYPE_NOTIFY_SEQ = 4,
    TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL = 5,
    TLV_BFDI_TYPE_NOTIFY_VERIFY_CANCEL = 7,
    TLV_BFDI_TYPE_ADD_TE_LSP = 14,
    TLV_BFDI_TYPE_ADD_TUNNEL = 16,
    TLV_BFDI_TYPE_TE_LSP_KEY = 22,
    TLV_BFDI_TYPE_TUNNEL_KEY = 23,
    TLV_BFDI_TYPE_SMOOTH_CODE = 25,
    TLV_BFDI_TYPE_ADD_CRC = 35,
    TLV_BFDI_TYPE_CRC_KEY = 36,
    TLV_BFDI_TYPE_NOTIFY_CRC_FULL = 37,
    TLV_BFDI_TYPE_ADD_P2MP_TE = 41,
    TLV_BFDI_TYPE_P2MP_TE_KEY = 42,
    TLV_BFDI_TYPE_DELETE = 57,
    TLV_BFDI_TYPE_NOTIFY_SLOW_DELETE = 58,
};

struct BFDI_MSG_HEADER_S {
    be16 usMsgLen;    // header included
    uint8_t ucFlags;  // TNQ_MSG_FLAG_ANSWER; BFDI_FLAG_HOST_ORDER
    uint8_t ucMsgType;
    be32 uiTransNum;
    be32 uiSeqNum;
};
static_assert(sizeof(BFDI_MSG_HEADER_S) == 12);

// Set by a sender that did not write in network order. TNQ never sets it, and only logs it.
inline constexpr uint8_t BFDI_FLAG_HOST_ORDER = 0x04;

// The first 32 bytes of TLVs 14, 16 and 41.
struct DetectParameters {
    be32 MinTxInterval;
    be32 MinRxInterval;
    be32 DetectMult;
    be32 DetectMode;
    be32 reserved1;
    be32 reserved2;
    be32 constant7;       // kDetectConstant7
    uint8_t constant1;    // kDetectConstant1
    uint8_t sessionType;  // SessionTypeBit
    uint8_t reserved3[2];
};
static_assert(sizeof(DetectParameters) == 32);
inline constexpr uint32_t kDetectConstant7 = 7;
inline constexpr uint8_t kDetectConstant1 = 1;

enum SessionTypeBit : uint8_t {
    BFDI_SESSION_CRC = 0x01,
    BFDI_SESSION_ONE_ARM = 0x04,
    BFDI_SESSION_OPTION = 0x08,
    BFDI_SESSION_SEAMLESS = 0x10,
};

inline constexpr uint32_t kProtocolTe = 3;
inline constexpr uint32_t kProtocolP2mpTe = 32;

// The value of TLV 22, and the key part of TLV 14, which alone carries ReverseBsid.
struct TeLspSessionKey {
    be32 ReturnCode;  // 0 in a request
    be32 StId;
    be32 FTID;
    be32 ProtocolType;  // kProtocolTe
    be32 VrfIndex;
    be32 VrId;
    be32 SendXCID;
    int8_t PrimaryFlag;  // 0 primary slot, 1 secondary slot, -1 neither
    uint8_t reserved[3];
    be32 ReverseBsid;
};
static_assert(sizeof(TeLspSessionKey) == 36);

// TLV 14.
struct AddTeLsp {
    DetectParameters detect;
    uint8_t reserved1[12];
    TeLspSessionKey key;
    be32 xcIndex;
    be32 egressLsrId;
    be32 sender;
    be32 tunnelId;
    be32 lspId;
    be32 extTunnelId;
    int8_t PrimaryFlag;
    uint8_t lspKind;  // kLspKindSrTe or kLspKindTe
    uint8_t reserved2[2];
    be32 nextHop;  // of the first out-segment of a P2P LSP
    be32 OutIfIndex;
};
static_assert(sizeof(AddTeLsp) == 116);
inline constexpr uint8_t kLspKindTe = 3;
inline constexpr uint8_t kLspKindSrTe = 17;

// The value of TLV 23, and the key part of TLV 16.
struct TunnelSessionKey {
    be32 ReturnCode;
    be32 StId;
    be32 FTID;
    be32 ProtocolType;
    be32 VrfIndex;
    be32 DstAddr;
    uint8_t MaskLen;  // kMaskLen
    uint8_t reserved1[3];
    be32 reserved2;
    be32 VrId;
    be32 Hdl;
    be32 revBsid;  // TLV 16 only
    be32 SrcAddr;  // TLV 16 only
};
static_assert(sizeof(TunnelSessionKey) == 48);
inline constexpr uint8_t kMaskLen = 32;

// TLV 16.
struct AddTunnel {
    DetectParameters detect;
    uint8_t reserved[12];
    TunnelSessionKey key;
};
static_assert(sizeof(AddTunnel) == 92);

// The value of TLV 42, and the key part of TLV 41.
struct P2mpTeSessionKey {
    be32 ReturnCode;  // 0 in a request
    be32 StId;        // 0 in TLV 42
    be32 FTID;
    be32 ProtocolType;  // kProtocolP2mpTe
    be32 VrfIndex;
    be32 VrId;
    be32 P2mpId;
    be32 TunnelId;
    be32 extTunnelId;
    be32 ingressLsrId;  // the same again
    uint8_t P2mpFlag;
    uint8_t reserved[3];
};
static_assert(sizeof(P2mpTeSessionKey) == 44);

// TLV 41. Its detection parameters end before sessionType.
struct AddP2mpTe {
    DetectParameters detect;
    uint8_t reserved[12];
    P2mpTeSessionKey key;
};
static_assert(sizeof(AddP2mpTe) == 88);

// The value of TLV 36, and the key part of TLV 35.
struct CrcSessionKey {
    be32 ReturnCode;
    be32 TunnelNameIndex;  // of an ingress LSP, else 0
    be32 FTID;             // of an ingress LSP, else kNoFtId in TLV 35
    be32 ProtocolType;
    be32 reserved1;
    be32 VrId;
    be32 SendXCID;
    be32 OldSendXCID;  // 0 for none
    be32 TunnelId;
    be32 LSPID;
    be32 IngressLsrId;
    uint8_t PrimaryFlag;
    uint8_t reserved2;
    be16 reserved3;
    be32 NextHop;
    be32 InIfIndex;
    be32 OutIfIndex;
};
static_assert(sizeof(CrcSessionKey) == 60);
inline constexpr uint32_t kNoFtId = 0xFFFFFFFF;
inline constexpr uint32_t kNoIfIndex = 0xFFFFFFFF;

// TLV 35.
struct AddCrc {
    be32 LsrId;
    uint8_t CrcerrFlag;
    uint8_t Coefficient;
    uint8_t Power;
    uint8_t LsrRole;
    CrcSessionKey key;
};
static_assert(sizeof(AddCrc) == 68);

// TLV 58, last in a delete container.
struct SlowDelete {
    be16 value;  // kSlowDeleteValue
    uint8_t reserved[10];
};
static_assert(sizeof(SlowDelete) == 12);
inline constexpr uint16_t kSlowDeleteValue = 60;

// TLV 1: one message type that TNQ takes part in.
struct Capability {
    be16 msgType;
    be16 value;  // kCapabilityValue
};
static_assert(sizeof(Capability) == 4);
inline constexpr uint16_t kCapabilityValue = 6;
inline constexpr uint8_t kCapabilities[] = {MSG_BFDI_TYPE_ADD,
                                            MSG_BFDI_TYPE_DELETE,
                                            MSG_BFDI_TYPE_NOTIFY,
                                            MSG_BFDI_TYPE_SMOOTH_REQUEST,
                                            MSG_BFDI_TYPE_VERIFICATION_REQUEST,
                                            MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN,
                                            MSG_BFDI_TYPE_BATCH_UPDATE_END};

// The values of TLVs 3, 4, 25 and 37.
inline constexpr uint32_t kTableFull = 1;
inline constexpr uint32_t kSmoothCodeOk = 0;

}  // namespace bfdi
