#pragma once
// Reading typed fields out of parsed JSON values, with the texts a JSON reader
// gives when a value does not have the expected shape:
//   "missing field `version`"
//   "duplicate field `version`"
//   "invalid type: integer `5`, expected a string"
//   "unknown variant `fast`, expected one of `passive`, `basicUi`, `quiet`"
//   "invalid length 3, expected struct ReleaseManifest with 6 elements"
// Key names are matched exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace orvane::json_fields {

// How a value is named in "invalid type" texts: `null`, `boolean `true``,
// `integer `5``, `floating point `1.5``, `string "x"`, `sequence`, `map`.
std::string Describe(const nlohmann::json& value);

Error InvalidType(const nlohmann::json& value, std::string_view expected);
Error MissingField(std::string_view name);
Error DuplicateField(std::string_view name);
Error UnknownVariant(std::string_view value, const std::vector<std::string_view>& variants);
Error InvalidLength(std::size_t length, std::string_view expected);

// The member `name` of `object`, or also `alias` when that is not empty; null
// pointer when neither is present; "duplicate field `name`" when both are.
Result<const nlohmann::json*> FindField(const nlohmann::json& object, std::string_view name,
                                        std::string_view alias = {});

// Typed readers; each fails with InvalidType naming what it expected.
Result<std::string> ReadString(const nlohmann::json& value);
Result<bool> ReadBool(const nlohmann::json& value);
Result<std::vector<std::string>> ReadStringList(const nlohmann::json& value);
// Null reads as absent.
Result<std::optional<std::string>> ReadOptionalString(const nlohmann::json& value);

// Integers only: a floating-point value fails as a wrong type ("invalid type:
// floating point `1.5`, expected u32"), an integer out of range as a wrong
// value ("invalid value: integer `-1`, expected u32").
Result<std::uint32_t> ReadU32(const nlohmann::json& value);
Result<std::uint8_t> ReadU8(const nlohmann::json& value);
Result<std::uint64_t> ReadU64(const nlohmann::json& value);
// A sequence of u8 values; an element's failure names its index:
// "invalid value: integer `256`, expected u8 at index 3".
Result<std::vector<std::uint8_t>> ReadBytes(const nlohmann::json& value);

}  // namespace orvane::json_fields
