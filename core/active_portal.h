// The key of the portal shown: one text under its own lock.
#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

class ActivePortal {
 public:
  explicit ActivePortal(std::string initial = "admin") : key_(std::move(initial)) {}

  // The lock is held only for the copy or the replacement.
  std::string get() const {
    std::lock_guard lock(mutex_);
    return key_;
  }
  void set(std::string_view key) {
    std::string copy(key);
    std::lock_guard lock(mutex_);
    key_.swap(copy);
  }

 private:
  mutable std::mutex mutex_;
  std::string key_;
};

// An empty argument means the active portal; without the state, Store Admin.
std::string resolve_portal_key(std::string_view argument, const ActivePortal* active);

}  // namespace tavro
