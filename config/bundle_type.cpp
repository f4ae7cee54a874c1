#include "config/bundle_type.h"

#include <utility>

#include "config/deployment.h"

namespace orvane::config {
namespace {

static_assert(kBundleMarkerPrefix.size() == 24);

static_assert(sizeof deployment::kBundleMarkerText == kBundleMarkerLength + 1);

struct MarkerBytes {
  char text[kBundleMarkerLength + 1];
};

template <std::size_t... I>
constexpr MarkerBytes CopyMarker(std::index_sequence<I...>) {
  return MarkerBytes{{deployment::kBundleMarkerText[I]...}};
}

// The marker itself, as the build wrote it. `used` keeps it in the program even
// though nothing names it at link time in a way the optimiser could see through,
// and `volatile` makes every read load the bytes from the program's data, so the
// value the packaging step wrote there is the value the program sees.
[[gnu::used]] volatile const MarkerBytes kBundleMarker =
    CopyMarker(std::make_index_sequence<kBundleMarkerLength + 1>());

}  // namespace

std::optional<BundleType> BundleTypeFromMarker(std::string_view marker) {
  if (marker.size() != kBundleMarkerLength || marker.substr(0, kBundleMarkerPrefix.size()) != kBundleMarkerPrefix) {
    return std::nullopt;
  }
  const std::string_view code = marker.substr(kBundleMarkerPrefix.size());
  if (code == "DEB") return BundleType::kDeb;
  if (code == "RPM") return BundleType::kRpm;
  if (code == "APP") return BundleType::kAppImage;
  if (code == "MSI") return BundleType::kMsi;
  if (code == "NSS") return BundleType::kNsis;
  return std::nullopt;
}

std::string BundleMarker() {
  std::string marker;
  for (std::size_t i = 0; i < sizeof kBundleMarker.text && kBundleMarker.text[i] != '\0'; ++i) {
    marker += kBundleMarker.text[i];
  }
  return marker;
}

std::optional<BundleType> CurrentBundleType() { return BundleTypeFromMarker(BundleMarker()); }

std::string_view BundleTypeName(BundleType type) {
  switch (type) {
    case BundleType::kDeb:
      return "deb";
    case BundleType::kRpm:
      return "rpm";
    case BundleType::kAppImage:
      return "appimage";
    case BundleType::kMsi:
      return "msi";
    case BundleType::kNsis:
      return "nsis";
  }
  return "unknown";
}

}  // namespace orvane::config
