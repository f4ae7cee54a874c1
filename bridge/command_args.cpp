/*
 * Looks up a command's named arguments in the request body. FindArgument answers a missing key
 * with a null pointer and an unusable body with an error; RequiredArgument turns that null into an
 * error too, so both share one lookup.
 */
#include "bridge/command_args.h"

namespace orvane::bridge {

std::string InvalidArgsText(std::string_view argument, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text += argument;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

Result<nlohmann::json> AnyValue(const nlohmann::json& value) { return value; }

namespace internal {

Result<const nlohmann::json*> FindArgument(const Invoke& invoke, std::string_view name) {
  if (!std::holds_alternative<nlohmann::json>(invoke.body)) {
    return Error(InvalidArgsText(name, invoke.command, "expected a JSON object of arguments, found raw bytes"));
  }
  const nlohmann::json& body = std::get<nlohmann::json>(invoke.body);
  // On a JSON value that is not an object find returns end(), so without this check an array body
  // would pass for a missing argument.
  if (!body.is_object()) {
    return Error(InvalidArgsText(name, invoke.command,
                                 std::string("expected a JSON object of arguments, found ") + body.type_name()));
  }
  auto it = body.find(name);
  // The pointer leads into invoke.body and is valid only while that body stays unchanged; a key
  // holding JSON null still gives a non-null pointer.
  return it == body.end() ? nullptr : &*it;
}

Result<const nlohmann::json*> RequiredArgument(const Invoke& invoke, std::string_view name) {
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* value, FindArgument(invoke, name));
  if (value == nullptr) {
    return Error(InvalidArgsText(name, invoke.command, "missing required key " + std::string(name)));
  }
  return value;
}

}  // namespace internal

}  // namespace orvane::bridge
