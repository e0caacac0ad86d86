// Checks an XML document against an XML schema with libxml2, as a stream: the document is read
// node by node and never held as a tree, so a document of several hundred megabytes costs a few
// megabytes of memory.
//
// Both the schema and the document are read defensively: no network (XML_PARSE_NONET), entities
// never substituted, no DTD loaded; a DOCTYPE in either is refused; an external-entity loader that
// refuses everything is installed while the schema is compiled and while a document is checked
// (so neither an entity nor an xs:include or xs:import reads a file or opens a connection).
//
//   platform::XsdValidator schema(folder / "webexport.xsd");      // raises XsdError
//   auto r = schema.Validate(file, [&](const std::string& text) { errors.push_back(text); },
//                            [&] { return Abort(); });
//   if (!r.valid) ...                                              // r.errors, r.cancelled
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vela::platform {

class XsdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XsdValidator {
 public:
  // Receives one error, warning or fatal error as "Zeile L / Spalte C: message" (only the
  // message when libxml2 gives no position).
  using ErrorSink = std::function<void(const std::string& text)>;
  // Asked now and then while a document is read; true ends the check.
  using Cancelled = std::function<bool()>;

  struct Result {
    bool valid = false;
    bool cancelled = false;
    int64_t errors = 0;  // errors, fatal errors and warnings reported
  };

  // Reads and compiles the schema. Raises XsdError when it cannot be read, carries a DOCTYPE, is
  // no schema, or needs a document of its own (include, import, redefine).
  explicit XsdValidator(const std::filesystem::path& schema);
  ~XsdValidator();
  XsdValidator(const XsdValidator&) = delete;
  XsdValidator& operator=(const XsdValidator&) = delete;

  // The value of "targetNamespace" at the schema's root element ("" when it has none).
  const std::string& NamespaceURI() const { return namespace_uri_; }

  // Checks the document. valid is true only when the whole document was read, without any error
  // or warning and without a cancel. A document that cannot be opened counts as one error.
  Result Validate(const std::filesystem::path& document, const ErrorSink& on_error,
                  const Cancelled& cancelled = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string namespace_uri_;
};

// The value of "targetNamespace" at the root element of a schema file; "" when it has none.
// Raises XsdError as the constructor does.
std::string GetNamespaceURI(const std::filesystem::path& schema);

}  // namespace vela::platform
