// The objects of SRv6 as the forwarding engines see them: the SID stack that stands where an SRH LSP would have
// its NHLFE, and the IID that the engines keep for each SID. Only stacks that an LSP owns are sent: no stick SID
// is ever made, so a stack of that form is treated as one of no form at all.
#include "fes/encode.h"
#include "store/lsp_lookup.h"
#include "store/srh.h"

namespace {

// Writes SID stacks and SID IIDs into updates and deletes for the forwarding engines. The work is
// nested in three layers: a Msg function opens the message, an L1 function opens the object's TLV,
// and an L2 function adds the fields and logs them. A caller enters at the Msg layer for a message
// of its own, or at L1 to add a TLV to one being built. Updates read the stored object as it is at
// that moment, while deletes use nothing but the queued entry. No layer checks for room, so the
// caller must have done so.
inline constexpr uint8_t kFirstSidOfType1 = 1;

void TNQ_EncodeTlvFesiUpdSrhSidStackL2(const TNQ_SRH_SID_STACK_S& stack, uint16_t oper, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::SrhSidStack>(oper);
    fields.uiNhlfeID = stack.SIDStackIndex;
    fields.ucLspXcType = fesi::kXcSrv6;
    fields.ucLabelNum = stack.SIDNum;
    // The count is tested first because front() on an empty stack is undefined. A stack whose
    // first SID has type 1 gives kFirstSidOfType1; another type, or no SID, gives 0.
    fields.usLabelFlag = stack.SIDNum > 0 && stack.sids.front().ucSidType == 1 ? kFirstSidOfType1 : 0;
    // What follows is read from the owning LSP, so a stack without one ends here, after its index,
    // XC type and SID count have been written.
    if (!TNQ_EXPECT((stack.Flag & TNQ_STACK_OF_LSP) && stack.lsp)) return;
    fields.uiLspXcIndex = stack.lsp->LspXcIndex;
    fields.uiCT0 = stack.lsp->bandwidth.auiBwStart[0];
    fields.uiMtu = stack.lsp->Mtu;

    // Bounded by the slots of the wire structure, so that a deeper stack cannot be written past
    // its end. The expectation after the loop fails if that bound cut anything off.
    const size_t count = std::min<size_t>(stack.SIDNum, fields.sids.size());
    for (size_t slot = 0; slot < count; ++slot) fields.sids[slot] = stack.sids[slot].sid;
    if (!TNQ_EXPECT(count == stack.SIDNum)) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata srh sid stack to fes,lsp info:uiNhlfeID=0x%x, uiLspXcIndex=0x%x, ucLspXcType=0x%x, "
              "ucLabelNum=0x%x, uiCT0=0x%x, uiMtu=0x%x, usLabelFlag=0x%x.",
              stack.SIDStackIndex, Raw(fields.uiLspXcIndex), fields.ucLspXcType, fields.ucLabelNum, Raw(fields.uiCT0),
              Raw(fields.uiMtu), Raw(fields.usLabelFlag));
}

void TNQ_EncodeTlvFesiDelSrhSidStackL2(const FesiSidStackEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The stack index goes where an NHLFE ID would, just as in the update, and the XC type marks
    // it as SRv6. Both must match what the update sent for the engine to find the object.
    out.AddTlv<fesi::NhlfeKey>(FESI_OPER_DELETE, {entry.uiSidStackIndex, entry.uiLspXcIndex, fesi::kXcSrv6});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete srh sid stack to fes.[LspXcIndex=0x%x, xcType=0x%x, NhlfeID=0x%x]",
              entry.uiLspXcIndex, fesi::kXcSrv6, entry.uiSidStackIndex);
}

void TNQ_EncodeTlvFesiUpdSrhIidL2(const SidRoute& route, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::SrhIid>(oper);
    fields.srhLabel = route.Sid;
    // Only a flag of exactly 1 selects the IIDG. With IID 0x10 and IIDG 0x20, flag 1 sends 0x20
    // and flag 0 sends 0x10; the flag goes along, so the receiver can tell which one it got.
    fields.iid = route.Flag == 1 ? route.IIDG : route.IID;
    fields.iidgFlag = route.Flag;
    const auto words = TNQ_SidWords(route.Sid);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack update srh iid to fes, iid info:SRHLabel=0x%08x %08x %08x %08x, IID=0x%x, IIDGFlag=%u",
              words[0], words[1], words[2], words[3], Raw(fields.iid), route.Flag);
}

void TNQ_EncodeTlvFesiDelSrhIidL2(const FesiSrhIidEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The SID alone identifies the object; the entry holds no IID, and the key's other member is
    // sent as 0.
    out.AddTlv<fesi::SrhIidKey>(FESI_OPER_DELETE, {entry.sid, 0});
    const auto words = TNQ_SidWords(entry.sid);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete srh iid to fes, iid info:SRHLabel=0x%08x %08x %08x %08x", words[0],
              words[1], words[2], words[3]);
}

}  // namespace

// Goes by the XC index because the LSP may have gone while the entry waited. The result is the
// stack that the LSP holds now; the entry's stack index is not compared, so after a replacement an
// update carries the newer stack. Null means that no LSP owns the stack, that the LSP is gone, or
// that it holds no stack.
const TNQ_SRH_SID_STACK_S* TNQ_FindFesiSidStack(const FesiSidStackEntry& entry, TNQ_LOCAL_S& ctx) {
    if (!(entry.ucFlag & TNQ_STACK_OF_LSP)) return nullptr;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(entry.uiLspXcIndex, ctx);
    return lsp ? lsp->Ipv6SIDLsp : nullptr;
}

void TNQ_EncodeTlvFesiUpdSrhSidStackL1(const TNQ_SRH_SID_STACK_S& stack, uint16_t oper, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    // The handle has to stay in scope until the L2 function has written its fields inside this
    // TLV.
    auto tlv = out.Open(TLV_FESI_SRH_SID_STACK);
    TNQ_EncodeTlvFesiUpdSrhSidStackL2(stack, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelSrhSidStackL1(const FesiSidStackEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRH_SID_STACK);
    TNQ_EncodeTlvFesiDelSrhSidStackL2(entry, out, ctx);
}

void TNQ_EncodeTlvFesiUpdSrhIidL1(const SidRoute& route, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRH_IID);
    TNQ_EncodeTlvFesiUpdSrhIidL2(route, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelSrhIidL1(const FesiSrhIidEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_SRH_IID);
    TNQ_EncodeTlvFesiDelSrhIidL2(entry, out, ctx);
}

void TNQ_EncodeMsgFesiUpdSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    const TNQ_SRH_SID_STACK_S* stack = TNQ_FindFesiSidStack(entry, ctx);
    if (!stack) return;
    // Opened only after the lookup has succeeded, so that a vanished stack does not leave a
    // message without an object.
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiUpdSrhSidStackL1(*stack, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    // Nothing is looked up: by now the LSP and its stack may both be gone, and the engines must
    // still be told.
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelSrhSidStackL1(entry, out, ctx);
}

void TNQ_EncodeMsgFesiUpdSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // A SID unsubscribed since it was queued is no fault: its delete follows.
    const TNQ_SRH_SID_INFO_S* info = TNQ_SRH_GetSidInfo(entry.sid, ctx);
    if (!info) return;
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiUpdSrhIidL1(*info, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    // The SID in the entry is enough, so this also works once the SID's record has been removed.
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelSrhIidL1(entry, out, ctx);
}
