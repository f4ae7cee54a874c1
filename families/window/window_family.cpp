#include "families/window/window_family.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "families/family_scripts_js.h"
#include "families/window/target_call.h"
#include "families/window/window_args.h"
#include "families/window/window_values.h"
#include "host/window_directory.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using nlohmann::json;

// A command's window, found on the main thread, with its state as it was then.
struct Target : FoundIn {
  engine::WindowId window;
  engine::WindowFacts facts;
};
using WindowOp = TargetOp<Target>;

// Reads the window's state with `read`.
WindowOp Query(std::function<json(const engine::WindowFacts&)> read) {
  // Answers from the snapshot without calling the engine again, so such a query cannot fail once
  // the window has been found.
  return [read = std::move(read)](const Target& t) -> Result<json> { return read(t.facts); };
}

// Wraps an engine action that takes no argument. The engine's error is passed on, and success is
// answered with null.
WindowOp Action(engine::WindowAction action) {
  return [action](const Target& t) -> Result<json> {
    ORVANE_RETURN_IF_ERROR(t.engine.RunWindowAction(t.window, action));
    return json(nullptr);
  };
}

// The value is fixed when the command is decoded; the window it applies to is known when the op
// runs.
WindowOp Flag(engine::WindowFlag flag, bool value) {
  return [flag, value](const Target& t) -> Result<json> {
    ORVANE_RETURN_IF_ERROR(t.engine.SetWindowFlag(t.window, flag, value));
    return json(nullptr);
  };
}

// A setter whose value has been checked but that has no counterpart in this
// host's windows (taskbar badges and overlays, window effects, title-bar
// styles, cursor grabs): it changes nothing.
WindowOp Accepted() {
  return [](const Target&) -> Result<json> { return json(nullptr); };
}

// A theme set on the window wins, then the system's theme, and light is used when the system
// reports none.
config::Theme EffectiveTheme(engine::WindowControl& engine, const engine::WindowFacts& facts) {
  if (facts.theme) return *facts.theme;
  return engine.SystemTheme().value_or(config::Theme::kLight);
}

// With size true the rectangle's width and height are converted, otherwise its x and y. The
// rectangle comes in logical units.
json Physical(const engine::LogicalRect& r, double scale, bool size) {
  return size ? ToJson(ToPhysicalSize(r.width, r.height, scale)) : ToJson(ToPhysicalPosition(r.x, r.y, scale));
}

// The granted queries, which take no value.
const std::map<std::string, WindowOp, std::less<>>& GrantedQueries() {
  // Built on first use and shared by later calls, which works because these ops hold nothing from
  // a particular invoke. Decode hands out copies. The table is not deleted, so it stays usable
  // during exit.
  static const auto* table = new std::map<std::string, WindowOp, std::less<>>{
      {"scale_factor", Query([](const engine::WindowFacts& f) { return json(f.scale_factor); })},
      {"inner_position", Query([](const engine::WindowFacts& f) { return Physical(f.inner, f.scale_factor, false); })},
      {"outer_position", Query([](const engine::WindowFacts& f) { return Physical(f.outer, f.scale_factor, false); })},
      {"inner_size", Query([](const engine::WindowFacts& f) { return Physical(f.inner, f.scale_factor, true); })},
      {"outer_size", Query([](const engine::WindowFacts& f) { return Physical(f.outer, f.scale_factor, true); })},
      {"is_fullscreen", Query([](const engine::WindowFacts& f) { return json(f.fullscreen); })},
      {"is_minimized", Query([](const engine::WindowFacts& f) { return json(f.minimized); })},
      {"is_maximized", Query([](const engine::WindowFacts& f) { return json(f.maximized); })},
      {"is_focused", Query([](const engine::WindowFacts& f) { return json(f.focused); })},
      {"is_decorated", Query([](const engine::WindowFacts& f) { return json(f.decorated); })},
      {"is_resizable", Query([](const engine::WindowFacts& f) { return json(f.resizable); })},
      {"is_maximizable", Query([](const engine::WindowFacts& f) { return json(f.maximizable); })},
      {"is_minimizable", Query([](const engine::WindowFacts& f) { return json(f.minimizable); })},
      {"is_closable", Query([](const engine::WindowFacts& f) { return json(f.closable); })},
      {"is_visible", Query([](const engine::WindowFacts& f) { return json(f.visible); })},
      {"is_enabled", Query([](const engine::WindowFacts& f) { return json(f.enabled); })},
      {"is_always_on_top", Query([](const engine::WindowFacts& f) { return json(f.always_on_top); })},
      {"title", Query([](const engine::WindowFacts& f) { return json(f.title); })},
      {"theme",
       [](const Target& t) -> Result<json> {
         return json(EffectiveTheme(t.engine, t.facts) == config::Theme::kDark ? "dark" : "light");
       }},
      {"current_monitor",
       [](const Target& t) -> Result<json> {
         // No monitor for the window is a normal answer, null, and not an error; the primary
         // monitor below follows the same rule.
         auto monitor = t.engine.MonitorOfWindow(t.window);
         return monitor ? ToJson(ToMonitor(*monitor)) : json(nullptr);
       }},
      {"primary_monitor",
       [](const Target& t) -> Result<json> {
         auto monitor = t.engine.PrimaryMonitor();
         return monitor ? ToJson(ToMonitor(*monitor)) : json(nullptr);
       }},
      {"available_monitors",
       [](const Target& t) -> Result<json> {
         json out = json::array();
         for (const engine::MonitorFacts& m : t.engine.Monitors()) out.push_back(ToJson(ToMonitor(m)));
         return out;
       }},
      {"cursor_position",
       [](const Target& t) -> Result<json> {
         auto pointer = t.engine.Pointer();
         // Unlike the monitor queries, an unknown pointer position is an error, so the page is not
         // given null in place of coordinates.
         if (!pointer) return Error("the pointer position is not available");
         // Converts to physical units with the scale reported along with the pointer: x = 100 at a
         // scale of 1.5 gives 150. The result is not rounded.
         return json{{"x", pointer->x * pointer->scale_factor}, {"y", pointer->y * pointer->scale_factor}};
       }},
      {"get_all_windows",
       [](const Target& t) -> Result<json> {
         json labels = json::array();
         for (const std::string& label : t.host.WindowLabels()) {
           auto window = t.host.FindWindow(label);
           // Applies the same two tests as RunCommand, so a label whose window the engine can no
           // longer describe is left out. RunCommand has already resolved a window for this
           // command too, so the listing fails if the caller's own window is gone.
           if (window && t.engine.QueryWindow(*window).ok()) labels.push_back(label);
         }
         return labels;
       }},
      {"internal_toggle_maximize",
       [](const Target& t) -> Result<json> {
         // A window that cannot be resized is left alone and the command still succeeds. The plain
         // toggle_maximize command in Decode makes no such test.
         if (t.facts.resizable) {
           ORVANE_RETURN_IF_ERROR(t.engine.RunWindowAction(
               t.window, t.facts.maximized ? engine::WindowAction::kUnmaximize : engine::WindowAction::kMaximize));
         }
         return json(nullptr);
       }},
  };
  return *table;
}

// Commands that map directly to one engine action. Decode reads no argument for them, so an entry
// here is all a new one needs.
const std::map<std::string, engine::WindowAction, std::less<>>& Actions() {
  static const auto* table = new std::map<std::string, engine::WindowAction, std::less<>>{
      {"close", engine::WindowAction::kClose},
      {"destroy", engine::WindowAction::kDestroy},
      {"show", engine::WindowAction::kShow},
      {"hide", engine::WindowAction::kHide},
      {"center", engine::WindowAction::kCenter},
      {"maximize", engine::WindowAction::kMaximize},
      {"unmaximize", engine::WindowAction::kUnmaximize},
      {"minimize", engine::WindowAction::kMinimize},
      {"unminimize", engine::WindowAction::kUnminimize},
      {"set_focus", engine::WindowAction::kFocus},
      {"start_dragging", engine::WindowAction::kStartDragging},
  };
  return *table;
}

// Boolean setters; nullopt marks those without a counterpart here.
const std::map<std::string, std::optional<engine::WindowFlag>, std::less<>>& FlagSetters() {
  // The two fullscreen commands share one flag, so either of them can undo the other.
  static const auto* table = new std::map<std::string, std::optional<engine::WindowFlag>, std::less<>>{
      {"set_resizable", engine::WindowFlag::kResizable},
      {"set_maximizable", engine::WindowFlag::kMaximizable},
      {"set_minimizable", engine::WindowFlag::kMinimizable},
      {"set_closable", engine::WindowFlag::kClosable},
      {"set_enabled", engine::WindowFlag::kEnabled},
      {"set_decorations", engine::WindowFlag::kDecorations},
      {"set_shadow", std::nullopt},
      {"set_always_on_top", engine::WindowFlag::kAlwaysOnTop},
      {"set_always_on_bottom", engine::WindowFlag::kAlwaysOnBottom},
      {"set_content_protected", std::nullopt},
      {"set_fullscreen", engine::WindowFlag::kFullscreen},
      {"set_simple_fullscreen", engine::WindowFlag::kFullscreen},
      {"set_focusable", engine::WindowFlag::kFocusable},
      {"set_skip_taskbar", engine::WindowFlag::kSkipTaskbar},
      {"set_cursor_grab", std::nullopt},
      {"set_cursor_visible", engine::WindowFlag::kCursorVisible},
      {"set_ignore_cursor_events", std::nullopt},
      {"set_visible_on_all_workspaces", engine::WindowFlag::kVisibleOnAllWorkspaces},
  };
  return *table;
}

// Setters whose `value` is checked by a reader and then changes nothing here.
using ValueCheck = Status (*)(const json&);
// The reader is a template parameter, not a function argument, so that readers with different
// result types all fit the single ValueCheck pointer type. The value read is discarded and the
// reason for a failure is kept.
template <class T, Result<T> (*Read)(const json&)>
Status Check(const json& value) {
  Result<T> read = Read(value);
  if (!read.ok()) return read.error();
  return Ok();
}
const std::map<std::string, ValueCheck, std::less<>>& CheckedOnly() {
  // The keys also feed WindowCommands. To give one of these commands a real effect, move it out of
  // this table and into a branch of Decode, and add its name to the literal list there.
  static const auto* table = new std::map<std::string, ValueCheck, std::less<>>{
      {"set_cursor_icon", &Check<std::string, ReadCursorIcon>},
      {"set_icon", &Check<bool, ReadImageArgument>},
      {"set_progress_bar", &Check<bool, ReadProgressState>},
      {"set_badge_count", &Check<std::optional<std::int64_t>, ReadBadgeCount>},
      {"set_badge_label", &Check<std::optional<std::string>, ReadBadgeLabel>},
      {"set_effects", &Check<bool, ReadEffects>},
      {"set_title_bar_style", &Check<std::string, ReadTitleBarStyle>},
      {"start_resize_dragging", &Check<std::string, ReadResizeDirection>},
  };
  return *table;
}

// Reads `value` with `read`, the failure in the "invalid args" form.
template <class T>
Result<T> ValueArg(const bridge::Invoke& invoke, Result<T> (*read)(const json&), const char* name = "value") {
  return bridge::ReadArgument(invoke, name, read);
}

// A geometry setter: the argument is read when the window's scale is known.
WindowOp Geometry(const bridge::Invoke& invoke, engine::WindowGeometry which, json value, bool nullable) {
  // Copied because the op needs the name for its error text and should not refer back to the
  // invoke.
  std::string command = invoke.command;
  // Since the value is read inside the op, a malformed size or position is reported after the
  // window lookup. With an unknown label as well, the page sees the window error instead.
  return [command, which, value = std::move(value), nullable](const Target& t) -> Result<json> {
    std::optional<engine::LogicalRect> rect;
    // For the minimum and maximum size, null skips the reader and passes the engine no rectangle.
    // For size and position, null goes to the reader like any other value.
    if (!(nullable && value.is_null())) {
      auto read = which == engine::WindowGeometry::kPosition ? ReadPositionArgument(value, t.facts.scale_factor)
                                                             : ReadSizeArgument(value, t.facts.scale_factor);
      if (!read.ok()) return Error(bridge::InvalidArgsText("value", command, read.message()));
      rect = *read;
    }
    ORVANE_RETURN_IF_ERROR(t.engine.SetWindowGeometry(t.window, which, rect));
    return json(nullptr);
  };
}

// One dimension of `set_size_constraints`: null, or {"Logical": n} / {"Physical": n}.
Result<std::optional<double>> ReadConstraint(const json& value, double scale_factor) {
  if (value.is_null()) return std::optional<double>();
  // Exactly one key is required, which also makes the two begin() calls below valid on a non-empty
  // object.
  if (!value.is_object() || value.size() != 1) return json_fields::InvalidType(value, "enum PixelUnit");
  const std::string unit = value.begin().key();
  const json& number = value.begin().value();
  if (unit != "Logical" && unit != "Physical") return json_fields::UnknownVariant(unit, {"Physical", "Logical"});
  ORVANE_ASSIGN_OR_RETURN(double n, ReadF64(number));
  // Zero is allowed; negative numbers, NaN and infinity are not.
  if (!std::isfinite(n) || n < 0)
    return Error("invalid value: " + json_fields::Describe(number) + ", expected a finite non-negative number");
  // The engine takes logical units, so physical numbers are divided by the scale: {"Physical":
  // 300} at 1.5 gives 200. A scale of zero or less leaves the number as it is, which avoids
  // dividing by zero.
  return std::optional<double>(unit == "Physical" && scale_factor > 0 ? n / scale_factor : n);
}

// Replaces the minimum and the maximum size in one command. As with Geometry, the value is checked
// inside the op, because physical dimensions need the window's scale.
WindowOp SizeConstraints(const bridge::Invoke& invoke, json value) {
  std::string command = invoke.command;
  return [command, value = std::move(value)](const Target& t) -> Result<json> {
    if (!value.is_object()) {
      return Error(bridge::InvalidArgsText("value", command,
                                           json_fields::InvalidType(value, "struct WindowSizeConstraints").message));
    }
    std::optional<double> dims[4];
    const char* names[4] = {"minWidth", "minHeight", "maxWidth", "maxHeight"};
    for (int i = 0; i < 4; ++i) {
      auto it = value.find(names[i]);
      // A key left out counts the same as an explicit null: that dimension has no limit.
      if (it == value.end()) continue;
      auto read = ReadConstraint(*it, t.facts.scale_factor);
      // All four dimensions are read before the engine is called, so a bad maxHeight leaves the
      // window's present limits untouched.
      if (!read.ok()) return Error(bridge::InvalidArgsText("value", command, read.message()));
      dims[i] = *read;
    }
    std::optional<engine::LogicalRect> min, max;
    // One given dimension is enough for a rectangle, and the other becomes 0, which limits
    // nothing. A minWidth of 400 alone gives 400 by 0.
    if (dims[0] || dims[1]) min = engine::LogicalRect{0, 0, dims[0].value_or(0), dims[1].value_or(0)};
    // Here the dimension not given must be large, since 0 would forbid any extent. A maxWidth of
    // 800 alone gives 800 by 1000000.
    if (dims[2] || dims[3]) max = engine::LogicalRect{0, 0, dims[2].value_or(1e6), dims[3].value_or(1e6)};
    // Sent even when min is empty, so limits the page leaves out are not silently kept from an
    // earlier call. An error here returns before the maximum is sent.
    ORVANE_RETURN_IF_ERROR(t.engine.SetWindowGeometry(t.window, engine::WindowGeometry::kMinSize, min));
    ORVANE_RETURN_IF_ERROR(t.engine.SetWindowGeometry(t.window, engine::WindowGeometry::kMaxSize, max));
    return json(nullptr);
  };
}

// `create` takes `options` (an object with a text `label`) instead of a label.
Result<json> Create(const bridge::Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(json options, bridge::ReadArgument(invoke, "options", bridge::AnyValue));
  if (!options.is_object()) {
    return Error(bridge::InvalidArgsText("options", invoke.command,
                                         json_fields::InvalidType(options, "struct WindowConfig").message));
  }
  auto label = options.find("label");
  if (label == options.end()) {
    return Error(bridge::InvalidArgsText("options", invoke.command, json_fields::MissingField("label").message));
  }
  if (!label->is_string()) {
    return Error(
        bridge::InvalidArgsText("options", invoke.command, json_fields::InvalidType(*label, "a string").message));
  }
  // Windows come from the configuration only; this host opens no others.
  return Error("window creation is not supported: the application's windows are fixed by its configuration");
}

// A command decodes its arguments other than `label` into the work it does on
// its window; one that names no window (`create`) is answered where it arrives.
using Decoder = TargetDecoder<Target>;
using WindowCommand = TargetCommand<Target>;
using Entry = bridge::CommandTable<WindowCommand>::Entry;

Decoder GeometrySetter(engine::WindowGeometry which, bool nullable) {
  return [which, nullable](const bridge::Invoke& invoke) -> Result<WindowOp> {
    ORVANE_ASSIGN_OR_RETURN(json value, bridge::ReadArgument(invoke, "value", bridge::AnyValue));
    return Geometry(invoke, which, std::move(value), nullable);
  };
}

// The commands with their own decoding; the grouped tables above add theirs.
std::vector<Entry> SingleCommands() {
  return {
      {"create", UntargetedCommand(&Create)},
      {"monitor_from_point", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         ORVANE_ASSIGN_OR_RETURN(double x, bridge::ReadArgument(invoke, "x", ReadF64));
         ORVANE_ASSIGN_OR_RETURN(double y, bridge::ReadArgument(invoke, "y", ReadF64));
         return WindowOp([x, y](const Target& t) -> Result<json> {
           for (const engine::MonitorFacts& facts : t.engine.Monitors()) {
             Monitor monitor = ToMonitor(facts);
             if (MonitorContains(monitor, x, y)) return ToJson(monitor);
           }
           return json(nullptr);
         });
       })},
      {"toggle_maximize", Decoder([](const bridge::Invoke&) -> Result<WindowOp> {
         return WindowOp([](const Target& t) -> Result<json> {
           ORVANE_RETURN_IF_ERROR(t.engine.RunWindowAction(
               t.window, t.facts.maximized ? engine::WindowAction::kUnmaximize : engine::WindowAction::kMaximize));
           return json(nullptr);
         });
       })},
      {"request_user_attention", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         ORVANE_ASSIGN_OR_RETURN(bool attention, ValueArg(invoke, ReadUserAttention));
         return Flag(engine::WindowFlag::kUrgent, attention);
       })},
      {"set_overlay_icon", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         // The value may be left out entirely.
         if (auto icon = bridge::ReadOptionalArgument(invoke, "value", ReadImageArgument); !icon.ok())
           return icon.error();
         return Accepted();
       })},
      {"set_title", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         ORVANE_ASSIGN_OR_RETURN(std::string title, ValueArg(invoke, json_fields::ReadString));
         return WindowOp([title](const Target& t) -> Result<json> {
           ORVANE_RETURN_IF_ERROR(t.engine.SetWindowTitle(t.window, title));
           return json(nullptr);
         });
       })},
      {"set_theme", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         ORVANE_ASSIGN_OR_RETURN(std::optional<config::Theme> theme, ValueArg(invoke, ReadThemeValue));
         return WindowOp([theme](const Target& t) -> Result<json> {
           if (theme) {
             t.engine.SetWindowTheme(t.window, *theme);
           } else {
             ORVANE_RETURN_IF_ERROR(t.engine.ClearWindowTheme(t.window));
           }
           return json(nullptr);
         });
       })},
      {"set_background_color", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         if (auto color = ValueArg(invoke, ReadColor, "color"); !color.ok()) return color.error();
         return Accepted();
       })},
      {"set_size", GeometrySetter(engine::WindowGeometry::kSize, false)},
      {"set_min_size", GeometrySetter(engine::WindowGeometry::kMinSize, true)},
      {"set_max_size", GeometrySetter(engine::WindowGeometry::kMaxSize, true)},
      {"set_position", GeometrySetter(engine::WindowGeometry::kPosition, false)},
      {"set_cursor_position", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         ORVANE_ASSIGN_OR_RETURN(json value, bridge::ReadArgument(invoke, "value", bridge::AnyValue));
         // The pointer is the user's: its position is checked and left alone.
         auto checked = ReadPositionArgument(value, 1);
         if (!checked.ok()) return Error(bridge::InvalidArgsText("value", invoke.command, checked.message()));
         return Accepted();
       })},
      {"set_size_constraints", Decoder([](const bridge::Invoke& invoke) -> Result<WindowOp> {
         ORVANE_ASSIGN_OR_RETURN(json value, bridge::ReadArgument(invoke, "value", bridge::AnyValue));
         return SizeConstraints(invoke, std::move(value));
       })},
  };
}

// Every command of the family, once.
const bridge::CommandTable<WindowCommand>& Commands() {
  static const auto* table = [] {
    std::vector<Entry> entries = SingleCommands();
    // The lambdas copy the bindings by init-capture: clang before 16 cannot
    // capture a structured binding by name.
    for (const auto& [name, op] : GrantedQueries()) {
      entries.push_back({name, Decoder([op = op](const bridge::Invoke&) -> Result<WindowOp> { return op; })});
    }
    for (const auto& [name, action] : Actions()) {
      entries.push_back(
          {name, Decoder([action = action](const bridge::Invoke&) -> Result<WindowOp> { return Action(action); })});
    }
    for (const auto& [name, flag] : FlagSetters()) {
      entries.push_back({name, Decoder([flag = flag](const bridge::Invoke& invoke) -> Result<WindowOp> {
                           ORVANE_ASSIGN_OR_RETURN(bool value, ValueArg(invoke, json_fields::ReadBool));
                           return flag ? Flag(*flag, value) : Accepted();
                         })});
    }
    for (const auto& [name, check] : CheckedOnly()) {
      entries.push_back({name, Decoder([check = check](const bridge::Invoke& invoke) -> Result<WindowOp> {
                           ORVANE_RETURN_IF_ERROR(bridge::ReadArgument(invoke, "value", check));
                           return Accepted();
                         })});
    }
    return new bridge::CommandTable<WindowCommand>(std::move(entries));
  }();
  return *table;
}

Result<WindowOp> Decode(const bridge::Invoke& invoke) { return DecodeBy<Target>(Commands(), invoke); }

Result<json> RunCommand(const bridge::Invoke& invoke, host::WindowDirectory& host, platform::EventLoop& loop) {
  if (UntargetedCommand run = FindUntargeted<Target>(Commands(), invoke)) return run(invoke);
  return RunOnTarget<Target>(invoke, loop, invoke.webview.window_label, Decode,
                             [&host](const std::string& wanted) -> Result<Target> {
                               std::optional<engine::WindowId> window = host.FindWindow(wanted);
                               if (!window) return Error(kWindowNotFound);
                               Result<engine::WindowFacts> facts = host.control().QueryWindow(*window);
                               if (!facts.ok()) return Error(kWindowNotFound);
                               return Target{{host, host.control()}, *window, *std::move(facts)};
                             });
}

}  // namespace

const std::vector<std::string>& WindowCommands() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule WindowFamily(host::WindowDirectory& host, platform::EventLoop& loop) {
  bridge::CommandModule family;
  family.name = "window";
  family.script = bridge::ModuleScript{std::string(embedded::kDragRegionJs, embedded::kDragRegionJs_size), true};
  family.commands = WindowCommands();
  family.handler = bridge::CommandListHandler(
      family.commands, [&host, &loop](bridge::Invoke& invoke) { return RunCommand(invoke, host, loop); });
  return family;
}

}  // namespace orvane::families
