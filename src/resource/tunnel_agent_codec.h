// The writers and readers of the tunnel agent's messages.
#pragma once

#include "resource/tunnel_agent_entry.h"

// ---- Tunnels (tunnel_agent_encode.cpp) ----

// The P2P or the P2MP TLV, as the tunnel is now. If it fits, what it says is also kept in the tunnel's log.
void TNQ_EncodeTlvSmoothTnlm(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnlmiDelTnnl(TlvWriter& out, const tnlmi::DeleteEntry& deleted);

inline bool TNQ_IsAutoBypassTunnel(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.StId == 0 && tunnel.Is(TNQ_TNNL_TYPE_AUTO_BYPASS);
}

// ---- Entries, when their turn comes (tunnel_agent_pack.cpp, tunnel_agent_batch.cpp) ----

Result TNQ_TnlmPackMsgCallBack(Channel channel, uint32_t oper, tnlmi::Entry& entry, uint32_t number, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
Result TNQ_TnlmPackTlvCallBack(Channel channel, uint32_t oper, tnlmi::Entry& entry, Buffer messageSoFar, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
// Adds the next tunnels of a pass behind the two headers.
Result TNQ_PackTnlmiMsgSmthData(tnlmi::SmoothEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- What the agent sends (tunnel_agent_decode.cpp). None for a malformed message, which is reported. ----

std::optional<tnlmi::Control> TNQ_DecodeTnlmCtrlMsg(const TnlmiMessage& message, TNQ_LOCAL_S& ctx);
std::optional<tnlmi::Misorder> TNQ_DecMsgTnlmNotifyEventMsg(const TnlmiMessage& message, TNQ_LOCAL_S& ctx);
