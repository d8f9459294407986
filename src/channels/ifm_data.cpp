// What the interface manager's data does to an interface: each information TLV updates the interface's
// block, is backed up, tells the interested parts through the interface-event callbacks and steps the
// slot of its subscription. Records keyed by physical type carry the GMPLS TE links and their data links.
//
// A value shorter than its field is taken as absent, like one of length 0; the slot still steps, since
// the manager did answer. The callbacks may free the interface, so the step looks it up again.
#include "channels/ifm_codec.h"
#include "frame/jobs.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "store/gmpls.h"
#include "store/interface.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

// Applies the interface manager's answers to interfaces, GMPLS TE links and data links. For an
// interface, TNQ_DecIfmSubMsgUpdateIfCb picks an Apply function by TLV type; that one stores the
// value and normally passes an Ending to Finish, where Published backs up and runs the callbacks,
// Stored only backs up and Unchanged does neither. TE links take another path: a 12-byte value
// creates or refreshes one with its data link, an empty one withdraws it. Around a batch,
// TNQ_IfmMarkTeLinksUnnamed has to run before the records and TNQ_ProcIfmBatchUpdateAge after
// them, since namedInBatch carries the outcome from one to the other.
enum class Ending { Published, Stored, Unchanged };

// Either bit is enough: flags of 0x4 or 0x5 mark the main address, flags of 0x2 do not.
constexpr uint8_t kMainAddressFlags = 0x1 | 0x4;

struct Ipv4Entry {
    be32 address;
    uint8_t reserved[2];
    be16 flags;
    uint8_t rest[4];
};
// The address list is walked in steps of this size, so padding or an extra field would shift the
// entries after the first.
static_assert(sizeof(Ipv4Entry) == 12);

// Three single bytes leave no padding, so a value of 3 bytes is long enough and later bytes are
// not read.
struct CrcValue {
    uint8_t errFlag;
    uint8_t coefficient;
    uint8_t power;
};

struct TeLinkValue {
    be32 dataLinkIfIndex;
    be32 localId;
    be32 remoteId;
};
// The size doubles as the length check: a TE link value that is not empty must have exactly these
// 12 bytes.
static_assert(sizeof(TeLinkValue) == 12);

// The order is backup, callbacks, slot. The block is saved before the callbacks can free it, and
// the slot step takes the index, so it needs no reference that may dangle by then. The notice
// matters only for Published; the other endings pass one that nobody receives.
Result Finish(Ending ending, uint32_t ifIndex, const IfmInfo& tlv, IfmNotice notice, TNQ_LOCAL_S& ctx) {
    if (ending != Ending::Unchanged) {
        if (TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx)) {
            // The HA copy depends on BacksUpChanges; the KOT copy is made either way.
            if (ctx.ha.BacksUpChanges()) TNQ_SendRBIfCb(*ifCb, TNQ_RB_UPDATE_IFCB, ctx);
            TNQ_COR_KOT_BackupIfcb(*ifCb, 0, ctx);
        }
    }
    if (ending == Ending::Published) TNQ_IfmRunCallBackFun(ifIndex, notice, ctx);
    TNQ_IfmRecvMsgUpdateFsmState(ifIndex, tlv.type, TNQ_IFM_INPUT_DATA, ctx);
    TNQ_INFO(ctx, "Proc ifm subscribe msg success: IfIndex = 0x%x, KeyType = 0x%x, len = 0x%x", ifIndex, tlv.type,
             static_cast<uint32_t>(tlv.value.size()));
    return TNQ_OK;
}

// Whether the value holds the field. One that does not is logged as the manager's zero length is.
template <WireLayout T>
bool Takes(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    if (Holds<T>(tlv.value)) return true;
    TNQ_INFO(ctx, "[IfIndex = 0x%x, tlv = 0x%x, len = 0x%x ]The ifm msg tlv len is zero.\r\n", ifIndex, tlv.type,
             static_cast<uint32_t>(tlv.value.size()));
    return false;
}

Result ApplyMtu(TNQ_IF_CB_S& ifCb, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    if (!Takes<be32>(ifIndex, tlv, ctx)) return Finish(Ending::Stored, ifIndex, tlv, IfmNotice::Mtu, ctx);
    const uint32_t mtu = Load<be32>(tlv.value);
    // A repeated value steps the slot but is neither backed up nor published, so data that the
    // manager sends again costs the listeners nothing.
    if (mtu == ifCb.Mtu) {
        TNQ_INFO(ctx, "If[IfIndex: %u] MTU no change .\r\n", ifIndex);
        return Finish(Ending::Unchanged, ifIndex, tlv, IfmNotice::Mtu, ctx);
    }
    TNQ_INFO(ctx, "If [IfIndex: %u] MTU from %d change to %d.\r\n", ifIndex, ifCb.Mtu, mtu);
    ifCb.Mtu = mtu;
    TNQ_INFO(ctx, "Recv IFM mtu msg(IfIndex:0x%x).", ifIndex);
    return Finish(Ending::Published, ifIndex, tlv, IfmNotice::Mtu, ctx);
}

Result ApplyState(TNQ_IF_CB_S& ifCb, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    if (!Takes<be32>(ifIndex, tlv, ctx)) return Finish(Ending::Stored, ifIndex, tlv, IfmNotice::State, ctx);
    // Only the low byte of the 32-bit field counts: 0x00000101 becomes 1.
    const auto state = static_cast<uint8_t>(Load<be32>(tlv.value) & 0xFF);
    // Keeps what the manager said even where IfState is left alone, as it is when OutLayerFlag is
    // set.
    ifCb.IfmIfState = state;
    // An outer-layer tunnel's interface has the tunnel's state, which the callbacks still hear of. The tunnel may be
    // without a name index for a while, as when TEM gives its name to another tunnel.
    if (ifCb.OutLayerFlag != 0) {
        TNQ_INFO(ctx, "Recv IFM v4_state msg(IfIndex:0x%x).", ifIndex);
        return Finish(Ending::Published, ifIndex, tlv, IfmNotice::State, ctx);
    }
    if (state == ifCb.IfState) {
        TNQ_INFO(ctx, "If[IfIndex: %u] state no change or If state is down.\r\n", ifIndex);
        return Finish(Ending::Unchanged, ifIndex, tlv, IfmNotice::State, ctx);
    }
    TNQ_INFO(ctx, "If [IfIndex: %u] state change to %d.\r\n", ifIndex, state);
    // Each value other than TNQ_IF_STATE_UP is logged as down, not one particular code.
    if (state != TNQ_IF_STATE_UP) TNQ_LAST_ERROR(ctx, ErrorType::Check, "Ifm notify intf down,index=%u.", ifIndex);
    ifCb.IfState = state;
    TNQ_INFO(ctx, "Recv IFM v4_state msg(IfIndex:0x%x).", ifIndex);
    return Finish(Ending::Published, ifIndex, tlv, IfmNotice::State, ctx);
}

Result ApplyAddress(TNQ_IF_CB_S& ifCb, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    // An empty value is logged but not turned away. The check below finds no entry in it and works
    // out a main address of 0, which is a change unless IP4Addr was 0 already.
    if (tlv.value.empty()) {
        TNQ_INFO(ctx, "[IfIndex = 0x%x, tlv = 0x%x, len = 0x%x ]The ifm msg tlv len is zero.\r\n", ifIndex, tlv.type,
                 0u);
    }
    if (TNQ_IfmCheckIPChange(ifIndex, tlv, ctx) != TNQ_OK) {
        return Finish(Ending::Unchanged, ifIndex, tlv, IfmNotice::Address, ctx);
    }
    // The check has updated the block by now. While the interface is not up, the address is saved
    // without running the callbacks.
    if (ifCb.IfState != TNQ_IF_STATE_UP) return Finish(Ending::Stored, ifIndex, tlv, IfmNotice::Address, ctx);
    TNQ_INFO(ctx, "Recv IFM v4_addr msg(IfIndex:0x%x).", ifIndex);
    return Finish(Ending::Published, ifIndex, tlv, IfmNotice::Address, ctx);
}

Result ApplyGroupId(TNQ_IF_CB_S& ifCb, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    if (!Takes<be32>(ifIndex, tlv, ctx)) return Finish(Ending::Stored, ifIndex, tlv, IfmNotice::GroupId, ctx);
    const uint32_t groupId = Load<be32>(tlv.value);
    if (groupId == ifCb.IfGroupId) return Finish(Ending::Unchanged, ifIndex, tlv, IfmNotice::GroupId, ctx);
    ifCb.IfGroupId = groupId;
    TNQ_INFO(ctx, "Recv IFM groupid msg(IfIndex:0x%x IfGroupId:%u).", ifIndex, groupId);
    // Needs the new group in the block and a reference that is still valid, so it comes after the
    // store and before Finish runs the callbacks.
    TNQ_CheckAndSendNhpToArp(ifCb, ctx);
    return Finish(Ending::Published, ifIndex, tlv, IfmNotice::GroupId, ctx);
}

Result ApplyCrc(TNQ_IF_CB_S& ifCb, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = ifCb.IfIndex;
    // Without CRC configuration the values are ignored and the slot is set to subscribed directly.
    // Finish is bypassed, so no callback runs.
    if (ifCb.CrcCfgFlag != 1) {
        ifCb.CrcFsm = TNQ_IFM_SUBS_STATUS_SUBSCRIBED;
        TNQ_INFO(ctx, "Recv IFM crc msg(IfIndex:0x%x), but no crc config.", ifIndex);
        return TNQ_OK;
    }
    // The length decides: 0 clears the fields and publishes that, 1 or 2 bytes leave them alone
    // and are only stored, 3 or more are loaded. Nothing compares the new values with the old, so
    // equal ones are published again.
    if (tlv.value.empty()) {
        ifCb.CrcErrFlag = ifCb.Coefficient = ifCb.Power = 0;
        TNQ_INFO(ctx,
                 "Recv IFM crc msg the CRC Tlv len is zero[IfIndex:0x%x, Flag:0x%x, Coefficient: 0x%x, Power:0x%x, "
                 "Reserve:0x%x].",
                 ifIndex, 0, 0, 0, 0);
    } else if (!Takes<CrcValue>(ifIndex, tlv, ctx)) {
        return Finish(Ending::Stored, ifIndex, tlv, IfmNotice::Crc, ctx);
    } else {
        const auto crc = Load<CrcValue>(tlv.value);
        ifCb.CrcErrFlag = crc.errFlag;
        ifCb.Coefficient = crc.coefficient;
        ifCb.Power = crc.power;
    }
    TNQ_INFO(ctx, "Recv IFM crc msg(IfIndex:0x%x, Flag:0x%x, Power:0x%x, Coefficient: 0x%x).", ifIndex, ifCb.CrcErrFlag,
             ifCb.Power, ifCb.Coefficient);
    return Finish(Ending::Published, ifIndex, tlv, IfmNotice::Crc, ctx);
}

// The message is built from the record, so a deletion has to be sent before the record is freed.
void BackUpDataLink(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBGmplsDataLinkRes(dataLink, oper, ctx);
}

// The job is given the index, not the record, and so holds no pointer to a data link that may be
// deleted before it runs.
void StartDataLinkJob(uint32_t dataLinkIfIndex, TNQ_LOCAL_S& ctx) {
    TNQ_StartJob({TNQ_JOB_TYPE_GMPLS_DEL_DATALINKRES, dataLinkIfIndex, ctx.self.TnqCid}, ctx);
}

}  // namespace

Result TNQ_DecIfmSubMsgUpdateIfCb(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx);
    // An index without a block has nothing to update; this counts as success and ends before any
    // slot step.
    if (!ifCb) return TNQ_OK;
    switch (tlv.type) {
        case TLV_IFM_MTU: return ApplyMtu(*ifCb, tlv, ctx);
        case TLV_IFM_STATE: return ApplyState(*ifCb, tlv, ctx);
        case TLV_IFM_IPV4_ADDR: return ApplyAddress(*ifCb, tlv, ctx);
        case TLV_IFM_GROUP_ID: return ApplyGroupId(*ifCb, tlv, ctx);
        case TLV_IFM_CRC: return ApplyCrc(*ifCb, tlv, ctx);
        default:
            TNQ_INFO(ctx, "Recv IFM unknow tlv(IfIndex:0x%x, tlv:0x%x, len:%u).", ifIndex, tlv.type,
                     static_cast<uint32_t>(tlv.value.size()));
            // The notice is a filler here, because Stored runs no callbacks.
            return Finish(Ending::Stored, ifIndex, tlv, IfmNotice::State, ctx);
    }
}

// TNQ_OK means that the address differs from IP4Addr; TNQ_ERR_FAILED means that it is equal or
// that there is no block. The block is updated in here, so the caller has nothing left to store.
Result TNQ_IfmCheckIPChange(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ-IF Start to check if IP is changed.\r\n");
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) return TNQ_ERR_FAILED;
    Ipv4Addr main = 0;
    // The first entry with a main-address flag wins: with flags 0x2, 0x4, 0x1 the second is taken
    // and the third is not looked at. A value of 30 bytes has full entries at 0 and 12, and its
    // last 6 bytes are ignored. If none matches, main stays 0.
    for (size_t at = 0; Holds<Ipv4Entry>(tlv.value, at); at += sizeof(Ipv4Entry)) {
        const auto entry = Load<Ipv4Entry>(tlv.value, at);
        if ((entry.flags & kMainAddressFlags) == 0) continue;
        main = entry.address;
        break;
    }
    Result result = TNQ_OK;
    // Has to come before the stores below, which may overwrite IP4Addr.
    if (main == ifCb->IP4Addr) {
        TNQ_INFO(ctx, "TNQ-IF Start to process, IF IP no change.\r\n");
        result = TNQ_ERR_FAILED;
    }
    ifCb->IfmIP4Addr = main;
    // With OutLayerFlag set, only IfmIP4Addr follows the manager and IP4Addr keeps its value.
    if (ifCb->OutLayerFlag == 0) ifCb->IP4Addr = main;
    TNQ_INFO(ctx, "MainIpAddr %u.\r\n", ifCb->IP4Addr);
    return result;
}

// Clears the CRC fields or the group of a subscription that has ended; MTU, state and address keep
// their last values.
Result TNQ_DecIfmUnSubMsgUpdateIfCb(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    if (TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx)) {
        switch (tlv.type) {
            case TLV_IFM_CRC:
                ifCb->CrcErrFlag = ifCb->Coefficient = ifCb->Power = 0;
                TNQ_INFO(ctx, "Recv IFM crc unsub ack msg(IfIndex:0x%x).", ifIndex);
                break;
            case TLV_IFM_MTU: TNQ_INFO(ctx, "Recv IFM mtu unsub ack msg(IfIndex:0x%x).", ifIndex); break;
            case TLV_IFM_STATE: TNQ_INFO(ctx, "Recv IFM v4_state unsub ack msg(IfIndex:0x%x).", ifIndex); break;
            case TLV_IFM_IPV4_ADDR: TNQ_INFO(ctx, "Recv IFM v4_addr unsub ack msg(IfIndex:0x%x).", ifIndex); break;
            case TLV_IFM_GROUP_ID:
                ifCb->IfGroupId = 0;
                TNQ_INFO(ctx, "Recv IFM IfGroupId ack msg(IfIndex:0x%x).", ifIndex);
                break;
            default: TNQ_INFO(ctx, "Recv IFM unknow tlv ack msg(IfIndex:0x%x, tlv:0x%x).", ifIndex, tlv.type);
        }
    }
    // Stands outside the block test, so the step is requested even for an index without a block.
    TNQ_IfmRecvMsgUpdateFsmState(ifIndex, tlv.type, TNQ_IFM_INPUT_UNSUBSCRIBED, ctx);
    TNQ_INFO(ctx, "Proc ifm Unsubscribe msg success: IfIndex = 0x%x, tlv = 0x%x", ifIndex, tlv.type);
    return TNQ_OK;
}

Result TNQ_ProcIfmSubscribeMsgByPhyType(uint32_t ifIndex, uint16_t, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_ProcIfmSubscribeTELinkByPhyType(ifIndex, tlv, ctx);
    if (result == TNQ_OK) TNQ_INFO(ctx, "Proc ifm subscribe msg success: IfIndex = 0x%x", ifIndex);
    return result;
}

Result TNQ_ProcIfmSubscribeTELinkByPhyType(uint32_t ifIndex, const IfmInfo& tlv, TNQ_LOCAL_S& ctx) {
    const size_t length = tlv.value.size();
    // A length of 18 fails here; 24 passes but fails the exact test further down, since a record
    // carries a single TE link.
    if (length % sizeof(TeLinkValue) != 0) {
        TNQ_INFO(ctx, "The ifm tlv  total length is not valid.");
        return TNQ_ERR_FAILED;
    }
    // An empty value withdraws the TE link. The data link goes first, because its index is read
    // from the TE link that is deleted next. An unknown TE link is a success, as there is nothing
    // to withdraw.
    if (length == 0) {
        if (TNQ_GMPLS_TE_LINK_S* teLink = TNQ_GMPLS_GetTeLink(ifIndex, ctx)) {
            TNQ_ProcIfmSubscribeDelDateLink(ifIndex, teLink->DataLinkIfIndex, ctx);
            TNQ_GMPLS_DeleteTeLink(*teLink, ctx);
            TNQ_INFO(ctx, "Recv IFM telink msg the Tlv len is zero: IfIndex = 0x%x, KeyType = 0x%x, len = 0x%x",
                     ifIndex, tlv.type, 0u);
        }
        return TNQ_OK;
    }
    if (length != sizeof(TeLinkValue)) return TNQ_ERR_FAILED;
    TNQ_GMPLS_TE_LINK_S* teLink = TNQ_GMPLS_GetTeLink(ifIndex, ctx);
    if (!teLink) teLink = TNQ_GMPLS_CreateTeLink(ifIndex, ctx);
    if (!teLink) return TNQ_ERR_FAILED;
    // Set before the type is looked at, so even a record of an unknown type keeps the TE link from
    // being aged after the batch.
    teLink->namedInBatch = true;
    if (tlv.type != TLV_IFM_GMPLS_TELINK) {
        TNQ_INFO(ctx, "Recv IFM unknow tlv(IfIndex:0x%x, tlv:0x%x, len:0x%x).", ifIndex, tlv.type,
                 static_cast<uint32_t>(length));
    } else {
        const auto value = Load<TeLinkValue>(tlv.value);
        teLink->DataLinkIfIndex = value.dataLinkIfIndex;
        teLink->stLocalId.id = value.localId;
        teLink->stRemoteId.id = value.remoteId;

        TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_GetDataLinkRes(teLink->DataLinkIfIndex, ctx);
        // TNQ_ProcIfmSubscribeDelDateLink sets ucActiveFlag on a link that was in use when
        // withdrawn. Its job is started again, and with ucDeleteFlag cleared below, a later
        // release that finds it idle keeps the record instead of deleting it.
        if (dataLink && dataLink->ucActiveFlag == 1) StartDataLinkJob(teLink->DataLinkIfIndex, ctx);
        if (!dataLink) dataLink = TNQ_GMPLS_CreateDataLinkRes(teLink->DataLinkIfIndex, ctx);
        if (!dataLink) return TNQ_ERR_FAILED;
        dataLink->ucDeleteFlag = 0;
        dataLink->uiTeLinkIfIndex = ifIndex;
        BackUpDataLink(*dataLink, TNQ_RB_UPDATE_DATALINK_RES, ctx);
        TNQ_INFO(ctx, "Recv IFM telink msg(IfIndex:0x%x, uiDLIfIndex:0x%x, uiLocalId:0x%x, uiRemoteId: 0x%x).", ifIndex,
                 teLink->DataLinkIfIndex, teLink->stLocalId.id, teLink->stRemoteId.id);
    }
    TNQ_INFO(ctx, "Proc ifm subscribe msg success: IfIndex = 0x%x, KeyType = 0x%x, len = 0x%x", ifIndex, tlv.type,
             static_cast<uint32_t>(length));
    return TNQ_OK;
}

// A link in use gets both flags and a job, and its record stays. An idle one is deleted only if
// ucDeleteFlag was already 1; otherwise it is kept with ucActiveFlag 0. A link withdrawn while in
// use can therefore be deleted by a further call once its use has ended.
void TNQ_ProcIfmSubscribeDelDateLink(uint32_t teLinkIfIndex, uint32_t dataLinkIfIndex, TNQ_LOCAL_S& ctx) {
    TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_GetDataLinkRes(dataLinkIfIndex, ctx);
    // Only the owner may release it. If data link 7 has moved to TE link 20, withdrawing TE link
    // 10, which still names 7, changes nothing here.
    if (!dataLink || dataLink->uiTeLinkIfIndex != teLinkIfIndex) return;
    TNQ_INFO(ctx, "free datelink res[ucActiveFlag =%d,ucDeleteFlag = %d].", dataLink->ucActiveFlag,
             dataLink->ucDeleteFlag);
    if (!dataLink->InUse()) {
        dataLink->ucActiveFlag = 0;
        if (dataLink->ucDeleteFlag == 1) {
            BackUpDataLink(*dataLink, TNQ_RB_DEL_DATALINK_RES, ctx);
            TNQ_GMPLS_DeleteDataLinkRes(*dataLink, ctx);
        } else {
            BackUpDataLink(*dataLink, TNQ_RB_UPDATE_DATALINK_RES, ctx);
        }
        return;
    }
    dataLink->ucActiveFlag = dataLink->ucDeleteFlag = 1;
    BackUpDataLink(*dataLink, TNQ_RB_UPDATE_DATALINK_RES, ctx);
    StartDataLinkJob(dataLinkIfIndex, ctx);
}

// Run in the middle of a batch, this would wipe marks already set, and the ageing would delete TE
// links that the manager still has.
void TNQ_IfmMarkTeLinksUnnamed(TNQ_LOCAL_S& ctx) {
    for (TNQ_GMPLS_TE_LINK_S& teLink : ctx.tunnels.teLinks) teLink.namedInBatch = false;
}

namespace {

// A TE link that the batch did not name is gone at the manager, as if withdrawn: a board that was master before
// still holds those it heard of then, which the manager may have withdrawn while another board was master.
void AgeUnnamedTeLinks(TNQ_LOCAL_S& ctx) {
    uint32_t cursor = 0;
    // The lambda deletes the record it is given, hence the walk by cursor instead of a plain loop
    // over the container.
    TNQ_WalkWhile(ctx.tunnels.teLinks, cursor, [&](TNQ_GMPLS_TE_LINK_S& teLink) {
        if (teLink.namedInBatch) return true;
        TNQ_INFO(ctx, "The batch of TE links did not name IfIndex = 0x%x.", teLink.IfIndex);
        TNQ_ProcIfmSubscribeDelDateLink(teLink.IfIndex, teLink.DataLinkIfIndex, ctx);
        TNQ_GMPLS_DeleteTeLink(teLink, ctx);
        return true;
    });
}

// A data link whose labels are out, though the TE link that carried it is not here, is one that the manager no
// longer has: the labels were given by the other board while it was master, behind a TE link that it still held
// from an earlier life and that the manager had withdrawn meanwhile, which this board had heard of and forgotten.
bool IsInUseWithoutTeLink(const TNQ_GMPLS_DATALINK_RES_S& dataLink, const TNQ_LOCAL_S& ctx) {
    return dataLink.InUse() && !ctx.tunnels.teLinks.Find(dataLink.uiTeLinkIfIndex);
}

}  // namespace

void TNQ_ProcIfmBatchUpdateAge(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_ProcIfmBatchUpdateAge.");
    // TE links go first, because the test on the data links asks which TE links are left.
    AgeUnnamedTeLinks(ctx);
    uint32_t cursor = 0;
    TNQ_WalkWhile(ctx.tunnels.dataLinks, cursor, [&](TNQ_GMPLS_DATALINK_RES_S& dataLink) {
        // A record with ucDeleteFlag 1 is tried again, as its use may have ended since. One
        // without the flag is touched only if it is in use and its TE link is missing.
        if (dataLink.ucDeleteFlag != 1) {
            if (!IsInUseWithoutTeLink(dataLink, ctx)) return true;
            TNQ_INFO(ctx, "The batch of TE links did not name the TE link 0x%x of the data link 0x%x in use.",
                     dataLink.uiTeLinkIfIndex, dataLink.IfIndex);
        }
        // Passing the record's own uiTeLinkIfIndex satisfies the owner test even when that TE link
        // no longer exists.
        TNQ_ProcIfmSubscribeDelDateLink(dataLink.uiTeLinkIfIndex, dataLink.IfIndex, ctx);
        return true;
    });
}

uint32_t TNQ_IfmKeyPhyType(Bytes keyValue) {
    // The type is in the last four bytes, at offset 8 of a 12-byte key. The size test guards the
    // subtraction, which would wrap for a shorter key; such a key gives 0.
    return keyValue.size() < sizeof(be32) ? 0 : uint32_t{Load<be32>(keyValue, keyValue.size() - sizeof(be32))};
}

Result TNQ_ProcIfmUnSubscribeMsgByPhyType(uint32_t ifIndex, Bytes keyValue, TNQ_LOCAL_S& ctx) {
    const uint32_t phyType = TNQ_IfmKeyPhyType(keyValue);
    Result result = TNQ_ERR_FAILED;
    if (phyType == TNQ_IFM_SUBSCRIBED_PHY_TYPE) {
        result = TNQ_ProcIfmUnSubscribeTELinkByPhyType(ifIndex, ctx);
    } else {
        TNQ_INFO(ctx, "Recv IFM unsubscribe unknow PhyType(IfIndex:0x%x, uiPhyType:0x%x).", ifIndex, phyType);
    }
    TNQ_INFO(ctx, "Proc ifm unsubscribe msg success: IfIndex = 0x%x, uiPhyType = 0x%x", ifIndex, phyType);
    return result;
}

// Fails when there was no TE link to delete. The data link record is not touched on this path.
Result TNQ_ProcIfmUnSubscribeTELinkByPhyType(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_GMPLS_TE_LINK_S* teLink = TNQ_GMPLS_GetTeLink(ifIndex, ctx);
    if (teLink) TNQ_GMPLS_DeleteTeLink(*teLink, ctx);
    TNQ_INFO(ctx, "Proc ifm unsubscribe msg success: IfIndex = 0x%x ", ifIndex);
    return teLink ? TNQ_OK : TNQ_ERR_FAILED;
}
