// The stages of a resynchronisation, and how a pass finds its place again after each message.
#include "fes/resync.h"

#include "fes/pack.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "store/tunnel_group.h"
#include "tests/fes/engine_test.h"
#include "tnq/memory.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Drives a resynchronisation by hand, one message per Turn. The place reached is kept in pass, so
// a test can change the store between two turns and see where the next one goes on. What was
// packed is also applied to tables, which then show what an engine would hold.
class FesiResync : public EngineTest {
protected:
    FesiResync() { Begin(FESI_TABLE_P2P); }

    void Begin(uint16_t tableId, FESI_SMOOTH_STAGE_E stage = FESI_STAGE_TUNNEL) {
        pass = {};
        pass.usTableId = tableId;
        // The pass belongs to one process. Packing compares this with the agent's pid and gives up
        // if they differ.
        pass.fesPid = fes.pid;
        pass.stage = stage;
    }

    // Packs the pass once, and gives the types of the objects in its message. The engine's tables take them in.
    std::vector<uint16_t> Turn(size_t size = TNQ_MAX_MSG_LEN) {
        std::vector<uint8_t> room(size);
        TlvWriter out(room);
        result = TNQ_MmgrFesiPackMsg(fes.channel, fesi::kOperSmoothData, pass, 7, out, ctx);
        message.assign(out.Written().begin(), out.Written().end());

        std::vector<uint16_t> types;
        // The objects begin behind the message prefix, so reading starts at kObjectsOffset. Each
        // one is applied in order, and one that the tables refuse fails the test that sent it.
        for (TlvReader objects(message, fesi::kObjectsOffset); auto object = objects.Next();) {
            types.push_back(object->type);
            EXPECT_TRUE(tables.Apply(*object));
        }
        return types;
    }

    // Turns until the pass is over and joins the types. A size too small for the next object would
    // leave the pass ongoing for good, so the sizes given here must hold the largest one.
    std::vector<uint16_t> Rest(size_t size = TNQ_MAX_MSG_LEN) {
        std::vector<uint16_t> types;
        do {
            std::ranges::copy(Turn(size), std::back_inserter(types));
        } while (pass.ongoing);
        return types;
    }

    FesiPass pass;
    Result result = TNQ_OK;
    std::vector<uint8_t> message;
};

TEST_F(FesiResync, AnEmptyStorePassesEveryStageAndSendsNothing) {
    std::vector<int> stages;
    while (Turn().empty() && result == TNQ_ERR_NO_ROOM) stages.push_back(pass.stage);
    // The numbers are the stages that the empty turns leave behind, one for each turn. They do not
    // rise steadily: 9 and 11 come before 5 and 8. The turn that ends the pass gives another
    // result and is not in the list.
    EXPECT_THAT(stages, ElementsAre(9, 11, 5, 8, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25));
    EXPECT_EQ(result, TNQ_PACK_PASS_OVER);
    EXPECT_EQ(fes.ucSmoothState, ACTIVE_SMOOTH_STATE_END);
}

TEST_F(FesiResync, ADataMessageIsExact) {
    ctx.self.VrIndex = 3;
    // An egress LSP with a ready in-segment gives two objects, of 40 and 24 bytes. With the prefix
    // that is 28 + 64 = 92, written 005c. The header says type 07, while the objects carry the
    // plain update operation 0300.
    AddReadyInSeg(AddLsp(P2pKeyOf(0x64), NodeRole::Egress), 0x400);
    Begin(FESI_TABLE_P2P, FESI_STAGE_ILM);
    Turn();
    EXPECT_EQ(HexText(message),
              HexText("005c 00 07 00000007 000a 0000 00000007  0002 0008 00000003 00000000"
                      "000d 0024 0300 0020 00000001 03 04 00 00 00000400 00000400 00*8 09090909 00000000"
                      "0256 0014 0300 0010 00000001 03 00 0064 09090909 01010101"));
}

TEST_F(FesiResync, EachTableGetsItsOwnObjectsInTheOrderOfTheStages) {
    AddReadyInSeg(AddReverseLsp(1), 100);
    // Two reverse LSPs are made, but one reverse object is expected below: the one that is down is
    // left out.
    AddReverseLsp(2).LspState = TNQ_LSP_DOWN;
    AddTunnel(3, TNQ_TNNL_TYPE_P2MP);
    AddTunnel(4, TNQ_TNNL_TYPE_IPV6);
    TNQ_CreateTunnelGroupCb(1, ctx);

    auto& transit = AddLsp(P2pKeyOf(5));
    AddUpOutSeg(transit);
    // The LSP gets a second out-segment that is not brought up and an in-segment that is not made
    // ready. The list below therefore has one NHLFE and one ILM in all.
    AddOutSeg(transit, 9);
    AddInSeg(transit, 1, 1, 101);

    auto& srTe = AddLsp(LspKeyOf(LspKeyType::SrTe, 6), NodeRole::Ingress);
    TNQ_AttachSrTeLspStack(srTe, NewStack(), ctx);
    srTe.SrteLabeStack->lsp = &srTe;
    srTe.SrteLabeStack->Flag = TNQ_STACK_OF_LSP;
    srTe.SrteLabeStack->LabelNum = 1;

    EXPECT_THAT(Rest(), ElementsAre(TLV_FESI_TUNNEL, TLV_FESI_TUNNEL, TLV_FESI_TUNNEL, TLV_FESI_IPV6_TUNNEL,
                                    TLV_FESI_TUNNEL_GROUP, TLV_FESI_ILM, TLV_FESI_XC_ATTR, TLV_FESI_NHLFE,
                                    TLV_FESI_REVERSE_LSP, TLV_FESI_SRTE_LABEL_STACK));
    // The store is unchanged. With the other table id, the same pass picks the P2MP tunnel and
    // leaves the P2P objects out.
    Begin(FESI_TABLE_P2MP);
    EXPECT_THAT(Rest(), ElementsAre(TLV_FESI_P2MP_TUNNEL, TLV_FESI_XC_ATTR));
}

TEST_F(FesiResync, EveryObjectIsSentOnceWhateverTheSizeOfTheMessages) {
    ctx.config.ucTransitStatisticFlag = 1;
    for (uint16_t id = 1; id <= 4; ++id) {
        auto& lsp = AddLsp(P2pKeyOf(id));
        // The four LSPs have different numbers of segments, so that the ends of messages fall at
        // many different places within an LSP.
        for (uint32_t n = 0; n < 3 * id; ++n) AddReadyInSeg(lsp, 100 * id + n);
        for (uint32_t n = 0; n < 5U - id; ++n) AddUpOutSeg(lsp, n + 1);
        AddTunnel(id);
        AddTunnel(10 + id, TNQ_TNNL_TYPE_IPV6);
    }
    const std::vector<uint16_t> whole = Rest();
    // Four tunnels give one object each and four IPv6 tunnels two each, 12 in all. The ILMs are 3
    // + 6 + 9 + 12 = 30 and the NHLFEs 4 + 3 + 2 + 1 = 10, which leaves one more object for each
    // LSP.
    ASSERT_EQ(whole.size(), 12U + 30 + 10 + 4);
    const sim::ForwardingTables expected = tables;

    // The pass in large messages is the measure. The types must match in order, which shows a lost
    // or doubled object, and the tables must match in content.
    for (size_t size = 28 + 320; size < 1000; size += 4) {
        tables.Clear();
        Begin(FESI_TABLE_P2P);
        ASSERT_EQ(Rest(size), whole) << size;
        ASSERT_EQ(tables, expected) << size;
    }
}

TEST_F(FesiResync, WhenTheLspInHandIsGoneTheNextIsSentFromItsStart) {
    auto& first = AddLsp(P2pKeyOf(1));
    for (uint32_t ifIndex : {5, 6}) AddUpOutSeg(first, ifIndex);
    auto& second = AddLsp(P2pKeyOf(2));
    AddReadyInSeg(second, 100);
    AddUpOutSeg(second, 1);

    Begin(FESI_TABLE_P2P, FESI_STAGE_ILM);
    // The small message ends behind the first of two NHLFEs, so the pass stops in the middle of
    // the LSP that is released next.
    EXPECT_THAT(Turn(350), ElementsAre(TLV_FESI_NHLFE));
    EXPECT_EQ(pass.stage, FESI_STAGE_NHLFE);
    while (auto* outSeg = first.outSegs.First()) TNQ_ReleaseOutSeg(*outSeg, ctx);
    ASSERT_TRUE(TNQ_ReleaseXC(first, ctx));
    // The pass stood at the NHLFE stage of the LSP that is gone. Going on at that stage would skip
    // the ILM of the second LSP, so the stage has to go back.
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_ILM, TLV_FESI_NHLFE));
}

TEST_F(FesiResync, ABackupLabelThatIsAllOfItsLspWaitsForTheNextMessage) {
    auto& lsp = AddLsp(LspKeyOf(LspKeyType::StaticCr, 1));
    TNQ_LSP_RING_INFO_S ring{};
    ring.BackupLabel = 500;
    ring.BackupLabelState = RingBackupLabelState::Granted;
    lsp.RingInfo = &ring;

    Begin(FESI_TABLE_P2P, FESI_STAGE_ILM);
    // One byte less than a message with a single ILM needs. The label must stay pending at its own
    // stage; if the pass moved on, the engine would never get it.
    EXPECT_THAT(Turn(fesi::kObjectMsgSize<fesi::Ilm> - 1), IsEmpty());
    EXPECT_EQ(pass.stage, FESI_STAGE_BACKUP_LABEL);
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_ILM));
    EXPECT_EQ(tables.IlmsOfLabel(500).size(), 1U);
    // The ring data is a local of this test while the LSP lives on in the store, so the link is
    // cut before the local ends.
    lsp.RingInfo = nullptr;
}

TEST_F(FesiResync, WhenTheLastIpv4TunnelIsGoneThePassGoesOnWithTheIpv6Ones) {
    AddTunnel(1);
    TNQ_TUNNEL_CB_S* last = &AddTunnel(2);
    AddTunnel(3, TNQ_TNNL_TYPE_IPV6);
    // Behind the 28 bytes of prefix there are 80 left, enough for one tunnel and not for the next.
    // The pass now rests on tunnel 2, which is then deleted.
    EXPECT_THAT(Turn(28 + 80), ElementsAre(TLV_FESI_TUNNEL));
    EXPECT_EQ(ctx.fes.uiFesSmoothTnnlBufFullNum, 1U);
    TNQ_DeleteTunnelCb(last, ctx);
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_TUNNEL, TLV_FESI_IPV6_TUNNEL));
}

TEST_F(FesiResync, OneTurnTakesAtMostFiveHundredObjects) {
    for (uint32_t index = 1; index <= 600; ++index) TNQ_CreateTunnelGroupCb(index, ctx);
    Begin(FESI_TABLE_P2P, FESI_STAGE_TUNNEL_GROUP);
    // The room would hold more, so it is the limit on the count that stops the turn. The 100
    // groups left over come with the next one.
    EXPECT_EQ(Turn(60'000).size(), 500U);
    EXPECT_EQ(Turn(60'000).size(), 100U);
}

TEST_F(FesiResync, APassWaitsForRoomAndEndsWithItsAgent) {
    // One byte less than the prefix alone needs. Nothing is written, and the stage must not move
    // on.
    EXPECT_THAT(Turn(27), IsEmpty());
    EXPECT_EQ(pass.stage, FESI_STAGE_TUNNEL);
    EXPECT_TRUE(pass.ongoing);

    // As if the agent had been replaced by another process. The pass ends here and does not send
    // the rest to the newcomer.
    ++pass.fesPid;
    Turn();
    EXPECT_EQ(result, TNQ_ERR_CANNOT_PACK);
    EXPECT_FALSE(pass.ongoing);
}

// ---- Segment routing ----

TEST_F(FesiResync, StickLabelsTakeAtMost500ObjectsAMessageAndResumeWhereTheyStopped) {
    for (uint32_t label = 1; label <= 501; ++label) {
        LspRequest request(P2pKeyOf(1), NodeRole::Transit);
        request.uiStickLabel = 16000 + label;
        auto& stickLabel = Made(TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx));
        auto& stack = NewStack();
        // The whole stack is assigned at once, so its own index is read back into the first place;
        // without that it would be lost.
        stack = {stack.LabelStackIndex, nullptr, &stickLabel, 1, TNQ_STACK_OF_STICK_LABEL};
        stickLabel.SrteLabeStack = &stack;
    }
    Begin(FESI_TABLE_P2P, FESI_STAGE_SRTE_ILM);
    // The cursor names the next label to send. The pass begins in the middle, so the test sets it
    // to the first label, 16001.
    pass.stickLabel = 16001;
    constexpr size_t kLarge = 64000;
    EXPECT_EQ(Turn(kLarge).size(), 500U);
    EXPECT_EQ(Load<be16>(message, 0), 28 + 24 * 500);
    // 500 labels from 16001 on end at 16500, so the cursor stands at the last one, 16501.
    EXPECT_EQ(pass.stickLabel, 16501U);
    EXPECT_THAT(Turn(kLarge), ElementsAre(TLV_FESI_SRTE_ILM));
    EXPECT_EQ(pass.stage, FESI_STAGE_STICK_LABEL);
    EXPECT_EQ(pass.stickLabel, 16001U) << "the stacks are walked from the first stick label again";

    const uint32_t fullBefore = ctx.fes.uiFesSmoothLspBufFullNum;
    // An object is charged 80 bytes although it writes 24. The room behind the prefix is 319,
    // which holds three such charges, so the fourth object waits and the counter rises.
    EXPECT_EQ(Turn(28 + 3 * 80 + 79).size(), 3U);
    EXPECT_EQ(ctx.fes.uiFesSmoothLspBufFullNum, fullBefore + 1);
    EXPECT_EQ(pass.stickLabel, 16004U);
    EXPECT_EQ(Turn(kLarge).size(), 498U);
}

// So does the last one, which the label agent has not granted yet.
TEST_F(FesiResync, ABindingSidWithoutItsTunnelEndsTheMessageAndIsPassedOver) {
    for (uint16_t id = 1; id <= 4; ++id) {
        TNQ_TUNNEL_CB_S& tunnel = AddTunnel(id);
        tunnel.BindingSid = 100 + id;
        Made(TNQ_CreateBindingSidCb(100 + id, id, ctx)).LabelState =
            id == 4 ? TNQ_LABEL_STATUS_APPLY : TNQ_LABEL_STATUS_READY;
    }
    // Binding SID 102 now has a tunnel without an engine id. It cannot be sent, and a pass that
    // stopped at it would never reach 103.
    TNQ_GetTunnelCBByStid(2, ctx)->FTunnelId = TNQ_INVALID_INDEX;
    Begin(FESI_TABLE_P2P, FESI_STAGE_BINDING_SID);
    pass.bindingSid = 101;
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_BINDING_SID));
    // The cursor has gone from 101 past the unsendable 102, so the next message starts with 103.
    EXPECT_EQ(pass.bindingSid, 103U);
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_BINDING_SID));
    EXPECT_EQ(pass.stage, FESI_STAGE_IPV6_SRTE_LSP);
}

TEST_F(FesiResync, OnlyRemoteLabelsGoToTheP2mpTable) {
    TNQ_SRTP_CreateRemoteLabelCb({.RemoteLabel = 30000, .remote = {.tunnelId = 9}}, ctx);
    LspRequest request(P2pKeyOf(1), NodeRole::Transit);
    request.uiStickLabel = 16000;
    auto& stickLabel = Made(TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx));
    auto& stack = NewStack();
    stack = {stack.LabelStackIndex, nullptr, &stickLabel, 1, TNQ_STACK_OF_STICK_LABEL};
    stickLabel.SrteLabeStack = &stack;

    // The same store is walked twice from the same stage. The remote label goes to both tables,
    // the stick label and its stack only to P2P.
    Begin(FESI_TABLE_P2MP, FESI_STAGE_SRTE_ILM);
    EXPECT_THAT(Rest(), ElementsAre(TLV_FESI_SRTP_REMOTE_LABEL));
    Begin(FESI_TABLE_P2P, FESI_STAGE_SRTE_ILM);
    EXPECT_THAT(Rest(), ElementsAre(TLV_FESI_SRTE_ILM, TLV_FESI_SRTE_LABEL_STACK, TLV_FESI_SRTP_REMOTE_LABEL));
}

TEST_F(FesiResync, EachKindOfTheIpv6TreeHasItsOwnStage) {
    auto& srh = AddLsp(LspKeyOf(LspKeyType::Srh, 1), NodeRole::Ingress);
    srh.LspType = TNQ_LSP_TYPE_SRH;
    srh.Ipv6SIDLsp = TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx);
    *srh.Ipv6SIDLsp = {.lsp = &srh, .SIDNum = 1, .Flag = TNQ_STACK_OF_LSP};
    // The index is allocated after the assignment above, which would have set it back to its
    // default.
    TNQ_AllocOutsegIndex(srh.Ipv6SIDLsp->SIDStackIndex, IndexMode::Fresh, ctx);
    auto& srTe = AddLsp(LspKeyOf(LspKeyType::Ipv6, 2), NodeRole::Ingress);
    srTe.LspType |= TNQ_LSP_TYPE_SRTE;
    TNQ_AttachSrTeLspStack(srTe, NewStack(), ctx);
    *srTe.SrteLabeStack = {srTe.SrteLabeStack->LabelStackIndex, &srTe, nullptr, 1, TNQ_STACK_OF_LSP};

    Begin(FESI_TABLE_P2P, FESI_STAGE_SRH_SID_STACK);
    EXPECT_THAT(Turn(), ElementsAre(TLV_FESI_SRH_SID_STACK));
    EXPECT_EQ(Load<be16>(message, 0), 28 + 188);
    Begin(FESI_TABLE_P2P, FESI_STAGE_IPV6_SRTE_LSP);
    EXPECT_THAT(Rest(), ElementsAre(TLV_FESI_SRTE_LABEL_STACK));
    // An end with nothing to send gives TNQ_PACK_PASS_OVER, as in the test of the empty store;
    // here the message has to go out first.
    EXPECT_EQ(result, TNQ_OK) << "the last message carries data and the end behind it";
}

}  // namespace
