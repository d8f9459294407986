// Result codes. They are plain integers because peers, logs and the host see their values.
#pragma once

#include <cstdint>

using Result = int32_t;

inline constexpr Result TNQ_OK = 0;
inline constexpr Result TNQ_ERR = -1;               // a missing argument, an unrecognised type, a plain failure
inline constexpr Result TNQ_ERR_FAILED = 4396;      // a failed lookup, allocation or registration
inline constexpr Result TNQ_ERR_SEQUENCE = 4398;    // a message out of sequence; counted per peer
inline constexpr Result TNQ_ERR_REFUSED = 4399;     // a message refused; counted per peer
inline constexpr Result TNQ_ERR_MSG_LENGTH = 4400;  // a bad length or undecodable content; counted per peer
inline constexpr Result TNQ_ERR_NO_PROBE = 104;     // no entry with which to match an answer

// What encoders and packers answer.
inline constexpr Result TNQ_ERR_NO_ROOM = 6;
inline constexpr Result TNQ_ERR_CANNOT_PACK = 1000;
