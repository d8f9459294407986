// The three state machines of the sockets: the registration of the component with the socket service, each
// socket on the master (create, open its pipe, close, hand it over from the standby), and each socket on the
// standby (attach to the master's socket and detach again).
//
// A step stores its next state before it runs its action, because actions re-enter: a socket that the
// service reports closed is started again inside the same step when sessions need it. A new master's blocks
// still hold the states of the standby's machine until the socket service answers the end of the switch-over;
// the recovery then turns each into a master state.
#include "frame/debug.h"
#include "ha/backup_send.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "selfping/socket_channel.h"
#include "selfping/white_list.h"
#include "tnq/log.h"
#include "zok/kew.h"
#include "zok/pipe.h"
#include "zok/qwixt.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// ---- The socket-service component machine ----

enum CompState : uint32_t { Down, Registering, Registered, BatchStartSent, BatchEndSent, SwitchEndSent };
// Each machine's log names an action by its number, nothing being 9.
enum class CompAction : uint8_t { Register, CloseAll, CreateAll, BatchStart, BatchEnd, SwitchEnd, Recover, None = 9 };

struct CompCell {
    uint32_t next;
    CompAction action;
};

constexpr size_t kCompInputs = 10;
using CompRow = std::array<CompCell, kCompInputs>;

// Stays, does nothing.
constexpr CompCell Stay(uint32_t state) { return {state, CompAction::None}; }

constexpr CompRow CompRowOf(uint32_t state, std::initializer_list<std::pair<uint32_t, CompCell>> cells) {
    CompRow row{};
    for (CompCell& cell : row) cell = Stay(state);
    for (const auto& [input, cell] : cells) row[input] = cell;
    return row;
}

using enum CompAction;

// input:  0 available, 1 unavailable, 2 registered, 3 standby present, 4 standby gone, 5 batch start answered,
//         6 batch end answered, 7 promoted, 9 switch-over end answered
constexpr std::array<CompRow, 6> g_astTNQSocketCmptFsmTable{
    /* down           */ CompRowOf(Down, {{0, {Registering, Register}}, {1, {Down, CloseAll}}}),
    /* registering    */ CompRowOf(Registering, {{1, {Down, CloseAll}}, {2, {Registered, CreateAll}}}),
    /* registered     */
    CompRowOf(Registered, {{1, {Down, CloseAll}}, {3, {BatchStartSent, BatchStart}}, {7, {SwitchEndSent, SwitchEnd}}}),
    /* BB start sent  */
    CompRowOf(
        BatchStartSent,
        {{1, {Down, CloseAll}}, {4, Stay(Registered)}, {5, {BatchEndSent, BatchEnd}}, {7, {SwitchEndSent, SwitchEnd}}}),
    /* BB end sent    */
    CompRowOf(BatchEndSent, {{1, {Down, CloseAll}},
                             {3, {BatchStartSent, BatchStart}},
                             {4, Stay(Registered)},
                             {6, Stay(Registered)},
                             {7, {SwitchEndSent, SwitchEnd}}}),
    /* switch end sent */ CompRowOf(SwitchEndSent, {{1, {Down, CloseAll}}, {9, {Registered, Recover}}}),
};

constexpr uint32_t kCompTraceBase = 19;
constexpr uint32_t kMasterTraceBase = 1;
constexpr uint32_t kStandbyTraceBase = 9;

// Trace codes of the checks and of the recovery.
constexpr uint32_t kTraceCheckedIdle = 1;
constexpr uint32_t kTraceTakenOver = 0;
constexpr uint32_t kTraceRecoverCloses = 16;
constexpr uint32_t kTraceRecoverStarts = 17;
constexpr uint32_t kTraceRecoverStops = 18;

void NoteTime(TNQ_LOCAL_S& ctx) { ctx.peers.socket.lastChangeTick = KEW_GetCpuTick(); }

bool StandbyIsBackedUp(const TNQ_LOCAL_S& ctx) { return ctx.ha.HaState >= HaState::StartSent; }

}  // namespace

MasterSocketInput TNQ_SocketStopInput(const TNQ_LOCAL_S& ctx) {
    return StandbyIsBackedUp(ctx) ? MasterSocketInput::StopWithStandby : MasterSocketInput::Stop;
}

namespace {

enum MasterState : uint32_t { Idle, Creating, Created, Closing, WaitingForStandby, Ready };

// A socket that a new master holds in a standby's state, other than idle or ready, is closed, and made anew
// once closed if sessions need it.
void CloseLeftFromStandby(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    socket.state = Ready;
    TNQ_AddSockTraceInfo(socket.trace, kTraceRecoverCloses, 0, ctx);
    TNQ_RunMasterSocketFsm(socket, MasterSocketInput::Stop, ctx);
}

void RunCompAction(CompAction action, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case Register:
            if (!ctx.peers.socket.channel) return;
            QWIXT_SetPeerStatus(ctx.peers.socket.channel, QWIXT_PEER_AVAILABLE);
            TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Register, nullptr, ctx);
            TNQ_TRACE(ctx, "TNQ SOCK REGISTER");
            return;
        case CloseAll:
            QWIXT_ResetInstance(ctx.peers.socket.channel);
            TNQ_CloseAllSocket(ctx);
            TNQ_CloseAllSocketPipeLocal(ctx);
            TNQ_TRACE(ctx, "TNQ SOCK Close All");
            return;
        case CreateAll:
            NoteTime(ctx);
            if (!TNQ_IsMaster(ctx)) return;
            // A master registers from the down state, in which closing everything has left its blocks idle,
            // unless it was promoted while down: then no switch-over end was sent, and its blocks still hold
            // what they held on the standby, sockets that the socket service may have lost unheard, since a
            // standby does not follow its status. Such sockets are closed.
            for (TNQ_SOCKET_CB_S* socket : {&ctx.pipe.sendSocket, &ctx.pipe.receiveSocket}) {
                if (socket->state != Idle) CloseLeftFromStandby(*socket, ctx);
            }
            if (TNQ_IsSelfPingTreeEmpty(ctx)) return;
            for (TNQ_SOCKET_CB_S* socket : {&ctx.pipe.sendSocket, &ctx.pipe.receiveSocket}) {
                if (socket->state == Idle) TNQ_StartCreateSocket(*socket, ctx);
            }
            TNQ_TRACE(ctx, "TNQ SOCK Create All");
            return;
        case BatchStart:
            TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::BatchStart, nullptr, ctx);
            TNQ_TRACE(ctx, "TNQ SOCK BB NSR");
            return;
        case BatchEnd:
            TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::BatchEnd, nullptr, ctx);
            TNQ_TRACE(ctx, "TNQ SOCK BB END");
            return;
        case SwitchEnd:
            TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::SwitchEnd, nullptr, ctx);
            TNQ_TRACE(ctx, "TNQ SOCK APP SWITCH END");
            return;
        case Recover:
            TNQ_SwitchSocketState(ctx.pipe.sendSocket, ctx);
            TNQ_SwitchSocketState(ctx.pipe.receiveSocket, ctx);
            TNQ_CheckIsNeedCreateSocket(ctx);
            TNQ_TRACE(ctx, "TNQ SOCK Recover");
            return;
        case None: return;
    }
}

// ---- The master's socket machine ----

enum class MasterAction : uint8_t { Create, OpenPipe, IsReady, Close, Gone, AskStandby, LetGo, None = 9 };

struct MasterCell {
    uint32_t next;
    MasterAction action;
};

constexpr MasterCell M(uint32_t state, MasterAction action = MasterAction::None) { return {state, action}; }

// input:            0 start              1 created              2 pipe open         3 stop
//                   4 closed             5 stop with standby    6 standby let go    7 close all
constexpr std::array<std::array<MasterCell, 8>, 6> g_astTNQMasterSocketFsmTable{{
    /* idle      */ {M(Creating, MasterAction::Create), M(Idle, MasterAction::Close), M(Idle), M(Idle), M(Idle),
                     M(Idle), M(Idle), M(Idle)},
    /* creating  */
    {M(Creating), M(Created, MasterAction::OpenPipe), M(Creating), M(Closing, MasterAction::Close), M(Creating),
     M(WaitingForStandby, MasterAction::AskStandby), M(Creating), M(Idle, MasterAction::LetGo)},
    /* created   */
    {M(Created), M(Created), M(Ready, MasterAction::IsReady), M(Closing, MasterAction::Close), M(Created),
     M(WaitingForStandby, MasterAction::AskStandby), M(Created), M(Idle, MasterAction::LetGo)},
    /* closing   */
    {M(Closing), M(Closing, MasterAction::Close), M(Closing), M(Closing), M(Idle, MasterAction::Gone), M(Closing),
     M(Closing), M(Idle, MasterAction::LetGo)},
    /* waiting   */
    {M(WaitingForStandby), M(WaitingForStandby, MasterAction::Close), M(WaitingForStandby), M(WaitingForStandby),
     M(WaitingForStandby), M(WaitingForStandby), M(Closing, MasterAction::Close), M(Idle, MasterAction::LetGo)},
    /* ready     */
    {M(Ready), M(Ready), M(Ready), M(Closing, MasterAction::Close), M(Ready),
     M(WaitingForStandby, MasterAction::AskStandby), M(Ready), M(Idle, MasterAction::LetGo)},
}};

void ClosePipe(TNQ_SOCKET_CB_S& socket, ZOK_RESULT (*close)(uint32_t)) {
    if (socket.pipeId != kNone) close(socket.pipeId);
    socket.pipeId = kNone;
}

void OpenPipe(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    if (socket.pipeId != kNone) return;
    socket.pipeId = ZOK_PipeOpen(ctx.self.TnqCid, ctx.pipe.sockCid, socket.socketId);
}

void RunMasterAction(TNQ_SOCKET_CB_S& socket, MasterAction action, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case MasterAction::Create: TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Create, &socket, ctx); return;
        case MasterAction::OpenPipe: OpenPipe(socket, ctx); return;
        case MasterAction::IsReady:
            TNQ_StartSelfPingAddWlJob(ctx);
            TNQ_SendSocketCreateMsgToSlave(socket, ctx);
            return;
        case MasterAction::Close: TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Close, &socket, ctx); return;
        case MasterAction::Gone:
            socket.socketId = kNone;
            ClosePipe(socket, ZOK_PipeClose);
            TNQ_CheckIsNeedCreateSocket(ctx);
            return;
        case MasterAction::AskStandby: TNQ_SendSocketCloseMsgToSlave(socket, ctx); return;
        case MasterAction::LetGo:
            socket.socketId = kNone;
            ClosePipe(socket, ZOK_PipeCloseLocal);
            return;
        case MasterAction::None: return;
    }
}

// ---- The standby's socket machine ----

enum StandbyState : uint32_t { StandbyIdle, Attaching, Detaching, Attached, StandbyReady };
enum class StandbyAction : uint8_t { Attach, OpenPipe, Detach, AnswerMaster, LetGo = 5, None = 9 };

struct StandbyCell {
    uint32_t next;
    StandbyAction action;
};

constexpr StandbyCell S(uint32_t state, StandbyAction action = StandbyAction::None) { return {state, action}; }

// input:              0 backed up               1 attached            2 let go
//                     3 detached                4 pipe open           5 close all
constexpr std::array<std::array<StandbyCell, 6>, 5> g_astTNQSlaverSocketFsmTable{{
    /* idle      */ {S(Attaching, StandbyAction::Attach), S(StandbyIdle), S(StandbyIdle), S(StandbyIdle),
                     S(StandbyIdle), S(StandbyIdle)},
    /* attaching */
    {S(Attaching), S(Attached, StandbyAction::OpenPipe), S(Detaching, StandbyAction::Detach), S(Attaching),
     S(Attaching), S(StandbyIdle, StandbyAction::LetGo)},
    /* detaching */
    {S(Detaching), S(Detaching), S(Detaching, StandbyAction::Detach), S(StandbyIdle, StandbyAction::AnswerMaster),
     S(Detaching), S(StandbyIdle, StandbyAction::LetGo)},
    /* attached  */
    {S(Attached), S(Attached), S(Detaching, StandbyAction::Detach), S(Attached), S(StandbyReady),
     S(StandbyIdle, StandbyAction::LetGo)},
    /* ready     */
    {S(StandbyReady), S(StandbyReady), S(Detaching, StandbyAction::Detach), S(StandbyReady), S(StandbyReady),
     S(StandbyIdle, StandbyAction::LetGo)},
}};

// The standby has let go: the master's detach is answered with the transaction it came in.
constexpr uint32_t kDetachDone = 1;

void RunStandbyAction(TNQ_SOCKET_CB_S& socket, StandbyAction action, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case StandbyAction::Attach:
            socket.pipeReopened = false;
            TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Attach, &socket, ctx);
            return;
        case StandbyAction::OpenPipe: OpenPipe(socket, ctx); return;
        case StandbyAction::Detach: TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Detach, &socket, ctx); return;
        case StandbyAction::AnswerMaster: {
            const SocketDetachRecord answer{socket.detachTransNum, kDetachDone, Raw(socket.handle),
                                            static_cast<int32_t>(socket.socketId)};
            TNQ_SendSocketDetachAckMsgToMaster(answer, ctx);
            socket.detachTransNum = 0;
            socket.socketId = kNone;
            ClosePipe(socket, ZOK_PipeClose);
            return;
        }
        case StandbyAction::LetGo:
            ClosePipe(socket, ZOK_PipeCloseLocal);
            socket.socketId = kNone;
            return;
        case StandbyAction::None: return;
    }
}

}  // namespace

namespace {

// The cell of a state and an input, or none for a state or input beyond the table.
template <class Table>
auto CellOf(const Table& table, uint32_t state, uint32_t input)
    -> std::optional<typename Table::value_type::value_type> {
    if (state >= table.size() || input >= table[state].size()) return std::nullopt;
    return table[state][input];
}

}  // namespace

Result TNQ_RunSockCmptFsm(SockCompInput input, TNQ_LOCAL_S& ctx) {
    const uint32_t state = ctx.pipe.sockCompState;
    const auto cell = CellOf(g_astTNQSocketCmptFsmTable, state, Raw(input));
    if (!cell) return TNQ_ERR_FAILED;
    TNQ_AddSockTraceInfo(ctx.pipe.compTrace, Raw(input) + kCompTraceBase, state, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Socket,
              "TNQ socket componet is process! OldState:%d, Input:%d --> NewState:%d, Action:%d.", state, Raw(input),
              cell->next, Raw(cell->action));
    ctx.pipe.sockCompState = cell->next;
    RunCompAction(cell->action, ctx);
    return TNQ_OK;
}

Result TNQ_RunMasterSocketFsm(TNQ_SOCKET_CB_S& socket, MasterSocketInput input, TNQ_LOCAL_S& ctx) {
    const uint32_t state = socket.state;
    const auto cell = CellOf(g_astTNQMasterSocketFsmTable, state, Raw(input));
    if (!cell) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "master socket is process,(sockType:%u)OldState:%d, Input:%d --> NewState:%d, Action:%d].",
             Raw(socket.type), state, Raw(input), cell->next, Raw(cell->action));
    TNQ_AddSockTraceInfo(socket.trace, Raw(input) + kMasterTraceBase, state, ctx);
    socket.state = cell->next;
    RunMasterAction(socket, cell->action, ctx);
    return TNQ_OK;
}

Result TNQ_RunSlaverSocketFsm(TNQ_SOCKET_CB_S& socket, StandbySocketInput input, TNQ_LOCAL_S& ctx) {
    const uint32_t state = socket.state;
    const auto cell = CellOf(g_astTNQSlaverSocketFsmTable, state, Raw(input));
    if (!cell) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "slave socket is process, (sockType:%u)OldState:%u, Input:%u --> NewState:%u, Action:%u].",
             Raw(socket.type), state, Raw(input), cell->next, Raw(cell->action));
    TNQ_AddSockTraceInfo(socket.trace, Raw(input) + kStandbyTraceBase, state, ctx);
    socket.state = cell->next;
    RunStandbyAction(socket, cell->action, ctx);
    return TNQ_OK;
}

bool TNQ_IsSocketActive(TNQ_LOCAL_S& ctx) {
    if (TNQ_IsSelfPingTreeEmpty(ctx)) return false;
    TNQ_DEBUG(ctx, DebugLevel::Socket, "socket is active.");
    return true;
}

void TNQ_StartCreateSocket(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq start create socket, sock type:%u.", Raw(socket.type));
    if (socket.type == TNQ_SOCKET_TYPE_RAW_IP) {
        TNQ_InitSendSockCb(socket, ctx);
    } else {
        TNQ_InitRecvSockCb(socket, ctx);
    }
    if (ctx.pipe.sockCompState >= TNQ_SOCK_COMP_REGISTERED) {
        TNQ_RunMasterSocketFsm(socket, MasterSocketInput::Start, ctx);
    }
}

void TNQ_CheckIsNeedCreateSocket(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "Slave tnq no need check create socket");
        return;
    }
    if (TNQ_IsSelfPingTreeEmpty(ctx)) {
        TNQ_INFO(ctx, "no need create socket.");
        return;
    }
    TNQ_INFO(ctx, "need create socket.");
    for (TNQ_SOCKET_CB_S* socket : {&ctx.pipe.receiveSocket, &ctx.pipe.sendSocket}) {
        if (socket->state != Idle) continue;
        TNQ_AddSockTraceInfo(socket->trace, kTraceCheckedIdle, 0, ctx);
        TNQ_StartCreateSocket(*socket, ctx);
    }
}

void TNQ_SwitchSocketState(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    switch (socket.state) {
        case StandbyIdle:
            if (!TNQ_IsSelfPingTreeEmpty(ctx)) {
                TNQ_AddSockTraceInfo(socket.trace, kTraceRecoverStarts, 0, ctx);
                TNQ_StartCreateSocket(socket, ctx);
            } else {
                TNQ_RunMasterSocketFsm(socket, TNQ_SocketStopInput(ctx), ctx);
            }
            return;
        case StandbyReady:
            socket.state = Ready;
            TNQ_AddSockTraceInfo(socket.trace, kTraceTakenOver, Ready, ctx);
            if (TNQ_IsSelfPingTreeEmpty(ctx)) {
                TNQ_AddSockTraceInfo(socket.trace, kTraceRecoverStops, 0, ctx);
                TNQ_RunMasterSocketFsm(socket, TNQ_SocketStopInput(ctx), ctx);
            }
            return;
        default:
            // Half attached or detached.
            CloseLeftFromStandby(socket, ctx);
            return;
    }
}

void TNQ_CloseAllSocket(TNQ_LOCAL_S& ctx) {
    for (TNQ_SOCKET_CB_S* socket : {&ctx.pipe.sendSocket, &ctx.pipe.receiveSocket}) {
        if (TNQ_IsMaster(ctx)) {
            TNQ_RunMasterSocketFsm(*socket, MasterSocketInput::CloseAll, ctx);
        } else {
            TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::CloseAll, ctx);
        }
    }
}

void TNQ_StartDestroySocket(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq start destroy socket, sock type:%u.", Raw(socket.type));
    TNQ_DeleteSocketCb(socket, ctx);
    TNQ_RunMasterSocketFsm(socket, TNQ_SocketStopInput(ctx), ctx);
}

void TNQ_ProcBackupGoneForSocket(TNQ_LOCAL_S& ctx) {
    TNQ_RunSockCmptFsm(SockCompInput::StandbyGone, ctx);
    for (TNQ_SOCKET_CB_S* socket : {&ctx.pipe.receiveSocket, &ctx.pipe.sendSocket}) {
        if (socket->state == WaitingForStandby) TNQ_RunMasterSocketFsm(*socket, MasterSocketInput::StandbyLetGo, ctx);
    }
}
