/*
 * Feeds JSON configurations to ReadUpdaterSettings and compares the parsed fields, or the exact
 * error text, with expected values. Cases written as text pass through Read, while those with
 * computed keys or values build the json object in code. The endpoint scheme rule is reached by
 * two routes: through the reader, and by calling CheckEndpointsSecure on a hand-filled
 * UpdaterSettings. Both routes must give the same message, held in kInsecure.
 */
#include "updater/updater_settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvane::updater {
namespace {

using nlohmann::json;

// json::parse throws on malformed text, so each text given here has to be valid JSON. What is
// under test is the shape of the value, not its syntax.
Result<UpdaterSettings> Read(const std::string& text) { return ReadUpdaterSettings(json::parse(text)); }

TEST(UpdaterSettingsTest, DefaultsWhenOnlyEndpointsAndKeyAreGiven) {
  const auto settings = Read(R"({"endpoints":["https://app.orvane.test/api/desktop/update"],"pubkey":"a2V5"})");
  ASSERT_TRUE(settings.ok()) << settings.message();
  EXPECT_EQ(settings->endpoints, std::vector<std::string>{"https://app.orvane.test/api/desktop/update"});
  EXPECT_EQ(settings->pubkey, "a2V5");
  // The input has no windows object at all, so the mode and the empty argument list come from the
  // defaults of the nested settings.
  EXPECT_EQ(settings->windows.install_mode, InstallMode::kPassive);
  EXPECT_TRUE(settings->windows.installer_args.empty());
  EXPECT_FALSE(settings->dangerous_insecure_transport_protocol);
  EXPECT_FALSE(settings->dangerous_accept_invalid_certs);
  EXPECT_FALSE(settings->dangerous_accept_invalid_hostnames);
}

TEST(UpdaterSettingsTest, AcceptsCamelCaseAndKebabCaseKeys) {
  // One pass uses a single spelling for all the two-word keys. The expected mode, arguments and
  // flags differ from their defaults, so a spelling the reader did not know would show up as a
  // default value.
  for (const bool kebab : {false, true}) {
    // nlohmann turns a brace list into an object when each element is a two-element array starting
    // with a string. The windows value therefore becomes an object, while the endpoints and
    // arguments, being lists of plain strings, stay arrays. someFutureKey must be ignored rather
    // than refused.
    const json value = {
        {"endpoints", {"https://a.test/u", "https://b.test/u?v={{current_version}}"}},
        {"pubkey", "a2V5"},
        {"windows",
         {{kebab ? "install-mode" : "installMode", "basicUi"},
          {kebab ? "installer-args" : "installerArgs", {"/D=x", "/S"}}}},
        {kebab ? "dangerous-insecure-transport-protocol" : "dangerousInsecureTransportProtocol", true},
        {kebab ? "dangerous-accept-invalid-certs" : "dangerousAcceptInvalidCerts", true},
        {kebab ? "dangerous-accept-invalid-hostnames" : "dangerousAcceptInvalidHostnames", true},
        {"someFutureKey", {1, 2}},
    };
    const auto settings = ReadUpdaterSettings(value);
    ASSERT_TRUE(settings.ok()) << settings.message();
    // The placeholder braces come back unescaped: the stored endpoint is the configured text, not
    // a normalised URL.
    EXPECT_EQ(settings->endpoints,
              (std::vector<std::string>{"https://a.test/u", "https://b.test/u?v={{current_version}}"}));
    EXPECT_EQ(settings->windows.install_mode, InstallMode::kBasicUi);
    EXPECT_EQ(settings->windows.installer_args, (std::vector<std::string>{"/D=x", "/S"}));
    EXPECT_TRUE(settings->dangerous_insecure_transport_protocol);
    EXPECT_TRUE(settings->dangerous_accept_invalid_certs);
    EXPECT_TRUE(settings->dangerous_accept_invalid_hostnames);
  }
}

TEST(UpdaterSettingsTest, ReadsEachInstallMode) {
  const std::vector<std::pair<std::string, InstallMode>> modes = {
      {"passive", InstallMode::kPassive}, {"basicUi", InstallMode::kBasicUi}, {"quiet", InstallMode::kQuiet}};
  for (const auto& [text, mode] : modes) {
    const auto settings =
        ReadUpdaterSettings({{"endpoints", json::array()}, {"pubkey", "k"}, {"windows", {{"installMode", text}}}});
    ASSERT_TRUE(settings.ok()) << text;
    EXPECT_EQ(settings->windows.install_mode, mode) << text;
  }
  // A null windows value counts as absent and gives the defaults. A null flag is treated
  // differently and is refused in the table of RefusesWithExactTexts.
  const auto null_windows = Read(R"({"endpoints":[],"pubkey":"k","windows":null})");
  ASSERT_TRUE(null_windows.ok());
  EXPECT_EQ(null_windows->windows, WindowsInstallSettings{});
}

struct Refused {
  std::string text;
  std::string error;
};

const char kInsecure[] = "The configured updater endpoint must use a secure protocol like `https`.";

TEST(UpdaterSettingsTest, RefusesWithExactTexts) {
  // Each row has one defect, so the expected text does not depend on the order of checks. A single
  // http endpoint refuses the whole list, even after a valid one. The two spellings of a key count
  // as the same field, and the duplicate is reported under the camelCase name; they are distinct
  // JSON keys, so both survive json::parse and reach the reader.
  const std::vector<Refused> cases = {
      {R"({"endpoints":["http://app.orvane.test/u"],"pubkey":"k"})", kInsecure},
      {R"({"endpoints":["https://a.test/u","http://b.test/u"],"pubkey":"k"})", kInsecure},
      {R"({"endpoints":["ftp://a.test/u"],"pubkey":"k"})", kInsecure},
      {R"({"endpoints":["/api/update"],"pubkey":"k"})", "relative URL without a base"},
      {R"({"endpoints":["https://a.test:99999/"],"pubkey":"k"})", "port out of range"},
      {R"({"endpoints":"https://a.test/u","pubkey":"k"})",
       "invalid type: string \"https://a.test/u\", expected a sequence"},
      {R"({"endpoints":[5],"pubkey":"k"})", "invalid type: integer `5`, expected a string"},
      {R"({"pubkey":"k"})", "missing field `endpoints`"},
      {R"({"endpoints":[]})", "missing field `pubkey`"},
      {R"({"endpoints":[],"pubkey":"k","windows":{"installMode":"fast"}})",
       "unknown variant `fast`, expected one of `passive`, `basicUi`, `quiet`"},
      {R"({"endpoints":[],"pubkey":"k","windows":{"installMode":"quiet","install-mode":"quiet"}})",
       "duplicate field `installMode`"},
      {R"({"endpoints":[],"pubkey":"k","windows":{"installer-args":"/S"}})",
       "invalid type: string \"/S\", expected a sequence"},
      {R"({"endpoints":[],"pubkey":"k","windows":[]})",
       "invalid type: sequence, expected struct WindowsInstallSettings"},
      {R"({"endpoints":[],"pubkey":"k","dangerousAcceptInvalidCerts":"yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"endpoints":[],"pubkey":"k","dangerousAcceptInvalidCerts":null})", "invalid type: null, expected a boolean"},
      {R"({"endpoints":[],"pubkey":"k","dangerousAcceptInvalidCerts":true,"dangerous-accept-invalid-certs":true})",
       "duplicate field `dangerousAcceptInvalidCerts`"},
      {R"(null)", "invalid type: null, expected struct UpdaterSettings"},
  };
  for (const auto& c : cases) {
    const auto settings = Read(c.text);
    ASSERT_FALSE(settings.ok()) << c.text;
    EXPECT_EQ(settings.message(), c.error) << c.text;
  }
}

TEST(UpdaterSettingsTest, SecureCheckFollowsTheNormalisedScheme) {
  struct Case {
    std::vector<std::string> endpoints;
    bool insecure_allowed;
    bool accepted;
  };
  // The scheme is compared after URL parsing: HTTPS in capitals passes, and httpss fails because
  // the whole scheme must match, not a prefix. An empty list has nothing to refuse. The flag
  // admits ws as well as http.
  const std::vector<Case> cases = {
      {{"HTTPS://APP.orvane.test/u"}, false, true},
      {{"https:/app.orvane.test/u"}, false, true},  // a special scheme tolerates a missing slash
      {{"http://app.orvane.test/u"}, true, true},
      {{"ws://app.orvane.test/u"}, true, true},
      {{}, false, true},
      {{"https://a.test/", "http://b.test/"}, false, false},
      {{"httpss://a.test/"}, false, false},
  };
  for (const auto& c : cases) {
    json value = {
        {"endpoints", c.endpoints}, {"pubkey", "k"}, {"dangerousInsecureTransportProtocol", c.insecure_allowed}};
    const auto settings = ReadUpdaterSettings(value);
    EXPECT_EQ(settings.ok(), c.accepted) << value.dump();
    if (!c.accepted) EXPECT_EQ(settings.message(), kInsecure);
  }
  // Skips the reader, so the check has to parse the endpoint itself. The flag starts out false and
  // the http endpoint is refused; setting it on the same object is enough to accept it.
  UpdaterSettings direct;
  direct.endpoints = {"http://a.test/"};
  EXPECT_EQ(CheckEndpointsSecure(direct).message(), kInsecure);
  direct.dangerous_insecure_transport_protocol = true;
  EXPECT_TRUE(CheckEndpointsSecure(direct).ok());
}

}  // namespace
}  // namespace orvane::updater
