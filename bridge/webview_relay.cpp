#include "bridge/webview_relay.h"

namespace orvane::bridge {

void WebviewRelay::Attach(WebviewDirectory* target) {
  std::lock_guard lock(mutex_);
  target_ = target;
}

bool WebviewRelay::IsAttachedTo(const WebviewDirectory* target) const {
  std::lock_guard lock(mutex_);
  return target_ == target;
}

std::optional<WebviewInfo> WebviewRelay::FindWebview(std::string_view label) const {
  std::lock_guard lock(mutex_);
  if (!target_) return std::nullopt;
  return target_->FindWebview(label);
}

bool WebviewRelay::EvaluateScript(const std::string& label, std::string script) {
  // Held across the call so the host cannot detach and go away mid-call; the
  // host only posts or evaluates, it never calls back into the relay.
  std::lock_guard lock(mutex_);
  if (!target_) return false;
  return target_->EvaluateScript(label, std::move(script));
}

}  // namespace orvane::bridge
