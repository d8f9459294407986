// Each board draws from a sequence of its own, and each life of a board too, as from a true source: drawing
// the same again, a restarted master gave its first self-ping checks the session ids of its former life, which
// its standby may still hold for another LSP.
#include "zok/crypt.h"

#include <random>

#include "host/board.h"

namespace {

constexpr uint32_t kLifeStride = 0x9E3779B9;  // odd, so that no two lives of a board begin alike

struct RandomSource {
    static constexpr zok::ServiceSlot kSlot = zok::ServiceSlot::RandomSource;

    std::mt19937 engine{zok::Board::Current().componentId + zok::Board::Current().life * kLifeStride};
};

}  // namespace

ZOK_RESULT CRYPT_random(Buffer bytes) {
    std::mt19937& engine = zok::Service<RandomSource>().engine;
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(engine());
    return ZOK_OK;
}
