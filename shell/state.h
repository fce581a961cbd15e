// Managed state: one value per type, registered before the application runs
// and reachable from every hook and handler through the application handle.
#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tavro::shell {

class StateStore {
 public:
  template <class T, class... Args>
  void emplace(Args&&... args) {
    values_[std::type_index(typeid(T))] = std::make_shared<T>(std::forward<Args>(args)...);
  }
  template <class T>
  T* get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tavro::shell
