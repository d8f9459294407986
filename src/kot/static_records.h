// The records of the static LSP manager's own objects: TEM's bindings of static LSPs to tunnels, the run-time
// state of bidirectional static LSPs, and that of static CR-LSPs.
#pragma once

#include "kot/database.h"
#include "zok/bytes.h"
#include "zok/tlv.h"

// A bidirectional static LSP's record, decoded.
struct KotBiSlspImage {
    uint32_t lspNameId;
    uint8_t lspState;
    uint8_t loopbackFlag;
    uint8_t shutdownState;
    uint8_t reserved;
    uint32_t forwardMtu;
    uint32_t reverseMtu;
};

// A static CR-LSP's record, decoded.
struct KotStaticCrLspImage {
    uint32_t nameId;
    uint32_t mtu;
    uint8_t lspState;
    uint8_t shutdownState;
};

// The value decoders fail with 4400 when a TLV overruns the value; a short fixed part reads zero-padded.
Result TNQ_KOT_DecSlspmBiSlspKey(const Tlv& tlv, uint32_t& lspNameId, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_DecSlspmBiSlspInfoValue(Bytes value, KotBiSlspImage& image, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcSlspmBiSlspRecover(const KotBiSlspImage& image, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_DecSlspmStaticCrLspKey(const Tlv& tlv, uint32_t& nameId, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_DecSlspmStaticCrLspInfoValue(Bytes value, KotStaticCrLspImage& image, TNQ_LOCAL_S& ctx);

struct TNQ_SLSPM_BISTATICLSP_S;
size_t TNQ_COR_KOT_BackupBiSlspInfoEncodeKey(const TNQ_SLSPM_BISTATICLSP_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
size_t TNQ_COR_KOT_BackupBiSlspInfoEncodeVal(const TNQ_SLSPM_BISTATICLSP_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
bool TNQ_COR_KOT_BackupBiSlspInfoCheckLen(const TNQ_SLSPM_BISTATICLSP_S& entry, const TNQ_KOT_CB_S& kot,
                                          size_t keyLength, size_t valueLength);
// Writes the request-node TLV of the name id `(*key)[1]` into the buffer; 1 without a key or a node, and the
// buffer is then freed.
Result TNQ_PrepEncodeHaiBiSLspReqNodeTlv(const std::array<uint32_t, 2>* key, std::span<uint8_t>& buffer,
                                         TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_RecoverSlspReq(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverBiSlspInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverStaticCrLspInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcSlspReqRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcBiSlspRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothSlspReq(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothBiSlsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothSlsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
