#pragma once
// The installer format this build was packaged as.
//
// The program carries a marker text of exactly 27 characters in its data: the
// fixed prefix kBundleMarkerPrefix (24 characters, the same in every build)
// followed by a three-letter code: DEB (deb), RPM (rpm), APP (appimage),
// MSI (msi) or NSS (nsis). The packaging step finds the marker in the program
// file and rewrites the code for the format it produced; the program reads the
// marker from its own data at run time, so a rewritten file reports its new kind.
// Any other content means the kind is unknown.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::config {

enum class BundleType { kDeb, kRpm, kAppImage, kMsi, kNsis };

inline constexpr std::string_view kBundleMarkerPrefix = "ORVANE_BUNDLE_KIND_MARK_";
inline constexpr std::size_t kBundleMarkerLength = 27;

// The kind a marker text names, or nothing for any other text or length.
std::optional<BundleType> BundleTypeFromMarker(std::string_view marker);

// The marker text as it stands in this program's data (up to its first NUL byte).
std::string BundleMarker();

// The kind of the running build, read from the marker.
std::optional<BundleType> CurrentBundleType();

// "deb", "rpm", "appimage", "msi", "nsis".
std::string_view BundleTypeName(BundleType type);

}  // namespace orvane::config
