/*
 * Serves the UI files compiled into the binary from a generated table of Brotli-compressed entries
 * indexed by a perfect hash. serve_shell_file tries the paths from shell_lookup_candidates in
 * order, inflates the first one present and types it by that entry's path. The icon accessors
 * return views of the same generated data.
 */
#include "app/shell_files.h"

#include <brotli/decode.h>

#include "app/gen/perfect_hash.h"
#include "app/gen/shell_files_table.h"
#include "core/shell_request.h"

namespace tavro {
namespace {

const shell_table::Entry* find_entry(std::string_view path) {
  // A first hash with seed 0 picks a bucket, and that bucket's displacement seeds a second hash
  // that picks the slot. Unknown paths also land on some slot, so the path comparison below is
  // what rejects them.
  const std::uint64_t bucket = shell_path_hash(path, 0) % shell_table::bucket_count;
  const std::uint64_t slot = shell_path_hash(path, shell_table::displacements[bucket]) % shell_table::entry_count;
  const shell_table::Entry& entry = shell_table::entries[slot];
  return entry.path == path ? &entry : nullptr;
}

}  // namespace

std::optional<ServedFile> serve_shell_file(std::string_view request_path) {
  for (const std::string& candidate : shell_lookup_candidates(request_path)) {
    const shell_table::Entry* entry = find_entry(candidate);
    if (entry == nullptr) continue;
    // The build proved every stream; a failure here means a damaged binary.
    std::string bytes(entry->served_size, '\0');
    std::size_t size = bytes.size();
    // Fails on a decoder error or on a length that differs from the recorded one.
    if (BrotliDecoderDecompress(entry->stored_size, entry->stored, &size, reinterpret_cast<std::uint8_t*>(bytes.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != entry->served_size) {
      // A bad stream ends the lookup here instead of falling through to the next candidate.
      return std::nullopt;
    }
    // The type comes from the matched entry's path, so a request for "/index" is served as
    // text/html.
    return ServedFile{std::move(bytes), std::string(shell_content_type(entry->path))};
  }
  return std::nullopt;
}

std::span<const std::uint8_t> window_icon_rgba() {
  // Both accessors return views of static table data that stay valid for the life of the program.
  return shell_table::window_icon_rgba;
}

std::string_view application_icon_png() {
  return {reinterpret_cast<const char*>(shell_table::application_icon_png), shell_table::application_icon_png_size};
}

}  // namespace tavro
