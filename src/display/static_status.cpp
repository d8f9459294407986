// The static LSP manager's own displays: the state of its bidirectional static LSPs and of its static
// CR-LSPs page by page, their numbers, and the loopback of one bidirectional static LSP. They read the
// manager's entries, not LSP control's blocks.
//
// The loopback's time left is worked out from the clock when it is asked for. Once the loopback has
// outlived its time and not yet been cleared, it wraps to a large number, as the operator has always seen.
#include "display/display.h"
#include "display/static_display.h"
#include "slspm/loopback.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

using namespace ted::slspm;

// Fills an interface column of a bidirectional LSP that its role, or a ring entered instead,
// leaves without a value.
constexpr uint32_t kNotShown = 0xFFFFFFFF;

// The condition of the CR-LSP displays; each class has field ids of its own.
struct CrSlspCond {
    // 0 means that no LSP was named.
    uint32_t lspNameId;
    // Compared with the tunnel's egress address, and only if compareMode asks for it.
    Ipv4Addr lsrId;
    uint8_t compareMode;
    uint16_t extra;
};

using CrSlspCondFields = CrSlspFields;
constexpr CrSlspCondFields kStatusFields = kCrSlspStatusFields;
constexpr CrSlspCondFields kStatisFields = kCrSlspStatisFields;

// No compare mode given: every CR-LSP.
constexpr uint8_t kNoCompare = 0xFF;

// Cuts the name to leave one byte for the terminating zero, which is not written here: the record
// has to be zeroed beforehand, as the callers do with their empty initialiser. With a size of 32,
// a name of 40 characters would keep its first 31.
void CopyRingName(char (&to)[kRingNameSize], std::string_view name) {
    const size_t length = std::min(name.size(), kRingNameSize - 1);
    std::copy_n(name.data(), length, to);
}

// Turns every refusal into TNQ_ERR_FAILED, so the callers cannot see from the result why a record
// was not taken. The walks below judge it by whether the page already holds a record.
Result AddRecordOrKeep(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddRec(response, record, classId); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// The first entry of a page: at the cursor's name id or after it, or the first. None when the cursor cannot
// be read.
template <class Tree>
typename Tree::Element* PageStart(const Tree& tree, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // Read in the big-endian form in which the end of the page before wrote the name id.
    be32 cursor{};
    bool first = false;
    if (TNQ_ReadPageCursor(request, cursor, first, ctx) != TNQ_OK) return nullptr;
    // The search does not need the cursor's entry to exist still: with entries 5, 7 and 9 and the
    // cursor on 7, a page asked for after 7 was deleted begins with 9.
    return first ? tree.First() : tree.FindOrNext(cursor);
}

// ---- Bidirectional static LSPs ----

Result TNQ_SLSPM_GetSlspCond(const QOB_ATOM_S& atom, uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    // Without a name id in the atom lspNameId keeps the caller's value, which is 0 for all LSPs.
    // Other fields are logged and have no effect.
    return TNQ_ReadStaticDisplayConds(
        atom,
        [&](uint8_t fieldId, uint32_t value) {
            if (fieldId == kNameIdField) {
                lspNameId = value;
            } else {
                TNQ_ERROR(ctx, "GetSlspCond unknown fieldID:%u", fieldId);
            }
        },
        ctx);
}

void TNQ_SLSPM_TransferLsrRole(const TNQ_SLSPM_BISTATICLSP_S& entry, BiSCrLspRecord& record) {
    record.role = TNQ_ConvertLsrRoleFromTNQI(entry.LsrRole);
}

// A missing forward ring leaves the backward ring's columns empty too.
void TNQ_SLSPM_FillBiLspRingInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, BiSCrLspRecord& record, TNQ_LOCAL_S& ctx) {
    // Goes by the ring ids in the record, not in the entry, so TNQ_SLSPM_FillInterfaceInfo has to
    // set them first. A ring that the role does not show is still 0 there and is skipped without
    // ending the function.
    if (const uint32_t ringId = record.fwRingId; ringId != 0) {
        const std::optional<std::string_view> name = TNQ_SLSPM_GetRingName(ringId, ctx);
        if (!name) {
            TNQ_INFO(ctx, "FillBiSLspMsg not find forwardRingInfo, fwRingId is %u", ringId);
            return;
        }
        CopyRingName(record.fwRingName, *name);
        record.fwRingFound = 1;
        // Set only together with the name, so that a ring id whose ring was not found can be told
        // from one that was.
        record.fwRingDirect = entry.forward.EnterRingDirect;
        record.fwSinkNodeId = entry.forward.EnterSinkNodeId;
    }
    if (const uint32_t ringId = record.bwRingId; ringId != 0) {
        const std::optional<std::string_view> name = TNQ_SLSPM_GetRingName(ringId, ctx);
        if (!name) {
            TNQ_INFO(ctx, "FillBiSLspMsg not find backwardRingInfo, bwRingId is %u", ringId);
            return;
        }
        CopyRingName(record.bwRingName, *name);
        record.bwRingFound = 1;
        record.bwRingDirect = entry.backward.EnterRingDirect;
        record.bwSinkNodeId = entry.backward.EnterSinkNodeId;
    }
}

// Which out-interfaces and rings a role shows: a direction that enters a ring leaves by it.
void TNQ_SLSPM_FillInterfaceInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, BiSCrLspRecord& record, TNQ_LOCAL_S& ctx) {
    // Both directions run over the same link, so the interface one direction leaves by is the one
    // the other comes in by, and each helper fills two columns.
    const auto showForward = [&] { record.fwOutIfIndex = record.bwInIfIndex = entry.forward.OutIfIndex; };
    const auto showBackward = [&] { record.fwInIfIndex = record.bwOutIfIndex = entry.backward.OutIfIndex; };
    switch (entry.LsrRole) {
        // Only the link towards the egress exists here, so fwInIfIndex and bwOutIfIndex stay
        // kNotShown. The interface is shown even if a ring is entered; only the transit case
        // leaves it out.
        case NodeRole::Ingress:
            showForward();
            record.fwRingId = entry.forward.EnterRingId;
            break;
        case NodeRole::Transit:
            // With forward interface 12 and no forward ring, but backward ring 3, fwOutIfIndex and
            // bwInIfIndex become 12, the other two stay kNotShown, and bwRingId is 3.
            if (entry.forward.EnterRingId == 0) showForward();
            if (entry.backward.EnterRingId == 0) showBackward();
            record.fwRingId = entry.forward.EnterRingId;
            record.bwRingId = entry.backward.EnterRingId;
            break;
        case NodeRole::Egress:
            showBackward();
            record.bwRingId = entry.backward.EnterRingId;
            // Only the egress shows the tunnel id and ingress address from the entry; for the
            // other roles both columns stay zero.
            record.tunnelId = entry.TunnelId;
            record.ingress = entry.IngressLsrId;
            break;
        // An unknown role shows neither interfaces nor rings; the rest of the record is still
        // sent.
        default: return;
    }
    TNQ_SLSPM_FillBiLspRingInfo(entry, record, ctx);
}

// Reads the running timer, unlike the loopback query at the end, which works from the clock, so
// the two may differ for the same LSP. Rounds down: 1999 ms gives 1, and 999 ms gives 0 although
// the timer still runs. No timer, or one that cannot be read, also gives 0.
uint32_t LoopbackSecondsLeft(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (!entry.loopbackAlarmTimer) return 0;
    uint32_t ms = 0;
    if (HOZUN_GetRemainTime(ctx.timers.instance, entry.loopbackAlarmTimer, ms) != ZOK_OK) return 0;
    return ms / 1000;
}

Result TNQ_SLSPM_FillBiSLspMsg(QOB_RESPONSE_S& response, const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    BiSCrLspRecord record{};
    record.fwInIfIndex = record.fwOutIfIndex = record.bwInIfIndex = record.bwOutIfIndex = kNotShown;
    // The display has its own codes for up and down. In any other state the column stays zero.
    if (entry.ucLspState == TNQ_LSP_UP) record.state = kShownUp;
    if (entry.ucLspState == TNQ_LSP_DOWN) record.state = kShownDown;
    TNQ_SLSPM_TransferLsrRole(entry, record);
    const uint32_t lspNameId = entry.LspNameId;
    // The tunnel is looked for by the key of the forward LSP. Without one the record is still
    // shown, with an empty tunnel egress.
    if (const TNQ_TUNNEL_CB_S* tunnel =
            TNQ_FindTnnlCbByLspKey(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx)) {
        TNQ_INFO(ctx, "FillBiSLspMsg find TnnlCb, lspNameId is %u", lspNameId);
        record.tunnelEgress = tunnel->TunnelKey.ipv4.egress;
    } else {
        TNQ_INFO(ctx, "FillBiSLspMsg not find TnnlCb, lspNameId is %u", lspNameId);
    }
    record.lspNameId = lspNameId;
    record.fwOutLabel = entry.forward.OutLabel;
    record.fwInLabel = entry.forward.InLabel;
    record.fwNextHop = entry.forward.NextHopIpAddr;
    record.bwInLabel = entry.backward.InLabel;
    record.bwOutLabel = entry.backward.OutLabel;
    record.bwNextHop = entry.backward.NextHopIpAddr;
    record.loopback = entry.ucLoopbackFlag;
    record.loopbackSecondsLeft = LoopbackSecondsLeft(entry, ctx);
    TNQ_SLSPM_FillInterfaceInfo(entry, record, ctx);
    const std::string_view text = entry.downReason;
    std::copy_n(text.data(), std::min(text.size(), kStateTextSize), record.stateText);
    // Shown only if both directions have the flag; one alone counts as no bypass.
    record.bypass = entry.forward.bypassFlag != 0 && entry.backward.bypassFlag != 0 ? 1 : 0;
    TNQ_INFO(ctx, "Forward bypass flag is %u, Backward bypass flag is %u", entry.forward.bypassFlag,
             entry.backward.bypassFlag);
    return AddRecordOrKeep(response, BytesOf(record), CLASSID_DIMDYN_BISCRLSPSTU, ctx);
}

Result TNQ_SLSPM_ProcQueryNumExceeds(QOB_RESPONSE_S& response, const TNQ_SLSPM_BISTATICLSP_S& next, uint32_t count,
                                     TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_SLSPM_ProcQueryNumExceeds added record reached max query number, RecCnt: %u.", count);
    TNQ_INFO(ctx, "TNQ_SLSPM_CheckQueryBiSlspNum add option data, uiLspNameId: %u.", next.LspNameId);
    // The cursor is just the name id in big-endian form, which PageStart reads back. The count
    // goes only to the log.
    return TNQ_LeaveDisplayCursor(response, BytesOf(be32{next.LspNameId}), ctx);
}

Result TNQ_SLSPM_TraverseBiSlspInfo(QOB_RESPONSE_S& response, const YAX_MSG_S& request, const QOB_ATOM_S& atom,
                                    TNQ_LOCAL_S& ctx) {
    uint32_t queryNum = 0;
    if (const ZOK_RESULT result = QOB_GetQueryNum(atom, queryNum); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetQueryNum return %d", result);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "uiMaxQueryNum=%d", queryNum);
    const BiSlspTree& entries = ctx.slspm.biSlsps;
    // Counts only records the response took, so a count other than 0 also means that the page
    // holds one.
    uint32_t count = 0;
    for (const TNQ_SLSPM_BISTATICLSP_S* entry = PageStart(entries, request, ctx); entry;) {
        const TNQ_SLSPM_BISTATICLSP_S* next = entries.Next(*entry);
        // A record that is refused does not count towards the page. Once the page holds one, a refusal means a
        // full response: the next page begins with the entry that did not fit.
        const Result added = TNQ_SLSPM_FillBiSLspMsg(response, *entry, ctx);
        // On an empty page a refused entry is passed over instead, since a cursor on it would
        // bring the next page back to the same entry.
        if (added != TNQ_OK && count != 0) return TNQ_SLSPM_ProcQueryNumExceeds(response, *entry, count, ctx);
        // With a query number of 2 and entries 5, 7 and 9, the page ends after 7 with its cursor
        // on 9. Without a next entry no cursor is left and the display is complete.
        if (added == TNQ_OK && ++count >= queryNum && next) {
            return TNQ_SLSPM_ProcQueryNumExceeds(response, *next, count, ctx);
        }
        entry = next;
    }
    return TNQ_OK;
}

// ---- Static CR-LSPs ----

Result ReadCrSlspCond(const QOB_ATOM_S& atom, const CrSlspCondFields& fields, CrSlspCond& cond, TNQ_LOCAL_S& ctx) {
    // The field ids come in as a table because the two classes number them differently, and so
    // they are compared one by one: a switch needs constants. Fields not given keep what the
    // caller put in cond.
    return TNQ_ReadStaticDisplayConds(
        atom,
        [&](uint8_t fieldId, uint32_t value) {
            if (fieldId == fields.nameId) {
                cond.lspNameId = value;
            } else if (fieldId == fields.lsrId) {
                cond.lsrId = value;
            } else if (fieldId == fields.compareMode) {
                cond.compareMode = static_cast<uint8_t>(value);
            } else if (fieldId == fields.extra) {
                cond.extra = static_cast<uint16_t>(value);
            } else {
                TNQ_ERROR(ctx, "unknown fieldID:%u", fieldId);
            }
        },
        ctx);
}

Result TNQ_SLSPM_GetCrSlspStuCond(const QOB_ATOM_S& atom, CrSlspCond& cond, TNQ_LOCAL_S& ctx) {
    return ReadCrSlspCond(atom, kStatusFields, cond, ctx);
}

Result TNQ_SLSPM_GetSlspStatisCond(const QOB_ATOM_S& atom, CrSlspCond& cond, TNQ_LOCAL_S& ctx) {
    return ReadCrSlspCond(atom, kStatisFields, cond, ctx);
}

// lsrId counts only with one of the two compare modes. Any other mode, kNoCompare among them, lets
// every CR-LSP through.
Result TNQ_SLSPM_CheckCrSLspCond(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const CrSlspCond& cond, TNQ_LOCAL_S&) {
    const bool equal = crLsp.tunnelKey.ipv4.egress == cond.lsrId;
    if (cond.compareMode == kEgressEquals) return equal ? TNQ_OK : TNQ_ERR_FAILED;
    if (cond.compareMode == kEgressDiffers) return equal ? TNQ_ERR_FAILED : TNQ_OK;
    return TNQ_OK;
}

Result TNQ_SLSPM_FillCrSLspMsg(QOB_RESPONSE_S& response, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    CrSLspRecord record{};
    record.lspNameId = crLsp.uiLspNameId;
    record.role = TNQ_ConvertLsrRoleFromTNQI(crLsp.LsrRole);
    record.egress = crLsp.tunnelKey.ipv4.egress;
    // The entry's own state value goes out as it is, not turned into display codes as for a
    // bidirectional LSP.
    record.state = crLsp.ucLspState;
    record.outLabel = crLsp.uiOutLabel;
    record.inLabel = crLsp.uiInLabel;
    record.inIfIndex = crLsp.uiInIfIndex;
    record.outIfIndex = crLsp.uiOutIfIndex;
    record.nextHop = crLsp.uiIPv4Addr;
    record.bypass = crLsp.bypassFlag;
    TNQ_INFO(ctx, "Bypass flag is %u", crLsp.bypassFlag);
    // A ring whose name is not found still shows its id, sink node and direction, with the name
    // left empty.
    if (crLsp.EnterRingId != 0) {
        record.ringId = crLsp.EnterRingId;
        record.sinkNodeId = crLsp.EnterSinkNodeId;
        record.ringDirect = crLsp.EnterRingDirect;
        if (std::optional<std::string_view> name = TNQ_SLSPM_GetRingName(crLsp.EnterRingId, ctx)) {
            CopyRingName(record.ringName, *name);
        }
    }
    return AddRecordOrKeep(response, BytesOf(record), CLASSID_DIMDYN_CRSLSPSTU, ctx);
}

Result TNQ_SLSPM_TraverseCrSlspInfo(QOB_RESPONSE_S& response, const CrSlspCond& cond, const YAX_MSG_S& request,
                                    const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    uint32_t queryNum = 0;
    if (Result result = TNQ_ReadQueryNum(atom, queryNum, ctx); result != TNQ_OK) return result;
    const CrLspTree& crLsps = ctx.slspm.crLsps;
    uint32_t count = 0;
    // Needed beside count, which also rises for a refused record and so cannot tell whether the
    // page holds one.
    bool shown = false;
    for (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = PageStart(crLsps, request, ctx); crLsp;) {
        const TNQ_SLSPM_STATIC_CRLSP_S* next = crLsps.Next(*crLsp);
        // A record that is refused on an empty page still counts towards it. Once the page holds one, a refusal
        // means a full response: the next page begins with the LSP that did not fit.
        if (TNQ_SLSPM_CheckCrSLspCond(*crLsp, cond, ctx) == TNQ_OK) {
            if (TNQ_SLSPM_FillCrSLspMsg(response, *crLsp, ctx) == TNQ_OK) {
                shown = true;
            } else if (shown) {
                // The cursor names this LSP, not the next one, so it is shown first on the
                // following page.
                return TNQ_LeaveDisplayCursor(response, BytesOf(be32{crLsp->uiLspNameId}), ctx);
            }
            // With a query number of 2, where the first LSP is refused on the empty page and the
            // second is added, count reaches 2 and the page ends with one record. LSPs that the
            // filter leaves out do not count.
            if (++count >= queryNum && next) {
                TNQ_INFO(ctx, "Added record reached max query number, RecCnt: %u.", count);
                TNQ_INFO(ctx, "Next static cr lsp of the page, lspNameId is %u", next->uiLspNameId);
                return TNQ_LeaveDisplayCursor(response, BytesOf(be32{next->uiLspNameId}), ctx);
            }
        }
        crLsp = next;
    }
    return TNQ_OK;
}

// ---- Numbers ----

// Counts an entry as up or, in any other state, as not.
template <class Entry>
void CountState(const Entry& entry, be32& count, be32& up, be32& other) {
    // Keeps count equal to the sum of up and other, whatever state the entry is in.
    count = count + 1;
    if (entry.ucLspState == TNQ_LSP_UP) {
        up = up + 1;
    } else {
        other = other + 1;
    }
}

// The name id is looked up among both kinds of LSP, and each one found fills its own columns. The
// compare mode plays no part here.
void TNQ_SLSPM_FillSpecifiedSLspStatisInfo(SLspStatisRecord& record, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) {
        record.biCount = 1;
        if (entry->ucLspState == TNQ_LSP_UP || entry->ucLspState == TNQ_LSP_DOWN) {
            record.biUp = entry->ucLspState == TNQ_LSP_UP ? 1 : 0;
            record.biOther = entry->ucLspState == TNQ_LSP_DOWN ? 1 : 0;
        } else {
            // The LSP is then counted in biCount but neither as up nor as other, whereas
            // CountState would count it as other.
            TNQ_ERROR(ctx, "unknown Bislsp state:%u", entry->ucLspState);
        }
    }
    if (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx)) {
        record.crCount = 1;
        if (crLsp->ucLspState == TNQ_LSP_UP || crLsp->ucLspState == TNQ_LSP_DOWN) {
            record.crUp = crLsp->ucLspState == TNQ_LSP_UP ? 1 : 0;
            record.crOther = crLsp->ucLspState == TNQ_LSP_DOWN ? 1 : 0;
        } else {
            TNQ_ERROR(ctx, "unknown Static-cr-lsp state:%u", crLsp->ucLspState);
        }
    }
}

void TNQ_SLSPM_FillAllSLspStatisInfo(SLspStatisRecord& record, const CrSlspCond& cond, TNQ_LOCAL_S& ctx) {
    for (const TNQ_SLSPM_BISTATICLSP_S& entry : ctx.slspm.biSlsps) {
        CountState(entry, record.biCount, record.biUp, record.biOther);
    }
    for (const TNQ_SLSPM_STATIC_CRLSP_S& crLsp : ctx.slspm.crLsps) {
        // The filter is for CR-LSPs only; the bidirectional LSPs above are all counted, whatever
        // it says.
        if (TNQ_SLSPM_CheckCrSLspCond(crLsp, cond, ctx) != TNQ_OK) continue;
        CountState(crLsp, record.crCount, record.crUp, record.crOther);
    }
}

}  // namespace

Result TNQ_SLSPM_ProcQueryBiSCrLspStu(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                      TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenStaticDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    uint32_t lspNameId = 0;
    if (Result result = TNQ_SLSPM_GetSlspCond(atom, lspNameId, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Get Slsp Condition Error, ErrCode: %u.", result);
        return result;
    }
    // A name id of 0 asks for all LSPs page by page. The result of that walk is not passed on: the
    // answer is TNQ_OK with the records added so far.
    if (lspNameId == 0) {
        TNQ_SLSPM_TraverseBiSlspInfo(response, request, atom, ctx);
        return TNQ_OK;
    }
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Not find the slsp.");
        return TNQ_ERR_FAILED;
    }
    // Done only for a single named LSP, not for each entry of a page.
    TNQ_DisplayEventTpoamTtsiInfoForSlsp(lspNameId, ctx);
    TNQ_SLSPM_FillBiSLspMsg(response, *entry, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcQueryCrSLspStu(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                    TNQ_LOCAL_S& ctx) {
    // The fields not named here start at zero, which for lspNameId means all CR-LSPs. The compare
    // mode needs its own value for "not given".
    CrSlspCond cond{.compareMode = kNoCompare};
    if (TNQ_OpenStaticDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (Result result = TNQ_SLSPM_GetCrSlspStuCond(atom, cond, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Get Slsp Condition Error, ErrCode: %u.", result);
        return result;
    }
    if (cond.lspNameId == 0) {
        TNQ_SLSPM_TraverseCrSlspInfo(response, cond, request, atom, ctx);
        return TNQ_OK;
    }
    // The named CR-LSP is shown whatever the filter says.
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(cond.lspNameId, ctx);
    // An unknown name is an error here, although the record list is already open; the loopback
    // query below answers TNQ_OK without a list instead.
    if (!crLsp) {
        TNQ_ERROR(ctx, "Not find the Static-cr-lsp.");
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_FillCrSLspMsg(response, *crLsp, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcQuerySLspStatis(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                     TNQ_LOCAL_S& ctx) {
    CrSlspCond cond{.compareMode = kNoCompare};
    SLspStatisRecord record{};
    if (TNQ_OpenStaticDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    // What was read before a failure is counted with.
    if (Result result = TNQ_SLSPM_GetSlspStatisCond(atom, cond, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Get Slsp Condition Error, ErrCode: %u.", result);
    }
    // A name id takes precedence over the filter, which is used only when all LSPs are counted.
    if (cond.lspNameId != 0) {
        TNQ_SLSPM_FillSpecifiedSLspStatisInfo(record, cond.lspNameId, ctx);
    } else {
        TNQ_SLSPM_FillAllSLspStatisInfo(record, cond, ctx);
    }
    // The answer is a single record in either case. For a name that neither kind of LSP has, all
    // its numbers are zero.
    AddRecordOrKeep(response, BytesOf(record), CLASSID_DIMDYN_SLSPSTATIS, ctx);
    return TNQ_OK;
}

// Exactly one LSP, named by exactly one condition. An LSP that does not exist answers without a record list.
Result TNQ_ProcQueryBiCrLspLoopback(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                    TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    // No condition, or more than one, is refused before anything is looked up, so index 0 below is
    // the only condition there is.
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK || count != 1) {
        TNQ_ERROR(ctx, "LspLoopback QOB_GetCondNum return %d", result);
        return TNQ_ERR_FAILED;
    }
    QOB_FIELD_COND_S condition;
    if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, 0, condition); result != ZOK_OK) {
        TNQ_ERROR(ctx, "LspLoopback QOB_GetTblFldCond return %d", result);
        return TNQ_ERR_FAILED;
    }
    if (condition.fieldId != kNameIdField) {
        TNQ_ERROR(ctx, "LspLoopback get loopback condition failed, fieldId %u", condition.fieldId);
        return TNQ_ERR_FAILED;
    }
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(condition.Number(), ctx);
    if (!entry) {
        TNQ_INFO(ctx, "LspLoopback Can not find pstBiSlspEntry.");
        return TNQ_OK;
    }
    LoopbackRecord record{entry->LspNameId, entry->ucLoopbackFlag, 0};
    // The time left is worked out only while the loopback is on; otherwise the column stays 0.
    if (entry->ucLoopbackFlag != 0) record.secondsLeft = TNQ_SLSPM_LoopbackSecondsLeft(*entry);
    // Opened only once the LSP is found. Moved further up, it would give a missing LSP an empty
    // list instead of an answer without one.
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "LspLoopback QOB_AddQueryRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    // A refused record is only logged: the answer is then an open list without a record, and still
    // TNQ_OK.
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_BICRLSPLOOPBACK); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Query BiCrLsp Loopback QOB_AddRec return %d", result);
    }
    return TNQ_OK;
}
