// What the FESI channel makes of the entries that are queued on it.
#include "fes/merge.h"
#include "fes/pack.h"
#include "tests/fes/agent_test.h"
#include "tnq/memory.h"

namespace {

using FesiChannel = AgentTest;

// Checks how entries queued on the FESI channel replace each other, share messages, get packed and
// are freed. Queue leaves an entry unpacked until the router runs, so queuedEntries right after it
// tells what merging has left. Tests that need a sent message then move the clock or settle, and
// look at what the agent probe received. Others call the merge and pack functions directly,
// without the queue. In the NHLFE operations the upper half, 0x0066, is common, and the lower half
// tells create, update and delete apart.
constexpr uint32_t kNhlfeCreate = 0x00660100;
constexpr uint32_t kNhlfeUpdate = 0x00660300;
constexpr uint32_t kNhlfeDelete = 0x00660500;

// Two calls with the same arguments describe the same segment, so a pair of cases differs only in
// what is passed here.
FesiNhlfeEntry Nhlfe(uint8_t relFlag = 0, uint32_t id = 0x31) {
    FesiNhlfeEntry entry{};
    entry.usTableId = FESI_TABLE_P2P;
    entry.uiNhlfeID = id;
    entry.frrNhlfeId = 0x32;
    entry.LspType = TNQ_LSP_TYPE_P2P;
    entry.RelFlag = relFlag;
    return entry;
}

// The same indexes, freed by a P2MP LSP and taken again by a P2P one while its delete still waits.
FesiNhlfeEntry P2mpNhlfe(uint8_t relFlag) {
    // Both indexes stay 0x31 and 0x32. Merging by index alone would let a P2P entry push out a
    // P2MP delete that the agent still needs.
    FesiNhlfeEntry entry = Nhlfe(relFlag);
    entry.usTableId = FESI_TABLE_P2MP;
    entry.LspType = TNQ_LSP_TYPE_P2MP;
    return entry;
}

FesiControlEntry Control(uint16_t tableId) {
    FesiControlEntry entry{};
    entry.usTableId = tableId;
    return entry;
}

TEST_F(FesiChannel, AnEntryReplacesOnlyWhatItMakesNeedless) {
    // The flags are bits: the release, 3, is the unbind, 1, together with the main entry, 2. A
    // later delete replaces an earlier one only if it covers it, so 1 then 3 leaves one entry,
    // while 3 then 1 and 1 then 2 leave two.
    constexpr uint8_t kUnbind = 1, kMainOnly = 2, kRelease = 3;
    const struct {
        const char* what;
        uint32_t oldOper;
        FesiNhlfeEntry older;
        uint32_t newOper;
        FesiNhlfeEntry newer;
        uint32_t left;
    } cases[] = {
        {"two updates", kNhlfeUpdate, Nhlfe(), kNhlfeUpdate, Nhlfe(), 1},
        {"updates of two segments", kNhlfeUpdate, Nhlfe(), kNhlfeUpdate, Nhlfe(0, 0x39), 2},
        {"an update, then the release", kNhlfeUpdate, Nhlfe(), kNhlfeDelete, Nhlfe(kRelease), 1},
        {"an update, then the unbind", kNhlfeUpdate, Nhlfe(), kNhlfeDelete, Nhlfe(kUnbind), 2},
        {"the release, then an unbind", kNhlfeDelete, Nhlfe(kRelease), kNhlfeDelete, Nhlfe(kUnbind), 2},
        {"the unbind, then the release", kNhlfeDelete, Nhlfe(kUnbind), kNhlfeDelete, Nhlfe(kRelease), 1},
        {"the unbind, then the main entry", kNhlfeDelete, Nhlfe(kUnbind), kNhlfeDelete, Nhlfe(kMainOnly), 2},
        {"a delete, then an update", kNhlfeDelete, Nhlfe(kRelease), kNhlfeUpdate, Nhlfe(), 2},
        {"a create, then an update", kNhlfeCreate, Nhlfe(), kNhlfeUpdate, Nhlfe(), 2},
        {"a P2MP release, then a P2P one", kNhlfeDelete, P2mpNhlfe(kRelease), kNhlfeDelete, Nhlfe(kRelease), 2},
        {"a P2MP update, then a P2P one", kNhlfeUpdate, P2mpNhlfe(0), kNhlfeUpdate, Nhlfe(), 2},
    };
    for (const auto& c : cases) {
        Queue(c.oldOper, c.older);
        Queue(c.newOper, c.newer);
        EXPECT_EQ(ChannelInfo().queuedEntries, c.left) << c.what;
        // Drops what the case queued; otherwise its entries would be counted, or merged with, in
        // the next one.
        QWIXT_ResetInstance(fes.channel);
    }
}

// An LSP of the other type may take the XC index of an attribute whose delete still waits.
TEST_F(FesiChannel, AnXcAttributeReplacesOnlyOneOfItsOwnType) {
    constexpr uint32_t kUpdate = 0x006F0300, kDelete = 0x006F0500;
    // The XC index is the same for both types, so only the table and the type can keep two
    // attributes apart.
    const auto xcAttr = [](fesi::XcType type) {
        FesiXcAttrEntry entry{};
        entry.usTableId = type == fesi::kXcP2mp ? FESI_TABLE_P2MP : FESI_TABLE_P2P;
        entry.uiLspXcIndex = 0x21;
        entry.ucLspXcType = type;
        return entry;
    };
    const struct {
        const char* what;
        uint32_t oldOper;
        fesi::XcType older;
        uint32_t newOper;
        fesi::XcType newer;
        uint32_t left;
    } cases[] = {
        {"two updates", kUpdate, fesi::kXcP2mp, kUpdate, fesi::kXcP2mp, 1},
        {"an update, then the delete", kUpdate, fesi::kXcP2p, kDelete, fesi::kXcP2p, 1},
        {"a P2MP delete, then a P2P one", kDelete, fesi::kXcP2mp, kDelete, fesi::kXcP2p, 2},
        {"a P2MP update, then a P2P delete", kUpdate, fesi::kXcP2mp, kDelete, fesi::kXcP2p, 2},
        {"a P2P update, then a P2MP one", kUpdate, fesi::kXcP2p, kUpdate, fesi::kXcP2mp, 2},
    };
    for (const auto& c : cases) {
        Queue(c.oldOper, xcAttr(c.older));
        Queue(c.newOper, xcAttr(c.newer));
        EXPECT_EQ(ChannelInfo().queuedEntries, c.left) << c.what;
        QWIXT_ResetInstance(fes.channel);
    }
}

TEST_F(FesiChannel, ControlRequestsMergeByTableAndAnswersNever) {
    // The second request for table 10 merges with the first, which leaves tables 10 and 69. The
    // end for table 10 is another operation and stays beside the begin, so three entries wait.
    for (const uint16_t table : {10, 69, 10}) Queue(fesi::kOperSmoothBegin, Control(table));
    Queue(fesi::kOperSmoothEnd, Control(10));
    EXPECT_EQ(ChannelInfo().queuedEntries, 3U);

    // Equal answers both stay, because each one belongs to a request of its own: 3 + 2 = 5.
    Queue(fesi::kAnswerBlackout, FesiAnswerEntry{});
    Queue(fesi::kAnswerBlackout, FesiAnswerEntry{});
    EXPECT_EQ(ChannelInfo().queuedEntries, 5U);

    // A UNI's delete is the one that does not take the place of its update.
    Queue(0x00710300, FesiGmplsUniEntry{});
    Queue(0x00710500, FesiGmplsUniEntry{});
    EXPECT_EQ(ChannelInfo().queuedEntries, 7U);
}

TEST_F(FesiChannel, OnlyObjectsOfOneTableShareAMessage) {
    FesiIlmEntry ilm{};
    ilm.usTableId = FESI_TABLE_P2P;
    // An update and a delete of different kinds may share a message, as the table is what counts.
    EXPECT_EQ(TNQ_MmgrFesiIsNeedPackTlv(0x00650300, ilm, kNhlfeDelete, Nhlfe(), ctx), Verdict::Yes);
    // The table number alone is not enough: FESI_TABLE_P2P is 10, the same as that of this control
    // entry, yet a keepalive is not packed with an object.
    EXPECT_EQ(TNQ_MmgrFesiIsNeedPackTlv(0x00650300, ilm, fesi::kOperKeepalive, Control(10), ctx), Verdict::No);
    ilm.usTableId = FESI_TABLE_P2MP;
    EXPECT_EQ(TNQ_MmgrFesiIsNeedPackTlv(0x00650300, ilm, kNhlfeDelete, Nhlfe(), ctx), Verdict::No);
}

TEST_F(FesiChannel, AnUnknownKindIsNeitherQueuedNorPacked) {
    FesiNhlfeEntry entry = Nhlfe();
    // Larger than an NHLFE needs, so a refusal cannot come from lack of room. The length of 0
    // checked below shows that nothing was written before the kind was refused.
    std::array<uint8_t, 400> room{};
    for (const uint32_t oper : {0x00740300U, 0x007A0300U, 0x7FFF0300U}) {
        EXPECT_NE(Queue(oper, entry), QWIXT_OK);
        TlvWriter out(room);
        EXPECT_EQ(TNQ_MmgrFesiPackMsg(fes.channel, oper, entry, 1, out, ctx), TNQ_ERR_CANNOT_PACK);
        EXPECT_EQ(TNQ_MmgrFesiPackTlv(fes.channel, oper, entry, {}, out, ctx), TNQ_ERR_CANNOT_PACK);
        EXPECT_EQ(out.Length(), 0U);
    }
}

TEST_F(FesiChannel, AnAnswerGoesOutUnderTheNumberOfItsRequest) {
    FesiAnswerEntry answer{};
    answer.request = {.usTableId = FESI_TABLE_P2P, .uiSeqNum = 0x1234};
    Queue(fesi::kAnswerBlackout, answer);
    Advance(20s);
    ASSERT_EQ(agent.received.size(), 1U);
    // The length 0x0010 counts all 16 bytes, and 0x33 is the message type, 51. The request's
    // number 0x1234 stands in the header and again at the end, after its table 000a.
    EXPECT_EQ(HexText(agent.received[0].data), HexText("0010 80 33 00001234 000a 0000 00001234"));
}

TEST_F(FesiChannel, ThePayloadOfAnAnswerGoesWithItsEntry) {
    const ZOK_MEM_HANDLE copies = TNQ_MemHandle(MemClass::FesAnswer, ctx);
    FesiAnswerEntry answer{};
    // The queued entry takes over this array. The test never frees it, and the reset must release
    // it along with the entry, or the class would still show memory in use.
    answer.payloadCopy = TNQ_NewArray<uint8_t>(64, MemClass::FesAnswer, ctx).data();
    Queue(fesi::kAnswerOverrun, answer);
    EXPECT_GT(KEW_MemUserSizeGet(copies), 0U);
    QWIXT_ResetInstance(fes.channel);
    EXPECT_EQ(KEW_MemUserSizeGet(copies), 0U);
}

TEST_F(FesiChannel, FlowControlIsAccountedInSeconds) {
    bus.Congest(agent);
    // Something has to be sent for the congestion to be noticed; this answer is held back until
    // the agent can take it.
    Queue(fesi::kAnswerBlackout, FesiAnswerEntry{});
    Advance(12s);
    EXPECT_EQ(fes.ucFlowCtrlState, FlowCtrlState::On);

    bus.Decongest(agent);
    Settle();
    EXPECT_EQ(fes.ucFlowCtrlState, FlowCtrlState::Released);
    // The 12 seconds that passed under congestion go into the total, and the begin time returns to
    // 0 once the period is closed. The held answer arrives exactly once.
    EXPECT_EQ(fes.uiFlowCtrlTotalTime, 12U);
    EXPECT_EQ(fes.uiFlowCtrlBeginTime, 0U);
    EXPECT_EQ(agent.received.size(), 1U);
}

TEST_F(FesiChannel, CreationFailsWithoutMemoryAndKeepsAChannelThatExists) {
    const Channel existing = fes.channel;
    // The fixture has already created this channel, so a second call succeeds and leaves the
    // handle as it was.
    EXPECT_EQ(TNQ_CreateFesiMmgrInst(fes, ctx), TNQ_OK);
    EXPECT_EQ(fes.channel, existing);

    TNQ_FES_INFO_S& other = *TNQ_CreateFesInfo(agent.id + 1, ctx);
    // Set only after the FES info exists, so that the failure falls on the creation of the
    // channel.
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(TNQ_CreateFesiMmgrInst(other, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(other.channel, nullptr);
}

}  // namespace
