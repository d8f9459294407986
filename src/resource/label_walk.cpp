// Lists the labels that TNQ holds in a pool, for a smoothing or a verification. A pool is walked in phases,
// one for each kind of object that can hold a label:
//
//     dynamic pool   in-segments, stick labels
//     static pool    in-segments of static and ring LSPs, ring backup labels, binding SIDs
//
// A smoothing keeps its place in the send entry. A verification hands it to the agent, which brings it
// back with the next request.
#include "ha/server_smoothing.h"
#include "ha/standby.h"
#include "resource/label.h"
#include "resource/label_codec.h"
#include "tnq/walk.h"

using namespace zobani;

namespace {

// Left free at the end of a message, so that one more label always fits.
constexpr size_t kReservedRoom = 96;
// A message ends once its walks have visited so many objects, counted or not, so that a walk over a great many
// in-segments of the other pool is spread over several messages.
constexpr uint32_t kVisitsPerMessage = 4096;

// One message being filled from a walk.
struct Listing {
    const TNQ_PACK_MSG_PARA_S& pack;
    ZobaniWalkEntry& walk;
    ZOBAN_MSG_S message;
    // Every object that the walks visited, counted or not, which the channel counts towards its slice.
    uint32_t visited = 0;

    bool IsFull() const { return message.Length() + kReservedRoom > pack.usBufferLen; }
};

// Only what is counted uses up a message's allowance; at a failure the walk stops, to try the object again.
enum class Visit { Skipped, Counted, Failed };

Result TNQ_BuildSmoothUpdataLabelMsgBody(const Listing& listing, uint32_t label) {
    return listing.pack.usMsgType == ENUM_MSG_ZOBANI_BATCH_UPDATE
               ? ZOBAN_BuildSmoothUpdataMsgBody(label, listing.message)
               : ZOBAN_BuildCheckDataMsgBody(label, listing.message);
}

// Whether the tree's end was reached. If not, the walk's cursor is at the object to go on with.
template <class Tree, class Visitor>
bool Walk(const Tree& tree, Listing& listing, Visitor visit) {
    uint32_t counted = 0;
    return TNQ_WalkWhile(tree, listing.walk.cursor, [&](const auto& object) {
        if (counted >= listing.walk.maxLabels || listing.IsFull() || listing.visited >= kVisitsPerMessage) {
            return false;
        }
        ++listing.visited;
        const Visit outcome = visit(object);
        if (outcome == Visit::Counted) ++counted;
        return outcome != Visit::Failed;
    });
}

// Whether a walk in which no object can qualify would reach the tree's end: only the first object could
// stop it. Such a walk lists nothing and may be left out, so that a pool that is empty costs no pass over
// every in-segment or LSP.
bool PassesOverAll(const Listing& listing) { return listing.walk.maxLabels > 0 && !listing.IsFull(); }

// A GMPLS LSP has its labels from its data links, and would never give them back to the agent. The in-segment
// knows its LSP's key type, so that a walk over every in-segment does not visit every LSP as well.
LabelPool PoolOf(const TNQ_IN_SEGMENT_CB_S& inSeg) {
    if (inSeg.lspKeyType == LspKeyType::Gmpls) return kNoPool;
    return HasStaticLabels(inSeg.lspKeyType) ? LabelPool::Static : LabelPool::Dynamic;
}

// An agent that has restarted took the channel's open requests with it, and nothing else would repeat them: an
// in-segment still waiting asks its pool again, for any label or for its own.
void AskAgainIfWaiting(const TNQ_IN_SEGMENT_CB_S& inSeg, LabelPool pool, TNQ_LOCAL_S& ctx) {
    if (inSeg.LabelState != TNQ_INSEG_STATUS_APPLY || PoolOf(inSeg) != pool) return;
    if (pool == LabelPool::Dynamic) {
        TNQ_SendZobaniAllocLabelMsg(inSeg.InSegIndex, LabelUse::InSegment, ctx);
    } else {
        TNQ_SendZobaniAllocSpecifyLabelMsg(inSeg.key.InLabel, inSeg.InSegIndex, LabelUse::InSegment, ctx);
    }
}

bool TNQ_PackZobaniBulkLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    const bool asksAgain = listing.pack.usMsgType == ENUM_MSG_ZOBANI_BATCH_UPDATE;
    if (listing.walk.pool == LabelPool::Static && ctx.lsps.staticLabelLsps == 0 && PassesOverAll(listing)) return true;
    return Walk(ctx.lsps.inSegsByIndex, listing, [&](const TNQ_IN_SEGMENT_CB_S& inSeg) {
        if (asksAgain) AskAgainIfWaiting(inSeg, listing.walk.pool, ctx);
        const uint32_t label = InLabelOf(inSeg);
        const bool isHeld = inSeg.LabelState == TNQ_INSEG_STATUS_READY && !IsSpecialLabel(label) &&
                            label != TNQ_INVALID_LABEL && !TNQ_IsMarkedCopyLeft(inSeg, ctx);
        if (!isHeld || PoolOf(inSeg) != listing.walk.pool) return Visit::Skipped;

        const Result result = TNQ_BuildSmoothUpdataLabelMsgBody(listing, TNQ_GetExtLabel(label, inSeg.InLabelVer));
        if (result == ZOBAN_OK) return Visit::Counted;
        TNQ_ERROR(ctx, "pack zoban label msg body failed, ret = 0x%x", result);
        return Visit::Failed;
    });
}

bool TNQ_PackZobaniBulStickLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    return Walk(ctx.lsps.stickLabelsByPlspId, listing, [&](const TNQ_STICK_LABEL_CB_S& stick) {
        if (!stick.LocalAllocFlag || stick.StickLabel == 0) return Visit::Skipped;

        if (Result result = TNQ_BuildSmoothUpdataLabelMsgBody(listing, stick.StickLabel); result != ZOBAN_OK) {
            TNQ_ERROR(ctx, "Build zoban smooth stick label msg body failed, [uiRet = 0x%x]", result);
            return Visit::Failed;
        }
        TNQ_INFO(ctx, "Build zoban smooth stick label[%u]", stick.StickLabel);
        return Visit::Counted;
    });
}

bool TNQ_PackZobaniBulRingBackupLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.staticLabelLsps == 0 && PassesOverAll(listing)) return true;
    return Walk(ctx.lsps.byXcIndex, listing, [&](const TNQ_LSP_CB_S& lsp) {
        if (!lsp.key.IsStatic()) return Visit::Skipped;
        const TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo;
        const bool isHeld =
            ring && IsGiven(ring->BackupLabel) && ring->BackupLabelState == RingBackupLabelState::Granted;
        if (!isHeld) return Visit::Counted;

        if (Result result = TNQ_BuildSmoothUpdataLabelMsgBody(listing, ring->BackupLabel); result != ZOBAN_OK) {
            TNQ_ERROR(ctx, "Build zoban smooth ring backup label msg body failed, [uiRet = 0x%x]", result);
            return Visit::Failed;
        }
        TNQ_INFO(ctx, "Build zoban smooth ring backup label[%u]", ring->BackupLabel);
        return Visit::Counted;
    });
}

bool TNQ_PackZobaniBulBindingSidLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    return Walk(ctx.lsps.bindingSids, listing, [&](const TNQ_BINDING_SID_CB_S& sid) {
        if (sid.BindingSid == 0 || sid.LabelState != TNQ_LABEL_STATUS_READY) return Visit::Counted;

        if (Result result = TNQ_BuildSmoothUpdataLabelMsgBody(listing, sid.BindingSid); result != ZOBAN_OK) {
            TNQ_ERROR(ctx, "Build zoban smooth binding-sid label msg body failed, [uiRet = 0x%x]", result);
            return Visit::Failed;
        }
        TNQ_INFO(ctx, "Build zoban smooth binding-sid label[%u]", sid.BindingSid);
        return Visit::Counted;
    });
}

// Each of the phases gives whether it is complete.

bool TNQ_ProcessZobaniSmoothLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulkLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish smooth zoban  label data,ResPoolId:%u.", Raw(listing.walk.pool));
    return true;
}

bool TNQ_ProcessZobaniVerifyLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulkLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish verify zoban label data!");
    return true;
}

bool TNQ_ProcessZobaniSmoothStickLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulStickLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish smooth zoban stick label data,ResPoolId:%u.", Raw(listing.walk.pool));
    return true;
}

bool TNQ_ProcessZobaniVerifyStickLabel(Listing& listing, TNQ_LOCAL_S& ctx) {
    return TNQ_PackZobaniBulStickLabel(listing, ctx);
}

bool ListStaticLabels(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulkLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish smooth zoban static label data,ResPoolId:%u.start smooth ring backup label",
             Raw(listing.walk.pool));
    return true;
}

bool ListRingBackupLabels(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulRingBackupLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish smooth zoban ring backup label data,ResPoolId:%u.", Raw(listing.walk.pool));
    return true;
}

bool TNQ_ProcessZobaniSmoothBindingSid(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulBindingSidLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish smooth zoban binding-sid label data,ResPoolId:%u.", Raw(listing.walk.pool));
    return true;
}

bool TNQ_ProcessZobaniVerifyBindingSid(Listing& listing, TNQ_LOCAL_S& ctx) {
    if (!TNQ_PackZobaniBulBindingSidLabel(listing, ctx)) return false;
    TNQ_INFO(ctx, "Finish smooth zoban binding-sid label data, ResPoolId:%u.", Raw(listing.walk.pool));
    return true;
}

// Where the next phase begins.
enum Sequel { SameMessage, NextMessage };

struct PhaseRow {
    Phase phase;
    bool (*list)(Listing&, TNQ_LOCAL_S&);
    Phase next;
    Sequel sequel;
};

// clang-format off
constexpr PhaseRow kSmoothingPhases[] = {
    {Phase::OtherLabels,      TNQ_ProcessZobaniSmoothLabel,      Phase::StickLabels,      SameMessage},
    {Phase::StickLabels,      TNQ_ProcessZobaniSmoothStickLabel, Phase::Done,             NextMessage},
    {Phase::StaticLabels,     ListStaticLabels,                  Phase::RingBackupLabels, NextMessage},
    {Phase::RingBackupLabels, ListRingBackupLabels,              Phase::BindingSids,      SameMessage},
    {Phase::BindingSids,      TNQ_ProcessZobaniSmoothBindingSid, Phase::Done,             NextMessage},
};

constexpr PhaseRow kVerificationPhases[] = {
    {Phase::OtherLabels,      TNQ_ProcessZobaniVerifyLabel,      Phase::StickLabels,      NextMessage},
    {Phase::StickLabels,      TNQ_ProcessZobaniVerifyStickLabel, Phase::Done,             NextMessage},
    {Phase::StaticLabels,     ListStaticLabels,                  Phase::RingBackupLabels, SameMessage},
    {Phase::RingBackupLabels, ListRingBackupLabels,              Phase::BindingSids,      SameMessage},
    {Phase::BindingSids,      TNQ_ProcessZobaniVerifyBindingSid, Phase::Done,             NextMessage},
};
// clang-format on

// Adds what the message has room for, and moves the walk on. A table has each pool's phases in order.
void ListPhases(std::span<const PhaseRow> phases, Listing& listing, TNQ_LOCAL_S& ctx) {
    for (const PhaseRow& row : phases) {
        if (row.phase != listing.walk.phase) continue;
        if (!row.list(listing, ctx)) return;
        listing.walk.phase = row.next;
        listing.walk.cursor = 0;
        if (row.sequel == NextMessage) return;
    }
}

// A walk may pass over many in-segments of the other pool for a message of few labels: the channel ends its
// slice once it has walked so far.
void ListLabels(std::span<const PhaseRow> phases, Listing listing, TNQ_LOCAL_S& ctx) {
    ListPhases(phases, listing, ctx);
    QWIXT_CountWalkedObjects(ctx.peers.zoban.channel, listing.visited);
}

bool HasRoom(const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx) {
    if (pack.usBufferLen < kReservedRoom) TNQ_ERROR(ctx, "The buffer length is not enough");
    return pack.usBufferLen >= kReservedRoom;
}

}  // namespace

Result TNQ_PackZobaniMsgSmoothLabel(const TNQ_PACK_MSG_PARA_S& pack, ZobaniWalkEntry& walk, ZOBAN_MSG_S message,
                                    TNQ_LOCAL_S& ctx) {
    const ZobaniWalkEntry before = walk;
    if (HasRoom(pack, ctx)) {
        TNQ_INFO(ctx, "Smooth zoban label data!,ResPoolId:%u.", Raw(walk.pool));
        if (Result result = TNQ_EncZobanSmoothDataHeader(walk.pool, message, ctx); result == ZOBAN_OK) {
            ListLabels(kSmoothingPhases, {pack, walk, message}, ctx);
        } else {
            TNQ_ERROR(ctx, "Build zoban smooth msg head failed,[uiRet = %u]", result);
        }
    }
    // Even a message without a label is sent, for it has taken a number.
    const bool advanced = walk.phase != before.phase || walk.cursor != before.cursor;
    return TNQ_PackMsgProc(Raw(walk.phase), walk.passOnGoing, ctx.peers.zoban, advanced, Raw(walk.pool), ctx);
}

Result TNQ_PackZobaniMsgVerifyLabel(const TNQ_PACK_MSG_PARA_S& pack, ZobaniWalkEntry& walk, ZOBAN_MSG_S message,
                                    TNQ_LOCAL_S& ctx) {
    if (!HasRoom(pack, ctx)) return ZOBAN_NO_ROOM;
    if (walk.pool != LabelPool::Static) TNQ_INFO(ctx, "verify zoban label data!");
    if (Result result = TNQ_EncZobanCheckDataHeader(walk.pool, pack.uiMsgSn, message, ctx); result != ZOBAN_OK) {
        TNQ_ERROR(ctx, "Build zoban verify msg head failed,[uiRet = %u]", result);
        return result;
    }
    ListLabels(kVerificationPhases, {pack, walk, message}, ctx);

    const ZOBAN_LOCATION_S next{walk.cursor, Raw(walk.phase)};
    const Result result = ZOBAN_ModifyLocationInfo(walk.phase == Phase::Done ? ZOBAN_LOCATION_END : next, message);
    if (result != ZOBAN_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Zobani, ENUM_MSG_ZOBANI_VERIFICATION_REQUEST,
                       "Modify zoban extend info failed,[uiRet = 0x%x]", result);
    }
    return result;
}
