// The reading and page ends that the displays of tunnels, LSPs and segments share.
#include "display/paging.h"

PageStart TNQ_ReadDisplayOption(const YAX_MSG_S& request, Bytes& cursor, Result& result, TNQ_LOCAL_S& ctx) {
    result = TNQ_OK;
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "QOB_GetOptionSize failed.");
        return PageStart::Unreadable;
    }
    if (size == 0) {
        TNQ_INFO(ctx, "first search");
        return PageStart::First;
    }
    if (const ZOK_RESULT read = QOB_GetOptionData(request, cursor); read != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_GetOptionData failed(ErrCode = %u).", read);
        result = static_cast<Result>(read);
        return PageStart::Failed;
    }
    TNQ_INFO(ctx, "not first search");
    return PageStart::Cursor;
}

Result TNQ_OpenDisplayRecords(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_AddDisplayRecord(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddRec(response, record, classId); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_AddRec return %d", result);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_AddPageRecord(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    const ZOK_RESULT result = QOB_AddRec(response, record, classId);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "Add QOB Record failed, return code is: 0x%x\n", result);
    return static_cast<Result>(result);
}

Result TNQ_LeavePageCursor(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddOptionData(response, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Add QOB option Data failed, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Set QOB return code failed, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

Result TNQ_LeaveNextPage(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx) {
    if (const ZOK_RESULT result = QOB_AddOptionData(response, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    if (const ZOK_RESULT result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != ZOK_OK) {
        TNQ_ERROR(ctx, "QOB_SetRetCode failed, return code is: 0x%x\n", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

Result TNQ_ReadDisplayQuery(const QOB_ATOM_S& atom, uint8_t& condNum, uint32_t& queryNum, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, condNum, queryNum, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", queryNum, condNum);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

bool TNQ_CondIpv6Addr(const QOB_FIELD_COND_S& condition, Ipv6Addr& address) {
    if (condition.value.size() < address.size()) return false;
    std::ranges::copy(condition.value.first(address.size()), address.begin());
    return true;
}
