// What the backup's senders put on the wire: merging, joining, answers, and the batch message by message.
#include "ha/backup_pack.h"
#include "store/interface.h"
#include "tests/ha/backup_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Checks the bytes that the master's and the standby's senders produce for the backup channel.
// Updates go in through the TNQ_SendRB functions and may merge or be dropped while they wait. The
// tests then read the messages back as hex or as an outline, which gives the message type, a colon
// and the types of its TLVs. Batches can also be packed one message at a time, with the batch
// member holding the position. A second fixture further down plays the standby, which checks
// sequence numbers and sends answers.
class MasterChannel : public BackupTest {
protected:
    MasterChannel() { EXPECT_EQ(TNQ_CreateTnqHaiMmgrInst(partner, ctx), TNQ_OK); }

    void SendIn(TNQ_IN_SEGMENT_CB_S& seg, uint32_t oper) { TNQ_SendRBLsp(nullptr, &seg, nullptr, nullptr, oper, ctx); }
    void SendOut(TNQ_OUT_SEGMENT_CB_S& seg, uint32_t oper) {
        TNQ_SendRBLsp(nullptr, nullptr, &seg, nullptr, oper, ctx);
    }

    // One batch message, or none.
    sim::Payload PackBatch(size_t room) {
        sim::Payload buffer(room);
        TlvWriter out(buffer);
        const Result result = TNQ_MmgrTnqHaiPackMsg(partner.channel, TNQ_BB_UPDATE, batch, 1, out, ctx);
        // A success must mean that everything fitted. Running out of room may only show as a
        // failure, which gives an empty payload.
        EXPECT_TRUE(result != TNQ_OK || !out.Overflowed());
        buffer.resize(result == TNQ_OK ? out.Length() : 0);
        return buffer;
    }

    // Adds the labels and leaf addresses of the LSPs in a message.
    void Collect(Bytes message, std::vector<uint32_t>& seen) {
        TlvReader tlvs(message, sizeof(TNQHAI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            const DecodedLsp lsp(*tlv, ctx);
            EXPECT_EQ(lsp.result, TNQ_OK);
            // In-segments, out-segments and leaves are gathered in this order, and a test that
            // compares whole lists has to build its expectation likewise.
            for (const auto& in : lsp.inSegments) seen.push_back(in.seg.uiInLabel);
            for (const auto& out : lsp.outSegments) seen.push_back(out.seg.uiOutLabel);
            for (const auto& leaf : lsp.stLeafTree) seen.push_back(leaf.key.address);
        }
    }

    // Holds the stage and the place reached, so each PackBatch goes on where the one before
    // stopped. Assign it anew to start over.
    HaiBatchEntry batch{{HaiKind::Batch}, BatchStage::Lsps};
};

// Builds the outline of a batch message: Repeated("31", 2) gives "2: 31 31".
std::string Repeated(const std::string& tlvType, int count) {
    std::string text = "2:";
    while (count-- > 0) text += " " + tlvType;
    return text;
}

TEST_F(MasterChannel, ControlMessages) {
    pools.ucSelfIndexRange = IndexHalf::Upper;
    TNQ_StartBatchBackup(ctx);
    pools.ucSelfIndexRange = IndexHalf::Lower;
    EXPECT_EQ(ctx.ha.HaState, HaState::StartSent);
    TNQ_SendHaiVerifyReqMsg(partner, ctx);  // not while a batch is under way
    ctx.ha.HaState = HaState::RealTime;
    TNQ_SendHaiVerifyReqMsg(partner, ctx);
    TNQ_HA_SendBatchTaskEndMsgTommgr({BATCHTASK_CLEANUP_IF, 7}, false, 0, ctx);
    // The numbers run 1, 2, 3 without a gap, since the verification refused during the batch used
    // none up. The first field is the length: 0x14 is 20 bytes, a header of 12 and a TLV of 8.
    EXPECT_THAT(SentAsHex(), ElementsAre(HexText("0014 00 04 00000001 00000000 000f0004 01000000"),
                                         HexText("000c 00 08 00000002 00000000"),
                                         HexText("0018 00 0a 00000003 00000000 00200008 00000001 00000007")));

    EXPECT_EQ(TNQ_VerifyBBHeaderAckMsg({.uiMsgSn = 2}, 0, HaiKind::Header, TNQ_BB_START, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyBBHeaderAckMsg({.uiMsgSn = 1}, 0, HaiKind::Header, TNQ_BB_START, ctx), TNQ_OK);
    // The sequence number is right but the task differs, 8 instead of 7, so the answer does not
    // settle the request.
    EXPECT_EQ(TNQ_VerifyBatchTaskEndAckMsg({.uiMsgSn = 3}, {BATCHTASK_CLEANUP_IF, 8}, TNQ_HAI_BATCH_TASK_END, ctx),
              TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyBatchTaskEndAckMsg({.uiMsgSn = 3}, {BATCHTASK_CLEANUP_IF, 7}, TNQ_HAI_BATCH_TASK_END, ctx),
              TNQ_OK);
    bus.Advance(6s);
    // The start and the task end have been answered. The verification request has not, and is the
    // one that is sent again.
    EXPECT_THAT(SentInOutline(), ElementsAre("8:"));
}

TEST_F(MasterChannel, ADeletionReplacesAnUpdateButNotTheOtherWayRound) {
    auto& first = AddTunnel(1);
    auto& second = AddTunnel(2);
    // Both updates of the first tunnel vanish into its deletion, which leaves one TLV 6. For the
    // second the deletion comes first and the update stays behind it, as 6 and 2, so the standby
    // removes the old tunnel before it makes the new one.
    for (uint32_t oper : {TNQ_RB_UPDATE_TUNNEL, TNQ_RB_UPDATE_TUNNEL, TNQ_RB_DEL_TUNNEL})
        TNQ_SendRBTnnl(first, oper, ctx);
    for (uint32_t oper : {TNQ_RB_DEL_TUNNEL, TNQ_RB_UPDATE_TUNNEL}) TNQ_SendRBTnnl(second, oper, ctx);
    EXPECT_THAT(SentInOutline(), ElementsAre("1: 6 6 2"));

    // Nothing of that is resent. The keepalive takes the stream's next number.
    bus.Advance(31s);
    EXPECT_THAT(SentAsHex(), ElementsAre(HexText("000c 00 06 00000002 00000000")));
}

TEST_F(MasterChannel, AnUpdateWhoseObjectHasGoneIsDropped) {
    TNQ_TUNNEL_CB_S* gone = &AddTunnel(1);
    TNQ_SendRBTnnl(*gone, TNQ_RB_UPDATE_TUNNEL, ctx);
    // Entries are turned into TLVs later than they are queued, and by then this tunnel can no
    // longer be found.
    TNQ_DeleteTunnelCb(gone, ctx);
    // This LSP still exists but was given no segments, and no TLV is expected for it either.
    TNQ_SendRBLsp(&AddLsp(P2pKeyOf(1)), nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_SendRBTnnl(AddTunnel(2), TNQ_RB_UPDATE_TUNNEL, ctx);
    EXPECT_THAT(SentInOutline(), ElementsAre("1: 2"));
}

TEST_F(MasterChannel, BackupsOfWholeLspsDoNotMergeAcrossLsps) {
    const auto entry = [](uint32_t xcIndex, uint32_t inSegIndex) {
        return HaiLspEntry{{HaiKind::Lsp}, {}, LspKeyType::P2p, xcIndex, TNQ_INVALID_INDEX, inSegIndex};
    };
    EXPECT_EQ(TNQ_MmgrTnqHaiCompare(entry(1, TNQ_INVALID_INDEX), entry(2, TNQ_INVALID_INDEX)), -1);
    // With an in-segment given, its index alone identifies the entry: 5 equals 5 although the LSP
    // indexes 0 and 2 differ. Without one, the LSP indexes decide.
    EXPECT_EQ(TNQ_MmgrTnqHaiCompare(entry(0, 5), entry(2, 5)), 0);
}

TEST_F(MasterChannel, ReleasesShareAMessageAndAreSettledOneByOne) {
    auto& lsp = AddLsp(P2pKeyOf(5));
    auto& inSeg = AddReadyInSeg(lsp, 0x400);
    auto& outSeg = AddUpOutSeg(lsp);
    SendIn(inSeg, TNQ_RB_UPDATE_LSP);
    SendIn(inSeg, TNQ_RB_REL_LSP);
    SendOut(outSeg, TNQ_RB_REL_BANDWIDTH);
    SendOut(outSeg, TNQ_RB_REL_LSP);
    // The update of the in-segment was overtaken by its release. What remains is that release, the
    // bandwidth and the out-segment's release, in the order of the calls.
    EXPECT_THAT(SentInOutline(), ElementsAre("3: 4 3 4"));

    TNQ_REL_LSP_MSG_S answer{.ucReleaseFlag = TNQ_REL_FLAG_OUT_SEG, .uiTransNum = 1, .OutSegIndex = outSeg.OutSegIndex};
    firstBoard.Platform().memory.FailAllocation(1);
    // The failed check must leave the entry waiting, or the same answer could not succeed below.
    // The third try finds it settled and is refused.
    EXPECT_EQ(TNQ_VerifyTnqHaiRelLspAckMsg(answer, ctx), TNQ_ERR);
    firstBoard.Platform().memory.CancelFailure();
    EXPECT_EQ(TNQ_VerifyTnqHaiRelLspAckMsg(answer, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_VerifyTnqHaiRelLspAckMsg(answer, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyTnqHaiRbSyncLspAckMsg(lsp, outSeg, 1, ctx), TNQ_OK);

    bus.Advance(6s);
    // The release of the in-segment is the one still unanswered. It is repeated alone, in a
    // message of 0x38 = 56 bytes: 12 of header, 4 of TLV head and 0x28 = 40 of content.
    EXPECT_THAT(SentAsHex(), ElementsAre(HexText("0038 00 03 00000001 00000000"
                                                 "00040028 00000001 01 02 0000 00000000 00000001"
                                                 "000a0014 09090909 0001 0005 01010101 01010101 00000000")));
}

TEST_F(MasterChannel, TheReleaseOfAnSrTeLspOutlivesIt) {
    auto& lsp = AddLsp(P2pKeyOf(5), NodeRole::Ingress);
    TNQ_SRTE_STACK_CB_S stack{};
    lsp.SrteLabeStack = &stack;
    TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_REL_LSP, ctx);
    // The mark is set by the release that expects an answer. The variant without a reply, further
    // down, travels as a real-time update of type 01 instead of a release of type 03.
    EXPECT_TRUE(stack.IsWaitintSlaveDelRsp);
    EXPECT_THAT(SentInOutline(), ElementsAre("3: 4"));
    const TNQ_REL_LSP_MSG_S answer{
        .ucReleaseFlag = TNQ_REL_FLAG_LABEL_STACK, .uiTransNum = 1, .LspXcIndex = lsp.LspXcIndex};
    EXPECT_EQ(TNQ_VerifyTnqHaiRelLspAckMsg(answer, ctx), TNQ_OK);

    TNQ_SendRBRelSrTeLspNoReply(lsp, TNQ_RB_REL_LSP_NO_REPLY, ctx);
    // The message is read after the stack is detached, so it must not need the stack any more. The
    // LSP would otherwise also keep a pointer to a local object.
    lsp.SrteLabeStack = nullptr;
    EXPECT_THAT(SentAsHex(), ElementsAre(HexText("0038 00 01 00000001 00000000 00040028 00000001 40 01 0000 00*8 "
                                                 "000a0014 09090909 0001 0005 01010101 01010101 00000000")));
}

TEST_F(MasterChannel, AnAnswerThatCannotBeCheckedIsNotBelieved) {
    zok::Memory& memory = firstBoard.Platform().memory;
    const auto expectRefused = [&](auto verify, const auto& answer) {
        memory.FailAllocation(1);
        EXPECT_EQ(verify(answer, ctx), TNQ_ERR);
        // Nothing was sent in this test, so a refusal alone would prove little. The used-up
        // failure shows that the check really got as far as its allocation.
        EXPECT_FALSE(memory.FailurePending());
    };
    const LabelReleaseRecord label{.transNum = 1, .label = 500};
    expectRefused(TNQ_VerifyTnqHaiRelBindingSidAckMsg, label);
    expectRefused(TNQ_VerifyTnqHaiRelStickLabeAckMsg, label);
    expectRefused(TNQ_VerifyTnqHaiRelLspAckMsg, TNQ_REL_LSP_MSG_S{.ucReleaseFlag = TNQ_REL_FLAG_LABEL_STACK});
}

TEST_F(MasterChannel, AReleasedSidStackIsMarkedAsWaiting) {
    auto& lsp = AddLsp(LspKeyOf(LspKeyType::Srh, 5), NodeRole::Ingress);
    TNQ_SRH_SID_STACK_S stack{};
    lsp.Ipv6SIDLsp = &stack;
    TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    EXPECT_FALSE(stack.IsWaitintSlaveDelRsp);
    TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_REL_LSP, ctx);
    EXPECT_TRUE(stack.IsWaitintSlaveDelRsp);
    EXPECT_THAT(SentInOutline(), ElementsAre("3: 4"));
    // The stack is a local object, so the LSP must not keep pointing to it when the test ends.
    lsp.Ipv6SIDLsp = nullptr;
}

TEST_F(MasterChannel, ABatchGoesStageByStageAndEndsWithItsNumber) {
    for (uint16_t id = 1; id <= 20; ++id) {
        TNQ_CreateIfCb(id, ctx);
        const bool ipv6 = id > 12;
        AddTunnel(id, ipv6 ? TNQ_TNNL_TYPE_IPV6 : TNQ_TNNL_TYPE_P2P);
        auto& lsp = AddLsp(LspKeyOf(ipv6 ? LspKeyType::Ipv6 : LspKeyType::P2p, id));
        if (id == 3) {
            AddOutSeg(lsp, 8);  // not up, so this LSP only counts towards its message's share
        } else {
            AddUpOutSeg(lsp);
        }
    }
    TNQ_SendTnqhaiBBMsg(ctx);
    const auto messages = Sent();
    std::vector<std::string> outlines;
    for (const auto& message : messages) outlines.push_back(Outline(message));
    // A message takes up to 15 objects, so 20 make 15 and 5. LSP 3 uses a place in the first LSP
    // message without being written, hence 14 and then 5.
    EXPECT_THAT(outlines, ElementsAre(Repeated("31", 15), Repeated("31", 5), Repeated("2", 15), Repeated("2", 5),
                                      Repeated("3", 14), Repeated("3", 5), "5: 18"));
    // The end carries the number after the last batch message: six were sent, so it is 7.
    EXPECT_EQ(HexText(messages.back()), HexText("0014 00 05 00000001 00000000 00120004 00000007"));
}

TEST_F(MasterChannel, Ipv4AndIpv6LspsShareOneMessagesRation) {
    for (uint16_t id = 1; id <= 10; ++id) {
        AddUpOutSeg(AddLsp(P2pKeyOf(id)));
        AddUpOutSeg(AddLsp(LspKeyOf(LspKeyType::Ipv6, id)));
    }
    // Ten LSPs of each family make 20 and still split as 15 and 5, not as ten and ten. The second
    // message takes the last of them, so the batch moves on to the next stage.
    EXPECT_EQ(Outline(PackBatch(TNQ_MAX_MSG_LEN)), Repeated("3", 15));
    EXPECT_EQ(Outline(PackBatch(TNQ_MAX_MSG_LEN)), Repeated("3", 5));
    EXPECT_EQ(batch.stage, BatchStage::TunnelGroups);
}

TEST_F(MasterChannel, ALargeLspIsSentOnceWhateverTheRoom) {
    std::vector<uint32_t> expected;
    for (uint16_t id : {1, 2}) {
        auto& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, id));
        for (uint32_t n = 0; n < 40; ++n) expected.push_back(AddReadyInSeg(lsp, id * 1000 + n).key.InLabel);
        // This in-segment is left out of the expected list, as it is not ready and must not be
        // sent.
        AddInSeg(lsp, 7, 0x0A000001, id * 1000 + 99);
        for (uint32_t n = 100; n < 110; ++n) expected.push_back(AddUpOutSeg(lsp, id * 1000 + n).key.OutLabel);
        for (uint32_t n = 200; n < 220; ++n)
            expected.push_back(AddLeaf(lsp, NodeRole::Transit, id * 1000 + n).key.address);
    }
    // Eleven bytes do not hold even the 12-byte header, and 100 are too few for a piece of the
    // LSP. Neither attempt may move the batch forward.
    EXPECT_THAT(PackBatch(11), IsEmpty());
    EXPECT_THAT(PackBatch(100), IsEmpty());
    EXPECT_EQ(batch.stage, BatchStage::Lsps);

    // Steps of 4 bytes below 400 shift the place where an LSP is split little by little, so that
    // cuts fall at many points. Larger rooms are sampled more coarsely.
    for (size_t room = 240; room <= TNQ_MAX_MSG_LEN; room += room < 400 ? 4 : 460) {
        batch = {{HaiKind::Batch}, BatchStage::Lsps};
        std::vector<uint32_t> seen;
        // The limit ends the loop if a message makes no progress. The comparison below would then
        // fail instead of the test hanging.
        for (int limit = 200; batch.stage == BatchStage::Lsps && limit > 0; --limit) Collect(PackBatch(room), seen);
        ASSERT_EQ(seen, expected) << room;
    }
}

TEST_F(MasterChannel, TheNextLspStartsAtItsBeginningWhenAHalfSentOneHasGone) {
    auto& large = AddLsp(P2pKeyOf(1));
    for (uint32_t label = 1000; label < 1040; ++label) AddReadyInSeg(large, label);
    AddReadyInSeg(AddLsp(P2pKeyOf(2)), 500);
    // There is no room here for all 40 in-segments, so the batch remembers a place inside the
    // large LSP.
    PackBatch(400);

    // Erase takes the LSP out of the index without destroying it, and it is put back below so that
    // the store has it again. A place kept from it would make the next LSP skip its one
    // in-segment, 500.
    ctx.lsps.byKey.Erase(large);
    std::vector<uint32_t> seen;
    Collect(PackBatch(400), seen);
    ctx.lsps.byKey.Insert(large);
    EXPECT_THAT(seen, ElementsAre(500));
}

class StandbyChannel : public BackupTest {
protected:
    StandbyChannel() {
        // The first creation fails and the second succeeds, so a failed one must leave nothing
        // behind that blocks another try.
        firstBoard.Platform().memory.FailAllocation(1);
        EXPECT_EQ(TNQ_CreateTnqHaiSlaveMmgrInst(partner, ctx), TNQ_ERR);
        EXPECT_EQ(TNQ_CreateTnqHaiSlaveMmgrInst(partner, ctx), TNQ_OK);
    }

    Result Receive(uint8_t msgType, uint32_t seqNum) {
        return TNQ_VerifyTnqHaiSeqMsg({.ucMsgType = msgType, .uiMsgSn = seqNum}, ctx);
    }
};

TEST_F(StandbyChannel, GapsInTheTwoStreamsAreBothReported) {
    EXPECT_EQ(Receive(MSG_TNQHAI_REAL_UPDATE, 1), TNQ_OK);
    EXPECT_EQ(Receive(MSG_TNQHAI_BATCH_UPDATE, 1), TNQ_OK);
    // The null message takes number 2 after the real-time update's 1, so these two share a stream.
    // The batch has its own, which also starts at 1.
    EXPECT_EQ(Receive(MSG_TNQHAI_NULL, 2), TNQ_OK);
    // The end names the number after the last batch message: one arrived, so 2 fits, while 3 below
    // means that one is missing.
    EXPECT_EQ(TNQ_CheckTnqhaiSeqNumInEndMsg(partner, Hex("0014 0005 00*8 00120004 00000002"), ctx), TNQ_OK);

    EXPECT_EQ(Receive(MSG_TNQHAI_REAL_UPDATE, 9), TNQ_ERR);
    // Both checks fail, but the list below holds a single report for this gap.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(TNQ_CheckTnqhaiSeqNumInEndMsg(partner, Hex("0014 0005 00*8 00120004 00000003"), ctx), TNQ_ERR);
    }
    EXPECT_THAT(SentAsHex(), ElementsAre(HexText("0018 00 07 00000001 00000000 007e0008 00000006 00000009"),
                                         HexText("0018 00 07 00000002 00000000 007e0008 00000002 00000002")));
}

TEST_F(StandbyChannel, EachAnswerGoesAloneUnderItsRequestsNumber) {
    TNQ_REL_LSP_MSG_S release{.stLspKey = P2pKeyOf(5), .retCode = AnswerCode::Success};
    for (release.uiTransNum = 7; release.uiTransNum <= 8; ++release.uiTransNum) TNQ_SendRBDelLspAck(release, ctx);
    // An answer for an empty LSP cannot be built. It is refused and must not show up among the two
    // messages.
    EXPECT_EQ(TNQ_SendRBSyncLspAck(TNQ_COMMON_LSP_MSG_S{}, 9, ctx), TNQ_ERR);
    const auto answers = Sent();
    ASSERT_EQ(answers.size(), 2U);
    // The number 8 is the request's own, in the header as well as in the TLV, and not one counted
    // by the sender.
    EXPECT_EQ(HexText(Slice(answers[1], 0, 24)), HexText("003c 80 03 00000008 00000000 0005002c 00000008 00000001"));

    bus.Advance(60s);
    // Answers are not repeated, unlike the master's unanswered requests.
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(StandbyChannel, AVerificationIsRefusedWhileABatchRuns) {
    EXPECT_EQ(Receive(MSG_TNQHAI_BATCH_UPDATE, 1), TNQ_OK);
    partner.uiLastVerifyTransNum = 4;
    partner.ucProcState = SmoothReason::Smooth;
    TNQ_SendHaiVerifyReqAck(ctx);
    // The refusal leaves the batch stream as it was, so number 2 still follows 1. After the
    // accepted verification the stream starts again at 1.
    EXPECT_EQ(Receive(MSG_TNQHAI_BATCH_UPDATE, 2), TNQ_OK);

    partner.ucProcState = SmoothReason::None;
    TNQ_SendHaiVerifyReqAck(ctx);
    EXPECT_EQ(Receive(MSG_TNQHAI_BATCH_UPDATE, 1), TNQ_OK);
    EXPECT_THAT(SentAsHex(), ElementsAre(HexText("0014 80 08 00000004 00000000 00140004 00010000"),
                                         HexText("0014 80 08 00000004 00000000 00140004 00000000")));
}

}  // namespace
