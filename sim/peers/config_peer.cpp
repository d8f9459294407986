/*
 * Plays the configuration side of the simulated router: it keeps the configured tables in stored_,
 * mirrors each change of them into the tables of both control boards, and tells the component of
 * changes by message. A typical change edits the tables through ChangeTable and then sends the
 * same record as an atom through Update, in that order, so that whatever runs while the bus
 * settles finds the new tables. Update posts to a constructed standby and then calls Ask, which
 * settles the bus and picks its answer by transaction number from those that Receive has
 * collected. The times and histories noted on the way record what was configured and when.
 */
#include "sim/peers/config_peer.h"

#include "sim/router/router.h"

namespace sim {
namespace {

// The blocks are not closed by hand: the scopes of block, record and tlv set the nesting. The
// record and each condition thus lie side by side within the atom.
void Write(TlvWriter& out, const Atom& atom, uint16_t sequence) {
    auto block = out.Open(qob::kAtom);
    out.Add(qob::AtomHead{atom.classId, Raw(atom.opCode), sequence, atom.queryNum});
    if (atom.record) {
        auto record = out.Open(qob::kRecord);
        out.AddBytes(*atom.record);
    }
    for (const Condition& condition : atom.conditions) {
        auto tlv = out.Open(qob::kCondition);
        out.Add(condition.fieldId);
        out.AddBytes(condition.value);
    }
}

// Lays out header, cursor and atoms in that order. The header states the cursor's length in 16
// bits, so a cursor must stay below 65536 bytes.
void Write(TlvWriter& out, const ConfigRequest& request, uint32_t transNumber) {
    out.Add(qob::Header{
        .optionSize = static_cast<uint16_t>(request.cursor.size()),
        .msgType = request.type,
        .transType = request.transType,
        .transNumber = transNumber,
        .atomCount = static_cast<uint32_t>(request.atoms.size()),
    });
    // The cursor is raw bytes without a TLV head; only optionSize tells where the atoms begin.
    out.AddBytes(request.cursor);
    uint16_t sequence = 0;
    // Numbers start at 1 in each request, so three atoms get 1, 2 and 3. The outcomes in an answer
    // carry a sequence too.
    for (const Atom& atom : request.atoms) Write(out, atom, ++sequence);
}

// Gives the decoded answer its own bytes, so that it can be kept after the message is gone.
Payload Copy(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

// Gives nothing for an answer that it can't read to its end, rather than the part read so far;
// Receive turns that into an exception.
std::optional<ConfigAnswer> ConfigAnswer::Decode(Bytes message) {
    const auto header = Load<qob::Header>(message);
    ConfigAnswer answer{
        .transNumber = header.transNumber,
        .more = header.retCode == QOB_RET_MORE,
        .cursor = Copy(Slice(message, sizeof(header), header.optionSize)),
    };
    // The TLVs start behind the cursor: with a cursor of 8 bytes, at sizeof(header) + 8.
    TlvReader tlvs(message, sizeof(header) + header.optionSize);
    while (auto tlv = tlvs.Next()) {
        // A TLV of this type whose value does not hold an OpInfo falls through to the last branch
        // and spoils the whole answer.
        if (tlv->type == qob::kOpInfo && tlv->Holds<qob::OpInfo>()) {
            const auto info = tlv->As<qob::OpInfo>();
            answer.outcomes.push_back({info.sequence, static_cast<int32_t>(Raw(info.result))});
        } else if (tlv->type == qob::kList) {
            // Lists are only counted. Records are gathered in one row for the whole answer,
            // without a note of the list they came in.
            ++answer.lists;
        } else if (tlv->type == qob::kListRecord && tlv->Holds<be32>()) {
            // A record's value begins with a four-byte number that is dropped here: of 20 bytes,
            // the last 16 are kept.
            answer.records.push_back(Copy(Slice(tlv->value, sizeof(be32))));
        } else {
            return std::nullopt;
        }
    }
    // Bytes left over after the last whole TLV, or a header without the acknowledgement flag, make
    // the answer malformed.
    if (!tlvs.AtEnd() || !(header.flags & ZOK_MSG_FLAG_ACK)) return std::nullopt;
    return answer;
}

// Needs both boards to exist already, since it hooks into them and sets up their tables.
ConfigPeer::ConfigPeer(Router& router) : Peer(router.bus, kConfigPid, "config", Interface::Config), router_(router) {
    for (ControlBoard* board : {&router.firstBoard, &router.secondBoard}) {
        // Reads stored_ when the crash happens, not now, so the board gets the tables as they
        // stand then, field widths included. The hook holds this peer's address, so the peer must
        // still exist when it runs.
        board->afterCrash = [this](zok::Board& platform) { platform.Service<zok::ConfigFramework>().tables = stored_; };
    }
    // The interface protocols are selected by their one-byte fields.
    const uint16_t protocols = QOB_TableOfClass(cfgi::IfProtocolRecord::kClassId);
    // The widths cut a record into its leading fields: here bytes 0 to 3, then 4, then 5.
    stored_[protocols].fieldWidths = {sizeof(be32), 1, 1};
    // A ring's map hops are selected by the ring's two-byte id.
    const uint16_t hops = QOB_TableOfClass(cfgi::RingMapHopRecord::kClassId);
    // Four fields at offsets 0, 2, 6 and 7, together 11 bytes.
    stored_[hops].fieldWidths = {sizeof(be16), sizeof(be32), 1, sizeof(be32)};
    for (ControlBoard* board : {&router.firstBoard, &router.secondBoard}) {
        // Only the widths are set here; records that a board's table already holds are left as
        // they are.
        auto& tables = board->Platform().Service<zok::ConfigFramework>().tables;
        tables[protocols].fieldWidths = stored_[protocols].fieldWidths;
        tables[hops].fieldWidths = stored_[hops].fieldWidths;
    }
}

// The one way by which records change in all three copies. The change runs once for stored_ and
// once for each board, so it must have the same effect each time and must not move from what it
// captures.
template <class Change>
void ConfigPeer::ChangeTable(uint16_t table, Change change) {
    change(stored_[table].records);
    for (ControlBoard* board : {&router_.firstBoard, &router_.secondBoard}) {
        change(board->Platform().Service<zok::ConfigFramework>().tables[table].records);
    }
}

// Appends without looking for a row of the same key, and sends no message. The record is copied
// rather than moved because the lambda runs three times.
void ConfigPeer::Store(uint16_t table, Payload record) {
    ChangeTable(table, [&](auto& records) { records.push_back(record); });
}

void ConfigPeer::StoreSpecification(cfgi::QebId id, uint32_t value) {
    Store(cfgi::QebRecord::kTable, PayloadOf(cfgi::QebRecord{Raw(id), value}));
}

// Being listed in byVr is not enough: PidAtom uses the record by VR only for these types, and any
// other keeps its usual form.
bool ConfigPeer::MayBeByVr(cfgi::CompType type) {
    switch (type) {
        case cfgi::kTem:
        case cfgi::kResm:
        case cfgi::kTnlm:
        case cfgi::kRm4:
        case cfgi::kRm6:
        case cfgi::kWobex: return true;
        default: return false;
    }
}

// Chooses the record class by which a component's pid is made known. Table and message both take
// it from here, so they agree as long as byVr does not change between the calls.
Atom ConfigPeer::PidAtom(cfgi::CompType type, Id pid, QOB_OP_E opCode) const {
    if (byVr.contains(type) && MayBeByVr(type)) {
        return Atom::Of(cfgi::PidByVrRecord{.compType = Raw(type), .pid = pid}, opCode);
    }
    switch (type) {
        case cfgi::kFes:
        case cfgi::kGfd:
        case cfgi::kZoban:
        case cfgi::kIfm:
        case cfgi::kGtpoam: return Atom::Of(cfgi::PidByLrRecord{.compType = Raw(type), .pid = pid}, opCode);
        case cfgi::kSocket: return Atom::Of(cfgi::PidByLocRecord{.compType = Raw(type), .pid = pid}, opCode);
        default: return Atom::Of(cfgi::PidRecord{.compType = Raw(type), .pid = pid}, opCode);
    }
}

// Looks for the record in each copy separately, so a copy that already holds it gets no second one
// while a copy that lacks it is completed.
void ConfigPeer::StorePid(cfgi::CompType type, Id pid) {
    const Atom atom = PidAtom(type, pid);
    ChangeTable(QOB_TableOfClass(atom.classId), [&](auto& records) {
        if (std::ranges::count(records, *atom.record) == 0) records.push_back(*atom.record);
    });
}

void ConfigPeer::Announce(cfgi::CompType type, Id pid) {
    StorePid(type, pid);
    Update({PidAtom(type, pid)});
}

// Sends the record again as a set and leaves the tables alone. A type that is not in byVr is
// passed over.
void ConfigPeer::RepeatByVr(cfgi::CompType type, Id pid) {
    if (byVr.contains(type)) Update({PidAtom(type, pid, QOB_OP_SET)});
}

// Not the WOBEX peer's: a delete by VR removes that peer.
void ConfigPeer::MoveOutOfVr(cfgi::CompType type, Id pid) {
    if (!byVr.contains(type) || type == cfgi::kWobex) return;
    // Has to be built before the type leaves byVr, because PidAtom looks there and would
    // afterwards give the new form.
    const Atom byVrAtom = PidAtom(type, pid, QOB_OP_DELETE);
    byVr.erase(type);
    // The pid is announced in its new form first, and only then is the old record taken away, so
    // there is no moment without either.
    Announce(type, pid);
    ChangeTable(QOB_TableOfClass(byVrAtom.classId),
                [&](auto& records) { records.EraseIf([&](const Payload& kept) { return kept == *byVrAtom.record; }); });
    Update({byVrAtom});
}

// Removes what equals the record byte for byte. The pid and the type's place in byVr must
// therefore be as they were when it was stored.
void ConfigPeer::Withdraw(cfgi::CompType type, Id pid) {
    const Atom atom = PidAtom(type, pid, QOB_OP_DELETE);
    ChangeTable(QOB_TableOfClass(atom.classId),
                [&](auto& records) { records.EraseIf([&](const Payload& kept) { return kept == *atom.record; }); });
    Update({atom});
}

std::optional<ConfigAnswer> ConfigPeer::ChangeTeLink(uint32_t ifIndex, QOB_OP_E opCode, uint8_t coefficient,
                                                     uint8_t power) {
    const cfgi::TeLinkRecord record{.ifIndex = ifIndex,
                                    .mainIfIndex = ifIndex,
                                    .crcCoefficient = coefficient,
                                    .crcPower = power,
                                    .mplsTeEnable = 1};
    // Must be read before the table changes, since afterwards a newly set link would look as if it
    // had been there before.
    const bool operators = TeLinks().contains(ifIndex);
    ChangeTable(QOB_TableOfClass(cfgi::TeLinkRecord::kClassId), [&](auto& records) {
        // Erasing first makes add, set and update replace the row, so there is one for each
        // interface; a delete stops after the erasing.
        records.EraseIf([&](const Payload& kept) { return Load<cfgi::TeLinkRecord>(kept).ifIndex == ifIndex; });
        if (opCode != QOB_OP_DELETE) records.push_back(PayloadOf(record));
    });
    // A threshold makes CRC errors act on the LSPs: the trigger type is a record of its own.
    const cfgi::CrcTriggerRecord trigger{.ifIndex = ifIndex, .triggerType = coefficient != 0 || power != 0 ? 1u : 0u};
    ChangeTable(QOB_TableOfClass(cfgi::CrcTriggerRecord::kClassId), [&](auto& records) {
        records.EraseIf([&](const Payload& kept) { return Load<cfgi::CrcTriggerRecord>(kept).ifIndex == ifIndex; });
        if (opCode != QOB_OP_DELETE) records.push_back(PayloadOf(trigger));
    });
    // A set of a TE link that the operator holds already changes its CRC-error threshold alone.
    if (opCode == QOB_OP_ADD || opCode == QOB_OP_UPDATE || (opCode == QOB_OP_SET && !operators)) {
        const auto mtus = MplsMtus();
        const auto stored = mtus.find(ifIndex);
        // Begins the interface's MTU history anew with the value stored now, or with none. If 1500
        // is stored and SetMplsMtu(1400) follows, the history is 1500, 1400.
        mplsMtusSinceTeLinkSet[ifIndex] = {stored == mtus.end() ? std::nullopt : std::optional(stored->second)};
    }
    const std::optional<ConfigAnswer> answer = Update({Atom::Of(record, opCode)});
    // The threshold is the interface's: the interface manager reports it with the CRC-error data, and tells a board
    // subscribed to that data of the new threshold as of any change of it. A report of errors under way with the
    // old threshold would otherwise stay the last word that the master had.
    if (opCode != QOB_OP_DELETE) {
        // Works on a copy of the port and hands it back whole, so the fields not touched here,
        // crc[0] among them, keep their values.
        Ifm::Port port = router_.ifm.At(ifIndex);
        port.crc[1] = coefficient;
        port.crc[2] = power;
        router_.ifm.Change(ifIndex, port);
    }
    return answer;
}

// Without a value the row is removed. The change reaches the tables but is not sent as a request.
void ConfigPeer::SetMplsMtu(uint32_t ifIndex, std::optional<uint32_t> mtu) {
    ChangeTable(cfgi::MplsIfRecord::kTable, [&](auto& records) {
        records.EraseIf([&](const Payload& kept) { return Load<cfgi::MplsIfRecord>(kept).ifIndex == ifIndex; });
        if (mtu) records.push_back(PayloadOf(cfgi::MplsIfRecord{ifIndex, *mtu}));
    });
    // Removals are listed as well, as empty entries. An interface with no history yet gets one
    // that begins here.
    mplsMtusSinceTeLinkSet[ifIndex].push_back(mtu);
}

// Uses find because a const map can't be indexed. A missing table gives an empty result, and of
// two rows for one interface the later counts.
std::map<uint32_t, uint32_t> ConfigPeer::MplsMtus() const {
    std::map<uint32_t, uint32_t> mtus;
    const auto table = stored_.find(cfgi::MplsIfRecord::kTable);
    if (table == stored_.end()) return mtus;
    for (const Payload& record : table->second.records) {
        const auto row = Load<cfgi::MplsIfRecord>(record);
        mtus[row.ifIndex] = row.mplsMtu;
    }
    return mtus;
}

void ConfigPeer::SetSrtpFastSwitch(uint8_t flag) {
    ControlBoard& master = router_.Master();
    // Noted before the action is sent, with the board and its life at that moment, because Act
    // settles the bus. It stays noted even if no answer comes.
    fastSwitchActs.push_back({flag, &master, master.Lives(), router_.bus.clock.NowMs()});
    Act(cfgi::SrtpFastSwitchAction{flag});
}

// Searches from the newest act backwards and takes only those from the board's present life. After
// flag 1 was set and Lives() has changed since, the result is 0 again.
uint8_t ConfigPeer::SrtpFastSwitchOf(const ControlBoard& board) const {
    const auto last = std::ranges::find_if(
        fastSwitchActs.rbegin(), fastSwitchActs.rend(),
        [&](const FastSwitchAct& act) { return act.board == &board && act.life == board.Lives(); });
    return last == fastSwitchActs.rend() ? 0 : last->flag;
}

// The trigger types go with their TE links, as they do one at a time.
std::optional<ConfigAnswer> ConfigPeer::DeleteAllTeLinks() {
    ChangeTable(QOB_TableOfClass(cfgi::TeLinkRecord::kClassId), [](auto& records) { records.clear(); });
    ChangeTable(QOB_TableOfClass(cfgi::CrcTriggerRecord::kClassId), [](auto& records) { records.clear(); });
    // One batch delete with an otherwise empty record stands for all links. No atom is sent for
    // the trigger records.
    return Update({Atom::Of(cfgi::TeLinkRecord{}, QOB_OP_BATCH_DELETE)});
}

std::map<uint32_t, cfgi::TeLinkRecord> ConfigPeer::TeLinks() const {
    std::map<uint32_t, cfgi::TeLinkRecord> links;
    const auto table = stored_.find(QOB_TableOfClass(cfgi::TeLinkRecord::kClassId));
    if (table == stored_.end()) return links;
    for (const Payload& record : table->second.records) {
        const auto link = Load<cfgi::TeLinkRecord>(record);
        // The cast turns the record's wire field into a plain number that can serve as the map's
        // key.
        links[static_cast<uint32_t>(link.ifIndex)] = link;
    }
    return links;
}

// Replaces the row with the same key in all copies, or removes it, and then sends the record as
// given. The first field narrows the search and sameKey decides. The width passed must be that of
// the record's real first field, so keys that begin with a be16 pass sizeof(be16).
template <WireLayout T, class SameKey>
std::optional<ConfigAnswer> ConfigPeer::ChangeKeyed(const T& record, QOB_OP_E opCode, SameKey sameKey,
                                                    size_t firstFieldWidth) {
    // Every key begins with the record's first field.
    const Payload stored = PayloadOf(record);
    // A view into stored, which must therefore stay unmoved until ChangeTable is done; the lambda
    // copies it into each table.
    const Bytes firstField = Slice(stored, 0, firstFieldWidth);
    ChangeTable(QOB_TableOfClass(T::kClassId), [&](auto& records) {
        records.EraseIfWithFirstField(firstField, [&](const Payload& kept) { return sameKey(Load<T>(kept), record); });
        if (opCode != QOB_OP_DELETE) records.push_back(stored);
    });
    return Update({Atom::Of(record, opCode)});
}

void ConfigPeer::Lifetimes::Note(uint32_t nameId, QOB_OP_E opCode, uint64_t nowMs) {
    if (opCode == QOB_OP_DELETE) {
        // Only a name that was configured gets a time of deletion. Deleting an unknown one leaves
        // an earlier time in place.
        if (since.erase(nameId) != 0) deleted[nameId] = nowMs;
    } else {
        // Keeps the first time: added at 1000 and set again at 5000, the name still counts from
        // 1000. An older time of deletion stays beside it.
        since.try_emplace(nameId, nowMs);
    }
}

void ConfigPeer::Lifetimes::DeleteAll(uint64_t nowMs) {
    for (const auto& [nameId, added] : since) deleted[nameId] = nowMs;
    since.clear();
}

std::optional<ConfigAnswer> ConfigPeer::ChangeBiSlsp(const cfgi::BiSlspRecord& record, QOB_OP_E opCode) {
    // The time is taken before the request goes out, so it does not include what happens while the
    // bus settles.
    biSlspTimes.Note(record.lspNameIndex.value(), opCode, bus.clock.NowMs());
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.lspNameIndex == b.lspNameIndex; });
}

// A name can have one row for each direction, so the direction is part of the key.
std::optional<ConfigAnswer> ConfigPeer::ChangeUniSlsp(const cfgi::UniSlspRecord& record, QOB_OP_E opCode) {
    if (opCode != QOB_OP_DELETE && record.nextHop != 0) {
        // Collects the next hops named for this LSP and direction; a later change or deletion here
        // takes none of them out. Zero counts as no next hop.
        namedNextHops[{record.lspNameIndex, record.direction}].insert(record.nextHop);
    }
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) {
        return a.lspNameIndex == b.lspNameIndex && a.direction == b.direction;
    });
}

std::optional<ConfigAnswer> ConfigPeer::ChangeIfProtocol(const cfgi::IfProtocolRecord& record, QOB_OP_E opCode) {
    // An interface has one row: a record with another protocol for the same ifIndex replaces it.
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.ifIndex == b.ifIndex; });
}

std::optional<ConfigAnswer> ConfigPeer::ChangeStaticCrLsp(const cfgi::StaticCrLspRecord& record, QOB_OP_E opCode) {
    staticCrLspTimes.Note(record.lspNameIndex.value(), opCode, bus.clock.NowMs());
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.lspNameIndex == b.lspNameIndex; });
}

std::optional<ConfigAnswer> ConfigPeer::ChangeStaticLspName(const cfgi::StaticLspNameRecord& record, QOB_OP_E opCode) {
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.lspNameId == b.lspNameId; });
}

std::optional<ConfigAnswer> ConfigPeer::ChangeMplsDefault(const cfgi::MplsDefaultRecord& record, QOB_OP_E opCode) {
    // Taken before the request is posted, so messages caused by the change count as later. It is
    // noted for each operation on this attribute, a delete included.
    if (record.enAttribute == kDownloadXcTypeAttribute) downloadTypeChangedAt = bus.Posted();
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.enAttribute == b.enAttribute; });
}

// What the master refuses is not stored: the table is left as it was. Unanswered, the change stands.
std::optional<ConfigAnswer> ConfigPeer::ChangeSrTpRemoteLabel(const cfgi::SrTpRemoteLabelRecord& record,
                                                              QOB_OP_E opCode) {
    const uint16_t table = QOB_TableOfClass(cfgi::SrTpRemoteLabelRecord::kClassId);
    // A full copy, taken before ChangeKeyed touches the table.
    const zok::ConfigRecords before = stored_[table].records;
    auto answer =
        ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.RemoteLabel == b.RemoteLabel; });
    const auto refused = [](const ConfigAnswer::Outcome& outcome) { return outcome.result != 0; };
    // One refused outcome is enough to undo the change. Both boards then get the former records of
    // stored_, not their own. Without an answer the condition is false and nothing is undone.
    if (answer && std::ranges::any_of(answer->outcomes, refused)) {
        ChangeTable(table, [&](auto& records) { records = before; });
    }
    return answer;
}

// For tables with a single row: there is no key to compare, so whatever was there is cleared
// first.
template <WireLayout T>
std::optional<ConfigAnswer> ConfigPeer::ChangeSingle(const T& record, QOB_OP_E opCode) {
    ChangeTable(QOB_TableOfClass(T::kClassId), [&](auto& records) {
        records.clear();
        if (opCode != QOB_OP_DELETE) records.push_back(PayloadOf(record));
    });
    return Update({Atom::Of(record, opCode)});
}

std::optional<ConfigAnswer> ConfigPeer::ChangeTeSite(const cfgi::TeSiteRecord& record, QOB_OP_E opCode) {
    // Follows the record whatever the operation, so on a delete too it takes the value passed in.
    loopbackClearMinutes = record.loopbackClTime;
    return ChangeSingle(record, opCode);
}

std::optional<ConfigAnswer> ConfigPeer::ChangePeriodVerify(const cfgi::PeriodVerifyRecord& record, QOB_OP_E opCode) {
    return ChangeSingle(record, opCode);
}

std::optional<ConfigAnswer> ConfigPeer::ChangeGlobalBfd(const cfgi::GlobalBfdRecord& record, QOB_OP_E opCode) {
    return ChangeSingle(record, opCode);
}

std::optional<ConfigAnswer> ConfigPeer::ChangeTavuSwitch(const cfgi::TavuSwitchRecord& record, QOB_OP_E opCode) {
    return ChangeSingle(record, opCode);
}

std::optional<ConfigAnswer> ConfigPeer::ChangeTavuAppSwitch(const cfgi::TavuAppSwitchRecord& record, QOB_OP_E opCode) {
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) { return a.applicationId == b.applicationId; });
}

std::optional<ConfigAnswer> ConfigPeer::ChangeCarSpec(const cfgi::CarSpecRecord& record, QOB_OP_E opCode) {
    constexpr uint16_t kSelfPingSession = 50;
    if (record.type == kSelfPingSession && (opCode == QOB_OP_ADD || opCode == QOB_OP_SET)) {
        // Rates are appended with their time and do not replace earlier ones, so the list shows
        // which applied when. This happens before the request is sent.
        selfPingRates.emplace_back(bus.clock.NowMs(),
                                   SessionRates{record.packetLength.value(), record.cir.value(), record.cbs.value(),
                                                record.pir.value(), record.pbs.value()});
    }
    return ChangeKeyed(
        record, opCode, [](const auto& a, const auto& b) { return a.type == b.type; }, sizeof(be16));
}

std::optional<ConfigAnswer> ConfigPeer::ChangeSysVerify(const cfgi::SysVerifyRecord& record, QOB_OP_E opCode) {
    // The pair is the key: one producer can have a row for each consumer.
    return ChangeKeyed(record, opCode, [](const auto& a, const auto& b) {
        return a.ProducerType == b.ProducerType && a.ConsumerType == b.ConsumerType;
    });
}

// Deletes everything and adds the given records in one request, so the component gets both
// together. The table has just been emptied and no key is compared, so the names in addedAgain
// must differ.
std::optional<ConfigAnswer> ConfigPeer::DeleteAllBiSlsps(const std::vector<cfgi::BiSlspRecord>& addedAgain) {
    biSlspTimes.DeleteAll(bus.clock.NowMs());
    // The rows by direction go with their LSPs in the tables, though the request names only the
    // bidirectional class.
    for (uint32_t classId : {cfgi::BiSlspRecord::kClassId, cfgi::UniSlspRecord::kClassId}) {
        ChangeTable(QOB_TableOfClass(classId), [](auto& records) { records.clear(); });
    }
    // The batch delete has to be the first atom. With two records added again, it has sequence 1
    // and they have 2 and 3.
    std::vector<Atom> atoms{Atom::Of(cfgi::BiSlspRecord{}, QOB_OP_BATCH_DELETE)};
    for (const cfgi::BiSlspRecord& record : addedAgain) {
        // A name that was there before now has a time of deletion and a new start, both taken
        // within this call.
        biSlspTimes.Note(record.lspNameIndex.value(), QOB_OP_ADD, bus.clock.NowMs());
        ChangeTable(QOB_TableOfClass(cfgi::BiSlspRecord::kClassId),
                    [&](auto& records) { records.push_back(PayloadOf(record)); });
        atoms.push_back(Atom::Of(record));
    }
    return Update(std::move(atoms));
}

std::optional<ConfigAnswer> ConfigPeer::DeleteAllUniSlspsOn(uint32_t ifIndex) {
    ChangeTable(QOB_TableOfClass(cfgi::UniSlspRecord::kClassId), [&](auto& records) {
        records.EraseIf([&](const Payload& kept) { return Load<cfgi::UniSlspRecord>(kept).outIfIndex == ifIndex; });
    });
    // The atom carries only the interface as its filter; the other fields keep their defaults. The
    // tables drop the rows by the same field.
    return Update({Atom::Of(cfgi::UniSlspRecord{.outIfIndex = ifIndex}, QOB_OP_BATCH_DELETE)});
}

// Works as DeleteAllBiSlsps does, with the delete ahead of the additions in one request, but has
// only one table to clear.
std::optional<ConfigAnswer> ConfigPeer::DeleteAllStaticCrLsps(const std::vector<cfgi::StaticCrLspRecord>& addedAgain) {
    staticCrLspTimes.DeleteAll(bus.clock.NowMs());
    ChangeTable(QOB_TableOfClass(cfgi::StaticCrLspRecord::kClassId), [](auto& records) { records.clear(); });
    std::vector<Atom> atoms{Atom::Of(cfgi::StaticCrLspRecord{}, QOB_OP_BATCH_DELETE)};
    for (const cfgi::StaticCrLspRecord& record : addedAgain) {
        staticCrLspTimes.Note(record.lspNameIndex.value(), QOB_OP_ADD, bus.clock.NowMs());
        ChangeTable(QOB_TableOfClass(cfgi::StaticCrLspRecord::kClassId),
                    [&](auto& records) { records.push_back(PayloadOf(record)); });
        atoms.push_back(Atom::Of(record));
    }
    return Update(std::move(atoms));
}

void ConfigPeer::NoteRingView(uint32_t ringId, QOB_OP_E opCode) {
    // Notes that some view of the ring was added or set since its basic record was last deleted.
    // ChangeRingBasic clears the mark.
    if (opCode == QOB_OP_ADD || opCode == QOB_OP_SET) ringTimes[ringId].viewSinceDeleted = true;
}

std::optional<ConfigAnswer> ConfigPeer::ChangeRingBasic(const cfgi::RingBasicRecord& record, QOB_OP_E opCode) {
    NoteRingView(record.ringId, opCode);
    RingTimes& times = ringTimes[record.ringId];
    // A delete ends the present period and notes its time, even for a ring that had no basic
    // record. Otherwise only the first change starts a period: set at 2000 and again at 3000, it
    // counts from 2000.
    if (opCode == QOB_OP_DELETE) {
        times.basicSince.reset();
        times.basicDeleted = bus.clock.NowMs();
        times.viewSinceDeleted = false;
    } else if (!times.basicSince) {
        times.basicSince = bus.clock.NowMs();
    }
    return ChangeKeyed(
        record, opCode, [](const auto& a, const auto& b) { return a.ringId == b.ringId; }, sizeof(be16));
}

std::optional<ConfigAnswer> ConfigPeer::ChangeRingMap(const cfgi::RingMapRecord& record,
                                                      const std::vector<cfgi::RingMapHopRecord>& hops,
                                                      QOB_OP_E opCode) {
    NoteRingView(record.ringId, opCode);
    const Payload payload = PayloadOf(record);
    // A view of the first two bytes of payload, the ring's id in wire form; payload must outlive
    // its use below.
    const Bytes ringId = Slice(payload, 0, sizeof(be16));
    ChangeTable(QOB_TableOfClass(cfgi::RingMapHopRecord::kClassId), [&](auto& records) {
        // Takes out all hops of this ring, since the list passed in replaces the old one as a
        // whole.
        records.EraseIfWithFirstField(ringId, [](const Payload&) { return true; });
        // A deleted map, or one that is switched off, keeps no hops, even if some were passed in.
        if (opCode == QOB_OP_DELETE || record.mapSwitch == 0) return;
        for (const cfgi::RingMapHopRecord& hop : hops) records.push_back(PayloadOf(hop));
    });
    // Only the map record is sent. The hops are in the tables by now, so they can be found there
    // when the request is handled.
    return ChangeKeyed(
        record, opCode, [](const auto& a, const auto& b) { return a.ringId == b.ringId; }, sizeof(be16));
}

std::optional<ConfigAnswer> ConfigPeer::ChangeRingSinkNode(const cfgi::RingSinkNodeRecord& record, QOB_OP_E opCode) {
    NoteRingView(record.ringId, opCode);
    // The ring's two-byte id narrows the search, and the node's id then picks the row within the
    // ring.
    return ChangeKeyed(
        record, opCode,
        [](const auto& a, const auto& b) { return a.ringId == b.ringId && a.sinkNodeId == b.sinkNodeId; },
        sizeof(be16));
}

std::optional<ConfigAnswer> ConfigPeer::ChangeRingVirtualNode(const cfgi::RingVirtualHopRecord& record,
                                                              QOB_OP_E opCode) {
    NoteRingView(record.ringId, opCode);
    return ChangeKeyed(
        record, opCode,
        [](const auto& a, const auto& b) { return a.ringId == b.ringId && a.virtualNodeId == b.virtualNodeId; },
        sizeof(be16));
}

std::optional<ConfigAnswer> ConfigPeer::ChangeRingOam(const cfgi::RingOamRecord& record, QOB_OP_E opCode) {
    const std::pair<uint32_t, uint32_t> span{record.ringId, record.direction};
    if (opCode == QOB_OP_DELETE) {
        ringOamSince.erase(span);
        // Noted even if the span had no OAM, unlike in Lifetimes::Note, where an unknown name gets
        // no time.
        ringOamDeleted[span] = bus.clock.NowMs();
    } else {
        ringOamSince.try_emplace(span, bus.clock.NowMs());
    }
    // The view's first field is not the ring's: it is keyed by the whole record.
    return ChangeKeyed(
        record, opCode, [](const auto& a, const auto& b) { return a.ringId == b.ringId && a.direction == b.direction; },
        sizeof(record));
}

std::optional<ConfigAnswer> ConfigPeer::Update(std::vector<Atom> atoms) {
    const ConfigRequest request{ENUM_MSG_APPCFGI_CFG_UPDATE_REQ, std::move(atoms)};
    // The standby's copy is encoded separately and uses up a transaction number of its own: if it
    // gets 7, the request in Ask gets 8, and only an answer to 8 is returned. A standby that is
    // not constructed is passed over.
    if (router_.Standby().IsConstructed()) bus.Post(Encode(request, router_.Standby().id));
    return Ask(request);
}

std::optional<int32_t> ConfigPeer::Act(const Atom& action, Id board) {
    const auto answer = Ask({ENUM_MSG_APPCFGI_ACTION_REQ, {action}}, board);
    // No value means that there was no answer, or one without an outcome. This differs from 0,
    // which is a result.
    if (!answer || answer->outcomes.empty()) return std::nullopt;
    return answer->outcomes.front().result;
}

// Follows a display page by page: the first request has an empty cursor, and each later one
// repeats the query with the cursor of the page before.
std::vector<ConfigAnswer> ConfigPeer::Pages(const Atom& query, Id board) {
    std::vector<ConfigAnswer> pages;
    std::set<Payload> cursors;
    ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {query}};
    do {
        // A cursor that was already used would bring the same page again without end, so it stops
        // the query with an exception.
        if (!cursors.insert(request.cursor).second) throw std::runtime_error("a display does not move on");
        auto page = Ask(request, board);
        if (!page) throw std::runtime_error("a query was not answered");
        // The cursor must be copied before the next line moves the page away.
        request.cursor = page->cursor;
        pages.push_back(std::move(*page));
    } while (pages.back().more);
    return pages;
}

std::optional<ConfigAnswer> ConfigPeer::Ask(const ConfigRequest& request, Id board) {
    // Only answers that come after this point are searched.
    const size_t known = answers.size();
    bus.Post(Encode(request, board));
    // Kept before the bus settles, because other requests sent meanwhile would raise
    // lastTransNumber_.
    const uint32_t transNumber = lastTransNumber_;
    // Lets the bus run until it is quiet, which is when Receive adds the answer. Other traffic
    // that is waiting is handled as well.
    bus.Settle();
    const auto found =
        std::ranges::find(answers.begin() + known, answers.end(), transNumber, &ConfigAnswer::transNumber);
    // Returned as a copy, since answers can grow later and move its elements.
    return found == answers.end() ? std::nullopt : std::optional(*found);
}

Envelope ConfigPeer::Encode(const ConfigRequest& request, Id board) {
    // The number is drawn once, when the lambda is made. Writing twice, to measure and to compose,
    // thus gives the same bytes and uses one number.
    const auto write = [&, number = ++lastTransNumber_](TlvWriter& out) { Write(out, request, number); };
    // Has no room to write to and serves only to find the length for Compose.
    TlvWriter measure({});
    write(measure);
    return {id, board, interface, Compose(write, measure.Length())};
}

// Collects answers in the order of arrival, whichever board sent them; Ask finds its own among
// them. A malformed one ends the run with an exception, so it can't pass for a missing answer.
void ConfigPeer::Receive(const Envelope& message) {
    auto answer = ConfigAnswer::Decode(message.data);
    if (!answer) throw std::runtime_error("a malformed configuration response");
    answers.push_back(std::move(*answer));
}

}  // namespace sim
