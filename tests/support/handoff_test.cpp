#include "support/handoff.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::handoff {
namespace {

// Counts its own destructions, so a leak or a second delete shows.
struct Counted {
  explicit Counted(int* destroyed) : destroyed(destroyed) {}
  ~Counted() { ++*destroyed; }
  int* destroyed;
};

TEST(HandOffTest, KeepsTheObjectAliveUntilTheDestroyCallbackTakesItBack) {
  int destroyed = 0;
  auto owned = std::make_unique<Counted>(&destroyed);
  Counted* const original = owned.get();
  Counted* given = HandOff(std::move(owned));
  EXPECT_EQ(given, original);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(destroyed, 0);

  // Called the way a C library calls its destroy callback: through a plain
  // function pointer with the data as void*.
  void (*notify)(void*) = DeleteHandedOff<Counted>;
  notify(given);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace orvane::handoff
