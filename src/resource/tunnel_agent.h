// The registration of tunnels with the tunnel agent.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/tnlmi.h"

Result TNQ_ProcRecvTnlmMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateMmgrTnlmInstance(TNQ_LOCAL_S& ctx);

enum class TnlmDownload : uint32_t { Update = 8, Delete = 9 };

// An update tells the tunnel as it is when the message is sent. After a delete the block may be freed at once.
Result TNQ_ReliableSendTnlmUpdateTnl(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendTnlmDeleteTnl(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Either of the two, unless it is a GMPLS or an automatic bypass tunnel, which the agent must not offer.
Result TNQ_ReliableSendTnlmDownloadTnl(TNQ_TUNNEL_CB_S& tunnel, TnlmDownload download, TNQ_LOCAL_S& ctx);
// The same for the session of a P2MP LSP that ends here, which the agent sees as a tunnel.
Result TNQ_ReliableSendTnlmDownloadTnlByLsp(const TNQ_LSP_CB_S& lsp, TnlmDownload download, TNQ_LOCAL_S& ctx);

// What one smoothing or verification covers.
struct TnlmPass {
    uint16_t classId;  // TNLMI_CLASS_E
    tnlmi::Family family;
};

Result TNQ_ReliableSendTnlmBatchUpdateEnd(const TnlmPass& pass, TNQ_LOCAL_S& ctx);
