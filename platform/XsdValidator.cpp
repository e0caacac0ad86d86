#include "platform/XsdValidator.h"

#include <libxml/xmlreader.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/LibXml.h"

namespace vela::platform {

namespace fs = std::filesystem;

namespace {

// A schema larger than this is no schema of ours.
constexpr std::streamsize kMaxSchema = std::streamsize{16} << 20;
// How many nodes are read between two questions whether the check was cancelled.
constexpr int kCancelEvery = 4096;

xmlParserInputPtr RefuseLoader(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

// The refusing loader, while a schema is compiled or a document checked.
class LoaderScope {
 public:
  LoaderScope() : previous_(LibXml().xmlGetExternalEntityLoader()) {
    LibXml().xmlSetExternalEntityLoader(RefuseLoader);
  }
  ~LoaderScope() { LibXml().xmlSetExternalEntityLoader(previous_); }
  LoaderScope(const LoaderScope&) = delete;
  LoaderScope& operator=(const LoaderScope&) = delete;

 private:
  xmlExternalEntityLoader previous_;
};

std::string TrimmedMessage(const char* m) {
  std::string s = m ? m : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string Positioned(int line, int column, const std::string& message) {
  if (line <= 0) return message;
  return "Zeile " + std::to_string(line) + " / Spalte " + std::to_string(column) + ": " + message;
}

// Collects the schema compiler's first error for the XsdError.
struct SchemaErrors {
  std::string first;
  static void Handler(void* self, xmlErrorPtr e) {
    auto& s = *static_cast<SchemaErrors*>(self);
    if (!e || e->level == XML_ERR_WARNING || !s.first.empty()) return;
    s.first = Positioned(e->line, e->int2, TrimmedMessage(e->message));
  }
};

struct DocFree {
  void operator()(xmlDocPtr d) const {
    if (d) LibXml().xmlFreeDoc(d);
  }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Reads the schema file ourselves (libxml2's own schema reader would substitute entities) and
// parses it from memory, which asks no loader.
DocPtr LoadSchemaDocument(const fs::path& schema) {
  std::ifstream in(schema, std::ios::binary);
  if (!in) throw XsdError("Das XML-Schema " + schema.string() + " kann nicht gelesen werden.");
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || static_cast<std::streamsize>(text.size()) > kMaxSchema) {
    throw XsdError("Das XML-Schema " + schema.string() + " kann nicht gelesen werden.");
  }
  const auto& xml = LibXml();
  SchemaErrors errors;
  xml.xmlSetStructuredErrorFunc(&errors, SchemaErrors::Handler);
  DocPtr doc(xml.xmlReadMemory(text.data(), static_cast<int>(text.size()), schema.c_str(), nullptr,
                               XML_PARSE_NONET));
  xml.xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) {
    throw XsdError("Das XML-Schema " + schema.string() + " ist fehlerhaft: " + errors.first);
  }
  if (doc->intSubset || doc->extSubset) {
    throw XsdError("Das XML-Schema " + schema.string() +
                   " enthält eine Dokumenttyp-Deklaration (DOCTYPE).");
  }
  return doc;
}

std::string TargetNamespace(xmlDocPtr doc) {
  const auto& xml = LibXml();
  xmlNodePtr root = xml.xmlDocGetRootElement(doc);
  if (!root) return {};
  xmlChar* v = xml.xmlGetNoNsProp(root, BAD_CAST "targetNamespace");
  if (!v) return {};
  std::string out(reinterpret_cast<const char*>(v));
  xml.xmlFree(v);
  return out;
}

// What one check collects through the reader's error handler.
struct CheckState {
  const XsdValidator::ErrorSink* sink = nullptr;
  xmlTextReaderPtr reader = nullptr;
  int64_t errors = 0;
};

void OnCheckError(void* self, xmlErrorPtr e) {
  auto& s = *static_cast<CheckState*>(self);
  if (!e) return;
  ++s.errors;
  int line = e->line;
  int column = e->int2;
  if (s.reader && (line <= 0 || column <= 0)) {
    const int reader_line = LibXml().xmlTextReaderGetParserLineNumber(s.reader);
    if (line <= 0) line = reader_line;
    if (column <= 0) column = LibXml().xmlTextReaderGetParserColumnNumber(s.reader);
  }
  if (*s.sink) (*s.sink)(Positioned(line, column, TrimmedMessage(e->message)));
}

void Silent(void*, const char*, ...) {}

class ErrorScope {
 public:
  explicit ErrorScope(CheckState* state) {
    LibXml().xmlSetStructuredErrorFunc(state, OnCheckError);
    LibXml().xmlSetGenericErrorFunc(nullptr, Silent);
  }
  ~ErrorScope() {
    LibXml().xmlSetStructuredErrorFunc(nullptr, nullptr);
    LibXml().xmlSetGenericErrorFunc(nullptr, nullptr);
  }
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;
};

}  // namespace

struct XsdValidator::Impl {
  DocPtr doc;  // kept while the schema lives: the compiled schema points into it
  xmlSchemaPtr schema = nullptr;
  ~Impl() {
    if (schema) LibXml().xmlSchemaFree(schema);
  }
};

XsdValidator::XsdValidator(const fs::path& schema) : impl_(std::make_unique<Impl>()) {
  const auto& xml = LibXml();
  LoaderScope loader;
  impl_->doc = LoadSchemaDocument(schema);
  namespace_uri_ = TargetNamespace(impl_->doc.get());
  xmlSchemaParserCtxtPtr pc = xml.xmlSchemaNewDocParserCtxt(impl_->doc.get());
  if (!pc) throw XsdError("Das XML-Schema " + schema.string() + " kann nicht übersetzt werden.");
  SchemaErrors errors;
  xml.xmlSchemaSetParserStructuredErrors(pc, SchemaErrors::Handler, &errors);
  impl_->schema = xml.xmlSchemaParse(pc);
  xml.xmlSchemaFreeParserCtxt(pc);
  if (!impl_->schema) {
    throw XsdError("Das XML-Schema " + schema.string() + " ist fehlerhaft: " + errors.first);
  }
}

XsdValidator::~XsdValidator() = default;

XsdValidator::Result XsdValidator::Validate(const fs::path& document, const ErrorSink& on_error,
                                            const Cancelled& cancelled) const {
  const auto& xml = LibXml();
  LoaderScope loader;
  Result r;
  CheckState state;
  state.sink = &on_error;
  // No entity substitution, no DTD, no network; libxml2's limits on entity expansion and on the
  // size of names and texts stay on.
  xmlTextReaderPtr reader = xml.xmlReaderForFile(
      document.c_str(), nullptr,
      XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
  if (!reader) {
    r.errors = 1;
    if (on_error) on_error("Die Datei " + document.string() + " kann nicht gelesen werden.");
    return r;
  }
  state.reader = reader;
  // The reader's own error handler does not survive its schema plug-in (libxml2 hands the handler
  // the plug-in's state): errors are taken through the thread's handler while the check runs.
  ErrorScope errors(&state);
  bool failed = false;
  if (xml.xmlTextReaderSetSchema(reader, impl_->schema) != 0) {
    ++state.errors;
    failed = true;
    if (on_error) on_error("Das XML-Schema kann nicht angewandt werden.");
  }
  int count = 0;
  bool before_root = true;
  while (!failed) {
    const int rc = xml.xmlTextReaderRead(reader);
    if (rc == 0) break;
    if (rc < 0) {
      failed = true;
      // A reader failure without a reported error still counts as one.
      if (state.errors == 0) {
        ++state.errors;
        if (on_error) on_error("Die Datei " + document.string() + " kann nicht gelesen werden.");
      }
      break;
    }
    // A document type declaration can only come before the root element; the node type is
    // asked only until then (for a text node it walks up the tree looking for xml:space).
    const int type = before_root ? xml.xmlTextReaderNodeType(reader) : XML_READER_TYPE_NONE;
    if (type == XML_READER_TYPE_ELEMENT) before_root = false;
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
      ++state.errors;
      failed = true;
      if (on_error) {
        on_error(Positioned(xml.xmlTextReaderGetParserLineNumber(reader),
                            xml.xmlTextReaderGetParserColumnNumber(reader),
                            "Eine Dokumenttyp-Deklaration (DOCTYPE) ist nicht erlaubt."));
      }
      break;
    }
    if (cancelled && ++count >= kCancelEvery) {
      count = 0;
      if (cancelled()) {
        r.cancelled = true;
        break;
      }
    }
  }
  const bool schema_valid = !failed && !r.cancelled && xml.xmlTextReaderIsValid(reader) == 1;
  state.reader = nullptr;
  xml.xmlFreeTextReader(reader);
  r.errors = state.errors;
  r.valid = schema_valid && state.errors == 0;
  return r;
}

std::string GetNamespaceURI(const fs::path& schema) {
  LoaderScope loader;
  DocPtr doc = LoadSchemaDocument(schema);
  return TargetNamespace(doc.get());
}

}  // namespace vela::platform
