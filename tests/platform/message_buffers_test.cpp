// The message service's pool of buffers: a message takes a kept buffer of the least room that holds it, the pool
// keeps a few of each room whatever the messages were, and the host's top-up leaves one of each room that it
// covers. The pool is the thread's, so each test first empties the rooms that it looks at.
#include "host/sanitizers.h"
#include "tests/support/platform_test.h"
#include "zok/yax.h"

namespace {

class MessageBuffers : public PlatformTest {
protected:
    void SetUp() override {
#if defined(ZOK_ADDRESS_SANITIZER)
        GTEST_SKIP() << "under the address sanitizer every message has a buffer of its own";
#endif
    }

    // Empties the kept buffers of the room of a message of `size`: those it holds are given back on return.
    static std::vector<YaxMessage> Drain(size_t size) {
        std::vector<YaxMessage> held;
        for (int n = 0; n < 16; ++n) held.emplace_back(size);
        return held;
    }
};

TEST_F(MessageBuffers, AMessageOfANewSizeHasTheBufferKeptForItsRoom) {
    struct Case {
        size_t first, then;
        bool sameRoom;
    };
    for (const Case& c : {Case{100, 120, true}, Case{1, 64, true}, Case{65, 128, true}, Case{4000, 2400, true},
                          Case{128, 129, false}, Case{2048, 2049, false}, Case{64, 65, false}}) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.then);
        const std::vector<YaxMessage> held = Drain(c.first);
        const uint8_t* given = nullptr;
        {
            const YaxMessage first(c.first);
            given = first.Data().data();
        }
        const YaxMessage then(c.then);
        EXPECT_EQ(then.Data().size(), c.then);
        EXPECT_EQ(then.Data().data() == given, c.sameRoom);
    }
}

TEST_F(MessageBuffers, TheBuffersKeptDoNotGrowWithTheMessages) {
    const auto giveBack = [](size_t count, size_t size) {
        std::vector<YaxMessage> held;
        for (size_t n = 0; n < count; ++n) held.emplace_back(size + n % 50);
    };
    giveBack(100, 300);
    const size_t kept = zok::KeptMessageBuffers();
    giveBack(100, 300);
    EXPECT_EQ(zok::KeptMessageBuffers(), kept);

    // Each room keeps a few.
    giveBack(100, 5000);
    EXPECT_LE(zok::KeptMessageBuffers(), kept + 8);

    // Beyond the largest room, nothing is kept.
    const size_t before = zok::KeptMessageBuffers();
    giveBack(3, zok::kLargestKeptRoom + 1);
    EXPECT_EQ(zok::KeptMessageBuffers(), before);
}

TEST_F(MessageBuffers, TheTopUpKeepsOneOfEachEmptyRoom) {
    constexpr size_t kLargest = 64 * 1024;
    std::vector<std::vector<YaxMessage>> drained;
    for (size_t room = 64; room <= 2 * kLargest; room *= 2) drained.push_back(Drain(room));
    const size_t none = zok::KeptMessageBuffers();
    const size_t rooms = drained.size() - 1;

    zok::KeepMessageBuffers(kLargest);
    EXPECT_EQ(zok::KeptMessageBuffers(), none + rooms);
    zok::KeepMessageBuffers(kLargest);
    EXPECT_EQ(zok::KeptMessageBuffers(), none + rooms);

    // A message of each room, of a size not sent before, takes the one kept; the room above was left empty.
    std::vector<YaxMessage> taken;
    for (size_t room = 64; room <= kLargest; room *= 2) taken.emplace_back(room - room / 3);
    EXPECT_EQ(zok::KeptMessageBuffers(), none);
}

}  // namespace
