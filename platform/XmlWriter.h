// Streams an XML document into a file with libxml2's text writer: elements and their text, in a
// chosen encoding, indented by two blanks per level, each line ended by LF. The document goes to
// a host::SafeFile (host/SafeFile.h): a temporary name in the target's folder, renamed into place
// by Save(). A writer that is destroyed or discarded without Save() leaves no file.
//
//   platform::XmlWriter w;
//   w.Open(folder / "webexport.xml", "UTF-8");    // or the default, ISO-8859-1
//   w.StartDocument();                            // <?xml version="1.0" encoding="UTF-8"?>
//   w.StartElement("itemdata");
//   w.WriteElement("exporttype", "Vollexport");   // <exporttype>Vollexport</exporttype>
//   w.EndElement();
//   w.Save();
//
// The bytes: the declaration names the encoding; an element with a value is written on one line
// ("<x>v</x>", an empty value "<x></x>"), an element without children as "<x/>". Values are
// UTF-8; "&", "<", ">", '"' and CR are escaped. In ISO-8859-1 a character the encoding cannot
// hold is written as a numeric character reference ("&#8364;"), so nothing is lost. Only "UTF-8"
// selects UTF-8; the default is ISO-8859-1, which every conforming parser reads.
//
// Values must be text that XML 1.0 allows (XmlSafeText makes them so); a name must be a valid XML
// name. Every failure (a write, a sync, a rename; a value libxml2 refuses) raises XmlWriterError
// or host::FileError, after which the writer is closed and its temporary file gone.
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/Files.h"
#include "host/SafeFile.h"

namespace vela::platform {

class XmlWriterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces in text every character that XML 1.0 forbids (C0 controls other than TAB, LF and CR,
// U+FFFE, U+FFFF, surrogates) and every byte of malformed UTF-8 by "?". Returns how many were
// replaced.
size_t XmlSafeText(std::string& text);

class XmlWriter {
 public:
  static constexpr const char* kDefaultEncoding = "ISO-8859-1";

  XmlWriter();
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Starts a new document for target, written through files (default: host::CurrentFiles()).
  // encoding "UTF-8" writes UTF-8, anything else the default. A document still open is discarded.
  void Open(const std::filesystem::path& target, std::string_view encoding = kDefaultEncoding);
  void Open(host::Files& files, const std::filesystem::path& target,
            std::string_view encoding = kDefaultEncoding);
  // The same for a document that holds secrets: the file is readable by its owner only.
  void OpenOwnerOnly(host::Files& files, const std::filesystem::path& target,
                     std::string_view encoding = kDefaultEncoding);
  bool IsOpen() const;
  const std::string& Encoding() const { return encoding_; }

  void StartDocument();
  void StartElement(std::string_view name);
  // Ends the innermost open element.
  void EndElement();
  // An element with a text value.
  void WriteElement(std::string_view name, std::string_view value);
  // Ends every open element and the document.
  void EndDocument();
  // Hands what the writer buffered to the file (a long document stays flat in memory).
  void Flush();
  // Ends the document when that was not done, writes everything out and puts the file in place.
  void Save();
  // Closes and removes the temporary file; never raises.
  void Discard() noexcept;

 private:
  void OpenWith(host::Files& files, const std::filesystem::path& target, std::string_view encoding,
                host::SafeFile::Access access);
  struct State;
  void Check(int rc, const char* what);
  std::unique_ptr<State> state_;
  std::string encoding_;
};

}  // namespace vela::platform
