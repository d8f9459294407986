// Which changes are queued for an engine, and what the packers make of them when the object has moved on.
#include "fes/pack.h"
#include "store/tunnel_group.h"
#include "tests/fes/engine_test.h"

namespace {

// Checks which changes to LSPs and tunnels are queued for an engine, and what the packers write
// when they come to an entry. Each Download overload hands over one segment and passes null for
// the other direction. An entry names its object by index and is packed only when the work
// settles, so a test can change the object in between and see the packer go by its present state.
// The tables show what has reached the engine, while Queued tells what was waiting before it was
// sent.
class FesiDownload : public EngineTest {
protected:
    void Download(TNQ_IN_SEGMENT_CB_S& inSeg, FESI_OPER_E operation = FESI_OPER_UPDATE) {
        TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, operation, ctx);
    }
    void Download(TNQ_OUT_SEGMENT_CB_S& outSeg, FESI_OPER_E operation = FESI_OPER_UPDATE) {
        TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, operation, ctx);
    }

    // How many entries were queued since this was last asked. They are sent.
    uint32_t Queued() {
        // Read before Settle, which sends the entries and empties the queue. This also makes the
        // next call start from zero.
        const uint32_t queued = QWIXT_GetInstanceInfo(fes.channel).queuedEntries;
        Settle();
        return queued;
    }
};

TEST_F(FesiDownload, AnAgentGetsOnlyWhatItHasSubscribedTo) {
    auto& p2mp = AddReadyInSeg(AddLsp(LspKeyOf(LspKeyType::P2mp, 1)), 100);
    auto& p2p = AddReadyInSeg(AddLsp(P2pKeyOf(2)), 101);
    auto& staticCr = AddReadyInSeg(AddLsp(MakeStaticCrLspKey(3)), 102);

    Download(p2mp);
    TNQ_DownloadToAllFESForTnnl(AddTunnel(1, TNQ_TNNL_TYPE_P2MP), 0x00670300, ctx);
    EXPECT_EQ(Queued(), 0U);

    engine.Unsubscribe(FESI_TABLE_P2P);
    // The engine's message has to be handled before the next download, or the old subscription
    // would still apply.
    Settle();
    Download(p2p);
    TNQ_DownloadToAllFESForTnnl(AddTunnel(2, TNQ_TNNL_TYPE_IPV6), 0x00670300, ctx);
    EXPECT_EQ(Queued(), 0U);
    // One LSP and one tunnel were held back for the P2MP table, then one of each for the P2P
    // table, which makes two in both counters.
    EXPECT_EQ(ctx.fes.uiFesLspNotSubsNum, 2U);
    EXPECT_EQ(ctx.fes.uiFesTnnlNotSubsNum, 2U);

    Download(staticCr);
    EXPECT_EQ(Queued(), 1U) << "a static LSP waits for no subscription";

    // A segment that hands its label on leaves its entry to the newer one once that is ready, and takes it with it
    // while the newer one has none.
    staticCr.NoNeedRelLabel = true;
    Download(staticCr, FESI_OPER_DELETE);
    EXPECT_EQ(Queued(), 1U) << "the newer segment has no entry yet";
    // The new segment names label 102, that of staticCr, as its last argument. Being ready, it now
    // owns the entry, so the delete of the older segment must not reach the engine.
    AddInSeg(*staticCr.lsp, 103, 0x0A000001, 102).LabelState = TNQ_INSEG_STATUS_READY;
    Download(staticCr, FESI_OPER_DELETE);
    EXPECT_EQ(Queued(), 0U) << "its label has passed to a newer segment";

    QWIXT_DestroyInstance(fes.channel);
    Download(staticCr);
    // Without a channel nothing can be queued, but that is not counted as a missing subscription,
    // so the number stays at 2.
    EXPECT_EQ(ctx.fes.uiFesLspNotSubsNum, 2U);
}

TEST_F(FesiDownload, TheXcAttributeGoesWithTheLastSegmentThatIsUp) {
    ctx.config.ucTransitStatisticFlag = 1;
    auto& lsp = AddLsp(P2pKeyOf(1));
    auto& first = AddReadyInSeg(lsp, 100);
    auto& second = AddReadyInSeg(lsp, 101);
    auto& outSeg = AddUpOutSeg(lsp);
    // Gives the number of attributes the engine holds after a segment is deleted: 1 if the
    // attribute stayed, 0 if it went. The update comes first to put back an attribute that an
    // earlier call removed. It is settled on its own because a delete may replace an update that
    // still waits in the queue.
    const auto attributesAfterDeleting = [&](auto& segment) {
        Download(outSeg);
        Settle();
        Download(segment, FESI_OPER_DELETE);
        Settle();
        return tables.xcAttrs.size();
    };

    EXPECT_EQ(attributesAfterDeleting(first), 1U);
    // With first no longer ready, second is the last ready in-segment. Its delete takes the
    // attribute along although the out-segment is still up.
    first.LabelState = TNQ_INSEG_STATUS_REP_SENT;
    EXPECT_EQ(attributesAfterDeleting(second), 0U);

    // For the delete of an out-segment both flags are needed before the attribute may go, and even
    // then a ready in-segment keeps it.
    outSeg.RelFlag = TNQ_OUT_SEG_REL_UNDER_WAY | TNQ_OUT_SEG_REL_FREE;
    EXPECT_EQ(attributesAfterDeleting(outSeg), 1U) << "an in-segment is ready";
    second.LabelState = TNQ_INSEG_STATUS_REP_SENT;
    EXPECT_EQ(attributesAfterDeleting(outSeg), 0U);

    outSeg.RelFlag = TNQ_OUT_SEG_REL_UNDER_WAY;
    EXPECT_EQ(attributesAfterDeleting(outSeg), 1U) << "only the bypass goes";
    // Both flags are set again and no in-segment is ready, the state that gave 0 above. Only the
    // second out-segment makes the difference.
    outSeg.RelFlag |= TNQ_OUT_SEG_REL_FREE;
    AddUpOutSeg(lsp, 9);
    EXPECT_EQ(attributesAfterDeleting(outSeg), 1U) << "another out-segment is up";
}

TEST_F(FesiDownload, AReverseAssociationFollowsItsLsp) {
    auto& lsp = AddReverseLsp(1);
    auto& inSeg = AddReadyInSeg(lsp, 100);
    auto& other = AddReadyInSeg(lsp, 101);
    uint64_t counted = 0;
    // Returns the updates and deletes received since the last call, as std::exchange stores the
    // new total and gives back the old one. Here the totals 1, 1 and 2 give 1, 0 and 1.
    const auto sent = [&] {
        Settle();
        const uint64_t now = tables.reverseLsps.updates + tables.reverseLsps.deletes;
        return now - std::exchange(counted, now);
    };

    Download(inSeg);
    EXPECT_EQ(sent(), 1U);
    Download(inSeg, FESI_OPER_DELETE);
    EXPECT_EQ(sent(), 0U) << "another in-segment carries the LSP";
    // No longer ready, the other segment does not hold the association any more, so the same
    // delete now goes out.
    other.LabelState = TNQ_INSEG_STATUS_APPLY;
    Download(inSeg, FESI_OPER_DELETE);
    EXPECT_EQ(sent(), 1U);

    // For an LSP that is down an update is held back, but a delete must still go, or the engine
    // would keep the association.
    lsp.LspState = TNQ_LSP_DOWN;
    const TNQ_TUNNEL_CB_S& tunnel = *ctx.tunnels.byKey.First();
    TNQ_DownloadReverseAssocToFES(lsp.key, tunnel, FESI_OPER_UPDATE, ctx);
    EXPECT_EQ(sent(), 0U);
    TNQ_DownloadReverseAssocToFES(lsp.key, tunnel, FESI_OPER_DELETE, ctx);
    EXPECT_EQ(sent(), 1U);
}

TEST_F(FesiDownload, AnNhlfeUpdateThatNoLongerDescribesItsSegmentIsDropped) {
    auto& lsp = AddLsp(P2pKeyOf(1));
    auto& wentDown = AddUpOutSeg(lsp, 1);
    auto& gotBypass = AddUpOutSeg(lsp, 2);
    auto& released = AddUpOutSeg(lsp, 3);
    auto& unchanged = AddUpOutSeg(lsp, 4);
    for (auto* outSeg : {&wentDown, &gotBypass, &released}) Download(*outSeg);
    Download(unchanged, FESI_OPER_CREATE);

    // The updates are queued but not yet packed. Each of the three segments now changes in a
    // different way: it leaves the up state, gets a bypass or is released.
    wentDown.SegmentState = TNQ_OUT_SEG_STATUS_WAIT_BW;
    TNQ_CreateFrrOutSegCb(gotBypass, ctx);
    TNQ_ReleaseOutSeg(released, ctx);
    Settle();
    ASSERT_EQ(tables.nhlfes.size(), 1U);
    // Only the segment on interface 4, which did not change, may reach the engine's table.
    EXPECT_EQ(tables.nhlfes.All()[0].outIfIndex, 4U);
}

TEST_F(FesiDownload, EachPackerAsksForItsRoomBeforeItWrites) {
    auto& lsp = AddLsp(P2pKeyOf(1), NodeRole::Egress);
    AddReadyInSeg(lsp, 100);
    // The packers look their objects up by the key or index in the entry, so the member, the group
    // and the others must exist before anything is packed.
    auto& member = Made(TNQ_New<AssociTunnelGroupCb>(MemClass::InSegment, ctx));
    member.key = {0, 5, 5};
    ctx.tunnels.associatedMembers.Insert(member);
    TNQ_CreateTunnelGroupCb(7, ctx);

    FesiIlmEntry ilm{{}, lsp.LspXcIndex, 100, 1, TNQ_LSP_TYPE_P2P, NodeRole::Egress};
    FesiNhlfeEntry nhlfe{{}, lsp.LspXcIndex, AddUpOutSeg(lsp).OutSegIndex, 0x32, TNQ_LSP_TYPE_P2P, 3};
    FesiXcAttrEntry xcAttr{{}, lsp.LspXcIndex, fesi::kXcP2p};
    FesiTunnelEntry tunnel{{}, AddTunnel(1).FTunnelId, TNQ_TNNL_TYPE_P2P};
    FesiTunnelEntry ipv6Tunnel{{}, AddTunnel(2, TNQ_TNNL_TYPE_IPV6).FTunnelId, TNQ_TNNL_TYPE_IPV6};
    FesiTunnelGroupEntry group{{}, 7};
    FesiReverseLspEntry reverse{{}, lsp.LspXcIndex};
    FesiAssociatedGroupEntry associated{{}, member.key};
    xcAttr.usTableId = FESI_TABLE_P2P;

    // The sizes are exact, in bytes. A message takes 28 more than its TLV, as 68 against 40 for
    // the first ILM row, except for the NHLFE delete, where 64 against 52 leaves 12.
    const struct {
        uint32_t oper;
        TNQ_FESI_USER_DATA_S& entry;
        size_t message, tlv;
    } cases[] = {
        {0x00650300, ilm, 68, 40},        {0x00650500, ilm, 48, 20},     {0x00660400, nhlfe, 284, 256},
        {0x00660500, nhlfe, 64, 52},      {0x006F0300, xcAttr, 52, 24},  {0x006F0500, xcAttr, 44, 16},
        {0x00670300, tunnel, 108, 80},    {0x00670500, tunnel, 44, 16},  {0x00670300, ipv6Tunnel, 172, 144},
        {0x00670500, ipv6Tunnel, 60, 32}, {0x00680300, group, 56, 28},   {0x00680500, group, 40, 12},
        {0x00700300, reverse, 44, 16},    {0x00700500, reverse, 40, 12}, {0x00770300, associated, 48, 20},
        {0x00770500, associated, 44, 16},
    };
    for (const auto& c : cases) {
        // Each case runs with exactly the room it needs and then with one byte less: 68 and 40 for
        // the first row, then 67 and 39.
        for (const size_t missing : {0, 1}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.oper << " less " << missing);
            std::vector<uint8_t> messageRoom(c.message - missing), tlvRoom(c.tlv - missing);
            TlvWriter message(messageRoom), tlv(tlvRoom);
            const Result expected = missing ? TNQ_ERR_NO_ROOM : TNQ_OK;
            EXPECT_EQ(TNQ_MmgrFesiPackMsg(fes.channel, c.oper, c.entry, 1, message, ctx), expected);
            EXPECT_EQ(TNQ_MmgrFesiPackTlv(fes.channel, c.oper, c.entry, {}, tlv, ctx), expected);
            // A packer that lacks room must leave the writer empty; a check made halfway through
            // would leave part of an object behind.
            EXPECT_EQ(message.Length() == 0, missing == 1);
            EXPECT_EQ(tlv.Length() == 0, missing == 1);
        }
    }
}

// The update of a P2MP LSP's attribute, queued before the LSP went and a P2P LSP took its XC index, is not
// made from the P2P LSP, which queued its own.
TEST_F(FesiDownload, AnXcAttributeUpdateIsMadeOnlyFromAnLspOfItsType) {
    auto& lsp = AddLsp(P2pKeyOf(1), NodeRole::Egress);
    AddReadyInSeg(lsp, 100);
    // Both entries carry the same XC index, which now belongs to a P2P LSP. Only the type tells
    // the packer that the P2MP entry was meant for another LSP.
    for (const fesi::XcType type : {fesi::kXcP2mp, fesi::kXcP2p}) {
        SCOPED_TRACE(int{type});
        FesiXcAttrEntry entry{{}, lsp.LspXcIndex, type};
        entry.usTableId = type == fesi::kXcP2mp ? FESI_TABLE_P2MP : FESI_TABLE_P2P;
        const Result expected = type == fesi::kXcP2p ? TNQ_OK : TNQ_ERR_CANNOT_PACK;
        // More than the 52 bytes that this update needs, so the refusal of the P2MP entry can only
        // come from its type.
        std::array<uint8_t, 200> messageRoom{}, tlvRoom{};
        TlvWriter message(messageRoom), tlv(tlvRoom);
        EXPECT_EQ(TNQ_MmgrFesiPackMsg(fes.channel, 0x006F0300, entry, 1, message, ctx), expected);
        EXPECT_EQ(TNQ_MmgrFesiPackTlv(fes.channel, 0x006F0300, entry, {}, tlv, ctx), expected);
        EXPECT_EQ(message.Length() != 0, expected == TNQ_OK);
        EXPECT_EQ(tlv.Length() != 0, expected == TNQ_OK);
    }
}

TEST_F(FesiDownload, ASecondOutSegmentOfASignalledLspIsReported) {
    ctx.config.ucTavuAppSwitch = HealthSwitch::On;
    auto& diagnostics = firstBoard.Reports().diagnostics;
    auto& lsp = AddLsp(P2pKeyOf(1));
    AddUpOutSeg(lsp, 1);
    auto& newer = AddUpOutSeg(lsp, 2);
    // Drops whatever was reported while the segments were added, so that the count below belongs
    // to the check alone.
    diagnostics.clear();

    TNQ_CheckHasRedundanceOutSeg(newer, lsp, ctx);
    ASSERT_EQ(diagnostics.size(), 1U);
    EXPECT_THAT(diagnostics[0].text, testing::HasSubstr("OutSeg:outSegIndex 0x1, segmentState 3, bwState 6"));

    // A detour may stand beside another out-segment. The list is not cleared in between, so a size
    // of 1 means that the second check added nothing.
    newer.DetourFlag = TNQ_DETOUR_FLAG_DETOUR;
    TNQ_CheckHasRedundanceOutSeg(newer, lsp, ctx);
    EXPECT_EQ(diagnostics.size(), 1U);
}

}  // namespace
