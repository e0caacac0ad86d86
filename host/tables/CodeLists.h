// The suite's small code tables (code lists): per list its codes with their code letters or short
// codes, names and descriptions ("export_kind", "export_scope", "remark_kind", "text_format",
// "document_origin", "sku_type", "item_kind", "stock_kind", ...; docs/suite-data.md). The code
// letters are what stored configurations hold; the names are what documents and logs show.
// Readers and their errors as in host/Reader.h.
//
//   host::CodeList scopes = host::LoadCodeList(tables, "export_scope");
//   std::string name = scopes.Name(1);                 // "Ausgewählte Artikelgruppen"
//   std::optional<int> code = scopes.CodeOf("G");      // 1
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"

namespace vela::host {

// Key: list, code.
struct CodeListEntry {
  std::string list;
  int code = 0;
  std::string code_text, name, short_name, description;
};

class CodeListTables {
 public:
  virtual ~CodeListTables() = default;
  virtual std::unique_ptr<Reader<CodeListEntry>> CodeLists() = 0;
};

// One list, read once, looked up in memory.
class CodeList {
 public:
  CodeList() = default;
  explicit CodeList(std::vector<CodeListEntry> entries) : entries_(std::move(entries)) {}
  const std::vector<CodeListEntry>& Entries() const { return entries_; }
  // The entry of a code, or nullptr.
  const CodeListEntry* Find(int code) const;
  // The name of a code; empty when the list has no such code.
  std::string Name(int code) const;
  // The code whose code text is exactly text (letters compare with their case).
  std::optional<int> CodeOf(std::string_view text) const;

 private:
  std::vector<CodeListEntry> entries_;
};

// Reads the entries of one list in code order. Raises ReadError.
CodeList LoadCodeList(CodeListTables& tables, std::string_view list);

}  // namespace vela::host
