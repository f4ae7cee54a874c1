#include "platform/thread_name.h"

#include <pthread.h>

#include <string>

namespace orvane::platform {

void NameCurrentThread(std::string_view name) {
  // The kernel keeps 15 bytes and the terminating NUL.
  pthread_setname_np(pthread_self(), std::string(name.substr(0, 15)).c_str());
}

}  // namespace orvane::platform
