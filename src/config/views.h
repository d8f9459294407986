// The views of the MPLS site, the TE links and the static LSPs: decoding, application and restore.
#pragma once

#include "config/update.h"

struct TNQ_CFG_MPLS_SITE_S {
    uint32_t uiMplsLsrId;
    uint8_t ucMtuIndependentFlag;
    std::array<uint8_t, 16> aucTeIpv6LsrId;
};

struct TNQ_CFG_TELINK_S {
    uint32_t uiIfIndex;
    uint32_t uiMainIfIndex;
    uint32_t uiMplsMtu;  // as the application database holds it; TNQ_MPLS_MTU_UNKNOWN without a row
    uint8_t ucCrcCoefficient;
    uint8_t ucCrcPower;  // of ten
    uint8_t ucMplsTeEnable;
};

struct TNQ_CFG_MPLS_DEF_DATA_S {
    uint32_t enAttribute;
    uint32_t uiDefaultValue;
};

// The attributes of the MPLS default data that the component keeps.
enum MplsDefaultAttribute : uint32_t {
    TNQ_MPLS_DEF_DOWNLOAD_XC_TYPE = 2,
    TNQ_MPLS_DEF_CR_STATIC_PHY_STATE = 14,
    TNQ_MPLS_DEF_TRANSIT_STATISTIC = 16,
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

ConfigurationInfoHandler TNQ_ProcCfgMplsSite;
ConfigurationInfoHandler TNQ_ProcCfgTelink;
ConfigurationInfoHandler TNQ_ProcCfgMplsDefaultData;
Result TNQ_ProcTEIpv6GlobalUpdate(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx);
Result TNQ_ProcMplsSiteUpdate(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx);
Result TNQ_ProcMplsSiteDelete(const TNQ_CFG_MPLS_SITE_S& site, TNQ_LOCAL_S& ctx);

// TE links: the operations on a decoded record.
Result TNQ_ProcCfgCreateTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCfgSetTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCfgDeleteTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCfgUpdateTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProcEnableIfMplsTe(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProcUpdateMplsTelink(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDisableIfMplsTe(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBatchDeleteTelink(TNQ_LOCAL_S& ctx);
Result TNQ_ProcBatchDeleteTelinkJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// Starts the batch delete's job again for the TE links it has left, after every job was stopped.
void TNQ_ResumeBatchDeleteTelink(TNQ_LOCAL_S& ctx);
// For the host: the delete of a whole view; only the TE links have one.
Result TNQ_BatchCfgDelete(const QOB_ATOM_S& atom, uint32_t unused, TNQ_LOCAL_S& ctx);

Result TNQ_ProcRestoreMplsSite(const cfgi::MplsSiteRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreVTEIpv6Global(const cfgi::TeIpv6GlobalRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreMplsDefaultData(const cfgi::MplsDefaultRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRestoreTelink(const cfgi::TeLinkRecord& record, TNQ_LOCAL_S& ctx);
