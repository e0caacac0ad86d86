// A pull reader of one JSON document (RFC 8259) from a stream, token by token, holding no more
// than one token in memory: the interchange import reads files of hundreds of megabytes with it
// one record at a time.
//
// Written here rather than taken from the JSON library the program links: that library's lexer
// collects a whole string or number before any check can run (a 100 MB string is held twice
// before it could be refused), takes a NUL byte for the end of the input (so data after it goes
// unseen), and its errors quote the whole offending token.
//
// What the reader refuses, each as a JsonError with line and column: anything that is not JSON;
// text that is not UTF-8 (lone surrogates included); a text or name holding NUL (raw or
// "\u0000"); a text longer than Limits::max_text bytes or an object's member name longer than
// Limits::max_name bytes (after decoding); a number longer than Limits::max_number characters;
// nesting deeper than Limits::max_depth; anything but white space after the document. A UTF-8
// byte order mark at the start is skipped.
//
//   JsonReader rd(stream);
//   if (rd.Next() != JsonReader::Token::kBeginObject) ...;
//   while (rd.Next() == JsonReader::Token::kName) { use(rd.Text()); rd.Next(); rd.Skip(); }
//   rd.Next();  // kEnd, or raises for data after the document
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vela::tools {

class JsonError : public std::runtime_error {
 public:
  // syntax: the input is not JSON (rather than JSON the limits refuse).
  JsonError(const std::string& what, uint64_t line, uint64_t column, bool syntax)
      : std::runtime_error(what), line_(line), column_(column), syntax_(syntax) {}
  uint64_t line() const { return line_; }
  uint64_t column() const { return column_; }
  bool syntax() const { return syntax_; }

 private:
  uint64_t line_, column_;
  bool syntax_;
};

class JsonReader {
 public:
  struct Limits {
    size_t max_text = size_t{1} << 20;
    size_t max_name = 256;
    size_t max_number = 100;
    size_t max_depth = 64;
  };

  enum class Token {
    kBeginObject,
    kEndObject,
    kBeginArray,
    kEndArray,
    kName,    // an object member's name: Text()
    kString,  // Text()
    kNumber,  // Text() spells it as the input did
    kTrue,
    kFalse,
    kNull,
    kEnd,  // after the document; nothing but white space followed it
  };

  explicit JsonReader(std::istream& in) : JsonReader(in, Limits{}) {}
  JsonReader(std::istream& in, Limits limits);

  // The next token. Raises JsonError.
  Token Next();
  // After kBeginObject or kBeginArray: reads on to the matching end (checking what it reads as
  // Next() does); after any other token it does nothing.
  void Skip();

  // The decoded name or text, or the number's spelling, of the last token.
  const std::string& Text() const { return text_; }
  // Where the last token started: line and column (in characters) from 1.
  uint64_t Line() const { return token_line_; }
  uint64_t Column() const { return token_column_; }
  // The nesting depth after the last token (1 inside the document's object).
  size_t Depth() const { return stack_.size(); }

 private:
  enum class State : uint8_t { kValue, kFirstMember, kMember, kAfterValue, kFirstElement };

  int Peek();
  int Get();
  void SkipBlanks();
  [[noreturn]] void Fail(const std::string& what, bool syntax = true) const;
  [[noreturn]] void FailHere(const std::string& what, bool syntax = true);
  [[noreturn]] void FailAt(uint64_t line, uint64_t column, const std::string& what,
                           bool syntax = true);
  Token Value();
  void ReadString(size_t limit, const char* what);
  void ReadNumber();
  void ReadLiteral(const char* word);
  void AppendUtf8(uint32_t cp);
  uint32_t ReadHex4();

  std::istream& in_;
  Limits limits_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;

  uint64_t line_ = 1, column_ = 1;
  uint64_t token_line_ = 1, token_column_ = 1;
  std::string text_;
  // Containers open: '{' or '['; what the grammar expects next.
  std::vector<char> stack_;
  State state_ = State::kValue;
  bool done_ = false;
};

}  // namespace vela::tools
