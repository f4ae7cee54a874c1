#pragma once
// Z85 (ZeroMQ Base-85): every 4 bytes, read big-endian, become 5 characters of
// a fixed 85-character alphabet that is safe in JavaScript string literals and
// HTTP header values.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::z85 {

// Encodes `bytes`, whose length must be a multiple of 4.
Result<std::string> Encode(std::span<const std::uint8_t> bytes);

// Decodes `text`, whose length must be a multiple of 5 and whose characters must
// all belong to the alphabet; a group whose value exceeds 32 bits is refused.
Result<std::string> Decode(std::string_view text);

}  // namespace orvane::z85
