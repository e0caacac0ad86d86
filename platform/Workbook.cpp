/*
 * Builds spreadsheets in memory and writes them as .xlsx files through libxlsxwriter, which is
 * loaded at run time on the first save. Each sheet keeps its cells in a map keyed by (row,
 * column), 1-based, so cells are written row by row. SaveNew opens a host::SafeFile, lets the
 * library write to its temporary path, and commits only when no step failed. Library errors are
 * collected so that workbook_close still runs before the first error is thrown.
 */
#include "platform/Workbook.h"

#include <xlsxwriter.h>

#include <map>

#include "host/SafeFile.h"
#include "host/SharedLibrary.h"
#include "platform/Text.h"

namespace vela::platform {

namespace {

// libxlsxwriter's functions, found when the first workbook is saved. A function not listed is
// added to the list; nothing else changes.
#define VELA_XLSX_FUNCTIONS(X) \
  X(workbook_new)              \
  X(workbook_add_worksheet)    \
  X(workbook_add_format)       \
  X(workbook_close)            \
  X(format_set_num_format)     \
  X(worksheet_write_string)    \
  X(worksheet_write_number)    \
  X(worksheet_write_blank)     \
  X(worksheet_set_column)      \
  X(lxw_strerror)

// One pointer per listed function, typed by decltype of the library header's declaration, so Find
// fills a pointer of exactly the declared type.
struct XlsxApi {
#define VELA_XLSX_DECLARE(name) decltype(&::name) name = nullptr;
  VELA_XLSX_FUNCTIONS(VELA_XLSX_DECLARE)
#undef VELA_XLSX_DECLARE
};

// Any host::Error from loading the library or finding a function is rethrown as a WorkbookError
// naming the spreadsheet library.
XlsxApi LoadXlsx() {
  try {
    static const host::SharedLibrary lib(VELA_XLSXWRITER_LIBRARY);
    XlsxApi api;
#define VELA_XLSX_FIND(name) lib.Find(#name, api.name);
    VELA_XLSX_FUNCTIONS(VELA_XLSX_FIND)
#undef VELA_XLSX_FIND
    return api;
  } catch (const host::Error& e) {
    throw WorkbookError(std::string("the spreadsheet library: ") + e.what());
  }
}

const XlsxApi& Xlsx() {
  // If LoadXlsx throws, the static is left uninitialised and the next save tries the load again.
  static const XlsxApi api = LoadXlsx();
  return api;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "Ä" is 0xC3 0x84 and counts
// as 1.
size_t Zeichen(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

void Workbook::Sheet::SetText(int column, int row, std::string text) {
  Put(column, row).value = std::move(text);
}

void Workbook::Sheet::SetNumber(int column, int row, double value) {
  Put(column, row).value = value;
}

void Workbook::Sheet::SetFormat(int column, int row, std::string format) {
  Put(column, row).format = std::move(format);
}

const Workbook::Cell* Workbook::Sheet::At(int column, int row) const {
  // The key is {row, column} even though callers pass column first.
  const auto it = cells_.find({row, column});
  return it == cells_.end() ? nullptr : &it->second;
}

Workbook::Cell& Workbook::Sheet::Put(int column, int row) {
  // The spreadsheet's limits: 16384 columns, 1048576 rows.
  if (column < 1 || row < 1 || column > 16384 || row > 1048576) {
    throw WorkbookError("Zelle außerhalb des Tabellenblatts: Spalte " + FormatInt(column) +
                        ", Zeile " + FormatInt(row));
  }
  // operator[] creates an empty cell on first use, so setting a format alone also creates a cell.
  return cells_[{row, column}];
}

std::optional<std::string> Workbook::SheetNameFault(std::string_view name) {
  if (name.empty()) return "leerer Name";
  // Counted in characters, not bytes, so a name may be longer than 31 bytes.
  if (Zeichen(name) > 31) return "mehr als 31 Zeichen";
  if (name.find_first_of("[]:*?/\\") != std::string_view::npos) return "eines der Zeichen []:*?/\\";
  if (name.front() == '\'' || name.back() == '\'') return "Apostroph am Anfang oder Ende";
  return std::nullopt;
}

Workbook::Sheet* Workbook::AddSheet(std::string name, int used_columns, int used_rows) {
  // Returns nullptr both for a bad name and for a duplicate; ownership stays with the workbook,
  // and the pointer stays valid when the vector grows because each Sheet sits behind a unique_ptr.
  if (SheetNameFault(name)) return nullptr;
  for (const auto& s : sheets_) {
    // Case folding of the spreadsheet: ASCII here; names of one case differ only there.
    if (EqualsIgnoreCase(s->Name(), name)) return nullptr;
  }
  sheets_.push_back(std::make_unique<Sheet>(std::move(name), used_columns, used_rows));
  return sheets_.back().get();
}

Workbook::Sheet* Workbook::Find(std::string_view name) {
  for (const auto& s : sheets_) {
    // An exact, case-sensitive match, unlike the ASCII-folded duplicate check in AddSheet.
    if (s->Name() == name) return s.get();
  }
  return nullptr;
}

void Workbook::SaveNew(const std::filesystem::path& target) const {
  const XlsxApi& x = Xlsx();
  // The temporary file beside the target, made exclusively; the library writes the workbook into
  // it by name, and the safe file syncs it, renames it only when no file has the target's name,
  // and removes it on every failure.
  host::SafeFile out(target);
  lxw_workbook* wb = x.workbook_new(out.TemporaryPath().c_str());
  if (!wb) throw WorkbookError("Die Arbeitsmappe kann nicht angelegt werden.");
  std::map<std::string, lxw_format*> formate;
  auto format = [&](const std::string& f) -> lxw_format* {
    // One lxw_format per distinct number-format string; "" gives a format without a number format.
    auto& slot = formate[f];
    if (!slot) {
      slot = x.workbook_add_format(wb);
      if (!f.empty()) x.format_set_num_format(slot, f.c_str());
    }
    return slot;
  };
  std::string fehler;
  auto pruefe = [&](lxw_error e, const std::string& was) {
    // Only the first error is kept; writing goes on so that workbook_close still runs.
    if (e != LXW_NO_ERROR && fehler.empty()) fehler = was + ": " + x.lxw_strerror(e);
  };
  for (const auto& s : sheets_) {
    lxw_worksheet* ws = x.workbook_add_worksheet(wb, s->Name().c_str());
    if (!ws) {
      if (fehler.empty()) fehler = "Tabellenblatt " + s->Name() + " wird nicht angenommen";
      continue;
    }
    for (const auto& [spalte, breite] : s->ColumnWidths()) {
      // Columns and rows are 1-based here and 0-based in the library.
      const auto c = static_cast<lxw_col_t>(spalte - 1);
      pruefe(x.worksheet_set_column(ws, c, c, breite, nullptr), "Spaltenbreite");
    }
    bool ecke = false;
    for (const auto& [at, cell] : s->Cells()) {
      const auto r = static_cast<lxw_row_t>(at.first - 1);
      const auto c = static_cast<lxw_col_t>(at.second - 1);
      lxw_format* f = cell.format.empty() ? nullptr : format(cell.format);
      // Records whether the map holds a cell at the used corner, e.g. row 10, column 4 when
      // UsedRows is 10 and UsedColumns is 4.
      ecke = ecke || (at.first == s->UsedRows() && at.second == s->UsedColumns());
      if (const auto* t = std::get_if<std::string>(&cell.value)) {
        pruefe(x.worksheet_write_string(ws, r, c, t->c_str(), f), "Zelle " + s->Name());
      } else if (const auto* n = std::get_if<double>(&cell.value)) {
        pruefe(x.worksheet_write_number(ws, r, c, *n, f), "Zelle " + s->Name());
      } else if (f) {
        pruefe(x.worksheet_write_blank(ws, r, c, f), "Zelle " + s->Name());
      }
    }
    // The used range reaches the layout's last cell.
    if (!ecke && s->UsedRows() > 0 && s->UsedColumns() > 0) {
      // Zero-based, so the corner from the example above is (9, 3); the cached empty format is
      // passed instead of null.
      pruefe(x.worksheet_write_blank(ws, static_cast<lxw_row_t>(s->UsedRows() - 1),
                                     static_cast<lxw_col_t>(s->UsedColumns() - 1), format("")),
             "Zelle " + s->Name());
    }
  }
  const lxw_error closed = x.workbook_close(wb);
  // A write error takes precedence over the close error. On either throw CommitNew is skipped, and
  // the target file is untouched.
  if (!fehler.empty()) throw WorkbookError(fehler);
  if (closed != LXW_NO_ERROR)
    throw host::FileError("Die Arbeitsmappe kann nicht geschrieben werden: " + target.string() +
                          ": " + x.lxw_strerror(closed));
  out.CommitNew();
}

}  // namespace vela::platform
