// Mutations that keep an input in shape. Flipping bytes alone would nearly always break a length, and the
// message would be turned away at the door; so steps are changed one at a time, and within a message one TLV
// at a time, with the lengths around it put right.
#include "fuzz/input.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzz {
namespace {

using sim::Payload;

constexpr unsigned kMostChanges = 3;
constexpr size_t kLongestFixedPart = 128;
constexpr uint32_t kTlvTypes = 200;  // nearly all of every interface lie below

// A message or a TLV: a fixed part and the TLVs behind it.
struct Node {
    uint16_t type = 0;
    Payload fixed;
    std::vector<Node> children;
};

bool AreTlvs(Bytes bytes, size_t offset) {
    TlvReader reader(bytes, offset);
    while (auto tlv = reader.Next()) {
        if (tlv->value.empty()) return false;
    }
    return reader.AtEnd();
}

// No layouts are known here: the TLVs are taken to begin at the first word from which their lengths add up.
Node Parse(uint16_t type, Bytes bytes, size_t start = 0) {
    while (start < bytes.size() && start <= kLongestFixedPart && !AreTlvs(bytes, start)) start += sizeof(be32);
    if (start > kLongestFixedPart || start > bytes.size()) start = bytes.size();
    Node node{type, {bytes.begin(), bytes.begin() + start}};
    TlvReader reader(bytes, start);
    while (auto tlv = reader.Next()) node.children.push_back(Parse(tlv->type, tlv->value));
    return node;
}

Node ParseMessage(Bytes message) { return Parse(0, message, 2 * sizeof(be32)); }

Payload Serialise(const Node& node) {
    Payload bytes = node.fixed;
    for (const Node& child : node.children) {
        const Payload value = Serialise(child);
        const TlvHeader header{child.type, static_cast<uint16_t>(value.size())};
        bytes.insert(bytes.end(), BytesOf(header).begin(), BytesOf(header).end());
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    return bytes;
}

void Collect(Node& node, std::vector<Node*>& all) {
    all.push_back(&node);
    for (Node& child : node.children) Collect(child, all);
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : random_(seed) {}

    void Mutate(Input& input) {
        if (input.steps.empty() || random_.Percent(5)) return Insert(input.steps, NewEvent());
        if (random_.Percent(2)) {
            input.scene = random_.Below(kSceneBits + 1);
            return;
        }
        Step& step = Pick(input.steps);
        switch (random_.Below(20)) {
            case 0: return Erase(input.steps);
            case 1: return Insert(input.steps, step);
            case 2: return std::swap(step, Pick(input.steps));
            case 3: step.options ^= 1 << random_.Below(8); return;
            case 4: step.kind = Kind(random_.Below(Raw(Kind::MessagesEnd))); return;
            case 5: return MutateBytes(step.data, true);
            case 6:
            case 7: return MutateBytes(step.data, false);
            default: return EditTlv(step, [&](Node& node) { Mutate(node); });
        }
    }

    // Takes over one TLV, one step, or all of the other's steps.
    void Cross(Input& input, Input other) {
        if (other.steps.empty()) return;
        if (input.steps.empty() || random_.Percent(30)) return Insert(input.steps, Pick(other.steps));
        if (random_.Percent(30)) {
            input.steps.insert(Place(input.steps), other.steps.begin(), other.steps.end());
            return;
        }
        Node donor = ParseMessage(Pick(other.steps).data);
        EditTlv(Pick(input.steps), [&](Node& node) { Insert(node.children, PickNode(donor)); });
    }

private:
    template <class T>
    T& Pick(std::vector<T>& items) {
        return items[random_.Below(items.size())];
    }

    template <class T>
    typename std::vector<T>::iterator Place(std::vector<T>& items) {
        return items.begin() + random_.Below(items.size() + 1);
    }

    template <class T>
    void Insert(std::vector<T>& items, T item) {
        items.insert(Place(items), std::move(item));
    }

    template <class T>
    void Erase(std::vector<T>& items) {
        items.erase(items.begin() + random_.Below(items.size()));
    }

    Node& PickNode(Node& root) {
        std::vector<Node*> all;
        Collect(root, all);
        return *Pick(all);
    }

    void EditTlv(Step& step, const std::function<void(Node&)>& edit) {
        Node message = ParseMessage(step.data);
        edit(PickNode(message));
        step.data = Serialise(message);
    }

    Step NewEvent() {
        const auto kind = Kind(Raw(Kind::Wait) + random_.Below(Raw(Kind::EventsEnd) - Raw(Kind::Wait)));
        const auto amount = static_cast<uint8_t>(random_.Below(random_.Percent(50) ? 16 : 256));
        return {kind, static_cast<uint8_t>(random_.Percent(20) ? kSecondBoard : 0), {amount}};
    }

    void MutateBytes(Payload& bytes, bool mayResize) {
        const size_t size = bytes.size();
        bytes.resize(mayResize || size == 0 ? size + kLongestFixedPart : size);
        const size_t mutated = LLVMFuzzerMutate(bytes.data(), size, bytes.size());
        bytes.resize(mayResize ? mutated : size);
    }

    void Mutate(Node& node) {
        const bool hasChildren = !node.children.empty();
        switch (random_.Below(12)) {
            case 0: node.type = random_.Below(kTlvTypes); return;
            case 1:
            case 2: {
                const auto type = static_cast<uint16_t>(random_.Below(kTlvTypes));
                return Insert(node.children, {type, Payload(sizeof(be32) * (1 + random_.Below(16)), random_.Below(2))});
            }
            case 3: return hasChildren ? Erase(node.children) : MutateBytes(node.fixed, true);
            case 4: return hasChildren ? Insert(node.children, Pick(node.children)) : MutateBytes(node.fixed, true);
            case 5:
            case 6:
                // Most fields are flags, kinds and counts.
                if (!node.fixed.empty()) Pick(node.fixed) = random_.Below(random_.Percent(70) ? 8 : 256);
                return;
            default: return MutateBytes(node.fixed, false);
        }
    }

    sim::Random random_;
};

// An input that has grown too long loses its end.
size_t Store(const Input& input, uint8_t* out, size_t maxSize) {
    const Payload bytes = input.Encode();
    return std::copy_n(bytes.begin(), std::min(bytes.size(), maxSize), out) - out;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    Input input = Input::Decode({data, size});
    Mutator mutator(seed);
    // Setting the scene costs far more than playing a step, so each run tries a few changes.
    for (unsigned changes = 1 + seed % kMostChanges; changes != 0; --changes) mutator.Mutate(input);
    return Store(input, data, maxSize);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data, size_t size, const uint8_t* other, size_t otherSize,
                                            uint8_t* out, size_t maxSize, unsigned seed) {
    Input input = Input::Decode({data, size});
    Mutator(seed).Cross(input, Input::Decode({other, otherSize}));
    return Store(input, out, maxSize);
}

}  // namespace fuzz
