#pragma once
// Reading a command's named arguments from its JSON object body, with the
// error text every command family shares:
//   invalid args `<name>` for command `<command>`: <reason>

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"
#include "support/result.h"

namespace orvane::bridge {

// The text made of "invalid args ", the argument name in backquotes, " for
// command ", the command name in backquotes, ": " and the reason.
std::string InvalidArgsText(std::string_view argument, std::string_view command, std::string_view reason);

// The argument `name` of the invoke's body. A missing argument, a body that is
// not a JSON object, or raw bytes fail with the "invalid args" text.
Result<nlohmann::json> ArgumentValue(const Invoke& invoke, std::string_view name);

// The argument `name` converted to T; a value of the wrong type fails with the
// "invalid args" text and the JSON library's reason.
template <class T>
Result<T> Argument(const Invoke& invoke, std::string_view name);

// The same for an optional argument: absent or null gives nullopt.
template <class T>
Result<std::optional<T>> OptionalArgument(const Invoke& invoke, std::string_view name);

namespace internal {
// The body as a JSON object, or the "invalid args" text for `name`.
Result<const nlohmann::json*> BodyObject(const Invoke& invoke, std::string_view name);
}  // namespace internal

template <class T>
Result<T> ConvertArgument(const Invoke& invoke, std::string_view name, const nlohmann::json& value) {
  try {
    return value.get<T>();
  } catch (const nlohmann::json::exception& e) {
    return Error(InvalidArgsText(name, invoke.command, JsonErrorText(e)));
  }
}

template <class T>
Result<T> Argument(const Invoke& invoke, std::string_view name) {
  ORVANE_ASSIGN_OR_RETURN(nlohmann::json value, ArgumentValue(invoke, name));
  return ConvertArgument<T>(invoke, name, value);
}

template <class T>
Result<std::optional<T>> OptionalArgument(const Invoke& invoke, std::string_view name) {
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* object, internal::BodyObject(invoke, name));
  auto it = object->find(name);
  if (it == object->end() || it->is_null()) return std::optional<T>();
  ORVANE_ASSIGN_OR_RETURN(T converted, ConvertArgument<T>(invoke, name, *it));
  return std::optional<T>(std::move(converted));
}

}  // namespace orvane::bridge
