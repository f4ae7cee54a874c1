/*
 * Reads the plugin's JSON settings and stops at the first fault. `endpoints` and `pubkey` are
 * required; the other fields keep their defaults when absent. The endpoint check runs last,
 * because it depends on a switch read after the endpoints.
 */
#include "updater/updater_settings.h"

#include <nlohmann/json.hpp>

#include "support/json_fields.h"
#include "updater/url_text.h"

namespace orvane::updater {
namespace {

using nlohmann::json;
namespace jf = json_fields;

Result<InstallMode> ReadInstallMode(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::string text, jf::ReadString(value));
  // The match is exact and case-sensitive: "Quiet" is refused with an error built from the three
  // accepted names.
  if (text == "passive") return InstallMode::kPassive;
  if (text == "basicUi") return InstallMode::kBasicUi;
  if (text == "quiet") return InstallMode::kQuiet;
  return jf::UnknownVariant(text, {"passive", "basicUi", "quiet"});
}

Result<WindowsInstallSettings> ReadWindows(const json& value) {
  WindowsInstallSettings windows;
  // An explicit null means the same as leaving the field out: all defaults.
  if (value.is_null()) return windows;
  if (!value.is_object()) return jf::InvalidType(value, "struct WindowsInstallSettings");
  // A null pointer means the field is absent, which is not an error; the default then stands.
  ORVANE_ASSIGN_OR_RETURN(const json* mode, jf::FindField(value, "installMode", "install-mode"));
  if (mode != nullptr) {
    ORVANE_ASSIGN_OR_RETURN(windows.install_mode, ReadInstallMode(*mode));
  }
  ORVANE_ASSIGN_OR_RETURN(const json* args, jf::FindField(value, "installerArgs", "installer-args"));
  if (args != nullptr) {
    ORVANE_ASSIGN_OR_RETURN(windows.installer_args, jf::ReadStringList(*args));
  }
  return windows;
}

// A boolean switch that is false when absent.
Status ReadSwitch(const json& object, std::string_view name, std::string_view alias, bool& out) {
  // When the field is absent `out` is left untouched, so the caller must pass it in already
  // holding the default.
  ORVANE_ASSIGN_OR_RETURN(const json* value, jf::FindField(object, name, alias));
  if (value != nullptr) {
    ORVANE_ASSIGN_OR_RETURN(out, jf::ReadBool(*value));
  }
  return Ok();
}

}  // namespace

Result<UpdaterSettings> ReadUpdaterSettings(const json& value) {
  if (!value.is_object()) return jf::InvalidType(value, "struct UpdaterSettings");
  UpdaterSettings settings;

  ORVANE_ASSIGN_OR_RETURN(const json* endpoints, jf::FindField(value, "endpoints"));
  if (endpoints == nullptr) return jf::MissingField("endpoints");
  // The whole list is read as strings before the first URL is parsed, so an entry of the wrong
  // type is reported ahead of a bad URL.
  ORVANE_ASSIGN_OR_RETURN(std::vector<std::string> endpoint_texts, jf::ReadStringList(*endpoints));
  for (const auto& text : endpoint_texts) {
    ORVANE_ASSIGN_OR_RETURN(UrlText url, ParseUrl(text));
    // The parsed form is stored, not the text as written. Order and repeats are kept, and an empty
    // list is accepted.
    settings.endpoints.push_back(std::move(url.href));
  }

  ORVANE_ASSIGN_OR_RETURN(const json* pubkey, jf::FindField(value, "pubkey"));
  if (pubkey == nullptr) return jf::MissingField("pubkey");
  // Only presence and type are checked here; the key text is not decoded, so a malformed key does
  // not fail set-up.
  ORVANE_ASSIGN_OR_RETURN(settings.pubkey, jf::ReadString(*pubkey));

  ORVANE_ASSIGN_OR_RETURN(const json* windows, jf::FindField(value, "windows"));
  if (windows != nullptr) {
    ORVANE_ASSIGN_OR_RETURN(settings.windows, ReadWindows(*windows));
  }

  ORVANE_RETURN_IF_ERROR(ReadSwitch(value, "dangerousInsecureTransportProtocol",
                                    "dangerous-insecure-transport-protocol",
                                    settings.dangerous_insecure_transport_protocol));
  ORVANE_RETURN_IF_ERROR(ReadSwitch(value, "dangerousAcceptInvalidCerts", "dangerous-accept-invalid-certs",
                                    settings.dangerous_accept_invalid_certs));
  ORVANE_RETURN_IF_ERROR(ReadSwitch(value, "dangerousAcceptInvalidHostnames", "dangerous-accept-invalid-hostnames",
                                    settings.dangerous_accept_invalid_hostnames));

  ORVANE_RETURN_IF_ERROR(CheckEndpointsSecure(settings));
  return settings;
}

Status CheckEndpointsSecure(const UpdaterSettings& settings) {
  // Only the transport switch lifts the https rule; the certificate and hostname switches have no
  // effect on it.
  if (settings.dangerous_insecure_transport_protocol || settings.endpoints.empty()) return Ok();
  for (const auto& endpoint : settings.endpoints) {
    // Settings hold endpoints as plain text, so each is parsed again for its scheme, and one that
    // does not parse counts as insecure. A single http endpoint among several https ones fails the
    // whole list.
    const auto url = ParseUrl(endpoint);
    if (!url.ok() || url->scheme != "https") return Error(kInsecureEndpointError);
  }
  return Ok();
}

}  // namespace orvane::updater
