#include "platform/page_warmer.h"

namespace orvane::platform {

// Windows has no call that makes fresh demand-zero pages resident without
// writing them (PrefetchVirtualMemory reads in pages that have a backing store,
// which a fresh allocation has not), so the buffer fills by faulting as it would
// without a warmer.
void PageWarmer::Start(void*, std::size_t) {}

void PageWarmer::Stop() {}

}  // namespace orvane::platform
