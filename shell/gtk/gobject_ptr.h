// Ownership of GLib objects. Adopting takes over a reference the caller owns;
// retaining adds one (and sinks a floating one). Only the destructor unrefs.
#pragma once
#include <glib-object.h>

#include <utility>
#include <vector>

namespace tavro::shell::gtk {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference that the caller owns (the result of *_new, for example).
  static GObjectPtr adopt(T* object) {
    GObjectPtr ptr;
    ptr.object_ = object;
    return ptr;
  }
  // Keeps a reference of our own; a floating reference is sunk.
  static GObjectPtr retain(T* object) {
    GObjectPtr ptr;
    if (object != nullptr) ptr.object_ = static_cast<T*>(g_object_ref_sink(object));
    return ptr;
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Owned GLib memory and boxed values, freed with their own deleters.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};

// Signal handlers connected on an object, disconnected together on teardown.
class SignalSet {
 public:
  SignalSet() = default;
  SignalSet(const SignalSet&) = delete;
  SignalSet& operator=(const SignalSet&) = delete;
  ~SignalSet() { disconnect_all(); }

  // The data is freed by its destroy notifier when the handler goes away.
  gulong connect(gpointer instance, const char* signal, GCallback callback, gpointer data = nullptr,
                 GClosureNotify destroy = nullptr, GConnectFlags flags = GConnectFlags(0)) {
    gulong id = g_signal_connect_data(instance, signal, callback, data, destroy, flags);
    entries_.push_back({GObjectPtr<GObject>::retain(G_OBJECT(instance)), id});
    return id;
  }

  void disconnect_all() {
    for (auto& entry : entries_) {
      if (g_signal_handler_is_connected(entry.object.get(), entry.id)) g_signal_handler_disconnect(entry.object.get(), entry.id);
    }
    entries_.clear();
  }

 private:
  struct Entry {
    GObjectPtr<GObject> object;
    gulong id;
  };
  std::vector<Entry> entries_;
};

}  // namespace tavro::shell::gtk
