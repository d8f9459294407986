// The fields of the BFD agent's sessions beside their keys: the timers and the kind of session that TEM asked
// for, the tunnel's StId and ends, and of an LSP's session the LSP it runs over, by its key, its cross-connect at
// the engines and its first out-segment, as RSVP signalled it. Of GTPOAM's tunnel sessions, the kind that the
// tunnel's OAM service type asks for and the tunnel's FtId.
//
// Which sessions the agent must hold is judged elsewhere; here only those it holds of a tunnel that TEM lists are
// looked at. A slot that leads by a static LSP, or whose LSP RSVP does not have up, is not judged: the session
// then follows the component's own view of the slot.
#include <map>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "sim/router/address_text.h"

namespace sim {
namespace {

// What the kind of a session is made of, of TEM's BFD info.
uint8_t SessionTypeOf(const BfdTimers& timers) {
    return (timers.oneArm == 1 ? uint8_t{bfdi::BFDI_SESSION_ONE_ARM} : uint8_t{0}) |
           (timers.sem == 1 ? uint8_t{bfdi::BFDI_SESSION_SEAMLESS} : uint8_t{0});
}

struct Detect {
    uint32_t minTx, minRx, detectMult, detectMode;
    uint8_t sessionType;

    auto operator<=>(const Detect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Detect& detect) {
    return out << "timers " << detect.minTx << '/' << detect.minRx << " x" << detect.detectMult << " mode "
               << detect.detectMode << " type 0x" << std::hex << unsigned{detect.sessionType} << std::dec;
}

Detect DetectOf(const BfdTimers& timers) {
    return {timers.minTx, timers.minRx, timers.detectMult, timers.detectMode, SessionTypeOf(timers)};
}

Detect HeldDetect(const bfdi::DetectParameters& detect) {
    return {detect.MinTxInterval, detect.MinRxInterval, detect.DetectMult, detect.DetectMode, detect.sessionType};
}

// The reverse binding SID that TEM gave an SR-TE tunnel.
uint32_t ReverseBindingSidOf(const Tunnel& tunnel) {
    TlvReader tlvs(tunnel.moreTlvs);
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == TLV_TNQI_TNL_BINDINGSID_INFO) return tlv->As<tnqi::BindingSidInfo>().reverseBindingSid;
    }
    return 0;
}

// The ingress LSP that RSVP has up under a slot's key, if exactly one.
const Lsp* IngressLspOf(Router& router, const TNQ_TUNNEL_KEY_S& tunnel, uint16_t lspId) {
    const Lsp* found = nullptr;
    for (const RsvpClient* rsvp : router.RsvpInstances()) {
        for (const auto& [id, lsp] : rsvp->Lsps()) {
            const bool same = lsp.key.type == LspKeyType::P2p && lsp.key.tunnelId == tunnel.tunnelId &&
                              lsp.key.lspId == lspId && lsp.key.ipv4.egress == tunnel.ipv4.egress &&
                              lsp.key.ipv4.extTunnelId == tunnel.ipv4.extTunnelId;
            if (!same) continue;
            if (found || lsp.code != AnswerCode::Success || lsp.role != NodeRole::Ingress) return nullptr;
            found = &lsp;
        }
    }
    return found;
}

class SessionJudge {
public:
    SessionJudge(Router& router, std::vector<std::string>& findings) : router_(router), findings_(findings) {}

    void Run() {
        JudgeTpOamSessions();
        const BfdAgent& bfd = router_.bfdAgent;
        if (!router_.IsStarted(bfd)) return;
        std::map<uint32_t, int> claims;
        for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
            if (tunnel.code == AnswerCode::Success) ++claims[tunnel.stId];
        }
        for (const auto& [stId, count] : claims) {
            if (count > 1) sharedStIds_.insert(stId);
        }
        for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
            if (tunnel.code != AnswerCode::Success || key.type == TunnelKeyType::Gmpls) continue;
            if (tunnel.tunnelBfd) JudgeTunnelSession(key, tunnel);
            if (tunnel.lspBfd && !key.IsIpv6() && tunnel.up && tunnel.staticLspNameId == 0) {
                for (const SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) JudgeLspSession(key, tunnel, slot);
            }
        }
    }

private:
    void Wrong(const std::string& what, const std::string& field) {
        if (listed_++ < kMostListed) findings_.push_back(router_.bfdAgent.name + ": the " + what + " has " + field);
    }

    // Of two of TEM's tunnels that claim one StId, the component gives it to the one that claimed it last and leaves
    // the other without; TEM's copies do not tell which.
    void ExpectStId(const std::string& what, uint32_t held, const Tunnel& tunnel) {
        if (!sharedStIds_.contains(tunnel.stId)) ExpectField(what, "StId", held, tunnel.stId);
    }

    template <class Held, class Wanted>
    void ExpectField(const std::string& what, const char* name, const Held& held, const Wanted& wanted) {
        if (held == wanted) return;
        std::ostringstream field;
        field << name << ' ' << held << ", not " << wanted;
        Wrong(what, field.str());
    }

    // A tunnel that has an OAM service type has its session as TLV 6, one without as TLV 4. GTPOAM keys a session
    // by the tunnel's StId, so one that two of TEM's tunnels share is not judged.
    void JudgeTpOamSessions() {
        const TpOamAgent& tpOam = router_.tpOamAgent;
        if (!router_.IsStarted(tpOam)) return;
        std::map<uint32_t, const Tunnel*> byStId;
        for (const auto& [key, tunnel] : router_.tem.Tunnels()) {
            if (tunnel.code != AnswerCode::Success || tunnel.stId == 0) continue;
            const auto [place, added] = byStId.emplace(tunnel.stId, &tunnel);
            if (!added) place->second = nullptr;
        }
        size_t listed = 0;
        for (const auto& [stId, tunnel] : byStId) {
            if (!tunnel || !tunnel->oam) continue;
            const TpOamAgent::SessionKey key = TpOamAgent::TunnelSession(stId);
            const auto held = tpOam.sessions.find(key);
            const auto kind = tpOam.kinds.find(key);
            if (held == tpOam.sessions.end() || kind == tpOam.kinds.end()) continue;
            const uint16_t wanted =
                tunnel->oam->serviceType != 0 ? gtpoami::TLV_GTPOAMI_TYPE_OAM_TUNNEL : gtpoami::TLV_GTPOAMI_TYPE_TUNNEL;
            std::ostringstream wrong;
            if (kind->second != wanted) wrong << " as TLV " << kind->second << ", not " << wanted;
            if (held->second.size() >= sizeof(gtpoami::TunnelBody)) {
                const uint32_t ftId = Load<gtpoami::TunnelBody>(held->second).FTID;
                if (ftId != tunnel->ftId) wrong << " with FtId " << ftId << ", not " << tunnel->ftId;
            }
            if (wrong.str().empty() || listed++ >= kMostListed) continue;
            findings_.push_back(tpOam.name + " holds the session of the tunnel with StId " + std::to_string(stId) +
                                wrong.str());
        }
    }

    void JudgeTunnelSession(const TNQ_TUNNEL_KEY_S& key, const Tunnel& tunnel) {
        const auto held = router_.bfdAgent.sessions.find(BfdAgent::TunnelSession(tunnel.ftId));
        if (held == router_.bfdAgent.sessions.end() || held->second.size() < sizeof(bfdi::AddTunnel)) return;
        const auto add = Load<bfdi::AddTunnel>(held->second);
        const std::string what = "session of the tunnel with FtId " + std::to_string(tunnel.ftId);
        ExpectField(what, "detection", HeldDetect(add.detect), DetectOf(*tunnel.tunnelBfd));
        ExpectStId(what, add.key.StId.value(), tunnel);
        if (key.IsIpv6()) return;
        ExpectField(what, "destination", Ipv4Text(add.key.DstAddr), Ipv4Text(key.ipv4.egress));
        ExpectField(what, "source", Ipv4Text(add.key.SrcAddr), Ipv4Text(key.ipv4.extTunnelId));
        // The reverse path of a one-arm session of an SR-TE tunnel is its reverse binding SID.
        const bool reverse = tunnel.tunnelBfd->oneArm == 1 && (tunnel.type & TNQ_TNNL_TYPE_SRTE) != 0;
        ExpectField(what, "reverse binding SID", add.key.revBsid.value(), reverse ? ReverseBindingSidOf(tunnel) : 0);
    }

    void JudgeLspSession(const TNQ_TUNNEL_KEY_S& key, const Tunnel& tunnel, SlotIndex slot) {
        const uint16_t lspId = tunnel.lspIds[slot];
        if (lspId == 0 || tunnel.namedNoLsp[slot]) return;
        const auto primaryFlag = static_cast<uint8_t>(slot);
        const auto held = router_.bfdAgent.sessions.find(BfdAgent::TeLspSession(tunnel.ftId, primaryFlag));
        if (held == router_.bfdAgent.sessions.end() || held->second.size() < sizeof(bfdi::AddTeLsp)) return;
        const Lsp* lsp = IngressLspOf(router_, key, lspId);
        if (!lsp) return;
        const auto add = Load<bfdi::AddTeLsp>(held->second);
        const std::string what =
            "session of LSP " + std::to_string(lspId) + " of the tunnel with FtId " + std::to_string(tunnel.ftId);
        ExpectField(what, "detection", HeldDetect(add.detect), DetectOf(*tunnel.lspBfd));
        ExpectStId(what, add.key.StId.value(), tunnel);
        ExpectField(what, "LSP id", add.lspId.value(), uint32_t{lspId});
        ExpectField(what, "tunnel id", add.tunnelId.value(), uint32_t{key.tunnelId});
        ExpectField(what, "egress", Ipv4Text(add.egressLsrId), Ipv4Text(key.ipv4.egress));
        ExpectField(what, "lsp kind", unsigned{add.lspKind}, unsigned{bfdi::kLspKindTe});
        ExpectField(what, "out-interface", add.OutIfIndex.value(), lsp->outIfIndex);
        ExpectField(what, "next hop", Ipv4Text(add.nextHop), Ipv4Text(lsp->nextHop));
        ExpectField(what, "XC index in its key", add.key.SendXCID.value(), add.xcIndex.value());
        // The session's cross-connect is the one by which the engines send the LSP.
        for (const ForwardingEngine* engine : {&router_.engine, &router_.secondEngine}) {
            if (!engine->IsInService()) continue;
            const auto nhlfes = engine->tables.NhlfesOfXc(add.xcIndex);
            const bool leads = std::ranges::any_of(nhlfes, [&](const fesi::Nhlfe& nhlfe) {
                return nhlfe.mainNhlfeId == 0 && nhlfe.outIfIndex == lsp->outIfIndex &&
                       nhlfe.uiNextHop == lsp->nextHop && nhlfe.outLabel == lsp->outLabel;
            });
            if (!leads) {
                Wrong(what, "XC index " + std::to_string(add.xcIndex) + ", which is not the LSP's at " + engine->name);
            }
        }
    }

    Router& router_;
    std::vector<std::string>& findings_;
    size_t listed_ = 0;
    std::set<uint32_t> sharedStIds_;
};

}  // namespace

void ExamineSessionFields(Router& router, std::vector<std::string>& findings) { SessionJudge(router, findings).Run(); }

}  // namespace sim
