// The resource manager, RESM. It grants whatever fits a link, and links are unlimited unless told otherwise.
//
// It asks to be smoothed whenever the component registers, and reports a gap in the releases or in a pass, after
// which the component smooths again. A pass sweeps out what it did not mention. So whatever the bus does to its
// messages, its table ends up as the component's.
#pragma once

#include "sim/peers/rsvp/rsvp.h"
#include "sim/peers/server.h"
#include "tnq/wire/tebwi.h"

namespace sim {

class ResourceManager : public Server {
public:
    // An LSP or a ring on one out-segment, in the form of the wire.
    struct Holder {
        Holder() = default;
        Holder(const Lsp& lsp);

        be16 keyType;
        std::array<uint8_t, sizeof(tebwi::P2pLspKey)> key;  // padded with zeros
        tebwi::OutSegment outSegment;

        bool operator<(const Holder& other) const { return std::memcmp(this, &other, sizeof(Holder)) < 0; }
    };
    // Of a static LSP: its out-segment names only the interface.
    static bool IsStatic(const Holder& holder) {
        const uint16_t type = holder.keyType;
        return type == TLV_TEBWI_STATIC_CRLSP_KEY || type == TLV_TEBWI_BI_SLSP_KEY || type == TLV_TEBWI_RING_KEY;
    }

    struct Reservation {
        uint8_t style;
        uint8_t setupPriority;
        uint8_t holdingPriority;
        uint8_t classTypes;  // a bitmap
        uint32_t pass;       // the last that had begun when it was told
        uint64_t bandwidth;  // of all its class types
    };

    // Of TLVs, not of messages, and with those that were repeated or refused.
    struct Counts {
        uint64_t registrations = 0;
        uint64_t checks = 0;
        uint64_t reservations = 0;
        uint64_t releases = 0;
        uint64_t releasesOfNothing = 0;
        uint64_t smoothed = 0;
        uint64_t swept = 0;
        uint64_t keepalives = 0;
        uint64_t gaps = 0;
        uint64_t passes = 0;  // that ran to their end
    };

    static constexpr uint8_t kNoBandwidth = 1;

    explicit ResourceManager(Bus& bus) : Server(bus, kResourceManagerPid, "resm", Interface::Tebwi) {}

    // These only send.
    void AskToBeSmoothed() { Request(MSG_TEBWI_BATCH_UPDATE_REQUEST); }
    void AskToVerify() { Request(MSG_TEBWI_VERIFICATION_REQUEST); }
    // Takes the bandwidth away and says so, once.
    void Preempt(const Lsp& lsp) { Preempt({&lsp, 1}); }
    void Preempt(std::span<const Lsp> lsps);
    // Loses its table and asks to be smoothed, without the HA framework having noticed.
    void Restart();
    // Loses its table and all it was asking, and waits for the component to register.
    void Crash();
    // Loses one reservation without a word, as a manager at fault would.
    void Forget(const Holder& holder) { Drop(holder); }

    void SetCapacity(uint32_t ifIndex, uint64_t bandwidth) { links_[ifIndex].capacity = bandwidth; }
    // The next `count` of them are answered with this result, whatever the links have left.
    void RefuseChecks(uint8_t result = kNoBandwidth, size_t count = 1) { checkRefusals_ = {result, count}; }
    void RefuseReservations(uint8_t result = kNoBandwidth, size_t count = 1) { reserveRefusals_ = {result, count}; }
    // Answers what it is asked by what the links have left again.
    void StopRefusing() { checkRefusals_ = reserveRefusals_ = {}; }

    const std::map<Holder, Reservation>& Reservations() const { return table_; }
    bool Holds(const Lsp& lsp) const { return table_.contains(lsp); }
    // 0 if it holds none.
    uint64_t BandwidthOf(const Lsp& lsp) const { return Holds(lsp) ? table_.at(lsp).bandwidth : 0; }
    uint64_t ReservedOn(uint32_t ifIndex) const { return links_.contains(ifIndex) ? links_.at(ifIndex).reserved : 0; }

    // With nothing asked that is not answered and no pass under way.
    bool IsInStep() const { return !IsAsking() && !batch_; }

    bool smoothsOnRegistration = true;
    Counts counts;

private:
    struct Link {
        uint64_t capacity = UINT64_MAX;
        uint64_t reserved = 0;
    };

    struct Refusals {
        uint8_t result = 0;
        size_t count = 0;
    };

    struct Claim {
        Holder holder;
        Reservation reservation;
    };

    void Receive(const Envelope& message) override;
    void OnRegistration(const TEBWI_MSG_HEADER_S& header);
    void OnRequests(const Envelope& message, const TEBWI_MSG_HEADER_S& header);
    void OnReleases(const Envelope& message, const TEBWI_MSG_HEADER_S& header);
    void OnBatchBegin(const TEBWI_MSG_HEADER_S& header);
    void OnBatchData(const Envelope& message, const TEBWI_MSG_HEADER_S& header);
    void OnBatchEnd(const Envelope& message, const TEBWI_MSG_HEADER_S& header);
    void OnAnswer(const Envelope& message, const TEBWI_MSG_HEADER_S& header);

    template <class Visit>
    void ForEachTlv(const Envelope& message, uint16_t type, Visit visit);
    std::optional<Claim> ReadClaim(const tebwi::Reservation& head, TlvReader subTlvs) const;
    uint8_t Decide(const Claim& claim, Refusals& refusals);
    void Hold(const Claim& claim);
    bool Drop(const Holder& holder);
    void ForgetAll();

    void Request(TEBWI_MSG_TYPE_E type, const std::function<void(TlvWriter&)>& tlvs = {});
    void Answer(const TEBWI_MSG_HEADER_S& request, const std::function<void(TlvWriter&)>& tlvs = {});
    void ReportGap(TEBWI_MSG_TYPE_E type, uint32_t number);

    std::map<Holder, Reservation> table_;
    std::map<uint32_t, Link> links_;
    Refusals checkRefusals_;
    Refusals reserveRefusals_;

    NumberedStream releases_;
    std::optional<NumberedStream> batch_;  // while a pass is under way
    uint32_t pass_ = 0;
    uint32_t lastPreemption_ = 0;
};

}  // namespace sim
