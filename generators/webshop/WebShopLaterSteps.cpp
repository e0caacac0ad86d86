// TWebShop: the steps of the run that later work fills, each called in its place already.
// Until then they do nothing (Vorlauf_Herstellerdaten_Ausgeben reports success):
//
//   catalogues, producers, brands, pictures: SchreibeWarengruppenHierarchien,
//     SchreibeArtikelgruppen, Schreibe_Kataloge, Vorlauf_Hersteller_Ermitteln,
//     Vorlauf_Herstellerdaten_Ausgeben, Katalogartikel_Exportieren, SchreibeBilder,
//     SchreibeBilderLokal;
//   validation and delivery: XSD_Validierung, Datei_Zippen, FTPUpload, SendMailMitAnhang,
//     Bilderdienst_Einrichten.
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

// The picture service of the article reader (connection, upload mode, log, progress).
void TWebShop::Bilderdienst_Einrichten() {}

// The catalogue articles after the normal ones, in "products".
void TWebShop::Katalogartikel_Exportieren() {}

// The pictures of an item.
void TWebShop::SchreibeBilder(const TArtikelDaten&) {}

// The picture files of an article that passed the difference check (directory medium).
void TWebShop::SchreibeBilderLokal(const TArtikelDaten&) {}

// The article document against the schema "webexport.xsd".
void TWebShop::XSD_Validierung() {}

// The article document packed into a ZIP archive ("ZIPARCHIVERSTELLEN").
void TWebShop::Datei_Zippen() {}

// The uploads of the FTP medium.
void TWebShop::FTPUpload() {}

// The article document by mail.
void TWebShop::SendMailMitAnhang() {}

bool TWebShop::XML_Datei_Validieren(const std::filesystem::path&) {
  return true;
}

void TWebShop::Bild_Vormerken(TUploadBild bild) {
  if (!FUploadBildNamen.insert(bild.name).second) return;
  FUploadBilder.push_back(std::move(bild));
}

}  // namespace vela::generators
