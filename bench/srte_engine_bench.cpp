// The engine's side of segment routing at scale: N SR-TE LSPs (half of them with IPv6 keys), with 10,000 each
// of stick labels, binding SIDs and SRv6 LSPs beside them. The objects are put into the store directly, as no
// simulated client asks for them; what is measured is their download to an engine and the resynchronisation of
// a restarted one. The SRv6 stage passes over the IPv6 SR-TE LSPs and the last stage over the SRv6 ones, so a
// call may walk much of that tree: the longest call tells whether that stays short. Each figure is the time
// inside the component per object; a batch message without an object would be counted.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "fes/feature_download.h"
#include "store/lsp.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/context.h"
#include "tnq/memory.h"

namespace {

using namespace sim;

constexpr uint32_t kEachOther = 10'000;

struct SrRouter : Router {
    explicit SrRouter(uint32_t srTeLsps) {
        StartAll();
        Settle();
        OnMaster([&](TNQ_LOCAL_S& ctx) {
            for (uint32_t n = 1; n <= srTeLsps; ++n) AddSrTeLsp(n, n % 2 == 0, ctx);
            for (uint32_t n = 1; n <= kEachOther; ++n) {
                AddSrhLsp(n, ctx);
                AddStickLabel(n, ctx);
                AddBindingSid(n, ctx);
            }
        });
    }

    template <class Work>
    void OnMaster(Work work) {
        const zok::Board::Scope scope{Master().Platform()};
        work(*static_cast<TNQ_LOCAL_S*>(Master().Platform().ComponentContext()));
    }

    struct Request : TNQ_COMMON_LSP_MSG_S {
        explicit Request(const TNQ_LSP_KEY_S& key) : TNQ_COMMON_LSP_MSG_S{} {
            stLspKey = key;
            usLspKind = Raw(key.type);
            ucLsrRole = NodeRole::Ingress;
        }
    };

    static Ipv6Ends EndsOf(uint32_t n) {
        Ipv6Ends ends{};
        ends.ingress = {0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        ends.egress = {0x20,
                       2,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       static_cast<uint8_t>(n >> 24),
                       static_cast<uint8_t>(n >> 16),
                       static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(n)};
        return ends;
    }

    static TNQ_SRTE_STACK_CB_S& NewStack(uint8_t flag, TNQ_LOCAL_S& ctx) {
        auto& stack = *TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
        TNQ_AllocOutsegIndex(stack.LabelStackIndex, IndexMode::Fresh, ctx);
        stack.Flag = flag;
        stack.LabelNum = 3;
        stack.labels = {{{16001, 0}, {16002, 0}, {16003, 0}}};
        return stack;
    }

    // Tunnel ids and egresses vary together, so that the two kinds of the IPv6 tree lie interleaved.
    static void AddSrTeLsp(uint32_t n, bool ipv6, TNQ_LOCAL_S& ctx) {
        const auto id = static_cast<uint16_t>(n);
        const TNQ_LSP_KEY_S key = ipv6 ? MakeIpv6LspKey(LspKeyType::Ipv6, id, 1, EndsOf(n))
                                       : MakeLspKey(LspKeyType::SrTe, id, 1, {n, 0x01010101, 0x01010101, 0});
        TNQ_LSP_CB_S& lsp = *TNQ_CreateLspCb(Request(key), IndexMode::Fresh, ctx);
        lsp.LspType |= TNQ_LSP_TYPE_SRTE;
        TNQ_SRTE_STACK_CB_S& stack = NewStack(TNQ_STACK_OF_LSP, ctx);
        stack.lsp = &lsp;
        TNQ_AttachSrTeLspStack(lsp, stack, ctx);
    }

    static void AddSrhLsp(uint32_t n, TNQ_LOCAL_S& ctx) {
        const TNQ_LSP_KEY_S key = MakeIpv6LspKey(LspKeyType::Srh, static_cast<uint16_t>(n), 1, EndsOf(n * 5));
        TNQ_LSP_CB_S& lsp = *TNQ_CreateLspCb(Request(key), IndexMode::Fresh, ctx);
        lsp.LspType = TNQ_LSP_TYPE_SRH;
        auto& stack = *TNQ_New<TNQ_SRH_SID_STACK_S>(MemClass::OutSegment, ctx);
        TNQ_AllocOutsegIndex(stack.SIDStackIndex, IndexMode::Fresh, ctx);
        stack.lsp = &lsp;
        stack.Flag = TNQ_STACK_OF_LSP;
        stack.SIDNum = 3;
        lsp.Ipv6SIDLsp = &stack;
    }

    static void AddStickLabel(uint32_t n, TNQ_LOCAL_S& ctx) {
        Request request(MakeLspKey(LspKeyType::P2p, 1, 1, {}));
        request.uiStickLabel = 100'000 + n;
        request.uiPlspId = n;
        TNQ_STICK_LABEL_CB_S& stickLabel = *TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx);
        TNQ_SRTE_STACK_CB_S& stack = NewStack(TNQ_STACK_OF_STICK_LABEL, ctx);
        stack.stickLabel = &stickLabel;
        stickLabel.SrteLabeStack = &stack;
    }

    static void AddBindingSid(uint32_t n, TNQ_LOCAL_S& ctx) {
        TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
        request.stTunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 0x09090909, static_cast<uint16_t>(n), 0x01010101);
        request.usTunnelType = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        request.uiStId = n;
        TNQ_TUNNEL_CB_S& tunnel = *TNQ_CreateTunnelCb(request, ctx);
        tunnel.BindingSid = 200'000 + n;
        TNQ_CreateBindingSidCb(tunnel.BindingSid, n, ctx);
    }

    size_t EngineObjects() const {
        const ForwardingTables& t = engine.tables;
        return t.labelStacks.size() + t.srTeIlms.size() + t.sidStacks.size() + t.bindingSids.size();
    }

    template <class Action>
    void Measure(benchmark::State& state, Action action) {
        for (auto _ : state) {
            firstBoard.usage = secondBoard.usage = {};
            const uint64_t emptyBefore = engine.counts.emptyBatchMessages;
            const size_t objects = action();
            using Seconds = std::chrono::duration<double>;
            const double total = Seconds(firstBoard.usage.total + secondBoard.usage.total).count();
            const double longest =
                Seconds(std::max(firstBoard.usage.longestCall, secondBoard.usage.longestCall)).count();
            state.SetIterationTime(total);
            state.counters["us_per_object"] = objects == 0 ? 0 : total * 1e6 / static_cast<double>(objects);
            state.counters["longest_call_ms"] = longest * 1e3;
            bench::CountOnCpu(state, objects, {&firstBoard.usage, &secondBoard.usage});
            state.counters["empty_messages"] = static_cast<double>(engine.counts.emptyBatchMessages - emptyBefore);
        }
    }
};

// Every object is queued to the engine, and the channel packs and sends them.
void Download(benchmark::State& state) {
    SrRouter router(static_cast<uint32_t>(state.range(0)));
    router.Measure(state, [&] {
        router.OnMaster([](TNQ_LOCAL_S& ctx) {
            for (TNQ_LSP_CB_S& lsp : ctx.lsps.byKey) {
                if (lsp.SrteLabeStack) TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_UPDATE, ctx);
            }
            for (TNQ_LSP_CB_S& lsp : ctx.lsps.ipv6ByKey) {
                if (lsp.SrteLabeStack) TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_UPDATE, ctx);
                if (lsp.Ipv6SIDLsp) TNQ_DownloadToAllFESForSrhSidStack(*lsp.Ipv6SIDLsp, FESI_OPER_UPDATE, ctx);
            }
            for (const TNQ_STICK_LABEL_CB_S& stickLabel : ctx.lsps.stickLabelsByLabel) {
                TNQ_DownloadToAllFESForSrTeStickLabel(stickLabel, FESI_OPER_UPDATE, ctx);
            }
            for (const TNQ_BINDING_SID_CB_S& bindingSid : ctx.lsps.bindingSids) {
                TNQ_DownloadToAllFESForBindingSid(bindingSid, MakeOper(FESI_OBJ_BINDING_SID, FESI_OPER_UPDATE), ctx);
            }
        });
        router.Settle();
        return router.EngineObjects();
    });
}

// A restarted engine is sent everything again.
void Resync(benchmark::State& state) {
    SrRouter router(static_cast<uint32_t>(state.range(0)));
    router.Measure(state, [&] {
        router.engine.Restart();
        router.Settle();
        return router.EngineObjects();
    });
}

BENCHMARK(Download)->Name("srte/download")->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Resync)
    ->Name("srte/resync")
    ->Arg(0)
    ->Arg(100'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
