#include "display/select.h"

Result TNQ_GetSelectHandleByCond(uint32_t classId, QOB_DB_SELECT& select, const QOB_DB_COND_S& conditions) {
    uint32_t database = 0;
    Result result = ZOK_GetEnvValue(ZOK_ENV_CONFIG_DB, database);
    if (result == ZOK_OK) {
        result = QOB_DBBeginSelect(database, QOB_TableOfClass(classId), conditions, QOB_DB_ALL_FIELDS, select);
    }
    if (result != ZOK_OK) select = QOB_DB_NO_SELECT;
    return result;
}
