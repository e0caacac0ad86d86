// libxml2, loaded when the first XML document is read or written rather than at every start of
// the program (it brings ICU, which costs each unattended run about a millisecond). The functions
// keep their libxml2 names:
//
//   #include "platform/LibXml.h"
//   const auto& xml = platform::LibXml();          // raises LibXmlError when it cannot be loaded
//   xmlTextWriterPtr w = xml.xmlNewTextWriter(out);
//   xml.xmlTextWriterStartElement(w, BAD_CAST "products");
//   xml.xmlFree(text);                             // libxml2's deallocator
//
// A function not listed below is added to VELA_LIBXML_FUNCTIONS; nothing else changes.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlwriter.h>

#include <stdexcept>

namespace vela::platform {

class LibXmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#define VELA_LIBXML_FUNCTIONS(X)        \
  X(xmlInitParser)                      \
  X(xmlBufferContent)                   \
  X(xmlBufferCreate)                    \
  X(xmlBufferFree)                      \
  X(xmlBufferLength)                    \
  X(xmlCreatePushParserCtxt)            \
  X(xmlCtxtUseOptions)                  \
  X(xmlFreeDoc)                         \
  X(xmlFreeParserCtxt)                  \
  X(xmlParseChunk)                      \
  X(xmlStopParser)                      \
  X(xmlGetExternalEntityLoader)         \
  X(xmlSetExternalEntityLoader)         \
  X(xmlSetGenericErrorFunc)             \
  X(xmlSetStructuredErrorFunc)          \
  X(xmlGetLastError)                    \
  X(xmlResetLastError)                  \
  X(xmlOutputBufferClose)               \
  X(xmlOutputBufferCreateIO)            \
  X(xmlNewTextWriter)                   \
  X(xmlNewTextWriterMemory)             \
  X(xmlFreeTextWriter)                  \
  X(xmlTextWriterSetIndent)             \
  X(xmlTextWriterSetIndentString)       \
  X(xmlTextWriterStartDocument)         \
  X(xmlTextWriterEndDocument)           \
  X(xmlTextWriterStartElement)          \
  X(xmlTextWriterStartElementNS)        \
  X(xmlTextWriterEndElement)            \
  X(xmlTextWriterFullEndElement)        \
  X(xmlTextWriterStartAttribute)        \
  X(xmlTextWriterEndAttribute)          \
  X(xmlTextWriterWriteAttribute)        \
  X(xmlTextWriterWriteAttributeNS)      \
  X(xmlTextWriterWriteElement)          \
  X(xmlTextWriterWriteString)           \
  X(xmlTextWriterWriteRaw)              \
  X(xmlTextWriterWriteCDATA)            \
  X(xmlTextWriterWriteComment)          \
  X(xmlTextWriterFlush)                 \
  X(xmlSchemaNewParserCtxt)             \
  X(xmlSchemaNewMemParserCtxt)          \
  X(xmlSchemaParse)                     \
  X(xmlSchemaFreeParserCtxt)            \
  X(xmlSchemaSetParserStructuredErrors) \
  X(xmlSchemaFree)                      \
  X(xmlSchemaNewValidCtxt)              \
  X(xmlSchemaFreeValidCtxt)             \
  X(xmlSchemaSetValidStructuredErrors)  \
  X(xmlSchemaValidateFile)              \
  X(xmlSchemaNewDocParserCtxt)          \
  X(xmlReadMemory)                      \
  X(xmlDocGetRootElement)               \
  X(xmlGetNoNsProp)                     \
  X(xmlReaderForFile)                   \
  X(xmlFreeTextReader)                  \
  X(xmlTextReaderRead)                  \
  X(xmlTextReaderNodeType)              \
  X(xmlTextReaderSetSchema)             \
  X(xmlTextReaderGetParserLineNumber)   \
  X(xmlTextReaderGetParserColumnNumber) \
  X(xmlTextReaderIsValid)

struct LibXmlApi {
#define VELA_LIBXML_DECLARE(name) decltype(&::name) name = nullptr;
  VELA_LIBXML_FUNCTIONS(VELA_LIBXML_DECLARE)
#undef VELA_LIBXML_DECLARE
  // libxml2's deallocator for the strings it hands out (a variable in the library).
  xmlFreeFunc xmlFree = nullptr;
};

// The library, loaded and initialised (xmlInitParser) once per process. A failed load raises and
// is tried again at the next call.
const LibXmlApi& LibXml();

}  // namespace vela::platform
