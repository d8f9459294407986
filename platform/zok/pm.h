// Performance management. A component registers classes of figures; the platform collects them through
// a callback when it sees fit (host/statistics.h).
#pragma once

#include "zok/qob.h"

using PM_LIB = struct PM_LIB_S*;

struct PM_LIB_PARA_S {
    uint32_t pid;
    uint32_t componentId;
    ZOK_MEM_HANDLE memory;
    uint32_t timerOwner;  // marks the library's timer messages
    void* context;
};

PM_LIB PM_InitLib(const PM_LIB_PARA_S& parameters);
// Clears the handle; an empty one is accepted.
void PM_DestroyLib(PM_LIB& lib);

inline constexpr uint32_t PM_SUPPORT_METRY = 2;
uint32_t PM_METRY_GetSupportFlag(PM_LIB lib);

enum PM_HA_STATE_E : uint32_t { PM_HA_STANDBY = 0, PM_HA_MASTER = 1 };
ZOK_RESULT PM_HAStateNotify(PM_HA_STATE_E state, PM_LIB lib);

struct PM_VALUE_S {
    uint32_t dataType;
    uint32_t value;
};
inline constexpr uint32_t PM_DATA_UINT32 = 259;

enum PM_COLLECT_RESULT_E : uint32_t { PM_COLLECTED = 0, PM_UNKNOWN_CLASS = 1, PM_BAD_ARGUMENT = 3 };

// Fills one value for each attribute, in the order in which they were added.
using PM_COLLECT_FUNC = PM_COLLECT_RESULT_E (*)(uint32_t virtualRouterId, uint32_t classId, const char* object,
                                                PM_VALUE_S* values, uint32_t attributeCount, void* context);

struct PM_CLASS_KEY_S {
    uint32_t virtualRouterId;
    uint32_t classId;

    auto operator<=>(const PM_CLASS_KEY_S&) const = default;
};

inline constexpr uint32_t PM_NAMED_BY_TEXT = 2;
inline constexpr uint32_t PM_OPTION_ENABLED = 1;

// All but the first refuse a class that is not registered; the first refuses one that is.
ZOK_RESULT PM_METRY_RegisterClassFunc(PM_LIB lib, PM_CLASS_KEY_S key, const char* name, uint32_t periodSeconds,
                                      PM_COLLECT_FUNC collect);
ZOK_RESULT PM_METRY_AddObjectFuncEx(PM_LIB lib, PM_CLASS_KEY_S key, uint32_t nameType, const char* name);
ZOK_RESULT PM_METRY_AddAttributeFuncEx(PM_LIB lib, PM_CLASS_KEY_S key, uint32_t nameType, const char* name);
ZOK_RESULT PM_METRY_SetClassOption(PM_LIB lib, PM_CLASS_KEY_S key, uint32_t option, uint32_t value);
ZOK_RESULT PM_METRY_UnRegisterClassFunc(PM_LIB lib, PM_CLASS_KEY_S key);

// The operator's requests about performance management, and the library's timers, reach it through
// the component. They are the host's to act on: the library passes them on (host/statistics.h).
inline constexpr uint32_t PM_FIRST_CLASS = 0x0FF03000;
inline constexpr uint32_t PM_LAST_CLASS = 0x0FF030FF;
bool PM_IsPmClass(uint32_t classId);

ZOK_RESULT PM_ParsePmAtomBlock(const QOB_ATOM_S& atom, PM_LIB lib);
ZOK_RESULT PM_ParsePmAtomBlockAction(const QOB_ATOM_S& atom, PM_LIB lib);
ZOK_RESULT PM_ParsePmAtomBlockQuery(const QOB_ATOM_S& atom, PM_LIB lib, const YAX_MSG_S& request,
                                    QOB_RESPONSE_S& response);
ZOK_RESULT PM_RecvTimerMsg(Bytes body, PM_LIB lib);
