// The stages of a batch backup. Between two messages objects come and go, so a stage resumes at a key. What
// changes behind its cursor is not lost: real-time backup runs all through the batch.
#include <functional>

#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "tnq/walk.h"

namespace {

// Limits `add` to one message's share of objects. Like `add`, it says whether the object is out.
// A copy has a share of its own, so a walk over two trees takes this by reference.
template <class Add>
auto Rationed(Add add) {
    return [add, left = TNQ_HAI_OBJECTS_PER_BATCH_MSG](auto& object) mutable {
        if (left == 0) return false;
        --left;
        return add(object);
    };
}

// Walks objects that their owner hands out by name id: `from` gives the first id that is not below its own.
template <class From, class Add>
bool WalkNameIds(From from, uint32_t& cursor, Add add, TNQ_LOCAL_S& ctx) {
    while (const std::optional<uint32_t> nameId = from(cursor, ctx)) {
        cursor = *nameId;
        if (!add(cursor)) return false;
        if (++cursor == 0) break;
    }
    return true;
}

bool TNQ_PackTnqHaiBBMsgIfCb(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto add = [&](const TNQ_IF_CB_S& ifCb) {
        if (TNQ_AddIfItFits(out, [&] { TNQ_EncodeHaiIfCbInfoTlvForRB(ifCb.IfIndex, &ifCb, out, ctx); })) return true;
        TNQ_ERROR(ctx, "Batch backup ifcb data,BufferLen is not enough![uiIfIndex:%u,usBufferLen:%zu,usMsgLen:%zu]",
                  ifCb.IfIndex, out.Capacity(), out.Length());
        return false;
    };
    return TNQ_WalkWhile(ctx.lsps.interfaces, batch.ifIndex, Rationed(add));
}

bool TNQ_PackTnqHaiBBMsgTnnl(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto add = [&](const TNQ_TUNNEL_CB_S& tunnel) {
        return TNQ_AddIfItFits(out, [&] { TNQ_EncodeHaiUpdTnnlInfo(tunnel, out, ctx); });
    };
    auto rationed = Rationed(add);
    return TNQ_WalkBothWhile(ctx.tunnels.byKey, ctx.tunnels.byIpv6Key, batch.tunnel, std::ref(rationed));
}

// A segment-routed LSP whose delete waits for the standby's answer is going. The release may already have
// reached the standby, with its answer still on the way: a copy in the batch would come after it and stay there.
bool DeleteWaitsForStandby(const TNQ_LSP_CB_S& lsp) {
    return (lsp.SrteLabeStack && lsp.SrteLabeStack->IsWaitintSlaveDelRsp) ||
           (lsp.Ipv6SIDLsp && lsp.Ipv6SIDLsp->IsWaitintSlaveDelRsp);
}

bool TNQ_PackTnqHaiBBMsgLsp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // If a half-sent LSP has gone, the next one must start at its beginning.
    if (!TNQ_GetLspCbByKey(batch.lsp, ctx)) batch.withinLsp = {};
    const auto add = [&](const TNQ_LSP_CB_S& lsp) {
        return DeleteWaitsForStandby(lsp) || TNQ_EncodeHaiLspInfoTlvForBB(lsp, batch.withinLsp, out, ctx);
    };
    auto rationed = Rationed(add);
    return TNQ_WalkBothWhile(ctx.lsps.byKey, ctx.lsps.ipv6ByKey, batch.lsp, std::ref(rationed));
}

}  // namespace

void TNQ_PackTnqHaiMsgBBUpdIfcb(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup ifcb data!");
    if (!TNQ_PackTnqHaiBBMsgIfCb(batch, out, ctx)) return;
    TNQ_INFO(ctx, "Finish batch backup ifcb data!");
    batch.stage = BatchStage::DataLinks;
}

void TNQ_PackTnqHaiMsgBBUpdTnl(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Batch backup tunnel data!");
    if (!TNQ_PackTnqHaiBBMsgTnnl(batch, out, ctx)) return;
    TNQ_INFO(ctx, "Finish batch backup tunnel data!");
    batch.stage = BatchStage::Lsps;
}

void TNQ_PackTnqHaiMsgBBUpdLsp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Batch backup lsp data!");
    if (!TNQ_PackTnqHaiBBMsgLsp(batch, out, ctx)) return;
    TNQ_INFO(ctx, "Finish batch backup lsp data!");
    batch.stage = BatchStage::TunnelGroups;
}

bool TNQ_PackTnqHaiBBMsgBisLspReq(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto add = [&](uint32_t nameId) {
        const size_t before = out.Length();
        TNQ_EncodeHaiBiSLspReqNodeTlvForBB(*TNQ_SLSPM_GetSlspReqNode(nameId, ctx), out, ctx);
        if (!out.Overflowed()) return true;
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "Batch backup bistatic lsp req data![usBufferLen:%zu,usCheckLen:%zu,usBufferLen:%zu]", before,
                  out.Length() - before, out.Capacity());
        out.Rewind(before);
        return false;
    };
    return WalkNameIds(TNQ_SLSPM_SlspReqNodeFrom, batch.reqNodeNameId, Rationed(add), ctx);
}

bool TNQ_PackTnqHaiBBMsgBisLspInfo(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto add = [&](uint32_t nameId) {
        const TNQ_SLSPM_BISTATICLSP_S& slsp = *TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
        return TNQ_AddIfItFits(out, [&] { TNQ_EncodeHaiBiSLspInfoTlvForBB(slsp, out, ctx); });
    };
    return WalkNameIds(TNQ_SLSPM_BiSlspFrom, batch.biSlspNameId, Rationed(add), ctx);
}
