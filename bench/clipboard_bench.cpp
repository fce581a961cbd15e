// Times the shell's clipboard read on a live X display: each read is issued
// on the main loop as the sniffer's command does, and timed until its answer
// arrives. A 1 ms timer runs alongside; the largest gap between its ticks
// while reads are in flight shows whether a read ever holds the main thread.
//
//   clipboard_bench <reads> <expected text>
//
// Prints one JSON object: every read's time in ms, the timer's largest gap
// during each read and before any read, and how many answers differed from
// the expected text.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace {

struct Run {
  Run(tavro::shell::AppHandle handle, std::string text) : app(std::move(handle)), expected(std::move(text)) {}
  tavro::shell::AppHandle app;
  std::string expected;
  int reads_left = 0;
  bool reading = false;
  gint64 read_started = 0;
  std::vector<double> read_ms;
  int mismatches = 0;
  gint64 last_tick = 0;
  double idle_gap_ms = 0;
  std::vector<double> read_gap_ms;  // the timer's largest gap during each read
  GMainLoop* loop = nullptr;
};

void next_read(Run& run) {
  if (run.reads_left-- <= 0) {
    run.reading = false;
    g_main_loop_quit(run.loop);
    return;
  }
  run.reading = true;
  run.read_gap_ms.push_back(0);
  run.read_started = g_get_monotonic_time();
  tavro::shell::read_clipboard_text(run.app, [&run](std::string text) {
    run.read_ms.push_back(static_cast<double>(g_get_monotonic_time() - run.read_started) / 1000.0);
    if (text != run.expected) ++run.mismatches;
    next_read(run);
  });
}

gboolean tick(gpointer data) {
  auto& run = *static_cast<Run*>(data);
  const gint64 now = g_get_monotonic_time();
  if (run.last_tick != 0) {
    const double gap = static_cast<double>(now - run.last_tick) / 1000.0;
    double& worst = run.reading ? run.read_gap_ms.back() : run.idle_gap_ms;
    worst = std::max(worst, gap);
  }
  run.last_tick = now;
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <reads> <expected text>\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  Run run(tavro::shell::AppHandle(std::make_shared<tavro::shell::detail::AppCore>()), argv[2]);
  run.reads_left = std::stoi(argv[1]);
  run.loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(1, tick, &run);
  // Half a second of ticks alone first: the gap the machine's own load causes.
  g_timeout_add(500, [](gpointer data) -> gboolean {
    next_read(*static_cast<Run*>(data));
    return G_SOURCE_REMOVE;
  }, &run);
  g_main_loop_run(run.loop);
  g_main_loop_unref(run.loop);

  const nlohmann::json out = {{"read_ms", run.read_ms},
                              {"mismatches", run.mismatches},
                              {"idle_max_tick_gap_ms", run.idle_gap_ms},
                              {"read_max_tick_gap_ms", run.read_gap_ms}};
  std::printf("%s\n", out.dump().c_str());
  return run.mismatches == 0 ? 0 : 1;
}
