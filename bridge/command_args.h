#pragma once
// Reading a command's arguments with the typed JSON readers of
// support/json_fields.h; a reader's failure becomes the shared text
//   invalid args `<name>` for command `<command>`: <reason>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/command_module.h"
#include "bridge/invoke.h"
#include "bridge/invoke_args.h"
#include "support/result.h"

namespace orvane::bridge {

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
  ORVANE_ASSIGN_OR_RETURN(std::optional<nlohmann::json> value, bridge::OptionalArgument<nlohmann::json>(invoke, name));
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

// A family's handler: takes the names in `commands`, answers each with `run`.
// A JSON reader exception inside `run` becomes the command's invalid-args
// error instead of crossing into the dispatcher.
inline bridge::CommandHandler CommandListHandler(std::vector<std::string> commands,
                                                 std::function<Result<nlohmann::json>(bridge::Invoke&)> run) {
  return [commands = std::move(commands), run = std::move(run)](bridge::Invoke& invoke) {
    if (std::find(commands.begin(), commands.end(), invoke.command) == commands.end()) return false;
    try {
      Answer(invoke, run(invoke));
    } catch (const nlohmann::json::exception& e) {
      invoke.responder.Reject(bridge::InvalidArgsText("value", invoke.command, bridge::JsonErrorText(e)));
    }
    return true;
  };
}

}  // namespace orvane::bridge
