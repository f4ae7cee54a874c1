#include "platform/page_warmer.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvane::platform {
namespace {

constexpr std::size_t kSmallest = std::size_t{4} << 20;
constexpr std::size_t kStep = std::size_t{4} << 20;  // how much is populated between stop checks

}  // namespace

void PageWarmer::Start(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (size < kSmallest || thread_.joinable()) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + size) / page * page;
  if (end <= first) return;
  // The whole pages inside the block, as a pointer into the block itself (the
  // addresses above only measure the rounding).
  char* const pages = static_cast<char*>(data) + (first - begin);
  const std::size_t pages_size = end - first;
  // Where the system gives huge pages on request, one fault (and one page-table
  // entry) then stands for 512 pages. Advice only: ignored where unsupported.
  madvise(pages, pages_size, MADV_HUGEPAGE);
  stop_ = false;
  try {
    thread_ = std::thread([this, pages, pages_size] {
      for (std::size_t done = 0; done < pages_size && !stop_.load(std::memory_order_relaxed); done += kStep) {
        const std::size_t length = std::min(kStep, pages_size - done);
        // Faults the pages in as if written, keeping their contents.
        if (madvise(pages + done, length, MADV_POPULATE_WRITE) != 0) return;
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the writer faults the pages in itself.
  }
#else
  (void)data;
  (void)size;
#endif
}

void PageWarmer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvane::platform
