#pragma once
// The engine's handles for its windows, web contexts and web views: numbers
// the engine hands out and never reuses while the process runs.

#include <cstdint>

namespace orvane::engine {

using WindowId = std::uint64_t;
using ContextId = std::uint64_t;
using ViewId = std::uint64_t;

}  // namespace orvane::engine
