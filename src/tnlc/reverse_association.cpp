// A tunnel's reverse LSPs: those of the tunnel that runs the other way, named by their LSP ids, and the
// reverse static LSP, named by its name id. Each has a node that leads from the reverse LSP back to this
// tunnel, and the forwarding engines hold it too.
//
// A request is compared with what the tunnel had before it, so this runs before the tunnel takes the
// request's data over. The reverse tunnel keys are compared as the tunnel keys they stand for, field by field,
// whatever type word the copy at hand carries; their ids alone say which LSPs are the same.
#include "store/reverse_association.h"

#include "fes/download.h"
#include "store/srtp.h"
#include "tnlc/association.h"
#include "tnlc/slots.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

enum class ReverseChange : uint8_t {
    None = 0,
    Same = 1,
    DynamicAdd = 2,
    DynamicUpdate = 3,
    DynamicDelete = 4,
    StaticAdd = 5,
    StaticUpdate = 6,
    StaticDelete = 7,
};

// Only so many of a table take part.
constexpr uint32_t kMostReverseLsps = 0xFF;

uint8_t CountOf(uint16_t count) { return static_cast<uint8_t>(count & kMostReverseLsps); }

// TEM names an IPv4 reverse tunnel with the type word 0, which no tunnel key has and under which any two keys
// compare equal; the standby and the stored record name it as the P2P tunnel that it is.
TNQ_TUNNEL_KEY_S ReverseTunnelKeyOf(const ReverseLspParameters& reverse) {
    TNQ_TUNNEL_KEY_S key = reverse.stReverseTunnelKey;
    if (!key.IsIpv6()) key.type = TunnelKeyType::P2p;
    return key;
}

bool SameReverseTunnel(const ReverseLspParameters& a, const ReverseLspParameters& b) {
    return TNQ_CompareTunnelKey(ReverseTunnelKeyOf(a), ReverseTunnelKeyOf(b)) == 0;
}

void TNQ_FillLspKey(LspKeyType type, TNQ_LSP_KEY_S& key, const ReverseLspParameters& reverse, uint16_t lspId,
                    uint32_t nameId) {
    key = type == LspKeyType::P2p ? TNQ_ReverseLspKey(reverse, lspId) : MakeStaticCrLspKey(nameId);
}

void TNQ_CheckReverseAssociation(ReverseChange change, const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel,
                                 TNQ_LOCAL_S& ctx) {
    if (change != ReverseChange::Same) return;
    TNQ_REVERSE_ASSOC_NODE_S* node = ctx.lsps.reverseAssociations.Find(key);
    if (!node || node->FTunnelId == tunnel.FTunnelId) return;
    TNQ_INFO(ctx, "update Reverse Node by Tunnelcb, oldFtid %u newFtid %u.", node->FTunnelId, tunnel.FTunnelId);
    node->FTunnelId = tunnel.FTunnelId;
    TNQ_DownloadReverseAssocToFES(key, tunnel, FESI_OPER_UPDATE, ctx);
}

void Add(const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_AddReverseAssociationNode(key, tunnel, ctx);
    TNQ_DownloadReverseAssocToFES(key, tunnel, FESI_OPER_UPDATE, ctx);
}

void Delete(const TNQ_LSP_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (TNQ_ReverseLspLeadsToAnotherTunnel(key, tunnel, ctx)) return;
    TNQ_DownloadReverseAssocToFES(key, tunnel, FESI_OPER_DELETE, ctx);
    TNQ_DelReverseAssociationNode(key, ctx);
}

Result TNQ_ProReverseAssociation(ReverseChange change, const TNQ_LSP_KEY_S& oldKey, const TNQ_LSP_KEY_S& newKey,
                                 const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Process Reverse associate :ChangeType is %u.", Raw(change));
    switch (change) {
        case ReverseChange::DynamicUpdate:
        case ReverseChange::StaticUpdate:
            TNQ_INFO(ctx, "Reverse LSP :Update opreation.");
            Delete(oldKey, tunnel, ctx);
            Add(newKey, tunnel, ctx);
            break;
        case ReverseChange::DynamicDelete:
        case ReverseChange::StaticDelete:
            TNQ_INFO(ctx, "Reverse LSP :Delete opreation.");
            Delete(oldKey, tunnel, ctx);
            break;
        case ReverseChange::DynamicAdd:
        case ReverseChange::StaticAdd:
            TNQ_INFO(ctx, "Reverse LSP :Add opreation.");
            Add(newKey, tunnel, ctx);
            break;
        default: break;
    }
    return TNQ_OK;
}

ReverseChange TNQ_JudgeSlspReverseAssoChange(const Request& request, const TNQ_TUNNEL_CB_S& tunnel,
                                             TNQ_LSP_KEY_S& oldKey, TNQ_LSP_KEY_S& newKey, TNQ_LOCAL_S& ctx) {
    const uint32_t oldId = tunnel.ReverseSlspNameId;
    const uint32_t newId = request.uiReverseSlspNameId;
    TNQ_INFO(ctx, "ReverselspInfo: OldReverseSlspNameId is %u, NewReverseSlspNameId is %u.", oldId, newId);
    if (newId != 0) newKey = MakeStaticCrLspKey(newId);
    if (oldId != 0) oldKey = MakeStaticCrLspKey(oldId);
    if (oldId == newId) return ReverseChange::Same;
    if (oldId == 0) return ReverseChange::StaticAdd;
    return newId != 0 ? ReverseChange::StaticUpdate : ReverseChange::StaticDelete;
}

// The larger of the two counts, and each.
uint8_t TNQ_GetDynReverseAssoLspIdCount(const Request& request, const TNQ_TUNNEL_CB_S& tunnel, uint8_t& oldCount,
                                        uint8_t& newCount) {
    oldCount = tunnel.ReverseLspInfo ? CountOf(tunnel.ReverseLspInfo->usReverseLspCount) : 0;
    oldCount = std::min<size_t>(oldCount, tunnel.ReverseLspKeyTbl.size());
    newCount = request.pReverseLspEntry ? CountOf(request.reverse.usReverseLspCount) : 0;
    return std::max(oldCount, newCount);
}

bool HasLspId(std::span<const ReverseLspEntry> entries, uint16_t lspId) {
    return std::ranges::any_of(entries, [&](const ReverseLspEntry& entry) { return entry.LspId == lspId; });
}

ReverseChange TNQ_FindOldLspKeyNewMsg(const Request& request, const TNQ_TUNNEL_CB_S& tunnel, uint8_t index,
                                      uint8_t newCount, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const ReverseLspParameters& old = *tunnel.ReverseLspInfo;
    const uint16_t lspId = tunnel.ReverseLspKeyTbl[index].LspId;
    TNQ_FillLspKey(LspKeyType::P2p, key, old, lspId, 0);
    const std::span<const ReverseLspEntry> entries(request.pReverseLspEntry, newCount);
    if (SameReverseTunnel(old, request.reverse) && HasLspId(entries, lspId)) return ReverseChange::Same;
    TNQ_INFO(ctx, "Can not find Old lsp key in new msg, need to notify old info");
    return ReverseChange::DynamicDelete;
}

ReverseChange TNQ_FindNewLspKeyNewMsg(const Request& request, const TNQ_TUNNEL_CB_S& tunnel, uint8_t index,
                                      uint8_t oldCount, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const uint16_t lspId = request.pReverseLspEntry[index].LspId;
    TNQ_FillLspKey(LspKeyType::P2p, key, request.reverse, lspId, 0);
    if (tunnel.ReverseLspInfo && SameReverseTunnel(*tunnel.ReverseLspInfo, request.reverse) &&
        HasLspId(tunnel.ReverseLspKeyTbl.first(oldCount), lspId)) {
        TNQ_INFO(ctx, "Find new lsp key in old tunnel entry.");
        return ReverseChange::Same;
    }
    TNQ_INFO(ctx, "Can not find new lsp key in old tunnel entry, need to add.");
    return ReverseChange::DynamicAdd;
}

void TNQ_ProcessDynReverseAssociation(const Request& request, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    uint8_t oldCount = 0;
    uint8_t newCount = 0;
    if (TNQ_GetDynReverseAssoLspIdCount(request, tunnel, oldCount, newCount) == 0) {
        TNQ_INFO(ctx, "Process dyn Reverse associate :no change.");
        return;
    }
    const TNQ_LSP_KEY_S none{};
    TNQ_INFO(ctx, "process old info.");
    for (uint8_t index = 0; index < oldCount; ++index) {
        TNQ_LSP_KEY_S key{};
        const ReverseChange change = TNQ_FindOldLspKeyNewMsg(request, tunnel, index, newCount, key, ctx);
        TNQ_INFO(ctx, "Process dyn Reverse associate :ChangeType is %u.", Raw(change));
        if (change == ReverseChange::Same) {
            TNQ_INFO(ctx, "Process dyn Reverse associate[%u] :no change.", index);
            TNQ_CheckReverseAssociation(change, key, tunnel, ctx);
        } else {
            TNQ_ProReverseAssociation(ReverseChange::DynamicDelete, key, none, tunnel, ctx);
        }
    }
    TNQ_INFO(ctx, "process new info.");
    for (uint8_t index = 0; index < newCount; ++index) {
        TNQ_LSP_KEY_S key{};
        const ReverseChange change = TNQ_FindNewLspKeyNewMsg(request, tunnel, index, oldCount, key, ctx);
        if (change == ReverseChange::Same) {
            TNQ_INFO(ctx, "Process dyn Reverse associate[%u] :no change.", index);
            TNQ_CheckReverseAssociation(change, key, tunnel, ctx);
        } else {
            TNQ_ProReverseAssociation(ReverseChange::DynamicAdd, none, key, tunnel, ctx);
        }
    }
}

// Whether the request says anything of a reverse tunnel, in either form.
bool HasReverseInfo(const Request& request) {
    return request.reverse.ucReverseLspIpv4Flag != 0 || (request.ucPresentFlags & TNQ_TNNL_FLAG_REVERSE_LSP_INFO);
}

// Gives the tunnel the reverse info, or takes it away; `report` says that it went.
void KeepReverseInfo(TNQ_TUNNEL_CB_S& tunnel, const ReverseLspParameters* reverse, const char* report,
                     TNQ_LOCAL_S& ctx) {
    if (!reverse) {
        if (!tunnel.ReverseLspInfo) return;
        TNQ_Delete(std::exchange(tunnel.ReverseLspInfo, nullptr));
        TNQ_INFO(ctx, "%s", report);
        return;
    }
    if (!tunnel.ReverseLspInfo) tunnel.ReverseLspInfo = TNQ_New<ReverseLspParameters>(MemClass::TunnelCompanion, ctx);
    if (tunnel.ReverseLspInfo) *tunnel.ReverseLspInfo = *reverse;
}

}  // namespace

Result TNQ_ProcessReverseAssociation(const Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "The TnnlType is SR-TE, no need proc rsvp or static reverse assoc.");
        return TNQ_OK;
    }
    TNQ_LSP_KEY_S oldKey{};
    TNQ_LSP_KEY_S newKey{};
    const ReverseChange change = TNQ_JudgeSlspReverseAssoChange(request, tunnel, oldKey, newKey, ctx);
    if (change == ReverseChange::Same) {
        TNQ_INFO(ctx, "Process slsp Reverse associate :no change.");
        TNQ_CheckReverseAssociation(change, newKey, tunnel, ctx);
    } else {
        TNQ_INFO(ctx, "Process slsp Reverse associate :ChangeType is %u.", Raw(change));
        TNQ_ProReverseAssociation(change, oldKey, newKey, tunnel, ctx);
    }
    TNQ_ProcessDynReverseAssociation(request, tunnel, ctx);
    return TNQ_OK;
}

void TNQ_ProcTunnelCbReverseLspInfo(TNQ_TUNNEL_CB_S& tunnel, const Request& request, TNQ_LOCAL_S& ctx) {
    KeepReverseInfo(tunnel, HasReverseInfo(request) ? &request.reverse : nullptr,
                    "No reverse LSP in new msg, free tunnelcb reverse LSP.", ctx);
}

// The associations compare the request with what the tunnel has, so the tunnel takes the new data last.
void TNQ_TakeReversePath(Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_ProcessReverseAssociation(request, tunnel, ctx);
    // Every stack of the tunnel's LSPs carries its remote label. The slots send them again when an LSP of theirs
    // meets a new one; when none did, as while the tunnel is down, they go from here.
    const bool newRemoteLabel = tunnel.RemoteLabel != request.uiRemoteLabel;
    tunnel.RemoteLabel = request.uiRemoteLabel;
    if (newRemoteLabel && tunnel.Is(TNQ_TNNL_TYPE_SRTE)) TNQ_DownloadStacksOfTunnelLsps(tunnel, ctx);
    TNQ_ProcessUpdateSrTpReverseAssociation(request.reverse, tunnel, ctx);
    TNQ_ProcTunnelCbReverseLspInfo(tunnel, request, ctx);

    TNQ_Delete(tunnel.ReverseLspKeyTbl.data());
    ReverseLspEntry* entries = std::exchange(request.pReverseLspEntry, nullptr);
    tunnel.ReverseLspKeyTbl = {entries, entries ? request.reverse.usReverseLspCount : size_t{0}};
    tunnel.ReverseSlspNameId = request.uiReverseSlspNameId;
}

void TNQ_SlaveProcTunnelCbReverseLspInfo(TNQ_TUNNEL_CB_S& tunnel, const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    KeepReverseInfo(tunnel, image.Has(TNQ_TNNL_FLAG_REVERSE_LSP_INFO) ? &image.ReverseLspInfo : nullptr,
                    "No reverse LSP in new msg, free slave tunnelcb reverse LSP.", ctx);
}

SavedReverseLspInfo TNQ_SaveOldTnlcbReverseLspInfo(const TNQ_TUNNEL_CB_S& tunnel) {
    if (!tunnel.ReverseLspInfo) return std::nullopt;
    return *tunnel.ReverseLspInfo;
}

bool TNQ_IsTnlReverseLspKeyChanged(const TNQ_TUNNEL_CB_S& tunnel, const SavedReverseLspInfo& saved) {
    if (!saved) return tunnel.ReverseLspInfo != nullptr;
    return !tunnel.ReverseLspInfo || !SameReverseTunnel(*saved, *tunnel.ReverseLspInfo);
}

bool TNQ_IsNeedUpdateTunnelCbReverseLspInfo(const TNQ_TUNNEL_CB_S& tunnel, const ReverseLspParameters* stored) {
    if (!stored || !tunnel.ReverseLspInfo) return (stored != nullptr) != (tunnel.ReverseLspInfo != nullptr);
    return stored->usReverseLspCount != tunnel.ReverseLspInfo->usReverseLspCount ||
           !SameReverseTunnel(*stored, *tunnel.ReverseLspInfo);
}

TNQ_TUNNEL_KEY_S TNQ_GetReverseLspInfoTnnlKey(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.ReverseLspInfo ? ReverseTunnelKeyOf(*tunnel.ReverseLspInfo) : TNQ_TUNNEL_KEY_S{};
}

ReverseP2pTunnelKey TNQ_GetReverseLspInfoP2pTnnlKey(const TNQ_TUNNEL_CB_S& tunnel) {
    if (!tunnel.ReverseLspInfo) return {};
    const TNQ_TUNNEL_KEY_S& key = tunnel.ReverseLspInfo->stReverseTunnelKey;
    if (key.IsIpv6()) return {};
    return {key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId};
}

uint8_t TNQ_GetReverseLspCount(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.ReverseLspInfo ? CountOf(tunnel.ReverseLspInfo->usReverseLspCount) : 0;
}
