#include "updater/digest_feeder.h"

#include <algorithm>
#include <span>
#include <system_error>

namespace orvane::updater {

bool DigestFeeder::Start(SignatureVerifier& verifier, const std::uint8_t* base) {
  if (thread_.joinable()) return true;
  verifier_ = &verifier;
  base_ = base;
  size_ = 0;
  word_.store(kRunning);
  hashed_.store(0);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void DigestFeeder::Signal(std::uint64_t state) {
  word_.store(size_ | state, std::memory_order_release);
  word_.notify_one();
}

void DigestFeeder::Publish(std::size_t size) {
  size_ = size;
  Signal(kRunning);
  // Back-pressure: wait for the helper rather than run further ahead of it.
  for (std::uint64_t done = hashed_.load(std::memory_order_acquire); size_ - done > max_lag_;
       done = hashed_.load(std::memory_order_acquire)) {
    hashed_.wait(done, std::memory_order_acquire);
  }
}

void DigestFeeder::Drain() {
  if (!thread_.joinable()) return;
  Signal(kDraining);
  thread_.join();
}

void DigestFeeder::Stop() {
  if (!thread_.joinable()) return;
  Signal(kStopping);
  thread_.join();
}

void DigestFeeder::Run() {
  // Steps of at most this size keep the helper quick to answer Stop, and report
  // its progress to a waiting Publish often enough.
  const std::size_t max_step = std::clamp<std::size_t>(max_lag_ / 4, 4096, std::size_t{256} << 10);
  std::uint64_t hashed = 0;
  for (;;) {
    const std::uint64_t word = word_.load(std::memory_order_acquire);
    const std::uint64_t state = word & ~kSizeMask;
    const std::uint64_t available = word & kSizeMask;
    if (state == kStopping) return;
    if (available > hashed) {
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(max_step, available - hashed));
      verifier_->Update(std::span(base_ + hashed, step));
      hashed += step;
      hashed_.store(hashed, std::memory_order_release);
      hashed_.notify_one();
      continue;
    }
    if (state == kDraining) return;  // everything published is hashed
    word_.wait(word, std::memory_order_acquire);
  }
}

}  // namespace orvane::updater
