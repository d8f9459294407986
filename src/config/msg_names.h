// The names of the interfaces' message types, for the prefix of a kept error. Each is a constant text,
// and "-" stands for a type or an interface without a name.
#pragma once

#include "tnq/wire.h"

const char* TNQ_OrgMsgTypeToRecord(Interface interface, uint32_t msgType);

const char* TNQ_OrgTnlmiMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgTnqiMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgZobaniMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgGfdiMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgBfdiMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgFesiMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgTebwiMsgTypeToRecord(uint32_t msgType);
const char* TNQ_OrgTnqHaiMsgTypeToRecord(uint32_t msgType);
