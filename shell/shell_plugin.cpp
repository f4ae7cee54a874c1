/*
 * Builds the `shell` plugin, whose `open` command hands an address to the system. Setup stores the
 * scope and the task runtime in a shared ShellState, and the handler reads them at each call. A
 * call is decoded and checked against the scope, then takes a limiter slot, and only then starts
 * the opener, in a background task where a runtime is present. The slot is held until the opener
 * ends or fails to start.
 */
#include "shell/shell_plugin.h"

#include <algorithm>
#include <mutex>

#include "app/application.h"
#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "platform/open_url.h"
#include "shell/link_scripts_js.h"
#include "support/json_fields.h"

namespace orvane::shell {
namespace {

using nlohmann::json;

// The plugin's commands: only `open` runs; the permission data never grants the
// others, and a call that gets to one anyway is answered, not run.
enum class ShellCommand { kOpen, kRefused };

// Every command of the plugin, once.
const bridge::CommandTable<ShellCommand>& Commands() {
  // Allocated once and never freed, so the table stays valid for code still running while the
  // process ends.
  static const auto* table = new bridge::CommandTable<ShellCommand>({
      {"execute", ShellCommand::kRefused},
      {"spawn", ShellCommand::kRefused},
      {"stdin_write", ShellCommand::kRefused},
      {"kill", ShellCommand::kRefused},
      {"open", ShellCommand::kOpen},
  });
  return *table;
}

// Accepts only an exact, case-sensitive match with a known program name. The refusal lists the
// accepted names, each in backquotes and separated by commas.
Result<std::string> ReadProgramName(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::string name, json_fields::ReadString(value));
  if (std::find(std::begin(kProgramNames), std::end(kProgramNames), name) == std::end(kProgramNames)) {
    std::string expected;
    for (std::string_view known : kProgramNames) {
      expected += expected.empty() ? "" : ", ";
      expected += "`" + std::string(known) + "`";
    }
    return Error("unknown variant `" + name + "`, expected one of " + expected);
  }
  return name;
}

// A decoded `open` call whose address the scope accepts.
struct OpenRequest {
  std::string path;
  std::optional<std::string> with;
};

// Arguments are decoded before the scope is consulted, so a malformed `with` is reported even when
// the address would be refused too.
Result<OpenRequest> DecodeOpen(const bridge::Invoke& invoke, const OpenScope& scope) {
  ORVANE_ASSIGN_OR_RETURN(std::string path, bridge::ReadArgument(invoke, "path", json_fields::ReadString));
  ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> with,
                          bridge::ReadOptionalArgument(invoke, "with", ReadProgramName));
  ORVANE_RETURN_IF_ERROR(scope.Check(path));
  return OpenRequest{std::move(path), std::move(with)};
}

}  // namespace

ShellState::ShellState(OpenerLimiter::Limits limits, OpenerLimiter::Now now)
    : limiter_(std::make_shared<OpenerLimiter>(limits, std::move(now))) {}

Status ShellState::Configure(const json& settings, std::shared_ptr<tasks::TaskRuntime> tasks) {
  // The presence check is needed because indexing a const JSON object with a missing key is
  // undefined. An absent setting becomes null, which selects the default pattern.
  json open = settings.is_object() && settings.contains("open") ? settings["open"] : json();
  ORVANE_ASSIGN_OR_RETURN(OpenScope scope, OpenScope::FromSetting(open));
  // The pattern is compiled before the lock is taken, and a failure leaves the earlier scope and
  // runtime untouched.
  std::lock_guard lock(mutex_);
  scope_ = std::make_shared<const OpenScope>(std::move(scope));
  tasks_ = std::move(tasks);
  return Ok();
}

// Returns a share of the scope, so a caller can go on using it without the lock even if Configure
// replaces it.
std::shared_ptr<const OpenScope> ShellState::scope() const {
  std::lock_guard lock(mutex_);
  return scope_;
}

std::shared_ptr<tasks::TaskRuntime> ShellState::tasks() const {
  std::lock_guard lock(mutex_);
  return tasks_;
}

const std::vector<std::string>& ShellCommands() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

Opener PlatformOpener() {
  return [](const std::string& path, const std::optional<std::string>& with, OpenerEnded ended) -> Status {
    return with ? platform::OpenWithProgram(*with, path, std::move(ended))
                : platform::OpenWithDefaultHandler(path, std::move(ended));
  };
}

app::Plugin ShellPlugin(Opener opener) { return ShellPlugin(std::make_shared<ShellState>(), std::move(opener)); }

app::Plugin ShellPlugin(const std::shared_ptr<ShellState>& state, Opener opener) {
  app::Plugin plugin;
  plugin.name = "shell";
  plugin.script =
      bridge::ModuleScript{std::string(embedded::kLinkInterceptionJs, embedded::kLinkInterceptionJs_size), true};
  plugin.commands = ShellCommands();
  plugin.setup = [state](const app::PluginParts& parts, const json& settings) -> Status {
    return state->Configure(settings, parts.tasks);
  };
  // Returns false only for a command the table does not hold. In every other case the call counts
  // as handled, including when it is rejected.
  plugin.handler = [state, opener = std::move(opener)](bridge::Invoke& invoke) {
    const ShellCommand* command = Commands().Find(invoke.command);
    if (!command) return false;
    if (*command == ShellCommand::kRefused) {
      invoke.responder.Reject("Scoped command " + invoke.command + " not found");
      return true;
    }
    // Stays null until Configure has succeeded, so a call before that is rejected rather than
    // checked against a default.
    std::shared_ptr<const OpenScope> scope = state->scope();
    if (!scope) {
      invoke.responder.Reject("the shell plugin is not set up");
      return true;
    }
    Result<OpenRequest> request = DecodeOpen(invoke, *scope);
    if (!request) {
      invoke.responder.Reject(request.message());
      return true;
    }
    const std::shared_ptr<OpenerLimiter>& limiter = state->limiter();
    // Taken after validation, so refused addresses use up neither a slot nor a start in the
    // window.
    if (!limiter->TryStart(invoke.webview.label)) {
      invoke.responder.Reject(kTooManyOpensText);
      return true;
    }
    // Captures everything by value, because the task may run after the handler has returned and
    // `invoke` is gone.
    auto run = [responder = invoke.responder, request = std::move(request).value(), opener, limiter,
                webview = invoke.webview.label]() {
      // The end callback holds its own share of the limiter, as the opener may outlast this task.
      Status opened = opener(request.path, request.with, [limiter, webview] { limiter->Finished(webview); });
      if (!opened) {
        // No opener is running after a failed start, so the slot is given back here. The start
        // still counts towards the window.
        limiter->Finished(webview);
        responder.Reject("Scoped shell IO error: " + opened.message());
        return;
      }
      // The page gets its answer once the opener has started, not when it ends.
      responder.Resolve(nullptr);
    };
    if (std::shared_ptr<tasks::TaskRuntime> tasks = state->tasks()) {
      tasks->Spawn(std::move(run));
    } else {
      // Without a task runtime the opener is started on the calling thread, before the handler
      // returns.
      run();
    }
    return true;
  };
  return plugin;
}

}  // namespace orvane::shell
