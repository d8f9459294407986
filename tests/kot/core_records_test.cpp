// The records of the core tables as the database stores them, and their writers.
#include "kot/core_records.h"

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/kot.h"
#include "tests/support/component_test.h"
#include "tests/support/hex.h"
#include "tnq/interface.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/static_lsp.h"
#include "tnq/tunnel_group.h"

namespace {

using zok::BackupDatabase;

// The buffer is larger than any record written here and is then cut to the length used, so the
// comparison also catches bytes written in excess.
std::string Written(const std::function<void(TlvWriter&)>& write) {
    std::vector<uint8_t> bytes(512);
    TlvWriter out(bytes);
    write(out);
    bytes.resize(out.Length());
    return HexText(bytes);
}

// Takes the first TLV and ignores what follows it. value() throws if the bytes hold no complete
// TLV, so a slip in the hex text fails the test at once.
Tlv TlvOf(const std::vector<uint8_t>& bytes) { return TlvReader(bytes).Next().value(); }

TEST(KotRecords, OwnTlvsAreLaidOutAsStored) {
    TNQ_LSP_CB_S lsp{};
    lsp.LspXcIndex = 0x11;
    lsp.RvsXcIndex = 0x22;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeLspInfo(lsp, out); }),
              HexText("004d0008 00000011 00000022"));
    TNQ_IN_SEGMENT_CB_S inSeg{.InSegIndex = 0x33};
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeInSegInfo(inSeg, out); }), HexText("004e0004 00000033"));
    TNQ_OUT_SEGMENT_CB_S outSeg{.OutSegIndex = 0x44};
    // A bare number is enough, as only its place matters: it fills the first byte of the second
    // word, and the other three are zero.
    outSeg.BwState = static_cast<OutBwState>(3);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeOutSegInfo(outSeg, out); }),
              HexText("004f0008 00000044 03000000"));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeIfcbKey(0x105, out); }), HexText("00540004 00000105"));

    TNQ_SLSPM_BISTATICLSP_S slsp{};
    slsp.ucLspState = 1;
    slsp.ucLoopbackFlag = 1;
    slsp.bShutdownState = 0x1FF;  // only its low byte is stored
    slsp.forward.Mtu = 1500;
    slsp.backward.Mtu = 9000;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeBiSlspStateInfo(slsp, out); }),
              HexText("00510004 0101ff00"));
    // Direction 1 takes the forward MTU, 1500 = 0x5dc.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeUniSLspInfo(slsp, 1, out); }),
              HexText("00520008 01000000 000005dc"));
    // Direction 7 is written as 2 with the backward MTU, 9000 = 0x2328, so the stored direction
    // and the MTU still belong together.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncodeUniSLspInfo(slsp, 7, out); }),
              HexText("00520008 02000000 00002328"));

    TNQ_SLSPM_STATIC_CRLSP_S crLsp{};
    crLsp.uiMtu = 1500;
    crLsp.ucLspState = 1;
    // Only the low byte fits: 0x102 is stored as 02, right after the state.
    crLsp.bShutdownState = 0x102;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_COR_KOT_EncStaticCrLspInfo(crLsp, out); }),
              HexText("00530008 000005dc 01020000"));
}

// A short value reads as if its missing bytes were zero; no read goes past the TLV.
TEST(KotRecords, ShortValuesReadAsZeroPadded) {
    // Starts with nines, so that the zero expected for the missing state must have been written by
    // the decoder and not left over.
    KotOutSegImage outSeg{9, 9};
    TNQ_COR_KOT_DecodeOutSegInfo(TlvOf(Hex("004f0004 00000044")), outSeg);
    EXPECT_EQ(std::pair(outSeg.outSegIndex, outSeg.bwState), std::pair(0x44u, uint8_t{0}));

    // Direction 1 fills the forward MTU, and the values 0, 2 and 3 fill the reverse one. In the
    // last row the value ends after two bytes, before the MTU, so both stay zero.
    const struct {
        const char* hex;
        uint32_t forward;
        uint32_t reverse;
    } directions[] = {
        {"00520008 01000000 00000064", 100, 0},
        {"00520008 02000000 00000064", 0, 100},
        {"00520008 00000000 00000064", 0, 100},
        {"00520008 03000000 00000064", 0, 100},
        {"00520002 0100", 0, 0},
    };
    for (const auto& c : directions) {
        KotUniSlspMtus mtus{};
        TNQ_COR_KOT_DecodeUniSLspInfo(TlvOf(Hex(c.hex)), mtus);
        EXPECT_EQ(std::pair(mtus.forward, mtus.reverse), std::pair(c.forward, c.reverse)) << c.hex;
    }

    uint32_t index = 7;
    // The two bytes present are the high half of the index, because the padding goes behind them:
    // 0105 becomes 0x01050000, not 0x105.
    TNQ_COR_KOT_DecodeIfcbKey(TlvOf(Hex("00540002 0105 0000 0000")), index);
    EXPECT_EQ(index, 0x01050000u);
    KotStaticCrLspState crLsp{};
    // Five bytes hold the MTU and the state; the shutdown state lies beyond them and reads as
    // zero.
    TNQ_COR_KOT_DecStaticCrLspInfo(TlvOf(Hex("00530005 000005dc 01")), crLsp);
    EXPECT_EQ(std::tuple(crLsp.mtu, crLsp.lspState, crLsp.shutdownState), std::tuple(1500u, uint8_t{1}, uint8_t{0}));
    KotXcIndexes xc{};
    // The opposite case: the value is four bytes longer than the two indexes, and the rest is
    // ignored.
    TNQ_COR_KOT_DecodeLspInfo(TlvOf(Hex("004d000c 00000011 00000022 ffffffff")), xc);
    EXPECT_EQ(std::pair(xc.lspXcIndex, xc.rvsLspXcIndex), std::pair(0x11u, 0x22u));
}

class KotWriters : public ComponentTest {
protected:
    // The board's abilities are set before the master starts, and Settle lets the start finish, so
    // that the tables looked up in the tests exist.
    KotWriters() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartMaster();
        Settle();
    }

    // Finds the table through the id that the component was given for it. The result refers to the
    // service's own map, so it shows later writes and deletes, and a reference to a record ends
    // with that record.
    const std::map<std::vector<uint8_t>, std::vector<uint8_t>>& Stored(KotTable type) {
        return service.Open()->tables.at(ctx.kot->Table(type).uiTableID).records;
    }

    BackupDatabase& service = firstBoard.Platform().Service<BackupDatabase>();
};

TEST_F(KotWriters, CoreRecordsAreStoredUnderTheirKeys) {
    TNQ_IF_CB_S ifCb{};
    ifCb.IfIndex = 0x105;
    ifCb.Mtu = 1500;
    ASSERT_EQ(TNQ_COR_KOT_BackupIfcb(ifCb, 0, ctx), TNQ_OK);
    // Checked first because at() throws on a missing key, which would say less than a failed
    // count.
    ASSERT_EQ(Stored(KotTable::TNQ_IFCB).count(Hex("00540004 00000105")), 1u);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).at(Hex("00540004 00000105")).size(), 32u);

    TNQ_SLSPM_STATIC_CRLSP_S crLsp{};
    crLsp.uiLspNameId = 0x10007;
    crLsp.uiMtu = 1500;
    crLsp.ucLspState = 1;
    ASSERT_EQ(TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx), TNQ_OK);
    // The key carries the full 32 bits of the name, 0x10007, not just its low half.
    EXPECT_EQ(HexText(Stored(KotTable::TNQ_STATICCRLSP).at(Hex("00380004 00010007"))),
              HexText("00530008 000005dc 01000000"));

    TNQ_TUNNEL_GROUP_CB_S group{};
    group.uiTunnelGroupIndex = 9;
    group.uiWorkingFTunnelId = 77;
    ASSERT_EQ(TNQ_COR_KOT_BackupTnlGrp(group, 0, ctx), TNQ_OK);
    // The key has the same TLV type, 0x54, as an interface's. The two cannot collide because each
    // kind of record has its own table.
    EXPECT_EQ(Stored(KotTable::TNQ_TNLGRP).at(Hex("00540004 00000009")).size(), 24u);

    TNQ_LSP_CB_S lsp{};
    lsp.key = MakeStaticCrLspKey(0x10007);
    lsp.LspXcIndex = 0x11;
    // Only pointed to by the LSP, so it must live until the record has been written.
    TNQ_LSP_RING_INFO_S ring{};
    ring.BackupLabelState = static_cast<RingBackupLabelState>(2);
    lsp.RingInfo = &ring;
    ASSERT_EQ(TNQ_COR_KOT_BackupLspXc(lsp, ctx), TNQ_OK);
    const std::vector<uint8_t>& value = Stored(KotTable::TNQ_LSPXC).at(Hex("00380004 00010007"));
    // 12 bytes for the cross-connect indexes, 8 for the ring's label state and 20 for the rest.
    // Only the first 20 are compared byte by byte. This has to happen before the delete below,
    // which ends the record that value refers to.
    ASSERT_EQ(value.size(), 12u + 8u + 20u);
    EXPECT_EQ(HexText(Bytes(value).first(20)), HexText("004d0008 00000011 00000000 00500004 02000000"));

    EXPECT_EQ(TNQ_COR_KOT_DeleteLspXc(lsp.key, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_DeleteTnlGrp(group, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_DeleteIfcb(ifCb, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_DeleteStaticCrLspInfo(crLsp, ctx), TNQ_OK);
    for (KotTable type : {KotTable::TNQ_LSPXC, KotTable::TNQ_TNLGRP, KotTable::TNQ_IFCB, KotTable::TNQ_STATICCRLSP}) {
        EXPECT_TRUE(Stored(type).empty()) << Raw(type);
    }
}

TEST_F(KotWriters, WhatIsNotStoredIsNeitherWrittenNorDeleted) {
    // Three kinds that the database does not take: a P2P cross-connect, an SRH tunnel and an IPv6
    // egress OAM node. Writing and deleting answer with success, so callers need not tell the
    // kinds apart.
    TNQ_LSP_CB_S p2p{};
    p2p.key.type = LspKeyType::P2p;
    EXPECT_EQ(TNQ_COR_KOT_BackupLspXc(p2p, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_DeleteLspXc(p2p.key, ctx), TNQ_OK);
    TNQ_TUNNEL_CB_S srh{};
    srh.TunnelKey.type = TunnelKeyType::Srh;
    EXPECT_EQ(TNQ_COR_KOT_BackupTunnelCb(srh, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_DeleteTunnelCb(srh.TunnelKey, ctx), TNQ_OK);
    TNQ_EGRESS_OAM_NODE_S ipv6Oam{};
    ipv6Oam.key.type = LspKeyType::Ipv6;
    EXPECT_EQ(TNQ_COR_KOT_BackupEgressOam(ipv6Oam, ctx), TNQ_OK);
    // The counters of the service show that nothing reached it; the results alone could not tell a
    // skipped write from a real one.
    EXPECT_EQ(service.writes + service.deletes, 0u);

    // The role matters as well as the kind: an interface, which a master would store, is skipped
    // on a standby, again with success.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_IF_CB_S ifCb{};
    EXPECT_EQ(TNQ_COR_KOT_BackupIfcb(ifCb, 0, ctx), TNQ_OK);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    EXPECT_EQ(service.writes, 0u);
}

// A writer that could not make its buffers wrote nothing, so it must not answer as if it had.
TEST_F(KotWriters, AWriterWithoutBuffersSaysSo) {
    TNQ_SLSPM_STATIC_CRLSP_S crLsp{};
    crLsp.uiLspNameId = 3;
    TNQ_LSP_CB_S lsp{};
    lsp.key = MakeStaticCrLspKey(3);
    TNQ_TUNNEL_GROUP_CB_S group{};
    for (const auto& write : std::initializer_list<std::function<Result()>>{
             [&] { return TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx); },
             [&] { return TNQ_COR_KOT_BackupLspXc(lsp, ctx); },
             [&] { return TNQ_COR_KOT_BackupTnlGrp(group, 0, ctx); },
         }) {
        // Armed again for every writer, so each one meets the failure at its own first allocation
        // from the backup memory.
        firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::BackupDb));
        EXPECT_EQ(write(), TNQ_ERR_FAILED);
    }
    EXPECT_EQ(service.writes, 0u);
}

// A rewrite goes straight to the database; an owner's write waits behind those already waiting.
TEST_F(KotWriters, ARewriteGoesPastTheWaitingRecords) {
    const uint8_t key[] = {0, 0x54, 0, 4, 0, 0, 0, 1};
    // A delete for interface 1, with no value, is put in the queue to stand for the records
    // already waiting. It has nothing to do with interface 5 below.
    ASSERT_EQ(TNQ_BAS_KOT_BackupRecordAdd(KotTable::TNQ_IFCB, kKotDelete, sizeof(key), 0, key, nullptr, ctx), TNQ_OK);
    TNQ_IF_CB_S ifCb{};
    ifCb.IfIndex = 5;
    // With 0 as its second argument the write is an owner's. The answer 1 is neither success nor
    // failure: the record has joined the queue, and the table is still empty.
    EXPECT_EQ(TNQ_COR_KOT_BackupIfcb(ifCb, 0, ctx), 1);
    EXPECT_TRUE(Stored(KotTable::TNQ_IFCB).empty());
    // With 1 as its second argument the same record is a rewrite and is stored at once.
    EXPECT_EQ(TNQ_COR_KOT_BackupIfcb(ifCb, 1, ctx), TNQ_OK);
    EXPECT_EQ(Stored(KotTable::TNQ_IFCB).size(), 1u);
    // The delete and the owner's write are both still waiting; the rewrite neither joined the
    // queue nor emptied it.
    EXPECT_EQ(ctx.kot->backupRecords.Size(), 2u);
}

TEST_F(KotWriters, AnUnknownCrossConnectKeyIsCountedAndLeftZero) {
    TNQ_LSP_KEY_S key{};
    // Type 9 is no key that this reader knows. It still answers with success, so a caller has to
    // look at the key's type, which stays None, to notice.
    EXPECT_EQ(TNQ_COR_KOT_DecodeTlvLspKey(TlvOf(Hex("00090004 00000001")), key, ctx), TNQ_OK);
    EXPECT_EQ(key.type, LspKeyType::None);
    EXPECT_EQ(TNQ_COR_KOT_DecodeTlvLspKey(TlvOf(Hex("00380004 00010007")), key, ctx), TNQ_OK);
    EXPECT_EQ(key, MakeStaticCrLspKey(0x10007));
}

}  // namespace
