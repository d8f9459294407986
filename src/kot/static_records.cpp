// The records of the static LSP manager's own objects. TEM's binding of a static LSP to a tunnel is stored
// as the standby's request-node TLV, both as key and as value; a bidirectional static LSP's run-time state
// under its name id. After a soft reset they are applied to the objects that the configuration restore has
// already made; smoothing holds each record against the live object and deletes or rewrites it.
#include "kot/static_records.h"

#include "ha/feature_backup.h"
#include "kot/core_records.h"
#include "kot/kot.h"
#include "kot/record_buffers.h"
#include "slspm/loopback.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/static_lsp.h"
#include "tnq/wire/tnqhai.h"

Result TNQ_KOT_DecSlspmBiSlspKey(const Tlv& tlv, uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    lspNameId = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave DecTlv BiSLsp Key ,uiLspNameId: %u", lspNameId);
    return TNQ_OK;
}

Result TNQ_KOT_DecSlspmBiSlspInfoValue(Bytes value, KotBiSlspImage& image, TNQ_LOCAL_S& ctx) {
    TlvReader reader(value);
    while (const std::optional<Tlv> tlv = reader.Next()) {
        Result result = TNQ_OK;
        switch (tlv->type) {
            case TLV_TNQ_KOT_BISLSP_STATE_INFO: {
                KotBiSlspState state{};
                result = TNQ_COR_KOT_DecodeBiSlspStateInfo(*tlv, state);
                image.lspState = state.lspState;
                image.loopbackFlag = state.loopbackFlag;
                image.shutdownState = state.shutdownState;
                break;
            }
            case TLV_TNQ_KOT_UNISLSP_INFO: {
                KotUniSlspMtus mtus{image.forwardMtu, image.reverseMtu};
                result = TNQ_COR_KOT_DecodeUniSLspInfo(*tlv, mtus);
                image.forwardMtu = mtus.forward;
                image.reverseMtu = mtus.reverse;
                break;
            }
            default: TNQ_ERROR(ctx, "Unkown TLV(%u).", tlv->type); break;
        }
        if (result != TNQ_OK) return result;
    }
    return reader.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

Result TNQ_KOT_DecSlspmStaticCrLspKey(const Tlv& tlv, uint32_t& nameId, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    if (Result result = TNQ_HAI_DecTlvStaticCrLspLspKey(tlv, key, ctx); result != TNQ_OK) return result;
    nameId = key.slsp.LspNameId;
    return TNQ_OK;
}

Result TNQ_KOT_DecSlspmStaticCrLspInfoValue(Bytes value, KotStaticCrLspImage& image, TNQ_LOCAL_S& ctx) {
    TlvReader reader(value);
    while (const std::optional<Tlv> tlv = reader.Next()) {
        if (tlv->type != TLV_TNQ_KOT_STATIC_CRLSP_INFO) {
            TNQ_INFO(ctx, "Unkown tlv(%u).", tlv->type);
            continue;
        }
        KotStaticCrLspState state{};
        if (Result result = TNQ_COR_KOT_DecStaticCrLspInfo(*tlv, state); result != TNQ_OK) return result;
        image.mtu = state.mtu;
        image.lspState = state.lspState;
        image.shutdownState = state.shutdownState;
    }
    return reader.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

// ---- Writes and deletes ----

namespace {

void EncodeReqNode(const TNQ_SLSPM_REQ_NODE_S& node, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeHaiBiSLspReqNodeTlvForBB(node, out, ctx);
}

}  // namespace

Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S& node, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_BackupSlspReq(node, false, ctx);
}

Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S& node, bool rewrite, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "TNQ_COR_KOT_BackupSlspReq.[uiLspNameId:%u, uiTnlNameId:%u]", node.LspNameId, node.TnlNameId);
    RecordBuffers record(KotTable::TNQ_SLSP_REQ, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    EncodeReqNode(node, record.Key(), ctx);
    EncodeReqNode(node, record.Value(), ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: TnlNameId=%u,LspNameId=%u.", node.TnlNameId, node.LspNameId);
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup slsp req kot result(ret:0x%x).", result);
    return result;
}

Result TNQ_COR_KOT_DeleteSlspReq(const TNQ_SLSPM_REQ_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "TNQ_COR_KOT_DeleteSlspReq.[uiLspNameId:%u, uiTnlNameId:%u]", node.LspNameId, node.TnlNameId);
    RecordBuffers record(KotTable::TNQ_SLSP_REQ, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    EncodeReqNode(node, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete slsp req from kot fail.");
    return result;
}

size_t TNQ_COR_KOT_BackupBiSlspInfoEncodeKey(const TNQ_SLSPM_BISTATICLSP_S& entry, TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv<be32>(TLV_TNQHAI_BISLSP_KEY, entry.LspNameId);
    return out.Length();
}

size_t TNQ_COR_KOT_BackupBiSlspInfoEncodeVal(const TNQ_SLSPM_BISTATICLSP_S& entry, TlvWriter& out, TNQ_LOCAL_S&) {
    TNQ_COR_KOT_EncodeBiSlspStateInfo(entry, out);
    TNQ_COR_KOT_EncodeUniSLspInfo(entry, kKotForward, out);
    TNQ_COR_KOT_EncodeUniSLspInfo(entry, kKotReverse, out);
    return out.Length();
}

// Whether the record fits its table; one that does not is reported and left unwritten.
bool TNQ_COR_KOT_BackupBiSlspInfoCheckLen(const TNQ_SLSPM_BISTATICLSP_S& entry, const TNQ_KOT_CB_S& kot,
                                          size_t keyLength, size_t valueLength) {
    const TNQ_KOT_TABLE_S& table = kot.Table(KotTable::TNQ_BISLSP);
    if (keyLength <= table.keyMaxLength && valueLength <= table.valueMaxLength) return true;
    TNQ_REPORT_FAULT("Info: LspNameId=%u,IP4Addr=%u,TunnelId=%u,LsrRole=%u.", entry.LspNameId, entry.IngressLsrId,
                     static_cast<unsigned>(entry.TunnelId), static_cast<unsigned>(entry.LsrRole));
    return false;
}

Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_BackupBiSlspInfo(entry, false, ctx);
}

Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, bool rewrite, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "KOT backup bi-slsp info[uiLspNameId:%u]", entry.LspNameId);
    RecordBuffers record(KotTable::TNQ_BISLSP, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    const size_t keyLength = TNQ_COR_KOT_BackupBiSlspInfoEncodeKey(entry, record.Key(), ctx);
    const size_t valueLength = TNQ_COR_KOT_BackupBiSlspInfoEncodeVal(entry, record.Value(), ctx);
    if (!TNQ_COR_KOT_BackupBiSlspInfoCheckLen(entry, *ctx.kot, keyLength, valueLength)) return TNQ_KOT_DECLINED;
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup bi-slsp kot result(ret:0x%x).", result);
    return result;
}

Result TNQ_COR_KOT_DeleteBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "TNQ_COR_KOT_DeleteBiSlspInfo.[uiLspNameId:%u]", entry.LspNameId);
    RecordBuffers record(KotTable::TNQ_BISLSP, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_BackupBiSlspInfoEncodeKey(entry, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete bi-slsp info from kot fail.");
    return result;
}

Result TNQ_PrepEncodeHaiBiSLspReqNodeTlv(const std::array<uint32_t, 2>* key, std::span<uint8_t>& buffer,
                                         TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_REQ_NODE_S* node = key ? ctx.slspm.reqNodes.Find((*key)[1]) : nullptr;
    if (!node) {
        if (key) TNQ_INFO(ctx, "Can not find reqNode, no need process.[LspNameId:%d]", (*key)[1]);
        TNQ_Delete(std::exchange(buffer, {}).data());
        return 1;
    }
    TlvWriter out(buffer);
    EncodeReqNode(*node, out, ctx);
    return TNQ_OK;
}

// ---- Recovery ----

Result TNQ_COR_KOT_RecoverSlspReq(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    constexpr KotTable kType = KotTable::TNQ_SLSP_REQ;
    TNQ_KOT_CountRecoverRead(kType, ctx);
    TNQ_INFO(ctx, "Recovery kot SLSP request-node");
    const std::optional<Tlv> value = TlvReader(Bytes(record.value, record.valueLength)).Next();
    return TNQ_KOT_CountRecoverResult(kType,
                                      value ? TNQ_SLSPM_SlaveProcRBUpdBiSLspReq(*value, ctx) : TNQ_ERR_MSG_LENGTH, ctx);
}

// A record read back may be older than the cross-connects read before it: a database that refused a write held
// the later writes and deletes of the LSP behind it when the soft reset came, and the record of an LSP deleted
// then stays until a batch backup has smoothed the table. An LSP configured again since, whose cross-connects
// did not come back, is not up whatever that record says, so that the walks connect it.
//
// A loopback read back is ended at once, as the smoothing after the soft reset ends every loopback: that smoothing
// starts when the cross-connects are recovered and may have passed the LSP before this record comes, and the
// loopback's clear timer did not survive the reset, so nothing else would end it.
Result TNQ_KOT_ProcSlspmBiSlspRecover(const KotBiSlspImage& image, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = ctx.slspm.biSlsps.Find(image.lspNameId);
    if (!entry) return TNQ_ERR_FAILED;
    const bool connected = TNQ_GetLspCbByKey(MakeBiStaticLspKey(image.lspNameId, SlspDirection::Forward), ctx) &&
                           TNQ_GetLspCbByKey(MakeBiStaticLspKey(image.lspNameId, SlspDirection::Backward), ctx);
    entry->ucLspState = connected ? image.lspState : 0;
    entry->ucLoopbackFlag = image.loopbackFlag;
    entry->bShutdownState = image.shutdownState;
    entry->forward.Mtu = image.forwardMtu;
    entry->backward.Mtu = image.reverseMtu;
    TNQ_SLSPM_ProcessBiLoopbackForSmooth(*entry, ctx);
    return TNQ_OK;
}

namespace {

Result DecodeBiSlsp(const TNQ_KOT_SELECT_REC_S& record, KotBiSlspImage& image, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> key = TlvReader(Bytes(record.key, record.keyLength)).Next();
    if (!key) return TNQ_ERR_MSG_LENGTH;
    if (Result result = TNQ_KOT_DecSlspmBiSlspKey(*key, image.lspNameId, ctx); result != TNQ_OK) return result;
    return TNQ_KOT_DecSlspmBiSlspInfoValue(Bytes(record.value, record.valueLength), image, ctx);
}

}  // namespace

Result TNQ_COR_KOT_RecoverBiSlspInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    constexpr KotTable kType = KotTable::TNQ_BISLSP;
    TNQ_KOT_CountRecoverRead(kType, ctx);
    KotBiSlspImage image{};
    Result result = DecodeBiSlsp(record, image, ctx);
    if (result == TNQ_OK) result = TNQ_KOT_ProcSlspmBiSlspRecover(image, ctx);
    return TNQ_KOT_CountRecoverResult(kType, result, ctx);
}

Result TNQ_KOT_ProcSlspReqRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_SLSP_REQ,
                                    "Recover SLSP request finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_KOT_ProcBiSlspRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::TNQ_BISLSP, "Recover BISLSP finished[recordNum %u, RecoverNum %u]", ctx);
}

// ---- Smoothing ----

// A request node now bound to another tunnel has a record of another key: the stored one goes first, so
// that no record of the old binding is left for a recovery to apply.
Result TNQ_COR_KOT_SmoothSlspReq(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    if (!record.key || !record.value) return TNQ_ERR_FAILED;
    SlspReqBinding binding{};
    if (const std::optional<Tlv> value = TlvReader(Bytes(record.value, record.valueLength)).Next()) {
        TNQ_SlaveDecTlvBackupUpdBiSLspReq(*value, binding, ctx);
    }
    const TNQ_SLSPM_REQ_NODE_S* live = ctx.slspm.reqNodes.Find(binding.lspNameId);
    const bool same = live && live->TnlNameId == binding.tnlNameId;
    return TNQ_KOT_SmoothVerdict(
        KotTable::TNQ_SLSP_REQ, record, live != nullptr, same, "Can not find SlspReq, aging kot data",
        [&] {
            TNQ_BAS_KOT_DeleteRec(KotTable::TNQ_SLSP_REQ, record.keyLength, record.key, ctx);
            return TNQ_COR_KOT_BackupSlspReq(*live, false, ctx);
        },
        ctx);
}

Result TNQ_COR_KOT_SmoothBiSlsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    if (!record.key || !record.value) return TNQ_ERR_FAILED;
    KotBiSlspImage image{};
    DecodeBiSlsp(record, image, ctx);
    const TNQ_SLSPM_BISTATICLSP_S* live = ctx.slspm.biSlsps.Find(image.lspNameId);
    const bool same = live && live->ucLspState == image.lspState && live->ucLoopbackFlag == image.loopbackFlag &&
                      live->bShutdownState == image.shutdownState && live->forward.Mtu == image.forwardMtu &&
                      live->backward.Mtu == image.reverseMtu;
    return TNQ_KOT_SmoothVerdict(
        KotTable::TNQ_BISLSP, record, live != nullptr, same, "Can not find BiSlsp, aging kot data",
        [&] { return TNQ_COR_KOT_BackupBiSlspInfo(*live, false, ctx); }, ctx);
}

Result TNQ_COR_KOT_SmoothSlsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    if (!record.key || !record.value) return TNQ_ERR_FAILED;
    KotStaticCrLspImage image{};
    if (const std::optional<Tlv> key = TlvReader(Bytes(record.key, record.keyLength)).Next()) {
        TNQ_KOT_DecSlspmStaticCrLspKey(*key, image.nameId, ctx);
    }
    TNQ_KOT_DecSlspmStaticCrLspInfoValue(Bytes(record.value, record.valueLength), image, ctx);
    const TNQ_SLSPM_STATIC_CRLSP_S* live = ctx.slspm.crLsps.Find(image.nameId);
    const bool same = live && live->uiMtu == image.mtu && live->ucLspState == image.lspState &&
                      live->bShutdownState == image.shutdownState;
    return TNQ_KOT_SmoothVerdict(
        KotTable::TNQ_STATICCRLSP, record, live != nullptr, same, "Can not find Slsp, aging kot data",
        [&] { return TNQ_COR_KOT_BackupStaticCrLspInfo(*live, false, ctx); }, ctx);
}
