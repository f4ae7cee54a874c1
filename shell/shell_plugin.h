#pragma once
// The link plugin `shell`: the page script that sends `_blank` links to the
// user's own programs, and the `open` command that checks an address against
// the open scope and hands it to the system.
//
// An `open` call, on the thread that dispatches it:
//  1. decodes `path` and `with` (refused with the invalid-args text);
//  2. checks `path` against the open scope (refused with the validation text);
//  3. takes an opener slot of the calling web view (shell/opener_limiter.h;
//     refused with kTooManyOpensText when the web view has too many openers
//     running or started too many within the second);
//  4. starts the opener on the task runtime and answers null, or the IO error.
// The slot is given back when the opener's program ends (the child watch tells)
// or at once when it could not be started. Refused calls cost nothing beyond
// their answer: nothing is queued for them.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/plugin.h"
#include "shell/open_scope.h"
#include "shell/opener_limiter.h"
#include "support/result.h"
#include "support/task_runtime.h"

namespace orvane::shell {

// The program names a page may pass as `with`, in their documented order.
inline constexpr std::string_view kProgramNames[] = {"open",          "start",    "xdg-open", "gio",
                                                     "gnome-open",    "kde-open", "wslview",  "firefox",
                                                     "google-chrome", "chromium", "safari"};

// Tells that a started opener's program has ended. Called once, from any thread.
using OpenerEnded = std::function<void()>;

// Hands an accepted address to the system, with the named program or the
// user's default handler. On success `ended` runs once the started program has
// ended; on failure (with the system's error text) it never runs.
using Opener =
    std::function<Status(const std::string& path, const std::optional<std::string>& with, OpenerEnded ended)>;

// The opener of this platform (platform/open_url.h).
Opener PlatformOpener();

// What the plugin's set-up learns, shared with its command handler, and the
// opener slots of every web view.
class ShellState {
 public:
  explicit ShellState(OpenerLimiter::Limits limits = {}, OpenerLimiter::Now now = &OpenerLimiter::Clock::now);

  // Reads the `open` member of the plugin's settings (see OpenScope::FromSetting).
  // `open` calls then run on `tasks`, or on the caller's thread when it is null.
  Status Configure(const nlohmann::json& settings, std::shared_ptr<tasks::TaskRuntime> tasks);
  // Null until configured.
  std::shared_ptr<const OpenScope> scope() const;
  std::shared_ptr<tasks::TaskRuntime> tasks() const;
  // Shared with the openers' end callbacks, which may outlive the plugin.
  const std::shared_ptr<OpenerLimiter>& limiter() const { return limiter_; }

 private:
  const std::shared_ptr<OpenerLimiter> limiter_;
  mutable std::mutex mutex_;
  std::shared_ptr<const OpenScope> scope_;  // guarded by mutex_
  std::shared_ptr<tasks::TaskRuntime> tasks_;  // guarded by mutex_
};

// The plugin. Its setup hook configures `state` from the plugin's settings and
// the application's task runtime (the one part it takes), on which `open`
// calls then run.
// The command names the plugin answers.
const std::vector<std::string>& ShellCommands();

app::Plugin ShellPlugin(const std::shared_ptr<ShellState>& state, Opener opener = PlatformOpener());
app::Plugin ShellPlugin(Opener opener = PlatformOpener());

}  // namespace orvane::shell
