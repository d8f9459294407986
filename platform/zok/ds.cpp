#include "zok/ds.h"

#include "host/board.h"
#include "host/statistics.h"
#include "zok/memory.h"

struct DS_LIB_S {
    zok::DataSyncs* syncs;
};

DS_LIB DS_InitLib(const DS_LIB_PARA_S& parameters) {
    DS_LIB lib = ZOK_New<DS_LIB_S>(parameters.memory);
    if (lib) lib->syncs = &zok::Service<zok::DataSyncs>();
    return lib;
}

void DS_DestroyLib(DS_LIB& lib) {
    ZOK_Delete(lib);
    lib = nullptr;
}

ZOK_RESULT DS_AddBeginTimeStamp(DS_LIB lib, uint32_t peerPid, std::string_view key) {
    if (!lib) return ZOK_ERR;
    auto& sync = lib->syncs->byPeerAndKey[{peerPid, std::string(key)}];
    if (sync.endMs != 0) sync = {};
    if (sync.beginMs == 0) sync.beginMs = ZOK_SystimeMs();
    return ZOK_OK;
}

ZOK_RESULT DS_AddEndTimeStamp(DS_LIB lib, uint32_t peerPid, std::string_view key) {
    if (!lib) return ZOK_ERR;
    const auto found = lib->syncs->byPeerAndKey.find({peerPid, std::string(key)});
    if (found != lib->syncs->byPeerAndKey.end() && found->second.endMs == 0) found->second.endMs = ZOK_SystimeMs();
    return ZOK_OK;
}

ZOK_RESULT DS_AddDataStatistics(DS_LIB lib, uint32_t peerPid, std::string_view key, uint32_t type, uint32_t count) {
    if (!lib) return ZOK_ERR;
    lib->syncs->byPeerAndKey[{peerPid, std::string(key)}].countsByType[type] += count;
    return ZOK_OK;
}

ZOK_RESULT DS_ProcDsCfgMsg(DS_LIB lib) {
    if (!lib) return ZOK_ERR;
    lib->syncs->lastReport = lib->syncs->byPeerAndKey;
    return ZOK_OK;
}
