// An agent that has no room for an NHLFE entry says so, and the client that owns the LSP is told. The answer
// is the notice itself, sent back once all of its entries have been dealt with.
#include "fes/download.h"
#include "fes/handlers.h"
#include "frame/health.h"
#include "lspc/lsp_control.h"

namespace {

// A second sub-TLV of this type sets the same bit in the notify type.
constexpr uint16_t kNotifyTypeBit = 0x0001;

struct OverrunEntry {
    uint32_t uiTabelID;
    uint16_t usNotifyType;
    uint16_t usTokenType;  // no notice carries one
    fesi::Overrun fields;
};

// The entries of both tables are laid out alike. What a short one lacks stays as the entry before it left it.
void TNQ_DecFesResOverrunRsvpNhlfeTlv(const Tlv& subTlv, OverrunEntry& entry) {
    entry.usNotifyType = subTlv.type;
    if (subTlv.value.size() != sizeof(entry.fields)) {
        TNQ_REPORT_FAULT("an overrun entry of %zu bytes", subTlv.value.size());
    }

    std::array<uint8_t, sizeof(entry.fields)> bytes;
    Store(bytes, 0, entry.fields);
    TlvWriter(bytes).AddBytes(Slice(subTlv.value, 0, bytes.size()));
    entry.fields = Load<fesi::Overrun>(bytes);
}

Result TNQ_DecTlvFesResOverrunNotifyMsg(const Tlv& tlv, OverrunEntry& entry, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_FESI_OVERRUN_RSVP_NHLFE && tlv.type != TLV_FESI_OVERRUN_P2MP_NHLFE) {
        TNQ_ERROR(ctx, "Dec Tlv Fes Res Overrun Notify Msg Table ID not correct[%u]", tlv.type);
        return TNQ_ERR;
    }
    TlvReader subTlvs = tlv.SubTlvs();
    const auto first = subTlvs.Next();
    const auto second = subTlvs.Next();
    if (!TNQ_EXPECT(first && second && subTlvs.AtEnd())) return TNQ_ERR;

    entry.uiTabelID = tlv.type;
    TNQ_DecFesResOverrunRsvpNhlfeTlv(*first, entry);
    if (second->type == kNotifyTypeBit) entry.usNotifyType |= kNotifyTypeBit;

    const fesi::Overrun& fields = entry.fields;
    TNQ_INFO(ctx,
             "Dec Tlv Fes Res Overrun Notify Msg uiTabelID[%u]usTokenType[%u]usNotifyType[%u]ucLspXcType[%u]"
             "uiLspXcIndex[%u]uiNhlfeID[%u]uiVrfIndex[%u]uiVrIndex[%u]",
             entry.uiTabelID, entry.usTokenType, entry.usNotifyType, fields.ucLspXcType, Raw(fields.uiLspXcIndex),
             Raw(fields.uiNhlfeID), Raw(fields.uiVrfIndex), Raw(fields.uiVrIndex));
    return TNQ_OK;
}

void TNQ_ProcFesResOverrunNotify(const OverrunEntry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t xcIndex = entry.fields.uiLspXcIndex;
    TNQ_ProcNotifyLspResOverrun(xcIndex, ctx);
    TNQ_StoreTavuHealthErrorInfo(HealthCode::TokenExceeded, TNQ_FormTavuHealthErrorInfoForTokenExd(xcIndex, ctx), ctx);
}

}  // namespace

Result TNQ_RecvFesResOverrunNotify(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    OverrunEntry entry{};
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        if (TNQ_DecTlvFesResOverrunNotifyMsg(*tlv, entry, ctx) != TNQ_OK) return TNQ_ERR_MSG_LENGTH;
        TNQ_ProcFesResOverrunNotify(entry, ctx);
    }
    if (TNQ_EXPECT(tlvs.AtEnd()))
        TNQ_SendFesAckMsg(fes.channel, {.pucPayload = message.bytes}, fesi::kAnswerOverrun, ctx);
    return TNQ_OK;
}
