// GMPLS in backups: what an LSP knows of its data links, SRLGs and switching type, carried inside its LSP
// TLV, and the data-link resources, each a top-level TLV of its own, in real time and in the batch's
// second stage, before the tunnels and LSPs that take labels from them.
//
// An SRLG list can hold 255 ids, so an LSP's TLV can be a kilobyte longer than usual. The standby keeps
// only the ids that the value really holds, however many its count claims.
#include "ha/backup_pack.h"
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "store/gmpls.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

constexpr size_t kDataLinkTlvSize = sizeof(TlvHeader) + sizeof(tnqhai::DataLinkRes);
constexpr size_t kDataLinkMsgSize = sizeof(TNQHAI_MSG_HEADER_S) + kDataLinkTlvSize;
static_assert(kDataLinkTlvSize == 16 && kDataLinkMsgSize == 28);

// An update of a resource that has gone since is not sent: the delete that went with it follows.
const TNQ_GMPLS_DATALINK_RES_S* DataLinkToSend(const HaiEntry& entry, const Pack& pack, TNQ_LOCAL_S& ctx,
                                               bool& refused) {
    const uint32_t ifIndex = entry.As<HaiIdEntry>().key;
    const TNQ_GMPLS_DATALINK_RES_S* dataLink = ctx.tunnels.dataLinks.Find(ifIndex);
    refused = !dataLink && pack.usTlvType == TLV_TNQHAI_DATALINK_RES;
    return dataLink;
}

bool TNQ_PackTnqHaiBBMsgGmplsDataLinkRes(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto add = [&, left = TNQ_HAI_OBJECTS_PER_BATCH_MSG](const TNQ_GMPLS_DATALINK_RES_S& dataLink) mutable {
        if (left == 0) return false;
        if (out.Room() < kDataLinkTlvSize) {
            TNQ_INFO(ctx, "Batch backup gmpls datelink data![usBufferLen:%zu,usCheckLen:%zu,usBufferLen:%zu]",
                     out.Length(), kDataLinkTlvSize, out.Capacity());
            return false;
        }
        --left;
        TNQ_EncodeHaiGmplsDataLinkResTlvForBB(dataLink, out, ctx);
        return true;
    };
    return TNQ_WalkWhile(ctx.tunnels.dataLinks, batch.dataLinkIfIndex, add);
}

}  // namespace

// ---- Within an LSP ----

void TNQ_EncodeTlvGmplsLspSrlgInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp.GmplsLspInfo;
    if (!gmpls || gmpls->LspSrlgID.empty()) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ backup no srlg.\n");
        return;
    }
    const auto tlv = out.Open(TLV_TNQHAI_GMPLS_LSP_SRLG);
    out.Add(tnqhai::PaddedByte{gmpls->LspSrlgCount()});
    uint32_t position = 0;
    for (uint32_t id : gmpls->LspSrlgID) {
        out.Add<be32>(id);
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ encode srlg count %u,value %u.\n", position++, id);
    }
}

void TNQ_EncodeTlvGmplsLspDataLinkInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp.GmplsLspInfo;
    if (!gmpls) return;
    out.AddTlv(TLV_TNQHAI_GMPLS_LSP_DATALINK,
               tnqhai::GmplsDataLinks{gmpls->DataLinkOutIfIndex, gmpls->DataLinkInIfIndex});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ enc datalink out ifindex %u, in ifindex %u.\n", gmpls->DataLinkOutIfIndex,
              gmpls->DataLinkInIfIndex);
}

void TNQ_EncodeTlvGmplsLspLabelRequestInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_GMPLS_LSP_INFO_S* gmpls = lsp.GmplsLspInfo;
    if (!gmpls) return;
    out.AddTlv(TLV_TNQHAI_GMPLS_LABEL_REQUEST, tnqhai::PaddedByte{Raw(gmpls->SwitchingType)});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ enc gmpls label request %u.\n", Raw(gmpls->SwitchingType));
}

// A second list replaces the first. Without memory the LSP is taken without SRLGs.
Result TNQ_SlaveDecTlvGmplsLspSrlg(const Tlv& tlv, GmplsRequest& gmpls, TNQ_LOCAL_S& ctx) {
    TNQ_SRLG_LIST_S& srlg = gmpls.srlg;
    TNQ_Delete(std::exchange(srlg.ids, nullptr));
    srlg.ucSrlgNum = 0;

    const uint8_t count = tlv.As<tnqhai::PaddedByte>().value;
    const size_t room =
        tlv.value.size() > sizeof(tnqhai::PaddedByte) ? tlv.value.size() - sizeof(tnqhai::PaddedByte) : 0;
    const size_t held = std::min<size_t>(count, room / sizeof(be32));
    if (held == 0) return TNQ_OK;
    const std::span<uint32_t> ids = TNQ_NewArray<uint32_t>(held, MemClass::Gmpls, ctx);
    if (ids.empty()) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Malloc SRLG ID fail.");
        return TNQ_ERR_FAILED;
    }
    for (size_t i = 0; i < held; ++i) {
        ids[i] = tlv.As<be32>(sizeof(tnqhai::PaddedByte) + i * sizeof(be32));
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Gmpls slave dec srlg index:%u value:%u.", static_cast<unsigned>(i), ids[i]);
    }
    srlg.ids = ids.data();
    srlg.ucSrlgNum = static_cast<uint8_t>(held);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvGmplsLspDataLink(const Tlv& tlv, GmplsRequest& gmpls, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::GmplsDataLinks>();
    gmpls.DataLinkOutIfIndex = value.DataLinkOutIfIndex;
    gmpls.DataLinkInIfIndex = value.DataLinkInIfIndex;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Gmpls slave dec datalink out ifindex:%u in index:%u.", gmpls.DataLinkOutIfIndex,
              gmpls.DataLinkInIfIndex);
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvGmplsLspLabelRequest(const Tlv& tlv, GmplsRequest& gmpls, TNQ_LOCAL_S& ctx) {
    gmpls.ucSwitchingType = tlv.As<tnqhai::PaddedByte>().value;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Gmpls slave dec label request :%u.", gmpls.ucSwitchingType);
    return TNQ_OK;
}

// ---- Data-link resources ----

void TNQ_EncodeGmplsDataLinkResTlv(uint32_t ifIndex, const TNQ_GMPLS_DATALINK_RES_S* dataLink, TlvWriter& out,
                                   uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<tnqhai::DataLinkRes>(tlvType);
    value.IfIndex = ifIndex;
    value.TeLinkIfIndex = dataLink ? dataLink->uiTeLinkIfIndex : TNQ_INVALID_IFINDEX;
    if (dataLink) value.ActiveFlag = dataLink->ucActiveFlag;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ encode gmpls datalink res[usTlvType = %u], [DataLinkindex = 0x%x], [TeLinkindex = 0x%x], "
              "[ucActiveFlag = 0x%x]",
              tlvType, ifIndex, Raw(value.TeLinkIfIndex), value.ActiveFlag);
}

size_t TNQ_EncodeHaiGmplsDataLinkResTlvForBB(const TNQ_GMPLS_DATALINK_RES_S& dataLink, TlvWriter& out,
                                             TNQ_LOCAL_S& ctx) {
    TNQ_EncodeGmplsDataLinkResTlv(dataLink.IfIndex, &dataLink, out, TLV_TNQHAI_DATALINK_RES, ctx);
    TNQ_INFO(ctx, "Encode TNQI gmpls datalink res info: uiIfIndex=%x, uiTeLinkIndex=%x, ucActiveFlag=%u.",
             dataLink.IfIndex, dataLink.uiTeLinkIfIndex, dataLink.ucActiveFlag);
    return kDataLinkTlvSize;
}

Result TNQ_SlaveDecTlvGmplsDataLinkRes(const Tlv& tlv, TNQ_GMPLS_DATALINK_RES_S& image, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::DataLinkRes>();
    image.IfIndex = value.IfIndex;
    image.uiTeLinkIfIndex = value.TeLinkIfIndex;
    image.ucActiveFlag = value.ActiveFlag;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave Dec Tlv update gmpls datalink res :usTLVType:%u, uiDataLinkIfIndex: %u, uiTeLinkIfIndex: %u, "
              "ucActiveFlag: %u.",
              tlv.type, image.IfIndex, image.uiTeLinkIfIndex, image.ucActiveFlag);
    return TNQ_OK;
}

Result TNQ_EncodeRBUpdGmplsDataLinkResMsg(uint32_t ifIndex, const TNQ_GMPLS_DATALINK_RES_S* dataLink, const Pack& pack,
                                          TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kDataLinkMsgSize) {
        TNQ_HAI_ERROR(ctx, ErrorType::Encode,
                      "The buffer is not enough to pack the rb upd gmpls datalink res msg[usMsgLen = 0x%x], "
                      "[usBufferLen = 0x%x]",
                      static_cast<unsigned>(kDataLinkMsgSize), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeGmplsDataLinkResTlv(ifIndex, dataLink, out, pack.usTlvType, ctx);
    return TNQ_OK;
}

Result TNQ_PackMsgRbUpdGmplsDataLinkRes(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    bool refused = false;
    const TNQ_GMPLS_DATALINK_RES_S* dataLink = DataLinkToSend(entry, pack, ctx, refused);
    const uint32_t ifIndex = entry.As<HaiIdEntry>().key;
    if (refused) {
        TNQ_INFO(ctx, "Do not find gmpls datalink [uiIfIndex:%u], no need update.", ifIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    return TNQ_EncodeRBUpdGmplsDataLinkResMsg(ifIndex, dataLink, pack, out, ctx);
}

Result TNQ_PackTlvRbUpdGmplsDataLinkRes(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    bool refused = false;
    const TNQ_GMPLS_DATALINK_RES_S* dataLink = DataLinkToSend(entry, pack, ctx, refused);
    const uint32_t ifIndex = entry.As<HaiIdEntry>().key;
    if (refused) {
        TNQ_INFO(ctx, "pstDataLinkRes is null, no need update!");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Pack RbUpd gmpls datalink res info tlv,uiIfIndex=%d", ifIndex);
    if (out.Room() < kDataLinkTlvSize) {
        TNQ_ERROR(
            ctx, "The buffer is not enough to pack the gmpls datalink res msg[usCheckLen = 0x%x], [usBufferLen = 0x%x]",
            static_cast<unsigned>(kDataLinkTlvSize), static_cast<unsigned>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeGmplsDataLinkResTlv(ifIndex, dataLink, out, pack.usTlvType, ctx);
    return TNQ_OK;
}

// The tunnels' stage starts from the lowest key, which is where the first tunnel is.
void TNQ_PackTnqHaiMsgBBUpdGmplsRes(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup gmpls datalink res info data!");
    if (!TNQ_PackTnqHaiBBMsgGmplsDataLinkRes(batch, out, ctx)) return;
    batch.dataLinkIfIndex = 0;
    batch.tunnel = {};
    batch.stage = BatchStage::Tunnels;
}
