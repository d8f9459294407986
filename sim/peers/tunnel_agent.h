// The tunnel agent, TNLM. It collects its producers, asks for all their tunnels, and then follows the updates.
// Where their numbers show a gap it says so and asks for everything again, and a pass sweeps out what it did not
// mention. So whatever the bus does to its messages, its table ends up as the component's.
//
// Start() it once the component knows that it is available.
#pragma once

#include "sim/peers/server.h"
#include "sim/peers/tem/tem.h"
#include "tnq/wire/tnlmi.h"

namespace sim {

class TunnelAgent : public Server {
public:
    // A tunnel as it was last told.
    struct Entry {
        TNLMI_CLASS_E classId;
        tnlmi::Family family;
        tnlmi::TunnelType type;
        tnlmi::Role role;
        bool up;
        uint32_t stId;
        uint32_t mtu;
        uint32_t metric;
        uint32_t ifIndex;
        Ipv4Addr egress;     // the P2MP id of a P2MP tunnel; 0 for IPv6
        uint64_t bandwidth;  // of all class types, in the agent's unit
        uint32_t leaves;
        uint64_t stamp;
    };

    // Of TLVs, not of messages.
    struct Counts {
        uint64_t producers = 0;
        uint64_t updates = 0;
        uint64_t deletes = 0;
        uint64_t deletesOfNothing = 0;
        uint64_t smoothed = 0;
        uint64_t swept = 0;
        uint64_t keepalives = 0;
        uint64_t gaps = 0;
        uint64_t passes = 0;  // that ran to their end
        uint64_t refusedPasses = 0;
    };

    struct Scope {
        TNLMI_CLASS_E classId = TNLMI_CLASS_P2P;
        tnlmi::Family family = tnlmi::kIpv4;

        bool operator==(const Scope&) const = default;
    };

    explicit TunnelAgent(Bus& bus) : Server(bus, kTunnelAgentPid, "tnlm", Interface::Tnlmi) {}

    // These only send.
    // Also for a component that has switched over: the table stays until it is swept.
    void Start();
    // Loses its table and starts again, without the HA framework having noticed.
    void Restart();
    // Neither hears nor speaks until it is started, and expects a new channel's numbers. A crash also loses the
    // table.
    void LoseContact();
    void Crash();
    // Each takes the scopes one after the other, beginning anew if it was at it already.
    void AskToBeSmoothed() { AskForAll(MSG_TNLMI_SMOOTH_REQUEST); }
    void AskToVerify() { AskForAll(MSG_TNLMI_VERIFICATION_REQUEST); }
    // The next begin of a pass is answered with a failure, and the agent does not ask again.
    void RefuseNextPass(bool refuses = true) { refusesPass_ = refuses; }

    // By FtId.
    const std::map<uint32_t, Entry>& Tunnels() const { return table_; }
    bool Knows(const Tunnel& tunnel) const { return table_.contains(tunnel.ftId); }
    bool SeesUp(const Tunnel& tunnel) const { return Knows(tunnel) && table_.at(tunnel.ftId).up; }

    // With nothing asked that is not answered and no pass under way.
    bool IsInStep() const { return !IsAsking() && !collecting_ && due_.empty(); }

    std::vector<Scope> scopes{Scope{}};  // what it asks for
    Counts counts;

private:
    struct Streams {
        NumberedStream updates;
        NumberedStream batches;
    };

    void Receive(const Envelope& message) override;
    void OnProducers(const Envelope& message, const TNLMI_MSG_HEADER_S& header);
    void OnTunnels(const Envelope& message, const TNLMI_MSG_HEADER_S& header);
    void OnBatchBegin(const Envelope& message, const TNLMI_MSG_HEADER_S& header);
    void OnBatchEnd(const Envelope& message, const TNLMI_MSG_HEADER_S& header);
    bool Apply(const Tlv& tlv, const Scope& scope, uint64_t& told);

    void GiveUpAsking();
    void AskForAll(TNLMI_MSG_TYPE_E type);
    void AskForNext();
    void ReportGap(const Scope& scope, TNLMI_MSG_TYPE_E type, uint32_t number);
    void Request(TNLMI_MSG_TYPE_E type, const Scope& scope, const std::function<void(TlvWriter&)>& tlvs = {});
    void Answer(const TNLMI_MSG_HEADER_S& request, const Scope& scope, uint16_t result = tnlmi::kSuccess);
    Streams& StreamsOf(const Scope& scope) { return streams_[scope.classId == TNLMI_CLASS_P2MP]; }

    std::map<uint32_t, Entry> table_;
    uint64_t stamp_ = 0;
    std::array<Streams, 2> streams_;
    bool down_ = false;  // from a loss of contact until it is started
    bool collecting_ = false;
    bool refusesPass_ = false;

    TNLMI_MSG_TYPE_E asking_ = MSG_TNLMI_SMOOTH_REQUEST;
    std::deque<Scope> due_;          // the first has been asked for
    std::optional<uint64_t> begun_;  // the stamp at which its pass began
    uint32_t lastRequest_ = 0;
    uint32_t passRequest_ = 0;  // that of the first of due_
    uint32_t openNotice_ = 0;
};

}  // namespace sim
