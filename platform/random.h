#pragma once
// The operating system's random generator.

#include <cstddef>
#include <cstdint>

namespace orvane::platform {

// Fills `size` bytes at `out` with cryptographically secure random bytes.
// Blocks only until the kernel's pool is initialised; never fails after that.
void FillRandom(void* out, std::size_t size);

// A uniformly random 32-bit value from the same source.
std::uint32_t RandomU32();

}  // namespace orvane::platform
