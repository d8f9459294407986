// What the component tells the platform's debug-query service: how to walk its inner structures, a
// help text, and the state of each peer. The service does the paging and the answering. Parameters and
// keys come straight from the query, so they are measured before they are read.
#include "frame/debug.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/memory.h"
#include "tnq/wire/diagnostics.h"
#include "zok/qorda.h"
#include "zok/qwixt.h"

namespace {

// The pointer is the ctx that TNQ_ProdDbgQuery hands to the service with the query. It is
// dereferenced here without a test, so callers check it with TNQ_EXPECT first.
TNQ_LOCAL_S& ContextOf(void* context) { return *static_cast<TNQ_LOCAL_S*>(context); }

// ---- Structures ----

template <class T>
QORDA_OBJECT_S ObjectOf(T* object) {
    // A null object gets size 0, which makes the same empty answer as a default QORDA_OBJECT_S.
    // Callers can therefore pass on a failed lookup without a test of their own.
    return {object, object ? sizeof(T) : 0};
}

TNQ_TUNNEL_CB_S* NamedTunnel(Bytes parameters, const TNQ_LOCAL_S& ctx) {
    // Parameters that are too short end here as nothing found, before Load reads them.
    if (!Holds<diag::TunnelParameters>(parameters)) return nullptr;
    const auto named = Load<diag::TunnelParameters>(parameters);
    // The key is built as P2P, so a tunnel of another type cannot be named this way; it is reached
    // by walking the whole tree.
    return TNQ_FindTunnelCb(MakeTunnelKey(TunnelKeyType::P2p, named.DestAddr, named.TunnelId, named.SrcAddr), ctx);
}

TNQ_LSP_CB_S* NamedLsp(Bytes parameters, const TNQ_LOCAL_S& ctx) {
    if (!Holds<diag::LspParameters>(parameters)) return nullptr;
    const auto [tunnel, lspId] = Load<diag::LspParameters>(parameters);
    // The query carries one source address, and it fills both the second and the third place of
    // the key's addresses. Like a named tunnel, a named LSP is looked up as P2P.
    return TNQ_GetLspCbByKey(
        MakeLspKey(LspKeyType::P2p, tunnel.TunnelId, lspId, {tunnel.DestAddr, tunnel.SrcAddr, tunnel.SrcAddr}), ctx);
}

// Turns a finder into a callback of the form the service calls. The finder is a template argument
// because the callback has just the parameters and the context to work with, so each finder gets a
// function of its own.
template <auto Find>
QORDA_OBJECT_S GetNamed(Bytes parameters, void* context) {
    return TNQ_EXPECT(context) ? ObjectOf(Find(parameters, ContextOf(context))) : QORDA_OBJECT_S{};
}

// The callbacks that walk a tree. FindTree gives the tree that a query means, or null.
template <auto FindTree>
struct TreeWalk {
    using Walked = std::remove_pointer_t<decltype(FindTree(Bytes{}, std::declval<TNQ_LOCAL_S&>()))>;
    using Element = typename Walked::Element;
    using Key = typename Walked::Key;
    // GetKey copies the key out as raw bytes and Next copies it back in, so it must be trivially
    // copyable and fit the service's key field. A key type that grows too large stops the build
    // here.
    static_assert(std::is_trivially_copyable_v<Key> && sizeof(Key) <= QORDA_KEY_SIZE);

    // An absent context, a tree that is not found and an empty tree all give the same empty
    // object, so the service sees a walk that has ended and not an error.
    static QORDA_OBJECT_S First(Bytes parameters, void* context) {
        const Walked* tree = TNQ_EXPECT(context) ? FindTree(parameters, ContextOf(context)) : nullptr;
        return ObjectOf(tree ? tree->First() : nullptr);
    }

    // Goes on from the current object if the service still has it, otherwise from the key that
    // GetKey gave for it. The tree is looked up anew on each call, so a tree that has gone since
    // the last step ends the walk.
    static QORDA_OBJECT_S Next(Bytes parameters, const void* current, Bytes lastKey, void* context) {
        const Walked* tree = TNQ_EXPECT(context) ? FindTree(parameters, ContextOf(context)) : nullptr;
        if (!tree) return {};
        const auto* last = static_cast<const Element*>(current);
        // A key of any other length is not read. If the object of that key has left the tree, Find
        // gives null and the walk ends there.
        if (Key key; !last && lastKey.size() == sizeof(Key)) {
            // The bytes are copied into a real Key because the query's buffer need not be aligned
            // for one.
            std::memcpy(&key, lastKey.data(), sizeof(Key));
            last = tree->Find(key);
        }
        return ObjectOf(last ? tree->Next(*last) : nullptr);
    }

    // Gives the number of bytes written, with 0 for failure. A buffer smaller than the key makes
    // memcpy_s fail, which is reported as a fault, so the service does not get a partial key to
    // continue from.
    static size_t GetKey(const void* object, Buffer buffer) {
        if (!TNQ_EXPECT(object)) return 0;
        const int error =
            memcpy_s(buffer.data(), buffer.size(), &Walked::KeyOf(*static_cast<const Element*>(object)), sizeof(Key));
        if (error) TNQ_REPORT_FAULT("memcpy_s error, return value is %d", error);
        return error ? 0 : sizeof(Key);
    }
};

template <auto Store, auto Member>
auto* TreeOfContext(Bytes, TNQ_LOCAL_S& ctx) {
    // Selects the store in the context first and then the tree in that store. The parameters are
    // ignored and the result is not null, since these trees are part of the context itself.
    return &(ctx.*Store.*Member);
}

template <auto Member>
auto* TreeOfLsp(Bytes parameters, TNQ_LOCAL_S& ctx) {
    // The parameters name the LSP whose tree is walked, so they have to come with each step and
    // not just the first. If the LSP is not found, the null tree gives an empty answer.
    TNQ_LSP_CB_S* lsp = NamedLsp(parameters, ctx);
    return lsp ? &(lsp->*Member) : nullptr;
}

using Tunnels = TreeWalk<TreeOfContext<&TNQ_LOCAL_S::tunnels, &TunnelStore::byKey>>;
using Lsps = TreeWalk<TreeOfContext<&TNQ_LOCAL_S::lsps, &LspStore::byKey>>;
using LspSubscriptionWalk = TreeWalk<TreeOfContext<&TNQ_LOCAL_S::lsps, &LspStore::lspSubscriptions>>;
using TunnelSubscriptionWalk = TreeWalk<TreeOfContext<&TNQ_LOCAL_S::lsps, &LspStore::tunnelSubscriptions>>;
using InSegs = TreeWalk<TreeOfLsp<&TNQ_LSP_CB_S::inSegs>>;
using OutSegs = TreeWalk<TreeOfLsp<&TNQ_LSP_CB_S::outSegs>>;
using CtrlCbs = TreeWalk<TreeOfLsp<&TNQ_LSP_CB_S::ctrlCbs>>;

// No TNQ_EXPECT is needed, because the pointer is not dereferenced: a null context becomes an
// empty object in ObjectOf.
QORDA_OBJECT_S TNQ_GetLocalDataAF(Bytes, void* context) { return ObjectOf(static_cast<TNQ_LOCAL_S*>(context)); }

Channel NamedChannel(Bytes parameters, const PeerState& peers) {
    // A kind without a case below gives null like a parameter that is too short, and the caller
    // answers both with an empty object.
    if (!Holds<be32>(parameters)) return nullptr;
    switch (Load<be32>(parameters)) {
        case diag::kPartnerChannel: return peers.partner.channel;
        case diag::kTemChannel: return peers.tem.channel;
        case diag::kResmChannel: return peers.resm.channel;
        default: return nullptr;
    }
}

QORDA_OBJECT_S TNQ_GetMmgrInstanceCF(Bytes parameters, void* context) {
    const Channel channel = TNQ_EXPECT(context) ? NamedChannel(parameters, ContextOf(context).peers) : nullptr;
    if (!channel) return {};
    // The channel information is returned by value, so it needs a block that outlives this
    // callback. The block passes to the service, which gives it back through the release entry in
    // kStructs. When there is no memory the answer is empty.
    auto* info = TNQ_New<QWIXT_INSTANCE_INFO_S>(MemClass::Debug, ContextOf(context));
    if (info) *info = QWIXT_GetInstanceInfo(channel);
    return ObjectOf(info);
}

// Takes back what was allocated for an answer, both the channel information and the help text. The
// pointer is passed by reference and set to null, so the holder is not left with the address of a
// freed block.
void TNQ_FreeDspRelease(void*& block) {
    TNQ_Delete(static_cast<char*>(block));
    block = nullptr;
}

// AF and AN are the first and the next of all; CF and CN the first and the next under a condition.
constexpr auto TNQ_GetTunnelCbAF = Tunnels::First;
constexpr auto TNQ_GetTunnelCbAN = Tunnels::Next;
constexpr auto TNQ_GetTunnelCbKey = Tunnels::GetKey;
constexpr auto TNQ_GetLspCbAF = Lsps::First;
constexpr auto TNQ_GetLspCbAN = Lsps::Next;
constexpr auto TNQ_GetLspCbKey = Lsps::GetKey;
constexpr auto TNQ_GetSubsLspCbAF = LspSubscriptionWalk::First;
constexpr auto TNQ_GetSubsLspCbAN = LspSubscriptionWalk::Next;
constexpr auto TNQ_GetSubsLspCbKey = LspSubscriptionWalk::GetKey;
constexpr auto TNQ_GetSubsTnnlCbAF = TunnelSubscriptionWalk::First;
constexpr auto TNQ_GetSubsTnnlCbAN = TunnelSubscriptionWalk::Next;
constexpr auto TNQ_GetSubsTnnlCbKey = TunnelSubscriptionWalk::GetKey;
// A full key names one tunnel or one LSP, so there is no CN to go with these two.
constexpr auto TNQ_GetTunnelCbByCF = GetNamed<NamedTunnel>;
constexpr auto TNQ_GetLspCbByCF = GetNamed<NamedLsp>;
// These take the same First and Next as the trees above, but under the CF and CN names, because
// their tree exists only under the LSP that the parameters name.
constexpr auto TNQ_GetInSegmentCbByCF = InSegs::First;
constexpr auto TNQ_GetInSegmentCbByCN = InSegs::Next;
constexpr auto TNQ_GetInSegmentCbKey = InSegs::GetKey;
constexpr auto TNQ_GetOutSegmentCbByCF = OutSegs::First;
constexpr auto TNQ_GetOutSegmentCbByCN = OutSegs::Next;
constexpr auto TNQ_GetOutSegmentCbKey = OutSegs::GetKey;
constexpr auto TNQ_GetCtrlCbByCF = CtrlCbs::First;
constexpr auto TNQ_GetCtrlCbByCN = CtrlCbs::Next;
constexpr auto TNQ_GetCtrlCbKey = CtrlCbs::GetKey;

// A null entry means that this way of reading is not offered. Segments and control blocks hang on
// an LSP and cannot be listed without parameters, while subscriptions can only be listed as a
// whole. The last row alone has a release, because its object is allocated for the query; the
// others point into live data that the service must not free. A new row also needs a line in
// kHelpTable.
constexpr QORDA_STRUCT_S kStructs[] = {
    {diag::kTunnel, TNQ_GetTunnelCbAF, TNQ_GetTunnelCbAN, TNQ_GetTunnelCbByCF, nullptr, TNQ_GetTunnelCbKey},
    {diag::kLsp, TNQ_GetLspCbAF, TNQ_GetLspCbAN, TNQ_GetLspCbByCF, nullptr, TNQ_GetLspCbKey},
    {diag::kInSegment, nullptr, nullptr, TNQ_GetInSegmentCbByCF, TNQ_GetInSegmentCbByCN, TNQ_GetInSegmentCbKey},
    {diag::kOutSegment, nullptr, nullptr, TNQ_GetOutSegmentCbByCF, TNQ_GetOutSegmentCbByCN, TNQ_GetOutSegmentCbKey},
    {diag::kCtrlCb, nullptr, nullptr, TNQ_GetCtrlCbByCF, TNQ_GetCtrlCbByCN, TNQ_GetCtrlCbKey},
    {diag::kContext, TNQ_GetLocalDataAF},
    {diag::kLspSubscription, TNQ_GetSubsLspCbAF, TNQ_GetSubsLspCbAN, nullptr, nullptr, TNQ_GetSubsLspCbKey},
    {diag::kTunnelSubscription, TNQ_GetSubsTnnlCbAF, TNQ_GetSubsTnnlCbAN, nullptr, nullptr, TNQ_GetSubsTnnlCbKey},
    {.id = diag::kChannelInfo, .firstByCondition = TNQ_GetMmgrInstanceCF, .release = TNQ_FreeDspRelease},
};

// ---- The help text ----

constexpr const char* kHelpIntroduction[] = {
    "Show inner datastruct help infomation:",
    "DT means the datatype id of current datastruct.",
    "NP as no-param, means the datastruct can display without param.",
    "P as param, means the datastruct can display with following  params.",
};

// clang-format off
constexpr const char* kHelpTable[][5] = {
    {"DataStruct Name",         "DT",  "NP", "P", "Group of param"},
    {"TNQ_TUNNEL_CB_S",         "1",   "Y",  "Y", "DestAddr,TunnelId,SrcAddr"},
    {"TNQ_LSP_CB_S",            "2",   "Y",  "Y", "DestAddr,TunnelId,SrcAddr,LspId"},
    {"TNQ_IN_SEGMENT_CB_S",     "3",   " ",  "Y", "DestAddr,TunnelId,SrcAddr,LspId"},
    {"TNQ_OUT_SEGMENT_CB_S",    "4",   " ",  "Y", "DestAddr,TunnelId,SrcAddr,LspId"},
    {"TNQ_LSP_CTRL_CB_S",       "5",   " ",  "Y", "DestAddr,TunnelId,SrcAddr,LspId"},
    {"TNQ_SUBSCRIBE_LSP_CB_S",  "6",   "Y",  " ", " "},
    {"TNQ_SUBSCRIBE_TNNL_CB_S", "7",   "Y",  " ", " "},
    {"MMGR_INSTANCE_INFO_S",    "8",   " ",  "Y", "Type: 1-TNQ;2-IFM;3-PRIMARY;4-BACKUP"},
    {"TNQ_LOCAL_S",             "100", "Y",  " ", " "},
};
// clang-format on

constexpr size_t kTextSize = 2000;

QORDA_OBJECT_S TNQ_GetWhateverYouWant(Bytes request, void* context) {
    if (!TNQ_EXPECT(context)) return {};
    FixedText<kTextSize> text;
    // Any other request, or one too short to hold a number, leaves the text empty but still gets a
    // buffer.
    if (Holds<be32>(request) && Load<be32>(request) == QORDA_TEXT_HELP) {
        for (const char* line : kHelpIntroduction) text.Append("%s\n", line);
        // A row takes 78 characters: 73 for the five columns, four spaces and the line break. The
        // ten rows come to 780 of the 2000, which leaves ample room for the introduction.
        for (const auto& row : kHelpTable)
            text.Append("%-25s %-3s %-2s %-2s %-41s\n", row[0], row[1], row[2], row[3], row[4]);
    }
    // The text is built on the stack and copied, since the service holds the answer after this
    // returns and frees it through TNQ_FreeDspRelease. The size given back is that of the whole
    // buffer, not the length of the text.
    const std::span<char> buffer = TNQ_NewArray<char>(kTextSize, MemClass::Debug, ContextOf(context));
    if (!buffer.empty()) std::copy_n(text.c_str(), text.Length(), buffer.data());
    return {buffer.data(), buffer.size()};
}

constexpr QORDA_TEXT_ENTRY_S g_stTnqFreeDispEntry = {TNQ_GetWhateverYouWant, TNQ_FreeDspRelease};

// ---- The peers' states ----

QORDA_COMM_CODE_E TNQ_GetPassiveCommState(PASSIVE_SMOOTH_STATE_E state, SmoothReason reason) {
    // Smoothing and verification run through the same states, so the reason decides which of the
    // two is shown. It makes a difference for request, start and doing; the other states read the
    // same for both.
    const bool verifying = reason == SmoothReason::Verification;
    switch (state) {
        case PASSIVE_SMOOTH_STATE_NONE: return QORDA_COMM_INIT;
        case PASSIVE_SMOOTH_STATE_REQUEST: return verifying ? QORDA_COMM_VERIFY_REQUEST : QORDA_COMM_SMOOTH_REQUEST;
        case PASSIVE_SMOOTH_STATE_START: return verifying ? QORDA_COMM_VERIFY_BEGIN : QORDA_COMM_SMOOTH_BEGIN;
        case PASSIVE_SMOOTH_STATE_DOING: return verifying ? QORDA_COMM_VERIFYING : QORDA_COMM_SMOOTHING;
        case PASSIVE_SMOOTH_STATE_AGING: return QORDA_COMM_AGING;
        case PASSIVE_SMOOTH_STATE_END: return QORDA_COMM_NORMAL;
        default: return QORDA_COMM_UNAVAILABLE;
    }
}

// Here the reason counts in the doing state alone. An active END is still shown as the end of the
// batch, and FINISHED is what counts as normal, whereas a passive END is normal already.
QORDA_COMM_CODE_E TNQ_GetActiveCommState(ACTIVE_SMOOTH_STATE_E state, SmoothReason reason) {
    switch (state) {
        case ACTIVE_SMOOTH_STATE_INIT: return QORDA_COMM_INIT;
        case ACTIVE_SMOOTH_STATE_START: return QORDA_COMM_BATCH_BEGIN;
        case ACTIVE_SMOOTH_STATE_DOING:
            return reason == SmoothReason::Verification ? QORDA_COMM_VERIFYING : QORDA_COMM_SMOOTHING;
        case ACTIVE_SMOOTH_STATE_END: return QORDA_COMM_BATCH_END;
        case ACTIVE_SMOOTH_STATE_FINISHED: return QORDA_COMM_NORMAL;
        default: return QORDA_COMM_UNAVAILABLE;
    }
}

QORDA_COMM_CODE_E TNQ_GetGenCommState(const TNQ_COMP_INFO_S& peer) {
    // Asked first, so a peer that is not available is shown as such whatever its smoothing state
    // says.
    if (!TNQ_IsAvailable(peer)) return QORDA_COMM_UNAVAILABLE;
    switch (peer.type) {
        case CompType::Tem:
        // A peer has a passive and an active state, and its type decides which one is read. A new
        // type needs a case here, or its peers are shown as unavailable.
        case CompType::Rsvp: return TNQ_GetPassiveCommState(peer.ucPassiveSmoothState, peer.ucProcState);
        case CompType::Fes:
        case CompType::Zoban:
        case CompType::Resm:
        case CompType::Tnlm:
        case CompType::Gfd: return TNQ_GetActiveCommState(peer.ucSmoothState, peer.ucProcState);
        // No smoothing state is consulted for this type: being available is enough to be normal.
        case CompType::Sla: return QORDA_COMM_NORMAL;
        default: return QORDA_COMM_UNAVAILABLE;
    }
}

// The standby, as the master sees it.
QORDA_COMM_CODE_E TNQ_GetBackCommState(HaState state, SmoothReason reason) {
    // Several states share a code: None and NewBackup both mean that there is no backup,
    // EndAcknowledged and RealTime both mean normal. The reason matters only while the batch runs.
    switch (state) {
        case HaState::None:
        case HaState::NewBackup: return QORDA_COMM_NO_BACKUP;
        case HaState::StartSent: return QORDA_COMM_BATCH_BEGIN;
        case HaState::BatchRunning:
            return reason == SmoothReason::Verification ? QORDA_COMM_VERIFYING : QORDA_COMM_BATCH_BACKUP;
        case HaState::EndSent: return QORDA_COMM_BATCH_END;
        case HaState::EndAcknowledged:
        case HaState::RealTime: return QORDA_COMM_NORMAL;
        case HaState::VerifySent: return QORDA_COMM_VERIFY_REQUEST;
        default: return QORDA_COMM_UNAVAILABLE;
    }
}

// The master, as the standby sees it.
QORDA_COMM_CODE_E MasterCommState(SmoothReason reason) {
    // The standby goes by the reason alone and not by HaState, so None, with nothing in progress,
    // is the normal state.
    switch (reason) {
        case SmoothReason::None: return QORDA_COMM_NORMAL;
        case SmoothReason::Smooth: return QORDA_COMM_BATCH_BACKUP;
        case SmoothReason::Verification: return QORDA_COMM_VERIFYING;
        case SmoothReason::Aging: return QORDA_COMM_AGING;
        default: return QORDA_COMM_UNAVAILABLE;
    }
}

// The difference is taken in 64 bits and then cut to 32, which hold about 49.7 days of
// milliseconds before the count starts again from 0.
uint32_t MsSince(uint64_t tick) { return static_cast<uint32_t>((KEW_GetCpuTick() - tick) / KEW_TICKS_PER_MS); }

void FillRow(QORDA_COMM_STATE_S& row, const TNQ_COMP_INFO_S& peer, std::initializer_list<Channel> channels) {
    row.peerId = peer.pid;
    row.valid = 1;
    row.code = TNQ_GetGenCommState(peer);
    row.kind = QORDA_ROW_PEER;
    strcpy_s(row.name, sizeof(row.name), "None");
    row.receiveErrors = row.decodeErrors = peer.counters.decodeErrors;
    for (Channel channel : channels) {
        const QWIXT_INSTANCE_INFO_S info = QWIXT_GetInstanceInfo(channel);
        // A peer may have several channels but has one row, so the flag is set if any channel has
        // it and the counts are summed: flow controls of 2, 0 and 1 give 3. The row must arrive
        // zeroed, as these add to what it holds.
        row.flowControl |= info.flowControl;
        row.flowControls += info.flowControls;
        row.sent += info.sentMessages;
    }
}

void TNQ_FillGenCommState(QORDA_COMM_STATE_S& row, const TNQ_COMP_INFO_S& peer) {
    // For a peer with one channel; the time since the last change and the received messages come
    // from the peer's own record and not from the channel.
    FillRow(row, peer, {peer.channel});
    row.msSinceChange = MsSince(peer.lastChangeTick);
    row.received = peer.receivedMsgs;
}

void TNQ_FillGfdGenCommState(QORDA_COMM_STATE_S& row, const GfdPeer& gfd) {
    FillRow(row, gfd, {gfd.channel, gfd.bfdi, gfd.gfdi});
}

// Makes one callback for each peer that exists once. There is no next row to find, so the cursor
// is not used.
template <TNQ_COMP_INFO_S PeerState::*Peer>
QORDA_ROW_E FixedPeerState(QORDA_COMM_STATE_S& row, void* context, Buffer) {
    if (!TNQ_EXPECT(context)) return QORDA_ROW_FAILED;
    TNQ_FillGenCommState(row, ContextOf(context).peers.*Peer);
    return QORDA_ROW_FILLED;
}

QORDA_ROW_E TNQ_GetGfdCommState(QORDA_COMM_STATE_S& row, void* context, Buffer) {
    if (!TNQ_EXPECT(context)) return QORDA_ROW_FAILED;
    // This peer has a callback of its own because its row covers three channels, where
    // FixedPeerState reads one.
    TNQ_FillGfdGenCommState(row, ContextOf(context).peers.gfd);
    return QORDA_ROW_FILLED;
}

QORDA_ROW_E TNQ_GetHaCommState(QORDA_COMM_STATE_S& row, void* context, Buffer) {
    if (!TNQ_EXPECT(context)) return QORDA_ROW_FAILED;
    const TNQ_LOCAL_S& ctx = ContextOf(context);
    const TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    // The common filling comes first, because the lines after it replace some of what it wrote:
    // the id becomes the CID, the code depends on which side this is, and the time runs from the
    // last HA state change.
    TNQ_FillGenCommState(row, partner);
    row.peerId = partner.cid;
    row.code = TNQ_IsStandby(ctx) ? MasterCommState(partner.ucProcState)
                                  : TNQ_GetBackCommState(ctx.ha.HaState, partner.ucProcState);
    row.kind = QORDA_ROW_PARTNER;
    row.msSinceChange = MsSince(ctx.ha.haStateTick);
    return QORDA_ROW_FILLED;
}

// The cursor holds the PID of the row before.
QORDA_ROW_E ListedPeerState(QORDA_COMM_STATE_S& row, const TNQ_COMP_INFO_S* peer, Buffer cursor) {
    // No peer means that the list is at its end, which is not a failure.
    if (!peer) return QORDA_ROW_NONE;
    TNQ_FillGenCommState(row, *peer);
    // The PID is stored after the row is filled and is where the next call starts from. If it
    // cannot be stored the row counts as failed, since the walk could not go on from it.
    return Store(cursor, 0, be32{peer->pid}) ? QORDA_ROW_FILLED : QORDA_ROW_FAILED;
}

template <auto Peers>
QORDA_ROW_E FirstPeerState(QORDA_COMM_STATE_S& row, void* context, Buffer cursor) {
    if (!TNQ_EXPECT(context)) return QORDA_ROW_FAILED;
    return ListedPeerState(row, (ContextOf(context).peers.*Peers).First(), cursor);
}

template <auto Peers>
QORDA_ROW_E NextPeerState(QORDA_COMM_STATE_S& row, void* context, Buffer cursor) {
    if (!TNQ_EXPECT(context)) return QORDA_ROW_FAILED;
    const auto& peers = ContextOf(context).peers.*Peers;
    const auto* last =
        peers.FindIf([pid = Load<be32>(cursor)](const TNQ_COMP_INFO_S& peer) { return peer.pid == pid; });
    // With PIDs 11, 12 and 13 and 11 in the cursor, this fills the row of 12 and leaves 12 in the
    // cursor. If the peer of the last row has gone from the list, the walk ends early.
    return ListedPeerState(row, last ? peers.Next(*last) : nullptr, cursor);
}

constexpr auto TNQ_GetTemCommState = FixedPeerState<&PeerState::tem>;
constexpr auto TNQ_GetResmCommState = FixedPeerState<&PeerState::resm>;
constexpr auto TNQ_GetZobanCommState = FixedPeerState<&PeerState::zoban>;
constexpr auto TNQ_GetTnlmCommState = FixedPeerState<&PeerState::tnlm>;
constexpr auto TNQ_GetFesCommStateFirst = FirstPeerState<&PeerState::fes>;
constexpr auto TNQ_GetFesCommStateNext = NextPeerState<&PeerState::fes>;
constexpr auto TNQ_GetRsvpCommStateFirst = FirstPeerState<&PeerState::rsvp>;
constexpr auto TNQ_GetRsvpCommStateNext = NextPeerState<&PeerState::rsvp>;
constexpr auto TNQ_GetSlaCommStateFirst = FirstPeerState<&PeerState::sla>;
constexpr auto TNQ_GetSlaCommStateNext = NextPeerState<&PeerState::sla>;

// An entry with one callback is a peer with a single row; the lists have a second one that gives
// the rows after the first.
constexpr QORDA_STATE_ENTRY_S g_astTnqCmpStateTable[] = {
    {TNQ_GetTemCommState},
    {TNQ_GetResmCommState},
    {TNQ_GetZobanCommState},
    {TNQ_GetGfdCommState},
    {TNQ_GetTnlmCommState},
    {TNQ_GetHaCommState},
    {TNQ_GetFesCommStateFirst, TNQ_GetFesCommStateNext},
    {TNQ_GetRsvpCommStateFirst, TNQ_GetRsvpCommStateNext},
    {TNQ_GetSlaCommStateFirst, TNQ_GetSlaCommStateNext},
};

}  // namespace

// The component can work without debug queries, so a failure is only reported.
void TNQ_InitGenDebugLib(TNQ_LOCAL_S& ctx) {
    // The registration itself is a local, but the tables it refers to are static and remain after
    // it is gone.
    const QORDA_REGISTRATION_S registration{kStructs, g_stTnqFreeDispEntry, TNQ_MemHandle(MemClass::Debug, ctx),
                                            g_astTnqCmpStateTable};
    if (Result result = QORDA_Initialize(registration, ctx.debug.qordaHandle); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Init qorda lib failed! (ret = %d)", result);
    }
}

// Takes the handle that TNQ_InitGenDebugLib had filled in, so queries must have stopped before
// this is called.
void TNQ_DeinitGenDebugLib(TNQ_LOCAL_S& ctx) { QORDA_DeInitialize(ctx.debug.qordaHandle); }

Result TNQ_ProdDbgQuery(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // The context passed here is what the callbacks above get as their void pointer, so it must be
    // the whole TNQ_LOCAL_S. A failed query is reported but not returned, and the caller sees
    // TNQ_OK either way.
    if (Result result = QORDA_ProcessQueryMsg(sender, request, ctx.debug.qordaHandle, &ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Proc smp message failed! (uiRet=%d)", result);
    }
    return TNQ_OK;
}
