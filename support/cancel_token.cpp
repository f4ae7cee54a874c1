#include "support/cancel_token.h"

#include <atomic>
#include <utility>

namespace orvane::cancellation {

struct CancelToken::Registration::State {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;                        // held while wake-ups run
  std::list<std::function<void()>> wakes;  // guarded by mutex
};

bool CancelToken::cancelled() const { return state_ && state_->cancelled.load(std::memory_order_acquire); }

CancelToken::Registration CancelToken::OnCancel(std::function<void()> wake) const {
  if (!state_) return Registration();
  std::unique_lock lock(state_->mutex);
  if (state_->cancelled.load(std::memory_order_acquire)) {
    // Unlocked first, so that the wake-up does not hold up other users of the mutex.
    lock.unlock();
    wake();
    return Registration();
  }
  // List iterators survive other insertions and removals, so Reset can erase by this one later.
  auto it = state_->wakes.insert(state_->wakes.end(), std::move(wake));
  return Registration(state_, it);
}

CancelToken::Registration::Registration(std::shared_ptr<State> state, std::list<std::function<void()>>::iterator it)
    : state_(std::move(state)), it_(it) {}

CancelToken::Registration::Registration(Registration&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), it_(other.it_) {}

CancelToken::Registration& CancelToken::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Reset();
    state_ = std::exchange(other.state_, nullptr);
    it_ = other.it_;
  }
  return *this;
}

CancelToken::Registration::~Registration() { Reset(); }

void CancelToken::Registration::Reset() {
  if (!state_) return;
  {
    // Taking the lock waits for a wake-up that Cancel() is running right now.
    std::lock_guard lock(state_->mutex);
    state_->wakes.erase(it_);
  }
  state_.reset();
}

CancelSource::CancelSource() : state_(std::make_shared<CancelToken::State>()) {}

void CancelSource::Cancel() {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled.exchange(true, std::memory_order_acq_rel)) return;
  for (auto& wake : state_->wakes) wake();
}

}  // namespace orvane::cancellation
