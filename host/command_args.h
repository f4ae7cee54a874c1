#pragma once
// Reading a command's arguments with the typed JSON readers of
// support/json_fields.h; a reader's failure becomes the shared text
//   invalid args `<name>` for command `<command>`: <reason>

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"
#include "bridge/invoke_args.h"
#include "support/result.h"

namespace orvane::host {

template <class T>
using ArgumentReader = Result<T> (*)(const nlohmann::json&);

// The argument `name` read by `read`.
template <class T>
Result<T> ReadArgument(const bridge::Invoke& invoke, std::string_view name, ArgumentReader<T> read) {
  ORVANE_ASSIGN_OR_RETURN(nlohmann::json value, bridge::ArgumentValue(invoke, name));
  Result<T> result = read(value);
  if (!result.ok()) return Error(bridge::InvalidArgsText(name, invoke.command, result.message()));
  return result;
}

// The same for an optional argument: absent or null gives nullopt.
template <class T>
Result<std::optional<T>> ReadOptionalArgument(const bridge::Invoke& invoke, std::string_view name,
                                              ArgumentReader<T> read) {
  ORVANE_ASSIGN_OR_RETURN(std::optional<nlohmann::json> value,
                          bridge::OptionalArgument<nlohmann::json>(invoke, name));
  if (!value) return std::optional<T>();
  Result<T> result = read(*value);
  if (!result.ok()) return Error(bridge::InvalidArgsText(name, invoke.command, result.message()));
  return std::optional<T>(std::move(result).value());
}

// Answers `invoke` with the value or the error of `result`.
inline void Answer(const bridge::Invoke& invoke, const Result<nlohmann::json>& result) {
  if (result.ok()) {
    invoke.responder.Resolve(*result);
  } else {
    invoke.responder.Reject(result.message());
  }
}

}  // namespace orvane::host
