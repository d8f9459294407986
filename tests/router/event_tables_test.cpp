// What the engines and the agents hold must not change when the component tells them everything again: a
// resynchronisation sends what the real-time path sent, so whatever differs shows a change that real time missed.
#include "sim/agreement/event_tables.h"

#include <cstring>
#include <set>

#include "host/backup_db.h"
#include "sim/soak/events_at_rest.h"
#include "sim/soak/workload.h"
#include "tests/router/lsp_fixture.h"
#include "tests/router/ring_fixture.h"
#include "tnq/wire/tnqhai.h"

using namespace sim;
using testing::IsEmpty;

namespace {

class EventTables : public LspTest {
protected:
    // The engines restart, are given everything anew, and must then hold what they held before.
    std::vector<std::string> ChangedByResync() {
        const HeldTables before = TakeTables(*this);
        engine.Restart();
        secondEngine.Restart();
        Settle();
        return ChangedTables(before, TakeTables(*this), TableEvent::EngineResync);
    }

    std::vector<std::string> ChangedBySwitchover() {
        const HeldTables before = TakeTables(*this);
        Switchover();
        Settle();
        Advance(std::chrono::seconds{5});
        Settle();
        return ChangedTables(before, TakeTables(*this), TableEvent::Switchover);
    }

    // A one-to-one detour beside the LSP's main path.
    Lsp DetourOf(const Lsp& main) {
        Lsp detour = main;
        detour.inLabel = TNQ_INVALID_LABEL;
        detour.outIfIndex = main.outIfIndex + 1;
        detour.outLabel = main.outLabel + 1;
        detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
        detour.bandwidth = 0;
        return detour;
    }
};

// The check names the entry and the field that an event changed, and the peers' disagreement after it; an event
// that cannot come is passed over.
TEST_F(EventTables, TheCheckNamesWhatAnEventChanged) {
    const Lsp lsp = rsvp.Connect(Transit());
    const uint32_t xc = engine.tables.IlmsOfLabel(lsp.inLabel).at(0).lspXcIndex;
    fesi::Nhlfe nhlfe = engine.tables.NhlfesOfXc(xc).at(0);
    std::vector<std::string> checked;
    const RestingEvents events{
        .cause =
            [&](TableEvent event) {
                if (event != TableEvent::Switchover) return false;
                nhlfe.mtu = 1400;
                engine.tables.nhlfes.Update({xc, nhlfe.nhlfeId}, nhlfe, 0);
                return true;
            },
        .settle = [&](TableEvent) { Settle(); },
        .check =
            [&](const std::string& when) {
                checked.push_back(when);
                return std::vector<std::string>{"a disagreement"};
            },
    };
    const std::string changed = "engine-1 NHLFEs " + std::to_string(xc) + "/" + std::to_string(nhlfe.nhlfeId) +
                                " across a switchover: mtu 1500 -> 1400";
    EXPECT_THAT(CompareAcrossEvents(*this, events), testing::ElementsAre(changed, "a disagreement"));
    EXPECT_THAT(checked, testing::ElementsAre("at rest after a switchover"));
    rsvp.Release(lsp);
    Settle();
}

// The operator's fast switch lives on the board that the action reached, so a new master that holds the other flag
// marks the stacks by its own; any other change of their flags, or one that the masters' flags do not explain, is
// a finding.
TEST_F(EventTables, AStacksFastSwitchMarkMayFollowOnlyTheNewMastersFlag) {
    StartStandby();
    Tunnel tunnel = P2pTunnel(3);
    tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    tunnel = tem.Add(tunnel);
    const TNQ_TUNNEL_KEY_S& key = tunnel.key;
    tem.AddSrLsp({.key = MakeLspKey(LspKeyType::P2p, key.tunnelId, 1,
                                    {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0}),
                  .labels = {16001, 16002}});
    Settle();
    ASSERT_EQ(engine.tables.labelStacks.size(), 1U);
    const auto marked = [&] {
        return (engine.tables.labelStacks.All().at(0).usLabelFlag & fesi::kLabelFastSwitch) != 0;
    };
    config.SetSrtpFastSwitch(1);
    Settle();
    ASSERT_TRUE(marked());

    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_FALSE(marked());
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_TRUE(marked());

    // Both boards marked: the mark the engines lost comes back with no flag of a master's to explain it.
    config.SetSrtpFastSwitch(1);
    Settle();
    ChangedBySwitchover();
    config.SetSrtpFastSwitch(1);
    Settle();
    fesi::SrTeLabelStack stack = engine.tables.labelStacks.All().at(0);
    const std::string entry = "engine-1 label stacks " + std::to_string(stack.uiLspXcIndex) + "/" +
                              std::to_string(stack.uiNhlfeID) + " across a switchover: usLabelFlag ";
    const uint16_t flags = stack.usLabelFlag;
    const auto changedFrom = [&](uint16_t held) {
        stack.usLabelFlag = held;
        engine.tables.labelStacks.Update({stack.uiLspXcIndex, stack.uiNhlfeID}, stack, 0);
        return ChangedBySwitchover();
    };
    const uint16_t unmarked = flags & ~fesi::kLabelFastSwitch;
    EXPECT_THAT(changedFrom(unmarked),
                testing::Contains(entry + std::to_string(unmarked) + " -> " + std::to_string(flags)));
    // Flags that differ explain the mark alone, not the IPv6 bit beside it.
    config.SetSrtpFastSwitch(0);
    Settle();
    const uint16_t other = unmarked ^ fesi::kLabelIpv6Lsp;
    EXPECT_THAT(changedFrom(other), testing::Contains(entry + std::to_string(other) + " -> " + std::to_string(flags)));

    // The flags differ, but the mark went the other way than the new master's flag gives.
    stack = engine.tables.labelStacks.All().at(0);
    const bool mark = (stack.usLabelFlag & fesi::kLabelFastSwitch) != 0;
    HeldTables before = TakeTables(*this);
    HeldTables after = before;
    after.masterFastSwitch = mark ? 0 : TNQ_SRTP_FAST_SWITCH_ON;
    before.masterFastSwitch = mark ? TNQ_SRTP_FAST_SWITCH_ON : 0;
    const uint16_t wentFrom = stack.usLabelFlag ^ fesi::kLabelFastSwitch;
    const be16 bytes = wentFrom;
    const std::string stackKey = std::to_string(stack.uiLspXcIndex) + "/" + std::to_string(stack.uiNhlfeID);
    std::memcpy(before.tables.at("engine-1 label stacks").entries.at(stackKey).data() +
                    offsetof(fesi::SrTeLabelStack, usLabelFlag),
                &bytes, sizeof bytes);
    EXPECT_THAT(ChangedTables(before, after, TableEvent::Switchover),
                testing::ElementsAre(entry + std::to_string(wentFrom) + " -> " + std::to_string(stack.usLabelFlag)));

    // The mark follows the new master's flag, but on the stack of a stick label, which takes none.
    std::swap(before.masterFastSwitch, after.masterFastSwitch);
    ASSERT_THAT(ChangedTables(before, after, TableEvent::Switchover), IsEmpty()) << "an LSP's stack";
    fesi::SrTeIlm stickLabel{};
    stickLabel.uiLspXcIndex = stack.uiLspXcIndex;
    const auto* ilm = reinterpret_cast<const uint8_t*>(&stickLabel);
    for (HeldTables* held : {&before, &after}) {
        held->tables["engine-1 SR-TE ILMs"].entries["stick"].assign(ilm, ilm + sizeof stickLabel);
    }
    EXPECT_THAT(ChangedTables(before, after, TableEvent::Switchover),
                testing::ElementsAre(entry + std::to_string(wentFrom) + " -> " + std::to_string(stack.usLabelFlag)));
}

// An SR-TE LSP that TEM reports down keeps its stack at the engines until its tunnel gets a new LSP. A standby
// that learns of it in a batch, beside an LSP of the tunnel that came before the report, keeps it too.
TEST_F(EventTables, ADownSrTeLspKeepsItsStackAcrossASwitchover) {
    Tunnel tunnel = P2pTunnel(3);
    tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    tunnel = tem.Add(tunnel);
    const TNQ_TUNNEL_KEY_S& key = tunnel.key;
    const auto lspOf = [&](uint16_t lspId) {
        return MakeLspKey(LspKeyType::P2p, key.tunnelId, lspId,
                          {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    };
    tem.AddSrLsp({.key = lspOf(2), .labels = {16002}});
    tem.AddSrLsp({.key = lspOf(3), .labels = {16003}});
    Settle();
    tem.DownSrTeLsp(lspOf(2));
    Settle();
    ASSERT_EQ(engine.tables.labelStacks.size(), 2U);
    StartStandby();
    Settle();
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_EQ(engine.tables.labelStacks.size(), 2U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Policing values belong to the LSP, and every NHLFE of it carries them, the detour's as much as the main path's.
TEST_F(EventTables, AnLspsNewPolicingReachesItsDetour) {
    struct Case {
        const char* name;
        uint32_t Lsp::*field;
    };
    for (const Case& each : {Case{"PIR", &Lsp::pir}, Case{"CBS", &Lsp::cbs}, Case{"PBS", &Lsp::pbs}}) {
        SCOPED_TRACE(each.name);
        Lsp main = rsvp.Connect(Transit());
        const Lsp detour = DetourOf(main);
        ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
        main.*each.field = 2;
        rsvp.Update(main);
        Settle();

        const std::vector<fesi::Nhlfe> nhlfes =
            engine.tables.NhlfesOfXc(engine.tables.IlmsOfLabel(rsvp.Current(main).inLabel).at(0).lspXcIndex);
        ASSERT_EQ(nhlfes.size(), 2U);
        for (const fesi::Nhlfe& nhlfe : nhlfes) {
            EXPECT_EQ(nhlfe.pir + nhlfe.cbs + nhlfe.pbs, 2U) << "NHLFE " << nhlfe.nhlfeId;
        }
        EXPECT_THAT(ChangedByResync(), IsEmpty());
        rsvp.Release(std::vector{main, detour});
        Settle();
    }
    ExpectNothingHeld();
}

// A client that lost its paths, as in a restart, may connect a detour that was in use again as one that is not.
// The judgement finds nothing left to do, and the engines and the standby must stop taking it as in use all the same.
TEST_F(EventTables, ADetourConnectedAgainAsIdleIsNoLongerForwardedAsInUse) {
    StartStandby();
    Settle();
    const Lsp main = rsvp.Connect(Transit());
    Lsp detour = DetourOf(main);
    ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
    const auto inUseBits = [&](const ForwardingEngine& held) {
        std::vector<uint8_t> bits;
        for (const fesi::Nhlfe& nhlfe : held.tables.nhlfes.All()) {
            if (nhlfe.outIfIndex == detour.outIfIndex && nhlfe.outLabel == detour.outLabel)
                bits.push_back(nhlfe.ucRsvpFlag & fesi::kNhlfeInUse);
        }
        return bits;
    };
    detour.detourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    rsvp.Update(detour);
    Settle();
    ASSERT_EQ(inUseBits(engine), std::vector<uint8_t>{fesi::kNhlfeInUse});

    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    EXPECT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
    EXPECT_EQ(inUseBits(engine), std::vector<uint8_t>{0});
    EXPECT_EQ(inUseBits(secondEngine), std::vector<uint8_t>{0});
    EXPECT_THAT(ChangedByResync(), IsEmpty());
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_EQ(inUseBits(engine), std::vector<uint8_t>{0});
}

// An FRR entry carries the bandwidth of its bypass tunnel's LSP, which may change after the bind.
class BypassEventTables : public EventTables {
protected:
    static constexpr uint32_t kMergeLabel = 777;

    static Lsp BypassLsp() {
        Lsp lsp = Ingress(9);
        lsp.outIfIndex = 19;
        return lsp;
    }

    Tunnel UpTunnel(const Lsp& lsp) {
        const Tunnel tunnel = tem.Add(P2pTunnel(lsp.key.tunnelId));
        rsvp.Connect(lsp);
        tem.Update(tunnel.Up());
        Settle();
        return tunnel.Up();
    }

    uint32_t FrrBandwidthOf(const Lsp& lsp) const {
        for (const fesi::Nhlfe& nhlfe :
             engine.tables.NhlfesOfXc(engine.tables.IlmsOfLabel(rsvp.Current(lsp).inLabel).at(0).lspXcIndex)) {
            if (nhlfe.mainNhlfeId != 0) return nhlfe.bandwidth[0];
        }
        ADD_FAILURE() << "no FRR entry";
        return 0;
    }
};

TEST_F(BypassEventTables, AnFrrEntryFollowsItsBypasssBandwidth) {
    const Tunnel bypass = UpTunnel(BypassLsp());
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    EXPECT_EQ(FrrBandwidthOf(lsp), BypassLsp().bandwidth);

    rsvp.GiveUpBandwidth(BypassLsp());
    Settle();
    EXPECT_EQ(FrrBandwidthOf(lsp), 0U);
    EXPECT_THAT(ChangedByResync(), IsEmpty());

    // The bypass moves to a new LSP of more bandwidth, as in a make-before-break.
    Lsp wider = Ingress(9, 2);
    wider.outIfIndex = 19;
    wider.bandwidth = 1500;
    ASSERT_EQ(rsvp.Connect(wider).code, AnswerCode::Success);
    tem.Update(bypass.Up(2));
    Settle();
    EXPECT_EQ(FrrBandwidthOf(lsp), 1500U);
    EXPECT_THAT(ChangedByResync(), IsEmpty());
}

// The download XC type decides the slots of a down tunnel only: direct download fills them, any other type empties
// them. So a new master's smoothing with TEM may fill or empty a slot of a tunnel that TEM last sent down before the
// operator changed the type, as the type now says, the slot's BFD coming or going with it. A primary slot that TEM
// named a static LSP in may let go of an XC index of which the engines hold nothing, as the LSP went. An egress OAM
// whose backward tunnel's slot empties or fills so names what the slot holds after. Any other change of a slot, of its
// BFD or of the slot that an egress OAM names is a finding.
TEST_F(BypassEventTables, ASlotAndItsBfdMayChangeOnlyAsTheirCausesSay) {
    const Tunnel up = UpTunnel(BypassLsp());
    const Tunnel down = tem.Add(P2pTunnel(4));
    Settle();
    config.ChangeMplsDefault({ConfigPeer::kDownloadXcTypeAttribute, 1U});
    Settle();
    const HeldTables held = TakeTables(*this);
    ASSERT_EQ(held.downTunnelsSentBeforeTheDownloadType, std::set<std::string>{std::to_string(down.ftId)});
    ASSERT_TRUE(held.directDownload);
    ASSERT_THAT(held.tunnelsNamingAStaticLsp, IsEmpty());

    // An XC index that the engines hold, so that no slot lets go of a gone LSP here.
    const uint32_t xc = engine.tables.tunnels.Find(up.ftId)->lspXcIndex;
    ASSERT_NE(xc, 0U);
    constexpr uint32_t kHeldNowhere = 0xABCDEF;
    const auto slotText = [&](uint32_t ftId, uint32_t was, uint32_t is) {
        return "engine-1 tunnels " + std::to_string(ftId) + " across a switchover: lspXcIndex " + std::to_string(was) +
               " -> " + std::to_string(is);
    };
    const auto sessionOf = [](uint32_t ftId) {
        char key[32];
        std::snprintf(key, sizeof key, "TLV 14 %08x00", ftId);
        return std::string(key);
    };
    const auto bfdText = [&](const char* how, uint32_t ftId) {
        return "bfd-agent sessions " + std::string(how) + " " + sessionOf(ftId) + " across a switchover: 01";
    };
    struct Case {
        const char* name;
        uint32_t ftId;
        bool direct;
        std::pair<uint32_t, uint32_t> slot;  // before and after
        std::pair<bool, bool> bfd;
        std::vector<std::string> found;
        // An egress OAM at GTPOAM whose backward tunnel is this one names the slot's XC index before and after.
        bool egressOam = false;
    };
    // The session's tail: the backward tunnel's FtId, then the sub-TLV of the XC index of its working slot.
    const std::string oamKey = "TLV 7 0202020200000008";
    const auto oamSession = [](uint32_t ftId, uint32_t xcIndex) {
        std::vector<uint8_t> value(sizeof(gtpoami::TunnelBody) + 3 * sizeof(uint32_t));
        const be32 tail[] = {ftId, static_cast<uint32_t>(gtpoami::TLV_GTPOAMI_TYPE_TUNNEL_XC << 16 | sizeof(uint32_t)),
                             xcIndex};
        std::memcpy(value.data() + value.size() - sizeof tail, tail, sizeof tail);
        return value;
    };
    const auto hex = [](const std::vector<uint8_t>& bytes) {
        std::string text;
        char digits[3];
        for (uint8_t byte : bytes) {
            std::snprintf(digits, sizeof digits, "%02x", byte);
            text += digits;
        }
        return text;
    };
    const auto oamText = [&](uint32_t ftId, uint32_t was, uint32_t is) {
        return held.gtpoamSessions + " " + oamKey + " across a switchover: bytes " + hex(oamSession(ftId, was)) +
               " -> " + hex(oamSession(ftId, is));
    };
    const std::vector<Case> cases{
        {"filled by direct download", down.ftId, true, {0, xc}, {false, true}, {}},
        {"emptied by another type", down.ftId, false, {xc, 0}, {true, false}, {}},
        {"emptied by direct download",
         down.ftId,
         true,
         {xc, 0},
         {true, false},
         {slotText(down.ftId, xc, 0), bfdText("lost", down.ftId)}},
        {"filled by another type",
         down.ftId,
         false,
         {0, xc},
         {false, true},
         {slotText(down.ftId, 0, xc), bfdText("gained", down.ftId)}},
        {"an up tunnel's, emptied",
         up.ftId,
         false,
         {xc, 0},
         {true, false},
         {slotText(up.ftId, xc, 0), bfdText("lost", up.ftId)}},
        {"moved to another LSP", down.ftId, true, {xc, xc + 1}, {true, true}, {slotText(down.ftId, xc, xc + 1)}},
        {"its BFD lost beside it", down.ftId, true, {xc, xc}, {true, false}, {bfdText("lost", down.ftId)}},
        {"its BFD gained as it empties", down.ftId, false, {xc, 0}, {false, true}, {bfdText("gained", down.ftId)}},
        {"letting go of an index held nowhere, naming no static LSP",
         up.ftId,
         true,
         {kHeldNowhere, 0},
         {true, false},
         {slotText(up.ftId, kHeldNowhere, 0), bfdText("lost", up.ftId)}},
        // The egress OAMs follow their backward tunnel's slot only where the slot may change.
        {"emptied by another type, with an egress OAM", down.ftId, false, {xc, 0}, {true, false}, {}, true},
        {"emptied by direct download, with an egress OAM",
         down.ftId,
         true,
         {xc, 0},
         {true, false},
         {slotText(down.ftId, xc, 0), bfdText("lost", down.ftId), oamText(down.ftId, xc, 0)},
         true},
        {"filled by direct download, with an egress OAM", down.ftId, true, {0, xc}, {false, true}, {}, true},
        {"filled by another type, with an egress OAM",
         down.ftId,
         false,
         {0, xc},
         {false, true},
         {slotText(down.ftId, 0, xc), bfdText("gained", down.ftId), oamText(down.ftId, 0, xc)},
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        HeldTables before = held;
        before.directDownload = each.direct;
        HeldTables after = before;
        const auto setSlot = [&](HeldTables& into, uint32_t xc) {
            std::vector<uint8_t>& row = into.tables.at("engine-1 tunnels").entries.at(std::to_string(each.ftId));
            const be32 bytes = xc;
            std::memcpy(row.data() + offsetof(fesi::Tunnel, lspXcIndex), &bytes, sizeof bytes);
        };
        const auto setBfd = [&](HeldTables& into, bool held) {
            auto& sessions = into.tables.at("bfd-agent sessions").entries;
            if (held) {
                sessions[sessionOf(each.ftId)] = {1};
            } else {
                sessions.erase(sessionOf(each.ftId));
            }
        };
        setSlot(before, each.slot.first);
        setSlot(after, each.slot.second);
        setBfd(before, each.bfd.first);
        setBfd(after, each.bfd.second);
        if (each.egressOam) {
            // The tunnel is the other engine's too; here only the first one holds it.
            for (HeldTables* tables : {&before, &after})
                tables->tables.at("engine-2 tunnels").entries.erase(std::to_string(each.ftId));
            before.tables[held.gtpoamSessions].entries[oamKey] = oamSession(each.ftId, each.slot.first);
            after.tables[held.gtpoamSessions].entries[oamKey] = oamSession(each.ftId, each.slot.second);
        }
        EXPECT_THAT(ChangedTables(before, after, TableEvent::Switchover),
                    testing::UnorderedElementsAreArray(each.found));
    }
}

// Every path's entry carries the LSP's bandwidth but for one that gave it up. A path that gave its reservation back
// on the switch to its bypass still carries it, and so loses it when another path of the LSP gives the bandwidth up,
// and has it again when that path reserves it anew.
TEST_F(BypassEventTables, APathOnItsBypassFollowsTheLspsBandwidth) {
    StartStandby();
    Advance(std::chrono::seconds{10});
    const Tunnel bypass = UpTunnel(BypassLsp());
    const Lsp main = rsvp.Connect(Ingress());
    rsvp.Bind(main, bypass, kMergeLabel);
    Settle();
    rsvp.Switch(main);
    Settle();
    Lsp detour = DetourOf(main);
    detour.bandwidth = main.bandwidth;
    detour = rsvp.Connect(detour);
    ASSERT_EQ(detour.code, AnswerCode::Success);
    const auto bandwidthOf = [&](const Lsp& path) {
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.mainNhlfeId == 0 && nhlfe.outIfIndex == path.outIfIndex) {
                return static_cast<uint32_t>(nhlfe.bandwidth[0]);
            }
        }
        ADD_FAILURE() << "no entry of the path by " << path.outIfIndex;
        return 0U;
    };
    ASSERT_EQ(bandwidthOf(main), main.bandwidth);

    rsvp.GiveUpBandwidth(detour);
    Settle();
    EXPECT_EQ(bandwidthOf(main), 0U);
    EXPECT_THAT(ChangedByResync(), IsEmpty()) << "given up";
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty()) << "given up";

    ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
    EXPECT_EQ(bandwidthOf(main), main.bandwidth);
    EXPECT_EQ(bandwidthOf(detour), main.bandwidth);
    EXPECT_THAT(ChangedByResync(), IsEmpty()) << "reserved anew";
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty()) << "reserved anew";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// An LSP gives up its bandwidth, whether its path still holds it or has given it back already on the switch to its
// bypass. Its own entry then carries none, on either board: a new master sends the engines what the old one did.
TEST_F(BypassEventTables, AnLspThatGivesUpItsBandwidthHasNoneOnTheStandbyEither) {
    StartStandby();
    Advance(std::chrono::seconds{10});
    const Tunnel bypass = UpTunnel(BypassLsp());
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "on its bypass" : "holding its bandwidth");
        const Lsp lsp = rsvp.Connect(Ingress());
        if (switched) {
            rsvp.Bind(lsp, bypass, kMergeLabel);
            Settle();
            rsvp.Switch(lsp);
            Settle();
        }
        rsvp.GiveUpBandwidth(lsp);
        Settle();
        ASSERT_FALSE(resm.Holds(lsp));
        size_t own = 0;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.mainNhlfeId != 0 || nhlfe.outIfIndex != lsp.outIfIndex) continue;
            EXPECT_EQ(nhlfe.bandwidth[0], 0U);
            ++own;
        }
        EXPECT_EQ(own, 1U);
        EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
        EXPECT_THAT(Disagreements(*this), IsEmpty());
        rsvp.Release(rsvp.Current(lsp));
        Settle();
    }
}

// The soak's calm after an event asks the paths of an LSP of several paths for again, as a smoothing passes over one
// that a new master never heard of, and gives back once more the bandwidth of those that had given it back. A path
// that RSVP softly preempted, and that the engines still forward, stays as it was: asked for, it would reserve its
// bandwidth anew and give it back by a plain release, after which its entry carries the LSP's bandwidth. One that
// the new master never heard of is asked for all the same.
class SoakCalmEventTables : public EventTables {
protected:
    using Bandwidths = std::vector<std::optional<uint32_t>>;
    static constexpr uint32_t kNone = 0;

    SoakCalmEventTables() {
        StartStandby();
        Advance(std::chrono::seconds{10});
    }

    // The main entry of the path at each engine, if the engine has one.
    Bandwidths BandwidthsOf(const Lsp& path) const {
        Bandwidths bandwidths;
        for (const ForwardingEngine* each : {&engine, &secondEngine}) {
            std::optional<uint32_t>& bandwidth = bandwidths.emplace_back();
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                if (nhlfe.mainNhlfeId == 0 && nhlfe.outIfIndex == path.outIfIndex) bandwidth = nhlfe.bandwidth[0];
            }
        }
        return bandwidths;
    }

    static Lsp OtherPathOf(const Lsp& lsp) {
        Lsp other = lsp;
        other.outIfIndex = lsp.outIfIndex + 1;
        other.outLabel = lsp.outLabel + 1;
        return other;
    }

    void Calm() {
        workload_.RepeatDetours();
        Settle();
        workload_.RepeatBandwidthReleases();
        Settle();
    }

private:
    Random random_{1};
    Workload workload_{*this, random_, 1};
};

TEST_F(SoakCalmEventTables, ASoftlyPreemptedPathStaysWithoutBandwidth) {
    const Lsp preempted = rsvp.Connect(Ingress());
    rsvp.GiveUpBandwidth(preempted);
    Settle();
    const Lsp anew = OtherPathOf(preempted);
    ASSERT_EQ(rsvp.Connect(anew).code, AnswerCode::Success);
    const uint32_t bandwidth = preempted.bandwidth;
    ASSERT_EQ(BandwidthsOf(preempted), (Bandwidths{kNone, kNone}));
    ASSERT_EQ(BandwidthsOf(anew), (Bandwidths{bandwidth, bandwidth}));

    const HeldTables before = TakeTables(*this);
    Switchover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    Calm();
    EXPECT_EQ(BandwidthsOf(preempted), (Bandwidths{kNone, kNone}));
    EXPECT_EQ(BandwidthsOf(anew), (Bandwidths{bandwidth, bandwidth}));
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(SoakCalmEventTables, ASoftlyPreemptedPathThatTheNewMasterNeverHeardOfIsAskedForAgain) {
    const Lsp heard = rsvp.Connect(Ingress());
    const Lsp unheard = OtherPathOf(heard);
    bus.Drop({.from = Master().id, .to = Standby().id}, SIZE_MAX);
    ASSERT_EQ(rsvp.Connect(unheard).code, AnswerCode::Success);
    rsvp.GiveUpBandwidth(heard);
    Settle();

    Failover();
    bus.Calm();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(BandwidthsOf(unheard), (Bandwidths{std::nullopt, std::nullopt})) << "the new master never heard of it";
    Calm();
    EXPECT_TRUE(BandwidthsOf(unheard).at(0).has_value());
    EXPECT_TRUE(BandwidthsOf(unheard).at(1).has_value());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A transit LSP that leaves by the same label, interface and next hop does not forward the path that the new master
// never heard of.
TEST_F(SoakCalmEventTables, AnotherLspLeavingAlikeDoesNotForwardAPathThatTheNewMasterNeverHeardOf) {
    const Lsp heard = rsvp.Connect(Ingress());
    const Lsp unheard = OtherPathOf(heard);
    Lsp alike = Transit(2);
    alike.outIfIndex = unheard.outIfIndex;
    alike.outLabel = unheard.outLabel;
    alike.nextHop = unheard.nextHop;
    ASSERT_EQ(rsvp.Connect(alike).code, AnswerCode::Success);
    Settle();
    bus.Drop({.from = Master().id, .to = Standby().id}, SIZE_MAX);
    ASSERT_EQ(rsvp.Connect(unheard).code, AnswerCode::Success);
    rsvp.GiveUpBandwidth(heard);
    Settle();

    // The entries at each engine that leave by the path's label, interface and next hop.
    const auto leavingAlike = [&] {
        std::vector<size_t> counts;
        for (const ForwardingEngine* each : {&engine, &secondEngine}) {
            counts.push_back(std::ranges::count_if(each->tables.nhlfes.All(), [&](const fesi::Nhlfe& nhlfe) {
                return nhlfe.mainNhlfeId == 0 && nhlfe.outLabel == unheard.outLabel &&
                       nhlfe.outIfIndex == unheard.outIfIndex && nhlfe.uiNextHop == unheard.nextHop;
            }));
        }
        return counts;
    };
    ASSERT_EQ(leavingAlike(), (std::vector<size_t>{2, 2}));
    Failover();
    bus.Calm();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(leavingAlike(), (std::vector<size_t>{1, 1})) << "the new master never heard of it";
    Calm();
    EXPECT_EQ(leavingAlike(), (std::vector<size_t>{2, 2}));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A softly preempted path that the engines forward stays as it was where another LSP leaves by the same label,
// interface and next hop: the entry of the LSP's cross-connect tells them apart, which its other path shows.
TEST_F(SoakCalmEventTables, ASoftlyPreemptedPathThatAnotherLspLeavesAlikeStaysWithoutBandwidth) {
    const Lsp preempted = rsvp.Connect(Ingress());
    Lsp alike = Transit(2);
    alike.outIfIndex = preempted.outIfIndex;
    alike.outLabel = preempted.outLabel;
    alike.nextHop = preempted.nextHop;
    ASSERT_EQ(rsvp.Connect(alike).code, AnswerCode::Success);
    rsvp.GiveUpBandwidth(preempted);
    Settle();
    const Lsp anew = OtherPathOf(preempted);
    ASSERT_EQ(rsvp.Connect(anew).code, AnswerCode::Success);
    ASSERT_EQ(BandwidthsOf(anew), (Bandwidths{preempted.bandwidth, preempted.bandwidth}));

    const HeldTables before = TakeTables(*this);
    Switchover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    Calm();
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// So it does where every path of the LSP leaves alike with another LSP's: a transit LSP's in-label shows its
// cross-connect.
TEST_F(SoakCalmEventTables, ASoftlyPreemptedPathOfATransitLspThatAnotherLspLeavesAlikeEverywhereStaysAsItWas) {
    const Lsp preempted = rsvp.Connect(Transit());
    Lsp alike = Ingress();
    alike.outIfIndex = preempted.outIfIndex;
    alike.outLabel = preempted.outLabel;
    alike.nextHop = preempted.nextHop;
    ASSERT_EQ(rsvp.Connect(alike).code, AnswerCode::Success);
    rsvp.GiveUpBandwidth(preempted);
    Settle();
    ASSERT_EQ(rsvp.Connect(OtherPathOf(preempted)).code, AnswerCode::Success);
    ASSERT_EQ(rsvp.Connect(OtherPathOf(alike)).code, AnswerCode::Success);
    Settle();

    const HeldTables before = TakeTables(*this);
    Switchover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    Calm();
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// And where it is an ingress LSP, which has no in-label: its cross-connect is the one that holds its path and is no
// cross-connect of the transit LSPs that leave alike, which their in-labels show.
TEST_F(SoakCalmEventTables, ASoftlyPreemptedPathOfAnIngressLspThatATransitLspLeavesAlikeEverywhereStaysAsItWas) {
    const Lsp preempted = rsvp.Connect(Ingress());
    Lsp alike = Transit();
    ASSERT_EQ(alike.outLabel, preempted.outLabel);
    ASSERT_EQ(rsvp.Connect(alike).code, AnswerCode::Success);
    rsvp.GiveUpBandwidth(preempted);
    Settle();
    const Lsp anew = OtherPathOf(preempted);
    ASSERT_EQ(rsvp.Connect(anew).code, AnswerCode::Success);
    ASSERT_EQ(rsvp.Connect(OtherPathOf(alike)).code, AnswerCode::Success);
    Settle();

    const HeldTables before = TakeTables(*this);
    Switchover();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    Calm();
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The transit LSP's entry of a path that the new master never heard of does not count as the ingress LSP's, though
// its cross-connect comes first.
TEST_F(SoakCalmEventTables, ATransitLspLeavingAlikeEverywhereDoesNotForwardAPathThatTheNewMasterNeverHeardOf) {
    const Lsp alike = rsvp.Connect(Transit());
    ASSERT_EQ(rsvp.Connect(OtherPathOf(alike)).code, AnswerCode::Success);
    const Lsp heard = rsvp.Connect(Ingress());
    const Lsp unheard = OtherPathOf(heard);
    Settle();
    bus.Drop({.from = Master().id, .to = Standby().id}, SIZE_MAX);
    ASSERT_EQ(rsvp.Connect(unheard).code, AnswerCode::Success);
    rsvp.GiveUpBandwidth(heard);
    Settle();

    // The cross-connects at each engine that leave by the path's label, interface and next hop.
    const auto leavingAlike = [&] {
        std::vector<std::set<uint32_t>> crossConnects;
        for (const ForwardingEngine* each : {&engine, &secondEngine}) {
            std::set<uint32_t>& found = crossConnects.emplace_back();
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                if (nhlfe.mainNhlfeId == 0 && nhlfe.outLabel == unheard.outLabel &&
                    nhlfe.outIfIndex == unheard.outIfIndex && nhlfe.uiNextHop == unheard.nextHop) {
                    found.insert(nhlfe.lspXcIndex);
                }
            }
        }
        return crossConnects;
    };
    const std::vector<std::set<uint32_t>> both = leavingAlike();
    ASSERT_EQ(both.at(0).size(), 2U);
    Failover();
    bus.Calm();
    Settle();
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(leavingAlike().at(0).size(), 1U) << "the new master never heard of it";
    Calm();
    EXPECT_EQ(leavingAlike(), both);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A client has one set of traffic parameters for an LSP: the soak's RSVP signals a cross-connect that it draws anew,
// and that joins an LSP that it lists, with the LSP's. The component keeps an LSP's rates on a join, so a drawn
// cross-connect that brought others would hand them to the LSP at the smoothing after a switchover.
TEST_F(EventTables, ACrossConnectThatTheSoakJoinsToAnLspBringsTheLspsPolicing) {
    StartStandby();
    Advance(std::chrono::seconds{10});
    Random random(1);
    Workload workload(*this, random, 1);
    Lsp detour = DetourOf(Transit());
    ASSERT_EQ(rsvp.Connect(detour).code, AnswerCode::Success);
    detour.pir = 2;
    rsvp.Update(detour);
    Settle();
    workload.Connect();
    Settle();
    ASSERT_EQ(rsvp.Current(Transit()).code, AnswerCode::Success) << "the workload draws the LSP's main path";
    rsvp.Release(rsvp.Current(detour));
    Settle();
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U);
    ASSERT_EQ(engine.tables.nhlfes.All().at(0).pir, 2U);

    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// So does one that joins an LSP that the client lists by its in-segment alone: a path that gave up its out-segment
// still has the LSP's rates, and the component keeps them for the LSP.
TEST_F(EventTables, ACrossConnectThatTheSoakJoinsToAnLspOfItsInSegmentAloneBringsTheLspsPolicing) {
    StartStandby();
    Advance(std::chrono::seconds{10});
    Random random(1);
    Workload workload(*this, random, 1);
    Lsp elsewhere = DetourOf(Transit());
    elsewhere.detourFlag = 0;
    ASSERT_EQ(rsvp.Connect(elsewhere).code, AnswerCode::Success);
    elsewhere.pir = 2;
    rsvp.Update(elsewhere);
    Settle();
    rsvp.Release(rsvp.Current(elsewhere), RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_FALSE(rsvp.Current(elsewhere).HasOut()) << "the client lists the LSP by its in-segment alone";
    workload.Connect();
    Settle();
    ASSERT_EQ(rsvp.Current(Transit()).code, AnswerCode::Success) << "the workload draws the LSP's main path";
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U);
    ASSERT_EQ(engine.tables.nhlfes.All().at(0).pir, 2U);

    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// An egress OAM's session at GTPOAM carries its backward tunnel while TEM has that tunnel.
class EgressOamEventTables : public EventTables {
protected:
    EgressOamEventTables() { StartFaultAgent(tpOamAgent); }

    size_t NestedTlvs() const {
        size_t count = 0;
        for (const auto& [key, value] : tpOamAgent.sessions) {
            TlvReader tlvs(value, sizeof(gtpoami::Ttsi));
            while (tlvs.Next()) ++count;
        }
        return count;
    }

    // The cross-connect that the backward tunnel's sub-TLV names in each session that carries one.
    std::vector<uint32_t> NestedXcIndexes() const {
        std::vector<uint32_t> xcIndexes;
        for (const auto& [key, value] : tpOamAgent.sessions) {
            TlvReader tlvs(
                value, key.first == gtpoami::TLV_GTPOAMI_TYPE_TELSP ? sizeof(gtpoami::Telsp) : sizeof(gtpoami::Ttsi));
            while (auto tlv = tlvs.Next()) {
                if (tlv->type != gtpoami::TLV_GTPOAMI_TYPE_TUNNEL) continue;
                TlvReader subTlvs(tlv->value, sizeof(gtpoami::TunnelBody));
                while (auto sub = subTlvs.Next()) {
                    if (sub->type == gtpoami::TLV_GTPOAMI_TYPE_TUNNEL_XC) xcIndexes.push_back(sub->As<be32>());
                }
            }
        }
        return xcIndexes;
    }
};

TEST_F(EgressOamEventTables, ASessionLosesTheBackwardTunnelThatTemDeletes) {
    StartStandby();
    tem.Update({.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x02020202),
                .oam = {.reqMode = kBfdSession, .backwardStId = 2}});
    const Tunnel backward = tem.Add(P2pTunnel(2));
    Settle();
    ASSERT_EQ(NestedTlvs(), 1U);
    tem.Delete(backward);
    Settle();
    EXPECT_EQ(NestedTlvs(), 0U);
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
}

// A backward tunnel that TEM's smoothing no longer names is aged, and leaves the session as a delete would.
TEST_F(EgressOamEventTables, ASessionLosesTheBackwardTunnelThatAgesAfterTemsSmoothing) {
    StartStandby();
    tem.Update({.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x02020202),
                .oam = {.reqMode = kBfdSession, .backwardStId = 2}});
    const Tunnel backward = tem.Add(P2pTunnel(2));
    Settle();
    ASSERT_EQ(NestedTlvs(), 1U);
    tem.Forget(backward);
    RestartClient(tem);
    Advance(std::chrono::seconds{10});
    Settle();
    ASSERT_FALSE(engine.tables.tunnels.Find(backward.ftId));
    EXPECT_EQ(NestedTlvs(), 0U);
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
}

// RSVP tells TEM of the LSP that a GMPLS tunnel is up over as of any other, so the soak's TEM takes the tunnel down
// when RSVP releases that LSP: a session whose backward tunnel it is then names no cross-connect, as a new master
// that hears of no such LSP names none.
TEST_F(EgressOamEventTables, TheSoaksTemTakesDownAGmplsBackwardTunnelWhoseLspRsvpReleased) {
    StartIfm();
    StartStandby();
    Random random(1);
    Workload workload(*this, random, 1);
    workload.ReportDataLinks();
    workload.AddGmplsTunnel();
    Settle();
    workload.ReserveGmpls();
    Settle();
    workload.React();
    Settle();
    RsvpClient* owner = nullptr;
    for (RsvpClient* each : RsvpInstances()) {
        if (!each->GmplsLsps().empty()) owner = each;
    }
    ASSERT_TRUE(owner);
    const GmplsLsp lsp = owner->GmplsLsps().begin()->second;
    ASSERT_EQ(lsp.connectCode, AnswerCode::Success);
    const TNQ_TUNNEL_KEY_S key = GmplsTunnel(lsp.key.tunnelId).key;
    tem.Update(tem.Tunnels().at(key).Up(lsp.key.lspId));
    tem.Update({.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x02020202),
                .oam = {.reqMode = kBfdSession, .backwardStId = tem.Tunnels().at(key).stId}});
    Settle();
    ASSERT_THAT(NestedXcIndexes(), testing::ElementsAre(testing::Ne(0U)));

    owner->ReleaseGmpls(lsp);
    Settle();
    workload.React();
    Settle();
    EXPECT_FALSE(tem.Tunnels().at(key).up);
    EXPECT_THAT(NestedXcIndexes(), testing::ElementsAre(0U));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
}

// A backward tunnel that leaves the name index, renamed or giving it to another, leaves the session too.
TEST_F(EgressOamEventTables, ASessionLosesTheBackwardTunnelThatLeavesItsName) {
    StartStandby();
    tem.Update({.session = MakeTunnelKey(TunnelKeyType::P2p, kLocalLsrId, 7, 0x02020202),
                .oam = {.reqMode = kBfdSession, .backwardStId = 2}});
    Tunnel backward = tem.Add(P2pTunnel(2));
    Settle();
    ASSERT_EQ(NestedTlvs(), 1U);
    backward.stId = 77;
    tem.Update(backward);
    Settle();
    EXPECT_EQ(NestedTlvs(), 0U) << "renamed";
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty()) << "renamed";

    backward.stId = 2;
    tem.Update(backward);
    Settle();
    ASSERT_EQ(NestedTlvs(), 1U);
    Tunnel taker = P2pTunnel(3);
    taker.stId = 77;
    taker = tem.Add(taker);
    taker.stId = 2;
    tem.Update(taker);
    Settle();
    EXPECT_EQ(NestedTlvs(), 1U) << "the name's new holder";
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty()) << "the name taken";
}

// A slot whose BFD session TNQ adds has its state subscribed once the add is answered, whether or not TEM asked for
// the state as well; a new master, or an agent that comes back, renews that subscription with the others.
class BfdEventTables : public EventTables {
protected:
    BfdEventTables() { StartFaultAgent(bfdAgent); }

    std::set<FaultAgent::SubscriptionKey> Subscribed() const {
        std::set<FaultAgent::SubscriptionKey> keys;
        for (const auto& [key, tlv] : bfdAgent.subscriptions) keys.insert(key);
        return keys;
    }
};

TEST_F(BfdEventTables, ASlotWhoseSessionTnqAddedIsSubscribedAgainAfterASwitchover) {
    StartStandby();
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    rsvp.Connect(Ingress(1, 2));
    tem.Update(tunnel.Up(1, 2));
    Settle();
    const std::set wanted{FaultAgent::TeLspSubscription(tunnel.ftId, 0), FaultAgent::TeLspSubscription(tunnel.ftId, 1)};
    ASSERT_EQ(Subscribed(), wanted);
    ASSERT_EQ(bfdAgent.sessions.size(), 1U);

    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    RestartFaultAgent(bfdAgent);
    Advance(std::chrono::seconds{10});
    EXPECT_EQ(Subscribed(), wanted) << "after the agent's restart";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// GTPOAM holds a tunnel's OAM state subscribed with the service type that the tunnel has, as a new master tells it.
class TpOamEventTables : public EventTables {
protected:
    TpOamEventTables() {
        StartStandby();
        StartFaultAgent(tpOamAgent);
    }

    uint8_t SubscribedServiceType(const Tunnel& tunnel) const {
        const auto held = tpOamAgent.subscriptions.find(FaultAgent::TunnelSubscription(tunnel.stId));
        if (held == tpOamAgent.subscriptions.end()) {
            ADD_FAILURE() << "tunnel " << tunnel.stId << " is not subscribed";
            return 0xff;
        }
        return Load<gfdi::TunnelValue>(held->second).OamServiceType;
    }
};

// The session's add is answered with a subscription whatever TEM asked, so a session alone is subscribed too.
TEST_F(TpOamEventTables, ASubscriptionTakesAServiceTypeThatChangesAlone) {
    struct Case {
        uint8_t reqMode, from, to;
    };
    const Case cases[] = {{kBfdSubscription, 1, 2},
                          {kBfdSubscription, 0, 1},
                          {kBfdSubscription, 2, 0},
                          {kBfdSession | kBfdSubscription, 1, 2},
                          {kBfdSession | kBfdSubscription, 0, 2},
                          {kBfdSession, 2, 1}};
    uint16_t id = 1;
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << unsigned{each.reqMode} << ", type " << unsigned{each.from}
                                        << " to " << unsigned{each.to});
        Tunnel tunnel = P2pTunnel(id++);
        tunnel.oam = OamSettings{.reqMode = each.reqMode, .serviceType = each.from};
        tunnel = tem.Add(tunnel);
        Settle();
        ASSERT_EQ(SubscribedServiceType(tunnel), each.from);
        tunnel.oam->serviceType = each.to;
        tem.Update(tunnel);
        Settle();
        EXPECT_EQ(SubscribedServiceType(tunnel), each.to);
        EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    }
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// GTPOAM's late word on a tunnel that has gone, once another tunnel has taken its name index, must not take away
// the subscription that the newer tunnel's session holds, though TEM asks that one for the session alone.
TEST_F(TpOamEventTables, AWordOnAGoneTunnelLeavesTheSubscriptionOfASessionThatTookItsName) {
    Tunnel gone = P2pTunnel(1);
    gone.oam = OamSettings{.reqMode = kBfdSession | kBfdSubscription, .serviceType = 1};
    gone = tem.Add(gone);
    Settle();
    const auto key = FaultAgent::TunnelSubscription(gone.stId);
    ASSERT_TRUE(tpOamAgent.subscriptions.contains(key));
    const Payload goneValue = tpOamAgent.subscriptions.at(key);
    Tunnel successor = P2pTunnel(2);
    successor.oam = OamSettings{.reqMode = kBfdSession, .serviceType = 1};
    successor = tem.Add(successor);
    Settle();
    tem.Delete(gone);
    Settle();
    successor.stId = gone.stId;
    tem.Update(successor);
    Settle();
    ASSERT_NE(successor.ftId, gone.ftId);
    EXPECT_TRUE(tpOamAgent.subscriptions.contains(key));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());

    tpOamAgent.Notify(Compose([&](TlvWriter& out) {
        auto tlv = out.Open(key.first);
        out.AddBytes(goneValue);
    }));
    Settle();
    EXPECT_TRUE(tpOamAgent.subscriptions.contains(key));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// An update that gives a tunnel another tunnel's name index and its first OAM at once sets the OAM up under the new
// index, as TEM's smoothing gives it to a new master.
TEST_F(TpOamEventTables, AnUpdateThatRenamesATunnelTakesTheOamItBrings) {
    Tunnel holder = P2pTunnel(1);
    holder.oam = OamSettings{.reqMode = kBfdSession | kBfdSubscription, .serviceType = 1};
    holder = tem.Add(holder);
    Tunnel renamed = tem.Add(P2pTunnel(2));
    Settle();
    renamed.stId = holder.stId;
    renamed.oam = OamSettings{.reqMode = kBfdSession | kBfdSubscription, .serviceType = 1};
    tem.Update(renamed);
    Settle();
    const auto subscription = FaultAgent::TunnelSubscription(renamed.stId);
    ASSERT_TRUE(tpOamAgent.subscriptions.contains(subscription));
    EXPECT_EQ(Load<gfdi::TunnelValue>(tpOamAgent.subscriptions.at(subscription)).FTID, renamed.ftId);
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

// A slot's session is answered with the subscription of its state, so a session that stays keeps it, as a new
// master's renewal gives it, when TEM no longer asks for the state.
TEST_F(BfdEventTables, ASlotsSessionThatStaysKeepsItsSubscription) {
    StartStandby();
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    tunnel = tunnel.Up(1);
    tem.Update(tunnel);
    Settle();
    const auto subscription = FaultAgent::TeLspSubscription(tunnel.ftId, 0);
    ASSERT_TRUE(bfdAgent.subscriptions.contains(subscription));
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
    tem.Update(tunnel);
    Settle();
    EXPECT_TRUE(bfdAgent.subscriptions.contains(subscription));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
}

// The agent's sessions and subscriptions name the tunnel by its StId as well: a new name reaches them, and a name that
// another tunnel takes leaves them without one.
TEST_F(BfdEventTables, TheSessionsAndSubscriptionsOfATunnelTakeItsNewName) {
    StartStandby();
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_PRIMARY] = kBfdSession;
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSubscription;
    tunnel.tunnelBfd = BfdTimers{};
    tunnel.bfdForTunnel = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    rsvp.Connect(Ingress(1, 2));
    tem.Update(tunnel.Up(1, 2));
    Settle();
    ASSERT_EQ(bfdAgent.sessions.size(), 2U);
    ASSERT_EQ(bfdAgent.subscriptions.size(), 3U);
    const auto namesOf = [&] {
        std::multiset<uint32_t> names;
        for (const auto& [key, add] : bfdAgent.sessions) {
            names.insert(key.first == bfdi::TLV_BFDI_TYPE_ADD_TUNNEL ? Load<bfdi::AddTunnel>(add).key.StId.value()
                                                                     : Load<bfdi::AddTeLsp>(add).key.StId.value());
        }
        for (const auto& [key, value] : bfdAgent.subscriptions) {
            if (key.first == gfdi::TLV_GFDI_TYPE_TELSP) names.insert(Load<gfdi::TeLspValue>(value).TunnelNameIndex);
        }
        return names;
    };

    tunnel = tunnel.Up(1, 2);
    tunnel.stId = 77;
    tem.Update(tunnel);
    Settle();
    EXPECT_EQ(namesOf(), (std::multiset<uint32_t>{77, 77, 77, 77})) << "renamed";
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty()) << "renamed";

    Tunnel taker = P2pTunnel(2);
    taker.stId = 77;
    tem.Add(taker);
    Settle();
    EXPECT_EQ(namesOf(), (std::multiset<uint32_t>{0, 0, 0, 0})) << "its name taken";
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty()) << "its name taken";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// TEM's updates of a tunnel that names a static LSP in its primary slot go no further, so its hot-standby slot
// still names an LSP that RSVP released. The slot's session and subscription go with the LSP, as a new master,
// which knows no such LSP, leaves them out.
TEST_F(BfdEventTables, ASlotsSessionGoesWithTheLspThatRsvpReleases) {
    StartStandby();
    Tunnel tunnel = P2pTunnel(1);
    tunnel.lspBfd = BfdTimers{};
    tunnel.bfdModes[TNQ_SLOT_SECONDARY] = kBfdSession | kBfdSubscription;
    tunnel = tem.Add(tunnel);
    rsvp.Connect(Ingress(1, 1));
    const Lsp hotStandby = rsvp.Connect(Ingress(1, 2));
    tunnel = tunnel.Up(1, 2);
    tem.Update(tunnel);
    Settle();
    const auto session = BfdAgent::TeLspSession(tunnel.ftId, 1);
    const auto subscription = FaultAgent::TeLspSubscription(tunnel.ftId, 1);
    ASSERT_TRUE(bfdAgent.sessions.contains(session));
    ASSERT_TRUE(bfdAgent.subscriptions.contains(subscription));

    tunnel.staticLspNameId = 5;
    tem.Update(tunnel);
    rsvp.Release(hotStandby);
    tem.Update(tunnel.Up(1));
    Settle();
    EXPECT_FALSE(bfdAgent.sessions.contains(session));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(subscription));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// GTPOAM subscribes a tunnel's state when it answers the session's add, so a session that stays keeps the
// subscription that TEM no longer asks for, as a new master's renewal gives it.
TEST_F(TpOamEventTables, ASessionThatStaysKeepsItsSubscription) {
    Tunnel tunnel = P2pTunnel(1);
    tunnel.oam = OamSettings{.reqMode = kBfdSession | kBfdSubscription, .serviceType = 1};
    tunnel = tem.Add(tunnel);
    Settle();
    ASSERT_EQ(SubscribedServiceType(tunnel), 1);
    tunnel.oam->reqMode = kBfdSession;
    tem.Update(tunnel);
    Settle();
    EXPECT_TRUE(tpOamAgent.subscriptions.contains(FaultAgent::TunnelSubscription(tunnel.stId)));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());

    tunnel.oam->reqMode = 0;
    tem.Update(tunnel);
    Settle();
    EXPECT_FALSE(tpOamAgent.subscriptions.contains(FaultAgent::TunnelSubscription(tunnel.stId)));
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_EQ(tpOamAgent.Unanswered(), 0u);
}

class RingEventTables : public RingRouterTest {
protected:
    explicit RingEventTables(::SoftReset softReset = ::SoftReset::Unsupported) : RingRouterTest(softReset) {}

    std::vector<std::string> ChangedBySwitchover() {
        const HeldTables before = TakeTables(*this);
        Switchover();
        Settle();
        Advance(std::chrono::seconds{5});
        Settle();
        return ChangedTables(before, TakeTables(*this), TableEvent::Switchover);
    }
};

// What the instance switched under an APS index before the ring took it reaches the engines with the ring, as a
// new master would have it from the instance's batch.
TEST_F(RingEventTables, ARingThatTakesAnIndexTheInstanceSwitchedHasItsSwitchAtOnce) {
    StartStandby();
    StartFei();
    Configure();
    Advance(std::chrono::seconds{5});
    Settle();
    constexpr uint32_t kOtherIndex = 7;
    fei.Report(kOtherIndex, TNQ_RING_DIRECTION_WEST, {.switchResult = 1, .state = 1});
    Settle();
    cfgi::RingBasicRecord basic = Basic();
    basic.apsIndex = kOtherIndex;
    config.ChangeRingBasic(basic, QOB_OP_SET);
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(engine.tables.rings.size(), 1U);
    const fesi::Ring ring = engine.tables.rings.All().at(0);
    EXPECT_EQ(uint32_t(ring.ApsIndex), kOtherIndex);
    EXPECT_EQ(ring.WestSwitchResult, 1U);
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(RingEventTables, ASwitchoverKeepsTheRingAsItWas) {
    StartStandby();
    Configure();
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());

    // The ring shrinks to four nodes, and the sink nodes' TTLs with it.
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 4; ++node) {
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    config.ChangeRingMap({.ringId = kRing, .mapSwitch = 1, .localNodeId = 1}, hops, QOB_OP_SET);
    Advance(std::chrono::seconds{5});
    Settle();
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    StartFei();
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Advance(std::chrono::seconds{5});
    Settle();
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
}

// The west span goes and comes back before the standby has heard that the west ring LSPs' old next hops went:
// the update takes each old out-segment back, and the late release must not leave the standby without it.
TEST_F(RingEventTables, AnOutSegmentTakenBackBeforeTheStandbyHeardOfItsReleaseStaysOnTheStandby) {
    StartStandby();
    Configure();
    Advance(std::chrono::seconds{5});
    Settle();
    const size_t ringLsps = engine.tables.ringLsps.size();
    ASSERT_EQ(ringLsps, 2U);

    bus.Drop({.from = Master().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_REAL_UPDATE_SYNC}},
             SIZE_MAX);
    config.ChangeRingBasic(Basic(kBandwidth, TNQ_INVALID_IFINDEX), QOB_OP_SET);
    Settle();
    bus.Calm();
    config.ChangeRingBasic(Basic(), QOB_OP_SET);
    Settle();
    Advance(std::chrono::seconds{10});
    Settle();
    ASSERT_EQ(engine.tables.ringLsps.size(), ringLsps);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

class RingSoftResetEventTables : public RingEventTables {
protected:
    RingSoftResetEventTables() : RingEventTables(::SoftReset::Supported) {}
};

// The sink node's labels change while the database takes no writes: the master reads its ring LSPs back from
// the records of their old out-segments, and the standby, which kept the new ones, must follow the indexes that
// the master gives them.
TEST_F(RingSoftResetEventTables, AStandbyTakesTheOutSegmentIndexesOfRingLspsThatASoftResetReadBack) {
    StartStandby();
    Configure();
    Advance(std::chrono::seconds{5});
    Settle();
    ASSERT_EQ(engine.tables.ringLsps.size(), 2U);

    auto& database = Master().Platform().Service<zok::BackupDatabase>();
    database.faults.refuseWrites = true;
    config.ChangeRingSinkNode(SinkNode(3, 5000), QOB_OP_SET);
    Advance(std::chrono::seconds{5});
    Settle();
    SoftReset();
    // The reset makes the board's services anew.
    Master().Platform().Service<zok::BackupDatabase>().faults.refuseWrites = false;
    Advance(std::chrono::seconds{200});
    Settle();
    ASSERT_EQ(engine.tables.ringLsps.size(), 2U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace

namespace {

// In load balance every member of an associated group is forwarded, also one that TEM named before the group's
// own membership brought its mode.
TEST_F(BypassEventTables, AMemberNamedBeforeItsGroupIsForwardedOnceTheGroupComes) {
    const Tunnel original = UpTunnel(Ingress(21));
    const Tunnel split = UpTunnel(Ingress(22));
    tem.UpdateMember(Membership{original.ftId, split.ftId});
    Settle();
    Membership own{original.ftId, original.ftId};
    own.hasMode = true;
    tem.UpdateMember(own);
    Settle();
    EXPECT_EQ(engine.tables.associatedMembers.size(), 2U);
    EXPECT_THAT(ChangedByResync(), IsEmpty());

    // The group's state goes and comes back in active/backup, where the engines hold only the active member, then
    // in load balance: the member that stayed in the group all along is forwarded again.
    tem.DeleteMember(original.ftId, original.ftId);
    own.backupType = 1;
    tem.UpdateMember(own);
    Settle();
    tem.DeleteMember(original.ftId, original.ftId);
    own.backupType = 0;
    tem.UpdateMember(own);
    Settle();
    EXPECT_EQ(engine.tables.associatedMembers.size(), 2U) << "back in load balance";
    EXPECT_THAT(ChangedByResync(), IsEmpty()) << "back in load balance";
}

// Without its group's state a member is forwarded as a resynchronisation gives it, until a mode says otherwise.
TEST_F(BypassEventTables, AMemberOfAGroupWithoutItsStateIsForwardedAsAResyncGivesIt) {
    const Tunnel original = UpTunnel(Ingress(21));
    const Tunnel split = UpTunnel(Ingress(22));
    tem.UpdateMember(Membership{original.ftId, split.ftId});
    Settle();
    EXPECT_EQ(engine.tables.associatedMembers.size(), 1U);
    EXPECT_EQ(secondEngine.tables.associatedMembers.size(), 1U);
    EXPECT_THAT(ChangedByResync(), IsEmpty());

    tem.DeleteMember(original.ftId, split.ftId);
    Settle();
    EXPECT_EQ(engine.tables.associatedMembers.size(), 0U);
    EXPECT_THAT(ChangedByResync(), IsEmpty());
}

}  // namespace

namespace {

// RSVP lets one side of a transit cross-connect go and keeps the other, as it does while it moves the path: the
// component keeps the LSP down with the side that is left, and a new master confirms that side when RSVP re-sends
// it in its smoothing, so that nothing at the engines goes.
TEST_F(EventTables, ATransitLspThatLostOneSideKeepsTheOtherAcrossASwitchover) {
    StartStandby();
    Settle();
    uint32_t n = 1;
    for (const RsvpClient::Part part : {RsvpClient::Part::OutSegment, RsvpClient::Part::InSegment}) {
        SCOPED_TRACE(part == RsvpClient::Part::OutSegment ? "out-segment released" : "in-segment released");
        const Lsp lsp = rsvp.Connect(Transit(n++));
        ASSERT_EQ(lsp.code, AnswerCode::Success);
        rsvp.Release(rsvp.Current(lsp), part);
        Settle();
        const bool inKept = part == RsvpClient::Part::OutSegment;
        ASSERT_EQ(engine.tables.IlmsOfLabel(lsp.inLabel).empty(), !inKept);

        EXPECT_THAT(ChangedBySwitchover(), IsEmpty());
        EXPECT_THAT(rsvp.errors, IsEmpty()) << "RSVP is told of no error in the LSP";
        EXPECT_EQ(engine.tables.IlmsOfLabel(lsp.inLabel).empty(), !inKept);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
        rsvp.errors.clear();
        rsvp.Release(rsvp.Current(lsp));
        Settle();
    }
    // The boards have changed roles, so the master's idle blocks are not those of the start.
    ASSERT_THAT(rsvp.Lsps(), IsEmpty());
    ExpectAllAgree();
    EXPECT_TRUE(engine.tables.ilms.empty());
    EXPECT_TRUE(engine.tables.nhlfes.empty());
}

}  // namespace
