/*
 * Turns the JSON arguments of menu commands into typed options, references, indexes and positions,
 * without touching a menu object. ReadNewOptions and ReadItemEntries both lead into ReadEntries,
 * which hands nested objects to ReadPayload, then ReadCommon, which returns to ReadEntries for an
 * `items` member; a level count passed along bounds that loop. Reading stops at the first error,
 * and callers prefix it on the way out, so the text spells the path to the bad value, such as
 * "`items`: item 2: `text`: ...".
 */
#include "families/menu/menu_arguments.h"

#include <cmath>
#include <limits>

#include "bridge/transport/channel.h"
#include "families/menu/menu_node.h"
#include "support/json_fields.h"

namespace orvane::families::menu {
namespace {

using nlohmann::json;

Error Member(std::string_view name, const Error& error) {
  return Error("`" + std::string(name) + "`: " + error.message);
}

// The member `name` when present and not null.
const json* Present(const json& object, std::string_view name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// Leaves `out` untouched when the member is absent or null, so nullopt later means "not given" and
// BuildObject can choose the default for the kind.
template <class T>
Status ReadMember(const json& object, std::string_view name, Result<T> (*read)(const json&), std::optional<T>& out) {
  const json* value = Present(object, name);
  if (!value) return Ok();
  Result<T> result = read(*value);
  if (!result.ok()) return Member(name, result.error());
  out = std::move(result).value();
  return Ok();
}

Result<std::vector<ItemEntry>> ReadEntries(const json& value, int level);

// The members every kind may carry; `level` counts the nesting of payloads.
Status ReadCommon(const json& object, ItemOptions& fields, int level) {
  ORVANE_RETURN_IF_ERROR(ReadMember(object, "id", json_fields::ReadString, fields.id));
  ORVANE_RETURN_IF_ERROR(ReadMember(object, "text", json_fields::ReadString, fields.text));
  ORVANE_RETURN_IF_ERROR(ReadMember(object, "enabled", json_fields::ReadBool, fields.enabled));
  ORVANE_RETURN_IF_ERROR(ReadMember(object, "checked", json_fields::ReadBool, fields.checked));
  ORVANE_RETURN_IF_ERROR(ReadMember(object, "accelerator", json_fields::ReadString, fields.accelerator));
  ORVANE_RETURN_IF_ERROR(ReadMember(object, "item", ReadPredefinedItem, fields.item));
  // The icon stays raw JSON because resolving it needs the resource table and the backend, which
  // IconFromArgument gets through its BuildEnvironment.
  if (const json* icon = Present(object, "icon")) fields.icon = *icon;
  if (const json* items = Present(object, "items")) {
    auto entries = ReadEntries(*items, level + 1);
    if (!entries.ok()) return Member("items", entries.error());
    fields.items = std::move(entries).value();
  }
  return Ok();
}

Result<ItemOptions> ReadPayload(const json& object, int level) {
  ItemOptions fields;
  // contains() looks at the key alone, so a null member still chooses the kind: {"items": null} is
  // a submenu without entries. The order of the tests is the precedence: an object with both
  // `items` and `icon` is a submenu that has an icon, not an icon item.
  if (object.contains("items")) {
    fields.kind = MenuKind::kSubmenu;
  } else if (object.contains("item")) {
    fields.kind = MenuKind::kPredefined;
  } else if (object.contains("checked")) {
    fields.kind = MenuKind::kCheck;
  } else if (object.contains("icon")) {
    fields.kind = MenuKind::kIcon;
  }
  ORVANE_RETURN_IF_ERROR(ReadCommon(object, fields, level));
  // Reached by {"item": null}: the key chose the predefined kind, but ReadCommon skipped the null.
  // Without this check BuildObject would go on with a default PredefinedItem.
  if (fields.kind == MenuKind::kPredefined && !fields.item)
    return Member("item", json_fields::InvalidType(nullptr, "a predefined item"));
  if (const json* handler = Present(object, "handler")) {
    auto id = bridge::ParseChannelValue(*handler);
    if (!id.ok()) return Member("handler", id.error());
    fields.handler = *id;
  }
  return fields;
}

Result<std::vector<ItemEntry>> ReadEntries(const json& value, int level) {
  if (!value.is_array()) return json_fields::InvalidType(value, "a sequence of items");
  // Checked before any element is read, so input cannot drive the recursion deeper. The outermost
  // array has level 1 and each nested `items` adds one, so arrays at levels 1 to kMaxMenuLevels -
  // 1 are read.
  if (level >= kMaxMenuLevels) {
    return Error("items nested deeper than " + std::to_string(kMaxMenuLevels) + " levels");
  }
  std::vector<ItemEntry> entries;
  entries.reserve(value.size());
  for (const json& element : value) {
    // Earlier elements have all been pushed, so the size is this element's zero-based index: the
    // third one reports as "item 2: ".
    const std::string where = "item " + std::to_string(entries.size()) + ": ";
    ItemEntry entry;
    if (element.is_array()) {
      auto ref = ReadItemRef(element);
      if (!ref.ok()) return Error(where + ref.message());
      entry.existing = *ref;
    } else if (element.is_object()) {
      auto payload = ReadPayload(element, level);
      if (!payload.ok()) return Error(where + payload.message());
      entry.payload = std::move(payload).value();
    } else {
      return Error(where + json_fields::InvalidType(element, "a pair [rid, kind] or an item payload").message);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

Result<double> ReadFinite(const json& value) {
  if (!value.is_number()) return json_fields::InvalidType(value, "f64");
  const double number = value.get<double>();
  if (!std::isfinite(number)) return Error("invalid value: " + json_fields::Describe(value) + ", expected f64");
  return number;
}

Result<double> ReadI32(const json& value) {
  if (!value.is_number_integer()) return json_fields::InvalidType(value, "i32");
  // The JSON library stores integers as signed or unsigned, and each form is compared in its own
  // type to avoid a wrapping conversion. 3000000000 held as unsigned exceeds 2147483647 and is
  // refused; -5 takes the signed branch and passes.
  const bool fits = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                        : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                              value.get<std::int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) return Error("invalid value: " + json_fields::Describe(value) + ", expected i32");
  return static_cast<double>(value.get<std::int64_t>());
}

}  // namespace

Result<ItemOptions> ReadNewOptions(MenuKind kind, const json& options) {
  ItemOptions fields;
  fields.kind = kind;
  if (options.is_null()) {
    if (kind == MenuKind::kPredefined) return json_fields::MissingField("item");
    return fields;
  }
  if (!options.is_object()) return json_fields::InvalidType(options, "the options of a menu object");
  // Level 0 is the options object itself, so its `items` start at level 1, as in ReadItemEntries.
  // A `handler` member is not read here, because `new` takes the handler as a separate argument.
  ORVANE_RETURN_IF_ERROR(ReadCommon(options, fields, 0));
  if (kind == MenuKind::kPredefined && !fields.item) return json_fields::MissingField("item");
  return fields;
}

Result<std::vector<ItemEntry>> ReadItemEntries(const json& value) { return ReadEntries(value, 1); }

// The kind is only decoded here; LookUpObject later compares it with the kind of the real object.
Result<ItemRef> ReadItemRef(const json& value) {
  if (!value.is_array()) return json_fields::InvalidType(value, "a pair [rid, kind]");
  if (value.size() != 2) return json_fields::InvalidLength(value.size(), "a pair [rid, kind]");
  ItemRef ref;
  auto rid = json_fields::ReadU32(value[0]);
  if (!rid.ok()) return rid.error();
  ref.rid = *rid;
  auto kind = ReadMenuKind(value[1]);
  if (!kind.ok()) return kind.error();
  ref.kind = *kind;
  return ref;
}

Result<std::size_t> ReadIndex(const json& value) {
  if (!value.is_number_integer()) return json_fields::InvalidType(value, "usize");
  // A non-negative integer may also be stored as signed, so the sign is tested only for that form.
  // No upper bound applies, as the list length is unknown here.
  if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0) {
    return Error("invalid value: " + json_fields::Describe(value) + ", expected usize");
  }
  return static_cast<std::size_t>(value.get<std::uint64_t>());
}

Result<PopupPosition> ReadPopupPosition(const json& value) {
  constexpr std::string_view kExpected = "a position: an object with `Logical` or `Physical`";
  if (!value.is_object() || value.size() != 1) return json_fields::InvalidType(value, kExpected);
  PopupPosition position;
  const json* inner = nullptr;
  if (auto it = value.find("Logical"); it != value.end()) {
    inner = &*it;
  } else if (auto it2 = value.find("Physical"); it2 != value.end()) {
    inner = &*it2;
    position.physical = true;
  } else {
    // The size check above guarantees exactly one member, so begin() is valid and names the
    // unknown variant.
    return json_fields::UnknownVariant(value.begin().key(), {"Logical", "Physical"});
  }
  if (!inner->is_object()) return json_fields::InvalidType(*inner, "an object with `x` and `y`");
  Result<double> (*read)(const json&) = position.physical ? ReadI32 : ReadFinite;
  for (std::string_view axis : {"x", "y"}) {
    auto it = inner->find(axis);
    // Unlike Present, this treats a null coordinate as present, so the reader rejects it as a
    // wrong type rather than a missing field.
    if (it == inner->end()) return json_fields::MissingField(axis);
    auto number = read(*it);
    if (!number.ok()) return Member(axis, number.error());
    (axis == "x" ? position.x : position.y) = *number;
  }
  return position;
}

}  // namespace orvane::families::menu
