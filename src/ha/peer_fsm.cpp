// How far a peer and TNQ have come with each other: unavailable, available, registered. The clients and
// the resource manager share the machine, but a client registers with TNQ, and TNQ with the resource manager.
#include "client/send.h"
#include "ha/client_smoothing.h"
#include "resource/bandwidth.h"

namespace {

enum TNQ_COMP_ACTION_E : uint32_t {
    TNQ_COMP_ACTION_PEER_UP = 1,
    TNQ_COMP_ACTION_SMOOTH_REQUEST = 2,
    TNQ_COMP_ACTION_RESET_CHANNEL = 3,
    TNQ_COMP_ACTION_NONE = 4,
};

struct Cell {
    CommState next;
    TNQ_COMP_ACTION_E action;
};

constexpr auto kUnavailable = CommState::TNQ_COMP_STATE_UNAVAILABLE,
               kRegistering = CommState::TNQ_COMP_STATE_REGISTERING, kNormal = CommState::TNQ_COMP_STATE_NORMAL;
constexpr auto kPeerUp = TNQ_COMP_ACTION_PEER_UP, kSmooth = TNQ_COMP_ACTION_SMOOTH_REQUEST,
               kReset = TNQ_COMP_ACTION_RESET_CHANNEL, kNone = TNQ_COMP_ACTION_NONE;

// clang-format off
constexpr Cell g_astTnqComponentFsmTable[3][3] = {
    //                  available                register              unavailable
    /* unavailable */ {{kRegistering, kPeerUp}, {kUnavailable, kNone}, {kUnavailable, kNone}},
    /* registering */ {{kRegistering, kNone},   {kNormal, kSmooth},    {kUnavailable, kReset}},
    /* registered  */ {{kNormal, kNone},        {kNormal, kSmooth},    {kUnavailable, kReset}},
};
// clang-format on

// Moves the state, and gives the action that is still to run. None for a record that was never set up.
std::optional<TNQ_COMP_ACTION_E> Step(TNQ_COMP_INFO_S& peer, TNQ_COMP_INPUT_E input, DebugLevel level,
                                      TNQ_LOCAL_S& ctx) {
    const size_t row = Raw(peer.commState) - size_t{1};
    const size_t column = input - size_t{1};
    if (row >= std::size(g_astTnqComponentFsmTable) || column >= std::size(g_astTnqComponentFsmTable[0])) {
        return std::nullopt;
    }
    const Cell& cell = g_astTnqComponentFsmTable[row][column];
    TNQ_DEBUG(ctx, level, "[TNQ-TEM-COMPONENT-FSM is triggered! OldState:%d, Input:%d --> NewState:%d, Action:%d].",
              Raw(peer.commState), input, Raw(cell.next), cell.action);
    peer.commState = cell.next;
    return cell.action;
}

Result SetPeerUp(const TNQ_COMP_INFO_S& peer) {
    return QWIXT_SetPeerStatus(peer.channel, QWIXT_PEER_AVAILABLE) == QWIXT_OK ? TNQ_OK : TNQ_ERR_FAILED;
}

void RequestSmoothing(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_StopClientAging(client, ctx);
    TNQ_SendTnqiHeaderMsg(client.channel, TnqiGroup::Control, 0, MakeOper(MSG_TNQI_SMOOTH_REQUEST), ctx);
    client.ucProcState = SmoothReason::Smooth;
    TNQ_ChangePassiveSmoothState(client, PASSIVE_SMOOTH_STATE_REQUEST, ctx);
    TNQ_INFO(ctx, "Send smooth request to %s, Proc state change to SMOOTH_DOING[Pid=0x%x]!",
             client.type == CompType::Tem ? "TEM" : "RSVP", client.pid);
}

Result TNQ_HA_ProcResmFsmActionA(TNQ_COMP_INFO_S& resm, TNQ_LOCAL_S& ctx) {
    if (Result result = SetPeerUp(resm); result != TNQ_OK) return result;
    const Result result = TNQ_ReliableSendResmRegisterMsg(ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Send register msg to resm failed.");
    return result;
}

}  // namespace

Result TNQ_HA_RunTnqiCompFsm(TNQ_COMP_INFO_S& client, TNQ_COMP_INPUT_E input, TNQ_LOCAL_S& ctx) {
    const auto action = Step(client, input, DebugLevel::Info, ctx);
    if (!action) return TNQ_ERR_FAILED;
    switch (*action) {
        case TNQ_COMP_ACTION_PEER_UP: return SetPeerUp(client);
        case TNQ_COMP_ACTION_SMOOTH_REQUEST: RequestSmoothing(client, ctx); break;
        case TNQ_COMP_ACTION_RESET_CHANNEL: QWIXT_ResetInstance(client.channel); break;
        case TNQ_COMP_ACTION_NONE: break;
    }
    return TNQ_OK;
}

// TNQ_OK says that a registration is on its way; the state moves in any case.
Result TNQ_HA_RunResmCompFsm(TNQ_COMP_INFO_S& resm, TNQ_COMP_INPUT_E input, TNQ_LOCAL_S& ctx) {
    const auto action = Step(resm, input, DebugLevel::Fsm, ctx);
    if (action == TNQ_COMP_ACTION_PEER_UP) return TNQ_HA_ProcResmFsmActionA(resm, ctx);
    if (action == TNQ_COMP_ACTION_RESET_CHANNEL) QWIXT_ResetInstance(resm.channel);
    return TNQ_ERR_FAILED;
}
