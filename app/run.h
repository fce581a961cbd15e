// Process entry: puts the application together on the window shell and runs it.
#pragma once

namespace tavro {

// Does not come back: the process ends with the run's exit status, or with
// status 101 after a start-up failure.
[[noreturn]] void run();

}  // namespace tavro
