// The views of the MPLS site, the TE links and the static LSPs: decoding, application and restore.
#pragma once

#include "config/update.h"

struct TNQ_CFG_MPLS_SITE_S {
    uint32_t uiMplsLsrId;
    uint8_t ucMtuIndependentFlag;
    std::array<uint8_t, 16> aucTeIpv6LsrId;
};

ViewDecoder TNQ_DecodeCfgVMpls;
ViewDecoder TNQ_DecodeCfgVTeIpv6Global;
ViewDecoder TNQ_DecodeCfgVMplsDefData;
ViewDecoder TNQ_DecodeCfgVTelink;
ViewDecoder TNQ_DecodeCfgVBiScrLsp;
ViewDecoder TNQ_DecodeCfgVUniSLsp;
ViewDecoder TNQ_DecodeCfgVIfPrtcl;
ViewDecoder TNQ_DecodeCfgVStaticCrSLsp;
ViewDecoder TNQ_DecodeCfgStaticLsp;

CfgInfoHandler TNQ_ProcCfgMplsSite;
CfgInfoHandler TNQ_ProcCfgTelink;
CfgInfoHandler TNQ_ProcCfgMplsDefaultData;
Result TNQ_ProcTEIpv6GlobalUpdate(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx);

Result TNQ_ProcRestoreMplsSite(const cfgi::MplsSiteRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreVTEIpv6Global(const cfgi::TeIpv6GlobalRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreMplsDefaultData(const cfgi::MplsDefaultRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreTelink(const cfgi::TeLinkRecord& record, TNQ_LOCAL_S& ctx);
