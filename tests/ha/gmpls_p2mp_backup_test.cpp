// GMPLS, CRC rates and P2MP leaves in backups, against bytes written by hand.
#include "ha/feature_backup.h"
#include "ha/standby.h"
#include "liveness/crc.h"
#include "store/gmpls.h"
#include "store/lsp.h"
#include "tests/ha/backup_test.h"

namespace {

std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

// The sub-TLVs of a TLV, as their types.
std::vector<uint16_t> SubTlvTypes(Bytes tlv, size_t fixedSize) {
    // The fixed part has to be skipped with its exact size. Otherwise its bytes would be read as
    // TLV headers and the types would be nonsense.
    std::vector<uint16_t> types;
    TlvReader subTlvs = TlvAt(tlv).SubTlvs(fixedSize);
    while (auto sub = subTlvs.Next()) types.push_back(sub->type);
    return types;
}

constexpr size_t kLspHeadSize = sizeof(tnqhai::LspHead);

// The LSP under test points at GMPLS information that is a member here, so a test can change it
// between two encodings without going through the store. That makes the fixture responsible for
// detaching it again.
class GmplsBackup : public BackupTest {
protected:
    // The GMPLS information is the fixture's own.
    void TearDown() override {
        // This must come before the base's tear-down. An LSP that still pointed here would leave
        // the store holding memory it does not own.
        if (lsp) lsp->GmplsLspInfo = nullptr;
        // The first entry is fetched anew each time, because deleting it takes it out of the tree.
        // The loop ends when nothing is left.
        while (TNQ_GMPLS_DATALINK_RES_S* dataLink = ctx.tunnels.dataLinks.First()) {
            TNQ_GMPLS_DeleteDataLinkRes(*dataLink, ctx);
        }
        BackupTest::TearDown();
    }

    TNQ_LSP_CB_S& GmplsLsp() {
        lsp = &AddLsp(LspKeyOf(LspKeyType::Gmpls, 5));
        // Information that the store gave the LSP is released first, since the next line
        // overwrites the pointer to it.
        TNQ_GMPLS_DeleteGmplsLspInfo(*lsp, ctx);
        lsp->GmplsLspInfo = &gmpls;
        return *lsp;
    }

    // Declared ahead of `gmpls`, whose list is a view of this array and not a copy.
    std::array<uint32_t, 3> srlgs{0x11, 0x22, 0x33};
    TNQ_GMPLS_LSP_INFO_S gmpls{.DataLinkOutIfIndex = 0x1F,
                               .DataLinkInIfIndex = 0x20,
                               .LspSrlgID = srlgs,
                               .SwitchingType = GmplsSwitching::Evpl};
    TNQ_LSP_CB_S* lsp = nullptr;
};

TEST_F(GmplsBackup, AnLspCarriesItsSrlgsDataLinksAndSwitchingInThatOrder) {
    TNQ_LSP_CB_S& gmplsLsp = GmplsLsp();
    // The value is a one-byte count, three zero bytes and the ids: 4 + 3 * 4 = 16 = 0x10.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvGmplsLspSrlgInfo(gmplsLsp, out, ctx); }),
              HexText("0045 0010 03 000000 00000011 00000022 00000033"));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvGmplsLspDataLinkInfo(gmplsLsp, out, ctx); }),
              HexText("0046 0008 0000001f 00000020"));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvGmplsLspLabelRequestInfo(gmplsLsp, out, ctx); }),
              HexText("0047 0004 1e 000000"));

    auto& outSeg = AddUpOutSeg(gmplsLsp);
    const LspChange change{gmplsLsp, &outSeg};
    const auto withSrlgs = sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForRB(change, out, ctx); });
    // The size is worked out apart from the encoding, so both have to know the three GMPLS
    // sub-TLVs.
    EXPECT_EQ(TNQ_CalcHaiLspInfoTlvSizeForRB(change, ctx), withSrlgs.size());
    std::vector<uint16_t> types = SubTlvTypes(withSrlgs, kLspHeadSize);
    // In hex these are 0x45, 0x46 and 0x47, the TLVs checked one by one above. They close the
    // record.
    EXPECT_THAT(std::vector(types.end() - 3, types.end()), testing::ElementsAre(69, 70, 71));

    // With an empty list its sub-TLV is left out, not sent with a count of zero. The other two
    // stay, since they do not depend on the list.
    gmpls.LspSrlgID = {};
    types = SubTlvTypes(sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForRB(change, out, ctx); }),
                        kLspHeadSize);
    EXPECT_THAT(std::vector(types.end() - 2, types.end()), testing::ElementsAre(70, 71));

    // Without GMPLS information the record is still written, but has no GMPLS sub-TLVs.
    gmplsLsp.GmplsLspInfo = nullptr;
    types = SubTlvTypes(sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForRB(change, out, ctx); }),
                        kLspHeadSize);
    EXPECT_THAT(types, testing::Not(testing::Contains(70)));
}

// The standby keeps the ids that the value holds, and only the last list of an LSP.
TEST_F(GmplsBackup, TheStandbyReadsTheSrlgsThatAreThere) {
    const std::string head = "00000001 00000000 00000300 0008 02 00 0000 01 00 ";
    // The number of ids kept is the smaller of the count and what the value has room for. A count
    // of 5 over one id keeps one, a count of 0 over one id keeps none, and a one-byte value has no
    // room for ids. A second list replaces the first even when it is empty, as the last row shows.
    const struct {
        std::string subTlvs;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"0045 0010 03000000 00000011 00000022 00000033", {0x11, 0x22, 0x33}},
        {"0045 0008 05000000 00000011", {0x11}},  // a count above what follows
        {"0045 0008 00000000 00000011", {}},
        {"0045 0001 02", {}},
        {"0045 0008 01000000 00000011  0045 000c 02000000 00000044 00000055", {0x44, 0x55}},
        {"0045 0008 01000000 00000011  0045 0004 00000000", {}},
    };
    for (const auto& c : cases) {
        const DecodedLsp decoded({TLV_TNQHAI_LSP_INFO, Hex(head + c.subTlvs)}, ctx);
        ASSERT_EQ(decoded.result, TNQ_OK) << c.subTlvs;
        const TNQ_SRLG_LIST_S& srlg = decoded.gmpls.srlg;
        EXPECT_EQ(std::vector<uint32_t>(srlg.ids, srlg.ids + srlg.ucSrlgNum), c.ids) << c.subTlvs;
        // An empty list has a null pointer, so a receiver may test either the pointer or the
        // count.
        EXPECT_EQ(srlg.ids == nullptr, c.ids.empty()) << c.subTlvs;
    }

    const DecodedLsp decoded({TLV_TNQHAI_LSP_INFO, Hex(head + "0046 0008 0000001f 00000020  0047 0004 7d000000")}, ctx);
    EXPECT_EQ(
        std::tuple(decoded.gmpls.DataLinkOutIfIndex, decoded.gmpls.DataLinkInIfIndex, decoded.gmpls.ucSwitchingType),
        std::tuple(0x1F, 0x20, 125));

    // After a failed allocation the count has to be 0 along with the null pointer. A count left at
    // 1 would send a later reader through a null list.
    FailNextAllocation(MemClass::Gmpls);
    const DecodedLsp starved({TLV_TNQHAI_LSP_INFO, Hex(head + "0045 0008 01000000 00000011")}, ctx);
    EXPECT_EQ(starved.result, TNQ_ERR_FAILED);
    EXPECT_EQ(starved.gmpls.srlg.ids, nullptr);
    EXPECT_EQ(starved.gmpls.srlg.ucSrlgNum, 0);
}

TEST_F(GmplsBackup, ALongSrlgListStillFitsAnLspTlvInTheBatch) {
    // This vector is gone when the tear-down runs, which is harmless because the tear-down just
    // clears the LSP's pointer and does not read the ids.
    std::vector<uint32_t> many(tnqhai::kMaxSrlgs, 7);
    gmpls.LspSrlgID = many;
    TNQ_LSP_CB_S& gmplsLsp = GmplsLsp();
    AddUpOutSeg(gmplsLsp);
    std::vector<uint8_t> buffer(TNQ_MAX_MSG_LEN);
    TlvWriter out(buffer);
    LspResumePoint resume{};
    // True means that the LSP was finished in this one buffer, with no rest left for the next
    // message.
    EXPECT_TRUE(TNQ_EncodeHaiLspInfoTlvForBB(gmplsLsp, resume, out, ctx));
    const auto types = SubTlvTypes(out.Written(), kLspHeadSize);
    EXPECT_THAT(types, testing::Contains(69));
    TlvReader subTlvs = TlvAt(out.Written()).SubTlvs(kLspHeadSize);
    while (auto sub = subTlvs.Next()) {
        if (sub->type == TLV_TNQHAI_GMPLS_LSP_SRLG) {
            // With the header, 4 + 4 + 255 * 4 = 1028 bytes: 255 is the most that the one-byte
            // count can express.
            EXPECT_EQ(sub->Size(), 1028u);
        }
    }
}

// ---- Data-link resources ----

TEST_F(GmplsBackup, DataLinkResourceInRealTime) {
    TNQ_GMPLS_DATALINK_RES_S& dataLink = Made(TNQ_GMPLS_CreateDataLinkRes(0x1F, ctx));
    dataLink.uiTeLinkIfIndex = 0x1E;
    dataLink.ucActiveFlag = 1;
    HaiIdEntry entry{};
    entry.kind = HaiKind::DataLink;
    entry.key = 0x1F;
    // Packs one entry into a buffer of exactly `room` bytes. The 0xEE filling makes a padding byte
    // that was skipped and not written as zero show up in the hex.
    const auto packed = [&](HaiPacker* packer, uint16_t tlvType, size_t room) {
        const TNQHAI_PACK_PARA_S pack{.usMsgType = MSG_TNQHAI_REAL_UPDATE, .usTlvType = tlvType, .uiMsgSn = 9};
        std::vector<uint8_t> buffer(room, 0xEE);
        TlvWriter out(buffer);
        const Result result = packer(entry, pack, out, ctx);
        return std::pair(result, HexText(out.Written()));
    };
    // A whole message needs 12 bytes of header and 4 + 12 of TLV, 28 = 0x1c; the TLV alone needs
    // 16. One byte less in either case gives TNQ_ERR_NO_ROOM, which differs from
    // TNQ_ERR_CANNOT_PACK below: there, a larger buffer would not help.
    EXPECT_EQ(packed(TNQ_PackMsgRbUpdGmplsDataLinkRes, TLV_TNQHAI_DATALINK_RES, 28),
              std::pair(TNQ_OK, HexText("001c 00 01 00000009 00000000  0048 000c 0000001f 0000001e 01 000000")));
    EXPECT_EQ(packed(TNQ_PackTlvRbUpdGmplsDataLinkRes, TLV_TNQHAI_DATALINK_RES, 16),
              std::pair(TNQ_OK, HexText("0048 000c 0000001f 0000001e 01 000000")));
    EXPECT_EQ(packed(TNQ_PackMsgRbUpdGmplsDataLinkRes, TLV_TNQHAI_DATALINK_RES, 27).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(packed(TNQ_PackTlvRbUpdGmplsDataLinkRes, TLV_TNQHAI_DATALINK_RES, 15).first, TNQ_ERR_NO_ROOM);

    // Once the resource is gone its update is dropped, and its delete goes with the key alone.
    TNQ_GMPLS_DeleteDataLinkRes(dataLink, ctx);
    for (HaiPacker* packer : {TNQ_PackMsgRbUpdGmplsDataLinkRes, TNQ_PackTlvRbUpdGmplsDataLinkRes}) {
        EXPECT_EQ(packed(packer, TLV_TNQHAI_DATALINK_RES, 100).first, TNQ_ERR_CANNOT_PACK);
    }
    // The entry still holds the interface index, which is enough for a delete. The link that can
    // no longer be looked up goes out as ffffffff, and the active flag as 0.
    EXPECT_EQ(packed(TNQ_PackMsgRbUpdGmplsDataLinkRes, TLV_TNQHAI_DEL_DATALINK_RES, 28),
              std::pair(TNQ_OK, HexText("001c 00 01 00000009 00000000  0049 000c 0000001f ffffffff 00 000000")));
}

TEST_F(GmplsBackup, TheStandbyTakesAndDropsDataLinks) {
    const auto update = Hex("0048 000c 0000001f 0000001e 01 000000");
    const auto remove = Hex("0049 000c 0000001f ffffffff 00 000000");
    // One function serves both messages and goes by the TLV's type: 0x48 creates or updates the
    // resource, 0x49 removes it. The fields after the key in the removal are placeholders.
    ASSERT_EQ(TNQ_SlaveProcGmplsDataLinkRes(TlvAt(update), ctx), TNQ_OK);
    const TNQ_GMPLS_DATALINK_RES_S& dataLink = Made(ctx.tunnels.dataLinks.Find(0x1F));
    EXPECT_EQ(std::pair(dataLink.uiTeLinkIfIndex, dataLink.ucActiveFlag), std::pair(0x1Eu, uint8_t{1}));
    ASSERT_EQ(TNQ_SlaveProcGmplsDataLinkRes(TlvAt(remove), ctx), TNQ_OK);
    EXPECT_EQ(ctx.tunnels.dataLinks.Find(0x1F), nullptr);
}

TEST_F(GmplsBackup, TheBatchTakesFifteenDataLinksAMessageAndThenTheTunnels) {
    // With 31 resources there are two full messages and one with a single entry, 15 + 15 + 1, so
    // both the limit and the last, partly filled message are covered.
    for (uint32_t ifIndex = 1; ifIndex <= 31; ++ifIndex) Made(TNQ_GMPLS_CreateDataLinkRes(ifIndex, ctx));
    HaiBatchEntry batch{};
    batch.stage = BatchStage::DataLinks;
    std::vector<std::vector<uint32_t>> perMessage;
    // The second condition stops the loop if the stage does not advance, so a packer that makes no
    // progress fails the test instead of hanging it.
    while (batch.stage == BatchStage::DataLinks && perMessage.size() < 5) {
        std::vector<uint8_t> buffer(TNQ_MAX_MSG_LEN);
        TlvWriter out(buffer);
        TNQ_PackTnqHaiMsgBBUpdGmplsRes(batch, out, ctx);
        std::vector<uint32_t> ifIndexes;
        for (TlvReader tlvs(out.Written()); auto tlv = tlvs.Next();) {
            EXPECT_EQ(tlv->type, TLV_TNQHAI_DATALINK_RES);
            ifIndexes.push_back(tlv->As<be32>());
        }
        perMessage.push_back(ifIndexes);
    }
    ASSERT_EQ(perMessage.size(), 3u);
    EXPECT_EQ(perMessage[0].size(), 15u);
    // Starting at 16 shows that the batch goes on after the last entry sent, with neither a gap
    // nor a repeat.
    EXPECT_EQ(perMessage[1].front(), 16u);
    EXPECT_THAT(perMessage[2], testing::ElementsAre(31));
    EXPECT_EQ(batch.stage, BatchStage::Tunnels);

    // A room for fewer than a whole TLV takes none.
    batch.stage = BatchStage::DataLinks;
    std::vector<uint8_t> tiny(15);
    TlvWriter out(tiny);
    TNQ_PackTnqHaiMsgBBUpdGmplsRes(batch, out, ctx);
    // A TLV takes 16 bytes and the buffer has 15. The stage must not move on, or the resources
    // that did not fit would be passed over.
    EXPECT_EQ(std::pair(out.Length(), batch.stage), std::pair(size_t{0}, BatchStage::DataLinks));
}

// ---- CRC rates ----

class CrcRateBackup : public BackupTest {
protected:
    // The reports go in as 3, 4, 2, in neither the order of the routers nor that of the sources,
    // so the order in the encoded bytes must come from the store and the encoder.
    TNQ_LSP_CB_S& LspWithRates() {
        auto& lsp = AddLsp(P2pKeyOf(5));
        lsp.LspSupportCrc = TNQ_LSP_SUPPORTS_CRC;
        for (TNQ_CRC_ROUTER_INFO_S report : {TNQ_CRC_ROUTER_INFO_S{0x03030303, 1, 2, 5, CrcErrorSource::PathReported},
                                             {0x04040404, 1, 3, 6, CrcErrorSource::IngressReceived},
                                             {0x02020202, 1, 1, 4, CrcErrorSource::PathReported}}) {
            TNQ_UpdateCrcRateRecord(lsp, report, ctx);
        }
        return lsp;
    }
};

// Three routers of 4 + 8 bytes make 36 = 0x24. After the address come the source (01 for a path
// report, 02 for the ingress), the coefficient, the power and a flag. Router 3, reported with
// coefficient 2 and power 5, becomes 03030303 01 02 05 01.
const std::string kRates =
    "001a 0024  001b 0008 02020202 01 01 04 01  001b 0008 03030303 01 02 05 01  001b 0008 04040404 02 03 06 01";

TEST_F(CrcRateBackup, ABatchCarriesEveryRouterPathReportsFirst) {
    TNQ_LSP_CB_S& lsp = LspWithRates();
    EXPECT_EQ(TNQ_GetLspCrcRouterInfoCount(lsp, ctx), 3u);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiLspCrcRateInfoTlvForBB(lsp, out, ctx); }), HexText(kRates));

    AddUpOutSeg(lsp);
    LspResumePoint resume{};
    const auto batch = sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForBB(lsp, resume, out, ctx); });
    EXPECT_THAT(SubTlvTypes(batch, kLspHeadSize), testing::Contains(TLV_TNQHAI_LSP_CRC_RATE_INFO));

    auto& plain = AddLsp(P2pKeyOf(6));
    EXPECT_EQ(TNQ_GetLspCrcRouterInfoCount(plain, ctx), 0u);
    // An LSP without rates writes nothing at all, not an empty list.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiLspCrcRateInfoTlvForBB(plain, out, ctx); }), "");
}

TEST_F(CrcRateBackup, ARealTimeChangeNamesOneRouter) {
    // The router is passed by value and need not be known to an LSP. Zero rates are still sent, as
    // 00 after the source byte.
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  TNQ_EncodeHaiLspCrcRateInfoTlvForRB({0x05050505, 0, 0, 0, CrcErrorSource::PathReported}, out, ctx);
              }),
              HexText("001a 000c 001b 0008 05050505 01 00 00 00"));
}

TEST_F(CrcRateBackup, TheStandbyKeepsEachRouterInTheTreeOfItsKind) {
    const std::string head = "00000001 00000000 00000300 0001 02 00 0000 01 00 ";
    {
        const DecodedLsp decoded({TLV_TNQHAI_LSP_INFO, Hex(head + kRates)}, ctx);
        ASSERT_EQ(decoded.result, TNQ_OK);
        // Index 0 holds the routers from path reports and index 1 those the ingress received. The
        // source byte picks the tree, and the address is the key in it.
        EXPECT_EQ(decoded.crcRouters[0].Size(), 2u);
        EXPECT_EQ(Made(decoded.crcRouters[1].Find(0x04040404)).Coefficient, 3);
        EXPECT_TRUE(decoded.Has(TNQ_TLV_FLAG_CRC_ROUTER));
    }
    // A source other than 01 and 02 is no error, and neither is a sub-TLV of unknown type. The
    // second row names one router twice under the same source: the repeat fails the list, and the
    // size check below shows that at most one entry remains. The next two have broken framing,
    // first type zero, then a length of 0x10 with 4 bytes left.
    const std::pair<std::string, Result> cases[] = {
        {"001a 000c 001b 0008 02020202 03 01 04 01", TNQ_OK},  // of no known kind
        {"001a 0018 001b 0008 02020202 01 01 04 01 001b 0008 02020202 01 09 09 01", TNQ_ERR_FAILED},
        {"001a 0008 0000 0004 00000000", TNQ_ERR},
        {"001a 0008 001b 0010 02020202", TNQ_ERR},
        {"001a 0008 0099 0004 00000000", TNQ_OK},
    };
    for (const auto& [rates, result] : cases) {
        const auto bytes = Hex(rates);
        TNQ_COMMON_LSP_MSG_S request{};
        EXPECT_EQ(TNQ_SlaveDecTlvBatchLspCrcRateInfo(TlvAt(bytes), request, ctx), result) << rates;
        EXPECT_LE(request.crcRouters[0].Size() + request.crcRouters[1].Size(), 1u) << rates;
        // The message is a plain struct here, not a `DecodedLsp`, so what the decoder attached has
        // to be freed by hand, after a failure too.
        TNQ_FreeCommonLspMsg(request);
    }
    FailNextAllocation(MemClass::Crc);
    TNQ_COMMON_LSP_MSG_S request{};
    const auto router = Hex("001b 0008 02020202 01 01 04 01");
    EXPECT_EQ(TNQ_SlaveDecTlvBatchLspCrcRouter(TlvAt(router), request, ctx), TNQ_ERR);
}

// ---- P2MP leaves ----

class LeafBackup : public BackupTest {
protected:
    // An entry names its LSP by cross-connect index and not by pointer, so it can outlive the LSP;
    // the packer has to look the LSP up again. The segment indexes are invalid because a leaf
    // change concerns no segment.
    HaiLspEntry LeafEntry(const TNQ_LSP_CB_S& lsp, const TNQ_LEAF_KEY_S* leaf) {
        HaiLspEntry entry{};
        entry.kind = leaf ? HaiKind::Leaf : HaiKind::Lsp;
        entry.xcIndex = lsp.LspXcIndex;
        entry.outSegIndex = entry.inSegIndex = TNQ_INVALID_INDEX;
        if (leaf) entry.leaf = *leaf;
        return entry;
    }

    std::pair<Result, std::string> Packed(HaiPacker* packer, const HaiLspEntry& entry, size_t room) {
        const TNQHAI_PACK_PARA_S pack{.usMsgType = MSG_TNQHAI_REAL_UPDATE, .usTlvType = 22, .uiMsgSn = 9};
        std::vector<uint8_t> buffer(room, 0xEE);
        TlvWriter out(buffer);
        const Result result = packer(entry, pack, out, ctx);
        return {result, HexText(out.Written())};
    }
};

TEST_F(LeafBackup, ADeletedLeafGoesAloneWithItsLspsKey) {
    auto& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 5));
    // This leaf was never added to the LSP. The delete can still be written, because the entry has
    // the leaf's key and the LSP supplies its own; the up time goes out as 0.
    const TNQ_LEAF_KEY_S gone{NodeRole::Egress, 0x05050505};
    const std::string tlv =
        "0016 0028 000c0010 09090909 0001 0005 01010101 01010101 00150010 04 00*7 05050505 00000000";
    // The TLV is 4 + 40 = 44 bytes, and the message adds a header of 12, 56 = 0x38. The rooms of
    // 55 and 43 below are each one byte short.
    EXPECT_EQ(Packed(TNQ_PackMsgDelLeaf, LeafEntry(lsp, &gone), 56),
              std::pair(TNQ_OK, HexText("0038 00 01 00000009 00000000 " + tlv)));
    EXPECT_EQ(Packed(TNQ_PackTnqHaiTlvRBDelLeaf, LeafEntry(lsp, &gone), 44), std::pair(TNQ_OK, HexText(tlv)));
    EXPECT_EQ(Packed(TNQ_PackMsgDelLeaf, LeafEntry(lsp, &gone), 55).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Packed(TNQ_PackTnqHaiTlvRBDelLeaf, LeafEntry(lsp, &gone), 43).first, TNQ_ERR_NO_ROOM);
    for (HaiPacker* packer : {TNQ_PackMsgDelLeaf, TNQ_PackTnqHaiTlvRBDelLeaf}) {
        EXPECT_EQ(Packed(packer, LeafEntry(lsp, nullptr), 100).first, TNQ_ERR_CANNOT_PACK) << "no leaf named";
    }

    // The entry is built first, since it reads the LSP's index and the reference is dead after the
    // release. It then names an LSP that can no longer be found, and without that LSP's key the
    // delete cannot be written, however large the buffer.
    const HaiLspEntry orphan = LeafEntry(lsp, &gone);
    TNQ_ReleaseAllLspCb(lsp, ctx);
    for (HaiPacker* packer : {TNQ_PackMsgDelLeaf, TNQ_PackTnqHaiTlvRBDelLeaf}) {
        EXPECT_EQ(Packed(packer, orphan, 100).first, TNQ_ERR_CANNOT_PACK) << "the LSP has gone";
    }
}

}  // namespace
