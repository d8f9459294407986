// The writers and deletes of the core records. An owner calls its writer whenever the object changes
// in a way that a restarted instance needs, and its delete when the object goes; the batch backup and
// smoothing call the same writers to rewrite a record. Nothing is written on a standby or while soft
// reset is off, and objects of IPv6 or SRH keys are left out while the database skips them.
//
// A record is encoded into buffers of its table's maxima. One that does not fit is reported and not
// written, since the database would refuse it for ever; the writer then answers that it declined.
#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/feature_backup.h"
#include "kot/core_records.h"
#include "kot/kot.h"
#include "kot/record_buffers.h"
#include "kot/ring_records.h"
#include "store/tunnel.h"
#include "tnq/interface.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/oam.h"
#include "tnq/static_lsp.h"
#include "tnq/tunnel_group.h"

namespace {

// Keeps the stored records of interfaces, tunnels, tunnel groups, cross-connects, egress OAM and
// static CR-LSPs in step with the live objects. A writer first applies its filters, then allocates
// buffers for the table, encodes key and value, checks that they fit and writes. A delete applies
// the same filters and builds the key with the same encoder, which is how it finds the record that
// the writer made. A change to a filter, table choice or key encoder must therefore reach both
// sides. The writer forms without a rewrite argument pass false for it.
constexpr uint8_t kWithoutMismatch = 0;

// Without a control block nothing is skipped here; the callers still ask TNQ_BAS_KOT_IsNeedBackup
// before they write.
bool SkipsIpv6(const TNQ_LOCAL_S& ctx) { return ctx.kot && ctx.kot->bKotSkipIpv6Obj != 0; }

bool IsIpv6Tunnel(const TNQ_TUNNEL_KEY_S& key) { return key.IsIpv6(); }

// Cross-connects of other key types are not stored: their writer and delete answer TNQ_OK and do
// nothing.
bool IsStoredXc(LspKeyType type) {
    return type == LspKeyType::BiStatic || type == LspKeyType::StaticCr || type == LspKeyType::Ring;
}

// Either of the two bits is enough: a raw type of 0x1005 gives 0x1000 and counts as IPv6, while
// 0x0005 gives 0 and does not.
bool IsIpv6Oam(const TNQ_LSP_KEY_S& key) { return (Raw(key.type) & 0x3000) != 0; }

// Writer and delete both choose the table here, so a key leads to the same table each time.
KotTable TunnelTable(const TNQ_TUNNEL_KEY_S& key) {
    return IsIpv6Tunnel(key) ? KotTable::TNQ_TUNNEL6 : KotTable::TNQ_TUNNEL;
}

KotTable OamTable(const TNQ_LSP_KEY_S& key) {
    return IsIpv6Oam(key) ? KotTable::TNQ_EGRESSOAM6 : KotTable::TNQ_EGRESSOAM;
}

// Branches on the same test as TunnelTable, so that the form of the key matches the table it goes
// to.
void EncodeTunnelKey(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (IsIpv6Tunnel(key)) {
        TNQ_EncodeIpv6SessionTlv(key, out, ctx);
    } else {
        TNQ_EncodeP2pSessionTlv(key, out, ctx);
    }
}

// The key comes from uiLspNameId alone, so a change in any other field leads to the same record.
void EncodeStaticCrLspKey(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeCrStaticLspKeyTlv(MakeStaticCrLspKey(crLsp.uiLspNameId), out, ctx);
}

}  // namespace

// Any nonzero flags value asks for a rewrite: 0 passes false to Write, 1 or 4 passes true.
Result TNQ_COR_KOT_BackupIfcb(const TNQ_IF_CB_S& ifCb, uint32_t flags, TNQ_LOCAL_S& ctx) {
    // Having nothing to do counts as success, so callers need not test for a standby or for soft
    // reset themselves. The test comes before the buffers are allocated.
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "TNQ_COR_KOT_BackupIfcb.[uiIfIndex:%u]", ifCb.IfIndex);
    // Writers pass true here; deletes, which fill in only a key, pass false.
    RecordBuffers record(KotTable::TNQ_IFCB, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_EncodeIfcbKey(ifCb.IfIndex, record.Key());
    TNQ_EncodeHaiIfCbInfoTlvForRB(ifCb.IfIndex, &ifCb, record.Value(), ctx);
    // Must come after both encoders, since the key and the value are complete only then, and
    // before Write.
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: IfIndex=%u,IfState=%u.", ifCb.IfIndex, static_cast<unsigned>(ifCb.IfState));
        // Differs from the TNQ_ERR_FAILED of a failed allocation, so that a caller can tell a
        // record that will never fit from a failure that may pass.
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(flags != 0);
    TNQ_INFO(ctx, "Backup ifcb to kot result(ret:0x%x).", result);
    return result;
}

Result TNQ_COR_KOT_DeleteIfcb(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    RecordBuffers record(KotTable::TNQ_IFCB, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_EncodeIfcbKey(ifCb.IfIndex, record.Key());
    const Result result = record.Delete();
    // The failure is logged and also handed back, so the caller still has to deal with the result.
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete ifcb from kot fail.");
    return result;
}

Result TNQ_COR_KOT_BackupTunnelCb(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_BackupTunnelCb(tunnel, false, ctx);
}

Result TNQ_COR_KOT_BackupTunnelCb(const TNQ_TUNNEL_CB_S& tunnel, bool rewrite, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    // Only IPv6 keys are held back by the skip flag; an IPv4 tunnel goes on to the general test.
    if (IsIpv6Tunnel(key) && SkipsIpv6(ctx)) return TNQ_OK;
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "KOT backup tunnel.[%s,usKeyType:%u]", TunnelKeyText(key).c_str(), Raw(key.type));
    RecordBuffers record(TunnelTable(key), true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    EncodeTunnelKey(key, record.Key(), ctx);
    TNQ_EncodeHaiUpdTnnlInfo(tunnel, record.Value(), ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: Type=%u,tunnelkey(%s).", Raw(key.type), TunnelKeyText(key).c_str());
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup tunnelcb to kot result(ret:0x%x).", result);
    return result;
}

// Needs only the key, not the tunnel's control block. The IPv6 test mirrors the writer's, so no
// delete is sent for a tunnel that the writer would skip.
Result TNQ_COR_KOT_DeleteTunnelCb(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (IsIpv6Tunnel(key) && SkipsIpv6(ctx)) return TNQ_OK;
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    RecordBuffers record(TunnelTable(key), false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    EncodeTunnelKey(key, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete tunnel cb from kot fail.");
    return result;
}

namespace {

// A group carries no address family of its own here, so that of its working tunnel decides; the
// protection tunnel is not consulted. If the working tunnel is not found, the group counts as not
// IPv6 and is stored even while IPv6 objects are skipped.
bool IsIpv6Group(const TNQ_TUNNEL_GROUP_CB_S& group, const TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* working = TNQ_GetTunnelCBByFtid(group.uiWorkingFTunnelId, ctx);
    return working && IsIpv6Tunnel(working->TunnelKey);
}

}  // namespace

Result TNQ_COR_KOT_BackupTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, uint32_t tableOper, TNQ_LOCAL_S& ctx) {
    // The flag is tested first, so the working tunnel is looked up only while IPv6 objects are
    // being skipped.
    if (SkipsIpv6(ctx) && IsIpv6Group(group, ctx)) return TNQ_OK;
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "KOT backup tunnel-group.[uiTunnelGroupIndex:%u]", group.uiTunnelGroupIndex);
    RecordBuffers record(KotTable::TNQ_TNLGRP, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_EncodeTnlGrpKey(group.uiTunnelGroupIndex, record.Key());
    TNQ_EncodeHaiUpdTnlGrpInfo(group, record.Value(), ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: GroupIndex=%u,WorkingFTunnelId=%u,ProtectionFTunnelId=%u.", group.uiTunnelGroupIndex,
                         group.uiWorkingFTunnelId, group.uiProtectionFTunnelId);
        return TNQ_KOT_DECLINED;
    }
    // As with interfaces, any nonzero tableOper means a rewrite.
    const Result result = record.Write(tableOper != 0);
    TNQ_INFO(ctx, "Backup tunnel group to kot result(ret:0x%x).", result);
    return result;
}

Result TNQ_COR_KOT_DeleteTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    // The family is worked out afresh at this moment. If the working tunnel has already gone, the
    // group counts as not IPv6 and the delete goes ahead.
    if (SkipsIpv6(ctx) && IsIpv6Group(group, ctx)) return TNQ_OK;
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    RecordBuffers record(KotTable::TNQ_TNLGRP, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_COR_KOT_EncodeTnlGrpKey(group.uiTunnelGroupIndex, record.Key());
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete tunnel group from kot fail.");
    return result;
}

Result TNQ_COR_KOT_BackupLspXc(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_BackupLspXc(lsp, false, ctx);
}

// The value's length grows with the LSP: two in-segments and one out-segment without a ring make 1
// + 2 + 1 = 4 TLVs before the extended information is added. The check of the fit therefore
// depends on how many segments there are, and has to wait until the last encoder has run.
Result TNQ_COR_KOT_BackupLspXc(const TNQ_LSP_CB_S& lsp, bool rewrite, TNQ_LOCAL_S& ctx) {
    if (!IsStoredXc(lsp.key.type) || !TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "KOT backup LSP-XC info.[uiLspXcIndex:%u]", lsp.LspXcIndex);
    RecordBuffers record(KotTable::TNQ_LSPXC, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeTlvLspKey(lsp.key, record.Key(), ctx);
    TlvWriter& value = record.Value();
    TNQ_COR_KOT_EncodeLspInfo(lsp, value);
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) TNQ_COR_KOT_EncodeInSegInfo(inSeg, value);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) TNQ_COR_KOT_EncodeOutSegInfo(outSeg, value);
    // The ring part is optional; an LSP without RingInfo simply has no such TLV in its record.
    if (lsp.RingInfo) TNQ_COR_KOT_EncodeRingProtectionInfo(*lsp.RingInfo, value, ctx);
    TNQ_EncHaiUpdExtendLspInfo(lsp, value, ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: usKeyType=%u,lspkey(%s).", Raw(lsp.key.type), LspKeyText(lsp.key).c_str());
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup lsp xc kot result(ret:0x%x).", result);
    return result;
}

Result TNQ_COR_KOT_DeleteLspXc(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The same type test as in the writer, so a key type that is never stored causes no delete.
    if (!IsStoredXc(key.type) || !TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    RecordBuffers record(KotTable::TNQ_LSPXC, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeTlvLspKey(key, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete lsp xc from kot fail.");
    return result;
}

Result TNQ_COR_KOT_BackupEgressOam(const TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_BackupEgressOam(node, false, ctx);
}

// Only the key of the given node is used. The value is encoded from the node that the egress OAM
// table holds under that key, so the caller's other fields have no effect on the record.
Result TNQ_COR_KOT_BackupEgressOam(const TNQ_EGRESS_OAM_NODE_S& given, bool rewrite, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = given.key;
    if (IsIpv6Oam(key) && SkipsIpv6(ctx)) return TNQ_OK;
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    const TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    // A key with no node in the table writes nothing and still answers TNQ_OK, so success does not
    // prove that a record exists.
    if (!TNQ_EXPECT(node)) return TNQ_OK;
    RecordBuffers record(OamTable(key), true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeTlvLspKey(key, record.Key(), ctx);
    // The mismatch argument is passed as 0 for every stored record, whatever the node holds.
    TNQ_EncodeHaiUpdEgressOam(*node, record.Value(), kWithoutMismatch, ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: usKeyType=%u,Egress=%u,TnnID=%u,LspID=%u.", Raw(key.type), key.ipv4.egress,
                         key.tunnelId, key.lspId);
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup egress oam kot result(ret:0x%x).", result);
    return result;
}

// Does not look the node up, unlike the writer, so it works whether or not the node is still in
// the table.
Result TNQ_COR_KOT_DeleteEgressOam(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (IsIpv6Oam(key) && SkipsIpv6(ctx)) return TNQ_OK;
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    RecordBuffers record(OamTable(key), false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeTlvLspKey(key, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete egress oam from kot fail.");
    return result;
}

Result TNQ_COR_KOT_BackupStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    return TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, false, ctx);
}

// Has no IPv6 filter, unlike the tunnel and OAM writers: the key is built from a name id and
// carries no address. The value is a single TLV of fixed size.
Result TNQ_COR_KOT_BackupStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool rewrite, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "KOT backup static-cr-lsp info.[uiLspNameId:%u]", crLsp.uiLspNameId);
    RecordBuffers record(KotTable::TNQ_STATICCRLSP, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    EncodeStaticCrLspKey(crLsp, record.Key(), ctx);
    TNQ_COR_KOT_EncStaticCrLspInfo(crLsp, record.Value());
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: usKeyType=%u,uiLspNameId=%u,enLsrRole=%u.", Raw(LspKeyType::StaticCr),
                         crLsp.uiLspNameId, static_cast<unsigned>(crLsp.LsrRole));
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup static-cr-lsp kot result(ret:0x%x).", result);
    return result;
}

// Takes the whole object but reads only its uiLspNameId, which must still be the one the record
// was written under.
Result TNQ_COR_KOT_DeleteStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    RecordBuffers record(KotTable::TNQ_STATICCRLSP, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    EncodeStaticCrLspKey(crLsp, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete static-cr-lsp info from kot fail.");
    return result;
}
