// What is sent to the subscribers of LSPs and tunnels.
#pragma once

#include "client/pack.h"
#include "tnq/context.h"

Result TNQ_SendSubsLspInfoToSingnleComp(const TNQ_SUBSCRIBE_LSP_CB_S& subscription, const TNQ_SUBSCRIBE_INFO_S& request,
                                        uint32_t oper, TNQ_LOCAL_S& ctx);
// Takes the LSP's key and the subscriber separately, in place of the subscription record that
// TNQ_SendSubsLspInfoToSingnleComp takes.
Result TNQ_SendSubsLspInfo(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_SUBS_COMP_INFO_S& subscriber,
                           const TNQ_SUBSCRIBE_INFO_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);
// Besides `ctx`, `client` is the one argument that is not const, so a call may change the client's
// record.
Result TNQ_SendSubsTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_COMP_INFO_S& client, const TNQ_TUNNEL_CB_S* tunnel,
                            Bytes userData, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendUnsubsLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_SendSubsTnnlInfoToSingleComp(const TNQ_SUBSCRIBE_INFO_S& request,
                                        const TNQ_SUBSCRIBE_TNNL_CB_S& subscription, TNQ_LOCAL_S& ctx);
// The subscription comes as a pointer here, but as a reference in
// TNQ_SendSubsTnnlInfoToSingleComp.
Result TNQ_SendUnsubsTnnlInfoToSingleComp(const TNQ_SUBSCRIBE_INFO_S& request,
                                          const TNQ_SUBSCRIBE_TNNL_CB_S* subscription, TNQ_LOCAL_S& ctx);

// Differs from TNQ_SendSubsTnnlInfo in taking `change` where that takes `oper`. Both are uint32_t,
// so the compiler does not notice a mix-up.
Result TNQ_SendNotifySubsTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& subject, TNQ_COMP_INFO_S& client,
                                  const TNQ_TUNNEL_CB_S* tunnel, Bytes userData, uint32_t change, TNQ_LOCAL_S& ctx);
TnqiPacker TNQ_PackTnqiSubscribeMsg;
TnqiPacker TNQ_PackTlvTnqiSubscribe;
TnqiPacker TNQ_PackTnqiUnsubscribeMsg;
TnqiPacker TNQ_PackTlvUnsubsLspAck;
TnqiPacker TNQ_PackTlvUnsubsTnlAck;
