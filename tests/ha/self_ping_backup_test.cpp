// Self-ping in the backup: the capability, result and white-list TLVs against bytes written by hand, and
// what the standby makes of them.
#include "ha/feature_standby.h"
#include "selfping/backup.h"
#include "selfping/self_ping.h"
#include "tests/ha/backup_test.h"

namespace {

// A message header without its 2-byte length, which each expected text puts in front: type 1 and
// serial number 5, then four zero bytes.
const std::string kHeader = "00 01 00000005 00000000";
const std::string kKey = "000a 0014 09090909 0001 0005 01010101 01010101 00000000";
// Sub-TLV 129, 20 bytes with its header: the capability is on, the duration is 30 (0x1e), and the
// session id is 1, 5, 0x11223344.
const std::string kCapOn = "0081 0010 01 000000 0000001e 0001 0005 11223344";
// Sub-TLV 131, 44 bytes with its header: status 2, duration 30, start and end time, then 1
// received and 3 sent. In the times 07ea is 2026, and 000001f4 is 500 milliseconds.
const std::string kResult =
    "0083 0028 02 000000 0000001e 07ea 0c 1d 10 11 12 02 000001f4 07ea 0c 1d 10 11 13 02 00000064 00000001 00000003";
const std::string kWlKey = "01010101 09090909 2137 c006";

// Holds one ingress LSP on which both roles are tried. For the master's side Probed fills it and
// Pack writes it; for the standby's side it starts without self-ping and the handlers fill it.
class SelfPingBackup : public BackupTest {
protected:
    // An LSP whose run has had three probes out and one back.
    void Probed() {
        lsp.selfPingCap = 1;
        lsp.selfPingNode = TNQ_CreateSelfPingNode({1, 5, 0x11223344}, ctx);
        lsp.selfPingInfo = TNQ_CreateSelfPingInfo(ctx);
        *lsp.selfPingInfo = {TNQ_SELFPING_STATUS_SUCCESS,        30, {2026, 12, 29, 16, 17, 18, 2, 500},
                             {2026, 12, 29, 16, 17, 19, 2, 100}, 1,  3};
    }

    // The entry carries only the kind and the LSP's key, so a packer has to look the LSP up and
    // writes its state as of the time of packing.
    std::pair<Result, std::string> Pack(HaiPacker* packer, HaiKind kind, size_t room) {
        HaiLspKeyEntry entry{};
        entry.kind = kind;
        entry.key = lsp.key;
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = packer(entry, TNQHAI_PACK_PARA_S{.usMsgType = 1, .uiMsgSn = 5}, out, ctx);
        return {result, HexText(out.Written())};
    }

    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(5), NodeRole::Ingress);
};

// The capability takes 12 + 4 + 24 for the key + 20 = 60 bytes as a message and 48 as a bare TLV;
// the result takes 84 and 72. The batch TLV has no key in it, so its length is 20 + 44 = 64, or
// 0x40.
TEST_F(SelfPingBackup, TheMasterWritesTheCapabilityTheResultAndTheBatchAsTheLspIsWhenPacked) {
    Probed();
    EXPECT_EQ(Pack(TNQ_PackRbUpdSelfPingCapMsg, HaiKind::SelfPingCap, 59).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackRbUpdSelfPingCapMsg, HaiKind::SelfPingCap, 60),
              std::pair(TNQ_OK, HexText("003c " + kHeader + " 007d 002c " + kKey + kCapOn)));
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdSelfPingCap, HaiKind::SelfPingCap, 48).second,
              HexText("007d 002c " + kKey + kCapOn));
    EXPECT_EQ(Pack(TNQ_PackRbUpdSelfPingResultMsg, HaiKind::SelfPingResult, 84).second,
              HexText("0054 " + kHeader + " 0082 0044 " + kKey + kResult));
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdSelfPingResult, HaiKind::SelfPingResult, 71).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(HexText(sim::Compose([&](TlvWriter& out) { TNQ_EncodeTnqHaiSelfPingTlv(lsp, out, ctx); })),
              HexText("007c 0040 " + kCapOn + kResult));

    // Without its info and node the LSP is packed as failed, and a gone LSP is not packed at all.
    TNQ_ReleaseSelfPing(lsp, ctx);
    // The flag is on with neither node nor info, and the result then carries status 4 and 39 zero
    // bytes in place of times and counts.
    lsp.selfPingCap = 1;
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdSelfPingResult, HaiKind::SelfPingResult, 72).second,
              HexText("0082 0044 " + kKey + "0083 0028 04 00*39"));
    HaiLspKeyEntry gone{};
    gone.kind = HaiKind::SelfPingCap;
    gone.key = P2pKeyOf(6);
    std::vector<uint8_t> buffer(100);
    TlvWriter out(buffer);
    EXPECT_EQ(TNQ_PackRbUpdSelfPingCapMsg(gone, {.usMsgType = 1}, out, ctx), TNQ_ERR_CANNOT_PACK);

    // The entry holds the whole white-list key, so the removal is packed without an LSP: 12 + 4 +
    // 12 = 28 bytes.
    HaiKeyEntry<SelfPingWhiteListKey> wl{};
    wl.kind = HaiKind::SelfPingWhiteList;
    wl.key = {0x01010101, 0x09090909, 0x2137C006};
    std::vector<uint8_t> room(28);
    TlvWriter message(room);
    ASSERT_EQ(TNQ_PackRbUpdSelfPingDelWlMsg(wl, {.usMsgType = 1, .uiMsgSn = 5}, message, ctx), TNQ_OK);
    EXPECT_EQ(HexText(message.Written()), HexText("001c " + kHeader + " 0085 000c " + kWlKey));
}

// The steps follow a run. Capability on creates the node, the info and the white-list entry; the
// result ends the run; the white-list entry goes by a message of its own; capability off drops the
// info.
TEST_F(SelfPingBackup, TheStandbyFollowsCapabilityResultAndWhiteList) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    const auto bytes = [](const std::string& hex) { return Hex(hex); };
    const auto capOn = bytes("007d 002c " + kKey + kCapOn);
    ASSERT_EQ(TNQ_SlaveProcRBSelfPingCap(TlvAt(capOn), ctx), TNQ_OK);
    ASSERT_NE(lsp.selfPingNode, nullptr);
    EXPECT_EQ(lsp.selfPingNode->sessionId.random, 0x11223344U);
    EXPECT_EQ(lsp.selfPingInfo->status, TNQ_SELFPING_STATUS_CHECKING);
    EXPECT_EQ(lsp.selfPingInfo->duration, 30U);
    ASSERT_EQ(ctx.selfPing.whiteList.Size(), 1U);
    EXPECT_TRUE(ctx.selfPing.whiteList.First()->AddFlag);
    // The same capability again changes nothing, whatever else it says.
    EXPECT_EQ(TNQ_SlaveProcRBSelfPingCap(TlvAt(bytes("007d 002c " + kKey + "0081 0010 01 000000 00000063 00*8")), ctx),
              TNQ_OK);
    EXPECT_EQ(lsp.selfPingInfo->duration, 30U);

    const auto result = bytes("0082 0044 " + kKey + kResult);
    ASSERT_EQ(TNQ_SlaveProcRBSelfPingResult(TlvAt(result), ctx), TNQ_OK);
    // The result takes the session's node off the LSP but keeps the info, which now holds the
    // outcome.
    EXPECT_EQ(lsp.selfPingNode, nullptr);
    EXPECT_EQ(lsp.selfPingInfo->status, TNQ_SELFPING_STATUS_SUCCESS);
    EXPECT_EQ(std::pair(lsp.selfPingInfo->receiveCount, lsp.selfPingInfo->sendCount), std::pair(1U, 3U));
    EXPECT_EQ(lsp.selfPingInfo->endTime.millisecond, 100U);
    // The standby keeps the white-list node until the master says it is gone.
    EXPECT_EQ(ctx.selfPing.whiteList.Size(), 1U);
    ASSERT_EQ(TNQ_SlaveProcRBSelfPingDelWl(TlvAt(bytes("0085 000c " + kWlKey)), ctx), TNQ_OK);
    EXPECT_TRUE(ctx.selfPing.whiteList.Empty());

    ASSERT_EQ(TNQ_SlaveProcRBSelfPingCap(TlvAt(bytes("007d 002c " + kKey + "0081 0010 00*16")), ctx), TNQ_OK);
    EXPECT_EQ(lsp.selfPingCap, 0);
    EXPECT_EQ(lsp.selfPingInfo, nullptr);
    // With self-ping off a result is dropped.
    EXPECT_EQ(TNQ_SlaveProcRBSelfPingResult(TlvAt(result), ctx), TNQ_OK);
    EXPECT_EQ(lsp.selfPingInfo, nullptr);
}

// The batch is applied in two steps: the first handler decodes into the record and sets the
// present flag, and the second puts the run on the LSP it is given. The self-ping TLV therefore
// needs no key.
TEST_F(SelfPingBackup, TheBatchRecordCarriesTheRunAndTheStandbyTakesItOver) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_COMMON_LSP_MSG_S record{};
    const auto batch =
        Hex("007c 0040 0081 0010 01 000000 0000001e 0001 0005 11223344 "
            "0083 0028 01 000000 0000001e 00*32");
    ASSERT_EQ(TNQ_SlaveProcBBUpdSelfPing(TlvAt(batch), record, ctx), TNQ_OK);
    EXPECT_NE(record.uiPresentFlags & TNQ_TLV_FLAG_SELFPING, 0U);
    ASSERT_EQ(TNQ_SlaveProcUpdateLspSelfping(record, lsp, ctx), TNQ_OK);
    ASSERT_NE(lsp.selfPingNode, nullptr);
    EXPECT_EQ(lsp.selfPingNode->sessionId.random, 0x11223344U);
    EXPECT_EQ(lsp.selfPingInfo->status, TNQ_SELFPING_STATUS_CHECKING);
}

// The key that a session spells from its id and LSR ids is not always its LSP's: the master may have backed up a
// session id of another tunnel, or the LSP's key has an XC index. After the promotion the run still belongs to
// the LSP that holds it: probing starts again, and the node is neither freed under the LSP nor left behind.
TEST_F(SelfPingBackup, ANewMasterRestartsARunWhoseSessionDoesNotSpellItsLspsKey) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_LSP_KEY_S withXcIndex = P2pKeyOf(6);
    withXcIndex.ipv4.rsvpXcIndex = 9;
    TNQ_LSP_CB_S& other = AddLsp(withXcIndex, NodeRole::Ingress);
    // The LSP's key says 5 where the session id says 0x0307, so a key spelled from this session
    // does not lead back to the LSP.
    const auto ofOtherTunnel = Hex("007d 002c " + kKey + "0081 0010 01 000000 0000001e 0001 0307 11223344");
    // Here the session id agrees with the key's 6 but has no place for the XC index 9, so the
    // spelled key still differs from the LSP's.
    const auto ofOtherKey =
        Hex("007d 002c 000a 0014 09090909 0001 0006 01010101 01010101 00000009 "
            "0081 0010 01 000000 0000001e 0001 0006 55667788");
    ASSERT_EQ(TNQ_SlaveProcRBSelfPingCap(TlvAt(ofOtherTunnel), ctx), TNQ_OK);
    ASSERT_EQ(TNQ_SlaveProcRBSelfPingCap(TlvAt(ofOtherKey), ctx), TNQ_OK);
    ASSERT_EQ(ctx.selfPing.sessions.Size(), 2U);

    // Only the role changes. The sessions stay as the standby's handlers built them, and the job
    // has to start them.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    TNQ_JOB_CB_S job{};
    EXPECT_EQ(TNQ_ProcSelfPingPktSendJob(job, ctx), TNQ_JOB_DONE);
    EXPECT_EQ(ctx.selfPing.sessions.Size(), 2U);
    for (TNQ_LSP_CB_S* holder : {&lsp, &other}) {
        ASSERT_NE(holder->selfPingNode, nullptr);
        EXPECT_TRUE(holder->selfPingNode->bySession.IsLinked());
        // A timer that is not 0, on a node still linked by its session, shows that the run was
        // started again.
        EXPECT_NE(holder->selfPingNode->discreteTimer, 0U);
    }
    TNQ_ReleaseSelfPing(lsp, ctx);
    TNQ_ReleaseSelfPing(other, ctx);
    // Both nodes were reached through their LSPs, so an empty tree shows that none was left
    // behind.
    EXPECT_TRUE(TNQ_IsSelfPingTreeEmpty(ctx));
}

// Each outer length covers one byte more than the content needs: 0x2d for 44, 0x45 for 68 and 0x41
// for 64. The handlers do not take the part they know and drop the rest, so the LSP stays without
// self-ping.
TEST_F(SelfPingBackup, ValuesTooLongAreRefusedAsAWhole) {
    struct Case {
        std::string hex;
        Result (*apply)(const Tlv&, TNQ_LOCAL_S&);
    } cases[] = {
        {"007d 002d " + kKey + kCapOn + "00", TNQ_SlaveProcRBSelfPingCap},
        {"0082 0045 " + kKey + kResult + "00", TNQ_SlaveProcRBSelfPingResult},
    };
    for (const Case& c : cases) {
        const auto bytes = Hex(c.hex);
        EXPECT_EQ(c.apply(TlvAt(bytes), ctx), TNQ_ERR_MSG_LENGTH) << c.hex;
    }
    TNQ_COMMON_LSP_MSG_S record{};
    const auto batch = Hex("007c 0041 " + kCapOn + kResult + "00");
    EXPECT_EQ(TNQ_SlaveProcBBUpdSelfPing(TlvAt(batch), record, ctx), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(lsp.selfPingCap, 0);
}

}  // namespace
