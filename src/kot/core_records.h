// The records of the core tables: interfaces, tunnels, tunnel groups, the cross-connects of static
// LSPs, static CR-LSPs and egress OAM. A record's key is one TLV and its value TLVs back to back; the
// TLVs of the backup database's own numbers are laid out here, the others are the standby backup's.
#pragma once

#include "kot/database.h"
#include "zok/tlv.h"

struct TNQ_LSP_CB_S;
struct TNQ_IN_SEGMENT_CB_S;
struct TNQ_OUT_SEGMENT_CB_S;
struct TNQ_SLSPM_BISTATICLSP_S;
struct TNQ_SLSPM_STATIC_CRLSP_S;

enum KotTlvType : uint16_t {
    TLV_TNQ_KOT_LSP_INFO = 0x4D,
    TLV_TNQ_KOT_INSEG_INFO = 0x4E,
    TLV_TNQ_KOT_OUTSEG_INFO = 0x4F,
    TLV_TNQ_KOT_RING_PROTECT_INFO = 0x50,
    TLV_TNQ_KOT_BISLSP_STATE_INFO = 0x51,
    TLV_TNQ_KOT_UNISLSP_INFO = 0x52,
    TLV_TNQ_KOT_STATIC_CRLSP_INFO = 0x53,
    TLV_TNQ_KOT_INDEX_KEY = 0x54,
};

struct KotLspInfo {
    be32 uiLspXcIndex;
    be32 uiRvsLspXcIndex;
};
static_assert(sizeof(KotLspInfo) == 8);

struct KotOutSegInfo {
    be32 uiOutSegIndex;
    uint8_t ucBwState;
    uint8_t reserved[3];
};
static_assert(sizeof(KotOutSegInfo) == 8);

struct KotRingProtectInfo {
    uint8_t ucBkpLabelState;
    uint8_t reserved[3];
};
static_assert(sizeof(KotRingProtectInfo) == 4);

struct KotBiSlspStateInfo {
    uint8_t ucLspState;
    uint8_t ucLoopbackFlag;
    uint8_t bShutdownState;  // the low byte of the shutdown state
    uint8_t reserved;
};
static_assert(sizeof(KotBiSlspStateInfo) == 4);

struct KotUniSlspInfo {
    uint8_t direction;  // 1 forward, 2 reverse
    uint8_t reserved[3];
    be32 mtu;
};
static_assert(sizeof(KotUniSlspInfo) == 8);
enum KotSlspDirection : uint8_t { kKotForward = 1, kKotReverse = 2 };

struct KotStaticCrLspInfo {
    be32 uiMtu;
    uint8_t ucLspState;
    uint8_t bShutdownState;  // the low byte of the shutdown state
    uint8_t reserved[2];
};
static_assert(sizeof(KotStaticCrLspInfo) == 8);

// The images that the decoders fill.
struct KotXcIndexes {
    uint32_t lspXcIndex;
    uint32_t rvsLspXcIndex;
};
struct KotOutSegImage {
    uint32_t outSegIndex;
    uint8_t bwState;
};
struct KotBiSlspState {
    uint8_t lspState;
    uint8_t loopbackFlag;
    uint8_t shutdownState;
};
struct KotUniSlspMtus {
    uint32_t forward;
    uint32_t reverse;
};
struct KotStaticCrLspState {
    uint32_t mtu;
    uint8_t lspState;
    uint8_t shutdownState;
};

Result TNQ_COR_KOT_EncodeIfcbKey(uint32_t ifIndex, TlvWriter& out);
Result TNQ_COR_KOT_EncodeTnlGrpKey(uint32_t groupIndex, TlvWriter& out);
void TNQ_COR_KOT_EncodeLspInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out);
void TNQ_COR_KOT_EncodeInSegInfo(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out);
void TNQ_COR_KOT_EncodeOutSegInfo(const TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out);
void TNQ_COR_KOT_EncodeBiSlspStateInfo(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out);
void TNQ_COR_KOT_EncodeUniSLspInfo(const TNQ_SLSPM_BISTATICLSP_S& slsp, uint8_t direction, TlvWriter& out);
void TNQ_COR_KOT_EncStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TlvWriter& out);

Result TNQ_COR_KOT_DecodeIfcbKey(const Tlv& tlv, uint32_t& ifIndex);
Result TNQ_COR_KOT_DecodeTnlGrpKey(const Tlv& tlv, uint32_t& groupIndex);
Result TNQ_COR_KOT_DecodeLspInfo(const Tlv& tlv, KotXcIndexes& indexes);
Result TNQ_COR_KOT_DecodeInSegInfo(const Tlv& tlv, uint32_t& inSegIndex);
Result TNQ_COR_KOT_DecodeOutSegInfo(const Tlv& tlv, KotOutSegImage& outSeg);
Result TNQ_COR_KOT_DecodeBiSlspStateInfo(const Tlv& tlv, KotBiSlspState& state);
Result TNQ_COR_KOT_DecodeUniSLspInfo(const Tlv& tlv, KotUniSlspMtus& mtus);
Result TNQ_COR_KOT_DecStaticCrLspInfo(const Tlv& tlv, KotStaticCrLspState& state);
Result TNQ_COR_KOT_DecodeTlvLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
