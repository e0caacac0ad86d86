/*
 * Validates and normalizes user-given names and escapes text for display, decoding UTF-8 one code
 * point at a time with Decode. ConfigName upper-cases letters through Upper and Encode.
 * NameProblem checks each code point against IsNameChar and the length limit, and CheckName and
 * CheckConfigName turn a problem into InvalidInput with the rule text. Printable and Quoted reuse
 * Decode and NeedsEscape to render any bytes as visible escapes.
 */
#include "host/Names.h"

#include <cstdint>

#include "platform/Text.h"

namespace vela::host {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point that starts at s[i], advancing i past it; kInvalid (advancing one byte) for a
// byte that does not start a well-formed UTF-8 sequence (overlong forms and surrogates included).
char32_t Decode(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) {
    ++i;
    return b;
  }
  size_t len = 0;
  char32_t cp = 0, min = 0;
  if ((b & 0xE0) == 0xC0) {
    // Example: for C3 A9, 0xC3 gives len 2 and cp 0x03. Adding 0xA9's low six bits gives 0xE9,
    // which is at least min 0x80 and is accepted.
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    ++i;
    return kInvalid;
  }
  if (i + len > s.size()) {
    ++i;
    return kInvalid;
  }
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kInvalid;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // cp below min catches overlong forms: C0 80 decodes to 0, which is below 0x80. On any failure
  // only one byte is consumed, so each following continuation byte is then decoded alone and is
  // invalid too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += len;
  return cp;
}

void Encode(char32_t cp, std::string& out) {
  // Encode gets only Decode results or Upper's results of them, so the code point is always in
  // range.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsLetter(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;  // Latin-1 without × and ÷
  if (c >= 0x100 && c <= 0x17F) return true;                  // Latin Extended-A
  if (c >= 0x386 && c <= 0x3CE)                               // Greek and its accented letters
    return c != 0x387 && c != 0x38B && c != 0x38D && c != 0x3A2;
  return c >= 0x400 && c <= 0x45F;  // Cyrillic
}

char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return 'I';  // dotless i
    if (c == 0x17F) return 'S';  // long s
    // Pairs of upper case at even and lower case at odd code points, and the reverse.
    if ((c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;  // final sigma -> Σ
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c >= 0x3CD && c <= 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

bool IsNameChar(char32_t c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '.';
}

// Upper-case hexadecimal digits, at least digits of them.
void AppendHex(std::string& out, uint32_t v, int digits) {
  // Upper-casing starts at from, so only the digits just appended change, never earlier text in
  // out.
  const size_t from = out.size();
  platform::AppendUnsigned(out, v, digits, 16);
  for (size_t i = from; i < out.size(); ++i) out[i] = platform::AsciiUpper(out[i]);
}

std::string CodePoint(char32_t c) {
  std::string out = "U+";
  AppendHex(out, c, 4);
  return out;
}

// Characters a terminal could act on or that hide what follows them.
bool NeedsEscape(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0xAD ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

constexpr std::string_view kRule =
    "a name is 1 to 64 letters, digits, blanks, \"_\", \"-\" or \".\"";

}  // namespace

std::string ConfigName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t start = i;
    const char32_t c = Decode(name, i);
    if (c == kInvalid) {
      // Invalid bytes stay in place, so a later NameProblem reports "is not valid UTF-8 text"
      // instead of checking an altered name.
      out.append(name.substr(start, i - start));  // kept as it is; the name rule refuses it
    } else {
      Encode(IsLetter(c) ? Upper(c) : c, out);
    }
  }
  return out;
}

std::optional<std::string> NameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  size_t chars = 0;
  for (size_t i = 0; i < name.size();) {
    const size_t start = i;
    const char32_t c = Decode(name, i);
    if (c == kInvalid) return "is not valid UTF-8 text";
    // The first refused character ends the check, and its code point is always named. A control or
    // invisible character is described instead of quoted.
    if (!IsNameChar(c)) {
      const std::string shown = NeedsEscape(c) ? std::string("a control character")
                                               : Quoted(name.substr(start, i - start));
      return "holds " + shown + " (" + CodePoint(c) + ")";
    }
    ++chars;
  }
  // Counts characters, not bytes: 64 two-byte letters take 128 bytes and pass. Length is checked
  // after the scan, so a refused character is reported first.
  if (chars > kMaxNameChars) return "is longer than 64 characters";
  return std::nullopt;
}

void CheckName(std::string_view name, std::string_view what) {
  if (auto problem = NameProblem(name)) {
    throw InvalidInput(std::string(what) + " " + Quoted(name) + " " + *problem + "; " +
                       std::string(kRule));
  }
}

bool IsValidConfigName(std::string_view name) {
  // Only a non-empty name is upper-cased and checked, as in CheckConfigName.
  return name.empty() || IsValidName(ConfigName(name));
}

void CheckConfigName(std::string_view name) {
  if (name.empty()) return;
  if (auto problem = NameProblem(ConfigName(name))) {
    throw InvalidInput("configuration name " + Quoted(name) + " " + *problem + "; " +
                       std::string(kRule) + " (the empty name is the default configuration)");
  }
}

std::string Printable(std::string_view text, size_t max_chars) {
  std::string out;
  out.reserve(text.size() < 256 ? text.size() : 256);
  size_t chars = 0;
  for (size_t i = 0; i < text.size();) {
    // The check runs only while text remains, so exactly max_chars characters get no "…": "abc"
    // with max 3 stays "abc", while "abcd" gives "abc…".
    if (chars == max_chars) {
      out += "…";
      break;
    }
    ++chars;
    const size_t start = i;
    const char32_t c = Decode(text, i);
    // An invalid byte counts as one character and is shown by its own value, so 0xFF becomes
    // "\xFF".
    if (c == kInvalid) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[start]), 2);
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x80 && NeedsEscape(c)) {
      out += "\\x";
      AppendHex(out, c, 2);
    } else if (NeedsEscape(c)) {
      out += "\\u";
      AppendHex(out, c, 4);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

std::string Quoted(std::string_view text, size_t max_chars) {
  std::string out = "\"";
  out += Printable(text, max_chars);
  out += '"';
  return out;
}

}  // namespace vela::host
