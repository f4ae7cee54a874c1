#pragma once
// Settings of the update plugin, read from its JSON entry in the configuration record.
//
// Keys (matched exactly; unknown keys are ignored; an alias and its key together
// are a duplicate field):
//   endpoints                           list of absolute URLs, asked in order (required)
//   pubkey                              base64 of the minisign public key file (required)
//   windows                             { installMode | install-mode: "passive" | "basicUi" | "quiet",
//                                         installerArgs | installer-args: [text...] }, may be null
//   dangerousInsecureTransportProtocol  | dangerous-insecure-transport-protocol   (default false)
//   dangerousAcceptInvalidCerts         | dangerous-accept-invalid-certs          (default false)
//   dangerousAcceptInvalidHostnames     | dangerous-accept-invalid-hostnames      (default false)

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/result.h"

namespace orvane::updater {

enum class InstallMode { kPassive, kBasicUi, kQuiet };

struct WindowsInstallSettings {
  InstallMode install_mode = InstallMode::kPassive;
  std::vector<std::string> installer_args;

  bool operator==(const WindowsInstallSettings&) const = default;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // absolute URLs in normalised form, asked in order
  std::string pubkey;                  // base64 of the minisign public key file
  WindowsInstallSettings windows;      // defaults when the entry has no `windows`
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;

  bool operator==(const UpdaterSettings&) const = default;
};

inline constexpr char kInsecureEndpointError[] =
    "The configured updater endpoint must use a secure protocol like `https`.";

// Converts the plugin's JSON value (texts of the JSON reader and the URL parser
// on failure) and then runs CheckEndpointsSecure. Called once when the plugin is
// set up; a failure ends start-up.
Result<UpdaterSettings> ReadUpdaterSettings(const nlohmann::json& value);

// Accepts the settings when insecure transport is allowed or there are no
// endpoints; otherwise every endpoint must use `https`, or kInsecureEndpointError.
Status CheckEndpointsSecure(const UpdaterSettings& settings);

}  // namespace orvane::updater
