// The backup of static LSPs: TEM's bindings of static LSPs to tunnels (TLVs 35 and 36), the run-time state
// of bidirectional static LSPs (TLV 38) and of static CR-LSPs (TLV 44), the LSP keys of static LSPs (TLVs 42
// and 56) and the reverse static LSP of a tunnel (TLV 64). Configuration reaches both boards, so only what
// it cannot give the standby travels here.
//
// A binding's delete is packed from its send entry alone, since the binding is gone by then. The other
// packers look their object up and write it as it is now; one that has gone sends nothing.
#include "frame/debug.h"
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "slspm/static_lsp.h"
#include "tnq/walk.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// The wire struct spans the outer header, the header of the key sub-TLV and the two name ids, so
// this is the whole TLV and not only its value.
constexpr size_t kReqNodeTlvSize = sizeof(tnqhai::TLV_TNQHAI_BI_SLSP_REQNODE_KEY_S);
// The five headers are the outer one and those of the state, the key and the two directions. The
// sum has to follow TNQ_EncodeHaiBiSLspInfoTlvForRB: a sub-TLV added there needs its header and
// value added here.
constexpr size_t kBiSlspTlvSize =
    sizeof(TlvHeader) * 5 + sizeof(tnqhai::BiSlspState) + sizeof(be32) + 2 * sizeof(tnqhai::UniSlsp);
// Three headers: the outer one, the key's and the data's. The be32 is the LSP name id that the key
// carries.
constexpr size_t kStaticCrLspTlvSize = sizeof(TlvHeader) * 3 + sizeof(be32) + sizeof(tnqhai::StaticCrLspInfo);
// Pins the wire layout at compile time. A member added to one of these structs, or padding that
// creeps in, stops the build here instead of changing what the two boards exchange.
static_assert(kReqNodeTlvSize == 16 && kBiSlspTlvSize == 80 && kStaticCrLspTlvSize == 52);

// The values are matched to members by position, so this list has to keep the order in which
// GmtTime declares them; note that the weekday comes before the milliseconds. TimeOf is the exact
// inverse, and the two must change together.
tnqhai::GmtTime WireTimeOf(const ZOK_SYSTIME_S& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second, time.weekday, time.millisecond};
}

// Brings a received time back to the form that the LSP blocks keep. It checks no ranges: the
// fields are taken over as they came.
ZOK_SYSTIME_S TimeOf(const tnqhai::GmtTime& time) {
    return {time.year, time.month, time.day, time.hour, time.minute, time.second, time.weekday, time.millisecond};
}

// Names the composite TLV being decoded. It selects the log text only and has no effect on how the
// sub-TLVs are read.
enum class Composite : uint8_t { ReqNode, BiSlsp, StaticCrLsp };

// Records a sub-TLV whose type or length is zero. DecodeComposite calls this and then refuses the
// whole TLV, so nothing is returned from here.
void ReportWrongSubTlv(Composite which, TNQ_LOCAL_S& ctx) {
    switch (which) {
        case Composite::ReqNode:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "get wrong TLV type or length when decode TLV_TNQHAI_BI_SLSP_REQNODE_KEY_S");
            break;
        case Composite::BiSlsp:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "get wrong TLV type or length when decode TLV_TNQHAI_BISLSP_INFO");
            break;
        case Composite::StaticCrLsp:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "get wrong TLV type or length when decode TLV_TNQHAI_STATICCRLSP_INFO");
            break;
    }
}

// Records a sub-TLV that runs past the end of its parent. `decoded` is how far the walk got and
// `total` the length of the parent's value, so the two numbers show where the record broke off.
void ReportBadLength(Composite which, size_t decoded, size_t total, TNQ_LOCAL_S& ctx) {
    // The formats below print with %x, which takes an unsigned int. A size_t passed through the
    // variable arguments would not match it where the two differ in width.
    const auto reached = static_cast<unsigned>(decoded);
    const auto length = static_cast<unsigned>(total);
    switch (which) {
        case Composite::ReqNode:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "check tlv length TLV_TNQHAI_BI_SLSP_REQNODE_KEY_S failed[usDecodedTlvLen = 0x%x], "
                          "[usTotalTlvLen = 0x%x]",
                          reached, length);
            break;
        case Composite::BiSlsp:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "check tlv length TLV_TNQHAI_BISLSP_INFO failed[usDecodedTlvLen = 0x%x], "
                          "[usTotalTlvLen = 0x%x]",
                          reached, length);
            break;
        case Composite::StaticCrLsp:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                          "check tlv length TLV_TNQHAI_STATICCRLSP_INFO failed[usDecodedTlvLen = 0x%x], "
                          "[usTotalTlvLen = 0x%x]",
                          reached, length);
            break;
    }
}

// Sub-TLVs may come in any order. One of no type or no length, or one that runs past its TLV, refuses the
// whole; one of a type that `read` does not know is recorded and passed over.
template <class Read>
Result DecodeComposite(const Tlv& tlv, Composite which, TNQ_LOCAL_S& ctx, Read read) {
    // `read` answers in two layers: an empty optional means that the type is not its own, a filled
    // one carries the result of decoding. Keeping them apart lets an unknown type count as TNQ_OK
    // while a real decoding error still reaches the walk.
    const SubTlvWalk walk = TNQ_WalkHaiSubTlvs(tlv, 0, [&](const Tlv& sub) {
        if (std::optional<Result> result = read(sub)) return *result;
        TNQ_HAI_ERROR(ctx, ErrorType::Decode, "TNQ receive unknown [usSubTlvType = 0x%x]", sub.type);
        // Passing over an unknown type lets a board take a TLV from a peer that sends sub-TLVs it
        // does not know itself.
        return TNQ_OK;
    });
    // `read` writes straight into the caller's object, so after a fault that object may hold part
    // of the record and has to be dropped. A sub-TLV that did not come leaves its fields as the
    // caller initialised them.
    switch (walk.fault) {
        case SubTlvWalk::None: return walk.result;
        case SubTlvWalk::ZeroTypeOrLength: ReportWrongSubTlv(which, ctx); break;
        case SubTlvWalk::Overrun: ReportBadLength(which, walk.reached, tlv.value.size(), ctx); break;
    }
    // Both faults end here, whatever the sub-TLVs before them gave.
    return TNQ_ERR;
}

// ---- Request nodes ----

void TNQ_EncHaiUpdBiSLspReqNodeKey(uint32_t lspNameId, uint32_t tnlNameId, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // This is the inner key only. It has to be written while an outer TLV is open, as
    // TNQ_EncodeHaiBiSLspReqNodeTlvForRB does, because the standby looks for it among the
    // sub-TLVs.
    out.AddTlv(TLV_TNQHAI_BISLSP_REQNODE_KEY, tnqhai::BiSlspReqKey{lspNameId, tnlNameId});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode TNQI Real Backup bistaticlsp requery node info: LspNameId=%u,TnlNameId=%u,",
              lspNameId, tnlNameId);
}

// An update and a delete of a binding have the same body and differ only in the outer type, which
// the caller gives. That is why the delete needs nothing but the two ids.
void TNQ_EncodeHaiBiSLspReqNodeTlvForRB(uint32_t lspNameId, uint32_t tnlNameId, uint16_t tlvType, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    // The handle is named so that it lives to the end of the function and the key falls inside the
    // outer TLV. As an unnamed temporary it would be gone before the key is written.
    const auto tlv = out.Open(tlvType);
    TNQ_EncHaiUpdBiSLspReqNodeKey(lspNameId, tnlNameId, out, ctx);
}

// Replaces both ids of the binding at once, so if the key came twice in a TLV the later one would
// stand.
Result TNQ_SlaveDecTlvBiSLspReqKey(const Tlv& tlv, SlspReqBinding& binding, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::BiSlspReqKey>();
    binding = {value.LspNameId, value.TnlNameId};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave DecTlv BiSLsp ReqKey :uiLspNameId: %u,uiTnlNameId: %u.", binding.lspNameId,
              binding.tnlNameId);
    return TNQ_OK;
}

std::optional<Result> TNQ_SlaveDecSubTlvBackupUpdBiSLspReq(const Tlv& tlv, SlspReqBinding& binding, TNQ_LOCAL_S& ctx) {
    // The empty answer is not an error: DecodeComposite records the type and goes on with the next
    // sub-TLV.
    if (tlv.type != TLV_TNQHAI_BISLSP_REQNODE_KEY) return std::nullopt;
    return TNQ_SlaveDecTlvBiSLspReqKey(tlv, binding, ctx);
}

// A binding that the send entry names; a delete is packed from it alone.
struct EntryBinding {
    uint32_t lspNameId;
    uint32_t tnlNameId;
    // True only for an update whose binding the static LSP manager no longer has. The packers then
    // give TNQ_ERR_CANNOT_PACK and write nothing.
    bool gone;
};

// Both ids come from the send entry, where the key is the LSP's name id and the second value the
// tunnel's. The lookup by LSP name id serves only to learn whether the binding still exists.
EntryBinding BindingOf(const HaiEntry& entry, const Pack& pack, TNQ_LOCAL_S& ctx) {
    const auto& pair = entry.As<HaiPairEntry>();
    const bool deleted = pack.usTlvType == TLV_TNQHAI_DEL_BISLSP_REQ_NODE;
    // For a delete the test stops at `!deleted`, so the lookup is not made and `gone` stays false.
    // Without that, a delete would be dropped for the very reason that it is sent: the binding has
    // already been removed.
    return {pair.key, pair.second, !deleted && !TNQ_SLSPM_GetSlspReqNode(pair.key, ctx)};
}

// ---- Bidirectional static LSPs ----

void TNQ_EncHaiUpdBiSLspState(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The braces initialise the members, so one that is not set below does not carry stray stack
    // contents to the peer.
    tnqhai::BiSlspState state{};
    // The up time is sent as a date and time rather than as an elapsed span, so the delay until
    // the standby reads it does not shift it.
    state.upTime = WireTimeOf(slsp.upTime);
    state.LspState = slsp.ucLspState;
    state.LoopbackFlag = slsp.ucLoopbackFlag;
    state.ResAlarmFlag = slsp.ResAlarmFlag;
    state.TnlShutdownState = slsp.bShutdownState;
    out.AddTlv(TLV_TNQHAI_BISLSP_STATE, state);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Real Backup bistaticlsp  info: LspState=%u,TnlShutdownState=%u,LoopbackFlag=%u, "
              "ResAlarmFlag=%u",
              slsp.ucLspState, slsp.bShutdownState, slsp.ucLoopbackFlag, slsp.ResAlarmFlag);
}

void TNQ_SLSPM_EncodeTlvBiSLspKey(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The type is named on purpose. Left to deduction it would be the host's uint32_t, and the id
    // would go out in the byte order of this board instead of big-endian.
    out.AddTlv<be32>(TLV_TNQHAI_BISLSP_KEY, slsp.LspNameId);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode TNQI Real Backup bistaticlsp key info: LspNameId=%u,", slsp.LspNameId);
}

// Covers the state alone. The name id and the two directions come in sub-TLVs of their own, and
// this leaves them as they are.
Result TNQ_SlaveDecTlvBiSLspState(const Tlv& tlv, TNQ_SLSPM_BISTATICLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    const auto state = tlv.As<tnqhai::BiSlspState>();
    slsp.upTime = TimeOf(state.upTime);
    slsp.ucLspState = state.LspState;
    slsp.ucLoopbackFlag = state.LoopbackFlag;
    slsp.ResAlarmFlag = state.ResAlarmFlag;
    slsp.bShutdownState = state.TnlShutdownState;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave DecTlv BiSLsp State : %u,TnlShutdownState:%u.LoopbackFlag :%u, ResAlarmFlag : %u.",
              slsp.ucLspState, slsp.bShutdownState, slsp.ucLoopbackFlag, slsp.ResAlarmFlag);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvBiSLspKey(const Tlv& tlv, uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    // Reading as be32 and assigning to a uint32_t turns the id back into host order, the
    // counterpart of AddTlv<be32> in the encoder.
    lspNameId = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave DecTlv BiSLsp Key ,uiLspNameId: %u", lspNameId);
    return TNQ_OK;
}

// The encoder writes the state before this key, so which LSP a record is about is not known when
// its first sub-TLV is read. A caller can look the LSP up only once the whole TLV is decoded.
Result TNQ_SlaveDecTlvBiSLspKeyToBiSlsp(const Tlv& tlv, TNQ_SLSPM_BISTATICLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    return TNQ_SlaveDecTlvBiSLspKey(tlv, slsp.LspNameId, ctx);
}

// A direction byte other than 1 names the backward direction.
Result TNQ_SlaveDecTlvUniSLspInfo(const Tlv& tlv, TNQ_SLSPM_BISTATICLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::UniSlsp>();
    const bool forward = value.direction.value == Raw(SlspDirection::Forward);
    TNQ_SLSPM_UNISTATICLSP_S& side = forward ? slsp.forward : slsp.backward;
    // Only the chosen side is written. A full record therefore needs two of these sub-TLVs, one
    // for each direction; two with the same direction would leave the other side untouched.
    side.OutIfIndex = value.OutIfIndex;
    side.NextHopIpAddr = value.NextHopIpAddr;
    side.Mtu = value.Mtu;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave DecTlv UniSLsp Info :uiOutIfIndex: %u,stNextHop: %u,uiMtu: %u",
              side.OutIfIndex, side.NextHopIpAddr, side.Mtu);
    return TNQ_OK;
}

std::optional<Result> TNQ_SlaveDecSubTlvBackupUpdBiSLspInfo(const Tlv& tlv, TNQ_SLSPM_BISTATICLSP_S& slsp,
                                                            TNQ_LOCAL_S& ctx) {
    // The type for one direction comes twice in a full record, and the byte inside it, not its
    // position, tells the two apart.
    switch (tlv.type) {
        case TLV_TNQHAI_BISLSP_KEY: return TNQ_SlaveDecTlvBiSLspKeyToBiSlsp(tlv, slsp, ctx);
        case TLV_TNQHAI_UNI_SLSP_INFO: return TNQ_SlaveDecTlvUniSLspInfo(tlv, slsp, ctx);
        case TLV_TNQHAI_BISLSP_STATE: return TNQ_SlaveDecTlvBiSLspState(tlv, slsp, ctx);
        default: return std::nullopt;
    }
}

// ---- Static CR-LSPs ----

void TNQ_EncHaiUpdStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // What is copied here has to match TNQ_SlaveDecTlvStaticCrLspInfo member for member. The name
    // id is not among them, since it goes in the key sub-TLV.
    tnqhai::StaticCrLspInfo info{};
    info.uiOutIfIndex = slsp.uiOutIfIndex;
    info.uiIP4Addr = slsp.uiIPv4Addr;
    info.uiMtu = slsp.uiMtu;
    info.ucLspState = slsp.ucLspState;
    info.ResAlarmFlag = slsp.ResAlarmFlag;
    info.downReason = Raw(slsp.downReason);
    info.upTime = WireTimeOf(slsp.upTime);
    info.bShutdownState = slsp.bShutdownState;
    out.AddTlv(TLV_TNQHAI_STATICCRLSP_DATA, info);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Real Backup static Cr-lsp info: uiOutIfIndex=%u,uiIP4Addr=0x%x,uiMtu=%u,ucLspState=%u,"
              "bShutdownState=%u,ResAlarmFlag=%u.",
              slsp.uiOutIfIndex, slsp.uiIPv4Addr, slsp.uiMtu, slsp.ucLspState, slsp.bShutdownState, slsp.ResAlarmFlag);
}

void TNQ_SLSPM_EncodeTlvCrStaticLspKey(uint32_t lspNameId, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<be32>(TLV_TNQHAI_STATICCRLSP_KEY, lspNameId);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode TNQI Real Backup Crstaticlsp key info: LspNameId=%u,", lspNameId);
}

Result TNQ_SlaveDecTlvStaticCrLspInfo(const Tlv& tlv, TNQ_SLSPM_STATIC_CRLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqhai::StaticCrLspInfo>();
    slsp.uiOutIfIndex = info.uiOutIfIndex;
    slsp.uiIPv4Addr = info.uiIP4Addr;
    slsp.uiMtu = info.uiMtu;
    slsp.ucLspState = info.ucLspState;
    slsp.ResAlarmFlag = info.ResAlarmFlag;
    // The reason travels as its raw number and is put back without a check, so a number that has
    // no enumerator on this board is kept as received.
    slsp.downReason = CrLspDownReason{info.downReason};
    slsp.upTime = TimeOf(info.upTime);
    slsp.bShutdownState = info.bShutdownState;
    // The name id printed here is not part of this sub-TLV. It is right because the encoder puts
    // the key first; with the order turned round, the log would show the value the caller started
    // with.
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave DecTlv StaticCrLsp info :uiLspNameId=%u,uiOutIfIndex=%u,uiIP4Addr=0x%x,uiMtu=%u,ucLspState=%u,"
              "bShutdownState=%u,ResAlarmFlag=%u",
              slsp.uiLspNameId, slsp.uiOutIfIndex, slsp.uiIPv4Addr, slsp.uiMtu, slsp.ucLspState, slsp.bShutdownState,
              slsp.ResAlarmFlag);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvCrSLspKey(const Tlv& tlv, uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    lspNameId = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave DecTlv CrSLsp Key ,uiLspNameId: %u", lspNameId);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvCrSLspKeyToCrLsp(const Tlv& tlv, TNQ_SLSPM_STATIC_CRLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    return TNQ_SlaveDecTlvCrSLspKey(tlv, slsp.uiLspNameId, ctx);
}

// Serves real-time and batch backups alike, since both are written by
// TNQ_EncodeStaticCrLspInfoTlv. The result is empty for any other type.
std::optional<Result> TNQ_SlaveDecSubTlvBackupUpdStaticCrLspInfo(const Tlv& tlv, TNQ_SLSPM_STATIC_CRLSP_S& slsp,
                                                                 TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_STATICCRLSP_DATA: return TNQ_SlaveDecTlvStaticCrLspInfo(tlv, slsp, ctx);
        case TLV_TNQHAI_STATICCRLSP_KEY: return TNQ_SlaveDecTlvCrSLspKeyToCrLsp(tlv, slsp, ctx);
        default: return std::nullopt;
    }
}

void TNQ_EncodeStaticCrLspInfoTlv(const TNQ_SLSPM_STATIC_CRLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_STATICCRLSP_INFO);
    // The key goes before the data. The decoder accepts either order, but its log line for the
    // data prints the name id that this key has set.
    TNQ_SLSPM_EncodeTlvCrStaticLspKey(slsp.uiLspNameId, out, ctx);
    TNQ_EncHaiUpdStaticCrLspInfo(slsp, out, ctx);
}

// Stage 10's share of one message: true when the last CR-LSP is out.
bool TNQ_PackTnqHaiBBMsgStaticCrLspInfo(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Limits how many LSPs go into one message even when the buffer would hold more, so that one
    // stage of a large batch is spread over several messages.
    uint32_t left = TNQ_HAI_OBJECTS_PER_BATCH_MSG;
    return TNQ_WalkWhile(ctx.slspm.crLsps, batch.crLspNameId, [&](const TNQ_SLSPM_STATIC_CRLSP_S& slsp) {
        // The limit is tested before an LSP is packed, not after. If the limit were 3 and there
        // were 3 LSPs, the third call would still answer true, the walk would run out of LSPs and
        // the stage would end with this message. With 4, the fourth call answers false and that
        // LSP is left for the next message.
        if (left == 0) return false;
        if (!TNQ_AddIfItFits(out, [&] { TNQ_EncodeHaiStaticCrLspInfoTlvForBB(slsp, out, ctx); })) {
            TNQ_INFO(ctx, "Batch backup static lsp data![usBufferLen:%u,usCheckLen:%u,usBufferLen:%u]",
                     static_cast<unsigned>(out.Length()), static_cast<unsigned>(kStaticCrLspTlvSize),
                     static_cast<unsigned>(out.Capacity()));
            // This LSP is not in the message, so it must not count as done: the answer false stops
            // the walk here, and batch.crLspNameId carries the position over to the next message.
            return false;
        }
        --left;
        return true;
    });
}

}  // namespace

// ---- Sizes ----

size_t TNQ_CalcHaiBiSLspReqNodeTlvSizeForRB(TNQ_LOCAL_S& ctx) {
    // The size is a constant, since the TLV has no optional part; the context is needed for the
    // log only.
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Calc Hai BiSLspReqNode Tlv Size:uiMsgLen=%zu", kReqNodeTlvSize);
    return kReqNodeTlvSize;
}

// Holds for every bidirectional LSP, because the encoder writes both directions whether or not
// they have been filled in.
size_t TNQ_CalcHaiBiSLspInfoTlvSize(TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Calc Hai BiSLspInfo Tlv Size:uiMsgLen=%zu", kBiSlspTlvSize);
    return kBiSlspTlvSize;
}

// The same 52 bytes that the batch walk logs as the room it needed when an LSP does not fit.
size_t TNQ_CalcHaiStaticCrLspInfoTlvSize(TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Calc Hai Static Cr-Lsp Info Tlv Size:uiMsgLen=%zu", kStaticCrLspTlvSize);
    return kStaticCrLspTlvSize;
}

// ---- Keys ----

void TNQ_EncodeBiSlspUniLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S&) {
    // Whatever is not Forward is written as Backward, so only two values can appear on the wire.
    // The decoder of this key folds the byte in the same way, and both ends thus build the same
    // key.
    const bool forward = key.slsp.direction == SlspDirection::Forward;
    const auto direction = static_cast<uint8_t>(forward ? SlspDirection::Forward : SlspDirection::Backward);
    out.AddTlv(TLV_TNQHAI_BISLSP_UNI_LSP_KEY, tnqhai::BiSlspUniKey{key.slsp.LspNameId, {direction}});
}

void TNQ_EncodeCrStaticLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // A static CR-LSP is named by its id alone, with no direction. The key TLV is the one used
    // inside the composite, here written without an outer TLV.
    TNQ_SLSPM_EncodeTlvCrStaticLspKey(key.slsp.LspNameId, out, ctx);
}

Result TNQ_HAI_DecTlvBiSlspUniLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::BiSlspUniKey>();
    const bool forward = value.direction.value == Raw(SlspDirection::Forward);
    // The key is built anew and assigned as a whole, so nothing of what the caller's key held
    // before remains in it.
    key = MakeBiStaticLspKey(value.LspNameId, forward ? SlspDirection::Forward : SlspDirection::Backward);
    // Has to follow the assignment, since it takes the finished key.
    TNQ_SetDebugObject(key, ctx);
    return TNQ_OK;
}

Result TNQ_HAI_DecTlvStaticCrLspLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = MakeStaticCrLspKey(tlv.As<be32>());
    TNQ_SetDebugObject(key, ctx);
    return TNQ_OK;
}

// ---- A tunnel's reverse static LSP ----

// The tunnel's own static LSP and its type go with the reverse one, so that the image names all three.
void TNQ_EncodeTlvReverseSlspLspInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The values are given by position: the tunnel's own static LSP, the reverse one, then the
    // type. The first two are both name ids, so swapping them would compile and exchange the two
    // LSPs on the standby.
    out.AddTlv(TLV_TNQHAI_REVERSE_SLSP_INFO,
               tnqhai::ReverseSlsp{tunnel.PriSLspNameId, tunnel.ReverseSlspNameId, tunnel.TnnlType, 0});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode reverse slsp name id is %u", tunnel.ReverseSlspNameId);
}

Result TNQ_SlaveDecSubTlvReverseSlspInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::ReverseSlsp>();
    // The own LSP and the type are kept in members of their own, apart from the image's
    // PriSLspNameId, which is what ApplyTunnel uses to bind the tunnel.
    image.slspNameId = value.SlspNameId;
    image.ReverseSlspNameId = value.ReverseSlspNameId;
    image.slspTnnlType = value.TnnlType;
    // Added with |= so that flags set by other sub-TLVs of the same image survive. The flag is
    // what tells that this information came at all; a name id of 0 by itself would not.
    image.presentFlags |= TNQ_TNNL_FLAG_REVERSE_LSP_INFO;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Slave decode TNQI Real Backup reverse slsp info: SlspNameId=%u,ReverseSlspNameId=%u,TnnlType=%u",
              image.slspNameId, image.ReverseSlspNameId, image.slspTnnlType);
    return TNQ_OK;
}

// ---- Encoders of whole TLVs ----

void TNQ_EncodeHaiBiSLspReqNodeTlvForBB(const TNQ_SLSPM_REQ_NODE_S& node, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // A batch describes bindings that exist, so the outer type is fixed to the update. A delete
    // goes only through the real-time packers, which take the type from the pack parameters.
    TNQ_EncodeHaiBiSLspReqNodeTlvForRB(node.LspNameId, node.TnlNameId, TLV_TNQHAI_BISLSP_REQ_NODE, out, ctx);
}

// Writes four sub-TLVs, which with the outer header make up the 80 bytes of kBiSlspTlvSize.
void TNQ_EncodeHaiBiSLspInfoTlvForRB(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_BISLSP_INFO);
    TNQ_EncHaiUpdBiSLspState(slsp, out, ctx);
    TNQ_SLSPM_EncodeTlvBiSLspKey(slsp, out, ctx);
    TNQ_EncodeTnqHaiUniSLspInfTlv(slsp, SlspDirection::Forward, out, ctx);
    TNQ_EncodeTnqHaiUniSLspInfTlv(slsp, SlspDirection::Backward, out, ctx);
}

// Batch and real-time records are identical, so the standby needs one decoder for both.
void TNQ_EncodeHaiBiSLspInfoTlvForBB(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeHaiBiSLspInfoTlvForRB(slsp, out, ctx);
}

void TNQ_EncodeHaiStaticCrLspInfoTlvForRB(const TNQ_SLSPM_STATIC_CRLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeStaticCrLspInfoTlv(slsp, out, ctx);
}

void TNQ_EncodeHaiStaticCrLspInfoTlvForBB(const TNQ_SLSPM_STATIC_CRLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeStaticCrLspInfoTlv(slsp, out, ctx);
}

// ---- Decoders of whole TLVs ----

Result TNQ_SlaveDecTlvBackupUpdBiSLspReq(const Tlv& tlv, SlspReqBinding& binding, TNQ_LOCAL_S& ctx) {
    return DecodeComposite(tlv, Composite::ReqNode, ctx,
                           [&](const Tlv& sub) { return TNQ_SlaveDecSubTlvBackupUpdBiSLspReq(sub, binding, ctx); });
}

Result TNQ_SlaveDecTlvBackupUpdBiSLspInfo(const Tlv& tlv, TNQ_SLSPM_BISTATICLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    return DecodeComposite(tlv, Composite::BiSlsp, ctx,
                           [&](const Tlv& sub) { return TNQ_SlaveDecSubTlvBackupUpdBiSLspInfo(sub, slsp, ctx); });
}

Result TNQ_SlaveDecTlvBackupUpdStaticCrLspInfo(const Tlv& tlv, TNQ_SLSPM_STATIC_CRLSP_S& slsp, TNQ_LOCAL_S& ctx) {
    return DecodeComposite(tlv, Composite::StaticCrLsp, ctx,
                           [&](const Tlv& sub) { return TNQ_SlaveDecSubTlvBackupUpdStaticCrLspInfo(sub, slsp, ctx); });
}

// ---- Real-time packers ----

Result TNQ_PackMsgRbUpdBiSLspReqNode(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const EntryBinding binding = BindingOf(entry, pack, ctx);
    // Tested before HaiMessage is set up, so a binding that has gone leaves the buffer as it was.
    if (binding.gone) return TNQ_ERR_CANNOT_PACK;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiBiSLspReqNodeTlvForRB(binding.lspNameId, binding.tnlNameId, pack.usTlvType, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out,
        "The buffer is not enough to pack the rb bistatic lsp requery node msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// The same TLV as in TNQ_PackMsgRbUpdBiSLspReqNode but with no HaiMessage around it, for a caller
// that provides the message itself.
Result TNQ_PackTnqHaiTlvRBBiSLspReqNode(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const EntryBinding binding = BindingOf(entry, pack, ctx);
    if (binding.gone) return TNQ_ERR_CANNOT_PACK;
    TNQ_EncodeHaiBiSLspReqNodeTlvForRB(binding.lspNameId, binding.tnlNameId, pack.usTlvType, out, ctx);
    return TNQ_HAI_LOG_ROOM(ctx, out,
                            "The buffer is not enough to pack the rb bistatic lsp requery node msg[usCheckLen = "
                            "0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackMsgRbUpdBiSLsp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The entry holds only the LSP's id, and the contents are read at packing time. If an LSP goes
    // down and up again before two queued entries are packed, both carry the up state; the standby
    // misses the step between but ends with the right one.
    const TNQ_SLSPM_BISTATICLSP_S* slsp = TNQ_SLSPM_GetBiSlspCb(entry.As<HaiIdEntry>().key, ctx);
    if (!slsp) return TNQ_ERR_CANNOT_PACK;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiBiSLspInfoTlvForRB(*slsp, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb bistatic lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackMsgRbUpdStaticCrLsp(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_STATIC_CRLSP_S* slsp = TNQ_SLSPM_GetCrSlspCb(entry.As<HaiIdEntry>().key, ctx);
    // An LSP deleted since the entry was queued has no state left to send, and again nothing has
    // been written to the buffer yet.
    if (!slsp) return TNQ_ERR_CANNOT_PACK;
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiStaticCrLspInfoTlvForRB(*slsp, out, ctx);
    return TNQ_HAI_LOG_ROOM(
        ctx, out, "The buffer is not enough to pack the rb static Cr-lsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// ---- Batch stages ----

namespace {

// Once a stage has packed its last record, the batch goes on with the next stage from its first.
void EndStage(bool packedAll, const char* finished, HaiBatchEntry& batch, BatchStage next,
              uint32_t HaiBatchEntry::*cursor, TNQ_LOCAL_S& ctx) {
    // The message was full before the records ran out. Stage and cursor stay as the packer left
    // them, so the next message goes on within the same stage.
    if (!packedAll) return;
    TNQ_INFO(ctx, "%s", finished);
    batch.stage = next;
    // 0 makes the walk that uses this cursor start at its first record. A value left from an
    // earlier pass would make it skip the records before it.
    batch.*cursor = 0;
}

}  // namespace

void TNQ_PackTnqHaiMsgBBUpdBiSlspReqNode(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup bistatic lsp req data![usBufferLen:%zu]", out.Capacity());
    // The packing is an argument, so it is finished before EndStage runs and may change the stage.
    // The cursor handed over belongs to the walk of bidirectional LSPs that comes next, not to the
    // bindings just sent.
    EndStage(TNQ_PackTnqHaiBBMsgBisLspReq(batch, out, ctx), "Finish batch backup bistatic lsp requery data!", batch,
             BatchStage::BiSlsps, &HaiBatchEntry::biSlspNameId, ctx);
}

void TNQ_PackTnqHaiMsgBBUpdBiSlsp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup bistatic lsp info data!");
    // Clears the cursor from which TNQ_PackTnqHaiBBMsgStaticCrLspInfo starts, so that the next
    // stage sends all static CR-LSPs.
    EndStage(TNQ_PackTnqHaiBBMsgBisLspInfo(batch, out, ctx), "Finish batch backup bistatic lsp info data!", batch,
             BatchStage::StaticCrLsps, &HaiBatchEntry::crLspNameId, ctx);
}

void TNQ_PackTnqHaiMsgBBUpdStaticCrLsp(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup static cr-lsp info data!");
    EndStage(TNQ_PackTnqHaiBBMsgStaticCrLspInfo(batch, out, ctx), "Finish batch backup static cr-lsp info data!", batch,
             BatchStage::Rings, &HaiBatchEntry::crLspNameId, ctx);
}
