/*
 * Decodes a page's predefined item, supplies the texts and shortcuts shown for each kind, and
 * composes the about message. A string is matched against the name table, while an object goes
 * through ReadAbout, which fills the record member by member and stops at the first failure,
 * naming the member in the error. The icon is passed on undecoded beside the item.
 * ComposeAboutMessage works from the record alone and lists just the text members that are
 * present.
 */
#include "families/menu/predefined.h"

#include "support/json_fields.h"

namespace orvane::families::menu {
namespace {

using nlohmann::json;

Error Expected(const json& value) {
  return json_fields::InvalidType(value, "a predefined item name or an object with the member `About`");
}

// A missing member and a null one both succeed with no value; a member that cannot be read as a
// string fails, with its name put before the reason.
Result<std::optional<std::string>> OptionalText(const json& object, std::string_view name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  auto text = json_fields::ReadString(*it);
  if (!text.ok()) return Error("`" + std::string(name) + "`: " + text.message());
  return std::optional<std::string>(std::move(text).value());
}

// A null record is valid and gives an About item with no members set. Members other than the ones
// read here are ignored.
Result<PredefinedItemArgument> ReadAbout(const json& record) {
  PredefinedItemArgument argument;
  argument.item.kind = PredefinedKind::kAbout;
  if (record.is_null()) return argument;
  if (!record.is_object()) return Error("`About`: " + json_fields::InvalidType(record, "an about record").message);
  AboutRecord& about = argument.item.about;
  struct Member {
    std::string_view name;
    std::optional<std::string> AboutRecord::*field;
  };
  // Pairs each wire name with the field it fills, so that one loop gives these members the same
  // null handling and error prefix.
  static constexpr Member kTexts[] = {
      {"name", &AboutRecord::name},
      {"version", &AboutRecord::version},
      {"shortVersion", &AboutRecord::short_version},
      {"comments", &AboutRecord::comments},
      {"copyright", &AboutRecord::copyright},
      {"license", &AboutRecord::license},
      {"website", &AboutRecord::website},
      {"websiteLabel", &AboutRecord::website_label},
      {"credits", &AboutRecord::credits},
  };
  for (const Member& member : kTexts) {
    auto text = OptionalText(record, member.name);
    if (!text.ok()) return Error("`About`: " + text.message());
    about.*member.field = std::move(text).value();
  }
  // Read apart from the table because it is a list; an empty list still counts as present, unlike
  // null.
  if (auto it = record.find("authors"); it != record.end() && !it->is_null()) {
    auto authors = json_fields::ReadStringList(*it);
    if (!authors.ok()) return Error("`About`: `authors`: " + authors.message());
    about.authors = std::move(authors).value();
  }
  // Kept as raw JSON, so a malformed icon raises no error here.
  if (auto it = record.find("icon"); it != record.end() && !it->is_null()) argument.about_icon = *it;
  return argument;
}

}  // namespace

// Indexes the table by enumerator value, so kPredefinedNames and PredefinedKind must keep the same
// order and length.
std::string_view PredefinedName(PredefinedKind kind) { return kPredefinedNames[static_cast<std::size_t>(kind)]; }

std::string_view PredefinedDefaultText(PredefinedKind kind) {
  switch (kind) {
    case PredefinedKind::kSeparator:
      return "";
    case PredefinedKind::kCopy:
      return "&Copy";
    case PredefinedKind::kCut:
      return "Cu&t";
    case PredefinedKind::kPaste:
      return "&Paste";
    case PredefinedKind::kSelectAll:
      return "Select &All";
    case PredefinedKind::kUndo:
      return "Undo";
    case PredefinedKind::kRedo:
      return "Redo";
    case PredefinedKind::kMinimize:
      return "&Minimize";
    case PredefinedKind::kMaximize:
      return "Ma&ximize";
    case PredefinedKind::kFullscreen:
      return "Toggle Full Screen";
    case PredefinedKind::kHide:
      return "&Hide";
    case PredefinedKind::kHideOthers:
      return "Hide Others";
    case PredefinedKind::kShowAll:
      return "Show All";
    case PredefinedKind::kCloseWindow:
      return "Close";
    case PredefinedKind::kQuit:
      return "&Exit";
    case PredefinedKind::kAbout:
      return "&About";
    case PredefinedKind::kServices:
      return "Services";
  }
  return "";
}

std::optional<Accelerator> PredefinedShownAccelerator(PredefinedKind kind) {
  auto ctrl = [](Key key) { return Accelerator{.ctrl = true, .key = key}; };
  switch (kind) {
    case PredefinedKind::kCopy:
      return ctrl(Key::kC);
    case PredefinedKind::kCut:
      return ctrl(Key::kX);
    case PredefinedKind::kPaste:
      return ctrl(Key::kV);
    case PredefinedKind::kSelectAll:
      return ctrl(Key::kA);
    case PredefinedKind::kUndo:
      return ctrl(Key::kZ);
    case PredefinedKind::kRedo:
      return ctrl(Key::kY);
    case PredefinedKind::kCloseWindow:
      return Accelerator{.alt = true, .key = Key::kF4};
    default:
      return std::nullopt;
  }
}

Result<PredefinedItemArgument> ReadPredefinedItem(const json& value) {
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    for (std::size_t i = 0; i < kPredefinedNames.size(); ++i) {
      if (kPredefinedNames[i] != name) continue;
      PredefinedItemArgument argument;
      // The table index is the enumerator's value: "Cut" matches at index 2, which is kCut. A bare
      // "About" is matched here too and gives an empty record.
      argument.item.kind = static_cast<PredefinedKind>(i);
      return argument;
    }
    return json_fields::UnknownVariant(name,
                                       std::vector<std::string_view>(kPredefinedNames.begin(), kPredefinedNames.end()));
  }
  // The size is tested too, so an object with a second member beside `About` is refused rather
  // than partly read.
  if (!value.is_object() || value.size() != 1 || !value.contains("About")) return Expected(value);
  return ReadAbout(value.at("About"));
}

AboutMessage ComposeAboutMessage(const AboutRecord& about) {
  AboutMessage message;
  message.title = about.name ? "About " + *about.name : "About";
  std::vector<std::string> lines;
  if (about.name) lines.push_back("Name: " + *about.name);
  if (about.version || about.short_version) {
    // The long version leads and the short one follows in brackets: 1.2.0 with 1.2 gives "1.2.0
    // (1.2)". Either one alone stands without brackets.
    std::string version = about.version.value_or(about.short_version.value_or(""));
    if (about.version && about.short_version) version += " (" + *about.short_version + ")";
    lines.push_back("\tVersion: " + version);
  }
  if (about.authors) {
    std::string joined;
    for (const std::string& author : *about.authors) {
      if (!joined.empty()) joined += ", ";
      joined += author;
    }
    lines.push_back("\tAuthors: " + joined);
  }
  if (about.license) lines.push_back("\tLicense: " + *about.license);
  if (about.website || about.website_label) {
    // The label leads here and the website follows in brackets; either one alone is shown bare.
    std::string website = about.website_label.value_or(about.website.value_or(""));
    if (about.website && about.website_label) website += " (" + *about.website + ")";
    lines.push_back("\tWebsite: " + website);
  }
  // The free-text members follow, each on its own line after an empty one.
  for (const auto* extra : {&about.comments, &about.copyright, &about.credits}) {
    if (!*extra) continue;
    lines.push_back("");
    lines.push_back(**extra);
  }
  // Breaks go between lines only, so none is added after the last, and a record with no members
  // gives an empty text.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) message.text += '\n';
    message.text += lines[i];
  }
  return message;
}

}  // namespace orvane::families::menu
