// The registry of performance classes. The host decides when to collect them.
#include "zok/pm.h"

#include "host/board.h"
#include "host/statistics.h"
#include "zok/memory.h"

using zok::Performance;

struct PM_LIB_S {
    Performance* registry;
};

namespace {

template <class Change>
ZOK_RESULT ChangeClass(PM_LIB lib, PM_CLASS_KEY_S key, Change change) {
    if (!lib || !lib->registry->classes.contains(key)) return ZOK_ERR;
    change(lib->registry->classes.at(key));
    return ZOK_OK;
}

ZOK_RESULT PassOn(PM_LIB lib, Performance::Input input, Bytes bytes) {
    if (!lib) return ZOK_ERR;
    if (lib->registry->onInput) lib->registry->onInput(input, bytes);
    return ZOK_OK;
}

}  // namespace

std::optional<std::map<std::string, uint32_t>> Performance::Collect(PM_CLASS_KEY_S key,
                                                                    const std::string& object) const {
    const auto found = classes.find(key);
    if (found == classes.end()) return std::nullopt;
    const Class& kind = found->second;
    if (std::ranges::find(kind.objects, object) == kind.objects.end()) return std::nullopt;

    std::vector<PM_VALUE_S> values(kind.attributes.size());
    const auto count = static_cast<uint32_t>(values.size());
    if (kind.collect(key.virtualRouterId, key.classId, object.c_str(), values.data(), count, context) != PM_COLLECTED) {
        return std::nullopt;
    }
    std::map<std::string, uint32_t> figures;
    for (size_t i = 0; i < values.size(); ++i) figures[kind.attributes[i]] = values[i].value;
    return figures;
}

PM_LIB PM_InitLib(const PM_LIB_PARA_S& parameters) {
    PM_LIB lib = ZOK_New<PM_LIB_S>(parameters.memory);
    if (!lib) return nullptr;
    lib->registry = &zok::Service<Performance>();
    lib->registry->context = parameters.context;
    return lib;
}

void PM_DestroyLib(PM_LIB& lib) {
    if (!lib) return;
    lib->registry->classes.clear();
    ZOK_Delete(lib);
    lib = nullptr;
}

uint32_t PM_METRY_GetSupportFlag(PM_LIB lib) { return lib ? lib->registry->supported : 0; }

ZOK_RESULT PM_HAStateNotify(PM_HA_STATE_E state, PM_LIB lib) {
    if (!lib) return ZOK_ERR;
    lib->registry->state = state;
    return ZOK_OK;
}

ZOK_RESULT PM_METRY_RegisterClassFunc(PM_LIB lib, PM_CLASS_KEY_S key, const char* name, uint32_t periodSeconds,
                                      PM_COLLECT_FUNC collect) {
    if (!lib || !collect) return ZOK_ERR;
    return lib->registry->classes.insert({key, {name, periodSeconds, collect}}).second ? ZOK_OK : ZOK_ERR;
}

ZOK_RESULT PM_METRY_AddObjectFuncEx(PM_LIB lib, PM_CLASS_KEY_S key, uint32_t, const char* name) {
    return ChangeClass(lib, key, [&](Performance::Class& kind) { kind.objects.push_back(name); });
}

ZOK_RESULT PM_METRY_AddAttributeFuncEx(PM_LIB lib, PM_CLASS_KEY_S key, uint32_t, const char* name) {
    return ChangeClass(lib, key, [&](Performance::Class& kind) { kind.attributes.push_back(name); });
}

ZOK_RESULT PM_METRY_SetClassOption(PM_LIB lib, PM_CLASS_KEY_S key, uint32_t option, uint32_t value) {
    return ChangeClass(lib, key, [&](Performance::Class& kind) { kind.options[option] = value; });
}

ZOK_RESULT PM_METRY_UnRegisterClassFunc(PM_LIB lib, PM_CLASS_KEY_S key) {
    return lib && lib->registry->classes.erase(key) != 0 ? ZOK_OK : ZOK_ERR;
}

bool PM_IsPmClass(uint32_t classId) { return classId >= PM_FIRST_CLASS && classId <= PM_LAST_CLASS; }

ZOK_RESULT PM_ParsePmAtomBlock(const QOB_ATOM_S& atom, PM_LIB lib) {
    return PassOn(lib, Performance::Input::Update, atom.block);
}

ZOK_RESULT PM_ParsePmAtomBlockAction(const QOB_ATOM_S& atom, PM_LIB lib) {
    return PassOn(lib, Performance::Input::Action, atom.block);
}

ZOK_RESULT PM_ParsePmAtomBlockQuery(const QOB_ATOM_S& atom, PM_LIB lib, const YAX_MSG_S&, QOB_RESPONSE_S&) {
    return PassOn(lib, Performance::Input::Query, atom.block);
}

ZOK_RESULT PM_RecvTimerMsg(Bytes body, PM_LIB lib) { return PassOn(lib, Performance::Input::Timer, body); }
