// The engines' entries are compared field by field where their layout is named below, and byte by byte
// otherwise; the agents' sessions and subscriptions are the TLVs as the component last sent them, compared whole.
//
// An allowance names a field that an event may change and says why. A change outside the allowances is a
// finding, even where forwarding would not notice it: the component then tells in real time one thing and
// after the event another, and one of the two is wrong.
#include "sim/agreement/event_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "tnq/state/config.h"
#include "tnq/wire/gtpoami.h"

namespace sim {
namespace {

#define TNQ_FIELD(Type, field) \
    TableField { #field, offsetof(Type, field), sizeof(Type::field) }

constexpr TableField kTunnelFields[] = {
    TNQ_FIELD(fesi::Tunnel, tunnelId),       TNQ_FIELD(fesi::Tunnel, tunnelType),
    TNQ_FIELD(fesi::Tunnel, teFlag),         TNQ_FIELD(fesi::Tunnel, workToggle),
    TNQ_FIELD(fesi::Tunnel, ucWorkLspFlag),  TNQ_FIELD(fesi::Tunnel, lspXcIndex),
    TNQ_FIELD(fesi::Tunnel, backLspXcIndex), TNQ_FIELD(fesi::Tunnel, reverseXcIndex),
    TNQ_FIELD(fesi::Tunnel, reserved1),      TNQ_FIELD(fesi::Tunnel, trafficPid),
    TNQ_FIELD(fesi::Tunnel, trafficPeriod),  TNQ_FIELD(fesi::Tunnel, wtrTime),
    TNQ_FIELD(fesi::Tunnel, tnlGrpIndex),    TNQ_FIELD(fesi::Tunnel, ucTunnelWeight),
    TNQ_FIELD(fesi::Tunnel, reverseFlag),    TNQ_FIELD(fesi::Tunnel, teFlag1),
    TNQ_FIELD(fesi::Tunnel, priLspFlag),     TNQ_FIELD(fesi::Tunnel, reverseSlspNameId),
    TNQ_FIELD(fesi::Tunnel, reverseIngress), TNQ_FIELD(fesi::Tunnel, reverseTunnelId),
    TNQ_FIELD(fesi::Tunnel, ucTnlOamLmTaps), TNQ_FIELD(fesi::Tunnel, reserved2),
    TNQ_FIELD(fesi::Tunnel, sessionId),      TNQ_FIELD(fesi::Tunnel, reserved3),
    TNQ_FIELD(fesi::Tunnel, ingress),        TNQ_FIELD(fesi::Tunnel, egress),
    TNQ_FIELD(fesi::Tunnel, extendTeFlag),
};

constexpr TableField kIlmFields[] = {
    TNQ_FIELD(fesi::Ilm, lspXcIndex),     TNQ_FIELD(fesi::Ilm, xcType),    TNQ_FIELD(fesi::Ilm, role),
    TNQ_FIELD(fesi::Ilm, flags),          TNQ_FIELD(fesi::Ilm, reserved1), TNQ_FIELD(fesi::Ilm, inLabel),
    TNQ_FIELD(fesi::Ilm, inIfIndex),      TNQ_FIELD(fesi::Ilm, ringId),    TNQ_FIELD(fesi::Ilm, ringDirection),
    TNQ_FIELD(fesi::Ilm, ringSinkNodeId), TNQ_FIELD(fesi::Ilm, reserved2), TNQ_FIELD(fesi::Ilm, uiEgressAddress),
    TNQ_FIELD(fesi::Ilm, ucInLabelVer),   TNQ_FIELD(fesi::Ilm, reserved3),
};

constexpr TableField kNhlfeFields[] = {
    TNQ_FIELD(fesi::Nhlfe, nhlfeId),
    TNQ_FIELD(fesi::Nhlfe, lspXcIndex),
    TNQ_FIELD(fesi::Nhlfe, xcType),
    TNQ_FIELD(fesi::Nhlfe, role),
    TNQ_FIELD(fesi::Nhlfe, ucRsvpFlag),
    TNQ_FIELD(fesi::Nhlfe, tunnelType),
    TNQ_FIELD(fesi::Nhlfe, tunnelId),
    TNQ_FIELD(fesi::Nhlfe, outIfIndex),
    TNQ_FIELD(fesi::Nhlfe, outLabel),
    TNQ_FIELD(fesi::Nhlfe, uiNextHop),
    TNQ_FIELD(fesi::Nhlfe, reserved1),
    TNQ_FIELD(fesi::Nhlfe, mainNhlfeId),
    TNQ_FIELD(fesi::Nhlfe, mtu),
    TNQ_FIELD(fesi::Nhlfe, reserved2),
    TNQ_FIELD(fesi::Nhlfe, bandwidth),
    TNQ_FIELD(fesi::Nhlfe, reserved3),
    TNQ_FIELD(fesi::Nhlfe, unusedIndex),
    TNQ_FIELD(fesi::Nhlfe, pir),
    TNQ_FIELD(fesi::Nhlfe, cbs),
    TNQ_FIELD(fesi::Nhlfe, pbs),
    TNQ_FIELD(fesi::Nhlfe, uiRingID),
    TNQ_FIELD(fesi::Nhlfe, uiBackupLabel),
    TNQ_FIELD(fesi::Nhlfe, reserved4),
    TNQ_FIELD(fesi::Nhlfe, ucRingDirtFlag),
    TNQ_FIELD(fesi::Nhlfe, ucRingSkNodeId),
    TNQ_FIELD(fesi::Nhlfe, ttl),
    TNQ_FIELD(fesi::Nhlfe, reserved5),
    TNQ_FIELD(fesi::Nhlfe, uiEgressAddress),
    TNQ_FIELD(fesi::Nhlfe, ucEntropyLabelCap),
    TNQ_FIELD(fesi::Nhlfe, reserved6),
};

constexpr TableField kRingFields[] = {
    TNQ_FIELD(fesi::Ring, RingID),           TNQ_FIELD(fesi::Ring, ApsIndex),
    TNQ_FIELD(fesi::Ring, EastOutIfIndex),   TNQ_FIELD(fesi::Ring, EastNextHop),
    TNQ_FIELD(fesi::Ring, WestOutIfIndex),   TNQ_FIELD(fesi::Ring, WestNextHop),
    TNQ_FIELD(fesi::Ring, RingCir),          TNQ_FIELD(fesi::Ring, RingPir),
    TNQ_FIELD(fesi::Ring, RingCbs),          TNQ_FIELD(fesi::Ring, RingPbs),
    TNQ_FIELD(fesi::Ring, EastSwitchResult), TNQ_FIELD(fesi::Ring, WestSwitchResult),
    TNQ_FIELD(fesi::Ring, LocalNodeID),      TNQ_FIELD(fesi::Ring, ProtectMode),
    TNQ_FIELD(fesi::Ring, WorkingExp),       TNQ_FIELD(fesi::Ring, ProtectionExp),
    TNQ_FIELD(fesi::Ring, reserved),         TNQ_FIELD(fesi::Ring, ucRealNodeNumber),
    TNQ_FIELD(fesi::Ring, RingMap),
};

constexpr TableField kLabelStackFields[] = {
    TNQ_FIELD(fesi::SrTeLabelStack, uiNhlfeID),     TNQ_FIELD(fesi::SrTeLabelStack, uiLspXcIndex),
    TNQ_FIELD(fesi::SrTeLabelStack, ucLspXcType),   TNQ_FIELD(fesi::SrTeLabelStack, ucLabelNum),
    TNQ_FIELD(fesi::SrTeLabelStack, usLabelFlag),   TNQ_FIELD(fesi::SrTeLabelStack, uiCT0),
    TNQ_FIELD(fesi::SrTeLabelStack, uiMtu),         TNQ_FIELD(fesi::SrTeLabelStack, labels),
    TNQ_FIELD(fesi::SrTeLabelStack, uiRemoteLabel), TNQ_FIELD(fesi::SrTeLabelStack, uiPir),
};

#undef TNQ_FIELD

constexpr uint8_t kNewMaster = uint8_t(TableEvent::Switchover) | uint8_t(TableEvent::Failover);

// The download XC type by which a down tunnel's slots are filled; the type is 0 while none is stored.
constexpr uint32_t kDirectDownload = 1;

// A field that an event may change, in the tables whose names end so ("NHLFEs" matches both engines'), and why.
struct Allowance {
    const char* table;
    const char* field;
    uint8_t events;  // of TableEvent
    uint64_t bits;   // the bits of the field that may change; 0 for all of them
    // Whether the change may come at all, from what was held before and after; null for always.
    bool (*when)(const HeldTables& before, const HeldTables& after);
    const char* why;
    // Whether it may come to this entry of the table, from what was held before and after; null for every entry.
    bool (*forEntry)(const HeldTables& before, const HeldTables& after, const std::string& table,
                     const std::string& key, TableEvent event) = nullptr;
};

uint64_t NumberOf(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

uint32_t Be32At(std::span<const uint8_t> bytes, size_t offset) {
    return offset + 4 <= bytes.size() ? static_cast<uint32_t>(NumberOf(bytes.subspan(offset, 4))) : 0;
}

std::optional<std::span<const uint8_t>> EntryOf(const HeldTables& held, const std::string& table,
                                                const std::string& key) {
    const auto found = held.tables.find(table);
    if (found == held.tables.end()) return std::nullopt;
    const auto entry = found->second.entries.find(key);
    if (entry == found->second.entries.end()) return std::nullopt;
    return std::span<const uint8_t>(entry->second);
}

// An engine's table of P2P tunnels, "<engine> tunnels", not its "P2MP tunnels".
bool IsEnginesTunnels(const std::string& table) {
    return EndsWith(table, " tunnels") && table.find(' ') + std::string_view(" tunnels").size() == table.size();
}

// ---- A down tunnel's slots, which take the download XC type only at TEM's updates ----

// The slot of the tunnel at the offset was filled or emptied: one of its XC indexes is 0 and the other is not.
bool SlotFilledOrEmptied(const HeldTables& before, const HeldTables& after, const std::string& table,
                         const std::string& key, size_t offset) {
    const auto was = EntryOf(before, table, key);
    const auto is = EntryOf(after, table, key);
    if (!was || !is || was->size() != sizeof(fesi::Tunnel) || is->size() != sizeof(fesi::Tunnel)) return false;
    return (Be32At(*was, offset) == 0) != (Be32At(*is, offset) == 0);
}

bool SentDownBeforeTheDownloadType(const HeldTables& before, const std::string& key) {
    return before.downTunnelsSentBeforeTheDownloadType.contains(key);
}

// The type moves no slot from one LSP to another: direct download fills a down tunnel's slot, any other type
// empties it.
template <size_t kSlot>
bool SlotFollowedTheDownloadType(const HeldTables& before, const HeldTables& after, const std::string& table,
                                 const std::string& key, TableEvent) {
    if (!SentDownBeforeTheDownloadType(before, key) || !SlotFilledOrEmptied(before, after, table, key, kSlot)) {
        return false;
    }
    const bool filled = Be32At(*EntryOf(before, table, key), kSlot) == 0;
    return filled == before.directDownload;
}

constexpr const char* kSlotsFollowTemsUpdates =
    "a down tunnel's slots take the download XC type only at TEM's updates, so one that TEM last sent down before "
    "the operator changed the type keeps the slots of the old type until the new master's smoothing with TEM sends "
    "it again, which fills them by direct download and empties them by any other type; its reverse cross-connect "
    "follows the primary slot's LSP";

// ---- A slot that holds the XC index of a static LSP that went ----

// Whether the engine holds an ILM, an NHLFE or a label stack of the XC index.
bool EngineHoldsXc(const HeldTables& held, const std::string& engine, uint32_t xcIndex) {
    const auto holds = [&](const char* table, size_t offset) {
        const auto found = held.tables.find(engine + " " + table);
        return found != held.tables.end() && std::ranges::any_of(found->second.entries, [&](const auto& entry) {
                   return Be32At(entry.second, offset) == xcIndex;
               });
    };
    return holds("ILMs", offsetof(fesi::Ilm, lspXcIndex)) || holds("NHLFEs", offsetof(fesi::Nhlfe, lspXcIndex)) ||
           holds("label stacks", offsetof(fesi::SrTeLabelStack, uiLspXcIndex));
}

// The tunnel's slot led into an XC index of which the engine held nothing, and leads nowhere after.
bool SlotLetGoOfAGoneLsp(const HeldTables& before, const HeldTables& after, const std::string& table,
                         const std::string& key, size_t offset) {
    const auto was = before.tables.find(table);
    const auto is = after.tables.find(table);
    if (was == before.tables.end() || is == after.tables.end()) return false;
    const auto wasEntry = was->second.entries.find(key);
    const auto isEntry = is->second.entries.find(key);
    if (wasEntry == was->second.entries.end() || isEntry == is->second.entries.end()) return false;
    const uint32_t xcIndex = Be32At(wasEntry->second, offset);
    const std::string engine = table.substr(0, table.rfind(' '));
    return xcIndex != 0 && Be32At(isEntry->second, offset) == 0 && !EngineHoldsXc(before, engine, xcIndex);
}

// Only a primary slot that TEM's last update named a static LSP in keeps an XC index so.
bool PrimaryLetGoOfAGoneLsp(const HeldTables& before, const HeldTables& after, const std::string& table,
                            const std::string& key, TableEvent) {
    return before.tunnelsNamingAStaticLsp.contains(key) &&
           SlotLetGoOfAGoneLsp(before, after, table, key, offsetof(fesi::Tunnel, lspXcIndex));
}

constexpr const char* kSlotOfAGoneLsp =
    "a slot keeps the XC index of a static LSP that went, with the slot's BFD, until TEM's next update, which the "
    "new master's smoothing with TEM is; TEM need not hear of the LSP's going, as of an LSP without its configuration";

// The BFD agent's session (TLV 14) or subscription (TLV 8) of a tunnel's slot is keyed by the tunnel's FtId and
// the slot's primary flag.
struct SlotsBfd {
    uint32_t ftId;
    bool primary;
};

std::optional<SlotsBfd> SlotsBfdOf(const std::string& table, const std::string& key) {
    const bool session = EndsWith(table, " sessions") && key.starts_with("TLV 14 ");
    const bool subscription = EndsWith(table, " subscriptions") && key.starts_with("TLV 8 ");
    if (!session && !subscription) return std::nullopt;
    const std::string_view hex = std::string_view(key).substr(key.rfind(' ') + 1);
    uint32_t ftId = 0;
    constexpr size_t kFtIdDigits = 8;
    if (hex.size() != kFtIdDigits + 2) return std::nullopt;
    if (std::from_chars(hex.data(), hex.data() + kFtIdDigits, ftId, 16).ec != std::errc{}) return std::nullopt;
    return SlotsBfd{ftId, hex.substr(kFtIdDigits) == "00"};
}

// An egress OAM's session at GTPOAM (TLV 7, 8 or 13) ends with its backward tunnel: the tunnel's body, whose last
// word is its FtId, then the sub-TLV of the XC index of the tunnel's working slot.
struct BackwardSlot {
    uint32_t ftId;
    uint32_t xcIndex;
};

std::optional<BackwardSlot> BackwardSlotOf(const std::string& key, std::span<const uint8_t> value) {
    const bool egressOam = key.starts_with("TLV " + std::to_string(gtpoami::TLV_GTPOAMI_TYPE_TTSI) + " ") ||
                           key.starts_with("TLV " + std::to_string(gtpoami::TLV_GTPOAMI_TYPE_TELSP) + " ") ||
                           key.starts_with("TLV " + std::to_string(gtpoami::TLV_GTPOAMI_TYPE_TTSI_V6) + " ");
    constexpr size_t kTail = 3 * sizeof(uint32_t);  // the FtId, the sub-TLV's type and length, its value
    if (!egressOam || value.size() < sizeof(gtpoami::TunnelBody) + kTail) return std::nullopt;
    const auto tail = value.last(kTail);
    constexpr uint32_t kXcSubTlv = uint32_t{gtpoami::TLV_GTPOAMI_TYPE_TUNNEL_XC} << 16 | sizeof(uint32_t);
    if (Be32At(tail, 4) != kXcSubTlv) return std::nullopt;
    return BackwardSlot{Be32At(tail, 0), Be32At(tail, 8)};
}

bool IsAllowed(const std::string& table, const std::string& key, const char* field, std::span<const uint8_t> was,
               std::span<const uint8_t> is, TableEvent event, const HeldTables& before, const HeldTables& after);

// GTPOAM's egress OAM session named the XC index that its backward tunnel's primary slot held, and names none
// after, or named none and names the index that the slot holds after, where every engine that holds the tunnel
// emptied or filled that slot so as an allowance lets it: one that let go of a gone LSP, or a down tunnel's that
// took the download XC type at the new master's smoothing with TEM; nothing else of the session changed. The
// session carries the index of the tunnel's working slot, so it follows the slot.
bool BackwardSlotChangedAsAllowed(const std::string& table, const std::string& key, std::span<const uint8_t> was,
                                  std::span<const uint8_t> is, TableEvent event, const HeldTables& before,
                                  const HeldTables& after) {
    if ((uint8_t(event) & kNewMaster) == 0 || table != before.gtpoamSessions || was.size() != is.size()) {
        return false;
    }
    const std::optional<BackwardSlot> slotWas = BackwardSlotOf(key, was);
    const std::optional<BackwardSlot> slotIs = BackwardSlotOf(key, is);
    if (!slotWas || !slotIs || slotWas->ftId != slotIs->ftId || (slotWas->xcIndex == 0) == (slotIs->xcIndex == 0)) {
        return false;
    }
    constexpr size_t kXcIndex = sizeof(uint32_t);
    if (!std::ranges::equal(was.first(was.size() - kXcIndex), is.first(is.size() - kXcIndex))) return false;
    const std::string ftId = std::to_string(slotWas->ftId);
    bool followed = false;
    for (const auto& [name, tunnels] : before.tables) {
        if (!EndsWith(name, " tunnels")) continue;
        const auto entry = tunnels.entries.find(ftId);
        if (entry == tunnels.entries.end()) continue;
        constexpr size_t kSlot = offsetof(fesi::Tunnel, lspXcIndex);
        const auto entryIs = EntryOf(after, name, ftId);
        if (Be32At(entry->second, kSlot) != slotWas->xcIndex || !entryIs || entryIs->size() != sizeof(fesi::Tunnel) ||
            Be32At(*entryIs, kSlot) != slotIs->xcIndex ||
            !IsAllowed(name, ftId, "lspXcIndex",
                       std::span<const uint8_t>(entry->second).subspan(kSlot, sizeof(uint32_t)),
                       entryIs->subspan(kSlot, sizeof(uint32_t)), event, before, after)) {
            return false;
        }
        followed = true;
    }
    return followed;
}

// A backup entry's bandwidth is that of the LSP in its bypass tunnel's primary slot, so it changes with the slot.
// The entry is a backup one and names the bypass, and the engine's slot of that tunnel changed where an allowance
// lets it.
bool BypassSlotChangedAsAllowed(const HeldTables& before, const HeldTables& after, const std::string& table,
                                const std::string& key, TableEvent event) {
    const auto nhlfe = EntryOf(before, table, key);
    const auto nhlfeNow = EntryOf(after, table, key);
    if (!nhlfe || !nhlfeNow || Be32At(*nhlfe, offsetof(fesi::Nhlfe, mainNhlfeId)) == 0) return false;
    const std::string engine = table.substr(0, table.rfind(' '));
    const std::string tunnels = engine + " tunnels";
    const std::string bypass = std::to_string(Be32At(*nhlfe, offsetof(fesi::Nhlfe, tunnelId)));
    const auto was = EntryOf(before, tunnels, bypass);
    const auto is = EntryOf(after, tunnels, bypass);
    if (!was || !is || was->size() != sizeof(fesi::Tunnel) || is->size() != sizeof(fesi::Tunnel)) return false;
    constexpr size_t kSlot = offsetof(fesi::Tunnel, lspXcIndex);
    constexpr size_t kSlotSize = sizeof(fesi::Tunnel::lspXcIndex);
    const auto slotWas = was->subspan(kSlot, kSlotSize);
    const auto slotIs = is->subspan(kSlot, kSlotSize);
    if (std::ranges::equal(slotWas, slotIs) ||
        !IsAllowed(tunnels, bypass, "lspXcIndex", slotWas, slotIs, event, before, after)) {
        return false;
    }
    // The bandwidth that the entry took is the one of the LSP now in the slot, as the engine has its own entry,
    // or none where the slot is empty now.
    constexpr size_t kBandwidth = offsetof(fesi::Nhlfe, bandwidth);
    constexpr size_t kBandwidthSize = sizeof(fesi::Nhlfe::bandwidth);
    const auto taken = nhlfeNow->subspan(kBandwidth, kBandwidthSize);
    const uint32_t slotLsp = static_cast<uint32_t>(NumberOf(slotIs));
    if (slotLsp == 0) return std::ranges::all_of(taken, [](uint8_t byte) { return byte == 0; });
    const auto nhlfes = after.tables.find(table);
    return nhlfes != after.tables.end() && std::ranges::any_of(nhlfes->second.entries, [&](const auto& entry) {
               const std::span<const uint8_t> own(entry.second);
               return own.size() == sizeof(fesi::Nhlfe) && Be32At(own, offsetof(fesi::Nhlfe, lspXcIndex)) == slotLsp &&
                      Be32At(own, offsetof(fesi::Nhlfe, mainNhlfeId)) == 0 &&
                      std::ranges::equal(own.subspan(kBandwidth, kBandwidthSize), taken);
           });
}

constexpr const char* kBackupFollowsBypassSlot =
    "a backup entry carries the bandwidth of the LSP in its bypass tunnel's primary slot, so it changes where an "
    "allowance lets that slot change, to that LSP's bandwidth, or to none where the slot is emptied";

// The session and subscription of a tunnel's primary or secondary slot come with the slot's XC index and go with
// it. So they may be gained across a new master where an engine's slot was filled as an allowance lets it, and
// lost where it was emptied so.
bool SlotsBfdFollowedItsSlot(const std::string& table, const std::string& key, TableEvent event,
                             const HeldTables& before, const HeldTables& after, bool gained) {
    if ((uint8_t(event) & kNewMaster) == 0) return false;
    const std::optional<SlotsBfd> slot = SlotsBfdOf(table, key);
    if (!slot) return false;
    const char* field = slot->primary ? "lspXcIndex" : "backLspXcIndex";
    const size_t offset = slot->primary ? offsetof(fesi::Tunnel, lspXcIndex) : offsetof(fesi::Tunnel, backLspXcIndex);
    constexpr size_t kSlotSize = sizeof(fesi::Tunnel::lspXcIndex);
    const std::string ftId = std::to_string(slot->ftId);
    return std::ranges::any_of(before.tables, [&](const auto& each) {
        if (!IsEnginesTunnels(each.first) || !SlotFilledOrEmptied(before, after, each.first, ftId, offset)) {
            return false;
        }
        const auto was = EntryOf(before, each.first, ftId)->subspan(offset, kSlotSize);
        const auto is = EntryOf(after, each.first, ftId)->subspan(offset, kSlotSize);
        const bool filled = NumberOf(was) == 0;
        return filled == gained && IsAllowed(each.first, ftId, field, was, is, event, before, after);
    });
}

// A stick label's ILM leads into the stack of the label's own XC index.
bool IsAStickLabelsStack(const HeldTables& held, const std::string& engine, uint32_t xcIndex) {
    const auto ilms = held.tables.find(engine + " SR-TE ILMs");
    return ilms != held.tables.end() && std::ranges::any_of(ilms->second.entries, [&](const auto& entry) {
               return Be32At(entry.second, offsetof(fesi::SrTeIlm, uiLspXcIndex)) == xcIndex;
           });
}

// The stack is an LSP's, as only those take the mark, and its mark after the event is the one that the new master's
// flag gives.
bool MarkIsTheNewMasters(const HeldTables& before, const HeldTables& after, const std::string& table,
                         const std::string& key, TableEvent) {
    const auto stack = EntryOf(after, table, key);
    if (!stack || stack->size() != sizeof(fesi::SrTeLabelStack)) return false;
    const std::string engine = table.substr(0, table.rfind(" label stacks"));
    const uint32_t xcIndex = Be32At(*stack, offsetof(fesi::SrTeLabelStack, uiLspXcIndex));
    if (IsAStickLabelsStack(before, engine, xcIndex) || IsAStickLabelsStack(after, engine, xcIndex)) return false;
    const uint64_t flags = NumberOf(
        stack->subspan(offsetof(fesi::SrTeLabelStack, usLabelFlag), sizeof(fesi::SrTeLabelStack::usLabelFlag)));
    return ((flags & fesi::kLabelFastSwitch) != 0) == (after.masterFastSwitch == TNQ_SRTP_FAST_SWITCH_ON);
}

// Each allowance is also named, with its reason, in the README's list of how the soak judges.
constexpr Allowance kAllowances[] = {
    {"label stacks", "usLabelFlag", kNewMaster, fesi::kLabelFastSwitch,
     [](const HeldTables& before, const HeldTables& after) {
         return before.masterFastSwitch != after.masterFastSwitch;
     },
     "the operator's SR-TP fast switch is an action that reaches one board and is backed up nowhere, so a new master "
     "that holds the other flag marks every LSP's stack by its own",
     MarkIsTheNewMasters},
    {"tunnels", "lspXcIndex", kNewMaster, 0, nullptr, kSlotsFollowTemsUpdates,
     SlotFollowedTheDownloadType<offsetof(fesi::Tunnel, lspXcIndex)>},
    {"tunnels", "backLspXcIndex", kNewMaster, 0, nullptr, kSlotsFollowTemsUpdates,
     SlotFollowedTheDownloadType<offsetof(fesi::Tunnel, backLspXcIndex)>},
    {"tunnels", "reverseXcIndex", kNewMaster, 0, nullptr, kSlotsFollowTemsUpdates,
     SlotFollowedTheDownloadType<offsetof(fesi::Tunnel, lspXcIndex)>},
    {"tunnels", "reverseFlag", kNewMaster, 0, nullptr, kSlotsFollowTemsUpdates,
     SlotFollowedTheDownloadType<offsetof(fesi::Tunnel, lspXcIndex)>},
    {"tunnels", "lspXcIndex", kNewMaster, 0, nullptr, kSlotOfAGoneLsp, PrimaryLetGoOfAGoneLsp},
    {"NHLFEs", "bandwidth", kNewMaster, 0, nullptr, kBackupFollowsBypassSlot, BypassSlotChangedAsAllowed},
};

// Whether an allowance covers every bit in which the field changed.
bool IsAllowed(const std::string& table, const std::string& key, const char* field, std::span<const uint8_t> was,
               std::span<const uint8_t> is, TableEvent event, const HeldTables& before, const HeldTables& after) {
    const uint64_t changed = was.size() <= sizeof(uint64_t) ? NumberOf(was) ^ NumberOf(is) : ~uint64_t{0};
    return std::ranges::any_of(kAllowances, [&](const Allowance& allowance) {
        return (allowance.events & uint8_t(event)) && EndsWith(table, allowance.table) &&
               std::string_view(allowance.field) == field &&
               (allowance.bits == 0 || (changed & ~allowance.bits) == 0) &&
               (allowance.when == nullptr || allowance.when(before, after)) &&
               (allowance.forEntry == nullptr || allowance.forEntry(before, after, table, key, event));
    });
}

std::string Hex(std::span<const uint8_t> bytes) {
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// A field of at most four bytes reads as the number it holds, a longer one as its bytes.
std::string ValueOf(std::span<const uint8_t> bytes) {
    if (bytes.size() > 4) return Hex(bytes);
    return std::to_string(NumberOf(bytes));
}

std::string KeyText(uint32_t key) { return std::to_string(key); }
std::string KeyText(const std::pair<uint32_t, uint32_t>& key) {
    return std::to_string(key.first) + "/" + std::to_string(key.second);
}
std::string KeyText(const fesi::Ipv6Bytes& key) { return Hex(key); }
std::string KeyText(const std::pair<uint16_t, std::vector<uint8_t>>& key) {
    return "TLV " + std::to_string(key.first) + " " + Hex(key.second);
}

template <class Table>
void AddEngineTable(HeldTables& into, const std::string& name, const Table& table,
                    std::span<const TableField> fields = {}) {
    HeldTables::Table& taken = into.tables[name];
    taken.fields = fields;
    table.ForEachEntry([&](const auto& key, const auto& entry) {
        const Bytes bytes = BytesOf(entry);
        taken.entries[KeyText(key)].assign(bytes.begin(), bytes.end());
    });
}

void AddEngine(HeldTables& into, const ForwardingEngine& engine) {
    const ForwardingTables& t = engine.tables;
    const std::string of = engine.name + " ";
    AddEngineTable(into, of + "tunnels", t.tunnels, kTunnelFields);
    AddEngineTable(into, of + "ILMs", t.ilms, kIlmFields);
    AddEngineTable(into, of + "NHLFEs", t.nhlfes, kNhlfeFields);
    AddEngineTable(into, of + "XC attributes", t.xcAttrs);
    AddEngineTable(into, of + "tunnel groups", t.tunnelGroups);
    AddEngineTable(into, of + "associated members", t.associatedMembers);
    AddEngineTable(into, of + "reverse LSPs", t.reverseLsps);
    AddEngineTable(into, of + "label stacks", t.labelStacks, kLabelStackFields);
    AddEngineTable(into, of + "SR-TE ILMs", t.srTeIlms);
    AddEngineTable(into, of + "SID stacks", t.sidStacks);
    AddEngineTable(into, of + "IIDs", t.iids);
    AddEngineTable(into, of + "remote labels", t.remoteLabels);
    AddEngineTable(into, of + "binding SIDs", t.bindingSids);
    AddEngineTable(into, of + "P2MP tunnels", t.p2mpTunnels);
    AddEngineTable(into, of + "P2MP ILMs", t.p2mpIlms);
    AddEngineTable(into, of + "P2MP NHLFEs", t.p2mpNhlfes);
    AddEngineTable(into, of + "GMPLS UNIs", t.gmplsUnis);
    AddEngineTable(into, of + "static LSPs", t.staticLsps);
    AddEngineTable(into, of + "rings", t.rings, kRingFields);
    AddEngineTable(into, of + "ring LSPs", t.ringLsps);
    AddEngineTable(into, of + "ring virtual nodes", t.ringVirtualNodes);
    AddEngineTable(into, of + "ring next nodes", t.ringNextNodes);
}

template <class Map>
void AddTlvs(HeldTables& into, const std::string& name, const Map& held) {
    HeldTables::Table& taken = into.tables[name];
    for (const auto& [key, tlv] : held) taken.entries[KeyText(key)] = tlv;
}

// The fields in which two entries of a layout differ, or the bytes where it has none named.
std::vector<std::string> ChangedFields(const std::string& table, const std::string& key,
                                       std::span<const TableField> fields, std::span<const uint8_t> before,
                                       std::span<const uint8_t> after, TableEvent event, const HeldTables& heldBefore,
                                       const HeldTables& heldAfter) {
    std::vector<std::string> changes;
    if (fields.empty() || before.size() != after.size()) {
        if (!std::ranges::equal(before, after) &&
            !BackwardSlotChangedAsAllowed(table, key, before, after, event, heldBefore, heldAfter)) {
            changes.push_back("bytes " + Hex(before) + " -> " + Hex(after));
        }
        return changes;
    }
    for (const TableField& field : fields) {
        const auto was = before.subspan(field.offset, field.size);
        const auto is = after.subspan(field.offset, field.size);
        if (std::ranges::equal(was, is) || IsAllowed(table, key, field.name, was, is, event, heldBefore, heldAfter)) {
            continue;
        }
        changes.push_back(std::string(field.name) + " " + ValueOf(was) + " -> " + ValueOf(is));
    }
    return changes;
}

}  // namespace

const char* NameOf(TableEvent event) {
    switch (event) {
        case TableEvent::EngineResync: return "the engines' resynchronisation";
        case TableEvent::Switchover: return "a switchover";
        case TableEvent::Failover: return "a failover";
    }
    return "an event";
}

HeldTables TakeTables(const Router& router) {
    HeldTables tables;
    AddEngine(tables, router.engine);
    AddEngine(tables, router.secondEngine);
    AddTlvs(tables, router.bfdAgent.name + " sessions", router.bfdAgent.sessions);
    AddTlvs(tables, router.bfdAgent.name + " subscriptions", router.bfdAgent.subscriptions);
    tables.gtpoamSessions = router.tpOamAgent.name + " sessions";
    AddTlvs(tables, tables.gtpoamSessions, router.tpOamAgent.sessions);
    AddTlvs(tables, router.tpOamAgent.name + " subscriptions", router.tpOamAgent.subscriptions);
    tables.masterFastSwitch = router.config.SrtpFastSwitchOf(router.Master());
    for (const cfgi::MplsDefaultRecord& record : router.config.StoredOf<cfgi::MplsDefaultRecord>()) {
        if (record.enAttribute == ConfigPeer::kDownloadXcTypeAttribute) {
            tables.directDownload = record.uiDefaultValue == kDirectDownload;
        }
    }
    for (const auto& [key, tunnel] : router.tem.Tunnels()) {
        if (tunnel.ftId != 0 && tunnel.staticLspNameId != 0)
            tables.tunnelsNamingAStaticLsp.insert(KeyText(tunnel.ftId));
        if (tunnel.ftId != 0 && !tunnel.up && router.tem.SentAt(key) < router.config.downloadTypeChangedAt) {
            tables.downTunnelsSentBeforeTheDownloadType.insert(KeyText(tunnel.ftId));
        }
    }
    return tables;
}

std::vector<std::string> ChangedTables(const HeldTables& before, const HeldTables& after, TableEvent event) {
    std::vector<std::string> findings;
    const std::string across = std::string(" across ") + NameOf(event);
    const HeldTables::Table none;
    for (const auto& [name, was] : before.tables) {
        const auto found = after.tables.find(name);
        const HeldTables::Table& is = found == after.tables.end() ? none : found->second;
        for (const auto& [key, bytes] : was.entries) {
            const auto now = is.entries.find(key);
            if (now == is.entries.end()) {
                if (SlotsBfdFollowedItsSlot(name, key, event, before, after, false)) continue;
                findings.push_back(name + " lost " + key + across + ": " + Hex(bytes));
                continue;
            }
            for (const std::string& change :
                 ChangedFields(name, key, was.fields, bytes, now->second, event, before, after)) {
                findings.push_back(name + " " + key + across + ": " + change);
            }
        }
        for (const auto& [key, bytes] : is.entries) {
            if (was.entries.contains(key) || SlotsBfdFollowedItsSlot(name, key, event, before, after, true)) continue;
            findings.push_back(name + " gained " + key + across + ": " + Hex(bytes));
        }
    }
    return findings;
}

}  // namespace sim
