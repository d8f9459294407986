// The writers of what goes to the clients. None checks the room: the writer remembers an overflow, and
// the packer that called reports it. Those that write a whole message say so in their name.
#pragma once

#include "client/send_entry.h"

struct TNQ_LSP_CTRL_CB_S;
struct TNQ_TUNNEL_CB_S;

// Records that a message to a client could not be packed.
#define TNQI_PACK_ERROR(ctx, ...) TNQI_ERROR(ctx, ErrorType::Encode, __VA_ARGS__)

// Writes the header of a message, and its length when it goes out of scope.
class [[nodiscard]] OpenTnqiMessage {
public:
    OpenTnqiMessage(TlvWriter& out, uint16_t msgType, uint32_t transNum, bool isAnswer)
        : out_(out), start_(out.Length()), header_(out.Add<TNQI_MSG_HEADER_S>()) {
        header_.ucFlags = isAnswer ? TNQ_MSG_FLAG_ANSWER : 0;
        header_.ucMsgType = static_cast<uint8_t>(msgType);
        header_.uiTransNum = transNum;
    }
    OpenTnqiMessage(const OpenTnqiMessage&) = delete;
    ~OpenTnqiMessage() { header_.usMsgLen = static_cast<uint16_t>(out_.Length() - start_); }

    TNQI_MSG_HEADER_S& Header() const { return header_; }

private:
    TlvWriter& out_;
    size_t start_;
    TNQI_MSG_HEADER_S& header_;
};

// Control messages (control_encode.cpp). Both report a short buffer themselves.

Result TNQ_PackTnqiHeaderMsg(const TNQ_PACK_MSG_PARA_S& pack, bool isAnswer, TlvWriter& out, TNQ_LOCAL_S& ctx);
// For an answer the entry is a TnqiMessageEntry with the client's own event.
Result TNQ_PackTnqiNotifyMisorderOrResetRsvpMsg(const TNQ_PACK_MSG_PARA_S& pack, const TnqiEntry& entry, TlvWriter& out,
                                                TNQ_LOCAL_S& ctx);

// Keys (key_encode.cpp).

// Writes nothing for a key that is neither P2P nor GMPLS.
void TNQ_EncodeTlvTnqiP2pTnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiP2mpTnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
// The first tells an SRH key from an IPv6 key by the TLV's type; the second calls both IPv6.
void TNQ_EncodeTlvTnqiIpv6SIDTnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiIPv6TnnlKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
// The session TLV that goes with the key's type.
void TNQ_EncodeAnySession(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);

void TNQ_EncodeTlvTnqiP2pLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiP2mpLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiSubLspKey(TlvWriter& out, const TNQ_P2MP_SUB_LSP_KEY_S& key);
// These two differ as the two of tunnels do.
void TNQ_EncodeTlvTnqiIpv6SIDLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiIpv6LspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Answers to TEM (tem_answer.cpp). The control block, where there is one, is preferred to the request.

void TNQ_FillRspTemData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_TUNNEL_CB_S* tunnel,
                        const TNQ_COMMON_LSP_TUNNEL_MSG_S* request, AnswerCode result, TNQ_LOCAL_S& ctx);
void TNQ_FillRspTemIpv6SIDLspData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_LSP_CB_S* lsp,
                                  const TNQ_COMMON_LSP_MSG_S* request, AnswerCode result);
// The fixed part that every answer to an ADD begins with.
void TNQ_EncodeTlvTnqiAddTnnlRsp(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum);
void TNQ_EncodeTlvAddTnnl(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvAddIpv6SIDLsp(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);

// Answers to RSVP (rsvp_answer.cpp). The first two queue one; a send that the channel refuses is still TNQ_OK.

Result TNQ_RspRsvpLspMsgWithCommonLspXc(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode code, TNQ_LOCAL_S& ctx);
Result TNQ_RspRsvpLspMsgWithCtrlCb(const TNQ_LSP_CTRL_CB_S& ctrl, AnswerCode code, TNQ_LOCAL_S& ctx);
void TNQ_FillRspRsvpDataWithCommonLspXc(TNQ_RSP_RSVP_DATA_S& answer, const TNQ_COMMON_LSP_MSG_S& request,
                                        AnswerCode code, TNQ_LOCAL_S& ctx);
void TNQ_FillRspRsvpDataWithCtrlCB(TNQ_RSP_RSVP_DATA_S& answer, const TNQ_LSP_CTRL_CB_S& ctrl, AnswerCode code,
                                   TNQ_LOCAL_S& ctx);
// The size of the TLV with its header.
size_t TNQ_CalcRsvpRspLen(const TNQ_RSP_RSVP_DATA_S& answer);
void TNQ_EncodeTlvResvLsp(TlvWriter& out, const TNQ_RSP_RSVP_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);

// Notifications (notify_encode.cpp, oam_encode.cpp). pack.usTlvType says what the entry is. A
// notification that comes out empty is TNQ_ERR, and is not to be sent.

Result TNQ_EncodeMsgTnqiServiceNotify(const TNQ_PACK_MSG_PARA_S& pack, const TnqiEntry& entry, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx);
Result TNQ_EncodeTlvTnqiServieNotify(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TnqiEntry& entry,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiNotifyTunnel(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiNotifyEgressOam(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The index of the out-segment that carries the traffic; TNQ_INVALID_INDEX for an LSP without a detour.
uint32_t TNQ_GetDetourActiveOutSegment(const TNQ_LSP_CB_S& lsp);
