// The answers and updates to the subscribers of a tunnel: found, not found, and unsubscribed.
//
// The two kinds of tunnel key TLV are each written from the subscription key or from the tunnel, and
// the writers do not agree on the code of an IPv6 tunnel: from a tunnel's key type or from a key's VRF
// word it is 53, from a key's type word or for TLV 16 from a tunnel it is 3. Clients rely on both.
#include "client/subs_codec.h"
#include "frame/peers.h"
#include "store/tunnel.h"

namespace {

// The GFD form of the null TLV.
struct BfdOperation {
    uint8_t operate;  // 1 when the update says so
    uint8_t reserved[3];
};
// The struct is written as it stands and its size is added to the length in
// TNQ_CalcLenForNofindSubsTnnl, so padding would change both the TLV and the room asked for.
static_assert(sizeof(BfdOperation) == 4);

enum TunnelTypeCode : uint16_t { kCodeP2p = 3, kCodeSrh = 43, kCodeP2mp = 32, kCodeIpv6 = 53 };

// Any word may come in as `source`, whether a tunnel's key type or a VRF word, and it is compared
// with the raw TunnelKeyType values. One that matches no case gets 3, the P2P code. With the IPv6
// value, `ipv6Apart` true gives 53 and false gives 3.
uint16_t CodeOf(uint32_t source, bool ipv6Apart) {
    switch (source) {
        case Raw(TunnelKeyType::Ipv6): return ipv6Apart ? kCodeIpv6 : kCodeP2p;
        case Raw(TunnelKeyType::Srh): return kCodeSrh;
        case Raw(TunnelKeyType::P2mp): return kCodeP2mp;
        default: return kCodeP2p;
    }
}

// Both static key encoders end here, so they differ only in where the StId and the code come from.
// The traced length is that of the value, without the TLV header.
void WriteStaticKey(TlvWriter& out, uint32_t stId, uint16_t code, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_STUNNEL_KEY, tnqi::StaticTunnelKey{stId, code, 0});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode Level-2 TLV for STnnlKey:TLV Type=%u, TLV Len =%u, usTnnlType =%u, StId =%u.",
              TLV_TNQI_STUNNEL_KEY, uint32_t{sizeof(tnqi::StaticTunnelKey)}, code, stId);
}

// The VRF field is written as 0 whatever VRF the subscriber named in its key, and the trace shows
// the same 0.
void WriteForwardingKey(TlvWriter& out, uint32_t ftId, uint32_t code, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_FTUNNEL_KEY, tnqi::FtunnelKey{0, code, ftId});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode level-2 tlv for FTnnlKey info:TLV Type=%u, TLV Len =%u, FtunnelId=%u, TunnelType=%u, VrfId=%u.",
              TLV_TNQI_FTUNNEL_KEY, uint32_t{sizeof(tnqi::FtunnelKey)}, ftId, code, 0U);
}

// The key TLV of a not-found or unsubscription answer.
void WriteKeyOf(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The two tests exclude each other. A key of neither type writes nothing, which KeyLength must
    // match by counting 0 for it.
    if (key.usTnnlKeyType == SubscriptionTunnelKeyType::StId) TNQ_EncodeSubsSTnnlKey(out, key, ctx);
    if (key.usTnnlKeyType == SubscriptionTunnelKeyType::FtId) TNQ_EncodeSubsFTnnlKeyByKey(out, key, ctx);
}

// Must count what WriteKeyOf writes for the same key, header included. A new key type needs a case
// in both, or the room check and the bytes written part ways.
size_t KeyLength(const TNQ_SUBS_TNNL_KEY_S& key) {
    switch (key.usTnnlKeyType) {
        case SubscriptionTunnelKeyType::StId: return sizeof(TlvHeader) + sizeof(tnqi::StaticTunnelKey);
        case SubscriptionTunnelKeyType::FtId: return sizeof(TlvHeader) + sizeof(tnqi::FtunnelKey);
        default: return 0;
    }
}

size_t UserDataLength(Bytes userData) { return sizeof(TlvHeader) + TNQ_UserDataValueLength(userData); }

// An answer carries no subscriber, so while no GFD is known it is taken for one.
bool IsForGfd(const TNQI_SUBS_TNNL_ENTRY_S& entry, const TNQ_LOCAL_S& ctx) { return entry.pid == ctx.peers.gfd.pid; }

// Records that `needed` bytes were more than the room of `out`.
#define REFUSE_ROOM(ctx, needed, out, format) \
    (TNQI_PACK_ERROR(ctx, format, static_cast<uint32_t>(needed), static_cast<uint32_t>((out).Room())), TNQ_ERR_NO_ROOM)

// Any message type but the update counts as an answer, and OpenTnqiMessage is told which it is.
bool IsAnswer(const TNQ_PACK_MSG_PARA_S& pack) { return pack.usMsgType != MSG_TNQI_UPDATE; }

}  // namespace

// `userData` is a whole TLV with its own header, as the request decoder keeps it, and it goes back
// byte for byte. Anything shorter than a header, such as an empty view, becomes a bare header of
// length 0, so that the answer still carries a user-data TLV.
void TNQ_EncodeSubsUserData(TlvWriter& out, Bytes userData, TNQ_LOCAL_S& ctx) {
    if (userData.size() < sizeof(TlvHeader)) {
        out.Add(TlvHeader{TLV_TNQI_SUB_USER_DATA, 0});
        return;
    }
    // The bytes bring their own header; adding them through AddTlv would put a second one before
    // it.
    out.AddBytes(userData);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for  UserData info:TLV Type=%u, TLV Len =%u.",
              TLV_TNQI_SUB_USER_DATA, static_cast<uint32_t>(TNQ_UserDataValueLength(userData)));
}

// The code is taken from the key's VRF word, not from its type word, and IPv6 is kept apart as 53.
void TNQ_EncodeSubsSTnnlKey(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    WriteStaticKey(out, key.StId, CodeOf(key.uiVrfId, true), ctx);
}

void TNQ_EncodeSubsSTnnlKeyByTnnl(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    WriteStaticKey(out, tunnel.StId, CodeOf(Raw(tunnel.TunnelKey.type), false), ctx);
}

void TNQ_EncodeSubsFTnnlKey(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    WriteForwardingKey(out, tunnel.FTunnelId, CodeOf(Raw(tunnel.TunnelKey.type), true), ctx);
}

void TNQ_EncodeSubsFTnnlKeyByKey(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    WriteForwardingKey(out, key.uiFTunnelId, CodeOf(key.uiTnnlType, false), ctx);
}

// Only a P2P tunnel gets a session TLV, and for others nothing is written.
// TNQ_CalcLenForFindSubsTnnl makes the same test, so the two must change together.
void TNQ_EncodeSubsTnnlKey(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_P2P)) TNQ_EncodeTlvTnqiP2pTnnlKey(out, tunnel.TunnelKey, ctx);
}

// Looks the tunnel up again by the key's FtId and does not use the tunnel the caller holds. If
// there is none with that FtId, the session TLV is left out.
void TNQ_EncodeSubsTnnlKeyByKey(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(key.uiFTunnelId, ctx)) {
        TNQ_EncodeSubsTnnlKey(out, *tunnel, ctx);
    }
}

void TNQ_EncTlvFindSubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                               const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const size_t start = out.Length();
    {
        // The sub-TLVs must be written while `answer` lives, as it stands for the open TLV. The
        // inner block ends it before the length is read for the trace.
        auto answer = out.Open(pack.usTlvType);
        TNQ_EncodeSubsUserData(out, entry.UserData(), ctx);
        // The kind of key that the subscriber used is echoed from its key, and the other kind is
        // made from the tunnel. For IPv6, a StId key whose VRF word says so gets 53 in both key
        // TLVs, while a FtId key whose type word says so gets 3 in both.
        if (key.usTnnlKeyType == SubscriptionTunnelKeyType::StId) {
            TNQ_EncodeSubsSTnnlKey(out, key, ctx);
        } else {
            TNQ_EncodeSubsSTnnlKeyByTnnl(out, tunnel, ctx);
        }
        if (key.usTnnlKeyType == SubscriptionTunnelKeyType::FtId) {
            TNQ_EncodeSubsFTnnlKeyByKey(out, key, ctx);
            TNQ_EncodeSubsTnnlKeyByKey(out, key, ctx);
        } else {
            TNQ_EncodeSubsFTnnlKey(out, tunnel, ctx);
            TNQ_EncodeSubsTnnlKey(out, tunnel, ctx);
        }
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode Level-1 TLV for FindSubsTnnlAck:TLV Type=%u, TLV Len =%u.",
              pack.usTlvType, static_cast<uint32_t>(out.Length() - start - sizeof(TlvHeader)));
}

void TNQ_EncTlvNofindSubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                                 const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // `answer` lives to the end of the function, so the early return below also ends it only after
    // the null TLV has been written.
    auto answer = out.Open(pack.usTlvType);
    TNQ_EncodeSubsUserData(out, entry.UserData(), ctx);
    WriteKeyOf(out, key, ctx);
    // Subscribers other than GFD get the null TLV without a value. The length calculation uses the
    // same test, so the four bytes are counted only where they are written.
    if (!IsForGfd(entry, ctx)) {
        out.Add(TlvHeader{TLV_TNQI_NULL, 0});
        return;
    }
    // The flag is reduced to 0 or 1; an updateFlag of 2, for example, is sent as 1.
    const uint8_t operate = entry.updateFlag != 0 ? 1 : 0;
    out.AddTlv(TLV_TNQI_NULL, BfdOperation{operate, {}});
    TNQ_DEBUG(ctx, DebugLevel::Info, "Encode BFD tunnel operate %u!", operate);
}

// Here the key comes before the user data, the reverse of the other two answers, and the TLV type
// is fixed and not taken from the pack parameters.
void TNQ_EncTlvUnsubsTnl(TlvWriter& out, Bytes userData, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP);
    WriteKeyOf(out, key, ctx);
    TNQ_EncodeSubsUserData(out, userData, ctx);
}

size_t TNQ_CalcLenForFindSubsTnnl(Bytes userData, const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel,
                                  TNQ_LOCAL_S& ctx) {
    // The session must be judged on the tunnel that the encoder will use: the one found by FtId
    // for a FtId key, the caller's for other keys. A failed lookup counts no session.
    const TNQ_TUNNEL_CB_S* sessionOf =
        key.usTnnlKeyType == SubscriptionTunnelKeyType::FtId ? TNQ_GetTunnelCBByFtid(key.uiFTunnelId, ctx) : &tunnel;
    const bool hasSession = sessionOf && sessionOf->Is(TNQ_TNNL_TYPE_P2P);
    // Counts the outer header, the user data, the static key and the forwarding key, which are
    // written for every kind of key, and then the session if there is one.
    return sizeof(TlvHeader) + UserDataLength(userData) + sizeof(TlvHeader) + sizeof(tnqi::StaticTunnelKey) +
           sizeof(TlvHeader) + sizeof(tnqi::FtunnelKey) + (hasSession ? sizeof(TlvHeader) + sizeof(tnqi::Session) : 0);
}

size_t TNQ_CalcLenForNofindSubsTnnl(const TNQI_SUBS_TNNL_ENTRY_S& entry, const TNQ_SUBS_TNNL_KEY_S& key,
                                    TNQ_LOCAL_S& ctx) {
    // The last header is that of the null TLV, which is written for every subscriber; only its
    // value depends on GFD.
    return sizeof(TlvHeader) + UserDataLength(entry.UserData()) + KeyLength(key) + sizeof(TlvHeader) +
           (IsForGfd(entry, ctx) ? sizeof(BfdOperation) : 0);
}

size_t TNQ_CalcLenForUnsubsTnnl(Bytes userData, const TNQ_SUBS_TNNL_KEY_S& key) {
    return sizeof(TlvHeader) + KeyLength(key) + UserDataLength(userData);
}

Result TNQ_EncMsgFindSubsTnnlAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                                 const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The room is checked before the first byte is written, so a refusal leaves the buffer as it
    // was. A message that fills the room exactly is accepted.
    const size_t needed = sizeof(TNQI_MSG_HEADER_S) + TNQ_CalcLenForFindSubsTnnl(entry.UserData(), key, tunnel, ctx);
    if (needed > out.Room()) {
        return REFUSE_ROOM(ctx, needed, out,
                           "The buffer is not enough to pack the subs tunnel rsp msg[usMsgLen = 0x%x], "
                           "[usBufferLen = 0x%x]");
    }
    // The object needs a name, because it has to live until the TLV is written; an unnamed
    // temporary would be destroyed at the end of this statement.
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, IsAnswer(pack));
    TNQ_EncTlvFindSubsTnnlAck(out, pack, entry, key, tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_EncMsgNofindSubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                                   const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // This length follows the key type and the subscriber, unlike that of the found answer, which
    // follows the key and the tunnel.
    const size_t needed = sizeof(TNQI_MSG_HEADER_S) + TNQ_CalcLenForNofindSubsTnnl(entry, key, ctx);
    if (needed > out.Room()) {
        return REFUSE_ROOM(
            ctx, needed, out,
            "The buffer is not enough to pack the subs lsp rsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    }
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, IsAnswer(pack));
    TNQ_EncTlvNofindSubsTnnlAck(out, pack, entry, key, ctx);
    return TNQ_OK;
}

// Asks for the room that it fills, which depends on the kind of key.
Result TNQ_EncodeUnsubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                               const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const size_t needed = sizeof(TNQI_MSG_HEADER_S) + TNQ_CalcLenForUnsubsTnnl(userData, key);
    if (needed > out.Room()) {
        return REFUSE_ROOM(
            ctx, needed, out,
            "The buffer is not enough to pack the unsubs tnnl rsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    }
    // Marked as an answer whatever the message type, whereas the other two messages ask IsAnswer.
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, true);
    TNQ_EncTlvUnsubsTnl(out, userData, key, ctx);
    return TNQ_OK;
}
