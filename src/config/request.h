// What the three kinds of configuration request share: their kept errors, and tables by class id.
#pragma once

#include "tnq/log.h"

#define TNQ_CFG_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Config, TNQ_NO_MSG_TYPE, __VA_ARGS__)

// A call to the framework has failed.
#define TNQ_QOB_ERROR(ctx, ...) TNQ_CFG_ERROR(ctx, ErrorType::ConfigFramework, __VA_ARGS__)

template <class Row, size_t Count>
const Row* TNQ_FindClass(const Row (&table)[Count], uint32_t classId) {
    const Row* row = std::ranges::find(table, classId, &Row::classId);
    return row == std::end(table) ? nullptr : row;
}
