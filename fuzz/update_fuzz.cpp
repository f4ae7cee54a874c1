// libFuzzer target for the update check's decision: the body an update
// endpoint answers with, read as JSON, converted to a release manifest, and
// decided on (version comparison and platform choice) for each combination of
// a given target and allowed downgrades, as the check does after its request.
// Besides crashes, it checks what the decision promises: an update only when
// the release differs from the running version (and is newer without
// downgrades), a chosen entry whose address reads back as itself, and a release version
// whose text reads back as the same version.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "updater/check.h"
#include "updater/release_manifest.h"
#include "updater/url_text.h"

namespace {

using namespace orvane;

const semver::Version& Running() {
  static const semver::Version version = semver::Version::Parse("1.3.0").value();
  return version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  Result<nlohmann::json> json = updater::ReadManifestJson(body);
  if (!json.ok()) return 0;
  Result<updater::ReleaseManifest> manifest = updater::ConvertReleaseManifest(*json);
  if (!manifest.ok()) return 0;

  const semver::Version& version = manifest->version;
  Result<semver::Version> again = semver::Version::Parse(version.ToString());
  if (!again.ok() || *again != version) std::abort();

  const updater::BuildFacts facts{"windows", "x86_64", std::nullopt};
  for (const std::optional<std::string>& target :
       {std::optional<std::string>(), std::optional<std::string>("windows-x86_64")}) {
    for (bool downgrades : {false, true}) {
      Result<std::optional<updater::PlatformEntry>> decided =
          updater::DecideOnRelease(*manifest, Running(), target, downgrades, facts);
      if (!decided.ok() || !*decided) continue;
      if (version == Running()) std::abort();
      if (!downgrades && version < Running()) std::abort();
      // The artefact address is kept normalised: it reads back as itself.
      const std::string& url = (*decided)->url;
      Result<updater::UrlText> reread = updater::ParseUrl(url);
      if (!reread.ok() || reread->href != url) std::abort();
    }
  }
  return 0;
}
