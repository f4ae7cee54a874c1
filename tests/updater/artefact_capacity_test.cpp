/*
 * Runs GrownCapacity over a table of buffer sizes and compares each result exactly, including
 * announced lengths that are huge, missing or already passed.
 */
#include "updater/artefact_capacity.h"

#include <gtest/gtest.h>

namespace orvane::updater {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::uint64_t kLimit = std::uint64_t{512} << 20;

TEST(ArtefactCapacityTest, GrowsWithTheBytesAndIsOnlyBoundedByTheAnnouncedLength) {
  struct Case {
    const char* what;
    std::size_t needed;
    std::size_t capacity;
    std::optional<std::uint64_t> announced;
    std::uint64_t limit;
    std::size_t grown;
  };
  // The sizes follow one rule: four times the old capacity, or 1 MiB from 0, lowered to the limit
  // and to an announced length that still covers `needed`, but never below `needed`. At 8 MiB + 1
  // over 8 MiB that is 32 MiB, or 10 MiB when 10 MiB was announced.
  const Case cases[] = {
      {"first piece, huge claim", 16 * 1024, 0, std::uint64_t{1} << 30, kLimit, MiB},
      {"first piece, no claim", 16 * 1024, 0, std::nullopt, kLimit, MiB},
      {"a small artefact keeps its word", 100, 0, 100, kLimit, 100},
      {"growing, huge claim", MiB + 1, MiB, kLimit, kLimit, 4 * MiB},
      {"growing, no claim", 8 * MiB + 1, 8 * MiB, std::nullopt, kLimit, 32 * MiB},
      {"the claim caps the last growth", 8 * MiB + 1, 8 * MiB, 10 * MiB, kLimit, 10 * MiB},
      {"a claim already passed is no cap", 11 * MiB, 10 * MiB, 10 * MiB, kLimit, 40 * MiB},
      {"a piece larger than a growth", 5 * MiB, MiB, std::nullopt, kLimit, 5 * MiB},
      {"the limit caps", 300 * MiB, 256 * MiB, std::nullopt, kLimit, 512 * MiB},
      {"the limit caps below a growth", 3 * MiB, 2 * MiB, std::nullopt, 3 * MiB, 3 * MiB},
  };
  for (const Case& c : cases) {
    const std::size_t grown = GrownCapacity(c.needed, c.capacity, c.announced, c.limit);
    EXPECT_EQ(grown, c.grown) << c.what;
    EXPECT_GE(grown, c.needed) << c.what;
  }
}

}  // namespace
}  // namespace orvane::updater
