// The rows of the inspection table from row 2 on: each turns the command's parameters into a key of one
// of the store's trees and walks it with its dump.
//
// The segment rows walk LSPs, and inside each LSP its segments. A page that fills inside an LSP's segments
// resumes at that LSP, and the segment it stopped at is kept in the context, for the resume data holds an
// LSP key only. A request without resume data begins a query, and so begins at the first segment.
#include "display/inspect_walk.h"
#include "tnq/state/self_ping.h"

namespace {

using Parameters = QOB_INSPECT_PARAM_S;

// The row switches return this for a row they do not list, and it is then cast to a key type like
// the others. Such a row yields a key with this number as its type, not an error at this point.
constexpr uint16_t kNotThisHandlersRow = 0xFFFF;
// Both paths of the white-list row below build their keys from these two ports, since the command
// supplies the addresses alone.
constexpr uint16_t kWhiteListLocalPort = 8503;
constexpr uint16_t kWhiteListRemotePort = 49158;

// The n-th integer parameter, counting from 1.
uint32_t Integer(const Parameters& parameters, size_t n) { return parameters.integers[n - 1]; }
// Addresses are counted from 1 in an array of their own, so Address 1 and Integer 1 are different
// parameters. An n of 0 would wrap round to an index far outside the array.
Ipv4Addr Address(const Parameters& parameters, size_t n) { return parameters.addresses[n - 1].ipv4; }
// The reference points into the parameters, so it must not be kept longer than they are.
const Ipv6Addr& Ipv6Address(const Parameters& parameters, size_t n) { return parameters.addresses[n - 1].ipv6; }

// Tree alone is deduced. The key, fill and check types follow from it, so a caller can pass a
// plain function name for the fill and nullptr for the check, and a fill for another element type
// does not compile.
template <class Tree>
int32_t Walk(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, const Tree& tree,
             const typename Tree::Key& key, uint32_t length, InspectFill<typename Tree::Element> fill,
             decltype(TNQ_INSPECT_WALK_S<Tree>::check) check, TNQ_LOCAL_S& ctx) {
    // The walk record holds the addresses of the tree and the key, not copies. Both must stay
    // alive until TNQ_ShowAvlNode returns, which holds because the callers keep the key in a local
    // of their own.
    const TNQ_INSPECT_WALK_S<Tree> walk{&tree, &key, length, fill, check};
    return TNQ_ShowAvlNode(response, parameters, resume, walk, ctx);
}

// ---- Tunnel keys ----

uint16_t TunnelTypeOfRow(uint32_t row) {
    // Rows 2 to 9 have one tunnel key type each. The choice depends on the row number alone, so a
    // row added to the table needs its case here before a key can be made for it.
    switch (row) {
        case 2: return Raw(TunnelKeyType::P2p);
        case 3: return Raw(TunnelKeyType::Gmpls);
        case 4: return Raw(TunnelKeyType::P2pVc);
        case 5: return Raw(TunnelKeyType::P2pNv);
        case 6: return Raw(TunnelKeyType::P2mp);
        case 7: return Raw(TunnelKeyType::P2mpNv);
        case 8: return Raw(TunnelKeyType::Srh);
        case 9: return Raw(TunnelKeyType::Ipv6);
        default: return kNotThisHandlersRow;
    }
}

// The P2MP forms take Integer 1 where the others take Address 2, which moves the 16-bit number
// from Integer 1 to Integer 2. Row 6 with integers 7 and 300 and address A gives (P2mp, 7, 300,
// A); row 2 with integer 300 and addresses A and B gives (P2p, B, 300, A).
TNQ_TUNNEL_KEY_S Ipv4TunnelKey(const Parameters& parameters) {
    const auto type = static_cast<TunnelKeyType>(TunnelTypeOfRow(parameters.row));
    // Without parameters the key carries just the row's type, with 0 in the other fields. It is
    // then a place to begin the walk and not the name of a tunnel.
    TNQ_TUNNEL_KEY_S key = MakeTunnelKey(type, 0, 0, 0);
    if (!APP_QOB_IsExistQueryParam(parameters)) return key;
    if (type == TunnelKeyType::P2mp || type == TunnelKeyType::P2mpNv) {
        return MakeTunnelKey(type, Integer(parameters, 1), static_cast<uint16_t>(Integer(parameters, 2)),
                             Address(parameters, 1));
    }
    return MakeTunnelKey(type, Address(parameters, 2), static_cast<uint16_t>(Integer(parameters, 1)),
                         Address(parameters, 1));
}

// The two addresses go into the key in the command's order, 1 and then 2. The IPv4 point-to-point
// form above takes them the other way round, so the two builders cannot share an argument order.
TNQ_TUNNEL_KEY_S Ipv6TunnelKey(const Parameters& parameters) {
    const auto type = static_cast<TunnelKeyType>(TunnelTypeOfRow(parameters.row));
    if (!APP_QOB_IsExistQueryParam(parameters)) return MakeIpv6TunnelKey(type, 0, {});
    return MakeIpv6TunnelKey(type, static_cast<uint16_t>(Integer(parameters, 1)),
                             {Ipv6Address(parameters, 1), Ipv6Address(parameters, 2)});
}

// ---- LSP keys ----

uint16_t LspTypeOfRow(uint32_t row) {
    // Several rows share a type because they show different things about the same LSPs. The last
    // two rows of the P2p, P2mp, BiStatic and StaticCr groups are segment rows, and those must
    // also stand in kSegmentRows further down to get their key.
    switch (row) {
        case 13:
        case 34:
        case 35:
        case 36: return Raw(LspKeyType::P2p);
        case 14: return Raw(LspKeyType::Gmpls);
        case 15:
        case 26: return Raw(LspKeyType::SrTe);
        case 16:
        case 37:
        case 38: return Raw(LspKeyType::P2mp);
        case 17: return Raw(LspKeyType::P2mpNv);
        case 18: return Raw(LspKeyType::P2pVc);
        case 19: return Raw(LspKeyType::P2pNv);
        case 20:
        case 32:
        case 44:
        case 45: return Raw(LspKeyType::BiStatic);
        case 21:
        case 33:
        case 42:
        case 43: return Raw(LspKeyType::StaticCr);
        case 22: return Raw(LspKeyType::Ring);
        case 23:
        case 27: return Raw(LspKeyType::Srh);
        case 24:
        case 28: return Raw(LspKeyType::Ipv6);
        default: return kNotThisHandlersRow;
    }
}

// Parameters come as 32 bits, and this keeps the low 16: 0x10001 becomes 1.
uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value); }

// The key type of the row, and the other fields from the parameters when the command has them.
TNQ_LSP_KEY_S LspKeyOfRow(const Parameters& parameters) {
    const auto type = static_cast<LspKeyType>(LspTypeOfRow(parameters.row));
    // This key, with its type and zeros, is the result both for a command without parameters and
    // for a type that the switch below does not list.
    TNQ_LSP_KEY_S key{type, 0, 0, {}};
    if (!APP_QOB_IsExistQueryParam(parameters)) return key;
    switch (type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe:
            // Address 2 goes before address 1. Integers 10, 20, 30 and 40 with addresses A and B
            // give (type, 10, 20, {B, A, 30, 40}).
            return MakeLspKey(
                type, Low16(Integer(parameters, 1)), Low16(Integer(parameters, 2)),
                {Address(parameters, 2), Address(parameters, 1), Integer(parameters, 3), Integer(parameters, 4)});
        case LspKeyType::P2mp:
        case LspKeyType::P2mpNv:
            // Integer 1 fills the place that an address has in the point-to-point forms, so the
            // two 16-bit numbers move on to integers 2 and 3. Integers 9, 10, 20 and 30 with
            // address A give (type, 10, 20, {9, A, 30, 0}).
            return MakeLspKey(type, Low16(Integer(parameters, 2)), Low16(Integer(parameters, 3)),
                              {Integer(parameters, 1), Address(parameters, 1), Integer(parameters, 4), 0});
        case LspKeyType::P2pVc:
        case LspKeyType::P2pNv:
            // No LSP here has these forms, which have a direction of their own besides; their walks find
            // nothing, exact or not.
            return MakeLspKey(type, Low16(Integer(parameters, 1)), Low16(Integer(parameters, 2)),
                              {Address(parameters, 2), Address(parameters, 1), Integer(parameters, 3), 0});
        case LspKeyType::BiStatic:
            // A static LSP of this kind has one index for both directions, so the second integer,
            // taken as the number of a direction, is needed to name one of them.
            return MakeBiStaticLspKey(Integer(parameters, 1), static_cast<SlspDirection>(Integer(parameters, 2)));
        case LspKeyType::StaticCr: return MakeStaticCrLspKey(Integer(parameters, 1));
        case LspKeyType::Ring:
            // The second integer is cut to 8 bits, so 257 becomes 1. The third is taken as the
            // number of a ring LSP type.
            return MakeRingLspKey(Integer(parameters, 1), static_cast<uint8_t>(Integer(parameters, 2)),
                                  static_cast<RingLspType>(Integer(parameters, 3)));
        case LspKeyType::Srh:
        case LspKeyType::Ipv6:
            // As in the IPv6 tunnel key, the addresses keep the command's order.
            return MakeIpv6LspKey(type, Low16(Integer(parameters, 1)), Low16(Integer(parameters, 2)),
                                  {Ipv6Address(parameters, 1), Ipv6Address(parameters, 2)});
        // A row that LspTypeOfRow does not list ends here when the command has parameters. The key
        // keeps the marker type and its zeros, and the parameters are not read.
        default: return key;
    }
}

// The cast is unchecked, so the context handed to a handler must be a TNQ_LOCAL_S. Null passes
// through unchanged, which is why the callers test the result before they use it.
TNQ_LOCAL_S* ContextOf(void* context) { return static_cast<TNQ_LOCAL_S*>(context); }

// A row walks a tree of the context with a key made from the command's parameters.
template <class TreeOf, class KeyOf, class Fill, class Check>
int32_t WalkRow(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, void* context, TreeOf treeOf,
                KeyOf keyOf, uint32_t length, Fill fill, Check check) {
    TNQ_LOCAL_S* ctx = ContextOf(context);
    // Without a context there is no tree to walk, so the row fails here before anything is written
    // to the response.
    if (!ctx) return TNQ_ERR;
    // The key has to be a named local, because Walk passes its address on and the walk reads it
    // until it returns.
    const auto key = keyOf(parameters);
    return Walk(response, parameters, resume, treeOf(*ctx), key, length, fill, check, *ctx);
}

// The index trees have no key type: their walks start at 0 and see every object.
uint32_t IndexKey(const Parameters& parameters) {
    // A command that names index 0 gives the same key as a command without parameters. The key
    // alone does not tell them apart; the parameters, which go to the walk as well, do.
    return APP_QOB_IsExistQueryParam(parameters) ? Integer(parameters, 1) : 0;
}

// The null check follows from the plain number used as key: it holds no type that could be
// compared with the row's.
template <class TreeOf, class Fill>
int32_t WalkIndexRow(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, void* context, TreeOf treeOf,
                     Fill fill) {
    return WalkRow(response, parameters, resume, context, treeOf, IndexKey, kInspectIndexLength, fill, nullptr);
}

// The first parameter is the first word of the session id as a probe carries it, the second the second.
TNQ_SELFPING_SESSION_ID_S SessionIdKey(const Parameters& parameters) {
    // An all-zero session id is the starting key when the command names no session.
    if (!APP_QOB_IsExistQueryParam(parameters)) return {};
    // The first word is split with its high half first: 0x00010002 gives 1 and 2. The second
    // parameter fills the last field whole.
    const uint32_t low = Integer(parameters, 1);
    return {static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low), Integer(parameters, 2)};
}

// These selectors let WalkRow test the context for null before a tree is touched, as they run only
// after that test. The return type must stay auto& so that the walk gets the context's own tree
// and not a copy of it.
constexpr auto kTunnelsByKey = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.tunnels.byKey; };
constexpr auto kTunnelsByIpv6Key = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.tunnels.byIpv6Key; };
constexpr auto kTunnelsByFtId = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.tunnels.byFtId; };
constexpr auto kTunnelsByStId = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.tunnels.byStId; };
constexpr auto kTunnelsByBindIf = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.tunnels.byBindIf; };
constexpr auto kLspsByKey = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.byKey; };
constexpr auto kLspsByIpv6Key = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.ipv6ByKey; };
constexpr auto kLspsByXcIndex = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.byXcIndex; };
// This tree is kept apart from the LSP trees, yet it is walked with the same LSP key that
// LspKeyOfRow makes.
constexpr auto kEgressOamNodes = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.egressOam; };
constexpr auto kStickLabelsByXcIndex = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.stickLabelsByXcIndex; };
constexpr auto kStickLabelsByLabel = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.stickLabelsByLabel; };
constexpr auto kStickLabelsByPlspId = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.lsps.stickLabelsByPlspId; };
constexpr auto kSelfPingSessions = [](TNQ_LOCAL_S & ctx) -> auto& { return ctx.selfPing.sessions; };

}  // namespace

// ---- Tunnels ----

int32_t TNQ_InspectGetTunnelCbByIpv4(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                     void* context) {
    // Tree, key builder, key length and check belong together: all four here are the IPv4 ones.
    // Exchanging one alone would compare keys of one form by the rules of the other.
    return WalkRow(response, parameters, resume, context, kTunnelsByKey, Ipv4TunnelKey, kInspectIpv4TunnelKeyLength,
                   TNQ_FillOneTunnelCb, TNQ_InspectCheckTnnlTypeIpv4);
}

int32_t TNQ_InspectGetTunnelCbByIpv6(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                     void* context) {
    return WalkRow(response, parameters, resume, context, kTunnelsByIpv6Key, Ipv6TunnelKey, kInspectIpv6TunnelKeyLength,
                   TNQ_FillOneTunnelCb, TNQ_InspectCheckTnnlTypeIpv6);
}

int32_t TNQ_InspectGetTunnelCbByFtId(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                     void* context) {
    // All five tunnel handlers write with the same dump and differ in how they find the tunnel, so
    // a change to TNQ_FillOneTunnelCb shows in each of them.
    return WalkIndexRow(response, parameters, resume, context, kTunnelsByFtId, TNQ_FillOneTunnelCb);
}

int32_t TNQ_InspectGetTunnelCbByStId(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                     void* context) {
    return WalkIndexRow(response, parameters, resume, context, kTunnelsByStId, TNQ_FillOneTunnelCb);
}

int32_t TNQ_InspectGetTunnelCbByBindIf(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                       void* context) {
    return WalkIndexRow(response, parameters, resume, context, kTunnelsByBindIf, TNQ_FillOneTunnelCb);
}

// ---- LSPs and their label stacks ----

int32_t TNQ_InspectGetLspCbByIpv4(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, void* context) {
    return WalkRow(response, parameters, resume, context, kLspsByKey, LspKeyOfRow, kInspectIpv4LspKeyLength,
                   TNQ_FillOneLspCb, TNQ_InspectCheckLspTypeIpv4);
}

int32_t TNQ_InspectGetLspCbByIpv6(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, void* context) {
    // LspKeyOfRow serves the IPv4 and the IPv6 tree alike, and the row's type decides which form
    // of the key it fills. The length and the check therefore have to be chosen here to suit the
    // tree.
    return WalkRow(response, parameters, resume, context, kLspsByIpv6Key, LspKeyOfRow, kInspectIpv6LspKeyLength,
                   TNQ_FillOneLspCb, TNQ_InspectCheckLspTypeIpv6);
}

int32_t TNQ_InspectGetLspCbByXcIndex(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                     void* context) {
    return WalkIndexRow(response, parameters, resume, context, kLspsByXcIndex, TNQ_FillOneLspCb);
}

// The three label stack handlers use the same trees, keys, lengths and checks as the three LSP
// handlers above. The fill is the one difference, so a change in how an LSP is found has to be
// made in both sets.
int32_t TNQ_InspectGetLabelStackByIpv4(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                       void* context) {
    return WalkRow(response, parameters, resume, context, kLspsByKey, LspKeyOfRow, kInspectIpv4LspKeyLength,
                   TNQ_FillOneLabelStack, TNQ_InspectCheckLspTypeIpv4);
}

int32_t TNQ_InspectGetLabelStackByIpv6(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                       void* context) {
    return WalkRow(response, parameters, resume, context, kLspsByIpv6Key, LspKeyOfRow, kInspectIpv6LspKeyLength,
                   TNQ_FillOneLabelStack, TNQ_InspectCheckLspTypeIpv6);
}

int32_t TNQ_InspectGetLabelStackByXcIndex(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                          void* context) {
    return WalkIndexRow(response, parameters, resume, context, kLspsByXcIndex, TNQ_FillOneLabelStack);
}

// ---- Self-ping ----

// The first parameter is the first word of the session id as a probe carries it, the second the second.
int32_t TNQ_InspectGetSelfPingBySessId(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                       void* context) {
    // No check is passed because a session id carries no key type to compare with the row.
    return WalkRow(response, parameters, resume, context, kSelfPingSessions, SessionIdKey, kInspectSessionIdLength,
                   TNQ_FillOneSelfPingNode, nullptr);
}

// Every white-list key has the same two ports. A named session that is not there closes an empty page, as
// the walks do.
int32_t TNQ_InspectGetInetSession(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, void* context) {
    TNQ_LOCAL_S* ctx = ContextOf(context);
    if (!ctx) return TNQ_ERR;
    if (!APP_QOB_IsExistQueryParam(parameters)) {
        // With zero addresses and the fixed ports this is the starting key of the full walk, which
        // pages and resumes like the other rows.
        const TNQ_SELFPING_WL_KEY_S first{0, 0, kWhiteListLocalPort, kWhiteListRemotePort};
        return Walk(response, parameters, resume, ctx->selfPing.whiteList, first, kInspectWhiteListKeyLength,
                    TNQ_FillOneSelfPingWlNode, nullptr, *ctx);
    }
    // One named session is the whole answer, so this path looks it up directly and does not use
    // the resume data or the generic walk. It must therefore start and close its page itself.
    const TNQ_SELFPING_WL_KEY_S key{Address(parameters, 1), Address(parameters, 2), kWhiteListLocalPort,
                                    kWhiteListRemotePort};
    QOB_INSPECT_LINES_S lines = TNQ_InspectFreshLines(*ctx);
    if (const TNQ_SELFPING_WL_NODE_S* node = ctx->selfPing.whiteList.Find(key)) {
        TNQ_FillOneSelfPingWlNode(response, parameters, lines, node, *ctx);
    }
    // This runs whether or not the session was found, since the page has to be closed in either
    // case.
    APP_QOB_FillOver(lines);
    return TNQ_OK;
}

// ---- Egress OAM and stick labels ----

int32_t TNQ_InspectGetEgressOamByIpv4(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                      void* context) {
    // The rows served here get their key type from LspTypeOfRow like the LSP rows, so they need a
    // case in that switch too.
    return WalkRow(response, parameters, resume, context, kEgressOamNodes, LspKeyOfRow, kInspectIpv4LspKeyLength,
                   TNQ_FillOneEgressOam, TNQ_InspectCheckLspTypeIpv4);
}

int32_t TNQ_InspectGetStickLabelByIndex(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                        void* context) {
    // The three stick label handlers reach the same kind of element through three trees. The
    // command's first integer means an XC index here, a label or a PLSP id in the next two, and
    // nothing but the chosen tree tells them apart.
    return WalkIndexRow(response, parameters, resume, context, kStickLabelsByXcIndex, TNQ_FillStickLabel);
}

int32_t TNQ_InspectGetStickLabel(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume, void* context) {
    return WalkIndexRow(response, parameters, resume, context, kStickLabelsByLabel, TNQ_FillStickLabel);
}

int32_t TNQ_InspectGetStickLabelByLspId(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                        void* context) {
    return WalkIndexRow(response, parameters, resume, context, kStickLabelsByPlspId, TNQ_FillStickLabel);
}

// ---- Segments ----

bool TNQ_InspectGetLspCbKeyForSegment(TNQ_LSP_KEY_S& key, const Parameters& parameters, TNQ_LOCAL_S&) {
    // This list is narrower than LspTypeOfRow. Row 13, for instance, is a P2p row there, but as it
    // is no segment row it gets the marker type here.
    constexpr std::array kSegmentRows{35u, 36u, 37u, 38u, 42u, 43u, 44u, 45u};
    if (std::ranges::find(kSegmentRows, parameters.row) == kSegmentRows.end()) {
        key = {static_cast<LspKeyType>(kNotThisHandlersRow), 0, 0, {}};
    } else {
        key = LspKeyOfRow(parameters);
    }
    // The result says whether the command has parameters, not whether the row was a segment row.
    // The key is set in both cases.
    return APP_QOB_IsExistQueryParam(parameters);
}

namespace {

// A side bundles what differs between in-segments and out-segments, so that the fill and the walk
// below are written once. Both sides must offer the same names: Segment, Key, Segments, Cursor and
// Dump.
struct InSegmentSide {
    using Segment = TNQ_IN_SEGMENT_CB_S;
    using Key = TNQ_IN_SEG_KEY_S;
    static const InSegsByKey& Segments(const TNQ_LSP_CB_S& lsp) { return lsp.inSegs; }
    // The cursor is returned by reference because the fill and the walk write to it. It lives in
    // the context, so it survives from one page to the next, and in-segments have one apart from
    // out-segments, so a query on one side does not move the other.
    static Key& Cursor(TNQ_LOCAL_S& ctx) { return ctx.config.inspectInSegCursor; }
    static constexpr auto Dump = TNQ_FillOneInsegmentCb;
};

struct OutSegmentSide {
    using Segment = TNQ_OUT_SEGMENT_CB_S;
    using Key = TNQ_OUT_SEG_KEY_S;
    static const OutSegsByKey& Segments(const TNQ_LSP_CB_S& lsp) { return lsp.outSegs; }
    static Key& Cursor(TNQ_LOCAL_S& ctx) { return ctx.config.inspectOutSegCursor; }
    static constexpr auto Dump = TNQ_FillOneOutsegmentCb;
};

// The segment that the command names, or the LSP's segments from the cursor on.
template <class Side>
Result FillSegments(QOB_RESPONSE_S& response, const Parameters& parameters, QOB_INSPECT_LINES_S& lines,
                    const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    // Nothing is written for a null LSP, and the result is still TNQ_OK.
    if (!lsp) return TNQ_OK;
    const auto& segments = Side::Segments(*lsp);
    // The LSP key uses up integers 1 to 4, and the segment key follows in 5 to 7. Integer 6
    // decides: if it is absent, the command named an LSP without a segment, and all its segments
    // are wanted.
    if (APP_QOB_IsExistQueryParam(parameters) && Integer(parameters, 6) != QOB_INSPECT_PARAM_S::kAbsent) {
        const typename Side::Key key{Integer(parameters, 5), Integer(parameters, 6), Integer(parameters, 7)};
        const typename Side::Segment* segment = segments.Find(key);
        // A named segment that this LSP does not have writes nothing and is no error. The cursor
        // is neither read nor moved on this path.
        return segment ? Side::Dump(response, parameters, lines, *lsp, *segment, ctx) : TNQ_OK;
    }
    typename Side::Key& cursor = Side::Cursor(ctx);
    Result status = TNQ_OK;
    // An empty cursor has to lead to the first segment although no segment need have that key,
    // hence FindOrNext and not Find as above.
    for (const typename Side::Segment* segment = segments.FindOrNext(cursor); segment;
         segment = segments.Next(*segment)) {
        status = Side::Dump(response, parameters, lines, *lsp, *segment, ctx);
        // No other status stops the loop. After anything else the next segment is dumped, and the
        // status of the last one is what the caller gets.
        if (status == TNQ_INSPECT_NO_ROOM) {
            // The segment that did not fit is kept, not the one before it. If a fits and b does
            // not, the cursor is b, and the next page, which resumes at this LSP, begins with b
            // and goes on to c.
            cursor = segment->key;
            return status;
        }
    }
    // Once the LSP is done, the cursor must be emptied before the walk reaches the next one.
    // Otherwise that LSP would begin at a key left from this one and its lower segments would be
    // missed.
    cursor = {};
    return status;
}

template <class Side>
int32_t WalkSegments(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                     InspectFill<TNQ_LSP_CB_S> fill, void* context) {
    TNQ_LOCAL_S* ctx = ContextOf(context);
    if (!ctx) return TNQ_ERR;
    // A query that was left unfinished must not leave the next one inside some LSP's segments.
    if (resume.empty()) Side::Cursor(*ctx) = {};
    TNQ_LSP_KEY_S key;
    // The result can be ignored because the key is set either way, and the walk gets the
    // parameters themselves.
    TNQ_InspectGetLspCbKeyForSegment(key, parameters, *ctx);
    // The segment rows map to P2p, P2mp, StaticCr and BiStatic, so the IPv4 key tree with its
    // length and check is the right one for all of them.
    return Walk(response, parameters, resume, ctx->lsps.byKey, key, kInspectIpv4LspKeyLength, fill,
                TNQ_InspectCheckLspTypeIpv4, *ctx);
}

}  // namespace

// The status has to go back to the walk unchanged: TNQ_INSPECT_NO_ROOM is what tells it that this
// LSP is unfinished, while the cursor remembers the segment.
Result TNQ_FillInSegmentCb(QOB_RESPONSE_S& response, const Parameters& parameters, QOB_INSPECT_LINES_S& lines,
                           const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    return FillSegments<InSegmentSide>(response, parameters, lines, lsp, ctx);
}

Result TNQ_FillOutSegmentCb(QOB_RESPONSE_S& response, const Parameters& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    return FillSegments<OutSegmentSide>(response, parameters, lines, lsp, ctx);
}

int32_t TNQ_InspectGetInSegmentCbByIpv4(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                        void* context) {
    // The side and the fill must match. WalkSegments empties the cursor of its side, and the fill
    // reads the cursor of its own; with a mixed pair a new query could begin in the middle of an
    // LSP.
    return WalkSegments<InSegmentSide>(response, parameters, resume, TNQ_FillInSegmentCb, context);
}

int32_t TNQ_InspectGetOutSegmentCbByIpv4(QOB_RESPONSE_S& response, const Parameters& parameters, Bytes resume,
                                         void* context) {
    return WalkSegments<OutSegmentSide>(response, parameters, resume, TNQ_FillOutSegmentCb, context);
}
