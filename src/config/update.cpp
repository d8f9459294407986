// The transaction of a configuration update, and the decoding of its atoms. PID tables and a few global
// switches act as they are decoded; the other views become nodes that wait for the answer to be sent.
#include "config/update.h"

#include "config/pid_table.h"
#include "config/request.h"
#include "config/switches.h"
#include "config/views.h"
#include "slspm/ring.h"
#include "zok/pm.h"

namespace {

// One row of the size table. TNQ_FindClass searches the rows by classId, and size is the byte
// count that TNQ_GetAtomData asks the framework for.
struct RecordSize {
    uint32_t classId;
    uint16_t size;
};

// Takes both the id and the size from the record type, so a row made this way follows its layout
// when a field is added or removed. The rows written as literals have no such tie and must be
// changed by hand.
template <class Record>
constexpr RecordSize SizeOf() {
    return {Record::kClassId, sizeof(Record)};
}

// A row has to be at least as large as the layout that is later loaded from the record, because
// this size is the one requested in TNQ_GetAtomData. A class without a row gets size 0, so a new
// class that reads atom.record needs its row here as well as its branch in the decoding.
constexpr RecordSize kRecordSizes[] = {
    SizeOf<cfgi::PidRecord>(),           SizeOf<cfgi::PidByLrRecord>(),          SizeOf<cfgi::PidByVrRecord>(),
    SizeOf<cfgi::PidByLocRecord>(),      SizeOf<cfgi::PidByIfGroupRecord>(),     SizeOf<cfgi::MplsSiteRecord>(),
    SizeOf<cfgi::TeIpv6GlobalRecord>(),  SizeOf<cfgi::MplsDefaultRecord>(),      SizeOf<cfgi::TeLinkRecord>(),
    SizeOf<cfgi::TeSiteRecord>(),        SizeOf<cfgi::TavuSwitchRecord>(),       SizeOf<cfgi::TavuAppSwitchRecord>(),
    SizeOf<cfgi::CarSpecRecord>(),       SizeOf<cfgi::PeriodVerifyRecord>(),     SizeOf<cfgi::GlobalBfdRecord>(),
    SizeOf<cfgi::SysVerifyRecord>(),     SizeOf<cfgi::SrTpRemoteLabelRecord>(),  {VMPLSLSRID, 21},
    {CLASSID_DAMVIEW_COMVSTATICLSP, 48}, {CLASSID_DAMVIEW_TNQVBISCRLSP, 152},    {CLASSID_DAMVIEW_TNQVUNIBISCRLSP, 86},
    {CLASSID_DAMVIEW_TNQVIFPRTCL, 6},    {CLASSID_DAMVIEW_TNQVSTATICCRLSP, 218}, {CLASSID_DAMVIEW_VRINGBASIC, 193},
    {CLASSID_DAMVIEW_VRINGMAP, 7},       {CLASSID_DAMVIEW_VRINGSINKNODE, 35},    {CLASSID_DAMVIEW_VRINGVITUALHOP, 7},
    {CLASSID_DAMVIEW_VTPMERINGPUB, 10},
};

// Another component's class is no error: the framework sends what it likes.
Result DecodeView(const QOB_ATOM_S& block, uint32_t classId, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    // The decoder's result goes back unchanged, which is how TNQ_CFG_REFUSED travels from a view's
    // decoder up to AnswerAtom. The decoders are handed the block itself and not the record that
    // TNQ_GetAtomData has already fetched.
    switch (classId) {
        case CLASSID_DAMVIEW_VMPLS:
            TNQ_INFO(ctx, "Received mpls lsr id config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVMpls(block, opCode, ctx);
        case CLASSID_DAMVIEW_VTEIPV6GLOBAL:
            TNQ_INFO(ctx, "Received te ipv6 router id config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVTeIpv6Global(block, opCode, ctx);
        case CLASSID_DAMVIEW_VTELINK:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_VTELINK message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVTelink(block, opCode, ctx);
        case CLASSID_DAMVIEW_TNQVBISCRLSP:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_TNQVBISCRLSP config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVBiScrLsp(block, opCode, ctx);
        case CLASSID_DAMVIEW_TNQVUNIBISCRLSP:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_TNQVUNIBISCRLSP config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVUniSLsp(block, opCode, ctx);
        case CLASSID_DAMVIEW_TNQVIFPRTCL:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_TNQVIFPRTCL config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVIfPrtcl(block, opCode, ctx);
        case CLASSID_DAMVIEW_VRINGBASIC:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_VRINGBASIC config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgRingBasic(block, opCode, ctx);
        case CLASSID_DAMVIEW_VRINGSINKNODE:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_VRINGSINKNODE config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgRingSinkNode(block, opCode, ctx);
        case CLASSID_DAMVIEW_VRINGVITUALHOP:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_VRINGVITUALHOP config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgRingVirtualNode(block, opCode, ctx);
        case CLASSID_DAMVIEW_VRINGMAP:
            TNQ_INFO(
                ctx,
                "Received CLASSID_DAMVIEW_VRINGMAP/CLASSID_DAMVIEW_VRINGMAPHOP config message, Class-Id, Id:0x%x.\r\n",
                classId);
            return TNQ_DecodeCfgRingMap(block, opCode, ctx);
        case CLASSID_DAMVIEW_TNQVSTATICCRLSP:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_TNQVSTATICCRLSP config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVStaticCrSLsp(block, opCode, ctx);
        case CLASSID_DAMVIEW_VTPMERINGPUB:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_VTPMERINGPUB config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgRingOam(block, opCode, ctx);
        case CLASSID_DAMVIEW_COMVSTATICLSP:
            TNQ_INFO(ctx, "Received CLASSID_DAMVIEW_COMVSTATICLSP config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgStaticLsp(block, opCode, ctx);
        case CLASSID_DAMVIEW_COMVMPLSCOMMDEF:
            TNQ_INFO(ctx, "Received mpls default data config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVMplsDefData(block, opCode, ctx);
        case VSYSVRFC:
            TNQ_INFO(ctx, "Received sysvrfc config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVSysVrfcData(block, opCode, ctx);
        case CLASSID_DAMVIEW_VSRTPEGRMTLBL:
            TNQ_INFO(ctx, "Received sr-tp egress remote label config message, Class-Id, Id:0x%x.\r\n", classId);
            return TNQ_DecodeCfgVSrTpEgRemoteLabel(block, opCode, ctx);
        case VStbCarSpec: return TNQ_DecodeCfgVStbCarSpec(block, opCode, ctx);
        // TNQ_OK also means that such an atom is acknowledged: AnswerAtom adds its operation and
        // sequence to the response like those of a decoded view.
        default: return TNQ_OK;
    }
}

// A refused atom is answered with its refusal.
Result AnswerAtom(const QOB_ATOM_S& block, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    ConfigurationAtom atom{};
    Result outcome = TNQ_DecodeCfgUpdateAtomBlock(block, atom, ctx);
    // 4404 is an internal signal and must not go into the response, so it is exchanged for
    // TNQ_ERR_CFG. The code then carries on to the answer instead of returning: a refused atom
    // gets an entry whose outcome is 1.
    if (outcome == TNQ_CFG_REFUSED) {
        outcome = TNQ_ERR_CFG;
    } else if (outcome != TNQ_OK) {
        // An atom that could not be decoded adds no entry to the response, since its operation and
        // sequence may not have been read.
        TNQ_ERROR(ctx, "Decode Cfg Update Atom Block failed, return %d", outcome);
        return outcome;
    }
    // From here the result says whether the answer was added, not whether the change was accepted.
    // A refused atom therefore counts as answered in TNQ_ProcCfgUpdateReq.
    const Result result = QOB_AddOpInfoArea(response, atom.opCode, outcome, atom.sequence);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "QOB Add Op Info Area failed, return %d", result);
    return result;
}

}  // namespace

// The lookup is by class id alone. The 0 for an unlisted class is not an error here;
// TNQ_GetAtomData passes it on as the length to fetch.
uint16_t TNQ_ViewRecordSize(uint32_t classId) {
    const RecordSize* row = TNQ_FindClass(kRecordSizes, classId);
    return row ? row->size : 0;
}

// Runs one transaction in a fixed order: check the type, create the response, decode and answer
// each atom, send, and then apply the waiting nodes. The value returned at the end is that of the
// application; a failed send is logged and does not stop it.
Result TNQ_ProcCfgUpdateReq(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // Checked before the response is created, so this return has nothing to free.
    if (const QOB_TRANS_TYPE_E type = QOB_GetTransType(request); type != QOB_TRANS_NORMAL) {
        TNQ_CFG_ERROR(ctx, ErrorType::Decode, "ERROR: Recv Trans Type err[%d]", type);
        return TNQ_ERR;
    }
    QOB_RESPONSE_S* response = nullptr;
    // A success that hands out no response answers nothing either.
    if (Result result = QOB_CreateMsg(request, QOB_RESPONSE_PRIORITY, response); result != ZOK_OK || !response) {
        TNQ_QOB_ERROR(ctx, "ERROR: QOB create msg failed, [uiRet = 0x%x]", result);
        return result;
    }

    // One answered atom is enough to send the response. With three atoms of which the second
    // cannot be decoded, the response carries entries for the first and third, and the transaction
    // goes on.
    bool answered = false;
    Result last = TNQ_OK;
    QOB_ATOM_S block;
    // The block count bounds the loop, not the success of the fetch. A failed fetch uses up its
    // turn too, so the loop ends even if every call fails.
    for (uint32_t left = QOB_GetBlockNum(request); left > 0; --left) {
        if (last = QOB_GetNextAtom(request, block); last != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "QOB Get Next Atom failed, return %d", last);
            continue;
        }
        last = AnswerAtom(block, *response, ctx);
        // Accumulated rather than assigned, so that a later failure does not cancel an earlier
        // answer. `last` keeps just the most recent result, for the log below.
        answered |= last == TNQ_OK;
    }
    // A request with no atoms ends here as well, with `last` still TNQ_OK in the log but TNQ_ERR
    // returned.
    if (!answered) {
        TNQ_ERROR(ctx, "Process Cfg Update Atom Block failed, return %d", last);
        // This path does not reach QOB_SndRspMsg, so the response created above has to be released
        // here.
        QOB_FreeMsg(response);
        return TNQ_ERR;
    }

    const Result sent = QOB_SndRspMsg(request, response, sender);
    TNQ_INFO(ctx, "send response msg to smp, YAX return %d", sent);
    // Comes after the send, so the sender's answer does not wait for the changes to take effect.
    // What an individual change results in can no longer alter the response.
    return TNQ_ProcCfgInfoList(ctx.config.configurationInfoList, ctx);
}

// Fills the atom's fields in order and stops at the first that cannot be read, leaving the later
// ones as the caller had them. The operation and sequence come first, so they are set whenever the
// class id or the record is reached. A failure of the first three gives TNQ_ERR; that of the
// record gives the framework's own code.
Result TNQ_GetAtomData(const QOB_ATOM_S& block, ConfigurationAtom& atom, TNQ_LOCAL_S& ctx) {
    if (Result result = QOB_GetAtomOpCode(block, atom.opCode); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetAtomOpCode failed, return %d", result);
        return TNQ_ERR;
    }
    if (Result result = QOB_GetAtomSeq(block, atom.sequence); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetAtomSeq failed, return %d", result);
        return TNQ_ERR;
    }
    if (Result result = QOB_GetClassId(block, atom.classId); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_GetClassId failed, return %d", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "TNQ RECV classId = %u!\r\n", atom.classId);

    // Needs the class id read above, because the class decides how many bytes are requested.
    const Result result = QOB_GetRecData(block, TNQ_ViewRecordSize(atom.classId), atom.record);
    if (result != ZOK_OK) TNQ_QOB_ERROR(ctx, "QOB_GetRecData failed, return %d", result);
    return result;
}

// The framework is told only that an atom was understood, so the results of those that act at once are dropped.
// A view's decoder may refuse its atom (TNQ_CFG_REFUSED), which is then answered as refused.
Result TNQ_DecodeCfgUpdateAtomBlock(const QOB_ATOM_S& block, ConfigurationAtom& atom, TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_GetAtomData(block, atom, ctx); result != TNQ_OK) return result;

    // Called for every class, before any test of the id, and the atom carries on through the steps
    // below whether or not it was a PID table's.
    TNQ_ProcPidTableInfo(atom.classId, atom.record, atom.opCode, ctx);
    // The test of the class is what ties the bytes to a layout: Load is told the record type by
    // the code, so each Load has to stay behind the check for its own class. This class is
    // finished here and does not reach the steps below.
    if (atom.classId == QDVVERIFICATION) {
        TNQ_ProcPeriodVerifyCfg(Load<cfgi::PeriodVerifyRecord>(atom.record), atom.opCode, ctx);
        return TNQ_OK;
    }
    // Does not return, unlike the branch above. The class has no case of its own in DecodeView, so
    // if it gets that far it ends in the default with TNQ_OK.
    if (atom.classId == VBFDVRENABLE) TNQ_ProcGlobalBfdCfg(Load<cfgi::GlobalBfdRecord>(atom.record), atom.opCode, ctx);
    if (atom.classId == CLASSID_DAMVIEW_VTNQTESITE) {
        // One record carries two settings, so it is loaded once and handed to both decoders.
        const auto site = Load<cfgi::TeSiteRecord>(atom.record);
        TNQ_DecodeGlobalLoopBack(site, atom.opCode, ctx);
        TNQ_DecodeGlobalFrrSwitchDelay(site, atom.opCode, ctx);
    }
    // Reached by classes of all kinds, not just the two switches. Its "unknown message" log line
    // is thus normal for an ordinary view such as a TE link.
    TNQ_ProcTavuSwitch(atom.record, atom.opCode, atom.classId, ctx);

    // The performance library gets the whole block and parses it itself, so these classes bypass
    // DecodeView and are acknowledged whatever the library makes of them.
    if (PM_IsPmClass(atom.classId)) {
        PM_ParsePmAtomBlock(block, ctx.peers.performanceLib);
        return TNQ_OK;
    }
    return DecodeView(block, atom.classId, atom.opCode, ctx);
}

// Acts at once on the two switch classes and gives TNQ_OK for others. The record must already be
// of the size listed for classId, as it is when it comes from TNQ_GetAtomData.
Result TNQ_ProcTavuSwitch(Bytes record, QOB_OP_E opCode, uint32_t classId, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (classId == VTAVUSWITCH) {
        result = TNQ_ProcTavuGlobalSwitch(Load<cfgi::TavuSwitchRecord>(record), opCode, ctx);
        TNQ_INFO(ctx, "Received tavu global switch message, Class-Id, Id:0x%x.\r\n", classId);
    } else if (classId == VTAVUAPPSWITCH) {
        result = TNQ_ProcTavuAppsSwitch(Load<cfgi::TavuAppSwitchRecord>(record), opCode, ctx);
        TNQ_INFO(ctx, "Received tavu app switch message, Class-Id, Id:0x%x.\r\n", classId);
    } else {
        TNQ_INFO(ctx, "Received tavu unknown message, Class-Id, Id:0x%x.\r\n", classId);
    }
    return result;
}
