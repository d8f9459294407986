/*
 * Drives the ring of display event records and the message logs kept by each tunnel, then reads
 * both straight from the component's context. The first fixture numbers its writes, so the number
 * in a record tells which write made it. The second builds on it and links a tunnel and three LSPs
 * of its own into the store, where the log functions look them up. Those objects belong to the
 * fixture, so they have to leave the store before it is destroyed.
 */
#include "display/black_box.h"

#include "display/tunnel_log.h"
#include "frame/debug.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"

namespace {

using namespace testing;
using enum BlackBoxEvent;

class BlackBox : public ComponentTest {
protected:
    // The numbering runs on across calls: Write(1) after Write(300) records 301 as its XC index. A
    // write that is lost still uses up its number.
    void Write(uint32_t count) {
        while (count--) TNQ_NotifyFesNhlfeRecoredBlackBox(Update, ++written, 0, ctx);
    }

    // The cursor is the key of the record written last, not of the next slot.
    const TNQ_BLACKBOX_RECORD_S& Newest() { return *ring.records.Find(ring.cursor); }
    std::string NewestText() { return Newest().text.Make().c_str(); }

    TNQ_BLACKBOX_RING_S& ring = ctx.diag.blackBox;
    uint32_t written = 0;
};

TEST_F(BlackBox, OverwritesItsOldestRecordsInPlace) {
    // The first write lands in slot 2 and the slots run to 257, so write 257 is back in slot 2 and
    // write 300 is in slot 2 + 43 = 45. The slot after it holds write 45, the oldest of the 256
    // left.
    Write(300);
    EXPECT_EQ(ring.records.Size(), 256U);
    EXPECT_EQ(ring.cursor, 45U);
    EXPECT_EQ(Newest().key.xcIndex, 300U);
    EXPECT_EQ(ring.records.FindNext(ring.cursor)->key.xcIndex, 45U);

    TNQ_ResetAllLastErr(ctx);
    Write(1);
    EXPECT_EQ(ring.records.Size(), 1U);
    EXPECT_EQ(ring.cursor, 2U);
}

TEST_F(BlackBox, GrowsWithItsFlagAndNeverShrinks) {
    // 510 writes leave the cursor at 255. With the flag set, twelve more pass slots 256 and 257,
    // which exist already, and then make 258 to 267: ten new records, 266 in all.
    Write(256 + 254);
    ring.RecordMaxCntFlag = true;
    Write(12);
    EXPECT_THAT(firstBoard.TakeFaults(), SizeIs(2));  // the two slots between the cursor and the end
    EXPECT_EQ(ring.records.Size(), 266U);

    // Clearing the flag frees nothing, but the cursor goes from 267 straight back to slot 2.
    ring.RecordMaxCntFlag = false;
    Write(1);
    EXPECT_EQ(ring.records.Size(), 266U);
    EXPECT_EQ(ring.cursor, 2U);
}

TEST_F(BlackBox, LosesARecordWithoutMemory) {
    // The write that finds no memory leaves the cursor alone, so the second write takes the slot
    // the first would have had.
    firstBoard.Platform().memory.FailAllocation(1);
    Write(2);
    EXPECT_EQ(ring.cursor, 2U);
    EXPECT_EQ(Newest().key.xcIndex, 2U);
}

TEST_F(BlackBox, ATextOutlivesItsObject) {
    auto tunnel = std::make_unique<TNQ_TUNNEL_CB_S>();
    tunnel->TunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 2, 5, 0x01010101);
    tunnel->FTunnelId = 0x10;
    tunnel->PriLspXcIndex = 0x11;
    tunnel->SecLspXcIndex = tunnel->WorkingLspXcIndex = 0x12;
    TNQ_NotifyFesTnlRecoredBlackBox(Update, *tunnel, ctx);
    // Destroyed before the text is made, so the record has to hold the values themselves and not
    // refer to the tunnel.
    tunnel.reset();
    EXPECT_EQ(
        NewestText(),
        "Type: NOTIFY, Event: UPDATE, Key: 1.1.1.1:5, FtId: 0x10, PriXC: 0x11, BkpXC: 12, switch: SECONDARY.\r\n");
    EXPECT_EQ(Newest().key.ingressLsrId, 0x01010101U);
}

TEST_F(BlackBox, OptionalPartsOfATextComeOnlyWhenGiven) {
    const BlackBoxDirection received = BlackBoxDirection::Receive;
    TNQ_RecordNotifyGfdCrcInfoBlackBox({{1, 2}, 3, {{4, 5, 6, 7, 10}}}, received, Subscribe, ctx);
    EXPECT_EQ(
        NewestText(),
        "Type: RECEIVE, Event: SUBSCRIBE, Key: 0x1:0x2, RetCode: 0x3, Type:4, Flag:5, Coe:6, Power: 7, LsrId:a.\r\n");
    TNQ_RecordNotifyGfdEgressOamInfoBlackBox({true, 10, 5}, OamAlarm{1, 2, 3}, received, Subscribe, ctx);
    EXPECT_EQ(
        NewestText(),
        "Type: RECEIVE, Event: SUBSCRIBE, LsrId: 0xa, TunnelId: 5, AlarmType: 1, DetectType: 2, FeNodeId: 3.\r\n");
    TNQ_RecordGtpoamEgressOamInfoBlackBox({.lspNameIndex = 11}, {}, received, Delete, ctx);
    EXPECT_EQ(NewestText(), "Type: RECEIVE, Event: DELETE, LspNameIndex: 0xb.\r\n");
    // The lead takes 27 characters and the padded argument at least 175, together 202 or more, yet
    // 179 come out: a longer text is cut there.
    TNQ_RecordBfdBlackBox(received, Create, BlackBoxText().Append("%175s", ""), ctx);
    EXPECT_THAT(NewestText(), AllOf(StartsWith("Type:RECEIVE,Event:CREATE, "), SizeIs(179)));
}

TEST_F(BlackBox, SomeEventsLeaveNoRecord) {
    TNQ_NotifyFesXcAttrRecoredBlackBox(Update, 1, MakeLspKey(LspKeyType::P2p, 5, 1, {}), ctx);
    TNQ_NotifyFesFlowCtrlRecoredBlackBox(ctx.peers.supportChannel, ctx);
    TNQ_BfdiMsgOperRecordBlackbox({.lspIndex = 1, .lspType = TNQ_LSP_TYPE_P2P}, BfdiMsgOper::AddEncoded, ctx);
    TNQ_BfdiMsgOperRecordBlackbox({.lspIndex = 0, .lspType = TNQ_LSP_TYPE_SRTE}, BfdiMsgOper::AddEncoded, ctx);
    EXPECT_TRUE(ring.records.Empty());
}

// A tunnel with an LSP in its primary slot, one in that slot's make-before-break slot, and one in none.
class TunnelLogs : public BlackBox {
protected:
    TunnelLogs() {
        tunnel.TunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 2, 5, 1);
        tunnel.StId = 7;
        tunnel.FTunnelId = 8;
        tunnel.PriLspXcIndex = 1;
        tunnel.PriMbbLspXcIndex = 2;
        ctx.tunnels.byKey.Insert(tunnel);
        ctx.tunnels.byStId.Insert(tunnel);
        ctx.tunnels.byFtId.Insert(tunnel);
        for (uint16_t id = 1; TNQ_LSP_CB_S & lsp : lsps) {
            lsp.key = MakeLspKey(LspKeyType::P2p, 5, id, {2, 1, 1});
            lsp.LspXcIndex = id++;
            ctx.lsps.byXcIndex.Insert(lsp);
        }
    }

    void TearDown() override {
        TNQ_DeleteLogInfo4TunnelCb(tunnel, ctx);
        TNQ_RemoveTunnelCbFromTree(tunnel, ctx);
        while (ctx.lsps.byXcIndex.PopFirst()) {
        }
        BlackBox::TearDown();
    }

    TNQ_TUNNEL_CB_S tunnel{};
    std::array<TNQ_LSP_CB_S, 3> lsps{};
};

TEST_F(TunnelLogs, TheTunnelAgentsLogKeepsTheLastFiveChanges) {
    // All eight calls reach the ring, but the tunnel's log skips a color equal to the one before.
    // That leaves six, and the sixth pushes out color 1.
    for (uint32_t color : {1, 2, 2, 3, 4, 5, 6, 6}) {
        tunnel.Color = color;
        TNQ_NotifyTnlmCrcInfoRecoredBlackBox(Update, tunnel, 1, 1, ctx);
    }
    std::vector<uint32_t> colors;
    for (const auto& record : tunnel.TnlmLogList) colors.push_back(record.color);
    EXPECT_THAT(colors, ElementsAre(2, 3, 4, 5, 6));
    EXPECT_EQ(ring.records.Size(), 8U);
}

TEST_F(TunnelLogs, AnLspsMessagesGoToTheLogOfItsSlot) {
    for (const TNQ_LSP_CB_S& lsp : lsps) {
        const BfdLogSession answer{.subject = BfdLogSubject::Lsp, .stId = 7, .xcIndex = lsp.LspXcIndex};
        TNQ_Log_FillAddBfdInfoAck(answer, ctx);
        TNQ_LOG_FillBfdAckMsgType(answer, 2, ctx);
    }
    // LSPs 1 and 2 share this log, as the make-before-break slot counts with its primary. Their
    // four calls leave two records, and the third LSP, being in no slot, leaves none.
    ASSERT_EQ(tunnel.PriLspBfdLogList.Size(), 2U);
    EXPECT_EQ(tunnel.PriLspBfdLogList.First()->msgType, 2);
    EXPECT_EQ(tunnel.PriLspBfdLogList.Last()->msgType, 0);
    EXPECT_TRUE(tunnel.SecLspBfdLogList.Empty());

    tunnel.SecLspXcIndex = 3;
    tunnel.LspBfdPara = {.uiTx = 10, .OneArm = 1, .BFDOption = 1, .Crcflag = 1};
    const TNQ_LOG_BFD_INFO_S* add = TNQ_Log_CreateLspBfdInfo(lsps[2], nullptr, ctx);
    TNQ_Log_FillAddBfdInfo(lsps[2], ctx);
    // The fill writes into the record that the create call returned and appends no other, so the
    // pointer is still the last of the log.
    ASSERT_EQ(add, tunnel.SecLspBfdLogList.Last());
    EXPECT_THAT(std::tie(add->tx, add->sessType, add->primaryFlag, add->xcType, add->ftId),
                FieldsAre(10, 0x0C, 1, 3, 8));
}

TEST_F(TunnelLogs, AFullLogReusesItsOldestRecordAsNew) {
    TNQ_LOG_FillGfdTnlMsgType(8, 4, ctx);
    // Ten answers with codes 1 to 10 fill the log. The message sent next takes over the record of
    // code 1, moved to the end with its code back at 0.
    for (uint32_t code = 1; code <= 10; ++code) TNQ_Log_FillGfdSubTnlInfoAck({.retCode = code, .ftId = 8}, ctx);
    TNQ_Log_FillGfdSubTnlInfoByFTID(8, ctx);
    EXPECT_EQ(tunnel.TnlGfdLogList.Size(), 10U);
    EXPECT_EQ(tunnel.TnlGfdLogList.First()->retCode, 2U);
    EXPECT_EQ(tunnel.TnlGfdLogList.Last()->retCode, 0U);
    EXPECT_EQ(tunnel.TnlGfdLogList.Last()->direction, LogDirection::Sent);
}

}  // namespace
