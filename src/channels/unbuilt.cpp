// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "channels/gtpoam.h"
#include "channels/route.h"

// gtpoam.h
Result TNQ_SendGtpoamHeaderMsg(uint32_t, gtpoami::EntryKind, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_CreateGtpoamiMmgrInst(GtpoamPeer&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_SendGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S&, uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SendGtpoamSessionMsg(uint32_t, uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SmoothDataWithGtpoam(GtpoamPeer&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_VerifyGtpoamiTnlSessionMsg(uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_ERR; }
Result TNQ_VerifyGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S&, uint32_t, TNQ_LOCAL_S&) { return TNQ_ERR; }
Result TNQ_DecMsgGtpoamSmoothAck(Bytes, uint32_t&, TNQ_LOCAL_S&) { return TNQ_ERR; }
