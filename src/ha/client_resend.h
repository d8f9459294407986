// The objects that a client re-sends in a smoothing, one TLV at a time. Each is reconciled with what is
// held and stamped with the client's smooth number. Only a TLV that does not decode, or a group that
// cannot be applied, gives TNQ_ERR_MSG_LENGTH; a tunnel or LSP that does not match is notified to the client.
#pragma once

#include "tnq/context.h"
#include "tnq/wire.h"

Result TNQ_ProcTemSmoothTnnl(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothAssociTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx);

Result TNQ_ProcRsvpSmoothLsp(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
