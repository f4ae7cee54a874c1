#pragma once
// Cancellation shared between the owner of some work and the work itself.
//
// A CancelSource is held by whoever may stop the work (the task runtime, when the
// application ends); the CancelTokens it hands out are copied into the work (an
// HTTP transfer, an installer hand-off). A token only answers whether it was
// cancelled and lets blocking code register a wake-up, so that a thread sleeping
// in poll(2) hears about the cancellation at once instead of at its next timeout.
//
// Threads: everything is thread-safe. Wake-ups run on the thread that calls
// Cancel(), once, under the token's lock: they must be short and must not touch
// the token (a registration may not be dropped from inside its own wake-up).
// Dropping a Registration waits for its wake-up if it is running, so after the
// Registration is gone the wake-up never runs again and may refer to freed state.

#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace orvane::cancellation {

class CancelToken {
 public:
  // A token that is never cancelled.
  CancelToken() = default;

  bool cancelled() const;

  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

   private:
    friend class CancelToken;
    struct State;
    Registration(std::shared_ptr<State> state, std::list<std::function<void()>>::iterator it);
    void Reset();
    std::shared_ptr<State> state_;
    std::list<std::function<void()>>::iterator it_;
  };

  // Calls `wake` once when the token is cancelled; at once (on this thread) when it
  // already is. The wake-up stays registered while the returned Registration lives.
  [[nodiscard]] Registration OnCancel(std::function<void()> wake) const;

 private:
  friend class CancelSource;
  using State = Registration::State;
  explicit CancelToken(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;  // null: never cancelled
};

class CancelSource {
 public:
  CancelSource();
  CancelSource(const CancelSource&) = delete;
  CancelSource& operator=(const CancelSource&) = delete;

  CancelToken token() const { return CancelToken(state_); }
  // Marks every token of this source cancelled and runs their wake-ups. Later calls
  // do nothing.
  void Cancel();
  bool cancelled() const { return token().cancelled(); }

 private:
  std::shared_ptr<CancelToken::State> state_;
};

}  // namespace orvane::cancellation
