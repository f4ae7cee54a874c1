#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <cstdlib>

namespace orvane::platform {
namespace {

// ProcessPrng (bcryptprimitives.dll, Windows 10 and later) never fails and needs
// no algorithm handle. Where the library or the function is missing (older
// systems, wine 8), BCryptGenRandom with the system's preferred generator.
using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE, SIZE_T);

ProcessPrngFunction FindProcessPrng() {
  HMODULE library = ::LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<ProcessPrngFunction>(reinterpret_cast<void*>(::GetProcAddress(library, "ProcessPrng")));
}

}  // namespace

void FillRandom(void* out, std::size_t size) {
  static const ProcessPrngFunction process_prng = FindProcessPrng();
  auto* p = static_cast<unsigned char*>(out);
  if (process_prng != nullptr) {
    if (!process_prng(p, size)) std::abort();  // documented never to fail
    return;
  }
  while (size > 0) {
    const ULONG chunk = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      std::abort();  // No secure randomness at all: nothing safe is left to do.
    }
    p += chunk;
    size -= chunk;
  }
}

std::uint32_t RandomU32() {
  std::uint32_t v;
  FillRandom(&v, sizeof v);
  return v;
}

}  // namespace orvane::platform
