// What the inspection rows share: the line writer of the dumps, the key images of the resume data and
// the walk over one of the store's trees.
//
// A walk stops at the first object whose dump filled the page. The page either took the whole object,
// and the next page begins after it, or dropped some of its lines, and the next page repeats it.
#pragma once

#include <span>

#include "display/inspect.h"
#include "tnq/log.h"

// Formats the lines of one dump and keeps its status.
class InspectLines {
public:
    InspectLines(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines)
        : response_(response), parameters_(parameters), lines_(lines) {}

    [[gnu::format(printf, 2, 3)]] void Line(const char* format, ...);

    template <class Value>
    void One(const char* label, Value value) {
        Line("%-25s: 0x%-10x\n", label, Widen(value));
    }
    template <class First, class Second>
    void Two(const char* firstLabel, First first, const char* secondLabel, Second second) {
        Line("%-25s: 0x%-10x %-25s: 0x%-10x\n", firstLabel, Widen(first), secondLabel, Widen(second));
    }
    void Text(const char* label, const char* text) { Line("%-25s: %s\n", label, text); }
    // A sub-record follows, or there is none.
    void Below(const char* label) { Text(label, "Below:"); }
    void Null(const char* label) { Text(label, "NULL"); }
    void Separator() {
        Line("%s\n", "--------------------------------------------------------------------------------");
    }
    void Size(size_t bytes) { Line("Struct(Len:0x%x)\n", static_cast<uint32_t>(bytes)); }

    Result status = TNQ_OK;

private:
    template <class Value>
    static uint32_t Widen(Value value) {
        return static_cast<uint32_t>(value);
    }

    QOB_RESPONSE_S& response_;
    const QOB_INSPECT_PARAM_S& parameters_;
    QOB_INSPECT_LINES_S& lines_;
};

// The line state of a page: line 1, or the line that the resume data names.
QOB_INSPECT_LINES_S TNQ_InspectFreshLines(const TNQ_LOCAL_S& ctx);

// ---- Key images ----

// The image of a key in the resume data is of the walk's key length: 16 and 36 bytes for the IPv4 and IPv6
// forms of a tunnel key, 24 and 40 for those of an LSP key, 4 for an index, 8 for a self-ping session id
// and 12 for a white-list key. Gaps are zero.
inline constexpr uint32_t kInspectIpv4TunnelKeyLength = 16;
inline constexpr uint32_t kInspectIpv6TunnelKeyLength = 36;
inline constexpr uint32_t kInspectIpv4LspKeyLength = 24;
inline constexpr uint32_t kInspectIpv6LspKeyLength = 40;
inline constexpr uint32_t kInspectIndexLength = 4;
inline constexpr uint32_t kInspectSessionIdLength = 8;
inline constexpr uint32_t kInspectWhiteListKeyLength = 12;
inline constexpr size_t kInspectResumeRoom = 128;

using InspectKeyImage = std::array<uint8_t, kInspectResumeRoom - sizeof(be32)>;

// The option data of a page that is to be followed by another: the walk's place. Only the line counter and
// as much of the key image as the walk's key length are sent.
struct TNQ_QUERY_CURSOR_S {
    be32 lineCounter;
    InspectKeyImage key;
};
static_assert(sizeof(TNQ_QUERY_CURSOR_S) == kInspectResumeRoom);

void TNQ_InspectImageOf(const TNQ_TUNNEL_KEY_S& key, uint32_t length, InspectKeyImage& image);
void TNQ_InspectImageOf(const TNQ_LSP_KEY_S& key, uint32_t length, InspectKeyImage& image);
void TNQ_InspectImageOf(uint32_t key, uint32_t length, InspectKeyImage& image);
void TNQ_InspectImageOf(const TNQ_SELFPING_SESSION_ID_S& key, uint32_t length, InspectKeyImage& image);
void TNQ_InspectImageOf(const TNQ_SELFPING_WL_KEY_S& key, uint32_t length, InspectKeyImage& image);

// False for an image of another form than the length's. `image` holds exactly `length` bytes.
bool TNQ_InspectKeyOfImage(Bytes image, TNQ_TUNNEL_KEY_S& key);
bool TNQ_InspectKeyOfImage(Bytes image, TNQ_LSP_KEY_S& key);
bool TNQ_InspectKeyOfImage(Bytes image, uint32_t& key);
bool TNQ_InspectKeyOfImage(Bytes image, TNQ_SELFPING_SESSION_ID_S& key);
bool TNQ_InspectKeyOfImage(Bytes image, TNQ_SELFPING_WL_KEY_S& key);

// Adds the resume data {line counter + 1, key image} and the return code "more".
Result TNQ_InspectAddRetData(QOB_RESPONSE_S& response, const QOB_INSPECT_LINES_S& lines, const InspectKeyImage& image,
                             uint32_t length, TNQ_LOCAL_S& ctx);

// The line counter and the start key of a page that resumes; false, logged, when the data is too short or
// not a key of the walk's form.
template <class Key>
bool TNQ_InspectReadResume(Bytes resume, uint32_t length, QOB_INSPECT_LINES_S& lines, Key& start, TNQ_LOCAL_S& ctx) {
    if (resume.size() < sizeof(be32) + length || !TNQ_InspectKeyOfImage(resume.subspan(sizeof(be32), length), start)) {
        TNQ_ERROR(ctx, "Inspect resume data can not be read(length = %zu, key length = %u).", resume.size(), length);
        return false;
    }
    lines.lineCounter = Load<be32>(resume);
    return true;
}

// ---- The walk ----

template <class TreeType>
struct TNQ_INSPECT_WALK_S {
    using Element = typename TreeType::Element;
    using Key = typename TreeType::Key;

    const TreeType* tree;
    const Key* key;
    uint32_t keyLength;
    InspectFill<Element> fill;
    Result (*check)(const Key& requested, const Key& object, TNQ_LOCAL_S& ctx);  // null: none
};

template <class TreeType>
Result TNQ_InspectSetRetData(QOB_RESPONSE_S& response, const TNQ_INSPECT_WALK_S<TreeType>& walk,
                             const QOB_INSPECT_LINES_S& lines, const typename TreeType::Element& object,
                             TNQ_LOCAL_S& ctx) {
    InspectKeyImage image{};
    TNQ_InspectImageOf(TreeType::KeyOf(object), walk.keyLength, image);
    return TNQ_InspectAddRetData(response, lines, image, walk.keyLength, ctx);
}

// With key parameters, the one object of the walk's key; without, the objects from the walk's key or
// the resume data's on, while they pass the check, until a page is full.
template <class TreeType>
Result TNQ_ShowAvlNode(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, Bytes resume,
                       const TNQ_INSPECT_WALK_S<TreeType>& walk, TNQ_LOCAL_S& ctx) {
    using Element = typename TreeType::Element;
    if (!walk.tree || !walk.key || walk.keyLength == 0 || walk.keyLength > sizeof(InspectKeyImage) || !walk.fill) {
        TNQ_REPORT_FAULT("an inspection walk lacks its tree, key or dump");
        return TNQ_ERR_FAILED;
    }
    QOB_INSPECT_LINES_S lines = TNQ_InspectFreshLines(ctx);

    if (APP_QOB_IsExistQueryParam(parameters)) {
        const Element* object = walk.tree->Find(*walk.key);
        const Result status = walk.fill(response, parameters, lines, object, ctx);
        APP_QOB_FillOver(lines);
        if (object && status == TNQ_INSPECT_NO_ROOM) TNQ_InspectSetRetData(response, walk, lines, *object, ctx);
        return TNQ_OK;
    }

    auto start = *walk.key;
    if (!resume.empty() && !TNQ_InspectReadResume(resume, walk.keyLength, lines, start, ctx)) {
        APP_QOB_FillOver(lines);
        return TNQ_ERR_MSG_LENGTH;
    }
    for (const Element* object = walk.tree->FindOrNext(start); object;) {
        if (walk.check && walk.check(*walk.key, TreeType::KeyOf(*object), ctx) != TNQ_OK) break;
        const Element* next = walk.tree->Next(*object);
        const Result status = walk.fill(response, parameters, lines, object, ctx);
        if (status == TNQ_INSPECT_PAGE_FULL) {
            APP_QOB_FillOver(lines);
            if (next) TNQ_InspectSetRetData(response, walk, lines, *next, ctx);
            return TNQ_OK;
        }
        if (status == TNQ_INSPECT_NO_ROOM) {
            APP_QOB_FillOver(lines);
            TNQ_InspectSetRetData(response, walk, lines, *object, ctx);
            return TNQ_OK;
        }
        object = next;
    }
    APP_QOB_FillOver(lines);
    return TNQ_OK;
}
