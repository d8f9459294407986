// The inspection table, its help row, the line writer of the dumps and the resume data of the walks.
//
// The line writer answers 62 once the page has its lines, and 133 once the response has no room; the
// dumps carry these on as statuses. The help row is a dump of the table itself, a row a line.
#include "display/inspect.h"

#include <cstdarg>

#include "display/inspect_walk.h"
#include "display/lsp_cursor.h"
#include "display/tunnel_cursor.h"
#include "zok/safe_string.h"

namespace {

// A line has room for 255 characters and its terminator. Text beyond that is cut, and the newline
// at its end goes with it, so a long dump is better split over several lines.
constexpr size_t kLineSize = 256;

// The handler's type is deduced, so one helper takes whatever function a row names. The name must
// stand for a single function, as an overloaded one cannot be deduced here.
template <class Handler>
constexpr TNQ_INSPECT_PROC_S Row(uint32_t index, Handler handler, const char* help) {
    return {index, handler, help};
}

// The status after a line: the latest of the writer's answers that says the page is full.
Result StatusAfter(ZOK_RESULT answer, Result status) {
    // Any other answer keeps the status that came in, so a dump may write several lines and look
    // at the status once at the end. The answers 62 and then 0 still give TNQ_INSPECT_PAGE_FULL,
    // while 62 and then 133 give TNQ_INSPECT_NO_ROOM.
    if (answer == QOB_INSPECT_PAGE_FULL) return TNQ_INSPECT_PAGE_FULL;
    if (answer == QOB_INSPECT_NO_ROOM) return TNQ_INSPECT_NO_ROOM;
    return status;
}

// {next row, line counter}: where the help goes on.
struct HelpResume {
    // Position in the table of the first row the next page shows, not the last one shown.
    be32 row;
    // Value the next page's line counter starts from, so that the count runs on over the pages.
    be32 lineCounter;
};
// The struct travels as raw bytes and is read back by its size, so two 4-byte fields must make
// exactly 8 bytes with no padding.
static_assert(sizeof(HelpResume) == 8);

}  // namespace

// A row's number must equal its position, because the help walks by position and resumes at one,
// and reports a fault where the two differ. A row put in the middle therefore means renumbering
// those behind it. Several rows share a handler and differ only in number and help text. Row 0
// doubles as the heading of the help.
const std::array<TNQ_INSPECT_PROC_S, TNQ_INSPECT_ROW_COUNT> g_astTnqInspectProcTbl = {{
    Row(0, TNQ_InspectGetHelp, "HelpInfo               param"),
    Row(1, TNQ_InspectGetPThis, "pThisInfo              [ number ]"),
    Row(2, TNQ_InspectGetTunnelCbByIpv4, "TunnelCb(p2p)          [ ingress-lsr-id egress-lsr-id tnnlID ]"),
    Row(3, TNQ_InspectGetTunnelCbByIpv4, "TunnelCb(gmpls)        [ ingress-lsr-id egress-lsr-id tnnlID ]"),
    Row(4, TNQ_InspectGetTunnelCbByIpv4, "TunnelCb(p2pvc)        [ ingress-lsr-id egress-lsr-id tnnlID ]"),
    Row(5, TNQ_InspectGetTunnelCbByIpv4, "TunnelCb(p2pnv)        [ ingress-lsr-id egress-lsr-id tnnlID ]"),
    Row(6, TNQ_InspectGetTunnelCbByIpv4, "TunnelCb(p2mp)         [ ingress-lsr-id p2mpId p2mpTnnID ]"),
    Row(7, TNQ_InspectGetTunnelCbByIpv4, "TunnelCb(p2mpnv)       [ ingress-lsr-id p2mpId p2mpTnnID ]"),
    Row(8, TNQ_InspectGetTunnelCbByIpv6, "TunnelCbIpv6(srh)      [ ingress-lsr-id egress-lsr-id tnnlID ]"),
    Row(9, TNQ_InspectGetTunnelCbByIpv6, "TunnelCbIpv6(ipv6)     [ ingress-lsr-id egress-lsr-id tnnlID ]"),
    Row(10, TNQ_InspectGetTunnelCbByFtId, "TunnelCbFtID           [ ftId ]"),
    Row(11, TNQ_InspectGetTunnelCbByStId, "TunnelCbStID           [ stId ]"),
    Row(12, TNQ_InspectGetTunnelCbByBindIf, "BindIfTnnl             [ bindIfIndex ]"),
    Row(13, TNQ_InspectGetLspCbByIpv4,
        "LspCb(p2p)             [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex ]"),
    Row(14, TNQ_InspectGetLspCbByIpv4,
        "LspCb(gmpls)           [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex ]"),
    Row(15, TNQ_InspectGetLspCbByIpv4,
        "LspCb(srte)            [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex ]"),
    Row(16, TNQ_InspectGetLspCbByIpv4, "LspCb(p2mp)            [ ingress-lsr-id p2mpId tnnlID lspID sendAddr ]"),
    Row(17, TNQ_InspectGetLspCbByIpv4, "LspCb(p2mpnv)          [ ingress-lsr-id p2mpId tnnlID lspID sendAddr ]"),
    Row(18, TNQ_InspectGetLspCbByIpv4,
        "LspCb(p2pvc)           [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr p2pvcDirect ]"),
    Row(19, TNQ_InspectGetLspCbByIpv4,
        "LspCb(p2pnv)           [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr p2pnvDirect ]"),
    Row(20, TNQ_InspectGetLspCbByIpv4, "LspCb(bislsp)          [ biSlspNameId biSlspDirect ]"),
    Row(21, TNQ_InspectGetLspCbByIpv4, "LspCb(slsp)            [ staticCrLspNameId ]"),
    Row(22, TNQ_InspectGetLspCbByIpv4, "LspCb(ring)            [ ringId ringSinkNodeId ringLspType ]"),
    Row(23, TNQ_InspectGetLspCbByIpv6, "LspCbIpv6(srh)         [ ingress-lsr-id egress-lsr-id tnnlID lspID ]"),
    Row(24, TNQ_InspectGetLspCbByIpv6, "LspCbIpv6(ipv6)        [ ingress-lsr-id egress-lsr-id tnnlID lspID ]"),
    Row(25, TNQ_InspectGetLspCbByXcIndex, "LspCbXcID              [ lspXcIndex ]"),
    Row(26, TNQ_InspectGetLabelStackByIpv4,
        "LableStack(srte)       [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex ]"),
    Row(27, TNQ_InspectGetLabelStackByIpv6, "LableStack(srh)        [ ingress-lsr-id egress-lsr-id tnnlID lspID ]"),
    Row(28, TNQ_InspectGetLabelStackByIpv6, "LableStack(ipv6)       [ ingress-lsr-id egress-lsr-id tnnlID lspID ]"),
    Row(29, TNQ_InspectGetLabelStackByXcIndex, "LableStack             [ lspXcIndex ]"),
    Row(30, TNQ_InspectGetSelfPingBySessId, "SelfPing               [ SessionIdLow SessionIdHigh ]"),
    Row(31, TNQ_InspectGetInetSession, "SelfPingWhiteList()    [ localAddr(ingress-lsr-id) PeerAddr(egress-lsr-id) ]"),
    Row(32, TNQ_InspectGetEgressOamByIpv4, "EgressOam(bislsp)      [ biSlspNameId biSlspDirect ]"),
    Row(33, TNQ_InspectGetEgressOamByIpv4, "EgressOam(slsp)        [ staticCrLspNameId ]"),
    Row(34, TNQ_InspectGetEgressOamByIpv4,
        "EgressOam(p2p)         [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex ]"),
    Row(35, TNQ_InspectGetInSegmentCbByIpv4,
        "InSegmentCb(p2p)       [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex[ inlabel inIfIndex "
        "prevHopAddr ] ]"),
    Row(36, TNQ_InspectGetOutSegmentCbByIpv4,
        "OutSegmentCb(p2p)      [ ingress-lsr-id egress-lsr-id tnnlID lspID sendAddr rsvpXcIndex[ outlabel "
        "outIfIndex nextHopAddr ] ]"),
    Row(37, TNQ_InspectGetInSegmentCbByIpv4,
        "InSegmentCb(p2mp)      [ ingress-lsr-id p2mpId tnnlID lspID sendAddr[ inlabel inIfIndex prevHopAddr ] ]"),
    Row(38, TNQ_InspectGetOutSegmentCbByIpv4,
        "OutSegmentCb(p2mp)     [ ingress-lsr-id p2mpId tnnlID lspID sendAddr[ outlabel outIfIndex nextHopAddr ] ]"),
    Row(39, TNQ_InspectGetStickLabelByIndex, "StickLabel(xcIndex)    [ lspXcIndex ]"),
    Row(40, TNQ_InspectGetStickLabel, "StickLabel(label)      [ label ]"),
    Row(41, TNQ_InspectGetStickLabelByLspId, "StickLabel(plsid)      [ pLspId ]"),
    Row(42, TNQ_InspectGetInSegmentCbByIpv4, "InSegmentCb(slsp)      [ staticCrLspNameId ]"),
    Row(43, TNQ_InspectGetOutSegmentCbByIpv4, "OutSegmentCb(slsp)     [ staticCrLspNameId ]"),
    Row(44, TNQ_InspectGetInSegmentCbByIpv4, "InSegmentCb(bislsp)    [ biSlspNameId biSlspDirect ]"),
    Row(45, TNQ_InspectGetOutSegmentCbByIpv4, "OutSegmentCb(bislsp)   [ biSlspNameId biSlspDirect ]"),
}};

Result TNQ_ShowInspectQueryReq(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    // The context passes through the query framework as an untyped pointer and each handler has to
    // cast it back, as TNQ_InspectGetHelp does to TNQ_LOCAL_S. Passing another type here would
    // compile and be misread there.
    return APP_QOB_InspectQuery(atom, request, response, g_astTnqInspectProcTbl, &ctx);
}

// ---- Lines ----

void InspectLines::Line(const char* format, ...) {
    std::array<char, kLineSize> line;
    // Leaves a terminated, empty string in place should the formatting fail before it writes
    // anything, since the buffer itself is not initialised.
    line[0] = '\0';
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf_truncated_s(line.data(), line.size(), format, arguments);
    va_end(arguments);
    if (written < 0) TNQ_REPORT_FAULT("snprintf error, ret is %d", written);
    // The old status goes in with the new answer, so a line that fits does not wipe out an earlier
    // page-full answer.
    status = StatusAfter(APP_QOB_FillOneLine(response_, parameters_.pageLines, lines_, line.data()), status);
}

QOB_INSPECT_LINES_S TNQ_InspectFreshLines(const TNQ_LOCAL_S& ctx) {
    // These are the values for a first page. A walk that resumes must replace lineCounter with the
    // one from its resume data, or its numbering would start again at 1.
    return {.componentId = ctx.self.TnqCid, .lineCounter = 1, .onPage = 0, .closed = false};
}

// Ends a page that has more to follow: the next line counter and the key image go out as option
// data, and the return code announces another page.
Result TNQ_InspectAddRetData(QOB_RESPONSE_S& response, const QOB_INSPECT_LINES_S& lines, const InspectKeyImage& image,
                             uint32_t length, TNQ_LOCAL_S& ctx) {
    const TNQ_QUERY_CURSOR_S cursor{lines.lineCounter + 1, image};
    // Only the used part of the image is sent. The TNQ_InspectKeyOfImage functions tell the form
    // of a key by its exact length, so trailing unused bytes would make them refuse it. A session
    // id, for example, takes the counter and 8 bytes. The minimum keeps a too large length from
    // reaching past the image.
    const size_t sent = sizeof(cursor.lineCounter) + std::min<size_t>(length, image.size());
    if (ZOK_RESULT result = QOB_AddOptionData(response, BytesOf(cursor).first(sent)); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed(ErrCode = %u).", result);
    }
    return static_cast<Result>(QOB_SetRetCode(response, 0, QOB_RET_MORE));
}

// ---- Key images ----

namespace {

// The display images of tunnel and LSP keys hold the IPv4 form first and the IPv6 form after it; a resume
// image is one of the two. `Ipv4Length` is also where the IPv6 form begins.
template <size_t Ipv4Length, class Both>
void CopyForm(const Both& both, uint32_t length, InspectKeyImage& image) {
    const Bytes whole = BytesOf(both);
    // Any length other than Ipv4Length selects the IPv6 form, so callers must pass one of the two.
    // The copy does not check the target: the image has to be large enough for the longer form,
    // and bytes behind the copied ones keep their old content.
    std::ranges::copy(length == Ipv4Length ? whole.first(Ipv4Length) : whole.subspan(Ipv4Length), image.begin());
}

// The reverse of CopyForm. The length alone decides which half is filled, so the two lengths must
// differ. The other half keeps what the caller put there, which is why the callers start from a
// zeroed object. False means that nothing was written.
template <size_t Ipv4Length, size_t Ipv6Length, class Both>
bool PlaceForm(Bytes image, Both& both) {
    if (image.size() != Ipv4Length && image.size() != Ipv6Length) return false;
    Buffer whole(reinterpret_cast<uint8_t*>(&both), sizeof(both));
    std::ranges::copy(image, whole.begin() + (image.size() == Ipv4Length ? 0 : Ipv4Length));
    return true;
}

}  // namespace

void TNQ_InspectImageOf(const TNQ_TUNNEL_KEY_S& key, uint32_t length, InspectKeyImage& image) {
    CopyForm<kInspectIpv4TunnelKeyLength>(TNQ_TunnelDisplayKeyOf(key), length, image);
}

bool TNQ_InspectKeyOfImage(Bytes image, TNQ_TUNNEL_KEY_S& key) {
    TunnelDisplayKey both{};
    if (!PlaceForm<kInspectIpv4TunnelKeyLength, kInspectIpv6TunnelKeyLength>(image, both)) return false;
    const bool ipv6 = image.size() == kInspectIpv6TunnelKeyLength;
    // An IPv6 image brings its type in a field of its own. It is copied to the common field first,
    // because the check below and the conversion to a key work on the whole object.
    if (ipv6) both.type = both.ipv6Type;
    // Length and type must agree: an image of IPv4 length that names an IPv6 type is refused, and
    // so is the reverse. The caller's key is not touched in that case.
    if (both.IsIpv6() != ipv6) return false;
    key = both.Key();
    return true;
}

void TNQ_InspectImageOf(const TNQ_LSP_KEY_S& key, uint32_t length, InspectKeyImage& image) {
    // TNQ_LspKeyImageOf gives both forms at once, and the length picks the one that is sent.
    CopyForm<kInspectIpv4LspKeyLength>(TNQ_LspKeyImageOf(key), length, image);
}

bool TNQ_InspectKeyOfImage(Bytes image, TNQ_LSP_KEY_S& key) {
    LspKeyImage both{};
    if (!PlaceForm<kInspectIpv4LspKeyLength, kInspectIpv6LspKeyLength>(image, both)) return false;
    const bool ipv6 = image.size() == kInspectIpv6LspKeyLength;
    // With an IPv6 image the IPv4 half is still all zero at this point, its type included. Without
    // this copy the check below would judge a type that was never sent.
    if (ipv6) both.ipv4.type = both.ipv6Type;
    if (IsIpv6(static_cast<LspKeyType>(both.ipv4.type.value())) != ipv6) return false;
    key = TNQ_LspKeyOfImage(both);
    return true;
}

// An index has a single form, so the length is not needed. It is stored in big-endian order: 258
// becomes the bytes 00 00 01 02. The rest of the image is left as it was.
void TNQ_InspectImageOf(uint32_t key, uint32_t, InspectKeyImage& image) { Store(Buffer(image), 0, be32{key}); }

bool TNQ_InspectKeyOfImage(Bytes image, uint32_t& key) {
    // The length must match exactly; a longer image is not cut down to its first bytes. On false
    // the key keeps its old value.
    if (image.size() != kInspectIndexLength) return false;
    key = Load<be32>(image);
    return true;
}

namespace {

// The session id as the 8 bytes of a probe's payload.
struct SessionIdImage {
    be16 lspId;
    be16 tunnelId;
    be32 random;
};
// 2 + 2 + 4 bytes. The length is also the one TNQ_InspectKeyOfImage demands, so a field added here
// without changing the constant stops the build.
static_assert(sizeof(SessionIdImage) == kInspectSessionIdLength);

// Fields in big-endian order, the addresses ahead of the ports, which leaves no gaps: 4 + 4 + 2 +
// 2 = 12 bytes.
struct WhiteListKeyImage {
    be32 localAddr;
    be32 remoteAddr;
    be16 localPort;
    be16 remotePort;
};
static_assert(sizeof(WhiteListKeyImage) == kInspectWhiteListKeyLength);

}  // namespace

void TNQ_InspectImageOf(const TNQ_SELFPING_SESSION_ID_S& key, uint32_t, InspectKeyImage& image) {
    Store(Buffer(image), 0, SessionIdImage{key.lspId, key.tunnelId, key.random});
}

bool TNQ_InspectKeyOfImage(Bytes image, TNQ_SELFPING_SESSION_ID_S& key) {
    if (image.size() != kInspectSessionIdLength) return false;
    const auto read = Load<SessionIdImage>(image);
    // The values are assigned by position, so they rely on the order in which the key type
    // declares its members. Swapping lspId and tunnelId there would still compile and would mix up
    // the two.
    key = {read.lspId, read.tunnelId, read.random};
    return true;
}

void TNQ_InspectImageOf(const TNQ_SELFPING_WL_KEY_S& key, uint32_t, InspectKeyImage& image) {
    Store(Buffer(image), 0, WhiteListKeyImage{key.localAddr, key.remoteAddr, key.localPort, key.remotePort});
}

bool TNQ_InspectKeyOfImage(Bytes image, TNQ_SELFPING_WL_KEY_S& key) {
    if (image.size() != kInspectWhiteListKeyLength) return false;
    const auto read = Load<WhiteListKeyImage>(image);
    // By position again: the two addresses, and likewise the two ports, could change places
    // without the compiler noticing.
    key = {read.localAddr, read.remoteAddr, read.localPort, read.remotePort};
    return true;
}

// ---- Type checks ----

namespace {

// Compares the types only; the other parts of the two keys may differ. TNQ_ERR_FAILED here means
// that the object is of another type than the one asked for.
template <class Key>
Result SameKeyType(const Key& requested, const Key& object) {
    return requested.type == object.type ? TNQ_OK : TNQ_ERR_FAILED;
}

}  // namespace

// The IPv4 and IPv6 checks can share one comparison because the type of a key already settles its
// address family.
Result TNQ_InspectCheckTnnlTypeIpv4(const TNQ_TUNNEL_KEY_S& requested, const TNQ_TUNNEL_KEY_S& object, TNQ_LOCAL_S&) {
    return SameKeyType(requested, object);
}
Result TNQ_InspectCheckTnnlTypeIpv6(const TNQ_TUNNEL_KEY_S& requested, const TNQ_TUNNEL_KEY_S& object, TNQ_LOCAL_S&) {
    return SameKeyType(requested, object);
}
Result TNQ_InspectCheckLspTypeIpv4(const TNQ_LSP_KEY_S& requested, const TNQ_LSP_KEY_S& object, TNQ_LOCAL_S&) {
    return SameKeyType(requested, object);
}
Result TNQ_InspectCheckLspTypeIpv6(const TNQ_LSP_KEY_S& requested, const TNQ_LSP_KEY_S& object, TNQ_LOCAL_S&) {
    return SameKeyType(requested, object);
}

// ---- Help ----

Result TNQ_FillOneHelpInfo(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                           const TNQ_INSPECT_PROC_S& row, TNQ_LOCAL_S&) {
    // The writer lives for one row, while `lines` belongs to the caller and carries the count of
    // the page from row to row.
    InspectLines out(response, parameters, lines);
    // Row 0 is the heading: the word ParaIndex takes the place of its number, and its help text
    // names the other columns. Both formats pad the first column to 15 characters, so that the
    // help texts line up.
    if (row.uiIndex == 0) {
        out.Line("%-15s %s\n", "ParaIndex", row.help);
    } else {
        out.Line("%-15u %s\n", row.uiIndex, row.help);
    }
    return out.status;
}

// A row whose line the page took is done: the next page begins after it. A row whose line was dropped,
// for want of room, begins the next page, or it would be shown on none.
int32_t TNQ_InspectGetHelp(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, Bytes resume,
                           void* context) {
    // Without a context there is nothing to log to and no component id for the lines, so this
    // comes before everything else.
    if (!context) return TNQ_ERR;
    TNQ_LOCAL_S& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    QOB_INSPECT_LINES_S lines = TNQ_InspectFreshLines(ctx);

    uint32_t row = 0;
    if (!resume.empty()) {
        // Empty resume data means the first page. Anything else must have the size of HelpResume,
        // and the lines are closed on this way out too.
        if (!Holds<HelpResume>(resume)) {
            TNQ_ERROR(ctx, "Inspect resume data can not be read(length = %zu).", resume.size());
            APP_QOB_FillOver(lines);
            return TNQ_ERR_MSG_LENGTH;
        }
        const auto read = Load<HelpResume>(resume);
        // The row is taken as it comes. One at or past the end of the table skips the loop, and
        // the answer is an empty last page without a cursor.
        row = read.row;
        lines.lineCounter = read.lineCounter;
    }

    for (; row < g_astTnqInspectProcTbl.size(); ++row) {
        const TNQ_INSPECT_PROC_S& entry = g_astTnqInspectProcTbl[row];
        if (entry.uiIndex != row) TNQ_REPORT_FAULT("inspection row %u is numbered %u", row, entry.uiIndex);
        const Result status = TNQ_FillOneHelpInfo(response, parameters, lines, entry, ctx);
        if (status == TNQ_INSPECT_PAGE_FULL) {
            ++row;
            break;
        }
        if (status == TNQ_INSPECT_NO_ROOM) break;
    }
    APP_QOB_FillOver(lines);
    // If the page fills up with row 19, `row` is 20 here and the next page starts there. If it
    // fills up with the last row, `row` equals the table size and no cursor is written, so no
    // empty page follows.
    if (row < g_astTnqInspectProcTbl.size()) {
        const HelpResume next{row, lines.lineCounter + 1};
        QOB_AddOptionData(response, BytesOf(next));
        QOB_SetRetCode(response, 0, QOB_RET_MORE);
    }
    // A full page is not an error: the page-full statuses stay inside this function, and the
    // caller learns of further rows from the return code in the response.
    return TNQ_OK;
}
