// An OAM agent, SLA above all: it subscribes to LSPs and tunnels, asks for an LSP once, and cancels,
// and keeps what it was last told of each. It subscribes again to all it holds with every new master,
// and with every smoothing, since an update that it missed is told only then.
#pragma once

#include <set>

#include "sim/peers/client.h"

namespace sim {

// A downstream of an LSP, in the order the answer gave it: an out-segment's, or the FRR downstream of its bypass
// right after it.
struct OamDownstream {
    TNQ_OUT_SEG_KEY_S outSeg{};
    uint32_t mtu = 0;
    uint8_t frrFlag = 0;
    uint8_t ringFlag = 0;
    uint8_t outIfIsTunnel = 0;
    uint32_t mpLabel = 0;
};

// What an answer or update said of an LSP.
struct OamLspView {
    bool found = false;
    uint32_t xcIndex = 0;
    uint32_t inLabel = 0;
    uint32_t tunnelFtId = 0;  // of the LSP's tunnel, where the answer names one
    std::vector<OamDownstream> downstreams;
};

struct OamTunnelView {
    bool found = false;
    uint32_t stId = 0;
};

class OamClient : public Client {
public:
    struct ByKey {
        bool operator()(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) const { return TNQ_CompareLspKey(a, b) < 0; }
    };

    OamClient(Bus& bus, Id pid, std::string name, bool shared = false) : Client(bus, pid, std::move(name), shared) {}

    // A P2P LSP by its key.
    void Subscribe(const TNQ_LSP_KEY_S& key);
    void Unsubscribe(const TNQ_LSP_KEY_S& key);
    void Query(const TNQ_LSP_KEY_S& key);
    // The LSP in a tunnel's primary slot, named by the tunnel's FtId, as a static LSP that TEM named in a slot is.
    void SubscribeByFtId(uint32_t ftId);
    void UnsubscribeByFtId(uint32_t ftId);
    // A tunnel's LSP by the tunnel's FtId in another role: another slot, or the working or standby LSP, which the
    // component looks up.
    void SubscribeByFtId(uint32_t ftId, SlotRole role);
    // The branches of a P2MP LSP by its key, told whole at first and then branch by branch.
    void SubscribeBranches(const TNQ_LSP_KEY_S& key);
    void UnsubscribeBranches(const TNQ_LSP_KEY_S& key);
    // A tunnel by its FtId.
    void SubscribeTunnel(uint32_t ftId);
    void UnsubscribeTunnel(uint32_t ftId);

    // Forgets what it was told, as a restart does, and keeps its list.
    void ForgetAnswers();

    // The subscriptions, with what the component last said of each; none until it has answered.
    std::map<TNQ_LSP_KEY_S, std::optional<OamLspView>, ByKey> lsps;
    std::map<uint32_t, std::optional<OamLspView>> byFtId;  // the LSPs subscribed by their tunnel's FtId
    std::map<std::pair<uint32_t, SlotRole>, std::optional<OamLspView>> byFtIdInRole;  // and another role than 0
    std::map<uint32_t, std::optional<OamTunnelView>> tunnels;
    // The branches of the P2MP LSPs subscribed to, by {out-interface, out-label, next hop}.
    using Branches = std::map<std::tuple<uint32_t, uint32_t, uint32_t>, OamDownstream>;
    std::map<TNQ_LSP_KEY_S, Branches, ByKey> branches;
    size_t queryAnswers = 0;
    size_t updates = 0;
    // The lengths of the null TLVs of the not-found answers and updates, by their level-1 TLV.
    std::map<uint16_t, std::set<size_t>> nullLengths;

protected:
    void Resend(Batch& batch) override;
    void Retry() override;
    bool Understand(const TNQI_MSG_HEADER_S& header, const Tlv& tlv) override;

private:
    void SendLsp(TNQI_MSG_TYPE_E type, uint16_t tlvType, const TNQ_LSP_KEY_S& key);
    void SendTunnel(TNQI_MSG_TYPE_E type, uint16_t tlvType, uint32_t ftId);
    void SendByFtId(TNQI_MSG_TYPE_E type, uint16_t tlvType, uint32_t ftId, SlotRole role = IF_TNQI_LSP_ROLE_PRIMARY);
    void SendBranches(TNQI_MSG_TYPE_E type, uint16_t tlvType, const TNQ_LSP_KEY_S& key);
    void OnLsp(const Tlv& tlv, bool isAnswer);
    // Whether the answer or update was of a P2MP LSP's branches.
    bool OnBranches(const Tlv& tlv);
    void OnNull(uint16_t level1, const Tlv& null) { nullLengths[level1].insert(null.value.size()); }
    void OnTunnel(const Tlv& tlv);
};

}  // namespace sim
