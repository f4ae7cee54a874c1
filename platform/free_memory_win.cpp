#include "platform/free_memory.h"

#include <malloc.h>

namespace orvane::platform {

void ReturnFreedMemory() {
  // The C runtime's heap gives its free blocks back to the system.
  _heapmin();
}

}  // namespace orvane::platform
