#include "updater/digest_feeder.h"

#include <algorithm>
#include <span>
#include <system_error>

namespace orvane::updater {

bool DigestFeeder::Start(SignatureVerifier& verifier, const std::uint8_t* base) {
  if (thread_.joinable()) return true;
  verifier_ = &verifier;
  base_ = base;
  {
    std::lock_guard lock(mutex_);
    published_ = 0;
    request_ = Request::kRun;
    hashed_.store(0);
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void DigestFeeder::Ask(Request request) {
  {
    std::lock_guard lock(mutex_);
    request_ = request;
  }
  helper_wake_.notify_one();
}

void DigestFeeder::Publish(std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    published_ = size;
  }
  helper_wake_.notify_one();
  // Back-pressure: wait for the helper rather than run further ahead of it.
  std::unique_lock lock(mutex_);
  caller_wake_.wait(lock, [&] { return !thread_.joinable() || size - hashed_.load() <= max_lag_; });
}

void DigestFeeder::Drain() {
  if (!thread_.joinable()) return;
  Ask(Request::kDrain);
  thread_.join();
}

void DigestFeeder::Stop() {
  if (!thread_.joinable()) return;
  Ask(Request::kStop);
  thread_.join();
}

void DigestFeeder::Run() {
  // Steps of at most this size keep the helper quick to answer Stop, and report
  // its progress to a waiting Publish often enough.
  const std::size_t max_step = std::clamp<std::size_t>(max_lag_ / 4, 4096, std::size_t{256} << 10);
  std::uint64_t hashed = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    helper_wake_.wait(lock, [&] { return request_ != Request::kRun || published_ > hashed; });
    if (request_ == Request::kStop) return;
    if (published_ > hashed) {
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(max_step, published_ - hashed));
      lock.unlock();
      verifier_->Update(std::span(base_ + hashed, step));
      hashed += step;
      lock.lock();
      hashed_.store(hashed, std::memory_order_release);
      caller_wake_.notify_one();
      continue;
    }
    return;  // draining, and everything published is hashed
  }
}

}  // namespace orvane::updater
