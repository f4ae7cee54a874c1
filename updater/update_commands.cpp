#include "updater/update_commands.h"

#include <utility>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "support/json_fields.h"
#include "support/rfc3339.h"
#include "support/url/url.h"

namespace orvane::updater {
namespace {

using bridge::ReadArgument;
using bridge::ReadOptionalArgument;
using host::ResourceId;

// Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61, while '@' and '[' become
// 0x60 and 0x7b, just outside the letters. A string_view leaves out the literal's terminator, so a
// NUL byte is refused, as are bytes above 0x7f.
bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// A list of [name, value] string pairs.
Result<std::vector<http::Header>> ReadHeaderPairs(const nlohmann::json& value) {
  if (!value.is_array()) return json_fields::InvalidType(value, "a sequence");
  std::vector<http::Header> headers;
  headers.reserve(value.size());
  for (const nlohmann::json& pair : value) {
    // The first malformed pair ends the read with an error; no partial list is returned.
    if (!pair.is_array()) return json_fields::InvalidType(pair, "a tuple of size 2");
    if (pair.size() != 2) return json_fields::InvalidLength(pair.size(), "a tuple of size 2");
    ORVANE_ASSIGN_OR_RETURN(std::string name, json_fields::ReadString(pair[0]));
    ORVANE_ASSIGN_OR_RETURN(std::string text, json_fields::ReadString(pair[1]));
    // Order and repeats are kept: [["A","1"],["A","2"]] gives two headers. Combining them is up to
    // the caller.
    headers.push_back(http::Header{std::move(name), std::move(text)});
  }
  return headers;
}

// Header syntax is checked only after the whole list has decoded, so a wrong JSON shape is
// reported before a bad name or value. An empty optional differs from an empty list: in
// ReadDownloadRequest the first keeps the stored headers, the second clears them.
Result<std::optional<std::vector<http::Header>>> HeadersArgument(const bridge::Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(auto headers, ReadOptionalArgument(invoke, "headers", ReadHeaderPairs));
  if (headers) {
    for (const http::Header& header : *headers) ORVANE_RETURN_IF_ERROR(ValidateHeader(header));
  }
  return headers;
}

Result<std::optional<std::chrono::milliseconds>> TimeoutArgument(const bridge::Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(auto ms, ReadOptionalArgument(invoke, "timeout", json_fields::ReadU64));
  if (!ms) return std::optional<std::chrono::milliseconds>();
  // Far beyond any useful timeout; capped so the conversion cannot overflow.
  constexpr std::uint64_t kMax = std::uint64_t{1} << 40;
  // The cap is 1,099,511,627,776 ms, roughly 34 years. A request of 5000 passes unchanged, while
  // the largest 64-bit value, which would not fit the signed count, becomes the cap.
  return std::optional(std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*ms, kMax))));
}

// Tables go by web view label, so an id is looked up only among the resources of the calling view.
// The shared pointer lets a task keep using the table after the Invoke is gone.
std::shared_ptr<host::ResourceTable> TableOf(const bridge::Invoke& invoke, const UpdateCommandEnv& env) {
  return env.resources->Webview(invoke.webview.label);
}

// Replies keep the order of their members, so they are sent as text.
void Reply(const bridge::InvokeResponder& responder, const Result<nlohmann::ordered_json>& result) {
  if (result.ok()) {
    // With the replace handler, invalid UTF-8, for instance in release notes, becomes U+FFFD; the
    // default handler would throw out of the task instead of answering the page.
    responder.Respond(
        bridge::InvokeResponse::OkJson(result->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
  } else {
    responder.Reject(result.message());
  }
}

// Reduces a lookup to its status and lets go of the bytes, so that Install can test an id without
// keeping the download in memory.
Status Found(const Result<std::shared_ptr<DownloadedBytesResource>>& bytes) {
  if (!bytes.ok()) return bytes.error();
  return Ok();
}

void Check(bridge::Invoke& invoke, const UpdateCommandEnv& env) {
  // Running the reads in a lambda lets the macros return early from it, leaving one place that
  // rejects. The order of the reads decides which fault the page sees when several arguments are
  // bad.
  auto options = [&]() -> Result<CheckOptions> {
    CheckOptions o;
    ORVANE_ASSIGN_OR_RETURN(auto headers, HeadersArgument(invoke));
    if (headers) o.headers = MergeHeaders(*headers);
    ORVANE_ASSIGN_OR_RETURN(o.timeout, TimeoutArgument(invoke));
    ORVANE_ASSIGN_OR_RETURN(auto proxy, ReadOptionalArgument(invoke, "proxy", json_fields::ReadString));
    if (proxy) {
      ORVANE_ASSIGN_OR_RETURN(url::Url parsed, url::Url::Parse(*proxy));
      // The parser's normalised form is passed on, not the page's own text.
      o.proxy = parsed.href();
    }
    ORVANE_ASSIGN_OR_RETURN(o.target, ReadOptionalArgument(invoke, "target", json_fields::ReadString));
    ORVANE_ASSIGN_OR_RETURN(auto downgrades, ReadOptionalArgument(invoke, "allowDowngrades", json_fields::ReadBool));
    o.allow_downgrades = downgrades.value_or(false);
    return o;
  }();
  if (!options.ok()) return invoke.responder.Reject(options.message());

  auto table = TableOf(invoke, env);
  // The task is a std::function, so everything captured must be copyable.
  env.spawn([env, table, options = std::move(options).value(), responder = invoke.responder] {
    Reply(responder, [&]() -> Result<nlohmann::ordered_json> {
      ORVANE_ASSIGN_OR_RETURN(CheckContext context, env.check_context());
      ORVANE_ASSIGN_OR_RETURN(std::optional<PendingUpdate> update, env.check(context, options));
      // No update is a success answered with null, and no resource is added.
      if (!update) return nlohmann::ordered_json(nullptr);
      // The date is written before the resource is added, so a date that
      // cannot be written leaves nothing behind.
      ORVANE_ASSIGN_OR_RETURN(nlohmann::ordered_json metadata, UpdateMetadata(0, *update));
      // The update is moved away here, so its metadata has to be built first. Assigning to the
      // existing member replaces the 0 in place and keeps `rid` at the front of the reply.
      metadata["rid"] = table->Add(std::make_shared<PendingUpdateResource>(std::move(*update)));
      return metadata;
    }());
  });
}

// The pending update of `rid_name` with the download arguments applied to a copy.
struct DownloadRequest {
  PendingUpdate update;
  bridge::Channel channel;
};

// The table lookup comes last, so a bad argument is reported before an unknown id.
Result<DownloadRequest> ReadDownloadRequest(const bridge::Invoke& invoke, const UpdateCommandEnv& env) {
  ORVANE_ASSIGN_OR_RETURN(ResourceId rid, ReadArgument(invoke, "rid", json_fields::ReadU32));
  ORVANE_ASSIGN_OR_RETURN(bridge::Channel channel, bridge::ChannelArgument(invoke, "onEvent", env.channels));
  ORVANE_ASSIGN_OR_RETURN(auto headers, HeadersArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(auto timeout, TimeoutArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(auto pending, TableOf(invoke, env)->Get<PendingUpdateResource>(rid));
  PendingUpdate update = pending->update;
  if (headers) update.headers = std::move(*headers);  // replaced entirely, repeated names kept
  // Without a `timeout` argument the value stored with the pending update stays in force.
  if (timeout) update.timeout = timeout;
  return DownloadRequest{std::move(update), std::move(channel)};
}

// Downloads and verifies, streaming the progress messages on the channel. A
// message that cannot be delivered is dropped; the download goes on.
Result<std::vector<std::uint8_t>> DownloadWithProgress(const DownloadRequest& request, const UpdateCommandEnv& env) {
  bool started = false;
  // The callbacks refer to locals of this function, so they are valid only until env.download
  // returns.
  DownloadCallbacks callbacks;
  // `event` comes first in each message, as pages print them.
  auto send = [&](const nlohmann::ordered_json& message) { (void)request.channel.SendJson(message.dump()); };
  // Started goes out just ahead of the first Progress, and not at all if no chunk arrives. Chunks
  // of 1000 and 500 with a known length of 1500 give Started 1500, Progress 1000, Progress 500:
  // sizes of chunks, not running totals. An unknown length is sent as null.
  callbacks.on_chunk = [&](std::size_t length, std::optional<std::uint64_t> content_length) {
    if (!started) {
      started = true;
      nlohmann::ordered_json data;
      data["contentLength"] = content_length ? nlohmann::ordered_json(*content_length) : nlohmann::ordered_json();
      send({{"event", "Started"}, {"data", data}});
    }
    send({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
  };
  callbacks.on_finish = [&] { send({{"event", "Finished"}}); };
  return env.download(request.update, callbacks);
}

void Download(bridge::Invoke& invoke, const UpdateCommandEnv& env, bool then_install) {
  Result<DownloadRequest> request = ReadDownloadRequest(invoke, env);
  if (!request.ok()) return invoke.responder.Reject(request.message());
  auto table = TableOf(invoke, env);
  env.spawn([env, table, then_install, request = std::move(request).value(), responder = invoke.responder] {
    Reply(responder, [&]() -> Result<nlohmann::ordered_json> {
      ORVANE_ASSIGN_OR_RETURN(std::vector<std::uint8_t> bytes, DownloadWithProgress(request, env));
      if (then_install) {
        // On this path the bytes never enter the table, so the page has no id to close afterwards.
        ORVANE_RETURN_IF_ERROR(env.install(bytes, request.update));
        return nlohmann::ordered_json(nullptr);
      }
      // The reply is the bare id, which the page hands back as `bytesRid`.
      return nlohmann::ordered_json(table->Add(std::make_shared<DownloadedBytesResource>(std::move(bytes))));
    }());
  });
}

// Both ids are checked before the task is spawned, so a wrong one is refused at once. The task
// then holds the pending update itself but only the id of the bytes; closing the update meanwhile
// does no harm, whereas closing the bytes makes the install fail.
void Install(bridge::Invoke& invoke, const UpdateCommandEnv& env) {
  auto table = TableOf(invoke, env);
  auto found = [&]() -> Result<std::pair<std::shared_ptr<PendingUpdateResource>, ResourceId>> {
    ORVANE_ASSIGN_OR_RETURN(ResourceId update_rid, ReadArgument(invoke, "updateRid", json_fields::ReadU32));
    ORVANE_ASSIGN_OR_RETURN(ResourceId bytes_rid, ReadArgument(invoke, "bytesRid", json_fields::ReadU32));
    ORVANE_ASSIGN_OR_RETURN(auto update, table->Get<PendingUpdateResource>(update_rid));
    ORVANE_RETURN_IF_ERROR(Found(table->Get<DownloadedBytesResource>(bytes_rid)));
    return std::pair(std::move(update), bytes_rid);
  }();
  if (!found.ok()) return invoke.responder.Reject(found.message());
  // Named copies, not a structured binding: the task captures them (clang 14
  // cannot capture structured bindings).
  auto update = std::move(found->first);
  const ResourceId bytes_rid = found->second;
  env.spawn([env, table, update, bytes_rid, responder = invoke.responder] {
    Reply(responder, [&]() -> Result<nlohmann::ordered_json> {
      // Looked up again: the page may have closed it while the task waited.
      ORVANE_ASSIGN_OR_RETURN(auto bytes, table->Get<DownloadedBytesResource>(bytes_rid));
      // A failed install returns here, before the Close, so the bytes stay in the table and the
      // page can try again with the same id.
      ORVANE_RETURN_IF_ERROR(env.install(bytes->bytes, update->update));
      (void)table->Close(bytes_rid);  // the hand-off returned: the bytes are spent
      return nlohmann::ordered_json(nullptr);
    }());
  });
}

using UpdateCommand = void (*)(bridge::Invoke&, const UpdateCommandEnv&);

// Every command of the plugin, once.
const bridge::CommandTable<UpdateCommand>& Commands() {
  static const auto* table = new bridge::CommandTable<UpdateCommand>({
      {"check", Check},
      {"download", [](bridge::Invoke& invoke, const UpdateCommandEnv& env) { Download(invoke, env, false); }},
      {"install", Install},
      {"download_and_install",
       [](bridge::Invoke& invoke, const UpdateCommandEnv& env) { Download(invoke, env, true); }},
  });
  return *table;
}

}  // namespace

Status ValidateHeader(const http::Header& header) {
  if (header.name.empty()) return Error(kInvalidHeaderNameText);
  for (unsigned char c : header.name) {
    if (!IsTokenChar(c)) return Error(kInvalidHeaderNameText);
  }
  // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and fail the
  // 0x20 test, refusing UTF-8 text. CR and LF are refused, which keeps a value on one line; an
  // empty value passes.
  for (unsigned char c : header.value) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return Error(kInvalidHeaderValueText);
  }
  return Ok();
}

Result<nlohmann::ordered_json> UpdateMetadata(ResourceId rid, const PendingUpdate& update) {
  nlohmann::json date = nullptr;
  if (update.date) {
    Result<std::string> text = rfc3339::Format(*update.date);
    // The formatter's own text is replaced by one fixed message.
    if (!text.ok()) return Error(kDateFormatText);
    date = *text;
  }
  nlohmann::ordered_json ordered;
  // Insertion order is the order the page receives, so these assignments must not be rearranged.
  ordered["rid"] = rid;
  ordered["currentVersion"] = update.current_version;
  ordered["version"] = update.version;
  ordered["date"] = date;
  ordered["body"] = update.body ? nlohmann::ordered_json(*update.body) : nlohmann::ordered_json(nullptr);
  ordered["rawJson"] = update.raw_json;
  return ordered;
}

std::vector<std::string> UpdateCommandNames() { return Commands().Names(); }

bool HandleUpdateCommand(bridge::Invoke& invoke, const UpdateCommandEnv& env) {
  const UpdateCommand* run = Commands().Find(invoke.command);
  if (!run) return false;
  (*run)(invoke, env);
  return true;
}

}  // namespace orvane::updater
