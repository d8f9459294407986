// The shape of every view decoder: the record is taken into a new block of the transaction's list.
#pragma once

#include <new>

#include "config/update.h"
#include "tnq/context.h"

// Fills the block with `fill` (record, block) → result; a block that fills with a failure is let go.
template <class Block, class Record, class Fill>
Result DecodeView(const QOB_ATOM_S& atom, QOB_OP_E opCode, TNQ_CFG_INFO_TYPE_E type, TNQ_LOCAL_S& ctx, Fill fill) {
    Bytes bytes;
    TNQ_CFG_INFO_NODE_S* node = nullptr;
    if (Result result = TNQ_PrepareRecAndDecDataBlock(atom, bytes, sizeof(Block), node, ctx); result != TNQ_OK) {
        return result;
    }
    node->CfgInfoType = type;
    Block& data = *new (node->data) Block{};
    if (Result result = fill(Load<Record>(bytes), data); result != TNQ_OK) {
        TNQ_FreeCfgListNode(*node, ctx);
        return result;
    }
    node->usOpCode = opCode;
    ctx.config.configurationInfoList.PushBack(*node);
    return TNQ_OK;
}
