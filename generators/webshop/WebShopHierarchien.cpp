// TWebShop: the head sections "articlesystems" (the category trees of the alternative goods-group
// systems) and "itemgroups" (the article groups).
#include <map>
#include <vector>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopItemText.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"

namespace vela::generators {

namespace {

void Wert(platform::XmlWriter& w, std::string_view name, std::string value) {
  platform::XmlSafeText(value);
  w.WriteElement(name, value);
}

// The lengths of a pattern's levels: level k ends at the last position of the k-th level named.
std::vector<size_t> Ebenenlaengen(std::string_view pattern) {
  std::vector<size_t> out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i + 1 == pattern.size() || pattern[i + 1] != pattern[i]) out.push_back(i + 1);
  }
  return out;
}

}  // namespace

void TWebShop::SchreibeWarengruppenHierarchien() {
  Log().Line("Beginn Warengruppen-Hierarchien.");
  FSaxWriter.StartElement("articlesystems");
  std::map<std::string, host::GoodsGroupSystem, std::less<>> systeme;
  framework::Guarded("TWebShop.SchreibeWarengruppenHierarchien", [&] {
    auto rd = host::Current().Data().GoodsGroupSystems();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) systeme[rd->Current().key] = rd->Current();
    rd->Close();
  });
  for (const std::string& key : FAltWGS) {
    auto it = systeme.find(key);
    if (it == systeme.end()) {
      Log().Line("Warengruppensystem " + key + " nicht gefunden.");
      continue;
    }
    FSaxWriter.StartElement("articlesystem");
    Wert(FSaxWriter, "system", it->second.name);
    Wert(FSaxWriter, "systemhierarchy", it->second.hierarchy_name);
    WGN_Auslesen_rek(it->second);
    FSaxWriter.EndElement();
  }
  FSaxWriter.EndElement();
  Log().Line("Ende Warengruppen-Hierarchien.");
}

// One pass over the system's groups in number order: a parent's number is a prefix of its
// children's and sorts before them, so the open categories form a stack. A number whose length is
// no level's, or whose parent the system lacks, is left out and logged.
void TWebShop::WGN_Auslesen_rek(const host::GoodsGroupSystem& system) {
  const std::vector<size_t> laengen = Ebenenlaengen(system.pattern);
  std::vector<std::string> offen;
  framework::Guarded("TWebShop.WGN_Auslesen_rek", [&] {
    host::Tables& t = host::Current().Data();
    // The system's attributes by group number.
    std::map<std::string, std::vector<host::GoodsGroupAttribute>, std::less<>> merkmale;
    {
      auto rd = t.GoodsGroupAttributes();
      rd->Open();
      rd->SetRange({system.key}, {system.key});
      for (bool ok = rd->First(); ok; ok = rd->Next()) {
        merkmale[rd->Current().number].push_back(rd->Current());
      }
      rd->Close();
    }
    auto rd = t.GoodsGroups();
    rd->Open();
    rd->SetRange({system.key}, {system.key});
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::GoodsGroup& g = rd->Current();
      size_t ebene = 0;
      for (size_t k = 0; k < laengen.size(); ++k) {
        if (laengen[k] == g.number.size()) ebene = k + 1;
      }
      if (ebene == 0) {
        Log().Line("Warengruppe " + g.number + " passt in keine Ebene des Systems " + system.key +
                   " und wird übergangen.");
        continue;
      }
      while (!offen.empty() && !g.number.starts_with(offen.back())) {
        FSaxWriter.EndElement();
        offen.pop_back();
      }
      if (offen.size() != ebene - 1) {
        Log().Line("Warengruppe " + g.number + " hat im System " + system.key +
                   " keine übergeordnete Gruppe und wird übergangen.");
        continue;
      }
      FSaxWriter.StartElement("Kategorie");
      offen.push_back(g.number);
      if (!g.number.empty()) Wert(FSaxWriter, "ID", g.number);
      if (!g.text.empty()) Wert(FSaxWriter, "Bezeichnung", g.text);
      if (!g.hierarchy_text.empty()) Wert(FSaxWriter, "HierarchieBez", g.hierarchy_text);
      auto m = merkmale.find(g.number);
      FSaxWriter.StartElement("attributes");
      if (m != merkmale.end()) {
        for (const host::GoodsGroupAttribute& a : m->second) {
          if (a.is_free || a.attribute_id.empty() || a.value.empty()) continue;
          FSaxWriter.StartElement("attribute");
          Wert(FSaxWriter, "id", a.attribute_id);
          Wert(FSaxWriter, "value", a.value);
          FSaxWriter.EndElement();
        }
      }
      FSaxWriter.EndElement();
      FSaxWriter.StartElement("addattributes");
      if (m != merkmale.end()) {
        for (const host::GoodsGroupAttribute& a : m->second) {
          if (!a.is_free) continue;
          FSaxWriter.StartElement("attribute");
          Wert(FSaxWriter, "id", a.attribute_id);
          Wert(FSaxWriter, "name", a.name);
          FSaxWriter.EndElement();
        }
      }
      FSaxWriter.EndElement();
    }
    rd->Close();
  });
  // The categories still open, also after a reading failure: the document stays well formed.
  for (; !offen.empty(); offen.pop_back()) FSaxWriter.EndElement();
}

void TWebShop::SchreibeArtikelgruppen() {
  if (!FExportArtGru) return;
  Log().Line("Beginn Artikelgruppen.");
  framework::Guarded("TWebShop.SchreibeArtikelgruppen", [&] {
    auto rd = host::Current().Data().ArticleGroups();
    rd->Open();
    if (rd->First()) {
      FSaxWriter.StartElement("itemgroups");
      for (bool ok = true; ok; ok = rd->Next()) {
        FSaxWriter.StartElement("itemgroup");
        Wert(FSaxWriter, "id", rd->Current().id);
        Wert(FSaxWriter, "description", rd->Current().description);
        FSaxWriter.EndElement();
      }
      FSaxWriter.EndElement();
    }
    rd->Close();
  });
  Log().Line("Ende Artikelgruppen.");
}

}  // namespace vela::generators
