// The answers to TEM's ADD of a tunnel or of an SRv6 LSP. They are filled when the request has been
// handled, and written when the channel sends.
#include "client/encode.h"

void TNQ_EncodeTlvTnqiAddTnnlRsp(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum) {
    auto& head = out.Add<tnqi::AddAnswerHead>();
    head.transNum = transNum;
    head.result = Raw(answer.result);
}

namespace {

// An LSP's answer begins as a tunnel's does.
constexpr auto& TNQ_EncodeTlvTnqiAddIpv6SIDLspRsp = TNQ_EncodeTlvTnqiAddTnnlRsp;

// The tunnel's type, not its key's, fixes the answer's size, so that the FtId is always where TEM looks.
void EncodeSession(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, TNQ_LOCAL_S& ctx) {
    if (answer.tunnelType & TNQ_TNNL_TYPE_P2MP) return TNQ_EncodeTlvTnqiP2mpTnnlKey(out, answer.tunnelKey, ctx);
    if (IsIpv6TunnelType(answer.tunnelType)) return TNQ_EncodeTlvTnqiIpv6SIDTnnlKey(out, answer.tunnelKey, ctx);

    const size_t start = out.Length();
    TNQ_EncodeTlvTnqiP2pTnnlKey(out, answer.tunnelKey, ctx);
    if (out.Length() == start) out.AddZeros(sizeof(TlvHeader) + sizeof(tnqi::Session));
}

void TNQ_EncodeTlvTnqiFtTnnlKey(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer) {
    out.AddTlv(TLV_TNQI_FTUNNEL_KEY,
               tnqi::FtunnelKey{.vrfId = 0, .tunnelType = answer.tunnelType, .ftId = answer.uiFTunnelId});
}

}  // namespace

void TNQ_FillRspTemData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_TUNNEL_CB_S* tunnel,
                        const TNQ_COMMON_LSP_TUNNEL_MSG_S* request, AnswerCode result, TNQ_LOCAL_S& ctx) {
    if (tunnel || request) {
        answer.result = result;
        answer.uiFTunnelId = tunnel ? tunnel->FTunnelId : 0;
        answer.tunnelType = tunnel ? tunnel->TnnlType : request->usTunnelType;
        answer.tunnelKey = tunnel ? tunnel->TunnelKey : request->stTunnelKey;
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Fill Rsp TemData:[uiFTunnelId=%d],[usKeyType=%d]", answer.uiFTunnelId,
              Raw(answer.tunnelKey.type));
}

void TNQ_FillRspTemIpv6SIDLspData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_LSP_CB_S* lsp,
                                  const TNQ_COMMON_LSP_MSG_S* request, AnswerCode result) {
    if (!TNQ_EXPECT(lsp || request)) return;
    answer.result = result;
    answer.lspKey = lsp ? lsp->key : request->stLspKey;
}

void TNQ_EncodeTlvAddTnnl(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_ADD_LSP_TUNNEL_RSP);
    TNQ_EncodeTlvTnqiAddTnnlRsp(out, answer, transNum);
    EncodeSession(out, answer, ctx);
    TNQ_EncodeTlvTnqiFtTnnlKey(out, answer);
}

void TNQ_EncodeTlvAddIpv6SIDLsp(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_ADD_IPV6_SID_LSP_RSP);
    TNQ_EncodeTlvTnqiAddIpv6SIDLspRsp(out, answer, transNum);
    TNQ_EncodeTlvTnqiIpv6SIDLspKey(out, answer.lspKey, ctx);
}
