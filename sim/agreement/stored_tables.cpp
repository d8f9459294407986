#include "sim/agreement/stored_tables.h"

#include <set>
#include <sstream>

#include "host/backup_db.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/agreement_lists.h"
#include "tnq/wire/tnqhai.h"

namespace sim {
namespace {

// The database's own TLV of a key that is an index.
constexpr uint16_t kIndexKey = 0x54;

using Record = std::vector<uint8_t>;
using Names = std::set<std::string>;

const std::map<Record, Record>* RecordsOf(const zok::BackupDatabase::Database& db, std::string_view name) {
    const auto found = std::ranges::find_if(db.tables, [&](const auto& each) { return each.second.name == name; });
    return found == db.tables.end() ? nullptr : &found->second.records;
}

// A record's key is one TLV.
std::optional<Tlv> KeyOf(const Record& key) { return TlvReader(key).Next(); }

std::string SessionName(uint32_t egress, uint16_t tunnelId, uint32_t extTunnelId) {
    return (std::ostringstream() << "tunnel " << tunnelId << " to " << std::hex << egress << " of " << extTunnelId)
        .str();
}

std::string LspName(uint32_t egress, uint16_t tunnelId, uint16_t lspId) {
    return (std::ostringstream() << "LSP " << lspId << " of tunnel " << tunnelId << " to " << std::hex << egress).str();
}

class Judge {
public:
    Judge(const zok::BackupDatabase::Database& db, std::vector<std::string>& findings) : db_(db), findings_(findings) {}

    // Each record's name, or the key's bytes when `name` cannot read it.
    template <class Name>
    Names Stored(std::string_view table, Name name) const {
        Names names;
        const auto* records = RecordsOf(db_, table);
        if (!records) return names;
        for (const auto& [key, value] : *records) {
            const std::optional<Tlv> tlv = KeyOf(key);
            std::optional<std::string> named = tlv ? name(*tlv) : std::nullopt;
            names.insert(named ? *named : "an unreadable key of " + std::to_string(key.size()) + " bytes");
        }
        return names;
    }

    // `maybe` may be stored or not.
    void Compare(std::string_view table, const Names& stored, const Names& wanted, const Names& maybe = {}) {
        size_t listed = 0;
        for (const std::string& name : stored) {
            if (!wanted.contains(name) && !maybe.contains(name) && listed++ < kMostListed)
                findings_.push_back(std::string(table) + " holds a record of " + name + " that nobody has");
        }
        for (const std::string& name : wanted) {
            if (!stored.contains(name) && listed++ < kMostListed)
                findings_.push_back(std::string(table) + " lacks the record of " + name + " among " +
                                    std::to_string(stored.size()) + (stored.empty() ? "" : " " + *stored.begin()));
        }
    }

    // An empty table that was never read when the database has none of that name.
    const zok::BackupDatabase::Table& Table(std::string_view name) const {
        static const zok::BackupDatabase::Table none;
        const auto found = std::ranges::find_if(db_.tables, [&](const auto& each) { return each.second.name == name; });
        return found == db_.tables.end() ? none : found->second;
    }

    void Empty(std::string_view table) {
        const auto* records = RecordsOf(db_, table);
        if (records && !records->empty())
            findings_.push_back(std::string(table) + " holds " + std::to_string(records->size()) + " records");
    }

private:
    const zok::BackupDatabase::Database& db_;
    std::vector<std::string>& findings_;
};

void JudgeTunnels(const TemClient& tem, Judge& judge) {
    Names wanted;
    for (const auto& [key, tunnel] : tem.Tunnels()) {
        if (tunnel.code != AnswerCode::Success || key.IsIpv6()) continue;
        wanted.insert(SessionName(key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId));
    }
    const Names stored = judge.Stored("TNQ_TUNNEL", [](const Tlv& tlv) -> std::optional<std::string> {
        const bool isSession = tlv.type == TLV_TNQHAI_P2P_SESSION || tlv.type == TLV_TNQHAI_P2MP_SESSION ||
                               tlv.type == TLV_TNQHAI_GMPLS_SESSION;
        if (!isSession || tlv.value.size() < sizeof(tnqhai::Session)) return std::nullopt;
        const auto session = tlv.As<tnqhai::Session>();
        return SessionName(session.egress, session.tunnelId, session.extTunnelId);
    });
    judge.Compare("TNQ_TUNNEL", stored, wanted);
}

// An SR-TE LSP that is down stays until TEM deletes it, and one whose down was lost is aged: either way
// its record may still be there.
void JudgeSrLsps(const TemClient& tem, Judge& judge) {
    Names wanted;
    Names maybe;
    for (const auto& [key, lsp] : tem.SrLsps()) {
        if (lsp.code != AnswerCode::Success || key.IsIpv6()) continue;
        const std::string name = LspName(key.ipv4.egress, key.tunnelId, key.lspId);
        (lsp.down ? maybe : wanted).insert(name);
    }
    const Names stored = judge.Stored("TNQ_SRLSP", [](const Tlv& tlv) -> std::optional<std::string> {
        if (tlv.type != TLV_TNQHAI_P2P_LSP_KEY || tlv.value.size() < sizeof(tnqhai::P2pLspKey)) return std::nullopt;
        const auto key = tlv.As<tnqhai::P2pLspKey>().lsp;
        return LspName(key.egress, key.tunnelId, key.lspId);
    });
    judge.Compare("TNQ_SRLSP", stored, wanted, maybe);
}

// Stored once they have their label.
void JudgeStickLabels(const TemClient& tem, Judge& judge) {
    Names wanted;
    for (const auto& [plspId, stick] : tem.StickLabels()) {
        if (stick.code == AnswerCode::Success && stick.label != 0)
            wanted.insert("stick label " + std::to_string(stick.label));
    }
    const Names stored = judge.Stored("TNQ_STICKLABEL", [](const Tlv& tlv) -> std::optional<std::string> {
        if (tlv.value.size() < sizeof(be32)) return std::nullopt;
        return "stick label " + std::to_string(tlv.As<be32>().value());
    });
    judge.Compare("TNQ_STICKLABEL", stored, wanted);
}

void JudgeTunnelGroups(const TemClient& tem, Judge& judge) {
    Names wanted;
    for (const auto& [index, group] : tem.Groups()) wanted.insert("tunnel group " + std::to_string(index));
    const Names stored = judge.Stored("TNQ_TNLGRP", [](const Tlv& tlv) -> std::optional<std::string> {
        if (tlv.value.size() < sizeof(be32)) return std::nullopt;
        return "tunnel group " + std::to_string(tlv.As<be32>().value());
    });
    judge.Compare("TNQ_TNLGRP", stored, wanted);
}

// Whether the last read of the whole table began after `ms`. Such reads are the smoothing's, which holds each
// record against the object of its key as the object is then, and the recovery's after a restart, which a batch
// backup and its smoothing follow. The batch backup before a smoothing, which writes every live object, began
// after the read before it.
bool ReadSince(const std::optional<uint64_t>& read, const std::optional<uint64_t>& ms) {
    return read && ms && *ms < *read;
}

// A static LSP's run-time state is stored under its name id while the LSP is configured. It is written as the
// LSP changes, which a write refused or one made while this board was not master may miss, and by every batch
// backup: so one configured since before the batch that the last smoothing followed is stored. The record of
// an LSP deleted may stay until the smoothing after the next batch backup, and no longer.
void JudgeStaticLspStates(Judge& judge, std::string_view table, const ConfigPeer::Lifetimes& lifetimes,
                          const std::string& kind) {
    const zok::BackupDatabase::Table& stored = judge.Table(table);
    const auto named = [&](uint32_t nameId) { return kind + " " + std::to_string(nameId); };
    Names wanted, maybe;
    for (const auto& [nameId, since] : lifetimes.since) {
        (ReadSince(stored.readBeforeBeganMs, since) ? wanted : maybe).insert(named(nameId));
    }
    for (const auto& [nameId, deleted] : lifetimes.deleted) {
        if (!lifetimes.since.contains(nameId) && !ReadSince(stored.lastReadBeganMs, deleted)) {
            maybe.insert(named(nameId));
        }
    }
    judge.Compare(table,
                  judge.Stored(table,
                               [&](const Tlv& tlv) -> std::optional<std::string> {
                                   if (tlv.value.size() < sizeof(be32)) return std::nullopt;
                                   return named(tlv.As<be32>().value());
                               }),
                  wanted, maybe);
}

// TEM's bindings are stored as TEM made them, whether their LSP is configured or not.
void JudgeStaticLsps(const ConfigPeer& config, const TemClient& tem, Judge& judge) {
    JudgeStaticLspStates(judge, "TNQ_BISLSP", config.biSlspTimes, "bidirectional LSP");
    JudgeStaticLspStates(judge, "TNQ_STATICCRLSP", config.staticCrLspTimes, "CR-LSP");

    Names bindings;
    for (const auto& [lspNameId, binding] : tem.SlspBindings()) {
        bindings.insert("LSP " + std::to_string(lspNameId) + " bound to " + std::to_string(binding.tnlNameId));
    }
    const Names stored = judge.Stored("TNQ_SLSP_REQ", [](const Tlv& tlv) -> std::optional<std::string> {
        TlvReader subTlvs(tlv.value);
        while (const auto sub = subTlvs.Next()) {
            if (sub->type != TLV_TNQHAI_BISLSP_REQNODE_KEY || sub->value.size() < sizeof(tnqhai::BiSlspReqKey)) {
                continue;
            }
            const auto key = sub->As<tnqhai::BiSlspReqKey>();
            return "LSP " + std::to_string(key.LspNameId.value()) + " bound to " +
                   std::to_string(key.TnlNameId.value());
        }
        return std::nullopt;
    });
    judge.Compare("TNQ_SLSP_REQ", stored, bindings);
}

// A TE link's interface has its record once the interface manager has told of it, and keeps it until the link
// is deleted: one that is not configured has none, but for the interface of a tunnel of an outer layer, which the
// tunnel makes a TE link of. While IFM has not started, a link's may be missing.
void JudgeInterfaces(Router& router, Judge& judge) {
    Names links;
    for (const auto& [ifIndex, link] : router.config.TeLinks()) links.insert("interface " + std::to_string(ifIndex));
    for (const uint32_t ifIndex : router.tem.OuterLayerInterfaces()) {
        links.insert("interface " + std::to_string(ifIndex));
    }
    const Names stored = judge.Stored("TNQ_IFCB", [](const Tlv& tlv) -> std::optional<std::string> {
        if (tlv.type != kIndexKey || tlv.value.size() < sizeof(be32)) return std::nullopt;
        return "interface " + std::to_string(tlv.As<be32>().value());
    });
    if (router.IfmStarted()) {
        judge.Compare("TNQ_IFCB", stored, links);
    } else {
        judge.Compare("TNQ_IFCB", stored, {}, links);
    }
}

// The APS state of each direction of a configured ring's APS index, once the component has heard of it, is what
// the FEI last reported of that direction. The FEI reports a change once, and a report for an APS index that no
// ring has yet is dropped; nothing asks the FEI again when a ring takes the index up later. So a direction whose
// stored state is still unset, or that has no record, may lack the FEI's state until the FEI next reports it.
// Nor does TNQ wait for a batch that it asked for: the FEI drives it, so a batch that an unannounced restart of
// the FEI gave up leaves any direction's stored state behind the FEI's until the FEI sends again, which the FEI
// does, beginning the batch again, once the faults stop.
void JudgeRingAps(const ConfigPeer& config, const FeiAgent& fei, const zok::BackupDatabase::Database& db,
                  Judge& judge) {
    constexpr uint8_t kUnsetApsState = 255;
    std::set<uint32_t> apsIndexes;
    for (const cfgi::RingBasicRecord& ring : config.StoredOf<cfgi::RingBasicRecord>()) apsIndexes.insert(ring.apsIndex);
    const auto named = [](uint32_t index, uint32_t direction) {
        return "APS index " + std::to_string(index) + " direction " + std::to_string(direction);
    };
    const auto stating = [](uint32_t result, uint32_t state, uint32_t alarm) {
        return " with result " + std::to_string(result) + ", state " + std::to_string(state) + " and alarm " +
               std::to_string(alarm);
    };
    std::map<std::string, std::string> heard;  // the stored state of each direction, by its name
    Names stored;
    const auto* records = RecordsOf(db, "TNQ_RINGAPS");
    for (const auto& [key, value] : records ? *records : std::map<Record, Record>{}) {
        std::optional<tnqhai::RingApsKey> apsKey;
        std::optional<tnqhai::RingApsState> state;
        std::optional<tnqhai::RingApsAlarm> alarm;
        const std::optional<Tlv> info = TlvReader(value).Next();
        TlvReader fields(info ? info->value : std::span<const uint8_t>{});
        while (const auto field = fields.Next()) {
            if (field->type == TLV_TNQHAI_RING_APS_KEY && field->value.size() >= sizeof(tnqhai::RingApsKey)) {
                apsKey = field->As<tnqhai::RingApsKey>();
            } else if (field->type == TLV_TNQHAI_RING_APS_STATE &&
                       field->value.size() >= sizeof(tnqhai::RingApsState)) {
                state = field->As<tnqhai::RingApsState>();
            } else if (field->type == TLV_TNQHAI_RING_APS_ALARM &&
                       field->value.size() >= sizeof(tnqhai::RingApsAlarm)) {
                alarm = field->As<tnqhai::RingApsAlarm>();
            }
        }
        if (!apsKey || !state || !alarm) {
            stored.insert("an unreadable value of " + std::to_string(value.size()) + " bytes");
        } else if (state->ApsState != kUnsetApsState) {
            heard[named(apsKey->ApsIndex, apsKey->Direction)] =
                stating(state->SwitchResult, state->ApsState, alarm->AlarmEvent.value());
        }
    }
    // Of a direction that the FEI has not reported, or of a ring no longer configured, the record may stay.
    Names wanted;
    for (const auto& [key, aps] : fei.aps) {
        const std::string name = named(key.first, key.second);
        const auto state = heard.find(name);
        if (!apsIndexes.contains(key.first) || state == heard.end()) continue;
        wanted.insert(name + stating(aps.switchResult, aps.state, aps.alarmEvent));
        stored.insert(name + state->second);
    }
    judge.Compare("TNQ_RINGAPS", stored, wanted);
}

// The key and the value of a ring's records, as one name: the key's ring id and direction byte, and the value's
// TLV, which must agree with the key.
std::optional<std::string> RingRecordName(const Record& key, const Record& value, uint16_t valueType) {
    const std::optional<Tlv> keyTlv = KeyOf(key);
    const std::optional<Tlv> valueTlv = TlvReader(value).Next();
    if (!keyTlv || keyTlv->type != TLV_TNQHAI_RING_KEY || keyTlv->value.size() < sizeof(tnqhai::RingKey) || !valueTlv ||
        valueTlv->type != valueType || valueTlv->value.size() < sizeof(tnqhai::RingBw)) {
        return std::nullopt;
    }
    const auto ringKey = keyTlv->As<tnqhai::RingKey>();
    if (valueType == TLV_TNQHAI_RING_BW_INFO) {
        if (ringKey.Direction != 1 || valueTlv->As<tnqhai::RingBw>().RingId != ringKey.RingId) return std::nullopt;
        return "ring " + std::to_string(ringKey.RingId.value());
    }
    return "OAM of ring " + std::to_string(ringKey.RingId.value()) + " direction " + std::to_string(ringKey.Direction);
}

Names StoredRingRecords(const zok::BackupDatabase::Table& table, uint16_t valueType) {
    Names names;
    for (const auto& [key, value] : table.records) {
        const std::optional<std::string> named = RingRecordName(key, value, valueType);
        names.insert(named ? *named
                           : "an unreadable record of " + std::to_string(key.size()) + " and " +
                                 std::to_string(value.size()) + " bytes");
    }
    return names;
}

// A ring lives in the component from the first of its views until its basic view is deleted; its bandwidth
// record comes with its reservation or with the next batch backup, and goes with the ring. A ring that goes
// without the block that its LSPs know it by keeps its record, and so does one that went while this board was
// not master: the smoothing after the next batch backup deletes it.
Names JudgeRings(const ConfigPeer& config, Judge& judge) {
    const zok::BackupDatabase::Table& table = judge.Table("TNQ_RING");
    const std::optional<uint64_t>& lastRead = table.lastReadBeganMs;
    const std::optional<uint64_t>& readBefore = table.readBeforeBeganMs;
    std::set<uint32_t> viewed;
    const auto view = [&](const auto& records) {
        for (const auto& record : records) viewed.insert(record.ringId);
    };
    view(config.StoredOf<cfgi::RingBasicRecord>());
    view(config.StoredOf<cfgi::RingMapRecord>());
    view(config.StoredOf<cfgi::RingSinkNodeRecord>());
    view(config.StoredOf<cfgi::RingVirtualHopRecord>());
    Names wanted, maybe;
    for (const auto& [ringId, times] : config.ringTimes) {
        const std::string name = "ring " + std::to_string(ringId);
        if (ReadSince(readBefore, times.basicSince)) {
            wanted.insert(name);
            continue;
        }
        const bool gone = !viewed.contains(ringId) && times.basicDeleted && !times.viewSinceDeleted;
        if (!gone || !ReadSince(lastRead, times.basicDeleted)) maybe.insert(name);
    }
    judge.Compare("TNQ_RING", StoredRingRecords(table, TLV_TNQHAI_RING_BW_INFO), wanted, maybe);
    maybe.merge(wanted);
    return maybe;
}

// A span's OAM record is written when fault detection reports on the span of a ring that the component holds,
// or by the batch backup, and goes with its view. One that went while this board was not master stays until the
// smoothing after the next batch backup.
void JudgeRingOams(const ConfigPeer& config, Judge& judge) {
    const zok::BackupDatabase::Table& table = judge.Table("TNQ_RINGOAM");
    const std::optional<uint64_t>& lastRead = table.lastReadBeganMs;
    const std::optional<uint64_t>& readBefore = table.readBeforeBeganMs;
    // The view's directions count from 0 for the east.
    const auto named = [](const std::pair<uint32_t, uint32_t>& span) {
        return "OAM of ring " + std::to_string(span.first) + " direction " + std::to_string(span.second + 1);
    };
    Names wanted, maybe;
    for (const auto& [span, since] : config.ringOamSince) {
        const auto ring = config.ringTimes.find(span.first);
        const bool ringHeld = ring != config.ringTimes.end() && ReadSince(readBefore, ring->second.basicSince);
        (ringHeld && ReadSince(readBefore, since) ? wanted : maybe).insert(named(span));
    }
    for (const auto& [span, deleted] : config.ringOamDeleted) {
        if (!config.ringOamSince.contains(span) && !ReadSince(lastRead, deleted)) maybe.insert(named(span));
    }
    judge.Compare("TNQ_RINGOAM", StoredRingRecords(table, TLV_TNQHAI_RING_OAM_STATE), wanted, maybe);
}

// TEM's egress OAMs of IPv4 tunnels and of static CR-LSPs, stored under the key of the LSP that ends here, which
// names the tunnel by its id and its ingress, or the CR-LSP by its name id whether or not it is configured. Each is
// written as TEM names it anew, and a batch backup writes them all again.
void JudgeEgressOams(const TemClient& tem, Judge& judge) {
    const auto named = [](uint16_t tunnelId, uint32_t ingress) {
        return (std::ostringstream() << "egress OAM of tunnel " << tunnelId << " from " << std::hex << ingress).str();
    };
    const auto namedStatic = [](uint32_t lspNameId) { return "egress OAM of CR-LSP " + std::to_string(lspNameId); };
    Names wanted;
    for (const auto& [key, egress] : tem.EgressOams()) {
        if (egress.IsStaticCr()) {
            wanted.insert(namedStatic(egress.staticCrLspNameId));
        } else if (!egress.session.IsIpv6()) {
            wanted.insert(named(egress.session.tunnelId, egress.session.ipv4.extTunnelId));
        }
    }
    const Names stored = judge.Stored("TNQ_EGRESSOAM", [&](const Tlv& tlv) -> std::optional<std::string> {
        if (tlv.type == TLV_TNQHAI_STATICCRLSP_KEY && tlv.value.size() >= sizeof(be32)) {
            return namedStatic(tlv.As<be32>().value());
        }
        if (tlv.type != TLV_TNQHAI_P2P_LSP_KEY || tlv.value.size() < sizeof(tnqhai::P2pLspKey)) return std::nullopt;
        const auto key = tlv.As<tnqhai::P2pLspKey>().lsp;
        return named(key.tunnelId, key.extTunnelId);
    });
    judge.Compare("TNQ_EGRESSOAM", stored, wanted);
}

// The cross-connect of a static LSP is stored under its LSP's key while the LSP has one: of a direction of a
// configured bidirectional LSP, of a configured CR-LSP, or of a ring LSP of a ring that the component may hold.
// Every other LSP is left out of the table. The record is written as the cross-connect changes, which a board that
// is not master leaves to the batch backup after it is promoted, and by every batch backup. So the cross-connect
// of an LSP that is installed now, and was configured before the batch that the last smoothing followed, is
// stored. One installed since may still wait for its record.
void JudgeLspXcs(Router& router, const Names& rings, Judge& judge) {
    const ConfigPeer& config = router.config;
    const std::optional<uint64_t>& readBefore = judge.Table("TNQ_LSPXC").readBeforeBeganMs;
    const InstalledStaticLsps installed = InstalledStatics(router);
    const auto held = [&](const ConfigPeer::Lifetimes& lifetimes, const std::set<uint32_t>& lsps, uint32_t nameId) {
        const auto since = lifetimes.since.find(nameId);
        return lsps.contains(nameId) && since != lifetimes.since.end() && ReadSince(readBefore, since->second);
    };
    Names wanted, maybe;
    for (const cfgi::BiSlspRecord& lsp : config.StoredOf<cfgi::BiSlspRecord>()) {
        const uint32_t nameId = lsp.lspNameIndex.value();
        for (const char* direction : {"forward", "backward"}) {
            (held(config.biSlspTimes, installed.biLsps, nameId) ? wanted : maybe)
                .insert("XC of the " + std::string(direction) + " direction of bidirectional LSP " +
                        std::to_string(nameId));
        }
    }
    for (const cfgi::StaticCrLspRecord& lsp : config.StoredOf<cfgi::StaticCrLspRecord>()) {
        const uint32_t nameId = lsp.lspNameIndex.value();
        (held(config.staticCrLspTimes, installed.crLsps, nameId) ? wanted : maybe)
            .insert("XC of CR-LSP " + std::to_string(nameId));
    }
    for (const std::string& ring : rings) maybe.insert("XC of an LSP of " + ring);
    const Names stored = judge.Stored("TNQ_LSPXC", [](const Tlv& tlv) -> std::optional<std::string> {
        switch (tlv.type) {
            case TLV_TNQHAI_BISLSP_UNI_LSP_KEY: {
                if (tlv.value.size() < sizeof(tnqhai::BiSlspUniKey)) return std::nullopt;
                const auto key = tlv.As<tnqhai::BiSlspUniKey>();
                const bool forward = key.direction.value == static_cast<uint8_t>(SlspDirection::Forward);
                return "XC of the " + std::string(forward ? "forward" : "backward") +
                       " direction of bidirectional LSP " + std::to_string(key.LspNameId.value());
            }
            case TLV_TNQHAI_STATICCRLSP_KEY:
                if (tlv.value.size() < sizeof(be32)) return std::nullopt;
                return "XC of CR-LSP " + std::to_string(tlv.As<be32>().value());
            case TLV_TNQHAI_RING_LSP_KEY: {
                if (tlv.value.size() < sizeof(tnqhai::RingLspKey)) return std::nullopt;
                return "XC of an LSP of ring " + std::to_string(tlv.As<tnqhai::RingLspKey>().RingId.value());
            }
            default: return "XC of an LSP of key TLV " + std::to_string(tlv.type);
        }
    });
    judge.Compare("TNQ_LSPXC", stored, wanted, maybe);
}

}  // namespace

std::vector<std::string> StoredDisagreements(Router& router) {
    std::vector<std::string> findings;
    const zok::BackupDatabase::Database* db = router.Master().Platform().Service<zok::BackupDatabase>().Open();
    if (!db) return findings;
    Judge judge(*db, findings);
    JudgeTunnels(router.tem, judge);
    JudgeSrLsps(router.tem, judge);
    JudgeStickLabels(router.tem, judge);
    JudgeTunnelGroups(router.tem, judge);
    JudgeStaticLsps(router.config, router.tem, judge);
    JudgeInterfaces(router, judge);
    JudgeRingAps(router.config, router.fei, *db, judge);
    const Names rings = JudgeRings(router.config, judge);
    JudgeRingOams(router.config, judge);
    JudgeEgressOams(router.tem, judge);
    JudgeLspXcs(router, rings, judge);
    // The component keeps no IPv6 object in its database.
    for (const char* table : {"TNQ_TUNNEL6", "TNQ_SRLSP6", "TNQ_EGRESSOAM6"}) judge.Empty(table);
    return findings;
}

}  // namespace sim
