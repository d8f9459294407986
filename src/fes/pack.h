// Turning a queued FESI entry into bytes. The channel asks for a whole message, or for the TLVs that join
// the entry to a download already begun; either way the operation word chooses the packer.
#pragma once

#include "fes/encode.h"

// A packer answers TNQ_OK, also with nothing written; TNQ_ERR_NO_ROOM before it has written anything; or
// TNQ_ERR_CANNOT_PACK when the object is gone or the operation is none of its own.
template <class Entry>
using FesiPacker = Result(const TNQ_FESI_PACK_INFO_S& pack, Entry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- The channel's callbacks (pack_dispatch.cpp) ----

Result TNQ_MmgrFesiPackMsg(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);
Result TNQ_MmgrFesiPackTlv(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, Buffer messageSoFar,
                           TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- Control messages and answers ----

FesiPacker<const FesiControlEntry> TNQ_PackFesiMsgNull, TNQ_PackFesiMsgTableState, TNQ_PackFesiMsgBatchTableState,
    TNQ_PackFesiMsgSmoothTable, TNQ_PackFesiMsgVerificationDataStop, TNQ_PackFesiMsgFastDel;

FesiPacker<const FesiAnswerEntry> TNQ_PackFesiMsgSubsTableState, TNQ_PackFesiMsgSubsTable, TNQ_PackFesiMsgNotify,
    TNQ_PackFesiMsgServiceState, TNQ_PackFesiResOverrunNotifyAck, TNQ_PackFesiMsgVerificationStopReqAck,
    TNQ_PackFesiMsgFastDelEndAck, TNQ_PackFesiMsgBlackoutPeriod;

// ---- Objects: the packer of a message, and of joined TLVs ----

FesiPacker<const FesiIlmEntry> TNQ_PackFesiMsgIlm, TNQ_PackFesiTlvIlm;
FesiPacker<const FesiXcAttrEntry> TNQ_PackFesiMsgXcAttr, TNQ_PackFesiTlvXcAttr;
FesiPacker<const FesiNhlfeEntry> TNQ_PackFesiMsgNhlfe, TNQ_PackFesiTlvNhlfe;
FesiPacker<const FesiTunnelEntry> TNQ_PackFesiMsgTnnl, TNQ_PackFesiTlvTnnl;
FesiPacker<const FesiTunnelGroupEntry> TNQ_PackFesiMsgTnlGrp, TNQ_PackFesiTlvTnlGrp;
FesiPacker<const FesiReverseLspEntry> TNQ_PackFesiMsgReverseLsp, TNQ_PackFesiTlvReverseLsp;
FesiPacker<const FesiAssociatedGroupEntry> TNQ_PackFesiMsgAssociTnlGrp, TNQ_PackFesiTlvAssociTnlGrp;

// ---- Resynchronisation ----

// Fills one message from the entry's stage and moves the entry on.
FesiPacker<TNQ_FESI_SMOOTH_USER_DATA_S> TNQ_PackFesiMsgSmoothData;
