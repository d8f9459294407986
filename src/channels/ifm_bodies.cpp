// The service data that TNQ publishes to the interface manager for an interface to which a GMPLS tunnel
// is bound: its protocol or physical state, the SRLGs of its LSP, the physical interface and the
// bandwidth. A GMPLS UNI interface offers the physical kinds and the SRLGs, any other the protocol state
// and the SRLGs. Whatever a lookup does not find falls back to the defaults; it never fails the body.
//
// The full set for the manager's collection zeroes the label when the out-label is 1, where the other
// messages zero it for data channel switching.
#include "channels/ifm_codec.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// The fields of the three value structs go on the wire in the order declared, in network byte
// order, so reordering or resizing one changes the message.
struct IfStateValue {
    be32 state;
    be32 reason;
};
struct PhyStateValue {
    be32 state;
    // Sent as zero by each builder here.
    be32 reserved;
    be32 reason;
};
struct PhyIfValue {
    be32 dataLinkIfIndex;
    be16 label;
    be16 reserved;
};

// The reason goes with the state beside it: 17 accompanies state 0 in change-service messages and
// the full set, 21 accompanies state 1, whether the service is deleted or the tunnel is up, and 1
// accompanies state 0 in a real update of the physical state.
constexpr uint32_t kReasonAdded = 17;
constexpr uint32_t kReasonDeleted = 21;
constexpr uint32_t kReasonUp = 21;
constexpr uint32_t kReasonDown = 1;
// Stands for the label while the tunnel is down, the LSP is not found or it has no out-segment.
constexpr uint16_t kNoLabel = 0xFFFF;
constexpr uint32_t kKbitsPerUnit = 1000;

// A TLV with its header, as the library takes it.
template <WireLayout Value>
struct ServiceTlv {
    // The header must stay directly before the value, because AsBytes hands out the whole object
    // as one run of bytes.
    IFM_TLV_HEAD_S head;
    Value value;

    // The length counts the value without the header: 8 for an IfStateValue, 12 for a
    // PhyStateValue.
    ServiceTlv(uint16_t type, const Value& value) : head{type, sizeof(Value)}, value(value) {}
    // The result is a view into this object, so the object has to live until the library call that
    // reads it has returned.
    Bytes AsBytes() const { return BytesOf(*this); }
};

// A tunnel that was not found counts as down, which lets callers pass a lookup's result straight
// in.
bool IsUp(const TNQ_TUNNEL_CB_S* tunnel) { return tunnel && tunnel->IsUp(); }

// Goes through the tunnel's working LSP; null when there is no tunnel or the lookup finds nothing,
// so callers check the result.
const TNQ_LSP_CB_S* LspOf(const TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    return tunnel ? TNQ_GetLspCbByXcIndex(tunnel->WorkingLspXcIndex, ctx) : nullptr;
}

// Uses the LSP key carried in the entry and so needs no tunnel, neither bound nor up.
const TNQ_LSP_CB_S* LspOfEntry(const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return TNQ_GetLspCbByKey(entry.stLspKey, ctx);
}

// The incoming data link wins when both are set; 0 is sent when neither is.
uint32_t DataLinkOf(const TNQ_GMPLS_LSP_INFO_S& info, TNQ_LOCAL_S& ctx) {
    if (info.DataLinkInIfIndex != TNQ_INVALID_IFINDEX) return info.DataLinkInIfIndex;
    if (info.DataLinkOutIfIndex != TNQ_INVALID_IFINDEX) return info.DataLinkOutIfIndex;
    TNQ_INFO(ctx, "Get DataLinkIfIndex failed");
    return 0;
}

// The physical interface of an LSP; the label rule differs between the collection and the rest.
enum class LabelRule { ZeroForDcsc, ZeroForImplicitNull };

// Dereferences GmplsLspInfo without a check, so both callers test it first.
PhyIfValue PhyIfOf(const TNQ_LSP_CB_S& lsp, LabelRule rule, TNQ_LOCAL_S& ctx) {
    PhyIfValue value{0, kNoLabel, 0};
    const TNQ_GMPLS_LSP_INFO_S& info = *lsp.GmplsLspInfo;
    value.dataLinkIfIndex = DataLinkOf(info, ctx);
    // Returns before the label rule is applied: without an out-segment the label stays 0xFFFF,
    // even for data channel switching.
    if (lsp.outSegs.Empty()) {
        TNQ_INFO(ctx, "Find no outsegment entry");
        return value;
    }
    const uint32_t outLabel = lsp.outSegs.First()->key.OutLabel;
    // The wire field has 16 bits, so only the low half of the label is kept: 0x12345 goes out as
    // 0x2345.
    value.label = static_cast<uint16_t>(outLabel & 0xFFFF);
    // The comparison with 1 is made on the full 32-bit label, not on the truncated one.
    const bool zero = rule == LabelRule::ZeroForDcsc ? info.SwitchingType == GmplsSwitching::Dcsc : outLabel == 1;
    if (zero) value.label = 0;
    return value;
}

PhyIfValue PhyIfOfTunnel(const TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = LspOf(tunnel, ctx);
    // A tunnel that is down reports no data link and no label, even if its LSP is still there.
    if (!IsUp(tunnel) || !lsp || !lsp->GmplsLspInfo) return {0, kNoLabel, 0};
    return PhyIfOf(*lsp, LabelRule::ZeroForDcsc, ctx);
}

// The bandwidth of the LSP's class type 0, in bit/s. The static LSPs' own CT0 field is no GMPLS LSP's.
uint64_t BandwidthOf(const TNQ_LSP_CB_S& lsp) { return uint64_t{lsp.bandwidth.auiBwStart[0]} * kKbitsPerUnit; }

// Unlike the physical interface, the bandwidth does not need the LSP's GMPLS information; a tunnel
// that is down or has no LSP gives 0.
uint64_t BandwidthOf(const TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = LspOf(tunnel, ctx);
    return IsUp(tunnel) && lsp ? BandwidthOf(*lsp) : 0;
}

// The SRLG TLV of an LSP, in a block of its own; empty when the LSP has none to tell.
class SrlgTlv {
public:
    // With alwaysBlock an LSP without SRLGs still gets an allocated block holding just the header.
    // The bytes sent are the same as those of empty_, but a failed allocation then counts as a
    // failure too.
    SrlgTlv(const TNQ_LSP_CB_S* lsp, bool alwaysBlock, TNQ_LOCAL_S& ctx) {
        const TNQ_GMPLS_LSP_INFO_S* info = lsp ? lsp->GmplsLspInfo : nullptr;
        // A null LSP, one without GMPLS information and an empty list all come to a count of 0.
        const size_t count = info && !info->LspSrlgID.empty() ? info->LspSrlgCount() : 0;
        if (count == 0) TNQ_INFO(ctx, "no srlg.\n");
        if (count == 0 && !alwaysBlock) {
            // Points into this very object, which is one reason why it must not be copied.
            bytes_ = BytesOf(empty_);
            return;
        }
        block_ = TNQ_NewArray<uint8_t>(sizeof(IFM_TLV_HEAD_S) + count * sizeof(be32), MemClass::Gmpls, ctx);
        if (block_.empty()) {
            TNQ_INFO(ctx, "Malloc SRLG ID fail.");
            // Leaves bytes_ empty, and that is what Failed() looks for; a TLV without SRLGs still
            // has its header and so is not empty.
            return;
        }
        // The length covers the identifiers alone: three SRLGs give 12, and they are stored at 0,
        // 4 and 8 bytes past the header.
        Store(block_, 0, IFM_TLV_HEAD_S{TLV_IFM_SRLG, static_cast<uint16_t>(count * sizeof(be32))});
        for (size_t i = 0; i < count; ++i) {
            TNQ_INFO(ctx, "notify ifm srlg %u \n", info->LspSrlgID[i]);
            Store(block_, sizeof(IFM_TLV_HEAD_S) + i * sizeof(be32), be32(info->LspSrlgID[i]));
        }
        bytes_ = block_;
    }
    // A copy would free the same block a second time, and its bytes_ would still point into the
    // first object.
    SrlgTlv(const SrlgTlv&) = delete;
    ~SrlgTlv() { TNQ_Delete(block_.data()); }

    bool Failed() const { return bytes_.empty(); }
    Bytes AsBytes() const { return bytes_; }

private:
    IFM_TLV_HEAD_S empty_{TLV_IFM_SRLG, 0};
    std::span<uint8_t> block_;
    Bytes bytes_;
};

Result ChangeService(const TNQ_IFM_USER_DATA_S& entry, Bytes tlv, Buffer buffer) {
    const Bytes tlvs[] = {tlv};
    return IFM_BuildChangeServiceMsgBody(entry.uiIfIndex, tlvs, buffer);
}

// Only IFM_BAD is logged, but whatever the library answers is handed back to the caller.
Result RealUpdate(const TNQ_IFM_USER_DATA_S& entry, Bytes tlv, Buffer buffer, TNQ_LOCAL_S& ctx) {
    const Result result = IFM_BuildRealUpdateMsgBody(IFM_IfIndexKey(entry.uiIfIndex), entry.uiIfIndex, tlv, buffer);
    if (result == IFM_BAD) TNQ_INFO(ctx, "Build real update body failed, ifindex = 0x%x.", entry.uiIfIndex);
    return result;
}

Result QueryResponse(const TNQ_IFM_USER_DATA_S& entry, Bytes tlv, Buffer buffer) {
    const Bytes tlvs[] = {tlv};
    return IFM_BuildQueryResponseMsgBody(IFM_IfIndexKey(entry.uiIfIndex), tlvs, buffer);
}

}  // namespace

// ---- Change service ----

Result TNQ_BuildChangeServiceMsgBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S&) {
    // The action alone decides here, without a look at the tunnel: adding sends state 0 with
    // reason 17, deleting sends state 1 with reason 21.
    const bool adds = entry.ucActionType == TNQ_IFM_SERVICE_ADD;
    const ServiceTlv tlv(TLV_IFM_IFSTATE, IfStateValue{adds ? 0u : 1u, adds ? kReasonAdded : kReasonDeleted});
    return ChangeService(entry, tlv.AsBytes(), buffer);
}

Result TNQ_BuildChangeServiceMsgBodyForPhyState(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // Deleting the service reports the interface as up without looking for a tunnel; adding
    // reports the state of the tunnel bound to it.
    const bool up = entry.ucActionType == TNQ_IFM_SERVICE_DELETE || IsUp(TNQ_GetTunnelCBByBindIf(entry.uiIfIndex, ctx));
    const ServiceTlv tlv(TLV_IFM_PHY_STATE, PhyStateValue{up ? 1u : 0u, 0, up ? kReasonUp : kReasonAdded});
    return ChangeService(entry, tlv.AsBytes(), buffer);
}

Result TNQ_BuildChangeServiceMsgBodyForSrlg(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const bool adds = entry.ucActionType == TNQ_IFM_SERVICE_ADD;
    // Deleting passes no LSP, so the TLV goes out with its header alone and a length of 0.
    const SrlgTlv tlv(adds ? LspOfEntry(entry, ctx) : nullptr, false, ctx);
    return tlv.Failed() ? TNQ_ERR_FAILED : ChangeService(entry, tlv.AsBytes(), buffer);
}

Result TNQ_BuildChangeServiceMsgBodyForPhyIf(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const bool adds = entry.ucActionType == TNQ_IFM_SERVICE_ADD;
    const PhyIfValue value =
        adds ? PhyIfOfTunnel(TNQ_GetTunnelCBByBindIf(entry.uiIfIndex, ctx), ctx) : PhyIfValue{0, kNoLabel, 0};
    // The temporary TLV lives until the end of the full expression, so the view is still valid
    // while ChangeService builds the body.
    return ChangeService(entry, ServiceTlv(TLV_IFM_PHY_IF, value).AsBytes(), buffer);
}

Result TNQ_BuildChangeServiceMsgBodyForBw(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const bool adds = entry.ucActionType == TNQ_IFM_SERVICE_ADD;
    const uint64_t bandwidth = adds ? BandwidthOf(TNQ_GetTunnelCBByBindIf(entry.uiIfIndex, ctx), ctx) : 0;
    return ChangeService(entry, ServiceTlv(TLV_IFM_BANDWIDTH, be64(bandwidth)).AsBytes(), buffer);
}

Result TNQ_IfmEncChangeServiceBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // The builders below treat whatever is not an add as a delete, so other actions have to be
    // turned away here.
    if (entry.ucActionType != TNQ_IFM_SERVICE_ADD && entry.ucActionType != TNQ_IFM_SERVICE_DELETE) {
        TNQ_INFO(ctx, "ERROR: Unkown service change action type, type: %u.\n", entry.ucActionType);
        return TNQ_ERR_FAILED;
    }
    switch (entry.ucUpdateType) {
        case TNQ_IFM_UPDATE_IFSTATE: return TNQ_BuildChangeServiceMsgBody(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_PHY_STATE: return TNQ_BuildChangeServiceMsgBodyForPhyState(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_SRLG: return TNQ_BuildChangeServiceMsgBodyForSrlg(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_PHY_IF: return TNQ_BuildChangeServiceMsgBodyForPhyIf(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_BANDWIDTH: return TNQ_BuildChangeServiceMsgBodyForBw(buffer, entry, ctx);
        default: return TNQ_OK;
    }
}

// ---- Real update ----

Result TNQ_BuildRealUpdateMsgBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // A real update finds its tunnel by the entry's StId, where a change-service message goes by
    // the bound interface.
    const bool up = IsUp(TNQ_GetTunnelCBByStid(entry.uiGmplsStId, ctx));
    return RealUpdate(entry, ServiceTlv(TLV_IFM_IFSTATE, IfStateValue{up ? 1u : 0u, 0}).AsBytes(), buffer, ctx);
}

Result TNQ_BuildRealUpdateMsgBodyForPhyState(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const bool up = IsUp(TNQ_GetTunnelCBByStid(entry.uiGmplsStId, ctx));
    const ServiceTlv tlv(TLV_IFM_PHY_STATE, PhyStateValue{up ? 1u : 0u, 0, up ? kReasonUp : kReasonDown});
    return RealUpdate(entry, tlv.AsBytes(), buffer, ctx);
}

Result TNQ_BuildRealUpdateMsgBodyForSrlg(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // The LSP comes from the entry's key, so the SRLGs are told whether or not the tunnel is up.
    const SrlgTlv tlv(LspOfEntry(entry, ctx), false, ctx);
    return tlv.Failed() ? TNQ_ERR_FAILED : RealUpdate(entry, tlv.AsBytes(), buffer, ctx);
}

Result TNQ_BuildRealUpdateMsgBodyForPhyIf(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const PhyIfValue value = PhyIfOfTunnel(TNQ_GetTunnelCBByStid(entry.uiGmplsStId, ctx), ctx);
    return RealUpdate(entry, ServiceTlv(TLV_IFM_PHY_IF, value).AsBytes(), buffer, ctx);
}

Result TNQ_BuildRealUpdateMsgBodyForBw(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const uint64_t bandwidth = BandwidthOf(TNQ_GetTunnelCBByStid(entry.uiGmplsStId, ctx), ctx);
    return RealUpdate(entry, ServiceTlv(TLV_IFM_BANDWIDTH, be64(bandwidth)).AsBytes(), buffer, ctx);
}

Result TNQ_IfmEncRealUpdateMsgBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    switch (entry.ucUpdateType) {
        case TNQ_IFM_UPDATE_IFSTATE: return TNQ_BuildRealUpdateMsgBody(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_PHY_STATE: return TNQ_BuildRealUpdateMsgBodyForPhyState(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_SRLG: return TNQ_BuildRealUpdateMsgBodyForSrlg(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_PHY_IF: return TNQ_BuildRealUpdateMsgBodyForPhyIf(buffer, entry, ctx);
        case TNQ_IFM_UPDATE_BANDWIDTH: return TNQ_BuildRealUpdateMsgBodyForBw(buffer, entry, ctx);
        default: return TNQ_ERR_FAILED;
    }
}

// ---- Query response ----

Result TNQ_BuildQueryRspMsgBodyForSrlg(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const SrlgTlv tlv(LspOfEntry(entry, ctx), false, ctx);
    return tlv.Failed() ? TNQ_ERR_FAILED : QueryResponse(entry, tlv.AsBytes(), buffer);
}

Result TNQ_BuildQueryRspMsgBodyForPhyIf(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // The query is answered from the tunnel bound to the interface; the entry's StId is not used.
    const PhyIfValue value = PhyIfOfTunnel(TNQ_GetTunnelCBByBindIf(entry.uiIfIndex, ctx), ctx);
    return QueryResponse(entry, ServiceTlv(TLV_IFM_PHY_IF, value).AsBytes(), buffer);
}

Result TNQ_IfmEncQueryRspBody(Buffer buffer, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // Any update type other than SRLG is answered with the physical interface.
    return entry.ucUpdateType == TNQ_IFM_UPDATE_SRLG ? TNQ_BuildQueryRspMsgBodyForSrlg(buffer, entry, ctx)
                                                     : TNQ_BuildQueryRspMsgBodyForPhyIf(buffer, entry, ctx);
}

// ---- Add data ----

void TNQ_PrepDataMsgBodyFromCb(const TNQ_TUNNEL_CB_S& tunnel, be64& bandwidth, PhyIfValue& phyIf, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = LspOf(&tunnel, ctx);
    // Leaves both outputs as they were, so the caller must set the defaults beforehand.
    if (!lsp || !lsp->GmplsLspInfo) return;
    bandwidth = BandwidthOf(*lsp);
    phyIf = PhyIfOf(*lsp, LabelRule::ZeroForImplicitNull, ctx);
}

Result TNQ_BuildAddDataMsgBody(Buffer buffer, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Built before the interface type is looked at, since both sets end with it, and also for a
    // tunnel that is down.
    const SrlgTlv srlg(LspOf(&tunnel, ctx), true, ctx);
    if (srlg.Failed()) return TNQ_ERR_FAILED;
    const bool up = tunnel.IsUp();
    Result result = IFM_OK;
    size_t count = 0;
    if (tunnel.GmplsBindIfPhyType == TNQ_IFM_PHY_TYPE_UNI) {
        // These values are what a tunnel that is down sends: no bandwidth, data link 0 and label
        // 0xFFFF.
        be64 bandwidth = 0;
        PhyIfValue phyIf{0, kNoLabel, 0};
        if (up) TNQ_PrepDataMsgBodyFromCb(tunnel, bandwidth, phyIf, ctx);
        const ServiceTlv phyState(TLV_IFM_PHY_STATE, PhyStateValue{up ? 1u : 0u, 0, up ? kReasonUp : kReasonAdded});
        const ServiceTlv phyIfTlv(TLV_IFM_PHY_IF, phyIf);
        const ServiceTlv bandwidthTlv(TLV_IFM_BANDWIDTH, bandwidth);
        // The array holds views only; the named TLVs above keep the bytes alive until the body is
        // built.
        const Bytes tlvs[] = {phyState.AsBytes(), phyIfTlv.AsBytes(), bandwidthTlv.AsBytes(), srlg.AsBytes()};
        count = std::size(tlvs);
        result = IFM_BuildAddDataMsgBody(tunnel.GmplsBindIfIndex, tlvs, buffer);
    } else {
        const ServiceTlv ifState(TLV_IFM_IFSTATE, IfStateValue{up ? 1u : 0u, 0});
        const Bytes tlvs[] = {ifState.AsBytes(), srlg.AsBytes()};
        count = std::size(tlvs);
        result = IFM_BuildAddDataMsgBody(tunnel.GmplsBindIfIndex, tlvs, buffer);
    }
    if (result != IFM_OK) {
        TNQ_INFO(ctx, "IFM_BuildAddDataMsgBody failed, uiRet = %u, ucIfInfoCnt = %zu, uiMsgLen = %zu", result, count,
                 buffer.size());
    }
    // The library's own result is returned, whereas a failed SRLG block gives TNQ_ERR_FAILED.
    return result;
}
