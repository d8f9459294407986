// Bytes as they travel. A wire or stored layout is a struct of unaligned big-endian fields, so the
// same code is right on a little-endian host and on the big-endian target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include <boost/endian/arithmetic.hpp>

using be16 = boost::endian::big_uint16_t;
using be32 = boost::endian::big_uint32_t;
using be64 = boost::endian::big_uint64_t;

using Bytes = std::span<const uint8_t>;  // to be read
using Buffer = std::span<uint8_t>;       // to be written

// Alignment 1 rules out padding, and any field in the host's byte order.
template <class T>
concept WireLayout = std::is_trivially_copyable_v<T> && alignof(T) == 1;

// The part of `bytes` from `offset` on, at most `count` long. Empty when the offset lies beyond the end.
constexpr Bytes Slice(Bytes bytes, size_t offset, size_t count = SIZE_MAX) {
    if (offset >= bytes.size()) return {};
    return {bytes.data() + offset, std::min(count, bytes.size() - offset)};
}

// Whether a whole T lies at `offset`.
template <WireLayout T>
constexpr bool Holds(Bytes bytes, size_t offset = 0) {
    return offset <= bytes.size() && bytes.size() - offset >= sizeof(T);
}

// A copy of the T at `offset`. Whatever lies beyond the end reads as zero.
template <WireLayout T>
T Load(Bytes bytes, size_t offset = 0) {
    T value{};
    if (Holds<T>(bytes, offset)) [[likely]] {
        std::memcpy(static_cast<void*>(&value), bytes.data() + offset, sizeof(T));
    } else if (offset < bytes.size()) {
        std::copy(bytes.begin() + offset, bytes.end(), reinterpret_cast<uint8_t*>(&value));
    }
    return value;
}

// Overwrites the T at `offset`. Writes nothing and says no when it does not fit.
template <WireLayout T>
bool Store(Buffer buffer, size_t offset, const T& value) {
    if (!Holds<T>(buffer, offset)) return false;
    std::memcpy(buffer.data() + offset, &value, sizeof(T));
    return true;
}

template <WireLayout T>
Bytes BytesOf(const T& value) {
    return {reinterpret_cast<const uint8_t*>(&value), sizeof(T)};
}

// The number behind an enumerator or a wire field, for a message or a format.
template <class E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> Raw(E value) { return static_cast<std::underlying_type_t<E>>(value); }
inline uint16_t Raw(be16 field) { return field; }
inline uint32_t Raw(be32 field) { return field; }
inline uint64_t Raw(be64 field) { return field; }
