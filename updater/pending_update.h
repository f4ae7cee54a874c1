#pragma once
// The result of an update check that found a release to install; the download
// and the installer hand-off work from it. Immutable once made: a download
// works on its own copy.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/rfc3339.h"
#include "updater/updater_settings.h"

namespace orvane::updater {

struct PendingUpdate {
  std::string current_version;                       // running version in normal form ("1.3.0")
  std::string version;                               // release version in normal form
  std::optional<rfc3339::DateTime> date;             // pub_date with its UTC offset
  std::optional<std::string> body;                   // notes
  nlohmann::json raw_json;                           // the whole manifest as parsed
  std::string download_url;                          // absolute URL of the artefact, normalised
  std::string signature;                             // base64 of the minisign signature file
  std::string target;                                // the {{target}} value of the check
  std::vector<http::Header> headers;                 // extra headers of the check (no default Accept)
  std::optional<std::string> proxy;                  // the check's proxy URL
  std::optional<std::chrono::milliseconds> timeout;  // only set by download commands
  std::string app_name;                              // product name, used in installer file names
  UpdaterSettings settings;                          // pubkey, install settings, dangerous switches
  std::vector<std::string> args;                     // process arguments (without the executable)
  std::string executable_dir;                        // folder holding the running executable
};

}  // namespace orvane::updater
