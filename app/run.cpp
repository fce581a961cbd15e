/*
 * Starts the application: manages an ActivePortal given "admin", sets the setup routine and the
 * command router on a shell builder, builds the context, and hands both to the shell's run. The
 * context is built on a separate thread with an 8 MiB stack, which is joined before the context is
 * used. Start-up failures print a message and end with _Exit(101), which skips exit handlers; a
 * normal run ends through exit with the run's status.
 */
#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/context.h"
#include "app/setup.h"
#include "commands/router.h"
#include "core/active_portal.h"

namespace tavro {
namespace {

constexpr std::size_t kContextStackSize = 8u * 1024u * 1024u;

[[noreturn]] void fail(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::_Exit(101);
}

struct ContextBuild {
  std::optional<shell::Context> context;
};

void* build_context_thread(void* data) {
  auto* build = static_cast<ContextBuild*>(data);
  try {
    build->context = build_context();
  } catch (...) {
    // An exception cannot cross the thread boundary, so any throw is reduced to an empty optional,
    // which the joining thread turns into a failure.
    build->context.reset();
  }
  return nullptr;
}

// The context is built on a thread of its own with an 8 MiB stack, and nowhere else.
shell::Context context_on_large_stack() {
  pthread_attr_t attributes;
  pthread_t thread;
  ContextBuild build;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStackSize) != 0 ||
      pthread_create(&thread, &attributes, build_context_thread, &build) != 0) {
    fail("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  pthread_setname_np(thread, "tavro-context");
  pthread_join(thread, nullptr);
  if (!build.context) fail("the generated application context failed during creation");
  return std::move(*build.context);
}

}  // namespace

void run() {
  shell::Builder builder;
  shell::manage<ActivePortal>(builder, "admin");
  builder.setup = setup_application;
  builder.router = route_command;
  auto context = context_on_large_stack();
  auto result = shell::run(std::move(builder), std::move(context));
  if (!result) {
    const std::string message = "error while running Tavro application: " + result.error().message;
    fail(message.c_str());
  }
  std::fflush(stdout);
  std::exit(result.value());
}

}  // namespace tavro
