// Reading XML that comes from outside (a web service's answer, an answer stored as a file) with
// libxml2's SAX2 parser, as a stream: the handler sees each element, its text and its end, and
// nothing of the document is kept unless the handler keeps it.
//
// Outside input is parsed defensively, always: no network access (XML_PARSE_NONET), entities are
// never substituted (no XML_PARSE_NOENT) and no DTD is loaded; a document with a DOCTYPE is
// refused at the declaration (so neither an internal subset with entity definitions nor an
// external one is read); an external-entity loader that refuses everything is installed while the
// parse runs; the input is capped (128 MiB by default) and libxml2's own limits on names and text
// nodes stay on (no XML_PARSE_HUGE).
//
//   struct Titles : platform::xml::SaxHandler {
//     void Characters(std::string_view text) override { ... }
//   } h;
//   platform::xml::ParseFile("answer.rim", h);  // raises XmlError with line and column
//
// Element names reach the handler without their namespace prefix ("soap:Body" as "Body"), with
// the namespace URI beside them. Texts are handed on as the parser delivers them (line ends
// normalised to LF, character references resolved, nothing trimmed), possibly in several pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vela::platform::xml {

// The largest input parsed by default.
inline constexpr int64_t kMaxInput = int64_t{128} << 20;

// The input was refused: not well-formed, a DOCTYPE, too large, or unreadable. what() reads
// "<source>:<line>:<column>: <reason>".
class XmlError : public std::runtime_error {
 public:
  XmlError(std::string source, int line, int column, std::string reason);
  const std::string& source() const { return source_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string source_;
  int line_;
  int column_;
  std::string reason_;
};

// The handler asked the parse to stop (Stop() returned true).
class XmlStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Attribute {
  std::string_view name;  // without prefix
  std::string_view value;
};

// What the parser reports. An exception a handler raises ends the parse and reaches the caller of
// Parse… unchanged.
class SaxHandler {
 public:
  virtual ~SaxHandler() = default;
  virtual void StartDocument() {}
  virtual void StartElement(std::string_view name, std::string_view uri,
                            std::span<const Attribute> attributes) {
    (void)name, (void)uri, (void)attributes;
  }
  virtual void Characters(std::string_view text) { (void)text; }
  virtual void EndElement(std::string_view name) { (void)name; }
  // Asked after every element start, text piece and element end: true stops the parse, which
  // then raises XmlStopped.
  virtual bool Stop() { return false; }
};

struct ParseOptions {
  int64_t max_bytes = kMaxInput;
};

// Reads up to size bytes into buffer: the count read, 0 at the end. Raises on a read failure.
using ReadFn = std::function<size_t(char* buffer, size_t size)>;

// Parses what read delivers; source names the input in errors.
void Parse(std::string_view source, const ReadFn& read, SaxHandler& handler,
           const ParseOptions& options = {});
// Parses a file, read through the suite's file service (host::CurrentFiles()).
void ParseFile(const std::filesystem::path& file, SaxHandler& handler,
               const ParseOptions& options = {});
// Parses bytes held in memory.
void ParseBytes(std::string_view source, std::string_view bytes, SaxHandler& handler,
                const ParseOptions& options = {});

}  // namespace vela::platform::xml
