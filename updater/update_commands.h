#pragma once
// The page commands of the `updater` plugin: `check`, `download`, `install`
// and `download_and_install`. A check that finds an update leaves a
// PendingUpdate in the calling web view's resource table and answers with its
// metadata; a download streams Started/Progress/Finished on the page's channel
// and leaves the verified bytes as DownloadedBytes; an install hands them to
// the installer.
//
// Arguments are decoded on the calling thread; the network and the hand-off
// run on the task runtime, holding a table's lock only to look up or add.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"
#include "bridge/transport/channel.h"
#include "host/resource_table.h"
#include "support/http_client.h"
#include "support/result.h"
#include "support/task_runtime.h"
#include "updater/check.h"
#include "updater/download.h"
#include "updater/install.h"
#include "updater/pending_update.h"

namespace orvane::updater {

inline constexpr char kInvalidHeaderNameText[] = "invalid HTTP header name";
inline constexpr char kInvalidHeaderValueText[] = "failed to parse header value";
inline constexpr char kDateFormatText[] = "Failed to format date";

// The resources pages hold.
struct PendingUpdateResource : host::Resource {
  explicit PendingUpdateResource(PendingUpdate u) : update(std::move(u)) {}
  const PendingUpdate update;  // never changed: each download works on a copy
};

struct DownloadedBytesResource : host::Resource {
  explicit DownloadedBytesResource(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
  const std::vector<std::uint8_t> bytes;
};

// An HTTP header pair as a page may send it: a token name, and a value
// without control characters other than tab.
Status ValidateHeader(const http::Header& header);

// The `UpdateMetadata` reply of a check: rid, currentVersion, version, date
// (RFC 3339 or null), body, rawJson, in that order.
Result<nlohmann::ordered_json> UpdateMetadata(host::ResourceId rid, const PendingUpdate& update);

// What the commands need from the running application. The three steps are
// the real check, download and hand-off in the program; tests may observe them.
struct UpdateCommandEnv {
  std::function<Result<CheckContext>()> check_context;
  std::shared_ptr<host::ResourceTables> resources;
  bridge::ChannelRoute channels;
  std::function<void(std::function<void()>)> spawn;  // runs a task in the background
  std::function<Result<std::optional<PendingUpdate>>(const CheckContext&, const CheckOptions&)> check = CheckForUpdate;
  std::function<Result<std::vector<std::uint8_t>>(const PendingUpdate&, const DownloadCallbacks&)> download =
      [](const PendingUpdate& u, const DownloadCallbacks& c) { return DownloadUpdate(u, c); };
  std::function<Status(std::span<const std::uint8_t>, const PendingUpdate&)> install;
};

// The command names the plugin answers.
std::vector<std::string> UpdateCommandNames();

// Handles one of the four commands; false for any other name.
bool HandleUpdateCommand(bridge::Invoke& invoke, const UpdateCommandEnv& env);

}  // namespace orvane::updater
