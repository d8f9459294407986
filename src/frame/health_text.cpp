// The texts of health exceptions and of failed label allocations. The health diagnosis has its own
// way of writing a key, which is not that of the logs.
#include "frame/health.h"
#include "frame/key_text.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "zok/dru.h"

namespace {

// A failure with any other tlvType is described by DynamicLabelFailureText.
constexpr uint16_t kStaticLabelTlv = 12;
enum StaticLabelType : uint32_t { kOrdinaryLabel = 0, kRingLabel = 1 };

// Appends the key to whatever the text already holds and returns the same object, so calls can be
// chained. Each key type has its own layout, and the fields read must be those which the type
// fills.
HealthText& TNQ_FormTavuExceptionInfoFromExceptionLspKey(HealthText& text, const TNQ_LSP_KEY_S& key,
                                                         const TNQ_P2MP_SUB_LSP_KEY_S* subLsp, KeyForm form) {
    switch (key.type) {
        case LspKeyType::Ring:
            return text.Append("(RingLSPKey:RindID(%u):SinkNodeID(%u):RingLspType(%u)", key.ring.RingId,
                               key.ring.SinkNodeId, Raw(key.ring.lspType));
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe:
            return text.Append("(LSPKey:IngressLsrID(%s):TunnelID(%u):EgressLsrID(%s):LSPID(%u):RSVPXCIndex(%u)",
                               Ipv4Text(key.ipv4.extTunnelId).c_str(), key.tunnelId, Ipv4Text(key.ipv4.egress).c_str(),
                               key.lspId, key.ipv4.rsvpXcIndex);
        case LspKeyType::Srh:
        case LspKeyType::Ipv6: {
            // For the Single form a blank key takes the place of the real one. A key with tunnel 7
            // and LSP 3 reads "(IPV6LSPKey:TunnelID(7):LSPID(3)" when Combined, and shows 0 in
            // both places when Single.
            const TNQ_LSP_KEY_S shown = form == KeyForm::Single ? TNQ_LSP_KEY_S{} : key;
            return text.Append("(IPV6LSPKey:TunnelID(%u):LSPID(%u)", shown.tunnelId, shown.lspId);
        }
        case LspKeyType::BiStatic:
            // The direction is part of the text because the name's id alone would not tell the two
            // directions of a bidirectional LSP apart.
            return text.Append("(BISLSPKey:LspNameID(%u):DirectType(%u)", key.slsp.LspNameId, Raw(key.slsp.direction));
        case LspKeyType::StaticCr: return text.Append("(SLSPKey:LspNameID(%u)", key.slsp.LspNameId);
        case LspKeyType::P2mp: {
            // Callers may have no sub-LSP to give. The leaf is then a blank one, and the last
            // three fields are still written, with empty values, so that the layout stays the
            // same.
            const TNQ_P2MP_SUB_LSP_KEY_S leaf = subLsp ? *subLsp : TNQ_P2MP_SUB_LSP_KEY_S{};
            text.Append("(P2MPLSPKey:IngressLsrID(%s):TunnelID(%u):EgressLsrID(%s):LSPID(%u):SubGroupID(%u):",
                        Ipv4Text(key.ipv4.extTunnelId).c_str(), key.tunnelId, Ipv4Text(key.ipv4.egress).c_str(),
                        key.lspId, leaf.subGroupId);
            return text.Append("SubGroupOrignatorID(%u):S2LDestIPAddress(%s)", leaf.subGroupOriginator,
                               Ipv4Text(leaf.s2lDestination).c_str());
        }
        default:
            // An unknown type is written as a P2P key with ids of zero. The call goes one level
            // deep, since the new key's type has a case above. The unknown type itself does not
            // appear in the text.
            return TNQ_FormTavuExceptionInfoFromExceptionLspKey(text, MakeLspKey(LspKeyType::P2p, 0, 0, {}), nullptr,
                                                                form);
    }
}

// The counterpart for tunnels, with the same rules: it appends, returns the same text and leaves
// the parenthesis open. It has no LSP id to show, as a tunnel may have several LSPs.
HealthText& TNQ_FormTavuExceptionInfoFromExceptionTnlKey(HealthText& text, const TNQ_TUNNEL_KEY_S& key, KeyForm form) {
    switch (key.type) {
        case TunnelKeyType::P2p:
        case TunnelKeyType::Gmpls:
            return text.Append("(TnlKey:IngressLsrID(%s):TunnelID(%u):EgressLsrID(%s)",
                               Ipv4Text(key.ipv4.extTunnelId).c_str(), key.tunnelId, Ipv4Text(key.ipv4.egress).c_str());
        case TunnelKeyType::P2mp:
            return text.Append("(P2MPTnlKey:IngressLsrID(%s):TunnelID(%u):EgressLsrID(%s)",
                               Ipv4Text(key.ipv4.extTunnelId).c_str(), key.tunnelId, Ipv4Text(key.ipv4.egress).c_str());
        case TunnelKeyType::Ipv6:
        case TunnelKeyType::Srh:
            // As with LSP keys, the Single form hides the IPv6 tunnel's id: tunnel 7 is shown as
            // 0.
            return text.Append("(IPV6TnlKey:TunnelID(%u)", form == KeyForm::Single ? 0U : key.tunnelId);
        default:
            // Ends after one further call, because the substitute key is of type P2P.
            return TNQ_FormTavuExceptionInfoFromExceptionTnlKey(text, MakeTunnelKey(TunnelKeyType::P2p, 0, 0, 0), form);
    }
}

// Puts the sentence first and the key behind it. The formatter returns a reference to the local
// text, and the return by value copies it before the local one goes out of scope.
HealthText About(const char* what, const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLsp, KeyForm form) {
    HealthText text;
    return TNQ_FormTavuExceptionInfoFromExceptionLspKey(text.Append("%s", what), key, subLsp, form);
}

HealthText About(const char* what, const TNQ_TUNNEL_KEY_S& key, KeyForm form) {
    HealthText text;
    // The sentence is passed as an argument to "%s", so a percent sign in it would not be read as
    // a format.
    return TNQ_FormTavuExceptionInfoFromExceptionTnlKey(text.Append("%s", what), key, form);
}

// These two give an empty text where there is nothing to say.

HealthText StaticLabelFailureText(const LabelFailure& failure, const TNQ_LSP_CB_S& lsp) {
    HealthText text;
    const TNQ_LSP_KEY_S& key = lsp.key;
    // The caller has already dealt with binding SIDs, so the type is ordinary or ring here.
    if (failure.staticLabelType == kRingLabel) {
        const TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo;
        // Without ring details the text stays empty, and the caller then logs nothing.
        if (!ring) return text;
        // The label shown is the ring's BackupLabel, not the one in the response. Both the ring
        // that is entered and the ring that is left are named.
        return text.Append(
            "TNQ alloc label unsuccessful,TlvType=%u,StaticLabelType=%u,Lsp_Type=%u,EnterRingId=%u,EnterSinkNodeId=%u,"
            "QuitRingId=%u,QuitSrcNodeId=%u,Label=%u,ReturnCode=%u",
            failure.tlvType, failure.staticLabelType, Raw(key.type), ring->EnterRingId, ring->EnterSinkNodeId,
            ring->QuitRingId, ring->QuitSrcNodeId, ring->BackupLabel, failure.returnCode);
    }
    // An ordinary label that belongs to a ring LSP: the ids come from the LSP's key, and the label
    // from the response.
    if (key.type == LspKeyType::Ring) {
        return text.Append(
            "TNQ alloc label unsuccessful, TlvType=%u,StaticLabelType=%u,Lsp_Type=%u,RingId=%u,SinkNodeId=%u,"
            "Label=%u,ReturnCode=%u",
            failure.tlvType, failure.staticLabelType, Raw(key.type), key.ring.RingId, key.ring.SinkNodeId,
            failure.label, failure.returnCode);
    }
    return text.Append("TNQ alloc label unsuccessful, TlvType=%u,StaticLabelType=%u,Lsp_Type=%u,Label=%u,ReturnCode=%u",
                       failure.tlvType, failure.staticLabelType, Raw(key.type), failure.label, failure.returnCode);
}

// Knows P2P and P2MP keys. Any other type leaves the text empty, which keeps the failure out of
// the log. Neither text shows a label, and the addresses are in hex, while the health texts above
// pass theirs through Ipv4Text.
HealthText DynamicLabelFailureText(const LabelFailure& failure, const TNQ_LSP_KEY_S& key) {
    HealthText text;
    if (key.type == LspKeyType::P2p) {
        text.Append(
            "TNQ alloc label unsuccessful, TlvType=%u,Lsp_Type=%u,LspId=%u,TunnelID=%u,TunnelExtId=0x%x,"
            "EgressAddr=0x%x,SenderAddr=0x%x,ReturnCode=%u",
            failure.tlvType, Raw(key.type), key.lspId, key.tunnelId, key.ipv4.extTunnelId, key.ipv4.egress,
            key.ipv4.sender, failure.returnCode);
    } else if (key.type == LspKeyType::P2mp) {
        // The field that holds the egress of a P2P key is shown as P2mpId here. The health text
        // for the same key shows it as EgressLsrID.
        text.Append(
            "TNQ alloc label unsuccessful, TlvType=%u,Lsp_Type=%u,P2mpId=%u,LspId=%u,TunnelID=%u,TunnelExtId=0x%x,"
            "SenderAddr=0x%x,ReturnCode=%u",
            failure.tlvType, Raw(key.type), key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.extTunnelId,
            key.ipv4.sender, failure.returnCode);
    }
    return text;
}

}  // namespace

HealthText TNQ_FormTavuHealthErrorInfoForTokenExd(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    // The empty text is dropped by TNQ_StoreTavuHealthErrorInfo, so a caller can pass it on
    // without a check.
    if (!lsp) return {};
    // With the Single form an IPv6 LSP shows zeros for its tunnel and LSP ids. The missing sub-LSP
    // leaves the leaf fields of a P2MP key blank.
    return About("The number of used token resources reached a specified upper limit. ", lsp->key, nullptr,
                 KeyForm::Single);
}

HealthText TNQ_FormTavuHealthErrorInfoForTunnelError(const TNQ_TUNNEL_KEY_S& key, KeyForm form) {
    return About("TNQ detected an invalid tunnel. ", key, form);
}

HealthText TNQ_FormTavuHealthErrorInfoForLspErr(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLsp,
                                                KeyForm form) {
    return About("TNQ detected an LSP exception. ", key, subLsp, form);
}

// Takes no sub-LSP, so for a P2MP key the text names the LSP but shows blank leaf fields. The same
// holds for the insegment index below.
HealthText TNQ_FormTavuHealthErrorInfoForAllocLabelFail(const TNQ_LSP_KEY_S& key, KeyForm form) {
    return About("Failed to allocate the label. ", key, nullptr, form);
}

// Passes the caller's sub-LSP on, so for a P2MP key the failing leaf can be named. With a null
// pointer its fields are blank.
HealthText TNQ_FormTavuHealthErrorInfoForAllocXcindexFail(const TNQ_LSP_KEY_S& key,
                                                          const TNQ_P2MP_SUB_LSP_KEY_S* subLsp, KeyForm form) {
    return About("Failed to allocate the LSP index. ", key, subLsp, form);
}

HealthText TNQ_FormTavuHealthErrorInfoForAllocInsegIndexFail(const TNQ_LSP_KEY_S& key, KeyForm form) {
    return About("Failed to allocate the insegment index. ", key, nullptr, form);
}

HealthText TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(const TNQ_LSP_KEY_S& key,
                                                              const TNQ_P2MP_SUB_LSP_KEY_S* subLsp, KeyForm form) {
    return About("Failed to allocate the outsegment index. ", key, subLsp, form);
}

HealthText TNQ_FormTavuHealthErrorInfoForAllocFtIDFail(const TNQ_TUNNEL_KEY_S& key, KeyForm form) {
    return About("Failed to allocate the FTID index. ", key, form);
}

// There is no key here, just the LSP's id, so this text closes its own parenthesis.
HealthText TNQ_FormTavuHealthErrorInfoForAllocBindingLabeFail(uint32_t lspId) {
    return HealthText().Append("Failed to allocate the Binding label.(Lspid =[%u].) ", lspId);
}

// A part whose pointer is null is left out with its label. Kind 4 with neither key nor reason and
// two discarded logs ends in "(AgeObject=[4], DiscardLogNum=[2]).". The text is closed here, which
// fits ComponentAge, whose records get no count behind them.
HealthText TNQ_FormTavuHealthErrorInfoForComponentAge(uint32_t objectKind, const char* keyText, const char* reason,
                                                      uint32_t discardedLogs) {
    HealthText text;
    text.Append("An Object aged on Component [Component].(AgeObject=[%u],", objectKind);
    if (keyText) text.Append(" AgeDataKey=[%s],", keyText);
    if (reason) text.Append(" pcAgeReason=[%s],", reason);
    return text.Append(" DiscardLogNum=[%u]).", discardedLogs);
}

// The hour is not measured here. The caller decides that the backup has taken too long, and this
// adds the state and stage it is in.
HealthText TNQ_FormTavuHealthErrorBatchBackupFail(const TNQ_LOCAL_S& ctx) {
    return HealthText().Append("TNQ process batch backup over one hour(state=%u, stage=%u).", Raw(ctx.ha.HaState),
                               ctx.ha.batchStage);
}

// Picks one of three descriptions and writes it to the diagnostic log and the ordinary one. For
// example, tlvType 12 with static type 2 is a binding SID, with type 1 a ring label, and tlvType
// 11 is taken as a dynamic label.
void TNQ_DiagLog_Label_Alloc_Fail(const LabelFailure& failure, const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    const bool isStatic = failure.tlvType == kStaticLabelTlv;
    HealthText text;
    // Tested before the LSP, because a binding SID is logged from the response alone and `lsp` may
    // be null for it.
    if (isStatic && failure.staticLabelType > kRingLabel) {
        text.Append("TNQ alloc binding-sid label unsuccessful, TlvType=%u,StaticLabelType=%u,Label=%u,ReturnCode=%u",
                    failure.tlvType, failure.staticLabelType, failure.label, failure.returnCode);
    } else if (lsp) {  // a stick label has none, and nothing to name it by
        text = isStatic ? StaticLabelFailureText(failure, *lsp) : DynamicLabelFailureText(failure, lsp->key);
    }
    // The one exit for everything that can't be described: no LSP, a ring label without ring
    // details, or a dynamic label whose key is neither P2P nor P2MP.
    if (text.Length() == 0) return;
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_LABEL_ALLOC_FAIL, "%s", text.c_str());
    TNQ_INFO(ctx, "%s", text.c_str());
}
