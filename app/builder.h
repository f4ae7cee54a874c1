#pragma once
// The application builder: the ordered plugin list and the setup hook.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/plugin.h"
#include "support/result.h"

namespace orvane::app {

class Application;

using AppHandle = std::shared_ptr<Application>;
using SetupHook = std::function<Status(const AppHandle& app)>;

class AppBuilder {
 public:
  AppBuilder();

  // Removes any plugin with the same name, then appends this one, so names stay
  // unique and the order of registration is kept.
  void RegisterPlugin(Plugin plugin);
  void SetSetupHook(SetupHook hook) { setup_ = std::move(hook); }

  const std::vector<Plugin>& plugins() const { return plugins_; }
  std::vector<Plugin>& mutable_plugins() { return plugins_; }
  const SetupHook& setup_hook() const { return setup_; }

 private:
  std::vector<Plugin> plugins_;
  SetupHook setup_;
};

}  // namespace orvane::app
