// Seeds are real traffic: a story is played in the simulator, and what reaches the boards is written down.
// Only the messages that no simulated peer sends are made by hand.
#include "fuzz/seeds.h"

#include <numeric>

#include "channels/arp.h"
#include "channels/ifm.h"
#include "channels/ifm_codec.h"
#include "channels/route.h"
#include "fuzz/arena.h"
#include "ha/backup_send.h"
#include "host/pipes.h"
#include "liveness/crc.h"
#include "sim/peers/client_keys.h"
#include "store/gmpls.h"
#include "store/index_pool.h"
#include "store/interface.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/srh.h"
#include "store/srte.h"
#include "tnq/memory.h"
#include "tnq/wire/arpi.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/mib_displays.h"
#include "tnq/wire/rmi.h"
#include "tnq/wire/tebwi.h"
#include "zok/cpu_load.h"
#include "zok/hozun.h"
#include "zok/ifm.h"
#include "zok/job.h"
#include "zok/kot.h"
#include "zok/memory_status.h"
#include "zok/pipe.h"
#include "zok/pm.h"
#include "zok/qob_wire.h"
#include "zok/qorda.h"
#include "zok/sock.h"

namespace fuzz {
namespace {

using sim::Atom;
using sim::PayloadOf;
using Part = sim::RsvpClient::Part;

void SetUpTunnel(Arena& a) {
    const sim::Tunnel tunnel = a.tem.Add(sim::P2pTunnel(6));
    a.rsvp.Connect(sim::Ingress(6, 1));
    a.rsvp.Connect(sim::Ingress(6, 2));
    a.tem.Update(tunnel.Up(1, 2));
}

void SetUpOtherFamilies(Arena& a) {
    sim::Tunnel ipv6 = sim::P2pTunnel(6);
    ipv6.key = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 6, {{0x20, 1}, {0x20, 2}});
    ipv6.type = TNQ_TNNL_TYPE_IPV6;
    a.tem.Update(a.tem.Add(ipv6).Up());
    for (LspKeyType type : {LspKeyType::P2mp, LspKeyType::Gmpls}) {
        sim::Lsp lsp = sim::Transit(6);
        lsp.key.type = type;
        a.rsvp.Release(a.rsvp.Connect(lsp));
    }
}

void SetUpBothDirections(Arena& a) {
    sim::Lsp lsp = sim::Transit(6);
    lsp.moreTlvs = sim::Compose([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_MPLS_IN_LSP_INFO, tnqi::InLspInfo{.direction = 1, .inLabel = lsp.inLabel});
        out.AddTlv(TLV_TNQI_MPLS_OUT_LSP_INFO, tnqi::OutLspInfo{.direction = 1, .outLabel = lsp.outLabel});
    });
    a.rsvp.Release(a.rsvp.Connect(lsp));
}

void SetUpWithGivenLabels(Arena& a) {
    for (uint32_t label : {0U, 3U, 2000U}) {
        sim::Lsp lsp = sim::Egress(6, label + 1);
        lsp.inLabel = label;
        a.rsvp.Connect(lsp);
    }
}

void TakeDetour(Arena& a) {
    sim::Lsp detour = a.transit;
    ++detour.outIfIndex;
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    a.rsvp.Connect(detour);
    detour.detourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    a.rsvp.Update(detour);
    a.rsvp.Release(a.transit, Part::OutSegment);
}

void ChangeLsp(Arena& a) {
    ++a.transit.outLabel;
    a.transit.bandwidth *= 2;
    a.rsvp.Update(a.transit);
    a.rsvp.GiveUpBandwidth(a.guarded);
}

void ReleaseInParts(Arena& a) {
    for (Part part : {Part::Bandwidth, Part::InSegment, Part::OutSegment}) a.rsvp.Release(a.transit, part);
}

void Reroute(Arena& a) {
    a.rsvp.Bind(a.ingress, a.bypass, a.ingress.outLabel);
    a.rsvp.Switch(a.ingress);
    a.rsvp.Switch(a.guarded);
    a.rsvp.Unbind(a.guarded);
}

void RemoveTunnels(Arena& a) {
    a.tem.Update(a.tunnel.Down());
    a.rsvp.Release(a.ingress);
    a.tem.Delete(std::array{a.tunnel, a.bypass});
}

void BeRefused(Arena& a) {
    a.labelAgent.RefuseNext();
    a.rsvp.Connect(sim::Egress(6));
    a.resm.RefuseReservations();
    a.rsvp.Connect(sim::Transit(7));
}

void UseEngineServices(Arena& a) {
    a.engine.SubscribeToContent(FESI_TABLE_P2P);
    a.engine.ReportOverrun(a.engine.tables.nhlfes.All().at(0));
    a.engine.EndBlackout();
    a.engine.Unsubscribe(FESI_TABLE_P2P);
    a.engine.LeaveService();
}

// Hex digits, blanks left out.
sim::Payload FromHex(std::string_view text) {
    sim::Payload bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits.push_back(c);
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) joined.append(part).push_back(' ');
    return joined;
}

// Every GTPOAMI message that GTPOAM sends: acks of each session TLV, with their nested tunnels, the notices,
// the requests and the answers to a batch's begin and end.
void TalkGtpoami(Arena& a) {
    using namespace gtpoami;
    const auto gtpoami = [&](uint8_t type, const char* tlvs, uint8_t flags = 0) {
        a.tpOamAgent.SendGtpoami(
            type, [&](TlvWriter& out) { out.AddBytes(FromHex(tlvs)); }, flags, 1);
    };
    constexpr auto kTunnel = "0004 0018 00000001 00000000 00000000 00000000 03 000000 00000002";
    constexpr auto kOamTunnel = "0006 0018 00000001 00000000 00000000 00000000 35 000000 00000002";
    constexpr auto kTrail =
        "0007 0034 00000000 00000000 0a000001 00000007  0004 0020 00000002 00000000 00000000 00000000"
        " 03 000000 00000003  000b 0004 00000030";
    constexpr auto kStatic =
        "0008 002c 00000009 00000000  0004 0020 00000002 00000000 00000000 00000000 03 000000 00000003"
        "  000b 0004 00000030";
    constexpr auto kTrailIpv6 =
        "000d 004c 00000000000000000000000000000000 00000000 20010db8000000000000000000000001 00000007"
        "  0004 0020 00000002 00000000 00000000 00000000 35 000000 00000003  000b 0004 00000030";
    gtpoami(MSG_GTPOAMI_TYPE_COLLECT, "");
    gtpoami(MSG_GTPOAMI_TYPE_ADD, Joined({kTunnel, kOamTunnel, kTrail, kStatic, kTrailIpv6}).c_str(),
            TNQ_MSG_FLAG_ANSWER);
    gtpoami(MSG_GTPOAMI_TYPE_DELETE,
            Joined({kTunnel, kOamTunnel, "0007 0010 00000000 00000000 0a000001 00000007", "0008 0008 00000009 00000000",
                    "000d 0028 00000000000000000000000000000000 00000000 20010db8000000000000000000000001 00000007"})
                .c_str(),
            TNQ_MSG_FLAG_ANSWER);
    gtpoami(MSG_GTPOAMI_TYPE_NOTIFY, "0002 0000");
    gtpoami(MSG_GTPOAMI_TYPE_SMOOTH_REQUEST, "");
    gtpoami(MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN, "0005 0004 00000000", TNQ_MSG_FLAG_ANSWER);
    gtpoami(MSG_GTPOAMI_TYPE_BATCH_UPDATE_END, "0005 0004 00000000", TNQ_MSG_FLAG_ANSWER);
    gtpoami(MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN, "0005 0004 00000005", TNQ_MSG_FLAG_ANSWER);
    gtpoami(MSG_GTPOAMI_TYPE_NOTIFY, "0001 0004 00000000");
    gtpoami(MSG_GTPOAMI_TYPE_BATCH_UPDATE, "");
}

// Every message that the two agents send, with the TLVs that TNQ reads.
void TalkWithFaultAgents(Arena& a) {
    using namespace bfdi;
    a.bfdAgent.SendInfoComplete();
    a.tpOamAgent.SendInfoComplete();
    a.bfdAgent.Notify(
        FromHex("0008 0030 00000000 00000001 00000002 00000003 00000000 00000000 00000030 00 000000"
                " 00000001 0001 0000 00000000 00000000"));
    a.tpOamAgent.Notify(
        FromHex("0015 0030 00000000 0a000001 00000001 00000000 00000001 00000000 00000000"
                "  000e 0010 00020020 02 00 0000 00000000 00000000"));
    const auto answer = [&](sim::FaultAgent& agent, uint8_t type, std::string_view tlvs) {
        sim::Payload message = FromHex(Joined({"0000 80 00 00000001", tlvs}));
        message[0] = static_cast<uint8_t>(message.size() >> 8);
        message[1] = static_cast<uint8_t>(message.size());
        message[3] = type;
        agent.Send(message);
    };
    answer(a.bfdAgent, gfdi::MSG_GFDI_TYPE_REGISTER, "");
    answer(a.bfdAgent, gfdi::MSG_GFDI_TYPE_SUBSCRIBE,
           "0008 0030 00000000 00000001 00000002 00000003 00000000 00000000 00000030 00 000000 00000002 0001 0000"
           " 00000000 00000000  000f 0014 00000000 00000015 00000064 0a000001 01 02 03 04");
    answer(a.tpOamAgent, gfdi::MSG_GFDI_TYPE_SUBSCRIBE,
           "0009 0044 00000000 00000001 00000002 00000003 00000000 00000000 00 00 0000 00000000 00000002 0000 0000"
           " 00000000 00000000  000e 0010 00000000 02 01 0000 00000000 00000000");
    answer(a.tpOamAgent, gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE,
           "0011 001c 00000000 00000001 00 000000 00000000 00000000 00000000 00000000");
    // The BFD agent's tunnels by FtId, IPv4 and IPv6, and its CRC states; then what GTPOAM watches.
    constexpr auto kTunnel =
        "0009 0030 00000000 00000000 00000002 00000003 00000000 00000000 00 00 0000 00000000"
        " 00000002 0000 0000 00000000 00000000";
    constexpr auto kTunnelIpv6 =
        "000a 0038 00000000 00000000 00000002 00000003 00000000 20010db8 00000000 00000000"
        " 00000001 00 00 0000 00000000 00000001 0000 0008 00000000";
    constexpr auto kTeLsp =
        "0008 0030 00000000 00000001 00000002 00000003 00000000 00000000 00000030 01 000000"
        " 00000000 0000 0000 00000000 00000000";
    constexpr auto kCrc = "000f 000c 00000000 00000015 00000064";
    for (uint8_t type : {gfdi::MSG_GFDI_TYPE_SUBSCRIBE, gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE}) {
        answer(a.bfdAgent, type, Joined({kTunnel, kTunnelIpv6, kTeLsp, kCrc}));
    }
    a.bfdAgent.Notify(FromHex(Joined({kTunnel, kTunnelIpv6, kCrc, "0a000001 01 02 03 04"})));
    // A static LSP, an IPv6 tunnel with its link alarm, a ring direction and both trail traces.
    constexpr auto kStatic =
        "0005 0028 00000000 00000007 00000000 00000000 00000000 00000000 00000000 00000001"
        " 00000000 00000000";
    constexpr auto kOamIpv6 =
        "000a 004c 00000000 00000001 00000002 00000035 00000000 20010db8 00000000 00000000"
        " 00000001 00 01 0000 00000000 00000002 0000 0000 00000000"
        "  000e 0010 00000020 02 00 0000 00000009 00000000";
    constexpr auto kRing = "0011 001c 00000000 00000003 01 000000 00000000 00000001 00000000 00000000";
    constexpr auto kTrail = "0015 001c 00000000 0a000001 00000001 00000000 00000002 00000000 00000000";
    constexpr auto kTrailIpv6 =
        "0021 0028 00000000 20010db8 00000000 00000000 00000001 00000001 00000000"
        " 00000002 00000000 00000000";
    constexpr auto kOam =
        "0009 0044 00000000 00000001 00000002 00000003 00000000 00000000 00 00 0000 00000000"
        " 00000002 0000 0000 00000000 00000000  000e 0010 00000000 02 01 0000 00000000 00000000";
    const std::string watched = Joined({kStatic, kOam, kOamIpv6, kRing, kTrail, kTrailIpv6});
    answer(a.tpOamAgent, gfdi::MSG_GFDI_TYPE_REGISTER, "");
    answer(a.tpOamAgent, gfdi::MSG_GFDI_TYPE_SUBSCRIBE, watched);
    answer(a.tpOamAgent, gfdi::MSG_GFDI_TYPE_UNSUBSCRIBE, watched);
    // A TP-OAM report whose alarm carries every kind of mismatch, its interface and its cross-connect.
    a.tpOamAgent.Notify(FromHex(Joined(
        {watched,
         "  0009 00c0 00000000 00000001 00000002 00000003 00000000 0a000002 00 00 0000 00000000 00000001 0000 0000"
         " 00000000 00000000  000e 0010 00260006 02 00 0000 00000009 00000000  0018 000c 00000001 0a000009 00000005"
         "  0019 000c 00000002 0a000009 00000006  001a 000c 00000003 0a000009 00000007"
         "  001b 0034 00000009 6d6567 000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000  001e 0004 00000011  0020 0008 00000040 00000000"})));
    const auto bfdi = [&](uint8_t type, const char* tlvs, uint8_t flags = TNQ_MSG_FLAG_ANSWER) {
        a.bfdAgent.SendBfdi(
            type, [&](TlvWriter& out) { out.AddBytes(FromHex(tlvs)); }, flags, 1);
    };
    a.bfdAgent.Collect();
    bfdi(MSG_BFDI_TYPE_ADD,
         "0016 0024 00000000 00000001 00000002 00000003 00000000 00000000 00000030 00 000000 00000000"
         "  002a 002c 00000000 00000000 00000002 00000020 00000000 00000000 00000001 00000001"
         " 0a000001 0a000001 00 000000");
    bfdi(MSG_BFDI_TYPE_DELETE,
         "0017 0030 00000000 00000001 00000002 00000003 00000000 0a000002 20 000000 00000000"
         " 00000000 00000000 00000000 00000000");
    bfdi(MSG_BFDI_TYPE_NOTIFY, "0003 0004 00000001", 0);
    bfdi(MSG_BFDI_TYPE_NOTIFY,
         "0005 0028  0016 0024 00000000 00000001 00000002 00000003 00000000 00000000 00000030"
         " 00 000000 00000000",
         0);
    bfdi(MSG_BFDI_TYPE_NOTIFY, "0004 0004 00000000", 0);
    bfdi(MSG_BFDI_TYPE_NOTIFY, "0007 0000", 0);
    bfdi(MSG_BFDI_TYPE_NOTIFY, "0025 0004 00000000", 0);
    bfdi(MSG_BFDI_TYPE_ADD,
         "0017 0030 00000000 00000001 00000002 00000003 00000000 0a000002 20 000000 00000000"
         " 00000000 00000000 00000000 00000000"
         "  0024 003c 00000001 00000001 00000002 00000003 00000000 00000000 00000030 00000000"
         " 00000001 00000001 0a000001 00 00 0000 0b000001 00000011 00000012");
    bfdi(MSG_BFDI_TYPE_DELETE,
         "0016 0024 00000000 00000001 00000002 00000003 00000000 00000000 00000030 01 000000 00000000"
         "  002a 002c 00000000 00000000 00000002 00000020 00000000 00000000 00000001 00000001"
         " 0a000001 0a000001 00 000000"
         "  0024 003c 00000000 00000000 ffffffff 00000003 00000000 00000000 00000031 00000000"
         " 00000002 00000001 0a000003 00 00 0000 00000000 00000000 00000000");
    bfdi(MSG_BFDI_TYPE_SMOOTH_REQUEST, "", 0);
    bfdi(MSG_BFDI_TYPE_VERIFICATION_REQUEST, "", 0);
    bfdi(MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN, "0019 0004 00000000");
    bfdi(MSG_BFDI_TYPE_BATCH_UPDATE_END, "0019 0004 00000000");
    TalkGtpoami(a);
}

void ChangePids(Arena& a) {
    for (cfgi::CompType type : {cfgi::kRsvp, cfgi::kFes, cfgi::kGfd, cfgi::kIfm}) a.config.Announce(type, 0x900 + type);
    a.config.Withdraw(cfgi::kRsvp, a.rsvp.id);
    a.config.Withdraw(cfgi::kResm, a.resm.id);
    // TEM kept in the table by VR, then moved out of it.
    a.config.byVr.insert(cfgi::kTem);
    a.config.Announce(cfgi::kTem, a.tem.id);
    a.config.RepeatByVr(cfgi::kTem, a.tem.id);
    a.config.MoveOutOfVr(cfgi::kTem, a.tem.id);
}

void Configure(Arena& a) {
    a.config.Update({Atom::Of(cfgi::MplsSiteRecord{.lsrId = sim::kLocalLsrId}),
                     Atom::Of(cfgi::TeLinkRecord{.ifIndex = a.transit.outIfIndex, .mplsTeEnable = 1}),
                     Atom::Of(cfgi::TeSiteRecord{}), Atom::Of(cfgi::MplsDefaultRecord{})});
    a.config.Update({Atom::Of(cfgi::PeriodVerifyRecord{.enable = 1, .periodSeconds = 60}),
                     Atom::Of(cfgi::SysVerifyRecord{}), Atom::Of(cfgi::TavuSwitchRecord{1}),
                     Atom::Of(cfgi::CarSpecRecord{}), Atom::Of(cfgi::GlobalBfdRecord{1})});
    cfgi::TeIpv6GlobalRecord ipv6{};
    ipv6.routerId = {0x20, 1, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const cfgi::SrTpRemoteLabelRecord remote{.RemoteLabel = 0x7000, .ingressLsrId = 0x0A000009, .RemoteTnlId = 9};
    a.config.Update({Atom::Of(ipv6), Atom::Of(remote)});
    a.config.Update({Atom::Of(ipv6, QOB_OP_DELETE), Atom::Of(remote, QOB_OP_DELETE)});
    // A class of performance management, which the component hands to that library.
    a.config.Update({Atom{PM_FIRST_CLASS, QOB_OP_ADD, sim::Payload(8)}});
}

void Command(Arena& a) {
    a.config.Act(cfgi::DebugSwitchAction{.switchValue = 2, .ingress = sim::kLocalLsrId});
    a.config.Act(cfgi::UndoDebugSwitchAction{});
    a.config.Act(cfgi::BlackoutAction{cfgi::BlackoutAction::kStart});
    a.config.Act(cfgi::PatchAction{1});
    a.config.Act(cfgi::PerfFlagAction{1});
    a.config.Act(cfgi::UndoDebugAllAction{});
    for (uint32_t action : {uint32_t{CLASSID_ACTION_VERIFY}, uint32_t{CLASSID_ACTION_CLEAR_STATISTICS},
                            uint32_t{CLASSID_ACTION_RESET_LAST_ERR}, PM_FIRST_CLASS}) {
        a.config.Act(Atom{action, QOB_OP_ADD, sim::Payload(sizeof(be32))});
    }
}

void Query(Arena& a) {
    const auto ask = [&](uint32_t classId, std::vector<sim::Condition> conditions) {
        a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, std::move(conditions))}, sim::Payload(8)});
    };
    for (uint32_t display : {CLASSID_DIMDYN_TETNQLASTERR, CLASSID_DIMDYN_DBGTNQCONDITION, CLASSID_DIMDYN_TETAVUINFO}) {
        ask(display, {{diag::kComponentField, be32{diag::kHealthComponent}}});
    }
    for (uint32_t display : {CLASSID_DIMDYN_TESTATECHK, CLASSID_DIMDYN_TEHEALTHCHK}) {
        ask(display, {{diag::kComponentField, be32{diag::kCheckComponent}}});
    }
    ask(QORDA_CLASS_STRUCT,
        {{QORDA_FIELD_STRUCT_ID, be32{diag::kLsp}}, {QORDA_FIELD_PARAMETERS, diag::LspParameters{}}});
    ask(QORDA_CLASS_TEXT, {{QORDA_FIELD_PARAMETERS, be32{1}}});
    ask(QORDA_CLASS_COMM_STATE, {});
    ask(PM_LAST_CLASS, {});
}

// A tunnel over two LSPs, and a transit and an egress LSP, for the displays and the MIB tables to show.
void SetUpForDisplays(Arena& a) {
    SetUpTunnel(a);
    a.rsvp.Connect(sim::Transit(6));
    a.rsvp.Connect(sim::Egress(6));
    a.rsvp.Connect(sim::P2mpBranch(1, 1));
    // The transit LSP is protected by the tunnel's bypass.
    a.rsvp.Bind(a.rsvp.Current(sim::Transit(6)), a.tem.Tunnels().at(sim::P2pTunnel(6).key), 5000);
    // A drop-source tracking prints its walks only while the health switch is on.
    const cfgi::TavuAppSwitchRecord health{.applicationId = 21, .on = 1};
    a.config.Store(health);
    a.config.Update({Atom::Of(health, QOB_OP_ADD)});
}

// The displays of tunnels, LSPs, cross-connects and peers, named by conditions and paged by cursors of
// every length, and the actions on counters and patches.
void QueryTeDisplays(Arena& a) {
    const auto ask = [&](uint32_t classId, std::vector<sim::Condition> conditions, sim::Payload cursor = {}) {
        a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, std::move(conditions), 2)}, std::move(cursor)});
    };
    const auto bytes = [](uint8_t fieldId, sim::Payload value) {
        sim::Condition condition{fieldId, uint8_t{0}};
        condition.value = std::move(value);
        return condition;
    };
    std::array<uint8_t, 16> ipv6{};
    ipv6.fill(0x20);
    for (size_t length : {0, 3, 24, 52, 64}) {
        const sim::Payload cursor(length, 1);
        ask(CLASSID_DIMDYN_TNQTUNNELINFO, {}, cursor);
        ask(CLASSID_DIMDYN_TETUNNELINFO, {{5, be32{2}}, {16, uint8_t{1}}}, cursor);
        ask(CLASSID_DIMDYN_TNQLSPINFO, {{66, be16{0x2200}}, {68, ipv6}}, cursor);
        ask(CLASSID_DIMDYN_TELSPINFO, {{9, be32{1}}}, cursor);
        ask(CLASSID_DIMDYN_TESHWLSPSINGL, {}, cursor);
        ask(CLASSID_DIMDYN_TNQXCBASEINFO, {{14, be32{1}}}, cursor);
        ask(CLASSID_DIMDYN_TETNQINTERFACE, {}, cursor);
        ask(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{4}}, {7, be32{100}}}, cursor);
        ask(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{1}}}, cursor);
    }
    ask(CLASSID_DIMDYN_TNQTUNNELINFO,
        {{1, be32{sim::kLocalLsrId}}, {3, be16{6}}, {22, be16{0x200}}, {28, ipv6}, {29, uint8_t{1}}});
    ask(CLASSID_DIMDYN_TNQLSPINFO, {{43, be32{1}}, {16, be32{1}}, {25, be32{1}}});
    ask(CLASSID_DIMDYN_TNQBASICLSPINFO, {bytes(1, sim::Payload(21, 1)), {3, be32{6}}, {8, be32{6}}, {10, be32{6}}});
    ask(CLASSID_DIMDYN_TNQINSEGMENT, {{1, be16{6}}, {2, be32{sim::kLocalLsrId}}, {3, be16{1}}, {4, be32{1}}});
    ask(CLASSID_DIMDYN_TNQOUTSEGMENT, {{1, be16{6}}, {2, be32{sim::kLocalLsrId}}, {3, be16{1}}, {4, be32{1}}});
    ask(CLASSID_DIMDYN_TNQXCLEAF, {{1, be16{6}}, {2, be32{1}}, {3, be16{1}}, {4, be32{1}}, {5, be32{0}}});
    ask(CLASSID_DIMDYN_TETNQOUTIFINFO, {{1, be32{40}}});
    ask(CLASSID_DIMDYN_TELINKSRLGDYN, {{1, be32{40}}});
    ask(CLASSID_DIMDYN_TECOMMINFO, {{1, be32{2}}});
    ask(CLASSID_DIMDYN_TETNQLOCALINFO, {});
    ask(CLASSID_DIMDYN_TUNNELSTATISTIC, {{24, be32{1}}, {26, uint8_t{1}}});
    ask(CLASSID_DIMDYN_TETNQSTATISTIC, {});
    ask(CLASSID_DIMDYN_TECLASSMAPDYN, {});
    // With the debug output on the class-type cells are counted over every LSP, as the log tells of each.
    a.config.Act(cfgi::DebugSwitchAction{.switchValue = 63});
    ask(CLASSID_DIMDYN_TECLASSMAPDYN, {});
    a.config.Act(cfgi::DebugSwitchAction{.switchValue = 63, .undo = 1});
    ask(CLASSID_DIMDYN_TESHWTELSPINF, {});
    ask(CLASSID_DIMDYN_TESHWTELSP, {{11, ipv6}, {12, uint8_t{1}}, {2, be16{6}}});
    ask(CLASSID_DIMDYN_LSPOUTLABEL, {{1, be32{1}}, {5, be32{3}}});
    ask(CLASSID_DIMDYN_TNQEGRLSPINFO, {{1, be32{6}}, {2, be32{sim::kLocalLsrId}}, {3, be16{6}}});
    ask(CLASSID_DIMDYN_TNQRVSLSPINIF, {{1, be32{1}}});
    ask(CLASSID_DIMDYN_P2MPTNQFTID, {{1, be32{1}}, {2, be16{6}}, {3, be32{1}}});
    ask(CLASSID_DIMDYN_TNQDATALINK, {{1, be32{1}}, {3, be16{6}}});
    ask(CLASSID_DIMDYN_TUNNELRELAYINFO, {{2, be32{sim::kLocalLsrId}},
                                         {3, be32{1}},
                                         {4, be16{6}},
                                         {5, be16{1}},
                                         bytes(12, sim::Payload(40, '7')),
                                         {13, be32{3}},
                                         {14, uint8_t{1}},
                                         {7, uint8_t{1}},
                                         {8, be32{100}},
                                         bytes(12, sim::Payload(1, '1'))});
    // Whole listings from their first pages, so that each record is filled and each cursor is made; the TE LSP
    // display of one key; the engine's black-box records unfiltered, the tunnel agent's logs of all tunnels and
    // of one, and the records of the other peers.
    for (uint32_t classId : {CLASSID_DIMDYN_TNQLSPINFO, CLASSID_DIMDYN_TELSPINFO, CLASSID_DIMDYN_TESHWLSPSINGL}) {
        a.config.Pages(Atom::Query(classId, {}, 2));
    }
    const TNQ_LSP_KEY_S key = sim::Ingress(6, 1).key;
    ask(CLASSID_DIMDYN_TESHWLSPSINGL,
        {{1, be16{key.tunnelId}}, {2, be16{key.lspId}}, {3, be32{key.ipv4.extTunnelId}}, {4, be32{key.ipv4.egress}}});
    const auto held = a.tem.Tunnels().find(sim::P2pTunnel(6).key);
    const uint32_t stId = held != a.tem.Tunnels().end() ? held->second.stId : 1;
    ask(CLASSID_DIMDYN_TETUNNELINFO, {{5, be32{2}}});
    ask(CLASSID_DIMDYN_TNQLSPINFO, {{3, be32{key.tunnelId}}});
    ask(CLASSID_DIMDYN_TNQLSPINFO, {{66, be16{Raw(LspKeyType::P2p)}}, {1, be32{key.ipv4.extTunnelId}}});
    ask(CLASSID_DIMDYN_TNQBASICLSPINFO,
        {{1, be32{key.ipv4.extTunnelId}}, {2, be32{key.ipv4.egress}}, {3, be32{key.tunnelId}}, {4, be32{key.lspId}}});
    const auto connected = a.rsvp.Lsps().find(sim::Transit(6));
    const sim::Lsp transit = connected != a.rsvp.Lsps().end() ? connected->second : sim::Transit(6);
    ask(CLASSID_DIMDYN_TETNQINTERFACE, {{1, be32{transit.inIfIndex}}});
    // The P2MP LSP's cross-connect, its segments and leaves, and its tunnel's forwarding id.
    const TNQ_LSP_KEY_S p2mp = sim::P2mpBranch(1, 1).key;
    a.config.Pages(Atom::Query(CLASSID_DIMDYN_TNQXCBASEINFO, {}, 1));
    const std::vector<sim::Condition> p2mpKey{
        {1, be16{p2mp.tunnelId}}, {2, be32{p2mp.ipv4.sender}}, {3, be16{p2mp.lspId}}, {4, be32{p2mp.ipv4.egress}}};
    for (uint32_t classId : {CLASSID_DIMDYN_TNQINSEGMENT, CLASSID_DIMDYN_TNQOUTSEGMENT, CLASSID_DIMDYN_TNQXCLEAF}) {
        ask(classId, p2mpKey);
    }
    ask(CLASSID_DIMDYN_P2MPTNQFTID,
        {{1, be32{p2mp.ipv4.extTunnelId}}, {2, be16{p2mp.tunnelId}}, {3, be32{p2mp.ipv4.egress}}});
    // Relay groups of an LSP by its key, of its tunnel, and of an in-label, whose OID is taken as given: once
    // with a number to follow and once without a dot.
    const auto oid = [&](std::string_view text) { return bytes(12, sim::Payload(text.begin(), text.end())); };
    const std::vector<sim::Condition> relayKey{
        {2, be32{key.ipv4.extTunnelId}}, {3, be32{key.ipv4.egress}}, {4, be16{key.tunnelId}}, {5, be16{key.lspId}}};
    for (const uint32_t type : {3, 2}) {
        std::vector<sim::Condition> group = relayKey;
        for (sim::Condition each : {oid("1.3.6.1.2"), sim::Condition(13, be32{type}), sim::Condition(14, uint8_t{0}),
                                    sim::Condition(7, uint8_t{1}), sim::Condition(6, be32{0})}) {
            group.push_back(std::move(each));
        }
        ask(CLASSID_DIMDYN_TUNNELRELAYINFO, group);
    }
    for (std::string_view text : {"1.3.6.1.27", "7"}) {
        ask(CLASSID_DIMDYN_TUNNELRELAYINFO, {{8, be32{transit.inLabel}}, oid(text), sim::Condition(14, uint8_t{1})});
    }
    a.config.Pages(Atom::Query(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{4}}}, 2));
    a.config.Pages(Atom::Query(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, uint8_t{3}}}, 1));
    for (uint8_t type = 1; type <= 6; ++type) ask(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, type}, {12, be32{stId}}});
    for (uint8_t type = 1; type <= 3; ++type) ask(CLASSID_DIMDYN_TETNQBLACKBOX, {{1, type}, {13, uint8_t{1}}});
    a.config.Act(cfgi::PatchAction{3});
    a.config.Act(cfgi::PerfFlagAction{0});
}

// A management agent walks the MIB tables with first and next from index texts and cursors of every length;
// the operator's four actions come with record data of every length; RSVP's track-source notify comes with
// values of every length, the whole one naming an LSP here.
void WalkMibsActAndTrack(Arena& a) {
    const auto held = a.rsvp.Lsps().find(sim::Transit(6));
    const sim::Lsp transit = held != a.rsvp.Lsps().end() ? held->second : sim::Transit(6);
    const auto bytes = [](uint8_t fieldId, sim::Payload value) {
        sim::Condition condition{fieldId, uint8_t{0}};
        condition.value = std::move(value);
        return condition;
    };
    const auto walk = [&](uint32_t classId, QOB_OP_E op, std::vector<sim::Condition> conditions, sim::Payload cursor) {
        a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ,
                      {Atom{classId, op, std::nullopt, std::move(conditions), 2}},
                      std::move(cursor)});
    };
    for (const uint32_t classId : {CLASSID_DIMDYN_LDPMIBXC, CLASSID_DIMDYN_LDPMIBINSEG, CLASSID_DIMDYN_LDPMIBOUTSEG}) {
        walk(classId, QOB_OP_FIRST, {}, {});
        for (size_t length : {0, 1, 2, 5, 11, 12, 13, 40}) {
            const sim::Payload text(length, '1');
            walk(classId, QOB_OP_NEXT, {bytes(1, text), bytes(2, text), bytes(3, sim::Payload(length, 0))},
                 sim::Payload(length, 1));
        }
    }
    // The row of the index that first gives, asked as a query.
    for (const uint32_t classId : {CLASSID_DIMDYN_LDPMIBXC, CLASSID_DIMDYN_LDPMIBINSEG, CLASSID_DIMDYN_LDPMIBOUTSEG}) {
        const auto first =
            a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom{classId, QOB_OP_FIRST, std::nullopt, {}, 1}}});
        if (!first || first->records.empty()) continue;
        const sim::Payload& row = first->records.front();
        const auto text = [&](size_t at) {
            sim::Payload index(row.begin() + std::min(at, row.size()),
                               row.begin() + std::min(at + mibd::kIndexText, row.size()));
            index.resize(std::ranges::find(index, 0) - index.begin());
            index.push_back(0);
            return index;
        };
        if (classId == CLASSID_DIMDYN_LDPMIBXC) {
            walk(classId, QOB_OP_QUERY,
                 {bytes(1, text(offsetof(mibd::XcRecord, xcIndex))),
                  bytes(2, text(offsetof(mibd::XcRecord, inSegmentIndex))),
                  // Its length, then its octets, as the row gives them.
                  bytes(3, sim::Payload(
                               row.begin() + std::min(offsetof(mibd::XcRecord, outSegmentIndexLength), row.size()),
                               row.begin() + std::min(offsetof(mibd::XcRecord, labelStackIndex), row.size())))},
                 {});
        } else {
            walk(classId, QOB_OP_QUERY, {bytes(1, text(0))}, {});
        }
    }
    for (size_t length : {0, 1, 2, 3, 4, 8}) {
        walk(CLASSID_DIMDYN_LDPMIBFTN, QOB_OP_NEXT, {bytes(1, sim::Payload(length, 0))}, {});
        walk(CLASSID_DIMDYN_LDPMIBFTN, QOB_OP_QUERY, {bytes(1, sim::Payload(length, 1))}, {});
    }

    cfgi::TrackDropSourceAction track{};
    track.inIfIndex = transit.inIfIndex;
    track.inLabel = transit.inLabel;
    const sim::Payload whole = sim::PayloadOf(track);
    for (size_t length : {0, 1, 4, 8, 59, 60, 64}) {
        for (const uint32_t classId : {CLASSID_ACTION_PERF_FLAG, CLASSID_ACTION_CLEAR_STATISTICS, CLASSID_ACTION_PATCH,
                                       CLASSID_ACTION_TRACK_DROP_SOURCE}) {
            sim::Payload record(whole.begin(), whole.begin() + std::min(length, whole.size()));
            record.resize(length, 1);
            a.config.Act(Atom{classId, QOB_OP_ADD, record});
        }
    }

    tnqi::TrackSource value{};
    value.keyType = Raw(LspKeyType::P2p);
    value.key = tnqi::P2pLspKey::Of(transit.key);
    value.inLabel = transit.outLabel;
    value.nextHop = transit.nextHop;
    for (const size_t length : {size_t{0}, size_t{1}, size_t{8}, sizeof(value) - 1, sizeof(value), sizeof(value) + 4}) {
        sim::Payload tlv = sim::PayloadOf(TlvHeader{TLV_TNQI_TRACK_SOURCE, static_cast<uint16_t>(length)});
        const Bytes valueBytes = BytesOf(value);
        tlv.resize(sizeof(TlvHeader) + length, 2);
        std::copy_n(valueBytes.begin(), std::min(length, valueBytes.size()), tlv.begin() + sizeof(TlvHeader));
        a.rsvp.Request(MSG_TNQI_NOTIFY_EVENT, tlv);
        a.Settle();
    }
    a.Advance(std::chrono::seconds(31));
    // Once that tracking has ended, one of the P2MP LSP's in-label.
    const auto branch = a.rsvp.Lsps().find(sim::P2mpBranch(1, 1));
    if (branch != a.rsvp.Lsps().end()) {
        cfgi::TrackDropSourceAction p2mp{};
        p2mp.inIfIndex = branch->second.inIfIndex;
        p2mp.inLabel = branch->second.inLabel;
        a.config.Act(p2mp);
        a.Settle();
        a.Advance(std::chrono::seconds(31));
    }
}

// ---- Inspection ----
//
// Each story stays within the steps that an input holds, and relies on the scene for the blocks that its
// rows dump. Between them they ask every row without and with a key, with values of every length, and
// with resume data of every length around the images that each kind of walk reads.

void AskToInspect(Arena& a, std::vector<sim::Condition> conditions, uint32_t lines, sim::Payload resume = {}) {
    a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ,
                  {Atom::Query(CLASSID_DIMDYN_MPLSINSPECT, std::move(conditions), lines)},
                  std::move(resume)});
}

sim::Condition InspectRow(uint32_t row) { return {qob::kInspectRow, be32{row}}; }

sim::Condition InspectParameter(uint8_t kind, sim::Payload value) {
    sim::Condition condition{kind, uint8_t{0}};
    condition.value = std::move(value);
    return condition;
}

constexpr uint32_t kInspectRows = 46;

void InspectEveryRow(Arena& a) {
    for (uint32_t row = 0; row < kInspectRows; ++row) AskToInspect(a, {InspectRow(row)}, 30);
}

// The ingress of the scene's LSPs, an IPv6 address and three integers: a key of every form, partly made up.
void InspectEveryRowByKey(Arena& a) {
    for (uint32_t row = 0; row < kInspectRows; ++row) {
        AskToInspect(a,
                     {InspectRow(row),
                      {qob::kInspectAddress, be32{sim::kLocalLsrId}},
                      InspectParameter(qob::kInspectAddress, sim::Payload(16, 0x20)),
                      {qob::kInspectInteger, be32{2}},
                      {qob::kInspectInteger, be32{1}},
                      {qob::kInspectInteger, be32{sim::kLocalLsrId}}},
                     100);
    }
}

// Row numbers and parameters of every length, and a row past the end of the table.
void InspectValuesOfEveryLength(Arena& a) {
    AskToInspect(a, {InspectRow(kInspectRows)}, 50);
    for (size_t length = 0; length <= 20; ++length) {
        const sim::Payload value(length, 1);
        AskToInspect(a,
                     {InspectRow(35), InspectParameter(qob::kInspectAddress, value),
                      InspectParameter(qob::kInspectInteger, value)},
                     50);
        AskToInspect(a, {InspectParameter(qob::kInspectRow, value)}, 50);
    }
}

// The help's {row, line}, then {line, key} of the index, session, white-list, tunnel and LSP walks; and the
// resume data of real walks of tunnels, LSPs and in-segments, a page at a time.
void InspectCursorsAroundEveryImage(Arena& a) {
    constexpr std::pair<uint32_t, size_t> kImages[] = {{0, 8},  {10, 8},  {30, 12}, {31, 16}, {2, 20},
                                                       {8, 40}, {13, 28}, {23, 44}, {35, 28}};
    for (const auto& [row, length] : kImages) {
        for (size_t each : {length - 1, length, length + 1})
            AskToInspect(a, {InspectRow(row)}, 40, sim::Payload(each, 1));
    }
    for (uint32_t row : {0, 2, 13, 36}) AskToInspect(a, {InspectRow(row)}, 40, sim::Payload(128, 0));
    for (uint32_t row : {2, 13, 35}) a.config.Pages(Atom::Query(CLASSID_DIMDYN_MPLSINSPECT, {InspectRow(row)}, 20));
}

// The longest image, that of an IPv6 LSP, and every length short of it and one past.
void InspectCursorsOfEveryLength(Arena& a) {
    for (size_t length = 0; length <= 45; ++length) AskToInspect(a, {InspectRow(23)}, 40, sim::Payload(length, 0));
}

struct Story {
    const char* name;
    void (*play)(Arena&);
    // What the story stands on: where its steps would not fit in one input, each input plays these first.
    void (*setUp)(Arena&) = nullptr;
};

// TEM checks an ingress LSP: the component registers with the socket service, makes its two sockets,
// white-lists the pair of LSR ids and probes, the probe comes back and the standby follows. A switchover hands
// the sockets over and TEM smooths; then a check whose probes are lost ends in a timeout, and the sockets close.
void SetUpSelfPing(Arena& a) {
    const cfgi::MplsSiteRecord site{.lsrId = sim::kLocalLsrId};
    a.config.Store(site);
    a.config.Update({Atom::Of(site)});
    a.StartSocketService();
    const sim::Tunnel tunnel = a.tem.Add(sim::P2pTunnel(7));
    const sim::Lsp lsp = a.rsvp.Connect(sim::Ingress(7));
    a.tem.Update(tunnel.Up(lsp.key.lspId));
}

void CheckSelfPing(Arena& a) {
    const sim::Lsp lsp = sim::Ingress(7);
    a.tem.SelfPing(lsp.key, 1, 30);
    a.Settle();
    // The display of the running session, all of them and then by its LSP's key.
    a.config.Pages(Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, {}, 1));
    a.config.Pages(Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, {{1, be32{lsp.key.ipv4.extTunnelId}},
                                                             {2, be32{lsp.key.ipv4.egress}},
                                                             {3, be32{lsp.key.tunnelId}},
                                                             {4, be32{lsp.key.lspId}}}));
    a.Advance(std::chrono::seconds(2));
    a.Play({Kind::Switchover, 0, {0}});  // as a step, so that the seeds take the standby's smoothing to a master
    a.socketService.dropsProbes = true;
    a.tem.SelfPing(lsp.key, 0);
    a.tem.SelfPing(lsp.key, 1, 3);
    a.Advance(std::chrono::seconds(30));
    a.socketService.dropsProbes = false;
}

// A running self-ping session's rows of the inspection: its sessions, by their ids too, and its white-listed
// pair of LSR ids, all of them, by the pair, and by a pair that is not there.
void InspectSelfPing(Arena& a) {
    const sim::Lsp lsp = sim::Ingress(7);
    a.tem.SelfPing(lsp.key, 1, 0xFFFF);
    a.Settle();
    for (uint32_t row : {30, 31}) {
        AskToInspect(a, {InspectRow(row)}, 30);
        AskToInspect(a, {InspectRow(row), {qob::kInspectInteger, be32{1}}, {qob::kInspectInteger, be32{0}}}, 30);
    }
    for (Ipv4Addr peer : {lsp.key.ipv4.egress, Ipv4Addr{0x0A0A0A0A}}) {
        AskToInspect(
            a, {InspectRow(31), {qob::kInspectAddress, be32{sim::kLocalLsrId}}, {qob::kInspectAddress, be32{peer}}},
            30);
    }
    a.config.Pages(Atom::Query(CLASSID_DIMDYN_MPLSINSPECT, {InspectRow(31)}, 1));
}

// The self-ping session of a scene with options ends. Its white-listed pair goes, and as no session is left the
// sockets close, the standby's copies first: the master asks the standby to let them go, and it detaches them
// from the socket service.
void EndSelfPing(Arena& a) {
    std::vector<TNQ_LSP_KEY_S> running;
    for (const auto& [key, view] : a.tem.SelfPings()) running.push_back(key);
    for (const TNQ_LSP_KEY_S& key : running) a.tem.SelfPing(key, 0);
    a.Advance(std::chrono::seconds(20));
}

// A tunnel that inherits the IGP metric, the cost that RM4 gives it and a change of that cost, and then of
// the route's interface.
void FollowRouteCost(Arena& a) {
    sim::Tunnel tunnel = sim::P2pTunnel(9);
    tunnel.inheritsIgpMetric = true;
    a.rm4.SetRoute(tunnel.key.ipv4.egress, {.cost = 20});
    a.tem.Update(a.tem.Add(tunnel).Down());
    a.Settle();
    a.rm4.SetRoute(tunnel.key.ipv4.egress, {.cost = 30});
    a.Settle();
    a.rm4.SetRoute(tunnel.key.ipv4.egress, {.cost = 30, .outIfIndex = 21});
}

// A tunnel over two LSPs that asks for all that TEM may ask of its liveness: a BFD session and the state of
// each slot's LSP with their wait-to-restore, the timers of those sessions and of the tunnel's own BFD, and
// TP OAM; then it asks for less, goes down and is deleted. An egress LSP is watched by egress OAM, which
// goes again.
void WatchTunnelLiveness(Arena& a) {
    sim::Tunnel tunnel = sim::P2pTunnel(10);
    tunnel.stId = 10;
    tunnel.bfdModes = {sim::kBfdSession | sim::kBfdSubscription, sim::kBfdSession};
    tunnel.bfdWtr = {5, 6};
    tunnel.lspBfd = sim::BfdTimers{};
    tunnel.tunnelBfd = sim::BfdTimers{.minTx = 20, .minRx = 20};
    tunnel.bfdForTunnel = sim::kBfdSession | sim::kBfdSubscription;
    tunnel.oam = sim::OamSettings{.reqMode = 3, .aisEnable = 1, .backwardStId = 11};
    // The reverse LSPs of a tunnel whose way back is its own, and none named.
    tunnel.moreTlvs = sim::Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_REVERSE_LSP_INFO, tnqi::ReverseLspHead{.egress = sim::kLocalLsrId, .tunnelId = 10});
    });
    tunnel = a.tem.Add(tunnel);
    a.rsvp.Connect(sim::Ingress(10, 1));
    a.rsvp.Connect(sim::Ingress(10, 2));
    a.tem.Update(tunnel.Up(1, 2));
    const sim::EgressOam egress{.session = MakeTunnelKey(TunnelKeyType::P2p, sim::kLocalLsrId, 11, 0x0a000001),
                                .oam = {.reqMode = 3}};
    a.tem.Update(egress);
    a.Settle();
    tunnel.bfdModes = {sim::kBfdSubscription, 0};
    tunnel.bfdForTunnel = sim::kBfdSubscription;
    tunnel.oam->reqMode = 1;
    a.tem.Update(tunnel.Up(2, 1));
    a.Settle();
    a.tem.Update(tunnel.Down());
    a.tem.Delete(egress);
    a.tem.Delete(std::array{tunnel});
}

// What the stories below do inside the master, where no simulated peer yet reaches.
template <class Action>
void InMaster(Arena& a, Action action) {
    const zok::Board::Scope scope(a.Master().Platform());
    action(*static_cast<TNQ_LOCAL_S*>(a.Master().Platform().ComponentContext()));
    a.Settle();
}

// The road of two TE links at the interface manager: subscribed and told their data, one goes down and gets a
// CRC threshold, the other is deleted.
void FollowTeLinks(Arena& a) {
    constexpr uint32_t kFirst = 21, kSecond = 22;
    a.ifm.At(kFirst).groupId = 3;
    a.config.ChangeTeLink(kFirst, QOB_OP_ADD);
    a.config.ChangeTeLink(kSecond, QOB_OP_ADD);
    a.Settle();
    sim::Ifm::Port down = a.ifm.At(kFirst);
    down.state = 0;
    a.ifm.Change(kFirst, down);
    a.config.ChangeTeLink(kFirst, QOB_OP_SET, 5, 8);
    a.Settle();
    sim::Ifm::Port crc = a.ifm.At(kFirst);
    crc.crc = {1, 5, 8};
    a.ifm.Change(kFirst, crc);
    a.config.ChangeTeLink(kSecond, QOB_OP_DELETE);
}

// An egress LSP that checks CRC errors on a TE link that has them: the client that subscribed to LSPs' CRC
// information is told its path rates and acknowledges each notice.
void TellCrcRates(Arena& a) {
    constexpr uint32_t kLink = 21;
    a.config.ChangeTeLink(kLink, QOB_OP_ADD, 5, 8);
    if (!a.IsStarted(a.sla)) a.StartClient(a.sla);
    a.sla.Request(MSG_TNQI_SUBSRIBE, sim::Compose([](TlvWriter& out) {
                      out.Add(TlvHeader{TLV_TNQI_SUBS_LSP_CRC_INFO, 0});
                  }));
    a.Settle();
    sim::Lsp egress = sim::Egress(9);
    egress.inIfIndex = kLink;
    egress.moreTlvs = sim::SupportsCrc();
    a.rsvp.Connect(egress);
    sim::Ifm::Port port = a.ifm.At(kLink);
    port.crc = {1, 5, 8};
    a.ifm.Change(kLink, port);
}

// A tunnel whose LSPs TEM watches for CRC errors (sub-TLV 84: state 1, on): its backup carries the tunnel's
// CRC state and the reverse rates of both its slots.
void WatchTunnelCrc(Arena& a) {
    sim::Tunnel tunnel = a.tem.Add(sim::P2pTunnel(11));
    tunnel.moreTlvs = FromHex("0054 0004 01 01 0000");
    a.tem.Update(tunnel.Up(1, 2));
}

// What the component tells the manager of a service on an interface, added and taken away; acknowledged.
void ChangeIfmService(Arena& a) {
    InMaster(a, [](TNQ_LOCAL_S& ctx) {
        for (uint8_t action : {TNQ_IFM_SERVICE_ADD, TNQ_IFM_SERVICE_DELETE}) {
            TNQ_IfmSendChangeServiceMsg(21, 0, action, TNQ_IFM_UPDATE_IFSTATE, 0, nullptr, ctx);
        }
    });
}

void RestartIfmWithLinks(Arena& a) {
    a.config.ChangeTeLink(21, QOB_OP_ADD);
    a.Settle();
    a.RestartIfm();
}

// The last byte of the SID that the stories take by hand: none of the SRv6 LSPs that TEM adds, the bystander's
// among them, has it.
constexpr uint8_t kStorySid = 0xF1;

// A SID of an SRv6 LSP subscribed at RM6, changed there and let go again.
void FollowSid(Arena& a) {
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = kStorySid;
    const TNQ_LSP_KEY_S lsp = MakeIpv6LspKey(LspKeyType::Srh, 3, 1, {{0x20, 1}, {0x20, 2}});
    sim::RouteManager::Address destination{};
    std::ranges::copy(sid, destination.begin());
    a.rm6.SetRoute(destination, {.cost = 10});
    InMaster(a, [&](TNQ_LOCAL_S& ctx) { TNQ_ProcRm6SubscribeRoute(lsp, sid, ctx); });
    a.Settle();
    a.rm6.SetRoute(destination, {.cost = 20});
    a.Settle();
    InMaster(a, [&](TNQ_LOCAL_S& ctx) { TNQ_ProcRm6UnsubscribeRoute(lsp, sid, ctx); });
}

// A cost that RM4 reports, and then the tunnel that followed it goes.
void DropRouteCost(Arena& a) {
    sim::Tunnel tunnel = sim::P2pTunnel(9);
    tunnel.inheritsIgpMetric = true;
    a.rm4.SetRoute(tunnel.key.ipv4.egress, {.cost = 20});
    a.tem.Update(a.tem.Add(tunnel).Up());
    a.Settle();
    a.tem.Delete(std::array{tunnel});
}

// Next hops pushed to the ARP agent one by one, as static LSPs will announce and withdraw them.
void PushNextHops(Arena& a) {
    InMaster(a, [](TNQ_LOCAL_S& ctx) {
        if (TNQ_IF_CB_S* ifCb = TNQ_CreateIfCb(300, ctx)) ifCb->IfGroupId = 0;
        TNQ_ReliableSendArpProcNhp({300, 0x0A030001}, TLV_ARPPI_ADD_NHP, ctx);
        TNQ_ReliableSendArpProcNhp({300, 0x0A030002}, TLV_ARPPI_ADD_NHP, ctx);
    });
    InMaster(a, [](TNQ_LOCAL_S& ctx) { TNQ_ReliableSendArpProcNhp({300, 0x0A030001}, TLV_ARPPI_DEL_NHP, ctx); });
}

// The OAM agent subscribes, asks and cancels, with every sub-TLV that a subscription may hold.
void Subscribe(Arena& a) {
    if (!a.IsStarted(a.sla)) a.StartClient(a.sla);
    a.sla.Subscribe(a.ingress.key);
    a.sla.SubscribeTunnel(a.tunnel.ftId);
    a.sla.Query(a.transit.key);
    const auto lspSet = [](uint16_t type) {
        return sim::Compose([&](TlvWriter& out) {
            auto tlv = out.Open(type);
            out.AddTlv(TLV_TNQI_SUB_USER_DATA, be32{7});
            out.AddTlv(TLV_TNQI_P2MP_IPV4_LSPKEY, tnqi::P2mpLspKey{});
            out.AddTlv(TLV_TNQI_IPV4_USERLSPKEY, be32{1});
            out.AddTlv(TLV_TNQI_IPV4_FWDLSPKEY, tnqi::FtunnelKey{0, 1, 1});
            out.AddTlv(TLV_TNQI_LSP_XC_INDEX, tnqi::FtunnelKey{0, 0, 1});
            out.AddTlv(TLV_TNQI_RING_LSP_KEY, be32{1});
            out.AddTlv(TLV_TNQI_IPV6_SID_LSPKEY, tnqi::Ipv6LspKey{});
            out.AddTlv(TLV_TNQI_IPV6_LSPKEY, tnqi::Ipv6LspKey{});
            out.AddTlv(TLV_TNQI_SRTP_REMOTE_LABEL, be32{16});
            out.AddTlv(TLV_TNQI_BINDING_SID, be32{17});
            out.AddTlv(TLV_TNQI_USERLSPKEY, be32{1});
            out.AddTlv(TLV_TNQI_P2MP_FILTER_EGRESS_ADDR, tnqi::Leaf{});
            for (uint16_t option : {TLV_TNQI_P2MP_LEAF_LIST, TLV_TNQI_P2MP_LOCAL_LEAF_LIST,
                                    TLV_TNQI_P2MP_UPDATE_DOWNSTREAM, TLV_TNQI_NOTIFY_MISORDER}) {
                out.Add(TlvHeader{option, 0});
            }
            sim::WriteKey(out, sim::Ingress(1).key);
        });
    };
    const auto tunnelSet = [&](uint16_t type) {
        return sim::Compose([&](TlvWriter& out) {
            auto tlv = out.Open(type);
            out.AddTlv(TLV_TNQI_STUNNEL_KEY, be32{1});
            out.AddTlv(TLV_TNQI_FTUNNEL_KEY, tnqi::FtunnelKey{0, 1, a.tunnel.ftId});
            out.AddTlv(TLV_TNQI_NOTIFY_MISORDER, be32{0});
            out.AddTlv(TLV_TNQI_SUB_USER_DATA, be32{8});
        });
    };
    a.sla.Request(MSG_TNQI_SUBSRIBE, lspSet(TLV_TNQI_SUBS_LSP_INFO));
    a.sla.Request(MSG_TNQI_QUERY, lspSet(TLV_TNQI_SUBS_LSP_INFO));
    a.sla.Request(MSG_TNQI_SUBSRIBE, tunnelSet(TLV_TNQI_SUBS_TUNNEL_INFO));
    a.sla.Request(MSG_TNQI_SUBSRIBE, sim::Compose([](TlvWriter& out) {
                      out.Add(TlvHeader{TLV_TNQI_SUBS_LSP_CRC_INFO, 0});
                  }));
    a.Settle();
    a.tem.Update(a.tunnel.Down());
    a.rsvp.Release(a.ingress);
    a.Settle();
    a.sla.Request(MSG_TNQI_UNSUBSCRIBE, lspSet(TLV_TNQI_UNSUBS_LSP_INFO));
    a.sla.Request(MSG_TNQI_UNSUBSCRIBE, tunnelSet(TLV_TNQI_UNSUBS_TUNNEL_INFO));
    a.sla.Unsubscribe(a.ingress.key);
}

constexpr uint32_t kRingEastIf = 11;
constexpr uint32_t kRingWestIf = 12;
const cfgi::RingBasicRecord kRingBasic{.ringId = 1,
                                       .apsIndex = 1,
                                       .localNodeId = 1,
                                       .eastOutIfIndex = kRingEastIf,
                                       .eastIp = 0x0A000B02,
                                       .westOutIfIndex = kRingWestIf,
                                       .westIp = 0x0A000C02,
                                       .protectMode = 1,
                                       .ringBandwidth = 1000,
                                       .workingExp = 8,
                                       .protectionExp = 8};

// The sink node 3 of ring 1, its eight labels from `firstLabel` on.
cfgi::RingSinkNodeRecord RingSink(uint32_t firstLabel) {
    cfgi::RingSinkNodeRecord sink{.ringId = 1, .sinkNodeId = 3};
    for (uint32_t at = 0; at < sink.labels.size(); ++at) sink.labels[at] = firstLabel + at;
    return sink;
}

// A ring in its five views comes into service.
void SetUpRing(Arena& a) {
    for (uint32_t ifIndex : {kRingEastIf, kRingWestIf}) a.config.ChangeTeLink(ifIndex, QOB_OP_ADD);
    a.config.ChangeRingBasic(kRingBasic);
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 4; ++node) {
        hops.push_back({.ringId = 1, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    a.config.ChangeRingMap({.ringId = 1, .mapSwitch = 1, .localNodeId = 1}, hops);
    a.config.ChangeRingSinkNode(RingSink(4030));
    a.config.ChangeRingVirtualNode(
        {.ringId = 1, .virtualNodeId = 130, .destRingId = 2, .jointNodeId1 = 1, .jointNodeId2 = 3});
    for (uint32_t direction : {0, 1}) a.config.ChangeRingOam({.ringId = 1, .direction = direction});
}

// The forwarding-engine instance reports an APS switch of each direction of the ring; a subscriber names one
// of its ring LSPs by ring key; then the ring's sink node changes and the ring goes.
void TalkRings(Arena& a) {
    a.fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    a.fei.Report(1, TNQ_RING_DIRECTION_WEST, {.switchResult = 0, .state = 2, .alarmEvent = 4});
    a.Settle();
    if (!a.IsStarted(a.sla)) a.StartClient(a.sla);
    a.sla.Request(MSG_TNQI_SUBSRIBE, sim::Compose([](TlvWriter& out) {
                      auto tlv = out.Open(TLV_TNQI_SUBS_LSP_INFO);
                      out.AddTlv(TLV_TNQI_SUB_USER_DATA, be32{9});
                      out.AddBytes(FromHex("006b 0006 00000001 01 03"));
                  }));
    a.Settle();
    a.config.ChangeRingSinkNode(RingSink(5030), QOB_OP_SET);
    a.Settle();
    a.config.ChangeRingBasic(kRingBasic, QOB_OP_DELETE);
}

// TEM's segment-routed objects, each with every sub-TLV that TNQ reads of it.
void TalkSegmentRouting(Arena& a) {
    sim::Tunnel tunnel = sim::P2pTunnel(8);
    tunnel.type |= TNQ_TNNL_TYPE_SRTE;
    tunnel.moreTlvs = FromHex(Joined({"00a1 000c 00000321 00000064 000000c8", "00a6 0008 00004e20 00004e21",
                                      "00bd 0004 00000400", "00c0 0008 01 000000 0000002a"}));
    a.tem.Add(tunnel);
    const std::string_view ipv6Key =
        "00b0 0024 2001 00000000000000000000000000 01 2001 00000000000000000000000000 02 0001 0008";
    const std::string_view srhKey =
        "0097 0024 2001 00000000000000000000000000 01 2001 00000000000000000000000000 02 0001 0009";
    const std::string_view labels =
        "0085 0024 02 000000 0089 000c 00011111 00000000 01 000000 0089 000c 00123456 00000000 02 000000";
    const std::string_view out = "0018 0018 00 00 0000 000005dc 0000000c 0a000102 00000500 00 000000";
    const tnqi::P2pLspKey ipv4Key{tunnel.key.ipv4.egress,      1, tunnel.key.tunnelId, tunnel.key.ipv4.extTunnelId,
                                  tunnel.key.ipv4.extTunnelId, 0};
    const sim::Payload srTeLsp = sim::Compose([&](TlvWriter& w) {
        auto lsp = w.Open(TLV_TNQI_ADD_SRTE_LSP);
        w.Add(tnqi::SrTeLspHead{0, IF_TNQI_LSP_ROLE_PRIMARY, 1, 0});
        w.AddTlv(TLV_TNQI_P2P_IPV4_LSPKEY, ipv4Key);
        w.AddBytes(FromHex(Joined({labels, out, "0009 001c 00000000000000000000000000000000000000000000000000000000",
                                   "00ae 0004 01 00 0001", "00a1 000c 00000321 00 00 00 00 00 00 00 00"})));
    });
    a.tem.Request(MSG_TNQI_ADD, srTeLsp);
    a.tem.Request(MSG_TNQI_ADD, FromHex(Joined({"0083 0030 00000000 00 00 0000", ipv6Key})));
    a.tem.Request(
        MSG_TNQI_ADD,
        FromHex(Joined({"0086 0038 00000000 008b 0030 00000000 02 000000 00000007 00 000000", labels.substr(20)})));
    a.tem.Request(
        MSG_TNQI_ADD,
        FromHex(Joined({"0098 006c 00000000", srhKey,
                        "009b 0020 01 000000 009c 0018 2001 0000000000000000000000000000 00000000 05 000000", out})));
    a.Settle();
    a.tem.Request(MSG_TNQI_UPDATE, sim::Compose([&](TlvWriter& w) {
                      auto down = w.Open(TLV_TNQI_SRTE_LSP_DOWN);
                      w.AddTlv(TLV_TNQI_P2P_IPV4_LSPKEY, ipv4Key);
                  }));
    a.tem.Request(MSG_TNQI_DELETE, FromHex(Joined({"0084 0028", ipv6Key})));
    a.tem.Request(MSG_TNQI_DELETE, FromHex("0087 0010 00000000 008c 0008 00000000 00000007"));
    a.tem.Request(MSG_TNQI_DELETE, FromHex(Joined({"009a 0028", srhKey})));
}

// A label stack of three under a fresh index, for an LSP or a stick label.
TNQ_SRTE_STACK_CB_S* NewStack(uint8_t owner, TNQ_LOCAL_S& ctx) {
    auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
    if (!stack) return nullptr;
    TNQ_AllocOutsegIndex(stack->LabelStackIndex, IndexMode::Fresh, ctx);
    stack->LabelNum = 3;
    for (uint32_t i = 0; i < 3; ++i) stack->labels[i] = {16001 + i, 1};
    stack->Flag = owner;
    return stack;
}

// The master's segment-routed objects as its standby hears of them, where no simulated peer yet leads: an
// SR-TE LSP with its stack and its down, a binding SID, a stick label and a SID's answer from RM6, and the
// releases of the last three.
void BackUpSegmentRouting(Arena& a) {
    constexpr uint32_t kBindingSid = 20001, kStickLabel = 300;
    Ipv6Addr sid{0x20, 0x01, 0x0d, 0xb8};
    sid[15] = kStorySid;
    InMaster(a, [&](TNQ_LOCAL_S& ctx) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.stLspKey = sim::Ingress(8).key;
        request.usLspKind = TNQ_LSP_TYPE_SRTE;
        request.ucLsrRole = NodeRole::Ingress;
        if (TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx)) {
            if (TNQ_SRTE_STACK_CB_S* stack = NewStack(TNQ_STACK_OF_LSP, ctx)) {
                stack->lsp = lsp;
                TNQ_AttachSrTeLspStack(*lsp, *stack, ctx);
                TNQ_SendRBSrTeLsp(*lsp, TNQ_RB_UPDATE_LSP, ctx);
                TNQ_SendRBSrTeLsp(*lsp, TNQ_RB_SRTE_LSP_DOWN, ctx);
            }
        }
        if (TNQ_BINDING_SID_CB_S* binding = TNQ_CreateBindingSidCb(kBindingSid, 8, ctx)) {
            binding->LabelState = TNQ_LABEL_STATUS_READY;
            TNQ_SendRBBindingSid(*binding, TNQ_RB_UPDATE_BINDING_SID, ctx);
        }
        TNQ_COMMON_LSP_MSG_S stickRequest{};
        stickRequest.uiStickLabel = kStickLabel;
        stickRequest.uiPlspId = 4;
        if (TNQ_STICK_LABEL_CB_S* stick = TNQ_CreateSrTeStickLabelCb(stickRequest, IndexMode::Fresh, ctx)) {
            if (TNQ_SRTE_STACK_CB_S* stack = NewStack(TNQ_STACK_OF_STICK_LABEL, ctx)) {
                stack->stickLabel = stick;
                stick->SrteLabeStack = stack;
                stick->LabelNum = stack->LabelNum;
            }
            stick->StickLabelStatus = TNQ_LABEL_STATUS_READY;
            TNQ_SendRBStickLabel(*stick, TNQ_RB_UPDATE_STICK_LABEL, ctx);
        }
        if (TNQ_SRH_CreateSidInfo(sid, ctx)) {
            TNQ_SRH_UpdateSidInfo({sid, 0x11, 0x22, 1, 1, 128, 21}, ctx);
            TNQ_SendRBSrhIidInfo(sid, TNQ_RB_UPDATE_SRH_IID, ctx);
        }
    });
    InMaster(a, [&](TNQ_LOCAL_S& ctx) {
        if (TNQ_BINDING_SID_CB_S* binding = TNQ_FindBindingSidCbByKey(kBindingSid, ctx)) {
            TNQ_SendRBBindingSid(*binding, TNQ_RB_REL_BINDING_SID, ctx);
        }
        if (const TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(kStickLabel, ctx)) {
            TNQ_SendRBRelStickLspLabel(*stick, TNQ_RB_REL_STICK_LABEL, ctx);
        }
        TNQ_SendRBSrhIidInfo(sid, TNQ_RB_DEL_SRH_IID, ctx);
    });
}

// A protection pair, and an active/backup group whose original goes down, smoothed by TEM, then deleted.
void TalkGroups(Arena& a) {
    const auto add = [&](uint32_t n, uint8_t flags) {
        sim::Tunnel tunnel = sim::P2pTunnel(n);
        tunnel.flags = flags;
        tunnel = a.tem.Add(tunnel);
        a.rsvp.Connect(sim::Ingress(n));
        a.tem.Update(tunnel.Up());
        return tunnel;
    };
    const sim::Tunnel original = add(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    const sim::Tunnel split = add(3, TNQ_TUNNEL_FLAG_SPLIT);
    const uint32_t o = original.ftId;
    const uint32_t s = split.ftId;
    a.tem.UpdateGroup({7, 1, o, s, 0});
    const sim::Membership members[] = {{o, o, true, 1, 1'000}, {o, s}};
    a.tem.UpdateMembers(members);
    a.tem.Update(original.Down());
    a.RestartClient(a.tem);
    a.tem.DeleteMember(o, s);
    a.tem.DeleteGroup(7);
}

// GMPLS, CRC rates and P2MP leaves as the standby hears of them: a GMPLS LSP with SRLGs whose routers report
// rates of both kinds, a data link that comes and goes, and a leaf that a P2MP LSP loses.
void BackUpGmplsAndP2mp(Arena& a) {
    constexpr uint32_t kDataLink = 0x31;
    InMaster(a, [&](TNQ_LOCAL_S& ctx) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.stLspKey = MakeLspKey(LspKeyType::Gmpls, 9, 1, {0x09090909, 0x01010101, 0x01010101, 0});
        request.usLspKind = TNQ_LSP_TYPE_GMPLS;
        request.ucLsrRole = NodeRole::Transit;
        request.ucLspSupportCrc = TNQ_LSP_SUPPORTS_CRC;
        if (TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(request, IndexMode::Fresh, ctx)) {
            lsp->LspSupportCrc = TNQ_LSP_SUPPORTS_CRC;
            if (TNQ_GMPLS_LSP_INFO_S* gmpls = lsp->GmplsLspInfo; gmpls && gmpls->LspSrlgID.empty()) {
                gmpls->LspSrlgID = TNQ_NewArray<uint32_t>(3, MemClass::Gmpls, ctx);
                for (uint32_t i = 0; i < gmpls->LspSrlgID.size(); ++i) gmpls->LspSrlgID[i] = 0x100 + i;
            }
            for (TNQ_CRC_ROUTER_INFO_S report :
                 {TNQ_CRC_ROUTER_INFO_S{0x03030303, 1, 2, 5, CrcErrorSource::PathReported},
                  {0x04040404, 1, 3, 6, CrcErrorSource::IngressReceived}}) {
                TNQ_UpdateCrcRateRecord(*lsp, report, ctx);
                TNQ_SendRBRouterCrcInfo(*lsp, report, TNQ_RB_UPDATE_LSP, ctx);
            }
        }
        if (TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_CreateDataLinkRes(kDataLink, ctx)) {
            dataLink->uiTeLinkIfIndex = 0x30;
            TNQ_SendRBGmplsDataLinkRes(*dataLink, TNQ_RB_UPDATE_DATALINK_RES, ctx);
        }

        TNQ_COMMON_LSP_MSG_S p2mp{};
        p2mp.stLspKey = MakeLspKey(LspKeyType::P2mp, 10, 1, {0x0A0A0A0A, 0x01010101, 0x01010101, 0});
        p2mp.usLspKind = TNQ_LSP_TYPE_P2MP;
        p2mp.ucLsrRole = NodeRole::Transit;
        if (TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(p2mp, IndexMode::Fresh, ctx)) {
            TNQ_LEAF_CB_S leaf{};
            leaf.key = {NodeRole::Egress, 0x05050505};
            leaf.owner = lsp;
            TNQ_SendRBLsp(lsp, nullptr, nullptr, &leaf, TNQ_RB_DEL_LEAF, ctx);
        }
    });
    InMaster(a, [&](TNQ_LOCAL_S& ctx) {
        if (TNQ_GMPLS_DATALINK_RES_S* dataLink = ctx.tunnels.dataLinks.Find(kDataLink)) {
            TNQ_SendRBGmplsDataLinkRes(*dataLink, TNQ_RB_DEL_DATALINK_RES, ctx);
            TNQ_GMPLS_DeleteDataLinkRes(*dataLink, ctx);
        }
    });
}

// A GMPLS tunnel bound to a UNI interface, with P2MP BFD settings and its LSP's SRLGs; a P2MP LSP that loses
// a leaf; GMPLS requests with both directions, and their release.
void BindGmplsAndDeleteLeaves(Arena& a) {
    sim::Tunnel tunnel = sim::P2pTunnel(9);
    tunnel.type |= TNQ_TNNL_TYPE_GMPLS;
    tunnel.moreTlvs =
        FromHex(Joined({"007a 0008 00000028 3f 000000", "0073 0014 0000000a 00000014 00000003 00000002 01 01 0000"}));
    tunnel.srlgs[TNQ_SLOT_PRIMARY] = {7, 8};
    a.tem.Update(a.tem.Add(tunnel).Up(1));

    sim::Lsp p2mp = sim::Transit(9);
    p2mp.key.type = LspKeyType::P2mp;
    a.rsvp.Connect(p2mp);
    a.rsvp.Request(MSG_TNQI_DELETE, sim::Compose([&](TlvWriter& w) {
                       auto deletion = w.Open(TLV_TNQI_DEL_P2MP_LSP_INFO);
                       w.AddTlv(TLV_TNQI_P2MP_IPV4_LSPKEY, tnqi::P2mpLspKey::Of(p2mp.key));
                       w.AddTlv(TLV_TNQI_P2MP_LEAF, tnqi::Leaf{NodeRole::Egress, {}, 0x0a000001});
                       w.AddTlv(TLV_TNQI_P2MP_LEAF, tnqi::Leaf{NodeRole::Transit, {}, 0x0a000002});
                   }));

    sim::Lsp gmpls = sim::Transit(9);
    gmpls.key.type = LspKeyType::Gmpls;
    gmpls.moreTlvs = sim::Compose([&](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_MPLS_IN_LSP_INFO, tnqi::InLspInfo{.direction = 1, .inLabel = TNQ_INVALID_LABEL});
        out.AddTlv(TLV_TNQI_MPLS_OUT_LSP_INFO, tnqi::OutLspInfo{.direction = 1, .outLabel = 300});
        out.AddTlv<be32>(TLV_TNQI_SUGGEST_LABEL, 5);
    });
    a.rsvp.Reserve(gmpls);
    a.rsvp.Release(a.rsvp.Connect(gmpls));
}

// GMPLS requests that reach the labels of data links: the TE links are reported, and a transit LSP is reserved,
// connected, asked for again, released in part, preempted by the loss of a data link and released.
void TakeDataLinkLabels(Arena& a) {
    const sim::GmplsLsp lsp = sim::GmplsTransit(1);
    a.ifm.ReportTeLink(lsp.upIf, {0x31, 1, 2});
    a.ifm.ReportTeLink(lsp.downIf, {0x32, 3, 4});
    a.tem.Add(sim::GmplsTunnel(1));
    a.rsvp.ReserveGmpls(lsp);
    a.rsvp.ConnectGmpls(lsp);
    a.rsvp.ConnectGmpls(lsp);
    a.rsvp.ReleaseGmpls(lsp, TNQ_REL_FLAG_OUT_SEG);
    a.ifm.WithdrawTeLink(lsp.downIf);
    a.Settle();
    a.rsvp.ReleaseGmpls(lsp);
}

// TEM binds static LSPs to a tunnel, one of them shut down, re-sends its bindings as it smooths, and lifts one.
void BindStaticLsps(Arena& a) {
    a.tem.BindStaticLsp(6, 5);
    a.tem.BindStaticLsp(6, 7, true);
    a.RestartClient(a.tem);
    a.tem.UnbindStaticLsp(6, 5);
}

// The displays of the features that have their own, each over an object of its kind: each listing whole from
// its first page and by the conditions that name its objects, and then with cursors of every length.
void ListWhole(Arena& a, uint32_t classId, std::vector<sim::Condition> conditions = {}) {
    a.config.Pages(Atom::Query(classId, std::move(conditions), 1));
}

void AskWithCursors(Arena& a, std::initializer_list<uint32_t> classIds) {
    for (size_t length : {3, 16, 24, 40, 64}) {
        const sim::Payload cursor(length, 1);
        for (uint32_t classId : classIds) {
            a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, {}, 2)}, cursor});
        }
    }
}

uint32_t XcIndexOf(Arena& a, const TNQ_LSP_KEY_S& key) {
    uint32_t xcIndex = 1;
    InMaster(a, [&](TNQ_LOCAL_S& ctx) {
        if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx)) xcIndex = lsp->LspXcIndex;
    });
    return xcIndex;
}

uint32_t StIdOf(Arena& a, const sim::Tunnel& tunnel) {
    const auto held = a.tem.Tunnels().find(tunnel.key);
    return held != a.tem.Tunnels().end() ? held->second.stId : 1;
}

// The ring of the scene that sets up rings.
void QueryRing(Arena& a) {
    const std::vector<sim::Condition> ring{{1, be32{1}}};
    for (uint32_t classId : {CLASSID_DIMDYN_RINGBASICSTU, CLASSID_DIMDYN_RINGPROTINFO, CLASSID_DIMDYN_RINGBWINFO,
                             CLASSID_DIMDYN_RINGSTATISTIC}) {
        ListWhole(a, classId);
        ListWhole(a, classId, ring);
    }
    for (uint32_t classId : {CLASSID_DIMDYN_RINGMAPINFO, CLASSID_DIMDYN_RINGVITUALINFO, CLASSID_DIMDYN_RINGSINKINFO}) {
        ListWhole(a, classId, ring);
    }
    AskWithCursors(a, {CLASSID_DIMDYN_RINGBASICSTU, CLASSID_DIMDYN_RINGSTATISTIC});
}

// A P2MP branch, and a GMPLS transit LSP over two data links.
void SetUpP2mpAndGmpls(Arena& a) {
    a.rsvp.Connect(sim::P2mpBranch(1, 1));
    const sim::GmplsLsp gmpls = sim::GmplsTransit(2);
    a.ifm.ReportTeLink(gmpls.upIf, {0x31, 1, 2});
    a.ifm.ReportTeLink(gmpls.downIf, {0x32, 3, 4});
    a.tem.Add(sim::GmplsTunnel(2));
    a.rsvp.ReserveGmpls(gmpls);
    a.rsvp.ConnectGmpls(gmpls);
}

void QueryP2mpAndGmpls(Arena& a) {
    const TNQ_LSP_KEY_S p2mp = sim::P2mpBranch(1, 1).key;
    ListWhole(a, CLASSID_DIMDYN_P2MPTNQTNL,
              {{1, be32{p2mp.ipv4.extTunnelId}}, {2, be32{p2mp.tunnelId}}, {17, be32{p2mp.ipv4.egress}}});
    ListWhole(a, CLASSID_DIMDYN_P2MPTNQLSP, {{1, be32{p2mp.ipv4.extTunnelId}}, {2, be32{p2mp.ipv4.egress}}});
    ListWhole(a, CLASSID_DIMDYN_P2MPTNQLSP,
              {{1, be32{p2mp.ipv4.extTunnelId}}, {2, be32{p2mp.ipv4.egress}}, {3, be32{p2mp.tunnelId}}});
    ListWhole(a, CLASSID_DIMDYN_P2MPTNQOUTSEG, {{14, be32{XcIndexOf(a, p2mp)}}});
    for (uint32_t classId : {CLASSID_DIMDYN_GMPLSLSPINFO, CLASSID_DIMDYN_GMPLSLSPSTATIC}) {
        ListWhole(a, classId);
        ListWhole(a, classId, {{10, be32{Raw(sim::GmplsTransit(2).role)}}, {14, be32{0x31}}, {17, be32{0x32}}});
    }
    AskWithCursors(a, {CLASSID_DIMDYN_P2MPTNQLSP, CLASSID_DIMDYN_P2MPTNQOUTSEG, CLASSID_DIMDYN_GMPLSLSPINFO,
                       CLASSID_DIMDYN_GMPLSLSPSTATIC});
}

// An egress and a transit LSP watched for CRC errors on an interface that reports them, with BFD on so that the
// egress takes the interface's rate; an active/backup group; and a tunnel that follows the cost of its route.
void SetUpCrcGroupAndRoute(Arena& a) {
    const cfgi::GlobalBfdRecord bfd{1};
    a.config.Store(bfd);
    a.config.Update({Atom::Of(bfd)});
    sim::Lsp transit = sim::Transit(10);
    transit.inIfIndex = 21;
    transit.moreTlvs = sim::SupportsCrc();
    a.rsvp.Connect(transit);
    TellCrcRates(a);
    const auto up = [&](uint32_t n, uint8_t flags) {
        sim::Tunnel tunnel = sim::P2pTunnel(n);
        tunnel.flags = flags;
        tunnel = a.tem.Add(tunnel);
        a.rsvp.Connect(sim::Ingress(n));
        a.tem.Update(tunnel.Up());
        return tunnel.ftId;
    };
    const uint32_t original = up(1, TNQ_TUNNEL_FLAG_ORIGINAL);
    const uint32_t split = up(3, TNQ_TUNNEL_FLAG_SPLIT);
    a.tem.UpdateGroup({7, 1, original, split, 0});
    const sim::Membership members[] = {{original, original, true, 1, 1'000}, {original, split}};
    a.tem.UpdateMembers(members);
    sim::Tunnel followed = sim::P2pTunnel(12);
    followed.inheritsIgpMetric = true;
    a.rm4.SetRoute(followed.key.ipv4.egress, {.cost = 20});
    a.tem.Update(a.tem.Add(followed).Up());
}

void QueryCrcGroupAndRoute(Arena& a) {
    const TNQ_LSP_KEY_S crc = sim::Egress(9).key;
    ListWhole(a, CLASSID_DIMDYN_TNQCRCERRLSP);
    ListWhole(
        a, CLASSID_DIMDYN_TNQCRCERRLSP,
        {{1, be32{crc.ipv4.extTunnelId}}, {2, be32{crc.ipv4.egress}}, {3, be32{crc.tunnelId}}, {4, be32{crc.lspId}}});
    for (const TNQ_LSP_KEY_S& key : {crc, sim::Transit(10).key}) {
        ListWhole(a, CLASSID_DIMDYN_TNQCRCLSPFAULT, {{1, be32{XcIndexOf(a, key)}}});
    }
    const uint32_t original = StIdOf(a, sim::P2pTunnel(1));
    const uint32_t split = StIdOf(a, sim::P2pTunnel(3));
    ListWhole(a, CLASSID_DIMDYN_DASSOCTNLGRP, {{2, be32{original}}});
    ListWhole(a, CLASSID_DIMDYN_DSPLITTNL, {{1, be32{original}}, {1, be32{split}}});
    ListWhole(a, CLASSID_DIMDYN_ASSOTNLGRPCHG, {{1, be32{original}}});
    const sim::Tunnel followed = sim::P2pTunnel(12);
    for (uint32_t classId : {CLASSID_DIMDYN_DTEROUTEINFO, CLASSID_DIMDYN_DTEROUTETNLINFO}) {
        ListWhole(a, classId);
        ListWhole(a, classId, {{1, be32{followed.key.ipv4.egress}}});
    }
    ListWhole(a, CLASSID_DIMDYN_DBINDINGSIDINFO);
    ListWhole(a, CLASSID_DIMDYN_DBINDINGSIDINFO, {{1, be32{StIdOf(a, followed)}}});
    AskWithCursors(a, {CLASSID_DIMDYN_TNQCRCERRLSP, CLASSID_DIMDYN_DTEROUTEINFO, CLASSID_DIMDYN_DTEROUTETNLINFO,
                       CLASSID_DIMDYN_DBINDINGSIDINFO});
}

// A running self-ping session with its sockets, and a debug switch filtered by its LSP.
void SetUpSocketsAndDebug(Arena& a) {
    SetUpSelfPing(a);
    const TNQ_LSP_KEY_S watched = sim::Ingress(7).key;
    a.tem.SelfPing(watched, 1, 0xFFFF);
    a.config.Act(cfgi::DebugSwitchAction{.switchValue = 2,
                                         .ingress = watched.ipv4.extTunnelId,
                                         .egress = watched.ipv4.egress,
                                         .session = watched.tunnelId,
                                         .lspId = watched.lspId,
                                         .sessionGiven = 1});
    a.Settle();
}

void QuerySocketsAndDebug(Arena& a) {
    for (uint32_t classId : {CLASSID_DIMDYN_TNQSOCKINFO, CLASSID_DIMDYN_TNQSOCKSTAT, CLASSID_DIMDYN_SELFPINGINFO,
                             CLASSID_DIMDYN_DBGTNQSWITCH, CLASSID_DIMDYN_DBGTNQCONDITION}) {
        ListWhole(a, classId);
    }
    const TNQ_LSP_KEY_S watched = sim::Ingress(7).key;
    ListWhole(a, CLASSID_DIMDYN_SELFPINGINFO, {{3, be32{watched.tunnelId}}});
    ListWhole(a, CLASSID_DIMDYN_SELFPINGINFO, {{1, be32{watched.ipv4.extTunnelId}}, {3, be32{watched.tunnelId}}});
    AskWithCursors(a, {CLASSID_DIMDYN_TNQSOCKINFO, CLASSID_DIMDYN_TNQSOCKSTAT, CLASSID_DIMDYN_SELFPINGINFO});
}

// The displays of static tunnels and LSPs, with each of their conditions in the widths that they read, and
// a page that goes on from a cursor.
void QueryStaticLsps(Arena& a) {
    constexpr uint32_t kUnset = 0xFFFFFFFF;
    a.config.Update({Atom::Of(cfgi::MplsDefaultRecord{2, 1})});
    a.config.ChangeBiSlsp({.lspNameIndex = 5, .lsrRole = 1, .tunnelId = 1, .ingressLsrId = sim::kLocalLsrId});
    a.config.ChangeUniSlsp({.lspNameIndex = 5,
                            .direction = 1,
                            .outIfIndex = a.transit.outIfIndex,
                            .nextHop = 0x0A000C02,
                            .inLabel = kUnset,
                            .outLabel = 1002,
                            .tnlIfIndex = kUnset});
    a.config.ChangeUniSlsp({.lspNameIndex = 5,
                            .direction = 2,
                            .outIfIndex = kUnset,
                            .inLabel = 1003,
                            .outLabel = kUnset,
                            .tnlIfIndex = kUnset});
    cfgi::StaticCrLspRecord crLsp{};
    crLsp.lspNameIndex = 6;
    crLsp.lsrRole = 1;
    crLsp.outIfIndex = a.transit.outIfIndex;
    crLsp.nextHop = 0x0A000C02;
    crLsp.inLabel = kUnset;
    crLsp.outLabel = 1004;
    a.config.ChangeStaticCrLsp(crLsp);
    a.tem.BindStaticLsp(6, 5);
    const auto ask = [&](uint32_t classId, std::vector<sim::Condition> conditions, sim::Payload cursor = {}) {
        a.config.Ask({ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, std::move(conditions), 2)}, std::move(cursor)});
    };
    ask(CLASSID_DIMDYN_SHWSTATICTNL, {{2, be32{5}}, {4, uint8_t{4}}, {8, be32{12}}, {9, be32{11}}});
    ask(CLASSID_DIMDYN_SHWSTATICTNL, {{3, be16{1}}, {5, be32{sim::kLocalLsrId}}, {6, be32{2}}, {32, be16{0}}},
        sim::Payload(16));
    ask(CLASSID_DIMDYN_SHWSTATICTNL, {{7, be32{1}}, {33, uint8_t{1}}}, sim::Payload(24));
    ask(CLASSID_DIMDYN_OMSLSPSTU, {{3, be32{2}}, {19, be32{32}}, {20, be32{1}}, {12, uint8_t{2}}}, sim::Payload(16));
    ask(CLASSID_DIMDYN_OMSLSPSTU, {{4, be32{1}}, {5, be32{16}}, {6, be32{17}}, {7, be32{11}}, {8, be32{12}}},
        sim::Payload(24));
    ask(CLASSID_DIMDYN_OMSLSPSTU, {{16, be32{1}}, {17, be16{1}}, {18, be16{0}}});
    ask(CLASSID_DIMDYN_OMSLSPSTATIS, {});
    ask(CLASSID_DIMDYN_TNQSLSPINFO, {{1, be32{5}}, {2, be16{6}}, {3, uint8_t{1}}});
    ask(CLASSID_DIMDYN_SLSPXCINFO, {{1, be32{5}}, {2, be32{1}}});
    ask(CLASSID_DIMDYN_SLSPXCINFO, {{1, be32{5}}});
    ask(CLASSID_DIMDYN_TNQVEFINFO, {{1, uint8_t{2}}});
    ask(CLASSID_DIMDYN_BISCRLSPSTU, {}, PayloadOf(be32{5}));
    ask(CLASSID_DIMDYN_BISCRLSPSTU, {{1, be32{5}}});
    ask(CLASSID_DIMDYN_CRSLSPSTU, {{4, be32{2}}, {14, uint8_t{1}}, {13, be16{0}}}, PayloadOf(be32{5}));
    ask(CLASSID_DIMDYN_CRSLSPSTU, {{1, be32{6}}});
    ask(CLASSID_DIMDYN_SLSPSTATIS, {{10, be32{5}}, {11, be32{2}}, {12, be16{0}}, {13, uint8_t{0}}});
    ask(CLASSID_DIMDYN_BICRLSPLOOPBACK, {{1, be16{5}}});
}

// The static LSPs' configuration, of each type from 3 to 12: added, set and deleted, with a delete-all.
void ConfigureStaticLsps(Arena& a) {
    a.config.Update({Atom::Of(cfgi::MplsDefaultRecord{2, 1})});
    const uint32_t out = a.transit.outIfIndex;
    const auto direction = [&](uint32_t flag, uint32_t inLabel) {
        return cfgi::UniSlspRecord{.lspNameIndex = 9,
                                   .direction = flag,
                                   .outIfIndex = out,
                                   .nextHop = 0x0A000C02,
                                   .inLabel = inLabel,
                                   .outLabel = inLabel + 1,
                                   .tnlIfIndex = 0xFFFFFFFF};
    };
    a.config.ChangeBiSlsp({.lspNameIndex = 9, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit)});
    a.config.ChangeUniSlsp(direction(1, 3001));
    a.config.ChangeUniSlsp(direction(2, 3003));
    a.config.ChangeUniSlsp(direction(1, 3005), QOB_OP_SET);
    a.config.ChangeIfProtocol({.ifIndex = out, .mainProtocolType = 12, .protocolId = 1});
    cfgi::StaticLspNameRecord name{.lspNameId = 10};
    std::strncpy(name.name.data(), "east", name.name.size());
    a.config.ChangeStaticLspName(name);
    const cfgi::StaticCrLspRecord crLsp{.lspNameIndex = 10,
                                        .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress),
                                        .inIfIndex = out,
                                        .outIfIndex = 0xFFFFFFFF,
                                        .inLabel = 3101,
                                        .outLabel = 0xFFFFFFFF};
    a.config.ChangeStaticCrLsp(crLsp);
    const std::pair<uint32_t, size_t> rings[] = {{CLASSID_DAMVIEW_VRINGBASIC, 193},
                                                 {CLASSID_DAMVIEW_VRINGSINKNODE, 35},
                                                 {CLASSID_DAMVIEW_VRINGVITUALHOP, 7},
                                                 {CLASSID_DAMVIEW_VRINGMAP, 7},
                                                 {CLASSID_DAMVIEW_VTPMERINGPUB, 10}};
    for (const auto& [classId, size] : rings) a.config.Update({Atom{classId, QOB_OP_ADD, sim::Payload(size)}});
    a.config.ChangeIfProtocol({.ifIndex = out, .mainProtocolType = 12, .protocolId = 1}, QOB_OP_DELETE);
    a.config.ChangeStaticCrLsp(crLsp, QOB_OP_DELETE);
    a.config.DeleteAllBiSlsps();
}

// An installed bidirectional static LSP bound to a tunnel is put into loopback and taken out of it again, and
// then deleted, and so is a static CR-LSP: their entries and the binding reach the standby on the way.
void LoopStaticLsp(Arena& a) {
    constexpr uint32_t kUnset = 0xFFFFFFFF;
    constexpr uint32_t kName = 8;
    a.config.ChangeTeLink(a.transit.outIfIndex, QOB_OP_ADD);
    a.config.ChangeMplsDefault({2, 1});
    a.config.ChangeBiSlsp({.lspNameIndex = kName, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit), .tunnelId = 1});
    for (uint32_t direction : {1U, 2U}) {
        a.config.ChangeUniSlsp({.lspNameIndex = kName,
                                .direction = direction,
                                .outIfIndex = a.transit.outIfIndex,
                                .nextHop = 0x0A000C02,
                                .bandwidth = 10,
                                .inLabel = 3200 + direction,
                                .outLabel = 3210 + direction,
                                .tnlIfIndex = kUnset});
    }
    a.tem.BindStaticLsp(6, kName);
    a.config.Act(cfgi::LoopbackAction{kName, 1});
    a.config.Act(cfgi::LoopbackAction{kName, 0});
    a.tem.UnbindStaticLsp(6, kName);
    a.config.ChangeBiSlsp({.lspNameIndex = kName}, QOB_OP_DELETE);
    cfgi::StaticCrLspRecord crLsp{};
    crLsp.lspNameIndex = kName + 1;
    crLsp.lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit);
    crLsp.inIfIndex = a.transit.outIfIndex;
    crLsp.outIfIndex = a.transit.outIfIndex;
    crLsp.nextHop = 0x0A000C02;
    crLsp.bandwidth = 10;
    crLsp.inLabel = 3220;
    crLsp.outLabel = 3221;
    a.config.ChangeStaticCrLsp(crLsp);
    a.config.ChangeStaticCrLsp(crLsp, QOB_OP_DELETE);
}

// A tunnel whose add and update carry the sub-TLVs that no simulated TEM sends: the FtId of a VC tunnel, the
// name ids of a static LSP, an IPv6 reverse LSP, self-ping (182), and a slot whose LSP is a static one with
// its CRC state; then a P2MP session. The standby hears of them.
void TalkTunnelSubTlvs(Arena& a) {
    sim::Tunnel tunnel = sim::P2pTunnel(9);
    tunnel.moreTlvs = sim::Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_FTUNNEL_KEY, tnqi::FtunnelKey{});
        out.AddTlv(TLV_TNQI_SLSP_MAMEID_INFO, tnqi::SlspNameIdInfo{});
        out.AddTlv(TLV_TNQI_IPV6_REVERSE_LSP_INFO, tnqi::Ipv6ReverseLspHead{});
        out.AddTlv(TLV_TNQI_SELFPING_INFO, tnqi::SelfPingInfo{1, {}, 30});
        auto slot = out.Open(ENUM_TLV_TNQI_HSB_LSP_INFO);
        out.Add(tnqi::HsbLspHead{.role = IF_TNQI_LSP_ROLE_PRIMARY, .lspId = 1});
        out.AddTlv(TLV_TNQI_P2P_IPV4_SLSP_KEY, be32{5});
        out.AddTlv(TLV_TNQI_LSP_CRC_INFO, std::array<uint8_t, 4>{IF_TNQI_LSP_ROLE_PRIMARY, 1, 0, 0});
    });
    a.rsvp.Connect(sim::Ingress(9));
    a.tem.Update(a.tem.Add(tunnel).Up());
    sim::Tunnel p2mp = sim::P2pTunnel(10);
    p2mp.moreTlvs = sim::Compose([](TlvWriter& out) {
        out.AddTlv(TLV_TNQI_P2MP_IPV4_SESSION, tnqi::Session{.egress = 10, .tunnelId = 10, .extTunnelId = 1});
    });
    a.tem.Update(a.tem.Add(p2mp));
}

// An SR-TE tunnel with its LSP, an SRv6 tunnel with its LSP, and a stick label.
void SetUpSegmentRoutedLsps(Arena& a) {
    sim::Tunnel srTe = sim::P2pTunnel(11);
    srTe.type |= TNQ_TNNL_TYPE_SRTE;
    sim::Tunnel srv6 = sim::P2pTunnel(12);
    srv6.key =
        MakeIpv6TunnelKey(TunnelKeyType::Srh, 12, {Ipv6Addr{0x20, 1, 0x0d, 0xb8, 1}, Ipv6Addr{0x20, 1, 0x0d, 0xb8, 2}});
    srv6.type = TNQ_TNNL_TYPE_SRH;
    for (const sim::Tunnel& wanted : {srTe, srv6}) {
        const sim::Tunnel tunnel = a.tem.Add(wanted);
        const TNQ_TUNNEL_KEY_S& key = tunnel.key;
        if (key.IsIpv6()) {
            a.tem.AddSrLsp({.key = MakeIpv6LspKey(LspKeyType::Srh, key.tunnelId, 1, key.ipv6), .sids = 2});
        } else {
            const TNQ_LSP_KEY_S lsp = MakeLspKey(LspKeyType::P2p, key.tunnelId, 1,
                                                 {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
            a.tem.AddSrLsp({.key = lsp, .labels = {0x6100, 0x6101}});
        }
        a.Settle();
        a.tem.Update(tunnel.Up());
    }
    a.tem.AddStickLabel({.label = 0x6200, .plspId = 1, .labels = {0x6110}});
}

// TEM restarts and smooths its segment-routed objects, and a new standby takes them in its batch.
void SmoothSegmentRouting(Arena& a) {
    a.RestartClient(a.tem);
    a.haAgent.BackupGone(a.Master());
    a.StartStandby();
}

constexpr Story kStories[] = {
    {"subscriptions", Subscribe},
    {"tunnel", SetUpTunnel},
    {"transit", [](Arena& a) { a.rsvp.Connect(sim::Transit(6)); }},
    {"reserve", [](Arena& a) { a.rsvp.Reserve(sim::Transit(6)); }},
    {"families", SetUpOtherFamilies},
    {"bidirectional", SetUpBothDirections},
    {"given-labels", SetUpWithGivenLabels},
    {"detour", TakeDetour},
    {"change", ChangeLsp},
    {"reroute", Reroute},
    {"release",
     [](Arena& a) {
         a.rsvp.Release(std::array{a.guarded, a.egress});
     }},
    {"release-parts", ReleaseInParts},
    {"remove-tunnels", RemoveTunnels},
    {"refusals", BeRefused},
    {"rsvp-restart", [](Arena& a) { a.RestartClient(a.rsvp); }},
    {"rsvp-gap", [](Arena& a) { a.rsvp.SkipNumber(), a.rsvp.Release(a.egress); }},
    {"tem-restart", [](Arena& a) { a.RestartClient(a.tem); }},
    {"tem-data", [](Arena& a) { a.tem.RequestData(); }},
    {"engine-restart", [](Arena& a) { a.engine.Restart(); }},
    {"engine-verify", [](Arena& a) { a.engine.Verify(), a.engine.StopVerifying(), a.engine.Verify(); }},
    {"engine-services", UseEngineServices},
    {"label-restart", [](Arena& a) { a.RestartLabelAgent(); }},
    {"label-verify", [](Arena& a) { a.labelAgent.Verify(LabelPool::Dynamic, 2); }},
    {"label-withdraw", [](Arena& a) { a.labelAgent.Withdraw(a.transit.inLabel); }},
    {"bandwidth-restart", [](Arena& a) { a.RestartResourceManager(); }},
    {"bandwidth-verify", [](Arena& a) { a.resm.AskToVerify(); }},
    {"bandwidth-preempt", [](Arena& a) { a.resm.Preempt(a.transit); }},
    {"tunnel-agent-restart", [](Arena& a) { a.RestartTunnelAgent(); }},
    {"tunnel-agent-verify", [](Arena& a) { a.tunnelAgent.AskToVerify(); }},
    {"route-cost", FollowRouteCost},
    {"tunnel-liveness", WatchTunnelLiveness},
    {"route-manager-restart",
     [](Arena& a) { a.rm4.refusals = 1, a.RestartRouteManager(a.rm4), a.Advance(std::chrono::seconds(4)); }},
    {"arp-restart", [](Arena& a) { a.RestartArpAgent(a.arpAgent); }},
    {"arp-real-push", PushNextHops},
    {"route-cost-gone", DropRouteCost},
    {"rm6-restart",
     [](Arena& a) { a.rm6.refusals = 1, a.RestartRouteManager(a.rm6), a.Advance(std::chrono::seconds(4)); }},
    {"rm6-sid", FollowSid},
    {"ifm-te-links", FollowTeLinks},
    {"crc-rates", TellCrcRates},
    {"crc-tunnel", WatchTunnelCrc},
    {"ifm-restart", RestartIfmWithLinks},
    {"ifm-service", ChangeIfmService},
    {"new-backup", [](Arena& a) { a.haAgent.BackupGone(a.Master()), a.StartStandby(); }},
    {"switchover", [](Arena& a) { a.Switchover(); }},
    {"stop", [](Arena& a) { a.haAgent.StopWork(a.Master()); }},
    {"fault-agents", TalkWithFaultAgents},
    {"segment-routing", TalkSegmentRouting},
    {"segment-routing-backup", BackUpSegmentRouting},
    {"gmpls-p2mp-backup", BackUpGmplsAndP2mp},
    {"groups", TalkGroups},
    {"gmpls-and-leaves", BindGmplsAndDeleteLeaves},
    {"gmpls-labels", TakeDataLinkLabels},
    {"static-bindings", BindStaticLsps},
    {"static-config", ConfigureStaticLsps},
    {"static-loopback", LoopStaticLsp},
    {"pids", ChangePids},
    {"configure", Configure},
    {"command", Command},
    {"query", Query},
    {"static-displays", QueryStaticLsps},
    {"te-displays", QueryTeDisplays, SetUpForDisplays},
    {"ring-displays", QueryRing, SetUpRing},
    {"p2mp-gmpls-displays", QueryP2mpAndGmpls, SetUpP2mpAndGmpls},
    {"crc-group-route-displays", QueryCrcGroupAndRoute, SetUpCrcGroupAndRoute},
    {"socket-and-debug-displays", QuerySocketsAndDebug, SetUpSocketsAndDebug},
    {"mib-actions-and-tracking", WalkMibsActAndTrack, SetUpForDisplays},
    {"inspection-rows", InspectEveryRow},
    {"inspection-keys", InspectEveryRowByKey},
    {"inspection-values", InspectValuesOfEveryLength},
    {"inspection-cursors", InspectCursorsAroundEveryImage},
    {"inspection-cursor-lengths", InspectCursorsOfEveryLength},
    {"rings", TalkRings, SetUpRing},
    {"self-ping", CheckSelfPing, SetUpSelfPing},
    {"inspection-self-ping", InspectSelfPing, SetUpSelfPing},
    {"tunnel-sub-tlvs", TalkTunnelSubTlvs},
    {"segment-routing-smooth", SmoothSegmentRouting, SetUpSegmentRoutedLsps},
};

// What reaches the boards while the story sets up, and then while it plays.
struct Recording {
    std::vector<Step> setUp, steps;
};

Recording Record(const Story& story, uint8_t scene) {
    Recording recording;
    std::vector<Step>* steps = &recording.setUp;
    Arena arena(scene);
    arena.bus.observers.push_back([&](const sim::Envelope& message) {
        if (auto step = arena.StepOf(message)) steps->push_back(std::move(*step));
    });
    arena.socketService.handedBack = [&](sim::Id board, const MBUF_S& datagram) {
        const MBUF_IP_INFO_S ends = datagram.addresses.value_or(MBUF_IP_INFO_S{});
        sim::Payload data =
            PayloadOf(DatagramEnds{ends.sourceAddress, ends.destinationAddress, ends.sourcePort, ends.destinationPort});
        data.insert(data.end(), datagram.data.begin(), datagram.data.end());
        steps->push_back({Kind::PipeDatagram, static_cast<uint8_t>(board == arena.secondBoard.id ? kSecondBoard : 0),
                          std::move(data)});
    };
    arena.eventPlayed = [&](const Step& step) { steps->push_back(step); };
    if (story.setUp) {
        story.setUp(arena);
        arena.Settle();
    }
    steps = &recording.steps;
    story.play(arena);
    arena.Settle();
    return recording;
}

size_t EncodedSize(const Step& step) { return sizeof(uint32_t) + step.data.size(); }

// What the HA agent said, and a switchover, decide which board is master, and so are said again in each input
// that follows.
bool IsPlatforms(const Step& step) {
    return step.kind == Kind::HaControl || step.kind == Kind::Support || step.kind == Kind::Switchover;
}

// An input holds only so many steps and bytes, and the fuzzer plays no more. So `steps` are played in as many
// inputs as it takes, each of them beginning with `prefix` and what the platform said in those before it (its
// first words, that decide which board is master, where not all of them leave a quarter of an input to the
// steps), and ending with `last`.
std::vector<Input> Split(uint8_t scene, const std::vector<Step>& prefix, const std::vector<Step>& steps,
                         const std::vector<Step>& last = {}) {
    const auto size = [](const std::vector<Step>& some) {
        return std::accumulate(some.begin(), some.end(), size_t{0},
                               [](size_t sum, const Step& step) { return sum + EncodedSize(step); });
    };
    const size_t room = Input::kMaxSteps - last.size();
    const size_t byteRoom = Input::kMaxBytes - sizeof(Input::scene) - size(last);
    std::vector<Step> head = prefix;
    std::vector<Input> inputs{{scene, head}};
    size_t bytes = size(head);
    for (const Step& step : steps) {
        Input* input = &inputs.back();
        const bool fits = input->steps.size() < room && bytes + EncodedSize(step) <= byteRoom;
        if (!fits && input->steps.size() > head.size()) {
            input = &inputs.emplace_back(Input{scene, head});
            bytes = size(head);
        }
        input->steps.push_back(step);
        bytes += EncodedSize(step);
        if (IsPlatforms(step) && head.size() < room - room / 4) head.push_back(step);
    }
    for (Input& input : inputs) std::ranges::copy(last, std::back_inserter(input.steps));
    return inputs;
}

// The steps that `spoken` picks, with the peers that would say the same muted.
std::vector<Input> Retell(uint8_t scene, uint8_t muted, const Recording& recording, bool (*spoken)(const Step&),
                          const std::vector<Step>& last = {}) {
    std::vector<Step> prefix{{Kind::Mute, 0, {muted}}}, steps;
    std::ranges::copy_if(recording.setUp, std::back_inserter(prefix), spoken);
    std::ranges::copy_if(recording.steps, std::back_inserter(steps), spoken);
    return Split(scene, prefix, steps, last);
}

// The first under the name, the others after it with their number.
void Name(std::map<std::string, Input>& seeds, const std::string& name, std::vector<Input> inputs) {
    for (size_t n = 0; n < inputs.size(); ++n) {
        seeds[n == 0 ? name : name + "-" + std::to_string(n + 1)] = std::move(inputs[n]);
    }
}

bool IsAny(const Step&) { return true; }
bool IsPartners(const Step& step) { return step.kind == Kind::Partner; }
bool IsPeersRequest(const Step& step) {
    return !IsPartners(step) && !(Load<ZOK_CTRL_HEADER_S>(step.data).ucFlags & TNQ_MSG_FLAG_ANSWER);
}

// On the job interface, beside the libraries' triggers: the one that starts a verification.
constexpr uint8_t kVerifyTrigger = 249;

sim::Payload Words(uint8_t type, std::initializer_list<uint32_t> words, uint8_t flags = 0) {
    return sim::Compose([&](TlvWriter& out) {
        out.Add(ZOK_CTRL_HEADER_S{.ucFlags = flags, .ucMsgType = type});
        for (uint32_t word : words) out.Add(be32{word});
    });
}

std::vector<Step> PlatformMessages() {
    constexpr uint32_t kCid = sim::kFirstBoardCid;
    sim::Payload shortExpiry = PayloadOf(HOZUN_TIMER_MSG_S{.timer = 1});
    shortExpiry.resize(offsetof(HOZUN_TIMER_MSG_S, owner) - 2);
    return {
        {Kind::HaControl, 0, Words(MSG_HA_NOTIFYOVLOAD, {kCid, 1, kCid, BEQ_OVLOAD_MEMORY, 0, BEQ_OVLOAD_BEGUN})},
        {Kind::HaControl, 0,
         PayloadOf(DRU_MEMRELI_MSG_S{{.ucMsgType = MSG_HA_MEMRELI_NOTIFY_STATUS}, {1, {{{kCid, 1}}}}})},
        {Kind::Support, 0, Words(MSG_HA_OVERLOAD, {DRU_OVERLOAD_COMPONENT, 1})},
        {Kind::Support, 0,
         Words(MSG_DRU_CPU_OVERLOAD, {0, DRU_TLV_CPU_LEVEL << 16 | sizeof(DRU_CPU_LEVEL_S), 2, kCid})},
        {Kind::Config, 0, Words(ZOK_JOB_MSG_COMPONENT, {ZOK_JOB_CFG_MAGIC, 1, 1})},
        {Kind::Timer, 0, PayloadOf(HOZUN_TIMER_MSG_S{.timer = 1})},
        {Kind::Timer, 0, PayloadOf(HOZUN_TIMER_MSG_S{.timer = 1, .owner = HOZUN_OWNER_PM})},
        {Kind::TimerLibrary, 0, PayloadOf(HOZUN_TIMER_MSG_S{.timer = 1})},
        {Kind::Pipe, 0, PayloadOf(ZOK_PIPE_RESPONSE_S{.ucMsgType = ZOK_PIPE_OPEN_REQUEST})},
        {Kind::Decongestion, 0, PayloadOf(YAX_DECONGEST_MSG_S{YAX_MSG_FLOW_RELEASE, {}, sim::kEnginePid})},
        {Kind::Job, 0, Words(ZOK_JOB_MSG_MMGR, {})},
        {Kind::Config, 0, PayloadOf(qob::Header{.msgType = ENUM_MSG_APPCFGI_INNERCFG_RSP})},
        // What the HA agent does not send: the answer that the component sends it, and a type of no answer.
        {Kind::HaControl, 0, Words(MSG_HA_BACKUP_READY, {kCid, 0})},
        {Kind::HaControl, 0, Words(MSG_HA_OBJECT_FAILURE, {kCid, 1})},
        // The support channel's notices come back acknowledged, as the component acknowledges them.
        {Kind::Support, 0, Words(MSG_HA_OVERLOAD, {DRU_OVERLOAD_COMPONENT, 0}, ZOK_MSG_FLAG_ACK)},
        {Kind::Support, 0, Words(MSG_DRU_CPU_OVERLOAD, {0}, ZOK_MSG_FLAG_ACK)},
        // A timer's expiry cut short.
        {Kind::TimerLibrary, 0, shortExpiry},
        // The flow to the socket service is released, as is that to a peer that the component does not know, and
        // a notice of another type comes.
        {Kind::Decongestion, 0, PayloadOf(YAX_DECONGEST_MSG_S{YAX_MSG_FLOW_RELEASE, {}, sim::kSocketServicePid})},
        {Kind::Decongestion, 0, PayloadOf(YAX_DECONGEST_MSG_S{YAX_MSG_FLOW_RELEASE, {}, 0xD00})},
        {Kind::Decongestion, 0, PayloadOf(YAX_DECONGEST_MSG_S{.ucMsgType = 0, .pid = sim::kEnginePid})},
        // The component's own triggers on the job interface: of its jobs, and of a verification, and one of no
        // such type.
        {Kind::Job, 0, Words(ZOK_JOB_MSG_COMPONENT, {})},
        {Kind::Job, 0, Words(kVerifyTrigger, {})},
        {Kind::Job, 0, Words(0, {})},
    };
}

// Where the product watches the CPU: the levels of the component, of another and past the highest, and then the
// end of the overload.
std::vector<Step> CpuWatchMessages() {
    constexpr uint32_t kCid = sim::kFirstBoardCid;
    constexpr uint32_t kLevel = DRU_TLV_CPU_LEVEL << 16 | sizeof(DRU_CPU_LEVEL_S);
    return {
        {Kind::Support, 0, Words(MSG_DRU_CPU_OVERLOAD, {0, kLevel, 3, kCid, kLevel, 4, kCid + 1, kLevel, 9, kCid})},
        {Kind::Wait, 0, {2}},
        {Kind::Support, 0, Words(MSG_DRU_CPU_OVERLOAD, {0, kLevel, 0, kCid})},
    };
}

// A TNQI message of one TLV, whose value is so many zeros.
sim::Payload TnqiMessage(uint8_t type, uint8_t flags, uint16_t tlvType, uint16_t valueLength) {
    return sim::Compose([&](TlvWriter& out) {
        out.Add(TNQI_MSG_HEADER_S{.ucFlags = flags, .ucMsgType = type});
        out.Add(TlvHeader{tlvType, valueLength});
        out.AddZeros(valueLength);
    });
}

// An RMI update of one route: its route TLV, then `more`.
sim::Payload RouteUpdate(bool ipv6, const std::function<void(TlvWriter&)>& more) {
    return sim::Compose([&](TlvWriter& out) {
        out.Add(
            RMI_MSG_HEADER_S{.ucMsgType = MSG_RMI_UPDATE, .usVersion = RMI_VERSION, .uiInstance = RMI_ONE_INSTANCE});
        auto result = out.Open(TLV_RMI_SUBSCRIBE_RESULT);
        if (ipv6) {
            RMI_SUBSCRIBE_ROUTE6_S route{.ucMaskLen = 128};
            route.DestAddr[0] = 0x20;
            out.AddTlv(TLV_RMI_SUBSCRIBE_ROUTE, route);
        } else {
            out.AddTlv(
                TLV_RMI_SUBSCRIBE_ROUTE,
                RMI_SUBSCRIBE_ROUTE_S{.ProtocolID = RMI_PROTOCOL_DIRECT, .ucMaskLen = 32, .DestAddr = 0x0A000106});
        }
        more(out);
    });
}

std::vector<Step> RouteMessages() {
    std::vector<Step> steps;
    const auto extendedIid = [](bool ipv6) {
        return [ipv6](TlvWriter& out) {
            auto iid = out.Open(TLV_RMI_IID_EXT);
            out.Add(be32{7});
            out.AddZeros(RMI_IID_NESTED_OFFSET - sizeof(be32));
            out.AddTlv(TLV_RMI_IID_TLFA, be32{0x30});  // not a list of next hops: passed over
            if (ipv6) {
                out.AddTlv(TLV_RMI_NEXT_HOP, std::array{RMI_NEXT_HOP6_S{.OutIfIndex = 0x31}, RMI_NEXT_HOP6_S{}});
            } else {
                out.AddTlv(TLV_RMI_NEXT_HOP, std::array{RMI_NEXT_HOP_S{0x31, 0x0A000106}, RMI_NEXT_HOP_S{}});
            }
        };
    };
    for (bool ipv6 : {false, true})
        steps.push_back({ipv6 ? Kind::Rm6 : Kind::Rm4, 0, RouteUpdate(ipv6, extendedIid(ipv6))});
    // The nested list's type and length decide whether the engines are to use the IIDG; one too short has none.
    const std::pair<uint16_t, uint16_t> lists[] = {{23, 24}, {23, 12}, {24, 32}, {24, 16}, {21, 0},
                                                   {22, 0},  {53, 0},  {54, 0},  {99, 0}};
    for (const auto& [type, length] : lists) {
        steps.push_back({Kind::Rm6, 0, RouteUpdate(true, [&](TlvWriter& out) {
                             auto active = out.Open(TLV_RMI_COMP_ACTIVE_ROUTE);
                             out.AddZeros(RMI_ACTIVE_ROUTE_NESTED_OFFSET);
                             auto nested = out.Open(type);
                             out.AddZeros(length);
                         })});
    }
    steps.push_back(
        {Kind::Rm6, 0, RouteUpdate(true, [](TlvWriter& out) { out.AddTlv(TLV_RMI_COMP_ACTIVE_ROUTE, be32{}); })});
    return steps;
}

// What no simulated interface manager or ARP agent sends.
std::vector<Step> PeerMessages() {
    std::vector<Step> steps;
    for (IFM_MSG_TYPE_E type : {IFM_MSG_APPLY_SERVICE, IFM_MSG_APPLY_SMOOTH, IFM_MSG_KEEPALIVE, IFM_MSG_QUERY}) {
        steps.push_back({Kind::Ifm, 0, IFM_ComposeHeadOnly(type, 1, false)});
    }
    steps.push_back({Kind::Ifm, 0, IFM_ComposeList(IFM_MSG_QUERY, 2, false, {sim::Ifm::kMtu}, {IFM_IfIndexKey(21)})});
    for (uint8_t type : {MSG_ARPPI_UNNAMED, MSG_ARPPI_PUSH_DATA, MSG_ARPPI_PUSH_DATA_ERROR}) {
        steps.push_back(
            {Kind::Arp, 0, PayloadOf(ARPI_MSG_HEADER_S{.usMsgLen = sizeof(ARPI_MSG_HEADER_S), .ucMsgType = type})});
    }
    // RM4's and RM6's updates of a route in the forms that no simulated manager sends: an extended IID of next
    // hops, and RM6's active route with each kind of nested list.
    std::ranges::copy(RouteMessages(), std::back_inserter(steps));
    // An engine's notice of a sequence out of order.
    steps.push_back({Kind::Engine, 0, sim::Compose([](TlvWriter& out) {
                         out.Add(FESI_MSG_HEADER_S{.ucMsgType = MSG_FESI_NOTIFY_SEQUENCE_ERROR});
                         out.AddTlv(1, fesi::Sequence{});
                     })});
    // The resource manager's notice of a smoothing out of order, and one of a type that it does not send.
    for (uint16_t tlv : {uint16_t{TLV_TEBWI_NOTIFY_EVENT}, uint16_t{0x77}}) {
        steps.push_back({Kind::ResourceManager, 0, sim::Compose([&](TlvWriter& out) {
                             out.Add(TEBWI_MSG_HEADER_S{.ucMsgType = MSG_TEBWI_NOTIFY_EVENT});
                             out.AddTlv(tlv, tebwi::Event{.msgType = MSG_TEBWI_NOTIFY_EVENT, .value = 1});
                         })});
    }
    // The label agent's notice of its resource state.
    steps.push_back({Kind::LabelAgent, 0, FromHex("0000 00 08 00000000 00000000 0012 0004 00000001")});
    // The socket service's types that TNQ takes without a word, and its query.
    for (uint8_t type : {9, 12, 13, int{SOCK_MSG_QUERY}}) {
        steps.push_back(
            {Kind::SocketService, 0, PayloadOf(SOCK_WIRE_HEAD_S{.length = sizeof(SOCK_WIRE_HEAD_S), .type = type})});
    }
    // What clients send that no simulated one does: a verification request, the end of an LSP's use, the
    // acknowledgements of the notices of a tunnel, its BFD and an egress OAM, and the stop and start of a service.
    constexpr uint8_t kAnswer = TNQ_MSG_FLAG_ANSWER;
    for (Kind client : {Kind::Tem, Kind::Rsvp}) {
        steps.push_back({client, 0, TnqiMessage(MSG_TNQI_VERIFICATION_REQUEST, 0, TLV_TNQI_SUB_USER_DATA, 4)});
        steps.push_back({client, 0, TnqiMessage(MSG_TNQI_OVER_LSP_XC, 0, TLV_TNQI_SUB_USER_DATA, 4)});
        for (uint16_t tlv : {TLV_TNQI_NOTIFY_STOP_SERVICE, TLV_TNQI_NOTIFY_START_SERVICE}) {
            steps.push_back({client, 0, TnqiMessage(MSG_TNQI_NOTIFY_EVENT, 0, tlv, 4)});
        }
    }
    for (uint16_t tlv : {TLV_TNQI_NOTIFY_TUNNEL, TLV_TNQI_NOTIFY_EGRESS_OAM, TLV_TNQI_NOTIFY_TUNNEL_BFD}) {
        steps.push_back({Kind::Tem, 0, TnqiMessage(MSG_TNQI_NOTIFY_EVENT, kAnswer, tlv, 32)});
    }
    for (uint16_t tlv : {TLV_TNQI_NOTIFY_LSP_STATE, TLV_TNQI_NOTIFY_P2MP_LSP_STATE}) {
        steps.push_back({Kind::Rsvp, 0, TnqiMessage(MSG_TNQI_NOTIFY_EVENT, kAnswer, tlv, 32)});
    }
    return steps;
}

// Of rings, what no simulated peer sends: an engine that speaks the ring objects TNQ downloads, the standby's
// ring backups, and an instance's reports that lie about their length or are cut short.
std::vector<Step> RingMessages() {
    constexpr uint8_t kOwn = kOwnLength;
    // FESI UPDATE_TABLE of table 10: the instance, then 0x01A3 to 0x01A6 each behind its operation header.
    const std::string map = "06 010203040506" + std::string(52, '0');
    const std::string objects =
        Joined({"0010 00 06 00000001 000a 0000 00000001  0002 0008 00000000 00000000",
                "01a3 0058 0300 0054 00000001 00000001 0000000b 0a000b02 0000000c 0a000c02 000003e8 00000000 00000000"
                " 00000000 01 00 01 01 08 08 0000000000",
                map, "01a4 001c 0300 0018 00000001 03 000000 00000101 00000102 00000103 00000104",
                "01a5 0010 0300 000c 00000001 00000002 82 01 03 01", "01a6 000c 0300 0008 00000001 01 02 0000"});
    std::vector<Step> steps{{Kind::Engine, 0, FromHex(objects)}};
    // TNQHAI REAL_UPDATE to the standby: TLV 45 (APS), 49 (OAM), 52 (bandwidth), and 53 with 54 (a ring LSP).
    for (const char* tlv : {"002d 001c 002e 0008 00000001 01 000000 002f 0004 01 01 0000 0030 0004 0001 0000",
                            "0031 0018 0032 0008 00000001 02 000000 0033 0008 00000000 10 000000",
                            "0034 0008 00000001 02 00 0000", "0034 0008 00000001 07 00 0000",
                            "0035 001c 00000001 03 01 00 00 00000001 00001b58 000003e8 00000000 00000000"
                            "  0036 000c 00000001 03 000000 00000002",
                            "002d 001c 002e 0008 00000001 05 000000 002f 0004 01 01 0000 0030 0004 0001 0000"}) {
        steps.push_back({Kind::Partner, kSecondBoard, FromHex(Joined({"0000 00 01 00000000 00000000", tlv}))});
    }
    // FEII: a report whose length says more than was sent, one shorter than its header, and one whose
    // sub-TLV runs past it.
    const std::string head = " 0f 00000000 00000001 00000000 00000009";
    const std::string report = " 0056 001c 0057 0008 00000001 01000000 0058 0004 0101 0000 0059 0004 0001 0000";
    steps.push_back({Kind::Fei, kOwn, FromHex("0040 01" + head + report)});
    steps.push_back({Kind::Fei, kOwn, FromHex("0010 01" + head + report)});
    steps.push_back(
        {Kind::Fei, 0, FromHex("0000 01" + head + " 0056 001c 0057 0008 00000001 01000000 0058 0014 0101")});
    steps.push_back(
        {Kind::Fei, 0, FromHex("0000 01" + head + " 0056 0010 0057 0008 00000001 03000000 0058 0004 0101")});
    // FEII types that the instance's smoothing and verification bring: one ignored, a batch update with a
    // report, and the answer to a verification request.
    for (const char* type : {" 09", " 10", " 13"}) {
        steps.push_back({Kind::Fei, 0, FromHex(std::string("0000 01") + type + head.substr(3) + report)});
    }
    return steps;
}

// What a master tells its standby that no story brings about: an LSP with its place on a ring, in a batch and in
// real time; the release of an LSP that is not answered; the end of a white-listed self-ping pair; and a
// socket's detach, which is.
std::vector<Step> StandbyMessages() {
    const auto hai = [](uint8_t type, const std::function<void(TlvWriter&)>& tlvs) {
        sim::Payload message = FromHex("0000 00 00 00000000 00000000");
        message[offsetof(ZOK_CTRL_HEADER_S, ucMsgType)] = type;
        std::ranges::copy(sim::Compose(tlvs), std::back_inserter(message));
        return Step{Kind::Partner, kSecondBoard, message};
    };
    const auto ringLsp = [](TlvWriter& out) {
        auto lsp = out.Open(TLV_TNQHAI_LSP_INFO);
        out.Add(tnqhai::LspHead{});
        out.AddTlv(TLV_TNQHAI_RING_PROTECTION_INFO, tnqhai::RingProtection{});
    };
    const auto zeros = [](uint16_t type, uint16_t length) {
        return [=](TlvWriter& out) {
            auto tlv = out.Open(type);
            out.AddZeros(length);
        };
    };
    // A tunnel with an IPv6 reverse LSP, a reverse static LSP and both kinds of OAM mismatch.
    const auto tunnel = [](TlvWriter& out) {
        auto info = out.Open(TLV_TNQ_HAI_TNL_INFO);
        out.Add(TLV_TNQHAI_TNL_INFO_S{});
        for (const auto& [type, length] : {std::pair{TLV_TNQHAI_REVERSE_LSP6_INFO, 40},
                                           {TLV_TNQHAI_REVERSE_SLSP_INFO, 16},
                                           {TLV_TNQHAI_1711CV_MISMATCH, 12},
                                           {TLV_TNQHAI_1731CC_MISMATCH, 12}}) {
            auto sub = out.Open(type);
            out.AddZeros(length);
        }
    };
    return {hai(MSG_TNQHAI_BATCH_UPDATE, ringLsp),
            hai(MSG_TNQHAI_REAL_UPDATE, ringLsp),
            hai(MSG_TNQHAI_REAL_UPDATE, tunnel),
            hai(MSG_TNQHAI_REAL_UPDATE, zeros(TLV_TNQHAI_REL_LSP_INFO, 32)),
            hai(MSG_TNQHAI_REAL_UPDATE, zeros(TLV_TNQHAI_SELFPING_DEL_WL, 16)),
            hai(MSG_TNQHAI_REAL_UPDATE_SYNC, zeros(TLV_TNQHAI_SOCKET_DETACH, 16))};
}

// Rows of every backup table as a board's disk could give them back: a well-formed one where the table's form
// is short, and one whose TLV runs past its row.
struct StoredRow {
    uint8_t table;
    const char* key;
    const char* value;
};
constexpr StoredRow kStoredRows[] = {
    {0, "0054 0004 00000021", "001f 0018 00000021 00000021 00 00 00 01 000005dc 000005dc 0a000001"},
    {1, "0001 0010 02020202 0001 0000 01010101 00000000", "0002 0010 0001 01 00 00 01 00 00 00000001 00000002"},
    {2, "0054 0004 00000003", "0021 0011 00000003 00000001 00000001 00000002 01"},
    {3, "0036 000c 00000003 04000000 00000001",
     "004d 0008 00000100 00000101 004f 0008 00000301 02000000 0050 0004 01 000000"},
    {4, "0023 000c 0025 0008 00000005 00000006", "0023 000c 0025 0008 00000005 00000006"},
    {5, "0028 0004 00000007", "0051 0004 01020300 0052 0008 01000000 000005dc"},
    {6, "0032 0008 00000005 01000000", "0034 0008 00000005 02 01 0000"},
    {7, "0032 0008 00000005 01000000", "002d 001c 002e 0008 00000001 01 000000 002f 0004 01 01 0000 0030 0004 0001"},
    {8, "0032 0008 00000005 01000000", "0033 0008 00000000 02000000"},
    {9, "0038 0004 00000009", "0053 0008 00000640 01 00 0000"},
    {10, "0038 0004 00000009", "002b 0010 0001 0002 00000000 00000000"},
    {11, "000a 0014 02020202 0001 0006 01010101 01010101", "004d 0008 00000001 00000000 0073 0068 02 00 0000 00000009"},
    {12, "0074 0008 00000010 00000020", "0075 0014 01 01 0000 00000009 00000011 00004e20 01000000"},
    {13,
     "0064 0024 0001 0006 "
     "20010000000000000000000000000001 20020000000000000000000000000002",
     "0002 0004 0200 01 00"},
    {14,
     "0064 0024 0001 0006 "
     "20010000000000000000000000000001 20020000000000000000000000000002",
     "004d 0008 00000001"},
    {15, "0038 0004 00000009", "002b 0004 0001"},
};

std::vector<Step> StoreRows() {
    std::vector<Step> steps;
    for (const StoredRow& row : kStoredRows) {
        const sim::Payload key = FromHex(row.key);
        const sim::Payload value = FromHex(row.value);
        for (const sim::Payload& stored : {value, sim::Payload(value.begin(), value.end() - value.size() / 2)}) {
            sim::Payload data{row.table, static_cast<uint8_t>(key.size())};
            data.insert(data.end(), key.begin(), key.end());
            data.insert(data.end(), stored.begin(), stored.end());
            steps.push_back({Kind::StoreRow, 0, data});
            // The damaged copy goes under a key of its own.
            if (stored.size() != value.size()) steps.back().data[2 + key.size() - 1] ^= 0x80;
        }
    }
    return steps;
}

// The displays of the backup tables, each with its conditions, paged to the end after the rows are there.
void QueryBackupTables(Arena& a) {
    for (const Step& step : StoreRows()) a.Play(step);
    const auto page = [&](uint32_t classId, std::vector<sim::Condition> conditions, uint32_t size) {
        sim::ConfigRequest request{ENUM_MSG_APPCFGI_QUERY_REQ, {Atom::Query(classId, std::move(conditions), size)}};
        for (int asked = 0; asked < 8; ++asked) {
            const auto answer = a.config.Ask(request);
            if (!answer || !answer->more) return;
            request.cursor = answer->cursor;
        }
    };
    const uint32_t kAll = 0xFFFFFFFF;
    page(CLASSID_DIMDYN_KOTIFINFO, {}, 1);
    page(CLASSID_DIMDYN_KOTIFINFO, {{1, be32{0x21}}}, 2);
    page(CLASSID_DIMDYN_KOTIFINFO, {{1, be32{kAll}}}, 2);
    page(CLASSID_DIMDYN_KOTTUNNELCB, {{1, be32{0x01010101}}, {2, be32{0x02020202}}}, 1);
    page(CLASSID_DIMDYN_KOTTUNNELCB, {{3, be16{1}}, {5, be16{1}}}, 1);
    page(CLASSID_DIMDYN_KOTTUNNELCB, {{5, be16{0x200}}, {46, Ipv6Addr{0x20, 1}}, {47, Ipv6Addr{0x20, 2}}}, 1);
    page(CLASSID_DIMDYN_KOTTNLGRPINFO, {{6, be32{0}}}, 1);
    page(CLASSID_DIMDYN_KOTLSPXCINFO, {{2, be32{0}}, {4, be32{0}}}, 1);
    page(CLASSID_DIMDYN_KOTEGRESSOAM, {}, 1);
    page(CLASSID_DIMDYN_KOTEGRESSOAM, {{1, be32{9}}}, 1);
    page(CLASSID_DIMDYN_KOTSLSPREQ, {{1, be32{5}}}, 1);
    page(CLASSID_DIMDYN_KOTSLSPREQ, {}, 1);
    page(CLASSID_DIMDYN_KOTBISLSPINFO, {{1, be32{7}}}, 1);
    page(CLASSID_DIMDYN_KOTBISLSPINFO, {}, 1);
    page(CLASSID_DIMDYN_KOTSLSPINFO, {{1, be32{9}}}, 1);
    page(CLASSID_DIMDYN_KOTSLSPINFO, {}, 2);
    page(CLASSID_DIMDYN_KOTRINGINFO, {{1, be32{5}}}, 1);
    page(CLASSID_DIMDYN_KOTRINGINFO, {}, 1);
    page(CLASSID_DIMDYN_KOTRINGAPS, {{6, be32{5}}}, 1);
    page(CLASSID_DIMDYN_KOTRINGOAM, {{1, be32{5}}}, 1);
    page(CLASSID_DIMDYN_TNQKOTSRLSPINFO, {{1, be32{0x01010101}}, {2, be16{6}}, {3, be32{0x02020202}}}, 1);
    page(CLASSID_DIMDYN_TNQKOTSRLSPINFO, {{36, be32{0}}}, 1);
    page(CLASSID_DIMDYN_TNQKOTSRLSPINFO, {}, 1);
    page(CLASSID_DIMDYN_TNQKOTSTILABEL, {{1, be32{0x10}}}, 1);
    page(CLASSID_DIMDYN_TNQKOTSTILABEL, {}, 1);
}

// The backup database service's messages that no story brings about: statuses of the database and of one
// table, the end of table operations, the progress of a select nobody began, and the smooth notify.
std::vector<Step> BackupDbMessages() {
    const auto message = [](uint8_t type, const std::string& record) {
        sim::Payload data = FromHex("0000 00 00 " + record);
        data[offsetof(ZOK_CTRL_HEADER_S, ucMsgType)] = type;
        return Step{Kind::BackupDb, 0, data};
    };
    const std::string db = " 00000001";
    std::vector<Step> steps;
    for (const char* status : {"00000003", "00000006", "00000007", "00000008", "00000000", "00000002", "000000ff"}) {
        steps.push_back(
            message(MSG_KOT_NOTIFY_DBSTATUS, std::string(32, '0') + db + " 00000001 " + status + " 00000000"));
    }
    for (const char* oper : {"00000001 00000004", "00000002 00000005", "00000001 00000009", "00000007 00000004"}) {
        steps.push_back(message(MSG_KOT_NOTIFY_TABLE_OPER,
                                "54 4e 51 5f 49 46 43 42" + std::string(16, '0') + db + " 00000001 " + oper));
    }
    for (const char* query : {"00000001 00000063 00000000 00000000", "00000001 00000001 00000000 00000002",
                              "00000002 00000001 00000000 00000001", "00000001 000000ff 00000000 00000000"}) {
        steps.push_back(message(MSG_KOT_NOTIFY_QUERY, db + " " + query + " 00000000"));
    }
    steps.push_back(message(MSG_KOT_NOTIFY_SMOOTH, ""));
    steps.push_back({Kind::Wait, 0, {20}});
    steps.push_back(message(MSG_KOT_NOTIFY_QUERY, db + " 00000001 00000001 00000000 00000001 00000000"));
    // A soft reset recovers from the rows, the damaged ones too.
    steps.push_back({Kind::SoftReset, 0, {}});
    return steps;
}

}  // namespace

std::map<std::string, Input> Seeds() {
    constexpr uint8_t kPair = kWithObjects | kWithStandby;
    constexpr uint8_t kStored = kWithObjects | kWithOptions;
    std::map<std::string, Input> seeds{{"platform", {kWithObjects, PlatformMessages()}},
                                       {"platform-cpu-watch", {kStored, CpuWatchMessages()}},
                                       {"peers-by-hand", {kWithObjects, PeerMessages()}},
                                       {"rings-by-hand", {kPair, RingMessages()}},
                                       {"standby-by-hand", {kPair, StandbyMessages()}}};
    Name(seeds, "backup-db-by-hand", Split(kStored, StoreRows(), BackupDbMessages()));
    Name(seeds, "backup-displays",
         Split(kStored, StoreRows(), Record({"backup-displays", QueryBackupTables}, kStored).steps));
    // The self-ping story makes its sockets in a scene without options, and the inputs that it is split into close
    // them in another input than the one that made them; this one does both in one.
    constexpr uint8_t kPairWithSelfPing = kPair | kWithOptions;
    Name(seeds, "self-ping-end-whole",
         Retell(kPairWithSelfPing, kEveryPeer, Record({"self-ping-end", EndSelfPing}, kPairWithSelfPing), IsAny));
    for (const Story& story : kStories) {
        const std::string name = story.name;
        const Recording recording = Record(story, kPair);
        Name(seeds, name + "-whole", Retell(kPair, kEveryPeer, recording, IsAny));
        Name(seeds, name + "-requests", Retell(kWithObjects, 0, recording, IsPeersRequest));
        Name(seeds, name + "-failover", Retell(kPair | kWithOptions, 0, recording, IsPeersRequest, {{Kind::Failover}}));
        if (std::ranges::any_of(recording.setUp, IsPartners) || std::ranges::any_of(recording.steps, IsPartners))
            Name(seeds, name + "-backup", Retell(kPair, kPartnerOnly, recording, IsPartners));
    }
    return seeds;
}

}  // namespace fuzz
