// The standby's handlers for segment routing, egress OAM, P2MP sessions and sockets.
#pragma once

#include "ha/standby.h"
#include "tnq/srh.h"

StandbyHandler TNQ_SlaveProcUpdEgressOam, TNQ_SlaveProcDelEgressOam;
StandbyHandler TNQ_SlaveProcUpdStickLabelMsg, TNQ_SlaveProcRBUpdBindingSid, TNQ_SlaveProcSrTeLspDownMsg;
StandbyHandler TNQ_SlaveProcUpdSrhIidInfoMsg, TNQ_SlaveProcDelSrhIidInfoMsg;
StandbyHandler TNQ_SlaveProcRBSocketAttachMsg;
StandbySyncHandler TNQ_SlaveProcRBDelBindingSid, TNQ_SlaveProcRBDelStickLabel, TNQ_SlaveProcRBSocketDetachMsg;

// Also rebuilds stick labels from the backup database. The request takes the image's XC index and labels.
void TNQ_SlaveProcUpdStickLabel(const TNQ_STICK_LABEL_CB_S& image, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvSrTeLspDown(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// Steps of an LSP's update. An FtId of 0 says that the LSP has no session.
Result TNQ_SlaveProcSessionInfo(TNQ_LSP_CB_S& lsp, uint32_t sessionFtId, TNQ_LOCAL_S& ctx);
// The master gave the FtId that a session here still holds to a tunnel. A session that neither the last batch
// nor a backup since has brought goes, with its LSPs; the tunnel then owns the FtId.
void TNQ_SlaveTakeFtIdFromStaleSession(uint32_t ftId, TNQ_LOCAL_S& ctx);
// What the route manager told the master of a SID; the second takes only the SID.
Result TNQ_SlaveUpdSrhIidInfo(const SidRoute& route, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDelSrhIidInfo(const SidRoute& route, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveUpdateSrhLsp(TNQ_LSP_CB_S& lsp, const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcUpdateLspSelfping(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
