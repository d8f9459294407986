// The three kinds of request: what is answered, what is left out, and what a broken one does.
#include "config/action.h"
#include "config/msg_names.h"
#include "config/query.h"
#include "frame/jobs.h"
#include "tests/config/fixture.h"
#include "tnq/memory.h"
#include "zok/ds.h"
#include "zok/pm.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using sim::Atom;
using Outcome = sim::ConfigAnswer::Outcome;

constexpr auto kUpdate = ENUM_MSG_APPCFGI_CFG_UPDATE_REQ;
constexpr auto kAction = ENUM_MSG_APPCFGI_ACTION_REQ;
constexpr auto kQuery = ENUM_MSG_APPCFGI_QUERY_REQ;
// Logs print this number without its leading zero, as Id:0x1020304, and the tests search for that
// form.
constexpr uint32_t kUnknownClass = 0x01020304;

// Turns srtpFastSwitch from 0 to 1, so that this one field tells whether an action has run.
const Atom kFastSwitch = Atom::Of(cfgi::SrtpFastSwitchAction{1});
// Adds exactly one record to its answer, so that a count of records tells whether a query atom was
// reached.
const Atom kSwitchDisplay = Atom::Query(CLASSID_DIMDYN_DBGTNQSWITCH);

// A request goes in by one of two ways: Enter calls the entry for its type directly and hands back
// the result, while firstBoard.Deliver takes the encoded message through the board's dispatcher.
// In both cases the answers gather in config.answers and the effects are read from ctx. The board
// is already master when a test begins, so a test of the standby has to change the work mode
// itself.
class ConfigRequests : public ConfigTest {
protected:
    ConfigRequests() { StartMaster(); }

    // One good request of each kind.
    const std::vector<sim::ConfigRequest> requests = {
        {kUpdate, {config.PidAtom(cfgi::kTem, sim::kTemPid)}},
        {kAction, {kFastSwitch}},
        {kQuery, {kSwitchDisplay}, Hex("00000001")},
    };

    // Past the dispatcher, for the entry's own result.
    Result Enter(const sim::ConfigRequest& request) {
        const sim::Envelope message = config.Encode(request);
        // The three entries share one signature, so a single conditional can pick among them.
        // Whatever is neither an update nor an action goes to the query entry.
        const auto entry = request.type == kUpdate   ? TNQ_ProcCfgUpdateReq
                           : request.type == kAction ? TNQ_ProcActionReq
                                                     : TNQ_MyProcQueryReq;
        // The result is taken before settling, so it is what the entry itself returned; settling
        // then lets the answer arrive before the test looks for it.
        const Result result = entry(config.id, Received(message), ctx);
        Settle();
        return result;
    }

    static YAX_MSG_S Received(const sim::Envelope& message) {
        return {message.queue, Raw(message.interface), message.from, message.data};
    }

    // Looks at the two fields that the good update and the good action of `requests` change, and
    // relies on both being 0 at the start. The query has no such field, so its tests count records
    // or lists instead.
    void ExpectNothingApplied() {
        EXPECT_EQ(ctx.peers.tem.pid, 0u);
        EXPECT_EQ(ctx.config.srtpFastSwitch, 0);
    }

    // Makes a change node as an update would: encodes a request with one default record, takes its
    // first atom and has it decoded. Returns null when the node cannot be made, and checks that
    // the result agrees: TNQ_OK with a node, TNQ_ERR_CFG without one.
    TNQ_CFG_INFO_NODE_S* Prepare() {
        const sim::Envelope message = config.Encode({kUpdate, {Atom::Of(cfgi::MplsDefaultRecord{})}});
        QOB_ATOM_S block;
        QOB_GetNextAtom(Received(message), block);
        Bytes record;
        TNQ_CFG_INFO_NODE_S* node = nullptr;
        const Result result = TNQ_PrepareRecAndDecDataBlock(block, record, 64, node, ctx);
        EXPECT_EQ(result, node ? TNQ_OK : TNQ_ERR_CFG);
        return node;
    }

    // Of no type, so that no view's handler is involved.
    void Queue(QOB_OP_E opCode) {
        // The operation is written over the one decoded from the atom, so that one record serves
        // for all four operations. From here on the node belongs to the list of waiting changes.
        TNQ_CFG_INFO_NODE_S* node = Prepare();
        node->usOpCode = opCode;
        ctx.config.configurationInfoList.PushBack(*node);
    }
};

TEST_F(ConfigRequests, AWrongTransactionTypeIsDroppedUnanswered) {
    std::vector<Result> results;
    // Taken by value, since the transaction type is changed and `requests` has to stay good.
    for (sim::ConfigRequest request : requests) {
        request.transType = 1;
        results.push_back(Enter(request));
    }
    // In the order of `requests`: the action entry reports TNQ_ERR_FAILED where the update and the
    // query report TNQ_ERR. All three log the same text with the type received, hence the count of
    // 3 below.
    EXPECT_THAT(results, ElementsAre(TNQ_ERR, TNQ_ERR_FAILED, TNQ_ERR));
    EXPECT_THAT(config.answers, IsEmpty());
    EXPECT_EQ(Kept("<INTF:256, MSG:->ERROR: Recv Trans Type err[1]"), 3u);
    ExpectNothingApplied();
}

TEST_F(ConfigRequests, WithoutAResponseNothingIsDoneAndTheRequestFails) {
    // No message can be had for the response. That nothing is applied afterwards shows that the
    // response is obtained before the atoms are worked on; in the other order a change could take
    // effect with no way to report it.
    firstBoard.Platform().messagesExhausted = true;
    for (const auto& request : requests) EXPECT_NE(Enter(request), TNQ_OK) << +request.type;
    ExpectNothingApplied();
}

TEST_F(ConfigRequests, AResponseThatCannotBeSentFailsAllButAnUpdate) {
    // Here the response can be built but not sent, so the atoms have already been worked on. The
    // update therefore still returns TNQ_OK and its TEM pid stays set, although the configuration
    // gets no answer.
    bus.Congest(config);
    EXPECT_EQ(Enter(requests[0]), TNQ_OK);
    EXPECT_NE(Enter(requests[1]), TNQ_OK);
    EXPECT_EQ(Enter(requests[2]), TNQ_ERR);
    EXPECT_EQ(ctx.peers.tem.pid, sim::kTemPid);
}

TEST_F(ConfigRequests, OnlyAnUpdateWithoutAtomsGoesUnanswered) {
    EXPECT_EQ(Enter({kUpdate}), TNQ_ERR);
    EXPECT_THAT(config.answers, IsEmpty());
    EXPECT_TRUE(config.Ask({kAction}));
    EXPECT_TRUE(config.Ask({kQuery}));
}

// The header still states the full lengths, so the message contradicts itself wherever it is cut.
// An answer may come back, but it must hold neither an outcome nor a list.
TEST_F(ConfigRequests, CutAtAnyLengthARequestDoesNothing) {
    for (const auto& request : requests) {
        sim::Envelope message = config.Encode(request);
        for (const auto& cut : Truncations(message.data))
            firstBoard.Deliver({config.id, firstBoard.id, Interface::Config, cut});
    }
    Settle();
    ExpectNothingApplied();
    for (const sim::ConfigAnswer& answer : config.answers) EXPECT_EQ(answer.outcomes.size() + answer.lists, 0u);
}

// Here the lengths are consistent, so the atom itself is reached and ends early.
TEST_F(ConfigRequests, AnAtomCutAtAnyLengthDoesNothing) {
    constexpr size_t kAtomStart = sizeof(qob::Header) + sizeof(TlvHeader);
    for (const auto& request : {requests[0], requests[1]}) {
        for (auto cut : Truncations(config.Encode(request).data)) {
            // A shorter cut has no complete TLV header whose length could be corrected.
            if (cut.size() < kAtomStart) continue;
            // The length is set to what is left after the two headers: a cut of kAtomStart + 5
            // bytes gets a length of 5. The walk then accepts the TLV, and it is the reading of
            // the atom that fails.
            Store(cut, sizeof(qob::Header), TlvHeader{Raw(qob::kAtom), static_cast<uint16_t>(cut.size() - kAtomStart)});
            firstBoard.Deliver({config.id, firstBoard.id, Interface::Config, cut});
        }
    }
    Settle();
    ExpectNothingApplied();
    for (const sim::ConfigAnswer& answer : config.answers) EXPECT_THAT(answer.outcomes, IsEmpty());
    // Both messages have to appear, which proves that some cuts ended in the operation and others
    // in the record.
    EXPECT_GT(Kept("QOB_GetAtomOpCode failed, ret="), 0u);
    EXPECT_GT(Kept("QOB_GetRecData failed, ret="), 0u);
}

TEST_F(ConfigRequests, AnUpdateAnswersTheAtomsThatDecodeWhateverTheirClass) {
    const auto answer = config.Update({
        config.PidAtom(cfgi::kTem, sim::kTemPid),
        {CLASSID_DAMVIEW_VTELINK, QOB_OP_ADD, Hex("00*14")},
        {kUnknownClass},
        {kUnknownClass, QOB_OP_ADD, std::nullopt},
    });
    // The first number is the atom's place in the request, counted from 1. The second and fourth
    // atoms do not decode and leave gaps, so an outcome has to be matched by its number and not by
    // its position in the answer. An unknown class that decodes is answered with 0.
    EXPECT_THAT(answer.value().outcomes, ElementsAre(Outcome{1, 0}, Outcome{3, 0}));
}

TEST_F(ConfigRequests, MoreAtomsThanASixteenBitCounterHoldsAreAllReached) {
    // 65,537 is 2^16 + 1: a 16-bit counter would wrap to 1 and stop after the first atom. The atom
    // that has an effect is put last, so its effect proves that the whole request was walked.
    std::vector<Atom> atoms(65'537, Atom{kUnknownClass});
    atoms.back() = config.PidAtom(cfgi::kTem, sim::kTemPid);
    EXPECT_EQ(config.Update(atoms).value().outcomes.size(), atoms.size());
    EXPECT_EQ(ctx.peers.tem.pid, sim::kTemPid);

    // Unlike an update, an action or a query does not answer for unknown classes, so the 65,536
    // atoms in front add nothing and the last one accounts for the single outcome or record.
    atoms.back() = kFastSwitch;
    EXPECT_EQ(config.Ask({kAction, atoms}).value().outcomes.size(), 1u);
    atoms.back() = kSwitchDisplay;
    EXPECT_EQ(config.Ask({kQuery, atoms}).value().records.size(), 1u);
}

TEST_F(ConfigRequests, WaitingChangesAreAppliedWithTheNextUpdateThatIsAnswered) {
    // The second word starts just below its limit, so that applying the changes makes it wrap and
    // carry into the first: {0, 0xFFFFFFFE} ends as {1, 1}.
    ctx.config.localSequence = {0, 0xFFFFFFFE};
    for (QOB_OP_E opCode : {QOB_OP_ADD, QOB_OP_DELETE, QOB_OP_SET, QOB_OP_UPDATE}) Queue(opCode);
    // An update without atoms is not answered, so the four changes stay in the list. The next one
    // holds an atom that changes nothing itself, yet it is answered, and that is enough to apply
    // them.
    config.Update({});
    EXPECT_EQ(ctx.config.configurationInfoList.Size(), 4u);

    config.Update({{kUnknownClass}});
    EXPECT_TRUE(ctx.config.configurationInfoList.Empty());
    EXPECT_EQ(ctx.config.localSequence, (ConfigurationSequence{1, 1}));

    Queue(QOB_OP_ADD);  // for the tear-down to find
}

TEST_F(ConfigRequests, ANodeThatCannotBeMadeLeavesNothingBehind) {
    // Making a node takes at least two allocations of the configuration's memory class; refusing
    // either has to end in null and TNQ_ERR_CFG, which Prepare checks.
    for (uint64_t n : {1, 2}) {
        FailAllocation(n);
        EXPECT_EQ(Prepare(), nullptr);
    }
}

TEST_F(ConfigRequests, AnArpPeerTakesTheInterfaceGroupOfItsRecord) {
    auto& arp = *TNQ_New<TNQ_ARP_COMP_NODE_S>(MemClass::Peer, ctx);
    arp.pid = 0x91;
    ctx.peers.arp.Insert(arp);
    // Both records name pid 0x91 but differ in component type. The one for the other type comes
    // last, so a match on the pid alone would leave 8 instead of 7.
    config.Update({Atom::Of(cfgi::PidByIfGroupRecord{.compType = Raw(cfgi::kArp), .pid = 0x91, .ifGroupId = 7}),
                   Atom::Of(cfgi::PidByIfGroupRecord{.compType = Raw(cfgi::kFei), .pid = 0x91, .ifGroupId = 8})});
    EXPECT_EQ(arp.uiIfGroupId, 7u);
}

TEST_F(ConfigRequests, OnlyAMasterAgesWhatAClientLeftAndNotOnceItIsBack) {
    // A job starts only if it has an object to begin with.
    TNQ_TUNNEL_CB_S tunnel{};
    TNQ_LSP_CB_S lsp{};
    ctx.tunnels.byKey.Insert(tunnel);
    ctx.lsps.byKey.Insert(lsp);

    for (auto [type, job] : {std::pair{cfgi::kTem, TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL},
                             {cfgi::kRsvp, TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL}}) {
        // Looks for the job straight after delivery, without settling, because a job that has run
        // to its end would no longer be found.
        const auto agesAfter = [&](QOB_OP_E opCode) {
            firstBoard.Deliver(config.Encode({kUpdate, {config.PidAtom(type, 0x91, opCode)}}));
            return TNQ_FindJobCb(TNQ_PeerJobKey(job, 0x91), ctx) != nullptr;
        };
        ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
        // The steps build on each other: an add finds nothing to age, the delete starts the job,
        // and the set that announces the same pid again ends it. On the standby the same delete
        // starts none.
        EXPECT_FALSE(agesAfter(QOB_OP_ADD));
        EXPECT_TRUE(agesAfter(QOB_OP_DELETE));
        EXPECT_FALSE(agesAfter(QOB_OP_SET));
        ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
        EXPECT_FALSE(agesAfter(QOB_OP_DELETE));
    }
    // Both objects are locals, so they have to leave the indexes before they go out of scope.
    ctx.tunnels.byKey.Erase(tunnel);
    ctx.lsps.byKey.Erase(lsp);
}

TEST_F(ConfigRequests, ANewTemTakesTheOldOnesTurnInVerification) {
    ctx.peers.tem.ucSubVerifyFlag = TNQ_SUB_VERIFY_ON;
    // The second pid replaces the first, and announcing it again must not queue it twice: one turn
    // remains, held by 0x92.
    for (sim::Id pid : {0x91, 0x92, 0x92}) config.Announce(cfgi::kTem, pid);
    ASSERT_EQ(ctx.peers.verifyTurns.Size(), 1u);
    EXPECT_EQ(ctx.peers.verifyTurns.First()->pid, 0x92u);
}

TEST_F(ConfigRequests, EachActionIsAnsweredWithItsOwnResult) {
    SwitchDebugOn();
    // Without its library the performance action fails, which puts one failing result among
    // successful ones. The library is put back before the answer is checked.
    PM_LIB library = std::exchange(ctx.peers.performanceLib, nullptr);
    const auto answer =
        config.Ask({kAction, {{PM_FIRST_CLASS}, kFastSwitch, {kUnknownClass}, {CLASSID_ACTION_RESET_LAST_ERR}}});
    ctx.peers.performanceLib = library;

    // The unknown class in third place is logged but not answered, so the numbers go from 2 to 4.
    // The failure of the first action does not stop those after it.
    EXPECT_THAT(answer.value().outcomes, ElementsAre(Outcome{1, ZOK_ERR}, Outcome{2, 0}, Outcome{4, 0}));
    EXPECT_EQ(ctx.config.srtpFastSwitch, 1);
    EXPECT_EQ(Printed("Unkown Class-Id, Id:0x1020304"), 1u);
}

TEST_F(ConfigRequests, TheBlackoutEndsTenMinutesAfterItsLastAnnouncement) {
    EXPECT_EQ(config.Act(cfgi::BlackoutAction{0}), 0);
    EXPECT_FALSE(ctx.config.fesPatchLoading);

    EXPECT_EQ(config.Act(cfgi::BlackoutAction{1}), 0);
    // The second announcement at 100 s starts the ten minutes again. At 699 s the blackout still
    // holds, though the first announcement alone would have ended it at 600 s; it ends at 700 s,
    // and the timer's handle goes back to 0.
    Advance(100s);
    EXPECT_EQ(config.Act(cfgi::BlackoutAction{1}), 0);
    Advance(599s);
    EXPECT_TRUE(ctx.config.fesPatchLoading);
    Advance(1s);
    EXPECT_FALSE(ctx.config.fesPatchLoading);
    EXPECT_EQ(ctx.config.patchLoadTimer, 0u);
}

TEST_F(ConfigRequests, AQueryIsAnsweredWithWhatItsGoodAtomsAdded) {
    const auto answer = config.Ask({kQuery,
                                    {
                                        Atom::Query(kUnknownClass),
                                        {CLASSID_DIMDYN_DBGTNQSWITCH, QOB_OP_E{7}},
                                        {CLASSID_DIMDYN_LDPMIBFTN, QOB_OP_FIRST},
                                        Atom::Query(PM_FIRST_CLASS),
                                        Atom::Query(DS_CLASS_REPORT),
                                        kSwitchDisplay,
                                    }});
    // Three atoms are left out: two whose class is logged as unknown and one with operation 7. The
    // other three add a list each, and just the switch display has a record to put in its list.
    EXPECT_EQ(answer.value().lists, 3u);
    EXPECT_EQ(answer->records.size(), 1u);
    EXPECT_EQ(Kept("Unkown Class-Id, Id:0x1020304"), 1u);
    EXPECT_EQ(Kept("Unkown Class-Id, Id:0x90223a0"), 1u);
}

TEST_F(ConfigRequests, AnUnreadableOperationEndsAQuerysWalk) {
    // Written by hand, because the middle one of the three atoms has a length of 4, room for the
    // class id and nothing more. With no operation to read, the walk stops there: the first atom's
    // record is answered and the third atom adds none.
    firstBoard.Deliver({config.id, firstBoard.id, Interface::Config,
                        Hex("0000 00 03 00*8 00000003 00000000  0001 000c 09042343 0008 0001 00000001"
                            "0001 0004 09042343  0001 000c 09042343 0008 0003 00000001")});
    Settle();
    EXPECT_EQ(config.answers.at(0).records.size(), 1u);
}

TEST_F(ConfigRequests, AShortCursorAndAnEmptyPageAreRefused) {
    // Starts from 99, so that the 0 for an absent cursor is seen to be written and not left over.
    // Four bytes are read as a big-endian number, 00000011 giving 17, and three bytes are refused.
    const auto cursorOf = [&](const char* hex) -> std::optional<uint32_t> {
        uint32_t value = 99;
        const sim::Envelope message = config.Encode({kQuery, {kSwitchDisplay}, Hex(hex)});
        return TNQ_GetOptionValueUint32(Received(message), value, ctx) == TNQ_OK ? std::optional(value) : std::nullopt;
    };
    EXPECT_EQ(cursorOf(""), 0u);
    EXPECT_EQ(cursorOf("00000011"), 17u);
    EXPECT_EQ(cursorOf("000011"), std::nullopt);

    // The last argument asks for a page of 0 records. The check fails and leaves queryNum as it
    // was, so a caller may use that value only after TNQ_OK.
    const sim::Envelope message = config.Encode({kQuery, {Atom::Query(kUnknownClass, {}, 0)}});
    QOB_ATOM_S atom;
    QOB_GetNextAtom(Received(message), atom);
    uint8_t conditions = 0;
    uint32_t queryNum = 99;
    EXPECT_EQ(TNQ_CheckSmpAdpQueryAndCondNum(atom, conditions, queryNum, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(queryNum, 99u);
}

TEST(MessageNames, AreADashWhereThereIsNone) {
    EXPECT_STREQ(TNQ_OrgMsgTypeToRecord(Interface::Tnqi, 3), "MSG_TNQI_RESERVE_LSP_XC");
    EXPECT_STREQ(TNQ_OrgMsgTypeToRecord(Interface::Zobani, 0), "ENUM_MSG_ZOBANI_APPLY_RESOURCE");
    EXPECT_STREQ(TNQ_OrgMsgTypeToRecord(Interface::Fesi, 44), "MSG_FESI_QUICK_DEL_END");
    // The first numbers differ by interface: 0 has a name for Zobani but none for Tnqi. The other
    // pairs try numbers beyond the named ones, such as 45 after Fesi's 44, the value for no type,
    // and an interface without a name for its number.
    for (auto [interface, type] : {std::pair{Interface::Tnqi, 0u},
                                   {Interface::Tnqi, 21u},
                                   {Interface::Fesi, 45u},
                                   {Interface::Gfdi, 6u},
                                   {Interface::Tebwi, TNQ_NO_MSG_TYPE},
                                   {Interface::Ifm, 1u}}) {
        EXPECT_STREQ(TNQ_OrgMsgTypeToRecord(interface, type), "-");
    }
}

}  // namespace
