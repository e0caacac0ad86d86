#include "generators/terminals/WGNListe.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace vela::generators::terminal {

void WGNHinzufuegen(platform::TListBox& liste, platform::TEdit& eingabe) {
  const std::string wgn(platform::Trim(eingabe.Text()));
  const std::vector<std::string>& items = liste.Items();
  if (!wgn.empty() && std::find(items.begin(), items.end(), wgn) == items.end()) {
    liste.AddItem(wgn);
    liste.SetItemIndex(static_cast<int>(liste.Items().size()) - 1);
  }
  eingabe.SetText({});
}

void WGNEntfernen(platform::TListBox& liste, platform::TEdit& eingabe) {
  const std::string wgn(platform::Trim(eingabe.Text()));
  if (!wgn.empty()) {
    std::vector<std::string> items = liste.Items();
    items.erase(std::remove(items.begin(), items.end(), wgn), items.end());
    liste.SetItems(std::move(items));
    if (!liste.Items().empty()) liste.SetItemIndex(0);
  }
  eingabe.SetText({});
}

void WGNUebernehmen(const platform::TListBox& liste, platform::TEdit& eingabe) {
  const int i = liste.ItemIndex();
  if (i >= 0) eingabe.SetText(liste.Items()[static_cast<size_t>(i)]);
}

void Fokus(platform::TControl& control) {
  if (control.EffectivelyEnabled()) control.SetFocus();
}

}  // namespace vela::generators::terminal
