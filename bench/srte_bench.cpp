// The batch backup of segment routing at scale: N binding SIDs, N stick labels each with a stack of three
// labels, and N SIDs with what the IPv6 route manager said of them, as the master holds them, sent to a
// standby that joins. Only the time inside the component's entry points counts. A run after which the
// standby lacks any of them is an error, not a figure.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "store/index_pool.h"
#include "store/srh.h"
#include "store/srte.h"
#include "tnq/memory.h"

namespace {

TNQ_LOCAL_S& ContextOf(sim::ControlBoard& board) {
    return *static_cast<TNQ_LOCAL_S*>(board.Platform().ComponentContext());
}

// Each object takes its base plus n, so the two label ranges stay apart up to 100,000 objects of a
// kind. The largest run, 10,000, uses 100000 to 109999 and 200000 to 209999.
constexpr uint32_t kFirstBindingSid = 100'000, kFirstStickLabel = 200'000;

class SegmentRoutedRouter : public sim::Router {
public:
    // Fills the master's store directly, before any standby exists. Measure clears the usage
    // afterwards, so none of this work is in the figures.
    explicit SegmentRoutedRouter(uint32_t count) : count_(count) {
        StartMaster();
        Settle();
        const zok::Board::Scope scope(Master().Platform());
        TNQ_LOCAL_S& ctx = ContextOf(Master());
        for (uint32_t n = 0; n < count; ++n) {
            if (TNQ_BINDING_SID_CB_S* sid = TNQ_CreateBindingSidCb(kFirstBindingSid + n, n + 1, ctx)) {
                sid->LabelState = TNQ_LABEL_STATUS_READY;
            }
            AddStickLabel(kFirstStickLabel + n, n + 1, ctx);
            Ipv6Addr address{0x20, 0x01, 0x0d, 0xb8};
            // The last four bytes carry n in network order, so every SID has an address of its
            // own: n = 258 gives 2001:db8::102. With equal addresses the count in JoinStandby
            // could not reach count_.
            Store<be32>(address, 12, n);
            if (TNQ_SRH_CreateSidInfo(address, ctx)) TNQ_SRH_UpdateSidInfo({address, n, n, 1, 1, 128, 21}, ctx);
        }
    }

    void JoinStandby() {
        StartStandby();
        Settle();
        const TNQ_LOCAL_S& ctx = ContextOf(Standby());
        // The expected number is the one asked for, not what the master holds, so an object that
        // could not be created on the master also ends the run as an error.
        Expect(ctx.lsps.bindingSids.Size() == count_, "the standby lacks binding SIDs");
        Expect(ctx.lsps.stickLabelsByLabel.Size() == count_, "the standby lacks stick labels");
        Expect(ctx.tunnels.sids.Size() == count_, "the standby lacks SIDs");
    }

    void Measure(benchmark::State& state) {
        for (auto _ : state) {
            // Leaves out what the constructor spent on the master.
            firstBoard.usage = secondBoard.usage = {};
            JoinStandby();
            using Seconds = std::chrono::duration<double>;
            const double total = Seconds(firstBoard.usage.total + secondBoard.usage.total).count();
            const double longest =
                Seconds(std::max(firstBoard.usage.longestCall, secondBoard.usage.longestCall)).count();
            state.SetIterationTime(total);
            // Three kinds of object share the time: with a count of 10,000, a total of 0.3 s over
            // 30,000 objects is 10 us each. A stick label and its stack count as one.
            state.counters["us_per_object"] = total * 1e6 / (3.0 * count_);
            state.counters["longest_call_ms"] = longest * 1e3;
            bench::CountOnCpu(state, 3 * count_, {&firstBoard.usage, &secondBoard.usage});
        }
        // Shutting down comes after the loop, outside the timed figures. Its faults go behind
        // those of JoinStandby, and only the first of all is reported.
        std::ranges::move(ShutDown(), std::back_inserter(faults_));
        if (!faults_.empty()) state.SkipWithError(faults_.front().c_str());
    }

private:
    static void AddStickLabel(uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
        TNQ_COMMON_LSP_MSG_S request{};
        request.uiStickLabel = label;
        request.uiPlspId = plspId;
        TNQ_STICK_LABEL_CB_S* stick = TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx);
        auto* stack = stick ? TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx) : nullptr;
        if (!stack) return;
        TNQ_AllocOutsegIndex(stack->LabelStackIndex, IndexMode::Fresh, ctx);
        stack->LabelNum = 3;
        for (uint32_t i = 0; i < 3; ++i) stack->labels[i] = {16000 + i, 1};
        // The flag tells which owner pointer of the stack is set, here stickLabel. Stack and label
        // point at each other and both carry the number of labels, so change these together.
        stack->Flag = TNQ_STACK_OF_STICK_LABEL;
        stack->stickLabel = stick;
        stick->SrteLabeStack = stack;
        stick->LabelNum = 3;
        stick->StickLabelStatus = TNQ_LABEL_STATUS_READY;
    }

    void Expect(bool holds, const char* otherwise) {
        // Only records the fault, so the iteration still finishes and sets its time.
        if (!holds) faults_.push_back(otherwise);
    }

    uint32_t count_;
    std::vector<std::string> faults_;
};

void Backup(benchmark::State& state) {
    SegmentRoutedRouter router(static_cast<uint32_t>(state.range()));
    router.Measure(state);
}

BENCHMARK(Backup)
    ->Name("srte/backup")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
