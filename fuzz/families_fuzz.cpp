// libFuzzer target for the arguments pages give the window-side command
// families: command scripts (one "<command> <arguments>" per line, see
// family_script.h) run against the window, webview, app, path, image and
// resources families of a program whose windows live in the recording engine,
// the window and webview value readers on one JSON value, and the Windows path
// functions on the lines of the input. The first input byte picks the entry:
//   '0' window   '1' webview   '2' app   '3' path   '4' image   '5' resources
//   '6' a JSON value given to every window and webview value reader
//   '7' Windows path functions: the first line against each of the others
//
// Besides crashes (and uncaught exceptions), it checks that path normalization
// is stable: a normalized path normalizes to itself.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/context.h"
#include "families/image/image_family.h"
#include "families/image/resources_family.h"
#include "families/path/path_family.h"
#include "families/path/windows_path.h"
#include "families/window/app_family.h"
#include "families/window/webview_family.h"
#include "families/window/window_args.h"
#include "families/window/window_family.h"
#include "fuzz/family_script.h"
#include "host/window_host.h"
#include "support/json_nesting.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/families/fake_path_environment.h"

namespace {

using namespace orvane;
namespace wp = orvane::families::windows_path;

// The program's folder in its verbatim form, so that inputs reach the
// prefix handling of the path joins.
constexpr char kVerbatimProgramDir[] = "\\\\?\\C:\\Program Files\\Orvane";

const app::AppContext& Context() {
  static const app::AppContext context = app::BuildAppContext().value();
  return context;
}

// The program's windows in the recording engine, made afresh for each input.
struct Windows : orvane::testing::AppWindows {
  Windows() : AppWindows(Context(), {}) {
    if (!windows.CreateConfiguredWindows().ok()) std::abort();
  }
};

void Readers(std::string_view text) {
  if (!json_text::NestingWithin(text)) return;
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return;
  (void)families::ReadThemeValue(value);
  (void)families::ReadUserAttention(value);
  (void)families::ReadCursorIcon(value);
  (void)families::ReadResizeDirection(value);
  (void)families::ReadTitleBarStyle(value);
  (void)families::ReadProgressState(value);
  (void)families::ReadEffects(value);
  (void)families::ReadColor(value);
  (void)families::ReadImageArgument(value);
  (void)families::ReadBadgeCount(value);
  (void)families::ReadBadgeLabel(value);
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < 16) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

void Paths(std::string_view text) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return;
  for (const std::string& path : lines) {
    const wp::ParsedPath parsed = wp::Parse(path);
    (void)parsed.IsAbsolute();
    (void)wp::HasParentComponent(path);
    const std::string normal = wp::Normalize(path);
    if (wp::Normalize(normal) != normal) std::abort();
    (void)wp::NormalizeLexically(path);
    (void)wp::SimplifyVerbatim(path);
    (void)wp::Dirname(path);
    (void)wp::Extname(path);
    (void)wp::Basename(path);
    (void)wp::Basename(path, lines.front());
    (void)wp::Push(lines.front(), path);
    (void)wp::AppendComponent(lines.front(), path);
  }
  (void)wp::Join(lines);
  (void)wp::Resolve(lines.front(), std::vector<std::string>(lines.begin() + 1, lines.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (static_cast<std::uint8_t>(data[0] - '0') % 8) {
    case 0: {
      Windows world;
      fuzzing::RunFamilyScript(families::WindowFamily(world.windows, world.loop), text);
      break;
    }
    case 1: {
      Windows world;
      fuzzing::RunFamilyScript(families::WebviewFamily(world.windows, world.loop), text);
      break;
    }
    case 2: {
      families::AppFamilyParts parts;
      parts.name = "Orvane";
      parts.version = "1.3.0";
      parts.identifier = "test.orvane.desktop";
      parts.listeners = std::make_shared<families::AppListeners>();
      parts.icon = Context().icon;
      parts.resources = std::make_shared<host::ResourceTables>(fuzzing::CountingIds());
      parts.set_theme = [](std::optional<config::Theme>) { return Ok(); };
      fuzzing::RunFamilyScript(families::AppFamily(std::move(parts)), text);
      break;
    }
    case 3:
      fuzzing::RunFamilyScript(families::PathFamily(testing::FakePathEnvironment(kVerbatimProgramDir)), text);
      break;
    case 4:
      fuzzing::RunFamilyScript(families::ImageFamily(std::make_shared<host::ResourceTables>(fuzzing::CountingIds())),
                               text);
      break;
    case 5: {
      // Images made by the image family, then released by the resources family.
      auto tables = std::make_shared<host::ResourceTables>(fuzzing::CountingIds());
      const bridge::CommandModule image = families::ImageFamily(tables);
      const bridge::CommandModule resources = families::ResourcesFamily(tables);
      const std::size_t split = std::min(text.find("\n\n"), text.size());
      fuzzing::RunFamilyScript(image, text.substr(0, split));
      fuzzing::RunFamilyScript(resources, text.substr(std::min(split + 2, text.size())));
      break;
    }
    case 6:
      Readers(text);
      break;
    case 7:
      Paths(text);
      break;
  }
  return 0;
}
