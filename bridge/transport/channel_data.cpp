/*
 * Holds message bodies until the page they were meant for fetches them. Park and Take hand a body
 * over under a numeric id, and the command family built here exposes Take to pages as `fetch`. The
 * handler passes the label of the calling web view, not one named in the request, so the owner
 * check in Take rests on the host's own data.
 */
#include "bridge/transport/channel_data.h"

#include "bridge/command_name.h"
#include "bridge/invoke.h"

namespace orvane::bridge {

std::uint32_t ChannelDataQueue::Park(std::string_view webview_label, ParkedBody body) {
  std::lock_guard lock(mutex_);
  std::uint32_t id = next_id_++;
  bodies_[id] = Entry{std::string(webview_label), std::move(body)};
  return id;
}

std::optional<ParkedBody> ChannelDataQueue::Take(std::string_view webview_label, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(id);
  // A wrong owner and an unknown id give the same result, and the entry stays for its owner.
  if (it == bodies_.end() || it->second.webview_label != webview_label) return std::nullopt;
  ParkedBody body = std::move(it->second.body);
  bodies_.erase(it);
  return body;
}

void ChannelDataQueue::DropFor(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(bodies_, [&](const auto& entry) { return entry.second.webview_label == webview_label; });
}

bridge::CommandModule ChannelDataFamily(ChannelDataQueue& queue) {
  bridge::CommandModule family;
  family.name = kChannelPluginName;
  family.commands = {"fetch"};
  family.handler = [&queue](Invoke& invoke) {
    // False leaves the command unanswered; the paths below return true even after a rejection,
    // because they have already responded.
    if (invoke.command != "fetch") return false;
    std::optional<std::string_view> header = invoke.headers.Get("Bridge-Channel-Id");
    std::optional<std::uint32_t> id;
    if (header && IsHeaderText(*header)) id = ParseU32(*header);
    if (!id) {
      invoke.responder.Reject(kMissingChannelIdText);
      return true;
    }
    std::optional<ParkedBody> body = queue.Take(invoke.webview.label, *id);
    if (!body) {
      invoke.responder.Reject(kDataNotFoundText);
    } else if (body->is_json) {
      invoke.responder.Respond(InvokeResponse::OkJson(std::move(body->data)));
    } else {
      invoke.responder.Respond(InvokeResponse::OkRaw(std::move(body->data)));
    }
    return true;
  };
  return family;
}

}  // namespace orvane::bridge
