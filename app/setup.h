// The setup routine: builds everything the user sees, once, on the main thread.
#pragma once
#include "shell/shell.h"

namespace tavro {

shell::Status setup_application(const shell::AppHandle& app);

}  // namespace tavro
