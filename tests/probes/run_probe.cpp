// Runs the real run sequence with variants of its pieces, so tests can check exit
// statuses and fatal texts of a whole process. The event loop is a stand-in that
// becomes ready at once and ends when asked; everything else is the real code.
//
//   orvane_probe_run_probe VARIANT [ARG]...

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "app/run.h"
#include "tests/testing/platform/inline_event_loop.h"

namespace {

using namespace orvane;

}  // namespace

int main(int argc, char** argv) {
  // No argument leaves the variant empty, which ends in the unknown-variant branch with status 2.
  std::string variant = argc > 1 ? argv[1] : "";
  // The variant name stays in the list as its first element, so the arguments "restart a" give the
  // run {restart, a}.
  std::vector<std::string> args(argv + 1, argv + argc);

  // These are the pieces of the ok variant. A branch below assigns over the ones it changes, and
  // the rest stay as set here.
  app::Program p;
  p.create_event_loop = []() -> Result<std::unique_ptr<platform::EventLoop>> {
    return std::unique_ptr<platform::EventLoop>(new orvane::testing::InlineEventLoop());
  };
  p.create_windows = [](const std::shared_ptr<app::Application>&) {
    std::cout << "windows" << std::endl;
    return Ok();
  };
  p.setup_hook = [](const app::AppHandle&) {
    std::cout << "setup" << std::endl;
    return Ok();
  };
  p.register_plugins = [](app::AppBuilder& b) {
    app::Plugin shell;
    shell.name = "shell";
    shell.on_event = [](app::RunEvent e) {
      if (e == app::RunEvent::kExit) std::cout << "exit event" << std::endl;
    };
    b.RegisterPlugin(shell);
  };

  if (variant == "bad-url") {
    p.build_context = [] {
      config::Config c = config::BuiltinConfig();
      c.app.windows[0].url = "not a url";
      return app::BuildAppContextFrom(c);
    };
  } else if (variant == "bad-version") {
    p.build_context = [] {
      config::Config c = config::BuiltinConfig();
      c.version = "1.x";
      return app::BuildAppContextFrom(c);
    };
  } else if (variant == "bad-permission-pattern") {
    p.build_context = [] {
      // Static storage keeps these arrays alive after the lambda returns, so a context that still
      // refers to them stays valid. The pattern opens an IPv6 host with a bracket and never closes
      // it.
      static constexpr std::string_view kMain[] = {"main"};
      static const bridge::EntrySource kEntries[] = {{"https://[::1/*", kMain, {}, std::nullopt}};
      static const bridge::CommandSource kCommands[] = {{"plugin:shell|open", kEntries}};
      return app::BuildAppContextFrom(config::BuiltinConfig(),
                                      bridge::PermissionTableSource{kCommands, {}, {}, {}, false});
    };
  } else if (variant == "invalid-plugin") {
    p.register_plugins = [](app::AppBuilder& b) { b.RegisterPlugin(app::Plugin{}); };
  } else if (variant == "loop-fails") {
    p.create_event_loop = []() -> Result<std::unique_ptr<platform::EventLoop>> {
      return Error("failed to initialize GTK: cannot open display :99");
    };
  } else if (variant == "plugin-setup-fails") {
    p.register_plugins = [](app::AppBuilder& b) {
      app::Plugin updater;
      updater.name = "updater";
      // Both paths fail, and the text tells them apart: "no settings" means the endpoints entry
      // did not arrive, the https text that it did.
      updater.setup = [](const app::PluginParts&, const nlohmann::json& settings) -> Status {
        if (!settings.contains("endpoints")) return Error("no settings");
        return Error("The configured updater endpoint must use a secure protocol like `https`.");
      };
      b.RegisterPlugin(updater);
    };
  } else if (variant == "setup-hook-fails") {
    p.setup_hook = [](const app::AppHandle&) { return Status(Error("boom")); };
  } else if (variant == "window-fails") {
    p.create_windows = [](const std::shared_ptr<app::Application>&) {
      return Status(Error("Could not find the webview runtime, make sure it is installed"));
    };
  } else if (variant == "restart" || variant == "restart-fails") {
    // This hook prints no setup line. It adds the clean-up before asking for the restart, so the
    // clean-up is in place whenever the restart is acted on.
    p.setup_hook = [](const app::AppHandle& app) {
      app->AddPreExitCleanup([] { std::cout << "cleanup" << std::endl; });
      app->RequestRestart();
      return Ok();
    };
    bool fail = variant == "restart-fails";
    // Stands in for starting a new process: the arguments it is handed are printed on one line, or
    // the start is reported as failed.
    p.relaunch = [fail](const std::vector<std::string>& a) -> Status {
      if (fail) return Error("No such file or directory (os error 2)");
      std::cout << "relaunch";
      for (const auto& s : a) std::cout << " " << s;
      std::cout << std::endl;
      return Ok();
    };
  } else if (variant == "task-waits") {
    // A background task that waits until the application ends, as a transfer on a
    // silent server does: the run wakes it and waits for it before the exit event.
    p.setup_hook = [](const app::AppHandle& app) {
      // A promise cannot be copied, so a shared pointer holds it. The task and the hook then both
      // keep it alive, and the closure stays copyable.
      auto running = std::make_shared<std::promise<void>>();
      std::future<void> started = running->get_future();
      app->tasks().Spawn([cancel = app->cancellation(), running] {
        running->set_value();
        std::mutex mutex;
        std::condition_variable woken;
        // Registered before the mutex is locked below, since a callback run at once on this thread
        // would otherwise block on it. The callback takes the mutex so that its notify cannot fall
        // between the waiter's check and its sleep.
        cancellation::CancelToken::Registration wake = cancel.OnCancel([&] {
          std::lock_guard lock(mutex);
          woken.notify_all();
        });
        std::unique_lock lock(mutex);
        // The predicate covers a cancel that came before the wait, whose notify nobody heard, and
        // spurious wake-ups.
        woken.wait(lock, [&] { return cancel.cancelled(); });
        std::cout << "task cancelled" << std::endl;
      });
      started.wait();  // the task is under way before the loop ends
      std::cout << "setup" << std::endl;
      return Ok();
    };
  } else if (variant == "fixed-runtime") {
    p.build_context = [] {
      config::Config c = config::BuiltinConfig();
      c.bundle.webview_install_mode = {config::WebviewInstallKind::kFixedRuntime, false, "rt"};
      return app::BuildAppContextFrom(c);
    };
    p.executable_dir = [] { return std::optional<std::string>("/opt/orvane"); };
    p.create_event_loop = []() -> Result<std::unique_ptr<platform::EventLoop>> {
      // Read here because the variable has to be set before the loop exists. It may be unset, and
      // a null pointer must not be streamed.
      const char* v = std::getenv(app::kEngineFolderVariable);
      std::cout << "engine folder at loop creation: " << (v ? v : "(unset)") << std::endl;
      return std::unique_ptr<platform::EventLoop>(new orvane::testing::InlineEventLoop());
    };
  } else if (variant != "ok") {
    std::cerr << "unknown variant " << variant << std::endl;
    return 2;
  }
  return app::Run(p, args);
}
