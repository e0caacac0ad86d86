/*
 * Text rules for a web-shop item: group levels from a digit pattern, removal of double zeros from
 * flyer codes, remark conversion between plain text, RTF and HTML, a GS1 check digit and a
 * percentage cut of stock. When source and target formats differ, a conversion always passes
 * through plain text. RtfZuText or HtmlZuText first reduce the source to UTF-8 lines separated by
 * LF, then TextZuHtml or TextZuRtf encode that text again. The helpers share only the UTF-8
 * encoder and decoder, and no function keeps state between calls.
 */
#include "generators/webshop/WebShopItemText.h"

#include <algorithm>
#include <cstdlib>

namespace vela::generators {

namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by its range. For example, 0xFC gives 0xC0|3
// = 0xC3, then 0x80|0x3C = 0xBC. Values above 0x10FFFF append nothing.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point at text[i] (UTF-8); advances i. A malformed byte stands for itself (Latin-1).
uint32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
  // 11110xxx is 4. A continuation byte, or 0xF8 and above, gives 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // A bad lead byte, or a sequence cut off by the end of the text, yields the lone byte, so the
  // caller always advances by at least one.
  if (len == 0 || i + static_cast<size_t>(len) > text.size()) {
    ++i;
    return b;
  }
  // The lead byte contributes only its payload bits, and each continuation byte then shifts in six
  // more.
  uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    // A byte not of the form 10xxxxxx ends the attempt. Only the lead byte is consumed, so that
    // byte is read again as a new start.
    if ((c >> 6) != 2) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(len);
  return cp;
}

// Windows-1252 byte to code point (what RTF's \'hh means in an ANSI document).
uint32_t Cp1252(unsigned char c) {
  static constexpr uint16_t k80[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Only bytes 0x80 to 0x9F go through the table; every other byte is its own code point.
  return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
}

// ASCII-only tests that do not depend on the locale, matching the ASCII letters and digits of RTF
// control words.
bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string RtfZuText(std::string_view rtf) {
  std::string out;
  // Per group: whether its text is skipped (a destination such as \fonttbl or \*).
  std::vector<bool> skip = {false};
  int uc_skip = 0;  // characters after \uN still to drop (the fall-back "?")
  static constexpr std::string_view kDestinations[] = {
      "fonttbl",   "colortbl",    "stylesheet",        "info",      "pict",    "header",
      "footer",    "listtable",   "listoverridetable", "generator", "rsidtbl", "xmlnstbl",
      "themedata", "latentstyles"};
  size_t i = 0;
  // Set by '{' and cleared by the next token, so a destination word counts only as the first token
  // of its group.
  bool group_start = false;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      skip.push_back(skip.back());
      group_start = true;
      ++i;
      continue;
    }
    if (c == '}') {
      // The bottom entry is never popped, so a surplus '}' cannot empty the stack.
      if (skip.size() > 1) skip.pop_back();
      group_start = false;
      ++i;
      continue;
    }
    const bool at_group_start = group_start;
    group_start = false;
    if (c == '\\' && i + 1 < rtf.size()) {
      const char n = rtf[i + 1];
      if (IsAlpha(n)) {
        size_t j = i + 1;
        while (j < rtf.size() && IsAlpha(rtf[j])) ++j;
        const std::string_view word = rtf.substr(i + 1, j - i - 1);
        size_t k = j;
        // The parameter is an optional '-' or digit followed by digits; \f0 gives word "f" and
        // parameter "0". One blank after it is a delimiter and is consumed.
        if (k < rtf.size() && (rtf[k] == '-' || IsDigit(rtf[k]))) {
          ++k;
          while (k < rtf.size() && IsDigit(rtf[k])) ++k;
        }
        const std::string_view param = rtf.substr(j, k - j);
        if (k < rtf.size() && rtf[k] == ' ') ++k;
        i = k;
        // A listed destination hides the rest of its group, including groups pushed later inside
        // it.
        if (at_group_start && std::find(std::begin(kDestinations), std::end(kDestinations), word) !=
                                  std::end(kDestinations)) {
          skip.back() = true;
        } else if (skip.back()) {
        } else if (word == "par" || word == "line") {
          out += '\n';
        } else if (word == "tab") {
          out += '\t';
        } else if (word == "u" && !param.empty()) {
          // Negative parameters are shifted by 65536, so -8704 becomes 56832.
          long v = std::strtol(std::string(param).c_str(), nullptr, 10);
          if (v < 0) v += 65536;
          AppendUtf8(out, static_cast<uint32_t>(v));
          // Exactly one following character, the fall-back the writer added, is dropped; the count
          // is always one.
          uc_skip = 1;
          continue;
        }
        // Any other control word cancels a pending fall-back skip.
        uc_skip = 0;
        continue;
      }
      if (n == '*') {
        // \* marks the enclosing group as skipped wherever it appears in that group.
        skip.back() = true;
        i += 2;
        continue;
      }
      // \'hh is always consumed as four bytes. While a fall-back is pending it counts as the
      // dropped character, and a hex pair that does not parse fully adds nothing.
      if (n == '\'' && i + 3 < rtf.size()) {
        const std::string hex(rtf.substr(i + 2, 2));
        char* end = nullptr;
        const long v = std::strtol(hex.c_str(), &end, 16);
        i += 4;
        if (uc_skip > 0) {
          --uc_skip;
          continue;
        }
        if (!skip.back() && end && *end == '\0') {
          AppendUtf8(out, Cp1252(static_cast<unsigned char>(v)));
        }
        continue;
      }
      // A control symbol: \\ \{ \} stand for themselves, \~ for a non-breaking blank.
      i += 2;
      if (uc_skip > 0) {
        --uc_skip;
        continue;
      }
      if (skip.back()) continue;
      if (n == '\\' || n == '{' || n == '}') out += n;
      if (n == '~') out += ' ';
      // A backslash before a raw line break stands for a paragraph end.
      if (n == '\n' || n == '\r') out += '\n';
      continue;
    }
    ++i;
    // Raw line breaks in RTF source are layout only; text lines come from \par and \line.
    if (c == '\r' || c == '\n') continue;
    if (uc_skip > 0) {
      --uc_skip;
      continue;
    }
    if (!skip.back()) out += c;
  }
  return out;
}

// Drops every tag, turning br, /p, /div and /li into LF, decodes the named entities listed and
// numeric ones, and removes CR. For example, <p>a</p><br/>b gives "a", two LFs, then "b".
std::string HtmlZuText(std::string_view html) {
  std::string out;
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      const size_t end = html.find('>', i);
      // A '<' without a closing '>' ends the output there, and the rest of the input is dropped.
      if (end == std::string_view::npos) break;
      std::string tag(html.substr(i + 1, end - i - 1));
      for (char& t : tag) t = static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
      // starts_with also catches forms such as "br/" and "br class=…".
      if (tag.starts_with("br") || tag == "/p" || tag == "/div" || tag == "/li") out += '\n';
      i = end + 1;
      continue;
    }
    if (c == '&') {
      const size_t end = html.find(';', i);
      // Only a ';' at most 10 characters after the '&' closes an entity; a farther one leaves the
      // '&' as text.
      if (end != std::string_view::npos && end - i <= 10) {
        const std::string_view name = html.substr(i + 1, end - i - 1);
        uint32_t cp = 0;
        if (name == "amp")
          cp = '&';
        else if (name == "lt")
          cp = '<';
        else if (name == "gt")
          cp = '>';
        else if (name == "quot")
          cp = '"';
        else if (name == "apos")
          cp = '\'';
        else if (name == "nbsp")
          cp = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
          const bool hex = name[1] == 'x' || name[1] == 'X';
          const std::string digits(name.substr(hex ? 2 : 1));
          char* e = nullptr;
          const unsigned long v = std::strtoul(digits.c_str(), &e, hex ? 16 : 10);
          // A numeric entity must parse completely and lie in 1..0x10FFFF; &#0; or &#x; leave cp
          // at 0 and fall through.
          if (!digits.empty() && e && *e == '\0' && v > 0 && v <= 0x10FFFF) {
            cp = static_cast<uint32_t>(v);
          }
        }
        // An unknown or invalid entity is copied character by character, starting with its '&', so
        // &unknown; stays as written.
        if (cp != 0) {
          AppendUtf8(out, cp);
          i = end + 1;
          continue;
        }
      }
    }
    // CR is dropped, so CRLF input ends its lines with LF only.
    if (c != '\r') out += c;
    ++i;
  }
  return out;
}

// Escapes the four characters that have HTML meaning; apostrophes and line breaks pass unchanged.
std::string TextZuHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string TextZuRtf(std::string_view text) {
  std::string out = "{\\rtf1\\ansi ";
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      out += "\\par\n";
      ++i;
      continue;
    }
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
      ++i;
      continue;
    }
    // Bytes below 0x80 need no decoding; any other byte starts a UTF-8 sequence.
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      ++i;
      continue;
    }
    // A malformed byte comes back as its own value, so invalid UTF-8 is written as if it were
    // Latin-1.
    uint32_t cp = NextCodePoint(text, i);
    // RTF's \uN takes a signed 16-bit number; a character beyond the BMP goes as its surrogates.
    auto unit = [&](uint32_t u) {
      out += "\\u" +
             std::to_string(u > 32767 ? static_cast<int32_t>(u) - 65536 : static_cast<int32_t>(u)) +
             "?";
    };
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  // The last line also ends in \par, so "eins\nzwei" ends with zwei\par}.
  out += "\\par}";
  return out;
}

}  // namespace

// Each distinct level character, in order of first appearance, yields the number's prefix through
// that level's last pattern position. With "AABBBC" and "123456", A ends at index 1 giving "12", B
// at 4 giving "12345", and C at 5 giving "123456". A shorter number clamps the prefix, and the
// walk stops once the whole number is used.
std::vector<WebShopEbene> Ebenen(std::string_view pattern, std::string_view number) {
  std::vector<WebShopEbene> out;
  std::string gesehen;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char level = pattern[i];
    // Later occurrences of a level already handled add nothing.
    if (gesehen.find(level) != std::string::npos) continue;
    gesehen += level;
    const size_t last = pattern.find_last_of(level);
    const size_t len = std::min(last + 1, number.size());
    // An empty number gives no levels at all.
    if (len == 0) break;
    std::string kennung(number.substr(0, len));
    // A prefix equal to the previous one ends the list instead of repeating a level.
    if (!out.empty() && out.back().Kennung == kennung) break;
    out.push_back({std::move(kennung)});
    if (len == number.size()) break;
  }
  return out;
}

// Pairs are matched left to right and consumed, so "000" leaves "0" and "10020" gives "120".
std::string OhneDoppelnull(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  for (size_t i = 0; i < code.size();) {
    if (code.compare(i, 2, "00") == 0) {
      i += 2;
    } else {
      out += code[i++];
    }
  }
  return out;
}

// Identical formats return the text untouched. Any format letter other than 'R' or 'H' is treated
// as plain text on either side.
std::string TextKonvertieren(std::string_view text, char from, char to) {
  if (from == to) return std::string(text);
  std::string plain;
  if (from == 'R') {
    plain = RtfZuText(text);
  } else if (from == 'H') {
    plain = HtmlZuText(text);
  } else {
    plain.assign(text);
  }
  if (to == 'H') return TextZuHtml(plain);
  if (to == 'R') return TextZuRtf(plain);
  return plain;
}

char GS1Pruefziffer(std::string_view digits) {
  if (digits.empty()) return '?';
  int sum = 0;
  // From the right: the last digit weighs 3, the one before 1, and so on.
  bool drei = true;
  // Runs from the right with weights 3, 1, 3, and so on. "9638507" sums 21+0+15+8+9+6+27 = 86,
  // giving check digit 4.
  for (size_t i = digits.size(); i-- > 0;) {
    if (!IsDigit(digits[i])) return '?';
    sum += (digits[i] - '0') * (drei ? 3 : 1);
    drei = !drei;
  }
  // The outer % 10 maps a sum that is already a multiple of ten to 0 instead of 10.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

int64_t ProzentualerBestand(int64_t menge, int prozent) {
  // Integer division rounds toward zero: 9 at 50 gives 4, and -3 at 50 gives -1.
  if (prozent <= 0 || prozent >= 100) return menge;
  return menge * prozent / 100;
}

}  // namespace vela::generators
