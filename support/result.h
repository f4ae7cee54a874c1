#pragma once
// Errors are values: a Result<T> holds either a T or an Error carrying the
// system's own text. Layers hand Results upward; the bridge boundary turns an
// Error into the reply a page sees.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace orvane {

struct Error {
  std::string message;

  explicit Error(std::string text) : message(std::move(text)) {}
  bool operator==(const Error&) const = default;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error> state_;
};

// Result of an operation that yields nothing but may fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(failed_);
    return error_;
  }
  const std::string& message() const { return error().message; }

 private:
  Error error_{std::string()};
  bool failed_ = false;
};

using Status = Result<void>;

inline Status Ok() { return Status(); }

}  // namespace orvane

// Propagates the error of an expression yielding a Result; otherwise binds the value.
#define ORVANE_TRY_CONCAT_INNER(a, b) a##b
#define ORVANE_TRY_CONCAT(a, b) ORVANE_TRY_CONCAT_INNER(a, b)
#define ORVANE_ASSIGN_OR_RETURN(lhs, expr)                                                                           \
  auto ORVANE_TRY_CONCAT(orvane_result_, __LINE__) = (expr);                                                         \
  if (!ORVANE_TRY_CONCAT(orvane_result_, __LINE__).ok()) return ORVANE_TRY_CONCAT(orvane_result_, __LINE__).error(); \
  lhs = std::move(ORVANE_TRY_CONCAT(orvane_result_, __LINE__)).value()
#define ORVANE_RETURN_IF_ERROR(expr)                         \
  do {                                                       \
    auto orvane_status_ = (expr);                            \
    if (!orvane_status_.ok()) return orvane_status_.error(); \
  } while (0)
