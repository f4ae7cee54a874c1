#include "bridge/invoke.h"

namespace orvane::bridge {

std::string ToJsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonErrorText(const std::exception& e) {
  std::string_view text = e.what();
  if (!text.empty() && text.front() == '[') {
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

InvokeResponder::InvokeResponder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void InvokeResponder::Respond(InvokeResponse response) const {
  if (!state_ || state_->answered.exchange(true)) return;
  // Only this call gets past the flag, so it may take the sink (and release what
  // the sink holds as soon as it is done).
  Sink sink = std::move(state_->sink);
  if (sink) sink(std::move(response));
}

}  // namespace orvane::bridge
