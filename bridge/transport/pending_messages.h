#pragma once
// The page messages of each web view that the host holds until their answer:
// at most kMaxPendingMessages of them and kMaxPendingMessageBytes of their
// text (bridge/request_limits.h). A message is admitted with a ticket that
// counts it until the ticket is destroyed (when its answer has gone, or it was
// dropped); one more is refused. Thread-safe: answers come from any thread.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::bridge {

class PendingMessages {
 public:
  struct Limits {
    std::size_t messages;
    std::size_t bytes;
  };
  PendingMessages();
  explicit PendingMessages(Limits limits);

  // Counts one held message until the ticket is destroyed.
  class Ticket {
   public:
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket();

   private:
    friend class PendingMessages;
    struct State;
    Ticket(std::shared_ptr<State> state, std::string label, std::size_t bytes);
    std::shared_ptr<State> state_;
    std::string label_;
    std::size_t bytes_;
  };

  // A ticket for a message of `bytes` bytes from `webview_label`, or null when
  // that web view already holds the most messages or bytes allowed.
  std::unique_ptr<Ticket> Admit(std::string_view webview_label, std::size_t bytes);

  // Messages held for `webview_label` now.
  std::size_t HeldFor(std::string_view webview_label) const;

 private:
  std::shared_ptr<Ticket::State> state_;
};

}  // namespace orvane::bridge
