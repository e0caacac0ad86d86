// Test support: the controls of a form that the display would draw without a text of their own
// (a button, menu item, page, check box or radio button, or a button-bar entry, with neither a
// caption nor a hint). The page never shows component names, so such a control is blank.
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::platform::testing {

inline void CollectUncaptioned(const TControl& c, std::vector<std::string>& out) {
  if (!c.Visible()) return;
  const bool needs_text =
      dynamic_cast<const TButton*>(&c) || dynamic_cast<const TMenuItem*>(&c) ||
      dynamic_cast<const TTabSheet*>(&c) || dynamic_cast<const TCheckBox*>(&c) ||
      dynamic_cast<const TRadioButton*>(&c) || dynamic_cast<const TTrayIcon*>(&c);
  if (needs_text && c.Caption().empty() && c.Hint().empty()) out.push_back(c.Name());
  if (const auto* bar = dynamic_cast<const TButtonBar*>(&c)) {
    for (const TButtonBar::Entry& e : bar->Entries()) {
      if (e.visible && e.caption.empty()) out.push_back(c.Name() + "/" + e.name);
    }
  }
  for (const TControl* child : c.Children()) CollectUncaptioned(*child, out);
}

inline std::vector<std::string> UncaptionedControls(const TForm& form) {
  std::vector<std::string> out;
  CollectUncaptioned(form, out);
  return out;
}

}  // namespace vela::platform::testing
