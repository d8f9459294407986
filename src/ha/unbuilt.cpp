// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "ha/feature_backup.h"
#include "ha/feature_smoothing.h"
#include "ha/feature_standby.h"
#include "ha/server_smoothing.h"

// OAM

// Sockets
void TNQ_EncodeMsgRBSocketDetachAck(const SocketDetachRecord&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {}
Result TNQ_PackMsgRBSocketAttach(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackTlvSocketAttachMsg(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_EncodeRBSocketDetachMsg(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackTlvSocketDetachMsg(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
void TNQ_PackTnqHaiMsgBBUpdSocket(HaiBatchEntry& batch, TlvWriter&, TNQ_LOCAL_S&) { batch.stage = BatchStage::Done; }
Result TNQ_HA_DecTlv_SocketAttach(const Tlv&, SocketAttachPair&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
Result TNQ_HA_DecTlv_SocketDetach(const Tlv&, SocketDetachRecord&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }

// feature_backup.h

// feature_standby.h
