#pragma once
// Predefined menu items: entries whose action the host provides (clipboard
// commands, window commands, quitting, the about message), shown with the texts
// a Windows menu gives them when the page sets none. On the wire an item is its
// name ("Copy"), except About, which is an object {"About": <about record or null>}.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "families/image/image.h"
#include "families/menu/accelerator.h"
#include "support/result.h"

namespace orvane::families::menu {

enum class PredefinedKind {
  kSeparator,
  kCopy,
  kCut,
  kPaste,
  kSelectAll,
  kUndo,
  kRedo,
  kMinimize,
  kMaximize,
  kFullscreen,
  kHide,
  kHideOthers,
  kShowAll,
  kCloseWindow,
  kQuit,
  kAbout,
  kServices,
};

inline constexpr std::array<std::string_view, 17> kPredefinedNames = {
    "Separator",  "Copy", "Cut",        "Paste",   "SelectAll",   "Undo", "Redo",  "Minimize", "Maximize",
    "Fullscreen", "Hide", "HideOthers", "ShowAll", "CloseWindow", "Quit", "About", "Services"};

std::string_view PredefinedName(PredefinedKind kind);

// "&Copy", "Cu&t", ... ; empty for the separator.
std::string_view PredefinedDefaultText(PredefinedKind kind);

// The shortcut a Windows menu shows beside the item (Ctrl+C for Copy, ...), if any.
// Shown only: the web view handles these keys itself.
std::optional<Accelerator> PredefinedShownAccelerator(PredefinedKind kind);

// What the About item tells; every member is optional.
struct AboutRecord {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::shared_ptr<const Image> icon;
};

struct PredefinedItem {
  PredefinedKind kind = PredefinedKind::kSeparator;
  AboutRecord about;  // kAbout only
};

// A predefined item as the page writes it, with the about record's icon still
// an image argument. Failures are decoding reasons.
struct PredefinedItemArgument {
  PredefinedItem item;
  std::optional<nlohmann::json> about_icon;
};
Result<PredefinedItemArgument> ReadPredefinedItem(const nlohmann::json& value);

// The message the About item shows: the title "About <name>" and one line per
// present member ("Name: ...", then "\tVersion: ...", "\tAuthors: a, b",
// "\tLicense: ...", "\tWebsite: ..."), then the remaining members.
struct AboutMessage {
  std::string title;
  std::string text;
};
AboutMessage ComposeAboutMessage(const AboutRecord& about);

}  // namespace orvane::families::menu
