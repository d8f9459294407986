// The backup's TLVs against bytes written by hand, and its readers against cut and lying lengths.
#include <set>

#include "store/session.h"
#include "tests/ha/backup_test.h"

namespace {

using BackupCodec = BackupTest;

// In these strings `00*13` stands for thirteen zero bytes, and spaces only group the bytes. A TLV
// opens with a two-byte type and a two-byte length, and the length leaves out those four bytes:
// here 4 + 2 + 2 + 4 + 4 + 4 = 20 = 0x14. The strings are joined into larger ones, so a field that
// changes its width changes this length and that of the TLV around it.
const std::string kP2pKey = "000a0014 09090909 0001 0005 01010101 01010101 00000000";
// The value is 16 + 2 + 2 + 16 = 36 = 0x24 bytes. The same bytes serve an IPv6 and an SRH key, so
// the kind must come from elsewhere: from the type in the head of an LSP record, or from a
// separate 0x77 sub-TLV in releases and their answers.
const std::string kIpv6Key = "00640024 200109 00*13 0001 0005 200101 00*13";

// These 20 bytes stand before the first sub-TLV. The two at offset 12 are the LSP type, which also
// settles the kind of an IPv6 key, and the 02 after them is the role, Transit.
const std::string kLspHead = "00000001 00000000 00000300 0001 02 00 0000 01 00";
// The label's version and the label share four bytes: version 3 and label 0x400 give 03000400. The
// index comes first, then the interface 7, and the neighbour's address follows the label.
const std::string kInSeg = "00070014 00000001 00000007 03000400 0a000001 00 01 00 01";
// The value is 92 bytes, 0x5c, and mixes the segment's own fields with those of its fast-reroute
// segment. From the latter come 0x21, the bypass tunnel, 0x22, the segment's index, and 0x23, the
// label at the merge point. The byte 06 is the bandwidth state, which the reader checks against
// the states it knows.
const std::string kOutSeg =
    "0008005c 00000001 00000008 0a000002 00000064 000005dc 00 01 06 00 00000021 00000022 00000000 00000023 00000000"
    "40 00 01 01 00*32 00000024 00*7 01";
// A TLV with TLVs inside: 16 bytes of fixed part and two nested ones of 4 + 12 bytes make 48 =
// 0x30. The last starts with a mask of bandwidth classes and holds a value for just the classes
// named there. Mask 0x81 names the first and the eighth, so 1000 and 2000 follow and nothing
// stands for the six between.
const std::string kBandwidth =
    "000d0030 07 06 12 00 00000001 00000002 00000003 003d000c 00000004 00000005 00000006"
    "0013000c 81000000 000003e8 000007d0";
const std::string kLspExt = "003b0010 00000000 00400000 01 00 03 00 00000009";
// A P2P LSP's self-ping in a batch, with self-ping off: the capability alone.
const std::string kSelfPingOff = "007c0014 00810010 00000000 00000000 00000000 00000000";
// The length is the sum of the parts with their headers: 20 + 24 + 24 + 96 + 52 + 20 = 236 = 0xec.
// This is the order of a real-time update, with the segments ahead of the bandwidth; the batch
// writes the same parts in another order.
const std::string kLsp = "000300ec" + kLspHead + kP2pKey + kInSeg + kOutSeg + kBandwidth + kLspExt;

const std::string kTunnelHead =
    "0001 01 02 03 01 01 00 00000001 00000005 00000011 00000012 00000013 000005dc 00000014 20 04 05 06 00000015"
    "00 02 00 07 00000016 00000017 00000018";
// The head takes 60 bytes and the sixteen sub-TLVs 216, together 276 = 0x114. Type 0x1d occurs
// twice, and its first byte tells the primary LSP (00) from the hot standby (01). Several tests
// lean on this text: one cuts it at its sub-TLV borders, and one removes a sub-TLV from it by
// searching for the exact characters.
const std::string kTunnel = "00020114" + kTunnelHead +
                            "003c001c 00000019 0000001a ffffffff 01 02 01 00 0000001b 0000001c 0000001d"
                            "00410004 0000001e"
                            "0009000c 09090909 0000 0005 01010101"
                            "00800004 01 02 03 04"
                            "000e0014 0000000a 00000014 00000003 00000001 01 02 03 04"
                            "001c0004 02 01 0000  001d0004 00 01 02 03  001d0004 01 04 05 06"
                            "001e0014 01010101 0000 0006 09090909 0001 0000 0009 01 00"
                            "004c0014 0000001e 00000028 00000005 00000000 01 00 00 00"
                            "005c0004 03000000  00550004 02000000"
                            "006d0008 00000051 00000052"
                            "00860004 0000001f  00870008 01000000 00000020  00880004 01000000";

std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

// The value lengths below the TLV's own at which `decode` succeeds. Each cut lies in an allocation of its own size.
std::set<size_t> AcceptedCuts(const std::string& hex, const std::function<Result(const Tlv&)>& decode) {
    // The buffer has a name because the TLV is read out of it and its value is used through the
    // whole loop.
    const auto bytes = Hex(hex);
    const Tlv whole = TlvAt(bytes);
    std::set<size_t> accepted;
    for (const auto& cut : Truncations(whole.value)) {
        // The cut keeps the type but carries its true, shorter length, so the header is consistent
        // and the decoder has to notice what is missing inside the value. An empty result
        // therefore means that the record is refused unless it is complete.
        if (decode({whole.type, cut}) == TNQ_OK) accepted.insert(cut.size());
    }
    return accepted;
}

// A decoded tunnel that cleans up after itself. The constructor zeroes the message and decodes
// into it, and the outcome is left in `result`, so a test can look at a refused record as well as
// at a good one.
struct DecodedTunnel : TNQ_HAI_TNL_INFO_S {
    DecodedTunnel(const Tlv& tlv, TNQ_LOCAL_S& ctx) : TNQ_HAI_TNL_INFO_S{} {
        result = TNQ_SlaveDecTlvBackupUpdTnnl(tlv, *this, ctx);
    }
    // The decoder allocates the table of reverse LSPs and leaves it to the receiver of the
    // message. A copy of this object would hold the same pointer and free it a second time, so it
    // must be built in place and not copied.
    ~DecodedTunnel() { TNQ_Delete(ReverseLspKeyTbl.data()); }

    Result result;
};

TEST_F(BackupCodec, WritesAnLsp) {
    auto& lsp = AddLsp(P2pKeyOf(5));
    lsp.RsvpInstanceID = 0x300;
    lsp.GfdLspState = FaultState::Up;
    // The second class has the value 99 but no bit in the mask 0x81. It must not appear in the
    // bytes, and the reader gives 0 for it, which shows that the mask and not the value decides
    // what is sent.
    lsp.bandwidth = {ResvStyle::SharedExplicit, 7, 6, 0x81, {1000, 99, 0, 0, 0, 0, 0, 2000}, 1, 2, 3, 4, 5, 6};
    lsp.AtrributeFlags = TNQ_ATTRIBUTE_ENTROPY_LABEL;
    lsp.FinalEntropyLabelCap = true;
    // Two bits of this flag travel: 0x0F is set here, the bytes hold 03, and the reader returns 3.
    lsp.initDownFlag = 0x0F;
    lsp.TnlBwCt0 = 9;
    auto& inSeg = AddReadyInSeg(lsp, 0x400);
    inSeg.InLabelVer = 3;
    inSeg.ActiveFlag = true;
    inSeg.FirmDuctEnable = 1;
    auto& outSeg = AddUpOutSeg(lsp);
    // The out-segment points at this local, so the pointer has to be cleared before the test ends
    // and the fixture takes the store apart.
    TNQ_FRR_OUT_SEG_S frr{0x22, 1, 0x21, 0x23, true, true};
    outSeg.frr = &frr;
    outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVED;
    outSeg.Ttl = 64;
    outSeg.DetourFlag = outSeg.softPreemptFlag = 1;
    outSeg.CfgOutSegId = 0x24;
    ctx.ha.backupVersion = 4;

    const LspChange change{lsp, &outSeg, &inSeg};
    // The computed size counts the TLV's header, so it is 236 + 4 = 240. Calculation and encoder
    // are separate functions, and a sub-TLV added to one must be added to the other.
    EXPECT_EQ(TNQ_CalcHaiLspInfoTlvSizeForRB(change, ctx), 240U);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForRB(change, out, ctx); }), HexText(kLsp));
    // Encoding has a side effect: it stamps both segments with the current backup version, set to
    // 4 above. The check has to come after the real-time encoding, and before the batch encoding,
    // to show which of them did it.
    EXPECT_EQ(inSeg.BackupVerNum, 4U);
    EXPECT_EQ(outSeg.BackupVerNum, 4U);

    LspResumePoint resume{};
    // The batch adds the self-ping sub-TLV, 4 + 20 bytes, so the length grows from 236 to 260 =
    // 0x104. Its segments come last.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForBB(lsp, resume, out, ctx); }),
              HexText("00030104" + kLspHead + kP2pKey + kLspExt + kBandwidth + kSelfPingOff + kInSeg + kOutSeg));
    outSeg.frr = nullptr;
}

TEST_F(BackupCodec, ReadsAnLsp) {
    const DecodedLsp lsp(TlvAt(Hex(kLsp)), ctx);
    ASSERT_EQ(lsp.result, TNQ_OK);
    EXPECT_EQ(lsp.stLspKey, P2pKeyOf(5));
    // The flags tell which optional parts were present in the record, so that a receiver can tell
    // an absent part from one whose fields are zero.
    EXPECT_EQ(lsp.uiPresentFlags, TNQ_TLV_FLAG_IN_SEG | TNQ_TLV_FLAG_OUT_SEG | TNQ_TLV_FLAG_BW_INFO);
    EXPECT_EQ(std::tuple(lsp.LspXcIndex, lsp.uiClientPid, lsp.ucLsrRole, lsp.GfdLspState, lsp.initDownFlag),
              std::tuple(1, 0x300, NodeRole::Transit, 1, 3));
    EXPECT_THAT(lsp.stBwInfo.auiBwStart, testing::ElementsAre(1000, 0, 0, 0, 0, 0, 0, 2000));
    EXPECT_EQ(std::tuple(lsp.stBwInfo.ucLspSetupPriority, lsp.stBwInfo.uiIncludeAll, lsp.stBwInfo.uiPbs),
              std::tuple(7, 3, 6));
    const InSegBackup& in = *lsp.inSegments.First();
    EXPECT_EQ(in.seg.Key(), (TNQ_IN_SEG_KEY_S{0x400, 7, 0x0A000001}));
    EXPECT_EQ(std::tuple(in.seg.InSegIndex, in.seg.InLabelVer, in.ActiveFlag), std::tuple(1, 3, 1));
    const OutSegBackup& out = *lsp.outSegments.First();
    EXPECT_EQ(out.seg.Key(), (TNQ_OUT_SEG_KEY_S{100, 8, 0x0A000002}));
    EXPECT_EQ(std::tuple(out.BwState, out.ByPassTnnlFtId, out.FRROutSegIndex, out.MpLabel, out.seg.CfgOutSegId),
              std::tuple(6, 0x21, 0x22, 0x23, 0x24));
}

// A sub-TLV of an unknown type is skipped, but a malformed or unusable one fails the record, even
// when good ones follow it. That is why several rows end in a valid or an unknown sub-TLV: the
// error must survive the rest of the loop. Broken framing gives TNQ_ERR, while a duplicate
// segment, a bad state or a failed allocation gives TNQ_ERR_FAILED.
TEST_F(BackupCodec, AnyBadSubTlvSpoilsAnLsp) {
    const std::string unknown = "0fff0004 00000000";
    // The bandwidth rows differ by a few bytes. With 0x18 bytes, 16 are the fixed part and 8
    // remain, but the nested TLV claims 4 + 8, so it overruns. With 0x1c bytes it fits, and a mask
    // of eight classes followed by one value is accepted. The rows with a zero length, with type
    // zero and with length 0xffff are framing errors and give TNQ_ERR.
    const std::pair<std::string, Result> cases[] = {
        {kP2pKey + unknown + kInSeg, TNQ_OK},
        {"00070004 00000001", TNQ_OK},  // short, so zero-padded
        {kInSeg + kInSeg + unknown, TNQ_ERR_FAILED},
        {"000d0008 00*8 " + kLspExt, TNQ_ERR},                            // bandwidth without its fixed part
        {"000d0018 00*16 00130008 ff000000" + kLspExt, TNQ_ERR},          // its values overrun it
        {"000d001c 00*16 00130008 ff000000 00000001" + kLspExt, TNQ_OK},  // fewer values than bits
        {kP2pKey + "00070000", TNQ_ERR},
        {kP2pKey + "00000004 00000000", TNQ_ERR},
        {kP2pKey + "0007ffff 00*20", TNQ_ERR},
        // The bandwidth machine has no state 7.
        {"0008005c 00000001 00000008 0a000002 00000064 000005dc 00 00 07 00 00*68", TNQ_ERR_FAILED},
    };
    for (const auto& [subTlvs, result] : cases) {
        EXPECT_EQ(DecodedLsp({TLV_TNQHAI_LSP_INFO, Hex(kLspHead + subTlvs)}, ctx).result, result) << subTlvs;
    }
    // The key is read before the in-segment, so the failure strikes a message that is already
    // partly filled. Its destructor then has to cope with that half-built state.
    FailNextAllocation(MemClass::InSegment);
    EXPECT_EQ(DecodedLsp(TlvAt(Hex(kLsp)), ctx).result, TNQ_ERR_FAILED);
}

TEST_F(BackupCodec, AnIpv6KeyTakesItsTypeFromTheLsp) {
    for (const auto& [lspType, keyType] : {std::pair("2400", LspKeyType::Ipv6), {"1000", LspKeyType::Srh}}) {
        // The head is built as 12 + 2 + 6 = 20 bytes, which puts the type at its offset. There is
        // no 0x77 sub-TLV here, so the head is the one source of the kind: 0x2400 gives IPv6 and
        // 0x1000 gives SRH for identical key bytes.
        const DecodedLsp lsp({TLV_TNQHAI_LSP_INFO, Hex("00*12" + std::string(" ") + lspType + " 00*6 " + kIpv6Key)},
                             ctx);
        EXPECT_EQ(lsp.stLspKey, LspKeyOf(keyType, 5));
    }
}

TEST_F(BackupCodec, AP2mpLspCarriesItsSessionOnlyWhileThatHasAnFtId) {
    auto& lsp = AddLsp(LspKeyOf(LspKeyType::P2mp, 5));
    TNQ_ProcSessionCbWhenCreateLsp(lsp, ctx);
    auto& leaf = AddLeaf(lsp, NodeRole::Egress, 0x05050505);
    leaf.LeafUpTime = 77;
    // The change names a leaf and no segments, so the update carries the leaf and the session but
    // neither an in-segment nor an out-segment.
    const LspChange change{.lsp = lsp, .leaf = &leaf.key};
    const auto bytes = sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiLspInfoTlvForRB(change, out, ctx); });

    TNQ_SESSION_CB_S& session = Made(TNQ_GetSessionCbByLspKey(lsp.key, ctx));
    const DecodedLsp decoded(TlvAt(bytes), ctx);
    EXPECT_EQ(decoded.sessionFtId, session.egressFtId);
    EXPECT_EQ(Made(decoded.stLeafTree.Find(leaf.key)).LeafUpTime, 77U);

    // Without a valid id the session's sub-TLV is left out entirely, header included: 4 + 4 = 8
    // bytes fewer. The old id is put back before the deletion is written.
    const uint32_t ftId = std::exchange(session.egressFtId, TNQ_INVALID_INDEX);
    EXPECT_EQ(TNQ_CalcHaiLspInfoTlvSizeForRB(change, ctx), bytes.size() - 8);
    session.egressFtId = ftId;

    // The deletion nests two sub-TLVs of 4 + 16 bytes, which makes 40 = 0x28. The P2MP key is four
    // bytes shorter than a P2P key, and the leaf's last word is its up time, 77 = 0x4d.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiDelLspTlvForRB(leaf.key, lsp, out, ctx); }),
              HexText("00160028 000c0010 09090909 0001 0005 01010101 01010101 00150010 04 00*7 05050505 0000004d"));
}

TEST_F(BackupCodec, WritesAndReadsATunnel) {
    TNQ_TUNNEL_CB_S tunnel{};
    // Most values differ from one another, so that two exchanged fields change the bytes. The
    // assignment goes through the base because the control block adds pointers, such as those to
    // the reverse LSPs, which are set separately below.
    static_cast<TnnlEntry&>(tunnel) = {.TnnlType = TNQ_TNNL_TYPE_P2P,
                                       .LsrRole = NodeRole::Ingress,
                                       .TunnelStatus = TunnelState::Up,
                                       .TunnelFlag = 0x20,
                                       .TunnelWeight = 4,
                                       .isDegradedDown = 1,
                                       .IfitFlag = 1,
                                       .ColorEnable = 1,
                                       .Color = 0x20,
                                       .uiAttributeFlag = 0x1A,
                                       .TnlIfIndex = 0x1E,
                                       .TnnlMtu = 1500,
                                       .TrafficPeriod = 0x15,
                                       .PriLspXcIndex = 0x11,
                                       .SecLspXcIndex = 0x12,
                                       .PriMbbLspXcIndex = 0x16,
                                       .SecMbbLspXcIndex = 0x17,
                                       .WorkingLspXcIndex = 0x13,
                                       .PriSLspNameId = 0x18,
                                       .FrrInUseFlag = {1, 2, 3, 4},
                                       .PriLspFlag = 6,
                                       .LspProtectType = 3,
                                       .LspProtectStatus = 2,
                                       .TunnelProtState = 5,
                                       .WtrTimeValue = 0x14,
                                       .TnlGrpIndex = 0x19,
                                       .OriginalFtid = TNQ_INVALID_INDEX,
                                       .PriLspBfdMode = 1,
                                       .SecMbbLspBfdMode = 2,
                                       .Bfd4TunnelReqMode = 3,
                                       .Bfd4TunnelState = FaultState::Down,
                                       .LspBfdPara = {10, 20, 3, 1, 1, 2, 3, 4},
                                       .TnlBfdPara = {30, 40, 5, 0, 1, 0, 0, 0},
                                       .CrcEnableFlag = 1,
                                       .TunnelCrcState = 2,
                                       .PriCrcState = 1,
                                       .HsbCrcState = 4,
                                       .PriTemRvsLspCrcCoe = 2,
                                       .PriTemRvsLspCrcPow = 3,
                                       .HsbTemRvsLspCrcCoe = 5,
                                       .HsbTemRvsLspCrcPow = 6,
                                       .TnlOamLmTaps = 7,
                                       .InheritIgpMetricFlag = 1,
                                       .MetricStatus = ENUM_TNQ_TNL_METRIC_FSM_STATE_SEND,
                                       .MetricCost = 0x1B,
                                       .AbsoluteMetric = 0x1C,
                                       .RemoteLabel = 0x1D,
                                       .ReverseLabel = 0x1F,
                                       .BindingSid = 0x51,
                                       .ReverseBindingSid = 0x52,
                                       .StId = 5,
                                       .FTunnelId = 1,
                                       .TunnelKey = MakeTunnelKey(TunnelKeyType::P2p, kEgressId, 5, kIngressId)};
    ReverseLspParameters reverse{MakeTunnelKey(TunnelKeyType::P2p, kIngressId, 6, kEgressId), 1, 1};
    ReverseLspEntry reverseLsp{9, ReverseLspRole::Primary};
    tunnel.ReverseLspInfo = &reverse;
    tunnel.ReverseLspKeyTbl = {&reverseLsp, 1};
    const auto write = [&](TlvWriter& out) { TNQ_EncodeHaiUpdTnnlInfo(tunnel, out, ctx); };
    EXPECT_EQ(Written(write), HexText(kTunnel));

    // What was read gives the same bytes again.
    DecodedTunnel image(TlvAt(Hex(kTunnel)), ctx);
    ASSERT_EQ(image.result, TNQ_OK);
    EXPECT_EQ(image.presentFlags,
              TNQ_TNNL_FLAG_BFD_INFO | TNQ_TNNL_FLAG_REVERSE_LSP_INFO | TNQ_TNNL_FLAG_TUNNEL_BFD_INFO);
    // Decoded values replace the original ones, so the second encoding draws on what was read. The
    // cast copies just the part that the control block and the message share.
    static_cast<TnnlEntry&>(tunnel) = image;
    const auto [primary, hotStandby] = image.lspCrcInfo;
    // The decoder puts the CRC state of the two LSPs in `lspCrcInfo` and not in the shared part.
    // These copies must follow the assignment above, which overwrites the same fields.
    std::tie(tunnel.PriCrcState, tunnel.PriTemRvsLspCrcCoe, tunnel.PriTemRvsLspCrcPow) =
        std::tie(primary.LspCrcState, primary.ReverseLspCrcCoe, primary.ReverseLspCrcPow);
    std::tie(tunnel.HsbCrcState, tunnel.HsbTemRvsLspCrcCoe, tunnel.HsbTemRvsLspCrcPow) =
        std::tie(hotStandby.LspCrcState, hotStandby.ReverseLspCrcCoe, hotStandby.ReverseLspCrcPow);
    // Both have to be redirected to the image. Left alone, they would still point at the test's
    // own reverse LSP, and the second comparison would prove nothing about what was read. The
    // tunnel borrows the table here; the image still frees it.
    tunnel.ReverseLspInfo = &image.ReverseLspInfo;
    tunnel.ReverseLspKeyTbl = image.ReverseLspKeyTbl;
    EXPECT_EQ(Written(write), HexText(kTunnel));

    // A tunnel that runs its own session and subscribes to its state was once kept without the session's
    // parameters; such a record still reads, with the mode and no parameters.
    const std::string withoutParameters = [] {
        std::string hex = kTunnel;
        const std::string parameters = "004c0014 0000001e 00000028 00000005 00000000 01 00 00 00";
        // The search needs the same spacing as in `kTunnel`. If the text is not found, `erase`
        // throws, so a changed constant cannot go unnoticed.
        hex.erase(hex.find(parameters), parameters.size());
        // Removing 4 + 20 bytes takes the length from 276 to 252 = 0xfc. The first eight
        // characters are the type and length, and they must be rewritten or the record would claim
        // more than it holds.
        return hex.replace(0, 8, "000200fc");
    }();
    DecodedTunnel older(TlvAt(Hex(withoutParameters)), ctx);
    ASSERT_EQ(older.result, TNQ_OK);
    EXPECT_EQ(std::tuple(older.Bfd4TunnelReqMode, older.TnlBfdPara.uiTx, older.TnlBfdPara.OneArm), std::tuple(3, 0, 0));
}

// An update tells the kind of tunnel by the type in its head, while a deletion has no such head.
// IPv4 deletions tell it by the key's own TLV type: 0x09, 0x0b or 0x42. IPv6 and SRH share the key
// type 0x63, so a 0x76 sub-TLV with the tunnel type follows.
TEST_F(BackupCodec, EachKindOfTunnelHasItsSession) {
    const auto ipv4 = [](TunnelKeyType type) { return MakeTunnelKey(type, kEgressId, 5, kIngressId); };
    const std::tuple<TNQ_TUNNEL_KEY_S, size_t, std::string> cases[] = {
        {ipv4(TunnelKeyType::P2p), 128, "00060010 0009000c 09090909 00000005 01010101"},
        {ipv4(TunnelKeyType::P2mp), 120, "00060010 000b000c 09090909 00000005 01010101"},
        {ipv4(TunnelKeyType::Gmpls), 132, "00060010 0042000c 09090909 00000005 01010101"},
        {MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 5, kIpv6Ends), 144,
         "00060030 00630024 200109 00*13 00000005 200101 00*13 00760004 00000200"},
        {MakeIpv6TunnelKey(TunnelKeyType::Srh, 5, kIpv6Ends), 144,
         "00060030 00630024 200109 00*13 00000005 200101 00*13 00760004 00008000"},
    };
    for (const auto& [key, size, deletion] : cases) {
        TNQ_TUNNEL_CB_S tunnel{};
        tunnel.TunnelKey = key;
        // The update's head is filled from this field and not from the key. If the two disagreed,
        // an IPv6 or SRH key would be read back with the wrong kind.
        tunnel.TnnlType = Raw(key.type);
        EXPECT_EQ(TNQ_CalcHaiTnnlInfoTlvSize(tunnel, ctx), size);
        const auto update = sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiUpdTnnlInfo(tunnel, out, ctx); });
        EXPECT_EQ(DecodedTunnel(TlvAt(update), ctx).TunnelKey, key);

        EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiDelTnnlInfo(key, out, ctx); }), HexText(deletion));
        TNQ_DEL_TUNNEL_MSG_S request{};
        const auto decode = [&](const Tlv& tlv) { return TNQ_SlaveDecSubTlvBackupDelTnnl(tlv, request, ctx); };
        // For IPv6 and SRH this includes the cut after 40 bytes, where the key is whole but the
        // type after it is gone. A key of unknown kind must not be taken for a deletion.
        EXPECT_THAT(AcceptedCuts(deletion, decode), testing::IsEmpty());
        EXPECT_EQ(decode(TlvAt(Hex(deletion))), TNQ_OK);
        EXPECT_EQ(request.stTunnelKey, key);
    }
}

TEST_F(BackupCodec, SubTlvsOfOtherKindsOfTunnel) {
    // Compares just the tail, since the sub-TLVs of interest come last, and returns the whole
    // message for decoding. The minimum keeps `last` within the message: if too little was
    // written, the comparison fails instead of reading out of bounds.
    const auto endsWith = [&](const TNQ_TUNNEL_CB_S& tunnel, const std::string& hex) {
        const auto bytes = sim::Compose([&](TlvWriter& out) { TNQ_EncodeHaiUpdTnnlInfo(tunnel, out, ctx); });
        EXPECT_EQ(HexText(Bytes(bytes).last(std::min(Hex(hex).size(), bytes.size()))), HexText(hex));
        return bytes;
    };

    TNQ_TUNNEL_CB_S gmpls{};
    gmpls.TnnlType = TNQ_TNNL_TYPE_GMPLS;
    gmpls.GmplsBindIfIndex = 0x41;
    gmpls.GmplsBindIfPhyType = 2;
    gmpls.Bfd4TunnelReqMode = TNQ_BFD_MODE_SESSION;
    gmpls.Bfd4TunnelState = FaultState::Up;
    gmpls.TnlBfdPara = {10, 20, 3, 1, 5, 6, 7, 8};
    const DecodedTunnel bound(TlvAt(endsWith(gmpls,
                                             "00440008 00000041 02000000"
                                             "004c0014 0000000a 00000014 00000003 00000001 05 06 07 08"
                                             "005c0004 01000000 00550004 01000000")),
                              ctx);
    // The tunnel's own BFD parameters come back with their flags, which make its session one-arm or seamless.
    EXPECT_EQ(std::tuple(bound.GmplsBindIfIndex, bound.GmplsBindIfPhyType, bound.TnlBfdPara.uiRx,
                         bound.TnlBfdPara.OneArm, bound.TnlBfdPara.Sem),
              std::tuple(0x41, 2, 20, 5, 7));

    TNQ_TUNNEL_CB_S srTe{};
    srTe.TnnlType = TNQ_TNNL_TYPE_SRTE | TNQ_TNNL_TYPE_IPV6;
    srTe.TunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 5, kIpv6Ends);
    srTe.LabelDownInfo = {0x11, 0x12, 0x13, 4, TunnelState{2}, 1};
    ReverseLspParameters reverse{MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 6, kIpv6Ends), 1, 1};
    ReverseLspEntry reverseLsp{9, ReverseLspRole::Primary};
    srTe.ReverseLspInfo = &reverse;
    srTe.ReverseLspKeyTbl = {&reverseLsp, 1};
    // The reverse TLV writes its two addresses the other way round from the 0x63 key: both keys
    // are made from the same ends, but this one starts with 200101 and the other with 200109.
    const DecodedTunnel down(TlvAt(endsWith(srTe,
                                            "0078002c 200101 00*13 200109 00*13 0006 0000 0001 0000 0009 01 00"
                                            "006c0010 00000011 00000012 00000013 04 02 01 00")),
                             ctx);
    const TunnelLabelDownInfo& info = down.LabelDownInfo;
    EXPECT_EQ(std::tuple(info.SecLspXcIndex, info.WorkingLspXcIndex, info.PriLspFlag, info.IsLabelDown),
              std::tuple(0x12, 0x13, 4, 1));
}

// The numbers 1 to 6 are all different, so an exchanged pair would show. The LSP id, 2, precedes
// the 3 in the bytes, although the helper takes them in the opposite order.
TEST_F(BackupCodec, EachFieldOfAnLspKeyHasItsPlace) {
    for (const auto& [type, tlvType] : {std::pair(LspKeyType::P2p, "000a"), {LspKeyType::Gmpls, "0043"}}) {
        const TNQ_LSP_KEY_S key = MakeLspKey(type, 3, 2, {1, 4, 5, 6});
        const std::string hex = tlvType + std::string("0014 00000001 0002 0003 00000004 00000005 00000006");
        EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvLspKey(key, out, ctx); }), HexText(hex));
        TNQ_LSP_KEY_S read{};
        EXPECT_EQ(TNQ_SlaveDecTlvLspKey(TlvAt(Hex(hex)), read, ctx), TNQ_OK);
        EXPECT_EQ(std::tuple(read.type, read.lspId, read.ipv4.extTunnelId, read.ipv4.sender, read.ipv4.rsvpXcIndex),
                  std::tuple(type, 2, 4, 5, 6));
    }
}

TEST_F(BackupCodec, ReverseLspsMustLieInsideTheirTlv) {
    const auto decode = [&](const std::string& sub) {
        // The 60-byte head is the type 0x0200 and zeros, which makes the tunnel an IPv6 one. The
        // object must be returned straight from its constructor call: built in the caller's place,
        // it has a single owner for its table.
        return DecodedTunnel({TLV_TNQ_HAI_TNL_INFO, Hex("0200 00*58 " + sub)}, ctx);
    };
    const std::string ipv6Head = "200101 00*13 200109 00*13 0006 0000";
    const DecodedTunnel ipv6 = decode("00780030" + ipv6Head + "0002 0000 0009 01 00 000a 04 00");
    EXPECT_EQ(ipv6.ReverseLspInfo.stReverseTunnelKey, MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 6, kIpv6Ends));
    ASSERT_EQ(ipv6.ReverseLspKeyTbl.size(), 2U);
    EXPECT_EQ(ipv6.ReverseLspKeyTbl[1].LspId, 10);

    // The count says two, but 44 - 40 = 4 bytes remain, room for one. The row below claims 65535
    // entries with no bytes after the head. Both must fail before the count is used to read
    // entries.
    EXPECT_EQ(decode("0078002c" + ipv6Head + "0002 0000 0009 01 00").result, TNQ_ERR);
    EXPECT_EQ(decode("001e0010 00*12 ffff 0000").result, TNQ_ERR);

    // The fixed part needs 16 bytes and has 14. The count 3 lies in the bytes that are there, yet
    // it is not taken: the record is accepted with no reverse LSPs.
    const DecodedTunnel cutHead = decode("001e000e 01010101 00000006 09090909 0003");
    EXPECT_EQ(cutHead.result, TNQ_OK);
    EXPECT_EQ(cutHead.ReverseLspInfo.usReverseLspCount, 0);

    FailNextAllocation(MemClass::TunnelCompanion);
    EXPECT_EQ(decode("001e0014 00*12 0001 0000 00090100").result, 1);
}

TEST_F(BackupCodec, ACutTlvIsAcceptedOnlyBetweenSubTlvs) {
    // The borders are running sums: 20 for the head, + 24 key = 44, + 24 in-segment = 68, + 96
    // out-segment = 164, + 52 bandwidth = 216. A cut there leaves a well-formed, shorter record,
    // which the decoder cannot tell from one whose optional parts were not sent.
    EXPECT_THAT(AcceptedCuts(kLsp, [&](const Tlv& tlv) { return DecodedLsp(tlv, ctx).result; }),
                testing::ElementsAre(20, 44, 68, 164, 216));
    EXPECT_THAT(AcceptedCuts(kTunnel, [&](const Tlv& tlv) { return DecodedTunnel(tlv, ctx).result; }),
                testing::ElementsAre(60, 92, 100, 116, 124, 148, 156, 164, 172, 196, 220, 228, 236, 248, 256, 268));
}

TEST_F(BackupCodec, ReleasesAndTheirAnswers) {
    const TNQ_LSP_KEY_S key = LspKeyOf(LspKeyType::Ipv6, 5);
    const std::string keyType = " 00770004 00002000";
    TNQ_OUT_SEGMENT_CB_S outSeg{.OutSegIndex = 0x31, .RvsFlag = true};
    TNQ_IN_SEGMENT_CB_S inSeg{.InSegIndex = 0x32};

    const std::string release = "00040040 00000009 91 01 0000 00000031 00000032" + kIpv6Key + keyType;
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  TNQ_EncodeHaiRbRelLsp({key, NodeRole::Ingress, false, true}, &outSeg, &inSeg, 9, out, ctx);
              }),
              HexText(release));
    TNQ_REL_LSP_MSG_S record{};
    // The record is cleared before each attempt, so fields from an earlier decode cannot pass for
    // those of this one.
    const auto decodeRelease = [&](const Tlv& tlv) { return TNQ_SlaveDecTlvBackupDelLsp(tlv, record = {}, ctx); };
    // The fixed part and the key with its header take 16 + 40 = 56 bytes, and a cut there is
    // refused too: without the 0x77 sub-TLV the kind of the key is unknown.
    EXPECT_THAT(AcceptedCuts(release, decodeRelease), testing::IsEmpty());
    ASSERT_EQ(decodeRelease(TlvAt(Hex(release))), TNQ_OK);
    EXPECT_EQ(std::tuple(record.stLspKey, record.ucReleaseFlag, record.OutSegIndex, record.InSegIndex),
              std::tuple(key, 0x91, 0x31, 0x32));

    const std::string answer = "00050044 00000009 00000001 91000000 00000031 00000032" + kIpv6Key + keyType;
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  TNQ_EncodeHaiRbRelLspAck({key, AnswerCode::Success, 0x91, 0x31, 0x32}, 9, out, ctx);
              }),
              HexText(answer));
    const auto decodeAnswer = [&](const Tlv& tlv) { return TNQ_DecTlvHaiRealDelLspAck(tlv, record = {}, ctx); };
    // The answer is read more leniently than the release. It passes with its 20-byte fixed part
    // alone, and also after 60 bytes, where the key is whole but its type is missing.
    EXPECT_THAT(AcceptedCuts(answer, decodeAnswer), testing::ElementsAre(20, 60));
    ASSERT_EQ(decodeAnswer(TlvAt(Hex(answer))), TNQ_OK);
    EXPECT_EQ(std::tuple(record.stLspKey, record.uiTransNum, record.OutSegIndex, record.InSegIndex),
              std::tuple(key, 9, 0x31, 0x32));

    // The master must be able to read the answer to a request whose key the standby could not.
    const auto keyless = sim::Compose([&](TlvWriter& out) {
        TNQ_EncodeHaiRbRelLspAck({{}, AnswerCode::InvalidData, TNQ_REL_FLAG_IN_SEG, 0, 0x32}, 9, out, ctx);
    });
    EXPECT_EQ(decodeAnswer(TlvAt(keyless)), TNQ_OK);

    // The key of the out-segment is written as interface 7, neighbour 9 and then label 100, while
    // the struct starts with the label. This record has no optional part, so no cut of it is
    // accepted.
    const std::string synced = "00030044 00000009" + kIpv6Key + " 0017000c 00000007 00000009 00000064" + keyType;
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  TNQ_EncodeHaiRbSyncLspAck(key, {100, 7, 9}, 9, out, ctx);
              }),
              HexText(synced));
    TNQ_LSP_KEY_S readKey{};
    TNQ_OUT_SEG_KEY_S readOutSeg{};
    uint32_t transNum = 0;
    const auto decodeSynced = [&](const Tlv& tlv) {
        return TNQ_DecTlvHaiRbSyncLspAck(tlv, readKey, readOutSeg, transNum, ctx);
    };
    EXPECT_THAT(AcceptedCuts(synced, decodeSynced), testing::IsEmpty());
    EXPECT_EQ(decodeSynced({TLV_TNQHAI_LSP_INFO, Hex("00000009 0017000c 00*12 00000000")}), TNQ_ERR);
    ASSERT_EQ(decodeSynced(TlvAt(Hex(synced))), TNQ_OK);
    EXPECT_EQ(std::tuple(readKey, readOutSeg, transNum), std::tuple(key, TNQ_OUT_SEG_KEY_S{100, 7, 9}, 9));
}

TEST_F(BackupCodec, Interfaces) {
    const std::string hex = "001f001c 00000007 00000006 01 02 03 01 000005dc 00000578 0a000001 00000004";
    TNQ_IF_CB_S image{};
    TNQ_SlaveDecTlvBackupUpdIfCb(TlvAt(Hex(hex)), image, ctx);
    EXPECT_EQ(std::tuple(image.IfIndex, image.Power, image.Mtu, image.MplsMtu, image.IfGroupId),
              std::tuple(7, 3, 1500, 1400, 4));
    // The index passed beside an interface is not used when there is one: 0 is passed and 7 is
    // written. With a null interface the index goes out alone, followed by 24 zero bytes, so the
    // value keeps its 28 bytes.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiIfCbInfoTlvForRB(0, &image, out, ctx); }), HexText(hex));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiIfCbInfoTlvForRB(9, nullptr, out, ctx); }),
              HexText("001f001c 00000009 00*24"));

    // The image still holds an MTU of 1500 from the first decode. A value of 8 bytes ends before
    // the MTU, and the field becomes 0: what is missing is cleared, not left as it was.
    TNQ_SlaveDecTlvBackupUpdIfCb(TlvAt(Hex("001f0008 00000007 00000006")), image, ctx);
    EXPECT_EQ(std::tuple(image.MainIfIndex, image.Mtu), std::tuple(6, 0));
}

TEST_F(BackupCodec, ControlMessagesMustAddUp) {
    IndexHalf half{};
    uint32_t seqNum = 0;
    BatchTask task{};
    using Decode = std::function<Result(Bytes)>;
    const Decode start = [&](Bytes message) { return TNQ_DecMsgTnqHaiBBStart(message, half, ctx); };
    const Decode end = [&](Bytes message) { return TNQ_DecMsgTnqHaiBBEnd(message, seqNum, ctx); };
    const Decode taskEnd = [&](Bytes message) { return TNQ_DecMsgTnqHaiBatchTaskEnd(message, task, ctx); };
    const Decode verified = [&](Bytes message) { return TNQ_DecHaiVerifyRequestAck(message, ctx); };

    // The first two bytes are the length of the whole message with its 12-byte header, so one TLV
    // of 4 + 4 bytes gives 20 = 0x14. The length must match the bytes received, the expected TLV
    // must be there, and nothing may follow it. Short values have limits of their own: one byte is
    // enough for a start, and an empty status counts as success.
    const std::tuple<Decode, const char*, Result> cases[] = {
        {start, "0014 0004 00*8 000f0004 01000000", TNQ_OK},
        {start, "0011 0004 00*8 000f0001 01", TNQ_OK},
        {start, "0014 0004 00*8 00120004 00000000", TNQ_ERR},
        {end, "0014 0005 00*8 00120004 0000002a", TNQ_OK},
        {end, "000c 0005 00*8", TNQ_ERR},
        {end, "0015 0005 00*8 00120004 00000001 00", TNQ_ERR},
        {end, "0010 0005 00*8 00120004 00000001", TNQ_ERR},
        {taskEnd, "0018 000a 00*8 00200008 00000003 00000007", TNQ_OK},
        {verified, "0014 8008 00*8 00140004 00000000", TNQ_OK},
        {verified, "0010 8008 00*8 00140000", TNQ_OK},
        {verified, "0014 8008 00*8 00140004 00010000", TNQ_ERR},
    };
    for (const auto& [decode, hex, result] : cases) {
        EXPECT_EQ(decode(Hex(hex)), result) << hex;
        // Cutting mostly makes the header's length disagree with the message. The row that claims
        // 0x10 bytes is different: its cut at 16 agrees with the header, but the TLV has then lost
        // its value, so that check is needed as well.
        for (const auto& cut : Truncations(Hex(hex))) EXPECT_EQ(decode(cut), TNQ_ERR) << hex << " at " << cut.size();
    }
    // The results come from the accepted rows. Refused end messages carry the number 1 and run
    // after the one with 0x2a = 42, so 42 shows that a refused message leaves the output
    // untouched.
    EXPECT_EQ(std::tuple(half, seqNum, task.type, task.ifIndex),
              std::tuple(IndexHalf::Upper, 42, TNQ_HAI_BATCHTASK_CLEANUP_UNISLSP, 7));
}

}  // namespace
