#pragma once
// Settings of the update plugin, read from its JSON entry in the configuration record.

#include <string>
#include <vector>

namespace orvane::updater {

enum class InstallMode { kPassive, kBasicUi, kQuiet };

struct WindowsInstallSettings {
  InstallMode install_mode = InstallMode::kPassive;
  std::vector<std::string> installer_args;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // absolute URLs, asked in order
  std::string pubkey;                  // base64 of the minisign public key file
  WindowsInstallSettings windows;      // defaults when the entry has no `windows`
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
};

}  // namespace orvane::updater
