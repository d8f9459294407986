/*
 * Sends an OAM agent's subscriptions, queries and cancellations, and keeps what the answers and
 * updates say of each subscription. The maps are both the list of subscriptions and the store of
 * the last answers: a key is there as long as the agent is subscribed, and Resend and Retry build
 * their messages from the keys. Incoming TLVs enter at Understand, which passes them to OnLsp or
 * OnTunnel; OnLsp lets OnBranches have the first look. An answer is stored only where its entry
 * already exists, so subscribing makes the entry before it sends, and what arrives after a
 * cancellation is dropped.
 */
#include "sim/peers/oam_client.h"

#include "sim/peers/client_keys.h"

namespace sim {
namespace {

// The length of the fixed fields ahead of the sub-TLVs in an LSP answer or update. OnLsp reads
// xcIndex at byte 0 and the in-label at byte 8, and the walk over the sub-TLVs starts behind them.
constexpr size_t kLspHead = 24;

// The agent's own words, echoed in every answer: here the name of the object.
void WriteUserData(TlvWriter& out, uint32_t word) { out.AddTlv(TLV_TNQI_SUB_USER_DATA, be32{word}); }

struct FragmentInfo {
    be16 stage;  // 0 whole, 1 first, 2 middle, 3 last
    be16 number;
};

// At either of these two stages OnBranches empties the list it has; stages 2 and 3 add to it.
constexpr uint16_t kWholeAnswer = 0;
constexpr uint16_t kFirstFragment = 1;

}  // namespace

void OamClient::SendLsp(TNQI_MSG_TYPE_E type, uint16_t tlvType, const TNQ_LSP_KEY_S& key) {
    Request(type, Compose([&](TlvWriter& out) {
                // The handle stays in scope to the end of the lambda, so that the user data and
                // the key are nested in this TLV.
                auto tlv = out.Open(tlvType);
                WriteUserData(out, key.tunnelId);
                WriteKey(out, key);
            }));
}

void OamClient::SendTunnel(TNQI_MSG_TYPE_E type, uint16_t tlvType, uint32_t ftId) {
    Request(type, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(tlvType);
                WriteUserData(out, ftId);
                out.AddTlv(TLV_TNQI_FTUNNEL_KEY, tnqi::FtunnelKey{0, Raw(TunnelKeyType::P2p), ftId});
            }));
}

// Of an ordinary tunnel.
void OamClient::SendByFtId(TNQI_MSG_TYPE_E type, uint16_t tlvType, uint32_t ftId, SlotRole role) {
    Request(type, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(tlvType);
                WriteUserData(out, ftId);
                out.AddTlv(TLV_TNQI_IPV4_FWDLSPKEY, tnqi::FwdLspKey{0, 0, ftId, role, {}});
            }));
}

void OamClient::SubscribeByFtId(uint32_t ftId) {
    // A second subscription to the same tunnel leaves the stored view as it is, and still sends
    // the message.
    byFtId.try_emplace(ftId);
    SendByFtId(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, ftId);
}

void OamClient::UnsubscribeByFtId(uint32_t ftId) {
    SendByFtId(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_LSP_INFO, ftId);
    byFtId.erase(ftId);
}

void OamClient::SubscribeByFtId(uint32_t ftId, SlotRole role) {
    // Role primary is kept in byFtId and the other roles in byFtIdInRole. OnLsp picks the map by
    // the same rule, so an answer would miss an entry made in the wrong one.
    if (role == IF_TNQI_LSP_ROLE_PRIMARY) return SubscribeByFtId(ftId);
    byFtIdInRole.try_emplace({ftId, role});
    SendByFtId(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, ftId, role);
}

void OamClient::Subscribe(const TNQ_LSP_KEY_S& key) {
    lsps.try_emplace(key);
    SendLsp(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, key);
}

// The key may be the one in the list.
void OamClient::Unsubscribe(const TNQ_LSP_KEY_S& key) {
    // Sent before the erase, which would destroy a key that refers to the list's own entry.
    SendLsp(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_LSP_INFO, key);
    lsps.erase(key);
}

// Makes no entry. The answer is counted in queryAnswers, and its content is kept only if the same
// key is also subscribed.
void OamClient::Query(const TNQ_LSP_KEY_S& key) { SendLsp(MSG_TNQI_QUERY, TLV_TNQI_SUBS_LSP_INFO, key); }

// The empty downstream TLV asks for the branches.
void OamClient::SendBranches(TNQI_MSG_TYPE_E type, uint16_t tlvType, const TNQ_LSP_KEY_S& key) {
    Request(type, Compose([&](TlvWriter& out) {
                auto tlv = out.Open(tlvType);
                // OnBranches needs this word to place an answer that carries no LSP key.
                WriteUserData(out, key.tunnelId);
                WriteKey(out, key);
                auto downstream = out.Open(TLV_TNQI_P2MP_UPDATE_DOWNSTREAM);
            }));
}

void OamClient::SubscribeBranches(const TNQ_LSP_KEY_S& key) {
    branches.try_emplace(key);
    SendBranches(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, key);
}

void OamClient::UnsubscribeBranches(const TNQ_LSP_KEY_S& key) {
    // As in Unsubscribe, the message is composed while a key taken from the map is still alive.
    SendBranches(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_LSP_INFO, key);
    branches.erase(key);
}

void OamClient::SubscribeTunnel(uint32_t ftId) {
    tunnels.try_emplace(ftId);
    SendTunnel(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO, ftId);
}

void OamClient::UnsubscribeTunnel(uint32_t ftId) {
    // From here on an update that is still under way finds no entry in OnTunnel and is dropped.
    tunnels.erase(ftId);
    SendTunnel(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_TUNNEL_INFO, ftId);
}

void OamClient::ForgetAnswers() {
    for (auto& [key, view] : lsps) view.reset();
    for (auto& [ftId, view] : byFtId) view.reset();
    for (auto& [slot, view] : byFtIdInRole) view.reset();
    for (auto& [ftId, view] : tunnels) view.reset();
    // Branches has no mark for "not yet answered": an empty map also stands for an LSP without
    // branches. That is why Retry, which looks for empty views, does not go through this map.
    for (auto& [key, told] : branches) told.clear();
}

// The subscriptions leave once the smoothing is over, and their answers tell the state afresh.
void OamClient::Resend(Batch&) {
    // All are sent, answered or not. The old views stand until new answers replace them.
    for (auto& [key, view] : lsps) SendLsp(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, key);
    for (auto& [ftId, view] : byFtId) SendByFtId(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, ftId);
    for (auto& [slot, view] : byFtIdInRole)
        SendByFtId(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, slot.first, slot.second);
    for (auto& [ftId, view] : tunnels) SendTunnel(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO, ftId);
    for (auto& [key, told] : branches) SendBranches(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, key);
}

// A lost answer is the agent's to ask again.
void OamClient::Retry() {
    for (const auto& [key, view] : lsps) {
        // A view that says "not found" counts as an answer, since the optional then holds a value,
        // so it is not asked for again.
        if (!view) SendLsp(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, key);
    }
    for (const auto& [ftId, view] : tunnels) {
        if (!view) SendTunnel(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO, ftId);
    }
    for (const auto& [ftId, view] : byFtId) {
        if (!view) SendByFtId(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, ftId);
    }
    for (const auto& [slot, view] : byFtIdInRole) {
        if (!view) SendByFtId(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO, slot.first, slot.second);
    }
}

bool OamClient::Understand(const TNQI_MSG_HEADER_S& header, const Tlv& tlv) {
    switch (tlv.type) {
        // Queries and subscriptions are answered with the same TLV, so the message type in the
        // header tells them apart.
        case TLV_TNQI_SUBS_LSP_INFO_RSP: OnLsp(tlv, header.ucMsgType == MSG_TNQI_QUERY); return true;
        case TLV_TNQI_SUBS_LSP_UPDATE:
            ++updates;
            OnLsp(tlv, false);
            return true;
        case TLV_TNQI_SUBS_TUNNEL_INFO_RSP:
        case TLV_TNQI_SUBS_TUNNEL_UPDATE: OnTunnel(tlv); return true;
        case TLV_TNQI_UNSUBS_LSP_INFO_RSP:
        // Nothing to do, as the entry was erased when the cancellation was sent.
        case TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP: return true;
        default: return false;
    }
}

// The answer names no LSP key where it goes on in another message, so the user data, the LSP's tunnel id, tells
// which subscription it is of.
bool OamClient::OnBranches(const Tlv& tlv) {
    if (branches.empty()) return false;
    std::optional<TNQ_LSP_KEY_S> key;
    std::optional<uint32_t> word;
    bool any = false;
    // A first pass finds out whose answer this is before anything is changed, because the key need
    // not come ahead of the branches.
    TlvReader parts = tlv.SubTlvs(kLspHead);
    while (auto part = parts.Next()) {
        if (part->type == TLV_TNQI_P2MP_IPV4_LSPKEY) ReadKey(*part, key.emplace());
        if (part->type == TLV_TNQI_SUB_USER_DATA) word = part->As<be32>();
        // The user data does not count here: SendLsp and SendByFtId send it too, so it does not
        // show that an answer is about branches.
        any = any || part->type == TLV_TNQI_P2MP_IPV4_LSPKEY || part->type == TLV_TNQI_P2MP_FRAG_INFO ||
              part->type == TLV_TNQI_P2MP_UPDATE_DOWNSTREAM || part->type == TLV_TNQI_P2MP_DEL_DOWNSTREAM;
    }
    if (!any) return false;
    auto subscribed = key ? branches.find(*key) : branches.end();
    if (!key && word) {
        subscribed = std::ranges::find_if(branches, [&](const auto& each) { return each.first.tunnelId == *word; });
    }
    // With a P2MP key but no such subscription the TLV is still dealt with, and OnLsp must not
    // read it as a P2P LSP. Without a key it is left to OnLsp.
    if (subscribed == branches.end()) return key.has_value();
    Branches& told = subscribed->second;
    parts = tlv.SubTlvs(kLspHead);
    while (auto part = parts.Next()) {
        if (part->type == TLV_TNQI_P2MP_FRAG_INFO) {
            const uint16_t stage = part->As<FragmentInfo>().stage;
            // An answer in three messages has stages 1, 2 and 3: the first empties the list and
            // the others add to it, so the end result is the branches of all three. An update
            // without fragment information empties nothing and changes single branches.
            if (stage == kWholeAnswer || stage == kFirstFragment) told.clear();
        }
        if (part->type == TLV_TNQI_P2MP_UPDATE_DOWNSTREAM) {
            const auto branch = part->As<tnqi::SubscriptionP2mpDownstream>();
            // A branch told again under the same interface, label and next hop replaces its old
            // values. If one of the three differs it is another entry, and the old one stays until
            // it is deleted.
            told[{branch.outIfIndex, branch.outLabel, branch.nextHop}] = {
                {branch.outLabel, branch.outIfIndex, branch.nextHop},
                branch.mtu,
                branch.frrFlag,
                branch.ringFlag,
                0,
                branch.mpLabel};
        }
        if (part->type == TLV_TNQI_NULL) told.clear();
        if (part->type == TLV_TNQI_P2MP_DEL_DOWNSTREAM) {
            const auto gone = part->As<tnqi::SubscriptionGoneDownstream>();
            told.erase({gone.outIfIndex, gone.outLabel, gone.nextHop});
        }
    }
    return true;
}

void OamClient::OnLsp(const Tlv& tlv, bool isQuery) {
    if (isQuery) ++queryAnswers;
    // Comes after the count, so that a query answered with branches is counted as well.
    if (OnBranches(tlv)) return;
    OamLspView view{.found = true, .xcIndex = Load<be32>(tlv.value), .inLabel = Load<be32>(tlv.value, 8)};
    TNQ_LSP_KEY_S key{};
    std::optional<uint32_t> ftId;
    auto role = IF_TNQI_LSP_ROLE_PRIMARY;
    TlvReader parts = tlv.SubTlvs(kLspHead);
    while (auto part = parts.Next()) {
        if (part->type == TLV_TNQI_P2P_IPV4_LSPKEY) ReadKey(*part, key);
        if (part->type == TLV_TNQI_IPV4_FWDLSPKEY) {
            const auto fwd = part->As<tnqi::FwdLspKey>();
            ftId = fwd.ftId;
            role = static_cast<SlotRole>(fwd.primaryFlag);
        }
        if (part->type == TLV_TNQI_FTUNNEL_KEY) view.tunnelFtId = part->As<tnqi::FtunnelKey>().ftId;
        if (part->type == TLV_TNQI_NULL) {
            view.found = false;
            OnNull(tlv.type, *part);
        }
        if (part->type != TLV_TNQI_DOWNSTREAM) continue;
        const auto downstream = part->As<tnqi::SubscriptionDownstream>();
        view.downstreams.push_back({{downstream.outLabel, downstream.outIfIndex, downstream.nextHop},
                                    downstream.mtu,
                                    downstream.frrFlag,
                                    downstream.ringFlag,
                                    downstream.outIfIsTunnel,
                                    downstream.mpLabel});
    }
    // A null TLV voids the whole answer, so the head's numbers and any downstreams read so far go
    // too. The empty view is still stored, which sets "not found" apart from "not answered".
    if (!view.found) view = {};
    if (ftId && role != IF_TNQI_LSP_ROLE_PRIMARY) {
        if (const auto subscribed = byFtIdInRole.find({*ftId, role}); subscribed != byFtIdInRole.end())
            subscribed->second = std::move(view);
        // Returns even without a match, since an answer that names a tunnel's FtId must not go on
        // to the lookup by LSP key.
        return;
    }
    if (ftId) {
        if (const auto subscribed = byFtId.find(*ftId); subscribed != byFtId.end())
            subscribed->second = std::move(view);
        return;
    }
    const auto subscribed = lsps.find(key);
    if (subscribed != lsps.end()) subscribed->second = std::move(view);
}

void OamClient::OnTunnel(const Tlv& tlv) {
    OamTunnelView view{.found = true};
    uint32_t ftId = 0;
    // Unlike an LSP's, a tunnel's TLV is read with no fixed fields ahead of its sub-TLVs.
    TlvReader parts = tlv.SubTlvs();
    while (auto part = parts.Next()) {
        if (part->type == TLV_TNQI_FTUNNEL_KEY) ftId = part->As<tnqi::FtunnelKey>().ftId;
        if (part->type == TLV_TNQI_STUNNEL_KEY) view.stId = part->As<tnqi::StaticTunnelKey>().stId;
        if (part->type == TLV_TNQI_NULL) {
            view.found = false;
            OnNull(tlv.type, *part);
        }
    }
    if (!view.found) view = {};
    const auto subscribed = tunnels.find(ftId);
    if (subscribed != tunnels.end()) subscribed->second = view;
}

}  // namespace sim
