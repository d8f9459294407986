// What reaches the platform's diagnostic and event logs, and when: suppressed logs, collected events,
// health exceptions and the hourly picture.
#include "frame/event_log.h"

#include "frame/health.h"
#include "tests/support/component_test.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace testing;

// Keeps the order of the log. The filter is needed because records of other kinds land in the same
// log while time advances.
std::vector<std::string> TextsOf(const zok::Log<zok::LogRecord>& log, uint32_t logId) {
    std::vector<std::string> texts;
    for (const zok::LogRecord& record : log) {
        if (record.logId == logId) texts.push_back(record.text);
    }
    return texts;
}

class PlatformLogs : public ComponentTest {
protected:
    PlatformLogs() {
        StartMaster();
        // The counter is a global that outlives the fixture. What an earlier test left in it would
        // reduce the ten logs that a window lets through.
        g_stTnqLogSendSuppress[0].count = 0;
    }

    std::vector<std::string> Diagnostics(uint32_t logId) { return TextsOf(firstBoard.Reports().diagnostics, logId); }
    std::vector<std::string> IndexEvents() { return TextsOf(firstBoard.Reports().events, 0x9060031); }

    // Returns how many of the attempts may be logged. The number of attempts must not be negative,
    // as the loop counts down to zero.
    static int LetThrough(int attempts) {
        int passed = 0;
        while (attempts--) passed += TNQ_IsOutputLog(SuppressedLog::LabelAllocFail);
        return passed;
    }
};

TEST_F(PlatformLogs, LabelFailuresBeyondTenInAWindowAreReportedAsACount) {
    EXPECT_EQ(LetThrough(10), 10);
    Advance(610s);
    // Ten attempts fit the window exactly, so nothing was suppressed and no report follows when it
    // ends.
    EXPECT_THAT(Diagnostics(0x9061066), IsEmpty());

    EXPECT_EQ(LetThrough(12), 10);
    Advance(560s);
    // The window is 560 seconds old and still full, so this attempt joins the two that were
    // suppressed before: 2 + 1 = 3. The report comes only once the window has passed, at 560 + 45
    // = 605 seconds, and the next attempt finds a new window.
    EXPECT_EQ(LetThrough(1), 0);
    EXPECT_THAT(Diagnostics(0x9061066), IsEmpty());
    Advance(45s);
    EXPECT_THAT(
        Diagnostics(0x9061066),
        ElementsAre(
            "In the latest 600 seconds, the number of times that the log of tnq alloc label unsuccessful is suppressed is 3."));
    EXPECT_EQ(LetThrough(1), 1);
}

TEST_F(PlatformLogs, IndexFailuresAreReportedOnceForEachKindAfterHalfAnHour) {
    TNQ_EventLogAllocIdErr(EventLogKind::FtId, 4, 14, ctx);
    TNQ_EventLogAllocIdErr(EventLogKind::XcIndex, 1, 8, ctx);
    TNQ_EventLogAllocIdErr(EventLogKind::XcIndex, 1, 13, ctx);
    TNQ_EventLogAllocIdErr(EventLogKind::InSegmentIndex, 2, 9, ctx);
    for (uint32_t sender : {1, 2, 2}) TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, sender, ctx);
    // Three kinds of index and two senders make five. The second XcIndex failure and the second
    // message from sender 2 add no entry.
    EXPECT_EQ(ctx.diag.eventLog.events.Size(), 5U);

    Advance(30min - 1s);
    EXPECT_THAT(IndexEvents(), IsEmpty());
    Advance(31min);
    // The records do not follow the order of the failures, as FtId failed first. Log id 0x9060031
    // covers neither the incoming segment nor the bad messages, so those are absent here.
    EXPECT_THAT(IndexEvents(), ElementsAre("LSPXCINDEXTNQno enough resource8101", "FTIDTNQspecialIndex conflict8101"));
    // With nothing left to report the timer has stopped.
    EXPECT_EQ(ctx.diag.eventLog.restrainTimer, 0U);
}

TEST_F(PlatformLogs, TheMasterLogsItsPeersAndCountsOnceAnHour) {
    config.Announce(cfgi::kTem, sim::kTemPid);
    // Set directly, so that the picture must take its numbers from the context. LspCount is not
    // touched and shows as 0.
    ctx.counts.TunnelCount = 7;
    ctx.counts.NsrLspAgingCount = 9;
    Advance(59min);
    EXPECT_THAT(Diagnostics(0x9731003), IsEmpty());
    Advance(2min);
    EXPECT_THAT(
        Diagnostics(0x9731003),
        ElementsAre(
            StartsWith(
                "TNQ100Slave1CommunicationState=UNAVAILABLE, ActiveSmoothState=INIT, ActiveSmoothVersion=0, PassiveSmoothState=-,"),
            AllOf(StartsWith("TNQ100Tunnel Manager200CommunicationState="), EndsWith("RecvSmoothMsgCount=0."))));
    EXPECT_THAT(Diagnostics(0x9731004),
                ElementsAre(AllOf(StartsWith("TNQTunnelCount=7, LspCount=0"), EndsWith("NsrLspAgingCount=9."))));
}

class Health : public PlatformLogs {
protected:
    // Exceptions pass two switches. The global one goes on here for all tests, and the test for
    // the other turns ucTavuAppSwitch off.
    Health() { ctx.config.ucTavuGlobalSwitch = true; }

    void Store(HealthCode code, const std::string& text) { TNQ_StoreTavuHealthErrorInfo(code, text, ctx); }
    std::vector<std::string> Logged() { return Diagnostics(0x9061072); }

    // Component 66 is the one that gets the exceptions; a query for 65 comes back empty even when
    // some are stored.
    static sim::Atom Query(uint32_t pageSize = 100, uint32_t component = 66) {
        return sim::Atom::Query(CLASSID_DIMDYN_TETAVUINFO, {{1, be32{component}}}, pageSize);
    }

    std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        for (const auto& record : config.Display<diag::HealthRecord>(Query())) texts.push_back(record.text);
        return texts;
    }
};

TEST_F(Health, RepeatsAreCountedForTenMinutes) {
    // The texts leave their parenthesis open, because the suffix with the count closes it.
    for (const char* text : {"(first", "(second", "(third"}) Store(HealthCode::AllocLabelFail, text);
    EXPECT_THAT(Logged(), ElementsAre("[ALLOC_LABEL_FAIL](first SuppressedNum:0)"));
    // The stored exception keeps the text of the first and counts the two repeats, while the log
    // has so far seen only the first.
    EXPECT_THAT(Shown(), ElementsAre("(first SuppressedNum:2)"));
    Advance(10min);
    Store(HealthCode::AllocLabelFail, "(fourth");
    // When the ten minutes are over, the first text is logged again with its count of 2, and the
    // fourth exception starts a new period at 0.
    EXPECT_THAT(Logged(), ElementsAre(_, EndsWith("(first SuppressedNum:2)"), EndsWith("(fourth SuppressedNum:0)")));
}

// ComponentAge is stored but not logged. ResendWithFes logs every exception and stores the last
// two. ResendWithBfd counts repeats, and with none to count it logs no second record after eleven
// minutes.
TEST_F(Health, EachCodeHasItsOwnWayOfBeingLogged) {
    Store(HealthCode::ComponentAge, "aged");
    for (const char* text : {"1", "2", "3"}) Store(HealthCode::ResendWithFes, text);
    Store(HealthCode::ResendWithBfd, "(bfd");
    // An empty text and one of 513 characters are both refused and leave neither a log record nor
    // a stored exception.
    Store(HealthCode::BatchBackupTooLong, "");
    Store(HealthCode::BatchBackupTooLong, std::string(513, 'x'));
    Store(HealthCode::BatchBackupTooLong, "slow");
    Advance(11min);
    EXPECT_THAT(Logged(), ElementsAre("[RESENDMSG_WITH_FES]1", "[RESENDMSG_WITH_FES]2", "[RESENDMSG_WITH_FES]3",
                                      "[RESENDMSG_WITH_BFD](bfd SuppressedNum:0)", "[TAVU_EXCEPTION]slow"));
    EXPECT_THAT(Shown(), ElementsAre("aged", "(bfd SuppressedNum:0)", "2", "3", "slow"));
}

TEST_F(Health, NothingIsStoredOrShownWhileTheSwitchIsOff) {
    Store(HealthCode::ResendWithFes, "on");
    EXPECT_THAT(config.Display<diag::HealthRecord>(Query(100, 65)), IsEmpty());
    ctx.config.ucTavuAppSwitch = HealthSwitch::Off;
    Store(HealthCode::ResendWithFes, "off");
    // The one record dates from before the switch went off. The exception stored at that time
    // still exists then, but is no longer shown.
    EXPECT_THAT(Logged(), SizeIs(1));
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(Health, AnExceptionLostForLackOfMemoryDoesNotSilenceItsCode) {
    firstBoard.Platform().memory.FailAllocation(2, TNQ_MemHandleId(MemClass::Diagnostics));
    Store(HealthCode::LspError, "(lost");
    EXPECT_THAT(firstBoard.TakeFaults(), SizeIs(1));
    Store(HealthCode::LspError, "(kept");
    // Had the lost exception opened the ten minutes for its code, this one would have been counted
    // as a repeat and nothing would be shown.
    EXPECT_THAT(Shown(), ElementsAre("(kept SuppressedNum:0)"));
}

TEST_F(Health, PagesHoldWholeCodesAndAlwaysMoveOn) {
    for (HealthCode code : {HealthCode::ComponentAge, HealthCode::FlowCtrlFesTotal, HealthCode::ResendWithFes}) {
        Store(code, "older");
        Store(code, "newer");
    }
    // Three codes with two exceptions each make six records. A page takes a code whole or leaves
    // it for the next page, except that the first always goes in: a size of 1 still gives 2. With
    // 3, a second code would make 4, so it waits; with 4 it fits. Size 0 sets no limit.
    const std::pair<uint32_t, std::vector<size_t>> cases[] = {{1, {2, 2, 2}}, {2, {2, 2, 2}}, {3, {2, 2, 2}},
                                                              {4, {4, 2}},    {6, {6}},       {0, {6}}};
    for (const auto& [pageSize, expected] : cases) {
        std::vector<size_t> sizes;
        for (const auto& page : config.Pages(Query(pageSize))) sizes.push_back(page.records.size());
        EXPECT_EQ(sizes, expected) << pageSize;
    }
}

TEST(HealthText, ShowsEachFormOfKey) {
    const Ipv4LspId ids{0x02020202, 0x01010101, 0x03030303, 9};
    const TNQ_P2MP_SUB_LSP_KEY_S leaf{.subGroupId = 4, .subGroupOriginator = 6, .s2lDestination = 0x04040404};
    const TNQ_LSP_KEY_S ipv6 = MakeIpv6LspKey(LspKeyType::Srh, 5, 7, {});
    // The texts with a key stop before their closing parenthesis, which comes with the suppression
    // count when they are stored; the one for an aged component is complete. A key whose form does
    // not fit the text shows zeros instead of foreign fields, as for P2pVc and KeyForm::Single.
    const std::pair<HealthText, const char*> cases[] = {
        {TNQ_FormTavuHealthErrorInfoForAllocLabelFail(MakeLspKey(LspKeyType::P2p, 5, 7, ids)),
         "Failed to allocate the label. (LSPKey:IngressLsrID(1.1.1.1):TunnelID(5):EgressLsrID(2.2.2.2):LSPID(7):RSVPXCIndex(9)"},
        {TNQ_FormTavuHealthErrorInfoForAllocXcindexFail(MakeLspKey(LspKeyType::P2mp, 5, 7, ids), &leaf),
         "Failed to allocate the LSP index. (P2MPLSPKey:IngressLsrID(1.1.1.1):TunnelID(5):EgressLsrID(2.2.2.2):LSPID(7):"
         "SubGroupID(4):SubGroupOrignatorID(6):S2LDestIPAddress(4.4.4.4)"},
        {TNQ_FormTavuHealthErrorInfoForLspErr(ipv6), "TNQ detected an LSP exception. (IPV6LSPKey:TunnelID(5):LSPID(7)"},
        {TNQ_FormTavuHealthErrorInfoForLspErr(ipv6, nullptr, KeyForm::Single),
         "TNQ detected an LSP exception. (IPV6LSPKey:TunnelID(0):LSPID(0)"},
        {TNQ_FormTavuHealthErrorInfoForLspErr(MakeLspKey(LspKeyType::P2pVc, 5, 7, ids)),
         "TNQ detected an LSP exception. (LSPKey:IngressLsrID(0.0.0.0):TunnelID(0):EgressLsrID(0.0.0.0):LSPID(0):RSVPXCIndex(0)"},
        {TNQ_FormTavuHealthErrorInfoForAllocFtIDFail(
             MakeTunnelKey(TunnelKeyType::Gmpls, ids.egress, 5, ids.extTunnelId)),
         "Failed to allocate the FTID index. (TnlKey:IngressLsrID(1.1.1.1):TunnelID(5):EgressLsrID(2.2.2.2)"},
        {TNQ_FormTavuHealthErrorInfoForComponentAge(3, "key", nullptr, 2),
         "An Object aged on Component [Component].(AgeObject=[3], AgeDataKey=[key], DiscardLogNum=[2])."},
    };
    for (const auto& [text, expected] : cases) EXPECT_STREQ(text.c_str(), expected);
}

TEST_F(PlatformLogs, ALabelFailureIsLoggedInTheTermsOfItsLsp) {
    TNQ_LSP_CB_S lsp{};
    // Three different addresses, so that a mix-up of egress, extended tunnel id and sender would
    // show in the text.
    lsp.key = MakeLspKey(LspKeyType::P2p, 5, 7, {0xB, 0xA, 0xC});
    TNQ_DiagLog_Label_Alloc_Fail({.tlvType = 1, .returnCode = 3}, &lsp, ctx);
    // The binding-sid form describes the label alone and needs no LSP, so null is allowed here.
    TNQ_DiagLog_Label_Alloc_Fail({.tlvType = 12, .staticLabelType = 2, .label = 99, .returnCode = 3}, nullptr, ctx);
    // From here on the LSP has a static key, and neither of the two calls that follow leaves a
    // record.
    lsp.key = MakeStaticCrLspKey(1);
    TNQ_DiagLog_Label_Alloc_Fail({.tlvType = 1}, &lsp, ctx);
    TNQ_DiagLog_Label_Alloc_Fail({.tlvType = 12, .staticLabelType = 1}, &lsp, ctx);
    EXPECT_THAT(
        Diagnostics(0x9061066),
        ElementsAre(
            "TNQ alloc label unsuccessful, TlvType=1,Lsp_Type=1,LspId=7,TunnelID=5,TunnelExtId=0xa,EgressAddr=0xb,SenderAddr=0xc,ReturnCode=3",
            "TNQ alloc binding-sid label unsuccessful, TlvType=12,StaticLabelType=2,Label=99,ReturnCode=3"));
}

}  // namespace
