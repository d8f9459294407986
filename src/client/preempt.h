// Turns the resource manager's list of preempted LSPs into messages for the RSVP instances that own them.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/tnqi.h"

// The preempted LSPs of one kind and one client; for P2MP LSPs, also of one out-interface.
struct TNQ_PREEMPT_SEND_CB_S {
    ListLink link;
    uint32_t clientPid;  // 0 for the static kinds
    LspKeyType kind;
    uint32_t outIfIndex;  // P2MP
    Buffer buffer;        // owned; the static kinds have none, their keys wait in a tree for a job

    // The PREEMPT_LSP_XC message so far, still without its number.
    Bytes Message() const { return Slice(buffer, 0, Load<TNQI_MSG_HEADER_S>(buffer).usMsgLen); }
};

// The newest comes first. Whoever owns the list releases it, whatever the results were.
using PreemptList = List<&TNQ_PREEMPT_SEND_CB_S::link>;

// A key that fails does not stop the walk; the result is the last one's.
Result TNQ_ComposePreemptLspIndMsg(const Tlv& indication, PreemptList& list, TNQ_LOCAL_S& ctx);
void TNQ_ReleaseSendCbInPreemptList(PreemptList& list);

Result TNQ_EncodePreemptP2pLsp(PreemptList& list, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_EncodePreemptP2mpLsp(uint32_t outIfIndex, PreemptList& list, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// For a list that is built by hand. The block is in no list yet, and its PID is the caller's to set.
TNQ_PREEMPT_SEND_CB_S* TNQ_CreateSendCbAndPreemptTnqiMsg(LspKeyType kind, TNQ_LOCAL_S& ctx);
// TNQ_ERR_FAILED when the message is full.
Result TNQ_EncodeP2pTnqiLspKey(TNQ_PREEMPT_SEND_CB_S& send, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_FreePreemptSendCb(TNQ_PREEMPT_SEND_CB_S& send);
