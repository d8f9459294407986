// Control blocks as TNQHAI TLVs, and back into records and images. The backup database stores the same
// TLVs, so nothing here knows of the channel or of send entries.
//
// A writer does not ask for room first: the caller looks at the TlvWriter afterwards. A reader fills a
// zeroed record, which after a failure may be half filled: it must be freed, and must not be applied.
#pragma once

#include <optional>

#include "tnq/context.h"
#include "tnq/wire/tnqhai.h"

// ---- Control messages. Each reader takes the message with its header. ----

struct BatchTask {
    BatchTaskType type;
    uint32_t ifIndex;  // 0 for a task that is not about one interface
};

Result TNQ_DecMsgTnqHaiBBStart(Bytes message, IndexHalf& masterHalf, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgTnqHaiBBEnd(Bytes message, uint32_t& seqNum, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgTnqHaiBatchTaskEnd(Bytes message, BatchTask& task, TNQ_LOCAL_S& ctx);
// TNQ_OK only if the standby accepts.
Result TNQ_DecHaiVerifyRequestAck(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvHaiNotifyEvent(const Tlv& tlv, uint32_t& stream, uint32_t& seqNum, TNQ_LOCAL_S& ctx);

// ---- Keys ----

// The session sub-TLV of the given TunnelTypeBit or key type; the two agree in the bits that decide.
void TNQ_EncodeSessionTlv(uint16_t tunnelType, const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeP2pSessionTlv(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeIpv6SessionTlv(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTunnelKeyTypeTlv(TunnelKeyType type, TlvWriter& out);

// Says whether the TLV is a session of any form. An IPv6 session does not tell its key type, and reads as Srh.
bool TNQ_SlaveDecTlvSession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SlaveDecTlvIpv6Session(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key);
void TNQ_SlaveDecTlvTunnelType(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key);

// Says whether the key's type has a TLV.
bool TNQ_EncodeTlvLspKey(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeLspKeyTypeTlv(LspKeyType type, TlvWriter& out);

// None if the TLV is no LSP key. An IPv6 key does not tell its key type, and reads as Srh.
std::optional<Result> TNQ_SlaveDecTlvLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
LspKeyType TNQ_SlaveDecTlvLspKeyType(const Tlv& tlv);

// ---- Interfaces ----

// Without a block only the index is written.
void TNQ_EncodeHaiIfCbInfoTlvForRB(uint32_t ifIndex, const TNQ_IF_CB_S* ifCb, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupUpdIfCb(const Tlv& tlv, TNQ_IF_CB_S& image, TNQ_LOCAL_S& ctx);

// ---- Tunnels ----

void TNQ_EncodeHaiUpdTnnlInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiTnnlInfoTlvSize(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelTnnlInfo(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The image owns its reverse-LSP table and its mismatch records.
Result TNQ_SlaveDecTlvBackupUpdTnnl(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecSubTlvBackupDelTnnl(const Tlv& tlv, TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// ---- LSPs ----

// What a real-time backup tells, besides the LSP's own state. At least one of the four must be given.
struct LspChange {
    const TNQ_LSP_CB_S& lsp;
    TNQ_OUT_SEGMENT_CB_S* outSeg;  // the writer stamps both segments with the backup version
    TNQ_IN_SEGMENT_CB_S* inSeg;
    const TNQ_LEAF_KEY_S* leaf;
    const TNQ_CRC_ROUTER_INFO_S* router;  // with LSR id 0 it adds nothing
};

void TNQ_EncodeHaiLspInfoTlvForRB(const LspChange& change, TlvWriter& out, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiLspInfoTlvSizeForRB(const LspChange& change, TNQ_LOCAL_S& ctx);

// How far an LSP that takes several messages has come. All zero is its beginning.
struct LspResumePoint {
    enum class Phase : uint8_t { InSegments, OutSegments, Leaves } phase;
    TNQ_IN_SEG_KEY_S inSeg;
    TNQ_OUT_SEG_KEY_S outSeg;
    TNQ_LEAF_KEY_S leaf;
};

// Adds as much of the LSP as fits and never overflows. Gives true, and clears `resume`, once all of it is
// out. An LSP that has no ready segment, no leaf and no stack adds nothing.
bool TNQ_EncodeHaiLspInfoTlvForBB(const TNQ_LSP_CB_S& lsp, LspResumePoint& resume, TlvWriter& out, TNQ_LOCAL_S& ctx);

void TNQ_EncodeHaiDelLspTlvForRB(const TNQ_LEAF_KEY_S& leaf, const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
// The same for an LSP that has gone: the leaf has no up time.
void TNQ_EncodeHaiDelLspTlvForRB(const TNQ_LEAF_KEY_S& leaf, const TNQ_LSP_KEY_S& key, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);

// `sessionFtId` is written only if the TLV has one. TNQ_FreeCommonLspMsg frees what these put into the record.
Result TNQ_SlaveDecTlvBackupUpdLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, uint32_t& sessionFtId,
                                   TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupDelLeaf(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// Sub-TLVs that other records use too.
void TNQ_EncHaiUpdExtendLspInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_SlaveTlvDecodeExtendLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
struct TNQ_SLSPM_BISTATICLSP_S;
void TNQ_EncodeTnqHaiUniSLspInfTlv(const TNQ_SLSPM_BISTATICLSP_S& slsp, SlspDirection direction, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);

// ---- Releases and their answers ----

// What a release says of its LSP. It can be kept beyond the life of the block.
struct ReleasedLsp {
    TNQ_LSP_KEY_S key;
    NodeRole LsrRole;
    bool hasLabelStack;
    bool hasSidStack;
};

struct LspReleaseAnswer {
    TNQ_LSP_KEY_S key;
    AnswerCode retCode;
    uint8_t releaseFlag;  // this and the indexes as the request had them
    uint32_t OutSegIndex;
    uint32_t InSegIndex;
};

void TNQ_EncodeHaiRbRelLsp(const ReleasedLsp& lsp, const TNQ_OUT_SEGMENT_CB_S* outSeg, const TNQ_IN_SEGMENT_CB_S* inSeg,
                           uint32_t seqNum, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiRbRelLspAck(const LspReleaseAnswer& answer, uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiRbSyncLspAck(const TNQ_LSP_KEY_S& key, const TNQ_OUT_SEG_KEY_S& outSeg, uint32_t transNum,
                               TlvWriter& out, TNQ_LOCAL_S& ctx);

// The first leaves uiTransNum alone: it is the message header's.
Result TNQ_SlaveDecTlvBackupDelLsp(const Tlv& tlv, TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvHaiRealDelLspAck(const Tlv& tlv, TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvHaiRbSyncLspAck(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_OUT_SEG_KEY_S& outSeg, uint32_t& transNum,
                                 TNQ_LOCAL_S& ctx);

// The release of a binding SID or a stick label, or its answer.
struct LabelReleaseRecord {
    uint32_t transNum;
    AnswerCode retCode;
    uint32_t label;
};

struct SocketAttachPair {
    uint32_t handle;
    int32_t socketId;
};

// The release of a socket.
struct SocketDetachRecord {
    uint32_t transNum;
    uint32_t retCode;
    uint32_t handle;
    int32_t socketId;
};

// The standby's answer to a detach, as the master reads it.
struct SocketDetachAnswer {
    uint32_t msgType;
    uint32_t transNum;
    uint32_t retCode;  // 1 once the standby has let go
    uint32_t handle;
    int32_t socketId;
};
