// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "config/inspect.h"
#include "config/switches.h"
#include "config/views.h"

Result TNQ_RefuseUnbuiltDisplay(const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    uint32_t classId = 0;
    QOB_GetClassId(atom, classId);
    return TNQ_RefuseDisplayClass(classId, ctx);
}

Result TNQ_DecodeCfgVMpls(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVTeIpv6Global(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVMplsDefData(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVTelink(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVBiScrLsp(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVUniSLsp(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVIfPrtcl(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVStaticCrSLsp(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgStaticLsp(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCfgMplsSite(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCfgTelink(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCfgMplsDefaultData(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTEIpv6GlobalUpdate(const TNQ_CFG_MPLS_SITE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreMplsSite(const cfgi::MplsSiteRecord&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreVTEIpv6Global(const cfgi::TeIpv6GlobalRecord&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreMplsDefaultData(const cfgi::MplsDefaultRecord&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreTelink(const cfgi::TeLinkRecord&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProcTavuGlobalSwitch(const cfgi::TavuSwitchRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTavuAppsSwitch(const cfgi::TavuAppSwitchRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcVStbCarSpec(const cfgi::CarSpecRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcPeriodVerifyCfg(const cfgi::PeriodVerifyRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGlobalBfdCfg(const cfgi::GlobalBfdRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeGlobalLoopBack(const cfgi::TeSiteRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeGlobalFrrSwitchDelay(const cfgi::TeSiteRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVStbCarSpec(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVSysVrfcData(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgVSrTpEgRemoteLabel(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCfgStbCarSpec(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCfgSysVrfc(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCfgSrTpEgressRemoteLabel(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreSysVrfc(const cfgi::SysVerifyRecord&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreSrTpEgRemoteLabel(const cfgi::SrTpRemoteLabelRecord&, TNQ_LOCAL_S&) { return TNQ_OK; }

TNQ_UNBUILT_DISPLAY(TNQ_ShowInspectQueryReq)
