// The route manager's side of RMI.
#include "sim/peers/route_manager.h"

namespace sim {
namespace {

constexpr uint16_t kRefused = 5;

std::optional<Tlv> FindTlv(TlvReader tlvs, uint16_t type) {
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == type) return tlv;
    }
    return std::nullopt;
}

}  // namespace

RouteManager::Address RouteManager::V4(uint32_t address) {
    Address bytes{};
    Store<be32>(bytes, 0, address);
    return bytes;
}

Payload RouteManager::Message(RMI_MSG_TYPE_E type, uint32_t number, uint16_t result,
                              const std::function<void(TlvWriter&)>& tlvs) const {
    return Compose([&](TlvWriter& out) {
        auto& place = out.Add<RMI_MSG_HEADER_S>();
        if (tlvs) tlvs(out);
        RMI_MSG_HEADER_S header{};
        header.usMsgLen = static_cast<uint16_t>(out.Length());
        header.ucMsgType = type;
        header.uiMsgSn = number;
        header.usVersion = RMI_VERSION;
        header.usResult = result;
        header.uiInstance = RMI_ONE_INSTANCE;
        place = header;
    });
}

void RouteManager::AddRoute(const Address& destination, TlvWriter& out) const {
    const auto known = routes_.find(destination);
    const bool direct = known != routes_.end() && known->second.outIfIndex != 0;
    if (family_ == RMI_AF_IPV4) {
        RMI_SUBSCRIBE_ROUTE_S route{};
        route.ProtocolID = direct ? RMI_PROTOCOL_DIRECT : 0;
        route.ucMaskLen = 32;
        route.DestAddr = Load<be32>(destination);
        out.AddTlv(TLV_RMI_SUBSCRIBE_ROUTE, route);
    } else {
        RMI_SUBSCRIBE_ROUTE6_S route{};
        route.ucMaskLen = 128;
        route.DestAddr = destination;
        out.AddTlv(TLV_RMI_SUBSCRIBE_ROUTE, route);
    }
}

// The route TLV, then what is known of the route, in the fixed places where the manager puts them.
void RouteManager::AddResult(const Address& destination, TlvWriter& out) const {
    auto result = out.Open(TLV_RMI_SUBSCRIBE_RESULT);
    AddRoute(destination, out);
    const auto known = routes_.find(destination);
    if (known == routes_.end()) return;
    const Route& route = known->second;
    if (family_ == RMI_AF_IPV4) {
        {
            auto active = out.Open(TLV_RMI_COMP_ACTIVE_ROUTE);
            out.AddZeros(RMI_ACTIVE_ROUTE_COST_OFFSET);
            out.Add<be32>(route.cost);
        }
        if (route.outIfIndex != 0) {
            auto iid = out.Open(TLV_RMI_IID);
            out.AddZeros(RMI_IID_NESTED_OFFSET);
            RMI_NEXT_HOP_S hop{};
            hop.OutIfIndex = route.outIfIndex;
            hop.NextHop = Load<be32>(destination);
            out.AddTlv(TLV_RMI_NEXT_HOP, hop);
        }
        return;
    }
    {
        auto iid = out.Open(TLV_RMI_IID);
        out.Add<be32>(route.iid);
        out.AddZeros(RMI_IID_NESTED_OFFSET - sizeof(be32));
        RMI_NEXT_HOP6_S hop{};
        hop.OutIfIndex = route.outIfIndex;
        out.AddTlv(TLV_RMI_NEXT_HOP, hop);
    }
    out.AddTlv<be32>(TLV_RMI_IIDG, route.iidg);
}

void RouteManager::SetRoute(const Address& destination, Route route) {
    routes_[destination] = route;
    if (subscribed_.contains(destination)) Update(destination);
}

void RouteManager::Update(const Address& destination) {
    if (!granted_) return;
    ++updates;
    // A newer update of the destination supersedes the one that is still unanswered.
    const uint32_t number = nextUpdate_++;
    if (const auto older = latestUpdate_.find(destination); older != latestUpdate_.end()) {
        openUpdates_.erase(older->second);
    }
    latestUpdate_[destination] = number;
    openUpdates_.insert(number);
    Repeat(number, Message(MSG_RMI_UPDATE, number, 0, [&](TlvWriter& out) { AddResult(destination, out); }));
}

// An update is sent again until it is answered.
void RouteManager::Repeat(uint32_t number, Payload message) {
    if (!openUpdates_.contains(number)) return;
    Send(message);
    After(5s, [this, number, message] { Repeat(number, message); });
}

void RouteManager::Restart() {
    granted_ = false;
    if (family_ == RMI_AF_IPV4) subscribed_.clear();
    openUpdates_.clear();
    latestUpdate_.clear();
    CancelTimers();
}

void RouteManager::Receive(const Envelope& message) {
    const auto header = Load<RMI_MSG_HEADER_S>(message.data);
    if (message.data.size() < sizeof(header) || header.usMsgLen != message.data.size()) {
        ++malformed;
        return;
    }
    const TlvReader tlvs(message.data, sizeof(header));
    const uint32_t number = header.uiMsgSn;
    if (header.ucMsgType == MSG_RMI_APPLY_SERVICE) {
        ++applications;
        const bool refuse = refusals > 0;
        if (refuse) {
            --refusals;
        } else {
            // Service begins afresh: what the component had subscribed at RM4 before is ended, as it expects.
            Restart();
            granted_ = true;
            ++grants;
        }
        Send(Message(MSG_RMI_APPLY_SERVICE, number, refuse ? kRefused : 0, {}));
        // The component subscribes each SID at RM6 only once, so RM6 tells it each route again instead.
        if (refuse) return;
        for (const Address& destination : subscribed_) Update(destination);
        return;
    }
    if (!granted_) {
        ++unanswered;
        return;
    }
    const auto route = FindTlv(tlvs, TLV_RMI_SUBSCRIBE_ROUTE);
    if (!route) {
        ++malformed;
        return;
    }
    const Address destination = family_ == RMI_AF_IPV4 ? V4(route->As<RMI_SUBSCRIBE_ROUTE_S>().DestAddr)
                                                       : route->As<RMI_SUBSCRIBE_ROUTE6_S>().DestAddr;
    switch (header.ucMsgType) {
        case MSG_RMI_SUBSCRIBE:
            ++subscribes;
            subscribed_.insert(destination);
            Send(Message(MSG_RMI_SUBSCRIBE, number, 0, [&](TlvWriter& out) { AddResult(destination, out); }));
            return;
        case MSG_RMI_UNSUBSCRIBE:
            ++unsubscribes;
            subscribed_.erase(destination);
            // The manager tells no more of a route that nobody follows: an update left unanswered is not sent
            // again. The component takes an update as it comes, so a repeat would bring a stale cost to a later
            // subscription of the destination, after its answer had told the cost of now.
            if (const auto open = latestUpdate_.find(destination); open != latestUpdate_.end()) {
                openUpdates_.erase(open->second);
                latestUpdate_.erase(open);
            }
            Send(Message(MSG_RMI_UNSUBSCRIBE, number, 0, [&](TlvWriter& out) { AddRoute(destination, out); }));
            return;
        case MSG_RMI_UPDATE:
            if ((header.ucFlags & TNQ_MSG_FLAG_ANSWER) == 0) {
                ++malformed;
                return;
            }
            // An answer to a superseded update, or a second one, completes nothing.
            if (openUpdates_.erase(number) != 0) ++updateAnswers;
            return;
        default: ++malformed; return;
    }
}

}  // namespace sim
