// The batch update that re-sends every registered tunnel and every egress OAM to GTPOAM after it restarts or
// asks to be smoothed. One entry drives the whole batch: each pack fills one message from the cursors that the
// entry keeps, a tunnel name index and then an LSP key, so that what comes and goes meanwhile is simply found
// or not when its turn comes.
//
// Tunnels and egress OAMs without a session are passed over but still looked at; a pack looks at a bounded number
// of them, so that a tree that mostly has none is walked over several messages rather than in one, and says how
// many to the channel, whose slice then ends after so many however few bytes their messages held. A batch
// gives GTPOAM the sessions that are asked for and no other: an egress OAM that asks for none gets none from it.
#include "channels/gtpoami_codec.h"
#include "ha/server_smoothing.h"
#include "tnq/state/lsp_store.h"

using namespace gtpoami;

namespace {

constexpr uint32_t kObjectsPerPack = 500;
constexpr uint32_t kVisitsPerPack = 1000;
constexpr size_t kTunnelTlvSize = 48;
constexpr size_t kTunnelIpv6TlvSize = 72;
constexpr size_t kEgressOamSize = 76;
constexpr size_t kEgressOamIpv6Size = 88;

// A tunnel or an egress OAM has a session at GTPOAM while its request mode asks for one.
template <typename Object>
bool HasSession(const Object& object) {
    return (object.OamInfo.OamReqMode & TNQ_OAM_REQ_SESSION) != 0;
}

bool IsIpv6Form(const TNQ_TUNNEL_CB_S& tunnel) { return tunnel.Is(TNQ_TNNL_TYPE_IPV6) || tunnel.Is(TNQ_TNNL_TYPE_SRH); }

TNQ_PACK_MSG_PARA_S BatchParameters(const TNQ_PACK_MSG_PARA_S& pack, uint16_t tlvType) {
    TNQ_PACK_MSG_PARA_S tlv = pack;
    tlv.usMsgType = MSG_GTPOAMI_TYPE_BATCH_UPDATE;
    tlv.usTlvType = tlvType;
    tlv.uiMsgSn = 0;
    return tlv;
}

// Packs from `object` on each object of `tree` that has a session, looking at a bounded number of them, which
// `visited` counts; `pack` writes one, or says false when it does not fit. Gives where the next message resumes,
// none after the last.
template <class Tree, class Pack>
typename Tree::Element* PackSessions(const Tree& tree, typename Tree::Element* object, uint32_t& visited, Pack pack) {
    uint32_t written = 0;
    for (uint32_t visits = 0; object; ++visits, ++visited) {
        if (visits == kVisitsPerPack) return object;
        typename Tree::Element* next = tree.Next(*object);
        if (HasSession(*object)) {
            if (!pack(*object)) return object;
            if (++written == kObjectsPerPack) return next;
        }
        object = next;
    }
    return nullptr;
}

TNQ_TUNNEL_CB_S* TNQ_PackGtpoamiSmoothMsg(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                          TNQ_GTPOAM_SMOOTH_ENTRY_S& entry, uint32_t& visited, TNQ_LOCAL_S& ctx) {
    auto packTunnel = [&](const TNQ_TUNNEL_CB_S& tunnel) {
        if ((IsIpv6Form(tunnel) ? kTunnelIpv6TlvSize : kTunnelTlvSize) > out.Room()) {
            ++ctx.peers.bfdBatchStops;
            return false;
        }
        entry.uiNumber = tunnel.StId;
        entry.uiSLspNameId = tunnel.PriSLspNameId;
        TNQ_GTPOAM_SESSION_ENTRY_S session{};
        session.uiKind = EntryKind::Session;
        session.uiNumber = tunnel.StId;
        session.uiSLspNameId = tunnel.PriSLspNameId;
        const uint16_t tlvType = TNQ_GetGtpoamTnlSessionTlvType(tunnel.OamInfo.OamServiceType);
        TNQ_EncodeTlvGtpoamiTnlDetect(BatchParameters(pack, tlvType), out, session, tunnel, ctx);
        return true;
    };
    return PackSessions(ctx.tunnels.byStId, ctx.tunnels.byStId.FindOrNext(entry.uiNumber), visited, packTunnel);
}

void TNQ_PackGtpoamiEgressOam(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_EGRESS_OAM_NODE_S& node,
                              TNQ_LOCAL_S& ctx) {
    TNQ_GTPOAM_EGRESS_OAM_ENTRY_S copy{};
    copy.uiKind = EntryKind::EgressOam;
    copy.uiNumber = node.OamInfo.OamBackwardTnlNameID;
    copy.key = node.key;
    TNQ_EncodeTlvGtpoamiEgressOam(BatchParameters(pack, TNQ_GtpoamEgressOamTlvType(node.key)), out, copy, ctx);
}

TNQ_EGRESS_OAM_NODE_S* TNQ_PackGtpoamiEgressOamSmoothMsg(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                                         const TNQ_GTPOAM_SMOOTH_ENTRY_S& entry, uint32_t& visited,
                                                         TNQ_LOCAL_S& ctx) {
    auto packNode = [&](const TNQ_EGRESS_OAM_NODE_S& node) {
        if ((node.key.IsIpv6() ? kEgressOamIpv6Size : kEgressOamSize) > out.Room()) return false;
        TNQ_PackGtpoamiEgressOam(out, pack, node, ctx);
        return true;
    };
    return PackSessions(ctx.lsps.egressOam, ctx.lsps.egressOam.FindOrNext(entry.stEgressOamCursor), visited, packNode);
}

void StartEgressPass(TNQ_GTPOAM_SMOOTH_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_EGRESS_OAM_NODE_S* first = ctx.lsps.egressOam.First();
    if (!first) return;
    entry.ucPhase = kBatchEgressOam;
    entry.stEgressOamCursor = first->key;
}

}  // namespace

Result TNQ_PackGtpoamiMsgSmoothData(const TNQ_PACK_MSG_PARA_S& pack, TNQ_GTPOAM_SMOOTH_ENTRY_S& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    constexpr size_t kHeader = sizeof(GTPOAMI_MSG_HEADER_S);
    TNQ_INFO(ctx, "Pack smooth data message to tpoam.");
    GTPOAMI_MSG_HEADER_S* header = nullptr;
    uint32_t visited = 0;
    if (out.Room() >= kHeader) {
        header = &out.Add<GTPOAMI_MSG_HEADER_S>();
        if (entry.ucPhase == kBatchTunnels) {
            TNQ_INFO(ctx, "Smooth tpoam tunnel data!");
            if (const TNQ_TUNNEL_CB_S* resume = TNQ_PackGtpoamiSmoothMsg(out, pack, entry, visited, ctx)) {
                TNQ_INFO(ctx, "Smooth tpoam tunnel need more times!");
                entry.uiNumber = resume->StId;
            } else {
                TNQ_INFO(ctx, "Finish smooth tpoam tunnel data!");
                entry.ucPhase = kBatchDone;
                entry.uiSLspNameId = 0;
                StartEgressPass(entry, ctx);
            }
        }
        if (entry.ucPhase == kBatchEgressOam) {
            TNQ_INFO(ctx, "Smooth gtpoam egress oam!");
            if (const TNQ_EGRESS_OAM_NODE_S* resume =
                    TNQ_PackGtpoamiEgressOamSmoothMsg(out, pack, entry, visited, ctx)) {
                entry.stEgressOamCursor = resume->key;
            } else {
                TNQ_INFO(ctx, "Finish gfd egress oam!");
                entry.ucPhase = kBatchDone;
                entry.stEgressOamCursor = {};
            }
        }
    }
    QWIXT_CountWalkedObjects(ctx.peers.gtpoam.gtpoami, visited);
    const bool hasData = out.Length() > kHeader;
    const Result decision =
        TNQ_PackMsgProc(entry.ucPhase, entry.ucPackAgain, ctx.peers.gtpoam, hasData, std::nullopt, ctx);
    if (decision != TNQ_OK) {
        out.Rewind(0);
        return decision;
    }
    if (!TNQ_EXPECT(header)) return TNQ_ERR_CANNOT_PACK;
    header->usMsgLen = static_cast<uint16_t>(out.Length());
    header->ucMsgType = MSG_GTPOAMI_TYPE_BATCH_UPDATE;
    header->uiSeqNum = pack.uiMsgSn;
    header->fixedOne = kHeaderFixedOne;
    TNQ_INFO(ctx, "TNQ send msg batch update tunnel to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u],",
             unsigned{header->ucMsgType}, header->uiTransNum.value(), header->uiSeqNum.value(),
             unsigned{header->usMsgLen.value()});
    return TNQ_OK;
}
