/*
 * Picks a buffer's next capacity by growing, capping, then raising to `needed` last.
 */
#include "updater/artefact_capacity.h"

#include <algorithm>

namespace orvane::updater {

std::size_t GrownCapacity(std::size_t needed, std::size_t capacity, std::optional<std::uint64_t> announced,
                          std::uint64_t limit) {
  // Multiplied in 64 bits so a 32-bit size_t cannot wrap.
  std::uint64_t grown = std::max<std::uint64_t>(kFirstCapacity, std::uint64_t{capacity} * kGrowthFactor);
  // From 1 MiB with 3 MiB announced, 4 MiB drops to 3.
  if (announced && *announced >= needed) grown = std::min(grown, *announced);
  grown = std::min(grown, limit);
  return static_cast<std::size_t>(std::max<std::uint64_t>(grown, needed));
}

}  // namespace orvane::updater
