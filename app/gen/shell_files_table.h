// The table that the build generates from ui/; read only by the shell file server.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro::shell_table {

struct Entry {
  std::string_view path;
  const std::uint8_t* stored;  // Brotli stream; identical files share one
  std::size_t stored_size;
  std::size_t served_size;
};

// Hash-and-displace: a path's bucket is shell_path_hash(path, 0) % bucket_count,
// and its slot is shell_path_hash(path, displacements[bucket]) % entry_count.
extern const Entry entries[];
extern const std::size_t entry_count;
extern const std::uint64_t displacements[];
extern const std::size_t bucket_count;

extern const std::uint8_t window_icon_rgba[4096];
extern const std::uint8_t application_icon_png[];
extern const std::size_t application_icon_png_size;

}  // namespace tavro::shell_table
