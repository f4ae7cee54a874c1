#pragma once
// The run sequence: builder and plugins, the context on its own thread, the
// event loop, built-in families and plugin set-up, the main window when the loop
// is ready, then the setup hook; ends with the exit status the exit carries.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/builder.h"
#include "app/context.h"
#include "platform/event_loop.h"

namespace orvane::app {

inline constexpr char kContextPanicText[] = "the generated Bridge `Context` panicked during creation";
inline constexpr char kFatalPrefix[] = "error while running bridge application: ";
inline constexpr char kSetupFailedPrefix[] = "Failed to setup app: ";
inline constexpr char kInvalidPluginText[] = "valid plugin";
inline constexpr char kRestartFailedPrefix[] = "failed to restart app: ";
inline constexpr int kFatalStatus = 101;

// The pieces the run sequence is assembled from. The program fills them with the
// real parts; tests substitute variants.
struct Program {
  // Registers the program's plugins (link plugin first, then the updater).
  std::function<void(AppBuilder&)> register_plugins;
  // The program's setup hook.
  SetupHook setup_hook;
  std::function<Result<AppContext>()> build_context = BuildAppContext;
  std::function<Result<std::unique_ptr<platform::EventLoop>>()> create_event_loop;
  // Registers the built-in command families and the channel-data family.
  std::function<Status(Application&)> register_families;
  // Creates every window entry with `create` set, in list order (main thread).
  std::function<Status(const std::shared_ptr<Application>&)> create_windows;
  // Folder of the running executable, for the fixed-runtime rule.
  std::function<std::optional<std::string>()> executable_dir;
  // Starts the program again with `args` (restart request).
  std::function<Status(const std::vector<std::string>& args)> relaunch;
};

// Runs the program and returns its exit status (0 after a normal end or a
// restart, 101 after a fatal start-up error). Fatal texts go to standard error.
int Run(const Program& program, std::vector<std::string> args);

// With a `fixedRuntime` install mode, the engine folder variable is set to the
// executable's folder joined with the mode's path; every other mode leaves the
// environment alone. Returns the value set, if any.
std::optional<std::string> ApplyFixedRuntime(const WebviewInstallMode& mode,
                                             const std::optional<std::string>& executable_dir,
                                             const std::function<void(const std::string&, const std::string&)>& setenv);

inline constexpr char kEngineFolderVariable[] = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

}  // namespace orvane::app
