// The P2MP table's objects and the GMPLS UNI entry, against bytes written out by hand.
#include "fes/feature_download.h"
#include "fes/feature_encode.h"
#include "store/session.h"
#include "tests/support/component_test.h"

namespace {

// Builds the 28 bytes that the expected messages share: 16 bytes with the length, type 06 and
// sequence number 7, then a 12-byte TLV that carries VrIndex 3. The length counts the whole
// message, so an ILM object of 4 + 32 bytes behind this prefix gives 28 + 36 = 64, written 0040.
std::string Download(const std::string& length, const std::string& table) {
    return length + " 00 06 00000007 " + table + " 0000 00000007  0002 0008 00000003 00000000 ";
}

// Sets up one P2MP LSP with its session, an out-segment and a tunnel, tied together by the indexes
// that the encoders follow. The indexes all differ (0x21, 0x31, 0x41, 0x51), so a field filled
// from the wrong object shows in the bytes. A test may change lsp or session between two
// encodings, and the next one shows it.
class P2mpEncode : public ComponentTest {
protected:
    P2mpEncode() {
        ctx.self.VrIndex = 3;
        lsp.key = MakeLspKey(LspKeyType::P2mp, 0x64, 5, {0x0A0A0A0A, 0x01010101, 0x01010101, 0});
        lsp.LspXcIndex = 0x21;
        lsp.LspType = TNQ_LSP_TYPE_P2MP;
        lsp.LsrRole = NodeRole::Bud;
        lsp.bandwidth.auiBwStart = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
        ctx.lsps.byXcIndex.Insert(lsp);

        session = TNQ_AddSessionCb(sessionKey, ctx);
        // The id by which bud, egress and transit encodings name the tree; an ingress takes
        // FTunnelId 0x41 instead.
        session->egressFtId = 0x51;

        outSeg.lsp = &lsp;
        outSeg.key = {.OutLabel = 0x1F40, .OutIfIndex = 8, .NextHopAddr = 0x0A000002};
        outSeg.OutSegIndex = 0x31;
        outSeg.Mtu = 1500;
        outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVED;

        tunnel.TunnelKey = sessionKey;
        tunnel.TnnlType = TNQ_TNNL_TYPE_P2MP;
        tunnel.FTunnelId = 0x41;
    }

    // The stores have to let go of the fixture's members before these are destroyed, so the
    // erasing comes before the base TearDown. The tunnel is erased only if KnowTunnel put it in.
    void TearDown() override {
        ctx.lsps.byXcIndex.Erase(lsp);
        if (tunnelIsKnown) ctx.tunnels.TreeOf(tunnel.TunnelKey).Erase(tunnel);
        TNQ_DeleteSessionCbByTnlKey(sessionKey, ctx);
        ComponentTest::TearDown();
    }

    // The tunnel stays out of the store until a test calls this, so that an encoding can be seen
    // both without it and with it.
    void KnowTunnel() {
        ctx.tunnels.TreeOf(tunnel.TunnelKey).Insert(tunnel);
        tunnelIsKnown = true;
    }

    // The room is not clean, so a byte that an encoder leaves alone shows.
    template <class Write>
    std::vector<uint8_t> RawBytesBy(Write write) {
        std::vector<uint8_t> room(pack.usBufLen, 0xEE);
        TlvWriter out(room);
        write(out);
        // Copies the written part out, because room ends with this call and takes the bytes under
        // the writer with it.
        return {out.Written().begin(), out.Written().end()};
    }
    template <class Write>
    std::string BytesBy(Write write) {
        return HexText(RawBytesBy(write));
    }

    // The in-segment as a queued download describes it, in plain values. They match lsp and the
    // inSeg of the ILM test, so the two encodings can be compared byte by byte.
    FesiIlmEntry IlmEntry() {
        FesiIlmEntry entry{};
        entry.usTableId = FESI_TABLE_P2MP;
        entry.LspXcIndex = 0x21;
        entry.InLabel = 0x1388;
        entry.LspType = TNQ_LSP_TYPE_P2MP;
        entry.LsrRole = NodeRole::Bud;
        entry.InLabelVer = 4;
        return entry;
    }

    std::string Nhlfe() { return HexText(NhlfeBytes()); }
    std::vector<uint8_t> NhlfeBytes() {
        return RawBytesBy([&](TlvWriter& out) { TNQ_EncodeTlvFesiUpdNhlfeL1(outSeg, FESI_OPER_UPDATE, out, ctx); });
    }
    // The tree's id lies at offset 84: 8 bytes of TLV headers, 44 bytes of fixed fields up to the
    // MTU, and 8 bandwidth words of 4 bytes each.
    uint32_t PmoIdOfNhlfe() { return Load<be32>(NhlfeBytes(), 84); }
    std::string FrrNhlfe() {
        return BytesBy([&](TlvWriter& out) { TNQ_EncodeTlvFesiUpdFrrNhlfeL1(outSeg, FESI_OPER_UPDATE, out, ctx); });
    }

    const TNQ_TUNNEL_KEY_S sessionKey = MakeTunnelKey(TunnelKeyType::P2mp, 0x0A0A0A0A, 0x64, 0x01010101);
    TNQ_FESI_PACK_INFO_S pack{.usOper = FESI_OPER_UPDATE, .usBufLen = 1000, .uiSeqNum = 7};
    TNQ_SESSION_CB_S* session = nullptr;
    TNQ_LSP_CB_S lsp{};
    TNQ_OUT_SEGMENT_CB_S outSeg{};
    // The two entries name each other: the main NHLFE 0x31 carries 0x32 as its backup, and the FRR
    // NHLFE 0x32 carries 0x31 as its main entry.
    TNQ_FRR_OUT_SEG_S frr{.FRROutSegIndex = 0x32, .MainOutSegIndex = 0x31, .ByPassTnnlFtId = 0x77, .MpLabel = 0x2328};
    TNQ_TUNNEL_CB_S tunnel{};
    bool tunnelIsKnown = false;
};

TEST_F(P2mpEncode, TunnelSaysWhichOfItsLspsWorks) {
    tunnel.PriLspXcIndex = 0x21;
    tunnel.SecLspXcIndex = 0x22;
    // The flag is 01 when the working index equals the secondary's 0x22. The primary's 0x21 gives
    // 00, and so does 0x23, which is neither of the two.
    for (auto [working, flag] : {std::pair(0x21, "00"), {0x22, "01"}, {0x23, "00"}}) {
        tunnel.WorkingLspXcIndex = working;
        EXPECT_EQ(BytesBy([&](TlvWriter& out) { TNQ_EncodeTlvFesiUpdTnnlL1(tunnel, FESI_OPER_UPDATE, out, ctx); }),
                  HexText(std::string("0040 0020 0300 001c  00000041 20 04 00 ") + flag + " 00000021 00000022 00*12"));
    }
}

TEST_F(P2mpEncode, IlmCarriesTheSessionsTreeAndTheBudFlag) {
    const FesiIlmEntry entry = IlmEntry();
    // The body is 0x1c = 28 bytes: index, type 20, role 06 for a bud, two flag bytes, label, tree
    // id 0x51, two unset ids and the label version 4. The second flag byte is 01 for a bud and 00
    // for a transit node.
    EXPECT_EQ(BytesBy([&](TlvWriter& out) { TNQ_EncodeMsgFesiUpdIlm(pack, entry, out, ctx); }),
              HexText(Download("0040", "0045") +
                      "003e 0020 0300 001c  00000021 20 06 02 01 00001388 00000051 ffffffff ffffffff 0000 04 00"));
    // A delete carries just what finds the entry, the cross-connect and the label, and no tree id.
    // Its object is 4 + 16 bytes, so the message is 28 + 20 = 48, written 0030.
    EXPECT_EQ(BytesBy([&](TlvWriter& out) { TNQ_EncodeMsgFesiDelIlm(pack, entry, out, ctx); }),
              HexText(Download("0030", "0045") + "003e 0010 0500 000c  00000021 20 06 0000 00001388"));

    // Resynchronised, the same in-segment is active; without its session the tree is unknown.
    TNQ_IN_SEGMENT_CB_S inSeg{.lsp = &lsp, .key = {.InLabel = 0x1388, .InIfIndex = 6}, .InLabelVer = 4};
    inSeg.ActiveFlag = true;
    // Encodes from the in-segment itself at each call, so the later changes to session and lsp
    // show in the second result. The flag byte behind the role is 00 here, where the queued entry
    // gave 02.
    const auto smooth = [&] { return BytesBy([&](TlvWriter& out) { TNQ_EncTlvFesiSmoothP2mpIlmL(inSeg, out, ctx); }); };
    EXPECT_EQ(smooth(),
              HexText("003e 0020 0300 001c  00000021 20 06 00 01 00001388 00000051 ffffffff ffffffff 0000 04 00"));
    // An invalid index stands in the session where the tree's id was, so the tree id and the two
    // unset ids behind it run together as twelve ff bytes.
    session->egressFtId = TNQ_INVALID_INDEX;
    lsp.LsrRole = NodeRole::Transit;
    EXPECT_EQ(smooth(), HexText("003e 0020 0300 001c  00000021 20 02 00 00 00001388 ff*12 0000 04 00"));
}

TEST_F(P2mpEncode, NhlfeOfABudOrEgressBranchGoesAsTransit) {
    outSeg.frr = &frr;
    lsp.LspType = TNQ_LSP_TYPE_P2MP | TNQ_LSP_TYPE_BIDIRECTIONAL;
    // The role byte must come out as 02 for all three roles, though the ILM of the same bud says
    // 06. The type byte stays 20 as well, although the LSP is bidirectional besides being P2MP.
    for (NodeRole role : {NodeRole::Bud, NodeRole::Egress, NodeRole::Transit}) {
        lsp.LsrRole = role;
        EXPECT_EQ(Nhlfe(), HexText("003f 0060 0300 005c  00000031 00000021 00000032 20 02 01 20 00000000"
                                   " 00000008 00001f40 0a000002 00*8 05dc 0000"
                                   " 00000010 00000011 00000012 00000013 00000014 00000015 00000016 00000017"
                                   " 00000051 ffffffff 00*8"));
    }

    // A soft-preempted branch claims bandwidth only while it holds its reservation.
    outSeg.softPreemptFlag = 1;
    // Offset 52 is the first of the eight bandwidth words, whose value at the start is 0x10. The
    // segment is still RESERVED, so the words are written in spite of the soft preemption.
    EXPECT_EQ(Load<be32>(NhlfeBytes(), 52), 0x10u);
    outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVING;
    // The bytes are kept in a variable because subspan only refers to them; a temporary would be
    // gone before HexText read it.
    const auto bytes = NhlfeBytes();
    EXPECT_EQ(HexText(Bytes(bytes).subspan(52, 32)), HexText("00*32"));
}

TEST_F(P2mpEncode, IngressNamesItsTreeByItsTunnel) {
    lsp.LsrRole = NodeRole::Ingress;
    // The session is known and holds 0x51, yet the id is unset: an ingress does not fall back on
    // its session when the tunnel is missing.
    EXPECT_EQ(PmoIdOfNhlfe(), fesi::kNone) << "without the tunnel the tree is unknown";
    KnowTunnel();
    EXPECT_EQ(PmoIdOfNhlfe(), 0x41u);
    // The word behind the tree's id stays unset for an ingress, as it does for the other roles.
    EXPECT_EQ(Load<be32>(NhlfeBytes(), 88), fesi::kNone);
}

TEST_F(P2mpEncode, FrrNhlfeOfASwitchedBranch) {
    outSeg.frr = &frr;
    frr.FrrSwitched = true;
    lsp.LspType = TNQ_LSP_TYPE_P2MP | TNQ_LSP_TYPE_BIDIRECTIONAL;
    // Its bypass is not known here, so it claims no bandwidth.
    EXPECT_EQ(FrrNhlfe(), HexText("003f 0060 0300 005c  00000032 00000021 00000000 20 02 07 03 00000077"
                                  " 00000008 00002328 0a000002 00000000 00000031 05dc 0000 00*32"
                                  " 00000051 ffffffff 00*8"));
    // With the switch undone and the bidirectional flag gone, the third of these four bytes turns
    // from 07 to 02. Only this run of bytes is looked for, as the rest was compared whole above.
    frr.FrrSwitched = false;
    lsp.LspType = TNQ_LSP_TYPE_P2MP;
    EXPECT_NE(FrrNhlfe().find(HexText("20 02 02 03")), std::string::npos);
}

TEST_F(P2mpEncode, NhlfeDeleteOfTheMainAndTheFrrEntry) {
    FesiNhlfeEntry entry{};
    entry.usTableId = FESI_TABLE_P2MP;
    entry.LspXcIndex = 0x21;
    entry.uiNhlfeID = 0x31;
    // An entry with a backup id gives two deletes inside one object, each of 4 + 12 bytes, so the
    // outer length is 2 x 16 = 32, written 0020.
    entry.frrNhlfeId = 0x32;
    entry.LspType = TNQ_LSP_TYPE_P2MP;
    entry.RelFlag = TNQ_OUT_SEG_REL_FREE | TNQ_OUT_SEG_REL_UNDER_WAY;
    EXPECT_EQ(BytesBy([&](TlvWriter& out) { TNQ_EncodeTlvFesiDelNhlfeL1(entry, out, ctx); }),
              HexText("003f 0020  0500 000c 00000031 00000021 20 000000  0500 000c 00000032 00000021 20 000000"));
}

// ---- GMPLS UNI ----

class GmplsUniEncode : public ComponentTest {
protected:
    // The packers start from an interface index alone. 0x28 finds the tunnel in byBindIf, its
    // WorkingLspXcIndex 0x21 finds the LSP, and that LSP gives the data link and switching type
    // from gmpls and the label 0x64 from its out-segment.
    GmplsUniEncode() {
        ctx.self.VrIndex = 3;
        lsp.key = MakeLspKey(LspKeyType::Gmpls, 0x64, 5, {0x02020202, 0x01010101, 0x01010101, 0});
        lsp.LspXcIndex = 0x21;
        lsp.GmplsLspInfo = &gmpls;
        ctx.lsps.byXcIndex.Insert(lsp);
        outSeg.lsp = &lsp;
        outSeg.key = {.OutLabel = 0x64, .OutIfIndex = 8, .NextHopAddr = 0x0A000002};
        lsp.outSegs.Insert(outSeg);

        tunnel.TunnelKey = MakeTunnelKey(TunnelKeyType::Gmpls, 0x02020202, 0x64, 0x01010101);
        tunnel.GmplsBindIfIndex = 0x28;
        tunnel.WorkingLspXcIndex = 0x21;
        ctx.tunnels.byBindIf.Insert(tunnel);
    }

    // The out-segment leaves the LSP's own tree first, then the LSP and the tunnel leave the
    // stores, so that none of them refers to a member that is about to end.
    void TearDown() override {
        lsp.outSegs.Erase(outSeg);
        ctx.lsps.byXcIndex.Erase(lsp);
        ctx.tunnels.byBindIf.Erase(tunnel);
        ComponentTest::TearDown();
    }

    template <class Packer>
    std::pair<Result, std::string> Pack(Packer packer, uint16_t oper, uint16_t room = 1000) {
        // The stated room and the real buffer have the same size, so a packer that misjudges the
        // one by a byte meets the end of the other. The text returned is empty when nothing was
        // written.
        pack.usOper = oper;
        pack.usBufLen = room;
        std::vector<uint8_t> buffer(room, 0xEE);
        TlvWriter out(buffer);
        const Result result = packer(pack, entry, out, ctx);
        return {result, HexText(out.Written())};
    }

    TNQ_FESI_PACK_INFO_S pack{.usOper = FESI_OPER_UPDATE, .usBufLen = 1000, .uiSeqNum = 7};
    TNQ_GMPLS_LSP_INFO_S gmpls{
        .DataLinkOutIfIndex = 0x20, .DataLinkInIfIndex = 0x1F, .SwitchingType = GmplsSwitching::Evpl};
    TNQ_LSP_CB_S lsp{};
    TNQ_OUT_SEGMENT_CB_S outSeg{};
    TNQ_TUNNEL_CB_S tunnel{};
    FesiGmplsUniEntry entry = [] {
        FesiGmplsUniEntry uni{};
        uni.uniIfIndex = 0x28;
        return uni;
    }();
};

TEST_F(GmplsUniEncode, UpdateNamesTheDataLinkOfTheWorkingLsp) {
    const std::string head = Download("0034", "000a") + "0329 0014 0300 0010 00000028 ";
    struct Case {
        // The incoming data link is preferred. If it is invalid the outgoing one is named, and 0
        // if both are. With Dcsc the label is written as 0 although the out-segment has one.
        uint32_t in, out;
        GmplsSwitching switching;
        const char* fields;
    } cases[] = {
        {0x1F, 0x20, GmplsSwitching::Evpl, "0000001f 0000001e 00000064"},
        {TNQ_INVALID_IFINDEX, 0x20, GmplsSwitching::Evpl, "00000020 0000001e 00000064"},
        {TNQ_INVALID_IFINDEX, TNQ_INVALID_IFINDEX, GmplsSwitching::Evpl, "00000000 0000001e 00000064"},
        {0x1F, 0x20, GmplsSwitching::Dcsc, "0000001f 0000007d 00000000"},
    };
    for (const Case& c : cases) {
        gmpls.DataLinkInIfIndex = c.in;
        gmpls.DataLinkOutIfIndex = c.out;
        gmpls.SwitchingType = c.switching;
        EXPECT_EQ(Pack(TNQ_PackFesiMsgGmplsUni, FESI_OPER_UPDATE), std::pair(TNQ_OK, HexText(head + c.fields)));
    }

    // An LSP without GMPLS data is still sent: the interface is named and the three fields behind
    // it are zero. FESI_OPER_SMOOTH goes out as 0400 where an update has 0300.
    lsp.GmplsLspInfo = nullptr;
    EXPECT_EQ(Pack(TNQ_PackFesiMsgGmplsUni, FESI_OPER_SMOOTH),
              std::pair(TNQ_OK, HexText(Download("0034", "000a") + "0329 0014 0400 0010 "
                                                                   "00000028 00*12")));
}

TEST_F(GmplsUniEncode, PackersByOperationAndRoom) {
    EXPECT_EQ(Pack(TNQ_PackFesiMsgGmplsUni, FESI_OPER_DELETE),
              std::pair(TNQ_OK, HexText(Download("0028", "000a") + "0329 0008 0500 0004 00000028")));
    // The TLV packer gives an operation it does not know as an update the short form of a delete,
    // and writes the operation number as it was queued.
    EXPECT_EQ(Pack(TNQ_PackFesiTlvGmplsUni, 0x0600), std::pair(TNQ_OK, HexText("0329 0008 0600 0004 00000028")));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvGmplsUni, FESI_OPER_UPDATE).second,
              HexText("0329 0014 0300 0010 00000028 0000001f 0000001e 00000064"));

    for (auto packer : {TNQ_PackFesiMsgGmplsUni, TNQ_PackFesiTlvGmplsUni}) {
        EXPECT_EQ(Pack(packer, FESI_OPER_CREATE).first, TNQ_ERR_CANNOT_PACK);
    }
    // Each size is one byte less than needed: 52 and 40 for the messages, 24 and 12 for the bare
    // objects. The refusal comes before the first byte, so the output is empty and not half an
    // object.
    EXPECT_EQ(Pack(TNQ_PackFesiMsgGmplsUni, FESI_OPER_UPDATE, 51), std::pair(TNQ_ERR_NO_ROOM, HexText("")));
    EXPECT_EQ(Pack(TNQ_PackFesiMsgGmplsUni, FESI_OPER_DELETE, 39), std::pair(TNQ_ERR_NO_ROOM, HexText("")));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvGmplsUni, FESI_OPER_UPDATE, 23), std::pair(TNQ_ERR_NO_ROOM, HexText("")));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvGmplsUni, FESI_OPER_DELETE, 11), std::pair(TNQ_ERR_NO_ROOM, HexText("")));
    EXPECT_EQ(Pack(TNQ_PackFesiTlvGmplsUni, FESI_OPER_UPDATE, 24).first, TNQ_OK);

    // A tunnel that has left the interface since is not sent; its delete is.
    ctx.tunnels.byBindIf.Erase(tunnel);
    // The interface index is what byBindIf is ordered by, so it changes only while the tunnel is
    // out of the tree.
    tunnel.GmplsBindIfIndex = 0x29;
    ctx.tunnels.byBindIf.Insert(tunnel);
    // The entry still names 0x28, where no tunnel is found now, so an update has nothing to
    // describe. A delete needs no more than the index in the entry.
    for (auto packer : {TNQ_PackFesiMsgGmplsUni, TNQ_PackFesiTlvGmplsUni}) {
        EXPECT_EQ(Pack(packer, FESI_OPER_UPDATE).first, TNQ_ERR_CANNOT_PACK);
        EXPECT_EQ(Pack(packer, FESI_OPER_DELETE).first, TNQ_OK);
    }
}

}  // namespace
