/*
 * Reads JSON from a stream as a series of tokens, one per call of Next, through a 64 KiB buffer
 * that is refilled only when it runs out. state_ says what may come next and stack_ holds the
 * brackets still open, so a document is checked as it is read and never held whole. The text of
 * names, strings and numbers is left in text_ until the next call. Every error is thrown as a
 * JsonError that carries a line and column; limit errors are marked as not being syntax errors.
 */
#include "tools/JsonReader.h"

#include "platform/Text.h"

namespace vela::tools {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// Whole mebibytes are shown as such: 1048576 gives "1 MiB", 1000 gives "1000 bytes".
std::string Bytes(size_t n) {
  if (n % (size_t{1} << 20) == 0) return std::to_string(n >> 20) + " MiB";
  return std::to_string(n) + " bytes";
}

// A character of the input for an error text: printable ASCII as it is, anything else by value.
std::string Shown(int c) {
  // Space and DEL fall outside the printable range, so a space is shown as a byte value rather
  // than as a quoted blank.
  if (c < 0) return "the end of the file";
  if (c == 0) return "a NUL byte";
  if (c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  std::string out = "the byte 0x";
  platform::AppendUnsigned(out, static_cast<unsigned>(c), 2, 16);
  return out;
}

}  // namespace

JsonReader::JsonReader(std::istream& in, Limits limits)
    : in_(in), limits_(limits), buf_(kBufferSize) {
  // A byte order mark some editors write at the start of UTF-8 files.
  while (end_ < 3 && !eof_) {
    // sgetn may return fewer bytes than asked for, so the loop keeps reading until it has three
    // bytes or the input ends.
    std::streamsize n =
        in_.rdbuf()->sgetn(buf_.data() + end_, static_cast<std::streamsize>(3 - end_));
    if (n <= 0) eof_ = true;
    end_ += n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Without the mark, pos_ stays 0 and the three bytes are read as ordinary input.
  if (end_ == 3 && static_cast<unsigned char>(buf_[0]) == 0xEF &&
      static_cast<unsigned char>(buf_[1]) == 0xBB && static_cast<unsigned char>(buf_[2]) == 0xBF)
    pos_ = 3;
  // Peek decides for itself when the input ends, by a fresh read once these bytes are used up.
  eof_ = false;
}

// Returns the next byte as 0 to 255 without taking it, or -1 at the end. A refill overwrites the
// buffer from its start.
int JsonReader::Peek() {
  if (pos_ == end_) {
    if (eof_) return -1;
    std::streamsize n = in_.rdbuf()->sgetn(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    pos_ = 0;
    end_ = n > 0 ? static_cast<size_t>(n) : 0;
    if (end_ == 0) {
      eof_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buf_[pos_]);
}

// Columns count characters rather than bytes: UTF-8 continuation bytes (10xxxxxx) do not advance
// column_, so "é" (C3 A9) takes one column.
int JsonReader::Get() {
  const int c = Peek();
  if (c < 0) return c;
  ++pos_;
  if (c == '\n') {
    ++line_;
    column_ = 1;
  } else if ((c & 0xC0) != 0x80) {
    ++column_;
  }
  return c;
}

void JsonReader::SkipBlanks() {
  for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) Get();
}

// Reports the position stored in token_line_ and token_column_, which is normally where the
// current token starts.
void JsonReader::Fail(const std::string& what, bool syntax) const {
  throw JsonError(what + " (line " + std::to_string(token_line_) + ", column " +
                      std::to_string(token_column_) + ")",
                  token_line_, token_column_, syntax);
}

void JsonReader::FailHere(const std::string& what, bool syntax) {
  FailAt(line_, column_, what, syntax);
}

void JsonReader::FailAt(uint64_t line, uint64_t column, const std::string& what, bool syntax) {
  token_line_ = line;
  token_column_ = column;
  Fail(what, syntax);
}

JsonReader::Token JsonReader::Next() {
  text_.clear();
  // Once the outermost value is complete, only blanks may follow; later calls keep returning kEnd.
  if (done_) {
    SkipBlanks();
    const int c = Peek();
    if (c >= 0) FailHere("data after the end of the document: " + Shown(c));
    return Token::kEnd;
  }
  for (;;) {
    SkipBlanks();
    token_line_ = line_;
    token_column_ = column_;
    const int c = Peek();
    switch (state_) {
      case State::kValue:
        return Value();
      case State::kFirstElement:
        // An empty container such as [] goes straight to the closing code below.
        if (c == ']') break;
        return Value();
      case State::kFirstMember:
        if (c == '}') break;
        [[fallthrough]];
      case State::kMember:
        // The colon is taken here, so the following call reads the member's value.
        if (c != '"') Fail("expected a member name in double quotes, not " + Shown(c));
        ReadString(limits_.max_name, "a name");
        SkipBlanks();
        if (Peek() != ':') FailHere("expected ':' after a member name, not " + Shown(Peek()));
        Get();
        state_ = State::kValue;
        return Token::kName;
      case State::kAfterValue:
        // After a comma, an object expects a name and an array expects a value. The loop goes
        // round again, so a trailing comma fails there: [1,] gives "expected a value, not ']'".
        if (c == ',') {
          Get();
          state_ = stack_.back() == '{' ? State::kMember : State::kValue;
          continue;
        }
        if (c != (stack_.back() == '{' ? '}' : ']')) {
          Fail(std::string("expected ',' or '") + (stack_.back() == '{' ? '}' : ']') + "', not " +
               Shown(c));
        }
        break;
    }
    // The container ends.
    Get();
    // When the outermost bracket closes, done_ is set, so later calls allow only blanks.
    const bool object = stack_.back() == '{';
    stack_.pop_back();
    state_ = State::kAfterValue;
    done_ = stack_.empty();
    return object ? Token::kEndObject : Token::kEndArray;
  }
}

JsonReader::Token JsonReader::Value() {
  const int c = Peek();
  Token t;
  if (c == '{' || c == '[') {
    // The depth is checked before the push. With max_depth 2, "[[" passes and a third '[' fails,
    // because stack_ already holds two.
    if (stack_.size() >= limits_.max_depth) {
      Fail("nested deeper than " + std::to_string(limits_.max_depth) + " levels", false);
    }
    Get();
    stack_.push_back(static_cast<char>(c));
    state_ = c == '{' ? State::kFirstMember : State::kFirstElement;
    return c == '{' ? Token::kBeginObject : Token::kBeginArray;
  }
  if (c == '"') {
    ReadString(limits_.max_text, "a text");
    t = Token::kString;
  } else if (c == '-' || IsDigit(c)) {
    ReadNumber();
    t = Token::kNumber;
  } else if (c == 't') {
    ReadLiteral("true");
    t = Token::kTrue;
  } else if (c == 'f') {
    ReadLiteral("false");
    t = Token::kFalse;
  } else if (c == 'n') {
    ReadLiteral("null");
    t = Token::kNull;
  } else {
    Fail("expected a value, not " + Shown(c));
  }
  state_ = State::kAfterValue;
  // A single value at the top level, such as 42, is a whole document.
  done_ = stack_.empty();
  return t;
}

void JsonReader::Skip() {
  // Skip acts only right after a begin token. It calls Next until the stack shrinks below that
  // container's level. For "[1,[2]]" after kBeginArray, depth is 0, and it reads 1, [, 2, ] and ]
  // before stopping.
  if (state_ != State::kFirstMember && state_ != State::kFirstElement) return;
  const size_t depth = stack_.size() - 1;
  while (stack_.size() > depth) Next();
}

// Encodes a code point as UTF-8, for example U+00E9 as C3 A9.
void JsonReader::AppendUtf8(uint32_t cp) {
  if (cp < 0x80) {
    text_ += static_cast<char>(cp);
  } else if (cp < 0x800) {
    text_ += static_cast<char>(0xC0 | (cp >> 6));
    text_ += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    text_ += static_cast<char>(0xE0 | (cp >> 12));
    text_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text_ += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    text_ += static_cast<char>(0xF0 | (cp >> 18));
    text_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text_ += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

uint32_t JsonReader::ReadHex4() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = Peek();
    int d = -1;
    if (IsDigit(c)) d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) FailHere("expected four hexadecimal digits after \\u, not " + Shown(c));
    Get();
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

// Called with the opening quote still ahead. The result in text_ is UTF-8, and the limit counts
// bytes.
void JsonReader::ReadString(size_t limit, const char* what) {
  Get();  // the opening quote
  text_.clear();
  const auto too_long = [&] { Fail(std::string(what) + " longer than " + Bytes(limit), false); };
  for (;;) {
    // A run of plain characters at once.
    const size_t start = pos_;
    while (pos_ < end_) {
      const auto b = static_cast<unsigned char>(buf_[pos_]);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++pos_;
    }
    if (pos_ > start) {
      text_.append(buf_.data() + start, pos_ - start);
      column_ += pos_ - start;
      if (text_.size() > limit) too_long();
    }
    // Errors point at the character (or the escape) they are about.
    const uint64_t at_line = line_, at_column = column_;
    const auto fail = [&](const std::string& why, bool syntax = true) {
      FailAt(at_line, at_column, why, syntax);
    };
    const int c = Get();
    if (c < 0) Fail(std::string("the end of the file inside ") + what);
    if (c == '"') return;
    if (c == '\\') {
      const int e = Get();
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text_ += static_cast<char>(e);
          break;
        case 'b':
          text_ += '\b';
          break;
        case 'f':
          text_ += '\f';
          break;
        case 'n':
          text_ += '\n';
          break;
        case 'r':
          text_ += '\r';
          break;
        case 't':
          text_ += '\t';
          break;
        case 'u': {
          uint32_t cp = ReadHex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            for (const char expected : {'\\', 'u'}) {
              if (Peek() != expected) fail("a high surrogate without its low half");
              Get();
            }
            const uint32_t low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate without its low half");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("a low surrogate without its high half");
          }
          // NUL is refused even when escaped, as a limit error rather than a syntax error.
          if (cp == 0) fail(std::string("NUL (\\u0000) in ") + what, false);
          AppendUtf8(cp);
          break;
        }
        default:
          fail("an unknown escape: a backslash before " + Shown(e));
      }
    } else if (c == 0) {
      fail(std::string("a NUL byte in ") + what, false);
    } else if (c < 0x20) {
      fail(std::string("a control character in ") + what + " (" + Shown(c) +
           "); write it as an escape");
    } else if (c < 0x80) {
      // A plain character lands here only when the fast run stopped at the buffer's end.
      text_ += static_cast<char>(c);  // a plain character at the end of the buffer
    } else {
      // A UTF-8 sequence, checked: no overlong forms, no surrogates, nothing beyond U+10FFFF.
      size_t len = 0;
      uint32_t cp = 0, min = 0;
      // The lead byte gives the length, and min rejects overlong forms: C0 80 decodes to 0, which
      // is below 0x80.
      if ((c & 0xE0) == 0xC0) {
        len = 2, cp = static_cast<uint32_t>(c & 0x1F), min = 0x80;
      } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = static_cast<uint32_t>(c & 0x0F), min = 0x800;
      } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = static_cast<uint32_t>(c & 0x07), min = 0x10000;
      } else {
        fail(std::string("text that is not UTF-8 in ") + what + " (" + Shown(c) + ")");
      }
      text_ += static_cast<char>(c);
      for (size_t k = 1; k < len; ++k) {
        const int d = Peek();
        if (d < 0 || (d & 0xC0) != 0x80)
          fail(std::string("text that is not UTF-8 in ") + what + " (" + Shown(c) + ")");
        Get();
        cp = (cp << 6) | static_cast<uint32_t>(d & 0x3F);
        text_ += static_cast<char>(d);
      }
      // A sequence such as ED A0 80 decodes to 0xD800, a surrogate, and is refused.
      if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        fail(std::string("text that is not UTF-8 in ") + what + " (" + Shown(c) + ")");
    }
    if (text_.size() > limit) too_long();
  }
}

// Checks the JSON number grammar and keeps the text without converting it. For "012", only "0" is
// taken; the '1' then fails in Next as "expected ',' or ...".
void JsonReader::ReadNumber() {
  text_.clear();
  const auto take = [&] {
    text_ += static_cast<char>(Get());
    if (text_.size() > limits_.max_number) {
      Fail("a number of more than " + std::to_string(limits_.max_number) + " characters", false);
    }
  };
  const auto digits = [&] {
    if (!IsDigit(Peek())) FailHere("expected a digit in a number, not " + Shown(Peek()));
    while (IsDigit(Peek())) take();
  };
  if (Peek() == '-') take();
  if (Peek() == '0') {
    take();
  } else {
    digits();
  }
  if (Peek() == '.') {
    take();
    digits();
  }
  if (Peek() == 'e' || Peek() == 'E') {
    take();
    if (Peek() == '+' || Peek() == '-') take();
    digits();
  }
}

// Needs the whole word. "nul" fails at its end with "expected null, not ...".
void JsonReader::ReadLiteral(const char* word) {
  for (const char* p = word; *p; ++p) {
    if (Peek() != *p) FailHere(std::string("expected ") + word + ", not " + Shown(Peek()));
    Get();
  }
}

}  // namespace vela::tools
