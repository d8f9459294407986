// The CRC session of a transit LSP as the CRC state of its interface asks for it, and the threshold that a CRC
// session is created with: the tunnel manager's for an ingress LSP, the interface's for a transit one.
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "liveness/crc.h"
#include "lspc/oam.h"
#include "store/crc.h"
#include "store/in_segment.h"
#include "store/tunnel.h"

namespace {

constexpr uint8_t kCrcErrorsOn = 1;
// A coefficient that says the tunnel manager gave no threshold, but wants the session.
constexpr uint8_t kNoCoefficient = 255;

enum class Change { Create, Delete };

void LogTransit(Change change, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const Ipv4LspId ends = lsp.key.Ipv4();
    const unsigned tunnelId = lsp.key.tunnelId;
    const unsigned lspId = lsp.key.lspId;
    if (change == Change::Create) {
        TNQ_INFO(ctx,
                 "Transit send lsp session create crc bfd message to bfd:\r\n IngressLsrId=0x%x, TunnelId=%u, "
                 "LspId=%u, SendXCID=0x%x.",
                 ends.extTunnelId, tunnelId, lspId, lsp.LspXcIndex);
    } else {
        TNQ_INFO(ctx,
                 "Transit send lsp session delete crc bfd message to bfd:\r\n IngressLsrId=0x%x, TunnelId=%u, "
                 "LspId=%u, SendXCID=0x%x.",
                 ends.extTunnelId, tunnelId, lspId, lsp.LspXcIndex);
    }
}

}  // namespace

// TNQ_OK says only that the request was considered: it comes back whether or not the interface's
// CRC state called for a session. The log line about the LSP is likewise written before that is
// decided.
Result TNQ_ProcCreateCbfdSession(TNQ_LSP_CB_S& lsp, TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx) {
    LogTransit(Change::Create, lsp, ctx);
    if (TNQ_IsCrcBfdNeedCreate(crcIf, lsp, ctx)) {
        TNQ_INFO(ctx, "TNQ notify bfd create crc transit bfd session.");
        TNQ_TransitCreateCBfdSessionByBfdMode(lsp, TNQ_BFD_MODE_CRC, ctx);
    }
    return TNQ_OK;
}

// The counterpart of TNQ_ProcCreateCbfdSession, with a test of its own for the end of the session.
// Here too TNQ_OK does not tell whether a delete was asked for.
Result TNQ_ProcDeleteCbfdSession(TNQ_LSP_CB_S& lsp, TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx) {
    LogTransit(Change::Delete, lsp, ctx);
    if (TNQ_IsCrcBfdNeedDelete(crcIf, lsp, ctx)) {
        TNQ_INFO(ctx, "TNQ notify bfd delete crc transit bfd session.");
        TNQ_TransitDeleteCBfdSessionByBfdMode(lsp, TNQ_BFD_MODE_CRC, ctx);
    }
    return TNQ_OK;
}

Result TNQ_GetCrcRateForCBfdCreateByLspCb(const TNQ_LSP_CB_S& lsp, uint8_t& coefficient, uint8_t& power, uint8_t& flag,
                                          TNQ_LOCAL_S& ctx) {
    // Cleared up front, so each return of kNotFound leaves zeros in the outputs and not the
    // caller's old values.
    coefficient = power = flag = 0;
    constexpr Result kNotFound = 1;
    switch (lsp.LsrRole) {
        case NodeRole::Ingress: {
            const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindBfdTnnlCbOfLsp(lsp, ctx);
            if (!tunnel) return kNotFound;
            std::pair<uint8_t, uint8_t> rate;
            // The tunnel keeps one threshold for the primary slot and one for the hot standby. An
            // LSP in neither slot has none, even if its tunnel was found.
            if (lsp.LspXcIndex == tunnel->PriLspXcIndex) {
                rate = {tunnel->PriTemRvsLspCrcCoe, tunnel->PriTemRvsLspCrcPow};
            } else if (lsp.LspXcIndex == tunnel->SecLspXcIndex) {
                rate = {tunnel->HsbTemRvsLspCrcCoe, tunnel->HsbTemRvsLspCrcPow};
            } else {
                return kNotFound;
            }
            // The pair 255 and 0 asks for a session without a threshold: flag becomes 1 while
            // coefficient and power stay 0, so the marker itself never reaches the caller.
            if (rate == std::pair<uint8_t, uint8_t>{kNoCoefficient, 0}) {
                flag = 1;
                return TNQ_OK;
            }
            std::tie(coefficient, power) = rate;
            // A pair of 3 and 5 gives flag 1. A coefficient of 0 gives flag 0 but still TNQ_OK, so
            // callers must look at the flag as well as the result.
            flag = coefficient != 0 ? 1 : 0;
            return TNQ_OK;
        }
        case NodeRole::Transit: {
            const TNQ_IN_SEGMENT_CB_S* in = TNQ_GetInsegCbByLspCb(lsp, ctx);
            if (!in) {
                TNQ_INFO(ctx, "Lsp insegment is null lspXc=0x%x,lspStat=%u", lsp.LspXcIndex, Raw(lsp.LspState));
                return kNotFound;
            }
            // A transit LSP takes its threshold from the interface on which its traffic arrives,
            // as named by the in-segment's key.
            const TNQ_CRC_IF_CB_S* crcIf = TNQ_GetCrcIfCb(in->key.InIfIndex, ctx);
            if (!crcIf || crcIf->ucCrcErrFlag != kCrcErrorsOn) return kNotFound;
            // Unlike for an ingress LSP, the flag follows from the interface's error state and not
            // from the coefficient, which is passed on as it stands.
            flag = 1;
            coefficient = crcIf->ucCoefficient;
            power = crcIf->ucPower;
            return TNQ_OK;
        }
        default: TNQ_INFO(ctx, "Invalid lsr role: %u", Raw(lsp.LsrRole)); return kNotFound;
    }
}
