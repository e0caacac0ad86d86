/*
 * Keeps a list of goods-group entries in a list box that is edited through one edit field, and
 * checks those entries against goods-group numbers. Adding and removing both read the field's
 * trimmed text and always empty the field afterwards, whether or not the list changed. Taking over
 * the selection copies the selected entry back into the field. The check treats each entry as a
 * prefix and uses a binary search over a sorted copy of the numbers; the hint function turns its
 * result into a label's text and visibility.
 */
#include "generators/terminals/WGNListe.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace vela::generators::terminal {

void WGNHinzufuegen(platform::TListBox& liste, platform::TEdit& eingabe) {
  const std::string wgn(platform::Trim(eingabe.Text()));
  const std::vector<std::string>& items = liste.Items();
  // The duplicate test compares exact strings after trimming, so " 12 " and "12" count as the same
  // entry.
  if (!wgn.empty() && std::find(items.begin(), items.end(), wgn) == items.end()) {
    liste.AddItem(wgn);
    // The new entry was appended, so it sits at index size - 1.
    liste.SetItemIndex(static_cast<int>(liste.Items().size()) - 1);
  }
  eingabe.SetText({});
}

void WGNEntfernen(platform::TListBox& liste, platform::TEdit& eingabe) {
  const std::string wgn(platform::Trim(eingabe.Text()));
  if (!wgn.empty()) {
    std::vector<std::string> items = liste.Items();
    // Erase-remove drops every equal entry; when nothing matches, the list keeps its entries but
    // the selection still moves to the first one.
    items.erase(std::remove(items.begin(), items.end(), wgn), items.end());
    liste.SetItems(std::move(items));
    if (!liste.Items().empty()) liste.SetItemIndex(0);
  }
  eingabe.SetText({});
}

void WGNUebernehmen(const platform::TListBox& liste, platform::TEdit& eingabe) {
  const int i = liste.ItemIndex();
  // With no selection the index is -1 and the field keeps its text.
  if (i >= 0) eingabe.SetText(liste.Items()[static_cast<size_t>(i)]);
}

void Fokus(platform::TControl& control) {
  if (control.EffectivelyEnabled()) control.SetFocus();
}

std::vector<std::string> WGNOhneWarengruppe(const std::vector<std::string>& entries,
                                            const std::vector<std::string>& groups) {
  // The copy is sorted so that the caller's order stays as it was.
  std::vector<std::string> sorted = groups;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> missing;
  for (const std::string& entry : entries) {
    // The first number not below the entry is the one that begins with it, if any does.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), entry);
    // With groups {"1200", "1300"}, entry "13" finds "1300", whose first two characters match, so
    // it passes. Entry "125" also finds "1300" ("130" is not "125"), and "14" finds the end, so
    // both are missing.
    if (it == sorted.end() || it->compare(0, entry.size(), entry) != 0) missing.push_back(entry);
  }
  return missing;
}

void WGNHinweisZeigen(platform::TLabel& hinweis, const platform::TListBox& liste,
                      const std::vector<std::string>& groups) {
  const std::vector<std::string> missing = WGNOhneWarengruppe(liste.Items(), groups);
  hinweis.SetVisible(!missing.empty());
  if (missing.empty()) {
    hinweis.SetCaption({});
    return;
  }
  // The count of missing entries picks the singular or plural sentence.
  std::string text = missing.size() == 1
                         ? "Mit diesem Eintrag beginnt keine Warengruppe der Suite: "
                         : "Mit diesen Einträgen beginnt keine Warengruppe der Suite: ";
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text += ", ";
    // For missing {"14", "125"} the text reads „14“, „125“ and then the closing sentence.
    text += "„" + missing[i] + "“";
  }
  text += ". Sie bleiben in der Liste.";
  hinweis.SetCaption(std::move(text));
}

}  // namespace vela::generators::terminal
