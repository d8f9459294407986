// The notifications to clients. An entry holds its object's key: a newer one for the same object takes its
// place, and the client's acknowledgement, which echoes the key, ends its resends (receive_events.cpp).
#include "client/encode.h"
#include "client/queue.h"
#include "client/send.h"
#include "frame/key_text.h"

namespace {

// Turns events about LSPs, tunnels and labels into notification entries and queues them on a
// client's channel. A sender pairs an operation, mostly built from a TLV type, with a group and a
// fill callback, and TNQ_QueueTnqiEntry does the rest. An entry holds little more than a key, and
// the message bytes are written from it at send time. The TLV type ties the parts together: the
// entry type filled here has to suit the one that the encoder and TNQ_CalcNotifyTlvLen read for
// that type. To withdraw a notification, a probe entry is filled with the group and key of the
// queued one.
constexpr TnqiSendTexts kEvent{"Alloc use data failed for tnqi notify msg.",
                               "Qwixt send failed for tnqi notify msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kService{"Alloc use data failed for lsp service lsp msg.",
                                 "Qwixt send failed for tnqi service msg, [uiRet = 0x%x]"};
// Only the allocation text is its own. A refused send logs the same line as an LSP notification,
// so that log line alone does not tell the two apart.
constexpr TnqiSendTexts kTunnelState{"Alloc user data failed for lsp service lsp msg.", kService.refused};
constexpr TnqiSendTexts kStickLabel{"[STICK-LABEL] Alloc user data failed for tnqi stick label msg.",
                                    "[STICK-LABEL] Qwixt send failed for lsi stick label msg, [uiRet = 0x%x]"};

// Shared by the queueing and the cancelling of the patch load state, which have to name the same
// operation for the cancel to find the entry.
constexpr uint32_t kOperPatchLoad = NotifyOper(TLV_TNQI_PATCH_LOAD_STATE);

// For notifications that say no more than one number, which goes into uiTransNum. They are queued
// as QWIXT_URGENT, while the other senders here leave the priority at its default.
Result NotifyCode(Channel channel, uint32_t oper, TnqiGroup group, uint32_t code, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TNQI_CODE_ENTRY_S& entry) { entry.uiTransNum = code; };
    return TNQ_QueueTnqiEntry<TNQI_CODE_ENTRY_S>(channel, {oper, group, kEvent, QWIXT_URGENT}, fill, ctx);
}

Result NotifyLsp(TNQI_TLV_TYPE_E tlvType, const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLspKey,
                 TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TNQI_LSP_NOTIFY_ENTRY_S& entry) {
        entry.lspKey = key;
        // The encoder reads the sub-LSP key for P2MP alone, so a sub-key given with any other LSP
        // type is dropped here.
        if (subLspKey && key.type == LspKeyType::P2mp) entry.subLspKey = *subLspKey;
    };
    const TnqiSend send{NotifyOper(tlvType), TnqiGroup::LspNotify, kService};
    return TNQ_QueueTnqiEntry<TNQI_LSP_NOTIFY_ENTRY_S>(client.channel, send, fill, ctx);
}

Result NotifyTunnel(TNQI_TLV_TYPE_E tlvType, const TNQ_TUNNEL_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ send tunnel notify for tunnel[type %d][Ingress=0x%x, Egress=0x%x, TnlId=%u].", Raw(key.type),
             key.Ipv4().extTunnelId, key.Ipv4().egress, key.tunnelId);
    // Only the key is stored. For BFD the state is looked up when the message is written, so a
    // resend tells the state of that moment and not the one at queueing.
    const auto fill = [&](TNQI_TNNL_NOTIFY_ENTRY_S& entry) { entry.tunnelKey = key; };
    const TnqiSend send{NotifyOper(tlvType), TnqiGroup::TunnelNotify, kTunnelState};
    return TNQ_QueueTnqiEntry<TNQI_TNNL_NOTIFY_ENTRY_S>(client.channel, send, fill, ctx);
}

// The room one TLV type needs. A zero withIpv6Tunnel says that the size does not depend on the
// address family.
struct Budget {
    TNQI_TLV_TYPE_E tlvType;
    size_t bytes;
    size_t withIpv6Tunnel = 0;  // where the entry is about a tunnel
};

// Searched by type, so the order of rows is free, but a type without a row gets a size of 0 and an
// error. Each of the three tunnel rows needs 24 bytes more for IPv6, as in 28 against 52 for BFD.
// The egress OAM type has no row because its size follows from the LSP key.
constexpr Budget kBudgets[] = {
    {TLV_TNQI_NOTIFY_LSP_STATE, 32},
    {TLV_TNQI_NOTIFY_P2MP_LSP_STATE, 32},
    {TLV_TNQI_NOTIFY_P2PVC_LSP_STATE, 32},
    {TLV_TNQI_NOTIFY_LSP_ERROR, 44},
    {TLV_TNQI_NOTIFY_TOKEN_EXCEED, 44},
    {TLV_TNQI_NOTIFY_LSP_CRC_ERROR, 52},
    {TLV_TNQI_NOTIFY_TUNNEL_ERROR, 40, 64},
    {TLV_TNQI_NOTIFY_TUNNEL, 164, 188},
    {TLV_TNQI_NOTIFY_TUNNEL_BFD, 28, 52},
    {TLV_TNQI_NOTIFY_STICK_LABEL, 20},
    {TLV_TNQI_PATCH_LOAD_STATE, 8},
    {TNQ_SELFPING_RESULT_TLV, 36},
    {TLV_TNQI_TRACK_SOURCE, 68},
};

// The address family is tested before the type, so an IPv6 key gives 148 whatever its type. Of the
// others a P2P key gives 184, and the rest, static ones among them, give 216.
size_t EgressOamBudget(const TNQ_LSP_KEY_S& key) {
    constexpr size_t kIpv6 = 148, kP2p = 184, kStatic = 216;
    if (key.IsIpv6()) return kIpv6;
    return key.type == LspKeyType::P2p ? kP2p : kStatic;
}

}  // namespace

Result TNQ_SendTnqiNotifyMisorderMsg(Channel channel, TNQI_MSG_TYPE_E misordered, TNQ_LOCAL_S& ctx) {
    return NotifyCode(channel, TNQI_OPER_MISORDER, TnqiGroup::Misorder, misordered, ctx);
}

Result TNQ_SendTnqiServiceMsg(const TNQ_LSP_KEY_S& key, uint8_t bfdState, uint8_t subState, uint8_t initDown,
                              TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ send svc notify[bfd state=%u] for lsp[%u-%u].", bfdState, key.tunnelId, key.lspId);
    const auto fill = [&](TnqiLspStateEntry& entry) {
        // The TLV has no room for the key's type, so every acknowledgement reads as that of a P2P LSP.
        entry.lspKey = MakeLspKey(LspKeyType::P2p, key.tunnelId, key.lspId, key.Ipv4());
        // The states are copied into the entry and the encoder writes these copies, so a resend
        // repeats them until a newer entry takes the place of this one.
        entry.state = bfdState;
        entry.subState = subState;
        entry.initDown = initDown;
    };
    const TnqiSend send{NotifyOper(TLV_TNQI_NOTIFY_LSP_STATE), TnqiGroup::LspState, kService};
    return TNQ_QueueTnqiEntry<TnqiLspStateEntry>(client.channel, send, fill, ctx);
}

Result TNQ_SendTnqiNotifyTokenExceedMsg(const TNQ_LSP_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return NotifyLsp(TLV_TNQI_NOTIFY_TOKEN_EXCEED, key, nullptr, client, ctx);
}

Result TNQ_SendTnqiNotifyLspErrorMsg(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLspKey,
                                     TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return NotifyLsp(TLV_TNQI_NOTIFY_LSP_ERROR, key, subLspKey, client, ctx);
}

Result TNQ_SendTnqiNotifyEgressOamMsg(const TNQ_LSP_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ send tunnel notify for egress oam[%s].", LspKeyText(key).c_str());
    const auto fill = [&](TNQI_EGRESS_OAM_ENTRY_S& entry) { entry.lspKey = key; };
    const TnqiSend send{NotifyOper(TLV_TNQI_NOTIFY_EGRESS_OAM), TnqiGroup::EgressOam, kService};
    return TNQ_QueueTnqiEntry<TNQI_EGRESS_OAM_ENTRY_S>(client.channel, send, fill, ctx);
}

Result TNQ_SendTnqiNotifyTnnlMsg(const TNQ_TUNNEL_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return NotifyTunnel(TLV_TNQI_NOTIFY_TUNNEL, key, client, ctx);
}

Result TNQ_SendTnqiNotifyTnnlBfdMsg(const TNQ_TUNNEL_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return NotifyTunnel(TLV_TNQI_NOTIFY_TUNNEL_BFD, key, client, ctx);
}

Result TNQ_SendTnqiNotifyTnnlErrMsg(const TNQ_TUNNEL_KEY_S& key, const TNQ_TNNL_UPD_ERR_S& error, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TNQI_TNNL_ERR_ENTRY_S& entry) {
        // The error is stored with the key because the encoder takes the code and the LSP ids from
        // the entry and looks nothing up.
        entry.tunnelKey = key;
        entry.error = error;
    };
    const TnqiSend send{NotifyOper(TLV_TNQI_NOTIFY_TUNNEL_ERROR), TnqiGroup::TunnelError, kService};
    return TNQ_QueueTnqiEntry<TNQI_TNNL_ERR_ENTRY_S>(ctx.peers.tem.channel, send, fill, ctx);
}

void TNQ_CancelTnqiNotifyTnnlErrMsg(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.tem.channel;
    auto* probe = TNQ_AllocSendEntry<TNQI_TNNL_ERR_ENTRY_S>(channel, ctx);
    if (!probe) {
        // The caller is not told of this failure: the queued notification stays and goes on being
        // resent until it is acknowledged or replaced.
        TNQI_ERROR(ctx, ErrorType::AllocEntry, "%s", kService.noEntry);
        return;
    }
    // Without a group the probe would stand for every entry of the operation, and the errors of
    // other tunnels would be withdrawn too. The error itself is left unset, as the key is enough
    // to name the tunnel.
    probe->uiMsgGroup = TnqiGroup::TunnelError;
    probe->tunnelKey = key;
    QWIXT_CancelMsg(channel, NotifyOper(TLV_TNQI_NOTIFY_TUNNEL_ERROR), probe);
}

Result TNQ_SendTnqiNotifyStickLabelMsg(const TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] TNQ send tem notify stick label msg.[uiPLspId %u, uiStickLabel=%u].",
             stickLabel.PLspId, stickLabel.StickLabel);
    const auto fill = [&](TNQI_STICK_LABEL_ENTRY_S& entry) {
        entry.uiTransNum = stickLabel.PLspId;
        entry.stickLabel = stickLabel.StickLabel;
        // Only success or failure is kept: a ReturnCode of 0 gives false and 5 gives true, but the
        // code itself is not stored.
        entry.allocFailed = stickLabel.ReturnCode != 0;
    };
    const TnqiSend send{NotifyOper(TLV_TNQI_NOTIFY_STICK_LABEL), TnqiGroup::StickLabel, kStickLabel};
    return TNQ_QueueTnqiEntry<TNQI_STICK_LABEL_ENTRY_S>(ctx.peers.tem.channel, send, fill, ctx);
}

Result TNQ_SendTnqiNotifyPatchLoadMsg(Channel channel, TNQ_LOCAL_S& ctx) {
    // The cancel has to come first, or it would withdraw the new entry as well. It is needed
    // because the entry's number is the state itself: after a change from 1 to 0 the new entry
    // does not carry the number of the one it outdates.
    TNQ_CancelTnqiPatchLoadMsg(channel, ctx);
    return NotifyCode(channel, kOperPatchLoad, TnqiGroup::PatchLoad, ctx.config.fesPatchLoading, ctx);
}

// A probe of no group stands for every entry of the operation.
void TNQ_CancelTnqiPatchLoadMsg(Channel channel, TNQ_LOCAL_S& ctx) {
    // The base entry type will do, since no key is filled in. If no probe can be had, nothing is
    // cancelled and the caller goes on.
    if (auto* any = TNQ_AllocSendEntry<TnqiEntry>(channel, ctx)) QWIXT_CancelMsg(channel, kOperPatchLoad, any);
}

size_t TNQ_CalcNotifyTlvLen(uint16_t tlvType, const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    if (tlvType == TLV_TNQI_NOTIFY_EGRESS_OAM) return EgressOamBudget(entry.As<TNQI_EGRESS_OAM_ENTRY_S>().lspKey);

    const Budget* budget = std::ranges::find(kBudgets, tlvType, &Budget::tlvType);
    if (budget == std::end(kBudgets)) {
        TNQI_PACK_ERROR(ctx, "Unknow tlv = 0x%x", tlvType);
        return 0;
    }
    // The test for zero comes first so that only entries about a tunnel are read as such. An LSP
    // state entry gives 32 without its key being looked at; a BFD entry gives 52 for an IPv6
    // tunnel and 28 otherwise.
    const bool ipv6 = budget->withIpv6Tunnel != 0 && entry.As<TNQI_TNNL_NOTIFY_ENTRY_S>().tunnelKey.IsIpv6();
    return ipv6 ? budget->withIpv6Tunnel : budget->bytes;
}
