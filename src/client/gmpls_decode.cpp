// The GMPLS pieces of tunnel requests: the interface that a tunnel is bound to, and the shared-risk link
// groups of one of its LSPs. A newer peer may send SRLG entries longer than 4 bytes; of those only a lone
// entry's id can be read, and otherwise the slot keeps its count without a list.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "tnq/memory.h"

namespace {

constexpr size_t kSrlgIdSize = sizeof(be32);

}  // namespace

void TNQ_DecSubTlvGmplsBindingInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::GmplsBindingInfo>();
    request.uiGmplsBindIfIndex = value.ifIndex;
    request.ucGmplsBindIfPhyType = value.phyType;
    if (request.uiGmplsBindIfIndex == 0) TNQ_REPORT_FAULT("gmpls binding names ifindex 0");
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode gmpls binding info [IfIndex = 0x%x, PhyType = 0x%x].",
              request.uiGmplsBindIfIndex, request.ucGmplsBindIfPhyType);
}

Result TNQ_GMPLS_DecSubTlvLspSrlg(const Tlv& tlv, TNQ_SRLG_LIST_S& slot, TNQ_LOCAL_S& ctx) {
    if (!tlv.Holds<tnqi::LspSrlgHead>()) {
        TNQ_ERROR(ctx, "tlv mpls rro srlg len error");
        return TNQ_ERR_FAILED;
    }
    // A second list for the same slot replaces the first.
    TNQ_Delete(std::exchange(slot.ids, nullptr));
    slot.ucSrlgNum = 0;

    const uint8_t count = tlv.As<tnqi::LspSrlgHead>().count;
    if (count == 0) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "LSP SRLG number 0");
        return TNQ_OK;
    }
    const size_t entries = tlv.value.size() - sizeof(tnqi::LspSrlgHead);
    if (entries % count != 0) {
        TNQ_ERROR(ctx, "The rro slrg total length is not valid.");
        return TNQ_ERR_FAILED;
    }
    const size_t entrySize = entries / count;
    slot.ucSrlgNum = count;
    if (entrySize != kSrlgIdSize) {
        TNQ_INFO(ctx, "Issu happend uiExpectLen %u and uiActualLen %u.", static_cast<unsigned>(kSrlgIdSize),
                 static_cast<unsigned>(entrySize));
        if (entrySize < kSrlgIdSize || count > 1) return TNQ_OK;
    }

    const std::span<uint32_t> ids = TNQ_NewArray<uint32_t>(count, MemClass::Gmpls, ctx);
    if (ids.empty()) {
        TNQ_ERROR(ctx, "Malloc SRLG ID fail.");
        return TNQ_ERR_FAILED;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        ids[i] = tlv.As<be32>(sizeof(tnqi::LspSrlgHead) + i * entrySize);
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "decode srlg (i = %d, srlg = %d).", static_cast<int>(i),
                  static_cast<int>(ids[i]));
    }
    slot.ids = ids.data();
    return TNQ_OK;
}
