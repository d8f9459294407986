// Small services of the store that belong to no single kind of block.
#include "store/tools.h"

#include "store/oam.h"
#include "tnq/memory.h"
#include "zok/crypt.h"

// Answers small questions for other code, such as an LSP's type, a product with an upper limit or
// a random number, and frees two kinds of leftover data.
uint16_t TNQ_GetLspTypeByXcIndex(uint32_t xcIndex, const TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    return lsp ? lsp->LspType : 0;
}

uint64_t TNQ_Uint64Mut(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

uint32_t TNQ_Random(uint32_t bound) {
    std::array<uint8_t, sizeof(be32)> bytes{};
    if (CRYPT_random(bytes) != ZOK_OK) return 0;
    // Multiplied in 64 bits, where two 32-bit factors cannot overflow. With a bound of 10, a draw
    // of 0x80000000 gives 5.
    return static_cast<uint32_t>(uint64_t{bound} * Raw(Load<be32>(bytes)) / UINT32_MAX);
}

bool TNQ_TAVU_HealthCmdIsOpen(const TNQ_LOCAL_S& ctx) {
    switch (ctx.config.ucTavuAppSwitch) {
        case HealthSwitch::Off: return false;
        case HealthSwitch::On: return true;
        // Neither on nor off for the application, so the global switch decides.
        default: return ctx.config.ucTavuGlobalSwitch;
    }
}

void TNQ_DestroyEgressOamTree(TNQ_LOCAL_S& ctx) {
    while (TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.PopFirst()) {
        // The node is in two trees and has to leave the second as well before it is freed.
        ctx.lsps.egressOamByBackwardTunnel.Erase(*node);
        TNQ_FreeAlarmMismatchMem(node->mismatch);
        TNQ_Delete(node);
    }
}

void TNQ_FreeAllAgingLogData(TNQ_LOCAL_S& ctx) {
    // The pointer is cleared, so a second call finds nothing to free.
    for (AgingLog& log : ctx.lsps.agingLogs) TNQ_Delete(std::exchange(log.text, nullptr));
}
