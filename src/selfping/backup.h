// What the standby is told of self-ping.
#pragma once

#include "ha/backup_pack.h"

void TNQ_EncodeHaiUpdTnnlSelfPingInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvTnlSelfPingInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackRbUpdSelfPingCapMsg, TNQ_PackTlvRbUpdSelfPingCap;
HaiPacker TNQ_PackRbUpdSelfPingResultMsg, TNQ_PackTlvRbUpdSelfPingResult;
HaiPacker TNQ_PackRbUpdSelfPingDelWlMsg, TNQ_PackTlvRbUpdSelfPingDelWl;
