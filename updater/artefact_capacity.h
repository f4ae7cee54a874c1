#pragma once
// How far the buffer of a downloading artefact grows.
//
// The buffer follows the bytes that arrived, never the length a server announces:
// an announced length is a claim, and reserving it up front let a server that says
// "1 GiB" and sends one make the program take 1 GiB. So the buffer starts at
// kFirstCapacity and grows kGrowthFactor-fold when a piece does not fit, capped by
// the announced length (a body that keeps its word ends in a buffer of exactly its
// size) and by the artefact limit. What it holds is thus at most kGrowthFactor
// times what arrived, or kFirstCapacity.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvane::updater {

// 1 MiB: one growth step for a small artefact; small enough to be no reservation
// worth the name, large enough that the first pieces of a large one need no copy.
inline constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

// 4: every growth copies what arrived so far, and a fresh buffer costs a page
// fault per page written; growing four-fold keeps the copies of all growths
// together at a third of the final size (doubling: all of it), which keeps a
// 256 MiB download within a few percent of one into a buffer reserved up front,
// while what a server can make the program reserve stays a small multiple of what
// it really sent.
inline constexpr std::size_t kGrowthFactor = 4;

// The capacity for a buffer of `capacity` that must hold `needed` bytes
// (needed > capacity, needed <= limit): at least `needed`, otherwise the larger of
// kGrowthFactor times `capacity` and kFirstCapacity, then no more than the
// announced length (when it is at least `needed`) and `limit`.
std::size_t GrownCapacity(std::size_t needed, std::size_t capacity, std::optional<std::uint64_t> announced,
                          std::uint64_t limit);

}  // namespace orvane::updater
