// Layout of the portal views under the header strip of the window "main".
#pragma once
#include "shell/shell.h"

namespace tavro {

// Gives every existing portal view, hidden ones too, the size and position
// the window's current inner size and scale call for. Does nothing without
// the window or when its inner size cannot be read. Callable from any thread.
void resize_subviews(const shell::AppHandle& app);

}  // namespace tavro
