// Window control for a window whose header bar is page content: full screen
// and moving the window by its header.
#pragma once
#include <chrono>
#include <functional>

#include "shell/shell.h"

namespace tavro {

// How the re-layout worker waits; tests pass one that waits on their signal.
using RelayoutSleep = std::function<void(std::chrono::milliseconds)>;

// Flips full-screen mode of the window "main", then lays the portal views out
// again about 250 ms and 750 ms later on a thread of its own, since the window
// settles into its new size only after the resize events have passed.
void toggle_fullscreen(const shell::AppHandle& app, RelayoutSleep sleep = {});
// False when there is no window or its state cannot be read.
bool is_fullscreen(const shell::AppHandle& app);
// Moves the window with the pointer, from the press going on now.
void start_drag(const shell::AppHandle& app);

}  // namespace tavro
