// The goods-group list of the terminal settings forms: entries are typed into an edit field and
// added to or removed from a list box; a click in the list puts the entry back into the field.
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"

namespace vela::generators::terminal {

// Adds the field's trimmed text unless it is empty or listed already, selects it, empties the
// field.
void WGNHinzufuegen(platform::TListBox& liste, platform::TEdit& eingabe);
// Removes every entry equal to the field's trimmed text, selects the first entry left, empties
// the field.
void WGNEntfernen(platform::TListBox& liste, platform::TEdit& eingabe);
// Puts the selected entry into the field.
void WGNUebernehmen(const platform::TListBox& liste, platform::TEdit& eingabe);
// Moves the focus to the control when it can take it.
void Fokus(platform::TControl& control);

// The entries that begin no goods group of groups (an entry stands for every goods group whose
// number begins with it), in list order.
std::vector<std::string> WGNOhneWarengruppe(const std::vector<std::string>& entries,
                                            const std::vector<std::string>& groups);
// Shows beside the list which entries begin no goods group of the suite; they stay in the list.
// Hidden when every entry begins one.
void WGNHinweisZeigen(platform::TLabel& hinweis, const platform::TListBox& liste,
                      const std::vector<std::string>& groups);

}  // namespace vela::generators::terminal
