// Errors are values at the shell seam: every fallible operation answers a Result.
#pragma once
#include <string>
#include <utility>
#include <variant>

namespace tavro::shell {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  // Both constructors are implicit, so a function returning Result can return a plain T or
  // error(...) directly.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // std::get throws std::bad_variant_access when the Result holds an error, so check ok() first.
  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const Error& error() const { return std::get<1>(v_); }
  // Returns the value when present, otherwise the fallback.
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

using Status = Result<std::monostate>;
// Status carries no value, so a success holds std::monostate.
inline Status ok() { return Status(std::monostate{}); }
inline Error error(std::string message) { return Error{std::move(message)}; }

}  // namespace tavro::shell
