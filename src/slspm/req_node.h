// TEM's bindings of static LSPs to its tunnels, and the shutdown state they carry.
#pragma once

#include "slspm/slsp_data.h"

struct SlspReqKey {
    uint32_t tnlNameId;
    uint32_t lspNameId;
};

// Adds or rebinds, backs the binding up and answers TEM.
Result TNQ_SLSPM_ProcAddSlspReqNode(const TNQ_SLSPM_REQ_NODE_IMAGE_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDelSlspReqNode(const TNQ_SLSPM_REQ_NODE_IMAGE_S& request, TNQ_LOCAL_S& ctx);
// Applies the tunnel's shutdown state to the static LSPs of the name; `tlvType` says whether the binding was
// added or deleted. TEM's smoothing applies its bindings the same way.
Result TNQ_SLSPM_ProcSlspState4SlspReqMsg(const SlspReqKey& key, uint32_t shutdown, uint16_t tlvType, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_BiSlspProcReqMsg(const SlspReqKey& key, uint32_t shutdown, uint16_t tlvType, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLspProcReqMsg(const SlspReqKey& key, uint32_t shutdown, uint16_t tlvType, TNQ_LOCAL_S& ctx);
// The engines' entry of a static LSP names its tunnel, so a new binding downloads it again: that of a
// bidirectional LSP once both directions are there, that of a static CR-LSP once it is.
void TNQ_SLSPM_DownloadBoundSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
// To the standby and the backup database, if the binding is there.
Result TNQ_SLSPM_BackupSlspReqNode(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
