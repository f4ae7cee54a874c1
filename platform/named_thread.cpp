/*
 * Runs a function on a new POSIX thread with the requested stack size and blocks until it returns.
 * The new thread records its name in thread-local storage before running the function, so the
 * function can already read it through CurrentThreadName.
 */
#include "platform/named_thread.h"

#include <pthread.h>

#include "platform/thread_name.h"

namespace orvane::platform {
namespace {

thread_local std::string tls_thread_name;

struct ThreadStart {
  std::string name;
  const std::function<void()>* body;
};

void* ThreadMain(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  tls_thread_name = start->name;
  NameCurrentThread(start->name);
  (*start->body)();
  return nullptr;
}

}  // namespace

// POSIX threads (winpthreads on Windows) take a stack size, which std::thread does not.
Status RunOnThread(const std::string& name, std::size_t stack_size, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Error("unable to create thread with 8MiB stack");
  // Lives on the caller's stack and only points to body; the join below keeps both valid while the
  // thread uses them.
  ThreadStart start{name, &body};
  pthread_t thread;
  bool ok =
      pthread_attr_setstacksize(&attr, stack_size) == 0 && pthread_create(&thread, &attr, &ThreadMain, &start) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return Error("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  return Ok();
}

const std::string& CurrentThreadName() { return tls_thread_name; }

}  // namespace orvane::platform
