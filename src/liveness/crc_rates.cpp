// The CRC error rates that the routers along an egress LSP's path report, kept per router in two trees:
// what the ingress received and what was reported along the path. Each tree adds up to one rate, which
// is what the subscribed clients are told.
//
// A coefficient of 0 is stored as 255, and 255 outweighs any sum: a router that cannot say how bad its
// link is counts as the worst. The sum is kept in units of 10^-9 and rounded up to one digit.
#include "client/crc.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "liveness/crc.h"
#include "store/crc.h"
#include "tnq/crc.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Marks a rate whose size is not known. It is not a number to calculate with, so Aggregate returns
// it as it is and never adds it to the sum.
constexpr uint8_t kCoefficientUnknown = 255;
constexpr uint8_t kRouterStateHeld = 1;
constexpr uint8_t kAgedOnce = 1;
constexpr uint64_t kSumLimit = 999'999'999;  // 10^-9 units: from here on the rate is 1
constexpr uint8_t kFinestPower = 9;

// Means coefficient x 10^-power: {3, 6} is 3 x 10^-6, {1, 0} is a rate of 1 and {0, 0} is no
// errors. With coefficient 255 the power has no meaning.
struct Rate {
    uint8_t coefficient;
    uint8_t power;
    bool operator==(const Rate&) const = default;
};

CrcRouters* TreeOf(TNQ_CRC_RATE_RECORD_S& record, CrcErrorSource type, TNQ_LOCAL_S& ctx) {
    // The type is cast unchecked from messages, so values outside the enumeration do arrive. Null
    // tells the caller to drop the report.
    switch (type) {
        case CrcErrorSource::IngressReceived: return &record.IngressReveiveCrcRate;
        case CrcErrorSource::PathReported: return &record.PathReportCrcRate;
        default: TNQ_ERROR(ctx, "Invalid Crc Err Type: %u", Raw(type)); return nullptr;
    }
}

// Rounds a sum of 10^-9 units up to one significant digit.
Rate RoundUp(uint64_t sum) {
    if (sum == 0) return {0, 0};
    // One digit already, so nothing is rounded: 7 units are exactly 7 x 10^-9.
    if (sum <= 9) return {static_cast<uint8_t>(sum), kFinestPower};
    uint8_t power = kFinestPower;
    bool remainder = false;
    // Each division drops a digit and makes the power one smaller; `remainder` remembers whether a
    // dropped digit was not 0. The loop also stops at 10, which needs its own step: 105 becomes 10
    // at power 8 with a remainder, that is more than 1 x 10^-7, and the result is 2 x 10^-7.
    // Exactly 100 gives 1 x 10^-7.
    while (sum > 9 && sum != 10) {
        remainder |= sum % 10 != 0;
        sum /= 10;
        --power;
    }
    if (sum == 10) return {static_cast<uint8_t>(remainder ? 2 : 1), static_cast<uint8_t>(power - 1)};
    uint64_t coefficient = sum + (remainder ? 1 : 0);
    // Rounding 9 up gives two digits again. 95 becomes 9 at power 8 with a remainder, then 10, and
    // so 1 x 10^-7.
    if (coefficient == 10) return {1, static_cast<uint8_t>(power - 1)};
    return {static_cast<uint8_t>(coefficient), power};
}

// Two routers at 3 x 10^-6 and 2 x 10^-7 give 3000 + 200 = 3200 units, which RoundUp turns into 4
// x 10^-6. An empty tree gives {0, 0}.
Rate Aggregate(const CrcRouters& routers) {
    uint64_t sum = 0;
    for (const TNQ_LSP_CRC_ROUTER_S& router : routers) {
        if (router.Coefficient == kCoefficientUnknown) return {kCoefficientUnknown, 0};
        if (router.Coefficient == 0) continue;
        // Any coefficient at power 0 is at least 1, and a rate cannot be more than that.
        if (router.Power == 0) return {1, 0};
        uint64_t term = router.Coefficient;
        // Coefficient 3 at power 6 is multiplied by 10 three times, to 3000 units. Powers above 9
        // are not scaled, so they count as if they were 9. The term needs 64 bits: 254 at power 1
        // comes to 25,400,000,000.
        for (uint8_t power = router.Power; power < kFinestPower; ++power) term *= 10;
        sum += term;
        // Tested after each router, which also keeps the sum far from overflowing however many
        // routers there are.
        if (sum > kSumLimit) return {1, 0};
    }
    return RoundUp(sum);
}

// Both marks are for the standby's cleanup: the version shows that the rate was sent again, and
// the cleared aging state gives a path rate its one spared cleanup back.
void Refresh(TNQ_LSP_CRC_ROUTER_S& router, TNQ_LOCAL_S& ctx) {
    router.AgingState = 0;
    router.BackupVerNum = ctx.ha.backupVersion;
}

void BackUp(const TNQ_LSP_CB_S& lsp, const TNQ_CRC_ROUTER_INFO_S& report, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBRouterCrcInfo(lsp, report, TNQ_RB_UPDATE_LSP, ctx);
}

// Guards only the rates that come in. Removals are carried out with BFD off too, or old rates
// would stay behind.
bool BfdLetsRatesIn(const TNQ_LOCAL_S& ctx) {
    return ctx.config.uiGlobalBfdEnable == 1 && !ctx.peers.crcBfdCreateDeferred;
}

void Erase(TNQ_LSP_CB_S& lsp, CrcRouters& tree, TNQ_LSP_CRC_ROUTER_S& router, TNQ_LOCAL_S& ctx) {
    // A copy, because the backup message is sent after the node has been freed.
    TNQ_CRC_ROUTER_INFO_S report = router;
    tree.Erase(router);
    TNQ_Delete(&router);
    TNQ_INFO(ctx, "Record exist, delete crc router info.");
    if (ctx.ha.BacksUpChanges()) {
        // State 0 is what makes TNQ_SlaveProcUpdateLspCrcRate delete the router at the standby
        // instead of storing it.
        report.CrcStateFlag = 0;
        BackUp(lsp, report, ctx);
    }
}

void RefreshAndTell(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_RefreshCrcLspInfo(lsp, ctx)) TNQ_SendTnqiNotifyLspCrcRate(lsp, ctx);
}

}  // namespace

void TNQ_UpdateCrcRateRecord(TNQ_LSP_CB_S& lsp, TNQ_CRC_ROUTER_INFO_S& report, TNQ_LOCAL_S& ctx) {
    // Replaced before the comparison below. A router that keeps reporting 0 then matches its
    // stored 255 and does not cause a new backup each time.
    if (report.Coefficient == 0) report.Coefficient = kCoefficientUnknown;
    if (!lsp.CrcRateRecord) TNQ_CreateLspCrcRateRecord(lsp, ctx);
    // Without memory for the record the report is dropped; the caller is not told.
    if (!lsp.CrcRateRecord) return;
    CrcRouters* tree = TreeOf(*lsp.CrcRateRecord, report.CrcErrType, ctx);
    if (!tree) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG TNQ update crc router info: LsrId=0x%x, CrcStateFlag=%u, CrcErrType=%u, Coefficient=%u, "
              "Power=%u.",
              report.LsrId, report.CrcStateFlag, Raw(report.CrcErrType), report.Coefficient, report.Power);
    TNQ_LSP_CRC_ROUTER_S* router = tree->Find(report.LsrId);
    // An unchanged rate is not backed up again, but it must still be refreshed, or the cleanup
    // would take it for one that is gone.
    if (router && router->Coefficient == report.Coefficient && router->Power == report.Power) {
        Refresh(*router, ctx);
        return;
    }
    if (router) {
        router->Coefficient = report.Coefficient;
        router->Power = report.Power;
        TNQ_INFO(ctx, "Record exist, update crc router info.");
    } else {
        router = TNQ_New<TNQ_LSP_CRC_ROUTER_S>(MemClass::Crc, ctx);
        if (!router) {
            TNQ_ERROR(ctx, "Allocate CRC LSP Router memery failed!");
            return;
        }
        static_cast<TNQ_CRC_ROUTER_INFO_S&>(*router) = {report.LsrId, kRouterStateHeld, report.Coefficient,
                                                        report.Power, report.CrcErrType};
        tree->Insert(*router);
        TNQ_INFO(ctx, "Add crc router info.");
    }
    Refresh(*router, ctx);
    // The caller's state flag goes out with the report and must not be 0, which the standby would
    // read as a removal.
    BackUp(lsp, report, ctx);
}

void TNQ_DeleteCrcRateRecord(TNQ_LSP_CB_S& lsp, const TNQ_CRC_ROUTER_INFO_S& report, TNQ_LOCAL_S& ctx) {
    if (!lsp.CrcRateRecord) return;
    CrcRouters* tree = TreeOf(*lsp.CrcRateRecord, report.CrcErrType, ctx);
    if (!tree) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ_DEBUG TNQ Delete crc router info: LsrId=0x%x, CrcStateFlag=%u, CrcErrType= %uCoefficient=%u, "
              "Power=%u.",
              report.LsrId, report.CrcStateFlag, Raw(report.CrcErrType), report.Coefficient, report.Power);
    // Only the router id and the type select what is deleted; the rate in the report is merely
    // logged. The report may be the stored node itself, as in the standby's cleanup, so it must
    // not be read after Erase.
    if (TNQ_LSP_CRC_ROUTER_S* router = tree->Find(report.LsrId)) {
        Erase(lsp, *tree, *router, ctx);
    } else {
        TNQ_INFO(ctx, "Record NOT exist.");
    }
}

// Frees while it walks, so each step takes the next node first.
void TNQ_DeleteAllGfdCrcRateInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.CrcRateRecord) return;
    const Ipv4Addr local = ctx.self.LsrID;
    for (CrcRouters* tree : {&lsp.CrcRateRecord->IngressReveiveCrcRate, &lsp.CrcRateRecord->PathReportCrcRate}) {
        for (TNQ_LSP_CRC_ROUTER_S* router = tree->First(); router;) {
            TNQ_LSP_CRC_ROUTER_S* next = tree->Next(*router);
            // The local rate comes from this router's own interface and not from the agent, so it
            // has its own way out through CrcLocalEvent::Remove.
            if (router->LsrId != local) Erase(lsp, *tree, *router, ctx);
            router = next;
        }
    }
}

bool TNQ_RefreshCrcLspInfoByType(TNQ_LSP_CB_S& lsp, CrcErrorSource type, TNQ_LOCAL_S& ctx) {
    TNQ_CRC_RATE_RECORD_S* record = lsp.CrcRateRecord;
    if (!record) return false;
    const bool ingress = type == CrcErrorSource::IngressReceived;
    // References into the record: the log line below shows the old values through them, so it has
    // to stay ahead of the assignments.
    uint8_t& coefficient = ingress ? record->IngressReveiveCrcRateCoe : record->PathReportCrcRateCoe;
    uint8_t& power = ingress ? record->IngressReveiveCrcRatePow : record->PathReportCrcRatePow;
    const Rate now = Aggregate(ingress ? record->IngressReveiveCrcRate : record->PathReportCrcRate);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              ingress ? "TNQ refresh ingress receive crc rate , [IngresslsrId=0x%x, tunnelId=%u, lspid = %u] [Old "
                        "Coefficient=%u, Old Power=%u, New Coefficient=%u, New Power=%u]"
                      : "TNQ refresh path report crc rate , [IngresslsrId=0x%x, tunnelId=%u, lspid = %u] [Old "
                        "Coefficient=%u, Old Power=%u, New Coefficient=%u, New Power=%u]",
              lsp.key.Ipv4().extTunnelId, lsp.key.tunnelId, lsp.key.lspId, coefficient, power, now.coefficient,
              now.power);
    // Compared after rounding. A sum that grows from 3200 to 3500 units stays at 4 x 10^-6, and
    // the clients hear nothing.
    if (now == Rate{coefficient, power}) return false;
    coefficient = now.coefficient;
    power = now.power;
    return true;
}

bool TNQ_RefreshCrcLspInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.CrcRateRecord) return false;
    // Both trees are refreshed before the results are joined; calls placed directly in the `||`
    // would skip the second tree whenever the first had changed.
    const bool ingress = TNQ_RefreshCrcLspInfoByType(lsp, CrcErrorSource::IngressReceived, ctx);
    const bool path = TNQ_RefreshCrcLspInfoByType(lsp, CrcErrorSource::PathReported, ctx);
    return ingress || path;
}

void TNQ_UpdateLocalIfmCrcInfo(TNQ_LSP_CB_S& lsp, const TNQ_CRC_IF_CB_S& crcIf, CrcLocalEvent event, TNQ_LOCAL_S& ctx) {
    if (lsp.LsrRole != NodeRole::Egress) return;
    // The router's own interface is filed under its own id among the path's rates and so adds to
    // the same sum as those of the other routers.
    TNQ_CRC_ROUTER_INFO_S report{.LsrId = ctx.self.LsrID, .CrcErrType = CrcErrorSource::PathReported};
    if (event == CrcLocalEvent::Remove) {
        TNQ_DeleteCrcRateRecord(lsp, report, ctx);
    } else if (BfdLetsRatesIn(ctx) && crcIf.ucCrcErrFlag == 1) {
        report.CrcStateFlag = kRouterStateHeld;
        report.Coefficient = crcIf.ucCoefficient;
        report.Power = crcIf.ucPower;
        TNQ_UpdateCrcRateRecord(lsp, report, ctx);
    }
    RefreshAndTell(lsp, ctx);
}

void TNQ_UpdateLspGfdCrcInfo(TNQ_LSP_CB_S& lsp, std::span<const gfdi::CrcRecord> entries, TNQ_LOCAL_S& ctx) {
    for (const gfdi::CrcRecord& entry : entries) {
        // The type is taken over as it came; a value that names no tree is refused in TreeOf, and
        // the other entries still count.
        TNQ_CRC_ROUTER_INFO_S report{entry.LsrId, entry.CrcerrFlag, entry.Coefficient, entry.Power,
                                     static_cast<CrcErrorSource>(entry.CrcerrType)};
        if (entry.CrcerrFlag == 0) {
            TNQ_DeleteCrcRateRecord(lsp, report, ctx);
        } else if (entry.CrcerrFlag == kRouterStateHeld && BfdLetsRatesIn(ctx)) {
            TNQ_UpdateCrcRateRecord(lsp, report, ctx);
        }
    }
    // Once for the whole report, so that the clients get one notice and not one for each router.
    RefreshAndTell(lsp, ctx);
}

Result TNQ_SlaveProcUpdateLspCrcRate(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The ingress-received tree first, as the master keeps them.
    for (size_t tree : {1u, 0u}) {
        for (const CrcRouterEntry& node : backup.crcRouters[tree]) {
            // The tree is chosen by the type in the entry, not by the list it came in. BFD's state
            // is not asked, since the master has already decided which rates to let in.
            TNQ_CRC_ROUTER_INFO_S report{node.uiLsrId, node.stateFlag, node.Coefficient, node.Power,
                                         static_cast<CrcErrorSource>(node.ucCrcErrType)};
            if (node.stateFlag == 0) {
                TNQ_DeleteCrcRateRecord(lsp, report, ctx);
            } else {
                TNQ_UpdateCrcRateRecord(lsp, report, ctx);
            }
        }
    }
    // The aggregates are brought up to date, but unlike the master's paths this one does not tell
    // the clients.
    TNQ_RefreshCrcLspInfo(lsp, ctx);
    return TNQ_OK;
}

// A rate received at the ingress that the master did not send again is gone; one reported along the path
// may yet come from a router that is slow to report, so it survives one cleanup.
void TNQ_SlaveStaleLspDataForCrcRouterInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_CRC_RATE_RECORD_S* record = lsp.CrcRateRecord;
    if (!record) return;
    const uint32_t version = ctx.ha.backupVersion;
    for (TNQ_LSP_CRC_ROUTER_S* router = record->IngressReveiveCrcRate.First(); router;) {
        // Taken before the deletion, which may free the node that the walk stands on.
        TNQ_LSP_CRC_ROUTER_S* next = record->IngressReveiveCrcRate.Next(*router);
        if (router->BackupVerNum != version) TNQ_DeleteCrcRateRecord(lsp, *router, ctx);
        router = next;
    }
    for (TNQ_LSP_CRC_ROUTER_S* router = record->PathReportCrcRate.First(); router;) {
        TNQ_LSP_CRC_ROUTER_S* next = record->PathReportCrcRate.Next(*router);
        // With the version at 7, a path rate last stamped 6 is marked at this cleanup and deleted
        // at the next, unless Refresh stamps it in between.
        if (router->BackupVerNum != version) {
            TNQ_INFO(ctx, "the LspCrc verion after smooth with main, agingState=%u", router->AgingState);
            if (router->AgingState == 0) {
                router->AgingState = kAgedOnce;
            } else {
                TNQ_DeleteCrcRateRecord(lsp, *router, ctx);
            }
        }
        router = next;
    }
}
