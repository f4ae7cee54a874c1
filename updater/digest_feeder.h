#pragma once
// Feeds a SignatureVerifier from a buffer that is being filled, on a helper
// thread, so the digest of a prehashed signature keeps pace with the download
// without slowing the thread that receives it.
//
// The receiving thread appends to a buffer whose storage does not move (reserved
// for the announced length) and calls Publish with the new size; the helper
// hashes everything published so far, in order. Drain waits until all published
// bytes are hashed and ends the helper; after that the verifier belongs to the
// caller again (for Update from the receiving thread, or Finish).
//
// The helper is never let fall more than `max_lag` bytes behind: Publish waits
// until it is back within that bound. On a machine whose cores are all busy the
// helper can otherwise be starved while the receiver runs on, and what it has
// not hashed when the body ends delays the verdict by as much; with the bound,
// the verdict follows the last byte within the time of hashing `max_lag` bytes.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "updater/signature_verifier.h"

namespace orvane::updater {

class DigestFeeder {
 public:
  // 1 MiB: under 2 ms of BLAKE2b-512 on a current core.
  static constexpr std::size_t kDefaultMaxLag = std::size_t{1} << 20;

  explicit DigestFeeder(std::size_t max_lag = kDefaultMaxLag) : max_lag_(max_lag) {}
  DigestFeeder(const DigestFeeder&) = delete;
  DigestFeeder& operator=(const DigestFeeder&) = delete;
  ~DigestFeeder() { Stop(); }

  // Starts the helper on the buffer at `base`; false when no thread could be had
  // (the caller then feeds the verifier itself).
  bool Start(SignatureVerifier& verifier, const std::uint8_t* base);
  bool running() const { return thread_.joinable(); }

  // Bytes [0, size) of the buffer are in place. Returns once at most `max_lag`
  // of them remain to be hashed.
  void Publish(std::size_t size);

  // How many bytes the helper has hashed so far.
  std::uint64_t hashed() const { return hashed_.load(std::memory_order_acquire); }

  // Hashes every published byte, then ends the helper.
  void Drain();

  // Ends the helper without hashing what is left (the verdict is not needed).
  void Stop();

 private:
  enum class Request { kRun, kDrain, kStop };

  void Run();
  void Ask(Request request);

  const std::size_t max_lag_;
  SignatureVerifier* verifier_ = nullptr;
  const std::uint8_t* base_ = nullptr;
  // A mutex and two conditions rather than waits on atomics: in the Windows
  // build (libstdc++ without a futex) a Publish waiting on an atomic for the
  // helper was never woken, and the download stood still.
  std::mutex mutex_;
  std::condition_variable helper_wake_;   // published_ or request_ changed
  std::condition_variable caller_wake_;   // hashed_ advanced
  std::uint64_t published_ = 0;           // guarded by mutex_
  Request request_ = Request::kRun;       // guarded by mutex_
  std::atomic<std::uint64_t> hashed_{0};  // written by the helper under mutex_, read by anyone
  std::thread thread_;
};

}  // namespace orvane::updater
