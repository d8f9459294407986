// What CRC-error awareness says to the clients: the answer to their subscription, the notification of an
// LSP's rates, and the reading of their acknowledgements and of the fault-detection agent's answers.
#pragma once

#include "client/send.h"
#include "tnq/crc.h"

// The answer to a client that has subscribed to the CRC information of LSPs is TNQ_SendSubsLspCrcAckToSingleComp.
Result TNQ_SendSubsLspCrcInfoAck(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_COMP_INFO_S& client, uint32_t oper,
                                 TNQ_LOCAL_S& ctx);

// To every CRC subscriber, for a point-to-point LSP; nothing on the standby.
void TNQ_SendTnqiNotifyLspCrcRate(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyLspCrcRateForSingleComp(const TNQ_LSP_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiLspCrcRate(TlvWriter& out, CrcErrorSource type, uint8_t coefficient, uint8_t power);
void TNQ_EncodeTlvTnqiLspCrcLabel(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_EncMsgSubsLspCrcAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out);

// The LSP key that a client's acknowledgement of the notification names: TNQ_OK or TNQ_ERR_MSG_LENGTH.
Result TNQ_DecTnqiTlvNotifyLspCrcErr(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Whether the first TLV of the agent's subscribe or unsubscribe answer is the CRC one.
Result TNQ_CheckMsgGfdiCrcSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
