// Build-time generator of the shell file table.
//
//   shell_files_gen <out.cpp> <32x32 icon.png> <application icon.png> <path>=<file>...
//
// Writes a C++ source that defines the tables declared in shell_files_table.h:
// every file Brotli-compressed (identical files stored once), a minimal perfect
// hash over the request paths, the window icon decoded to RGBA and the
// application icon's bytes. Any problem ends the build with a message.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/gen/perfect_hash.h"

namespace {

// Prints the message on stderr with the tool's name and exits with status 1, so any failure stops
// the build; it never returns.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "shell_files_gen: %s\n", message.c_str());
  std::exit(1);
}

// Reads the whole file in binary mode; a file that cannot be opened ends the run.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) fail("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& bytes, const std::string& name) {
  // The buffer is sized for Brotli's worst case so one call suffices; out_size goes in as the
  // capacity and comes back as the real length, which the resize below keeps.
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    fail("cannot compress " + name);
  }
  out.resize(out_size);
  // The program trusts every stored stream, so prove each one here.
  std::string check(bytes.size(), '\0');
  std::size_t check_size = check.size();
  // The check buffer holds exactly the original size, so a stream that decodes to more bytes,
  // fewer bytes or different bytes fails the build.
  if (BrotliDecoderDecompress(out.size(), reinterpret_cast<const std::uint8_t*>(out.data()), &check_size,
                              reinterpret_cast<std::uint8_t*>(check.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      check_size != bytes.size() || check != bytes) {
    fail("compressed " + name + " does not decompress to its bytes");
  }
  return out;
}

std::string decode_window_icon(const std::string& name) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(name.c_str(), &error);
  if (pixbuf == nullptr) {
    const std::string why = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    fail("cannot decode " + name + ": " + why);
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  // Only a 32x32 image with four 8-bit channels including alpha is accepted, which makes the
  // output 32 * 32 * 4 = 4096 bytes, the size of window_icon_rgba.
  if (width != 32 || height != 32 || gdk_pixbuf_get_n_channels(pixbuf) != 4 ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || !gdk_pixbuf_get_has_alpha(pixbuf)) {
    g_object_unref(pixbuf);
    fail(name + " is not a 32x32 8-bit RGBA image");
  }
  // Rows may be padded past width * 4 bytes, so each row is read from its own stride offset and
  // only its 128 pixel bytes are kept.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::string rgba;
  for (int y = 0; y < height; ++y) {
    rgba.append(reinterpret_cast<const char*>(pixels + y * stride), static_cast<std::size_t>(width) * 4);
  }
  g_object_unref(pixbuf);
  return rgba;
}

// displacements holds one seed per bucket; slot_of_key maps each key's index to its slot in 0..n-1
// and holds -1 until the key is placed.
struct Slots {
  std::vector<std::uint64_t> displacements;
  std::vector<int> slot_of_key;
};

// Hash-and-displace: buckets are placed largest first, each with the first
// displacement that sends all of its keys to distinct free slots.
Slots place_keys(const std::vector<std::string>& keys) {
  const std::size_t n = keys.size();
  // Two keys per bucket, rounded up: 5 keys give (5 + 1) / 2 = 3 buckets. With no keys there is
  // still one bucket, so the modulo never divides by zero.
  const std::size_t bucket_count = std::max<std::size_t>(1, (n + 1) / 2);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t k = 0; k < n; ++k) {
    // Seed 0 picks the bucket, the same rule the program uses when it looks a path up.
    buckets[tavro::shell_path_hash(keys[k], 0) % bucket_count].push_back(k);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps equal-sized buckets in index order, so the same paths always produce the
  // same table.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  Slots result{std::vector<std::uint64_t>(bucket_count, 0), std::vector<int>(n, -1)};
  std::vector<bool> taken(n, false);
  for (const std::size_t b : order) {
    if (buckets[b].empty()) continue;
    bool placed = false;
    // Displacements are tried from 1 up to 999,999; a bucket with no keys keeps 0, and a bucket
    // that fits nowhere ends the build.
    for (std::uint64_t d = 1; d < 1'000'000 && !placed; ++d) {
      std::vector<std::size_t> slots;
      for (const std::size_t k : buckets[b]) {
        const std::size_t slot = tavro::shell_path_hash(keys[k], d) % n;
        // A key that lands on a taken slot, or on a slot another key of its bucket chose in this
        // try, ends the try. The shorter slots list then marks the failure.
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        slots.push_back(slot);
      }
      if (slots.size() != buckets[b].size()) continue;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        taken[slots[i]] = true;
        result.slot_of_key[buckets[b][i]] = static_cast<int>(slots[i]);
      }
      result.displacements[b] = d;
      placed = true;
    }
    if (!placed) fail("no perfect hash found for the shell file paths");
  }
  return result;
}

// Writes each byte as a hex literal followed by a comma, 24 to a line. An empty input writes a
// single 0 so the array still has an element.
void write_bytes(std::ostringstream& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    out << "0x" << kHex[b >> 4] << kHex[b & 15] << ',';
    if (i % 24 == 23) out << '\n';
  }
  if (bytes.empty()) out << '0';
  out << '\n';
}

// Escapes only double quotes and backslashes; every other character is copied as it is.
std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) fail("usage: shell_files_gen <out.cpp> <32x32 icon.png> <application icon.png> <path>=<file>...");
  const std::string out_name = argv[1];

  std::vector<std::string> paths;
  std::vector<std::string> served;
  // Entries start at argv[4], must begin with '/' and must contain '='. Text before the first '='
  // is the request path and text after it is the file to read.
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos || !arg.starts_with('/')) fail("bad entry " + std::string(arg));
    const std::string path(arg.substr(0, eq));
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) fail("duplicate path " + path);
    paths.push_back(path);
    served.push_back(read_file(std::string(arg.substr(eq + 1))));
  }

  // One stored stream per distinct content.
  std::map<std::string, std::size_t> blob_of_content;
  std::vector<std::string> blobs;
  std::vector<std::size_t> blob_of_path;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Keyed by raw content: the first path with some bytes compresses them and takes the next blob
    // index, and later paths with the same bytes reuse it. For example, /a and /b with identical
    // files both point to blob0.
    auto [it, inserted] = blob_of_content.try_emplace(served[i], blobs.size());
    if (inserted) blobs.push_back(compress(served[i], paths[i]));
    blob_of_path.push_back(it->second);
  }

  const Slots slots = place_keys(paths);
  std::vector<std::size_t> key_in_slot(paths.size());
  // Inverts slot_of_key so entries are written in slot order, making entries[s] the path that
  // hashes to slot s.
  for (std::size_t k = 0; k < paths.size(); ++k) key_in_slot[static_cast<std::size_t>(slots.slot_of_key[k])] = k;

  std::ostringstream out;
  out << "// Generated by shell_files_gen from the files in ui/; edit those instead.\n"
      << "#include \"app/gen/shell_files_table.h\"\n\n"
      << "namespace tavro::shell_table {\nnamespace {\n\n";
  for (std::size_t b = 0; b < blobs.size(); ++b) {
    out << "const std::uint8_t blob" << b << "[] = {\n";
    write_bytes(out, blobs[b]);
    out << "};\n\n";
  }
  out << "}  // namespace\n\nconst Entry entries[] = {\n";
  // Each entry records its path, its shared blob, the blob's compressed length and the original
  // file length.
  for (const std::size_t k : key_in_slot) {
    const std::size_t b = blob_of_path[k];
    out << "    {" << cpp_string(paths[k]) << ", blob" << b << ", " << blobs[b].size() << ", " << served[k].size()
        << "},\n";
  }
  out << "};\nconst std::size_t entry_count = " << paths.size() << ";\n\n"
      << "const std::uint64_t displacements[] = {";
  for (const std::uint64_t d : slots.displacements) out << d << "U, ";
  out << "};\nconst std::size_t bucket_count = " << slots.displacements.size() << ";\n\n";

  // The icon is decoded after the table text is built; a bad icon still exits before the output
  // file is touched.
  const std::string rgba = decode_window_icon(argv[2]);
  out << "const std::uint8_t window_icon_rgba[4096] = {\n";
  write_bytes(out, rgba);
  out << "};\n\n";

  const std::string app_icon = read_file(argv[3]);
  out << "const std::uint8_t application_icon_png[] = {\n";
  write_bytes(out, app_icon);
  out << "};\nconst std::size_t application_icon_png_size = " << app_icon.size() << ";\n\n"
      << "}  // namespace tavro::shell_table\n";

  // Rewriting an unchanged table would only make the build redo its compile.
  const std::string text = out.str();
  // When the existing file already holds exactly this text, it is left alone and its timestamp
  // does not change.
  if (std::ifstream(out_name, std::ios::binary) && read_file(out_name) == text) return 0;
  std::ofstream file(out_name, std::ios::binary | std::ios::trunc);
  file << text;
  // A failed write or flush ends the build instead of leaving a truncated table that looks valid.
  if (!file.flush()) fail("cannot write " + out_name);
  return 0;
}
