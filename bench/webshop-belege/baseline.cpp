// The baseline of the document export's benchmark: the same documents read with one joined query
// (heads, positions, sizes, in date and position order) and written with libxml2's text writer,
// one "doc" per document with its head values and positions. What the export does beyond this
// (chains, successors, tracking, names, digests) is its own cost.
//
//   webshop_belege_baseline SUITE.db OUT.xml FROM-DATE
#include <libxml/xmlwriter.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Casts a C string to libxml2's xmlChar type, turning a null pointer into an empty string.
const xmlChar* X(const char* s) {
  return reinterpret_cast<const xmlChar*>(s ? s : "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SUITE.db OUT.xml FROM-DATE\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  // Opened read-only; a failure to open or to prepare ends with exit code 1 and no message.
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  const char* sql =
      "SELECT d.id, d.number, d.date, d.amount_gross, d.paid, d.customer_informed, p.id, "
      "p.pos_type, p.price, s.size_position, s.quantity, s.count_open, s.count_ready, "
      "s.count_delivered, s.count_returned FROM documents d JOIN document_positions p ON "
      "p.document_id = d.id LEFT JOIN document_position_sizes s ON s.position_id = p.id "
      "WHERE d.kind IN (5, 33) AND d.date >= ? ORDER BY d.date, d.id, p.part_no, p.seq, p.id, "
      "s.size_position";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return 1;
  // SQLITE_STATIC tells SQLite not to copy the date; argv[3] stays valid until main returns.
  sqlite3_bind_text(st, 1, argv[3], -1, SQLITE_STATIC);
  xmlTextWriterPtr w = xmlNewTextWriterFilename(argv[2], 0);
  xmlTextWriterSetIndent(w, 1);
  xmlTextWriterSetIndentString(w, X("  "));
  xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
  xmlTextWriterStartElement(w, X("docdata"));
  // -1 means no doc or position element is open yet; otherwise each holds the id of the open
  // element.
  long long doc = -1, pos = -1;
  // Closes the open position element, if any, before a new position or document starts.
  auto end_position = [&] {
    if (pos >= 0) xmlTextWriterEndElement(w);
    pos = -1;
  };
  // The ORDER BY keeps all rows of one document together, and within it all rows of one position,
  // so a change of id is enough to close one group and open the next.
  while (sqlite3_step(st) == SQLITE_ROW) {
    const long long d = sqlite3_column_int64(st, 0);
    if (d != doc) {
      end_position();
      // The first document has nothing to close; later ones first end the previous positions and
      // doc elements and flush that document to the file.
      if (doc >= 0) {
        xmlTextWriterEndElement(w);  // positions
        xmlTextWriterEndElement(w);  // doc
        xmlTextWriterFlush(w);
      }
      doc = d;
      xmlTextWriterStartElement(w, X("doc"));
      xmlTextWriterStartElement(w, X("head"));
      xmlTextWriterWriteElement(w, X("kwaordernumber"), sqlite3_column_text(st, 1));
      xmlTextWriterWriteElement(w, X("docdate"), sqlite3_column_text(st, 2));
      xmlTextWriterWriteFormatElement(w, X("docamountgross"), "%.2f", sqlite3_column_double(st, 3));
      // Any nonzero flag is written as J, zero as N.
      xmlTextWriterWriteElement(w, X("docpayed"), X(sqlite3_column_int(st, 4) ? "J" : "N"));
      xmlTextWriterWriteElement(w, X("doccustomerinformed"),
                                X(sqlite3_column_int(st, 5) ? "J" : "N"));
      xmlTextWriterEndElement(w);
      xmlTextWriterStartElement(w, X("positions"));
    }
    const long long p = sqlite3_column_int64(st, 6);
    if (p != pos) {
      end_position();
      pos = p;
      xmlTextWriterStartElement(w, X("position"));
      xmlTextWriterWriteFormatElement(w, X("kwaposid"), "%lld", p);
      xmlTextWriterWriteElement(w, X("postype"), sqlite3_column_text(st, 7));
      xmlTextWriterWriteFormatElement(w, X("price"), "%.2f", sqlite3_column_double(st, 8));
    }
    // A position without sizes still yields one row with NULL size columns from the LEFT JOIN;
    // such rows, and sizes whose quantity is 0 or less, add no size element.
    if (sqlite3_column_type(st, 9) != SQLITE_NULL && sqlite3_column_int64(st, 10) > 0) {
      xmlTextWriterStartElement(w, X("size"));
      xmlTextWriterWriteFormatElement(w, X("sizeid"), "%d", sqlite3_column_int(st, 9));
      xmlTextWriterWriteFormatElement(w, X("count_open"), "%lld", sqlite3_column_int64(st, 11));
      xmlTextWriterWriteFormatElement(w, X("count_readyfordelivery"), "%lld",
                                      sqlite3_column_int64(st, 12));
      xmlTextWriterWriteFormatElement(w, X("count_delivered"), "%lld",
                                      sqlite3_column_int64(st, 13));
      xmlTextWriterWriteFormatElement(w, X("count_returned"), "%lld", sqlite3_column_int64(st, 14));
      xmlTextWriterEndElement(w);
    }
  }
  // Ends the document, which in libxml2 also closes the elements still open for the last document
  // and position.
  xmlTextWriterEndDocument(w);
  xmlFreeTextWriter(w);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return 0;
}
