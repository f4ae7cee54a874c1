#include "platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane::platform {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  // Trims every arena, not only the calling thread's, and releases the free
  // pages inside them too (glibc 2.8 and later).
  malloc_trim(0);
#endif
}

}  // namespace orvane::platform
