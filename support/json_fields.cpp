/*
 * Turns parsed JSON values into typed C++ values, or into an Error whose text says what was found
 * and what was expected. The readers test a value's kind before calling get(), because nlohmann's
 * get() throws on a mismatch, so a wrong shape travels back as a Result. ReadStringList and
 * ReadOptionalString go through ReadString, ReadBytes goes through ReadU8, and the list readers
 * stop at the first bad element. FindField locates a member but does not look at its type.
 */
#include "support/json_fields.h"

#include <limits>

namespace orvane::json_fields {

std::string Describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
    case Type::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Type::number_float:
      return "floating point `" + value.dump() + "`";
    case Type::string:
      // By default dump() throws on invalid UTF-8. The replace handler substitutes U+FFFD, so
      // describing a malformed string cannot itself fail that way. The -1 keeps the output on one
      // line.
      return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::discarded:
      return "discarded value";
  }
  return "value";
}

Error InvalidType(const nlohmann::json& value, std::string_view expected) {
  return Error("invalid type: " + Describe(value) + ", expected " + std::string(expected));
}

Error MissingField(std::string_view name) { return Error("missing field `" + std::string(name) + "`"); }

Error DuplicateField(std::string_view name) { return Error("duplicate field `" + std::string(name) + "`"); }

// The wording depends on the count: one variant stands alone, two are joined by "or", and other
// counts become a comma-separated "one of" list.
Error UnknownVariant(std::string_view value, const std::vector<std::string_view>& variants) {
  std::string text = "unknown variant `" + std::string(value) + "`, expected ";
  if (variants.size() == 1) {
    text += "`" + std::string(variants[0]) + "`";
  } else if (variants.size() == 2) {
    text += "`" + std::string(variants[0]) + "` or `" + std::string(variants[1]) + "`";
  } else {
    text += "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0) text += ", ";
      text += "`" + std::string(variants[i]) + "`";
    }
  }
  return Error(std::move(text));
}

Error InvalidLength(std::size_t length, std::string_view expected) {
  return Error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Result<const nlohmann::json*> FindField(const nlohmann::json& object, std::string_view name, std::string_view alias) {
  // find() yields end() when the value is not an object, so such a value is treated as lacking the
  // field.
  const auto primary = object.find(name);
  // An empty alias is not looked up, because "" is a legal JSON key and could match a real member.
  const auto other = alias.empty() ? object.end() : object.find(alias);
  if (primary != object.end() && other != object.end()) return DuplicateField(name);
  // The pointer refers into `object`, so it is valid only while that value lives and the member is
  // not removed.
  if (primary != object.end()) return &*primary;
  if (other != object.end()) return &*other;
  // Absence is a success holding a null pointer. Callers must check ok() first and then the
  // pointer.
  return static_cast<const nlohmann::json*>(nullptr);
}

Result<std::string> ReadString(const nlohmann::json& value) {
  if (!value.is_string()) return InvalidType(value, "a string");
  return value.get<std::string>();
}

Result<bool> ReadBool(const nlohmann::json& value) {
  if (!value.is_boolean()) return InvalidType(value, "a boolean");
  return value.get<bool>();
}

Result<std::vector<std::string>> ReadStringList(const nlohmann::json& value) {
  if (!value.is_array()) return InvalidType(value, "a sequence");
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    // A failed element returns its error from this function at once, discarding the strings
    // gathered so far. The error carries no index, unlike in ReadBytes.
    ORVANE_ASSIGN_OR_RETURN(std::string text, ReadString(item));
    out.push_back(std::move(text));
  }
  return out;
}

Result<std::optional<std::string>> ReadOptionalString(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<std::string>();
  ORVANE_ASSIGN_OR_RETURN(std::string text, ReadString(value));
  return std::optional<std::string>(std::move(text));
}

namespace {

// A non-integer fails with "invalid type", while an integer outside T falls through both branches
// to "invalid value". For u8, 255 is returned, but 256 exceeds the maximum and reaches the last
// line.
template <class T>
Result<T> ReadUnsigned(const nlohmann::json& value, std::string_view expected) {
  // Both signed and unsigned JSON integers; a value built in C++ from an int
  // is signed even when not negative.
  if (!value.is_number_integer()) return InvalidType(value, expected);
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= std::numeric_limits<T>::max()) return static_cast<T>(n);
  } else {
    const auto n = value.get<std::int64_t>();
    // The sign is tested before the cast, since -1 would become 2^64-1 and fit a 64-bit T.
    if (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<T>::max()) return static_cast<T>(n);
  }
  return Error("invalid value: " + Describe(value) + ", expected " + std::string(expected));
}

}  // namespace

Result<std::uint32_t> ReadU32(const nlohmann::json& value) { return ReadUnsigned<std::uint32_t>(value, "u32"); }

Result<std::uint8_t> ReadU8(const nlohmann::json& value) { return ReadUnsigned<std::uint8_t>(value, "u8"); }

Result<std::uint64_t> ReadU64(const nlohmann::json& value) { return ReadUnsigned<std::uint64_t>(value, "u64"); }

Result<std::vector<std::uint8_t>> ReadBytes(const nlohmann::json& value) {
  if (!value.is_array()) return InvalidType(value, "a sequence");
  std::vector<std::uint8_t> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto byte = ReadU8(item);
    // Each earlier element added one byte, so out.size() equals the index of the failing one.
    if (!byte.ok()) return Error(byte.message() + " at index " + std::to_string(out.size()));
    out.push_back(*byte);
  }
  return out;
}

}  // namespace orvane::json_fields
