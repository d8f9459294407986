// ZOBANI byte by byte. The test plays the label agent, and fills the store by hand.
#include "resource/label.h"

#include "frame/peers.h"
#include "lspc/fsm.h"
#include "resource/label_entry.h"
#include "store/srte.h"
#include "tests/store/lsp_store_test.h"
#include "zok/qwixt.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Texts = std::vector<std::string>;

// Sends the expected hex through HexText() as well, so the spacing in a test's text makes no
// difference when it is compared with Sent().
Texts Messages(std::initializer_list<std::string_view> hex) {
    Texts texts;
    for (std::string_view each : hex) texts.push_back(HexText(each));
    return texts;
}

// From the agent, for the dynamic pool unless they say otherwise.
constexpr auto kSmoothRequest = "000c 00 03 00000021 0000 0000";
// Answers name the number of their request, so these two fit a pass whose begin is message 1 and
// whose end is 2. The 0 in TLV 000f accepts; a 7 there refuses.
constexpr auto kBeginAnswer = "0014 80 04 00000001 0000 0000  000f 0004 00000000";
constexpr auto kEndAnswer = "000c 80 06 00000002 0000 0000";
// The two bytes behind the number pick the pool, 0000 for the dynamic and 0004 for the static one.
// The last two count the extended heads.
constexpr auto kStaticSmoothRequest = "000c 00 03 00000021 0004 0000";
constexpr auto kStaticBeginAnswer = "0014 80 04 00000001 0004 0000  000f 0004 00000000";
constexpr auto kStaticEndAnswer = "000c 80 06 00000002 0004 0000";
constexpr auto kNotification = "0014 00 08 00000044 0000 0000  0012 0004 cafe0001";
// Label 63 in version 5, for in-segment 7.
constexpr auto kGrant = "0024 80 00 00000001 0000 0000  000b 0014 00000000 0001 0008 0500003f 00000007 00000000";

class LabelChannel : public LspStoreTest {
protected:
    // Availability matters as much as the process id: while the agent is unavailable its messages
    // are dropped and requests for a specified label fail.
    LabelChannel() {
        TNQ_ProcZobanPidbyLr(agent.id, TNQ_PID_ADD, ctx);
        haAgent.SetAvailable(agent.id);
    }

    // Hands the message straight to the board and returns the handler's verdict. Nothing is
    // settled here, so work that it queues waits for Sent().
    int32_t Deliver(Bytes message) {
        return firstBoard.Deliver({agent.id, sim::kTnqPid, Interface::Zobani, {message.begin(), message.end()}});
    }
    int32_t Deliver(std::string_view hex) { return Deliver(Hex(hex)); }

    // What the agent has received since this was last asked.
    Texts Sent() {
        Settle();
        Texts texts;
        for (const auto& message : std::exchange(agent.received, {})) texts.push_back(HexText(message.data));
        return texts;
    }

    Texts Reply(std::string_view hex) {
        EXPECT_EQ(Deliver(hex), TNQ_OK) << hex;
        return Sent();
    }

    uint32_t Awaited() const { return QWIXT_GetInstanceInfo(zoban.channel).awaitedEntries; }

    std::string LastError() const {
        std::string text;
        for (const auto& error : ctx.diag.lastErrors) {
            if (error.line != 0) text = error.text.c_str();
        }
        return text;
    }

    // The version ends up as the label's top byte on the wire, so label 0x3F in version 5 is
    // listed as 0500003f.
    TNQ_IN_SEGMENT_CB_S& AddHolder(const TNQ_LSP_KEY_S& key, uint32_t label, uint8_t version = 0) {
        TNQ_IN_SEGMENT_CB_S& inSeg = AddInSeg(AddLsp(key), 1, 0x0A000001, label);
        inSeg.LabelState = TNQ_INSEG_STATUS_READY;
        inSeg.InLabelVer = version;
        return inSeg;
    }

    void AddStickLabel(uint32_t plspId, uint32_t label, bool fromAgent) {
        auto& stick = Made(TNQ_New<TNQ_STICK_LABEL_CB_S>(MemClass::InSegment, ctx));
        stick.PLspId = plspId;
        stick.StickLabel = label;
        stick.LocalAllocFlag = fromAgent;
        ctx.lsps.stickLabelsByPlspId.Insert(stick);
        // Label 0 stands for none held yet, so such a stick label is found by its PLspId alone.
        if (label != 0) ctx.lsps.stickLabelsByLabel.Insert(stick);
    }

    // Static label 0x20, ring backup label 0x21 and binding SID 0x22, each beside one that is not held yet.
    void AddStaticLabels() {
        for (auto [label, state] :
             {std::pair{0x21U, RingBackupLabelState::Granted}, {0x31, RingBackupLabelState::Requested}}) {
            // The backup label lies one above the in-segment's own: 0x21 goes with 0x20, both
            // held, and 0x31 with 0x30, both still being asked for.
            TNQ_IN_SEGMENT_CB_S& inSeg = AddHolder(MakeStaticCrLspKey(label), label - 1);
            if (state != RingBackupLabelState::Granted) inSeg.LabelState = TNQ_INSEG_STATUS_APPLY;
            inSeg.lsp->RingInfo = TNQ_New<TNQ_LSP_RING_INFO_S>(MemClass::Ring, ctx);
            inSeg.lsp->RingInfo->BackupLabel = label;
            inSeg.lsp->RingInfo->BackupLabelState = state;
        }
        Made(TNQ_CreateBindingSidCb(0x22, 1, ctx)).LabelState = TNQ_LABEL_STATUS_READY;
        Made(TNQ_CreateBindingSidCb(0x32, 2, ctx)).LabelState = TNQ_LABEL_STATUS_APPLY;
    }

    void TearDown() override {
        // A stick label can sit in both indexes, so the first loop unlinks without deleting. The
        // second deletes through the PLspId index, which also holds those with label 0. Deleting
        // in the first loop would leave the other index pointing at freed memory.
        while (ctx.lsps.stickLabelsByLabel.PopFirst()) {
        }
        while (auto* stick = ctx.lsps.stickLabelsByPlspId.PopFirst()) TNQ_Delete(stick);
        LspStoreTest::TearDown();
    }

    sim::Probe agent{bus, sim::kLabelAgentPid + 9, "agent", Interface::Zobani};
    TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
};

TEST_F(LabelChannel, RequestsForAnyLabelShareAMessageAndSpecifiedOnesDoNot) {
    TNQ_SendZobaniAllocLabelMsg(7, LabelUse::InSegment, ctx);
    TNQ_SendZobaniAllocLabelMsg(8, LabelUse::StickLabel, ctx);
    TNQ_SendZobaniAllocSpecifyLabelMsg(0x64, 9, LabelUse::BindingSid, ctx);
    TNQ_SendZobaniAllocSpecifyLabelMsg(0x65, 9, LabelUse::InSegment, ctx);
    // The first message is 12 bytes of head, 8 of extended head and two requests of 20, which
    // makes 0x3c. A request carries its index and use as user data, such as 8 with 3 for a stick
    // label. A specified label gets a message of its own in the static pool, with use, index and
    // label as user data.
    EXPECT_EQ(Sent(), Messages({
                          "003c 00 00 00000001 0000 0001  0009 0004 00000001"
                          "  0000 0010 00000000 0000 0008 00000007 00000000"
                          "  0000 0010 00000000 0000 0008 00000008 00000003",
                          "0028 00 00 00000002 0004 0000"
                          "  0001 0018 00000000 0001 000c 00000064 00000002 00000009 00000064",
                          "0028 00 00 00000003 0004 0000"
                          "  0001 0018 00000000 0001 000c 00000065 00000000 00000009 00000065",
                      }));

    // A request that joined another's message is answered under that message's number.
    const ZobaniSpareRelease spare(ctx);
    // A request is matched by index, use and message number together. The first try has the wrong
    // use, the second the wrong number, the third fits, and the fourth fails because the third has
    // settled the request.
    EXPECT_EQ(TNQ_VerifyZobaniLabelReqMsg(8, LabelUse::InSegment, 1, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyZobaniLabelReqMsg(8, LabelUse::StickLabel, 2, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyZobaniLabelReqMsg(8, LabelUse::StickLabel, 1, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_VerifyZobaniLabelReqMsg(8, LabelUse::StickLabel, 1, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyZobaniSpecifyLabelReqMsg(9, 0x65, LabelUse::BindingSid, 2, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyZobaniSpecifyLabelReqMsg(9, 0x64, LabelUse::BindingSid, 3, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_VerifyZobaniSpecifyLabelReqMsg(9, 0x64, LabelUse::BindingSid, 2, ctx), TNQ_OK);
    EXPECT_EQ(Awaited(), 2U);
}

TEST_F(LabelChannel, ReleasesShareAMessageWithinTheirPoolAndAreFollowedByKeepalives) {
    TNQ_SendZobaniFreeLabelMsg(0x0500003F, LabelPool::Dynamic, ctx);
    TNQ_SendZobaniFreeLabelMsg(0x05000040, LabelPool::Dynamic, ctx);
    TNQ_SendZobaniFreeLabelMsg(0x64, LabelPool::Static, ctx);
    EXPECT_EQ(Sent(), Messages({
                          "0034 00 01 00000001 0000 0001  0009 0004 00000001"
                          "  0002 000c 00000000 0001 0000 0500003f  0002 000c 00000000 0001 0000 05000040",
                          "001c 00 01 00000002 0004 0000  0002 000c 00000000 0001 0000 00000064",
                      }));
    Advance(5s);
    EXPECT_EQ(Sent(), Messages({"000c 00 0b 00000003 0012 0000"}));
}

// A standby promoted before it aged an LSP that the soft-reset master before it never had still holds the LSP's
// in-label, which the agent may since have granted to a stick label here. Letting the LSP go leaves the label to
// the stick label; TEM's own stick labels are not the agent's.
TEST_F(LabelChannel, AnInSegmentLetGoGivesItsLabelBackUnlessAStickLabelHasItFromTheAgent) {
    const struct {
        const char* what;
        bool stick;
        bool fromAgent;
        bool freed;
    } cases[] = {
        {"no stick label", false, false, true},
        {"TEM's own stick label", true, false, true},
        {"a stick label from the agent", true, true, false},
    };
    uint16_t tunnelId = 0;
    for (const auto& c : cases) {
        // Rounds get their own tunnel and label, 0x41 to 0x43, so they do not meet in the store.
        // The labels have to stay below 0x100, as the text built below leaves two digits for them
        // behind version 5.
        const uint32_t label = 0x40 + ++tunnelId;
        TNQ_IN_SEGMENT_CB_S& inSeg = AddHolder(P2pKeyOf(tunnelId), label, 5);
        inSeg.LabelState = TNQ_INSEG_STATUS_REP_SENT;
        if (c.stick) AddStickLabel(tunnelId, label, c.fromAgent);
        TNQ_InFsm(TNQ_LABEL_INPUT_BACKUP_ACK, inSeg, ctx);
        if (c.freed) {
            char freed[16];
            std::snprintf(freed, sizeof freed, "050000%02x", label);
            EXPECT_THAT(Sent(), ElementsAre(HasSubstr(freed))) << c.what;
        } else {
            EXPECT_THAT(Sent(), IsEmpty()) << c.what;
        }
    }
}

TEST_F(LabelChannel, ABurstOverflowsIntoFurtherMessagesWithoutAnError) {
    for (uint32_t index = 1; index <= 600; ++index) TNQ_SendZobaniAllocLabelMsg(index, LabelUse::InSegment, ctx);
    // What does not fit goes on in a further message. The 600 requests are awaited one by one
    // although three messages carry them.
    EXPECT_EQ(Sent().size(), 3U);
    EXPECT_EQ(Awaited(), 600U);
    EXPECT_EQ(LastError(), "");
}

TEST_F(LabelChannel, ARingBackupLabelIsAskedForUnderItsOutSegmentsIndex) {
    TNQ_LSP_CB_S& lsp = AddLsp(MakeStaticCrLspKey(1));
    const TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 2);
    // Without ring information there is no backup label to ask for; the call reports TNQ_OK and
    // sends nothing.
    EXPECT_EQ(TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(outSeg, ctx), TNQ_OK);
    EXPECT_THAT(Sent(), IsEmpty());

    lsp.RingInfo = TNQ_New<TNQ_LSP_RING_INFO_S>(MemClass::Ring, ctx);
    lsp.RingInfo->BackupLabel = 0x21;
    EXPECT_EQ(TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(outSeg, ctx), TNQ_OK);
    Settle();
    EXPECT_EQ(lsp.RingInfo->BackupLabelState, RingBackupLabelState::Requested);
    const ZobaniSpareRelease spare(ctx);
    EXPECT_EQ(TNQ_VerifyZobaniSpecifyLabelReqMsg(outSeg.OutSegIndex, 0x21, LabelUse::RingBackup, 1, ctx), TNQ_OK);
}

TEST_F(LabelChannel, AnUnavailableAgentIsNotHeardAndNotAskedForASpecifiedLabel) {
    haAgent.SetUnavailable(agent.id);
    // A specified label fails at once, while a request for any label still reports TNQ_OK. So does
    // the delivery of a dropped message, which is why the counter and the unchanged state have to
    // show that it was not heard.
    EXPECT_EQ(TNQ_SendZobaniAllocSpecifyLabelMsg(0x64, 9, LabelUse::BindingSid, ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_SendZobaniAllocLabelMsg(7, LabelUse::InSegment, ctx), TNQ_OK);
    EXPECT_EQ(Deliver(kSmoothRequest), TNQ_OK);
    EXPECT_EQ(zoban.ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);
    EXPECT_EQ(ctx.labelAgent.droppedWhileUnavailable, 1U);
}

TEST_F(LabelChannel, CreationFailsWithoutMemory) {
    // The constructor has already announced the agent, so it is withdrawn first, and creation then
    // runs into the failing allocation. The release behind it fails as well.
    TNQ_ProcZobanPidbyLr(agent.id, TNQ_PID_DELETE, ctx);
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(TNQ_CreateZobaniMmgrInst(ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_SendZobaniFreeLabelMsg(0x64, LabelPool::Static, ctx), TNQ_ERR);
}

// Nobody waits for these labels, so what was granted shows in the release that follows.
TEST_F(LabelChannel, OnlyAWellFormedGrantCounts) {
    const Texts released =
        Messages({"0024 00 01 00000001 0000 0001  0009 0004 00000001"
                  "  0002 000c 00000000 0001 0000 0500003f"});
    EXPECT_EQ(Reply(kGrant), released);

    // A grant's body is a 4-byte result, a count of labels, the size of the user data, the labels
    // and the user data: 4 + 2 + 2 + 4 + 8 makes 0014, or 20. The cases upset one part at a time,
    // or the head.
    const struct {
        const char* what;
        const char* hex;
        Result result;
    } cases[] = {
        {"no label array", "0020 80 00 00000001 0000 0000  000b 0010 00000000 0000 0008 00000007 00000000", TNQ_OK},
        {"a failure whose low byte is 0",
         "0024 80 00 00000001 0000 0000  000b 0014 00000100 0001 0008 0500003f 00000007 00000000", TNQ_OK},
        {"an unknown TLV", "0010 80 00 00000001 0000 0000  000d 0000", TNQ_OK},
        {"more labels than the TLV holds",
         "0024 80 00 00000001 0000 0000  000b 0014 00000000 0002 0008 0500003f 00000007 00000000", TNQ_ERR_MSG_LENGTH},
        {"half the user data", "0020 80 00 00000001 0000 0000  000b 0010 00000000 0001 0004 0500003f 00000007",
         TNQ_ERR_MSG_LENGTH},
        {"an empty body", "0010 80 00 00000001 0000 0000  000b 0000", TNQ_ERR_MSG_LENGTH},
        {"bytes behind the last TLV",
         "0026 80 00 00000001 0000 0000  000b 0014 00000000 0001 0008 0500003f 00000007 00000000 0000",
         TNQ_ERR_MSG_LENGTH},
        {"a length below the head's", "0004 80 00 00000001 0000 0000", TNQ_ERR_MSG_LENGTH},
        {"two extended heads", "0014 80 00 00000001 0000 0002  0009 0000  0009 0000", TNQ_ERR},
        {"an extended head past the end", "0010 80 00 00000001 0000 0001  0009 0004", TNQ_ERR},
        {"a type of TNQ's own", "000c 00 05 00000001 0000 0000", TNQ_ERR_MSG_LENGTH},
    };
    for (const auto& c : cases) {
        // A release would betray a grant that was taken. Result 00000100 has to be tested as a
        // whole, since its low byte alone would pass for success.
        EXPECT_EQ(Deliver(c.hex), c.result) << c.what;
        EXPECT_THAT(Sent(), IsEmpty()) << c.what;
    }
    // Six is the number of cases that return TNQ_ERR_MSG_LENGTH; the two with faulty extended
    // heads return TNQ_ERR and add nothing.
    EXPECT_EQ(zoban.counters.decodeErrors, 6U);
}

TEST_F(LabelChannel, ABadTlvDoesNotHideTheNextAndAMissingAnswerFlagIsNoticedLast) {
    // Two faults in one message: an empty grant, and 00 where an answer has 80. The good grant in
    // the second TLV is still acted on, and the missing flag is the error that stays on record
    // last.
    EXPECT_EQ(Deliver("0028 00 00 00000001 0000 0000  000b 0000"
                      "  000b 0014 00000000 0001 0008 0500003f 00000007 00000000"),
              TNQ_ERR);
    EXPECT_THAT(LastError(), HasSubstr("Not response message !"));
    EXPECT_THAT(Sent(), ElementsAre(HasSubstr("0500003f")));
}

TEST_F(LabelChannel, ASpecifiedAnswerSettlesItsRequest) {
    TNQ_SendZobaniAllocSpecifyLabelMsg(0x64, 9, LabelUse::InSegment, ctx);
    Sent();
    // The label array is empty; the label comes from the user data, whose three words are use,
    // index and label. No in-segment has been added for index 9, so the label is given back at
    // once.
    EXPECT_EQ(Reply("0024 80 00 00000001 0004 0000  000c 0014 00000000 0000 000c 00000000 00000009 00000064"),
              Messages({"001c 00 01 00000001 0004 0000  0002 000c 00000000 0001 0000 00000064"}));
    EXPECT_EQ(Awaited(), 0U);
}

TEST_F(LabelChannel, AWithdrawalIsAnsweredAndLabelsThatNobodyHoldsAreGivenBack) {
    // Label 07000064 carries version 7, yet it is given back as 00000064. The releases go out in
    // front of the answer, which repeats the request's number 33.
    EXPECT_EQ(Reply("0020 00 02 00000033 0004 0000  0003 0010 00000000 0002 0000 07000064 00000065"),
              Messages({
                  "002c 00 01 00000001 0004 0000"
                  "  0002 000c 00000000 0001 0000 00000064  0002 000c 00000000 0001 0000 00000065",
                  "0018 80 02 00000033 0004 0000  0004 0008 00000000 0000 0000",
              }));
}

TEST_F(LabelChannel, ANotificationIsEchoed) {
    EXPECT_EQ(Reply(kNotification), Messages({"0014 80 08 00000044 0000 0000  0012 0004 cafe0001"}));
    EXPECT_EQ(Deliver("0014 00 08 00000044 0000 0000  0011 0004 cafe0001"), TNQ_ERR_MSG_LENGTH);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(LabelChannel, TheDynamicPoolIsSmoothedWithItsInLabelsAndStickLabels) {
    // Of the labels set up here, 0500003f and the agent's stick label 0x41 belong in the list.
    // Left out are the in-segment in REP_SENT, implicit null, the GMPLS label, the static ones,
    // TEM's own stick label and the stick label that has none yet.
    AddHolder(P2pKeyOf(1), 0x3F, 5);
    AddHolder(P2pKeyOf(2), 0x40).LabelState = TNQ_INSEG_STATUS_REP_SENT;
    AddHolder(P2pKeyOf(3), TNQ_IMPLICIT_NULL_LABEL);
    AddHolder(LspKeyOf(LspKeyType::Gmpls, 4), 0x43);
    AddStaticLabels();
    AddStickLabel(1, 0x41, true);
    AddStickLabel(2, 0x42, false);
    AddStickLabel(3, 0, true);

    EXPECT_EQ(Reply(kSmoothRequest),
              Messages({"001c 00 04 00000001 0000 0002  0000 0004 00000000  0009 0004 00000001"}));
    // Begin and end take numbers 1 and 2, while data has 0000000a in that place. TLV 0000 counts
    // the messages of the pass: 0 for the begin, 1 for the data, 2 for the end.
    EXPECT_EQ(Reply(kBeginAnswer), Messages({
                                       "003c 00 05 0000000a 0000 0002  0000 0004 00000001  0009 0004 00000001"
                                       "  0009 000c 00000000 0001 0000 0500003f  0009 000c 00000000 0001 0000 00000041",
                                       "001c 00 06 00000002 0000 0002  0000 0004 00000002  0009 0004 00000001",
                                   }));
    EXPECT_EQ(zoban.ucSmoothState, ACTIVE_SMOOTH_STATE_END);
    EXPECT_THAT(Reply(kEndAnswer), IsEmpty());
    EXPECT_EQ(zoban.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(zoban.ucProcState, SmoothReason::None);
    EXPECT_EQ(zoban.ucStaticLabelSmoothState, ACTIVE_SMOOTH_STATE_INIT);
    EXPECT_THAT(firstBoard.Reports().diagnostics.back().text, HasSubstr("P2P smooth OtherLabel"));
}

// The in-segment that still waits for label 0x30 asks for it again, as the agent may have lost the request.
TEST_F(LabelChannel, TheStaticPoolGoesOnWithRingLabelsAndBindingSidsInASecondMessage) {
    AddHolder(P2pKeyOf(1), 0x3F);
    AddStaticLabels();

    Reply(kStaticSmoothRequest);
    // In-segments fill the first data message, ring and binding SID labels that are held the
    // second. The repeated request takes number 2, so the end is 3. That is why kEndAnswer, which
    // names 2 and the dynamic pool, is refused and the right answer is written out.
    EXPECT_EQ(Reply(kStaticBeginAnswer),
              Messages({
                  "002c 00 05 0000000a 0004 0002  0000 0004 00000001  0009 0004 00000001"
                  "  0009 000c 00000000 0001 0000 00000020",
                  "0028 00 00 00000002 0004 0000  0001 0018 00000000 0001 000c 00000030 00000000"
                  "  00000003 00000030",
                  "003c 00 05 0000000a 0004 0002  0000 0004 00000002  0009 0004 00000001"
                  "  0009 000c 00000000 0001 0000 00000021  0009 000c 00000000 0001 0000 00000022",
                  "001c 00 06 00000003 0004 0002  0000 0004 00000003  0009 0004 00000001",
              }));
    EXPECT_EQ(Deliver(kEndAnswer), TNQ_ERR);
    Reply("000c 80 06 00000003 0004 0000");
    EXPECT_EQ(zoban.ucStaticLabelSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(zoban.ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);
}

TEST_F(LabelChannel, TheStaticPoolListsALabelThatCameAfterItHadBeenEmptied) {
    TNQ_ReleaseAllLspCb(*AddHolder(MakeStaticCrLspKey(0x21), 0x20).lsp, ctx);
    AddHolder(MakeStaticCrLspKey(0x41), 0x40);

    Reply(kStaticSmoothRequest);
    const Texts sent = Reply(kStaticBeginAnswer);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), HexText("002c 00 05 0000000a 0004 0002  0000 0004 00000001  0009 0004 00000001"
                                    "  0009 000c 00000000 0001 0000 00000040"));
}

TEST_F(LabelChannel, ARefusedOrMalformedBeginAnswerSendsNoData) {
    EXPECT_THAT(Reply("000c 00 03 00000021 0002 0000"), IsEmpty());
    Reply(kSmoothRequest);
    // These have a wrong TLV type, a result of 2 bytes, a TLV too many and three extended heads.
    // They leave the begin awaited, so the refusal behind them is still taken. It uses the begin
    // up, and a good answer afterwards fails.
    for (const char* malformed :
         {"0014 80 04 00000001 0000 0000  0010 0004 00000000", "0012 80 04 00000001 0000 0000  000f 0002 0000",
          "0018 80 04 00000001 0000 0000  000f 0004 00000000  000f 0000",
          "0020 80 04 00000001 0000 0003  0009 0000 0009 0000 0009 0000  000f 0004 00000000"}) {
        EXPECT_EQ(Deliver(malformed), TNQ_ERR_MSG_LENGTH) << malformed;
    }
    EXPECT_THAT(Reply("0014 80 04 00000001 0000 0000  000f 0004 00000007"), IsEmpty());
    EXPECT_EQ(zoban.ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);
    EXPECT_THAT(LastError(), HasSubstr("Zoban deny to start smooth, state change to INIT(7)"));
    EXPECT_EQ(Deliver(kBeginAnswer), TNQ_ERR);
}

// A wrong TLV is no fault of the message's type, which only a wrong length is recorded under.
TEST_F(LabelChannel, AControlMessageOfTheWrongFormIsRecordedAsItsFaultIs) {
    Reply(kSmoothRequest);
    // The first two hold a TLV of type 0010 where another belongs. The third has an extended head
    // that claims 16 bytes with 4 left, which is a length fault, so the message type is named.
    const struct {
        const char* message;
        const char* recorded;
    } cases[] = {
        {"0014 80 04 00000001 0000 0000  0010 0004 00000000",
         "<INTF:778, MSG:->zoban batch begin message tlv part error! "},
        {"0014 00 07 00000051 0000 0000  0010 0004 00000064",
         "<INTF:778, MSG:->zoban verify request message tlv part error! "},
        {"0014 00 07 00000051 0000 0001  0001 0010 00000008",
         "<INTF:778, MSG:ENUM_MSG_ZOBANI_VERIFICATION_REQUEST>zoban smooth or verify message length error!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Deliver(c.message), TNQ_ERR_MSG_LENGTH) << c.message;
        EXPECT_EQ(LastError(), c.recorded) << c.message;
    }
}

TEST_F(LabelChannel, ANewRequestCancelsOnlyItsOwnPoolsPass) {
    Reply(kSmoothRequest);
    Reply(kStaticSmoothRequest);
    // Deliver() does not settle, so both passes are accepted but their data has not gone out when
    // the new request comes. The pools share one number sequence: the static begin was 2, and the
    // new begin and the static end take 3 and 4.
    Deliver(kBeginAnswer);
    Deliver("0014 80 04 00000002 0004 0000  000f 0004 00000000");
    EXPECT_EQ(Reply(kSmoothRequest), Messages({
                                         "001c 00 04 00000003 0000 0002  0000 0004 00000000  0009 0004 00000001",
                                         "001c 00 05 0000000a 0004 0002  0000 0004 00000001  0009 0004 00000001",
                                         "001c 00 05 0000000a 0004 0002  0000 0004 00000002  0009 0004 00000001",
                                         "001c 00 06 00000004 0004 0002  0000 0004 00000003  0009 0004 00000001",
                                     }));
}

TEST_F(LabelChannel, AVerificationGoesOnWhereTheAgentSays) {
    AddHolder(P2pKeyOf(1), 0x3F, 5);
    AddStickLabel(4, 0x41, true);
    AddStickLabel(6, 0x42, true);
    AddStaticLabels();

    // TLV 0011 limits the labels in an answer, and TLV 0001 tells where to go on. One stick label
    // from index 0 gives 0x41 of PLspId 4 and the location 6, the next PLspId; going on from 6
    // gives 0x42 and ffffffff ffffffff, the end. A count of 0 gives no label, just the place of
    // the next, 0x22. A location of 8 bytes instead of 12 is ignored, and the answer starts from
    // the beginning.
    const struct {
        const char* what;
        const char* request;
        const char* answer;
    } cases[] = {
        {"the in-segments end their answer", "0014 00 07 00000051 0000 0000  0011 0004 00000064",
         "0034 80 07 00000051 0000 0002  0001 000c 00000008 00000000 13000000  0009 0004 00000001"
         "  0007 000c 00000000 0001 0000 0500003f"},
        {"one stick label", "0024 00 07 00000052 0000 0001  0001 000c 00000008 00000000 13000000  0011 0004 00000001",
         "0034 80 07 00000052 0000 0002  0001 000c 00000008 00000006 13000000  0009 0004 00000001"
         "  0007 000c 00000000 0001 0000 00000041"},
        {"the last", "0024 00 07 00000053 0000 0001  0001 000c 00000008 00000006 13000000  0011 0004 00000001",
         "0034 80 07 00000053 0000 0002  0001 000c 00000008 ffffffff ffffffff  0009 0004 00000001"
         "  0007 000c 00000000 0001 0000 00000042"},
        {"a count of 0", "0024 00 07 00000054 0004 0001  0001 000c 00000008 00000000 18000000  0011 0004 00000000",
         "0024 80 07 00000054 0004 0002  0001 000c 00000008 00000022 18000000  0009 0004 00000001"},
        {"a short location is none, and the static pool's phases share an answer",
         "0020 00 07 00000055 0004 0001  0001 0008 00000008 00000099  0011 0004 00000064",
         "0054 80 07 00000055 0004 0002  0001 000c 00000008 ffffffff ffffffff  0009 0004 00000001"
         "  0007 000c 00000000 0001 0000 00000020  0007 000c 00000000 0001 0000 00000021"
         "  0007 000c 00000000 0001 0000 00000022"},
    };
    for (const auto& c : cases) EXPECT_EQ(Reply(c.request), Messages({c.answer})) << c.what;

    // A pool that is being smoothed is not verified at the same time. The static pool has no pass
    // running and still answers.
    Reply(kSmoothRequest);
    EXPECT_THAT(Reply(cases[0].request), IsEmpty());
    EXPECT_EQ(Reply(cases[4].request), Messages({cases[4].answer}));
    EXPECT_EQ(ctx.labelAgent.refusedVerifications, 1U);
}

// Each message is cut where it would be taken if it were whole, which is then shown.
TEST_F(LabelChannel, ACutMessageChangesNothing) {
    TNQ_SendZobaniAllocLabelMsg(7, LabelUse::InSegment, ctx);
    Sent();
    const auto state = [&] { return std::tuple(zoban.ucSmoothState, zoban.ucProcState, Awaited()); };
    // The messages run in order on one channel. The request above is number 1 and the grant
    // settles it, so the smoothing begins with 2 and ends with 3, as the last two answers say.
    for (const char* hex :
         {kGrant, kNotification,
          "0024 00 07 00000052 0000 0001  0001 000c 00000008 00000000 13000000  0011 0004 00000001",
          "0014 00 03 00000021 0000 0001  0009 0004 00000001", "0014 80 04 00000002 0000 0000  000f 0004 00000000",
          "0014 80 06 00000003 0000 0000  000f 0004 00000000"}) {
        const auto before = state();
        for (const auto& cut : Truncations(Hex(hex))) {
            EXPECT_NE(Deliver(cut), TNQ_OK) << HexText(cut);
            EXPECT_THAT(Sent(), IsEmpty()) << HexText(cut);
            EXPECT_EQ(state(), before) << HexText(cut);
        }
        // The whole message has to send something or change the state; if it did neither, the
        // quiet cuts would prove nothing.
        EXPECT_TRUE(!Reply(hex).empty() || state() != before) << hex;
    }
}

TEST_F(LabelChannel, ACutWithdrawalWithdrawsNothingButIsAnsweredOnceItsHeadIsWhole) {
    const auto whole =
        Hex("0034 00 02 00000033 0000 0001  0009 0004 00000001"
            "  0003 000c 00000000 0001 0000 00000064  0003 000c 00000000 0001 0000 00000065");
    const Texts answer = Messages({"0018 80 02 00000033 0000 0000  0004 0008 00000000 0000 0000"});
    // Nobody holds the two labels, so a withdrawal that was taken would show as a release. A cut
    // at 40 bytes still has the first label whole, and even then it is not withdrawn.
    for (const auto& cut : Truncations(whole)) {
        Deliver(cut);
        EXPECT_EQ(Sent(), cut.size() < ZOBAN_HEAD_LENGTH ? Texts{} : answer) << HexText(cut);
    }
}

}  // namespace
