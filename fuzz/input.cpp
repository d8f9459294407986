/*
 * Turns the fuzzer's flat bytes into a scene with its steps, and back, so that steps can be edited
 * whole and written out again.
 */
#include "fuzz/input.h"

namespace fuzz {
namespace {

struct StepHead {
    uint8_t kind;
    uint8_t options;
    be16 length;
};

}  // namespace

Input Input::Decode(Bytes bytes) {
    Input input{.scene = Load<uint8_t>(bytes)};
    // Trailing bytes too few for a head are dropped, as is all that follows the 48th step.
    for (size_t at = sizeof(scene); Holds<StepHead>(bytes, at) && input.steps.size() < kMaxSteps;) {
        const auto head = Load<StepHead>(bytes, at);
        const Bytes data = Slice(bytes, at + sizeof(head), head.length);
        input.steps.push_back({Kind{head.kind}, head.options, {data.begin(), data.end()}});
        // Advances by the bytes taken: with 5 of data, 4 + 5 = 9.
        at += sizeof(head) + data.size();
    }
    return input;
}

sim::Payload Input::Encode() const {
    sim::Payload bytes{scene};
    for (const Step& step : steps) {
        const StepHead head{Raw(step.kind), step.options, static_cast<uint16_t>(step.data.size())};
        std::ranges::copy(BytesOf(head), std::back_inserter(bytes));
        std::ranges::copy(step.data, std::back_inserter(bytes));
    }
    return bytes;
}

}  // namespace fuzz
