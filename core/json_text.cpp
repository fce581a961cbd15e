/*
 * Writes JSON text for scripts evaluated in web views, on top of a strict UTF-8 decoder.
 * decode_utf8 reads one sequence at a time, using a lead-byte table. is_valid_utf8 and
 * append_json_string_literal both walk text with it; the writer copies valid multi-byte sequences,
 * escapes ASCII and replaces ill-formed pieces with U+FFFD. compact_json walks a parsed value with
 * an explicit stack of container frames, handing scalars to append_scalar and keys to the string
 * writer.
 */
#include "core/json_text.h"

#include <cstdint>
#include <vector>

namespace tavro {

namespace {

bool in_range(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Second-byte bounds depend on the lead byte; they exclude overlongs,
// surrogates and code points above U+10FFFF.
struct LeadRule {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

LeadRule lead_rule(unsigned char lead) {
  if (in_range(lead, 0xC2, 0xDF)) return {2, 0x80, 0xBF};
  // E0 needs a second byte of A0 or more, which rules out overlong three-byte forms; ED stops at
  // 9F, which rules out the surrogates D800 to DFFF.
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (in_range(lead, 0xE1, 0xEF)) return {3, 0x80, 0xBF};
  // F0 needs 90 or more against overlongs; F4 stops at 8F to stay at or below U+10FFFF.
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (in_range(lead, 0xF1, 0xF3)) return {4, 0x80, 0xBF};
  // Continuation bytes 80 to BF, C0, C1 and F5 upward are never valid leads.
  return {0, 0, 0};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

Utf8Step decode_utf8(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return {lead, 1, true};
  const LeadRule rule = lead_rule(lead);
  if (rule.length == 0) return {0, 1, false};
  // The lead keeps 5, 4 or 3 payload bits and each continuation adds 6: C3 A9 gives (0x03 << 6) |
  // 0x29 = U+00E9.
  char32_t code_point = lead & (rule.length == 2 ? 0x1F : rule.length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < rule.length; ++i) {
    // A sequence cut off by the end covers the bytes read so far: E2 82 at the end is one step of
    // length 2, so it gets one replacement.
    if (offset + i >= text.size()) return {0, i, false};
    const auto byte = static_cast<unsigned char>(text[offset + i]);
    const bool fits = i == 1 ? in_range(byte, rule.second_low, rule.second_high) : in_range(byte, 0x80, 0xBF);
    // The offending byte is not consumed and starts the next step: E0 80 gives a length-1 step for
    // E0, then 80 fails as a lead, so there are two replacements.
    if (!fits) return {0, i, false};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, rule.length, true};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = decode_utf8(text, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

void append_json_string_literal(std::string& out, std::string_view text) {
  // Room for the text and both quotes; escapes may still grow the string.
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = decode_utf8(text, i);
    if (!step.valid) {
      out += kReplacement;
    } else if (step.length > 1) {
      out.append(text.substr(i, step.length));
    } else {
      const char c = text[i];
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += kHexDigits[(c >> 4) & 0x0F];
            out += kHexDigits[c & 0x0F];
          } else {
            out += c;
          }
      }
    }
    i += step.length;
  }
  out += '"';
}

std::string json_string_literal(std::string_view text) {
  std::string out;
  append_json_string_literal(out, text);
  return out;
}

namespace {

void append_scalar(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      append_json_string_literal(out, value.get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      // Shortest text that reads back as the same double; NaN and infinities,
      // which JSON cannot carry, come out as null.
      out += value.dump();
      break;
    default:
      // null, and the binary and discarded kinds that parsed JSON never holds.
      out += "null";
      break;
  }
}

// A container being written: either an object's member iterator or an
// array's element iterator, with its end.
struct Frame {
  nlohmann::json::const_iterator next;
  nlohmann::json::const_iterator end;
  bool is_object;
  bool first = true;
};

}  // namespace

std::string compact_json(const nlohmann::json& value) {
  std::string out;
  std::vector<Frame> stack;
  const nlohmann::json* pending = &value;
  // For {"a":[1,2]}: '{' is written, then "a": with the array as pending; then '[', 1, ",2", ']'
  // as the array frame ends, '}' as the object frame ends, and the empty stack ends the loop.
  for (;;) {
    if (pending != nullptr) {
      // The members of nlohmann::json's objects are kept in a std::map keyed
      // by std::string, whose ordering compares bytes as unsigned char.
      if (pending->is_object() || pending->is_array()) {
        const bool is_object = pending->is_object();
        out += is_object ? '{' : '[';
        // Opening a container only pushes its frame; its children are written on later passes.
        stack.push_back({pending->cbegin(), pending->cend(), is_object});
      } else {
        append_scalar(out, *pending);
      }
      pending = nullptr;
    }
    if (stack.empty()) break;
    Frame& top = stack.back();
    // All children are written, so close the container and resume the parent frame.
    if (top.next == top.end) {
      out += top.is_object ? '}' : ']';
      stack.pop_back();
      continue;
    }
    // The first flag puts a comma before every element except the first.
    if (!top.first) out += ',';
    top.first = false;
    if (top.is_object) {
      append_json_string_literal(out, top.next.key());
      out += ':';
    }
    pending = &*top.next;
    // top refers into the stack, so it is advanced now, before the next pass may push_back and
    // reallocate the stack.
    ++top.next;
  }
  return out;
}

}  // namespace tavro
