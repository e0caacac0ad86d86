/*
 * Fills a check list from the branch table and reads back the checked branch numbers. Ausgewaehlt
 * relies on Laden having attached each item's branch number as a text.
 */
#include "generators/terminals/TerminalDialogs.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "generators/terminals/TerminalRules.h"
#include "host/Host.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;

// ---- branch selection ----

TFilSelektFrame::TFilSelektFrame(platform::TControl* parent, std::string name)
    : TPanel(parent, std::move(name)) {
  clbFilialen.SetGrow(true);
}

void TFilSelektFrame::Laden(const std::vector<std::string>& ausgewaehlt) {
  Guarded("TFilSelektFrame.Laden", [&] {
    clbFilialen.ClearItems();
    auto filialen = host::Current().Data().Branches();
    filialen->Open();
    for (bool ok = filialen->First(); ok; ok = filialen->Next()) {
      const host::Branch& b = filialen->Current();
      // The item carries the plain number, e.g. "12", as its object, while its caption is the
      // padded "0012 " plus the name; Ausgewaehlt returns that object.
      const std::string nr = std::to_string(b.branch_no);
      clbFilialen.AddItem(platform::FormatInt(b.branch_no, 4) + " " + b.name, nr);
      const bool an =
          std::any_of(ausgewaehlt.begin(), ausgewaehlt.end(), [&](const std::string& s) {
            // Trimmed, so a selection text " 12" still checks branch 12.
            return platform::TryParseInt(platform::Trim(s)) == int64_t{b.branch_no};
          });
      clbFilialen.SetChecked(clbFilialen.Count() - 1, an);
    }
    filialen->Close();
  });
}

std::vector<std::string> TFilSelektFrame::Ausgewaehlt() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < clbFilialen.Count(); ++i) {
    if (clbFilialen.Checked(i)) out.push_back(std::any_cast<std::string>(clbFilialen.Object(i)));
  }
  return out;
}

}  // namespace vela::generators
