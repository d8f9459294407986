// Self-ping from outside: TEM asks, the component registers with the socket service, makes its two sockets and
// white-lists the pair of LSR ids, the probe goes into the LSP at the engines and comes back on the UDP socket,
// and TEM hears the result. Then everything is taken down again in its own time.
#include "selfping/self_ping.h"

#include <random>

#include "host/board_capability.h"
#include "host/pipes.h"
#include "sim/agreement/agreement.h"
#include "store/lsp_lookup.h"
#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/tnqi.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr uint32_t kSendHandle = 0x10101010;
constexpr uint32_t kReceiveHandle = 0xA0A0A0A0;

class SelfPingRouter : public RouterTest {
protected:
    SelfPingRouter() {
        StartAll();
        // Stored too, so that a standby started later reads it.
        const cfgi::MplsSiteRecord site{.lsrId = sim::kLocalLsrId};
        config.Store(site);
        config.Update({sim::Atom::Of(site)});
        tunnel = tem.Add(sim::P2pTunnel());
        lsp = rsvp.Connect(sim::Ingress());
        tem.Update(tunnel.Up(lsp.key.lspId));
        Settle();
    }

    void Ask(uint8_t capability, uint32_t duration = 30) {
        tem.SelfPing(lsp.key, capability, duration);
        Settle();
    }

    TNQ_LOCAL_S& Ctx(sim::ControlBoard& board) { return ContextOf(board); }
    TNQ_LSP_CB_S* LspOn(sim::ControlBoard& board) {
        const zok::Board::Scope scope(board.Platform());
        return TNQ_GetLspCbByKey(lsp.key, ContextOf(board));
    }

    // The statuses that TEM was told, in order.
    std::vector<uint8_t> Told() const {
        std::vector<uint8_t> statuses;
        for (const sim::ReceivedTlv& tlv : tem.notifications) {
            if (tlv.type == TNQ_SELFPING_RESULT_TLV) statuses.push_back(tlv.value[28]);
        }
        return statuses;
    }

    sim::SocketService::Session Pair() const { return {sim::kLocalLsrId, lsp.key.ipv4.egress, 8503, 49158}; }

    // The pipes that the socket service opened towards the board, by the socket each serves.
    std::vector<uint32_t> PassivePipes(sim::ControlBoard& board) {
        std::vector<uint32_t> served;
        for (const TNQ_PASSIVE_PIPE_CB_S& pipe : Ctx(board).pipe.passivePipes) {
            EXPECT_NE(board.Platform().Service<zok::Pipes>().Find(pipe.pipeId), nullptr) << "the pipe is open";
            served.push_back(pipe.serviceId);
        }
        return served;
    }

    sim::Tunnel tunnel;
    sim::Lsp lsp;
};

TEST_F(SelfPingRouter, TheProbeComesBackAndEverythingIsTakenDownInItsTime) {
    StartStandby();
    StartSocketService();
    EXPECT_TRUE(socketService.registered.contains(Master().id));
    EXPECT_EQ(Ctx(Master()).pipe.sockCompState, 2U);
    EXPECT_TRUE(socketService.sockets.empty());

    Ask(1);
    // Both sockets, with the addresses of self-ping, and the pair of LSR ids white-listed at once.
    const auto* send = socketService.OfHandle(kSendHandle);
    const auto* receive = socketService.OfHandle(kReceiveHandle);
    ASSERT_TRUE(send && receive);
    EXPECT_EQ(send->type, 3U);
    EXPECT_EQ(send->protocol, 255U);
    EXPECT_EQ(std::tie(send->localAddr, send->localPort, send->remotePort),
              std::tuple(sim::kLocalLsrId, uint16_t{49158}, uint16_t{8503}));
    EXPECT_EQ(receive->type, 2U);
    EXPECT_EQ(receive->protocol, 17U);
    EXPECT_EQ(std::tie(receive->localPort, receive->remotePort), std::tuple(uint16_t{8503}, uint16_t{49158}));
    // Send buffer, receive buffer, then include-header for the raw socket, priority for the UDP one, and the
    // application's protocol id.
    EXPECT_EQ(HexText(send->options),
              HexText("0000ffff 00001001 00000004 00010000  0000ffff 00001002 00000004 00010000 "
                      "00000000 00000002 00000004 00000001  0000ffff 00009910 00000004 00320000"));
    EXPECT_EQ(HexText(receive->options),
              HexText("0000ffff 00001001 00000004 00010000  0000ffff 00001002 00000004 00010000 "
                      "00000000 00000003 00000004 000000c0  0000ffff 00009910 00000004 00320000"));
    EXPECT_TRUE(socketService.HoldsSession(Pair()));
    const TNQ_SOCKET_CB_S& masterReceive = Ctx(Master()).pipe.receiveSocket;
    EXPECT_EQ(masterReceive.state, 5U);
    EXPECT_EQ(Ctx(Standby()).pipe.receiveSocket.state, 4U) << "the standby has attached";
    EXPECT_TRUE(socketService.Find(masterReceive.socketId)->attached.contains(Standby().id));
    // The receive socket's own pipes towards each board, on which its probes come back.
    EXPECT_THAT(PassivePipes(Master()), ElementsAre(masterReceive.socketId));
    EXPECT_THAT(PassivePipes(Standby()), ElementsAre(masterReceive.socketId));

    Advance(1500ms);
    EXPECT_EQ(socketService.probesSent, 1U);
    EXPECT_EQ(socketService.probesReturned, 1U);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    EXPECT_EQ(LspOn(Standby())->selfPingInfo->status, TNQ_SELFPING_STATUS_SUCCESS);

    // The node goes after 5 s, the session 5 s later, and the sockets 10 s after the last session.
    Advance(5s);
    EXPECT_EQ(LspOn(Master())->selfPingNode, nullptr);
    EXPECT_TRUE(socketService.HoldsSession(Pair()));
    Advance(5s);
    EXPECT_FALSE(socketService.HoldsSession(Pair()));
    EXPECT_TRUE(Ctx(Standby()).selfPing.whiteList.Empty());
    Advance(4s);
    EXPECT_EQ(socketService.sockets.size(), 2U);
    // The standby lets go of each socket before the master closes it.
    Advance(1s);
    EXPECT_TRUE(socketService.sockets.empty());
    EXPECT_EQ(Ctx(Master()).pipe.sendSocket.state, 0U);
    EXPECT_EQ(Ctx(Standby()).pipe.sendSocket.state, 0U);
    EXPECT_THAT(PassivePipes(Master()), IsEmpty());
    EXPECT_THAT(PassivePipes(Standby()), IsEmpty());
    EXPECT_TRUE(Master().Platform().Service<zok::Pipes>().all.empty());
    EXPECT_EQ(LspOn(Master())->selfPingInfo->status, TNQ_SELFPING_STATUS_SUCCESS);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    // A stop tells TEM nothing and leaves the standby with capability 0 and no result.
    Ask(0);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    EXPECT_EQ(LspOn(Standby())->selfPingCap, 0);
    EXPECT_EQ(LspOn(Standby())->selfPingInfo, nullptr);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

TEST_F(SelfPingRouter, ProbesThatAreLostEndInATimeout) {
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 30);
    Advance(32s);
    EXPECT_EQ(socketService.probesSent, 6U);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT));
    EXPECT_EQ(LspOn(Master())->selfPingNode, nullptr);
}

// TEM holds a timeout for an LSP that RSVP then releases and sets up again with the same key, so with self-ping
// off. TEM's smoothing gives its result to the new LSP, which starts a run of its own in TEM's duration: while it
// goes on TEM still holds the timeout, and the run's result brings the two together again. From then on a check
// that goes on against TEM's result is named again.
TEST_F(SelfPingRouter, ASmoothingStartsANewRunOnAnLspSetUpAgainWhoseResultTemIsTold) {
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 3);
    Advance(5s);
    ASSERT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT));
    rsvp.Release(lsp);
    Settle();
    ASSERT_EQ(LspOn(Master()), nullptr);
    lsp = rsvp.Connect(sim::Ingress());
    ASSERT_NE(LspOn(Master()), nullptr);
    EXPECT_EQ(LspOn(Master())->selfPingCap, 0);
    EXPECT_EQ(LspOn(Master())->selfPingInfo, nullptr);

    RestartClient(tem);
    const TNQ_LSP_CB_S* again = LspOn(Master());
    EXPECT_EQ(again->selfPingCap, 1);
    ASSERT_NE(again->selfPingInfo, nullptr);
    EXPECT_EQ(again->selfPingInfo->status, TNQ_SELFPING_STATUS_CHECKING);
    EXPECT_EQ(again->selfPingInfo->duration, 3U);
    EXPECT_EQ(tem.SelfPings().at(lsp.key).status, TNQ_SELFPING_STATUS_TIMEOUT);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << "the new run is judged by its result";

    Advance(5s);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT, TNQ_SELFPING_STATUS_TIMEOUT));
    EXPECT_EQ(LspOn(Master())->selfPingInfo->status, TNQ_SELFPING_STATUS_TIMEOUT);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    LspOn(Master())->selfPingInfo->status = TNQ_SELFPING_STATUS_CHECKING;
    EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr("in self-ping status 3, the component in 1")));
    LspOn(Master())->selfPingInfo->status = TNQ_SELFPING_STATUS_TIMEOUT;
}

// RSVP lets go of an LSP that it set up again, without a word to the component, which keeps it; TEM's smoothing
// runs a check on it whose result TEM is told. RSVP's smoothings then age that LSP, and RSVP sets it up anew with
// self-ping off: TEM's next smoothing starts a run on it as on any LSP set up again, judged by its result.
TEST_F(SelfPingRouter, ARunOnAnLspThatRsvpSetsUpAnewAfterTheComponentAgedItIsJudgedByItsResult) {
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 3);
    Advance(5s);
    rsvp.Release(lsp);
    lsp = rsvp.Connect(sim::Ingress());
    rsvp.Forget(lsp);
    RestartClient(tem);
    Advance(5s);
    ASSERT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT, TNQ_SELFPING_STATUS_TIMEOUT));
    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        RestartClient(rsvp);
        Advance(10s);
    }
    ASSERT_EQ(LspOn(Master()), nullptr) << "the smoothings aged the LSP that RSVP let go of";

    lsp = rsvp.Connect(sim::Ingress());
    RestartClient(tem);
    ASSERT_EQ(LspOn(Master())->selfPingInfo->status, TNQ_SELFPING_STATUS_CHECKING);
    EXPECT_EQ(tem.SelfPings().at(lsp.key).status, TNQ_SELFPING_STATUS_TIMEOUT);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << "the new run is judged by its result";
    Advance(5s);
    EXPECT_THAT(Told(),
                ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT, TNQ_SELFPING_STATUS_TIMEOUT, TNQ_SELFPING_STATUS_TIMEOUT));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    LspOn(Master())->selfPingInfo->status = TNQ_SELFPING_STATUS_CHECKING;
    EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr("in self-ping status 3, the component in 1")));
    LspOn(Master())->selfPingInfo->status = TNQ_SELFPING_STATUS_TIMEOUT;
}

// The LSP stays, so a smoothing only gives TEM's result to the component's record: a check that goes on against
// it is named.
TEST_F(SelfPingRouter, ACheckThatGoesOnAgainstTemsResultOnAnLspThatStayedIsNamed) {
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 3);
    Advance(5s);
    ASSERT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT));
    RestartClient(tem);
    ASSERT_EQ(LspOn(Master())->selfPingInfo->status, TNQ_SELFPING_STATUS_TIMEOUT);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    LspOn(Master())->selfPingInfo->status = TNQ_SELFPING_STATUS_CHECKING;
    EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr("in self-ping status 3, the component in 1")));
    LspOn(Master())->selfPingInfo->status = TNQ_SELFPING_STATUS_TIMEOUT;
}

TEST_F(SelfPingRouter, AProbeForAnLspThatTheEnginesDoNotHoldGoesNowhere) {
    StartSocketService();
    const sim::ForwardingTables wholeTables = engine.tables;
    engine.tables.tunnels.Delete(tunnel.ftId);
    Ask(1, 5);
    Advance(7s);
    EXPECT_EQ(socketService.probesSent, 0U);
    EXPECT_GT(socketService.probesUnrouted, 0U);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_TIMEOUT));
    engine.tables = wholeTables;
}

TEST_F(SelfPingRouter, AStartBeforeTheSocketServiceIsThereFailsAndTheStandbyHoldsTheCapability) {
    StartStandby();
    Ask(1);
    EXPECT_THAT(Master().TakeFaults(), testing::SizeIs(1));
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_FAILED));
    const TNQ_LSP_CB_S* standby = LspOn(Standby());
    EXPECT_EQ(standby->selfPingCap, 1);
    EXPECT_EQ(standby->selfPingNode, nullptr);
    EXPECT_EQ(standby->selfPingInfo, nullptr);
}

TEST_F(SelfPingRouter, AChannelThatCouldNotBeMadeIsTriedAgain) {
    Master().Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::MessageManager));
    StartSocketService();
    EXPECT_FALSE(socketService.registered.contains(Master().id));
    Advance(5s);
    EXPECT_TRUE(socketService.registered.contains(Master().id));
    Ask(1);
    Advance(1500ms);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

TEST_F(SelfPingRouter, RefusedRegistrationsAndCreatesAreAskedAgain) {
    socketService.refusals[SOCK_REQ_REGISTER] = 2;
    StartSocketService();
    EXPECT_TRUE(socketService.registered.contains(Master().id));
    socketService.refusals[SOCK_REQ_CREATE] = 1;
    Ask(1);
    EXPECT_EQ(socketService.sockets.size(), 2U);
    Advance(1500ms);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

TEST_F(SelfPingRouter, TheSocketServiceLostAndBackGetsItsSocketsAndWhiteListAgain) {
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 60);
    Advance(2s);
    const uint32_t oldReceive = Ctx(Master()).pipe.receiveSocket.socketId;
    RestartSocketService();
    EXPECT_EQ(socketService.sockets.size(), 2U);
    EXPECT_NE(Ctx(Master()).pipe.receiveSocket.socketId, oldReceive);
    EXPECT_TRUE(socketService.HoldsSession(Pair())) << "the white list goes to the new receive socket";
    EXPECT_THAT(PassivePipes(Master()), ElementsAre(Ctx(Master()).pipe.receiveSocket.socketId));
    socketService.dropsProbes = false;
    Advance(20s);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

TEST_F(SelfPingRouter, ASwitchoverMidRunKeepsTheSocketsAndTheSession) {
    StartStandby();
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 60);
    Advance(2s);
    const auto creates = [&] { return socketService.Requests(SOCK_REQ_CREATE); };
    const auto made = creates();
    const TNQ_SELFPING_SESSION_ID_S session = LspOn(Master())->selfPingNode->sessionId;
    Switchover();
    EXPECT_EQ(creates(), made);
    EXPECT_EQ(Ctx(Master()).pipe.sendSocket.state, 5U);
    EXPECT_EQ(Ctx(Master()).pipe.receiveSocket.state, 5U);
    ASSERT_NE(LspOn(Master())->selfPingNode, nullptr);
    EXPECT_EQ(std::memcmp(&LspOn(Master())->selfPingNode->sessionId, &session, sizeof(session)), 0);
    socketService.dropsProbes = false;
    Advance(20s);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
    EXPECT_EQ(tem.SelfPings().at(lsp.key).status, TNQ_SELFPING_STATUS_SUCCESS);
    EXPECT_EQ(creates(), made);
}

// The socket service reports a socket made for a create that was answered already: the block keeps its own
// socket, on which its pipe lies, and the other is closed on its own.
TEST_F(SelfPingRouter, ASecondCreatedSocketIsClosedAndTheBlockKeepsItsOwn) {
    StartSocketService();
    Ask(1);
    const TNQ_SOCKET_CB_S& receive = Ctx(Master()).pipe.receiveSocket;
    const uint32_t own = receive.socketId;
    const uint32_t pipe = receive.pipeId;
    SOCK_WIRE_HEAD_S report{};
    report.type = SOCK_MSG_SOCKET_CREATED;
    report.handle = kReceiveHandle;
    report.socketId = 999;
    socketService.Send(SOCK_BuildMsg(report), Master().id);
    Settle();
    EXPECT_EQ(receive.socketId, own);
    EXPECT_EQ(receive.pipeId, pipe);
    EXPECT_EQ(receive.state, 5U);
    ASSERT_FALSE(socketService.requests.empty());
    EXPECT_EQ(socketService.requests.back().type, SOCK_REQ_CLOSE);
    EXPECT_EQ(socketService.requests.back().socketId, 999U);
    // A refusal reported for the block changes nothing either.
    report.socketId = own;
    report.value = 1;
    socketService.Send(SOCK_BuildMsg(report), Master().id);
    Settle();
    EXPECT_EQ(receive.socketId, own);
    EXPECT_EQ(receive.state, 5U);
    Advance(1500ms);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

// A standby on a board that keeps a backup database learns of the socket service while its configuration is
// restored, when no peer is subscribed to; it still follows the service, so the check survives a failover on
// the same sockets.
TEST_F(SelfPingRouter, AStandbyWithABackupDatabaseFollowsTheSocketServiceAndAFailoverKeepsItsSockets) {
    for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
        board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
    }
    StartSocketService();
    StartStandby();
    EXPECT_EQ(Ctx(Standby()).pipe.sockCompState, 2U);
    socketService.dropsProbes = true;
    Ask(1, 600);
    Advance(5s);
    std::vector<uint32_t> before;
    for (const auto& [socketId, socket] : socketService.sockets) before.push_back(socketId);
    ASSERT_EQ(before.size(), 2U);
    const size_t creates = socketService.Requests(SOCK_REQ_CREATE);

    Failover();
    socketService.dropsProbes = false;
    Advance(10s);
    std::vector<uint32_t> after;
    for (const auto& [socketId, socket] : socketService.sockets) after.push_back(socketId);
    EXPECT_EQ(after, before);
    EXPECT_EQ(socketService.Requests(SOCK_REQ_CREATE), creates);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

// A new master starts a check before the socket service has answered its switch-over: the recovery closes the
// sockets it is still creating, and the sockets reported after that are closed too, then made anew.
TEST_F(SelfPingRouter, SocketsCreatedBeforeTheSwitchoverIsAnsweredAreClosedAndMadeAnew) {
    StartStandby();
    StartSocketService();
    socketService.answerDelay = 2s;
    Switchover();
    Advance(1s);
    tem.SelfPing(lsp.key, 1, 60);
    Advance(10s);
    socketService.answerDelay = {};
    Advance(10s);
    const PipeState& sockets = Ctx(Master()).pipe;
    EXPECT_EQ(sockets.sendSocket.state, 5U);
    EXPECT_EQ(sockets.receiveSocket.state, 5U);
    std::vector<uint32_t> held;
    for (const auto& [socketId, socket] : socketService.sockets) held.push_back(socketId);
    EXPECT_THAT(held, testing::UnorderedElementsAre(sockets.sendSocket.socketId, sockets.receiveSocket.socketId));
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

// A new master's sockets are ready before the socket service answers its switch-over, and its standby attaches
// to them; the recovery closes them before the late answers to the attaches come. The standby's pipes to the
// closed sockets are refused: it tries once more, lets the sockets go and attaches to the ones made anew.
TEST_F(SelfPingRouter, AStandbyLetsGoOfASocketClosedWhileItAttached) {
    StartStandby();
    StartSocketService();
    socketService.answerDelay = 3s;
    Failover();
    Advance(1s);
    socketService.answerDelay = 1500ms;
    StartStandby();
    tem.SelfPing(lsp.key, 1, 60);
    Advance(1600ms);
    const PipeState& standby = Ctx(Standby()).pipe;
    const uint32_t closed = standby.receiveSocket.socketId;
    ASSERT_EQ(standby.receiveSocket.state, 1U) << "attaching";
    Advance(1500ms);
    EXPECT_EQ(socketService.Find(closed), nullptr) << "the recovery closed it";
    socketService.answerDelay = {};
    Advance(10s);
    const PipeState& master = Ctx(Master()).pipe;
    for (const auto& [own, attached] : {std::pair(&master.sendSocket, &standby.sendSocket),
                                        std::pair(&master.receiveSocket, &standby.receiveSocket)}) {
        EXPECT_EQ(attached->state, 4U);
        EXPECT_EQ(attached->socketId, own->socketId);
        ASSERT_NE(socketService.Find(own->socketId), nullptr);
        EXPECT_THAT(socketService.Find(own->socketId)->attached, ElementsAre(Standby().id));
    }
    EXPECT_EQ(standby.reopens, 2U) << "once for each socket";
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

// Reports meant for the component that the board ran before reach a standby that holds sessions but no socket
// yet: the socket reported made is closed, and the standby makes none of its own.
TEST_F(SelfPingRouter, AStandbyMakesNoSocketWhenAStrayOneIsClosed) {
    StartSocketService();
    StartStandby();
    // The master's sockets are made later.
    socketService.answerDelay = 2s;
    Ask(1, 60);
    socketService.answerDelay = {};
    ASSERT_NE(LspOn(Standby())->selfPingNode, nullptr);
    const size_t creates = socketService.Requests(SOCK_REQ_CREATE);
    SOCK_WIRE_HEAD_S report{};
    report.type = SOCK_MSG_SOCKET_CREATED;
    report.handle = kReceiveHandle;
    report.socketId = 999;
    socketService.Send(SOCK_BuildMsg(report), Standby().id);
    Settle();
    EXPECT_EQ(socketService.requests.back().type, SOCK_REQ_CLOSE);
    EXPECT_EQ(socketService.requests.back().socketId, 999U);
    EXPECT_EQ(socketService.Requests(SOCK_REQ_CREATE), creates);
    Advance(10s);
    ASSERT_EQ(socketService.sockets.size(), 2U);
    for (const auto& [socketId, socket] : socketService.sockets) EXPECT_EQ(socket.owner, Master().id);
    EXPECT_EQ(Ctx(Standby()).pipe.receiveSocket.state, 4U);
    EXPECT_EQ(Ctx(Standby()).pipe.sendSocket.state, 4U);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

// A standby that was master once follows the socket service's status no more, and misses its restart: promoted,
// it registers anew and closes the sockets that it held as standby, then makes new ones for the next check.
TEST_F(SelfPingRouter, AMasterPromotedUnregisteredLetsGoOfTheSocketsItHadAsStandby) {
    StartStandby();
    StartSocketService();
    Switchover();
    Ask(1);
    Advance(3s);
    ASSERT_NE(Ctx(Standby()).pipe.receiveSocket.socketId, 0xFFFFFFFF);
    RestartSocketService();
    Switchover();
    Advance(5s);
    for (const TNQ_SOCKET_CB_S* socket : {&Ctx(Master()).pipe.sendSocket, &Ctx(Master()).pipe.receiveSocket}) {
        EXPECT_EQ(socket->state, 0U);
        EXPECT_EQ(socket->socketId, 0xFFFFFFFF);
    }
    Ask(0);
    Ask(1);
    Advance(2s);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS, TNQ_SELFPING_STATUS_SUCCESS));
    EXPECT_EQ(socketService.sockets.size(), 2U);
}

// The socket service makes a master's sockets only after it was demoted and its check was stopped: the standby
// closes the sockets it is reported, and names none of them once they are closed, nor once it is master again.
TEST_F(SelfPingRouter, ADemotedMasterNamesNoSocketThatItClosed) {
    StartStandby();
    StartSocketService();
    socketService.answerDelay = 2s;
    tem.SelfPing(lsp.key, 1, 60);
    Settle();
    Switchover();
    socketService.answerDelay = {};
    Ask(0);
    Advance(3s);
    const auto named = [&](sim::ControlBoard& board) {
        std::vector<uint32_t> socketIds;
        for (const TNQ_SOCKET_CB_S* socket : {&Ctx(board).pipe.sendSocket, &Ctx(board).pipe.receiveSocket}) {
            if (socket->socketId != 0xFFFFFFFF) socketIds.push_back(socket->socketId);
        }
        return socketIds;
    };
    EXPECT_EQ(socketService.Requests(SOCK_REQ_CLOSE), 2U);
    EXPECT_TRUE(socketService.sockets.empty());
    EXPECT_THAT(named(Standby()), IsEmpty());
    Failover();
    EXPECT_THAT(named(Master()), IsEmpty());
}

// A socket reported to a master's idle block, as for a create given up when the socket service went away, is
// closed, and the block names no socket.
TEST_F(SelfPingRouter, AnIdleMasterClosesASocketReportedToItAndNamesNone) {
    StartSocketService();
    SOCK_WIRE_HEAD_S report{};
    report.type = SOCK_MSG_SOCKET_CREATED;
    report.handle = kReceiveHandle;
    report.socketId = 999;
    socketService.Send(SOCK_BuildMsg(report), Master().id);
    Settle();
    ASSERT_FALSE(socketService.requests.empty());
    EXPECT_EQ(socketService.requests.back().type, SOCK_REQ_CLOSE);
    EXPECT_EQ(socketService.requests.back().socketId, 999U);
    EXPECT_EQ(Ctx(Master()).pipe.receiveSocket.state, 0U);
    EXPECT_EQ(Ctx(Master()).pipe.receiveSocket.socketId, 0xFFFFFFFF);
}

// The socket service makes a master's sockets only after it was demoted and had begun to attach to the new
// master's: the standby keeps attaching to those and opens no pipe to the sockets made late.
TEST_F(SelfPingRouter, AStandbyTakesNoSocketThatItMadeAsMaster) {
    StartStandby();
    StartSocketService();
    socketService.answerDelay = 2s;
    tem.SelfPing(lsp.key, 1, 60);
    Settle();
    socketService.answerDelay = {};
    Switchover();
    const TNQ_SOCKET_CB_S& send = Ctx(Standby()).pipe.sendSocket;
    const TNQ_SOCKET_CB_S& receive = Ctx(Standby()).pipe.receiveSocket;
    const auto attaching = std::tuple(send.state, send.socketId, receive.state, receive.socketId);
    ASSERT_EQ(attaching,
              std::tuple(1U, Ctx(Master()).pipe.sendSocket.socketId, 1U, Ctx(Master()).pipe.receiveSocket.socketId));
    Advance(3s);
    EXPECT_EQ(std::tuple(send.state, send.socketId, receive.state, receive.socketId), attaching);
    EXPECT_EQ(std::tuple(send.pipeId, receive.pipeId), std::tuple(0xFFFFFFFF, 0xFFFFFFFF));
    for (const TNQ_SOCKET_CB_S* socket : {&Ctx(Master()).pipe.sendSocket, &Ctx(Master()).pipe.receiveSocket}) {
        EXPECT_EQ(socket->state, 5U);
        ASSERT_NE(socketService.Find(socket->socketId), nullptr);
        EXPECT_EQ(socketService.Find(socket->socketId)->owner, Master().id);
    }
}

// The master fails while its standby is still attaching to the sockets: the new master makes them anew, installs
// the white list on the new receive socket, and the check that runs succeeds.
TEST_F(SelfPingRouter, APromotionWhileTheSocketsAttachMakesThemAnewWithTheirWhiteList) {
    StartSocketService();
    socketService.dropsProbes = true;
    Ask(1, 60);
    const uint32_t oldReceive = Ctx(Master()).pipe.receiveSocket.socketId;
    socketService.answerDelay = 3s;
    StartStandby();
    ASSERT_EQ(Ctx(Standby()).pipe.receiveSocket.state, 1U) << "attaching";
    Failover();
    socketService.answerDelay = {};
    Advance(5s);
    const TNQ_SOCKET_CB_S& receive = Ctx(Master()).pipe.receiveSocket;
    EXPECT_EQ(receive.state, 5U);
    EXPECT_NE(receive.socketId, oldReceive);
    const auto* made = socketService.Find(receive.socketId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->owner, Master().id);
    EXPECT_THAT(made->sessions, ElementsAre(Pair())) << "the white list on the new receive socket";
    socketService.dropsProbes = false;
    Advance(20s);
    EXPECT_THAT(Told(), ElementsAre(TNQ_SELFPING_STATUS_SUCCESS));
}

// Two hundred checks to as many egresses, asked in one turn while the sockets are ready: the add of every pair
// reaches the receive socket, none merged into another's, and every check succeeds.
TEST_F(SelfPingRouter, TwoHundredPairsAddedInOneTurnAllArrive) {
    StartSocketService();
    Ask(1);
    constexpr uint32_t kPairs = 200;
    constexpr Ipv4Addr kFarEgresses = 0x04000001;
    std::vector<sim::Lsp> far;
    for (uint32_t n = 2; n < 2 + kPairs; ++n) {
        sim::Tunnel each = sim::P2pTunnel(n);
        each.key.ipv4.egress = kFarEgresses + n;
        sim::Lsp ingressLsp = sim::Ingress(n);
        ingressLsp.key.ipv4.egress = each.key.ipv4.egress;
        tem.Update(tem.Add(each).Up(1));
        far.push_back(rsvp.Connect(ingressLsp));
    }
    Settle();
    for (const sim::Lsp& each : far) tem.SelfPing(each.key, 1, 30);
    Settle();
    EXPECT_EQ(socketService.SessionCount(), kPairs + 1);
    for (const sim::Lsp& each : far) {
        EXPECT_TRUE(socketService.HoldsSession({sim::kLocalLsrId, each.key.ipv4.egress, 8503, 49158}))
            << std::hex << each.key.ipv4.egress;
    }
    Advance(2s);
    size_t succeeded = 0;
    for (const sim::Lsp& each : far) succeeded += tem.SelfPings().at(each.key).status == TNQ_SELFPING_STATUS_SUCCESS;
    EXPECT_EQ(succeeded, kPairs);
}

// The option vectors on the receive socket: the pair's inet session alone, with the session's CAR once rates
// are configured, and the delete of each pair after its last run.
TEST_F(SelfPingRouter, TheWhiteListSetsEachPairsInetSessionAndItsCarOnTheReceiveSocket) {
    StartSocketService();
    Ask(1);
    const auto* receive = socketService.OfHandle(kReceiveHandle);
    ASSERT_NE(receive, nullptr);
    const std::string header = "0000ffff 00009921 00000000  ";
    EXPECT_EQ(HexText(receive->lastOptions),
              HexText(header + "0000ffff 00009918 00000020 0000 001c 00000000 00000000 00000000 "
                               "01010101 03030303 2137 c006 11 000000"));

    cfgi::CarSpecRecord car{.type = 50, .packetLength = 128, .cir = 1000, .cbs = 2000, .pir = 3000, .pbs = 4000};
    config.Update({sim::Atom::Of(car)});
    const sim::Tunnel farTunnel = tem.Add(sim::P2pTunnel(65537));
    const sim::Lsp far = rsvp.Connect(sim::Ingress(65537));
    tem.Update(farTunnel.Up(far.key.lspId));
    tem.SelfPing(far.key, 1, 30);
    Settle();
    EXPECT_EQ(HexText(receive->lastOptions),
              HexText(header + "0000ffff 00009918 00000020 0000 001c 00000000 00000000 00000000 "
                               "01010101 03030304 2137 c006 11 000000  "
                               "0000ffff 00009918 00000064 000e 0060 00000000 00000000 00000000 "
                               "01010101 03030304 2137 c006 0032 11 00*17 010101010101 00000000 0080 "
                               "000003e8 000007d0 00000bb8 00000fa0 00*24"));
    EXPECT_TRUE(socketService.HoldsSession({sim::kLocalLsrId, 0x03030304, 8503, 49158}));

    Advance(12s);
    EXPECT_EQ(socketService.SessionCount(), 0U);
    ASSERT_EQ(receive->lastOptions.size(), 168U);
    EXPECT_EQ(Load<be32>(receive->lastOptions, 28), 1U) << "a delete";
    EXPECT_EQ(Load<be32>(receive->lastOptions, 12 + 44 + 16), 1U) << "of the CAR too";
}

// Each pair's session is given the rates in force when it is set, none once they are all 0 again, and a session
// given other rates than the operator's is found.
TEST_F(SelfPingRouter, EachSessionCarriesTheRatesInForceWhenItWasSetAndOtherRatesAreFound) {
    StartStandby();
    StartSocketService();
    const auto rateFindings = [this] {
        std::vector<std::string> findings;
        sim::ExamineSelfPing(*this, findings);
        std::erase_if(findings,
                      [](const std::string& line) { return line.find("self-ping rates") == std::string::npos; });
        return findings;
    };
    // Long after the change, so that the session can carry only the rates now in force.
    const auto change = [this](const cfgi::CarSpecRecord& car, QOB_OP_E opCode) {
        config.ChangeCarSpec(car, opCode);
        Settle();
        Advance(11s);
    };
    // The far ends count on by 65536 tunnels.
    const auto newPair = [this](uint32_t farEnd) {
        const uint32_t tunnelId = farEnd << 16 | 1;
        const sim::Tunnel farTunnel = tem.Add(sim::P2pTunnel(tunnelId));
        const sim::Lsp far = rsvp.Connect(sim::Ingress(tunnelId));
        tem.Update(farTunnel.Up(far.key.lspId));
        tem.SelfPing(far.key, 1, 300);
        Settle();
        EXPECT_TRUE(socketService.HoldsSession({sim::kLocalLsrId, far.key.ipv4.egress, 8503, 49158}));
    };
    change({.type = 50, .packetLength = 128, .cir = 1000, .cbs = 2000, .pir = 3000, .pbs = 4000}, QOB_OP_ADD);
    Ask(1, 300);
    EXPECT_TRUE(socketService.HoldsSession(Pair()));
    EXPECT_THAT(rateFindings(), IsEmpty());
    change({.type = 50, .packetLength = 256, .cir = 5000, .cbs = 6000, .pir = 7000, .pbs = 8000}, QOB_OP_SET);
    change({.type = 51, .cir = 9}, QOB_OP_ADD);
    newPair(1);
    EXPECT_THAT(rateFindings(), IsEmpty());
    change({.type = 50, .packetLength = 64}, QOB_OP_SET);
    newPair(2);
    EXPECT_THAT(rateFindings(), IsEmpty());

    // The rates as the master holds them, altered behind the configuration's back, then a new pair.
    struct Case {
        const char* what;
        uint32_t cir;
        uint16_t packetLength;
        const char* found;
    };
    const Case cases[] = {
        {"rates where none are configured", 1000, 64, "carries cir 1000 cbs 0 pir 0 pbs 0 length 64, not"},
        {"another packet length", 5000, 512, "length 512, not the self-ping rates in force when it was set (cir 5000"},
    };
    uint32_t far = 3;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        if (each.cir == 5000) change({.type = 50, .packetLength = 64, .cir = 5000}, QOB_OP_SET);
        Ctx(Master()).config.uiDefaultCir = each.cir;
        Ctx(Master()).config.usCarPktLen = each.packetLength;
        newPair(far++);
        EXPECT_THAT(rateFindings(), Contains(HasSubstr(each.found)));
        EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr(each.found)));
    }
}

// Every LSP with a result, by its ends or page by page; a page counts the LSPs without one too.
TEST_F(SelfPingRouter, TheDisplaysShowTheResultAndTheSockets) {
    StartSocketService();
    const sim::Lsp other = rsvp.Connect(sim::Ingress(2));
    Settle();
    Ask(1);
    Advance(1500ms);
    using sim::Atom;
    const auto records = [&](std::vector<sim::Condition> conditions, uint32_t queryNum = 100) {
        std::vector<sim::Payload> all;
        for (const sim::ConfigAnswer& page :
             config.Pages(Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, std::move(conditions), queryNum))) {
            EXPECT_LE(page.records.size(), queryNum);
            all.insert(all.end(), page.records.begin(), page.records.end());
        }
        return all;
    };
    const auto all = records({});
    ASSERT_EQ(all.size(), 1U);
    const sim::Payload& record = all[0];
    ASSERT_EQ(record.size(), 52U);
    char ends[80];
    std::snprintf(ends, sizeof(ends), "%08x %08x %08x %08x 01 001e", lsp.key.ipv4.extTunnelId, lsp.key.ipv4.egress,
                  lsp.key.tunnelId, lsp.key.lspId);
    EXPECT_EQ(HexText(Bytes(record).first(19)), HexText(ends));
    EXPECT_EQ(HexText(Bytes(record).subspan(43)), HexText("00000001 00000001 02"));
    EXPECT_EQ(records({}, 1).size(), 1U) << "one page of one LSP, then the other";
    EXPECT_EQ(records({{3, be16{lsp.key.tunnelId}}}).size(), 1U);
    EXPECT_EQ(records({{3, be16{other.key.tunnelId}}}), std::vector<sim::Payload>{});
    EXPECT_EQ(records({{2, be32{lsp.key.ipv4.egress}},
                       {4, be32{lsp.key.lspId}},
                       {3, be16{lsp.key.tunnelId}},
                       {1, be32{lsp.key.ipv4.extTunnelId}}})
                  .size(),
              1U);
    EXPECT_EQ(records({{4, be32{99}}, {3, be16{lsp.key.tunnelId}}}), std::vector<sim::Payload>{});

    const auto sockets = config.Pages(Atom::Query(CLASSID_DIMDYN_TNQSOCKINFO, {}, 2)).at(0).records;
    ASSERT_EQ(sockets.size(), 2U);
    const TNQ_SOCKET_CB_S& send = Ctx(Master()).pipe.sendSocket;
    char first[80];
    std::snprintf(first, sizeof(first), "10101010 00000003 00000005 %08x %08x", send.socketId, send.pipeId);
    EXPECT_EQ(HexText(Bytes(sockets[0]).first(20)), HexText(first));
    EXPECT_EQ(Load<be32>(sockets[0], 20), 0U) << "the send socket has no receive pipe";
    EXPECT_EQ(HexText(Bytes(sockets[1]).first(4)), HexText("a0a0a0a0"));
    const TNQ_PASSIVE_PIPE_CB_S* receivePipe = Ctx(Master()).pipe.passivePipes.First();
    ASSERT_NE(receivePipe, nullptr);
    EXPECT_EQ(Load<be32>(sockets[1], 20), receivePipe->pipeId);
    EXPECT_NE(receivePipe->pipeId, Ctx(Master()).pipe.receiveSocket.pipeId);
    EXPECT_TRUE(config.Pages(Atom::Query(CLASSID_DIMDYN_TNQSOCKINFO, {}, 1)).at(0).records.empty());

    const auto counters = config.Pages(Atom::Query(CLASSID_DIMDYN_TNQSOCKSTAT, {}, 1)).at(0).records;
    ASSERT_EQ(counters.size(), 1U);
    const SocketStatistics& statistics = Ctx(Master()).pipe.statistics;
    EXPECT_EQ(Load<be32>(counters[0], 0), statistics.sendMsgCount);
    EXPECT_EQ(Load<be32>(counters[0], 8), statistics.recvMsgCount);
    EXPECT_EQ(Load<be32>(counters[0], 20), 1U) << "the probe that came back";
    EXPECT_GT(statistics.sendMsgCount, 3U);
}

// The socket service's row of the communication display: there once its channel is made, with the state of
// the registration and the channel's counters.
// Two checked LSPs of one tunnel id and ingress, to two egresses, beside a transit LSP of that tunnel id: a
// query by conditions shows the LSPs of the keys that it names, wherever they lie among the others.
TEST_F(SelfPingRouter, AQueryByConditionsShowsTheLspsOfTheKeysItNames) {
    StartSocketService();
    const sim::Tunnel farTunnel = tem.Add(sim::P2pTunnel(65537));
    const sim::Lsp far = rsvp.Connect(sim::Ingress(65537));
    rsvp.Connect(sim::Transit(1));
    tem.Update(farTunnel.Up(far.key.lspId));
    Settle();
    ASSERT_EQ(far.key.tunnelId, lsp.key.tunnelId);
    ASSERT_NE(far.key.ipv4.egress, lsp.key.ipv4.egress);
    Ask(1);
    tem.SelfPing(far.key, 1, 30);
    Advance(1500ms);
    const auto egressesShown = [&](std::vector<sim::Condition> conditions) {
        std::vector<uint32_t> egresses;
        for (const sim::ConfigAnswer& page :
             config.Pages(sim::Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, std::move(conditions)))) {
            for (const sim::Payload& record : page.records) egresses.push_back(Load<be32>(record, 4));
        }
        return egresses;
    };
    const sim::Condition tunnelId{3, be16{lsp.key.tunnelId}}, ingress{1, be32{sim::kLocalLsrId}};
    const uint32_t near = lsp.key.ipv4.egress, farEgress = far.key.ipv4.egress;
    EXPECT_THAT(egressesShown({tunnelId}), ElementsAre(near, farEgress));
    EXPECT_THAT(egressesShown({tunnelId, ingress}), ElementsAre(near, farEgress));
    EXPECT_THAT(egressesShown({tunnelId, ingress, {2, be32{near}}}), ElementsAre(near));
    EXPECT_THAT(egressesShown({tunnelId, ingress, {2, be32{farEgress}}}), ElementsAre(farEgress));
    EXPECT_THAT(egressesShown({{2, be32{farEgress}}}), ElementsAre(farEgress));
    EXPECT_THAT(egressesShown({tunnelId, {1, be32{0x02020202}}}), IsEmpty()) << "the transit LSP has no result";
}

TEST_F(SelfPingRouter, TheCommunicationDisplayShowsTheSocketService) {
    const auto socketRow = [&]() -> std::optional<sim::Payload> {
        for (const auto& page : config.Pages(sim::Atom::Query(CLASSID_DIMDYN_TECOMMINFO, {{1, be32{2}}}))) {
            for (const sim::Payload& record : page.records) {
                if (std::string_view(reinterpret_cast<const char*>(record.data() + 4)) == "Socket Agent") return record;
            }
        }
        return std::nullopt;
    };
    const auto channelWords = [](const sim::Payload& row) {
        return std::pair(HexText(Bytes(row).subspan(64, 28)), HexText(Bytes(row).subspan(108, 36)));
    };
    EXPECT_EQ(socketRow(), std::nullopt) << "no channel to the socket service yet";
    StartSocketService();
    const std::optional<sim::Payload> registered = socketRow();
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->size(), 180U);
    EXPECT_EQ(Load<be32>(*registered, 0), 2U);
    EXPECT_EQ(Load<be32>(*registered, 40), 3U) << "registered";
    EXPECT_EQ(HexText(Bytes(*registered).subspan(44, 20)), HexText("00000000 00000000 00000000 00000000 00000000"));
    const sim::Payload zeros(180, 0);
    EXPECT_NE(channelWords(*registered), channelWords(zeros)) << "the registration went over the channel";
    Ask(1);
    const std::optional<sim::Payload> busy = socketRow();
    ASSERT_TRUE(busy);
    EXPECT_NE(channelWords(*busy), channelWords(*registered)) << "the sockets' requests went over it too";
}

// A standby's attach that the socket service refuses, as for a socket it no longer has, is asked again in the
// block's retry time, not at once and without end.
TEST_F(SelfPingRouter, ARefusedAttachIsAskedAgainInItsTime) {
    StartSocketService();
    Ask(1, 60);
    socketService.refusals[SOCK_REQ_ATTACH] = 50;
    StartStandby();
    EXPECT_LE(socketService.Requests(SOCK_REQ_ATTACH), 2U) << "one for each socket";
    socketService.refusals.clear();
    Advance(5s);
    EXPECT_EQ(socketService.Requests(SOCK_REQ_ATTACH), 4U);
    EXPECT_EQ(Ctx(Standby()).pipe.receiveSocket.state, 4U);
    EXPECT_EQ(Ctx(Standby()).pipe.sendSocket.state, 4U);
}

// ---- The LSPs with a result, which the query by conditions walks ----

// Ingress LSPs of six tunnel ids to three egresses, a second LSP of one tunnel, and transit LSPs of the same
// tunnel ids, whose records the query by conditions shows as a filter over the whole listing would.
class SelfPingResults : public SelfPingRouter {
protected:
    static constexpr uint32_t kTunnels[] = {2, 3, 4, 5, 6, 65537, 65539, 65542, 131073, 131076};

    SelfPingResults() {
        StartSocketService();
        lsps.push_back(lsp);
        for (uint32_t n : kTunnels) {
            const sim::Tunnel each = tem.Add(sim::P2pTunnel(n));
            lsps.push_back(rsvp.Connect(sim::Ingress(n)));
            tem.Update(each.Up(1));
        }
        lsps.push_back(rsvp.Connect(sim::Ingress(3, 2)));
        for (uint32_t n = 1; n <= 6; ++n) rsvp.Connect(sim::Transit(n));
        Settle();
        connected.assign(lsps.size(), true);
    }

    std::vector<sim::Payload> Records(std::vector<sim::Condition> conditions, uint32_t queryNum = 1000) {
        std::vector<sim::Payload> all;
        for (const sim::ConfigAnswer& page :
             config.Pages(sim::Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, std::move(conditions), queryNum))) {
            all.insert(all.end(), page.records.begin(), page.records.end());
        }
        return all;
    }

    // Conditions on the ingress, the egress, the tunnel id and the LSP id; 0 for none.
    struct Filter {
        uint32_t ingress, egress;
        uint16_t tunnelId, lspId;
    };

    // The records of the whole listing, in small pages over every LSP, that a filter lets pass.
    std::vector<sim::Payload> Listed(const Filter& filter) {
        std::vector<sim::Payload> passed;
        for (const sim::Payload& record : Records({}, 3)) {
            const auto holds = [&](uint32_t wanted, size_t at) {
                return wanted == 0 || Load<be32>(record, at) == wanted;
            };
            if (holds(filter.ingress, 0) && holds(filter.egress, 4) && holds(filter.tunnelId, 8) &&
                holds(filter.lspId, 12)) {
                passed.push_back(record);
            }
        }
        return passed;
    }

    std::vector<sim::Payload> Queried(const Filter& filter) {
        std::vector<sim::Condition> conditions;
        if (filter.tunnelId != 0) conditions.push_back({3, be16{filter.tunnelId}});
        if (filter.egress != 0) conditions.push_back({2, be32{filter.egress}});
        if (filter.ingress != 0) conditions.push_back({1, be32{filter.ingress}});
        if (filter.lspId != 0) conditions.push_back({4, be32{filter.lspId}});
        return Records(std::move(conditions));
    }

    // Every combination of the conditions, over the values that the LSPs have and some that none has.
    void ExpectEveryQueryToShowTheListing(const std::string& when) {
        constexpr uint32_t kOtherIngress = 0x02020202;
        const uint32_t first = lsp.key.ipv4.egress;
        const uint32_t egresses[] = {0, first, first + 1, first + 2, 0x09090909};
        const uint32_t ingresses[] = {0, sim::kLocalLsrId, kOtherIngress};
        const uint16_t tunnelIds[] = {0, 1, 3, 6, 7};
        size_t shown = 0;
        for (const uint32_t egress : egresses) {
            for (const uint32_t ingress : ingresses) {
                for (const uint16_t tunnelId : tunnelIds) {
                    for (const uint16_t lspId : {uint16_t{0}, uint16_t{2}}) {
                        const Filter filter{ingress, egress, tunnelId, lspId};
                        if (egress == 0 && ingress == 0 && tunnelId == 0 && lspId == 0) continue;
                        // One LSP by its id is looked up by the tunnel key the conditions name in full.
                        if (lspId != 0 && (egress == 0 || ingress == 0 || tunnelId == 0)) continue;
                        const std::vector<sim::Payload> queried = Queried(filter);
                        shown += queried.size();
                        EXPECT_TRUE(queried == Listed(filter))
                            << when << ": ingress " << std::hex << ingress << ", egress " << egress << std::dec
                            << ", tunnel id " << tunnelId << ", LSP id " << lspId;
                    }
                }
            }
        }
        EXPECT_GT(shown, 0U) << when;
    }

    // On each board, the tree of the LSPs with a result holds those of both LSP trees that have one, in order.
    void ExpectTheResultsOfEveryLsp(const std::string& when) {
        for (sim::ControlBoard* board : {&Master(), &Standby()}) {
            if (!board->IsConstructed()) continue;
            const TNQ_LOCAL_S& ctx = Ctx(*board);
            std::vector<TNQ_LSP_KEY_S> walked, kept;
            for (const LspsByKey* tree : {&ctx.lsps.byKey, &ctx.lsps.ipv6ByKey}) {
                for (const TNQ_LSP_CB_S& each : *tree) {
                    if (each.selfPingInfo) walked.push_back(each.key);
                }
            }
            for (const TNQ_LSP_CB_S& each : ctx.selfPing.lspsWithInfo) kept.push_back(each.key);
            EXPECT_TRUE(kept == walked) << when << ", " << (board == &Master() ? "master" : "standby") << ": "
                                        << kept.size() << " kept, " << walked.size() << " with a result";
        }
    }

    // TEM starts and stops checks, with short and long durations, RSVP releases LSPs and sets them up again, and
    // the probes are lost for a while, at random.
    void Change(uint32_t steps) {
        for (uint32_t step = 0; step < steps; ++step) {
            const size_t at = random() % lsps.size();
            const sim::Lsp& drawn = lsps[at];
            switch (random() % 8) {
                case 0:
                    if (connected[at])
                        rsvp.Release(drawn);
                    else
                        rsvp.AskToConnect(drawn);
                    connected[at] = !connected[at];
                    break;
                case 1: socketService.dropsProbes = !socketService.dropsProbes; break;
                case 2:
                    if (connected[at]) tem.SelfPing(drawn.key, 0, 0);
                    break;
                default:
                    if (connected[at]) tem.SelfPing(drawn.key, 1, random() % 2 == 0 ? 2 : 40);
                    break;
            }
            if (step % 5 == 0) Advance(std::chrono::milliseconds(random() % 3000));
        }
        Settle();
    }

    std::vector<sim::Lsp> lsps;
    std::vector<bool> connected;
    std::mt19937 random{26};
};

TEST_F(SelfPingResults, AQueryByConditionsShowsWhatTheWholeListingShowsOfItsLsps) {
    // Results of every kind: success, a timeout, a check that runs, and LSPs without a result or whose result went.
    for (size_t i = 0; i < lsps.size(); i += 2) tem.SelfPing(lsps[i].key, 1, 30);
    Advance(1500ms);
    socketService.dropsProbes = true;
    tem.SelfPing(lsps[1].key, 1, 2);
    tem.SelfPing(lsps[3].key, 1, 60);
    tem.SelfPing(lsps[4].key, 0, 0);
    Advance(3s);
    rsvp.Release(lsps[6]);
    Settle();
    ASSERT_EQ(Records({}).size(), 6U);
    ExpectEveryQueryToShowTheListing("checks of every outcome");
    EXPECT_EQ(Queried({0, lsp.key.ipv4.egress, 0, 0}).size(), 4U) << "the first egress's LSPs with a result";
    EXPECT_EQ(Queried({0x02020202, 0, 0, 0}).size(), 0U) << "the transit LSPs have no result";
}

// A response that holds fewer records than a large page asks for ends before the LSP that did not fit, and the
// next one goes on with it.
TEST_F(SelfPingResults, AListingLargerThanAResponseLosesNoRecord) {
    for (const sim::Lsp& each : lsps) tem.SelfPing(each.key, 1, 30);
    Advance(1500ms);
    const std::vector<sim::Payload> whole = Records({});
    ASSERT_EQ(whole.size(), lsps.size());
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    framework.responseRoom = 320 + 2 * whole.front().size();  // two records beside what is kept for the cursor
    const std::vector<sim::ConfigAnswer> pages = config.Pages(sim::Atom::Query(CLASSID_DIMDYN_SELFPINGINFO, {}, 1000));
    framework.responseRoom = room;
    EXPECT_GT(pages.size(), 1U) << "the room held every record";
    std::vector<sim::Payload> paged;
    for (const sim::ConfigAnswer& page : pages) paged.insert(paged.end(), page.records.begin(), page.records.end());
    EXPECT_EQ(paged, whole);
}

TEST_F(SelfPingResults, TheLspsWithAResultFollowTheChecksOnBothBoards) {
    Change(60);
    ExpectTheResultsOfEveryLsp("on the master alone");
    ExpectEveryQueryToShowTheListing("on the master alone");
    StartStandby();
    Advance(5s);
    ExpectTheResultsOfEveryLsp("once the standby has its backup");
    Change(60);
    ExpectTheResultsOfEveryLsp("with a standby");
    Switchover();
    Advance(5s);
    ExpectTheResultsOfEveryLsp("after a switchover");
    ExpectEveryQueryToShowTheListing("after a switchover");
    Change(60);
    ExpectTheResultsOfEveryLsp("after a switchover and changes");
    Failover();
    Advance(5s);
    ExpectTheResultsOfEveryLsp("after a failover");
    StartStandby();
    Advance(5s);
    Change(60);
    Advance(60s);
    ExpectTheResultsOfEveryLsp("once every check is over");
    ExpectEveryQueryToShowTheListing("once every check is over");
}

}  // namespace
