// The engines' static-LSP entry against bytes written out by hand, its packers, and its resynchronisation stage.
#include "fes/feature_download.h"
#include "fes/feature_encode.h"
#include "fes/resync.h"
#include "tests/fes/engine_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Checks the bytes of a static LSP's entry, then what reaches the simulated engine and how the
// resynchronisation walks these LSPs. The fixture has a bidirectional pair and a CR-LSP; the
// cross-connect indexes come from their control blocks, and the remaining fields from records in
// ctx.slspm that share the LSP's name ID. An engine holds one entry for a name ID, so both
// directions of a pair give the same bytes and a delete of either removes it. In the
// resynchronisation tests `pass` is carried from turn to turn and says where the next one starts.
std::string Download(const std::string& length) {
    return length + " 00 06 00000007 000a 0000 00000007  0002 0008 00000003 00000000 ";
}

class StaticLspEntry : public EngineTest {
protected:
    StaticLspEntry() {
        ctx.self.VrIndex = 3;
        ctx.self.LsrID = 0x0A0A0A0A;
        bi.LspNameId = 0x11;
        bi.LsrRole = NodeRole::Transit;
        bi.TunnelId = 0x64;
        bi.IngressLsrId = 0x01010101;
        bi.EgressLsrId = 0x02020202;
        bi.ucLoopbackFlag = 1;
        ctx.slspm.biSlsps.Insert(bi);
        cr.uiLspNameId = 0x22;
        cr.LsrRole = NodeRole::Transit;
        // The entry gives these two addresses in the opposite order: 03030303 first, then
        // 04040404.
        cr.tunnelKey = MakeTunnelKey(TunnelKeyType::None, 0x04040404, 0x65, 0x03030303);
        ctx.slspm.crLsps.Insert(cr);

        // Each direction's reverse index is the other's own, which is how the backward LSP can
        // still give 0x31 before 0x32. The CR-LSP is given no reverse index, and its entry shows
        // 00000000 there.
        forward.LspXcIndex = 0x31;
        forward.RvsXcIndex = 0x32;
        backward.LspXcIndex = 0x32;
        backward.RvsXcIndex = 0x31;
        crLsp.LspXcIndex = 0x33;
    }

    void TearDown() override {
        // The records are members of this fixture and have to leave the tables before they are
        // destroyed. The pair's may be out already, as one test erases it itself.
        if (bi.link.IsLinked()) ctx.slspm.biSlsps.Erase(bi);
        ctx.slspm.crLsps.Erase(cr);
        EngineTest::TearDown();
    }

    std::pair<Result, std::string> Pack(FesiPacker<const FesiStaticLspEntry> packer, const TNQ_LSP_CB_S& lsp,
                                        uint16_t oper, uint16_t room = 1000) {
        FesiStaticLspEntry entry{};
        // Nothing but the key is copied from the LSP, so whatever else appears in the bytes was
        // looked up in ctx by the packer.
        entry.keyType = lsp.key.type;
        entry.id = lsp.key.slsp;
        const TNQ_FESI_PACK_INFO_S pack{.usOper = oper, .usBufLen = room, .uiSeqNum = 7};
        // Filled with 0xEE so that a byte the packer reserved but never set does not pass for a
        // zero field.
        std::vector<uint8_t> buffer(room, 0xEE);
        TlvWriter out(buffer);
        const Result result = packer(pack, entry, out, ctx);
        return {result, HexText(out.Written())};
    }

    std::string Update(const TNQ_LSP_CB_S& lsp) { return Pack(TNQ_PackFesiTlvStaticLsp, lsp, FESI_OPER_UPDATE).second; }

    TNQ_SLSPM_BISTATICLSP_S bi{};
    TNQ_SLSPM_STATIC_CRLSP_S cr{};
    TNQ_LSP_CB_S& forward = AddLsp(MakeBiStaticLspKey(0x11, SlspDirection::Forward));
    TNQ_LSP_CB_S& backward = AddLsp(MakeBiStaticLspKey(0x11, SlspDirection::Backward));
    TNQ_LSP_CB_S& crLsp = AddLsp(MakeStaticCrLspKey(0x22));
};

// The entry is the pair's: from either direction it names the forward cross-connect first.
TEST_F(StaticLspEntry, BothDirectionsNameTheForwardCrossConnectFirst) {
    // Four bytes of type and length and then 0x1c, or 28, of content make the 32 bytes that the
    // limits of room below rely on.
    EXPECT_EQ(Update(forward), HexText("01a7 001c 0300 0018 00000011 00000031 00000032 01 00 0064 01010101 02020202"));
    EXPECT_EQ(Update(backward), HexText("01a7 001c 0300 0018 00000011 00000031 00000032 01 00 0064 01010101 02020202"));
    EXPECT_EQ(Update(crLsp), HexText("01a7 001c 0300 0018 00000022 00000033 00000000 00 00 0065 03030303 04040404"));
}

TEST_F(StaticLspEntry, AnIngressNamesItsBoundTunnelAndAnEgressItself) {
    AddTunnel(0x70);
    // Ties LSP name 0x11 to tunnel 0x70. At the ingress 0070 therefore replaces the record's 0064,
    // and the last address is no longer the record's 02020202.
    TNQ_SLSPM_REQ_NODE_S binding{.LspNameId = 0x11, .TnlNameId = 0x70};
    ctx.slspm.reqNodes.Insert(binding);
    bi.LsrRole = NodeRole::Ingress;
    EXPECT_EQ(Update(forward), HexText("01a7 001c 0300 0018 00000011 00000031 00000032 01 00 0070 01010101 09090909"));

    // At the egress the node's own LSR ID, 0a0a0a0a, stands in the last field, in place of
    // 02020202 for the pair and 04040404 for the CR-LSP.
    bi.LsrRole = NodeRole::Egress;
    EXPECT_EQ(Update(forward), HexText("01a7 001c 0300 0018 00000011 00000031 00000032 01 00 0064 01010101 0a0a0a0a"));
    cr.LsrRole = NodeRole::Egress;
    EXPECT_EQ(Update(crLsp), HexText("01a7 001c 0300 0018 00000022 00000033 00000000 00 00 0065 03030303 0a0a0a0a"));
    // The binding is a local variable, so it has to leave the table before the test returns.
    ctx.slspm.reqNodes.Erase(binding);
}

TEST_F(StaticLspEntry, WithoutItsRecordOnlyTheCrossConnectsAreSent) {
    ctx.slspm.biSlsps.Erase(bi);
    // The cross-connect indexes come from the LSPs and survive the loss of the record. The 12
    // bytes after them, 1 + 1 + 2 + 4 + 4, are zero.
    EXPECT_EQ(Update(forward), HexText("01a7 001c 0300 0018 00000011 00000031 00000032 00*12"));
}

TEST_F(StaticLspEntry, PackersByOperationAndRoom) {
    // 0x28 is 40 bytes: the 28 that Download() spells out and a TLV of 12, which carries no more
    // than the name ID. The message below is 0x3c, or 60, from 28 and 32.
    EXPECT_EQ(Pack(TNQ_PackFesiMsgStaticLsp, forward, FESI_OPER_DELETE),
              std::pair(TNQ_OK, HexText(Download("0028") + "01a7 0008 0500 0004 00000011")));
    // A smooth message has the same content as an update; the operation shows as 04 where an
    // update has 03.
    EXPECT_EQ(
        Pack(TNQ_PackFesiMsgStaticLsp, crLsp, FESI_OPER_SMOOTH),
        std::pair(TNQ_OK, HexText(Download("003c") +
                                  "01a7 001c 0400 0018 00000022 00000033 00000000 00 00 0065 03030303 04040404")));
    for (auto packer : {TNQ_PackFesiMsgStaticLsp, TNQ_PackFesiTlvStaticLsp}) {
        EXPECT_EQ(Pack(packer, forward, FESI_OPER_CREATE).first, TNQ_ERR_CANNOT_PACK);
    }
    // The limits are the exact sizes: 60 and 40 bytes for a whole update and delete, 32 and 12 for
    // the TLV alone.
    EXPECT_EQ(Pack(TNQ_PackFesiMsgStaticLsp, forward, FESI_OPER_UPDATE, 59).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgStaticLsp, forward, FESI_OPER_UPDATE, 60).first, TNQ_OK);
    EXPECT_EQ(Pack(TNQ_PackFesiMsgStaticLsp, forward, FESI_OPER_DELETE, 39).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvStaticLsp, forward, FESI_OPER_UPDATE, 31).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvStaticLsp, forward, FESI_OPER_DELETE, 11).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackFesiTlvStaticLsp, forward, FESI_OPER_DELETE, 12).first, TNQ_OK);

    // An LSP released since its update was queued is not sent; its delete is.
    TNQ_LSP_CB_S gone{};
    // No LSP was added under 0x23, so the lookup for an update finds nothing. Pack() reads only
    // the key of `gone`, which is why a bare local will do.
    gone.key = MakeStaticCrLspKey(0x23);
    for (auto packer : {TNQ_PackFesiMsgStaticLsp, TNQ_PackFesiTlvStaticLsp}) {
        EXPECT_EQ(Pack(packer, gone, FESI_OPER_UPDATE).first, TNQ_ERR_CANNOT_PACK);
        EXPECT_EQ(Pack(packer, gone, FESI_OPER_DELETE).first, TNQ_OK);
    }
}

TEST_F(StaticLspEntry, ADownloadReachesEveryEngineThatTakesTheTable) {
    TNQ_DownloadToAllFESForSlsp(forward, FESI_OPER_UPDATE, ctx);
    TNQ_DownloadToAllFESForSlsp(crLsp, FESI_OPER_UPDATE, ctx);
    Settle();
    ASSERT_EQ(tables.staticLsps.size(), 2U);
    // The update went out under the forward key and the delete goes under the backward one; both
    // stand for name ID 0x11, so the CR-LSP's entry is the one left.
    TNQ_DownloadToAllFESForSlsp(backward, FESI_OPER_DELETE, ctx);
    Settle();
    EXPECT_EQ(tables.staticLsps.size(), 1U) << "one delete takes both directions of the pair";
}

// ---- Resynchronisation ----

class StaticLspResync : public StaticLspEntry {
protected:
    // Packs one message of the resynchronisation and lists the types of the objects in it. `pass`
    // is changed by the call, so a second call goes on from where the first one stopped.
    std::vector<uint16_t> Turn(size_t size = TNQ_MAX_MSG_LEN) {
        std::vector<uint8_t> room(size);
        TlvWriter out(room);
        TNQ_PackProcFesiSmoothMsgSLsp(pass, out, ctx);
        std::vector<uint16_t> types;
        for (TlvReader objects(out.Written()); auto object = objects.Next();) types.push_back(object->type);
        return types;
    }

    // The key is left at its initial value, from which the first turn reaches all the static LSPs.
    FesiPass pass = [] {
        FesiPass start{};
        start.usTableId = FESI_TABLE_P2P;
        start.stage = FESI_STAGE_STATIC_LSP;
        return start;
    }();
};

TEST_F(StaticLspResync, APairIsSentOnceFromItsForwardDirection) {
    // Not a static LSP, so this stage must not send it.
    AddLsp(P2pKeyOf(5));
    const uint32_t backwardBefore = ctx.fes.uiFesSmoothSlspBackwardNum;
    // Three static LSPs make two objects, one for the pair and one for the CR-LSP; the backward
    // direction is counted instead of sent.
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_STATIC_LSP, TLV_FESI_STATIC_LSP));
    EXPECT_EQ(ctx.fes.uiFesSmoothSlspBackwardNum, backwardBefore + 1);
    EXPECT_EQ(pass.stage, FESI_STAGE_REVERSE_LSP);
}

TEST_F(StaticLspResync, ALoneForwardDirectionIsPassedOverAndCounted) {
    // Name 0x12 has no backward LSP, so the two objects expected are still those of the fixture.
    AddLsp(MakeBiStaticLspKey(0x12, SlspDirection::Forward));
    const uint32_t before = ctx.fes.uiFesSmoothSlspNoRvsNum;
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_STATIC_LSP, TLV_FESI_STATIC_LSP));
    EXPECT_EQ(ctx.fes.uiFesSmoothSlspNoRvsNum, before + 1);
}

TEST_F(StaticLspResync, AFullMessageResumesAtTheLspThatDidNotFit) {
    const uint32_t fullBefore = ctx.fes.uiFesSmoothTnnlBufFullNum;
    // The first object takes 32 bytes and leaves 31, one too few for the second.
    EXPECT_THAT(Turn(32 + 31), ElementsAre(TLV_FESI_STATIC_LSP));
    EXPECT_EQ(ctx.fes.uiFesSmoothTnnlBufFullNum, fullBefore + 1);
    EXPECT_EQ(pass.stage, FESI_STAGE_STATIC_LSP);
    // The key kept is that of the LSP still to be sent, not of the last one sent. The next turn
    // has to start with this key itself, or the CR-LSP would be lost.
    EXPECT_EQ(pass.lspKey, crLsp.key);
    EXPECT_THAT(Turn(32), ElementsAre(TLV_FESI_STATIC_LSP));
    EXPECT_EQ(pass.stage, FESI_STAGE_REVERSE_LSP);
}

TEST_F(StaticLspResync, AnotherTableOrAKeyBehindEveryStaticLspEndsTheStage) {
    // This key sorts behind the static LSPs, so the walk finds none and has to move on to the next
    // stage instead of staying here.
    pass.lspKey = MakeRingLspKey(1, 1, RingLspType::EastWorking);
    EXPECT_THAT(Turn(), IsEmpty());
    EXPECT_EQ(pass.stage, FESI_STAGE_REVERSE_LSP);

    // The turn before has moved the stage on, so it is set back. The key now has static LSPs from
    // it onwards, which leaves the table as the reason that nothing is sent.
    pass.stage = FESI_STAGE_STATIC_LSP;
    pass.lspKey = forward.key;
    pass.usTableId = FESI_TABLE_P2MP;
    EXPECT_THAT(Turn(), IsEmpty());
    EXPECT_EQ(pass.stage, FESI_STAGE_REVERSE_LSP);
}

}  // namespace
