/*
 * Makes the invoke key from random bytes and compares a sent key with an expected one.
 */
#include "bridge/transport/invoke_key.h"

#include <array>
#include <cstdint>

#include <sodium.h>

#include "platform/random.h"
#include "support/z85.h"

namespace orvane::bridge {

std::string MakeInvokeKey() {
  std::array<std::uint8_t, kInvokeKeyBytes> bytes;
  platform::FillRandom(bytes.data(), bytes.size());
  // 16 is a multiple of 4, so encoding cannot fail.
  return z85::Encode(bytes).value();
}

const std::string& ProcessInvokeKey() {
  // A local static is initialised once even when threads race here, so they all get the same key.
  static const std::string key = MakeInvokeKey();
  return key;
}

bool InvokeKeyMatches(std::string_view sent, std::string_view expected) {
  // sodium_memcmp takes one length for both buffers.
  if (sent.size() != expected.size()) return false;
  if (sent.empty()) return true;
  return sodium_memcmp(sent.data(), expected.data(), sent.size()) == 0;
}

}  // namespace orvane::bridge
