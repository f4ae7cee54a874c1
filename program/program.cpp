/*
 * Assembles the program around the run sequence: its plugins and setup hook, its command modules,
 * and the bridge between pages and the window host. ConfigureWindowHost works in a fixed order: it
 * fills the module registry, renders page scripts from it, makes the dispatcher, and then hands
 * the window host its scheme, message handler and script source. Scheme requests and page messages
 * share that one dispatcher. Several closures keep plain references to the application, the window
 * host and the scheme serving, so those objects must live for as long as the closures can run.
 */
#include "program/program.h"

#include <memory>

#include "bridge/authorization/authorization.h"
#include "bridge/authorization/origin_class.h"
#include "bridge/command_name.h"
#include "bridge/dispatcher.h"
#include "bridge/events/event_family.h"
#include "bridge/page_scripts.h"
#include "bridge/transport/channel_data.h"
#include "bridge/transport/invoke_key.h"
#include "bridge/transport/message_envelope.h"
#include "bridge/transport/message_handler.h"
#include "bridge/transport/scheme_handler.h"
#include "engine/scheme_serving.h"
#include "families/image/image_family.h"
#include "families/image/resources_family.h"
#include "families/menu/menu_family.h"
#include "families/path/path_family.h"
#include "families/window/app_family.h"
#include "families/window/webview_family.h"
#include "families/window/window_family.h"
#include "host/main_thread_call.h"
#include "host/window_host.h"
#include "shell/shell_plugin.h"
#include "updater/updater_plugin.h"

namespace orvane::program {
namespace {

// The lookup captures the application by reference and consults its registry at each call, so the
// routes must not be used after the application is gone.
bridge::CommandRoutes ProgramRoutes(const app::Application& app, bridge::CommandHandler app_commands) {
  bridge::CommandRoutes routes;
  routes.find_module = [&app](std::string_view name) { return app.modules().Find(name); };
  routes.app_commands = std::move(app_commands);
  return routes;
}

// Reads the module registry, so it gives a complete result only after RegisterCommandModules has
// run. Plugin scripts are collected in registry order.
bridge::PageScriptSettings ScriptSettings(const app::Application& app) {
  bridge::PageScriptSettings settings;
  settings.invoke_key = bridge::ProcessInvokeKey();
  settings.freeze_prototype = app.config().app.security.freeze_prototype;
  for (const bridge::CommandModule* module : app.modules().InOrder()) {
    // A module without a script adds nothing, so this list can be shorter than the registry.
    if (module->script) settings.plugin_scripts.push_back(*module->script);
  }
  // Left empty unless the configuration asks for the global bridge.
  if (app.config().app.with_global_bridge) settings.global_api_scripts = app.context().global_api_scripts;
  return settings;
}

}  // namespace

app::Program ThisProgram() {
  // One state object is shared by the updater plugin and the setup hook, and the closures' shared
  // pointers keep it alive after this function returns.
  auto updater_state = std::make_shared<updater::UpdaterState>();
  app::Program program;
  program.register_plugins = [updater_state](app::AppBuilder& builder) {
    builder.RegisterPlugin(shell::ShellPlugin());
    builder.RegisterPlugin(updater::UpdaterPlugin(updater_state));
  };
  // Starts the startup update routine in the background and returns at once.
  program.setup_hook = [updater_state](const app::AppHandle& app) -> Status {
    // Without settings no task is spawned and setup still succeeds. With them, the task takes its
    // own copy of the settings, because it may run after this hook has returned.
    if (auto settings = updater_state->settings()) {
      app->tasks().Spawn(
          [parts = app->plugin_parts(), settings = *settings] { updater::RunStartupUpdate(parts, settings); });
    }
    return Ok();
  };
  program.build_context = app::BuildAppContext;
  return program;
}

// Joins the dispatcher to the permission table of the context: each request's
// URL is classified (only the forms in which the engine serves the app's own
// origin count as local) and resolved against the grants for its window and web view.
static Result<bridge::Authorization> ProgramAuthorization(const app::Application& app,
                                                          const engine::SchemeServing& schemes) {
  // The flag passed to SchemeOrigin chooses between the plain custom scheme form and the https
  // form. Both are listed because the form is chosen for each script request, so a page of the app
  // may have either origin.
  bridge::OriginRules rules;
  rules.served_app_origins = {schemes.SchemeOrigin(host::kAssetScheme, false),
                              schemes.SchemeOrigin(host::kAssetScheme, true)};
  ORVANE_ASSIGN_OR_RETURN(bridge::OriginClassifier classifier, bridge::OriginClassifier::Create(rules));
  std::shared_ptr<const bridge::PermissionTable> table = app.context().permissions;
  // A missing table stops the configuration here, so no dispatcher is built without permission
  // data.
  if (!table) return Error("the application context has no permission table");
  return bridge::TableAuthorization(std::move(table), std::move(classifier));
}

// Registers every command module pages can call, in one place and in one
// order: the application's plugins in the order they were registered, then the
// built-in families in their fixed order, then the channel-data family.
static Status RegisterCommandModules(app::Application& app, host::WindowHost& windows,
                                     std::shared_ptr<families::menu::MenuBackend> menus) {
  // The full order is fixed before any module is added. With `shell` as the only plugin it would
  // be shell, path, event, window, webview, app, resources, image, menu, and then the channel-data
  // name. A new built-in family needs an entry in kBuiltinFamilyOrder as well as an Add call
  // below.
  std::vector<std::string> order;
  for (const app::Plugin& plugin : app.plugins()) order.push_back(plugin.name);
  order.insert(order.end(), kBuiltinFamilyOrder.begin(), kBuiltinFamilyOrder.end());
  order.emplace_back(bridge::kChannelPluginName);
  // Replaces the application's registry as a whole, so it has to come before the Add calls, which
  // fill the new one.
  ORVANE_ASSIGN_OR_RETURN(app.modules(), bridge::CommandRegistry::WithOrder(std::move(order)));
  bridge::CommandRegistry& modules = app.modules();

  // The first failing Add ends the registration with its error, and the modules after it are not
  // added.
  for (const app::Plugin& plugin : app.plugins()) {
    ORVANE_RETURN_IF_ERROR(modules.Add(static_cast<const bridge::CommandModule&>(plugin)));
  }
  ORVANE_RETURN_IF_ERROR(modules.Add(families::PathFamily(families::PlatformPathEnvironment(app.config().identifier))));
  ORVANE_RETURN_IF_ERROR(modules.Add(bridge::EventFamily(app.events())));
  ORVANE_RETURN_IF_ERROR(modules.Add(families::WindowFamily(windows, app.loop())));
  ORVANE_RETURN_IF_ERROR(modules.Add(families::WebviewFamily(windows, app.loop())));

  families::AppFamilyParts parts;
  parts.name = app.context().package.name;
  parts.version = app.context().package.version;
  parts.identifier = app.config().identifier;
  parts.bundle_type = config::CurrentBundleType();
  parts.listeners = std::make_shared<families::AppListeners>();
  parts.icon = app.context().icon;
  parts.resources = app.resources();
  // The theme change is run through the main thread's loop, and its outcome is carried back to the
  // caller as a status. The loop and the window host are captured by reference.
  parts.set_theme = [&windows, &loop = app.loop()](std::optional<config::Theme> theme) -> Status {
    auto done = host::AnswerOnMainThread(loop, [&windows, theme]() -> Result<nlohmann::json> {
      ORVANE_RETURN_IF_ERROR(windows.SetThemeOfEveryWindow(theme));
      // AnswerOnMainThread is used here with a JSON result, so null stands in for a success that
      // has no value.
      return nlohmann::json(nullptr);
    });
    if (!done.ok()) return done.error();
    return Ok();
  };
  ORVANE_RETURN_IF_ERROR(modules.Add(families::AppFamily(std::move(parts))));

  ORVANE_RETURN_IF_ERROR(modules.Add(families::ResourcesFamily(app.resources())));
  ORVANE_RETURN_IF_ERROR(modules.Add(families::ImageFamily(app.resources())));
  // Before a restart or an installer hand-off, every object pages hold is released.
  app.AddPreExitCleanup([resources = app.resources()] { resources->ClearAll(); });

  // Menu bars go into the windows of this window host.
  families::menu::MenuFamilyParts menu_parts;
  // The same resource table serves the app, resources, image and menu families, so the cleanup
  // above also covers what the menu family keeps in it.
  menu_parts.tables = app.resources();
  menu_parts.route = app.channel_route();
  // May be null: the Windows run passes no menu backend.
  menu_parts.backend = std::move(menus);
  menu_parts.loop = &app.loop();
  menu_parts.package_name = app.context().package.name;
  menu_parts.package_version = app.context().package.version;
  menu_parts.request_exit = [&app] { app.RequestExit(0); };
  ORVANE_RETURN_IF_ERROR(modules.Add(families::menu::MenuFamily(std::move(menu_parts))));

  // Added last, matching its place at the end of the order, and its status becomes the result of
  // the whole registration.
  return modules.Add(bridge::ChannelDataFamily(app.channel_data()));
}

Status ConfigureWindowHost(app::Application& app, host::WindowHost& windows, const engine::SchemeServing& schemes,
                           std::shared_ptr<families::menu::MenuBackend> menus, BridgeOptions options) {
  // Has to come first, because the script settings below are read from the registry this fills.
  ORVANE_RETURN_IF_ERROR(RegisterCommandModules(app, windows, std::move(menus)));
  // Rendered once and then shared read-only. Only the target's labels and scheme origin differ
  // from one script request to the next.
  ORVANE_ASSIGN_OR_RETURN(bridge::PageScripts rendered, bridge::PageScripts::Create(ScriptSettings(app)));
  auto scripts = std::make_shared<const bridge::PageScripts>(std::move(rendered));
  std::shared_ptr<const bridge::Dispatcher> dispatcher;
  // A supplied factory replaces the permission table and the routes together, so `app_commands` is
  // not consulted on this path.
  if (options.make_dispatcher) {
    ORVANE_ASSIGN_OR_RETURN(bridge::Dispatcher made, options.make_dispatcher(app));
    dispatcher = std::make_shared<const bridge::Dispatcher>(std::move(made));
  } else {
    ORVANE_ASSIGN_OR_RETURN(bridge::Authorization authorization, ProgramAuthorization(app, schemes));
    // Moves `app_commands` out of the options, which are not read again afterwards.
    dispatcher = std::make_shared<const bridge::Dispatcher>(bridge::ProcessInvokeKey(), std::move(authorization),
                                                            ProgramRoutes(app, std::move(options.app_commands)));
  }

  // The handler holds a share of the dispatcher, which therefore outlives this function, but only
  // a reference to the window host.
  windows.AddScheme(engine::CustomScheme{
      bridge::kIpcScheme,
      [dispatcher, &windows](const engine::SchemeRequest& request, const engine::SchemeBodyReader& read_body,
                             const engine::SchemeResponder& respond) {
        bridge::HandleSchemeRequest(request, read_body, respond, windows, *dispatcher);
      }});
  // Created once, outside the handler, so the console budget and the pending messages carry over
  // from one message to the next and are shared by every web view's messages.
  auto console = std::make_shared<bridge::ConsoleBudget>();
  auto pending = std::make_shared<bridge::PendingMessages>();
  windows.SetCommandMessageHandler(
      [dispatcher, console, pending, &windows, &app](const std::string& label, const std::string& message,
                                                     const engine::MessageSource& source, engine::MessageReply reply) {
        bridge::HandleMessage(label, message, source, std::move(reply),
                              bridge::MessageServices{windows, *dispatcher, app.channel_data(), *console, *pending});
      },
      engine::MessageKey{bridge::kInvokeKeyMember, bridge::ProcessInvokeKey()});
  // Asked per request because the origin depends on the web view: `custom_schemes_as_https`
  // selects which of the two origin forms goes into its scripts.
  windows.SetScriptSource([scripts, &schemes](const host::ScriptRequest& request) {
    bridge::ScriptTarget target;
    target.window_label = request.window_label;
    target.webview_label = request.webview_label;
    target.scheme_origin = schemes.SchemeOrigin(bridge::kProtocolPlaceholder, request.custom_schemes_as_https);
    return scripts->For(target);
  });
  return Ok();
}

}  // namespace orvane::program
