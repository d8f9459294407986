// The views of the global switches, of verification and of the SR-TP egress remote labels.
#pragma once

#include "config/update.h"

// The data of the nodes of types 16, 14 and 15.
using TNQ_CFG_STB_CAR_SPEC_S = cfgi::CarSpecRecord;  // the record's layout, its type, length and rates filled
using TNQ_CFG_SYS_VRFC_S = cfgi::SysVerifyRecord;
using TNQ_CFG_SRTP_EG_RMT_LABEL_S = SrTpRemoteLabelConfiguration;

Result TNQ_ProcTavuGlobalSwitch(const cfgi::TavuSwitchRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTavuAppsSwitch(const cfgi::TavuAppSwitchRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcVStbCarSpec(const cfgi::CarSpecRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcPeriodVerifyCfg(const cfgi::PeriodVerifyRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGlobalBfdCfg(const cfgi::GlobalBfdRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_DecodeGlobalLoopBack(const cfgi::TeSiteRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
Result TNQ_DecodeGlobalFrrSwitchDelay(const cfgi::TeSiteRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);

ViewDecoder TNQ_DecodeCfgVStbCarSpec;
ViewDecoder TNQ_DecodeCfgVSysVrfcData;
ViewDecoder TNQ_DecodeCfgVSrTpEgRemoteLabel;
ConfigurationInfoHandler TNQ_ProcCfgStbCarSpec;
ConfigurationInfoHandler TNQ_ProcCfgSysVrfc;
ConfigurationInfoHandler TNQ_ProcCfgSrTpEgressRemoteLabel;

Result TNQ_ProcRestoreSysVrfc(const cfgi::SysVerifyRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreSrTpEgRemoteLabel(const cfgi::SrTpRemoteLabelRecord& record, TNQ_LOCAL_S& ctx);
