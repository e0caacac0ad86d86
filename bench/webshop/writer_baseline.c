/* The writer benchmark's baseline: replays an element stream (stream_record.c) into libxml2's
 * xmlTextWriter with the article document's encoding and indentation, nothing else. Its output
 * must be byte-identical to the run's document (run.sh checks it).
 *
 *   webshop_writer_baseline STREAM OUTPUT ENCODING
 */
#include <libxml/xmlwriter.h>
#include <stdio.h>

#include "stream.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: webshop_writer_baseline STREAM OUTPUT ENCODING\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  xmlTextWriterPtr w = xmlNewTextWriterFilename(argv[2], 0);
  if (!in || !w) {
    fprintf(stderr, "cannot open %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  xmlTextWriterSetIndent(w, 1);
  xmlTextWriterSetIndentString(w, BAD_CAST "  ");
  int ok = xmlTextWriterStartDocument(w, NULL, argv[3], NULL) >= 0;
  struct StreamRecord rec = {0};
  int rc;
  while (ok && (rc = StreamNext(in, &rec)) == 1) {
    if (rec.kind == 'S') {
      ok = xmlTextWriterStartElement(w, BAD_CAST rec.name) >= 0;
    } else if (rec.kind == 'E') {
      ok = xmlTextWriterEndElement(w) >= 0;
    } else {
      ok = xmlTextWriterWriteElement(w, BAD_CAST rec.name, BAD_CAST rec.value) >= 0;
    }
  }
  ok = ok && rc == 0 && xmlTextWriterEndDocument(w) >= 0;
  xmlFreeTextWriter(w);
  fclose(in);
  if (!ok) {
    fprintf(stderr, "replaying %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
