#pragma once
// The link plugin `shell`: the page script that sends `_blank` links to the
// user's own programs, and the `open` command that checks an address against
// the open scope and hands it to the system.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/plugin.h"
#include "links/open_scope.h"
#include "support/result.h"
#include "support/task_runtime.h"

namespace orvane::links {

// The program names a page may pass as `with`, in their documented order.
inline constexpr std::string_view kProgramNames[] = {"open",          "start",    "xdg-open", "gio",
                                                     "gnome-open",    "kde-open", "wslview",  "firefox",
                                                     "google-chrome", "chromium", "safari"};

// Hands an accepted address to the system, with the named program or the
// user's default handler. Fails with the system's error text.
using Opener = std::function<Status(const std::string& path, const std::optional<std::string>& with)>;

// The opener of this platform (platform/open_url.h).
Opener PlatformOpener();

// Runs the `open` command on a decoded call: the scope decides, then `opener`.
// Fails with the validation text or "Scoped shell IO error: " and the system text.
Status OpenAddress(const OpenScope& scope, const Opener& opener, const std::string& path,
                   const std::optional<std::string>& with);

// What the plugin's set-up learns, shared with its command handler.
class ShellState {
 public:
  // Reads the `open` member of the plugin's settings (see OpenScope::FromSetting).
  // `open` calls then run on `tasks`, or on the caller's thread when it is null.
  Status Configure(const nlohmann::json& settings, TaskRuntime* tasks);
  // Null until configured.
  std::shared_ptr<const OpenScope> scope() const;
  TaskRuntime* tasks() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const OpenScope> scope_;  // guarded by mutex_
  TaskRuntime* tasks_ = nullptr;            // guarded by mutex_
};

// The plugin. Its setup hook configures `state` from the plugin's settings and
// the application's task runtime, on which `open` calls then run.
app::Plugin ShellPlugin(const std::shared_ptr<ShellState>& state, Opener opener = PlatformOpener());
app::Plugin ShellPlugin(Opener opener = PlatformOpener());

}  // namespace orvane::links
