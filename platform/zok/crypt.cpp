// Each board draws from a sequence of its own.
#include "zok/crypt.h"

#include <random>

#include "host/board.h"

namespace {

struct RandomSource {
    std::mt19937 engine{zok::Board::Current().componentId};
};

}  // namespace

ZOK_RESULT CRYPT_random(Buffer bytes) {
    std::mt19937& engine = zok::Service<RandomSource>().engine;
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(engine());
    return ZOK_OK;
}
