// Construction. It builds the context and registers with the platform's services, but talks to no peer:
// work begins with the HA agent's START_WORK.
#include "channels/ifm.h"
#include "display/black_box.h"
#include "display/display.h"
#include "frame/debug.h"
#include "frame/jobs.h"
#include "frame/lifecycle.h"
#include "frame/patch.h"
#include "frame/peers.h"
#include "frame/pipe.h"
#include "frame/statistics.h"
#include "frame/support_channel.h"
#include "frame/timers.h"
#include "ha/overload.h"
#include "kot/kot.h"
#include "liveness/crc.h"
#include "selfping/socket.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "tnq/memory.h"
#include "zok/cpu_load.h"
#include "zok/pipe.h"
#include "zok/qwixt.h"

namespace {

constexpr Result kNoContext = 0x22801075;
constexpr uint32_t kNotSet = 0xFFFFFFFF;

constexpr uint32_t kMemCategory = 252;
constexpr uint32_t kMemKind = 2;
constexpr uint32_t kCpuThresholdPercent = 30;

// In the message manager's own job library; no row of the component's table.
constexpr uint32_t kMmgrJobType = 29;

Result TNQ_MemHandleInit(TNQ_LOCAL_S& ctx) {
    for (size_t i = 0; i < TNQ_MEM_HANDLE_COUNT; ++i) {
        const uint32_t id = TNQ_MemHandleId(static_cast<MemClass>(i + 1));
        const ZOK_RESULT result =
            ZOK_HandleInitialize_Ex(ctx.self.TnqCid, id, kMemCategory, kMemKind, ctx.memory.handles[i]);
        if (result != ZOK_OK) {
            TNQ_LAST_ERROR(ctx, ErrorType::MemoryInit, "Memory handle initilization failed,return %d", result);
            return result;
        }
    }
    return TNQ_OK;
}

Result TNQ_InitLocalValues(TNQ_LOCAL_S& ctx) {
    IdentityState& self = ctx.self;
    self.LsrID = self.LocationID = self.ComponentType = kNotSet;
    self.TnqRowStatus = self.TnqAdminStatus = self.TnqOperStatus = kNotSet;
    self.startTick = KEW_GetCpuTick();
    ctx.work.CompWorkMode = TNQ_HA_ROLE_UNKNOWN;

    if (ZOK_RESULT result = ZOK_GetEnvValue(ZOK_ENV_VR_ID, self.VrIndex); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get VRID,[ErrCode = %u]", result);
        self.VrIndex = 0;
    }
    if (ZOK_RESULT result = ZOK_GetEnvValue(ZOK_ENV_LR_ID, self.LrIndex); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get LRID,[ErrCode = %u]", result);
        self.LrIndex = 0;
    }
    TNQ_INFO(ctx, "Get LRID %u, VRID %u.", self.LrIndex, self.VrIndex);

    if (Result result = TNQ_SCH_KOT_Init(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Init kot failed, the code = %u.", result);
        return result;
    }
    TNQ_InitSocket(ctx);
    ctx.fes.FesTableState = fesi::kTableComplete;
    return TNQ_OK;
}

void TNQ_InitCfgData(TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "TNQ init cfg data."); }

// A failure shows when the support channel cannot be made.
void TNQ_CreateMmgrLib(TNQ_LOCAL_S& ctx) {
    const QWIXT_LIB_PARA_S parameters{
        .stAppHandle = TNQ_MemHandle(MemClass::MessageManager, ctx),
        .ucPtNo = ctx.memory.partition,
        .triggerType = ZOK_JOB_MSG_MMGR,
        .triggerPriority = TNQ_TRIGGER_PRIORITY,
        .uiSendId = ctx.self.TnqCid,
        .uiJobType = kMmgrJobType,
    };
    TNQ_INFO(ctx, "Mmgr param is [stAppHandle = %d],[ucPtNo = %d], [uiSendId = %d], [uiJobType = %d]",
             TNQ_MemHandleId(MemClass::MessageManager), parameters.ucPtNo, parameters.uiSendId, parameters.uiJobType);
    ctx.peers.mmgrLib = QWIXT_CreateLibEx(parameters, TNQ_JobUpdateProtectTimer, &ctx);
}

Result InitMemory(TNQ_LOCAL_S& ctx) {
    if (Result result = TNQ_MemHandleInit(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "ERROR: Failed to initialize Memory handel.");
        return result;
    }
    if (Result result = KEW_HandleInitializeByCid(ctx.self.TnqCid, ctx.memory.appHandle); result != ZOK_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::MemoryInit, "Initialize app handle failed, [uiRet = 0x%x]", result);
        return result;
    }
    ctx.memory.partition = g_ucSysMemPtNo;
    return TNQ_OK;
}

Result InitPipeReception(TNQ_LOCAL_S& ctx) {
    if (Result result = WUN_PipeMsgProcessFuncRegister(ctx.self.TnqCid, TNQ_PipeRecv); result != ZOK_OK) {
        TNQ_ERROR(ctx, "pipe register fail, the ret code = %u.", result);
        return TNQ_ERR_FAILED;
    }
    if (Result result = TNQ_CreatePipeDataPacket(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "create Pipe data Packet fail, the ret code = %u.", result);
        return TNQ_ERR_FAILED;
    }
    if (TNQ_CreatePipeRecvBuffer(ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "malloc pipe recv buffer failed.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Result Build(TNQ_LOCAL_S& ctx) {
    TNQ_IfmInitCallBackInfo(ctx);
    if (Result result = InitMemory(ctx); result != TNQ_OK) return result;
    TNQ_InitCommCompInfo(ctx, true);
    if (TNQ_TimerInit(ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Init the timer failed");
        return TNQ_ERR;
    }
    if (Result result = TNQ_InitLocalValues(ctx); result != TNQ_OK) return result;
    TNQ_InitCfgData(ctx);
    if (Result result = TNQ_JobInit(ctx); result != TNQ_OK) return result;
    TNQ_CreateMmgrLib(ctx);

    TNQ_InitGenDebugLib(ctx);
    TNQ_InitFlowStat(ctx);
    TNQ_ResetAllLastErr(ctx);
    TNQ_InitBlackBoxInfo(ctx);
    TNQ_IfmRegCallBackInfo(IfmNotice::Crc, TNQ_ProIfmCrcNotify, ctx);
    TNQ_IfmRegCallBackInfo(IfmNotice::GroupId, TNQ_ProIfmIfGroupIdNotify, ctx);

    if (Result result = TNQ_CreateDruMmgrInst(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Create Dru Mmgr Inst fail, the code = %u.", result);
        return result;
    }
    if (Result result = TNQ_DSYNC_InitLib(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Init Data Sync Lib fail, the ret code = %u.", result);
        return result;
    }
    TNQ_SLSPM_Init(ctx);
    TNQ_LSPCI_RegNotifyLsp(TNQ_SLSPM_RecvTnqNotifySlspInfo, ctx);
    if (Result result = InitPipeReception(ctx); result != TNQ_OK) return result;
    ctx.work.tracksDropSources = true;
    return TNQ_OK;
}

Result Register(uint32_t componentId, TNQ_LOCAL_S& ctx) {
    TNQ_InitPmLib(ctx);
    if (DRU_SubscribeCpuReliOvLoad(componentId, DRU_CPU_REGION_DEFAULT) != ZOK_OK) {
        TNQ_ERROR(ctx, "Subscribe DRU CPU Overload failed");
    }
    if (DRU_SetThreshold(componentId, kCpuThresholdPercent, DRU_CPU_REGION_DEFAULT) != ZOK_OK) {
        TNQ_ERROR(ctx, "DRU CPU Overload DEFAULTCPUREGION failed");
    }
    TNQ_HA_SubMemOverloadState(componentId, ctx);

    Result result = TNQ_PAT_WillBePatchedFuncWhenPatchDeactive(ctx);
    TNQ_INFO(ctx, "\n TNQ_PAT_WillBePatchedFuncWhenPatchDeactive in the stage3 !uiRet = %u \n", result);
    result = TNQ_PAT_WillBePatchedFuncWhenPatchActive(ctx);
    TNQ_INFO(ctx, "\n TNQ_PAT_WillBePatchedFuncWhenPatchActive in the stage3 !uiRet = %u \n", result);
    return result;
}

}  // namespace

Result TNQ_Initialize(uint32_t pid, uint32_t componentId, void* storage) {
    if (pid == 0 || componentId == 0 || !storage) return TNQ_ERR;

    // This empties every tree and list, and zeroes each field that has no initial value of its own.
    auto& ctx = *new (storage) TNQ_LOCAL_S();
    ctx.self.TnqPid = pid;
    ctx.self.TnqCid = componentId;

    const Result result = Build(ctx);
    if (result != TNQ_OK) TNQ_Destruct(&ctx);
    return result;
}

int32_t TNQ_Construct(uint32_t stage, uint32_t pid, uint32_t componentId, void* context) {
    if (pid == 0 || componentId == 0) return TNQ_ERR;
    if (stage == TNQ_STAGE_IDLE) return TNQ_OK;

    Result result = TNQ_OK;
    if (stage == TNQ_STAGE_INITIALIZE) {
        if (!context) context = ZOK_CompLocalCreate(componentId, sizeof(TNQ_LOCAL_S));
        if (!context) return kNoContext;
        result = TNQ_Initialize(pid, componentId, context);
    }
    if (!context) return TNQ_ERR;

    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    if (stage == TNQ_STAGE_REGISTER) {
        result = Register(componentId, ctx);
    } else if (stage != TNQ_STAGE_INITIALIZE) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "Incorrect construct stage.");
        return TNQ_ERR;
    }
    if (result != TNQ_OK) TNQ_ERROR(ctx, "TNQ initialization failed at COMP construct stage %d.", stage);
    return result;
}
