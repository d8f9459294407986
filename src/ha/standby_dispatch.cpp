// Which handler applies which TLV. A batch and the real-time stream share their handlers, but a batch
// tells only what exists, and so knows next to no deletes.
#include "ha/feature_standby.h"
#include "ha/standby.h"
#include "selfping/self_ping.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"

namespace {

// Fits the LSP update to the two-argument handler shape that kRealTime and kBatch need. The empty
// transaction number is what keeps it silent: TNQ_SlaveProcRBUpdLspMsg sends its ack only when it
// is given a number.
Result UpdateLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx) { return TNQ_SlaveProcRBUpdLspMsg(tlv, std::nullopt, ctx); }

// The synchronous twin of UpdateLsp, with the same decoding and applying.
Result UpdateLspAndAnswer(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    // A number, even 0, makes the optional hold a value, so the ack goes out whatever the outcome:
    // TNQ_SlaveProcRBUpdLspMsg sends it after a failed decode or a failed apply too. The result
    // returned here is therefore no sign of whether the master was answered.
    return TNQ_SlaveProcRBUpdLspMsg(tlv, transNum, ctx);
}

// One row of a dispatch table. The handler's function type is a parameter because the synchronous
// handlers take a transaction number between the TLV and the context, while the others do not; a
// table cannot mix the two shapes.
template <class Handler>
struct Route {
    TNQHAI_TLV_TYPE_E type;
    // Must not be null: HandlerOf returns this pointer as it is, and its callers read null as "no
    // such type".
    Handler* handler;
    const char* text;  // for the log; null for none
};

// The frequent types come first.
// clang-format off
constexpr Route<StandbyHandler> kRealTime[] = {
    {TLV_TNQHAI_LSP_INFO,              UpdateLsp,                               "Slave Proc update lsp message!"},
    {TLV_TNQ_HAI_TNL_INFO,             TNQ_SlaveProcRBUpdTnnl,                  "Slave Proc update tunnel message!"},
    {TLV_TNQHAI_DEL_TNL_INFO,          TNQ_SlaveProcRBDelTnnl,                  "Slave Proc delete tunnel message!"},
    {TLV_TNQHAI_REL_LSP_INFO,          TNQ_SlaveProcRBDelLspNoReply,            "Slave Proc backup TLV_TNQHAI_REL_LSP_INFO NoReply!"},
    {TLV_TNQHAI_DEL_LEAF_INFO,         TNQ_SlaveProcRBDelLeaf,                  "Slave Proc delete leaf message!"},
    {TLV_TNQHAI_IFCB_INFO,             TNQ_SlaveProcRBUpdIfCb,                  "Slave Proc update ifcb message!"},
    {TLV_TNQHAI_TNLGRP_INFO,           TNQ_SlaveProcRBUpdTnlGrp,                "Slave Proc update tunnel group message!"},
    {TLV_TNQHAI_DEL_TNLGRP_INFO,       TNQ_SlaveProcRBDelTnlGrp,                "Slave Proc delete tunnel group message!"},
    {TLV_TNQHAI_BISLSP_REQ_NODE,       TNQ_SLSPM_SlaveProcRBUpdBiSLspReq,       "Slave Proc update bistatic lsp request message!"},
    {TLV_TNQHAI_DEL_BISLSP_REQ_NODE,   TNQ_SLSPM_SlaveProcRBUpdBiSLspReq,       "Slave Proc delete bistatic lsp request message!"},
    {TLV_TNQHAI_BISLSP_INFO,           TNQ_SLSPM_SlaveProcRBUpdBiSLspInfo,      "Slave Proc update bistatic lsp message!"},
    {TLV_TNQHAI_STATICCRLSP_INFO,      TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo, "Slave Proc update static cr-lsp message!"},
    {ENUM_TLV_T_TNQ_HAI_RING_APS_INFO, TNQ_SlaveProcRingApsInfo,                "Slave Proc update ring aps message!"},
    {ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO, TNQ_SlaveProcRingOAMInfo,                "Slave Proc update ring oam message!"},
    {TLV_TNQHAI_RING_BW_INFO,          TNQ_SlaveProcRingBwInfo,                 "Slave Proc update ring bandwidth message!"},
    {TLV_TNQHAI_EGRESS_OAM,            TNQ_SlaveProcUpdEgressOam,               "Slave Proc update egress oam message!"},
    {TLV_TNQHAI_DEL_EGRESS_OAM,        TNQ_SlaveProcDelEgressOam,               "Slave Proc delete egress oam message!"},
    {TLV_TNQHAI_DATALINK_RES,          TNQ_SlaveProcGmplsDataLinkRes,           "Slave Proc update gmpls datalink res message!"},
    {TLV_TNQHAI_DEL_DATALINK_RES,      TNQ_SlaveProcGmplsDataLinkRes,           "Slave Proc delete gmpls datalink res message!"},
    {TLV_TNQHAI_SRTE_STICKLABELSTACK,  TNQ_SlaveProcUpdStickLabelMsg,           "Slave Proc update stick label message!"},
    {TLV_TNQHAI_SRH_IID_INFO,          TNQ_SlaveProcUpdSrhIidInfoMsg,           "Slave Proc update srh iid message!"},
    {TLV_TNQHAI_DEL_SRH_IID_INFO,      TNQ_SlaveProcDelSrhIidInfoMsg,           "Slave Proc delete srh iid message!"},
    {TLV_TNQHAI_ASSOCI_TNLGRP_INFO,    TNQ_SlaveProcRBUpdAssociTnlGrp,          "Slave Proc update associate tunnel group message!"},
    {TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO, TNQ_SlaveProcRBDelAssociTnlGrp,         "Slave Proc delete associate tunnel group message!"},
    {TLV_TNQHAI_SRTE_LSP_DOWN,         TNQ_SlaveProcSrTeLspDownMsg,             "Slave Proc srte lsp down message!"},
    {TLV_TNQHAI_UPD_BINDINGSID_INFO,   TNQ_SlaveProcRBUpdBindingSid,            "Slave Proc backup BINDINGSID info!"},
    {TLV_TNQHAI_SOCKET_ATTACH,         TNQ_SlaveProcRBSocketAttachMsg,          "Slave Proc backup Socket Attach!"},
    {TLV_TNQHAI_SELFPING_CAP,          TNQ_SlaveProcRBSelfPingCap,              "Slave Proc backup selfping Cap!"},
    {TLV_TNQHAI_SELFPING_RESULT,       TNQ_SlaveProcRBSelfPingResult,           "Slave Proc backup selfping result!"},
    {TLV_TNQHAI_SELFPING_DEL_WL,       TNQ_SlaveProcRBSelfPingDelWl,            "Slave Proc backup selfping del Wl!"},
};

// Each type here is in kRealTime too, with the same handler, so a change to one of these handlers
// affects both streams. The deletes it knows are those of egress OAM and SRH IIDs; another one,
// such as TLV_TNQHAI_DEL_TNL_INFO, finds no row and is treated as unknown. A row without a text
// still leaves a trace, since TNQ_SlaveProcBBUpd logs the type of each TLV before the lookup.
constexpr Route<StandbyHandler> kBatch[] = {
    {TLV_TNQHAI_LSP_INFO,              UpdateLsp,                               nullptr},
    {TLV_TNQ_HAI_TNL_INFO,             TNQ_SlaveProcRBUpdTnnl,                  nullptr},
    {TLV_TNQHAI_IFCB_INFO,             TNQ_SlaveProcRBUpdIfCb,                  "Slave Proc backup ifcb info!"},
    {TLV_TNQHAI_TNLGRP_INFO,           TNQ_SlaveProcRBUpdTnlGrp,                "Slave Proc backup TNLGRP info!"},
    {TLV_TNQHAI_BISLSP_REQ_NODE,       TNQ_SLSPM_SlaveProcRBUpdBiSLspReq,       nullptr},
    {TLV_TNQHAI_BISLSP_INFO,           TNQ_SLSPM_SlaveProcRBUpdBiSLspInfo,      nullptr},
    {TLV_TNQHAI_STATICCRLSP_INFO,      TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo, "Slave Proc batch backup static cr-lsp information!"},
    {ENUM_TLV_T_TNQ_HAI_RING_APS_INFO, TNQ_SlaveProcRingApsInfo,                "Slave Proc batch backup ring aps info!"},
    {ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO, TNQ_SlaveProcRingOAMInfo,                "Slave Proc batch backup ring oam info!"},
    {TLV_TNQHAI_RING_BW_INFO,          TNQ_SlaveProcRingBwInfo,                 "Slave Proc batch backup ring bandwidth info message!"},
    {TLV_TNQHAI_EGRESS_OAM,            TNQ_SlaveProcUpdEgressOam,               "Slave Proc backup update egress oam message!"},
    {TLV_TNQHAI_DEL_EGRESS_OAM,        TNQ_SlaveProcDelEgressOam,               "Slave Proc backup delete egress oam message!"},
    {TLV_TNQHAI_DATALINK_RES,          TNQ_SlaveProcGmplsDataLinkRes,           nullptr},
    {TLV_TNQHAI_SRTE_STICKLABELSTACK,  TNQ_SlaveProcUpdStickLabelMsg,           "Slave Proc backup update Stick Label message!"},
    {TLV_TNQHAI_SRH_IID_INFO,          TNQ_SlaveProcUpdSrhIidInfoMsg,           "Slave Proc backup update srh iid message!"},
    {TLV_TNQHAI_DEL_SRH_IID_INFO,      TNQ_SlaveProcDelSrhIidInfoMsg,           "Slave Proc backup delete srh iid message!"},
    {TLV_TNQHAI_ASSOCI_TNLGRP_INFO,    TNQ_SlaveProcRBUpdAssociTnlGrp,          "Slave Proc backup ASSOCITNLGRP info!"},
    {TLV_TNQHAI_UPD_BINDINGSID_INFO,   TNQ_SlaveProcRBUpdBindingSid,            "Slave Proc backup binding-sid info!"},
    {TLV_TNQHAI_SOCKET_ATTACH,         TNQ_SlaveProcRBSocketAttachMsg,          "Slave Proc backup socket Attach!"},
};

// Updates whose handlers are also given the transaction number of the request. Two types are in
// kRealTime as well, but with handlers that take no number: TLV_TNQHAI_LSP_INFO goes to UpdateLsp
// there and to UpdateLspAndAnswer here. The other three, the deletes of a binding SID and of a
// stick label and the socket detach, have a row only in this table, so the same TLV in the
// real-time stream is reported as unknown.
constexpr Route<StandbySyncHandler> kSynchronous[] = {
    {TLV_TNQHAI_REL_LSP_INFO,        TNQ_SlaveProcRBDelLsp,          "tnq pro rb sync msg with TLV_TNQHAI_REL_LSP_INFO !"},
    {TLV_TNQHAI_LSP_INFO,            UpdateLspAndAnswer,             "tnq pro rb sync msg with TLV_TNQHAI_LSP_INFO !"},
    {TLV_TNQHAI_DEL_BINDINGSID_INFO, TNQ_SlaveProcRBDelBindingSid,   "tnq pro rb sync msg with TLV_TNQHAI_DEL_BINDINGSID_INFO !"},
    {TLV_TNQHAI_DEL_STICKLABEL_INFO, TNQ_SlaveProcRBDelStickLabel,   "tnq pro rb sync msg with TLV_TNQHAI_DEL_STICKLABEL_INFO !"},
    {TLV_TNQHAI_SOCKET_DETACH,       TNQ_SlaveProcRBSocketDetachMsg, "tnq pro rb sync msg with TLV_TNQHAI_SOCKET_DETACH !"},
};
// clang-format on

// Logs the route that it finds.
template <class Handler, size_t Count>
Handler* HandlerOf(const Tlv& tlv, const Route<Handler> (&routes)[Count], TNQ_LOCAL_S& ctx) {
    // A linear search in table order in which the first match wins, so a second row for the same
    // type would never be reached. The array's length is deduced, and a new row needs no other
    // change here.
    for (const Route<Handler>& route : routes) {
        if (route.type != tlv.type) continue;
        // The text is passed as an argument and not as the format, so a percent sign in a row
        // could not be taken for a conversion.
        if (route.text) TNQ_INFO(ctx, "%s", route.text);
        return route.handler;
    }
    // Not logged here: each caller reports an unknown type in its own way and picks its own
    // result.
    return nullptr;
}

}  // namespace

// Applies one TLV of the real-time stream and hands the handler's result up unchanged.
Result TNQ_RecvTlvRbUpd(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    if (auto* handler = HandlerOf(tlv, kRealTime, ctx)) return handler(tlv, ctx);
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE,
                   "Unknown TNQ HAI TLV type. (Type=%d)", tlv.type);
    // The same code that an LSP update gives when its TLV cannot be decoded, so the caller cannot
    // tell the two cases apart by the result alone.
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_SlaveProcBBUpd(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // Counted before the lookup, so the number covers TLVs of unknown type and those whose handler
    // fails: it tells what arrived, not what was applied.
    ++ctx.peers.partner.counters.batchTlvsReceived;
    TNQ_INFO(ctx, "Slave TNQ process BBUpd[Tlv-Type=%u]!", tlv.type);
    if (auto* handler = HandlerOf(tlv, kBatch, ctx)) return handler(tlv, ctx);
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_BATCH_UPDATE,
                   "Get unknown TLV in TNQHAI Batch Update message!");
    // Unlike in the real-time stream, an unknown type is reported but does not count as a failure
    // for the caller. A handler that was found still has its own result passed up.
    return TNQ_OK;
}

// The number goes through untouched to the handler, as the answer is the handler's task:
// UpdateLspAndAnswer, for one, puts it into its ack.
Result TNQ_RecvTnqHaiRBSyncLspTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    if (auto* handler = HandlerOf(tlv, kSynchronous, ctx)) return handler(tlv, transNum, ctx);
    TNQ_ERROR(ctx, "tnq pro rb sync msg with unknown tlv type:%u !", tlv.type);
    // No handler ran, so nothing was changed and this function sends no answer; the error result
    // is all that the caller gets.
    return TNQ_ERR;
}
