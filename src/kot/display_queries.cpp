// The display classes of the backup tables. Each reads its request's conditions, takes the cursor of the
// display it continues or begins a select, of the whole table or of the one record that the conditions
// name, and answers a page of the rows queued so far.
//
// A condition whose field has a fixed width must give all of it: a short value is refused rather than read
// past. The ring APS and ring OAM classes filter by ring after a row is taken, so their pages may hold
// fewer records than asked for and still say "more".
#include "kot/display.h"
#include "kot/kot.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/kot_displays.h"

namespace {

using namespace kotd;

// Goes with a ring key record as the extra word of an exact select; the other numbered tables pass
// 0 there. A request for ring 5 thus becomes key word 0, a Ring key record with RingId 5 and extra
// word 1.
constexpr uint32_t kRingKeyDirection = 1;
// Printed as the INTF number in the last-error texts that the tunnel and SR LSP conditions raise.
constexpr uint32_t kConfigInterface = 256;

// What every class does before it reads its own conditions. False ends the handler with `result`.
bool Begin(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx, Result& result, uint32_t classId = 0) {
    // Without soft-reset support the handler ends with TNQ_OK: the display is answered as a
    // success with no query record added, not as a failure. This test has to stay ahead of the
    // ctx.kot test, which turns a missing table store into TNQ_ERR.
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        TNQ_INFO(ctx, "Soft-reset is not suppoted.");
        result = TNQ_OK;
        return false;
    }
    if (!ctx.kot) {
        result = TNQ_ERR;
        return false;
    }
    // The query record joins the response before any condition is read, so a request refused later
    // returns TNQ_ERR with that record already added. The class id matters here only for the
    // wording of the log.
    if (Result added = QOB_AddQueryRec(response, 0); added != ZOK_OK) {
        if (classId == CLASSID_DIMDYN_KOTEGRESSOAM) {
            TNQ_ERROR(ctx, "QOB_AddQueryRec return %u", added);
        } else {
            TNQ_ERROR(ctx, "QOB_AddQueryRec return %d", added);
        }
        result = TNQ_ERR;
        return false;
    }
    return true;
}

// What a request says about its own size: how many conditions to walk and how many records to
// answer with. Both members start at 0 because ReadPage logs them even when the check fails before
// setting them.
struct Page {
    uint8_t conditions = 0;
    uint32_t perPage = 0;
};

bool ReadPage(const QOB_ATOM_S& atom, Page& page, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, page.conditions, page.perPage, ctx) == TNQ_OK) return true;
    TNQ_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", page.perPage, page.conditions);
    return false;
}

// Every condition must be on `fieldId`; the last one's value, as a number of its width, is kept.
Result ReadNumber(const QOB_ATOM_S& atom, uint8_t count, uint8_t fieldId, uint32_t& value, TNQ_LOCAL_S& ctx) {
    // With no conditions the loop does not run and `value` keeps what the caller put there.
    // Callers rely on this: QueryByNumber presets its `whole` number and QueryRingFiltered presets
    // 0, which both stand for no choice of record.
    for (uint8_t index = 0; index < count; ++index) {
        QOB_FIELD_COND_S condition;
        if (ZOK_RESULT result = QOB_GetTblFldCond(atom, index, condition); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_GetTblFldCond return %u", result);
            return TNQ_ERR;
        }
        // A condition on another field refuses the whole request instead of being skipped, so a
        // display never silently ignores part of what was asked.
        if (condition.fieldId != fieldId) return TNQ_ERR;
        // Later conditions overwrite earlier ones: two conditions on the field with values 4 and 9
        // leave 9.
        value = condition.Number();
    }
    return TNQ_OK;
}

// Only checks that each condition is on one of the fields the class accepts.
Result CheckFields(const QOB_ATOM_S& atom, uint8_t count, std::initializer_list<uint8_t> accepted, TNQ_LOCAL_S& ctx) {
    // The values are not looked at, so an accepted condition does not narrow the display. With no
    // conditions the request passes.
    for (uint8_t index = 0; index < count; ++index) {
        QOB_FIELD_COND_S condition;
        if (ZOK_RESULT result = QOB_GetTblFldCond(atom, index, condition); result != ZOK_OK) {
            TNQ_ERROR(ctx, "QOB_GetTblFldCond return %u", result);
            return TNQ_ERR;
        }
        if (std::ranges::find(accepted, condition.fieldId) == accepted.end()) return TNQ_ERR;
    }
    return TNQ_OK;
}

// A value read at its field's width; none when the condition gives fewer bytes.
template <WireLayout T>
std::optional<T> Fixed(const QOB_FIELD_COND_S& condition) {
    // The length test must come before Load, which reads the full width of T. Callers treat the
    // empty result as a refusal of the request, not as a missing condition.
    if (!Holds<T>(condition.value)) return std::nullopt;
    return Load<T>(condition.value);
}

// The cursor of the display that this request continues, or a new select from `begin`.
template <class BeginSelect>
Result TakeCursor(const YAX_MSG_S& request, TNQ_KOT_DISPLAY_CURSOR_S& cursor, BeginSelect begin) {
    // Option data in the request marks a continuation: the cursor is copied out of it and `begin`
    // is not called, so no second select is started for the same display. Option data that cannot
    // be read is an error, not a reason to start again from the first row.
    if (QOB_GetOptionSize(request) != 0) {
        return QOB_GetOptionData(request, cursor) == ZOK_OK ? TNQ_OK : TNQ_ERR;
    }
    return begin(cursor);
}

// Starts a select over all rows of one table. The cursor pairs the table number with the select
// handle, and it is this pair that a continued request brings back through TakeCursor. It is
// written only once the select has started, so a failure leaves the caller's cursor as it was.
Result PagedSelect(KotTable type, TNQ_KOT_DISPLAY_CURSOR_S& cursor, TNQ_LOCAL_S& ctx) {
    uint32_t select = TNQ_NO_SELECT_HANDLE;
    if (TNQ_COR_KOT_StartDisplayQuery(type, select, ctx) != TNQ_OK) return TNQ_ERR;
    cursor = {Raw(type), select};
    return TNQ_OK;
}

// Starts a select for one record. The caller names it in one of three ways: by key word alone, by
// an LSP or ring key record, or by a tunnel key; the ways not used are passed as 0 or null. The
// cursor has the same form as that of PagedSelect, so the output step treats both alike.
Result ExactSelect(KotTable type, uint32_t keyWord, const TNQ_LSP_KEY_S* keyRecord, const TNQ_TUNNEL_KEY_S* tunnelKey,
                   uint32_t extraWord, TNQ_KOT_DISPLAY_CURSOR_S& cursor, TNQ_LOCAL_S& ctx) {
    uint32_t select = TNQ_NO_SELECT_HANDLE;
    if (TNQ_COR_KOT_StartDispSpecifyOne(type, keyWord, keyRecord, tunnelKey, extraWord, select, ctx) != TNQ_OK) {
        return TNQ_ERR;
    }
    cursor = {Raw(type), select};
    return TNQ_OK;
}

// The cursor of the display this request continues, or that of a new paged select of the table.
Result TakePagedCursor(const YAX_MSG_S& request, KotTable table, TNQ_KOT_DISPLAY_CURSOR_S& cursor, TNQ_LOCAL_S& ctx) {
    // Runs only for the first request of a display. The failure is logged here, where the table
    // number is known; a bad continuation cursor returns TNQ_ERR without this message.
    return TakeCursor(request, cursor, [&](TNQ_KOT_DISPLAY_CURSOR_S& started) {
        TNQ_INFO(ctx, "try to get table handle.");
        const Result begun = PagedSelect(table, started, ctx);
        if (begun != TNQ_OK) TNQ_ERROR(ctx, "query kot %u table failed.", Raw(table));
        return begun;
    });
}

// The key record of the static LSP or ring of that id.
TNQ_LSP_KEY_S KeyRecordOf(LspKeyType type, uint32_t id) {
    // Value-initialised, so the parts of the key that are not set below are 0. Only `type` and one
    // id are filled: for id 9 a static type gives LspNameId 9, and Ring gives RingId 9.
    TNQ_LSP_KEY_S key{};
    key.type = type;
    if (type == LspKeyType::Ring) {
        key.ring.RingId = id;
    } else {
        key.slsp.LspNameId = id;
    }
    return key;
}

// Ties a class id to the size of its record and the filler that writes it. The three belong
// together: the filler stores a whole record into the space sized by `recordSize`, so a new record
// type has to change both the size and the filler.
struct KotClass {
    uint32_t classId;
    uint32_t recordSize;
    KotDisplayFiller filler;
};

// Chooses the failure text by class. Classes without a case, such as the ring APS, ring OAM and
// stick-label ones, log nothing here; their handlers call the output function directly and do not
// come through Answer.
void LogOutputFailure(uint32_t classId, Result result, TNQ_LOCAL_S& ctx) {
    switch (classId) {
        case CLASSID_DIMDYN_KOTIFINFO: TNQ_ERROR(ctx, "TNQ Proc Query Kot ifinfo Output failed ret %d.", result); break;
        case CLASSID_DIMDYN_KOTTUNNELCB: TNQ_ERROR(ctx, "TNQ Proc Query tunnelcb Output failed ret %d.", result); break;
        case CLASSID_DIMDYN_KOTLSPXCINFO: TNQ_ERROR(ctx, "TNQ Proc Query xc info Output failed ret %d.", result); break;
        case CLASSID_DIMDYN_KOTRINGINFO:
            TNQ_ERROR(ctx, "TNQ Proc Query ring info Output failed ret %d.", result);
            break;
        case CLASSID_DIMDYN_KOTSLSPINFO:
            TNQ_ERROR(ctx, "TNQ Proc Query StaticCrLsp Output failed ret %d.", result);
            break;
        case CLASSID_DIMDYN_KOTBISLSPINFO:
            TNQ_ERROR(ctx, "TNQ Proc Query BiStaticCrLsp Output failed ret %d.", result);
            break;
        case CLASSID_DIMDYN_KOTSLSPREQ:
            TNQ_ERROR(ctx, "TNQ Proc Query Kot slsp req Output failed ret %d.", result);
            break;
        case CLASSID_DIMDYN_KOTEGRESSOAM:
            TNQ_ERROR(ctx, "TNQ Proc Query Kot egress oam Output failed ret %d.", result);
            break;
        case CLASSID_DIMDYN_KOTTNLGRPINFO:
            TNQ_ERROR(ctx, "TNQ Proc Query Kot tnlGroup Output failed ret %d.", result);
            break;
        case CLASSID_DIMDYN_TNQKOTSRLSPINFO:
            TNQ_ERROR(ctx, "TNQ Proc Query Kot SrLsp Output failed ret %d.", result);
            break;
        default: break;
    }
}

// Last step of the handlers that do not filter. It needs a cursor already taken, and passes the
// output's result on unchanged after logging it; the tunnel and SR LSP handlers then reduce it to
// TNQ_OK or TNQ_ERR themselves.
Result Answer(QOB_RESPONSE_S& response, const TNQ_KOT_DISPLAY_CURSOR_S& cursor, uint32_t perPage,
              const KotClass& display, TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_ProcQueryKotDataOutput(response, ctx, cursor, perPage, display.recordSize, display.filler, display.classId);
    if (result != TNQ_OK) LogOutputFailure(display.classId, result, ctx);
    return result;
}

// The classes that select by one number: a paged select while it is `whole`, else the record it names.
struct NumberedClass {
    // The entry points fill this struct by position, so the order of the members is part of their
    // code: `fieldId` and `whole` could be swapped in an initialiser without an obvious sign.
    KotClass display;
    KotTable table;
    uint8_t fieldId;
    uint32_t whole;
    LspKeyType keyType;  // of the key record; None when the number is the key word itself
};

Result QueryByNumber(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                     const NumberedClass& numbered, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (!Begin(response, ctx, result, numbered.display.classId)) return result;
    Page page;
    if (!ReadPage(atom, page, ctx)) return TNQ_ERR;
    // Starts at `whole`, so a request without conditions selects the whole table. A condition that
    // gives that same number has the same effect: with `whole` 0, asking for LSP 0 pages through
    // all rows.
    uint32_t number = numbered.whole;
    if (ReadNumber(atom, page.conditions, numbered.fieldId, number, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_KOT_DISPLAY_CURSOR_S cursor{};
    // The conditions are checked on every request, but the number picks a select only on the first
    // one. A continuation follows its cursor, whatever number it carries.
    const Result taken = TakeCursor(request, cursor, [&](TNQ_KOT_DISPLAY_CURSOR_S& started) {
        TNQ_INFO(ctx, "try to get table handle.");
        Result begun = TNQ_OK;
        // Three cases. The `whole` number pages the table. With keyType None, number 12 is itself
        // the key word and both key pointers are null. Otherwise the key word is 0 and the number
        // goes into a key record, with the direction word added for the ring table alone.
        if (number == numbered.whole) {
            begun = PagedSelect(numbered.table, started, ctx);
        } else if (numbered.keyType == LspKeyType::None) {
            begun = ExactSelect(numbered.table, number, nullptr, nullptr, 0, started, ctx);
        } else {
            const TNQ_LSP_KEY_S key = KeyRecordOf(numbered.keyType, number);
            const uint32_t extra = numbered.table == KotTable::TNQ_RING ? kRingKeyDirection : 0;
            begun = ExactSelect(numbered.table, 0, &key, nullptr, extra, started, ctx);
        }
        if (begun != TNQ_OK) {
            switch (numbered.table) {
                case KotTable::TNQ_IFCB: TNQ_ERROR(ctx, "query kot ifcb failed."); break;
                case KotTable::TNQ_RING: TNQ_ERROR(ctx, "query kot ring failed."); break;
                default: TNQ_ERROR(ctx, "query kot %u table failed.", Raw(numbered.table)); break;
            }
        }
        return begun;
    });
    if (taken != TNQ_OK) return TNQ_ERR;
    return Answer(response, cursor, page.perPage, numbered.display, ctx);
}

// The classes of a whole table whose conditions only name fields.
Result QueryWhole(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, const KotClass& display,
                  KotTable table, std::initializer_list<uint8_t> accepted, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (!Begin(response, ctx, result)) return result;
    Page page;
    if (!ReadPage(atom, page, ctx)) return TNQ_ERR;
    if (CheckFields(atom, page.conditions, accepted, ctx) != TNQ_OK) return TNQ_ERR;
    // From here the display is a plain paged select, since CheckFields took no value out of the
    // conditions.
    TNQ_KOT_DISPLAY_CURSOR_S cursor{};
    if (TakePagedCursor(request, table, cursor, ctx) != TNQ_OK) return TNQ_ERR;
    return Answer(response, cursor, page.perPage, display, ctx);
}

// The ring APS and ring OAM classes: a paged select, whose rows of other rings are dropped.
Result QueryRingFiltered(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                         const KotClass& display, KotTable table, uint8_t fieldId, KotDisplayFilter filter,
                         TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (!Begin(response, ctx, result)) return result;
    Page page;
    if (!ReadPage(atom, page, ctx)) return TNQ_ERR;
    // 0 means no ring was named, and OfRingAt then keeps every row.
    uint32_t ringId = 0;
    // Unlike in the numbered classes, the ring has to be read on every request and not just the
    // first. The cursor does not carry it, so a continuation without the condition would show the
    // rows of all rings from there on.
    if (ReadNumber(atom, page.conditions, fieldId, ringId, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_KOT_DISPLAY_CURSOR_S cursor{};
    if (TakePagedCursor(request, table, cursor, ctx) != TNQ_OK) return TNQ_ERR;
    // The filter works on the filled record, not on the stored row, so each row has to be decoded
    // before it can be dropped.
    return TNQ_ProcQueryKotFilteredOutput(response, ctx, cursor, page.perPage, display.recordSize, display.filler,
                                          display.classId, filter, ringId);
}

// Compares the big-endian 16-bit ring id at `offset` of a filled record with the ring asked for; 0
// accepts any record without reading it. `wanted` is not narrowed, so a number above 65535 matches
// no record. The offset comes from the record type through offsetof, so it follows a change of
// layout.
bool OfRingAt(std::span<const uint8_t> record, size_t offset, uint32_t wanted) {
    return wanted == 0 || Load<be16>(record, offset) == wanted;
}

bool ApsOfRing(std::span<const uint8_t> record, uint32_t wanted) {
    return OfRingAt(record, offsetof(RingApsRecord, ringId), wanted);
}
bool OamOfRing(std::span<const uint8_t> record, uint32_t wanted) {
    return OfRingAt(record, offsetof(RingOamRecord, ringId), wanted);
}

// The tunnel a display asks for: the IPv4 form for table 1, the IPv6 form for table 13.
struct TunnelQueryKey {
    // P2p is the default, so a request that gives no tunnel type reads the IPv4 table.
    TNQ_TUNNEL_KEY_S ipv4{TunnelKeyType::P2p, 0, {}};
    TNQ_TUNNEL_KEY_S ipv6{TunnelKeyType::None, 0, {}};
};

// Reports an unreadable condition twice: in the log and as the last error of the configuration
// framework.
void LogConditionFailure(ZOK_RESULT result, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
    TNQ_LAST_ERROR(ctx, ErrorType::ConfigFramework, "<INTF:%u, MSG:%s>QOB_GetTblFldCond return %d", kConfigInterface,
                   "", result);
}

// Applies one condition to the key; false for a field the class does not take or a value too short for it.
bool ApplyTunnelCondition(const QOB_FIELD_COND_S& condition, TunnelQueryKey& key, bool& oneRecord) {
    switch (condition.fieldId) {
        case kTunnelIngress:
            // The comma expression stores the value and then returns true. A value that is too
            // short leaves the key untouched and falls to the false below, which makes the handler
            // refuse the request.
            if (auto value = Fixed<be32>(condition)) return key.ipv4.ipv4.extTunnelId = *value, true;
            return false;
        case kTunnelEgress:
            if (auto value = Fixed<be32>(condition)) return key.ipv4.ipv4.egress = *value, true;
            return false;
        case kTunnelId:
            if (auto value = Fixed<be16>(condition)) {
                // The id goes into both forms because the conditions come in any order and the
                // type that picks the form may not have been read yet. Of all the fields, this is
                // the one that turns the display into a select of one record.
                key.ipv4.tunnelId = key.ipv6.tunnelId = *value;
                oneRecord = true;
                return true;
            }
            return false;
        case kTunnelType:
            if (auto value = Fixed<be16>(condition)) {
                // Set in both forms: the handler looks at the IPv4 form's type to choose the
                // table, then hands over the form that belongs to that table.
                key.ipv4.type = key.ipv6.type = static_cast<TunnelKeyType>(static_cast<uint16_t>(*value));
                return true;
            }
            return false;
        case kTunnelIpv6Ingress:
            if (auto value = Fixed<Ipv6Addr>(condition)) return key.ipv6.ipv6.ingress = *value, true;
            return false;
        case kTunnelIpv6Egress:
            if (auto value = Fixed<Ipv6Addr>(condition)) return key.ipv6.ipv6.egress = *value, true;
            return false;
        default: return false;
    }
}

// The SR LSP and stick-label classes read the conditions before the page size.
Result ReadSrLspConditions(const QOB_ATOM_S& atom, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // This class takes the count by itself instead of through ReadPage, and the page size is read
    // by ReadPerPage afterwards.
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) return TNQ_ERR;
    for (uint8_t index = 0; index < count; ++index) {
        QOB_FIELD_COND_S condition;
        if (ZOK_RESULT result = QOB_GetTblFldCond(atom, index, condition); result != ZOK_OK) return TNQ_ERR;
        // Stays false only when a fixed-width value is too short, since an unknown field returns
        // from its own case. The test after the switch then refuses the request for all the fields
        // at once.
        bool applied = false;
        switch (condition.fieldId) {
            case kSrLspIngress:
                if (auto value = Fixed<be32>(condition)) key.ipv4.sender = *value, applied = true;
                break;
            case kSrLspTunnelId:
                if (auto value = Fixed<be16>(condition)) key.tunnelId = *value, applied = true;
                break;
            case kSrLspEgress:
                if (auto value = Fixed<be32>(condition)) key.ipv4.egress = *value, applied = true;
                break;
            case kSrLspIpv6:
                // The presence of this field is enough: its value is not read. It moves the
                // display from the IPv4 SR LSP table to the IPv6 one.
                key.type = LspKeyType::Ipv6;
                applied = true;
                break;
            default:
                TNQ_LAST_ERROR(ctx, ErrorType::ConfigFramework, "<INTF:%u, MSG:%s>QOB_GetTblFldCond return %d, fId %d",
                               kConfigInterface, "", 0, condition.fieldId);
                TNQ_ERROR(ctx, "QOB_GetTblFldCond return %d, fId %d", 0, condition.fieldId);
                return TNQ_ERR;
        }
        if (!applied) return TNQ_ERR;
    }
    return TNQ_OK;
}

Result ReadStickLabelConditions(const QOB_ATOM_S& atom, uint32_t& stickLabel, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) return TNQ_ERR;
    for (uint8_t index = 0; index < count; ++index) {
        QOB_FIELD_COND_S condition;
        if (QOB_GetTblFldCond(atom, index, condition) != ZOK_OK) return TNQ_ERR;
        // Any other field ends the request, even if a valid stick label came before it.
        if (condition.fieldId != kStickLabelField) {
            TNQ_ERROR(ctx, "QOB_GetTblFldCond %d fId %d", 0, condition.fieldId);
            return TNQ_ERR;
        }
        const auto value = Fixed<be32>(condition);
        if (!value) return TNQ_ERR;
        // The last condition wins, and without conditions the caller's 0 stays, which selects the
        // whole table.
        stickLabel = *value;
    }
    return TNQ_OK;
}

// A page of no records would never move a display on, so it is refused here too.
Result ReadPerPage(const QOB_ATOM_S& atom, uint32_t& perPage) {
    return QOB_GetQueryNum(atom, perPage) == ZOK_OK && perPage != 0 ? TNQ_OK : TNQ_ERR;
}

// The table of classes. Each record size has to be that of the record its filler emits; IfRecord,
// for one, is what TNQ_FillKotIfCbInfo stores.
constexpr KotClass kIfInfo{CLASSID_DIMDYN_KOTIFINFO, sizeof(IfRecord), TNQ_FillKotIfCbInfo};
constexpr KotClass kTunnels{CLASSID_DIMDYN_KOTTUNNELCB, sizeof(TunnelRecord), TNQ_FillKotTunnelCbInfo};
constexpr KotClass kTunnelGroups{CLASSID_DIMDYN_KOTTNLGRPINFO, sizeof(TunnelGroupRecord), TNQ_FillKotTnlGroup};
constexpr KotClass kXcInfo{CLASSID_DIMDYN_KOTLSPXCINFO, sizeof(XcRecord), TNQ_FillKotXcInfo};
constexpr KotClass kEgressOam{CLASSID_DIMDYN_KOTEGRESSOAM, sizeof(EgressOamRecord), TNQ_FillKotEgressOam};
constexpr KotClass kSlspReq{CLASSID_DIMDYN_KOTSLSPREQ, sizeof(SlspReqRecord), TNQ_FillKotSLspReq};
constexpr KotClass kBiSlsp{CLASSID_DIMDYN_KOTBISLSPINFO, sizeof(BiSlspRecord), TNQ_FillKotBiStaticCrLsp};
constexpr KotClass kStaticCrLsp{CLASSID_DIMDYN_KOTSLSPINFO, sizeof(StaticCrLspRecord), TNQ_FillKotStaticCrLsp};
constexpr KotClass kRingInfo{CLASSID_DIMDYN_KOTRINGINFO, sizeof(RingRecord), TNQ_FillKotRingInfo};
constexpr KotClass kRingAps{CLASSID_DIMDYN_KOTRINGAPS, sizeof(RingApsRecord), TNQ_FillKotRingApsInfo};
constexpr KotClass kRingOam{CLASSID_DIMDYN_KOTRINGOAM, sizeof(RingOamRecord), TNQ_FillKotRingOam};
constexpr KotClass kSrLsps{CLASSID_DIMDYN_TNQKOTSRLSPINFO, sizeof(SrLspRecord), TNQ_ProQueryKotSrLspFill};
constexpr KotClass kStickLabels{CLASSID_DIMDYN_TNQKOTSTILABEL, sizeof(StickLabelRecord), TNQ_ProQueryKotStickLabelFill};

}  // namespace

// The one numbered class without a key record: the interface number is the key word itself. Its
// number for the whole table is kAllInterfaces, where the other classes use 0.
Result TNQ_ProcQueryKotIfInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                              TNQ_LOCAL_S& ctx) {
    return QueryByNumber(request, atom, response,
                         {kIfInfo, KotTable::TNQ_IFCB, kKeyField, kAllInterfaces, LspKeyType::None}, ctx);
}

// The number is taken as the LspNameId of a static LSP. Rows kept under a P2p key cannot be named
// this way; they appear when the whole table is displayed.
Result TNQ_ProcQueryKotEgressOam(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                 TNQ_LOCAL_S& ctx) {
    return QueryByNumber(request, atom, response,
                         {kEgressOam, KotTable::TNQ_EGRESSOAM, kKeyField, 0, LspKeyType::StaticCr}, ctx);
}

// Selects by a BiStatic key record: number 9 looks for LspNameId 9 in the request table, while the
// bidirectional LSP display uses the same key on its own table.
Result TNQ_ProcQueryKotSLspReq(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    return QueryByNumber(request, atom, response,
                         {kSlspReq, KotTable::TNQ_SLSP_REQ, kKeyField, 0, LspKeyType::BiStatic}, ctx);
}

Result TNQ_ProcQueryKotBiStaticCrLsp(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                     TNQ_LOCAL_S& ctx) {
    return QueryByNumber(request, atom, response, {kBiSlsp, KotTable::TNQ_BISLSP, kKeyField, 0, LspKeyType::BiStatic},
                         ctx);
}

Result TNQ_ProcQueryKotStaticCrLsp(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                   TNQ_LOCAL_S& ctx) {
    return QueryByNumber(request, atom, response,
                         {kStaticCrLsp, KotTable::TNQ_STATICCRLSP, kKeyField, 0, LspKeyType::StaticCr}, ctx);
}

// The Ring key type makes KeyRecordOf fill RingId instead of LspNameId, and the ring table makes
// QueryByNumber add the direction word.
Result TNQ_ProcQueryKotRingInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                TNQ_LOCAL_S& ctx) {
    return QueryByNumber(request, atom, response, {kRingInfo, KotTable::TNQ_RING, kKeyField, 0, LspKeyType::Ring}, ctx);
}

// A condition on the group field is accepted but does not pick a group; the answer covers the
// whole table.
Result TNQ_ProcQueryKotTnlGroup(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                TNQ_LOCAL_S& ctx) {
    return QueryWhole(request, atom, response, kTunnelGroups, KotTable::TNQ_TNLGRP, {kTunnelGroupField}, ctx);
}

Result TNQ_ProcQueryKotXcInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                              TNQ_LOCAL_S& ctx) {
    return QueryWhole(request, atom, response, kXcInfo, KotTable::TNQ_LSPXC, {kXcField1, kXcField2}, ctx);
}

// The ring is named in kApsRingField here, while the ring OAM class takes it in kKeyField. Each
// class also needs the filter made for its own record, because the ring id may sit at a different
// offset.
Result TNQ_ProcQueryKotRingAps(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    return QueryRingFiltered(request, atom, response, kRingAps, KotTable::TNQ_RINGAPS, kApsRingField, ApsOfRing, ctx);
}

Result TNQ_ProcQueryKotRingOam(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    return QueryRingFiltered(request, atom, response, kRingOam, KotTable::TNQ_RINGOAM, kKeyField, OamOfRing, ctx);
}

Result TNQ_ProcQueryKotTnlInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (!Begin(response, ctx, result)) return result;
    Page page;
    if (!ReadPage(atom, page, ctx)) return TNQ_ERR;
    TunnelQueryKey key;
    bool oneRecord = false;
    // All conditions must be applied before a table is chosen, since the type may come after the
    // addresses and the id.
    for (uint8_t index = 0; index < page.conditions; ++index) {
        QOB_FIELD_COND_S condition;
        if (ZOK_RESULT read = QOB_GetTblFldCond(atom, index, condition); read != ZOK_OK) {
            LogConditionFailure(read, ctx);
            return TNQ_ERR;
        }
        if (!ApplyTunnelCondition(condition, key, oneRecord)) return TNQ_ERR;
    }
    TNQ_KOT_DISPLAY_CURSOR_S cursor{};
    const Result taken = TakeCursor(request, cursor, [&](TNQ_KOT_DISPLAY_CURSOR_S& started) {
        TNQ_INFO(ctx, "try to get table handle.");
        // With a tunnel id the key picks one record; ingress and egress count only as parts of
        // that key. For example, type and egress alone page the whole table of that type, while
        // adding tunnel id 7 makes it an exact select with all three in the key.
        const bool ipv6 = IsIpv6(key.ipv4.type);
        const KotTable table = ipv6 ? KotTable::TNQ_TUNNEL6 : KotTable::TNQ_TUNNEL;
        const Result begun = oneRecord ? ExactSelect(table, 0, nullptr, ipv6 ? &key.ipv6 : &key.ipv4, 0, started, ctx)
                                       : PagedSelect(table, started, ctx);
        if (begun != TNQ_OK) TNQ_ERROR(ctx, "query kot tunnelcb failed.");
        return begun;
    });
    if (taken != TNQ_OK) return TNQ_ERR;
    // Any failure of the output reaches the caller as plain TNQ_ERR; the original code has been
    // logged by Answer.
    return Answer(response, cursor, page.perPage, kTunnels, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_ProcQueryKotSrLsp(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                             TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (!Begin(response, ctx, result)) return result;
    TNQ_LSP_KEY_S key{};
    // The IPv4 form is the default; ReadSrLspConditions changes it when the IPv6 field is present.
    key.type = LspKeyType::P2p;
    uint32_t perPage = 0;
    if (ReadSrLspConditions(atom, key, ctx) != TNQ_OK || ReadPerPage(atom, perPage) != TNQ_OK) return TNQ_ERR;
    TNQ_KOT_DISPLAY_CURSOR_S cursor{};
    const Result taken = TakeCursor(request, cursor, [&](TNQ_KOT_DISPLAY_CURSOR_S& started) {
        TNQ_INFO(ctx, "try to get table handle.");
        const bool ipv6 = IsIpv6(key.type);
        const KotTable table = ipv6 ? KotTable::TNQ_SRLSP6 : KotTable::TNQ_SRLSP;
        // Tunnel id 0 stands for no choice, whether it was left out or given as 0, and pages the
        // table. With tunnel id 7, sender and egress go along in the key; without an id they do
        // not narrow the display.
        const Result begun = key.tunnelId == 0 ? PagedSelect(table, started, ctx)
                                               : ExactSelect(table, 0, &key, nullptr, 0, started, ctx);
        if (begun != TNQ_OK) TNQ_ERROR(ctx, "query kot slsp failed.");
        return begun;
    });
    if (taken != TNQ_OK) return TNQ_ERR;
    return Answer(response, cursor, perPage, kSrLsps, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

Result TNQ_ProcQueryKotStickLabel(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                  TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (!Begin(response, ctx, result)) return result;
    uint32_t stickLabel = 0;
    uint32_t perPage = 0;
    // The order matters for what is logged and refused first: a bad condition ends the request
    // before the page size is looked at.
    if (ReadStickLabelConditions(atom, stickLabel, ctx) != TNQ_OK || ReadPerPage(atom, perPage) != TNQ_OK) {
        return TNQ_ERR;
    }
    TNQ_KOT_DISPLAY_CURSOR_S cursor{};
    const Result taken = TakeCursor(request, cursor, [&](TNQ_KOT_DISPLAY_CURSOR_S& started) {
        TNQ_INFO(ctx, "try to get table handle.");
        // The label is the key word itself, so no key record is needed: label 100 gives an exact
        // select with key word 100, and 0 pages the table.
        return stickLabel == 0 ? PagedSelect(KotTable::TNQ_STICKLABEL, started, ctx)
                               : ExactSelect(KotTable::TNQ_STICKLABEL, stickLabel, nullptr, nullptr, 0, started, ctx);
    });
    if (taken != TNQ_OK) return TNQ_ERR;
    // Calls the output directly instead of through Answer, which has no failure text for this
    // class, and reduces the result to TNQ_OK or TNQ_ERR.
    const Result output = TNQ_ProcQueryKotDataOutput(response, ctx, cursor, perPage, kStickLabels.recordSize,
                                                     kStickLabels.filler, kStickLabels.classId);
    return output == TNQ_OK ? TNQ_OK : TNQ_ERR;
}
