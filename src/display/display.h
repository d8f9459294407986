// The displays of tunnels, LSPs and statistics.
#pragma once

#include "config/query.h"
#include "tnq/context.h"

void TNQ_InitFlowStat(TNQ_LOCAL_S& ctx);

// Of a query for raw counters: the component that it asks about, and its cursor, 0 on a first page.
Result TNQ_SmpAdpDamStatInfoQuery(const YAX_MSG_S& request, const QOB_ATOM_S& atom, uint32_t& component,
                                  uint32_t& cursor);

// The static LSPs that are up, by their role here. TNQ_GetMplsLspStatis adds to what it is given and
// walks them all; TNQ_TallyMplsLspStatis goes on with the performance figures' lap by a bounded slice and
// gives those of the last whole lap.
Result TNQ_GetMplsLspStatis(StaticLspStatistics& statistics, TNQ_LOCAL_S& ctx);
const StaticLspStatistics& TNQ_TallyMplsLspStatis(TNQ_LOCAL_S& ctx);

Result TNQ_ProcSetPerfFlag(const cfgi::PerfFlagAction& action, TNQ_LOCAL_S& ctx);
Result TNQ_ClearTeStatistics(TNQ_LOCAL_S& ctx);
Result TNQ_ProcSmpAdpPatch(const cfgi::PatchAction& action, TNQ_LOCAL_S& ctx);

DisplayHandler TNQ_GetTeLspInfo;
DisplayHandler TNQ_GetTeLspSingleInfo;
DisplayHandler TNQ_GetTeLspForRsvp;
DisplayHandler TNQ_GetTunnelStatistics;
DisplayHandler TNQ_GetInSegmentTbl;
DisplayHandler TNQ_GetOutSegmentTbl;
DisplayHandler TNQ_GetXcTbl;
DisplayHandler TNQ_GetTeCommInfo;
DisplayHandler TNQ_GetLspInfo;
DisplayHandler TNQ_GetTunnelInfo;
DisplayHandler TNQ_GetTnqLocalInfo;
DisplayHandler TNQ_ProcQueryStatisticInfo;
DisplayHandler TNQ_ProcQueryTunnelInfo;
DisplayHandler TNQ_ProcQueryLspInfo;
DisplayHandler TNQ_ProcQueryXcBaseInfo;
DisplayHandler TNQ_ProcQueryInSegment;
DisplayHandler TNQ_ProcQueryOutSegment;
DisplayHandler TNQ_ProcQueryLeafInfo;
DisplayHandler TNQ_ProcQueryCrcErrLspInfo;
DisplayHandler TNQ_ProcQueryBasicLspInfo;
DisplayHandler TNQ_ProcQueryTnqInterfaceInfo;
DisplayHandler TNQ_ProcQueryTnqBlackBox;
DisplayHandler TNQ_ProcQueryCrcLspFaultInfo;
DisplayHandler TNQ_ProcQueryAllReverseLspInIfIndex;
DisplayHandler TNQ_SLSPM_ProcQuerySLspStatis;
DisplayHandler TNQ_SLSPM_ProcQueryBiSCrLspStu;
DisplayHandler TNQ_ProcQueryStaticTnl;
DisplayHandler TNQ_ProcQueryMplsStaticLsp;
DisplayHandler TNQ_ProcQueryMplsSLspStatis;
DisplayHandler TNQ_ProcQueryP2mpTnlTnqTunnelInfo;
DisplayHandler TNQ_ProcQueryP2mpTnlTnqLspInfo;
DisplayHandler TNQ_ProcQueryP2mpTnlLspOutSegInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingStatisticInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingBasicInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingMapInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingVirtualInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingSinkInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingProtInfo;
DisplayHandler TNQ_SLSPM_ProcQueryRingBwInfo;
DisplayHandler TNQ_SLSPM_ProcQueryCrSLspStu;
DisplayHandler TNQ_ProcQueryP2mpTnqFtid;
DisplayHandler TNQ_ProcQueryBiCrLspLoopback;
DisplayHandler TNQ_ProcQueryEgressLspInfo;
DisplayHandler TNQ_ProcQueryGmplsDataLink;
// A page of GMPLS LSPs examines at most so many LSPs past its cursor: one that a filter leaves short of its query
// number ends there, with the cursor of the last LSP examined, so that a filter that few LSPs pass is paged in
// bounded steps rather than in one walk over the whole tree.
inline constexpr uint32_t TNQ_GMPLS_LSPS_EXAMINED_PER_PAGE = 1024;
DisplayHandler TNQ_ProcQueryGmplsLspInfo;
DisplayHandler TNQ_ProcQueryGmplsLspStatistics;
DisplayHandler TNQ_ProcQueryOutIfInfo;
DisplayHandler TNQ_ProcQuerySLspInfo;
DisplayHandler TNQ_ProcQueryTeLinkSrlgDyn;
DisplayHandler TNQ_ProcQueryRelayInfo;
DisplayHandler TNQ_ProcQuerySlspXcInfo;
DisplayHandler TNQ_ProcQueryTeClassMappingVerbose;
DisplayHandler TNQ_ProcQueryAssociTnlGrpInfo;
DisplayHandler TNQ_ProcQuerySplitTunnelInfo;
DisplayHandler TNQ_ProcQueryRouteSubsInfo;
DisplayHandler TNQ_ProcQueryRouteSubsTnlInfo;
DisplayHandler TNQ_GetBindingSidInfo;
DisplayHandler TNQ_ProcWorkingLspLabelInfo;
DisplayHandler TNQ_ProcQueryAssociGrpTnlSwitchInfo;

// The walks of the MPLS-LSR MIB.
Result TNQ_GetFirstInSegmentTbl(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
Result TNQ_GetFirstOutSegmentTbl(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
Result TNQ_GetFirstXcTbl(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
DisplayHandler TNQ_GetNextInSegmentTbl;
DisplayHandler TNQ_GetNextOutSegmentTbl;
DisplayHandler TNQ_GetNextXcTbl;
void TNQ_GetSpecifyFtnTable(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);

// The LSR type that the P2MP displays show: 1 ingress, 2 transit, 3 egress, 5 bud. Another role is
// reported as a fault and leaves the type as it was.
void TNQ_SmpAdpP2mpLsrType(NodeRole role, uint32_t& lsrType, TNQ_LOCAL_S& ctx);

// The first LSP at or after the key that belongs to the key's tunnel.
TNQ_LSP_CB_S* TNQ_FindEgressLspCBbyTunnelKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);
