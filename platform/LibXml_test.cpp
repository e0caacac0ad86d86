/*
 * Tests the loaded library from end to end. A small document is written into a memory buffer and
 * its text is compared, then a push parser counts its elements.
 */
#include "platform/LibXml.h"

#include <gtest/gtest.h>

#include <string>

namespace vela::platform {
namespace {

// The loaded library writes a document and its push parser reads it back.
TEST(LibXml, WritesAndReadsThroughTheLoadedLibrary) {
  const LibXmlApi& xml = LibXml();
  xmlBufferPtr buffer = xml.xmlBufferCreate();
  xmlTextWriterPtr w = xml.xmlNewTextWriterMemory(buffer, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_GE(xml.xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr), 0);
  xml.xmlTextWriterStartElement(w, BAD_CAST "products");
  xml.xmlTextWriterWriteAttribute(w, BAD_CAST "count", BAD_CAST "1");
  xml.xmlTextWriterWriteElement(w, BAD_CAST "name", BAD_CAST "Stiefel & Schuh");
  xml.xmlTextWriterEndDocument(w);
  xml.xmlFreeTextWriter(w);
  // The content is copied out before the buffer is freed on the next line.
  const std::string text = reinterpret_cast<const char*>(xml.xmlBufferContent(buffer));
  xml.xmlBufferFree(buffer);
  // The ampersand comes back escaped, and the output has no indentation because indenting is never
  // switched on.
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<products count=\"1\"><name>Stiefel &amp; Schuh</name></products>\n");

  int elements = 0;
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int,
                          const xmlChar**, int, int, const xmlChar**) {
    // The callback gets the parser context as ctx, and its _private points at the counter set
    // after the context is made.
    ++*static_cast<int*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  };
  xmlParserCtxtPtr parser = xml.xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(parser, nullptr);
  parser->_private = &elements;
  EXPECT_EQ(xml.xmlParseChunk(parser, text.data(), static_cast<int>(text.size()), 1), 0);
  xml.xmlFreeParserCtxt(parser);
  // Two elements: products and name.
  EXPECT_EQ(elements, 2);
}

}  // namespace
}  // namespace vela::platform
