#pragma once
// Reading a command's named arguments from its JSON object body: every family
// and plugin reads its arguments here, each argument with a reader that turns
// its JSON value into what the command takes (the typed readers of
// support/json_fields.h, a family's own, or AnyValue to keep the value as it
// is). A body that is no JSON object, a missing argument and a reader's
// failure all give the one text
//   invalid args `<name>` for command `<command>`: <reason>
// Answering a family's command (Answer, CommandListHandler) sits here too.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/command_module.h"
#include "bridge/invoke.h"
#include "support/result.h"

namespace orvane::bridge {

// The text made of "invalid args ", the argument name in backquotes, " for
// command ", the command name in backquotes, ": " and the reason.
std::string InvalidArgsText(std::string_view argument, std::string_view command, std::string_view reason);

// A reader that keeps the argument's JSON value as it is, for a command that
// reads it later (once the window's scale is known, field by field).
Result<nlohmann::json> AnyValue(const nlohmann::json& value);

namespace internal {
// The argument `name` of the body; null pointer when it is absent. A body that
// is not a JSON object, or raw bytes, fail with the "invalid args" text.
Result<const nlohmann::json*> FindArgument(const Invoke& invoke, std::string_view name);
// The same, and an absent argument fails with "missing required key <name>".
Result<const nlohmann::json*> RequiredArgument(const Invoke& invoke, std::string_view name);
}  // namespace internal

// What `read` gives for a JSON value: Result<T>, or Status for a reader that
// only checks the value.
template <class Read>
using ReadResult = std::invoke_result_t<Read&, const nlohmann::json&>;

namespace internal {
template <class R>
struct ResultValue;
template <class T>
struct ResultValue<Result<T>> {
  using type = T;
};
}  // namespace internal

// The argument `name` read by `read`; a reader's failure becomes the
// "invalid args" text with its message as the reason.
template <class Read>
ReadResult<Read> ReadArgument(const Invoke& invoke, std::string_view name, Read&& read) {
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* value, internal::RequiredArgument(invoke, name));
  ReadResult<Read> result = read(*value);
  if (!result.ok()) return Error(InvalidArgsText(name, invoke.command, result.message()));
  return result;
}

// The same for an optional argument: absent or null gives nullopt.
template <class Read>
Result<std::optional<typename internal::ResultValue<ReadResult<Read>>::type>> ReadOptionalArgument(
    const Invoke& invoke, std::string_view name, Read&& read) {
  using T = typename internal::ResultValue<ReadResult<Read>>::type;
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* value, internal::FindArgument(invoke, name));
  if (value == nullptr || value->is_null()) return std::optional<T>();
  ReadResult<Read> result = read(*value);
  if (!result.ok()) return Error(InvalidArgsText(name, invoke.command, result.message()));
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
