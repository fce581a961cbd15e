// The desktop's opener, started with an argument vector and reaped in the
// background so that no zombie processes pile up over a day.
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "shell/shell.h"

extern char** environ;

namespace tavro::shell {

Status launch_system_opener(const std::string& url) {
  // A leading hyphen would be read as an option, whoever called us.
  if (url.empty() || url.front() == '-') return error("not an address");
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return error("xdg-open could not be started");
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return ok();
}

}  // namespace tavro::shell
