#include "host/main_thread_call.h"

#include <future>
#include <memory>

namespace orvane::host {
namespace {

// Holds the query until the loop runs it; destroyed unrun (the loop refused
// the task or dropped it when it ended), it answers with kLoopGoneText.
class PostedQuery {
 public:
  explicit PostedQuery(MainThreadQuery query) : query_(std::move(query)) {}
  PostedQuery(const PostedQuery&) = delete;
  PostedQuery& operator=(const PostedQuery&) = delete;
  ~PostedQuery() {
    if (!answered_) answer_.set_value(Error(kLoopGoneText));
  }

  std::future<Result<nlohmann::json>> future() { return answer_.get_future(); }

  void Run() {
    answered_ = true;
    answer_.set_value(query_());
  }

 private:
  MainThreadQuery query_;
  std::promise<Result<nlohmann::json>> answer_;
  bool answered_ = false;
};

}  // namespace

Result<nlohmann::json> AnswerOnMainThread(platform::EventLoop& loop, MainThreadQuery query) {
  if (loop.OnMainThread()) return query();
  auto posted = std::make_shared<PostedQuery>(std::move(query));
  std::future<Result<nlohmann::json>> answer = posted->future();
  // The loop owns the only reference from here on, so the query's fate (run or
  // dropped) decides the answer.
  (void)loop.Post([posted = std::move(posted)] { posted->Run(); });
  return answer.get();
}

}  // namespace orvane::host
