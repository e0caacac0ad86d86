/* Records the element stream of an article document: one record per element start ("S"), end
 * ("E") and value element ("W"), each as kind, name, TAB, the value's byte length, ":", the value
 * (UTF-8) and LF. The document is read with libxml2's streaming reader, so a document of any size
 * needs little memory. The writer benchmarks replay the stream (writer_baseline, writer_bench).
 *
 *   webshop_stream_record DOCUMENT STREAM
 */
#include <libxml/xmlreader.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Put(FILE* out, char kind, const xmlChar* name, const char* value, size_t len) {
  fprintf(out, "%c%s\t%zu:", kind, (const char*)name, len);
  if (len) fwrite(value, 1, len, out);
  fputc('\n', out);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: webshop_stream_record DOCUMENT STREAM\n");
    return 2;
  }
  xmlTextReaderPtr r = xmlReaderForFile(argv[1], NULL, XML_PARSE_NONET);
  FILE* out = fopen(argv[2], "wb");
  if (!r || !out) {
    fprintf(stderr, "cannot open %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  /* An element start is held until its content shows whether it holds elements (a start record)
   * or only text (a value record); the blanks of the indentation between elements are dropped. */
  xmlChar* pending = NULL;
  char* text = NULL;
  size_t text_len = 0, text_cap = 0;
  int rc;
  while ((rc = xmlTextReaderRead(r)) == 1) {
    const int type = xmlTextReaderNodeType(r);
    if (type == XML_READER_TYPE_ELEMENT) {
      if (pending) Put(out, 'S', pending, "", 0), xmlFree(pending), pending = NULL;
      text_len = 0;
      const xmlChar* name = xmlTextReaderConstName(r);
      if (xmlTextReaderIsEmptyElement(r)) {
        Put(out, 'S', name, "", 0);
        Put(out, 'E', name, "", 0);
      } else {
        pending = xmlStrdup(name);
      }
    } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
               type == XML_READER_TYPE_WHITESPACE ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
      const char* v = (const char*)xmlTextReaderConstValue(r);
      const size_t n = strlen(v);
      if (text_len + n > text_cap) {
        text_cap = (text_len + n) * 2;
        text = realloc(text, text_cap);
      }
      memcpy(text + text_len, v, n);
      text_len += n;
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      if (pending) {
        Put(out, 'W', pending, text, text_len);
        xmlFree(pending);
        pending = NULL;
      } else {
        Put(out, 'E', xmlTextReaderConstName(r), "", 0);
      }
      text_len = 0;
    }
  }
  xmlFreeTextReader(r);
  free(text);
  if (rc != 0 || fclose(out) != 0) {
    fprintf(stderr, "reading %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
