// The release of an LSP's segments or stack, and the standby's answers to that and to the release of
// bandwidth. An answer repeats enough of its request to be matched by key, since several requests may
// share one message and so one number.
#include "ha/backup_tlvs.h"

namespace {

// A null segment pointer means that segment is not released and sets no flag. An in-segment with
// RvsFlag set, a plain out-segment and a SID stack together give TNQ_REL_FLAG_RVS_IN_SEG |
// TNQ_REL_FLAG_OUT_SEG | TNQ_REL_FLAG_SID_STACK.
uint8_t ReleaseFlags(const ReleasedLsp& lsp, const TNQ_OUT_SEGMENT_CB_S* outSeg, const TNQ_IN_SEGMENT_CB_S* inSeg) {
    uint8_t flags = 0;
    if (inSeg) flags |= inSeg->RvsFlag ? TNQ_REL_FLAG_RVS_IN_SEG : TNQ_REL_FLAG_IN_SEG;
    if (outSeg) flags |= outSeg->RvsFlag ? TNQ_REL_FLAG_RVS_OUT_SEG : TNQ_REL_FLAG_OUT_SEG;
    // An LSP whose type has a TNQ_LSP_TYPE_SRTE bit gets the label stack flag even when
    // hasLabelStack is false.
    if (lsp.hasLabelStack || (Raw(lsp.key.type) & TNQ_LSP_TYPE_SRTE)) flags |= TNQ_REL_FLAG_LABEL_STACK;
    if (lsp.hasSidStack) flags |= TNQ_REL_FLAG_SID_STACK;
    return flags;
}

void TNQ_EncodeTlvRbRelLspL1(const ReleasedLsp& lsp, const TNQ_OUT_SEGMENT_CB_S* outSeg,
                             const TNQ_IN_SEGMENT_CB_S* inSeg, uint32_t seqNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint8_t flags = ReleaseFlags(lsp, outSeg, inSeg);
    TNQ_INFO(ctx, "RELEASE FLAG AT SENDING RB REL MSG: %d", flags);
    // An absent segment is sent with index 0. The flags come from the same two pointers, so they,
    // and not the index, tell the standby which segments are meant.
    out.Add(tnqhai::RelLspHead{
        .seqNum = seqNum,
        .flags = flags,
        .LsrRole = Raw(lsp.LsrRole),
        .OutSegIndex = outSeg ? outSeg->OutSegIndex : 0,
        .InSegIndex = inSeg ? inSeg->InSegIndex : 0,
    });
}

// The head is filled by position, so the order of the values must follow the fields of
// RelLspAnswerHead. The flag and the two indexes are those the answer carries back to the master,
// which can match by them when there is no key.
void TNQ_EncodeTlvRBRelLspAckL1(const LspReleaseAnswer& answer, uint32_t transNum, TlvWriter& out) {
    out.Add(tnqhai::RelLspAnswerHead{
        transNum, Raw(answer.retCode), {answer.releaseFlag}, answer.OutSegIndex, answer.InSegIndex});
}

// An IPv6 key takes two TLVs, the key and then its type, and CompleteKey counts on that order. The
// result speaks for the key TLV alone: the type is written even when the key was not.
bool EncodeKeyWithType(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const bool written = TNQ_EncodeTlvLspKey(key, out, ctx);
    if (key.IsIpv6()) TNQ_EncodeLspKeyTypeTlv(key.type, out);
    return written;
}

void TNQ_EncodeTnqHaiOutSegKeyTlv(const TNQ_OUT_SEG_KEY_S& key, TlvWriter& out) {
    out.AddTlv(TLV_TNQHAI_OUTSEG_KEY, tnqhai::OutSegKey{key.OutIfIndex, key.NextHopAddr, key.OutLabel});
}

// Says whether the key is now whole: an IPv6 key is completed by the next sub-TLV.
bool CompleteKey(TlvReader& subTlvs, TNQ_LSP_KEY_S& key) {
    // The test looks at the key as decoded so far, so the key sub-TLV must be decoded before this
    // call. For any other key no sub-TLV is consumed, and the reader stays where it was.
    if (!key.IsIpv6()) return true;
    const auto keyType = subTlvs.Next();
    if (keyType) key.type = TNQ_SlaveDecTlvLspKeyType(*keyType);
    return keyType.has_value();
}

// Callers pass the enclosing TLV even when it is a sub-TLV that is missing, so the logged type and
// length are those of the outer one.
Result ReportCutShort(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_REAL_UPDATE_SYNC,
                             "check tlv length failed [usTlvType = 0x%x], [usTotalTlvLen = 0x%zx]", tlv.type,
                             tlv.value.size());
}

void ReportUnknown(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE_SYNC, "UNKOWN [usTlvType = 0x%x]",
                   tlv.type);
}

Result TNQ_DecSubTlvHaiRealDelLspAck(const Tlv& tlv, TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx) {
    // The condition tests whether there is a result, not whether it is a success: a key that was
    // decoded returns TNQ_OK from here, and a key that was refused returns its error. With no
    // result the TLV was not a key, and its type is looked at next.
    if (const auto result = TNQ_SlaveDecTlvLspKey(tlv, release.stLspKey, ctx)) return *result;
    if (tlv.type == TLV_TNQHAI_LSP_KEY_TYPE) {
        release.stLspKey.type = TNQ_SlaveDecTlvLspKeyType(tlv);
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Decode ipv6 lsp keytype is: 0x%x", Raw(release.stLspKey.type));
    } else {
        // An unknown sub-TLV is logged but still gives TNQ_OK, so it does not make the answer
        // fail.
        ReportUnknown(tlv, ctx);
    }
    return TNQ_OK;
}

}  // namespace

void TNQ_EncodeHaiRbRelLsp(const ReleasedLsp& lsp, const TNQ_OUT_SEGMENT_CB_S* outSeg, const TNQ_IN_SEGMENT_CB_S* inSeg,
                           uint32_t seqNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_REL_LSP_INFO);
    TNQ_EncodeTlvRbRelLspL1(lsp, outSeg, inSeg, seqNum, out, ctx);
    const bool keyWritten = EncodeKeyWithType(lsp.key, out, ctx);
    // When the key could not be written, a bare TLV header is added, after the key type if there
    // is one. The answer to a release adds none.
    if (!TNQ_EXPECT(keyWritten)) out.Add<TlvHeader>();
}

Result TNQ_SlaveDecTlvBackupDelLsp(const Tlv& tlv, TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx) {
    if (!tlv.Holds<tnqhai::RelLspHead>()) return ReportCutShort(tlv, ctx);
    const auto head = tlv.As<tnqhai::RelLspHead>();
    // The flags, role and indexes are stored before the key is looked at, so they are filled in
    // even when this function goes on to return an error for the key.
    release.ucReleaseFlag = head.flags;
    release.ucLsrRole = NodeRole{head.LsrRole};
    release.OutSegIndex = head.OutSegIndex;
    release.InSegIndex = head.InSegIndex;
    TNQ_INFO(ctx, "RELEASE FLAG AT RECEIVING RB REL MSG: %d", head.flags);

    TlvReader subTlvs = tlv.SubTlvs(sizeof(head));
    const auto key = subTlvs.Next();
    // A missing key sub-TLV makes the message malformed, whereas one of an unknown type does not.
    if (!key) return ReportCutShort(tlv, ctx);
    // Without a key that it knows, the standby still releases the segments by their indexes.
    const Result result = TNQ_SlaveDecTlvLspKey(*key, release.stLspKey, ctx).value_or(TNQ_OK);
    // The key's own result waits until the key type has been looked for. An IPv6 key with nothing
    // after it is therefore reported as cut short, whatever its decoding returned.
    return CompleteKey(subTlvs, release.stLspKey) ? result : ReportCutShort(tlv, ctx);
}

// The answer to a request whose key could not be read goes without one. The master matches it by the indexes.
void TNQ_EncodeHaiRbRelLspAck(const LspReleaseAnswer& answer, uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_REL_LSP_ACK);
    TNQ_EncodeTlvRBRelLspAckL1(answer, transNum, out);
    EncodeKeyWithType(answer.key, out, ctx);
}

Result TNQ_DecTlvHaiRealDelLspAck(const Tlv& tlv, TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqhai::RelLspAnswerHead>();
    // The message type is set here, not read from the TLV.
    release.ucMsgType = MSG_TNQHAI_REAL_UPDATE_SYNC;
    release.uiTransNum = head.transNum;
    release.retCode = AnswerCode{static_cast<uint8_t>(head.retCode)};
    release.ucReleaseFlag = head.flags.value;
    release.OutSegIndex = head.OutSegIndex;
    release.InSegIndex = head.InSegIndex;

    // The sub-TLVs are told apart by type, not by position as in the request, and none is
    // demanded, which lets an answer without a key through.
    const SubTlvWalk walk = TNQ_WalkHaiSubTlvs(
        tlv, sizeof(head), [&](const Tlv& sub) { return TNQ_DecSubTlvHaiRealDelLspAck(sub, release, ctx); });
    // The two framing faults are checked before walk.result, so they take precedence over what the
    // sub-TLV decoder returned.
    if (walk.fault == SubTlvWalk::ZeroTypeOrLength) {
        return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_REAL_UPDATE_SYNC,
                                 "get wrong TLV type or length when decode TLV_TNQHAI_DEL_LSP_INFO_ACK");
    }
    if (walk.fault == SubTlvWalk::Overrun) {
        return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_REAL_UPDATE_SYNC,
                                 "check msg length failed when decode rb release lsp rsp msg");
    }
    return walk.result;
}

void TNQ_EncodeHaiRbSyncLspAck(const TNQ_LSP_KEY_S& key, const TNQ_OUT_SEG_KEY_S& outSeg, uint32_t transNum,
                               TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_LSP_INFO);
    out.Add<be32>(transNum);
    const bool keyWritten = TNQ_EncodeTlvLspKey(key, out, ctx);
    // The out-segment key stands between the LSP key and its type, which is why EncodeKeyWithType
    // is not used here. TNQ_DecTlvHaiRbSyncLspAck reads the three by position, so both must change
    // together.
    TNQ_EncodeTnqHaiOutSegKeyTlv(outSeg, out);
    if (key.IsIpv6()) TNQ_EncodeLspKeyTypeTlv(key.type, out);
    if (!keyWritten) out.Add<TlvHeader>();
}

Result TNQ_DecTlvHaiRbSyncLspAck(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_OUT_SEG_KEY_S& outSeg, uint32_t& transNum,
                                 TNQ_LOCAL_S& ctx) {
    transNum = tlv.As<be32>();
    TlvReader subTlvs = tlv.SubTlvs(sizeof(be32));
    const auto keyTlv = subTlvs.Next();
    if (!keyTlv) return ReportCutShort(tlv, ctx);
    const auto result = TNQ_SlaveDecTlvLspKey(*keyTlv, key, ctx);
    if (!result) ReportUnknown(*keyTlv, ctx);
    // An empty result also differs from TNQ_OK, so an unknown key TLV and a key that was refused
    // both end here. This is stricter than the release request, which goes on without a known key.
    if (result != TNQ_OK) return TNQ_ERR;

    const auto outSegTlv = subTlvs.Next();
    // The out-segment key must be taken from the reader before CompleteKey runs. In the other
    // order, an IPv6 key would take the out-segment key for its type.
    if (!outSegTlv || !CompleteKey(subTlvs, key)) return ReportCutShort(tlv, ctx);
    const auto value = outSegTlv->As<tnqhai::OutSegKey>();
    // The fields are named because their order in TNQ_OUT_SEG_KEY_S, label first, is not that of
    // the wire, where the interface index comes first.
    outSeg = {.OutLabel = value.OutLabel, .OutIfIndex = value.OutIfIndex, .NextHopAddr = value.NextHopAddr};
    return TNQ_OK;
}
