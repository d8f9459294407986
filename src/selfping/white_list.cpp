// The white list of the receive socket: for each pair of LSR ids that has self-ping nodes, the master asks
// the socket service for the inet session from the egress, port 49158, to the ingress, port 8503, so that
// their probes are let in. When the last node of a pair goes, the delete waits five seconds, in which a new
// session of the pair takes the node back without a message; the node goes when the delete is confirmed.
// The standby keeps the same nodes, asks nothing, and removes one only when the master's backup says so.
//
// Option messages of one key are told apart by their own numbers, which the channel gives as they are
// queued; the latest is kept in the node, so that a delete can take back the add before it.
#include "selfping/white_list.h"

#include "frame/jobs.h"
#include "frame/timers.h"
#include "selfping/backup.h"
#include "selfping/self_ping.h"
#include "selfping/socket_entry.h"
#include "selfping/timers.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/qwixt.h"

namespace {

constexpr uint16_t kProbePort = 8503;
constexpr uint16_t kSourcePort = 49158;
constexpr uint32_t kNodesPerSlice = 100;
constexpr uint32_t kDelayDelete = 5000;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint16_t kOptionSpace = 1;
constexpr uint32_t kOptionOper = Raw(TNQ_SOCK_MSG_KIND_E::SetOption);

using Entry = TNQ_INET_SESSION_OPT_ENTRY_S;
using Node = TNQ_SELFPING_WL_NODE_S;
using Key = TNQ_SELFPING_WL_KEY_S;

Key KeyOf(const TNQ_SELFPING_NODE_S& node) { return {node.ingress, node.egress, kProbePort, kSourcePort}; }

bool IsSocketValid(const TNQ_SOCKET_CB_S& socket) { return socket.socketId != kNone && socket.pipeId != kNone; }

TNQ_TIMER_PARA_S ParameterOf(const Key& key) {
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = key.localAddr;
    parameter.kind = key.remoteAddr;
    return parameter;
}

Key KeyOf(const TNQ_TIMER_PARA_S& parameter) { return {parameter.id, parameter.kind, kProbePort, kSourcePort}; }

Channel SocketChannel(const TNQ_LOCAL_S& ctx) { return ctx.peers.socket.channel; }

// The earlier message of the key, made the answered one so that the channel sends it no more.
void Answer(const Entry& entry, uint32_t sequence, InetSessionAction action, TNQ_LOCAL_S& ctx) {
    auto* copy = TNQ_AllocSendEntry<Entry>(SocketChannel(ctx), ctx);
    if (!copy) return;
    *copy = entry;
    copy->sequence = sequence;
    copy->action = action;
    QWIXT_VerifyMsg(SocketChannel(ctx), kOptionOper, copy);
}

InetSessionAction Other(InetSessionAction action) {
    return action == InetSessionAction::Add ? InetSessionAction::Delete : InetSessionAction::Add;
}

}  // namespace

void TNQ_SetSelfpingSessionCarFlag(uint32_t& flags, const TNQ_LOCAL_S& ctx) {
    const ConfigState& car = ctx.config;
    if (car.uiDefaultCir || car.uiDefaultCbs || car.uiDefaultPir || car.uiDefaultPbs) flags |= TNQ_SOCK_OPT_SESSION_CAR;
}

std::optional<SelfPingWhiteListKey> TNQ_FirstSelfPingWhiteListEntry(const TNQ_LOCAL_S& ctx) {
    const Node* first = ctx.selfPing.whiteList.First();
    if (!first) return std::nullopt;
    return TNQ_SelfPingWhiteListCursor(first->key);
}

SelfPingWhiteListKey TNQ_SelfPingWhiteListCursor(const Key& key) {
    return {key.localAddr, key.remoteAddr, uint32_t{key.localPort} << 16 | key.remotePort};
}

namespace {

Key KeyOfCursor(const SelfPingWhiteListKey& cursor) {
    return {cursor[0], cursor[1], static_cast<uint16_t>(cursor[2] >> 16), static_cast<uint16_t>(cursor[2])};
}

}  // namespace

// ---- Nodes ----

Node* TNQ_CreateSelfpingWlNode(const Key& key, TNQ_LOCAL_S& ctx) {
    auto* node = TNQ_New<Node>(MemClass::SelfPing, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Malloc selfping WL node fail");
        return nullptr;
    }
    node->key = key;
    if (!ctx.selfPing.whiteList.Insert(*node)) {
        TNQ_ERROR(ctx,
                  "WL Node insert fail, selfping WL Info: localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, "
                  "remotePort = %u.",
                  key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
        TNQ_Delete(node);
        return nullptr;
    }
    TNQ_INFO(ctx, "Create WL Node successs: localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, remotePort = %u.",
             key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
    return node;
}

void TNQ_DeleteSelfPingWlDelayDelTimer(Node& node, TNQ_LOCAL_S& ctx) { TNQ_DeleteTimer(node.DelayDelTimer, ctx); }

Result TNQ_CreateSelfPingWlDelayDelTimer(Node& node, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "Slave tnq no need start wl delay del timer.");
        return TNQ_OK;
    }
    TNQ_DeleteTimer(node.DelayDelTimer, ctx);
    switch (TNQ_StartOnceTimer(node.DelayDelTimer, TimerType::SelfPingWlDelayDel, kDelayDelete, ParameterOf(node.key),
                               ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: return TNQ_OK;
        case TimerStart::NoMemory: TNQ_ERROR(ctx, "malloc memory fail."); return TNQ_ERR_FAILED;
        case TimerStart::Failed: break;
    }
    TNQ_ERROR(ctx, "Fail to create selfping WL delete timer\r\n");
    return TNQ_ERR_FAILED;
}

void TNQ_DeleteSelfPingWlNode(const Key& key, TNQ_LOCAL_S& ctx) {
    Node* node = ctx.selfPing.whiteList.Find(key);
    if (!node) {
        TNQ_ERROR(ctx,
                  "Not found selfping WL Node when delete: localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, "
                  "remotePort = %u.",
                  key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
        return;
    }
    TNQ_DeleteSelfPingWlDelayDelTimer(*node, ctx);
    while (TNQ_SELFPING_NODE_S* session = node->WLSelfPingTree.PopFirst()) {
        session->whiteListed = false;
        TNQ_INFO(ctx, "selfpingNode delete from WLSelfPingTree, sessinId=0x%08x%08x.", session->sessionId.random,
                 TNQ_SelfPingSessionWord(session->sessionId));
    }
    const Key removed = key;
    ctx.selfPing.whiteList.Erase(*node);
    TNQ_Delete(node);
    TNQ_INFO(ctx, "delete inetsession wlNode ok:localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, remotePort = %u.",
             removed.localAddr, removed.remoteAddr, removed.localPort, removed.remotePort);
    if (TNQ_IsMaster(ctx)) TNQ_SendRbSelfPingDelWl(removed, ctx);
}

// ---- Option messages ----

Result TNQ_ProcInetSessionMsgUpdateAndMerge(const Entry& entry, TNQ_LOCAL_S& ctx) {
    if (Raw(entry.action) > Raw(InetSessionAction::Delete)) return TNQ_OK;
    Node* node = ctx.selfPing.whiteList.Find(entry.key);
    if (!node) return TNQ_ERR_FAILED;
    auto* copy = TNQ_AllocSendEntry<Entry>(SocketChannel(ctx), ctx);
    if (!copy) return TNQ_ERR_FAILED;
    *copy = entry;
    copy->sequence = node->MsgSn;
    copy->action = Other(entry.action);
    QWIXT_VerifyMsg(SocketChannel(ctx), kOptionOper, copy);
    node->MsgSn = entry.sequence;
    return TNQ_OK;
}

Result TNQ_SendInetSessOptMsg(const TNQ_SOCKET_CB_S& socket, const Key& key, InetSessionAction action, uint32_t flags,
                              TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<Entry>(SocketChannel(ctx), ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc inet session opt msg send entry failed.");
        return TNQ_ERR_FAILED;
    }
    uint32_t current = 0;
    QWIXT_GetSN(SocketChannel(ctx), kOptionSpace, current);
    *entry = {TNQ_SOCK_MSG_KIND_E::SetOption, 0, socket.socketId, socket.pipeId, current + 1, flags, key, action};
    Node* node = ctx.selfPing.whiteList.Find(key);
    if (!node) {
        // An entry that is not queued is the channel's to free.
        TNQ_ERROR(ctx, "WlNodePtr is not find.");
        return TNQ_ERR_FAILED;
    }
    if (action == InetSessionAction::Add) {
        node->MsgSn = entry->sequence;
    } else if (node->MsgSn != 0) {
        Answer(*entry, node->MsgSn, InetSessionAction::Add, ctx);
    }
    TNQ_ProcInetSessionMsgUpdateAndMerge(*entry, ctx);
    QWIXT_SetSendEntryFlags(SocketChannel(ctx), entry, QWIXT_ENTRY_PACKER_SENDS);
    QWIXT_Send(SocketChannel(ctx), kOptionOper, entry, QWIXT_NORMAL);
    return TNQ_OK;
}

Result TNQ_CheckNeedSendSessionOptMsg(const Key& key, InetSessionAction action, bool& need, TNQ_LOCAL_S& ctx) {
    need = false;
    Node* node = ctx.selfPing.whiteList.Find(key);
    if (!node) return TNQ_OK;
    if (action == InetSessionAction::Add) {
        if (!node->IsDeleting && node->AddFlag) {
            TNQ_DeleteSelfPingWlDelayDelTimer(*node, ctx);
            return TNQ_OK;
        }
        node->IsDeleting = false;
        need = true;
        return TNQ_OK;
    }
    if (!node->IsDeleting) TNQ_CreateSelfPingWlDelayDelTimer(*node, ctx);
    return TNQ_OK;
}

Result TNQ_SendInetSessOptMsgToSock(const Key& key, bool force, InetSessionAction action, TNQ_LOCAL_S& ctx) {
    uint32_t flags = TNQ_SOCK_OPT_INET_SESSION;
    TNQ_SetSelfpingSessionCarFlag(flags, ctx);
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    const TNQ_SOCKET_CB_S& socket = ctx.pipe.receiveSocket;
    if (IsSocketValid(socket)) {
        if (!force) {
            bool need = false;
            TNQ_CheckNeedSendSessionOptMsg(key, action, need, ctx);
            if (!need) return TNQ_OK;
        }
        return TNQ_SendInetSessOptMsg(socket, key, action, flags, ctx);
    }
    if (action == InetSessionAction::Delete) {
        // The key may lie in the node that goes.
        const Key copy = key;
        TNQ_DeleteSelfPingWlNode(copy, ctx);
        TNQ_INFO(ctx, "send inet sesion del opt msg, but socket is invalid.fd:%d, pipeid:%u, delete directly.",
                 static_cast<int32_t>(socket.socketId), socket.pipeId);
        return TNQ_OK;
    }
    TNQ_ERROR(ctx, "send inet sesion opt msg, but socket is invalid.fd:%d, pipeid:%u.",
              static_cast<int32_t>(socket.socketId), socket.pipeId);
    return TNQ_ERR_FAILED;
}

namespace {

void NoteAdd(Node& node, const TNQ_LOCAL_S& ctx) {
    node.AddFlag = true;
    node.addSocketId = ctx.pipe.receiveSocket.socketId;
}

}  // namespace

// ---- Sessions ----

void TNQ_AddSelfPingNodeToWlNodeTree(TNQ_LSP_CB_S&, TNQ_SELFPING_NODE_S& session, TNQ_LOCAL_S& ctx) {
    const Key key = KeyOf(session);
    Node* node = ctx.selfPing.whiteList.Find(key);
    const bool isNew = !node;
    if (isNew) node = TNQ_CreateSelfpingWlNode(key, ctx);
    if (!node) return;
    if (node->WLSelfPingTree.Insert(session)) {
        session.whiteListed = true;
    } else {
        TNQ_ERROR(ctx, "selfpingNode's WL Node insert fail, sessinId=0x%08x%08x.", session.sessionId.random,
                  TNQ_SelfPingSessionWord(session.sessionId));
        TNQ_REPORT_FAULT("selfpingNode's WL Node insert fail, sessinId=0x%08x%08x.", session.sessionId.random,
                         TNQ_SelfPingSessionWord(session.sessionId));
    }
    if (TNQ_SendInetSessOptMsgToSock(key, isNew, InetSessionAction::Add, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "send inet session option failed, sessinId=0x%08x%08x.", session.sessionId.random,
                  TNQ_SelfPingSessionWord(session.sessionId));
        return;
    }
    if (Node* kept = ctx.selfPing.whiteList.Find(key)) NoteAdd(*kept, ctx);
}

void TNQ_DelSelfPingNodeFromWlNodeTree(TNQ_SELFPING_NODE_S& session, TNQ_LOCAL_S& ctx) {
    const Key key = KeyOf(session);
    Node* node = ctx.selfPing.whiteList.Find(key);
    if (!node) {
        TNQ_INFO(ctx, "delete selfpingNode from wlNode Tree, but wlNode not find.");
        return;
    }
    if (!session.whiteListed) return;
    node->WLSelfPingTree.Erase(session);
    session.whiteListed = false;
    TNQ_INFO(ctx, "delete selfpingNode from wlNode Tree, sessinId=0x%08x%08x.", session.sessionId.random,
             TNQ_SelfPingSessionWord(session.sessionId));
    if (!node->WLSelfPingTree.Empty()) return;
    TNQ_INFO(ctx, "delete selfpingNode from wlNode Tree, create wl delay delete timer.");
    if (TNQ_SendInetSessOptMsgToSock(key, false, InetSessionAction::Delete, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "send del inet session option failed, sessinId=0x%08x%08x.", session.sessionId.random,
                  TNQ_SelfPingSessionWord(session.sessionId));
    }
}

// ---- Answers and the delay ----

void TNQ_ProcVerifyInetSessionMsg(const TNQ_SEND_SOCK_ENTRY_S& answer, uint32_t returnCode, TNQ_LOCAL_S& ctx) {
    if (answer.kind != TNQ_SOCK_MSG_KIND_E::SetOption) return;
    Entry probe{};
    probe.kind = TNQ_SOCK_MSG_KIND_E::SetOption;
    probe.sequence = answer.verifyCode;
    const auto* queued = static_cast<const Entry*>(QWIXT_GetUserData(SocketChannel(ctx), kOptionOper, &probe));
    if (!queued || (queued->optionFlags & TNQ_SOCK_OPT_INET_SESSION) == 0 ||
        queued->action != InetSessionAction::Delete) {
        return;
    }
    const Key key{queued->key.localAddr, queued->key.remoteAddr, kProbePort, kSourcePort};
    TNQ_INFO(ctx,
             "Proc inet session delete ack message(retCode:%u):localAddr:0x%x, remoteAddr:0x%x, localPort:%u, "
             "remotePort:%u.",
             returnCode, key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
    Node* node = ctx.selfPing.whiteList.Find(key);
    if (!node) {
        TNQ_ERROR(ctx, "can't find the wlNode, when recv delete inetsession ack message.");
        return;
    }
    if (!node->IsDeleting) return;
    if (returnCode != 0) {
        TNQ_ERROR(ctx,
                  "recv delete inetsession ack message.but retCode is %u, try to create wlnode delay Delete timer "
                  "again.",
                  returnCode);
        TNQ_CreateSelfPingWlDelayDelTimer(*node, ctx);
        return;
    }
    // A session that came back while the receive socket was invalid keeps the node.
    if (!node->WLSelfPingTree.Empty()) return;
    TNQ_DeleteSelfPingWlDelayDelTimer(*node, ctx);
    ctx.selfPing.whiteList.Erase(*node);
    TNQ_Delete(node);
    TNQ_INFO(ctx, "delete inetsession wlNode.");
    TNQ_SendRbSelfPingDelWl(key, ctx);
}

Result TNQ_ProcSelfPingWlDelayDelTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    uint32_t flags = TNQ_SOCK_OPT_INET_SESSION;
    TNQ_SetSelfpingSessionCarFlag(flags, ctx);
    const Key key = KeyOf(parameter);
    TNQ_INFO(ctx,
             "Proc selfping WL node delay delete timer: localAddr = 0x%x, localPort = %u, remoteAddr = 0x%x, "
             "remotePort = %u.",
             key.localAddr, key.localPort, key.remoteAddr, key.remotePort);
    Node* node = ctx.selfPing.whiteList.Find(key);
    if (!node) {
        TNQ_ERROR(ctx,
                  "Not found selfping WL Node: localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, remotePort = %u.",
                  key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
        return TNQ_OK;
    }
    node->DelayDelTimer = 0;
    if (!node->WLSelfPingTree.Empty()) {
        TNQ_INFO(ctx,
                 "No need send session option delete, localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, "
                 "remotePort = %u.",
                 key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
        return TNQ_OK;
    }
    const TNQ_SOCKET_CB_S& socket = ctx.pipe.receiveSocket;
    if (IsSocketValid(socket)) {
        TNQ_SendInetSessOptMsg(socket, key, InetSessionAction::Delete, flags, ctx);
        node->IsDeleting = true;
        return TNQ_OK;
    }
    TNQ_DeleteSelfPingWlNode(key, ctx);
    return TNQ_OK;
}

// ---- Jobs ----

void TNQ_StartSelfPingAddWlJob(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    const TNQ_SOCKET_CB_S& socket = ctx.pipe.receiveSocket;
    if (!IsSocketValid(socket)) {
        TNQ_ERROR(ctx, "send inet sesion opt msg, but recv socket is invalid.fd:%d, pipeid:%u.",
                  static_cast<int32_t>(socket.socketId), socket.pipeId);
        return;
    }
    TNQ_StartJob({TNQ_JOB_TYPE_SELF_PING_ADD_WL, TNQ_JOB_KEY_ANY, ctx.self.TnqCid}, ctx);
}

void TNQ_StartSelfPingDelWlJob(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_StartJob({TNQ_JOB_TYPE_SELF_PING_DEL_WL, TNQ_JOB_KEY_ANY, ctx.self.TnqCid}, ctx);
}

namespace {

void LogFailure(InetSessionAction action, const Key& key, TNQ_LOCAL_S& ctx) {
    if (action == InetSessionAction::Add) {
        TNQ_ERROR(ctx,
                  "send InetSession fail, selfping WL Info: localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, "
                  "remotePort = %u.",
                  key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
    } else {
        TNQ_ERROR(ctx,
                  "send InetSession del fail, selfping WL Info: localAddr = 0x%x, remoteAddr = 0x%x, localPort = %u, "
                  "remotePort = %u.",
                  key.localAddr, key.remoteAddr, key.localPort, key.remotePort);
    }
}

// An add that went to another socket than the receive socket of now is as good as none.
void AddIfMissing(Node& node, TNQ_LOCAL_S& ctx) {
    const bool installed = node.AddFlag && node.addSocketId == ctx.pipe.receiveSocket.socketId;
    if (installed || node.WLSelfPingTree.Empty()) return;
    const Key key = node.key;
    if (TNQ_SendInetSessOptMsgToSock(key, true, InetSessionAction::Add, ctx) != TNQ_OK) {
        LogFailure(InetSessionAction::Add, key, ctx);
        return;
    }
    if (Node* kept = ctx.selfPing.whiteList.Find(key)) NoteAdd(*kept, ctx);
}

void DeleteIfUnused(Node& node, TNQ_LOCAL_S& ctx) {
    if (!node.WLSelfPingTree.Empty()) return;
    const Key key = node.key;
    if (TNQ_SendInetSessOptMsgToSock(key, false, InetSessionAction::Delete, ctx) != TNQ_OK) {
        LogFailure(InetSessionAction::Delete, key, ctx);
    }
}

// The node handled may go: the walk takes the next one's key first and finds it again.
Result WalkSlice(TNQ_JOB_CB_S& job, void (*handle)(Node&, TNQ_LOCAL_S&), TNQ_LOCAL_S& ctx) {
    SelfPingWhiteList& list = ctx.selfPing.whiteList;
    Node* node = list.FindOrNext(KeyOfCursor(job.cursor.selfPingWhiteList));
    for (uint32_t handled = 0; node; ++handled) {
        if (handled == kNodesPerSlice) {
            job.cursor.selfPingWhiteList = TNQ_SelfPingWhiteListCursor(node->key);
            return TNQ_JOB_CONTINUE;
        }
        const Node* next = list.Next(*node);
        const std::optional<Key> nextKey = next ? std::optional(next->key) : std::nullopt;
        handle(*node, ctx);
        node = nextKey ? list.FindOrNext(*nextKey) : nullptr;
    }
    return TNQ_JOB_DONE;
}

}  // namespace

Result TNQ_ProcSelfPingAddWlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) { return WalkSlice(job, AddIfMissing, ctx); }

Result TNQ_ProcSelfPingDelWlJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) { return WalkSlice(job, DeleteIfUnused, ctx); }

void TNQ_ReleaseSelfPingRes(TNQ_LOCAL_S& ctx) {
    while (TNQ_SELFPING_RECV_NODE_S* entry = ctx.selfPing.received.PopFirst()) TNQ_Delete(entry);
    while (Node* node = ctx.selfPing.whiteList.PopFirst()) {
        TNQ_DeleteSelfPingWlDelayDelTimer(*node, ctx);
        while (TNQ_SELFPING_NODE_S* session = node->WLSelfPingTree.PopFirst()) session->whiteListed = false;
        TNQ_Delete(node);
    }
    while (TNQ_SELFPING_NODE_S* session = ctx.selfPing.sessions.PopFirst()) {
        TNQ_ReleaseSelfpingTimerAndResource(*session, ctx);
        TNQ_Delete(session);
    }
}
