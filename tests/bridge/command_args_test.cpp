#include "bridge/command_args.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/json_fields.h"

namespace orvane::bridge {
namespace {

Invoke WithBody(InvokeBody body) {
  Invoke invoke;
  invoke.command = "set_title";
  invoke.body = std::move(body);
  return invoke;
}

// A reader that only checks its value.
Status CheckPositive(const nlohmann::json& value) {
  if (!value.is_number() || value.get<double>() <= 0) return Error("expected a positive number");
  return Ok();
}

TEST(InvokeArgsTest, DecodingErrorsNameTheArgumentAndTheCommand) {
  Invoke invoke = WithBody(nlohmann::json{{"title", "Hi"}, {"width", "wide"}, {"count", 3}, {"empty", nullptr}});
  EXPECT_EQ(ReadArgument(invoke, "title", json_fields::ReadString).value(), "Hi");
  EXPECT_EQ(ReadArgument(invoke, "label", json_fields::ReadString).message(),
            "invalid args `label` for command `set_title`: missing required key label");
  EXPECT_EQ(ReadArgument(invoke, "width", json_fields::ReadU32).message(),
            "invalid args `width` for command `set_title`: invalid type: string \"wide\", expected u32");
  // A null that is present is a value: the required reader sees it.
  EXPECT_EQ(ReadArgument(invoke, "empty", json_fields::ReadU32).message(),
            "invalid args `empty` for command `set_title`: invalid type: null, expected u32");
  EXPECT_FALSE(ReadOptionalArgument(invoke, "empty", json_fields::ReadU32).value());
  EXPECT_FALSE(ReadOptionalArgument(invoke, "absent", json_fields::ReadU32).value());
  EXPECT_EQ(ReadOptionalArgument(invoke, "count", json_fields::ReadU32).value(), std::optional<std::uint32_t>(3));
  EXPECT_EQ(ReadOptionalArgument(invoke, "width", json_fields::ReadU32).message(),
            "invalid args `width` for command `set_title`: invalid type: string \"wide\", expected u32");
  EXPECT_EQ(ReadArgument(WithBody(RawBytes{"x"}), "width", json_fields::ReadU32).message(),
            "invalid args `width` for command `set_title`: expected a JSON object of arguments, found raw bytes");
  EXPECT_EQ(ReadOptionalArgument(WithBody(nlohmann::json::array()), "width", json_fields::ReadU32).message(),
            "invalid args `width` for command `set_title`: expected a JSON object of arguments, found array");
}

TEST(InvokeArgsTest, EveryKindOfReaderGivesTheSameText) {
  Invoke invoke = WithBody(nlohmann::json{{"value", -2}, {"size", {{"w", 4}}}});
  // A checking reader answers with a Status.
  EXPECT_EQ(ReadArgument(invoke, "value", CheckPositive).message(),
            "invalid args `value` for command `set_title`: expected a positive number");
  EXPECT_TRUE(ReadArgument(WithBody(nlohmann::json{{"value", 2}}), "value", CheckPositive).ok());
  // A reader with state of its own (a lambda).
  const std::string unit = "w";
  auto width = [&unit](const nlohmann::json& value) -> Result<int> {
    if (!value.is_object() || !value.contains(unit)) return Error("missing field `" + unit + "`");
    return value[unit].get<int>();
  };
  EXPECT_EQ(ReadArgument(invoke, "size", width).value(), 4);
  EXPECT_EQ(ReadArgument(invoke, "value", width).message(),
            "invalid args `value` for command `set_title`: missing field `w`");
  // AnyValue keeps the value as it is; only a missing argument fails.
  EXPECT_EQ(ReadArgument(invoke, "size", AnyValue).value(), (nlohmann::json{{"w", 4}}));
  EXPECT_EQ(ReadArgument(invoke, "other", AnyValue).message(),
            "invalid args `other` for command `set_title`: missing required key other");
  EXPECT_FALSE(ReadOptionalArgument(invoke, "other", AnyValue).value());
}

}  // namespace
}  // namespace orvane::bridge
