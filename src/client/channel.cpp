// The reliable channel to a client. Only smoothing control and notifications are acknowledged and resent.
// A lost answer is for the client to ask again. A lost update, in either direction, shows as a gap in the
// numbers, if only at the next null message, and is made good by a smoothing.
#include "client/channel.h"

#include <utility>

#include "client/encode.h"
#include "client/pack.h"
#include "client/send.h"
#include "zok/dru.h"

namespace {

// Logged by TNQ_MmgrTnqiSendSnErr with the expected number, the number received and the peer's id,
// in that order.
constexpr uint32_t kMisorderEvent = 0x09060020;

// ---- Which entries are the same ----

// The manager matches nothing with an entry that is not even equal to itself.
constexpr int kNeverEqual = 1;

// The subscriber of a P2MP LSP is told about each branch, any other only the latest state of the whole.
bool IsAboutBranch(const TNQI_SUBS_UPDATE_ENTRY_S& update) {
    // CompareLspUpdates and TNQ_MmgrTnqiMsgMerge both ask here, so the finer comparison by branch
    // and the stricter merge rule for branches apply to the same updates.
    return update.key.usLspKeyType == SubscriptionLspKeyType::P2mp;
}

// All changes of one branch are equal, so that only the last of them is offered for a merge and they keep their order.
int CompareLspUpdates(const TNQI_SUBS_UPDATE_ENTRY_S& a, const TNQI_SUBS_UPDATE_ENTRY_S& b) {
    // The out segment counts only once the subscription keys are equal. Two updates of one P2MP
    // key with different out segments are therefore different entries, while for any other key
    // type the segment is ignored.
    if (int order = TNQ_CompareSubscribeLspKey(a.key, b.key)) return order;
    return IsAboutBranch(a) ? TNQ_CompareOutSegmentKey(a.outSeg, b.outSeg) : 0;
}

// The status is part of the identity: reports of LSP name 7 with status 1 and then status 2 are
// two entries, and the second does not replace the first. Only a repeat of the same name and
// status is equal.
int CompareSlspReports(const TNQ_SLSP_REPORT_ENTRY_S& a, const TNQ_SLSP_REPORT_ENTRY_S& b) {
    return CompareInOrder(a.lspNameId, b.lspNameId, a.status, b.status);
}

// The groups whose entries are known by one number, or by nothing.
int TNQ_MmgrTnqCompareExt(const TnqiEntry& a, const TnqiEntry& b) {
    // TNQ_MmgrTnqiCompare gets here only with two entries of the same group, so looking at the
    // group of the first is enough. For the first three groups uiTransNum is the identity, the
    // same field that TNQ_MmgrTnqiGetSn hands out as an entry's number.
    switch (a.uiMsgGroup) {
        using enum TnqiGroup;
        case Misorder:
        case StickLabel:
        case PatchLoad: return TNQ_CompareUint32(a.uiTransNum, b.uiTransNum);
        case TrackSource: return TNQ_CompareUint32(a.As<TnqiTrackSourceEntry>().id, b.As<TnqiTrackSourceEntry>().id);
        // Groups named in neither switch, such as Answer and LspSubscriptionAnswer, end here, so
        // two answers are never taken for the same entry. The result is 1 whichever way round the
        // pair is given, which serves a test for equality but gives no sort order.
        default: return kNeverEqual;
    }
}

int TNQ_MmgrTnqiCompare(const TnqiEntry& a, const TnqiEntry& b) {
    // The group has to be compared first. It tells which type an entry really has, so only after
    // it is known to be equal may the casts below be applied to both entries on the strength of
    // the first one's group.
    if (int order = CompareInOrder(a.uiMsgGroup, b.uiMsgGroup)) return order;
    switch (a.uiMsgGroup) {
        using enum TnqiGroup;
        // Any two entries of one of these groups are equal, whatever they hold. Whether one then
        // replaces the other is left to the comparison of opers in TNQ_MmgrTnqiMsgMerge.
        case Control:
        case SmoothData: return 0;
        case LspNotify:
        case LspState:
        case EgressOam:
        // The four groups share the layout of TnqiLspEntry and are told apart by LSP key alone. A
        // group added to this list must have entries of that type.
        case SelfPing: return TNQ_CompareLspKey(a.As<TnqiLspEntry>().lspKey, b.As<TnqiLspEntry>().lspKey);
        case TunnelError:
        case TunnelNotify:
            return TNQ_CompareTunnelKey(a.As<TNQI_TNNL_NOTIFY_ENTRY_S>().tunnelKey,
                                        b.As<TNQI_TNNL_NOTIFY_ENTRY_S>().tunnelKey);
        case LspUpdate: return CompareLspUpdates(a.As<TNQI_SUBS_UPDATE_ENTRY_S>(), b.As<TNQI_SUBS_UPDATE_ENTRY_S>());
        case TunnelUpdate:
            return TNQ_CompareSubscribeTnnlKey(a.As<TnqiTunnelSubscriptionEntry>().key,
                                               b.As<TnqiTunnelSubscriptionEntry>().key);
        case SlspReport: return CompareSlspReports(a.As<TNQ_SLSP_REPORT_ENTRY_S>(), b.As<TNQ_SLSP_REPORT_ENTRY_S>());
        default: return TNQ_MmgrTnqCompareExt(a, b);
    }
}

// Decides whether a newer entry takes the place of an equal one. The rule is that equal opers
// merge, with one exception for the branches of a P2MP LSP, where replacing the older update could
// lose a step the subscriber has to see.
Merge TNQ_MmgrTnqiMsgMerge(uint32_t newOper, TnqiEntry& newer, uint32_t oldOper, TnqiEntry& older, TNQ_LOCAL_S& ctx) {
    // The check of the opers guards the casts: only under this one are both entries known here to
    // be subscription updates.
    if (newOper == oldOper && newOper == MakeOper(MSG_TNQI_UPDATE, TLV_TNQI_SUBS_LSP_UPDATE)) {
        const auto& update = newer.As<TNQI_SUBS_UPDATE_ENTRY_S>();
        const auto& earlier = older.As<TNQI_SUBS_UPDATE_ENTRY_S>();
        // A branch update replaces the earlier one only if both operCode and secondOutSeg are
        // unchanged. With operCode 1 followed by 1 and the same second segment, the newer is kept;
        // with 1 followed by 2, both are sent, in order. An update about a whole LSP skips this
        // test, so its latest state wins even when the operCode differs.
        if (IsAboutBranch(update) &&
            (update.operCode != earlier.operCode || update.secondOutSeg != earlier.secondOutSeg)) {
            TNQ_INFO(ctx, "The tnqi msg need to be %s,[uiRet = %d], [uiCurrOperCode = 0x%x], [uiPrevOperCode = 0x%x]",
                     "unmerged", Raw(Merge::KeepBoth), update.operCode, earlier.operCode);
            return Merge::KeepBoth;
        }
    }
    // The whole oper is compared, message type and TLV type together, so entries with equal keys
    // still stay apart when they are to be packed as different messages.
    const Merge merge = MergeIf(newOper == oldOper);
    TNQ_INFO(ctx, "The tnqi msg need to be %s,[uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x]",
             merge == Merge::KeepNewer ? "merger" : "unmerged", Raw(merge), newOper, oldOper);
    return merge;
}

// ---- Numbers ----

std::optional<uint32_t> TNQ_MmgrTnqiGetSn(uint32_t, const TnqiEntry& entry, TNQ_LOCAL_S&) { return entry.uiTransNum; }

// The group alone decides; oper is only logged. An entry queued as an answer must therefore carry
// one of these two groups to be recognised as one.
Verdict TNQ_MmgrTnqiIsRsp(uint32_t oper, const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    const Verdict verdict =
        YesIf(entry.uiMsgGroup == TnqiGroup::Answer || entry.uiMsgGroup == TnqiGroup::LspSubscriptionAnswer);
    TNQ_INFO(ctx, "This tnqi msg is %s msg[uiOper = 0x%x], [uiRet = %d]", verdict == Verdict::Yes ? "rsp" : "not rsp",
             oper, Raw(verdict));
    return verdict;
}

// Three places depend on this list: SpaceOf numbers these types in SPACE_CONTROL, ResendOf repeats
// them until they are answered, and TNQ_MmgrTnqiPrintUserData does not print them. A type added
// here changes in all three respects at once.
bool IsAcknowledged(uint16_t type) {
    return type == MSG_TNQI_SMOOTH_REQUEST || type == MSG_TNQI_VERIFICATION_REQUEST ||
           type == MSG_TNQI_BATCH_UPDATE_BEGIN || type == MSG_TNQI_BATCH_UPDATE_END || type == MSG_TNQI_NOTIFY_EVENT;
}

// MSG_TNQI_UPDATE is used for requests as well as for updates, so the message type cannot settle
// the space and the TLV type has to. An unknown TLV type is logged and gets no space.
std::optional<uint16_t> TNQ_MmgrGetTnqiUpdMsgSeqType(uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    switch (tlvType) {
        case ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL:
        case TLV_TNQI_UPDATE_LSP_XC: return tnqi::SPACE_REQUESTS;
        case TLV_TNQI_SUBS_TUNNEL_UPDATE:
        case TLV_TNQI_SUBS_LSP_UPDATE: return tnqi::SPACE_UPDATES;
        default: TNQ_ERROR(ctx, "TNQ unknow [usTlvType = 0x%x]", tlvType); return std::nullopt;
    }
}

// Finds the number space of a message from its oper and, for batch and null messages, from the
// entry too. The entry may be null, and both of those cases allow for it. An unknown message type
// yields nullopt, not a default space.
std::optional<uint16_t> SpaceOf(uint32_t oper, const TnqiEntry* entry, TNQ_LOCAL_S& ctx) {
    const uint16_t type = OperMsgType(oper);
    if (IsAcknowledged(type)) return tnqi::SPACE_CONTROL;
    switch (type) {
        case MSG_TNQI_RELEASE_LSP_XC:
        case MSG_TNQI_FRR_LSP_XC:
        case MSG_TNQI_DELETE:
        case MSG_TNQI_OVER_LSP_XC: return tnqi::SPACE_REQUESTS;
        case MSG_TNQI_PREEMPT_LSP_XC:
        case MSG_TNQI_SLSP_REPORT: return tnqi::SPACE_UPDATES;
        case MSG_TNQI_UPDATE: return TNQ_MmgrGetTnqiUpdMsgSeqType(OperTlvType(oper), ctx);
        case MSG_TNQI_BATCH_UPDATE:
            // A client's data is checked without a probe.
            return entry && entry->uiMsgGroup == TnqiGroup::SmoothData ? tnqi::SPACE_TEM_BATCH
                                                                       : tnqi::SPACE_CLIENT_BATCH;
        // Null messages run both ways under one type. An entry with the number of
        // TNQI_CLIENT_NULL_PROBE stands for a client's and is counted among the requests; any
        // other, or none at all, is counted among the updates. An entry for a null message to be
        // sent must therefore not carry the probe's number.
        case MSG_TNQI_NULL:
            return entry && entry->uiTransNum == TNQI_CLIENT_NULL_PROBE.uiTransNum ? tnqi::SPACE_REQUESTS
                                                                                   : tnqi::SPACE_UPDATES;
        default: TNQI_PACK_ERROR(ctx, "TNQ unknow [usMsgType = 0x%x]", type); return std::nullopt;
    }
}

// When there is no space the log shows 0 in its place; the caller has to look at the optional
// itself to tell failure from success.
std::optional<uint16_t> TNQ_MmgrTnqiGetSeqType(uint32_t oper, const TnqiEntry* entry, TNQ_LOCAL_S& ctx) {
    const auto space = SpaceOf(oper, entry, ctx);
    TNQ_INFO(ctx, "TNQ get tnqi seq type %s, [uiRet = %d], [uiSeqType = 0x%x].", space ? "success" : "failed",
             Raw(YesIf(space.has_value())), space.value_or(0));
    return space;
}

// ---- Resends and keepalives ----

// The packer of an entry that takes several messages sets its flag anew for as long as it has more.
Resend ResendOf(uint32_t oper, TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    // Reading the flag also clears it. If an answer takes three messages, the packer sets the flag
    // after the first and second, so the result is PackAgain twice and then Never. Asking twice
    // after one packing would end the answer early.
    if (oper == MakeAnswerOper(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO_RSP)) {
        if (!std::exchange(entry.As<TNQI_SUBS_UPDATE_ENTRY_S>().moreFragments, false)) return Resend::Never;
        TNQ_INFO(ctx, "TNQ p2mp ds msg is sequence no delete type msg");
        return Resend::PackAgain;
    }
    // The same read-and-clear as above, applied to smoothing data. The state of ctx.peers.tem at
    // this moment, not one stored in the entry, decides whether the next part is packed as part of
    // a verification.
    if (entry.uiMsgGroup == TnqiGroup::SmoothData) {
        if (!std::exchange(entry.As<TNQI_SMOOTH_DATA_ENTRY_S>().ongoing, false)) return Resend::Never;
        return ctx.peers.tem.ucProcState == SmoothReason::Verification ? Resend::PackAgainVerifying : Resend::PackAgain;
    }
    // An answer can have the same message type as the request it acknowledges. Without the test
    // for an answer oper, an acknowledgement would itself be repeated while waiting for an
    // acknowledgement.
    return IsAcknowledged(OperMsgType(oper)) && !IsAnswerOper(oper) ? Resend::UntilAnswered : Resend::Never;
}

// The entry is not const because ResendOf may clear its flag. The log says "do not" for the
// PackAgain results as well; the value of Ret tells them apart.
Resend TNQ_MmgrTnqiIsNeedResend(Channel, uint32_t oper, TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    const Resend resend = ResendOf(oper, entry, ctx);
    TNQ_INFO(ctx, "This tnqi msg %s need to be resend,[MsgType = %d], [Ret = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", OperMsgType(oper), Raw(resend));
    return resend;
}

// This only reports. It neither removes the entry nor stops the resending, and it stays silent for
// every oper but the misorder notification. The count must be above the limit, not just equal to
// it.
void TNQ_TnqiMsgExceedResendCountProc(Channel channel, uint32_t oper, const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    if (resends > TNQ_TEN_MINUTES_OF_RESENDS && oper == TNQI_OPER_MISORDER) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

// The space is left unnamed because a null message sent from here always counts in SPACE_UPDATES,
// the one space in TNQ_CreateTnqiMmgrInst that is marked as sent and not barred from keepalives. A
// failure to allocate or send is only logged, since the callback has no result to return.
void TNQ_MmgrTnqiSendKeepalive(Channel channel, uint16_t, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kOper = MakeOper(MSG_TNQI_NULL);
    auto* entry = TNQ_AllocSendEntry<TnqiEntry>(channel, ctx);
    if (!entry) return TNQI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed(uiOper:0x%x)", kOper);
    entry->uiMsgGroup = TnqiGroup::Control;
    if (QWIXT_RESULT result = QWIXT_Send(channel, kOper, entry, QWIXT_URGENT); result != QWIXT_OK) {
        TNQI_ERROR(ctx, ErrorType::Send, "Qwixt send failed(uiOper:0x%x; uiRet:%d)", kOper, result);
    }
}

// ---- For a debugger ----

void TNQ_PrintTnqiLspAckUser(const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The [uiMsgGroup = 0x%x], [uiTransNum = 0x%x]", Raw(entry.uiMsgGroup), entry.uiTransNum);
}

void TNQ_MmgrPrintAddUser(const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The [uiMsgGroup = 0x%x], [uiTransNum = 0x%x]", Raw(entry.uiMsgGroup), entry.uiTransNum);
}

// Entries are printed for reserve, connect and add. Acknowledged types and the second list are
// known but passed over in silence, while a type in none of these is logged as an error.
void TNQ_MmgrTnqiPrintUserData(uint32_t oper, const TnqiEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint16_t type = OperMsgType(oper);
    if (IsAcknowledged(type)) return;
    switch (type) {
        case MSG_TNQI_RESERVE_LSP_XC:
        case MSG_TNQI_CONNECT_LSP_XC: return TNQ_PrintTnqiLspAckUser(entry, ctx);
        case MSG_TNQI_ADD: return TNQ_MmgrPrintAddUser(entry, ctx);
        case MSG_TNQI_REGISTER:
        case MSG_TNQI_PREEMPT_LSP_XC:
        case MSG_TNQI_UPDATE:
        case MSG_TNQI_SUBSRIBE:
        case MSG_TNQI_UNSUBSCRIBE:
        case MSG_TNQI_QUERY:
        case MSG_TNQI_NULL: return;
        default: return TNQ_ERROR(ctx, "TNQ unknow [usTlvType = 0x%x]", OperTlvType(oper));
    }
}

void TNQ_MmgrTnqiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("TNQI", value, ctx); }

// The table is a template argument of TNQ_CreateChannel, so it has to be a compile-time constant.
// Designated initialisers must keep the order in which ChannelCallbacks declares its members.
constexpr ChannelCallbacks<TnqiEntry> kCallbacks{
    .compare = TNQ_MmgrTnqiCompare,
    .merge = TNQ_MmgrTnqiMsgMerge,
    .getSn = TNQ_MmgrTnqiGetSn,
    .packMsg = TNQ_MmgrTnqiPackMsg,
    .packTlv = TNQ_MmgrTnqiPackTlv,
    .needPackTlv = TNQ_MmgrTnqiIsNeedPackTlv,
    .needResend = TNQ_MmgrTnqiIsNeedResend,
    .seqType = TNQ_MmgrTnqiGetSeqType,
    .keepalive = TNQ_MmgrTnqiSendKeepalive,
    .snError = TNQ_MmgrTnqiSendSnErr,
    .isResponse = TNQ_MmgrTnqiIsRsp,
    .printEntry = TNQ_MmgrTnqiPrintUserData,
    .exceedResend = TNQ_TnqiMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrTnqiPrintTestInfo,
};

}  // namespace

// Calling this for a client that already has a channel succeeds and leaves that channel as it is:
// the timer types passed in are then ignored.
Result TNQ_CreateTnqiMmgrInst(TNQ_COMP_INFO_S& client, TimerType resend, TimerType nullMsg1, TimerType nullMsg2,
                              TNQ_LOCAL_S& ctx) {
    if (client.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The tnqi pMmgr instance exist");
        return TNQ_OK;
    }
    // The spaces listed here are those SpaceOf can return, so a new one has to be added in both
    // places. Only SPACE_REQUESTS and SPACE_UPDATES allow keepalives, and they are also the only
    // two that SpaceOf gives to null messages.
    ChannelSettings settings{.peerId = client.pid,
                             .interface = Interface::Tnqi,
                             .spaces = {{{tnqi::SPACE_REQUESTS, QWIXT_SPACE_RECEIVED},
                                         {tnqi::SPACE_UPDATES, QWIXT_SPACE_SENT},
                                         {tnqi::SPACE_CLIENT_BATCH, QWIXT_SPACE_RECEIVED | QWIXT_SPACE_NO_KEEPALIVE},
                                         {tnqi::SPACE_CONTROL, QWIXT_SPACE_NO_KEEPALIVE},
                                         {tnqi::SPACE_TEM_BATCH, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE}}}};
    settings.resend.type = Raw(resend);
    settings.keepalive.type = Raw(nullMsg1);
    settings.peerSilence.type = Raw(nullMsg2);

    // The handle is stored in the client even when creation fails. It then still tests as empty,
    // so a later call does not stop at the check above but tries again.
    client.channel = TNQ_CreateChannel<kCallbacks>(settings, ctx);
    if (!client.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create tnqi mmgr instance failed");
        return TNQ_ERR;
    }
    if (TNQ_IsTemOrRsvp(client)) QWIXT_SetPeerBuffFlag(client.channel, QWIXT_BUFF_CLIENT);
    QWIXT_SetPeerStatus(client.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

// The notification names a message type, not the space: MSG_TNQI_NULL for the requests and
// MSG_TNQI_BATCH_UPDATE for any other space. TNQ_VerifyTnqiNotifyMisorderMsg takes such a type
// back when the client acknowledges.
void TNQ_MmgrTnqiSendSnErr(Channel channel, uint16_t space, uint32_t number, TNQ_LOCAL_S& ctx) {
    TNQ_SendTnqiNotifyMisorderMsg(channel, space == tnqi::SPACE_REQUESTS ? MSG_TNQI_NULL : MSG_TNQI_BATCH_UPDATE, ctx);

    uint32_t expected = 0;
    // The result of the lookup is not checked; starting from 0 gives the event a defined value if
    // nothing is filled in.
    QWIXT_GetCurrSN(channel, space, expected);
    const uint32_t pid = QWIXT_GetPeerIdFromInstance(channel);
    DRU_EventLog(ctx.self.TnqCid, kMisorderEvent, "%u%u%u", expected, number, pid);
    TNQ_INFO(ctx, "Seqence number misorder with peer(Id: 0x%x).", pid);
}

// The probe helps to choose the space, both for the copy check and for the verification. A
// client's null message needs the number of TNQI_CLIENT_NULL_PROBE, or it would be held against
// the updates. If 41 was the last number taken, another 41 ends at the copy check and never
// reaches QWIXT_VerifySeqMsg. Both a copy and a misorder return TNQ_ERR, so a caller cannot tell
// them apart by the result.
Result TNQ_VerifyTnqiSeqMsg(const TNQI_MSG_HEADER_S& header, const TnqiEntry* probe, uint32_t oper,
                            TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    // A client never sends a request or its smoothing data again under the same number, so a copy lacks
    // nothing. Taken for a gap, it would have the client smooth again, and a link that now and then doubles a
    // message would never let a long smoothing through.
    if (TNQ_IsCopyOfTheLastTaken(client.channel, SpaceOf(oper, probe, ctx), header.uiTransNum)) {
        TNQ_INFO(ctx, "This seq msg is a copy of the last one, [seq_num = 0x%x], [uiOper = 0x%x]",
                 Raw(header.uiTransNum), oper);
        return TNQ_ERR;
    }
    if (QWIXT_VerifySeqMsg(client.channel, oper, probe, header.uiTransNum) == QWIXT_OK) return TNQ_OK;
    TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Tnqi, header.ucMsgType,
                   "This seq msg check is misorder[seq_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]",
                   Raw(header.uiTransNum), TNQ_ERR, oper);
    return TNQ_ERR;
}

// Matches a client's acknowledgement with the misorder notification it answers. The probe is given
// the same group and the message type that was echoed, so that TNQ_MmgrTnqiCompare can compare it
// with queued entries, and the transaction number is checked along with it.
Result TNQ_VerifyTnqiNotifyMisorderMsg(TNQ_COMP_INFO_S& client, uint32_t transNum, uint16_t misordered,
                                       TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<TNQI_CODE_ENTRY_S>(client.channel, ctx);
    // Without a probe nothing can be matched, so the acknowledgement is refused even if it was
    // right.
    if (!probe) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocEntry, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT, "Alloc send entry failed");
        return TNQ_ERR;
    }
    *probe = {TnqiGroup::Misorder, misordered};

    // One text serves both outcomes, so the two calls below must pass the same arguments in the
    // same order: the word, the transaction number, the result, the oper and the message type.
    static constexpr char kText[] =
        "This ack msg check is %s,[trans_num = 0x%x], [uiRet = %d][uiOper = 0x%x], [usMessageType = 0x%x]";
    if (QWIXT_VerifyTransMsg(client.channel, TNQI_OPER_MISORDER, transNum, probe) != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Send, Interface::Tnqi, MSG_TNQI_NOTIFY_EVENT, kText, "error", transNum, TNQ_ERR,
                       TNQI_OPER_MISORDER, misordered);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, kText, "ok", transNum, TNQ_OK, TNQI_OPER_MISORDER, misordered);
    return TNQ_OK;
}
