// The DS-TE class-type map: how many LSPs that are up use each class type at each holding priority,
// static and RSVP LSPs apart, by their role here.
//
// A holding priority past the table's eight is left out: the LSP would count in a cell of another class
// type, or past the table's end.
//
// The cells follow the LSPs as they change (TNQ_RecountLspForDisplays), so that a query need not walk them
// all; it does while the log is on, which tells of every LSP that it counts or leaves out.
#include "display/display.h"
#include "display/paging.h"
#include "store/lsp_lookup.h"
#include "tnq/memory.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

namespace {

constexpr size_t kClassTypes = TNQ_CLASS_TYPE_COUNT;
constexpr size_t kPriorities = TNQ_HOLDING_PRIORITY_COUNT;

using Cell = ClassTypeCell;
using CountTable = ClassTypeCells;

using ted::classmap::ClassMappingRecord;
static_assert(ted::classmap::kCounters == kClassTypeCounters);

// Adds the LSP to the cell's counter of its role; the total follows. False for another role.
bool CountRole(Cell& cell, NodeRole role, ClassTypeCounter total) {
    const size_t offset = role == NodeRole::Ingress   ? 1
                          : role == NodeRole::Transit ? 2
                          : role == NodeRole::Egress  ? 3
                                                      : 0;
    if (offset == 0) return false;
    ++cell[total + offset];
    cell[total] = cell[total + 1] + cell[total + 2] + cell[total + 3];
    return true;
}

Cell& CellOf(CountTable& table, const TNQ_LSP_CB_S& lsp, size_t classType) {
    return table[classType][lsp.bandwidth.ucLspHoldingPriority];
}

}  // namespace

void TNQ_GetTeClassMappingBiSLspStatis(const TNQ_LSP_CB_S& lsp, CountTable& table, size_t classType, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = lsp.key.slsp.LspNameId;
    const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
    if (lsp.LspState != TNQ_LSP_UP || !reverse || reverse->LspState != TNQ_LSP_UP) {
        TNQ_ERROR(ctx, "[DS-TE]<ERROR>:Get te class mapping for bi-reverse-lsp, the lsp state is down, lspNameId is %u",
                  nameId);
        return;
    }
    Cell& cell = CellOf(table, lsp, classType);
    if (!CountRole(cell, lsp.LsrRole, kStaticTotal))
        return TNQ_INFO(ctx, "[DS-TE]Unknwon lsrRole, lspNameId is %u", nameId);
    switch (lsp.LsrRole) {
        case NodeRole::Ingress:
            return TNQ_INFO(ctx, "[DS-TE]Add Ingress count, IngressLspCount is %u", cell[kStaticIngress]);
        case NodeRole::Transit:
            return TNQ_INFO(ctx, "[DS-TE]Add Transit count, TransitLspCount is %u", cell[kStaticTransit]);
        default: return TNQ_INFO(ctx, "[DS-TE]Add Egress Forward count, EressLspCount is %u", cell[kStaticEgress]);
    }
}

void TNQ_GetTeClassMappingCrSLspStatis(const TNQ_LSP_CB_S& lsp, CountTable& table, size_t classType, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = lsp.key.slsp.LspNameId;
    if (lsp.LspState != TNQ_LSP_UP) {
        TNQ_ERROR(ctx, "[DS-TE]<ERROR>:Get te class mapping for cr-lsp, the lsp state is down, lspNameId is %u",
                  nameId);
        return;
    }
    Cell& cell = CellOf(table, lsp, classType);
    if (!CountRole(cell, lsp.LsrRole, kStaticTotal)) {
        return TNQ_INFO(ctx, "TNQ_GetTeClassMappingCrSLspStatis unknwon lsrRole, lspNameId is %u", nameId);
    }
    switch (lsp.LsrRole) {
        case NodeRole::Ingress:
            return TNQ_INFO(ctx,
                            "[DS-TE]<INFO>:TNQ_GetTeClassMappingCrSLspStatis add Ingress count, IngressLspCount is %u",
                            cell[kStaticIngress]);
        case NodeRole::Transit:
            return TNQ_INFO(ctx,
                            "[DS-TE]<INFO>:TNQ_GetTeClassMappingCrSLspStatis add Transit count, TransitLspCount is %u",
                            cell[kStaticTransit]);
        default:
            return TNQ_INFO(
                ctx, "[DS-TE]<INFO>:TNQ_GetTeClassMappingCrSLspStatis add Egress Forward count, EressLspCount is %u",
                cell[kStaticEgress]);
    }
}

void TNQ_GetTeClassMappingRsvpLspStatis(const TNQ_LSP_CB_S& lsp, CountTable& table, size_t classType,
                                        TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = lsp.key;
    if (lsp.LspState != TNQ_LSP_UP) {
        TNQ_ERROR(ctx,
                  "[DS-TE]<ERROR>:Get te class mapping for rsvp-lsp, the lsp state is down, senderaddr is 0x%x, "
                  "egressLsrId is 0x%x, tunnelId is %u, lspId is %u, extTnlId is 0x%x.",
                  key.ipv4.sender, key.ipv4.egress, key.tunnelId, key.lspId, key.ipv4.extTunnelId);
        return;
    }
    Cell& cell = CellOf(table, lsp, classType);
    if (!CountRole(cell, lsp.LsrRole, kRsvpTotal)) {
        return TNQ_INFO(ctx, "TNQ_GetTeClassMappingRsvpLspStatis unknwon lsrRole");
    }
    switch (lsp.LsrRole) {
        case NodeRole::Ingress:
            return TNQ_INFO(ctx,
                            "[DS-TE]<INFO>:TNQ_GetTeClassMappingRsvpLspStatis add Ingress count, IngressLspCount is %u",
                            cell[kRsvpIngress]);
        case NodeRole::Transit:
            return TNQ_INFO(ctx,
                            "[DS-TE]<INFO>:TNQ_GetTeClassMappingRsvpLspStatis add Transit count, TransitLspCount is %u",
                            cell[kRsvpTransit]);
        default:
            return TNQ_INFO(
                ctx, "[DS-TE]<INFO>:TNQ_GetTeClassMappingRsvpLspStatis add Egress Forward count, EressLspCount is %u",
                cell[kRsvpEgress]);
    }
}

Result TNQ_FillTeClassMappingLspStatInfo(ClassMappingRecord& record, const Cell& cell, uint8_t classType,
                                         uint8_t priority, TNQ_LOCAL_S& ctx) {
    record.classType = classType;
    record.priority = priority;
    std::ranges::copy(cell, record.counters.begin());
    TNQ_INFO(
        ctx,
        "[DS-TE]<INFO>:TNQ_FillTeClassMappingLspStatInfo fill one record, ctType is %u, priority is %u,staticTotal "
        "is %u, staticIng is %u, staticTrans is %u, staticEgr is %u, rsvpTotal is %u, rsvpIng is %u, rsvpTrans is "
        "%u, rsvpEgr is %u",
        classType, priority, cell[kStaticTotal], cell[kStaticIngress], cell[kStaticTransit], cell[kStaticEgress],
        cell[kRsvpTotal], cell[kRsvpIngress], cell[kRsvpTransit], cell[kRsvpEgress]);
    return TNQ_OK;
}

namespace {

// What the cells hold, counted over every LSP as the log tells of each.
void CountByWalk(CountTable& table, TNQ_LOCAL_S& ctx) {
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey) {
        const uint8_t bitmap = lsp.bandwidth.ucBwBitmap;
        TNQ_INFO(ctx, "[DS-TE]<INFO>:The lsp bandwidth bitmap is %u", bitmap);
        if (lsp.bandwidth.ucLspHoldingPriority >= kPriorities) continue;
        for (size_t classType = 0; classType < kClassTypes; ++classType) {
            if (!lsp.bandwidth.HasClassType(classType)) continue;
            switch (lsp.key.type) {
                case LspKeyType::BiStatic: TNQ_GetTeClassMappingBiSLspStatis(lsp, table, classType, ctx); break;
                case LspKeyType::StaticCr: TNQ_GetTeClassMappingCrSLspStatis(lsp, table, classType, ctx); break;
                case LspKeyType::P2p: TNQ_GetTeClassMappingRsvpLspStatis(lsp, table, classType, ctx); break;
                default: break;
            }
        }
    }
}

}  // namespace

Result TNQ_ProcQueryTeClassMappingVerbose(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response,
                                          TNQ_LOCAL_S& ctx) {
    if (TNQ_OpenDisplayRecords(response, ctx) != TNQ_OK) return TNQ_ERR;
    auto* table = TNQ_New<CountTable>(MemClass::Scratch, ctx);
    if (!table) {
        TNQ_ERROR(ctx, "[DS-TE]<ERROR>:malloc te-class-mapping lsp statistics memory fail.");
        return TNQ_ERR;
    }
    if (TNQ_OutputIsOn(DebugLevel::Info, ctx) || TNQ_OutputIsOn(DebugLevel::Error, ctx)) {
        CountByWalk(*table, ctx);
    } else {
        *table = ctx.counts.classTypeCells;
    }
    for (uint8_t classType = 0; classType < kClassTypes; ++classType) {
        for (uint8_t priority = 0; priority < kPriorities; ++priority) {
            const Cell& cell = (*table)[classType][priority];
            if (cell[kStaticTotal] == 0 && cell[kRsvpTotal] == 0) continue;
            ClassMappingRecord record{};
            TNQ_FillTeClassMappingLspStatInfo(record, cell, classType, priority, ctx);
            if (const ZOK_RESULT added = QOB_AddRec(response, record, CLASSID_DIMDYN_TECLASSMAPDYN); added != ZOK_OK) {
                TNQ_QOB_ERROR(ctx, "QOB_AddRec return %d", added);
            }
        }
    }
    TNQ_Delete(table);
    return TNQ_OK;
}
