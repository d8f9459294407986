// Writing to a tunnel's BFD, GFD and tunnel-agent logs. A message is logged in two steps: the codec
// appends a record with the message's content, and the code that knows the message's type stamps it
// on the newest record. Nothing here can fail its caller: without memory there is just no record.
#pragma once

#include "tnq/context.h"

// Append an empty, time-stamped record; a full log gives up its oldest. Null without memory.
TNQ_LOG_BFD_INFO_S* TNQ_Log_CreateBfdInfo(BfdLog& log, TNQ_LOCAL_S& ctx);
TNQ_LOG_GFD_INFO_S* TNQ_Log_CreateGfdInfo(GfdLog& log, TNQ_LOCAL_S& ctx);
TNQ_LOG_TNLM_INFO_S* TNQ_Log_CreateTnlmInfo(TnlmLog& log, TNQ_LOCAL_S& ctx);

void TNQ_Log_DeleteBfdInfo(BfdLog& log);
void TNQ_Log_DeleteGfdInfo(GfdLog& log);
void TNQ_Log_DeleteTnlmInfo(TnlmLog& log);

// The same in the log of the LSP's slot. A null tunnel is looked up; an LSP in no slot gives null.
TNQ_LOG_BFD_INFO_S* TNQ_Log_CreateLspBfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx);
TNQ_LOG_GFD_INFO_S* TNQ_Log_CreateLspGfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx);
TNQ_LOG_BFD_INFO_S* TNQ_Log_GetLastLspBfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx);
TNQ_LOG_GFD_INFO_S* TNQ_Log_GetLastLspGfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx);

// ---- BFD ----

enum class BfdLogSubject : uint16_t { Lsp = 22, Tunnel = 23 };  // the type of the TLV that names it

// A session, as an answer or a delete names it.
struct BfdLogSession {
    BfdLogSubject subject;
    uint32_t retCode, stId, ftId, prtlType, vrfIndex, vrId;
    uint32_t xcIndex;     // of an LSP
    uint8_t primaryFlag;  // of an LSP
    Ipv4Addr egress;      // of a tunnel
};

// These two fill the newest record, which the encoder has just appended.
void TNQ_Log_FillAddBfdTnlInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_Log_FillAddBfdInfo(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

void TNQ_Log_FillAddBfdTnlInfoAck(const BfdLogSession& answer, TNQ_LOCAL_S& ctx);
void TNQ_Log_FillAddBfdInfoAck(const BfdLogSession& answer, TNQ_LOCAL_S& ctx);
void TNQ_Log_FillDelBfdTnlInfo(const BfdLogSession& session, TNQ_LOCAL_S& ctx);
void TNQ_Log_FillDelBfdInfo(const BfdLogSession& session, TNQ_LOCAL_S& ctx);
void TNQ_LOG_FillBfdAckMsgType(const BfdLogSession& answer, uint16_t msgType, TNQ_LOCAL_S& ctx);

// ---- GFD ----

struct GfdLogAnswer {
    uint32_t retCode;
    uint8_t state;
    uint32_t subState;
    uint32_t ftId;
    uint32_t xcIndex;  // of an LSP
};

void TNQ_Log_FillGfdSubLspInfoByXCID(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
void TNQ_Log_FillGfdSubTnlInfoByFTID(uint32_t ftId, TNQ_LOCAL_S& ctx);

// `lsp` is the one that the message names (TNQ_GetLspCbByGfdMsg), or null.
void TNQ_Log_FillGfdSubLspInfoAck(const TNQ_LSP_CB_S* lsp, const GfdLogAnswer& answer, TNQ_LOCAL_S& ctx);
void TNQ_LOG_FillGfdLspNotifyType(const TNQ_LSP_CB_S* lsp, uint8_t msgType, TNQ_LOCAL_S& ctx);

void TNQ_Log_FillGfdSubTnlInfoAck(const GfdLogAnswer& answer, TNQ_LOCAL_S& ctx);
inline void TNQ_Log_FillGfdSubTnlIpv6InfoAck(const GfdLogAnswer& answer, TNQ_LOCAL_S& ctx) {
    TNQ_Log_FillGfdSubTnlInfoAck(answer, ctx);
}

void TNQ_LOG_FillGfdLspMsgType(uint32_t stId, uint32_t xcIndex, uint8_t msgType, TNQ_LOCAL_S& ctx);
void TNQ_LOG_FillGfdTnlMsgType(uint32_t ftId, uint8_t msgType, TNQ_LOCAL_S& ctx);
