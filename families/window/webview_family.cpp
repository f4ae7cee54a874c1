#include "families/window/webview_family.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "bridge/command_args.h"
#include "bridge/invoke.h"
#include "families/window/target_call.h"
#include "families/window/window_args.h"
#include "families/window/window_family.h"
#include "families/window/window_values.h"
#include "host/window_directory.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using nlohmann::json;

// A command's web view, found on the main thread.
struct Target : FoundIn {
  bridge::WebviewInfo webview;
  engine::ViewId view;
};
using ViewOp = TargetOp<Target>;

ViewOp Done(std::function<Status(const Target&)> change) {
  return [change = std::move(change)](const Target& t) -> Result<json> {
    ORVANE_RETURN_IF_ERROR(change(t));
    return json(nullptr);
  };
}

Result<std::pair<engine::LogicalRect, double>> Bounds(const Target& t) {
  auto bounds = t.engine.ViewBounds(t.view);
  if (!bounds.ok()) return Error(kWebviewBoundsError + bounds.message());
  return bounds;
}

template <class T>
Result<T> ValueArg(const bridge::Invoke& invoke, Result<T> (*read)(const json&), const char* name = "value") {
  return bridge::ReadArgument(invoke, name, read);
}

// Commands creating web views take no label.
Result<json> Create(const bridge::Invoke& invoke) {
  if (invoke.command == "create_webview") {
    if (auto window = bridge::ReadArgument(invoke, "windowLabel", json_fields::ReadString); !window.ok())
      return window.error();
  }
  ORVANE_ASSIGN_OR_RETURN(json options, bridge::ArgumentValue(invoke, "options"));
  if (!options.is_object()) {
    return Error(bridge::InvalidArgsText("options", invoke.command,
                                         json_fields::InvalidType(options, "struct WebviewConfig").message));
  }
  auto label = options.find("label");
  if (label == options.end() || !label->is_string()) {
    const std::string reason = label == options.end() ? json_fields::MissingField("label").message
                                                      : json_fields::InvalidType(*label, "a string").message;
    return Error(bridge::InvalidArgsText("options", invoke.command, reason));
  }
  // Web views come from the configuration only; this host opens no others.
  return Error("webview creation is not supported: the application's web views are fixed by its configuration");
}

Result<ViewOp> Decode(const bridge::Invoke& invoke) {
  const std::string& command = invoke.command;
  if (command == "get_all_webviews") {
    return ViewOp([](const Target& t) -> Result<json> {
      json out = json::array();
      for (const bridge::WebviewInfo& w : t.host.Webviews()) {
        out.push_back(json{{"windowLabel", w.window_label}, {"label", w.label}});
      }
      return out;
    });
  }
  if (command == "webview_position") {
    return ViewOp([](const Target& t) -> Result<json> {
      ORVANE_ASSIGN_OR_RETURN(auto bounds, Bounds(t));
      return ToJson(ToPhysicalPosition(bounds.first.x, bounds.first.y, bounds.second));
    });
  }
  if (command == "webview_size") {
    return ViewOp([](const Target& t) -> Result<json> {
      ORVANE_ASSIGN_OR_RETURN(auto bounds, Bounds(t));
      return ToJson(ToPhysicalSize(bounds.first.width, bounds.first.height, bounds.second));
    });
  }
  // This build never offers the developer tools, so there is nothing to toggle.
  if (command == "internal_toggle_devtools") return ViewOp([](const Target&) -> Result<json> { return json(nullptr); });
  if (command == "webview_close") return Done([](const Target& t) { return t.engine.CloseView(t.view); });
  if (command == "webview_show" || command == "webview_hide") {
    bool show = command == "webview_show";
    return Done([show](const Target& t) {
      t.engine.SetVisible(t.view, show);
      return Ok();
    });
  }
  if (command == "set_webview_focus") {
    return Done([](const Target& t) {
      t.engine.Focus(t.view);
      return Ok();
    });
  }
  if (command == "print") return Done([](const Target& t) { return t.engine.PrintView(t.view); });
  if (command == "clear_all_browsing_data") {
    return Done([](const Target& t) { return t.engine.ClearBrowsingData(t.view); });
  }
  if (command == "set_webview_zoom") {
    ORVANE_ASSIGN_OR_RETURN(double zoom, ValueArg(invoke, ReadF64));
    if (!std::isfinite(zoom) || zoom <= 0) {
      return Error(bridge::InvalidArgsText(
          "value", command, "invalid value: " + json(zoom).dump() + ", expected a positive zoom factor"));
    }
    return Done([zoom](const Target& t) { return t.engine.SetViewZoom(t.view, zoom); });
  }
  if (command == "set_webview_background_color") {
    ORVANE_ASSIGN_OR_RETURN(std::optional<config::Rgba> color, ValueArg(invoke, ReadColor, "color"));
    return Done([color](const Target& t) {
      return t.engine.SetBackground(t.view, color.value_or(config::Rgba{255, 255, 255, 255}));
    });
  }
  // The web view always fills its window's client area in this host: its own
  // size, position and resizing rule are checked and left as they are.
  if (command == "set_webview_size" || command == "set_webview_position") {
    ORVANE_ASSIGN_OR_RETURN(json value, bridge::ArgumentValue(invoke, "value"));
    auto read = command == "set_webview_size" ? ReadSizeArgument(value, 1) : ReadPositionArgument(value, 1);
    if (!read.ok()) return Error(bridge::InvalidArgsText("value", command, read.message()));
    return ViewOp([](const Target&) -> Result<json> { return json(nullptr); });
  }
  if (command == "set_webview_auto_resize") {
    if (auto value = ValueArg(invoke, json_fields::ReadBool); !value.ok()) return value.error();
    return ViewOp([](const Target&) -> Result<json> { return json(nullptr); });
  }
  if (command == "reparent") {
    // Each window holds exactly its own web view here: moving one is refused.
    ORVANE_ASSIGN_OR_RETURN(std::string window, bridge::ReadArgument(invoke, "window", json_fields::ReadString));
    return ViewOp([window](const Target& t) -> Result<json> {
      if (!t.host.FindWindow(window)) return Error(kWindowNotFound);
      if (window == t.webview.window_label) return json(nullptr);
      return Error("moving a webview to another window is not supported");
    });
  }
  return Error("unknown webview command");
}

Result<json> RunCommand(const bridge::Invoke& invoke, host::WindowDirectory& host, platform::EventLoop& loop) {
  if (invoke.command == "create_webview" || invoke.command == "create_webview_window") return Create(invoke);
  const bool labelled = invoke.command != "get_all_webviews";
  return RunOnTarget<Target>(
      invoke, loop, invoke.webview.label, Decode,
      [&host, labelled](const std::string& wanted) -> Result<Target> {
        auto found = host.FindView(wanted);
        if (!found) {
          if (labelled) return Error(kWebviewNotFound);
          found.emplace(bridge::WebviewInfo{wanted, {}}, engine::ViewId{0});  // the listing needs no web view of its own
        }
        return Target{{host, host.control()}, std::move(found->first), found->second};
      },
      labelled);
}

}  // namespace

const std::vector<std::string>& WebviewCommands() {
  static const auto* commands = new std::vector<std::string>{"get_all_webviews",
                                                             "webview_position",
                                                             "webview_size",
                                                             "internal_toggle_devtools",
                                                             "create_webview",
                                                             "create_webview_window",
                                                             "webview_close",
                                                             "webview_show",
                                                             "webview_hide",
                                                             "set_webview_focus",
                                                             "set_webview_size",
                                                             "set_webview_position",
                                                             "set_webview_auto_resize",
                                                             "set_webview_zoom",
                                                             "set_webview_background_color",
                                                             "reparent",
                                                             "print",
                                                             "clear_all_browsing_data"};
  return *commands;
}

bridge::CommandModule WebviewFamily(host::WindowDirectory& host, platform::EventLoop& loop) {
  bridge::CommandModule family;
  family.name = "webview";
  family.commands = WebviewCommands();
  family.handler = bridge::CommandListHandler(
      family.commands, [&host, &loop](bridge::Invoke& invoke) { return RunCommand(invoke, host, loop); });
  return family;
}

}  // namespace orvane::families
