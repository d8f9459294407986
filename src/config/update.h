// Configuration updates. One message is one transaction: its atoms are decoded and answered first, and
// only then are the views' changes applied.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

// What a configuration handler answers for an operation that it cannot carry out.
inline constexpr Result TNQ_ERR_CFG = 1;
// What a view's decoder gives for a change that its handler would refuse: the atom is answered with
// TNQ_ERR_CFG, and nothing waits to be applied.
inline constexpr Result TNQ_CFG_REFUSED = 4404;

// One atom of an update or an action.
struct ConfigurationAtom {
    QOB_OP_E opCode;
    uint16_t sequence;
    uint32_t classId;
    Bytes record;  // at least as long as its class's layout
};

Result TNQ_ProcCfgUpdateReq(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecodeCfgUpdateAtomBlock(const QOB_ATOM_S& block, ConfigurationAtom& atom, TNQ_LOCAL_S& ctx);
Result TNQ_GetAtomData(const QOB_ATOM_S& block, ConfigurationAtom& atom, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTavuSwitch(Bytes record, QOB_OP_E opCode, uint32_t classId, TNQ_LOCAL_S& ctx);

// The size of a view's record; 0 for a class that is none of the component's views.
uint16_t TNQ_ViewRecordSize(uint32_t classId);

// A view's decoder prepares a node, fills its data from the record and appends it to `configurationInfoList`.
using ViewDecoder = Result(const QOB_ATOM_S& block, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
using ConfigurationInfoHandler = Result(const TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx);

// The atom's record, and a node with `dataSize` zeroed bytes of data. A failure leaves nothing allocated.
Result TNQ_PrepareRecAndDecDataBlock(const QOB_ATOM_S& block, Bytes& record, size_t dataSize,
                                     TNQ_CFG_INFO_NODE_S*& node, TNQ_LOCAL_S& ctx);

// Applies and frees the nodes in order. The result is the last one's.
Result TNQ_ProcCfgInfoList(ConfigurationInfoList& list, TNQ_LOCAL_S& ctx);
ConfigurationInfoHandler TNQ_ProcCfgInfo;
ConfigurationInfoHandler TNQ_ProcCfgByCfgInfoType;
void TNQ_IncLocalCfqSeq(TNQ_LOCAL_S& ctx);
void TNQ_FreeCfgListNode(TNQ_CFG_INFO_NODE_S& node, TNQ_LOCAL_S& ctx);

// For the tear-down: drops the changes that still wait.
void TNQ_FreeCfgInfoList(TNQ_LOCAL_S& ctx);
