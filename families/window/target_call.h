#pragma once
// How the window and webview families run a command on its target: the
// optional `label` argument (text) names the target, absent meaning the
// caller's own; the arguments are decoded on the calling thread; the target is
// looked up and the command run on the main thread.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "engine/window_control.h"
#include "host/main_thread_call.h"
#include "platform/event_loop.h"
#include "support/json_fields.h"
#include "support/result.h"

namespace orvane::host {
class WindowDirectory;
}  // namespace orvane::host

namespace orvane::families {

// Where a command's target was found: each family's target adds what it
// found (a window and its state, a web view) to this.
struct FoundIn {
  host::WindowDirectory& host;
  engine::WindowControl& engine;
};

// What a command does once its target is found: runs on the main thread.
template <class Target>
using TargetOp = std::function<Result<nlohmann::json>(const Target&)>;

// Decodes `invoke` into its operation and answers it on the target `find`
// returns for the wanted label (or the error the command fails with).
// `own_label` is the caller's own target; an unlabelled command reads no
// `label` and always asks for `own_label`.
template <class Target>
Result<nlohmann::json> RunOnTarget(const bridge::Invoke& invoke, platform::EventLoop& loop, std::string own_label,
                                   Result<TargetOp<Target>> (*decode)(const bridge::Invoke&),
                                   std::function<Result<Target>(const std::string&)> find, bool labelled = true) {
  std::optional<std::string> label;
  if (labelled) {
    ORVANE_ASSIGN_OR_RETURN(label, bridge::ReadOptionalArgument(invoke, "label", json_fields::ReadString));
  }
  ORVANE_ASSIGN_OR_RETURN(TargetOp<Target> op, decode(invoke));
  return host::AnswerOnMainThread(
      loop, [wanted = label.value_or(std::move(own_label)), op = std::move(op),
             find = std::move(find)]() -> Result<nlohmann::json> {
        ORVANE_ASSIGN_OR_RETURN(Target target, find(wanted));
        return op(target);
      });
}

// A command of a family's table: it decodes its arguments other than `label`
// into the work it does on its target, or, naming no target (one that would
// create a window or a web view), is answered where it arrives.
template <class Target>
using TargetDecoder = std::function<Result<TargetOp<Target>>(const bridge::Invoke&)>;
using UntargetedCommand = Result<nlohmann::json> (*)(const bridge::Invoke&);
template <class Target>
using TargetCommand = std::variant<TargetDecoder<Target>, UntargetedCommand>;

// What answers `invoke` at once because it names no target, or null.
template <class Target>
UntargetedCommand FindUntargeted(const bridge::CommandTable<TargetCommand<Target>>& table,
                                 const bridge::Invoke& invoke) {
  const TargetCommand<Target>* command = table.Find(invoke.command);
  const UntargetedCommand* run = command ? std::get_if<UntargetedCommand>(command) : nullptr;
  return run ? *run : nullptr;
}

// Decodes `invoke` by its entry of `table`.
template <class Target>
Result<TargetOp<Target>> DecodeBy(const bridge::CommandTable<TargetCommand<Target>>& table,
                                  const bridge::Invoke& invoke) {
  const TargetCommand<Target>* command = table.Find(invoke.command);
  const TargetDecoder<Target>* decode = command ? std::get_if<TargetDecoder<Target>>(command) : nullptr;
  if (!decode) return Error("unknown command " + invoke.command);
  return (*decode)(invoke);
}

}  // namespace orvane::families
