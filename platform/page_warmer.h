#pragma once
// Makes the pages of a large, freshly reserved buffer resident ahead of the
// writes that will fill it, on a helper thread.
//
// A first write to a fresh page costs a page fault; on some machines that costs
// more than everything else done with the byte (receiving and hashing it).
// Populating the pages in bulk is cheaper than faulting them one by one, and on
// a helper thread it overlaps with the wait for the data. The buffer is also
// marked for transparent huge pages, so that (where the system allows it) it is
// populated 2 MiB at a time: under a virtual machine that traps every page-table
// update, that is what makes a fresh buffer cheap to fill. The contents are never
// touched: the writer may fill the same pages at the same time.
//
// Where the operating system cannot populate pages without writing them, this
// does nothing.

#include <atomic>
#include <cstddef>
#include <thread>

namespace orvane::platform {

class PageWarmer {
 public:
  PageWarmer() = default;
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;
  ~PageWarmer() { Stop(); }

  // Starts on [data, data + size). The memory must stay allocated until Stop().
  // Buffers below a few MiB are left alone. Call at most once.
  void Start(void* data, std::size_t size);

  // Stops early if still running, and waits for the helper thread.
  void Stop();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvane::platform
