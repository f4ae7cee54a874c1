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
#include <cstddef>
#include <cstdint>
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
  void Run();

  void Signal(std::uint64_t state);

  // The helper waits on one word holding the published size and, in its top two
  // bits, the caller's request (run, drain, stop), so any change wakes it.
  static constexpr std::uint64_t kSizeMask = (std::uint64_t{1} << 62) - 1;
  static constexpr std::uint64_t kRunning = 0;
  static constexpr std::uint64_t kDraining = std::uint64_t{1} << 62;
  static constexpr std::uint64_t kStopping = std::uint64_t{2} << 62;

  const std::size_t max_lag_;
  SignatureVerifier* verifier_ = nullptr;
  const std::uint8_t* base_ = nullptr;
  std::uint64_t size_ = 0;  // last published size (caller's thread only)
  std::atomic<std::uint64_t> word_{0};
  std::atomic<std::uint64_t> hashed_{0};  // written by the helper, waited on by Publish
  std::thread thread_;
};

}  // namespace orvane::updater
