// Tunnels and interfaces as TLVs. A tunnel's TLV always tells all of it: a sub-TLV is left out when its
// feature is off, and the zeros that this leaves in the image switch the feature off on the standby.
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"

namespace {

using Tunnel = TNQ_TUNNEL_CB_S;
using Image = TNQ_HAI_TNL_INFO_S;

// The CRC, label-down and self-ping flags are compared with this value rather than tested for
// non-zero, so a flag holding 2 counts as off for them. The modes and other flags in this file are
// tested by bit or against zero instead.
constexpr uint8_t kOn = 1;

// ---- Writing ----

void AddByteTlv(uint16_t type, uint8_t value, TlvWriter& out) { out.AddTlv(type, tnqhai::PaddedByte{value}); }

// Writes the fixed head straight into the value of the TLV that the caller has opened, with no
// type or length of its own. It must therefore come before any sub-TLV: the reader takes these
// bytes by their position at the start and looks for sub-TLVs only behind them. A field added here
// needs its line in TNQ_SlaveTlvDecodeBackupTnnlInfo as well, or it stays at its initial value in
// the image.
void TNQ_EncHaiUpdL1TnnlInfo(const Tunnel& tunnel, TlvWriter& out) {
    out.Add(TLV_TNQHAI_TNL_INFO_S{
        .TnnlType = tunnel.TnnlType,
        .LsrRole = Raw(tunnel.LsrRole),
        .LspProtectStatus = tunnel.LspProtectStatus,
        .LspProtectType = tunnel.LspProtectType,
        .TunnelStatus = Raw(tunnel.TunnelStatus),
        .PriLspBfdMode = tunnel.PriLspBfdMode,
        .SecLspBfdMode = tunnel.SecLspBfdMode,
        .FTunnelId = tunnel.FTunnelId,
        .StId = tunnel.StId,
        .PriLspXcIndex = tunnel.PriLspXcIndex,
        .SecLspXcIndex = tunnel.SecLspXcIndex,
        .WorkingLspXcIndex = tunnel.WorkingLspXcIndex,
        .TnnlMtu = tunnel.TnnlMtu,
        .WtrTimeValue = tunnel.WtrTimeValue,
        .TunnelFlag = tunnel.TunnelFlag,
        .TunnelWeight = tunnel.TunnelWeight,
        .TunnelProtState = tunnel.TunnelProtState,
        .PriLspFlag = tunnel.PriLspFlag,
        .TrafficPeriod = tunnel.TrafficPeriod,
        .PriMbbLspBfdMode = tunnel.PriMbbLspBfdMode,
        .SecMbbLspBfdMode = tunnel.SecMbbLspBfdMode,
        .TnlOutLayerFlag = tunnel.TnlOutLayerFlag,
        .TnlOamLmTaps = tunnel.TnlOamLmTaps,
        .PriMbbLspXcIndex = tunnel.PriMbbLspXcIndex,
        .SecMbbLspXcIndex = tunnel.SecMbbLspXcIndex,
        .PriSLspNameId = tunnel.PriSLspNameId,
    });
}

// Goes with each tunnel, whatever its type, so the decoder may overwrite the image's fields
// without a present flag. The zeros among these fields are sent as values, not left out.
void TNQ_EncodeTnlExtendInfoTlv(const Tunnel& tunnel, TlvWriter& out) {
    out.AddTlv<tnqhai::TunnelExt>(TLV_TNQHAI_TNL_EXT_INFO) = {
        .TnlGrpIndex = tunnel.TnlGrpIndex,
        .attributeFlags = tunnel.uiAttributeFlag,
        .OriginalFtid = tunnel.OriginalFtid,
        .InheritIgpMetricFlag = tunnel.InheritIgpMetricFlag,
        .MetricStatus = tunnel.MetricStatus,
        .isDegradedDown = tunnel.isDegradedDown,
        .MetricCost = tunnel.MetricCost,
        .AbsoluteMetric = tunnel.AbsoluteMetric,
        .RemoteLabel = tunnel.RemoteLabel,
    };
}

void TNQ_EncodeTnlIfindexInfoTlv(const Tunnel& tunnel, TlvWriter& out) {
    out.AddTlv<be32>(TLV_TNQHAI_TNL_IFINDEX, tunnel.TnlIfIndex);
}

void TNQ_EncodeFrrInUseTlv(const Tunnel& tunnel, TlvWriter& out) {
    // These kinds of tunnel send no FRR flags, even if some are set in the control block.
    if (tunnel.Is(TNQ_TNNL_TYPE_P2MP) || tunnel.Is(TNQ_TNNL_TYPE_GMPLS) || IsIpv6TunnelType(tunnel.TnnlType)) return;
    const FrrInUseFlags& flags = tunnel.FrrInUseFlag;
    // The order is primary, primary MBB, secondary, secondary MBB. The reader fills the image by
    // position in the same order, so a swap on one side would go unnoticed by the compiler.
    out.AddTlv(TLV_TNQHAI_FRR_IN_USE, tnqhai::FrrInUse{flags.pri, flags.priMbb, flags.sec, flags.secMbb});
}

// Serves both the LSPs' BFD parameters and those of the tunnel's own session. The layout is the
// same, and only the type passed in tells the reader which of the two sets to fill.
void TNQ_EncodeBfdTlv(const BfdParameters& bfd, uint16_t type, TlvWriter& out) {
    out.AddTlv(type, tnqhai::Bfd{bfd.uiTx, bfd.uiRx, bfd.uiDetectMulti, bfd.uiDetectMode, bfd.OneArm, bfd.BFDOption,
                                 bfd.Sem, bfd.Crcflag});
}

void TNQ_EncodeHaiBfdInfo(const Tunnel& tunnel, TlvWriter& out) {
    // The four LSP slots share one set of parameters, so their modes are joined and the set is
    // sent once if at least one slot runs a session. With a session on the secondary alone, for
    // example, the TLV still goes; with mere subscriptions on all four it does not. The modes
    // themselves travel in the head either way.
    const uint8_t modes =
        tunnel.PriLspBfdMode | tunnel.SecLspBfdMode | tunnel.PriMbbLspBfdMode | tunnel.SecMbbLspBfdMode;
    if (modes & TNQ_BFD_MODE_SESSION) TNQ_EncodeBfdTlv(tunnel.LspBfdPara, TLV_TNQHAI_BFD_INFO, out);
}

void TNQ_EncodeIngressLspCrcInfo(const Tunnel& tunnel, SlotRole slot, TlvWriter& out) {
    using Crc = tnqhai::IngressLspCrc;
    // Any slot other than the primary is written from the Hsb fields. The slot goes first in the
    // value, because both slots use the same TLV type and the reader has nothing else to tell them
    // apart.
    out.AddTlv(TLV_TNQHAI_INGRESS_LSP_CRC_INFO,
               slot == IF_TNQI_LSP_ROLE_PRIMARY
                   ? Crc{slot, tunnel.PriCrcState, tunnel.PriTemRvsLspCrcCoe, tunnel.PriTemRvsLspCrcPow}
                   : Crc{slot, tunnel.HsbCrcState, tunnel.HsbTemRvsLspCrcCoe, tunnel.HsbTemRvsLspCrcPow});
}

void TNQ_EncodeTunnelCrcInfo(const Tunnel& tunnel, TlvWriter& out) {
    // With CRC on, three TLVs follow: one for the tunnel and one for each of the two slots, the
    // slots' even if their state is zero. With it off none is written, and states left over in the
    // control block are not carried across.
    if (tunnel.CrcEnableFlag != kOn) return;
    out.AddTlv(TLV_TNQHAI_TNL_CRC_INFO, tnqhai::TunnelCrc{tunnel.TunnelCrcState, tunnel.CrcEnableFlag});
    TNQ_EncodeIngressLspCrcInfo(tunnel, IF_TNQI_LSP_ROLE_PRIMARY, out);
    TNQ_EncodeIngressLspCrcInfo(tunnel, IF_TNQI_LSP_ROLE_SECONDARY, out);
}

void TNQ_EncodeTlvGmplsTunnelBindInfo(const Tunnel& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // An unbound tunnel is marked by TNQ_INVALID_IFINDEX, not by zero, and sends no TLV. The
    // tunnel's type is not looked at here; the caller calls this for GMPLS tunnels only.
    if (tunnel.GmplsBindIfIndex == TNQ_INVALID_IFINDEX) {
        return TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Tunnel do not bind if index");
    }
    out.AddTlv(TLV_TNQHAI_GMPLS_TNL_BIND_INFO, tnqhai::GmplsBind{tunnel.GmplsBindIfIndex, {tunnel.GmplsBindIfPhyType}});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Slave encode Gmpls bind info Tlv:[uiIndex=0x%x],[ucPhyType=%d]",
              tunnel.GmplsBindIfIndex, tunnel.GmplsBindIfPhyType);
}

void TNQ_EncodeBfdForTnlReqTlv(const Tunnel& tunnel, TlvWriter& out) {
    AddByteTlv(TLV_TNQHAI_BFD_FOR_TNL_REQ, tunnel.Bfd4TunnelReqMode, out);
}

void TNQ_EncodeBfd4TunnelStateTlv(const Tunnel& tunnel, TlvWriter& out) {
    AddByteTlv(TLV_TNQHAI_TNL_BFD_STATE, Raw(tunnel.Bfd4TunnelState), out);
}

// The parameters go whenever the tunnel runs a session of its own, also one whose state it subscribes to: a new
// master sends that session from them. A tunnel that only subscribes has none.
void TNQ_EncodeHaiUpdBfd4TunnelInfo(const Tunnel& tunnel, TlvWriter& out) {
    const uint8_t mode = tunnel.Bfd4TunnelReqMode;
    // With neither bit set, nothing about the tunnel's BFD is sent. A tunnel that only subscribes
    // sends two TLVs, mode and state; one that runs a session sends three, with the parameters
    // first.
    if (!(mode & (TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SUBSCRIBE))) return;
    if (mode & TNQ_BFD_MODE_SESSION) TNQ_EncodeBfdTlv(tunnel.TnlBfdPara, TLV_TNQHAI_TNL_BFD_INFO, out);
    TNQ_EncodeBfdForTnlReqTlv(tunnel, out);
    TNQ_EncodeBfd4TunnelStateTlv(tunnel, out);
}

void TNQ_EncodeHaiUpdTnnlLabelDownInfo(const Tunnel& tunnel, TlvWriter& out) {
    const TunnelLabelDownInfo& info = tunnel.LabelDownInfo;
    // The saved label-down picture counts only for an SR-TE tunnel whose flag is exactly 1. The
    // indexes and the status in it are separate from those of the same names in the head, and
    // neither replaces the other on the wire.
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE) || info.IsLabelDown != kOn) return;
    out.AddTlv(TLV_TNQHAI_TNL_LABEL_DOWN_INFO,
               tnqhai::LabelDown{info.PriLspXcIndex, info.SecLspXcIndex, info.WorkingLspXcIndex, info.PriLspFlag,
                                 Raw(info.TunnelStatus), info.IsLabelDown});
}

void TNQ_EncodeHaiUpdTnnlBindingSidInfo(const Tunnel& tunnel, TlvWriter& out) {
    // One SID is enough to send the pair. With BindingSid 0 and ReverseBindingSid 500 the TLV
    // carries 0 and 500, so the reader can take both fields without asking which one was set.
    if (tunnel.BindingSid == 0 && tunnel.ReverseBindingSid == 0) return;
    out.AddTlv(TLV_TNQHAI_TNL_BINDINGSID_INFO, tnqhai::BindingSids{tunnel.BindingSid, tunnel.ReverseBindingSid});
}

void TNQ_EncodeHaiUpdTnnlReverseLabel(const Tunnel& tunnel, TlvWriter& out) {
    if (tunnel.ReverseLabel != 0) out.AddTlv<be32>(TLV_TNQHAI_TNL_REVERSE_LABEL, tunnel.ReverseLabel);
}

void TNQ_EncodeHaiUpdTnlColorInfo(const Tunnel& tunnel, TlvWriter& out) {
    // The switch decides, not the colour: a colour of 0 is sent while ColorEnable is set, and a
    // colour left over after it was cleared is not.
    if (tunnel.ColorEnable == 0) return;
    out.AddTlv(TLV_TNQHAI_TNL_COLOR_INFO, tnqhai::Color{{tunnel.ColorEnable}, tunnel.Color});
}

void TNQ_EncodeHaiUpdTnlIfit(const Tunnel& tunnel, TlvWriter& out) {
    if (tunnel.IfitFlag != 0) AddByteTlv(TLV_TNQHAI_TNL_IFIT, tunnel.IfitFlag, out);
}

// Writes the optional features that follow the reverse LSP and the GMPLS binding. Some encoders
// test their own condition, while the alarm mismatch and the self-ping are tested here before the
// call; the mismatch is dereferenced, so its test has to stay in front.
void TNQ_EncodeHaiUpdTnnlTlv(const Tunnel& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeHaiUpdBfd4TunnelInfo(tunnel, out);
    if (tunnel.AlarmMismatch) TNQ_EncodeHaiUpdTTSIAlarmTlv(*tunnel.AlarmMismatch, out, ctx);
    TNQ_EncodeHaiUpdTnnlLabelDownInfo(tunnel, out);
    TNQ_EncodeHaiUpdTnnlBindingSidInfo(tunnel, out);
    if (tunnel.SelfPingCap == kOn) TNQ_EncodeHaiUpdTnnlSelfPingInfo(tunnel, out, ctx);
    TNQ_EncodeHaiUpdTnnlReverseLabel(tunnel, out);
    TNQ_EncodeHaiUpdTnlColorInfo(tunnel, out);
    TNQ_EncodeHaiUpdTnlIfit(tunnel, out);
}

// ---- Reading ----

uint8_t ByteOf(const Tlv& tlv) { return tlv.As<tnqhai::PaddedByte>().value; }

// The counterpart of TNQ_EncHaiUpdL1TnnlInfo, field for field. It has to run before the sub-TLVs
// are walked, since the key type of an IPv6 tunnel is worked out from the TnnlType set here.
void TNQ_SlaveTlvDecodeBackupTnnlInfo(const TLV_TNQHAI_TNL_INFO_S& head, Image& image) {
    image.TnnlType = head.TnnlType;
    image.LsrRole = NodeRole{head.LsrRole};
    image.LspProtectStatus = head.LspProtectStatus;
    image.LspProtectType = head.LspProtectType;
    image.TunnelStatus = TunnelState{head.TunnelStatus};
    image.PriLspBfdMode = head.PriLspBfdMode;
    image.SecLspBfdMode = head.SecLspBfdMode;
    image.FTunnelId = head.FTunnelId;
    image.StId = head.StId;
    image.PriLspXcIndex = head.PriLspXcIndex;
    image.SecLspXcIndex = head.SecLspXcIndex;
    image.WorkingLspXcIndex = head.WorkingLspXcIndex;
    image.TnnlMtu = head.TnnlMtu;
    image.WtrTimeValue = head.WtrTimeValue;
    image.TunnelFlag = head.TunnelFlag;
    image.TunnelWeight = head.TunnelWeight;
    image.TunnelProtState = head.TunnelProtState;
    image.PriLspFlag = head.PriLspFlag;
    image.TrafficPeriod = head.TrafficPeriod;
    image.PriMbbLspBfdMode = head.PriMbbLspBfdMode;
    image.SecMbbLspBfdMode = head.SecMbbLspBfdMode;
    image.TnlOutLayerFlag = head.TnlOutLayerFlag;
    image.TnlOamLmTaps = head.TnlOamLmTaps;
    image.PriMbbLspXcIndex = head.PriMbbLspXcIndex;
    image.SecMbbLspXcIndex = head.SecMbbLspXcIndex;
    image.PriSLspNameId = head.PriSLspNameId;
}

void TNQ_SlaveDecTlvTnlExtendInfo(const Tlv& tlv, Image& image) {
    const auto value = tlv.As<tnqhai::TunnelExt>();
    image.TnlGrpIndex = value.TnlGrpIndex;
    image.uiAttributeFlag = value.attributeFlags;
    image.OriginalFtid = value.OriginalFtid;
    image.InheritIgpMetricFlag = value.InheritIgpMetricFlag;
    image.MetricStatus = TunnelMetricState{value.MetricStatus};
    image.isDegradedDown = value.isDegradedDown;
    image.MetricCost = value.MetricCost;
    image.AbsoluteMetric = value.AbsoluteMetric;
    image.RemoteLabel = value.RemoteLabel;
}

void TNQ_SlaveDecTlvTnlFrrInUseInfo(const Tlv& tlv, Image& image) {
    const auto value = tlv.As<tnqhai::FrrInUse>();
    image.FrrInUseFlag = {value.pri, value.priMbb, value.sec, value.secMbb};
}

// Reads what TNQ_EncodeBfdTlv wrote, for either of its two types. The eight values are matched
// with the members of BfdParameters by position, so a change in the order of one structure has to
// be followed here.
BfdParameters BfdParametersOf(const Tlv& tlv) {
    const auto bfd = tlv.As<tnqhai::Bfd>();
    return {bfd.tx, bfd.rx, bfd.detectMulti, bfd.detectMode, bfd.OneArm, bfd.BFDOption, bfd.Sem, bfd.Crcflag};
}

void TNQ_SlaveDecTlvBfdInfo(const Tlv& tlv, Image& image) {
    image.LspBfdPara = BfdParametersOf(tlv);
    // Records that the TLV came, which the parameters alone could not show if they were zero. The
    // bit is added with an OR because other sub-TLVs set theirs in the same word.
    image.presentFlags |= TNQ_TNNL_FLAG_BFD_INFO;
}

// The flags behind the four words are taken too: the tunnel's session is one-arm or seamless by them.
void TNQ_SlaveDecTlvTunnelBfdInfo(const Tlv& tlv, Image& image) {
    image.TnlBfdPara = BfdParametersOf(tlv);
    // The same bit is set by the state and by the mode. It says that something about the tunnel's
    // own BFD came, not that parameters did: for a tunnel that only subscribes it is set while
    // TnlBfdPara is left untouched.
    image.presentFlags |= TNQ_TNNL_FLAG_TUNNEL_BFD_INFO;
}

void TNQ_SlaveDecTlvTunnelBfdState(const Tlv& tlv, Image& image) {
    image.Bfd4TunnelState = FaultState{ByteOf(tlv)};
    image.presentFlags |= TNQ_TNNL_FLAG_TUNNEL_BFD_INFO;
}

void TNQ_SlaveDecTlvBfdForTnlReqInfo(const Tlv& tlv, Image& image) {
    image.Bfd4TunnelReqMode = ByteOf(tlv);
    image.presentFlags |= TNQ_TNNL_FLAG_TUNNEL_BFD_INFO;
}

void TNQ_SlaveDecSubTlvTunnelCrcInfo(const Tlv& tlv, Image& image) {
    const auto value = tlv.As<tnqhai::TunnelCrc>();
    image.TunnelCrcState = value.TunnelCrcState;
    image.CrcEnableFlag = value.CrcEnableFlag;
}

void TNQ_SlaveDecSubTlvIngressLspCrcInfo(const Tlv& tlv, Image& image) {
    const auto value = tlv.As<tnqhai::IngressLspCrc>();
    // Picks the array position by the same rule as the encoder: the primary goes to its own place
    // and any other slot to the secondary's. A second TLV for the same slot replaces the first, so
    // the order in which the two slots arrive does not matter.
    image.lspCrcInfo[value.slot == IF_TNQI_LSP_ROLE_PRIMARY ? TNQ_SLOT_PRIMARY : TNQ_SLOT_SECONDARY] = {
        SlotRole{value.slot}, value.state, value.reverseCoefficient, value.reversePower};
}

void TNQ_SlaveDecTlvGmplsTunnelBindInfo(const Tlv& tlv, Image& image) {
    const auto value = tlv.As<tnqhai::GmplsBind>();
    image.GmplsBindIfIndex = value.ifIndex;
    image.GmplsBindIfPhyType = value.phyType.value;
}

void TNQ_SlaveDecTlvLabelDownInfo(const Tlv& tlv, Image& image, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::LabelDown>();
    // The reference is bound to the result of the assignment, which is the image's own member. The
    // log below thus shows what was stored, not a copy of the TLV.
    const TunnelLabelDownInfo& info = image.LabelDownInfo = {value.PriLspXcIndex,
                                                             value.SecLspXcIndex,
                                                             value.WorkingLspXcIndex,
                                                             value.PriLspFlag,
                                                             TunnelState{value.TunnelStatus},
                                                             value.IsLabelDown};
    TNQ_INFO(ctx,
             "Slave dec tlv label down info.(IsLabelDown=%u, PriLspFlag=%u, TunnelStatus=%u, PriLspXcIndex=%u, "
             "SecLspXcIndex=%u, WorkingLspXcIndex=%u)",
             info.IsLabelDown, info.PriLspFlag, Raw(info.TunnelStatus), info.PriLspXcIndex, info.SecLspXcIndex,
             info.WorkingLspXcIndex);
}

void TNQ_SlaveDecTlvTnlBindingSidInfo(const Tlv& tlv, Image& image, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::BindingSids>();
    image.BindingSid = value.BindingSid;
    image.ReverseBindingSid = value.ReverseBindingSid;
    TNQ_INFO(ctx, "Slave dec tlv binding-sid info.(BindingSid=%u, ReverseBindingSid=%u).", image.BindingSid,
             image.ReverseBindingSid);
}

void TNQ_SlaveDecTlvTnlColorInfo(const Tlv& tlv, Image& image) {
    const auto value = tlv.As<tnqhai::Color>();
    image.ColorEnable = value.enable.value;
    image.Color = value.color;
}

void TNQ_SlaveDecTlvTnlIfIndexInfo(const Tlv& tlv, Image& image) { image.TnlIfIndex = tlv.As<be32>(); }

void TNQ_SlaveDecTlvTnlReverseLabel(const Tlv& tlv, Image& image) { image.ReverseLabel = tlv.As<be32>(); }

void TNQ_SlaveDecTlvTnlIfit(const Tlv& tlv, Image& image) { image.IfitFlag = ByteOf(tlv); }

// The session TLV gives the addresses of an IPv6 key, and the tunnel's type decides which kind of
// IPv6 key it is. This holds only once the head has been read into the image. A deletion has no
// head, and so carries the key type in a TLV of its own.
void TNQ_SetTnlKeyTypeUseBackupTnlType(Image& image) { image.TunnelKey.type = Ipv6KeyTypeOf(image.TnnlType); }

// The sub-TLVs from the FRR in use on, and those that are not known.
Result TNQ_SlaveDecSubTlvBackupUpdTnnlExt(const Tlv& tlv, Image& image, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_FRR_IN_USE: TNQ_SlaveDecTlvTnlFrrInUseInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_REVERSE_LABEL: TNQ_SlaveDecTlvTnlReverseLabel(tlv, image); break;
        case TLV_TNQHAI_TNL_COLOR_INFO: TNQ_SlaveDecTlvTnlColorInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_IFIT: TNQ_SlaveDecTlvTnlIfit(tlv, image); break;
        // Unlike its neighbours, the self-ping decoder can fail, so its result is handed on
        // instead of the TNQ_OK at the end.
        case TLV_TNQHAI_TNL_SELFPING_INFO: return TNQ_SlaveDecTlvTnlSelfPingInfo(tlv, image, ctx);
        // An unknown type is logged, but the result is still TNQ_OK: it does not by itself make
        // the update of the tunnel fail.
        default: TNQ_HAI_ERROR(ctx, ErrorType::Decode, "TNQ receive unknown [usSubTlvType = 0x%x]", tlv.type);
    }
    return TNQ_OK;
}

Result TNQ_SlaveDecSubTlvBackupUpdTnnl(const Tlv& tlv, Image& image, TNQ_LOCAL_S& ctx) {
    // The session is tried before the switch because several TLV types can carry it; a true result
    // means that this TLV was one and that the key has been filled. Anything else falls through to
    // the types below.
    if (TNQ_SlaveDecTlvSession(tlv, image.TunnelKey, ctx)) {
        if (image.TunnelKey.IsIpv6()) TNQ_SetTnlKeyTypeUseBackupTnlType(image);
        return TNQ_OK;
    }
    switch (tlv.type) {
        case TLV_TNQHAI_TNL_EXT_INFO: TNQ_SlaveDecTlvTnlExtendInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_IFINDEX: TNQ_SlaveDecTlvTnlIfIndexInfo(tlv, image); break;
        case TLV_TNQHAI_BFD_INFO: TNQ_SlaveDecTlvBfdInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_BFD_INFO: TNQ_SlaveDecTlvTunnelBfdInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_BFD_STATE: TNQ_SlaveDecTlvTunnelBfdState(tlv, image); break;
        case TLV_TNQHAI_BFD_FOR_TNL_REQ: TNQ_SlaveDecTlvBfdForTnlReqInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_CRC_INFO: TNQ_SlaveDecSubTlvTunnelCrcInfo(tlv, image); break;
        case TLV_TNQHAI_INGRESS_LSP_CRC_INFO: TNQ_SlaveDecSubTlvIngressLspCrcInfo(tlv, image); break;
        case TLV_TNQHAI_GMPLS_TNL_BIND_INFO: TNQ_SlaveDecTlvGmplsTunnelBindInfo(tlv, image); break;
        case TLV_TNQHAI_TNL_LABEL_DOWN_INFO: TNQ_SlaveDecTlvLabelDownInfo(tlv, image, ctx); break;
        case TLV_TNQHAI_TNL_BINDINGSID_INFO: TNQ_SlaveDecTlvTnlBindingSidInfo(tlv, image, ctx); break;

        // From here on the decoders report a result of their own, which goes back to the walk. The
        // cases above only copy fields and end in the common TNQ_OK.
        case TLV_TNQHAI_REVERSE_LSP_INFO: return TNQ_SlaveDecSubTlvReverseLspInfo(tlv, image, ctx);
        case TLV_TNQHAI_REVERSE_LSP6_INFO: return TNQ_SlaveDecReverseLsp6InfoTlv(tlv, image, ctx);
        case TLV_TNQHAI_REVERSE_SLSP_INFO: return TNQ_SlaveDecSubTlvReverseSlspInfo(tlv, image, ctx);
        case TLV_TNQHAI_OAM_INFO: return TNQ_SlaveDecTlvOamInfo(tlv, image, ctx);
        case TLV_TNQHAI_P2MP_BFD_INFO: return TNQ_SlaveDecTlvP2mpBfdInfo(tlv, image, ctx);
        case TLV_TNQHAI_BDI_MISMATCH:
        case TLV_TNQHAI_FDI_MISMATCH:
        // The three types share a decoder, which is given the whole TLV and so can still see which
        // of them it has. The 1731 mismatch below goes into the same member of the image.
        case TLV_TNQHAI_1711CV_MISMATCH: return TNQ_SlaveDec1711MismatchInfo(tlv, image.AlarmMismatch, ctx);
        case TLV_TNQHAI_1731CC_MISMATCH: return TNQ_SlaveDec1731MismatchInfo(tlv, image.AlarmMismatch, ctx);

        default: return TNQ_SlaveDecSubTlvBackupUpdTnnlExt(tlv, image, ctx);
    }
    return TNQ_OK;
}

}  // namespace

// Writes the whole TLV of one tunnel. Only the head has a fixed place, at the front; the sub-TLVs
// behind it are found by type. A new one needs a case in TNQ_SlaveDecSubTlvBackupUpdTnnl or its
// Ext part, or the standby logs it as unknown.
void TNQ_EncodeHaiUpdTnnlInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The handle is named although nothing below uses it: it lives until the function returns, so
    // the TLV stays open around what is written here. An unnamed one would be gone at the end of
    // this line.
    const auto tlv = out.Open(TLV_TNQ_HAI_TNL_INFO);
    TNQ_EncHaiUpdL1TnnlInfo(tunnel, out);
    TNQ_EncodeTnlExtendInfoTlv(tunnel, out);
    TNQ_EncodeTnlIfindexInfoTlv(tunnel, out);
    TNQ_EncodeSessionTlv(tunnel.TnnlType, tunnel.TunnelKey, out, ctx);
    TNQ_EncodeFrrInUseTlv(tunnel, out);
    TNQ_EncodeHaiBfdInfo(tunnel, out);
    if (tunnel.OamInfo.OamReqMode & TNQ_OAM_REQ_SESSION) TNQ_EncodeOamTlv(tunnel, out, ctx);
    TNQ_EncodeTunnelCrcInfo(tunnel, out);
    if (tunnel.P2mpBfdInfo.flags & TNQ_P2MP_BFD_ENABLED) TNQ_EncodeP2mpBfdTlv(tunnel, out, ctx);
    TNQ_EncodeTlvReverseLspInfo(tunnel, out);
    if (tunnel.ReverseSlspNameId != 0) TNQ_EncodeTlvReverseSlspLspInfo(tunnel, out, ctx);
    // The type is tested here because the encoder looks only at the binding.
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) TNQ_EncodeTlvGmplsTunnelBindInfo(tunnel, out, ctx);
    TNQ_EncodeHaiUpdTnnlTlv(tunnel, out, ctx);
}

// Finds the size by running the real encoder on a writer that has no buffer and only counts, so
// the size follows each condition in the encoder without a second list to maintain. The encoder's
// debug lines are therefore also written for the count. The tunnel must not change between this
// call and the encoding that relies on the size.
size_t TNQ_CalcHaiTnnlInfoTlvSize(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TlvWriter counter({});
    TNQ_EncodeHaiUpdTnnlInfo(tunnel, counter, ctx);
    return counter.Length();
}

// Fills the image from one tunnel's TLV: first the head, then each sub-TLV by its type. If it
// fails, the image may already hold the head and some of the sub-TLVs, so the caller must not take
// it for a whole tunnel.
Result TNQ_SlaveDecTlvBackupUpdTnnl(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    TNQ_SlaveTlvDecodeBackupTnnlInfo(tlv.As<TLV_TNQHAI_TNL_INFO_S>(), image);
    // The walk starts behind the head; started at zero, it would take the head's first bytes for a
    // type and a length.
    const SubTlvWalk walk = TNQ_WalkHaiSubTlvs(tlv, sizeof(TLV_TNQHAI_TNL_INFO_S), [&](const Tlv& sub) {
        return TNQ_SlaveDecSubTlvBackupUpdTnnl(sub, image, ctx);
    });
    if (walk.fault == SubTlvWalk::ZeroTypeOrLength) {
        return TNQ_HAI_MALFORMED(ctx, TNQ_NO_MSG_TYPE, "get wrong TLV type or length when decode TLV_TNQ_HAI_TNL_INFO");
    }
    if (walk.fault == SubTlvWalk::Overrun) {
        return TNQ_HAI_MALFORMED(
            ctx, TNQ_NO_MSG_TYPE,
            "check tlv length TLV_TNQHAI_TNL_INFO_S failed [usDecodedTlvLen = 0x%zx], [usTotalTlvLen = 0x%zx]",
            walk.reached, tlv.value.size());
    }
    // The structure of the TLV was sound, so what remains is the result that the sub-TLV decoders
    // gave.
    return walk.result;
}

// ---- Deletion ----

void TNQ_EncodeHaiDelTnnlInfo(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_DEL_TNL_INFO);
    // No control block is needed for a deletion, so the key's own type stands in for the tunnel
    // type that an update passes here. The session must be written first and the key type second,
    // because the reader takes the two by position.
    TNQ_EncodeSessionTlv(Raw(key.type), key, out, ctx);
    if (key.IsIpv6()) TNQ_EncodeTunnelKeyTypeTlv(key.type, out);
}

Result TNQ_SlaveDecSubTlvBackupDelTnnl(const Tlv& tlv, TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TlvReader subTlvs = tlv.SubTlvs();
    // Unlike an update, a deletion is not walked: the first sub-TLV is taken as the session and
    // the second, if there is one, as the key type.
    const auto session = subTlvs.Next();
    const auto keyType = subTlvs.Next();
    // The second sub-TLV is required for an IPv6 session only. A deletion with a single sub-TLV is
    // complete for IPv4 and malformed for IPv6, where the kind of key would remain open.
    if (!session || (session->type == TLV_TNQHAI_IPV6_SESSION && !keyType)) {
        return TNQ_HAI_MALFORMED(ctx, MSG_TNQHAI_REAL_UPDATE,
                                 "check tlv length TLV_TNQHAI_DEL_TNL_INFO failed [usTotalTlvLen = 0x%zx]",
                                 tlv.value.size());
    }
    if (!TNQ_SlaveDecTlvSession(*session, request.stTunnelKey, ctx)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE, "Unknown [usTLVType = 0x%x]",
                       session->type);
    } else if (request.stTunnelKey.IsIpv6()) {
        // Dereferencing keyType relies on the check above, which has turned away an IPv6 session
        // without it. If another session type ever gave an IPv6 key, that check would have to name
        // it too.
        TNQ_SlaveDecTlvTunnelType(*keyType, request.stTunnelKey);
    }
    return TNQ_OK;
}

// ---- Interfaces ----

void TNQ_EncodeHaiIfCbInfoTlvForRB(uint32_t ifIndex, const TNQ_IF_CB_S* ifCb, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Without a control block the TLV still goes, with the index alone: for interface 7 it carries
    // IfIndex 7 and leaves the other fields at their defaults.
    tnqhai::IfCb value{.IfIndex = ifIndex};
    if (ifCb) {
        // Replaces the whole value, including the index passed in, by position. Mtu comes before
        // MplsMtu, and a swap of two neighbours of the same type would compile.
        value = {ifCb->IfIndex, ifCb->MainIfIndex, ifCb->CrcErrFlag, ifCb->Coefficient, ifCb->Power,
                 ifCb->IfState, ifCb->Mtu,         ifCb->MplsMtu,    ifCb->IP4Addr,     ifCb->IfGroupId};
    }
    out.AddTlv(TLV_TNQHAI_IFCB_INFO, value);
    TNQ_INFO(ctx,
             "Encode TNQI Real Backup ifcb info: IfIndex=%u,MainIfIndex=%u,CrcErrFlag=%u,Coefficient=%u,Power=%u,"
             "MplsMtu=%u,Mtu=%u,IfState=%u,IP4Addr=%u,IfGroupId=%u",
             Raw(value.IfIndex), Raw(value.MainIfIndex), value.CrcErrFlag, value.Coefficient, value.Power,
             Raw(value.MplsMtu), Raw(value.Mtu), value.IfState, Raw(value.IP4Addr), Raw(value.IfGroupId));
}

// Overwrites the ten fields that the encoder sends and leaves the rest of the image as the caller
// set it up. The values are taken as they come, zeros included, and the result is TNQ_OK in each
// case.
Result TNQ_SlaveDecTlvBackupUpdIfCb(const Tlv& tlv, TNQ_IF_CB_S& image, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::IfCb>();
    image.IfIndex = value.IfIndex;
    image.MainIfIndex = value.MainIfIndex;
    image.CrcErrFlag = value.CrcErrFlag;
    image.Coefficient = value.Coefficient;
    image.Power = value.Power;
    image.IfState = value.IfState;
    image.Mtu = value.Mtu;
    image.MplsMtu = value.MplsMtu;
    image.IP4Addr = value.IP4Addr;
    image.IfGroupId = value.IfGroupId;
    TNQ_INFO(ctx,
             "Slave decode TNQI Real Backup ifcb info: IfIndex=%u,MainIfIndex=%u,IfState=%u,IP4Addr=%u, linkMtu=%u, "
             "mplsMtu=%u, IfGroupId=%u",
             image.IfIndex, image.MainIfIndex, image.IfState, image.IP4Addr, image.Mtu, image.MplsMtu, image.IfGroupId);
    return TNQ_OK;
}
