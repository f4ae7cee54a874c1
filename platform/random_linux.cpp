#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace orvane::platform {

void FillRandom(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // No secure randomness at all: nothing safe is left to do.
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::uint32_t RandomU32() {
  std::uint32_t v;
  FillRandom(&v, sizeof v);
  return v;
}

}  // namespace orvane::platform
