#pragma once
// Answers a query on the main thread, which owns every window and web view.
// Called there, the query runs at once; called on another thread, it is posted
// to the event loop and the caller waits for the answer. Queries posted from
// several threads are answered in the order the loop receives them.

#include <functional>

#include <nlohmann/json.hpp>

#include "platform/event_loop.h"
#include "support/result.h"

namespace orvane::host {

// The failure of a query the event loop can no longer answer (the application
// is shutting down).
inline constexpr char kLoopGoneText[] = "failed to receive message";

using MainThreadQuery = std::function<Result<nlohmann::json>()>;

Result<nlohmann::json> AnswerOnMainThread(platform::EventLoop& loop, MainThreadQuery query);

}  // namespace orvane::host
