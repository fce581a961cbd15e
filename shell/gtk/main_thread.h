// Every shell operation may be called from any thread; GTK work is handed to
// the main thread here, by construction, and the caller waits for its answer.
#pragma once
#include <glib.h>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace tavro::shell::gtk {

inline bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()) != 0; }

// Runs fn on the main thread and answers its result.
template <class Fn>
auto on_main(Fn&& fn) -> std::invoke_result_t<Fn> {
  using R = std::invoke_result_t<Fn>;
  if (on_main_thread()) return fn();
  auto task = std::make_unique<std::packaged_task<R()>>(std::forward<Fn>(fn));
  auto answer = task->get_future();
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::packaged_task<R()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task.release(), [](gpointer data) { delete static_cast<std::packaged_task<R()>*>(data); });
  return answer.get();
}

// Queues fn to the main thread without waiting, even when called from it.
inline void post_to_main(std::function<void()> fn) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tavro::shell::gtk
