/*
 * Holds one code list's entries in memory. LoadCodeList fills them by reading a key range on the
 * list name, and each lookup is a linear scan that returns the first match.
 */
#include "host/tables/CodeLists.h"

namespace vela::host {

const CodeListEntry* CodeList::Find(int code) const {
  for (const CodeListEntry& e : entries_) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

// An unknown code and a code with an empty name both give an empty string; Find tells them apart.
std::string CodeList::Name(int code) const {
  const CodeListEntry* e = Find(code);
  return e ? e->name : std::string();
}

std::optional<int> CodeList::CodeOf(std::string_view text) const {
  for (const CodeListEntry& e : entries_) {
    // Entries without a code text never match, so no text can find them.
    if (!e.code_text.empty() && e.code_text == text) return e.code;
  }
  return std::nullopt;
}

CodeList LoadCodeList(CodeListTables& tables, std::string_view list) {
  std::unique_ptr<Reader<CodeListEntry>> rd = tables.CodeLists();
  rd->Open();
  // The same list key as lower and upper bound limits the reader to that list's entries.
  rd->SetRange({std::string(list)}, {std::string(list)});
  std::vector<CodeListEntry> entries;
  for (bool ok = rd->First(); ok; ok = rd->Next()) entries.push_back(rd->Current());
  rd->Close();
  return CodeList(std::move(entries));
}

}  // namespace vela::host
