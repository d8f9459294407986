// Display queries. A handler opens its list of records, adds at most a page of them, and if more
// remain leaves a cursor, which comes back as the option data of the next request:
//
//     QOB_AddQueryRec(response);
//     QOB_AddRec(response, record, CLASSID_DIMDYN_TELSPINFO);  // any wire layout
//     QOB_AddOptionData(response, be32{nextIndex});
//     QOB_SetRetCode(response, 0, QOB_RET_MORE);
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

// A failure is only logged: the response is sent with whatever was added to it.
using DisplayHandler = Result(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                              TNQ_LOCAL_S& ctx);

Result TNQ_MyProcQueryReq(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx);
DisplayHandler TNQ_DecodeQueryRequestAtomBlock;
DisplayHandler TNQ_DecodeQueryNextAtomBlock;
Result TNQ_DecodeQueryFirstAtomBlock(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
Result TNQ_RefuseDisplayClass(uint32_t classId, TNQ_LOCAL_S& ctx);

// A 32-bit cursor; 0 on a first page.
Result TNQ_GetOptionValueUint32(const YAX_MSG_S& request, uint32_t& value, TNQ_LOCAL_S& ctx);

// Refuses a page of no records.
Result TNQ_CheckSmpAdpQueryAndCondNum(const QOB_ATOM_S& atom, uint8_t& condNum, uint32_t& queryNum, TNQ_LOCAL_S& ctx);
