// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "client/feature_codec.h"
#include "client/send.h"
#include "client/srte.h"
#include "client/subscription.h"
#include "tnq/segment_routing.h"

// feature_codec.h

Result TNQ_SLSPM_PackAddSlspReqNodeAckMsg(TnqiEntry&, const TNQ_PACK_MSG_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackTlvAddSlspReqNodeAck(TnqiEntry&, const TNQ_PACK_MSG_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_SLSPM_PackTnqiSlspReportMsg(TnqiEntry&, const TNQ_PACK_MSG_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_SLSPM_PackTlvTnqiSlspReport(TnqiEntry&, const TNQ_PACK_MSG_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}

void TNQ_PackTnqiMsgSmoothBiSLsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter&, TNQ_LOCAL_S&) {
    pass.stage = TEM_STAGE_SLSP;
}
void TNQ_PackTnqiMsgSmoothSLsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter&, TNQ_LOCAL_S&) {
    pass.stage = TEM_STAGE_EGRESS_OAM;
}
void TNQ_PackTnqiMsgSmoothEgressOamAlarm(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter&, TNQ_LOCAL_S&) {
    pass.stage = TEM_STAGE_DONE;
}

// Subscriptions to ring, SR-TE, SR-TP and static LSPs, and to the CRC state.
Result TNQ_DecSubTlvRingLspKey(const Tlv&, TNQ_SUBS_RING_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_EncodeTlvTnqiRingLspKey(TlvWriter&, const TNQ_SUBS_RING_KEY_S&, TNQ_LOCAL_S&) {}
void TNQ_EncTlvFindSubsRingLsp(TlvWriter&, const TNQ_PACK_MSG_PARA_S&, const TNQI_SUBS_UPDATE_ENTRY_S&,
                               const TNQ_SUBS_LSP_KEY_S&, const TNQ_RING_CB_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_SLSPM_SendTemSlspReportMsg(uint32_t, LspKeyType, NodeRole, TNQ_LOCAL_S&) { return TNQ_OK; }
