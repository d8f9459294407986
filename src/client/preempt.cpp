// When the resource manager takes bandwidth away it names the LSPs that lost it. Their keys are sorted
// here into messages, apart for each RSVP instance and kind. A P2MP LSP loses only the branch on one
// out-interface, which its message names once for all its keys. Static LSPs have no client to be told:
// their keys are kept for a job, and a block without a message says that there are some.
#include "client/preempt.h"

#include "client/encode.h"
#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "resource/bandwidth.h"
#include "store/lsp_lookup.h"
#include "tnq/memory.h"

// Fixes the interface and message that each error here is recorded under, leaving the error type
// and text to the caller.
#define PREEMPT_ERROR(ctx, type, ...) \
    TNQ_PEER_ERROR(ctx, type, Interface::Tebwi, MSG_TEBWI_PREEMTP_LSP_IND, __VA_ARGS__)

namespace {

// The one result of a step that stops the walk.
constexpr Result kUnhandledSubTlv = 132;

// How both forms of the message begin: all that changes as keys are appended.
struct MessageHead {
    // The order of these fields is the layout in the buffer, which AppendKey loads and stores as
    // one piece. Both heads must therefore begin with the count; the P2MP one has its
    // out-interface after it.
    TNQI_MSG_HEADER_S header;
    TlvHeader tlv;
    be32 count;
};

// ---- The blocks and their messages ----

TNQ_PREEMPT_SEND_CB_S* TNQ_CreatePromptSendCb(LspKeyType kind, TNQ_LOCAL_S& ctx) {
    // Makes a block without a message, which is all a static LSP needs. Null means that memory ran
    // out, and the error has then been recorded.
    auto* send = TNQ_New<TNQ_PREEMPT_SEND_CB_S>(MemClass::ClientSend, ctx);
    if (send) {
        send->kind = kind;
    } else if (kind == LspKeyType::P2mp) {
        PREEMPT_ERROR(ctx, ErrorType::AllocBlock,
                      "tnq alloc send cb memory failed when process preempt p2mp lsp ind msg");
    } else {
        PREEMPT_ERROR(ctx, ErrorType::AllocBlock, "tnq alloc send cb memory failed when process preempt lsp ind msg");
    }
    return send;
}

template <WireLayout Head>
TNQ_PREEMPT_SEND_CB_S* CreateWithMessage(LspKeyType kind, uint16_t tlvType, const Head& head, TNQ_LOCAL_S& ctx) {
    // Owned frees the block again if the buffer cannot be had; release() at the end hands it to
    // the caller.
    Owned<TNQ_PREEMPT_SEND_CB_S> send(TNQ_CreatePromptSendCb(kind, ctx));
    if (!send) return nullptr;
    send->buffer = TNQ_NewArray<uint8_t>(TNQ_MAX_MSG_LEN, MemClass::ClientSend, ctx);
    if (send->buffer.empty()) {
        PREEMPT_ERROR(ctx, ErrorType::AllocBlock, "%s",
                      kind == LspKeyType::P2mp
                          ? "tnq alloc tnqi msg memory failed when process preempt p2mp lsp ind msg"
                          : "tnq alloc tnqi msg memory failed when process preempt lsp ind msg");
        return nullptr;
    }
    TlvWriter out(send->buffer);
    // The number is 0 for now; TNQ_PackPreemptLspMsg puts in the real one when the message is
    // sent.
    const OpenTnqiMessage message(out, MSG_TNQI_PREEMPT_LSP_XC, 0, false);
    // The head starts with a count of 0, and AppendKey raises it with each key.
    out.AddTlv(tlvType, head);
    return send.release();
}

TNQ_PREEMPT_SEND_CB_S* TNQ_CreateP2mpSendCbAndPreemptTnqiMsg(uint32_t outIfIndex, TNQ_LOCAL_S& ctx) {
    const tnqi::PreemptP2mpHead head{.count = 0, .outIfIndex = outIfIndex};
    auto* send = CreateWithMessage(LspKeyType::P2mp, TLV_TNQI_PREEMPT_P2MP_LSP_XC, head, ctx);
    // Kept in the block as well as in the message, since BlockFor compares the block's field to
    // find the message for this interface.
    if (send) send->outIfIndex = outIfIndex;
    return send;
}

// False, and nothing changes, when the message is full.
template <WireLayout Key>
bool AppendKey(TNQ_PREEMPT_SEND_CB_S& send, const Key& key) {
    // Works on a copy of the head, which goes back only after the key has been stored. That is
    // what leaves the message unchanged when the key does not fit.
    auto head = Load<MessageHead>(send.buffer);
    // The message length is also the offset of the next key. With 40 bytes used and a key of 28,
    // the key is stored at 40, the length becomes 68 and the count goes up by one.
    if (!Store(send.buffer, head.header.usMsgLen, key)) return false;
    head.header.usMsgLen += sizeof(key);
    // The TLV holds all the keys, so its length grows by the same amount as the message's; the two
    // must stay in step.
    head.tlv.usTlvLen += sizeof(key);
    ++head.count;
    return Store(send.buffer, 0, head);
}

void TNQ_EncodeP2mpTnqiLspKey(TNQ_PREEMPT_SEND_CB_S& send, const TNQ_LSP_KEY_S& key) {
    // BlockFor only hands out a block with room for this key, so a full message here is a fault in
    // the program and not a result to return.
    if (!AppendKey(send, tnqi::P2mpLspKey::Of(key))) TNQ_REPORT_FAULT("the preemption message is full");
}

// The block for an LSP's owner, which `create` makes if the list has none with room for one more key.
// The resource manager's list may be of any length, and it names an LSP only once.
template <WireLayout Key, class Create>
TNQ_PREEMPT_SEND_CB_S* BlockFor(const TNQ_LSP_CB_S& lsp, LspKeyType kind, uint32_t outIfIndex, PreemptList& list,
                                Create create) {
    TNQ_PREEMPT_SEND_CB_S* send = list.FindIf([&](const TNQ_PREEMPT_SEND_CB_S& other) {
        // All four must match: owner, kind, out-interface and room for one more key. With a buffer
        // of 1024, a message of 1000 bytes and a key of 28, the block is passed over and the owner
        // gets a further one.
        return other.clientPid == lsp.RsvpInstanceID && other.kind == kind && other.outIfIndex == outIfIndex &&
               other.Message().size() + sizeof(Key) <= other.buffer.size();
    });
    if (send) return send;
    send = create();
    if (!send) return nullptr;
    // Set before the block joins the list, as the creators do not know the owner and later
    // searches compare it.
    send->clientPid = lsp.RsvpInstanceID;
    // At the front, so the next key of this owner meets the block with room before the full ones.
    list.PushFront(*send);
    return send;
}

Result TNQ_EncodePreemptStaticLsp(PreemptList& list, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Checked first, so an unknown LSP leaves no block behind.
    if (Result result = TNQ_CheckStaticLspExist(key, ctx); result != TNQ_OK) return result;

    // Holds only a block made in this call. If adding the key fails, that block is freed and never
    // reaches the list, while one found on the list stays there with the keys it has.
    Owned<TNQ_PREEMPT_SEND_CB_S> created;
    // One block for each kind of key is enough: there is no owner to tell apart and no message
    // that could fill up.
    auto* send = list.FindIf([&](const TNQ_PREEMPT_SEND_CB_S& other) { return other.kind == key.type; });
    if (!send) {
        created.reset(send = TNQ_CreatePromptSendCb(key.type, ctx));
        if (!send) return TNQ_ERR;
    }
    if (Result result = TNQ_AddOneStaticLspKey(*send, key, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Add static preempt lsp node failed");
        return result;
    }
    // Only a new block is added; one that was found is on the list already.
    if (created) list.PushFront(*created.release());
    return TNQ_OK;
}

// ---- The sub-TLVs of an indication ----

Result TNQ_DecodeAndEncodePreemptP2pLsp(const Tlv& tlv, PreemptList& list, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    TNQ_DecTlvTebwiP2pLspKey(tlv, key, ctx);
    return TNQ_EncodePreemptP2pLsp(list, key, ctx);
}

Result TNQ_DecodeAndEncodePreemptP2mpLsp(uint32_t outIfIndex, const Tlv& tlv, PreemptList& list, TNQ_LOCAL_S& ctx) {
    // The interface comes in a sub-TLV of its own, ahead of the keys. Without it the branch cannot
    // be named, so the key is passed over and the result stays TNQ_OK.
    if (outIfIndex == TNQ_INVALID_IFINDEX) {
        TNQ_ERROR(ctx, "Process preempt p2mp lsp err, ifindex is invalid.");
        return TNQ_OK;
    }
    TNQ_LSP_KEY_S key{};
    TNQ_DecTlvTebwiP2mpLspKey(tlv, key, ctx);
    return TNQ_EncodePreemptP2mpLsp(outIfIndex, list, key, ctx);
}

Result TNQ_DecodeAndEncodePreemptStaticLsp(const Tlv& tlv, PreemptList& list, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    TNQ_DecTlvTebwiSlspKey(tlv, key, ctx);
    return TNQ_EncodePreemptStaticLsp(list, key, ctx);
}

// Differs from the static case only in how the key is decoded; after that the key's type decides
// which block it joins.
Result TNQ_DecodeAndEncodePreemptBiSlsp(const Tlv& tlv, PreemptList& list, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    TNQ_DecTlvTebwiBiSlspKey(tlv, key, ctx);
    return TNQ_EncodePreemptStaticLsp(list, key, ctx);
}

Result TNQ_DecodeAndEncodePreemptRing(const Tlv& tlv, PreemptList& list, TNQ_LOCAL_S& ctx) {
    TNQ_SUBS_RING_KEY_S ring{};
    TNQ_DecTlvTebwiRingKey(tlv, ring, ctx);
    // The indication names just the ring, so the key is made from its id, with 0 and None for the
    // rest.
    return TNQ_EncodePreemptStaticLsp(list, MakeRingLspKey(ring.RingId, 0, RingLspType::None), ctx);
}

// outIfIndex belongs to the caller and lasts from one sub-TLV to the next, which makes the order
// of the sub-TLVs matter.
Result TNQ_ComposePreemptLspSubTlv(const Tlv& tlv, PreemptList& list, uint32_t& outIfIndex, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TEBWI_P2P_LSP_KEY: return TNQ_DecodeAndEncodePreemptP2pLsp(tlv, list, ctx);
        case TLV_TEBWI_P2MP_LSP_KEY: return TNQ_DecodeAndEncodePreemptP2mpLsp(outIfIndex, tlv, list, ctx);
        case TLV_TEBWI_STATIC_CRLSP_KEY: return TNQ_DecodeAndEncodePreemptStaticLsp(tlv, list, ctx);
        case TLV_TEBWI_BI_SLSP_KEY: return TNQ_DecodeAndEncodePreemptBiSlsp(tlv, list, ctx);
        case TLV_TEBWI_RING_KEY: return TNQ_DecodeAndEncodePreemptRing(tlv, list, ctx);
        // Applies to the P2MP keys that follow, until the next one. Interface 7, key A, interface
        // 9, key B puts A in a message for 7 and B in one for 9.
        case TLV_TEBWI_OUT_IFINDEX: outIfIndex = tlv.As<be32>(); return TNQ_OK;
        default: PREEMPT_ERROR(ctx, ErrorType::Decode, "Unknow [TlvType = 0x%x]", tlv.type); return kUnhandledSubTlv;
    }
}

}  // namespace

// The message form without an out-interface; P2MP has a creator of its own.
TNQ_PREEMPT_SEND_CB_S* TNQ_CreateSendCbAndPreemptTnqiMsg(LspKeyType kind, TNQ_LOCAL_S& ctx) {
    return CreateWithMessage(kind, TLV_TNQI_PREEMPT_LSP_XC, tnqi::PreemptHead{}, ctx);
}

// The buffer goes first, because its address is in the block. The block must be off its list by
// now, as nothing here unlinks it.
void TNQ_FreePreemptSendCb(TNQ_PREEMPT_SEND_CB_S& send) {
    TNQ_Delete(send.buffer.data());
    TNQ_Delete(&send);
}

// Each block is taken off the list before it is freed, so the list never holds a freed one and
// ends up empty.
void TNQ_ReleaseSendCbInPreemptList(PreemptList& list) {
    while (TNQ_PREEMPT_SEND_CB_S* send = list.PopFirst()) TNQ_FreePreemptSendCb(*send);
}

Result TNQ_EncodeP2pTnqiLspKey(TNQ_PREEMPT_SEND_CB_S& send, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Unlike the P2MP version this returns an error when the message is full, since callers
    // elsewhere may pass a block that BlockFor did not choose.
    if (!AppendKey(send, tnqi::P2pLspKey::Of(key))) {
        TNQ_ERROR(ctx, "Encode tlv for preempt info error, new Len is too long: %zu",
                  send.Message().size() + sizeof(tnqi::P2pLspKey));
        return TNQ_ERR_FAILED;
    }
    // The count is read back from the buffer because AppendKey changed it there; both figures
    // include the new key.
    TNQ_DEBUG(
        ctx, DebugLevel::Tunnel,
        "Encode tlv for preempt info:Msg Len=%zu, Lsp Count=%u, SendAddr=%u, Egress=%u, ExtID=%u, TnnID=%u, lspid=%u, RsvpXcIndex=%u. ",
        send.Message().size(), Raw(Load<MessageHead>(send.buffer).count), key.ipv4.sender, key.ipv4.egress,
        key.ipv4.extTunnelId, key.tunnelId, key.lspId, key.ipv4.rsvpXcIndex);
    return TNQ_OK;
}

Result TNQ_EncodePreemptP2pLsp(PreemptList& list, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The LSP has to be known, because its RSVP instance decides whose message the key goes into.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        PREEMPT_ERROR(ctx, ErrorType::NotFound, "Process preempt lsp err, not found lsp(%s)", LspKeyText(key).c_str());
        return TNQ_ERR;
    }
    // The 0 means no out-interface, so P2P keys are sorted by owner alone.
    auto* send = BlockFor<tnqi::P2pLspKey>(*lsp, LspKeyType::P2p, 0, list,
                                           [&] { return TNQ_CreateSendCbAndPreemptTnqiMsg(LspKeyType::P2p, ctx); });
    return send ? TNQ_EncodeP2pTnqiLspKey(*send, key, ctx) : TNQ_ERR;
}

Result TNQ_EncodePreemptP2mpLsp(uint32_t outIfIndex, PreemptList& list, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        PREEMPT_ERROR(ctx, ErrorType::NotFound, "Process preempt p2mp lsp err, not found lsp(%s)",
                      LspKeyText(key).c_str());
        return TNQ_ERR;
    }
    // The same LSP can lose several branches, and each out-interface then has a message of its
    // own.
    auto* send = BlockFor<tnqi::P2mpLspKey>(*lsp, LspKeyType::P2mp, outIfIndex, list,
                                            [&] { return TNQ_CreateP2mpSendCbAndPreemptTnqiMsg(outIfIndex, ctx); });
    if (!send) return TNQ_ERR;
    TNQ_EncodeP2mpTnqiLspKey(*send, key);
    return TNQ_OK;
}

// Walks the indication and sorts each key into the list. A key that fails does not end the walk,
// so the owners of the other LSPs can still be told. Blocks gathered before an error stay on the
// list, and the caller has to release them.
Result TNQ_ComposePreemptLspIndMsg(const Tlv& indication, PreemptList& list, TNQ_LOCAL_S& ctx) {
    // Invalid until the indication names an interface, so a P2MP key that comes too early is
    // recognised.
    uint32_t outIfIndex = TNQ_INVALID_IFINDEX;
    Result result = TNQ_OK;
    TlvReader subTlvs = indication.SubTlvs();
    while (auto tlv = subTlvs.Next()) {
        if (tlv->type == 0 || tlv->value.empty()) {
            PREEMPT_ERROR(ctx, ErrorType::Decode,
                          "get wrong TLV type or length when decoding ENUM_TLV_TEBWI_PREEMPT_LSP_IND");
            return TNQ_ERR;
        }
        result = TNQ_ComposePreemptLspSubTlv(*tlv, list, outIfIndex, ctx);
        // Turned into the common error, so the special value does not leave this file.
        if (result == kUnhandledSubTlv) return TNQ_ERR;
    }
    // The loop stops both at the end and at a sub-TLV whose length does not fit; only AtEnd tells
    // the two apart.
    if (subTlvs.AtEnd()) return result;
    PREEMPT_ERROR(ctx, ErrorType::Decode, "check tlv length failed when decode ENUM_TLV_TEBWI_PREEMPT_LSP_IND");
    return TNQ_ERR;
}
