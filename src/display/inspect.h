// Inspection: an operator names a row of the inspection table and perhaps a key, and gets the control
// blocks of that kind as text, field by field. The framework parses the command and calls the row's
// handler; the handler builds a key and walks one of the store's trees, a page at a time.
//
// A walk's place travels in the resume data: the line counter and the image of the key of the object the
// next page begins with. Only the segment rows keep a place of their own in the context, for a walk inside
// one LSP's segments.
#pragma once

#include "config/inspect.h"
#include "tnq/context.h"
#include "zok/qob_inspect.h"

struct TNQ_LSP_CB_S;

// What a dump's status says of the page after its lines.
inline constexpr Result TNQ_INSPECT_PAGE_FULL = 4402;  // the page took the object: go on after it
inline constexpr Result TNQ_INSPECT_NO_ROOM = 256;     // lines of the object were dropped: repeat it

inline constexpr uint32_t TNQ_INSPECT_ROW_COUNT = 46;

// One row of the inspection table: its number, which is its position, its handler and its help text.
using TNQ_INSPECT_PROC_S = QOB_INSPECT_ROW_S;

extern const std::array<TNQ_INSPECT_PROC_S, TNQ_INSPECT_ROW_COUNT> g_astTnqInspectProcTbl;

// ---- Row handlers ----

// (response, parameters, resume data or empty, context): 0, or the walk's result.
using InspectRowHandler = int32_t(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, Bytes resume,
                                  void* context);

InspectRowHandler TNQ_InspectGetHelp;
InspectRowHandler TNQ_InspectGetPThis;
InspectRowHandler TNQ_InspectGetTunnelCbByIpv4;
InspectRowHandler TNQ_InspectGetTunnelCbByIpv6;
InspectRowHandler TNQ_InspectGetTunnelCbByFtId;
InspectRowHandler TNQ_InspectGetTunnelCbByStId;
InspectRowHandler TNQ_InspectGetTunnelCbByBindIf;
InspectRowHandler TNQ_InspectGetLspCbByIpv4;
InspectRowHandler TNQ_InspectGetLspCbByIpv6;
InspectRowHandler TNQ_InspectGetLspCbByXcIndex;
InspectRowHandler TNQ_InspectGetLabelStackByIpv4;
InspectRowHandler TNQ_InspectGetLabelStackByIpv6;
InspectRowHandler TNQ_InspectGetLabelStackByXcIndex;
InspectRowHandler TNQ_InspectGetSelfPingBySessId;
InspectRowHandler TNQ_InspectGetInetSession;
InspectRowHandler TNQ_InspectGetEgressOamByIpv4;
InspectRowHandler TNQ_InspectGetInSegmentCbByIpv4;
InspectRowHandler TNQ_InspectGetOutSegmentCbByIpv4;
InspectRowHandler TNQ_InspectGetStickLabelByIndex;
InspectRowHandler TNQ_InspectGetStickLabel;
InspectRowHandler TNQ_InspectGetStickLabelByLspId;

// ---- Dumps ----

// A dump prints all of its lines whatever the page says, and gives 0, TNQ_INSPECT_PAGE_FULL or
// TNQ_INSPECT_NO_ROOM, by the last of the line writer's answers that said either. Given null, nothing.
template <class Object>
using InspectFill = Result (*)(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                               QOB_INSPECT_LINES_S& lines, const Object* object, TNQ_LOCAL_S& ctx);

Result TNQ_FillOneTunnelCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                           const TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_FillOneTunnelKey(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

Result TNQ_FillOneLspCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                        const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx);
Result TNQ_FillOneLspKey(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                         const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

Result TNQ_FillInSegmentCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                           const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx);
Result TNQ_FillOutSegmentCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx);
Result TNQ_FillOneInsegmentCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                              QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S& inSeg,
                              TNQ_LOCAL_S& ctx);
Result TNQ_FillOneOutsegmentCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                               QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                               TNQ_LOCAL_S& ctx);

Result TNQ_FillOneLabelStack(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                             QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx);
Result TNQ_FillOneLabelStack6(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                              QOB_INSPECT_LINES_S& lines, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

Result TNQ_FillOneSelfPingNode(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                               QOB_INSPECT_LINES_S& lines, const TNQ_SELFPING_NODE_S* node, TNQ_LOCAL_S& ctx);
Result TNQ_FillOneSelfPingWlNode(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                                 QOB_INSPECT_LINES_S& lines, const TNQ_SELFPING_WL_NODE_S* node, TNQ_LOCAL_S& ctx);
Result TNQ_FillOneEgressOam(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_EGRESS_OAM_NODE_S* node, TNQ_LOCAL_S& ctx);
Result TNQ_FillStickLabel(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                          const TNQ_STICK_LABEL_CB_S* stickLabel, TNQ_LOCAL_S& ctx);

Result TNQ_FillOnePThisInfo(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_LOCAL_S* shown, TNQ_LOCAL_S& ctx);

Result TNQ_FillOneHelpInfo(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                           const QOB_INSPECT_ROW_S& row, TNQ_LOCAL_S& ctx);

// ---- Type checks ----

// TNQ_OK when both keys are of one type, else TNQ_ERR_FAILED: a walk of one type ends at another.
Result TNQ_InspectCheckTnnlTypeIpv4(const TNQ_TUNNEL_KEY_S& requested, const TNQ_TUNNEL_KEY_S& object,
                                    TNQ_LOCAL_S& ctx);
Result TNQ_InspectCheckTnnlTypeIpv6(const TNQ_TUNNEL_KEY_S& requested, const TNQ_TUNNEL_KEY_S& object,
                                    TNQ_LOCAL_S& ctx);
Result TNQ_InspectCheckLspTypeIpv4(const TNQ_LSP_KEY_S& requested, const TNQ_LSP_KEY_S& object, TNQ_LOCAL_S& ctx);
Result TNQ_InspectCheckLspTypeIpv6(const TNQ_LSP_KEY_S& requested, const TNQ_LSP_KEY_S& object, TNQ_LOCAL_S& ctx);

// The LSP key of a segment row; what APP_QOB_IsExistQueryParam says.
bool TNQ_InspectGetLspCbKeyForSegment(TNQ_LSP_KEY_S& key, const QOB_INSPECT_PARAM_S& parameters, TNQ_LOCAL_S& ctx);
