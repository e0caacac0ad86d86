// TWebShop: the steps of the run that later work fills, each called in its place already.
// Until then they do nothing (Vorlauf_Herstellerdaten_Ausgeben reports success):
//
//   catalogues, producers, brands, pictures: SchreibeWarengruppenHierarchien,
//     SchreibeArtikelgruppen, Schreibe_Kataloge, Vorlauf_Hersteller_Ermitteln,
//     Vorlauf_Herstellerdaten_Ausgeben, Katalogartikel_Exportieren, SchreibeBilder,
//     SchreibeBilderLokal;
//   the document export: ErzeugeDaten_Belege.
#include "generators/webshop/WebShop.h"

namespace vela::generators {

// Head section "articlesystems" (not for the scope of articles with EAN or picture number).
void TWebShop::SchreibeWarengruppenHierarchien() {}

// Head section "itemgroups" (with "EXPORTARTGRU").
void TWebShop::SchreibeArtikelgruppen() {}

// Head section "catalogs" (when catalogues are selected).
void TWebShop::Schreibe_Kataloge() {}

// The producers of the listed articles, before "producerdata".
void TWebShop::Vorlauf_Hersteller_Ermitteln(const std::vector<int64_t>&) {}

// Section "producerdata"; false when a cancel ended its brand part.
bool TWebShop::Vorlauf_Herstellerdaten_Ausgeben() {
  return true;
}

// The catalogue articles after the normal ones, in "products".
void TWebShop::Katalogartikel_Exportieren() {}

// The pictures of an item.
void TWebShop::SchreibeBilder(const TArtikelDaten&) {}

// The picture files of an article that passed the difference check (directory medium).
void TWebShop::SchreibeBilderLokal(const TArtikelDaten&) {}

// The document export ("EXPORTBELEGDATA").
void TWebShop::ErzeugeDaten_Belege() {}

void TWebShop::Belegbuchungen_Uebernehmen() {}

void TWebShop::Belegbuchungen_Verwerfen() {}

void TWebShop::Bild_Vormerken(TUploadBild bild) {
  if (!FUploadBildNamen.insert(bild.name).second) return;
  FUploadBilder.push_back(std::move(bild));
}

}  // namespace vela::generators
