/*
 * Full-screen toggling and window dragging for the window labelled kMainLabel; each call does
 * nothing when that window does not exist. Toggling reads the current state, sets the opposite,
 * then runs resize_subviews twice on a detached thread, waiting through an injectable sleep.
 */
#include "commands/window.h"

#include <system_error>
#include <thread>

#include "core/registry.h"
#include "workspace/layout.h"

namespace tavro {

using namespace std::chrono_literals;

void toggle_fullscreen(const shell::AppHandle& app, RelayoutSleep sleep) {
  if (!shell::window_exists(app, kMainLabel)) return;
  const auto fullscreen = shell::is_fullscreen(app, kMainLabel);
  // An unreadable state stops here, so nothing is set and no re-layout is scheduled.
  if (!fullscreen) return;
  (void)shell::set_fullscreen(app, kMainLabel, !fullscreen.value());
  if (!sleep) sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
  try {
    // The lambda holds its own copies of the handle and the sleep, so the detached thread does not
    // depend on this call's frame.
    std::thread([app, sleep = std::move(sleep)] {
      sleep(250ms);
      resize_subviews(app);
      sleep(500ms);
      resize_subviews(app);
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the resize events of the toggle still lay the views out.
  }
}

bool is_fullscreen(const shell::AppHandle& app) { return shell::is_fullscreen(app, kMainLabel).value_or(false); }

void start_drag(const shell::AppHandle& app) {
  if (!shell::window_exists(app, kMainLabel)) return;
  (void)shell::start_dragging(app, kMainLabel);
}

}  // namespace tavro
