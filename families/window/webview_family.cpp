#include "families/window/webview_family.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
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
  // Is ViewId{0} when get_all_webviews found no web view for its caller; that op does not read it.
  engine::ViewId view;
};
using ViewOp = TargetOp<Target>;

// Adapts a change that reports a Status to a ViewOp: a failure is passed on as the command's
// error, and success becomes JSON null, the answer for commands that have nothing to return.
ViewOp Done(std::function<Status(const Target&)> change) {
  return [change = std::move(change)](const Target& t) -> Result<json> {
    ORVANE_RETURN_IF_ERROR(change(t));
    return json(nullptr);
  };
}

// Gives the logical rectangle together with the scale factor the callers need to convert it to
// physical units. The engine's message is kept behind the family's own prefix.
Result<std::pair<engine::LogicalRect, double>> Bounds(const Target& t) {
  auto bounds = t.engine.ViewBounds(t.view);
  if (!bounds.ok()) return Error(kWebviewBoundsError + bounds.message());
  return bounds;
}

// T follows from the reader, so passing ReadF64 yields a Result<double>. The argument name
// defaults to "value"; the background colour passes "color" instead.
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
  ORVANE_ASSIGN_OR_RETURN(json options, bridge::ReadArgument(invoke, "options", bridge::AnyValue));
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

// A command decodes its arguments other than `label` into the work it does on
// its web view; one that creates a web view names none and is answered where
// it arrives.
using Decoder = TargetDecoder<Target>;
using WebviewCommand = TargetCommand<Target>;

Decoder Run(ViewOp op) {
  return [op = std::move(op)](const bridge::Invoke&) -> Result<ViewOp> { return op; };
}

Decoder Visibility(bool show) {
  return Run(Done([show](const Target& t) {
    t.engine.SetVisible(t.view, show);
    return Ok();
  }));
}

// The web view always fills its window's client area in this host: its own
// size, position and resizing rule are checked and left as they are.
Decoder CheckedBounds(bool size) {
  return [size](const bridge::Invoke& invoke) -> Result<ViewOp> {
    auto read = bridge::ReadArgument(invoke, "value", [size](const json& value) {
      return size ? ReadSizeArgument(value, 1) : ReadPositionArgument(value, 1);
    });
    if (!read.ok()) return read.error();
    return ViewOp([](const Target&) -> Result<json> { return json(nullptr); });
  };
}

// Every command of the family, once.
const bridge::CommandTable<WebviewCommand>& Commands() {
  static const auto* table = new bridge::CommandTable<WebviewCommand>({
      {"get_all_webviews", Run([](const Target& t) -> Result<json> {
         json out = json::array();
         for (const bridge::WebviewInfo& w : t.host.Webviews()) {
           out.push_back(json{{"windowLabel", w.window_label}, {"label", w.label}});
         }
         return out;
       })},
      {"webview_position", Run([](const Target& t) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(auto bounds, Bounds(t));
         return ToJson(ToPhysicalPosition(bounds.first.x, bounds.first.y, bounds.second));
       })},
      {"webview_size", Run([](const Target& t) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(auto bounds, Bounds(t));
         return ToJson(ToPhysicalSize(bounds.first.width, bounds.first.height, bounds.second));
       })},
      // This build never offers the developer tools, so there is nothing to toggle.
      {"internal_toggle_devtools", Run([](const Target&) -> Result<json> { return json(nullptr); })},
      {"create_webview", UntargetedCommand(&Create)},
      {"create_webview_window", UntargetedCommand(&Create)},
      {"webview_close", Run(Done([](const Target& t) { return t.engine.CloseView(t.view); }))},
      {"webview_show", Visibility(true)},
      {"webview_hide", Visibility(false)},
      {"set_webview_focus", Run(Done([](const Target& t) {
         t.engine.Focus(t.view);
         return Ok();
       }))},
      {"set_webview_size", CheckedBounds(true)},
      {"set_webview_position", CheckedBounds(false)},
      {"set_webview_auto_resize", Decoder([](const bridge::Invoke& invoke) -> Result<ViewOp> {
         if (auto value = ValueArg(invoke, json_fields::ReadBool); !value.ok()) return value.error();
         return ViewOp([](const Target&) -> Result<json> { return json(nullptr); });
       })},
      {"set_webview_zoom", Decoder([](const bridge::Invoke& invoke) -> Result<ViewOp> {
         ORVANE_ASSIGN_OR_RETURN(double zoom, ValueArg(invoke, ReadF64));
         if (!std::isfinite(zoom) || zoom <= 0) {
           return Error(bridge::InvalidArgsText(
               "value", invoke.command, "invalid value: " + json(zoom).dump() + ", expected a positive zoom factor"));
         }
         return Done([zoom](const Target& t) { return t.engine.SetViewZoom(t.view, zoom); });
       })},
      {"set_webview_background_color", Decoder([](const bridge::Invoke& invoke) -> Result<ViewOp> {
         ORVANE_ASSIGN_OR_RETURN(std::optional<config::Rgba> color, ValueArg(invoke, ReadColor, "color"));
         return Done([color](const Target& t) {
           return t.engine.SetBackground(t.view, color.value_or(config::Rgba{255, 255, 255, 255}));
         });
       })},
      {"reparent", Decoder([](const bridge::Invoke& invoke) -> Result<ViewOp> {
         // Each window holds exactly its own web view here: moving one is refused.
         ORVANE_ASSIGN_OR_RETURN(std::string window, bridge::ReadArgument(invoke, "window", json_fields::ReadString));
         return ViewOp([window](const Target& t) -> Result<json> {
           if (!t.host.FindWindow(window)) return Error(kWindowNotFound);
           if (window == t.webview.window_label) return json(nullptr);
           return Error("moving a webview to another window is not supported");
         });
       })},
      {"print", Run(Done([](const Target& t) { return t.engine.PrintView(t.view); }))},
      {"clear_all_browsing_data", Run(Done([](const Target& t) { return t.engine.ClearBrowsingData(t.view); }))},
  });
  return *table;
}

Result<ViewOp> Decode(const bridge::Invoke& invoke) { return DecodeBy<Target>(Commands(), invoke); }

Result<json> RunCommand(const bridge::Invoke& invoke, host::WindowDirectory& host, platform::EventLoop& loop) {
  if (UntargetedCommand run = FindUntargeted<Target>(Commands(), invoke)) return run(invoke);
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
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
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
