/*
 * Checks that ORVANE_ASSIGN_OR_RETURN hands an error on with its text, and that Result can carry a
 * move-only value.
 */
#include "support/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

Result<int> Half(int v) {
  if (v % 2) return Error("odd value");
  return v / 2;
}

Result<int> Quarter(int v) {
  ORVANE_ASSIGN_OR_RETURN(int h, Half(v));
  return Half(h);
}

TEST(ResultTest, PropagatesTheFirstErrorText) {
  // 8 becomes 4, then 2. 6 becomes 3, which fails in the second Half, while 3 already fails in the
  // first.
  EXPECT_EQ(*Quarter(8), 2);
  EXPECT_EQ(Quarter(6).message(), "odd value");
  EXPECT_EQ(Quarter(3).message(), "odd value");
}

TEST(ResultTest, HoldsMoveOnlyValues) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r.ok());
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 7);
}

}  // namespace
}  // namespace orvane
