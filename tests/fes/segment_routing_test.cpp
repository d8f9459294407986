// The objects of segment routing at the engines: what each download leaves there, what a resynchronisation
// sends again, and what the packers make of an entry whose object has moved on.
#include "fes/feature_download.h"
#include "fes/pack.h"
#include "store/srh.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "tests/fes/engine_test.h"
#include "tnq/memory.h"

namespace {

// Tests segment routing objects at the engines and at the packers. The first fixture builds linked
// control blocks in ctx, queues downloads for them, lets Settle() deliver the traffic and then
// looks at the simulated engine's tables. The fixture derived from it goes past the channel, hands
// a packer an entry that holds little more than a key, and checks the result code and the byte
// count. Both rest on one rule: a queued entry names its object and does not carry it, so an
// update has to find the object again when it is packed, while a delete can go out from the key
// alone.
constexpr Ipv6Addr kSid{0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

class SegmentRouting : public EngineTest {
protected:
    // The stack is attached even when `labels` is 0, so a stick label without labels has an empty
    // stack and not a null one. With 2 the stack holds 16000 and 16001. Stick label and stack
    // point at each other, and Flag tells which kind of owner the stack has.
    TNQ_STICK_LABEL_CB_S& AddStickLabel(uint32_t label, uint8_t labels) {
        LspRequest request(P2pKeyOf(1), NodeRole::Transit);
        request.uiStickLabel = label;
        request.uiPlspId = label;
        auto& stickLabel = Made(TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx));
        auto& stack = NewStack();
        stack.Flag = TNQ_STACK_OF_STICK_LABEL;
        stack.stickLabel = &stickLabel;
        stack.LabelNum = labels;
        for (uint8_t n = 0; n < labels; ++n) stack.labels[n] = {16000U + n, 0};
        stickLabel.SrteLabeStack = &stack;
        return stickLabel;
    }

    // The SR-TE bit is added to whatever type AddLsp set. The caller picks the key: an SrTe and an
    // Ipv6 key go through the same steps here, and the first test tells the results apart by the
    // label flag at the engine.
    TNQ_LSP_CB_S& AddSrTeLsp(const TNQ_LSP_KEY_S& key) {
        auto& lsp = AddLsp(key, NodeRole::Ingress);
        lsp.LspType |= TNQ_LSP_TYPE_SRTE;
        auto& stack = NewStack();
        stack.Flag = TNQ_STACK_OF_LSP;
        stack.lsp = &lsp;
        stack.LabelNum = 2;
        stack.labels = {{{17001, 0}, {17002, 0}}};
        TNQ_AttachSrTeLspStack(lsp, stack, ctx);
        return lsp;
    }

    TNQ_LSP_CB_S& AddSrhLsp(uint16_t id) {
        auto& lsp = AddLsp(LspKeyOf(LspKeyType::Srh, id), NodeRole::Ingress);
        // Assigned and not or-ed, so the type is exactly SRH. The subscription test adds the IPv6
        // bit afterwards and expects the download to behave differently.
        lsp.LspType = TNQ_LSP_TYPE_SRH;
        auto& stack = Made(TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx));
        // The index is needed before any download: together with LspXcIndex it is the key under
        // which the engine holds the stack.
        TNQ_AllocOutsegIndex(stack.SIDStackIndex, IndexMode::Fresh, ctx);
        stack.Flag = TNQ_STACK_OF_LSP;
        stack.lsp = &lsp;
        stack.SIDNum = 1;
        stack.sids[0] = {kSid, 1};
        lsp.Ipv6SIDLsp = &stack;
        return lsp;
    }

    // As the label agent granted it.
    TNQ_BINDING_SID_CB_S& AddBindingSid(uint32_t sid, TNQ_TUNNEL_CB_S& tunnel) {
        // Tunnel and binding SID have to name each other. The control block is made with the
        // tunnel's StId, and the tunnel carries the SID; an update is refused when the tunnel
        // carries another one.
        tunnel.BindingSid = sid;
        TNQ_BINDING_SID_CB_S& made = Made(TNQ_CreateBindingSidCb(sid, tunnel.StId, ctx));
        made.LabelState = TNQ_LABEL_STATUS_READY;
        return made;
    }

    // One of each kind, each downloaded.
    void DownloadOneOfEach(FESI_OPER_E operation = FESI_OPER_UPDATE) {
        // Seven calls leave eight objects, because a stick label brings both a label stack and an
        // ILM: three label stacks, one ILM, one SID stack, one IID, one remote label and one
        // binding SID.
        TNQ_DownloadToAllFESForSrTeStickLabel(*stickLabel, operation, ctx);
        TNQ_DownloadToAllFESForSrTeLsp(*srTe.SrteLabeStack, operation, ctx);
        TNQ_DownloadToAllFESForSrTeLsp(*ipv6SrTe.SrteLabeStack, operation, ctx);
        TNQ_DownloadToAllFESForSrhSidStack(*srh.Ipv6SIDLsp, operation, ctx);
        TNQ_DownloadToAllFESForSrhIid(*sidInfo, operation, ctx);
        TNQ_DownloadToAllFESForSrTpRemoteLabel(*remoteLabel, operation, ctx);
        TNQ_DownloadToAllFESForBindingSid(*bindingSid, MakeOper(FESI_OBJ_BINDING_SID, operation), ctx);
        Settle();
    }

    // Sums the tables of all six kinds, so a result of 0 shows that no kind has slipped through.
    size_t SrObjects() const {
        return tables.labelStacks.size() + tables.srTeIlms.size() + tables.sidStacks.size() + tables.iids.size() +
               tables.remoteLabels.size() + tables.bindingSids.size();
    }

    // These initialisers run in the order of declaration, after the base fixture has been
    // constructed. `tunnel` has to stay above `bindingSid`, whose initialiser writes into it.
    TNQ_STICK_LABEL_CB_S* stickLabel = &AddStickLabel(40000, 2);
    TNQ_LSP_CB_S& srTe = AddSrTeLsp(LspKeyOf(LspKeyType::SrTe, 2));
    TNQ_LSP_CB_S& ipv6SrTe = AddSrTeLsp(LspKeyOf(LspKeyType::Ipv6, 3));
    TNQ_LSP_CB_S& srh = AddSrhLsp(4);
    TNQ_SRH_SID_INFO_S* sidInfo = TNQ_SRH_CreateSidInfo(kSid, ctx);
    TNQ_SRTP_REMOTE_LABEL_CB_S* remoteLabel =
        TNQ_SRTP_CreateRemoteLabelCb({.RemoteLabel = 30000, .remote = {.tunnelId = 9, .tunnelType = 3}}, ctx);
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(5);
    TNQ_BINDING_SID_CB_S* bindingSid = &AddBindingSid(50000, tunnel);
};

TEST_F(SegmentRouting, EachObjectReachesTheEnginesAndLeavesThemByItsKey) {
    sidInfo->IID = 0x11;
    DownloadOneOfEach();
    EXPECT_EQ(tables.labelStacks.size(), 3U) << "the stick label's and the two LSPs'";
    ASSERT_NE(tables.srTeIlms.Find({40000, stickLabel->LspXcIndex}), nullptr);
    EXPECT_EQ(tables.srTeIlms.Find({40000, stickLabel->LspXcIndex})->ucLspXcRole, fesi::kTransit);
    ASSERT_NE(tables.labelStacks.Find({ipv6SrTe.LspXcIndex, ipv6SrTe.SrteLabeStack->LabelStackIndex}), nullptr);
    EXPECT_EQ(tables.labelStacks.Find({ipv6SrTe.LspXcIndex, ipv6SrTe.SrteLabeStack->LabelStackIndex})->usLabelFlag,
              fesi::kLabelIpv6Lsp);
    EXPECT_NE(tables.sidStacks.Find({srh.LspXcIndex, srh.Ipv6SIDLsp->SIDStackIndex}), nullptr);
    ASSERT_NE(tables.iids.Find(kSid), nullptr);
    EXPECT_EQ(tables.iids.Find(kSid)->iid, 0x11U);
    EXPECT_NE(tables.remoteLabels.Find(30000), nullptr);
    ASSERT_NE(tables.bindingSids.Find(50000), nullptr);
    EXPECT_EQ(tables.bindingSids.Find(50000)->uiTunnelId, tunnel.FTunnelId);
    EXPECT_TRUE(srTe.TnqLspTraceFlag & TNQ_LSP_TRACE_STACK_QUEUED);

    DownloadOneOfEach(FESI_OPER_DELETE);
    EXPECT_EQ(SrObjects(), 0U);
    // Empty tables alone would not show a delete that was sent twice or under a wrong key; the
    // counts of deletes that met no entry do.
    EXPECT_EQ(tables.labelStacks.deletesOfNothing + tables.srTeIlms.deletesOfNothing, 0U);
}

// A slice of the channel ends by the number of objects that it packed, not only by their bytes: one of a download
// of 5,000 binding SIDs takes 2,048 of them and the rest of the message in hand, where its 128 KiB would have held
// over 6,000.
TEST_F(SegmentRouting, ASliceOfADownloadEndsAfterSoManyObjectsHoweverSmall) {
    constexpr uint16_t kTunnels = 5000;
    std::vector<TNQ_BINDING_SID_CB_S*> sids;
    // Ids 100 to 5099 give SIDs 60100 to 65099, clear of the fixture's tunnel 5 and SID 50000.
    for (uint16_t id = 100; id < 100 + kTunnels; ++id) sids.push_back(&AddBindingSid(60000U + id, AddTunnel(id)));
    std::vector<size_t> heldAtEachSlice{0};
    // Notes the size of the table at each Job message to the first board, so the difference
    // between two neighbours is what arrived between them. The leading 0 is what the first sample
    // is compared with.
    bus.observers.push_back([&](const sim::Envelope& message) {
        if (message.to == firstBoard.id && message.interface == Interface::Job) {
            heldAtEachSlice.push_back(tables.bindingSids.size());
        }
    });
    for (const TNQ_BINDING_SID_CB_S* sid : sids) {
        TNQ_DownloadToAllFESForBindingSid(*sid, MakeOper(FESI_OBJ_BINDING_SID, FESI_OPER_UPDATE), ctx);
    }
    Settle();
    // The observer refers to a local vector, so it has to be gone before the test returns and
    // tear-down sends anything more.
    bus.observers.clear();
    // No further Job message follows to take in the last objects, so the final size is added by
    // hand.
    heldAtEachSlice.push_back(tables.bindingSids.size());
    ASSERT_EQ(tables.bindingSids.size(), kTunnels);

    // A slice that reaches 2,048 objects still fills the message it has begun, so the bound is
    // 2,048 plus what one message can hold.
    constexpr size_t kInOneMessage = TNQ_MAX_MSG_LEN / fesi::kObjectTlvSize<fesi::BindingSid>;
    size_t slices = 0;
    for (size_t n = 1; n < heldAtEachSlice.size(); ++n) {
        const size_t downloaded = heldAtEachSlice[n] - heldAtEachSlice[n - 1];
        EXPECT_LT(downloaded, 2048 + kInOneMessage) << "slice " << n;
        slices += downloaded != 0;
    }
    // Two slices of 2,048 come to 4,096, which leaves some of the 5,000 for a third. Samples
    // between which nothing arrived are not counted as slices.
    EXPECT_GE(slices, 3U);
}

TEST_F(SegmentRouting, ADeleteGoesOutWhenItsObjectIsGone) {
    DownloadOneOfEach();
    // Copied while the stick label still exists, since the lookup at the end must not read through
    // a pointer to a released block.
    const FesiSrTeIlmEntry ilm = [&] {
        FesiSrTeIlmEntry entry{};
        entry.uiLspXcIndex = stickLabel->LspXcIndex;
        entry.uiStickLabel = stickLabel->StickLabel;
        return entry;
    }();
    TNQ_DownloadToAllFESForSrTeStickLabel(*stickLabel, FESI_OPER_DELETE, ctx);
    TNQ_DownloadToAllFESForBindingSid(*bindingSid, MakeOper(FESI_OBJ_BINDING_SID, FESI_OPER_DELETE), ctx);
    // The objects go after their deletes have been queued and before Settle() delivers them, so
    // the messages have to be complete without them.
    TNQ_DeleteLocalResSrTeStickLabel(*stickLabel, ctx);
    // Taken out of the index before its memory is freed, or a lookup by SID could still reach the
    // block.
    ctx.lsps.bindingSids.Erase(*bindingSid);
    TNQ_Delete(bindingSid);
    Settle();
    EXPECT_EQ(tables.srTeIlms.Find({ilm.uiStickLabel, ilm.uiLspXcIndex}), nullptr);
    // Three stacks were downloaded; the stick label's has gone and those of the two LSPs stay.
    EXPECT_EQ(tables.labelStacks.size(), 2U);
    EXPECT_EQ(tables.bindingSids.Find(50000), nullptr);
}

TEST_F(SegmentRouting, OnlyAnEngineThatHasSubscribedIsSentAnything) {
    engine.Unsubscribe(FESI_TABLE_P2P);
    // The engine's unsubscription has to be dealt with before the downloads start, or they would
    // still find it subscribed.
    Settle();
    DownloadOneOfEach();
    EXPECT_EQ(SrObjects(), 0U);
    // The count goes by download call and not by object: the stick label adds one, though it would
    // have left two objects at the engine.
    EXPECT_EQ(ctx.fes.uiFesLspNotSubsNum, 6U) << "each but the binding SID";
    EXPECT_EQ(ctx.fes.uiFesTnnlNotSubsNum, 1U) << "the binding SID is counted with the tunnels";

    // With the IPv6 bit added the type is no longer SRH alone, and the stack goes out although the
    // engine is still unsubscribed.
    srh.LspType |= TNQ_LSP_TYPE_IPV6;
    TNQ_DownloadToAllFESForSrhSidStack(*srh.Ipv6SIDLsp, FESI_OPER_UPDATE, ctx);
    Settle();
    EXPECT_EQ(tables.sidStacks.size(), 1U) << "only a plain SRv6 LSP waits for the subscription";
}

TEST_F(SegmentRouting, AStickLabelWithoutLabelsHasNothingToDownload) {
    // The stack is there with a LabelNum of 0. Neither it nor an ILM pointing to it may reach the
    // engine.
    auto& empty = AddStickLabel(40001, 0);
    TNQ_DownloadToAllFESForSrTeStickLabel(empty, FESI_OPER_UPDATE, ctx);
    Settle();
    EXPECT_EQ(SrObjects(), 0U);
}

TEST_F(SegmentRouting, ARestartedEngineGetsBackWhatItHeldAndNoStackThatIsBeingReleased) {
    // RM6's answer, which gives the SID's mask length too.
    sidInfo->IIDG = 0x22;
    // Values other than zero let the comparison after the restart show a field that the
    // resynchronisation drops.
    sidInfo->Flag = 1;
    sidInfo->MaskLen = 128;
    // Known to ctx but with nothing to download, so the resynchronisation comes across it and has
    // to pass it over.
    AddStickLabel(40001, 0);
    DownloadOneOfEach();
    TNQ_DownloadToAllFESForSrhSidStack(*srh.Ipv6SIDLsp, FESI_OPER_DELETE, ctx);
    // The SID stack is still attached to its LSP here. The resynchronisation has to heed this
    // mark, or it would bring back a stack whose delete has already been sent.
    srh.Ipv6SIDLsp->IsWaitintSlaveDelRsp = true;
    Settle();
    const sim::ForwardingTables before = tables;
    // Eight objects less the deleted SID stack. This also keeps the comparisons below from passing
    // on empty tables.
    ASSERT_EQ(SrObjects(), 7U);

    engine.Restart();
    Settle();
    EXPECT_EQ(tables.labelStacks, before.labelStacks);
    EXPECT_EQ(tables.srTeIlms, before.srTeIlms) << "no ILM of the stick label without labels";
    EXPECT_EQ(tables.sidStacks, before.sidStacks);
    EXPECT_EQ(tables.iids, before.iids);
    EXPECT_EQ(tables.remoteLabels, before.remoteLabels);
    EXPECT_EQ(tables.bindingSids, before.bindingSids);
}

// ---- The packers, called as the channel calls them ----

class SegmentRoutingPackers : public SegmentRouting {
protected:
    // The result and the bytes of one packing into a room of `size`.
    template <class Entry>
    std::pair<Result, size_t> Pack(bool joined, uint32_t oper, Entry entry, size_t size) {
        entry.usTableId = FESI_TABLE_P2P;
        // The room is exactly `size` bytes, which lets a test find a packer's limit to the byte.
        std::vector<uint8_t> room(size);
        TlvWriter out(room);
        // `joined` picks the packer that writes the object alone, to go into a message with
        // others. The other packer writes a whole message and takes its sequence number, 7 here.
        const Result result = joined ? TNQ_MmgrFesiPackTlv(fes.channel, oper, entry, {}, out, ctx)
                                     : TNQ_MmgrFesiPackMsg(fes.channel, oper, entry, 7, out, ctx);
        return {result, out.Length()};
    }

    // One byte less than `needed` has to fail with nothing written, and `needed` itself has to do.
    // The two sizes are separate because a packer may ask for more than it fills.
    template <class Entry>
    void ExpectRoom(bool joined, uint32_t oper, const Entry& entry, size_t needed, size_t written) {
        // Many calls share these expectations, so a failure has to say which operation and which
        // packer it belongs to.
        SCOPED_TRACE(testing::Message() << std::hex << oper << (joined ? " joined" : " alone"));
        EXPECT_EQ(Pack(joined, oper, entry, needed - 1), std::pair(TNQ_ERR_NO_ROOM, size_t{0}));
        EXPECT_EQ(Pack(joined, oper, entry, needed), std::pair(TNQ_OK, written));
    }

    // The entry holds indexes and the kind of owner but no labels; an update has to fetch those
    // from the object.
    FesiLabelStackEntry StackEntry() const {
        FesiLabelStackEntry entry{};
        entry.uiLspXcIndex = srTe.LspXcIndex;
        entry.uiLabelStackIndex = srTe.SrteLabeStack->LabelStackIndex;
        entry.ucFlag = TNQ_STACK_OF_LSP;
        return entry;
    }
    FesiSrTeIlmEntry IlmEntry() const {
        FesiSrTeIlmEntry entry{};
        entry.uiLspXcIndex = stickLabel->LspXcIndex;
        entry.uiStickLabel = stickLabel->StickLabel;
        return entry;
    }
    FesiRemoteLabelEntry RemoteEntry() const {
        FesiRemoteLabelEntry entry{};
        entry.uiRemoteLabel = remoteLabel->RemoteLabel;
        return entry;
    }
    FesiBindingSidEntry SidEntry() const {
        FesiBindingSidEntry entry{};
        entry.uiBindingSid = bindingSid->BindingSid;
        return entry;
    }
    // Built from the constant and not from sidInfo, so it can still be called once the SID info
    // has been deleted.
    FesiSrhIidEntry IidEntry() const {
        FesiSrhIidEntry entry{};
        entry.sid = kSid;
        return entry;
    }
    FesiSidStackEntry SidStackEntry() const {
        FesiSidStackEntry entry{};
        entry.uiLspXcIndex = srh.LspXcIndex;
        entry.uiSidStackIndex = srh.Ipv6SIDLsp->SIDStackIndex;
        entry.ucFlag = TNQ_STACK_OF_LSP;
        return entry;
    }

    static uint32_t Update(FESI_OBJ_KIND_E kind) { return MakeOper(kind, FESI_OPER_UPDATE); }
    static uint32_t Delete(FESI_OBJ_KIND_E kind) { return MakeOper(kind, FESI_OPER_DELETE); }
};

TEST_F(SegmentRoutingPackers, EachAsksForItsRoomAndWritesNoMore) {
    constexpr bool kAlone = false, kJoined = true;
    // A whole message has 28 bytes around its object: this update writes 108 bytes alone and 80
    // joined, and its delete 48 and 20.
    ExpectRoom(kAlone, Update(FESI_OBJ_SRTE_LABEL_STACK), StackEntry(), 108, 108);
    ExpectRoom(kAlone, Delete(FESI_OBJ_SRTE_LABEL_STACK), StackEntry(), 48, 48);
    // A joined update of a stack asks for as much as the whole message would, so 107 bytes are
    // refused although 80 get written. The SID stack does the same with 216 and 188.
    ExpectRoom(kJoined, Update(FESI_OBJ_SRTE_LABEL_STACK), StackEntry(), 108, 80);
    ExpectRoom(kJoined, Delete(FESI_OBJ_SRTE_LABEL_STACK), StackEntry(), 20, 20);
    ExpectRoom(kAlone, Update(FESI_OBJ_SRTE_ILM), IlmEntry(), 52, 52);
    ExpectRoom(kAlone, Delete(FESI_OBJ_SRTE_ILM), IlmEntry(), 48, 48);
    ExpectRoom(kJoined, Update(FESI_OBJ_SRTE_ILM), IlmEntry(), 24, 24);
    ExpectRoom(kJoined, Delete(FESI_OBJ_SRTE_ILM), IlmEntry(), 20, 20);
    ExpectRoom(kAlone, Update(FESI_OBJ_SRTP_REMOTE_LABEL), RemoteEntry(), 68, 68);
    ExpectRoom(kAlone, Delete(FESI_OBJ_SRTP_REMOTE_LABEL), RemoteEntry(), 44, 44);
    ExpectRoom(kJoined, Update(FESI_OBJ_SRTP_REMOTE_LABEL), RemoteEntry(), 40, 40);
    ExpectRoom(kJoined, Delete(FESI_OBJ_SRTP_REMOTE_LABEL), RemoteEntry(), 16, 16);
    ExpectRoom(kAlone, Update(FESI_OBJ_BINDING_SID), SidEntry(), 48, 48);
    // Asks for 4 bytes more than it writes; the joined delete below asks for exactly its 12.
    ExpectRoom(kAlone, Delete(FESI_OBJ_BINDING_SID), SidEntry(), 44, 40);
    ExpectRoom(kJoined, Update(FESI_OBJ_BINDING_SID), SidEntry(), 20, 20);
    ExpectRoom(kJoined, Delete(FESI_OBJ_BINDING_SID), SidEntry(), 12, 12);
    ExpectRoom(kAlone, Update(FESI_OBJ_SRH_IID), IidEntry(), 60, 60);
    ExpectRoom(kAlone, Delete(FESI_OBJ_SRH_IID), IidEntry(), 56, 56);
    ExpectRoom(kJoined, Update(FESI_OBJ_SRH_IID), IidEntry(), 32, 32);
    ExpectRoom(kJoined, Delete(FESI_OBJ_SRH_IID), IidEntry(), 28, 28);
    ExpectRoom(kAlone, Update(FESI_OBJ_SRH_SID_STACK), SidStackEntry(), 216, 216);
    ExpectRoom(kAlone, Delete(FESI_OBJ_SRH_SID_STACK), SidStackEntry(), 48, 48);
    ExpectRoom(kJoined, Update(FESI_OBJ_SRH_SID_STACK), SidStackEntry(), 216, 188);
    ExpectRoom(kJoined, Delete(FESI_OBJ_SRH_SID_STACK), SidStackEntry(), 20, 20);
}

TEST_F(SegmentRoutingPackers, ACreateIsAnUpdateOnlyForAWholeMessage) {
    const uint32_t create = MakeOper(FESI_OBJ_SRTE_LABEL_STACK, FESI_OPER_CREATE);
    EXPECT_EQ(Pack(false, create, StackEntry(), 200), std::pair(TNQ_OK, size_t{108}));
    // Joined, a create succeeds and writes nothing, so the caller cannot take TNQ_OK to mean that
    // an object was added. A binding SID refuses a create outright, even as a whole message.
    EXPECT_EQ(Pack(true, create, StackEntry(), 200), std::pair(TNQ_OK, size_t{0}));
    EXPECT_EQ(Pack(false, MakeOper(FESI_OBJ_BINDING_SID, FESI_OPER_CREATE), SidEntry(), 200),
              std::pair(TNQ_ERR_CANNOT_PACK, size_t{0}));
}

TEST_F(SegmentRoutingPackers, AnUpdateOfWhatIsGoneSendsNothing) {
    // Taken before the objects are released, because these helpers read the keys out of them.
    const FesiRemoteLabelEntry remote = RemoteEntry();
    const FesiSidStackEntry sidStack = SidStackEntry();
    const FesiSrTeIlmEntry ilm = IlmEntry();
    TNQ_DeleteLocalResSrTeStickLabel(*stickLabel, ctx);
    TNQ_SRTP_DeleteRemoteLabelCb(remoteLabel->RemoteLabel, ctx);
    TNQ_SRH_DeleteSidInfo(*sidInfo, ctx);
    TNQ_ReleaseIpv6SIDLspCb(srh.Ipv6SIDLsp, ctx);
    // With the object gone, the whole-message packer reports success and an empty message, where
    // the joined one further down answers TNQ_ERR_CANNOT_PACK.
    EXPECT_EQ(Pack(false, Update(FESI_OBJ_SRTE_ILM), ilm, 200), std::pair(TNQ_OK, size_t{0}));
    EXPECT_EQ(Pack(false, Update(FESI_OBJ_SRTP_REMOTE_LABEL), remote, 200), std::pair(TNQ_OK, size_t{0}));
    EXPECT_EQ(Pack(false, Update(FESI_OBJ_SRH_SID_STACK), sidStack, 300), std::pair(TNQ_OK, size_t{0}));
    EXPECT_EQ(Pack(false, Update(FESI_OBJ_SRH_IID), IidEntry(), 200), std::pair(TNQ_OK, size_t{0}));
    EXPECT_EQ(Pack(true, Update(FESI_OBJ_SRTP_REMOTE_LABEL), remote, 200), std::pair(TNQ_ERR_CANNOT_PACK, size_t{0}));
    EXPECT_EQ(Pack(true, Update(FESI_OBJ_SRH_IID), IidEntry(), 200), std::pair(TNQ_ERR_CANNOT_PACK, size_t{0}));
    EXPECT_EQ(Pack(true, Update(FESI_OBJ_SRH_SID_STACK), sidStack, 300), std::pair(TNQ_ERR_CANNOT_PACK, size_t{0}));
    // The stack itself has been released, yet its delete has the full 48 bytes, since the key in
    // the entry is enough.
    EXPECT_EQ(Pack(false, Delete(FESI_OBJ_SRH_SID_STACK), sidStack, 300), std::pair(TNQ_OK, size_t{48}));

    tunnel.FTunnelId = TNQ_INVALID_INDEX;
    // Ten bytes are too few for the 48 of this update, so a check of the room made first would
    // have answered TNQ_ERR_NO_ROOM.
    EXPECT_EQ(Pack(false, Update(FESI_OBJ_BINDING_SID), SidEntry(), 10), std::pair(TNQ_ERR_CANNOT_PACK, size_t{0}))
        << "the tunnel is asked for before the room";
    tunnel.FTunnelId = 7;
    // The tunnel now carries 50001 while the entry still names 50000. FTunnelId is valid again, so
    // it is this mismatch that stops the update; the delete does not depend on it.
    tunnel.BindingSid = 50001;
    EXPECT_EQ(Pack(true, Update(FESI_OBJ_BINDING_SID), SidEntry(), 200), std::pair(TNQ_ERR_CANNOT_PACK, size_t{0}));
    EXPECT_EQ(Pack(true, Delete(FESI_OBJ_BINDING_SID), SidEntry(), 200), std::pair(TNQ_OK, size_t{12}));
}

}  // namespace
