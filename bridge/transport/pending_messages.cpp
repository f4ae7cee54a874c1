#include "bridge/transport/pending_messages.h"

#include "bridge/request_limits.h"

namespace orvane::bridge {

struct PendingMessages::Ticket::State {
  struct Held {
    std::size_t messages = 0;
    std::size_t bytes = 0;
  };
  explicit State(Limits l) : limits(l) {}
  const Limits limits;
  mutable std::mutex mutex;
  std::map<std::string, Held, std::less<>> held;  // guarded by mutex
};

PendingMessages::PendingMessages()
    : PendingMessages(Limits{kMaxPendingMessages, kMaxPendingMessageBytes}) {}

PendingMessages::PendingMessages(Limits limits) : state_(std::make_shared<Ticket::State>(limits)) {}

std::unique_ptr<PendingMessages::Ticket> PendingMessages::Admit(std::string_view webview_label, std::size_t bytes) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->held.find(webview_label);
  if (it == state_->held.end()) it = state_->held.emplace(std::string(webview_label), Ticket::State::Held{}).first;
  Ticket::State::Held& held = it->second;
  if (held.messages >= state_->limits.messages || bytes > state_->limits.bytes - held.bytes) return nullptr;
  held.messages += 1;
  held.bytes += bytes;
  return std::unique_ptr<Ticket>(new Ticket(state_, std::string(webview_label), bytes));
}

std::size_t PendingMessages::HeldFor(std::string_view webview_label) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->held.find(webview_label);
  return it == state_->held.end() ? 0 : it->second.messages;
}

PendingMessages::Ticket::Ticket(std::shared_ptr<State> state, std::string label, std::size_t bytes)
    : state_(std::move(state)), label_(std::move(label)), bytes_(bytes) {}

PendingMessages::Ticket::~Ticket() {
  std::lock_guard lock(state_->mutex);
  auto it = state_->held.find(label_);
  if (it == state_->held.end()) return;
  it->second.messages -= 1;
  it->second.bytes -= bytes_;
  if (it->second.messages == 0) state_->held.erase(it);
}

}  // namespace orvane::bridge
