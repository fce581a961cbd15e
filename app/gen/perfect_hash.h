// The hash behind the shell file table's perfect-hash lookup. The generator and
// the program must agree on it bit for bit, so both include this header.
#pragma once
#include <cstdint>
#include <string_view>

namespace tavro {

// FNV-1a over the key, started from a seed-dependent state and finished with a
// mixing step so that the low bits used for the modulo depend on every byte.
constexpr std::uint64_t shell_path_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
  for (const char c : key) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

}  // namespace tavro
