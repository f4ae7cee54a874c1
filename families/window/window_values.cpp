/*
 * Converts in both directions between the engine's logical units and the physical values pages
 * see. Outbound, engine facts are multiplied by a scale factor, rounded into 32-bit integers and
 * turned into JSON. Inbound, a size or position argument passes through ReadUnitValue, which picks
 * the variant, reads both members through ReadPair and returns logical numbers wrapped in a
 * LogicalRect. Failures come back as Result errors that carry the text. Nothing here keeps state
 * between calls.
 */
#include "families/window/window_values.h"

#include <cmath>
#include <limits>

#include "support/json_fields.h"

namespace orvane::families {
namespace {

using nlohmann::json;

// `value` rounded and held to [lo, hi]; not-a-number reads as 0.
template <class T>
T RoundInto(double value) {
  if (std::isnan(value)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  const double rounded = std::round(value);
  // Both limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined in C++. For a u32, -3 gives 0 and 5e9 gives 4294967295; infinities end at the
  // limits too.
  if (rounded <= lo) return std::numeric_limits<T>::min();
  if (rounded >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(rounded);
}

// An integer JSON value within [lo, hi], with the reader texts.
Result<double> ReadInteger(const json& value, std::int64_t lo, std::int64_t hi, std::string_view expected) {
  // A float is refused even when whole, so 5.0 fails where 5 reads.
  if (!value.is_number_integer()) return json_fields::InvalidType(value, expected);
  // Each value is compared in its own signedness: 18446744073709551615 read as signed would become
  // -1 and pass for an i32. The unsigned branch skips `lo`, which holds because both callers pass
  // a `lo` of zero or less.
  bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                         : value.get<std::int64_t>() >= lo && value.get<std::int64_t>() <= hi;
  if (!fits) return Error("invalid value: " + json_fields::Describe(value) + ", expected " + std::string(expected));
  return value.is_number_unsigned() ? static_cast<double>(value.get<std::uint64_t>())
                                    : static_cast<double>(value.get<std::int64_t>());
}

using Reader = Result<double> (*)(const json&);

Result<double> ReadU32Number(const json& v) {
  return ReadInteger(v, 0, std::numeric_limits<std::uint32_t>::max(), "u32");
}
Result<double> ReadI32Number(const json& v) {
  return ReadInteger(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "i32");
}

// The two members of a `{first, second}` object read with `read`.
Result<std::pair<double, double>> ReadPair(const json& value, const char* first, const char* second, Reader read,
                                           std::string_view what) {
  if (!value.is_object()) return json_fields::InvalidType(value, "struct " + std::string(what));
  double out[2] = {0, 0};
  const char* names[2] = {first, second};
  // Members are looked up in order, so when both are missing the error names `first`. Extra
  // members are ignored.
  for (int i = 0; i < 2; ++i) {
    auto it = value.find(names[i]);
    if (it == value.end()) return json_fields::MissingField(names[i]);
    ORVANE_ASSIGN_OR_RETURN(out[i], read(*it));
  }
  return std::pair{out[0], out[1]};
}

// `{"Logical": {...}}` or `{"Physical": {...}}`, as logical values.
Result<std::pair<double, double>> ReadUnitValue(const json& value, const char* first, const char* second,
                                                Reader physical_reader, std::string_view kind, double scale_factor) {
  if (!value.is_object()) return json_fields::InvalidType(value, "enum " + std::string(kind));
  // Exactly one entry is required, which also keeps begin() below from being dereferenced on an
  // empty object.
  if (value.size() != 1) {
    return Error("invalid value: map with " + std::to_string(value.size()) + " entries, expected enum " +
                 std::string(kind) + " with one variant");
  }
  const std::string variant = value.begin().key();
  const json& inner = value.begin().value();
  if (variant == "Logical") {
    ORVANE_ASSIGN_OR_RETURN(auto logical, ReadPair(inner, first, second, ReadF64, "Logical" + std::string(kind)));
    // Sizes are never negative; no value may be infinite.
    const bool is_size = std::string_view(first) == "width";
    // Logical values skip the scale factor. An infinity is spelled by hand because the JSON
    // library would dump it as null.
    for (double v : {logical.first, logical.second}) {
      if (!std::isfinite(v) || (is_size && v < 0)) {
        std::string shown = std::isfinite(v) ? json(v).dump() : (v > 0 ? "inf" : "-inf");
        return Error("invalid value: floating point `" + shown + "`, expected a finite" +
                     (is_size ? " non-negative" : "") + " number");
      }
    }
    return logical;
  }
  if (variant == "Physical") {
    ORVANE_ASSIGN_OR_RETURN(auto physical,
                            ReadPair(inner, first, second, physical_reader, "Physical" + std::string(kind)));
    // The negated test also catches a not-a-number scale, which `scale_factor <= 0` would let
    // through. At scale 2, a physical 1600 by 900 becomes 800 by 450.
    if (!(scale_factor > 0)) scale_factor = 1;
    return std::pair{physical.first / scale_factor, physical.second / scale_factor};
  }
  // Variant names are case-sensitive, so "logical" ends here.
  return json_fields::UnknownVariant(variant, {"Physical", "Logical"});
}

}  // namespace

// Halves round away from zero: x = 10 at scale 1.25 is 12.5 and gives 13, while x = -10 gives -13.
PhysicalPosition ToPhysicalPosition(double x, double y, double scale_factor) {
  return PhysicalPosition{RoundInto<std::int32_t>(x * scale_factor), RoundInto<std::int32_t>(y * scale_factor)};
}

// A negative width or height comes out as 0, the lowest u32.
PhysicalSize ToPhysicalSize(double width, double height, double scale_factor) {
  return PhysicalSize{RoundInto<std::uint32_t>(width * scale_factor), RoundInto<std::uint32_t>(height * scale_factor)};
}

// Full geometry and work area are both scaled by this monitor's own factor, each value rounded
// separately.
Monitor ToMonitor(const engine::MonitorFacts& f) {
  Monitor m;
  m.name = f.name;
  m.size = ToPhysicalSize(f.geometry.width, f.geometry.height, f.scale_factor);
  m.position = ToPhysicalPosition(f.geometry.x, f.geometry.y, f.scale_factor);
  m.work_size = ToPhysicalSize(f.work_area.width, f.work_area.height, f.scale_factor);
  m.work_position = ToPhysicalPosition(f.work_area.x, f.work_area.y, f.scale_factor);
  m.scale_factor = f.scale_factor;
  return m;
}

// The sums are done in double, since adding an i32 and a u32 directly would wrap for monitors left
// of or above the origin. With left -1920 and width 1920, x = -1 is inside and x = 0 is not.
bool MonitorContains(const Monitor& m, double x, double y) {
  const double left = m.position.x, top = m.position.y;
  return x >= left && y >= top && x < left + m.size.width && y < top + m.size.height;
}

json ToJson(const PhysicalPosition& p) { return json{{"x", p.x}, {"y", p.y}}; }

json ToJson(const PhysicalSize& s) { return json{{"width", s.width}, {"height", s.height}}; }

json ToJson(const Monitor& m) {
  return json{{"name", m.name ? json(*m.name) : json(nullptr)},
              {"size", ToJson(m.size)},
              {"position", ToJson(m.position)},
              {"workArea", {{"position", ToJson(m.work_position)}, {"size", ToJson(m.work_size)}}},
              {"scaleFactor", m.scale_factor}};
}

// No monitor becomes JSON null rather than an error.
json ToJson(const std::optional<Monitor>& m) { return m ? ToJson(*m) : json(nullptr); }

Result<double> ReadF64(const json& value) {
  // Unsigned is tested first because is_number_integer() is also true for unsigned values, and
  // those above the i64 range would turn negative. Integers beyond 2^53 may lose their low digits
  // as doubles.
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return json_fields::InvalidType(value, "f64");
}

// Only width and height carry data; x and y are always 0. Physical members must be u32 integers,
// logical ones may be fractional.
Result<engine::LogicalRect> ReadSizeArgument(const json& value, double scale_factor) {
  ORVANE_ASSIGN_OR_RETURN(auto size, ReadUnitValue(value, "width", "height", ReadU32Number, "Size", scale_factor));
  return engine::LogicalRect{0, 0, size.first, size.second};
}

// The counterpart for positions, with width and height always 0. Negative coordinates are accepted
// in both variants.
Result<engine::LogicalRect> ReadPositionArgument(const json& value, double scale_factor) {
  ORVANE_ASSIGN_OR_RETURN(auto position, ReadUnitValue(value, "x", "y", ReadI32Number, "Position", scale_factor));
  return engine::LogicalRect{position.first, position.second, 0, 0};
}

}  // namespace orvane::families
