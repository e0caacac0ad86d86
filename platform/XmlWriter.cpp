/*
 * Writes XML documents with libxml2's text writer into a host::SafeFile, and separately makes
 * strings fit for XML text. XmlWriter owns a State that holds the file and the writer. libxml2's
 * output goes through WriteCallback into the file, and a write failure caught there is rethrown by
 * Check. The calls go in this order: Open, StartDocument, elements, then Save, which ends the
 * document, flushes, frees the writer and commits the file. Any failed step discards the whole
 * state, so the writer is closed afterwards. XmlSafeText replaces whatever XML 1.0 cannot carry
 * with '?'.
 */
#include "platform/XmlWriter.h"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlwriter.h>

#include <optional>

#include "host/SafeFile.h"
#include "platform/LibXml.h"

namespace vela::platform {

namespace {

// Length of the UTF-8 sequence that starts at s[i] and the code point it encodes; 0 when the
// bytes there are no well-formed sequence (overlong forms and surrogates included).
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = 0;
  char32_t min = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the string is malformed.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    // Every continuation byte must have the form 10xxxxxx.
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // This catches overlong and surrogate forms. E0 80 80 decodes to 0, which is below 0x800; ED A0
  // 80 decodes to 0xD800, a surrogate. Both give 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool AllowedInXml(char32_t cp) {
  // These are the Char ranges of XML 1.0. They exclude the other C0 controls and U+FFFE and
  // U+FFFF.
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// libxml2 reports a failed write on standard error as well; the writer raises it instead.
void Quiet(void*, const char*, ...) {}

const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}

}  // namespace

// Returns the number of replacements. A malformed byte becomes one '?', and a well-formed but
// disallowed character becomes one '?' for its whole sequence. "a\x01b" becomes "a?b" and returns
// 1; a lone "\xC3" becomes "?".
size_t XmlSafeText(std::string& text) {
  // The common case, plain printable ASCII, costs one scan and no copy.
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) break;
  }
  if (i == text.size()) return 0;
  // The prefix that is already known to be valid is copied once.
  std::string out(text, 0, i);
  size_t replaced = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const size_t n = Utf8Sequence(text, i, cp);
    if (n == 0 || !AllowedInXml(cp)) {
      out += '?';
      ++replaced;
      // Skipping only one malformed byte lets the valid characters after it survive.
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  text = std::move(out);
  return replaced;
}

struct XmlWriter::State {
  std::optional<host::SafeFile> file;
  xmlTextWriterPtr writer = nullptr;
  std::exception_ptr write_error;  // what the file raised inside libxml2's callback
  bool ended = false;
  // The NUL-terminated copies libxml2 takes of a name and a value, kept between calls so that
  // writing an element allocates nothing of ours.
  std::string name, value;

  ~State() { Free(); }
  void Free() noexcept {
    if (writer) {
      // Frees the output buffer too; whatever it still flushes goes to the file (or is dropped
      // when the file is closed).
      LibXml().xmlFreeTextWriter(writer);
      writer = nullptr;
    }
  }

  // Returns -1 so that libxml2 sees a failed write. Once an error is recorded, every later write
  // is refused, so the first error is the one that is kept.
  static int WriteCallback(void* context, const char* buffer, int len) {
    State* s = static_cast<State*>(context);
    if (s->write_error) return -1;
    try {
      if (!s->file || !s->file->IsOpen()) throw XmlWriterError("the XML document is closed");
      s->file->Write(std::string_view(buffer, static_cast<size_t>(len)));
      return len;
    } catch (...) {
      s->write_error = std::current_exception();
      return -1;
    }
  }
  // The file is not closed here; State owns it, and Save or Discard ends it.
  static int CloseCallback(void*) { return 0; }
};

XmlWriter::XmlWriter() = default;

XmlWriter::~XmlWriter() {
  Discard();
}

bool XmlWriter::IsOpen() const {
  return state_ && state_->writer != nullptr;
}

void XmlWriter::Open(const std::filesystem::path& target, std::string_view encoding) {
  Open(host::CurrentFiles(), target, encoding);
}

void XmlWriter::Open(host::Files& files, const std::filesystem::path& target,
                     std::string_view encoding) {
  OpenWith(files, target, encoding, host::SafeFile::Access::kDelivered);
}

void XmlWriter::OpenOwnerOnly(host::Files& files, const std::filesystem::path& target,
                              std::string_view encoding) {
  OpenWith(files, target, encoding, host::SafeFile::Access::kOwnerOnly);
}

void XmlWriter::OpenWith(host::Files& files, const std::filesystem::path& target,
                         std::string_view encoding, host::SafeFile::Access access) {
  Discard();
  LibXml().xmlSetGenericErrorFunc(nullptr, &Quiet);
  // Any other name, including "utf-8" in lower case, becomes kDefaultEncoding.
  encoding_ = encoding == "UTF-8" ? "UTF-8" : kDefaultEncoding;
  auto state = std::make_unique<State>();
  state->file.emplace(files, target, access);
  xmlOutputBufferPtr out = LibXml().xmlOutputBufferCreateIO(
      &State::WriteCallback, &State::CloseCallback, state.get(), nullptr);
  if (!out) throw XmlWriterError("cannot create the XML output for " + target.string());
  state->writer = LibXml().xmlNewTextWriter(out);
  if (!state->writer) {
    // The writer was not created, so the buffer is closed here; the unique_ptr then frees the
    // state, file included.
    LibXml().xmlOutputBufferClose(out);
    throw XmlWriterError("cannot create the XML writer for " + target.string());
  }
  // state_ is set before the indent calls, so a failure in Check can discard it.
  state_ = std::move(state);
  Check(LibXml().xmlTextWriterSetIndent(state_->writer, 1), "indent");
  Check(
      LibXml().xmlTextWriterSetIndentString(state_->writer, reinterpret_cast<const xmlChar*>("  ")),
      "indent");
}

void XmlWriter::Check(int rc, const char* what) {
  if (rc >= 0) return;
  // A file error caught in WriteCallback is preferred over the generic message. Discard runs
  // first, so IsOpen() is false after any failure.
  std::exception_ptr error = state_ ? state_->write_error : nullptr;
  Discard();
  if (error) std::rethrow_exception(error);
  throw XmlWriterError(std::string("the XML writer failed: ") + what);
}

void XmlWriter::StartDocument() {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  Check(LibXml().xmlTextWriterStartDocument(state_->writer, nullptr, encoding_.c_str(), nullptr),
        "start of the document");
}

void XmlWriter::StartElement(std::string_view name) {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  // Copied into State because libxml2 needs NUL-terminated strings and a string_view need not be
  // one.
  state_->name.assign(name);
  Check(LibXml().xmlTextWriterStartElement(state_->writer, X(state_->name)), "start of an element");
}

void XmlWriter::EndElement() {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  Check(LibXml().xmlTextWriterEndElement(state_->writer), "end of an element");
}

void XmlWriter::Flush() {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  Check(LibXml().xmlTextWriterFlush(state_->writer), "flush");
}

void XmlWriter::WriteElement(std::string_view name, std::string_view value) {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  state_->name.assign(name);
  state_->value.assign(value);
  Check(LibXml().xmlTextWriterWriteElement(state_->writer, X(state_->name), X(state_->value)),
        "an element");
}

void XmlWriter::EndDocument() {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  // ended makes EndDocument idempotent, so Save also works after an explicit EndDocument.
  if (state_->ended) return;
  Check(LibXml().xmlTextWriterEndDocument(state_->writer), "end of the document");
  state_->ended = true;
}

void XmlWriter::Save() {
  if (!IsOpen()) throw XmlWriterError("no XML document is open");
  EndDocument();
  Check(LibXml().xmlTextWriterFlush(state_->writer), "flush");
  // Freeing the writer hands over the last buffered bytes.
  state_->Free();
  // A write failure may arise only during the final flush that freeing the writer triggers, so it
  // is checked after Free and before the file is committed.
  if (state_->write_error) {
    std::exception_ptr error = state_->write_error;
    Discard();
    std::rethrow_exception(error);
  }
  try {
    // A failed commit discards the file and rethrows.
    state_->file->Commit();
  } catch (...) {
    Discard();
    throw;
  }
  // After a successful save the state is gone, so IsOpen() is false and the next document needs
  // Open again.
  state_.reset();
}

// Called by the destructor and by OpenWith; it is noexcept, so it is safe to call from there.
void XmlWriter::Discard() noexcept {
  if (!state_) return;
  // The file goes first, so that what the writer still flushes is refused, not written.
  if (state_->file) state_->file->Discard();
  state_->Free();
  state_.reset();
}

}  // namespace vela::platform
