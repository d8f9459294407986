// The rows of the MPLS MIB tables and the index helpers that their walks share. The handlers themselves are
// declared with the other displays.
#pragma once

#include <span>

#include "config/query.h"
#include "tnq/context.h"

// The number from which a walk goes on after an index text, which may be no plain number: the text is
// rewritten in place. A text that is empty or longer than 12 characters leaves the number as it was.
void TNQ_StrToUint32ForMib(std::span<char> text, uint32_t& number, TNQ_LOCAL_S& ctx);
// The number's decimal digits at the start of the field, without a terminator; the rest of the field is 0.
void TNQ_QOB_Digit2Str(uint32_t number, std::span<char> field, TNQ_LOCAL_S& ctx);

void TNQ_AddXcRecord(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, uint32_t outIndex, QOB_RESPONSE_S& response,
                     TNQ_LOCAL_S& ctx);
void TNQ_AddFirstXcRecord(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
// TNQ_OK with the segment index by which the LSP follows the asked one; TNQ_ERR_FAILED when it does not.
Result TNQ_GetNextInSegInLspForMib(const TNQ_LSP_CB_S& lsp, uint32_t inIndex, uint32_t& found, TNQ_LOCAL_S& ctx);
Result TNQ_GetNextOutSegInLspForMib(const TNQ_LSP_CB_S& lsp, uint32_t outIndex, uint32_t& found, TNQ_LOCAL_S& ctx);

void TNQ_AddInSegmentRecord(const TNQ_IN_SEGMENT_CB_S& inSeg, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
void TNQ_AddOutSegmentRecord(const TNQ_OUT_SEGMENT_CB_S& outSeg, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
void TNQ_AddFtnTableRecord(const TNQ_LSP_CB_S& lsp, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
