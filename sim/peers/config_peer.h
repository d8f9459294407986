// The configuration framework: it keeps the stored configuration of both boards, sends updates, actions
// and queries, and decodes what comes back. Each call that sends lets the router settle.
#pragma once

#include <map>
#include <set>
#include <stdexcept>

#include "host/config.h"
#include "sim/peers/peer.h"
#include "tnq/wire/config.h"

namespace sim {

class Router;
class ControlBoard;

template <WireLayout T>
Payload PayloadOf(const T& value) {
    return {BytesOf(value).begin(), BytesOf(value).end()};
}

// Of a query: `{1, be32{66}}`.
struct Condition {
    template <WireLayout T>
    Condition(uint8_t fieldId, const T& value) : fieldId(fieldId), value(PayloadOf(value)) {}

    uint8_t fieldId;
    Payload value;
};

struct Atom {
    uint32_t classId;
    QOB_OP_E opCode = QOB_OP_ADD;
    std::optional<Payload> record = Payload{};
    std::vector<Condition> conditions;
    uint32_t queryNum = 0;

    template <WireLayout T>
    static Atom Of(const T& record, QOB_OP_E opCode = QOB_OP_ADD) {
        return {T::kClassId, opCode, PayloadOf(record)};
    }

    // What a query asks for unless it says otherwise: as many records as a page may hold.
    static constexpr uint32_t kPageRecords = 100;
    static Atom Query(uint32_t classId, std::vector<Condition> conditions = {}, uint32_t queryNum = kPageRecords) {
        return {classId, QOB_OP_QUERY, std::nullopt, std::move(conditions), queryNum};
    }
};

// The atoms' sequence numbers count from 1.
struct ConfigRequest {
    QOB_MSG_TYPE_E type;
    std::vector<Atom> atoms;
    Payload cursor;
    uint8_t transType = QOB_TRANS_NORMAL;
};

struct ConfigAnswer {
    struct Outcome {
        uint16_t sequence;
        int32_t result;

        bool operator==(const Outcome&) const = default;
    };

    // None if the bytes are not a well-formed response.
    static std::optional<ConfigAnswer> Decode(Bytes message);

    uint32_t transNumber = 0;
    std::vector<Outcome> outcomes;
    size_t lists = 0;
    std::vector<Payload> records;  // of all lists
    bool more = false;
    Payload cursor;
};

class ConfigPeer : public Peer {
public:
    explicit ConfigPeer(Router& router);

    // The bidirectional static LSPs that the operator has ever put into loopback, and those that it has ever
    // given a loopback command, either way, by name id.
    std::set<uint32_t> loopedBack;
    std::set<uint32_t> loopbackCommanded;
    // When the loopback of each LSP that the operator has put into loopback ends at the latest, by virtual time in
    // ms: its last command to loop back, plus the auto-clear time that the TE site last named.
    std::map<uint32_t, uint64_t> loopbackEndsBy;
    // The auto-clear time, in minutes, that the TE site last named. Its delete names it too: a board keeps it
    // until it restarts, and then has none (0).
    uint32_t loopbackClearMinutes = 0;
    // The next hops that static LSPs' directions have ever named without an interface.
    std::set<uint32_t> routedNextHops;
    // Directions {LSP name id, direction} that name only their next hop and that a board may lack though the
    // stored configuration keeps them, until they are deleted: the peers may hold their LSPs or not.
    std::set<std::pair<uint32_t, uint32_t>> routedInDoubt;
    // The next hops that each direction {LSP name id, direction} has ever named. The component keeps a
    // direction's next hop when a set names none, as one that leaves by a tunnel does.
    std::map<std::pair<uint32_t, uint32_t>, std::set<uint32_t>> namedNextHops;
    // The MPLS MTUs (none where the record was removed) that each interface has had stored since the operator
    // last added its TE link, or set it while only a tunnel of an outer layer held it: a board takes the stored one
    // then, and when it reads the stored configuration as it starts, so what the boards hold of it is one of these.
    // A set of a TE link that the operator holds changes only its CRC-error threshold.
    std::map<uint32_t, std::vector<std::optional<uint32_t>>> mplsMtusSinceTeLinkSet;

    // A ring lives in the component from the first of its views until its basic view is deleted, and its span's
    // OAM from its view's add to its delete: when each of those last happened, by the clock's milliseconds.
    struct RingTimes {
        std::optional<uint64_t> basicSince;  // while the basic view is stored
        std::optional<uint64_t> basicDeleted;
        // Whether a view other than the OAM's was added or set after the basic view was last deleted, which
        // may have come within the same millisecond.
        bool viewSinceDeleted = false;
    };
    std::map<uint32_t, RingTimes> ringTimes;
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> ringOamSince;  // {ring id, direction} while stored
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> ringOamDeleted;

    // A static LSP lives in the component from its record's add until its delete: when each last happened, by
    // the clock's milliseconds, by name id.
    struct Lifetimes {
        std::map<uint32_t, uint64_t> since;  // while the record is stored
        std::map<uint32_t, uint64_t> deleted;

        void Note(uint32_t nameId, QOB_OP_E opCode, uint64_t nowMs);
        void DeleteAll(uint64_t nowMs);
    };
    Lifetimes biSlspTimes;
    Lifetimes staticCrLspTimes;

    // The rates of self-ping sessions, as each change of them took force, by the clock's milliseconds: none
    // before the first. A delete leaves them as they are, and so do the rates of another type of session.
    struct SessionRates {
        uint16_t packetLength = 0;
        uint32_t cir = 0;
        uint32_t cbs = 0;
        uint32_t pir = 0;
        uint32_t pbs = 0;

        auto operator<=>(const SessionRates&) const = default;
    };
    std::vector<std::pair<uint64_t, SessionRates>> selfPingRates;

    // The stored configuration, which a board reads when it starts work. It outlives a board's crash.

    void Store(uint16_t table, Payload record);

    template <WireLayout T>
    void Store(const T& record) {
        Store(QOB_TableOfClass(T::kClassId), PayloadOf(record));
    }

    void StoreSpecification(cfgi::QebId id, uint32_t value);
    void StorePid(cfgi::CompType type, Id pid);

    // Stores or removes a peer's PID, in the table where its type belongs, and tells the running boards.
    void Announce(cfgi::CompType type, Id pid);
    void Withdraw(cfgi::CompType type, Id pid);
    Atom PidAtom(cfgi::CompType type, Id pid, QOB_OP_E opCode = QOB_OP_ADD) const;
    // The peers whose PIDs the framework keeps in its table by VR rather than in the PID table: of TEM, RESM, TNLM,
    // the route managers and the WOBEX peer, those named here before they are announced.
    std::set<cfgi::CompType> byVr;
    static bool MayBeByVr(cfgi::CompType type);
    // The framework sends a peer's record by VR again, as a set of the PID it has.
    void RepeatByVr(cfgi::CompType type, Id pid);
    // It moves a peer's record from the table by VR to the PID table: the add there comes first, then the delete
    // by VR, which leaves the peer as it is.
    void MoveOutOfVr(cfgi::CompType type, Id pid);

    // Enables MPLS TE on an interface, or sets or deletes it, stores the record as it now is and tells
    // the running boards. A threshold of 0 and 0 means no CRC-error detection.
    std::optional<ConfigAnswer> ChangeTeLink(uint32_t ifIndex, QOB_OP_E opCode, uint8_t coefficient = 0,
                                             uint8_t power = 0);
    // The operator's MPLS MTU of an interface, which a board reads from the stored configuration when the
    // interface is made a TE link or set; none removes it. Nothing is sent.
    void SetMplsMtu(uint32_t ifIndex, std::optional<uint32_t> mtu);
    // The stored MPLS MTUs, by interface.
    std::map<uint32_t, uint32_t> MplsMtus() const;
    // The operator's SR-TP fast switch, as each action set it, in order: the flag, the board it went to (the master
    // then; an action reaches one board), in which of its lives, and when, by the clock's milliseconds.
    struct FastSwitchAct {
        uint8_t flag;
        const ControlBoard* board;
        uint32_t life;
        uint64_t atMs;
    };
    std::vector<FastSwitchAct> fastSwitchActs;
    void SetSrtpFastSwitch(uint8_t flag);
    // The flag that a board holds: the last that reached it in its present life, else off. Nothing backs it up.
    uint8_t SrtpFastSwitchOf(const ControlBoard& board) const;
    // Deletes the whole view of TE links at once, as a batch delete.
    std::optional<ConfigAnswer> DeleteAllTeLinks();
    // The TE links as they are stored, by interface.
    std::map<uint32_t, cfgi::TeLinkRecord> TeLinks() const;

    // Static LSPs and their names: each stores the record as it now is, in place of the one of the same key,
    // or removes it, and tells the running boards. A batch delete of directions names their interface.
    std::optional<ConfigAnswer> ChangeBiSlsp(const cfgi::BiSlspRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeUniSlsp(const cfgi::UniSlspRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeIfProtocol(const cfgi::IfProtocolRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeStaticCrLsp(const cfgi::StaticCrLspRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeStaticLspName(const cfgi::StaticLspNameRecord& record,
                                                    QOB_OP_E opCode = QOB_OP_ADD);
    // A delete-all of the bidirectional LSPs with their directions, or of the static CR-LSPs; the records given
    // are added again in the same transaction, after it.
    std::optional<ConfigAnswer> DeleteAllBiSlsps(const std::vector<cfgi::BiSlspRecord>& addedAgain = {});
    // An MPLS default attribute (one record per attribute), stored like the others so that a board started
    // later restores it.
    std::optional<ConfigAnswer> ChangeMplsDefault(const cfgi::MplsDefaultRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    // At bus.Posted() as the operator last changed the download XC type (attribute 2), before it was sent; 0 if
    // never.
    uint64_t downloadTypeChangedAt = 0;
    static constexpr uint32_t kDownloadXcTypeAttribute = 2;
    std::optional<ConfigAnswer> DeleteAllUniSlspsOn(uint32_t ifIndex);
    // An SR-TP egress remote label, stored by its label unless the master refuses it.
    std::optional<ConfigAnswer> ChangeSrTpRemoteLabel(const cfgi::SrTpRemoteLabelRecord& record,
                                                      QOB_OP_E opCode = QOB_OP_ADD);
    // The global switches and values: the TE site, period verification and the global health switch are views of
    // one record; the health switch of an application, the self-ping rates of a type and the system verification
    // of a producer and a consumer are stored by those.
    std::optional<ConfigAnswer> ChangeTeSite(const cfgi::TeSiteRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangePeriodVerify(const cfgi::PeriodVerifyRecord& record,
                                                   QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeTavuSwitch(const cfgi::TavuSwitchRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    // The global BFD switch: a delete turns it off.
    std::optional<ConfigAnswer> ChangeGlobalBfd(const cfgi::GlobalBfdRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeTavuAppSwitch(const cfgi::TavuAppSwitchRecord& record,
                                                    QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeCarSpec(const cfgi::CarSpecRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeSysVerify(const cfgi::SysVerifyRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> DeleteAllStaticCrLsps(const std::vector<cfgi::StaticCrLspRecord>& addedAgain = {});
    // The views of a ring. A map's hops are stored in their own view, in place of the ring's earlier ones, and
    // are read back by the boards; a map without hops, or a delete, removes them.
    std::optional<ConfigAnswer> ChangeRingBasic(const cfgi::RingBasicRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeRingMap(const cfgi::RingMapRecord& record,
                                              const std::vector<cfgi::RingMapHopRecord>& hops,
                                              QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeRingSinkNode(const cfgi::RingSinkNodeRecord& record,
                                                   QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeRingVirtualNode(const cfgi::RingVirtualHopRecord& record,
                                                      QOB_OP_E opCode = QOB_OP_ADD);
    std::optional<ConfigAnswer> ChangeRingOam(const cfgi::RingOamRecord& record, QOB_OP_E opCode = QOB_OP_ADD);
    // The stored records of a view.
    template <WireLayout T>
    std::vector<T> StoredOf() const {
        std::vector<T> records;
        const auto table = stored_.find(QOB_TableOfClass(T::kClassId));
        if (table == stored_.end()) return records;
        for (const Payload& record : table->second.records) records.push_back(Load<T>(record));
        return records;
    }

    // To every constructed board; the answer is the master's. Nothing is stored.
    std::optional<ConfigAnswer> Update(std::vector<Atom> atoms);

    // The rest goes to one board: the master, unless another is named.

    // The action's result; none if it was left unanswered.
    std::optional<int32_t> Act(const Atom& action, Id board = kTnqPid);

    template <WireLayout T>
    std::optional<int32_t> Act(const T& action, Id board = kTnqPid) {
        return Act(Atom::Of(action), board);
    }

    // Follows the cursors to the last page. Throws std::runtime_error when a page is not answered or
    // the listing does not move on.
    std::vector<ConfigAnswer> Pages(const Atom& query, Id board = kTnqPid);

    // The records of all pages. Throws std::runtime_error for one that is not a T in size.
    template <WireLayout T>
    std::vector<T> Display(const Atom& query, Id board = kTnqPid) {
        std::vector<T> records;
        for (const ConfigAnswer& page : Pages(query, board)) {
            for (const Payload& record : page.records) {
                if (record.size() != sizeof(T)) throw std::runtime_error("a display record has the wrong size");
                records.push_back(Load<T>(record));
            }
        }
        return records;
    }

    std::optional<ConfigAnswer> Ask(const ConfigRequest& request, Id board = kTnqPid);

    // The message alone, with a transaction number of its own.
    Envelope Encode(const ConfigRequest& request, Id board = kTnqPid);

    void Receive(const Envelope& message) override;

    // Every response, in the order of arrival.
    std::vector<ConfigAnswer> answers;

private:
    template <class Change>
    void ChangeTable(uint16_t table, Change change);
    // Stores the one record of a view in place of the one before, or removes it, and sends the change.
    template <WireLayout T>
    std::optional<ConfigAnswer> ChangeSingle(const T& record, QOB_OP_E opCode);
    // Stores, replaces or removes the record whose key is `SameKey`'s, and sends the change.
    template <WireLayout T, class SameKey>
    std::optional<ConfigAnswer> ChangeKeyed(const T& record, QOB_OP_E opCode, SameKey sameKey,
                                            size_t firstFieldWidth = sizeof(be32));

    void NoteRingView(uint32_t ringId, QOB_OP_E opCode);

    Router& router_;
    std::map<uint16_t, zok::ConfigTable> stored_;
    uint32_t lastTransNumber_ = 0;
};

}  // namespace sim
