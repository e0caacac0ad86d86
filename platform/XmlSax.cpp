/*
 * Streams XML into a caller's SaxHandler through libxml2's push parser. Parse reads the input in
 * chunks and feeds each one to the parser. The parser's SAX callbacks reach the handler through a
 * per-parse State, which records four things: the handler's first exception, a stop request, a
 * refusal of a DOCTYPE or entity, and libxml2's first fatal error. After every chunk, check turns
 * whichever of these came first into an exception, in that order of priority. While the parse
 * runs, LoaderScope installs an external-entity loader that refuses everything. ParseFile and
 * ParseBytes only turn a file or a memory buffer into a read function for Parse.
 */
#include "platform/XmlSax.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include "platform/LibXml.h"

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "host/Files.h"

namespace vela::platform::xml {

namespace {

// Each read asks for up to this many bytes, so the input is read at most one chunk past
// options.max_bytes before the limit is noticed.
constexpr size_t kChunk = 64 * 1024;

// A null pointer becomes an empty view; an element without a namespace, for example, reaches the
// handler with an empty uri.
std::string_view View(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// What one parse keeps beside libxml2's context.
struct State {
  explicit State(SaxHandler& h) : handler(h) {}
  SaxHandler& handler;
  xmlParserCtxtPtr ctxt = nullptr;
  std::exception_ptr raised;  // from the handler
  bool stopped = false;       // the handler's Stop()
  std::string refusal;        // what we refused ourselves (a DOCTYPE, an entity declaration)
  std::string first_error;    // libxml2's first error, for a document that is not well-formed
  int line = 0, column = 0;
  std::vector<Attribute> attributes;

  // Takes the position from the context's current input; it stays 0:0 while there is no context or
  // input yet.
  void Position() {
    line = ctxt && ctxt->input ? ctxt->input->line : 0;
    column = ctxt && ctxt->input ? ctxt->input->col : 0;
  }
  // Only the first reason is kept, and none is kept after a handler exception, so the error that
  // is raised describes what actually ended the parse. The parser is stopped in every case.
  void Refuse(const char* reason) {
    if (refusal.empty() && !raised) {
      refusal = reason;
      Position();
    }
    LibXml().xmlStopParser(ctxt);
  }
  // Runs a handler call; an exception or a stop request ends the parse.
  template <class F>
  void Call(F&& f) {
    // libxml2 may still deliver callbacks after xmlStopParser, so once the parse has ended for any
    // reason the handler hears nothing more.
    if (raised || stopped || !refusal.empty()) return;
    try {
      f();
      // Stop() is asked after every call made through Call, including StartDocument.
      if (handler.Stop()) {
        stopped = true;
        LibXml().xmlStopParser(ctxt);
      }
    } catch (...) {
      // The exception is stored rather than thrown, because it must not unwind through libxml2's C
      // frames; check rethrows it after xmlParseChunk returns.
      raised = std::current_exception();
      LibXml().xmlStopParser(ctxt);
    }
  }
};

State& Of(void* ctx) {
  return *static_cast<State*>(ctx);
}

void OnStartDocument(void* ctx) {
  State& s = Of(ctx);
  s.Call([&] { s.handler.StartDocument(); });
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int,
                    const xmlChar**, int nb_attributes, int, const xmlChar** attributes) {
  State& s = Of(ctx);
  // The vector is reused for each element and cleared here, so the spans handed to StartElement
  // hold only for that call.
  s.attributes.clear();
  for (int i = 0; i < nb_attributes; ++i) {
    // The SAX2 attribute array has five pointers per attribute. The value is not NUL-terminated,
    // so its length is taken as end minus start; for id="7" that is 1.
    const xmlChar** a = attributes + 5 * i;  // localname, prefix, URI, value, end
    s.attributes.push_back({View(a[0]), std::string_view(reinterpret_cast<const char*>(a[3]),
                                                         static_cast<size_t>(a[4] - a[3]))});
  }
  s.Call([&] { s.handler.StartElement(View(localname), View(uri), s.attributes); });
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar*) {
  State& s = Of(ctx);
  s.Call([&] { s.handler.EndElement(View(localname)); });
}

// The same callback also receives ignorable whitespace and CDATA blocks, so "<![CDATA[<c>]]>"
// reaches Characters as the text "<c>".
void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  State& s = Of(ctx);
  s.Call([&] {
    s.handler.Characters(
        std::string_view(reinterpret_cast<const char*>(ch), static_cast<size_t>(len)));
  });
}

// A DOCTYPE is refused where it begins, before its internal subset (entity definitions) or an
// external one could be read.
void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Of(ctx).Refuse("a document type declaration (DOCTYPE) is not accepted");
}

void OnEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  Of(ctx).Refuse("an entity declaration is not accepted");
}

// No entity but the predefined ones (which the parser resolves itself) is known.
xmlEntityPtr OnGetEntity(void*, const xmlChar*) {
  return nullptr;
}

xmlParserInputPtr OnResolveEntity(void* ctx, const xmlChar*, const xmlChar*) {
  // The refusal records a reason, and nullptr gives the parser no input to read.
  Of(ctx).Refuse("an external entity is not accepted");
  return nullptr;
}

void OnError(void* ctx, xmlErrorPtr error) {
  State& s = Of(ctx);
  // Warnings and recoverable errors are ignored, and only the first fatal error is kept. libxml2
  // reports the column in int2.
  if (!error || error->level < XML_ERR_FATAL || !s.first_error.empty()) return;
  std::string text = error->message ? error->message : "not well-formed";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  s.first_error = text;
  s.line = error->line;
  s.column = error->int2;
}

// Refuses every external entity, DTD and schema document libxml2 might want to load while our
// parse runs.
xmlParserInputPtr RefuseLoader(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

// Puts back the loader that was active before, on every exit from Parse, including exceptions.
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

struct CtxtFree {
  void operator()(xmlParserCtxtPtr c) const {
    if (!c) return;
    // Frees any document the context still holds before the context itself.
    if (c->myDoc) LibXml().xmlFreeDoc(c->myDoc);
    LibXml().xmlFreeParserCtxt(c);
  }
};

xmlSAXHandler MakeSax() {
  xmlSAXHandler sax;
  // Zeroing leaves every callback not set below null. XML_SAX2_MAGIC makes libxml2 call
  // startElementNs and endElementNs, which deliver local names and URIs.
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = OnStartDocument;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = OnEndElement;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnCharacters;
  // The DOCTYPE handlers are wired to both subset callbacks, so either kind of subset is refused
  // at its declaration.
  sax.internalSubset = OnDoctype;
  sax.externalSubset = OnDoctype;
  sax.entityDecl = OnEntityDecl;
  sax.getEntity = OnGetEntity;
  sax.getParameterEntity = OnGetEntity;
  sax.resolveEntity = OnResolveEntity;
  sax.serror = OnError;
  return sax;
}

}  // namespace

XmlError::XmlError(std::string source, int line, int column, std::string reason)
    : std::runtime_error(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         reason),
      source_(std::move(source)),
      line_(line),
      column_(column),
      reason_(std::move(reason)) {}

void Parse(std::string_view source, const ReadFn& read, SaxHandler& handler,
           const ParseOptions& options) {
  // libxml2 is initialised once per process; the static local makes that initialisation happen
  // exactly once.
  static const bool initialised = [] {
    LibXml().xmlInitParser();
    return true;
  }();
  (void)initialised;
  const std::string name(source);
  LoaderScope loader;
  State state(handler);
  xmlSAXHandler sax = MakeSax();

  std::vector<char> buffer(kChunk);
  size_t n = read(buffer.data(), buffer.size());
  int64_t total = static_cast<int64_t>(n);
  // Empty input is refused at 1:1 before any parser exists.
  if (n == 0) throw XmlError(name, 1, 1, "the input is empty");
  // The first bytes tell the parser the encoding.
  const size_t head = std::min<size_t>(n, 4);
  std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(LibXml().xmlCreatePushParserCtxt(
      &sax, &state, buffer.data(), static_cast<int>(head), name.c_str()));
  if (!ctxt) throw XmlError(name, 0, 0, "the XML parser could not be created");
  state.ctxt = ctxt.get();
  // No network, no entity substitution, no DTD loading, libxml2's limits kept (no HUGE); errors
  // reach OnError only.
  LibXml().xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ctxt->replaceEntities = 0;
  ctxt->loadsubset = 0;
  ctxt->validate = 0;

  // The order of the tests decides which exception wins: a handler exception passes unchanged,
  // then our own refusal, then a stop. A document that is not well-formed but has no recorded
  // message is reported as "not well-formed" at the current position.
  auto check = [&] {
    if (state.raised) std::rethrow_exception(state.raised);
    if (!state.refusal.empty()) throw XmlError(name, state.line, state.column, state.refusal);
    if (state.stopped) throw XmlStopped(name + ": stopped");
    if (!ctxt->wellFormed || !state.first_error.empty()) {
      if (state.first_error.empty()) {
        state.first_error = "not well-formed";
        state.Position();
      }
      throw XmlError(name, state.line, state.column, state.first_error);
    }
  };

  size_t offset = head;
  for (;;) {
    // The limit is checked before the chunk is parsed, so the chunk that crosses it is never
    // parsed. With a 1 MiB limit and full 64 KiB reads, 16 chunks total exactly 1048576 bytes and
    // pass; the 17th makes 1114112 and is refused.
    if (total > options.max_bytes) {
      state.Position();
      throw XmlError(name, state.line, state.column,
                     "the input exceeds " + std::to_string(options.max_bytes) + " bytes");
    }
    // A read of 0 is passed on as a zero-length final chunk with terminate set, so libxml2 reports
    // a truncated document. The first pass never ends here, because an empty first read already
    // threw.
    const bool end = n == 0;
    LibXml().xmlParseChunk(ctxt.get(), buffer.data() + offset, static_cast<int>(n - offset),
                           end ? 1 : 0);
    check();
    if (end) break;
    // Only the first chunk skips the bytes already given at creation.
    offset = 0;
    n = read(buffer.data(), buffer.size());
    total += static_cast<int64_t>(n);
  }
  check();
}

void ParseFile(const std::filesystem::path& file, SaxHandler& handler,
               const ParseOptions& options) {
  std::unique_ptr<host::ReadableFile> in;
  // A nonzero result is an errno value, and strerror gives the reason, such as "No such file or
  // directory", at 0:0.
  if (int e = host::CurrentFiles().OpenForReading(file, in)) {
    throw XmlError(file.string(), 0, 0, std::strerror(e));
  }
  Parse(
      file.string(),
      [&](char* buffer, size_t size) -> size_t {
        const int64_t got = in->Read(buffer, size);
        // A negative result is a negated errno value.
        if (got < 0) throw XmlError(file.string(), 0, 0, std::strerror(static_cast<int>(-got)));
        return static_cast<size_t>(got);
      },
      handler, options);
}

void ParseBytes(std::string_view source, std::string_view bytes, SaxHandler& handler,
                const ParseOptions& options) {
  size_t at = 0;
  Parse(
      source,
      [&](char* buffer, size_t size) {
        // Once at reaches bytes.size(), n is 0 and Parse ends the input.
        const size_t n = std::min(size, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return n;
      },
      handler, options);
}

}  // namespace vela::platform::xml
