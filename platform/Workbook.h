// A spreadsheet workbook built in memory and saved as an .xlsx file with libxlsxwriter, which is
// loaded on first save rather than at every start of the program. Meant for small workbooks (a
// planning sheet of a few hundred cells): every cell is kept until the save.
//
//   platform::Workbook wb;
//   platform::Workbook::Sheet* s = wb.AddSheet("Limitplanung", 12, 37);  // used range A1:L37
//   s->SetFormat(3, 10, "#,##0.00");
//   s->SetNumber(3, 10, 1234.5);     // column C, row 10
//   s->SetText(1, 1, "=1+1");        // text stays text, never a formula
//   wb.SaveNew(folder / "plan.xlsx");  // a new file, never over an existing one
//
// Columns and rows count from 1. Sheet names follow the spreadsheet's rules: 1 to 31 characters,
// none of []:*?/\, not beginning or ending with an apostrophe, unique without regard to case.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vela::platform {

class Workbook {
 public:
  struct Cell {
    std::variant<std::monostate, double, std::string> value;
    std::string format;  // number format ("#,##0.00", "0.00%"); empty: general
  };

  class Sheet {
   public:
    Sheet(std::string name, int used_columns, int used_rows)
        : name_(std::move(name)), used_columns_(used_columns), used_rows_(used_rows) {}
    const std::string& Name() const { return name_; }
    // The used range A1 to (UsedColumns, UsedRows), as the sheet's layout declares it.
    int UsedColumns() const { return used_columns_; }
    int UsedRows() const { return used_rows_; }
    void SetText(int column, int row, std::string text);
    void SetNumber(int column, int row, double value);
    // The number format of a cell, kept when a value is written later.
    void SetFormat(int column, int row, std::string format);
    void SetColumnWidth(int column, double width) { widths_[column] = width; }
    // The cell; nullptr when nothing was written to it.
    const Cell* At(int column, int row) const;
    const std::map<std::pair<int, int>, Cell>& Cells() const { return cells_; }  // (row, column)
    const std::map<int, double>& ColumnWidths() const { return widths_; }

   private:
    Cell& Put(int column, int row);
    std::string name_;
    int used_columns_, used_rows_;
    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, double> widths_;
  };

  // Why a sheet name is not allowed; nothing when it is.
  static std::optional<std::string> SheetNameFault(std::string_view name);

  // Adds a sheet at the end; nullptr when its name is not allowed or another sheet has it
  // (without regard to case).
  Sheet* AddSheet(std::string name, int used_columns, int used_rows);
  // The sheet of exactly this name; nullptr when there is none.
  Sheet* Find(std::string_view name);
  const std::vector<std::unique_ptr<Sheet>>& Sheets() const { return sheets_; }

  // Writes the workbook to target as a new file through a temporary file beside it (synced,
  // renamed when complete). Raises host::FileError when target exists or the file cannot be
  // written; then no file of the save is left. Raises WorkbookError when the library cannot be
  // loaded or refuses the workbook.
  void SaveNew(const std::filesystem::path& target) const;

 private:
  std::vector<std::unique_ptr<Sheet>> sheets_;
};

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vela::platform
